// The first part of every connection, on a thread of its own beside the
// others: the greeting, the handheld's first word and its database, received
// into a file of the connection's own. None of it reaches the desktop
// window: a peer becomes a sync only once its database is whole and its
// device has been accepted.
#include <utility>

#include "model/paths.h"
#include "sync/sync_server.h"
#include "sync/sync_session.h"
#include "sync/sync_words.h"

namespace tallowmere::handheld {

bool CHandheldSyncServer::ReceiveUpload(CSyncLink& link, const std::string& path,
                                        const std::function<void()>& greeted,
                                        const SizeGate& room) const {
    if (!link.SendText(kWordSendDatabase) ||
        link.ReceiveText(kMaxWordBytes, options_.firstWordTimeout) != kWordFileSend)
        return false;
    greeted();
    return link.SendText(kWordOk) && ReceiveFile(link, path, options_.transfer, room) &&
           link.ReceiveAck(kAckBytes);
}

void CHandheldSyncServer::UploadThreadProc(Upload& upload) {
    const auto deadline = CSyncLink::Clock::now() + options_.sessionDeadline;
    CSyncLink link(upload.socket.Fd(), options_.idleTimeout, deadline, wake_.ReadFd());
    CSessionQueue::Waiting waiting;
    waiting.database = CIncomingDatabase(incomingFolder_);
    bool arrived = ReceiveUpload(
        link, waiting.database.Path(), [&] { queue_.Greeted(upload.ticket); },
        [&](std::uint64_t size) { return queue_.Reserve(upload.ticket, size); });
    if (arrived) {
        waiting.socket = std::move(upload.socket);
        waiting.address = upload.address;
        waiting.deadline = deadline;
        arrived = queue_.Arrived(upload.ticket, waiting);
        if (!arrived)
            upload.socket = std::move(waiting.socket);
    }
    if (!arrived) {
        // Forgotten before the socket closes, and gone before the peer
        // hears the end.
        queue_.Dropped(upload.ticket);
        waiting.database.Remove();
        link.SendText(kWordEnd);
        platform::ShutdownSocket(upload.socket.Fd());
        upload.socket.Close();
    }
    upload.done = true;
}

void CHandheldSyncServer::Serve(platform::Socket connection, std::uint32_t address) {
    CreateDirectoryPath(incomingFolder_);
    const auto deadline = CSyncLink::Clock::now() + options_.sessionDeadline;
    CSyncLink link(connection.Fd(), options_.idleTimeout, deadline, wake_.ReadFd());
    CSessionQueue::Waiting waiting;
    waiting.database = CIncomingDatabase(incomingFolder_);
    if (!ReceiveUpload(link, waiting.database.Path(), [] {}, {})) {
        waiting.database.Remove();
        link.SendText(kWordEnd);
        platform::ShutdownSocket(connection.Fd());
        return;
    }
    waiting.socket = std::move(connection);
    waiting.address = address;
    waiting.deadline = deadline;
    CSyncSession(*this, std::move(waiting)).Run();
}

}  // namespace tallowmere::handheld
