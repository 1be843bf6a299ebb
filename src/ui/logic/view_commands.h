#pragma once
// The state of every command of the main view, in one table: the menu bar,
// the pop-up menus, the buttons under the list and the shortcuts all ask it,
// and the view runs a command only when it says so. Each command is on
// where its page rule puts it (the register's commands on the Register page,
// Delete Account with one of two or more accounts chosen, ...) and only when
// what it works on is there: the current account, the user.
#include <optional>

#include "ui/logic/command_router.h"

namespace tallowmere::ui {

struct ViewCommandContext {
    int page = 0;              // 0 Register, 1 Reports, 2 Budgets, 3 Reconcile
    int selectedRows = 0;      // in the register list
    int selectedAccounts = 0;  // in the accounts pane
    int accountCount = 0;      // in the data set
    bool hasAccount = false;   // an account is shown
    bool hasUser = false;      // a user's data is loaded
};

// The command's state when the view handles it; nothing for the commands of
// the frame and the application (and for ids nobody knows).
std::optional<CommandState> ViewCommandState(int id, const ViewCommandContext& context);

}  // namespace tallowmere::ui
