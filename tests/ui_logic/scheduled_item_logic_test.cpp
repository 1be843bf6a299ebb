/*
 * Tests the edit dialog for one scheduled transaction and the list dialog around it, with every
 * sub-dialog and message box scripted. ScheduledItemLogic::Open fills a ScheduledItemForm from the
 * item, or from defaults for a new one. The test then edits the form as a user would, and Save
 * either returns Stay, with the field to focus and one message, or Close after writing the item. A
 * new item is handed out through TakeNewItem. The fixture writes two items to the scheduled list
 * file, so a test can compare the file bytes, reload the data set, or check the item state to
 * prove that a refused save left everything as it was.
 */
#include "ui/logic/scheduled_item_logic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "model/accounts.h"
#include "model/category.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "ui/logic/scheduled_list_logic.h"
#include "ui_logic/small_dialog_fixture.h"

namespace tallowmere::ui {
namespace {

// Stands in for the split and list-editor dialogs. It records each call and answers from scripted
// members: with no splits function the split dialog counts as cancelled, and the list editor
// returns whatever chosen holds, including nullopt.
class ScriptedItemDialogs final : public ScheduledItemSubDialogs {
  public:
    bool RunSplits(const CAccount* target, SplitsData& io) override {
        splitTargets.push_back(target);
        return splits ? splits(io) : false;
    }
    std::optional<std::string> RunListEditor(ListEditorKind kind,
                                             const std::string& current) override {
        editors.push_back({kind, current});
        return chosen;
    }
    std::function<bool(SplitsData&)> splits;
    std::optional<std::string> chosen;
    std::vector<const CAccount*> splitTargets;
    std::vector<std::pair<ListEditorKind, std::string>> editors;
};

// Everything an edit could touch.
using ItemState = std::tuple<TransactionRecord, RecordId, PalmTime, int, std::uint16_t,
                             std::uint8_t, std::uint16_t, std::uint8_t>;
ItemState StateOf(const CScheduledItem& item) {
    return {item.Template().Record(), item.GetAccountId(),   item.GetNextDue(),
            item.GetFrequency(),      item.GetRepeatCount(), item.GetEnterMode(),
            item.GetDaysInAdvance(),  item.GetAttribute()};
}

class ScheduledItemTest : public test::DataSetTest {
  protected:
    // Zeroing the attributes and saving after both inserts makes the file on disk match the
    // in-memory items. The byte comparisons in later tests rely on that baseline.
    void SetUp() override {
        DataSetTest::SetUp();
        rent_ = AddItem("Rent", "Checking", WithdrawalTypeId, 120000, kFrequencyMonthly,
                        kRepeatIndefinitely);
        gym_ = AddItem("Gym", "Savings", DepositTypeId, 2500, kFrequencyWeekly, 3);
        for (CScheduledItem* item : {rent_, gym_})
            item->SetAttribute(0);
        ASSERT_EQ(0, data_->Scheduled().Save());
    }

    // The template date stays at 2012-01-01 while the next due date is 2012-04-01, so a test can
    // see which of the two a save touches. InsertSorted takes ownership, and the raw pointer stays
    // valid while the list holds the item.
    CScheduledItem* AddItem(const char* payee, const char* account, const RecordId& type,
                            Cents amount, int frequency, std::uint16_t count) {
        auto item = std::make_unique<CScheduledItem>();
        item->SetPayee(payee);
        item->SetAccountId(Account(account).Header().GetId());
        item->EditTemplate().SetTypeId(type);
        item->EditTemplate().SetAmount(amount);
        item->EditTemplate().SetDate(test::At(2012, 1, 1, 9));
        item->SetNextDue(test::At(2012, 4, 1, 9));
        item->SetFrequency(frequency);
        item->SetRepeatCount(count);
        CScheduledItem* raw = item.get();
        data_->Scheduled().InsertSorted(std::move(item));
        return raw;
    }

    // The current account is looked up by name, and nullptr passes no account, which covers the
    // case of a data set without accounts.
    ScheduledItemLogic Logic(CScheduledItem* item, const char* current = "Checking") {
        return ScheduledItemLogic(*data_, current != nullptr ? &Account(current) : nullptr, item,
                                  messages_, dialogs_);
    }
    std::string ListFile() const { return test::ReadFileBytes(data_->Scheduled().GetPath()); }

    ScriptedItemDialogs dialogs_;
    CScheduledItem* rent_ = nullptr;
    CScheduledItem* gym_ = nullptr;
};

TEST_F(ScheduledItemTest, ANewItemOpensMonthlyIndefinitelyManuallyTodayOnTheCurrentAccount) {
    ScheduledItemLogic logic = Logic(nullptr, "Savings");
    const ScheduledItemForm form = logic.Open();
    EXPECT_EQ(test::At(2012, 3, 15, 10, 30), form.nextDate);
    EXPECT_EQ(kFrequencyMonthly, form.frequencyIndex);
    EXPECT_EQ(kRepeatIndefinitelyIndex, form.repeatIndex);
    EXPECT_EQ(0, form.enterIndex);
    ASSERT_LE(0, form.accountIndex);
    EXPECT_EQ("Savings", form.accountNames[static_cast<std::size_t>(form.accountIndex)]);
    ASSERT_LE(0, form.typeIndex);
    EXPECT_EQ(DepositTypeId, form.typeIds[static_cast<std::size_t>(form.typeIndex)]);
    EXPECT_EQ("Check", form.typeNames[0]);  // the numbered type's "#" dropped
    // For a monthly item that repeats indefinitely, the repeat choice is shown but the count is
    // not, and manual entry hides the days field.
    EXPECT_TRUE(form.RepeatShown());
    EXPECT_FALSE(form.CountShown());
    EXPECT_FALSE(form.DaysShown());
}

TEST_F(ScheduledItemTest, TheRepeatAndDaysControlsShowOnlyWhereTheyMeanSomething) {
    // RepeatShown, CountShown and DaysShown depend only on three indices, so a bare form is
    // enough. A one-time item hides all three controls. The count shows only when a repeat count
    // is chosen, and the days field only with enter index 2.
    struct Case {
        int frequency, repeat, enter;
        bool repeatShown, countShown, daysShown;
    } const cases[] = {
        {kFrequencyOnce, kRepeatTimesIndex, 0, false, false, false},
        {kFrequencyWeekly, kRepeatIndefinitelyIndex, 0, true, false, false},
        {kFrequencyWeekly, kRepeatTimesIndex, 1, true, true, false},
        {kFrequencyMonthly, kRepeatTimesIndex, 2, true, true, true},
    };
    for (const Case& c : cases) {
        ScheduledItemForm form;
        form.frequencyIndex = c.frequency;
        form.repeatIndex = c.repeat;
        form.enterIndex = c.enter;
        EXPECT_EQ(c.repeatShown, form.RepeatShown());
        EXPECT_EQ(c.countShown, form.CountShown());
        EXPECT_EQ(c.daysShown, form.DaysShown());
    }
}

// Each case breaks one field and names the message id and focus control that Save must return.
// Both an existing item and a new one are tried, and afterwards the item, the category and class
// counts and the list file must be unchanged.
TEST_F(ScheduledItemTest, ARefusedOkLeavesTheItemAndTheListsAsTheyWere) {
    struct Case {
        const char* label;
        std::function<void(ScheduledItemForm&)> edit;
        int message;
        int focus;
    } const cases[] = {
        {"101 times",
         [](ScheduledItemForm& f) {
             f.repeatIndex = kRepeatTimesIndex;
             // Counts are bounded at 100: 101 is refused here while 100 is accepted in
             // OkWritesEveryEditedField.
             f.repeatCountText = "101";
         },
         3723, kScheduledRepeatCount},
        {"times not a number",
         [](ScheduledItemForm& f) {
             f.repeatIndex = kRepeatTimesIndex;
             f.repeatCountText = "3x";
         },
         3723, kScheduledRepeatCount},
        {"501 days",
         [](ScheduledItemForm& f) {
             f.enterIndex = kEnterDaysInAdvanceIndex;
             // Days in advance are bounded at 500, which OkWritesEveryEditedField accepts.
             f.daysText = "501";
         },
         3724, kScheduledDays},
        {"no amount", [](ScheduledItemForm& f) { f.amountText = ""; }, 171, kScheduledAmount},
        {"overflowing amount", [](ScheduledItemForm& f) { f.amountText = "99999999999999999999"; },
         146, kScheduledAmount},
        {"no such account", [](ScheduledItemForm& f) { f.category = "[Nowhere]"; }, 138,
         kScheduledCategory},
        {"to its own account", [](ScheduledItemForm& f) { f.category = "[Checking]"; }, 145,
         kScheduledCategory},
        {"long category",
         [](ScheduledItemForm& f) { f.category = "Travel:" + std::string(33, 'h'); }, 137,
         kScheduledCategory},
        {"bad class",
         [](ScheduledItemForm& f) {
             f.category = "Travel:Hotel";
             f.classText = "a:b";
         },
         199, kScheduledClass},
    };
    const ItemState before = StateOf(*rent_);
    const std::size_t categories = data_->Categories().GetCount(true);
    const std::size_t classes = data_->Classes().GetCount(true);
    const std::string file = ListFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool existing : {true, false}) {
            // Messages are reset per run so that the Ids check sees only this save's single
            // message.
            messages_ = {};
            ScheduledItemLogic logic = Logic(existing ? rent_ : nullptr);
            ScheduledItemForm form = logic.Open();
            // A valid amount is set first so that only the field the case breaks can fail. The "no
            // amount" case then clears it again.
            form.amountText = "10.00";
            c.edit(form);
            EXPECT_EQ(DialogStep::Stay(c.focus, true), logic.Save(form));
            EXPECT_EQ(std::vector<int>{c.message}, messages_.Ids());
            EXPECT_EQ(nullptr, logic.TakeNewItem());
        }
        EXPECT_TRUE(before == StateOf(*rent_));
        EXPECT_EQ(categories, data_->Categories().GetCount(true));
        EXPECT_EQ(classes, data_->Classes().GetCount(true));
        EXPECT_EQ(file, ListFile());
    }
}

TEST_F(ScheduledItemTest, HiddenFieldsAreNotChecked) {
    // An indefinite item: the count edit is hidden, whatever it holds.
    ScheduledItemLogic logic = Logic(rent_);
    ScheduledItemForm form = logic.Open();
    // For an indefinite item the count shows as "0", and neither the hidden count nor the days
    // text is parsed on save.
    EXPECT_EQ("0", form.repeatCountText);
    form.repeatCountText = "65535";
    form.daysText = "9999";
    EXPECT_EQ(DialogStep::Close(1), logic.Save(form));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(kRepeatIndefinitely, rent_->GetRepeatCount());
}

TEST_F(ScheduledItemTest, AnUntouchedItemSavesToTheSameBytes) {
    const std::string file = ListFile();
    ScheduledItemLogic logic = Logic(rent_);
    // Saving the form exactly as opened, then rewriting the item, must reproduce the file byte for
    // byte and leave the attribute at 0.
    ASSERT_EQ(DialogStep::Close(1), logic.Save(logic.Open()));
    EXPECT_EQ(0, rent_->GetAttribute());
    ASSERT_EQ(0, data_->Scheduled().ReplaceItem(rent_));
    EXPECT_EQ(file, ListFile());
}

TEST_F(ScheduledItemTest, OkWritesEveryEditedField) {
    ScheduledItemLogic logic = Logic(gym_, "Savings");
    ScheduledItemForm form = logic.Open();
    EXPECT_EQ(kRepeatTimesIndex, form.repeatIndex);
    EXPECT_EQ("3", form.repeatCountText);
    // The gym item is a deposit of 2500 cents, so its amount shows unsigned as "25.00".
    EXPECT_EQ("25.00", form.amountText);
    form.nextDate = test::At(2012, 5, 2, 9);
    form.frequencyIndex = kFrequencyQuarterly;
    form.repeatCountText = "100";
    form.enterIndex = kEnterDaysInAdvanceIndex;
    form.daysText = "500";
    form.payee = "Swim club";
    form.amountText = "30.50";
    form.category = "Sport:Swimming";
    form.classText = "Hobby";
    form.memo = "lanes";
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    ASSERT_EQ(0, data_->Scheduled().ReplaceItem(gym_));

    // The item is read back from a fresh load of the files and found by its new payee, which
    // proves the edits reached the disk and not just memory.
    const std::unique_ptr<CAccounts> again = Reload();
    const CScheduledItem* item = nullptr;
    for (std::size_t i = 0; i < again->Scheduled().GetCount(false); ++i) {
        if (again->Scheduled().GetItemAt(i, false)->GetPayee() == "Swim club")
            item = again->Scheduled().GetItemAt(i, false);
    }
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(test::At(2012, 5, 2, 9), item->GetNextDue());
    // Changing the next date also sets the start date to it.
    EXPECT_EQ(test::At(2012, 5, 2, 9), item->GetStartDate());
    EXPECT_EQ(kFrequencyQuarterly, item->GetFrequency());
    EXPECT_EQ(100, item->GetRepeatCount());
    // Enter index kEnterDaysInAdvanceIndex is stored as enter mode 2, and the amount "30.50" is
    // stored as 3050 cents.
    EXPECT_EQ(2, item->GetEnterMode());
    EXPECT_EQ(500, item->GetDaysInAdvance());
    EXPECT_EQ(3050, item->Template().GetAmount());
    EXPECT_EQ("Sport:Swimming", again->GetCategoryDisplayText(item->Template().GetCategoryId()));
    EXPECT_EQ("Hobby", again->Classes().GetNameById(item->Template().GetClassId()));
    EXPECT_EQ("lanes", item->GetMemo());
}

TEST_F(ScheduledItemTest, DaysInAdvanceAreTheTwoBytesAfterTheEnterMode) {
    ScheduledItemLogic logic = Logic(rent_);
    ScheduledItemForm form = logic.Open();
    form.enterIndex = kEnterDaysInAdvanceIndex;
    form.daysText = "300";
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    EXPECT_EQ(300, rent_->GetDaysInAdvance());
    // Opened again, the value shows where it was written.
    ScheduledItemLogic again = Logic(rent_);
    EXPECT_EQ("300", again.Open().daysText);
}

TEST_F(ScheduledItemTest, ATypedCategoryAndClassAreMadeOnlyByASuccessfulOk) {
    ScheduledItemLogic logic = Logic(nullptr);
    ScheduledItemForm form = logic.Open();
    form.amountText = "5";
    form.category = "Travel:Hotel";
    form.classText = "Trips";
    // Validate accepts the form, but the class must not exist until Save. FindOrCreateByName with
    // false only looks up here, returning kNoneId before Save and the new id after it.
    EXPECT_EQ(DialogStep::Close(1), logic.Validate(form));
    EXPECT_EQ(kNoneId, data_->Classes().FindOrCreateByName("Trips", false));
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    std::unique_ptr<CScheduledItem> made = logic.TakeNewItem();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("Travel:Hotel", data_->GetCategoryDisplayText(made->Template().GetCategoryId()));
    EXPECT_NE(kNoneId, made->Template().GetClassId());
    EXPECT_EQ(made->Template().GetClassId(), data_->Classes().FindOrCreateByName("Trips", false));
}

TEST_F(ScheduledItemTest, SplitsTakeOverTheCategoryOnlyWhenOkIsPressed) {
    SplitLines lines{};
    lines[0].amount = 1000;
    lines[0].memo = "half";
    lines[1].amount = 1000;
    // The scripted dialog returns two lines of 1000 cents with a total of 2000, and returning true
    // means the split dialog was confirmed.
    dialogs_.splits = [&lines](SplitsData& io) {
        io.hasSplits = true;
        io.lines = lines;
        io.transactionTotal = 2000;
        return true;
    };
    const ItemState before = StateOf(*rent_);
    {
        ScheduledItemLogic logic = Logic(rent_);
        ScheduledItemForm form = logic.Open();
        logic.OnSplit(form);
        // The form now shows the split marker with the total as its amount, and the category field
        // is locked.
        EXPECT_EQ("-SPLIT-", form.category);
        EXPECT_FALSE(form.CategoryEditable());
        EXPECT_EQ("20.00", form.amountText);
        EXPECT_TRUE(before == StateOf(*rent_));  // cancelled here
        ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    }
    // Only Save moved the split into the template: the category becomes SplitMarkerId and the
    // lines are stored where ReadSplitLines finds them.
    EXPECT_EQ(SplitMarkerId, rent_->Template().GetCategoryId());
    EXPECT_EQ(lines, ReadSplitLines(rent_->Template()));

    // Opened again: still split; clearing the splits empties the category
    // in the form only.
    ScheduledItemLogic logic = Logic(rent_);
    ScheduledItemForm form = logic.Open();
    EXPECT_TRUE(form.hasSplits);
    EXPECT_EQ("-SPLIT-", form.category);
    // The second dialog checks that the form arrived split, then clears the splits.
    dialogs_.splits = [](SplitsData& io) {
        EXPECT_TRUE(io.hasSplits);
        io.hasSplits = false;
        return true;
    };
    logic.OnSplit(form);
    EXPECT_EQ("", form.category);
    EXPECT_TRUE(form.CategoryEditable());
    EXPECT_EQ(SplitMarkerId, rent_->Template().GetCategoryId());
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    // After Save the category is none and the stored split lines are empty.
    EXPECT_EQ(kNoneId, rent_->Template().GetCategoryId());
    EXPECT_EQ(SplitLines{}, ReadSplitLines(rent_->Template()));
}

TEST_F(ScheduledItemTest, TransfersListEveryAccountButTheChosenOne) {
    // Transfer targets appear as bracketed account names among the category entries, and the
    // item's own account is left out.
    ScheduledItemLogic logic = Logic(nullptr, "Checking");
    ScheduledItemForm form = logic.Open();
    auto has = [&form](const char* entry) {
        return std::find(form.categoryEntries.begin(), form.categoryEntries.end(), entry) !=
               form.categoryEntries.end();
    };
    EXPECT_FALSE(has("[Checking]"));
    EXPECT_TRUE(has("[Savings]"));
    form.accountIndex = 3;  // Savings
    // Choosing another account rebuilds the entries so that the newly chosen account is left out
    // instead.
    logic.OnAccountChosen(form);
    EXPECT_TRUE(has("[Checking]"));
    EXPECT_FALSE(has("[Savings]"));
    form.amountText = "1";
    form.category = "[Savings]";
    // A transfer into the item's own account is refused with message 145 and focus on the
    // category.
    EXPECT_EQ(DialogStep::Stay(kScheduledCategory, true), logic.Save(form));
    EXPECT_EQ(std::vector<int>{145}, messages_.Ids());
}

TEST_F(ScheduledItemTest, ATypeTheListLacksKeepsItsOwnEntry) {
    CTransactionTypesList& types = data_->TransactionTypes();
    // Deleting from the end keeps only the first two types, Check and Withdrawal.
    while (types.GetCount(false) > 2)
        types.DeleteItem(types.GetAt(types.GetCount(false) - 1, false));
    // The item's type is gone: it stands behind the list's types, under its
    // built-in name or its direction, and OK keeps it.
    rent_->EditTemplate().SetTypeId(AtmTypeId);
    gym_->EditTemplate().SetTypeId(RecordId::Fixed(0x0042));
    ScheduledItemForm rent = Logic(rent_).Open();
    EXPECT_EQ(2, rent.typeIndex);
    // ATM is missing from the list, so it is appended under its built-in name and selected.
    EXPECT_EQ((std::vector<std::string>{"Check", "Withdrawal", "ATM"}), rent.typeNames);
    ScheduledItemLogic gymLogic = Logic(gym_);
    ScheduledItemForm gym = gymLogic.Open();
    EXPECT_EQ(2, gym.typeIndex);
    ASSERT_EQ(3u, gym.typeNames.size());
    // Type 0x0042 has no built-in name, so it is shown by its direction, and the gym item is a
    // deposit.
    EXPECT_EQ("Deposit", gym.typeNames[2]);
    gym.amountText = "31.00";
    EXPECT_EQ(DialogStep::Close(1), gymLogic.Save(gym));
    EXPECT_EQ(RecordId::Fixed(0x0042), gym_->Template().GetTypeId());
    // Saving keeps the type the item already had and does not add it to the list.
    EXPECT_EQ(2u, types.GetCount(false));

    while (types.GetCount(false) > 0)
        types.DeleteItem(types.GetAt(0, false));
    ScheduledItemLogic logic = Logic(rent_);
    ScheduledItemForm form = logic.Open();
    // With every type gone, the item's own type is the only entry, and Save keeps it without any
    // message.
    EXPECT_EQ(0, form.typeIndex);
    EXPECT_EQ(DialogStep::Close(1), logic.Save(form));
    EXPECT_EQ(AtmTypeId, rent_->Template().GetTypeId());
    EXPECT_TRUE(messages_.Ids().empty());
}

TEST_F(ScheduledItemTest, WithoutAccountsNothingCanBeScheduled) {
    while (data_->GetAccountCount() > 0)
        data_->TakeAccount(data_->GetAccountAt(0));
    ScheduledItemLogic logic = Logic(nullptr, nullptr);
    ScheduledItemForm form = logic.Open();
    // With no accounts, no account is selected, and Save stops on the account control with message
    // 3725.
    EXPECT_EQ(-1, form.accountIndex);
    form.amountText = "1";
    EXPECT_EQ(DialogStep::Stay(kScheduledAccount, true), logic.Save(form));
    EXPECT_EQ(std::vector<int>{3725}, messages_.Ids());
    EXPECT_EQ(nullptr, logic.TakeNewItem());
}

TEST_F(ScheduledItemTest, UnknownStoredValuesShowNothingAndAreKept) {
    rent_->SetFrequency(12);
    rent_->SetEnterMode(7);
    ScheduledItemLogic logic = Logic(rent_);
    const ScheduledItemForm form = logic.Open();
    // Frequency 12 and enter mode 7 match no choice, so the form selects nothing, and Save writes
    // the stored values back unchanged.
    EXPECT_EQ(-1, form.frequencyIndex);
    EXPECT_EQ(-1, form.enterIndex);
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    EXPECT_EQ(12, rent_->GetFrequency());
    EXPECT_EQ(7, rent_->GetEnterMode());
}

TEST_F(ScheduledItemTest, AUsedUpItemShowsTodayAndKeepsHavingNoDate) {
    rent_->SetNextDue(kNoDueDate);
    ScheduledItemLogic logic = Logic(rent_);
    ScheduledItemForm form = logic.Open();
    // An item with kNoDueDate opens at the same moment a new item shows.
    EXPECT_EQ(test::At(2012, 3, 15, 10, 30), form.nextDate);
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    // Saving with that date unchanged keeps kNoDueDate. Only a date the user edits replaces it.
    EXPECT_EQ(kNoDueDate, rent_->GetNextDue());
    form.nextDate = test::At(2012, 6, 1);
    ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
    EXPECT_EQ(test::At(2012, 6, 1), rent_->GetNextDue());
}

TEST_F(ScheduledItemTest, OnlyTheSecondEnterEntryIsPostedWhenTheDataSetLoads) {
    // The item is saved with each of the first two enter indices, the data set is reloaded, and
    // due items are entered. The Checking account should gain a transaction only for index 1.
    for (const int enter : {0, 1}) {
        SCOPED_TRACE(enter);
        ScheduledItemLogic logic = Logic(rent_);
        ScheduledItemForm form = logic.Open();
        form.nextDate = test::At(2012, 3, 15, 8);
        form.enterIndex = enter;
        ASSERT_EQ(DialogStep::Close(1), logic.Save(form));
        ASSERT_EQ(0, data_->Scheduled().ReplaceItem(rent_));
        std::unique_ptr<CAccounts> again = Reload();
        ASSERT_EQ(0, again->EnterDueScheduled());
        EXPECT_EQ(enter == 1 ? 1 : 0, again->FindAccountByName("Checking")->CountTransactions(0));
    }
}

TEST_F(ScheduledItemTest, AListButtonPutsTheChosenNameInItsField) {
    ScheduledItemLogic logic = Logic(rent_);
    ScheduledItemForm form = logic.Open();
    dialogs_.chosen = "Landlord";
    // The editor opens with the field's current text and whatever name it returns replaces that
    // text.
    logic.OnListButton(form, ListEditorKind::kPayees);
    EXPECT_EQ("Landlord", form.payee);
    dialogs_.chosen = std::nullopt;
    // When the editor returns nothing, the field is not filled, and the class field ends empty.
    logic.OnListButton(form, ListEditorKind::kClasses);
    EXPECT_EQ("", form.classText);
    ASSERT_EQ(2u, dialogs_.editors.size());
    EXPECT_EQ(ListEditorKind::kPayees, dialogs_.editors[0].first);
    EXPECT_EQ("Rent", dialogs_.editors[0].second);
}

TEST(BoundedIntegerTest, TakesDigitsWithinTheBound) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } const cases[] = {{"0", 0},
                       {"100", 100},
                       {" 42 ", 42},
                       {"101", std::nullopt},
                       {"", std::nullopt},
                       {"-1", std::nullopt},
                       {"1e2", std::nullopt},
                       {"99999999999", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, ParseBoundedInteger(c.text, 100)) << c.text;
}

// The list dialog over the same data.
class ScriptedEditor final : public ScheduledItemEditor {
  public:
    // Records the item it was asked to edit, or null for New, and defers to run. Without run the
    // edit counts as cancelled.
    bool Edit(CScheduledItem* item, std::unique_ptr<CScheduledItem>* created) override {
        edited.push_back(item);
        return run ? run(item, created) : false;
    }
    std::function<bool(CScheduledItem*, std::unique_ptr<CScheduledItem>*)> run;
    std::vector<CScheduledItem*> edited;
};

class ScheduledListTest : public ScheduledItemTest {
  protected:
    ScriptedEditor editor_;
};

TEST_F(ScheduledListTest, RowsShowPayeeFrequencyAndSignedAmount) {
    ScheduledListLogic list(*data_, messages_, editor_);
    ASSERT_EQ(2, list.Count());
    // Rows are ordered by payee, so Gym comes before Rent.
    EXPECT_EQ(gym_, list.ItemAt(0));
    EXPECT_EQ("Gym", ScheduledCellText(*data_, *gym_, kScheduledColumnPayee, true).text);
    EXPECT_EQ("Weekly", ScheduledCellText(*data_, *gym_, kScheduledColumnFrequency, true).text);
    const CellText rent = ScheduledCellText(*data_, *rent_, kScheduledColumnAmount, true);
    EXPECT_TRUE(rent.money);
    EXPECT_TRUE(rent.negative);
    // Rent is a withdrawal of 120000 cents, so its amount is marked negative and shown with a
    // minus sign.
    EXPECT_EQ("$-1200.00", rent.text);
    EXPECT_FALSE(ScheduledCellText(*data_, *gym_, kScheduledColumnAmount, true).negative);
    rent_->SetFrequency(12);
    // A frequency outside the known set shows an empty cell.
    EXPECT_EQ("", ScheduledCellText(*data_, *rent_, kScheduledColumnFrequency, true).text);
}

TEST_F(ScheduledListTest, DeleteAsksWithNoAsTheDefault) {
    ScheduledListLogic list(*data_, messages_, editor_);
    const std::string file = ListFile();
    // The first confirmation is answered No: nothing is removed, and the file is left as it was.
    messages_.answers = {Answer::kNo};
    EXPECT_FALSE(list.Delete(0));
    ASSERT_EQ(1u, messages_.shown.size());
    EXPECT_EQ(514, messages_.shown[0].stringId);
    EXPECT_EQ(Answer::kNo, messages_.shown[0].defaultAnswer);
    EXPECT_EQ(Buttons::kYesNo, messages_.shown[0].buttons);
    EXPECT_EQ(2, list.Count());
    EXPECT_EQ(file, ListFile());

    messages_.answers = {Answer::kYes};
    EXPECT_TRUE(list.Delete(0));
    EXPECT_EQ(1, list.Count());
    // Once the answer is Yes the row is gone both from the list and from a fresh load of the
    // files.
    EXPECT_EQ(1u, Reload()->Scheduled().GetCount(false));
}

TEST_F(ScheduledListTest, NewAndEditKeepThePayeeOrder) {
    ScheduledListLogic list(*data_, messages_, editor_);
    editor_.run = [this](CScheduledItem*, std::unique_ptr<CScheduledItem>* created) {
        *created = std::make_unique<CScheduledItem>();
        (*created)->SetPayee("Insurance");
        (*created)->SetAccountId(Account("Checking").Header().GetId());
        return true;
    };
    // New returns the row where the created item lands in payee order, which is between Gym and
    // Rent.
    EXPECT_EQ(1, list.New());  // Gym, Insurance, Rent
    editor_.run = [](CScheduledItem* item, std::unique_ptr<CScheduledItem>*) {
        item->SetPayee("Zoo");
        return true;
    };
    // Edit returns the row the item moved to after renaming. Gym becomes Zoo and moves to the end.
    EXPECT_EQ(2, list.Edit(0));  // Insurance, Rent, Zoo
    EXPECT_EQ("Zoo", list.ItemAt(2)->GetPayee());
    EXPECT_EQ(3u, Reload()->Scheduled().GetCount(false));
    editor_.run = nullptr;
    // A cancelled edit and a row past the end both return -1.
    EXPECT_EQ(-1, list.Edit(0));
    EXPECT_EQ(-1, list.Edit(7));
}

TEST_F(ScheduledListTest, NewWithoutAccountsSaysWhyAndOpensNothing) {
    while (data_->GetAccountCount() > 0)
        data_->TakeAccount(data_->GetAccountAt(0));
    ScheduledListLogic list(*data_, messages_, editor_);
    // New refuses before opening the editor, so the scripted editor records no call and only
    // message 3725 is shown.
    EXPECT_EQ(-1, list.New());
    EXPECT_TRUE(editor_.edited.empty());
    EXPECT_EQ(std::vector<int>{3725}, messages_.Ids());
}

}  // namespace
}  // namespace tallowmere::ui
