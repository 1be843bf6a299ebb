/*
 * Runs the Go Online downloads for one account, or for every account with online access on. Each
 * run opens a progress window from the host, refreshes the institution list, and downloads through
 * the CFiItem that matches the account's FI id. After a download, the account is saved.
 * OnlineSetupOfAccount and ApplyOnlineSetup move values between an account header and an
 * OnlineSetupForm. In DownloadAll, a CancelWatch wraps the progress window so that the account
 * loop can see a Cancel that the exchange took.
 */
#include "ui/logic/go_online_logic.h"

#include <tuple>
#include <utility>

#include "exchange/fi_list.h"
#include "exchange/online_banking_error.h"
#include "model/accounts.h"
#include "model/client_uid_list.h"

namespace tallowmere::ui {
namespace {

// The round's progress window, remembering a Cancel the exchange took, so
// that the round stops rather than going on to the next account.
class CancelWatch final : public MOnlineProgressWindow {
  public:
    // The watch owns the window, so the window closes when the watch leaves its scope.
    explicit CancelWatch(std::unique_ptr<MOnlineProgressWindow> window)
        : window_(std::move(window)) {}
    void SetStatus(int stringId) override { window_->SetStatus(stringId); }
    void Step() override { window_->Step(); }
    bool TakeCancel() override {
        const bool cancel = window_->TakeCancel();
        // Once any call has taken a Cancel, Cancelled stays true, while each call still returns
        // the window's own answer.
        cancelled_ = cancelled_ || cancel;
        return cancel;
    }
    bool Cancelled() const { return cancelled_; }

  private:
    std::unique_ptr<MOnlineProgressWindow> window_;
    bool cancelled_ = false;
};

CFiList* InstitutionsOf(const CAccounts& data) {
    // The cast gives null when the institution list is not a CFiList; both download entries then
    // return without a message.
    return dynamic_cast<CFiList*>(data.GetInstitutionList());
}

}  // namespace

OnlineSetupForm OnlineSetupOfAccount(const CAccount& account, const CFiList* list) {
    const AccountHeader& h = account.Header();
    OnlineSetupForm form;
    form.enabled = h.GetOnlineEnabled();
    form.customerId = h.GetCustomerId();
    form.fiId = static_cast<std::int32_t>(h.GetFiId());
    form.bankName = h.GetBankName();
    if (list != nullptr) {
        // When the list has the bank, the directory's name replaces the name stored in the header.
        if (const CFiItem* bank = list->FindByFiId(form.fiId))
            form.bankName = bank->GetName();
    }
    form.account = {h.GetType(), h.GetAccountNumber(), h.GetRoutingNumber()};
    form.password = h.GetOnlinePassword();
    // A look-up of an empty number would put an empty pair into the file.
    if (!form.account.accountNumber.empty())
        form.clientUid = ClientUid::Lookup(form.account.accountNumber);
    return form;
}

OnlineSetupApplied ApplyOnlineSetup(CAccount& account, const OnlineSetupForm& opened,
                                    const OnlineSetupForm& chosen) {
    AccountHeader& h = account.Header();
    // The header fields are snapshotted as a tuple before and after the writes, so a change is
    // found by comparing values; for example, setting the same password again leaves headerChanged
    // false.
    const auto fields = [&h] {
        return std::make_tuple(h.GetOnlineEnabled(), h.GetCustomerId(), h.GetOnlinePassword(),
                               h.GetRoutingNumber(), h.GetFiId(), h.GetAccountNumber(),
                               h.GetBankName(), h.GetType());
    };
    const auto before = fields();
    h.SetOnlineEnabled(chosen.enabled);
    h.SetCustomerId(chosen.customerId);
    h.SetOnlinePassword(chosen.password);
    h.SetRoutingNumber(chosen.account.routingNumber);
    h.SetFiId(static_cast<std::uint32_t>(chosen.fiId));
    h.SetAccountNumber(chosen.account.accountNumber);
    h.SetBankName(chosen.bankName);
    h.SetType(chosen.account.type);
    OnlineSetupApplied applied;
    applied.headerChanged = fields() != before;
    // The client UID is written, and its list saved, only when it differs from the value the form
    // opened with and an account number exists.
    if (chosen.clientUid != opened.clientUid && !chosen.account.accountNumber.empty()) {
        ClientUid::Set(chosen.account.accountNumber, chosen.clientUid);
        applied.clientUidError = ClientUid::Save();
    }
    return applied;
}

std::vector<CAccount*> OnlineEnabledAccounts(const CAccounts& data) {
    std::vector<CAccount*> accounts;
    for (std::size_t i = 0; i < data.GetAccountCount(); ++i) {
        CAccount* account = data.GetAccountAt(i);
        // Null entries are skipped.
        if (account != nullptr && account->Header().GetOnlineEnabled())
            accounts.push_back(account);
    }
    return accounts;
}

GoOnline::GoOnline(CAccounts& data, Messages& messages, MGoOnlineHost& host)
    : data_(data), messages_(messages), host_(host) {}

std::string GoOnline::PasswordOf(const CAccount& account, bool nameAccount) {
    std::string password = account.Header().GetOnlinePassword();
    if (!password.empty())
        return password;
    // An empty name asks without naming the account. A cancel, or an empty password entered, gives
    // an empty string, which the callers treat as stopping.
    if (!host_.AskPassword(nameAccount ? account.GetName() : std::string(), password))
        return {};
    return password;
}

bool GoOnline::Download(CFiList& list, CAccount& account, const std::string& password,
                        MOnlineProgressWindow& progress, std::vector<CTransaction*>& collection) {
    // The lookup uses the FI id stored in the header, so it needs the institution list that was
    // just refreshed.
    CFiItem* bank = list.FindByFiId(static_cast<std::int32_t>(account.Header().GetFiId()));
    if (bank == nullptr) {
        // The directory no longer lists the account's bank.
        messages_.Show(StringMessage(kStrPleaseSelectBank));
        return false;
    }
    const int result = bank->DownloadStatement(&progress, account, password, &collection);
    // The bank keeps no pointer to the window or the account afterwards.
    bank->SetProgressWindow(nullptr);
    bank->SetTargetAccount(nullptr);
    if (result != 0)
        return false;
    // A failed save is reported, but the download still counts as done and its transactions stay
    // in collection.
    if (const int saved = account.Save(); saved != 0)
        host_.ShowFileError(saved);
    return true;
}

void GoOnline::DownloadAccount(CAccount& account) {
    CFiList* list = InstitutionsOf(data_);
    if (list == nullptr)
        return;
    if (!account.Header().GetOnlineEnabled()) {
        // Only Yes goes on to the setup; Yes is also the default answer.
        if (messages_.Show(StringMessage(kStrNotSetUpQuestion, {}, Buttons::kYesNo, Icon::kQuestion,
                                         Answer::kYes)) != Answer::kYes)
            return;
        const OnlineSetupForm opened = OnlineSetupOfAccount(account, list);
        // chosen starts as a copy of opened, so fields the user leaves alone compare equal in
        // ApplyOnlineSetup.
        OnlineSetupForm chosen = opened;
        if (!host_.RunOnlineSetup(account, chosen))
            return;
        const OnlineSetupApplied applied = ApplyOnlineSetup(account, opened, chosen);
        if (applied.clientUidError != 0)
            host_.ShowFileError(applied.clientUidError);
        // The setup is kept even when no download follows.
        if (applied.headerChanged) {
            if (const int saved = account.Save(); saved != 0)
                host_.ShowFileError(saved);
        }
        // The user may have saved a setup that leaves online access off; in that case there is
        // nothing to download.
        if (!account.Header().GetOnlineEnabled())
            return;
    }
    const std::string password = PasswordOf(account, false);
    if (password.empty())
        return;

    std::vector<CTransaction*> collection;
    bool downloaded = false;
    bool listed = false;
    std::int32_t error = 0;
    {
        // The block closes the progress window before any message box or summary below is shown.
        const std::unique_ptr<MOnlineProgressWindow> progress =
            host_.OpenProgress(kStrDownloadingBankData);
        listed = UpdateInstitutionList(*list, progress.get(), error);
        if (listed) {
            progress->SetStatus(kStrDownloadingTransactions);
            downloaded = Download(*list, account, password, *progress, collection);
        }
    }
    // A failed list refresh shows the directory's error code and skips the download.
    if (!listed) {
        exchange::ShowOnlineBankingError(error, {});
        return;
    }
    if (!downloaded)
        return;
    // The download worked but brought nothing, so the user is told there is nothing new.
    if (collection.empty()) {
        messages_.Show(StringMessage(kStrNoNewTransactions, {}, Buttons::kOk, Icon::kInformation));
        return;
    }
    // An account that was empty took the downloads as they came.
    if (account.GetAutoAdjust())
        host_.ShowSummarySimple(static_cast<int>(collection.size()));
    else
        host_.ShowSummary(account);
}

void GoOnline::DownloadAll() {
    CFiList* list = InstitutionsOf(data_);
    if (list == nullptr)
        return;
    const std::vector<CAccount*> accounts = OnlineEnabledAccounts(data_);
    // A missing list returns above without a message, but no online accounts shows string 193.
    if (accounts.empty()) {
        messages_.Show(StringMessage(kStrNoneSetUp, {}, Buttons::kOk, Icon::kWarning));
        return;
    }
    std::vector<CTransaction*> collection;
    std::int32_t error = 0;
    bool listed = false;
    bool anyDownloaded = false;
    {
        // The wrapper is passed as the progress window, so a Cancel taken during the list refresh
        // or any download also ends the loop.
        CancelWatch progress(host_.OpenProgress(kStrDownloadingBankData));
        listed = UpdateInstitutionList(*list, &progress, error);
        // The loop runs only after a good refresh, and stops at the first recorded Cancel.
        for (std::size_t i = 0; listed && i < accounts.size() && !progress.Cancelled(); ++i) {
            // Each account's password is asked with its name. An account whose prompt is cancelled
            // is skipped, and the round goes on.
            const std::string password = PasswordOf(*accounts[i], true);
            if (password.empty())
                continue;
            progress.SetStatus(kStrDownloadingTransactions);
            if (Download(*list, *accounts[i], password, progress, collection))
                anyDownloaded = true;
        }
    }
    if (!listed) {
        exchange::ShowOnlineBankingError(error, {});
        return;
    }
    if (collection.empty()) {
        // Failures were said; "nothing new" only follows a bank's answer.
        if (anyDownloaded)
            messages_.Show(
                StringMessage(kStrNoNewTransactions, {}, Buttons::kOk, Icon::kInformation));
        return;
    }
    // All accounts share one collection, so one summary covers every download.
    host_.ShowSummaryAll();
}

}  // namespace tallowmere::ui
