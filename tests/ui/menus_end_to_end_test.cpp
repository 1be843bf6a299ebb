// A user's day through the menus of the program's main window, started the
// way the program starts: the standalone user makes two accounts, enters an
// ordinary transaction, a transfer and a split, reconciles a statement,
// imports a QIF and an OFX file, exports CSV, prints a report to PDF and
// switches to a second user and back. Every command is chosen from its menu
// and every dialog is filled through its widgets. At the end a fresh load
// of the data folder must hold exactly what was entered.
//
// Set TALLOWMERE_SHOTS to a folder to keep pictures of the main window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "exchange/desktop_load_options.h"
#include "model/accounts.h"
#include "model/list_layout.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/transaction_type.h"
#include "model/users.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "support/pinned_day_clock.h"
#include "support/test_env.h"
#include "ui/app_windows.h"
#include "ui/dialog_driving.h"
#include "ui/list_editor_ctrls.h"
#include "ui/list_editor_dlgs.h"
#include "ui/logic/account_info_logic.h"
#include "ui/logic/export_range_logic.h"
#include "ui/logic/file_commands.h"
#include "ui/logic/import_target_logic.h"
#include "ui/logic/startup_controller.h"
#include "ui/logic/statement_details_logic.h"
#include "ui/logic/transaction_dialog_logic.h"
#include "ui/logic/transfer_logic.h"
#include "ui/logic/view_pages.h"
#include "ui/register_list_ctrl.h"
#include "ui/scripted_services.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::ChooseEntry;
using test::Click;
using test::FillSplits;
using test::Find;
using test::Shoot;
using test::TypeInto;

// Built-in categories of a new data folder.
constexpr RecordId kGroceries = RecordId::Fixed(0x0077);
constexpr RecordId kHousehold = RecordId::Fixed(0x0078);
// At the end, the QIF's Misc entry must carry this built-in id.
constexpr RecordId kMisc = RecordId::Fixed(0x007F);

// Tab indices of the view's pages, as view_->Page() reports them.
constexpr int kPageReports = 1;
constexpr int kPageReconcile = 3;
// A column id for ClickRow; during reconcile a click in this column marks the row, as step 4
// checks.
constexpr std::uint16_t kStatusColumn = 0;

// What a user's bank hands out, written by hand.
constexpr char kSavingsQif[] =
    "!Type:Bank\r\n"
    "D03/01/2024\r\nT4.75\r\nPSavings Bank\r\nMMonthly interest\r\nLInterest\r\n^\r\n"
    "D03/08/2024\r\nT-20.00\r\nPCash machine\r\nLMisc\r\n^\r\n";
// Two card debits, -63.20 and -18.00, add up to the ledger balance of -81.20; each FITID is later
// read back as the transaction's online id.
constexpr char kCardOfx[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<DTSERVER>20240314<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>"
    "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>7<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>5500990011</CCACCTFROM>"
    "<BANKTRANLIST><DTSTART>20240301<DTEND>20240314"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240305<TRNAMT>-63.20<FITID>HT-0305"
    "<NAME>Harbour Hotel</STMTTRN>"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240312<TRNAMT>-18.00<FITID>FT-0312"
    "<NAME>Ferry Tickets</STMTTRN>"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>-81.20<DTASOF>20240314</LEDGERBAL>"
    "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\r\n";

// The menu of the menu bar, or its sub-menu, that holds the action.
QMenu* MenuHolding(const CMainFrame& frame, const QAction& action) {
    // findChildren searches every level below the menu bar, so an action in a sub-menu is found in
    // that sub-menu. The first menu holding it wins, and nullptr means no menu shows it.
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) {
        if (menu->actions().contains(&action))
            return menu;
    }
    return nullptr;
}

// Opens a menu of the menu bar, as a click on its title does.
void OpenMenu(QMenu& menu, const QPoint& at) {
    // popup places the menu at a global point; the wait makes sure it is shown before its entries
    // are clicked.
    menu.popup(at);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
}

// Clicks an entry of the open menu; it must be there and not greyed.
void ClickEntry(QMenu& menu, QAction& action) {
    ASSERT_TRUE(menu.isVisible());
    ASSERT_TRUE(menu.actions().contains(&action));
    ASSERT_TRUE(action.isEnabled()) << action.text().toStdString() << " is greyed";
    // The spy proves the click reached the action exactly once, and the menu must have closed
    // afterwards.
    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&action).center());
    EXPECT_EQ(1, triggered.count()) << action.text().toStdString();
    EXPECT_FALSE(menu.isVisible());
}

// Clicks a row of an owner-drawn list, in the given column or the first.
void ClickRow(COwnerListCtrl& list, int row, std::uint16_t columnId = 0xFFFF) {
    // A row of -1 means the lookup failed, and the fatal assertion stops the click.
    ASSERT_GE(row, 0);
    const QModelIndex index = list.model()->index(row, 0);
    // Scrolling first brings the row into the viewport, so visualRect gives a point that can be
    // clicked.
    list.scrollTo(index);
    const QRect rect = list.visualRect(index);
    // Without a column id the click lands 4 pixels inside the row's left edge. With one, it lands
    // in the middle of the section whose id matches, whatever order the header shows the columns
    // in.
    int x = rect.left() + 4;
    for (int section = 0; columnId != 0xFFFF && section < list.header()->count(); ++section) {
        if (list.GetColumnId(section) == columnId)
            x = list.header()->sectionViewportPosition(section) +
                list.header()->sectionSize(section) / 2;
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
}

// Returns the first transaction with that payee, or nullptr; within each account the test's payees
// differ.
const CTransaction* ByPayee(const CAccount& account, const std::string& payee) {
    for (const auto& t : account.Transactions()) {
        if (t->GetPayeeName() == payee)
            return t.get();
    }
    return nullptr;
}

std::vector<std::string> Payees(const CAccount& account) {
    std::vector<std::string> payees;
    for (const auto& t : account.Transactions())
        payees.push_back(t->GetPayeeName());
    // Sorting makes the comparison independent of the account's stored order.
    std::sort(payees.begin(), payees.end());
    return payees;
}

// Runs pdftotext with -layout, writing to standard output. A missing tool, a failure or a wait
// past 60 seconds gives an empty string, so the report checks fail and print the empty text.
QString PdfText(const QString& path) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class MenusEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Configuration and data go to fresh temporary folders; dataHome_ is kept so step 1 can
        // check the data folder's path.
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        dataHome_ = test::MakeTempDir("data");
        setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        platform::SetRegistryStorePath("");
        // The pinned clock fixes the day every entry is made on, which is the date the CSV rows
        // show.
        platform::SetClock(&clock_);
        Platform::SetLibraryFolder(TALLOWMERE_PLATFORMLIB_DIR);
        // The preference keys are named after the library's platform.
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
        CreatePrefsKeys();
        // Not the first run: the main window, no setup wizard.
        WriteDisplayUserGuide(0);
        files_ = test::MakeTempDir("files");
        const std::string lock = test::MakeTempDir("lock");
        // The lock folder is made readable and writable by its owner only.
        chmod(lock.c_str(), 0700);

        windows_ = std::make_unique<AppWindows>(app_, lock);
        windows_->SetSyncServer(nullptr, {});
        ServiceMessages messages;
        // Startup runs the way the program's own does and must leave the program running.
        ASSERT_EQ(StartupResult::Outcome::kRunning,
                  StartupController(app_, *windows_, messages).Run().outcome);
        frame_ = windows_->MainFrame();
        ASSERT_NE(nullptr, frame_);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_));
        // Waits up to 5 seconds for the start-up screen to be gone before any menu is used.
        ASSERT_TRUE(QTest::qWaitFor([&] { return windows_->StartupScreen() == nullptr; }, 5000));
        view_ = frame_->findChild<CTallowmereView*>();
        ASSERT_NE(nullptr, view_);
    }
    void TearDown() override {
        // Tear-down runs in reverse of setup. The windows go before the app's exit and the
        // platform library after it. The clock pointer is cleared last because clock_ is destroyed
        // with the fixture.
        if (frame_ != nullptr)
            frame_->close();
        windows_.reset();
        app_.ExitInstance(0);
        Platform::Release();
        Platform::SetLibraryFolder("");
        platform::SetClock(nullptr);
    }

    // A command of the menu bar chosen from its menu.
    void Choose(int command) {
        // CommandAction gives the action for the command id. Its menu is opened and the entry
        // clicked as a user would, so a missing or greyed entry fails here.
        QAction* action = frame_->CommandAction(command);
        ASSERT_NE(nullptr, action) << command;
        QMenu* menu = MenuHolding(*frame_, *action);
        ASSERT_NE(nullptr, menu) << command;
        OpenMenu(*menu, frame_->mapToGlobal(QPoint(20, 30)));
        ClickEntry(*menu, *action);
    }
    // A user chosen from the User menu.
    void ChooseUser(const QString& name) {
        auto* menu = frame_->findChild<QMenu*>(QStringLiteral("menu_3205"));
        ASSERT_NE(nullptr, menu);
        // The users' entries are made as the menu opens.
        OpenMenu(*menu, frame_->mapToGlobal(QPoint(20, 30)));
        QAction* entry = nullptr;
        // If two entries share the text, the last one is taken.
        for (QAction* action : menu->actions()) {
            if (action->text() == name)
                entry = action;
        }
        ASSERT_NE(nullptr, entry) << name.toStdString();
        ClickEntry(*menu, *entry);
    }
    // An account chosen in the accounts pane.
    void ShowAccount(const std::string& name) {
        const CAccounts& data = view_->Data();
        // The pane's row is taken to be the account's index in the data; with no match the row
        // stays -1, which ClickRow rejects.
        int row = -1;
        for (std::size_t i = 0; i < data.GetAccountCount(); ++i) {
            if (data.GetAccountAt(i)->GetName() == name)
                row = static_cast<int>(i);
        }
        ClickRow(*view_->AccountsPane(), row);
        ASSERT_NE(nullptr, view_->CurrentAccount());
        ASSERT_EQ(name, view_->CurrentAccount()->GetName());
    }
    void ClickTab(int page) {
        QTabBar* tabs = view_->Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
    std::string WriteFile(const char* name, const std::string& bytes) const {
        const std::string path = files_ + "/" + name;
        test::WriteFileBytes(path, bytes);
        return path;
    }
    std::vector<int> MessageIds() const {
        std::vector<int> ids;
        for (const MessageRequest& m : services_.messages)
            ids.push_back(m.stringId);
        return ids;
    }

    // The New Account dialog filled with name, type and opening balance.
    static std::function<int(QDialog&)> NewAccount(QString name, QString type, QString balance) {
        // The texts are captured by value, so they last until the queued script runs on the
        // dialog; the script returns the dialog's own result after OK.
        return [=](QDialog& d) {
            EXPECT_EQ("id_134", d.objectName());
            EXPECT_TRUE(Activate(d));
            TypeInto(Find<QLineEdit>(d, kAccountName), name);
            ChooseEntry(Find<QComboBox>(d, kAccountType), type);
            TypeInto(Find<QLineEdit>(d, kAccountBalance), balance);
            Click(Find<QPushButton>(d, 1));
            return d.result();
        };
    }
    // The category list editor: the category's row clicked, then Done.
    std::function<int(QDialog&)> PickCategory(const RecordId& id) {
        // The row is looked up when the script is built, from the view's category list, not when
        // the editor opens.
        const int row = view_->Data().Categories().IndexOfId(id);
        return [row](QDialog& d) {
            EXPECT_EQ("id_1593", d.objectName());
            EXPECT_TRUE(Activate(d));
            // If the dialog is not a list editor, no row is clicked but Done is still pressed; the
            // object-name expectation then reports the mismatch.
            if (auto* editor = dynamic_cast<CListEditorDlg*>(&d))
                ClickRow(editor->List(), row);
            Click(Find<QPushButton>(d, 1));
            return d.result();
        };
    }

    // services_ and clock_ are declared before app_, so they outlive it; windows_ is declared
    // after app_, so it is destroyed before it.
    test::ScriptedServices services_;
    test::PinnedDayClock clock_{{2024, 3, 15, 12, 0, 0}};
    CTallowmereApp app_;
    std::unique_ptr<AppWindows> windows_;
    CMainFrame* frame_ = nullptr;
    CTallowmereView* view_ = nullptr;
    std::string dataHome_;
    std::string files_;
};

TEST_F(MenusEndToEndTest, AUsersDayThroughTheMenusOfTheMainWindow) {
    // --- 1. The start made the standalone user current; a phone's first
    // sync adds a second one.
    CUserItem* standalone = app_.GetCurrentUser();
    ASSERT_NE(nullptr, standalone);
    EXPECT_TRUE(standalone->IsStandalone());
    EXPECT_EQ(standalone, view_->CurrentUser());
    EXPECT_EQ(QString::fromStdString(ViewTitleText(kStandaloneUserName)), frame_->windowTitle());
    const std::string folder = standalone->GetDataFolder(kProductWord);
    EXPECT_EQ(dataHome_ + "/Brackwater/Tallowmere/" + kStandaloneFolder, folder);
    {
        // The users' list is changed only while the app's users mutex is held, which ends with
        // this block.
        const std::lock_guard lock(app_.UsersMutex());
        ASSERT_NE(nullptr, app_.GetUsers().AddPhoneUser("Bea's phone", "BEA7"));
    }

    // --- 2. File > New Account... twice.
    services_.dialogScripts.push_back(NewAccount("Everyday", "Checking", "1000.00"));
    Choose(32780);
    services_.dialogScripts.push_back(NewAccount("Rainy Day", "Savings", "250.00"));
    Choose(32780);
    EXPECT_EQ((std::vector<QString>{"id_134", "id_134"}), services_.dialogs);
    ASSERT_NE(nullptr, view_->Data().FindAccountByName("Everyday"));
    ASSERT_NE(nullptr, view_->Data().FindAccountByName("Rainy Day"));
    // The account created last is the one shown.
    EXPECT_EQ("Rainy Day", view_->CurrentAccount()->GetName());
    Shoot(*frame_, "menus-1-accounts");

    // --- 3. Transactions on Everyday: an ordinary one whose category comes
    // from the list editor, a transfer and a split.
    ShowAccount("Everyday");
    services_.dialogs.clear();
    // The script queues the category editor's script before clicking the button that opens it,
    // because scripts are taken in the order dialogs open.
    services_.dialogScripts.push_back([this](QDialog& d) {
        EXPECT_EQ("id_133", d.objectName());
        EXPECT_TRUE(Activate(d));
        EXPECT_EQ(QStringLiteral("Withdrawal"), Find<QComboBox>(d, kTransType)->currentText());
        TypeInto(Find<QComboBox>(d, kTransPayee), QStringLiteral("Corner Grocer"));
        TypeInto(Find<QLineEdit>(d, kTransAmount), QStringLiteral("42.50"));
        services_.dialogScripts.push_back(PickCategory(kGroceries));
        Click(Find<QWidget>(d, kTransCategoriesButton));
        EXPECT_EQ(QStringLiteral("Groceries"), Find<QComboBox>(d, kTransCategory)->currentText());
        TypeInto(Find<QLineEdit>(d, kTransMemo), QStringLiteral("Weekly shop"));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    Choose(32789);
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ("id_140", d.objectName());
        EXPECT_TRUE(Activate(d));
        // The transfer's source account defaults to the account shown.
        EXPECT_EQ(QStringLiteral("Everyday"), Find<QComboBox>(d, kTransferFrom)->currentText());
        TypeInto(Find<QLineEdit>(d, kTransferAmount), QStringLiteral("100.00"));
        ChooseEntry(Find<QComboBox>(d, kTransferTo), QStringLiteral("Rainy Day"));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    Choose(32790);
    services_.dialogScripts.push_back([this](QDialog& d) {
        EXPECT_TRUE(Activate(d));
        TypeInto(Find<QComboBox>(d, kTransPayee), QStringLiteral("Market Hall"));
        TypeInto(Find<QLineEdit>(d, kTransAmount), QStringLiteral("80.00"));
        services_.dialogScripts.push_back(
            FillSplits({{0, "Groceries", "50.00"}, {1, "Household", "30.00"}}, "menus-splits"));
        Click(Find<QPushButton>(d, kTransSplit));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    Choose(32789);
    // The dialogs in the order they opened: the category editor opened from inside the first
    // transaction dialog, and the split dialog from inside the second.
    EXPECT_EQ((std::vector<QString>{"id_133", "id_1593", "id_140", "id_133", "id_138"}),
              services_.dialogs);
    EXPECT_TRUE(services_.messages.empty()) << services_.messages[0].text;
    // Three entries: the grocery, the transfer and the split.
    EXPECT_EQ(3, view_->GetRegisterItemCount());
    Shoot(*frame_, "menus-2-register");

    // --- 4. Reconcile against a statement with a 2.00 fee not yet entered:
    // the grocery and the transfer are marked, Done adds the fee.
    services_.dialogs.clear();
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ("id_148", d.objectName());
        EXPECT_TRUE(Activate(d));
        TypeInto(Find<QLineEdit>(d, kStatementBeginning), QStringLiteral("1000.00"));
        // The marked entries take 1000.00 - 42.50 - 100.00 = 857.50, which is 2.00 above this
        // ending balance.
        TypeInto(Find<QLineEdit>(d, kStatementEnding), QStringLiteral("855.50"));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    ClickTab(kPageReconcile);
    ASSERT_EQ(kPageReconcile, view_->Page());
    CRegisterListCtrl& list = *view_->RegisterList();
    const CAccount& everyday = *view_->CurrentAccount();
    for (const char* payee : {"Corner Grocer", "Transfer"}) {
        const CTransaction* t = ByPayee(everyday, payee);
        ASSERT_NE(nullptr, t) << payee;
        ClickRow(list, list.FindTransactionRow(t->GetId()), kStatusColumn);
        EXPECT_NE(0, t->GetStatus() & kStatusMarked) << payee;
    }
    // The register holds 2.00 more than the statement says.
    EXPECT_EQ(200, everyday.GetReconcileDifference());
    Shoot(*frame_, "menus-3-reconcile");
    // The Yes answer goes to the one message Done shows; afterwards the view is back on its first
    // page.
    services_.answers.push_back(Answer::kYes);
    Click(Find<QPushButton>(*view_, view_id::kDone));
    EXPECT_EQ(std::vector<int>{151}, MessageIds());
    EXPECT_EQ(0, view_->Page());
    services_.messages.clear();

    // --- 5. File > Import: a QIF file into Rainy Day, an OFX file into a
    // new account.
    services_.fileNames.push_back(QString::fromStdString(WriteFile("rainy-day.qif", kSavingsQif)));
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ("id_185", d.objectName());
        EXPECT_TRUE(Activate(d));
        // To import into an existing account, the test picks the radio button and then Rainy Day's
        // row in the list.
        Click(Find<QAbstractButton>(d, kImportExistingRadio));
        auto* accounts = Find<QListWidget>(d, kImportList);
        const QList<QListWidgetItem*> found =
            accounts->findItems(QStringLiteral("Rainy Day"), Qt::MatchExactly);
        EXPECT_EQ(1, found.size());
        if (found.size() == 1)
            QTest::mouseClick(accounts->viewport(), Qt::LeftButton, {},
                              accounts->visualItemRect(found[0]).center());
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    Choose(32784);
    services_.fileNames.push_back(QString::fromStdString(WriteFile("travel-card.ofx", kCardOfx)));
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ("id_185", d.objectName());
        EXPECT_TRUE(Activate(d));
        // The file's name is offered for a new account.
        EXPECT_EQ(QStringLiteral("travel-card"), Find<QLineEdit>(d, kImportName)->text());
        TypeInto(Find<QLineEdit>(d, kImportName), QStringLiteral("Travel Card"));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    Choose(32783);
    // The dialog list was cleared before step 4, so the statement dialog comes first.
    EXPECT_EQ((std::vector<QString>{"id_148", "id_185", "id_185"}), services_.dialogs);
    EXPECT_TRUE(services_.messages.empty()) << services_.messages[0].text;
    ASSERT_NE(nullptr, view_->Data().FindAccountByName("Travel Card"));
    Shoot(*frame_, "menus-4-imported");

    // --- 6. File > Export > CSV File... of Everyday, all of it.
    const std::string csv = files_ + "/everyday.csv";
    services_.fileNames.push_back(QString::fromStdString(csv));
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ("id_184", d.objectName());
        EXPECT_TRUE(Activate(d));
        Click(Find<QAbstractButton>(d, kExportAllRadio));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    // Export works on the account shown, which is still Everyday after the reconcile.
    ASSERT_EQ("Everyday", view_->CurrentAccount()->GetName());
    Choose(32788);
    EXPECT_EQ(std::vector<int>{kStringExported}, MessageIds());
    services_.messages.clear();
    // The register's order; a split's lines follow it.
    EXPECT_EQ(
        "\"3/15/2024\",\"W/D\",\"Corner Grocer\",\"Groceries\",\"Weekly shop\","
        "\"Reconciled\",\"\",\"-42.50\"\r\n"
        "\"3/15/2024\",\"W/D\",\"Market Hall\",\"--SPLIT--\",\"\",\"\",\"\",\"-80.00\"\r\n"
        "\"\",\"\",\"\",\"Groceries\",\"\",\"\",\"-50.00\",\"\"\r\n"
        "\"\",\"\",\"\",\"Household\",\"\",\"\",\"-30.00\",\"\"\r\n"
        "\"3/15/2024\",\"W/D\",\"Reconcile Adjustment\",\"\",\"\",\"Reconciled\",\"\","
        "\"-2.00\"\r\n"
        "\"3/15/2024\",\"W/D\",\"Transfer\",\"[Rainy Day]\",\"\",\"Reconciled\",\"\","
        "\"-100.00\"\r\n",
        test::ReadFileBytes(csv));

    // --- 7. The Reports page by category, printed to a PDF file.
    ClickTab(kPageReports);
    ASSERT_EQ(kPageReports, view_->Page());
    // The report is grouped by category before it is printed.
    ChooseEntry(Find<QComboBox>(*view_, view_id::kGroupBy), QStringLiteral("Category"));
    Shoot(*frame_, "menus-5-reports");
    const QString pdf = QString::fromStdString(files_ + "/report.pdf");
    services_.printDialogScripts.push_back([pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // The queued print script accepts the print dialog and sends the printer's output to a PDF
    // file.
    Choose(57607);
    ASSERT_EQ(1u, services_.printDialogs.size());
    // Over every account: both grocery entries in one row, the transfer in
    // none, the fee and the card's rows without a category.
    const QString printed = PdfText(pdf);
    // Regular expressions let the spaces that -layout puts between a label and its amount vary.
    // Groceries is -42.50 - 50.00 = -92.50, unassigned is -63.20 - 18.00 - 2.00 = -83.20, and all
    // rows add up to -220.95.
    for (const char* line :
         {"By: Category", "Groceries +\\$-92\\.50", "Household +\\$-30\\.00", "Interest +\\$4\\.75",
          "Misc +\\$-20\\.00", "<Unassigned> +\\$-83\\.20", "Total: \\$-220\\.95"})
        EXPECT_TRUE(printed.contains(QRegularExpression(QString::fromUtf8(line))))
            << line << "\n"
            << printed.toStdString();

    // --- 8. User > Bea's phone, then back.
    ChooseUser(QStringLiteral("Bea's phone"));
    ASSERT_NE(nullptr, view_->CurrentUser());
    // The phone user's folder name is the one given to AddPhoneUser in step 1.
    EXPECT_EQ("BEA7", view_->CurrentUser()->GetFolderName());
    EXPECT_EQ(QString::fromStdString(ViewTitleText("Bea's phone")), frame_->windowTitle());
    // Her folder was new: the five accounts every new folder starts with.
    EXPECT_EQ(5u, view_->Data().GetAccountCount());
    EXPECT_EQ(nullptr, view_->Data().FindAccountByName("Everyday"));
    Shoot(*frame_, "menus-6-second-user");
    ChooseUser(QString::fromUtf8(kStandaloneUserName));
    EXPECT_EQ(standalone, view_->CurrentUser());
    // The preference names the standalone folder again, so the switch back is stored.
    EXPECT_EQ(kStandaloneFolder, GetPrefCurrentUser());
    ASSERT_NE(nullptr, view_->CurrentAccount());
    EXPECT_EQ("Everyday", view_->CurrentAccount()->GetName());
    // Four entries: the three from step 3 plus the reconcile adjustment.
    EXPECT_EQ(4, view_->GetRegisterItemCount());
    EXPECT_TRUE(services_.messages.empty()) << services_.messages[0].text;

    // --- 9. The data folder, read afresh. Nothing but the account and list
    // files and the lists' layout mark is left there: no temporary file of a
    // save.
    int accountFiles = 0;
    // Every file in the folder must be an account file, a list file or the layout mark.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        EXPECT_TRUE(extension == ".wqm" || extension == ".lst" ||
                    entry.path().filename() == kListLayoutFile)
            << entry.path();
        accountFiles += extension == ".wqm" ? 1 : 0;
    }
    // The five starting accounts plus Everyday, Rainy Day and Travel Card make 8 account files.
    EXPECT_EQ(8, accountFiles);
    std::unique_ptr<CAccounts> files;
    // LoadInto returns 0 on success and builds a new CAccounts from the files alone, apart from
    // the running view.
    ASSERT_EQ(0, CAccounts::LoadInto(files, folder, DesktopLoadOptions(app_.GetHeaderCipher())));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < files->GetAccountCount(); ++i) {
        const CAccount& account = *files->GetAccountAt(i);
        names.push_back(account.GetName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"American Express", "Checking", "Everyday", "Mastercard",
                                        "Rainy Day", "Savings", "Travel Card", "Visa"}),
              names);
    for (const char* untouched : {"American Express", "Checking", "Mastercard", "Savings", "Visa"})
        EXPECT_TRUE(files->FindAccountByName(untouched)->Transactions().empty()) << untouched;

    const CAccount& day = *files->FindAccountByName("Everyday");
    const CAccount& rainy = *files->FindAccountByName("Rainy Day");
    const CAccount& card = *files->FindAccountByName("Travel Card");
    EXPECT_EQ(kChecking, day.Header().GetType());
    EXPECT_EQ(kSavings, rainy.Header().GetType());
    // Amounts are held in cents, so 100000 is the 1000.00 typed in.
    EXPECT_EQ(100000, day.Header().GetOpeningBalance());
    EXPECT_EQ(25000, rainy.Header().GetOpeningBalance());
    EXPECT_EQ((std::vector<std::string>{"Corner Grocer", "Market Hall", "Reconcile Adjustment",
                                        "Transfer"}),
              Payees(day));
    EXPECT_EQ((std::vector<std::string>{"Cash machine", "Savings Bank", "Transfer"}),
              Payees(rainy));
    EXPECT_EQ((std::vector<std::string>{"Ferry Tickets", "Harbour Hotel"}), Payees(card));

    const CTransaction& grocer = *ByPayee(day, "Corner Grocer");
    EXPECT_EQ(-4250, grocer.GetSignedAmount());
    EXPECT_EQ(kGroceries, grocer.GetCategoryId());
    EXPECT_EQ("Weekly shop", grocer.GetMemo());
    EXPECT_EQ(kStatusReconciled, grocer.GetStatus() & kStatusMask);

    const CTransaction& transfer = *ByPayee(day, "Transfer");
    const CTransaction& mirror = *ByPayee(rainy, "Transfer");
    EXPECT_EQ(-10000, transfer.GetSignedAmount());
    EXPECT_EQ(10000, mirror.GetSignedAmount());
    // Each side of the transfer names the other account as its category and the other transaction
    // as its link.
    EXPECT_EQ(rainy.Header().GetId(), transfer.GetCategoryId());
    EXPECT_EQ(day.Header().GetId(), mirror.GetCategoryId());
    EXPECT_EQ(mirror.GetId(), transfer.GetLinkedId());
    EXPECT_EQ(transfer.GetId(), mirror.GetLinkedId());
    EXPECT_EQ(kStatusReconciled, transfer.GetStatus() & kStatusMask);
    // The reconcile of one side leaves the other as it was.
    EXPECT_NE(kStatusReconciled, mirror.GetStatus() & kStatusMask);

    const CTransaction& split = *ByPayee(day, "Market Hall");
    EXPECT_EQ(-8000, split.GetSignedAmount());
    // The split carries SplitMarkerId as its category. Its line amounts, 5000 and 3000, are
    // positive under a signed total of -8000, and the third line slot is empty.
    EXPECT_EQ(SplitMarkerId, split.GetCategoryId());
    EXPECT_EQ(kGroceries, split.GetSplitCategoryId(0));
    EXPECT_EQ(5000, split.GetSplitAmount(0));
    EXPECT_EQ(kHousehold, split.GetSplitCategoryId(1));
    EXPECT_EQ(3000, split.GetSplitAmount(1));
    EXPECT_EQ(0, split.GetSplitAmount(2));
    // The split was not marked in step 4, so it is not reconciled.
    EXPECT_NE(kStatusReconciled, split.GetStatus() & kStatusMask);

    const CTransaction& fee = *ByPayee(day, "Reconcile Adjustment");
    EXPECT_EQ(-200, fee.GetSignedAmount());
    EXPECT_EQ(kStatusReconciled, fee.GetStatus() & kStatusMask);
    // The statement's ending balance of 855.50 is kept as the last reconciled balance.
    EXPECT_EQ(85550, day.Header().GetLastReconcileBalance());

    const CTransaction& interest = *ByPayee(rainy, "Savings Bank");
    EXPECT_EQ(475, interest.GetSignedAmount());
    EXPECT_EQ("Monthly interest", interest.GetMemo());
    // The QIF's L field is read back as the category whose full name is Interest.
    EXPECT_EQ("Interest", files->Categories().GetFullNameById(interest.GetCategoryId()));
    const CTransaction& cash = *ByPayee(rainy, "Cash machine");
    EXPECT_EQ(-2000, cash.GetSignedAmount());
    // The QIF's Misc entry maps onto the built-in Misc id.
    EXPECT_EQ(kMisc, cash.GetCategoryId());

    EXPECT_EQ(-6320, ByPayee(card, "Harbour Hotel")->GetSignedAmount());
    // Each OFX FITID is kept as the transaction's online id.
    EXPECT_EQ("HT-0305", ByPayee(card, "Harbour Hotel")->GetOnlineId());
    EXPECT_EQ(-1800, ByPayee(card, "Ferry Tickets")->GetSignedAmount());
    EXPECT_EQ("FT-0312", ByPayee(card, "Ferry Tickets")->GetOnlineId());
}

}  // namespace
}  // namespace tallowmere::ui
