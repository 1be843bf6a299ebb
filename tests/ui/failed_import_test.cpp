// An import that fails having added nothing leaves no account behind: the
// File > Import commands of the main window as the program builds it, the
// file chosen in the file dialog and "Select Account" answered with a new
// account through its widgets. The accounts the import made (the new target,
// an "!Account" block's account, a transfer target named in a category)
// leave the data set, the accounts pane and the data folder, which holds
// exactly what it held before.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/desktop_load_options.h"
#include "model/preferences.h"
#include "ui/accounts_list_ctrl.h"
#include "ui/app_windows.h"
#include "ui/dialog_driving.h"
#include "ui/logic/import_target_logic.h"
#include "ui/register_list_ctrl.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::Click;
using test::Find;
using test::TypeInto;

constexpr int kImportOfx = 32783;
constexpr int kImportQif = 32784;
constexpr int kImportCsv = 32785;

constexpr char kOfxHeader[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<DTSERVER>20240131<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>";

// A card statement around the given transactions.
std::string CardStatement(const std::string& transactions) {
    return std::string(kOfxHeader) +
           "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
           "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111</CCACCTFROM>"
           "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131" +
           transactions +
           "</BANKTRANLIST><LEDGERBAL><BALAMT>-5.00<DTASOF>20240131</LEDGERBAL>"
           "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>";
}

constexpr char kGoodTransaction[] =
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-5.00<FITID>Q1<NAME>Harbour Hotel</STMTTRN>";

// The number and date formats of the Preferences.
struct Formats {
    std::uint32_t date = 1;    // m/d/yyyy
    std::uint32_t number = 0;  // 1,000.00
};
constexpr Formats kCommaAndDayFirst{2, 1};  // dd/mm/yy and 1.000,00

struct FailedImport {
    const char* what;
    int command;
    const char* fileName;
    std::string bytes;
    // Typed into each "Select Account" that asks, in turn.
    std::vector<const char*> typed;
    // Accounts the import makes before it fails.
    std::vector<const char*> made;
    Formats formats = {};
};

std::string NameOf(const ::testing::TestParamInfo<FailedImport>& info) {
    return info.param.what;
}
void PrintTo(const FailedImport& c, std::ostream* os) {
    *os << c.what;
}

// "Select Account" answered with a new account of that name.
std::function<int(QDialog&)> NewAccountNamed(const char* name) {
    return [name](QDialog& d) {
        EXPECT_EQ("id_185", d.objectName());
        EXPECT_TRUE(Activate(d));
        Click(Find<QAbstractButton>(d, kImportNewRadio));
        TypeInto(Find<QLineEdit>(d, kImportName), QString::fromUtf8(name));
        Click(Find<QPushButton>(d, 1));
        return d.result();
    };
}

// Every file below the folder, with its bytes.
using FolderFiles = std::map<std::string, std::string>;
FolderFiles ReadFolder(const std::string& folder) {
    FolderFiles files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).string()] =
                test::ReadFileBytes(entry.path().string());
    }
    return files;
}

// The files that came, went or changed since before.
std::vector<std::string> Changes(const FolderFiles& before, const FolderFiles& after) {
    std::vector<std::string> changes;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            changes.push_back("new " + name);
        else if (was->second != bytes)
            changes.push_back("changed " + name);
    }
    for (const auto& [name, bytes] : before) {
        if (after.count(name) == 0)
            changes.push_back("gone " + name);
    }
    return changes;
}

class FailedImportTest : public test::ViewTest {
  protected:
    void SetUp() override {
        ViewTest::SetUp();
        windows_ = std::make_unique<AppWindows>(app_, test::MakeTempDir("lock"));
        windows_->SetSyncServer(nullptr, {});
        // What the importers report reaches the user as messages.
        windows_->InstallErrorSink();
        ASSERT_TRUE(windows_->CreateMainWindow(false));
        windows_->MainFrame()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows_->MainFrame()));
        view_ = windows_->MainFrame()->findChild<CTallowmereView*>();
        ASSERT_NE(nullptr, view_);
        files_ = test::MakeTempDir("files");
    }
    void TearDown() override {
        windows_.reset();
        ViewTest::TearDown();
    }

    // The menu command on the file, "Select Account" answered as typed.
    void Import(int command, const char* fileName, const std::string& bytes,
                const std::vector<const char*>& typed) {
        const std::string path = files_ + "/" + fileName;
        test::WriteFileBytes(path, bytes);
        services_.fileNames.push_back(QString::fromStdString(path));
        for (const char* name : typed)
            services_.dialogScripts.push_back(NewAccountNamed(name));
        QAction* action = windows_->MainFrame()->CommandAction(command);
        ASSERT_NE(nullptr, action);
        action->trigger();
        QApplication::processEvents();
    }

    std::vector<std::string> AccountNames() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < view_->Data().GetAccountCount(); ++i)
            names.push_back(view_->Data().GetAccountAt(i)->GetName());
        return names;
    }
    std::vector<std::string> PaneNames() const {
        std::vector<std::string> names;
        CAccountsListCtrl& pane = *view_->AccountsPane();
        for (int row = 0; row < pane.GetItemCount(); ++row)
            names.push_back(static_cast<const CAccount*>(pane.GetItemObject(row))->GetName());
        return names;
    }
    std::unique_ptr<CAccounts> Reload() const {
        std::unique_ptr<CAccounts> data;
        EXPECT_EQ(0, CAccounts::LoadInto(data, fixture_.folder,
                                         DesktopLoadOptions(HeaderCipher::None())));
        return data;
    }
    // Messages of a file that could not be written or deleted.
    int FileErrors() const {
        int count = 0;
        for (const MessageRequest& m : services_.messages)
            count += m.stringId >= 182 && m.stringId <= 185 ? 1 : 0;
        return count;
    }

    std::unique_ptr<AppWindows> windows_;
    CTallowmereView* view_ = nullptr;
    std::string files_;
};

class FailedImportLeavesNoAccount : public FailedImportTest,
                                    public ::testing::WithParamInterface<FailedImport> {};

TEST_P(FailedImportLeavesNoAccount, ThePaneAndTheFolderAreAsBefore) {
    const FailedImport& c = GetParam();
    SetPrefImportExportDateFormat(c.formats.date);
    SetPrefImportExportNumberFormat(c.formats.number);
    const std::vector<std::string> accounts = AccountNames();
    const std::string current = view_->CurrentAccount()->GetName();
    const FolderFiles files = ReadFolder(fixture_.folder);

    Import(c.command, c.fileName, c.bytes, c.typed);

    // The file's fault was shown; taking the accounts back said nothing.
    EXPECT_FALSE(services_.messages.empty());
    EXPECT_EQ(0, FileErrors());
    for (const char* name : c.made)
        EXPECT_EQ(nullptr, view_->Data().FindAccountByName(name)) << name;
    EXPECT_EQ(accounts, AccountNames());
    EXPECT_EQ(accounts, PaneNames());
    ASSERT_NE(nullptr, view_->CurrentAccount());
    EXPECT_EQ(current, view_->CurrentAccount()->GetName());
    EXPECT_EQ(view_->GetRegisterItemCount(), view_->RegisterList()->GetItemCount());
    EXPECT_EQ(std::vector<std::string>{}, Changes(files, ReadFolder(fixture_.folder)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedImportLeavesNoAccount,
    ::testing::Values(
        FailedImport{"OfxTransactionWithoutDate",
                     kImportOfx,
                     "card.ofx",
                     CardStatement(kGoodTransaction +
                                   std::string("<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-7.00<FITID>Q2"
                                               "<NAME>Ferry</STMTTRN>")),
                     {"Travel Card"},
                     {"Travel Card"}},
        FailedImport{"OfxErrorReply",
                     kImportOfx,
                     "reply.ofx",
                     std::string(kOfxHeader) +
                         "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>2000"
                         "<SEVERITY>ERROR<MESSAGE>General error</STATUS>"
                         "</CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>",
                     {"Travel Card"},
                     {"Travel Card"}},
        FailedImport{"OfxInvestmentStatement",
                     kImportOfx,
                     "broker.ofx",
                     std::string(kOfxHeader) +
                         "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0"
                         "<SEVERITY>INFO</STATUS><INVSTMTRS><DTASOF>20240131<CURDEF>USD"
                         "<INVACCTFROM><BROKERID>broker.example<ACCTID>77</INVACCTFROM>"
                         "<INVTRANLIST><DTSTART>20240101<DTEND>20240131</INVTRANLIST>"
                         "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>",
                     {"Brokerage"},
                     {"Brokerage"}},
        // The second record lacks its closing "^", after the first one's
        // date could not be read.
        FailedImport{"QifMalformedFirstDate",
                     kImportQif,
                     "bank.qif",
                     "!Type:Bank\r\nDJanuary 15, 2026\r\nT-7.00\r\nPCorner Shop\r\n^\r\n"
                     "D1/16/2026\r\nT-8.00\r\nPBakery\r\n",
                     {"Bank Import"},
                     {"Bank Import"}},
        FailedImport{"QifAccountBlock",
                     kImportQif,
                     "export.qif",
                     "!Account\r\nNBrokerage Cash\r\nTBank\r\n^\r\n"
                     "!Type:Bank\r\nDJanuary 15, 2026\r\nT-7.00\r\nPCorner Shop\r\n^\r\n",
                     {"Brokerage Cash"},
                     {"Brokerage Cash"}},
        FailedImport{"CsvTransferTargetByName",
                     kImportCsv,
                     "bank.csv",
                     "\"1/15/2026\",\"W/D\",\"Move\",\"[Made By Name]\",\"\",\"Bogus\",\"\","
                     "\"-7.00\"\r\n",
                     {"Csv Import"},
                     {"Csv Import", "Made By Name"}},
        // Decimal points and a month-first date under 1.000,00 and dd/mm/yy:
        // the amounts do not fit and line 10's date is no date.
        FailedImport{"QifOtherFormats",
                     kImportQif,
                     "statement.qif",
                     "!Type:Bank\r\nD01/03/95\r\nT-405.00\r\nPRent\r\n^\r\n"
                     "D02/03/95\r\nT5,762.36\r\nPSalary\r\n^\r\n"
                     "D01/17/95\r\nT-12.00\r\nPLate\r\n^\r\n",
                     {"Statement"},
                     {"Statement"},
                     kCommaAndDayFirst}),
    NameOf);

// With no account left, a failed import leaves none and shows none.
TEST_F(FailedImportTest, WithNoAccountLeftNoneIsShown) {
    services_.answers.assign(view_->Data().GetAccountCount(), Answer::kYes);
    while (view_->Data().GetAccountCount() > 1)
        view_->RunCommand(32781);
    // Delete Account keeps the last account: it goes through the data set.
    view_->RunCommand(32781);
    ASSERT_EQ(1u, view_->Data().GetAccountCount());
    std::unique_ptr<CAccount> last;
    ASSERT_EQ(0, view_->Data().DeleteAccount(*view_->CurrentAccount(), &last));
    view_->ShowAccount(nullptr);
    view_->RefreshAccountsPane();
    ASSERT_EQ(0u, view_->Data().GetAccountCount());
    services_.messages.clear();
    const FolderFiles files = ReadFolder(fixture_.folder);

    Import(kImportOfx, "card.ofx",
           CardStatement("<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-7.00<FITID>Q2</STMTTRN>"),
           {"Travel Card"});

    EXPECT_FALSE(services_.messages.empty());
    EXPECT_EQ(0u, view_->Data().GetAccountCount());
    EXPECT_EQ(0, view_->AccountsPane()->GetItemCount());
    EXPECT_EQ(nullptr, view_->CurrentAccount());
    EXPECT_EQ(std::vector<std::string>{}, Changes(files, ReadFolder(fixture_.folder)));
}

// A file that imports keeps the accounts it made, and their files.
TEST_F(FailedImportTest, AGoodFileKeepsItsNewAccounts) {
    Import(kImportOfx, "card.ofx", CardStatement(kGoodTransaction), {"Travel Card"});
    Import(kImportCsv, "bank.csv",
           "\"1/15/2026\",\"W/D\",\"Move\",\"[Made By Name]\",\"\",\"\",\"\",\"-7.00\"\r\n",
           {"Csv Import"});

    EXPECT_TRUE(services_.messages.empty()) << services_.messages[0].text;
    const auto fresh = Reload();
    for (const char* name : {"Travel Card", "Csv Import", "Made By Name"}) {
        SCOPED_TRACE(name);
        const CAccount* made = view_->Data().FindAccountByName(name);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(1u, made->Transactions().size());
        ASSERT_NE(nullptr, fresh->FindAccountByName(name));
        EXPECT_EQ(1u, fresh->FindAccountByName(name)->Transactions().size());
    }
    EXPECT_EQ(AccountNames(), PaneNames());
}

}  // namespace
}  // namespace tallowmere::ui
