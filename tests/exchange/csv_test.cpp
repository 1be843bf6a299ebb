// The program's CSV files: an account exported and imported back field by
// field, the rows of the layout, malformed files stopped with their line,
// transfers with their mirrors, and quoting written by Python's csv module.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exchange/csv_exporter.h"
#include "exchange/csv_importer.h"
#include "exchange/exchange_test_world.h"
#include "model/currency.h"
#include "model/paths.h"
#include "platform/atomic_file.h"

namespace tallowmere::exchange {
namespace {

using test::Day;
using test::Line;
using test::SaveCounter;

// Fixture helpers on top of the ledger test base, which provides the data set, the test folder,
// the Checking and Savings accounts and Add.
class CsvTest : public test::LedgerTest<CCSVImporter> {
  protected:
    // Imports text from a file into target with the given formats.
    int ImportText(const std::string& text, CAccount& target, int layout = 1, int format = 0,
                   CCSVImporter* out = nullptr) {
        // Always writes to in.csv. That is why the malformed-row reports below name that file as
        // their first argument.
        const std::string path = JoinPath(folder_, "in.csv");
        test::WriteFileBytes(path, text);
        CCSVImporter local(set_.get(), &target);
        // With out given, the caller's importer is used so its stop line, error and count can be
        // read afterwards. The data set and target are set on it each time, because the tests pass
        // default-constructed importers.
        CCSVImporter& importer = out ? *out : local;
        importer.SetAccounts(set_.get());
        importer.SetTargetAccount(&target);
        importer.SetDateLayout(layout);
        importer.SetNumberFormat(format);
        return importer.Import(path);
    }

    // Formats one transaction's rows as text without writing a file, using the given date layout
    // and number format.
    std::string Export(const CTransaction& t, int layout = 1, int format = 0) {
        CCSVExporter exporter(set_.get());
        exporter.SetDateLayout(layout);
        exporter.SetNumberFormat(format);
        return exporter.FormatRows(t);
    }
};

// Everything a CSV row keeps, for comparison.
void ExpectSameFields(const CTransaction& a, const CTransaction& b, bool transfer) {
    SCOPED_TRACE(a.GetPayeeName());
    // A void row is expected back with amount 0, and a check number only for types that carry one.
    const bool isVoid = (a.GetStatus() & kStatusMask) == kStatusVoid;
    // Split lines are compared only for a split that is not void. For every other transaction,
    // each of the kSplitLineCount lines must come back empty.
    const bool split = !isVoid && a.GetCategoryId() == SplitMarkerId;
    EXPECT_TRUE(IsSameDay(b.GetDate(), a.GetDate()));
    EXPECT_EQ(b.GetTypeId(), a.GetTypeId());
    EXPECT_EQ(b.GetAmount(), isVoid ? 0 : a.GetAmount());
    EXPECT_EQ(b.GetCheckNumber(), IsNumberedTypeId(a.GetTypeId()) ? a.GetCheckNumber() : 0u);
    EXPECT_EQ(b.GetPayeeName(), a.GetPayeeName());
    EXPECT_EQ(b.GetMemo(), a.GetMemo());
    EXPECT_EQ(b.GetStatus() & kStatusMask, a.GetStatus() & kStatusMask);
    EXPECT_EQ(b.GetCategoryId(), a.GetCategoryId());
    // The class is compared only when the transaction is not a split.
    if (a.GetCategoryId() != SplitMarkerId) {
        EXPECT_EQ(b.GetClassId(), a.GetClassId());
    }
    for (std::size_t i = 0; i < kSplitLineCount; ++i) {
        EXPECT_EQ(b.GetSplitCategoryId(i), split ? a.GetSplitCategoryId(i) : RecordId{});
        EXPECT_EQ(b.GetSplitClassId(i), split ? a.GetSplitClassId(i) : RecordId{});
        EXPECT_EQ(b.GetSplitAmount(i), split ? a.GetSplitAmount(i) : 0);
        EXPECT_EQ(b.GetSplitMemo(i), split ? a.GetSplitMemo(i) : "");
    }
    // The linked id must be set exactly when the caller says the transaction is a transfer.
    EXPECT_EQ(!b.GetLinkedId().IsNull(), transfer);
}

TEST_F(CsvTest, AnExportedAccountImportsBackFieldByField) {
    CTransactionTypesList& types = set_->TransactionTypes();
    // A user-defined type, so that a type outside the built-in ones also makes the round trip.
    ASSERT_EQ(types.AddSorted(std::make_unique<CTransactionType>("Standing Order", true)), 0);
    const RecordId standing = types.GetAt(types.GetCount(false) - 1, false)->GetId();

    // Worked length: the first line is 25 characters, the newline 1, and the second part 39,
    // making 65. Adding 95 copies of 'm' gives 160. The memo holds a line break, a comma and
    // quotes, all of which the CSV writer must handle.
    const std::string memo160 =
        "First line of a long memo\nsecond line, with a comma and \"quotes\" " +
        std::string(160 - 65, 'm');
    ASSERT_EQ(memo160.size(), 160u);
    const std::string payee32 = "A payee name of 32 characters xx";
    ASSERT_EQ(payee32.size(), 32u);

    // The rows cover each built-in type, a check number, each status, a void, a split with a
    // transfer line, a whole transfer to Savings, and bytes outside ASCII in payee, category and
    // memo.
    CTransaction& check = Add(*checking_, Day(2005, 3, 7), CheckTypeId, 2500, "Water & Power",
                              "Utilities", kStatusCleared);
    check.SetCheckNumber(1042);
    Add(*checking_, Day(2005, 3, 8), WithdrawalTypeId, 1250, "Joe's \"Deli\", Downtown",
        "Dining/Business", kStatusReconciled);
    Add(*checking_, Day(2005, 3, 9), DepositTypeId, 100000, payee32,
        "Income:Salary and Wages/Personal", kStatusOpen, memo160);
    Add(*checking_, Day(2005, 3, 10), ChargeTypeId, 3000, "Bookshop", "Education");
    Add(*checking_, Day(2005, 3, 11), PaymentTypeId, 4000, "Card payment", "/Personal");
    Add(*checking_, Day(2005, 3, 12), AtmTypeId, 6000, "Cash");
    Add(*checking_, Day(2005, 3, 13), EftTypeId, 7000, "Rent", "Household");
    Add(*checking_, Day(2005, 3, 14), standing, 1500, "Gym", "Recreation");
    Add(*checking_, Day(2005, 3, 15), WithdrawalTypeId, 1250, "Shop", "Groceries", kStatusVoid);
    Add(*checking_, Day(2005, 3, 16), WithdrawalTypeId, 10000, "Market", "", kStatusCleared,
        "weekly",
        {{"Groceries", 6000, "food"},
         {"Household/Personal", 3000, ""},
         {"[Savings]", 1000, "put aside"}});
    Add(*checking_, Day(2005, 3, 17), WithdrawalTypeId, 20000, "Transfer", "[Savings]");
    Add(*checking_, Day(2005, 3, 18), DepositTypeId, 999, "Caf\xE9 M\xFCller \x80",
        "Auto:Fuel/Business", kStatusOpen, "\xC4rger \xDF");

    struct Formats {
        int layout, numberFormat;
    };
    // Each pair of date layout and number format gets its own target account, "Import N". That
    // keeps the rounds from mixing, while the mirrors in Savings accumulate.
    for (const Formats f : {Formats{1, 0}, Formats{3, 1}, Formats{0, 0}, Formats{5, 1}}) {
        SCOPED_TRACE("layout " + std::to_string(f.layout));
        const std::string name = "Import " + std::to_string(f.layout);
        CAccount* target = &test::AddAccount(*set_, name);
        const std::string path = JoinPath(folder_, name + ".csv");
        CCSVExporter exporter(set_.get());
        exporter.SetDateLayout(f.layout);
        exporter.SetNumberFormat(f.numberFormat);
        ASSERT_EQ(exporter.ExportAccount(path, *checking_), 0);
        // The row of the long memo is far longer than 256 characters.
        const std::string file = test::ReadFileBytes(path);
        std::size_t longest = 0;
        // Walks the CRLF-terminated lines: e is where the terminator starts and the next line
        // begins at e + 2. A last line without a terminator is not measured.
        for (std::size_t b = 0, e; (e = file.find("\r\n", b)) != std::string::npos; b = e + 2)
            longest = std::max(longest, e - b);
        EXPECT_GT(longest, 256u);

        // Expects two new Savings entries: one from the Market split's [Savings] line and one from
        // the Transfer row.
        const std::size_t savingsBefore = savings_->Transactions().size();
        CCSVImporter importer(set_.get(), target);
        importer.SetDateLayout(f.layout);
        importer.SetNumberFormat(f.numberFormat);
        {
            SaveCounter counter;
            ASSERT_EQ(importer.Import(path), 0);
            // The two mirrors in Savings: one save at the end.
            EXPECT_EQ(counter.saves, 1);
        }
        EXPECT_EQ(importer.GetFormatError(), 0);
        // Every exported transaction comes back as exactly one, including the void and the split.
        EXPECT_EQ(importer.GetImportedCount(), checking_->Transactions().size());
        // The account name is the file's name without .csv, which here is the target's name.
        EXPECT_EQ(importer.GetAccountName(), name);
        EXPECT_EQ(savings_->Transactions().size(), savingsBefore + 2);
        // The import itself saved only Savings, so the target is saved here before the folder is
        // reloaded.
        ASSERT_EQ(target->Save(), 0);

        // What the files hold now.
        auto reloaded = test::LoadDataSet(folder_);
        const CAccount& back = test::NamedAccount(*reloaded, name);
        ASSERT_EQ(back.Transactions().size(), checking_->Transactions().size());
        for (std::size_t i = 0; i < back.Transactions().size(); ++i) {
            const CTransaction& a = *checking_->Transactions()[i];
            // Only the Transfer row counts as a transfer here. The Market split's transfer sits on
            // a split line and is checked below.
            ExpectSameFields(a, *back.Transactions()[i],
                             a.GetCategoryId() == savings_->Header().GetId());
        }
        EXPECT_EQ(test::NamedAccount(*reloaded, "Savings").Transactions().size(),
                  savingsBefore + 2);
        // The split line's transfer has its mirror too.
        const CTransaction& market = *back.Transactions()[9];
        EXPECT_FALSE(market.GetSplitLinkedId(2).IsNull());
    }
}

TEST_F(CsvTest, WritesTheRowsOfTheLayout) {
    const CTransaction& shop =
        Add(*checking_, Day(2005, 3, 7), WithdrawalTypeId, 1250, "Shop", "Dining", kStatusVoid);
    // Eight fields: date, type or check number, payee, category, memo, status, split amount,
    // amount. A void prefixes the payee with the marker, leaves status empty and writes amount 0.
    EXPECT_EQ(Export(shop),
              "\"3/7/2005\",\"W/D\",\"**Void**Shop\",\"Dining\",\"\",\"\",\"\",\"0\"\r\n");

    const CTransaction& split =
        Add(*checking_, Day(2005, 3, 8), WithdrawalTypeId, 10000, "Market", "", kStatusCleared, "",
            {{"Groceries", 6000, ""}, {"Household", 3000, "soap"}});
    // Split rows carry only category, memo and the split amount. Worked remainder: 10000 − 6000 −
    // 3000 = 1000 cents, written as a last row with no category, -10.00.
    const std::string rows =
        "\"3/8/2005\",\"W/D\",\"Market\",\"--SPLIT--\",\"\",\"Cleared\",\"\",\"-100.00\"\r\n"
        "\"\",\"\",\"\",\"Groceries\",\"\",\"\",\"-60.00\",\"\"\r\n"
        "\"\",\"\",\"\",\"Household\",\"soap\",\"\",\"-30.00\",\"\"\r\n"
        "\"\",\"\",\"\",\"\",\"\",\"\",\"-10.00\",\"\"\r\n";
    EXPECT_EQ(Export(split), rows);
    const std::string comma =
        "\"8/3/05\",\"W/D\",\"Market\",\"--SPLIT--\",\"\",\"Cleared\",\"\",\"-100,00\"\r\n";
    // Layout 2 with number format 1 writes day/month/two-digit year and a decimal comma. Only the
    // first row is compared.
    EXPECT_EQ(Export(split, 2, 1).substr(0, comma.size()), comma);

    // The rows read back as the withdrawal with three lines, the rest as
    // a line of its own.
    CAccount& target = test::AddAccount(*set_, "Target");
    ASSERT_EQ(ImportText(rows, target), 0);
    ASSERT_EQ(target.Transactions().size(), 1u);
    const CTransaction& t = *target.Transactions()[0];
    EXPECT_EQ(t.GetTypeId(), WithdrawalTypeId);
    EXPECT_EQ(t.GetAmount(), 10000);
    EXPECT_EQ(t.GetCategoryId(), SplitMarkerId);
    EXPECT_EQ(t.GetSplitAmount(0), 6000);
    EXPECT_EQ(t.GetSplitAmount(1), 3000);
    EXPECT_EQ(t.GetSplitMemo(1), "soap");
    EXPECT_EQ(t.GetSplitAmount(2), 1000);
    EXPECT_TRUE(t.GetSplitCategoryId(2).IsNull());
    EXPECT_EQ(t.GetSplitAmount(3), 0);

    // A check writes its number, a payee its quotes doubled.
    CTransaction& check = Add(*checking_, Day(2005, 3, 9), CheckTypeId, 500, "Joe's \"Deli\"", "",
                              kStatusReconciled, "two\r\nlines");
    // A check number above the largest signed 32-bit value is still written in full. The memo's
    // CRLF is written as a vertical tab, and the payee's quotes are doubled.
    check.SetCheckNumber(4000000000u);
    EXPECT_EQ(Export(check),
              "\"3/9/2005\",\"4000000000\",\"Joe's \"\"Deli\"\"\",\"\",\"two\vlines\","
              "\"Reconciled\",\"\",\"-5.00\"\r\n");
}

TEST_F(CsvTest, ReadsTypesAndDirections) {
    struct Case {
        const char* kind;
        const char* amount;
        RecordId type;
        Cents stored;
        std::uint32_t check;
    };
    // The type field and the amount's sign decide the stored type, and the stored amount is always
    // positive. A number becomes a check with that number. An empty or unknown field is a
    // withdrawal when negative and a deposit otherwise, zero included; "3" reads as 300 cents.
    const Case cases[] = {
        {"Dep", "-5.00", WithdrawalTypeId, 500, 0},  // a negative deposit goes out
        {"Dep", "5.00", DepositTypeId, 500, 0},
        {"W/D", "5.00", DepositTypeId, 500, 0},  // a positive withdrawal comes in
        {"W/D", "-5.00", WithdrawalTypeId, 500, 0},
        {"Chrg", "-1.00", ChargeTypeId, 100, 0},
        {"Charge", "-1.00", ChargeTypeId, 100, 0},  // by the type's name
        {"Pymt", "1.00", PaymentTypeId, 100, 0},
        {"Payment", "1.00", PaymentTypeId, 100, 0},
        {"ATM", "-2.00", AtmTypeId, 200, 0},
        {"EFT", "-2.00", EftTypeId, 200, 0},
        {"eft", "-2.00", WithdrawalTypeId, 200, 0},  // keywords keep their case
        {"1042", "-25.00", CheckTypeId, 2500, 1042},
        {"", "-25.00", WithdrawalTypeId, 2500, 0},
        {"", "0.00", DepositTypeId, 0, 0},
        {"Unknown", "3", DepositTypeId, 300, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh account per case, so each holds only its one row.
        CAccount& target = test::AddAccount(*set_, "Types " + std::to_string(++n));
        const std::string row = std::string("\"3/7/2005\",\"") + c.kind +
                                "\",\"P\",\"\",\"\",\"\",\"\",\"" + c.amount + "\"\r\n";
        ASSERT_EQ(ImportText(row, target), 0) << row;
        ASSERT_EQ(target.Transactions().size(), 1u) << row;
        const CTransaction& t = *target.Transactions()[0];
        EXPECT_EQ(t.GetTypeId(), c.type) << row;
        EXPECT_EQ(t.GetAmount(), c.stored) << row;
        EXPECT_EQ(t.GetCheckNumber(), c.check) << row;
    }
}

TEST_F(CsvTest, AFileWithAMalformedRowImportsNothingAndNamesTheLine) {
    const std::string good = "\"3/7/2005\",\"W/D\",\"Good\",\"\",\"\",\"\",\"\",\"-1.00\"\r\n";
    const std::string splitHead =
        "\"3/8/2005\",\"W/D\",\"Split\",\"--SPLIT--\",\"\",\"\",\"\",\"-100.00\"\r\n";
    // Builds a split row: amount in the split-amount field (seventh), category optional, all other
    // fields empty.
    const auto splitRow = [](const std::string& amount, const std::string& category = "") {
        return "\"\",\"\",\"\",\"" + category + "\",\"\",\"\",\"" + amount + "\",\"\"\r\n";
    };
    std::string tenLines;
    for (int i = 0; i < 10; ++i)
        tenLines += splitRow("-9.00", "Dining");
    // Builds a transaction row with the given status and amount and an empty type.
    const auto row = [](const std::string& status, const std::string& amount) {
        return "\"3/7/2005\",\"\",\"P\",\"\",\"\",\"" + status + "\",\"\",\"" + amount + "\"\r\n";
    };
    struct Case {
        std::string name, text;
        std::size_t line;  // 0: imports whole
        int expected;      // the text of what the line should hold
        std::size_t imported;
    };
    const int kRow = kStringExpectCsvRow;
    const int kSplits = kStringExpectSplitRows;
    // In the formats of these imports: mm/dd/yyyy and 1,000.00.
    const auto expectedText = [](int id) {
        if (id == kStringExpectDate)
            return FormatText(LoadString1252(id), {std::string("mm/dd/yyyy")});
        if (id == kStringExpectAmount)
            return FormatText(LoadString1252(id), {std::string("1,000.00")});
        return LoadString1252(id);
    };
    const std::vector<Case> cases = {
        {"fewer fields", good + "\"3/7/2005\",\"W/D\",\"P\"\r\n", 2, kRow, 0},
        {"lower-case status", good + row("cleared", "1"), 2, kStringExpectStatus, 0},
        {"bad date", good + "\r\n\"13/45/2005\",\"\",\"P\",\"\",\"\",\"\",\"\",\"1\"\r\n", 3,
         kStringExpectDate, 0},
        {"empty amount", good + row("", ""), 2, kStringExpectAmount, 0},
        {"an amount without a number", good + row("", "abc"), 2, kStringExpectAmount, 0},
        {"a decimal comma", good + row("", "-405,00"), 2, kStringExpectAmount, 0},
        {"check number too large",
         good + "\"3/7/2005\",\"99999999999\",\"P\",\"\",\"\",\"\",\"\",\"1\"\r\n", 2, kRow, 0},
        {"unclosed quote", good + "\"3/7/2005\",\"\",\"P\",\"\",\"\",\"\",\"\",\"1", 2, kRow, 0},
        {"a bank's header line", "Date,Description,Amount\r\n" + good, 1, kRow, 0},
        {"ten lines and the remainder", splitHead + tenLines + splitRow("-10.00") + good, 0, 0, 2},
        {"an eleventh line", good + splitHead + tenLines + splitRow("-10.00", "Dining"), 13,
         kSplits, 0},
        {"an eleventh row beyond the amount", good + splitHead + tenLines + splitRow("-11.00"), 13,
         kSplits, 0},
        {"overshooting lines", good + splitHead + splitRow("-60.00") + splitRow("-60.00") + good, 4,
         kSplits, 0},
        {"lines that never add up", good + splitHead + splitRow("-60.00"), 4, kSplits, 0},
        {"a split row without its amount", good + splitHead + splitRow(""), 3, kStringExpectAmount,
         0},
        {"a split amount with three places", good + splitHead + splitRow("-100.000"), 3,
         kStringExpectAmount, 0},
        {"a transaction row as split row", good + splitHead + good, 3, kStringExpectAmount, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccount& target = test::AddAccount(*set_, "Malformed " + std::to_string(++n));
        const std::size_t categories = set_->Categories().GetCount(true);
        test::RecordingSink sink;
        CCSVImporter importer;
        // A refused file still returns 0 from ImportText. The refusal shows only through
        // GetFormatError, GetStopLine and the report.
        EXPECT_EQ(ImportText(c.text, target, 1, 0, &importer), 0);
        EXPECT_EQ(target.Transactions().size(), c.imported);
        EXPECT_EQ(importer.GetImportedCount(), c.imported);
        EXPECT_EQ(importer.GetFormatError(), c.line == 0 ? 0 : kCsvRowMalformed);
        EXPECT_EQ(importer.GetStopLine(), c.line);
        EXPECT_EQ(sink.Has(kStringImportRefused), c.line != 0);
        if (c.line != 0) {
            // Not even the split rows' category before the fault was made.
            EXPECT_EQ(set_->Categories().GetCount(true), categories);
            // Exactly one report, with three arguments: the file name, the stop line and the text
            // of what that line should hold.
            ASSERT_EQ(sink.reports.size(), 1u);
            const ErrorReport& r = sink.reports[0];
            ASSERT_EQ(r.args.size(), 3u);
            EXPECT_EQ(r.args[0], FormatArg(std::string("in.csv")));
            EXPECT_EQ(r.args[1], FormatArg(static_cast<std::int64_t>(c.line)));
            EXPECT_EQ(r.args[2], FormatArg(expectedText(c.expected))) << r.text;
        }
    }
}

TEST_F(CsvTest, TransferTextsMakeMirrorsAndAccounts) {
    CAccount& target = test::AddAccount(*set_, "Own");
    const auto row = [](const char* kind, const char* category, const char* amount) {
        return std::string("\"3/7/2005\",\"") + kind + "\",\"P\",\"" + category +
               "\",\"\",\"\",\"\",\"" + amount + "\"\r\n";
    };
    // Rows: one deposit naming the target itself, forty to [Savings], one to [savings] in lower
    // case, and one to an account that does not exist yet.
    std::string text = row("Dep", "[Own]", "50.00");  // the opening-balance record of others
    for (int i = 0; i < 40; ++i)
        text += row("W/D", "[Savings]", "-1.00");
    text += row("Dep", "[savings]", "7.00");
    text += row("W/D", "[Brand New]", "-3.00");

    // Savings keeps another currency: its mirrors hold converted amounts.
    auto currency = std::make_unique<CCurrencyItem>("OHF");
    // Rate 2.0 on the currency Savings now uses. Worked: each 1.00 withdrawal mirrors as a
    // 200-cent deposit, and the 7.00 deposit as a 1400-cent withdrawal.
    const CurrencyId ohf = set_->Currencies().NewCurrencyId();
    currency->SetCurrencyId(ohf);
    currency->SetRate(2.0);
    ASSERT_EQ(set_->Currencies().AddUniqueAndSave(currency), 0);
    savings_->Header().SetCurrencyId(ohf);

    const std::size_t savingsBefore = savings_->Transactions().size();
    // Never picks an account. It only counts how often the importer reports that the accounts
    // changed; one is expected, for Brand New.
    struct Changes : CImporter::MTargetChooser {
        CAccount* ChooseImportAccount(CAccounts&, std::string_view) override { return nullptr; }
        void AccountsChanged() override { ++changes; }
        int changes = 0;
    } chooser;
    CCSVImporter importer;
    importer.SetTargetChooser(&chooser);
    {
        SaveCounter counter;
        ASSERT_EQ(ImportText(text, target, 1, 0, &importer), 0);
        // Savings and the new account, once each.
        EXPECT_EQ(counter.saves, 2);
    }
    EXPECT_EQ(chooser.changes, 1);
    // 43 = 1 + 40 + 1 + 1. Every row is kept, including the one naming the account itself.
    ASSERT_EQ(target.Transactions().size(), 43u);
    // No transfer of the account into itself.
    const CTransaction& opening = *target.Transactions()[0];
    EXPECT_TRUE(opening.GetCategoryId().IsNull());
    EXPECT_TRUE(opening.GetLinkedId().IsNull());
    EXPECT_EQ(opening.GetAmount(), 5000);

    // The mirrors point the other way, each linked to its side.
    ASSERT_EQ(savings_->Transactions().size(), savingsBefore + 41);
    int deposits = 0, withdrawals = 0;
    // Only entries whose category is the target are mirrors. Each must link to its target entry,
    // and that entry must link back.
    for (const auto& m : savings_->Transactions()) {
        if (m->GetCategoryId() != target.Header().GetId())
            continue;
        (m->GetTypeId() == DepositTypeId ? deposits : withdrawals) += 1;
        EXPECT_EQ(m->GetAmount(), m->GetTypeId() == DepositTypeId ? 200 : 1400);
        const CTransaction* side = target.FindTransactionById(m->GetLinkedId());
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(side->GetLinkedId(), m->GetId());
    }
    EXPECT_EQ(deposits, 40);
    EXPECT_EQ(withdrawals, 1);

    // The new account is in the folder with its mirror.
    ASSERT_EQ(target.Save(), 0);
    auto reloaded = test::LoadDataSet(folder_);
    const CAccount& made = test::NamedAccount(*reloaded, "Brand New");
    ASSERT_EQ(made.Transactions().size(), 1u);
    EXPECT_EQ(made.Transactions()[0]->GetAmount(), 300);
    EXPECT_EQ(test::NamedAccount(*reloaded, "Savings").Transactions().size(), savingsBefore + 41);
}

TEST_F(CsvTest, VoidsComeBackAsVoids) {
    const CTransaction& shop =
        Add(*checking_, Day(2005, 3, 7), CheckTypeId, 1250, "Shop", "", kStatusVoid);
    // Voided checks must keep their number through export and import, not only their payee and
    // status.
    const_cast<CTransaction&>(shop).SetCheckNumber(7);
    CAccount& target = test::AddAccount(*set_, "Voids");
    ASSERT_EQ(ImportText(Export(shop), target), 0);
    ASSERT_EQ(target.Transactions().size(), 1u);
    const CTransaction& t = *target.Transactions()[0];
    // The payee comes back without the void marker the exporter puts in front of it.
    EXPECT_EQ(t.GetPayeeName(), "Shop");
    EXPECT_EQ(t.GetStatus() & kStatusMask, kStatusVoid);
    EXPECT_EQ(t.GetAmount(), 0);
    EXPECT_EQ(t.GetTypeId(), CheckTypeId);
    EXPECT_EQ(t.GetCheckNumber(), 7u);
}

TEST_F(CsvTest, FilesThatCannotBeReadAreReported) {
    CCSVImporter importer(set_.get(), checking_);
    test::RecordingSink sink;
    // A missing file returns 2 and reports that it cannot be read.
    EXPECT_EQ(importer.Import(JoinPath(folder_, "missing.csv")), 2);
    EXPECT_TRUE(sink.Has(kStringImportUnreadable));
    // An empty file holds nothing to import.
    test::WriteFileBytes(JoinPath(folder_, "empty.csv"), "");
    EXPECT_EQ(importer.Import(JoinPath(folder_, "empty.csv")), 0);
    EXPECT_EQ(importer.GetImportedCount(), 0u);
    EXPECT_EQ(importer.GetFormatError(), 0);
    // The name comes from the file name even when the file holds no rows.
    EXPECT_EQ(importer.GetAccountName(), "empty");

    // An account that a transfer text names but that cannot get its file
    // stops the import there.
    test::WriteFileBytes(JoinPath(folder_, "Clash.wqm"), "x");
    const std::string good = "\"3/7/2005\",\"\",\"P\",\"\",\"\",\"\",\"\",\"1\"\r\n";
    const std::string clash = "\"3/7/2005\",\"\",\"P\",\"[Clash]\",\"\",\"\",\"\",\"1\"\r\n";
    CAccount& target = test::AddAccount(*set_, "Clashing");
    // Unlike a malformed row, this failure is returned by Import. Even the good row before it is
    // not kept, and the stop line is 2.
    EXPECT_EQ(ImportText(good + clash + good, target, 1, 0, &importer), kAccountFileFailed);
    EXPECT_EQ(target.Transactions().size(), 0u);
    EXPECT_EQ(importer.GetFormatError(), kAccountFileFailed);
    EXPECT_EQ(importer.GetStopLine(), 2u);
    ASSERT_TRUE(sink.Has(kStringImportRefused));
    EXPECT_EQ(sink.reports.back().args[2], FormatArg(LoadString1252(kStringExpectAccountFile)));

    // Without a target in the data set nothing is added.
    CAccount stranger;
    // An account outside the data set is refused as a target, and nothing is added to it.
    CCSVImporter lost(set_.get(), &stranger);
    test::WriteFileBytes(JoinPath(folder_, "one.csv"), good);
    EXPECT_EQ(lost.Import(JoinPath(folder_, "one.csv")), kNoImportTarget);
    EXPECT_TRUE(stranger.Transactions().empty());
}

// Rows that Python's csv module writes, in UTF-8, with its own quoting.
TEST_F(CsvTest, ReadsQuotingWrittenByPythonsCsvModule) {
    // Skipped when python3 cannot import its csv module.
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::string script = JoinPath(folder_, "write.py");
    const std::string out = JoinPath(folder_, "python.csv");
    // Writes the four rows three times: minimal quoting with CRLF ends, then all fields quoted
    // with LF, then all quoted with CR. Every value is a string, so the QUOTE_NONNUMERIC writer
    // quotes them all.
    test::WriteFileBytes(script, R"(import csv, sys
rows = [
    ["3/7/2005", "W/D", "Joe's " + '"Deli"', "Dining", 'memo, with "quotes"', "", "", "-12.50"],
    ["3/8/2005", "Dep", "Caf\u00e9 M\u00fcller", "", "line one\nline two", "Cleared", "", "20.00"],
    ["3/9/2005", "", "Comma, Inc.", "Food:Lunch/Work", "", "", "", "-1,234.56"],
    ["3/10/2005", "1001", "  padded  ", "", "\r\nleading break", "Reconciled", "", "-3"],
]
with open(sys.argv[1], "w", newline="", encoding="utf-8") as f:
    csv.writer(f).writerows(rows)
    csv.writer(f, quoting=csv.QUOTE_ALL, lineterminator="\n").writerows(rows)
    csv.writer(f, quoting=csv.QUOTE_NONNUMERIC, lineterminator="\r").writerows(rows)
)");
    ASSERT_EQ(std::system(("python3 " + script + " " + out).c_str()), 0);

    CAccount& target = test::AddAccount(*set_, "Python");
    CCSVImporter importer(set_.get(), &target);
    ASSERT_EQ(importer.Import(out), 0);
    EXPECT_EQ(importer.GetFormatError(), 0);
    // 12 = 4 rows × 3 writers.
    ASSERT_EQ(target.Transactions().size(), 12u);
    RecordId lunch, work;
    // Parses the category text into category and class ids to compare against.
    ASSERT_EQ(resolver_.ParseCategoryText("Food:Lunch/Work", lunch, &work), 0);
    {
        // Register order is by date: each writer's rows fall on the same days.
        std::vector<const CTransaction*> byDay[4];
        for (const auto& t : target.Transactions())
            byDay[DateFields::FromPalmTime(t->GetDate()).day - 7].push_back(t.get());
        for (const auto& day : byDay)
            ASSERT_EQ(day.size(), 3u);
        for (const CTransaction* t : byDay[0]) {
            EXPECT_EQ(t->GetPayeeName(), "Joe's \"Deli\"");
            EXPECT_EQ(t->GetMemo(), "memo, with \"quotes\"");
            // "-12.50" on a W/D row is stored as a withdrawal of 1250 cents.
            EXPECT_EQ(t->GetAmount(), 1250);
            EXPECT_EQ(t->GetTypeId(), WithdrawalTypeId);
        }
        for (const CTransaction* t : byDay[1]) {
            EXPECT_EQ(t->GetPayeeName(), "Caf\xE9 M\xFCller");
            EXPECT_EQ(t->GetMemo(), "line one\nline two");
            EXPECT_EQ(t->GetStatus() & kStatusMask, kStatusCleared);
        }
        for (const CTransaction* t : byDay[2]) {
            EXPECT_EQ(t->GetPayeeName(), "Comma, Inc.");
            EXPECT_EQ(t->GetCategoryId(), lunch);
            EXPECT_EQ(t->GetClassId(), work);
            // The thousands separator is accepted: "-1,234.56" becomes 123456 cents.
            EXPECT_EQ(t->GetAmount(), 123456);
        }
        for (const CTransaction* t : byDay[3]) {
            EXPECT_EQ(t->GetTypeId(), CheckTypeId);
            EXPECT_EQ(t->GetCheckNumber(), 1001u);
            // The field's leading CRLF comes back as one line feed. "-3" without decimals is 300
            // cents.
            EXPECT_EQ(t->GetMemo(), "\nleading break");
            EXPECT_EQ(t->GetAmount(), 300);
        }
    }
}

}  // namespace
}  // namespace tallowmere::exchange
