#pragma once
// Opening a file or a web page with the desktop's own program, and learning
// whether one took it. xdg-open tells by its exit code (2 no such file, 3 no
// program found, 4 the program failed); without it Qt's own opener can only
// say whether it started something.
#include <QUrl>
#include <chrono>
#include <functional>

namespace tallowmere::ui {

// Opens url and calls done once: false when it is known that nothing
// opened it. An opener still running after shownAfter has put a program on
// the screen (xdg-open may wait for the viewer it started): true then.
void OpenWithDesktop(const QUrl& url, std::function<void(bool opened)> done,
                     std::chrono::milliseconds shownAfter = std::chrono::seconds(5));

}  // namespace tallowmere::ui
