/*
 * Widget tests for the scheduled-transaction editor and the scheduled list dialog, each run on a
 * data set holding one monthly "Rent" withdrawal from Checking. Tests build the dialogs directly,
 * find controls by their "id_N" names, and drive them with clicks or by setting a combo's index
 * and emitting activated as a user's pick would. Nested dialogs, such as the editor opened from
 * the list or the split dialog, are answered by scripts queued on a local ScriptedServices, which
 * also records the messages shown. Results are checked on the widgets, on the item in memory and,
 * for the list, on a reload of the saved data.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/accounts.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "ui/edit_scheduled_item_dlg.h"
#include "ui/icon_list.h"
#include "ui/owner_list_model.h"
#include "ui/scheduled_list_ctrl.h"
#include "ui/scheduled_list_dlg.h"
#include "ui/scripted_services.h"
#include "ui_logic/small_dialog_fixture.h"

namespace tallowmere::ui {
namespace {

// Looks up a control by its "id_" name: 1074 finds "id_1074". The result is null when there is no
// such child of the requested type.
template <typename W>
W* Control(const QWidget& dialog, int id) {
    return dialog.findChild<W*>(QStringLiteral("id_%1").arg(id));
}

// Grabs the widget as an image and fails if the grab is empty. The file is written only when
// TALLOWMERE_SHOTS names a folder, and then under the given name inside it.
void SaveShot(QWidget& widget, const char* name) {
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (const QByteArray dir = qgetenv("TALLOWMERE_SHOTS"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromUtf8(name)));
}

// Every item text of a combo, in order, so whole choice lists can be compared.
QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

class ScheduledDlgsTest : public test::DataSetTest {
  protected:
    void SetUp() override {
        DataSetTest::SetUp();
        // The strip of the list buttons, as the program loads it.
        ASSERT_TRUE(SetupIconList(0, 166, 1, 2, 23, 23, 0, QColor(255, 153, 51)));
        // Rent: a 1,200.00 withdrawal (120000 cents) from Checking, monthly, repeating
        // indefinitely.
        auto item = std::make_unique<CScheduledItem>();
        item->SetPayee("Rent");
        item->SetAccountId(Account("Checking").Header().GetId());
        item->EditTemplate().SetTypeId(WithdrawalTypeId);
        item->EditTemplate().SetAmount(120000);
        item->SetNextDue(test::At(2012, 4, 1, 9));
        item->SetFrequency(kFrequencyMonthly);
        item->SetRepeatCount(kRepeatIndefinitely);
        // The pointer is taken before ownership moves into the scheduled list, so tests can read
        // the item after a dialog edits it.
        rent_ = item.get();
        ASSERT_EQ(0, data_->Scheduled().InsertSorted(std::move(item)));
    }

    CScheduledItem* rent_ = nullptr;
};

// With no item given, the editor opens on Monthly, Indefinitely, Manually, the account passed in,
// and 15 March 2012.
TEST_F(ScheduledDlgsTest, TheEditorOpensANewItemOnItsDefaults) {
    WidgetScheduledItemDialogs dialogs(*data_, {});
    CEditScheduledItemDlg dialog(*data_, &Account("Savings"), nullptr, dialogs, false);
    EXPECT_EQ("id_1589", dialog.objectName());
    EXPECT_EQ("Edit Scheduled Transaction", dialog.windowTitle());
    EXPECT_EQ((QStringList{"Once", "Weekly", "Every two weeks", "Twice a month", "Every four weeks",
                           "Monthly", "Every two months", "Quarterly", "Twice a year", "Annually"}),
              Entries(*Control<QComboBox>(dialog, 1074)));
    EXPECT_EQ((QStringList{"Indefinitely", "# of times"}),
              Entries(*Control<QComboBox>(dialog, 1075)));
    EXPECT_EQ((QStringList{"Manually", "Remind me", "Ahead of time"}),
              Entries(*Control<QComboBox>(dialog, 1076)));
    EXPECT_EQ("Monthly", Control<QComboBox>(dialog, 1074)->currentText());
    EXPECT_EQ("Indefinitely", Control<QComboBox>(dialog, 1075)->currentText());
    EXPECT_EQ("Manually", Control<QComboBox>(dialog, 1076)->currentText());
    EXPECT_EQ("Savings", Control<QComboBox>(dialog, 1009)->currentText());
    EXPECT_EQ(QDate(2012, 3, 15), Control<QDateEdit>(dialog, 1001)->date());
    for (const int id : {1136, 1137, 1139})
        EXPECT_FALSE(Control<QWidget>(dialog, id)->isEnabled()) << id;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The repeat-count field 1008 and the days field 1079 stay hidden until their choices are
    // picked, as the next test shows.
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1008)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(dialog, 1079)->isVisible());
    SaveShot(dialog, "edit_scheduled_new.png");
}

TEST_F(ScheduledDlgsTest, ChoicesShowAndHideTheRepeatAndDaysControls) {
    test::ScriptedServices services;
    WidgetScheduledItemDialogs dialogs(*data_, {});
    CEditScheduledItemDlg dialog(*data_, &Account("Checking"), rent_, dialogs, false);
    dialog.show();
    // Waits for the window to be active, not just exposed, because a later check reads the focus
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to reach the
    // dialog's handler.
    auto choose = [&dialog](int id, int index) {
        auto* combo = Control<QComboBox>(dialog, id);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    choose(1075, kRepeatTimesIndex);
    choose(1076, kEnterDaysInAdvanceIndex);
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1008)->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(dialog, 1079)->isVisible());
    EXPECT_TRUE(Control<QLabel>(dialog, 1080)->isVisible());
    SaveShot(dialog, "edit_scheduled_all.png");

    // 101 times is refused, the dialog stays open and the item unchanged.
    Control<QLineEdit>(dialog, 1008)->setText("101");
    Control<QLineEdit>(dialog, 1079)->setText("5");
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    // Message 3723 gives the allowed range, and focus returns to the count field.
    ASSERT_EQ(1u, services.messages.size());
    EXPECT_EQ(3723, services.messages[0].stringId);
    EXPECT_EQ("Please enter an integer between 0 and 100.", services.messages[0].text);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Control<QLineEdit>(dialog, 1008), QApplication::focusWidget());
    // The item still repeats indefinitely, so nothing was written before the check failed.
    EXPECT_EQ(kRepeatIndefinitely, rent_->GetRepeatCount());

    // Choosing Once hides the repeat controls 1077, 1075 and 1008.
    choose(1074, kFrequencyOnce);
    for (const int id : {1077, 1075, 1008})
        EXPECT_FALSE(Control<QWidget>(dialog, id)->isVisible()) << id;
}

// Four columns, the last untitled, and one row, Rent.
TEST_F(ScheduledDlgsTest, TheListShowsItsColumnsAndRows) {
    CScheduledListDlg dialog(*data_, &Account("Checking"), {});
    EXPECT_EQ("id_1590", dialog.objectName());
    EXPECT_EQ("Edit Scheduled Transactions", dialog.windowTitle());
    CScheduledListCtrl& list = dialog.List();
    EXPECT_EQ("id_1087", list.objectName());
    ASSERT_EQ(4, list.GetColumnCount());
    QStringList titles;
    for (int i = 0; i < 4; ++i)
        titles << list.model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ((QStringList{"Payee", "Frequency", "Amount", ""}), titles);
    EXPECT_EQ(1, list.GetItemCount());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SaveShot(dialog, "scheduled_list.png");
}

// New (button 1003) opens the editor through the services. The script names the payee Allowance
// with 15.00 and clicks OK.
TEST_F(ScheduledDlgsTest, NewEditsAndInsertsInPayeeOrder) {
    test::ScriptedServices services;
    services.dialogScripts.push_back([](QDialog& dialog) {
        EXPECT_EQ("id_1589", dialog.objectName());
        Control<QComboBox>(dialog, 1003)->setEditText("Allowance");
        Control<QLineEdit>(dialog, 1006)->setText("15.00");
        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        return dialog.result();
    });
    CScheduledListDlg dialog(*data_, &Account("Checking"), {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(Control<QPushButton>(dialog, 1003), Qt::LeftButton);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(2, dialog.List().GetItemCount());
    // Allowance sorts before Rent, so it becomes row 0 and is selected.
    EXPECT_EQ(0, dialog.List().GetFirstSelectedItem());
    const std::unique_ptr<CAccounts> again = Reload();
    ASSERT_EQ(2u, again->Scheduled().GetCount(false));
    // The reload shows the item was saved, with 15.00 stored as 1500 cents.
    EXPECT_EQ("Allowance", again->Scheduled().GetItemAt(0, false)->GetPayee());
    EXPECT_EQ(1500, again->Scheduled().GetItemAt(0, false)->Template().GetAmount());
}

// Delete (button 101) asks with message 514. Answered No, the row stays; a second click answered
// Yes removes it, and the reload has none.
TEST_F(ScheduledDlgsTest, DeleteAnsweredNoKeepsTheItem) {
    test::ScriptedServices services;
    services.answers = {Answer::kNo};
    CScheduledListDlg dialog(*data_, &Account("Checking"), {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.List().SetSelection(0, true);
    QTest::mouseClick(Control<QPushButton>(dialog, 101), Qt::LeftButton);
    ASSERT_EQ(1u, services.messages.size());
    EXPECT_EQ(514, services.messages[0].stringId);
    EXPECT_EQ(1, dialog.List().GetItemCount());
    services.answers = {Answer::kYes};
    QTest::mouseClick(Control<QPushButton>(dialog, 101), Qt::LeftButton);
    EXPECT_EQ(0, dialog.List().GetItemCount());
    EXPECT_EQ(0u, Reload()->Scheduled().GetCount(false));
}

// A double click on row 0 opens the editor on Rent. The memo the script types lands on rent_
// itself, and the row stays selected.
TEST_F(ScheduledDlgsTest, ADoubleClickEditsTheRow) {
    test::ScriptedServices services;
    services.dialogScripts.push_back([](QDialog& dialog) {
        EXPECT_EQ("Rent", Control<QComboBox>(dialog, 1003)->currentText());
        Control<QLineEdit>(dialog, 1010)->setText("flat");
        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        return dialog.result();
    });
    CScheduledListDlg dialog(*data_, &Account("Checking"), {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CScheduledListCtrl& list = dialog.List();
    const QRect row = list.visualRect(list.model()->index(0, 0));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(1u, services.dialogs.size());
    EXPECT_EQ("flat", rent_->GetMemo());
    EXPECT_EQ(0, list.GetFirstSelectedItem());
}

// Button 3 opens the split dialog, where the script enters 600.00 on two lines and clicks OK.
TEST_F(ScheduledDlgsTest, SplitLinesTakeTheCategoryAndClassAway) {
    test::ScriptedServices services;
    services.dialogScripts.push_back([](QDialog& splits) {
        Control<QLineEdit>(splits, 1023)->setText("600.00");
        Control<QLineEdit>(splits, 1026)->setText("600.00");
        QTest::mouseClick(Control<QPushButton>(splits, 1), Qt::LeftButton);
        return splits.result();
    });
    WidgetScheduledItemDialogs dialogs(*data_, {});
    CEditScheduledItemDlg dialog(*data_, &Account("Checking"), rent_, dialogs, false);
    dialogs.SetParent(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(Control<QPushButton>(dialog, 3), Qt::LeftButton);
    ASSERT_EQ(1u, services.dialogs.size());
    // The editor now shows -SPLIT-, with the category (1007) and class (1151) combos disabled.
    EXPECT_EQ("-SPLIT-", Control<QComboBox>(dialog, 1007)->currentText());
    EXPECT_FALSE(Control<QComboBox>(dialog, 1007)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(dialog, 1151)->isEnabled());
    EXPECT_EQ(kNoneId, rent_->Template().GetCategoryId());  // until OK
    QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
    EXPECT_EQ(1, dialog.result());
    // Only the editor's own OK writes the split marker and the lines: 600.00 is stored as 60000
    // cents.
    EXPECT_EQ(SplitMarkerId, rent_->Template().GetCategoryId());
    EXPECT_EQ(60000, rent_->Template().GetSplitAmount(1));
}

}  // namespace
}  // namespace tallowmere::ui
