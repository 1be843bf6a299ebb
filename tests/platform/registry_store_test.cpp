/*
 * Tests the file-backed registry store: a case-insensitive tree of backslash-separated keys. Its
 * typed values are read and written through RegStore calls that return Windows-style error codes,
 * and it is saved as text with a good copy beside it. The fixture points the store at a fresh
 * temporary path for each test and clears it afterwards. Setting the path to "" and back drops the
 * cached copy, so later reads come from the file. Other tests cover the file format, interrupted
 * and failed saves, concurrent writers, start-up recovery and the default path.
 */
#include "platform/registry_store.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/win_error.h"
#include "support/test_env.h"

namespace tallowmere::platform {
namespace {

using test::MakeTempDir;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::vector<std::uint8_t> Bytes(std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

class RegistryStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder below the temporary one does not exist yet; the store makes it on its first
        // save.
        folder_ = MakeTempDir("reg") + "/tallowmere";
        path_ = folder_ + "/registry";
        SetRegistryStorePath(path_);
    }
    // An empty path clears the setting and the cached copy, so nothing carries over to the next
    // test.
    void TearDown() override { SetRegistryStorePath(""); }

    // Reads a value as text; "" with the code when it does not read.
    static int Query(std::string_view key, std::string_view name, std::string& out,
                     std::uint32_t bufferSize = 64, std::uint32_t* type = nullptr) {
        std::vector<std::uint8_t> buf(bufferSize + 1);  // never null
        std::uint32_t size = bufferSize;
        const int rc = RegStoreQueryValue(key, name, type, buf.data(), &size);
        // On success out holds the first size bytes. On failure it holds size as decimal text, so
        // a too-small buffer shows the length needed: "10" for a 10-byte value asked into 9. A
        // missing value leaves size at the buffer length.
        out = rc == 0 ? std::string(buf.begin(), buf.begin() + size) : std::to_string(size);
        return rc;
    }

    std::string folder_;
    std::string path_;
};

TEST_F(RegistryStoreTest, ReadsAndWritesGiveTheWindowsResults) {
    ASSERT_EQ(0, RegStoreCreateKey("Software\\Brackwater\\Tallowmere Desktop"));
    ASSERT_EQ(0, RegStoreSetValue("Software\\Brackwater", "Bin", kRegBinary, Bytes("0123456789")));
    ASSERT_EQ(0, RegStoreSetValue("Software\\Brackwater", "Empty", kRegBinary, {}));

    struct Case {
        const char* key;
        const char* name;
        std::uint32_t buffer;
        int rc;
        std::string out;  // the bytes, or the reported size after a failure
    };
    // Keys and names match without regard to case, and leading, trailing and doubled backslashes
    // are ignored. A buffer exactly the value's size is enough, and an empty value reads into a
    // zero-sized buffer.
    const Case cases[] = {
        {"Software\\Missing", "Bin", 64, kErrorFileNotFound, "64"},
        {"Software\\Brackwater", "Missing", 64, kErrorFileNotFound, "64"},
        {"Software\\Brackwater", "Bin", 64, 0, "0123456789"},
        {"Software\\Brackwater", "Bin", 10, 0, "0123456789"},
        {"Software\\Brackwater", "Bin", 9, kErrorMoreData, "10"},
        {"Software\\Brackwater", "Bin", 0, kErrorMoreData, "10"},
        {"Software\\Brackwater", "Empty", 0, 0, ""},
        {"SOFTWARE\\brackwater", "bIN", 64, 0, "0123456789"},
        {"\\Software\\\\Brackwater\\", "Bin", 64, 0, "0123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.name + " / " + std::to_string(c.buffer));
        std::string out;
        EXPECT_EQ(c.rc, Query(c.key, c.name, out, c.buffer));
        EXPECT_EQ(c.out, out);
    }

    // A key exists apart from its values, and every parent exists.
    EXPECT_EQ(0, RegStoreKeyExists("software"));
    EXPECT_EQ(0, RegStoreKeyExists("Software\\Brackwater\\TALLOWMERE DESKTOP"));
    // The empty path names the root, which exists here without being created.
    EXPECT_EQ(0, RegStoreKeyExists(""));
    // That name exists only deeper in the tree, not directly below Software.
    EXPECT_EQ(kErrorFileNotFound, RegStoreKeyExists("Software\\Tallowmere Desktop"));

    // Values go only into existing keys.
    EXPECT_EQ(kErrorFileNotFound,
              RegStoreSetValue("Software\\Nowhere", "X", kRegDword, Bytes("\1\0\0\0")));
    // The failed write did not create the key either.
    EXPECT_EQ(kErrorFileNotFound, RegStoreKeyExists("Software\\Nowhere"));
    EXPECT_EQ(kErrorFileNotFound, RegStoreDeleteValue("Software\\Brackwater", "Missing"));
    EXPECT_EQ(0, RegStoreDeleteValue("Software\\Brackwater", "BIN"));
    std::string out;
    EXPECT_EQ(kErrorFileNotFound, Query("Software\\Brackwater", "Bin", out));
}

TEST_F(RegistryStoreTest, ValuesKeepTypeSizeAndTheFirstSpellingOfTheirNames) {
    // Differently cased creates name the same key, which keeps its first spelling. A child made
    // through another spelling is filed under the parent's first one.
    ASSERT_EQ(0, RegStoreCreateKey("IPhone - ABC"));
    ASSERT_EQ(0, RegStoreCreateKey("iPhone - abc\\Preferences"));
    ASSERT_EQ(0, RegStoreSetValue("IPHONE - abc", "Name", kRegSz, Bytes("one")));
    // Writing the name again in another case replaces its type and data, but the name keeps the
    // spelling it was first written with.
    ASSERT_EQ(0, RegStoreSetValue("iphone - ABC", "NAME", kRegDword, Bytes("\4\3\2\1")));

    std::string out;
    std::uint32_t type = 0;
    ASSERT_EQ(0, Query("IPhone - ABC", "name", out, 64, &type));
    EXPECT_EQ(kRegDword, type);
    EXPECT_EQ(std::string("\4\3\2\1", 4), out);

    // The file shows the format: a K line for each key, with the path quoted and spaces written as
    // %20. Each value is a V line with the type number, the quoted name and the data in hex.
    const std::string file = ReadFileBytes(path_);
    EXPECT_NE(std::string::npos, file.find("K \"IPhone%20-%20ABC\"\n"));
    EXPECT_NE(std::string::npos, file.find("K \"IPhone%20-%20ABC\\Preferences\"\n"));
    EXPECT_NE(std::string::npos, file.find("V 4 \"Name\" 04030201\n"));
}

TEST_F(RegistryStoreTest, SurvivesAReopenWithOwnerOnlyModes) {
    // Twelve bytes mixing a space, quotes, a percent sign, a backslash, a byte above 127 and a
    // newline, to test the file format's quoting and escaping.
    const std::string odd("a \"b\" %c\\d\xE9\n", 12);
    ASSERT_EQ(0, RegStoreCreateKey("K" + odd));
    ASSERT_EQ(0, RegStoreSetValue("K" + odd, odd, kRegBinary, Bytes(odd)));
    // The empty value name is a name of its own, here holding one NUL byte.
    ASSERT_EQ(0, RegStoreSetValue("K" + odd, "", kRegSz, Bytes(std::string("\0", 1))));

    // A new process would find the same: drop the cached copy.
    SetRegistryStorePath("");
    SetRegistryStorePath(path_);
    std::string out;
    // Read back after the reload, with the key in another case.
    ASSERT_EQ(0, Query("k" + odd, odd, out));
    EXPECT_EQ(odd, out);
    ASSERT_EQ(0, Query("K" + odd, "", out));
    EXPECT_EQ(std::string("\0", 1), out);

    struct stat st {};
    ASSERT_EQ(0, stat(path_.c_str(), &st));
    // The store is owner-only, 0600, and the folder it made is 0700.
    EXPECT_EQ(0600u, st.st_mode & 0777);
    ASSERT_EQ(0, stat(folder_.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(RegistryStoreTest, NewKeysAreMadeOnlyWhenNoneOfThemExists) {
    const std::string known = "Soft\\IPhone - KNOWN-1";
    ASSERT_EQ(0, RegStoreCreateNewKeys(
                     {{known, {{"Name", kRegSz, Bytes("known")}}}, {known + "\\Preferences", {}}}));
    std::string out;
    ASSERT_EQ(0, Query(known, "Name", out));
    EXPECT_EQ("known", out);
    EXPECT_EQ(0, RegStoreKeyExists(known + "\\Preferences"));

    struct Case {
        std::vector<RegStoreKey> keys;
        int rc;
    };
    // Each list names at least one key that already exists, compared without case; this includes
    // the implicit parent Soft and the root "". The call then fails and writes nothing, so the
    // file stays byte for byte as before.
    const Case cases[] = {
        {{{"soft\\iphone - known-1", {{"Name", kRegSz, Bytes("taken over")}}}},
         kErrorAlreadyExists},
        {{{"Soft\\IPhone - Other", {}}, {"SOFT\\IPHONE - Known-1\\Preferences", {}}},
         kErrorAlreadyExists},
        {{{"Soft", {}}}, kErrorAlreadyExists},
        {{{"", {}}}, kErrorAlreadyExists},
    };
    const std::string before = ReadFileBytes(path_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front().path);
        EXPECT_EQ(c.rc, RegStoreCreateNewKeys(c.keys));
        EXPECT_EQ(before, ReadFileBytes(path_));
    }
    // The new key listed beside an existing one was not made either.
    EXPECT_EQ(kErrorFileNotFound, RegStoreKeyExists("Soft\\IPhone - Other"));

    // Another name, listed twice, and a key below a new one.
    EXPECT_EQ(0, RegStoreCreateNewKeys(
                     {{"Soft\\IPhone - KNOWN:1", {{"Pending", kRegDword, {1, 0, 0, 0}}}},
                      {"soft\\iphone - known:1", {}},
                      {"Soft\\IPhone - KNOWN:1\\Preferences", {}}}));
    ASSERT_EQ(0, Query("Soft\\IPhone - KNOWN:1", "Pending", out));
    EXPECT_EQ(std::string("\1\0\0\0", 4), out);
    ASSERT_EQ(0, Query(known, "Name", out));
    EXPECT_EQ("known", out);
}

TEST_F(RegistryStoreTest, KeyTreesAreListedAndDeletedWhole) {
    for (const char* key :
         {"P\\IPhone - A\\Preferences", "P\\IPhone - A2", "P\\IPhone - A-B", "P\\Other"})
        ASSERT_EQ(0, RegStoreCreateKey(key));
    ASSERT_EQ(0, RegStoreSetValue("P\\IPhone - A", "v", kRegSz, Bytes("x")));

    std::vector<std::string> names;
    // Only direct children are listed, in their stored spelling and in the order the expected list
    // shows.
    ASSERT_EQ(0, RegStoreEnumSubKeys("p", names));
    EXPECT_EQ((std::vector<std::string>{"IPhone - A", "IPhone - A-B", "IPhone - A2", "Other"}),
              names);
    ASSERT_EQ(0, RegStoreEnumSubKeys("", names));
    EXPECT_EQ(std::vector<std::string>{"P"}, names);
    // A missing key fails and leaves the list empty.
    EXPECT_EQ(kErrorFileNotFound, RegStoreEnumSubKeys("Q", names));
    EXPECT_TRUE(names.empty());

    // Only the key and what lies below it goes, not the keys that merely
    // begin with its name.
    EXPECT_EQ(0, RegStoreDeleteKeyTree("p\\iphone - a"));
    EXPECT_EQ(kErrorFileNotFound, RegStoreKeyExists("P\\IPhone - A"));
    EXPECT_EQ(kErrorFileNotFound, RegStoreKeyExists("P\\IPhone - A\\Preferences"));
    ASSERT_EQ(0, RegStoreEnumSubKeys("P", names));
    EXPECT_EQ((std::vector<std::string>{"IPhone - A-B", "IPhone - A2", "Other"}), names);
    // Deleting a tree that is gone reports not found, and deleting the root is refused.
    EXPECT_EQ(kErrorFileNotFound, RegStoreDeleteKeyTree("P\\IPhone - A"));
    EXPECT_NE(0, RegStoreDeleteKeyTree(""));
    EXPECT_EQ(0, RegStoreKeyExists("P\\Other"));
}

TEST_F(RegistryStoreTest, AStoreThatDoesNotParseIsLeftUntouched) {
    // Each text fails to parse. In order: no header, hex cut short with no newline, a non-hex
    // digit, an unquoted path, a raw space inside quotes, and an empty file.
    const std::string bad[] = {
        "not a registry\n",
        "Tallowmere registry 1\nK \"a\"\nV 4 \"x\" 0102030",  // cut short
        "Tallowmere registry 1\nK \"a\"\nV 4 \"x\" 0g\n",
        "Tallowmere registry 1\nK a\n",
        "Tallowmere registry 1\nK \"a b\"\n",
        "",
    };
    std::filesystem::create_directories(folder_);
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        WriteFileBytes(path_, text);
        std::string out;
        // Reads find nothing in such a store. Writes refuse with kErrorStoreUnreadable instead of
        // replacing it, so the file keeps its bytes.
        EXPECT_EQ(kErrorFileNotFound, RegStoreKeyExists("a"));
        EXPECT_EQ(kErrorStoreUnreadable, RegStoreCreateKey("a"));
        EXPECT_EQ(kErrorStoreUnreadable, RegStoreSetValue("", "x", kRegSz, Bytes("1")));
        EXPECT_EQ(text, ReadFileBytes(path_));
    }
}

TEST_F(RegistryStoreTest, AFailedWriteKeepsTheOldStore) {
    ASSERT_EQ(0, RegStoreCreateKey("K"));
    ASSERT_EQ(0, RegStoreSetValue("K", "v", kRegSz, Bytes("old")));
    const std::string before = ReadFileBytes(path_);

    // The hook stops the save before the rename, as a crash at that point would, and the call
    // reports failure.
    SetCrashBeforeRename(true);
    EXPECT_NE(0, RegStoreSetValue("K", "v", kRegSz, Bytes("new")));
    SetCrashBeforeRename(false);
    EXPECT_EQ(before, ReadFileBytes(path_));

    // The write fault hook receives a size and an error slot. Returning false with ENOSPC fails
    // the write, which the store reports as kErrorDiskFull. Both hooks are cleared straight away
    // so that later saves run normally.
    SetWriteFault([](std::size_t, int& err) {
        err = ENOSPC;
        return false;
    });
    EXPECT_EQ(kErrorDiskFull, RegStoreSetValue("K", "v", kRegSz, Bytes("new")));
    SetWriteFault(nullptr);
    EXPECT_EQ(before, ReadFileBytes(path_));
    std::string out;
    ASSERT_EQ(0, Query("K", "v", out));
    EXPECT_EQ("old", out);
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    ASSERT_EQ(0, RegStoreCreateKey("Shared"));
    constexpr int kEach = 60;
    // Both processes add 60 differently named values to the same key at once. A save that read the
    // file before the other process's write and then replaced the file would drop that process's
    // values.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    int failures = 0;
    for (int i = 0; i < kEach; ++i) {
        const std::string name = std::string(who) + std::to_string(i);
        failures += RegStoreSetValue("Shared", name, kRegSz, Bytes(name)) != 0;
    }
    // The child reports through its exit code and _exit, skipping gtest's end-of-run work in this
    // copy of the process.
    if (child == 0)
        _exit(failures == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(0, failures);

    // Reload from the file so the check sees what the child wrote, not this process's cached copy.
    SetRegistryStorePath("");
    SetRegistryStorePath(path_);
    for (const char* name : {"child", "parent"}) {
        for (int i = 0; i < kEach; ++i) {
            const std::string value = name + std::to_string(i);
            std::string out;
            EXPECT_EQ(0, Query("Shared", value, out)) << value;
        }
    }
}

TEST_F(RegistryStoreTest, TwoThreadsWritingAtOnceLoseNothing) {
    ASSERT_EQ(0, RegStoreCreateKey("Shared"));
    constexpr int kEach = 100;
    auto writer = [](const char* who) {
        for (int i = 0; i < kEach; ++i) {
            const std::string name = who + std::to_string(i);
            // Each thread reads its value back at once, while the other thread is saving.
            EXPECT_EQ(0, RegStoreSetValue("Shared", name, kRegSz, Bytes(name)));
            std::string out;
            EXPECT_EQ(0, Query("Shared", name, out));
        }
    };
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    std::vector<RegStoreKey> keys;
    // Parsing the file directly checks that the saved bytes hold all 200 values, not just the
    // cached copy.
    ASSERT_TRUE(ParseRegistryStore(ReadFileBytes(path_), keys));
    for (const RegStoreKey& key : keys) {
        if (key.path == "Shared") {
            EXPECT_EQ(2u * kEach, key.values.size());
        }
    }
}

// The good copy is the bytes of the last write that replaced the store
// whole: owner-only, untouched by a failed write, and the same as the store
// after two processes wrote at once.
TEST_F(RegistryStoreTest, EachSaveKeepsAGoodCopyOfWhatItWrote) {
    const std::string copy = RegistryGoodCopyPath(path_);
    // Returns the permission bits, or 0 when the file is missing, so a missing copy fails the mode
    // check.
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    ASSERT_EQ(0, RegStoreCreateKey("K"));
    ASSERT_EQ(0, RegStoreSetValue("K", "v", kRegSz, Bytes("old")));
    EXPECT_EQ(ReadFileBytes(path_), ReadFileBytes(copy));
    EXPECT_EQ(0600u, mode(copy));

    // Whatever mode the store and the copy were given, the copy is 0600.
    chmod(path_.c_str(), 0644);
    chmod(copy.c_str(), 0644);
    ASSERT_EQ(0, RegStoreSetValue("K", "v", kRegSz, Bytes("mid")));
    EXPECT_EQ(ReadFileBytes(path_), ReadFileBytes(copy));
    EXPECT_EQ(0600u, mode(copy));
    // before is the copy after the last good save, the one holding "mid"; both failures below must
    // leave it as it is.
    const std::string before = ReadFileBytes(copy);

    SetCrashBeforeRename(true);
    EXPECT_NE(0, RegStoreSetValue("K", "v", kRegSz, Bytes("new")));
    SetCrashBeforeRename(false);
    SetWriteFault([](std::size_t, int& err) {
        err = ENOSPC;
        return false;
    });
    EXPECT_EQ(kErrorDiskFull, RegStoreSetValue("K", "v", kRegSz, Bytes("new")));
    SetWriteFault(nullptr);
    EXPECT_EQ(before, ReadFileBytes(copy));

    constexpr int kEach = 40;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    int failures = 0;
    for (int i = 0; i < kEach; ++i) {
        const std::string name = std::string(who) + std::to_string(i);
        failures += RegStoreSetValue("K", name, kRegSz, Bytes(name)) != 0;
    }
    if (child == 0)
        _exit(failures == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(0, failures);
    const std::string last = ReadFileBytes(path_);
    EXPECT_EQ(last, ReadFileBytes(copy));
    std::vector<RegStoreKey> keys;
    ASSERT_TRUE(ParseRegistryStore(last, keys));
    // Two keys remain. The second holds v plus 40 values from each process: 1 + 2 * 40 = 81.
    ASSERT_EQ(2u, keys.size());
    EXPECT_EQ(1u + 2 * kEach, keys[1].values.size());
}

// What start-up's check does with the store and its copy as it finds them.
TEST_F(RegistryStoreTest, RecoveryKeepsTheDamagedFileAndTakesOnlyAGoodCopy) {
    using State = RegStoreRecovery::State;
    constexpr char kMissing[] = "<missing>";
    // good is a complete file, and older is readable but lacks the value. cut drops the last three
    // bytes, leaving odd-length hex with no newline, so it does not parse.
    const std::string good = "Tallowmere registry 1\nK \"a\"\nV 4 \"x\" 01000000\n";
    const std::string older = "Tallowmere registry 1\nK \"a\"\n";
    const std::string cut = good.substr(0, good.size() - 3);
    const LocalTime now{2031, 4, 5, 6, 7, 8};
    // The kept name is made from now. When it and its -2 form are already taken, -3 is used.
    const std::string kept = "/registry.damaged-2031-04-05-060708";
    struct Case {
        const char* name;
        std::string store;
        std::string copy;
        std::vector<std::string> taken = {};  // kept names already in use
        // Expected.
        State state;
        std::string storeAfter;
        std::string copyAfter;
        std::string keptAs = {};  // below the folder; empty: nothing kept
    };
    // A readable store is left alone, and its copy is made or refreshed from it. A damaged store
    // is renamed aside and replaced by the copy when the copy parses, or left absent when it does
    // not. A damaged copy is not touched. With no store, nothing is made, not even the folder.
    const std::vector<Case> cases = {
        {"no store: nothing is made", kMissing, kMissing, {}, State::kReadable, kMissing, kMissing},
        {"a store from before the copies gets one",
         good,
         kMissing,
         {},
         State::kReadable,
         good,
         good},
        {"an older copy is brought up to date", good, older, {}, State::kReadable, good, good},
        {"a damaged store, a good copy", cut, older, {}, State::kRestored, older, older, kept},
        {"a damaged store, no copy",
         cut,
         kMissing,
         {},
         State::kMovedAside,
         kMissing,
         kMissing,
         kept},
        {"a damaged copy is no copy", cut, cut, {}, State::kMovedAside, kMissing, cut, kept},
        {"an empty store is damaged", "", older, {}, State::kRestored, older, older, kept},
        {"a name in use is not taken",
         cut,
         kMissing,
         {kept, kept + "-2"},
         State::kMovedAside,
         kMissing,
         kMissing,
         kept + "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = MakeTempDir("recover") + "/tallowmere";
        const std::string path = folder + "/registry";
        const std::string copy = RegistryGoodCopyPath(path);
        SetRegistryStorePath(path);
        if (c.store != kMissing || c.copy != kMissing)
            std::filesystem::create_directories(folder);
        if (c.store != kMissing) {
            WriteFileBytes(path, c.store);
            // The store is given 0644, so the check below shows that the kept file is set to 0600
            // instead of keeping the store's mode.
            chmod(path.c_str(), 0644);
        }
        if (c.copy != kMissing)
            WriteFileBytes(copy, c.copy);
        // Files in the way of the kept names force the suffix to advance.
        for (const std::string& name : c.taken)
            WriteFileBytes(folder + name, "taken");

        const RegStoreRecovery r = RecoverRegistryStore(now);
        EXPECT_EQ(c.state, r.state);
        EXPECT_EQ(path, r.path);
        EXPECT_EQ(c.keptAs.empty() ? "" : folder + c.keptAs, r.keptPath);
        if (!c.keptAs.empty()) {
            EXPECT_EQ(c.store, ReadFileBytes(folder + c.keptAs));
            struct stat st {};
            ASSERT_EQ(0, stat((folder + c.keptAs).c_str(), &st));
            EXPECT_EQ(0600u, st.st_mode & 07777) << "it may hold password cribs";
        }
        const auto contents = [&](const std::string& file) {
            return std::filesystem::exists(file) ? ReadFileBytes(file) : std::string(kMissing);
        };
        EXPECT_EQ(c.storeAfter, contents(path));
        EXPECT_EQ(c.copyAfter, contents(copy));
        if (c.store == kMissing) {
            EXPECT_FALSE(std::filesystem::exists(folder));
        }
    }
}

// A store that cannot be moved aside stays exactly as it was.
TEST_F(RegistryStoreTest, AStoreThatCannotBeMovedAsideIsLeftAsItWas) {
    // The kept name would pass the file-name limit.
    const std::string folder = MakeTempDir("long");
    const std::string path = folder + "/" + std::string(235, 'r');
    SetRegistryStorePath(path);
    WriteFileBytes(path, "Tallowmere registry 1\nK");
    WriteFileBytes(RegistryGoodCopyPath(path), "Tallowmere registry 1\n");
    // The copy beside it parses, yet nothing is restored: the damaged store must be moved aside
    // first. When that fails, both files stay as found and the error is reported.
    const RegStoreRecovery r = RecoverRegistryStore(LocalTime{2031, 4, 5, 6, 7, 8});
    EXPECT_EQ(RegStoreRecovery::State::kNotMoved, r.state);
    EXPECT_NE(0, r.error);
    EXPECT_EQ("", r.keptPath);
    EXPECT_EQ("Tallowmere registry 1\nK", ReadFileBytes(path));
    EXPECT_EQ("Tallowmere registry 1\n", ReadFileBytes(RegistryGoodCopyPath(path)));
}

TEST_F(RegistryStoreTest, FormatAndParseRoundTrip) {
    // The keys cover the root, a key with no values, a value with an empty name and no data, and
    // one whose name holds a quote, a percent sign and byte 0x7f, with type 77, which has no named
    // constant here, and bytes 0 and 255.
    std::vector<RegStoreKey> keys = {
        {"", {{"root", kRegDword, {1, 0, 0, 0}}}},
        {"A", {}},
        {"A\\b c", {{"", kRegBinary, {}}, {"%\"\x7f", 77, {0, 255}}}},
    };
    const std::string text = FormatRegistryStore(keys);
    std::vector<RegStoreKey> back;
    ASSERT_TRUE(ParseRegistryStore(text, back));
    ASSERT_EQ(keys.size(), back.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].path, back[i].path);
        ASSERT_EQ(keys[i].values.size(), back[i].values.size());
        for (std::size_t j = 0; j < keys[i].values.size(); ++j) {
            EXPECT_EQ(keys[i].values[j].name, back[i].values[j].name);
            EXPECT_EQ(keys[i].values[j].type, back[i].values[j].type);
            EXPECT_EQ(keys[i].values[j].data, back[i].values[j].data);
        }
    }
    // Formatting the parsed keys gives the same text, so the format has one spelling for each
    // store.
    EXPECT_EQ(text, FormatRegistryStore(back));
}

TEST(RegistryStorePathTest, FollowsXdgConfigHome) {
    const std::string saved = getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/x/conf", 1);
    // An absolute XDG_CONFIG_HOME is used as the base, with tallowmere/registry below it.
    EXPECT_EQ("/x/conf/tallowmere/registry", DefaultRegistryStorePath());
    // A relative value is ignored, and the path falls back to $HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(std::string(getenv("HOME")) + "/.config/tallowmere/registry",
              DefaultRegistryStorePath());
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace tallowmere::platform
