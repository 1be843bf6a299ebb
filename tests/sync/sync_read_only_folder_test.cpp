// Syncs over loopback into a user's folder that cannot be written: the copy
// taken before the merge goes when the merge failed before its first write,
// and stays when the merge wrote and the folder could not be put back.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_handheld.h"
#include "merge_test_data.h"
#include "model/preferences.h"
#include "model/users.h"
#include "sync/device_identity.h"
#include "sync/sync_mode.h"
#include "sync/sync_server.h"
#include "sync_server_support.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
namespace hh = handheld;

constexpr char kSerial[] = "READ-ONLY-SERIAL";
constexpr char kCrib[] = "read-only crib";

bool SetImmutable(const std::string& folder, bool on) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

bool CanCreateIn(const std::string& folder) {
    const std::string probe = folder + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

// No entry of the folder can be made, renamed or removed: by its mode, and
// for root, who passes over modes, by the immutable flag. False when this
// system allows neither.
bool MakeUnwritable(const std::string& folder) {
    chmod(folder.c_str(), 0555);
    if (CanCreateIn(folder))
        SetImmutable(folder, true);
    return !CanCreateIn(folder);
}

void MakeWritable(const std::string& folder) {
    SetImmutable(folder, false);
    chmod(folder.c_str(), 0755);
}

class SyncReadOnlyFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string data;
        ASSERT_NO_FATAL_FAILURE(test::StartFreshDesktop(users_, data));
        userFolder_ = users_.AddPhoneUser("Read-only phone", kSerial)->GetDataFolder(kProductWord);
        SetPrefPasswordCrib(kSerial, hh::CribFromText(kCrib));
        hh::SetCurrentSyncMode(0);

        // A desktop folder and a handheld database the real merge takes.
        test::MergeFixture fx;
        fx.AddTransaction(test::MergeFixture::TestId(1), "from the phone", false);
        fx.Exec("UPDATE TRANSACTIONS SET modified = 1;");
        fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kSerial +
                "' WHERE name = 'HHDeviceUniqueSerial';");
        fx.Exec(std::string("UPDATE SETTINGS SET value = '") + kCrib +
                "' WHERE name = 'PasswordCribName';");
        fx.db.Close();
        fs::copy(fx.folder, userFolder_, fs::copy_options::recursive);
        database_ = test::ReadFileBytes(fx.dbPath);
        backupRoot_ = test::MakeTempDir("docs") + "/Backup";
    }
    void TearDown() override {
        MakeWritable(userFolder_);
        server_.reset();
        test::StopDesktop();
    }

    // One run with the given merge; the handheld's words.
    test::Words Sync(hh::MergeRunner merge) {
        hh::SyncServerOptions o;
        o.bindAddress = "127.0.0.1";
        o.discoveryPort = 0;
        o.syncPort = 0;
        o.idleTimeout = std::chrono::seconds(5);
        o.startPause = std::chrono::milliseconds(0);
        o.backupFolder = backupRoot_;
        o.users = &users_;
        o.events = &events_;
        o.mergeRunner = std::move(merge);
        server_ = std::make_unique<hh::CHandheldSyncServer>(o);
        EXPECT_TRUE(server_->StartListenerThread());
        test::HandheldScript script;
        script.database = database_;
        const test::HandheldResult r = test::FakeHandheld().Run(server_->SyncPort(), script);
        EXPECT_TRUE(events_.WaitFinished(++runs_));
        server_.reset();
        return r.words;
    }

    // The copies left in the backup folder.
    std::vector<std::string> Copies() const {
        std::vector<std::string> copies;
        if (fs::exists(backupRoot_)) {
            for (const auto& entry : fs::directory_iterator(backupRoot_))
                copies.push_back(entry.path().string());
        }
        return copies;
    }

    CUserList users_;
    std::string userFolder_;
    std::string database_;
    std::string backupRoot_;
    test::RecordingEvents events_;
    int runs_ = 0;
    std::unique_ptr<hh::CHandheldSyncServer> server_;
};

TEST_F(SyncReadOnlyFolderTest, TheCopyGoesUnlessTheMergeWroteAndTheFolderCouldNotBePutBack) {
    const test::Words failed = {"SendiPhoneDatabase", "OK",       "OK",           "OK",
                                "SyncFailed",         "00000005", "EndConnection"};
    const test::Words synced = {"SendiPhoneDatabase",    "OK",           "OK", "OK",
                                "RecieveSyncedDatabase", "EndConnection"};
    const hh::MergeRunner realMerge = hh::DefaultMergeRunner();
    // Writes as a merge does, then the folder turns read-only and the merge
    // fails.
    const hh::MergeRunner wroteThenFailed = [](const std::string& folder, const std::string&,
                                               hh::MergeRunOptions) {
        test::WriteFileBytes(folder + "/Made by the merge.wqm", "merged");
        return MakeUnwritable(folder) ? 5 : -2;
    };
    const struct {
        const char* name;
        bool readOnlyBefore;
        hh::MergeRunner merge;
        test::Words words;
        bool copyStays;
    } cases[] = {
        {"a writable folder, the real merge", false, realMerge, synced, false},
        {"read-only, the real merge fails before it writes", true, realMerge, failed, false},
        {"the merge wrote, then the folder turned read-only", false, wroteThenFailed, failed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWritable(userFolder_);
        const test::Snapshot before = test::TakeSnapshot(userFolder_);
        if (c.readOnlyBefore && !MakeUnwritable(userFolder_))
            GTEST_SKIP() << "this system cannot make a folder read-only for this user";
        EXPECT_EQ(c.words, Sync(c.merge));
        events_.Take();
        const std::vector<std::string> copies = Copies();
        if (!c.copyStays) {
            EXPECT_TRUE(copies.empty()) << copies.front();
        } else {
            // The files as they were before the merge, for the user to take.
            ASSERT_EQ(1u, copies.size());
            EXPECT_EQ(before, test::TakeSnapshot(copies.front()));
            fs::remove_all(copies.front());
        }
        if (c.words == failed && !c.copyStays) {
            EXPECT_EQ(before, test::TakeSnapshot(userFolder_));
        }
    }
}

}  // namespace
}  // namespace tallowmere
