#pragma once
// Driving the program's windows as a user does, for the end-to-end tests:
// controls found by their "id_<n>" names, typed into with the keyboard and
// clicked with the mouse, on the offscreen platform and on a real X server
// alike; pictures of them where TALLOWMERE_SHOTS names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <vector>

namespace tallowmere::test {

template <typename W>
W* Find(const QWidget& parent, int id) {
    W* widget = parent.findChild<W*>(QStringLiteral("id_%1").arg(id));
    EXPECT_NE(nullptr, widget) << id;
    return widget;
}

// On X the window must be mapped before it can take the input focus.
inline bool Activate(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// Focuses the widget; keys go to the focus widget.
inline void FocusOn(QWidget* widget) {
    ASSERT_NE(nullptr, widget);
    // A sub-dialog that closed may have left no window active.
    if (QApplication::activeWindow() != widget->window()) {
        ASSERT_TRUE(Activate(*widget->window()));
    }
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }));
}

// Focuses the field and types over its text.
inline void TypeInto(QWidget* widget, const QString& text) {
    FocusOn(widget);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Walks a drop-down list with the arrow keys to the entry, as a user does
// without opening it.
inline void ChooseEntry(QComboBox* combo, const QString& text) {
    FocusOn(combo);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(text, combo->currentText());
}

inline void Click(QWidget* button) {
    ASSERT_NE(nullptr, button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Keeps a picture of the widget as <name>-<platform>.png.
inline void Shoot(QWidget& widget, const char* name) {
    const char* folder = std::getenv("TALLOWMERE_SHOTS");
    if (folder == nullptr || *folder == '\0')
        return;
    const QString platform = QGuiApplication::platformName();
    EXPECT_TRUE(widget.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name, platform)));
}

// The splits dialog: category and amount of each given row, then OK.
struct SplitRow {
    int row;
    const char* category;  // null: left as it is
    const char* amount;
};
inline std::function<int(QDialog&)> FillSplits(std::vector<SplitRow> rows, const char* shot) {
    return [rows, shot](QDialog& d) {
        EXPECT_EQ("id_138", d.objectName());
        EXPECT_TRUE(Activate(d));
        for (const SplitRow& r : rows) {
            if (r.category != nullptr)
                TypeInto(Find<QComboBox>(d, 1021 + 3 * r.row), QString::fromUtf8(r.category));
            TypeInto(Find<QLineEdit>(d, 1023 + 3 * r.row), QString::fromUtf8(r.amount));
        }
        // Leaving the last amount shows the totals.
        TypeInto(Find<QLineEdit>(d, 1022), Find<QLineEdit>(d, 1022)->text());
        Shoot(d, shot);
        Click(Find<QPushButton>(d, 1));
        return d.result();
    };
}

}  // namespace tallowmere::test
