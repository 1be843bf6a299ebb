#include "ui/ui_error_sink.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <mutex>

#include "platform/text_1252.h"
#include "ui/logic/error_report_message.h"
#include "ui/logic/file_error_message.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {

void UiErrorSink::Report(const ErrorReport& report) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && QThread::currentThread() == app->thread()) {
        const MessageRequest request = ErrorReportMessage(report);
        if (!IsSaveFailureReport(report)) {
            Services().ShowMessage(QApplication::activeWindow(), request);
            return;
        }
        // The caller that gets the failed save's code may tell it again, and
        // a command that saves many files may fail alike on each: told once.
        if (WasSaveFailureTold(request))
            return;
        Services().ShowMessage(QApplication::activeWindow(), request);
        NoteSaveFailureTold(request);
        QTimer::singleShot(0, app, [] { ForgetSaveFailuresTold(); });
        return;
    }
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::fprintf(stderr, "tallowmere: %s\n", platform::Cp1252ToUtf8(report.text).c_str());
}

}  // namespace tallowmere::ui
