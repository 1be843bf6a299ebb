// OFX and QFX files through COFXImporter into an account of a data set:
// files of our own, files that cannot be read or parsed, and a statement
// written by ofxstatement, checked against what libofx's ofxdump reads from
// the same file. The outside programs are skipped when not installed.
#include "exchange/ofx_importer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/desktop_load_options.h"
#include "exchange/online_banking_error.h"
#include "exchange_test_world.h"
#include "model/accounts.h"
#include "model/list_test_items.h"
#include "support/test_env.h"

namespace tallowmere::exchange {
namespace {

using test::CapturingSink;

constexpr const char* kStatement =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<DTSERVER>20240131<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>"
    "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111</CCACCTFROM>"
    "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-5.00<FITID>Q1<NAME>Shop</STMTTRN>"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>-5.00<DTASOF>20240131</LEDGERBAL>"
    "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>";

// Each test gets its own temporary folder and a data set loaded from its data subfolder without a
// header cipher. The importer is tied to that set and to its first account before the body runs,
// so tests that use importer_ write into account_.
class OfxImporterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::MakeTempDir("ofx_import");
        // A fatal failure here ends SetUp, and gtest then does not run the test body, so the body
        // never works with a data set that failed to load.
        ASSERT_EQ(
            CAccounts::LoadInto(data_, dir_ + "/data", DesktopLoadOptions(HeaderCipher::None())),
            0);
        // The tests rely on the loaded data set holding at least one account; this check stops
        // SetUp before the importer is handed a null target.
        account_ = data_->GetAccountAt(0);
        ASSERT_NE(account_, nullptr);
        importer_.SetAccounts(data_.get());
        importer_.SetTargetAccount(account_);
    }

    std::string dir_;
    std::unique_ptr<CAccounts> data_;
    CAccount* account_ = nullptr;
    // One importer serves every Import within a test, and GetImportedCount reports only the latest
    // run, as CountsWhatItAddsAndNotWhatWasThere shows with 2 and then 3.
    COFXImporter importer_;
    // Tests that import several times clear these reports between runs, so each case sees only its
    // own messages.
    CapturingSink sink_;
};

TEST_F(OfxImporterTest, OfxAndQfxFilesImportOnce) {
    // The same bytes go under a lower-case .ofx name and an upper-case .QFX name, into the same
    // account. The second run meets FITID Q1 again, yet the account still holds one transaction,
    // so a repeated FITID is not added twice.
    for (const char* name : {"statement.ofx", "statement.QFX"}) {
        SCOPED_TRACE(name);
        const std::string path = dir_ + "/" + name;
        test::WriteFileBytes(path, kStatement);
        EXPECT_TRUE(IsOfxFilePath(path));
        ASSERT_EQ(importer_.Import(path), 0);
        ASSERT_EQ(account_->Transactions().size(), 1u);
        EXPECT_EQ(account_->Transactions()[0]->GetOnlineId(), "Q1");
        // The -5.00 debit is stored as 500 cents: the amount is kept without sign, and the
        // direction is read through IsOutflow, as later tests check.
        EXPECT_EQ(account_->Transactions()[0]->GetAmount(), 500);
        EXPECT_EQ(account_->Header().GetDownloadEndDate(), "20240131");
    }
    EXPECT_TRUE(sink_.reports.empty());
    // Rejected names: a folder named .ofx does not count, only the last extension counts
    // (a.ofx.txt), and a bare name without a dot is not an OFX path.
    for (const char* other : {"a.qif", "a.csv", "ofx", "dir.ofx/file", "a.ofx.txt"})
        EXPECT_FALSE(IsOfxFilePath(other)) << other;
}

TEST_F(OfxImporterTest, UnreadableAndBrokenFilesAreShown) {
    // A file that does not exist returns 2 and gives exactly one report, whose text names the
    // file.
    EXPECT_EQ(importer_.Import(dir_ + "/missing.ofx"), 2);
    ASSERT_EQ(sink_.reports.size(), 1u);
    EXPECT_EQ(sink_.reports[0].string_id, kStringImportUnreadable);
    EXPECT_NE(sink_.reports[0].text.find("missing.ofx"), std::string::npos);

    // The header is ten lines; the statement is the eleventh.
    const struct {
        const char* what;
        std::string bytes;
        int line;
    } broken[] = {
        {"empty", "", 1},
        {"not OFX", "Date,Amount\n1/2/2024,5.00\n", 2},
        {"cut", std::string(kStatement).substr(0, 400), 11},
    };
    // Each case overwrites the same broken.ofx, so after the loop it holds the cut statement. The
    // account must still be empty after every refusal.
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        sink_.reports.clear();
        const std::string path = dir_ + "/broken.ofx";
        test::WriteFileBytes(path, b.bytes);
        EXPECT_EQ(importer_.Import(path), kOfxStatementRefused);
        ASSERT_EQ(sink_.reports.size(), 1u);
        EXPECT_EQ(sink_.reports[0].string_id, kStringImportOfxStopped);
        EXPECT_EQ(sink_.reports[0].text,
                  "broken.ofx could not be read as an OFX file: reading stopped at line " +
                      std::to_string(b.line) + ". Nothing was imported.");
        EXPECT_TRUE(account_->Transactions().empty());
    }
    // With no target account set, Import returns kInvalidHandle for the file that refused with
    // kOfxStatementRefused above.
    CAccount* none = nullptr;
    importer_.SetTargetAccount(none);
    EXPECT_EQ(importer_.Import(dir_ + "/broken.ofx"), kInvalidHandle);
}

// Pieces of statement files of our own.
std::string Trn(const std::string& fitId, const std::string& amount, const std::string& name,
                const std::string& date = "20240105") {
    // TRNTYPE follows the amount's first character: "-1.00" gives DEBIT and "2.00" gives CREDIT.
    // An empty amount reads the string's terminating null character and so gives CREDIT.
    return "<STMTTRN><TRNTYPE>" + std::string(amount[0] == '-' ? "DEBIT" : "CREDIT") +
           "<DTPOSTED>" + date + "<TRNAMT>" + amount + "<FITID>" + fitId + "<NAME>" + name +
           "</STMTTRN>";
}

// One STMTRS, without its wrapper.
std::string BankStatementOnly(const std::string& accountId, const std::string& transactions,
                              const std::string& balance = "1.00",
                              const std::string& end = "<DTEND>20240131") {
    // balance and end are pasted in as given. An empty end drops the DTEND element altogether,
    // which is the "no DTEND" case, while an empty balance leaves an empty BALAMT element. Bank ID
    // 1 and account type CHECKING are fixed.
    return "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>" + accountId +
           "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101" + end + transactions +
           "</BANKTRANLIST><LEDGERBAL><BALAMT>" + balance + "<DTASOF>20240131</LEDGERBAL></STMTRS>";
}

// A STMTTRNRS around the given STMTRS.
std::string BankWrapper(const std::string& statements) {
    // Every wrapper carries TRNUID 1 and status code 0, so a file with several wrappers repeats
    // both.
    return "<STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>" + statements +
           "</STMTTRNRS>";
}

std::string BankStatement(const std::string& accountId, const std::string& transactions,
                          const std::string& balance = "1.00",
                          const std::string& end = "<DTEND>20240131") {
    // One STMTRS in its own STMTTRNRS, the shape most tests use.
    return BankWrapper(BankStatementOnly(accountId, transactions, balance, end));
}

// Keeps kStatement's header and sign-on (everything before <CREDITCARDMSGSRSV1>) and puts a bank
// message set in place of the card statement. more is pasted after that set and before </OFX>,
// which is how a card message set comes to follow the bank one.
std::string StatementFile(const std::string& bankStatements, const std::string& more = "") {
    const std::string text = kStatement;
    return text.substr(0, text.find("<CREDITCARDMSGSRSV1>")) + "<BANKMSGSRSV1>" + bankStatements +
           "</BANKMSGSRSV1>" + more + "</OFX>";
}

// A good statement with K1 and K2 is imported and saved first. Its file bytes and online balance
// are the baseline that every faulty file must leave untouched.
TEST_F(OfxImporterTest, AStatementWithAFaultAddsNothing) {
    const std::string path = dir_ + "/statement.ofx";
    test::WriteFileBytes(path, StatementFile(BankStatement(
                                   "9", Trn("K1", "-1.00", "Shop") + Trn("K2", "2.00", "Pay"))));
    ASSERT_EQ(importer_.Import(path), 0);
    ASSERT_EQ(account_->Transactions().size(), 2u);
    ASSERT_EQ(account_->Save(), 0);
    const std::string bytes = test::ReadFileBytes(account_->GetPath());
    const Cents online = account_->GetOnlineBalance();

    // Every faulty file starts with the new, valid N1 and N2, so importing part of a file before
    // reaching its fault would raise the count above two.
    const std::string two = Trn("N1", "-3.00", "Cafe") + Trn("N2", "-4.00", "Bakery");
    const struct {
        const char* what;
        std::string file;
        std::string fault;
    } cases[] = {
        {"an unreadable TRNAMT in the last STMTTRN",
         StatementFile(BankStatement("9", two + Trn("N3", "5.00.1", "Late"))),
         "STMTTRN 3: TRNAMT 5.00.1"},
        {"no DTEND", StatementFile(BankStatement("9", two, "1.00", "")), "BANKTRANLIST: DTEND"},
        {"a STMTTRN without FITID",
         StatementFile(BankStatement("9", two + "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240106"
                                                "<TRNAMT>-1.00<NAME>Lost</STMTTRN>")),
         "STMTTRN 3: FITID"},
        {"an unreadable BALAMT", StatementFile(BankStatement("9", two, "1.00 USD")),
         "LEDGERBAL: BALAMT 1.00 USD"},
    };
    // A fault is named by its element and, where there is one, the unreadable text. STMTTRNs are
    // numbered from 1 in list order, so "STMTTRN 3" is the one after N1 and N2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.reports.clear();
        test::WriteFileBytes(path, c.file);
        EXPECT_EQ(importer_.Import(path), kOfxStatementRefused);
        EXPECT_EQ(importer_.GetImportedCount(), 0u);
        ASSERT_EQ(sink_.reports.size(), 1u);
        EXPECT_EQ(sink_.reports[0].string_id, kStrOnlineUnparsedWithText);
        EXPECT_EQ(sink_.reports[0].text, "The data could not be parsed. (" + c.fault + ")");
        EXPECT_EQ(account_->Transactions().size(), 2u);
        EXPECT_EQ(account_->GetOnlineBalance(), online);
        // The file on disk is unchanged, and saving again writes the same bytes, so the refused
        // import also left the account in memory unchanged.
        EXPECT_EQ(test::ReadFileBytes(account_->GetPath()), bytes);
        ASSERT_EQ(account_->Save(), 0);
        EXPECT_EQ(test::ReadFileBytes(account_->GetPath()), bytes);
    }
}

TEST_F(OfxImporterTest, AnEmptyBalanceIsNoBalance) {
    // The account is empty with no opening balance: a balance would set it.
    const std::string path = dir_ + "/statement.ofx";
    // A known online balance is set first, so any overwrite by the empty BALAMT would show.
    account_->SetOnlineBalance(Cents{1234});
    test::WriteFileBytes(
        path, StatementFile(
                  BankStatement("9", Trn("E1", "-1.00", "Shop") + Trn("E2", "2.00", "Pay"), "")));
    ASSERT_EQ(importer_.Import(path), 0);
    // gtest evaluates the streamed text only when the expectation fails, so reports[0] is read
    // only when a report exists.
    EXPECT_TRUE(sink_.reports.empty()) << sink_.reports[0].text;
    EXPECT_EQ(account_->Transactions().size(), 2u);
    // The empty BALAMT leaves the online balance and the opening balance as they were, while DTEND
    // still sets the download end date.
    EXPECT_EQ(account_->GetOnlineBalance(), 1234);
    EXPECT_EQ(account_->Header().GetOpeningBalance(), 0);
    EXPECT_EQ(account_->Header().GetDownloadEndDate(), "20240131");
}

TEST_F(OfxImporterTest, CountsWhatItAddsAndNotWhatWasThere) {
    const std::string path = dir_ + "/statement.ofx";
    test::WriteFileBytes(path, StatementFile(BankStatement(
                                   "9", Trn("K1", "-1.00", "Shop") + Trn("K2", "2.00", "Pay"))));
    ASSERT_EQ(importer_.Import(path), 0);
    EXPECT_EQ(importer_.GetImportedCount(), 2u);

    // K1 and K2 are already in the account. N1 to N3 share amount and name and differ only by
    // FITID, so they count as three new transactions, while the repeats are neither added nor
    // counted.
    std::string mixed = Trn("K1", "-1.00", "Shop") + Trn("K2", "2.00", "Pay");
    for (const char* id : {"N1", "N2", "N3"})
        mixed += Trn(id, "-7.00", "New");
    test::WriteFileBytes(path, StatementFile(BankStatement("9", mixed)));
    ASSERT_EQ(importer_.Import(path), 0);
    EXPECT_EQ(importer_.GetImportedCount(), 3u);
    EXPECT_EQ(account_->Transactions().size(), 5u);
    EXPECT_TRUE(sink_.reports.empty());
}

TEST_F(OfxImporterTest, TheFirstStatementIsImportedAndTheOthersAreNamed) {
    // A card message set without CURDEF, LEDGERBAL or SEVERITY. It is passed as more, so it
    // follows the two bank statements in the file.
    const std::string card =
        "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>2<STATUS><CODE>0</STATUS><CCSTMTRS>"
        "<CCACCTFROM><ACCTID>4111</CCACCTFROM>" +
        std::string("<BANKTRANLIST><DTSTART>20240101<DTEND>20240131") +
        Trn("C1", "-9.00", "Card shop") + "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS>" +
        "</CREDITCARDMSGSRSV1>";
    const std::string path = dir_ + "/two accounts.ofx";
    test::WriteFileBytes(path, StatementFile(BankStatement("111", Trn("A1", "-1.00", "First")) +
                                                 BankStatement("222", Trn("B1", "-2.00", "Other")),
                                             card));
    // Only account 111's statement is imported. The report counts the other two and lists their
    // account numbers in file order, bank statement 222 before card 4111.
    ASSERT_EQ(importer_.Import(path), 0);
    ASSERT_EQ(account_->Transactions().size(), 1u);
    EXPECT_EQ(account_->Transactions()[0]->GetOnlineId(), "A1");
    EXPECT_EQ(importer_.GetImportedCount(), 1u);
    ASSERT_EQ(sink_.reports.size(), 1u);
    EXPECT_EQ(sink_.reports[0].string_id, kStringImportMoreStatements);
    EXPECT_EQ(sink_.reports[0].text,
              "Only the first statement in two accounts.ofx was imported. The file holds 2 more, "
              "for the account numbers 222, 4111.");

    // One statement: nothing more to say.
    sink_.reports.clear();
    // A2 is a new FITID, so this run imports normally, and with a single statement in the file no
    // report is made.
    test::WriteFileBytes(path, StatementFile(BankStatement("111", Trn("A2", "-1.00", "First"))));
    ASSERT_EQ(importer_.Import(path), 0);
    EXPECT_TRUE(sink_.reports.empty());
}

// ofxstatement's writer makes the file; libofx's ofxdump reads it too.
const char kWriteScript[] = R"(import datetime, decimal, sys
from ofxstatement.ofx import OfxWriter
from ofxstatement.statement import Statement, StatementLine

def day(text):
    return datetime.datetime.strptime(text, "%Y%m%d")

statement = Statement(bank_id="121000248", account_id="0001234567", currency="USD")
statement.start_date = day("20240101")
statement.end_date = day("20240131")
statement.end_balance = decimal.Decimal("1171.50")
rows = [
    ("T1", "20240103", "-12.34", "DEBIT", None, "Caf\u00e9 & Co", "first"),
    ("T2", "20240105", "-100.00", "CHECK", "1042", "Landlord", None),
    ("T3", "20240110", "1500.00", "CREDIT", None, "Payroll", "salary"),
    ("T4", "20240131", "-0.99", "FEE", None, "Bank fee", None),
]
for fitid, posted, amount, kind, check, payee, memo in rows:
    line = StatementLine(fitid, day(posted), memo, decimal.Decimal(amount))
    line.trntype, line.check_no, line.payee = kind, check, payee
    statement.lines.append(line)
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write(OfxWriter(statement).toxml())
)";

// Runs a shell command and collects its standard output. A command that exits non-zero gives an
// empty string, as does one that popen cannot start, so callers cannot tell a failure from a
// command that printed nothing.
std::string Run(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        if (pclose(p) != 0)
            out.clear();
    }
    return out;
}

// Runs the check through the shell with all output discarded; only exit status 0 counts as
// installed.
bool Installed(const std::string& check) {
    return std::system((check + " > /dev/null 2>&1").c_str()) == 0;
}

// (FITID, amount text) in file order, as ofxdump prints them. With
// despiteErrors, also when ofxdump ends with an error after reading them
// (its SGML parser's complaints about XML).
std::vector<std::pair<std::string, std::string>> DumpedTransactions(const std::string& path,
                                                                    bool despiteErrors = false) {
    // The amount seen last is paired with the next ID line, so each transaction must print its
    // amount before its ID. An ID with no amount before it gets an empty amount text.
    std::vector<std::pair<std::string, std::string>> out;
    // Appending "; true" makes the shell exit with 0, so Run keeps the output even when ofxdump
    // exits non-zero. Without it, such an exit yields an empty list.
    std::istringstream lines(
        Run("ofxdump '" + path + "' 2> /dev/null" + (despiteErrors ? "; true" : "")));
    std::string line;
    std::string amount;
    const std::string amountLabel = "Total money amount: ";
    const std::string idLabel = "Financial institution's ID for this transaction: ";
    while (std::getline(lines, line)) {
        const std::size_t a = line.find(amountLabel);
        if (a != std::string::npos)
            amount = line.substr(a + amountLabel.size());
        const std::size_t i = line.find(idLabel);
        if (i != std::string::npos)
            out.emplace_back(line.substr(i + idLabel.size()), amount);
    }
    return out;
}

TEST_F(OfxImporterTest, StatementWrittenByOfxstatementImports) {
    // Needs python3 at /usr/bin with the ofxstatement package; without them the test is skipped
    // rather than failed.
    if (!Installed("/usr/bin/python3 -c 'import ofxstatement.ofx'"))
        GTEST_SKIP() << "ofxstatement is not installed";
    test::WriteFileBytes(dir_ + "/write.py", kWriteScript);
    const std::string path = dir_ + "/outside.ofx";
    // The script writes the statement to path; a non-zero exit stops the test before any import.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + dir_ + "/write.py' '" + path + "'").c_str()), 0);

    ASSERT_EQ(importer_.Import(path), 0);
    EXPECT_TRUE(sink_.reports.empty());
    // Indexing the register by FITID keeps the checks independent of storage order. Four distinct
    // keys show that no FITID was lost or merged.
    const auto& register_ = account_->Transactions();
    ASSERT_EQ(register_.size(), 4u);
    std::map<std::string, const CTransaction*> byId;
    for (const auto& t : register_)
        byId[t->GetOnlineId()] = t.get();
    ASSERT_EQ(byId.size(), 4u);
    // The script writes é in UTF-8, and it arrives as the single byte 0xE9, its Windows-1252 form.
    EXPECT_EQ(byId["T1"]->GetPayeeName(), "Caf\xE9 & Co");
    EXPECT_EQ(byId["T2"]->GetCheckNumber(), 1042u);
    EXPECT_TRUE(byId["T4"]->IsOutflow());
    EXPECT_FALSE(byId["T3"]->IsOutflow());
    // Only the first eight characters are compared, since the stored end date may carry more after
    // the day.
    EXPECT_EQ(account_->Header().GetDownloadEndDate().substr(0, 8), "20240131");

    // Skipping here keeps the import checks above; only the comparison with ofxdump is left out.
    if (!Installed("command -v ofxdump"))
        GTEST_SKIP() << "ofxdump (Debian package ofx) is not installed";
    const auto dumped = DumpedTransactions(path);
    ASSERT_EQ(dumped.size(), 4u);
    for (const auto& [id, amount] : dumped) {
        SCOPED_TRACE(id);
        ASSERT_EQ(byId.count(id), 1u);
        const CTransaction& t = *byId[id];
        // Amount text becomes cents by sign and digits. "-12.34" is an outflow, and 12.34 * 100
        // need not be exactly 1234 as a double, so llround gives 1234 where truncation could give
        // 1233.
        const bool negative = !amount.empty() && amount[0] == '-';
        EXPECT_EQ(t.IsOutflow(), negative);
        const std::string digits = negative ? amount.substr(1) : amount;
        EXPECT_EQ(t.GetAmount(), std::llround(std::stod(digits) * 100));
    }
}

// libofx's own sample files (Debian package libofx-doc): statements in OFX
// 1 and 2, excerpts without headers, and the inputs that once broke libofx.
// Each goes into a fresh data set; what arrives must be what ofxdump reads,
// and a file that cannot be read as a statement is said, never taken
// silently.
constexpr const char* kLibofxSamples = "/usr/share/doc/libofx-dev/ofx_sample_files";

TEST(OfxLibofxSamples, ImportLikeOfxdumpReadsThem) {
    // Skipped when the sample folder is missing. A missing ofxdump only drops the comparison, not
    // the import checks.
    if (!std::filesystem::is_directory(kLibofxSamples))
        GTEST_SKIP() << "libofx's sample files (Debian package libofx-doc) are not installed";
    const bool haveDump = Installed("command -v ofxdump");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kLibofxSamples)) {
        std::string name = entry.path().filename().string();
        const std::string ext = entry.path().extension().string();
        const bool gz = ext == ".gz";
        // For a.ofx.gz, the stem a.ofx gives the inner extension .ofx. Only OFX, XML and SGML
        // files are tried, packed or not.
        const std::string inner = gz ? entry.path().stem().extension().string() : ext;
        if (inner != ".ofx" && inner != ".xml" && inner != ".sgml")
            continue;
        SCOPED_TRACE(name);
        ++files;
        // Each sample gets its own folder and data set, so its FITIDs are never taken as repeats
        // of an earlier sample's.
        const std::string dir = test::MakeTempDir("libofx_sample");
        const std::string path = dir + "/statement.ofx";
        if (gz) {
            // Packed samples are unpacked with zcat into statement.ofx; plain ones are copied
            // under that name.
            ASSERT_EQ(
                std::system(("zcat '" + entry.path().string() + "' > '" + path + "'").c_str()), 0);
        } else {
            std::filesystem::copy_file(entry.path(), path);
        }
        std::unique_ptr<CAccounts> data;
        ASSERT_EQ(
            CAccounts::LoadInto(data, dir + "/data", DesktopLoadOptions(HeaderCipher::None())), 0);
        CAccount* account = data->GetAccountAt(0);
        CapturingSink sink;
        COFXImporter importer;
        importer.SetAccounts(data.get());
        importer.SetTargetAccount(account);
        const int result = importer.Import(path);
        const auto& imported = account->Transactions();
        // A file refused adds nothing; the caller is told.
        EXPECT_TRUE(result == 0 || (result == kOfxStatementRefused && imported.empty()));
        // A file that imported nothing must have produced at least one report.
        EXPECT_TRUE(!imported.empty() || !sink.reports.empty()) << "taken silently";
        if (!haveDump || imported.empty())
            continue;
        // One statement of a file is read, and a repeated FITID only once,
        // so what arrived is a part of what ofxdump lists.
        const auto dumped = DumpedTransactions(path);
        // An empty list means ofxdump exited non-zero or listed no transactions, which leaves
        // nothing to compare against.
        if (dumped.empty())
            continue;
        // Each imported transaction must match some dumped pair by FITID, direction and cents. A
        // FITID that ofxdump lists more than once is tried against every occurrence until one
        // fits.
        for (const auto& t : imported) {
            SCOPED_TRACE(t->GetOnlineId());
            bool found = false;
            for (const auto& [id, amount] : dumped) {
                if (id != t->GetOnlineId())
                    continue;
                const bool negative = !amount.empty() && amount[0] == '-';
                const std::string digits = negative ? amount.substr(1) : amount;
                found = t->IsOutflow() == negative &&
                        t->GetAmount() == std::llround(std::stod(digits) * 100);
                if (found)
                    break;
            }
            EXPECT_TRUE(found);
        }
    }
    // At least one sample of those types must have been found; otherwise the loop checked nothing.
    EXPECT_GT(files, 0);
}

// The import as the import command drives it: the user chose to create a
// new account in Select Account, the importer fills it, the command saves
// it. What arrived, by FITID in sorted order; what was said, as texts.
struct ImportOutcome {
    // result is Import's return value, and imported is GetImportedCount read right after it.
    int result = 0;
    std::size_t imported = 0;
    std::vector<std::string> fitIds;
    std::vector<std::string> messages;
};

ImportOutcome ImportIntoANewAccount(CAccounts& data, const std::string& accountName,
                                    const std::string& path) {
    // A fresh account under the given name, so each case starts from an empty register. Callers
    // number the names so every case gets its own account.
    CAccount& target = test::AddAccount(data, accountName);
    CapturingSink sink;
    COFXImporter importer;
    importer.SetAccounts(&data);
    // The default date layout and the decimal-point number format are set, just as the command
    // sets them.
    importer.SetDateLayout(kDefaultDateLayout);
    importer.SetNumberFormat(kNumberFormatPoint);
    importer.SetTargetAccount(&target);
    ImportOutcome outcome;
    outcome.result = importer.Import(path);
    // The account is saved even when the import was refused, and that save must succeed too.
    EXPECT_EQ(target.Save(), 0);
    outcome.imported = importer.GetImportedCount();
    for (const auto& t : target.Transactions())
        outcome.fitIds.push_back(t->GetOnlineId());
    // Sorted, so cases compare FITIDs without depending on the register's order.
    std::sort(outcome.fitIds.begin(), outcome.fitIds.end());
    for (const auto& report : sink.reports)
        outcome.messages.push_back(report.text);
    return outcome;
}

// Multi-account files: the first statement is imported; every other one is
// counted and named, in its own wrapper or beside the first in one.
TEST_F(OfxImporterTest, EveryFurtherStatementIsNamedWhereverItStands) {
    // A CCSTMTRS without LEDGERBAL. card builds one statement, and cardSet puts any number of them
    // into one CCSTMTTRNRS inside a card message set.
    const auto card = [](const std::string& accountId, const std::string& transactions) {
        return "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>" + accountId +
               "</CCACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131" + transactions +
               "</BANKTRANLIST></CCSTMTRS>";
    };
    const auto cardSet = [](const std::string& statements) {
        return "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>2<STATUS><CODE>0</STATUS>" + statements +
               "</CCSTMTTRNRS></CREDITCARDMSGSRSV1>";
    };
    // Every case imports first, with A1 and A2. other, with B1 and B2, is reused for each further
    // statement, so no B FITID may reach the register.
    const std::string first = Trn("A1", "-1.00", "First") + Trn("A2", "2.00", "Pay");
    const std::string other = Trn("B1", "-3.00", "Other") + Trn("B2", "-4.00", "Other");
    const std::string text = kStatement;
    // kStatement's header and sign-on alone, for the case whose only message set is the card one.
    const std::string header = text.substr(0, text.find("<CREDITCARDMSGSRSV1>"));
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> imported;
        std::string more;  // the message's end; empty: no message
    } cases[] = {
        {"two STMTRS in one STMTTRNRS",
         StatementFile(
             BankWrapper(BankStatementOnly("111", first) + BankStatementOnly("222", other))),
         {"A1", "A2"},
         "1 more, for the account numbers 222."},
        {"two STMTTRNRS",
         StatementFile(BankStatement("111", first) + BankStatement("222", other)),
         {"A1", "A2"},
         "1 more, for the account numbers 222."},
        {"two CCSTMTRS in one CCSTMTTRNRS",
         header + cardSet(card("4111", first) + card("4222", other)) + "</OFX>",
         {"A1", "A2"},
         "1 more, for the account numbers 4222."},
        {"beside the first, in further wrappers and in a card wrapper",
         StatementFile(
             BankWrapper(BankStatementOnly("111", first) + BankStatementOnly("222", other)) +
                 BankStatement("333", other),
             cardSet(card("4111", other) + card("4222", other))),
         {"A1", "A2"},
         "4 more, for the account numbers 222, 333, 4111, 4222."},
        {"one statement", StatementFile(BankStatement("111", first)), {"A1", "A2"}, ""},
    };
    // The cases share data_, so each one gets a new account: Imported 1, Imported 2 and so on.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_ + "/accounts.ofx";
        test::WriteFileBytes(path, c.file);
        const ImportOutcome outcome =
            ImportIntoANewAccount(*data_, "Imported " + std::to_string(++n), path);
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.fitIds, c.imported);
        EXPECT_EQ(outcome.imported, c.imported.size());
        // With no further statements there must be no message. Otherwise there is one message,
        // whose end gives the count and the account numbers in file order, for example 222 and 333
        // before the cards 4111 and 4222.
        if (c.more.empty())
            EXPECT_TRUE(outcome.messages.empty());
        else
            EXPECT_EQ(outcome.messages,
                      std::vector<std::string>{
                          "Only the first statement in accounts.ofx was imported. The file holds " +
                          c.more});
    }
}

// Files that lay a valid statement out on few lines are imported; a file
// that holds no statement this program imports says what it holds, or
// where reading it stopped, and gives kOfxStatementRefused.
TEST_F(OfxImporterTest, WhatAFileHoldsIsImportedOrSaid) {
    // The nine header fields without the blank line that ends them; cases add that line where
    // their layout needs it.
    const std::string header =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
        "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n";
    const std::string signOn =
        "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<DTSERVER>20240131<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>";
    // One bank message set with H1 and H2 on a single line.
    const std::string bank =
        "<BANKMSGSRSV1>" +
        BankStatement("111", Trn("H1", "-1.00", "Shop") + Trn("H2", "2.00", "Pay")) +
        "</BANKMSGSRSV1>";
    // An investment statement for the given account, with a stock buy I1 and a bank credit I2
    // inside INVBANKTRAN. Its FITIDs begin with I, so the ofxdump comparison below can leave them
    // out.
    const auto investment = [](const std::string& accountId) {
        return "<INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
               "<INVSTMTRS><DTASOF>20240131<CURDEF>USD\n"
               "<INVACCTFROM><BROKERID>broker.example<ACCTID>" +
               accountId +
               "</INVACCTFROM>\n"
               "<INVTRANLIST><DTSTART>20240101<DTEND>20240131\n"
               "<BUYSTOCK><INVBUY><INVTRAN><FITID>I1<DTTRADE>20240105</INVTRAN>"
               "<SECID><UNIQUEID>123456789<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10"
               "<UNITPRICE>12.50<TOTAL>-125.00<SUBACCTSEC>CASH<SUBACCTFUND>CASH</INVBUY>"
               "<BUYTYPE>BUY</BUYSTOCK>\n"
               "<INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240110<TRNAMT>50.00<FITID>I2"
               "<NAME>Deposit</STMTTRN><SUBACCTFUND>CASH</INVBANKTRAN>\n"
               "</INVTRANLIST>\n"
               "<INVBAL><AVAILCASH>100.00<MARGINBALANCE>0<SHORTBALANCE>0</INVBAL>\n"
               "</INVSTMTRS></INVSTMTTRNRS>\n";
    };
    // Wraps the given investment statements in one INVSTMTMSGSRSV1.
    const auto investments = [&](const std::string& statements) {
        return "<INVSTMTMSGSRSV1>\n" + statements + "</INVSTMTMSGSRSV1>\n";
    };
    // OFX 2, closed elements, with a UTF-8 name.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?OFX OFXHEADER=\"200\" VERSION=\"211\" "
        "SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?><OFX><SIGNONMSGSRSV1><SONRS>"
        "<STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><DTSERVER>20240131</DTSERVER>"
        "<LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1"
        "</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><STMTRS><CURDEF>USD"
        "</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>111</ACCTID><ACCTTYPE>CHECKING"
        "</ACCTTYPE></BANKACCTFROM><BANKTRANLIST><DTSTART>20240101</DTSTART><DTEND>20240131"
        "</DTEND><STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240105</DTPOSTED><TRNAMT>-1.00"
        "</TRNAMT><FITID>X1</FITID><NAME>Caf\xC3\xA9</NAME></STMTTRN></BANKTRANLIST></STMTRS>"
        "</STMTTRNRS></BANKMSGSRSV1></OFX>";
    // Lines 1-10 are the header and the blank line; 11 "<OFX>", 12 the
    // sign-on, 13 and on the statement.
    const std::string lines = header + "\r\n<OFX>\n" + signOn + "\n";
    const std::string statementStart =
        "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0</STATUS><STMTRS><CURDEF>USD"
        "<BANKACCTFROM><BANKID>1<ACCTID>111<ACCTTYPE>CHECKING</BANKACCTFROM>"
        "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131\n";

    // The message for a single investment statement; the two-statement case shows the plural form
    // listing both numbers.
    const std::string investmentSaid =
        "statement.ofx holds an investment statement (account number 7001), which this "
        "program does not import.";
    // result is the code Import must return, imported the sorted FITIDs expected in the new
    // account, and messages the report texts in order.
    const struct {
        const char* what;
        std::string file;
        int result;
        std::vector<std::string> imported;
        std::vector<std::string> messages;
    } cases[] = {
        // Valid statements, whatever their lines.
        {"no header, more after <OFX> on the first line",
         "<OFX>" + signOn + "\n" + bank + "\n</OFX>\n",
         0,
         {"H1", "H2"},
         {}},
        {"no header, all on one line", "<OFX>" + signOn + bank + "</OFX>", 0, {"H1", "H2"}, {}},
        {"the body on the line after the header, no blank line between",
         header + "<OFX>" + signOn + bank + "</OFX>",
         0,
         {"H1", "H2"},
         {}},
        {"OFX 2 on one line", xml, 0, {"X1"}, {}},
        {"OFX 2 on one line after a byte-order mark", "\xEF\xBB\xBF" + xml, 0, {"X1"}, {}},
        {"a header inside a comment",
         "<!--\r\n" + header + "-->\r\n\r\n<OFX>" + signOn + bank + "</OFX>",
         0,
         {"H1", "H2"},
         {}},
        // What is not imported is said.
        {"an investment statement",
         header + "\r\n<OFX>\n" + signOn + "\n" + investments(investment("7001")) + "</OFX>\n",
         kOfxStatementRefused,
         {},
         {investmentSaid}},
        {"two investment statements, no header, one line",
         "<OFX>" + signOn + investments(investment("7001") + investment("7002")) + "</OFX>",
         kOfxStatementRefused,
         {},
         {"statement.ofx holds 2 investment statements (account numbers 7001, 7002), which "
          "this program does not import."}},
        {"a bank statement beside an investment statement",
         header + "\r\n<OFX>\n" + signOn + "\n" + bank + "\n" + investments(investment("7001")) +
             "</OFX>\n",
         0,
         {"H1", "H2"},
         {investmentSaid}},
        {"no statement at all",
         lines + "</OFX>\n",
         kOfxStatementRefused,
         {},
         {"statement.ofx holds no bank or credit-card statement. Nothing was imported."}},
        // Files that cannot be read: where reading stopped.
        {"cut inside a tag on line 14",
         lines + statementStart + "<STMTTRN><TRNTYPE>DEBIT<DTPOS",
         kOfxStatementRefused,
         {},
         {"statement.ofx could not be read as an OFX file: reading stopped at line 14. Nothing "
          "was imported."}},
        {"a STMTTRN left open, found on line 15",
         lines + statementStart +
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1.00<FITID>H1<NAME>Shop\n"
             "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n",
         kOfxStatementRefused,
         {},
         {"statement.ofx could not be read as an OFX file: reading stopped at line 15, at "
          "</BANKTRANLIST>. Nothing was imported."}},
        {"a root that is not OFX, on line 2",
         "\n<HTML><BODY>Not found</BODY></HTML>\n",
         kOfxStatementRefused,
         {},
         {"statement.ofx could not be read as an OFX file: reading stopped at line 2, at "
          "<HTML>. Nothing was imported."}},
    };
    // Checked once; without ofxdump the comparisons are left out and only the import checks run.
    const bool haveDump = Installed("command -v ofxdump");
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_ + "/statement.ofx";
        test::WriteFileBytes(path, c.file);
        // Each case imports into a new account named by its position, which the lookup after the
        // loop relies on.
        const ImportOutcome outcome =
            ImportIntoANewAccount(*data_, "Imported " + std::to_string(++n), path);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.fitIds, c.imported);
        EXPECT_EQ(outcome.imported, c.imported.size());
        EXPECT_EQ(outcome.messages, c.messages);
        // libofx reads the same bank transactions from the files imported.
        if (haveDump && !c.imported.empty()) {
            std::vector<std::string> dumped;
            for (const auto& [id, amount] : DumpedTransactions(path, true)) {
                // ofxdump also lists the investment transactions I1 and I2, which the importer
                // does not take, so they are dropped before comparing.
                if (id[0] != 'I')
                    dumped.push_back(id);
            }
            std::sort(dumped.begin(), dumped.end());
            EXPECT_EQ(dumped, c.imported);
        }
    }
    // The name was read as UTF-8, as the XML declaration says.
    CAccount* xmlAccount = data_->FindAccountByName("Imported 4");
    ASSERT_NE(xmlAccount, nullptr);
    ASSERT_EQ(xmlAccount->Transactions().size(), 1u);
    // The two UTF-8 bytes of é are stored as the single Windows-1252 byte 0xE9.
    EXPECT_EQ(xmlAccount->Transactions()[0]->GetPayeeName(), "Caf\xE9");
}

}  // namespace
}  // namespace tallowmere::exchange
