/*
 * Gives the sync server tests a fresh desktop with one known phone user, its password crib and two
 * files, plus a FakeMerge that records each call and changes the folder and database instead of
 * merging. SyncServerTest builds server options around its own users, events, merge and a brake
 * clock kept in brakeMs_. Start must run before Sync, which connects a FakeHandheld from a chosen
 * loopback address to the server's sync port. The Words constants are what the handheld hears on
 * each way a run can end.
 */
#pragma once
// The sync server tests' desktop: a known device with a password and two
// files, a merge that only marks what it was given, and the words a
// handheld hears on the usual ways through a run.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fake_handheld.h"
#include "handheld_test_db.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/users.h"
#include "support/test_env.h"
#include "sync/device_identity.h"
#include "sync/sync_brake.h"
#include "sync/sync_mode.h"
#include "sync/sync_server.h"
#include "sync_server_support.h"

namespace tallowmere::test {

namespace hh = handheld;

struct MergeCall {
    std::string dataFolder;
    int mode = -1;
    bool newDevice = false;
};

// Stands in for the merge: it changes the user's folder (a changed file and
// a new one) and the database, as a real merge would, then answers result.
struct FakeMerge {
    std::mutex mutex;
    std::vector<MergeCall> calls;
    int result = 0;

    // The runner captures this, so the FakeMerge must outlive any server given it; in
    // SyncServerTest merge_ is declared before server_ and so is destroyed after it.
    hh::MergeRunner Runner() {
        return [this](const std::string& folder, const std::string& database,
                      hh::MergeRunOptions options) {
            std::lock_guard lock(mutex);
            calls.push_back({folder, options.mode, options.newDeviceUser});
            // The status callback may be empty, so it is called only when set.
            if (options.status)
                options.status("Writing updated data to desktop");
            // Existing.wqm overwrites a file SetUp wrote and Created.wqm is new, so tests can tell
            // a restored folder from a kept one; the database text names the folder it was merged
            // for.
            WriteFileBytes(folder + "/Existing.wqm", "changed by the merge");
            WriteFileBytes(folder + "/Created.wqm", "made by the merge");
            WriteFileBytes(database, "merged database " + folder);
            return result;
        };
    }
};

// Copies the handheld test database, sets its device name, serial and crib rows, and returns the
// file's bytes.
inline std::string HandheldDatabase(const std::string& name, const std::string& serial,
                                    const std::string& crib) {
    const std::string path = MakeHandheldTestDb();
    {
        CSQLiteDBWrapper db(path);
        EXPECT_EQ(SQLITE_OK, ExecBound(db, "UPDATE SETTINGS SET value=? WHERE name=?",
                                       {name, std::string("HHDeviceName")}));
        EXPECT_EQ(SQLITE_OK, ExecBound(db, "UPDATE SETTINGS SET value=? WHERE name=?",
                                       {serial, std::string("HHDeviceUniqueSerial")}));
        EXPECT_EQ(SQLITE_OK, ExecBound(db, "UPDATE SETTINGS SET value=? WHERE name=?",
                                       {crib, std::string("PasswordCribName")}));
        // The file is closed before reading, so the returned bytes include the three updates.
        db.Close();
    }
    return ReadFileBytes(path);
}

// Waits (bounded) until done() holds.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds within = std::chrono::seconds(10)) {
    // The deadline is fixed once; done() is polled every 10 ms, and false comes back only after
    // the deadline has passed while done() still fails.
    const auto end = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

inline std::size_t CountFiles(const std::string& folder) {
    std::error_code ec;
    std::size_t n = 0;
    // The error_code forms make a missing or unreadable folder count as 0 instead of throwing;
    // only direct entries are counted, subfolders included.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    return n;
}

inline constexpr char kKnownSerial[] = "KNOWN-1";
inline constexpr char kKnownCrib[] = "secret crib";

// With the default crib the password matches the registered one; any other crib, such as "guess",
// makes a wrong-password try.
inline HandheldScript KnownScript(const std::string& crib = kKnownCrib) {
    HandheldScript s;
    s.database = HandheldDatabase("Known phone", kKnownSerial, crib);
    return s;
}

class SyncServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFreshDesktop(users_, data_));
        root_ = data_ + "/Brackwater/Tallowmere";
        backup_ = MakeTempDir("docs") + "/Backup";
        hh::SetCurrentSyncMode(0);
        // A known device with a password and some files.
        CUserItem* known = users_.AddPhoneUser("Known phone", kKnownSerial);
        SetPrefPasswordCrib(kKnownSerial, hh::CribFromText(kKnownCrib));
        knownFolder_ = known->GetDataFolder(kProductWord);
        // Existing.wqm is the file FakeMerge overwrites, so a folder put back after a failed run
        // shows these original bytes.
        WriteFileBytes(knownFolder_ + "/Existing.wqm", "account bytes");
        WriteFileBytes(knownFolder_ + "/CategoriesList.lst", "category bytes");
    }
    void TearDown() override {
        server_.reset();
        StopDesktop();
    }

    hh::SyncServerOptions Options() {
        hh::SyncServerOptions o;
        o.bindAddress = "127.0.0.1";
        o.discoveryPort = 0;
        o.syncPort = 0;
        // A short idle timeout makes stalled runs end quickly.
        o.idleTimeout = std::chrono::milliseconds(400);
        o.sessionDeadline = std::chrono::seconds(60);
        o.transfer.maxBytes = 1 << 20;
        o.busyLockTimeout = std::chrono::milliseconds(200);
        o.startPause = std::chrono::milliseconds(0);
        o.backupFolder = backup_;
        o.users = &users_;
        o.usersMutex = &usersMutex_;
        // The current user is reported as the known serial for every run.
        o.currentUserFolder = [] { return std::string(kKnownSerial); };
        o.events = &events_;
        o.mergeRunner = merge_.Runner();
        // The brake reads the fixture's counter as time since the clock's epoch: after
        // AdvanceBrakeClock(1000ms) twice, it sees 2000 ms.
        o.brakeClock = [this] { return hh::CSyncBrake::Clock::time_point(BrakeTime()); };
        return o;
    }
    // The password brake's clock, which moves only when told.
    std::chrono::milliseconds BrakeTime() const { return std::chrono::milliseconds(brakeMs_); }
    void AdvanceBrakeClock(std::chrono::milliseconds by) { brakeMs_ += by.count(); }
    void Start(hh::SyncServerOptions options) {
        server_ = std::make_unique<hh::CHandheldSyncServer>(std::move(options));
        ASSERT_TRUE(server_->StartListenerThread());
    }
    void Start() { Start(Options()); }

    // A whole run from the given loopback address; when the database
    // arrived, until the server's session has ended.
    HandheldResult Sync(const HandheldScript& script, const std::string& from = "127.0.0.1") {
        HandheldResult r =
            FakeHandheld(std::chrono::seconds(10), from).Run(server_->SyncPort(), script);
        EXPECT_TRUE(r.connected);
        if (DatabaseArrived(r)) {
            EXPECT_TRUE(events_.WaitFinished(++runs_));
        }
        return r;
    }

    // Nothing of the run stays: no received file, no copy of the folder.
    void ExpectNoLeftovers() {
        const std::string incoming = server_->IncomingFolder();
        // A folder that was never made counts as empty.
        EXPECT_TRUE(!std::filesystem::exists(incoming) || std::filesystem::is_empty(incoming));
        EXPECT_TRUE(!std::filesystem::exists(backup_) || std::filesystem::is_empty(backup_));
    }

    static HandheldScript Known() { return KnownScript(); }

    std::string data_, root_, backup_, knownFolder_;
    CUserList users_;
    std::mutex usersMutex_;
    RecordingEvents events_;
    FakeMerge merge_;
    std::unique_ptr<hh::CHandheldSyncServer> server_;
    int runs_ = 0;
    // This is atomic because the server reads it through brakeClock while the test thread advances
    // it.
    std::atomic<std::chrono::milliseconds::rep> brakeMs_{0};
};

inline const Words kSuccessWords = {"SendiPhoneDatabase",    "OK",           "OK", "OK",
                                    "RecieveSyncedDatabase", "EndConnection"};

inline const Words kEndOnly = {"SendiPhoneDatabase", "EndConnection"};
inline const Words kEndAfterOk = {"SendiPhoneDatabase", "OK", "EndConnection"};
// Puts the given code after SyncFailed; the brake tests, for example, expect Failed("00000001")
// for a wrong password.
inline Words Failed(const char* code) {
    return {"SendiPhoneDatabase", "OK", "OK", "OK", "SyncFailed", code, "EndConnection"};
}
inline const Words kEndInTransfer = {"SendiPhoneDatabase", "OK", "OK", "EndConnection"};
// A cancel after the merge gives the handheld the same words as a success.
inline const Words kEndAfterMerge = kSuccessWords;

}  // namespace tallowmere::test
