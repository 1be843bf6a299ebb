/*
 * Opens a URL with xdg-open when it is on the path, or with Qt's opener when it is not, and
 * reports one yes-or-no answer. Three events race to give that answer: the process exiting, the
 * process failing to start, and a timer. A shared flag lets only the first of them call done. The
 * process deletes itself on exit or on a failed start.
 */
#include "ui/desktop_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <memory>

namespace tallowmere::ui {

void OpenWithDesktop(const QUrl& url, std::function<void(bool opened)> done,
                     std::chrono::milliseconds shownAfter) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        done(QDesktopServices::openUrl(url));
        return;
    }
    // No parent: a viewer still open when the program ends is not killed
    // with its opener.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The flag is shared by the three callbacks, so done runs once whichever callback fires first.
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done = std::move(done)](bool opened) {
        if (*answered)
            return;
        *answered = true;
        done(opened);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         // Other errors, such as a crash, are left to the finished handler, which
                         // still answers for a process that started.
                         if (error != QProcess::FailedToStart)
                             return;
                         answer(false);
                         process->deleteLater();
                     });
    // The timer is parented to the process, so it dies with the process; if it fires first, a
    // still-running opener counts as opened.
    QTimer::singleShot(shownAfter, process, [answer] { answer(true); });
    // A local file is passed as a plain path, and any other URL as its text.
    process->start(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString()});
}

}  // namespace tallowmere::ui
