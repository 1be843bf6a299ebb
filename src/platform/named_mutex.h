#pragma once
// Named mutexes: one lock per name, shared by every thread of the process
// and, through a lock file in the user's runtime folder, by every process of
// the same user. The thread that holds one may take it again (it must then
// release it as often).
#include <chrono>
#include <memory>
#include <string>

namespace tallowmere::platform {

class NamedMutex {
  public:
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits at most timeout; false when the wait ran out.
    bool Lock(std::chrono::milliseconds timeout);
    // Releases one hold; a thread that holds nothing releases nothing.
    void Unlock();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

// Holds a named mutex for a scope when the wait succeeded.
class NamedMutexLock {
  public:
    NamedMutexLock(NamedMutex& mutex, std::chrono::milliseconds timeout)
        : mutex_(mutex), held_(mutex.Lock(timeout)) {}
    ~NamedMutexLock() {
        if (held_)
            mutex_.Unlock();
    }
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;
    bool Held() const { return held_; }

  private:
    NamedMutex& mutex_;
    bool held_;
};

// The folder of the lock files, chosen once per process:
// $XDG_RUNTIME_DIR/tallowmere, else HomeLockFolder(), each only when it is a
// folder of this user that no one else may enter (made so when absent) in a
// folder that others cannot change. Empty when neither is: the locks then
// exclude the threads of this process only.
std::string LockFolder();
// The lock folder below the home folder: "~/.cache/tallowmere"; empty
// without a home folder.
std::string HomeLockFolder();
// The choice of LockFolder() for the given runtime and home folders (either
// may be empty); makes the folder when absent.
std::string ChooseLockFolder(const std::string& runtimeFolder, const std::string& homeFolder);

// Every wait for a named mutex that finds it taken gives up from now on, as
// on a time-out; a free one is still taken. For a program on its way out, so
// that a lock held elsewhere never keeps it: safe in a signal handler.
void AbandonLockWaits();
bool LockWaitsAbandoned();

}  // namespace tallowmere::platform
