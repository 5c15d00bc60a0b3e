/*
 * Tests of the graphics classes: image lists, fonts, canvases, bitmaps and pictures, drawn into
 * memory bitmaps and checked pixel by pixel. The helpers in the anonymous namespace build raw
 * inputs with plain Win32 calls. MakeIcon makes a filled, fully opaque icon, and TempFile with
 * WriteBytes put forged files in the temporary folder for the loading tests, which delete them at
 * the end. The last test counts the process's GDI objects to catch handles that repaints and font
 * changes leave behind.
 */
#include "ForgedPictures.h"
#include "UiKit.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

using namespace uikit;

namespace {

// Returns an icon of size by size pixels filled with colour; the caller owns it.
HICON MakeIcon(int size, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateCompatibleBitmap(screen, size, size);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, color);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT r{0, 0, size, size};
    FillRect(dc, &r, brush);
    // Swapping the mask in also takes the colour bitmap out of the DC, and putting the old object
    // back takes the mask out, so neither bitmap is still selected when it is used or deleted.
    SelectObject(dc, mask);
    PatBlt(dc, 0, 0, size, size, BLACKNESS);  // all opaque
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    // CreateIconIndirect copies both bitmaps into the icon, so deleting them afterwards leaves the
    // icon intact.
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

// GetTempPathW returns the folder with a trailing backslash, so the name can be appended as it is.
std::wstring TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// Creates or truncates the file at path and writes bytes to it in one call.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

}  // namespace

TEST(ImageList, IconsOfAnySizeAreAddedAtTheListSize) {
    TImageList list(nullptr);
    EXPECT_EQ(list.Count(), 0);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // Icons of 16, 32 and 48 pixels go into a list whose icon size stays 16 by 16, as checked
    // below.
    for (int size : {16, 32, 48}) {
        TIcon icon;
        icon.SetHandle(MakeIcon(size, RGB(0, 0, 255)));
        const int index = list.AddIcon(&icon);
        EXPECT_EQ(index, list.Count() - 1);
    }
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(changes, 3);
    int w = 0, h = 0;
    ImageList_GetIconSize(list.Handle(), &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);

    TBitmap canvasBmp;
    canvasBmp.SetSize(20, 20);
    // Draws image 1, the 32-pixel icon, at (2,2). Scaled to 16 pixels it covers 2 to 17 on each
    // axis, so pixel (10,10) must be blue.
    list.Draw(canvasBmp.Canvas(), 2, 2, 1);
    EXPECT_EQ(canvasBmp.Canvas()->Pixel(10, 10), static_cast<TColor>(RGB(0, 0, 255)));

    TIcon empty;
    // An icon with no handle is refused with -1. The change count was already checked, so a
    // refused add is not counted.
    EXPECT_EQ(list.AddIcon(&empty), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ImageList, BitmapsGoInEvenWhileTheirCanvasIsInUse) {
    TImageList list(nullptr);
    TBitmap bmp;
    bmp.SetSize(16, 16);
    bmp.Canvas()->Brush()->SetColor(clLime);
    // A GDI bitmap can be selected into only one DC at a time. Add must take the bitmap while the
    // canvas still holds it and leave the canvas able to draw.
    bmp.Canvas()->FillRect(Rect(0, 0, 16, 16));  // selected into its memory DC now
    EXPECT_EQ(list.Add(&bmp, nullptr), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(bmp.Canvas()->Pixel(3, 3), clLime);  // and still usable afterwards
}

TEST(ImageList, MissingResourceImagesAreReported) {
    TImageList list(nullptr);
    // A type prefix that names no resource kind, such as FOO, fails the same way as a name that is
    // not found.
    EXPECT_THROW(list.SetResourceImages(L"ICON:NO_SUCH_ICON"), EResNotFound);
    EXPECT_THROW(list.SetResourceImages(L"FOO:BAR"), EResNotFound);
}

// Each missing resource is named once, in the order first named, however often and in
// whatever case the list repeats it; empty entries are skipped.
TEST(ImageList, EachMissingResourceIsNamedOnce) {
    struct Case {
        std::wstring images;
        std::vector<UnicodeString> missing;
    };
    std::wstring many;
    // The i=0 entry is the BITMAP one, so Lost is named before GONE. There are 20000 entries but
    // only two names.
    for (int i = 0; i < 20000; ++i) many += i % 2 ? L"ICON:GONE;" : L"BITMAP:Lost; ";
    const Case cases[] = {
        {L"ICON:A;;icon:a; ICON:B ;;;BITMAP:A;ICON:A", {L"A", L"B"}},
        {many, {L"Lost", L"GONE"}},
        {L";ICON:X", {L"X"}},
    };
    for (const Case& c : cases) {
        TImageList list(nullptr);
        try {
            list.SetResourceImages(c.images);
            ADD_FAILURE() << "no error";
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.Resources, c.missing);
            // With two names, the expected message reads "Resource A not found (and 1 more)".
            EXPECT_EQ(e.Message(), L"Resource " + c.missing.front() + L" not found" +
                                       (c.missing.size() > 1 ? UnicodeString(L" (and 1 more)") : UnicodeString()));
        }
        // A failed load leaves the list empty rather than partly filled.
        EXPECT_EQ(list.Count(), 0);
    }
    // Nothing but separators and blanks names nothing.
    TImageList list(nullptr);
    // 200000 separators plus blank entries must neither throw nor add anything.
    EXPECT_NO_THROW(list.SetResourceImages(std::wstring(200000, L';') + L" ; ;"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(Font, HeightAndSizeAreTwoViewsOfOneValue) {
    TFont font;
    // At the default 96 pixels per inch, height is minus size times ppi over 72: 9 points gives
    // -12 and 12 points gives -16. At 144 ppi, 12 points gives -24.
    EXPECT_EQ(font.Height(), -12);
    EXPECT_EQ(font.Size(), 9);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -16);
    font.SetPixelsPerInch(144);
    font.SetSize(12);
    EXPECT_EQ(font.Height(), -24);
}

TEST(Font, HandleFollowsEveryChange) {
    TFont font;
    int changes = 0;
    font.OnChange = [&](TObject*) { ++changes; };
    font.SetName(L"Arial");
    font.SetHeight(-20);
    font.SetStyle((1u << fsBold) | (1u << fsUnderline));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetHeight(-20);  // no change, no event
    // Five setter calls, of which the last repeats -20, give four events.
    EXPECT_EQ(changes, 4);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font.Handle(), sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, L"Arial");

    TFont copy;
    copy.Assign(font);
    EXPECT_EQ(copy.Name(), L"Arial");
    EXPECT_EQ(copy.Style(), font.Style());
    // Assign copies the properties, but the copy makes a font handle of its own.
    EXPECT_NE(copy.Handle(), font.Handle());
}

TEST(Canvas, DrawsWithItsCurrentToolsAndChangesThemSafely) {
    TBitmap bmp;
    bmp.SetSize(40, 20);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 40, 20));
    c->Pen()->SetColor(clRed);
    c->MoveTo(0, 5);
    c->LineTo(40, 5);
    // The pen is replaced while its old handle is still selected into the bitmap's DC, and the
    // next line must draw blue.
    c->Pen()->SetColor(clBlue);  // the selected pen goes while the canvas is bound
    c->MoveTo(0, 10);
    c->LineTo(40, 10);
    EXPECT_EQ(c->Pixel(20, 5), clRed);
    EXPECT_EQ(c->Pixel(20, 10), clBlue);
    EXPECT_EQ(c->Pixel(20, 15), clWhite);
    // The pen position is the end point of the last LineTo.
    EXPECT_EQ(c->PenPos(), (TPoint{40, 10}));
}

TEST(Canvas, MeasuresTextWithoutADeviceContext) {
    TCanvas canvas;
    canvas.Font()->SetHeight(-16);
    EXPECT_GT(canvas.TextWidth(L"WWWW"), canvas.TextWidth(L"W"));
    // A canvas with no DC still measures text with its font; at height -16 one W is at least 14
    // pixels tall.
    EXPECT_GE(canvas.TextHeight(L"W"), 14);
    // Drawing on a canvas with no DC must do nothing and not fail.
    canvas.Rectangle(0, 0, 5, 5);  // nothing to draw on: no effect, no crash
}

TEST(Canvas, Frame3DDrawsTheEdgesAndNarrowsTheRectangle) {
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 10, 10));
    TRect r = Rect(0, 0, 10, 10);
    Frame3D(c, r, clRed, clBlue, 2);
    // With width 2, each side moves in by 2, so (0,0,10,10) becomes (2,2,8,8).
    EXPECT_EQ(r, Rect(2, 2, 8, 8));
    EXPECT_EQ(c->Pixel(0, 0), clRed);
    EXPECT_EQ(c->Pixel(0, 8), clRed);   // left edge
    EXPECT_EQ(c->Pixel(8, 0), clRed);   // top edge
    EXPECT_EQ(c->Pixel(9, 9), clBlue);  // bottom-right corner
    EXPECT_EQ(c->Pixel(9, 1), clBlue);  // right edge
    EXPECT_EQ(c->Pixel(1, 9), clBlue);  // bottom edge
    EXPECT_EQ(c->Pixel(1, 1), clRed);   // second ring
    EXPECT_EQ(c->Pixel(8, 8), clBlue);
    EXPECT_EQ(c->Pixel(4, 4), clWhite);
    // Frame3D changes the pen colour while drawing and must restore the default black pen.
    EXPECT_EQ(c->Pen()->Color(), clBlack);  // the pen is given back
}

TEST(Bitmap, ScanLinesAndTransparentDrawing) {
    TBitmap src;
    src.SetSize(4, 4);
    for (int y = 0; y < 4; ++y) {
        auto* row = static_cast<uint32_t*>(src.ScanLine(y));
        for (int x = 0; x < 4; ++x) row[x] = (x == 1 && y == 1) ? 0x0000FF00u : 0x00FF00FFu;  // BGRA
    }
    // Rows run from 0 to 3 in a 4-row bitmap, so row 4 is out of range.
    EXPECT_THROW(src.ScanLine(4), ERangeError);
    src.SetTransparent(true);  // bottom-left pixel (magenta) is see-through
    TBitmap dst;
    dst.SetSize(4, 4);
    dst.Canvas()->Brush()->SetColor(clWhite);
    dst.Canvas()->FillRect(Rect(0, 0, 4, 4));
    dst.Canvas()->Draw(0, 0, &src);
    // Pixel (1,1) was written as green only, which reads back as lime and is drawn. The magenta
    // pixels match the transparent colour and let the white show through.
    EXPECT_EQ(dst.Canvas()->Pixel(1, 1), clLime);
    EXPECT_EQ(dst.Canvas()->Pixel(2, 2), clWhite);
}

TEST(Bitmap, AssignCopiesPixelsSizeAndTransparencyIntoABitmapOfItsOwn) {
    TBitmap src;
    src.SetSize(3, 2);
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<uint32_t*>(src.ScanLine(y));
        for (int x = 0; x < 3; ++x) row[x] = 0x80102030u + static_cast<uint32_t>(y * 3 + x);  // alpha too
    }
    src.SetTransparent(true);
    TBitmap copy;
    copy.SetSize(7, 7);
    int changes = 0;
    copy.OnChange = [&](TObject*) { ++changes; };
    // Assign resizes the 7 by 7 bitmap to 3 by 2 and raises a single change event for the whole
    // copy.
    copy.Assign(src);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(copy.Width(), 3);
    ASSERT_EQ(copy.Height(), 2);
    EXPECT_TRUE(copy.Transparent());
    EXPECT_NE(copy.Handle(), src.Handle());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(static_cast<uint32_t*>(copy.ScanLine(y))[x], static_cast<uint32_t*>(src.ScanLine(y))[x]) << x << "," << y;
    // Deep: drawing on either one afterwards leaves the other alone.
    src.Canvas()->SetPixel(0, 0, clRed);
    copy.Canvas()->SetPixel(2, 1, clBlue);
    EXPECT_EQ(static_cast<uint32_t*>(copy.ScanLine(0))[0], 0x80102030u);
    // src's pixel (2,1) was written as 0x80102030 + 1*3 + 2 = 0x80102035. Its low 24 bits are
    // still 0x102035, so the blue drawn on copy did not reach src.
    EXPECT_EQ(static_cast<uint32_t*>(src.ScanLine(1))[2] & 0xFFFFFFu, 0x102035u);

    TBitmap empty;
    // Assigning an empty bitmap empties the target and clears its transparency.
    copy.Assign(empty);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Width(), 0);
    EXPECT_FALSE(copy.Transparent());
    TFont font;
    // A font is not a bitmap, so assigning it fails with a conversion error.
    EXPECT_THROW(copy.Assign(font), EConvertError);
}

TEST(Bitmap, AssignTakesBitmapsOfOtherFormatsWithOrWithoutTheirCanvas) {
    HDC screen = GetDC(nullptr);
    struct Case {
        const char* name;
        std::function<HBITMAP()> make;
    };
    const Case kinds[] = {
        {"device-dependent", [&] { return CreateCompatibleBitmap(screen, 4, 3); }},
        {"bottom-up 24-bit", [] {
             BITMAPINFO bi{};
             // A positive height of 3 makes this DIB section bottom-up.
             bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 3, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
             void* bits = nullptr;
             return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
         }},
    };
    for (const Case& kind : kinds) {
        for (bool dormant : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (dormant ? ", dormant" : ", with its canvas"));
            TBitmap src;
            src.SetHandle(kind.make());
            ASSERT_FALSE(src.Empty());
            src.Canvas()->Brush()->SetColor(clRed);
            src.Canvas()->FillRect(Rect(0, 0, 4, 3));
            src.Canvas()->SetPixel(3, 2, clBlue);
            // The dormant case assigns from a bitmap whose canvas has been let go, and the other
            // case from one still bound to its canvas.
            if (dormant) src.Dormant();
            TBitmap copy;
            copy.Assign(src);
            ASSERT_EQ(copy.Width(), 4);
            ASSERT_EQ(copy.Height(), 3);
            EXPECT_EQ(copy.Canvas()->Pixel(0, 0), clRed);
            EXPECT_EQ(copy.Canvas()->Pixel(3, 2), clBlue);
            // Whatever the source format, the copy is a 32-bit section of its own, so scan lines
            // can be read from it.
            EXPECT_NO_THROW(copy.ScanLine(2));  // always a 32-bit section of its own
            EXPECT_EQ(src.Canvas()->Pixel(3, 2), clBlue);  // the source still works
        }
    }
    ReleaseDC(nullptr, screen);
}

TEST(Picture, LoadsBitmapAndPngFiles) {
    // A 2 x 1 24-bit bitmap: red, green.
    std::string bmp = std::string("BM") + std::string(4, '\0') + std::string(4, '\0') + std::string("\x36\0\0\0", 4);
    const char info[] = "\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
    bmp += std::string(info, 40);
    bmp += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    const std::wstring bmpPath = TempFile(L"vclui_test.bmp");
    WriteBytes(bmpPath, bmp);
    TPicture picture;
    try {
        picture.LoadFromFile(bmpPath.c_str());
    } catch (const Exception& e) {
        FAIL() << e.Message().ToUtf8();
    }
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 1);
    EXPECT_EQ(picture.Bitmap()->Canvas()->Pixel(0, 0), clRed);

    // A 1 x 1 blue PNG goes through GDI+.
    const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
        0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0xF8, 0x0F, 0x00, 0x01, 0x03, 0x01, 0x00, 0x08,
        0x89, 0xC2, 0xEC, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    const std::wstring pngPath = TempFile(L"vclui_test.png");
    WriteBytes(pngPath, std::string(reinterpret_cast<const char*>(png), sizeof(png)));
    try {
        picture.LoadFromFile(pngPath.c_str());
    } catch (const Exception& e) {
        FAIL() << e.Message().ToUtf8();
    }
    EXPECT_EQ(picture.Width(), 1);
    EXPECT_EQ(picture.Bitmap()->Canvas()->Pixel(0, 0), clBlue);

    // A missing file raises the system error, not a format error.
    EXPECT_THROW(picture.LoadFromFile(TempFile(L"vclui_missing.png").c_str()), EOSError);
    DeleteFileW(bmpPath.c_str());
    DeleteFileW(pngPath.c_str());
}

// A PNG with transparent parts is blended over what lies below, also when stretched; its
// bitmap is the picture on white.
TEST(Picture, TransparentPngShowsWhatLiesBelow) {
    const forged::Bytes png = forged::TransparentPng();
    TPngImage image;
    image.LoadFromBytes(png.data(), png.size());
    ASSERT_EQ(image.Width(), 4);

    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        TBitmap below;
        below.SetPixelFormat(pf24bit);
        below.SetSize(4 * scale, 2 * scale);
        below.Canvas()->Brush()->SetColor(clLime);
        below.Canvas()->FillRect(Rect(0, 0, below.Width(), below.Height()));
        image.Draw(below.Canvas(), Rect(0, 0, below.Width(), below.Height()));
        // mid is 0 at scale 1 and 1 at scale 3, so each check samples the centre of the scaled
        // source pixel.
        const int mid = scale / 2;
        // Column 0 is opaque red and column 3 is fully transparent, so lime shows there. Column 2
        // is a blend, checked within 2 or 3 per channel.
        EXPECT_EQ(below.PixelColor(0 * scale + mid, mid), clRed);
        EXPECT_EQ(below.PixelColor(3 * scale + mid, mid), clLime);
        const TColor half = below.PixelColor(2 * scale + mid, mid);
        EXPECT_NEAR(GetRValue(half), 0, 2);
        EXPECT_NEAR(GetGValue(half), 127, 3);
        EXPECT_NEAR(GetBValue(half), 128, 3);
    }
    // The image's own bitmap renders the transparent pixel over white.
    EXPECT_EQ(image.Bitmap()->PixelColor(3, 0), clWhite);
    EXPECT_EQ(image.Bitmap()->PixelColor(0, 0), clRed);
}

TEST(Picture, ResourceNamesOfMissingResourcesAreReported) {
    TPicture picture;
    EXPECT_THROW(picture.SetResourceName(L"ICON:NO_SUCH_ICON"), EResNotFound);
    EXPECT_THROW(picture.SetResourceName(L"BITMAP:NO_SUCH_BITMAP"), EResNotFound);
    // An empty resource name clears the picture instead of failing.
    picture.SetResourceName(L"");
    EXPECT_EQ(picture.Graphic(), nullptr);
}

TEST(Gdi, RepaintsAndFontChangesLeakNoObjects) {
    const DWORD start = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    // GetGuiResources returns 0 when the count cannot be read, so the test is skipped then.
    if (start == 0) GTEST_SKIP() << "GDI object counts are not available here";
    TBitmap bmp;
    bmp.SetSize(50, 50);
    // Each of the 200 passes changes the font, pen and brush and draws with them, so any handle
    // that is not freed would add about 600 objects.
    for (int i = 0; i < 200; ++i) {
        bmp.Canvas()->Font()->SetHeight(-10 - i % 7);
        bmp.Canvas()->Pen()->SetColor(static_cast<TColor>(i));
        bmp.Canvas()->Brush()->SetColor(static_cast<TColor>(i * 3));
        bmp.Canvas()->TextOut(0, 0, L"x");
        bmp.Canvas()->Rectangle(0, 0, 10, 10);
    }
    // A margin of 8 leaves room for objects the canvas keeps for itself.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), start + 8);
}
