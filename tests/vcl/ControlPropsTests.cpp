/*
 * Repeats the anchor, constraint and hint checks, then tests colour identifiers and the published
 * property lists of the control set. Colours are read from component text into a panel and written
 * back, and ColorIdents is checked to name each system colour index exactly once. Each PublishCase
 * builds a throwaway TClassInfo that publishes a list of names over a base class; building it must
 * succeed and make every name findable. A last test checks new defaults and hidden properties the
 * same way.
 */
#include "Controls.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

namespace {

// Anchor masks, one bit per side.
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

INSTANTIATE_TEST_SUITE_P(Cases, ConstraintTest,
                         ::testing::Values(ConstraintCase{0, 0, 0, 0, 300, 5, 300, 5},        // free
                                           ConstraintCase{50, 20, 0, 0, 10, 5, 50, 20},       // grown
                                           ConstraintCase{0, 0, 120, 40, 300, 90, 120, 40},   // shrunk
                                           ConstraintCase{80, 0, 60, 0, 100, 10, 80, 10}));   // min wins

TEST(ControlPropsTest, SettingBoundsHonoursConstraintsAndTheirChanges) {
    TControl c(nullptr);
    c.Constraints()->SetMaxWidth(100);
    // Width 250 is clamped to the maximum of 100 as the bounds are set.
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
    EXPECT_TRUE(child.ParentShowHint());
    EXPECT_TRUE(child.ShowHint());
    // Giving the child its own value clears ParentShowHint.
    child.SetShowHint(false);
    EXPECT_FALSE(child.ParentShowHint());
    EXPECT_FALSE(child.ShowHint());
    // Turning ParentShowHint back on takes the parent's true again.
    child.SetParentShowHint(true);
    EXPECT_TRUE(child.ShowHint());
}

}  // namespace

#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <set>
#include <sstream>

namespace {

// The colour names form designers write, read into a control and written back by name:
// the system colours as the system's colour of their index (COLOR_INACTIVECAPTION is 3,
// COLOR_MENUBAR 30), the others as fixed colours.
TEST(ColorNamesTest, EachNameReadsToItsColourAndIsWrittenBackByName) {
    // Each name is paired with the colour value it must read to; system colours carry 0xFF in the
    // top byte and their index in the low byte.
    const struct {
        const char* name;
        uint32_t color;
    } cases[] = {
        {"clInactiveCaption", 0xFF000003},       {"clCaptionText", 0xFF000009},
        {"clActiveBorder", 0xFF00000A},          {"clInactiveBorder", 0xFF00000B},
        {"clAppWorkSpace", 0xFF00000C},          {"clInactiveCaptionText", 0xFF000013},
        {"clGradientActiveCaption", 0xFF00001B}, {"clGradientInactiveCaption", 0xFF00001C},
        {"clMenuHighlight", 0xFF00001D},         {"clMenuBar", 0xFF00001E},
        {"clMoneyGreen", 0x00C0DCC0},            {"clSkyBlue", 0x00F0CAA6},
        {"clCream", 0x00F0FBFF},                 {"clMedGray", 0x00A4A0A0},
        {"clHotLight", 0xFF00001A},              {"clWindow", 0xFF000005},
    };
    for (const auto& c : cases) {
        // A fresh panel for each case, so no colour carries over from the one before.
        TPanel panel(nullptr);
        // Component text of a single panel object with only its Color set, by name.
        ReadComponentText(&panel, std::string("object P: TPanel\n  Color = ") + c.name + "\nend\n");
        EXPECT_EQ(static_cast<uint32_t>(panel.Color()), c.color) << c.name;
        const std::string written = WriteComponentText(&panel);
        // The written text must give the colour by its name, not as a number.
        EXPECT_NE(written.find(std::string("\n  Color = ") + c.name + "\n"), std::string::npos) << written;
    }
}

// Every system colour has its name, from COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30); 25 is
// no colour of the system.
TEST(ColorNamesTest, EverySystemColourHasOneName) {
    // A multiset keeps duplicates, so an index named twice fails the comparison.
    std::multiset<int> indexes;
    for (const auto& [name, value] : ColorIdents.Values)
        if ((static_cast<uint32_t>(value) & 0xFF000000u) == 0xFF000000u) indexes.insert(static_cast<int>(value & 0xFF));
    std::multiset<int> expected;
    for (int i = 0; i <= 30; ++i)
        if (i != 25) expected.insert(i);
    EXPECT_EQ(indexes, expected);
}

// The published lists of the control set's classes, as their descriptions name them:
// every name must be ready in the base, and the new defaults must take.
struct PublishCase {
    // Returns the base class's info; it is called only when the test runs.
    const TClassInfo& (*base)();
    const char* names;  // space-separated
};

class PublishListTest : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PublishListTest, EveryNamedPropertyIsReadyInTheBase) {
    std::vector<TPropInfo> entries;
    std::istringstream in(GetParam().names);
    std::vector<std::wstring> names;
    // Widens each byte to a wchar_t, which is enough for the ASCII names.
    for (std::string n; in >> n;) names.emplace_back(n.begin(), n.end());
    for (const std::wstring& n : names) entries.push_back(Publish(n.c_str()));
    try {
        // Throws EPropertyError if any name is not ready in the base.
        const TClassInfo probe(L"TProbe", &GetParam().base(), {}, std::move(entries));
        // Building must also leave every listed name findable as a published property.
        for (const std::wstring& n : names) EXPECT_NE(probe.FindProperty(n.c_str()), nullptr) << std::string(n.begin(), n.end());
    } catch (const EPropertyError& e) {
        // Reports the refused name as a failure instead of letting the exception end the test.
        ADD_FAILURE() << e.Message().ToUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ControlSet, PublishListTest,
    ::testing::Values(
        PublishCase{&TCustomPanel::StaticClassInfo,
                    "Action Align Anchors BevelKind BevelWidth BiDiMode BorderStyle Caption Color Constraints Cursor "
                    "DragCursor DragKind DragMode Enabled Font HelpContext Hint Left Name ParentBiDiMode ParentColor "
                    "ParentFont ParentShowHint PopupMenu ShowHint TabOrder Tag Top Visible OnClick OnDragDrop "
                    "OnDragOver OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown "
                    "OnMouseMove OnMouseUp OnStartDock OnStartDrag BevelInner BevelOuter Height Width TabStop"},
        PublishCase{&TCustomMemo::StaticClassInfo,
                    "PopupMenu TabOrder ParentFont MaxLength ImeMode AutoSelect ShowHint Text Font PasswordChar "
                    "Visible OnMouseDown OnMouseMove OnMouseUp OnEnter OnExit OnKeyDown OnKeyUp OnChange OnClick "
                    "OnDblClick OnKeyPress Margins ReadOnly"},
        PublishCase{&TCustomControl::StaticClassInfo,
                    "Color Font TabOrder TabStop ParentBiDiMode ParentColor ParentFont ParentShowHint PopupMenu "
                    "DragCursor DragKind DragMode ShowHint OnClick OnContextPopup OnDblClick OnEnter OnExit "
                    "OnDragDrop OnDragOver OnEndDock OnEndDrag OnMouseDown OnMouseMove OnMouseUp OnStartDock "
                    "OnStartDrag DoubleBuffered ParentDoubleBuffered OnMouseWheel OnMouseEnter OnMouseLeave"},
        PublishCase{&TCustomLabel::StaticClassInfo,
                    "Visible Font Color AutoSize Caption Alignment Layout Align Anchors BiDiMode Constraints "
                    "DragCursor DragKind DragMode FocusControl ParentBiDiMode ParentColor ParentFont ParentShowHint "
                    "PopupMenu ShowAccelChar ShowHint Transparent OnClick OnContextPopup OnDblClick OnDragDrop "
                    "OnDragOver OnEndDock OnEndDrag OnMouseDown OnMouseMove OnMouseUp OnMouseEnter OnMouseLeave "
                    "OnStartDock OnStartDrag"},
        PublishCase{&TComboBox::StaticClassInfo, "DoubleBuffered ParentDoubleBuffered OnMouseMove"},
        PublishCase{&TPanel::StaticClassInfo, "DoubleBuffered OnMouseWheel OnKeyDown"}));

TEST(PublishTest, NewDefaultsAndHiddenPropertiesOfAControlSetClass) {
    // Publish takes enum and bool defaults, and they read back as int64_t.
    const TClassInfo button(L"TProbe", &TCustomPanel::StaticClassInfo(), {},
                            {Publish(L"BevelInner", bvRaised), Publish(L"BevelOuter", bvNone), Publish(L"Height", 25),
                             Publish(L"Width", 75), Publish(L"TabStop", true)});
    EXPECT_EQ(std::get<int64_t>(*button.FindProperty(L"BevelInner")->Default), bvRaised);
    EXPECT_EQ(std::get<int64_t>(*button.FindProperty(L"Height")->Default), 25);
    // true is stored as 1.
    EXPECT_EQ(std::get<int64_t>(*button.FindProperty(L"TabStop")->Default), 1);
    EXPECT_EQ(button.FindProperty(L"Alignment"), nullptr);  // the panel's caption alignment stays unpublished

    const TClassInfo edit(L"TProbe", &TCustomMemo::StaticClassInfo(), {}, {Publish(L"Text"), Hide(L"Color")});
    // Hide takes Color out of the probe's list.
    EXPECT_EQ(edit.FindProperty(L"Color"), nullptr);
    ASSERT_NE(edit.FindProperty(L"Text"), nullptr);
    EXPECT_FALSE(edit.FindProperty(L"Text")->IsStored);  // the edit's stored Text, not the control's unwritten one
}

}  // namespace
