// The program's lock folder against another local user, and SIGTERM while the
// data cannot be read: the built program on a real X server (the test runs
// under xvfb-run), with its own home.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "exchange/desktop_load_options.h"
#include "model/accounts.h"
#include "model/palm_time.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "program/program_process.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;
const char* const kLockNames[] = {"tallowmere", "LockwrenDatabaseMutex", "LockwrenDesktopBusy"};

std::string DataFolder(const test::ProgramHome& home) {
    return home.home + "/.local/share/Brackwater/Tallowmere/SER1";
}

// Reads and writes the home's registry and data as the program does.
class HomeRegistry {
  public:
    explicit HomeRegistry(const test::ProgramHome& home) {
        setenv("HOME", home.home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(fs::path(TALLOWMERE_PROGRAM).parent_path().string());
        EXPECT_EQ(0, Platform::Initialize(1, kProductWord));
    }
    ~HomeRegistry() {
        Platform::Release();
        Platform::SetLibraryFolder("");
    }
};

// Ann's data with one scheduled deposit due today that enters itself: the
// program enters and saves it only when it has read her files and could take
// the lock on them.
void MakeAnn(const test::ProgramHome& home) {
    HomeRegistry registry(home);
    CreatePrefsKeys();
    const std::string folder = DataFolder(home);
    fs::create_directories(folder);
    const std::string key = PhoneUserKeyPath("SER1");
    ASSERT_EQ(0, platform::RegStoreCreateKey(key));
    RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
    std::unique_ptr<CAccounts> accounts;
    ASSERT_EQ(0, CAccounts::LoadInto(accounts, folder, DesktopLoadOptions(HeaderCipher::None())));
    const PalmTime today = TodayBound(1);
    auto item = std::make_unique<CScheduledItem>();
    item->EditTemplate().SetTypeId(DepositTypeId);
    item->EditTemplate().SetAmount(50000);
    item->EditTemplate().SetDate(today);
    item->SetPayee("Pay day");
    item->SetAccountId(accounts->GetAccountAt(0)->Header().GetId());
    item->SetNextDue(today);
    item->SetFrequency(kFrequencyMonthly);
    item->SetRepeatCount(kRepeatIndefinitely);
    item->SetEnterMode(kEnterAutomatically);
    ASSERT_EQ(0, accounts->Scheduled().InsertSorted(std::move(item)));
    SetPrefCurrentUser("SER1");
    WriteDisplayUserGuide(0);
}

// The transactions in Ann's first account, read as the program reads them.
std::size_t AnnsTransactions(const test::ProgramHome& home) {
    HomeRegistry registry(home);
    std::unique_ptr<CAccounts> accounts;
    EXPECT_EQ(0, CAccounts::LoadInto(accounts, DataFolder(home),
                                     DesktopLoadOptions(HeaderCipher::None())));
    return accounts ? accounts->GetAccountAt(0)->Transactions().size() : 0;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A process that holds the program's lock files in folder, locked, for as
// long as this object lives. With an owner, the folder and files are that
// user's and the process runs as that user, open to all (mode 0777 and 0666)
// as someone who wants others to use them would leave them; without one they
// are this user's, as a stuck copy of the program would hold them.
class LockHolder {
  public:
    LockHolder(const std::string& folder, std::optional<uid_t> owner, mode_t folderMode,
               std::vector<std::string> names) {
        int ready[2];
        int stay[2];
        if (pipe(ready) != 0 || pipe(stay) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(stay[1]);
            _exit(Hold(folder, owner, folderMode, names, ready[1], stay[0]));
        }
        close(ready[1]);
        close(stay[0]);
        stay_ = stay[1];
        char byte = 0;
        held_ = pid_ > 0 && read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
    }
    ~LockHolder() {
        if (stay_ >= 0)
            close(stay_);  // the holder ends when it sees the end of the pipe
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }

  private:
    static int Hold(const std::string& folder, std::optional<uid_t> owner, mode_t folderMode,
                    const std::vector<std::string>& names, int ready, int stay) {
        umask(0);
        if (mkdir(folder.c_str(), folderMode) != 0 && errno != EEXIST)
            return 1;
        if (chmod(folder.c_str(), folderMode) != 0)
            return 1;
        if (owner && chown(folder.c_str(), *owner, *owner) != 0)
            return 1;
        std::vector<int> fds;
        for (const std::string& name : names) {
            const int fd = open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT, 0666);
            if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0)
                return 1;
            if (owner && fchown(fd, *owner, *owner) != 0)
                return 1;
            fds.push_back(fd);
        }
        if (owner && (setgid(*owner) != 0 || setuid(*owner) != 0))
            return 1;
        if (write(ready, "y", 1) != 1)
            return 1;
        char byte;
        while (read(stay, &byte, 1) > 0) {
        }
        return 0;
    }

    pid_t pid_ = -1;
    int stay_ = -1;
    bool held_ = false;
};

class ProgramLockFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server: run under xvfb-run";
    }
};

// Another local user made the folder where the program would keep its locks,
// open to all, and holds the locks in it; or the program's own folder was
// left open to all. The program keeps its locks in a private folder of its
// own under the home folder: it reads and saves the data, one copy runs,
// and SIGTERM ends it.
TEST_F(ProgramLockFolderTest, ALockFolderThatIsNotPrivateIsPassedOver) {
    struct Case {
        const char* name;
        bool runtime;  // XDG_RUNTIME_DIR set
        bool otherOwner;
    };
    const Case cases[] = {
        {"no runtime folder, the temporary folder's name taken by another user", false, true},
        {"the runtime folder's lock folder made by another user", true, true},
        {"the runtime folder's lock folder open to all", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) {
            std::printf("[ SKIPPED  ] %s: needs root to act as another user\n", c.name);
            continue;
        }
        test::ProgramHome home = test::ProgramHome::Make();
        const std::string tmp = test::MakeTempDir("tmp");
        std::string hostile;
        if (c.runtime) {
            hostile = home.runtime + "/tallowmere";
        } else {
            // The fixed name a program without a runtime folder might use.
            hostile = tmp + "/tallowmere-" + std::to_string(geteuid());
            home.runtime.clear();
        }
        chmod(tmp.c_str(), 01777);
        MakeAnn(home);
        if (HasFatalFailure())
            return;
        LockHolder holder(hostile, c.otherOwner ? std::optional<uid_t>(kNobody) : std::nullopt,
                          0777, {kLockNames[0], kLockNames[1], kLockNames[2]});
        ASSERT_TRUE(holder.Held());
        const std::set<std::string> hostileBefore = Names(hostile);

        test::ProgramProcess first(TALLOWMERE_PROGRAM, home, {"TMPDIR=" + tmp});
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(test::WaitForFile(home.grab + "/frame.png", first, 60s)) << "no main window";

        const auto started = Clock::now();
        test::ProgramProcess second(TALLOWMERE_PROGRAM, home, {"TMPDIR=" + tmp});
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(0, second.WaitExit(5s)) << "the second copy must hand over and end";
        EXPECT_LT(Clock::now() - started, 5s);
        EXPECT_EQ(std::nullopt, first.WaitExit(0ms)) << "the first copy keeps running";

        first.Signal(SIGTERM);
        EXPECT_EQ(0, first.WaitExit(5s));

        const std::string own = home.home + "/.cache/tallowmere";
        struct stat st {};
        ASSERT_EQ(0, lstat(own.c_str(), &st)) << "the private folder under the home folder";
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(0700u, st.st_mode & 07777);
        EXPECT_EQ(geteuid(), st.st_uid);
        EXPECT_EQ(hostileBefore, Names(hostile)) << "nothing of the program's in the other folder";
        EXPECT_EQ(1u, AnnsTransactions(home)) << "the due deposit entered and saved";
    }
}

// Without a runtime folder, and with the lock folder under the home folder
// not this user's alone, the program says so and does not start: nothing is
// read or written, no window shows, and its box ends with SIGTERM (code 1).
TEST_F(ProgramLockFolderTest, WithoutAPrivateLockFolderTheProgramRefusesToStart) {
    struct Case {
        const char* name;
        bool otherOwner;
    };
    const Case cases[] = {
        {"another user's, open to all, locks held", true},
        {"this user's, open to all, locks held", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) {
            std::printf("[ SKIPPED  ] %s: needs root to act as another user\n", c.name);
            continue;
        }
        test::ProgramHome home = test::ProgramHome::Make();
        home.runtime.clear();
        const std::string tmp = test::MakeTempDir("tmp");
        MakeAnn(home);
        if (HasFatalFailure())
            return;
        const std::string hostile = home.home + "/.cache/tallowmere";
        fs::create_directories(home.home + "/.cache");
        LockHolder holder(hostile, c.otherOwner ? std::optional<uid_t>(kNobody) : std::nullopt,
                          0777, {kLockNames[0], kLockNames[1], kLockNames[2]});
        ASSERT_TRUE(holder.Held());
        const std::set<std::string> hostileBefore = Names(hostile);
        const std::string errors = test::MakeTempDir("errors") + "/stderr";

        test::ProgramProcess program(TALLOWMERE_PROGRAM, home, {"TMPDIR=" + tmp}, errors);
        ASSERT_TRUE(program.Started());
        const auto end = Clock::now() + 60s;
        while (test::ReadFileBytes(errors).find("no private folder for the lock files") ==
                   std::string::npos &&
               Clock::now() < end && !program.WaitExit(0ms))
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(500ms);
        ASSERT_EQ(std::nullopt, program.WaitExit(0ms)) << "the box waits for the user";
        program.Signal(SIGTERM);
        EXPECT_EQ(1, program.WaitExit(5s));

        EXPECT_NE(std::string::npos,
                  test::ReadFileBytes(errors).find("no private folder for the lock files"));
        EXPECT_FALSE(fs::exists(home.grab + "/frame.png"));
        EXPECT_EQ(hostileBefore, Names(hostile));
        EXPECT_EQ(0u, AnnsTransactions(home)) << "nothing read or written";
    }
}

// SIGTERM while the program waits for the lock on the data, held by another
// program of the same user, and while it then says that the data could not
// be read: the program ends at once, with code 0, and shows no window.
TEST_F(ProgramLockFolderTest, SigtermEndsTheProgramWhileTheDataCannotBeRead) {
    struct Case {
        const char* name;
        std::chrono::milliseconds after;  // from the start of the wait
    };
    const Case cases[] = {
        {"waiting for the lock", 1s},
        {"saying that the data could not be read", 12s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::ProgramHome home = test::ProgramHome::Make();
        MakeAnn(home);
        if (HasFatalFailure())
            return;
        LockHolder holder(home.runtime + "/tallowmere", std::nullopt, 0700, {kLockNames[1]});
        ASSERT_TRUE(holder.Held());

        test::ProgramProcess program(TALLOWMERE_PROGRAM, home);
        ASSERT_TRUE(program.Started());
        // The program listens just before it reads the data.
        ASSERT_TRUE(test::WaitForFile(home.runtime + "/tallowmere/Tallowmere Class", program, 60s));
        std::this_thread::sleep_for(c.after);
        ASSERT_EQ(std::nullopt, program.WaitExit(0ms));
        const auto signalled = Clock::now();
        program.Signal(SIGTERM);
        EXPECT_EQ(0, program.WaitExit(5s));
        EXPECT_LT(Clock::now() - signalled, 5s);
        EXPECT_FALSE(fs::exists(home.grab + "/frame.png")) << "no window after the signal";
        EXPECT_EQ(0u, AnnsTransactions(home)) << "nothing written";
    }
}

}  // namespace
}  // namespace tallowmere
