// TCuteButtonEx: the picture strip and its arrangements around the caption.
#include "ButtonTestKit.h"
#include "CuteButtonEx.h"

namespace {

using namespace buttonkit;

// The colours the readback should return: kFace wherever the fuchsia is left transparent over the
// white face set by MakeButton, kGreen and kBlue inside the squares FillStrip paints with clGreen
// and clBlue.
constexpr COLORREF kFace = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Images of 16 x 16 side by side: fuchsia (transparent by the bottom-left pixel) with
// an 8 x 8 square in the middle, green in the first image, blue in the second.
void FillStrip(TBitmap* bmp, int images) {
    // Each image takes a 16-pixel cell, so a strip of n images is 16 * n wide and 16 high.
    bmp->SetSize(16 * images, 16);
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    // The whole strip is filled fuchsia first, so every pixel outside the squares, the bottom-left
    // one included, is the transparent colour.
    bmp->Canvas()->FillRect(Rect(0, 0, 16 * images, 16));
    for (int i = 0; i < images; ++i) {
        bmp->Canvas()->Brush()->SetColor(i == 0 ? clGreen : clBlue);
        // The square covers x from 16 * i + 4 to 16 * i + 11 and y from 4 to 11; for the second
        // image (i = 1) that is x 20 to 27.
        bmp->Canvas()->FillRect(Rect(16 * i + 4, 4, 16 * i + 12, 12));
    }
}

class CuteButtonExTest : public ShownForm {
protected:
    TCuteButtonEx* MakeButton() {
        auto* b = Make<TCuteButtonEx>(20, 20);
        // A white face makes the transparent fuchsia read back as kFace.
        b->SetColor(clWhite);
        return b;
    }
};

TEST_F(CuteButtonExTest, PictureBesideTheCaption) {
    auto* b = MakeButton();
    FillStrip(b->Picture()->Bitmap(), 1);
    // No caption: s = 10 + 71 / 2 = 45, the picture at (45 - 16 + 4, 12 - 8) = (33, 4).
    HWND h = b->Handle();
    // With the picture at (33, 4), its square spans x 37 to 44 and y 8 to 15, so (41, 12) is
    // inside it, (33, 4) is the transparent corner, (37, 8) is the square's first pixel and (36,
    // 8) lies just left of it.
    EXPECT_EQ(PaintedPixel(h, 41, 12), kGreen);
    EXPECT_EQ(PaintedPixel(h, 33, 4), kFace);
    EXPECT_EQ(PaintedPixel(h, 37, 8), kGreen);
    EXPECT_EQ(PaintedPixel(h, 36, 8), kFace);
}

TEST_F(CuteButtonExTest, StripShowsTheEnabledOrTheDisabledImage) {
    auto* b = MakeButton();
    FillStrip(b->Picture()->Bitmap(), 2);
    // Two images: the first is drawn while the button is enabled, the second while it is disabled.
    b->SetPactureNum(2);
    HWND h = b->Handle();
    EXPECT_EQ(PaintedPixel(h, 41, 12), kGreen);
    b->SetEnabled(false);
    EXPECT_EQ(PaintedPixel(h, 41, 12), kBlue);
    // One image (PactureNum 0 or 1): the whole strip in both states, wider by 16.
    b->SetPactureNum(1);
    // The button is still disabled here, so finding the green square at all shows that a one-image
    // strip ignores the state; both squares are drawn, 16 pixels apart.
    EXPECT_EQ(PaintedPixel(h, 33, 12), kGreen);
    EXPECT_EQ(PaintedPixel(h, 49, 12), kBlue);
}

TEST_F(CuteButtonExTest, PictureAboveTheCaption) {
    auto* b = MakeButton();
    // A height of 40 leaves room for the picture above the caption.
    b->SetHeight(40);
    FillStrip(b->Picture()->Bitmap(), 1);
    b->SetLayout(tlBottom);
    b->SetGrpTopSpace(6);
    // At ((2 + 73) / 2 - 8, 2 + 6) = (29, 8).
    HWND h = b->Handle();
    // The square sits at (33..40, 12..19), so these four reads pin its top-left and bottom-right
    // corners to one pixel each way.
    EXPECT_EQ(PaintedPixel(h, 33, 12), kGreen);
    EXPECT_EQ(PaintedPixel(h, 33, 11), kFace);
    EXPECT_EQ(PaintedPixel(h, 40, 19), kGreen);
    EXPECT_EQ(PaintedPixel(h, 41, 20), kFace);
}

TEST_F(CuteButtonExTest, DisabledCaptionHighlightLiesUnderTheCaption) {
    struct Case {
        TTextLayout layout;
        int height;
    };
    // One case per layout; tlCenter needs only a height of 25 because the picture and caption sit
    // side by side.
    for (const Case& c : {Case{tlBottom, 48}, Case{tlTop, 48}, Case{tlCenter, 25}}) {
        auto* b = MakeButton();
        // The yellow face and the red and blue bevels keep these pixels out of the shadow and
        // highlight bounds, so what is found there comes from the caption.
        b->SetColor(clYellow);
        b->SetBevelHighlight(clRed);
        b->SetBevelShadow(clBlue);
        b->SetHeight(c.height);
        b->SetCaption(L"Go");
        b->SetLayout(c.layout);
        FillStrip(b->Picture()->Bitmap(), 1);
        b->SetEnabled(false);
        // A disabled caption is drawn in the shadow colour, with a highlight copy that reaches one
        // pixel further right and down.
        const TRect caption = ColourBounds(b->Handle(), GetSysColor(COLOR_BTNSHADOW));
        const TRect highlight = ColourBounds(b->Handle(), GetSysColor(COLOR_BTNHIGHLIGHT));
        ASSERT_GT(caption.Width(), 0) << c.layout;
        EXPECT_EQ(highlight.Right, caption.Right + 1) << c.layout;
        EXPECT_EQ(highlight.Bottom, caption.Bottom + 1) << c.layout;
        EXPECT_GE(highlight.Top, caption.Top) << c.layout;
        EXPECT_LE(highlight.Top, caption.Top + 1) << c.layout;
        // Each button is deleted before the next pass so the buttons never overlap on the form.
        delete b;
    }
}

TEST_F(CuteButtonExTest, SettersOnlyStoreAndAskForAPaint) {
    // No parent, no window: nothing to paint on, nothing created.
    TCuteButtonEx b(nullptr);
    // Without a window, the setters store their values and request no painting that could throw.
    EXPECT_NO_THROW({
        b.SetPactureNum(2);
        b.SetGrpTopSpace(7);
        b.SetGrpBottomSpace(8);
        b.SetTxtTopSpace(9);
        b.SetTxtBottomSpace(10);
    });
    EXPECT_FALSE(b.HandleAllocated());
    EXPECT_EQ(b.GrpTopSpace(), 7);
    EXPECT_EQ(b.TxtBottomSpace(), 10);
}

TEST(CuteButtonExFileTest, FormFileRoundTrip) {
    RegisterControlSet();
    TForm form(nullptr);
    form.SetName(L"Form1");
    auto* b = new TCuteButtonEx(&form);
    b->SetName(L"Ex1");
    b->SetParent(&form);
    b->SetPactureNum(2);
    b->SetTxtTopSpace(6);
    b->SetLayout(tlTop);
    const std::string text = WriteComponentText(&form);
    for (const char* line : {"PactureNum = 2", "TxtTopSpace = 6", "Layout = tlTop"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* absent : {"GrpTopSpace", "GrpBottomSpace", "TxtBottomSpace", "BevelOuter", "BevelInner"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    TForm again(nullptr);
    again.ReadFormText(text);
    auto* c = dynamic_cast<TCuteButtonEx*>(again.FindComponent(L"Ex1"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->PactureNum(), 2);
    EXPECT_EQ(c->TxtTopSpace(), 6);
    // GrpTopSpace was never written, so the button that is read back keeps its default of 4.
    EXPECT_EQ(c->GrpTopSpace(), 4);
}

}  // namespace
