// The program's own opener of files and pages, as the Qt services use it:
// xdg-open's exit code says whether a program took the file, and an opener
// that keeps running has shown one. A stand-in xdg-open early on PATH
// answers as the real one does and notes what it was given.
#include "ui/desktop_opener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/test_env.h"
#include "ui/ui_services.h"

namespace tallowmere::ui {
namespace {

using namespace std::chrono_literals;

class DesktopOpenerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        bin_ = test::MakeTempDir("bin");
        given_ = bin_ + "/given.txt";
        setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

    // An xdg-open that notes its argument and then runs body.
    void FakeOpener(const std::string& body) const {
        const std::string script = bin_ + "/xdg-open";
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s' \"$1\" > '" << given_ << "'\n" << body << "\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
    std::string Given() const { return test::ReadFileBytes(given_); }

    std::string oldPath_;
    std::string bin_;
    std::string given_;
};

TEST_F(DesktopOpenerTest, TheOpenersExitCodeSaysWhetherAProgramTookIt) {
    struct Case {
        const char* body;
        bool opened;
    };
    const Case cases[] = {
        {"exit 0", true},
        {"exit 2", false},  // no such file
        {"exit 3", false},  // no program for it
        {"exit 4", false},  // the program failed
        {"kill -9 $$", false},
        // The viewer it waits for is on the screen.
        {"exec >/dev/null 2>&1; sleep 1", true},
    };
    const QUrl guide = QUrl::fromLocalFile(QStringLiteral("/opt/tallowmere/User Guide.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        FakeOpener(c.body);
        std::optional<bool> opened;
        int calls = 0;
        OpenWithDesktop(
            guide,
            [&](bool result) {
                opened = result;
                ++calls;
            },
            300ms);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 10000));
        EXPECT_EQ(c.opened, *opened);
        // Until the opener has ended: its end does not answer again.
        QTest::qWait(1200);
        EXPECT_EQ(1, calls);
        EXPECT_EQ("/opt/tallowmere/User Guide.pdf", Given());
    }
}

TEST_F(DesktopOpenerTest, TheQtServicesOpenPagesThroughIt) {
    FakeOpener("exit 3");
    std::optional<bool> opened;
    Services().OpenUrlThen(QUrl(QStringLiteral("https://example.org/download")),
                           [&](bool result) { opened = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 10000));
    EXPECT_FALSE(*opened);
    EXPECT_EQ("https://example.org/download", Given());
}

}  // namespace
}  // namespace tallowmere::ui
