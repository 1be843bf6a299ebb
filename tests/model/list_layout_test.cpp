// How a data folder's list layout is known, through CAccounts::Load: a
// folder this program wrote reads back as written whatever its records look
// like; an earlier program's id-first folder converts, and its first save
// leaves no list in the old layout; a folder whose layout cannot be told is
// shown but never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/account_test_world.h"
#include "model/accounts.h"
#include "model/id_first_folder.h"
#include "model/list_layout.h"
#include "model/list_test_items.h"
#include "model/paths.h"
#include "model/scheduled.h"
#include "platform/clock.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

using test::Day;

constexpr int kStringLayoutGuessed = 3151;
constexpr int kStringReadOnlyList = 3153;

// Ids of the user's records, made at a real time.
RecordId UserId(std::uint8_t n) {
    return RecordId{{0x21, 0x5A, 0x00, n, 0xD9, 0x3E, 0x11, static_cast<std::uint8_t>(0x40 + n)}};
}
const RecordId kVetId = UserId(2);
const RecordId kRentalId = UserId(3);
const RecordId kAcmeId = UserId(4);
const RecordId kLookupId = UserId(5);

std::unique_ptr<CAccounts> LoadFolder(const std::string& folder) {
    std::unique_ptr<CAccounts> set;
    AccountsLoadFailure failure;
    EXPECT_EQ(CAccounts::LoadInto(set, folder, {}, &failure), 0) << failure.path;
    return set;
}

std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = test::ReadFileBytes(e.path().string());
    return files;
}

// A class, a payee and a look-up item of the user's.
void AddUserRecords(CAccounts& set) {
    EXPECT_EQ(set.Classes().AddSorted(std::make_unique<CClassItem>("Rental", kRentalId)), 0);
    auto acme = std::make_unique<CPayeeItem>("Acme");
    acme->SetId(kAcmeId);
    EXPECT_EQ(set.Payees().AddSorted(std::move(acme)), 0);
    CPayeeLookupItem* lookup = set.PayeeLookup().AddMapping("ACME 123", "Acme");
    ASSERT_NE(lookup, nullptr);
    lookup->SetId(kLookupId);
    EXPECT_EQ(set.PayeeLookup().Save(), 0);
}

// The folder's categories replaced by one of the user's (with a
// subcategory), as after a sync passed the deletion of every built-in one.
void OnlyUserCategory(CAccounts& set, const char* name, const RecordId& id) {
    CCategoryList& categories = set.Categories();
    while (categories.GetCount(true) > 0)
        ASSERT_EQ(categories.RemoveItem(categories.GetAt(0, true)).result, 0);
    auto item = std::make_unique<CCategoryItem>(name);
    item->SetId(id);
    ASSERT_EQ(categories.AddInTreeOrder(std::move(item)), 0);
    auto vet = std::make_unique<CCategoryItem>("Vet", id);
    vet->SetId(kVetId);
    ASSERT_EQ(categories.AddInTreeOrder(std::move(vet)), 0);
}

void ExpectUserRecords(const CAccounts& set) {
    ASSERT_NE(set.Classes().FindClass(kRentalId), nullptr);
    EXPECT_EQ(set.Classes().FindClass(kRentalId)->GetName(), "Rental");
    ASSERT_NE(set.Payees().FindByName("Acme"), nullptr);
    EXPECT_EQ(set.Payees().FindByName("Acme")->GetId(), kAcmeId);
    const CPayeeLookupItem* lookup = set.PayeeLookup().FindById(kLookupId);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->GetName(), "ACME 123");
    EXPECT_EQ(lookup->GetPayee(), "Acme");
    ASSERT_NE(set.TransactionTypes().FindType(CheckTypeId), nullptr);
    EXPECT_EQ(set.TransactionTypes().FindType(CheckTypeId)->GetName(), "Check #");
}

// The user's only categories have a name or an id that the earlier layout's
// judgement misreads; the folder was made by this program, or by it before
// it kept the mark (its first load then judges the built-in categories).
TEST(ListLayout, AFolderThisProgramWroteReadsBackAsWritten) {
    struct Case {
        const char* what;
        const char* name;
        RecordId id;
        bool madeBeforeTheMark;
    };
    const Case cases[] = {
        {"a TAB in a name", "Pets\tand vet", UserId(1), false},
        {"a line break in a name", "Eating\nout", UserId(1), false},
        {"an id of bytes 0x13", "Food", {{0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13}}, false},
        {"a TAB, the folder made before the mark", "Pets\tand vet", UserId(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = test::MakeTempDir("written");
        LoadFolder(folder);
        if (c.madeBeforeTheMark)
            test::RemoveLayoutMark(folder);
        {
            std::unique_ptr<CAccounts> set = LoadFolder(folder);
            ASSERT_TRUE(set);
            EXPECT_TRUE(HasListLayoutMark(folder));
            ASSERT_NO_FATAL_FAILURE(OnlyUserCategory(*set, c.name, c.id));
            AddUserRecords(*set);
        }

        test::CapturingSink sink;
        std::unique_ptr<CAccounts> set = LoadFolder(folder);
        ASSERT_TRUE(set);
        EXPECT_TRUE(sink.reports.empty());
        EXPECT_FALSE(set->HasOldFormatRecords());
        EXPECT_FALSE(set->ListsReadOnly());
        EXPECT_EQ(set->Categories().GetCount(true), 2u);
        EXPECT_EQ(set->GetCategoryDisplayText(c.id), c.name);
        EXPECT_EQ(set->GetCategoryDisplayText(kVetId), std::string(c.name) + ":Vet");
        ExpectUserRecords(*set);
    }
}

// An earlier program's folder converts as it loads; the first list that is
// saved, whichever it is, writes every converted list in the current layout
// and marks the folder, so no load ever meets the two layouts together.
TEST(ListLayout, AnEarlierProgramsFolderIsRewrittenWholeByItsFirstSave) {
    struct Case {
        const char* what;
        void (*edit)(CAccounts&);
        // A category and a payee that the folder then holds.
        const char* category;
        const char* payee;
    };
    const Case cases[] = {
        {"a category added",
         [](CAccounts& set) {
             EXPECT_EQ(set.Categories().AddInTreeOrder(std::make_unique<CCategoryItem>("Pets")), 0);
         },
         "Pets", "Acme"},
        {"a payee added",
         [](CAccounts& set) {
             EXPECT_EQ(set.Payees().AddSorted(std::make_unique<CPayeeItem>("Kiosk")), 0);
         },
         "Salary", "Kiosk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = test::MakeTempDir("earlier");
        {
            std::unique_ptr<CAccounts> set = LoadFolder(folder);
            ASSERT_TRUE(set);
            AddUserRecords(*set);
        }
        test::RewriteFolderIdFirst(folder);
        {
            std::unique_ptr<CAccounts> set = LoadFolder(folder);
            ASSERT_TRUE(set);
            EXPECT_TRUE(set->HasOldFormatRecords());
            EXPECT_FALSE(HasListLayoutMark(folder));
            c.edit(*set);
        }
        EXPECT_TRUE(HasListLayoutMark(folder));
        // Read as marked, and judged again without the mark: the files
        // themselves are all in the current layout.
        for (const bool marked : {true, false}) {
            SCOPED_TRACE(marked ? "marked" : "mark taken away");
            if (!marked)
                test::RemoveLayoutMark(folder);
            std::unique_ptr<CAccounts> set = LoadFolder(folder);
            ASSERT_TRUE(set);
            EXPECT_FALSE(set->HasOldFormatRecords());
            EXPECT_EQ(set->GetCategoryDisplayText(RecordId::Fixed(0x6D)), "Auto:Fuel");
            ExpectUserRecords(*set);
            EXPECT_NE(set->Payees().FindByName(c.payee), nullptr);
            EXPECT_NE(set->Categories().FindTopLevelByName(c.category), CPalmFileList::kNoPosition);
        }
    }
}

// Without the mark, categories that fit both layouts or neither leave the
// layout a guess: it is said, the lists are shown as guessed, and nothing
// the user does writes them or posts a due item that could not be advanced.
TEST(ListLayout, AnUnmarkedFolderOfUnclearLayoutIsShownButNeverWritten) {
    test::FixedClock clock;  // 15 March 2012
    platform::SetClock(&clock);
    const std::string folder = test::MakeTempDir("unclear");
    {
        std::unique_ptr<CAccounts> set = LoadFolder(folder);
        ASSERT_TRUE(set);
        ASSERT_NO_FATAL_FAILURE(OnlyUserCategory(*set, "Pets\tand vet", UserId(1)));
        auto item = std::make_unique<CScheduledItem>();
        item->EditTemplate().SetTypeId(WithdrawalTypeId);
        item->EditTemplate().SetAmount(9900);
        item->EditTemplate().SetDate(Day(2012, 3, 1));
        item->SetPayee("Rent");
        item->SetAccountId(RecordId::Fixed(0x0005));
        item->SetNextDue(Day(2012, 3, 1));
        item->SetFrequency(kFrequencyMonthly);
        item->SetRepeatCount(kRepeatIndefinitely);
        item->SetEnterMode(kEnterAutomatically);
        ASSERT_EQ(set->Scheduled().InsertSorted(std::move(item)), 0);
    }
    test::RemoveLayoutMark(folder);
    const auto before = Snapshot(folder);

    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load == 0 ? "first load" : "second load");
        test::CapturingSink sink;
        std::unique_ptr<CAccounts> set = LoadFolder(folder);
        ASSERT_TRUE(set);
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].string_id, kStringLayoutGuessed);
        EXPECT_TRUE(set->ListsReadOnly());
        sink.reports.clear();

        EXPECT_EQ(set->EnterDueScheduled(), 0);
        EXPECT_TRUE(set->FindAccountById(RecordId::Fixed(0x0005))->Transactions().empty());
        EXPECT_NE(set->Categories().AddInTreeOrder(std::make_unique<CCategoryItem>("Garden")), 0);
        EXPECT_NE(set->Payees().AddSorted(std::make_unique<CPayeeItem>("Kiosk")), 0);
        EXPECT_NE(set->Classes().AddSorted(std::make_unique<CClassItem>("Shared")), 0);
        ASSERT_EQ(sink.reports.size(), 3u);
        for (const ErrorReport& report : sink.reports)
            EXPECT_EQ(report.string_id, kStringReadOnlyList);
        EXPECT_EQ(Snapshot(folder), before);
    }
    platform::SetClock(nullptr);
}

}  // namespace
}  // namespace tallowmere
