/*
 * Reads and writes one account file. Serialize lays out, in order, the file version, the header
 * (only its cipher region passes through the HeaderCipher), the register settings, the online
 * balance and the live and deleted transaction lists. Load and Save both wait on the system-wide
 * named mutex, using one shared time-out, before touching the disk. A lock time-out or a failed
 * read leaves the account reset and barred from saving. MakeFilePath, GetName and the placeholder
 * helpers turn account names into file names and back, converting between 1252 text and UTF-8.
 */
#include "model/account_root.h"

#include <atomic>
#include <cstdio>
#include <optional>
#include <span>

#include "model/amount_direction.h"
#include "model/archive.h"
#include "model/error_sink.h"
#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/record_pool.h"
#include "platform/text_1252.h"
#include "platform/win_error.h"

namespace tallowmere {
namespace {

constexpr int kStringAccountSaveError = 507;
constexpr int kStringAmountsTurned = 3174;

// One time-out shared by every account and read afresh on each Load and Save. It is atomic so one
// thread can change it while another is locking.
std::atomic<long long> g_lockTimeoutMs{10000};

// Only this region of the header is enciphered or deciphered; the bytes before and after it stay
// as stored.
std::span<std::uint8_t> CipherSpan(AccountHeader::Bytes& header) {
    return std::span<std::uint8_t>(header).subspan(kCipherOffset, kCipherSize);
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The last component of a path and its title without the extension.
std::string FileNameOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TitleOf(const std::string& path) {
    std::string name = FileNameOf(path);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// With no key, or in pass-through mode, the bytes are left exactly as they are; Decipher follows
// the same rule.
void HeaderCipher::Encipher(AccountHeader::Bytes& header) const {
    if (key_ && !passThrough_)
        key_->Encipher(CipherSpan(header));
}

void HeaderCipher::Decipher(AccountHeader::Bytes& header) const {
    if (key_ && !passThrough_)
        key_->Decipher(CipherSpan(header));
}

CAccountRoot::CAccountRoot() {
    ResetHeader();
}

CAccountRoot::~CAccountRoot() = default;

void CAccountRoot::SetLockTimeout(std::chrono::milliseconds timeout) {
    g_lockTimeoutMs.store(timeout.count());
}

std::chrono::milliseconds CAccountRoot::GetLockTimeout() {
    return std::chrono::milliseconds(g_lockTimeoutMs.load());
}

void CAccountRoot::DestroyTransactions() {
    transactions_.clear();
    deleted_.clear();
}

void CAccountRoot::ResetHeader() {
    fileVersion_ = 0;
    ownFile_.clear();
    header_ = AccountHeader();
    header_.SetVersion(kAccountHeaderVersion);
    // Each reset draws a new id from NewRecordId, so a reset account does not keep the id of the
    // data it replaced.
    header_.SetId(NewRecordId());
    header_.SetType(kChecking);
    header_.SetIncludeInTotals(true);
    header_.SetCurrencyId(1);
    header_.SetIconIndex(2);
    // A fresh header has nothing to pass on to the handheld yet.
    header_.SetChangeFlags(0);
    onlineBalance_ = 0;
    amountsTurned_ = 0;
    DestroyTransactions();
    topRow_ = 0;
    color_ = kNewAccountColor;
    sortMode_ = kDefaultSortMode;
    ascending_ = true;
}

void CAccountRoot::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // This layout must match the reading branch field for field. The zero word and the three
        // zero 32-bit values are fillers that reading skips.
        ar.WriteWord(static_cast<std::uint16_t>(fileVersion_));
        // Encipher a copy: the header in memory stays plain.
        AccountHeader::Bytes header = header_.GetBytes();
        cipher_.Encipher(header);
        ar.WriteBytes(header.data(), header.size());
        ar.WriteWord(static_cast<std::uint16_t>(topRow_));
        ar.WriteWord(0);
        ar.WriteInt32(0);
        ar.WriteInt32(0);
        ar.WriteInt32(0);
        ar.WriteUInt32(color_);
        ar.WriteWord(static_cast<std::uint16_t>(sortMode_));
        ar.WriteByte(ascending_ ? 1 : 0);
        ar.WriteInt64(onlineBalance_);
        WriteObjectList(ar, transactions_);
        WriteObjectList(ar, deleted_);
        return;
    }
    // Only file version 0 is accepted; any other version throws an ArchiveError carrying -1.
    fileVersion_ = static_cast<std::int16_t>(ar.ReadWord());
    if (fileVersion_ != 0)
        throw ArchiveError{-1};
    AccountHeader::Bytes header;
    ar.ReadBytes(header.data(), header.size());
    header_ = AccountHeader(header);
    topRow_ = static_cast<std::int16_t>(ar.ReadWord());
    ar.ReadWord();
    ar.ReadInt32();
    ar.ReadInt32();
    ar.ReadInt32();
    color_ = ar.ReadUInt32();
    sortMode_ = static_cast<std::int16_t>(ar.ReadWord());
    // A sort mode outside 0..8 falls back to the default instead of being kept.
    if (sortMode_ < 0 || sortMode_ > 8)
        sortMode_ = kDefaultSortMode;
    ascending_ = ar.ReadByte() != 0;
    // A header older than the current version has no online balance in the stream, so none is
    // read. Raising the version here makes the next save write the current layout, balance
    // included.
    if (header_.GetVersion() < kAccountHeaderVersion) {
        onlineBalance_ = 0;
        header_.SetVersion(kAccountHeaderVersion);
    } else {
        onlineBalance_ = ar.ReadInt64();
    }
    const auto isTransaction = [](const CObject&) { return true; };
    transactions_ = ReadOwnedObjectList<CTransaction>(ar, isTransaction);
    deleted_ = ReadOwnedObjectList<CTransaction>(ar, isTransaction);
    // The header arrives as stored. Its cipher region is made plain in place, mirroring the copy
    // that is enciphered when storing.
    cipher_.Decipher(header_.MutableBytes());
    // Amounts are magnitudes. A negative one is damage, or an earlier
    // program's way of booking money the other way round: turned round, it
    // keeps every balance and sum as the file gave them.
    amountsTurned_ = 0;
    // Both the live and the deleted list are checked. Each transaction that MakeAmountMagnitude
    // changes adds one to the count that Load reports.
    for (TransactionArray* list : {&transactions_, &deleted_}) {
        for (const auto& t : *list) {
            if (MakeAmountMagnitude(*t))
                ++amountsTurned_;
        }
    }
}

int CAccountRoot::Load(const std::string& path) {
    // Resetting first means every return path, the lock time-out included, leaves nothing from an
    // earlier load.
    ResetHeader();
    doNotSave_ = false;
    // Waits at most GetLockTimeout() for the database mutex; the lock is released when Load
    // returns.
    platform::NamedMutexLock lock(mutex_, GetLockTimeout());
    if (!lock.Held()) {
        // Nothing was read: this empty account must not stand in for the file.
        path_ = path;
        doNotSave_ = true;
        return -1;
    }
    path_ = path;
    // An account loaded on its own keeps its records in a pool of its own;
    // the pool goes when the last of them does.
    std::optional<platform::RecordPool> ownPool;
    std::optional<platform::CurrentRecordPool> pooled;
    // When a pool is already current, as during a whole data set's load, the records go there and
    // no pool of the account's own is made.
    if (platform::RecordPool::Current() == nullptr) {
        ownPool.emplace(kTransactionPoolSizes);
        pooled.emplace(&*ownPool);
    }
    platform::FileImage file;
    int r = platform::MapWholeFile(path, file);
    // A missing file is not an error. The account stays reset, ownFile_ stays empty and saving
    // stays allowed, so the first Save creates the file.
    if (r == platform::kErrorFileNotFound)
        return 0;
    if (r == 0)
        r = LoadObjectData(file.Bytes(), *this);
    if (r == 0)
        ownFile_ = path;
    // The path and the count go to the error sink. An exception thrown by the sink is swallowed so
    // the loaded data is kept.
    if (r == 0 && amountsTurned_ > 0) {
        try {
            ReportError(kStringAmountsTurned, {path, static_cast<std::int64_t>(amountsTurned_)});
        } catch (...) {
            // The account is read all the same.
        }
    }
    // ResetHeader draws a new id and clears ownFile_. Only the path survives, so callers can still
    // tell which file failed.
    if (r != 0) {
        // Whatever was read is dropped, and the reset account must never
        // replace the real file.
        const std::string keep = path_;
        ResetHeader();
        path_ = keep;
        doNotSave_ = true;
    }
    return r;
}

int CAccountRoot::Save() {
    // Both checks come before the lock. A refused account returns -1 at once, and skipped saves
    // return 0 without waiting for the mutex.
    if (doNotSave_)
        return -1;
    if (skipSaves_)
        return 0;
    platform::NamedMutexLock lock(mutex_, GetLockTimeout());
    if (!lock.Held())
        return -1;
    // ownFile_ changes only on success, so the case-only rename allowance in MakeFilePath follows
    // the last file written.
    int r = SaveObjectFile(path_, *this);
    if (r != 0) {
        ReportError(kStringAccountSaveError, {static_cast<std::int64_t>(r)});
    } else {
        ownFile_ = path_;
    }
    return r;
}

void CAccountRoot::SetDefaultColorForType(std::uint8_t type) {
    static constexpr std::uint32_t kColors[8] = {
        0xD2FFFF,  // Checking
        0xFFFFD9,  // Savings
        0xC4FFEC,  // Cash
        0xFFE6FF,  // Credit Card
        0xDFFFDF,  // Asset
        0xCAE4FF,  // Liability
        0xFFE6FF,  // Money Market
        0xCAE4FF,  // Line of Credit
    };
    // Types 0 to 7 index the table; any other value leaves color_ as it was.
    if (type < 8)
        color_ = kColors[type];
}

int CAccountRoot::MakeFilePath(const std::string& folder, std::string_view name) {
    // File names on this system are UTF-8; the account name is 1252 text.
    const std::string file =
        platform::Cp1252ToUtf8(SanitizeAccountFileName(name)) + "." + kAccountFileExtension;
    // For example, the name "A/B" in the folder "/data" gives the file "A-B.wqm" and the path
    // "/data/A-B.wqm". A folder that already ends in '/' gets no second slash.
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += file;
    // The account's own file may be renamed to a case-only variant of itself.
    std::string ignore;
    const std::string ownFile = FileNameOf(ownFile_);
    // The allowance applies only when ownFile_ is in the same folder and its name differs from the
    // new one by case alone. For example, with "/data/checking.wqm" as ownFile_, renaming the
    // account to "Checking" skips "checking.wqm" in the search, so the result is 0.
    if (!ownFile_.empty() &&
        ownFile_.substr(0, ownFile_.size() - ownFile.size()) ==
            path.substr(0, path.size() - file.size()) &&
        ownFile != file && platform::SameNameNoCase(ownFile, file)) {
        ignore = ownFile;
    }
    // path_ is set even when the name is taken, so the caller holds the attempted path either way.
    path_ = path;
    return platform::FindNameNoCase(folder, file, ignore).empty() ? 0
                                                                  : platform::kErrorAlreadyExists;
}

std::string CAccountRoot::GetName() const {
    return platform::Utf8ToCp1252(TitleOf(path_));
}

std::string CAccountRoot::GetDisplayName() const {
    std::string title = GetName();
    // A placeholder title is exactly 26 characters (22 'X' plus four hex digits), so titles that
    // long show themselves. Shorter titles show the header's name, with file-name characters
    // replaced.
    if (title.size() < 26)
        return SanitizeAccountFileName(header_.GetName());
    return title;
}

bool CAccountRoot::IsPlaceholderFile() const {
    return IsPlaceholderFileName(GetDisplayName() + "." + kAccountFileExtension);
}

std::string SanitizeAccountFileName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        switch (c) {
            case '\\':
            case '/':
            case ':':
            case '*':
            case '?':
            case '"':
            case '<':
            case '>':
            case '|':
                c = '-';
                break;
            default:
                break;
        }
    }
    return out;
}

bool IsPlaceholderFileName(std::string_view fileName) {
    // The pattern is 22 + 4 + '.' + 3 = 30 characters. Any other length is rejected before the
    // code indexes into the name.
    if (fileName.size() != 30)
        return false;
    for (std::size_t i = 0; i < 22; ++i) {
        if (fileName[i] != 'X' && fileName[i] != 'x')
            return false;
    }
    for (std::size_t i = 22; i < 26; ++i) {
        if (!IsHexDigit(fileName[i]))
            return false;
    }
    return fileName[26] == '.' && platform::CompareNoCase1252(fileName.substr(27), "wqm") == 0;
}

std::string MakePlaceholderFileName(unsigned n) {
    char buffer[40];
    // n is masked to 16 bits, so 0x12345 gives the same "...2345.wqm" as 0x2345. The result is 30
    // characters, which fits the 40-byte buffer.
    std::snprintf(buffer, sizeof buffer, "XXXXXXXXXXXXXXXXXXXXXX%04X.%s", n & 0xFFFFu,
                  kAccountFileExtension);
    return buffer;
}

}  // namespace tallowmere
