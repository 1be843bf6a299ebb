/*
 * Holds the two platform libraries in one process-wide record guarded by a mutex, and forwards
 * each query to an export looked up by name in the manager library. Initialize releases and
 * unloads whatever is loaded, then loads the manager and the sync library from the chosen folder
 * and runs each one's InitializePlatform. Release undoes this in the same order, sync first. The
 * query functions look the export up under the lock, call it after the lock is dropped, and answer
 * a fixed fallback when the export is absent.
 */
#include "model/platform_mgr.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "model/install_layout.h"
#include "model/paths.h"
#include "platform/dynamic_library.h"
#include "platform/platform_library_abi.h"

namespace tallowmere::Platform {
namespace {

namespace abi = platform;

// Shared by every function here through Libs; mutex guards the folder and both library handles.
struct Libraries {
    std::mutex mutex;
    std::string folder;
    platform::DynamicLibrary mgr;
    platform::DynamicLibrary sync;
};

// A function-local static, so the record is built on first use.
Libraries& Libs() {
    static Libraries libs;
    return libs;
}

// Only the lookup runs under the lock; the returned pointer is called after the lock is released.
template <class F>
F MgrFunction(const char* name) {
    Libraries& libs = Libs();
    const std::lock_guard lock(libs.mutex);
    return libs.mgr.Function<F>(name);
}

// An empty folder means the default: the installed library folder worked out from the module's
// folder.
std::string LibraryPath(const Libraries& libs, const char* name) {
    const std::string folder =
        libs.folder.empty() ? PlatformLibraryFolder(GetModuleFolder()) : libs.folder;
    return JoinPath(folder, name);
}

// A handle that is not loaded is left alone; otherwise the library's ReleasePlatform export runs,
// when there is one, before the unload.
void ReleaseOne(platform::DynamicLibrary& lib) {
    if (!lib.IsLoaded())
        return;
    if (auto release = lib.Function<abi::ReleasePlatformFn>("ReleasePlatform"))
        release();
    lib.Unload();
}

}  // namespace

void SetLibraryFolder(std::string folder) {
    Libraries& libs = Libs();
    const std::lock_guard lock(libs.mutex);
    libs.folder = std::move(folder);
}

int Initialize(int flag, const std::string& product) {
    Libraries& libs = Libs();
    const std::lock_guard lock(libs.mutex);
    // Releasing first lets a second Initialize start from freshly loaded libraries.
    ReleaseOne(libs.sync);
    ReleaseOne(libs.mgr);
    if (const int err = libs.mgr.Load(LibraryPath(libs, abi::kPlatformMgrLibrary)); err != 0)
        return err;
    if (auto init = libs.mgr.Function<abi::InitializePlatformFn>("InitializePlatform")) {
        if (const int rc = init(flag, product.c_str()); rc != 0)
            return rc;
    }
    // The sync library is optional: when it does not load, the manager's success stands and 0 is
    // returned.
    if (libs.sync.Load(LibraryPath(libs, abi::kPlatformSyncLibrary)) != 0)
        return 0;
    if (auto init = libs.sync.Function<abi::InitializePlatformFn>("InitializePlatform"))
        return init(flag, product.c_str());
    return 0;
}

int GetPlatform() {
    if (auto get = MgrFunction<abi::GetPlatformFn>("GetPlatform"))
        return get();
    return -1;
}

int EnumerateUsers(int index, const std::string& product, std::uint8_t* record) {
    if (auto enumerate = MgrFunction<abi::EnumeratePlatformUsersFn>("EnumeratePlatformUsers"))
        return enumerate(index, product.c_str(), record);
    return -1;
}

bool GetRootDir(const std::string& product, std::string& path) {
    // The two zero arguments are passed as they stand; a null answer or an empty text counts as no
    // folder and leaves path untouched.
    auto get = MgrFunction<abi::GetPlatformRootDirFn>("GetPlatformRootDir");
    if (!get)
        return false;
    std::vector<char> buf(abi::kPlatformPathSize, '\0');
    if (get(product.c_str(), 0, 0, buf.data()) == nullptr)
        return false;
    // The library's text may lack its NUL.
    buf.back() = '\0';
    if (buf[0] == '\0')
        return false;
    path = buf.data();
    return true;
}

void GetRootDir2(const std::string& product, const std::string& userName,
                 const std::string& folderName, std::string& path) {
    auto get = MgrFunction<abi::GetPlatformRootDir2Fn>("GetPlatformRootDir2");
    if (!get)
        return;
    std::vector<char> buf(abi::kPlatformPathSize, '\0');
    // The buffer starts with path's current text, cut to leave room for the NUL, so path works as
    // input and output; the answer is read back whatever the call returns.
    std::copy_n(path.begin(), std::min(path.size(), buf.size() - 1), buf.begin());
    get(product.c_str(), userName.c_str(), folderName.c_str(), buf.data());
    buf.back() = '\0';
    path = buf.data();
}

void Release() {
    Libraries& libs = Libs();
    const std::lock_guard lock(libs.mutex);
    ReleaseOne(libs.sync);
    ReleaseOne(libs.mgr);
}

}  // namespace tallowmere::Platform
