// The handheld's "[name]" category rows of accounts and the references to
// categories. The handheld shows a transfer through the "[name]" row of the
// other account, so each account keeps exactly one such row, and whatever a
// pass removed is no longer named by any transaction, template, split line,
// account or parent.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_id.h"
#include "sync/handheld_pass_cache.h"
#include "sync/handheld_read.h"
#include "sync/handheld_statement.h"
#include "sync/handheld_values.h"
#include "sync/handheld_write.h"
#include "sync/merge_passes.h"
#include "sync/sqlite_wrapper.h"

namespace tallowmere::handheld {

namespace {

constexpr char kAccountRows[] = "SELECT identifier, category_id, name FROM Accounts;";
constexpr char kCategoryNames[] = "SELECT identifier, name FROM Categories;";
constexpr char kCategoriesNamed[] = "SELECT identifier FROM Categories where name = ?1;";
constexpr char kCategoryExists[] = "SELECT 1 FROM Categories where identifier = ?1;";
constexpr char kColumnAt[] = "SELECT name FROM pragma_table_info(?1) WHERE cid = ?2;";
// A row the handheld marked changed or deleted would be removed by the
// categories pass that follows; the account still needs it.
constexpr char kKeepLive[] =
    "UPDATE Categories SET modified = 0, deleted = 0 WHERE identifier = ?1 AND "
    "(modified IS NOT 0 OR deleted IS NOT 0);";
constexpr char kInsertAccountCategory[] = "INSERT INTO CATEGORIES VALUES(?,?,?,?,?,?,?,?,?,?,?);";
constexpr char kNameAccountCategory[] =
    "UPDATE Accounts SET category_id = ?1 WHERE identifier = ?2 AND category_id IS NOT ?1;";
constexpr char kRepoint[] = "UPDATE %s SET %s = ?1 WHERE %s = ?2;";
constexpr char kClearDangling[] =
    "UPDATE %s SET %s = 0 WHERE %s <> 0 AND %s NOT IN(SELECT identifier FROM Categories);";
constexpr char kCategoryId[] = "category_id";

std::string RawText(Statement& s, int column) {
    const unsigned char* text = s.db().ColumnText(s.get(), column);
    const int bytes = s.db().ColumnBytes(s.get(), column);
    if (text == nullptr || bytes <= 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

int BindRawText(Statement& s, int index, const std::string& text) {
    return s.db().BindText(s.get(), index, text.data(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT);
}

// Steps a prepared statement that returns no rows.
int RunOnce(Statement& s) {
    int rc = s.Step();
    if (IsStepError(rc) || rc == SQLITE_ROW) {
        Trace("%s\n\r", s.db().ErrMsg() ? s.db().ErrMsg() : "");
        return rc == SQLITE_ROW ? SQLITE_MISUSE : rc;
    }
    return s.Finalize();
}

int RunWithIntegers(CSQLiteDBWrapper& db, const std::string& sql,
                    std::initializer_list<std::int64_t> values) {
    Statement s(db);
    int rc = s.Prepare(sql);
    int index = 0;
    for (std::int64_t v : values)
        if (rc == SQLITE_OK)
            rc = db.BindInt64(s.get(), ++index, v);
    return rc != SQLITE_OK ? rc : RunOnce(s);
}

std::string Quoted(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The column at a position that the handheld's schema leaves unnamed,
// quoted for a statement.
int ColumnAt(CSQLiteDBWrapper& db, Table table, int position, std::string& quoted) {
    Statement s(db);
    int rc = s.Prepare(kColumnAt, 1);
    if (rc == SQLITE_OK)
        rc = db.BindText(s.get(), 1, TableName(table), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = db.BindInt(s.get(), 2, position);
    if (rc != SQLITE_OK)
        return rc;
    rc = s.Step();
    if (rc != SQLITE_ROW)
        return rc == SQLITE_DONE ? kSchemaMismatch : rc;
    quoted = Quoted(RawText(s, 0));
    return SQLITE_OK;
}

// Where a category is named by its row's identifier.
struct CategoryColumn {
    Table table;
    std::string column;
};

int ReferenceColumns(CSQLiteDBWrapper& db, std::vector<CategoryColumn>& columns) {
    std::string splitsColumn;
    int rc = ColumnAt(db, Table::kSplits, splits::kCategoryId, splitsColumn);
    if (rc != SQLITE_OK)
        return rc;
    columns = {{Table::kTransactions, kCategoryId},
               {Table::kSplits, splitsColumn},
               {Table::kAccounts, kCategoryId}};
    return SQLITE_OK;
}

// The identifiers of the category rows with this name, in the order a scan
// gives them.
int RowsNamed(CSQLiteDBWrapper& db, const std::string& name, std::vector<int>& rows) {
    rows.clear();
    Statement s(db);
    int rc = s.Prepare(kCategoriesNamed, 1);
    if (rc == SQLITE_OK)
        rc = BindRawText(s, 1, name);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const int identifier = s.Identifier(0);
        if (identifier != 0)
            rows.push_back(identifier);
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RowExists(CSQLiteDBWrapper& db, int identifier, bool& exists) {
    Statement s(db);
    int rc = s.Prepare(kCategoryExists, 1);
    if (rc == SQLITE_OK)
        rc = db.BindInt64(s.get(), 1, identifier);
    if (rc != SQLITE_OK)
        return rc;
    rc = s.Step();
    exists = rc == SQLITE_ROW;
    return exists || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Every reference to row `from` names row `to` instead.
int Repoint(CSQLiteDBWrapper& db, const std::vector<CategoryColumn>& columns, int from, int to) {
    for (const CategoryColumn& c : columns) {
        const char* column = c.column.c_str();
        int rc = RunWithIntegers(db, FormatSql(kRepoint, TableName(c.table), column, column),
                                 {to, from});
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// A new "[name]" row, named exactly as the account row's name reads.
int InsertAccountCategory(CSQLiteDBWrapper& db, const std::string& name, int& identifier) {
    int max = 0;
    int rc = GetMaxIdentifier(db, Table::kCategories, max);
    if (rc != SQLITE_OK)
        return rc;
    if (max >= INT32_MAX)
        return SQLITE_FULL;
    identifier = max + 1;
    Statement s(db);
    rc = s.Prepare(kInsertAccountCategory);
    for (int i = 1; i <= categories::kColumnCount && rc == SQLITE_OK; ++i)
        rc = db.BindInt(s.get(), i, 0);
    if (rc == SQLITE_OK)
        rc = db.BindInt64(s.get(), categories::kIdentifier + 1, identifier);
    if (rc == SQLITE_OK)
        rc = BindUid(db, s.get(), categories::kUid + 1, NewRecordId());
    if (rc == SQLITE_OK)
        rc = BindRawText(s, categories::kName + 1, name);
    if (rc == SQLITE_OK)
        rc = RunOnce(s);
    // The pass reads the table again when it needs it.
    ForgetPassRows(db, Table::kCategories);
    return rc;
}

struct AccountRow {
    int identifier;
    int category;
    std::string categoryName;
};

int ReadAccountRows(CSQLiteDBWrapper& db, std::vector<AccountRow>& rows) {
    Statement s(db);
    int rc = s.Prepare(kAccountRows, 3);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        std::string name = RawText(s, 2);
        // Brackets round a name at the length limit could not be bound.
        if (name.size() > static_cast<std::size_t>(kSqliteMaxValueBytes) - 2)
            continue;
        rows.push_back({s.Identifier(0), s.Identifier(1), "[" + name + "]"});
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SettleAccount(CSQLiteDBWrapper& db, const std::vector<CategoryColumn>& columns,
                  const AccountRow& account) {
    std::vector<int> rows;
    int rc = RowsNamed(db, account.categoryName, rows);
    if (rc != SQLITE_OK)
        return rc;
    int kept = 0;
    if (rows.empty()) {
        rc = InsertAccountCategory(db, account.categoryName, kept);
    } else {
        // The row the account names, else the one a look-up by name finds.
        const bool named = std::find(rows.begin(), rows.end(), account.category) != rows.end();
        kept = named ? account.category : rows.back();
        for (int row : rows) {
            if (rc == SQLITE_OK && row != kept)
                rc = Repoint(db, columns, row, kept);
            if (rc == SQLITE_OK && row != kept)
                rc = DeleteRow(db, row, Table::kCategories);
        }
        if (rc == SQLITE_OK)
            rc = RunWithIntegers(db, kKeepLive, {kept});
    }
    if (rc == SQLITE_OK && account.identifier != 0)
        rc = RunWithIntegers(db, kNameAccountCategory, {kept, account.identifier});
    return rc;
}

}  // namespace

int ReadAccountCategoryRows(CSQLiteDBWrapper& db, AccountCategoryRows& rows) {
    rows.clear();
    Statement s(db);
    int rc = s.Prepare(kCategoryNames, 2);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const int identifier = s.Identifier(0);
        std::string name = RawText(s, 1);
        if (identifier != 0 && IsAccountCategoryName(name))
            rows.emplace(identifier, std::move(name));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SettleAccountCategories(CSQLiteDBWrapper& db) {
    std::vector<CategoryColumn> columns;
    std::vector<AccountRow> accounts;
    int rc = ReferenceColumns(db, columns);
    if (rc == SQLITE_OK)
        rc = ReadAccountRows(db, accounts);
    for (const AccountRow& account : accounts) {
        if (rc != SQLITE_OK)
            return rc;
        rc = SettleAccount(db, columns, account);
    }
    return rc;
}

int SettleCategoryReferences(CSQLiteDBWrapper& db, const AccountCategoryRows& before) {
    std::vector<CategoryColumn> columns;
    int rc = ReferenceColumns(db, columns);
    if (rc != SQLITE_OK)
        return rc;
    // A "[name]" row that went: its references follow the name.
    for (const auto& [identifier, name] : before) {
        bool exists = false;
        std::vector<int> rows;
        rc = RowExists(db, identifier, exists);
        if (rc == SQLITE_OK && !exists)
            rc = RowsNamed(db, name, rows);
        if (rc == SQLITE_OK && !rows.empty())
            rc = Repoint(db, columns, identifier, rows.back());
        if (rc != SQLITE_OK)
            return rc;
    }
    // Whatever else names no row names none.
    std::string parentColumn;
    rc = ColumnAt(db, Table::kCategories, categories::kParentIdentifier, parentColumn);
    if (rc != SQLITE_OK)
        return rc;
    columns.push_back({Table::kCategories, parentColumn});
    for (const CategoryColumn& c : columns) {
        const char* column = c.column.c_str();
        rc = db.ExecSql(
            FormatSql(kClearDangling, TableName(c.table), column, column, column).c_str());
        if (rc != SQLITE_OK) {
            Trace("%s\n\r", db.ErrMsg() ? db.ErrMsg() : "");
            return rc;
        }
    }
    return SQLITE_OK;
}

}  // namespace tallowmere::handheld
