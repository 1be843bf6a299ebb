// Go Online from the view and the accounts pane's menu: the download's
// windows are the online dialogs, shown over the view; the download runs
// inside the busy lock, so a sync's reload waits for it.
#include "exchange/fi_list.h"
#include "ui/dialog_hooks.h"
#include "ui/logic/go_online_logic.h"
#include "ui/logic/register_commands.h"
#include "ui/online_password_dlg.h"
#include "ui/online_progress_dlg.h"
#include "ui/online_setup_dlg.h"
#include "ui/online_summary_dlg.h"
#include "ui/register_list_ctrl.h"
#include "ui/tallowmere_view.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {
namespace {

// Answers the go-online steps with the view's own dialogs, each parented to the view. The review
// register and transaction editor are built from the same view when the host is made, and both
// summary dialogs get them, so the host must not outlive the view.
class ViewOnlineHost final : public MGoOnlineHost {
  public:
    explicit ViewOnlineHost(CTallowmereView& view) : view_(view), register_(view), editor_(view) {}

    bool RunOnlineSetup(CAccount& account, OnlineSetupForm& values) override {
        // Setup reports false, without showing anything, when the data set's institution list is
        // not a CFiList. Otherwise it reports true only when the dialog returns 1.
        auto* list = dynamic_cast<CFiList*>(view_.Data().GetInstitutionList());
        return list != nullptr &&
               RunOnlineSetupDialog(&view_, view_.Data(), *list, account.GetName(), values) == 1;
    }
    bool AskPassword(const std::string& accountName, std::string& password) override {
        return RunGetOnlinePasswordDialog(&view_, accountName, password);
    }
    std::unique_ptr<MOnlineProgressWindow> OpenProgress(int statusId) override {
        return OpenOnlineProgress(&view_, statusId);
    }
    void ShowSummarySimple(int transactions) override {
        RunOnlineSummarySimple(&view_, transactions, -1);
    }
    void ShowSummary(CAccount& account) override {
        RunOnlineSummary(&view_, view_.Data(), account, &register_, &editor_);
    }
    void ShowSummaryAll() override {
        RunOnlineSummaryAll(&view_, view_.Data(), &register_, &editor_);
    }
    void ShowFileError(int code) override { view_.ShowFileErrorMessage(code); }

  private:
    CTallowmereView& view_;
    CViewReviewRegister register_;
    CViewTransactionEditor editor_;
};

}  // namespace

// A single-account download needs a current account; Go Online for all accounts runs without one.
// Nothing starts while the busy lock is held elsewhere.
void CTallowmereView::OnGoOnline(bool allAccounts) {
    if (!allAccounts && current_ == nullptr)
        return;
    const CBusyLock lock(*this);
    if (!lock.Held())
        return;
    ServiceMessages messages(this);
    ViewOnlineHost host(*this);
    GoOnline online(*data_, messages, host);
    if (allAccounts)
        online.DownloadAll();
    else
        online.DownloadAccount(*current_);
    // The pane, the current account's rows and the filter choices are refreshed however the
    // download ended, since it may have written some accounts before stopping.
    RefreshAccountsPane();
    if (current_ != nullptr)
        RefreshForAccount(current_->Header().GetId());
    RefreshFilterCombo(filter_);
}

void CTallowmereView::ShowAccountPopupMenu(const QPoint& globalPos) {
    RunViewPopup(kAccountMenu, globalPos);
}

}  // namespace tallowmere::ui
