/*
 * Checks when canvases get and give back their device contexts, and how pens draw. Control
 * canvases get a DC on the first drawing call and give it back when a paint takes over or the
 * window it came from is freed; without a window, drawing does nothing. A windowless control draws
 * on its parent, offset to its place and clipped to its bounds. Bitmap canvases are used to check
 * the selected objects, the pen modes, the dash styles and TPen::Assign.
 */
#include "ControlCanvas.h"
#include "TestForm.h"

using namespace uikit;

namespace {

// Derives from ShownFormTest, whose form supplies the Panel1 and Shape1 controls these tests draw
// on.
struct CanvasTest : ShownFormTest {};

// Returns null when the canvas is not a TControlCanvas, so the tests can both check the type and
// reach OwnsHandle.
TControlCanvas* ControlCanvasOf(TCanvas* canvas) { return dynamic_cast<TControlCanvas*>(canvas); }

}  // namespace

TEST_F(CanvasTest, AWindowedControlDrawsOnItsWindowOutsideAPaint) {
    TCanvas* canvas = form->Panel1->Canvas();
    ASSERT_NE(ControlCanvasOf(canvas), nullptr);
    // No DC exists until something is drawn; FillRect below gets one on demand.
    EXPECT_FALSE(canvas->HandleAllocated());
    canvas->Brush()->SetColor(clBlue);
    canvas->FillRect(Rect(120, 60, 140, 80));  // clear of the edit at the top left
    EXPECT_TRUE(ControlCanvasOf(canvas)->OwnsHandle());
    EXPECT_EQ(WindowPixel(form->Panel1->WindowHandle(), 130, 70), RGB(0, 0, 255));
    // A pixel outside the filled rectangle keeps the panel's background, so only the asked area
    // was filled.
    EXPECT_EQ(WindowPixel(form->Panel1->WindowHandle(), 145, 90), RGB(255, 255, 255));

    // A paint binds its own DC: the canvas gives its window DC back.
    InvalidateRect(form->Panel1->WindowHandle(), nullptr, TRUE);
    // UpdateWindow sends the paint at once, so by the next line the canvas has already given up
    // its window DC.
    UpdateWindow(form->Panel1->WindowHandle());
    EXPECT_FALSE(ControlCanvasOf(canvas)->OwnsHandle());
    EXPECT_FALSE(canvas->HandleAllocated());
}

TEST_F(CanvasTest, AWindowlessControlDrawsOnItsParentAtItsPlaceAndWithinItsBounds) {
    TCanvas* canvas = form->Shape1->Canvas();  // 20 x 20 at (170, 40) on the form
    canvas->Brush()->SetColor(clLime);
    // The rectangle is in the shape's own coordinates and reaches well past it on every side, so
    // the fill must be clipped to the 20 by 20 bounds.
    canvas->FillRect(Rect(-50, -50, 100, 100));
    HWND wnd = form->WindowHandle();
    EXPECT_EQ(WindowPixel(wnd, 170, 40), RGB(0, 255, 0));
    // (189, 59) is the last pixel inside, 170 + 19 and 40 + 19; the next three checks sit one
    // pixel outside on the left, the right and the bottom.
    EXPECT_EQ(WindowPixel(wnd, 189, 59), RGB(0, 255, 0));
    EXPECT_NE(WindowPixel(wnd, 169, 40), RGB(0, 255, 0));
    EXPECT_NE(WindowPixel(wnd, 190, 50), RGB(0, 255, 0));
    EXPECT_NE(WindowPixel(wnd, 180, 60), RGB(0, 255, 0));

    // After a move the next drawing lands at the new place.
    form->Shape1->SetBounds(200, 40, 20, 20);
    canvas->Brush()->SetColor(clBlue);
    // (0, 0) to (5, 5) in the shape's coordinates lands at (200, 40) to (205, 45) on the form, so
    // (202, 42) is inside.
    canvas->FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(WindowPixel(wnd, 202, 42), RGB(0, 0, 255));
}

TEST_F(CanvasTest, TheDCGoesBackWhenTheWindowGoesAway) {
    auto* panel = new TTestPanel(form);
    panel->SetBounds(10, 150, 60, 40);
    panel->SetParent(form);
    auto* shape = new TTestShape(form);
    shape->SetBounds(5, 5, 10, 10);
    shape->SetParent(panel);
    // Asking for Handle makes each canvas get its DC now.
    ASSERT_NE(shape->Canvas()->Handle(), nullptr);
    ASSERT_NE(panel->Canvas()->Handle(), nullptr);
    EXPECT_TRUE(ControlCanvasOf(shape->Canvas())->OwnsHandle());
    EXPECT_TRUE(ControlCanvasOf(panel->Canvas())->OwnsHandle());

    // The windowless child's DC belongs to the panel's window.
    delete panel;
    // Freeing the panel destroys the window that the shape's DC came from, so the shape's canvas
    // must already have released it.
    EXPECT_FALSE(ControlCanvasOf(shape->Canvas())->OwnsHandle());
    EXPECT_FALSE(shape->Canvas()->HandleAllocated());
    // Without a parent there is nothing to draw on, and drawing is harmless.
    shape->Canvas()->FillRect(Rect(0, 0, 5, 5));
    EXPECT_FALSE(shape->Canvas()->HandleAllocated());
    // The shape's owner is the form, not the panel, so it outlives the panel and is freed here.
    delete shape;
}

TEST_F(CanvasTest, AControlOnNoFormHasNoDCAndDrawingDoesNothing) {
    TTestPanel loose(nullptr);
    // A control with no parent has no window, so Handle gives null.
    EXPECT_EQ(loose.Canvas()->Handle(), nullptr);
    loose.Canvas()->FillRect(Rect(0, 0, 5, 5));
    // Drawing must not create a window for the control either.
    EXPECT_FALSE(loose.HandleAllocated());
    // Measuring still works, through a screen-compatible DC.
    EXPECT_GT(loose.Canvas()->TextWidth(L"abc"), 0);
}

TEST(Canvas, TheHandleComesWithTheCurrentFontPenAndBrushSelected) {
    TBitmap bmp;
    bmp.SetSize(8, 8);
    TCanvas* canvas = bmp.Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBlue);
    canvas->Font()->SetHeight(-20);
    // Handle selects the current font, pen and brush into the DC before returning it.
    HDC dc = canvas->Handle();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), canvas->Font()->Handle());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), canvas->Pen()->Handle());
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), canvas->Brush()->Handle());
    // A change made afterwards is in the next handle handed out.
    canvas->Pen()->SetWidth(3);
    // Calling Handle again selects the pen anew, so the width set after the first call is in
    // effect.
    dc = canvas->Handle();
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), canvas->Pen()->Handle());
    LOGPEN lp{};
    GetObjectW(GetCurrentObject(dc, OBJ_PEN), sizeof(lp), &lp);
    EXPECT_EQ(lp.lopnWidth.x, 3);
}

TEST(Canvas, PenModesCombineThePenWithThePixelsUnderIt) {
    const COLORREF under = RGB(0x0F, 0xF0, 0x55);
    const COLORREF pen = RGB(0x33, 0x33, 0xAA);
    // Inverts the 24 colour bits of a COLORREF, leaving the top byte zero.
    auto inv = [](COLORREF c) { return c ^ 0xFFFFFFu; };
    struct Case {
        TPenMode mode;
        COLORREF expected;
    };
    // Each expected pixel is the bitwise combination of pen and background colour; for example
    // pmXor gives red 0x0F^0x33 = 0x3C, green 0xF0^0x33 = 0xC3 and blue 0x55^0xAA = 0xFF.
    const Case cases[] = {
        {pmCopy, pen},        {pmNotCopy, inv(pen)},       {pmNot, inv(under)},
        {pmXor, under ^ pen}, {pmNotXor, inv(under ^ pen)}, {pmMask, under & pen},
        {pmMerge, under | pen}, {pmNotMerge, inv(under | pen)}, {pmNotMask, inv(under & pen)},
        {pmMaskPenNot, pen & inv(under)}, {pmMergePenNot, pen | inv(under)},
        {pmMaskNotPen, inv(pen) & under}, {pmMergeNotPen, inv(pen) | under},
        {pmBlack, RGB(0, 0, 0)}, {pmWhite, RGB(255, 255, 255)}, {pmNop, under},
    };
    for (const Case& c : cases) {
        TBitmap bmp;
        bmp.SetSize(12, 12);
        TCanvas* canvas = bmp.Canvas();
        canvas->Brush()->SetColor(static_cast<TColor>(under));
        // A fresh bitmap is filled with the background colour for each case, so one mode's line
        // never affects the next.
        canvas->FillRect(Rect(0, 0, 12, 12));
        canvas->Pen()->SetColor(static_cast<TColor>(pen));
        canvas->Pen()->SetMode(c.mode);
        canvas->MoveTo(0, 5);
        canvas->LineTo(12, 5);
        EXPECT_EQ(static_cast<COLORREF>(canvas->Pixel(4, 5)), c.expected) << PenModeIdents.NameOf(c.mode);
        // Row 7 lies off the line drawn on row 5, so it must keep the background colour: the pen
        // touched only its own row.
        EXPECT_EQ(static_cast<COLORREF>(canvas->Pixel(4, 7)), under) << PenModeIdents.NameOf(c.mode);
    }
}

TEST(Canvas, AlternateAndUserStylePensLeaveGaps) {
    auto row = [](TPenStyle style, const std::vector<uint32_t>& dashes) {
        TBitmap bmp;
        bmp.SetSize(16, 4);
        TCanvas* canvas = bmp.Canvas();
        canvas->Brush()->SetColor(clWhite);
        canvas->FillRect(Rect(0, 0, 16, 4));
        canvas->Pen()->SetStyle(style);
        canvas->Pen()->SetUserDashes(dashes);
        canvas->MoveTo(0, 1);
        canvas->LineTo(16, 1);
        std::string s;
        // Only the first ten pixels are sampled; '#' marks a black pixel drawn by the pen and '.'
        // the white background.
        for (int x = 0; x < 10; ++x) s += canvas->Pixel(x, 1) == clBlack ? '#' : '.';
        return s;
    };
    EXPECT_EQ(row(psAlternate, {}), "#.#.#.#.#.");
    // The dashes {3, 2} mean three pixels drawn and two skipped, repeating, which gives ###..
    // twice over ten pixels.
    EXPECT_EQ(row(psUserStyle, {3, 2}), "###..###..");
    // psUserStyle with an empty dash list draws a solid line.
    EXPECT_EQ(row(psUserStyle, {}), "##########");
}

TEST(Canvas, PenModeAndStyleSurviveAssign) {
    TPen a;
    a.SetMode(pmXor);
    a.SetStyle(psUserStyle);
    a.SetUserDashes({4, 1});
    TPen b;
    // Assign copies the mode, the style and the dash list.
    b.Assign(a);
    EXPECT_EQ(b.Mode(), pmXor);
    EXPECT_EQ(b.Style(), psUserStyle);
    EXPECT_EQ(b.UserDashes(), (std::vector<uint32_t>{4, 1}));
}
