#pragma once
// The files of syncs in progress. Each connection receives the handheld's
// database into a file of its own, in a folder of its own beside the
// platform root, where no user folder can be: user folders are the root's
// children, named after device serials, so no serial can name these files
// or their SQLite side files.
#include <string>

namespace tallowmere::handheld {

// The folder beside root: root followed by " Incoming"; empty without a
// root.
std::string IncomingFolderBeside(const std::string& root);

// Deletes the files that a process which ended in the middle of a sync left
// in the folder.
void RemoveIncomingFiles(const std::string& folder);

// One connection's received database; the file and SQLite's files beside
// it are deleted when the object goes (or at Remove).
class CIncomingDatabase {
  public:
    CIncomingDatabase() = default;
    // A file in folder named by a number that no other file of this
    // process has had ("<number>.wqdb"); nothing is made yet.
    explicit CIncomingDatabase(const std::string& folder);
    ~CIncomingDatabase();
    CIncomingDatabase(CIncomingDatabase&& other) noexcept;
    CIncomingDatabase& operator=(CIncomingDatabase&& other) noexcept;
    CIncomingDatabase(const CIncomingDatabase&) = delete;
    CIncomingDatabase& operator=(const CIncomingDatabase&) = delete;

    const std::string& Path() const { return path_; }
    void Remove();

  private:
    std::string path_;
};

}  // namespace tallowmere::handheld
