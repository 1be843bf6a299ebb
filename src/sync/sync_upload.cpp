// The first part of every connection, on a thread of its own beside the
// others: the greeting, the handheld's first word and its database, received
// into a file of the connection's own. None of it reaches the desktop
// window: a peer becomes a sync only once its database is whole and its
// device has been accepted.
#include <utility>

#include "sync/sync_server.h"
#include "sync/sync_words.h"

namespace tallowmere::handheld {

void CHandheldSyncServer::UploadThreadProc(Upload& upload) {
    const auto deadline = CSyncLink::Clock::now() + options_.sessionDeadline;
    CSyncLink link(upload.socket.Fd(), options_.idleTimeout, deadline, wake_.ReadFd());
    CSessionQueue::Waiting waiting;
    waiting.database = CIncomingDatabase(incomingFolder_);
    bool arrived = false;
    if (link.SendText(kWordSendDatabase) &&
        link.ReceiveText(kMaxWordBytes, options_.firstWordTimeout) == kWordFileSend) {
        queue_.Greeted(upload.ticket);
        const SizeGate room = [&](std::uint64_t size) {
            return queue_.Reserve(upload.ticket, size);
        };
        arrived = link.SendText(kWordOk) &&
                  ReceiveFile(link, waiting.database.Path(), options_.transfer, room) &&
                  link.ReceiveAck(kAckBytes);
    }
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

}  // namespace tallowmere::handheld
