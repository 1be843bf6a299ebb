// Through the real view over its user's folder, against the fake directory
// and bank: a new account set up for online banking, a statement
// downloaded, summarized, reviewed, edited and matched, a scheduled item
// posted on the next load; what the files hold read back by the loader.
// And a sync's reload asked while the progress window is open waits for it.
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "exchange/desktop_load_options.h"
#include "model/account_test_world.h"
#include "model/preferences.h"
#include "model/scheduled.h"
#include "model/transaction_type.h"
#include "online_loopback_fixture.h"
#include "support/pinned_day_clock.h"
#include "ui/account_info_dlg.h"
#include "ui/dialog_hooks.h"
#include "ui/list_editor_ctrls.h"
#include "ui/list_editor_dlgs.h"
#include "ui/logic/account_info_logic.h"
#include "ui/logic/command_id.h"
#include "ui/logic/go_online_logic.h"
#include "ui/logic/online_setup_logic.h"
#include "ui/logic/scheduled_item_logic.h"
#include "ui/logic/scheduled_list_logic.h"
#include "ui/logic/transaction_dialog_logic.h"
#include "ui/match_transaction_dlg.h"
#include "ui/online_summary_dlg.h"
#include "ui/scheduled_list_ctrl.h"
#include "ui/scheduled_list_dlg.h"
#include "ui/select_account_dlg.h"
#include "ui/select_bank_dlg.h"
#include "view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Day;
using test::MakeTx;

// Looks the button up by the object name "id_" followed by the number; findChild searches all
// descendants and gives null when no push button has that name.
QPushButton* ButtonOf(const QWidget& w, int id) {
    return w.findChild<QPushButton*>(QStringLiteral("id_%1").arg(id));
}

// Same lookup for any widget type; a widget with the name but of another type also gives null.
template <typename W>
W* Control(const QWidget& w, int id) {
    return w.findChild<W*>(QStringLiteral("id_%1").arg(id));
}

// Every call checks that the widget can be drawn to an image; the file is written only when
// TALLOWMERE_SHOTS names a directory, under the given name inside it.
void SaveShot(QWidget& widget, const char* name) {
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    if (const QByteArray dir = qgetenv("TALLOWMERE_SHOTS"); !dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromUtf8(name)));
}

// The bank or account list of the setup, which offers two rows: the first
// is chosen and OK pressed.
template <typename Dialog>
std::function<int(QDialog&)> PickFirstOfTwo(const char* id, const char* shot) {
    // The id and shot pointers are copied into the script, so they must outlive the queue (string
    // literals do). The cast is unchecked, so the dialog must really be a Dialog. The click on
    // button 1 closes the dialog, and returning d.result() hands back the code that click set.
    return [id, shot](QDialog& d) {
        EXPECT_EQ(d.objectName(), id);
        auto& list = static_cast<Dialog&>(d).List();
        EXPECT_EQ(list.GetItemCount(), 2);
        list.SetSelection(0, true);
        SaveShot(d, shot);
        QTest::mouseClick(ButtonOf(d, 1), Qt::LeftButton);
        return d.result();
    };
}

// One name serves three steps: it is typed into the account info dialog, used to find the account
// afterwards, and chosen in the scheduled item's account combo.
constexpr char kNewAccount[] = "Loopback Checking";

class ViewOnlineEndToEndTest : public test::OnlineLoopbackTest {
  protected:
    // The order matters: the config home and the store path are set before the base fixture
    // starts, and the clock is pinned before any data is read. The fixture's own loaded set is
    // dropped, so the only set in play is the one the view loads from the folder. The user is made
    // current in the preferences and the app before the view is built over app_. The view is shown
    // and exposed so that grabs and clicks reach a mapped window.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", test::MakeTempDir("config").c_str(), 1);
        platform::SetRegistryStorePath("");
        OnlineLoopbackTest::SetUp();
        platform::SetClock(&clock_);
        test::InstallFixedDateFormat();
        QApplication::setFont(test::ListTestFont());
        fixture_ = test::BuildLedgerFixture();
        fixture_.data.reset();
        user_ = test::MakeFolderUser("Ann Example", "ann", fixture_.folder);
        SetPrefCurrentUser(user_->GetFolderName());
        CreateUserPrefsKey();
        app_.SetCurrentUser(user_.get());
        view_ = std::make_unique<CTallowmereView>(app_);
        view_->resize(1000, 700);
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
        QApplication::processEvents();
    }

    // The steps run in reverse of SetUp: the view goes first, while the app and user it was built
    // over still exist, and the clock and date formatter are unset before the base fixture ends.
    void TearDown() override {
        view_.reset();
        app_.SetCurrentUser(nullptr);
        SetDateFormatter({});
        platform::SetClock(nullptr);
        OnlineLoopbackTest::TearDown();
    }

    // Gives the view's institution list as a CFiList; a list of another type records a failure.
    CFiList& Banks() const {
        auto* list = dynamic_cast<CFiList*>(view_->Data().GetInstitutionList());
        EXPECT_NE(list, nullptr);
        return *list;
    }

    // The account of the view's data set by name (after a reload, the new
    // set's).
    CAccount* Account(const char* name) const { return view_->Data().FindAccountByName(name); }

    // Reads the folder as the next start would.
    std::unique_ptr<CAccounts> LoadFolder() const {
        // Loads with options built from the app's header cipher, as the view does; when the load
        // fails, again can stay null, which is why callers assert on it.
        std::unique_ptr<CAccounts> again;
        EXPECT_EQ(
            CAccounts::LoadInto(again, fixture_.folder, DesktopLoadOptions(app_.GetHeaderCipher())),
            0);
        return again;
    }

    // The online setup as a user fills it: online access on, the first
    // bank of the directory, customer "jsmith" and the first account the
    // bank lists (its request asks for the password, naming accountName).
    void ScriptOnlineSetup(const std::string& accountName) {
        // The scripts are used in the order the dialogs open, and nested dialogs open inside this
        // one's clicks. So the queue goes setup, bank list (Select Bank), then the password and
        // the account list (Select Account). The check box is clicked only when it is off, since a
        // click toggles it; the click lands on its box at the left edge rather than at the
        // widget's centre.
        services_.dialogScripts.push_back([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "id_153");
            auto* enable = Control<QCheckBox>(d, kSetupEnable);
            if (!enable->isChecked())
                QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(4, enable->height() / 2));
            EXPECT_TRUE(enable->isChecked());
            QTest::mouseClick(ButtonOf(d, kSetupSelectBank), Qt::LeftButton);
            Control<QLineEdit>(d, kSetupCustomerId)->setText("jsmith");
            QTest::mouseClick(ButtonOf(d, kSetupSelectAccount), Qt::LeftButton);
            SaveShot(d, "e2e_online_setup.png");
            QTest::mouseClick(ButtonOf(d, 1), Qt::LeftButton);
            return d.result();
        });
        // This script is second because the Select Bank click in the setup script opens the bank
        // list before that script returns.
        services_.dialogScripts.push_back(
            PickFirstOfTwo<CSelectBankDlg>("id_154", "e2e_select_bank.png"));
        // The password prompt is queued ahead of the account list, because the Select Account
        // request asks for the password before the list can show.
        ScriptPassword(accountName);
        services_.dialogScripts.push_back(
            PickFirstOfTwo<CSelectAccountDlg>("id_155", "e2e_select_account.png"));
    }

    // The password prompt of one request, answered with the bank's
    // password; accountName is the account it names ("" for none).
    void ScriptPassword(const std::string& accountName) {
        // accountName is copied in because the script runs later. The script returns 1 without
        // pressing a button, with the password field already filled, and that return stands as the
        // dialog's code.
        services_.dialogScripts.push_back([accountName](QDialog& d) {
            EXPECT_EQ(d.objectName(), "id_1598");
            const QString text = Control<QLabel>(d, 1148)->text();
            if (accountName.empty())
                EXPECT_EQ(text.trimmed(), "Please enter the password for this account.");
            else
                EXPECT_TRUE(text.contains(QString::fromStdString(accountName)))
                    << text.toStdString();
            Control<QLineEdit>(d, kSetupPassword)->setText(QString::fromLatin1(test::kPassword));
            return 1;
        });
    }

    // A click on the account's row in the accounts pane, then a right click
    // there choosing the command from the pane's menu (0: a popup script
    // chooses).
    void ChooseFromAccountMenu(const CAccount& account, int command) {
        // The row is found by walking the data's account order, which assumes the pane lists
        // accounts in that order; the assertion that follows catches a miss. The popup choice is
        // queued before the event is sent, and sendEvent runs the menu and the chosen command
        // before it returns.
        CAccountsListCtrl* pane = view_->AccountsPane();
        int row = 0;
        while (row < static_cast<int>(view_->Data().GetAccountCount()) &&
               view_->Data().GetAccountAt(static_cast<std::size_t>(row)) != &account)
            ++row;
        const QPoint at = pane->visualRect(pane->model()->index(row, 0)).center();
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(view_->CurrentAccount(), &account);
        if (command != 0)
            services_.popupChoices.push_back(QStringLiteral("cmd_%1").arg(command));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane->viewport(), &event);
    }

    // Makes the account one the bank knows, set up for online access.
    void SetUpOnline(CAccount& account) {
        // The bank is entered under id 1 and the header points at it with SetFiId(1). The account
        // and routing numbers are the ones the fake bank answers for, and no password is stored,
        // so a download prompts for one. The save lets a reload or the loader see the setup.
        Banks().AddOrUpdate(1, "First Loopback Bank");
        AccountHeader& h = account.Header();
        h.SetAccountNumber(test::kChecking);
        h.SetRoutingNumber(test::kBankId);
        h.SetCustomerId("jsmith");
        h.SetOnlineEnabled(true);
        h.SetFiId(1);
        ASSERT_EQ(account.Save(), 0);
    }

    // Counts exact payee matches over all of the account's transactions.
    int CountPayee(const CAccount& account, const std::string& payee) const {
        int n = 0;
        for (const auto& t : account.Transactions())
            n += t->GetPayeeName() == payee ? 1 : 0;
        return n;
    }

    // The pinned day, 2024-02-10, is the date the scheduled rent is expected to carry when it is
    // posted.
    test::PinnedDayClock clock_{{2024, 2, 10, 12, 0, 0}};
    test::LedgerFixture fixture_;
    std::unique_ptr<CUserItem> user_;
    // app_ is declared before view_, so on destruction the view still goes first.
    CTallowmereApp app_;
    std::unique_ptr<CTallowmereView> view_;
};

TEST_F(ViewOnlineEndToEndTest, NewAccountOnlineSetupDownloadReviewAndAScheduledItemPosted) {
    CTallowmereView& view = *view_;

    // --- a new account, set up for online banking ---
    services_.dialogScripts.push_back([](QDialog& d) {
        // The online setup button opens the setup dialog, whose scripts ScriptOnlineSetup queues
        // after this one. OK then creates the account.
        EXPECT_EQ(d.objectName(), "id_134");
        Control<QLineEdit>(d, kAccountName)->setText(QString::fromLatin1(kNewAccount));
        QTest::mouseClick(ButtonOf(d, kAccountOnlineSetup), Qt::LeftButton);
        SaveShot(d, "e2e_account_info.png");
        QTest::mouseClick(ButtonOf(d, 1), Qt::LeftButton);
        return d.result();
    });
    // The prompt during this setup is expected with the generic text, since the account's name
    // does not appear in it.
    ScriptOnlineSetup("");
    // With no account passed in, the outcome carries the account the dialog created, and it is
    // found by name in the view's set.
    const AccountInfoOutcome created =
        RunAccountInfoDialog(&view, view.Data(), nullptr, fixture_.folder, view.Icons(),
                             AccountOnlineSetup(view.Data(), nullptr));
    // An empty queue proves that every dialog expected opened, in that order, and an empty message
    // list proves that nothing failed along the way.
    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_TRUE(MessageIds().empty());
    ASSERT_EQ(created.code, 1);
    ASSERT_NE(created.account, nullptr);
    CAccount& account = *created.account;
    EXPECT_EQ(Account(kNewAccount), &account);
    EXPECT_TRUE(account.Header().GetOnlineEnabled());
    EXPECT_EQ(account.Header().GetFiId(), 1);
    EXPECT_EQ(account.Header().GetAccountNumber(), test::kChecking);
    EXPECT_EQ(account.Header().GetRoutingNumber(), test::kBankId);
    EXPECT_EQ(account.Header().GetCustomerId(), "jsmith");

    // The register holds what the user entered before the statement came.
    const auto enter = [&account](std::unique_ptr<CTransaction> t) {
        CTransaction* raw = t.get();
        EXPECT_EQ(account.AddTransaction(std::move(t)), 0);
        return raw;
    };
    // Both salaries are 1500.00 a day apart, so both are offered as matches for the bank's payroll
    // entry; the grocer's -42.50 takes the bank's C1.
    enter(MakeTx(Day(2024, 1, 4), -4250, kStatusOpen, "Grocer"));
    CTransaction* salary = enter(MakeTx(Day(2024, 1, 16), 150000, kStatusOpen, "Salary"));
    CTransaction* salaryJanuary =
        enter(MakeTx(Day(2024, 1, 17), 150000, kStatusOpen, "Salary, January"));
    ASSERT_EQ(account.Save(), 0);

    // --- the statement, from the accounts pane's menu ---
    view.RefreshAccountsPane();
    // All five scripts (password, summary, review, the transaction dialog opened by Edit, and the
    // match dialog opened by 1117) are queued before the command runs, because the command runs
    // them all synchronously.
    ScriptPassword("");
    // --- the summary, the review with an edit and a change of match ---
    services_.dialogScripts.push_back([](QDialog& d) {
        // Button 1111 leaves the summary, and the review dialog is the next one the queue expects.
        EXPECT_EQ(d.objectName(), "id_159");
        SaveShot(d, "e2e_online_summary.png");
        QTest::mouseClick(ButtonOf(d, 1111), Qt::LeftButton);
        return d.result();
    });
    services_.dialogScripts.push_back([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "id_160");
        // "1 of 3" holds before and after Edit, so editing does not move the review on.
        EXPECT_EQ(Control<QLabel>(d, 1126)->text(), "1 of 3");
        // Edit opens the transaction dialog on the grocer's download.
        QTest::mouseClick(ButtonOf(d, 1004), Qt::LeftButton);
        EXPECT_EQ(Control<QLabel>(d, 1126)->text(), "1 of 3");
        SaveShot(d, "e2e_review.png");
        // 1124 is pressed twice before 1117, which the inline comment ties to the payroll's entry;
        // the match script answers the dialog that 1117 opens.
        QTest::mouseClick(ButtonOf(d, 1124), Qt::LeftButton);
        QTest::mouseClick(ButtonOf(d, 1124), Qt::LeftButton);
        QTest::mouseClick(ButtonOf(d, 1117), Qt::LeftButton);  // the payroll's entry
        QTest::mouseClick(ButtonOf(d, 1112), Qt::LeftButton);  // Accept All
        return d.result();
    });
    // This memo comes back from the saved file as grocerMemo, which shows that the edit made in
    // review is written.
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "id_133");
        Control<QLineEdit>(d, kTransMemo)->setText("Checked in review");
        QTest::mouseClick(ButtonOf(d, 1), Qt::LeftButton);
        return d.result();
    });
    // The candidates come in date order. Choosing row 1 ties the download to "Salary, January", so
    // the saved file gives C3 to it and leaves "Salary" with no online id.
    services_.dialogScripts.push_back([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "id_1596");
        auto& match = static_cast<CMatchTransactionDlg&>(d);
        EXPECT_EQ(match.Candidates(), (std::vector<CTransaction*>{salary, salaryJanuary}));
        match.List().SetSelection(1, true);
        SaveShot(d, "e2e_match.png");
        QTest::mouseClick(ButtonOf(d, 1130), Qt::LeftButton);
        return d.result();
    });
    ChooseFromAccountMenu(account, ToInt(CommandId::kGoOnlineCurrent));
    // A count of 0 shows that the progress window closed once the command finished.
    EXPECT_EQ(COnlineProgressDlg::OpenCount(), 0);
    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_EQ(account.CountTransactions(5), 0);

    // --- a scheduled item: first entered by hand, then automatically ---
    const auto editScheduled = [&](bool isNew, int enterMode) {
        services_.dialogScripts.push_back([isNew](QDialog& d) {
            EXPECT_EQ(d.objectName(), "id_1590");
            if (!isNew) {
                auto& list = static_cast<CScheduledListDlg&>(d).List();
                for (int row = 0; row < list.GetItemCount(); ++row) {
                    // The cast assumes every row of the list holds a CScheduledItem; the matching
                    // row is selected so that Edit acts on it.
                    if (static_cast<const CScheduledItem*>(list.GetItemObject(row))->GetPayee() ==
                        "Loopback Rent")
                        list.SetSelection(row, true);
                }
            }
            QTest::mouseClick(ButtonOf(d, isNew ? kScheduledNew : kScheduledEdit), Qt::LeftButton);
            SaveShot(d, "e2e_scheduled_list.png");
            QTest::mouseClick(ButtonOf(d, 1), Qt::LeftButton);
            return d.result();
        });
        services_.dialogScripts.push_back([this, isNew, enterMode](QDialog& d) {
            EXPECT_EQ(d.objectName(), "id_1589");
            if (isNew) {
                // The category button opens the category list; Done puts
                // the chosen row in the field.
                QString chosen;
                // The category list opens inside this script's click, ahead of anything still
                // queued, so its script is put at the front. chosen is captured by reference,
                // which holds because that dialog runs and closes within the click below.
                services_.dialogScripts.push_front([&chosen](QDialog& list) {
                    EXPECT_EQ(list.objectName(), "id_1593");
                    auto& editor = static_cast<CListEditorDlg&>(list);
                    editor.List().SetSelection(0, true);
                    QTest::mouseClick(ButtonOf(list, 1), Qt::LeftButton);
                    chosen = editor.ChosenName();
                    return list.result();
                });
                QTest::mouseClick(Control<QAbstractButton>(d, kScheduledCategoryList),
                                  Qt::LeftButton);
                EXPECT_FALSE(chosen.isEmpty());
                EXPECT_EQ(Control<QComboBox>(d, kScheduledCategory)->currentText(), chosen);
                Control<QComboBox>(d, kScheduledPayee)->setEditText("Loopback Rent");
                // Entered as 75.00, the item is read back from the saved file as -7500.
                Control<QLineEdit>(d, kScheduledAmount)->setText("75.00");
                auto* accountCombo = Control<QComboBox>(d, kScheduledAccount);
                // findText gives -1 when no entry has the name, and setCurrentIndex(-1) leaves the
                // combo with nothing chosen.
                accountCombo->setCurrentIndex(
                    accountCombo->findText(QString::fromLatin1(kNewAccount)));
            }
            Control<QComboBox>(d, kScheduledEnter)->setCurrentIndex(enterMode);
            SaveShot(d, "e2e_scheduled_item.png");
            QTest::mouseClick(ButtonOf(d, 1), Qt::LeftButton);
            return d.result();
        });
        RunScheduledListDialog(&view, view.Data(), Account(kNewAccount),
                               ScheduledListEditors(view.Data()));
        EXPECT_TRUE(services_.dialogScripts.empty());
        EXPECT_TRUE(MessageIds().empty());
        // The reload can be deferred; processEvents lets a queued one run, and ReloadPending being
        // false shows that it did.
        view.ReloadData();
        QApplication::processEvents();
        EXPECT_FALSE(view.ReloadPending());
    };
    // Due today, entered by hand (index 0): the load leaves it.
    editScheduled(true, 0);
    // The account is looked up again after each reload, since the reload replaces the data set and
    // the account reference above belongs to the old one.
    ASSERT_NE(Account(kNewAccount), nullptr);
    EXPECT_EQ(CountPayee(*Account(kNewAccount), "Loopback Rent"), 0);
    // Index 1: the load posts it.
    editScheduled(false, 1);
    ASSERT_NE(Account(kNewAccount), nullptr);
    EXPECT_EQ(CountPayee(*Account(kNewAccount), "Loopback Rent"), 1);

    // --- what the files hold ---
    const std::unique_ptr<CAccounts> again = LoadFolder();
    ASSERT_NE(again, nullptr);
    const CAccount* saved = again->FindAccountByName(kNewAccount);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->Header().GetOnlineEnabled());
    EXPECT_EQ(saved->Header().GetAccountNumber(), test::kChecking);
    // A map keyed by payee also proves that no other payee exists. Grocer and the new Landlord
    // carry the bank's ids, and "Salary, January" carries C3 from the chosen match. "Salary" was
    // left unmatched and has no id, and the posted rent never came from the bank.
    std::map<std::string, std::string> byPayee;
    std::string grocerMemo;
    const CTransaction* rent = nullptr;
    for (const auto& t : saved->Transactions()) {
        byPayee[t->GetPayeeName()] = t->GetOnlineId();
        if (t->GetPayeeName() == "Grocer")
            grocerMemo = t->GetMemo();
        if (t->GetPayeeName() == "Loopback Rent")
            rent = t.get();
    }
    EXPECT_EQ(byPayee, (std::map<std::string, std::string>{{"Grocer", "C1"},
                                                           {"Landlord", "C2"},
                                                           {"Salary", ""},
                                                           {"Salary, January", "C3"},
                                                           {"Loopback Rent", ""}}));
    EXPECT_EQ(grocerMemo, "Checked in review");
    ASSERT_NE(rent, nullptr);
    EXPECT_EQ(rent->GetSignedAmount(), -7500);
    EXPECT_TRUE(IsSameDay(rent->GetDate(), Day(2024, 2, 10)));
    // The scheduled items on disk number the same as in the view's set, so the edit added no
    // second item.
    ASSERT_EQ(again->Scheduled().GetCount(false), view.Data().Scheduled().GetCount(false));
}

TEST_F(ViewOnlineEndToEndTest, ASyncReloadAskedDuringTheDownloadRunsOnceAfterItsWindowCloses) {
    CAccount* checking = Account("Checking");
    ASSERT_NE(checking, nullptr);
    // SetUpOnline stores no password, so the download's prompt is answered by the script queued
    // below.
    ASSERT_NO_FATAL_FAILURE(SetUpOnline(*checking));

    // The bank holds the statement back until the sync's notices are in.
    std::atomic<bool> release{false};
    // The handler runs on the server's thread, hence the atomic flag. Statement requests are held
    // up to 1000 × 5 ms = 5 s until release, and every other request is answered at once.
    server_->Handle("/ofx", [this, &release](test::FakeConnection& c, const test::FakeRequest& r) {
        for (int i = 0; i < 1000 && test::IsStatementRequest(r) && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.Send(test::HttpReply(bank_.Answer(r.body)));
    });
    // The number of transactions before the download; the new set must hold three more.
    const int waiting = checking->CountTransactions(5);
    // Comparing addresses later shows whether the reload swapped the data set.
    const CAccounts* before = &view_->Data();
    bool pendingWhileOpen = false;
    bool sameDataWhileOpen = false;
    // The timer is parented to the view and polls every 5 ms from inside the progress window's
    // event loop.
    auto* timer = new QTimer(view_.get());
    timer->setInterval(5);
    // The timer acts only once the progress window is visible and the statement request has
    // arrived, and then stops itself so it acts once. Two reload requests are made so that they
    // must fold into one pending reload. Events are processed so that a reload which did not wait
    // would run here, the state is recorded, and only then is the bank let go.
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        auto* progress = view_->findChild<COnlineProgressDlg*>();
        if (progress == nullptr || !progress->isVisible() || !Received(test::IsStatementRequest))
            return;
        timer->stop();
        view_->ReloadData();
        view_->ReloadData();
        QApplication::processEvents();
        pendingWhileOpen = view_->ReloadPending();
        sameDataWhileOpen = &view_->Data() == before;
        release = true;
    });
    timer->start();
    ScriptPassword("");
    bool pendingAtSummary = false;
    services_.dialogScripts.push_back([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "id_159");
        // The reload is still pending at the summary, so the window that follows the progress
        // window also runs on the set the statement filled.
        pendingAtSummary = view_->ReloadPending();
        return 1;  // Review Later
    });
    ChooseFromAccountMenu(*checking, ToInt(CommandId::kGoOnlineCurrent));
    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_TRUE(release);
    EXPECT_TRUE(pendingWhileOpen);
    EXPECT_TRUE(sameDataWhileOpen) << "the set under the exchange was swapped";
    EXPECT_TRUE(pendingAtSummary) << "the summary works on the set the statement filled";
    EXPECT_EQ(COnlineProgressDlg::OpenCount(), 0);
    // The reload ran once the command let its lock go, and read the
    // statement the command saved.
    QApplication::processEvents();
    EXPECT_FALSE(view_->ReloadPending());
    EXPECT_NE(&view_->Data(), before);
    EXPECT_EQ(view_->BusyDepth(), 0);
    ASSERT_NE(Account("Checking"), nullptr);
    EXPECT_EQ(Account("Checking")->CountTransactions(5), waiting + 3);
}

TEST_F(ViewOnlineEndToEndTest, AProfileTheBankRefusesIsShownAndItsProgressWindowCloses) {
    CAccount* checking = Account("Checking");
    ASSERT_NE(checking, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetUpOnline(*checking));
    // With the password stored, no prompt opens, so no dialog scripts are queued.
    checking->Header().SetOnlinePassword(test::kPassword);
    // The profile request gets a 500 with an empty body. Any other request is never answered and
    // waits until the client closes, so the test would hang or fail if a statement request were
    // sent.
    server_->Handle("/ofx", [](test::FakeConnection& c, const test::FakeRequest& r) {
        if (test::IsProfileRequest(r))
            c.Send(
                "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
        else
            c.WaitForPeerClose();
    });
    const int before = checking->CountTransactions(0);
    view_->RunCommand(ToInt(CommandId::kGoOnline));
    // Exactly one message, checked by count rather than by id.
    EXPECT_EQ(MessageIds().size(), 1u) << "the failure is said once";
    EXPECT_FALSE(Received(test::IsStatementRequest));
    EXPECT_EQ(checking->CountTransactions(0), before);
    EXPECT_EQ(COnlineProgressDlg::OpenCount(), 0);
    EXPECT_TRUE(view_->findChildren<COnlineProgressDlg*>().isEmpty());
    // Besides the window closing, the bank entry must drop its link to the progress window.
    EXPECT_EQ(Banks().FindByFiId(1)->GetProgressWindow(), nullptr);
    EXPECT_TRUE(view_->isEnabled());
    EXPECT_EQ(view_->BusyDepth(), 0);
}

TEST_F(ViewOnlineEndToEndTest, TheGoOnlineButtonFetchesEveryAccountSetUpAndAcceptAllTakesThem) {
    CAccount* checking = Account("Checking");
    ASSERT_NE(checking, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetUpOnline(*checking));
    // The savings file's bytes are taken before the download to show later that they were not
    // rewritten.
    const std::string savingsFile = Account("Savings")->GetPath();
    const std::string savingsBefore = test::ReadFileBytes(savingsFile);
    // No password is stored: the prompt names the account it is for.
    ScriptPassword("Checking");
    // One row in the summary, since Checking is the only account set up.
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "id_183");
        EXPECT_EQ(static_cast<COnlineSummaryAllDlg&>(d).Summary().RowCount(), 1);
        SaveShot(d, "e2e_online_summary_all.png");
        QTest::mouseClick(ButtonOf(d, kSummaryAcceptAll), Qt::LeftButton);
        return d.result();
    });
    // The button is found by its object name in the view, and it must be visible and enabled
    // before it is clicked.
    auto* button = view_->findChild<QAbstractButton*>(QStringLiteral("id_32805"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_EQ(COnlineProgressDlg::OpenCount(), 0);
    // Only the account set up was asked for.
    std::vector<std::string> asked;
    // Only requests that carry an account id are counted, so profile and other requests are left
    // out.
    for (const test::BankRequest& r : bank_.Requests()) {
        if (r.acctId)
            asked.push_back(*r.acctId);
    }
    EXPECT_EQ(asked, std::vector<std::string>{test::kChecking});
    EXPECT_EQ(test::ReadFileBytes(savingsFile), savingsBefore);
    // Accepted and written: the next start finds the bank's three entries
    // and nothing left to review.
    const std::unique_ptr<CAccounts> again = LoadFolder();
    ASSERT_NE(again, nullptr);
    const CAccount* saved = again->FindAccountByName("Checking");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->CountTransactions(5), 0);
    // The ids are sorted because the order of transactions in the file is not fixed here.
    std::vector<std::string> fitIds;
    for (const auto& t : saved->Transactions()) {
        if (!t->GetOnlineId().empty())
            fitIds.push_back(t->GetOnlineId());
    }
    std::sort(fitIds.begin(), fitIds.end());
    EXPECT_EQ(fitIds, (std::vector<std::string>{"C1", "C2", "C3"}));
}

TEST_F(ViewOnlineEndToEndTest, GoOnlineWithNoAccountSetUpSaysSoAndReachesNoServer) {
    // In the fixture as built, no account is set up for online access.
    view_->RunCommand(ToInt(CommandId::kGoOnline));
    // One message with that id, no dialog, and no request to the server.
    EXPECT_EQ(MessageIds(), std::vector<int>{kStrNoneSetUp});
    EXPECT_TRUE(services_.dialogs.empty());
    EXPECT_TRUE(server_->Requests().empty());
    EXPECT_EQ(view_->BusyDepth(), 0);
}

TEST_F(ViewOnlineEndToEndTest, TheAccountsMenuOffersTheSetupFirstAndMarksOnlyWhatChanged) {
    CAccount* checking = Account("Checking");
    ASSERT_NE(checking, nullptr);
    Banks().AddOrUpdate(1, "First Loopback Bank");
    // The change flags are cleared and saved, so the flags read later hold only what the setup
    // changed.
    checking->Header().SetChangeFlags(0);
    ASSERT_EQ(checking->Save(), 0);

    // No: nothing is opened, nothing asked of the bank.
    services_.answers.push_back(Answer::kNo);
    ChooseFromAccountMenu(*checking, ToInt(CommandId::kGoOnlineCurrent));
    EXPECT_EQ(MessageIds(), std::vector<int>{kStrNotSetUpQuestion});
    EXPECT_TRUE(services_.dialogs.empty());
    EXPECT_FALSE(checking->Header().GetOnlineEnabled());

    // Yes: the setup, then the download with its own password prompt.
    services_.answers.push_back(Answer::kYes);
    // During this setup the prompt names "Checking", since the account already has a name.
    ScriptOnlineSetup("Checking");
    std::uint32_t changedBySetup = 0;
    bool setupOnDisk = false;
    // The download's password prompt is the first point after the setup and before the statement
    // request. The flags and the disk are read at that moment to show what the setup changed and
    // that it was saved before the bank was asked.
    services_.dialogScripts.push_back([&](QDialog& d) {
        changedBySetup = checking->Header().GetChangeFlags();
        const std::unique_ptr<CAccounts> now = LoadFolder();
        setupOnDisk = now != nullptr && now->FindAccountByName("Checking") != nullptr &&
                      now->FindAccountByName("Checking")->Header().GetOnlineEnabled();
        EXPECT_EQ(d.objectName(), "id_1598");
        Control<QLineEdit>(d, kSetupPassword)->setText(QString::fromLatin1(test::kPassword));
        return 1;
    });
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "id_159");
        QTest::mouseClick(ButtonOf(d, kSummaryAcceptAll), Qt::LeftButton);
        return d.result();
    });
    ChooseFromAccountMenu(*checking, ToInt(CommandId::kGoOnlineCurrent));
    EXPECT_TRUE(services_.dialogScripts.empty());
    // The question is asked on each of the two menu uses.
    EXPECT_EQ(MessageIds(), (std::vector<int>{kStrNotSetUpQuestion, kStrNotSetUpQuestion}));
    // Exactly these six flags are set: what the setup filled in, and nothing else.
    EXPECT_EQ(changedBySetup, kChangeOnlineEnabled | kChangeCustomerId | kChangeFiId |
                                  kChangeAccountNumber | kChangeRoutingNumber | kChangeBankName);
    EXPECT_TRUE(setupOnDisk) << "the setup is saved before the bank is asked";
    EXPECT_EQ(checking->Header().GetCustomerId(), "jsmith");
    EXPECT_EQ(checking->Header().GetBankName(), "First Loopback Bank");
    EXPECT_EQ(checking->CountTransactions(5), 0);

    // The same statement again brings nothing new.
    ScriptPassword("");
    ChooseFromAccountMenu(*checking, ToInt(CommandId::kGoOnlineCurrent));
    EXPECT_TRUE(services_.dialogScripts.empty());
    EXPECT_EQ(MessageIds().back(), kStrNoNewTransactions);
    EXPECT_EQ(COnlineProgressDlg::OpenCount(), 0);
}

TEST_F(ViewOnlineEndToEndTest, TheAccountsMenuHoldsTheAccountCommands) {
    CAccount* savings = Account("Savings");
    ASSERT_NE(savings, nullptr);
    QStringList shown;
    // The popup script records every item that is not a separator, adding " (off)" to disabled
    // ones, and returns null so that no command runs.
    services_.popupScripts.push_back([&shown](QMenu& menu) -> QAction* {
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator())
                shown << action->objectName() + (action->isEnabled() ? "" : " (off)");
        }
        return nullptr;
    });
    ChooseFromAccountMenu(*savings, 0);
    // No name carries " (off)", so all six commands are enabled for the clicked account.
    EXPECT_EQ(shown, (QStringList{"cmd_32780", "cmd_32781", "cmd_32791", "cmd_32827", "cmd_32792",
                                  "cmd_32793"}));
    // Chosen from it, a command acts on the account clicked.
    services_.dialogScripts.push_back([](QDialog& d) {
        // Only which account the dialog shows is checked; the script closes it with 2 and changes
        // nothing.
        EXPECT_EQ(d.objectName(), "id_134");
        EXPECT_EQ(Control<QLineEdit>(d, kAccountName)->text(), "Savings");
        return 2;
    });
    ChooseFromAccountMenu(*savings, ToInt(CommandId::kAccountInfo));
    EXPECT_TRUE(services_.dialogScripts.empty());
}

}  // namespace
}  // namespace tallowmere::ui
