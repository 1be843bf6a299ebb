#pragma once
// The date field of every dialog and page. One Tab leaves it, Shift+Tab
// goes back, as with any other field; inside it the Left and Right arrows
// and a typed separator move from one part of the date to the next, and
// Up and Down change the part that is selected. Qt's own date field walks
// its parts with Tab, so a user had to press it three times to leave.
#include <QDateEdit>

namespace tallowmere::ui {

class DatePicker final : public QDateEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatePicker)

  public:
    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Reached from a typed separator: the next part, never out of the field.
    bool focusNextPrevChild(bool next) override;

  private:
    void SelectPart(int index);
};

}  // namespace tallowmere::ui
