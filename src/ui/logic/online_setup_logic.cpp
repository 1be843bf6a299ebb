/*
 * Holds the online setup dialog's logic without the toolkit. It works out what the view shows and
 * enables from the form's values, checks the values on OK, and refreshes the institution list. It
 * also runs bank and bank-account selection through MOnlineSetupHost. ProgressHandOver hands a
 * progress window to the list, a bank or an account list for one scope. It takes the window back
 * on every exit, early returns included.
 */
#include "ui/logic/online_setup_logic.h"

#include "exchange/fi_accounts_list.h"
#include "exchange/fi_list.h"
#include "exchange/fidb_client.h"
#include "exchange/http_errors.h"
#include "exchange/ofx_client.h"
#include "exchange/online_banking_error.h"
#include "model/paths.h"
#include "model/string_table.h"
#include "platform/text_1252.h"

namespace tallowmere::ui {
namespace {

constexpr int kStrSelectBank = 3605;
constexpr int kStrSelectAccount = 3609;
constexpr int kStrWillPrompt = 290;
constexpr int kStrAssigned = 291;
constexpr int kStrChooseBank = 169;
constexpr int kStrEnterCustomerId = 168;
constexpr int kStrAssignAccount = 170;

// Clears the list's or the bank's progress window on every path.
template <typename Owner>
class ProgressHandOver {
  public:
    ProgressHandOver(Owner& owner, COnlineProgressDlg* window) : owner_(owner) {
        owner_.SetProgressWindow(window);
    }
    // The owner is told to drop the window before the window itself is released, because guards
    // are destroyed in reverse order of declaration.
    ~ProgressHandOver() { owner_.SetProgressWindow(nullptr); }
    ProgressHandOver(const ProgressHandOver&) = delete;
    ProgressHandOver& operator=(const ProgressHandOver&) = delete;

  private:
    Owner& owner_;
};

// Cancels from either the HTTP layer or the OFX layer are treated alike and are never reported as
// errors.
bool IsCancel(std::int32_t code) {
    return code == exchange::kHttpErrorCancelled || code == exchange::kOfxErrorCancelled;
}

}  // namespace

// The cut happens before conversion, so a multi-byte UTF-8 result is never split. "..." is added
// even to names shorter than the limit.
std::string BankButtonCaption(const std::string& bankName1252, bool hasBank) {
    if (!hasBank)
        return LoadString(kStrSelectBank);
    // Windows-1252 has one byte per character.
    return platform::Cp1252ToUtf8(bankName1252.substr(0, kBankCaptionChars)) + "...";
}

// Enabled gates each control. For example, with enabled false and a bank chosen, the details are
// shown but disabled, and the note is hidden.
OnlineSetupView ComputeOnlineSetupView(const OnlineSetupForm& values, bool hasBank) {
    OnlineSetupView view;
    view.bankEnabled = values.enabled;
    view.detailsShown = hasBank;
    view.detailsEnabled = values.enabled && hasBank;
    view.noteShown = values.enabled && hasBank;
    // The account row needs both a bank and a customer id.
    view.accountShown = hasBank && !values.customerId.empty();
    view.accountEnabled = values.enabled && view.accountShown;
    view.bankCaption = BankButtonCaption(values.bankName, hasBank);
    view.passwordCaption = LoadString(values.password.empty() ? kStrWillPrompt : kStrAssigned);
    view.accountCaption = values.account.accountNumber.empty()
                              ? LoadString(kStrSelectAccount)
                              : platform::Cp1252ToUtf8(values.account.accountNumber) + "...";
    return view;
}

CFiItem* ResolveSetupBank(CFiList& list, OnlineSetupForm& values) {
    // fiId 0 means no bank has been chosen.
    if (values.fiId == 0)
        return nullptr;
    CFiItem* bank = list.FindByFiId(values.fiId);
    // An id the list no longer has is reset to 0, so the form stops naming a bank it cannot reach.
    if (bank == nullptr)
        values.fiId = 0;
    return bank;
}

OkResult AcceptOnlineSetup(const OnlineSetupForm& values, bool hasBank, Messages& messages) {
    // With online access off, OK closes without any checks. Otherwise the bank, the customer id
    // and the account number are checked in that order, and each failure shows its message and
    // returns the control to focus.
    if (!values.enabled)
        return OkResult::Close();
    if (!hasBank) {
        messages.Show(StringMessage(kStrChooseBank));
        return OkResult::Stay(kSetupSelectBank);
    }
    if (values.customerId.empty()) {
        messages.Show(StringMessage(kStrEnterCustomerId));
        return OkResult::Stay(kSetupCustomerId);
    }
    if (values.account.accountNumber.empty()) {
        messages.Show(StringMessage(kStrAssignAccount));
        return OkResult::Stay(kSetupSelectAccount);
    }
    return OkResult::Close();
}

bool UpdateInstitutionList(CFiList& list, COnlineProgressDlg* progress, std::int32_t& error) {
    exchange::CFidbClient client;
    const ProgressHandOver<CFiList> handOver(list, progress);
    const bool ok = list.UpdateFiList(client);
    // The error code is read from the client that the update used.
    error = ok ? 0 : client.GetLastError();
    return ok;
}

bool RunSelectBank(CFiList& list, OnlineSetupForm& values, MOnlineSetupHost& host) {
    bool ok = false;
    std::int32_t error = 0;
    {
        // The block closes the progress window before any error box is shown.
        const std::unique_ptr<MOnlineProgressWindow> progress =
            host.OpenProgress(kStrDownloadingBankData);
        ok = UpdateInstitutionList(list, progress.get(), error);
    }
    if (!ok) {
        exchange::ShowOnlineBankingError(error, {});
        return false;
    }
    CFiItem* chosen = nullptr;
    // The current bank is passed in as the preselection, and may be null. A chooser that returns
    // OK without a bank counts as cancelled.
    if (!host.ChooseBank(list, list.FindByFiId(values.fiId), chosen) || chosen == nullptr)
        return false;
    values.fiId = chosen->GetFiId();
    values.bankName = chosen->GetName();
    return true;
}

SelectAccountEnd RunSelectAccount(CFiItem& bank, OnlineSetupForm& values, MOnlineSetupHost& host) {
    std::string password = values.password;
    // An asked password is used only for this request and is not written back to values.
    if (password.empty() && !host.AskPassword(password))
        return SelectAccountEnd::kNoPassword;

    CFiAccountsList accounts;
    bool ok = false;
    std::int32_t error = 0;
    std::string errorText;
    {
        const std::unique_ptr<MOnlineProgressWindow> progress =
            host.OpenProgress(kStrDownloadingBankData);
        const ProgressHandOver<CFiItem> handOver(bank, progress.get());
        // Returning here still detaches the bank and closes the progress window, through the guard
        // and the unique_ptr.
        if (bank.UpdateProfile(true) != 0)
            return SelectAccountEnd::kProfileFailed;
        // The host may return no window, so the status is set only when a window exists.
        if (progress)
            progress->SetStatus(kStrDownloadingAccountData);
        bool useClientUid = false;
        // An existing client UID is sent as it is. Otherwise, when the bank requires one, it is
        // made from the customer id's digits and kept in values.
        if (!values.clientUid.empty()) {
            useClientUid = true;
        } else if (bank.GetClientUidRequired() != 0) {
            values.clientUid = DigitsFromText(values.customerId);
            useClientUid = true;
        }
        // This guard is declared after the bank's guard, so it is released first.
        const ProgressHandOver<CFiAccountsList> listHandOver(accounts, progress.get());
        ok = bank.GetAccountList(values.customerId, password, accounts, useClientUid,
                                 values.clientUid, &error, &errorText);
    }
    if (!ok && !IsCancel(error))
        exchange::ShowOnlineBankingError(error, errorText);

    BankAccountIds chosen = values.account;
    // A list with accounts opens the chooser with the current row selected. A failure, a cancel or
    // an empty list falls through to manual entry.
    if (ok && accounts.GetCount() > 0) {
        const int current = CurrentBankAccountRow(accounts, values.account.accountNumber);
        if (!host.ChooseBankAccount(accounts, current, chosen))
            return SelectAccountEnd::kCancelled;
        values.account = chosen;
        return SelectAccountEnd::kChosen;
    }
    if (!host.EnterBankAccount(chosen))
        return SelectAccountEnd::kCancelled;
    values.account = chosen;
    // The entered values replace the form's account ids only on OK.
    return SelectAccountEnd::kEntered;
}

}  // namespace tallowmere::ui
