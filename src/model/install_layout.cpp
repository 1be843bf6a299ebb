#include "model/install_layout.h"

#include <filesystem>

#include "model/paths.h"
#include "platform/platform_library_abi.h"

// The build defines TALLOWMERE_INSTALLED_LIBRARY_FOLDER and
// TALLOWMERE_INSTALLED_DOC_FOLDER, each relative to the installed program's
// folder, from the same settings that its install rules use.

namespace tallowmere {
namespace {

// "bin/../lib" becomes "lib": the path may be shown to the user.
std::string Normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
}

std::string InstalledFolder(const std::string& programFolder, const char* relative) {
    return Normal(JoinPath(programFolder, relative) + kPathSeparator);
}

}  // namespace

std::string PlatformLibraryFolder(const std::string& programFolder) {
    if (FileExists(JoinPath(programFolder, platform::kPlatformMgrLibrary)))
        return programFolder;
    const std::string installed =
        InstalledFolder(programFolder, TALLOWMERE_INSTALLED_LIBRARY_FOLDER);
    if (FileExists(JoinPath(installed, platform::kPlatformMgrLibrary)))
        return installed;
    return programFolder;
}

std::string UserGuidePath(const std::string& programFolder, const std::string& fileName) {
    const std::string beside = JoinPath(programFolder, fileName);
    if (FileExists(beside))
        return beside;
    const std::string installed =
        JoinPath(InstalledFolder(programFolder, TALLOWMERE_INSTALLED_DOC_FOLDER), fileName);
    return FileExists(installed) ? installed : beside;
}

}  // namespace tallowmere
