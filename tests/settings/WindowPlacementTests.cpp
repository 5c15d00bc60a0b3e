// Whether a stored window place is still reachable on the screens attached.
#include "WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, TheWholeTitleBarMustLieOnTheWorkAreas) {
    // Rect takes left, top, right and bottom, as the case sizes show: every window is 664 × 409.
    const std::vector<TRect> one = {Rect(0, 0, 1920, 1040)};  // task bar below
    const std::vector<TRect> two = {Rect(0, 0, 1920, 1040), Rect(1920, 0, 3200, 1024)};
    struct Case {
        const char* Name;
        TRect Window;
        const std::vector<TRect>* Areas;
        bool Reachable;
    };
    // Title bar height is 31. The "on the task bar" bar spans rows 1030 to 1061, past 1040.
    // "Across two screens" spans the boundary at x 1920, where both areas cover rows 100 to 131.
    // "Below the shorter second screen" reaches 1051, past 1024.
    const Case cases[] = {
        {"inside", Rect(250, 141, 914, 550), &one, true},
        {"in the top left corner", Rect(0, 0, 664, 409), &one, true},
        {"title bar above the screen", Rect(300, -300, 964, 109), &one, false},
        {"title bar one pixel too high", Rect(300, -1, 964, 408), &one, false},
        {"left part off the screen", Rect(-30, 100, 634, 509), &one, false},
        {"right part off the screen", Rect(1500, 100, 2164, 509), &one, false},
        {"on the task bar", Rect(300, 1030, 964, 1439), &one, false},
        {"across two screens side by side", Rect(1500, 100, 2164, 509), &two, true},
        {"on the second screen", Rect(2000, 500, 2664, 909), &two, true},
        {"below the shorter second screen", Rect(2000, 1020, 2664, 1429), &two, false},
        {"no screen at all", Rect(250, 141, 914, 550), nullptr, false},
    };
    // An empty list stands for no screen, so no window counts as reachable.
    const std::vector<TRect> none;
    for (const Case& c : cases)
        EXPECT_EQ(TitleBarOnWorkAreas(c.Window, 31, c.Areas ? *c.Areas : none), c.Reachable) << c.Name;
}

// The title bar may end on the work area's last row and column, not one pixel beyond:
// a work area of 0, 0, 1280, 1000 and a title bar 30 high.
TEST(WindowPlacement, TheTitleBarMayEndOnTheWorkAreasLastRowAndColumn) {
    const std::vector<TRect> area = {Rect(0, 0, 1280, 1000)};
    const struct {
        const char* Name;
        TRect Window;
        bool Reachable;
    } cases[] = {
        {"last title row on the last row", Rect(100, 970, 764, 1379), true},
        {"last title row one below", Rect(100, 971, 764, 1380), false},
        {"right edge on the last column", Rect(616, 100, 1280, 509), true},
        {"right edge one beyond", Rect(617, 100, 1281, 509), false},
        {"left edge on the first column", Rect(0, 100, 664, 509), true},
        {"left edge one before", Rect(-1, 100, 663, 509), false},
        {"top on the first row", Rect(100, 0, 764, 409), true},
    };
    // Right and bottom behave as exclusive edges. A top of 970 plus 30 ends at 1000, the area's
    // bottom, and is accepted. A right edge of 1280 is accepted, but 1281 or a left of -1 is not.
    for (const auto& c : cases) EXPECT_EQ(TitleBarOnWorkAreas(c.Window, 30, area), c.Reachable) << c.Name;
}

}  // namespace
