/*
 * Converts between PalmTime dates and the three-number text of CSV and QIF files in one of six
 * layouts. FormatDateText writes a date's calendar fields in the layout's order. ReadDateFields
 * only splits text into three numbers, assigns them by layout and widens two-digit years.
 * DayOfText adds the range checks and builds the start of that day. ParseDateText then swaps that
 * start for a unique time when it can, while IsDateText only tests that DayOfText succeeds.
 */
#include "exchange/date_text.h"

#include <array>
#include <cstdio>

#include "platform/text_1252.h"

namespace tallowmere::exchange {
namespace {

int NormalLayout(int layout) {
    // Any layout outside 0-5, negative or 6 and up, becomes the default, so the switches below
    // only ever see 0-5.
    return layout >= 0 && layout < kDateLayoutCount ? layout : kDefaultDateLayout;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void SkipBlanks(std::string_view text, std::size_t& i) {
    while (i < text.size() && IsBlank(text[i]))
        ++i;
}

// Reads up to maxDigits digits (0: any number); false without one. Long
// digit runs saturate, so they can never pass the range checks.
bool ReadNumber(std::string_view text, std::size_t& i, std::size_t maxDigits, int& value) {
    const std::size_t start = i;
    long long v = 0;
    while (i < text.size() && platform::IsAsciiDigit(static_cast<unsigned char>(text[i])) &&
           (maxDigits == 0 || i - start < maxDigits)) {
        if (v < 100000)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    value = static_cast<int>(v);
    return i > start;
}

}  // namespace

std::string FormatDateText(PalmTime date, int layout) {
    const DateFields f = DateFields::FromPalmTime(date);
    const int year = f.year;
    // Two-digit year: 1995 gives 95, while 2005 gives 105, which is not below 100, so 2005 - 2000
    // = 5 prints as "05".
    const int yy = year - 1900 < 100 ? year - 1900 : year - 2000;
    std::array<char, 48> buffer{};
    // Layout 1 and every normalised out-of-range layout take the default branch, month/day/yyyy.
    switch (NormalLayout(layout)) {
        case 0:
            std::snprintf(buffer.data(), buffer.size(), "%d/%d/%02d", f.month, f.day, yy);
            break;
        case 2:
            std::snprintf(buffer.data(), buffer.size(), "%d/%d/%02d", f.day, f.month, yy);
            break;
        case 3:
            std::snprintf(buffer.data(), buffer.size(), "%d/%d/%d", f.day, f.month, year);
            break;
        case 4:
            std::snprintf(buffer.data(), buffer.size(), "%02d/%d/%d", yy, f.month, f.day);
            break;
        case 5:
            std::snprintf(buffer.data(), buffer.size(), "%d/%d/%d", year, f.month, f.day);
            break;
        default:
            std::snprintf(buffer.data(), buffer.size(), "%d/%d/%d", f.month, f.day, year);
            break;
    }
    // The buffer starts zeroed and snprintf terminates within its 48 bytes, so the string ends at
    // the first null.
    return buffer.data();
}

bool ReadDateFields(std::string_view text, int layout, int& month, int& day, int& year) {
    std::size_t i = 0;
    int n[3] = {0, 0, 0};
    SkipBlanks(text, i);
    if (!ReadNumber(text, i, 0, n[0]))
        return false;
    // One separator of any kind, then blanks.
    if (i >= text.size())
        return false;
    // Skips the separator whatever character it is, so "3-4-05" reads like "3/4/05".
    ++i;
    SkipBlanks(text, i);
    // The middle number stops at two digits, so "1/123/95" reads 12, takes the "3" as the
    // separator and then fails on the "/".
    if (!ReadNumber(text, i, 2, n[1]))
        return false;
    if (i >= text.size())
        return false;
    ++i;
    SkipBlanks(text, i);
    if (!ReadNumber(text, i, 0, n[2]))
        return false;

    switch (NormalLayout(layout)) {
        case 2:
        case 3:
            // Day first: "1/17/95" in layout 2 gives day 1 and month 17, which DayOfText then
            // refuses.
            day = n[0], month = n[1], year = n[2];
            break;
        case 4:
        case 5:
            year = n[0], month = n[1], day = n[2];
            break;
        default:
            month = n[0], day = n[1], year = n[2];
            break;
    }
    // Examples: 5 becomes 2005, 95 becomes 1995, and 1850 is refused.
    if (year < 80)
        year += 2000;
    else if (year < 100)
        year += 1900;
    else if (year < 1900)
        return false;
    return true;
}

namespace {

// The start of the day the text names.
std::optional<PalmTime> DayOfText(std::string_view text, int layout, int& month, int& day,
                                  int& year) {
    // Checked before they are narrowed to the fields.
    if (!ReadDateFields(text, layout, month, day, year) || month < 1 || month > 12 || day < 1 ||
        day > 31 || year < 1904 || year > 2040)
        return std::nullopt;
    // The zeros before day, month and year make the result the start of that day; TryToPalmTime
    // can still give nothing.
    return DateFields{0,
                      0,
                      0,
                      static_cast<std::int16_t>(day),
                      static_cast<std::int16_t>(month),
                      static_cast<std::int16_t>(year)}
        .TryToPalmTime();
}

}  // namespace

std::optional<PalmTime> ParseDateText(std::string_view text, int layout) {
    int month = 0;
    int day = 0;
    int year = 0;
    // DayOfText fills month, day and year by reference, and they are reused for the unique time.
    const std::optional<PalmTime> start = DayOfText(text, layout, month, day, year);
    if (!start)
        return std::nullopt;
    // The unique time fails only where the date range ends within that day.
    if (const std::optional<PalmTime> unique = TryMakeUniqueDate(month, day, year))
        return unique;
    return start;
}

bool IsDateText(std::string_view text, int layout) {
    int month = 0;
    int day = 0;
    int year = 0;
    // The same checks as ParseDateText, but no unique time is requested.
    return DayOfText(text, layout, month, day, year).has_value();
}

}  // namespace tallowmere::exchange
