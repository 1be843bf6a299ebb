/*
 * Handles a sync's notices on the UI thread. Progress notices go to progress_, which drives
 * presenter_'s window. User notices go to the wizard, then to the view hooks. Refusals (busy
 * desktop, user limit, wrong password) are stored under their run number and reported in
 * HandleFinished, after the progress window has closed. runs_ lets a late wrong-password notice be
 * reported at once.
 */
#include "ui/sync_events_receiver.h"

#include <QApplication>
#include <utility>

#include "ui/user_guide_ps.h"

namespace tallowmere::ui {
namespace {

// An explicit size keeps every byte of the folder name, zeros included.
std::string Raw(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

// The lambda asks for the parent each time a window opens, not once here. presenter_ is declared
// before progress_, so it is built before progress_ takes it.
SyncEventsReceiver::SyncEventsReceiver(const MSyncRunState& runs, QObject* parent)
    : QObject(parent),
      presenter_([this] { return ProgressParent(); }),
      runs_(runs),
      progress_(presenter_, runs) {}

SyncEventsReceiver::~SyncEventsReceiver() = default;

void SyncEventsReceiver::SetViewHooks(ViewHooks hooks) {
    hooks_ = std::move(hooks);
}

void SyncEventsReceiver::SetUserGuide(CUserGuidePS* wizard) {
    wizard_ = wizard;
}

void SyncEventsReceiver::SetProgressParent(std::function<QWidget*()> parent) {
    progressParent_ = std::move(parent);
}

CUserGuidePS* SyncEventsReceiver::RunningWizard() const {
    // The QPointer turns null if the wizard is deleted. The wizard counts only while IsRunning is
    // true.
    return wizard_ && wizard_->IsRunning() ? wizard_.data() : nullptr;
}

QWidget* SyncEventsReceiver::ProgressParent() const {
    // Checked in order: the caller's choice, then the running wizard, then the active window,
    // which may be null.
    if (progressParent_)
        return progressParent_();
    if (CUserGuidePS* wizard = RunningWizard())
        return wizard;
    return QApplication::activeWindow();
}

void SyncEventsReceiver::HandleStarted(quint64 run) {
    progress_.OnStarted(run);
}

void SyncEventsReceiver::HandleStatus(quint64 run, const QString& text) {
    progress_.OnStatus(run, text.toStdString());
}

void SyncEventsReceiver::HandleTitle(quint64 run, const QString& text, int mode) {
    progress_.OnTitle(run, text.toStdString(), mode);
}

void SyncEventsReceiver::HandleUser(quint64 run, const QByteArray& folderName, bool created) {
    const std::string folder = Raw(folderName);
    if (CUserGuidePS* wizard = RunningWizard())
        wizard->OnUserCreated(run, folder);
    if (hooks_.userSynced)
        hooks_.userSynced(folder, created);
}

void SyncEventsReceiver::HandleUserRemoved(quint64, const QByteArray& folderName) {
    const std::string folder = Raw(folderName);
    // Unlike HandleUser, this tells the wizard even when it is not running.
    if (wizard_)
        wizard_->OnUserRemoved(folder);
    if (hooks_.userRemoved)
        hooks_.userRemoved(folder);
}

void SyncEventsReceiver::HandleFinished(quint64 run, bool succeeded) {
    // The window closes before the wizard moves on, as the wizard takes the
    // focus.
    progress_.OnFinished(run);
    if (CUserGuidePS* wizard = RunningWizard())
        wizard->EnableCreateUserNext(run, succeeded);
    // HandleDesktopBusy stored this run earlier. Clearing busyRun_ makes a second finish for the
    // same run report nothing. 0 means no run is stored, so run 0 never matches.
    if (run != 0 && run == busyRun_) {
        busyRun_ = 0;
        if (hooks_.refusedWhileBusy)
            hooks_.refusedWhileBusy();
    }
    if (run != 0 && run == userLimitRun_) {
        userLimitRun_ = 0;
        if (hooks_.refusedForUserLimit)
            hooks_.refusedForUserLimit();
    }
    if (run != 0 && run == wrongPasswordRun_) {
        wrongPasswordRun_ = 0;
        if (hooks_.wrongPasswordRefused)
            hooks_.wrongPasswordRefused(std::exchange(wrongPasswordUser_, {}));
    }
}

void SyncEventsReceiver::HandleReload(quint64) {
    if (hooks_.reloadRequested)
        hooks_.reloadRequested();
}

void SyncEventsReceiver::HandleDesktopBusy(quint64 run) {
    busyRun_ = run;
}

void SyncEventsReceiver::HandleUserLimit(quint64 run) {
    userLimitRun_ = run;
}

void SyncEventsReceiver::HandleWrongPassword(quint64 run, const QString& userName) {
    // Refused before any run opened its window: told at once.
    if (!runs_.IsRunning(run)) {
        if (hooks_.wrongPasswordRefused)
            hooks_.wrongPasswordRefused(userName);
        return;
    }
    wrongPasswordRun_ = run;
    wrongPasswordUser_ = userName;
}

}  // namespace tallowmere::ui
