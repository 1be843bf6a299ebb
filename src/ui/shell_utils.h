#pragma once
// Opening a file or page with the desktop's own program, and the save-file
// dialog with the filters in the program's "Text|*.a;*.b||" form. Both go
// through UiServices, so tests answer them.
#include <QString>

class QUrl;
class QWidget;

namespace tallowmere::ui {

// "The user guide could not be opened ... %s" with the guide's path, and
// the same for a web page with its address.
inline constexpr int kStringGuideNotOpened = 3280;
inline constexpr int kStringPageNotOpened = 3281;

// Opens the file with the program the desktop uses for it. False when that
// could not be started.
bool OpenWithShell(const QString& path);

// Opens the file or web page with the desktop's program for it; when none
// takes it, message messageId says so over parent, its %s the file's path
// or the page's address.
void OpenOrSay(QWidget* parent, const QUrl& url, int messageId);

// A save dialog (asking before it overwrites a file) with the title, the
// filter and, when not empty, the initial folder. True and the path when
// one was chosen; path is left alone otherwise.
bool BrowseForFile(QWidget* parent, const QString& title, const QString& filter, QString& path,
                   const QString& initialFolder);

// "Text (*.a)|*.a;*.b||" as Qt reads filters: "Text (*.a *.b)". The
// patterns come from the pattern half; a description's own trailing
// "(...)" gives way to them, since Qt would read its text as patterns.
QString QtFileFilter(const QString& filter);

}  // namespace tallowmere::ui
