#pragma once
// Where the program's own files lie. The build leaves them beside the
// program; an install puts them in the usual folders of a Linux tree, found
// from the program's folder so that an installed tree works wherever it is.
#include <string>

namespace tallowmere {

// The folder the platform libraries are loaded from, ending with the
// separator: the program's folder when the platform manager is there, else
// the installed library folder when it is there; the program's folder when
// neither holds it (the load then fails as "not found").
std::string PlatformLibraryFolder(const std::string& programFolder);

// The user guide: the file beside the program when it is there, else in
// the installed documentation folder when it is there; the path beside the
// program when neither holds it.
std::string UserGuidePath(const std::string& programFolder, const std::string& fileName);

}  // namespace tallowmere
