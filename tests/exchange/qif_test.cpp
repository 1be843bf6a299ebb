// QIF files: an account exported and imported back field by field, the lines
// of a record, the headers and lists a file may hold, account blocks and the
// chooser, signs and types, and files cut short or malformed, which import
// nothing and name their line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exchange/exchange_test_world.h"
#include "exchange/qif_exporter.h"
#include "exchange/qif_importer.h"
#include "exchange/transfer_links.h"
#include "model/paths.h"
#include "platform/atomic_file.h"

namespace tallowmere::exchange {
namespace {

using test::Day;
using test::ExpectLinked;
using test::FakeChooser;
using test::Line;
using test::SaveCounter;

// Fixture for these tests. Its helpers write a file into the test folder and run the importer or
// exporter on it against the data set set_. chooser_ answers, or cancels, the importer's questions
// about accounts and records each name it is asked for. sink_ holds the reports the tests read
// back after each run.
class QifTest : public test::LedgerTest<CQIFImporter> {
  protected:
    // Imports text from a file into target (may be null) with the formats.
    int Import(const std::string& text, CAccount* target, CQIFImporter* out = nullptr,
               int layout = 1, int format = 0) {
        // Every import reads this one name, and the reports carry it as their first argument, so
        // the tests compare args[0] with "Bank File.qif".
        const std::string path = JoinPath(folder_, "Bank File.qif");
        test::WriteFileBytes(path, text);
        CQIFImporter local;
        // When the caller passes its own importer, that importer is the one used. The test can
        // then read its counts, stop line and format error after the run.
        CQIFImporter& importer = out ? *out : local;
        importer.SetAccounts(set_.get());
        importer.SetTargetAccount(target);
        importer.SetDateLayout(layout);
        importer.SetNumberFormat(format);
        // A chooser the caller already set on its importer is kept. Otherwise chooser_ is
        // installed, so chooser_.asked lists every account name the import asks about.
        if (!importer.GetTargetChooser())
            importer.SetTargetChooser(&chooser_);
        // The result is 0 even when the file holds a fault, because such faults are read through
        // GetFormatError. An unreadable path gives 2.
        return importer.Import(path);
    }

    // Exports only t, written as if from checking_. It returns the raw bytes so the tests can
    // compare the exact text, CR LF line ends included.
    std::string Export(const CTransaction& t, int layout = 1, int format = 0) {
        const std::string path = JoinPath(folder_, "one.qif");
        CQIFExporter exporter;
        exporter.SetAccounts(set_.get());
        exporter.SetDateLayout(layout);
        exporter.SetNumberFormat(format);
        // A one-element array, so ExportTransactions writes a single record after the header.
        const CTransaction* list[] = {&t};
        EXPECT_EQ(exporter.ExportTransactions(path, *checking_, list), 0);
        return test::ReadFileBytes(path);
    }

    // The tests give each loop row its own name, so the rows never share an account.
    CAccount& Fresh(const std::string& name) { return test::AddAccount(*set_, name); }

    FakeChooser chooser_;
    test::RecordingSink sink_;
};

// Expects exactly one transaction. On an empty account it returns a default-built static
// transaction, so the checks after it fail plainly instead of dereferencing nothing.
const CTransaction& Only(const CAccount& account) {
    EXPECT_EQ(account.Transactions().size(), 1u) << account.GetName();
    static const CTransaction none;
    return account.Transactions().empty() ? none : *account.Transactions().front();
}

// ------------------------------------------------------------- round trip

// What QIF keeps of a transaction: payment and charge types, and a numbered
// type with number 0, come back by the amount's sign.
RecordId TypeAfterRoundTrip(const CTransaction& t) {
    // Traces: a check numbered 1042 stays a check. A check numbered 0 falls through and, as an
    // outflow, becomes a withdrawal. Deposits and payments, which are not outflows, come back as
    // deposits. ATM and EFT keep their type. A charge becomes a withdrawal.
    const RecordId type = t.GetTypeId();
    if (IsNumberedTypeId(type) && t.GetCheckNumber() != 0)
        return CheckTypeId;
    if (!IsOutflowTypeId(type))
        return DepositTypeId;
    if (type == AtmTypeId || type == EftTypeId)
        return type;
    return WithdrawalTypeId;
}

// Compares a, as held before export, with b, as read back. transfer says whether b must be linked
// to a mirror in another account.
void ExpectSameFields(const CTransaction& a, const CTransaction& b, bool transfer) {
    SCOPED_TRACE(a.GetPayeeName());
    // A void is exported with T0 and an empty L line, so its amount returns as 0. A voided split
    // also loses its split marker and comes back with no category.
    const bool isVoid = (a.GetStatus() & kStatusMask) == kStatusVoid;
    const bool split = !isVoid && a.GetCategoryId() == SplitMarkerId;
    // Compared by day only, since a QIF date line carries no time of day.
    EXPECT_TRUE(IsSameDay(b.GetDate(), a.GetDate()));
    EXPECT_EQ(b.GetTypeId(), TypeAfterRoundTrip(a));
    EXPECT_EQ(b.GetAmount(), isVoid ? 0 : a.GetAmount());
    // Only numbered types keep their number through the file; every other type reads back 0.
    EXPECT_EQ(b.GetCheckNumber(), IsNumberedTypeId(a.GetTypeId()) ? a.GetCheckNumber() : 0u);
    EXPECT_EQ(b.GetPayeeName(), a.GetPayeeName());
    EXPECT_EQ(b.GetMemo(), a.GetMemo());
    EXPECT_EQ(b.GetStatus() & kStatusMask, a.GetStatus() & kStatusMask);
    EXPECT_EQ(b.GetCategoryId(),
              isVoid && a.GetCategoryId() == SplitMarkerId ? RecordId{} : a.GetCategoryId());
    EXPECT_EQ(b.GetClassId(), a.GetClassId());
    // The lines of a, then one for what they do not cover.
    Cents covered = 0;
    std::size_t lines = 0;
    // Lines with a zero amount are not written, so b's lines are a's non-zero lines packed from
    // slot 0 in the same order.
    for (std::size_t i = 0; split && i < kSplitLineCount; ++i) {
        if (a.GetSplitAmount(i) == 0)
            continue;
        EXPECT_EQ(b.GetSplitCategoryId(lines), a.GetSplitCategoryId(i));
        EXPECT_EQ(b.GetSplitClassId(lines), a.GetSplitClassId(i));
        EXPECT_EQ(b.GetSplitAmount(lines), a.GetSplitAmount(i));
        EXPECT_EQ(b.GetSplitMemo(lines), a.GetSplitMemo(i));
        covered += a.GetSplitAmount(i);
        ++lines;
    }
    // Worked case: the Hardware split has lines of 6000 and 3000 against 10000. That leaves 1000
    // uncovered, which comes back as one extra line with no category.
    if (split && covered != a.GetAmount()) {
        EXPECT_TRUE(b.GetSplitCategoryId(lines).IsNull());
        EXPECT_EQ(b.GetSplitAmount(lines), a.GetAmount() - covered);
        ++lines;
    }
    // Every slot past the written lines must be empty.
    for (std::size_t i = lines; i < kSplitLineCount; ++i) {
        EXPECT_TRUE(b.GetSplitCategoryId(i).IsNull());
        EXPECT_EQ(b.GetSplitAmount(i), 0);
        EXPECT_EQ(b.GetSplitMemo(i), "");
    }
    EXPECT_EQ(!b.GetLinkedId().IsNull(), transfer);
}

TEST_F(QifTest, AnExportedAccountImportsBackFieldByField) {
    // 160 is the longest memo that survives, and 32 the longest payee (a 400-character payee is
    // cut to 32 further down). Both sit exactly at the limit. The memo's newline, its caret and
    // its header-like text must still come back as memo text.
    const std::string memo160 =
        "First line of a long memo\nsecond line: ^ and !Type:Cat stay text " +
        std::string(160 - 65, 'm');
    ASSERT_EQ(memo160.size(), 160u);
    const std::string payee32 = "A payee name of 32 characters xx";
    ASSERT_EQ(payee32.size(), 32u);

    // The transactions below cover every type and status, a split with a transfer line, a split
    // with an uncovered remainder, a plain transfer, a void, bytes outside ASCII, and a check
    // numbered 0.
    CTransaction& check = Add(*checking_, Day(2005, 3, 7), CheckTypeId, 2500, "Water & Power",
                              "Utilities", kStatusCleared);
    check.SetCheckNumber(1042);
    Add(*checking_, Day(2005, 3, 8), WithdrawalTypeId, 1250, "Joe's \"Deli\", Downtown",
        "Dining/Business", kStatusReconciled);
    Add(*checking_, Day(2005, 3, 9), DepositTypeId, 100000, payee32, "Food:Salary/Personal",
        kStatusOpen, memo160);
    Add(*checking_, Day(2005, 3, 10), ChargeTypeId, 3000, "Bookshop", "Education");
    Add(*checking_, Day(2005, 3, 11), PaymentTypeId, 4000, "Card payment", "/Personal");
    Add(*checking_, Day(2005, 3, 12), AtmTypeId, 6000, "Cash");
    Add(*checking_, Day(2005, 3, 13), EftTypeId, 7000, "Rent", "Household");
    Add(*checking_, Day(2005, 3, 15), WithdrawalTypeId, 1250, "Shop", "Groceries", kStatusVoid);
    // Its class is on the main category ("/Business"). Its third line transfers to Savings, so
    // Savings gains one mirror from it.
    Add(*checking_, Day(2005, 3, 16), WithdrawalTypeId, 10000, "Market", "/Business",
        kStatusCleared, "weekly",
        {{"Groceries", 5000, "food"},
         {"Household/Personal", 3000, ""},
         {"[Savings]", 2000, "put aside"}});
    Add(*checking_, Day(2005, 3, 17), WithdrawalTypeId, 10000, "Hardware", "", kStatusOpen, "",
        {{"Household", 6000, "paint"}, {"Gifts", 3000, "vase"}});
    // A transfer written as a bracketed account name. This is the only row whose category is the
    // Savings account id.
    Add(*checking_, Day(2005, 3, 18), WithdrawalTypeId, 20000, "Transfer", "[Savings]");
    Add(*checking_, Day(2005, 3, 19), DepositTypeId, 999, "Caf\xE9 M\xFCller \x80",
        "Auto:Fuel/Business", kStatusOpen, "\xC4rger \xDF");
    CTransaction& zero = Add(*checking_, Day(2005, 3, 20), CheckTypeId, 500, "No number");
    zero.SetCheckNumber(0);

    struct Formats {
        int layout, numberFormat;
    };
    // Four date-layout and number-format pairs. Each pass exports to its own file and imports into
    // a fresh account, so the passes do not mix.
    for (const Formats f : {Formats{1, 0}, Formats{3, 1}, Formats{0, 0}, Formats{5, 1}}) {
        SCOPED_TRACE("layout " + std::to_string(f.layout));
        const std::string name = "Import " + std::to_string(f.layout);
        CAccount& target = Fresh(name);
        const std::string path = JoinPath(folder_, name + ".qif");
        CQIFExporter exporter;
        exporter.SetAccounts(set_.get());
        exporter.SetDateLayout(f.layout);
        exporter.SetNumberFormat(f.numberFormat);
        ASSERT_EQ(exporter.ExportAccount(path, *checking_), 0);
        const std::string file = test::ReadFileBytes(path);
        // An account's file opens with its type header and uses CR LF line ends.
        EXPECT_TRUE(file.starts_with("!Type:Bank\r\n")) << file.substr(0, 20);

        // Taken per pass, because every pass adds two more mirrors to Savings.
        const std::size_t savingsBefore = savings_->Transactions().size();
        // No chooser is set here. The file has no account blocks, so everything goes to target.
        CQIFImporter importer(set_.get(), &target);
        importer.SetDateLayout(f.layout);
        importer.SetNumberFormat(f.numberFormat);
        ASSERT_EQ(importer.Import(path), 0);
        EXPECT_EQ(importer.GetFormatError(), 0);
        // A round trip must raise no report at all, not even a closing summary.
        EXPECT_TRUE(sink_.reports.empty()) << sink_.reports.front().text;

        // Same count and the same order, so rows are compared index by index.
        ASSERT_EQ(target.Transactions().size(), checking_->Transactions().size());
        for (std::size_t i = 0; i < target.Transactions().size(); ++i) {
            const CTransaction& a = *checking_->Transactions()[i];
            // The split carrying a Savings line has the split marker as its category, so it does
            // not count here; only the plain transfer must come back linked.
            const bool transfer = a.GetCategoryId() == savings_->Header().GetId();
            ExpectSameFields(a, *target.Transactions()[i], transfer);
        }
        // The transfer and the split line to Savings each got a mirror there.
        EXPECT_EQ(savings_->Transactions().size(), savingsBefore + 2);
    }
}

TEST_F(QifTest, RecordLinesAreWrittenInTheirOrder) {
    CTransaction& check = Add(*checking_, Day(2005, 3, 7), CheckTypeId, 2500, "Water & Power",
                              "Utilities", kStatusCleared, "bill");
    check.SetCheckNumber(1042);
    // With layout 1 and format 0: the date is month/day/year, the outflow is negative with a
    // decimal point, and cleared is written C*. The lines appear in the order D, T, C, N, P, M, L,
    // then ^.
    EXPECT_EQ(Export(check),
              "!Type:Bank\r\nD3/7/2005\r\nT-25.00\r\nC*\r\nN1042\r\nPWater & Power\r\n"
              "Mbill\r\nLUtilities\r\n^\r\n");

    const CTransaction& split =
        Add(*checking_, Day(2005, 3, 8), WithdrawalTypeId, 10000, "Market", "", kStatusReconciled,
            "", {{"Groceries", 6000, "food"}, {"[Savings]", 3000, ""}});
    // Layout 4 with format 1 writes "05/3/8" and a decimal comma, and reconciled is written CX. A
    // split writes an empty L, then S, E and $ for each line; an empty memo still gets its E. A
    // last S with no category carries the 1000 not covered (10000 − 6000 − 3000).
    EXPECT_EQ(Export(split, 4, 1),
              "!Type:Bank\r\nD05/3/8\r\nT-100,00\r\nCX\r\nPMarket\r\nL\r\n"
              "SGroceries\r\nEfood\r\n$-60,00\r\nS[Savings]\r\nE\r\n$-30,00\r\nS\r\n$-10,00\r\n"
              "^\r\n");

    const CTransaction& v = Add(*checking_, Day(2005, 3, 9), WithdrawalTypeId, 1250, "Shop", "",
                                kStatusVoid, "", {{"Groceries", 1250, ""}});
    // A void writes T0 and puts **Void** before the payee. It writes no C line, since open status
    // has no mark, and an empty L with no split lines.
    EXPECT_EQ(Export(v), "!Type:Bank\r\nD3/9/2005\r\nT0\r\nP**Void**Shop\r\nL\r\n^\r\n");

    struct TypeLine {
        RecordId type;
        const char* line;  // the N line, or empty
    };
    // Deposits and payments both write NDEP, ATM writes NATM, EFT writes NEFT. Withdrawals and
    // charges write no N line at all.
    for (const TypeLine& row :
         {TypeLine{DepositTypeId, "NDEP\r\n"}, TypeLine{PaymentTypeId, "NDEP\r\n"},
          TypeLine{AtmTypeId, "NATM\r\n"}, TypeLine{EftTypeId, "NEFT\r\n"},
          TypeLine{WithdrawalTypeId, ""}, TypeLine{ChargeTypeId, ""}}) {
        const CTransaction& t = Add(*checking_, Day(2005, 3, 10), row.type, 100, "X");
        const std::string text = Export(t);
        // Checks both ways: an N line appears exactly when the row expects one.
        EXPECT_EQ(text.find("\r\nN") != std::string::npos, *row.line != '\0') << text;
        if (*row.line) {
            EXPECT_NE(text.find(row.line), std::string::npos) << text;
        }
    }

    // A card account writes its own header.
    CAccount& card = test::NamedAccount(*set_, "Visa");
    CQIFExporter exporter;
    exporter.SetAccounts(set_.get());
    const std::string path = JoinPath(folder_, "card.qif");
    ASSERT_EQ(exporter.ExportAccount(path, card), 0);
    EXPECT_EQ(test::ReadFileBytes(path), "!Type:CCard\r\n");
}

// Checking, savings, money market and line of credit all share the Bank header. Only cash, card,
// asset and liability get headers of their own.
TEST_F(QifTest, TypeHeadersFollowTheAccountKind) {
    struct Row {
        std::uint8_t type;
        const char* header;
    };
    const std::string path = JoinPath(folder_, "h.qif");
    for (const Row& row :
         {Row{kChecking, "!Type:Bank\r\n"}, Row{kSavings, "!Type:Bank\r\n"},
          Row{kCash, "!Type:Cash\r\n"}, Row{kCreditCard, "!Type:CCard\r\n"},
          Row{kAsset, "!Type:Oth A\r\n"}, Row{kLiability, "!Type:Oth L\r\n"},
          Row{kMoneyMarket, "!Type:Bank\r\n"}, Row{kLineOfCredit, "!Type:Bank\r\n"}}) {
        CQIFExporter exporter;
        // Each row reuses one path. Reading back exactly one header shows that every open starts
        // the file anew.
        ASSERT_EQ(exporter.OpenOutputFile(path, true), 0);
        ASSERT_EQ(exporter.WriteTypeHeader(row.type), 0);
        ASSERT_EQ(exporter.CloseFileHandle(), 0);
        EXPECT_EQ(test::ReadFileBytes(path), row.header);
    }
}

// ------------------------------------------------------------- import

TEST_F(QifTest, SignsDecideTheDirection) {
    // Amounts are stored as magnitudes. The sign of T, together with the N line, picks the type.
    struct Row {
        const char* lines;  // N and T lines
        RecordId type;
        Cents amount;
        std::uint32_t check;
    };
    // Worked cases: a negative NDEP becomes a withdrawal and a positive NATM becomes a deposit. A
    // positive number line becomes a deposit that keeps its number 1042. A zero amount with no N
    // is a withdrawal. N0, non-digit text and a ten-digit number all leave no check number. In
    // format 0 a thousands comma is read: 1,234.56 becomes 123456.
    const Row rows[] = {
        {"NDEP\nT-5.00", WithdrawalTypeId, 500, 0},  // a reversed deposit
        {"NDEP\nT5.00", DepositTypeId, 500, 0},
        {"NATM\nT5.00", DepositTypeId, 500, 0},  // a refund at the machine
        {"NATM\nT-5.00", AtmTypeId, 500, 0},
        {"NEFT\nT-7.00", EftTypeId, 700, 0},
        {"NEFT\nT7.00", DepositTypeId, 700, 0},
        {"N1042\nT-25.00", CheckTypeId, 2500, 1042},
        {"N1042\nT25.00", DepositTypeId, 2500, 1042},  // a refunded check
        {"N1042\nT0", CheckTypeId, 0, 1042},
        {"T-5.00", WithdrawalTypeId, 500, 0},
        {"T5.00", DepositTypeId, 500, 0},
        {"T0.00", WithdrawalTypeId, 0, 0},
        {"N0\nT-3.00", WithdrawalTypeId, 300, 0},
        {"NPrint\nT-3.00", WithdrawalTypeId, 300, 0},
        {"N1234567890\nT-3.00", WithdrawalTypeId, 300, 0},  // too long for a number
        {"T-1,234.56", WithdrawalTypeId, 123456, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        // The row's index, from pointer subtraction, keeps each account name distinct.
        CAccount& target = Fresh("Signs " + std::to_string(&row - rows));
        // Wraps the row's lines in a minimal closed record with a date and payee.
        ASSERT_EQ(Import(std::string("!Type:Bank\nD3/7/2005\n") + row.lines + "\nPX\n^\n", &target),
                  0);
        const CTransaction& t = Only(target);
        EXPECT_EQ(t.GetTypeId(), row.type);
        EXPECT_EQ(t.GetAmount(), row.amount);
        EXPECT_EQ(t.GetCheckNumber(), row.check);
    }
}

TEST_F(QifTest, SplitLinesAreStoredAsMagnitudes) {
    CAccount& target = Fresh("Target");
    // The split lines override LFood, so the category becomes the split marker. Each $ line is
    // kept as a positive amount: −60.00 becomes 6000. "/Personal" on a split line sets only that
    // line's class.
    ASSERT_EQ(Import("!Type:Bank\nD3/7/2005\nT-100.00\nPMarket\nLFood\n"
                     "SGroceries\nEfood\n$-60.00\nSHousehold/Personal\n$-40.00\n^\n",
                     &target),
              0);
    const CTransaction& t = Only(target);
    EXPECT_EQ(t.GetTypeId(), WithdrawalTypeId);
    EXPECT_EQ(t.GetAmount(), 10000);
    EXPECT_EQ(t.GetCategoryId(), SplitMarkerId);
    EXPECT_EQ(t.GetSplitAmount(0), 6000);
    EXPECT_EQ(t.GetSplitMemo(0), "food");
    EXPECT_EQ(t.GetSplitCategoryId(0), Category("Groceries"));
    EXPECT_EQ(t.GetSplitAmount(1), 4000);
    EXPECT_EQ(t.GetSplitClassId(1), PersonalClassId);

    // Eleven lines: the eleventh is not kept.
    std::string eleven = "!Type:Bank\nD3/7/2005\nT-11.00\nPMany\n";
    // Eleven lines of 1.00 each. Every kept slot must hold 100 and its own memo, in the order they
    // were read.
    for (int i = 0; i < 11; ++i)
        eleven += "SLine " + std::to_string(i) + "\nE" + std::to_string(i) + "\n$-1.00\n";
    CAccount& many = Fresh("Many");
    ASSERT_EQ(Import(eleven + "^\n", &many), 0);
    const CTransaction& m = Only(many);
    for (std::size_t i = 0; i < kSplitLineCount; ++i) {
        EXPECT_EQ(m.GetSplitAmount(i), 100);
        EXPECT_EQ(m.GetSplitMemo(i), std::to_string(i));
    }
    // The dropped line's category is not created either, so nothing from it reaches the lists.
    EXPECT_TRUE(set_->Categories().FindOrCreateByPath("Line 10", false).IsNull());
}

TEST_F(QifTest, FilesWithAndWithoutHeaders) {
    // No header at all: transactions for the target; CR-only line ends.
    CAccount& plain = Fresh("Plain");
    // Bare CR line ends are accepted. The date "1/ 5'05", with a padded day and an apostrophe
    // before a two-digit year, reads as 5 January 2005.
    ASSERT_EQ(Import("D1/ 5'05\rT-1.00\rPOne\r^\rD1/6/2005\rT2.00\rPTwo\r^\r", &plain), 0);
    ASSERT_EQ(plain.Transactions().size(), 2u);
    EXPECT_TRUE(IsSameDay(plain.Transactions()[0]->GetDate(), Day(2005, 1, 5)));
    EXPECT_EQ(plain.Transactions()[1]->GetPayeeName(), "Two");

    // Lines have no length limit: what follows a long line is read as usual.
    CAccount& longLines = Fresh("Long");
    // The 400-character payee and 300-character memo are cut to 32 and 160. The T and L lines
    // after them are still read, giving an amount of 400 and a category of Groceries.
    ASSERT_EQ(Import("!Type:Bank\nD3/7/2005\nP" + std::string(400, 'p') + "\nM" +
                         std::string(300, 'm') + "\nT-4.00\nLGroceries\n^\n",
                     &longLines),
              0);
    EXPECT_EQ(Only(longLines).GetPayeeName(), std::string(32, 'p'));
    EXPECT_EQ(Only(longLines).GetMemo(), std::string(160, 'm'));
    EXPECT_EQ(Only(longLines).GetAmount(), 400);
    EXPECT_EQ(Only(longLines).GetCategoryId(), Category("Groceries"));

    // A list of transactions, then categories and classes: the header after
    // the last record is read as a header.
    CAccount& mixed = Fresh("Mixed");
    // The !Option line is passed over. The Cat list creates Travel:Trains and Pets, and the Class
    // list creates Project X. A later CCard header starts records again for the same target, whose
    // L then resolves both the category and the class it names.
    ASSERT_EQ(
        Import("!Type:Bank\r\n!Option:AllXfr\r\nD3/7/2005\r\nT-1.00\r\nPA\r\n^\r\n"
               "!Type:Cat\r\nNTravel:Trains\r\nDdescription\r\nE\r\n^\r\nNPets\r\nI\r\n^\r\n"
               "!Type:Class\r\nNProject X\r\nDthe project\r\n^\r\n"
               "!Type:CCard\r\nD3/8/2005\r\nT-2.00\r\nPB\r\nLTravel:Trains/Project X\r\n^\r\n",
               &mixed),
        0);
    ASSERT_EQ(mixed.Transactions().size(), 2u);
    const RecordId trains = set_->Categories().FindOrCreateByPath("Travel:Trains", false);
    EXPECT_FALSE(trains.IsNull());
    EXPECT_FALSE(set_->Categories().FindOrCreateByPath("Pets", false).IsNull());
    const CClassItem* project = set_->Classes().FindByName("Project X");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(mixed.Transactions()[1]->GetCategoryId(), trains);
    EXPECT_EQ(mixed.Transactions()[1]->GetClassId(), project->GetId());

    // Other programs begin with an option and list their accounts: the list
    // only names them; the block before the records is their account.
    CQIFImporter importer;
    // The target is null, yet the chooser is never asked. The account list between the AutoSwitch
    // lines only names accounts. The block just before the records names Checking, which already
    // exists, so it is used as it is and the list's B10.00 is not applied to it.
    ASSERT_EQ(Import("!Option:AutoSwitch\n!Account\nNChecking\nTBank\nB10.00\n^\n"
                     "NVisa\nTCCard\n^\n!Clear:AutoSwitch\n"
                     "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD3/9/2005\nT-3.00\nPC\n^\n"
                     "!Type:Memorized\nKC\nPMemorised\nT-5.00\n^\n",
                     nullptr, &importer),
              0);
    EXPECT_TRUE(chooser_.asked.empty());
    ASSERT_EQ(checking_->Transactions().size(), 1u);
    EXPECT_EQ(checking_->Transactions()[0]->GetPayeeName(), "C");
    EXPECT_EQ(checking_->Header().GetOpeningBalance(), 0) << "an existing account keeps its own";
    // The memorised transaction was passed over, and said.
    ASSERT_EQ(sink_.reports.size(), 1u);
    EXPECT_EQ(sink_.reports[0].string_id, kStringImportSkipped);
}

TEST_F(QifTest, AccountBlocksChooseTheTarget) {
    // The lower-case "checking" matches the existing Checking, so only Brokerage Cash goes to the
    // chooser. Its B250.00 becomes the new account's opening balance of 25000. Adding the 200
    // deposit gives the balance of 25200 checked below.
    const std::string text =
        "!Account\nNchecking\nTBank\n^\n!Type:Bank\nD3/7/2005\nT-1.00\nPIn checking\n^\n"
        "!Account\nNBrokerage Cash\nTBank\nB250.00\n^\n!Type:Bank\nD3/8/2005\nT2.00\nPIn new\n^\n";
    CQIFImporter importer;
    const std::string path = JoinPath(folder_, "two.qif");
    test::WriteFileBytes(path, text);
    // True for a file with its own account blocks; false further down for one that only has a type
    // header.
    EXPECT_TRUE(importer.NamesOwnAccounts(path));
    ASSERT_EQ(Import(text, nullptr, &importer), 0);
    EXPECT_EQ(chooser_.asked, std::vector<std::string>{"Brokerage Cash"});
    EXPECT_EQ(Only(*checking_).GetPayeeName(), "In checking");
    CAccount& made = test::NamedAccount(*set_, "Brokerage Cash");
    EXPECT_EQ(Only(made).GetPayeeName(), "In new");
    // A new account takes the block's balance as its opening balance.
    EXPECT_EQ(made.Header().GetOpeningBalance(), 25000);
    EXPECT_EQ(made.GetBalance(0), 25200);

    // Both were saved.
    std::unique_ptr<CAccounts> again = test::LoadDataSet(folder_);
    EXPECT_EQ(test::NamedAccount(*again, "Checking").Transactions().size(), 1u);
    EXPECT_EQ(test::NamedAccount(*again, "Brokerage Cash").Transactions().size(), 1u);

    const std::string headerless = JoinPath(folder_, "plain.qif");
    test::WriteFileBytes(headerless, "!Type:Bank\nD3/7/2005\nT1\n^\n");
    EXPECT_FALSE(importer.NamesOwnAccounts(headerless));
}

// Another program's export: all accounts listed first, then each account's
// records after its own block, an investment account among them, then
// securities and prices.
const char kAccountList[] =
    "!Account\nNRetirement\nTInvst\nB5,000.00\n^\nNEveryday\nTBank\nB100.00\n^\n"
    "NOld Card\nTCCard\n^\n";
// Retirement's investment records come first. The third one is cut off by the next !Account block
// without a closing ^, yet it is still counted as skipped and raises no fault. Everyday's two bank
// records follow, then a security, two prices and a memorized record, all of which are skipped.
const char kAccountSections[] =
    "!Account\nNRetirement\nTInvst\n^\n"
    "!Type:Invst\nD1/5/2024\nNBuy\nYACME\nI10.00\nQ5\nT50.00\n^\n"
    "D1/6/2024\nNDiv\nYACME\nT2.00\nL[Everyday]\n^\nD1/7/2024\nNSell\nYACME\n"
    "!Account\nNEveryday\nTBank\nB100.00\n^\n"
    "!Type:Bank\nD1/7/2024\nT-20.00\nPGrocer\n^\nD1/8/2024\nT-5.00\nPCafe\n^\n"
    "!Type:Security\nNACME\nSACME\nTStock\n^\n"
    "!Type:Prices\n\"ACME\",10.50,\" 1/ 9'24\"\n^\n\"ACME\",10.75,\" 1/10'24\"\n^\n"
    "!Type:Memorized\nKC\nPCafe\nT-5.00\n^\n";

TEST_F(QifTest, AnAccountListOnlyNamesAccountsAndSkippedRecordsAreSaid) {
    // The same accounts, once inside AutoSwitch and once as a bare list; both must give the same
    // result.
    const std::string texts[] = {
        std::string("!Option:AutoSwitch\n") + kAccountList + "!Clear:AutoSwitch\n" +
            kAccountSections,
        // The same list without the option around it.
        std::string(kAccountList) + kAccountSections,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        // A new folder and data set for each text, so the accounts made by the first pass do not
        // affect the second.
        folder_ = test::MakeTempDir("list");
        set_ = test::LoadDataSet(folder_);
        chooser_.asked.clear();
        sink_.reports.clear();
        const std::size_t accounts = set_->GetAccountCount();
        CQIFImporter importer;
        const std::string path = JoinPath(folder_, "Bank File.qif");
        test::WriteFileBytes(path, text);
        ASSERT_TRUE(importer.NamesOwnAccounts(path));
        // As the desktop imports such a file: from the current account.
        ASSERT_EQ(Import(text, &test::NamedAccount(*set_, "Checking"), &importer), 0);

        // Only the account that records go to was asked for and made.
        EXPECT_EQ(chooser_.asked, std::vector<std::string>{"Everyday"});
        // Only Everyday is made. Retirement holds only skipped records, and Old Card holds none.
        EXPECT_EQ(set_->GetAccountCount(), accounts + 1);
        EXPECT_EQ(set_->FindAccountByName("Retirement"), nullptr);
        EXPECT_EQ(set_->FindAccountByName("Old Card"), nullptr);
        CAccount& everyday = test::NamedAccount(*set_, "Everyday");
        ASSERT_EQ(everyday.Transactions().size(), 2u);
        EXPECT_EQ(everyday.Transactions()[0]->GetPayeeName(), "Grocer");
        EXPECT_EQ(everyday.Header().GetOpeningBalance(), 10000);
        // 10000 opening, minus 2000 for Grocer and 500 for Cafe, gives 7500.
        EXPECT_EQ(everyday.GetBalance(0), 10000 - 2000 - 500);
        // The given target gets nothing, because every record follows an account block that names
        // another account.
        EXPECT_TRUE(test::NamedAccount(*set_, "Checking").Transactions().empty());
        EXPECT_EQ(importer.GetImportedCount(), 2u);

        // The closing message says what was passed over, kind by kind.
        ASSERT_EQ(sink_.reports.size(), 1u);
        const ErrorReport& r = sink_.reports[0];
        EXPECT_EQ(r.string_id, kStringImportSkipped);
        // Formats one kind's message with its count, as the closing report does.
        const auto kind = [](int id, std::int64_t count) {
            return FormatText(LoadString1252(id), {count});
        };
        // The report's second argument joins the kinds with ", " in a fixed order: 3 investment
        // records, 1 security, 2 prices, 1 memorized, for 7 skipped in all.
        EXPECT_EQ(r.args, (std::vector<FormatArg>{std::string("Bank File.qif"),
                                                  kind(kStringSkippedInvestments, 3) + ", " +
                                                      kind(kStringSkippedSecurities, 1) + ", " +
                                                      kind(kStringSkippedPrices, 2) + ", " +
                                                      kind(kStringSkippedMemorized, 1)}))
            << r.text;
        EXPECT_EQ(importer.GetNotes().SkippedCount(), 7u);
    }

    // A kind without a name of its own is said by its header.
    sink_.reports.clear();
    // The Budget record is skipped, and the report names it by its header text with a count of 1.
    CAccount& target = Fresh("Other kinds");
    ASSERT_EQ(Import("!Type:Bank\nD1/7/2024\nT-1.00\n^\n!Type:Budget\nNFood\nB10\n^\n", &target),
              0);
    ASSERT_EQ(sink_.reports.size(), 1u);
    EXPECT_EQ(sink_.reports[0].args[1],
              FormatArg(FormatText(LoadString1252(kStringSkippedOther),
                                   {std::string("!Type:Budget"), std::int64_t{1}})));
}

TEST_F(QifTest, ACancelledChoiceEndsTheImportAndKeepsTheAccountsFilled) {
    // The chooser answers with a cancel, which stops the import at the first account it is asked
    // about.
    chooser_.cancel = true;
    // The first block names the existing Checking, so it asks nothing. The second names Nowhere,
    // and the cancel there ends the run.
    ASSERT_EQ(Import("!Account\nNChecking\n^\n!Type:Bank\nD3/7/2005\nT-1.00\nPFirst\n^\n"
                     "!Account\nNNowhere\n^\n!Type:Bank\nD3/8/2005\nT-2.00\nPSecond\n^\n",
                     nullptr),
              0);
    EXPECT_EQ(chooser_.asked, std::vector<std::string>{"Nowhere"});
    EXPECT_EQ(set_->FindAccountByName("Nowhere"), nullptr);
    std::unique_ptr<CAccounts> again = test::LoadDataSet(folder_);
    // Records imported before the cancel stay, and were saved, as the reload shows.
    EXPECT_EQ(Only(test::NamedAccount(*again, "Checking")).GetPayeeName(), "First");
    EXPECT_FALSE(sink_.Has(kStringImportRefused)) << "cancelling is not a fault of the file";
}

TEST_F(QifTest, TransfersNameOtherAccountsButNeverTheTarget) {
    CAccount& target = Fresh("Own");
    const std::size_t savingsBefore = savings_->Transactions().size();
    // Created before the import so that only the import's saves are counted.
    SaveCounter counter;
    // L[Own] names the target itself: the record is kept as a plain 500.00 deposit with no
    // category and no link. "[savings]" matches Savings despite its case and also carries the
    // Business class. "[Holiday Fund]" makes a new account.
    ASSERT_EQ(Import("!Type:Bank\nD1/1/2005\nT500.00\nCX\nPOpening Balance\nL[Own]\n^\n"
                     "D1/2/2005\nT-20.00\nPTo savings\nL[Savings]\n^\n"
                     "D1/3/2005\nT-30.00\nPAgain\nL[savings]/Business\n^\n"
                     "D1/4/2005\nT-40.00\nPTo a new one\nL[Holiday Fund]\n^\n",
                     &target),
              0);
    ASSERT_EQ(target.Transactions().size(), 4u);
    const CTransaction& opening = *target.Transactions()[0];
    EXPECT_TRUE(opening.GetCategoryId().IsNull());
    EXPECT_TRUE(opening.GetLinkedId().IsNull());
    EXPECT_EQ(opening.GetAmount(), 50000);
    // 50000 − 2000 − 3000 − 4000 = 41000.
    EXPECT_EQ(target.GetBalance(0), 50000 - 2000 - 3000 - 4000);

    // Two mirrors, one for each record that named Savings.
    EXPECT_EQ(savings_->Transactions().size(), savingsBefore + 2);
    EXPECT_EQ(target.Transactions()[2]->GetClassId(), BusinessClassId);
    CAccount& made = test::NamedAccount(*set_, "Holiday Fund");
    // The mirror of a 40.00 outflow arrives in the new account as a 4000 inflow.
    EXPECT_EQ(Only(made).GetAmount(), 4000);
    EXPECT_FALSE(Only(made).IsOutflow());
    // The target, Savings and the new account: each written once.
    EXPECT_EQ(counter.saves, 3);
}

// Checking and Savings exported together, as other programs write them:
// each transfer is listed in both accounts, except one on each side. By
// hand, Checking: -100 -100 -80 (30 groceries, 50 saved) -20 +500, and +25
// that only Savings lists, = 225.00; Savings: +100 +100 +50 (the split's
// line) -25 +3, and +20 that only Checking lists, = 248.00.
const char kCheckingBlock[] =
    "!Account\nNChecking\nTBank\n^\n!Type:Bank\n"
    "D1/5/2024\nT-100.00\nPTo savings\nL[Savings]\n^\n"
    "D1/5/2024\nT-100.00\nPTo savings again\nL[Savings]\n^\n"
    "D1/10/2024\nT-80.00\nCX\nN1001\nPShop and save\n"
    "SGroceries\n$-30.00\nS[Savings]\nEput aside\n$-50.00\n^\n"
    "D1/12/2024\nT-20.00\nPOnly here\nL[Savings]\n^\n"
    "D1/15/2024\nT500.00\nPPay\nLSalary\n^\n";
// Savings' side of the same transfers: the first copy is cleared, the second carries N77, and
// "From the split" mirrors the split's Savings line.
const char kSavingsBlock[] =
    "!Account\nNSavings\nTBank\n^\n!Type:Bank\n"
    "D1/5/2024\nT100.00\nC*\nPFrom checking\nMFirst copy\nL[Checking]\n^\n"
    "D1/5/2024\nT100.00\nN77\nPFrom checking\nMSecond copy\nL[Checking]\n^\n"
    "D1/10/2024\nT50.00\nPFrom the split\nL[Checking]\n^\n"
    "D1/20/2024\nT-25.00\nPOnly there\nL[Checking]\n^\n"
    "D1/21/2024\nT3.00\nPInterest\nLInterest\n^\n";

// Checking first: Checking's 5 records are imported. Savings' 100, 100 and 50 match mirrors that
// already exist (3 known), and its −25 and +3 are imported, 7 in all. Savings first: Savings' 5
// are imported, and Checking's two 100s are known (2). The split, the −20 and the +500 make 8.
TEST_F(QifTest, TransfersListedInBothAccountsAreBookedOnce) {
    const struct {
        const char* order;
        std::string text;
        std::size_t imported;
        std::size_t known;  // records that added nothing
    } cases[] = {
        {"Checking first", std::string(kCheckingBlock) + kSavingsBlock, 7, 3},
        {"Savings first", std::string(kSavingsBlock) + kCheckingBlock, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        folder_ = test::MakeTempDir("both");
        set_ = test::LoadDataSet(folder_);
        CAccount& checking = test::NamedAccount(*set_, "Checking");
        CAccount& savings = test::NamedAccount(*set_, "Savings");
        ASSERT_TRUE(checking.Transactions().empty());
        ASSERT_TRUE(savings.Transactions().empty());
        CQIFImporter importer;
        sink_.reports.clear();
        ASSERT_EQ(Import(c.text, nullptr, &importer), 0);
        // The imported count and the known count depend on which account comes first.
        EXPECT_EQ(importer.GetImportedCount(), c.imported);
        EXPECT_EQ(importer.GetKnownTransferCount(), c.known);
        // The closing message counts them.
        ASSERT_EQ(sink_.reports.size(), 1u);
        EXPECT_EQ(sink_.reports[0].string_id, kStringImportKnownTransfers);
        EXPECT_EQ(sink_.reports[0].args,
                  (std::vector<FormatArg>{"Bank File.qif", static_cast<std::int64_t>(c.known)}));

        // Both orders end with the hand totals: 225.00 and 248.00.
        EXPECT_EQ(checking.GetBalance(0), 22500);
        EXPECT_EQ(savings.GetBalance(0), 24800);
        // Each account holds its own 5 records plus one mirror of a transfer listed only on the
        // other side.
        EXPECT_EQ(checking.Transactions().size(), 6u);
        EXPECT_EQ(savings.Transactions().size(), 6u);
        ExpectLinked(*set_, checking);
        ExpectLinked(*set_, savings);

        // Read back from the files.
        std::unique_ptr<CAccounts> again = test::LoadDataSet(folder_);
        EXPECT_EQ(test::NamedAccount(*again, "Checking").GetBalance(0), 22500);
        EXPECT_EQ(test::NamedAccount(*again, "Savings").GetBalance(0), 24800);
        ExpectLinked(*again, test::NamedAccount(*again, "Checking"));
        ExpectLinked(*again, test::NamedAccount(*again, "Savings"));
    }
}

TEST_F(QifTest, TheSecondCopyGivesTheMirrorItsOwnFields) {
    // Checking first: Savings holds the mirrors, which take what Savings
    // listed, the two equal transfers oldest first.
    ASSERT_EQ(Import(std::string(kCheckingBlock) + kSavingsBlock, nullptr), 0);
    // Collects Savings' two 5 January transfers, whose amounts are equal.
    std::vector<const CTransaction*> fifth;
    for (const auto& t : savings_->Transactions()) {
        if (IsSameDay(t->GetDate(), Day(2024, 1, 5)))
            fifth.push_back(t.get());
    }
    ASSERT_EQ(fifth.size(), 2u);
    // The first made is the one linked to the first Checking record.
    const CTransaction* first = checking_->FindTransactionById(fifth[0]->GetLinkedId());
    ASSERT_NE(first, nullptr);
    // Orders the pair so that fifth[0] is linked to Checking's "To savings", the first of the two
    // equal records.
    if (first->GetPayeeName() != "To savings")
        std::swap(fifth[0], fifth[1]);
    // Each mirror takes the status, memo and number of the Savings copy matched to it: C* becomes
    // cleared, and N77 becomes check number 77.
    EXPECT_EQ(fifth[0]->GetStatus() & kStatusMask, kStatusCleared);
    EXPECT_EQ(fifth[0]->GetMemo(), "First copy");
    EXPECT_EQ(fifth[0]->GetCheckNumber(), 0u);
    EXPECT_EQ(fifth[1]->GetStatus() & kStatusMask, kStatusOpen);
    EXPECT_EQ(fifth[1]->GetMemo(), "Second copy");
    EXPECT_EQ(fifth[1]->GetCheckNumber(), 77u);
    EXPECT_EQ(savings_->GetBalance(1), 10000);  // only the first is cleared

    // Savings first: the split line takes Savings' own transaction as its
    // copy, which keeps what Savings listed.
    folder_ = test::MakeTempDir("split");
    set_ = test::LoadDataSet(folder_);
    // Savings first, in a fresh folder, so the split is read after Savings' own "From the split".
    ASSERT_EQ(Import(std::string(kSavingsBlock) + kCheckingBlock, nullptr), 0);
    CAccount& checking = test::NamedAccount(*set_, "Checking");
    CAccount& savings = test::NamedAccount(*set_, "Savings");
    const CTransaction* split = nullptr;
    for (const auto& t : checking.Transactions()) {
        if (t->GetCategoryId() == SplitMarkerId)
            split = t.get();
    }
    ASSERT_NE(split, nullptr);
    const CTransaction* copy = savings.FindTransactionById(split->GetSplitLinkedId(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPayeeName(), "From the split");
    EXPECT_EQ(copy->GetAmount(), 5000);
    // The split record keeps its own CX status.
    EXPECT_EQ(split->GetStatus() & kStatusMask, kStatusReconciled);
}

TEST_F(QifTest, MadeCategoriesAndClassesAreWrittenOncePerImport) {
    CAccount& target = Fresh("Target");
    // Five categories listed in a Cat block, two classes in a Class block, and five records naming
    // five more categories and classes of their own.
    std::string text = "!Type:Cat\n";
    for (int i = 0; i < 5; ++i)
        text += "NListed " + std::to_string(i) + "\n^\n";
    text += "!Type:Class\nNClass A\n^\nNClass B\n^\n!Type:Bank\n";
    for (int i = 0; i < 5; ++i)
        text +=
            "D3/7/2005\nT-1\nLUsed " + std::to_string(i) + "/Class " + std::to_string(i) + "\n^\n";
    SaveCounter counter;
    ASSERT_EQ(Import(text, &target), 0);
    // The target, the category list and the class list.
    EXPECT_EQ(counter.saves, 3);
    std::unique_ptr<CAccounts> again = test::LoadDataSet(folder_);
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_FALSE(again->Categories().FindOrCreateByPath("Listed " + n, false).IsNull());
        EXPECT_FALSE(again->Categories().FindOrCreateByPath("Used " + n, false).IsNull());
        EXPECT_NE(again->Classes().FindByName("Class " + n), nullptr);
    }
    // No save is still held back after the import, in either list.
    EXPECT_FALSE(again->Classes().SavesHeld());
    EXPECT_FALSE(set_->Categories().SavesHeld());
}

TEST_F(QifTest, AVoidComesBackAsAVoid) {
    CAccount& target = Fresh("Target");
    // A T0.00 amount together with the **Void** prefix marks the record as void.
    ASSERT_EQ(Import("!Type:Bank\nD3/7/2005\nT0.00\nP**Void**Shop\nLGroceries\n^\n", &target), 0);
    const CTransaction& t = Only(target);
    EXPECT_EQ(t.GetStatus() & kStatusMask, kStatusVoid);
    // The prefix is removed from the stored payee.
    EXPECT_EQ(t.GetPayeeName(), "Shop");
    EXPECT_EQ(t.GetAmount(), 0);
    EXPECT_EQ(target.GetBalance(0), 0);
}

TEST_F(QifTest, AFileWithAFaultImportsNothingAndNamesTheLine) {
    struct Row {
        const char* name;
        std::string text;
        int error;
        std::size_t line;
        int expected;  // what the line should hold
    };
    // Six good lines whose record would create a category and a class, so the checks below can
    // show that nothing before the fault is kept.
    const std::string one = "!Type:Bank\nD3/7/2005\nT-1.00\nPKept\nLNew Category/New Class\n^\n";
    // Stop lines, counted from 1: an unclosed transaction, or one broken by a header, stops at 7,
    // where its D line begins. An unclosed category stops at 10, at NPets. An unclosed class stops
    // at 8, at NWork. An unclosed account stops at 7, at !Account. A split amount stops at 10, at
    // its $ line, and an account balance at 9, at its B line.
    const Row rows[] = {
        {"transaction without ^", one + "D3/8/2005\nT-2.00\n", kQifTransactionUnclosed, 7,
         kStringExpectRecordEnd},
        {"header inside a record", one + "D3/8/2005\n!Type:Cat\nNA\n^\n", kQifTransactionUnclosed,
         7, kStringExpectRecordEnd},
        {"category without ^", one + "!Type:Cat\nNFood\n^\nNPets\n", kQifCategoryUnclosed, 10,
         kStringExpectRecordEnd},
        {"class without ^", one + "!Type:Class\nNWork\n", kQifClassUnclosed, 8,
         kStringExpectRecordEnd},
        {"account without ^", one + "!Account\nNChecking\nTBank\n", kQifAccountUnclosed, 7,
         kStringExpectRecordEnd},
        {"malformed date", one + "D3/8\nT-2.00\n^\nD3/9/2005\n^\n", -1, 7, kStringExpectDate},
        {"no date", one + "T-2.00\nPNo day\n^\n", -1, 7, kStringExpectDate},
        {"an amount without a number", one + "D3/8/2005\nT\n^\n", -1, 8, kStringExpectAmount},
        {"a decimal comma", one + "D3/8/2005\nT-405,00\n^\n", -1, 8, kStringExpectAmount},
        {"a split amount", one + "D3/8/2005\nT-3.00\nSFood\n$-3.000\n^\n", -1, 10,
         kStringExpectAmount},
        {"an account balance", one + "!Account\nNElsewhere\nB1.000,00\n^\n!Type:Bank\n", -1, 9,
         kStringExpectAmount},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sink_.reports.clear();
        CAccount& target = Fresh(std::string("Err ") + std::to_string(&row - rows));
        const std::size_t accounts = set_->GetAccountCount();
        CQIFImporter importer;
        // The run itself still returns 0; the fault is read through the importer.
        EXPECT_EQ(Import(row.text, &target, &importer), 0);
        EXPECT_EQ(importer.GetFormatError(), row.error);
        EXPECT_EQ(importer.GetStopLine(), row.line);
        EXPECT_TRUE(target.Transactions().empty());
        EXPECT_EQ(importer.GetImportedCount(), 0u);
        // Nothing before the fault was made either.
        EXPECT_TRUE(set_->Categories().FindOrCreateByPath("New Category", false).IsNull());
        EXPECT_EQ(set_->Classes().FindByName("New Class"), nullptr);
        EXPECT_EQ(set_->GetAccountCount(), accounts);
        EXPECT_TRUE(chooser_.asked.empty());
        ASSERT_EQ(sink_.reports.size(), 1u);
        const ErrorReport& r = sink_.reports.front();
        EXPECT_EQ(r.string_id, kStringImportRefused);
        ASSERT_EQ(r.args.size(), 3u);
        EXPECT_EQ(r.args[0], FormatArg(std::string("Bank File.qif")));
        EXPECT_EQ(r.args[1], FormatArg(static_cast<std::int64_t>(row.line)));
        // The expected text shows the format the file should follow: mm/dd/yyyy for layout 1 and
        // 1,000.00 for format 0. So "-405,00" and "1.000,00" are refused under format 0, while
        // "-1,234.56" above is read.
        std::string expected = LoadString1252(row.expected);
        if (row.expected == kStringExpectDate)
            expected = FormatText(expected, {std::string("mm/dd/yyyy")});
        else if (row.expected == kStringExpectAmount)
            expected = FormatText(expected, {std::string("1,000.00")});
        EXPECT_EQ(r.args[2], FormatArg(expected)) << r.text;
        // Reloaded to show that nothing reached the saved files either.
        std::unique_ptr<CAccounts> again = test::LoadDataSet(folder_);
        EXPECT_TRUE(test::NamedAccount(*again, target.GetName()).Transactions().empty());
    }
}

TEST_F(QifTest, FilesThatCannotBeReadAreReported) {
    CQIFImporter importer(set_.get(), checking_);
    // A missing file returns 2, raises the unreadable report and adds nothing.
    const int r = importer.Import(JoinPath(folder_, "missing.qif"));
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(sink_.Has(kStringImportUnreadable));
    EXPECT_TRUE(checking_->Transactions().empty());

    // An empty file imports nothing, quietly.
    sink_.reports.clear();
    // An empty file returns 0 and raises no report.
    EXPECT_EQ(Import("", checking_), 0);
    EXPECT_TRUE(sink_.reports.empty());
    EXPECT_TRUE(checking_->Transactions().empty());
}

TEST_F(QifTest, TextsFromElsewhereAreConverted) {
    // UTF-8 from another program becomes the model's Windows-1252; our own
    // Windows-1252 bytes are read as they stand.
    struct Row {
        std::string payee;
        const char* stored;
    };
    // The first payee is multi-byte UTF-8 and the second is the same text in single bytes. Both
    // must be stored as the same bytes.
    for (const Row& row : {Row{"Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC", "Caf\xE9 cr\xE8me \x80"},
                           Row{"Caf\xE9 cr\xE8me \x80", "Caf\xE9 cr\xE8me \x80"}}) {
        // The two payees differ in length, so their byte counts give the accounts distinct names.
        CAccount& target = Fresh("Text " + std::to_string(row.payee.size()));
        ASSERT_EQ(Import("!Type:Bank\nD3/7/2005\nT-1\nP" + row.payee + "\nMmemo\v2\n^\n", &target),
                  0);
        EXPECT_EQ(Only(target).GetPayeeName(), row.stored);
        // A vertical tab inside a memo line is read back as a newline.
        EXPECT_EQ(Only(target).GetMemo(), "memo\n2");
    }
}

}  // namespace
}  // namespace tallowmere::exchange
