// The sync dialogs against the real sync server and a simulated handheld
// over loopback: the notices cross from the sync thread through the adapter
// to the progress window and the setup wizard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sync/fake_handheld.h"
#include "sync/handheld_test_db.h"
#include "sync/sync_server_fixture.h"
#include "ui/sync_events_adapter.h"
#include "ui/sync_events_receiver.h"
#include "ui/user_guide_ps.h"

namespace tallowmere::ui {
namespace {

using Log = std::vector<std::string>;

// Host that records, in order, what the wizard asks of it; switching users always reports success.
struct RecordingHost final : MUserGuideHost {
    bool SwitchUser(const std::string& folderName) override {
        calls.push_back("switch:" + folderName);
        return true;
    }
    void ShowMainWindow() override { calls.push_back("show"); }
    void Quit() override { calls.push_back("quit"); }
    std::vector<std::string> calls;
};

QString Label(const QWidget& window, int id) {
    const auto* label = window.findChild<QLabel*>(QStringLiteral("id_%1").arg(id));
    // A missing label shows up as "<missing>" in a comparison, rather than as a null dereference.
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

class SyncDialogsLoopbackTest : public test::SyncServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::SyncServerTest::SetUp());
        // The adapter is attached before the server starts, so the first notice already has a
        // receiver.
        ASSERT_TRUE(adapter_.Attach(receiver_));
        SyncEventsReceiver::ViewHooks hooks;
        // Reloads go into the same log as the dialog texts, so their order relative to those texts
        // is checked.
        hooks.reloadRequested = [this] { seen_.push_back("reload"); };
        receiver_.SetViewHooks(std::move(hooks));
        // Queued after the receiver's own: each sees what a notice left.
        QObject::connect(
            &adapter_, &SyncEventsAdapter::syncStatus, &spy_, [this] { seen_.push_back(Shown()); },
            Qt::QueuedConnection);
        QObject::connect(
            &adapter_, &SyncEventsAdapter::syncTitle, &spy_, [this] { seen_.push_back(Shown()); },
            Qt::QueuedConnection);
        QObject::connect(
            &adapter_, &SyncEventsAdapter::syncFinished, &spy_,
            [this](quint64 run) {
                seen_.push_back(Shown());
                // Set after logging, so SyncHeld stops waiting only once the last text is in the
                // log.
                finished_ = run;
            },
            Qt::QueuedConnection);
        handheld::SyncServerOptions o = Options();
        // Notices from the sync thread go to the adapter, which passes them to the receiver on the
        // UI thread.
        o.events = &adapter_;
        // The merge waits until the run's window is up, so that every text
        // of the run reaches it.
        o.mergeRunner = [this, merge = merge_.Runner()](const std::string& folder,
                                                        const std::string& database,
                                                        handheld::MergeRunOptions options) {
            // Runs on the sync thread; windowUp_ is atomic because the test thread sets it.
            test::WaitUntil([this] { return windowUp_.load(); });
            return merge(folder, database, std::move(options));
        };
        ASSERT_NO_FATAL_FAILURE(Start(o));
    }
    void TearDown() override {
        // The server goes before the adapter it calls.
        server_.reset();
        test::SyncServerTest::TearDown();
    }

    std::string Shown() const {
        const CSyncProgressDlg* dialog = receiver_.ProgressDialog();
        if (dialog == nullptr)
            return "<none>";
        if (!dialog->isVisible())
            return "<ended " + std::to_string(dialog->result()) + ">";
        return (dialog->windowTitle() + " | " + Label(*dialog, 1212) + " | " + Label(*dialog, 1178))
            .toStdString();
    }

    // One whole run; its merge waits until the progress window has opened
    // for it.
    test::HandheldResult SyncHeld(const test::HandheldScript& script) {
        // runs_ counts runs, so ShownRun and finished_ can be matched against this run's number.
        const quint64 run = ++runs_;
        windowUp_ = false;
        test::HandheldResult result;
        // The phone thread writes result by reference; it is joined before result is returned.
        std::thread phone([&] { result = test::FakeHandheld().Run(server_->SyncPort(), script); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return receiver_.Progress().ShownRun() == run; }, 10000));
        // Only after the window is shown for this run is the merge allowed to proceed.
        windowUp_ = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished_ == run; }, 30000));
        phone.join();
        return result;
    }

    SyncEventsAdapter adapter_;
    SyncEventsReceiver receiver_{adapter_};
    QObject spy_;
    Log seen_;
    quint64 finished_ = 0;
    std::atomic<bool> windowUp_{false};
};

TEST_F(SyncDialogsLoopbackTest, AWholeSyncShowsItsTextsInOrderAndCloses) {
    const test::HandheldResult r = SyncHeld(Known());
    EXPECT_EQ(test::kSuccessWords, r.words);
    const std::string during = "Synchronizing with Known phone | Mode : Synchronize | ";
    // The first text comes before the title names the phone; the reload falls between sending data
    // and finishing.
    EXPECT_EQ((Log{
                  "Tallowmere Desktop |  | Starting Sync...",
                  during + "Starting Sync...",
                  during + "Comparing handheld data with desktop data...",
                  during + "Writing updated data to desktop",
                  during + "Sending updated data to handheld",
                  "reload",
                  during + "Finishing ...",
                  "<ended 8>",
              }),
              seen_);
}

// A phone that stops answering once the run has begun holds nothing: the
// user closes the window, and the run ends by itself behind it.
TEST_F(SyncDialogsLoopbackTest, AWindowTheUserClosesLetsTheRunEndBehindIt) {
    // Same steps as SyncHeld, except the user closes the window before the merge is let go.
    const quint64 run = ++runs_;
    test::HandheldScript stalling = Known();
    stalling.stallSendBack = true;
    test::HandheldResult result;
    std::thread phone([&] { result = test::FakeHandheld().Run(server_->SyncPort(), stalling); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver_.Progress().ShownRun() == run; }, 10000));
    CSyncProgressDlg* dialog = receiver_.ProgressDialog();
    EXPECT_EQ(dialog, QApplication::activeModalWidget());
    auto* close = dialog->findChild<QAbstractButton*>("id_2");
    ASSERT_NE(nullptr, close);
    QTest::mouseClick(close, Qt::LeftButton);
    // Closing the window releases the program: nothing modal is left.
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    windowUp_ = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished_ == run; }, 30000));
    phone.join();
    EXPECT_FALSE(dialog->isVisible());
    // The result the close button gives, in place of the 8 a finished run gives.
    EXPECT_EQ(2, dialog->result());
    EXPECT_EQ(test::kSuccessWords, result.words);
    // Notices arriving after the close find only the hidden dialog.
    EXPECT_EQ((Log{"<ended 2>", "<ended 2>"}), Log(seen_.end() - 2, seen_.end()));
    ExpectNoLeftovers();
}

// Wizard tests: the wizard is hooked to the receiver and advanced to page 1, where Next stays off
// until a phone syncs.
class FirstRunLoopbackTest : public SyncDialogsLoopbackTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SyncDialogsLoopbackTest::SetUp());
        receiver_.SetUserGuide(&wizard_);
        wizard_.Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard_));
        wizard_.next();
        ASSERT_TRUE(QTest::qWaitFor([this] {
            return wizard_.currentId() == 1 && !wizard_.button(QWizard::NextButton)->isEnabled();
        }));
        phone_.database = test::HandheldDatabase("New phone", "NEW-SERIAL", "");
    }

    RecordingHost host_;
    CUserGuidePS wizard_{host_, users_, &usersMutex_};
    test::HandheldScript phone_;
};

TEST_F(FirstRunLoopbackTest, ANewDevicesSyncLeadsTheWizardOnToItsUser) {
    // The window holds the wizard while the run goes on.
    QWidget* parent = nullptr;
    // Records the progress window's parent while the run is going on.
    QObject::connect(
        &adapter_, &SyncEventsAdapter::syncTitle, &spy_,
        [&] { parent = receiver_.ProgressDialog()->parentWidget(); }, Qt::QueuedConnection);
    EXPECT_EQ(test::kSuccessWords, SyncHeld(phone_).words);
    EXPECT_EQ(&wizard_, parent);
    EXPECT_EQ("<ended 8>", seen_.back());

    // A successful first sync turns Next on and Back off.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return wizard_.button(QWizard::NextButton)->isEnabled(); }));
    EXPECT_FALSE(wizard_.button(QWizard::BackButton)->isEnabled());
    wizard_.next();
    ASSERT_TRUE(QTest::qWaitFor([this] { return wizard_.currentId() == 2; }));
    EXPECT_EQ("Congratulations! You have created New phone", Label(*wizard_.page(2), 1179));
    wizard_.accept();
    // Accepting switches to the new phone's folder, then shows the main window.
    EXPECT_EQ((std::vector<std::string>{"switch:NEW-SERIAL", "show"}), host_.calls);
}

TEST_F(FirstRunLoopbackTest, AFailedFirstSyncLeavesTheWizardWaiting) {
    // The merge fails with result 5, and the phone is told of the failure with that code.
    merge_.result = 5;
    EXPECT_EQ(test::Failed("00000005"), SyncHeld(phone_).words);
    EXPECT_EQ("<ended 8>", seen_.back());
    // The user that run made is gone, and Next stays off.
    EXPECT_EQ(nullptr, users_.FindByFolderExact("NEW-SERIAL"));
    // Lets queued notices run before the wizard's state is checked.
    QTest::qWait(0);
    EXPECT_EQ(1, wizard_.currentId());
    EXPECT_FALSE(wizard_.button(QWizard::NextButton)->isEnabled());
    EXPECT_TRUE(wizard_.button(QWizard::BackButton)->isEnabled());
    // Page 2 names no user, since none was created.
    EXPECT_EQ("", Label(*wizard_.page(2), 1179));
}

}  // namespace
}  // namespace tallowmere::ui
