// The program as it starts, with its sync server on loopback, while peers on
// the network hold connections open: one that connects, says nothing and
// connects again; nine such peers from nine addresses; one that sends its
// file just above the server's slowest rate. Neither the main window nor the
// first-start wizard is ever held by a window for them (the File menu opens,
// the wizard's buttons work), and a good sync meanwhile takes no more than
// 10 s beyond what it takes on a quiet network.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/accounts.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "platform/socket.h"
#include "support/test_env.h"
#include "sync/fake_handheld.h"
#include "sync/sync_server_fixture.h"
#include "ui/app_windows.h"
#include "ui/logic/startup_controller.h"
#include "ui/scripted_services.h"

namespace tallowmere::ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Peers that keep at it on their own threads until the object goes.
class HostilePeers {
  public:
    HostilePeers() = default;
    HostilePeers(const HostilePeers&) = delete;
    HostilePeers& operator=(const HostilePeers&) = delete;
    ~HostilePeers() {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }

    // Connects, says nothing, and connects again as soon as the server
    // closes the connection.
    void Silent(const std::string& from, std::uint16_t port) {
        threads_.emplace_back([this, from, port] {
            while (!stop_) {
                platform::Socket s = test::ConnectFrom(from, port);
                if (!s.Valid()) {
                    std::this_thread::sleep_for(50ms);
                    continue;
                }
                ReadUntilClosed(s.Fd());
            }
        });
    }

    // Announces a large file and sends it at 9 KiB a second.
    void Slow(const std::string& from, std::uint16_t port) {
        threads_.emplace_back([this, from, port] {
            platform::Socket s = test::ConnectFrom(from, port);
            char buffer[64];
            const auto read = [&] {
                return platform::ReceiveSome(s.Fd(), buffer, sizeof buffer, 10s);
            };
            if (!s.Valid() || read() <= 0 || !platform::SendAll(s.Fd(), "FileSend", 8, 1s) ||
                read() <= 0 || !platform::SendAll(s.Fd(), "10000000", 8, 1s) || read() <= 0)
                return;
            const std::string piece(9 * 1024 / 10, 'x');
            while (!stop_ && platform::SendAll(s.Fd(), piece.data(), piece.size(), 1s))
                std::this_thread::sleep_for(100ms);
        });
    }

  private:
    void ReadUntilClosed(int fd) const {
        char buffer[256];
        while (!stop_) {
            const auto ready = platform::WaitReadable(fd, -1, 100ms);
            if (ready == platform::WaitResult::kTimedOut)
                continue;
            if (ready != platform::WaitResult::kReady || recv(fd, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    }

    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

enum class Window { kMain, kWizard };
enum class Peers { kOneSilent, kNineSilent, kOneSlow };

struct Scenario {
    const char* name;
    Window window;
    Peers peers;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class SyncHostilePeersTest : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        const std::string data = test::MakeTempDir("data");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(TALLOWMERE_PLATFORMLIB_DIR);
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
        CreatePrefsKeys();
        // Ann, whose phone has no password.
        const std::string folder = data + "/Brackwater/Tallowmere/SER1";
        std::filesystem::create_directories(folder);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0, CAccounts::LoadInto(accounts, folder, {}));
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(GetParam().window == Window::kWizard ? 1 : 0);
        const std::string lock = test::MakeTempDir("lock");
        chmod(lock.c_str(), 0700);

        windows_ = std::make_unique<AppWindows>(app_, lock);
        handheld::SyncServerOptions options;
        options.bindAddress = "127.0.0.1";
        options.discoveryPort = 0;
        options.syncPort = 0;
        // The first word's wait, shorter than the program's 10 s, so that
        // the silent peers come back many times within the test.
        options.firstWordTimeout = 1s;
        windows_->SetSyncServer(CTallowmereView::DefaultSyncServerFactory(), options);
        ServiceMessages messages;
        ASSERT_EQ(StartupResult::Outcome::kRunning,
                  StartupController(app_, *windows_, messages).Run().outcome);
        view_ = windows_->MainFrame()->findChild<CTallowmereView*>();
        ASSERT_NE(nullptr, view_);
        ASSERT_NE(nullptr, view_->SyncServer());
        port_ = view_->SyncServer()->SyncPort();
        ASSERT_NE(0, port_);
        if (GetParam().window == Window::kWizard) {
            CUserGuidePS* wizard = windows_->SetupWizard();
            ASSERT_NE(nullptr, wizard);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
            ASSERT_NO_FATAL_FAILURE(Click(wizard->button(QWizard::NextButton)));
            ASSERT_EQ(1, wizard->currentId());
        } else {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(windows_->MainFrame()));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows_->StartupScreen() == nullptr; }, 5000));
    }
    void TearDown() override {
        if (windows_ && windows_->MainFrame() != nullptr)
            windows_->MainFrame()->close();
        windows_.reset();
        app_.ExitInstance(0);
        Platform::Release();
        Platform::SetLibraryFolder("");
    }

    static void Click(QAbstractButton* button) {
        ASSERT_TRUE(button != nullptr && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The user can work: no window holds the program, and a click does
    // what it does (the File menu opens; the wizard goes back and on, or on
    // to its last page once the phone has synced).
    void ExpectUsable(bool synced = false) {
        EXPECT_EQ(nullptr, QApplication::activeModalWidget());
        if (GetParam().window == Window::kMain) {
            QMenuBar* bar = windows_->MainFrame()->menuBar();
            QAction* file = bar->actions().value(0);
            ASSERT_TRUE(file != nullptr && file->menu() != nullptr);
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
            EXPECT_TRUE(QTest::qWaitFor([&] { return file->menu()->isVisible(); }, 500))
                << "the File menu did not open";
            file->menu()->hide();
            QApplication::processEvents();
            return;
        }
        CUserGuidePS* wizard = windows_->SetupWizard();
        if (synced) {
            QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(2, wizard->currentId()) << "Next did nothing";
            return;
        }
        QTest::mouseClick(wizard->button(QWizard::BackButton), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(0, wizard->currentId()) << "Back did nothing";
        QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(1, wizard->currentId()) << "Next did nothing";
    }

    // A whole sync of the phone the window expects, from its own address,
    // with the event loop running; how long it took.
    Clock::duration GoodSync() {
        test::HandheldScript phone;
        phone.database = GetParam().window == Window::kWizard
                             ? test::HandheldDatabase("New phone", "NEW-SERIAL", "")
                             : test::HandheldDatabase("Ann", "SER1", "");
        test::HandheldResult result;
        std::atomic<bool> done{false};
        const auto start = Clock::now();
        std::thread sync([&] {
            result = test::FakeHandheld(60s, "127.0.0.200").Run(port_, phone);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 90000));
        const auto took = Clock::now() - start;
        sync.join();
        EXPECT_EQ(test::kSuccessWords, result.words);
        // Its window has closed.
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
        return took;
    }

    test::ScriptedServices services_;
    CTallowmereApp app_;
    std::unique_ptr<AppWindows> windows_;
    CTallowmereView* view_ = nullptr;
    std::uint16_t port_ = 0;
};

TEST_P(SyncHostilePeersTest, TheWindowStaysUsableAndAGoodSyncGoesThrough) {
    Clock::duration loaded{};
    {
        HostilePeers peers;
        switch (GetParam().peers) {
            case Peers::kOneSilent:
                peers.Silent("127.0.0.2", port_);
                break;
            case Peers::kNineSilent:
                for (int a = 2; a <= 10; ++a)
                    peers.Silent("127.0.0." + std::to_string(a), port_);
                break;
            case Peers::kOneSlow:
                peers.Slow("127.0.0.2", port_);
                break;
        }
        // Through several of the silent peers' returns.
        for (const auto end = Clock::now() + 3s; Clock::now() < end;) {
            ASSERT_NO_FATAL_FAILURE(ExpectUsable());
            if (HasFailure())
                break;
            QTest::qWait(200);
        }
        loaded = GoodSync();
        if (GetParam().window == Window::kWizard) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return windows_->SetupWizard()->button(QWizard::NextButton)->isEnabled(); }));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectUsable(true));
    }
    // The same sync on a quiet network.
    const Clock::duration quiet = GoodSync();
    EXPECT_LT(loaded, quiet + 10s)
        << std::chrono::duration_cast<std::chrono::milliseconds>(loaded).count() << " ms against "
        << std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count() << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, SyncHostilePeersTest,
    ::testing::Values(Scenario{"MainWindowOneSilentPeer", Window::kMain, Peers::kOneSilent},
                      Scenario{"MainWindowNineSilentPeers", Window::kMain, Peers::kNineSilent},
                      Scenario{"MainWindowOneSlowSender", Window::kMain, Peers::kOneSlow},
                      Scenario{"WizardOneSilentPeer", Window::kWizard, Peers::kOneSilent},
                      Scenario{"WizardNineSilentPeers", Window::kWizard, Peers::kNineSilent},
                      Scenario{"WizardOneSlowSender", Window::kWizard, Peers::kOneSlow}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return info.param.name; });

}  // namespace
}  // namespace tallowmere::ui
