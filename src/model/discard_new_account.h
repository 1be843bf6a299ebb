#pragma once
// An account made moments ago for something that came to nothing (an import
// that failed) goes again, file and all. Unlike CAccounts::DeleteAccount it
// leaves no placeholder file: no sync has seen the account, so there is no
// deletion to pass on.
#include <memory>

#include "model/accounts.h"

namespace tallowmere {

// Deletes the account's file (one never written is no error), then takes the
// account out of accounts; it goes to *removed (for a caller that still shows
// it) or is destroyed. −1, and nothing changed, for an account not in
// accounts, one that holds transactions (kept or deleted: no new account's)
// or a lock time-out; the error of a failed delete leaves the account in.
int DiscardNewAccount(CAccounts& accounts, CAccount& account,
                      std::unique_ptr<CAccount>* removed = nullptr);

}  // namespace tallowmere
