// The data set of one user: loading a folder whole or not at all, the
// default accounts and lists, the old-layout decision per load, category
// texts, net worth, transfers, deletes, scheduled posting and imports.
#include "model/accounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/account_test_world.h"
#include "model/error_sink.h"
#include "model/id_first_folder.h"
#include "model/list_file_names.h"
#include "model/list_test_items.h"
#include "model/paths.h"
#include "model/string_table.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

using test::Day;

// LoadInto fills set only on success. On failure the failing path is printed and the pointer stays
// null, which is why callers ASSERT_TRUE the result.
std::unique_ptr<CAccounts> LoadFolder(const std::string& folder,
                                      const AccountsLoadOptions& options = {}) {
    std::unique_ptr<CAccounts> set;
    AccountsLoadFailure failure;
    const int r = CAccounts::LoadInto(set, folder, options, &failure);
    EXPECT_EQ(r, 0) << failure.path;
    return set;
}

// The invariant checker of the register tests over a data set's accounts.
void CheckDataSet(CAccounts& set) {
    // Wraps the data set's accounts in a FakeOwner so CheckInvariants can look them up. The
    // reloads inside the check then use this view as owner.
    test::FakeOwner view;
    for (std::size_t i = 0; i < set.GetAccountCount(); ++i)
        view.accounts.push_back(set.GetAccountAt(i));
    test::CheckInvariants(view);
}

// Records a failure when no account has the name.
CAccount& Named(CAccounts& set, const char* name) {
    CAccount* a = set.FindAccountByName(name);
    EXPECT_NE(a, nullptr) << name;
    return *a;
}

// Every file of the folder by name.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    // Maps each file name directly in the folder to its bytes. Two snapshots are equal only if no
    // file was added, removed or changed.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = test::ReadFileBytes(e.path().string());
    return files;
}

class FailingWrites {
  public:
    // While this object lives, every write goes through a hook that sets ENOSPC and returns false.
    // The destructor removes the hook, so scope it tightly around the calls meant to fail.
    FailingWrites() {
        platform::SetWriteFault([](std::size_t, int& err) {
            err = ENOSPC;
            return false;
        });
    }
    ~FailingWrites() { platform::SetWriteFault(nullptr); }
};

// Discards every report while writes are made to fail.
struct QuietSink : ErrorSink {
    void Report(const ErrorReport&) override {}
};

// A small realistic folder: the defaults, an opening balance, an expense, a
// transfer, a split with a transfer line, a deleted transaction, a payee and
// a scheduled item.
std::string BuildFixture() {
    const std::string folder = test::MakeTempDir("data");
    // Loading an empty folder gives the default accounts and lists to build on.
    std::unique_ptr<CAccounts> set = LoadFolder(folder);
    CAccount& checking = Named(*set, "Checking");
    CAccount& savings = Named(*set, "Savings");
    CAccount& visa = Named(*set, "Visa");
    // RecalcBalances after the opening balance changes, so the stored balances match what
    // CheckInvariants recomputes.
    checking.Header().SetOpeningBalance(100000);
    checking.RecalcBalances();

    // -4500 becomes a cleared Withdrawal storing 4500.
    auto fuel = test::MakeTx(Day(2012, 2, 1), -4500, kStatusCleared, "Gas Stop");
    fuel->SetCategoryId(RecordId::Fixed(0x6D));
    // Memorized before adding, so the payee list holds Gas Stop, which the round-trip test looks
    // up after a reload.
    EXPECT_EQ(set->MemorizePayee(*fuel), 0);
    checking.AddTransaction(std::move(fuel));
    // Saved so the file matches memory for the reload check.
    EXPECT_EQ(checking.Save(), 0);

    // A 250.00 transfer from Checking to Savings. The false flag keeps it uncleared, and no record
    // is asked back.
    EXPECT_EQ(set->CreateTransfer(Day(2012, 2, 3), checking, savings, 25000, false, nullptr), 0);

    // A 120.00 split: 70.00 to a category and 50.00 to Visa, so the lines add up to the total.
    auto split = test::MakeTx(Day(2012, 2, 5), -12000, kStatusOpen, "Market");
    split->SetCategoryId(SplitMarkerId);
    split->SetSplitCategoryId(0, RecordId::Fixed(0x6B));
    split->SetSplitAmount(0, 7000);
    split->SetSplitCategoryId(1, visa.Header().GetId());
    split->SetSplitAmount(1, 5000);
    split->SetSplitMemo(1, "card payment");
    EXPECT_EQ(checking.AddTransactionWithTransfer(std::move(split)), 0);
    EXPECT_EQ(checking.Save(), 0);

    auto gone = test::MakeTx(Day(2012, 2, 7), 100, kStatusOpen, "Refund");
    const RecordId goneId = gone->GetId();
    checking.AddTransaction(std::move(gone));
    // Added and then deleted without fold, which leaves Checking one deleted record.
    EXPECT_EQ(set->DeleteTransaction(checking, *checking.FindTransactionById(goneId), false), 0);

    auto item = std::make_unique<CScheduledItem>();
    item->EditTemplate().SetTypeId(WithdrawalTypeId);
    item->EditTemplate().SetAmount(9900);
    item->EditTemplate().SetDate(Day(2012, 1, 20));
    item->SetPayee("Rent");
    item->SetAccountId(checking.Header().GetId());
    // The next due date lies in 2099, far past any date these tests use.
    item->SetNextDue(Day(2099, 1, 20));
    item->SetFrequency(kFrequencyMonthly);
    item->SetRepeatCount(kRepeatIndefinitely);
    EXPECT_EQ(set->Scheduled().InsertSorted(std::move(item)), 0);
    // Checked before returning, so every test built on the fixture starts from a consistent
    // folder.
    CheckDataSet(*set);
    return folder;
}

// Compares two data sets in account index order: names, raw header bytes, colors and each live
// record. Deleted records and the list entries are compared by count only.
void ExpectSameAccounts(const CAccounts& a, const CAccounts& b) {
    ASSERT_EQ(a.GetAccountCount(), b.GetAccountCount());
    for (std::size_t i = 0; i < a.GetAccountCount(); ++i) {
        const CAccount& x = *a.GetAccountAt(i);
        const CAccount& y = *b.GetAccountAt(i);
        SCOPED_TRACE(x.GetName());
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.Header().GetBytes(), y.Header().GetBytes());
        EXPECT_EQ(x.GetColor(), y.GetColor());
        ASSERT_EQ(x.Transactions().size(), y.Transactions().size());
        for (std::size_t n = 0; n < x.Transactions().size(); ++n)
            EXPECT_TRUE(x.Transactions()[n]->IsSameRecord(*y.Transactions()[n]));
        ASSERT_EQ(x.DeletedTransactions().size(), y.DeletedTransactions().size());
    }
    EXPECT_EQ(a.Payees().GetCount(true), b.Payees().GetCount(true));
    EXPECT_EQ(a.Categories().GetCount(true), b.Categories().GetCount(true));
    EXPECT_EQ(a.Classes().GetCount(true), b.Classes().GetCount(true));
    EXPECT_EQ(a.Currencies().GetCount(true), b.Currencies().GetCount(true));
    EXPECT_EQ(a.TransactionTypes().GetCount(true), b.TransactionTypes().GetCount(true));
    EXPECT_EQ(a.Scheduled().GetCount(true), b.Scheduled().GetCount(true));
    EXPECT_EQ(a.PayeeLookup().GetCount(true), b.PayeeLookup().GetCount(true));
}

// ---------------------------------------------------------------- loading

class TestInstitutions : public CFileList {};

TEST(Accounts, EmptyFolderGetsDefaultAccountsAndLists) {
    // A path under a fresh temporary directory that does not exist yet, so the load has to create
    // it.
    const std::string folder = test::MakeTempDir("empty") + "/not/yet/made";
    std::unique_ptr<CAccounts> set = LoadFolder(folder);
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetFolder(), folder);
    // One account per kDefaultAccounts entry, each found by its fixed code, named from the string
    // table and already saved to a file.
    ASSERT_EQ(set->GetAccountCount(), kDefaultAccounts.size());
    for (const DefaultAccount& d : kDefaultAccounts) {
        const CAccount* a = set->FindAccountById(RecordId::Fixed(d.code));
        ASSERT_NE(a, nullptr) << d.code;
        EXPECT_EQ(a->GetName(), LoadString(d.stringId));
        EXPECT_EQ(a->Header().GetName(), LoadString(d.stringId));
        EXPECT_EQ(a->Header().GetType(), d.type);
        EXPECT_EQ(a->Header().GetIconIndex(), d.icon);
        EXPECT_EQ(a->GetColor(), d.color);
        EXPECT_TRUE(FileExists(a->GetPath()));
    }
    // Name order.
    for (std::size_t i = 1; i < set->GetAccountCount(); ++i)
        EXPECT_LT(set->GetAccountAt(i - 1)->GetName(), set->GetAccountAt(i)->GetName());
    // Every list file except the institution list is written on this load.
    for (std::string_view name : kListFileNames) {
        // The institution list is not the data set's to make.
        EXPECT_EQ(FileExists(JoinPath(folder, name)), name != kFiListFile) << name;
    }
    EXPECT_EQ(set->GetInstitutionList(), nullptr);
    EXPECT_EQ(set->Categories().GetCount(true), kDefaultCategories.size());
    EXPECT_EQ(set->TransactionTypes().GetCount(true), kDefaultTransactionTypes.size());

    // The second load reads the folder the first one filled. With a factory given, it creates and
    // writes the institution list, and its accounts equal the first load's.
    AccountsLoadOptions withInstitutions;
    withInstitutions.makeInstitutionList = [] { return std::make_unique<TestInstitutions>(); };
    std::unique_ptr<CAccounts> again = LoadFolder(folder, withInstitutions);
    ASSERT_TRUE(again);
    EXPECT_NE(again->GetInstitutionList(), nullptr);
    EXPECT_TRUE(FileExists(JoinPath(folder, kFiListFile)));
    ExpectSameAccounts(*set, *again);
}

TEST(Accounts, PlaceholdersAreAccountsOnlyWhenAsked) {
    const std::string folder = test::MakeTempDir("ph");
    {
        // Saves an account under placeholder file number 0, so the folder holds nothing but a
        // placeholder.
        CAccount gone;
        gone.Header().SetName("Old Loan");
        gone.SetPath(JoinPath(folder, MakePlaceholderFileName(0)));
        ASSERT_EQ(gone.Save(), 0);
    }
    AccountsLoadOptions include;
    include.includePlaceholders = true;
    // includePlaceholders makes the placeholder file load as an account.
    std::unique_ptr<CAccounts> sync = LoadFolder(folder, include);
    ASSERT_TRUE(sync);
    ASSERT_EQ(sync->GetAccountCount(), 1u);
    EXPECT_TRUE(sync->GetAccountAt(0)->IsPlaceholderFile());

    // Without them the folder counts as empty and gets the defaults.
    std::unique_ptr<CAccounts> desktop = LoadFolder(folder);
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->GetAccountCount(), kDefaultAccounts.size());
    // No default account takes its name from the placeholder's file name.
    EXPECT_EQ(desktop->FindAccountByName(MakePlaceholderFileName(0).substr(0, 26)), nullptr);
    // The desktop load wrote the defaults beside the placeholder, so an including load counts one
    // more.
    EXPECT_EQ(LoadFolder(folder, include)->GetAccountCount(), kDefaultAccounts.size() + 1);
}

TEST(Accounts, LoadSaveLoadGivesTheSameDataSet) {
    const std::string folder = BuildFixture();
    std::unique_ptr<CAccounts> first = LoadFolder(folder);
    ASSERT_TRUE(first);
    CheckDataSet(*first);
    // Three live Checking records (the expense, the transfer out and the split), since the refund
    // was deleted.
    EXPECT_EQ(Named(*first, "Checking").Transactions().size(), 3u);
    EXPECT_EQ(Named(*first, "Checking").DeletedTransactions().size(), 1u);
    EXPECT_EQ(Named(*first, "Visa").Transactions().size(), 1u);
    EXPECT_NE(first->Payees().FindByName("Gas Stop"), nullptr);

    const auto before = Snapshot(folder);
    // Saving an unchanged data set writes no different bytes: the folder snapshot is unchanged.
    ASSERT_EQ(first->Save(), 0);
    EXPECT_EQ(Snapshot(folder), before);

    std::unique_ptr<CAccounts> second = LoadFolder(folder);
    ASSERT_TRUE(second);
    ExpectSameAccounts(*first, *second);
    CheckDataSet(*second);
}

TEST(Accounts, FailedLoadLeavesTheCurrentDataSetAndNamesTheFile) {
    const std::string good = BuildFixture();
    std::unique_ptr<CAccounts> current = LoadFolder(good);
    ASSERT_TRUE(current);
    const CAccounts* before = current.get();
    const std::size_t transactions = Named(*current, "Checking").Transactions().size();

    // One broken file per case: four list files, the payee look-up list and one account file.
    for (const char* file : {kCategoriesListFile, kPayeesListFile, kCurrenciesListFile,
                             kScheduledTransListFile, kPayeeLookupListFile, "Savings.wqm"}) {
        SCOPED_TRACE(file);
        // Each case copies the good folder fresh and overwrites only the named file with junk.
        const std::string bad = test::MakeTempDir("bad");
        for (const auto& [name, bytes] : Snapshot(good))
            test::WriteFileBytes(JoinPath(bad, name), bytes);
        test::WriteFileBytes(JoinPath(bad, file), "this is not a list file");

        AccountsLoadFailure failure;
        // LoadInto targets the pointer that already holds a data set. On failure it keeps that
        // object at the same address, with its folder and data, and names the broken file in
        // failure.
        EXPECT_NE(CAccounts::LoadInto(current, bad, {}, &failure), 0);
        EXPECT_NE(failure.code, 0);
        EXPECT_EQ(failure.path, JoinPath(bad, file));
        EXPECT_EQ(current.get(), before);
        EXPECT_EQ(current->GetFolder(), good);
        EXPECT_EQ(Named(*current, "Checking").Transactions().size(), transactions);
        // Nothing of the bad folder was written over.
        EXPECT_EQ(test::ReadFileBytes(JoinPath(bad, file)), "this is not a list file");
    }
    CheckDataSet(*current);
}

TEST(Accounts, EveryAccountLoadsAndSavesWithTheDataSetsCipher) {
    const std::string folder = test::MakeTempDir("cipher");
    AccountsLoadOptions desktop;
    // Desktop loads decipher and encipher the account header's stored fields with a keyed cipher.
    desktop.cipher = HeaderCipher::WithKey(std::make_shared<const CBlowfish>("secret"));
    {
        // The defaults are written with the key too.
        std::unique_ptr<CAccounts> set = LoadFolder(folder, desktop);
        ASSERT_TRUE(set);
        Named(*set, "Savings").Header().SetCustomerId("customer-7");
        ASSERT_EQ(set->Save(), 0);
    }
    const std::string file = JoinPath(folder, "Savings.wqm");
    const std::string stored = test::ReadFileBytes(file);
    // The customer id does not appear as plain text in the saved file.
    EXPECT_EQ(stored.find("customer-7"), std::string::npos);

    // The sync neither deciphers nor enciphers.
    AccountsLoadOptions sync;
    // A pass-through cipher reads the stored bytes as they are, so the customer id does not read
    // as typed. Saving then writes the file back byte for byte.
    sync.cipher = HeaderCipher::PassThrough();
    std::unique_ptr<CAccounts> passed = LoadFolder(folder, sync);
    ASSERT_TRUE(passed);
    EXPECT_NE(Named(*passed, "Savings").Header().GetCustomerId(), "customer-7");
    ASSERT_EQ(passed->Save(), 0);
    EXPECT_EQ(test::ReadFileBytes(file), stored);

    // The keyed cipher reads the value back as typed.
    std::unique_ptr<CAccounts> again = LoadFolder(folder, desktop);
    ASSERT_TRUE(again);
    EXPECT_EQ(Named(*again, "Savings").Header().GetCustomerId(), "customer-7");
}

TEST(Accounts, OldLayoutIsDecidedByEachLoadFromItsOwnCategoryFile) {
    const std::string current = test::MakeTempDir("current");
    LoadFolder(current);
    const std::string old = test::MakeTempDir("old");
    LoadFolder(old);
    // Rewrites the category, class and type files into the id-first record layout and removes the
    // layout mark, which turns this folder into an old-layout one.
    test::RewriteIdFirst(JoinPath(old, kCategoriesListFile), kCategoryRecordSize, 4);
    test::RewriteIdFirst(JoinPath(old, kClassListFile), kClassRecordSize, 4);
    test::RewriteIdFirst(JoinPath(old, kTransTypesFile), kTransactionTypeRecordSize, 1 + 4);
    test::RemoveLayoutMark(old);
    // A current file whose Auto was deleted and then taken out of the list.
    const std::string noAuto = test::MakeTempDir("noauto");
    {
        std::unique_ptr<CAccounts> set = LoadFolder(noAuto);
        CCategoryList& categories = set->Categories();
        // Removes these four categories by fixed code and saves nothing more; the case is labelled
        // as the folder without Auto.
        for (std::uint16_t code : {0x6D, 0x6E, 0x6F, 0x6C}) {
            CPalmListItem* item = categories.FindById(RecordId::Fixed(code), true);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(categories.RemoveItem(item).result, 0);
        }
    }

    // folder is a reference, so the cases must not outlive the strings they name.
    struct Case {
        const char* what;
        const std::string& folder;
        bool idFirst;
    };
    // One data set through every folder, the old one between the others,
    // so a decision left over from an earlier load would show.
    const std::vector<Case> cases = {
        {"current", current, false},
        {"old", old, true},
        {"current after old", current, false},
        {"old again", old, true},
        {"no Auto", noAuto, false},
    };
    // One CAccounts is reused for every load. HasOldFormatRecords must follow each folder, which
    // shows whether a decision carries over from the previous load.
    CAccounts set;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(set.Load(c.folder, {}), 0);
        EXPECT_EQ(set.HasOldFormatRecords(), c.idFirst);
        const CCategoryItem* salary = set.Categories().FindById(RecordId::Fixed(0x6B));
        ASSERT_NE(salary, nullptr);
        EXPECT_EQ(salary->GetName(), "Salary");
        // Auto:Fuel can only show where Auto was not removed.
        if (c.folder != noAuto) {
            EXPECT_EQ(set.GetCategoryDisplayText(RecordId::Fixed(0x6D)), "Auto:Fuel");
        }
        ASSERT_NE(set.Classes().FindClass(BusinessClassId), nullptr);
        EXPECT_EQ(set.Classes().FindClass(BusinessClassId)->GetName(), "Business");
        ASSERT_NE(set.TransactionTypes().FindType(CheckTypeId), nullptr);
        EXPECT_EQ(set.TransactionTypes().FindType(CheckTypeId)->GetName(), "Check #");
    }
}

// Ids of the user's own records. Those of the first set hold bytes that no
// name holds, so an id-first record shows its layout; those of the second
// read as text, so an id-first record with a short name fits both layouts.
struct FolderIds {
    RecordId pets, vet, garden, rental, acme, lookup;
};
const FolderIds kTellingIds = {
    {{0x21, 0x5A, 0x00, 0x07, 0xD9, 0x3E, 0x11, 0x4F}},
    {{0x21, 0x5A, 0x00, 0x08, 0xD9, 0x3E, 0x11, 0x50}},
    {{0x21, 0x5A, 0x00, 0x09, 0xD9, 0x3E, 0x11, 0x51}},
    {{0x21, 0x5A, 0x00, 0x0A, 0xD9, 0x3E, 0x11, 0x52}},
    {{0x21, 0x5A, 0x00, 0x0B, 0xD9, 0x3E, 0x11, 0x53}},
    {{0x21, 0x5A, 0x00, 0x0C, 0xD9, 0x3E, 0x11, 0x54}},
};
const FolderIds kTextLikeIds = {
    {{0x41, 0x5A, 0x23, 0x30, 0xC8, 0x50, 0x60, 0x70}},
    {{0x41, 0x5A, 0x23, 0x31, 0xC8, 0x50, 0x60, 0x71}},
    {{0x41, 0x5A, 0x23, 0x32, 0xC8, 0x50, 0x60, 0x72}},
    {{0x41, 0x5A, 0x23, 0x33, 0xC8, 0x50, 0x60, 0x73}},
    {{0x41, 0x5A, 0x23, 0x34, 0xC8, 0x50, 0x60, 0x74}},
    {{0x41, 0x5A, 0x23, 0x35, 0xC8, 0x50, 0x60, 0x75}},
};

// A folder whose built-in categories are gone, with categories, a class, two
// payees (one without an id, as older files held them) and a look-up item of
// the user's, all with short names.
std::string FolderWithoutBuiltInCategories(const FolderIds& ids) {
    // Starts from the defaults, then removes every category, built-in ones included.
    const std::string folder = test::MakeTempDir("named");
    std::unique_ptr<CAccounts> set = LoadFolder(folder);
    CCategoryList& categories = set->Categories();
    // Always removes the item at index 0, since each removal shifts the rest forward; the loop
    // ends at a count of zero.
    while (categories.GetCount(true) > 0)
        EXPECT_EQ(categories.RemoveItem(categories.GetAt(0, true)).result, 0);
    // Adds each category in tree order under its parent; Vet under Pets later shows as Pets:Vet.
    const auto category = [&](const char* name, const RecordId& id, const RecordId& parent) {
        auto item = std::make_unique<CCategoryItem>(name, parent);
        item->SetId(id);
        EXPECT_EQ(categories.AddInTreeOrder(std::move(item)), 0);
    };
    category("Pets", ids.pets, kNoneId);
    category("Vet", ids.vet, ids.pets);
    category("Garden", ids.garden, kNoneId);
    auto rental = std::make_unique<CClassItem>("Rental");
    rental->SetId(ids.rental);
    EXPECT_EQ(set->Classes().AddSorted(std::move(rental)), 0);
    auto acme = std::make_unique<CPayeeItem>("Acme");
    acme->SetId(ids.acme);
    EXPECT_EQ(set->Payees().AddSorted(std::move(acme)), 0);
    auto kiosk = std::make_unique<CPayeeItem>("Kiosk");
    // kNoneId leaves Kiosk without an id, the case the load must fill in without writing.
    kiosk->SetId(kNoneId);
    EXPECT_EQ(set->Payees().AddSorted(std::move(kiosk)), 0);
    CPayeeLookupItem* lookup = set->PayeeLookup().AddMapping("ACME 123", "Acme");
    EXPECT_NE(lookup, nullptr);
    // The id is set after AddMapping and before the save, so the file holds the chosen id.
    lookup->SetId(ids.lookup);
    EXPECT_EQ(set->Save(), 0);
    return folder;
}

// Folders without a built-in category, old or current: the records decide,
// or the missing Auto does when they fit both layouts (which is said). Every
// named list comes out whole, and the load writes nothing, though it
// converted records and gave a payee its id.
TEST(Accounts, NamedListsWithoutBuiltInCategoriesLoadWholeAndWriteNothing) {
    struct Case {
        const char* what;
        const FolderIds& ids;
        bool idFirst;
        std::size_t reports;
    };
    // Only the old folder whose ids read as text fits both layouts. That load alone settles the
    // layout by the missing Auto and reports the decision once.
    const Case cases[] = {
        {"current", kTellingIds, false, 0},
        {"current, ids that read as text", kTextLikeIds, false, 0},
        {"old", kTellingIds, true, 0},
        {"old, ids that read as text", kTextLikeIds, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = FolderWithoutBuiltInCategories(c.ids);
        // Converts the saved current-layout files into the old layout.
        if (c.idFirst)
            test::RewriteFolderIdFirst(folder);
        const auto before = Snapshot(folder);

        // Collects the reports counted against c.reports for this load.
        test::CapturingSink sink;
        std::unique_ptr<CAccounts> set = LoadFolder(folder);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->HasOldFormatRecords(), c.idFirst);
        EXPECT_EQ(sink.reports.size(), c.reports);
        // The load converts records and gives Kiosk an id in memory, yet no file changes.
        EXPECT_EQ(Snapshot(folder), before);

        EXPECT_EQ(set->GetCategoryDisplayText(c.ids.pets), "Pets");
        EXPECT_EQ(set->GetCategoryDisplayText(c.ids.vet), "Pets:Vet");
        EXPECT_EQ(set->GetCategoryDisplayText(c.ids.garden), "Garden");
        ASSERT_NE(set->Classes().FindClass(c.ids.rental), nullptr);
        EXPECT_EQ(set->Classes().FindClass(c.ids.rental)->GetName(), "Rental");
        ASSERT_NE(set->Classes().FindClass(BusinessClassId), nullptr);
        EXPECT_EQ(set->Classes().FindClass(BusinessClassId)->GetName(), "Business");
        ASSERT_NE(set->TransactionTypes().FindType(CheckTypeId), nullptr);
        EXPECT_EQ(set->TransactionTypes().FindType(CheckTypeId)->GetName(), "Check #");
        ASSERT_NE(set->Payees().FindByName("Acme"), nullptr);
        EXPECT_EQ(set->Payees().FindByName("Acme")->GetId(), c.ids.acme);
        ASSERT_NE(set->Payees().FindByName("Kiosk"), nullptr);
        EXPECT_FALSE(set->Payees().FindByName("Kiosk")->GetId().IsNull());
        const CPayeeLookupItem* lookup = set->PayeeLookup().FindById(c.ids.lookup);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->GetName(), "ACME 123");
        EXPECT_EQ(lookup->GetPayee(), "Acme");
    }
}

// ---------------------------------------------------------------- texts

TEST(Accounts, CategoryTextsParseBackToTheirIds) {
    std::unique_ptr<CAccounts> set = LoadFolder(BuildFixture());
    ASSERT_TRUE(set);
    std::vector<RecordId> ids;
    for (std::size_t i = 0; i < set->GetAccountCount(); ++i)
        ids.push_back(set->GetAccountAt(i)->Header().GetId());
    for (std::size_t i = 0; i < set->Categories().GetCount(false); ++i)
        ids.push_back(set->Categories().GetAt(i, false)->GetId());
    // Every account and category id must survive display text and parse back unchanged.
    for (const RecordId& id : ids) {
        const std::string text = set->GetCategoryDisplayText(id);
        SCOPED_TRACE(text);
        RecordId parsed;
        EXPECT_TRUE(set->ParseCategoryText(text, parsed));
        EXPECT_EQ(parsed, id);
    }
    EXPECT_EQ(set->GetCategoryDisplayText(SplitMarkerId), "-SPLIT-");

    const RecordId savings = Named(*set, "Savings").Header().GetId();
    struct Case {
        const char* text;
        bool resolves;
        RecordId id;
    };
    const std::vector<Case> transfers = {
        {"[Savings]", true, savings}, {"[savings]", true, savings}, {"Savings]", true, savings},
        {"[Nope]", false, kNoneId},   {"[]", false, kNoneId},
    };
    // Each case starts from a non-null id. A resolved transfer sets the account id and a failed
    // one leaves kNoneId; letter case and a missing opening bracket still resolve.
    for (const Case& c : transfers) {
        RecordId id = RecordId::Fixed(0x6B);
        EXPECT_EQ(set->ResolveTransferText(c.text, id), c.resolves) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
    }
    // A failed parse clears the id, and an empty text parses successfully as no category.
    RecordId id = savings;
    EXPECT_FALSE(set->ParseCategoryText("[Nope]", id));
    EXPECT_TRUE(id.IsNull());
    EXPECT_TRUE(set->ParseCategoryText("", id));
    EXPECT_TRUE(id.IsNull());
    // A look-up never makes a category.
    const std::size_t count = set->Categories().GetCount(true);
    // An unknown category path still parses successfully, to no id, and adds nothing to the list.
    EXPECT_TRUE(set->ParseCategoryText("Hobbies:Kites", id));
    EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(set->Categories().GetCount(true), count);

    struct Icon {
        const char* text;
        std::uint16_t icon;
    };
    // Blanks around the text and a class after '/' are ignored. A class alone, an unknown name or
    // an unknown transfer gives icon 0.
    const std::vector<Icon> icons = {
        {"", 0},        {"   ", 0},        {" [Savings]/Business ", 12}, {"[Visa]", 3},
        {"[Nope]", 0},  {"Auto:Fuel", 14}, {"Salary/Personal", 27},      {"/Business", 0},
        {"No such", 0},
    };
    for (const Icon& c : icons)
        EXPECT_EQ(set->GetIconForCategoryText(c.text), c.icon) << '"' << c.text << '"';
    EXPECT_EQ(set->GetIconForId(SplitMarkerId), kSplitIcon);
    EXPECT_EQ(set->GetIconForId(savings), 12);
    // A fresh id that belongs to nothing gives icon 0.
    EXPECT_EQ(set->GetIconForId(NewRecordId()), 0);
}

// ---------------------------------------------------------------- money

CurrencyId AddCurrency(CAccounts& set, const char* symbol, double rate) {
    // Takes the next free currency id, sets the rate and saves the list. The returned id is what
    // tests put on accounts.
    auto item = std::make_unique<CCurrencyItem>(symbol);
    const CurrencyId id = set.Currencies().NewCurrencyId();
    item->SetCurrencyId(id);
    item->SetRate(rate);
    EXPECT_EQ(set.Currencies().AddUniqueAndSave(item), 0);
    return id;
}

TEST(Accounts, NetWorthInTheHomeCurrency) {
    std::unique_ptr<CAccounts> set = LoadFolder(test::MakeTempDir("nw"));
    ASSERT_TRUE(set);
    const CurrencyId two = AddCurrency(*set, "TWO", 2.0);
    const CurrencyId zero = AddCurrency(*set, "ZRO", 0.0);
    CAccount& checking = Named(*set, "Checking");
    CAccount& savings = Named(*set, "Savings");
    CAccount& visa = Named(*set, "Visa");
    // Sets the opening balance and recomputes the stored balances in one step.
    const auto opening = [](CAccount& a, Cents v) {
        a.Header().SetOpeningBalance(v);
        a.RecalcBalances();
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        Cents kind0;
    };
    // Each step builds on the ones before it.
    const std::vector<Step> steps = {
        {"nothing", [] {}, 0},
        {"0.01 at home", [&] { opening(checking, 1); }, 1},
        {"100.00 at rate 2",
         [&] {
             savings.Header().SetCurrencyId(two);
             // 10000 at rate 2 is worth 5000 at home, so the total becomes 1 + 5000 = 5001.
             opening(savings, 10000);
         },
         5001},
        {"rate 0 counts as it stands",
         [&] {
             visa.Header().SetCurrencyId(zero);
             // A rate of 0 counts the balance unconverted: 5001 - 300 = 4701.
             opening(visa, -300);
         },
         4701},
        {"an unlisted currency too", [&] { visa.Header().SetCurrencyId(200); }, 4701},
        {"left out of totals", [&] { visa.Header().SetIncludeInTotals(false); }, 5001},
        {"a transfer leaves kind 0 alone",
         [&] {
             // Checking loses 1000, and Savings gains 2000 at rate 2, worth 1000 at home, so kind
             // 0 stays at 5001.
             EXPECT_EQ(set->CreateTransfer(Day(2012, 1, 2), checking, savings, 1000, true, nullptr),
                       0);
         },
         5001},
        {"a split's transfer line on both sides",
         [&] {
             // A -700 withdrawal split into 300 to a category and 400 to Savings. The 400 stays
             // inside the data set, so only the 300 lowers net worth.
             auto t = test::MakeTx(Day(2012, 1, 3), -700);
             t->SetCategoryId(SplitMarkerId);
             t->SetSplitCategoryId(0, RecordId::Fixed(0x6B));
             t->SetSplitAmount(0, 300);
             t->SetSplitCategoryId(1, savings.Header().GetId());
             t->SetSplitAmount(1, 400);
             EXPECT_EQ(checking.AddTransactionWithTransfer(std::move(t)), 0);
         },
         5001 - 300},
    };
    for (const Step& s : steps) {
        s.change();
        EXPECT_EQ(set->GetNetWorth(0), s.kind0) << s.what;
    }
    // Kind 1 (cleared) counts the cleared transfer: 10.00 out at home, 20.00
    // in at rate 2.
    EXPECT_EQ(set->GetNetWorth(1), 1 + 5000 - 1000 + 1000);
    // 10001 at rate 2 is 5000.5, rounded to 5001; rate 0 leaves the amount unconverted.
    EXPECT_EQ(set->ConvertToHomeCurrency(10001, two), 5001);
    EXPECT_EQ(set->ConvertToHomeCurrency(10001, zero), 10001);
    EXPECT_EQ(set->GetCurrencySymbolById(two), "TWO");
    // An unknown currency id shows "$", as the home currency does in this folder.
    EXPECT_EQ(set->GetCurrencySymbolById(201), "$");
    EXPECT_EQ(set->GetHomeCurrencySymbol(), "$");

    // Clears the flags first, so the currency flag checked below can only come from
    // ReplaceCurrency.
    savings.Header().ClearChangeFlags();
    // Moves every account in the replaced currency to the home currency and saves it, as the
    // reload shows.
    ASSERT_EQ(set->ReplaceCurrency(two), 0);
    EXPECT_EQ(savings.Header().GetCurrencyId(), set->GetHomeCurrencyId());
    EXPECT_NE(savings.Header().GetChangeFlags() & kChangeCurrency, 0u);
    CAccount reloaded;
    ASSERT_EQ(reloaded.Load(savings.GetPath()), 0);
    EXPECT_EQ(reloaded.Header().GetCurrencyId(), set->GetHomeCurrencyId());
}

TEST(Accounts, LookupsByIdNameFileAndBankIds) {
    std::unique_ptr<CAccounts> set = LoadFolder(test::MakeTempDir("look"));
    ASSERT_TRUE(set);
    CAccount& savings = Named(*set, "Savings");
    CAccount& visa = Named(*set, "Visa");
    savings.Header().SetRoutingNumber("021000021");
    savings.Header().SetAccountNumber("12-345");
    savings.Header().SetOnlineEnabled(true);
    visa.Header().SetOnlineEnabled(true);

    // Name lookup ignores letter case but needs the whole name.
    EXPECT_EQ(set->FindAccountByName("sAVINGS"), &savings);
    EXPECT_EQ(set->FindAccountByName("Saving"), nullptr);
    std::string upper = savings.GetPath();
    // Uppercases the ASCII letters of the path, so a match shows that file-path lookup ignores
    // case.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    EXPECT_EQ(set->FindAccountByFilePath(upper), &savings);
    // The fixed id that labels as [Savings] is an account id; the other fixed id is not, and its
    // label is empty.
    EXPECT_TRUE(set->IsAccountId(RecordId::Fixed(0x0006)));
    EXPECT_FALSE(set->IsAccountId(RecordId::Fixed(0x000A)));
    EXPECT_EQ(set->GetTransferLabelById(RecordId::Fixed(0x0006)), "[Savings]");
    EXPECT_EQ(set->GetTransferLabelById(RecordId::Fixed(0x000A)), "");
    // An index one past the end gives null.
    EXPECT_EQ(set->GetAccountAt(set->GetAccountCount()), nullptr);
    // Visa sorts last among the defaults.
    EXPECT_EQ(set->IndexOfAccount(&visa), static_cast<int>(set->GetAccountCount()) - 1);

    EXPECT_TRUE(set->HasAccountWithBankIds("021000021", "12-345"));
    EXPECT_FALSE(set->HasAccountWithBankIds("021000021", "12-346"));

    EXPECT_TRUE(set->HasOnlineAccounts());
    EXPECT_EQ(set->CountOnlineAccounts(), 2);
    // Preset to -2 so the test can see the call overwrite it. Asking past the last online account
    // sets -1.
    int position = -2;
    // Online index 1 is the second online account in list order: Visa, after Savings.
    EXPECT_EQ(set->GetOnlineAccountAt(1, &position), &visa);
    EXPECT_EQ(position, set->IndexOfAccount(&visa));
    EXPECT_EQ(set->GetOnlineAccountAt(2, &position), nullptr);
    EXPECT_EQ(position, -1);

    // A new account goes in name order.
    auto cash = std::make_unique<CAccount>();
    cash->Header().SetName("Cash box");
    ASSERT_EQ(cash->MakeFilePath(set->GetFolder(), "Cash box"), 0);
    CAccount* inserted = set->InsertAccount(std::move(cash));
    EXPECT_EQ(set->IndexOfAccount(inserted), 1);  // after "American Express"
    // Inserting makes the data set the new account's owner.
    EXPECT_EQ(inserted->GetOwner(), set.get());
}

TEST(Accounts, TransfersConvertAndRefuseNonsense) {
    std::unique_ptr<CAccounts> set = LoadFolder(test::MakeTempDir("xfer"));
    ASSERT_TRUE(set);
    const CurrencyId rate = AddCurrency(*set, "OHF", 1.5);
    CAccount& checking = Named(*set, "Checking");
    CAccount& savings = Named(*set, "Savings");
    // Savings counts in a currency at rate 1.5, so home amounts grow by half on its side.
    savings.Header().SetCurrencyId(rate);

    CTransaction* out = nullptr;
    // true makes the savings side cleared. The account pointer picks which side's record comes
    // back in out; here it is the savings deposit.
    ASSERT_EQ(set->CreateTransfer(Day(2012, 4, 1), checking, savings, 10001, true, &savings, &out),
              0);
    ASSERT_EQ(savings.Transactions().size(), 1u);
    const CTransaction& in = *savings.Transactions()[0];
    EXPECT_EQ(out, &in);
    EXPECT_EQ(in.GetAmount(), 15002);  // 150.015 rounded away from zero
    EXPECT_EQ(in.GetStatus() & kStatusMask, kStatusCleared);
    EXPECT_EQ(in.GetPayeeName(), "Transfer");
    EXPECT_EQ(in.GetTypeId(), DepositTypeId);
    EXPECT_EQ(checking.Transactions()[0]->GetTypeId(), WithdrawalTypeId);
    // Checking started at zero and keeps its side in home currency, unconverted.
    EXPECT_EQ(checking.Header().GetCurrentBalance(), -10001);
    CheckDataSet(*set);

    struct Bad {
        const char* what;
        CAccount& from;
        CAccount& to;
        Cents amount;
    };
    // An account that the data set does not hold.
    CAccount stranger;
    const std::vector<Bad> bad = {
        {"same account", checking, checking, 100},
        {"not of this data set", stranger, savings, 100},
    };
    for (const Bad& b : bad) {
        // out is preset to a real record, so a refused call must visibly reset it to null.
        out = checking.Transactions().front().get();
        EXPECT_EQ(
            set->CreateTransfer(Day(2012, 4, 2), b.from, b.to, b.amount, false, &b.from, &out), -1)
            << b.what;
        EXPECT_EQ(out, nullptr) << b.what;
    }
    EXPECT_EQ(checking.Transactions().size(), 1u);
    EXPECT_EQ(savings.Transactions().size(), 1u);

    // Zero is booked as it stands; a negative amount moves the money the
    // other way round, each side holding a magnitude: checking gets a
    // deposit, the card a withdrawal.
    CAccount& visa = Named(*set, "Visa");
    struct Booked {
        Cents amount;
        Cents stored;
        RecordId fromType;
    };
    // 0 stays a Withdrawal of 0. -2500 turns Checking's side into a Deposit storing 2500, and the
    // balances move by the signed amount: Checking +25.00, Visa -25.00.
    for (const Booked& b : {Booked{0, 0, WithdrawalTypeId}, Booked{-2500, 2500, DepositTypeId}}) {
        SCOPED_TRACE(b.amount);
        const Cents before = checking.Header().GetCurrentBalance();
        const Cents visaBefore = visa.Header().GetCurrentBalance();
        ASSERT_EQ(
            set->CreateTransfer(Day(2012, 4, 3), checking, visa, b.amount, false, &checking, &out),
            0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetAmount(), b.stored);
        EXPECT_EQ(out->GetTypeId(), b.fromType);
        // Visa's side is reached through the link on Checking's record.
        const CTransaction* other = visa.FindTransactionById(out->GetLinkedId());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetAmount(), b.stored);
        EXPECT_NE(other->IsOutflow(), out->IsOutflow());
        EXPECT_EQ(checking.Header().GetCurrentBalance(), before - b.amount);
        EXPECT_EQ(visa.Header().GetCurrentBalance(), visaBefore + b.amount);
    }
    CheckDataSet(*set);
}

// ---------------------------------------------------------------- deletes

TEST(Accounts, DeletingATransactionTakesItsMirrors) {
    std::unique_ptr<CAccounts> set = LoadFolder(BuildFixture());
    ASSERT_TRUE(set);
    CAccount& checking = Named(*set, "Checking");
    CAccount& savings = Named(*set, "Savings");
    CAccount& visa = Named(*set, "Visa");
    const Cents checkingBalance = checking.Header().GetCurrentBalance();
    const Cents savingsBalance = savings.Header().GetCurrentBalance();

    // A copy made from a split line goes with its line, not on its own.
    ASSERT_EQ(visa.Transactions().size(), 1u);
    // Visa's only record is the split copy, so deleting it on its own is refused and it stays.
    EXPECT_EQ(set->DeleteTransaction(visa, *visa.Transactions()[0], false), -1);
    EXPECT_EQ(visa.Transactions().size(), 1u);

    const CTransaction* transfer = nullptr;
    for (const auto& t : checking.Transactions()) {
        if (t->GetCategoryId() == savings.Header().GetId())
            transfer = t.get();
    }
    ASSERT_NE(transfer, nullptr);
    // With fold both accounts keep their current balances.
    EXPECT_EQ(set->DeleteTransaction(checking, *transfer, true), 0);
    // The savings mirror goes with the checking side.
    EXPECT_TRUE(savings.Transactions().empty());
    EXPECT_EQ(checking.Header().GetCurrentBalance(), checkingBalance);
    EXPECT_EQ(savings.Header().GetCurrentBalance(), savingsBalance);

    const CTransaction* split = nullptr;
    for (const auto& t : checking.Transactions()) {
        if (t->GetCategoryId() == SplitMarkerId)
            split = t.get();
    }
    ASSERT_NE(split, nullptr);
    // Deleting the split without fold takes the Visa copy along into Visa's deleted list.
    EXPECT_EQ(set->DeleteTransaction(checking, *split, false), 0);
    EXPECT_TRUE(visa.Transactions().empty());
    EXPECT_EQ(visa.DeletedTransactions().size(), 1u);
    CheckDataSet(*set);
    // A record already in a deleted list cannot be deleted again.
    EXPECT_EQ(set->DeleteTransaction(checking, *visa.DeletedTransactions()[0], false), -1);
}

TEST(Accounts, DeletedAccountsBecomeNumberedPlaceholders) {
    const std::string folder = BuildFixture();
    std::unique_ptr<CAccounts> set = LoadFolder(folder);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Scheduled().GetCount(false), 1u);

    std::unique_ptr<CAccount> removed;
    // Checking's file is renamed to placeholder 0 and the old name disappears. The fixture's
    // scheduled item, which belongs to Checking, goes too.
    ASSERT_EQ(set->DeleteAccount(Named(*set, "Checking"), &removed), 0);
    ASSERT_TRUE(removed);
    EXPECT_EQ(GetFileNamePart(removed->GetPath()), MakePlaceholderFileName(0));
    EXPECT_EQ(set->FindAccountByName("Checking"), nullptr);
    EXPECT_EQ(set->Scheduled().GetCount(false), 0u);
    EXPECT_FALSE(FileExists(JoinPath(folder, "Checking.wqm")));

    ASSERT_EQ(set->DeleteAccount(Named(*set, "Visa"), &removed), 0);
    // The next delete takes number 1, and placeholder 0 stays on disk.
    EXPECT_EQ(GetFileNamePart(removed->GetPath()), MakePlaceholderFileName(1));
    EXPECT_TRUE(FileExists(JoinPath(folder, MakePlaceholderFileName(0))));
    EXPECT_EQ(set->GetAccountCount(), 3u);

    CAccount stranger;
    // An account outside the data set is refused and removed is left null.
    EXPECT_EQ(set->DeleteAccount(stranger, &removed), -1);
    EXPECT_FALSE(removed);

    EXPECT_EQ(LoadFolder(folder)->GetAccountCount(), 3u);
    AccountsLoadOptions include;
    include.includePlaceholders = true;
    // A normal load skips both placeholders; an including load counts them: 3 + 2 = 5.
    EXPECT_EQ(LoadFolder(folder, include)->GetAccountCount(), 5u);
}

// ---------------------------------------------------------------- scheduled

class ScheduledPosting : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before the load and cleared in TearDown, so no other test sees the fixed
        // clock.
        platform::SetClock(&clock_);
        set_ = LoadFolder(folder_);
        ASSERT_TRUE(set_);
    }
    void TearDown() override { platform::SetClock(nullptr); }

    CScheduledItem* AddItem(const RecordId& account, const RecordId& type, PalmTime due,
                            std::uint8_t mode, const char* payee) {
        // A monthly, indefinitely repeating 50.00 item whose template date and next due are the
        // same day. raw stays valid because the schedule owns the item.
        auto item = std::make_unique<CScheduledItem>();
        item->EditTemplate().SetTypeId(type);
        item->EditTemplate().SetAmount(5000);
        item->EditTemplate().SetDate(due);
        item->SetPayee(payee);
        item->SetAccountId(account);
        item->SetNextDue(due);
        item->SetFrequency(kFrequencyMonthly);
        item->SetRepeatCount(kRepeatIndefinitely);
        item->SetEnterMode(mode);
        CScheduledItem* raw = item.get();
        EXPECT_EQ(set_->Scheduled().InsertSorted(std::move(item)), 0);
        return raw;
    }

    test::FixedClock clock_;  // 15 March 2012
    // Members initialize before SetUp runs, so the folder exists when SetUp loads it.
    std::string folder_ = test::MakeTempDir("sched");
    std::unique_ptr<CAccounts> set_;
};

TEST_F(ScheduledPosting, ACheckTakesTheNextNumberAndAdvancesAfterTheSave) {
    CAccount& checking = Named(*set_, "Checking");
    // Saved so the last check number is on disk before the posts.
    checking.Header().SetLastCheckNumber(1040);
    ASSERT_EQ(checking.Save(), 0);
    CScheduledItem* item =
        AddItem(checking.Header().GetId(), CheckTypeId, Day(2012, 3, 1), 0, "Landlord");

    {
        // The account cannot be saved: nothing is entered and the
        // occurrence stays due.
        QuietSink sink;
        SetErrorSink(&sink);
        FailingWrites failing;
        CUpcomingTrans due(item->GetNextDue(), item);
        // With every write failing, the post reports an error and changes nothing: no record, the
        // old check number and the old due date.
        EXPECT_NE(set_->PostScheduledTransaction(due), 0);
        SetErrorSink(nullptr);
    }
    EXPECT_TRUE(checking.Transactions().empty());
    EXPECT_EQ(checking.Header().GetLastCheckNumber(), 1040u);
    EXPECT_EQ(item->GetNextDue(), Day(2012, 3, 1));

    CUpcomingTrans due(item->GetNextDue(), item);
    // 1040 + 1 = 1041 goes on the check and into the header, and the item moves a month to 1
    // April.
    ASSERT_EQ(set_->PostScheduledTransaction(due), 0);
    ASSERT_EQ(checking.Transactions().size(), 1u);
    EXPECT_EQ(checking.Transactions()[0]->GetCheckNumber(), 1041u);
    EXPECT_EQ(checking.Header().GetLastCheckNumber(), 1041u);
    EXPECT_NE(checking.Header().GetChangeFlags() & kChangeLastCheck, 0u);
    EXPECT_EQ(item->GetNextDue(), Day(2012, 4, 1));

    // The reload shows all three results of the post were saved.
    std::unique_ptr<CAccounts> reloaded = LoadFolder(folder_);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(Named(*reloaded, "Checking").Header().GetLastCheckNumber(), 1041u);
    EXPECT_EQ(Named(*reloaded, "Checking").Transactions().size(), 1u);
    EXPECT_EQ(reloaded->Scheduled().GetItemAt(0, false)->GetNextDue(), Day(2012, 4, 1));

    auto orphan = std::make_unique<CScheduledItem>();
    orphan->SetAccountId(NewRecordId());
    CUpcomingTrans nowhere(Day(2012, 3, 1), orphan.get());
    // An item whose account id matches no account cannot be posted.
    EXPECT_EQ(set_->PostScheduledTransaction(nowhere), -1);
}

TEST_F(ScheduledPosting, DueItemsAreEnteredOnlyByTheSeparateStep) {
    CAccount& checking = Named(*set_, "Checking");
    const RecordId savings = Named(*set_, "Savings").Header().GetId();
    CScheduledItem* salary = AddItem(checking.Header().GetId(), DepositTypeId, Day(2012, 2, 10),
                                     kEnterAutomatically, "Salary");
    // A transfer, so the mirror's account is saved too.
    salary->EditTemplate().SetCategoryId(savings);
    // Its account id matches no account.
    AddItem(NewRecordId(), DepositTypeId, Day(2012, 2, 10), kEnterAutomatically, "Gone");
    // Mode 0 is not entered by EnterDueScheduled.
    AddItem(checking.Header().GetId(), DepositTypeId, Day(2012, 2, 10), 0, "Manual");

    // Loading posts nothing.
    std::unique_ptr<CAccounts> loaded = LoadFolder(folder_);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Named(*loaded, "Checking").Transactions().empty());

    {
        QuietSink sink;
        SetErrorSink(&sink);
        FailingWrites failing;
        // Fails while writes fail, and nothing is advanced on disk.
        EXPECT_NE(loaded->EnterDueScheduled(), 0);
        SetErrorSink(nullptr);
    }
    // The schedule on disk was not advanced.
    std::unique_ptr<CAccounts> retry = LoadFolder(folder_);
    ASSERT_TRUE(retry);
    // A fresh load from the unchanged files posts both due months of Salary.
    ASSERT_EQ(retry->EnterDueScheduled(), 0);
    // 10 February and 10 March; the item of the missing account and the
    // manual one stay as they were.
    CAccount& posted = Named(*retry, "Checking");
    EXPECT_EQ(posted.Transactions().size(), 2u);
    // Savings holds the two transfer mirrors.
    EXPECT_EQ(Named(*retry, "Savings").Transactions().size(), 2u);
    CheckDataSet(*retry);

    std::unique_ptr<CAccounts> after = LoadFolder(folder_);
    ASSERT_TRUE(after);
    ExpectSameAccounts(*retry, *after);
    for (std::size_t i = 0; i < after->Scheduled().GetCount(false); ++i) {
        const CScheduledItem* item = after->Scheduled().GetItemAt(i, false);
        // Salary moved past both posts to 10 April; the other two keep 10 February.
        const PalmTime expected =
            item->GetPayee() == "Salary" ? Day(2012, 4, 10) : Day(2012, 2, 10);
        EXPECT_EQ(item->GetNextDue(), expected) << item->GetPayee();
    }
}

// ---------------------------------------------------------------- import

TEST(Accounts, ImportedTransfersMirrorTheOtherWay) {
    std::unique_ptr<CAccounts> set = LoadFolder(BuildFixture());
    ASSERT_TRUE(set);
    // Rate 0.5, so a home amount becomes half in the card's currency.
    const CurrencyId rate = AddCurrency(*set, "HLF", 0.5);
    CAccount& checking = Named(*set, "Checking");
    CAccount& savings = Named(*set, "Savings");
    CAccount& card = Named(*set, "Mastercard");
    card.Header().SetCurrencyId(rate);
    const std::size_t savingsBefore = savings.Transactions().size();

    // An inflow type other than Deposit: its mirror goes out.
    ImportRecord payment;
    payment.id = checking.Transactions()[0]->GetId();  // already in use
    payment.date = Day(2012, 5, 1);
    payment.amount = 3000;
    payment.typeId = PaymentTypeId;
    // An accepted status value; the record comes out cleared, as checked below.
    payment.status = 1;
    payment.payee = "Refund from savings";
    payment.categoryId = savings.Header().GetId();
    ASSERT_EQ(set->AddImportedTransaction(checking, payment), 0);
    const CTransaction* in = nullptr;
    for (const auto& t : checking.Transactions()) {
        if (t->GetPayeeName() == "Refund from savings")
            in = t.get();
    }
    ASSERT_NE(in, nullptr);
    // The id already in use is replaced by a new one.
    EXPECT_NE(in->GetId(), payment.id);
    EXPECT_EQ(in->GetStatus() & kStatusMask, kStatusCleared);
    ASSERT_EQ(savings.Transactions().size(), savingsBefore + 1);
    const CTransaction* out = savings.FindTransactionById(in->GetLinkedId());
    ASSERT_NE(out, nullptr);
    // Payment is an inflow, so its savings mirror is an outflow.
    EXPECT_TRUE(out->IsOutflow());

    // A split with a transfer line into another currency.
    ImportRecord split;
    split.id = NewRecordId();
    split.date = Day(2012, 5, 2);
    split.amount = 9000;
    split.typeId = WithdrawalTypeId;
    split.payee = "Store";
    split.categoryId = SplitMarkerId;
    // Lines of 5000 and 4000 add up to the 9000 total.
    split.splits[0] = {RecordId::Fixed(0x6B), kNoneId, 5000, "food"};
    split.splits[1] = {card.Header().GetId(), PersonalClassId, 4000, "to the card"};
    ASSERT_EQ(set->AddImportedTransaction(checking, split), 0);
    const CTransaction* parent = checking.FindTransactionById(split.id);
    ASSERT_NE(parent, nullptr);
    const CTransaction* line = card.FindTransactionById(parent->GetSplitLinkedId(1));
    ASSERT_NE(line, nullptr);
    // The 4000 line at rate 0.5 is 2000 on the card, booked as an inflow. The copy keeps the line
    // index, memo and class.
    EXPECT_EQ(line->GetAmount(), 2000);
    EXPECT_FALSE(line->IsOutflow());
    EXPECT_EQ(line->GetSplitIndex(), 1);
    EXPECT_EQ(line->GetMemo(), "to the card");
    EXPECT_EQ(line->GetClassId(), PersonalClassId);
    EXPECT_EQ(line->GetPayeeName(), "Transfer");
    ASSERT_EQ(checking.Save(), 0);
    CheckDataSet(*set);

    ImportRecord badStatus = payment;
    badStatus.status = 4;
    // The same record with status 4 is refused.
    EXPECT_EQ(set->AddImportedTransaction(checking, badStatus), -1);
}

}  // namespace
}  // namespace tallowmere
