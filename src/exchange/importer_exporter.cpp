/*
 * Shared work of the file importers and exporters: dates and amounts in the user's layout and
 * number format, category text with an optional "/class", and bracketed account names that resolve
 * to an existing account or a new one. CExporter opens the output, writes a header and each
 * transaction, and closes it. CImporter keeps per-file state from BeginImport to FinishImport,
 * across a checking pass (BeginChecking) that creates nothing and an adding pass (BeginAdding).
 * StopAt records only the first format error, and FinishImport saves the accounts noted as pending
 * and reports what was skipped.
 */
#include "exchange/importer_exporter.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "model/error_sink.h"
#include "model/paths.h"
#include "model/string_table.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"

namespace tallowmere::exchange {
namespace {

// The formats as the Preferences name them, in the order of their values:
// "mm/dd/yy" ... "yyyy/mm/dd", and "1,000.00", "1.000,00".
constexpr int kStringDateLayoutNames = 3413;
// Number format names: the comma format's name has this id plus one (see ExpectedText).
constexpr int kStringNumberFormatNames = 3419;

std::string CutToAccountName(std::string_view name) {
    // substr cuts bytes, not characters, at kImportAccountNameMax.
    return std::string(name.substr(0, kImportAccountNameMax));
}

// The file's name as the user knows it, for messages.
std::string DisplayFileName(const std::string& path) {
    const std::string name = GetFileNamePart(path);
    // A name that is not valid UTF-8 is shown with its bytes unchanged.
    return platform::IsValidUtf8(name) ? platform::Utf8ToCp1252(name) : name;
}

}  // namespace

RecordId TypeIdOfCode(int code) {
    // Codes 1-7 map to seven transaction types; any other code gives a null id.
    switch (code) {
        case 1:
            return CheckTypeId;
        case 2:
            return WithdrawalTypeId;
        case 3:
            return DepositTypeId;
        case 4:
            return ChargeTypeId;
        case 5:
            return PaymentTypeId;
        case 6:
            return AtmTypeId;
        case 7:
            return EftTypeId;
        default:
            return RecordId{};
    }
}

// ------------------------------------------------------------ the base

CImporterExporter::~CImporterExporter() = default;

int CImporterExporter::OpenOutputFile(const std::string& path, bool create) {
    return output_.Open(path, create);
}

int CImporterExporter::WriteText(std::string_view text) {
    return output_.Write(text);
}

int CImporterExporter::CloseFileHandle() {
    return output_.Close();
}

std::string CImporterExporter::DateText(PalmTime date) const {
    return FormatDateText(date, dateLayout_);
}

std::optional<PalmTime> CImporterExporter::ParseDate(std::string_view text) const {
    return ParseDateText(text, dateLayout_);
}

std::string CImporterExporter::AmountText(Cents amount) const {
    return FormatAmountText(amount, numberFormat_);
}

std::string CImporterExporter::SignedAmountText(Cents amount, const RecordId& typeId) const {
    // The most negative amount has no positive counterpart; it keeps its sign.
    if (IsOutflowTypeId(typeId) && amount != std::numeric_limits<Cents>::min())
        amount = -amount;
    return AmountText(amount);
}

std::optional<Cents> CImporterExporter::ParseAmount(std::string_view text) const {
    return ParseAmountText(text, numberFormat_);
}

std::string CImporterExporter::CategoryText(const RecordId& category,
                                            const RecordId& classId) const {
    std::string text;
    // With no accounts set there is nothing to name, so the result is empty.
    if (!accounts_)
        return text;
    if (!category.IsNull()) {
        text = accounts_->Categories().GetFullNameById(category);
        // An id that is not a category is tried as a transfer to an account.
        if (text.empty())
            text = accounts_->GetTransferLabelById(category);
    }
    // A class is appended only while it exists: category "Food" with class "Work" gives
    // "Food/Work", and a null category gives "/Work".
    if (!classId.IsNull() && accounts_->Classes().FindClass(classId)) {
        text += '/';
        text += accounts_->Classes().GetNameById(classId);
    }
    return text;
}

int CImporterExporter::ParseCategoryText(std::string_view text, RecordId& category,
                                         RecordId* classId) {
    // Both outputs are cleared first, so any early return leaves them null.
    RecordId::Clear(category);
    if (classId)
        RecordId::Clear(*classId);
    if (!accounts_)
        return 0;

    // An account name in brackets may hold a "/" of its own ("[A/B]/Work").
    std::size_t searchFrom = 0;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        // In "[A/B]/Work" the ']' is at 4, so the slash search starts at 5 and finds the class
        // separator rather than the slash inside the name.
        if (close != std::string_view::npos)
            searchFrom = close + 1;
    }
    std::string_view categoryPart = text;
    std::string_view classPart;
    bool hasClass = false;
    const std::size_t slash = text.find('/', searchFrom);
    if (slash != std::string_view::npos) {
        categoryPart = text.substr(0, slash);
        classPart = text.substr(slash + 1);
        hasClass = true;
        // An over-long category part is dropped, while its class is still read.
        if (categoryPart.size() > kCategoryPartMax)
            categoryPart = {};
    }

    if (!categoryPart.empty()) {
        if (categoryPart.front() == '[') {
            const int r = ResolveAccountText(categoryPart, category);
            if (r != 0)
                return r;
        } else if (!checkOnly_) {
            category = accounts_->Categories().FindOrCreateByPath(categoryPart, true);
        }
    }
    // Classes are made only in the adding pass, and only when the caller asks for classId.
    if (classId && hasClass && !checkOnly_)
        *classId = accounts_->Classes().FindOrCreateByName(TrimBlanks(classPart), true);
    return 0;
}

void CImporterExporter::SetCheckOnly(bool checkOnly) {
    checkOnly_ = checkOnly;
    // The cache of makeable names starts empty on every change of pass.
    makeable_.clear();
}

bool CImporterExporter::CanMakeAccount(const std::string& name) {
    // Each name is probed once per pass; a failed probe is not cached and runs again next time.
    if (makeable_.contains(name))
        return true;
    CAccount probe;
    // The throwaway account only tests whether a file path can be made for the name in the data
    // folder.
    if (probe.MakeFilePath(accounts_->GetFolder(), name) != 0)
        return false;
    makeable_.insert(name);
    return true;
}

int CImporterExporter::ResolveAccountText(std::string_view text, RecordId& category) {
    // "[name]"; without the closing bracket the rest is the name.
    std::string_view inner = text.substr(1);
    // Both "[Savings]" and "[Savings" name Savings, and blanks inside the brackets are trimmed.
    if (!inner.empty() && inner.back() == ']')
        inner.remove_suffix(1);
    inner = TrimBlanks(inner);
    if (inner.empty())
        return 0;

    // Accounts answer to their file titles, in which file-name characters
    // are replaced: "[A/B]" from another program names the account "A/B".
    const std::string cut = CutToAccountName(inner);
    CAccount* account = accounts_->FindAccountByName(SanitizeAccountFileName(inner));
    // The full name is tried first, and the cut name only when cutting shortened it.
    if (!account && cut.size() < inner.size())
        account = accounts_->FindAccountByName(SanitizeAccountFileName(cut));
    if (account) {
        // A bracket naming the import's own target leaves category null rather than making a
        // transfer to itself.
        if (account != target_)
            category = account->Header().GetId();
        return 0;
    }

    // Without a data folder a new account has nowhere to go.
    if (accounts_->GetFolder().empty())
        return kAccountFileFailed;
    if (checkOnly_)
        return CanMakeAccount(cut) ? 0 : kAccountFileFailed;
    std::unique_ptr<CAccount> made;
    try {
        made = std::make_unique<CAccount>();
    } catch (const std::bad_alloc&) {
        return platform::kErrorNotEnoughMemory;
    }
    // New accounts take the cut name, so a later reference to the long name finds them through the
    // cut look-up.
    made->Header().SetName(cut);
    if (made->MakeFilePath(accounts_->GetFolder(), cut) != 0)
        return kAccountFileFailed;
    CAccount* inserted = accounts_->InsertAccount(std::move(made));
    category = inserted->Header().GetId();
    // Lets a subclass react to the new account; CImporter notes it for saving and refreshes its
    // chooser.
    OnAccountCreated(*inserted);
    return 0;
}

// The base does nothing with new accounts.
void CImporterExporter::OnAccountCreated(CAccount&) {}

// ------------------------------------------------------------ export

int CExporter::WriteAccountHeader(const CAccount&) {
    return 0;
}

int CExporter::ExportTransactions(const std::string& path, const CAccount& account,
                                  std::span<const CTransaction* const> transactions) {
    int r = OpenOutputFile(path, true);
    if (r != 0)
        return r;
    ResetRecordCount();
    r = WriteAccountHeader(account);
    // Stops after the first failing write; null entries are skipped and not counted.
    for (std::size_t i = 0; r == 0 && i < transactions.size(); ++i) {
        if (transactions[i]) {
            r = WriteTransaction(*transactions[i]);
            CountRecord();
        }
    }
    // The file is closed even after a failure, and a write error is returned in preference to a
    // close error.
    const int closed = CloseFileHandle();
    return r != 0 ? r : closed;
}

int CExporter::ExportAccount(const std::string& path, const CAccount& account) {
    std::vector<const CTransaction*> list;
    try {
        // Only the pointers are collected; the account keeps ownership of its transactions.
        list.reserve(account.Transactions().size());
        for (const auto& t : account.Transactions())
            list.push_back(t.get());
    } catch (const std::bad_alloc&) {
        return platform::kErrorNotEnoughMemory;
    }
    return ExportTransactions(path, account, list);
}

// ------------------------------------------------------------ import

int CImporter::ChooseTargetAccount(std::string_view, Cents) {
    return 0;
}

bool CImporter::NamesOwnAccounts(const std::string&) {
    return false;
}

void CImporter::SetAccountName(std::string_view name) {
    accountName_ = CutToAccountName(name);
}

void CImporter::SetDefaultAccountName(const std::string& path) {
    // File names are UTF-8 here; the account name is model text.
    SetAccountName(DisplayFileName(GetFileTitlePart(path)));
}

// Clears every per-file value, so a reused importer starts with no error, count, pending account
// or note.
void CImporter::BeginImport(const std::string& path) {
    path_ = path;
    formatError_ = 0;
    stopLine_ = 0;
    imported_ = 0;
    pending_.clear();
    notes_.Clear();
    transfers_ = ImportTransferLegs{};
    ResetRecordCount();
}

void CImporter::BeginChecking() {
    SetCheckOnly(true);
}

void CImporter::BeginAdding() {
    SetCheckOnly(false);
}

int CImporter::AddTransaction(const ImportRecord& record) {
    CAccounts* accounts = GetAccounts();
    CAccount* target = GetTargetAccount();
    // The target must still be in the account list; otherwise the record is refused.
    if (!accounts || !target || accounts->IndexOfAccount(target) < 0)
        return kNoImportTarget;
    if (Checking()) {
        // The check reads every record too: the window stays alive.
        CountRecord();
        return 0;
    }
    const std::size_t known = transfers_.Matched();
    const int r = accounts->AddImportedTransaction(*target, record, &pending_, &transfers_);
    CountRecord();
    if (r < 0)
        return kNoImportTarget;
    // A record counts as imported only when it was added and matched no transfer already in the
    // books; if Matched goes from 3 to 4, nothing is counted.
    if (r == 0 && transfers_.Matched() == known)
        ++imported_;
    return r;
}

std::string CImporter::ImportFileName() const {
    return DisplayFileName(path_);
}

int CImporter::ReportUnreadable(const std::string& path, int code) {
    BeginImport(path);
    ReportError(kStringImportUnreadable, {DisplayFileName(path), static_cast<std::int64_t>(code)});
    return code;
}

std::string CImporter::ExpectedText(ImportExpect expected) const {
    switch (expected) {
        case ImportExpect::kAmount: {
            // There are only two number formats: comma maps to index 1 and everything else to 0.
            const int format = GetNumberFormat() == kNumberFormatComma ? 1 : 0;
            return FormatText(LoadString1252(kStringExpectAmount),
                              {LoadString1252(kStringNumberFormatNames + format)});
        }
        case ImportExpect::kDate: {
            int layout = GetDateLayout();
            // The same fallback the date text functions use.
            if (layout < 0 || layout >= kDateLayoutCount)
                layout = kDefaultDateLayout;
            return FormatText(LoadString1252(kStringExpectDate),
                              {LoadString1252(kStringDateLayoutNames + layout)});
        }
        case ImportExpect::kRecordEnd:
            return LoadString1252(kStringExpectRecordEnd);
        case ImportExpect::kCsvRow:
            return LoadString1252(kStringExpectCsvRow);
        case ImportExpect::kStatus:
            return LoadString1252(kStringExpectStatus);
        case ImportExpect::kSplitRows:
            return LoadString1252(kStringExpectSplitRows);
        case ImportExpect::kAccountFile:
            return LoadString1252(kStringExpectAccountFile);
    }
    return {};
}

int CImporter::StopAt(int code, std::size_t line, ImportExpect expected) {
    // Only the first error is recorded and reported; later calls just return their code.
    if (formatError_ != 0)
        return code;
    formatError_ = code;
    stopLine_ = line;
    if (Checking()) {
        ReportError(kStringImportRefused, {DisplayFileName(path_), static_cast<std::int64_t>(line),
                                           ExpectedText(expected)});
    } else {
        // Only what the check could not see: the data folder changed since.
        ReportError(kStringImportBroken, {DisplayFileName(path_), static_cast<std::int64_t>(line)});
    }
    return code;
}

void CImporter::NotePending(CAccount* account) {
    // Each account appears once, however often it is noted.
    if (std::find(pending_.begin(), pending_.end(), account) == pending_.end())
        pending_.push_back(account);
}

void CImporter::OnAccountCreated(CAccount& account) {
    NotePending(&account);
    if (chooser_)
        chooser_->AccountsChanged();
}

int CImporter::SavePendingAccounts() {
    // Transfers are settled before any account is saved.
    SettleTransfers();
    int first = 0;
    CAccounts* accounts = GetAccounts();
    for (CAccount* account : pending_) {
        // Accounts removed since, and the target account, are not saved here.
        if (!accounts || accounts->IndexOfAccount(account) < 0 || account == GetTargetAccount())
            continue;
        int r = account->Save();
        // A refused save (lock time-out) is no format error of the file.
        if (r < 0)
            r = platform::kErrorGenFailure;
        if (r != 0) {
            ReportError(kStringImportSaveFailed,
                        {account->GetName(), static_cast<std::int64_t>(r)});
            // Every failure is reported, but only the first code is returned.
            if (first == 0)
                first = r;
        }
    }
    pending_.clear();
    return first;
}

int CImporter::FinishImport(int result) {
    if (result < 0 && formatError_ == 0)
        StopAt(result, 0, ImportExpect::kRecordEnd);
    const int saved = SavePendingAccounts();
    // Notes are reported only when the import ended cleanly.
    if (result == 0 && formatError_ == 0) {
        notes_.SetKnownTransfers(transfers_.Matched());
        notes_.Report(DisplayFileName(path_));
    }
    // Leaves the importer out of check-only mode whatever the outcome.
    SetCheckOnly(false);
    // A positive result wins over the save code. Otherwise the first save failure or 0 is
    // returned, so a negative result that was already reported gives 0 when the saves succeed.
    if (result > 0)
        return result;
    return saved;
}

}  // namespace tallowmere::exchange
