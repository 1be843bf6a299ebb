/*
 * Checks how sync notices raised on a worker thread reach the progress dialog through
 * SyncEventsAdapter and SyncEventsReceiver, and what the dialog shows after each notice. The
 * fixture attaches the receiver and sends the reload hook into a shared log, seen_. It also
 * connects queued slots, held by a plain QObject, to the adapter's status, title and finished
 * signals. Each of those slots appends a snapshot of the dialog, so seen_ records the dialog in
 * the order the notices were handled. Tests raise notices through OnSyncThread, then spin the
 * event loop with qWaitFor until seen_ reaches the expected size. The tests also cover run
 * numbering, stale notices for other runs, the user closing the window, and the adapter accepting
 * only one receiver.
 */
#include "ui/sync_progress_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "ui/sync_events_adapter.h"
#include "ui/sync_events_receiver.h"

namespace tallowmere::ui {
namespace {

using Log = std::vector<std::string>;

// Finds the label by the object name "id_<n>". A missing label yields "<missing>", so a comparison
// fails with readable text instead of dereferencing null.
QString Label(const QWidget& window, int id) {
    const auto* label = window.findChild<QLabel*>(QStringLiteral("id_%1").arg(id));
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

// The adapter and its receiver, and what the window showed after each
// notice: a second queued connection runs right after the receiver's.
class SyncNoticesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs
        // against an unattached adapter.
        ASSERT_TRUE(adapter_.Attach(receiver_));
        SyncEventsReceiver::ViewHooks hooks;
        // The reload hook writes into the same log as the snapshots, so its position among them
        // shows when the reload ran relative to the status notices.
        hooks.reloadRequested = [this] { seen_.push_back("reload"); };
        receiver_.SetViewHooks(std::move(hooks));
        // spy_ is the context object, so these lambdas run as queued events on spy_'s thread. They
        // are disconnected when spy_ is destroyed, and spy_ is destroyed before receiver_ and
        // adapter_.
        QObject::connect(
            &adapter_, &SyncEventsAdapter::syncStatus, &spy_,
            [this](quint64, const QString&) { seen_.push_back(Shown()); }, Qt::QueuedConnection);
        QObject::connect(
            &adapter_, &SyncEventsAdapter::syncTitle, &spy_, [this] { seen_.push_back(Shown()); },
            Qt::QueuedConnection);
        QObject::connect(
            &adapter_, &SyncEventsAdapter::syncFinished, &spy_,
            [this] { seen_.push_back(Shown()); }, Qt::QueuedConnection);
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

    // Runs the calls on a thread of their own, as the sync server does, and
    // waits for them without handling a single event: none may wait for
    // this thread.
    void OnSyncThread(const std::function<void()>& calls) {
        // The thread is started with launch::async. The main thread then blocks on wait_for
        // without processing events, so a notice that waited on the GUI thread would time out
        // after 10 seconds rather than hang.
        std::future<void> done = std::async(std::launch::async, calls);
        // An ASSERT here only leaves this helper, so callers wrap each call in
        // ASSERT_NO_FATAL_FAILURE to stop the test.
        ASSERT_EQ(std::future_status::ready, done.wait_for(std::chrono::seconds(10)));
    }

    // The members are declared in this order because receiver_ is built from adapter_, which must
    // already exist.
    SyncEventsAdapter adapter_;
    SyncEventsReceiver receiver_{adapter_};
    QObject spy_;
    Log seen_;
};

TEST_F(SyncNoticesTest, AWholeRunShowsItsTextsInOrderAndEndsWithEight) {
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        adapter_.OnSyncStarted();
        adapter_.OnSyncStatus("Starting Sync...");
    }));
    // OnSyncStarted has no snapshot slot, so the one entry comes from the status notice.
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen_.size() == 1; }));
    CSyncProgressDlg* dialog = receiver_.ProgressDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(Qt::ApplicationModal, dialog->windowModality());
    EXPECT_EQ(dialog, QApplication::activeModalWidget());

    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        adapter_.OnSyncStatus("Receiving data from handheld...");
        // The device's name comes as Windows-1252.
        adapter_.OnSyncTitle("Synchronizing with Andr\xE9", 2);
        adapter_.OnSyncStatus("Comparing handheld data with desktop data...");
        adapter_.OnReloadData();
        adapter_.OnSyncStatus("Finishing ...");
        adapter_.OnSyncFinished(true);
    }));
    // Six notices from this batch (four status or title notices, the reload and the finish) plus
    // the earlier status make 7.
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen_.size() == 7; }));
    // The title entry still shows the previous status, and "reload" falls between the comparing
    // and finishing statuses, so every notice is handled in the order it was raised.
    EXPECT_EQ((Log{
                  "Tallowmere Desktop |  | Starting Sync...",
                  "Tallowmere Desktop |  | Receiving data from handheld...",
                  "Synchronizing with Andr\xC3\xA9 | Mode : Handheld overwrites Desktop | "
                  "Receiving data from handheld...",
                  "Synchronizing with Andr\xC3\xA9 | Mode : Handheld overwrites Desktop | "
                  "Comparing handheld data with desktop data...",
                  "reload",
                  "Synchronizing with Andr\xC3\xA9 | Mode : Handheld overwrites Desktop | "
                  "Finishing ...",
                  "<ended 8>",
              }),
              seen_);
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

TEST_F(SyncNoticesTest, ARunThatEndedBeforeTheWindowCouldOpenOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        adapter_.OnSyncStarted();
        adapter_.OnSyncStatus("Starting Sync...");
        adapter_.OnSyncStatus("Finishing ...");
        adapter_.OnSyncFinished(false);
    }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen_.size() == 3; }));
    // The run had ended on the sync thread before its queued start was handled, so no dialog
    // exists at any of the three snapshots.
    EXPECT_EQ((Log{"<none>", "<none>", "<none>"}), seen_);
    // Runs are numbered from 1, so the ended run is run 1.
    EXPECT_FALSE(adapter_.IsRunning(1));

    // The next run opens its window as usual.
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] { adapter_.OnSyncStarted(); }));
    EXPECT_TRUE(adapter_.IsRunning(2));
    // ShownRun reports the number of the run whose dialog is open, here the second run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return receiver_.Progress().ShownRun() == 2; }));
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] { adapter_.OnSyncFinished(true); }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen_.size() == 4; }));
    // The start has no snapshot, so the finish adds only the fourth entry.
    EXPECT_EQ("<ended 8>", seen_.back());
}

TEST_F(SyncNoticesTest, LateAndRepeatedNoticesNeverCloseAnotherRunsWindow) {
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        adapter_.OnSyncStarted();
        adapter_.OnSyncFinished(false);
        adapter_.OnSyncStarted();
    }));
    // Lets the queued notices be delivered once before polling for run 2's window.
    QTest::qWait(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return receiver_.Progress().ShownRun() == 2; }));
    // Run 1's notices again, out of their turn.
    receiver_.HandleStarted(1);
    receiver_.HandleFinished(1, true);
    receiver_.HandleStatus(1, QStringLiteral("stale"));
    EXPECT_EQ(2u, receiver_.Progress().ShownRun());
    ASSERT_NE(nullptr, receiver_.ProgressDialog());
    EXPECT_TRUE(receiver_.ProgressDialog()->isVisible());
    EXPECT_EQ("", Label(*receiver_.ProgressDialog(), 1178));
    // Its own end, twice.
    receiver_.HandleFinished(2, true);
    // A repeated finish for the same run leaves the already ended dialog as it was.
    receiver_.HandleFinished(2, true);
    EXPECT_FALSE(receiver_.ProgressDialog()->isVisible());
    EXPECT_EQ(8, receiver_.ProgressDialog()->result());
}

// The user may always close the window; the sync goes on without it.
TEST(SyncProgressDlgTest, CloseTheCloseBoxAndEscEndItWithTwo) {
    // Each entry closes a freshly shown dialog in one of the user's ways.
    const struct {
        const char* name;
        std::function<void(CSyncProgressDlg&)> close;
    } ways[] = {
        {"Close",
         [](CSyncProgressDlg& d) {
             QTest::mouseClick(d.findChild<QPushButton*>("id_2"), Qt::LeftButton);
         }},
        {"the close box", [](CSyncProgressDlg& d) { EXPECT_TRUE(d.close()); }},
        {"Esc", [](CSyncProgressDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        CSyncProgressDlg dialog;
        // Without the close-button hint the user would have no close box.
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        way.close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        // Every user close ends the dialog with result 2, whereas a sync's finish gives 8.
        EXPECT_EQ(2, dialog.result());
    }
    CSyncProgressDlg dialog;
    // The running bar.
    const auto* bar = dialog.findChild<QProgressBar*>("id_1177");
    ASSERT_NE(nullptr, bar);
    // A maximum of 0 with the default minimum of 0 makes QProgressBar show a busy indicator
    // instead of a percentage.
    EXPECT_EQ(0, bar->maximum());
    dialog.show();
    // done(8) ends the dialog with the same code that the receiver's finish produced above.
    dialog.done(8);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(8, dialog.result());
}

// A window the user closed stays closed for the rest of its run, and the
// next run opens its own.
TEST_F(SyncNoticesTest, AWindowTheUserClosedStaysClosedUntilTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        adapter_.OnSyncStarted();
        adapter_.OnSyncStatus("Starting Sync...");
    }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen_.size() == 1; }));
    CSyncProgressDlg* first = receiver_.ProgressDialog();
    ASSERT_NE(nullptr, first);
    // Escape ends the first window with result 2, and the modal state ends with it.
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        adapter_.OnSyncTitle("Synchronizing with Pixel", 0);
        adapter_.OnSyncStatus("Comparing handheld data with desktop data...");
        adapter_.OnSyncFinished(true);
    }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return seen_.size() == 4; }));
    // Later notices of the same run neither reopen nor update the closed window, so each snapshot
    // reads "<ended 2>".
    EXPECT_EQ(
        (Log{"Tallowmere Desktop |  | Starting Sync...", "<ended 2>", "<ended 2>", "<ended 2>"}),
        seen_);
    EXPECT_EQ(0u, receiver_.Progress().ShownRun());

    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] { adapter_.OnSyncStarted(); }));
    ASSERT_TRUE(QTest::qWaitFor([this] { return receiver_.Progress().ShownRun() == 2; }));
    EXPECT_TRUE(receiver_.ProgressDialog()->isVisible());
}

// A session refused before its run started ends no run: the window of the
// run before stays as it was, and the next run is numbered on.
TEST_F(SyncNoticesTest, TheEndOfASessionThatNeverStartedIsNoNotice) {
    // The spy records the adapter's finished signal directly, with its run number and success
    // flag.
    QSignalSpy finished(&adapter_, &SyncEventsAdapter::syncFinished);
    ASSERT_NO_FATAL_FAILURE(OnSyncThread([this] {
        // A finish before any start, and a second finish after run 1 has ended, belong to no run
        // and must emit nothing.
        adapter_.OnSyncFinished(false);
        adapter_.OnSyncStarted();
        adapter_.OnSyncFinished(true);
        adapter_.OnSyncFinished(false);
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }));
    // A short extra wait, so any stray queued finish would have arrived before the count is
    // checked.
    QTest::qWait(20);
    ASSERT_EQ(1, finished.count());
    // The refused session took no number, so the one real run is still run 1.
    EXPECT_EQ(1u, finished.at(0).at(0).toULongLong());
    EXPECT_TRUE(finished.at(0).at(1).toBool());
}

TEST(SyncEventsAdapterTest, OneReceiverOnly) {
    SyncEventsAdapter adapter;
    SyncEventsReceiver first(adapter);
    SyncEventsReceiver second(adapter);
    EXPECT_TRUE(adapter.Attach(first));
    // With first attached, a second Attach is refused.
    EXPECT_FALSE(adapter.Attach(second));
}

}  // namespace
}  // namespace tallowmere::ui
