// Negative amounts in the program's main window as main() builds it: typed
// into the register's New and Edit dialogs, its splits and the Transfer
// Funds dialog, each is booked as the same sum the other way round, with a
// magnitude in every record; and an account file that holds a negative
// amount is read so when the window loads the user's data, and said.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/accounts.h"
#include "model/transaction_type.h"
#include "ui/app_windows.h"
#include "ui/dialog_driving.h"
#include "ui/logic/command_id.h"
#include "ui/logic/transaction_dialog_logic.h"
#include "ui/register_list_ctrl.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::Click;
using test::FillSplits;
using test::Find;
using test::TypeInto;

// The message string id that a load reports when it turned amounts round; checked against what the
// window said.
constexpr int kStringAmountsTurned = 3174;
constexpr int kSplitsAdjust = 3;

using Balances = std::map<std::string, Cents>;

// Maps each account's name to its current balance. A later account with the same name replaces an
// earlier one's entry.
Balances BalancesOf(const CAccounts& data) {
    Balances b;
    for (std::size_t i = 0; i < data.GetAccountCount(); ++i)
        b[data.GetAccountAt(i)->GetName()] = data.GetAccountAt(i)->Header().GetCurrentBalance();
    return b;
}

void ExpectMagnitudes(const CAccounts& data) {
    // Every stored amount, in both the live and the deleted lists, must be zero or more; whether
    // money goes in or out is left to the type.
    for (std::size_t i = 0; i < data.GetAccountCount(); ++i) {
        const CAccount& a = *data.GetAccountAt(i);
        for (const TransactionArray* list : {&a.Transactions(), &a.DeletedTransactions()}) {
            for (const auto& t : *list)
                EXPECT_GE(t->GetAmount(), 0) << a.GetName() << " " << t->GetPayeeName();
        }
    }
}

// The transaction dialog: a type by its name, an amount, OK.
std::function<int(QDialog&)> Enter(const QString& type, const QString& amount,
                                   const QString& number = QString()) {
    // Arguments are captured by value because the script runs after Enter has returned.
    return [type, amount, number](QDialog& d) {
        EXPECT_EQ("id_133", d.objectName());
        if (!type.isEmpty()) {
            // findText matches the whole text exactly, so "Check " is passed with its trailing
            // space. A type that is not found gives -1 and fails the check.
            auto* types = Find<QComboBox>(d, kTransType);
            const int index = types->findText(type);
            EXPECT_GE(index, 0) << type.toStdString();
            types->setCurrentIndex(index);
        }
        if (!number.isEmpty())
            Find<QLineEdit>(d, kTransCheckNumber)->setText(number);
        Find<QLineEdit>(d, kTransAmount)->setText(amount);
        // Clicking the button lets the dialog's own handler act on the fields, unlike calling
        // accept() directly. The result it leaves is returned.
        Click(Find<QPushButton>(d, 1));
        return d.result();
    };
}

class ViewNegativeAmountsTest : public test::ViewTest {
  protected:
    void StartWindow() {
        // A new AppWindows with its own temporary lock folder and no sync server.
        windows_ = std::make_unique<AppWindows>(app_, test::MakeTempDir("lock"));
        windows_->SetSyncServer(nullptr, {});
        // As start-up does before the window: the model's reports are shown.
        windows_->InstallErrorSink();
        ASSERT_TRUE(windows_->CreateMainWindow(false));
        windows_->MainFrame()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows_->MainFrame()));
        // view_ points into the window that windows_ owns and is valid only while windows_ lives.
        view_ = windows_->MainFrame()->findChild<CTallowmereView*>();
        ASSERT_NE(nullptr, view_);
        view_->ShowAccount(view_->Data().FindAccountByName("Checking"));
        ASSERT_NE(nullptr, view_->CurrentAccount());
    }
    void TearDown() override {
        // windows_ goes first, taking the window and view_'s target with it, before the base class
        // tears its fixture down.
        windows_.reset();
        ViewTest::TearDown();
    }
    std::unique_ptr<CAccounts> Reload() const {
        std::unique_ptr<CAccounts> data;
        AccountsLoadFailure failure;
        // failure.path names the file that failed, if loading fails.
        EXPECT_EQ(0, CAccounts::LoadInto(data, fixture_.folder, {}, &failure)) << failure.path;
        return data;
    }
    void Select(const RecordId& id) {
        CRegisterListCtrl& list = *view_->RegisterList();
        // This ASSERT returns only from Select, so the cases call it inside run, which is wrapped
        // in ASSERT_NO_FATAL_FAILURE.
        const int row = list.FindTransactionRow(id);
        ASSERT_GE(row, 0);
        list.SetSelection(row, true);
    }
    Cents Converted(const char* from, const char* to, Cents amount) {
        const CAccounts& data = view_->Data();
        // Converts from's amount into to's terms, for the Savings side of transfers.
        return data.FindAccountByName(from)->ConvertAmountTo(*data.FindAccountByName(to), amount);
    }
    Cents SignedOf(const RecordId& id) {
        return view_->Data()
            .FindAccountByName("Checking")
            ->FindTransactionById(id)
            ->GetSignedAmount();
    }

    std::unique_ptr<AppWindows> windows_;
    CTallowmereView* view_ = nullptr;
};

TEST_F(ViewNegativeAmountsTest, EachCommandStoresAMagnitudeAndBooksWhatWasMeant) {
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    // Read before any case, so the end of the test can show that no check number was used.
    const std::uint32_t lastCheck =
        view_->Data().FindAccountByName("Checking")->Header().GetLastCheckNumber();
    struct Case {
        const char* name;
        std::function<void()> run;
        // What the money did, by account.
        std::function<Balances()> meant;
    };
    const Case cases[] = {
        {"New: a deposit of -25.00",
         [&] {
             services_.dialogScripts.push_back(Enter("Deposit", "-25.00"));
             view_->RunCommand(ToInt(CommandId::kNewTransaction));
         },
         [] {
             // A deposit of -25.00 is booked as 25.00 out.
             return Balances{{"Checking", -2500}};
         }},
        {"New: a withdrawal of -25.00",
         [&] {
             services_.dialogScripts.push_back(Enter("Withdrawal", "-25.00"));
             view_->RunCommand(ToInt(CommandId::kNewTransaction));
         },
         [] {
             // A withdrawal of -25.00 is booked as 25.00 in.
             return Balances{{"Checking", 2500}};
         }},
        {"New: a check of -25.00",
         [&] {
             services_.dialogScripts.push_back(Enter("Check ", "-25.00", "5001"));
             view_->RunCommand(ToInt(CommandId::kNewTransaction));
         },
         [] {
             return Balances{{"Checking", 2500}};
         }},
        {"Edit: a withdrawal of 12.75 becomes -40.00",
         [&] {
             Select(fixture_.cafeId);
             services_.dialogScripts.push_back(Enter(QString(), "-40.00"));
             view_->RunCommand(ToInt(CommandId::kEditTransaction));
         },
         [] {
             // The 12.75 withdrawal is undone and 40.00 comes in, so the balance changes by 1275 +
             // 4000.
             return Balances{{"Checking", 1275 + 4000}};
         }},
        {"Transfer Funds: -25.00 from Checking to Savings",
         [&] {
             services_.dialogScripts.push_back([](QDialog& d) {
                 EXPECT_EQ("id_140", d.objectName());
                 Find<QLineEdit>(d, 1006)->setText(QStringLiteral("-25.00"));
                 d.accept();
                 return d.result();
             });
             view_->RunCommand(ToInt(CommandId::kTransfer));
         },
         [&] {
             // -25.00 from Checking to Savings moves 25.00 the other way.
             return Balances{{"Checking", 2500},
                             {"Savings", -Converted("Checking", "Savings", 2500)}};
         }},
        {"New: a split of 50.00 with a transfer line of -30.00",
         [&] {
             services_.dialogScripts.push_back([this](QDialog& d) {
                 EXPECT_TRUE(Activate(d));
                 Find<QComboBox>(d, kTransType)
                     ->setCurrentIndex(Find<QComboBox>(d, kTransType)->findText("Withdrawal"));
                 TypeInto(Find<QLineEdit>(d, kTransAmount), QStringLiteral("50.00"));
                 services_.dialogScripts.push_back(FillSplits(
                     {{0, "Groceries", "80.00"}, {1, "[Savings]", "-30.00"}}, "negative-split"));
                 Click(Find<QPushButton>(d, kTransSplit));
                 EXPECT_EQ(QStringLiteral("50.00"), Find<QLineEdit>(d, kTransAmount)->text());
                 Click(Find<QPushButton>(d, 1));
                 return d.result();
             });
             view_->RunCommand(ToInt(CommandId::kNewTransaction));
         },
         [&] {
             // Checking loses 80.00 and gains 30.00, for -5000 in all, and the 30.00 comes out of
             // Savings.
             return Balances{{"Checking", -5000},
                             {"Savings", -Converted("Checking", "Savings", 3000)}};
         }},
        {"Edit: the split's transfer line to Visa becomes -120.00",
         [&] {
             Select(fixture_.splitId);
             services_.dialogScripts.push_back([this](QDialog& d) {
                 EXPECT_TRUE(Activate(d));
                 services_.dialogScripts.push_back([](QDialog& s) {
                     EXPECT_EQ("id_138", s.objectName());
                     EXPECT_TRUE(Activate(s));
                     TypeInto(Find<QLineEdit>(s, 1023 + 3), QStringLiteral("-120.00"));
                     TypeInto(Find<QLineEdit>(s, 1022), Find<QLineEdit>(s, 1022)->text());
                     Click(Find<QPushButton>(s, kSplitsAdjust));
                     Click(Find<QPushButton>(s, 1));
                     return s.result();
                 });
                 Click(Find<QPushButton>(d, kTransSplit));
                 // 80.00 of groceries less the 120.00 transfer line gives the -40.00 the amount
                 // field must show.
                 EXPECT_EQ(QStringLiteral("-40.00"), Find<QLineEdit>(d, kTransAmount)->text());
                 Click(Find<QPushButton>(d, 1));
                 return d.result();
             });
             view_->RunCommand(ToInt(CommandId::kEditTransaction));
         },
         // A withdrawal of 200.00 (80.00 groceries, 120.00 paid to the card)
         // becomes 40.00 in: the card charged 120.00 of which 80.00 went on
         // groceries.
         [] {
             // 20000 + 4000 undoes the 200.00 that went out and adds the 40.00 that comes in.
             // Visa's 24000 is the 120.00 payment it no longer receives plus the 120.00 now
             // charged.
             return Balances{{"Checking", 20000 + 4000}, {"Visa", -24000}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.messages.clear();
        // Cases run in order on one window, each measured from the balances the previous case
        // left.
        Balances expected = BalancesOf(view_->Data());
        // meant runs before run, so Converted uses the data as it stood before the command.
        for (const auto& [name, change] : c.meant())
            expected[name] += change;

        ASSERT_NO_FATAL_FAILURE(c.run());
        // Every script pushed must have been used, and none left over for a dialog that never
        // opened.
        EXPECT_TRUE(services_.dialogScripts.empty());
        EXPECT_TRUE(services_.messages.empty());
        ExpectMagnitudes(view_->Data());
        EXPECT_EQ(expected, BalancesOf(view_->Data()));

        // The files hold the magnitudes: read back, nothing is turned round.
        std::unique_ptr<CAccounts> files = Reload();
        ASSERT_TRUE(files);
        for (std::size_t i = 0; i < files->GetAccountCount(); ++i)
            EXPECT_EQ(0u, files->GetAccountAt(i)->AmountsTurnedOnLoad());
        EXPECT_EQ(expected, BalancesOf(*files));
    }
    // The check turned round is a deposit: it used no number.
    EXPECT_EQ(lastCheck,
              view_->Data().FindAccountByName("Checking")->Header().GetLastCheckNumber());
}

TEST_F(ViewNegativeAmountsTest, AnAccountFileWithANegativeAmountIsShownTurnedRoundAndSaid) {
    // An earlier version stored a refund typed as a withdrawal of -60.00.
    const std::string path = fixture_.folder + "/Checking.wqm";
    RecordId refund;
    Cents balance = 0;
    {
        // Loaded and saved through the model alone, before any window, so the file holds the
        // negative amount when the window first reads it.
        std::unique_ptr<CAccounts> data = Reload();
        ASSERT_TRUE(data);
        CAccount& checking = *data->FindAccountByName("Checking");
        auto t = std::make_unique<CTransaction>();
        t->SetDate(test::FixtureDay(2024, 5, 1));
        t->SetPayeeName("Refund");
        t->SetTypeId(WithdrawalTypeId);
        t->SetAmount(-6000);
        refund = t->GetId();
        checking.AddTransaction(std::move(t));
        // The balance as the file gives it, for comparison once the amount is turned.
        balance = checking.Header().GetCurrentBalance();
        ASSERT_EQ(0, checking.Save());
    }
    // The bytes are kept to show later that loading wrote nothing.
    const std::string file = test::ReadFileBytes(path);

    ASSERT_NO_FATAL_FAILURE(StartWindow());
    // Exactly one message reports the turn, naming the file and a count of 1.
    ASSERT_EQ(1u, services_.messages.size());
    const MessageRequest& said = services_.messages[0];
    EXPECT_EQ(kStringAmountsTurned, said.stringId);
    EXPECT_NE(std::string::npos, said.text.find(path)) << said.text;
    EXPECT_NE(std::string::npos, said.text.find("(1)")) << said.text;

    // Shown as a deposit of 60.00, the balance as the file gave it.
    CAccount& checking = *view_->Data().FindAccountByName("Checking");
    const CTransaction* shown = checking.FindTransactionById(refund);
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(DepositTypeId, shown->GetTypeId());
    EXPECT_EQ(6000, shown->GetAmount());
    // A withdrawal of -6000 and a deposit of 6000 change the balance by the same amount, so it is
    // unchanged.
    EXPECT_EQ(balance, checking.Header().GetCurrentBalance());
    EXPECT_GE(view_->RegisterList()->FindTransactionRow(refund), 0);
    ExpectMagnitudes(view_->Data());
    // Loading wrote nothing.
    EXPECT_EQ(file, test::ReadFileBytes(path));

    // A reload (after a sync, or another program's change) says it again
    // while the file holds it.
    services_.messages.clear();
    view_->ReloadData();
    // Lets queued events run so that the reload's message is delivered before it is counted.
    QTest::qWait(0);
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(kStringAmountsTurned, services_.messages[0].stringId);
}

}  // namespace
}  // namespace tallowmere::ui
