// TAALabel: caption placement, the shared AlphaBlend reference, painted pixels of the
// blend and the form file.
#include "ControlSet.h"
#include "GalleryForm.h"
#include "LabelTestKit.h"
#include "Menus.h"
#include "PixelReadback.h"
#include "TAALabel.h"
#include "WAALabel.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

// W and H are the control's size, w and h the caption's, dX and dY the offsets, and X and Y the
// expected position. In the bordered rows a border puts the caption 2 pixels in.
struct PositionCase {
    const char* Name;
    int W, H, w, h;
    TAlignment Alignment;
    TTextLayout Layout;
    bool Bordered;
    int dX, dY;
    int X, Y;
};

class CaptionPositionTable : public ::testing::TestWithParam<PositionCase> {};

TEST_P(CaptionPositionTable, PlacesTheCaption) {
    const PositionCase& c = GetParam();
    // The position is a pure function of these arguments, so no control is created.
    const TPoint p = Taalabel::CaptionPosition(c.W, c.H, c.w, c.h, c.Alignment, c.Layout, c.Bordered, c.dX, c.dY);
    EXPECT_EQ(p.X, c.X);
    EXPECT_EQ(p.Y, c.Y);
}

// Each instance takes its Name, so a failure names the row. Right-aligned and bordered gives 100 -
// 50 - 2 = 48, plus dX 3 = 51. Bottom, bordered, with dY -5 gives 40 - 10 - 2 - 5 = 23. Vertical
// centring gives (41 - 10) / 2 = 15. A caption that does not fit falls back to the margin plus the
// offset: 0 + 4 for RightTooWide. A dX of INT_MAX added to 50 is expected to stop at INT_MAX
// instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Rule, CaptionPositionTable,
    ::testing::Values(
        PositionCase{"LeftTop", 100, 40, 50, 10, taLeftJustify, tlTop, false, 0, 0, 0, 0},
        PositionCase{"LeftTopBordered", 100, 40, 50, 10, taLeftJustify, tlTop, true, 0, 0, 2, 2},
        PositionCase{"RightBordered", 100, 40, 50, 10, taRightJustify, tlTop, true, 0, 0, 48, 2},
        PositionCase{"RightBorderedOffset", 100, 40, 50, 10, taRightJustify, tlTop, true, 3, 0, 51, 2},
        PositionCase{"CentreTruncates", 101, 40, 50, 10, taCenter, tlTop, false, 0, 0, 25, 0},
        PositionCase{"RightTooWide", 100, 40, 120, 10, taRightJustify, tlTop, false, 4, 0, 4, 0},
        PositionCase{"CentreTooWideBordered", 100, 40, 120, 10, taCenter, tlTop, true, 0, 0, 2, 2},
        // The fit test needs W > w + 4: a caption exactly W - 4 wide starts at the margin.
        PositionCase{"RightExactFitBordered", 100, 40, 96, 10, taRightJustify, tlTop, true, 0, 0, 2, 2},
        PositionCase{"RightOnePixelSpare", 100, 40, 95, 10, taRightJustify, tlTop, true, 0, 0, 3, 2},
        PositionCase{"Bottom", 100, 40, 50, 10, taLeftJustify, tlBottom, false, 0, 0, 0, 30},
        PositionCase{"BottomBorderedOffset", 100, 40, 50, 10, taLeftJustify, tlBottom, true, 0, -5, 2, 23},
        PositionCase{"CentreVertically", 100, 41, 50, 10, taLeftJustify, tlCenter, false, 0, 0, 0, 15},
        PositionCase{"BottomTooTall", 100, 40, 50, 50, taLeftJustify, tlBottom, false, 0, 0, 0, 0},
        PositionCase{"CentreTooTallBordered", 100, 40, 50, 37, taLeftJustify, tlCenter, true, 0, 0, 0 + 2, 2},
        // Centring a wider-than-even caption still truncates toward zero.
        PositionCase{"CentreOddNegativeRoom", 10, 10, 9, 9, taCenter, tlCenter, false, 0, 0, 0, 0},
        PositionCase{"HugeOffsetsSaturate", 100, 40, 50, 10, taRightJustify, tlBottom, false, 2147483647,
                     -2147483647 - 1, 2147483647, -2147483647 - 1 + 30}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each TAALabel takes one reference to the shared AlphaBlend module on construction and gives it
// back once. The order of release does not matter, and the module and proc stay valid while any
// label holds a reference.
TEST(TAALabelLibrary, EachLabelHoldsOneReferenceInAnyOrder) {
    const int base = Taalabel::AlphaBlendRefCount();
    // The counts below are absolute, so no label may outlive an earlier test.
    ASSERT_EQ(base, 0);
    auto a = std::make_unique<TAALabel>(nullptr);
    ASSERT_NE(Taalabel::AlphaBlendModule(), nullptr);
    EXPECT_NE(Taalabel::AlphaBlendProc(), nullptr);
    // The handle is kept to show that later labels share the loaded module rather than loading it
    // again.
    const HMODULE loaded = Taalabel::AlphaBlendModule();
    auto b = std::make_unique<TAALabel>(nullptr);
    auto c = std::make_unique<TAALabel>(nullptr);
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 3);
    EXPECT_EQ(Taalabel::AlphaBlendModule(), loaded);

    b.reset();  // the middle one first
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 2);
    a.reset();
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 1);
    EXPECT_NE(Taalabel::AlphaBlendProc(), nullptr);  // still there for the last label
    // Giving back twice does not take another label's reference.
    c->BeforeDestruction();
    // Giving back the last reference clears the module and the proc together.
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 0);
    EXPECT_EQ(Taalabel::AlphaBlendModule(), nullptr);
    EXPECT_EQ(Taalabel::AlphaBlendProc(), nullptr);
    c.reset();
    // The destructor after BeforeDestruction leaves the count at 0 and does not take it below.
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 0);

    // A later label loads the library again.
    auto d = std::make_unique<TAALabel>(nullptr);
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 1);
    EXPECT_NE(Taalabel::AlphaBlendProc(), nullptr);
    d.reset();
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 0);
}

// An unpaired release leaves the count at 0, so a following load gives exactly 1 and a single
// release unloads.
TEST(TAALabelLibrary, ReleaseWithoutLoadKeepsTheCountAtZero) {
    ASSERT_EQ(Taalabel::AlphaBlendRefCount(), 0);
    Taalabel::ReleaseAlphaBlend();
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 0);
    Taalabel::LoadAlphaBlend();
    EXPECT_EQ(Taalabel::AlphaBlendRefCount(), 1);
    Taalabel::ReleaseAlphaBlend();
    EXPECT_EQ(Taalabel::AlphaBlendModule(), nullptr);
}

// A lime borderless form holds one label at (10, 10), 60 by 30. AutoSize is off so its size stays
// fixed. The label colour is the one the blend tests expect as RGB(200, 100, 50).
constexpr const char* kFormText = R"(object LabelForm: TForm
  Left = 100
  Top = 100
  ClientWidth = 200
  ClientHeight = 100
  BorderStyle = bsNone
  Color = clLime
  object Label1: TAALabel
    Left = 10
    Top = 10
    Width = 60
    Height = 30
    AutoSize = False
    ParentColor = False
    Color = $003264C8
  end
end
)";

// What the form paints: its client area with the windowless controls on it.
using pixelreadback::PrintedPixel;

// Blending rounds, so each channel may be off by 2. For example 200 * 128 / 255 is about 100.4.
void ExpectNear(COLORREF actual, int r, int g, int b, const char* what) {
    EXPECT_NEAR(GetRValue(actual), r, 2) << what;
    EXPECT_NEAR(GetGValue(actual), g, 2) << what;
    EXPECT_NEAR(GetBValue(actual), b, 2) << what;
}

struct LabelForm : ::testing::Test {
    void SetUp() override {
        // The classes are registered before reading, so that the form text's TAALabel resolves.
        RegisterControlSet();
        form = std::make_unique<TForm>(nullptr);
        form->ReadFormText(kFormText);
        label = dynamic_cast<TAALabel*>(form->FindComponent(L"Label1"));
        ASSERT_NE(label, nullptr);
        form->Show();
    }
    // x and y are relative to the label and are shifted by its Left and Top into the form's client
    // area.
    COLORREF At(int x, int y) { return PrintedPixel(form->WindowHandle(), label->Left() + x, label->Top() + y); }
    std::unique_ptr<TForm> form;
    TAALabel* label = nullptr;
};

// These are the defaults that the form file test expects to be left out.
TEST_F(LabelForm, LoadsWithItsDefaults) {
    EXPECT_FALSE(label->AlphaBlend());
    EXPECT_EQ(label->AlphaBlendValue(), 0);
    EXPECT_FALSE(label->StrAlphaBlend());
    EXPECT_EQ(label->dX(), 0);
    EXPECT_EQ(label->dY(), 0);
    EXPECT_EQ(label->BorderStyle(), bsNone);
    EXPECT_EQ(label->BorderColor(), clBlack);
}

// The whole label rectangle is blended over black with the constant alpha: 255 keeps the colour,
// 128 halves it and 0 gives black. The corner is checked as well as the centre to show the blend
// covers more than the caption.
TEST_F(LabelForm, BlendsOverBlackWithTheConstantAlpha) {
    label->SetAlphaBlend(true);
    label->SetStrAlphaBlend(true);
    struct Case { int Alpha, R, G, B; };
    for (const Case& c : {Case{255, 200, 100, 50}, Case{128, 100, 50, 25}, Case{0, 0, 0, 0}}) {
        label->SetAlphaBlendValue(c.Alpha);
        const std::string what = "alpha " + std::to_string(c.Alpha);
        ExpectNear(At(30, 15), c.R, c.G, c.B, what.c_str());
        ExpectNear(At(0, 0), c.R, c.G, c.B, what.c_str());
    }
    // The parent shows around the label, untouched.
    EXPECT_EQ(PrintedPixel(form->WindowHandle(), 5, 5), RGB(0, 255, 0));
    // Without the blend the picture is copied as it is.
    label->SetAlphaBlend(false);
    // With the blend off the exact colour is expected, with no tolerance.
    EXPECT_EQ(At(30, 15), RGB(200, 100, 50));
}

// Alpha 0 turns the label's background black. The red frame and the white caption, while
// StrAlphaBlend is off, are drawn at full strength.
TEST_F(LabelForm, BorderAndUnblendedCaptionStayAtFullStrength) {
    label->SetAutoSize(false);
    label->Font()->SetColor(clWhite);
    label->Font()->SetHeight(-24);
    label->SetCaption(L"\x2588\x2588\x2588");  // full blocks: ink all over the caption's cell
    label->SetAlphaBlend(true);
    label->SetAlphaBlendValue(0);
    label->SetBorderStyle(bsSingle);
    label->SetBorderColor(clRed);
    // Frame at full strength on the outermost pixels, black inside, white caption.
    EXPECT_EQ(At(0, 0), RGB(255, 0, 0));
    // (59, 29) is the last pixel of the 60 by 30 label, so the frame reaches both outer corners.
    EXPECT_EQ(At(59, 29), RGB(255, 0, 0));
    int white = 0, other = 0;
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 59; ++x) {
            const COLORREF c = At(x, y);
            if (c == RGB(255, 255, 255)) ++white;
            else if (c != RGB(0, 0, 0)) ++other;
        }
    // Over 20 white pixels inside the frame show the caption's full blocks survived the blend.
    EXPECT_GT(white, 20);
    // The caption blended at alpha 0 with the background: nothing of it shows.
    label->SetStrAlphaBlend(true);
    // With StrAlphaBlend on, the caption is blended too and vanishes at alpha 0, while the frame
    // stays red.
    EXPECT_EQ(At(10, 12), RGB(0, 0, 0));
    EXPECT_EQ(At(0, 0), RGB(255, 0, 0));
}

TEST_F(LabelForm, AutoSizeMakesRoomForTheBorder) {
    label->Font()->SetColor(clWhite);
    label->Font()->SetHeight(-24);
    label->SetCaption(L"\x2588\x2588");
    label->SetBorderColor(clRed);
    label->SetAutoSize(true);
    // The kit checks that, with a border, the auto-sized label keeps the white caption clear of
    // the red frame.
    labelkit::ExpectBorderMakesRoom(form.get(), label, RGB(255, 255, 255), RGB(255, 0, 0));
}

TEST_F(LabelForm, SettersKeepThePlaceAndRefuseBadAlpha) {
    label->SetAlphaBlendValue(200);
    label->SetdX(3);
    label->SetdY(-2);
    label->SetBorderStyle(bsSingle);
    // The setters leave the label at the Left and Top the form file gave it.
    EXPECT_EQ(label->Left(), 10);
    EXPECT_EQ(label->Top(), 10);
    // Values outside 0 to 255 are refused and the last accepted 200 stays.
    for (int bad : {256, 300, -1}) {
        label->SetAlphaBlendValue(bad);
        EXPECT_EQ(label->AlphaBlendValue(), 200) << bad;
    }
}

TEST_F(LabelForm, BitmapFollowsTheSizeAtTheNextPaint) {
    label->SetBounds(10, 10, 80, 20);
    // Printing forces a paint, and the paint resizes the offscreen bitmap to the new 80 by 20
    // bounds.
    PrintedPixel(form->WindowHandle(), 0, 0);
    EXPECT_EQ(label->OffscreenBitmap()->Width(), 80);
    EXPECT_EQ(label->OffscreenBitmap()->Height(), 20);
}

TEST_F(LabelForm, FormFileKeepsOnlyWhatDiffersFromTheDefaults) {
    const std::string plain = WriteComponentText(form.get());
    // Four spaces of indentation match the label's properties inside the form object, so only the
    // label's lines are searched.
    for (const char* name : {"AlphaBlend", "StrAlphaBlend", "dX", "dY", "BorderStyle", "BorderColor"})
        EXPECT_EQ(plain.find(std::string("    ") + name + " ="), std::string::npos) << name << "\n" << plain;

    label->SetAlphaBlend(true);
    label->SetAlphaBlendValue(77);
    label->SetStrAlphaBlend(true);
    label->SetdX(-4);
    label->SetdY(9);
    label->SetBorderStyle(bsSingle);
    label->SetBorderColor(clNavy);
    label->SetAlignment(taCenter);
    label->SetLayout(tlBottom);
    const std::string text = WriteComponentText(form.get());
    auto again = std::make_unique<TForm>(nullptr);
    again->ReadFormText(text);
    auto* copy = dynamic_cast<TAALabel*>(again->FindComponent(L"Label1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->AlphaBlend());
    EXPECT_EQ(copy->AlphaBlendValue(), 77);
    EXPECT_TRUE(copy->StrAlphaBlend());
    EXPECT_EQ(copy->dX(), -4);
    EXPECT_EQ(copy->dY(), 9);
    EXPECT_EQ(copy->BorderStyle(), bsSingle);
    EXPECT_EQ(copy->BorderColor(), clNavy);
    EXPECT_EQ(copy->Alignment(), taCenter);
    EXPECT_EQ(copy->Layout(), tlBottom);
    EXPECT_EQ(copy->Color(), static_cast<TColor>(0x003264C8));
    // Writing the reloaded form gives the same text back, so the round trip is stable.
    EXPECT_EQ(WriteComponentText(again.get()), text);
}

// The base's layout, menu and drag properties and the mouse events stand in a form file
// of either blended label, and survive its writing.
TEST(BlendedLabelFile, InheritedPropertiesLoadAndSurvive) {
    RegisterControlSet();
    // The same inherited properties are checked for both blended label classes.
    for (const char* cls : {"TAALabel", "TWAALabel"}) {
        SCOPED_TRACE(cls);
        const std::string text = std::string(R"(object F: TForm
  ClientWidth = 200
  ClientHeight = 100
  object L: )") + cls + R"(
    Left = 8
    Top = 8
    Width = 120
    Height = 24
    Anchors = [akLeft, akTop, akRight]
    BiDiMode = bdRightToLeft
    Constraints.MinWidth = 50
    DragMode = dmAutomatic
    ParentShowHint = False
    PopupMenu = Menu
    Caption = 'x'
  end
  object Menu: TPopupMenu
  end
end
)";
        auto form = std::make_unique<TForm>(nullptr);
        ASSERT_NO_THROW(form->ReadFormText(text));
        auto* label = dynamic_cast<TControl*>(form->FindComponent(L"L"));
        ASSERT_NE(label, nullptr);
        // Anchors is a bit set with one bit per enum position.
        EXPECT_EQ(label->Anchors(), (1u << akLeft) | (1u << akTop) | (1u << akRight));
        EXPECT_EQ(label->Constraints()->MinWidth(), 50);
        // PopupMenu names a component declared after the label, so the reference must resolve once
        // the whole text is read.
        EXPECT_EQ(static_cast<TComponent*>(label->PopupMenu()), form->FindComponent(L"Menu"));
        const std::string again = WriteComponentText(form.get());
        for (const char* line : {"Anchors = [akLeft, akTop, akRight]", "BiDiMode = bdRightToLeft",
                                 "Constraints.MinWidth = 50", "DragMode = dmAutomatic", "ParentShowHint = False",
                                 "PopupMenu = Menu"})
            EXPECT_NE(again.find(line), std::string::npos) << line << "\n" << again;
        // Each event must be a published property in the class info, so that form files can bind
        // it.
        for (const wchar_t* event : {L"OnMouseEnter", L"OnMouseLeave", L"OnContextPopup", L"OnDragDrop",
                                     L"OnDragOver", L"OnEndDock", L"OnEndDrag", L"OnStartDock", L"OnStartDrag"})
            EXPECT_NE(label->ClassInfo().FindProperty(event), nullptr) << UnicodeString(event).ToUtf8();
    }
}

TEST(TAALabelGallery, BothLabelsStandOnAColouredAndAPatternedParent) {
    RegisterControlSet();
    const std::string text = galleryform::Text();
    ASSERT_FALSE(text.empty());
    TForm gallery(nullptr);
    gallery.ReadFormText(text);
    for (const wchar_t* parent : {L"ColorPanel", L"PatternPanel"}) {
        int aa = 0, waa = 0;
        for (int i = 0; i < gallery.ComponentCount(); ++i) {
            auto* control = dynamic_cast<TControl*>(gallery.Components(i));
            // Only controls whose direct parent has this name are counted.
            if (!control || !control->Parent() || control->Parent()->Name() != UnicodeString(parent)) continue;
            // AlphaBlend adds 1 for each blending label, so each panel must hold exactly one of
            // each kind.
            if (auto* l = dynamic_cast<TAALabel*>(control)) aa += l->AlphaBlend();
            if (auto* l = dynamic_cast<TWAALabel*>(control)) waa += l->AlphaBlend();
        }
        EXPECT_EQ(aa, 1) << UnicodeString(parent).ToUtf8();
        EXPECT_EQ(waa, 1) << UnicodeString(parent).ToUtf8();
    }
    EXPECT_NE(gallery.FindComponent(L"AAFontSample"), nullptr);
}

TEST(TAALabelRegistration, StandsOnThePalettePage) {
    RegisterControlSet();
    bool found = false;
    for (const auto& [page, info] : RegisteredComponents())
        if (info == &TAALabel::StaticClassInfo()) found = page == L"QVRN";
    EXPECT_TRUE(found);
}

}  // namespace
