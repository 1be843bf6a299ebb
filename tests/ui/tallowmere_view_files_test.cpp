// Files in and out of the view: dropped files by extension, the import
// and export commands, and the account commands.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

#include "exchange/desktop_load_options.h"
#include "model/preferences.h"
#include "platform/named_mutex.h"
#include "sync/sync_server.h"
#include "ui/register_list_ctrl.h"
#include "ui/ui_error_sink.h"
#include "ui/view_fixture.h"
#include "ui/work_progress_wnd.h"

namespace tallowmere::test {
namespace {

using ui::Answer;
using ui::CTallowmereView;

// One CSV row. The same bytes go into several files, so each accepted file adds exactly one
// "Dropped Csv" row.
constexpr char kCsvRow[] = "\"1/1/26\",\"W/D\",\"Dropped Csv\",\"\",\"\",\"\",\"\",\"-12.34\"\r\n";
// A bank QIF without an account section, holding one row with the payee "Dropped Qif".
constexpr char kQifText[] = "!Type:Bank\r\nD1/15/26\r\nT-7.00\r\nPDropped Qif\r\n^\r\n";
// An SGML OFX statement holding one debit with the name "Dropped Ofx".
constexpr char kOfxText[] =
    "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
    "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
    "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<DTSERVER>20240131<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>"
    "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
    "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111</CCACCTFROM>"
    "<BANKTRANLIST><DTSTART>20240101<DTEND>20240131"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-5.00<FITID>Q1<NAME>Dropped Ofx</STMTTRN>"
    "</BANKTRANLIST><LEDGERBAL><BALAMT>-5.00<DTASOF>20240131</LEDGERBAL>"
    "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>";

// Counts rows by exact payee name, so a check of 1 shows a file was imported once, not twice.
int CountPayee(const CAccount& account, const std::string& payee) {
    int count = 0;
    for (const auto& t : account.Transactions())
        count += t->GetPayeeName() == payee ? 1 : 0;
    return count;
}

// The data folder as the core reads it.
std::unique_ptr<CAccounts> Reload(const std::string& folder) {
    // Loads a fresh copy from the folder, so checks see what was saved rather than the view's
    // in-memory data.
    std::unique_ptr<CAccounts> data;
    EXPECT_EQ(0, CAccounts::LoadInto(data, folder, DesktopLoadOptions(HeaderCipher::None())));
    return data;
}

// Presses OK in the import-target dialog (a new account of the name given).
int AcceptTarget(QDialog& dialog) {
    // The returned value stands for the dialog's result, which the view reads as the user's
    // answer.
    dialog.accept();
    return dialog.result();
}

TEST_F(ViewTest, DroppedFilesAreImportedByExtensionInOrder) {
    CTallowmereView& view = MakeView();
    CAccount* current = view.CurrentAccount();
    ASSERT_NE(nullptr, current);
    const std::string currentName = current->GetName();
    const std::string dir = MakeTempDir("drops");
    WriteFileBytes(dir + "/a.csv", kCsvRow);
    WriteFileBytes(dir + "/a.CSV", kCsvRow);
    // A folder named like a CSV file must be refused and not read.
    std::filesystem::create_directory(dir + "/dir.csv");
    WriteFileBytes(dir + "/Dropped.qif", kQifText);
    WriteFileBytes(dir + "/c.ofx", kOfxText);
    WriteFileBytes(dir + "/e.txt", kCsvRow);
    // Only one target script is queued, because only the QIF file asks for a target.
    services_.dialogScripts.push_back(AcceptTarget);

    // gone.csv does not exist on disk. a.csv and a.CSV differ only in the case of the extension.
    view.ImportDroppedFiles({dir + "/a.csv", dir + "/a.CSV", dir + "/dir.csv", dir + "/Dropped.qif",
                             dir + "/c.ofx", dir + "/e.txt", dir + "/gone.csv"});

    // 197 for the upper-case extension, the folder, the text file and the
    // file that is not there; the rest were imported.
    std::vector<int> ids;
    for (const auto& m : services_.messages)
        ids.push_back(m.stringId);
    // The four refused entries are a.CSV, dir.csv, e.txt and gone.csv, so only the lower-case .csv
    // name is accepted.
    EXPECT_EQ((std::vector<int>{197, 197, 197, 197}), ids);
    // The QIF file without accounts asked for its target.
    EXPECT_EQ(std::vector<QString>{"id_185"}, services_.dialogs);

    // The CSV and OFX rows land in the current account.
    EXPECT_EQ(1, CountPayee(*view.CurrentAccount(), "Dropped Csv"));
    EXPECT_EQ(1, CountPayee(*view.CurrentAccount(), "Dropped Ofx"));
    // The target dialog was accepted unchanged, so the QIF file's account takes the file's stem,
    // "Dropped".
    const CAccount* made = view.Data().FindAccountByName("Dropped");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(1, CountPayee(*made, "Dropped Qif"));
    // The register list was refreshed to match the imported rows.
    EXPECT_EQ(view.GetRegisterItemCount(), view.RegisterList()->GetItemCount());

    // Saved: the files hold it.
    const auto fresh = Reload(fixture_.folder);
    ASSERT_NE(nullptr, fresh->FindAccountByName(currentName));
    EXPECT_EQ(1, CountPayee(*fresh->FindAccountByName(currentName), "Dropped Csv"));
    EXPECT_EQ(1, CountPayee(*fresh->FindAccountByName(currentName), "Dropped Ofx"));
    ASSERT_NE(nullptr, fresh->FindAccountByName("Dropped"));
    EXPECT_EQ(1, CountPayee(*fresh->FindAccountByName("Dropped"), "Dropped Qif"));
}

TEST_F(ViewTest, TheImportCommandAsksForTheFileAndTheTarget) {
    CTallowmereView& view = MakeView();
    const std::string dir = MakeTempDir("menu_import");
    WriteFileBytes(dir + "/Menu Import.csv", kCsvRow);

    // Cancelled file dialog, then a cancelled target: nothing imported.
    services_.fileNames = {QString(), QString::fromStdString(dir + "/Menu Import.csv")};
    // The first run takes the empty name and is cancelled. The second takes the path, but no
    // target script is queued, so no account is made.
    view.RunCommand(32785);
    view.RunCommand(32785);
    ASSERT_EQ(2u, services_.fileDialogs.size());
    EXPECT_EQ(QStringLiteral("Import File"), services_.fileDialogs[0].caption);
    EXPECT_EQ(QStringLiteral("CSV Files (*.csv)"), services_.fileDialogs[0].filter);
    EXPECT_EQ(nullptr, view.Data().FindAccountByName("Menu Import"));

    // This time both the file dialog and the target dialog are accepted, so the account "Menu
    // Import" is made.
    services_.fileNames = {QString::fromStdString(dir + "/Menu Import.csv")};
    services_.dialogScripts.push_back(AcceptTarget);
    view.RunCommand(32785);
    const CAccount* made = view.Data().FindAccountByName("Menu Import");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(1, CountPayee(*made, "Dropped Csv"));
    EXPECT_TRUE(services_.messages.empty());

    services_.fileNames = {QString()};
    // Command 32783 uses the OFX filter; the empty name cancels it before any import.
    view.RunCommand(32783);
    EXPECT_EQ(QStringLiteral("OFX Files (*.ofx *.qfx)"), services_.fileDialogs.back().filter);
}

// Every file of the folder, by name.
std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    }
    return files;
}

TEST_F(ViewTest, AFileThatDoesNotFitTheFormatsImportsNothingAndSaysWhere) {
    // A bank program's export with decimal points and months first; the
    // user's formats are 1.000,00 and dd/mm/yy.
    SetPrefImportExportDateFormat(2);
    SetPrefImportExportNumberFormat(1);
    CTallowmereView& view = MakeView();
    ui::UiErrorSink sink;
    SetErrorSink(&sink);
    const std::string dir = MakeTempDir("formats");
    const std::string path = dir + "/Bank.qif";
    WriteFileBytes(path,
                   "!Account\r\nNHoliday\r\nTBank\r\n^\r\n!Type:Bank\r\n"
                   "D01/03/95\r\nT-405.00\r\nPRent\r\nL[Savings]\r\n^\r\n"
                   "D01/17/95\r\nT5,762.36\r\nPSalary\r\n^\r\n");
    // Snapshots of the account count and the folder bytes, so a failed import can be shown to have
    // changed nothing.
    const std::size_t accounts = view.Data().GetAccountCount();
    const auto before = FolderBytes(fixture_.folder);
    // Savings exists, so the "L[Savings]" transfer in the file names a real account.
    ASSERT_TRUE(before.contains("Savings.wqm"));

    view.ImportDroppedFiles({path});

    // Line 7 holds "-405.00", which is no amount under 1.000,00.
    ASSERT_EQ(1u, services_.messages.size());
    // Message 3105 carries the file name, the line number 7 and the form that was expected.
    EXPECT_EQ(3105, services_.messages[0].stringId);
    EXPECT_EQ((std::vector<FormatArg>{
                  std::string("Bank.qif"), std::int64_t{7},
                  std::string("an amount in the form 1.000,00, the number format chosen in "
                              "the Preferences")}),
              services_.messages[0].args);
    EXPECT_TRUE(services_.dialogs.empty());
    EXPECT_EQ(accounts, view.Data().GetAccountCount());
    EXPECT_EQ(before, FolderBytes(fixture_.folder));

    // Under the file's own formats it imports as it says.
    SetPrefImportExportDateFormat(0);
    SetPrefImportExportNumberFormat(0);
    services_.messages.clear();
    // Queued in case the import asks for a target account for "Holiday".
    services_.dialogScripts.push_back(AcceptTarget);
    view.ImportDroppedFiles({path});
    // The sink is cleared before the checks so that it no longer outlives its use.
    SetErrorSink(nullptr);
    EXPECT_TRUE(services_.messages.empty());
    const auto fresh = Reload(fixture_.folder);
    const CAccount* holiday = fresh->FindAccountByName("Holiday");
    ASSERT_NE(nullptr, holiday);
    ASSERT_EQ(2u, holiday->Transactions().size());
    // "T-405.00" is read as 40500 from GetAmount and "T5,762.36" as 576236. "D01/03/95" read
    // month-first gives day 3.
    EXPECT_EQ(40500, holiday->Transactions()[0]->GetAmount());
    EXPECT_EQ(3, DateFields::FromPalmTime(holiday->Transactions()[0]->GetDate()).day);
    EXPECT_EQ(576236, holiday->Transactions()[1]->GetAmount());
    // The transfer category "[Savings]" also puts a "Rent" row into Savings.
    EXPECT_EQ(1, CountPayee(*fresh->FindAccountByName("Savings"), "Rent"));
}

// Chooses the export dialog's radio and presses OK.
std::function<int(QDialog&)> ExportChoice(int radioId) {
    return [radioId](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("id_%1").arg(radioId))->setChecked(true);
        dialog.accept();
        return dialog.result();
    };
}

TEST_F(ViewTest, ExportWritesTheChosenTransactionsAnew) {
    CTallowmereView& view = MakeView();
    const std::string dir = MakeTempDir("export");
    const std::string path = dir + "/out.csv";
    // An older, longer file is replaced, not added to.
    WriteFileBytes(path, std::string(100000, 'x'));

    // All transactions.
    services_.fileNames = {QString::fromStdString(path)};
    // Radio 1154 exports all rows; 186 is the message shown after the export.
    services_.dialogScripts.push_back(ExportChoice(1154));
    view.RunCommand(32788);
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(186, services_.messages[0].stringId);
    EXPECT_EQ(QStringLiteral("Export File"), services_.fileDialogs[0].caption);
    EXPECT_EQ(QStringLiteral("CSV Files (*.csv)"), services_.fileDialogs[0].filter);
    const std::string all = ReadFileBytes(path);
    EXPECT_EQ(std::string::npos, all.find('x'));
    const CAccount& account = *view.CurrentAccount();
    EXPECT_NE(std::string::npos, all.find(account.Transactions().front()->GetPayeeName()));
    // The chosen export type is stored: 0 after radio 1154, and 1 after radio 1155 below.
    EXPECT_EQ(0, GetPrefLastExportType());

    // Selected rows only: the one selected row's transaction.
    view.RegisterList()->SetSelection(0, true);
    const CTransaction* first = view.RegisterList()->GetTransactionAt(0);
    ASSERT_NE(nullptr, first);
    services_.fileNames = {QString::fromStdString(dir + "/one.qif")};
    services_.dialogScripts.push_back(ExportChoice(1155));
    view.RunCommand(32787);
    const std::string one = ReadFileBytes(dir + "/one.qif");
    // rfind with position 0 returns 0 only when the file starts with "!Type:".
    EXPECT_EQ(0u, one.rfind("!Type:", 0)) << "the type header comes first";
    // One '^' record terminator means exactly one transaction was written.
    EXPECT_EQ(1, static_cast<int>(std::count(one.begin(), one.end(), '^')));
    EXPECT_EQ(1, GetPrefLastExportType());

    // A file that cannot be made: 246 with the code.
    services_.fileNames = {QString::fromStdString(dir + "/missing/out.csv")};
    services_.dialogScripts.push_back(ExportChoice(1154));
    view.RunCommand(32788);
    EXPECT_EQ(246, services_.messages.back().stringId);
    // The export that cannot create its file reports 246 with the code 2 as its one argument.
    EXPECT_EQ(std::vector<FormatArg>{std::int64_t{2}}, services_.messages.back().args);
}

TEST_F(ViewTest, NewAndDeleteAccount) {
    CTallowmereView& view = MakeView();
    const std::size_t count = view.Data().GetAccountCount();
    // Cancelled: nothing made.
    view.RunCommand(32780);
    EXPECT_EQ(count, view.Data().GetAccountCount());

    services_.dialogScripts.push_back([](QDialog& dialog) {
        // Names the new account in the line edit "id_1000" before accepting.
        dialog.findChild<QLineEdit*>(QStringLiteral("id_1000"))
            ->setText(QStringLiteral("Brokerage"));
        dialog.accept();
        return dialog.result();
    });
    view.RunCommand(32780);
    CAccount* made = view.Data().FindAccountByName("Brokerage");
    ASSERT_NE(nullptr, made);
    // The new account becomes the current one.
    EXPECT_EQ(made, view.CurrentAccount());
    EXPECT_NE(nullptr, Reload(fixture_.folder)->FindAccountByName("Brokerage"));

    // No keeps it; Yes deletes it and shows the first account.
    services_.answers = {Answer::kNo, Answer::kYes};
    // The answers are used in order. This first delete is answered No, and its question 133
    // defaults to No.
    view.RunCommand(32781);
    EXPECT_EQ(133, services_.messages.back().stringId);
    EXPECT_EQ(Answer::kNo, services_.messages.back().defaultAnswer);
    EXPECT_NE(nullptr, view.Data().FindAccountByName("Brokerage"));
    // The second delete takes Yes and switches the view to the first account.
    view.RunCommand(32781);
    EXPECT_EQ(nullptr, view.Data().FindAccountByName("Brokerage"));
    EXPECT_EQ(view.Data().GetAccountAt(0), view.CurrentAccount());
    EXPECT_EQ(nullptr, Reload(fixture_.folder)->FindAccountByName("Brokerage"));
}

TEST_F(ViewTest, WithTheBusyLockHeldElsewhereFileCommandsDoNothing) {
    CTallowmereView& view = MakeView();
    const std::string dir = MakeTempDir("busy");
    WriteFileBytes(dir + "/a.csv", kCsvRow);
    const std::size_t accounts = view.Data().GetAccountCount();
    const std::size_t rows = view.CurrentAccount()->Transactions().size();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Another thread takes the named lock for up to 5 seconds and holds it until release is set.
    std::thread other([&] {
        platform::NamedMutex mutex(handheld::kDesktopBusyMutexName);
        ASSERT_TRUE(mutex.Lock(std::chrono::seconds(5)));
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        mutex.Unlock();
    });
    // The main thread waits until the lock is held, so the commands below always meet it taken.
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Each waits out the lock and gives up without a word.
    view.ImportDroppedFiles({dir + "/a.csv", dir + "/none.txt"});
    view.RunCommand(32781);
    // The lock is released and the thread joined only after both commands have returned.
    release = true;
    other.join();
    // Neither command showed a message or dialog, and neither changed the accounts or rows.
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_TRUE(services_.dialogs.empty());
    EXPECT_EQ(accounts, view.Data().GetAccountCount());
    EXPECT_EQ(rows, view.CurrentAccount()->Transactions().size());
}

}  // namespace
}  // namespace tallowmere::test
