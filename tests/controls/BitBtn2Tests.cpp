// TBitBtn2: the owner-painted face on the system button, read back by pixel.
#include "BitBtn2.h"
#include "ButtonTestKit.h"

#include <gmock/gmock.h>

namespace {

using namespace buttonkit;

// Tests TBitBtn2 by placing buttons on a shown form and driving them with mouse-enter and
// mouse-leave messages, left-button presses, focus and enable changes, then reading painted face
// pixels back at fixed points. MakeButton sets the hover colour to yellow and the pressed colour
// to green, and counts OnClick calls. The colour at (40, 5) therefore names the state: white when
// idle, yellow when hovered, green when pressed. The glyph tests draw 16 x 16 fuchsia bitmaps with
// a coloured square in the middle. The last test writes a form to text and reads it back to check
// which properties are stored.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
// This matches clGreen's (0, 128, 0), so pixels painted from the glyph's square compare equal to
// it.
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kGray = RGB(128, 128, 128);

// 16 x 16 fuchsia (the bottom-left pixel: transparent) with an 8 x 8 square in the middle.
void FillGlyph(TBitmap* bmp, TColor square) {
    // FillRect leaves out the right and bottom edges, so the square covers pixels 4 to 11. The
    // round-trip test reads (8, 8) from inside it.
    bmp->SetSize(16, 16);
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    bmp->Canvas()->FillRect(Rect(0, 0, 16, 16));
    bmp->Canvas()->Brush()->SetColor(square);
    bmp->Canvas()->FillRect(Rect(4, 4, 12, 12));
}

class BitBtn2Test : public ShownForm {
protected:
    // The button is 80 x 30. The probe point (40, 5) sits above a centred 16 x 16 glyph (rows 7 to
    // 22), so it always shows the face colour and never the glyph.
    TBitBtn2* MakeButton() {
        auto* b = Make<TBitBtn2>(20, 20, 80, 30);
        b->SetMouseEnterColor(clYellow);
        b->SetDownColor(clGreen);
        b->OnClick = [this](TObject*) { ++clicks; };
        return b;
    }
    // The control itself goes in the LPARAM, so the enter and leave messages read as concerning
    // this button and not a child of it.
    void Enter(TControl* c) { c->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(c)); }
    void Leave(TControl* c) { c->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(c)); }
    int clicks = 0;
};

TEST_F(BitBtn2Test, HoverAndPressedColours) {
    auto* b = MakeButton();
    HWND h = b->Handle();
    EXPECT_EQ(PaintedPixel(h, 40, 5), kWhite);
    EXPECT_EQ(PaintedPixel(h, 0, 0), kGray);  // the frame
    Enter(b);
    EXPECT_EQ(PaintedPixel(h, 40, 5), kYellow);
    LeftDown(b);
    EXPECT_EQ(PaintedPixel(h, 40, 5), kGreen);
    // Out and back in with the button still held: no pressed colour any more.
    Leave(b);
    EXPECT_EQ(PaintedPixel(h, 40, 5), kWhite);
    Enter(b);
    EXPECT_EQ(PaintedPixel(h, 40, 5), kYellow);
    LeftUp(b);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->Pressed());
}

// WM_CANCELMODE has to release the mouse capture and clear Pressed while keeping the hover colour.
// After that, a later button release must not count as a click.
TEST_F(BitBtn2Test, CancelModeEndsThePressAndFreesTheMouse) {
    auto* b = MakeButton();
    HWND h = b->Handle();
    Enter(b);
    LeftDown(b);
    ASSERT_EQ(GetCapture(), h);
    ASSERT_TRUE(b->Pressed());
    SendMessageW(h, WM_CANCELMODE, 0, 0);
    EXPECT_NE(GetCapture(), h);
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(PaintedPixel(h, 40, 5), kYellow);
    LeftUp(b);
    Pump();
    EXPECT_EQ(clicks, 0);
}

TEST_F(BitBtn2Test, GlyphTransparentColourThroughItsPixelFormat) {
    // The glyph is converted to each pixel format after it is drawn. The fuchsia taken from the
    // bottom-left pixel must still match in every format, or the margin would paint fuchsia
    // instead of the face colour.
    for (TPixelFormat format : {pf32bit, pf24bit, pf8bit}) {
        auto* b = MakeButton();
        TBitmap glyph;
        FillGlyph(&glyph, clGreen);
        glyph.SetPixelFormat(format);
        b->SetBitmap(&glyph);
        // Centred: at ((80 - 16) / 2, (30 - 16) / 2) = (32, 7), stretched by a pixel.
        HWND h = b->Handle();
        // With the glyph at (32, 7), its square starts near (36, 11), so (40, 15) is green. Points
        // (33, 8) and (47, 22) lie in the transparent margin and show the face: white, then yellow
        // once hovered.
        EXPECT_EQ(PaintedPixel(h, 40, 15), kGreen) << format;
        EXPECT_EQ(PaintedPixel(h, 33, 8), kWhite) << format;
        EXPECT_EQ(PaintedPixel(h, 47, 22), kWhite) << format;
        Enter(b);
        EXPECT_EQ(PaintedPixel(h, 33, 8), kYellow) << format;
        delete b;
    }
}

// The disabled bitmap is the same size and in the same place as the normal glyph. Disabling swaps
// green for blue at (40, 15) and also disables the window.
TEST_F(BitBtn2Test, DisabledGlyphAtThePlaceOfTheGlyph) {
    auto* b = MakeButton();
    FillGlyph(b->Bitmap(), clGreen);
    TBitmap disabled;
    FillGlyph(&disabled, clBlue);
    b->SetDisableBitmap(&disabled);
    HWND h = b->Handle();
    EXPECT_EQ(PaintedPixel(h, 40, 15), kGreen);
    b->SetEnabled(false);
    EXPECT_EQ(PaintedPixel(h, 40, 15), RGB(0, 0, 255));
    EXPECT_FALSE(IsWindowEnabled(h));
}

// Pixels of one colour on the button's face.
int CountColour(HWND h, int width, int height, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) n += PaintedPixel(h, x, y) == colour ? 1 : 0;
    return n;
}

// Red must be absent while the button is enabled and appear only once it is disabled. A threshold
// above 5 allows for however the two letters are antialiased.
TEST_F(BitBtn2Test, DisabledCaptionTakesItsOwnColour) {
    auto* b = Make<TBitBtn2>(20, 20, 40, 20);
    b->SetCaption(L"WW");
    b->SetDisableFontColor(clRed);
    HWND h = b->Handle();
    EXPECT_EQ(CountColour(h, 40, 20, RGB(255, 0, 0)), 0);
    b->SetEnabled(false);
    EXPECT_GT(CountColour(h, 40, 20, RGB(255, 0, 0)), 5);
    // The window text is not the caption.
    EXPECT_EQ(GetWindowTextLengthW(h), 0);
}

TEST_F(BitBtn2Test, GlyphAboveTheCaption) {
    auto* b = Make<TBitBtn2>(20, 20, 80, 40);
    b->SetCaption(L"Go");
    b->SetLayout(bb2Top);
    FillGlyph(b->Bitmap(), clGreen);
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(*b->Font());
    const int th = measure.Canvas()->TextHeight(L"Go");
    // The glyph (16), the text height and a 4-pixel gap are centred as one block, with integer
    // division rounding down. For example, a text height of 13 gives gy = (40 - 33) / 2 = 3: gy +
    // 8 = 11 falls inside the square (rows 7 to 14) and gy + 3 falls in the fuchsia margin.
    const int gy = (40 - (16 + th + 4)) / 2;
    EXPECT_EQ(PaintedPixel(b->Handle(), 40, gy + 8), kGreen);
    EXPECT_EQ(PaintedPixel(b->Handle(), 40, gy + 3), kWhite);
}

// On row 2, x from 2 to 77 is 76 pixels. Alternating dots give about half of them, hence the 34 to
// 42 range, and neighbouring pixels 40 and 41 must differ. Row 27 is 30 - 3, the bottom of the
// dotted frame; one of two adjacent pixels is accepted there because the dot phase can fall either
// way.
TEST_F(BitBtn2Test, DottedFocusFrameTwoPixelsInside) {
    auto* b = MakeButton();
    b->SetBorderColor(clRed);
    HWND h = b->Handle();
    auto framePixels = [&] {
        int n = 0;
        for (int x = 2; x <= 77; ++x) n += PaintedPixel(h, x, 2) == RGB(255, 0, 0) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(framePixels(), 0);
    b->SetFocus();
    Pump();
    ASSERT_TRUE(b->Focused());
    const int dots = framePixels();
    EXPECT_GE(dots, 34);
    EXPECT_LE(dots, 42);
    EXPECT_NE(PaintedPixel(h, 40, 2), PaintedPixel(h, 41, 2));
    EXPECT_EQ(PaintedPixel(h, 40, 1), kWhite);  // between the frame and the dots
    EXPECT_EQ(PaintedPixel(h, 40, 27) == RGB(255, 0, 0) || PaintedPixel(h, 41, 27) == RGB(255, 0, 0), true);
}

// Before a parent exists, SetEnabled only stores the value. OnUpdateEnable fires on every call,
// including a repeated false, and the stored value is applied once SetParent lets the window be
// created.
TEST_F(BitBtn2Test, EnabledWaitsForTheWindowAndReportsEverySetting) {
    auto* b = new TBitBtn2(form);
    std::vector<bool> reported;
    b->OnUpdateEnable = [&](TObject*, bool v) { reported.push_back(v); };
    EXPECT_NO_THROW(b->SetEnabled(false));  // no parent: no window to make
    EXPECT_FALSE(b->HandleAllocated());
    EXPECT_FALSE(b->Enabled());
    b->SetEnabled(false);
    EXPECT_THAT(reported, ::testing::ElementsAre(false, false));
    b->SetParent(form);
    EXPECT_FALSE(IsWindowEnabled(b->Handle()));
    b->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(b->Handle()));
    EXPECT_THAT(reported, ::testing::ElementsAre(false, false, true));
}

TEST(BitBtn2FileTest, FormFileRoundTripWithItsOwnCaptionAndEnabled) {
    // This needs no fixture: it builds its own form and registers the control classes so
    // ReadFormText can recreate Bit1.
    RegisterControlSet();
    TForm form(nullptr);
    form.SetName(L"Form1");
    auto* b = new TBitBtn2(&form);
    b->SetName(L"Bit1");
    b->SetParent(&form);
    b->SetCaption(L"Go");
    b->SetEnabled(false);
    b->SetLayout(bb2Top);
    FillGlyph(b->Bitmap(), clGreen);
    const std::string text = WriteComponentText(&form);
    const size_t from = text.find("object Bit1");
    ASSERT_NE(from, std::string::npos);
    for (const char* line : {"Caption = 'Go'", "Enabled = False", "Layout = bb2Top", "Bitmap.Data = {"})
        EXPECT_NE(text.find(line, from), std::string::npos) << line;
    // The leading spaces keep "Color = " from matching inside names such as DownColor. Every name
    // listed here is left at its default and so must not be written.
    for (const char* absent : {"    Color = ", "DownColor", "MouseEnterColor", "BorderColor", "Spacing"})
        EXPECT_EQ(text.find(absent, from), std::string::npos) << absent;
    TForm again(nullptr);
    EXPECT_NO_THROW(again.ReadFormText(text));
    auto* c = dynamic_cast<TBitBtn2*>(again.FindComponent(L"Bit1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Caption(), L"Go");
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(c->Layout(), bb2Top);
    EXPECT_EQ(c->Color(), clWhite);
    EXPECT_EQ(c->Bitmap()->Width(), 16);
    EXPECT_EQ(c->Bitmap()->PixelColor(8, 8), clGreen);
    EXPECT_TRUE(c->DisableBitmap()->Empty());
}

}  // namespace
