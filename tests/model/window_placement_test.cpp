/*
 * Checks the window placement model through its free functions: the four-number text form and its
 * reader, clamping a rectangle onto the screens present, and the plan that joins them into a
 * starting rectangle and a maximised flag. Each test runs a table of cases in a loop and tags any
 * failed expectation with the case's text or name. The PrintTo overloads let gtest print
 * rectangles, plans and placements readably when an expectation fails.
 */
#include "model/window_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tallowmere {

// gtest finds these PrintTo overloads by argument-dependent lookup, so they must sit in the
// namespace of the types they print; without them a failure would show raw bytes.
void PrintTo(const WindowRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

void PrintTo(const WindowPlan& p, std::ostream* os) {
    PrintTo(p.normal, os);
    *os << (p.maximized ? " maximised" : "");
}

void PrintTo(const WindowPlacement& p, std::ostream* os) {
    PrintTo(p.normal, os);
    *os << (p.maximized ? " maximised" : "");
}

namespace {

// A 1920 x 1080 primary screen with its panel, and a 1280 x 1024 screen left
// of it.
constexpr WindowRect kPrimary{0, 0, 1920, 1040};
// Its bottom, 1024, is above the primary's 1040, so a rectangle spanning both screens can have a
// corner on neither.
constexpr WindowRect kLeft{-1280, 0, 0, 1024};

TEST(WindowPlacement, TextIsFourZeroPaddedNumbersOrMaximized) {
    struct Case {
        WindowPlacement placement;
        const char* text;
    };
    // Numbers are padded to four characters, a minus sign counting as one, so -5 gives "-005";
    // wider numbers such as -1280 or 12000 keep all their digits.
    const Case cases[] = {
        {{false, {100, 50, 900, 700}}, "0100 0050 0900 0700"},
        {{false, {-1280, 0, -100, 900}}, "-1280 0000 -100 0900"},
        {{false, {-5, 3, 12000, 900}}, "-005 0003 12000 0900"},
        {{true, {100, 50, 900, 700}}, "Maximized"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowPlacementToText(c.placement), c.text);
        // The text "Maximized" carries no rectangle, so a maximised placement reads back with an
        // empty one.
        const WindowPlacement back =
            c.placement.maximized ? WindowPlacement{true, {}} : c.placement;
        EXPECT_EQ(ParseWindowPlacement(c.text), back) << "does not read back: " << c.text;
    }
}

TEST(WindowPlacement, ReaderTakesFourNumbersOrMaximizedAndNothingElse) {
    using P = std::optional<WindowPlacement>;
    struct Case {
        const char* text;
        P expect;
    };
    // The reader splits on any whitespace and wants exactly four decimal numbers with no plus
    // sign. It rejects 99999999999 as out of range and accepts only the exact spelling
    // "Maximized".
    const Case cases[] = {
        {"0100 0050 0900 0700", WindowPlacement{false, {100, 50, 900, 700}}},
        {"-1920 0000 -0100 0700", WindowPlacement{false, {-1920, 0, -100, 700}}},
        {"10000 0050 12000 0700", WindowPlacement{false, {10000, 50, 12000, 700}}},
        {"  1 2\t3  4 \n", WindowPlacement{false, {1, 2, 3, 4}}},
        {"Maximized", WindowPlacement{true, {}}},
        {" Maximized ", WindowPlacement{true, {}}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12", std::nullopt},
        {"1 2 3", std::nullopt},
        {"1 2 3 4 5", std::nullopt},
        {"0100,0050,0900,0700", std::nullopt},
        {"01000050 0900 0700", std::nullopt},
        {"0100 0050 0900 0700x", std::nullopt},
        {"+100 50 900 700", std::nullopt},
        {"garbage", std::nullopt},
        {"maximized", std::nullopt},
        {"Maximized 1", std::nullopt},
        {"99999999999 0 1 1", std::nullopt},
        // Right not beyond left, bottom not below top.
        {"0900 0050 0100 0700", std::nullopt},
        {"0100 0050 0100 0700", std::nullopt},
        {"0100 0700 0900 0050", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseWindowPlacement(c.text), c.expect) << '"' << c.text << '"';
}

TEST(WindowPlacement, ClampKeepsCoveredRectanglesAndPullsOthersIntoAScreen) {
    const std::vector<WindowRect> one{kPrimary};
    const std::vector<WindowRect> two{kLeft, kPrimary};
    struct Case {
        const char* name;
        WindowRect rect;
        const std::vector<WindowRect>& screens;
        WindowRect expect;
    };
    // The 800-wide rectangle past the right edge keeps its size and slides left until its right
    // edge meets 1920, giving left 1120. One on the vanished left screen slides to x 0 and keeps
    // its 1180 width. Far-off rectangles land on the screen on their side, pressed against its
    // nearest edges. With no screens the rectangle comes back unchanged.
    const Case cases[] = {
        {"inside", {100, 50, 900, 700}, one, {100, 50, 900, 700}},
        {"past the right edge", {1800, 100, 2600, 700}, one, {1120, 100, 1920, 700}},
        {"larger than the screen", {-50, -50, 5000, 3000}, one, {0, 0, 1920, 1040}},
        {"on a screen that is gone", {-1280, 0, -100, 900}, one, {0, 0, 1180, 900}},
        {"on the left screen", {-1280, 0, -100, 900}, two, {-1280, 0, -100, 900}},
        {"across both screens", {-200, 100, 600, 700}, two, {-200, 100, 600, 700}},
        // The left screen is shorter: the corner below it lies on no screen.
        {"across the step", {-200, 900, 600, 1040}, two, {0, 900, 800, 1040}},
        {"far away", {10000, 10000, 10800, 10600}, two, {1120, 440, 1920, 1040}},
        {"far left", {-90000, 10, -89000, 500}, two, {-1280, 10, -280, 500}},
        {"no screens", {10000, 10000, 10800, 10600}, {}, {10000, 10000, 10800, 10600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampToScreens(c.rect, c.screens), c.expect) << c.name;
}

TEST(WindowPlacement, PlanFallsBackToTheCentredDefault) {
    const std::vector<WindowRect> two{kLeft, kPrimary};
    // The default is 1120 by 720, centred on the primary: (1920 - 1120) / 2 = 400 and (1040 - 720)
    // / 2 = 160.
    const WindowRect centred{400, 160, 1520, 880};
    struct Case {
        const char* text;
        WindowPlan expect;
    };
    // Text that does not read gives the default, not maximised. Readable text is clamped, so the
    // 1820-wide rectangle at -1920 shrinks to the left screen's 1280 width at -1280.
    const Case cases[] = {
        {"0100 0050 0900 0700", {{100, 50, 900, 700}, false}},
        {"-1920 0000 -0100 0700", {{-1280, 0, 0, 700}, false}},
        {"20000 20000 20900 20600", {{1020, 440, 1920, 1040}, false}},
        {"Maximized", {centred, true}},
        {"", {centred, false}},
        {"12", {centred, false}},
        {"garbage", {centred, false}},
        {"0900 0050 0100 0700", {centred, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanWindowPlacement(c.text, two, kPrimary), c.expect) << '"' << c.text << '"';

    // A maximised window over the normal rectangle kept beside "WinPos",
    // clamped like any; without a readable one, over the default.
    const struct {
        const char* normal;
        WindowPlan expect;
    } maximised[] = {
        {"0100 0050 0900 0700", {{100, 50, 900, 700}, true}},
        {"20000 20000 20900 20600", {{1020, 440, 1920, 1040}, true}},
        {"Maximized", {centred, true}},
        {"garbage", {centred, true}},
        {"", {centred, true}},
    };
    for (const auto& m : maximised) {
        EXPECT_EQ(PlanWindowPlacement("Maximized", two, kPrimary, m.normal), m.expect)
            << '"' << m.normal << '"';
    }
    // Beside a rectangle of its own the normal text does not count.
    EXPECT_EQ(PlanWindowPlacement("0100 0050 0900 0700", two, kPrimary, "0000 0000 0800 0600"),
              (WindowPlan{{100, 50, 900, 700}, false}));

    // A primary screen smaller than the default size holds the whole window.
    const std::vector<WindowRect> small{{0, 0, 800, 560}};
    EXPECT_EQ(PlanWindowPlacement("", small, small[0]), (WindowPlan{{0, 0, 800, 560}, false}));
}

}  // namespace
}  // namespace tallowmere
