/*
 * Builds the callbacks and adapters the account, scheduled-item and review dialogs are given.
 * These are an online-setup runner over the data set's institution list, a runner that opens the
 * payee, category or class list editor, and two adapters that send the review's edit and refresh
 * to the view. The returned lambdas hold data by reference, and the adapters hold the view by
 * reference.
 */
#include "ui/dialog_hooks.h"

#include "exchange/fi_list.h"
#include "model/accounts.h"
#include "ui/list_editor_dlgs.h"
#include "ui/online_setup_dlg.h"
#include "ui/tallowmere_view.h"
#include "ui/transaction_dlg.h"

namespace tallowmere::ui {

OnlineSetupRunner AccountOnlineSetup(CAccounts& data, const CAccount* account) {
    // The institution list is usable only as a CFiList; a list of any other kind, or no list,
    // gives an empty runner.
    auto* list = dynamic_cast<CFiList*>(data.GetInstitutionList());
    if (list == nullptr)
        return {};
    return MakeOnlineSetupRunner(data, *list,
                                 account != nullptr ? account->Header().GetName() : std::string());
}

ListEditorRunner ScheduledListEditors(CAccounts& data, MListEditorView* view,
                                      const CIconResourceList* iconSet, const IconPainter* icons) {
    // The current field text, the third argument, is ignored: each list editor opens on its own.
    return [&data, view, iconSet, icons](QWidget* parent, ListEditorKind kind,
                                         const std::string&) -> std::optional<std::string> {
        ListEditorResult result;
        switch (kind) {
            case ListEditorKind::kPayees:
                result = RunPayeesListDialog(parent, data);
                break;
            case ListEditorKind::kCategories:
                result = RunCategoryListDialog(parent, data, view, iconSet, icons);
                break;
            case ListEditorKind::kClasses:
                result = RunClassListDialog(parent, data, view);
                break;
        }
        // Done without a row keeps what the field holds.
        if (result.code != 1 || result.chosenName.isEmpty())
            return std::nullopt;
        return result.chosenName.toStdString();
    };
}

bool CViewTransactionEditor::EditTransaction(QWidget* parent, CAccount& account, CTransaction& t) {
    constexpr int kDeleted = 101;
    const int code = view_.RunRegisterTransactionDialog(parent, account, &t, nullptr);
    // Code 1 means saved and 101 means deleted; any other code, such as Cancel, changed nothing.
    return code == 1 || code == kDeleted;
}

void CViewReviewRegister::RefreshRegister() {
    // With no current account, only the totals are redrawn.
    if (CAccount* account = view_.CurrentAccount())
        view_.RefreshForAccount(account->Header().GetId());
    else
        view_.RefreshTotals();
}

}  // namespace tallowmere::ui
