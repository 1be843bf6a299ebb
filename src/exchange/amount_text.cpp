/*
 * Converts between whole-cent amounts and their text in one of two number formats, and adds or
 * subtracts amounts with overflow detection. The format value decides which of '.' and ',' is the
 * decimal character and which is the grouping character. Formatting hands the work to
 * FormatMoneyBuffer. Parsing walks the text once, builds the value digit by digit and pads it to
 * hundredths.
 */
#include "exchange/amount_text.h"

#include <array>

#include "exchange/line_reader.h"
#include "platform/text_1252.h"

namespace tallowmere::exchange {

char DecimalCharOf(int numberFormat) {
    return numberFormat == kNumberFormatComma ? ',' : '.';
}

char GroupingCharOf(int numberFormat) {
    return numberFormat == kNumberFormatComma ? '.' : ',';
}

std::string FormatAmountText(Cents cents, int numberFormat) {
    std::array<char, kMoneyBufferSize> buffer{};
    const std::size_t n = FormatMoneyBuffer(cents, std::span<char, kMoneyBufferSize>(buffer),
                                            kMoneyFull, DecimalCharOf(numberFormat));
    return std::string(buffer.data(), n);
}

namespace {

bool IsDigit(char c) {
    return platform::IsAsciiDigit(static_cast<unsigned char>(c));
}

// value * 10 + digit; false when it does not fit.
bool PushDigit(Cents& value, int digit) {
    // The builtins store the wrapped result even on overflow, so value is left unusable; every
    // caller gives up once this returns false.
    return !__builtin_mul_overflow(value, 10, &value) &&
           !__builtin_add_overflow(value, digit, &value);
}

}  // namespace

std::optional<Cents> ParseAmountText(std::string_view text, int numberFormat) {
    text = TrimBlanks(text);
    const char decimal = DecimalCharOf(numberFormat);
    const char grouping = GroupingCharOf(numberFormat);
    std::size_t i = 0;
    if (i < text.size() && IsDollarSign(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    Cents value = 0;
    bool anyDigit = false;
    bool grouped = false;
    std::size_t run = 0;  // digits since the start or the last grouping character
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            if (!PushDigit(value, text[i] - '0'))
                return std::nullopt;
            ++run;
            anyDigit = true;
        } else if (text[i] == grouping) {
            // A grouping character fails right after the sign or after another grouping character,
            // and also after more than three leading digits; each later group needs exactly three.
            // Under the point format "12,345" passes, while "1234,567" and "1,23,456" fail.
            if (run == 0 || (grouped ? run != 3 : run > 3))
                return std::nullopt;
            grouped = true;
            run = 0;
        } else {
            break;
        }
    }
    if (grouped && run != 3)
        return std::nullopt;
    int places = 0;
    if (i < text.size() && text[i] == decimal) {
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            // A third digit after the decimal character fails instead of being rounded.
            if (places == 2 || !PushDigit(value, text[i] - '0'))
                return std::nullopt;
            ++places;
            anyDigit = true;
        }
    }
    if (i != text.size() || !anyDigit)
        return std::nullopt;
    // Pads to hundredths: under the point format "1,234.5" reaches here as 12345 with one place
    // and leaves as 123450, and "7" becomes 700.
    for (; places < 2; ++places) {
        if (!PushDigit(value, 0))
            return std::nullopt;
    }
    // value is never negative here, so negating it cannot overflow.
    return negative ? -value : value;
}

bool AddAmounts(Cents a, Cents b, Cents& out) {
    // Working in r keeps out unchanged when the result overflows.
    Cents r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return false;
    out = r;
    return true;
}

bool SubtractAmounts(Cents a, Cents b, Cents& out) {
    Cents r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        return false;
    out = r;
    return true;
}

}  // namespace tallowmere::exchange
