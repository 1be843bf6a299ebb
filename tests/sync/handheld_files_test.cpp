// The sync run's own load and write-back of the desktop files.
#include "sync/handheld_files.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/account_root.h"
#include "model/accounts.h"
#include "model/blowfish.h"
#include "model/write_back_journal.h"
#include "platform/atomic_file.h"
#include "support/test_env.h"
#include "sync/handheld_merge.h"
#include "sync/handheld_test_db.h"
#include "sync/merge_test_data.h"

namespace tallowmere::handheld {
namespace {

using FolderImage = std::map<std::string, std::string>;

// Snapshots a folder as a map from each direct entry's file name to its bytes, without descending
// into subfolders. Two snapshots compare equal only when the same names hold the same bytes, so a
// stray staged file or a one-byte change makes the comparison fail.
FolderImage ReadFolder(const std::string& folder) {
    FolderImage image;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        image[entry.path().filename().string()] = test::ReadFileBytes(entry.path().string());
    return image;
}

// Lists the account files of a folder by extension. Because the snapshot is a std::map, the names
// come out sorted by byte value, which is why the expected lists in the tests below are in that
// order.
std::vector<std::string> AccountFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : ReadFolder(folder)) {
        std::string ext = std::filesystem::path(name).extension().string();
        // OR-ing 0x20 folds the letters of "WQM" to "wqm" (0x57 becomes 0x77) and leaves the '.'
        // unchanged, so a file with an upper-case extension still counts as an account file.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return c | 0x20; });
        if (ext == ".wqm")
            names.push_back(name);
    }
    return names;
}

// The n-th file write from now fails (disk full), once.
class FailNthWrite {
  public:
    // Installs a process-wide write fault for the object's lifetime. The callback captures this,
    // so the object must stay in place until the destructor removes the fault again.
    explicit FailNthWrite(int n) {
        remaining_ = n;
        platform::SetWriteFault([this](std::size_t written, int& err) {
            // Only calls made with nothing yet written are counted, so each file counts once
            // however many chunks it takes. With n = 3 the counter goes 2, then 1, then 0 on the
            // third file, which is refused with ENOSPC. Later files take it to -1, -2 and on,
            // never back to 0, so the fault fires once.
            if (written == 0 && --remaining_ == 0) {
                err = ENOSPC;
                return false;
            }
            return true;
        });
    }
    ~FailNthWrite() { platform::SetWriteFault(nullptr); }

  private:
    std::atomic<int> remaining_;
};

// "/", ":" and "|" each become "-". "A:B" collides with "A-B" and gets "~2", and "a|b" collides
// with both regardless of case, so it gets "~3" but keeps its own lower case. The two empty names
// take the default "Account" and "Account~2", which leaves "~3" for the account that is really
// named "Account".
TEST(UniqueAccountFileNames, CollisionsGetTheirOwnFile) {
    EXPECT_EQ(UniqueAccountFileNames({"A/B", "A:B", "a|b", "Cash", "", "", "Account"}),
              (std::vector<std::string>{"A-B.wqm", "A-B~2.wqm", "a-b~3.wqm", "Cash.wqm",
                                        "Account.wqm", "Account~2.wqm", "Account~3.wqm"}));
}

// A load of a folder that holds no files yet yields the default data set. Only WriteDataSet puts
// it on disk, after which a plain desktop load sees the default accounts and the category that was
// added in memory.
TEST(HandheldFilesLoad, WritesNothingAndPassesHeaderBytesThrough) {
    const std::string folder = test::MakeTempDir("fresh") + "/user";
    HandheldFiles files(folder, "unused.wqdb");
    std::unique_ptr<CAccounts> data;
    ASSERT_EQ(files.LoadDataSet(data), 0);
    ASSERT_TRUE(data);
    // The defaults are there, in memory only.
    EXPECT_EQ(data->GetAccountCount(), kDefaultAccounts.size());
    EXPECT_GT(data->Currencies().GetCount(true), 0u);
    EXPECT_TRUE(data->GetCipher().IsPassThrough());
    EXPECT_TRUE(ReadFolder(folder).empty());
    // List changes during the run do not reach the disk.
    EXPECT_EQ(data->Categories().AddAndSave(std::make_unique<CCategoryItem>("New")), 0);
    EXPECT_TRUE(ReadFolder(folder).empty());

    ASSERT_EQ(files.WriteDataSet(*data), 0);
    EXPECT_EQ(AccountFiles(folder).size(), kDefaultAccounts.size());
    std::unique_ptr<CAccounts> reloaded;
    ASSERT_EQ(CAccounts::LoadInto(reloaded, folder, {}), 0);
    EXPECT_EQ(reloaded->GetAccountCount(), kDefaultAccounts.size());
    EXPECT_FALSE(reloaded->Categories().FindOrCreateByPath("New", false).IsNull());
}

// Each test gets a fresh merge fixture and a HandheldFiles on the fixture's folder and database.
// f_ is declared before files_, so it is built first and its folder and database path exist when
// files_ is constructed.
class HandheldFilesWrite : public ::testing::Test {
  protected:
    HandheldFilesWrite() : files_(f_.folder, f_.dbPath) {}

    // Uses EXPECT rather than ASSERT because it returns a value. On a failed load the caller gets
    // whatever LoadDataSet left, which may be null.
    std::unique_ptr<CAccounts> Load() {
        std::unique_ptr<CAccounts> data;
        EXPECT_EQ(files_.LoadDataSet(data), 0);
        return data;
    }

    test::MergeFixture f_;
    HandheldFiles files_;
};

TEST_F(HandheldFilesWrite, FailureAtAnyFileLeavesTheFolderAsItWas) {
    // An account to delete (its placeholder), one to rename, one to add.
    ASSERT_EQ(f_.data->DeleteAccount(*f_.data->FindAccountByName("Visa")), 0);
    const FolderImage before = ReadFolder(f_.folder);
    // After Visa is deleted, four accounts remain. With the added account and the seven list
    // files, the write-back touches twelve files, and the loop fails each of them in turn.
    const int fileCount = 4 + 1 + 7;  // accounts left, the new one, lists
    for (int n = 1; n <= fileCount; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " fails");
        // Each pass reloads and repeats the rename and the insert, so every pass writes the same
        // set and only the failing file differs.
        std::unique_ptr<CAccounts> data = Load();
        data->FindAccountByName("Savings")->Header().SetName("Rainy Day");
        auto added = std::make_unique<CAccount>();
        added->Header().SetName("From Handheld");
        data->InsertAccount(std::move(added));
        FailNthWrite fail(n);
        EXPECT_NE(files_.WriteDataSet(*data), 0);
        // Equality with the snapshot taken before the loop also rules out staged files left behind
        // by the failed run.
        EXPECT_EQ(ReadFolder(f_.folder), before);
    }
    // And without the failure everything lands.
    std::unique_ptr<CAccounts> data = Load();
    data->FindAccountByName("Savings")->Header().SetName("Rainy Day");
    ASSERT_EQ(files_.WriteDataSet(*data), 0);
    EXPECT_EQ(AccountFiles(f_.folder),
              (std::vector<std::string>{"American Express.wqm", "Checking.wqm", "Mastercard.wqm",
                                        "Rainy Day.wqm"}));
}

TEST_F(HandheldFilesWrite, CollidingNamesKeepEveryAccount) {
    std::unique_ptr<CAccounts> data = Load();
    // "Car/Loan" and "Car:Loan" map to the same file name, "CHECKING" differs from the existing
    // "Checking" only in case, and "" takes the default name. Each must still get a file of its
    // own and come back on reload.
    for (const char* name : {"Car/Loan", "Car:Loan", "CHECKING", ""}) {
        auto account = std::make_unique<CAccount>();
        account->Header().SetName(name);
        data->InsertAccount(std::move(account));
    }
    const std::size_t count = data->GetAccountCount();
    ASSERT_EQ(files_.WriteDataSet(*data), 0);
    EXPECT_EQ(AccountFiles(f_.folder).size(), count);
    std::unique_ptr<CAccounts> reloaded = f_.Reload();
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->GetAccountCount(), count);
}

TEST_F(HandheldFilesWrite, UpperCaseExtensionAndPlaceholdersAreReplaced) {
    // A file of the right kind under "WQM", and a deleted account.
    const std::string savings = f_.data->FindAccountByName("Savings")->GetPath();
    // The file keeps its contents under an upper-case extension. The load must still find it, and
    // the write-back must leave only the lower-case name.
    std::filesystem::rename(savings, f_.folder + "/Savings.WQM");
    ASSERT_EQ(f_.data->DeleteAccount(*f_.data->FindAccountByName("Visa")), 0);
    // What a run that died before its renames left behind.
    test::WriteFileBytes(f_.folder + "/.sync~Checking.wqm.tmp", "partial");
    std::unique_ptr<CAccounts> data = Load();
    ASSERT_EQ(data->GetAccountCount(), 5u);  // the placeholder too
    ASSERT_EQ(files_.WriteDataSet(*data), 0);
    EXPECT_FALSE(std::filesystem::exists(f_.folder + "/.sync~Checking.wqm.tmp"));
    EXPECT_EQ(AccountFiles(f_.folder),
              (std::vector<std::string>{"American Express.wqm", "Checking.wqm", "Mastercard.wqm",
                                        "Savings.wqm"}));
}

// Checking's header block is enciphered with the user's key and saved, while the sync loads with a
// pass-through cipher. The sync must carry those bytes from file to row and back unchanged, while
// still applying the row's change to another field.
TEST(HandheldSync, EncipheredHeaderBytesSurviveTheSync) {
    test::MergeFixture f;
    // The desktop user's own key enciphers the online credentials.
    auto key = std::make_shared<const CBlowfish>(std::string_view("user secret"));
    CAccount& checking = f.Checking();
    checking.SetCipher(HeaderCipher::WithKey(key));
    checking.Header().SetCustomerId("customer-4711");
    checking.Header().SetOnlinePassword("hunter2");
    checking.ClearChangeFlags();
    ASSERT_EQ(checking.Save(), 0);
    const std::string before = test::ReadFileBytes(checking.GetPath());
    // The handheld's row holds the bytes as the file holds them.
    f.Exec("DELETE FROM ACCOUNTS;");
    {
        // The reload uses no key, so the row inserted from it holds the enciphered bytes as
        // stored. The inner scope drops that data set before the merge runs.
        std::unique_ptr<CAccounts> passThrough = f.Reload();
        f.InsertAccountRow(*passThrough->FindAccountById(test::MergeFixture::CheckingId()));
    }
    // Changed on the handheld in another field, so the row is read back.
    f.Exec("UPDATE ACCOUNTS SET bank_name = 'Hand', modified = 1;");

    CHandheldMerge merge(f.folder, f.dbPath, MergeRunOptions{0, false, {}});
    merge.SetTimeZoneBias(0);
    ASSERT_EQ(merge.Run(), 0);
    const std::string after = test::ReadFileBytes(checking.GetPath());
    // Checking the length first keeps substr from throwing and makes a truncated file fail as a
    // plain assertion. The position is 2 + kCipherOffset in both the before and after bytes.
    ASSERT_EQ(after.size() >= 2 + kCipherOffset + kCipherSize, true);
    EXPECT_EQ(after.substr(2 + kCipherOffset, kCipherSize),
              before.substr(2 + kCipherOffset, kCipherSize));
    // And the user's key still reads them.
    AccountsLoadOptions options;
    options.cipher = HeaderCipher::WithKey(key);
    std::unique_ptr<CAccounts> reloaded;
    // Loading with the user's key proves the carried bytes still decipher, and the bank name shows
    // that the handheld's change was applied as well.
    ASSERT_EQ(CAccounts::LoadInto(reloaded, f.folder, options), 0);
    const CAccount* c = reloaded->FindAccountById(test::MergeFixture::CheckingId());
    EXPECT_EQ(c->Header().GetCustomerId(), "customer-4711");
    EXPECT_EQ(c->Header().GetOnlinePassword(), "hunter2");
    EXPECT_EQ(c->Header().GetBankName(), "Hand");
}

using StopPoint = HandheldFiles::StopPoint;

// Copies the folder into a new temporary directory, so each run in the loops below starts from the
// same files and never touches the fixture's own folder.
std::string CopyOfFolder(const std::string& folder) {
    const std::string copy = test::MakeTempDir("copy") + "/user";
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
    return copy;
}

// Counts the entries whose names IsStagedFileName accepts. A write-back that finished or was
// recovered must leave none.
int StagedFileCount(const std::string& folder) {
    int n = 0;
    for (const auto& [name, bytes] : ReadFolder(folder))
        n += IsStagedFileName(name) ? 1 : 0;
    return n;
}

// What a merge leaves to write: an account renamed (its old file goes), one
// added, a new category, a new transaction; the old folder also holds the
// placeholder of a deleted account, which goes too.
class HandheldFilesCommit : public ::testing::Test {
  protected:
    // Deletes Visa first so that old_ captures its placeholder. The changes made after the load
    // stay in memory, since the sync load keeps even list saves off the disk, so the fixture's
    // folder still equals old_ when a test begins.
    void SetUp() override {
        ASSERT_EQ(f_.data->DeleteAccount(*f_.data->FindAccountByName("Visa")), 0);
        old_ = ReadFolder(f_.folder);
        ASSERT_EQ(HandheldFiles(f_.folder, f_.dbPath).LoadDataSet(merged_), 0);
        merged_->FindAccountByName("Savings")->Header().SetName("Rainy Day");
        auto added = std::make_unique<CAccount>();
        added->Header().SetName("From Handheld");
        merged_->InsertAccount(std::move(added));
        ASSERT_EQ(merged_->Categories().AddAndSave(std::make_unique<CCategoryItem>("Merged")), 0);
        merged_->FindAccountByName("Checking")
            ->AddTransaction(f_.MakeTransaction(test::MergeFixture::TestId(1), "merged"));
    }

    test::MergeFixture f_;
    FolderImage old_;
    std::unique_ptr<CAccounts> merged_;
};

// Wherever the write-back ends, the next load, the desktop's or the sync's,
// gives exactly the merged set, or exactly the old one when it ended before
// its commit record.
TEST_F(HandheldFilesCommit, EveryLoadAfterAnEndedWriteBackGivesOneWholeSet) {
    // Writes the merged set to a copy with no stop, giving the folder image that every completed
    // or recovered run must match.
    const std::string reference = CopyOfFolder(f_.folder);
    ASSERT_EQ(HandheldFiles(reference, f_.dbPath).WriteDataSet(*merged_), 0);
    const FolderImage merged = ReadFolder(reference);
    ASSERT_NE(merged, old_);
    EXPECT_EQ(merged.count("Rainy Day.wqm"), 1u);
    EXPECT_EQ(merged.count("Savings.wqm"), 0u);

    std::set<StopPoint> seen;
    // Run n stops at the n-th stop-hook call, counting from 0, and the hook returns true only on
    // that call, recording where it stopped. The loop ends on the first run whose write-back
    // finishes before reaching call n; that run must have succeeded and produced the reference
    // image.
    for (int n = 0;; ++n) {
        const std::string folder = CopyOfFolder(f_.folder);
        HandheldFiles files(folder, f_.dbPath);
        std::optional<StopPoint> at;
        int asked = 0;
        files.SetStopHook([&](StopPoint point, std::size_t) {
            if (asked++ != n)
                return false;
            at = point;
            return true;
        });
        const int r = files.WriteDataSet(*merged_);
        if (!at) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(ReadFolder(folder), merged);
            break;
        }
        SCOPED_TRACE("ended at point " + std::to_string(static_cast<int>(*at)) + ", stop " +
                     std::to_string(n));
        seen.insert(*at);
        // A write-back ended by the hook returns 31 here.
        EXPECT_EQ(r, 31);
        std::unique_ptr<CAccounts> loaded;
        // Even runs recover with the desktop's loader and odd runs with the sync's own, so both
        // loaders take turns at finishing an interrupted write-back.
        if (n % 2 == 0)
            ASSERT_EQ(CAccounts::LoadInto(loaded, folder, {}), 0);
        else
            ASSERT_EQ(HandheldFiles(folder, f_.dbPath).LoadDataSet(loaded), 0);
        // The load is what completes or undoes the interrupted write-back. Before the commit
        // record exists, the folder returns to the old set; from the record on, it goes forward to
        // the merged one.
        EXPECT_EQ(ReadFolder(folder), *at == StopPoint::kBeforeRecord ? old_ : merged);
    }
    // Each of the five stop points must have been reached at least once, so no phase of the commit
    // goes unchecked.
    EXPECT_EQ(seen, (std::set<StopPoint>{StopPoint::kBeforeRecord, StopPoint::kAfterRecord,
                                         StopPoint::kAfterRename, StopPoint::kAfterDelete,
                                         StopPoint::kBeforeRemovingRecord}));
}

// A load while another process stages its write-back leaves the staged
// files alone; once that process is killed, the next load removes them.
TEST_F(HandheldFilesCommit, StagedFilesOfALiveWriteBackOutlastALoad) {
    // The child runs the write-back and, at kBeforeRecord, signals on ready and blocks reading go.
    // The parent then counts the staged files and either kills the child or loads while the child
    // is still blocked. The load may remove staged files only in the killed case.
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed write-back" : "live write-back");
        const std::string folder = CopyOfFolder(f_.folder);
        int ready[2];
        int go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves only through _exit, so it runs none of the test framework's exit
        // handlers or destructors in the copied process. Exit code 20 marks a failed pipe.
        if (child == 0) {
            HandheldFiles files(folder, f_.dbPath);
            files.SetStopHook([&](StopPoint point, std::size_t) {
                char c = 'r';
                if (point == StopPoint::kBeforeRecord &&
                    (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1))
                    _exit(20);
                return false;
            });
            _exit(files.WriteDataSet(*merged_) == 0 ? 0 : 1);
        }
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        const int staged = StagedFileCount(folder);
        EXPECT_EQ(staged, 5 + 7 + 1);  // four accounts, the new one, the lists, the mark
        int status = 0;
        if (killed) {
            // SIGKILL gives the child no chance to clean up, leaving exactly what a write-back
            // that died at that point leaves.
            kill(child, SIGKILL);
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        std::unique_ptr<CAccounts> loaded;
        ASSERT_EQ(CAccounts::LoadInto(loaded, folder, {}), 0);
        EXPECT_EQ(StagedFileCount(folder), killed ? 0 : staged);
        if (killed) {
            // With the child dead, the load discards the staged files and the folder goes back to
            // the old set.
            EXPECT_EQ(ReadFolder(folder), old_);
        } else {
            // Releasing the child lets it continue from where it paused. It must finish with
            // status 0 and commit, despite the load that ran in between.
            ASSERT_EQ(write(go[1], "g", 1), 1);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(StagedFileCount(folder), 0);
            EXPECT_EQ(ReadFolder(folder).count("Rainy Day.wqm"), 1u);
        }
        // Both processes held all four pipe ends. The parent closes its own each round so the
        // descriptors do not pile up across the two rounds.
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            close(fd);
    }
}

}  // namespace
}  // namespace tallowmere::handheld
