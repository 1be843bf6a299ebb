#pragma once
// A transaction stores its amount as a magnitude and takes the direction from
// its type. Whatever arrives with a negative amount (typed, converted, read
// from a phone or an older file) is turned round here: the magnitude is kept
// and the direction flips, so every balance and sum stays what it was.
#include "model/money.h"
#include "model/record_id.h"

namespace tallowmere {

class CTransaction;

// The built-in type of a direction: Withdrawal for money out, Deposit for
// money in.
RecordId DefaultTypeOfDirection(bool outflow);

// When t's amount is negative: the amount and the split lines are negated, a
// negative base amount too, and the type becomes the built-in type of the
// other direction. True when t changed.
bool MakeAmountMagnitude(CTransaction& t);

}  // namespace tallowmere
