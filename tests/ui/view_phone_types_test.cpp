// A user made by the phone has the phone's transaction types only: here one
// outflow type "Custom". The built-in types that transfers and the
// accounts' defaults carry must keep their direction through the register's
// New and Edit, and show by their names in the register, while the type
// list, which goes back to the phone, stays as it is.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/list_file_names.h"
#include "model/registry.h"
#include "model/transaction_type.h"
#include "ui/cell_painter.h"
#include "ui/dialog_driving.h"
#include "ui/register_list_ctrl.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Find;
using test::SplitRow;

// Command ids run through QueryCommand and RunCommand; kTypeColumn is the register column
// DrawRegisterCell draws for the Type cell.
constexpr int kNew = 32789;
constexpr int kEdit = 32771;
constexpr int kTypeColumn = 3;

// The id the phone gave its type: not built in, the outflow flag set.
constexpr RecordId kCustomTypeId{{0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x80, 0x09}};

// The combo's texts in its own order, so the tests can check order as well as content.
QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

// Sums the signed amounts of every transaction, using the same first argument (0) to count and to
// index. With only the transfer, Savings gives 10000 and Checking gives -10000.
Cents Balance(const CAccount& account) {
    Cents sum = 0;
    for (int i = 0; i < account.CountTransactions(0); ++i)
        sum += account.GetTransactionAt(0, i)->GetSignedAmount();
    return sum;
}

// The leg of the transfer in account: the row whose category is the other
// account.
const CTransaction* TransferLeg(const CAccount& account, const CAccount& other) {
    for (int i = 0; i < account.CountTransactions(0); ++i) {
        const CTransaction* t = account.GetTransactionAt(0, i);
        if (t->GetCategoryId() == other.Header().GetId())
            return t;
    }
    return nullptr;
}

class ViewPhoneTypesTest : public test::ViewTest {
  protected:
    // Checking and Savings in the home currency, 100.00 moved from Checking
    // to Savings, and the type list as the phone makes it. The user's data
    // folder becomes this one.
    void MakePhoneFolder() {
        // The old view is dropped first, and each call starts from a new temporary folder, so no
        // case sees another's files.
        view_.reset();
        folder_ = test::MakeTempDir("phone");
        for (const auto& [name, type] : {std::pair{"Checking", tallowmere::kChecking},
                                         std::pair{"Savings", tallowmere::kSavings}}) {
            CAccount account;
            account.Header().SetName(name);
            account.Header().SetType(type);
            account.SetDefaultColorForType(type);
            // Each account gets its own file in the folder; a case's files are later compared by
            // "<name>.wqm".
            ASSERT_EQ(account.MakeFilePath(folder_, name), 0);
            ASSERT_EQ(account.Save(), 0);
        }
        // The transfer is made on a set loaded from the folder. The balances of ±10000 read back
        // in the cases where nothing is changed show that the transfer is written.
        std::unique_ptr<CAccounts> data;
        AccountsLoadFailure failure;
        ASSERT_EQ(CAccounts::LoadInto(data, folder_, {}, &failure), 0) << failure.path;
        ASSERT_EQ(
            data->CreateTransfer(test::FixtureDay(2024, 2, 1), *data->FindAccountByName("Checking"),
                                 *data->FindAccountByName("Savings"), 10000, false, nullptr),
            0);
        data.reset();

        // The types file is removed and rewritten with the single "Custom" type, and its bytes are
        // kept so later checks can show it is unchanged. The registry entry then points the user's
        // folder here for MakeView.
        const std::string types = folder_ + "/" + kTransTypesFile;
        std::filesystem::remove(types);
        CTransactionTypesList list;
        list.SetPath(types);
        list.AddItem(std::make_unique<CTransactionType>("Custom", kCustomTypeId));
        ASSERT_EQ(list.Save(), 0);
        typesBytes_ = test::ReadFileBytes(types);
        ASSERT_TRUE(RegWriteString(RegRoot::kCurrentUser, user_->GetKeyPath(), kUserDirectoryValue,
                                   folder_));
    }
    std::string Bytes(const std::string& name) const {
        return test::ReadFileBytes(folder_ + "/" + name);
    }
    std::unique_ptr<CAccounts> Reload() const {
        std::unique_ptr<CAccounts> again;
        AccountsLoadFailure failure;
        // A failed load reports the path of the file it could not read.
        EXPECT_EQ(CAccounts::LoadInto(again, folder_, {}, &failure), 0) << failure.path;
        return again;
    }

    std::string folder_;
    std::string typesBytes_;
};

TEST_F(ViewPhoneTypesTest, BuiltInTypesKeepTheirDirectionThroughNewAndEdit) {
    struct Case {
        const char* name;
        const char* account;
        int command;         // New, or Edit of the account's transfer leg
        const char* amount;  // null: left as it is
        std::vector<SplitRow> splits;
        const char* typeShown;  // the type combo's text
        RecordId typeKept;      // the transaction's type after OK
        Cents savings;          // the balances after OK
        Cents checking;
    };
    // Balances in cents: a new 40.00 moves the account's side by 4000. Editing one leg to 120.00
    // moves both accounts to ±12000. The split of 50.00 sends 30.00 to Checking, giving Savings
    // 10000 + 5000 = 15000 and Checking -10000 - 3000 = -13000.
    const Case cases[] = {
        {"new in Savings", "Savings", kNew, "40.00", {}, "Deposit", DepositTypeId, 14000, -10000},
        {"new in Checking",
         "Checking",
         kNew,
         "40.00",
         {},
         "Withdrawal",
         WithdrawalTypeId,
         10000,
         -14000},
        {"Savings leg unchanged",
         "Savings",
         kEdit,
         nullptr,
         {},
         "Deposit",
         DepositTypeId,
         10000,
         -10000},
        {"Savings leg 120.00",
         "Savings",
         kEdit,
         "120.00",
         {},
         "Deposit",
         DepositTypeId,
         12000,
         -12000},
        {"Checking leg unchanged",
         "Checking",
         kEdit,
         nullptr,
         {},
         "Withdrawal",
         WithdrawalTypeId,
         10000,
         -10000},
        {"Checking leg 120.00",
         "Checking",
         kEdit,
         "120.00",
         {},
         "Withdrawal",
         WithdrawalTypeId,
         12000,
         -12000},
        {"split in Savings",
         "Savings",
         kNew,
         "50.00",
         {{0, "[Checking]", "30.00"}, {1, "Groceries", "20.00"}},
         "Deposit",
         DepositTypeId,
         15000,
         -13000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder and view, so one case's edits do not change the next
        // case's balances.
        ASSERT_NO_FATAL_FAILURE(MakePhoneFolder());
        CTallowmereView& view = MakeView();
        CAccount* account = view.Data().FindAccountByName(c.account);
        CAccount* other = view.Data().FindAccountByName(
            c.account == std::string("Savings") ? "Checking" : "Savings");
        ASSERT_NE(account, nullptr);
        view.ShowAccount(account);
        RecordId edited;
        if (c.command == kEdit) {
            const CTransaction* leg = TransferLeg(*account, *other);
            ASSERT_NE(leg, nullptr);
            edited = leg->GetId();
            CRegisterListCtrl& list = *view.RegisterList();
            list.SetSelection(list.FindTransactionRow(edited), true);
        }
        // Taken before the dialog; compared only when an edit leaves everything as it is, to show
        // that nothing in the file changed.
        const std::string accountBytes = Bytes(std::string(c.account) + ".wqm");

        QStringList entries;
        QString shown;
        // The combo is read before anything changes, which shows what the dialog offers on
        // opening. The split dialog opens inside the click on button 3, so its script is put at
        // the front of the queue.
        services_.dialogScripts.push_back([&](QDialog& d) {
            EXPECT_EQ("id_133", d.objectName());
            auto* type = Find<QComboBox>(d, 1004);
            entries = Entries(*type);
            shown = type->currentText();
            if (c.command == kNew && c.splits.empty()) {
                EXPECT_TRUE(test::Activate(d));
                test::Shoot(d, c.account == std::string("Savings") ? "phone_types_savings"
                                                                   : "phone_types_checking");
            }
            if (c.amount != nullptr)
                Find<QLineEdit>(d, 1006)->setText(QString::fromUtf8(c.amount));
            if (!c.splits.empty()) {
                services_.dialogScripts.push_front(test::FillSplits(c.splits, "phone_splits"));
                Find<QPushButton>(d, 3)->click();
            }
            Find<QPushButton>(d, 1)->click();
            return d.result();
        });
        // A command with no answer counts as disabled through the default CommandState.
        ASSERT_TRUE(view.QueryCommand(c.command).value_or(CommandState{}).enabled);
        view.RunCommand(c.command);
        EXPECT_TRUE(services_.dialogScripts.empty());
        EXPECT_TRUE(services_.messages.empty());

        // The list's own type first, the missing built-in one behind it.
        EXPECT_EQ((QStringList{"Custom", c.typeShown}), entries);
        EXPECT_EQ(c.typeShown, shown);
        const std::unique_ptr<CAccounts> again = Reload();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(c.savings, Balance(*again->FindAccountByName("Savings")));
        EXPECT_EQ(c.checking, Balance(*again->FindAccountByName("Checking")));
        const CAccount& saved = *again->FindAccountByName(c.account);
        // For New, the id is taken from the register's selected row after OK, which the test
        // relies on being the row just added.
        const CTransaction* t =
            c.command == kEdit
                ? saved.FindTransactionById(edited)
                : saved.FindTransactionById(
                      view.RegisterList()
                          ->GetTransactionAt(view.RegisterList()->GetFirstSelectedItem())
                          ->GetId());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(c.typeKept, t->GetTypeId());
        if (c.command == kEdit && c.amount == nullptr) {
            EXPECT_EQ(accountBytes, Bytes(std::string(c.account) + ".wqm"));
        }
        // Nothing joined the phone's list.
        EXPECT_EQ(typesBytes_, Bytes(kTransTypesFile));
        EXPECT_EQ(1u, again->TransactionTypes().GetCount(false));
        services_.messages.clear();
    }
}

// The register's Type cell of each transfer leg, drawn as the view draws it.
TEST_F(ViewPhoneTypesTest, TheRegisterNamesTheBuiltInTypesOfTransferRows) {
    ASSERT_NO_FATAL_FAILURE(MakePhoneFolder());
    CTallowmereView& view = MakeView();
    const QRect cell(0, 0, 80, 20);
    // Each drawing is made on an 80 × 20 white image in the application font, so two drawings
    // compare pixel for pixel.
    const auto draw = [&cell](const std::function<void(QPainter&)>& paint) {
        QImage image(cell.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        paint(painter);
        return image;
    };
    struct Case {
        const char* account;
        const char* other;
        const char* text;
    };
    // The Savings leg is a deposit and the Checking leg a withdrawal; each must be drawn as the
    // matching short text.
    for (const Case& c : {Case{"Savings", "Checking", "Dep"}, Case{"Checking", "Savings", "W/D"}}) {
        SCOPED_TRACE(c.account);
        CAccount* account = view.Data().FindAccountByName(c.account);
        view.ShowAccount(account);
        CRegisterListCtrl& list = *view.RegisterList();
        const CTransaction* leg = TransferLeg(*account, *view.Data().FindAccountByName(c.other));
        ASSERT_NE(leg, nullptr);
        const int row = list.FindTransactionRow(leg->GetId());
        ASSERT_GE(row, 0);
        const QImage shown = draw([&](QPainter& p) {
            list.DrawRegisterCell(p, cell, kTypeColumn, list.GetItemObject(row), row);
        });
        const QImage expected = draw([&](QPainter& p) {
            DrawListCell(p, cell, CellText{c.text, false, false});
        });
        const QImage blank = draw([](QPainter&) {});
        // Checking that the expected cell is not blank keeps the equality below from passing on
        // two empty images.
        EXPECT_NE(blank, expected);
        EXPECT_EQ(expected, shown);
    }
}

}  // namespace
}  // namespace tallowmere::ui
