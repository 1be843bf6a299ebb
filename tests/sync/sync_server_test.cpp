/*
 * Tests the handheld sync server end to end by driving scripted fake handhelds against it and
 * checking what each side ends with: the words the phone hears, the window's recorded events, the
 * merge calls the fixture records, and snapshots of the users' folders and the registry store
 * file. Each test calls Start, with the fixture's Options or a changed copy, before any Sync. A
 * test that starts the server again first resets server_, and clears merge_.calls or takes the
 * events so that its checks see only the new run. The parameterized failure suite checks the same
 * things for every way a run can fail: the desktop is left as it was, the chosen sync mode is
 * kept, and the listener still serves a good sync afterwards.
 */
#include "sync/sync_server.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_handheld.h"
#include "handheld_test_db.h"
#include "model/paths.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/users.h"
#include "platform/named_mutex.h"
#include "platform/registry_store.h"
#include "support/test_env.h"
#include "sync/device_identity.h"
#include "sync/sync_mode.h"
#include "sync/sync_words.h"
#include "sync_server_fixture.h"
#include "sync_server_support.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
namespace hh = handheld;
using test::Failed;
using test::FakeHandheld;
using test::HandheldDatabase;
using test::HandheldResult;
using test::HandheldScript;
using test::kEndAfterMerge;
using test::kEndAfterOk;
using test::kEndInTransfer;
using test::kEndOnly;
using test::kKnownCrib;
using test::kKnownSerial;
using test::KnownScript;
using test::kSuccessWords;
using test::RecordingEvents;
using test::Snapshot;
using test::SyncServerTest;
using test::TakeSnapshot;
using Words = std::vector<std::string>;
using namespace std::chrono_literals;

// Each pass starts its own server, so the mode set at 606 is the only mode in play; the default is
// set to 0 first, so that 625 can see the one-off mode drop back to it.
TEST_F(SyncServerTest, KnownDeviceSyncsInTheCurrentModeWhichThenReturnsToTheDefault) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        SetPrefSyncDirec(0);
        Start();
        hh::SetCurrentSyncMode(mode);
        const HandheldResult r = Sync(Known());
        EXPECT_EQ(kSuccessWords, r.words);
        EXPECT_TRUE(r.endOfStream);
        // The file the phone takes back names the known user's folder, which shows that the merged
        // file sent back is the one made for that user.
        EXPECT_EQ("merged database " + knownFolder_, r.returned);
        // The full event order of a known device's good run; "reload" comes only after the sending
        // status, and a new device's run has no "reload" at all (see 643).
        EXPECT_EQ(
            (Words{"started", "status:Starting Sync...",
                   "title:Synchronizing with Known phone|" + std::to_string(mode),
                   "user:KNOWN-1|known", "status:Comparing handheld data with desktop data...",
                   "status:Writing updated data to desktop",
                   "status:Sending updated data to handheld", "reload", "status:Finishing ...",
                   "finished"}),
            events_.Take());
        // calls[0] is this pass's merge only because 627 clears the record and 628 drops the
        // server before the next pass.
        ASSERT_EQ(1u, merge_.calls.size());
        EXPECT_EQ(mode, merge_.calls[0].mode);
        EXPECT_FALSE(merge_.calls[0].newDevice);
        EXPECT_EQ(knownFolder_, merge_.calls[0].dataFolder);
        // The merged files stay; a one-off mode lasts one sync.
        EXPECT_EQ("made by the merge", test::ReadFileBytes(knownFolder_ + "/Created.wqm"));
        EXPECT_EQ(0, hh::GetCurrentSyncMode());
        ExpectNoLeftovers();
        merge_.calls.clear();
        server_.reset();
    }
}

// A new device is merged in mode 2 even though mode 1 was chosen at 634, and it gets a user named
// after the device and a folder named after its serial.
TEST_F(SyncServerTest, NewDeviceGetsAUserItsCribAndModeTwoForThisRunOnly) {
    Start();
    hh::SetCurrentSyncMode(1);
    HandheldScript s;
    s.database = HandheldDatabase("New phone", "NEW-SERIAL", "new crib");
    s.piece = 1000;  // the database in many pieces
    const HandheldResult r = Sync(s);
    EXPECT_EQ(kSuccessWords, r.words);
    const Words events = events_.Take();
    // Index 2 is the title and index 3 the user notice, the same places as in the known-device
    // order at 611.
    EXPECT_EQ("title:Synchronizing with New phone|2", events.at(2));
    EXPECT_EQ("user:NEW-SERIAL|new", events.at(3));
    EXPECT_EQ(events.end(), std::find(events.begin(), events.end(), "reload"));
    ASSERT_EQ(1u, merge_.calls.size());
    EXPECT_EQ(2, merge_.calls[0].mode);
    EXPECT_TRUE(merge_.calls[0].newDevice);

    CUserItem* user = users_.FindDeviceUser("NEW-SERIAL");
    ASSERT_NE(nullptr, user);
    EXPECT_EQ("New phone", user->GetName());
    // The new user's data folder is root_ plus the serial as it came.
    EXPECT_EQ(root_ + "/NEW-SERIAL", user->GetDataFolder(kProductWord));
    hh::PasswordCrib crib{};
    EXPECT_TRUE(GetPrefPasswordCrib("NEW-SERIAL", crib));
    EXPECT_EQ(hh::CribFromText("new crib"), crib);
    ExpectNoLeftovers();

    // The next sync of the same device is a known one in the default mode.
    SetPrefSyncDirec(1);
    // The default is reloaded after the preference changes to 1, so the second merge's mode 1
    // shows that mode 2 held for the first run only.
    hh::LoadDefaultSyncMode();
    // The result is not checked here; the second entry in merge_.calls shows the run reached the
    // merge.
    Sync(s);
    ASSERT_EQ(2u, merge_.calls.size());
    EXPECT_EQ(1, merge_.calls[1].mode);
    EXPECT_FALSE(merge_.calls[1].newDevice);
}

// The 40 bytes 0x80..0xA7 are all UTF-8 continuation bytes, so no text decoding could keep them as
// they are.
TEST_F(SyncServerTest, ACribOfBytesThatAreNotUtf8IsStoredAndComparedAsItCame) {
    std::string crib;
    for (int b = 0x80; b < 0x80 + 40; ++b)
        crib += static_cast<char>(b);
    Start();
    HandheldScript s;
    s.database = HandheldDatabase("Raw phone", "RAW-CRIB", crib);
    EXPECT_EQ(kSuccessWords, Sync(s).words);
    hh::PasswordCrib stored{};
    EXPECT_TRUE(GetPrefPasswordCrib("RAW-CRIB", stored));
    EXPECT_EQ(hh::CribFromText(crib), stored);
    // A second sync with the same crib succeeds only if the stored crib compares equal to the
    // bytes the phone sends again.
    EXPECT_EQ(kSuccessWords, Sync(s).words);

    // A crib the desktop made holds such bytes too.
    SetPrefPasswordCrib(kKnownSerial, hh::CribFromText(crib.substr(3)));
    // The desktop's crib is the text without its first three bytes; dropping one more byte (682)
    // makes the phone's crib differ and the sync is refused.
    EXPECT_EQ(kSuccessWords, Sync(KnownScript(crib.substr(3))).words);
    EXPECT_EQ(Failed("00000001"), Sync(KnownScript(crib.substr(4))).words);
}

TEST_F(SyncServerTest, ADeviceThatComputesTheCribAsTheDesktopDoesSyncs) {
    // The desktop's crib of the password, as setting it in the program stores it.
    SetPrefPasswordCrib(kKnownSerial, ComputePasswordCrib("ab"));
    Start();
    EXPECT_EQ(kSuccessWords, Sync(KnownScript(test::DeviceCrib("ab"))).words);
    // "ba" has the same letters in another order and is refused, so the crib depends on the order
    // of the characters.
    EXPECT_EQ(Failed("00000001"), Sync(KnownScript(test::DeviceCrib("ba"))).words);
}

TEST_F(SyncServerTest, ASerialThatDiffersOnlyInCaseIsTheKnownUser) {
    Start();
    struct Case {
        const char* serial;
        const char* crib;
        Words words;
    };
    // The first three serials differ from KNOWN-1 only in case and so are checked against the
    // known user's password. The others differ in a character, have a trailing blank, or match a
    // stray key or folder, and are refused outright.
    const Case cases[] = {
        {"known-1", "attacker crib", Failed("00000001")},
        {"Known-1", "attacker crib", Failed("00000001")},
        {"kNOWN-1", "", Failed("00000001")},
        {"KNOWN:1", "attacker crib", Failed("00000007")},
        {"KNOWN-1 ", "attacker crib", Failed("00000007")},
        // A key or a folder without a user in the list is taken too.
        {"ghost", "attacker crib", Failed("00000007")},
        {"STRAY", "attacker crib", Failed("00000007")},
    };
    // A registry key with no user behind it; together with the folder made at 711 it shows that a
    // new serial matching either one is refused.
    ASSERT_EQ(0, platform::RegStoreCreateKey(std::string(kProductKeyPath) + "\\IPhone - Ghost"));
    fs::create_directories(root_ + "/Stray");
    // Files, registry bytes and user count taken once, so every refused try in the loop must leave
    // all three exactly as they were.
    const Snapshot files = TakeSnapshot(root_);
    const std::string registry = test::ReadFileBytes(platform::RegistryStorePath());
    const std::size_t users = users_.GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        // Each try after the wait a wrong password sets.
        AdvanceBrakeClock(std::chrono::minutes(1));
        HandheldScript s;
        s.database = HandheldDatabase("Attacker", c.serial, c.crib);
        EXPECT_EQ(c.words, Sync(s).words);
        // A refused try never reaches the merge, writes no file or key, adds no user and leaves
        // the known user's name alone.
        EXPECT_TRUE(merge_.calls.empty());
        EXPECT_EQ(files, TakeSnapshot(root_));
        EXPECT_EQ(registry, test::ReadFileBytes(platform::RegistryStorePath()));
        EXPECT_EQ(users, users_.GetCount());
        EXPECT_EQ("Known phone", users_.FindDeviceUser(kKnownSerial)->GetName());
    }
    // With the known user's password it is that user's device.
    AdvanceBrakeClock(std::chrono::minutes(1));
    HandheldScript s;
    // A lower-case serial with the right crib syncs into the known folder as a known device, with
    // no new user.
    s.database = HandheldDatabase("Known phone", "known-1", kKnownCrib);
    EXPECT_EQ(kSuccessWords, Sync(s).words);
    ASSERT_EQ(1u, merge_.calls.size());
    EXPECT_EQ(knownFolder_, merge_.calls[0].dataFolder);
    EXPECT_FALSE(merge_.calls[0].newDevice);
    EXPECT_EQ(users, users_.GetCount());
    // The serial in its stored case still syncs after that.
    EXPECT_EQ(kSuccessWords, Sync(Known()).words);
}

TEST_F(SyncServerTest, AKnownDeviceWithANewNameRenamesItsUser) {
    Start();
    HandheldScript s = Known();
    s.database = HandheldDatabase("Renamed phone", kKnownSerial, kKnownCrib);
    // The words are not checked; only the rename of the existing user is.
    Sync(s);
    EXPECT_EQ("Renamed phone", users_.FindDeviceUser(kKnownSerial)->GetName());
}

// The desktop edits its current user's files only: a busy desktop refuses
// that user's sync and no other.
TEST_F(SyncServerTest, ABusyDesktopRefusesOnlyTheCurrentUsersSync) {
    HandheldScript newDevice;
    newDevice.database = HandheldDatabase("Another phone", "ANOTHER", "");
    const struct {
        const char* name;
        const char* current;
        HandheldScript script;
        Words words;
    } cases[] = {
        {"the current user", kKnownSerial, Known(), Failed("00000005")},
        {"a known user who is not the current one", "SOMEONE-ELSE", Known(), kSuccessWords},
        {"a new device", kKnownSerial, newDevice, kSuccessWords},
    };
    // The named mutex marks a desktop edit in progress. The editor thread holds it for the whole
    // loop, and the held promise makes sure it is taken before the first case runs.
    platform::NamedMutex busy(hh::kDesktopBusyMutexName);
    std::promise<void> held, done;
    std::thread editor([&] {
        platform::NamedMutexLock lock(busy, std::chrono::seconds(5));
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hh::SyncServerOptions o = Options();
        // The current user is given as a folder name, which for a phone user is its serial;
        // "SOMEONE-ELSE" makes the known device a non-current user.
        o.currentUserFolder = [&c] { return std::string(c.current); };
        Start(o);
        const Snapshot before = TakeSnapshot(root_);
        // Start's events and any earlier merge are dropped so the checks below see only this
        // case's sync.
        merge_.calls.clear();
        events_.Take();
        EXPECT_EQ(c.words, Sync(c.script).words);
        const Words events = events_.Take();
        const bool toldBusy =
            std::find(events.begin(), events.end(), "desktop busy") != events.end();
        if (c.words == kSuccessWords) {
            EXPECT_EQ(1u, merge_.calls.size());
            EXPECT_FALSE(toldBusy);
        } else {
            EXPECT_TRUE(merge_.calls.empty());
            EXPECT_EQ(before, TakeSnapshot(root_));
            // The phone hears only the merge-failure code: the desktop is told why.
            ASSERT_TRUE(toldBusy);
            // The busy notice must come before the run's failed end, so the window can say why
            // before it reports the failure.
            EXPECT_LT(std::find(events.begin(), events.end(), "desktop busy"),
                      std::find(events.begin(), events.end(), "finished:failed"));
        }
        server_.reset();
    }
    done.set_value();
    editor.join();
    // The new device got its user even while the desktop was busy.
    EXPECT_NE(nullptr, users_.FindDeviceUser("ANOTHER"));
}

TEST_F(SyncServerTest, NoMorePhoneUsersThanTheUsersMenuHolds) {
    // The list is filled with filler phone users up to the menu's limit; each filler serial takes
    // the count at that moment, so the serials are all different.
    while (users_.GetCount() < static_cast<std::size_t>(kMaxMenuUsers))
        users_.AddPhoneUser("Filler", "FILL-" + std::to_string(users_.GetCount()));
    Start();
    HandheldScript s;
    s.database = HandheldDatabase("One too many", "TOO-MANY", "");
    events_.Take();
    EXPECT_EQ(Failed("00000007"), Sync(s).words);
    // The refused device adds no user and no folder.
    EXPECT_EQ(static_cast<std::size_t>(kMaxMenuUsers), users_.GetCount());
    EXPECT_FALSE(fs::exists(root_ + "/TOO-MANY"));
    // The desktop says why, not that the data were damaged.
    const Words events = events_.Take();
    const auto limit = std::find(events.begin(), events.end(), "user limit");
    EXPECT_LT(limit, std::find(events.begin(), events.end(), "finished:failed"));
    EXPECT_NE(events.end(),
              std::find(events.begin(), events.end(),
                        "status:Aborting: this computer already has the most users it can hold "
                        "(31)!"));
    // The refusal must not be reported as damaged data or as an unexpected error.
    for (const std::string_view other : {hh::kStatusCorrupt, hh::kStatusUnexpected})
        EXPECT_EQ(events.end(),
                  std::find(events.begin(), events.end(), "status:" + std::string(other)));
    // Known devices still sync.
    EXPECT_EQ(kSuccessWords, Sync(Known()).words);
}

TEST_F(SyncServerTest, ASecondHandheldIsServedAfterTheFirst) {
    Start();
    HandheldScript a, b;
    a.database = HandheldDatabase("Phone A", "SERIAL-A", "");
    a.piece = 512;
    b.database = HandheldDatabase("Phone B", "SERIAL-B", "");
    HandheldResult ra, rb;
    // From two addresses: one address has one connection at a time.
    std::thread first([&] {
        ra = FakeHandheld(std::chrono::seconds(10), "127.0.0.2").Run(server_->SyncPort(), a);
    });
    std::thread second([&] {
        rb = FakeHandheld(std::chrono::seconds(10), "127.0.0.3").Run(server_->SyncPort(), b);
    });
    first.join();
    second.join();
    // These runs bypass Sync, so the expected number of finished runs is raised by hand before
    // waiting for that many "finished" events.
    runs_ += 2;
    EXPECT_TRUE(events_.WaitFinished(runs_));
    EXPECT_EQ(kSuccessWords, ra.words);
    EXPECT_EQ(kSuccessWords, rb.words);
    // Each phone gets back the merge made in its own folder, so the sessions did not mix their
    // files.
    EXPECT_EQ("merged database " + root_ + "/SERIAL-A", ra.returned);
    EXPECT_EQ("merged database " + root_ + "/SERIAL-B", rb.returned);
}

TEST_F(SyncServerTest, FilesACrashedRunLeftAreRemovedAndLinksNotFollowed) {
    // Beside the users' folders, never among them.
    const std::string incoming = root_ + " Incoming";
    const std::string outside = test::MakeTempDir("outside") + "/victim";
    test::WriteFileBytes(outside, "not yours");
    fs::create_directories(incoming);
    // A link left at a file name the server uses, pointing at a file outside; the cleanup must
    // remove the link and not the file it points to.
    fs::create_symlink(outside, incoming + "/1.wqdb");
    test::WriteFileBytes(incoming + "/1.wqdb-journal", "stale journal");
    test::WriteFileBytes(incoming + "/2.wqdb-wal", "stale wal");
    Start();
    // Start alone clears the stale files: 861 finds no leftovers before any sync has run.
    EXPECT_EQ(incoming, server_->IncomingFolder());
    ExpectNoLeftovers();
    EXPECT_EQ(kSuccessWords, Sync(Known()).words);
    // The outside file still holds its content after both the cleanup and a sync.
    EXPECT_EQ("not yours", test::ReadFileBytes(outside));
    ExpectNoLeftovers();
}

TEST_F(SyncServerTest, AWalModeDatabaseIsRead) {
    Start();
    HandheldScript s = Known();
    const std::string path = test::MakeTempDir("wal") + "/wal.db";
    test::WriteFileBytes(path, s.database);
    {
        // The database is switched to WAL mode in a copy. "wal" confirms the switch, and closing
        // before reading the bytes sends the file as the closed connection left it, with WAL mode
        // recorded in it.
        CSQLiteDBWrapper db(path);
        ASSERT_EQ("wal", test::QueryText(db, "PRAGMA journal_mode=WAL;"));
        db.Close();
    }
    s.database = test::ReadFileBytes(path);
    EXPECT_EQ(kSuccessWords, Sync(s).words);
}

TEST_F(SyncServerTest, ShutDownEndsTheUploadsAndWaitsForTheRunningSession) {
    hh::SyncServerOptions o = Options();
    // Idle and rate limits of 20 s mean neither stalled phone would be ended by a timeout within
    // the 5 s bound at 899; only DeleteThreads can end them that quickly.
    o.idleTimeout = std::chrono::seconds(20);
    o.transfer.rateGrace = std::chrono::seconds(20);
    Start(o);
    HandheldScript uploading = Known(), running = Known();
    // The second phone stops before sending its size. The first stops at the send-back, after its
    // merge.
    uploading.stallBeforeSize = true;
    running.stallSendBack = true;
    HandheldResult u, r;
    std::thread first(
        [&] { r = FakeHandheld(30s, "127.0.0.2").Run(server_->SyncPort(), running); });
    ASSERT_TRUE(events_.WaitFor("status:Sending updated data to handheld"));
    std::thread second(
        [&] { u = FakeHandheld(30s, "127.0.0.3").Run(server_->SyncPort(), uploading); });
    // The second has had its "OK" once the server has its connection.
    ASSERT_TRUE(test::WaitUntil([&] { return test::CountFiles(server_->IncomingFolder()) == 2; }));
    const auto stopping = std::chrono::steady_clock::now();
    server_->DeleteThreads();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
    // The session ended its own way before the threads were gone.
    EXPECT_EQ("finished:failed", events_.Take().back());
    first.join();
    second.join();
    EXPECT_EQ(kEndAfterOk, u.words);
    EXPECT_EQ(kSuccessWords, r.words);
    ExpectNoLeftovers();
    // After DeleteThreads the server reports port 0, as it does with no listener (917).
    EXPECT_EQ(0, server_->SyncPort());
}

TEST_F(SyncServerTest, WithoutAPlatformRootThereIsNoSyncServer) {
    // The platform library is released and pointed at a folder that does not exist, so the server
    // has no root for its incoming folder.
    Platform::Release();
    Platform::SetLibraryFolder("/nonexistent");
    hh::SyncServerOptions o = Options();
    hh::CHandheldSyncServer server(o);
    EXPECT_EQ("", server.IncomingFolder());
    EXPECT_FALSE(server.StartListenerThread());
    EXPECT_EQ(0, server.SyncPort());
}

TEST_F(SyncServerTest, DiscoveryAnswersRequestsWithAPortAndIgnoresTheRest) {
    hh::SyncServerOptions o = Options();
    o.hostName = [] { return std::string("desk-host"); };
    // Only the discovery thread is started; no sync listener is needed for discovery to answer.
    server_ = std::make_unique<hh::CHandheldSyncServer>(o);
    ASSERT_TRUE(server_->StartDiscoveryThread());
    platform::Socket peer = platform::OpenUdpSocket("127.0.0.1", 0);
    ASSERT_TRUE(peer.Valid());
    // The request names the peer's own UDP port, where the answer is expected.
    const std::string port = std::to_string(platform::LocalPort(peer));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server_->DiscoveryPort());
    ASSERT_TRUE(platform::ParseIpv4("127.0.0.1", to.sin_addr));
    const auto send = [&](const std::string& text) {
        ASSERT_TRUE(platform::SendDatagram(peer.Fd(), text.data(), text.size(), to));
    };
    const auto receive = [&](std::chrono::milliseconds wait) {
        char reply[200];
        sockaddr_in from{};
        const long n = platform::ReceiveDatagram(peer.Fd(), reply, sizeof reply, from, wait);
        return n < 0 ? std::string("<none>") : std::string(reply, static_cast<std::size_t>(n));
    };
    // The answer is always 100 bytes: the host name at the front and zero bytes after it.
    std::string expected(100, '\0');
    expected.replace(0, 9, "desk-host");

    send("AndroidSyncRequest|" + port);
    EXPECT_EQ(expected, receive(std::chrono::seconds(5)));
    // Text around the request word and before the bar does not stop the answer.
    send("xxAndroidSyncRequestyy|" + port);
    EXPECT_EQ(expected, receive(std::chrono::seconds(5)));
    // A request without a terminator fills the whole buffer.
    send(("AndroidSyncRequest|" + port + std::string(100, '9')).substr(0, 100));
    EXPECT_EQ("<none>", receive(std::chrono::milliseconds(300)));
    // None of these is answered: no port, port 0, a negative port, a port above 65535, another
    // word, or a zero byte inside the word. One short wait at 956 covers them all.
    for (const std::string& ignored :
         {std::string("AndroidSyncRequest"), std::string("AndroidSyncRequest|0"),
          std::string("AndroidSyncRequest|-5"), std::string("AndroidSyncRequest|70000"),
          "Other|" + port, std::string("AndroidSync\0Request|") + port})
        send(ignored);
    EXPECT_EQ("<none>", receive(std::chrono::milliseconds(300)));
}

// Runs that end before or after the merge with the desktop as it was.
struct FailureCase {
    // Used as the test's name through PrintTo and the naming lambda.
    const char* name;
    // Changes the known device's script into this case's failing one.
    std::function<void(HandheldScript&)> script;
    Words words;
    // Whether the run reaches the merge, so exactly one merge call is expected.
    bool merged;
    // What the merge returns for this case; MergeFails uses -1.
    int mergeResult = 0;
    // The desktop closes the connection (not the peer).
    bool desktopCloses = true;
    // The device was accepted, so the window heard of the run.
    bool accepted = false;
};

// Makes gtest print a case by its name instead of its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class SyncFailureTest : public SyncServerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SyncFailureTest, LeavesTheDesktopExactlyAsItWas) {
    const FailureCase& c = GetParam();
    // Set before Start, so the server's merge in this run returns the case's result.
    merge_.result = c.mergeResult;
    Start();
    // Mode 1 is chosen before the run, and a failed run must leave it at 1.
    hh::SetCurrentSyncMode(1);
    const Snapshot before = TakeSnapshot(root_);
    const std::string registryBefore = test::ReadFileBytes(platform::RegistryStorePath());
    const std::size_t usersBefore = users_.GetCount();
    HandheldScript s = Known();
    c.script(s);
    const HandheldResult r = Sync(s);
    EXPECT_EQ(registryBefore, test::ReadFileBytes(platform::RegistryStorePath()));
    EXPECT_EQ(c.words, r.words);
    // endOfStream is true only when the desktop closed the connection; it is false when the phone
    // hung up first.
    EXPECT_EQ(c.desktopCloses, r.endOfStream);
    // A failed run never sends a file back.
    EXPECT_EQ("", r.returned);
    EXPECT_EQ(c.merged ? 1u : 0u, merge_.calls.size());
    EXPECT_EQ(before, TakeSnapshot(root_));
    EXPECT_EQ(usersBefore, users_.GetCount());
    // The window hears of a run only once the device is accepted, and a
    // session runs only for a database that arrived whole.
    const Words events = events_.Take();
    // Once a device is accepted, every run ends "Finishing ..." then "finished:failed", even when
    // the merge never ran.
    if (c.merged || c.accepted) {
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ("started", events.front());
        EXPECT_EQ("status:Finishing ...", events[events.size() - 2]);
        EXPECT_EQ("finished:failed", events.back());
    } else {
        // A wrong password is told the desktop (the first since the phone
        // synced) before the run's end.
        Words expected;
        // Only a wrong password adds the desktop's notice, naming the known user.
        if (c.words == test::Failed("00000001"))
            expected.push_back("wrong password:Known phone");
        // A run ends with "finished:failed" only if the whole database arrived. Cases that end
        // before or during the transfer leave the events empty.
        if (test::DatabaseArrived(r))
            expected.push_back("finished:failed");
        EXPECT_EQ(expected, events);
    }
    ExpectNoLeftovers();
    // A failed run keeps the chosen mode and leaves no mode of its own.
    EXPECT_EQ(1, hh::GetCurrentSyncMode());

    // The listener keeps serving (once a wrong password's wait is over).
    merge_.result = 0;
    // A wrong password's first wait is 1 s on the brake's clock: the limits test refuses the right
    // password 500 ms after a wrong one and accepts one at 1 s. One second clears it here.
    AdvanceBrakeClock(std::chrono::seconds(1));
    EXPECT_EQ(kSuccessWords, Sync(Known()).words);
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// Cases ordered by how far the run gets: refused before the size, bad sizes (one overflows 64
// bits) answered after "OK", a transfer cut before any byte or at two offsets inside the file,
// wrong cribs, broken files or serials, a serial equal to the standalone folder's name (accepted
// and then refused), a failing merge, and ends after the merge. CloseAfterMerge is the one case
// where the phone closes first.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, SyncFailureTest,
    ::testing::Values(
        FailureCase{"StopAtOnce", [](HandheldScript& s) { s.firstWord = "SyncHasToStop"; },
                    kEndOnly, false},
        FailureCase{"UnknownFirstWord", [](HandheldScript& s) { s.firstWord = "Hello"; }, kEndOnly,
                    false},
        FailureCase{"SilentPeer", [](HandheldScript& s) { s.firstWord.clear(); }, kEndOnly, false},
        FailureCase{"StalledBeforeSize", [](HandheldScript& s) { s.stallBeforeSize = true; },
                    kEndAfterOk, false},
        FailureCase{"SizeAboveCap", [](HandheldScript& s) { s.sizeText = "2000000"; }, kEndAfterOk,
                    false},
        FailureCase{"NegativeSize", [](HandheldScript& s) { s.sizeText = "-1"; }, kEndAfterOk,
                    false},
        FailureCase{"NoSize", [](HandheldScript& s) { s.sizeText = "abc"; }, kEndAfterOk, false},
        FailureCase{"HugeSize", [](HandheldScript& s) { s.sizeText = "99999999999999999999"; },
                    kEndAfterOk, false},
        FailureCase{"CloseAtByte0", [](HandheldScript& s) { s.closeAfter = 0; }, kEndInTransfer,
                    false},
        FailureCase{"CloseAtByte4096", [](HandheldScript& s) { s.closeAfter = 4096; },
                    kEndInTransfer, false},
        FailureCase{"CloseAtByte5000", [](HandheldScript& s) { s.closeAfter = 5000; },
                    kEndInTransfer, false},
        FailureCase{"PasswordMismatch", [](HandheldScript& s) { s = KnownScript("x"); },
                    Failed("00000001"), false},
        FailureCase{"EmptyCribForAPassword", [](HandheldScript& s) { s = KnownScript(""); },
                    Failed("00000001"), false},
        FailureCase{"NotSqlite", [](HandheldScript& s) { s.database = Repeat('x', 5000); },
                    Failed("00000007"), false},
        FailureCase{"EmptyFile", [](HandheldScript& s) { s.database.clear(); }, Failed("00000007"),
                    false},
        FailureCase{"EmptySettings",
                    [](HandheldScript& s) { s.database = HandheldDatabase("", "", ""); },
                    Failed("00000007"), false},
        FailureCase{"DotDotSerial",
                    [](HandheldScript& s) { s.database = HandheldDatabase("n", "..", ""); },
                    Failed("00000007"), false},
        FailureCase{"SlashSerial",
                    [](HandheldScript& s) { s.database = HandheldDatabase("n", "a/b", ""); },
                    Failed("00000007"), false},
        FailureCase{"EmptySerial",
                    [](HandheldScript& s) { s.database = HandheldDatabase("n", "", ""); },
                    Failed("00000007"), false},
        FailureCase{"ControlSerial",
                    [](HandheldScript& s) { s.database = HandheldDatabase("n", "a\tb", ""); },
                    Failed("00000007"), false},
        FailureCase{
            "LongSerial",
            [](HandheldScript& s) { s.database = HandheldDatabase("n", Repeat('s', 300), ""); },
            Failed("00000007"), false},
        FailureCase{
            "NonAsciiSerial",
            [](HandheldScript& s) { s.database = HandheldDatabase("n", "SER\xC3\xA9", ""); },
            Failed("00000007"), false},
        FailureCase{"BlankInSerial",
                    [](HandheldScript& s) { s.database = HandheldDatabase("n", "a b", ""); },
                    Failed("00000007"), false},
        FailureCase{
            "StandaloneSerial",
            [](HandheldScript& s) { s.database = HandheldDatabase("n", kStandaloneFolder, ""); },
            Failed("00000007"), false, 0, true, true},
        FailureCase{"MergeFails", [](HandheldScript&) {}, Failed("00000005"), true, -1},
        FailureCase{"CancelAfterMerge", [](HandheldScript& s) { s.afterMerge = "SyncHasToStop"; },
                    kEndAfterMerge, true},
        FailureCase{"UnknownWordAfterMerge", [](HandheldScript& s) { s.afterMerge = "What"; },
                    kEndAfterMerge, true},
        FailureCase{"CloseAfterMerge",
                    [](HandheldScript& s) { s.afterMerge.clear(); },
                    {"SendiPhoneDatabase", "OK", "OK", "OK", "RecieveSyncedDatabase"},
                    true,
                    0,
                    false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tallowmere
