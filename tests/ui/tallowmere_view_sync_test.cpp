// The main view against the real sync server and a simulated handheld over
// loopback: a sync that ends while a dialog is open reloads once the dialog
// has closed, and a sync that cannot have the view's busy lock gives up
// without touching a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <map>
#include <thread>

#include "exchange/desktop_load_options.h"
#include "model/preferences.h"
#include "sync/fake_handheld.h"
#include "sync/handheld_test_db.h"
#include "sync/sync_server_fixture.h"
#include "sync/sync_words.h"
#include "ui/about_dlg.h"
#include "ui/logic/tallowmere_app.h"
#include "ui/register_list_ctrl.h"
#include "ui/scripted_services.h"
#include "ui/sync_events_adapter.h"
#include "ui/sync_events_receiver.h"
#include "ui/tallowmere_view.h"

namespace tallowmere::ui {
namespace {

constexpr char kMergedPayee[] = "From the phone";
// The desktop's word that the phone's sync gave up for an edit here.
constexpr int kRefusedWhileBusy = 3260;
// The desktop's word that a wrong password for a phone was refused.
constexpr int kWrongPasswordRefused = 3310;

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = test::ReadFileBytes(entry.path().string());
    return files;
}

bool HasPayee(const CAccounts& data, const std::string& payee) {
    for (std::size_t i = 0; i < data.GetAccountCount(); ++i) {
        for (const auto& t : data.GetAccountAt(i)->Transactions()) {
            if (t->GetPayeeName() == payee)
                return true;
        }
    }
    return false;
}

class ViewSyncTest : public test::SyncServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::SyncServerTest::SetUp());
        // The known user's folder as the desktop writes it.
        std::filesystem::remove(knownFolder_ + "/Existing.wqm");
        std::filesystem::remove(knownFolder_ + "/CategoriesList.lst");
        std::unique_ptr<CAccounts> data;
        ASSERT_EQ(
            0, CAccounts::LoadInto(data, knownFolder_, DesktopLoadOptions(HeaderCipher::None())));
        SetPrefCurrentUser(test::kKnownSerial);
        CreateUserPrefsKey();
        app_.SetCurrentUser(users_.FindByFolderExact(test::kKnownSerial));
        view_ = std::make_unique<CTallowmereView>(app_);
        view_->resize(900, 600);
        view_->show();

        // A merge that adds one transaction to the first account.
        ASSERT_TRUE(view_->StartSync([this](handheld::SyncServerOptions given) {
            handheld::SyncServerOptions o = Options();
            o.events = given.events;
            o.busyLockTimeout = std::chrono::seconds(1);
            // It waits until the run's window is up.
            o.mergeRunner = [this](const std::string& folder, const std::string& database,
                                   handheld::MergeRunOptions) {
                test::WaitUntil([this] { return windowUp_.load(); });
                std::unique_ptr<CAccounts> merged;
                if (CAccounts::LoadInto(merged, folder, DesktopLoadOptions(HeaderCipher::None())) !=
                    0)
                    return 5;
                auto t = std::make_unique<CTransaction>();
                t->SetPayeeName(kMergedPayee);
                t->SetAmount(1234);
                CAccount* account = merged->GetAccountAt(0);
                account->Transactions().push_back(std::move(t));
                account->RecalcBalances();
                test::WriteFileBytes(database, "merged database");
                return account->Save();
            };
            return std::make_unique<handheld::CHandheldSyncServer>(std::move(o));
        }));
        receiver_ = view_->SyncReceiver();
        ASSERT_NE(nullptr, receiver_);
    }
    void TearDown() override {
        view_.reset();
        app_.SetCurrentUser(nullptr);
        test::SyncServerTest::TearDown();
    }

    // One whole run; the merge waits until the progress window is up.
    test::HandheldResult SyncHeld() {
        const quint64 run = ++runs_;
        windowUp_ = false;
        test::HandheldResult result;
        std::atomic<bool> done{false};
        std::thread phone([&] {
            result = test::FakeHandheld().Run(view_->SyncServer()->SyncPort(), test::KnownScript());
            done = true;
        });
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return receiver_->Progress().ShownRun() == run; }, 10000));
        windowUp_ = true;
        // The phone has heard its last word; the window closes with the run.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const CSyncProgressDlg* d = receiver_->ProgressDialog();
                return done && (d == nullptr || !d->isVisible());
            },
            30000));
        phone.join();
        return result;
    }

    // One whole run from the given address, the merge not held; returns once
    // the desktop has handled what the run told it.
    test::HandheldResult SyncFrom(const test::HandheldScript& script, const std::string& from) {
        windowUp_ = true;
        int finished = 0;
        const QMetaObject::Connection c =
            QObject::connect(view_->SyncAdapter(), &SyncEventsAdapter::syncFinished, view_.get(),
                             [&finished](quint64, bool) { ++finished; });
        test::HandheldResult result;
        std::atomic<bool> done{false};
        std::thread phone([&] {
            result = test::FakeHandheld(std::chrono::seconds(10), from)
                         .Run(view_->SyncServer()->SyncPort(), script);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 30000));
        phone.join();
        // A refused try opens no run; a run that synced ends after its
        // last word.
        if (result.words == test::kSuccessWords) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return finished > 0; }, 10000));
        }
        QApplication::processEvents();
        QObject::disconnect(c);
        return result;
    }

    std::vector<int> MessageIds() const {
        std::vector<int> ids;
        for (const MessageRequest& m : services_.messages)
            ids.push_back(m.stringId);
        return ids;
    }

    test::ScriptedServices services_;
    CTallowmereApp app_;
    std::unique_ptr<CTallowmereView> view_;
    SyncEventsReceiver* receiver_ = nullptr;
    std::atomic<bool> windowUp_{false};
};

TEST_F(ViewSyncTest, AReloadWaitsUntilTheAboutBoxCloses) {
    const CAccounts* before = &view_->Data();
    bool pendingInside = false;
    bool oldDataInside = false;
    test::HandheldResult result;
    services_.dialogScripts.push_back([&](QDialog&) {
        result = SyncHeld();
        QApplication::processEvents();
        pendingInside = view_->ReloadPending();
        oldDataInside = &view_->Data() == before && !HasPayee(view_->Data(), kMergedPayee);
        return 1;
    });
    RunAboutDialog(view_.get());
    EXPECT_EQ(test::kSuccessWords, result.words);
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(pendingInside);
    EXPECT_TRUE(oldDataInside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view_->ReloadPending(); }, 10000));
    EXPECT_NE(before, &view_->Data());
    EXPECT_TRUE(HasPayee(view_->Data(), kMergedPayee));
}

TEST_F(ViewSyncTest, ASyncThatCannotHaveTheBusyLockChangesNothing) {
    const auto files = Snapshot(knownFolder_);
    const CAccounts* before = &view_->Data();
    test::HandheldResult result;
    {
        CBusyLock lock(*view_);
        ASSERT_TRUE(lock.Held());
        result = SyncHeld();
    }
    EXPECT_EQ(test::Failed("00000005"), result.words);
    QApplication::processEvents();
    EXPECT_EQ(std::vector<int>{kRefusedWhileBusy}, MessageIds());
    EXPECT_FALSE(view_->ReloadPending());
    EXPECT_EQ(before, &view_->Data());
    EXPECT_EQ(files, Snapshot(knownFolder_));
    EXPECT_FALSE(HasPayee(view_->Data(), kMergedPayee));
}

TEST_F(ViewSyncTest, ASyncMergesWhileAReportsDetailsAreOpenAndTheReloadWaitsForThem) {
    // The details only show: they hold no busy lock, so the run may merge.
    SetPrefLastBudgetBy(1);
    SetPrefShowEmptyItems(true);
    ASSERT_TRUE(view_->SelectPage(2));
    ASSERT_GT(view_->RegisterList()->GetItemCount(), 0);
    view_->RegisterList()->SetSelection(0, true);
    const CAccounts* before = &view_->Data();
    bool pendingInside = false;
    bool oldDataInside = false;
    test::HandheldResult result;
    services_.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ("id_144", dialog.objectName());
        result = SyncHeld();
        QApplication::processEvents();
        pendingInside = view_->ReloadPending();
        oldDataInside = &view_->Data() == before && !HasPayee(view_->Data(), kMergedPayee);
        return 1;
    });
    view_->OnReportDetails();
    EXPECT_EQ(test::kSuccessWords, result.words);
    EXPECT_TRUE(pendingInside);
    EXPECT_TRUE(oldDataInside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view_->ReloadPending(); }, 10000));
    EXPECT_NE(before, &view_->Data());
    EXPECT_TRUE(HasPayee(view_->Data(), kMergedPayee));
}

TEST_F(ViewSyncTest, ASecondSyncWhileTheTransactionDialogIsOpenFailsAndLeavesTheFolder) {
    // The first run merges and the view reads its result.
    EXPECT_EQ(test::kSuccessWords, SyncHeld().words);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view_->ReloadPending(); }, 10000));
    ASSERT_TRUE(HasPayee(view_->Data(), kMergedPayee));
    ASSERT_NE(view_->CurrentAccount(), nullptr);

    // The transaction dialog holds the busy lock; the run waits its second
    // for it, then gives up before it has touched a file, and the desktop
    // says so over the dialog, once the progress window has closed.
    const auto files = Snapshot(knownFolder_);
    const CAccounts* before = &view_->Data();
    test::HandheldResult second;
    QStringList statuses;
    QObject::connect(view_->SyncAdapter(), &SyncEventsAdapter::syncStatus, view_.get(),
                     [&statuses](quint64, const QString& text) { statuses << text; });
    std::vector<int> toldInside;
    services_.dialogScripts.push_back([&](QDialog& dialog) {
        EXPECT_EQ("id_133", dialog.objectName());
        EXPECT_GT(view_->BusyDepth(), 0);
        services_.messages.clear();
        second = SyncHeld();
        QApplication::processEvents();
        toldInside = MessageIds();
        return 2;
    });
    view_->OnNewTransaction();
    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_EQ(test::Failed("00000005"), second.words);
    EXPECT_TRUE(statuses.contains(QString::fromUtf8(
        handheld::kStatusUnexpected.data(), static_cast<int>(handheld::kStatusUnexpected.size()))))
        << statuses.join(" | ").toStdString();
    EXPECT_EQ(std::vector<int>{kRefusedWhileBusy}, toldInside);
    EXPECT_EQ(std::vector<int>{kRefusedWhileBusy}, MessageIds()) << "told once";
    QApplication::processEvents();
    EXPECT_FALSE(view_->ReloadPending());
    EXPECT_EQ(before, &view_->Data());
    EXPECT_EQ(files, Snapshot(knownFolder_));
}

// Guesses from addresses that never synced: the first wrong password is
// told, with the phone's name, the rest are not, until the phone has synced
// again from its own address, which the guessing does not hold back.
TEST_F(ViewSyncTest, WrongPasswordsForThePhoneAreToldOnceUntilItSyncsAgain) {
    const test::HandheldScript right = test::KnownScript(), wrong = test::KnownScript("guess");
    ASSERT_EQ(test::kSuccessWords, SyncFrom(right, "127.0.0.1").words);
    const struct {
        const char* what;
        const test::HandheldScript* script;
        const char* from;
        test::Words words;
        std::vector<int> told;
    } steps[] = {
        {"a guess", &wrong, "127.0.0.2", test::Failed("00000001"), {kWrongPasswordRefused}},
        {"another once its wait is over", &wrong, "127.0.0.3", test::Failed("00000001"), {}},
        {"the phone inside the wait", &right, "127.0.0.1", test::kSuccessWords, {}},
        {"a guess after it",
         &wrong,
         "127.0.0.4",
         test::Failed("00000001"),
         {kWrongPasswordRefused}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        services_.messages.clear();
        AdvanceBrakeClock(std::chrono::milliseconds(1500));
        EXPECT_EQ(step.words, SyncFrom(*step.script, step.from).words);
        QApplication::processEvents();
        EXPECT_EQ(step.told, MessageIds());
        if (!services_.messages.empty()) {
            ASSERT_EQ(1u, services_.messages[0].args.size());
            EXPECT_NE(std::string::npos, services_.messages[0].text.find("\"Known phone\""))
                << services_.messages[0].text;
        }
    }
}

}  // namespace
}  // namespace tallowmere::ui
