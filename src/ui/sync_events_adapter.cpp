/*
 * Carries the sync thread's notices to the UI thread. Each On* call tags its notice with the
 * current run number from started_, converts the text, and emits a signal. After Attach, every
 * signal reaches the one receiver through a queued connection. started_ and ended_ are atomics
 * written on the sync thread and read by IsRunning from any thread.
 */
#include "ui/sync_events_adapter.h"

#include "platform/text_1252.h"
#include "ui/sync_events_receiver.h"

namespace tallowmere::ui {
namespace {

// Converts Windows-1252 bytes to UTF-8 first, then builds the QString.
QString Text(const std::string& ansi) {
    return QString::fromStdString(platform::Cp1252ToUtf8(ansi));
}

// The bytes are copied without conversion, with an explicit size, so folder names keep every byte,
// embedded zeros included.
QByteArray Bytes(const std::string& raw) {
    return QByteArray(raw.data(), static_cast<qsizetype>(raw.size()));
}

}  // namespace

SyncEventsAdapter::SyncEventsAdapter(QObject* parent) : QObject(parent) {}

SyncEventsAdapter::~SyncEventsAdapter() = default;

bool SyncEventsAdapter::Attach(SyncEventsReceiver& receiver) {
    // A second Attach is refused, because connecting again would deliver each notice twice.
    if (attached_)
        return false;
    attached_ = true;
    SyncEventsReceiver* r = &receiver;
    // Queued even when a notice is made on the UI thread itself (a test's
    // script): one queue for all of them is what keeps their order.
    constexpr Qt::ConnectionType kQueued = Qt::QueuedConnection;
    connect(this, &SyncEventsAdapter::syncStarted, r, &SyncEventsReceiver::HandleStarted, kQueued);
    connect(this, &SyncEventsAdapter::syncStatus, r, &SyncEventsReceiver::HandleStatus, kQueued);
    connect(this, &SyncEventsAdapter::syncTitle, r, &SyncEventsReceiver::HandleTitle, kQueued);
    connect(this, &SyncEventsAdapter::syncUser, r, &SyncEventsReceiver::HandleUser, kQueued);
    connect(this, &SyncEventsAdapter::syncUserRemoved, r, &SyncEventsReceiver::HandleUserRemoved,
            kQueued);
    connect(this, &SyncEventsAdapter::syncFinished, r, &SyncEventsReceiver::HandleFinished,
            kQueued);
    connect(this, &SyncEventsAdapter::reloadRequested, r, &SyncEventsReceiver::HandleReload,
            kQueued);
    connect(this, &SyncEventsAdapter::desktopBusy, r, &SyncEventsReceiver::HandleDesktopBusy,
            kQueued);
    connect(this, &SyncEventsAdapter::userLimit, r, &SyncEventsReceiver::HandleUserLimit, kQueued);
    connect(this, &SyncEventsAdapter::wrongPasswordRefused, r,
            &SyncEventsReceiver::HandleWrongPassword, kQueued);
    return true;
}

void SyncEventsAdapter::OnSyncStarted() {
    // fetch_add returns the old value, so the first start gives run 1 (0 + 1).
    const std::uint64_t run = started_.fetch_add(1) + 1;
    emit syncStarted(run);
}

void SyncEventsAdapter::OnSyncStatus(std::string text) {
    // A notice made before any start carries run 0.
    emit syncStatus(started_.load(), Text(text));
}

void SyncEventsAdapter::OnSyncTitle(std::string text, int mode) {
    emit syncTitle(started_.load(), Text(text), mode);
}

void SyncEventsAdapter::OnSyncUser(std::string folderName, bool created) {
    emit syncUser(started_.load(), Bytes(folderName), created);
}

void SyncEventsAdapter::OnSyncUserRemoved(std::string folderName) {
    emit syncUserRemoved(started_.load(), Bytes(folderName));
}

void SyncEventsAdapter::OnSyncFinished(bool succeeded) {
    const std::uint64_t run = started_.load();
    // A session refused before its run started: no run to end.
    if (run == ended_.load())
        return;
    // Before the notice: by the time the UI handles this run's start, it
    // can tell the run is over and open nothing.
    ended_.store(run);
    emit syncFinished(run, succeeded);
}

void SyncEventsAdapter::OnReloadData() {
    emit reloadRequested(started_.load());
}

void SyncEventsAdapter::OnSyncDesktopBusy() {
    emit desktopBusy(started_.load());
}

void SyncEventsAdapter::OnSyncUserLimit() {
    emit userLimit(started_.load());
}

void SyncEventsAdapter::OnWrongPasswordRefused(std::string userName) {
    emit wrongPasswordRefused(started_.load(), Text(userName));
}

bool SyncEventsAdapter::IsRunning(std::uint64_t run) const {
    // Run 0 never counts as running. For example, with started_ at 4 and ended_ at 3, run 4 is
    // running, run 3 has ended, and run 5 has not begun.
    return run != 0 && run <= started_.load() && run > ended_.load();
}

}  // namespace tallowmere::ui
