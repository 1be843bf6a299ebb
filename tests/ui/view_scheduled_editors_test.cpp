// Lists > Edit Scheduled Transactions... as the view runs it: the Payee,
// Category and Class buttons of the item's dialog open their list editors,
// from New and from Edit, and the name chosen there lands in the field.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "model/class_item.h"
#include "model/scheduled.h"
#include "platform/text_1252.h"
#include "ui/dialog_driving.h"
#include "ui/list_editor_ctrls.h"
#include "ui/list_editor_dlgs.h"
#include "ui/logic/scheduled_item_logic.h"
#include "ui/scheduled_list_ctrl.h"
#include "ui/scheduled_list_dlg.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Find;

// Command id under test: running it opens the scheduled list dialog that the first script drives.
constexpr int kEditScheduled = 32800;

// Names come back from the model as code page 1252 bytes, so they are converted through UTF-8 to
// compare with the QString the editor reported.
QString Utf8(const std::string& cp1252) {
    return QString::fromStdString(platform::Cp1252ToUtf8(cp1252));
}

class ViewScheduledEditorsTest : public test::ViewTest {};

TEST_F(ViewScheduledEditorsTest, TheListButtonsOpenTheirEditorsFromNewAndEdit) {
    CTallowmereView& view = MakeView();
    // One list button on the item dialog. It must open the editor named here, and the name picked
    // there must replace the combo's text. Only Payee and Category are also expected to leave that
    // name selected and the combo focused.
    struct Field {
        int button;
        int combo;
        const char* editor;
        bool selected;  // the chosen name selected in full
    };
    const Field fields[] = {{kScheduledPayeeList, kScheduledPayee, "id_1592", true},
                            {kScheduledCategoryList, kScheduledCategory, "id_1593", true},
                            {kScheduledClassList, kScheduledClass, "id_1594", false}};
    struct Case {
        const char* name;
        int command;  // of the list dialog
        int row;      // chosen in each list editor
    };
    // Both cases share one view and one data folder. New makes the only scheduled item and Edit
    // then changes it, so both end with exactly one item in the file. Row 1 in Edit lets it pick a
    // different name whenever a list has two entries.
    for (const Case& c : {Case{"New", kScheduledNew, 0}, Case{"Edit", kScheduledEdit, 1}}) {
        SCOPED_TRACE(c.name);
        // Each opened dialog's object name is recorded in dialogs and takes the script at the head
        // of dialogScripts. Both are cleared so the first case's names and leftovers don't count
        // in the second.
        services_.dialogs.clear();
        services_.dialogScripts.clear();
        std::array<QString, 3> chosen;
        // For Edit, this selects the first item. It then presses New or Edit, which opens the item
        // dialog within the click, and afterwards presses button 1 to close the list.
        services_.dialogScripts.push_back([&c](QDialog& d) {
            EXPECT_EQ("id_1590", d.objectName());
            auto* list = qobject_cast<CScheduledListDlg*>(&d);
            if (list == nullptr)
                return 2;
            if (c.command == kScheduledEdit)
                list->List().SetSelection(0, true);
            Find<QPushButton>(d, c.command)->click();
            Find<QPushButton>(d, 1)->click();
            return d.result();
        });
        services_.dialogScripts.push_back([&](QDialog& d) {
            EXPECT_EQ("id_1589", d.objectName());
            EXPECT_TRUE(test::Activate(d));
            for (std::size_t i = 0; i < std::size(fields); ++i) {
                const Field& f = fields[i];
                SCOPED_TRACE(f.editor);
                // Queued at the front so it is the next script taken when the button opens an
                // editor. i is copied because the loop moves on; the references stay valid because
                // the editor opens and closes within the mouse click.
                services_.dialogScripts.push_front([&, i](QDialog& editor) {
                    EXPECT_EQ(fields[i].editor, editor.objectName());
                    auto* dialog = qobject_cast<CListEditorDlg*>(&editor);
                    if (dialog == nullptr)
                        return 2;
                    auto& list = *dialog;
                    // Clamped to the last row, so Edit's row 1 still lands on an entry when a list
                    // holds one name.
                    list.List().SetSelection(std::min(c.row, list.List().GetItemCount() - 1), true);
                    Find<QPushButton>(editor, 1)->click();
                    chosen[i] = list.ChosenName();
                    return editor.result();
                });
                auto* combo = Find<QComboBox>(d, f.combo);
                auto* button = Find<QAbstractButton>(d, f.button);
                if (combo == nullptr || button == nullptr)
                    continue;
                // Text is typed first, so the checks below prove that the pick replaced it.
                combo->setEditText(QStringLiteral("Typed"));
                QTest::mouseClick(button, Qt::LeftButton);
                EXPECT_FALSE(chosen[i].isEmpty());
                EXPECT_EQ(chosen[i], combo->currentText());
                if (f.selected) {
                    EXPECT_EQ(chosen[i], combo->lineEdit()->selectedText());
                    EXPECT_EQ(combo, QApplication::focusWidget());
                    if (i == 0)
                        test::Shoot(d, "scheduled_item_payee_chosen");
                }
            }
            // Only New fills in an amount; Edit keeps the one the item already has.
            if (c.command == kScheduledNew)
                Find<QLineEdit>(d, kScheduledAmount)->setText(QStringLiteral("25.00"));
            test::Shoot(d, "scheduled_item_after_lists");
            Find<QPushButton>(d, 1)->click();
            return d.result();
        });
        // A missing command state counts as a default CommandState, whose enabled flag then
        // decides.
        ASSERT_TRUE(view.QueryCommand(kEditScheduled).value_or(CommandState{}).enabled);
        view.RunCommand(kEditScheduled);
        // Expected order: the list, then the item dialog, then the three editors in field order.
        // Every queued script must have been used.
        EXPECT_EQ((std::vector<QString>{"id_1590", "id_1589", "id_1592", "id_1593", "id_1594"}),
                  services_.dialogs);
        EXPECT_TRUE(services_.dialogScripts.empty());

        // The item in the file holds the chosen names.
        std::unique_ptr<CAccounts> again;
        // Loading the folder afresh shows what was saved rather than what the view holds; on
        // failure the assertion reports the path that failed.
        AccountsLoadFailure failure;
        ASSERT_EQ(0, CAccounts::LoadInto(again, fixture_.folder, {}, &failure)) << failure.path;
        ASSERT_EQ(1u, again->Scheduled().GetCount(false));
        const CScheduledItem& item = *again->Scheduled().GetItemAt(0, false);
        EXPECT_EQ(chosen[0], Utf8(item.GetPayee()));
        // Category and class are stored by id, so their names are looked up in the reloaded data.
        EXPECT_EQ(chosen[1], Utf8(again->GetCategoryDisplayText(item.Template().GetCategoryId())));
        EXPECT_EQ(chosen[2], Utf8(again->Classes().GetNameById(item.Template().GetClassId())));
    }
}

}  // namespace
}  // namespace tallowmere::ui
