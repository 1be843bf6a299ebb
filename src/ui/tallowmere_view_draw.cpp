// What the view draws itself: the frame lines, the labels of the page's
// controls, the two balance read-outs, the report and budget totals, the
// reconcile statement and the pie chart.
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "model/report.h"
#include "model/string_table.h"
#include "platform/text_1252.h"
#include "ui/logic/budget_page_logic.h"
#include "ui/logic/cell_text.h"
#include "ui/logic/reconcile_page_logic.h"
#include "ui/logic/report_page_logic.h"
#include "ui/logic/view_pages.h"
#include "ui/owner_list_model.h"
#include "ui/register_list_ctrl.h"
#include "ui/tallowmere_view.h"
#include "ui/text_drawing.h"
#include "ui/ui_text.h"

namespace tallowmere::ui {
namespace {

// Grey for frames and instruction boxes; red for negative amounts.
const QColor kFrameGrey(128, 128, 128);
const QColor kNegative(255, 0, 0);

// A label's text ends with one ':'.
QString LabelText(int id) {
    // For example, "Balance" becomes "Balance:", while "Total:" stays as it is.
    QString text = Text(id);
    if (!text.endsWith(QLatin1Char(':')))
        text += QLatin1Char(':');
    return text;
}

QRect ToQRect(const ViewRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

// Kinds 1 and 2 have their own label strings. Any other kind gets string 206, which the filtered
// readouts also use.
int BalanceLabelId(int kind) {
    switch (kind) {
        case 1:
            return 283;
        case 2:
            return 293;
        default:
            return 206;
    }
}

}  // namespace

void CTallowmereView::paintEvent(QPaintEvent* event) {
    // Qt's own painting runs first, so the frame and texts below are drawn over it.
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(labelFont_);
    // The frame under the tab band and around the left column.
    painter.setPen(kFrameGrey);
    // The band line lies one pixel above the list. The column rectangle is one pixel larger than
    // the pane header and pane on the top, left and right.
    const int bandY = layout_.list.y - 1;
    painter.drawLine(kViewMargin, bandY, width() - kViewMargin - 1, bandY);
    const QRect column(layout_.paneHeader.x - 1, layout_.paneHeader.y - 1,
                       layout_.paneHeader.width + 1,
                       layout_.pane.Bottom() - layout_.paneHeader.y + 1);
    painter.drawRect(column);
    // The pen returns from frame grey to the palette's button text colour for all labels and
    // values.
    painter.setPen(palette().color(QPalette::ButtonText));

    DrawLabels(painter);
    switch (page_) {
        case 0:
            DrawRegisterReadouts(painter);
            break;
        case 1:
            if (chartMode_ != 0)
                DrawChart(painter);
            DrawReportTotals(painter);
            break;
        case 2:
            DrawBudgetTotals(painter);
            break;
        case 3:
            DrawReconcile(painter);
            break;
        default:
            break;
    }
}

// Each label is right-aligned in the strip between the view margin and its control, kViewLabelGap
// short of it. Entries with label id 0 get no label.
void CTallowmereView::DrawLabels(QPainter& painter) const {
    for (const ViewControlRect& c : layout_.definitions) {
        if (c.labelStringId == 0)
            continue;
        const QRect r(kViewMargin, c.rect.y, c.rect.x - kViewLabelGap - kViewMargin, c.rect.height);
        painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                         LabelText(c.labelStringId));
    }
}

void CTallowmereView::DrawCellText(QPainter& painter, const QRect& rect,
                                   const CellText& money) const {
    // save and restore keep the red pen of a negative amount from leaking into later drawing.
    painter.save();
    painter.setPen(money.negative ? kNegative : palette().color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(money.text));
    painter.restore();
}

void CTallowmereView::DrawRegisterReadouts(QPainter& painter) {
    const QFontMetrics metrics(labelFont_);
    const auto readout = [&](const ViewRect& where, int labelId, bool marker, Cents amount,
                             const std::string& symbol) {
        QRect r = ToQRect(where);
        // A readout whose rectangle has zero or negative width is not drawn.
        if (r.width() <= 0)
            return;
        int x = r.x() + 2;
        if (marker) {
            marker_.Draw(painter, 0, QRect(x, r.y(), marker_.ImageWidth(), r.height()));
            x += marker_.ImageWidth() + 4;
        }
        // The amount is shown whole at the right end; the label takes the
        // room left of it and is cut short when the window is narrow.
        const CellText money = MoneyCellText(symbol, amount, showDecimals_);
        const int amountWidth = metrics.horizontalAdvance(QString::fromStdString(money.text));
        // For example, with a right edge at 300 and an amount 60 px wide, the amount starts at
        // 238. The label then gets 238, minus one space, minus its x. A room of 0 or less drops
        // the label.
        const int amountLeft = r.right() - 2 - amountWidth;
        const QString label = LabelText(labelId);
        const int labelRoom = amountLeft - metrics.horizontalAdvance(QLatin1Char(' ')) - x;
        if (labelRoom > 0)
            DrawTextFitted(painter, label, QRect(x, r.y(), labelRoom, r.height()),
                           Qt::AlignLeft | Qt::AlignVCenter);
        DrawCellText(painter, QRect(amountLeft, r.y(), amountWidth, r.height()), money);
    };
    // With filter 0 the labels follow the chosen balance types. With any other filter, the account
    // readout shows the filtered balance under label 206 without the marker. The net-worth readout
    // is drawn even when no account is shown.
    const bool all = filter_ == 0;
    readout(layout_.netWorthReadout, all ? BalanceLabelId(balanceTypes_[0]) : 206, true,
            data_->GetNetWorth(balanceTypes_[0]), data_->GetHomeCurrencySymbol());
    if (current_ == nullptr)
        return;
    if (all)
        readout(layout_.accountReadout, BalanceLabelId(balanceTypes_[1]), true,
                current_->GetBalance(balanceTypes_[1]), current_->GetCurrencySymbol());
    else
        readout(layout_.accountReadout, 206, false, current_->GetFilteredBalance(filter_),
                current_->GetCurrencySymbol());
}

// Finds the first visible header section with the given column id. Returns its left edge in view
// coordinates (list, viewport, then section offset, which follows horizontal scrolling) and its
// width. Returns -1 with width 0 when there is none.
int CTallowmereView::HeaderSectionX(std::uint16_t columnId, int& width) const {
    const QHeaderView* header = list_->header();
    for (int section = 0; section < header->count(); ++section) {
        if (list_->GetColumnId(section) != columnId || header->isSectionHidden(section))
            continue;
        width = header->sectionSize(section);
        return list_->x() + list_->viewport()->x() + header->sectionViewportPosition(section);
    }
    width = 0;
    return -1;
}

void CTallowmereView::DrawReportTotals(QPainter& painter) const {
    const QRect band(layout_.list.x, layout_.bottomBand.y + kViewButtonTop, layout_.list.width,
                     kViewButtonHeight);
    const std::string symbol = data_->GetHomeCurrencySymbol();
    int width = 0;
    // In chart mode the column is not looked up, so the total goes to the band's right end.
    const int x = chartMode_ != 0 ? -1 : HeaderSectionX(kColumnReportAmount, width);
    QRect amount;
    if (x < 0 || width <= 0) {
        // No amount column (or the chart): at the right end of the band.
        amount = QRect(band.right() - 140, band.y(), 140, band.height());
    } else {
        amount = QRect(x, band.y(), width - 4, band.height());
    }
    const QString label = Text(kReportTotalLabel);
    const QFontMetrics metrics(labelFont_);
    const int labelWidth = metrics.horizontalAdvance(label);
    // The label ends 10 px left of the amount, but never closer than 110 px to the amount's right
    // edge. For example, an amount at x 500 and 80 px wide (right 579) gives min(490, 469) = 469.
    const int labelRight = std::min(amount.x() - 10, amount.right() - 110);
    painter.drawText(QRect(labelRight - labelWidth, band.y(), labelWidth, band.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, label);
    DrawCellText(painter, amount, ReportTotalText(*report_, MoneyStyle{symbol, showDecimals_}));
}

void CTallowmereView::DrawBudgetTotals(QPainter& painter) const {
    const QRect band(layout_.list.x, layout_.bottomBand.y + kViewButtonTop, layout_.list.width,
                     kViewButtonHeight);
    const std::string symbol = data_->GetHomeCurrencySymbol();
    const BudgetTotals totals = ComputeBudgetTotals(*report_, MoneyStyle{symbol, showDecimals_});
    const std::pair<std::uint16_t, const CellText*> cells[] = {
        {kColumnReportBudget, &totals.budgetText},
        {kColumnReportAmount, &totals.actualText},
        {kColumnReportDifference, &totals.differenceText},
    };
    // `firstX` tracks the leftmost drawn column. The label goes 10 px left of it, or to the band's
    // right end when none of the three columns is visible.
    int firstX = band.right();
    for (const auto& [id, value] : cells) {
        int width = 0;
        const int x = HeaderSectionX(id, width);
        if (x < 0 || width <= 0)
            continue;
        firstX = std::min(firstX, x);
        // Each value's cell is 4 px narrower than its column, which leaves a right margin.
        DrawCellText(painter, QRect(x, band.y(), width - 4, band.height()), *value);
    }
    const QString label = Text(kBudgetTotalsLabel);
    const int labelWidth = QFontMetrics(labelFont_).horizontalAdvance(label);
    painter.drawText(QRect(firstX - 10 - labelWidth, band.y(), labelWidth, band.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

void CTallowmereView::DrawReconcile(QPainter& painter) const {
    if (current_ == nullptr)
        return;
    const ReconcileTexts texts =
        ReconcileDrawnTexts(*current_, MoneyStyle{current_->GetCurrencySymbol(), showDecimals_});
    // Each line draws its label left-aligned and its value right-aligned in the same rectangle.
    // Lines with other label ids get only the label.
    for (const ViewControlRect& line : layout_.reconcileLines) {
        const QRect r = ToQRect(line.rect);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         LabelText(line.labelStringId));
        switch (line.labelStringId) {
            case kReconcileClosingDateLabel:
                painter.drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                                 QString::fromStdString(texts.closingDate));
                break;
            case kReconcileBeginningLabel:
                DrawCellText(painter, r, texts.beginning);
                break;
            case kReconcileEndingLabel:
                DrawCellText(painter, r, texts.ending);
                break;
            case kReconcileDifferenceLabel:
                DrawCellText(painter, r, texts.difference);
                break;
            default:
                break;
        }
    }
    const QRect box = ToQRect(layout_.instructions);
    painter.save();
    painter.setPen(kFrameGrey);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
    // The instructions are inset 6 px inside the box's frame and word-wrapped.
    painter.drawText(box.adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     Text(kReconcileInstructions));
}

void CTallowmereView::DrawChart(QPainter& painter) {
    const QRect area = ToQRect(layout_.list);
    painter.save();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setPen(kFrameGrey);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.restore();
    // For example, a 600×400 area gives a radius of 160 and an inner value of 96 (3/5). An area
    // too small for any radius gives -1 for the radius and 0 for the inner value.
    const int radius = std::min(area.width(), area.height()) / 2 - 40;
    chart_.SetGeometry(static_cast<std::int16_t>(area.center().x()),
                       static_cast<std::int16_t>(area.center().y()),
                       static_cast<std::int16_t>(std::clamp(radius, -1, 10000)),
                       static_cast<std::int16_t>(std::max(0, radius) * 3 / 5), 0);
    // The geometry starts the filling again: the slices follow it, the
    // selection with them.
    const int selected = chart_.GetSelected();
    report_->BuildSlices(chart_);
    chart_.Select(selected);
    // The painter belongs to this paint event, so it is handed to the chart only for Draw and
    // cleared afterward.
    chart_.SetPainter(&painter);
    chart_.SetLabelFont(labelFont_);
    chart_.SetBounds(area.adjusted(12, 0, -12, 0));
    chart_.Draw();
    chart_.SetPainter(nullptr);
}

}  // namespace tallowmere::ui
