/*
 * Finds which records of an import are transfers already booked between two accounts. MatchWhole
 * and MatchSplitLines ask LegsOn for the legs of an account pair on a record's day; the first
 * request for a pair builds that pair's whole index, and each match erases the legs it uses, so a
 * leg answers one record. BookLine and BookLines rewrite the other account's rows, Relink keeps
 * the reverse pair's index in step, and Remove only marks replaced rows. Settle must run
 * afterwards: it takes the marked rows out of the registers in edited_, then sorts and rebalances
 * those registers.
 */
#include "model/import_transfer_legs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "model/account.h"
#include "model/amount_direction.h"
#include "model/string_table.h"
#include "model/transaction.h"
#include "model/transaction_type.h"

namespace tallowmere {
namespace {

constexpr int kStringTransfer = 260;

// Hashes the first eight bytes of the id; equality still compares the whole RecordId.
struct IdHash {
    std::size_t operator()(const RecordId& id) const {
        std::uint64_t v = 0;
        std::memcpy(&v, id.bytes.data(), sizeof v);
        return std::hash<std::uint64_t>()(v);
    }
};

// Only the bits of kStatusMask count; the other bits of the status byte are kept apart by every
// writer here.
std::uint8_t StatusOf(const CTransaction& t) {
    return t.GetStatus() & kStatusMask;
}

bool IsVoidRow(const CTransaction& t) {
    return StatusOf(t) == kStatusVoid;
}

bool IsWholeLeg(const CTransaction& row) {
    return row.GetSplitIndex() == kNoSplitIndex;
}

// Open 0, cleared 1, reconciled 2 (void is never compared).
int StatusStrength(std::uint8_t status) {
    switch (status) {
        case kStatusCleared:
            return 1;
        case kStatusReconciled:
            return 2;
        default:
            return 0;
    }
}

// The mirror of a record points the other way from it.
RecordId MirrorTypeOf(const CTransaction& t) {
    return t.IsOutflow() ? DepositTypeId : WithdrawalTypeId;
}

// What a line of split t does to its account.
Cents LineEffect(const CTransaction& t, std::size_t line) {
    const Cents amount = t.GetSplitAmount(line);
    // For an outflow the magnitude is negated: a 500-cent line of an outflow record gives an
    // effect of -500.
    return t.IsOutflow() ? SaturatingNegate(amount) : amount;
}

// The magnitude a row of type outflow stores for this effect.
Cents AmountFor(Cents effect, bool outflow) {
    // The inverse of LineEffect: an effect of -500 on an outflow row stores 500.
    return outflow ? SaturatingNegate(effect) : effect;
}

}  // namespace

// Integer division, so any two times within the same span of kSecondsPerDay seconds share a day
// key.
std::uint32_t ImportTransferLegs::DayOf(const CTransaction& t) {
    return t.GetDate() / kSecondsPerDay;
}

// Keys are ordered pairs, so (x, y) and (y, x) are separate indexes; std::map keeps each Pair's
// address fixed when other pairs are added later.
ImportTransferLegs::Pair* ImportTransferLegs::Built(const CAccount& x, const CAccount& y) {
    const auto found = pairs_.find(PairKey{&x, &y});
    return found == pairs_.end() ? nullptr : &found->second;
}

// A pair is built once, even when it yields no legs, so later calls never rebuild it; byDay's
// operator[] gives an empty Day for a day without legs.
ImportTransferLegs::Day& ImportTransferLegs::LegsOn(CAccount& x, CAccount& y,
                                                    const CTransaction& t) {
    Pair* pair = Built(x, y);
    if (!pair) {
        pair = &pairs_[PairKey{&x, &y}];
        Build(x, y, *pair);
    }
    return pair->byDay[DayOf(t)];
}

void ImportTransferLegs::Build(CAccount& x, CAccount& y, Pair& pair) {
    // One pass over each register: y's rows that could be counterparts by
    // id, then x's rows that name y and whose counterpart links back.
    const RecordId xId = x.Header().GetId();
    const RecordId yId = y.Header().GetId();
    // Rows already marked for removal are left out, so a replaced row never answers again.
    std::unordered_map<RecordId, CTransaction*, IdHash> there;
    for (const auto& r : y.Transactions()) {
        const RecordId category = r->GetCategoryId();
        if ((category == xId || category == SplitMarkerId) && !removed_.contains(r.get()))
            there.emplace(r->GetId(), r.get());
    }
    // No candidates in y: the pair stays indexed and empty.
    if (there.empty())
        return;
    for (const auto& r : x.Transactions()) {
        if (r->GetCategoryId() != yId || r->GetLinkedId().IsNull() || removed_.contains(r.get()))
            continue;
        const auto found = there.find(r->GetLinkedId());
        if (found == there.end())
            continue;
        CTransaction* c = found->second;
        const std::uint8_t line = r->GetSplitIndex();
        // A whole row needs a whole counterpart that names x and links back to it; a split-line
        // row needs a line number below kSplitLineCount and a split counterpart whose line names x
        // and links back.
        if (IsWholeLeg(*r)) {
            if (c->GetCategoryId() != xId || c->GetLinkedId() != r->GetId() || !IsWholeLeg(*c))
                continue;
        } else if (line >= kSplitLineCount || c->GetCategoryId() != SplitMarkerId ||
                   c->GetSplitCategoryId(line) != xId || c->GetSplitLinkedId(line) != r->GetId()) {
            continue;
        }
        // Filed under the day of x's row, the day that LegsOn looks up.
        pair.byDay[DayOf(*r)].push_back({r.get(), c});
    }
}

// m is remembered as made by the import, so TakeFields may overwrite it and Settle drops it
// without a deleted copy; it is indexed only when the (y, x) index already exists.
void ImportTransferLegs::NoteMirror(CAccount& y, CAccount& x, CTransaction& m, CTransaction& t) {
    made_.insert(&m);
    if (Pair* pair = Built(y, x))
        pair->byDay[DayOf(m)].push_back({&m, &t});
}

// Each account is listed once, in the order of its first edit.
void ImportTransferLegs::NoteEdited(CAccount& account) {
    if (std::find(edited_.begin(), edited_.end(), &account) == edited_.end())
        edited_.push_back(&account);
}

void ImportTransferLegs::TakeFields(CAccount& x, CTransaction& row, const CTransaction& t,
                                    bool texts) {
    // The record is the account's own word on a row that the import guessed
    // from the other account; a row the user has cleared or reconciled
    // stays as it is.
    if (!MadeHere(row) && StatusOf(row) != kStatusOpen)
        return;
    // Only the status bits are replaced by t's; the other bits of the row stay.
    row.SetStatus(static_cast<std::uint8_t>((row.GetStatus() & ~kStatusMask) | StatusOf(t)));
    if (texts) {
        row.SetCheckNumber(t.GetCheckNumber());
        row.SetMemo(t.GetMemo());
    }
    NoteEdited(x);
}

// A row the import made carries no status of the user's, so t keeps its own. Otherwise the
// stronger status wins: t open replacing a reconciled leg becomes reconciled, and t cleared
// replacing an open leg stays cleared.
void ImportTransferLegs::KeepStatus(CTransaction& t, const CTransaction& replaced) const {
    if (MadeHere(replaced))
        return;
    const std::uint8_t kept = StatusOf(replaced);
    if (StatusStrength(kept) > StatusStrength(StatusOf(t)))
        t.SetStatus(static_cast<std::uint8_t>((t.GetStatus() & ~kStatusMask) | kept));
}

// The row stays in its register until Settle; Build skips it from now on.
void ImportTransferLegs::Remove(CAccount& x, CTransaction& row) {
    removed_.insert(&row);
    NoteEdited(x);
}

// After row in y got t as its new counterpart, its leg in the (y, x) index points at t; nothing is
// done when that index or day has no entry.
void ImportTransferLegs::Relink(CAccount& y, CAccount& x, const CTransaction& row,
                                CTransaction& counterpart) {
    Pair* pair = Built(y, x);
    if (!pair)
        return;
    const auto day = pair->byDay.find(DayOf(row));
    if (day == pair->byDay.end())
        return;
    for (Leg& leg : day->second) {
        if (leg.row == &row)
            leg.counterpart = &counterpart;
    }
}

bool ImportTransferLegs::MatchWhole(CAccount& x, CAccount& y, const CTransaction& t,
                                    const NoteChanged& note) {
    Day& legs = LegsOn(x, y, t);
    if (legs.empty())
        return false;
    // A void record matches only void legs, and a non-void record only non-void ones.
    const bool isVoid = IsVoidRow(t);
    const Cents effect = t.GetSignedAmount();
    const auto fits = [&](const Leg& leg) { return IsVoidRow(*leg.row) == isVoid; };
    const auto take = [&](std::size_t i) {
        TakeFields(x, *legs[i].row, t, true);
        legs.erase(legs.begin() + static_cast<std::ptrdiff_t>(i));
        ++matched_;
        note(x);
        return true;
    };

    // A whole leg first: a split's rows are left for the record that lists
    // the split's sum.
    for (std::size_t i = 0; i < legs.size(); ++i) {
        if (IsWholeLeg(*legs[i].row) && fits(legs[i]) && legs[i].row->GetSignedAmount() == effect)
            return take(i);
    }
    // The rows of one split of y, summed.
    struct Sum {
        Cents effect = 0;
        std::size_t rows = 0;
    };
    // Split rows grouped by the split they came from: rows of 300 and 200 from one split of y
    // answer a record whose effect is 500.
    std::unordered_map<const CTransaction*, Sum> sums;
    for (const Leg& leg : legs) {
        if (IsWholeLeg(*leg.row) || !fits(leg))
            continue;
        Sum& sum = sums[leg.counterpart];
        sum.effect = SaturatingAdd(sum.effect, leg.row->GetSignedAmount());
        ++sum.rows;
    }
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const Leg& first = legs[i];
        if (IsWholeLeg(*first.row) || !fits(first))
            continue;
        const Sum& sum = sums[first.counterpart];
        // Fewer than two rows is no split sum; a single split row is left for the last pass.
        if (sum.rows < 2 || sum.effect != effect)
            continue;
        const CTransaction* split = first.counterpart;
        // Every fitting row of that split is taken without texts, and the whole group counts as
        // one match.
        std::erase_if(legs, [&](const Leg& leg) {
            if (leg.counterpart != split || IsWholeLeg(*leg.row) || !fits(leg))
                return false;
            TakeFields(x, *leg.row, t, false);
            return true;
        });
        ++matched_;
        note(x);
        return true;
    }
    // One row of a split line.
    for (std::size_t i = 0; i < legs.size(); ++i) {
        if (!IsWholeLeg(*legs[i].row) && fits(legs[i]) && legs[i].row->GetSignedAmount() == effect)
            return take(i);
    }
    return false;
}

void ImportTransferLegs::MatchSplitLines(CAccount& x, CTransaction& t,
                                         const std::function<CAccount*(const RecordId&)>& target,
                                         std::vector<bool>& booked, const NoteChanged& note) {
    // booked is reset to one false per split line; a void record books no line.
    booked.assign(kSplitLineCount, false);
    if (IsVoidRow(t))
        return;
    // A whole leg whose counterpart is whole, unused, with that effect.
    const auto findWhole = [&](Day& legs, Cents effect) -> std::ptrdiff_t {
        for (std::size_t i = 0; i < legs.size(); ++i) {
            const Leg& leg = legs[i];
            if (IsWholeLeg(*leg.row) && !IsVoidRow(*leg.row) &&
                leg.row->GetSignedAmount() == effect)
                return static_cast<std::ptrdiff_t>(i);
        }
        return -1;
    };
    // The leg is copied before erase, which would invalidate a reference to it.
    const auto take = [](Day& legs, std::ptrdiff_t i) {
        const Leg leg = legs[static_cast<std::size_t>(i)];
        legs.erase(legs.begin() + i);
        return leg;
    };

    // Line by line: a transfer booked from the other account's side.
    std::vector<CAccount*> others;
    // First pass: each non-zero line alone against a whole leg in its target account; each target
    // left unmatched is collected once for the second pass.
    for (std::size_t line = 0; line < kSplitLineCount; ++line) {
        CAccount* y = target(t.GetSplitCategoryId(line));
        if (!y || t.GetSplitAmount(line) == 0)
            continue;
        Day& legs = LegsOn(x, *y, t);
        const std::ptrdiff_t i = findWhole(legs, LineEffect(t, line));
        if (i >= 0) {
            BookLine(x, *y, t, line, take(legs, i));
            booked[line] = true;
            note(*y);
        } else if (std::find(others.begin(), others.end(), y) == others.end()) {
            others.push_back(y);
        }
    }
    // The lines left that name one account, together one transfer there.
    for (CAccount* y : others) {
        std::vector<std::size_t> lines;
        Cents sum = 0;
        for (std::size_t line = 0; line < kSplitLineCount; ++line) {
            if (!booked[line] && t.GetSplitAmount(line) != 0 &&
                target(t.GetSplitCategoryId(line)) == y) {
                lines.push_back(line);
                sum = SaturatingAdd(sum, LineEffect(t, line));
            }
        }
        if (lines.size() < 2)
            continue;
        Day& legs = LegsOn(x, *y, t);
        const std::ptrdiff_t i = findWhole(legs, sum);
        if (i < 0)
            continue;
        BookLines(x, *y, t, lines, take(legs, i));
        for (const std::size_t line : lines)
            booked[line] = true;
        note(*y);
    }
}

void ImportTransferLegs::BookLine(CAccount& x, CAccount& y, CTransaction& t, std::size_t line,
                                  const Leg& leg) {
    // The other account's row becomes the line's copy; the row this account
    // had for it goes.
    CTransaction& there = *leg.counterpart;
    // The other account's row now links to t and records which line it copies, and t's line links
    // back to it.
    there.SetLinkedId(t.GetId());
    there.SetSplitIndex(static_cast<std::uint8_t>(line));
    t.SetSplitLinkedId(line, there.GetId());
    Relink(y, x, there, t);
    KeepStatus(t, *leg.row);
    Remove(x, *leg.row);
}

void ImportTransferLegs::BookLines(CAccount& x, CAccount& y, CTransaction& t,
                                   const std::vector<std::size_t>& lines, const Leg& leg) {
    CTransaction& whole = *leg.counterpart;
    // Used already when an index of y's legs holds it no more.
    bool unused = true;
    // Without a (y, x) index unused stays true; with one, the whole row counts as unused only
    // while some day of that index still lists it.
    if (Pair* pair = Built(y, x)) {
        const auto day = pair->byDay.find(DayOf(whole));
        unused =
            day != pair->byDay.end() && std::any_of(day->second.begin(), day->second.end(),
                                                    [&](const Leg& l) { return l.row == &whole; });
    }
    // The rows in y point the opposite way from t; outflow is the direction of that mirror type.
    const RecordId mirrorType = MirrorTypeOf(t);
    const bool outflow = IsOutflowTypeId(mirrorType);
    // Each line's share in y's currency; the last takes what rounding left,
    // so the rows keep the whole row's money.
    const Cents total = whole.GetSignedAmount();
    std::vector<Cents> effects;
    Cents sum = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        Cents effect = 0;
        if (k + 1 < lines.size()) {
            effect = AmountFor(x.ConvertAmountTo(y, t.GetSplitAmount(lines[k])), outflow);
            sum = SaturatingAdd(sum, effect);
        } else {
            // With a whole row of -1000 whose first line converts to an effect of -333, the last
            // line gets -1000 - (-333) = -667.
            effect = SaturatingAdd(total, SaturatingNegate(sum));
        }
        effects.push_back(effect);
    }

    // The whole row is the first line's row; it keeps its id, payee, date
    // and status, and its type when that points the same way.
    const auto asLine = [&](CTransaction& row, std::size_t k) {
        const std::size_t line = lines[k];
        if (row.IsOutflow() != outflow)
            row.SetTypeId(mirrorType);
        row.SetAmount(AmountFor(effects[k], row.IsOutflow()));
        // A line of the other sign moves its money the other way.
        MakeAmountMagnitude(row);
        row.SetClassId(t.GetSplitClassId(line));
        // A line without a memo keeps the memo the row already has.
        if (!t.SplitMemoView(line).empty())
            row.SetMemo(t.GetSplitMemo(line));
        row.SetLinkedId(t.GetId());
        row.SetSplitIndex(static_cast<std::uint8_t>(line));
        t.SetSplitLinkedId(line, row.GetId());
    };
    // Captured before asLine can overwrite the whole row's memo, so the added rows get the
    // original.
    const std::string memo = whole.GetMemo();
    asLine(whole, 0);
    Relink(y, x, whole, t);
    Pair* pair = Built(y, x);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        auto row = std::make_unique<CTransaction>();
        row->SetDate(whole.GetDate());
        // A whole row without a payee gives the added rows the text of string kStringTransfer.
        row->SetPayeeName(whole.GetPayeeName().empty() ? LoadString1252(kStringTransfer)
                                                       : whole.GetPayeeName());
        row->SetStatus(StatusOf(whole));
        row->SetTypeId(mirrorType);
        row->SetCategoryId(x.Header().GetId());
        row->SetMemo(memo);
        asLine(*row, k);
        // The reference stays valid after the move, since AddTransaction takes ownership of the
        // same object.
        CTransaction& added = *row;
        y.AddTransaction(std::move(row));
        made_.insert(&added);
        // Added rows are indexed only while the whole row they join is still unused.
        if (pair && unused)
            pair->byDay[DayOf(added)].push_back({&added, &t});
    }
    NoteEdited(y);
    KeepStatus(t, *leg.row);
    Remove(x, *leg.row);
}

// Only registers in edited_ are rebuilt; a marked row is taken out of removed_ as it is met.
void ImportTransferLegs::Settle() {
    for (CAccount* account : edited_) {
        TransactionArray& list = account->Transactions();
        if (!removed_.empty()) {
            TransactionArray kept;
            kept.reserve(list.size());
            for (auto& row : list) {
                if (!removed_.contains(row.get())) {
                    kept.push_back(std::move(row));
                    continue;
                }
                removed_.erase(row.get());
                // Made by this import: it never reached a phone.
                if (made_.erase(row.get()) > 0)
                    continue;
                row->SetAttributes(kAttrDeleted | kAttrModified);
                account->DeletedTransactions().push_back(std::move(row));
            }
            list = std::move(kept);
        }
        // The register is sorted only when out of order, but its balances are always recomputed.
        if (!account->IsInOrder())
            account->SortTransactions();
        account->RecalcBalances();
    }
    // The indexes and made_ survive, so later records of the same import still see earlier
    // bookings.
    edited_.clear();
}

}  // namespace tallowmere
