#pragma once
// The server's connections from accept to the end of their sync session.
// Each first receives its handheld's database, side by side with the
// others; only one whose database has arrived whole waits for the session,
// which runs for one connection at a time. No peer may keep the others out:
// - a source address has at most one connection in hand: a newer one takes
//   the place of its address's upload or waiting database, and one that
//   comes while its address's session runs is closed;
// - at most maxConnections upload or wait; at that bound a new connection
//   takes the place of the oldest upload that has not yet said its first
//   word, or is closed when there is none;
// - the databases being received, waiting and in the running session take
//   at most maxBytes together, counted by the sizes their senders announce.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <mutex>
#include <optional>

#include "platform/socket.h"
#include "sync/incoming_database.h"

namespace tallowmere::handheld {

class CSessionQueue {
  public:
    struct Limits {
        std::size_t maxConnections = 16;
        std::uint64_t maxBytes = 512u * 1024 * 1024;
    };

    // A connection whose database has arrived whole.
    struct Waiting {
        platform::Socket socket;
        // IPv4, network byte order.
        std::uint32_t address = 0;
        CIncomingDatabase database;
        // The end of the whole conversation, counted from the accept.
        std::chrono::steady_clock::time_point deadline;
    };

    // Names one connection in hand; 0 is none.
    using Ticket = std::uint64_t;

    explicit CSessionQueue(Limits limits);

    // A new connection on fd, which stays open until Dropped or Arrived.
    // 0 when it is to be closed unheard. May end another connection: an
    // upload it replaces has its socket shut down.
    Ticket Admit(std::uint32_t address, int fd);
    // The peer has said its first word: no newcomer takes its place for
    // want of room.
    void Greeted(Ticket ticket);
    // Room for a database of this size; false when the bytes in hand would
    // pass the bound, or the connection has been replaced.
    bool Reserve(Ticket ticket, std::uint64_t bytes);
    // The database has arrived whole: the connection waits for its session
    // and waiting is moved from. False (waiting untouched) when the
    // connection has been replaced or the queue stopped.
    bool Arrived(Ticket ticket, Waiting& waiting);
    // The upload ended without its database: its room is free.
    void Dropped(Ticket ticket);

    // The next connection to serve, oldest arrival first, waiting until one
    // comes; nothing once stopped. Its address and bytes count as running
    // until Done (which may come more than once).
    std::optional<Waiting> Next();
    void Done();
    // Ends the waits of Next, closes every waiting connection and forgets
    // the uploads (their Arrived fails; the caller ends their waits); Start
    // takes connections again.
    void Stop();
    void Start();

  private:
    struct Entry {
        Ticket ticket = 0;
        std::uint32_t address = 0;
        // The upload's socket, until its database arrives.
        int fd = -1;
        bool greeted = false;
        std::uint64_t bytes = 0;
        std::optional<Waiting> waiting;
    };
    using Entries = std::list<Entry>;

    Entries::iterator Find(Ticket ticket);
    // Takes the entry out; a waiting connection goes to ended (closed once
    // the lock is released), an upload has its socket shut down.
    void End(Entries::iterator entry, std::deque<Waiting>& ended);
    std::uint64_t BytesInHand() const;

    Limits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // In the order they came.
    Entries entries_;
    // The tickets of the waiting ones, in the order their databases arrived.
    std::deque<Ticket> arrived_;
    Ticket lastTicket_ = 0;
    std::optional<std::uint32_t> running_;
    std::uint64_t runningBytes_ = 0;
    bool stopped_ = false;
};

}  // namespace tallowmere::handheld
