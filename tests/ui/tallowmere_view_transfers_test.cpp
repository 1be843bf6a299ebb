// Two accounts with transfers between them, one a split, exported one file
// per account with the export command and imported into a new data folder
// with the import command, as a user moving to another machine would: each
// transfer is there once and the balances are the old ones.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "exchange/exchange_test_world.h"
#include "exchange/importer_exporter.h"
#include "exchange/transfer_links.h"
#include "model/currency.h"
#include "ui/logic/command_id.h"
#include "ui/logic/import_target_logic.h"
#include "ui/view_fixture.h"

namespace tallowmere::test {
namespace {

using ui::CommandId;
using ui::CTallowmereView;

// Gives Savings the pound at two pounds to the dollar, as its owner did in
// both folders.
void SavingsInPounds(CAccounts& data) {
    CCurrencyItem* pound = nullptr;
    for (std::size_t i = 0; i < data.Currencies().GetCount(false); ++i) {
        auto* c = dynamic_cast<CCurrencyItem*>(data.Currencies().GetAt(i, false));
        if (c != nullptr && c->GetSymbol() == "\xA3")
            pound = c;
    }
    ASSERT_NE(pound, nullptr);
    pound->SetRate(2.0);
    ASSERT_EQ(data.Currencies().Save(), 0);
    CAccount& savings = NamedAccount(data, "Savings");
    savings.Header().SetCurrencyId(pound->GetCurrencyId());
    ASSERT_EQ(savings.Save(), 0);
}

// Checking pays in a salary, sends 100.00 to Savings twice on one day, gets
// 25 pounds back, and splits a payment of 100.00 between food and two
// amounts put aside in Savings; Savings earns interest.
std::string BuildOriginal() {
    const std::string folder = MakeTempDir("original");
    std::unique_ptr<CAccounts> data = LoadDataSet(folder);
    SavingsInPounds(*data);
    CAccount& checking = NamedAccount(*data, "Checking");
    CAccount& savings = NamedAccount(*data, "Savings");
    AddFixtureTx(checking, FixtureTx(Day(2024, 3, 1), 100000, kStatusCleared, "Employer", kNoneId));
    EXPECT_EQ(checking.Save(), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(data->CreateTransfer(Day(2024, 3, 2), checking, savings, 10000, i == 0, nullptr),
                  0);
    EXPECT_EQ(data->CreateTransfer(Day(2024, 3, 5), savings, checking, 2500, false, nullptr), 0);
    auto split = FixtureTx(Day(2024, 3, 10), -10000, kStatusOpen, "Market", SplitMarkerId);
    split->SetSplitCategoryId(0, kGroceriesId);
    split->SetSplitAmount(0, 5000);
    split->SetSplitCategoryId(1, savings.Header().GetId());
    split->SetSplitAmount(1, 3000);
    split->SetSplitMemo(1, "put aside");
    split->SetSplitCategoryId(2, savings.Header().GetId());
    split->SetSplitAmount(2, 2000);
    AddFixtureTx(checking, std::move(split));
    AddFixtureTx(savings, FixtureTx(Day(2024, 3, 31), 300, kStatusOpen, "Interest", kNoneId));
    EXPECT_EQ(checking.Save(), 0);
    EXPECT_EQ(savings.Save(), 0);
    return folder;
}

// Chooses the existing account that the dialog offers by the file's name,
// and presses OK.
int ChooseAccountOfFileName(QDialog& dialog) {
    EXPECT_EQ(QStringLiteral("id_185"), dialog.objectName());
    const QString name =
        dialog.findChild<QLineEdit*>(QStringLiteral("id_%1").arg(ui::kImportName))->text();
    dialog.findChild<QRadioButton*>(QStringLiteral("id_%1").arg(ui::kImportExistingRadio))->click();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("id_%1").arg(ui::kImportList));
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    EXPECT_EQ(1, found.size()) << name.toStdString();
    if (!found.isEmpty())
        list->setCurrentItem(found.front());
    dialog.accept();
    return dialog.result();
}

// "All transactions" in the export dialog.
int ExportAll(QDialog& dialog) {
    dialog.findChild<QRadioButton*>(QStringLiteral("id_1154"))->setChecked(true);
    dialog.accept();
    return dialog.result();
}

class ViewTransfersTest : public ViewTest {
  protected:
    // The view over another data folder of the same user.
    CTallowmereView& ViewOn(const std::string& folder) {
        view_.reset();
        app_.SetCurrentUser(nullptr);
        user_ = MakeFolderUser("Ann Example", "ann", folder);
        app_.SetCurrentUser(user_.get());
        return MakeView();
    }

    void Export(CTallowmereView& view, const std::string& account, const std::string& path,
                bool qif) {
        view.ShowAccount(view.Data().FindAccountByName(account));
        ASSERT_EQ(account, view.CurrentAccount()->GetName());
        services_.fileNames = {QString::fromStdString(path)};
        services_.dialogScripts.push_back(ExportAll);
        view.RunCommand(static_cast<int>(qif ? CommandId::kExportQif : CommandId::kExportCsv));
        ASSERT_EQ(186, services_.messages.back().stringId);
    }

    void Import(CTallowmereView& view, const std::string& path, bool qif) {
        services_.fileNames = {QString::fromStdString(path)};
        services_.dialogScripts.push_back(ChooseAccountOfFileName);
        view.RunCommand(static_cast<int>(qif ? CommandId::kImportQif : CommandId::kImportCsv));
    }
};

TEST_F(ViewTransfersTest, ExportedAccountsImportedIntoANewFolderHoldEachTransferOnce) {
    const std::string original = BuildOriginal();
    struct Book {
        Cents balance;
        std::size_t rows;
    };
    std::map<std::string, Book> before;
    const std::string files = MakeTempDir("exported");
    {
        CTallowmereView& view = ViewOn(original);
        for (const char* name : {"Checking", "Savings"}) {
            const CAccount& account = NamedAccount(view.Data(), name);
            before[name] = {account.GetBalance(0), account.Transactions().size()};
            Export(view, name, files + "/" + name + ".qif", true);
            Export(view, name, files + "/" + name + ".csv", false);
        }
    }
    // Checking: 1,000.00 - 200.00 + 12.50 - 100.00; Savings in pounds:
    // 400 - 25 + 100 (the split's two lines) + 3.
    EXPECT_EQ(71250, before["Checking"].balance);
    EXPECT_EQ(47800, before["Savings"].balance);

    const struct {
        const char* extension;
        bool qif;
        const char* first;
        const char* second;
        std::size_t known;  // records of the second file already booked
    } cases[] = {
        {"qif", true, "Checking", "Savings", 5},
        {"qif", true, "Savings", "Checking", 3},
        {"csv", false, "Checking", "Savings", 5},
        {"csv", false, "Savings", "Checking", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + ", " + c.first + " first");
        const std::string fresh = MakeTempDir("moved");
        SavingsInPounds(*LoadDataSet(fresh));
        CTallowmereView& view = ViewOn(fresh);
        RecordingSink sink;
        Import(view, files + "/" + c.first + "." + c.extension, c.qif);
        EXPECT_TRUE(sink.reports.empty());
        Import(view, files + "/" + c.second + "." + c.extension, c.qif);

        // In the view and in the files.
        std::unique_ptr<CAccounts> saved = LoadDataSet(fresh);
        for (CAccounts* data : {&view.Data(), saved.get()}) {
            for (const char* name : {"Checking", "Savings"}) {
                SCOPED_TRACE(name);
                const CAccount& account = NamedAccount(*data, name);
                EXPECT_EQ(before[name].balance, account.GetBalance(0));
                EXPECT_EQ(before[name].rows, account.Transactions().size());
                ExpectLinked(*data, account);
            }
        }
        // The closing message says how many the second file held already.
        EXPECT_EQ(1u, sink.reports.size());
        if (!sink.reports.empty()) {
            EXPECT_EQ(exchange::kStringImportKnownTransfers, sink.reports[0].string_id);
            EXPECT_EQ(FormatArg{static_cast<std::int64_t>(c.known)}, sink.reports[0].args.at(1));
        }
    }
}

}  // namespace
}  // namespace tallowmere::test
