#include "model/amount_direction.h"

#include "model/transaction.h"
#include "model/transaction_type.h"

namespace tallowmere {

RecordId DefaultTypeOfDirection(bool outflow) {
    return outflow ? WithdrawalTypeId : DepositTypeId;
}

bool MakeAmountMagnitude(CTransaction& t) {
    const Cents amount = t.GetAmount();
    if (amount >= 0)
        return false;
    t.SetAmount(SaturatingNegate(amount));
    // The base amount is the same sum before conversion, and the lines carry
    // the direction of the whole.
    if (const Cents base = t.GetBaseAmount(); base < 0)
        t.SetBaseAmount(SaturatingNegate(base));
    for (std::size_t line = 0; line < kSplitLineCount; ++line) {
        if (const Cents part = t.GetSplitAmount(line); part != 0)
            t.SetSplitAmount(line, SaturatingNegate(part));
    }
    t.SetTypeId(DefaultTypeOfDirection(!t.IsOutflow()));
    return true;
}

}  // namespace tallowmere
