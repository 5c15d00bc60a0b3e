/*
 * Checks control geometry. AnchoredBounds recomputes a child's rectangle from where it stood in
 * its parent's original size, and TSizeConstraints clamps a size to its limits. TControl applies
 * its constraints on SetBounds and whenever a limit changes, and takes ShowHint from its parent
 * while ParentShowHint is set.
 */
#include "Controls.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

namespace {

// Single-bit masks for each anchor side, combined with | in the cases.
constexpr TAnchors L_ = 1u << akLeft, T_ = 1u << akTop, R_ = 1u << akRight, B_ = 1u << akBottom;

struct AnchorCase {
    TAnchors anchors;
    int parentW, parentH;  // from 200 x 100
    TRect expected;        // the child started at (20, 10, 70, 30)
};

class AnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorTest, ChildKeepsTheDistancesItsAnchorsName) {
    const AnchorCase& c = GetParam();
    const TAnchorOrigin origin{Rect(20, 10, 70, 30), 200, 100, true};
    const TRect r = AnchoredBounds(origin, c.anchors, c.parentW, c.parentH);
    EXPECT_EQ(r.Left, c.expected.Left);
    EXPECT_EQ(r.Top, c.expected.Top);
    EXPECT_EQ(r.Right, c.expected.Right);
    EXPECT_EQ(r.Bottom, c.expected.Bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorTest,
    ::testing::Values(AnchorCase{L_ | T_, 260, 140, Rect(20, 10, 70, 30)},           // stays
                      AnchorCase{R_ | B_, 260, 140, Rect(80, 50, 130, 70)},          // moves with the corner
                      AnchorCase{L_ | T_ | R_, 260, 140, Rect(20, 10, 130, 30)},     // stretches across
                      AnchorCase{L_ | T_ | R_ | B_, 260, 140, Rect(20, 10, 130, 70)},
                      AnchorCase{0, 260, 140, Rect(50, 30, 100, 50)},                // keeps the middle
                      AnchorCase{L_ | R_, 150, 100, Rect(20, 10, 20, 30)},           // never inside out
                      AnchorCase{R_ | T_, 180, 100, Rect(0, 10, 50, 30)}));          // shrinking parent

struct ConstraintCase {
    int minW, minH, maxW, maxH;
    int w, h;
    int expectW, expectH;
};

class ConstraintTest : public ::testing::TestWithParam<ConstraintCase> {};

TEST_P(ConstraintTest, SizeStaysWithinTheConstraints) {
    const ConstraintCase& c = GetParam();
    TSizeConstraints k;
    k.SetMinWidth(c.minW);
    k.SetMinHeight(c.minH);
    k.SetMaxWidth(c.maxW);
    k.SetMaxHeight(c.maxH);
    int w = c.w, h = c.h;
    k.Apply(w, h);
    EXPECT_EQ(w, c.expectW);
    EXPECT_EQ(h, c.expectH);
}

// A limit of 0 means no limit; when the minimum exceeds the maximum, the minimum is applied.
INSTANTIATE_TEST_SUITE_P(Cases, ConstraintTest,
                         ::testing::Values(ConstraintCase{0, 0, 0, 0, 300, 5, 300, 5},        // free
                                           ConstraintCase{50, 20, 0, 0, 10, 5, 50, 20},       // grown
                                           ConstraintCase{0, 0, 120, 40, 300, 90, 120, 40},   // shrunk
                                           ConstraintCase{80, 0, 60, 0, 100, 10, 80, 10}));   // min wins

TEST(ControlPropsTest, SettingBoundsHonoursConstraintsAndTheirChanges) {
    TControl c(nullptr);
    c.Constraints()->SetMaxWidth(100);
    c.SetBounds(0, 0, 250, 20);
    EXPECT_EQ(c.Width(), 100);
    c.Constraints()->SetMinHeight(30);  // applies to the present size at once
    EXPECT_EQ(c.Height(), 30);
}

TEST(ControlPropsTest, ShowHintFollowsTheParentUntilSetItself) {
    TWinControl parent(nullptr);
    TControl child(nullptr);
    child.SetParent(&parent);
    parent.SetShowHint(true);
    // ParentShowHint starts true, so the child takes the parent's value.
    EXPECT_TRUE(child.ParentShowHint());
    EXPECT_TRUE(child.ShowHint());
    child.SetShowHint(false);
    // Setting ShowHint directly turns ParentShowHint off.
    EXPECT_FALSE(child.ParentShowHint());
    EXPECT_FALSE(child.ShowHint());
    child.SetParentShowHint(true);
    EXPECT_TRUE(child.ShowHint());
}

}  // namespace
