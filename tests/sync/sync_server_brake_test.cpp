// The brake on password guessing as the server runs it, against guesses
// from ever new loopback addresses: the guesser gets no more tries than the
// serial's wait allows, the phone that last synced keeps syncing at once
// (until a wrong password comes from its address), and the desktop hears
// of the guessing once until the phone syncs again. The brake's clock moves
// only when told.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sync/trace_message.h"
#include "sync_server_fixture.h"

namespace tallowmere {
namespace {

using test::Failed;
using test::HandheldScript;
using test::kSuccessWords;
using test::SyncServerTest;
using Words = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr char kOwner[] = "127.0.0.1";
constexpr char kTold[] = "wrong password:Known phone";
constexpr std::string_view kComparedTrace = "sync: the password did not match";

class SyncBrakeServerTest : public SyncServerTest {
  protected:
    SyncBrakeServerTest() {
        handheld::SetTraceSink([this](std::string_view line) {
            const std::lock_guard lock(traceMutex_);
            if (line == kComparedTrace)
                ++comparedTraces_;
        });
    }
    ~SyncBrakeServerTest() override { handheld::SetTraceSink({}); }
    // Passwords compared and found wrong since the last call.
    int TakeCompared() {
        const std::lock_guard lock(traceMutex_);
        return std::exchange(comparedTraces_, 0);
    }

    // An address no run has used yet.
    std::string NewAddress() {
        ++addresses_;
        return "127.1." + std::to_string(addresses_ / 250) + "." +
               std::to_string(addresses_ % 250 + 1);
    }
    struct Run {
        Words words;
        // The password was compared, which a try the brake refuses never
        // has: the session's trace says so.
        bool compared = false;
        bool told = false;
    };
    Run SyncAndLook(const HandheldScript& script, const std::string& from) {
        Run run;
        run.words = Sync(script, from).words;
        for (const std::string& e : events_.Take())
            run.told = run.told || e == kTold;
        run.compared = TakeCompared() > 0;
        return run;
    }
    int addresses_ = 0;
    std::mutex traceMutex_;
    int comparedTraces_ = 0;
};

// Guess patterns from addresses that never synced, some with the owner's
// phone syncing in between from the address of its last sync. A brake on
// the serial alone compares a guess only once the wait of the one before
// has passed (1 s, doubling up to 60 s); the owner's syncs must change
// nothing of that, and each of them goes through.
TEST_F(SyncBrakeServerTest, RotatingAddressesGetNoMoreGuessesWhileTheOwnerSyncsAtOnce) {
    const struct {
        const char* what;
        std::chrono::milliseconds every;       // between bursts of guesses
        int burst;                             // guesses from as many addresses at once
        std::chrono::milliseconds ownerEvery;  // 0: the owner stays away
        std::chrono::seconds span;
        int compared;  // as the serial's wait alone allows
        int told;
    } patterns[] = {
        // 0, 1, 3, 7, 15, 31, 63, 123, 183 s
        {"one a second", 1s, 1, 0ms, 200s, 9, 1},
        // 0, 10, 20, 30, 40, 60, 100, 160 s
        {"one every ten seconds", 10s, 1, 0ms, 200s, 8, 1},
        // 0, 60, 120, 180 s
        {"ten at once every minute", 60s, 10, 0ms, 200s, 4, 1},
        // As the first; the desktop hears again after each owner's sync
        // that a compared guess followed: 7, 14, 28, 63, 119, 182 s.
        {"one a second while the owner syncs every 7 s", 1s, 1, 7000ms, 200s, 9, 7},
    };
    for (const auto& p : patterns) {
        SCOPED_TRACE(p.what);
        Start();
        // The owner's phone has synced from its address.
        ASSERT_EQ(kSuccessWords, SyncAndLook(Known(), kOwner).words);
        const HandheldScript guess = test::KnownScript("guess");
        int compared = 0, told = 0, ownerSyncs = 0;
        const std::chrono::milliseconds start = BrakeTime();
        std::chrono::milliseconds nextGuess = start + 500ms, nextOwner = start + p.ownerEvery;
        while (nextGuess < start + p.span) {
            const bool ownerFirst = p.ownerEvery.count() > 0 && nextOwner <= nextGuess;
            AdvanceBrakeClock((ownerFirst ? nextOwner : nextGuess) - BrakeTime());
            if (ownerFirst) {
                SCOPED_TRACE((BrakeTime() - start).count());
                EXPECT_EQ(kSuccessWords, SyncAndLook(Known(), kOwner).words);
                ++ownerSyncs;
                nextOwner += p.ownerEvery;
                continue;
            }
            for (int i = 0; i < p.burst; ++i) {
                const Run run = SyncAndLook(guess, NewAddress());
                EXPECT_EQ(Failed("00000001"), run.words);
                compared += run.compared ? 1 : 0;
                told += run.told ? 1 : 0;
            }
            nextGuess += p.every;
        }
        EXPECT_EQ(p.compared, compared);
        EXPECT_EQ(p.told, told);
        EXPECT_EQ(static_cast<std::size_t>(ownerSyncs + 1), merge_.calls.size());
        server_.reset();
        merge_.calls.clear();
        // The next pattern's serial starts afresh.
        AdvanceBrakeClock(1h);
    }
}

// The owner's standing is its address's: a new address of the owner waits
// as a stranger's does, a wrong password from the owner's address takes the
// standing away until the phone has synced outside the serial's wait, and
// the desktop hears once per run of wrong passwords.
TEST_F(SyncBrakeServerTest, TheOwnersAddressThatFailedSinceIsBraked) {
    Start();
    const HandheldScript right = Known(), wrong = test::KnownScript("guess");
    const struct {
        const char* what;
        std::chrono::milliseconds at;  // on the brake's clock
        const HandheldScript* script;
        std::string from;
        Words words;
        bool told;
    } steps[] = {
        {"the owner syncs", 0ms, &right, kOwner, kSuccessWords, false},
        {"a guess from elsewhere", 0ms, &wrong, NewAddress(), Failed("00000001"), true},
        {"the owner inside the serial's wait", 100ms, &right, kOwner, kSuccessWords, false},
        {"the owner from a new address", 200ms, &right, "127.0.0.2", Failed("00000001"), false},
        // The owner has synced since the last one the desktop heard of.
        {"a guess once the wait is over", 1000ms, &wrong, NewAddress(), Failed("00000001"), true},
        {"a wrong password from the owner's address", 1100ms, &wrong, kOwner, Failed("00000001"),
         false},
        {"the owner once its address's wait is over", 2500ms, &right, kOwner, Failed("00000001"),
         false},
        {"the owner once the serial's wait is over", 5100ms, &right, kOwner, kSuccessWords, false},
        {"a guess after that sync", 5100ms, &wrong, NewAddress(), Failed("00000001"), true},
        {"the owner inside the new wait", 5200ms, &right, kOwner, kSuccessWords, false},
        {"another guess inside it", 5300ms, &wrong, NewAddress(), Failed("00000001"), false},
    };
    std::size_t synced = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        AdvanceBrakeClock(step.at - BrakeTime());
        const Run run = SyncAndLook(*step.script, step.from);
        EXPECT_EQ(step.words, run.words);
        EXPECT_EQ(step.told, run.told);
        synced += step.words == kSuccessWords ? 1 : 0;
        EXPECT_EQ(synced, merge_.calls.size());
    }
}

}  // namespace
}  // namespace tallowmere
