/*
 * Discards an account that holds no transactions, kept or deleted: it checks that, takes the
 * database mutex, removes the account's file, and only then takes the account out of accounts, so
 * a failed removal returns its error with the account still listed.
 */
#include "model/discard_new_account.h"

#include <filesystem>
#include <system_error>

#include "platform/named_mutex.h"
#include "platform/win_error.h"

namespace tallowmere {

int DiscardNewAccount(CAccounts& accounts, CAccount& account, std::unique_ptr<CAccount>* removed) {
    // Emptied first, so every failing return leaves *removed null.
    if (removed)
        removed->reset();
    if (accounts.IndexOfAccount(&account) < 0 || !account.Transactions().empty() ||
        !account.DeletedTransactions().empty())
        return -1;
    // The sync must not read the file while it goes.
    platform::NamedMutex mutex(kDatabaseMutexName);
    const platform::NamedMutexLock lock(mutex, CAccountRoot::GetLockTimeout());
    if (!lock.Held())
        return -1;
    if (!account.GetPath().empty()) {
        std::error_code error;
        // The error_code overload throws nothing, and a file that does not exist makes remove
        // return false without an error.
        std::filesystem::remove(std::filesystem::path(account.GetPath()), error);
        if (error)
            return platform::WinErrorFromErrno(error.value());
    }
    std::unique_ptr<CAccount> taken = accounts.TakeAccount(&account);
    // It may outlive the data set.
    taken->SetOwner(nullptr);
    if (removed)
        *removed = std::move(taken);
    return 0;
}

}  // namespace tallowmere
