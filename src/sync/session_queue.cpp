/*
 * Tracks each connection from accept until its session is taken, under one mutex. Admit hands out
 * tickets, and the upload thread then calls Greeted, Reserve and either Arrived or Dropped.
 * Arrived moves the connection's Waiting into its entry and queues the ticket in arrived_. Next
 * takes the oldest arrival, marks its address and bytes as running, and Done clears them. End and
 * Stop collect the Waitings they remove in a local deque so that their sockets close only after
 * the lock is released.
 */
#include "sync/session_queue.h"

#include <algorithm>
#include <utility>

namespace tallowmere::handheld {

CSessionQueue::CSessionQueue(Limits limits) : limits_(limits) {}

CSessionQueue::Entries::iterator CSessionQueue::Find(Ticket ticket) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.ticket == ticket; });
}

// Removing a waiting entry also removes its ticket from arrived_, so Next never looks up a ticket
// whose entry is gone.
void CSessionQueue::End(Entries::iterator entry, std::deque<Waiting>& ended) {
    if (entry->waiting) {
        ended.push_back(std::move(*entry->waiting));
        arrived_.erase(std::remove(arrived_.begin(), arrived_.end(), entry->ticket),
                       arrived_.end());
    } else {
        // Its thread's next wait ends; the thread closes the socket only
        // after it has dropped its ticket, so the descriptor is still its.
        platform::ShutdownSocket(entry->fd);
    }
    entries_.erase(entry);
}

// Counts the announced sizes of every entry plus the running session's, which keeps counting until
// Done.
std::uint64_t CSessionQueue::BytesInHand() const {
    std::uint64_t bytes = runningBytes_;
    for (const Entry& e : entries_)
        bytes += e.bytes;
    return bytes;
}

CSessionQueue::Ticket CSessionQueue::Admit(std::uint32_t address, int fd) {
    // Declared before the lock so that its Waitings are destroyed after the mutex is unlocked.
    std::deque<Waiting> ended;
    std::lock_guard lock(mutex_);
    if (stopped_ || running_ == address)
        return 0;
    // The peer has given up on its older connection.
    auto same = std::find_if(entries_.begin(), entries_.end(),
                             [&](const Entry& e) { return e.address == address; });
    if (same != entries_.end()) {
        End(same, ended);
    } else if (entries_.size() >= limits_.maxConnections) {
        // entries_ is in arrival order, so this finds the oldest upload that has neither greeted
        // nor arrived.
        auto silent = std::find_if(entries_.begin(), entries_.end(),
                                   [](const Entry& e) { return !e.waiting && !e.greeted; });
        if (silent == entries_.end())
            return 0;
        End(silent, ended);
    }
    Entry entry;
    // Tickets start at 1, which keeps 0 free to mean a refusal.
    entry.ticket = ++lastTicket_;
    entry.address = address;
    entry.fd = fd;
    entries_.push_back(std::move(entry));
    return lastTicket_;
}

void CSessionQueue::Greeted(Ticket ticket) {
    std::lock_guard lock(mutex_);
    if (auto entry = Find(ticket); entry != entries_.end())
        entry->greeted = true;
}

bool CSessionQueue::Reserve(Ticket ticket, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    auto entry = Find(ticket);
    if (entry == entries_.end())
        return false;
    // The entry's own earlier reservation is subtracted, so reserving again replaces it rather
    // than adding to it.
    const std::uint64_t others = BytesInHand() - entry->bytes;
    // The check on bytes comes first so that maxBytes - bytes cannot wrap. With maxBytes 512 MiB,
    // others 500 MiB and bytes 20 MiB, 500 > 492 and the call refuses.
    if (bytes > limits_.maxBytes || others > limits_.maxBytes - bytes)
        return false;
    entry->bytes = bytes;
    return true;
}

bool CSessionQueue::Arrived(Ticket ticket, Waiting& waiting) {
    std::lock_guard lock(mutex_);
    auto entry = Find(ticket);
    if (stopped_ || entry == entries_.end())
        return false;
    entry->waiting = std::move(waiting);
    // The socket now belongs to the Waiting, so End must not shut down this descriptor.
    entry->fd = -1;
    arrived_.push_back(ticket);
    changed_.notify_all();
    return true;
}

void CSessionQueue::Dropped(Ticket ticket) {
    std::lock_guard lock(mutex_);
    // A waiting entry stays here; only Next or End removes it.
    if (auto entry = Find(ticket); entry != entries_.end() && !entry->waiting)
        entries_.erase(entry);
}

std::optional<CSessionQueue::Waiting> CSessionQueue::Next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !arrived_.empty(); });
    if (stopped_)
        return std::nullopt;
    // The front ticket's entry is still present, because End and Stop remove a ticket from
    // arrived_ together with its entry.
    auto entry = Find(arrived_.front());
    arrived_.pop_front();
    Waiting next = std::move(*entry->waiting);
    // Admit refuses this address until Done.
    running_ = entry->address;
    runningBytes_ = entry->bytes;
    entries_.erase(entry);
    return next;
}

void CSessionQueue::Done() {
    std::lock_guard lock(mutex_);
    running_.reset();
    runningBytes_ = 0;
}

void CSessionQueue::Stop() {
    std::deque<Waiting> ended;
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // The uploads' own waits end with the server's wake, and they say so
    // to their peers.
    for (Entry& e : entries_) {
        if (e.waiting)
            ended.push_back(std::move(*e.waiting));
    }
    entries_.clear();
    arrived_.clear();
    changed_.notify_all();
}

void CSessionQueue::Start() {
    std::lock_guard lock(mutex_);
    stopped_ = false;
}

}  // namespace tallowmere::handheld
