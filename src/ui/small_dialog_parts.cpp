/*
 * Helpers the small dialogs share. Named gives a control the object name "id_<n>", and
 * FocusControl later finds the control by that name, so a control must be named before it can take
 * the focus. ButtonRow builds the right-aligned row of buttons at the foot and wires ids 1 and 2
 * to accept and reject. The remaining helpers size widgets from font metrics. KeepTitleWhole reads
 * dialog.layout(), so it only uses a strut once the dialog's layout is set.
 */
#include "ui/small_dialog_parts.h"

#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "ui/palm_date.h"

namespace tallowmere::ui {

// The stretch goes in first so every button sits at the right. Only the first button is the
// default. An id other than 1 or 2 gets no connection here. The row has no parent until the caller
// adds it to a layout.
QBoxLayout* ButtonRow(QDialog& dialog, std::initializer_list<std::pair<int, const char*>> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    bool first = true;
    for (const auto& [id, text] : buttons) {
        auto* button = Named(new QPushButton(QString::fromUtf8(text), &dialog), id);
        button->setDefault(first);
        button->setMinimumWidth(CharsWide(*button, 10));
        // 1 is OK (or the dialog's own word for it), 2 Cancel.
        if (id == 1)
            QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
        else if (id == 2)
            QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::reject);
        first = false;
        row->addWidget(button);
    }
    return row;
}

void FocusControl(QDialog& dialog, int id) {
    // findChild searches all descendants by object name. An id that no control carries returns
    // null, and then nothing gets the focus.
    auto* control = dialog.findChild<QWidget*>(QStringLiteral("id_%1").arg(id));
    if (control == nullptr)
        return;
    control->setFocus(Qt::OtherFocusReason);
    // The text is selected so that typing replaces the value the user was refused on.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->selectAll();
}

void SetUpDatePicker(QDateEdit& picker) {
    picker.setCalendarPopup(true);
    LimitToPalmRange(picker);
    // The spin box measures one sample date; month names differ in width.
    int text = 0;
    // Day 28 exists in every month of 2000, February included. The widest of the twelve rendered
    // dates wins, so a long month name sets the width.
    for (int month = 1; month <= 12; ++month) {
        const QString shown =
            picker.locale().toString(QDate(2000, month, 28), picker.displayFormat());
        text = std::max(text, picker.fontMetrics().horizontalAdvance(shown));
    }
    // The style's scroll bar extent gives the room for the arrow. Three average characters on top
    // leave a margin.
    const int arrow = picker.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &picker);
    picker.setMinimumWidth(text + arrow + CharsWide(picker, 3));
}

int CharsWide(const QWidget& w, int n) {
    // For example, an average width of 7 px and n = 10 give 70 px.
    return w.fontMetrics().averageCharWidth() * n;
}

int TitleBarWidth(const QWidget& window) {
    // Title bars tend to use the bold face of the font.
    QFont bold = window.font();
    bold.setBold(true);
    // For example, a 200 px bold title gives 200 + 120 = 320 px.
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarButtonsRoom;
}

void KeepTitleWhole(QDialog& dialog) {
    const int width = TitleBarWidth(dialog);
    // A column layout of a fixed size takes its width from its items only.
    auto* column = qobject_cast<QBoxLayout*>(dialog.layout());
    // In a vertical box, a strut sets the minimum width inside the margins, so the margins are
    // taken off first. In any other case the minimum width is only ever raised, never lowered.
    if (column != nullptr && (column->direction() == QBoxLayout::TopToBottom ||
                              column->direction() == QBoxLayout::BottomToTop)) {
        const QMargins margins = column->contentsMargins();
        column->addStrut(width - margins.left() - margins.right());
        return;
    }
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), width));
}

}  // namespace tallowmere::ui
