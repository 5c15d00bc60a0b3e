#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const TPixelFormat kDibFormats[] = {pf1bit, pf8bit, pf24bit, pf32bit};

int Bits(TPixelFormat f) { return f == pf1bit ? 1 : f == pf8bit ? 8 : f == pf24bit ? 24 : 32; }
std::string Name(TPixelFormat f) { return UnicodeString(PixelFormatIdents.NameOf(f)).ToUtf8(); }

std::string Label(TPixelFormat f, int width) {
    return UnicodeString(PixelFormatIdents.NameOf(f)).ToUtf8() + " width " + std::to_string(width);
}

// Colours every format holds exactly (two-colour bitmaps: black and white only).
std::vector<TColor> ColoursFor(TPixelFormat f) {
    if (f == pf1bit) return {clBlack, clWhite};
    if (f == pf8bit) return {clBlack, clRed, clLime, clBlue, clWhite, clGray, clNavy};
    return {clBlack, RGB(10, 20, 30), RGB(200, 100, 50), clWhite, RGB(1, 2, 3), RGB(250, 251, 252)};
}

// A bitmap of the format whose pixels cycle through the format's colours.
void Paint(TBitmap& b, TPixelFormat f, int width, int height) {
    b.SetPixelFormat(f);
    b.SetSize(width, height);
    const std::vector<TColor> colours = ColoursFor(f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.Canvas()->SetPixel(x, y, colours[(x + 2 * y) % colours.size()]);
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.at(at + size_t(i)) = uint8_t(x >> (8 * i));
}

std::wstring TempFile(const wchar_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + name;
}

// A bitmap file written by hand: header, colour table, rows as given (bottom row first
// unless the height is negative).
std::vector<uint8_t> HandMadeFile(int width, int height, int bpp, uint32_t compression,
                                  const std::vector<uint32_t>& colours, const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> v(54 + colours.size() * 4);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 10, static_cast<uint32_t>(v.size()));
    Put32(v, 14, 40);
    Put32(v, 18, static_cast<uint32_t>(width));
    Put32(v, 22, static_cast<uint32_t>(height));
    v[26] = 1;
    v[28] = static_cast<uint8_t>(bpp);
    Put32(v, 30, compression);
    Put32(v, 46, static_cast<uint32_t>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) Put32(v, 54 + 4 * i, colours[i]);
    v.insert(v.end(), rows.begin(), rows.end());
    Put32(v, 2, static_cast<uint32_t>(v.size()));
    return v;
}

}  // namespace

TEST(Bitmap, EachFormatRoundTripsThroughABitmapFileAtOddWidths) {
    for (TPixelFormat f : kDibFormats) {
        for (int width : {1, 3, 5, 7, 17, 33}) {
            TBitmap b;
            Paint(b, f, width, 3);
            EXPECT_EQ(b.BytesPerScanLine(), (width * Bits(f) + 31) / 32 * 4) << Label(f, width);
            const std::vector<uint8_t> bytes = b.SaveToBytes();
            // Header: the format's depth, rows padded to four bytes.
            const size_t colours = f == pf1bit ? 2 : f == pf8bit ? 256 : 0;
            EXPECT_EQ(bytes.size(), 54 + colours * 4 + size_t(b.BytesPerScanLine()) * 3) << Label(f, width);
            EXPECT_EQ(bytes[28], Bits(f)) << Label(f, width);

            TBitmap back;
            back.LoadFromBytes(bytes);
            EXPECT_EQ(back.PixelFormat(), f) << Label(f, width);
            EXPECT_EQ(back.HandleType(), bmDIB);
            ASSERT_EQ(back.Width(), width);
            ASSERT_EQ(back.Height(), 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(back.PixelColor(x, y), b.PixelColor(x, y)) << Label(f, width) << " at " << x << "," << y;
            EXPECT_EQ(back.SaveToBytes(), bytes) << Label(f, width);
        }
    }
}

TEST(Bitmap, FilesOnDiskAndDeviceBitmaps) {
    const std::wstring path = TempFile(L"dusklatch_bitmap_test.bmp");
    TBitmap device;
    device.SetHandleType(bmDDB);
    EXPECT_EQ(device.PixelFormat(), pfDevice);
    device.SetSize(5, 2);
    device.Canvas()->SetPixel(4, 1, RGB(10, 20, 30));
    EXPECT_EQ(device.PixelColor(4, 1), RGB(10, 20, 30));
    device.SaveToFile(path.c_str());

    TBitmap back;
    back.LoadFromFile(path.c_str());
    EXPECT_EQ(back.PixelFormat(), pf32bit);  // a device bitmap is stored as a 32-bit DIB
    EXPECT_EQ(back.PixelColor(4, 1), RGB(10, 20, 30));
    EXPECT_EQ(back.PixelColor(0, 0), clBlack);
    DeleteFileW(path.c_str());
    EXPECT_THROW(back.LoadFromFile(path.c_str()), EOSError);
}

TEST(Bitmap, ScanLinesHaveTheFormatsLayoutTopRowFirst) {
    struct Case {
        TPixelFormat format;
        std::vector<uint8_t> firstBytes;  // written at the start of row 0
        TColor first, second;             // pixels (0, 0) and (1, 0) afterwards
    };
    const Case cases[] = {
        {pf1bit, {0x80}, clWhite, clBlack},
        {pf8bit, {9, 12}, clRed, clBlue},  // indexes of the standard colour table
        {pf24bit, {1, 2, 3, 4, 5, 6}, RGB(3, 2, 1), RGB(6, 5, 4)},
        {pf32bit, {1, 2, 3, 0, 4, 5, 6, 0}, RGB(3, 2, 1), RGB(6, 5, 4)},
    };
    for (const Case& c : cases) {
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetSize(7, 4);
        auto* row0 = static_cast<uint8_t*>(b.ScanLine(0));
        auto* row1 = static_cast<uint8_t*>(b.ScanLine(1));
        EXPECT_EQ(row1 - row0, b.BytesPerScanLine()) << Name(c.format);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(row1) % 4, 0u);
        std::memcpy(row0, c.firstBytes.data(), c.firstBytes.size());
        EXPECT_EQ(b.PixelColor(0, 0), c.first) << Name(c.format);
        EXPECT_EQ(b.PixelColor(1, 0), c.second) << Name(c.format);
        // GDI sees the same pixels at the top of the picture.
        EXPECT_EQ(b.Canvas()->Pixel(0, 0), c.first) << Name(c.format);
        EXPECT_EQ(b.Canvas()->Pixel(0, 3), clBlack) << Name(c.format);
        EXPECT_THROW(b.ScanLine(4), ERangeError);
        EXPECT_THROW(b.ScanLine(-1), ERangeError);
    }
    TBitmap device;
    device.SetPixelFormat(pfDevice);
    device.SetSize(2, 2);
    device.ScanLine(0);
    EXPECT_EQ(device.PixelFormat(), pf32bit);
    EXPECT_EQ(device.HandleType(), bmDIB);
}

TEST(Bitmap, TheTransparentColourIsTheBottomLeftPixelReadThroughTheFormat) {
    struct Case {
        TPixelFormat format;
        TColor corner;
    };
    const Case cases[] = {{pf1bit, clWhite}, {pf8bit, clRed}, {pf24bit, RGB(10, 20, 30)},
                          {pf32bit, RGB(10, 20, 30)}, {pfDevice, RGB(10, 20, 30)}};
    for (const Case& c : cases) {
        TBitmap b;
        b.SetPixelFormat(c.format);
        b.SetSize(3, 3);
        b.Canvas()->SetPixel(0, 2, c.corner);
        EXPECT_EQ(b.TransparentColor(), c.corner) << Name(c.format);
        EXPECT_EQ(b.TransparentMode(), tmAuto);
        b.SetTransparentColor(clBlue);
        EXPECT_EQ(b.TransparentMode(), tmFixed);
        EXPECT_EQ(b.TransparentColor(), clBlue);
    }
    TBitmap empty;
    EXPECT_EQ(empty.TransparentColor(), clNone);
}

TEST(Bitmap, TransparentDrawingLeavesTheTransparentColourOut) {
    for (TPixelFormat f : {pf8bit, pf24bit}) {
        TBitmap glyph;
        glyph.SetPixelFormat(f);
        glyph.SetSize(4, 4);
        glyph.Canvas()->Brush()->SetColor(clRed);
        glyph.Canvas()->FillRect(Rect(0, 0, 4, 4));
        glyph.Canvas()->SetPixel(1, 1, clBlue);
        glyph.SetTransparent(true);

        TBitmap target;
        target.SetSize(4, 4);
        target.Canvas()->Brush()->SetColor(clLime);
        target.Canvas()->FillRect(Rect(0, 0, 4, 4));
        target.Canvas()->Draw(0, 0, &glyph);
        EXPECT_EQ(target.PixelColor(0, 0), clLime) << Name(f);
        EXPECT_EQ(target.PixelColor(1, 1), clBlue) << Name(f);
    }
}

TEST(Bitmap, ChangingTheFormatConvertsThePixels) {
    TBitmap b;
    b.SetSize(5, 1);
    const TColor colours[] = {clBlack, clRed, clLime, clBlue, clWhite};
    for (int x = 0; x < 5; ++x) b.Canvas()->SetPixel(x, 0, colours[x]);
    for (TPixelFormat f : {pf8bit, pf24bit, pfDevice, pf32bit}) {
        b.SetPixelFormat(f);
        EXPECT_EQ(b.PixelFormat(), f);
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b.PixelColor(x, 0), colours[x]) << Name(f) << " " << x;
    }
    b.SetPixelFormat(pf1bit);
    EXPECT_EQ(b.PixelColor(0, 0), clBlack);
    EXPECT_EQ(b.PixelColor(4, 0), clWhite);
    EXPECT_EQ(b.Width(), 5);
    // The format is kept when the size changes.
    b.SetSize(9, 9);
    EXPECT_EQ(b.PixelFormat(), pf1bit);
}

TEST(Bitmap, FourAndSixteenBitFilesAndTopDownRowsAreRead) {
    // Two pixels of a 4-bit file: index 1 (red), index 0 (black).
    TBitmap four;
    four.LoadFromBytes(HandMadeFile(2, 1, 4, BI_RGB, {0x000000, 0xFF0000}, {0x10, 0, 0, 0}));
    EXPECT_EQ(four.PixelFormat(), pf8bit);
    EXPECT_EQ(four.PixelColor(0, 0), clRed);
    EXPECT_EQ(four.PixelColor(1, 0), clBlack);

    // 5-5-5 pixels: pure red, then pure blue.
    TBitmap sixteen;
    sixteen.LoadFromBytes(HandMadeFile(2, 1, 16, BI_RGB, {}, {0x00, 0x7C, 0x1F, 0x00}));
    EXPECT_EQ(sixteen.PixelFormat(), pf24bit);
    EXPECT_EQ(sixteen.PixelColor(0, 0), clRed);
    EXPECT_EQ(sixteen.PixelColor(1, 0), clBlue);

    // Negative height: the first row in the file is the top one.
    TBitmap topDown;
    topDown.LoadFromBytes(HandMadeFile(1, -2, 24, BI_RGB, {}, {0, 0, 255, 0, 0, 255, 0, 0}));
    EXPECT_EQ(topDown.PixelColor(0, 0), clRed);
    EXPECT_EQ(topDown.PixelColor(0, 1), clLime);
}

TEST(Bitmap, DamagedFilesRaiseAndLeaveTheBitmapAsItWas) {
    TBitmap good;
    Paint(good, pf8bit, 5, 4);
    const std::vector<uint8_t> valid = good.SaveToBytes();
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& v) { v.clear(); }},
        {"cut in the header", [](auto& v) { v.resize(30); }},
        {"no signature", [](auto& v) { v[0] = 'X'; }},
        {"zero width", [](auto& v) { Put32(v, 18, 0); }},
        {"negative width", [](auto& v) { Put32(v, 18, 0xFFFFFFFF); }},
        {"zero height", [](auto& v) { Put32(v, 22, 0); }},
        {"absurd size", [](auto& v) { Put32(v, 18, 30000); Put32(v, 22, 30000); }},
        {"huge width", [](auto& v) { Put32(v, 18, 0x7FFFFFFF); }},
        {"odd depth", [](auto& v) { v[28] = 7; }},
        {"run-length compressed", [](auto& v) { Put32(v, 30, BI_RLE8); }},
        {"header size beyond the file", [](auto& v) { Put32(v, 14, 0x7FFFFFF0); }},
        {"pixel offset beyond the file", [](auto& v) { Put32(v, 10, static_cast<uint32_t>(v.size() + 10)); }},
        {"pixels cut short", [](auto& v) { v.pop_back(); }},
        {"colour table cut short", [](auto& v) { v.resize(54 + 100); }},
        {"planes", [](auto& v) { v[26] = 2; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = valid;
        c.damage(bytes);
        TBitmap b;
        Paint(b, pf24bit, 2, 2);
        EXPECT_THROW(b.LoadFromBytes(bytes), EInvalidGraphic) << c.what;
        EXPECT_EQ(b.PixelFormat(), pf24bit) << c.what;
        EXPECT_EQ(b.Width(), 2) << c.what;
        EXPECT_EQ(b.PixelColor(1, 0), RGB(10, 20, 30)) << c.what;
    }
    // A colour count above what the depth allows is taken as the full table.
    std::vector<uint8_t> bytes = valid;
    Put32(bytes, 46, 100000);
    TBitmap b;
    EXPECT_NO_THROW(b.LoadFromBytes(bytes));
    EXPECT_EQ(b.PixelColor(1, 0), good.PixelColor(1, 0));
}

TEST(Bitmap, AssignCopiesFormatPixelsAndTransparency) {
    TBitmap a;
    Paint(a, pf8bit, 6, 2);
    a.SetTransparent(true);
    a.SetTransparentColor(clNavy);
    TBitmap b;
    b.Assign(a);
    EXPECT_EQ(b.PixelFormat(), pf8bit);
    EXPECT_NE(b.Handle(), a.Handle());
    EXPECT_TRUE(b.Transparent());
    EXPECT_EQ(b.TransparentColor(), clNavy);
    EXPECT_EQ(b.SaveToBytes(), a.SaveToBytes());
}

TEST(BitmapFileWriter, BandsInAnyOrderMakeOneBottomUpFile) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring file = std::wstring(dir) + L"bands_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    // 5 x 4 pixels: row y has the colour (y * 40, 10, 200) in every pixel.
    std::vector<uint8_t> rows(5 * 3 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = rows.data() + y * 15 + x * 3;
            p[0] = 200, p[1] = 10, p[2] = uint8_t(y * 40);
        }
    {
        TBitmapFileWriter writer(file, 5, 4);
        writer.WriteRows(2, 2, rows.data() + 2 * 15, 15);  // the lower band first
        writer.WriteRows(0, 2, rows.data(), 15);
        EXPECT_THROW(writer.WriteRows(3, 2, rows.data(), 15), ERangeError);
        writer.Close();
    }
    TBitmap b;
    b.LoadFromFile(file);
    DeleteFileW(file.c_str());
    ASSERT_EQ(b.Width(), 5);
    ASSERT_EQ(b.Height(), 4);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b.PixelColor(x, y), static_cast<TColor>(RGB(y * 40, 10, 200))) << x << "," << y;
}

TEST(BitmapFileWriter, BottomUpRowsComeOutInTheirOrder) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring file = std::wstring(dir) + L"bottomup_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    // Width 4 has rows without padding, as the file holds them; width 5 needs padding.
    for (int width : {4, 5}) {
        const ptrdiff_t stride = width * 3;
        std::vector<uint8_t> memory(static_cast<size_t>(stride * 4));  // row y at memory row 3 - y
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = memory.data() + (3 - y) * stride + x * 3;
                p[0] = uint8_t(x * 50), p[1] = 10, p[2] = uint8_t(y * 40);
            }
        const uint8_t* top = memory.data() + 3 * stride;
        {
            TBitmapFileWriter writer(file, width, 4);
            writer.WriteRows(0, 3, top, -stride);
            writer.WriteRows(3, 1, top - 3 * stride, -stride);
            writer.Close();
        }
        TBitmap b;
        b.LoadFromFile(file);
        DeleteFileW(file.c_str());
        ASSERT_EQ(b.Width(), width);
        ASSERT_EQ(b.Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < width; ++x)
                EXPECT_EQ(b.PixelColor(x, y), static_cast<TColor>(RGB(y * 40, 10, x * 50))) << width << ": " << x << "," << y;
    }
}

TEST(BitmapFileWriter, RefusesPicturesTheFormatCannotHold) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring file = std::wstring(dir) + L"huge_" + std::to_wstring(GetCurrentProcessId()) + L".bmp";
    EXPECT_THROW(TBitmapFileWriter(file, 96256, 98304), EInvalidGraphic);
    EXPECT_THROW(TBitmapFileWriter(file, 0, 10), EInvalidGraphic);
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);  // nothing made
}
