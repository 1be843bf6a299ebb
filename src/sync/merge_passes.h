#pragma once
// The table passes of one merge run, by sync mode. Each pass stops at the
// first failing statement and returns its code: a failed run is rolled back
// as a whole, so nothing half-merged reaches either side. Desktop records
// are changed in memory only; the run writes the files at its end.
#include <cstdint>
#include <map>
#include <string>

#include "model/accounts.h"

namespace tallowmere {
class CSQLiteDBWrapper;
}

namespace tallowmere::handheld {

enum class MergeMode : int { kTwoWay = 0, kDesktopOverwrites = 1, kHandheldOverwrites = 2 };

struct MergeContext {
    CSQLiteDBWrapper& db;
    CAccounts& data;
    std::uint32_t dateOffset;
    MergeMode mode;
};

int MergeAccounts(MergeContext& m);
int MergeCategories(MergeContext& m);
int MergeClasses(MergeContext& m);
int MergeCurrencies(MergeContext& m);
int MergePayees(MergeContext& m);
int MergePayeeLookups(MergeContext& m);
int MergeTransactionTypes(MergeContext& m);
int MergeScheduled(MergeContext& m);
int MergeTransactions(MergeContext& m);

// The handheld's "[name]" category rows by identifier, as the run found
// them: a reference to one that a pass removes follows it by name.
using AccountCategoryRows = std::map<int, std::string>;
int ReadAccountCategoryRows(CSQLiteDBWrapper& db, AccountCategoryRows& rows);
// Each account row gets exactly one "[name]" row, neither changed nor
// deleted (so that no later pass removes it), and names it: a missing row is
// made, and further rows of that name are folded into the one kept, their
// references with them. Run after the accounts pass and at the run's end.
int SettleAccountCategories(CSQLiteDBWrapper& db);
// References to category rows that are gone: to a "[name]" row of before,
// the row of that name now; any other is cleared. Run at the run's end.
int SettleCategoryReferences(CSQLiteDBWrapper& db, const AccountCategoryRows& before);

}  // namespace tallowmere::handheld
