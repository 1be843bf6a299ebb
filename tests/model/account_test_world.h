/*
 * Gives register tests a folder-backed set of accounts and a checker of what every register edit
 * must leave behind. LedgerWorld makes a temporary folder and creates each account with the
 * FakeOwner as its owner. It saves each account once so it has a file, then lists it in the owner.
 * The owner answers transfer, category, class, currency and rate queries from plain maps the test
 * fills. MakeTx and Day build dated transactions. CheckInvariants walks every listed account,
 * recomputes its balances, checks sort order and two-way transfer links, and reloads each file to
 * compare it with memory.
 */
#pragma once
// A small data set for register tests: accounts saved in a temporary folder,
// an owner that finds them and knows a few currencies, categories and
// classes, and a checker of the invariants that every register operation
// must leave behind in every account.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/account.h"
#include "model/transaction_type.h"
#include "platform/clock.h"
#include "support/test_env.h"

namespace tallowmere::test {

// Answers an account's owner queries from public maps the test fills in. The accounts vector holds
// borrowed raw pointers that the owner never frees; LedgerWorld keeps the owning pointers.
class FakeOwner : public CAccount::MOwner {
  public:
    // Linear search on header ids. A category id or an unlisted account id gives null, and callers
    // use that null to tell an ordinary category from a transfer.
    CAccount* FindAccountById(const RecordId& id) override {
        for (CAccount* a : accounts) {
            if (a->Header().GetId() == id)
                return a;
        }
        return nullptr;
    }
    // A listed account's id shows as that account's transfer label. Any other id is looked up by
    // its hex text in categories, and an id found in neither gives an empty string.
    std::string GetCategoryDisplayText(const RecordId& id) const override {
        for (CAccount* a : accounts) {
            if (a->Header().GetId() == id)
                return a->GetTransferLabel();
        }
        const auto it = categories.find(RecordIdToHex(id));
        return it == categories.end() ? std::string() : it->second;
    }
    // Keys are the hex text of an id, so a test must fill classes with RecordIdToHex(id) as the
    // key. An unknown id gives an empty string.
    std::string GetClassNameById(const RecordId& id) const override {
        const auto it = classes.find(RecordIdToHex(id));
        return it == classes.end() ? std::string() : it->second;
    }
    // An unlisted currency falls back to "$". With symbols left empty, every account shows "$".
    std::string GetCurrencySymbolById(std::uint8_t currency) const override {
        const auto it = symbols.find(currency);
        return it == symbols.end() ? std::string("$") : it->second;
    }
    std::uint8_t GetHomeCurrencyId() const override { return home; }
    // An unlisted currency yields no rate, which lets callers tell it apart from a listed rate.
    // Until a test adds entries, only currency 1 has a rate.
    std::optional<double> GetCurrencyRate(std::uint8_t currency) const override {
        const auto it = rates.find(currency);
        if (it == rates.end())
            return std::nullopt;
        return it->second;
    }

    std::vector<CAccount*> accounts;
    std::map<std::string, std::string> categories;
    std::map<std::string, std::string> classes;
    std::map<std::uint8_t, std::string> symbols;
    // Currency 1, also the default home below, converts at 1.0, so same-currency conversions in a
    // fresh world leave amounts unchanged.
    std::map<std::uint8_t, double> rates{{1, 1.0}};
    std::uint8_t home = 1;
};

// Pins local time to 15 March 2012 10:30:00 and the tick count to 0, so date-driven code gives the
// same result on every run.
class FixedClock : public platform::Clock {
  public:
    platform::LocalTime LocalNow() const override { return now; }
    std::uint32_t TickCount() const override { return 0; }
    platform::LocalTime now{2012, 3, 15, 10, 30, 0};
};

// Sets only year, month, day and hour 12; the other fields stay as DateFields initializes them.
inline PalmTime Day(int year, int month, int day) {
    DateFields f;
    f.year = static_cast<std::int16_t>(year);
    f.month = static_cast<std::int16_t>(month);
    f.day = static_cast<std::int16_t>(day);
    f.hour = 12;
    return f.ToPalmTime();
}

// A transaction of a signed amount: Deposit when positive, Withdrawal
// otherwise, unless a type is given.
inline std::unique_ptr<CTransaction> MakeTx(PalmTime date, Cents signedAmount,
                                            std::uint8_t status = kStatusOpen,
                                            const char* payee = "Payee",
                                            std::optional<RecordId> type = std::nullopt) {
    auto t = std::make_unique<CTransaction>();
    t->SetDate(date);
    // With no type given, the sign picks one: +2500 becomes a Deposit, while -2500 and 0 become a
    // Withdrawal.
    t->SetTypeId(type ? *type : (signedAmount > 0 ? DepositTypeId : WithdrawalTypeId));
    // IsOutflow is read after SetTypeId, so the direction comes from the type just set. For
    // example, -4500 as a Withdrawal stores 4500. An explicit inflow type given a negative amount
    // stores the amount negative.
    t->SetAmount(t->IsOutflow() ? -signedAmount : signedAmount);
    t->SetStatus(status);
    t->SetPayeeName(payee);
    return t;
}

// Accounts of one folder, each saved once so that it has a file.
class LedgerWorld {
  public:
    // Every account of this world is filed in the one folder MakeTempDir returns.
    LedgerWorld() : folder(MakeTempDir("ledger")) {}

    // MakeFilePath and Save must both return 0 for CheckInvariants to find a file to reload. A
    // failure is recorded, but the account is still added. The returned reference stays valid as
    // owned grows, because only the unique_ptrs move.
    CAccount& AddAccount(const std::string& name, std::uint8_t currency = 1,
                         std::uint8_t type = kChecking) {
        auto a = std::make_unique<CAccount>(&owner);
        a->Header().SetName(name);
        a->Header().SetType(type);
        a->Header().SetCurrencyId(currency);
        EXPECT_EQ(a->MakeFilePath(folder, name), 0);
        EXPECT_EQ(a->Save(), 0);
        owner.accounts.push_back(a.get());
        owned.push_back(std::move(a));
        return *owned.back();
    }

    std::string folder;
    FakeOwner owner;
    // Owns the accounts whose raw pointers owner.accounts holds; both vectors are in the same
    // order.
    std::vector<std::unique_ptr<CAccount>> owned;
};

// Compares direction only; amounts are checked separately.
inline bool OppositeDirections(const CTransaction& a, const CTransaction& b) {
    return a.IsOutflow() != b.IsOutflow();
}

// A line's mirror books the line's amount (converted) the other way: in the
// other direction, or for a negative line in the same one, as a magnitude.
inline bool MirrorsLine(const CTransaction& source, Cents converted, const CTransaction& m) {
    // A negative converted line, e.g. -300, expects the mirror in the source's own direction
    // holding 300. A positive line expects the opposite direction and the same amount.
    if (converted < 0)
        return m.IsOutflow() == source.IsOutflow() && m.GetAmount() == -converted;
    return OppositeDirections(source, m) && m.GetAmount() == converted;
}

// Every account: balances as recomputed, order under its mode, links both
// ways with opposite directions and converted amounts, and the file equal to
// memory. With requireLinks, every transfer category also has its mirror.
inline void CheckInvariants(FakeOwner& owner, bool requireLinks = true) {
    for (CAccount* acct : owner.accounts) {
        SCOPED_TRACE(acct->GetName());
        const auto& list = acct->Transactions();
        // Both balances start at the opening balance. For example, opening 1000 with an open -200
        // and a cleared +50 gives current 850 and cleared 1050.
        Cents current = acct->Header().GetOpeningBalance();
        Cents cleared = current;
        for (const auto& t : list) {
            // Statuses compare numerically: kStatusVoid and above count in neither balance, and
            // kStatusCleared up to void counts in both.
            if (t->GetStatus() >= kStatusVoid)
                continue;
            current += t->GetSignedAmount();
            if (t->GetStatus() >= kStatusCleared)
                cleared += t->GetSignedAmount();
        }
        EXPECT_EQ(acct->Header().GetCurrentBalance(), current);
        EXPECT_EQ(acct->Header().GetClearedBalance(), cleared);
        // Uses the account's own comparison on each adjacent pair. Only "not greater" is required,
        // so equal keys may stand in either order.
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_LE(acct->CompareTransactions(*list[i - 1], *list[i]), 0) << "row " << i;

        for (const auto& t : list) {
            SCOPED_TRACE(t->GetPayeeName());
            // A magnitude; the type gives the direction.
            EXPECT_GE(t->GetAmount(), 0);
            const RecordId category = t->GetCategoryId();
            // A split parent carries no link of its own. Each line is checked like a whole
            // transfer, and a line whose category is not an account must carry no link.
            if (category == SplitMarkerId) {
                EXPECT_TRUE(t->GetLinkedId().IsNull());
                for (std::size_t line = 0; line < kSplitLineCount; ++line) {
                    CAccount* other = owner.FindAccountById(t->GetSplitCategoryId(line));
                    const RecordId link = t->GetSplitLinkedId(line);
                    if (!other) {
                        EXPECT_TRUE(link.IsNull()) << "line " << line;
                        continue;
                    }
                    if (link.IsNull()) {
                        // A transfer line without a link passes only when requireLinks is false.
                        EXPECT_FALSE(requireLinks) << "line " << line << " has no mirror";
                        continue;
                    }
                    const CTransaction* m = other->FindTransactionById(link);
                    // An ASSERT failure returns from CheckInvariants, so a dangling link stops the
                    // checks of every later transaction and account.
                    ASSERT_NE(m, nullptr) << "line " << line;
                    EXPECT_EQ(m->GetLinkedId(), t->GetId());
                    EXPECT_EQ(m->GetSplitIndex(), line);
                    EXPECT_EQ(m->GetCategoryId(), acct->Header().GetId());
                    // Converts the line amount into the other account's currency before
                    // MirrorsLine compares direction and magnitude.
                    EXPECT_TRUE(
                        MirrorsLine(*t, acct->ConvertAmountTo(*other, t->GetSplitAmount(line)), *m))
                        << "line " << line;
                }
                continue;
            }
            CAccount* other = owner.FindAccountById(category);
            const RecordId link = t->GetLinkedId();
            if (!other) {
                EXPECT_TRUE(link.IsNull());
                continue;
            }
            if (link.IsNull()) {
                EXPECT_FALSE(requireLinks) << "transfer without a mirror";
                continue;
            }
            const CTransaction* m = other->FindTransactionById(link);
            ASSERT_NE(m, nullptr) << "dangling link";
            // A mirror always shares the date of its source.
            EXPECT_EQ(m->GetDate(), t->GetDate());
            // A copy made from a split line points at its parent split. The parent's line at the
            // copy's index must point back at this account and this copy.
            if (t->IsSplitTransferCopy()) {
                // Made from a line of the parent m (its direction is checked
                // from there).
                const std::uint8_t line = t->GetSplitIndex();
                EXPECT_EQ(m->GetCategoryId(), SplitMarkerId);
                EXPECT_EQ(m->GetSplitCategoryId(line), acct->Header().GetId());
                EXPECT_EQ(m->GetSplitLinkedId(line), t->GetId());
                continue;
            }
            EXPECT_TRUE(OppositeDirections(*t, *m));
            EXPECT_EQ(m->GetCategoryId(), acct->Header().GetId());
            EXPECT_EQ(m->GetLinkedId(), t->GetId());
            // Whichever side was typed, the other holds its conversion.
            EXPECT_TRUE(m->GetAmount() == acct->ConvertAmountTo(*other, t->GetAmount()) ||
                        t->GetAmount() == other->ConvertAmountTo(*acct, m->GetAmount()))
                << t->GetAmount() << " vs " << m->GetAmount();
        }

        // Reloads the saved file into a fresh account with the same owner. Header bytes and every
        // live and deleted record must match in order, so any change not yet saved fails here.
        CAccount reloaded(&owner);
        ASSERT_EQ(reloaded.Load(acct->GetPath()), 0);
        EXPECT_EQ(reloaded.Header().GetBytes(), acct->Header().GetBytes());
        ASSERT_EQ(reloaded.Transactions().size(), list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            EXPECT_TRUE(reloaded.Transactions()[i]->IsSameRecord(*list[i])) << "row " << i;
        ASSERT_EQ(reloaded.DeletedTransactions().size(), acct->DeletedTransactions().size());
        for (std::size_t i = 0; i < acct->DeletedTransactions().size(); ++i) {
            EXPECT_TRUE(
                reloaded.DeletedTransactions()[i]->IsSameRecord(*acct->DeletedTransactions()[i]));
        }
    }
}

}  // namespace tallowmere::test
