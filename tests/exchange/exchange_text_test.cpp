// The texts that the CSV and QIF files share: dates in six layouts, amounts
// in two number formats, the line reader, CSV fields and the text encoding
// of files written elsewhere.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/amount_text.h"
#include "exchange/csv_fields.h"
#include "exchange/date_text.h"
#include "exchange/import_text.h"
#include "exchange/line_reader.h"
#include "model/palm_time.h"
#include "support/test_env.h"

namespace tallowmere::exchange {
namespace {

// Builds the PalmTime for one calendar day by filling DateFields and converting. The int16_t casts
// are sound only for years, months and days that fit in that type, and every case here does.
PalmTime Day(int year, int month, int day) {
    DateFields f;
    f.year = static_cast<std::int16_t>(year);
    f.month = static_cast<std::int16_t>(month);
    f.day = static_cast<std::int16_t>(day);
    f.hour = 15;  // the time of day is never written
    return f.ToPalmTime();
}

// Each case lists the expected text for layouts 0 to 5 in order, so texts[layout] is both what
// FormatDateText must write and what ParseDateText must read back with that layout. Layouts 0-1
// put the month first, 2-3 the day first and 4-5 the year first. The even layout of each pair
// writes a two-digit year.
TEST(DateText, WritesEachLayout) {
    struct Case {
        int year, month, day;
        const char* texts[kDateLayoutCount];
    };
    // The 2000-01-01 case shows two things. A two-digit year keeps its leading zero ("00") while
    // month and day get no padding. When month equals day, the month-first and day-first texts are
    // the same.
    const Case cases[] = {
        {2005, 3, 7, {"3/7/05", "3/7/2005", "7/3/05", "7/3/2005", "05/3/7", "2005/3/7"}},
        {1999,
         12,
         31,
         {"12/31/99", "12/31/1999", "31/12/99", "31/12/1999", "99/12/31", "1999/12/31"}},
        {2000, 1, 1, {"1/1/00", "1/1/2000", "1/1/00", "1/1/2000", "00/1/1", "2000/1/1"}},
    };
    for (const Case& c : cases) {
        const PalmTime date = Day(c.year, c.month, c.day);
        for (int layout = 0; layout < kDateLayoutCount; ++layout) {
            // The streamed layout number tells which of the six columns failed.
            EXPECT_EQ(FormatDateText(date, layout), c.texts[layout]) << "layout " << layout;
            // Every written date reads back as the same day.
            const auto back = ParseDateText(c.texts[layout], layout);
            // ASSERT rather than EXPECT, because *back is dereferenced below and must not be
            // empty. A failure here ends the whole test, not just this layout.
            ASSERT_TRUE(back.has_value()) << c.texts[layout];
            // Only year, month and day are compared. ParseDateText gives each import its own time
            // of day, so the hour of 15 that Day set need not come back.
            const DateFields f = DateFields::FromPalmTime(*back);
            EXPECT_EQ(f.year, c.year);
            EXPECT_EQ(f.month, c.month);
            EXPECT_EQ(f.day, c.day);
        }
    }
    // A layout outside 0-5 writes as the default.
    EXPECT_EQ(FormatDateText(Day(2005, 3, 7), 9), "3/7/2005");
}

// These cases check only how ReadDateFields splits a text into three numbers and widens a
// two-digit year. Two-digit years 80-99 become 1980-1999 and 00-79 become 2000-2079, so "79" gives
// 2079. A three-digit year and the year 1850 are refused, while 1900 is accepted. Leading blanks
// before a number are skipped, any single character separates the numbers, and text after the year
// is ignored.
TEST(DateText, ReadsFieldsOrRefuses) {
    struct Case {
        int layout;
        const char* text;
        int year, month, day;  // year 0: malformed
    };
    // The last case uses layout 7, which is outside 0-5 and here reads like layout 1.
    const Case cases[] = {
        {1, "3/7/80", 1980, 3, 7},
        {1, "3/7/79", 2079, 3, 7},
        {1, "3/7/99", 1999, 3, 7},
        {1, "3/7/00", 2000, 3, 7},
        {1, "3/7/1850", 0, 0, 0},
        {1, "3/7/100", 0, 0, 0},
        {1, "3/7/1900", 1900, 3, 7},
        {1, "3/7", 0, 0, 0},
        {1, "3/07", 0, 0, 0},
        {1, "3/7/", 0, 0, 0},
        {1, "", 0, 0, 0},
        {1, "/3/7/05", 0, 0, 0},
        // The separator is one character; a blank before it leaves the slash
        // where the second number should begin.
        {1, " 3 / 7 / 05", 0, 0, 0},
        {1, " 3/ 7/ 05", 2005, 3, 7},
        // The apostrophe year that other programs write.
        {1, "1/ 5'05", 2005, 1, 5},
        {1, "3/7/05 trailing", 2005, 3, 7},
        {1, "3.7.2005", 2005, 3, 7},
        // At most two digits for the second number.
        {1, "3/123/05", 0, 0, 0},
        {0, "12/31/99", 1999, 12, 31},
        {2, "31/12/99", 1999, 12, 31},
        {3, "13/1/05", 2005, 1, 13},
        {4, "05/3/7", 2005, 3, 7},
        {5, "2005/3/7", 2005, 3, 7},
        {7, "3/7/2005", 2005, 3, 7},
    };
    for (const Case& c : cases) {
        // The outputs start at zero and are read only when the call succeeds.
        int month = 0, day = 0, year = 0;
        const bool ok = ReadDateFields(c.text, c.layout, month, day, year);
        // A case expects success exactly when its year is nonzero, so the refused rows need no
        // flag of their own.
        EXPECT_EQ(ok, c.year != 0) << c.text;
        // The extra c.year check keeps an unexpected success from being compared with the zero
        // placeholders, which would add three more failure messages.
        if (ok && c.year != 0) {
            EXPECT_EQ(year, c.year) << c.text;
            EXPECT_EQ(month, c.month) << c.text;
            EXPECT_EQ(day, c.day) << c.text;
        }
    }
}

// IsDateText and ParseDateText must agree on every case. A text passes only if the month is 1-12
// and the day exists in that month and year: 2004 has a 29 February and 2005 does not. The day
// must also lie in the PalmTime range. In these cases that range starts at 1904-01-01, still holds
// 2040-02-06, and ends before 2079.
TEST(DateText, MakesOnlyDaysThatExistInTheRange) {
    struct Case {
        int layout;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {1, "3/7/05", true},
        {1, "2/29/2004", true},
        {1, "2/29/2005", false},
        {1, "13/1/05", false},  // month 13
        {1, "0/1/05", false},   // month 0
        {1, "1/32/05", false},  // day 32
        {1, "3/7/79", false},   // 2079 lies past the end of the date range
        {1, "1/1/1904", true},
        {1, "12/31/1903", false},
        {1, "2/6/2040", true},
        // Day first: a month above 12 is no date.
        {2, "01/17/95", false},
        {2, "17/01/95", true},
        {3, "31/4/2005", false},
        // A first number of any length, never narrowed into a day.
        {3, "65537/3/2005", false},
        {5, "67941/3/7", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDateText(c.text, c.layout).has_value(), c.ok) << c.text;
        EXPECT_EQ(IsDateText(c.text, c.layout), c.ok) << c.text;
    }

    // Each imported date is a distinct time of its day.
    const auto a = ParseDateText("3/7/05", 1);
    // The same text parsed twice must give two different PalmTime values. PalmTimeDayBound with 1
    // must still map both to the same bound, so each stays within the same day.
    const auto b = ParseDateText("3/7/05", 1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(PalmTimeDayBound(*a, 1), PalmTimeDayBound(*b, 1));
}

// Every text is read under both number formats. In format 0 the comma groups and the point is
// decimal; in format 1 the roles swap. Grouped text needs one to three digits before the first
// mark and exactly three in each later group. A decimal part takes at most two digits, and the
// decimal mark may end the text ("12.") or start it ("-.05"). A "$" may come before the sign but
// not after it. Blanks around the amount are trimmed; blanks inside refuse it.
TEST(AmountText, ReadsOnlyAmountsOfTheNumberFormat) {
    using Read = std::optional<Cents>;
    // kNone is the empty optional that marks a refused text in either column.
    constexpr Read kNone;
    struct Case {
        const char* text;
        Read point;  // number format 0
        Read comma;  // number format 1
    };
    const Case cases[] = {
        {"1,234.56", 123456, kNone},  // three places after a decimal comma
        {"1.234,56", kNone, 123456},
        {"405.00", 40500, kNone},
        {"405,00", kNone, 40500},
        {"12,345", 1234500, kNone},
        {"12.345", kNone, 1234500},
        {"1.000,00", kNone, 100000},
        {"5,762.36", 576236, kNone},
        {"1,234,567.89", 123456789, kNone},
        {"1,23", kNone, 123},        // a group of two
        {"1234,567", kNone, kNone},  // a first group of four
        {"1,,234", kNone, kNone},
        {",234", kNone, kNone},
        {"-.05", -5, kNone},  // "." groups in format 1 and has no digits before it
        {",05", kNone, 5},
        {"-,05", kNone, -5},
        {"12.345.678", kNone, 1234567800},
        {"$12", 1200, 1200},
        {"$-5", -500, -500},
        {"-$5", kNone, kNone},  // the "$" comes first
        {"+0", 0, 0},
        {" -100.00 ", -10000, kNone},
        {"12.", 1200, kNone},
        {"12abc", kNone, kNone},
        {"1 234", kNone, kNone},
        {"abc", kNone, kNone},
        {"", kNone, kNone},
        {"$", kNone, kNone},
        {"-", kNone, kNone},
        {"..", kNone, kNone},
        {"92233720368547758.07", std::numeric_limits<Cents>::max(), kNone},
        {"92233720368547758.08", kNone, kNone},  // does not fit
        {"-92233720368547758.07", -std::numeric_limits<Cents>::max(), kNone},
    };
    // Trying both formats on every text pins down which mark each format treats as decimal,
    // whenever a row has a value in one column and kNone in the other.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAmountText(c.text, kNumberFormatPoint), c.point) << c.text;
        EXPECT_EQ(ParseAmountText(c.text, kNumberFormatComma), c.comma) << c.text;
    }
}

// FormatAmountText writes no grouping marks and two decimal places, apart from the short forms
// below. Whatever it writes must parse back to the same value under the same format.
TEST(AmountText, WritesFullHundredthsThatReadBack) {
    EXPECT_EQ(FormatAmountText(123456, kNumberFormatPoint), "1234.56");
    EXPECT_EQ(FormatAmountText(123456, kNumberFormatComma), "1234,56");
    EXPECT_EQ(FormatAmountText(-10000, kNumberFormatPoint), "-100.00");
    // Zero and single cents in the short forms that the money texts use.
    EXPECT_EQ(FormatAmountText(0, kNumberFormatComma), "0");
    EXPECT_EQ(FormatAmountText(-5, kNumberFormatPoint), "-.05");
    EXPECT_EQ(FormatAmountText(5, kNumberFormatComma), ",05");
    // The round trip covers single cents of both signs and a value above a million, which would
    // need grouping marks if the writer ever added them.
    for (const Cents v : {Cents{5}, Cents{-5}, Cents{123456789}, Cents{-1}}) {
        for (const int format : {kNumberFormatPoint, kNumberFormatComma})
            EXPECT_EQ(ParseAmountText(FormatAmountText(v, format), format),
                      std::optional<Cents>(v));
    }

    // out starts at 1 so that, after the two calls below, the test shows a failed AddAmounts or
    // SubtractAmounts leaves its output untouched. Cents max plus 1 and Cents min minus 1 both
    // overflow.
    Cents out = 1;
    EXPECT_FALSE(AddAmounts(std::numeric_limits<Cents>::max(), 1, out));
    EXPECT_FALSE(SubtractAmounts(std::numeric_limits<Cents>::min(), 1, out));
    EXPECT_EQ(out, 1);
    // The second argument is taken from the first: 5 - 7 = -2.
    EXPECT_TRUE(SubtractAmounts(5, 7, out));
    EXPECT_EQ(out, -2);
}

TEST(LineReader, SplitsTrimsAndCountsLines) {
    const std::string longLine(300, 'x');
    struct Case {
        std::string text;
        std::vector<std::pair<std::size_t, std::string>> lines;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\r\n", {{1, "a"}, {2, "b"}}},
        {"a\nb", {{1, "a"}, {2, "b"}}},
        {"a\rb\r", {{1, "a"}, {2, "b"}}},
        {"a\r\n\nb", {{1, "a"}, {3, "b"}}},
        {"  a  \n\n\n b\t\n", {{1, "a"}, {4, "b"}}},
        {"\r\n \t\r\n", {}},
        {"", {}},
        // No length limit: the whole line, and the next starts after it.
        {longLine + "\r\nnext", {{1, longLine}, {2, "next"}}},
    };
    for (const Case& c : cases) {
        LineReader reader(c.text);
        std::vector<std::pair<std::size_t, std::string>> got;
        std::string_view line;
        while (reader.Next(line))
            got.emplace_back(reader.LineNumber(), std::string(line));
        EXPECT_EQ(got, c.lines) << c.text;
        // Once the lines run out, Next returns false, leaves line empty, and AtEnd reports that
        // the reader is finished.
        EXPECT_TRUE(line.empty());
        EXPECT_TRUE(reader.AtEnd());
    }
}

// PutBack makes the next call to Next return the same line again, with the same line number.
TEST(LineReader, PutBackAndSkipTo) {
    const std::string text = "one\r\ntwo\nthree\n\nfour";
    LineReader reader(text);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "two");
    reader.PutBack();
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "two");
    EXPECT_EQ(reader.LineNumber(), 2u);
    // A record that went on over "three" and its line end.
    reader.SkipTo(text.find("three") + 5);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "four");
    EXPECT_EQ(reader.LineNumber(), 5u);
}

// AppendCsvField always adds quotes, doubles each quote inside the field, and turns each line end
// into one vertical tab, so a field stays on one row. A line end here is a CR LF pair, a lone LF
// or a lone CR.
TEST(CsvFields, WritesQuotedFields) {
    struct Case {
        std::string text, field;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"Joe's \"Deli\"", "\"Joe's \"\"Deli\"\"\""},
        {"a,b", "\"a,b\""},
        {"one\r\ntwo\nthree\rfour", "\"one\vtwo\vthree\vfour\""},
    };
    for (const Case& c : cases) {
        std::string row;
        AppendCsvField(row, c.text);
        EXPECT_EQ(row, c.field);
        // And back.
        std::size_t pos = 0;
        std::vector<std::string> fields;
        // ReadCsvRow turns each vertical tab back into LF, so the field read back equals the input
        // with every line end made into a single LF.
        ASSERT_EQ(ReadCsvRow(row, pos, fields), CsvRowResult::kOk);
        ASSERT_EQ(fields.size(), 1u);
        std::string expected = c.text;
        // CR LF pairs must become LF before lone CRs are changed. The other order would turn each
        // CR LF into two LFs.
        for (std::size_t i; (i = expected.find("\r\n")) != std::string::npos;)
            expected.replace(i, 2, "\n");
        for (char& ch : expected)
            ch = ch == '\r' ? '\n' : ch;
        EXPECT_EQ(fields[0], expected);
    }
}

// ReadCsvRow reads one row from pos, collects its fields and leaves pos on the line end that
// closes the row. In the second case, 15 is the CR after "2", and 3 in the third case is the LF.
// Blanks around an unquoted field are trimmed, and text after a closing quote is dropped. A
// trailing comma adds an empty field, an empty text gives one empty field, and a line end inside
// quotes becomes LF. A quote left open runs to the end of the text and reports kUnclosedQuote.
TEST(CsvFields, ReadsRows) {
    struct Case {
        std::string text;
        CsvRowResult result;
        std::vector<std::string> fields;
        std::size_t end;  // npos: the end of the text
    };
    const std::size_t npos = std::string::npos;
    const std::vector<Case> cases = {
        {"\"a\",\"b\"\"c\",d ,  \"e\" x,", CsvRowResult::kOk, {"a", "b\"c", "d", "e", ""}, npos},
        {"\"multi\r\nline\",2\r\nrest", CsvRowResult::kOk, {"multi\nline", "2"}, 15},
        {"a,b\nc", CsvRowResult::kOk, {"a", "b"}, 3},
        {"\"a\"\"\"", CsvRowResult::kOk, {"a\""}, npos},
        {"x\vy", CsvRowResult::kOk, {"x\ny"}, npos},
        {",", CsvRowResult::kOk, {"", ""}, npos},
        {"", CsvRowResult::kOk, {""}, npos},
        {"\"unclosed,\r\nnext", CsvRowResult::kUnclosedQuote, {"unclosed,\nnext"}, npos},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        std::vector<std::string> fields;
        EXPECT_EQ(ReadCsvRow(c.text, pos, fields), c.result) << c.text;
        EXPECT_EQ(fields, c.fields) << c.text;
        // An end of npos stands for the full length of the text, so the table need not work out
        // sizes.
        EXPECT_EQ(pos, c.end == npos ? c.text.size() : c.end) << c.text;
    }
}

// DecodeImportText converts bytes that are valid UTF-8 into Windows-1252. It drops a leading
// byte-order mark and writes "?" for a character that has no Windows-1252 form. Bytes that are not
// valid UTF-8 pass through unchanged.
TEST(ImportText, UnicodeFilesBecomeWindows1252) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"caf\xE9", "caf\xE9"},  // already 1252
        {"\xEF\xBB\xBF"
         "abc",
         "abc"},  // byte-order mark
        {"\xEF\xBB\xBF"
         "\xC3\xA9",
         "\xE9"},
        {"\xE2\x82\xAC 5", "\x80 5"},  // the euro sign
        {"\xE2\x98\x83", "?"},         // no 1252 form
        {"\xC3(", "\xC3("},            // not UTF-8
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeImportText(c.bytes), c.text) << c.bytes;

    const std::string folder = test::MakeTempDir();
    std::string text = "left";
    // ReadImportFile returns 2 for a missing file and empties its output, so no earlier text
    // survives a failure.
    EXPECT_EQ(ReadImportFile(folder + "/missing.csv", text), 2);
    EXPECT_TRUE(text.empty());
    test::WriteFileBytes(folder + "/u.csv", "\xC3\xBC");
    // A successful read returns 0 and runs the file's bytes through the same decoding.
    EXPECT_EQ(ReadImportFile(folder + "/u.csv", text), 0);
    EXPECT_EQ(text, "\xFC");
}

}  // namespace
}  // namespace tallowmere::exchange
