// TBorderSpeedButton: the flat face, its down colours and the long press.
#include "BorderSpeedButton.h"
#include "ButtonTestKit.h"

#include <gmock/gmock.h>

namespace {

using namespace buttonkit;

// The expected results treat elapsed time as now minus press in unsigned 32-bit arithmetic, and
// only a value strictly greater than the limit counts as long. Across the wrap that gives 0x100 +
// 0x800 = 2304 ms against the 2000 ms limit, and 0x100 + 0x100 = 512 ms.
TEST(LongPressTest, HeldLongerThanTheLimitAcrossTheCounterWrap) {
    struct Case {
        uint32_t press, now, limit;
        bool longPress;
    } cases[] = {
        {1000, 3500, 2000, true},
        {1000, 3000, 2000, false},  // exactly the limit is not longer
        {1000, 3001, 2000, true},
        {0xFFFFFF00u, 0x00000800u, 2000, true},   // 2304 ms over the wrap
        {0xFFFFFF00u, 0x00000100u, 2000, false},  // 512 ms over the wrap
    };
    // Streaming press and now with a failure shows which row of the table failed.
    for (const Case& c : cases) EXPECT_EQ(IsLongPress(c.press, c.now, c.limit), c.longPress) << c.press << " " << c.now;
}

// Counts its paints.
class TCountingSpeedButton : public TBorderSpeedButton {
public:
    explicit TCountingSpeedButton(TComponent* owner) : TBorderSpeedButton(owner) {}
    // Counts the paint and then hands on to the base class, so the button still draws while the
    // test counts how often it is asked to.
    void Paint() override {
        ++Paints;
        TBorderSpeedButton::Paint();
    }
    int Paints = 0;
};

class BorderSpeedButtonTest : public ShownForm {
protected:
    // Gives each state its own colours, so a single pixel read shows the state: up is a white face
    // with a blue border, and down is a yellow face with a red border. The two handlers append to
    // events, so tests can check the order of click and long press.
    TBorderSpeedButton* MakeButton() {
        auto* b = Make<TBorderSpeedButton>(40, 40, 60, 30);
        b->SetColor(clWhite);
        b->SetBorderColor(clBlue);
        b->SetDownColor(clYellow);
        b->SetDownBorderColor(clRed);
        b->OnClick = [this](TObject*) { events.push_back("click"); };
        b->OnLongMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("long"); };
        return b;
    }
    // Mouse messages to the form at a point of the button (40, 40 on the form).
    void Mouse(UINT msg, int x = 10, int y = 10) {
        // Sends to the form's window, not the button's, so the point is shifted by the button's
        // 40, 40 position. Only a button-down carries MK_LBUTTON, as a real release has the button
        // no longer held.
        SendMessageW(form->Handle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, Point(40 + x, 40 + y));
    }
    // Reads from the form's painted image with the same 40, 40 offset, so x and y are button
    // coordinates.
    COLORREF Pixel(int x, int y) { return PaintedPixel(form->Handle(), 40 + x, 40 + y); }
    std::vector<std::string> events;
};

// Holding 150 ms past a 60 ms limit must report the long press before the click that the same
// release produces. The second half shows that an immediate release under a 5000 ms limit gives
// only the click.
TEST_F(BorderSpeedButtonTest, LongPressFiresBeforeTheClick) {
    auto* b = MakeButton();
    b->SetLongMouseUpTime(60);
    Mouse(WM_LBUTTONDOWN);
    PumpFor(150);
    Mouse(WM_LBUTTONUP);
    EXPECT_THAT(events, ::testing::ElementsAre("long", "click"));

    events.clear();
    b->SetLongMouseUpTime(5000);
    Mouse(WM_LBUTTONDOWN);
    Mouse(WM_LBUTTONUP);
    EXPECT_THAT(events, ::testing::ElementsAre("click"));
}

// After one short press, 450 ms pass against a 300 ms limit. Stray left and right releases must
// then add neither a long press nor a second click, since no press of this button is open.
TEST_F(BorderSpeedButtonTest, ReleaseWithoutAPressIsNoLongPress) {
    auto* b = MakeButton();
    b->SetLongMouseUpTime(300);
    Mouse(WM_LBUTTONDOWN);
    Mouse(WM_LBUTTONUP);
    PumpFor(450);
    // A release that ends no press of this button, long after the last one.
    Mouse(WM_LBUTTONUP);
    Mouse(WM_RBUTTONUP);
    EXPECT_THAT(events, ::testing::ElementsAre("click"));
}

// With a group index and AllowAllUp, SetDown(false) can bring the button back up. The centre (30,
// 15) shows the face, while (0, 0) and (59, 29) are the first and last pixels of the 60 x 30
// border.
TEST_F(BorderSpeedButtonTest, DownColoursInAGroup) {
    auto* b = MakeButton();
    b->SetGroupIndex(2);
    b->SetAllowAllUp(true);
    EXPECT_EQ(Pixel(30, 15), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(59, 29), RGB(0, 0, 255));
    b->SetDown(true);
    EXPECT_EQ(Pixel(30, 15), RGB(255, 255, 0));
    EXPECT_EQ(Pixel(0, 0), RGB(255, 0, 0));
    b->SetDown(false);
    EXPECT_EQ(Pixel(30, 15), RGB(255, 255, 255));
    // Disabled paints like up.
    b->SetDown(true);
    // The button is still down here, so the white face shows that being disabled takes precedence
    // over the down colours.
    b->SetEnabled(false);
    EXPECT_EQ(Pixel(30, 15), RGB(255, 255, 255));
}

// The pointer is moved 20 times within the held button, at x 5 to 7 and y 10 in button
// coordinates. At most one extra paint may follow.
TEST_F(BorderSpeedButtonTest, HeldPressDoesNotRepaintOnEveryMove) {
    auto* b = Make<TCountingSpeedButton>(40, 40, 60, 30);
    Pump();
    Mouse(WM_LBUTTONDOWN);
    // UpdateWindow makes a pending paint happen now, so the count taken after it includes the
    // press's own repaint.
    UpdateWindow(form->Handle());
    Pump();
    const int afterPress = b->Paints;
    for (int i = 0; i < 20; ++i) {
        SendMessageW(form->Handle(), WM_MOUSEMOVE, MK_LBUTTON, Point(45 + i % 3, 50));
        UpdateWindow(form->Handle());
        Pump();
    }
    EXPECT_LE(b->Paints - afterPress, 1);
    Mouse(WM_LBUTTONUP);
    EXPECT_EQ(b->Color(), clWindow);  // the background it starts with
}

// A 64-wide strip with NumGlyphs 4 gives 16-pixel images. The first image is fuchsia with a green
// square from 4 to 12, and blue fills x 16 and beyond. Pixel (8, 15) is image (8, 8), which is
// green. Pixel (2, 9) is image (2, 2), fuchsia, so the white background shows through. Pixel (20,
// 15) would be blue if a second image were drawn.
TEST_F(BorderSpeedButtonTest, FirstImageOfTheStripWithItsTransparentColour) {
    auto* b = MakeButton();
    b->SetMargin(0);
    TBitmap strip;
    strip.SetSize(64, 16);
    strip.Canvas()->Brush()->SetColor(clFuchsia);
    strip.Canvas()->FillRect(Rect(0, 0, 64, 16));
    strip.Canvas()->Brush()->SetColor(clGreen);
    strip.Canvas()->FillRect(Rect(4, 4, 12, 12));
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect(Rect(16, 0, 64, 16));
    b->SetGlyph(&strip);
    b->SetNumGlyphs(4);
    // Height 30: the 16 x 16 image at (0, 7), its fuchsia showing the background.
    EXPECT_EQ(Pixel(8, 15), RGB(0, 128, 0));
    EXPECT_EQ(Pixel(2, 9), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(20, 15), RGB(255, 255, 255));  // no second image

    // A strip narrower than NumGlyphs has no image: nothing drawn, nothing read outside.
    TBitmap narrow;
    // Three pixels shared among four images leaves less than one pixel for each.
    narrow.SetSize(3, 16);
    narrow.Canvas()->Brush()->SetColor(clGreen);
    narrow.Canvas()->FillRect(Rect(0, 0, 3, 16));
    b->SetGlyph(&narrow);
    EXPECT_EQ(Pixel(1, 15), RGB(255, 255, 255));
}

// Only values that differ from the defaults are written. The search for absent names starts at
// "object Speed1" so that the form's own properties are not matched, and "    Color = " keeps its
// indent so that "DownColor = " does not count as a match.
TEST(BorderSpeedButtonFileTest, FormFileRoundTrip) {
    RegisterControlSet();
    TForm form(nullptr);
    form.SetName(L"Form1");
    auto* b = new TBorderSpeedButton(&form);
    b->SetName(L"Speed1");
    b->SetParent(&form);
    b->SetDownColor(clYellow);
    b->SetLongMouseUpTime(900);
    TBitmap glyph;
    glyph.SetSize(32, 16);
    // The single red pixel lies in the second of the two 16-wide images, so the check at the end
    // shows that the whole strip survives the round trip.
    glyph.Canvas()->SetPixel(20, 3, clRed);
    b->SetGlyph(&glyph);
    b->SetNumGlyphs(2);
    const std::string text = WriteComponentText(&form);
    for (const char* line : {"DownColor = clYellow", "LongMouseUpTime = 900", "Glyph.Data = {", "NumGlyphs = 2"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* absent : {"    Color = ", "BorderColor", "DownFontColor", "DefaultPaint"})
        EXPECT_EQ(text.find(absent, text.find("object Speed1")), std::string::npos) << absent;
    TForm again(nullptr);
    again.ReadFormText(text);
    auto* c = dynamic_cast<TBorderSpeedButton*>(again.FindComponent(L"Speed1"));
    ASSERT_NE(c, nullptr);
    // Color was never written, so it reads back as its default.
    EXPECT_EQ(c->Color(), clWindow);
    EXPECT_EQ(c->DownColor(), clYellow);
    EXPECT_EQ(c->LongMouseUpTime(), 900u);
    EXPECT_EQ(c->Glyph()->Width(), 32);
    EXPECT_EQ(c->Glyph()->PixelColor(20, 3), clRed);
}

}  // namespace
