#include "platform/named_mutex.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/special_folders.h"

namespace tallowmere::platform {

struct NamedMutex::State {
    std::string path;
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;
    bool acquiring = false;  // a thread is waiting for the lock file
    int fd = -1;
    ~State() {
        if (fd >= 0)
            close(fd);
    }
};

namespace {

// Set from a signal handler: a plain lock-free flag.
std::atomic<bool> g_abandoned{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// How often a wait for another thread looks at the flag.
constexpr auto kAbandonPoll = std::chrono::milliseconds(50);

const std::string& LockFolderOnce();

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<NamedMutex::State>>& Registry() {
    static std::map<std::string, std::weak_ptr<NamedMutex::State>> registry;
    return registry;
}

// Holds are not inherited: a forked child starts with every lock free (its
// copies of the parent's lock files are closed, which leaves the parent's
// file locks in place). All states are locked across the fork so that none
// is copied half-changed.
std::vector<std::shared_ptr<NamedMutex::State>> g_forking;

void PrepareFork() {
    RegistryMutex().lock();
    for (auto& [name, weak] : Registry()) {
        if (auto state = weak.lock())
            g_forking.push_back(std::move(state));
    }
    for (auto& state : g_forking)
        state->mutex.lock();
}

void ParentAfterFork() {
    for (auto& state : g_forking)
        state->mutex.unlock();
    g_forking.clear();
    RegistryMutex().unlock();
}

void ChildAfterFork() {
    for (auto& state : g_forking) {
        state->owner = {};
        state->depth = 0;
        state->acquiring = false;
        if (state->fd >= 0)
            close(state->fd);
        state->fd = -1;
        state->mutex.unlock();
    }
    g_forking.clear();
    RegistryMutex().unlock();
}

// Every NamedMutex of one name in this process shares one state, so threads
// exclude each other without relying on the lock file (flock is per open
// file, not per thread).
std::shared_ptr<NamedMutex::State> StateFor(const std::string& name) {
    static const bool forkHandlers = [] {
        pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork);
        return true;
    }();
    (void)forkHandlers;
    std::lock_guard lock(RegistryMutex());
    auto& slot = Registry()[name];
    if (auto existing = slot.lock())
        return existing;
    auto state = std::make_shared<NamedMutex::State>();
    // The name is opaque: anything but plain characters becomes '_' so it can
    // never leave the lock folder.
    std::string file;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_';
        file += plain ? c : '_';
    }
    const std::string& folder = LockFolderOnce();
    if (!folder.empty())
        state->path = folder + "/" + file + ".lock";
    slot = state;
    return state;
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Others can neither rename nor replace what is in it: it is this user's or
// root's, and only they may write to it, or its sticky bit keeps each to
// their own.
bool IsSafeParent(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == geteuid() || st.st_uid == 0) &&
           ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// path, made when absent, is a folder (not a link) of this user that no one
// else may enter, in a safe parent. A folder of ours that others may enter
// is not made private here: whatever they put in it while it was open would
// stay.
bool UsePrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/' || !IsSafeParent(Parent(path)))
        return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

std::string HomeLockFolderOf(const std::string& home) {
    if (home.empty() || home[0] != '/')
        return {};
    return (home == "/" ? std::string() : home) + "/.cache/tallowmere";
}

const std::string& LockFolderOnce() {
    // Once: every lock of the process in the same folder, whatever happens
    // to the environment later.
    static const std::string folder = [] {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return ChooseLockFolder(runtime != nullptr ? runtime : "", HomeFolder());
    }();
    return folder;
}

// Takes the lock file before the deadline; flock has no timed wait, so poll.
bool LockFile(NamedMutex::State& s, std::chrono::steady_clock::time_point deadline) {
    // Without a lock folder or file the lock still works within this process.
    if (s.path.empty())
        return true;
    // A fresh open file for every hold: flock belongs to the open file, which
    // a forked child would otherwise share.
    s.fd = open(s.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (s.fd < 0)
        return true;
    auto pause = std::chrono::microseconds(200);
    while (true) {
        if (flock(s.fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline || g_abandoned.load()) {
            close(s.fd);
            s.fd = -1;
            return false;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

}  // namespace

std::string ChooseLockFolder(const std::string& runtimeFolder, const std::string& homeFolder) {
    if (!runtimeFolder.empty()) {
        const std::string path = runtimeFolder + "/tallowmere";
        if (UsePrivateFolder(path))
            return path;
    }
    const std::string path = HomeLockFolderOf(homeFolder);
    if (path.empty())
        return {};
    // "~/.cache" is made private when absent, as the XDG rules want.
    if (mkdir(Parent(path).c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return UsePrivateFolder(path) ? path : std::string();
}

std::string HomeLockFolder() {
    return HomeLockFolderOf(HomeFolder());
}

std::string LockFolder() {
    return LockFolderOnce();
}

void AbandonLockWaits() {
    g_abandoned.store(true);
}

bool LockWaitsAbandoned() {
    return g_abandoned.load();
}

NamedMutex::NamedMutex(const std::string& name) : state_(StateFor(name)) {}

NamedMutex::~NamedMutex() = default;

bool NamedMutex::Lock(std::chrono::milliseconds timeout) {
    State& s = *state_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(s.mutex);
    const auto self = std::this_thread::get_id();
    if (s.depth > 0 && s.owner == self) {
        ++s.depth;
        return true;
    }
    const auto free = [&] { return s.depth == 0 && !s.acquiring; };
    // In slices, so that abandoning the waits reaches this one too.
    while (!free()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || g_abandoned.load())
            return false;
        s.released.wait_until(
            lock, std::min<std::chrono::steady_clock::time_point>(deadline, now + kAbandonPoll));
    }
    // Wait for other processes without holding the state, so threads here
    // with shorter waits still time out on their own.
    s.acquiring = true;
    lock.unlock();
    const bool got = LockFile(s, deadline);
    lock.lock();
    s.acquiring = false;
    if (!got) {
        s.released.notify_all();
        return false;
    }
    s.owner = self;
    s.depth = 1;
    return true;
}

void NamedMutex::Unlock() {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.depth == 0 || s.owner != std::this_thread::get_id())
        return;
    if (--s.depth > 0)
        return;
    s.owner = {};
    if (s.fd >= 0) {
        close(s.fd);  // releases the file lock
        s.fd = -1;
    }
    s.released.notify_all();
}

}  // namespace tallowmere::platform
