#pragma once
// What a sync run tells the desktop window, one call per notice, each
// payload by value. The calls come on the sync thread; the window hands
// them to its own thread through one queue, which keeps their order.
#include <string>

namespace tallowmere::handheld {

class MSyncEvents {
  public:
    virtual ~MSyncEvents() = default;
    // A run has started: the device's database has arrived whole and the
    // device is accepted (its password matched, or it is a new device). The
    // progress window opens. Before it a session makes no status, title or
    // user notice.
    virtual void OnSyncStarted() = 0;
    // One status line ("Starting Sync...", ...).
    virtual void OnSyncStatus(std::string text) = 0;
    // The device is known: "Synchronizing with <name>" and the mode this run
    // uses.
    virtual void OnSyncTitle(std::string text, int mode) = 0;
    // The desktop user being synced (its folder name), found or created.
    virtual void OnSyncUser(std::string folderName, bool created) = 0;
    // A user that a new device's first sync made is gone again (that sync
    // failed, or never ended): it leaves the users menu.
    virtual void OnSyncUserRemoved(std::string /*folderName*/) {}
    // The session is over; always its last call. A session refused before
    // its run started (the brake, an unusable database, a wrong password)
    // makes this call alone, with succeeded false. succeeded: the run
    // created or matched a user, merged, and the handheld took the merged
    // database back, so the merged files stay.
    virtual void OnSyncFinished(bool succeeded) = 0;
    // The synced user is the current one: reload the data set from disk.
    virtual void OnReloadData() = 0;
    // The desktop was editing the synced user's data for the whole wait for
    // its busy lock: nothing was merged, the handheld was told the merge
    // failed, and the run ends. Comes before OnSyncFinished.
    virtual void OnSyncDesktopBusy() {}
    // A new device was refused because the desktop has as many users as
    // its users menu holds; the handheld was told its data are unusable.
    // Comes before OnSyncFinished.
    virtual void OnSyncUserLimit() {}
    // A known phone's sync was refused for a wrong password, the first since
    // that phone last synced: the desktop tells its user (the user's name)
    // once. Comes before OnSyncFinished.
    virtual void OnWrongPasswordRefused(std::string /*userName*/) {}
};

}  // namespace tallowmere::handheld
