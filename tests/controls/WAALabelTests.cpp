// TWAALabel: the notation measure and renderer, the GDI+ painting with its two
// transparencies and the form file.
#include "ControlSet.h"
#include "LabelTestKit.h"
#include "PixelReadback.h"
#include "WAALabel.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

struct WidthCase {
    const char* Name;
    std::wstring Text;
    bool Quantum;
    int Expected;  // with a = 7 ("A"), b = 13 ("∑")
};

class NotationWidthTable : public ::testing::TestWithParam<WidthCase> {};

TEST_P(NotationWidthTable, Measures) {
    const WidthCase& c = GetParam();
    EXPECT_EQ(Waalabel::NotationWidth(c.Text, c.Quantum, 7, 13), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, NotationWidthTable,
    ::testing::Values(WidthCase{"PlainCountsEveryCharacterAsA", L"ab\x3042\x2211'", false, 35},
                      WidthCase{"Empty", L"", true, 0},
                      WidthCase{"SuperscriptHalfWithOddPixel", L"x'2", true, 7 + 4},
                      WidthCase{"SubscriptHalf", L"|2", true, 4},
                      WidthCase{"OverbarOfWideCharacter", L"~\x2211", true, 13},
                      WidthCase{"OverbarOfNarrowCharacter", L"~x", true, 7},
                      WidthCase{"TrailingMarkerIsACharacter", L"ab~", true, 21},
                      WidthCase{"WideCharacters", L"\x2211" L"A\x3042", true, 13 + 7 + 13},
                      WidthCase{"MarkerMarksAMarker", L"''x", true, 4 + 7}),
    [](const auto& info) { return std::string(info.param.Name); });

struct NotationCanvas : ::testing::Test {
    void SetUp() override {
        bitmap.SetSize(200, 60);
        canvas = bitmap.Canvas();
        canvas->Brush()->SetColor(clWhite);
        canvas->FillRect(Rect(0, 0, 200, 60));
        canvas->Font()->SetName(L"Arial");
        canvas->Font()->SetHeight(-20);
        canvas->Font()->SetColor(clRed);
        a = canvas->TextWidth(L"A");
    }
    int InkedColumns() {
        int n = 0;
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 60; ++y)
                if (canvas->Pixel(x, y) != clWhite) {
                    ++n;
                    break;
                }
        return n;
    }
    TBitmap bitmap;
    TCanvas* canvas = nullptr;
    TWAALabel label{nullptr};
    int a = 0;
};

TEST_F(NotationCanvas, EmptyTextDrawsNothingAndLeavesThePen) {
    label.SetIsQuantum(true);
    label.DrawNotationText(canvas, 30, 10, WideString());
    EXPECT_EQ(canvas->PenPos(), (TPoint{30, 10}));
    EXPECT_EQ(InkedColumns(), 0);
    EXPECT_EQ(canvas->LockCount(), 0);
}

TEST_F(NotationCanvas, PlainTextLeavesThePenBehindIt) {
    label.DrawNotationText(canvas, 5, 10, WideString(L"A'B"));
    EXPECT_EQ(canvas->PenPos(), (TPoint{5 + 3 * a, 10}));
    EXPECT_GT(InkedColumns(), 0);
}

TEST_F(NotationCanvas, OverbarTakesTheFontColourAndTheCharacterWidth) {
    label.SetIsQuantum(true);
    label.DrawNotationText(canvas, 5, 10, WideString(L"~AB"));
    EXPECT_EQ(canvas->PenPos(), (TPoint{5 + 2 * a, 10}));
    EXPECT_EQ(canvas->Pen()->Color(), clRed);
    // The bar runs along row y + 2 over the first character.
    EXPECT_EQ(canvas->Pixel(5 + a / 2, 12), clRed);
    EXPECT_EQ(canvas->Font()->Height(), -20);  // the font is back after the markers
}

TEST_F(NotationCanvas, MarkedCharactersUseAHalfSizeFont) {
    label.SetIsQuantum(true);
    label.DrawNotationText(canvas, 5, 10, WideString(L"A'2|3"));
    // Each marked character advances by the half-size "A".
    TFont half;
    half.Assign(*canvas->Font());
    half.SetSize(std::max(1, half.Size() / 2));
    TBitmap probe;
    probe.SetSize(10, 10);
    probe.Canvas()->SetFont(&half);
    const int w = probe.Canvas()->TextWidth(L"A");
    EXPECT_LT(w, a);
    EXPECT_EQ(canvas->PenPos(), (TPoint{5 + a + 2 * w, 10}));
    EXPECT_EQ(canvas->Font()->Height(), -20);
}

TEST(TWAALabelProperties, RefuseValuesOutsideTheRangeAndKeepTheFlags) {
    TWAALabel label(nullptr);
    label.SetStrAlphaBlendValue(200);
    EXPECT_EQ(label.StrAlphaBlendValue(), 200);
    for (int bad : {256, -1}) {
        label.SetStrAlphaBlendValue(bad);
        label.SetAlphaBlendValue(bad);
    }
    EXPECT_EQ(label.StrAlphaBlendValue(), 200);
    EXPECT_EQ(label.AlphaBlendValue(), 0);
    label.SetDragMove(true);
    label.SetDragWidth(true);
    EXPECT_TRUE(label.DragMove());
    EXPECT_TRUE(label.DragWidth());
}

constexpr const char* kFormText = R"(object LabelForm: TForm
  Left = 100
  Top = 100
  ClientWidth = 200
  ClientHeight = 100
  BorderStyle = bsNone
  Color = clLime
  object Label1: TWAALabel
    Left = 10
    Top = 10
    Width = 90
    Height = 40
    AutoSize = False
    ParentColor = False
    Color = clWhite
  end
end
)";

// What the form paints: its client area with the windowless controls on it.
using pixelreadback::PrintedPixel;

struct WLabelForm : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        form = std::make_unique<TForm>(nullptr);
        form->ReadFormText(kFormText);
        label = dynamic_cast<TWAALabel*>(form->FindComponent(L"Label1"));
        ASSERT_NE(label, nullptr);
        form->Show();
    }
    COLORREF At(int x, int y) { return PrintedPixel(form->WindowHandle(), label->Left() + x, label->Top() + y); }
    // A caption of full blocks, so its middle is solid ink.
    void BlockCaption() {
        label->Font()->SetName(L"DejaVu Sans");  // a family GDI+ finds where the tests run
        label->Font()->SetHeight(-30);
        label->SetCaption(L"\x2588\x2588\x2588");
    }
    std::unique_ptr<TForm> form;
    TWAALabel* label = nullptr;
};

TEST_F(WLabelForm, FillTransparencyLetsTheParentShow) {
    EXPECT_EQ(At(30, 20), RGB(255, 255, 255));
    label->SetAlphaBlendValue(255);  // without AlphaBlend the fill stays opaque
    EXPECT_EQ(At(30, 20), RGB(255, 255, 255));
    label->SetAlphaBlend(true);
    EXPECT_EQ(At(30, 20), RGB(0, 255, 0));
    label->SetAlphaBlendValue(128);
    const COLORREF half = At(30, 20);
    EXPECT_NEAR(GetRValue(half), 128, 3);
    EXPECT_EQ(GetGValue(half), 255);
}

TEST_F(WLabelForm, CaptionTakesThePenColourWithItsOwnTransparency) {
    BlockCaption();
    label->Font()->SetColor(clRed);  // not used for the caption
    const TPoint mid{label->Canvas()->TextWidth(L"\x2588") / 2, 20};
    EXPECT_EQ(At(mid.X, mid.Y), RGB(0, 0, 0));
    label->SetStrAlphaBlend(true);
    label->SetStrAlphaBlendValue(128);  // alpha 127 over the white fill
    const COLORREF c = At(mid.X, mid.Y);
    EXPECT_NEAR(GetRValue(c), 128, 3);
    EXPECT_NEAR(GetGValue(c), 128, 3);
    EXPECT_EQ(GetRValue(c), GetBValue(c));
}

TEST_F(WLabelForm, BorderInItsColourAndCaptionInsideTheMargin) {
    label->SetBorderStyle(bsSingle);
    label->SetBorderColor(clBlue);
    EXPECT_EQ(At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(At(89, 39), RGB(0, 0, 255));
    EXPECT_EQ(At(45, 0), RGB(0, 0, 255));
}

TEST_F(WLabelForm, AutoSizeMakesRoomForTheBorder) {
    BlockCaption();
    label->SetBorderColor(clBlue);
    label->SetAutoSize(true);
    labelkit::ExpectBorderMakesRoom(form.get(), label, RGB(0, 0, 0), RGB(0, 0, 255));
}

TEST_F(WLabelForm, RepaintsLeaveNoObjectsBehind) {
    BlockCaption();
    label->SetAlphaBlend(true);
    label->SetAlphaBlendValue(100);
    At(0, 0);
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    for (int i = 0; i < 200; ++i) At(0, 0);
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi + 2);
}

TEST_F(WLabelForm, FormFileKeepsOnlyWhatDiffersFromTheDefaults) {
    const std::string plain = WriteComponentText(form.get());
    for (const char* name : {"AlphaBlend", "StrAlphaBlend", "dX", "dY", "BorderStyle", "BorderColor", "IsQuantum",
                             "DragMove", "DragWidth"})
        EXPECT_EQ(plain.find(std::string("    ") + name + " ="), std::string::npos) << name << "\n" << plain;
    label->SetAlphaBlend(true);
    label->SetAlphaBlendValue(40);
    label->SetStrAlphaBlend(true);
    label->SetStrAlphaBlendValue(200);
    label->SetdX(5);
    label->SetdY(-3);
    label->SetBorderStyle(bsSingle);
    label->SetBorderColor(clMaroon);
    label->SetIsQuantum(true);
    label->SetDragMove(true);
    label->SetDragWidth(true);
    const std::string text = WriteComponentText(form.get());
    auto again = std::make_unique<TForm>(nullptr);
    again->ReadFormText(text);
    auto* copy = dynamic_cast<TWAALabel*>(again->FindComponent(L"Label1"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->AlphaBlend());
    EXPECT_EQ(copy->AlphaBlendValue(), 40);
    EXPECT_TRUE(copy->StrAlphaBlend());
    EXPECT_EQ(copy->StrAlphaBlendValue(), 200);
    EXPECT_EQ(copy->dX(), 5);
    EXPECT_EQ(copy->dY(), -3);
    EXPECT_EQ(copy->BorderStyle(), bsSingle);
    EXPECT_EQ(copy->BorderColor(), clMaroon);
    EXPECT_TRUE(copy->IsQuantum());
    EXPECT_TRUE(copy->DragMove());
    EXPECT_TRUE(copy->DragWidth());
    EXPECT_EQ(WriteComponentText(again.get()), text);
}

}  // namespace
