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

}  // namespace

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
        {"no picture", Bytes{'B', 'M', 0, 0}, std::nullopt},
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

// The bitmap reader's bounds, for every format.
TEST(CheckPictureSize, RefusesMoreThan32768ASideOr64MPixels) {
    struct Case {
        int64_t width, height;
        bool fits;
    };
    const Case cases[] = {
        {1, 1, true},          {32768, 2048, true},  {8192, 8192, true}, {32769, 1, false},
        {1, 32769, false},     {8193, 8192, false},  {10000, 10000, false}, {65000, 65000, false},
        {INT32_MAX, 1, false},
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
            EXPECT_GT(e.Message().Pos(L"too large: " + IntToStr(c.width) + L" x " + IntToStr(c.height)), 0)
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
