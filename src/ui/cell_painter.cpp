/*
 * Draws list-cell text and picks a red for negative amounts that stays readable on the row's fill.
 * Luminance and ContrastRatio follow the WCAG relative-luminance and contrast formulas.
 * NegativeAmountColorOn mixes red towards white or black until the contrast reaches
 * kReadableContrast. DrawListCell uses that colour only for negative cells.
 */
#include "ui/cell_painter.h"

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "ui/text_drawing.h"

namespace tallowmere::ui {

QColor NegativeAmountColor() {
    return QColor(255, 0, 0);
}

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double Luminance(const QColor& c) {
    const auto linear = [](double v) {
        // Undoes the sRGB gamma of one channel in 0..1.
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 terms keep the ratio finite; black against white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor NegativeAmountColorOn(const QColor& background) {
    const QColor red = NegativeAmountColor();
    // Towards white on a dark fill (the selection), towards black on a light
    // one, by the smallest step that reads.
    const QColor far = Luminance(background) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
    // Step 0 is pure red, so red is kept wherever it already reads; t only goes up to 63/64.
    constexpr int kSteps = 64;
    for (int step = 0; step < kSteps; ++step) {
        const double t = static_cast<double>(step) / kSteps;
        const QColor mixed =
            QColor::fromRgbF(static_cast<float>(red.redF() + (far.redF() - red.redF()) * t),
                             static_cast<float>(red.greenF() + (far.greenF() - red.greenF()) * t),
                             static_cast<float>(red.blueF() + (far.blueF() - red.blueF()) * t));
        if (ContrastRatio(mixed, background) >= kReadableContrast)
            return mixed;
    }
    // No mix reached the ratio, so the plain white or black is used.
    return far;
}

void DrawTextCell(QPainter& painter, const QRect& cell, const QString& text, bool alignRight) {
    // Insets both sides horizontally and keeps the full height.
    const QRect inner = cell.adjusted(kCellInset, 0, -kCellInset, 0);
    const int align = alignRight ? Qt::AlignRight : Qt::AlignLeft;
    DrawTextFitted(painter, text, inner, align | Qt::AlignVCenter);
}

void DrawListCell(QPainter& painter, const QRect& cell, const CellText& text) {
    const QString shown = QString::fromStdString(text.text);
    if (!text.negative) {
        DrawTextCell(painter, cell, shown, text.money);
        return;
    }
    // The pen is restored afterwards so that later cells draw in the painter's own colour.
    const QPen previous = painter.pen();
    // The painter's background is the row's fill.
    painter.setPen(NegativeAmountColorOn(painter.background().color()));
    DrawTextCell(painter, cell, shown, text.money);
    painter.setPen(previous);
}

}  // namespace tallowmere::ui
