// The program as an install leaves it: `cmake --install` of this build into
// a temporary prefix, the installed tree as a desktop reads it, and the
// installed program started on a real X server (the test runs under
// xvfb-run).
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "exchange/desktop_load_options.h"
#include "model/accounts.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "model/registry.h"
#include "model/users.h"
#include "platform/registry_store.h"
#include "program/program_process.h"
#include "support/test_env.h"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr char kGuideName[] = "Tallowmere User Guide.pdf";
constexpr char kEntryName[] = "tallowmere.desktop";

// The installed tree, made once for all cases.
struct InstallTree {
    std::string prefix;
    test::ToolResult install;

    std::string In(const char* folder, const std::string& name) const {
        return prefix + "/" + folder + "/" + name;
    }
    std::string Program() const { return In(TALLOWMERE_INSTALL_BINDIR, "tallowmere"); }
    std::string PlatformLibs() const { return In(TALLOWMERE_INSTALL_LIBDIR, "tallowmere"); }
    std::string Guide() const { return In(TALLOWMERE_INSTALL_DOCDIR, kGuideName); }
    std::string Entry() const {
        return In(TALLOWMERE_INSTALL_DATADIR, std::string("applications/") + kEntryName);
    }
    std::string Icon(int size) const {
        const std::string s = std::to_string(size);
        return In(TALLOWMERE_INSTALL_DATADIR,
                  "icons/hicolor/" + s + "x" + s + "/apps/tallowmere.png");
    }
};

const InstallTree& Installed() {
    static const InstallTree tree = [] {
        InstallTree t;
        t.prefix = test::MakeTempDir("prefix");
        unsetenv("DESTDIR");
        // Every rule is of the default component; naming it keeps the
        // manifest of a real install (install_manifest.txt) as it was.
        t.install = test::RunTool({TALLOWMERE_CMAKE, "--install", TALLOWMERE_BUILD_DIR, "--prefix",
                                   t.prefix, "--component", "Unspecified"});
        return t;
    }();
    return tree;
}

std::map<std::string, std::set<std::string>> MappedFiles(pid_t pid) {
    std::map<std::string, std::set<std::string>> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const fs::path path = line.substr(slash);
        files[path.filename().string()].insert(path.string());
    }
    return files;
}

// What the program loads of its own at run time, by file name, and where
// the install puts it. A static build has the libraries inside the program.
std::map<std::string, std::string> OwnFiles(const InstallTree& tree) {
    std::map<std::string, std::string> files;
    files["tallowmere"] = tree.Program();
    for (const char* name : {"TeskPlatformMgr.so", "PlatformSync.so"})
        files[name] = tree.PlatformLibs() + "/" + name;
    if (TALLOWMERE_SHARED_LIBS) {
        for (const char* name :
             {"libtallowmere_core.so", "libtallowmere_ui_logic.so", "libtallowmere_ui.so"})
            files[name] = tree.In(TALLOWMERE_INSTALL_LIBDIR, name);
    }
    return files;
}

// The value of a key of the entry's main group; empty when missing.
std::string EntryValue(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    }
    return std::string();
}

// The opener's one argument (a path, or a file URL) as a path.
std::string LocalPath(const std::string& args) {
    if (!args.ends_with('\n') || args.find('\n') + 1 != args.size())
        return "not one argument: " + args;
    // A local file goes to the opener as its path; a file URL says the same.
    constexpr std::string_view kScheme = "file://";
    if (!args.starts_with(kScheme))
        return args.substr(0, args.size() - 1);
    std::string path;
    for (std::size_t i = kScheme.size(); i + 1 < args.size(); ++i) {
        if (args[i] == '%' && i + 3 < args.size()) {
            path += static_cast<char>(std::stoi(args.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += args[i];
        }
    }
    return path;
}

std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

class ProgramInstallTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(0, Installed().install.exitCode) << Installed().install.output;
    }
    static void NeedDisplay() {
        if (getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X server: run under xvfb-run";
    }
};

TEST_F(ProgramInstallTest, PutsTheProgramWithWhatItLoadsTheEntryTheIconsAndTheGuide) {
    const InstallTree& tree = Installed();
    std::set<std::string> expected;
    for (const auto& [name, path] : OwnFiles(tree))
        expected.insert(path);
    expected.insert(tree.Entry());
    for (const int size : {16, 32, 48})
        expected.insert(tree.Icon(size));
    expected.insert(tree.Guide());

    std::set<std::string> installed;
    for (const auto& entry : fs::recursive_directory_iterator(tree.prefix)) {
        if (!entry.is_directory())
            installed.insert(entry.path().string());
    }
    EXPECT_EQ(expected, installed) << "nothing missing and no build tool or test double";

    EXPECT_NE(fs::perms::none, fs::status(tree.Program()).permissions() & fs::perms::owner_exec);
    EXPECT_EQ(test::ReadFileBytes(TALLOWMERE_BUILT_GUIDE), test::ReadFileBytes(tree.Guide()));
}

TEST_F(ProgramInstallTest, TheMenuEntryIsValidAndNamesTheInstalledProgramAndIcon) {
    const InstallTree& tree = Installed();
    ASSERT_STRNE("", TALLOWMERE_DESKTOP_FILE_VALIDATE)
        << "desktop-file-validate is missing: scripts/install-deps.sh installs it";
    const test::ToolResult check = test::RunTool({TALLOWMERE_DESKTOP_FILE_VALIDATE, tree.Entry()});
    EXPECT_EQ(0, check.exitCode);
    EXPECT_EQ("", check.output) << "no error, warning or hint";

    const std::string entry = test::ReadFileBytes(tree.Entry());
    EXPECT_EQ("Tallowmere Desktop", EntryValue(entry, "Name"));
    // Started through PATH, as the installed program's name.
    EXPECT_EQ(fs::path(tree.Program()).filename().string(), EntryValue(entry, "Exec"));
    EXPECT_EQ(fs::path(tree.Icon(48)).stem().string(), EntryValue(entry, "Icon"));
}

TEST_F(ProgramInstallTest, TheIconIsInTheHicolorThemeAtEachSizeTheGeneratorDraws) {
    for (const int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const std::string png = test::ReadFileBytes(Installed().Icon(size));
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
        EXPECT_EQ("IHDR", png.substr(12, 4));
        EXPECT_EQ(static_cast<std::uint32_t>(size), BigEndian32(png, 16)) << "width";
        EXPECT_EQ(static_cast<std::uint32_t>(size), BigEndian32(png, 20)) << "height";
    }
}

// A new user's first start: no message 506 (the platform libraries are
// found), the setup wizard shows, and every file of ours that the program
// maps comes from the installed tree, none from the build.
TEST_F(ProgramInstallTest, StartsOnAFreshHomeFromTheInstalledFilesOnly) {
    NeedDisplay();
    const InstallTree& tree = Installed();
    const test::ProgramHome home = test::ProgramHome::Make();
    test::ProgramProcess program(tree.Program(), home);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(test::WaitForFile(home.grab + "/wizard.png", program, 60s))
        << "no setup wizard: start-up stopped before it";

    const auto mapped = MappedFiles(program.Pid());
    for (const auto& [name, path] : OwnFiles(tree)) {
        const auto it = mapped.find(name);
        ASSERT_NE(mapped.end(), it) << name << " is not loaded";
        EXPECT_EQ(std::set<std::string>{path}, it->second) << name;
    }
    for (const auto& [name, paths] : mapped) {
        for (const std::string& path : paths)
            EXPECT_FALSE(path.starts_with(TALLOWMERE_BUILD_DIR "/")) << path;
    }

    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.WaitExit(30s));
}

// Reads and writes the home's registry as the program does.
class HomeRegistry {
  public:
    HomeRegistry(const test::ProgramHome& home, const std::string& platformLibs) {
        setenv("HOME", home.home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        platform::SetRegistryStorePath("");
        Platform::SetLibraryFolder(platformLibs);
        EXPECT_EQ(0, Platform::Initialize(1, kProductWord));
    }
    ~HomeRegistry() {
        Platform::Release();
        Platform::SetLibraryFolder("");
    }
    HomeRegistry(const HomeRegistry&) = delete;
    HomeRegistry& operator=(const HomeRegistry&) = delete;
};

// Help > User Guide of the installed program, chosen with the keyboard,
// hands the desktop's opener the guide in the documentation folder (nothing
// lies beside the installed program).
TEST_F(ProgramInstallTest, HelpOpensTheInstalledUserGuide) {
    NeedDisplay();
    ASSERT_STRNE("", TALLOWMERE_XDOTOOL)
        << "xdotool is missing: scripts/install-deps.sh installs it";
    const InstallTree& tree = Installed();
    const test::ProgramHome home = test::ProgramHome::Make();
    {
        HomeRegistry registry(home, tree.PlatformLibs());
        CreatePrefsKeys();
        const std::string folder = home.home + "/.local/share/Brackwater/Tallowmere/SER1";
        fs::create_directories(folder);
        const std::string key = PhoneUserKeyPath("SER1");
        ASSERT_EQ(0, platform::RegStoreCreateKey(key));
        RegWriteString(RegRoot::kCurrentUser, key, kUserDisplayNameValue, "Ann");
        std::unique_ptr<CAccounts> accounts;
        ASSERT_EQ(0,
                  CAccounts::LoadInto(accounts, folder, DesktopLoadOptions(HeaderCipher::None())));
        SetPrefCurrentUser("SER1");
        WriteDisplayUserGuide(0);
    }
    // The desktop's opener, as Qt finds it through PATH: it notes what it
    // was asked to open.
    const std::string bin = test::MakeTempDir("bin");
    const std::string opened = test::MakeTempDir("opened") + "/args";
    test::WriteFileBytes(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + opened +
                                                ".tmp'\nmv '" + opened + ".tmp' '" + opened +
                                                "'\n");
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    const char* path = getenv("PATH");
    test::ProgramProcess program(
        tree.Program(), home, {"PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(test::WaitForFile(home.grab + "/frame.png", program, 60s)) << "no main window";

    // The Help menu by its mnemonic; User Guide is its first item.
    const test::ToolResult keys =
        test::RunTool({TALLOWMERE_XDOTOOL, "search", "--onlyvisible", "--name", "^Tallowmere ",
                       "windowfocus", "sleep", "0.3", "key", "--delay", "100", "alt+h", "Return"});
    EXPECT_EQ(0, keys.exitCode) << keys.output;
    const auto end = Clock::now() + 20s;
    while (!fs::exists(opened) && Clock::now() < end)
        std::this_thread::sleep_for(50ms);
    EXPECT_EQ(tree.Guide(), LocalPath(test::ReadFileBytes(opened)));

    program.Signal(SIGTERM);
    EXPECT_EQ(0, program.WaitExit(30s));
}

}  // namespace
}  // namespace tallowmere
