/*
 * Exercises a named lock shared by threads and processes, and the choice of the folder that holds
 * its files. Lock(timeout) returns whether the lock was taken. Handles with the same name in one
 * process share a lock that the same thread may take repeatedly and must release as often. Other
 * threads and forked processes are kept out until the last release. The cross-process tests fork
 * and report through exit codes or a pipe, because gtest expectations made in the child would not
 * reach the parent's results.
 */
#include "platform/named_mutex.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "support/test_env.h"

namespace tallowmere::platform {
namespace {

using namespace std::chrono_literals;

TEST(NamedMutex, SameThreadMayTakeItAgain) {
    NamedMutex a("TestReentrant");
    NamedMutex b("TestReentrant");  // another handle on the same lock
    // a and b both take it, so it is now held twice. After b's Unlock one hold remains, and the
    // thread below must time out.
    ASSERT_TRUE(a.Lock(0ms));
    EXPECT_TRUE(b.Lock(0ms));
    b.Unlock();
    bool otherGot = true;
    std::thread([&] { otherGot = NamedMutex("TestReentrant").Lock(20ms); }).join();
    EXPECT_FALSE(otherGot) << "still held once";
    a.Unlock();
    std::thread([&] {
        NamedMutex m("TestReentrant");
        otherGot = m.Lock(20ms);
        if (otherGot)
            m.Unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(NamedMutex, OtherThreadsWaitOrTimeOut) {
    NamedMutex m("TestThreads");
    ASSERT_TRUE(m.Lock(0ms));
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        NamedMutex mine("TestThreads");
        got = mine.Lock(5000ms);
        if (got)
            mine.Unlock();
    });
    // The pause gives the waiter time to block; got must still be false, because the main thread
    // holds the lock.
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(got);
    m.Unlock();
    waiter.join();
    EXPECT_TRUE(got) << "a release wakes the waiter";

    // An unlock by a thread that holds nothing changes nothing.
    ASSERT_TRUE(m.Lock(0ms));
    // A fresh handle, in a thread that never locked, calls Unlock. The later 10ms try shows that
    // the main thread's hold survived.
    std::thread([&] { NamedMutex("TestThreads").Unlock(); }).join();
    bool stolen = true;
    std::thread([&] { stolen = NamedMutex("TestThreads").Lock(10ms); }).join();
    EXPECT_FALSE(stolen);
    m.Unlock();
}

TEST(NamedMutex, ExcludesOtherProcesses) {
    NamedMutex m("TestProcesses");
    ASSERT_TRUE(m.Lock(0ms));
    // The pipe orders the two processes: the child writes one byte only after its 50ms try has
    // failed, so the parent cannot release too early and let that try succeed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 1: timed out while the parent held it; then 2 once it is free.
        NamedMutex mine("TestProcesses");
        // Exit codes are 10 if the first try wrongly succeeded, 20 if the pipe write failed, 1 if
        // the second wait timed out, and 2 if the first try failed and the 5000ms wait succeeded
        // after the parent's release.
        int code = mine.Lock(50ms) ? 10 : 1;
        char c = 'x';
        if (write(ready[1], &c, 1) != 1)
            _exit(20);
        if (code == 1 && mine.Lock(5000ms))
            code = 2;
        // _exit skips the child's copy of gtest's end-of-run work and static destructors, so only
        // the code reaches the parent.
        _exit(code);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    m.Unlock();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(NamedMutex, HostileNamesStayInTheLockFolder) {
    NamedMutex m("../../etc/passwd");
    ASSERT_TRUE(m.Lock(0ms));
    m.Unlock();
    // The lock still works under a name made of ".." parts, and the folder it is kept in carries
    // none.
    EXPECT_EQ(LockFolder().find(".."), std::string::npos);
}

// The runtime folder's "tallowmere" when it is this user's alone, else
// "~/.cache/tallowmere" when that is; each made, private, when absent.
TEST(NamedMutex, TheLockFolderIsAlwaysThisUsersAlone) {
    enum class Want { kRuntime, kHome, kNone };
    struct Case {
        const char* name;
        bool otherUser;  // needs root to make another user's folder
        std::function<void(const std::string& runtime, const std::string& home)> prepare;
        bool runtimeSet = true;
        Want want;
    };
    // Makes the folder with the given mode and, when asked, hands it to another user id. Only root
    // may do that, so those cases are skipped otherwise.
    const auto makeFolder = [](const std::string& path, mode_t mode, bool otherUser) {
        std::filesystem::create_directories(path);
        // create_directories applies the umask, so the mode is set afterwards to be exact.
        chmod(path.c_str(), mode);
        if (otherUser) {
            ASSERT_EQ(0, chown(path.c_str(), 65534, 65534));
        }
    };
    const Case cases[] = {
        {"a private runtime folder", false, [](auto&, auto&) {}, true, Want::kRuntime},
        {"no runtime folder", false, [](auto&, auto&) {}, false, Want::kHome},
        {"the runtime lock folder is another user's", true,
         [&](auto& runtime, auto&) { makeFolder(runtime + "/tallowmere", 0777, true); }, true,
         Want::kHome},
        {"the runtime lock folder is open to all", false,
         [&](auto& runtime, auto&) { makeFolder(runtime + "/tallowmere", 0777, false); }, true,
         Want::kHome},
        {"the runtime lock folder is a link to a private folder", false,
         [](auto& runtime, auto&) {
             const std::string target = test::MakeTempDir("target");
             chmod(target.c_str(), 0700);
             std::filesystem::create_directory_symlink(target, runtime + "/tallowmere");
         },
         true, Want::kHome},
        {"others may rename in the runtime folder", false,
         [](auto& runtime, auto&) { chmod(runtime.c_str(), 0777); }, true, Want::kHome},
        {"a shared runtime folder with the sticky bit", false,
         [](auto& runtime, auto&) { chmod(runtime.c_str(), 01777); }, true, Want::kRuntime},
        {"the home lock folder is another user's", true,
         [&](auto&, auto& home) { makeFolder(home + "/.cache/tallowmere", 0700, true); }, false,
         Want::kNone},
        {"the home lock folder may be entered by others", false,
         [&](auto&, auto& home) { makeFolder(home + "/.cache/tallowmere", 0755, false); }, false,
         Want::kNone},
        {"no runtime folder and no home folder", false,
         [](auto&, auto& home) { std::filesystem::remove(home); }, false, Want::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherUser && geteuid() != 0)
            continue;
        // Each case starts from a fresh private runtime folder and an empty home, so no case sees
        // another case's folders.
        const std::string runtime = test::MakeTempDir("runtime");
        chmod(runtime.c_str(), 0700);
        const std::string home = test::MakeTempDir("home");
        c.prepare(runtime, home);
        // An empty runtime path leaves the choice to the home folder, as the no-runtime cases
        // expect.
        const std::string chosen = ChooseLockFolder(c.runtimeSet ? runtime : "", home);
        switch (c.want) {
            case Want::kRuntime:
                EXPECT_EQ(runtime + "/tallowmere", chosen);
                break;
            case Want::kHome:
                EXPECT_EQ(home + "/.cache/tallowmere", chosen);
                break;
            case Want::kNone:
                EXPECT_EQ("", chosen);
                break;
        }
        if (chosen.empty())
            continue;
        struct stat st {};
        // lstat, not stat, is used so that a link in place of the folder fails S_ISDIR instead of
        // being followed. The chosen folder must be a real directory with mode exactly 0700, owned
        // by this user.
        ASSERT_EQ(0, lstat(chosen.c_str(), &st));
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(0700u, st.st_mode & 07777);
        EXPECT_EQ(geteuid(), st.st_uid);
    }
}

// Once asked to, waits for a lock held elsewhere give up, another process's
// or another thread's; a free lock is still taken. Checked in a child, as the
// request lasts for the rest of the process.
TEST(NamedMutex, AbandonedWaitsEndAtOnce) {
    // The parent takes flock on the file that the child's TestAbandonFile lock uses, so that lock
    // is held through a different open file, as another program would hold it.
    const std::string file = LockFolder() + "/TestAbandonFile.lock";
    const int held = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, flock(held, LOCK_EX | LOCK_NB)) << "held by this open file, as by another program";
    // The child inherits this descriptor, but its mutex opens the file anew. flock locks belong to
    // each open file, so the child's attempt still conflicts.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        using Clock = std::chrono::steady_clock;
        NamedMutex byThread("TestAbandonThread");
        std::atomic<bool> taken{false};
        std::atomic<bool> release{false};
        // The holder thread keeps TestAbandonThread until release is set, so the second waiter
        // contends with a thread of its own process.
        std::thread holder([&] {
            NamedMutex mine("TestAbandonThread");
            taken = mine.Lock(0ms);
            while (!release)
                std::this_thread::sleep_for(5ms);
            mine.Unlock();
        });
        while (!taken)
            std::this_thread::sleep_for(1ms);
        bool fileGot = true;
        bool threadGot = true;
        // start is taken before the waiters begin, so waited includes the 100ms pause. Anything
        // above 2000ms means a wait ran on after the request instead of ending at once.
        const auto start = Clock::now();
        std::thread fileWaiter([&] { fileGot = NamedMutex("TestAbandonFile").Lock(10000ms); });
        std::thread threadWaiter([&] { threadGot = byThread.Lock(10000ms); });
        std::this_thread::sleep_for(100ms);
        AbandonLockWaits();
        fileWaiter.join();
        threadWaiter.join();
        const auto waited = Clock::now() - start;
        release = true;
        holder.join();
        // A lock nobody holds must still be taken without waiting after the request.
        NamedMutex free("TestAbandonFree");
        const bool freeGot = free.Lock(0ms);
        int code = 0;
        if (fileGot || threadGot)
            code |= 1;
        if (waited > 2000ms)
            code |= 2;
        if (!freeGot)
            code |= 4;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Closing the parent's descriptor drops its flock once the child has finished.
    close(held);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status))
        << "1: a wait took the lock, 2: waited on, 4: a free lock refused";
}

}  // namespace
}  // namespace tallowmere::platform
