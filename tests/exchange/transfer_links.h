#pragma once
// Checks that the transfers of an account are whole in the data set.
#include <gtest/gtest.h>

#include "model/accounts.h"

namespace tallowmere::test {

// Every transfer of account has its counterpart in the other account,
// linked both ways: a whole transfer its mirror, a split line its copy.
inline void ExpectLinked(CAccounts& set, const CAccount& account) {
    const RecordId self = account.Header().GetId();
    for (const auto& t : account.Transactions()) {
        SCOPED_TRACE(account.GetName() + ": " + t->GetPayeeName());
        if (t->GetCategoryId() == SplitMarkerId) {
            for (std::size_t line = 0; line < kSplitLineCount; ++line) {
                CAccount* other = set.FindAccountById(t->GetSplitCategoryId(line));
                if (!other)
                    continue;
                const CTransaction* copy = other->FindTransactionById(t->GetSplitLinkedId(line));
                ASSERT_NE(copy, nullptr) << "line " << line;
                EXPECT_EQ(copy->GetLinkedId(), t->GetId());
                EXPECT_EQ(copy->GetSplitIndex(), line);
                EXPECT_EQ(copy->GetCategoryId(), self);
            }
            continue;
        }
        CAccount* other = set.FindAccountById(t->GetCategoryId());
        if (!other)
            continue;
        const CTransaction* mirror = other->FindTransactionById(t->GetLinkedId());
        ASSERT_NE(mirror, nullptr);
        if (t->IsSplitTransferCopy()) {
            EXPECT_EQ(mirror->GetSplitCategoryId(t->GetSplitIndex()), self);
            EXPECT_EQ(mirror->GetSplitLinkedId(t->GetSplitIndex()), t->GetId());
        } else {
            EXPECT_EQ(mirror->GetCategoryId(), self);
            EXPECT_EQ(mirror->GetLinkedId(), t->GetId());
        }
    }
}

}  // namespace tallowmere::test
