#pragma once
// Go Online from the view: the statement of one account (the accounts
// pane's menu), or of every account set up for online access (the File
// menu and the button). An account not set up is offered the online setup
// first; the password is the stored one or asked; the institution list is
// brought up to date from the directory before the bank is reached; every
// account a download filled is saved; the summary follows. The windows are
// the host's, so that the sequence runs without the toolkit.
#include <memory>
#include <string>
#include <vector>

#include "ui/logic/messages.h"
#include "ui/logic/online_setup_logic.h"

namespace tallowmere {
class CAccount;
class CAccounts;
class CFiList;
class CTransaction;
}  // namespace tallowmere

namespace tallowmere::ui {

inline constexpr int kStrNotSetUpQuestion = 157;
inline constexpr int kStrNoNewTransactions = 161;
inline constexpr int kStrNoneSetUp = 193;
inline constexpr int kStrPleaseSelectBank = 169;

// What the online setup opens with for an account: the header's online
// fields (the bank's name from the list when it has the bank) and the
// account's client UID.
OnlineSetupForm OnlineSetupOfAccount(const CAccount& account, const CFiList* list);

// Writes the setup's values into the header. Each field's setter marks its
// change bit only when the value changed, and cuts the text to the field's
// width (customer id, password and bank name 32, account number 20,
// routing number 9). The client UID goes to its own list, saved, when it
// changed.
struct OnlineSetupApplied {
    bool headerChanged = false;
    int clientUidError = 0;  // the list's failed save
};
OnlineSetupApplied ApplyOnlineSetup(CAccount& account, const OnlineSetupForm& opened,
                                    const OnlineSetupForm& chosen);

// The accounts with online access on, in the data set's order.
std::vector<CAccount*> OnlineEnabledAccounts(const CAccounts& data);

// The windows the downloads open.
class MGoOnlineHost {
  public:
    virtual ~MGoOnlineHost() = default;
    // The online setup for account over values; true on OK with values
    // replaced.
    virtual bool RunOnlineSetup(CAccount& account, OnlineSetupForm& values) = 0;
    // The password of one download; accountName (Windows-1252) names the
    // account when it is not empty. False when cancelled.
    virtual bool AskPassword(const std::string& accountName, std::string& password) = 0;
    // Shown at once with the status; closed when released.
    virtual std::unique_ptr<MOnlineProgressWindow> OpenProgress(int statusId) = 0;
    // The summaries: the count alone; one account's counts with its
    // review and Accept All; every online account.
    virtual void ShowSummarySimple(int transactions) = 0;
    virtual void ShowSummary(CAccount& account) = 0;
    virtual void ShowSummaryAll() = 0;
    // A failed save of the account or the institution list.
    virtual void ShowFileError(int code) = 0;
};

class GoOnline {
  public:
    GoOnline(CAccounts& data, Messages& messages, MGoOnlineHost& host);

    // The account's statement; the setup first when it is not set up.
    void DownloadAccount(CAccount& account);
    // Every account with online access on, under one progress window; 193
    // when there is none. Cancel ends the round.
    void DownloadAll();

  private:
    // One account's download into collection (the bank's failures shown)
    // and its save. False when it failed.
    bool Download(CFiList& list, CAccount& account, const std::string& password,
                  MOnlineProgressWindow& progress, std::vector<CTransaction*>& collection);
    // The stored password, else asked; empty when cancelled.
    std::string PasswordOf(const CAccount& account, bool nameAccount);

    CAccounts& data_;
    Messages& messages_;
    MGoOnlineHost& host_;
};

}  // namespace tallowmere::ui
