/*
 * Sets up and tears down the desktop sync server. The constructor settles the folders and the
 * default sync mode, and clears what an earlier run left behind. The Start methods bind a socket
 * and then spawn their threads, and DeleteThreads stops and joins them. stop_ and the wake pipe
 * are the shared stop signal that every thread's waits watch. EnterSession and LeaveSession
 * publish the running session's SQLite budget under sessionMutex_ so that DeleteThreads can cancel
 * it.
 */
#include "sync/sync_server.h"

#include <utility>

#include "model/paths.h"
#include "model/platform_mgr.h"
#include "model/users.h"
#include "sync/incoming_database.h"
#include "sync/pending_users.h"
#include "sync/sqlite_budget.h"
#include "sync/sync_mode.h"
#include "sync/user_backup.h"

namespace tallowmere::handheld {

CHandheldSyncServer::CHandheldSyncServer(SyncServerOptions options)
    : options_(std::move(options)),
      queue_(CSessionQueue::Limits{options_.maxConnections, options_.maxIncomingBytes}),
      brake_(options_.brakeClock) {
    if (!options_.mergeRunner)
        options_.mergeRunner = DefaultMergeRunner();
    incomingFolder_ = options_.databaseFolder;
    // Without a root the files would land at "/": no sync server then.
    if (std::string root; incomingFolder_.empty() && Platform::GetRootDir(kProductWord, root))
        incomingFolder_ = IncomingFolderBeside(root);
    backupFolder_ = options_.backupFolder.empty() ? DefaultBackupFolder() : options_.backupFolder;
    LoadDefaultSyncMode();
    RemoveIncomingFiles(incomingFolder_);
    // Left empty when there is no users mutex, so the clean-up then runs without a lock.
    std::unique_lock<std::mutex> lock;
    if (options_.usersMutex != nullptr)
        lock = std::unique_lock(*options_.usersMutex);
    RemovePendingUsers(options_.users);
}

CHandheldSyncServer::~CHandheldSyncServer() {
    DeleteThreads();
}

bool CHandheldSyncServer::StartDiscoveryThread() {
    if (discoveryThread_.joinable() || !wake_.Valid())
        return false;
    discoverySocket_ = platform::OpenUdpSocket(options_.bindAddress, options_.discoveryPort);
    if (!discoverySocket_.Valid())
        return false;
    // With port 0 in the options, this reads back the port the system picked.
    discoveryPort_ = platform::LocalPort(discoverySocket_);
    // Reset so that a server stopped by DeleteThreads can start again.
    stop_ = false;
    discoveryThread_ = std::thread([this] { DiscoveryThreadProc(); });
    return true;
}

bool CHandheldSyncServer::StartListenerThread() {
    if (listenerThread_.joinable() || !wake_.Valid() || incomingFolder_.empty() ||
        CreateDirectoryPath(incomingFolder_) != 0)
        return false;
    listenSocket_ = platform::OpenTcpListener(options_.bindAddress, options_.syncPort);
    if (!listenSocket_.Valid())
        return false;
    syncPort_ = platform::LocalPort(listenSocket_);
    stop_ = false;
    queue_.Start();
    sessionThread_ = std::thread([this] { SessionThreadProc(); });
    listenerThread_ = std::thread([this] { ListenerThreadProc(); });
    return true;
}

void CHandheldSyncServer::EnterSession(CSqliteBudget& budget) {
    std::lock_guard lock(sessionMutex_);
    sessionBudget_ = &budget;
    // A session that enters after stop_ was set is cancelled here, since DeleteThreads may already
    // have checked sessionBudget_.
    if (stop_)
        budget.Cancel();
}

void CHandheldSyncServer::LeaveSession() {
    std::lock_guard lock(sessionMutex_);
    sessionBudget_ = nullptr;
}

void CHandheldSyncServer::DeleteThreads() {
    stop_ = true;
    // The wake pipe stays readable until drained: every wait of the threads
    // and of a running session ends at once.
    wake_.Signal();
    queue_.Stop();
    {
        // Under the same mutex as LeaveSession, so a budget is never cancelled after its session
        // has cleared the pointer.
        std::lock_guard lock(sessionMutex_);
        if (sessionBudget_ != nullptr)
            sessionBudget_->Cancel();
    }
    if (discoveryThread_.joinable())
        discoveryThread_.join();
    // The listener is joined before JoinUploads(true), because it is the thread that adds to
    // uploads_.
    if (listenerThread_.joinable())
        listenerThread_.join();
    JoinUploads(true);
    if (sessionThread_.joinable())
        sessionThread_.join();
    // Drained only once every thread has ended, so a later start does not find the pipe still
    // readable.
    wake_.Drain();
    discoverySocket_.Close();
    listenSocket_.Close();
    discoveryPort_ = 0;
    syncPort_ = 0;
}

}  // namespace tallowmere::handheld
