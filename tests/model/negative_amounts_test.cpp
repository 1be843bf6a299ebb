// Amounts are magnitudes, the type gives the direction. Every way the data
// set books money with a negative amount stores the same sum the other way
// round, and an account file that holds a negative amount all the same (an
// earlier version's, or a damaged byte) is read turned round and reported.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/account_test_world.h"
#include "model/accounts.h"
#include "model/import_record.h"
#include "model/list_test_items.h"
#include "model/scheduled.h"
#include "model/upcoming.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

using test::Day;

// The string id that the single load report must carry when a file's amounts are turned round.
constexpr int kStringAmountsTurned = 3174;
// Fixed category ids used for split lines and for the imported deposit. They are not accounts, so
// lines booked to them change no other account's balance.
constexpr RecordId kSalary = RecordId::Fixed(0x6B);
constexpr RecordId kGroceries = RecordId::Fixed(0x77);

// Loads the data set in the folder through LoadInto. A nonzero result fails the test and prints
// the failing path, but the pointer is returned anyway, so every caller checks it with
// ASSERT_TRUE.
std::unique_ptr<CAccounts> LoadFolder(const std::string& folder) {
    std::unique_ptr<CAccounts> set;
    AccountsLoadFailure failure;
    EXPECT_EQ(CAccounts::LoadInto(set, folder, {}, &failure), 0) << failure.path;
    return set;
}

// EXPECT_NE only records a failure, so callers must pass names the loaded set holds, as Checking
// and Savings are here.
CAccount& Named(CAccounts& set, const char* name) {
    CAccount* a = set.FindAccountByName(name);
    EXPECT_NE(a, nullptr) << name;
    return *a;
}

// Balances as recomputed, mirrors, order, and the files equal to memory.
void CheckDataSet(CAccounts& set) {
    // Copies each account pointer into a FakeOwner so that test::CheckInvariants can inspect the
    // whole set.
    test::FakeOwner view;
    for (std::size_t i = 0; i < set.GetAccountCount(); ++i)
        view.accounts.push_back(set.GetAccountAt(i));
    test::CheckInvariants(view);
}

// Checks the rule under test: every amount, in the live list and the deleted list of every
// account, is zero or more. A failure names the account and the payee.
void ExpectMagnitudes(const CAccounts& set) {
    for (std::size_t i = 0; i < set.GetAccountCount(); ++i) {
        const CAccount& a = *set.GetAccountAt(i);
        for (const TransactionArray* list : {&a.Transactions(), &a.DeletedTransactions()}) {
            for (const auto& t : *list)
                EXPECT_GE(t->GetAmount(), 0) << a.GetName() << " " << t->GetPayeeName();
        }
    }
}

// Takes a snapshot of each account's current balance keyed by name. Comparing two such maps checks
// every account at once, including those no writer should touch.
std::map<std::string, Cents> Balances(const CAccounts& set) {
    std::map<std::string, Cents> b;
    for (std::size_t i = 0; i < set.GetAccountCount(); ++i)
        b[set.GetAccountAt(i)->GetName()] = set.GetAccountAt(i)->Header().GetCurrentBalance();
    return b;
}

// Builds a split dated 2012-03-01 under the split marker category. Pair i becomes split line i
// with its category or account id and its signed amount. The total is passed separately, so a
// caller can give lines such as 8000 and -3000 that add up to 5000.
std::unique_ptr<CTransaction> Split(Cents amount, const RecordId& type,
                                    const std::vector<std::pair<RecordId, Cents>>& lines) {
    auto t = std::make_unique<CTransaction>();
    t->SetDate(Day(2012, 3, 1));
    t->SetPayeeName("Split");
    t->SetTypeId(type);
    t->SetAmount(amount);
    t->SetCategoryId(SplitMarkerId);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        t->SetSplitCategoryId(i, lines[i].first);
        t->SetSplitAmount(i, lines[i].second);
    }
    return t;
}

// Adds a monthly, indefinitely repeating item on Checking, due 2012-03-01. The reference is taken
// before the move into the schedule list, so the caller can post the item.
CScheduledItem& Schedule(CAccounts& set, const RecordId& type, Cents amount) {
    auto item = std::make_unique<CScheduledItem>();
    item->EditTemplate().SetTypeId(type);
    item->EditTemplate().SetAmount(amount);
    item->EditTemplate().SetDate(Day(2012, 3, 1));
    item->SetPayee("Scheduled");
    item->SetAccountId(Named(set, "Checking").Header().GetId());
    item->SetNextDue(Day(2012, 3, 1));
    item->SetFrequency(kFrequencyMonthly);
    item->SetRepeatCount(kRepeatIndefinitely);
    CScheduledItem& raw = *item;
    EXPECT_EQ(set.Scheduled().InsertSorted(std::move(item)), 0);
    return raw;
}

// Each writer books money with a negative amount through a different path. The expected changes
// say what the sign meant: a transfer of -2500 from Checking to Savings raises Checking by 2500
// and lowers Savings by 2500.
TEST(NegativeAmounts, EveryWriterStoresAMagnitudeAndBooksWhatWasMeant) {
    struct Writer {
        const char* name;
        std::function<void(CAccounts&)> write;
        // What the money did: the change of each balance.
        Cents checking;
        Cents savings;
    };
    const Writer writers[] = {
        {"a transfer of a negative amount",
         [](CAccounts& set) {
             ASSERT_EQ(set.CreateTransfer(Day(2012, 3, 1), Named(set, "Checking"),
                                          Named(set, "Savings"), -2500, false, nullptr, nullptr),
                       0);
         },
         2500, -2500},
        {"a split with a negative transfer line",
         [](CAccounts& set) {
             CAccount& checking = Named(set, "Checking");
             const RecordId savings = Named(set, "Savings").Header().GetId();
             // The withdrawal of 5000 is groceries 8000 less a transfer line of -3000. Savings is
             // expected to lose 3000, the same as the writer that edits its lines into these
             // amounts.
             ASSERT_EQ(checking.AddTransactionWithTransfer(
                           Split(5000, WithdrawalTypeId, {{kGroceries, 8000}, {savings, -3000}})),
                       0);
             ASSERT_EQ(checking.Save(), 0);
         },
         -5000, -3000},
        {"a split whose transfer line turns negative on an edit",
         [](CAccounts& set) {
             CAccount& checking = Named(set, "Checking");
             const RecordId savings = Named(set, "Savings").Header().GetId();
             // Starts with two positive lines, 2000 and 3000, then edits them to 8000 and -3000
             // with the same total. The final balances must equal those of the split entered
             // negative directly, so the first booking must leave no trace.
             auto t = Split(5000, WithdrawalTypeId, {{kGroceries, 2000}, {savings, 3000}});
             const RecordId id = t->GetId();
             ASSERT_EQ(checking.AddTransactionWithTransfer(std::move(t)), 0);
             ASSERT_EQ(checking.Save(), 0);
             CTransaction* row = checking.FindTransactionById(id);
             ASSERT_NE(row, nullptr);
             // Edits a copy and passes the stored row as the old version, so ModifyTransaction
             // gets both the old and the new state.
             CTransaction edited(*row);
             edited.SetSplitAmount(0, 8000);
             edited.SetSplitAmount(1, -3000);
             ASSERT_EQ(checking.ModifyTransaction(edited, *row), 0);
         },
         -5000, -3000},
        {"a scheduled deposit of a negative amount",
         [](CAccounts& set) {
             // A scheduled deposit of -1200 is expected to take 1200 out of Checking and leave
             // Savings alone.
             CScheduledItem& item = Schedule(set, DepositTypeId, -1200);
             ASSERT_EQ(set.PostScheduledTransaction(CUpcomingTrans(item.GetNextDue(), &item)), 0);
         },
         -1200, 0},
        {"a scheduled check of a negative amount",
         [](CAccounts& set) {
             CAccount& checking = Named(set, "Checking");
             // Sets a known last check number, so the post below can show that it used none.
             checking.Header().SetLastCheckNumber(1040);
             CScheduledItem& item = Schedule(set, CheckTypeId, -1500);
             ASSERT_EQ(set.PostScheduledTransaction(CUpcomingTrans(item.GetNextDue(), &item)), 0);
             // A check turned round is a deposit and uses no number.
             EXPECT_EQ(checking.Header().GetLastCheckNumber(), 1040u);
             ASSERT_EQ(checking.Transactions().size(), 1u);
             EXPECT_EQ(checking.Transactions()[0]->GetTypeId(), DepositTypeId);
             EXPECT_EQ(checking.Transactions()[0]->GetCheckNumber(), 0u);
         },
         1500, 0},
        {"an imported split with a negative transfer line",
         [](CAccounts& set) {
             CAccount& checking = Named(set, "Checking");
             // Uses the same lines as the directly entered split, and expects the same balances,
             // so import and direct entry agree.
             ImportRecord r;
             r.date = Day(2012, 3, 1);
             r.amount = 5000;
             r.typeId = WithdrawalTypeId;
             r.payee = "Store";
             r.categoryId = SplitMarkerId;
             r.splits[0] = {kGroceries, kNoneId, 8000, "food"};
             r.splits[1] = {Named(set, "Savings").Header().GetId(), kNoneId, -3000, "back"};
             ASSERT_EQ(set.AddImportedTransaction(checking, r), 0);
             ASSERT_EQ(checking.Save(), 0);
         },
         -5000, -3000},
        {"an imported deposit of a negative amount",
         [](CAccounts& set) {
             CAccount& checking = Named(set, "Checking");
             ImportRecord r;
             r.date = Day(2012, 3, 1);
             // An imported deposit of -4000 is expected to lower Checking by 4000.
             r.amount = -4000;
             r.typeId = DepositTypeId;
             r.payee = "Reversal";
             r.categoryId = kSalary;
             ASSERT_EQ(set.AddImportedTransaction(checking, r), 0);
             ASSERT_EQ(checking.Save(), 0);
         },
         -4000, 0},
    };
    // Each writer gets a fresh folder, so its changes are measured from that folder's own starting
    // balances.
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string folder = test::MakeTempDir("negative");
        std::unique_ptr<CAccounts> set = LoadFolder(folder);
        ASSERT_TRUE(set);
        std::map<std::string, Cents> expected = Balances(*set);
        expected["Checking"] += w.checking;
        expected["Savings"] += w.savings;

        // An ASSERT inside a lambda returns only from the lambda, so ASSERT_NO_FATAL_FAILURE is
        // what stops this case.
        ASSERT_NO_FATAL_FAILURE(w.write(*set));
        ExpectMagnitudes(*set);
        EXPECT_EQ(Balances(*set), expected);
        CheckDataSet(*set);

        // The files hold the magnitudes: read back, nothing is turned round.
        test::CapturingSink sink;
        // The sink is created before this load, so any report made while reading is caught.
        std::unique_ptr<CAccounts> again = LoadFolder(folder);
        ASSERT_TRUE(again);
        EXPECT_TRUE(sink.reports.empty());
        // No account may count any amount as turned round, because the writers stored magnitudes.
        for (std::size_t i = 0; i < again->GetAccountCount(); ++i)
            EXPECT_EQ(again->GetAccountAt(i)->AmountsTurnedOnLoad(), 0u);
        EXPECT_EQ(Balances(*again), expected);
    }
}

// The file offset of the only place that holds these eight bytes.
std::size_t OffsetOf(const std::string& file, Cents amount) {
    // Encodes the amount lowest byte first; 1234 gives D2 04 followed by six zero bytes. The two
    // finds require exactly one match, so the damage below hits the intended field.
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint64_t>(amount) >> (8 * i)) & 0xFF);
    const std::string needle(bytes, 8);
    const std::size_t at = file.find(needle);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(file.find(needle, at + 1), std::string::npos);
    return at;
}

TEST(NegativeAmounts, AFileWithANegativeAmountIsReadTurnedRoundAndReported) {
    // A withdrawal of 1234 damaged in its top byte reads as a deposit of
    // the same (huge) sum.
    constexpr Cents kDamaged = static_cast<Cents>(0xFF000000000004D2ull);
    // turned is the expected count of amounts turned round. Refund, Split and Gone are stored
    // negative in both cases, which makes 3, and the damaged Rent adds a fourth.
    struct Case {
        const char* name;
        bool damageByte;
        std::size_t turned;
    };
    for (const Case& c : {Case{"written negative by an earlier version", false, 3},
                          Case{"a damaged byte", true, 4}}) {
        SCOPED_TRACE(c.name);
        const std::string folder = test::MakeTempDir("negfile");
        {
            std::unique_ptr<CAccounts> set = LoadFolder(folder);
            ASSERT_TRUE(set);
            CAccount& checking = Named(*set, "Checking");
            // Sorted by type, so that the rows turned round move.
            checking.SetSortMode(3);
            // The opening balance of 100000 is the base of both expected balances below.
            checking.Header().SetOpeningBalance(100000);
            auto refund = test::MakeTx(Day(2012, 3, 1), 0, kStatusCleared, "Refund");
            refund->SetTypeId(WithdrawalTypeId);
            // A withdrawal of -500 should read back as a deposit of 500 that keeps its cleared
            // status, which is why the cleared balance is 100000 + 500.
            refund->SetAmount(-500);
            checking.AddTransaction(std::move(refund));
            // A deposit of -3000 with lines -1000 and -2000 and base -6000. On load the type flips
            // and every magnitude turns positive, while the category sums keep their negative
            // sign.
            auto split = Split(-3000, DepositTypeId, {{kSalary, -1000}, {kGroceries, -2000}});
            split->SetBaseAmount(-6000);
            checking.AddTransaction(std::move(split));
            // In the undamaged case Rent reads back as a withdrawal of 1234, so 1234 is the byte
            // pattern OffsetOf must find in the file.
            checking.AddTransaction(test::MakeTx(Day(2012, 3, 2), -1234, kStatusOpen, "Rent"));
            checking.AddTransaction(test::MakeTx(Day(2012, 3, 3), 700, kStatusOpen, "Pay"));
            // Gone sits only in the deleted list, so the turning must cover deleted rows too.
            auto gone = test::MakeTx(Day(2012, 3, 4), 0, kStatusOpen, "Gone");
            gone->SetAmount(-99);
            gone->SetAttributes(kAttrDeleted | kAttrModified);
            checking.DeletedTransactions().push_back(std::move(gone));
            // Recalculates before saving, so the header balances written to the file match the
            // records.
            checking.RecalcBalances();
            ASSERT_EQ(checking.Save(), 0);
        }
        const std::string path = folder + "/Checking.wqm";
        // Byte at+7 is the highest byte of the encoded amount. Setting it to 0xFF makes the stored
        // value kDamaged, which is negative, so the loader turns it into a deposit of -kDamaged.
        if (c.damageByte) {
            std::string file = test::ReadFileBytes(path);
            const std::size_t at = OffsetOf(file, 1234);
            file[at + 7] = static_cast<char>(0xFF);
            test::WriteFileBytes(path, file);
        }
        // Snapshot of the file bytes, used to show that loading writes nothing.
        const std::string file = test::ReadFileBytes(path);

        test::CapturingSink sink;
        std::unique_ptr<CAccounts> set = LoadFolder(folder);
        ASSERT_TRUE(set);
        // Exactly one report is expected for the file, naming its path and giving the count in
        // parentheses.
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].string_id, kStringAmountsTurned);
        EXPECT_NE(sink.reports[0].text.find(path), std::string::npos) << sink.reports[0].text;
        EXPECT_NE(sink.reports[0].text.find("(" + std::to_string(c.turned) + ")"),
                  std::string::npos)
            << sink.reports[0].text;
        // Reading wrote nothing.
        EXPECT_EQ(test::ReadFileBytes(path), file);

        CAccount& checking = Named(*set, "Checking");
        EXPECT_EQ(checking.AmountsTurnedOnLoad(), c.turned);
        ExpectMagnitudes(*set);
        // Indexes rows by payee; the four payees are distinct, so no entry is overwritten.
        std::map<std::string, const CTransaction*> by;
        for (const auto& t : checking.Transactions())
            by[t->GetPayeeName()] = t.get();
        ASSERT_EQ(by.size(), 4u);
        EXPECT_EQ(by["Refund"]->GetTypeId(), DepositTypeId);
        EXPECT_EQ(by["Refund"]->GetAmount(), 500);
        EXPECT_EQ(by["Refund"]->GetStatus() & kStatusMask, kStatusCleared);
        const CTransaction& split = *by["Split"];
        EXPECT_EQ(split.GetTypeId(), WithdrawalTypeId);
        EXPECT_EQ(split.GetAmount(), 3000);
        EXPECT_EQ(split.GetBaseAmount(), 6000);
        EXPECT_EQ(split.GetSplitAmount(0), 1000);
        EXPECT_EQ(split.GetSplitAmount(1), 2000);
        // Every sum stays: the lines count as they did.
        EXPECT_EQ(split.SumSplitsByCategory(kSalary), -1000);
        EXPECT_EQ(split.SumSplitsByCategory(kGroceries), -2000);
        if (c.damageByte) {
            EXPECT_EQ(by["Rent"]->GetTypeId(), DepositTypeId);
            EXPECT_EQ(by["Rent"]->GetAmount(), -kDamaged);
        } else {
            EXPECT_EQ(by["Rent"]->GetTypeId(), WithdrawalTypeId);
            EXPECT_EQ(by["Rent"]->GetAmount(), 1234);
        }
        EXPECT_EQ(by["Pay"]->GetAmount(), 700);
        ASSERT_EQ(checking.DeletedTransactions().size(), 1u);
        EXPECT_EQ(checking.DeletedTransactions()[0]->GetAmount(), 99);
        EXPECT_TRUE(checking.DeletedTransactions()[0]->IsDeleted());
        // The balances are those of the file's records.
        const Cents before = checking.Header().GetCurrentBalance();
        checking.RecalcBalances();
        const Cents rent = c.damageByte ? -kDamaged : -1234;
        const Cents current = checking.Header().GetCurrentBalance();
        // Undamaged case: 100000 + 500 - 3000 - 1234 + 700 = 96966.
        EXPECT_EQ(current, 100000 + 500 - 3000 + rent + 700);
        EXPECT_EQ(checking.Header().GetClearedBalance(), 100000 + 500);
        // In the damaged case the header still holds the balance saved before the byte was
        // changed, so only the undamaged case can match it.
        if (!c.damageByte) {
            EXPECT_EQ(before, current);
        }
        // Kept in order of the turned types, as every register is.
        EXPECT_TRUE(checking.IsInOrder());

        // Saved once, the file holds the magnitudes and is read in silence.
        ASSERT_EQ(checking.Save(), 0);
        // The same sink is reused, so it is cleared before the second load.
        sink.reports.clear();
        std::unique_ptr<CAccounts> again = LoadFolder(folder);
        ASSERT_TRUE(again);
        EXPECT_TRUE(sink.reports.empty());
        EXPECT_EQ(Named(*again, "Checking").AmountsTurnedOnLoad(), 0u);
        EXPECT_EQ(Named(*again, "Checking").Header().GetCurrentBalance(), current);
        CheckDataSet(*again);
    }
}

}  // namespace
}  // namespace tallowmere
