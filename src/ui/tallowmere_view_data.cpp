// Loading a user's data, reloading it after a sync or another program's
// notice, the user switch, and showing an account on the register page.
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <algorithm>
#include <limits>
#include <mutex>

#include "exchange/desktop_load_options.h"
#include "model/preferences.h"
#include "model/string_table.h"
#include "platform/text_1252.h"
#include "ui/color_ref.h"
#include "ui/get_password_dlg.h"
#include "ui/logic/file_error_message.h"
#include "ui/logic/page_columns.h"
#include "ui/logic/tallowmere_app.h"
#include "ui/logic/view_pages.h"
#include "ui/owner_header_ctrl.h"
#include "ui/register_list_ctrl.h"
#include "ui/tallowmere_view.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {
namespace {

// The string id of the load-failure message. Its arguments are the failing path and the error
// code.
constexpr int kStringFileNotRead = 3101;
// The short wait used by reload retries, against CBusyLock's default timeout on the first try.
constexpr std::chrono::milliseconds kRetryWait{20};
// The name of the icon database loaded from each user's data folder.
constexpr char kIconDatabase[] = "BrackwaterIcons";

// Builds a QFont from a stored font record, starting from the fallback so that any field left
// unset keeps the fallback's value.
QFont FontFromLogFont(const LogFont& stored, const QFont& fallback) {
    QFont font = fallback;
    // The face name is a fixed array; it is cut at the first NUL, or taken whole when it has none.
    // It is then converted from code page 1252 to UTF-8.
    const std::string face(stored.faceName.data(),
                           std::find(stored.faceName.begin(), stored.faceName.end(), '\0'));
    if (!face.empty())
        font.setFamily(QString::fromStdString(platform::Cp1252ToUtf8(face)));
    // Either sign of the height gives a pixel size of its magnitude clamped to 1..200. For
    // example, -13 gives 13 px and 500 gives 200 px. A height of 0 keeps the fallback's size.
    if (stored.height < 0)
        font.setPixelSize(std::clamp(-stored.height, 1, 200));
    else if (stored.height > 0)
        font.setPixelSize(std::clamp(stored.height, 1, 200));
    // Weight 700 or more is bold, so 400 is not.
    font.setBold(stored.weight >= 700);
    font.setItalic(stored.italic != 0);
    return font;
}

}  // namespace

// --- loading ---

int CTallowmereView::LoadFolder(const std::string& folder, AccountsLoadFailure& failure) {
    // The set shown stays in place, and alive, until the new one has loaded
    // whole; a box the load shows meanwhile paints the old set.
    return CAccounts::LoadInto(data_, folder, DesktopLoadOptions(app_.GetHeaderCipher()), &failure);
}

// Returns false when the load fails. In that case `user_`, the font and the page stay as they
// were, and the failure is shown.
bool CTallowmereView::LoadUserData(CUserItem& user) {
    const std::string folder = user.GetDataFolder(kProductWord);
    AccountsLoadFailure failure;
    CAccount* const before = current_;
    if (LoadFolder(folder, failure) != 0) {
        // The set shown before stays, with its title.
        current_ = before;
        ShowLoadFailure(failure);
        return false;
    }
    // `user_` is set only after a successful load, so a failed first load leaves no user and
    // disables the user-dependent commands.
    user_ = &user;
    // Reopens the last active account by its file path, falling back to the first account when
    // that path is not in the set.
    CAccount* chosen = data_->FindAccountByFilePath(GetPrefLastActiveAccount());
    if (chosen == nullptr)
        chosen = data_->GetAccountAt(0);

    iconDatabase_.LoadFromFile(folder, kIconDatabase);
    LogFont stored;
    // The stored display font is applied only when the preference exists; otherwise the current
    // font stays.
    if (GetPrefDisplayFont(stored)) {
        displayFont_ = FontFromLogFont(stored, displayFont_);
        list_->setFont(displayFont_);
    }
    page_ = 0;
    {
        // `page_` is already set to 0 here. Blocking the tab bar's signals keeps its page-change
        // handling from running on the half-built view.
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(0);
    }
    // AfterSwap must come before EnterDueScheduled and the filter combo, so that both work on the
    // new set and its shown account.
    AfterSwap(chosen);
    CreateUserPrefsKey();
    EnterDueScheduled();
    RefreshFilterCombo(filter_);
    return true;
}

// Shared by the load and the user switch. The page is forced to the register page with register
// columns.
void CTallowmereView::AfterSwap(CAccount* current) {
    // Everything that pointed into the old set points into the new one.
    report_->SetData(*data_);
    chart_.AllocateSlices(0);
    pane_->SetDataSet(data_.get());
    list_->SetDataSet(data_.get());
    // `current_` is cleared so that ShowAccount treats any non-null account as a change and drops
    // the old unsaved top-row flag.
    current_ = nullptr;
    page_ = 0;
    list_->SetMode(CTransactionListCtrl::kModeRegister);
    ApplyVisibility();
    ApplyRegisterColumns(0);
    // The pane needs at least one column to show rows. A missing column is created as wide as the
    // viewport, at least 1 px.
    if (pane_->GetColumnCount() == 0)
        pane_->InsertColumnWithId(0, 0, QString(), std::max(1, pane_->viewport()->width()));
    pane_->ResetItemCount();
    ShowAccount(current);
    SelectAccountInPane(current_);
    SetTitle();
}

void CTallowmereView::EnterDueScheduled() {
    // It writes files: not while a sync writes them. Without the lock the
    // items stay due until the next load.
    CBusyLock lock(*this);
    if (!lock.Held())
        return;
    // A non-zero result is shown as a file error. The refresh below still runs, since some items
    // may have been entered.
    const int code = data_->EnterDueScheduled();
    if (code != 0)
        ShowFileErrorMessage(code);
    if (current_ != nullptr) {
        list_->ResetItemCount();
        pane_->viewport()->update();
    }
}

// The user's name is copied under the users mutex, and the title is formatted outside it. The
// title goes to the top-level window only when the view is embedded in another window;
// titleChanged is emitted in every case.
void CTallowmereView::SetTitle() {
    if (user_ == nullptr)
        return;
    std::string name;
    {
        // The sync thread renames users under this lock.
        const std::lock_guard lock(app_.UsersMutex());
        name = user_->GetName();
    }
    const QString title = QString::fromStdString(ViewTitleText(platform::Cp1252ToUtf8(name)));
    if (QWidget* top = window(); top != nullptr && top != this)
        top->setWindowTitle(title);
    emit titleChanged(title);
}

void CTallowmereView::ShowLoadFailure(const AccountsLoadFailure& failure) {
    // A hidden window (the setup wizard's Finish) is no parent.
    ServiceMessages messages(isVisible() ? this : nullptr);
    messages.Show(StringMessage(kStringFileNotRead,
                                {std::string(failure.path), std::int64_t{failure.code}},
                                Buttons::kOk, Icon::kWarning));
}

// --- reloading ---

void CTallowmereView::OnReloadRequest(std::uint32_t wParam, std::uint32_t) {
    // Only the value 1 requests a reload; any other value and the second argument are ignored.
    if (wParam == 1)
        ReloadData();
}

// Request is given the current modal depth. A try is made at once only when it returns true;
// otherwise the reload is left to TryPendingReload.
void CTallowmereView::ReloadData() {
    if (reload_.Request(ModalDepth()))
        TryPendingReload();
}

// Called directly and by the retry timer. While a reload may not run, the timer keeps going as
// long as one is pending, and stops once none is.
void CTallowmereView::TryPendingReload() {
    if (!reload_.MayRun(ModalDepth())) {
        if (!reload_.IsPending())
            reloadRetry_.stop();
        return;
    }
    // The first try waits as a command does; the retries only look, so the
    // window stays responsive while another program holds the lock.
    const auto wait = reloadRetry_.isActive() ? kRetryWait : CBusyLock::kDefaultTimeout;
    // ReloadNow returns false only when the busy lock was not taken. Every other outcome, a failed
    // load included, ends the retries.
    if (ReloadNow(wait)) {
        reloadRetry_.stop();
    } else if (!reloadRetry_.isActive()) {
        // The busy lock is held by another program: try again shortly.
        reloadRetry_.start();
    }
}

// With no user there is nothing to reload, so the request is marked done. Done is called only
// after the lock is held, so a try that cannot get the lock leaves the request pending for the
// next retry.
bool CTallowmereView::ReloadNow(std::chrono::milliseconds wait) {
    if (user_ == nullptr) {
        reload_.Done();
        return true;
    }
    CBusyLock lock(*this, wait);
    if (!lock.Held())
        return false;
    reload_.Done();
    // The shown account is found again in the new set by its path; if the path is gone, the first
    // account is shown.
    const std::string remembered = current_ != nullptr ? current_->GetPath() : std::string();
    if (page_ == 0)
        KeepTopRow();
    AccountsLoadFailure failure;
    CAccount* const before = current_;
    if (LoadFolder(user_->GetDataFolder(kProductWord), failure) != 0) {
        current_ = before;
        // The lock is released before the message box, so the box does not hold it while it waits
        // for an answer. Returning true stops any retry of a load that failed.
        lock.Release();
        ShowLoadFailure(failure);
        return true;
    }
    CAccount* chosen = data_->FindAccountByFilePath(remembered);
    if (chosen == nullptr)
        chosen = data_->GetAccountAt(0);
    // Unlike a user load, a reload keeps the current page and refreshes only what that page shows.
    // Page 1 also pushes its controls back before its report is recomputed. Page 3 resets its
    // rows, and any other page refreshes nothing page-specific.
    const int page = page_;
    report_->SetData(*data_);
    chart_.AllocateSlices(0);
    pane_->SetDataSet(data_.get());
    list_->SetDataSet(data_.get());
    current_ = chosen;
    list_->SetAccount(current_);
    pane_->ResetItemCount();
    switch (page) {
        case 0:
            list_->ResetItemCount();
            SelectAccountInPane(current_);
            RefreshTotals();
            break;
        case 1:
        case 2:
            if (page == 1)
                PushReportControls();
            RecomputeReport();
            break;
        case 3:
            list_->ResetItemCount();
            break;
        default:
            break;
    }
    pane_->viewport()->update();
    list_->viewport()->update();
    SetTitle();
    EnterDueScheduled();
    // The lock is released before the filter combo is rebuilt and the list takes focus.
    lock.Release();
    RefreshFilterCombo(filter_);
    list_->setFocus();
    return true;
}

// --- users ---

CTallowmereView::SwitchOutcome CTallowmereView::SwitchToUser(const std::string& folderName) {
    // The user list is searched for an exact folder match under the users mutex. An unknown folder
    // returns kNotLoaded without touching the view.
    CUserItem* user = nullptr;
    {
        const std::lock_guard lock(app_.UsersMutex());
        user = app_.GetUsers().FindByFolderExact(folderName);
    }
    return user != nullptr ? SwitchToUser(*user) : SwitchOutcome::kNotLoaded;
}

// Returns kCancelled when the password prompt is not accepted, kNotLoaded when the load fails, and
// kSwitched otherwise. On any failure, the old key and the old data set stay in use.
CTallowmereView::SwitchOutcome CTallowmereView::SwitchToUser(CUserItem& user) {
    // user_ is set by a load only, and a first run loads nobody before its
    // switch: a user already shown has been let in.
    if (&user == user_)
        return SwitchOutcome::kSwitched;
    // Stores the shown account's scroll position before that account leaves the view.
    if (current_ != nullptr)
        SaveTopRow(current_);
    // The new user's data is read with its own key; the old key stays in
    // use until that load has succeeded.
    const std::shared_ptr<const CBlowfish> oldKey = app_.CipherKey();
    if (app_.UserHasPassword(user)) {
        CGetPasswordDlg prompt(app_, &user, true, isVisible() ? this : nullptr);
        if (Services().RunDialog(prompt) != 1) {
            app_.RestoreCipherKey(oldKey);
            return SwitchOutcome::kCancelled;
        }
    } else {
        app_.SetCipherKey({});
    }
    // The key set by the prompt, or the empty key, is captured together with its header cipher.
    // The old key then goes back at once, so that until the load succeeds the program keeps using
    // the old user's key.
    const std::shared_ptr<const CBlowfish> newKey = app_.CipherKey();
    const HeaderCipher cipher = app_.GetHeaderCipher();
    app_.RestoreCipherKey(oldKey);

    AccountsLoadFailure failure;
    CAccount* const before = current_;
    const std::string folder = user.GetDataFolder(kProductWord);
    if (CAccounts::LoadInto(data_, folder, DesktopLoadOptions(cipher), &failure) != 0) {
        current_ = before;
        ShowLoadFailure(failure);
        return SwitchOutcome::kNotLoaded;
    }
    // The new key is installed only after the new user's data has loaded.
    app_.RestoreCipherKey(newKey);
    SetPrefCurrentUser(user.GetFolderName());
    app_.SetCurrentUser(&user);
    user_ = &user;
    CAccount* chosen = data_->FindAccountByFilePath(GetPrefLastActiveAccount());
    if (chosen == nullptr)
        chosen = data_->GetAccountAt(0);
    iconDatabase_.LoadFromFile(folder, kIconDatabase);
    page_ = 0;
    {
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(0);
    }
    AfterSwap(chosen);
    CreateUserPrefsKey();
    EnterDueScheduled();
    RefreshFilterCombo(filter_);
    // Unlike LoadUserData, a switch also offers the due scheduled items.
    OfferDueScheduled();
    return SwitchOutcome::kSwitched;
}

// --- the register page ---

void CTallowmereView::ShowAccount(CAccount* account) {
    // Moving to another account drops the unsaved top-row flag, so an unsaved position of the old
    // account is not written later. The shown account is also stored as the last active one, and
    // its own sort setting is taken over.
    if (account != current_)
        topRowUnsaved_ = false;
    current_ = account;
    list_->SetAccount(account);
    if (account != nullptr) {
        SetPrefLastActiveAccount(account->GetPath());
        sortColumn_ = static_cast<std::uint16_t>(account->GetSortMode());
        sortDirection_ = account->GetSortAscending() ? 1 : 0;
    }
    // Only the register and reconcile pages list the account's transactions; other pages keep
    // their rows and sort.
    if (page_ == 0 || page_ == 3) {
        list_->SetSort(sortColumn_, sortDirection_);
        list_->ResetItemCount();
        ScrollToTopRow();
    }
    ApplyRowColor();
    list_->viewport()->update();
    RefreshTotals();
    RefreshButtonStates();
}

void CTallowmereView::ScrollToTopRow() {
    if (current_ == nullptr || page_ != 0)
        return;
    // A negative stored top row is treated as 0.
    list_->SetTopIndex(std::max<int>(0, current_->GetTopRow()));
}

void CTallowmereView::ApplyRowColor() {
    // White is the default, used on unknown pages and on the register page when no account is
    // shown.
    std::uint32_t color = 0xFFFFFF;
    switch (page_) {
        case 0:
            if (current_ != nullptr)
                color = current_->GetColor();
            break;
        case 1:
            color = GetPrefReportsRowColor();
            break;
        case 2:
            color = GetPrefBudgetsRowColor();
            break;
        case 3:
            color = GetPrefReconcileRowColor();
            break;
        default:
            break;
    }
    list_->SetEvenRowColor(FromColorRef(color));
}

void CTallowmereView::ApplyRegisterColumns(int page) {
    // Page 3 gets the reconcile columns; any other page gets the register columns.
    const ListPage listPage = page == 3 ? ListPage::kReconcile : ListPage::kRegister;
    const CShowColumns stored = page == 3 ? LoadShowColumnsReconcile() : LoadShowColumnsRegister();
    list_->SetPageColumns(listPage, stored, kGroupByPayee);
}

void CTallowmereView::RefreshAccountsPane() {
    pane_->ResetItemCount();
    SelectAccountInPane(current_);
    RefreshTotals();
}

void CTallowmereView::RefreshForAccount(const RecordId& id) {
    // The rows and filter combo are refreshed only when the changed account is the shown one. The
    // pane and totals are refreshed for any account.
    if (current_ != nullptr && current_->Header().GetId() == id) {
        list_->ResetItemCount();
        list_->viewport()->update();
        // Entries recorded from a schedule count in the filter's entries.
        RefreshFilterCombo(filter_);
    }
    pane_->viewport()->update();
    RefreshTotals();
}

void CTallowmereView::RefreshTotals() {
    // Repaints the totals band and the pane's area of the view itself, then the pane's viewport,
    // which is a child widget that repaints on its own.
    update(layout_.bottomBand.x, layout_.bottomBand.y, layout_.bottomBand.width,
           layout_.bottomBand.height);
    update(layout_.pane.x, layout_.pane.y, layout_.pane.width, layout_.pane.height);
    pane_->viewport()->update();
}

void CTallowmereView::SelectTransaction(const CTransaction* t) {
    if (t == nullptr) {
        // A null transaction clears the selection.
        list_->SetSelection(-1, true);
        return;
    }
    // In the rows of the page's own filter (filter 2 while reconciling).
    const int row = std::max(0, list_->FindTransactionRow(t->GetId()));
    // A row beyond the list's item count leaves the selection as it is.
    if (row >= list_->GetItemCount())
        return;
    list_->SetSelection(row, true);
    list_->EnsureVisible(row);
}

// Searches for the account by pointer. An account not in the set, null included, leaves the
// selection unchanged. The pane's selection signals are blocked, so selecting here does not run
// the pane's own selection handling.
void CTallowmereView::SelectAccountInPane(const CAccount* account) {
    for (std::size_t i = 0; i < data_->GetAccountCount(); ++i) {
        if (data_->GetAccountAt(i) == account) {
            const QSignalBlocker blocker(pane_->selectionModel());
            pane_->SetSelection(static_cast<int>(i), true);
            pane_->EnsureVisible(static_cast<int>(i));
            pane_->viewport()->update();
            return;
        }
    }
}

void CTallowmereView::KeepTopRow() {
    if (current_ == nullptr)
        return;
    // The top index is clamped to the int16 range, so 40000 becomes 32767. An unchanged value
    // leaves the flag alone, so no file write follows.
    const auto top = static_cast<std::int16_t>(
        std::clamp(list_->GetTopIndex(), 0, int{std::numeric_limits<std::int16_t>::max()}));
    if (top == current_->GetTopRow())
        return;
    current_->SetTopRow(top);
    topRowUnsaved_ = true;
}

// Returns 0 without saving for null or for any account other than the shown one; otherwise it
// returns the save's result.
int CTallowmereView::SaveTopRow(CAccount* account) {
    if (account == nullptr || account != current_)
        return 0;
    // Only the Register page shows the account's rows.
    if (page_ == 0)
        KeepTopRow();
    // The whole file is written again: only for a real change.
    if (!topRowUnsaved_)
        return 0;
    // The flag is cleared before the save, so a failed save is reported once and not tried again.
    topRowUnsaved_ = false;
    const int code = account->Save();
    if (code != 0)
        ShowFileErrorMessage(code);
    return code;
}

// Page 0 counts the rows of the active filter and page 3 those of filter 2. Other pages have no
// register rows.
int CTallowmereView::GetRegisterItemCount() const {
    if (current_ == nullptr)
        return 0;
    switch (page_) {
        case 0:
            return current_->CountTransactions(filter_);
        case 3:
            return current_->CountTransactions(2);
        default:
            return 0;
    }
}

void CTallowmereView::ShowFileErrorMessage(int code) {
    ServiceMessages messages(this);
    ui::ShowFileErrorMessage(messages, code);
}

bool CTallowmereView::DrawIcon(QPainter& painter, const QRect& rect, int iconIndex) const {
    return icons_.DrawIcon(painter, rect, iconIndex);
}

}  // namespace tallowmere::ui
