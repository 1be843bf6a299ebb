// What keeps one peer from holding the sync server: the brake on password
// guessing, per serial and per source address, and the limits on the
// connections in hand, silent first words and trickling transfers. Peers
// speak from several loopback addresses.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_mutex.h"
#include "sync_server_fixture.h"

namespace tallowmere {
namespace {

namespace hh = handheld;
using test::Failed;
using test::FakeHandheld;
using test::HandheldDatabase;
using test::HandheldResult;
using test::HandheldScript;
using test::kSuccessWords;
using test::SyncServerTest;
using Words = std::vector<std::string>;
using namespace std::chrono_literals;

TEST_F(SyncServerTest, AWrongPasswordHoldsTheSerialAndTheAddressOffForAGrowingWait) {
    users_.AddPhoneUser("Second phone", "SECOND-1");
    SetPrefPasswordCrib("SECOND-1", hh::CribFromText("second crib"));
    Start();
    const HandheldScript wrong = test::KnownScript("guess"), right = Known();
    HandheldScript second;
    second.database = HandheldDatabase("Second phone", "SECOND-1", "second crib");
    const struct {
        const char* what;
        std::chrono::milliseconds after;  // on the brake's clock, since the step before
        const HandheldScript* script;
        const char* from;
        Words words;
    } steps[] = {
        {"a wrong password", 0ms, &wrong, "127.0.0.2", Failed("00000001")},
        {"the right one inside the serial's wait", 500ms, &right, "127.0.0.3", Failed("00000001")},
        {"another serial inside the address's wait", 0ms, &second, "127.0.0.2", Failed("00000001")},
        {"another serial from elsewhere", 0ms, &second, "127.0.0.4", kSuccessWords},
        {"a second wrong password once the wait is over", 500ms, &wrong, "127.0.0.2",
         Failed("00000001")},
        {"the right one inside the doubled wait", 1900ms, &right, "127.0.0.3", Failed("00000001")},
        {"the right one after it", 100ms, &right, "127.0.0.3", kSuccessWords},
        {"a wrong password after the success", 0ms, &wrong, "127.0.0.3", Failed("00000001")},
        {"the right one a second later: the wait started afresh", 1s, &right, "127.0.0.3",
         kSuccessWords},
    };
    std::size_t synced = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        AdvanceBrakeClock(step.after);
        EXPECT_EQ(step.words, Sync(*step.script, step.from).words);
        synced += step.words == kSuccessWords ? 1 : 0;
        EXPECT_EQ(synced, merge_.calls.size());
    }
}

// Reads what the server says on a connection until it closes it.
std::string Transcript(int fd) {
    std::string text;
    char block[256];
    for (long n; (n = platform::ReceiveSome(fd, block, sizeof block, 30s)) > 0;)
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

constexpr char kServedSilent[] = "SendiPhoneDatabaseEndConnection";

// A peer of the table below: what it does, and what it then hears.
enum class Act { kSilent, kGreets, kAnnounces30000 };

struct Peer {
    platform::Socket socket;
    // What it read before the rest of its transcript.
    std::string heard;
};

// Connects and acts, each time waiting for the server's answer, so that the
// server has taken the peer in before the next one comes.
Peer Connect(const std::string& from, Act act, std::uint16_t port) {
    Peer peer{test::ConnectFrom(from, port), {}};
    if (!peer.socket.Valid())
        return peer;
    const auto readUpTo = [&](std::size_t size) {
        char block[64];
        while (peer.heard.size() < size) {
            const long n = platform::ReceiveSome(
                peer.socket.Fd(), block, std::min(sizeof block, size - peer.heard.size()), 10s);
            if (n <= 0)
                return;
            peer.heard.append(block, static_cast<std::size_t>(n));
        }
    };
    readUpTo(std::strlen("SendiPhoneDatabase"));
    if (act == Act::kSilent)
        return peer;
    platform::SendAll(peer.socket.Fd(), "FileSend", 8, 1s);
    readUpTo(std::strlen("SendiPhoneDatabaseOK"));
    if (act == Act::kAnnounces30000) {
        platform::SendAll(peer.socket.Fd(), "30000", 5, 1s);
        // The first bytes of the answer, "OK" or the refusal's: the size is
        // weighed before the next peer announces its own.
        readUpTo(std::strlen("SendiPhoneDatabaseOK") + 2);
    }
    return peer;
}

// Each connection first receives its database beside the others; the
// server keeps in hand one connection per address, a bounded number in
// all, and a bounded sum of announced sizes. The rest are closed unheard.
TEST_F(SyncServerTest, ConnectionsInHandAreBoundedPerAddressInNumberAndInBytes) {
    const std::string greeted = "SendiPhoneDatabaseOK";
    const struct {
        const char* name;
        std::vector<std::pair<const char*, Act>> peers;
        std::vector<std::string> heard;
    } cases[] = {
        {"the running session's address", {{"127.0.0.2", Act::kSilent}}, {""}},
        {"a newer connection takes its address's place",
         {{"127.0.0.3", Act::kSilent}, {"127.0.0.3", Act::kSilent}},
         {"SendiPhoneDatabase", kServedSilent}},
        {"at the bound a newcomer takes the place of the oldest silent one",
         {{"127.0.0.3", Act::kSilent},
          {"127.0.0.4", Act::kGreets},
          {"127.0.0.5", Act::kSilent},
          {"127.0.0.6", Act::kSilent}},
         {"SendiPhoneDatabase", greeted + "EndConnection", kServedSilent, kServedSilent}},
        {"at the bound with every one greeted a newcomer is closed",
         {{"127.0.0.3", Act::kGreets},
          {"127.0.0.4", Act::kGreets},
          {"127.0.0.5", Act::kGreets},
          {"127.0.0.6", Act::kSilent}},
         {greeted + "EndConnection", greeted + "EndConnection", greeted + "EndConnection", ""}},
        {"the announced sizes are bounded together",
         {{"127.0.0.3", Act::kAnnounces30000}, {"127.0.0.4", Act::kAnnounces30000}},
         {greeted + "OKEndConnection", greeted + "EndConnection"}},
    };
    const HandheldScript held = Known();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hh::SyncServerOptions o = Options();
        o.idleTimeout = 5s;
        o.firstWordTimeout = 1s;
        o.transfer.rateGrace = 1s;
        o.maxConnections = 3;
        // The running session's database and one of 30000 bytes.
        o.maxIncomingBytes = held.database.size() + 50000;
        // The desktop is busy: the current user's session waits for it.
        o.busyLockTimeout = 6s;
        Start(o);
        std::promise<void> locked, release;
        std::thread editor([&] {
            platform::NamedMutex busy(hh::kDesktopBusyMutexName);
            platform::NamedMutexLock lock(busy, 1s);
            locked.set_value();
            release.get_future().wait();
        });
        locked.get_future().wait();
        std::thread running([&] { FakeHandheld(10s, "127.0.0.2").Run(server_->SyncPort(), held); });
        ASSERT_TRUE(events_.WaitFor("title:Synchronizing with Known phone|0"));

        std::vector<Peer> peers;
        for (const auto& [from, act] : c.peers) {
            peers.push_back(Connect(from, act, server_->SyncPort()));
            ASSERT_TRUE(peers.back().socket.Valid());
        }
        for (std::size_t i = 0; i < peers.size(); ++i)
            EXPECT_EQ(c.heard[i], peers[i].heard + Transcript(peers[i].socket.Fd())) << i;
        release.set_value();
        editor.join();
        running.join();
        server_.reset();
        events_.Take();
    }
}

// Sends "FileSend", a size, then a byte now and then, until the server
// closes the connection (at most 30 s).
void Trickle(platform::Socket socket) {
    char buffer[64];
    const auto read = [&] {
        return platform::ReceiveSome(socket.Fd(), buffer, sizeof buffer, 10s);
    };
    if (read() <= 0 || !platform::SendAll(socket.Fd(), "FileSend", 8, 1s) || read() <= 0 ||
        !platform::SendAll(socket.Fd(), "100000", 6, 1s) || read() <= 0)
        return;
    for (int i = 0; i < 150; ++i) {
        if (!platform::SendAll(socket.Fd(), "x", 1, 1s) ||
            platform::ReceiveSome(socket.Fd(), buffer, sizeof buffer, 200ms) >= 0)
            return;
    }
}

// 20 silent peers from one address, 5 from five others and one trickling
// its file do not hold a good client up.
TEST_F(SyncServerTest, AGoodClientIsServedBehindSilentAndTricklingPeers) {
    hh::SyncServerOptions o = Options();
    o.idleTimeout = 10s;
    o.firstWordTimeout = 500ms;
    o.transfer.rateGrace = 1s;
    Start(o);
    std::vector<platform::Socket> silent;
    for (int i = 0; i < 20; ++i)
        silent.push_back(test::ConnectFrom("127.0.0.2", server_->SyncPort()));
    for (int a = 3; a <= 7; ++a)
        silent.push_back(test::ConnectFrom("127.0.0." + std::to_string(a), server_->SyncPort()));
    std::thread trickler(Trickle, test::ConnectFrom("127.0.0.8", server_->SyncPort()));

    const auto start = std::chrono::steady_clock::now();
    const HandheldResult good = FakeHandheld(60s, "127.0.0.9").Run(server_->SyncPort(), Known());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(kSuccessWords, good.words);
    // Its database is received beside theirs and nothing waits ahead of
    // it; the margin is for a loaded machine.
    EXPECT_LT(took, 5s);
    trickler.join();
    // One session for the whole first address.
    int served = 0;
    for (int i = 0; i < 20; ++i)
        served += Transcript(silent[static_cast<std::size_t>(i)].Fd()) == kServedSilent ? 1 : 0;
    EXPECT_EQ(1, served);
}

// Only the current user's sync holds the desktop's edits off: a new
// device that is slow to take its merged file back leaves them free.
TEST_F(SyncServerTest, ANewDeviceSlowToTakeItsFileBackLeavesDesktopEditsFree) {
    hh::SyncServerOptions o = Options();
    o.idleTimeout = 4s;
    o.transfer.rateGrace = 4s;
    Start(o);
    HandheldScript s;
    s.database = HandheldDatabase("New phone", "NEW-SERIAL", "");
    s.stallSendBack = true;
    HandheldResult r;
    std::thread peer([&] { r = FakeHandheld(30s, "127.0.0.2").Run(server_->SyncPort(), s); });
    ASSERT_TRUE(events_.WaitFor("status:Sending updated data to handheld"));
    {
        platform::NamedMutex busy(hh::kDesktopBusyMutexName);
        platform::NamedMutexLock edit(busy, 2s);
        EXPECT_TRUE(edit.Held());
    }
    peer.join();
    EXPECT_EQ(
        (Words{"SendiPhoneDatabase", "OK", "OK", "OK", "RecieveSyncedDatabase", "EndConnection"}),
        r.words);
    ASSERT_TRUE(events_.WaitFinished(1));
}

}  // namespace
}  // namespace tallowmere
