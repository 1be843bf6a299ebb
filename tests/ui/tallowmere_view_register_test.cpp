// The register's commands over a real data folder: delete, status, the
// status-cell click, the row pop-up's Set Payee and Set Category (a long
// payee list, a transfer row), the header sort, the balance read-out's
// pop-up, New under a hiding filter, the list editors behind the dialog of
// New and Edit, and every writing command against the busy lock held by
// another thread. Files are checked with the core's loader.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "model/list_file_names.h"
#include "model/payee.h"
#include "model/preferences.h"
#include "model/show_columns.h"
#include "platform/atomic_file.h"
#include "platform/text_1252.h"
#include "ui/logic/statement_details_logic.h"
#include "ui/owner_list_model.h"
#include "ui/register_list_ctrl.h"
#include "ui/review_transaction_dlg.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

class ViewRegisterTest : public test::ViewTest {
  protected:
    // Loads the data folder afresh into a separate CAccounts, so assertions see what reached disk
    // and not the view's in-memory objects. A nonzero load result fails the test and prints the
    // path from the failure record, and the pointer is returned either way.
    std::unique_ptr<CAccounts> Reload() const {
        std::unique_ptr<CAccounts> again;
        AccountsLoadFailure failure;
        EXPECT_EQ(0, CAccounts::LoadInto(again, fixture_.folder, {}, &failure)) << failure.path;
        return again;
    }
    // Reads a register's raw bytes from folder/name.wqm. Comparing a read taken before a command
    // with one taken after proves the command wrote nothing to that file. A file that cannot be
    // opened reads as an empty string.
    std::string FileBytes(const std::string& name) const {
        std::ifstream in(fixture_.folder + "/" + name + ".wqm", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the selection with exactly the rows of the given ids. SetSelection(-1, true) clears
    // it, then each row is added with false, which extends the selection; three ids give three
    // selected rows. An id with no row fails the test and returns from the helper, so ids after it
    // stay unselected.
    static void SelectIds(CTallowmereView& view, std::initializer_list<RecordId> ids) {
        CRegisterListCtrl& list = *view.RegisterList();
        list.SetSelection(-1, true);
        for (const RecordId& id : ids) {
            const int row = list.FindTransactionRow(id);
            ASSERT_GE(row, 0);
            list.SetSelection(row, false);
        }
    }
    // Returns the transaction at the first selected row, so callers must have made a selection
    // first.
    static CTransaction* Selected(CTallowmereView& view) {
        CRegisterListCtrl& list = *view.RegisterList();
        return list.GetTransactionAt(list.GetFirstSelectedItem());
    }
    // Counts whole selected rows through Qt's selection model rather than the list's own helpers.
    static int SelectedCount(CTallowmereView& view) {
        return static_cast<int>(view.RegisterList()->selectionModel()->selectedRows().size());
    }
    // Turns fixture text held in code page 1252 into the QString a widget shows, so expected text
    // matches what the dialog displays.
    static QString Utf8(const std::string& cp1252) {
        return QString::fromStdString(platform::Cp1252ToUtf8(cp1252));
    }
};

// Deleting the final row after a Yes removes one row and moves the selection to the row that is
// now last. For example, with 10 rows row 9 goes and row 8 is selected, which is rows - 2.
TEST_F(ViewRegisterTest, DeletingTheLastRowSelectsTheNewLastRow) {
    CTallowmereView& view = MakeView();
    CRegisterListCtrl& list = *view.RegisterList();
    const int rows = list.GetItemCount();
    list.SetSelection(rows - 1, true);
    const RecordId gone = Selected(view)->GetId();
    // Queued answers are consumed in order by the message boxes that follow, so this Yes must be
    // queued before the command runs.
    services_.answers.push_back(Answer::kYes);
    view.RunCommand(32772);
    // The only message is the confirmation with string 140, offered as Yes/No with No as the
    // default answer.
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(140, services_.messages[0].stringId);
    EXPECT_EQ(Buttons::kYesNo, services_.messages[0].buttons);
    EXPECT_EQ(Answer::kNo, services_.messages[0].defaultAnswer);
    EXPECT_EQ(rows - 1, list.GetItemCount());
    EXPECT_EQ(rows - 2, list.GetFirstSelectedItem());
    // Reloading shows the deletion reached the Checking file, not just the list.
    const auto again = Reload();
    EXPECT_EQ(nullptr, again->FindAccountByName("Checking")->FindTransactionById(gone));

    // No keeps everything.
    services_.answers.push_back(Answer::kNo);
    // The selection still sits on the new last row, so this delete is declined by the queued No
    // and the count stays at rows - 1.
    view.RunCommand(32772);
    EXPECT_EQ(rows - 1, list.GetItemCount());
}

TEST_F(ViewRegisterTest, ASplitsTransferCopyIsRefusedAloneAndKeptInAMultiDelete) {
    CTallowmereView& view = MakeView();
    CAccount* visa = view.Data().FindAccountByName("Visa");
    view.ShowAccount(visa);
    CRegisterListCtrl& list = *view.RegisterList();
    RecordId copyId;
    RecordId otherId;
    // Every row goes into either copyId or otherId. When a register holds several rows of one
    // kind, the last one seen is kept.
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const CTransaction* t = list.GetTransactionAt(row);
        (t->IsSplitTransferCopy() ? copyId : otherId) = t->GetId();
    }
    // The fixture's Visa register must hold a split transfer copy, or the rest of the test proves
    // nothing.
    ASSERT_FALSE(copyId.IsNull());
    const std::string before = FileBytes("Visa");
    SelectIds(view, {copyId});
    // A split copy selected alone gets message 178, and no answer is needed because nothing is
    // deleted.
    view.RunCommand(32772);
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(178, services_.messages[0].stringId);
    EXPECT_EQ(before, FileBytes("Visa"));

    // With the copy and one other row selected, message 177 is the only new message and it
    // consumes the queued Yes. The reload then shows the copy kept and the other row gone.
    SelectIds(view, {copyId, otherId});
    services_.answers.push_back(Answer::kYes);
    view.RunCommand(32772);
    ASSERT_EQ(2u, services_.messages.size());
    EXPECT_EQ(177, services_.messages[1].stringId);
    const auto again = Reload();
    const CAccount* reloaded = again->FindAccountByName("Visa");
    EXPECT_NE(nullptr, reloaded->FindTransactionById(copyId));
    EXPECT_EQ(nullptr, reloaded->FindTransactionById(otherId));
}

TEST_F(ViewRegisterTest, DeletingEveryRowLeavesNoSelection) {
    CTallowmereView& view = MakeView();
    view.ShowAccount(view.Data().FindAccountByName("Savings"));
    CRegisterListCtrl& list = *view.RegisterList();
    ASSERT_GT(list.GetItemCount(), 0);
    // Command 32828 runs before the delete; the delete that follows removes every Savings row.
    // With no rows left, GetFirstSelectedItem reports -1.
    view.RunCommand(32828);
    services_.answers.push_back(Answer::kYes);
    view.RunCommand(32772);
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(-1, list.GetFirstSelectedItem());
    // Its transfer went with it: Checking lost the other side.
    const auto again = Reload();
    EXPECT_EQ(0, again->FindAccountByName("Savings")->CountTransactions(0));
}

TEST_F(ViewRegisterTest, StatusFromThePopupChangesOnlyTheSelectedRowsAndResorts) {
    CTallowmereView& view = MakeView();
    CAccount& checking = *view.CurrentAccount();
    SelectIds(view, {fixture_.memoId, fixture_.cafeId, fixture_.reconciledId});
    // A reconciled row with its mark set: the mark goes with the change.
    checking.FindTransactionById(fixture_.reconciledId)->SetStatus(kStatusReconciled | 1);
    // Pop-up choices are consumed one per ShowRegisterPopupMenu call, so the two queued entries
    // match the two calls below, in that order.
    services_.popupChoices.push_back(QStringLiteral("cmd_32817"));  // Reconciled
    services_.popupChoices.push_back(QStringLiteral("cmd_32816"));  // Cleared
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    // The three-row selection survives each status change and the resort that follows it.
    EXPECT_EQ(3, SelectedCount(view));
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    EXPECT_EQ(3, SelectedCount(view));
    const auto again = Reload();
    const CAccount& reloaded = *again->FindAccountByName("Checking");
    // Every row reads exactly kStatusCleared after the reload, so the mark bit set on the
    // reconciled row was dropped along with its old status.
    for (const RecordId& id : {fixture_.memoId, fixture_.cafeId, fixture_.reconciledId}) {
        const CTransaction* t = reloaded.FindTransactionById(id);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(kStatusCleared, t->GetStatus());
        EXPECT_TRUE(t->IsModified());
    }
    EXPECT_EQ(kStatusOpen, reloaded.FindTransactionById(fixture_.downloadedId)->GetStatus());
    // IsInOrder on the reloaded account shows the file was saved in sort order after the status
    // changes.
    EXPECT_TRUE(reloaded.IsInOrder());
    EXPECT_EQ(checking.GetBalance(1), reloaded.GetBalance(1));
}

TEST_F(ViewRegisterTest, StatusOfEveryRowIsOneWriteAndAFailedSaveIsShown) {
    CTallowmereView& view = MakeView();
    view.RunCommand(32828);
    int files = 0;
    // The write hook sees each write with its count of bytes already written. Counting the calls
    // made with nothing yet written gives one per file, and returning true lets every write go
    // ahead.
    platform::SetWriteFault([&files](std::size_t written, int&) {
        files += written == 0 ? 1 : 0;
        return true;
    });
    // Command 32828 ran first, so this Cleared choice changes many rows. The count of 1 shows they
    // were saved in a single file write.
    services_.popupChoices.push_back(QStringLiteral("cmd_32816"));
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    EXPECT_EQ(1, files);
    EXPECT_TRUE(services_.messages.empty());

    // This hook sets EACCES and returns false, so every write fails.
    platform::SetWriteFault([](std::size_t, int& err) {
        err = EACCES;
        return false;
    });
    // cmd_32815 leaves the cafe row Open in memory (checked below), and its save fails under the
    // hook above.
    services_.popupChoices.push_back(QStringLiteral("cmd_32815"));
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    // The hook is cleared before the file is read again, so the reload is not affected by the
    // fault.
    platform::SetWriteFault(nullptr);
    bool shown = false;
    // The failed save must surface as message 183 somewhere among the messages shown.
    for (const MessageRequest& m : services_.messages)
        shown = shown || m.stringId == 183;
    EXPECT_TRUE(shown);
    // The change stays in memory; the file keeps what was saved before.
    EXPECT_EQ(kStatusOpen,
              view.CurrentAccount()->FindTransactionById(fixture_.cafeId)->GetStatus());
    // The file still holds Cleared from the first, successful save, while memory already holds
    // Open from the failed one.
    const auto again = Reload();
    EXPECT_EQ(
        kStatusCleared,
        again->FindAccountByName("Checking")->FindTransactionById(fixture_.cafeId)->GetStatus());
}

TEST_F(ViewRegisterTest, ThePopupChecksTheRowsStatusAndFields) {
    CTallowmereView& view = MakeView();
    // With only the Open cafe row selected, cmd_32815 must be checked and cmd_32816 unchecked, and
    // Dining must be the only checked entry in submenu menu_16505.
    SelectIds(view, {fixture_.cafeId});
    bool looked = false;
    // A pop-up script receives the live QMenu and returns the action to trigger. Returning nullptr
    // here picks nothing, so this test only inspects the menu.
    services_.popupScripts.push_back([&](QMenu& menu) -> QAction* {
        looked = true;
        const auto checked = [&](const QString& name) {
            auto* a = menu.findChild<QAction*>(name);
            return a != nullptr && a->isChecked();
        };
        EXPECT_TRUE(checked(QStringLiteral("cmd_32815")));
        EXPECT_FALSE(checked(QStringLiteral("cmd_32816")));
        QStringList categories;
        for (QAction* a : menu.findChild<QMenu*>(QStringLiteral("menu_16505"))->actions()) {
            if (a->isChecked())
                categories << a->text();
        }
        EXPECT_EQ(QStringList{QStringLiteral("Dining")}, categories);
        // Renders the menu beside the register, for a person to look at.
        QImage image = view.grab().toImage();
        menu.adjustSize();
        QPainter painter(&image);
        painter.drawPixmap(360, 160, menu.grab());
        QMenu* sub = menu.findChild<QMenu*>(QStringLiteral("menu_16505"));
        sub->adjustSize();
        // The category submenu is drawn against the right edge of the main menu, at the same
        // height.
        painter.drawPixmap(360 + menu.width(), 160, sub->grab());
        painter.end();
        // mkpath creates renders under the working directory if it is not already there.
        QDir().mkpath(QStringLiteral("renders"));
        image.save(QStringLiteral("renders/view-register-popup.png"));
        return nullptr;
    });
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    EXPECT_TRUE(looked);
}

TEST_F(ViewRegisterTest, EveryEntryOfALongPayeeListSetsThePayee) {
    {
        CPayeesList payees;
        ASSERT_EQ(0, payees.Load(fixture_.folder + "/" + kPayeesListFile));
        // HoldSaves(true) holds back writes during the 1200 inserts. HoldSaves(false) followed by
        // Save then writes the list once.
        payees.HoldSaves(true);
        // "Payee 1199" is 10 characters plus the terminator, within the 16 bytes. Any i below
        // 10000 keeps %04d at four digits.
        char name[16];
        for (int i = 0; i < 1200; ++i) {
            std::snprintf(name, sizeof name, "Payee %04d", i);
            ASSERT_EQ(0, payees.AddSorted(std::make_unique<CPayeeItem>(name)));
        }
        payees.HoldSaves(false);
        ASSERT_EQ(0, payees.Save());
    }
    CTallowmereView& view = MakeView();
    SelectIds(view, {fixture_.cafeId});
    // The category is read first so the test can show that Set Payee leaves it unchanged.
    const RecordId category = Selected(view)->GetCategoryId();
    services_.popupChoices.push_back(QStringLiteral("Payee 1100"));
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    const auto again = Reload();
    const CTransaction* t =
        again->FindAccountByName("Checking")->FindTransactionById(fixture_.cafeId);
    EXPECT_EQ("Payee 1100", t->GetPayeeName());
    // The payee changes while the category and the selected row stay as they were.
    EXPECT_EQ(category, t->GetCategoryId());
    EXPECT_EQ(fixture_.cafeId, Selected(view)->GetId());
}

TEST_F(ViewRegisterTest, SetCategoryOnATransferRemovesTheMirror) {
    CTallowmereView& view = MakeView();
    CAccount& checking = *view.CurrentAccount();
    CAccount& savings = *view.Data().FindAccountByName("Savings");
    const CTransaction* transfer = nullptr;
    // A Checking row whose category id is the Savings header id is a transfer. If there are
    // several, the last one found is used.
    for (int i = 0; i < checking.CountTransactions(0); ++i) {
        const CTransaction* t = checking.GetTransactionAt(0, i);
        if (t->GetCategoryId() == savings.Header().GetId())
            transfer = t;
    }
    ASSERT_NE(nullptr, transfer);
    const RecordId id = transfer->GetId();
    const Cents amount = transfer->GetSignedAmount();
    const Cents checkingBefore = checking.GetBalance(0);
    const int savingsRows = savings.CountTransactions(0);
    SelectIds(view, {id});
    services_.popupChoices.push_back(QStringLiteral("Groceries"));
    // Choosing Groceries on the transfer row makes it an ordinary row.
    view.ShowRegisterPopupMenu(QPoint(10, 10));

    const auto again = Reload();
    const CAccount& c = *again->FindAccountByName("Checking");
    const CAccount& s = *again->FindAccountByName("Savings");
    const CTransaction* t = c.FindTransactionById(id);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(test::kGroceriesId, t->GetCategoryId());
    // The link is cleared and Savings has one row fewer. Checking's balance and the row's signed
    // amount are unchanged.
    EXPECT_TRUE(t->GetLinkedId().IsNull());
    EXPECT_EQ(savingsRows - 1, s.CountTransactions(0));
    EXPECT_EQ(checkingBefore, c.GetBalance(0));
    EXPECT_EQ(amount, t->GetSignedAmount());
    // The reloaded Savings balance is compared with the in-memory Savings balance, which the view
    // has already updated. This checks that memory and file agree, not the balance before the
    // change.
    EXPECT_EQ(savings.GetBalance(0), s.GetBalance(0));
}

TEST_F(ViewRegisterTest, StatusCellClicksByPage) {
    CTallowmereView& view = MakeView();
    CAccount& checking = *view.CurrentAccount();
    struct Case {
        std::uint8_t before;
        int mode;
        bool handled;
        std::uint8_t after;
    };
    // In mode 0, Open and Cleared swap and the mark bit 1 is dropped, so Cleared|1 becomes Open;
    // Reconciled and Void are refused. In mode 3, any status only toggles bit 1, so Reconciled
    // becomes Reconciled|1.
    const Case cases[] = {
        {kStatusOpen, 0, true, kStatusCleared},
        {kStatusCleared | 1, 0, true, kStatusOpen},
        {kStatusReconciled, 0, false, kStatusReconciled},
        {kStatusVoid, 0, false, kStatusVoid},
        {kStatusOpen, 3, true, kStatusOpen | 1},
        {kStatusCleared | 1, 3, true, kStatusCleared},
        {kStatusReconciled, 3, true, kStatusReconciled | 1},
        {kStatusVoid, 3, true, kStatusVoid | 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.before} << " mode " << c.mode);
        CTransaction* t = checking.FindTransactionById(fixture_.memoId);
        // The status is set straight in memory and the rows are resorted for it before the file
        // snapshot. That way only the toggle's own write is compared.
        t->SetStatus(c.before);
        ASSERT_EQ(0, checking.ResortTransactions());
        const std::string file = FileBytes("Checking");
        EXPECT_EQ(c.handled, view.ToggleTransactionStatus(c.mode, *t));
        EXPECT_EQ(c.after, t->GetStatus());
        // Nothing changed, nothing written.
        EXPECT_EQ(!c.handled, file == FileBytes("Checking"));
        const auto again = Reload();
        EXPECT_EQ(c.after, again->FindAccountByName("Checking")
                               ->FindTransactionById(fixture_.memoId)
                               ->GetStatus());
    }
    // Refused clicks show no message.
    EXPECT_TRUE(services_.messages.empty());
}

TEST_F(ViewRegisterTest, HeaderClicksSortAndKeepTheSelection) {
    CTallowmereView& view = MakeView();
    CRegisterListCtrl& list = *view.RegisterList();
    int payeeSection = -1;
    int balanceSection = -1;
    // Sections are mapped to column ids instead of being assumed by position. Id 4 is the payee
    // column and id 9 the balance column.
    for (int s = 0; s < list.header()->count(); ++s) {
        if (list.GetColumnId(s) == 4)
            payeeSection = s;
        if (list.GetColumnId(s) == 9)
            balanceSection = s;
    }
    ASSERT_GE(payeeSection, 0);
    ASSERT_GE(balanceSection, 0);
    SelectIds(view, {fixture_.cafeId});
    // The first payee click sorts by mode 4 ascending, and a second click on the same column turns
    // it descending. The selection follows the cafe transaction, not its row position.
    emit list.header()->sectionClicked(payeeSection);
    EXPECT_EQ(4, view.CurrentAccount()->GetSortMode());
    EXPECT_TRUE(view.CurrentAccount()->GetSortAscending());
    EXPECT_EQ(fixture_.cafeId, Selected(view)->GetId());
    emit list.header()->sectionClicked(payeeSection);
    EXPECT_FALSE(view.CurrentAccount()->GetSortAscending());
    EXPECT_EQ(fixture_.cafeId, Selected(view)->GetId());
    EXPECT_EQ(1, SelectedCount(view));
    // The first row stays chosen through a sort too.
    list.SetSelection(0, true);
    const RecordId first = Selected(view)->GetId();
    emit list.header()->sectionClicked(payeeSection);
    EXPECT_EQ(first, Selected(view)->GetId());
    // A click on the balance column beeps once. The reload still shows mode 4 ascending, the state
    // after the third payee click, so that click changed neither the sort nor the file.
    emit list.header()->sectionClicked(balanceSection);
    EXPECT_EQ(1, services_.beeps);
    const auto again = Reload();
    const CAccount& c = *again->FindAccountByName("Checking");
    EXPECT_EQ(4, c.GetSortMode());
    EXPECT_TRUE(c.GetSortAscending());
    EXPECT_TRUE(c.IsInOrder());
}

TEST_F(ViewRegisterTest, ADraggedWidthIsStoredForThePage) {
    CTallowmereView& view = MakeView();
    CRegisterListCtrl& list = *view.RegisterList();
    int payee = -1;
    for (int s = 0; s < list.header()->count(); ++s) {
        if (list.GetColumnId(s) == 4)
            payee = s;
    }
    ASSERT_GE(payee, 0);
    // The section is resized in code, and the mouse release on the header ends the drag. Then
    // processEvents delivers queued signals before the stored columns are read.
    list.header()->resizeSection(payee, 177);
    QTest::mouseRelease(list.header()->viewport(), Qt::LeftButton);
    QApplication::processEvents();
    const CShowColumns stored = LoadShowColumnsRegister();
    // The width is found by column id 4 in the stored register columns, not by section index.
    EXPECT_EQ(177, stored.GetWidth(stored.IndexOfId(4)));
}

TEST_F(ViewRegisterTest, TheAccountReadoutsPopupStoresItsType) {
    CTallowmereView& view = MakeView();
    const ViewRect r = view.Layout().accountReadout;
    services_.popupScripts.push_back([&](QMenu& menu) -> QAction* {
        // The read-out's menu opens with cmd_32833 checked. The script picks cmd_32832, which sets
        // balance-type preference 1 to 1 and leaves preference 0 at 0.
        auto* balance = menu.findChild<QAction*>(QStringLiteral("cmd_32833"));
        EXPECT_TRUE(balance != nullptr && balance->isChecked());
        // The menu over the read-out, for a person to look at.
        QImage image = view.grab().toImage();
        menu.adjustSize();
        QPainter painter(&image);
        painter.drawPixmap(r.x, r.y - menu.height(), menu.grab());
        painter.end();
        QDir().mkpath(QStringLiteral("renders"));
        image.save(QStringLiteral("renders/view-balance-popup.png"));
        return menu.findChild<QAction*>(QStringLiteral("cmd_32832"));
    });
    // The click lands 4 pixels inside the read-out's left edge, at half its height.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(r.x + 4, r.y + r.height / 2));
    ASSERT_EQ(1u, services_.popups.size());
    EXPECT_EQ(1u, GetPrefBalanceType(1));
    EXPECT_EQ(0u, GetPrefBalanceType(0));
    // With another filter the account read-out has no marker and no menu.
    auto* combo = view.findChild<QComboBox*>(QStringLiteral("id_5004"));
    // setCurrentIndex alone does not emit Qt's activated signal, so the signal is emitted by hand
    // as a user's pick would emit it.
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(r.x + 4, r.y + r.height / 2));
    // Under filter 3 the same click opens no menu, so the pop-up count stays at 1.
    EXPECT_EQ(1u, services_.popups.size());
}

TEST_F(ViewRegisterTest, NewHiddenByTheFilterSwitchesToAll) {
    CTallowmereView& view = MakeView();
    auto* combo = view.findChild<QComboBox*>(QStringLiteral("id_5004"));
    // The test name holds that a new row would be hidden under filter 1. The view must switch the
    // filter and the combo back to 0 and select the new row.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    ASSERT_EQ(1, view.Filter());
    services_.dialogScripts.push_back([](QDialog& dialog) {
        // id_1006 takes the amount text, and clicking id_1 closes the dialog; the script returns
        // its result as the dialog's code. "12.34" is stored as 1234.
        dialog.findChild<QLineEdit*>(QStringLiteral("id_1006"))->setText(QStringLiteral("12.34"));
        dialog.findChild<QPushButton*>(QStringLiteral("id_1"))->click();
        return dialog.result();
    });
    const int before = view.CurrentAccount()->CountTransactions(0);
    view.RunCommand(32789);
    ASSERT_EQ(before + 1, view.CurrentAccount()->CountTransactions(0));
    EXPECT_EQ(0, view.Filter());
    EXPECT_EQ(0, combo->currentIndex());
    const CTransaction* t = Selected(view);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(1234, t->GetAmount());
}

TEST_F(ViewRegisterTest, NewAndEditReachTheListEditorsFromTheFieldButtons) {
    CTallowmereView& view = MakeView();
    struct Case {
        const char* name;
        int command;
    };
    // New and Edit each open the transaction dialog, then one editor for each of buttons 1136,
    // 1137 and 1139. The recorded names, in opening order, are id_133, id_1592, id_1593 and
    // id_1594.
    for (const Case& c : {Case{"New", 32789}, Case{"Edit", 32771}}) {
        SCOPED_TRACE(c.name);
        SelectIds(view, {fixture_.cafeId});
        // Both queues are cleared so the Edit case starts like the New case.
        services_.dialogs.clear();
        services_.dialogScripts.clear();
        services_.dialogScripts.push_back([this](QDialog& dialog) {
            // Payees, Categories, Classes; each editor closed as it opens.
            for (const int button : {1136, 1137, 1139}) {
                // Each inner script is queued just before its button is clicked, so each nested
                // editor consumes its own script and closes at once.
                services_.dialogScripts.push_back([](QDialog& editor) { return editor.result(); });
                auto* face =
                    dialog.findChild<QAbstractButton*>(QStringLiteral("id_%1").arg(button));
                EXPECT_NE(nullptr, face) << button;
                if (face != nullptr)
                    face->click();
            }
            // The outer dialog returns code 2 without accepting, so nothing is added or changed.
            return 2;
        });
        view.RunCommand(c.command);
        EXPECT_EQ((std::vector<QString>{"id_133", "id_1592", "id_1593", "id_1594"}),
                  services_.dialogs);
        // An empty queue proves that every editor opened and consumed its script.
        EXPECT_TRUE(services_.dialogScripts.empty());
    }
}

TEST_F(ViewRegisterTest, ATransferSelectsItsSideInTheCurrentAccount) {
    CTallowmereView& view = MakeView();
    const int savingsRows = view.Data().FindAccountByName("Savings")->CountTransactions(0);
    services_.dialogScripts.push_back([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("id_1006"))->setText(QStringLiteral("25.00"));
        dialog.accept();
        return dialog.result();
    });
    // Command 32790 opens only id_140. The 25.00 entered becomes 2500, and the selected row is the
    // Checking side, with the Savings header id as its category.
    view.RunCommand(32790);
    ASSERT_EQ(std::vector<QString>{QStringLiteral("id_140")}, services_.dialogs);
    const CTransaction* t = Selected(view);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2500, t->GetAmount());
    EXPECT_EQ(view.Data().FindAccountByName("Savings")->Header().GetId(), t->GetCategoryId());
    const auto again = Reload();
    // The reload shows one more Savings row and the Checking side saved under the same id.
    EXPECT_EQ(savingsRows + 1, again->FindAccountByName("Savings")->CountTransactions(0));
    EXPECT_NE(nullptr, again->FindAccountByName("Checking")->FindTransactionById(t->GetId()));
}

TEST_F(ViewRegisterTest, ADoubleClickOnARowEditsIt) {
    CTallowmereView& view = MakeView();
    CRegisterListCtrl& list = *view.RegisterList();
    const int row = list.FindTransactionRow(fixture_.cafeId);
    ASSERT_GE(row, 0);
    // The row is scrolled into view so that visualRect gives coordinates inside the viewport.
    list.EnsureVisible(row);
    int payee = -1;
    for (int s = 0; s < list.header()->count(); ++s) {
        if (list.GetColumnId(s) == 4)
            payee = s;
    }
    const QRect cell = list.visualRect(list.Model().index(row, 0));
    // The double-click lands 10 pixels into the payee section, at the vertical centre of the cafe
    // row.
    const QPoint at(list.header()->sectionViewportPosition(payee) + 10, cell.center().y());
    QString payeeShown;
    services_.dialogScripts.push_back([&](QDialog& dialog) {
        payeeShown = dialog.findChild<QComboBox*>(QStringLiteral("id_1003"))->currentText();
        return 2;
    });
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(std::vector<QString>{QStringLiteral("id_133")}, services_.dialogs);
    // The edit dialog id_133 shows the cafe payee, taken from its code page 1252 fixture text.
    EXPECT_EQ(Utf8(test::kCafePayee), payeeShown);
}

TEST_F(ViewRegisterTest, EditingADownloadedRowOpensItsReview) {
    CTallowmereView& view = MakeView();
    SelectIds(view, {fixture_.downloadedId});
    view.RunCommand(32771);
    // Edit on a downloaded row opens id_160 instead of the transaction dialog.
    EXPECT_EQ(std::vector<QString>{QStringLiteral("id_160")}, services_.dialogs);
}

TEST_F(ViewRegisterTest, ADownloadDeletedFromItsReviewLeavesTheReviewsList) {
    CTallowmereView& view = MakeView();
    SelectIds(view, {fixture_.downloadedId});
    // The value 99 is a sentinel; seeing 0 afterwards proves the script ran and read the review's
    // count after the delete.
    std::size_t leftAfterDelete = 99;
    services_.dialogScripts.push_back([&](QDialog& review) {
        EXPECT_EQ("id_160", review.objectName());
        // The review's Edit, then Delete in the transaction dialog.
        services_.dialogScripts.push_front([](QDialog& d) {
            EXPECT_EQ("id_133", d.objectName());
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("id_101")), Qt::LeftButton);
            return d.result();
        });
        services_.answers.push_back(Answer::kYes);
        QTest::mouseClick(review.findChild<QPushButton*>(QStringLiteral("id_1004")),
                          Qt::LeftButton);
        // The cast relies on the dialog named id_160 being a CReviewTransactionDlg.
        leftAfterDelete = static_cast<CReviewTransactionDlg&>(review).Review().Count();
        return 1;
    });
    view.RunCommand(32771);
    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_EQ(0u, leftAfterDelete) << "the review kept the deleted download";
    EXPECT_EQ(nullptr, view.CurrentAccount()->FindTransactionById(fixture_.downloadedId));
}

TEST_F(ViewRegisterTest, SetCategoryOnASplitsCopyAloneIsRefused) {
    CTallowmereView& view = MakeView();
    view.ShowAccount(view.Data().FindAccountByName("Visa"));
    CRegisterListCtrl& list = *view.RegisterList();
    RecordId copyId;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetTransactionAt(row)->IsSplitTransferCopy())
            copyId = list.GetTransactionAt(row)->GetId();
    }
    ASSERT_FALSE(copyId.IsNull());
    const std::string before = FileBytes("Visa");
    SelectIds(view, {copyId});
    services_.popupChoices.push_back(QStringLiteral("Groceries"));
    // Set Category on a split copy alone is refused the same way as Delete: message 178, and the
    // Visa file stays as it was.
    view.ShowRegisterPopupMenu(QPoint(10, 10));
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(178, services_.messages[0].stringId);
    EXPECT_EQ(before, FileBytes("Visa"));
}

TEST_F(ViewRegisterTest, OnReconcileTheButtonsWorkWhileTheMenuNewIsOff) {
    CTallowmereView& view = MakeView();
    // The script sets the statement-ending field to 100.00 if the dialog has one, then accepts. It
    // is queued for a dialog that SelectPage(3) may open.
    services_.dialogScripts.push_back([](QDialog& dialog) {
        if (auto* edit =
                dialog.findChild<QLineEdit*>(QStringLiteral("id_%1").arg(kStatementEnding)))
            edit->setText(QStringLiteral("100.00"));
        dialog.accept();
        return dialog.result();
    });
    ASSERT_TRUE(view.SelectPage(3));
    // An empty optional becomes a default CommandState, whose enabled flag decides the check. On
    // page 3, 32789 and 32790 are off while 5005–5007, 32771 and 32828 are on.
    EXPECT_FALSE(view.QueryCommand(32789).value_or(CommandState{}).enabled);
    EXPECT_FALSE(view.QueryCommand(32790).value_or(CommandState{}).enabled);
    for (const int id : {5005, 5006, 5007, 32771, 32828})
        EXPECT_TRUE(view.QueryCommand(id).value_or(CommandState{}).enabled) << id;
    // 32772 is off with no selection and turns on once row 0 is selected.
    EXPECT_FALSE(view.QueryCommand(32772).value_or(CommandState{}).enabled);
    view.RegisterList()->SetSelection(0, true);
    EXPECT_TRUE(view.QueryCommand(32772).value_or(CommandState{}).enabled);
    // After a return to page 1, 32789 and 5005 report off.
    ASSERT_TRUE(view.SelectPage(1));
    EXPECT_FALSE(view.QueryCommand(32789).value_or(CommandState{}).enabled);
    EXPECT_FALSE(view.QueryCommand(5005).value_or(CommandState{}).enabled);
}

TEST_F(ViewRegisterTest, WithTheBusyLockHeldElsewhereWritingCommandsDoNothing) {
    CTallowmereView& view = MakeView();
    SelectIds(view, {fixture_.cafeId});
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    // The thread holds the named desktop busy lock until done is set, then unlocks it, so the
    // commands below all run while another thread owns the lock.
    std::thread other([&] {
        platform::NamedMutex mutex(handheld::kDesktopBusyMutexName);
        ASSERT_TRUE(mutex.Lock(std::chrono::seconds(5)));
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mutex.Unlock();
    });
    // The main thread waits until the lock is really held before snapshotting files and running
    // commands.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string checking = FileBytes("Checking");
    const std::string savings = FileBytes("Savings");
    // A Yes is queued in case a confirmation appears. The empty message list below shows none did.
    services_.answers.push_back(Answer::kYes);
    view.RunCommand(32789);  // New
    view.RunCommand(32772);  // Delete
    view.RunCommand(32790);  // Transfer
    services_.popupChoices.push_back(QStringLiteral("Groceries"));
    view.ShowRegisterPopupMenu(QPoint(10, 10));  // Set Category
    CTransaction* t = view.CurrentAccount()->FindTransactionById(fixture_.cafeId);
    EXPECT_FALSE(view.ToggleTransactionStatus(0, *t));
    // The lock is released and the thread joined before the assertions, so no lock outlives this
    // test.
    done = true;
    other.join();
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(services_.dialogs.empty());
    // Status, category and both files are unchanged after every writing command.
    EXPECT_EQ(kStatusOpen, t->GetStatus());
    EXPECT_EQ(test::kDiningId, t->GetCategoryId());
    EXPECT_EQ(checking, FileBytes("Checking"));
    EXPECT_EQ(savings, FileBytes("Savings"));
}

}  // namespace
}  // namespace tallowmere::ui
