// The register's commands: new, edit, delete, status, transfer, select all,
// the row and read-out pop-up menus, the status-cell click, the header sort
// and the read-outs' clicks. Each command that writes a file runs inside the
// busy lock and does nothing when the lock is not had, so no save of the
// window ever lands inside a sync's merge.
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

#include "model/preferences.h"
#include "model/show_columns.h"
#include "platform/text_1252.h"
#include "ui/dialog_hooks.h"
#include "ui/logic/command_id.h"
#include "ui/logic/page_columns.h"
#include "ui/logic/register_commands.h"
#include "ui/logic/view_commands.h"
#include "ui/logic/view_menus.h"
#include "ui/main_frame.h"
#include "ui/owner_list_model.h"
#include "ui/register_list_ctrl.h"
#include "ui/review_transaction_dlg.h"
#include "ui/tallowmere_view.h"
#include "ui/transaction_dlg.h"
#include "ui/transfer_dlg.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {
namespace {

constexpr int kButtonNew = 5005;
constexpr int kButtonEdit = 5006;
constexpr int kButtonDelete = 5007;
constexpr int kAdjustEndingBalance = 32792;

// Example: a payee named "A&B" becomes "A&&B", which the menu then shows as "A&B".
QString MenuText(const std::string& cp1252) {
    // A name's '&' is a character, not a mnemonic.
    return QString::fromStdString(platform::Cp1252ToUtf8(cp1252))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A menu of the view's table: commands as actions named "cmd_<id>",
// pop-ups as sub-menus; popups gets each sub-menu by its position in menu.
void FillMenu(QMenu& menu, const std::vector<MenuEntry>& table, int parent,
              std::map<int, QMenu*>* popupsByPosition) {
    // Entries come in table order under parent. Only top-level pop-ups go into popupsByPosition,
    // because the recursive call passes null for nested ones.
    for (const MenuEntry& e : MenuChildren(table, parent)) {
        if (e.IsSeparator()) {
            menu.addSeparator();
        } else if (e.IsPopup()) {
            QMenu* sub = menu.addMenu(QString::fromStdString(e.text));
            sub->setObjectName(QStringLiteral("menu_%1").arg(e.id));
            FillMenu(*sub, table, e.id, nullptr);
            if (popupsByPosition != nullptr)
                (*popupsByPosition)[e.position] = sub;
        } else {
            QAction* action = menu.addAction(QString::fromStdString(e.text));
            action->setObjectName(QStringLiteral("cmd_%1").arg(e.id));
            // The id in the action's data is what ApplyCommandStates and the pop-up handlers read
            // back. The object name is what FindCommand looks for.
            action->setData(e.id);
        }
    }
}

// Menu menuId (its root's entries) in a fresh QMenu.
void BuildViewMenu(QMenu& menu, int menuId, std::map<int, QMenu*>* popups) {
    menu.setObjectName(QStringLiteral("menu_%1").arg(menuId));
    FillMenu(menu, ViewPopupMenu(menuId), menuId, popups);
}

// Each command of the menu and its sub-menus on or off as the view's
// command table says.
void ApplyCommandStates(QMenu& menu, CTallowmereView& view) {
    // findChildren searches recursively, so commands inside sub-menus are set too. Actions with no
    // data, such as separators and sub-menu titles, are skipped. An id the view does not know gets
    // a default-constructed state.
    for (QAction* action : menu.findChildren<QAction*>()) {
        if (action->data().isValid())
            action->setEnabled(
                view.QueryCommand(action->data().toInt()).value_or(CommandState{}).enabled);
    }
}

// Finds the command by the "cmd_<id>" name that FillMenu gave it, searching sub-menus as well. It
// returns null when the menu lacks that command.
QAction* FindCommand(const QMenu& menu, int id) {
    return menu.findChild<QAction*>(QStringLiteral("cmd_%1").arg(id));
}

// Lets the transaction dialog ask the view to refresh its accounts pane. It holds only a reference
// to the view, and each use here keeps it on the stack of the command that runs the dialog.
class PaneHost final : public TransactionViewHost {
  public:
    explicit PaneHost(CTallowmereView& view) : view_(view) {}
    void RefreshPanes() override { view_.RefreshAccountsPane(); }

  private:
    CTallowmereView& view_;
};

using IdKey = std::array<std::uint8_t, 8>;

// Calls back when a mouse button is let go over the watched object (the
// header: the end of a drag or of a divider's double-click).
class ReleaseWatcher final : public QObject {
  public:
    // Parented to the watched object, so it is destroyed along with it and needs no other owner.
    ReleaseWatcher(QObject* watched, std::function<void()> released)
        : QObject(watched), released_(std::move(released)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // A zero-delay timer defers the callback until the header has handled the release and
        // settled its widths. Returning false lets the header still receive every event.
        if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { released_(); });
        return false;
    }

  private:
    std::function<void()> released_;
};

// Keeps the rows' order, so the ids come back in the order the rows were given.
std::vector<RecordId> IdsOf(const std::vector<CTransaction*>& rows) {
    std::vector<RecordId> ids;
    ids.reserve(rows.size());
    for (const CTransaction* t : rows)
        ids.push_back(t->GetId());
    return ids;
}

}  // namespace

void CTallowmereView::ConnectRegisterCommands() {
    // Pages 0 and 3 are the register and reconcile lists. Only there is the double-clicked row
    // selected first when it is not already, because edit acts on the single selected row.
    connect(list_, &CRegisterListCtrl::rowDoubleClicked, this, [this](int row) {
        // The row double-clicked is the one edited, whatever the press chose.
        if ((page_ == 0 || page_ == 3) && row >= 0 && !list_->selectionModel()->isRowSelected(row))
            list_->SetSelection(row, true);
        // On Reports and Budgets the same command opens the row's details.
        DispatchViewCommand(ToInt(CommandId::kEditTransaction));
    });
    // A pane row's double-click shows that account's details.
    connect(pane_, &CAccountsListCtrl::rowDoubleClicked, this, [this](int row) {
        // As with the register, an unselected row is selected first so the command acts on that
        // account.
        if (row >= 0 && !pane_->selectionModel()->isRowSelected(row))
            pane_->SetSelection(row, true);
        DispatchViewCommand(ToInt(CommandId::kAccountInfo));
    });
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            &CTallowmereView::OnRegisterHeaderClicked);
    // A drag ended: the register's widths go into the page's column set.
    new ReleaseWatcher(list_->header()->viewport(), [this] {
        // Only the register and reconcile pages keep column widths; a drag on any other page is
        // ignored.
        if (page_ != 0 && page_ != 3)
            return;
        // Hidden sections are left out, so only visible columns are stored, keyed by column id
        // rather than by position.
        std::vector<ShownColumnWidth> shown;
        const QHeaderView* header = list_->header();
        for (int section = 0; section < header->count(); ++section) {
            if (!header->isSectionHidden(section))
                shown.push_back({list_->GetColumnId(section), list_->StoredColumnWidth(section)});
        }
        const ListPage listPage = page_ == 3 ? ListPage::kReconcile : ListPage::kRegister;
        CShowColumns set = ValidPageColumns(
            listPage, page_ == 3 ? LoadShowColumnsReconcile() : LoadShowColumnsRegister());
        // A false result leaves the page's column set unsaved.
        if (!StoreColumnWidths(set, shown))
            return;
        if (page_ == 3)
            SaveShowColumnsReconcile(set);
        else
            SaveShowColumnsRegister(set);
    });
}

void CTallowmereView::DispatchViewCommand(int id) {
    // Inside the main frame, the router decides which handler runs the command. A view with no
    // frame checks its own state table and runs the command only when it is enabled.
    if (auto* frame = qobject_cast<CMainFrame*>(window())) {
        frame->Router().Dispatch(id);
        return;
    }
    const std::optional<CommandState> state = QueryCommand(id);
    if (state && state->enabled)
        RunCommand(id);
}

// --- routing ---

ViewCommandContext CTallowmereView::CommandContext() const {
    // A snapshot of counts and flags that the command tables read to decide each command's state.
    ViewCommandContext context;
    context.page = page_;
    context.selectedRows = static_cast<int>(list_->selectionModel()->selectedRows().size());
    context.selectedAccounts = static_cast<int>(pane_->selectionModel()->selectedRows().size());
    context.accountCount = static_cast<int>(data_->GetAccountCount());
    context.hasAccount = current_ != nullptr;
    context.hasUser = user_ != nullptr;
    return context;
}

bool CTallowmereView::RunRegisterCommand(int id) {
    // Returns whether the id was handled here; false lets the caller try other handlers.
    switch (id) {
        case ToInt(CommandId::kNewTransaction):
        case kButtonNew:
            OnNewTransaction();
            return true;
        case ToInt(CommandId::kEditTransaction):
        case kPopupEdit:
        case kButtonEdit:
            // Off the list pages, edit is not handled here, so the same id reaches the handler for
            // Reports and Budgets.
            if (page_ != 0 && page_ != 3)
                return false;
            OnEditTransaction();
            return true;
        case ToInt(CommandId::kDeleteTransaction):
        case kButtonDelete:
            OnDeleteTransaction();
            return true;
        case ToInt(CommandId::kTransfer):
            OnTransfer();
            return true;
        case ToInt(CommandId::kSelectAll):
            if (page_ == 0 || page_ == 3)
                list_->SelectAll(true);
            return true;
        // Copy, cut and paste are reported as handled but do nothing.
        case ToInt(CommandId::kEditCopy):
        case ToInt(CommandId::kEditCut):
        case ToInt(CommandId::kEditPaste):
            return true;
        // The four status entries map to statuses 0 to 3, in the order of their ids.
        case kPopupStatusFirst:
        case kPopupStatusFirst + 1:
        case kPopupStatusFirst + 2:
        case kPopupStatusFirst + 3:
            SetTransactionStatus(id - kPopupStatusFirst);
            return true;
        default:
            return false;
    }
}

// --- selection ---

std::vector<CTransaction*> CTallowmereView::SelectedTransactions() const {
    // The selection model returns rows in the order they were chosen. Sorting gives them top to
    // bottom, and rows with no transaction are dropped.
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<CTransaction*> out;
    out.reserve(rows.size());
    for (const int row : rows) {
        if (CTransaction* t = list_->GetTransactionAt(row))
            out.push_back(t);
    }
    return out;
}

void CTallowmereView::SelectTransactionIds(const std::vector<RecordId>& ids) {
    // One pass over the rows: a look-up per id would walk them per id.
    std::set<IdKey> wanted;
    // Duplicate ids collapse in the set, so the early stop below counts distinct ids.
    for (const RecordId& id : ids)
        wanted.insert(id.bytes);
    std::vector<int> rows;
    rows.reserve(ids.size());
    const int count = list_->GetItemCount();
    // Stops as soon as every wanted id has been matched to a row.
    for (int row = 0; row < count && rows.size() < wanted.size(); ++row) {
        const CTransaction* t = list_->GetTransactionAt(row);
        if (t != nullptr && wanted.count(t->GetId().bytes) != 0)
            rows.push_back(row);
    }
    // One selection of runs of rows: thousands of rows select at once.
    QItemSelection selection;
    COwnerListModel& model = list_->Model();
    // The rows are ascending, so each run of adjacent rows becomes one range. For example, rows 3,
    // 4, 5 and 9 give the ranges 3–5 and 9–9.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
            ++j;
        selection.select(model.index(rows[i], 0), model.index(rows[j], 0));
        i = j + 1;
    }
    // ClearAndSelect drops the old selection, so an empty id list leaves nothing selected.
    list_->selectionModel()->select(
        selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!rows.empty()) {
        // NoUpdate moves the current row to the first match without changing the selection just
        // made.
        list_->selectionModel()->setCurrentIndex(model.index(rows.front(), 0),
                                                 QItemSelectionModel::NoUpdate);
        list_->EnsureVisible(rows.front());
    }
}

void CTallowmereView::AfterRegisterEdit(const std::vector<RecordId>& reselect) {
    // The count is reset before reselecting, because an edit can add, remove or move rows.
    list_->ResetItemCount();
    SelectTransactionIds(reselect);
    list_->viewport()->update();
    pane_->viewport()->update();
    RefreshTotals();
    update();  // the reconcile totals
    RefreshFilterCombo(filter_);
}

// --- new, edit, delete, transfer ---

void CTallowmereView::OnNewTransaction() {
    // Needs an open account and the busy lock; without either, the command does nothing.
    if (current_ == nullptr)
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    // Ids taken before the dialog let the new row be found afterwards by difference, since its
    // position is not known.
    std::set<IdKey> before;
    for (const auto& t : current_->Transactions())
        before.insert(t->GetId().bytes);
    PaneHost host(*this);
    const int result = RunRegisterTransactionDialog(this, *current_, nullptr, &host);
    // Any result other than 1 leaves the view unchanged.
    if (result != 1)
        return;
    const CTransaction* added = nullptr;
    for (const auto& t : current_->Transactions()) {
        if (before.count(t->GetId().bytes) == 0) {
            added = t.get();
            break;
        }
    }
    // On the register, a status filter that would hide the new row is cleared to 0, so the row
    // stays visible and can be selected.
    if (added != nullptr && page_ == 0 && filter_ != 0 && !added->MatchesStatus(filter_)) {
        filter_ = 0;
        list_->SetFilter(filter_);
    }
    list_->ResetItemCount();
    list_->viewport()->update();
    SelectTransaction(added);
    RefreshAccountsPane();
    update();
    RefreshFilterCombo(filter_);
    list_->setFocus();
}

void CTallowmereView::OnEditTransaction() {
    EditTransaction();
}

void CTallowmereView::EditTransaction() {
    if (current_ == nullptr)
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    const std::vector<CTransaction*> rows = SelectedTransactions();
    if (rows.size() != 1)
        return;
    CTransaction* t = rows.front();
    const RecordId id = t->GetId();
    // A row with review state 1 opens the review dialog instead. Its result is not checked, so the
    // list is always refreshed and the row is found again by id, since it may have moved.
    if (t->GetReviewState() == 1) {
        CViewReviewRegister reviewRegister(*this);
        CViewTransactionEditor editor(*this);
        RunReviewTransactionDialog(this, *data_, *current_, t, &reviewRegister, &editor);
        list_->ResetItemCount();
        SelectTransaction(current_->FindTransactionById(id));
        list_->viewport()->update();
    } else {
        PaneHost host(*this);
        const int result = RunRegisterTransactionDialog(this, *current_, t, &host);
        // Results 1 and 101 both refresh the list and the panes; only result 1 reselects the
        // edited row by its id.
        if (result == 1 || result == 101) {
            list_->ResetItemCount();
            if (result == 1)
                SelectTransaction(current_->FindTransactionById(id));
            list_->viewport()->update();
            RefreshAccountsPane();
            update();
        }
    }
    RefreshFilterCombo(filter_);
    list_->setFocus();
}

void CTallowmereView::OnDeleteTransaction() {
    // Deletion runs only on the register and reconcile pages, and only with an account open.
    if (current_ == nullptr || (page_ != 0 && page_ != 3))
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    const std::vector<CTransaction*> rows = SelectedTransactions();
    if (rows.empty())
        return;
    const DeletePlan plan = PlanDelete({rows.begin(), rows.end()});
    ServiceMessages messages(this);
    // A plan that refuses the delete shows its message and stops before asking. Otherwise the
    // question defaults to No, so only an explicit Yes deletes.
    if (plan.refusedStringId != 0) {
        messages.Show(StringMessage(plan.refusedStringId));
        return;
    }
    if (messages.Show(StringMessage(plan.questionStringId, {}, Buttons::kYesNo, Icon::kQuestion,
                                    Answer::kNo)) != Answer::kYes)
        return;
    // Taken before the delete, since the next selection is worked out from this row.
    const int first = list_->GetFirstSelectedItem();
    // By record id: a mirror in this same account moves the rows after it.
    const int code = data_->DeleteTransactions(*current_, plan.ids, false);
    // A failure code shows its error, and the list is refreshed either way.
    if (code != 0)
        ShowFileErrorMessage(code);
    list_->ResetItemCount();
    // The row to select comes from the first selected row and the new count. A negative row is not
    // scrolled to.
    const int row = RowAfterDelete(first, list_->GetItemCount());
    list_->SetSelection(row, true);
    if (row >= 0)
        list_->EnsureVisible(row);
    list_->viewport()->update();
    RefreshAccountsPane();
    update();
    RefreshFilterCombo(filter_);
    list_->setFocus();
}

void CTallowmereView::OnTransfer() {
    // Transfers start only from the register page.
    if (page_ != 0)
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    const TransferOutcome outcome = RunTransferDialog(this, *data_, current_);
    // Only this outcome refreshes the view. The list is reset and the new transaction selected
    // only when the dialog reports one.
    if (outcome.code == 1 && outcome.result == 0) {
        pane_->viewport()->update();
        if (outcome.created != nullptr) {
            list_->ResetItemCount();
            SelectTransaction(outcome.created);
        }
        RefreshAccountsPane();
        RefreshFilterCombo(filter_);
    }
    list_->setFocus();
}

// --- status ---

void CTallowmereView::SetTransactionStatus(int status) {
    if (current_ == nullptr || (page_ != 0 && page_ != 3))
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    const std::vector<CTransaction*> rows = SelectedTransactions();
    bool changed = false;
    for (CTransaction* t : rows) {
        // StatusAfterSet returns no value when a row's status would stay the same, and such rows
        // are left alone. If no row changes, nothing is recalculated or resorted.
        if (const auto byte = StatusAfterSet(t->GetStatus(), status)) {
            t->SetStatus(*byte);
            changed = true;
        }
    }
    if (!changed)
        return;
    current_->RecalcBalances();
    // Status is a sort key of every mode but the memo's: the rows move.
    const int code = current_->ResortTransactions();
    if (code != 0)
        ShowFileErrorMessage(code);
    // The rows are reselected by id, because the resort may have moved them.
    AfterRegisterEdit(IdsOf(rows));
}

bool CTallowmereView::ToggleTransactionStatus(int mode, CTransaction& t) {
    if (current_ == nullptr)
        return false;
    const bool reconcile = mode == CTransactionListCtrl::kModeReconcile;
    // The new status is worked out before the lock is taken. A click that changes nothing neither
    // locks nor writes, and it returns false.
    const auto byte = StatusAfterClick(t.GetStatus(), reconcile);
    if (!byte)
        return false;
    CBusyLock lock(*this);
    if (!lock.Held())
        return false;
    t.SetStatus(*byte);
    int code = 0;
    // In reconcile mode the file is only saved. Elsewhere, balances are recalculated and the rows
    // resorted.
    if (reconcile) {
        // The mark is no sort key.
        code = current_->Save();
    } else {
        current_->RecalcBalances();
        code = current_->ResortTransactions();
    }
    if (code != 0)
        ShowFileErrorMessage(code);
    list_->ResetItemCount();
    list_->viewport()->update();
    pane_->viewport()->update();
    RefreshTotals();
    update();
    RefreshFilterCombo(filter_);
    // True tells the caller that the click changed the row.
    return true;
}

// --- pop-up menus ---

void CTallowmereView::RunViewPopup(int menuId, const QPoint& globalPos) {
    QMenu menu(this);
    BuildViewMenu(menu, menuId, nullptr);
    // Enabled states come from QueryCommand before the menu is shown.
    ApplyCommandStates(menu, *this);
    // The command runs once the menu has closed, as one of the menu bar.
    QAction* chosen = Services().Popup(menu, globalPos);
    if (chosen != nullptr && chosen->data().isValid())
        DispatchViewCommand(chosen->data().toInt());
}

void CTallowmereView::ShowRegisterPopupMenu(const QPoint& globalPos) {
    // Reports (page 1) and Budgets (page 2) get their own pop-ups, without the register's Set
    // sub-menus.
    if (page_ == 1 || page_ == 2) {
        RunViewPopup(page_ == 1 ? kReportsMenu : kBudgetsMenu, globalPos);
        return;
    }
    QMenu menu(this);
    std::map<int, QMenu*> popups;
    BuildViewMenu(menu, kRegisterMenu, &popups);
    ApplyCommandStates(menu, *this);
    const std::vector<CTransaction*> rows = SelectedTransactions();
    const RegisterPopup model = BuildRegisterPopup(*data_, {rows.begin(), rows.end()});
    // A negative checkedStatus means there is no single status to tick. Otherwise that status
    // entry is shown checked.
    if (model.checkedStatus >= 0) {
        if (QAction* status = FindCommand(menu, kPopupStatusFirst + model.checkedStatus)) {
            status->setCheckable(true);
            status->setChecked(true);
        }
    }
    // Each entry carries its record; the action only points at it.
    std::map<QAction*, std::pair<SetField, const PopupEntry*>> entries;
    // Each Set sub-menu found by its position is emptied and refilled from the model, ticked where
    // the entry says so. An empty list disables the sub-menu, and positions missing from the menu
    // are skipped.
    const auto fill = [&](int position, SetField field, const std::vector<PopupEntry>& list) {
        // count is tested first so that operator[] does not add a null entry to popups.
        QMenu* sub = popups.count(position) != 0 ? popups[position] : nullptr;
        if (sub == nullptr)
            return;
        sub->clear();
        for (const PopupEntry& e : list) {
            QAction* action = sub->addAction(MenuText(e.text));
            if (e.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The pointer points into model's vectors. Those live to the end of this function,
            // which is past SetSelectedField's use of it.
            entries[action] = {field, &e};
        }
        sub->setEnabled(!list.empty());
    };
    fill(kSetPayeePosition, SetField::kPayee, model.payees);
    fill(kSetCategoryPosition, SetField::kCategory, model.categories);
    fill(kSetClassPosition, SetField::kClass, model.classes);

    QAction* chosen = Services().Popup(menu, globalPos);
    if (chosen == nullptr)
        return;
    // Field entries are looked up first, because their actions carry no command id.
    const auto it = entries.find(chosen);
    if (it != entries.end()) {
        SetSelectedField(it->second.first, *it->second.second);
        return;
    }
    if (chosen->data().isValid())
        DispatchViewCommand(chosen->data().toInt());
}

void CTallowmereView::SetSelectedField(SetField field, const PopupEntry& entry) {
    if (current_ == nullptr)
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    const std::vector<CTransaction*> rows = SelectedTransactions();
    if (rows.empty())
        return;
    // A lone selected split-transfer copy is refused with a message, and nothing changes.
    if (rows.size() == 1 && rows.front()->IsSplitTransferCopy()) {
        ServiceMessages messages(this);
        messages.Show(StringMessage(kStringSplitTransferCopy));
        return;
    }
    // An entry gone from its list since the menu was built sets nothing.
    if (!EntryStillLive(*data_, field, entry))
        return;
    // Ids rather than pointers go to ModifyTransactions and to the reselection, so rows moved by
    // the change are still found.
    const std::vector<RecordId> ids = IdsOf(rows);
    // As the transaction dialog would edit each row, so transfers and splits
    // keep their mirrors; copies of split lines are left alone.
    const int code = data_->ModifyTransactions(
        *current_, ids, [&](CTransaction& t) { ApplyEntry(field, entry, t); });
    if (code != 0)
        ShowFileErrorMessage(code);
    AfterRegisterEdit(ids);
}

// --- sort ---

void CTallowmereView::OnRegisterHeaderClicked(int section) {
    if ((page_ != 0 && page_ != 3) || current_ == nullptr)
        return;
    // SortAfterHeaderClick works out the new column and direction from the current ones and the
    // clicked column's id. A beep result beeps and changes nothing.
    const SortChoice choice =
        SortAfterHeaderClick(sortColumn_, sortDirection_ != 0, list_->GetColumnId(section));
    if (choice.beep) {
        Services().Beep();
        return;
    }
    // A click that leaves both the column and the direction as they were does nothing, and no lock
    // is taken.
    if (choice.column == sortColumn_ && choice.ascending == (sortDirection_ != 0))
        return;
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    // The selected ids are taken before the resort moves the rows.
    const std::vector<RecordId> selected = IdsOf(SelectedTransactions());
    // The account keeps the sort mode and direction, and the view's copies follow them, with
    // sortDirection_ 1 meaning ascending.
    current_->SetSortMode(static_cast<std::int16_t>(choice.column));
    current_->SetSortAscending(choice.ascending);
    sortColumn_ = choice.column;
    sortDirection_ = choice.ascending ? 1 : 0;
    const int code = current_->ResortTransactions();
    if (code != 0)
        ShowFileErrorMessage(code);
    // The list is told the new sort so that its header can show it.
    list_->SetSort(sortColumn_, sortDirection_);
    list_->ResetItemCount();
    SelectTransactionIds(selected);
    list_->viewport()->update();
    list_->header()->viewport()->update();
}

// --- the balance read-outs ---

void CTallowmereView::ShowBalanceMenu(int which) {
    // which is 0 for the net-worth read-out and 1 for the account's. The menu opens at the
    // read-out's bottom-left corner.
    const ViewRect& r = which == 0 ? layout_.netWorthReadout : layout_.accountReadout;
    QMenu menu(this);
    BuildViewMenu(menu, kBalanceMenu, nullptr);
    const int current = balanceTypes_[static_cast<std::size_t>(which)];
    // The command for the read-out's current balance type is shown ticked.
    if (QAction* checked = FindCommand(menu, BalanceTypeCommand(current))) {
        checked->setCheckable(true);
        checked->setChecked(true);
    }
    QAction* chosen = Services().Popup(menu, mapToGlobal(QPoint(r.x, r.y + r.height)));
    if (chosen == nullptr || !chosen->data().isValid())
        return;
    // A command that maps to no balance type gives a negative value and is ignored.
    const int type = BalanceTypeOfCommand(chosen->data().toInt());
    if (type < 0)
        return;
    // The choice is kept both in the view and in the preferences. The net-worth read-out's type
    // also sets the pane's balance kind.
    balanceTypes_[static_cast<std::size_t>(which)] = type;
    SetPrefBalanceType(which, static_cast<std::uint32_t>(type));
    if (which == 0)
        pane_->SetBalanceKind(type);
    RefreshTotals();
    update();
}

void CTallowmereView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Only left clicks on the register page are checked against the two read-outs.
    if (page_ == 0 && event->button() == Qt::LeftButton) {
        for (const int which : {0, 1}) {
            const ViewRect& r = which == 0 ? layout_.netWorthReadout : layout_.accountReadout;
            if (!QRect(r.x, r.y, r.width, r.height).contains(at))
                continue;
            // The account read-out does nothing without an open account; the loop stops there.
            if (which == 1 && current_ == nullptr)
                break;
            // Only a read-out showing its marker opens the menu. Every other press falls through
            // to QWidget.
            if (ReadoutHasMarker(which, filter_)) {
                event->accept();
                ShowBalanceMenu(which);
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

void CTallowmereView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const ViewRect& r = layout_.accountReadout;
    // A double-click on the account read-out dispatches kAdjustEndingBalance through the router,
    // so that command's enabled state still applies.
    if (page_ == 0 && current_ != nullptr && event->button() == Qt::LeftButton &&
        QRect(r.x, r.y, r.width, r.height).contains(at)) {
        event->accept();
        DispatchViewCommand(kAdjustEndingBalance);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace tallowmere::ui
