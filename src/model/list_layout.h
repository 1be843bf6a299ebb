#pragma once
// The mark that this program wrote a data folder's list files: a small text
// file of its own beside them, which earlier programs never read. A folder
// with the mark is read in the current layout (name before id) as it was
// written; only a folder without it, one from an earlier program, has its
// layout judged from its category records. The mark travels with the
// folder's other files (backups, copies, the sync's write-back).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "model/object.h"

namespace tallowmere {

inline constexpr char kListLayoutFile[] = "ListLayout.txt";

// The mark's text: one ASCII line ending in CR LF.
std::string_view ListLayoutText();

// Whether folder holds the mark: a plain file (no link) whose text begins
// with the mark's line.
bool HasListLayoutMark(const std::string& folder);

// Writes the mark atomically. 0 or a Windows error code.
int WriteListLayoutMark(const std::string& folder);

// A list file of a folder as the write below takes it.
struct ListFileToWrite {
    const char* name;
    CObject* list;
};

// Writes the lists (each as its Serialize writes it) and the mark as one
// commit (model/write_back_journal.h): each file is staged, a commit record
// names them, then they are renamed into place. Before the record nothing in
// the folder changes; after it a crash is finished by the next load. 0, −1
// when the database mutex could not be had, or the first error.
int WriteListsWithMark(const std::string& folder, std::span<const ListFileToWrite> lists);

}  // namespace tallowmere
