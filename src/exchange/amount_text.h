#pragma once
// Amounts as CSV and QIF files write them: full hundredths, no grouping,
// "." or "," as decimal character by the number format.
#include <optional>
#include <string>
#include <string_view>

#include "model/money.h"

namespace tallowmere::exchange {

// The "ImportExport Number Format" preference.
inline constexpr int kNumberFormatPoint = 0;  // 1234.56, grouping ","
inline constexpr int kNumberFormatComma = 1;  // 1234,56, grouping "."

// Any value other than 1 is the decimal point.
char DecimalCharOf(int numberFormat);
char GroupingCharOf(int numberFormat);

std::string FormatAmountText(Cents cents, int numberFormat);

// The amount of a text in the number format: blanks, an optional "$", an
// optional sign, then digits, grouped or not, and at most two digits after
// the decimal character. A grouped number has one to three digits before the
// first grouping character and exactly three after each. Anything else, and
// an amount that does not fit, is no amount: read in the wrong format, it
// would give another sum ("405.00" is not 405 under 1.234,56).
std::optional<Cents> ParseAmountText(std::string_view text, int numberFormat);

// a + b and a - b into out; false (out unchanged) when the result does not
// fit, as amounts read from a file may be anything.
bool AddAmounts(Cents a, Cents b, Cents& out);
bool SubtractAmounts(Cents a, Cents b, Cents& out);

}  // namespace tallowmere::exchange
