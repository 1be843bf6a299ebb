/*
 * Keeps per-serial and per-address backoff windows behind one mutex. Failed grows both windows and
 * strips the address of owner standing on every serial. Succeeded clears the address window and
 * records the address as the serial's good one. Admit and AddressWaits compare the injected clock
 * with the stored deadlines. Both maps are capped by evicting the entry whose deadline comes
 * earliest.
 */
#include "sync/sync_brake.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace tallowmere::handheld {
namespace {

// Only the bytes A–Z are lowered; every other byte, including non-ASCII ones, stays as it is.
std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

CSyncBrake::CSyncBrake(Now now) : now_(std::move(now)) {
    if (!now_)
        now_ = [] { return Clock::now(); };
}

std::chrono::milliseconds CSyncBrake::WaitAfter(int failures) {
    if (failures <= 0)
        return std::chrono::milliseconds(0);
    auto wait = kFirstWait;
    // Doubles from 1000 ms and stops once 60000 ms is reached, so a large count cannot overflow.
    // With 7 failures the wait reaches 64000 ms, which is capped to 60000.
    for (int i = 1; i < failures && wait < kLongestWait; ++i)
        wait *= 2;
    return std::min(wait, kLongestWait);
}

template <class Value, class Key>
Value& CSyncBrake::Insert(std::map<Key, Value>& entries, const Key& key) {
    const auto until = [](const Value& v) {
        if constexpr (std::is_same_v<Value, Serial>)
            return v.wait.until;
        else
            return v.until;
    };
    // Eviction happens only for a new key once the map is full; an existing key is returned
    // without removing anything.
    if (entries.find(key) == entries.end() && entries.size() >= kMaxEntries) {
        auto victim = std::min_element(
            entries.begin(), entries.end(),
            [&](const auto& a, const auto& b) { return until(a.second) < until(b.second); });
        entries.erase(victim);
    }
    return entries[key];
}

void CSyncBrake::Fail(Entry& entry, Clock::time_point now) {
    ++entry.failures;
    entry.until = now + WaitAfter(entry.failures);
}

CSyncBrake::Admission CSyncBrake::Admit(std::string_view serial, std::uint32_t address) const {
    std::lock_guard lock(mutex_);
    const auto it = serials_.find(FoldAscii(serial));
    // An unknown serial, or one whose wait has passed, is open to every address.
    if (it == serials_.end() || now_() >= it->second.wait.until)
        return Admission::kOpen;
    return it->second.goodAddress == address ? Admission::kOwner : Admission::kRefused;
}

bool CSyncBrake::AddressWaits(std::uint32_t address) const {
    std::lock_guard lock(mutex_);
    const auto it = addresses_.find(address);
    return it != addresses_.end() && now_() < it->second.until;
}

bool CSyncBrake::Failed(std::string_view serial, std::uint32_t address) {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = now_();
    // Whoever else uses this address now, it has lost the owner's standing
    // for every serial.
    for (auto& [key, entry] : serials_) {
        if (entry.goodAddress == address)
            entry.goodAddress.reset();
    }
    Serial& entry = Insert(serials_, FoldAscii(serial));
    Fail(entry.wait, now);
    Fail(Insert(addresses_, address), now);
    // Returns true only when told was false before, so the desktop hears of the first failure
    // only, until Succeeded resets it.
    return !std::exchange(entry.told, true);
}

void CSyncBrake::Succeeded(std::string_view serial, std::uint32_t address, Admission admitted) {
    std::lock_guard lock(mutex_);
    addresses_.erase(address);
    Serial& entry = Insert(serials_, FoldAscii(serial));
    // An owner admitted inside the wait leaves the failure count and deadline untouched.
    if (admitted != Admission::kOwner)
        entry.wait = Entry{};
    entry.goodAddress = address;
    entry.told = false;
}

}  // namespace tallowmere::handheld
