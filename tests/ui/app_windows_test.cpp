/*
 * Runs the program's start-up through StartupController with real AppWindows on the offscreen
 * screen, while the fixture's test::ScriptedServices records each message and dialog the program
 * raises and answers them from queued answers and scripts. Each test writes settings and Ann's
 * data into new temporary folders, builds CTallowmereApp and AppWindows, runs the start, then
 * checks which windows are visible, which prompts and messages came and in what order, and what
 * changed on disk. AppWindowsTest covers the main window, start-up screen, instance socket,
 * password prompt and first-run wizard; DamagedSettingsTest pins the clock and damages the
 * settings file in several ways.
 */
#include "ui/app_windows.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "model/accounts.h"
#include "model/palm_time.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/program_version.h"
#include "model/registry.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "support/pinned_day_clock.h"
#include "support/test_env.h"
#include "ui/logic/instance_frames.h"
#include "ui/logic/startup_controller.h"
#include "ui/scripted_services.h"
#include "ui/sync_events_adapter.h"
#include "ui/tallowmere_view.h"

namespace tallowmere::ui {
namespace {

using Outcome = StartupResult::Outcome;

// A user "Ann" with her accounts, the program's own platform library, and
// the program's windows on the offscreen screen.
// The view's sync server on loopback and ports the system picks.
void Loopback(AppWindows& windows) {
    // Port 0 for both lets the system choose free ports, so tests never meet on a fixed port; the
    // view's default factory means the program's own server runs.
    handheld::SyncServerOptions options;
    options.bindAddress = "127.0.0.1";
    options.discoveryPort = 0;
    options.syncPort = 0;
    windows.SetSyncServer(CTallowmereView::DefaultSyncServerFactory(), options);
}

// Each test starts with new config, data and lock folders, the platform library loaded, and one
// phone user SER1 named Ann as the current user; tests that need more change the preferences
// before building CTallowmereApp.
class AppWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The XDG homes point at new temporary folders first, so every setting and file written
        // below lands there and no test sees another's.
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        const std::string data = test::MakeTempDir("data");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(TALLOWMERE_PLATFORMLIB_DIR);
        // The preference keys are named after the library's platform.
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
        CreatePrefsKeys();
        // Ann's data folder under the new data home; loading it here must succeed, and later
        // helpers reload it and use its first account.
        folder_ = data + "/Brackwater/Tallowmere/SER1";
        std::filesystem::create_directories(folder_);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        // The display name "Ann" is what the window title later ends with (" - Ann").
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0, CAccounts::LoadInto(accounts, folder_, {}));
        // SER1 as current user means a plain start opens Ann's data.
        SetPrefCurrentUser("SER1");
        lockFolder_ = test::MakeTempDir("lock");
        // Owner-only permissions; the instance server's socket lives in this folder, as the
        // database-notice test shows by connecting to "Tallowmere Class" inside it.
        chmod(lockFolder_.c_str(), 0700);
    }
    void TearDown() override {
        // Undoes Initialize; clearing the library folder leaves the next test to set its own.
        Platform::Release();
        Platform::SetLibraryFolder("");
    }
    void SetPassword(const char* password) {
        // Stores the password's hash as SER1's crib; with a crib set, opening Ann's data first
        // asks prompt id_174, as the password tests expect.
        SetPrefPasswordCrib("SER1", CTallowmereApp::HashPassword(password));
    }
    // A prompt script: types the password and presses OK; checks that the
    // main window is not on screen meanwhile.
    std::function<int(QDialog&)> Answer(QString password, AppWindows& windows) {
        // Captures windows by reference, so the script must run while that AppWindows lives; after
        // accept() the dialog's result is Accepted, which the script hands back to the service.
        return [password, &windows](QDialog& dialog) {
            EXPECT_TRUE(windows.MainFrame() == nullptr || !windows.MainFrame()->isVisible());
            // The password field is found by object name; if that name changed, findChild would
            // return null here.
            dialog.findChild<QLineEdit*>("id_1042")->setText(password);
            dialog.accept();
            return dialog.result();
        };
    }

    // A monthly deposit into the first account, due today; enterMode 0 is
    // entered on request, kEnterAutomatically by itself.
    static void ScheduleDueToday(const std::string& folder, const char* payee,
                                 std::uint8_t enterMode) {
        std::unique_ptr<CAccounts> data;
        ASSERT_EQ(0, CAccounts::LoadInto(data, folder, {}));
        const PalmTime today = TodayBound(1);
        // A deposit of 50000 dated and due today, monthly and repeating without end, so it is due
        // at any start on the same day.
        auto item = std::make_unique<CScheduledItem>();
        item->EditTemplate().SetTypeId(DepositTypeId);
        item->EditTemplate().SetAmount(50000);
        item->EditTemplate().SetDate(today);
        item->SetPayee(payee);
        item->SetAccountId(data->GetAccountAt(0)->Header().GetId());
        item->SetNextDue(today);
        item->SetFrequency(kFrequencyMonthly);
        item->SetRepeatCount(kRepeatIndefinitely);
        item->SetEnterMode(enterMode);
        // InsertSorted returns 0 on success; any other value fails the helper, which callers wrap
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(0, data->Scheduled().InsertSorted(std::move(item)));
    }
    static std::map<std::string, std::string> Snapshot(const std::string& folder) {
        // Only the top level of the folder, file name to bytes; comparing two snapshots catches a
        // file added, removed or changed.
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files[entry.path().filename().string()] = test::ReadFileBytes(entry.path().string());
        return files;
    }
    static CTallowmereView* View(AppWindows& windows) {
        // Null while no main frame exists; otherwise the first CTallowmereView found among its
        // children.
        return windows.MainFrame() == nullptr ? nullptr
                                              : windows.MainFrame()->findChild<CTallowmereView*>();
    }
    static void Settle() {
        // Several passes so that work posted by handlers run in an earlier pass also runs before
        // the test looks.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static void Click(QWizard& wizard, QWizard::WizardButton which) {
        QAbstractButton* b = wizard.button(which);
        // A click on a hidden or disabled button would do nothing, so that is a failure here;
        // streaming which prints the button's enum value.
        ASSERT_TRUE(b != nullptr && b->isVisible() && b->isEnabled()) << which;
        QTest::mouseClick(b, Qt::LeftButton);
        Settle();
    }
    // The wizard's way to its last page: Next, a sync of the phone whose
    // desktop user has this folder, as the sync thread reports it, Next.
    static void SyncInWizard(AppWindows& windows, const std::string& folder) {
        CUserGuidePS* wizard = windows.SetupWizard();
        ASSERT_NE(nullptr, wizard);
        // Waits until the wizard is exposed, since Click requires its buttons to be visible.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
        Settle();
        ASSERT_NO_FATAL_FAILURE(Click(*wizard, QWizard::NextButton));
        SyncEventsAdapter* sync = View(windows)->SyncAdapter();
        ASSERT_NE(nullptr, sync);
        // The calls in the order a sync thread reports them: started, the user with this folder,
        // reload, finished with success.
        sync->OnSyncStarted();
        sync->OnSyncUser(folder, false);
        sync->OnReloadData();
        sync->OnSyncFinished(true);
        Settle();
        ASSERT_NO_FATAL_FAILURE(Click(*wizard, QWizard::NextButton));
        // Page 2 is the last page, whose Finish the later tests click.
        ASSERT_EQ(2, wizard->currentId());
    }

    // answers and dialogScripts are consumed in order as the program asks; dialogs and messages
    // record what was raised, by object name and by string id.
    test::ScriptedServices services_;
    std::string folder_;
    std::string lockFolder_;
};

TEST_F(AppWindowsTest, StartsToTheMainWindowAndClosesTheStartUpScreenLater) {
    WriteDisplayUserGuide(0);
    // A known placement, so closing the frame can be checked to write its own placement text back.
    SetPrefWinPos("0100 0050 0900 0700");
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    QElapsedTimer clock;
    // Started before Run, so the measured time covers the whole start and the screen cannot be
    // counted as closing early.
    clock.start();
    const StartupResult result = StartupController(app, windows, messages).Run();
    ASSERT_EQ(Outcome::kRunning, result.outcome);
    CMainFrame* frame = windows.MainFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(QString::fromStdString("Tallowmere " + ProgramVersionText() + " - Ann"),
              frame->windowTitle());
    // No prompt and no offer on a plain start without password or due items.
    EXPECT_TRUE(services_.messages.empty());

    // Half a second after the view was made, not before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.StartupScreen() == nullptr; }, 5000));
    EXPECT_GE(clock.elapsed(), AppWindows::kStartupScreenMs);

    frame->close();
    // Closing writes the frame's placement into the window-position preference.
    EXPECT_EQ(frame->PlacementText(), GetPrefWinPos());
    EXPECT_EQ(0, app.ExitInstance(0));
}

TEST_F(AppWindowsTest, TheStartUpTimerOffersDueItemsOnceAndTheUserMenuListsTheUsers) {
    // Mode 0: an item the program offers rather than enters by itself.
    ASSERT_NO_FATAL_FAILURE(ScheduleDueToday(folder_, "Pay day", 0));
    WriteDisplayUserGuide(0);
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    // No to the offer, so nothing is booked.
    services_.answers = {ui::Answer::kNo};
    ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
    // Run returns before the start-up timer fires, so no offer yet.
    EXPECT_TRUE(services_.messages.empty()) << "not before the timer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.StartupScreen() == nullptr; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services_.messages.size() == std::size_t{1}; }, 5000));
    EXPECT_EQ(153, services_.messages[0].stringId);
    // A further wait with the count still 1 shows the offer comes once.
    QTest::qWait(50);
    EXPECT_EQ(1u, services_.messages.size());

    auto* users = windows.MainFrame()->findChild<QMenu*>(QStringLiteral("menu_3205"));
    ASSERT_NE(nullptr, users);
    // aboutToShow fills the menu, as it does when the user opens it.
    emit users->aboutToShow();
    QStringList items;
    for (const QAction* action : users->actions()) {
        if (!action->isSeparator())
            items << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    }
    EXPECT_EQ((QStringList{"Ann *", "<Standalone>", "Set Password..."}), items);
    windows.MainFrame()->close();
    EXPECT_EQ(0, app.ExitInstance(0));
}

TEST_F(AppWindowsTest, ADatabaseNoticeOnTheInstanceSocketReloadsOnlyWhenItSaysSo) {
    WriteDisplayUserGuide(0);
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
    auto* view = windows.MainFrame()->findChild<CTallowmereView*>();
    ASSERT_NE(nullptr, view);

    // Another program adds a transaction to the folder.
    constexpr char kElsewhere[] = "Entered elsewhere";
    {
        // A second CAccounts over the same folder, apart from the view's, saved to disk; the view
        // learns of it only through a notice.
        std::unique_ptr<CAccounts> other;
        ASSERT_EQ(0, CAccounts::LoadInto(other, folder_, {}));
        auto t = std::make_unique<CTransaction>();
        t->SetPayeeName(kElsewhere);
        t->SetAmount(700);
        ASSERT_EQ(0, other->GetAccountAt(0)->AddTransaction(std::move(t)));
        ASSERT_EQ(0, other->GetAccountAt(0)->Save());
    }
    const auto shows = [&] {
        for (const auto& t : view->Data().GetAccountAt(0)->Transactions()) {
            if (t->GetPayeeName() == kElsewhere)
                return true;
        }
        return false;
    };
    // A reload replaces the view's CAccounts object, so the address tells whether one happened.
    const CAccounts* before = &view->Data();
    const QString server = QString::fromStdString(lockFolder_ + "/Tallowmere Class");
    // Each notice from a program of its own, as a second start sends it.
    const auto send = [&server](const std::string& bytes, bool answered) {
        // A new socket for each send, closed when the lambda returns, like a separate program.
        QLocalSocket peer;
        peer.connectToServer(server);
        EXPECT_TRUE(peer.waitForConnected(1000));
        peer.write(bytes.data(), static_cast<qint64>(bytes.size()));
        EXPECT_TRUE(peer.waitForBytesWritten(1000));
        if (answered) {
            // Waits for the single answer byte, which must be kAnswerYes.
            EXPECT_TRUE(QTest::qWaitFor([&] { return peer.bytesAvailable() >= 1; }, 5000));
            EXPECT_EQ(QByteArray(1, kAnswerYes), peer.readAll());
        }
    };
    // A notice with 0, then a question the copy answers: once the answer is
    // in, the notice before it was handled.
    send(EncodeDatabaseNotify(0, 0) + EncodeFrame(FrameType::kIsMe, ""), true);
    QApplication::processEvents();
    // Same object and no new transaction: the notice with 0 did not reload.
    EXPECT_EQ(before, &view->Data());
    EXPECT_FALSE(shows());

    // With a first argument of 1 the notice reloads; nothing is answered, so the test waits for
    // the transaction instead.
    send(EncodeDatabaseNotify(1, 0), false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(); }, 5000));
    EXPECT_NE(before, &view->Data());
    windows.MainFrame()->close();
}

TEST_F(AppWindowsTest, APasswordIsAskedBeforeTheWindowShows) {
    WriteDisplayUserGuide(0);
    SetPassword("ab");
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    services_.dialogScripts.push_back(Answer("ab", windows));
    const StartupResult result = StartupController(app, windows, messages).Run();
    EXPECT_EQ(Outcome::kRunning, result.outcome);
    // The only dialog is the prompt, and the Answer script has checked the main window was hidden
    // while it ran.
    EXPECT_EQ(std::vector<QString>{"id_174"}, services_.dialogs);
    EXPECT_TRUE(app.HasCipherKey());
    ASSERT_NE(nullptr, windows.MainFrame());
    EXPECT_TRUE(windows.MainFrame()->isVisible());
    // No wizard, since DisplayUserGuide is 0.
    EXPECT_EQ(nullptr, windows.SetupWizard());
    windows.MainFrame()->close();
}

// A first run shows the wizard with the main window hidden; its Finish asks
// for the protected user's password before the window shows.
TEST_F(AppWindowsTest, AFirstRunShowsTheWizardAndAsksAtFinish) {
    // 1 makes this start a first run.
    WriteDisplayUserGuide(1);
    SetPassword("ab");
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    const StartupResult result = StartupController(app, windows, messages).Run();
    EXPECT_EQ(Outcome::kRunning, result.outcome);
    EXPECT_TRUE(result.firstRun);
    // No prompt at start: the protected user's password waits for Finish.
    EXPECT_TRUE(services_.dialogs.empty());
    ASSERT_NE(nullptr, windows.SetupWizard());
    EXPECT_TRUE(windows.SetupWizard()->isVisible());
    ASSERT_NE(nullptr, windows.MainFrame());
    EXPECT_FALSE(windows.MainFrame()->isVisible());

    services_.dialogScripts.push_back(Answer("ab", windows));
    // accept() is what Finish does; the prompt runs inside it, so the records are checked right
    // after.
    windows.SetupWizard()->accept();
    EXPECT_EQ(std::vector<QString>{"id_174"}, services_.dialogs);
    EXPECT_TRUE(app.HasCipherKey());
    EXPECT_TRUE(windows.MainFrame()->isVisible());
    // Finish clears the first-run flag.
    EXPECT_EQ(0U, ReadDisplayUserGuide());
    windows.MainFrame()->close();
}

TEST_F(AppWindowsTest, AHandOverRaisesTheWizardWhileItRuns) {
    WriteDisplayUserGuide(1);
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
    ASSERT_NE(nullptr, windows.SetupWizard());
    windows.SetupWizard()->showMinimized();
    // A second instance on the same lock folder; Claim gives kSecond because the app already holds
    // the lock.
    COneInstance second(lockFolder_);
    ASSERT_EQ(COneInstance::Role::kSecond, second.Claim());
    // The hand-over must bring the minimized wizard back while the main window stays hidden.
    EXPECT_TRUE(second.ActivateOther(""));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !windows.SetupWizard()->isMinimized(); }));
    EXPECT_FALSE(windows.MainFrame()->isVisible());
}

TEST_F(AppWindowsTest, CancelAtTheWizardsPromptEndsWithoutAWindow) {
    WriteDisplayUserGuide(1);
    SetPassword("ab");
    SetPrefWinPos("0100 0050 0900 0700");
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    const StartupResult result = StartupController(app, windows, messages).Run();
    ASSERT_EQ(Outcome::kRunning, result.outcome);
    // Cancel at the prompt.
    services_.dialogScripts.push_back([](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    });
    ASSERT_NE(nullptr, windows.SetupWizard());
    windows.SetupWizard()->accept();
    // No key, so none of Ann's data could be opened.
    EXPECT_FALSE(app.HasCipherKey());
    EXPECT_TRUE(windows.MainFrame() == nullptr || !windows.MainFrame()->isVisible());
    EXPECT_EQ("0100 0050 0900 0700", GetPrefWinPos()) << "a window never shown keeps the place";
}

// A first run over a protected user with a due item to ask about and one
// entered by itself: the wizard alone, no prompt and no offer, and nothing
// of hers read, shown or written, whatever a sync or another program says.
TEST_F(AppWindowsTest, AFirstRunTouchesNothingOfAProtectedUserBeforeFinish) {
    // One item the program would offer and one it would enter by itself; either would write or
    // show something if Ann's data were opened.
    ASSERT_NO_FATAL_FAILURE(ScheduleDueToday(folder_, "Pay day", 0));
    ASSERT_NO_FATAL_FAILURE(ScheduleDueToday(folder_, "Rent", kEnterAutomatically));
    WriteDisplayUserGuide(1);
    SetPassword("ab");
    // Taken before the app exists, so any later write by it shows as a difference.
    const auto before = Snapshot(folder_);
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
    CTallowmereView* view = View(windows);
    ASSERT_NE(nullptr, view);
    // Past the start-up timer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.StartupScreen() == nullptr; }, 5000));
    // A reload from a sync and a database notice that would reload, both sent straight to the
    // program.
    view->SyncAdapter()->OnReloadData();
    windows.MainFrame()->OnDatabaseNotify(1, 0);
    // Gives queued work time to run before the checks.
    QTest::qWait(100);

    EXPECT_TRUE(services_.dialogs.empty());
    EXPECT_TRUE(services_.messages.empty());
    // No current user and no accounts: nothing of Ann's was loaded.
    EXPECT_EQ(nullptr, view->CurrentUser());
    EXPECT_EQ(0u, view->Data().GetAccountCount());
    EXPECT_FALSE(windows.MainFrame()->windowTitle().contains(QStringLiteral("Ann")));
    EXPECT_FALSE(windows.MainFrame()->isVisible());
    EXPECT_TRUE(before == Snapshot(folder_)) << "her files as they were";
}

// Finish after her own phone's sync: the switch asks her password even
// though she is the current user; Cancel ends the program with nothing of
// hers shown or written.
TEST_F(AppWindowsTest, CancelAtFinishOnTheCurrentUsersPhoneShowsNothingOfHers) {
    ASSERT_NO_FATAL_FAILURE(ScheduleDueToday(folder_, "Pay day", 0));
    ASSERT_NO_FATAL_FAILURE(ScheduleDueToday(folder_, "Rent", kEnterAutomatically));
    WriteDisplayUserGuide(1);
    SetPassword("ab");
    const auto before = Snapshot(folder_);
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
    // The synced phone belongs to SER1, who is already the current user.
    ASSERT_NO_FATAL_FAILURE(SyncInWizard(windows, "SER1"));
    // Past the start-up timer, so an offer could have come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.StartupScreen() == nullptr; }, 5000));

    services_.dialogScripts.push_back([](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    });
    ASSERT_NO_FATAL_FAILURE(Click(*windows.SetupWizard(), QWizard::FinishButton));
    // Lets work queued by Finish run before the checks.
    QTest::qWait(50);
    EXPECT_EQ(std::vector<QString>{"id_174"}, services_.dialogs);
    EXPECT_TRUE(services_.messages.empty());
    // No key after Cancel, so Ann's data stays unopened.
    EXPECT_FALSE(app.HasCipherKey());
    EXPECT_FALSE(windows.MainFrame()->isVisible());
    EXPECT_EQ(nullptr, View(windows)->CurrentUser());
    EXPECT_EQ(0u, View(windows)->Data().GetAccountCount());
    EXPECT_TRUE(before == Snapshot(folder_)) << "her files as they were";
}

// Finish with the right password, whether the phone's user was the current
// one or another: the main window is on screen, and "DisplayUserGuide"
// written, before the due items are offered.
TEST_F(AppWindowsTest, FinishShowsTheMainWindowBeforeTheDueOffer) {
    ASSERT_NO_FATAL_FAILURE(ScheduleDueToday(folder_, "Pay day", 0));
    SetPassword("ab");
    // Two passes: Ann already current, and the standalone user current before her sync.
    for (const char* current : {"SER1", kStandaloneFolder}) {
        SCOPED_TRACE(current);
        // Clears what the previous pass recorded.
        services_.messages.clear();
        services_.dialogs.clear();
        // Set again each pass because Finish clears it.
        WriteDisplayUserGuide(1);
        SetPrefCurrentUser(current);
        // A new lock folder for each pass, set up like the fixture's.
        const std::string lockFolder = test::MakeTempDir("lock");
        chmod(lockFolder.c_str(), 0700);
        CTallowmereApp app;
        AppWindows windows(app, lockFolder);
        Loopback(windows);
        ServiceMessages messages;
        ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
        ASSERT_NO_FATAL_FAILURE(SyncInWizard(windows, "SER1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows.StartupScreen() == nullptr; }, 5000));
        EXPECT_TRUE(services_.messages.empty()) << "nothing offered over the wizard";

        services_.dialogScripts.push_back(Answer("ab", windows));
        // No to the offer, so it books nothing.
        services_.answers = {ui::Answer::kNo};
        // Only the click: nothing queued by Finish runs yet.
        QTest::mouseClick(windows.SetupWizard()->button(QWizard::FinishButton), Qt::LeftButton);
        EXPECT_EQ(std::vector<QString>{"id_174"}, services_.dialogs);
        EXPECT_TRUE(windows.MainFrame()->isVisible());
        ASSERT_NE(nullptr, View(windows)->CurrentUser());
        // Ann becomes the current user in both passes.
        EXPECT_EQ("SER1", View(windows)->CurrentUser()->GetFolderName());
        EXPECT_EQ(0U, ReadDisplayUserGuide());
        EXPECT_TRUE(services_.messages.empty()) << "the offer waits for the window";

        // The offer arrives only after the event loop runs again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !services_.messages.empty(); }, 5000));
        EXPECT_EQ(153, services_.messages[0].stringId);
        // A longer wait with one message still shows the offer comes once.
        QTest::qWait(600);
        EXPECT_EQ(1u, services_.messages.size());
        windows.MainFrame()->close();
    }
}

// Her files cannot be read at Finish: the main window shows no one's data,
// not the user that was current before.
TEST_F(AppWindowsTest, AFailedLoadAtFinishShowsNoOtherUsersData) {
    {
        // The user current before has accounts of her own.
        CUserList users;
        // The standalone user must already have accounts, so the empty view below shows none of
        // hers leaked in.
        users.Enumerate(kProductWord, std::nullopt);
        CUserItem* standalone = users.FindByFolderExact(kStandaloneFolder);
        ASSERT_NE(nullptr, standalone);
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0, CAccounts::LoadInto(accounts, standalone->GetDataFolder(kProductWord), {}));
        ASSERT_GT(accounts->GetAccountCount(), 0u);
    }
    SetPassword("ab");
    WriteDisplayUserGuide(1);
    SetPrefCurrentUser(kStandaloneFolder);
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    Loopback(windows);
    ServiceMessages messages;
    ASSERT_EQ(Outcome::kRunning, StartupController(app, windows, messages).Run().outcome);
    ASSERT_NO_FATAL_FAILURE(SyncInWizard(windows, "SER1"));
    // Damaged after her sync.
    bool damaged = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (entry.path().extension() == ".wqm") {
            // Every .wqm file overwritten with 40 bytes of 0x7f, so her data cannot be read.
            test::WriteFileBytes(entry.path().string(), std::string(40, '\x7f'));
            damaged = true;
        }
    }
    // At least one file hit, or the test would prove nothing.
    ASSERT_TRUE(damaged);

    services_.dialogScripts.push_back(Answer("ab", windows));
    ASSERT_NO_FATAL_FAILURE(Click(*windows.SetupWizard(), QWizard::FinishButton));
    // One message, 3101, after the prompt was answered rightly.
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(3101, services_.messages[0].stringId);
    EXPECT_TRUE(windows.MainFrame()->isVisible());
    // No current user and no accounts, though the standalone user had accounts.
    EXPECT_EQ(nullptr, View(windows)->CurrentUser());
    EXPECT_EQ(0u, View(windows)->Data().GetAccountCount());
    // The stored current user stays as it was.
    EXPECT_EQ(kStandaloneFolder, GetPrefCurrentUser());
    windows.MainFrame()->close();
}

// The ways a settings file was found damaged on disk.
struct Damage {
    const char* name;
    std::string (*apply)(const std::string& good);
};
// Four kinds of damage; the test checks each result fails to parse before using it.
const Damage kDamages[] = {
    {"eight flipped bytes",
     [](const std::string& good) {
         // Flips every bit of eight bytes at odd sixteenths of the length; for 160 bytes the
         // indices are 10, 30, 50 and so on to 150.
         std::string bad = good;
         for (std::size_t i = 0; i < 8; ++i)
             bad[(2 * i + 1) * bad.size() / 16] ^= '\xff';
         return bad;
     }},
    {"cut",
     [](const std::string& good) {
         // Keeps the first two thirds, then drops trailing newlines so the file ends inside a
         // line; 300 bytes become at most 200.
         std::string bad = good.substr(0, good.size() * 2 / 3);
         while (!bad.empty() && bad.back() == '\n')
             bad.pop_back();
         return bad;
     }},
    {"random bytes",
     [](const std::string& good) {
         // Fixed seed 30, so each run writes the same bytes, as many as the good file had.
         std::mt19937 random(30);
         std::string bad(good.size(), '\0');
         for (char& c : bad)
             c = static_cast<char>(random());
         return bad;
     }},
    {"empty", [](const std::string&) { return std::string(); }},
};

// Pins the clock, so the name the damaged file is kept under is known in advance.
class DamagedSettingsTest : public AppWindowsTest {
  protected:
    void SetUp() override {
        AppWindowsTest::SetUp();
        platform::SetClock(&clock_);
    }
    void TearDown() override {
        // Unpins before the base TearDown, the reverse of SetUp.
        platform::SetClock(nullptr);
        AppWindowsTest::TearDown();
    }
    // Settings of their own, as the program left them: Ann's name, her as
    // the current user, no first run due, the window's place.
    static void FreshSettings() {
        // A new config folder on every call, so each pass of the loop starts without the kept or
        // good-copy files of the previous one.
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        platform::SetRegistryStorePath("");
        CreatePrefsKeys();
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(0);
        SetPrefWinPos("0100 0050 0900 0700");
    }
    static std::set<std::string> Names(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    // The pinned local time that forms the timestamp in the kept file's name.
    test::PinnedDayClock clock_{platform::LocalTime{2031, 4, 5, 6, 7, 8}};
};

// Whatever the damage: with the last good copy the settings come back and
// the user is told which file was damaged and where it was kept; without
// one it is moved aside, named, and the user starts new (the first start)
// or quits with nothing written. Never the wizard over a damaged file.
TEST_F(DamagedSettingsTest, ADamagedSettingsFileIsKeptAndNeverTakenForAFirstStart) {
    enum class Copy { kGood, kNoneStartNew, kNoneQuit };
    // Four damages times three cases: twelve starts, each on fresh settings.
    for (const Damage& damage : kDamages) {
        for (const Copy copy : {Copy::kGood, Copy::kNoneStartNew, Copy::kNoneQuit}) {
            SCOPED_TRACE(std::string(damage.name) + ", case " +
                         std::to_string(static_cast<int>(copy)));
            ASSERT_NO_FATAL_FAILURE(FreshSettings());
            const std::string store = platform::RegistryStorePath();
            const std::string folder = std::filesystem::path(store).parent_path().string();
            // The store's name with ".damaged-" and the pinned time; the program must move the
            // damaged file exactly here.
            const std::string kept = folder + "/registry.damaged-2031-04-05-060708";
            const std::string good = test::ReadFileBytes(store);
            const std::string bad = damage.apply(good);
            std::vector<platform::RegStoreKey> keys;
            // Guards that the damage really fails to parse; otherwise the pass would test a good
            // file.
            ASSERT_FALSE(platform::ParseRegistryStore(bad, keys)) << "the damage shows";
            test::WriteFileBytes(store, bad);
            if (copy != Copy::kGood)
                std::filesystem::remove(platform::RegistryGoodCopyPath(store));
            // Taken after the damage and the removal, so only the program's own changes differ
            // later.
            const std::set<std::string> before = Names(folder);

            services_.messages.clear();
            // Yes only for starting new; the quit case answers No.
            services_.answers = {copy == Copy::kNoneStartNew ? ui::Answer::kYes : ui::Answer::kNo};
            const std::string lockFolder = test::MakeTempDir("lock");
            chmod(lockFolder.c_str(), 0700);
            CTallowmereApp app;
            AppWindows windows(app, lockFolder);
            // No sync server for these starts.
            windows.SetSyncServer(nullptr, {});
            ServiceMessages messages;
            const StartupResult result = StartupController(app, windows, messages).Run();

            EXPECT_EQ(bad, test::ReadFileBytes(kept)) << "the damaged file is kept";
            ASSERT_EQ(1u, services_.messages.size());
            const ui::MessageRequest& told = services_.messages[0];
            // The message names the damaged store and where it was kept.
            EXPECT_EQ((std::vector<FormatArg>{store, kept}), told.args);
            if (copy == Copy::kGood) {
                // With a good copy, message 3323, and the start runs as if nothing happened: Ann's
                // title and every setting restored.
                EXPECT_EQ(3323, told.stringId);
                EXPECT_EQ(Outcome::kRunning, result.outcome);
                EXPECT_FALSE(result.firstRun);
                EXPECT_EQ(nullptr, windows.SetupWizard());
                ASSERT_NE(nullptr, windows.MainFrame());
                EXPECT_TRUE(windows.MainFrame()->isVisible());
                EXPECT_TRUE(windows.MainFrame()->windowTitle().endsWith(QStringLiteral(" - Ann")));
                EXPECT_EQ("SER1", GetPrefCurrentUser());
                EXPECT_EQ(0u, ReadDisplayUserGuide());
                EXPECT_EQ("0100 0050 0900 0700", GetPrefWinPos());
                windows.MainFrame()->close();
                continue;
            }
            // Without a good copy, message 3324 asks yes or no.
            EXPECT_EQ(3324, told.stringId);
            EXPECT_EQ(ui::Buttons::kYesNo, told.buttons);
            if (copy == Copy::kNoneStartNew) {
                EXPECT_EQ(Outcome::kRunning, result.outcome);
                EXPECT_TRUE(result.firstRun);
                ASSERT_NE(nullptr, windows.SetupWizard());
                EXPECT_TRUE(windows.SetupWizard()->isVisible());
                EXPECT_FALSE(windows.MainFrame()->isVisible());
                // Starting new writes settings unlike the ones that were there.
                EXPECT_NE(good, test::ReadFileBytes(store)) << "new settings";
                continue;
            }
            // Quitting gives kNoSettings with exit code 0 and no windows.
            EXPECT_EQ(Outcome::kNoSettings, result.outcome);
            EXPECT_EQ(0, result.exitCode);
            EXPECT_EQ(nullptr, windows.MainFrame());
            EXPECT_EQ(nullptr, windows.SetupWizard());
            // The only change allowed is the move: "registry" gone, the kept name added.
            std::set<std::string> after = before;
            after.erase("registry");
            after.insert(std::filesystem::path(kept).filename().string());
            EXPECT_EQ(after, Names(folder)) << "nothing written";
            EXPECT_EQ(bad, test::ReadFileBytes(kept));
        }
    }
}

// A damaged file that cannot be moved aside is said and left as it was;
// the program ends.
TEST_F(DamagedSettingsTest, ADamagedFileThatCannotBeMovedEndsTheStart) {
    ASSERT_NO_FATAL_FAILURE(FreshSettings());
    // The kept name would pass the file-name limit.
    const std::string store = test::MakeTempDir("long") + "/" + std::string(235, 'r');
    platform::SetRegistryStorePath(store);
    // Content that does not parse; it must stay byte for byte after the failed move.
    test::WriteFileBytes(store, "Tallowmere registry 1\nK");
    CTallowmereApp app;
    AppWindows windows(app, lockFolder_);
    windows.SetSyncServer(nullptr, {});
    ServiceMessages messages;
    const StartupResult result = StartupController(app, windows, messages).Run();
    // Puts back the store path SetUp used, before any assertion can end the test.
    platform::SetRegistryStorePath("");
    EXPECT_EQ(Outcome::kNoSettings, result.outcome);
    // Exit code 1 here, unlike 0 when the user chooses to quit.
    EXPECT_EQ(1, result.exitCode);
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(3325, services_.messages[0].stringId);
    // Shown with the error icon.
    EXPECT_EQ(ui::Icon::kError, services_.messages[0].icon);
    EXPECT_EQ(nullptr, windows.MainFrame());
    EXPECT_EQ(nullptr, windows.SetupWizard());
    EXPECT_EQ("Tallowmere registry 1\nK", test::ReadFileBytes(store));
}

}  // namespace
}  // namespace tallowmere::ui
