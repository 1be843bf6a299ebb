// Files imported under each of the Preferences' date and number formats, as
// the desktop's import command drives the importers: a file whose dates and
// amounts fit the formats imports exactly what it says; any other imports
// nothing at all (no account, category, class or file changes) and names the
// line and what it should hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "exchange/csv_importer.h"
#include "exchange/exchange_test_world.h"
#include "exchange/qif_importer.h"
#include "model/paths.h"
#include "model/string_table.h"

namespace tallowmere::exchange {
namespace {

using test::Day;

// Every file of the data folder, by name.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = test::ReadFileBytes(entry.path().string());
    }
    return files;
}

// The settings the table runs over: date layout and number format.
struct Setting {
    int layout;
    int format;
};
constexpr Setting kSettings[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0},
                                 {0, 1}, {1, 1}, {2, 1}, {3, 1}, {5, 1}};
constexpr std::size_t kSettingCount = std::size(kSettings);

// What one import gives: every record (line 0), or nothing and a message
// that names the line and the date or amount it should hold.
struct Outcome {
    std::size_t line = 0;
    bool date = false;
};
constexpr Outcome kImports{};
constexpr Outcome BadDate(std::size_t line) {
    return {line, true};
}
constexpr Outcome BadAmount(std::size_t line) {
    return {line, false};
}

// One transaction as it must be imported.
struct Booked {
    int year, month, day;
    bool outflow;
    Cents amount;
    const char* payee;
};

struct FileCase {
    const char* name;  // the file's name; its extension picks the importer
    std::string text;
    const char* target;  // the account the records go to
    std::vector<Booked> booked;
    Cents toSavings;  // the mirror that the transfer makes in Savings
    // By kSettings.
    Outcome outcomes[kSettingCount];
};

// A QIF file as a bank program writes it with decimal points and months
// first (the example of a user whose formats are 1.000,00 and dd/mm/yy),
// naming a new account; a day above 12, a thousands group, two decimals, a
// transfer and a new category and class.
const std::string kQifMonthFirst =
    "!Account\nNHoliday\nTBank\n^\n"                      // 1-4
    "!Type:Bank\n"                                        // 5
    "D01/03/95\nT-405.00\nPRent\nLLodging/Trip\n^\n"      // 6-10
    "D01/17/95\nT5,762.36\nPSalary\nLIncome:Salary\n^\n"  // 11-15
    "D02/05/95\nT-100.00\nPTo savings\nL[Savings]\n^\n";  // 16-20
// Its counterpart: days first, four-digit years, decimal commas.
const std::string kQifDayFirst =
    "!Type:Bank\n"                                          // 1
    "D02/01/1995\nT-12\nPShop\nLLodging/Trip\n^\n"          // 2-6
    "D17/01/1995\nT1.405,00\nPPay\n^\n"                     // 7-10
    "D05/02/1995\nT-100,00\nPTo savings\nL[Savings]\n^\n";  // 11-15
// The program's own CSV rows, with a split that sends part to Savings.
const std::string kCsvMonthFirst =
    "\"1/2/1995\",\"W/D\",\"Shop\",\"Lodging/Trip\",\"\",\"\",\"\",\"-12\"\r\n"
    "\"1/17/1995\",\"Dep\",\"Pay\",\"\",\"\",\"Cleared\",\"\",\"1,405.00\"\r\n"
    "\"2/5/1995\",\"\",\"To savings\",\"--SPLIT--\",\"\",\"\",\"\",\"-100.00\"\r\n"
    "\"\",\"\",\"\",\"Dining\",\"\",\"\",\"-60.00\",\"\"\r\n"
    "\"\",\"\",\"\",\"[Savings]\",\"\",\"\",\"-40.00\",\"\"\r\n";
const std::string kCsvDayFirst =
    "\"2/1/95\",\"W/D\",\"Shop\",\"Lodging/Trip\",\"\",\"\",\"\",\"-12\"\r\n"
    "\"17/1/95\",\"Dep\",\"Pay\",\"\",\"\",\"Cleared\",\"\",\"1.405,00\"\r\n"
    "\"5/2/95\",\"\",\"To savings\",\"--SPLIT--\",\"\",\"\",\"\",\"-100,00\"\r\n"
    "\"\",\"\",\"\",\"Dining\",\"\",\"\",\"-60,5\",\"\"\r\n"
    "\"\",\"\",\"\",\"[Savings]\",\"\",\"\",\"-39,50\",\"\"\r\n";

const std::vector<FileCase>& Files() {
    static const std::vector<FileCase> files = {
        {"month first.qif",
         kQifMonthFirst,
         "Holiday",
         {{1995, 1, 3, true, 40500, "Rent"},
          {1995, 1, 17, false, 576236, "Salary"},
          {1995, 2, 5, true, 10000, "To savings"}},
         10000,
         // Layout 1 reads two-digit years as layout 0 does. Under 1.000,00
         // and dd/mm/yy (layout 2, format 1) the first date fits as 1 March
         // and its amount does not.
         {kImports, kImports, BadDate(11), BadDate(11), BadDate(6), BadAmount(7), BadAmount(7),
          BadAmount(7), BadAmount(7), BadDate(6)}},
        {"day first.qif",
         kQifDayFirst,
         "Checking",
         {{1995, 1, 2, true, 1200, "Shop"},
          {1995, 1, 17, false, 140500, "Pay"},
          {1995, 2, 5, true, 10000, "To savings"}},
         10000,
         {BadDate(7), BadDate(7), BadAmount(8), BadAmount(8), BadDate(2), BadDate(7), BadDate(7),
          kImports, kImports, BadDate(2)}},
        {"month first.csv",
         kCsvMonthFirst,
         "Checking",
         {{1995, 1, 2, true, 1200, "Shop"},
          {1995, 1, 17, false, 140500, "Pay"},
          {1995, 2, 5, true, 10000, "To savings"}},
         4000,
         {kImports, kImports, BadDate(2), BadDate(2), BadDate(1), BadAmount(2), BadAmount(2),
          BadDate(2), BadDate(2), BadDate(1)}},
        {"day first.csv",
         kCsvDayFirst,
         "Checking",
         {{1995, 1, 2, true, 1200, "Shop"},
          {1995, 1, 17, false, 140500, "Pay"},
          {1995, 2, 5, true, 10000, "To savings"}},
         3950,
         {BadDate(2), BadDate(2), BadAmount(2), BadAmount(2), BadDate(1), BadDate(2), BadDate(2),
          kImports, kImports, BadDate(1)}},
    };
    return files;
}

// The import command: the formats of the Preferences; the records go to
// the current account (a file that names its accounts) or the one the user
// picks (one that does not): here both are the existing Checking; the
// accounts a file names are asked for; the filled account is saved after.
std::unique_ptr<CImporter> ImportAsTheDesktopDoes(CAccounts& set, const std::string& path,
                                                  Setting setting, test::FakeChooser& chooser,
                                                  int& result) {
    std::unique_ptr<CImporter> importer;
    if (path.ends_with(".csv"))
        importer = std::make_unique<CCSVImporter>();
    else
        importer = std::make_unique<CQIFImporter>();
    importer->SetAccounts(&set);
    importer->SetDateLayout(setting.layout);
    importer->SetNumberFormat(setting.format);
    importer->SetTargetChooser(&chooser);
    importer->SetTargetAccount(set.FindAccountByName("Checking"));
    result = importer->Import(path);
    if (CAccount* filled = importer->GetTargetAccount()) {
        EXPECT_EQ(filled->Save(), 0);
    }
    return importer;
}

std::string ExpectedText(const Outcome& outcome, Setting setting) {
    // The settings as the Preferences name them.
    if (outcome.date)
        return FormatText(LoadString1252(kStringExpectDate),
                          {LoadString1252(3413 + setting.layout)});
    return FormatText(LoadString1252(kStringExpectAmount), {LoadString1252(3419 + setting.format)});
}

TEST(ImportFormats, AFileImportsExactlyWhenItFitsTheFormatsAndNothingOtherwise) {
    for (const FileCase& file : Files()) {
        for (std::size_t s = 0; s < kSettingCount; ++s) {
            const Setting setting = kSettings[s];
            const Outcome& outcome = file.outcomes[s];
            SCOPED_TRACE(std::string(file.name) + ", layout " + std::to_string(setting.layout) +
                         ", number format " + std::to_string(setting.format));
            const std::string folder = test::MakeTempDir("formats");
            std::unique_ptr<CAccounts> set = test::LoadDataSet(folder);
            const std::string path = JoinPath(test::MakeTempDir("file"), file.name);
            test::WriteFileBytes(path, file.text);
            const std::map<std::string, std::string> before = FolderBytes(folder);
            ASSERT_TRUE(before.contains("Checking.wqm"));
            const std::size_t accounts = set->GetAccountCount();
            const std::size_t categories = set->Categories().GetCount(true);
            const std::size_t classes = set->Classes().GetCount(true);

            test::RecordingSink sink;
            test::FakeChooser chooser;
            int result = -1;
            const std::unique_ptr<CImporter> importer =
                ImportAsTheDesktopDoes(*set, path, setting, chooser, result);
            ASSERT_EQ(result, 0);

            if (outcome.line != 0) {
                // Nothing at all.
                EXPECT_EQ(importer->GetImportedCount(), 0u);
                EXPECT_EQ(set->GetAccountCount(), accounts);
                EXPECT_EQ(set->Categories().GetCount(true), categories);
                EXPECT_EQ(set->Classes().GetCount(true), classes);
                EXPECT_TRUE(test::NamedAccount(*set, "Checking").Transactions().empty());
                EXPECT_TRUE(test::NamedAccount(*set, "Savings").Transactions().empty());
                EXPECT_TRUE(chooser.asked.empty());
                EXPECT_EQ(FolderBytes(folder), before);
                ASSERT_EQ(sink.reports.size(), 1u);
                const ErrorReport& r = sink.reports[0];
                EXPECT_EQ(r.string_id, kStringImportRefused);
                ASSERT_EQ(r.args.size(), 3u);
                EXPECT_EQ(r.args[0], FormatArg(std::string(file.name)));
                EXPECT_EQ(r.args[1], FormatArg(static_cast<std::int64_t>(outcome.line)));
                EXPECT_EQ(r.args[2], FormatArg(ExpectedText(outcome, setting))) << r.text;
                continue;
            }

            EXPECT_TRUE(sink.reports.empty()) << sink.reports.front().text;
            EXPECT_EQ(importer->GetImportedCount(), file.booked.size());
            // What the files hold now.
            std::unique_ptr<CAccounts> back = test::LoadDataSet(folder);
            const CAccount& target = test::NamedAccount(*back, file.target);
            ASSERT_EQ(target.Transactions().size(), file.booked.size());
            Cents balance = 0;
            for (std::size_t i = 0; i < file.booked.size(); ++i) {
                const Booked& b = file.booked[i];
                const CTransaction& t = *target.Transactions()[i];
                SCOPED_TRACE(b.payee);
                EXPECT_TRUE(IsSameDay(t.GetDate(), Day(b.year, b.month, b.day)));
                EXPECT_EQ(t.IsOutflow(), b.outflow);
                EXPECT_EQ(t.GetAmount(), b.amount);
                EXPECT_EQ(t.GetPayeeName(), b.payee);
                balance += b.outflow ? -b.amount : b.amount;
            }
            EXPECT_EQ(target.GetBalance(0), balance);
            const CAccount& savings = test::NamedAccount(*back, "Savings");
            ASSERT_EQ(savings.Transactions().size(), 1u);
            EXPECT_EQ(savings.Transactions()[0]->GetAmount(), file.toSavings);
            EXPECT_FALSE(savings.Transactions()[0]->IsOutflow());
            EXPECT_TRUE(IsSameDay(savings.Transactions()[0]->GetDate(), Day(1995, 2, 5)));
            EXPECT_FALSE(back->Categories().FindOrCreateByPath("Lodging", false).IsNull());
            EXPECT_NE(back->Classes().FindByName("Trip"), nullptr);
        }
    }
}

}  // namespace
}  // namespace tallowmere::exchange
