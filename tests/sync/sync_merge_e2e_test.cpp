// A whole sync over loopback with the real merge: a simulated handheld sends
// a real handheld database, the desktop merges it into a user's folder and
// sends the merged database back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fake_handheld.h"
#include "merge_test_data.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "sync/device_identity.h"
#include "sync/sync_mode.h"
#include "sync/sync_server.h"
#include "sync_server_support.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
namespace hh = handheld;

// The serial and crib are registered for the phone user in SetUp and also written into the
// handheld database's SETTINGS, so the server can match the incoming database to that user and its
// password.
constexpr char kSerial[] = "E2E-SERIAL";
constexpr char kCrib[] = "e2e crib";

// The parameter picks the run: false syncs both ways, and true has the handheld stop the sync once
// the merge is done.
class SyncMergeEndToEndTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        std::string data;
        ASSERT_NO_FATAL_FAILURE(test::StartFreshDesktop(users_, data));
        userFolder_ = users_.AddPhoneUser("E2E phone", kSerial)->GetDataFolder(kProductWord);
        SetPrefPasswordCrib(kSerial, hh::CribFromText(kCrib));
        // The sync mode is set through a free function, so it is reset here to keep an earlier
        // test's mode out of this one.
        hh::SetCurrentSyncMode(0);
    }
    void TearDown() override {
        // The server holds pointers to users_ and events_, so it is destroyed before the desktop
        // stops.
        server_.reset();
        test::StopDesktop();
    }

    CUserList users_;
    std::string userFolder_;
    test::RecordingEvents events_;
    std::unique_ptr<hh::CHandheldSyncServer> server_;
};

TEST_P(SyncMergeEndToEndTest, TwoWaySyncOrCancelAfterTheMerge) {
    const bool cancel = GetParam();
    test::MergeFixture fx;
    // Every row present so far is marked modified, so the merge sees transaction 1 as changed on
    // the phone; transaction 2 is added after this and stays unmarked.
    fx.AddTransaction(test::MergeFixture::TestId(1), "from the phone", false);
    fx.Exec("UPDATE TRANSACTIONS SET modified = 1;");
    fx.AddTransaction(test::MergeFixture::TestId(2), "on both", true);
    // This one is added through the desktop's checking account rather than the handheld database,
    // so the returned database can show that the desktop's side reached the phone.
    auto desktopOnly = fx.MakeTransaction(test::MergeFixture::TestId(3), "desktop only");
    desktopOnly->SetAttributes(0x40);
    fx.Checking().AddTransaction(std::move(desktopOnly));
    ASSERT_EQ(0, fx.SaveDesktop());
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kSerial +
            "' WHERE name = 'HHDeviceUniqueSerial';");
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kCrib +
            "' WHERE name = 'PasswordCribName';");
    // Closing first makes the file complete before it is copied to the user folder and read as the
    // phone's database.
    fx.db.Close();
    fs::copy(fx.folder, userFolder_, fs::copy_options::recursive);
    // Taken after the copy, this is what a cancelled run must leave the folder as.
    const test::Snapshot before = test::TakeSnapshot(userFolder_);

    hh::SyncServerOptions o;
    o.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick free ports; the handheld connects to whatever SyncPort()
    // reports.
    o.discoveryPort = 0;
    o.syncPort = 0;
    o.idleTimeout = std::chrono::seconds(5);
    o.startPause = std::chrono::milliseconds(0);
    o.backupFolder = test::MakeTempDir("docs") + "/Backup";
    o.users = &users_;
    o.events = &events_;
    server_ = std::make_unique<hh::CHandheldSyncServer>(o);
    ASSERT_TRUE(server_->StartListenerThread());

    test::HandheldScript script;
    script.database = test::ReadFileBytes(fx.dbPath);
    script.piece = 4096;
    if (cancel)
        script.afterMerge = "SyncHasToStop";
    const test::HandheldResult r = test::FakeHandheld().Run(server_->SyncPort(), script);
    // The handheld's run can return before the server's session ends, so events and folders are
    // checked only once the first run has finished.
    ASSERT_TRUE(events_.WaitFinished(1));
    const test::Words events = events_.Take();
    // Both parameters expect the same words; the cancel shows only in what came back and in the
    // folder.
    EXPECT_EQ((test::Words{"SendiPhoneDatabase", "OK", "OK", "OK", "RecieveSyncedDatabase",
                           "EndConnection"}),
              r.words);
    EXPECT_NE(events.end(),
              std::find(events.begin(), events.end(), "status:Writing updated data to desktop"));
    // Whether cancelled or not, no received file and no backup copy of the folder may remain.
    EXPECT_TRUE(fs::is_empty(server_->IncomingFolder()));
    EXPECT_TRUE(!fs::exists(o.backupFolder) || fs::is_empty(o.backupFolder));

    if (cancel) {
        // A cancelled run returns no database and leaves the user folder as it was before the
        // sync, even though the merge reached its write step.
        EXPECT_EQ("", r.returned);
        EXPECT_EQ(before, test::TakeSnapshot(userFolder_));
        return;
    }
    // The desktop took the phone's transaction.
    test::MergeFixture reloaded;
    // Loading the desktop from the user folder shows whether the phone's memo landed in the
    // checking account.
    reloaded.folder = userFolder_;
    auto data = reloaded.Reload();
    ASSERT_TRUE(data);
    CAccount* checking = data->FindAccountById(test::MergeFixture::CheckingId());
    ASSERT_NE(nullptr, checking);
    const CTransaction* fromPhone = checking->FindTransactionById(test::MergeFixture::TestId(1));
    ASSERT_NE(nullptr, fromPhone);
    EXPECT_EQ("from the phone", fromPhone->GetMemo());

    // The returned database, opened fresh, holds the desktop's transaction
    // and no row is left marked.
    const std::string returned = test::MakeTempDir("returned") + "/returned.wqdb";
    test::WriteFileBytes(returned, r.returned);
    CSQLiteDBWrapper db(returned);
    EXPECT_EQ("1", test::QueryText(db,
                                   "SELECT count(*) FROM TRANSACTIONS WHERE memo = "
                                   "'desktop only';"));
    EXPECT_EQ("0", test::QueryText(db, "SELECT count(*) FROM TRANSACTIONS WHERE modified <> 0;"));
    // quick_check answers ok when SQLite finds the file intact.
    EXPECT_EQ("ok", test::QueryText(db, "PRAGMA quick_check;"));
}

INSTANTIATE_TEST_SUITE_P(Runs, SyncMergeEndToEndTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Cancel") : std::string("TwoWay");
                         });

}  // namespace
}  // namespace tallowmere
