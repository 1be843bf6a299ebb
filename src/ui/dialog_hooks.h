#pragma once
// The sub-dialogs the view hands to the account, scheduled and review
// dialogs: the online setup over the data set's institution list, the list
// editors, and the transaction dialog as the review's Edit.
#include <string>

#include "ui/account_info_dlg.h"
#include "ui/edit_scheduled_item_dlg.h"
#include "ui/logic/download_review_logic.h"
#include "ui/review_transaction_dlg.h"

namespace tallowmere::ui {

class CIconResourceList;
class CTallowmereView;
class IconPainter;
class MListEditorView;

// The account dialog's Online Setup for account (null for a new one, whose
// password prompt names no account); none when the data set has no
// institution list. The data set must outlive it.
OnlineSetupRunner AccountOnlineSetup(CAccounts& data, const CAccount* account);

// The edit dialog's payee, category and class buttons: the list editors
// over data, giving the name chosen on Done (UTF-8). view, iconSet and
// icons as for the transaction dialog's (ListEditorHooks).
ListEditorRunner ScheduledListEditors(CAccounts& data, MListEditorView* view = nullptr,
                                      const CIconResourceList* iconSet = nullptr,
                                      const IconPainter* icons = nullptr);

// The review's Edit: the register's transaction dialog (its list editors
// over the view), which replaces and saves the transaction itself. True
// when it changed something (saved, or deleted): the review reads its list
// again.
class CViewTransactionEditor final : public MTransactionEditor {
  public:
    explicit CViewTransactionEditor(CTallowmereView& view) : view_(view) {}
    bool EditTransaction(QWidget* parent, CAccount& account, CTransaction& t) override;

  private:
    CTallowmereView& view_;
};

// The review's register: the view's register and totals painted again.
class CViewReviewRegister final : public MReviewRegister {
  public:
    explicit CViewReviewRegister(CTallowmereView& view) : view_(view) {}
    void RefreshRegister() override;

  private:
    CTallowmereView& view_;
};

}  // namespace tallowmere::ui
