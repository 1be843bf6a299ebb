/*
 * Tests the user list against a platform library chosen per test: phone users get a folder under
 * the data root and a display name under the product registry key, and Enumerate reads users back
 * with the standalone user last. Each test points the XDG config and data homes at fresh temporary
 * folders, so the registry store file and the user folders start empty. Load must run before any
 * list call, because it sets the library folder and the mode variable and then calls Initialize.
 * TearDown releases the library so the next test loads its own.
 */
#include "model/users.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/paths.h"
#include "model/platform_mgr.h"
#include "model/registry.h"
#include "platform/registry_store.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
namespace store = platform;

// The product key under the current-user root. Each phone user's name lives in a subkey named
// "IPhone - " followed by its folder.
const std::string kProduct = "Software\\Brackwater\\Tallowmere Desktop";

std::string DisplayNameIn(const std::string& folder) {
    return RegReadString(RegRoot::kCurrentUser, kProduct + "\\IPhone - " + folder,
                         "UserDisplayName", "<none>");
}

// Fresh configuration and data folders, so that the program and the
// stand-in library, which each read the environment, share one store.
class UsersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        config_ = test::MakeTempDir("config");
        data_ = test::MakeTempDir("data");
        setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        // Clears any mode left by an earlier test; Load sets it again before each Initialize.
        unsetenv("TALLOWMERE_DOUBLE_MODE");
        store::SetRegistryStorePath("");
        // Every user folder must appear below this root, as EntriesOutsideTheRoot checks.
        root_ = data_ + "/Brackwater/Tallowmere";
    }
    void TearDown() override {
        Platform::Release();
        Platform::SetLibraryFolder("");
    }
    // The library reads the mode from the environment, so it is set before Initialize.
    static void Load(const char* folder, const char* mode = "") {
        setenv("TALLOWMERE_DOUBLE_MODE", mode, 1);
        Platform::SetLibraryFolder(folder);
        ASSERT_EQ(0, Platform::Initialize(1, kProductWord));
    }
    static void CreateProductKey() { ASSERT_EQ(0, store::RegStoreCreateKey(kProduct)); }

    // Joining name and folder as "name/folder" lets one vector compare both fields and their
    // order.
    static std::vector<std::string> Names(const CUserList& list) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            names.push_back(list.GetAt(i)->GetName() + "/" + list.GetAt(i)->GetFolderName());
        return names;
    }

    // Every entry below the data folder, which must all lie below the root.
    std::vector<std::string> EntriesOutsideTheRoot() const {
        std::vector<std::string> outside;
        for (const auto& e : fs::recursive_directory_iterator(data_)) {
            const std::string p = e.path().string();
            // Allows the Brackwater parent, the root itself and anything under the root plus "/".
            // The slash keeps a sibling that merely starts with the root's name from passing.
            if (p != data_ + "/Brackwater" && p != root_ && p.rfind(root_ + "/", 0) != 0)
                outside.push_back(p);
        }
        return outside;
    }

    std::vector<std::string> FoldersInTheRoot() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_))
            names.push_back(e.path().filename().string());
        // Sorted, so the comparison does not depend on directory order.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string config_, data_, root_;
};

TEST_F(UsersTest, PhoneUsersSurviveARestart) {
    Load(TALLOWMERE_PLATFORMLIB_DIR);
    CreateProductKey();
    {
        CUserList list;
        list.Enumerate(kProductWord, std::nullopt);
        EXPECT_EQ(std::vector<std::string>{"<Standalone>/_Standalone_"}, Names(list));
        // Serial A1B2 gives folder A1B2, yet the name is read back through "a1b2", so the key
        // lookup does not depend on case.
        CUserItem* phone = list.AddPhoneUser("Ann's iPhone", "A1B2");
        ASSERT_NE(nullptr, phone);
        EXPECT_EQ(0u, phone->GetPlatformKind());
        EXPECT_EQ("iPhone", phone->GetDeviceType());
        EXPECT_EQ(root_ + "/A1B2", phone->GetDataFolder(kProductWord));
        EXPECT_TRUE(fs::is_directory(root_ + "/A1B2"));
        EXPECT_EQ("Ann's iPhone", DisplayNameIn("a1b2"));
        list.AddPhoneUser("Ben", "0FF");
    }
    // Folders without a display name show under their folder name; the
    // standalone user's folder, links and files are not users.
    fs::create_directories(root_ + "/_Standalone_");
    fs::create_directories(root_ + "/ZZ");
    fs::create_directory_symlink(root_ + "/ZZ", root_ + "/link");
    test::WriteFileBytes(root_ + "/file", "x");

    // A new list, made after the first is gone, must rebuild users from the folders and the
    // registry alone. The expected order follows folder names, 0FF, A1B2 and ZZ, with the
    // standalone user last.
    CUserList list;
    list.Enumerate(kProductWord, std::nullopt);
    EXPECT_EQ((std::vector<std::string>{"Ben/0FF", "Ann's iPhone/A1B2", "ZZ/ZZ",
                                        "<Standalone>/_Standalone_"}),
              Names(list));
    // An enumerated phone user reports kind 3, while a freshly added one reported 0.
    EXPECT_EQ(3u, list.GetAt(0)->GetPlatformKind());
    EXPECT_TRUE(list.GetAt(3)->IsStandalone());
    EXPECT_EQ(4u, list.GetAt(3)->GetPlatformKind());
    EXPECT_EQ(root_ + "/_Standalone_", list.GetAt(3)->GetDataFolder(kProductWord));
}

// Each serial either makes a user whose folder is one entry directly below the root, or is refused
// because its cleaned name equals an earlier one.
TEST_F(UsersTest, HostileSerialsStayBelowTheRoot) {
    Load(TALLOWMERE_PLATFORMLIB_DIR);
    CreateProductKey();
    CUserList list;
    struct Case {
        std::string serial;
        // Refused when its cleaned folder name is one made before.
        bool made;
    };
    // Tracing the cases gives 7 users. "" cleans like " ", "." cleans like "\x01", and "a\\b",
    // "a/b" and "a:b" share a-b, so only the first of each pair is made.
    const Case cases[] = {
        {"../../x", true},
        {"a\\b", true},
        {"..", true},
        {".", true},
        {"", true},
        {"a/b", false},  // a-b, like a\b
        {"a:b", false},
        {std::string(300, 's'), true},
        {std::string(10000, '/'), true},
        {" ", false},     // _, like ""
        {"\x01", false},  // -, like "."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial.substr(0, 20));
        CUserItem* user = list.AddPhoneUser("name", c.serial);
        ASSERT_EQ(c.made, user != nullptr);
        if (user == nullptr)
            continue;
        const std::string folder = user->GetDataFolder(kProductWord);
        // rfind at position 0 is a prefix test.
        ASSERT_EQ(0u, folder.rfind(root_ + "/", 0)) << folder;
        const std::string name = folder.substr(root_.size() + 1);
        EXPECT_EQ(std::string::npos, name.find('/'));
        EXPECT_NE("..", name);
        EXPECT_NE(".", name);
        EXPECT_TRUE(fs::is_directory(folder));
    }
    EXPECT_EQ(7u, list.GetCount());
    EXPECT_EQ(std::vector<std::string>{}, EntriesOutsideTheRoot());
    // The long serial is cut to the folder name's field.
    bool cut = false;
    for (std::size_t i = 0; i < list.GetCount(); ++i)
        cut = cut || list.GetAt(i)->GetFolderName() == std::string(199, 's');
    EXPECT_TRUE(cut);
    // A '\' in a serial never makes nested registry keys.
    EXPECT_EQ("name", DisplayNameIn("a-b"));
    EXPECT_NE(0, store::RegStoreKeyExists(kProduct + "\\IPhone - a"));
}

// Each serial matches an existing folder, a stray folder, a key found only in the registry, or the
// standalone folder, without regard to case or after cleaning. Each is refused, and every round
// compares the registry bytes, the known name, its account file and the listing of the root.
TEST_F(UsersTest, ANameTakenWithoutRegardToCaseMakesNoUser) {
    Load(TALLOWMERE_PLATFORMLIB_DIR);
    CreateProductKey();
    CUserList list;
    list.Enumerate(kProductWord, std::nullopt);
    CUserItem* known = list.AddPhoneUser("Known phone", "KNOWN-1");
    ASSERT_NE(nullptr, known);
    const std::string knownFolder = known->GetDataFolder(kProductWord);
    test::WriteFileBytes(knownFolder + "/Checking.wqm", "account bytes");
    fs::create_directories(root_ + "/Stray");
    // Haunt exists only through its Preferences subkey, so the refusal must look at keys that have
    // children, not just at folders.
    ASSERT_EQ(0, store::RegStoreCreateKey(kProduct + "\\IPhone - Ghost"));
    ASSERT_EQ(0, store::RegStoreCreateKey(kProduct + "\\IPhone - Haunt\\Preferences"));

    // Byte snapshot of the store, compared after every refused attempt.
    const std::string registry = test::ReadFileBytes(store::RegistryStorePath());
    for (const char* serial :
         {"known-1", "Known-1", "KNOWN:1", "KNOWN/1", "stray", "GHOST", "haunt", "_standalone_"}) {
        SCOPED_TRACE(serial);
        EXPECT_EQ(nullptr, list.AddPhoneUser("Intruder", serial));
        EXPECT_EQ(2u, list.GetCount());
        EXPECT_EQ(registry, test::ReadFileBytes(store::RegistryStorePath()));
        EXPECT_EQ("Known phone", DisplayNameIn("KNOWN-1"));
        EXPECT_EQ("account bytes", test::ReadFileBytes(knownFolder + "/Checking.wqm"));
        EXPECT_EQ((std::vector<std::string>{"KNOWN-1", "Stray"}), FoldersInTheRoot());
    }

    // A name of its own is made, with the mark of an unfinished first sync
    // when asked.
    CUserItem* fresh = list.AddPhoneUser("Fresh", "known-2", true);
    ASSERT_NE(nullptr, fresh);
    EXPECT_TRUE(fs::is_directory(root_ + "/known-2"));
    // Passing true stores 1 under kFirstSyncPendingValue. The known user, made without it, reads
    // the default 0.
    EXPECT_EQ(1u, RegReadDword(RegRoot::kCurrentUser, kProduct + "\\IPhone - known-2",
                               kFirstSyncPendingValue, 0));
    EXPECT_EQ(0u, RegReadDword(RegRoot::kCurrentUser, kProduct + "\\IPhone - KNOWN-1",
                               kFirstSyncPendingValue, 0));
    // A second Remove of the same pointer reports false and leaves the count at 2.
    EXPECT_TRUE(list.Remove(fresh));
    EXPECT_FALSE(list.Remove(fresh));
    EXPECT_EQ(2u, list.GetCount());
}

TEST_F(UsersTest, NamesAreCutToTheirFields) {
    Load(TALLOWMERE_PLATFORMLIB_DIR);
    CUserList list;
    // A 500-character name is cut to 199 characters, both in memory and in the registry.
    CUserItem* user = list.AddPhoneUser(std::string(500, 'n'), "dev");
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(std::string(199, 'n'), user->GetName());
    EXPECT_EQ(std::string(199, 'n'), DisplayNameIn("dev"));
    // With the device key deleted, Rename writes nothing to the registry.
    ASSERT_EQ(0, store::RegStoreDeleteKeyTree(kProduct + "\\IPhone - dev"));
    user->Rename("Ignored while the key is missing");
    EXPECT_EQ("<none>", DisplayNameIn("dev"));

    // Once the product key exists again, SaveDisplayName and Rename write through.
    CreateProductKey();
    user->SaveDisplayName();
    user->Rename(std::string(500, 'r'));
    EXPECT_EQ(std::string(199, 'r'), user->GetName());
    EXPECT_EQ(std::string(199, 'r'), DisplayNameIn("dev"));
    // A value size of 199 shows the name was stored without a terminator.
    CRegistry reg(RegRoot::kCurrentUser, kProduct + "\\IPhone - dev");
    ASSERT_TRUE(reg.Open());
    EXPECT_EQ(199u, reg.GetValueSize("UserDisplayName"));  // no NUL stored
}

// The library in this folder returns the name unchanged under /double/root/, so any difference
// comes from the program's cleaning. ':', '/' and each of *?"<>| become '-', and trailing spaces
// and tabs are dropped, while ".." and "" pass through unchanged here.
TEST_F(UsersTest, DataFolderNamesAreCleanedBeforeTheLibrarySeesThem) {
    Load(TALLOWMERE_PLATFORM_DOUBLE_DIR);  // passes the name on unchanged
    struct Case {
        std::string folder, path;
    };
    const Case cases[] = {
        {"a:b", "/double/root/a-b"},
        {"a/b", "/double/root/a-b"},
        {"x*?\"<>|", "/double/root/x------"},
        {"trail \t ", "/double/root/trail"},
        {"..", "/double/root/.."},
        {"", "/double/root/"},
    };
    for (const Case& c : cases) {
        PlatformUserRecord record;
        // Copies only the characters into the record's fixed folder field.
        std::copy(c.folder.begin(), c.folder.end(), record.folder.begin());
        CUserItem user(record);
        EXPECT_EQ(c.path, user.GetDataFolder(kProductWord)) << c.folder;
        // With no registry override, no user made from a bare record has its own directory.
        EXPECT_FALSE(user.HasOwnDirectory());
    }
}

// With a key prefix, a "User Directory" value under prefix plus folder replaces the library's
// folder and sets HasOwnDirectory. Ben, who has no such value, keeps the library path, and the
// standalone user also gets a key path.
TEST_F(UsersTest, UserDirectoryOverridesThePlatformsFolder) {
    Load(TALLOWMERE_PLATFORM_DOUBLE_DIR);
    const std::string prefix = kProduct + "\\Users\\";
    ASSERT_EQ(0, store::RegStoreCreateKey(prefix + "ann"));
    ASSERT_TRUE(
        RegWriteString(RegRoot::kCurrentUser, prefix + "ann", "User Directory", "/home/ann/Books"));
    CUserList list;
    list.Enumerate(kProductWord, prefix);
    ASSERT_EQ(3u, list.GetCount());
    EXPECT_EQ(prefix + "ann", list.GetAt(0)->GetKeyPath());
    EXPECT_EQ("/home/ann/Books", list.GetAt(0)->GetDataFolder(kProductWord));
    EXPECT_TRUE(list.GetAt(0)->HasOwnDirectory());
    EXPECT_EQ("/double/root/ben", list.GetAt(1)->GetDataFolder(kProductWord));
    EXPECT_FALSE(list.GetAt(1)->HasOwnDirectory());
    EXPECT_EQ(prefix + "_Standalone_", list.GetAt(2)->GetKeyPath());

    CUserList plain;
    // Without a prefix the key path is empty and the override is not consulted.
    plain.Enumerate(kProductWord, std::nullopt);
    EXPECT_EQ("", plain.GetAt(0)->GetKeyPath());
    EXPECT_EQ("/double/root/ann", plain.GetAt(0)->GetDataFolder(kProductWord));
}

// Each mode makes the library answer differently. Enumeration keeps the standalone user last in
// every case, cuts overlong names to 199 characters, and yields only the standalone user from the
// bare library or from modes none and skip.
TEST_F(UsersTest, EnumerationTrustsNoLibrary) {
    struct Case {
        const char* folder;
        const char* mode;
        std::vector<std::string> names;
    };
    const std::string standalone = "<Standalone>/_Standalone_";
    const Case cases[] = {
        {TALLOWMERE_PLATFORM_DOUBLE_DIR, "", {"Ann/ann", "Ben/ben", standalone}},
        {TALLOWMERE_PLATFORM_DOUBLE_DIR, "none", {standalone}},
        {TALLOWMERE_PLATFORM_DOUBLE_DIR, "skip", {standalone}},
        {TALLOWMERE_PLATFORM_DOUBLE_DIR,
         "partial",
         {std::string(199, 'x') + "/" + std::string(199, 'x'), "Bo/", standalone}},
        {TALLOWMERE_PLATFORM_DOUBLE_DIR,
         "nonul",
         {std::string(199, 'A') + "/" + std::string(199, 'A'), standalone}},
        {TALLOWMERE_PLATFORM_BARE_DIR, "", {standalone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.mode);
        Load(c.folder, c.mode);
        CUserList list;
        list.Enumerate(kProductWord, std::nullopt);
        EXPECT_EQ(c.names, Names(list));
        if (std::string_view(c.mode) == "nonul") {
            EXPECT_EQ(std::string(55, 'A'), list.GetAt(0)->GetDeviceType());
            EXPECT_EQ(0x41414141u, list.GetAt(0)->GetPlatformKind());
        }
        if (std::string_view(c.mode) == "partial") {
            EXPECT_EQ("", list.GetAt(1)->GetDeviceType());
        }
        // Released each round, so the next Load initializes afresh.
        Platform::Release();
    }
}

// The menu starts with a stale item, so a test can see that BuildMenu clears it.
struct FakeMenu : CUserList::MMenu {
    struct Item {
        int id;
        std::string text;
        bool checked;
    };
    void RemoveAll() override { items.clear(); }
    void AppendItem(int id, const std::string& text, bool checked) override {
        items.push_back({id, text, checked});
    }
    std::vector<Item> items = {{1, "stale", false}};
};

// Starts with a stale entry and selection -2, so both the reset and a selection of -1 are visible.
struct FakeCombo : CUserList::MCombo {
    void ResetContent() override { items.clear(); }
    int AddString(const std::string& text, CUserItem* user) override {
        items.emplace_back(text, user);
        return static_cast<int>(items.size()) - 1;
    }
    void SetCurSel(int index) override { selected = index; }
    std::vector<std::pair<std::string, CUserItem*>> items = {{"stale", nullptr}};
    int selected = -2;
};

TEST_F(UsersTest, FindingUsersAndBuildingTheMenu) {
    Load(TALLOWMERE_PLATFORM_DOUBLE_DIR);
    // An empty list finds nothing through any lookup.
    CUserList empty;
    EXPECT_EQ(nullptr, empty.FindByFolder("ann"));
    EXPECT_EQ(nullptr, empty.FindDeviceUser("ann"));

    CUserList list;
    list.Enumerate(kProductWord, std::nullopt);
    CUserItem* ann = list.GetAt(0);
    CUserItem* ben = list.GetAt(1);
    // FindByFolder and FindDeviceUser ignore case. FindDeviceUser rejects the partial name "be"
    // and the standalone folder, while FindByFolder falls back to the first user for an unknown
    // folder.
    EXPECT_EQ(ben, list.FindByFolder("BEN"));
    EXPECT_EQ(ben, list.FindDeviceUser("BEN"));
    EXPECT_EQ(ben, list.FindDeviceUser("ben"));
    EXPECT_EQ(nullptr, list.FindDeviceUser("be"));
    EXPECT_EQ(nullptr, list.FindDeviceUser("_STANDALONE_"));
    EXPECT_EQ(ann, list.FindByFolder("unknown"));
    // The exact look-up has no fallback and no case folding.
    EXPECT_EQ(ben, list.FindByFolderExact(ben->GetFolderName()));
    EXPECT_EQ(nullptr, list.FindByFolderExact("unknown"));
    EXPECT_EQ(nullptr, list.FindByFolderExact("_STANDALONE_"));
    EXPECT_EQ(list.GetAt(2), list.FindByFolderExact("_Standalone_"));
    EXPECT_EQ(nullptr, empty.FindByFolderExact("ann"));

    FakeMenu menu;
    // Ids start at the base and follow list order, so Ben, the second user, gets 34001 and is
    // checked. FindById maps the id back, and 34003 lies past the three items.
    list.BuildMenu(menu, 34000, ben);
    ASSERT_EQ(3u, menu.items.size());
    EXPECT_EQ(34001, menu.items[1].id);
    EXPECT_EQ("Ben", menu.items[1].text);
    EXPECT_TRUE(menu.items[1].checked);
    EXPECT_FALSE(menu.items[0].checked);
    EXPECT_EQ(ben, list.FindById(34001));
    EXPECT_EQ(nullptr, list.FindById(34003));

    CUserItem stranger(PlatformUserRecord{});
    // The current user is not in the list, so the first item is checked instead.
    list.BuildMenu(menu, 34000, &stranger);
    EXPECT_TRUE(menu.items[0].checked);
    EXPECT_FALSE(menu.items[1].checked);

    FakeCombo combo;
    // FillCombo labels the standalone user "<Standalone>" and selects the current user's index, or
    // -1 when that user is not in the list.
    list.FillCombo(combo, ben);
    ASSERT_EQ(3u, combo.items.size());
    EXPECT_EQ("<Standalone>", combo.items[2].first);
    EXPECT_EQ(ben, combo.items[1].second);
    EXPECT_EQ(1, combo.selected);
    list.FillCombo(combo, &stranger);
    EXPECT_EQ(-1, combo.selected);
}

TEST_F(UsersTest, TheMenuHoldsAtMostItsIdRange) {
    Load(TALLOWMERE_PLATFORMLIB_DIR);
    CUserList list;
    for (int i = 0; i < 40; ++i)
        list.AddPhoneUser("User " + std::to_string(i), "dev" + std::to_string(i));
    FakeMenu menu;
    // With 40 users the menu stops at kMaxMenuUsers items, ending at id 34030. User 35 lies past
    // the cut, so it gets id 0, the first item is checked, and 34031 finds no user.
    list.BuildMenu(menu, 34000, list.GetAt(35));
    ASSERT_EQ(static_cast<std::size_t>(kMaxMenuUsers), menu.items.size());
    EXPECT_EQ(34030, menu.items.back().id);
    EXPECT_TRUE(menu.items[0].checked);  // the current user has no item
    EXPECT_EQ(0, list.GetAt(35)->GetUserId());
    EXPECT_EQ(nullptr, list.FindById(34031));
}

}  // namespace
}  // namespace tallowmere
