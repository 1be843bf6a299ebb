#pragma once
// Data folders as earlier programs left them: without this program's layout
// mark, and with the named lists' records in the id-first layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "model/category.h"
#include "model/class_item.h"
#include "model/list_file_names.h"
#include "model/list_layout.h"
#include "model/paths.h"
#include "model/payee.h"
#include "model/payee_lookup.h"
#include "model/transaction_type.h"
#include "support/test_env.h"

namespace tallowmere::test {

// Takes the layout mark away: the folder's layout is judged again, as for a
// folder of an earlier program (or of this one before it kept the mark).
inline void RemoveLayoutMark(const std::string& folder) {
    std::filesystem::remove(JoinPath(folder, kListLayoutFile));
}

// Rewrites the named records of a list file into the id-first layout: each
// record's name field and id change places. The file holds records of one
// class, each followed by afterRecord bytes.
inline void RewriteIdFirst(const std::string& path, std::size_t recordSize,
                           std::size_t afterRecord) {
    std::string bytes = ReadFileBytes(path);
    const auto word = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(bytes.at(at)) |
                                        static_cast<std::uint8_t>(bytes.at(at + 1)) << 8);
    };
    const std::size_t count = word(0);
    std::size_t at = 2;
    for (std::size_t i = 0; i < count; ++i) {
        // A new class: tag, schema, name length, name; then object tags.
        at += word(at) == 0xFFFF ? 6 + word(at + 4) : 2;
        at += 5;  // record number and attribute
        const std::string current = bytes.substr(at, 41);
        bytes.replace(at, 41, current.substr(33, 8) + current.substr(0, 33));
        at += recordSize + afterRecord;
    }
    ASSERT_LE(at, bytes.size());
    WriteFileBytes(path, bytes);
}

// Every named list of a folder into the id-first layout, the mark taken
// away: the folder as an earlier program left it.
inline void RewriteFolderIdFirst(const std::string& folder) {
    RemoveLayoutMark(folder);
    RewriteIdFirst(JoinPath(folder, kCategoriesListFile), kCategoryRecordSize, 4);
    RewriteIdFirst(JoinPath(folder, kClassListFile), kClassRecordSize, 4);
    RewriteIdFirst(JoinPath(folder, kTransTypesFile), kTransactionTypeRecordSize, 1 + 4);
    RewriteIdFirst(JoinPath(folder, kPayeesListFile), kPayeeRecordSize, 4);
    RewriteIdFirst(JoinPath(folder, kPayeeLookupListFile), kPayeeLookupRecordSize, 4);
}

}  // namespace tallowmere::test
