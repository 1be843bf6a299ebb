// The account commands of the view (new, delete, account info) and the
// routing of the users, files and accounts commands.
#include "exchange/fi_list.h"
#include "model/users.h"
#include "ui/account_info_dlg.h"
#include "ui/logic/command_id.h"
#include "ui/online_setup_dlg.h"
#include "ui/register_list_ctrl.h"
#include "ui/tallowmere_view.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {
namespace {

// The account dialog's Online Setup over the data set's institution list;
// none (the button disabled) without one.
OnlineSetupRunner OnlineSetupFor(const CAccounts& data, const CAccount* account) {
    // A list of any type other than CFiList, or no list at all, fails the cast and yields the
    // empty runner.
    auto* list = dynamic_cast<CFiList*>(data.GetInstitutionList());
    if (list == nullptr)
        return {};
    // For a new account there is no account yet, so the runner gets an empty name.
    return MakeOnlineSetupRunner(data, *list, account != nullptr ? account->GetName() : "");
}

}  // namespace

// Returns true when the id is one of the commands handled here and false for any other id, so the
// caller can route that id elsewhere. The six list-editor commands share one handler, which gets
// the raw id to tell them apart. QIF export passes true and CSV export passes false.
bool CTallowmereView::RunMoreCommand(int id) {
    switch (static_cast<CommandId>(id)) {
        case CommandId::kSetPassword:
            OnSetPassword();
            return true;
        case CommandId::kUpcomingTransactions:
            OnUpcoming();
            return true;
        case CommandId::kImportOfx:
            OnImport(ImportKind::kOfx);
            return true;
        case CommandId::kImportQif:
            OnImport(ImportKind::kQif);
            return true;
        case CommandId::kImportCsv:
            OnImport(ImportKind::kCsv);
            return true;
        case CommandId::kExportQif:
            OnExport(true);
            return true;
        case CommandId::kExportCsv:
            OnExport(false);
            return true;
        case CommandId::kNewAccount:
            OnNewAccount();
            return true;
        case CommandId::kDeleteAccount:
            OnDeleteAccount();
            return true;
        case CommandId::kAccountInfo:
            OnAccountInfo();
            return true;
        case CommandId::kGoOnline:
            OnGoOnline(true);
            return true;
        case CommandId::kGoOnlineCurrent:
            OnGoOnline(false);
            return true;
        case CommandId::kEditPayees:
        case CommandId::kEditCategories:
        case CommandId::kEditClasses:
        case CommandId::kEditCurrencies:
        case CommandId::kEditTransactionTypes:
        case CommandId::kEditScheduled:
            OnListEditor(id);
            return true;
        case CommandId::kAdjustEndingBalance:
            OnAdjustEndingBalance();
            return true;
        case CommandId::kPurgeTransactions:
            OnPurgeTransactions();
            return true;
        case CommandId::kAndroidSync:
            OnAndroidSync();
            return true;
        case CommandId::kCheckForUpdates:
            OnCheckForUpdates();
            return true;
        case CommandId::kShowColumns:
            OnShowColumns();
            return true;
        case CommandId::kRowColor:
            OnRowColor();
            return true;
        case CommandId::kSetFont:
            OnSetFont();
            return true;
        case CommandId::kPreferences:
            OnPreferences();
            return true;
        default:
            return false;
    }
}

// Needs a loaded user, because the dialog is given that user's data folder. If the busy lock
// cannot be taken, the command does nothing.
void CTallowmereView::OnNewAccount() {
    if (user_ == nullptr)
        return;
    const CBusyLock lock(*this);
    if (!lock.Held())
        return;
    // On the register page, the shown account's scroll position is stored first. SaveTopRow writes
    // the account file only when that position really changed.
    if (page_ == 0)
        SaveTopRow(current_);
    const AccountInfoOutcome outcome =
        RunAccountInfoDialog(this, *data_, nullptr, user_->GetDataFolder(kProductWord), icons_,
                             OnlineSetupFor(*data_, nullptr));
    // Only code 1 with a created account counts as success; any other outcome leaves the view
    // untouched.
    if (outcome.code != 1 || outcome.account == nullptr)
        return;
    // The pane's row count is reset before the new account is selected, because the selection is
    // found by the account's index in the data set and needs a row at that index.
    RefreshAccountsPane();
    ShowAccount(outcome.account);
    SelectAccountInPane(outcome.account);
    RefreshFilterCombo(filter_);
}

// Works on the shown account only. The default answer is No, so any answer but Yes cancels.
void CTallowmereView::OnDeleteAccount() {
    if (current_ == nullptr)
        return;
    const CBusyLock lock(*this);
    if (!lock.Held())
        return;
    ServiceMessages messages(this);
    if (messages.Show(StringMessage(kStringDeleteAccountQuestion, {}, Buttons::kYesNo,
                                    Icon::kQuestion, Answer::kNo)) != Answer::kYes)
        return;
    // Kept until the view no longer shows it.
    std::unique_ptr<CAccount> removed;
    // On success, `removed` holds the account object until this method returns, so `current_`
    // still points at a live object while the view moves off it. A non-zero code shows the file
    // error and leaves the view as it was.
    const int code = data_->DeleteAccount(*current_, &removed);
    if (code != 0) {
        ShowFileErrorMessage(code);
        return;
    }
    // Moves `current_` to the first account of the shrunken set before the pane is rebuilt and
    // selected.
    ShowAccount(data_->GetAccountAt(0));
    RefreshAccountsPane();
    SelectAccountInPane(current_);
    RefreshFilterCombo(filter_);
}

// Edits the shown account in place, so no account switch follows. On code 1, the pane, the
// register rows, the totals and the whole widget are repainted to show the changed settings.
void CTallowmereView::OnAccountInfo() {
    if (current_ == nullptr || user_ == nullptr)
        return;
    const CBusyLock lock(*this);
    if (!lock.Held())
        return;
    const AccountInfoOutcome outcome =
        RunAccountInfoDialog(this, *data_, current_, user_->GetDataFolder(kProductWord), icons_,
                             OnlineSetupFor(*data_, current_));
    if (outcome.code != 1)
        return;
    RefreshAccountsPane();
    list_->viewport()->update();
    RefreshTotals();
    update();
}

}  // namespace tallowmere::ui
