/*
 * Reads and writes the window-position text and fits a stored rectangle to the current screens.
 * Parsing gives an optional placement. ClampToScreens first tests full coverage by cutting the
 * rectangle at every screen edge into cells. Only when a cell is uncovered does it move the
 * rectangle onto the screen with the largest overlap, or the nearest screen, and shrink it to fit.
 * PlanWindowPlacement combines these and falls back to a default-size rectangle centred on the
 * primary area; widths, heights and sums use 64 bits so extreme int coordinates do not overflow.
 */
#include "model/window_placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "model/string_table.h"

namespace tallowmere {
namespace {

constexpr std::string_view kMaximized = "Maximized";

// The C-locale white-space set, tested without locale or char-signedness concerns.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Rectangles that only share an edge give nothing: {0,0,100,100} and {100,0,200,100} overlap with
// width 0.
std::optional<WindowRect> Intersect(const WindowRect& a, const WindowRect& b) {
    const WindowRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
    if (r.Width() <= 0 || r.Height() <= 0)
        return std::nullopt;
    return r;
}

bool Contains(const WindowRect& r, std::int64_t x, std::int64_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Whether the screens cover every point of the rectangle: the screens' edges
// cut it into cells, and each cell must lie in some screen.
bool CoveredByScreens(const WindowRect& rect, std::span<const WindowRect> screens) {
    std::vector<WindowRect> parts;
    std::vector<int> xs{rect.left, rect.right};
    std::vector<int> ys{rect.top, rect.bottom};
    for (const WindowRect& screen : screens) {
        if (auto part = Intersect(rect, screen)) {
            parts.push_back(*part);
            xs.insert(xs.end(), {part->left, part->right});
            ys.insert(ys.end(), {part->top, part->bottom});
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Each cell is tested by its top-left corner alone: every screen edge inside rect is a grid
    // line, so a cell lies wholly inside a part or wholly outside it. For rect {0,0,200,100},
    // screens starting at x 0 and 100 cover both cells. If the second screen starts at 120, xs
    // become 0,100,120,200, the cell at x=100 is in no part, and the result is false.
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const bool covered = std::any_of(parts.begin(), parts.end(), [&](const WindowRect& p) {
                return Contains(p, xs[i], ys[j]);
            });
            if (!covered)
                return false;
        }
    }
    return true;
}

// Squared distance from the rectangle's centre to the screen; double, since
// coordinates may lie far apart.
double CentreDistance(const WindowRect& rect, const WindowRect& screen) {
    // Zero when the centre lies inside the screen, otherwise the gap on each axis. A centre at
    // (50,50) and screen {100,0,200,100} give dx 50, dy 0, result 2500.
    const double cx = (double{1} * rect.left + rect.right) / 2;
    const double cy = (double{1} * rect.top + rect.bottom) / 2;
    const double dx = std::max({double{1} * screen.left - cx, 0.0, cx - screen.right});
    const double dy = std::max({double{1} * screen.top - cy, 0.0, cy - screen.bottom});
    return dx * dx + dy * dy;
}

// Requires non-empty screens, since front() is read; ClampToScreens checks this. Ties keep the
// earlier screen in both passes because the comparisons are strict.
const WindowRect& TargetScreen(const WindowRect& rect, std::span<const WindowRect> screens) {
    const WindowRect* best = nullptr;
    double bestArea = 0;
    for (const WindowRect& screen : screens) {
        if (auto part = Intersect(rect, screen)) {
            const double area = static_cast<double>(part->Width()) * part->Height();
            if (best == nullptr || area > bestArea) {
                best = &screen;
                bestArea = area;
            }
        }
    }
    if (best != nullptr)
        return *best;
    best = &screens.front();
    for (const WindowRect& screen : screens) {
        if (CentreDistance(rect, screen) < CentreDistance(rect, *best))
            best = &screen;
    }
    return *best;
}

// The start of a span of the given length inside [low, high), as near to
// start as it can be.
int ClampStart(int start, std::int64_t length, int low, int high) {
    // When the span is longer than the range, last falls below low and the start is pinned to low.
    // Start 1900, length 400, range [0,1920): last is 1520, so the result is 1520; start -50 gives
    // 0.
    const std::int64_t last = std::int64_t{high} - length;
    return static_cast<int>(
        std::clamp<std::int64_t>(start, low, std::max<std::int64_t>(low, last)));
}

}  // namespace

std::string WindowPlacementToText(const WindowPlacement& placement) {
    if (placement.maximized)
        return std::string(kMaximized);
    const WindowRect& r = placement.normal;
    // Coordinates are widened to 64 bits for FormatText; the parser reads the result back.
    return FormatText("%04d %04d %04d %04d", {std::int64_t{r.left}, std::int64_t{r.top},
                                              std::int64_t{r.right}, std::int64_t{r.bottom}});
}

// from_chars takes a leading '-' but not '+'. A number must be followed by white space or the end,
// so "10,20,810,620" fails at the comma, "10 20 810" fails on running out, and " 10 20 810 620 "
// parses.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text) {
    text = Trim(text);
    // Exact case, after trimming.
    if (text == kMaximized)
        return WindowPlacement{true, {}};
    int values[4] = {};
    for (int& value : values) {
        if (text.empty())
            return std::nullopt;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc{})
            return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
        if (!text.empty() && !IsSpace(text.front()))
            return std::nullopt;
        text = Trim(text);
    }
    if (!text.empty())
        return std::nullopt;
    // right must exceed left and bottom must exceed top; zero-size or inverted rectangles are
    // refused.
    const WindowRect rect{values[0], values[1], values[2], values[3]};
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return std::nullopt;
    return WindowPlacement{false, rect};
}

// Size is cut to the target screen first, then each start is clamped. Rect {1800,100,2400,500} on
// one screen {0,0,1920,1080}: width 600, left clamped to 1320, giving {1320,100,1920,500}.
WindowRect ClampToScreens(const WindowRect& rect, std::span<const WindowRect> screens) {
    if (screens.empty() || CoveredByScreens(rect, screens))
        return rect;
    const WindowRect& screen = TargetScreen(rect, screens);
    const std::int64_t width = std::min(rect.Width(), screen.Width());
    const std::int64_t height = std::min(rect.Height(), screen.Height());
    const int left = ClampStart(rect.left, width, screen.left, screen.right);
    const int top = ClampStart(rect.top, height, screen.top, screen.bottom);
    return WindowRect{left, top, static_cast<int>(left + width), static_cast<int>(top + height)};
}

WindowPlan PlanWindowPlacement(std::string_view text, std::span<const WindowRect> screens,
                               const WindowRect& primary, std::string_view normalText) {
    // Integer division truncates. Primary {0,0,1920,1040} gives left 400 and top 160. A primary
    // smaller than the default starts left of or above it, and the clamp then pulls the rectangle
    // in.
    const int left = static_cast<int>(primary.left + (primary.Width() - kDefaultWindowWidth) / 2);
    const int top = static_cast<int>(primary.top + (primary.Height() - kDefaultWindowHeight) / 2);
    const WindowRect centred{left, top, left + kDefaultWindowWidth, top + kDefaultWindowHeight};
    const std::optional<WindowPlacement> stored = ParseWindowPlacement(text);
    if (stored && stored->maximized) {
        // The normal rectangle is used only when normalText parses as four numbers, not as
        // "Maximized".
        const std::optional<WindowPlacement> normal = ParseWindowPlacement(normalText);
        const bool known = normal && !normal->maximized;
        return WindowPlan{ClampToScreens(known ? normal->normal : centred, screens), true};
    }
    if (stored)
        return WindowPlan{ClampToScreens(stored->normal, screens), false};
    return WindowPlan{ClampToScreens(centred, screens), false};
}

}  // namespace tallowmere
