// Which commands of the main window run where, with the window built as the
// program builds it: every command on every page with two accounts, one and
// none, as its menu item, its pop-up item, its button and its shortcut show
// it; a command that is off does nothing however it is run. Then a pane
// row's double-click, a file dropped on each page, and the filter's counts
// after New Account, Delete Account and a schedule's Record.
//
// Set TALLOWMERE_SHOTS to a folder to keep pictures of the main window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/accounts.h"
#include "model/palm_time.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/scheduled.h"
#include "model/transaction.h"
#include "model/transaction_type.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "support/test_env.h"
#include "ui/app_windows.h"
#include "ui/command_actions.h"
#include "ui/dialog_driving.h"
#include "ui/logic/account_info_logic.h"
#include "ui/logic/startup_controller.h"
#include "ui/logic/statement_details_logic.h"
#include "ui/logic/upcoming_logic.h"
#include "ui/logic/view_pages.h"
#include "ui/register_list_ctrl.h"
#include "ui/scripted_services.h"
#include "ui/upcoming_list_ctrl.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::Click;
using test::Find;
using test::TypeInto;

constexpr int kPageRegister = 0;
constexpr int kPageReconcile = 3;
constexpr int kUsersPlaceholder = 34000;

// Where each command is on, by page (Register, Reports, Budgets,
// Reconcile): '-' off, '*' on, '1' on while an account is shown, '2' on
// with one of two or more accounts chosen in the pane. No register row is
// selected.
struct Expected {
    int id;
    const char* pages;
};
constexpr Expected kCommands[] = {
    // File
    {32780, "*---"},  // New Account
    {32781, "2---"},  // Delete Account
    {32791, "1---"},  // Account Info
    {32805, "****"},  // Go Online (every account; menu and button)
    {32792, "1---"},  // Adjust Ending Balance
    {32793, "1---"},  // Purge Transactions
    {32783, "*---"},  // Import OFX
    {32784, "*---"},  // Import QIF
    {32785, "*---"},  // Import CSV
    {32787, "1---"},  // Export QIF
    {32788, "1---"},  // Export CSV
    {32835, "****"},  // Android Sync
    {57607, "****"},  // Print
    {57609, "****"},  // Print Preview
    {57606, "****"},  // Print Setup
    {57665, "****"},  // Exit
    // Edit
    {57635, "----"},  // Cut
    {57634, "----"},  // Copy
    {57637, "----"},  // Paste
    {32828, "*--*"},  // Select All
    // Transaction
    {32789, "1---"},  // New
    {32771, "1**1"},  // Edit: the row's details on Reports and Budgets
    {32772, "----"},  // Delete: no row selected
    {32790, "1---"},  // Transfer (menu and button)
    {32809, "*---"},  // Upcoming Transactions
    // Lists
    {32795, "****"},
    {32796, "****"},
    {32797, "****"},
    {32798, "****"},
    {32799, "****"},
    {32800, "****"},
    // View
    {32773, "*---"},  // Show Columns
    {32774, "1***"},  // Row Color: the account's own on Register
    {32775, "****"},  // Set Font
    {32826, "****"},  // Preferences
    // User and Help
    {32782, "*---"},  // Set Password
    {32776, "****"},  // User Guide
    {32839, "****"},  // Check for Updates
    {57664, "****"},  // About
    // The buttons under the list
    {5005, "1--1"},
    {5006, "1--1"},
    {5007, "1--1"},
    {5010, "-**-"},
    {5011, "--*-"},
    {5013, "---*"},
    {5014, "---*"},
    {5022, "---*"},
    // The pop-up menus' own commands
    {32827, "1111"},  // Go Online, the current account (accounts pane)
    {32825, "1--1"},  // Edit (rows)
    {32815, "1--1"},  // Uncleared
    {32816, "1--1"},  // Cleared
    {32817, "1--1"},  // Reconciled
    {32818, "1--1"},  // Void
    {32823, "-**-"},  // Details
    {32824, "--*-"},  // Set Budget Amount
};

bool ExpectedOn(const Expected& e, int page, int accounts) {
    switch (e.pages[page]) {
        case '*':
            return true;
        case '1':
            return accounts >= 1;
        case '2':
            return accounts >= 2;
        default:
            return false;
    }
}

std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        files[entry.path().filename().string()] = bytes.str();
    }
    return files;
}

std::unique_ptr<CTransaction> Entry(const char* payee, Cents amount, std::uint8_t status) {
    auto t = std::make_unique<CTransaction>();
    t->SetDate(TodayBound(0) - 86400);
    t->SetTypeId(amount > 0 ? DepositTypeId : WithdrawalTypeId);
    t->SetAmount(amount > 0 ? amount : -amount);
    t->SetStatus(status);
    t->SetPayeeName(payee);
    return t;
}

// Clicks a row of an owner-drawn list.
void ClickRow(COwnerListCtrl& list, int row) {
    const QModelIndex index = list.model()->index(row, 0);
    list.scrollTo(index);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
}

class ViewCommandStatesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        const std::string data = test::MakeTempDir("data");
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(TALLOWMERE_PLATFORMLIB_DIR);
        // The preference keys are named after the library's platform.
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
        CreatePrefsKeys();
        WriteDisplayUserGuide(0);
        // Ann, a phone's user: Checking with three entries (one cleared),
        // Savings with one.
        folder_ = data + "/Brackwater/Tallowmere/SER1";
        std::filesystem::create_directories(folder_);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        SetPrefCurrentUser("SER1");
        for (const char* name : {"Checking", "Savings"}) {
            CAccount account;
            account.Header().SetName(name);
            account.Header().SetType(name[0] == 'C' ? kChecking : kSavings);
            ASSERT_EQ(0, account.MakeFilePath(folder_, name));
            ASSERT_EQ(0, account.Save());
        }
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0, CAccounts::LoadInto(accounts, folder_, {}));
        CAccount& checking = *accounts->FindAccountByName("Checking");
        ASSERT_EQ(0, checking.AddTransaction(Entry("Baker", -1200, kStatusOpen)));
        ASSERT_EQ(0, checking.AddTransaction(Entry("Grocer", -4500, kStatusOpen)));
        ASSERT_EQ(0, checking.AddTransaction(Entry("Employer", 90000, kStatusCleared)));
        ASSERT_EQ(0, checking.Save());
        CAccount& savings = *accounts->FindAccountByName("Savings");
        ASSERT_EQ(0, savings.AddTransaction(Entry("Interest", 300, kStatusOpen)));
        ASSERT_EQ(0, savings.Save());
        if (withSchedule_) {
            // Due today in Checking, entered by hand.
            const PalmTime today = TodayBound(1);
            auto item = std::make_unique<CScheduledItem>();
            item->EditTemplate().SetTypeId(WithdrawalTypeId);
            item->EditTemplate().SetAmount(65000);
            item->EditTemplate().SetDate(today);
            item->SetPayee("Landlord");
            item->SetAccountId(checking.Header().GetId());
            item->SetNextDue(today);
            item->SetFrequency(kFrequencyMonthly);
            item->SetRepeatCount(kRepeatIndefinitely);
            item->SetEnterMode(0);
            ASSERT_EQ(0, accounts->Scheduled().InsertSorted(std::move(item)));
        }
        lockFolder_ = test::MakeTempDir("lock");
        chmod(lockFolder_.c_str(), 0700);
    }
    void TearDown() override {
        if (frame_ != nullptr)
            frame_->close();
        windows_.reset();
        app_.ExitInstance(0);
        Platform::Release();
        Platform::SetLibraryFolder("");
    }

    // The program's start, as main() runs it; the start-up screen gone.
    void Start() {
        windows_ = std::make_unique<AppWindows>(app_, lockFolder_);
        windows_->SetSyncServer(nullptr, {});
        ServiceMessages messages;
        ASSERT_EQ(StartupResult::Outcome::kRunning,
                  StartupController(app_, *windows_, messages).Run().outcome);
        frame_ = windows_->MainFrame();
        ASSERT_NE(nullptr, frame_);
        view_ = frame_->findChild<CTallowmereView*>();
        ASSERT_NE(nullptr, view_);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows_->StartupScreen() == nullptr; }, 5000));
        ASSERT_TRUE(Activate(*frame_));
    }

    // The state of each command of the menu bar as its menu shows it: every
    // menu and sub-menu opened in turn.
    std::map<int, bool> MenuBarStates() {
        std::map<int, bool> states;
        for (QMenu* menu : frame_->menuBar()->findChildren<QMenu*>()) {
            menu->popup(frame_->mapToGlobal(QPoint(20, 30)));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
            for (QAction* action : menu->actions()) {
                if (const int id = CommandOf(*action); id != 0)
                    states[id] = action->isEnabled();
            }
            menu->hide();
        }
        return states;
    }

    // The states of a pop-up menu's commands as it opens.
    std::map<int, bool> PopupStates(QWidget* viewport) {
        std::map<int, bool> states;
        services_.popupScripts.push_back([&states](QMenu& menu) {
            for (QAction* action : menu.findChildren<QAction*>()) {
                if (action->data().isValid())
                    states[action->data().toInt()] = action->isEnabled();
            }
            return static_cast<QAction*>(nullptr);
        });
        const QPoint at(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        EXPECT_TRUE(services_.popupScripts.empty()) << "no pop-up menu";
        return states;
    }

    void ClickTab(int page) {
        QTabBar* tabs = view_->Tabs();
        if (page == kPageReconcile) {
            services_.dialogScripts.push_back([](QDialog& dialog) {
                Find<QLineEdit>(dialog, kStatementBeginning)->setText(QStringLiteral("0.00"));
                Find<QLineEdit>(dialog, kStatementEnding)->setText(QStringLiteral("10.00"));
                dialog.accept();
                return dialog.result();
            });
        }
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }

    // What a command may leave behind.
    struct Trace {
        std::map<std::string, std::string> files;
        std::size_t dialogs, messages, fileDialogs, urls, prints, previews, setups, popups;
        int page;
        std::size_t accounts;
        const CAccount* current;
        int selected;
        bool visible;
        bool operator==(const Trace&) const = default;
    };
    Trace Now() const {
        return Trace{
            FolderBytes(folder_),
            services_.dialogs.size(),
            services_.messages.size(),
            services_.fileDialogs.size(),
            services_.urls.size(),
            services_.printDialogs.size(),
            static_cast<std::size_t>(services_.printPreviews),
            static_cast<std::size_t>(services_.pageSetups),
            services_.popups.size(),
            view_->Page(),
            view_->Data().GetAccountCount(),
            view_->CurrentAccount(),
            static_cast<int>(view_->RegisterList()->selectionModel()->selectedRows().size()),
            frame_->isVisible()};
    }

    // Every command on every page the accounts allow, in every way it can
    // be run.
    void CheckEveryCommand(int accounts) {
        ASSERT_EQ(static_cast<std::size_t>(accounts), view_->Data().GetAccountCount());
        for (int page = 0; page < kViewPageCount; ++page) {
            SCOPED_TRACE(testing::Message() << accounts << " accounts, page " << page);
            ClickTab(page);
            if (accounts == 0 && page == kPageReconcile) {
                // Nothing to reconcile: the tab stays where it was.
                EXPECT_NE(kPageReconcile, view_->Page());
                EXPECT_TRUE(services_.dialogs.empty());
                services_.dialogScripts.clear();
                continue;
            }
            ASSERT_EQ(page, view_->Page());
            view_->RegisterList()->SetSelection(-1, true);
            services_.dialogs.clear();
            const std::string shot =
                "commands-" + std::to_string(accounts) + "-page-" + std::to_string(page);
            test::Shoot(*frame_, shot.c_str());

            const std::map<int, bool> menus = MenuBarStates();
            std::map<int, bool> popups;
            if (page == kPageRegister)
                popups = PopupStates(view_->AccountsPane()->viewport());
            const std::map<int, bool> rows = PopupStates(view_->RegisterList()->viewport());
            popups.insert(rows.begin(), rows.end());

            for (const Expected& e : kCommands) {
                SCOPED_TRACE(e.id);
                const bool on = ExpectedOn(e, page, accounts);
                EXPECT_EQ(on, frame_->Router().Query(e.id).enabled);
                if (const auto it = menus.find(e.id); it != menus.end()) {
                    EXPECT_EQ(on, it->second) << "menu item";
                }
                if (const auto it = popups.find(e.id); it != popups.end()) {
                    EXPECT_EQ(on, it->second) << "pop-up item";
                }
                auto* button = view_->findChild<QWidget*>(QStringLiteral("id_%1").arg(e.id));
                if (button != nullptr && button->isVisible()) {
                    EXPECT_EQ(on, button->isEnabled()) << "button";
                }
            }
            // Each command of the menus is in the table.
            for (const auto& [id, enabled] : menus) {
                const bool known = std::any_of(std::begin(kCommands), std::end(kCommands),
                                               [id = id](const Expected& e) { return e.id == id; });
                EXPECT_TRUE(known || id == kUsersPlaceholder) << id << " is missing";
            }

            // Off: nothing happens, from its menu item's action (what its
            // shortcut fires) or from the router (what its button sends).
            const Trace before = Now();
            for (const Expected& e : kCommands) {
                if (ExpectedOn(e, page, accounts))
                    continue;
                SCOPED_TRACE(e.id);
                if (QAction* action = frame_->CommandAction(e.id)) {
                    EXPECT_TRUE(action->isEnabled()) << "the shortcut stays live";
                    action->trigger();
                } else {
                    EXPECT_FALSE(frame_->Router().Dispatch(e.id));
                }
                QApplication::processEvents();
                EXPECT_TRUE(before == Now()) << "something ran";
            }
            CheckShortcutKeys(page, accounts);
        }
        ClickTab(kPageRegister);
        ASSERT_EQ(kPageRegister, view_->Page());
    }

    // Ctrl+N, Del and Ctrl+A pressed in the window.
    void CheckShortcutKeys(int page, int accounts) {
        CRegisterListCtrl& list = *view_->RegisterList();
        list.setFocus();
        const bool listPage = page == kPageRegister || page == kPageReconcile;
        const Trace before = Now();
        // Del with no row selected is off everywhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_TRUE(before == Now()) << "Del";
        // New: its dialog (cancelled) only where it is on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
        const bool newOn = page == kPageRegister && accounts >= 1;
        const std::vector<QString> opened =
            newOn ? std::vector<QString>{"id_133"} : std::vector<QString>{};
        EXPECT_EQ(opened, services_.dialogs) << "Ctrl+N";
        services_.dialogs.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        const int selected = static_cast<int>(list.selectionModel()->selectedRows().size());
        EXPECT_EQ(listPage ? list.GetItemCount() : 0, selected) << "Ctrl+A";
        list.SetSelection(-1, true);
        EXPECT_TRUE(before == Now());
    }

    // The filter combo's texts as shown.
    std::vector<std::string> FilterTexts() const {
        auto* combo = view_->findChild<QComboBox*>(QStringLiteral("id_%1").arg(5004));
        std::vector<std::string> texts;
        for (int i = 0; combo != nullptr && i < combo->count(); ++i)
            texts.push_back(combo->itemText(i).toStdString());
        return texts;
    }
    static std::vector<std::string> Counts(int all, int cleared) {
        const auto n = [](int count) { return " (" + std::to_string(count) + ")"; };
        return {"All" + n(all),
                "Reconciled" + n(0),
                "Unreconciled" + n(all),
                "Cleared" + n(cleared),
                "Uncleared" + n(all - cleared),
                "Downloaded" + n(0)};
    }

    // Choose an account in the pane.
    void ChooseAccount(const std::string& name) {
        const CAccount* account = view_->Data().FindAccountByName(name);
        ASSERT_NE(nullptr, account);
        ClickRow(*view_->AccountsPane(), view_->Data().IndexOfAccount(account));
        ASSERT_EQ(account, view_->CurrentAccount());
    }

    test::ScriptedServices services_;
    CTallowmereApp app_;
    std::unique_ptr<AppWindows> windows_;
    CMainFrame* frame_ = nullptr;
    CTallowmereView* view_ = nullptr;
    std::string folder_;
    std::string lockFolder_;
    bool withSchedule_ = false;
};

TEST_F(ViewCommandStatesTest, EveryCommandIsOnWhereItsPageAndAccountsAllow) {
    Start();
    ASSERT_EQ("Checking", view_->CurrentAccount()->GetName());
    CheckEveryCommand(2);

    // Delete Account on Checking; Savings is left, and Delete Account is
    // off for it, from the menu bar and from the pane's pop-up.
    services_.answers = {Answer::kYes};
    frame_->CommandAction(32781)->trigger();
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(133, services_.messages[0].stringId);
    services_.messages.clear();
    ASSERT_EQ(1u, view_->Data().GetAccountCount());
    EXPECT_EQ("Savings", view_->CurrentAccount()->GetName());
    CheckEveryCommand(1);
    ASSERT_EQ(1u, view_->Data().GetAccountCount());

    // No command deletes the last account: it goes through the data set.
    std::unique_ptr<CAccount> last;
    ASSERT_EQ(0, view_->Data().DeleteAccount(*view_->CurrentAccount(), &last));
    view_->ShowAccount(nullptr);
    view_->RefreshAccountsPane();
    view_->RefreshFilterCombo(view_->Filter());
    CheckEveryCommand(0);
}

// With a row selected, Del asks to delete it on Register and Reconcile and
// does nothing on Reports and Budgets; Import, Adjust and Purge change
// nothing there either.
TEST_F(ViewCommandStatesTest, DelRunsOnlyOnTheTransactionPages) {
    Start();
    for (int page = 0; page < kViewPageCount; ++page) {
        SCOPED_TRACE(page);
        ClickTab(page);
        ASSERT_EQ(page, view_->Page());
        services_.dialogs.clear();
        CRegisterListCtrl& list = *view_->RegisterList();
        list.SetSelection(list.GetItemCount() > 0 ? 0 : -1, true);
        list.setFocus();
        services_.messages.clear();
        const auto files = FolderBytes(folder_);
        services_.answers = {Answer::kNo};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        for (const int id : {32783, 32784, 32785, 32792, 32793})
            frame_->CommandAction(id)->trigger();
        const bool listPage = page == kPageRegister || page == kPageReconcile;
        std::vector<int> asked;
        for (const MessageRequest& m : services_.messages)
            asked.push_back(m.stringId);
        EXPECT_EQ(listPage ? std::vector<int>{140} : std::vector<int>{}, asked);
        const bool importOn = page == kPageRegister;
        EXPECT_EQ(importOn ? 3u : 0u, services_.fileDialogs.size());
        const std::vector<QString> dialogs =
            importOn ? std::vector<QString>{"id_141", "id_143"} : std::vector<QString>{};
        EXPECT_EQ(dialogs, services_.dialogs);
        services_.fileDialogs.clear();
        services_.dialogs.clear();
        EXPECT_EQ(files, FolderBytes(folder_));
    }
}

TEST_F(ViewCommandStatesTest, DoubleClickOnAnAccountOpensItsInfo) {
    Start();
    CAccountsListCtrl& pane = *view_->AccountsPane();
    const CAccount* savings = view_->Data().FindAccountByName("Savings");
    const QModelIndex index = pane.model()->index(view_->Data().IndexOfAccount(savings), 0);
    QString shown;
    services_.dialogScripts.push_back([&shown](QDialog& dialog) {
        shown = Find<QLineEdit>(dialog, kAccountName)->text();
        return 2;
    });
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {}, pane.visualRect(index).center());
    EXPECT_EQ(savings, view_->CurrentAccount());
    EXPECT_EQ(std::vector<QString>{"id_134"}, services_.dialogs);
    EXPECT_EQ(QStringLiteral("Savings"), shown);

    // Below the last row there is no account to open.
    services_.dialogs.clear();
    QTest::mouseDClick(pane.viewport(), Qt::LeftButton, {},
                       QPoint(10, pane.viewport()->height() - 4));
    EXPECT_TRUE(services_.dialogs.empty());
}

TEST_F(ViewCommandStatesTest, FilterCountsFollowNewAndDeletedAccounts) {
    Start();
    ASSERT_EQ("Checking", view_->CurrentAccount()->GetName());
    EXPECT_EQ(Counts(3, 1), FilterTexts());

    // A new account is shown with no entries.
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_TRUE(Activate(d));
        TypeInto(Find<QLineEdit>(d, kAccountName), QStringLiteral("Cash"));
        TypeInto(Find<QLineEdit>(d, kAccountBalance), QStringLiteral("0.00"));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    frame_->CommandAction(32780)->trigger();
    ASSERT_EQ("Cash", view_->CurrentAccount()->GetName());
    EXPECT_EQ(Counts(0, 0), FilterTexts());

    ChooseAccount("Checking");
    EXPECT_EQ(Counts(3, 1), FilterTexts());
    // Checking goes; the first account, Cash, is shown.
    services_.answers = {Answer::kYes};
    frame_->CommandAction(32781)->trigger();
    ASSERT_EQ("Cash", view_->CurrentAccount()->GetName());
    EXPECT_EQ(Counts(0, 0), FilterTexts());
}

// A file dropped on the window imports on any page, and the page shows it.
TEST_F(ViewCommandStatesTest, ADropImportsOnEveryPageAndThePageFollows) {
    Start();
    SetPrefLastReportAccount(RecordId{});
    SetPrefLastReportBy(1);      // by category
    SetPrefLastReportPeriod(0);  // the last 30 days
    SetPrefLastReportType(0);    // textual
    SetPrefLastAmountType(0, 0);
    SetPrefLastBudgetBy(1);
    SetPrefLastBudgetPeriod(5);  // this month
    SetPrefShowEmptyItems(true);
    const DateFields today = DateFields::FromPalmTime(TodayBound(0));
    const std::string date = std::to_string(today.month) + "/" + std::to_string(today.day) + "/" +
                             std::to_string(today.year);
    const std::string dir = test::MakeTempDir("drops");
    int dropped = 0;
    for (int page = 1; page < kViewPageCount; ++page) {
        SCOPED_TRACE(page);
        ClickTab(page);
        ASSERT_EQ(page, view_->Page());
        const Cents total = view_->Report().GetTotal();
        const int rows = view_->RegisterList()->GetItemCount();
        const std::string path = dir + "/drop" + std::to_string(page) + ".csv";
        test::WriteFileBytes(path, "\"" + date + "\",\"W/D\",\"Corner Shop\",\"Groceries\",\"\"," +
                                       "\"\",\"\",\"-20.00\"\r\n");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(view_)->event(&drop);
        QApplication::processEvents();
        ++dropped;
        EXPECT_TRUE(services_.messages.empty());
        ASSERT_EQ(static_cast<std::size_t>(3 + dropped),
                  view_->CurrentAccount()->Transactions().size());
        EXPECT_EQ(page, view_->Page());
        if (page == kPageReconcile)
            EXPECT_EQ(rows + 1, view_->RegisterList()->GetItemCount());
        else
            EXPECT_EQ(total - 2000, view_->Report().GetTotal());
    }
}

class ScheduledFilterCountsTest : public ViewCommandStatesTest {
  protected:
    void SetUp() override {
        withSchedule_ = true;
        ViewCommandStatesTest::SetUp();
    }
    // Upcoming Transactions: the first row recorded; the counts read while
    // the dialog is still open, then Done.
    std::function<int(QDialog&)> RecordFirst(std::vector<std::string>& whileOpen) {
        return [this, &whileOpen](QDialog& dialog) {
            EXPECT_EQ("id_1591", dialog.objectName());
            EXPECT_TRUE(Activate(dialog));
            auto* list = Find<CUpcomingListCtrl>(dialog, kUpcomingList);
            ClickRow(*list, 0);
            Click(Find<QPushButton>(dialog, kUpcomingRecord));
            whileOpen = FilterTexts();
            Click(Find<QPushButton>(dialog, kUpcomingDone));
            return dialog.result();
        };
    }
};

TEST_F(ScheduledFilterCountsTest, FromTheStartUpOffer) {
    services_.answers = {Answer::kYes};
    std::vector<std::string> whileOpen;
    services_.dialogScripts.push_back(RecordFirst(whileOpen));
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services_.dialogs.empty(); }, 5000));
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(153, services_.messages[0].stringId);
    EXPECT_EQ(4u, view_->CurrentAccount()->Transactions().size());
    EXPECT_EQ(Counts(4, 1), whileOpen);
    EXPECT_EQ(Counts(4, 1), FilterTexts());
}

TEST_F(ScheduledFilterCountsTest, FromTheUpcomingCommand) {
    services_.answers = {Answer::kNo};
    Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !services_.messages.empty(); }, 5000));
    EXPECT_EQ(Counts(3, 1), FilterTexts());
    std::vector<std::string> whileOpen;
    services_.dialogScripts.push_back(RecordFirst(whileOpen));
    frame_->CommandAction(32809)->trigger();
    EXPECT_EQ(std::vector<QString>{"id_1591"}, services_.dialogs);
    EXPECT_EQ(Counts(4, 1), whileOpen);
    EXPECT_EQ(Counts(4, 1), FilterTexts());
}

}  // namespace
}  // namespace tallowmere::ui
