// The report details and upcoming transactions dialogs as the user meets
// them: what they show on opening, which buttons work when, and what the
// buttons and the list's double click do.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "model/accounts.h"
#include "model/report.h"
#include "model/transaction_type.h"
#include "ui/list_test_support.h"
#include "ui/report_detail_ctrl.h"
#include "ui/report_details_dlg.h"
#include "ui/scripted_services.h"
#include "ui/upcoming_list_ctrl.h"
#include "ui/upcoming_transactions_dlg.h"
#include "ui_logic/upcoming_fixture.h"

namespace tallowmere::ui {
namespace {

using test::At;

// These two fixed ids are used as category ids. Market and Corner Shop go under kGroceries and
// Bistro under kDining, so the Groceries report row gathers two withdrawals from two accounts.
constexpr RecordId kGroceries = RecordId::Fixed(0x0077);
constexpr RecordId kDining = RecordId::Fixed(0x0073);

// Finds a dialog's child by the object name its controls carry, "id_" followed by the control's
// number: id 1 looks up "id_1". The result is null when no child of the requested type has that
// name.
template <typename W>
W* Control(const QWidget& dialog, int id) {
    return dialog.findChild<W*>(QStringLiteral("id_%1").arg(id));
}

// Collects the horizontal header title of each column the list reports, in column order, empty
// titles included, so a test can compare every heading at once.
QStringList Headings(const COwnerListCtrl& list) {
    QStringList titles;
    for (int n = 0; n < list.GetColumnCount(); ++n)
        titles << list.model()->headerData(n, Qt::Horizontal).toString();
    return titles;
}

// Clicks the centre of one cell in the viewport, so selection goes through the same mouse handling
// a user's click does. Each caller first shows the dialog and waits for it to be exposed, so the
// cell has a real position.
void ClickRow(COwnerListCtrl& list, int row, int section) {
    const QRect cell = list.visualRect(list.model()->index(row, section));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

// Base fixture for both dialogs. It installs a fixed month/day/two-digit-year date formatter so
// date text doesn't vary, and holds the scripted services, which record messages and answer nested
// dialogs.
class DialogsTest : public test::DialogSceneTest {
  protected:
    void SetUp() override {
        DialogSceneTest::SetUp();
        // The second argument is ignored. A date with month 3, day 10 and year 2012 prints as
        // "03/10/12".
        SetDateFormatter([](PalmTime t, unsigned) {
            const DateFields f = DateFields::FromPalmTime(t);
            char text[40];
            std::snprintf(text, sizeof text, "%02d/%02d/%02d", f.month, f.day, f.year % 100);
            return std::string(text);
        });
    }
    // Undoes SetUp in reverse order: the formatter is reset to an empty function before the base
    // teardown runs.
    void TearDown() override {
        SetDateFormatter({});
        DialogSceneTest::TearDown();
    }
    // Adds one withdrawal of the given cents to the account, saves the account at once and returns
    // the new transaction's id. EXPECT is used rather than ASSERT because gtest's ASSERT macros
    // only work in functions returning void.
    RecordId Add(CAccount& account, const char* payee, Cents amount, const RecordId& category,
                 PalmTime date) {
        auto t = std::make_unique<CTransaction>();
        t->SetDate(date);
        t->SetAmount(amount);
        t->SetTypeId(WithdrawalTypeId);
        t->SetPayeeName(payee);
        t->SetCategoryId(category);
        // The id is read before the move, because the unique_ptr is null afterwards.
        const RecordId id = t->GetId();
        EXPECT_EQ(0, account.AddTransaction(std::move(t)));
        EXPECT_EQ(0, account.Save());
        return id;
    }

    // Its constructor installs it as the UI services and its destructor removes it, so it serves
    // the whole test.
    test::ScriptedServices services_;
};

// Builds a category report over March 2012 from three withdrawals and keeps its Groceries row:
// Market (Checking, 30.00) and Corner Shop (Savings, 20.00). Bistro falls into the dining row.
class ReportDetailsDlgTest : public DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        market_ = Add(Account("Checking"), "Market", 3000, kGroceries, At(2012, 3, 10, 9));
        shop_ = Add(Account("Savings"), "Corner Shop", 2000, kGroceries, At(2012, 3, 12, 9));
        Add(Account("Checking"), "Bistro", 1500, kDining, At(2012, 3, 11, 9));
        report_ = std::make_unique<CReport>(*data_);
        report_->SetGroupBy(kReportByCategory);
        report_->SetRange(At(2012, 3, 1), At(2012, 3, 31, 23, 59, 59));
        ASSERT_EQ(0, report_->Compute());
        // The row is found by id, so the test doesn't depend on the order in which Compute puts
        // the rows.
        for (std::size_t n = 0; n < report_->GetItemCount(); ++n) {
            if (report_->GetItem(n)->GetId() == kGroceries)
                row_ = report_->GetItem(n);
        }
        ASSERT_NE(nullptr, row_);
    }

    RecordId market_;
    RecordId shop_;
    std::unique_ptr<CReport> report_;
    // Taken from report_ after Compute. It stays null, and SetUp stops the test, if no Groceries
    // item exists.
    const CReportItem* row_ = nullptr;
};

// The bool argument chooses the fourth column: true gives Payee, false gives Category. Edit stays
// off until a click selects a row.
TEST_F(ReportDetailsDlgTest, OpensOnTheRowsTransactionsWithEditOff) {
    CReportDetailsDlg dialog(Source(), *report_, *row_, true, dialog_);
    EXPECT_EQ("Report Detail", dialog.windowTitle());
    EXPECT_EQ("id_144", dialog.objectName());
    EXPECT_EQ("Detail for Groceries", Control<QLabel>(dialog, kDetailHeading)->text());
    CReportDetailCtrl* list = Control<CReportDetailCtrl>(dialog, kDetailList);
    ASSERT_EQ(&dialog.List(), list);
    EXPECT_EQ((QStringList{"", "Date", "Type", "Payee", "Amount"}), Headings(*list));
    // Two rows: Market and Corner Shop. Bistro belongs to the dining row.
    EXPECT_EQ(2, list->GetItemCount());
    auto* edit = Control<QPushButton>(dialog, kDetailEdit);
    EXPECT_EQ("Edit...", edit->text());
    EXPECT_FALSE(edit->isEnabled());
    // OK and Cancel carry ids 1 and 2, the same values the dialog's result takes (Esc gives 2
    // below).
    EXPECT_EQ("OK", Control<QPushButton>(dialog, 1)->text());
    EXPECT_EQ("Cancel", Control<QPushButton>(dialog, 2)->text());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Clicking row 1 in column 3, the Payee column here, selects that row, and that turns Edit on.
    ClickRow(*list, 1, 3);
    EXPECT_TRUE(edit->isEnabled());
    test::SaveRender(dialog, QStringLiteral("report_details"));

    // A second dialog on the same row, never shown, with false: its headings are already set at
    // construction.
    CReportDetailsDlg byPayee(Source(), *report_, *row_, false, dialog_);
    EXPECT_EQ((QStringList{"", "Date", "Type", "Category", "Amount"}), Headings(byPayee.List()));
}

TEST_F(ReportDetailsDlgTest, EditAndADoubleClickOpenTheTransactionAndFollowTheRow) {
    // The scripted transaction dialog moves the edited transaction from Groceries to Dining inside
    // its own account and returns the outcome {1, true}. The details list then drops that row.
    dialog_.script = [&](CAccount& account, const CTransaction& t) {
        CTransaction* stored = account.FindTransactionById(t.GetId());
        CTransaction edited;
        // A copy is edited so that ModifyTransaction receives both the new and the stored version.
        edited.CopyFrom(*stored);
        edited.SetCategoryId(kDining);
        EXPECT_EQ(0, account.ModifyTransaction(edited, *stored));
        return TransactionDialogOutcome{1, true};
    };
    CReportDetailsDlg dialog(Source(), *report_, *row_, true, dialog_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CReportDetailCtrl& list = dialog.List();
    const QRect cell = list.visualRect(list.model()->index(0, 3));
    // A click followed by a double click on row 0 opens the transaction dialog exactly once.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(1u, dialog_.calls.size());
    // The moved transaction has left the list: 2 rows became 1.
    EXPECT_EQ(1, list.GetItemCount());

    // The remaining row is selected and Edit opens it. After the second move the list is empty,
    // nothing is selected, and Edit is off again.
    ClickRow(list, 0, 3);
    QTest::mouseClick(Control<QPushButton>(dialog, kDetailEdit), Qt::LeftButton);
    EXPECT_EQ(2u, dialog_.calls.size());
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_FALSE(Control<QPushButton>(dialog, kDetailEdit)->isEnabled());
    // The two went to their own accounts.
    EXPECT_NE(dialog_.calls[0].account, dialog_.calls[1].account);
}

// A transaction that vanished behind the dialog's back draws as nothing and
// leaves the list once it was seen.
TEST_F(ReportDetailsDlgTest, ARowWhoseTransactionIsGoneLeavesTheList) {
    CReportDetailsDlg dialog(Source(), *report_, *row_, true, dialog_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(2, dialog.List().GetItemCount());
    CAccount& savings = Account("Savings");
    // Corner Shop is deleted behind the dialog. The list only finds out when it next paints, hence
    // the viewport update.
    ASSERT_EQ(0, data_->DeleteTransaction(savings, *savings.FindTransactionById(shop_), false));
    dialog.List().viewport()->update();
    // qWaitFor keeps processing events until the repaint has dropped the row, or until it times
    // out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.List().GetItemCount() == 1; }));
    // No transaction dialog opens while the row goes.
    EXPECT_TRUE(dialog_.calls.empty());
}

TEST_F(ReportDetailsDlgTest, OkAndEscOnlyClose) {
    CReportDetailsDlg dialog(Source(), *report_, *row_, true, dialog_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Escape rejects the dialog, giving 2, the Cancel id.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(2, dialog.result());
    // The queued script receives the dialog that RunReportDetailsDialog runs, clicks id_1 (OK),
    // and its result, 1, is returned.
    services_.dialogScripts.push_back([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>("id_1"), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(1, RunReportDetailsDialog(nullptr, Source(), *report_, *row_, true, dialog_));
    // Neither way of closing opened a transaction.
    EXPECT_TRUE(dialog_.calls.empty());
}

// Schedules a monthly rent check from Checking and a weekly pay deposit into Savings. Which rows
// the dialog lists depends on the stored horizon mode.
class UpcomingDlgTest : public DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // Kept so it can be compared with the accounts the view is asked to refresh.
        checking_ = Account("Checking").Header().GetId();
        rent_ = Schedule(checking_, "Landlord", 50000, CheckTypeId, kFrequencyMonthly,
                         At(2012, 3, 1, 9));
        pay_ = Schedule(Account("Savings").Header().GetId(), "Employer", 12000, DepositTypeId,
                        kFrequencyWeekly, At(2012, 3, 10, 9));
    }
    RecordId checking_;
    RecordId rent_;
    RecordId pay_;
};

TEST_F(UpcomingDlgTest, OpensOnTheStoredHorizonWithTheRowButtonsOff) {
    // The stored mode is the combo index, so 4 opens on "1 Month".
    SetPrefUpcomingThroughMode(4);
    CUpcomingTransactionsDlg dialog(Source(), dialog_, &view_);
    EXPECT_EQ("Upcoming Transactions", dialog.windowTitle());
    auto* through = Control<QComboBox>(dialog, kUpcomingThru);
    QStringList entries;
    for (int n = 0; n < through->count(); ++n)
        entries << through->itemText(n);
    EXPECT_EQ((QStringList{"Due", "1 Week", "2 Weeks", "3 Weeks", "1 Month", "2 Months", "3 Months",
                           "6 Months", "1 Year"}),
              entries);
    EXPECT_EQ(4, through->currentIndex());
    auto* list = Control<CUpcomingListCtrl>(dialog, kUpcomingList);
    ASSERT_EQ(&dialog.List(), list);
    EXPECT_EQ((QStringList{"Date", "Payee", "Amount"}), Headings(*list));
    // Eight rows at this horizon. At the fixture's stored mode of 1, which the next test opens on,
    // there are three.
    EXPECT_EQ(8, list->GetItemCount());
    // The expected state of each button. Done and Record All act on the whole list and start
    // enabled; the three row buttons wait for a selection.
    struct Button {
        int id;
        const char* text;
        bool enabled;
    };
    for (const Button& b :
         {Button{kUpcomingDone, "Done", true}, Button{kUpcomingRecordAll, "Record All", true},
          Button{kUpcomingRecord, "&Record", false}, Button{kUpcomingEdit, "&Edit...", false},
          Button{kUpcomingSkip, "Skip...", false}}) {
        auto* button = Control<QPushButton>(dialog, b.id);
        // Streaming the id names the missing or wrong button in the failure message.
        ASSERT_NE(nullptr, button) << b.id;
        EXPECT_EQ(b.text, button->text());
        EXPECT_EQ(b.enabled, button->isEnabled()) << b.id;
    }
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Selecting row 0 turns Record on.
    ClickRow(*list, 0, 1);
    EXPECT_TRUE(Control<QPushButton>(dialog, kUpcomingRecord)->isEnabled());
    // The columns share the list's width.
    int width = 0;
    for (int n = 0; n < list->header()->count(); ++n)
        width += list->header()->sectionSize(n);
    // A 3-pixel tolerance allows for rounding when the width is split among the sections.
    EXPECT_NEAR(list->viewport()->width(), width, 3);
    test::SaveRender(dialog, QStringLiteral("upcoming_transactions"));
}

TEST_F(UpcomingDlgTest, TheButtonsActOnTheSelectedRow) {
    CUpcomingTransactionsDlg dialog(Source(), dialog_, &view_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CUpcomingListCtrl& list = dialog.List();
    ASSERT_EQ(3, list.GetItemCount());  // rent 1 Mar, pay 10 and 17 Mar
    // The second pay is out of order.
    ClickRow(list, 2, 1);
    // Skipping that pay is refused with message 152, and the list keeps its 3 rows.
    QTest::mouseClick(Control<QPushButton>(dialog, kUpcomingSkip), Qt::LeftButton);
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(152, services_.messages[0].stringId);
    EXPECT_EQ(3, list.GetItemCount());

    // Recording the rent adds one transaction to Checking, removes its row (3 rows to 2) and asks
    // the view to refresh only Checking.
    ClickRow(list, 0, 1);
    QTest::mouseClick(Control<QPushButton>(dialog, kUpcomingRecord), Qt::LeftButton);
    EXPECT_EQ(1u, Account("Checking").Transactions().size());
    EXPECT_EQ(2, list.GetItemCount());
    EXPECT_EQ(std::vector<RecordId>{checking_}, view_.refreshed);

    // A double click edits: the scripted dialog is cancelled.
    const QRect cell = list.visualRect(list.model()->index(0, 1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
    // One call, with its record flag set. The cancelled edit leaves both rows in place.
    ASSERT_EQ(1u, dialog_.calls.size());
    EXPECT_TRUE(dialog_.calls[0].record);
    EXPECT_EQ(2, list.GetItemCount());

    // Record All records the two remaining pays into Savings and empties the list. With no row
    // left, Edit is off, and no new message was shown.
    QTest::mouseClick(Control<QPushButton>(dialog, kUpcomingRecordAll), Qt::LeftButton);
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(2u, Account("Savings").Transactions().size());
    EXPECT_FALSE(Control<QPushButton>(dialog, kUpcomingEdit)->isEnabled());
    EXPECT_EQ(1u, services_.messages.size());
}

// Only a user's choice rebuilds; Done stores it, Esc does not.
TEST_F(UpcomingDlgTest, TheHorizonIsStoredByDone) {
    {
        CUpcomingTransactionsDlg dialog(Source(), dialog_, &view_);
        auto* through = Control<QComboBox>(dialog, kUpcomingThru);
        // Index 8 is "1 Year". Emitting activated, as a user's pick would, rebuilds the list to
        // more than 50 rows.
        through->setCurrentIndex(8);
        emit through->activated(8);
        EXPECT_GT(dialog.List().GetItemCount(), 50);
        // Rejecting closes with 2 and leaves the stored mode at 1.
        dialog.reject();
        EXPECT_EQ(2, dialog.result());
        EXPECT_EQ(1u, GetPrefUpcomingThroughMode());
    }
    // Run through RunUpcomingTransactionsDialog, the script picks index 0, "Due", on the id_1078
    // combo and clicks id_1, so the run returns 1.
    services_.dialogScripts.push_back([](QDialog& d) {
        auto* through = d.findChild<QComboBox*>("id_1078");
        through->setCurrentIndex(0);
        emit through->activated(0);
        QTest::mouseClick(d.findChild<QPushButton*>("id_1"), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(1, RunUpcomingTransactionsDialog(nullptr, Source(), dialog_, &view_));
    // Mode 0 was stored by the accepted run.
    EXPECT_EQ(0u, GetPrefUpcomingThroughMode());
}

}  // namespace
}  // namespace tallowmere::ui
