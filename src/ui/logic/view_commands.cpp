#include "ui/logic/view_commands.h"

#include <algorithm>
#include <iterator>

#include "ui/logic/command_id.h"
#include "ui/logic/page_commands.h"
#include "ui/logic/register_commands.h"
#include "ui/logic/view_pages.h"

namespace tallowmere::ui {
namespace {

// What a command needs besides its page rule.
enum Need : unsigned {
    kNothing = 0,
    kAccount = 1,            // the current account
    kUser = 2,               // the user whose files it reads or writes
    kListPages = 4,          // Register or Reconcile, where the list shows transactions
    kAccountOnRegister = 8,  // the current account, on the Register page only
};

struct Entry {
    int id;
    unsigned needs;
};

constexpr int kPopupEdit = 32825;
constexpr int kPopupStatusFirst = 32815;

constexpr Entry kViewCommands[] = {
    // File
    {ToInt(CommandId::kNewAccount), kUser},
    {ToInt(CommandId::kDeleteAccount), kAccount},
    {ToInt(CommandId::kAccountInfo), kAccount},
    {ToInt(CommandId::kGoOnline), kUser},
    {ToInt(CommandId::kGoOnlineCurrent), kAccount},
    {ToInt(CommandId::kAdjustEndingBalance), kAccount},
    {ToInt(CommandId::kPurgeTransactions), kAccount},
    {ToInt(CommandId::kImportOfx), kUser},
    {ToInt(CommandId::kImportQif), kUser},
    {ToInt(CommandId::kImportCsv), kUser},
    {ToInt(CommandId::kExportQif), kAccount},
    {ToInt(CommandId::kExportCsv), kAccount},
    {ToInt(CommandId::kAndroidSync), kNothing},
    {ToInt(CommandId::kFilePrint), kNothing},
    {ToInt(CommandId::kFilePrintPreview), kNothing},
    {ToInt(CommandId::kFilePrintSetup), kNothing},
    // Edit
    {ToInt(CommandId::kEditCut), kNothing},
    {ToInt(CommandId::kEditCopy), kNothing},
    {ToInt(CommandId::kEditPaste), kNothing},
    {ToInt(CommandId::kSelectAll), kNothing},
    // Transaction; Edit is the row's details on Reports and Budgets.
    {ToInt(CommandId::kNewTransaction), kAccount},
    {ToInt(CommandId::kEditTransaction), kAccount},
    {ToInt(CommandId::kDeleteTransaction), kAccount},
    {ToInt(CommandId::kTransfer), kAccount},
    {ToInt(CommandId::kUpcomingTransactions), kNothing},
    // Lists
    {ToInt(CommandId::kEditPayees), kUser},
    {ToInt(CommandId::kEditCategories), kUser},
    {ToInt(CommandId::kEditClasses), kUser},
    {ToInt(CommandId::kEditCurrencies), kUser},
    {ToInt(CommandId::kEditTransactionTypes), kUser},
    {ToInt(CommandId::kEditScheduled), kUser},
    // View
    {ToInt(CommandId::kShowColumns), kNothing},
    {ToInt(CommandId::kRowColor), kAccountOnRegister},
    {ToInt(CommandId::kSetFont), kNothing},
    {ToInt(CommandId::kPreferences), kNothing},
    // User and Help
    {ToInt(CommandId::kSetPassword), kUser},
    {ToInt(CommandId::kCheckForUpdates), kNothing},
    // The buttons under the list, which send their own ids.
    {view_id::kNew, kAccount | kListPages},
    {view_id::kEdit, kAccount | kListPages},
    {view_id::kDelete, kAccount | kListPages},
    {view_id::kDetails, kNothing},
    {view_id::kSetBudget, kNothing},
    {view_id::kMarkAll, kNothing},
    {view_id::kUnmarkAll, kNothing},
    {view_id::kDone, kNothing},
    // The rows' pop-up menus.
    {kPopupEdit, kAccount | kListPages},
    {kPopupStatusFirst, kAccount | kListPages},
    {kPopupStatusFirst + 1, kAccount | kListPages},
    {kPopupStatusFirst + 2, kAccount | kListPages},
    {kPopupStatusFirst + 3, kAccount | kListPages},
    {kCommandReportDetails, kNothing},
    {kCommandSetBudgetAmount, kNothing},
};

const Entry* Find(int id) {
    const auto it = std::find_if(std::begin(kViewCommands), std::end(kViewCommands),
                                 [id](const Entry& e) { return e.id == id; });
    return it == std::end(kViewCommands) ? nullptr : it;
}

bool NeedsMet(unsigned needs, const ViewCommandContext& c) {
    const bool listPage = c.page == 0 || c.page == 3;
    if ((needs & kAccount) != 0 && !c.hasAccount)
        return false;
    if ((needs & kUser) != 0 && !c.hasUser)
        return false;
    if ((needs & kListPages) != 0 && !listPage)
        return false;
    if ((needs & kAccountOnRegister) != 0 && c.page == 0 && !c.hasAccount)
        return false;
    return true;
}

}  // namespace

std::optional<CommandState> ViewCommandState(int id, const ViewCommandContext& c) {
    // The users menu: one entry a user, always on.
    if (id >= ToInt(CommandId::kFirstUser) && id <= ToInt(CommandId::kLastUser))
        return CommandState{true, false};
    const Entry* entry = Find(id);
    if (entry == nullptr)
        return std::nullopt;
    // A page's own meaning of a command (Edit on Reports opens the row's
    // details) and its buttons: each page has what they work on.
    if (std::optional<CommandState> state = PageCommandState(id, c.page))
        return state;
    const RegisterCommandContext rule{c.page, c.selectedRows, c.selectedAccounts, c.accountCount};
    return CommandState{ViewCommandEnabled(id, rule) && NeedsMet(entry->needs, c), false};
}

}  // namespace tallowmere::ui
