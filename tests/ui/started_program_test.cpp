// The program started and closed the way main() starts and ends it. What
// the main window keeps from one run to the next: the register's top row,
// whatever page the window was closed on, and the display font chosen with
// Set Font, whose stored height keeps the record's meaning (pixels at the
// screen's dots per inch). And what Help says when nothing can open the
// user guide or the update page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QFontInfo>
#include <QTabBar>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <memory>

#include "model/accounts.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/string_table.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "support/test_env.h"
#include "ui/app_windows.h"
#include "ui/ledger_fixture.h"
#include "ui/logic/command_id.h"
#include "ui/logic/startup_controller.h"
#include "ui/register_list_ctrl.h"
#include "ui/scripted_services.h"

namespace tallowmere::ui {
namespace {

// Fixture for one program run or several in a row, sharing a single temporary config and data
// area, so whatever one run saves is what the next run reads.
class StartedProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own config and data folders, so preferences and the ledger written by
        // one test never reach another.
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        const std::string data = test::MakeTempDir("data");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(TALLOWMERE_PLATFORMLIB_DIR);
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
        CreatePrefsKeys();
        // 0 here, where the wizard tests write 1, so startup goes straight to the main window and
        // not to the setup wizard.
        WriteDisplayUserGuide(0);
        // Ann's folder holds the ledger: Checking with about fifty rows.
        folder_ = data + "/Brackwater/Tallowmere/SER1";
        std::filesystem::create_directories(folder_);
        const test::LedgerFixture ledger = test::BuildLedgerFixture();
        // The fixture ledger is copied recursively, so each test scrolls and saves a private copy
        // of the ledger.
        std::filesystem::copy(ledger.folder, folder_, std::filesystem::copy_options::recursive);
        // Registers SER1 as a user named Ann and makes it the current user, so startup opens
        // folder_ without asking.
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        SetPrefCurrentUser("SER1");
        lockFolder_ = test::MakeTempDir("lock");
        // Owner-only permissions on the lock folder handed to AppWindows.
        chmod(lockFolder_.c_str(), 0700);
    }
    void TearDown() override {
        // Ends any run a test left open before the platform is released.
        Close();
        Platform::Release();
        Platform::SetLibraryFolder("");
    }

    // The program started as main() starts it, to its main window.
    CTallowmereView& Start() {
        // Each call builds a new app and window set; a second Start in a test follows a Close, as
        // every test here does.
        app_ = std::make_unique<CTallowmereApp>();
        windows_ = std::make_unique<AppWindows>(*app_, lockFolder_);
        // No sync server factory is given, so the run opens no sync server.
        windows_->SetSyncServer(nullptr, {});
        ServiceMessages messages;
        // The controller must reach kRunning, or there is no main frame to look for below.
        EXPECT_EQ(StartupResult::Outcome::kRunning,
                  StartupController(*app_, *windows_, messages).Run().outcome);
        CMainFrame* frame = windows_->MainFrame();
        EXPECT_NE(nullptr, frame);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        auto* view = frame->findChild<CTallowmereView*>();
        EXPECT_NE(nullptr, view);
        // The remembered row is scrolled to once the window is up.
        QApplication::processEvents();
        return *view;
    }
    // The main window closed and the program ended.
    void Close() {
        // Close does nothing once windows_ is empty, so TearDown after a test's own Close is
        // harmless.
        if (!windows_)
            return;
        // The window is closed before ExitInstance; the test below reads the saved top row after
        // Close, so the row has been written by then.
        if (CMainFrame* frame = windows_->MainFrame())
            frame->close();
        app_->ExitInstance(0);
        // windows_ goes before app_ because AppWindows was built from a reference to *app_.
        windows_.reset();
        app_.reset();
    }
    void ClickTab(CTallowmereView& view, int page) {
        QTabBar* tabs = view.Tabs();
        // Clicks the centre of the tab as a user would, rather than setting the page directly.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        ASSERT_EQ(page, view.Page());
    }
    int StoredTopRow(const char* account) const {
        // Reads the ledger back from disk, so it sees only what the closed run wrote.
        std::unique_ptr<CAccounts> data;
        EXPECT_EQ(0, CAccounts::LoadInto(data, folder_, {}));
        return data->FindAccountByName(account)->GetTopRow();
    }

    // Scripted answers and a record of requests: Set Font takes a queued font, each URL open and
    // each message is logged, and urlsOpened says whether an open succeeds.
    test::ScriptedServices services_;
    std::string folder_;
    std::string lockFolder_;
    std::unique_ptr<CTallowmereApp> app_;
    std::unique_ptr<AppWindows> windows_;
};

TEST_F(StartedProgramTest, TheRegistersTopRowOnWhateverPageTheWindowCloses) {
    struct Case {
        const char* name;
        std::vector<int> pages;  // visited after scrolling, the last one closes
        int top;
    };
    // Pages 0, 1 and 2 are the Register, Reports and Budgets tabs; the last visited page is the
    // one the window closes on.
    const Case cases[] = {
        {"on the Register", {}, 20},
        {"on Reports", {1}, 12},
        {"on Budgets", {2}, 9},
        {"back on the Register", {1, 0}, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTallowmereView& view = Start();
        ASSERT_EQ("Checking", view.CurrentAccount()->GetName());
        CRegisterListCtrl& list = *view.RegisterList();
        // The list must hold more rows than the top index plus one page, so the list's end does
        // not limit scrolling to the wanted row, e.g. top 20 with a page of 25 rows needs more
        // than 45 rows.
        ASSERT_GT(list.GetItemCount(), c.top + list.GetRowsPerPage());
        list.SetTopIndex(c.top);
        ASSERT_EQ(c.top, list.GetTopIndex());
        for (const int page : c.pages)
            ClickTab(view, page);
        Close();
        EXPECT_EQ(c.top, StoredTopRow("Checking"));

        CTallowmereView& again = Start();
        // Whatever page the last run closed on, the next run opens on the Register with the
        // remembered row at the top.
        EXPECT_EQ(0, again.Page());
        EXPECT_EQ(c.top, again.RegisterList()->GetTopIndex());
        Close();
    }
}

TEST_F(StartedProgramTest, SetFontStoresThePixelsOfThePointsChosen) {
    CTallowmereView& view = Start();
    const int dpi = view.logicalDpiY();
    ASSERT_GT(dpi, 0);
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(12);
    services_.fonts.push_back(chosen);
    QAction* setFont = windows_->MainFrame()->CommandAction(ToInt(CommandId::kSetFont));
    ASSERT_NE(nullptr, setFont);
    setFont->trigger();
    // An empty queue shows the command asked for a font and took the chosen one.
    ASSERT_TRUE(services_.fonts.empty());
    // Points to pixels at the screen's dpi: 12 pt at 96 dpi gives 12 × 96 / 72 = 16 px.
    const int pixels = static_cast<int>(std::lround(12.0 * dpi / 72.0));

    LogFont stored;
    ASSERT_TRUE(GetPrefDisplayFont(stored));
    // The record holds the height as a negative pixel count, e.g. -16 at 96 dpi.
    EXPECT_EQ(-pixels, stored.height);
    EXPECT_EQ("DejaVu Sans", std::string(stored.faceName.data()));
    Close();

    // The next run reads the preference back: the same size on the screen.
    CTallowmereView& again = Start();
    const QFont font = again.RegisterList()->font();
    EXPECT_EQ(QStringLiteral("DejaVu Sans"), font.family());
    EXPECT_EQ(pixels, font.pixelSize());
    // Half a point of tolerance covers the rounding to whole pixels.
    EXPECT_NEAR(12.0, QFontInfo(font).pointSizeF(), 0.5);
}

TEST_F(StartedProgramTest, HelpSaysWhereTheGuideOrThePageIsWhenNothingOpensIt) {
    Start();
    // String 603 is the update page's address, compared with the URL that was opened.
    const QString updates = QString::fromStdString(LoadString(603));
    struct Case {
        CommandId command;
        bool opened;
        int message;  // 0: none
    };
    const Case cases[] = {
        {CommandId::kHelpUserGuide, false, 3280},
        {CommandId::kCheckForUpdates, false, 3281},
        {CommandId::kHelpUserGuide, true, 0},
        {CommandId::kCheckForUpdates, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToInt(c.command));
        SCOPED_TRACE(c.opened);
        services_.urls.clear();
        services_.messages.clear();
        // Scripts the single open attempt to succeed or fail for this case.
        services_.urlsOpened = {c.opened};
        QAction* action = windows_->MainFrame()->CommandAction(ToInt(c.command));
        ASSERT_NE(nullptr, action);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        // Both commands try to open their URL exactly once, whether or not it opens.
        ASSERT_EQ(1u, services_.urls.size());
        const QUrl url = services_.urls[0];
        if (c.command == CommandId::kCheckForUpdates)
            EXPECT_EQ(updates, url.toString());
        else
            EXPECT_TRUE(url.isLocalFile());
        // When the URL opened, no message is shown.
        if (c.message == 0) {
            EXPECT_TRUE(services_.messages.empty());
            continue;
        }
        ASSERT_EQ(1u, services_.messages.size());
        const MessageRequest& shown = services_.messages[0];
        EXPECT_EQ(c.message, shown.stringId);
        // The message must name the local file's path or the page's full address, so the user can
        // find it by hand.
        const std::string where =
            (url.isLocalFile() ? url.toLocalFile() : url.toString()).toStdString();
        EXPECT_NE(std::string::npos, shown.text.find(where)) << shown.text;
    }
}

}  // namespace
}  // namespace tallowmere::ui
