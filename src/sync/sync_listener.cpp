/*
 * Accepts sync connections, gives each its own upload thread, and runs the databases that have
 * arrived through sessions, one at a time, on a separate thread. The listener waits on both the
 * listen socket and the wake pipe, at most a second at a time, and each pass joins the uploads
 * that have finished. Upload records live in a std::list, so an upload thread's reference to its
 * element stays valid while the listener adds and erases others.
 */
#include <system_error>
#include <thread>
#include <utility>

#include "sync/sync_server.h"
#include "sync/sync_session.h"

namespace tallowmere::handheld {

void CHandheldSyncServer::ListenerThreadProc() {
    while (!stop_) {
        const auto ready =
            platform::WaitReadable(listenSocket_.Fd(), wake_.ReadFd(), std::chrono::seconds(1));
        // Reaped before the stop check, so finished threads are joined on every pass, timeouts
        // included.
        JoinUploads(false);
        if (ready == platform::WaitResult::kWoken || stop_)
            break;
        if (ready != platform::WaitResult::kReady)
            continue;
        sockaddr_in peer{};
        platform::Socket connection = platform::AcceptConnection(listenSocket_, &peer);
        if (!connection.Valid()) {
            // Out of descriptors, say: wait rather than spin.
            platform::WaitReadable(wake_.ReadFd(), -1, options_.acceptBackoff);
            continue;
        }
        // Taken while a session runs and other databases arrive, so no
        // peer can keep the rest out.
        StartUpload(std::move(connection), peer.sin_addr.s_addr);
    }
}

void CHandheldSyncServer::StartUpload(platform::Socket connection, std::uint32_t address) {
    const CSessionQueue::Ticket ticket = queue_.Admit(address, connection.Fd());
    if (ticket == 0)
        return;
    Upload& upload = uploads_.emplace_back();
    upload.ticket = ticket;
    upload.socket = std::move(connection);
    upload.address = address;
    try {
        // The lambda holds a reference to the list element, which stays in place until JoinUploads
        // erases it after the join.
        upload.thread = std::thread([this, &upload] { UploadThreadProc(upload); });
    } catch (const std::system_error&) {
        // No thread to be had: the connection goes unheard.
        queue_.Dropped(ticket);
        uploads_.pop_back();
    }
}

void CHandheldSyncServer::JoinUploads(bool all) {
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        // Without all, an upload still running is kept; its thread sets done as its last step.
        if (!all && !it->done) {
            ++it;
            continue;
        }
        if (it->thread.joinable())
            it->thread.join();
        it = uploads_.erase(it);
    }
}

void CHandheldSyncServer::SessionThreadProc() {
    while (!stop_) {
        std::optional<CSessionQueue::Waiting> next = queue_.Next();
        if (!next)
            break;
        {
            CSyncSession session(*this, std::move(*next));
            session.Run();
        }
        queue_.Done();
    }
}

}  // namespace tallowmere::handheld
