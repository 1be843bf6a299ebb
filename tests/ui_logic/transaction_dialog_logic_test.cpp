/*
 * Exercises TransactionDialogLogic, the logic behind the transaction dialog, on a TransactionWorld
 * fixture holding Checking, Savings and Visa accounts, with doubles for messages, sub-dialogs and
 * the host. Each test opens the logic on an account, optionally on a stored transaction or in
 * record mode, edits the TransactionForm fields as a user would, then calls Ok, Delete, Purge or
 * an event handler. Checks cover the returned DialogStep, the message ids shown, the objects in
 * memory and, by reloading the data set from its folder or comparing file bytes, what reached
 * disk. Every Open builds a fresh logic object and destroys the previous one, so tests take Form()
 * again after each Open.
 */
#include "ui/logic/transaction_dialog_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "model/list_file_names.h"
#include "support/test_env.h"
#include "ui_logic/transaction_dialog_fixture.h"

namespace tallowmere::ui {
namespace {

using test::At;

// The logic is given references into world; declared last, it is destroyed before the world it
// refers to.
class TransactionDialogLogicTest : public ::testing::Test {
  protected:
    TransactionDialogLogicTest() : world("trans") {}

    // A dialog on target for stored (none: a new transaction).
    TransactionDialogLogic& Open(CAccount& target, const CTransaction* stored = nullptr,
                                 bool recordMode = false) {
        logic = std::make_unique<TransactionDialogLogic>(*world.set, target, stored, messages,
                                                         dialogs, &host);
        logic->SetRecordMode(recordMode);
        logic->Open();
        return *logic;
    }
    // Forms pick the type by position in TypeEntries, so tests turn a type id into its index; -1
    // when the id has no entry.
    int TypeIndex(const RecordId& id) const {
        for (std::size_t i = 0; i < logic->TypeEntries().size(); ++i) {
            if (logic->TypeEntries()[i].id == id)
                return static_cast<int>(i);
        }
        return -1;
    }
    // A new Checking withdrawal ready for OK.
    TransactionForm& NewWithdrawal(const char* amount = "12.00") {
        TransactionForm& f = Open(*world.checking).Form();
        f.typeIndex = TypeIndex(WithdrawalTypeId);
        f.amount = amount;
        return f;
    }
    // Linear search of the account's list 0, returning the first match; saved rows are found by
    // memo because the test does not know their ids.
    CTransaction* FindByMemo(const CAccount& account, const std::string& memo) const {
        for (int i = 0; i < account.CountTransactions(0); ++i) {
            CTransaction* t = account.GetTransactionAt(0, i);
            if (t->GetMemo() == memo)
                return t;
        }
        return nullptr;
    }

    test::TransactionWorld world;
    test::AnsweringMessages messages;
    test::ScriptedSubDialogs dialogs;
    test::CountingHost host;
    std::unique_ptr<TransactionDialogLogic> logic;
};

// ---------------------------------------------------------------- opening

TEST_F(TransactionDialogLogicTest, OpensANewTransactionOnTheGivenAccount) {
    struct Case {
        const char* name;
        CAccount* account;
        PalmTime remembered;
        RecordId type;
        std::string check;
    };
    // Checking's last check number is 1040, so a new check there is offered 1041; Savings offers 1
    // and opens as a deposit.
    const Case cases[] = {
        {"checking, no remembered date", world.checking, 0, WithdrawalTypeId, "1041"},
        {"checking, remembered date", world.checking, At(2011, 7, 4, 8, 0, 1), WithdrawalTypeId,
         "1041"},
        {"savings", world.savings, 0, DepositTypeId, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A remembered entry date of 0 means none, and the fixture clock's 2012-03-15 10:30 is
        // used instead.
        world.set->SetEntryDate(c.remembered);
        const TransactionForm& f = Open(*c.account).Form();
        const PalmTime expected = c.remembered != 0 ? c.remembered : At(2012, 3, 15, 10, 30);
        // The form holds the day alone; the working copy keeps the full time of day.
        EXPECT_EQ(f.day, PalmTimeDayBound(expected, 1));
        EXPECT_EQ(logic->WorkingCopy().GetDate(), expected);
        EXPECT_EQ(f.typeIndex, TypeIndex(c.type));
        EXPECT_EQ(f.checkShown, c.type == CheckTypeId);
        EXPECT_EQ(f.checkNumber, c.check);
        EXPECT_EQ(f.amount, "");
        EXPECT_FALSE(f.deleteShown);
        EXPECT_EQ(f.okText, "OK");
        EXPECT_TRUE(f.categoryEnabled);
        // The account itself is no transfer target.
        const auto& entries = logic->CategoryEntries();
        // The account being edited is left out of the transfer targets.
        EXPECT_EQ(std::count(entries.begin(), entries.end(), c.account->GetTransferLabel()), 0);
        EXPECT_EQ(logic->WorkingCopy().GetSourceCurrency(), c.account->Header().GetCurrencyId());
    }
}

TEST_F(TransactionDialogLogicTest, OpensAStoredTransactionAndARecordModeCopy) {
    CTransaction* transfer = world.InChecking(world.transferId);
    // Cleared shows as status index 1; another test shows index 2 stored as reconciled.
    transfer->SetStatus(kStatusCleared);
    const TransactionForm& f = Open(*world.checking, transfer).Form();
    EXPECT_EQ(f.amount, "50.00");
    EXPECT_EQ(f.category, "[Savings]");
    EXPECT_EQ(f.payee, "To savings");
    EXPECT_EQ(f.status, 1);
    EXPECT_FALSE(f.checkShown);
    EXPECT_TRUE(f.deleteShown);
    EXPECT_EQ(f.okText, "OK");

    // A split shows the -SPLIT- marker and locks the category field.
    const TransactionForm& split = Open(*world.checking, world.InChecking(world.splitId)).Form();
    EXPECT_EQ(split.category, "-SPLIT-");
    EXPECT_FALSE(split.categoryEnabled);
    EXPECT_TRUE(logic->IsSplit());
    EXPECT_EQ(logic->CategoryIcon(), kSplitIcon);

    // Record mode: the check is numbered as a new one and the copy's date
    // stands; Delete and Purge have nothing to act on.
    CTransaction occurrence;
    // Check number 0 in a record-mode copy is replaced by the next free number, 1041, while the
    // copy's own date is kept.
    occurrence.SetTypeId(CheckTypeId);
    occurrence.SetCheckNumber(0);
    occurrence.SetAmount(2500);
    occurrence.SetDate(At(2012, 4, 1, 10, 30));
    const TransactionForm& r = Open(*world.checking, &occurrence, true).Form();
    EXPECT_EQ(r.checkNumber, "1041");
    EXPECT_TRUE(r.checkShown);
    EXPECT_EQ(r.day, At(2012, 4, 1));
    EXPECT_EQ(r.amount, "25.00");
    EXPECT_FALSE(r.deleteShown);
    EXPECT_EQ(r.okText, "Record");
    EXPECT_EQ(logic->Delete(), DialogStep::Stay(0, false));
    EXPECT_EQ(logic->Purge(), DialogStep::Stay(0, false));
}

TEST_F(TransactionDialogLogicTest, TypeEntriesCutTheNumberSignAndKeepATypeTheListLacks) {
    Open(*world.checking);
    // At least seven types, the first shown as "Check " with its number sign removed and the space
    // before it kept.
    ASSERT_GE(logic->TypeEntries().size(), 7u);
    EXPECT_EQ(logic->TypeEntries()[0].text, "Check ");

    // A type the list lacks gets an entry of its own behind the list's,
    // named by the built-in type or by its direction.
    CTransactionTypesList& types = world.set->TransactionTypes();
    // Deletes from the head until one live type is left; each case's type is then absent from the
    // list, so each open must add an entry of its own.
    while (types.GetCount(false) > 1) {
        auto pos = types.GetHeadPosition(false);
        ASSERT_EQ(types.DeleteItem(types.GetNextLive(pos, false)), 0);
    }
    struct Case {
        RecordId type;
        const char* text;
    };
    const Case cases[] = {{RecordId::Fixed(0x80F0), "Withdrawal"},
                          {RecordId::Fixed(0x00F0), "Deposit"},
                          {DepositTypeId, "Deposit"},
                          {CheckTypeId, "Check "},
                          {kNoneId, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTransaction stored;
        stored.SetTypeId(c.type);
        const TransactionForm& f = Open(*world.checking, &stored, true).Form();
        // The one list entry plus the added one, and the added entry is the one selected.
        ASSERT_EQ(logic->TypeEntries().size(), 2u);
        EXPECT_EQ(logic->TypeEntries()[1].id, c.type);
        EXPECT_EQ(logic->TypeEntries()[1].text, c.text);
        EXPECT_EQ(f.typeIndex, 1);
        // Adding the entry for the dialog does not put the type back into the data set's list.
        EXPECT_EQ(types.GetCount(false), 1u);
    }
}

// ---------------------------------------------------------------- payee memory

TEST_F(TransactionDialogLogicTest, PayeeTabFillsOnlyAnEmptyAmountFromAKnownPayee) {
    struct Case {
        const char* payee;
        const char* amount;
        bool fills;
    };
    // The payee matches regardless of case and fills only when the amount is empty; an unknown or
    // empty payee fills nothing.
    const Case cases[] = {
        {"Grocer", "", true},  {"gROCER", "", true}, {"Grocer", "3.00", false},
        {"Nobody", "", false}, {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.payee) + "/" + c.amount);
        TransactionForm& f = Open(*world.checking).Form();
        f.payee = c.payee;
        f.amount = c.amount;
        TransactionEvent event;
        // The return value says whether anything was filled; focus moves to the amount only then.
        EXPECT_EQ(logic->OnPayeeTab(&event), c.fills);
        if (c.fills) {
            EXPECT_EQ(event.focusId, kTransAmount);
            // Grocer's memory: 42.50 as a withdrawal, category Groceries, class Business.
            EXPECT_EQ(f.amount, "42.50");
            EXPECT_EQ(f.typeIndex, TypeIndex(WithdrawalTypeId));
            EXPECT_FALSE(f.checkShown);
            EXPECT_EQ(f.category, "Groceries");
            EXPECT_EQ(f.classText, "Business");
        } else {
            EXPECT_EQ(event.focusId, 0);
            EXPECT_EQ(f.amount, c.amount);
            EXPECT_EQ(f.category, "");
        }
    }
}

TEST_F(TransactionDialogLogicTest, PayeeWithMemorisedSplitsFillsTheTenLines) {
    TransactionForm& f = Open(*world.checking).Form();
    f.payee = "Utility Co";
    // A null event is accepted when the caller wants no focus change.
    EXPECT_TRUE(logic->OnPayeeTab(nullptr));
    EXPECT_EQ(f.category, "-SPLIT-");
    EXPECT_FALSE(f.categoryEnabled);
    EXPECT_TRUE(logic->IsSplit());
    EXPECT_EQ(f.amount, "90.00");
    EXPECT_TRUE(f.checkShown);
    const CTransaction& w = logic->WorkingCopy();
    EXPECT_EQ(w.GetCategoryId(), SplitMarkerId);
    EXPECT_EQ(w.GetSplitCategoryId(1), world.auto_fuel);
    EXPECT_EQ(w.GetSplitClassId(2), PersonalClassId);
    EXPECT_EQ(w.GetSplitAmount(2), 5000);

    // Saved as typed, the split lines go with it.
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    CTransaction* added = FindByMemo(*world.checking, "");
    ASSERT_NE(added, nullptr);
}

TEST_F(TransactionDialogLogicTest, ChoosingAPayeeWithAnAmountFillsOnlyAnEmptyCategory) {
    // Index of Grocer in the current logic's payee list, looked up anew after each Open.
    const auto grocer = [this] {
        const auto& entries = logic->PayeeEntries();
        return static_cast<int>(std::find(entries.begin(), entries.end(), "Grocer") -
                                entries.begin());
    };
    TransactionForm& f = Open(*world.checking).Form();
    // With an amount typed, choosing a payee keeps that amount and leaves focus alone (0), but
    // fills the empty category and class.
    f.amount = "3.00";
    EXPECT_EQ(logic->OnPayeeChosen(grocer()).focusId, 0);
    EXPECT_EQ(f.payee, "Grocer");
    EXPECT_EQ(f.amount, "3.00");
    EXPECT_EQ(f.category, "Groceries");
    EXPECT_EQ(f.classText, "Business");

    TransactionForm& g = Open(*world.checking).Form();
    g.amount = "3.00";
    // A category already typed is kept, and the class is then left empty too.
    g.category = "Auto:Fuel";
    logic->OnPayeeChosen(grocer());
    EXPECT_EQ(g.category, "Auto:Fuel");
    EXPECT_EQ(g.classText, "");

    TransactionForm& h = Open(*world.checking).Form();
    // With no amount, the remembered 42.50 is filled and focus goes to the amount.
    EXPECT_EQ(logic->OnPayeeChosen(grocer()).focusId, kTransAmount);
    EXPECT_EQ(h.amount, "42.50");
}

// ---------------------------------------------------------------- check numbers

TEST_F(TransactionDialogLogicTest, OnlyTheCheckTypeShowsAndStoresANumber) {
    CTransactionTypesList& types = world.set->TransactionTypes();
    // A numbered debit type other than Check, to show that numbering alone does not give a row a
    // check number.
    auto numbered = std::make_unique<CTransactionType>();
    numbered->SetName("Voucher #");
    numbered->SetDebit(true);
    numbered->SetNumbered(true);
    const RecordId voucher = numbered->GetId();
    ASSERT_EQ(types.AddSorted(std::move(numbered)), 0);

    TransactionForm& f = Open(*world.checking).Form();
    EXPECT_FALSE(f.checkShown);
    f.typeIndex = TypeIndex(CheckTypeId);
    logic->OnTypeChanged();
    EXPECT_TRUE(f.checkShown);
    EXPECT_EQ(f.checkNumber, "1041");
    f.typeIndex = TypeIndex(voucher);
    logic->OnTypeChanged();
    EXPECT_FALSE(f.checkShown);
    f.amount = "1.00";
    f.memo = "voucher";
    // Saved as a voucher, the row has check number 0 and Checking's last check number stays 1040.
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    CTransaction* t = FindByMemo(*world.checking, "voucher");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCheckNumber(), 0u);
    EXPECT_EQ(world.checking->Header().GetLastCheckNumber(), 1040u);
}

TEST_F(TransactionDialogLogicTest, TheLastCheckNumberOnlyMovesOnward) {
    struct Case {
        const char* number;
        std::uint32_t last;
    };
    // Last number after each save: 1041 raises it from 1040, 1100 raises it, 17 leaves 1100, and a
    // repeated 1100 leaves it as is; each row still stores its own number.
    const Case cases[] = {{"1041", 1041}, {"1100", 1100}, {"17", 1100}, {"1100", 1100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        TransactionForm& f = Open(*world.checking).Form();
        f.typeIndex = TypeIndex(CheckTypeId);
        f.checkNumber = c.number;
        f.amount = "1.00";
        f.memo = c.number;
        EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
        EXPECT_EQ(world.checking->Header().GetLastCheckNumber(), c.last);
        CTransaction* t = FindByMemo(*world.checking, c.number);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetCheckNumber(), static_cast<std::uint32_t>(std::stoul(c.number)));
    }
    // Editing an old check, even only its memo, keeps the last number.
    CTransaction* old = FindByMemo(*world.checking, "17");
    // The check numbered 17, found by the memo it was saved with.
    TransactionForm& f = Open(*world.checking, old).Form();
    EXPECT_EQ(f.checkNumber, "17");
    f.memo = "old check";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.checking->Header().GetLastCheckNumber(), 1100u);
    // The header reached the file.
    std::unique_ptr<CAccounts> reloaded = test::LoadDefaultDataSet("unused");
    ASSERT_EQ(CAccounts::LoadInto(reloaded, world.set->GetFolder(), {}), 0);
    EXPECT_EQ(reloaded->FindAccountByName("Checking")->Header().GetLastCheckNumber(), 1100u);
}

TEST_F(TransactionDialogLogicTest, ACheckNumberMustBeAWholeNumberInRange) {
    // Refused: a sign, letters, trailing junk, empty text, 2147483648 and a number far beyond it;
    // 2147483647, the largest 32-bit signed value, is accepted below.
    for (const char* text : {"-5", "abc", "12x", "", "2147483648", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        messages.ids.clear();
        TransactionForm& f = Open(*world.checking).Form();
        f.typeIndex = TypeIndex(CheckTypeId);
        f.checkNumber = text;
        f.amount = "1.00";
        // Focus returns to the check number field and only the enter-a-whole-number message is
        // shown.
        EXPECT_EQ(logic->Ok(), DialogStep::Stay(kTransCheckNumber, true));
        EXPECT_EQ(messages.ids, std::vector<int>{kStringEnterInteger});
    }
    TransactionForm& f = Open(*world.checking).Form();
    f.typeIndex = TypeIndex(CheckTypeId);
    f.checkNumber = "2147483647";
    f.amount = "1.00";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    // The largest accepted number becomes the new last check number.
    EXPECT_EQ(world.checking->Header().GetLastCheckNumber(), 2147483647u);
}

// ---------------------------------------------------------------- validation

TEST_F(TransactionDialogLogicTest, AmountsAreCheckedAndParsedLeniently) {
    struct Case {
        const char* text;
        int message;  // 0: accepted
        Cents stored;
        RecordId type = WithdrawalTypeId;
    };
    // A negative withdrawal is stored as the deposit it means.
    const Case cases[] = {
        {"", kStringNeedAmount, 0},
        {"   ", kStringNeedAmount, 0},
        {"72057594037927936.99", 0, 7205759403792793699},
        {"-72057594037927936.99", 0, 7205759403792793699, DepositTypeId},
        {"72057594037927937", kStringBadAmount, 0},
        {"-72057594037927937", kStringBadAmount, 0},
        {"1234567890123456789012345", kStringBadAmount, 0},
        {"$1,234.56", 0, 123456},
        {"12abc", 0, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages.ids.clear();
        // File bytes taken before Ok, compared afterwards to show a refused amount wrote nothing.
        const std::string before = world.File(*world.checking);
        TransactionForm& f = NewWithdrawal(c.text);
        f.memo = c.text;
        const DialogStep step = logic->Ok();
        if (c.message != 0) {
            EXPECT_EQ(step, DialogStep::Stay(kTransAmount, true));
            EXPECT_EQ(messages.ids, std::vector<int>{c.message});
            EXPECT_TRUE(world.File(*world.checking) == before);
            // The typed text is left as it was for the user to correct.
            EXPECT_EQ(f.amount, c.text);
        } else {
            EXPECT_EQ(step, DialogStep::Close(1));
            CTransaction* t = FindByMemo(*world.checking, c.text);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->GetAmount(), c.stored);
            EXPECT_EQ(t->GetTypeId(), c.type);
        }
    }
}

TEST_F(TransactionDialogLogicTest, ARefusedCategoryOrClassMakesNothing) {
    struct Case {
        const char* category;
        const char* classText;
        int message;
        int focus;
    };
    // Each case is refused at its own field: a slash in a category or class name, the reserved
    // -SPLIT-, an unknown account in brackets, and a transfer to the account itself, matched
    // regardless of case.
    const Case cases[] = {
        {"Hobbies/Models", "", kStringBadCategoryName, kTransCategory},
        {"-SPLIT-", "", kStringBadCategoryName, kTransCategory},
        {"Hobbies:Models", "Bad/Class", kStringBadClassName, kTransClass},
        {"[Nope]", "NewClass", kStringBadAccountName, kTransCategory},
        {"[checking]", "NewClass", kStringSameAccount, kTransCategory},
    };
    const std::string folder = world.set->GetFolder() + "/";
    const std::string categories = test::ReadFileBytes(folder + kCategoriesListFile);
    const std::string classes = test::ReadFileBytes(folder + kClassListFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        messages.ids.clear();
        // Cleared so a refused Ok can be seen not to have remembered an entry date.
        world.set->SetEntryDate(0);
        const std::string account = world.File(*world.checking);
        TransactionForm& f = Open(*world.checking).Form();
        f.payee = "Somebody New";
        f.amount = "5.00";
        f.category = c.category;
        f.classText = c.classText;
        // Ok is refused before anything is created: category list, class list, account file, entry
        // date, payee and last check number all stay as they were.
        EXPECT_EQ(logic->Ok(), DialogStep::Stay(c.focus, true));
        EXPECT_EQ(messages.ids, std::vector<int>{c.message});
        EXPECT_TRUE(test::ReadFileBytes(folder + kCategoriesListFile) == categories);
        EXPECT_TRUE(test::ReadFileBytes(folder + kClassListFile) == classes);
        EXPECT_TRUE(world.File(*world.checking) == account);
        EXPECT_EQ(world.set->GetEntryDate(), 0u);
        EXPECT_EQ(world.set->Payees().FindByName("Somebody New"), nullptr);
        EXPECT_EQ(world.checking->Header().GetLastCheckNumber(), 1040u);
    }
}

TEST_F(TransactionDialogLogicTest, MissingCategoryAndClassAreMadeWhenOkGoesThrough) {
    TransactionForm& f = NewWithdrawal("8.00");
    f.category = "Hobbies:Models";
    f.classText = "Travel";
    f.memo = "models";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    // The category Ok should have created; its id must match the saved row's.
    const RecordId models = world.set->Categories().FindOrCreateByPath("Hobbies:Models", false);
    RecordId travel;
    ASSERT_TRUE(world.set->Classes().FindIdByName("Travel", travel));
    ASSERT_FALSE(models.IsNull());
    CTransaction* t = FindByMemo(*world.checking, "models");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCategoryId(), models);
    EXPECT_EQ(t->GetClassId(), travel);
}

// ---------------------------------------------------------------- saving

TEST_F(TransactionDialogLogicTest, AnUnchangedOkWritesNothing) {
    const std::string path = world.checking->GetPath();
    // The modification time shows the file was not rewritten at all, not merely rewritten with
    // equal bytes.
    const auto mtime = std::filesystem::last_write_time(path);
    const std::string before = world.File(*world.checking);
    CTransaction* transfer = world.InChecking(world.transferId);
    // A marked row stays marked.
    transfer->SetStatus(kStatusCleared | kStatusMarked);
    Open(*world.checking, transfer);
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_TRUE(world.File(*world.checking) == before);
    EXPECT_EQ(std::filesystem::last_write_time(path), mtime);
    EXPECT_EQ(transfer->GetStatus(), kStatusCleared | kStatusMarked);
    // The host is asked for no refresh when nothing changed.
    EXPECT_EQ(host.refreshes, 0);

    // A change of status takes the mark away; other status bits stay.
    transfer->SetStatus(kStatusCleared | kStatusMarked | 0x04);
    // Status index 2 stores kStatusReconciled.
    Open(*world.checking, transfer).Form().status = 2;
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.InChecking(world.transferId)->GetStatus(), kStatusReconciled | 0x04);
}

TEST_F(TransactionDialogLogicTest, ANewTransferIsAddedWithItsMirrorAndSaved) {
    TransactionForm& f = NewWithdrawal("75.00");
    // Lower-case payee and account: the saved row takes the existing payee's spelling, and
    // [savings] resolves to the Savings account.
    f.payee = "grocer";
    f.category = "[savings]";
    f.memo = "to savings";
    const PalmTime day = f.day;
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    // A saved change asks the host for one refresh.
    EXPECT_EQ(host.refreshes, 1);

    std::unique_ptr<CAccounts> loaded;
    // Reloaded from disk so the links and amounts checked are the saved ones.
    ASSERT_EQ(CAccounts::LoadInto(loaded, world.set->GetFolder(), {}), 0);
    const CTransaction* t = FindByMemo(*loaded->FindAccountByName("Checking"), "to savings");
    const CTransaction* m = FindByMemo(*loaded->FindAccountByName("Savings"), "to savings");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(t->GetPayeeName(), "Grocer");  // the payee's own spelling
    EXPECT_EQ(t->GetCategoryId(), world.savings->Header().GetId());
    EXPECT_EQ(t->GetLinkedId(), m->GetId());
    EXPECT_EQ(m->GetLinkedId(), t->GetId());
    EXPECT_EQ(m->GetAmount(), 7500);
    // The fixture clock reads 10:30, so a new row on day d is stored at d + 10 h 30 min; the entry
    // date is then 10:30:01, and the next new transaction opens on the same day at that time.
    const PalmTime date = day + 10 * 3600 + 30 * 60;
    EXPECT_EQ(t->GetDate(), date);
    // The next new transaction starts a second later; the payee remembers.
    EXPECT_EQ(world.set->GetEntryDate(), date + 1);
    EXPECT_EQ(loaded->Payees().FindByName("Grocer")->GetAmount(), 7500);
    EXPECT_EQ(Open(*world.checking).Form().day, day);
    EXPECT_EQ(logic->WorkingCopy().GetDate(), date + 1);
}

TEST_F(TransactionDialogLogicTest, EditingATransferKeepsItsMirrorInStep) {
    CTransaction* transfer = world.InChecking(world.transferId);
    TransactionForm& f = Open(*world.checking, transfer).Form();
    f.amount = "60.00";
    // Changing the amount to 60.00 must rewrite the mirror to 6000 cents without adding a second
    // one.
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    std::unique_ptr<CAccounts> loaded;
    ASSERT_EQ(CAccounts::LoadInto(loaded, world.set->GetFolder(), {}), 0);
    const CAccount& savings = *loaded->FindAccountByName("Savings");
    const CTransaction* t =
        loaded->FindAccountByName("Checking")->FindTransactionById(world.transferId);
    ASSERT_NE(t, nullptr);
    const CTransaction* m = savings.FindTransactionById(t->GetLinkedId());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetAmount(), 6000);
    EXPECT_EQ(savings.CountTransactions(0), 1);
}

TEST_F(TransactionDialogLogicTest, DatesKeepTheStoredTimeOnTheSameDay) {
    CTransaction* transfer = world.InChecking(world.transferId);  // 2012-03-01 09:00
    // Keeping the day keeps the stored 09:00; moving to another day below takes the clock's 10:30.
    Open(*world.checking, transfer).Form().memo = "same day";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.InChecking(world.transferId)->GetDate(), At(2012, 3, 1, 9));

    Open(*world.checking, world.InChecking(world.transferId)).Form().day = At(2012, 3, 5);
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.InChecking(world.transferId)->GetDate(), At(2012, 3, 5, 10, 30));
    // Editing sets no remembered date.
    EXPECT_EQ(world.set->GetEntryDate(), 0u);

    // The remembered second rolls over to the next day.
    world.clock.now = {2012, 3, 15, 23, 59, 59};
    NewWithdrawal().memo = "late";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.set->GetEntryDate(), At(2012, 3, 16));
    EXPECT_EQ(Open(*world.checking).Form().day, At(2012, 3, 16));
}

TEST_F(TransactionDialogLogicTest, RecordModeAddsIntoTheGivenAccountEvenUnchanged) {
    // Record mode adds a row to the account given, here Savings, with the copy's own 07:00 date
    // and no remembered entry date.
    const int before = world.savings->CountTransactions(0);
    CTransaction occurrence;
    occurrence.SetTypeId(DepositTypeId);
    occurrence.SetAmount(2500);
    occurrence.SetDate(At(2012, 4, 1, 7));
    occurrence.SetMemo("interest");
    Open(*world.savings, &occurrence, true);
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.savings->CountTransactions(0), before + 1);
    CTransaction* t = FindByMemo(*world.savings, "interest");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetDate(), At(2012, 4, 1, 7));
    EXPECT_EQ(FindByMemo(*world.checking, "interest"), nullptr);
    EXPECT_EQ(world.set->GetEntryDate(), 0u);
    std::unique_ptr<CAccounts> loaded;
    ASSERT_EQ(CAccounts::LoadInto(loaded, world.set->GetFolder(), {}), 0);
    EXPECT_NE(FindByMemo(*loaded->FindAccountByName("Savings"), "interest"), nullptr);
}

TEST_F(TransactionDialogLogicTest, EditingInAnotherAccountSavesThatAccount) {
    // The mirror of the transfer, opened from Savings (as a report row is).
    const RecordId mirrorId = world.InChecking(world.transferId)->GetLinkedId();
    CTransaction* mirror = world.savings->FindTransactionById(mirrorId);
    ASSERT_NE(mirror, nullptr);
    TransactionForm& f = Open(*world.savings, mirror).Form();
    // Opened from Savings, the mirror names Checking as its category and Savings is not offered.
    EXPECT_EQ(f.category, "[Checking]");
    EXPECT_EQ(
        std::count(logic->CategoryEntries().begin(), logic->CategoryEntries().end(), "[Savings]"),
        0);
    f.memo = "from savings";
    // Ok saves Savings, carries the memo over to the Checking side, and keeps the link without
    // adding a row.
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    std::unique_ptr<CAccounts> loaded;
    ASSERT_EQ(CAccounts::LoadInto(loaded, world.set->GetFolder(), {}), 0);
    EXPECT_EQ(loaded->FindAccountByName("Savings")->FindTransactionById(mirrorId)->GetMemo(),
              "from savings");
    EXPECT_EQ(
        loaded->FindAccountByName("Checking")->FindTransactionById(world.transferId)->GetMemo(),
        "from savings");
    EXPECT_EQ(loaded->FindAccountByName("Savings")->CountTransactions(0), 1);
    EXPECT_EQ(
        loaded->FindAccountByName("Checking")->FindTransactionById(world.transferId)->GetLinkedId(),
        mirrorId);
}

TEST_F(TransactionDialogLogicTest, ACopyOfASplitLineIsChangedOnlyAtItsSource) {
    // The Visa row made from a line of the Checking split; purging that split later removes it
    // too.
    CTransaction* copy = world.SplitCopyInVisa();
    ASSERT_NE(copy, nullptr);
    const RecordId id = copy->GetId();
    const std::string before = world.File(*world.visa);

    Open(*world.visa, copy).Form().memo = "changed";
    // Ok, Delete and Purge are all refused, each with a message to act at the source, and the Visa
    // file keeps its bytes.
    EXPECT_EQ(logic->Ok(), DialogStep::Stay(kTransAmount, true));
    EXPECT_EQ(logic->Delete(), DialogStep::Stay(0, false));
    EXPECT_EQ(logic->Purge(), DialogStep::Stay(0, false));
    EXPECT_EQ(messages.ids, (std::vector<int>{kStringChangeAtSource, kStringDeleteAtSource,
                                              kStringDeleteAtSource}));
    EXPECT_TRUE(world.File(*world.visa) == before);
    EXPECT_NE(world.visa->FindTransactionById(id), nullptr);
    EXPECT_NE(world.InChecking(world.splitId), nullptr);
}

TEST_F(TransactionDialogLogicTest, DeleteAndPurgeAskAndTakeTheMirrorWithThem) {
    const Cents opening = world.checking->Header().GetOpeningBalance();
    // Answered No first: Delete asks once, with No as the default, and keeps the transfer.
    messages.yes = false;
    Open(*world.checking, world.InChecking(world.transferId));
    EXPECT_EQ(logic->Delete(), DialogStep::Stay(0, false));
    ASSERT_EQ(messages.requests.size(), 1u);
    EXPECT_EQ(messages.requests[0].stringId, kStringAskDelete);
    EXPECT_EQ(messages.requests[0].defaultAnswer, Answer::kNo);
    EXPECT_NE(world.InChecking(world.transferId), nullptr);

    messages.yes = true;
    // Answered Yes, the transfer and its mirror go and the opening balance is untouched.
    EXPECT_EQ(logic->Delete(), DialogStep::Close(kTransactionGone));
    EXPECT_EQ(world.InChecking(world.transferId), nullptr);
    EXPECT_EQ(world.savings->CountTransactions(0), 0);
    EXPECT_EQ(world.checking->Header().GetOpeningBalance(), opening);

    Open(*world.checking, world.InChecking(world.splitId));
    // Purge asks its own question, removes the split and its Visa copy, and lowers the opening
    // balance by 7000 cents.
    EXPECT_EQ(logic->Purge(), DialogStep::Close(kTransactionGone));
    EXPECT_EQ(messages.requests.back().stringId, kStringAskPurge);
    EXPECT_EQ(world.InChecking(world.splitId), nullptr);
    EXPECT_EQ(world.SplitCopyInVisa(), nullptr);
    EXPECT_EQ(world.checking->Header().GetOpeningBalance(), opening - 7000);
    // One refresh each for the delete and the purge; the declined Delete asked for none.
    EXPECT_EQ(host.refreshes, 2);
}

TEST_F(TransactionDialogLogicTest, AFailedSaveIsShown) {
    // The mirror cannot be saved: nothing is added and the dialog stays.
    world.savings->SetDoNotSave(true);
    TransactionForm& mirrored = NewWithdrawal();
    mirrored.category = "[Savings]";
    mirrored.memo = "mirror fails";
    mirrored.payee = "Nobody Yet";
    // Focus goes to the amount and message 185 is shown; no row, entry date or payee is left
    // behind.
    EXPECT_EQ(logic->Ok(), DialogStep::Stay(kTransAmount, false));
    EXPECT_EQ(messages.ids, std::vector<int>{185});
    EXPECT_EQ(FindByMemo(*world.checking, "mirror fails"), nullptr);
    EXPECT_EQ(FindByMemo(*world.savings, "mirror fails"), nullptr);
    EXPECT_EQ(world.set->GetEntryDate(), 0u);
    EXPECT_EQ(world.set->Payees().FindByName("Nobody Yet"), nullptr);
    // Savings saves again so the following steps fail only on Checking.
    world.savings->SetDoNotSave(false);

    messages.ids.clear();
    world.checking->SetDoNotSave(true);
    NewWithdrawal().memo = "unsaved";
    // When only the edited account fails to save, the dialog still closes after showing message
    // 185.
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(messages.ids, std::vector<int>{185});
    // In memory it stands, as the register shows it.
    EXPECT_NE(FindByMemo(*world.checking, "unsaved"), nullptr);

    messages.ids.clear();
    // An edit and a confirmed delete that cannot be saved show message 185 too, the delete's after
    // its question.
    Open(*world.checking, world.InChecking(world.transferId)).Form().memo = "edit";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(messages.ids, std::vector<int>{185});

    messages.ids.clear();
    Open(*world.checking, world.InChecking(world.transferId));
    EXPECT_EQ(logic->Delete(), DialogStep::Close(kTransactionGone));
    EXPECT_EQ(messages.ids, (std::vector<int>{kStringAskDelete, 185}));
}

TEST_F(TransactionDialogLogicTest, AnEmptyPayeeIsNotMemorised) {
    // Counted before and after to show no payee was added.
    const std::size_t payees = world.set->Payees().GetCount(false);
    NewWithdrawal().payee = "";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    EXPECT_EQ(world.set->Payees().GetCount(false), payees);
    EXPECT_EQ(world.set->Payees().FindByName(""), nullptr);
}

TEST_F(TransactionDialogLogicTest, ThePayeeLookUpTakesTheEditedName) {
    // Maps the text "ACME 0042" to payee Acme; the transfer is tied to that mapping by id.
    CPayeeLookupItem* item = world.set->PayeeLookup().AddMapping("ACME 0042", "Acme");
    ASSERT_NE(item, nullptr);
    CTransaction* transfer = world.InChecking(world.transferId);
    transfer->SetPayeeLookupId(item->GetId());
    Open(*world.checking, transfer).Form().payee = "Acme Hardware";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    std::unique_ptr<CAccounts> loaded;
    ASSERT_EQ(CAccounts::LoadInto(loaded, world.set->GetFolder(), {}), 0);
    // After reload the mapping names the payee as edited in the dialog.
    EXPECT_EQ(loaded->PayeeLookup().FindByText("ACME 0042")->GetPayee(), "Acme Hardware");
}

// ---------------------------------------------------------------- sub-dialogs

TEST_F(TransactionDialogLogicTest, ConversionStartsFromTheAmountAsItStands) {
    // A converted amount: 110.00 in Checking from 100.00 in currency 2.
    CTransaction* transfer = world.InChecking(world.transferId);
    transfer->SetAmount(11000);
    transfer->SetBaseAmount(10000);
    transfer->SetSourceCurrency(2);
    Open(*world.checking, transfer);
    // The dialog is given the stored converted and source amounts and currency, and told the
    // conversion is not new.
    logic->OnConvertCurrency();
    EXPECT_EQ(dialogs.convertIn.convertedText, "110.00");
    EXPECT_EQ(dialogs.convertIn.sourceText, "100.00");
    EXPECT_EQ(dialogs.convertIn.sourceCurrency, 2);
    EXPECT_FALSE(dialogs.convertNew);
    EXPECT_EQ(logic->Form().amount, "110.00");  // cancelled: untouched

    TransactionForm& f = Open(*world.checking).Form();
    f.amount = "20.00";
    // Currency 3, 15.00 converting to 21.30: the form takes 21.30 and the working copy keeps 1500
    // as base with currency 3, all of which Ok saves.
    dialogs.convertResult = ConvertCurrencyData{3, "15.00", "21.30"};
    EXPECT_TRUE(logic->OnConvertCurrency().changed);
    EXPECT_EQ(dialogs.convertIn.sourceText, "20.00");
    EXPECT_EQ(dialogs.convertTarget, world.checking->Header().GetCurrencyId());
    EXPECT_TRUE(dialogs.convertNew);
    EXPECT_EQ(f.amount, "21.30");
    EXPECT_EQ(logic->WorkingCopy().GetBaseAmount(), 1500);
    EXPECT_EQ(logic->WorkingCopy().GetSourceCurrency(), 3);
    f.typeIndex = TypeIndex(WithdrawalTypeId);
    f.memo = "converted";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    CTransaction* t = FindByMemo(*world.checking, "converted");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetAmount(), 2130);
    EXPECT_EQ(t->GetBaseAmount(), 1500);
    EXPECT_EQ(t->GetSourceCurrency(), 3);
}

TEST_F(TransactionDialogLogicTest, SplitsComeAndGoThroughTheSplitsDialog) {
    // Starts as a 100.00 Groceries withdrawal, which the splits dialog receives as the first
    // line's category and a 10000-cent total.
    TransactionForm& f = NewWithdrawal("100.00");
    f.category = "Groceries";
    SplitsData result;
    result.hasSplits = true;
    result.transactionTotal = 12000;
    // Lines of 4000 and 8000 cents total 12000, so the amount becomes 120.00; the line to Savings
    // is a transfer.
    result.lines[0] = {world.groceries, kNoneId, 4000, kNoneId, "food"};
    result.lines[1] = {world.savings->Header().GetId(), kNoneId, 8000, kNoneId, "saved"};
    dialogs.splitsResult = result;
    logic->OnSplits();
    EXPECT_EQ(dialogs.splitsTarget, world.checking);
    EXPECT_FALSE(dialogs.splitsIn.hasSplits);
    EXPECT_EQ(dialogs.splitsIn.firstCategoryText, "Groceries");
    EXPECT_EQ(dialogs.splitsIn.transactionTotal, 10000);
    EXPECT_EQ(f.category, "-SPLIT-");
    EXPECT_FALSE(f.categoryEnabled);
    EXPECT_EQ(f.amount, "120.00");
    f.memo = "split";
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    CTransaction* t = FindByMemo(*world.checking, "split");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCategoryId(), SplitMarkerId);
    EXPECT_EQ(t->GetSplitMemo(1), "saved");
    // The transfer line has made a Savings row carrying the line's memo.
    EXPECT_NE(FindByMemo(*world.savings, "saved"), nullptr);

    // Taking the splits away leaves an empty category and no lines, and
    // the mirror of the transfer line goes.
    Open(*world.checking, t);
    // An empty result with the same total takes the splits away.
    SplitsData none;
    none.transactionTotal = 12000;
    dialogs.splitsResult = none;
    logic->OnSplits();
    EXPECT_TRUE(dialogs.splitsIn.hasSplits);
    EXPECT_EQ(dialogs.splitsIn.lines[1].memo, "saved");
    EXPECT_EQ(logic->Form().category, "");
    EXPECT_TRUE(logic->Form().categoryEnabled);
    EXPECT_EQ(logic->WorkingCopy().GetSplitAmount(1), 0);
    EXPECT_TRUE(logic->WorkingCopy().GetSplitLinkedId(1).IsNull());
    EXPECT_EQ(logic->Ok(), DialogStep::Close(1));
    // Saving drops the Savings row made for the old transfer line and sets the category to none.
    EXPECT_EQ(FindByMemo(*world.savings, "saved"), nullptr);
    EXPECT_EQ(t->GetCategoryId(), kNoneId);
}

TEST_F(TransactionDialogLogicTest, EditorsPutTheChosenNameBack) {
    TransactionForm& f = Open(*world.checking).Form();
    f.payee = "typed";
    // Names are handed out one per editor call: an empty one leaves the field as typed and returns
    // refill, a non-empty one fills the field and focuses it.
    dialogs.names = {"", "Chosen Payee"};
    EXPECT_TRUE(logic->OnEditPayees().refill);
    EXPECT_EQ(f.payee, "typed");
    EXPECT_EQ(logic->OnEditPayees().focusId, kTransPayee);
    EXPECT_EQ(f.payee, "Chosen Payee");

    // Chosen category and class names replace what the form held.
    dialogs.names = {"Auto:Fuel", "Business"};
    logic->OnEditCategories();
    EXPECT_EQ(f.category, "Auto:Fuel");
    logic->OnEditClasses();
    EXPECT_EQ(f.classText, "Business");

    // On a split transaction neither editor's choice reaches the form: the category stays -SPLIT-
    // and the class stays empty.
    Open(*world.checking, world.InChecking(world.splitId));
    dialogs.names = {"Auto:Fuel", "Business"};
    logic->OnEditCategories();
    EXPECT_EQ(logic->Form().category, "-SPLIT-");
    logic->OnEditClasses();
    EXPECT_EQ(logic->Form().classText, "");
}

}  // namespace
}  // namespace tallowmere::ui
