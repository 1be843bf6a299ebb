/*
 * Names and owns files for databases received during syncs. IncomingFolderBeside derives the
 * folder, and RemoveIncomingFiles clears what an earlier process left there. Each
 * CIncomingDatabase holds one unique path in that folder and deletes the file and its side files
 * on destruction, move-assignment or Remove. Moves leave the source's path empty, so only one
 * object ever deletes a given file.
 */
#include "sync/incoming_database.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tallowmere::handheld {
namespace {

constexpr char kIncomingSuffix[] = " Incoming";
constexpr char kIncomingExtension[] = ".wqdb";

void RemoveWithSideFiles(const std::string& path) {
    // The empty suffix removes the database itself; unlink failures are ignored.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        unlink((path + suffix).c_str());
}

}  // namespace

std::string IncomingFolderBeside(const std::string& root) {
    std::string folder = root;
    // Trailing slashes are dropped first, so "/data/" gives "/data Incoming", while "/" gives
    // empty.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder == "/")
        return std::string();
    return folder + kIncomingSuffix;
}

void RemoveIncomingFiles(const std::string& folder) {
    if (folder.empty())
        return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Links are deleted, never followed.
        const std::filesystem::file_type type = it->symlink_status(ec).type();
        if (!ec && type != std::filesystem::file_type::directory)
            unlink(it->path().c_str());
    }
}

CIncomingDatabase::CIncomingDatabase(const std::string& folder) {
    // Atomic, so concurrent constructions take distinct numbers, starting at 1.
    static std::atomic<std::uint64_t> last{0};
    path_ = folder + "/" + std::to_string(++last) + kIncomingExtension;
}

CIncomingDatabase::~CIncomingDatabase() {
    Remove();
}

CIncomingDatabase::CIncomingDatabase(CIncomingDatabase&& other) noexcept
    : path_(std::exchange(other.path_, std::string())) {}

CIncomingDatabase& CIncomingDatabase::operator=(CIncomingDatabase&& other) noexcept {
    if (this != &other) {
        // The file held so far is deleted before the other's path is taken over.
        Remove();
        path_ = std::exchange(other.path_, std::string());
    }
    return *this;
}

void CIncomingDatabase::Remove() {
    if (!path_.empty())
        RemoveWithSideFiles(path_);
    path_.clear();
}

}  // namespace tallowmere::handheld
