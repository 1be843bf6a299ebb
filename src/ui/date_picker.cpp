/*
 * Keeps the date field a single stop in the dialog's Tab order while letting keys move between its
 * day, month and year parts. event catches Tab and Shift+Tab, held without Ctrl, Alt or Meta,
 * before QDateEdit can use them to walk its parts. keyPressEvent handles plain Left and Right, and
 * focusNextPrevChild handles the base class's own next-part move; both step through SelectPart.
 */
#include "ui/date_picker.h"

#include <QKeyEvent>
#include <algorithm>

namespace tallowmere::ui {
namespace {

// Shift is not tested here, because Shift+Tab arrives as Backtab and must still count as a plain
// key.
bool IsPlain(const QKeyEvent& key) {
    return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

}  // namespace

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {}

DatePicker::~DatePicker() = default;

bool DatePicker::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && IsPlain(*key)) {
            // Backtab, or Tab with Shift held, moves backward through the dialog.
            const bool forward =
                key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) == 0;
            // The dialog's chain, not the parts of the date.
            QWidget::focusNextPrevChild(forward);
            event->accept();
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    // Shift is excluded so that Shift+Left and Shift+Right keep QDateEdit's own handling.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && IsPlain(*event) &&
        (event->modifiers() & Qt::ShiftModifier) == 0) {
        SelectPart(currentSectionIndex() + (event->key() == Qt::Key_Right ? 1 : -1));
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool DatePicker::focusNextPrevChild(bool next) {
    SelectPart(currentSectionIndex() + (next ? 1 : -1));
    return true;
}

void DatePicker::SelectPart(int index) {
    if (sectionCount() <= 0)
        return;
    // The index is clamped, so Right on the last part or Left on the first keeps that part
    // selected.
    const int part = std::clamp(index, 0, sectionCount() - 1);
    setCurrentSectionIndex(part);
    setSelectedSection(sectionAt(part));
}

}  // namespace tallowmere::ui
