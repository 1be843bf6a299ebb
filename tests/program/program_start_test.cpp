// The program as a user starts it: the built binary on a real X server
// (the test runs under xvfb-run), with its own home and runtime folders.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exchange/desktop_load_options.h"
#include "model/accounts.h"
#include "model/palm_time.h"
#include "model/password_crib.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "support/test_env.h"

// Process builds the program's environment by walking this list of the test process's own
// variables, entry by entry.
extern char** environ;

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One user's folders: the program and this test both find the registry and
// the data below HOME.
struct Home {
    // home becomes HOME both for the spawned program and, through HomeRegistry, for this test
    // process. runtime becomes XDG_RUNTIME_DIR, where the program's socket appears. grab is passed
    // as TALLOWMERE_TEST_GRAB, the folder in which the tests wait for frame.png, wizard.png and
    // the page images.
    std::string home;
    std::string runtime;
    std::string grab;

    // Each call makes three fresh temporary folders. The runtime folder is narrowed to mode 0700,
    // the access the XDG base directory rules ask of XDG_RUNTIME_DIR.
    static Home Make() {
        Home h{test::MakeTempDir("home"), test::MakeTempDir("runtime"), test::MakeTempDir("grab")};
        chmod(h.runtime.c_str(), 0700);
        return h;
    }
    // Appends folder as the last part of the data location below home. The set-up code creates it
    // and compares its contents before and after.
    std::string DataFolder(const std::string& folder) const {
        return home + "/.local/share/Brackwater/Tallowmere/" + folder;
    }
};

// Reads and writes the home's registry as the program does.
class HomeRegistry {
  public:
    // HOME and the XDG folders are process-wide, so this changes them for the whole test process.
    // That way the registry is found below the test home, just as the program finds it with its
    // own stripped environment. The library folder is the directory of the built program. Each
    // test closes the scope of one of these before it starts the program, and opens a new one only
    // after the program has ended.
    explicit HomeRegistry(const Home& home) {
        setenv("HOME", home.home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(fs::path(TALLOWMERE_PROGRAM).parent_path().string());
        EXPECT_EQ(0, Platform::Initialize(1, kProductWord));
    }
    // Undoes Initialize and the library folder in reverse order. HOME stays pointed at the test
    // home.
    ~HomeRegistry() {
        Platform::Release();
        Platform::SetLibraryFolder("");
    }
};

// Starts the built program with no file actions, so it shares this test's standard input, output
// and error.
class Process {
  public:
    // Drops every XDG_ variable along with HOME, QT_QPA_PLATFORM and TMPDIR, then adds the home's
    // folders. extraEnv goes last, with no check for names already present.
    Process(const Home& home, std::vector<std::string> extraEnv = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            // The program finds everything of its own below HOME.
            if (entry.starts_with("XDG_") || entry.starts_with("HOME=") ||
                entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("TMPDIR="))
                continue;
            env.emplace_back(entry);
        }
        env.push_back("HOME=" + home.home);
        env.push_back("XDG_RUNTIME_DIR=" + home.runtime);
        env.push_back("TALLOWMERE_TEST_GRAB=" + home.grab);
        for (std::string& e : extraEnv)
            env.push_back(std::move(e));
        // Pointers into env's strings stay valid through the spawn, because env is not changed
        // after this point and lives until the constructor returns.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = TALLOWMERE_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        // posix_spawn reports failure by its return value, and pid_ is then not dependable.
        // Resetting it to -1 makes Started() false and keeps the destructor from signalling.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
    }
    // Only a process whose end was never collected by WaitExit is killed here. The waitpid reaps
    // it, so no zombie outlives the test.
    ~Process() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    void Signal(int sig) const { kill(pid_, sig); }
    // The exit code once the process has ended within the wait; nothing
    // when it still runs or ended by a signal.
    std::optional<int> WaitExit(std::chrono::milliseconds wait) {
        // Polls without blocking every 10 ms until the deadline, so a 2 s wait makes up to about
        // 200 polls, and a 0 ms wait makes exactly one. The status is cached in status_, so later
        // calls return at once and the destructor does not kill. An end by a signal is cached too,
        // yet still yields nothing.
        const auto end = Clock::now() + wait;
        while (!status_) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                status_ = status;
                break;
            }
            if (Clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        if (!WIFEXITED(*status_))
            return std::nullopt;
        return WEXITSTATUS(*status_);
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Checks every 20 ms. It gives up early only when WaitExit returns a code. A program killed by a
// signal yields nothing there, so the wait then runs on to its deadline.
bool WaitForFile(const std::string& path, Process& process, std::chrono::seconds wait) {
    const auto end = Clock::now() + wait;
    while (Clock::now() < end) {
        if (fs::exists(path))
            return true;
        if (process.WaitExit(0ms))
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Maps each file name directly in folder to its full contents, without descending into subfolders.
// Comparing two snapshots catches added, removed and changed files alike.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadFileBytes(entry.path().string());
    return files;
}

// Kept under the build folder for a look.
void KeepScreenshot(const std::string& grab, const std::string& name,
                    const std::string& from = "frame.png") {
    // A copy that fails is only recorded in ec, so a missing image never fails a test.
    fs::create_directories(TALLOWMERE_SCREENSHOTS);
    std::error_code ec;
    fs::copy_file(grab + "/" + from, std::string(TALLOWMERE_SCREENSHOTS) + "/" + name,
                  fs::copy_options::overwrite_existing, ec);
}

class ProgramStartTest : public ::testing::Test {
  protected:
    // Any test here needs a display to connect to. Without DISPLAY or WAYLAND_DISPLAY every test
    // is skipped rather than failed.
    void SetUp() override {
        if (getenv("DISPLAY") == nullptr && getenv("WAYLAND_DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server: run under xvfb-run";
    }
};

TEST_F(ProgramStartTest, AUserStartsSecondCopyHandsOverSigtermEndsIt) {
    const Home home = Home::Make();
    const std::string folder = home.DataFolder("SER1");
    std::map<std::string, std::string> before;
    {
        HomeRegistry registry(home);
        CreatePrefsKeys();
        fs::create_directories(folder);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        // Every file the desktop's load makes is there, the institution list
        // included.
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0,
                  CAccounts::LoadInto(accounts, folder, DesktopLoadOptions(HeaderCipher::None())));
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(0);
        SetPrefWinPos("0100 0050 0900 0700");
        // Taken after LoadInto, so the snapshot holds every file the load wrote, and the later
        // comparison checks that the program changed none of them.
        before = Snapshot(folder);
    }

    Process first(home);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForFile(home.grab + "/frame.png", first, 60s)) << "no main window";
    KeepScreenshot(home.grab, "program_start_user.png");
    // The pages were taken before the frame, Register last again.
    for (const char* page : {"page-0.png", "page-1.png", "page-2.png"}) {
        EXPECT_TRUE(fs::exists(home.grab + "/" + page)) << page;
        KeepScreenshot(home.grab, std::string("program_start_") + page, page);
    }

    // Timing starts before the second spawn, so the 2 s bound covers its whole start and
    // hand-over.
    const auto started = Clock::now();
    Process second(home);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(0, second.WaitExit(2s)) << "the second copy must hand over and end";
    EXPECT_LT(Clock::now() - started, 2s);
    // A single poll: the first copy must not have ended in the meantime.
    EXPECT_EQ(std::nullopt, first.WaitExit(0ms)) << "the first copy keeps running";

    first.Signal(SIGTERM);
    EXPECT_EQ(0, first.WaitExit(30s));

    // Opened only after the first copy has exited, so this reads what the program left behind.
    HomeRegistry registry(home);
    EXPECT_EQ("0100 0050 0900 0700", GetPrefWinPos());
    EXPECT_EQ("SER1", GetPrefCurrentUser());
    EXPECT_EQ(0u, ReadDisplayUserGuide());
    EXPECT_EQ(before, Snapshot(folder)) << "the user's files as they were";
}

// A logout while the password is asked ends the program as Cancel would.
TEST_F(ProgramStartTest, SigtermAtThePasswordPromptEndsTheProgram) {
    const Home home = Home::Make();
    {
        HomeRegistry registry(home);
        CreatePrefsKeys();
        const std::string folder = home.DataFolder("SER1");
        fs::create_directories(folder);
        std::unique_ptr<CAccounts> accounts;
        // Default load options, unlike the first test's DesktopLoadOptions.
        ASSERT_EQ(0, CAccounts::LoadInto(accounts, folder, {}));
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(0);
        SetPrefPasswordCrib("SER1", ComputePasswordCrib("ab"));
    }
    Process program(home);
    ASSERT_TRUE(program.Started());
    // The socket is there once the program listens, just before it asks.
    ASSERT_TRUE(WaitForFile(home.runtime + "/tallowmere/Tallowmere Class", program, 60s));
    // Gives a program that would not wait for the password time to end, so the next check means
    // something.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(std::nullopt, program.WaitExit(0ms)) << "it waits for the password";
    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.WaitExit(30s));
    EXPECT_FALSE(fs::exists(home.grab + "/frame.png")) << "no window without the password";

    HomeRegistry registry(home);
    // No main window was ever shown, so no window place was saved.
    EXPECT_EQ("", GetPrefWinPos());
}

// A first run shows the setup wizard and keeps the main window hidden; a
// logout during the wizard ends the program as its Cancel would.
TEST_F(ProgramStartTest, AnEmptyHomeShowsTheSetupWizard) {
    const Home home = Home::Make();
    // Nothing is written to the registry beforehand, so the program starts on a bare home.
    Process program(home);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForFile(home.grab + "/wizard.png", program, 60s)) << "no wizard";
    KeepScreenshot(home.grab, "program_start_first_run.png", "wizard.png");
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(fs::exists(home.grab + "/frame.png")) << "the main window stays hidden";
    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.WaitExit(30s));

    HomeRegistry registry(home);
    EXPECT_EQ(kStandaloneFolder, GetPrefCurrentUser());
    EXPECT_TRUE(GetPrefWinPos().empty()) << "a window never shown keeps no place";
    // 99 is the fallback handed to the read; reading it back shows that no DisplayUserGuide value
    // was stored.
    EXPECT_EQ(std::uint32_t{99},
              RegReadDword(RegRoot::kCurrentUser, kPhoneSyncKeyPath, "DisplayUserGuide", 99))
        << "only the wizard's Finish writes DisplayUserGuide";
}

// A first run (an earlier one ended before the wizard's Finish) over a user
// with a password and due scheduled items, one of them entered by itself:
// the wizard shows, and nothing of hers is read or written meanwhile.
TEST_F(ProgramStartTest, AFirstRunLeavesAProtectedUsersFilesAlone) {
    const Home home = Home::Make();
    const std::string folder = home.DataFolder("SER1");
    std::map<std::string, std::string> before;
    {
        HomeRegistry registry(home);
        CreatePrefsKeys();
        fs::create_directories(folder);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0,
                  CAccounts::LoadInto(accounts, folder, DesktopLoadOptions(HeaderCipher::None())));
        const PalmTime today = TodayBound(1);
        // Two items differ only in payee and enter mode: one with mode 0 and one entered
        // automatically. Both are due today, monthly, with no end.
        for (const std::uint8_t enterMode : {std::uint8_t{0}, kEnterAutomatically}) {
            auto item = std::make_unique<CScheduledItem>();
            item->EditTemplate().SetTypeId(DepositTypeId);
            item->EditTemplate().SetAmount(50000);
            item->EditTemplate().SetDate(today);
            item->SetPayee(enterMode == 0 ? "Pay day" : "Rent");
            // Relies on the desktop load having made at least one account.
            item->SetAccountId(accounts->GetAccountAt(0)->Header().GetId());
            item->SetNextDue(today);
            item->SetFrequency(kFrequencyMonthly);
            item->SetRepeatCount(kRepeatIndefinitely);
            item->SetEnterMode(enterMode);
            ASSERT_EQ(0, accounts->Scheduled().InsertSorted(std::move(item)));
        }
        SetPrefCurrentUser("SER1");
        SetPrefPasswordCrib("SER1", ComputePasswordCrib("ab"));
        WriteDisplayUserGuide(1);
        // Taken after the password and guide are set, so the comparisons check only what the
        // program does.
        before = Snapshot(folder);
    }
    Process program(home);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForFile(home.grab + "/wizard.png", program, 60s)) << "no wizard";
    // Well past the start-up timer.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(std::nullopt, program.WaitExit(0ms));
    EXPECT_FALSE(fs::exists(home.grab + "/frame.png")) << "the main window stays hidden";
    EXPECT_TRUE(before == Snapshot(folder)) << "her files as they were";
    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.WaitExit(30s));
    EXPECT_TRUE(before == Snapshot(folder)) << "her files as they were";
}

// A settings file cut short, with no good copy beside it: before anything
// else the program moves it aside and asks; a logout at the question ends it
// as No would, with nothing written and no wizard.
TEST_F(ProgramStartTest, ADamagedSettingsFileIsMovedAsideAndAskedAbout) {
    const Home home = Home::Make();
    std::string store;
    std::string damaged;
    {
        HomeRegistry registry(home);
        CreatePrefsKeys();
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(0);
        store = platform::RegistryStorePath();
        const std::string good = test::ReadFileBytes(store);
        // Cuts the last three bytes, so a 1000-byte store becomes 997 bytes. Removing the good
        // copy leaves the program no undamaged version to fall back on.
        damaged = good.substr(0, good.size() - 3);
        test::WriteFileBytes(store, damaged);
        fs::remove(platform::RegistryGoodCopyPath(store));
    }
    // Computed after the registry scope closed; the damaged copy is looked for beside the store.
    const std::string folder = fs::path(store).parent_path().string();
    // Returns the first entry whose name starts with registry.damaged-, or an empty path when
    // there is none.
    const auto kept = [&]() -> std::string {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("registry.damaged-"))
                return entry.path().string();
        }
        return {};
    };
    Process program(home);
    ASSERT_TRUE(program.Started());
    const auto end = Clock::now() + 60s;
    // Stops as soon as the copy appears, the 60 s pass, or the program has ended with an exit
    // code.
    while (kept().empty() && Clock::now() < end && !program.WaitExit(0ms))
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(kept().empty()) << "the damaged file is moved aside";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(std::nullopt, program.WaitExit(0ms)) << "it waits for the answer";
    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.WaitExit(30s));

    // The moved-aside file must hold exactly the cut bytes, and the store's own path must be empty
    // afterwards.
    EXPECT_EQ(damaged, test::ReadFileBytes(kept()));
    EXPECT_FALSE(fs::exists(store)) << "nothing written";
    EXPECT_FALSE(fs::exists(platform::RegistryGoodCopyPath(store)));
    EXPECT_FALSE(fs::exists(home.grab + "/wizard.png")) << "no first start";
    EXPECT_FALSE(fs::exists(home.grab + "/frame.png"));
}

}  // namespace
}  // namespace tallowmere
