#include "model/list_layout.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "model/account_root.h"
#include "model/archive.h"
#include "model/paths.h"
#include "model/write_back_journal.h"
#include "platform/atomic_file.h"
#include "platform/named_mutex.h"
#include "platform/win_error.h"

namespace tallowmere {
namespace {

constexpr std::string_view kMarkText =
    "Tallowmere Desktop wrote the lists of this folder: each record's name stands before its "
    "id.\r\n";
// What a reader looks for: the line without its end, so that an editor's
// line ends do not matter.
constexpr std::string_view kMarkLine = kMarkText.substr(0, kMarkText.size() - 2);
// Far beyond the mark's own size; a bigger file is not the mark.
constexpr std::uintmax_t kMaxMarkSize = 4096;

std::span<const std::uint8_t> MarkBytes() {
    return {reinterpret_cast<const std::uint8_t*>(kMarkText.data()), kMarkText.size()};
}

struct Staged {
    std::string target;
    std::string staged;
    // Keeps a load's clean-up off the file until it is committed.
    platform::HeldFile lock;
};

class StagedFiles {
  public:
    explicit StagedFiles(std::string folder) : folder_(std::move(folder)) {}
    ~StagedFiles() {
        if (!committed_)
            for (const Staged& s : files_)
                ::unlink(JoinPath(folder_, s.staged).c_str());
    }
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    int Stage(const std::string& target, std::span<const std::uint8_t> bytes) {
        Staged s{target, StagedFileName(target), {}};
        const std::string path = JoinPath(folder_, s.staged);
        // Whatever stands under the name is replaced, never written through.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return platform::WinErrorFromErrno(errno);
        if (const int r = platform::WriteFileAtomic(path, bytes, s.lock); r != 0)
            return r;
        files_.push_back(std::move(s));
        return 0;
    }
    WriteBackRecord Record() const {
        WriteBackRecord record;
        for (const Staged& s : files_)
            record.moves.push_back({s.staged, s.target});
        return record;
    }
    // From the record on the files belong to the commit.
    void Committed() { committed_ = true; }

  private:
    std::string folder_;
    std::vector<Staged> files_;
    bool committed_ = false;
};

}  // namespace

std::string_view ListLayoutText() {
    return kMarkText;
}

bool HasListLayoutMark(const std::string& folder) {
    const std::string path = JoinPath(folder, kListLayoutFile);
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxMarkSize)
        return false;
    std::vector<std::uint8_t> bytes;
    if (platform::ReadWholeFile(path, bytes) != 0)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return text.starts_with(kMarkLine);
}

int WriteListLayoutMark(const std::string& folder) {
    return platform::WriteFileAtomic(JoinPath(folder, kListLayoutFile), MarkBytes());
}

int WriteListsWithMark(const std::string& folder, std::span<const ListFileToWrite> lists) {
    StagedFiles staged(folder);
    for (const ListFileToWrite& list : lists) {
        std::vector<std::uint8_t> bytes;
        int r = SaveObjectData(*list.list, bytes);
        if (r == 0)
            r = staged.Stage(list.name, bytes);
        if (r != 0)
            return r;
    }
    // The mark last: a load finds it only with every list in place.
    if (const int r = staged.Stage(kListLayoutFile, MarkBytes()); r != 0)
        return r;
    // The commit renames files that the desktop and the sync read under
    // this lock.
    platform::NamedMutex mutex(kDatabaseMutexName);
    const platform::NamedMutexLock lock(mutex, CAccountRoot::GetLockTimeout());
    if (!lock.Held())
        return -1;
    const WriteBackRecord record = staged.Record();
    if (const int r = WriteWriteBackRecord(folder, record); r != 0)
        return r;
    staged.Committed();
    if (const int r = ApplyWriteBackRecord(folder, record); r != 0)
        return r;
    return RemoveWriteBackRecord(folder);
}

}  // namespace tallowmere
