/*
 * Turns process signals into bytes on a pipe for the event loop. The handler saves errno, calls an
 * optional immediate callback, writes the signal number as one byte to the non-blocking write end,
 * and restores errno. Install is allowed once per process because the handler reads process-wide
 * atomics. The destructor restores the earlier handlers and clears those atomics, and Drain reads
 * the bytes back in arrival order.
 */
#include "ui/logic/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tallowmere::ui {

namespace {

// The write end the handler uses; -1 when no pipe is installed.
std::atomic<int> g_writeFd{-1};
// The handler reads these atomics, so they must not rely on a lock that the interrupted thread
// could hold.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<void (*)()> g_alsoAtOnce{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free);

extern "C" void OnSignal(int signal) {
    // Saved and restored so the interrupted code never sees errno changed by the write.
    const int saved = errno;
    if (void (*also)() = g_alsoAtOnce.load())
        also();
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        // A full pipe already holds a wake-up; losing this byte loses nothing.
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

std::unique_ptr<SignalPipe> SignalPipe::Install(std::initializer_list<int> numbers,
                                                void (*alsoAtOnce)()) {
    // A write end already set means another pipe is live; a second one would take over the
    // handler.
    if (g_writeFd.load() >= 0)
        return nullptr;
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return nullptr;
    std::unique_ptr<SignalPipe> pipe(new SignalPipe());
    pipe->readFd_ = fds[0];
    pipe->writeFd_ = fds[1];
    // Both atomics are set before any handler is installed, so the first signal already finds the
    // pipe.
    g_alsoAtOnce.store(alsoAtOnce);
    g_writeFd.store(fds[1]);
    for (int signal : numbers) {
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted calls go on: the loop acts on the byte, not on EINTR.
        action.sa_flags = SA_RESTART;
        struct sigaction previous {};
        // Only handlers that were actually replaced are recorded for the destructor to put back.
        if (sigaction(signal, &action, &previous) == 0)
            pipe->previous_.emplace_back(signal, previous);
    }
    return pipe;
}

SignalPipe::~SignalPipe() {
    // Restored in reverse, so a signal listed twice ends with the handler it had before Install.
    for (auto it = previous_.rbegin(); it != previous_.rend(); ++it)
        sigaction(it->first, &it->second, nullptr);
    g_writeFd.store(-1);
    g_alsoAtOnce.store(nullptr);
    close(readFd_);
    close(writeFd_);
}

std::vector<int> SignalPipe::Drain() {
    std::vector<int> signals;
    unsigned char buffer[64];
    while (true) {
        // The read end is non-blocking, so the loop ends on an empty pipe (EAGAIN) or end of file;
        // only EINTR retries.
        const ssize_t n = read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            signals.insert(signals.end(), buffer, buffer + n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    return signals;
}

}  // namespace tallowmere::ui
