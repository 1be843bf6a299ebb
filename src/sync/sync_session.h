#pragma once
// One sync run on a connection whose database has arrived whole, to
// "EndConnection". The window hears of it only once the device has been
// accepted: its password matched, or it is a new device. Every path ends the
// same way: the received database is deleted and the window hears the
// session has finished; every failure after the backup puts the user's
// folder back as it was, and removes the user a new device's run made.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/socket.h"
#include "sync/incoming_database.h"
#include "sync/session_queue.h"
#include "sync/sqlite_budget.h"
#include "sync/sync_brake.h"
#include "sync/sync_link.h"
#include "sync/user_backup.h"

namespace tallowmere {
class CUserItem;
}

namespace tallowmere::handheld {

class CHandheldSyncServer;
struct DeviceSettings;

class CSyncSession {
  public:
    CSyncSession(CHandheldSyncServer& server, CSessionQueue::Waiting arrived);
    ~CSyncSession();
    CSyncSession(const CSyncSession&) = delete;
    CSyncSession& operator=(const CSyncSession&) = delete;
    void Run();

  private:
    // The steps before the merge; false when the run goes straight to its
    // end.
    bool AddressMayTry();
    bool ReadDevice();
    // A known device's password matches; nothing is changed.
    bool PasswordMatches();
    // The device is accepted: the window opens.
    void Started();
    bool FindOrCreateUser();
    // The merge and the send-back, with the busy lock held; true when the
    // handheld took the merged database back and the merged files stay.
    bool MergeAndSendBack();
    void Finish(bool succeeded);

    void Status(std::string_view text);
    // "SyncFailed" and its code, each followed by an acknowledgement.
    void SendFailure(std::string_view status, std::string_view code);
    // A wrong password for the user of this name: it feeds the brake.
    void RefusePassword(const std::string& userName);
    // The brake's answer: the password-mismatch words, nothing compared.
    void RefuseWhileWaiting();
    void RestoreBackup();
    // Undoes the user this run made, then tells the window.
    void RemoveCreatedUser();
    void UserRemoved(const std::string& folderName);

    CHandheldSyncServer& server_;
    platform::Socket socket_;
    CIncomingDatabase database_;
    CSyncLink link_;
    // IPv4, network byte order.
    std::uint32_t peerAddress_;
    // The window has heard of the run.
    bool started_ = false;
    CSqliteBudget budget_;
    // The device's user is the program's current user: its desktop edits
    // wait for the sync.
    bool syncsCurrentUser_ = false;
    std::string deviceName_;
    std::string deviceSerial_;
    std::string deviceCrib_;
    CSyncBrake::Admission admission_ = CSyncBrake::Admission::kRefused;
    CUserItem* user_ = nullptr;
    bool newDevice_ = false;
    // This run made user_, which stays only once the send-back is done.
    bool createdUser_ = false;
    int mode_ = 0;
    std::string userFolderName_;
    std::string dataFolder_;
    CUserBackup backup_;
};

}  // namespace tallowmere::handheld
