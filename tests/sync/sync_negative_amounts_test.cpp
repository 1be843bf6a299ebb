// Phone rows with negative amounts through whole syncs over loopback: the
// desktop keeps each as the same sum the other way round (a magnitude under
// the built-in type of the other direction), and the phone's money is the
// same after a two-way run and after the desktop's records went back to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fake_handheld.h"
#include "merge_test_data.h"
#include "model/error_sink.h"
#include "model/preferences.h"
#include "model/transaction_type.h"
#include "model/users.h"
#include "sync/device_identity.h"
#include "sync/sync_mode.h"
#include "sync/sync_server.h"
#include "sync_server_support.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
namespace hh = handheld;
using test::MergeFixture;

// What the model would tell the user.
class CapturingSink : public ErrorSink {
  public:
    CapturingSink() { SetErrorSink(this); }
    ~CapturingSink() override { SetErrorSink(nullptr); }
    void Report(const ErrorReport& report) override { reports.push_back(report); }
    std::vector<ErrorReport> reports;
};

constexpr char kSerial[] = "NEG-SERIAL";
constexpr char kCrib[] = "neg crib";

// The phone's register money in units: every live row of kind 0, negated
// where its type's id has the outflow flag (bit 7 of byte 6).
constexpr char kPhoneMoney[] =
    "SELECT printf('%.2f', total(CASE WHEN hex(substr(ty.uid, 7, 1)) >= '80' "
    "THEN -tr.amount ELSE tr.amount END)) FROM TRANSACTIONS tr "
    "LEFT JOIN TRANSACTION_TYPES ty ON tr.type_id = ty.identifier "
    "WHERE tr.kind = 0 AND tr.deleted = 0;";

struct Row {
    std::uint8_t seed;
    RecordId type;
    Cents amount;  // as the phone holds it
    // What the desktop keeps.
    RecordId storedType;
    Cents stored;
};
const Row kRows[] = {
    {1, WithdrawalTypeId, -500, DepositTypeId, 500},
    {2, DepositTypeId, -700, WithdrawalTypeId, 700},
    {3, CheckTypeId, -300, DepositTypeId, 300},
    {4, DepositTypeId, 200, DepositTypeId, 200},
};
// 5.00 - 7.00 + 3.00 + 2.00
constexpr Cents kMeant = 300;

class SyncNegativeAmountsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string data;
        ASSERT_NO_FATAL_FAILURE(test::StartFreshDesktop(users_, data));
        userFolder_ = users_.AddPhoneUser("Neg phone", kSerial)->GetDataFolder(kProductWord);
        SetPrefPasswordCrib(kSerial, hh::CribFromText(kCrib));

        hh::SyncServerOptions o;
        o.bindAddress = "127.0.0.1";
        o.discoveryPort = 0;
        o.syncPort = 0;
        o.idleTimeout = std::chrono::seconds(5);
        o.startPause = std::chrono::milliseconds(0);
        o.backupFolder = test::MakeTempDir("docs") + "/Backup";
        o.users = &users_;
        o.events = &events_;
        server_ = std::make_unique<hh::CHandheldSyncServer>(o);
        ASSERT_TRUE(server_->StartListenerThread());
    }
    void TearDown() override {
        server_.reset();
        test::StopDesktop();
    }

    // One run in mode; the database the phone gets back.
    std::string Sync(const std::string& database, int mode) {
        hh::SetCurrentSyncMode(mode);
        test::HandheldScript script;
        script.database = database;
        script.piece = 4096;
        const test::HandheldResult r = test::FakeHandheld().Run(server_->SyncPort(), script);
        EXPECT_TRUE(events_.WaitFinished(++runs_));
        EXPECT_EQ((test::Words{"SendiPhoneDatabase", "OK", "OK", "OK", "RecieveSyncedDatabase",
                               "EndConnection"}),
                  r.words);
        return r.returned;
    }

    static std::string PhoneMoney(const std::string& database) {
        const std::string path = test::MakeTempDir("phone") + "/phone.wqdb";
        test::WriteFileBytes(path, database);
        CSQLiteDBWrapper db(path);
        return test::QueryText(db, kPhoneMoney);
    }

    void ExpectDesktop() {
        MergeFixture reloaded;
        reloaded.folder = userFolder_;
        CapturingSink sink;
        std::unique_ptr<CAccounts> data = reloaded.Reload();
        ASSERT_TRUE(data);
        // The files hold magnitudes: nothing to turn round, nothing said.
        EXPECT_TRUE(sink.reports.empty());
        const CAccount* checking = data->FindAccountById(MergeFixture::CheckingId());
        ASSERT_NE(nullptr, checking);
        EXPECT_EQ(0u, checking->AmountsTurnedOnLoad());
        for (const Row& row : kRows) {
            SCOPED_TRACE(static_cast<int>(row.seed));
            const CTransaction* t = checking->FindTransactionById(MergeFixture::TestId(row.seed));
            ASSERT_NE(nullptr, t);
            EXPECT_EQ(row.stored, t->GetAmount());
            EXPECT_EQ(row.storedType, t->GetTypeId());
        }
        EXPECT_EQ(kMeant, checking->Header().GetCurrentBalance());
    }

    CUserList users_;
    std::string userFolder_;
    test::RecordingEvents events_;
    std::unique_ptr<hh::CHandheldSyncServer> server_;
    int runs_ = 0;
};

TEST_F(SyncNegativeAmountsTest, TheDesktopKeepsMagnitudesAndThePhoneItsMoney) {
    MergeFixture fx;
    // The phone knows the built-in types as the desktop does.
    for (const RecordId& id : {WithdrawalTypeId, DepositTypeId, CheckTypeId}) {
        const auto* known =
            dynamic_cast<const CTransactionType*>(fx.data->TransactionTypes().FindById(id, false));
        ASSERT_NE(nullptr, known);
        CTransactionType type(known->GetName(), id);
        type.SetAttribute(0);
        fx.InsertRow(type);
    }
    for (const Row& row : kRows) {
        auto t = fx.MakeTransaction(MergeFixture::TestId(row.seed), "phone");
        t->SetTypeId(row.type);
        t->SetAmount(row.amount);
        ASSERT_EQ(0, hh::InsertTransaction(fx.db, fx.offset, *t, fx.checkingRow, 0));
    }
    fx.Exec("UPDATE TRANSACTIONS SET modified = 1;");
    ASSERT_EQ(0, fx.SaveDesktop());
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kSerial +
            "' WHERE name = 'HHDeviceUniqueSerial';");
    fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kCrib +
            "' WHERE name = 'PasswordCribName';");
    fx.db.Close();
    fs::copy(fx.folder, userFolder_, fs::copy_options::recursive);
    const std::string phone = test::ReadFileBytes(fx.dbPath);
    ASSERT_EQ("3.00", PhoneMoney(phone));

    // Two-way: the phone's rows come to the desktop.
    const std::string back = Sync(phone, 0);
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    EXPECT_EQ("3.00", PhoneMoney(back));

    // The desktop's records go to the phone whole: the same money, and no
    // negative amount left there.
    const std::string again = Sync(back, 1);
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    EXPECT_EQ("3.00", PhoneMoney(again));
    const std::string path = test::MakeTempDir("again") + "/again.wqdb";
    test::WriteFileBytes(path, again);
    CSQLiteDBWrapper db(path);
    EXPECT_EQ("4", test::QueryText(db, "SELECT count(*) FROM TRANSACTIONS WHERE kind = 0;"));
    EXPECT_EQ("0", test::QueryText(db, "SELECT count(*) FROM TRANSACTIONS WHERE amount < 0;"));
}

}  // namespace
}  // namespace tallowmere
