// A transaction entered and edited end to end: the program's main window
// and view over a data folder, the transaction dialog opened on the view's
// current account as the register's commands open it, and its splits and
// currency conversion driven through their widgets. The account and
// currency files are then read back with a fresh load.
//
// Set TALLOWMERE_SHOTS to a folder to keep pictures of the dialogs as they
// were filled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "model/accounts.h"
#include "model/currency.h"
#include "ui/app_windows.h"
#include "ui/dialog_driving.h"
#include "ui/icon_list.h"
#include "ui/list_editor_ctrls.h"
#include "ui/list_editor_dlgs.h"
#include "ui/list_editor_hooks.h"
#include "ui/logic/transaction_dialog_logic.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::ChooseEntry;
using test::Click;
using test::FillSplits;
using test::Find;
using test::Shoot;
using test::TypeInto;

// The conversion: the pound chosen by key, 250.00 at 0.4, Calculate, OK.
std::function<int(QDialog&)> ConvertFromPounds() {
    // Builds the script for the conversion dialog; it is queued before the button that opens that
    // dialog, because scripts are used in the order dialogs open.
    return [](QDialog& d) {
        EXPECT_EQ("id_167", d.objectName());
        EXPECT_TRUE(Activate(d));
        ChooseEntry(Find<QComboBox>(d, 1139), QStringLiteral("£"));
        // The pound's stored rate of 2 per dollar, as dollars per pound.
        EXPECT_EQ(QStringLiteral("0.5000000000"), Find<QLineEdit>(d, 1141)->text());
        // Worked number: 250.00 pounds at 0.4 dollars per pound gives 250 × 0.4 = 100.00 dollars,
        // the value checked after Calculate.
        TypeInto(Find<QLineEdit>(d, 1140), QStringLiteral("250.00"));
        TypeInto(Find<QLineEdit>(d, 1141), QStringLiteral("0.4"));
        // The result field is emptied first so the later check on 100.00 can only pass if
        // Calculate wrote it.
        TypeInto(Find<QLineEdit>(d, 1142), QString());
        Click(Find<QPushButton>(d, 3));
        EXPECT_EQ(QStringLiteral("100.00"), Find<QLineEdit>(d, 1142)->text());
        Shoot(d, "convert");
        // Button 1 accepts the conversion, so its amounts return to the transaction dialog.
        Click(Find<QPushButton>(d, 1));
        return d.result();
    };
}

// What the register does after a save: the panes show the new state.
class RegisterHost final : public TransactionViewHost {
  public:
    // Keeps a reference, so the view must outlive every dialog that may call RefreshPanes.
    explicit RegisterHost(CTallowmereView& view) : view_(view) {}
    void RefreshPanes() override {
        // Counts calls so a test can check that one save refreshed the panes exactly once.
        ++refreshes;
        view_.RefreshAccountsPane();
        // The accounts pane is always refreshed; the register only when an account is shown, by
        // that account's id.
        if (CAccount* current = view_.CurrentAccount())
            view_.RefreshForAccount(current->Header().GetId());
    }
    int refreshes = 0;

  private:
    CTallowmereView& view_;
};

// Each test starts with the real main window shown over the fixture's folder and Checking as the
// view's current account.
class TransactionEntryTest : public test::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        // Strip 0 of the dialogs' icon buttons, as the program loads it.
        ASSERT_TRUE(SetupIconList(0, 166, 1, 2, 23, 23, 0, QColor(255, 153, 51)));
        // Each test gets its own temporary lock folder and no sync server.
        windows_ = std::make_unique<AppWindows>(app_, test::MakeTempDir("lock"));
        windows_->SetSyncServer(nullptr, {});
        ASSERT_TRUE(windows_->CreateMainWindow(false));
        windows_->MainFrame()->show();
        // The window is exposed before the view is looked up, so dialogs opened on the view have a
        // visible parent.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows_->MainFrame()));
        // The view is the one the main window built, so tests drive the same object the program
        // uses.
        view_ = windows_->MainFrame()->findChild<CTallowmereView*>();
        ASSERT_NE(nullptr, view_);
        // Checking is made current because RunOnCurrent opens the dialog on the current account
        // and the tests look for new transactions there.
        view_->ShowAccount(view_->Data().FindAccountByName("Checking"));
        ASSERT_NE(nullptr, view_->CurrentAccount());
        ASSERT_EQ("Checking", view_->CurrentAccount()->Header().GetName());
        host_ = std::make_unique<RegisterHost>(*view_);
    }
    void TearDown() override {
        // The windows go before the base teardown, the reverse of the order SetUp built them in.
        windows_.reset();
        ViewTest::TearDown();
    }

    // The transaction dialog on the view's current account, under the busy
    // lock, its buttons opening the list editors.
    int RunOnCurrent(const CTransaction* stored) {
        // The lock lives until return, so it covers the whole modal dialog; Held() being true
        // shows nothing else already had the view busy.
        CBusyLock lock(*view_);
        EXPECT_TRUE(lock.Held());
        CAccounts& data = view_->Data();
        // A null stored transaction opens the dialog for a new entry, a non-null one for editing
        // it; the tests get 1 back after OK and 2 after button 2.
        return RunTransactionDialog(view_, data, *view_->CurrentAccount(), stored, false,
                                    host_.get(), ListEditorHooks(data));
    }
    // Reads the folder anew, so checks see what reached the files rather than the view's memory.
    std::unique_ptr<CAccounts> Reload() const {
        std::unique_ptr<CAccounts> data;
        EXPECT_EQ(0, CAccounts::LoadInto(data, fixture_.folder, {}));
        return data;
    }
    // Returns the first match or null; each test uses a payee no other transaction has.
    static const CTransaction* ByPayee(const CAccount& account, const std::string& payee) {
        for (const auto& t : account.Transactions()) {
            if (t->GetPayeeName() == payee)
                return t.get();
        }
        return nullptr;
    }
    // Collects every transaction linked to id, so a count above one shows a doubled mirror.
    static std::vector<const CTransaction*> LinkedTo(const CAccount& account, const RecordId& id) {
        std::vector<const CTransaction*> found;
        for (const auto& t : account.Transactions()) {
            if (t->GetLinkedId() == id)
                found.push_back(t.get());
        }
        return found;
    }
    // Relies on the fixture's Savings being kept in pounds.
    static CurrencyId PoundId(const CAccounts& data) {
        return data.FindAccountByName("Savings")->Header().GetCurrencyId();
    }

    std::unique_ptr<AppWindows> windows_;
    CTallowmereView* view_ = nullptr;
    std::unique_ptr<RegisterHost> host_;
};

TEST_F(TransactionEntryTest, SplitsATransferAndAConversionReachTheAccountFiles) {
    // Kept so the register can be checked to grow by exactly one row.
    const int rowsBefore = view_->GetRegisterItemCount();

    // New: a payee, the amount from pounds, then two split lines of which
    // one goes to Savings.
    services_.dialogScripts.push_back([this](QDialog& d) {
        EXPECT_EQ("id_133", d.objectName());
        EXPECT_TRUE(Activate(d));
        // The payee box has focus on opening, so the typed keys land there.
        EXPECT_EQ(QApplication::focusWidget(), Find<QComboBox>(d, kTransPayee));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hardware Store"));
        services_.dialogScripts.push_back(ConvertFromPounds());
        Click(Find<QWidget>(d, kTransCurrencyButton));
        // The conversion's 100.00 dollars is now the transaction amount.
        EXPECT_EQ(QStringLiteral("100.00"), Find<QLineEdit>(d, kTransAmount)->text());
        services_.dialogScripts.push_back(
            FillSplits({{0, "Groceries", "60.00"}, {1, "[Savings]", "40.00"}}, "splits"));
        Click(Find<QPushButton>(d, kTransSplit));
        TypeInto(Find<QLineEdit>(d, kTransMemo), QStringLiteral("Shelves"));
        Shoot(d, "transaction");
        // Return in the focused widget acts as OK, so RunOnCurrent returns 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return d.result();
    });
    ASSERT_EQ(1, RunOnCurrent(nullptr));
    EXPECT_TRUE(services_.messages.empty());
    // Dialogs are recorded in the order they opened: transaction, conversion, splits.
    EXPECT_EQ((std::vector<QString>{"id_133", "id_167", "id_138"}), services_.dialogs);
    EXPECT_EQ(rowsBefore + 1, view_->GetRegisterItemCount());

    {
        std::unique_ptr<CAccounts> files = Reload();
        const CAccount& checking = *files->FindAccountByName("Checking");
        const CAccount& savings = *files->FindAccountByName("Savings");
        const CTransaction* t = ByPayee(checking, "Hardware Store");
        ASSERT_NE(nullptr, t);
        // Stored in cents: 10000 is 100.00 dollars and the base amount 25000 is the 250.00 pounds,
        // with the pound as source currency.
        EXPECT_EQ(10000, t->GetAmount());
        EXPECT_EQ(SplitMarkerId, t->GetCategoryId());
        EXPECT_EQ("Shelves", t->GetMemo());
        EXPECT_EQ(25000, t->GetBaseAmount());
        EXPECT_EQ(PoundId(*files), t->GetSourceCurrency());
        EXPECT_EQ(test::kGroceriesId, t->GetSplitCategoryId(0));
        EXPECT_EQ(6000, t->GetSplitAmount(0));
        EXPECT_EQ(savings.Header().GetId(), t->GetSplitCategoryId(1));
        EXPECT_EQ(4000, t->GetSplitAmount(1));
        // Dollars per pound 0.4: 2.5 pounds per dollar.
        EXPECT_DOUBLE_EQ(2.5, files->Currencies().FindById(PoundId(*files))->GetRate());
        // The split's Savings line has one mirror: 40.00 dollars at the new 2.5 pounds per dollar
        // is 100.00 pounds, 10000 cents.
        const std::vector<const CTransaction*> mirrors = LinkedTo(savings, t->GetId());
        ASSERT_EQ(1u, mirrors.size());
        EXPECT_EQ(t->GetSplitLinkedId(1), mirrors[0]->GetId());
        EXPECT_EQ(10000, mirrors[0]->GetAmount());  // 40.00 dollars in pounds
    }

    // Edit: the split lines change twice, each time through OK; the
    // transfer line keeps one mirror in Savings.
    const std::array<std::array<const char*, 2>, 2> edits = {
        {{"70.00", "30.00"}, {"75.00", "25.00"}}};
    // The transaction is fetched again on each pass from the view's data, after the previous save.
    for (const auto& amounts : edits) {
        const CTransaction* live = ByPayee(*view_->CurrentAccount(), "Hardware Store");
        ASSERT_NE(nullptr, live);
        // Copied to strings because the script runs later and keeps them by value.
        const std::string first = amounts[0];
        const std::string second = amounts[1];
        services_.dialogScripts.push_back([this, first, second](QDialog& d) {
            EXPECT_TRUE(Activate(d));
            // The amount entered through the conversion is still 100.00 when editing.
            EXPECT_EQ(QStringLiteral("100.00"), Find<QLineEdit>(d, kTransAmount)->text());
            // The conversion opens from what was entered before it.
            services_.dialogScripts.push_back([](QDialog& convert) {
                EXPECT_TRUE(Activate(convert));
                EXPECT_EQ(QStringLiteral("£"), Find<QComboBox>(convert, 1139)->currentText());
                EXPECT_EQ(QStringLiteral("250.00"), Find<QLineEdit>(convert, 1140)->text());
                EXPECT_EQ(QStringLiteral("0.4000000000"), Find<QLineEdit>(convert, 1141)->text());
                EXPECT_EQ(QStringLiteral("100.00"), Find<QLineEdit>(convert, 1142)->text());
                // Closing with button 2 leaves the stored conversion as it was, so the 2.5 rate
                // still holds for the mirror.
                Click(Find<QPushButton>(convert, 2));
                return convert.result();
            });
            Click(Find<QWidget>(d, kTransCurrencyButton));
            services_.dialogScripts.push_back(FillSplits(
                {{0, nullptr, first.c_str()}, {1, nullptr, second.c_str()}}, "splits-edit"));
            Click(Find<QPushButton>(d, kTransSplit));
            Click(Find<QPushButton>(d, 1));
            return d.result();
        });
        // Cleared so only this edit's dialogs are compared.
        services_.dialogs.clear();
        ASSERT_EQ(1, RunOnCurrent(live));
        EXPECT_TRUE(services_.messages.empty());
        EXPECT_EQ((std::vector<QString>{"id_133", "id_167", "id_138"}), services_.dialogs);

        std::unique_ptr<CAccounts> files = Reload();
        const CTransaction* t = ByPayee(*files->FindAccountByName("Checking"), "Hardware Store");
        ASSERT_NE(nullptr, t);
        const std::vector<const CTransaction*> mirrors =
            LinkedTo(*files->FindAccountByName("Savings"), t->GetId());
        ASSERT_EQ(1u, mirrors.size());
        EXPECT_EQ(t->GetSplitLinkedId(1), mirrors[0]->GetId());
        // std::stoi reads "30.00" as 30, so amounts must be whole dollars: 30 dollars at 2.5 is
        // 7500 pound cents, and 70 dollars is 7000 cents.
        EXPECT_EQ(std::stoi(second) * 250, mirrors[0]->GetAmount());
        EXPECT_EQ(std::stoi(first) * 100, t->GetSplitAmount(0));
    }
}

// A transfer typed straight into the category box, with no splits and no conversion.
TEST_F(TransactionEntryTest, ATypedTransferToSavingsMakesItsMirror) {
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_TRUE(Activate(d));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("To the rainy day"));
        TypeInto(Find<QLineEdit>(d, kTransAmount), QStringLiteral("25.00"));
        TypeInto(Find<QComboBox>(d, kTransCategory), QStringLiteral("[Savings]"));
        // Enter acts as OK here, as Return does in the split test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        return d.result();
    });
    ASSERT_EQ(1, RunOnCurrent(nullptr));
    EXPECT_TRUE(services_.messages.empty());
    // One save refreshes the panes once.
    EXPECT_EQ(1, host_->refreshes);
    std::unique_ptr<CAccounts> files = Reload();
    const CAccount& savings = *files->FindAccountByName("Savings");
    const CTransaction* t = ByPayee(*files->FindAccountByName("Checking"), "To the rainy day");
    ASSERT_NE(nullptr, t);
    // A transfer's category id is the target account's id.
    EXPECT_EQ(savings.Header().GetId(), t->GetCategoryId());
    const std::vector<const CTransaction*> mirrors = LinkedTo(savings, t->GetId());
    ASSERT_EQ(1u, mirrors.size());
    EXPECT_EQ(t->GetLinkedId(), mirrors[0]->GetId());
    EXPECT_EQ(5000, mirrors[0]->GetAmount());  // at 2 pounds per dollar
}

// A list editor that picks the given row and closes with Done; its chosen
// name is kept.
std::function<int(QDialog&)> PickRow(const char* id, int row, QString* chosen) {
    // The chosen pointer must stay valid until the script runs; the tests point it at locals of
    // the test body.
    return [id, row, chosen](QDialog& d) {
        EXPECT_EQ(id, d.objectName());
        EXPECT_TRUE(Activate(d));
        auto& editor = dynamic_cast<CListEditorDlg&>(d);
        editor.List().SetSelection(row, true);
        Shoot(d, id);
        // The chosen name is read after Done, when the editor has settled on its selection.
        Click(Find<QPushButton>(d, 1));
        *chosen = editor.ChosenName();
        return d.result();
    };
}

// Rows are found by id, so the picks follow the lists' order whatever it is.
TEST_F(TransactionEntryTest, TheFieldButtonsOpenTheListEditors) {
    CAccounts& data = view_->Data();
    const int groceries = data.Categories().IndexOfId(test::kGroceriesId);
    const int business = data.Classes().IndexOfLiveId(fixture_.businessClass);
    ASSERT_GE(groceries, 0);
    ASSERT_GE(business, 0);
    QString payee;
    QString category;
    QString classText;
    // Capturing by reference is sound because RunOnCurrent runs the dialog to its end before the
    // locals go.
    services_.dialogScripts.push_back([&](QDialog& d) {
        EXPECT_TRUE(Activate(d));
        // Row 0 is whichever payee lists first, so only its presence and its copy into the payee
        // box are checked.
        services_.dialogScripts.push_back(PickRow("id_1592", 0, &payee));
        Click(Find<QWidget>(d, kTransPayeesButton));
        EXPECT_FALSE(payee.isEmpty());
        EXPECT_EQ(payee, Find<QComboBox>(d, kTransPayee)->currentText());
        services_.dialogScripts.push_back(PickRow("id_1593", groceries, &category));
        Click(Find<QWidget>(d, kTransCategoriesButton));
        EXPECT_EQ(QStringLiteral("Groceries"), category);
        EXPECT_EQ(category, Find<QComboBox>(d, kTransCategory)->currentText());
        services_.dialogScripts.push_back(PickRow("id_1594", business, &classText));
        Click(Find<QWidget>(d, kTransClassesButton));
        EXPECT_EQ(QStringLiteral("Business"), classText);
        EXPECT_EQ(classText, Find<QComboBox>(d, kTransClass)->currentText());
        // The conversion's own button reaches the currencies.
        services_.dialogScripts.push_back([this](QDialog& convert) {
            EXPECT_TRUE(Activate(convert));
            services_.dialogScripts.push_back([](QDialog& currencies) {
                EXPECT_EQ("id_179", currencies.objectName());
                Click(Find<QPushButton>(currencies, 1));
                return currencies.result();
            });
            // Button 1143 opens the currencies editor, which closes with 1 before the conversion
            // closes with 2.
            Click(Find<QWidget>(convert, 1143));
            Click(Find<QPushButton>(convert, 2));
            return convert.result();
        });
        Click(Find<QWidget>(d, kTransCurrencyButton));
        // Button 2 closes the transaction dialog without saving, so RunOnCurrent returns 2.
        Click(Find<QPushButton>(d, 2));
        return d.result();
    });
    EXPECT_EQ(2, RunOnCurrent(nullptr));
    // The order shows that each field button opened its own editor, and the conversion reached the
    // currencies.
    EXPECT_EQ((std::vector<QString>{"id_133", "id_1592", "id_1593", "id_1594", "id_167", "id_179"}),
              services_.dialogs);
    EXPECT_TRUE(services_.messages.empty());
}

}  // namespace
}  // namespace tallowmere::ui
