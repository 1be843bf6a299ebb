#pragma once
// The transfer legs that one import finds in the books. Files of several
// accounts (and the exports of one account after another) list a transfer in
// both accounts: a record of account X that names account Y is the same
// transfer as a leg in X that names Y, with its counterpart in Y, on the same
// day and with the same effect on X; or as the rows in X that the lines of
// one split in Y made, summed. A split record of X whose lines naming Y sum
// to one whole leg in X is that transfer too. Each leg answers one record of
// its account per import, whether it was booked before the import or by one
// of its earlier records.
//
// Legs are indexed by account, other account and day the first time a record
// asks for the pair, and kept in step with what the import books after that.
// Rows that a match takes out stay in the register, unseen by the index,
// until Settle; rows changed in place are sorted and counted there too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/money.h"
#include "model/palm_time.h"
#include "model/record_id.h"

namespace tallowmere {

class CAccount;
class CTransaction;

class ImportTransferLegs {
  public:
    // Told of every other account whose rows a match changed, for the
    // importer to save.
    using NoteChanged = std::function<void(CAccount&)>;

    // t, a whole record of x naming y, not yet booked. True when the
    // transfer is in the books already: its leg (or the rows of one split
    // of y) in x answers it, takes its status (and a whole leg its check
    // number and memo) when the import made that leg or it is still open,
    // and t is to be booked nowhere.
    bool MatchWhole(CAccount& x, CAccount& y, const CTransaction& t, const NoteChanged& note);

    // t, a split record of x with its lines set, not yet booked; target
    // gives the account a line names (nullptr: no transfer). Lines whose
    // transfer is in the books already are linked to its leg in the other
    // account (and that whole leg's counterpart in x goes); so are the
    // lines naming one account that together make one whole leg, whose
    // counterpart is then written as one row per line. Sets booked for each
    // such line: those need no mirror.
    void MatchSplitLines(CAccount& x, CTransaction& t,
                         const std::function<CAccount*(const RecordId&)>& target,
                         std::vector<bool>& booked, const NoteChanged& note);

    // A mirror m that the import made in y for t of x.
    void NoteMirror(CAccount& y, CAccount& x, CTransaction& m, CTransaction& t);

    // Records that were transfers in the books and booked nothing.
    std::size_t Matched() const { return matched_; }

    // Takes the rows that matches replaced out of their registers (rows from
    // before the import to the deleted transactions, so that a sync passes
    // the deletion on), and sorts and counts again every register changed
    // in place. Call before an account of the import is saved, and at its
    // end.
    void Settle();

  private:
    struct Leg {
        CTransaction* row;          // in the account, naming the other
        CTransaction* counterpart;  // in the other: a whole leg, or the split
    };
    using Day = std::vector<Leg>;
    struct Pair {
        std::unordered_map<std::uint32_t, Day> byDay;
    };
    using PairKey = std::pair<const CAccount*, const CAccount*>;

    static std::uint32_t DayOf(const CTransaction& t);
    // Unused legs in x naming y on t's day; indexed on first use.
    Day& LegsOn(CAccount& x, CAccount& y, const CTransaction& t);
    // The index of x's legs naming y when one was built.
    Pair* Built(const CAccount& x, const CAccount& y);
    void Build(CAccount& x, CAccount& y, Pair& pair);

    bool MadeHere(const CTransaction& row) const { return made_.contains(&row); }
    // Gives row the record's fields when the import made it or it is open.
    void TakeFields(CAccount& x, CTransaction& row, const CTransaction& t, bool texts);
    // t keeps the status of a cleared or reconciled leg it replaces.
    void KeepStatus(CTransaction& t, const CTransaction& replaced) const;
    // The leg row of x goes when the import settles.
    void Remove(CAccount& x, CTransaction& row);
    // Where the leg of row in y naming x now points (when indexed).
    void Relink(CAccount& y, CAccount& x, const CTransaction& row, CTransaction& counterpart);
    // Line line of t is the transfer of whole leg (in x) and its counterpart.
    void BookLine(CAccount& x, CAccount& y, CTransaction& t, std::size_t line, const Leg& leg);
    // The lines of t naming y are together the transfer of whole leg: its
    // counterpart in y becomes one row per line.
    void BookLines(CAccount& x, CAccount& y, CTransaction& t, const std::vector<std::size_t>& lines,
                   const Leg& leg);
    void NoteEdited(CAccount& account);

    std::map<PairKey, Pair> pairs_;
    // Rows this import added to other accounts (mirrors, rows of lines).
    std::unordered_set<const CTransaction*> made_;
    // Rows replaced by a match, to leave their registers at Settle.
    std::unordered_set<const CTransaction*> removed_;
    // Registers changed in place since the last Settle.
    std::vector<CAccount*> edited_;
    std::size_t matched_ = 0;
};

}  // namespace tallowmere
