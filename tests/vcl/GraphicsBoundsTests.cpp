// What pictures and pens may ask of memory and of GDI, decided before either is asked.
#include "ForgedPictures.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

namespace {

using forged::Bytes;

Bytes Cut(Bytes b, size_t size) {
    b.resize(size);
    return b;
}

// Bytes before a JPEG marker, which decoders skip.
Bytes StrayBeforeFrame(Bytes b) {
    const Bytes frame{0xFF, 0xC0};
    const auto at = std::search(b.begin(), b.end(), frame.begin(), frame.end());
    b.insert(at, {0x00, 0x12, 0x34});
    return b;
}

// The first bytes of a bitmap file: file header and an info header of headerSize bytes.
Bytes BmpHeader(uint32_t headerSize, int32_t width, int32_t height) {
    Bytes b(14 + headerSize, 0);
    b[0] = 'B';
    b[1] = 'M';
    forged::PutLE(b, 14, headerSize, 4);
    if (headerSize == 12) {
        forged::PutLE(b, 18, static_cast<uint32_t>(width), 2);
        forged::PutLE(b, 20, static_cast<uint32_t>(height), 2);
    } else {
        forged::PutLE(b, 18, static_cast<uint32_t>(width), 4);
        forged::PutLE(b, 22, static_cast<uint32_t>(height), 4);
    }
    return b;
}

// A one-page TIFF file whose directory leads back to itself.
Bytes TiffLoop() {
    Bytes b = forged::Tiff({{300, 200}});
    forged::PutLE(b, 8 + forged::kTiffDirectory - 4, 8, 4);
    return b;
}

// A two-page TIFF file whose second directory lies beyond the end of the file.
Bytes TiffNextOutside() {
    Bytes b = forged::Tiff({{300, 200}});
    forged::PutLE(b, 8 + forged::kTiffDirectory - 4, 0x7FFFFFF0, 4);
    return b;
}

// A page of 300 x 200, then 4096 directories of 65,535 entries each, one every four bytes,
// each leading to the next: 0.8 MB that name 268 M entries.
Bytes TiffOverlapping() {
    Bytes b = forged::Tiff({{300, 200}});
    const size_t first = (b.size() + 3) / 4 * 4, entries = 65535;
    forged::PutLE(b, 8 + forged::kTiffDirectory - 4, static_cast<uint32_t>(first), 4);
    b.resize(first + 4 * 4096 + 2 + 12 * entries + 4, 0);
    for (size_t k = 0; k < 4096; ++k) {
        const size_t at = first + 4 * k;
        forged::PutLE(b, at, static_cast<uint32_t>(entries), 2);
        forged::PutLE(b, at + 2 + 12 * entries, k + 1 < 4096 ? static_cast<uint32_t>(at + 4) : 0, 4);
    }
    return b;
}

}  // namespace

TEST(PictureFormatOf, IsToldFromTheFirstBytes) {
    struct Case {
        const char* what;
        Bytes file;
        TPictureFormat format;
    };
    const Case cases[] = {
        {"bitmap", BmpHeader(40, 2, 2), TPictureFormat::Bmp},
        {"png", forged::Png(2, 1), TPictureFormat::Png},
        {"jpeg", forged::Jpeg(8, 8), TPictureFormat::Jpeg},
        {"gif", forged::Gif(1, 1), TPictureFormat::Gif},
        {"icon", forged::Ico(forged::Png(2, 1)), TPictureFormat::Ico},
        {"tiff, little-endian", forged::Tiff({{2, 1}}), TPictureFormat::Tiff},
        {"tiff, big-endian", forged::Tiff({{2, 1}}, true), TPictureFormat::Tiff},
        {"png signature cut short", Cut(forged::Png(2, 1), 7), TPictureFormat::Unknown},
        {"icon directory of no images", Bytes{0, 0, 1, 0, 0, 0}, TPictureFormat::Unknown},
        {"cursor", Bytes{0, 0, 2, 0, 1, 0}, TPictureFormat::Unknown},
        {"tiff with its byte orders mixed", Bytes{'I', 'I', 0, '*', 8, 0, 0, 0}, TPictureFormat::Unknown},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}, TPictureFormat::Unknown},
        {"nothing", Bytes{}, TPictureFormat::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureFormatOf(c.file.data(), c.file.size()), c.format) << c.what;
}

TEST(StatedPictureSize, IsReadFromTheHeadersOfEachFormat) {
    struct Case {
        const char* what;
        Bytes file;
        std::optional<TSize> size;
    };
    const Case cases[] = {
        {"png", forged::Png(2, 1), TSize{2, 1}},
        {"png stating 65000 x 65000", forged::Png(65000, 65000), TSize{65000, 65000}},
        {"png stating more than 31 bits", forged::Png(0xFFFFFFFF, 1), TSize{INT32_MAX, 1}},
        {"jpeg", forged::Jpeg(8, 8), TSize{8, 8}},
        {"jpeg stating 65000 x 10000", forged::Jpeg(65000, 10000), TSize{65000, 10000}},
        {"jpeg with stray bytes before its frame", StrayBeforeFrame(forged::Jpeg(300, 200)), TSize{300, 200}},
        {"gif", forged::Gif(1, 1), TSize{1, 1}},
        {"gif stating 65000 x 65000", forged::Gif(65000, 65000), TSize{65000, 65000}},
        {"gif frame beyond its screen", forged::Gif(1, 1, 40000, 5), TSize{40001, 6}},
        {"gif cut inside its frame", Cut(forged::Gif(3, 3, 60000, 0), 29), TSize{60001, 3}},
        {"png cut before its size", Cut(forged::Png(2, 1), 20), std::nullopt},
        {"jpeg cut before its frame", Cut(forged::Jpeg(8, 8), 60), std::nullopt},
        {"gif cut before its screen", Cut(forged::Gif(1, 1), 10), std::nullopt},
        {"bitmap", BmpHeader(40, 300, 200), TSize{300, 200}},
        {"bitmap with rows top-down", BmpHeader(124, 300, -200), TSize{300, 200}},
        {"bitmap with the oldest header", BmpHeader(12, 65535, 2), TSize{65535, 2}},
        {"bitmap stating the most negative height", BmpHeader(40, 1, INT32_MIN), TSize{1, INT32_MAX}},
        {"bitmap cut before its size", Cut(BmpHeader(40, 300, 200), 25), std::nullopt},
        {"tiff, little-endian LONG sizes", forged::Tiff({{100000, 3}}), TSize{100000, 3}},
        {"tiff, big-endian LONG sizes", forged::Tiff({{3, 100000}}, true), TSize{3, 100000}},
        {"tiff, little-endian SHORT sizes", forged::Tiff({{65000, 2}}, false, false), TSize{65000, 2}},
        {"tiff, big-endian SHORT sizes", forged::Tiff({{2, 65000}}, true, false), TSize{2, 65000}},
        {"tiff page stating more than 31 bits", forged::Tiff({{0xFFFFFFFF, 1}}), TSize{INT32_MAX, 1}},
        // A decoder may read any page: each counts, not only the first.
        {"tiff, a later page larger", forged::Tiff({{2, 1}, {2, 1}, {70000, 5}}, true), TSize{70000, 5}},
        {"tiff pages wide and tall", forged::Tiff({{70000, 1}, {1, 80000}}), TSize{70000, 80000}},
        {"tiff whose directory leads back to itself", TiffLoop(), TSize{300, 200}},
        {"tiff whose next directory is outside the file", TiffNextOutside(), TSize{300, 200}},
        {"tiff of overlapping directories", TiffOverlapping(), TSize{300, 200}},
        {"tiff cut inside its directory", Cut(forged::Tiff({{300, 200}}), 20), std::nullopt},
        {"tiff whose directory is outside the file", Bytes{'M', 'M', 0, '*', 0x7F, 0, 0, 0}, std::nullopt},
        {"icon (its images are checked one by one)", forged::Ico(forged::Png(2, 1)), std::nullopt},
        {"no picture", Bytes{'B', 'X', 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<TSize> size = StatedPictureSize(c.file.data(), c.file.size());
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
        if (size) {
            EXPECT_EQ(size->cx, c.size->cx) << c.what;
            EXPECT_EQ(size->cy, c.size->cy) << c.what;
        }
    }
}

// The bitmap reader's bounds, for every format: what phones and panoramas take fits.
TEST(CheckPictureSize, RefusesMoreThan65535ASideOr256MPixels) {
    struct Case {
        int64_t width, height;
        bool fits;
    };
    const Case cases[] = {
        {1, 1, true},           {12000, 9000, true},   {40000, 1200, true},   {65535, 4096, true},
        {16384, 16384, true},   {65536, 1, false},     {1, 65536, false},     {16385, 16384, false},
        {65535, 4097, false},   {65000, 65000, false}, {INT32_MAX, 1, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height);
        if (c.fits) {
            EXPECT_NO_THROW(CheckPictureSize(c.width, c.height)) << what;
            continue;
        }
        try {
            CheckPictureSize(c.width, c.height);
            ADD_FAILURE() << what << " was taken";
        } catch (const EInvalidGraphic& e) {
            EXPECT_GT(e.Message().Pos(L"too large: " + IntToStr(c.width) + L" x " + IntToStr(c.height) +
                                      L" pixels (at most 65535 a side and 268435456 in all)"),
                      0)
                << e.Message().ToUtf8();
        }
    }
}

// GDI spends minutes on one line of a pen millions of pixels wide.
TEST(Pen, WidthIsKeptWithinWhatGdiDraws) {
    const std::pair<int, int> cases[] = {{-5, 0},         {0, 0},         {3, 3},           {32767, 32767},
                                         {32768, 32767},  {16777216, 32767}, {INT_MAX, 32767}};
    for (const auto& [set, kept] : cases) {
        TPen pen;
        pen.SetWidth(set);
        EXPECT_EQ(pen.Width(), kept) << set;
    }
}

// GDI takes seconds to draw a word at 32767 pixels: a font's height is held to what it
// draws at once, whether set as a height (either sign), a size in points or by scaling.
TEST(Font, HeightIsKeptWithinWhatGdiDrawsAtOnce) {
    constexpr int most = kMaxFontHeight;
    const std::pair<int, int> heights[] = {{-12, -12},     {0, 0},          {most, most},         {most + 1, most},
                                           {32767, most},  {INT_MAX, most}, {-most - 1, -most},   {INT_MIN, -most}};
    for (const auto& [set, kept] : heights) {
        TFont font;
        font.SetHeight(set);
        EXPECT_EQ(font.Height(), kept) << set;
    }
    // Points at 96 pixels per inch; sizes whose height overflows an int included.
    const std::pair<int, int> sizes[] = {{9, -12},        {most * 3 / 4, -most}, {most * 3 / 4 + 1, -most},
                                         {INT_MAX, -most}, {-INT_MAX, most},      {-9, 12}};
    for (const auto& [set, kept] : sizes) {
        TFont font;
        font.SetSize(set);
        EXPECT_EQ(font.Height(), kept) << set;
    }
    const struct {
        int height, m, d, kept;
    } scaled[] = {{-12, 144, 96, -18}, {-most, 2, 1, -most}, {most / 2 + 1, 2, 1, most}, {-12, INT_MAX, 1, -most}};
    for (const auto& c : scaled) {
        TFont font;
        font.SetHeight(c.height);
        font.ScaleBy(c.m, c.d);
        EXPECT_EQ(font.Height(), c.kept) << c.height << " * " << c.m << " / " << c.d;
    }
}

// A private drawing font may be as tall as a supersampling renderer's scratch font needs;
// scaling it as a control's font is scaled holds it to the bound of such fonts again.
TEST(Font, DrawingHeightReachesWhatARendererDrawsAt) {
    constexpr int most = kMaxDrawingFontHeight;
    const std::pair<int, int> heights[] = {{16384, most}, {-16384, -most}, {5000, 5000},
                                           {most + 1, most}, {INT_MAX, most}, {INT_MIN, -most}};
    for (const auto& [set, kept] : heights) {
        TFont font;
        font.SetDrawingHeight(set);
        EXPECT_EQ(font.Height(), kept) << set;
    }
    TFont font;
    font.SetDrawingHeight(8192);
    font.ScaleBy(1, 1);
    EXPECT_EQ(font.Height(), kMaxFontHeight);
}
