// The handheld sync of the view: the server made by a factory, its notices
// through the one queued channel to the receiver (the progress window per
// run, the wizard), the title when the synced user is the current one, the
// reload that waits for running work, and the word that a run gave up for an
// edit here (the phone only hears that the merge failed).
#include <QApplication>
#include <cstdint>
#include <mutex>

#include "model/users.h"
#include "ui/logic/tallowmere_app.h"
#include "ui/sync_events_adapter.h"
#include "ui/sync_events_receiver.h"
#include "ui/tallowmere_view.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {
namespace {

// "Your phone could not sync while a transaction or other data was being
// edited on this computer. ..."
constexpr int kStringSyncRefusedWhileBusy = 3260;
// "A new phone could not sync: this computer already has the most users it
// can hold (%d), ..."
constexpr int kStringSyncUserLimit = 3347;
// "A sync for the phone "%s" was refused: the password was wrong. ..."
constexpr int kStringWrongPasswordRefused = 3310;

}  // namespace

CTallowmereView::SyncServerFactory CTallowmereView::DefaultSyncServerFactory() {
    return [](handheld::SyncServerOptions options) {
        return std::make_unique<handheld::CHandheldSyncServer>(std::move(options));
    };
}

void CTallowmereView::AttachSync() {
    if (adapter_)
        return;
    adapter_ = std::make_unique<SyncEventsAdapter>();
    receiver_ = std::make_unique<SyncEventsReceiver>(*adapter_);
    adapter_->Attach(*receiver_);
    SyncEventsReceiver::ViewHooks hooks;
    hooks.userSynced = [this](const std::string& folder, bool created) {
        NotifySyncUser(folder, created);
    };
    hooks.reloadRequested = [this] { ReloadData(); };
    hooks.refusedWhileBusy = [this] { TellSyncRefusedWhileBusy(); };
    hooks.refusedForUserLimit = [this] { TellSyncUserLimit(); };
    hooks.wrongPasswordRefused = [this](const QString& user) { TellWrongPasswordRefused(user); };
    receiver_->SetViewHooks(std::move(hooks));
}

bool CTallowmereView::StartSync(const SyncServerFactory& factory,
                                handheld::SyncServerOptions options) {
    StopSync();
    if (!factory)
        return false;
    AttachSync();
    options.events = adapter_.get();
    options.users = &app_.GetUsers();
    options.usersMutex = &app_.UsersMutex();
    options.currentUserFolder = [app = &app_] { return app->CurrentUserFolder(); };
    server_ = factory(std::move(options));
    if (!server_)
        return false;
    app_.SetSyncServer(server_.get());
    const bool discovery = server_->StartDiscoveryThread();
    const bool listener = server_->StartListenerThread();
    return discovery && listener;
}

void CTallowmereView::StopSync() {
    if (!server_)
        return;
    app_.SetSyncServer(nullptr);
    // Stopped and joined before the adapter it calls can go.
    server_->DeleteThreads();
    server_.reset();
}

// A run's notice goes over whatever window is modal (the edit that held
// the sync off, say), else over the view.
void CTallowmereView::TellAfterSync(const MessageRequest& message) {
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr && isVisible())
        parent = this;
    ServiceMessages messages(parent);
    messages.Show(message);
}

void CTallowmereView::TellSyncRefusedWhileBusy() {
    TellAfterSync(StringMessage(kStringSyncRefusedWhileBusy, {}, Buttons::kOk, Icon::kWarning));
}

void CTallowmereView::TellSyncUserLimit() {
    if (userLimitTold_)
        return;
    userLimitTold_ = true;
    TellAfterSync(StringMessage(kStringSyncUserLimit, {std::int64_t{kMaxMenuUsers}}, Buttons::kOk,
                                Icon::kWarning));
}

void CTallowmereView::TellWrongPasswordRefused(const QString& userName) {
    TellAfterSync(StringMessage(kStringWrongPasswordRefused, {userName.toStdString()}, Buttons::kOk,
                                Icon::kWarning));
}

void CTallowmereView::NotifySyncUser(const std::string& folderName, bool) {
    // The wizard has heard from the receiver already; the title follows a
    // rename of the current user.
    bool current = false;
    if (user_ != nullptr) {
        const std::lock_guard lock(app_.UsersMutex());
        current = user_->GetFolderName() == folderName;
    }
    if (current)
        SetTitle();
}

}  // namespace tallowmere::ui
