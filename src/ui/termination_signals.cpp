#include "ui/termination_signals.h"

#include <signal.h>

#include <QSocketNotifier>

#include "platform/named_mutex.h"

namespace tallowmere::ui {

TerminationSignals::TerminationSignals(QObject* parent)
    // A wait for a lock held elsewhere gives up at once, on any thread: the
    // event loop that acts on the signal may be the one waiting.
    : QObject(parent), pipe_(SignalPipe::Install({SIGTERM, SIGINT}, platform::AbandonLockWaits)) {
    if (!pipe_)
        return;
    notifier_ = new QSocketNotifier(pipe_->ReadFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        if (!pipe_->Drain().empty())
            emit closeRequested();
    });
}

TerminationSignals::~TerminationSignals() {
    // The notifier watches the pipe's descriptor: gone before the pipe closes.
    delete notifier_;
}

}  // namespace tallowmere::ui
