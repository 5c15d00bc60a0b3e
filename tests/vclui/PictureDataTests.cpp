/*
 * Round-trips picture properties through the component text format. TPictureHolder publishes a
 * bitmap, a picture and an icon through its class info; WriteComponentText writes each non-empty
 * one as a hex Data block, and ReadComponentText reads them into a second holder. The tests check
 * that each pixel format and graphic class comes back equal, that hex lines wrap at a fixed width,
 * and that small images decode to the right pixels. Images whose headers state more than the
 * bounds must be refused before decoding, and a damaged block must raise EReadError naming its
 * line.
 */
#include "ForgedPictures.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A component with the kinds of picture properties controls publish.
class TPictureHolder : public TComponent {
    VCL_CLASS(TPictureHolder, TComponent)
public:
    explicit TPictureHolder(TComponent* owner) : TComponent(owner) {}
    TBitmap* Glyph() const { return glyph_.get(); }
    TPicture* Picture() const { return picture_.get(); }
    TIcon* Icon() const { return icon_.get(); }

private:
    // Each holder owns its three graphics for its whole lifetime; the getters hand out raw
    // pointers, which the published properties use.
    std::unique_ptr<TBitmap> glyph_ = std::make_unique<TBitmap>();
    std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
    std::unique_ptr<TIcon> icon_ = std::make_unique<TIcon>();
};

// The published names are what the text shows, so the icon appears as "SrchIcon.Data", never
// "Icon.Data".
const TClassInfo& TPictureHolder::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPictureHolder, TComponent>(
        L"TPictureHolder", {
                               ObjectProp(L"Glyph", &TPictureHolder::Glyph),
                               ObjectProp(L"Picture", &TPictureHolder::Picture),
                               ObjectProp(L"SrchIcon", &TPictureHolder::Icon),
                           });
    return info;
}

TBytes FromHex(const char* hex) {
    TBytes out;
    // Two hex digits per byte, parsed base 16; a single leftover digit at the end is dropped.
    for (const char* p = hex; p[0] && p[1]; p += 2) out.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

// A 2 x 1 PNG (red, blue) and a 1 x 1 GIF (lime).
const char* const kPngHex =
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d49444154789c63f8cf0004ff01070001ffe2"
    "239e590000000049454e44ae426082";
const char* const kGifHex = "4749463839610100010080000000ff000000002c00000000010001000002024401003b";

// Builds an icon from a colour bitmap filled with one colour and a monochrome mask of the same
// size. CreateIconIndirect copies both bitmaps, so deleting the mask and letting the TBitmap go
// out of scope leave the icon whole; the caller owns the returned HICON.
HICON MakeIcon(int size, COLORREF colour) {
    TBitmap image;
    image.SetSize(size, size);
    image.Canvas()->Brush()->SetColor(static_cast<TColor>(colour));
    image.Canvas()->FillRect(Rect(0, 0, size, size));
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mask);
    PatBlt(dc, 0, 0, size, size, BLACKNESS);  // all opaque
    SelectObject(dc, old);
    DeleteDC(dc);
    ICONINFO ii{TRUE, 0, 0, mask, image.Handle()};
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    return icon;
}

// Returns the written text so the tests can search it as well as compare the two holders.
std::string RoundTrip(const TPictureHolder& from, TPictureHolder& to) {
    const std::string text = WriteComponentText(&from);
    ReadComponentText(&to, text);
    return text;
}

}  // namespace

TEST(PictureData, BitmapsOfEachFormatSurviveAFormFile) {
    // The width of 13 does not fill whole bytes or words at every format, and (12,4) is the last
    // pixel of the last row, so a row-padding slip would show there.
    for (TPixelFormat f : {pf1bit, pf8bit, pf24bit, pf32bit}) {
        TPictureHolder a(nullptr);
        a.Glyph()->SetPixelFormat(f);
        a.Glyph()->SetSize(13, 5);
        a.Glyph()->Canvas()->SetPixel(12, 4, clWhite);
        a.Glyph()->Canvas()->SetPixel(0, 0, clWhite);
        TPictureHolder b(nullptr);
        const std::string text = RoundTrip(a, b);
        EXPECT_NE(text.find("Glyph.Data = {"), std::string::npos);
        EXPECT_EQ(b.Glyph()->PixelFormat(), f);
        // The saved bytes must match exactly, headers and padding included, not only the visible
        // pixels.
        EXPECT_EQ(b.Glyph()->SaveToBytes(), a.Glyph()->SaveToBytes());
        EXPECT_EQ(b.Glyph()->PixelColor(12, 4), clWhite);
        // An empty picture writes nothing.
        EXPECT_EQ(text.find("Picture.Data"), std::string::npos);
        EXPECT_EQ(text.find("SrchIcon.Data"), std::string::npos);
    }
}

// The hex runs 64 digits, 32 bytes, to a line. For 100 bytes, (100+31)/32 = 4 lines: three full
// lines of 64 and one of 8.
TEST(PictureData, HexLinesAreWrappedAtAFixedWidth) {
    TPictureHolder a(nullptr);
    a.Glyph()->SetPixelFormat(pf24bit);
    a.Glyph()->SetSize(10, 10);
    const std::string text = WriteComponentText(&a);
    const size_t open = text.find("Glyph.Data = {\n");
    ASSERT_NE(open, std::string::npos);
    const size_t close = text.find('}', open);
    ASSERT_NE(close, std::string::npos);
    // Counting starts on the line after "{"; indentation is stripped before a line is measured.
    size_t lines = 0, start = text.find('\n', open) + 1;
    while (start < close) {
        size_t end = std::min(text.find('\n', start), close);
        std::string line = text.substr(start, end - start);
        line.erase(0, line.find_first_not_of(' '));
        EXPECT_LE(line.size(), 64u);
        // Only the line that ends at the closing brace may be shorter than 64.
        if (end < close) {
            EXPECT_EQ(line.size(), 64u) << "line " << lines;
        }
        ++lines;
        start = end + 1;
    }
    EXPECT_EQ(lines, (a.Glyph()->SaveToBytes().size() + 31) / 32);
}

// Picture data carries the graphic's class name, so reading must rebuild the same class. Writing
// the result again must reproduce the text exactly.
TEST(PictureData, PicturesNameTheirGraphicClass) {
    struct Case {
        const char* className;
        std::function<void(TPicture*)> fill;
    };
    const Case cases[] = {
        {"TBitmap", [](TPicture* p) {
             p->Bitmap()->SetPixelFormat(pf8bit);
             p->Bitmap()->SetSize(3, 3);
             p->Bitmap()->Canvas()->SetPixel(1, 1, clRed);
         }},
        {"TIcon", [](TPicture* p) { p->Icon()->SetHandle(MakeIcon(16, RGB(0, 0, 255))); }},
        {"TPngImage", [](TPicture* p) {
             auto png = std::make_unique<TPngImage>();
             png->LoadFromBytes(FromHex(kPngHex));
             p->SetGraphic(std::move(png));
         }},
        {"TGIFImage", [](TPicture* p) {
             auto gif = std::make_unique<TGIFImage>();
             gif->LoadFromBytes(FromHex(kGifHex));
             p->SetGraphic(std::move(gif));
         }},
    };
    for (const Case& c : cases) {
        TPictureHolder a(nullptr);
        c.fill(a.Picture());
        TPictureHolder b(nullptr);
        const std::string text = RoundTrip(a, b);
        ASSERT_NE(b.Picture()->Graphic(), nullptr) << c.className;
        EXPECT_EQ(b.Picture()->Graphic()->ClassName(), UnicodeString::FromUtf8(c.className));
        EXPECT_EQ(b.Picture()->Data(), a.Picture()->Data()) << c.className;
        EXPECT_EQ(b.Picture()->Width(), a.Picture()->Width()) << c.className;
        // Written once more, the text is the same.
        EXPECT_EQ(WriteComponentText(&b), text) << c.className;
    }
}

// Decoding checks: the PNG's two pixels and the GIF's single pixel must come back in the colours
// the data holds.
TEST(PictureData, DecodedPicturesShowTheirPixels) {
    TPngImage png;
    png.LoadFromBytes(FromHex(kPngHex));
    ASSERT_EQ(png.Width(), 2);
    ASSERT_EQ(png.Height(), 1);
    EXPECT_EQ(png.Bitmap()->PixelColor(0, 0), clRed);
    EXPECT_EQ(png.Bitmap()->PixelColor(1, 0), clBlue);
    TGIFImage gif;
    gif.LoadFromBytes(FromHex(kGifHex));
    EXPECT_EQ(gif.Bitmap()->PixelColor(0, 0), clLime);
    // An icon made from a handle comes back with its pixels.
    TIcon icon;
    icon.SetHandle(MakeIcon(16, RGB(255, 0, 0)));
    TIcon back;
    // Saving the icon to bytes and loading them, then drawing it on a bitmap, shows the opaque
    // mask and the colour both came back: the centre pixel (8,8) must be red.
    back.LoadFromBytes(icon.SaveToBytes());
    EXPECT_EQ(back.Width(), 16);
    TBitmap target;
    target.SetSize(16, 16);
    target.Canvas()->Draw(0, 0, &back);
    EXPECT_EQ(target.PixelColor(8, 8), clRed);
}

// Each format, at its true size and stating more than the bounds: the second is refused
// for its size before the decoder is asked (so these stay small even if it were asked).
TEST(PictureData, PicturesStatingMoreThanTheBoundsAreRefused) {
    // An empty honest value skips the honest load for that case.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<TGraphic>()> make;
        forged::Bytes honest, forged;
    };
    const Case cases[] = {
        {"png", [] { return std::make_unique<TPngImage>(); }, forged::Png(2, 1), forged::Png(100000, 1)},
        {"jpeg", [] { return std::make_unique<TJPEGImage>(); }, forged::Jpeg(8, 8), forged::Jpeg(65000, 65000)},
        {"gif", [] { return std::make_unique<TGIFImage>(); }, forged::Gif(1, 1), forged::Gif(65000, 65000)},
        {"gif frame", [] { return std::make_unique<TGIFImage>(); }, forged::Gif(1, 1), forged::Gif(1, 1, 65535, 0)},
        // Not every system reads PNG images of icons (Wine does not): no honest one.
        {"png icon", [] { return std::make_unique<TIcon>(); }, {}, forged::Ico(forged::Png(100000, 1))},
    };
    for (const Case& c : cases) {
        if (!c.honest.empty()) {
            // The honest image of the same format must load and not be empty, so the refusal below
            // comes from the stated size, not from the format.
            const std::unique_ptr<TGraphic> honest = c.make();
            try {
                honest->LoadFromBytes(c.honest);
            } catch (const Exception& e) {
                ADD_FAILURE() << c.what << ": " << e.Message().ToUtf8();
            }
            EXPECT_FALSE(honest->Empty()) << c.what;
        }
        // A fresh graphic each time, so nothing loaded earlier can make it non-empty.
        const std::unique_ptr<TGraphic> refused = c.make();
        try {
            refused->LoadFromBytes(c.forged);
            // Reached only if loading threw nothing; other exception types are not caught here and
            // propagate out of the test.
            ADD_FAILURE() << c.what << " was decoded";
        } catch (const EInvalidGraphic& e) {
            // Pos gives 0 when the text is absent, so a value above 0 means the message mentions
            // "too large".
            EXPECT_GT(e.Message().Pos(L"too large"), 0) << c.what << ": " << e.Message().ToUtf8();
        }
        // A refused load must leave the graphic empty.
        EXPECT_TRUE(refused->Empty()) << c.what;
    }
}

TEST(PictureData, MalformedBlocksGiveTheReadersErrorWithItsLine) {
    // Damaged bitmap data: the good data of a 4 x 4 bitmap, cut or with an absurd size.
    TBitmap good;
    good.SetPixelFormat(pf24bit);
    good.SetSize(4, 4);
    auto hex = [](const TBytes& b) {
        std::string s;
        char buf[3];
        for (uint8_t x : b) {
            snprintf(buf, sizeof buf, "%02X", x);
            s += buf;
        }
        return s;
    };
    // Builds a Picture.Data payload: one length byte, the class name, then the file bytes; names
    // longer than 255 characters would not fit the length byte.
    auto picture = [&](const std::string& className, const TBytes& file) {
        TBytes data{static_cast<uint8_t>(className.size())};
        data.insert(data.end(), className.begin(), className.end());
        data.insert(data.end(), file.begin(), file.end());
        return hex(data);
    };
    TBytes cut = good.SaveToBytes();
    // Dropping the last 5 bytes leaves less data than the header states.
    cut.resize(cut.size() - 5);
    TBytes huge = good.SaveToBytes();
    huge[18] = 0xFF;  // width 0x7FFF00FF... far beyond any picture
    huge[21] = 0x7F;
    struct Case {
        std::string body;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"  Glyph.Data = {\n    424\n  }\n", 3, "Odd number"},
        {"  Glyph.Data = {\n    42 4D\n    4G\n  }\n", 4, "Invalid character"},
        {"  Glyph.Data = {\n    424D\n", 2, "Unterminated"},  // the file ends inside the block
        {"  Glyph.Data = {\n    " + hex(cut) + "}\n", 2, "cut short"},
        {"  Glyph.Data = {\n    " + hex(huge) + "}\n", 2, "too large"},
        {"  Glyph.Data = {}\n", 2, "too short"},
        {"  Glyph.Data = 'abc'\n", 2, "Binary data expected"},
        {"  Glyph = {00}\n", 2, "object"},
        {"  Picture.Data = {\n    0454466F6F00}\n", 2, "Unknown graphic class TFoo"},
        {"  Picture.Data = {C854}\n", 2, "without a graphic class"},
        {"  Picture.Data = {\n    0954506E67496D616765 0102}\n", 2, "signature"},
        {"  Picture.Data = {\n    " + picture("TJPEGImage", forged::Jpeg(65000, 65000)) + "}\n", 2, "too large"},
        {"  Picture.Data = {\n    " + picture("TPngImage", forged::Png(100000, 1)) + "}\n", 2, "too large"},
        {"  Picture.Data = {\n    " + picture("TGIFImage", forged::Gif(65000, 65000)) + "}\n", 2, "too large"},
        {"  SrchIcon.Data = {\n    " + hex(forged::Ico(forged::Png(100000, 1))) + "}\n", 2, "too large"},
        // The size check follows the bytes, not the class the data names.
        {"  Picture.Data = {\n    " + picture("TJPEGImage", forged::Png(100000, 1)) + "}\n", 2, "too large"},
        {"  Picture.Data = {\n    " + picture("TBitmap", forged::Tiff({{2, 1}, {100000, 1}})) + "}\n", 2,
         "too large"},
        {"  SrchIcon.Data = {\n    000001000100}\n", 2, "Invalid icon"},
        {"  SrchIcon.Data = {\n    00000100010010100000010020006804000016000000 FFFFFF}\n", 2, "Invalid icon"},
    };
    for (const Case& c : cases) {
        TPictureHolder h(nullptr);
        const bool unterminated = std::string(c.says) == "Unterminated";
        // The unterminated case leaves off "end", so the file ends inside the block.
        const std::string text = "object Holder: TPictureHolder\n" + c.body + (unterminated ? "" : "end\n");
        try {
            ReadComponentText(&h, text);
            ADD_FAILURE() << "read without error: " << c.body;
            continue;
        } catch (const EReadError& e) {
            const std::string message = e.Message().ToUtf8();
            // rfind at position 0 tests whether the message begins with "line N:".
            EXPECT_EQ(message.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << message << "\n" << c.body;
            EXPECT_NE(message.find(c.says), std::string::npos) << message << "\n" << c.body;
        }
    }
}
