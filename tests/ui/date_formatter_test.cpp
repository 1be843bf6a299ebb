/*
 * Checks that FormatLocaleDate draws short and long dates through the formatter SetDateFormatter
 * installed, for French, US English and the C locale; the expected strings are in Windows-1252.
 */
#include "ui/date_formatter.h"

#include <gtest/gtest.h>

#include "model/money.h"

namespace tallowmere::ui {
namespace {

// Only year, month and day are set; the other DateFields keep their defaults.
PalmTime Date(int year, int month, int day) {
    DateFields fields;
    fields.year = static_cast<std::int16_t>(year);
    fields.month = static_cast<std::int16_t>(month);
    fields.day = static_cast<std::int16_t>(day);
    return fields.ToPalmTime();
}

TEST(DateFormatterTest, TheLocalesShortAndLongDatesInWindows1252) {
    SetDateFormatter(MakeDateFormatter(QLocale(QLocale::French, QLocale::France)));
    EXPECT_EQ("14/02/2024", FormatLocaleDate(Date(2024, 2, 14), kDateShortDate));
    EXPECT_EQ("mercredi 14 f\xE9vrier 2024", FormatLocaleDate(Date(2024, 2, 14), kDateLongDate));
    SetDateFormatter(MakeDateFormatter(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_EQ("2/14/24", FormatLocaleDate(Date(2024, 2, 14), kDateShortDate));
    // The empty formatter goes back so later tests do not inherit this locale.
    SetDateFormatter({});
}

// The C locale's short date follows the program's date order and separator,
// numeric like the C library's, so it fits the register's date column.
TEST(DateFormatterTest, TheCLocalesShortDateIsNumericInTheLocalesOrder) {
    SetDateFormatter(MakeDateFormatter(QLocale::c()));
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {{"%m/%d/%y", "2/14/24"},
                 {"%d.%m.%Y", "14.2.24"},
                 {"%Y-%m-%d", "2024-02-14"},
                 {"%d'%m'%y", "14'2'24"}};
    for (const auto& c : cases) {
        SetLocaleDateFormat(c.format);
        // Only "%Y-%m-%d" pads to 02 and keeps 2024; the other cases print 2 and 24, even
        // "%d.%m.%Y".
        EXPECT_EQ(c.expected, FormatLocaleDate(Date(2024, 2, 14), kDateShortDate)) << c.format;
    }
    // The default order is restored before the long date, which names weekday and month in English
    // with the day first.
    SetLocaleDateFormat("%m/%d/%y");
    EXPECT_EQ("Wednesday, 14 February 2024", FormatLocaleDate(Date(2024, 2, 14), kDateLongDate));
    SetDateFormatter({});
}

}  // namespace
}  // namespace tallowmere::ui
