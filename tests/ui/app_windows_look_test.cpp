// The program's windows from start to close and start again, as main()
// builds them: the main window's place kept over a maximised session, the
// program's icon on the password prompt, the User menu in one order from
// run to run after a phone's first sync made its user, and Print Setup
// without a toolkit warning.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "model/accounts.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "platform/registry_store.h"
#include "support/test_env.h"
#include "sync/fake_handheld.h"
#include "sync/sync_server_fixture.h"
#include "ui/app_windows.h"
#include "ui/logic/startup_controller.h"
#include "ui/scripted_services.h"
#include "ui/tallowmere_view.h"

namespace tallowmere::ui {
namespace {

using Outcome = StartupResult::Outcome;

// Ann's phone user with her accounts and the program's own platform
// library; each Start() is one run of the program on the offscreen screen.
class AppWindowsLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        const std::string data = test::MakeTempDir("data");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(TALLOWMERE_PLATFORMLIB_DIR);
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
        CreatePrefsKeys();
        const std::string folder = data + "/Brackwater/Tallowmere/SER1";
        std::filesystem::create_directories(folder);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0, CAccounts::LoadInto(accounts, folder, {}));
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(0);
        lockFolder_ = test::MakeTempDir("lock");
        chmod(lockFolder_.c_str(), 0700);
    }
    void TearDown() override {
        Stop();
        Platform::Release();
        Platform::SetLibraryFolder("");
    }

    // One start of the program; with sync, its sync server on loopback.
    void Start(bool sync = false) {
        app_ = std::make_unique<CTallowmereApp>();
        windows_ = std::make_unique<AppWindows>(*app_, lockFolder_);
        handheld::SyncServerOptions options;
        options.bindAddress = "127.0.0.1";
        options.discoveryPort = 0;
        options.syncPort = 0;
        windows_->SetSyncServer(sync ? CTallowmereView::DefaultSyncServerFactory() : nullptr,
                                options);
        ServiceMessages messages;
        ASSERT_EQ(Outcome::kRunning, StartupController(*app_, *windows_, messages).Run().outcome);
        ASSERT_NE(nullptr, windows_->MainFrame());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows_->MainFrame()));
    }
    // Closes the main window and ends the run.
    void Stop() {
        if (!windows_)
            return;
        if (windows_->MainFrame() != nullptr)
            windows_->MainFrame()->close();
        // Read while the platform's key is the one the run wrote to.
        winPos_ = GetPrefWinPos();
        windows_.reset();
        app_->ExitInstance(0);
        app_.reset();
    }
    CTallowmereView& View() { return *windows_->MainFrame()->findChild<CTallowmereView*>(); }

    // The User menu's entries as it shows them when opened.
    QStringList UserMenu() {
        auto* menu = windows_->MainFrame()->findChild<QMenu*>(QStringLiteral("menu_3205"));
        EXPECT_NE(nullptr, menu);
        if (menu == nullptr)
            return {};
        emit menu->aboutToShow();
        QStringList items;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items << action->text();
        }
        return items;
    }

    test::ScriptedServices services_;
    std::string lockFolder_;
    std::unique_ptr<CTallowmereApp> app_;
    std::unique_ptr<AppWindows> windows_;
    // "WinPos" as the last run left it.
    std::string winPos_;
};

TEST_F(AppWindowsLookTest, AMaximisedWindowComesBackToItsOwnPlaceWhenRestored) {
    // The offscreen screen is 800 x 800.
    SetPrefWinPos("0020 0030 0790 0590");
    Start();
    CMainFrame* frame = windows_->MainFrame();
    EXPECT_EQ(QRect(20, 30, 770, 560), frame->geometry());
    frame->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->isMaximized(); }));
    Stop();
    // "WinPos" keeps its form.
    EXPECT_EQ("Maximized", winPos_);

    Start();
    frame = windows_->MainFrame();
    EXPECT_TRUE(frame->isMaximized());
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([frame] { return !frame->isMaximized(); }));
    EXPECT_TRUE(QTest::qWaitFor([frame] { return frame->geometry() == QRect(20, 30, 770, 560); }))
        << frame->geometry().width() << " x " << frame->geometry().height();
    Stop();
    EXPECT_EQ("0020 0030 0790 0590", winPos_);
}

TEST_F(AppWindowsLookTest, ThePasswordPromptCarriesTheProgramsIcon) {
    SetPrefPasswordCrib("SER1", CTallowmereApp::HashPassword("ab"));
    bool asked = false;
    services_.dialogScripts.push_back([&asked](QDialog& dialog) {
        EXPECT_EQ("id_174", dialog.objectName());
        // Before the main window exists.
        const QList<QSize> sizes = dialog.windowIcon().availableSizes();
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)})
            EXPECT_TRUE(sizes.contains(size)) << size.width();
        asked = true;
        dialog.findChild<QLineEdit*>(QStringLiteral("id_1042"))->setText(QStringLiteral("ab"));
        dialog.accept();
        return dialog.result();
    });
    Start();
    EXPECT_TRUE(asked);
}

TEST_F(AppWindowsLookTest, TheUserMenuKeepsItsOrderAfterAPhonesFirstSyncAndAtTheNextStart) {
    Start(true);
    EXPECT_EQ((QStringList{"Ann", "<Standalone>", "Set Password..."}), UserMenu());
    // A new phone syncs: the program makes its user.
    test::HandheldScript phone;
    phone.database = test::HandheldDatabase("Bob's phone", "BOB1", "");
    const std::uint16_t port = View().SyncServer()->SyncPort();
    std::atomic<bool> done = false;
    test::HandheldResult result;
    std::thread handheld([&] {
        result = test::FakeHandheld().Run(port, phone);
        done = true;
    });
    const bool ended = QTest::qWaitFor([&done] { return done.load(); }, 30000);
    handheld.join();
    ASSERT_TRUE(ended);
    ASSERT_EQ(test::kSuccessWords, result.words);
    QTest::qWait(50);
    const QStringList afterSync = UserMenu();
    EXPECT_EQ((QStringList{"Bob's phone", "Ann", "<Standalone>", "Set Password..."}), afterSync);
    Stop();

    Start();
    EXPECT_EQ(afterSync, UserMenu());
}

// Qt's messages while the handler is installed.
QStringList& Heard() {
    static QStringList heard;
    return heard;
}
void Hear(QtMsgType, const QMessageLogContext&, const QString& text) {
    Heard() << text;
}

TEST_F(AppWindowsLookTest, PrintSetupSaysNothingOnTheConsole) {
    Start();
    // The real page set-up window, closed as soon as it shows.
    SetServices(nullptr);
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    closer.start(20);
    Heard().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&Hear);
    QAction* setup = windows_->MainFrame()->CommandAction(57606);
    ASSERT_NE(nullptr, setup);
    setup->trigger();
    qInstallMessageHandler(previous);
    SetServices(&services_);
    EXPECT_TRUE(shown);
    // The offscreen platform's own notes aside.
    const QStringList said = Heard().filter(QRegularExpression(QStringLiteral("^(?!This plugin)")));
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace tallowmere::ui
