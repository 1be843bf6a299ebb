#pragma once
// The brake on password guessing: after a wrong password, a device serial
// and, apart from it, a source address are refused until a wait has passed.
// The wait is 1 s after the first failure and doubles with each further
// one, up to 60 s. The serial's wait does not hold the owner's phone back:
// the address of the serial's last completed sync is let through it, until
// a wrong password comes from that address. Nothing sleeps: a refused
// session ends at once. The waits live in memory only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::handheld {

class CSyncBrake {
  public:
    using Clock = std::chrono::steady_clock;
    // The monotonic time; empty: the steady clock.
    using Now = std::function<Clock::time_point()>;

    static constexpr std::chrono::milliseconds kFirstWait{1000};
    static constexpr std::chrono::milliseconds kLongestWait{60000};

    // How a device may go on to have its password compared.
    enum class Admission {
        kRefused,  // inside the serial's wait
        kOpen,     // the serial has no wait running
        kOwner,    // inside the wait, from the address of its last good sync
    };

    explicit CSyncBrake(Now now = {});

    // Serials compare without ASCII case, as user look-ups do.
    Admission Admit(std::string_view serial, std::uint32_t address) const;
    // True while the address is inside its own wait.
    bool AddressWaits(std::uint32_t address) const;
    // A wrong password from this device and address: both waits grow, and
    // the address stops being any serial's good one. True for the first
    // since the serial last synced: the desktop hears of that one.
    bool Failed(std::string_view serial, std::uint32_t address);
    // A completed sync: the address's wait ends and it becomes the serial's
    // good address. The serial's wait ends only when the sync was admitted
    // outside it: a sync let through it must not give other addresses
    // their guesses back sooner.
    void Succeeded(std::string_view serial, std::uint32_t address, Admission admitted);

    // The wait after this many failures in a row.
    static std::chrono::milliseconds WaitAfter(int failures);

  private:
    struct Entry {
        int failures = 0;
        Clock::time_point until;
    };
    struct Serial {
        Entry wait;
        // The address of the last completed sync, while no wrong password
        // has come from it since.
        std::optional<std::uint32_t> goodAddress;
        // The desktop has heard of a wrong password since the last sync.
        bool told = false;
    };
    template <class Value, class Key>
    Value& Insert(std::map<Key, Value>& entries, const Key& key);
    static void Fail(Entry& entry, Clock::time_point now);

    // Beyond this many serials or addresses the one whose wait ends first
    // is forgotten, so a flood of sources cannot fill the memory.
    static constexpr std::size_t kMaxEntries = 4096;
    Now now_;
    // Sessions and uploads may ask from their own threads.
    mutable std::mutex mutex_;
    std::map<std::string, Serial> serials_;
    std::map<std::uint32_t, Entry> addresses_;
};

}  // namespace tallowmere::handheld
