// After a merge in any mode every category reference on the handheld names a
// row that is there, and every account has exactly one "[name]" row: the
// transfers, split lines, account rows and scheduled templates that point at
// an account's "[name]" row keep pointing at it whatever the handheld did to
// that row, and a template whose category the desktop deleted loses it.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "model/accounts.h"
#include "model/record_id.h"
#include "model/transaction_type.h"
#include "sync/handheld_merge.h"
#include "sync/handheld_test_db.h"
#include "sync/merge_test_data.h"

namespace tallowmere::handheld {
namespace {

using test::MergeFixture;
using test::QueryText;

// What the handheld did to the "[Checking]" row since the last sync.
enum class Bracket { kUnchanged, kModified, kDeleted, kDuplicated };

const char* Name(Bracket b) {
    switch (b) {
        case Bracket::kUnchanged:
            return "[Checking] unchanged";
        case Bracket::kModified:
            return "[Checking] modified";
        case Bracket::kDeleted:
            return "[Checking] deleted";
        case Bracket::kDuplicated:
            return "[Checking] twice";
    }
    return "?";
}

const RecordId kTransferId = MergeFixture::TestId(1);
const RecordId kSplitId = MergeFixture::TestId(2);
const RecordId kScheduledTransferId = MergeFixture::TestId(3);
const RecordId kScheduledGoneCategoryId = MergeFixture::TestId(4);

int RunMerge(MergeFixture& f, int mode) {
    CHandheldMerge merge(f.folder, f.dbPath, MergeRunOptions{mode, false, {}});
    merge.SetTimeZoneBias(0);
    return merge.Run();
}

// The category named by the template of the scheduled item with this id;
// "0" for none.
std::string TemplateCategory(MergeFixture& f, const RecordId& id) {
    return QueryText(f.db,
                     "SELECT coalesce(c.name, t.category_id) FROM SCHEDULED_TRANSACTIONS s "
                     "JOIN TRANSACTIONS t ON t.identifier = s.transaction_id "
                     "LEFT JOIN CATEGORIES c ON c.identifier = t.category_id "
                     "WHERE s.identifier = " +
                         std::to_string(f.Row("SCHEDULED_TRANSACTIONS", id)));
}

// One data folder and handheld database for one run.
class Scenario {
  public:
    // Two accounts with a transfer, a split with one line to the other
    // account, a scheduled transfer between them and a scheduled item whose
    // category the desktop deletes; one two-way sync puts it all on the
    // handheld.
    void Prepare() {
        ASSERT_EQ(RunMerge(fx, 0), 0);  // every account gets its row
        fx.data = fx.Reload();
        CAccount& checking = fx.Checking();
        CAccount& savings = *fx.data->FindAccountByName("Savings");
        checkingId_ = checking.Header().GetId();
        savingsId_ = savings.Header().GetId();
        // The first category, a parent: the desktop deletes it later.
        const auto* gone = fx.data->Categories().GetAt(0, false);
        ASSERT_NE(gone, nullptr);
        goneId_ = gone->GetId();
        goneName_ = static_cast<const CCategoryItem*>(gone)->GetName();

        auto transfer = fx.MakeTransaction(kTransferId, "to savings");
        transfer->SetTypeId(WithdrawalTypeId);
        transfer->SetCategoryId(savingsId_);
        ASSERT_EQ(checking.AddTransactionWithTransfer(std::move(transfer)), 0);

        auto split = fx.MakeTransaction(kSplitId, "split");
        split->SetTypeId(WithdrawalTypeId);
        split->SetAmount(5000);
        split->SetCategoryId(SplitMarkerId);
        split->SetSplitCategoryId(0, checkingId_);
        split->SetSplitAmount(0, 3000);
        split->SetSplitCategoryId(1, goneId_);
        split->SetSplitAmount(1, 2000);
        ASSERT_EQ(savings.AddTransactionWithTransfer(std::move(split)), 0);

        auto scheduledTransfer = fx.MakeScheduled(kScheduledTransferId);
        scheduledTransfer->SetAccountId(savingsId_);
        scheduledTransfer->EditTemplate().SetCategoryId(checkingId_);
        scheduledTransfer->SetAttribute(0);
        fx.data->Scheduled().AddItem(std::move(scheduledTransfer));
        auto scheduledGone = fx.MakeScheduled(kScheduledGoneCategoryId);
        scheduledGone->EditTemplate().SetCategoryId(goneId_);
        scheduledGone->SetAttribute(0);
        fx.data->Scheduled().AddItem(std::move(scheduledGone));
        ASSERT_EQ(fx.SaveDesktop(), 0);
        ASSERT_EQ(RunMerge(fx, 0), 0);

        ASSERT_EQ(TemplateCategory(fx, kScheduledTransferId), "[Checking]");
        ASSERT_EQ(QueryText(fx.db,
                            "SELECT count(*) FROM SPLITS s JOIN CATEGORIES c ON "
                            "c.identifier = s.category_id WHERE c.name = '[Checking]'"),
                  "1");

        // The desktop deletes the category of the second scheduled item.
        fx.data = fx.Reload();
        auto& categories = fx.data->Categories();
        ASSERT_EQ(categories.DeleteItem(categories.FindById(goneId_, false)), 0);
        ASSERT_EQ(fx.SaveDesktop(), 0);
    }

    void ChangeHandheld(Bracket bracket) {
        const std::string row =
            QueryText(fx.db, "SELECT identifier FROM CATEGORIES WHERE name = '[Checking]'");
        switch (bracket) {
            case Bracket::kUnchanged:
                break;
            case Bracket::kModified:
                fx.Exec("UPDATE CATEGORIES SET modified = 1 WHERE identifier = " + row + ";");
                break;
            case Bracket::kDeleted:
                fx.Exec("UPDATE CATEGORIES SET deleted = 1 WHERE identifier = " + row + ";");
                break;
            case Bracket::kDuplicated:
                // A second "[Checking]" row that the scheduled transfer's
                // template names.
                fx.Exec(
                    "INSERT INTO CATEGORIES (identifier, uid, name, modified, deleted) VALUES "
                    "((SELECT max(identifier) + 1 FROM CATEGORIES), x'5AEE102030405060', "
                    "'[Checking]', 1, 0);");
                fx.Exec(
                    "UPDATE TRANSACTIONS SET category_id = (SELECT max(identifier) FROM "
                    "CATEGORIES) WHERE kind = 1 AND category_id = " +
                    row + ";");
                break;
        }
    }

    void ExpectNoDanglingReference() {
        struct Reference {
            const char* what;
            const char* sql;
        };
        const Reference references[] = {
            {"transactions, templates and memorised transactions",
             "SELECT count(*) FROM TRANSACTIONS t LEFT JOIN CATEGORIES c ON c.identifier = "
             "t.category_id WHERE t.category_id <> 0 AND c.identifier IS NULL"},
            {"split lines",
             "SELECT count(*) FROM SPLITS s LEFT JOIN CATEGORIES c ON c.identifier = "
             "s.category_id WHERE s.category_id <> 0 AND c.identifier IS NULL"},
            {"scheduled templates",
             "SELECT count(*) FROM SCHEDULED_TRANSACTIONS s JOIN TRANSACTIONS t ON "
             "t.identifier = s.transaction_id LEFT JOIN CATEGORIES c ON c.identifier = "
             "t.category_id WHERE t.category_id <> 0 AND c.identifier IS NULL"},
            {"parent categories",
             "SELECT count(*) FROM CATEGORIES k LEFT JOIN CATEGORIES c ON c.identifier = "
             "k.parent_id WHERE k.parent_id <> 0 AND c.identifier IS NULL"},
            // An account's row names its own "[name]" row.
            {"accounts",
             "SELECT count(*) FROM ACCOUNTS a LEFT JOIN CATEGORIES c ON c.identifier = "
             "a.category_id WHERE c.identifier IS NULL OR c.name <> '[' || a.name || ']'"},
            {"accounts without exactly one [name] row",
             "SELECT count(*) FROM ACCOUNTS a WHERE (SELECT count(*) FROM CATEGORIES c "
             "WHERE c.name = '[' || a.name || ']') <> 1"},
        };
        for (const Reference& r : references)
            EXPECT_EQ(QueryText(fx.db, r.sql), "0") << r.what;
        EXPECT_EQ(QueryText(fx.db, "SELECT count(*) FROM ACCOUNTS"), "5");
        EXPECT_EQ(QueryText(fx.db, "SELECT count(*) FROM CATEGORIES WHERE name = '[Checking]'"),
                  "1");
    }

    // Each side of each transfer names the other account's "[name]" row.
    void ExpectTransfersShowBothSides() {
        EXPECT_EQ(QueryText(fx.db,
                            "SELECT group_concat(side, ', ') FROM (SELECT a.name || ' > ' || "
                            "c.name AS side FROM TRANSACTIONS t JOIN ACCOUNTS a ON a.identifier "
                            "= t.account_id JOIN CATEGORIES c ON c.identifier = t.category_id "
                            "WHERE t.kind = 0 AND c.name LIKE '[%' ORDER BY side)"),
                  "Checking > [Savings], Checking > [Savings], Savings > [Checking]");
        EXPECT_EQ(QueryText(fx.db,
                            "SELECT group_concat(c.name) FROM SPLITS s JOIN CATEGORIES c ON "
                            "c.identifier = s.category_id WHERE c.name LIKE '[%'"),
                  "[Checking]");
        EXPECT_EQ(TemplateCategory(fx, kScheduledTransferId), "[Checking]");

        // The desktop, read back, has the same transfers.
        std::unique_ptr<CAccounts> after = fx.Reload();
        ASSERT_TRUE(after);
        const CTransaction* transfer =
            after->FindAccountById(checkingId_)->FindTransactionById(kTransferId);
        ASSERT_NE(transfer, nullptr);
        EXPECT_EQ(transfer->GetCategoryId(), savingsId_);
        const CTransaction* split =
            after->FindAccountById(savingsId_)->FindTransactionById(kSplitId);
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->GetSplitCategoryId(0), checkingId_);
        std::size_t mirrors = 0;
        for (const auto& t : after->FindAccountById(savingsId_)->Transactions())
            mirrors += t->GetLinkedId() == kTransferId && t->GetCategoryId() == checkingId_;
        EXPECT_EQ(mirrors, 1u);
    }

    void ExpectGoneCategory(bool keptByTheHandheld) {
        EXPECT_EQ(TemplateCategory(fx, kScheduledGoneCategoryId),
                  keptByTheHandheld ? goneName_ : "0");
    }

    MergeFixture fx;

  private:
    RecordId checkingId_;
    RecordId savingsId_;
    RecordId goneId_;
    std::string goneName_;
};

class MergeCategoryRefsTest : public ::testing::TestWithParam<int> {};

TEST_P(MergeCategoryRefsTest, EveryReferenceNamesARowAndEachAccountHasOneBracketRow) {
    const int mode = GetParam();
    for (Bracket bracket :
         {Bracket::kUnchanged, Bracket::kModified, Bracket::kDeleted, Bracket::kDuplicated}) {
        SCOPED_TRACE(Name(bracket));
        Scenario s;
        ASSERT_NO_FATAL_FAILURE(s.Prepare());
        s.ChangeHandheld(bracket);

        ASSERT_EQ(RunMerge(s.fx, mode), 0);
        s.ExpectNoDanglingReference();
        s.ExpectTransfersShowBothSides();
        // A category the desktop deleted is gone from the template (in mode
        // 2 the handheld, which kept it, gives it back).
        s.ExpectGoneCategory(mode == 2);

        // A second run finds nothing left to mend.
        ASSERT_EQ(RunMerge(s.fx, mode), 0);
        s.ExpectNoDanglingReference();
        s.ExpectTransfersShowBothSides();
    }
}

std::string ModeName(const ::testing::TestParamInfo<int>& info) {
    switch (info.param) {
        case 0:
            return "TwoWay";
        case 1:
            return "DesktopOverwrites";
    }
    return "HandheldOverwrites";
}

INSTANTIATE_TEST_SUITE_P(Modes, MergeCategoryRefsTest, ::testing::Values(0, 1, 2), ModeName);

}  // namespace
}  // namespace tallowmere::handheld
