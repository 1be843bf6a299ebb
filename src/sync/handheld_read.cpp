/*
 * Reads rows of the handheld's SQLite database into the desktop's model objects. The look-ups
 * translate between a row's integer identifier and its uid; each one uses the rows a merge pass
 * holds in memory (PassRows) when there are any for the table, and otherwise runs its own SQL. The
 * bulk readers step a "changed rows" query and build new list items. Each item's id comes from
 * UidRepairs, which queues the rows that need a new uid and writes them only after the query is
 * finalised. The single-row readers first find the row of an existing record by its uid, then
 * refresh the record from that row. References to other tables come back as uids; a "[name]"
 * category row turns into the id of the account of that name.
 */
#include "sync/handheld_read.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <utility>

#include "model/amount_direction.h"
#include "model/preferences.h"
#include "sync/handheld_pass_cache.h"
#include "sync/handheld_statement.h"
#include "sync/handheld_values.h"
#include "sync/sqlite_wrapper.h"

namespace tallowmere::handheld {

namespace {

// The %s takes the table name through SelectOne; ?1 is bound to the uid, and LIMIT 1 gives the
// first row when several rows share a uid.
constexpr char kIdentifierByUid[] = "SELECT identifier FROM %s WHERE uid = ?1 LIMIT 1;";
constexpr char kNameByUid[] = "SELECT name FROM %s WHERE uid = ?1 LIMIT 1;";
constexpr char kAccountCategoryByUid[] = "SELECT category_id FROM Accounts WHERE uid = ?1 LIMIT 1;";
// The three columns are read back by position, 0 to 2, in GetRowFlags.
constexpr char kFlagsByUid[] =
    "SELECT modified, deleted, identifier FROM %s WHERE uid = ?1 LIMIT 1;";
// The identifier is written into the text with %d rather than bound, so each identifier yields its
// own statement text.
constexpr char kUidAndNameByIdentifier[] = "SELECT uid, name FROM %s WHERE identifier = %d;";
// NAME is matched with LIKE, and only the first row that matches is read.
constexpr char kSettingLike[] = "SELECT VALUE FROM SETTINGS where NAME LIKE ?1;";
// This is the form WriteOne uses when the table has no pass rows: the identifier is in the text
// and the new uid is bound at ?1.
constexpr char kSetUid[] = "UPDATE %s SET uid = ?1 WHERE identifier = %d;";
// The same statements by row number, where the pass knows the table's rows.
constexpr char kColumnsByRowNumber[] = "SELECT %s FROM %s WHERE %s = ?1;";
// The row number is bound at ?1 and the uid at ?2. WriteOne picks the uid's parameter index to fit
// whichever of the two statements it prepared.
constexpr char kSetUidByRowNumber[] = "UPDATE %s SET uid = ?2 WHERE %s = ?1;";

// Names read back for look-ups; longer than any record's name field.
constexpr std::size_t kLookupNameChars = 255;
// A category chain longer than this cannot be a tree of the desktop's.
constexpr int kMaxCategoryDepth = 64;

// Fills the table name into a one-table statement format.
std::string SelectOne(const char* format, Table table) {
    return FormatSql(format, TableName(table));
}

// Runs a look-up bound to the uid; found tells whether a row came.
int StepByUid(Statement& s, const char* format, Table table, const RecordId& id, bool& found) {
    // Cleared first, so a failed prepare or step reports no row as well as its error.
    found = false;
    int rc = s.PrepareKept(SelectOne(format, table));
    if (rc != SQLITE_OK)
        return rc;
    BindUid(s.db(), s.get(), 1, id);
    rc = s.Step();
    if (rc == SQLITE_ROW) {
        found = true;
        return SQLITE_OK;
    }
    // SQLITE_DONE means the query found no row, which counts as success with found false. Any
    // other code is passed on.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The row of a single-row reader; found false leaves the record alone.
int PrepareRow(Statement& s, const std::string& sql, int columns, bool& found) {
    // Columns is the smallest column count that Prepare accepts for the statement.
    found = false;
    int rc = s.Prepare(sql, columns);
    if (rc != SQLITE_OK)
        return rc;
    rc = s.Step();
    found = rc == SQLITE_ROW;
    // A row and an empty result both return SQLITE_OK; only a real step error is returned, and
    // then found is false.
    return found || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whether byIdentifierSql compares the identifier with a quoted number.
enum class Quoted { kNo, kYes };

// The row with the identifier: by its row number where the pass knows the
// table's rows, else by byIdentifierSql.
int RowByIdentifier(Statement& s, Table table, const char* columns,
                    const std::string& byIdentifierSql, int identifier, int minColumns, bool& found,
                    Quoted quoted = Quoted::kNo) {
    const TableRows* rows = PassRows(s.db(), table);
    // The in-memory look-up goes by integer identifier. When the SQL would compare against a
    // quoted number, it is used only if the cached identifiers are numeric; otherwise the SQL
    // statement is run.
    if (rows == nullptr || (quoted == Quoted::kYes && !rows->NumericIdentifier()))
        return PrepareRow(s, byIdentifierSql, minColumns, found);
    found = false;
    // An identifier missing from the pass rows means the row is not there: found stays false and
    // no SQL is run.
    const PassRow* row = rows->WithIdentifier(identifier);
    if (row == nullptr)
        return SQLITE_OK;
    return StepRowNumber(
        s, FormatSql(kColumnsByRowNumber, columns, TableName(table), rows->RowidName().c_str()),
        row->rowid, minColumns, found);
}

// ColumnClamped already keeps the value within [low, high], so the narrowing cast cannot overflow
// an int for any int bounds.
int ClampedInt(Statement& s, int column, int low, int high) {
    return static_cast<int>(ColumnClamped(s, column, low, high));
}

// Record reference: the uid of the referenced row, the zero id for none.
RecordId Reference(CSQLiteDBWrapper& db, int identifier, Table table) {
    // For identifier 0 the look-up is skipped and the default RecordId is returned. A look-up that
    // finds nothing gives kNoneId, because FindUidByIdentifier sets that first; its error code is
    // dropped, so a failed look-up also gives kNoneId.
    RecordId id;
    if (identifier != 0)
        FindUidByIdentifier(db, identifier, table, id);
    return id;
}

// A category reference: a "[name]" row stands for a transfer to the account
// of that name, so the account's id takes the category's place.
RecordId CategoryReference(CSQLiteDBWrapper& db, int identifier) {
    // 0 means the row names no category.
    if (identifier == 0)
        return kNoneId;
    Statement s(db);
    bool found = false;
    // A failed query and a missing category row both count as no category.
    if (RowByIdentifier(
            s, Table::kCategories, "uid, name",
            FormatSql(kUidAndNameByIdentifier, TableName(Table::kCategories), identifier),
            identifier, 2, found) != SQLITE_OK ||
        !found)
        return kNoneId;
    // Both columns are copied out before Finalize, because the statement's column values are gone
    // once it is finalised.
    RecordId id = ColumnUid(db, s.get(), 0);
    std::string name = ColumnModelText(db, s.get(), 1, kLookupNameChars);
    // Finalised before the account look-up below, which runs statements of its own.
    s.Finalize();
    // An ordinary category row gives its own uid.
    if (!IsAccountCategoryName(name))
        return id;
    // For example, a row named "[Savings]" is looked up as the account "Savings" by name, and that
    // account row's uid is returned in place of the category's.
    std::string account = AccountNameOfCategory(name);
    // A "[name]" row whose account name comes out empty refers to nothing.
    if (account.empty())
        return kNoneId;
    int row = 0;
    // When no account has that name, the result is none, never the "[name]" row's own uid.
    if (FindIdentifierByName(db, account, Table::kAccounts, row) != SQLITE_OK || row == 0)
        return kNoneId;
    return Reference(db, row, Table::kAccounts);
}

// Row ids that need a new uid, written once the row loop has ended.
class UidRepairs {
  public:
    // One instance serves one reader call on one table. Take is called per row while the query
    // runs, and Write runs once it has been finalised.
    explicit UidRepairs(Table table) : table_(table) {}
    // The row's uid, or a new id when it has none usable or repeats one
    // already taken.
    RecordId Take(Statement& s, int uidColumn, bool taken) {
        RecordId id = ColumnUid(s.db(), s.get(), uidColumn);
        // The row keeps its uid only if the uid is matchable, the caller did not report it as
        // taken, and no earlier row of this reader or noted id used it. The set's insert fails on
        // a repeat, which sends the row down the fresh-id path.
        if (IsMatchableUid(id) && !taken && seen_.insert(Key(id)).second)
            return id;
        // The fresh id goes into the set too, so no later row can keep a uid equal to it.
        RecordId fresh = NewRecordId();
        seen_.insert(Key(fresh));
        // Column 0 must hold the row's identifier. A row whose identifier is 0 still gets the
        // fresh id in memory, but nothing is queued to write it back.
        int identifier = s.Identifier(0);
        if (identifier != 0)
            pending_.emplace_back(identifier, fresh);
        return fresh;
    }
    // An id the caller's records already hold.
    void Note(const RecordId& id) { seen_.insert(Key(id)); }
    // Every queued row is attempted even after one fails; the first error is the one returned.
    int Write(CSQLiteDBWrapper& db) {
        int result = SQLITE_OK;
        for (const auto& [identifier, id] : pending_) {
            int rc = WriteOne(db, identifier, id);
            if (result == SQLITE_OK)
                result = rc;
        }
        // Cleared, so a second Write does not repeat the updates.
        pending_.clear();
        return result;
    }

  private:
    int WriteOne(CSQLiteDBWrapper& db, int identifier, const RecordId& id) {
        Statement s(db);
        TableRows* rows = PassRows(db, table_);
        std::int64_t rowid = 0;
        int rc;
        if (rows != nullptr) {
            const PassRow* row = rows->WithIdentifier(identifier);
            // When the pass rows do not know the identifier, there is nothing to update and the
            // result is success.
            if (row == nullptr)
                return SQLITE_OK;
            rowid = row->rowid;
            rc = s.PrepareKept(
                FormatSql(kSetUidByRowNumber, TableName(table_), rows->RowidName().c_str()));
            if (rc == SQLITE_OK)
                db.BindInt64(s.get(), 1, rowid);
        } else {
            // Without pass rows, the statement text holds the identifier and addresses the row
            // through it.
            rc = s.Prepare(FormatSql(kSetUid, TableName(table_), identifier));
        }
        if (rc != SQLITE_OK)
            return rc;
        BindUid(db, s.get(), rows != nullptr ? 2 : 1, id);
        rc = s.Step();
        // A step error is only traced; the code returned is the one Finalize gives.
        if (IsStepError(rc))
            Trace("%s\n\r", db.ErrMsg() ? db.ErrMsg() : "");
        rc = s.Finalize();
        // The first row of the new uid may be another now.
        if (rows != nullptr && rc == SQLITE_OK)
            rows->SetUid(rowid, id);
        else if (rows != nullptr)
            ForgetPassRows(db, table_);
        return rc;
    }

    // Shifts each byte of the id in at the low end of one 64-bit key, which is what the set of
    // seen ids holds.
    static std::uint64_t Key(const RecordId& id) {
        std::uint64_t k = 0;
        for (std::uint8_t b : id.bytes)
            k = (k << 8) | b;
        return k;
    }
    Table table_;
    // The keys of every id this reader has handed out or been told is already held.
    std::set<std::uint64_t> seen_;
    // Pairs of row identifier and new uid, waiting for Write.
    std::vector<std::pair<int, RecordId>> pending_;
};

// Steps through the rows, converting each; the last code, 0 after the end.
template <class F>
int EachRow(Statement& s, F&& convert) {
    // The converter runs once per row. A step error ends the loop and returns its code; the rows
    // converted before it stay converted.
    for (;;) {
        int rc = s.Step();
        if (rc == SQLITE_DONE)
            return SQLITE_OK;
        if (rc != SQLITE_ROW)
            return rc;
        convert();
    }
}

// Zeroed here as well as in the callee, so the caller's identifier is 0 on any early return.
int RowIdentifierOf(CSQLiteDBWrapper& db, const RecordId& id, Table table, int& identifier) {
    identifier = 0;
    return FindIdentifierByUid(db, id, table, identifier);
}

// --- Transactions -------------------------------------------------------

// Lines the record held before its row was read are gone when the row has
// none.
void ClearSplitLines(CTransaction& t) {
    // Clears every line slot, 0 to kSplitLineCount - 1.
    for (std::size_t line = 0; line < kSplitLineCount; ++line)
        t.ClearSplitLine(line);
}

// The columns every transaction reader takes; bits 1-5 of the status stay.
void FillTransaction(Statement& s, std::uint32_t offset, CTransaction& t) {
    namespace c = transactions;
    CSQLiteDBWrapper& db = s.db();
    sqlite3_stmt* st = s.get();
    // Each text column is read capped at its field's character limit.
    t.SetAmount(ColumnCents(db, st, c::kAmount));
    t.SetMemo(ColumnModelText(db, st, c::kMemo, c::kMemoChars));
    t.SetPayeeName(ColumnModelText(db, st, c::kPayeeName, c::kNameChars));
    t.SetDate(ColumnDate(db, st, c::kDate, offset));
    // The check number comes from the "specific" column, clamped into the uint32 range.
    t.SetCheckNumber(static_cast<std::uint32_t>(ColumnClamped(s, c::kSpecific, 0, UINT32_MAX)));
    // Setting the status drops the reconcile mark: pending_reconcile is the
    // handheld's own.
    t.SetStatus(static_cast<std::uint8_t>(StatusFromHandheld(s.Int64(c::kStatus)) |
                                          (t.GetStatus() & 0x3E)));
    t.SetBaseAmount(ColumnCents(db, st, c::kBaseAmount));
    t.SetReviewState(static_cast<std::uint8_t>(ColumnClamped(s, c::kAccepted, 0, 255)));

    // The transfer uid is read once. It serves as the transaction's own link and, below, as the
    // link of the split line named by the split index.
    RecordId linked = ColumnUid(db, st, c::kTransferUid);
    t.SetLinkedId(linked);
    t.SetOnlineId(ColumnModelText(db, st, c::kFitId, c::kFitIdChars));
    t.SetPayeeLookupId(ColumnUid(db, st, c::kPayeeLookupItemUid));
    t.SetMatchId(ColumnUid(db, st, c::kMatchUid));
    t.SetClassId(Reference(db, s.Identifier(c::kTransactionClassId), Table::kClasses));

    // With identifier 0 no split rows are read, and the transaction is handled as unsplit.
    bool split = false;
    int identifier = s.Identifier(c::kIdentifier);
    if (identifier != 0)
        ReadSplits(db, identifier, t, split);
    if (split) {
        // A split transaction carries the split marker in place of a category; its categories are
        // on the lines.
        t.SetCategoryId(SplitMarkerId);
    } else {
        // With no live split rows, any lines left from before are cleared. The category then comes
        // from category_id, where a "[name]" row gives an account id.
        ClearSplitLines(t);
        t.SetCategoryId(CategoryReference(db, s.Identifier(c::kCategoryId)));
    }
    // Only 0-9 address a split line; any other index is none.
    std::int64_t splitIndex = s.Int64(c::kSplitTransferIndex);
    if (s.Int64(c::kSplitTransfer) == 1 && splitIndex >= 0 &&
        splitIndex < static_cast<std::int64_t>(kSplitLineCount)) {
        t.SetSplitIndex(static_cast<std::uint8_t>(splitIndex));
        t.SetSplitLinkedId(static_cast<std::size_t>(splitIndex), linked);
    } else {
        t.SetSplitIndex(kNoSplitIndex);
    }
    t.SetSourceCurrency(
        static_cast<std::uint8_t>(ColumnClamped(s, c::kOriginalCurrencyId, 0, 255)));
    t.SetTypeId(Reference(db, s.Identifier(c::kTypeId), Table::kTransactionTypes));
    // A negative amount on the phone is the same sum the other way round;
    // the desktop keeps magnitudes.
    MakeAmountMagnitude(t);
    // The record's attributes are cleared, so the reader leaves it with none.
    t.SetAttributes(0);
}

// --- Accounts -----------------------------------------------------------

// The value columns into the header; returns the change bits of the
// fields set.
std::uint32_t FillHeader(Statement& s, std::uint32_t offset, AccountHeader& h) {
    namespace c = accounts;
    CSQLiteDBWrapper& db = s.db();
    sqlite3_stmt* st = s.get();
    h.SetName(ColumnModelText(db, st, c::kName, c::kNameChars));
    // The account type is clamped to the range from 0 to kLineOfCredit.
    h.SetType(static_cast<std::uint8_t>(ColumnClamped(s, c::kType, 0, kLineOfCredit)));
    h.SetBankName(ColumnModelText(db, st, c::kBankName, c::kBankNameChars));
    h.SetAccountNumber(ColumnModelText(db, st, c::kAccountNumber, c::kAccountNumberChars));
    h.SetLastCheckNumber(
        static_cast<std::uint32_t>(ColumnClamped(s, c::kNextCheckNumber, 0, UINT32_MAX)));
    h.SetOpeningBalance(ColumnCents(db, st, c::kOpeningBalance));
    h.SetIconIndex(static_cast<std::uint16_t>(ColumnClamped(s, c::kIconIndex, 0, UINT16_MAX)));
    h.SetIncludeInTotals(s.Int64(c::kIncludeInTotals) != 0);
    h.SetOnlineEnabled(s.Int64(c::kOnlineEnabled) != 0);
    h.SetLastReconcileBalance(ColumnCents(db, st, c::kLastStatementBalance));
    h.SetLastReconcileDate(ColumnDate(db, st, c::kLastStatementDate, offset));
    h.SetReconcileOpening(ColumnCents(db, st, c::kReconcileOpeningBalance));
    h.SetReconcileEnding(ColumnCents(db, st, c::kReconcileEndingBalance));
    h.SetReconcileDate(ColumnDate(db, st, c::kReconcileDate, offset));
    // The online block goes in as the header holds it, enciphered or not.
    ColumnBlobBytes(db, st, c::kOnlineBlock, h.MutableBytes().data() + kCipherOffset,
                    c::kOnlineBlockBytes);
    // The routing, currency and online fields follow the online block and are clamped or capped
    // like the rest.
    h.SetFiId(static_cast<std::uint32_t>(ColumnClamped(s, c::kInstitutionId, 0, UINT32_MAX)));
    h.SetRoutingNumber(ColumnModelText(db, st, c::kRoutingNumber, c::kRoutingNumberChars));
    h.SetDownloadEndDate(ColumnModelText(db, st, c::kOnlineAccountId, c::kOnlineAccountIdChars));
    h.SetCurrencyId(static_cast<std::uint8_t>(ColumnClamped(s, c::kCurrencyId, 0, 255)));
    // The block holds the online password too.
    std::uint32_t bits = kChangeOnlinePassword;
    // Every field is set, so the result is always the full mask of change bits plus the
    // online-password bit. ReadAccountRow clears exactly those bits.
    for (const accounts::ChangeFlag& f : c::kChangeFlags)
        bits |= f.header_change_bit;
    return bits;
}

// --- Scheduled ----------------------------------------------------------

void FillScheduled(Statement& s, std::uint32_t offset, CScheduledItem& item) {
    namespace c = scheduled;
    CSQLiteDBWrapper& db = s.db();
    CTransaction& t = item.EditTemplate();
    t.SetDate(ColumnDate(db, s.get(), c::kTemplateDate, offset));
    // Both dates are shifted by the same offset as the transaction readers use.
    item.SetNextDue(ColumnDate(db, s.get(), c::kNextDueDate, offset));
    item.SetFrequency(ClampedInt(s, c::kFrequency, 0, 255));
    item.SetRepeatCount(static_cast<std::uint16_t>(ColumnClamped(s, c::kRepeatCount, 0, 65535)));
    item.SetDaysInAdvance(static_cast<std::uint16_t>(ColumnClamped(s, c::kDays, 0, 65535)));

    // The template is a row of the transactions table. Its account, type, amount, category, class
    // and payee become the scheduled item's.
    int templateRow = s.Identifier(c::kTemplateIdentifier);
    Statement tr(db);
    bool found = false;
    // A query error returns at once: the dates and counts set above stay, and the template fields
    // keep what they held.
    if (templateRow != 0 &&
        RowByIdentifier(
            tr, Table::kTransactions,
            "account_id, type_id, amount, category_id, transaction_class_id, payee_name",
            FormatSql(sql::kTransactionSummaryRow, templateRow), templateRow, 6,
            found) != SQLITE_OK)
        return;
    // This branch covers identifier 0 as well as a template row that is gone.
    if (!found) {
        // No template: none of what an earlier one gave stays.
        t.SetTypeId(kNoneId);
        t.SetPayeeName("");
        item.SetAccountId(kNoneId);
        t.SetAmount(0);
        t.SetClassId(kNoneId);
        t.SetCategoryId(kNoneId);
        ClearSplitLines(t);
        return;
    }
    // account_id, type_id, amount, category_id, transaction_class_id, payee_name
    int accountRow = tr.Identifier(0);
    int typeRow = tr.Identifier(1);
    Cents amount = ColumnCents(db, tr.get(), 2);
    int categoryRow = tr.Identifier(3);
    int classRow = tr.Identifier(4);
    std::string payee = ColumnModelText(db, tr.get(), 5, transactions::kNameChars);
    // Finalised before the reference look-ups, which run statements of their own.
    tr.Finalize();
    t.SetTypeId(Reference(db, typeRow, Table::kTransactionTypes));
    t.SetPayeeName(payee);
    item.SetAccountId(Reference(db, accountRow, Table::kAccounts));
    t.SetAmount(amount);
    t.SetClassId(Reference(db, classRow, Table::kClasses));
    bool split = false;
    // A split template gives its lines and the split marker, and an unsplit one has its lines
    // cleared. The order matches FillTransaction.
    ReadSplits(db, templateRow, t, split);
    if (!split)
        ClearSplitLines(t);
    t.SetCategoryId(split ? SplitMarkerId : CategoryReference(db, categoryRow));
}

// --- Payees -------------------------------------------------------------

void FillPayee(Statement& s, CPayeeItem& payee) {
    namespace c = payees;
    CSQLiteDBWrapper& db = s.db();
    // The name and budget are read before the template query, which uses a statement of its own.
    std::string name = ColumnModelText(db, s.get(), c::kName, transactions::kNameChars);
    Cents budget = ColumnCents(db, s.get(), c::kBudget);
    int templateRow = s.Identifier(c::kTemplateIdentifier);

    // The memorised fields come from the payee's template transaction.
    CTransaction memo(CTransaction::ForLoad{});
    // With no template row, or one that cannot be read, the memorised transaction holds only the
    // payee's name.
    memo.SetPayeeName(name);
    if (templateRow != 0) {
        Statement tr(db);
        bool found = false;
        // The template is looked up by quoted identifier, so the in-memory look-up is used only
        // when the pass's identifiers are numeric.
        if (RowByIdentifier(tr, Table::kTransactions, "*",
                            FormatSql(sql::kTransactionRowQuoted, templateRow), templateRow,
                            transactions::kColumnCount, found, Quoted::kYes) == SQLITE_OK &&
            found) {
            namespace t = transactions;
            memo.SetAmount(ColumnCents(db, tr.get(), t::kAmount));
            memo.SetMemo(ColumnModelText(db, tr.get(), t::kMemo, t::kMemoChars));
            memo.SetClassId(Reference(db, tr.Identifier(t::kTransactionClassId), Table::kClasses));
            memo.SetTypeId(Reference(db, tr.Identifier(t::kTypeId), Table::kTransactionTypes));
            // The category identifier is copied out before Finalize; the category itself is
            // resolved after ReadSplits.
            int categoryRow = tr.Identifier(t::kCategoryId);
            tr.Finalize();
            bool split = false;
            ReadSplits(db, templateRow, memo, split);
            memo.SetCategoryId(split ? SplitMarkerId : CategoryReference(db, categoryRow));
        }
    }
    // The memorised transaction is rebuilt on every read, so fields of an earlier template do not
    // stay.
    payee.MemorizeTransaction(memo);
    payee.SetBudgetAmount(budget);
}

// Walks up the parents from the given parent, for at most kMaxCategoryDepth steps. Reaching self
// is a cycle, and a null id or a parent missing from the list ends the walk with no cycle. A chain
// still going after 64 steps also counts as a cycle. For example, with A's parent B and B's parent
// A, checking self A with parent B reaches A on the second step. With a null list, only a parent
// equal to self is caught.
bool MakesCycle(const CCategoryList* list, const RecordId& self, const RecordId& parent) {
    RecordId at = parent;
    for (int depth = 0; depth < kMaxCategoryDepth && !at.IsNull(); ++depth) {
        if (at == self)
            return true;
        const CCategoryItem* up = list != nullptr ? list->FindById(at) : nullptr;
        if (up == nullptr)
            return false;
        at = up->GetParentId();
    }
    return !at.IsNull();
}

// Tells the bulk readers whether the list already has an item with the id, so UidRepairs treats
// that uid as taken.
bool HoldsId(const CPalmFileList& list, const RecordId& id) {
    return list.FindById(id, true) != nullptr;
}

}  // namespace

// --- Look-ups -----------------------------------------------------------

int FindIdentifierByUid(CSQLiteDBWrapper& db, const RecordId& id, Table table, int& identifier) {
    // An id that cannot be matched yields identifier 0 without a query.
    identifier = 0;
    if (!IsMatchableUid(id))
        return SQLITE_OK;
    if (const TableRows* rows = PassRows(db, table)) {
        // With pass rows, the first row carrying the uid is the one that counts, as with LIMIT 1
        // in SQL.
        const PassRow* row = rows->FirstWithUid(id);
        identifier = row != nullptr ? IdentifierValue(row->identifier) : 0;
        return SQLITE_OK;
    }
    Statement s(db);
    bool found = false;
    int rc = StepByUid(s, kIdentifierByUid, table, id, found);
    if (found)
        identifier = s.Identifier(0);
    return rc;
}

int FindUidByIdentifier(CSQLiteDBWrapper& db, int identifier, Table table, RecordId& id) {
    // There is no matchable check here; any identifier missing from the rows gives kNoneId.
    id = kNoneId;
    if (const TableRows* rows = PassRows(db, table)) {
        const PassRow* row = rows->WithIdentifier(identifier);
        if (row != nullptr)
            id = row->uid;
        return SQLITE_OK;
    }
    Statement s(db);
    bool found = false;
    int rc =
        PrepareRow(s, FormatSql(sql::kUidByIdentifier, TableName(table), identifier), 1, found);
    if (found)
        id = ColumnUid(db, s.get(), 0);
    return rc;
}

// This look-up always queries the database, pass rows or not.
int FindNameByUid(CSQLiteDBWrapper& db, const RecordId& id, Table table, std::string& name) {
    name.clear();
    if (!IsMatchableUid(id))
        return SQLITE_OK;
    Statement s(db);
    bool found = false;
    int rc = StepByUid(s, kNameByUid, table, id, found);
    if (found)
        name = ColumnModelText(db, s.get(), 0, kLookupNameChars);
    return rc;
}

int FindIdentifierByName(CSQLiteDBWrapper& db, std::string_view name, Table table,
                         int& identifier) {
    // Zero unless a row matches.
    identifier = 0;
    Statement s(db);
    int rc = s.PrepareKept(FormatSql(sql::kIdentifierByName, TableName(table)), 1);
    if (rc != SQLITE_OK)
        return rc;
    rc = BindModelText(db, s.get(), 1, name);
    if (rc != SQLITE_OK)
        return rc;
    // Every matching row overwrites the result, so the last row the query returns wins.
    return EachRow(s, [&] { identifier = s.Identifier(0); });
}

int FindAccountCategoryIdentifier(CSQLiteDBWrapper& db, const RecordId& accountId,
                                  int& identifier) {
    // The identifier is the account row's category_id, 0 when the uid cannot be matched or no row
    // has it.
    identifier = 0;
    if (!IsMatchableUid(accountId))
        return SQLITE_OK;
    Statement s(db);
    bool found = false;
    int rc = StepByUid(s, kAccountCategoryByUid, Table::kAccounts, accountId, found);
    if (found)
        identifier = s.Identifier(0);
    return rc;
}

int GetMaxIdentifier(CSQLiteDBWrapper& db, Table table, int& identifier) {
    identifier = 0;
    // From the pass rows, an empty table gives 0.
    if (const TableRows* rows = PassRows(db, table)) {
        std::optional<std::int64_t> max = rows->MaxIdentifier();
        identifier = max ? IdentifierValue(*max) : 0;
        return SQLITE_OK;
    }
    Statement s(db);
    bool found = false;
    int rc = PrepareRow(s, FormatSql(sql::kMaxIdentifier, TableName(table)), 1, found);
    if (found)
        identifier = s.Identifier(0);
    return rc;
}

int GetRowFlags(CSQLiteDBWrapper& db, const RecordId& id, Table table, RowFlags& flags) {
    flags = RowFlags{};
    if (!IsMatchableUid(id))
        return SQLITE_OK;
    Statement s(db);
    bool found = false;
    int rc;
    if (const TableRows* rows = PassRows(db, table)) {
        // The flags read are those of the first row with the uid, found by its row number. Passing
        // 0 as the column minimum leaves the column check to the statement.
        const PassRow* row = rows->FirstWithUid(id);
        if (row == nullptr)
            return SQLITE_OK;
        rc = StepRowNumber(s,
                           FormatSql(kColumnsByRowNumber, "modified, deleted, identifier",
                                     TableName(table), rows->RowidName().c_str()),
                           row->rowid, 0, found);
    } else {
        // Without pass rows, the uid is bound into kFlagsByUid, which also returns the first row
        // only.
        rc = StepByUid(s, kFlagsByUid, table, id, found);
    }
    if (found) {
        flags.found = true;
        flags.modified = s.Int64(0) != 0;
        flags.deleted = s.Int64(1) != 0;
        flags.identifier = s.Identifier(2);
    }
    return rc;
}

int GetCurrencyRowFlags(CSQLiteDBWrapper& db, CurrencyId currency, RowFlags& flags) {
    // Currency rows are addressed by currency id, so no uid or identifier is involved, and
    // flags.identifier stays at its default.
    flags = RowFlags{};
    Statement s(db);
    bool found = false;
    int rc = PrepareRow(
        s, FormatSql(sql::kCurrencyRowFlags, TableName(Table::kCurrencies), int{currency}), 2,
        found);
    if (found) {
        flags.found = true;
        flags.modified = s.Int64(0) != 0;
        flags.deleted = s.Int64(1) != 0;
    }
    return rc;
}

namespace {

// Runs read on the first SETTINGS row whose name is like name.
template <typename Read>
int ReadSettingRow(CSQLiteDBWrapper& db, std::string_view name, Read read) {
    // The read callback runs only when a row comes. A missing setting is success, and the callback
    // never runs.
    Statement s(db);
    int rc = s.PrepareKept(kSettingLike, 1);
    if (rc != SQLITE_OK)
        return rc;
    rc = BindModelText(db, s.get(), 1, name);
    if (rc != SQLITE_OK)
        return rc;
    rc = s.Step();
    if (rc == SQLITE_ROW) {
        read(s);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The value's bytes as the database holds them, no conversion, at most
// maxBytes of them.
int GetSettingBytes(CSQLiteDBWrapper& db, std::string_view name, std::size_t maxBytes,
                    std::string& value) {
    // A NULL or empty value gives an empty string. A longer value is cut to maxBytes; for example,
    // 300 stored bytes with a maxBytes of 255 keep the first 255.
    value.clear();
    return ReadSettingRow(db, name, [&](Statement& s) {
        const void* data = db.ColumnBlob(s.get(), 0);
        const int bytes = db.ColumnBytes(s.get(), 0);
        if (data != nullptr && bytes > 0)
            value.assign(static_cast<const char*>(data),
                         std::min(static_cast<std::size_t>(bytes), maxBytes));
    });
}

}  // namespace

// This form converts the value as model text, capped at kLookupNameChars.
int GetSetting(CSQLiteDBWrapper& db, std::string_view name, std::string& value) {
    value.clear();
    return ReadSettingRow(
        db, name, [&](Statement& s) { value = ColumnModelText(db, s.get(), 0, kLookupNameChars); });
}

int ReadDeviceSettings(CSQLiteDBWrapper& db, DeviceSettings& settings) {
    // Each read runs only if the one before succeeded. After a failure, the later fields keep
    // whatever they held.
    int rc = GetSetting(db, kSettingDeviceName, settings.device_name);
    // The serial is checked as it came, never converted into another
    // device's; longer than any acceptable serial is enough to refuse it.
    if (rc == SQLITE_OK)
        rc = GetSettingBytes(db, kSettingDeviceSerial, kLookupNameChars, settings.device_serial);
    // The crib is compared in its stored form: its own bytes, up to a NUL.
    if (rc == SQLITE_OK)
        rc = GetSettingBytes(db, kSettingPasswordCrib, kPasswordCribSize, settings.password_crib);
    // Runs even after an error. For example, stored crib bytes "ab\0cd" become "ab".
    if (const std::size_t nul = settings.password_crib.find('\0'); nul != std::string::npos)
        settings.password_crib.resize(nul);
    return rc;
}

// --- Splits -------------------------------------------------------------

int ReadSplits(CSQLiteDBWrapper& db, int transactionIdentifier, CTransaction& t, bool& found) {
    // Line counts the live split rows written so far, and it is also the index of the next line.
    found = false;
    std::size_t line = 0;
    auto convert = [&](Statement& s) {
        namespace c = splits;
        // Deleted rows take no line, and rows beyond kSplitLineCount are dropped.
        if (s.Int64(c::kDeleted) != 0 || line >= kSplitLineCount)
            return;
        // Each line is cleared before it is filled, so nothing of the record's earlier split stays
        // on it.
        t.ClearSplitLine(line);
        t.SetSplitMemo(line, ColumnModelText(db, s.get(), c::kMemo, transactions::kMemoChars));
        t.SetSplitLinkedId(line, ColumnUid(db, s.get(), c::kTransferUid));
        t.SetSplitClassId(line, Reference(db, s.Identifier(c::kClassId), Table::kClasses));
        t.SetSplitCategoryId(line, CategoryReference(db, s.Identifier(c::kCategoryId)));
        t.SetSplitAmount(line, ColumnCents(db, s.get(), c::kAmount));
        ++line;
    };
    int rc = SQLITE_OK;
    if (const TableRows* rows = PassRows(db, Table::kSplits)) {
        // The rows a scan for the transaction would give, in its order.
        const std::vector<std::int64_t> rowids = rows->SplitRowsOf(transactionIdentifier);
        const std::string sql = FormatSql(kColumnsByRowNumber, "*", TableName(Table::kSplits),
                                          rows->RowidName().c_str());
        // Each row has its own statement, because the conversion runs look-ups that use statements
        // of their own.
        for (std::int64_t rowid : rowids) {
            Statement s(db);
            bool row = false;
            rc = StepRowNumber(s, sql, rowid, splits::kColumnCount, row);
            // A step error ends the loop. The lines already filled stay, and found below reflects
            // them.
            if (rc != SQLITE_OK)
                break;
            if (row)
                convert(s);
        }
    } else {
        Statement s(db);
        // Without pass rows, one query returns the transaction's split rows.
        rc = s.Prepare(FormatSql(sql::kSplitsOfTransaction, transactionIdentifier),
                       splits::kColumnCount);
        if (rc != SQLITE_OK)
            return rc;
        rc = EachRow(s, [&] { convert(s); });
    }
    found = line > 0;
    if (found)
        for (std::size_t rest = line; rest < kSplitLineCount; ++rest)
            t.ClearSplitLine(rest);
    return rc;
}

// --- Bulk readers -------------------------------------------------------

int ReadChangedAccounts(CSQLiteDBWrapper& db, std::uint32_t dateOffset, AccountArray& accounts) {
    // The array's existing accounts are noted, so no new row keeps a uid they already hold.
    Statement s(db);
    int rc = s.Prepare(sql::kChangedAccounts, accounts::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kAccounts);
    for (const auto& a : accounts)
        if (a)
            uids.Note(a->Header().GetId());
    rc = EachRow(s, [&] {
        AccountHeader h;
        h.SetVersion(kAccountHeaderVersion);
        // Taken is false because the noted ids already make a repeat of a held uid get a fresh
        // one.
        h.SetId(uids.Take(s, accounts::kUid, false));
        // FillHeader's mask is not used here; the change flags come from the row's own flag
        // columns, each set only when its column is exactly 1.
        FillHeader(s, dateOffset, h);
        std::uint32_t flags = 0;
        for (const accounts::ChangeFlag& f : accounts::kChangeFlags)
            if (s.Int64(f.flag_column) == 1)
                flags |= f.header_change_bit;
        h.SetChangeFlags(flags);
        auto account = std::make_unique<CAccount>();
        account->Header() = h;
        account->SetOnlineBalance(ColumnCents(db, s.get(), accounts::kOnlineBalance));
        accounts.push_back(std::move(account));
    });
    // The query is finalised before the uid updates are written.
    s.Finalize();
    int repaired = uids.Write(db);
    // An error of the row loop takes precedence over an error of the uid writes.
    return rc != SQLITE_OK ? rc : repaired;
}

// New items are added to the list as rows come. Parent cycles are checked only once every row is
// in, because a parent may arrive later in the loop.
int ReadChangedCategories(CSQLiteDBWrapper& db, CCategoryList& list) {
    Statement s(db);
    int rc = s.Prepare(sql::kChangedCategories, categories::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kCategories);
    std::vector<CCategoryItem*> added;
    rc = EachRow(s, [&] {
        namespace c = categories;
        std::string name = ColumnModelText(db, s.get(), c::kName, kLookupNameChars);
        // "[name]" rows stand for accounts and never become desktop categories.
        if (IsAccountCategoryName(name))
            return;
        RecordId id = ColumnUid(db, s.get(), c::kUid);
        auto item = std::make_unique<CCategoryItem>();
        // A uid the list already holds counts as taken, so the new item gets a fresh id.
        item->SetId(uids.Take(s, c::kUid, IsMatchableUid(id) && HoldsId(list, id)));
        item->SetName(name);
        item->SetParentId(Reference(db, s.Identifier(c::kParentIdentifier), Table::kCategories));
        item->SetIcon(static_cast<std::uint16_t>(ColumnClamped(s, c::kIconIndex, 0, UINT16_MAX)));
        item->SetBudget(ColumnCents(db, s.get(), c::kBudget));
        item->SetAttribute(0);
        Trace("\n->%s ", name.c_str());
        // The pointer AddItem returns is kept for the cycle check below; a null result is skipped
        // there.
        added.push_back(static_cast<CCategoryItem*>(list.AddItem(std::move(item))));
    });
    s.Finalize();
    for (CCategoryItem* item : added)
        if (item != nullptr && MakesCycle(&list, item->GetId(), item->GetParentId())) {
            // A category whose parents loop back to itself is moved to the top level.
            item->SetParentId(kNoneId);
            item->SetAttribute(0);
        }
    // The save that comes with re-sorting is the model's to report.
    list.Resort();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

// Classes follow the same steps as categories, without the cycle check.
int ReadChangedClasses(CSQLiteDBWrapper& db, CClassList& list) {
    Statement s(db);
    int rc = s.Prepare(sql::kChangedClasses, classes::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kClasses);
    rc = EachRow(s, [&] {
        namespace c = classes;
        RecordId id = ColumnUid(db, s.get(), c::kUid);
        auto item = std::make_unique<CClassItem>(
            ColumnModelText(db, s.get(), c::kName, transactions::kNameChars),
            uids.Take(s, c::kUid, IsMatchableUid(id) && HoldsId(list, id)));
        item->SetBudget(ColumnCents(db, s.get(), c::kAmount));
        item->SetAttribute(0);
        list.AddItem(std::move(item));
    });
    s.Finalize();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

// The home currency is named by the base-currency setting and matched against each row's currency
// id.
int ReadChangedCurrencies(CSQLiteDBWrapper& db, CCurrencyList& list) {
    std::string home;
    int rc = GetSetting(db, kSettingBaseCurrency, home);
    if (rc != SQLITE_OK)
        return rc;
    // A missing setting gives -1, which matches no row. A non-numeric value gives 0 from strtol,
    // which is outside the 1 to 255 range, so no currency becomes home.
    long homeId = home.empty() ? -1 : std::strtol(home.c_str(), nullptr, 10);
    Statement s(db);
    rc = s.Prepare(sql::kChangedCurrencies, currencies::kMinColumns);
    if (rc != SQLITE_OK)
        return rc;
    // Currencies have no uid column, so no UidRepairs is used.
    return EachRow(s, [&] {
        namespace c = currencies;
        std::int64_t currency = s.Int64(c::kCurrencyId);
        // Only 1..255 name a desktop currency.
        if (currency < 1 || currency > 255)
            return;
        auto item = std::make_unique<CCurrencyItem>();
        item->SetCurrencyId(static_cast<CurrencyId>(currency));
        item->SetSymbol(ColumnModelText(db, s.get(), c::kSymbol, c::kSymbolChars));
        item->SetRate(s.db().ColumnDouble(s.get(), c::kConversion));
        bool isHome = currency == homeId;
        bool homeChanged = s.Int64(c::kHomeChanged) == 1;
        // Home is set only when AddUnique gives back an item.
        CCurrencyItem* added = list.AddUnique(item);
        if (isHome && added != nullptr) {
            list.SetHomeCurrency(added);
            // SetHomeCurrency is followed by clearing the home-changed state, unless the row's
            // flag is exactly 1.
            if (!homeChanged)
                list.ClearHomeChanged();
        }
    });
}

// FillPayee runs a template query for each payee row while the outer query is still stepping.
int ReadChangedPayees(CSQLiteDBWrapper& db, CPayeesList& list) {
    Statement s(db);
    int rc = s.Prepare(sql::kChangedPayees, payees::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kPayees);
    rc = EachRow(s, [&] {
        RecordId id = ColumnUid(db, s.get(), payees::kUid);
        auto item = std::make_unique<CPayeeItem>();
        item->SetId(uids.Take(s, payees::kUid, IsMatchableUid(id) && HoldsId(list, id)));
        FillPayee(s, *item);
        item->SetAttribute(0);
        list.AddItem(std::move(item));
    });
    s.Finalize();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

int ReadChangedPayeeLookups(CSQLiteDBWrapper& db, CPayeeLookupList& list) {
    Statement s(db);
    int rc = s.Prepare(sql::kChangedPayeeLookups, payee_lookups::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kPayeeLookupItems);
    rc = EachRow(s, [&] {
        namespace c = payee_lookups;
        RecordId id = ColumnUid(db, s.get(), c::kUid);
        auto item = std::make_unique<CPayeeLookupItem>(
            ColumnModelText(db, s.get(), c::kName, transactions::kNameChars),
            ColumnModelText(db, s.get(), c::kPayeeName, transactions::kNameChars));
        item->SetId(uids.Take(s, c::kUid, IsMatchableUid(id) && HoldsId(list, id)));
        item->SetAttribute(0);
        list.AddItem(std::move(item));
    });
    s.Finalize();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

// The template's id is the scheduled item's id. Each new item gets enter mode 0 and no attributes,
// on both the item and its template.
int ReadChangedScheduled(CSQLiteDBWrapper& db, std::uint32_t dateOffset, CScheduledList& list) {
    Statement s(db);
    int rc = s.Prepare(sql::kChangedScheduled, scheduled::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kScheduledTransactions);
    rc = EachRow(s, [&] {
        RecordId id = ColumnUid(db, s.get(), scheduled::kUid);
        auto item = std::make_unique<CScheduledItem>();
        item->EditTemplate().SetId(
            uids.Take(s, scheduled::kUid, IsMatchableUid(id) && HoldsId(list, id)));
        FillScheduled(s, dateOffset, *item);
        item->SetEnterMode(0);
        item->EditTemplate().SetAttributes(0);
        item->SetAttribute(0);
        list.AddItem(std::move(item));
    });
    s.Finalize();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

int ReadChangedTransactionTypes(CSQLiteDBWrapper& db, CTransactionTypesList& list) {
    Statement s(db);
    int rc = s.Prepare(sql::kChangedTransactionTypes, transaction_types::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kTransactionTypes);
    rc = EachRow(s, [&] {
        namespace c = transaction_types;
        RecordId id = ColumnUid(db, s.get(), c::kUid);
        auto item = std::make_unique<CTransactionType>(
            ColumnModelText(db, s.get(), c::kName, transactions::kNameChars),
            uids.Take(s, c::kUid, IsMatchableUid(id) && HoldsId(list, id)));
        item->SetAttribute(0);
        list.AddItem(std::move(item));
    });
    s.Finalize();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

// The account identifier is written into the statement text, so only that account's changed rows
// are read.
int ReadChangedTransactions(CSQLiteDBWrapper& db, std::uint32_t dateOffset,
                            TransactionArray& transactions, int accountIdentifier) {
    Statement s(db);
    int rc = s.Prepare(FormatSql(sql::kChangedTransactionsOfAccount, accountIdentifier),
                       transactions::kColumnCount);
    if (rc != SQLITE_OK)
        return rc;
    UidRepairs uids(Table::kTransactions);
    // The array's existing transactions are noted, so a new row that repeats one of their uids
    // gets a fresh id.
    for (const auto& t : transactions)
        if (t)
            uids.Note(t->GetId());
    rc = EachRow(s, [&] {
        auto t = std::make_unique<CTransaction>(CTransaction::ForLoad{});
        t->SetId(uids.Take(s, transactions::kUid, false));
        FillTransaction(s, dateOffset, *t);
        transactions.push_back(std::move(t));
    });
    s.Finalize();
    int repaired = uids.Write(db);
    return rc != SQLITE_OK ? rc : repaired;
}

// --- Single-row readers -------------------------------------------------

int ReadAccountRow(CSQLiteDBWrapper& db, std::uint32_t dateOffset, CAccount& account) {
    // An account whose uid has no row on the handheld is left as it is, and the result is success.
    int identifier = 0;
    int rc = RowIdentifierOf(db, account.Header().GetId(), Table::kAccounts, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kAccounts, "*", FormatSql(sql::kAccountRow, identifier),
                         identifier, accounts::kColumnCount, found);
    if (!found)
        return rc;
    // Works on a copy of the header, which is assigned back only after every field is read.
    AccountHeader h = account.Header();
    std::uint32_t before = h.GetChangeFlags();
    std::uint32_t set = FillHeader(s, dateOffset, h);
    // The bits of every field just read are cleared; any other bits of the earlier flags stay.
    h.SetChangeFlags(before & ~set);
    account.Header() = h;
    account.SetOnlineBalance(ColumnCents(db, s.get(), accounts::kOnlineBalance));
    return rc;
}

// The cycle check runs against the given list. With a null list, only a parent equal to the
// category itself is refused.
int ReadCategoryRow(CSQLiteDBWrapper& db, CCategoryItem& category, const CCategoryList* list) {
    int identifier = 0;
    int rc = RowIdentifierOf(db, category.GetId(), Table::kCategories, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kCategories, "*", FormatSql(sql::kCategoryRow, identifier),
                         identifier, categories::kColumnCount, found);
    if (!found)
        return rc;
    namespace c = categories;
    category.SetName(ColumnModelText(db, s.get(), c::kName, kLookupNameChars));
    RecordId parent = Reference(db, s.Identifier(c::kParentIdentifier), Table::kCategories);
    // A parent that would close a loop is replaced by none; the row itself is not changed.
    category.SetParentId(MakesCycle(list, category.GetId(), parent) ? kNoneId : parent);
    category.SetIcon(static_cast<std::uint16_t>(ColumnClamped(s, c::kIconIndex, 0, UINT16_MAX)));
    category.SetBudget(ColumnCents(db, s.get(), c::kBudget));
    category.SetAttribute(0);
    return rc;
}

// Refreshes only the class's name and budget.
int ReadClassRow(CSQLiteDBWrapper& db, CClassItem& item) {
    int identifier = 0;
    int rc = RowIdentifierOf(db, item.GetId(), Table::kClasses, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kClasses, "*", FormatSql(sql::kClassRow, identifier), identifier,
                         classes::kColumnCount, found);
    if (!found)
        return rc;
    item.SetName(ColumnModelText(db, s.get(), classes::kName, transactions::kNameChars));
    item.SetBudget(ColumnCents(db, s.get(), classes::kAmount));
    item.SetAttribute(0);
    return rc;
}

// The currency row is addressed by currency id, and only the rate is refreshed from it.
int ReadCurrencyRow(CSQLiteDBWrapper& db, CCurrencyItem& currency) {
    Statement s(db);
    bool found = false;
    int rc = PrepareRow(s, FormatSql(sql::kCurrencyRow, int{currency.GetCurrencyId()}),
                        currencies::kMinColumns, found);
    if (!found)
        return rc;
    currency.SetRate(db.ColumnDouble(s.get(), currencies::kConversion));
    currency.SetAttribute(0);
    return rc;
}

int ReadPayeeRow(CSQLiteDBWrapper& db, CPayeeItem& payee) {
    int identifier = 0;
    int rc = RowIdentifierOf(db, payee.GetId(), Table::kPayees, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kPayees, "*", FormatSql(sql::kPayeeRow, identifier), identifier,
                         payees::kColumnCount, found);
    if (!found)
        return rc;
    // FillPayee rebuilds the memorised transaction from the payee's template row.
    FillPayee(s, payee);
    payee.SetAttribute(0);
    return rc;
}

int ReadPayeeLookupRow(CSQLiteDBWrapper& db, CPayeeLookupItem& item) {
    int identifier = 0;
    int rc = RowIdentifierOf(db, item.GetId(), Table::kPayeeLookupItems, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kPayeeLookupItems, "*",
                         FormatSql(sql::kPayeeLookupRow, identifier), identifier,
                         payee_lookups::kColumnCount, found);
    if (!found)
        return rc;
    item.SetName(ColumnModelText(db, s.get(), payee_lookups::kName, transactions::kNameChars));
    item.SetPayee(
        ColumnModelText(db, s.get(), payee_lookups::kPayeeName, transactions::kNameChars));
    item.SetAttribute(0);
    return rc;
}

int ReadScheduledRow(CSQLiteDBWrapper& db, std::uint32_t dateOffset, CScheduledItem& item) {
    int identifier = 0;
    int rc = RowIdentifierOf(db, item.GetId(), Table::kScheduledTransactions, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kScheduledTransactions, "*",
                         FormatSql(sql::kScheduledRow, identifier), identifier,
                         scheduled::kColumnCount, found);
    if (!found)
        return rc;
    // Refreshes the dates, the counts and the template fields. The item's enter mode is left as it
    // was.
    FillScheduled(s, dateOffset, item);
    item.EditTemplate().SetAttributes(0);
    item.SetAttribute(0);
    return rc;
}

int ReadTransactionRow(CSQLiteDBWrapper& db, std::uint32_t dateOffset, CTransaction& t) {
    int identifier = 0;
    int rc = RowIdentifierOf(db, t.GetId(), Table::kTransactions, identifier);
    if (rc != SQLITE_OK || identifier == 0)
        return rc;
    Statement s(db);
    bool found = false;
    rc = RowByIdentifier(s, Table::kTransactions, "*", FormatSql(sql::kTransactionRow, identifier),
                         identifier, transactions::kColumnCount, found);
    if (!found)
        return rc;
    // Every field the transaction readers take is overwritten, including a fresh read of the split
    // lines.
    FillTransaction(s, dateOffset, t);
    return rc;
}

int ReadTransactionTypeRow(CSQLiteDBWrapper& db, int identifier, CTransactionType& type) {
    // The row is given by identifier, not uid; 0 leaves the type as it is.
    if (identifier == 0)
        return SQLITE_OK;
    Statement s(db);
    bool found = false;
    int rc = RowByIdentifier(s, Table::kTransactionTypes, "*",
                             FormatSql(sql::kTransactionTypeRow, identifier), identifier,
                             transaction_types::kColumnCount, found);
    if (!found)
        return rc;
    type.SetName(ColumnModelText(db, s.get(), transaction_types::kName, transactions::kNameChars));
    type.SetAttribute(0);
    return rc;
}

}  // namespace tallowmere::handheld
