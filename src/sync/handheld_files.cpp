/*
 * Writes a data set back to the handheld's data folder without leaving a half-written folder. Each
 * account and list is serialised into a staged file, and the staged_ list tracks it. Commit then
 * writes a write-back record of renames (staged to target) and deletions (account files not
 * rewritten), applies it, and removes it, all under the database named mutex. Before the record
 * exists, a failure deletes the staged files. After that, they are only forgotten, so a later load
 * can finish the record. Tests can halt at fixed points through the stop hook.
 */
#include "sync/handheld_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <string_view>
#include <utility>

#include "model/account_root.h"
#include "model/archive.h"
#include "model/error_sink.h"
#include "model/list_file_names.h"
#include "model/list_layout.h"
#include "model/paths.h"
#include "model/write_back_journal.h"
#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/named_mutex.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"
#include "sync/handheld_db.h"
#include "sync/handheld_write.h"
#include "sync/sqlite_wrapper.h"

namespace tallowmere::handheld {

namespace {

constexpr int kStringAccountSaveError = 507;
constexpr int kStringListSaveError = 185;
constexpr char kFallbackAccountName[] = "Account";

// MarkAllRowsModified goes through these tables in this order and stops at the first one that
// fails.
constexpr Table kRecordTables[] = {
    Table::kAccounts,         Table::kCategories,
    Table::kClasses,          Table::kCurrencies,
    Table::kTransactionTypes, Table::kPayees,
    Table::kPayeeLookupItems, Table::kScheduledTransactions,
    Table::kTransactions,
};

// The extension is compared without case in cp1252, and an empty extension never matches.
bool IsAccountFile(const std::string& name) {
    const std::string ext = GetFileExtension(name);
    return !ext.empty() && platform::CompareNoCase1252(ext, kAccountFileExtension) == 0;
}

// A linear scan, so naming n accounts costs about n² comparisons, fine for account counts.
bool TakenNoCase(const std::vector<std::string>& taken, const std::string& name) {
    for (const std::string& t : taken)
        if (platform::SameNameNoCase(t, name))
            return true;
    return false;
}

}  // namespace

// The output is in input order, so entry i names account i. Clashes are found without case. If
// three names sanitise to "Cash", "CASH" and "cash", the results are "Cash.ext", "CASH~2.ext" and
// "cash~3.ext", because "cash~2.ext" already matches "CASH~2.ext".
std::vector<std::string> UniqueAccountFileNames(const std::vector<std::string>& accountNames) {
    std::vector<std::string> names;
    names.reserve(accountNames.size());
    for (const std::string& accountName : accountNames) {
        std::string base = SanitizeAccountFileName(accountName);
        // A file named ".wqm" has no extension and would never load again.
        if (base.empty())
            base = kFallbackAccountName;
        // Sanitising works on cp1252 text. Conversion comes after it, so the clash check and the
        // returned names are in UTF-8.
        base = platform::Cp1252ToUtf8(base);
        const std::string ext = std::string(".") + kAccountFileExtension;
        std::string name = base + ext;
        for (int n = 2; TakenNoCase(names, name); ++n)
            name = base + "~" + std::to_string(n) + ext;
        names.push_back(std::move(name));
    }
    return names;
}

HandheldFiles::HandheldFiles(std::string dataFolder, std::string databasePath)
    : dataFolder_(std::move(dataFolder)), databasePath_(std::move(databasePath)) {}

HandheldFiles::~HandheldFiles() {
    DropStaged();
}

int HandheldFiles::LoadDataSet(std::unique_ptr<CAccounts>& data) {
    AccountsLoadOptions options;
    options.cipher = HeaderCipher::PassThrough();
    options.includePlaceholders = true;
    options.writeNothing = true;
    // A new device user's folder may not be there yet; the files come with
    // the write-back.
    if (int r = CreateDirectoryPath(dataFolder_); r != 0)
        return r;
    return CAccounts::LoadInto(data, dataFolder_, options);
}

// When serialisation fails, the error is reported with the account or list message and the code,
// and nothing is added to staged_.
int HandheldFiles::Stage(const std::string& fileName, CObject& object, bool isAccount) {
    std::vector<std::uint8_t> bytes;
    const int r = SaveObjectData(object, bytes);
    if (r != 0) {
        ReportError(isAccount ? kStringAccountSaveError : kStringListSaveError,
                    {static_cast<std::int64_t>(r)});
        return r;
    }
    return StageBytes(fileName, bytes, isAccount);
}

// A file joins staged_ only after a successful write, so DropStaged deletes only files this object
// actually wrote.
int HandheldFiles::StageBytes(const std::string& fileName, std::span<const std::uint8_t> bytes,
                              bool isAccount) {
    int r = 0;
    StagedFile file;
    file.target = fileName;
    file.staged = StagedFileName(fileName);
    file.isAccount = isAccount;
    const std::string path = JoinPath(dataFolder_, file.staged);
    // Whatever stands under the name (left by a refused record) is replaced,
    // never written through.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        r = platform::WinErrorFromErrno(errno);
    if (r == 0)
        r = platform::WriteFileAtomic(path, bytes, file.lock);
    if (r != 0) {
        ReportError(isAccount ? kStringAccountSaveError : kStringListSaveError,
                    {static_cast<std::int64_t>(r)});
        return r;
    }
    staged_.push_back(std::move(file));
    return 0;
}

// File names are worked out for all accounts together so they cannot clash. Paths are set only
// after every account has staged, so a failure partway leaves every account's path unchanged.
int HandheldFiles::WriteAccountFiles(CAccounts& data) {
    std::vector<CAccount*> accounts;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < data.GetAccountCount(); ++i) {
        CAccount* account = data.GetAccountAt(i);
        if (account == nullptr || account->IsPlaceholderFile())
            continue;
        accounts.push_back(account);
        names.push_back(account->Header().GetName());
    }
    const std::vector<std::string> files = UniqueAccountFileNames(names);
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        accounts[i]->SetCipher(HeaderCipher::PassThrough());
        if (int r = Stage(files[i], *accounts[i], true); r != 0)
            return r;
    }
    for (std::size_t i = 0; i < accounts.size(); ++i)
        accounts[i]->SetPath(JoinPath(dataFolder_, files[i]));
    return 0;
}

// The layout marker is staged last, after the seven lists. Any failure returns with the earlier
// files still in staged_, and the caller drops them.
int HandheldFiles::WriteListFiles(CAccounts& data) {
    const std::pair<const char*, CPalmFileList*> lists[] = {
        {kCategoriesListFile, &data.Categories()},   {kClassListFile, &data.Classes()},
        {kCurrenciesListFile, &data.Currencies()},   {kPayeesListFile, &data.Payees()},
        {kPayeeLookupListFile, &data.PayeeLookup()}, {kScheduledTransListFile, &data.Scheduled()},
        {kTransTypesFile, &data.TransactionTypes()},
    };
    for (const auto& [name, list] : lists)
        if (int r = Stage(name, *list, false); r != 0)
            return r;
    // Every list is now in the current layout: the folder says so, and its
    // next load reads it as written.
    const std::string_view mark = ListLayoutText();
    return StageBytes(kListLayoutFile,
                      {reinterpret_cast<const std::uint8_t*>(mark.data()), mark.size()}, false);
}

// Lists regular account-extension files that no staged account file will replace; these become the
// record's deletions. Staged targets are matched by exact name. A directory error gives its code,
// and Commit then drops the staged files.
int HandheldFiles::ListOldAccountFiles(std::vector<std::string>& names) const {
    names.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(dataFolder_, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        std::string name = it->path().filename().string();
        bool kept = false;
        for (const StagedFile& f : staged_)
            kept = kept || (f.isAccount && f.target == name);
        if (!kept && IsAccountFile(name))
            names.push_back(std::move(name));
    }
    return ec ? platform::WinErrorFromErrno(ec.value()) : 0;
}

// With no hook set, nothing ever stops.
bool HandheldFiles::Stop(StopPoint point, std::size_t index) const {
    return stopHook_ && stopHook_(point, index);
}

// Builds the record from staged_ in staging order, writes it, applies it, then removes it. A stop
// at any point makes the result kErrorGenFailure, even when every step before it worked.
int HandheldFiles::Commit() {
    WriteBackRecord record;
    for (const StagedFile& f : staged_)
        record.moves.push_back({f.staged, f.target});
    if (int r = ListOldAccountFiles(record.deletes); r != 0) {
        DropStaged();
        return r;
    }
    if (int r = WriteWriteBackRecord(dataFolder_, record); r != 0) {
        DropStaged();
        return r;
    }
    // From here on the commit is decided: a failure leaves the record and
    // the staged files for the next load to finish.
    bool stopped = Stop(StopPoint::kAfterRecord);
    int r = 0;
    if (!stopped) {
        // Returning false from this callback halts the apply after step i.
        r = ApplyWriteBackRecord(dataFolder_, record, [&](WriteBackStep step, std::size_t i) {
            stopped = Stop(
                step == WriteBackStep::kRenamed ? StopPoint::kAfterRename : StopPoint::kAfterDelete,
                i);
            return !stopped;
        });
    }
    if (!stopped && r == 0)
        stopped = Stop(StopPoint::kBeforeRemovingRecord);
    if (!stopped && r == 0)
        r = RemoveWriteBackRecord(dataFolder_);
    // The files must not be deleted here: they are either renamed already or still named by a
    // record that is left for recovery.
    AbandonStaged();
    return stopped ? platform::kErrorGenFailure : r;
}

// Unlink results are ignored. The destructor calls this too, so staged files that were never
// committed do not outlive the object.
void HandheldFiles::DropStaged() {
    for (const StagedFile& f : staged_)
        ::unlink(JoinPath(dataFolder_, f.staged).c_str());
    staged_.clear();
}

void HandheldFiles::AbandonStaged() {
    staged_.clear();
}

int HandheldFiles::RemoveLeftovers() {
    // Left by a run that died: a record is finished first, staged files
    // without one are deleted.
    return RecoverDataFolder(dataFolder_);
}

// Leftovers are handled first, so an earlier unfinished record is completed before new staged
// files are written beside it.
int HandheldFiles::WriteDataSet(CAccounts& data) {
    DropStaged();
    // Lists whose layout was guessed are never written back.
    if (data.ListsReadOnly())
        return kErrorBadFile;
    int r = RemoveLeftovers();
    if (r == 0)
        r = CreateDirectoryPath(dataFolder_);
    if (r == 0)
        r = WriteAccountFiles(data);
    if (r == 0)
        r = WriteListFiles(data);
    if (r != 0) {
        DropStaged();
        return r;
    }
    // The staged files stay on disk without a record, so the next RemoveLeftovers deletes them.
    if (Stop(StopPoint::kBeforeRecord)) {
        AbandonStaged();
        return platform::kErrorGenFailure;
    }
    // The commit touches account files: the desktop reads them, and finishes
    // records, under this lock.
    platform::NamedMutex mutex(kDatabaseMutexName);
    // The lock is held only around Commit. If it is not won within the timeout, the staged files
    // are deleted and -1 is returned.
    platform::NamedMutexLock lock(mutex, CAccountRoot::GetLockTimeout());
    if (!lock.Held()) {
        DropStaged();
        return -1;
    }
    return Commit();
}

int HandheldFiles::MarkAllRowsModified(CSQLiteDBWrapper& db) {
    for (Table table : kRecordTables)
        if (int rc = MarkAllModified(db, table); rc != 0)
            return rc;
    return 0;
}

// The second statement runs only when the first returns 0, and the first failing code is returned.
int HandheldFiles::ResetModifiedFlags(CSQLiteDBWrapper& db) {
    int rc = db.ExecSql(sql::kMarkTransactionsWithChangedSplits);
    if (rc == 0)
        rc = db.ExecSql(sql::kClearModifiedSplits);
    return rc;
}

}  // namespace tallowmere::handheld
