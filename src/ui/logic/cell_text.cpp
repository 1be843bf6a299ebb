/*
 * Turns model values into the texts of register and report cells, and cuts a text that is too wide
 * back to a prefix followed by "...". Texts from the model are Windows-1252 and are converted to
 * UTF-8 here. FitCellText therefore works on UTF-8 and cuts only at character starts. Money cells
 * come from MoneyCellText, which sets the second flag and sets the third flag when the amount is
 * negative.
 */
#include "ui/logic/cell_text.h"

#include <cstddef>
#include <vector>

#include "model/accounts.h"
#include "model/palm_time.h"
#include "model/report.h"
#include "model/transaction.h"
#include "model/transaction_type.h"
#include "platform/text_1252.h"

namespace tallowmere::ui {
namespace {

constexpr std::string_view kEllipsis = "...";

// UTF-8 continuation bytes have 10 as their top bits; for example, 0xA9 & 0xC0 is 0x80.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

CellText Plain(std::string_view text1252) {
    return CellText{platform::Cp1252ToUtf8(text1252), false, false};
}

}  // namespace

// "a\r\nb" becomes "a b", but a lone "\n" is dropped with no space, which joins the words on
// either side.
std::string FlattenLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r')
            out.push_back(' ');
        else if (c != '\n')
            out.push_back(c);
    }
    return out;
}

std::string FitCellText(std::string_view text, std::int64_t width, const CellMeasure& measure,
                        std::int64_t* fittedWidth) {
    // A text that fits whole is returned without an ellipsis and costs only this one measure.
    const std::int64_t whole = measure(text);
    if (whole <= width) {
        if (fittedWidth != nullptr)
            *fittedWidth = whole;
        return std::string(text);
    }
    // Where each character starts; ends[k] is the length of the first k
    // characters.
    std::vector<std::size_t> ends;
    // For "aé" (bytes 61 C3 A9), ends becomes {0, 1} here and then {0, 1, 3}, so ends[2] is 3
    // bytes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuationByte(text[i]))
            ends.push_back(i);
    }
    ends.push_back(text.size());
    const auto candidate = [&](std::size_t k) {
        std::string s(text.substr(0, ends[k]));
        s.append(kEllipsis);
        return s;
    };
    // A longer start is never narrower, so a bisection finds the cut that
    // taking one character off at a time would reach, in few measures.
    std::size_t lo = 0;
    std::int64_t loWidth = -1;                                // not measured
    // ends.size() - 2 is the character count minus one. For "abc", hi is 2, so the longest
    // candidate is "ab...". Text of one character or none gives hi 0, which leaves only "...".
    std::size_t hi = ends.size() >= 2 ? ends.size() - 2 : 0;  // at least one character goes
    while (lo < hi) {
        // The midpoint rounds up so that lo = mid always moves forward; with lo 0 and hi 1, mid is
        // 1.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        const std::int64_t w = measure(candidate(mid));
        // A candidate that fits raises lo to it; one that does not fit puts hi below it. Because
        // widths only grow with length, lo ends at the longest fitting prefix.
        if (w <= width) {
            lo = mid;
            loWidth = w;
        } else {
            hi = mid - 1;
        }
    }
    std::string fitted = candidate(lo);
    if (fittedWidth != nullptr)
        *fittedWidth = loWidth >= 0 ? loWidth : measure(fitted);
    return fitted;
}

CellText MoneyCellText(std::string_view symbol, Cents value, bool decimals) {
    std::string text = platform::Cp1252ToUtf8(symbol);
    // The decimals flag picks the full format or the whole-unit format.
    text += FormatMoney(value, decimals ? kMoneyFull : kMoneyWhole);
    return CellText{std::move(text), true, value < 0};
}

CellText RegisterCellText(const CAccounts& data, const CTransaction& t, int columnId,
                          const MoneyStyle& money, Cents balance) {
    switch (columnId) {
        case kColumnDate:
            return Plain(FormatLocaleDate(t.GetDate(), kDateShortDate));
        case kColumnType:
            // Numbered types show the check number instead of the type's name. std::to_string
            // gives ASCII, so it needs no conversion.
            if (IsNumberedTypeId(t.GetTypeId()))
                return CellText{std::to_string(t.GetCheckNumber()), false, false};
            return Plain(data.TransactionTypes().GetShownNameById(t.GetTypeId()));
        case kColumnPayee:
            return Plain(t.GetPayeeName());
        case kColumnCategory:
            return Plain(data.GetCategoryDisplayText(t.GetCategoryId()));
        case kColumnClass:
            return Plain(data.GetClassNameById(t.GetClassId()));
        case kColumnMemo:
            return Plain(t.GetMemo());
        case kColumnAmount:
            return MoneyCellText(money.symbol, t.GetSignedAmount(), money.decimals);
        case kColumnBalance:
            // The running balance comes from the caller because a single transaction does not hold
            // it.
            return MoneyCellText(money.symbol, balance, money.decimals);
        default:
            // An unknown column gives an empty, default CellText.
            return {};
    }
}

CellText ReportCellText(const CReport& report, const CReportItem& row, int columnId,
                        const MoneyStyle& money, bool showName) {
    switch (columnId) {
        case kColumnReportName:
            return Plain(showName ? row.GetName() : row.GetLabel());
        case kColumnReportBudget:
            return MoneyCellText(money.symbol, report.GetItemBudget(row, true), money.decimals);
        case kColumnReportAmount:
            return MoneyCellText(money.symbol, row.GetAmount(), money.decimals);
        case kColumnReportDifference:
            // The difference is the amount plus the negated budget, built with the saturating
            // helpers; for example, an amount of 5000 and a budget of 8000 give -3000, flagged as
            // negative.
            return MoneyCellText(
                money.symbol,
                SaturatingAdd(row.GetAmount(), SaturatingNegate(report.GetItemBudget(row, true))),
                money.decimals);
        default:
            return {};
    }
}

}  // namespace tallowmere::ui
