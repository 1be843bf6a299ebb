#pragma once
// How the lists draw a cell's text: on one line, 3 pixels in from the
// cell's left and right, line breaks taken out, cut with "..." when it is
// too wide; money cells right-aligned and red when negative. The screen
// lists and the printout draw through these.
#include <QColor>
#include <QString>

#include "ui/logic/cell_text.h"

class QPainter;
class QRect;

namespace tallowmere::ui {

inline constexpr int kCellInset = 3;

// RGB(255,0,0), the colour of negative amounts.
QColor NegativeAmountColor();

// The contrast of two colours as the web's accessibility rules measure it:
// 1 (none) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// What text must at least have to be read comfortably.
inline constexpr double kReadableContrast = 3.0;
// The red of negative amounts, made lighter (or darker) only as far as it
// takes to read on the background: on a selected row's highlight too.
QColor NegativeAmountColorOn(const QColor& background);

// Draws a text cell in the painter's pen colour, left- or right-aligned,
// cut to fit (DrawTextFitted).
void DrawTextCell(QPainter& painter, const QRect& cell, const QString& text,
                  bool alignRight = false);

// Draws a cell of the transaction lists: a money cell right-aligned and, when
// negative, red (readable on the painter's background, the row's fill); the
// painter's pen is as it was afterwards.
void DrawListCell(QPainter& painter, const QRect& cell, const CellText& text);

}  // namespace tallowmere::ui
