/*
 * Lays out and draws a printout's pages. Begin stores the job and printer metrics, derives the
 * printable rectangle, line height and rows per page, and lays out the columns. CountPages then
 * builds the register rows, or takes a report's item count, and fixes the page count. PrintPage
 * draws one page: the header, then either the pie or the headings, rows and, on the last page, a
 * closing line. CountPages must run before PrintPage, because pageCount_ stays 0 until then and
 * every page is refused; FitShortColumns also reads the rows it builds.
 */
#include "ui/logic/print_pages.h"

#include <algorithm>
#include <limits>

#include "model/account.h"
#include "model/accounts.h"
#include "model/chart.h"
#include "model/palm_time.h"
#include "model/report.h"
#include "model/transaction.h"
#include "ui/logic/cell_text.h"

namespace tallowmere::ui {
namespace {

// Text cells keep this far from their column's edges, in pixels of the
// screen the column widths are measured on.
constexpr std::int64_t kCellInset = 3;
// A year whose dates have two-digit days and months.
constexpr int kWideDateYear = 2028;
constexpr int kWideDateDay = 28;
// Pie labels are drawn for slices of any width.
constexpr std::int16_t kPieLabelMinimum = 0;

// Kinds 0 and 1 pass through unchanged; any other value, such as 7 or -1, becomes 2.
int BalanceKindOf(std::int64_t kind) {
    return kind == 0 || kind == 1 ? static_cast<int>(kind) : 2;
}

// A filter outside int selects no row, as an unknown filter does.
int FilterOf(std::int64_t filter) {
    // The range check comes before the cast, so a value such as 2^40 yields -1 rather than a
    // wrapped int that might match a real filter.
    if (filter < std::numeric_limits<int>::min() || filter > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(filter);
}

// The distance from zero, kept in range for the most negative value.
Cents MagnitudeOf(Cents value) {
    // The most negative value has no positive counterpart, so it maps to the maximum, one short of
    // its true magnitude.
    return value < 0
               ? (value == std::numeric_limits<Cents>::min() ? std::numeric_limits<Cents>::max()
                                                             : -value)
               : value;
}

CellMeasure MeasureOn(MPrintCanvas& canvas) {
    // The lambda holds the canvas by reference, so the measure must not outlive the canvas it was
    // made from.
    return [&canvas](std::string_view text) { return canvas.TextWidth(text); };
}

}  // namespace

void PrintPages::Begin(const PrintJob& job, const PrintMetrics& metrics) {
    job_ = job;
    // Any unknown kind prints as a register.
    if (job_.kind != kPrintReport && job_.kind != kPrintBudget && job_.kind != kPrintReconcile)
        job_.kind = kPrintRegister;
    metrics_ = metrics;
    printable_ = PrintableRect(metrics);
    // The line height is at least 1 even when the metrics report 0 or less, so rows never share a
    // position.
    line_ = std::max<std::int64_t>(metrics.lineHeight, 1);
    rowsPerPage_ = ui::RowsPerPage(printable_, line_);
    // Rows and counts from a previous printout are dropped; they are rebuilt only by CountPages.
    rows_.Clear();
    rowCount_ = 0;
    pageCount_ = 0;
    SetColumns(job_.columns);
}

void PrintPages::SetColumns(const CShowColumns& columns) {
    columns_ =
        LayoutPrintColumns(columns, job_.kind, printable_.left, printable_.Width(), metrics_.dpiX);
    // The new layout has to be refitted on the next PrintPage.
    shortFitted_ = false;
}

std::int64_t PrintPages::CellInset() const {
    // Three pixels of a printer's resolution would put the cells' texts
    // against each other.
    return std::max(kCellInset, kCellInset * metrics_.dpiX / kColumnSetDpi);
}

void PrintPages::FitShortColumns(MPrintCanvas& canvas) {
    // The flag is set before the register check, so report and budget printouts also skip the
    // fitting on later pages.
    shortFitted_ = true;
    if (!IsRegister())
        return;
    canvas.SetFont(PrintFont::kNormal);
    // The widest status mark, the widest date of the locale's form whatever
    // the month's name, and the widest amounts.
    std::int64_t status = 0;
    for (const char* mark : {"[ ]", "[X]", "[V]", "[*]"})
        status = std::max(status, canvas.TextWidth(mark));
    std::int64_t date = 0;
    for (int month = 1; month <= 12; ++month) {
        DateFields f;
        f.year = kWideDateYear;
        f.month = static_cast<std::int16_t>(month);
        f.day = kWideDateDay;
        f.hour = 12;
        date = std::max(date, canvas.TextWidth(PrintDateText(f.ToPalmTime())));
    }
    // The amounts furthest from zero, shown negative: as wide as any.
    Cents amount = 0;
    Cents balance = 0;
    for (std::size_t row = 0; row < rows_.Count(); ++row) {
        amount = std::max(amount, MagnitudeOf(rows_.At(row)->GetSignedAmount()));
        balance = std::max(balance, MagnitudeOf(rows_.BalanceAt(row)));
    }
    const auto money = [&](Cents value) {
        // The magnitude is measured negated, so the negative form, usually the wider one, is what
        // fits.
        return canvas.TextWidth(MoneyCellText(job_.symbol, -value, true).text);
    };
    const std::pair<int, std::int64_t> needs[] = {{kColumnStatus, status},
                                                  {kColumnDate, date},
                                                  {kColumnAmount, money(amount)},
                                                  {kColumnBalance, money(balance)}};
    // The four fitted columns never give up room, so a later column cannot shrink one already
    // widened.
    const auto fitted = [&needs](int id) {
        return std::any_of(std::begin(needs), std::end(needs),
                           [id](const auto& need) { return need.first == id; });
    };
    for (const auto& [id, text] : needs) {
        const auto column =
            std::find_if(columns_.begin(), columns_.end(),
                         [want = id](const PrintColumn& c) { return c.id == want; });
        if (column == columns_.end())
            continue;
        // Worked case: a text width of 80, an inset of 3 and a column width of 70 give missing =
        // 80 + 6 - 70 = 16.
        const std::int64_t missing = text + 2 * CellInset() - column->width;
        // The widest text column gives the room, as far as it has it.
        auto giver = columns_.end();
        for (auto it = columns_.begin(); it != columns_.end(); ++it) {
            // On equal widths the first column found stays the giver.
            if (!fitted(it->id) && (giver == columns_.end() || it->width > giver->width))
                giver = it;
        }
        if (missing <= 0 || giver == columns_.end())
            continue;
        // The giver keeps at least kMinColumnWidth. If it is already that narrow, moved is 0 or
        // less and the column stays as it is; DrawCell then shortens the text.
        const std::int64_t moved = std::min(missing, giver->width - kMinColumnWidth);
        if (moved <= 0)
            continue;
        column->width += moved;
        giver->width -= moved;
    }
    // The left edges are recomputed because widths changed. The total width is unchanged, since
    // each move adds and subtracts the same amount.
    std::int64_t x = printable_.left;
    for (PrintColumn& c : columns_) {
        c.left = x;
        x += c.width;
    }
}

std::int64_t PrintPages::CountPages() {
    rows_.Clear();
    rowCount_ = 0;
    // Without a data set, or for a report job without a report, rowCount_ stays 0.
    if (job_.data != nullptr) {
        if (IsRegister()) {
            rows_.Build(job_.account, FilterOf(job_.filter));
            rowCount_ = static_cast<std::int64_t>(rows_.Count());
        } else if (job_.report != nullptr) {
            rowCount_ = static_cast<std::int64_t>(job_.report->GetItemCount());
        }
    }
    pageCount_ = CountPrintPages(rowCount_, rowsPerPage_, IsPie());
    return pageCount_;
}

void PrintPages::PrintPage(MPrintCanvas& canvas, std::int64_t page, CChart* chart) {
    // This also rejects every page before CountPages has set pageCount_.
    if (page < 1 || page > pageCount_)
        return;
    if (!shortFitted_)
        FitShortColumns(canvas);
    PrintHeader(canvas, page);
    if (IsPie()) {
        PrintPie(canvas, chart);
        return;
    }
    PrintHeadings(canvas);
    const PageRows rows = RowsOfPage(page, rowCount_, rowsPerPage_);
    PrintRows(canvas, rows);
    // With no rows there is nothing to sum up.
    if (page == pageCount_ && rowCount_ > 0) {
        const std::int64_t below = printable_.top + 5 * line_ + (rows.end - rows.first) * line_;
        PrintClosingLine(canvas, below + 2 * line_);
    }
}

void PrintPages::End() {
    rows_.Clear();
    rowCount_ = 0;
}

bool PrintPages::IsRegister() const {
    return job_.kind == kPrintRegister || job_.kind == kPrintReconcile;
}

bool PrintPages::IsPie() const {
    return job_.kind == kPrintReport && job_.pie;
}

void PrintPages::PrintHeader(MPrintCanvas& canvas, std::int64_t page) {
    const std::int64_t top = printable_.top;
    canvas.SetFont(PrintFont::kBold);
    std::string name;
    // Without an account, HeaderAccountText receives null instead of a name.
    if (job_.account != nullptr)
        name = job_.account->GetName();
    canvas.DrawText(printable_.left, top, line_,
                    HeaderAccountText(job_.account != nullptr ? &name : nullptr, PalmTimeNow()),
                    false);
    const std::string pageText = HeaderPageText(page);
    // The page text is right-aligned against the printable edge.
    canvas.DrawText(printable_.right - canvas.TextWidth(pageText), top, line_, pageText, false);

    canvas.SetFont(PrintFont::kNormal);
    std::string second;
    const CReport* r = job_.report;
    if (IsRegister())
        second = HeaderRegisterText(job_.filter);
    else if (r == nullptr)
        second = job_.kind == kPrintReport ? HeaderReportText(-1, -1, 0, 0, -1)
                                           : HeaderBudgetText(-1, -1, 0, 0);
    else if (job_.kind == kPrintReport)
        second = HeaderReportText(r->GetGroupBy(), r->GetPeriodKind(), r->GetStart(), r->GetEnd(),
                                  r->GetSignFilter());
    else
        second = HeaderBudgetText(r->GetGroupBy(), r->GetPeriodKind(), r->GetStart(), r->GetEnd());
    canvas.DrawText(printable_.left, top + line_, line_, second, false);
}

void PrintPages::PrintHeadings(MPrintCanvas& canvas) {
    const std::int64_t top = printable_.top + 3 * line_;
    const std::int64_t by = job_.report != nullptr ? job_.report->GetGroupBy() : -1;
    canvas.SetFont(PrintFont::kNormal);
    const CellMeasure measure = MeasureOn(canvas);
    for (const PrintColumn& column : columns_) {
        const std::string text = ColumnHeadingText(job_.kind, column.id, by);
        if (!text.empty())
            canvas.DrawText(column.left, top, line_, FitCellText(text, column.width, measure),
                            false);
    }
    // The rule lies half a line below the headings' band.
    canvas.DrawRule(printable_.left, printable_.right, top + line_ * 3 / 2);
}

void PrintPages::PrintRows(MPrintCanvas& canvas, const PageRows& rows) {
    canvas.SetFont(PrintFont::kNormal);
    std::int64_t top = printable_.top + 5 * line_;
    for (std::int64_t row = rows.first; row < rows.end; ++row, top += line_) {
        for (const PrintColumn& column : columns_)
            DrawCell(canvas, column, top, CellOf(row, column.id));
    }
}

CellText PrintPages::CellOf(std::int64_t row, int columnId) const {
    const MoneyStyle money{job_.symbol, true};
    if (IsRegister()) {
        // A null transaction yields an empty cell, which DrawCell skips.
        const CTransaction* t = rows_.At(static_cast<std::size_t>(row));
        if (t == nullptr)
            return {};
        if (columnId == kColumnStatus)
            return {PrintStatusText(*t, job_.kind == kPrintReconcile), false, false};
        return RegisterCellText(*job_.data, *t, columnId, money,
                                rows_.BalanceAt(static_cast<std::size_t>(row)));
    }
    // Reached only when a report gave rows, because rowCount_ is 0 without one; the report is
    // therefore not null here.
    const CReportItem* item = job_.report->GetItem(static_cast<std::size_t>(row));
    if (item == nullptr)
        return {};
    return ReportCellText(*job_.report, *item, columnId, money, true);
}

void PrintPages::DrawCell(MPrintCanvas& canvas, const PrintColumn& column, std::int64_t top,
                          const CellText& cell) {
    // Empty cells are not measured or drawn.
    if (cell.text.empty())
        return;
    std::int64_t width = 0;
    const std::int64_t inset = CellInset();
    // Line breaks are flattened and the text is cut to the width inside both insets; width
    // receives the drawn width for alignment.
    const std::string text = FitCellText(FlattenLineBreaks(cell.text), column.width - 2 * inset,
                                         MeasureOn(canvas), &width);
    const std::int64_t x =
        cell.money ? column.left + column.width - inset - width : column.left + inset;
    canvas.DrawText(x, top, line_, text, cell.negative);
}

void PrintPages::PrintClosingLine(MPrintCanvas& canvas, std::int64_t top) {
    std::string text;
    if (IsRegister()) {
        // A register without an account prints no closing line.
        if (job_.account == nullptr)
            return;
        // The job's balance kind is reduced to 0, 1 or 2 before the account is asked for it.
        const int kind = BalanceKindOf(job_.balanceKind);
        text = BalanceClosingText(kind, job_.symbol, job_.account->GetBalance(kind));
    } else if (job_.kind == kPrintReport) {
        // The report is not null here, because the closing line is drawn only when rowCount_ > 0.
        text = ReportTotalText(job_.symbol, job_.report->GetTotal());
    } else {
        // The rows show budgets over the period; so does their total.
        const CReport& r = *job_.report;
        text = BudgetTotalText(
            job_.symbol, ScaleBudgetToPeriod(r.GetPeriodKind(), r.GetBudgetTotal()), r.GetTotal());
    }
    canvas.SetFont(PrintFont::kBold);
    canvas.DrawText(printable_.right - canvas.TextWidth(text), top, line_, text, false);
}

void PrintPages::PrintPie(MPrintCanvas& canvas, CChart* chart) {
    if (job_.report == nullptr)
        return;
    // The total below is drawn at pie.totalTop even when no chart is drawn.
    const PrintPieLayout pie = LayoutPrintPie(printable_, line_, metrics_.dpiY);
    // The chart is drawn only when one is supplied, the report produced at least one slice and the
    // layout fits.
    if (chart != nullptr && job_.report->BuildSlices(*chart) > 0 && pie.fits) {
        chart->SetGeometry(pie.centreX, pie.centreY, pie.radius, pie.labelRadius, kPieLabelMinimum);
        canvas.SetFont(PrintFont::kNormal);
        canvas.DrawChart(*chart, pie);
    }
    const std::string text = ReportTotalText(job_.symbol, job_.report->GetTotal());
    canvas.SetFont(PrintFont::kBold);
    canvas.DrawText(printable_.right - canvas.TextWidth(text), pie.totalTop, line_, text, false);
}

}  // namespace tallowmere::ui
