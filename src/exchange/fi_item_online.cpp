// CFiItem's part in online banking: the directory's details, the bank's
// profile, the account list, statement downloads and OFX file imports.
#include <string>
#include <vector>

#include "exchange/fi_accounts_list.h"
#include "exchange/fi_list.h"
#include "exchange/online_banking_error.h"
#include "exchange/server_url.h"
#include "model/account.h"
#include "model/account_download.h"
#include "model/client_uid_list.h"
#include "model/error_sink.h"

namespace tallowmere {
namespace {

// The header keeps at most this much of the statement's end date.
constexpr std::size_t kStatementEndMax = 64;

// A day old, or stamped in the future (the clock was set back).
bool IsDue(PalmTime last, PalmTime now) {
    // A zero stamp, meaning never refreshed, is more than a day behind any clock past its first
    // day, so it counts as due.
    return now < last || now - last > CFiItem::kRefreshAge;
}

bool IsFresh(PalmTime last, PalmTime now) {
    // Zero means never fetched, and a stamp ahead of now is not fresh; a stamp exactly 86400
    // seconds old is no longer fresh.
    return last != 0 && now >= last && now - last < CFiItem::kRefreshAge;
}

std::string TextOrEmpty(const std::string* text) {
    // Missing optional details are stored as empty strings.
    return text != nullptr ? *text : std::string();
}

}  // namespace

bool CFiItem::Progress(int) {
    // The value is ignored; the step goes to the window set for the current download, and its
    // result is handed back to the client.
    return OnlineProgressStep(progress_);
}

std::int32_t CFiItem::OnInstitutionDetails(std::int32_t id, std::uint32_t stamp,
                                           const std::string* url, const std::string* org,
                                           const std::string* fid, const std::string* appId,
                                           const std::string* appVersion) {
    // Details for another institution are refused as malformed rather than stored on this item.
    if (id != fiId_)
        return exchange::kOfxErrorMalformed;
    // An equal or older stamp is accepted but changes nothing, so a repeated report does not
    // rewrite the details.
    if (detailsStamp_ >= stamp)
        return 0;
    // Only the address is required; the other details may be absent.
    if (url == nullptr)
        return exchange::kOfxErrorMissing;
    // The customer's password goes to this address.
    if (!exchange::IsAcceptedServerUrl(*url)) {
        ReportError(exchange::kStrOnlineInsecureUrl, {*url});
        return exchange::kOfxErrorMalformed;
    }
    // Stored only after the address has passed, so a refused address leaves the earlier details
    // and stamp in place.
    SetDetails(*url, TextOrEmpty(org), TextOrEmpty(fid), TextOrEmpty(appId),
               TextOrEmpty(appVersion));
    detailsStamp_ = stamp;
    return 0;
}

std::int32_t CFiItem::OnProfile(std::string_view profileText) {
    profileText_ = std::string(profileText);
    return 0;
}

std::int32_t CFiItem::OnClientUidRequired(int value) {
    clientUidRequired_ = value;
    return 0;
}

std::int32_t CFiItem::OnStatementAccount(std::string_view) {
    return 0;
}

std::int32_t CFiItem::OnStatementTransaction(std::string_view date, std::string_view amount,
                                             std::string_view type,
                                             std::optional<std::string_view> checkNumber,
                                             std::string_view name,
                                             std::optional<std::string_view> memo,
                                             std::string_view fitId) {
    if (targetAccount_ == nullptr)
        return exchange::kOfxErrorMissing;
    ++statementTransactions_;
    // The counter rises before the add, so a transaction the account refuses still counts as
    // having reached it in EndStatement. The account's result goes back to the parser.
    const std::int32_t r = targetAccount_->AddDownloadedTransaction(
        date, amount, type, checkNumber.value_or(""), name, memo.value_or(""), fitId);
    statementProgress_.Count();
    return r;
}

std::int32_t CFiItem::OnStatementEnd(std::string_view dtEnd) {
    if (targetAccount_ == nullptr)
        return exchange::kOfxErrorMissing;
    AccountHeader& header = targetAccount_->Header();
    // Compared as it would be stored, so a long date does not count as a
    // change every time.
    const std::string_view stored = dtEnd.substr(0, kStatementEndMax);
    if (header.GetDownloadEndDate() == stored)
        return 0;
    header.ClearDownloadEndDate();
    header.SetDownloadEndDate(stored);
    // Also when the new end is empty, which the setter alone would not mark.
    header.SetChangeFlags(header.GetChangeFlags() | kChangeDownloadEndDate);
    return 0;
}

std::int32_t CFiItem::OnLedgerBalance(std::string_view balanceAmount) {
    if (targetAccount_ == nullptr)
        return exchange::kOfxErrorMissing;
    // The account parses the amount itself, and its result is passed on.
    return targetAccount_->SetOnlineBalance(balanceAmount);
}

exchange::OfxServerLogin CFiItem::Login(std::string_view userId, std::string_view password) const {
    // Bundles the stored connection details and the cached profile with the caller's identity for
    // one request.
    exchange::OfxServerLogin login;
    login.userId = userId;
    login.password = password;
    login.url = url_;
    login.org = org_;
    login.fid = fid_;
    login.appId = appId_;
    login.appVersion = appVer_;
    login.cachedProfile = profileText_;
    return login;
}

bool CFiItem::CheckServerUrl() const {
    if (exchange::IsAcceptedServerUrl(url_))
        return true;
    ReportError(exchange::kStrOnlineInsecureUrl, {url_});
    return false;
}

int CFiItem::UpdateProfile(bool force) {
    const PalmTime now = PalmTimeNow();
    // Details are refreshed when forced or due. After that, a call that is not forced stops if the
    // profile is still fresh, while a forced call always fetches the profile too.
    if (force || IsDue(lastDetailsRefresh_, now)) {
        exchange::CFidbClient directory;
        // The directory reports back through OnInstitutionDetails on this item; a failure returns
        // -1 without a message and leaves the refresh time unchanged.
        if (!directory.UpdateFiItem(fiId_, *this))
            return -1;
        lastDetailsRefresh_ = now;
        if (!force && IsFresh(lastProfileFetch_, now))
            return 0;
    } else if (IsFresh(lastProfileFetch_, now)) {
        return 0;
    }
    // Checked after the directory refresh, which may have replaced the address.
    if (!CheckServerUrl())
        return -1;
    exchange::COfxClient client;
    // Profile requests use the anonymous identity, and the reply arrives through event slots such
    // as OnProfile.
    if (!client.GetProfile(Login(kAnonymousLogin, kAnonymousLogin), *this, force)) {
        exchange::ShowOnlineBankingError(client.GetLastError(), client.GetLastErrorText());
        return -1;
    }
    // Set only after success, so a failed fetch is tried again on the next call.
    lastProfileFetch_ = now;
    return 0;
}

bool CFiItem::GetAccountList(std::string_view userId, std::string_view password,
                             CFiAccountsList& accounts, bool useClientUid,
                             std::string_view clientUid, std::int32_t* errorCode,
                             std::string* errorText) {
    // Cleared first, so the out-values hold the client's error only when the request itself fails.
    if (errorCode != nullptr)
        *errorCode = 0;
    if (errorText != nullptr)
        errorText->clear();
    // The refusal was said already: error 0 shows nothing more.
    if (!CheckServerUrl())
        return false;
    exchange::COfxClient client;
    const bool ok =
        client.GetAccountInfo(Login(userId, password), accounts, useClientUid, clientUid);
    if (!ok && errorCode != nullptr)
        *errorCode = client.GetLastError();
    if (!ok && errorText != nullptr)
        *errorText = client.GetLastErrorText();
    return ok;
}

int CFiItem::DownloadStatement(COnlineProgressDlg* progress, CAccount& account,
                               std::string_view password, std::vector<CTransaction*>* collection) {
    // Both pointers stay set after the return; the event slots use them while GetStatement runs.
    progress_ = progress;
    targetAccount_ = &account;
    const AccountHeader& header = account.Header();
    const std::uint8_t type = header.GetType();
    const bool card = type == kCreditCard;
    const std::string_view accountType = OfxAccountTypeName(type);
    // A routed account needs its OFX kind; the other types have no request.
    if (!card && accountType.empty()) {
        exchange::ShowOnlineBankingError(2003, {});
        return -1;
    }
    // Forced, so every download fetches the directory's details and the profile first; a -1 from
    // there is returned as it is.
    const int refreshed = UpdateProfile(true);
    if (refreshed != 0)
        return refreshed;
    if (!CheckServerUrl())
        return -1;
    const std::string userId = header.GetCustomerId();
    // Credit cards send no routing number.
    const std::string bankId = card ? std::string() : header.GetRoutingNumber();
    const std::string accountId = header.GetAccountNumber();
    // The end date stored by OnStatementEnd for the previous statement becomes the start of this
    // request.
    const std::string start = header.GetDownloadEndDate();
    // An empty result sends no client UID, and the flag passed below follows it.
    const std::string clientUid = ClientUid::Lookup(accountId);

    // Opened before the request, because transactions reach the account while GetStatement parses
    // the reply.
    BeginStatement(account, collection);
    exchange::COfxClient client;
    const bool ok = client.GetStatement(Login(userId, password), bankId, accountId, accountType,
                                        start, *this, !clientUid.empty(), clientUid);
    // Closed on both outcomes, and before the error is shown.
    EndStatement(account, ok);
    if (!ok) {
        exchange::ShowOnlineBankingError(client.GetLastError(), client.GetLastErrorText());
        return -1;
    }
    return 0;
}

void CFiItem::BeginStatement(CAccount& account, std::vector<CTransaction*>* collection) {
    // The counter and progress reset for each statement, so EndStatement judges only this
    // statement's transactions.
    statementTransactions_ = 0;
    statementProgress_.Reset();
    account.BeginDownloadSession(collection);
}

void CFiItem::EndStatement(CAccount& account, bool ok) {
    // A statement refused before any of its transactions reached the
    // account has nothing to file: the look-up list is not written.
    if (ok || statementTransactions_ > 0)
        EndDownloadSession(account);
    else
        account.ForgetDownloadSession();
}

int CFiItem::ImportStatement(exchange::Stream& stream, CAccount& account,
                             std::vector<CTransaction*>* collection,
                             exchange::OfxStatementFileFacts* facts) {
    targetAccount_ = &account;
    // No window is used for a file import, so Progress passes null to OnlineProgressStep.
    progress_ = nullptr;
    BeginStatement(account, collection);
    exchange::COfxClient client;
    const bool ok = client.ParseStatement(stream, *this, facts);
    EndStatement(account, ok);
    if (!ok) {
        // With facts given, the caller decides whether and how to report the failure.
        if (facts == nullptr)
            exchange::ShowOnlineBankingError(client.GetLastError(), client.GetLastErrorText());
        return -1;
    }
    return 0;
}

}  // namespace tallowmere
