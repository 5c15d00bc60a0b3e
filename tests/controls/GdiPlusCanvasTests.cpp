// TGdiPlusCanvas drawing into a 32-bit bitmap, read back pixel by pixel.
#include "GdiPlusCanvas.h"

#include <gtest/gtest.h>


#include <functional>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class GdiPlusCanvasTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(64, 64); }

    // A white bitmap with a black one-pixel solid pen and a red brush on its canvas.
    void Reset(int width, int height) {
        bmp = std::make_unique<TBitmap>();
        bmp->SetSize(width, height);
        TCanvas* c = bmp->Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(Rect(0, 0, width, height));
        c->Pen()->SetColor(clBlack);
        c->Pen()->SetWidth(1);
        c->Pen()->SetStyle(psSolid);
        c->Brush()->SetColor(clRed);
    }

    TCanvas* Canvas() { return bmp->Canvas(); }

    // Runs the drawing between BeginDraw and EndDraw, so GDI+ has finished afterwards.
    void Draw(const std::function<void(TGdiPlusCanvas&)>& fn, bool fillTransparent = false, int fill = 0,
              bool textTransparent = false, int text = 0) {
        TGdiPlusCanvas g;
        ASSERT_TRUE(g.Startup());
        g.BeginDraw(Canvas(), fillTransparent, fill, textTransparent, text);
        ASSERT_NE(g.GetGraphics(), nullptr);
        fn(g);
        g.EndDraw();
        g.Shutdown();
    }

    COLORREF Pixel(int x, int y) {
        const auto* row = static_cast<const uint8_t*>(bmp->ScanLine(y));
        return RGB(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
    }
    bool Inked(int x, int y) { return Pixel(x, y) != kWhite; }
    // Pixels other than white inside [x1, x2] x [y1, y2].
    int InkIn(int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += Inked(x, y) ? 1 : 0;
        return n;
    }
    // Rightmost inked column of the bitmap, -1 when blank.
    int RightmostInk() {
        for (int x = bmp->Width() - 1; x >= 0; --x)
            for (int y = 0; y < bmp->Height(); ++y)
                if (Inked(x, y)) return x;
        return -1;
    }

    std::unique_ptr<TBitmap> bmp;
};

TEST_F(GdiPlusCanvasTest, FillStopsOnePixelShortWhileTheOutlineCoversTheRectangle) {
    Draw([](TGdiPlusCanvas& g) { g.FillRect(2, 2, 12, 12); });
    EXPECT_EQ(Pixel(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(11, 6), kWhite);
    EXPECT_EQ(Pixel(6, 11), kWhite);
    EXPECT_EQ(Pixel(1, 6), kWhite);

    Reset(64, 64);
    Draw([](TGdiPlusCanvas& g) { g.FrameRect(2, 2, 12, 12); });
    for (int i = 2; i <= 11; ++i) {
        EXPECT_EQ(Pixel(i, 2), RGB(0, 0, 0)) << i;
        EXPECT_EQ(Pixel(i, 11), RGB(0, 0, 0)) << i;
        EXPECT_EQ(Pixel(2, i), RGB(0, 0, 0)) << i;
        EXPECT_EQ(Pixel(11, i), RGB(0, 0, 0)) << i;
    }
    EXPECT_EQ(Pixel(12, 6), kWhite);
    EXPECT_EQ(Pixel(6, 12), kWhite);
    EXPECT_EQ(Pixel(6, 6), kWhite);
}

TEST_F(GdiPlusCanvasTest, FillTransparencyAppliesOnlyWithItsFlagAndIsClamped) {
    struct Case {
        bool flag;
        int transparency;
        bool visible;
    } cases[] = {{true, 0, true}, {true, 255, false}, {false, 255, true}, {true, 300, false}, {true, -20, true}};
    for (const Case& c : cases) {
        Reset(16, 16);
        Draw([](TGdiPlusCanvas& g) { g.FillRect(0, 0, 10, 10); }, c.flag, c.transparency);
        EXPECT_EQ(Pixel(4, 4), c.visible ? RGB(255, 0, 0) : kWhite) << c.flag << " " << c.transparency;
    }
    // Half way: red over white blends to pink.
    Reset(16, 16);
    Draw([](TGdiPlusCanvas& g) { g.FillRect(0, 0, 10, 10); }, true, 128);
    const COLORREF half = Pixel(4, 4);
    EXPECT_EQ(GetRValue(half), 255);
    EXPECT_NEAR(GetGValue(half), 128, 3);
}

TEST_F(GdiPlusCanvasTest, TextTransparencyAppliesToTextOnly) {
    Canvas()->Font()->SetName(L"DejaVu Sans");
    Canvas()->Font()->SetSize(20);
    Draw([](TGdiPlusCanvas& g) { g.TextOut(L"MW", 0, 0); }, false, 0, true, 255);
    EXPECT_EQ(RightmostInk(), -1);
    Reset(64, 64);
    Canvas()->Font()->SetName(L"DejaVu Sans");
    Canvas()->Font()->SetSize(20);
    Draw([](TGdiPlusCanvas& g) { g.TextOut(L"MW", 0, 0); }, true, 255, true, 0);
    EXPECT_GT(RightmostInk(), 10);
}

TEST_F(GdiPlusCanvasTest, SystemColoursAreLookedUp) {
    Canvas()->Brush()->SetColor(clBtnFace);
    Canvas()->Pen()->SetColor(clHighlight);
    Draw([](TGdiPlusCanvas& g) {
        g.FillRect(0, 0, 10, 10);
        g.DrawLine(0, 20, 30, 20);
    });
    EXPECT_EQ(Pixel(4, 4), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(10, 20), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(GdiPlusCanvasTest, ClearPenDrawsNothing) {
    Canvas()->Pen()->SetStyle(psClear);
    Draw([](TGdiPlusCanvas& g) {
        g.DrawLine(0, 5, 60, 5);
        g.FrameRect(10, 10, 30, 30);
        g.Circle(40, 40, 10);
    });
    EXPECT_EQ(RightmostInk(), -1);
}

TEST_F(GdiPlusCanvasTest, UserStylePenDrawsThePattern) {
    Canvas()->Pen()->SetStyle(psUserStyle);
    Draw([](TGdiPlusCanvas& g) {
        g.SetDashPattern({1, 1, 1, 1});
        g.DrawLine(0, 5, 40, 5);
    });
    int dots = 0, gaps = 0;
    for (int x = 0; x < 40; ++x) (Inked(x, 5) ? dots : gaps)++;
    EXPECT_EQ(dots, 20);
    EXPECT_EQ(gaps, 20);
    for (int x = 0; x + 1 < 40; ++x) EXPECT_NE(Inked(x, 5), Inked(x + 1, 5)) << x;
}

TEST_F(GdiPlusCanvasTest, ArrowheadsAtStartMiddleAndEnd) {
    // A two-pixel pen: the 8 x 8 arrowheads scale to 16 pixels. Wings are the ink three
    // rows and more away from the line at y = 32.
    auto wings = [this](int x1, int x2) { return InkIn(x1, 20, x2, 29) + InkIn(x1, 35, x2, 44); };
    auto line = [this](const std::function<void(TGdiPlusCanvas&)>& arrows) {
        Reset(128, 64);
        Canvas()->Pen()->SetWidth(2);
        Draw([&](TGdiPlusCanvas& g) {
            arrows(g);
            g.MoveTo(8, 32);
            g.LineTo(120, 32);
        });
    };
    line([](TGdiPlusCanvas&) {});
    EXPECT_EQ(wings(0, 127), 0);

    line([](TGdiPlusCanvas& g) {
        g.SetStartArrow(true);
        g.SetMiddleArrow(true);
        g.SetEndArrow(true);
    });
    EXPECT_GT(wings(8, 24), 0);    // start
    EXPECT_GT(wings(46, 64), 0);   // middle, tip at 64, pointing on toward the end
    EXPECT_EQ(wings(66, 100), 0);  // no second arrow where the second half starts
    EXPECT_GT(wings(104, 120), 0); // end
    EXPECT_EQ(wings(26, 44), 0);

    line([](TGdiPlusCanvas& g) { g.SetEndArrow(true); });
    EXPECT_EQ(wings(0, 100), 0);
    EXPECT_GT(wings(104, 120), 0);

    line([](TGdiPlusCanvas& g) { g.SetMiddleArrow(true); });
    EXPECT_EQ(wings(0, 44), 0);
    EXPECT_GT(wings(46, 64), 0);
    EXPECT_EQ(wings(66, 127), 0);
}

TEST_F(GdiPlusCanvasTest, CircleFromThreePoints) {
    TGdiPlusCanvas g;
    double cx = -7, cy = -7, r = -7;
    EXPECT_EQ(g.CircleFrom3Points(0, 0, 10, 10, 20, 0, cx, cy, r), 0);
    EXPECT_DOUBLE_EQ(cx, 10);
    EXPECT_DOUBLE_EQ(cy, 0);
    EXPECT_DOUBLE_EQ(r, 10);

    struct Case {
        double x1, y1, x2, y2, x3, y3;
    } rejected[] = {
        {0, 0, 10, 0, 20, 0},     // horizontal line
        {5, 0, 5, 10, 5, 30},     // vertical line
        {0, 0, 10, 10, 20, 20},   // slanted line: the centre's denominator is 0
        {0, 0, -4, 6, 8, -12},    // slanted, P1 between the others
        {3, 3, 3, 3, 3, 3},       // one point
        {0, 0, 1e9, 1, 2e9, 0},   // a circle far beyond pixel coordinates
    };
    for (const Case& c : rejected) {
        cx = cy = r = -7;
        EXPECT_EQ(g.CircleFrom3Points(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, cx, cy, r), -1) << c.x2 << "," << c.y2;
        EXPECT_EQ(cx, -7);
        EXPECT_EQ(r, -7);
    }
}

TEST_F(GdiPlusCanvasTest, PointAngleCountsClockwiseOnTheScreen) {
    TGdiPlusCanvas g;
    EXPECT_NEAR(g.PointAngle(0, 0, 10, 0), 0, 1e-6);
    EXPECT_NEAR(g.PointAngle(0, 0, 0, 10), 90, 1e-6);
    EXPECT_NEAR(g.PointAngle(0, 0, -10, 0), 180, 1e-6);
    EXPECT_NEAR(g.PointAngle(0, 0, 0, -10), 270, 1e-6);
    EXPECT_EQ(g.PointAngle(3, 3, 3, 3), 0);
}

TEST_F(GdiPlusCanvasTest, ArcThroughThreePointsDrawsTheHalfWithTheMiddlePoint) {
    bool drawn = false;
    double start = -1, end = -1;
    // (0,0), (10,10), (20,0) moved by (20, 20): centre (30, 20), radius 10.
    Draw([&](TGdiPlusCanvas& g) { g.Arc3(20, 20, 30, 30, 40, 20, drawn, start, end); });
    EXPECT_TRUE(drawn);
    EXPECT_NEAR(start, 0, 1e-6);
    EXPECT_NEAR(end, 180, 1e-6);
    EXPECT_GT(InkIn(28, 28, 32, 31), 0);  // the lower half, through P2
    EXPECT_EQ(InkIn(24, 8, 36, 14), 0);   // not the upper half

    Reset(64, 64);
    drawn = true;
    Draw([&](TGdiPlusCanvas& g) { g.Arc3(0, 0, 10, 10, 20, 20, drawn, start, end); });
    EXPECT_FALSE(drawn);
    EXPECT_EQ(RightmostInk(), -1);
}

TEST_F(GdiPlusCanvasTest, ArcLongerThanHalfACirclePassesTheMiddlePoint) {
    // Centre (40, 40), radius 25: P1 at 0 degrees, P3 at about 53, P2 at 90. The arc
    // from P1 to P3 through P2 is the long way round (about 307 degrees).
    bool drawn = false;
    double start = 0, end = 0;
    Reset(80, 80);
    Draw([&](TGdiPlusCanvas& g) { g.Arc3(65, 40, 40, 65, 55, 60, drawn, start, end); });
    ASSERT_TRUE(drawn);
    EXPECT_GT(InkIn(38, 63, 42, 66), 0);  // P2
    EXPECT_GT(InkIn(14, 38, 17, 42), 0);  // 180 degrees
    EXPECT_GT(InkIn(38, 14, 42, 17), 0);  // 270 degrees
    EXPECT_EQ(InkIn(60, 48, 64, 53), 0);  // the short way between P1 and P3, about 26 degrees
}

TEST_F(GdiPlusCanvasTest, WaveAndCoilFollowTheArc) {
    Reset(80, 80);
    Draw([](TGdiPlusCanvas& g) { g.WaveArc(10, 40, 40, 70, 70, 40); });
    EXPECT_GT(InkIn(30, 55, 50, 79), 0);  // along the lower half
    EXPECT_EQ(InkIn(25, 0, 55, 20), 0);   // nothing up top

    Reset(80, 80);
    Draw([](TGdiPlusCanvas& g) { g.CoilArc(10, 40, 40, 70, 70, 40); });
    EXPECT_GT(InkIn(30, 55, 50, 79), 0);
    EXPECT_EQ(InkIn(25, 0, 55, 20), 0);
}

TEST_F(GdiPlusCanvasTest, WaveAndCoilOfAHugeCircleStopAtTheSegmentCap) {
    // Radius about 2000, P1 at its top and P3 a little to its left: the arc through P2
    // (at the bottom) goes almost all the way round. The capped run covers at most
    // MaxArcSegments pixels of it, going right from P1, and never comes back to P3.
    for (int coil = 0; coil < 2; ++coil) {
        Reset(200, 100);
        Draw([&](TGdiPlusCanvas& g) {
            if (coil)
                g.CoilArc(150, 50, 150, 4050, 80, 51);
            else
                g.WaveArc(150, 50, 150, 4050, 80, 51);
        });
        EXPECT_GT(InkIn(150, 30, 199, 70), 0) << coil;
        EXPECT_EQ(InkIn(60, 30, 110, 70), 0) << coil;
    }
    // Nearly on one line: a radius of about 1e6 pixels still ends.
    Draw([](TGdiPlusCanvas& g) {
        g.WaveArc(0, 0, 1000, 1000, 2000, 2001);
        g.CoilArc(0, 0, 1000, 1000, 2000, 2001);
    });
    SUCCEED();
}

TEST_F(GdiPlusCanvasTest, BoldTextIsDrawnAsItIsMeasured) {
    Reset(400, 60);
    auto setFont = [this](uint32_t style) {
        Canvas()->Font()->SetName(L"DejaVu Sans");
        Canvas()->Font()->SetSize(16);
        Canvas()->Font()->SetStyle(style);
    };
    const UnicodeString text = L"WWWWWWWWWW";
    int regularW = 0, regularH = 0, boldW = 0, boldH = 0;
    setFont(0);
    Draw([&](TGdiPlusCanvas& g) {
        g.TextExtent(text, regularW, regularH);
        g.TextOut(text, 0, 0);
    });
    const int regularInk = RightmostInk();

    Reset(400, 60);
    setFont(1u << fsBold);
    Draw([&](TGdiPlusCanvas& g) {
        g.TextExtent(text, boldW, boldH);
        g.TextOut(text, 0, 0);
    });
    const int boldInk = RightmostInk();
    EXPECT_GT(boldW, regularW);
    EXPECT_GT(boldInk, regularInk);
    EXPECT_LT(boldInk, boldW);
    EXPECT_GT(boldInk, regularW);
}

// A font scaled for a monitor of 144 dots per inch keeps its points; its text grows with
// the font's resolution as GDI's does, whatever the resolution of the context.
TEST_F(GdiPlusCanvasTest, TextFollowsTheFontsResolution) {
    Reset(400, 80);
    const UnicodeString text = L"WWWWWWWWWW";
    auto extentAt = [&](int ppi, int& gdiWidth) {
        Canvas()->Font()->SetName(L"DejaVu Sans");
        Canvas()->Font()->SetPixelsPerInch(ppi);
        Canvas()->Font()->SetSize(12);
        gdiWidth = Canvas()->TextWidth(text);
        int w = 0, h = 0;
        Draw([&](TGdiPlusCanvas& g) { g.TextExtent(text, w, h); });
        return w;
    };
    int gdi96 = 0, gdi144 = 0;
    const int at96 = extentAt(96, gdi96);
    const int at144 = extentAt(144, gdi144);
    ASSERT_GT(at96, 0);
    EXPECT_EQ(Canvas()->Font()->Size(), 12);
    EXPECT_NEAR(at144, at96 * 3 / 2, at96 / 20);
    EXPECT_NEAR(at144, gdi144, gdi144 / 10);
}

TEST_F(GdiPlusCanvasTest, UnknownFontDrawsAndMeasuresNothing) {
    Canvas()->Font()->SetName(L"No Such Font Family 1234");
    int w = -1, h = -1;
    Draw([&](TGdiPlusCanvas& g) {
        g.TextOut(L"Text", 0, 0);
        g.TextExtent(L"Text", w, h);
    });
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(GdiPlusCanvasTest, DrawingWithoutBeginDrawIsHarmless) {
    TGdiPlusCanvas g;
    int w = -1, h = -1;
    EXPECT_TRUE(g.DrawLine(0, 0, 10, 10));
    EXPECT_TRUE(g.FillRect(0, 0, 10, 10));
    EXPECT_TRUE(g.TextExtent(L"x", w, h));
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(g.CreatePen());
}

// Bytes in use on the process heap, where GDI+ keeps its objects.
size_t HeapBytesInUse() {
    size_t used = 0;
    HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) used += entry.cbData;
    HeapUnlock(heap);
    return used;
}

TEST_F(GdiPlusCanvasTest, EveryCallDeletesTheObjectsItMade) {
    Reset(100, 100);
    Canvas()->Font()->SetName(L"DejaVu Sans");
    Canvas()->Pen()->SetStyle(psUserStyle);
    auto everything = [](TGdiPlusCanvas& g) {
        bool drawn;
        double a, b;
        int w, h;
        g.SetDashPattern({2, 1});
        g.SetAntiAlias();
        g.SetStartArrow(true);
        g.SetMiddleArrow(true);
        g.SetEndArrow(true);
        g.DrawLine(1, 1, 50, 50);
        g.Arc3(10, 40, 40, 70, 70, 40, drawn, a, b);
        g.ArcAngles(50, 50, 10, 300);
        g.Bezier(0, 0, 10, 30, 30, 10, 40, 40);
        g.Circle(50, 50, 20);
        g.Ellipse(5, 5, 30, 20);
        g.FrameRect(1, 1, 90, 90);
        g.Rectangle(3, 3, 80, 80);
        g.FillRect(4, 4, 60, 60);
        g.TextOut(L"Objects", 5, 5);
        g.TextExtent(L"Objects", w, h);
        g.CreatePen();
        g.CreateBrush(true);
        g.CreateFont();
    };
    auto round = [&](int times) {
        for (int i = 0; i < times; ++i) Draw(everything, true, 40, true, 40);
    };
    round(20);  // caches of GDI+ and of the system warm up first
    const size_t heapBefore = HeapBytesInUse();
    const DWORD gdiBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    round(1000);
    const size_t heapAfter = HeapBytesInUse();
    const DWORD gdiAfter = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // One object kept per round would be more than 16 bytes a call.
    EXPECT_LT(heapAfter, heapBefore + 16000) << heapBefore << " -> " << heapAfter;
    EXPECT_LE(gdiAfter, gdiBefore + 10);
}

}  // namespace
