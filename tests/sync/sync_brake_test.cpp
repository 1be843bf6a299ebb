#include "sync/sync_brake.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace tallowmere::handheld {
namespace {

using namespace std::chrono_literals;
using Admission = CSyncBrake::Admission;

struct ManualClock {
    CSyncBrake::Clock::time_point now{};
    CSyncBrake::Now Now() {
        return [this] { return now; };
    }
};

constexpr std::uint32_t kAddress = 0x0100007F;
constexpr std::uint32_t kOtherAddress = 0x0200007F;
constexpr std::uint32_t kOwnerAddress = 0x0300007F;

// The wait after the n-th wrong password in a row: it doubles from 1 s and
// stops at 60 s.
TEST(SyncBrake, TheWaitDoublesFromOneSecondUpToAMinute) {
    ManualClock clock;
    CSyncBrake brake(clock.Now());
    const std::chrono::milliseconds waits[] = {1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s};
    for (std::chrono::milliseconds wait : waits) {
        SCOPED_TRACE(wait.count());
        brake.Failed("KNOWN-1", kAddress);
        clock.now += wait - 1ms;
        EXPECT_EQ(Admission::kRefused, brake.Admit("KNOWN-1", kOtherAddress));
        EXPECT_TRUE(brake.AddressWaits(kAddress));
        clock.now += 1ms;
        EXPECT_EQ(Admission::kOpen, brake.Admit("KNOWN-1", kOtherAddress));
        EXPECT_FALSE(brake.AddressWaits(kAddress));
    }
}

TEST(SyncBrake, SerialsAndAddressesWaitApartAndASuccessForgetsBoth) {
    ManualClock clock;
    CSyncBrake brake(clock.Now());
    brake.Failed("KNOWN-1", kAddress);
    // Serials compare without ASCII case, as the users they name do.
    EXPECT_EQ(Admission::kRefused, brake.Admit("known-1", kOtherAddress));
    EXPECT_EQ(Admission::kOpen, brake.Admit("KNOWN-2", kAddress));
    EXPECT_FALSE(brake.AddressWaits(kOtherAddress));

    // A second failure from elsewhere: the serial's wait doubles, the new
    // address starts at one second.
    clock.now += 1s;
    brake.Failed("KNOWN-1", kOtherAddress);
    clock.now += 1500ms;
    EXPECT_EQ(Admission::kRefused, brake.Admit("KNOWN-1", kOtherAddress));
    EXPECT_FALSE(brake.AddressWaits(kOtherAddress));

    clock.now += 1s;
    brake.Succeeded("KNOWN-1", kOtherAddress, Admission::kOpen);
    brake.Failed("KNOWN-1", kOtherAddress);
    clock.now += 1s;
    EXPECT_EQ(Admission::kOpen, brake.Admit("KNOWN-1", kOtherAddress));
    EXPECT_FALSE(brake.AddressWaits(kOtherAddress));
}

// The owner's standing: the address of the serial's last completed sync
// passes the serial's wait until a wrong password comes from it, for any
// serial; a sync let through the wait leaves the wait running for others.
TEST(SyncBrake, TheLastGoodAddressPassesTheSerialsWaitUntilItFails) {
    enum Step { kGuess, kOwnerFails, kOwnerFailsOther, kOwnerSyncs, kOtherSyncs };
    constexpr std::uint32_t kStranger = 0x0B00007F;
    const struct {
        const char* what;
        std::vector<Step> steps;
        // Then, from the owner's address, the other one and a stranger.
        Admission owner, other, stranger;
    } cases[] = {
        {"a guess from elsewhere",
         {kGuess},
         Admission::kOwner,
         Admission::kRefused,
         Admission::kRefused},
        {"the owner's address failed since",
         {kGuess, kOwnerFails},
         Admission::kRefused,
         Admission::kRefused,
         Admission::kRefused},
        {"it failed for another serial",
         {kGuess, kOwnerFailsOther},
         Admission::kRefused,
         Admission::kRefused,
         Admission::kRefused},
        {"the owner synced inside the wait",
         {kGuess, kOwnerSyncs, kGuess},
         Admission::kOwner,
         Admission::kRefused,
         Admission::kRefused},
        {"it failed, then synced after the wait",
         {kGuess, kOwnerFails, kOwnerSyncs, kGuess},
         Admission::kOwner,
         Admission::kRefused,
         Admission::kRefused},
        {"another address synced last",
         {kOtherSyncs, kGuess},
         Admission::kRefused,
         Admission::kOwner,
         Admission::kRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ManualClock clock;
        CSyncBrake brake(clock.Now());
        brake.Succeeded("KNOWN-1", kOwnerAddress, Admission::kOpen);
        std::uint32_t guesser = 0x0A00007F;
        for (Step step : c.steps) {
            clock.now += 10ms;
            switch (step) {
                case kGuess:
                    brake.Failed("KNOWN-1", guesser += 0x01000000);
                    break;
                case kOwnerFails:
                    brake.Failed("KNOWN-1", kOwnerAddress);
                    break;
                case kOwnerFailsOther:
                    brake.Failed("OTHER-2", kOwnerAddress);
                    break;
                case kOwnerSyncs:
                    // As the server lets it: once no wait holds it.
                    while (brake.AddressWaits(kOwnerAddress) ||
                           brake.Admit("KNOWN-1", kOwnerAddress) == Admission::kRefused)
                        clock.now += 100ms;
                    brake.Succeeded("KNOWN-1", kOwnerAddress,
                                    brake.Admit("KNOWN-1", kOwnerAddress));
                    break;
                case kOtherSyncs:
                    brake.Succeeded("KNOWN-1", kOtherAddress, Admission::kOpen);
                    break;
            }
        }
        clock.now += 10ms;
        EXPECT_EQ(c.owner, brake.Admit("KNOWN-1", kOwnerAddress));
        EXPECT_EQ(c.other, brake.Admit("KNOWN-1", kOtherAddress));
        EXPECT_EQ(c.stranger, brake.Admit("KNOWN-1", kStranger));
    }
}

// The desktop is told of the first wrong password since the phone last
// synced, whichever way that sync was let in.
TEST(SyncBrake, OnlyTheFirstWrongPasswordSinceASyncIsTold) {
    ManualClock clock;
    CSyncBrake brake(clock.Now());
    EXPECT_TRUE(brake.Failed("KNOWN-1", kAddress));
    EXPECT_FALSE(brake.Failed("known-1", kOtherAddress));
    EXPECT_TRUE(brake.Failed("KNOWN-2", kAddress));
    brake.Succeeded("KNOWN-1", kOwnerAddress, Admission::kOwner);
    EXPECT_TRUE(brake.Failed("KNOWN-1", kAddress));
    EXPECT_FALSE(brake.Failed("KNOWN-1", kAddress));
    EXPECT_FALSE(brake.Failed("KNOWN-2", kOtherAddress));
}

}  // namespace
}  // namespace tallowmere::handheld
