// AAFont: text layout, ink counting, blending and clipping over hand-made rows, the
// glyph sheet's grid, code page 932 conversion and the safe replacement of a file.
#include "AAFont.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Aafont;

namespace {

// One LayoutText callback: 64-bit position and the raw bytes of the character. The defaulted ==
// lets whole vectors be compared.
struct Placed {
    int64_t X, Y;
    std::string Bytes;
    friend bool operator==(const Placed&, const Placed&) = default;
};

// Prints the bytes as hex and resets to decimal after each one, so that a failure shows raw Shift
// JIS bytes and not mangled text.
std::ostream& operator<<(std::ostream& os, const Placed& p) {
    os << "(" << p.X << ", " << p.Y << ", ";
    for (unsigned char c : p.Bytes) os << std::hex << "0x" << int(c) << " " << std::dec;
    return os << ")";
}

// Collects every position LayoutText reports, in order. Empty metrics stand for the defaults.
std::vector<Placed> Layout(std::string_view text, int x, int y, TTextMetrics m = {}) {
    std::vector<Placed> out;
    LayoutText(text, x, y, m, [&](int64_t cx, int64_t cy, std::string_view c) {
        out.push_back({cx, cy, std::string(c)});
    });
    return out;
}

struct LayoutCase {
    const char* Name;
    std::string Text;
    TTextMetrics Metrics;
    std::vector<Placed> Expected;  // from (5, 7)
};

// The four metrics, as these cases use them, are size, spacing, line spacing and tab size. A
// half-width character advances by (size + spacing) / 2, and a two-byte character by twice that.
class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesEachCharacter) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(Layout(c.Text, 5, 7, c.Metrics), c.Expected);
}

// Defaults: A at 5, B at 17 (a half advance of 12), and the tab to 77 adds 4 * 24 / 2 = 48. A line
// feed goes down 24 and, with line spacing 6, down 30 (to 37). With spacing 2 the half advance is
// 26 / 2 = 13. With a tab size of 1, (24 + 1) * 1 / 2 = 12 puts A at 17. A lead byte takes the
// next byte as its trail even when that byte is a line feed.
INSTANTIATE_TEST_SUITE_P(
    Advances, LayoutTable,
    ::testing::Values(
        LayoutCase{"HalfCellsAndTab", "AB\tC", {}, {{5, 7, "A"}, {17, 7, "B"}, {77, 7, "C"}}},
        LayoutCase{"LineFeed", "A\nB", {}, {{5, 7, "A"}, {5, 31, "B"}}},
        LayoutCase{"LineSpacing", "AB\nC", {24, 0, 6, 4}, {{5, 7, "A"}, {17, 7, "B"}, {5, 37, "C"}}},
        LayoutCase{"TwoByteFullCell", "\x82\xA0" "A", {}, {{5, 7, "\x82\xA0"}, {29, 7, "A"}}},
        LayoutCase{"HalfWidthKatakana", "\xB1" "A", {}, {{5, 7, "\xB1"}, {17, 7, "A"}}},
        LayoutCase{"SkippedBytesDoNotMove", std::string("\x80\xA0\xF0\xFF\r\x01", 6) + "A", {}, {{5, 7, "A"}}},
        LayoutCase{"NulIsSkipped", std::string("\0A", 2), {}, {{5, 7, "A"}}},
        LayoutCase{"SpacingOnEveryAdvance", "A\x82\xA0" "B", {24, 2, 0, 4}, {{5, 7, "A"}, {18, 7, "\x82\xA0"}, {44, 7, "B"}}},
        // (1 - 4) / 2 truncates toward zero: -1, not -2.
        LayoutCase{"NegativeAdvanceTruncatesTowardZero", "AB", {1, -4, 0, 4}, {{5, 7, "A"}, {4, 7, "B"}}},
        LayoutCase{"OddTabTruncates", "\tA", {24, 1, 0, 1}, {{17, 7, "A"}}},
        LayoutCase{"TrailByteTakenAsIs", "\xE0\x0A" "A", {}, {{5, 7, "\xE0\x0A"}, {29, 7, "A"}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// Layout does not check the text first. A and B are reported before the lone lead byte at the end
// raises.
TEST(AAFontLayout, LeadByteAtTheEndRaisesAfterEarlierCharacters) {
    std::vector<Placed> drawn;
    EXPECT_THROW(LayoutText("AB\x82", 0, 0, {}, [&](int64_t x, int64_t y, std::string_view c) {
        drawn.push_back({x, y, std::string(c)});
    }), ERangeError);
    EXPECT_EQ(drawn, (std::vector<Placed>{{0, 0, "A"}, {12, 0, "B"}}));
}

// The start is near INT_MAX; with 32-bit positions the later characters would wrap to negative
// values.
TEST(AAFontLayout, AdvancesDoNotOverflow) {
    // 64-bit positions: far-right characters stay far right instead of wrapping around.
    const auto placed = Layout("AAA", 2147483000, 0, {1024, 2147482000, 0, 4});
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_GT(placed[2].X, placed[1].X);
}

// Spacing and tab size are clamped to ±MaxSpacing and ±MaxTabSize. The unclamped last case gives
// (24 - 7) * 9 / 2 = 76 per tab, so A lands at 5 + 8 * 76 = 613.
TEST(AAFontLayout, SpacingAndTabSizeActWithinTheirBounds) {
    // Eight tabs of the largest values would run past 2^63 unbounded.
    struct Case {
        int spacing, tabSize;
        int64_t tab;  // one tab's advance at size 24
    };
    const Case cases[] = {
        {INT_MAX, INT_MAX, (24 + int64_t{MaxSpacing}) * MaxTabSize / 2},
        {INT_MIN, INT_MAX, (24 - int64_t{MaxSpacing}) * MaxTabSize / 2},
        {INT_MAX, INT_MIN, (24 + int64_t{MaxSpacing}) * -MaxTabSize / 2},
        {MaxSpacing, MaxTabSize, (24 + int64_t{MaxSpacing}) * MaxTabSize / 2},  // the bounds themselves
        {-7, 9, (24 - 7) * 9 / 2},
    };
    for (const Case& c : cases) {
        const auto placed = Layout(std::string(8, '\t') + "A", 5, 7, {24, c.spacing, 0, c.tabSize});
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].X, 5 + 8 * c.tab) << c.spacing << " " << c.tabSize;
    }
}

// As these cases pin them, a size is valid in 1..1024 and a shift in 0..4.
TEST(AAFontRanges, SizeAndShiftOutsideTheirRangesRaise) {
    for (int size : {1, 24, 1024}) EXPECT_NO_THROW(CheckSize(size)) << size;
    for (int size : {0, -1, 1025, -2147483647 - 1}) EXPECT_THROW(CheckSize(size), ERangeError) << size;
    for (int shift : {0, 2, 4}) EXPECT_NO_THROW(CheckShift(shift)) << shift;
    for (int shift : {-1, 5, 12, 31}) EXPECT_THROW(CheckShift(shift), ERangeError) << shift;
}

// An 8-bit scratch and a 24-bit target with a guard band of bytes around every row and
// above and below, so a write outside the target's pixels shows.
struct Samples {
    int Width, Height;
    std::vector<uint8_t> Bytes;
    // The row stride equals the width; all samples start at 0 and Ink sets one to 255.
    Samples(int w, int h) : Width(w), Height(h), Bytes(static_cast<size_t>(w * h), 0) {}
    void Ink(int x, int y) { Bytes[static_cast<size_t>(y * Width + x)] = 255; }
    TSampleRows Rows() const { return TSampleRows{Bytes.data(), Width, Width, Height}; }
};

constexpr uint8_t Guard = 0xA5;
constexpr int Pad = 16;

// The stride is 3 * width plus Pad on both sides, and there is one guard row above and one below.
// For width 6 the stride is 50, and the pixel bytes of a row are 16..33.
struct Target {
    int Width, Height;
    ptrdiff_t Stride;
    std::vector<uint8_t> Bytes;
    Target(int w, int h, uint8_t fill)
        : Width(w), Height(h), Stride(w * 3 + 2 * Pad),
          Bytes(static_cast<size_t>(Stride * (h + 2)), Guard) {
        for (int y = 0; y < h; ++y) std::memset(Pixel(0, y), fill, static_cast<size_t>(w * 3));
    }
    uint8_t* Pixel(int x, int y) { return Bytes.data() + (y + 1) * Stride + Pad + x * 3; }
    TPixelRows Rows() { return TPixelRows{Pixel(0, 0), Stride, Width, Height}; }
    // Rows of a bottom-up bitmap: row 0 is the last in memory.
    TPixelRows RowsBottomUp() { return TPixelRows{Pixel(0, Height - 1), -Stride, Width, Height}; }
    // i / Stride - 1 turns memory rows 0 and h + 1 into -1 and h, which lie outside. Columns are
    // inside only within Pad .. Pad + 3 * Width.
    bool GuardIntact() const {
        for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(Bytes.size()); ++i) {
            const ptrdiff_t row = i / Stride - 1, col = i % Stride;
            const bool inside = row >= 0 && row < Height && col >= Pad && col < Pad + Width * 3;
            if (!inside && Bytes[static_cast<size_t>(i)] != Guard) return false;
        }
        return true;
    }
};

// At shift 2, (255 - 0) * 8 >> 4 = 127 and 255 * 16 >> 4 = 255. The cell is two pixels wide, so
// the third target pixel keeps its 0.
TEST(AAFontBlend, HalfInkedPixelTakesHalfTheColour) {
    // Shift 2: a 4 x 4 block per output pixel. Pixel 0 has 8 samples, pixel 1 all 16.
    Samples scratch(8, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) scratch.Ink(x, y);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) scratch.Ink(x, y);
    int32_t coverage[2] = {-1, -1};
    // Arguments: the samples, shift 2, a cell 2 wide and 1 high, and one count per output pixel.
    CountInk(scratch.Rows(), 2, 2, 1, coverage);
    EXPECT_EQ(coverage[0], 8);
    EXPECT_EQ(coverage[1], 16);

    Target target(3, 1, 0);
    BlendCell(target.Rows(), 0, 0, 2, 1, coverage, clWhite, 2);
    EXPECT_EQ(target.Pixel(0, 0)[0], 127);
    EXPECT_EQ(target.Pixel(1, 0)[0], 255);
    EXPECT_EQ(target.Pixel(2, 0)[0], 0);  // no ink, no change
    EXPECT_TRUE(target.GuardIntact());
}

TEST(AAFontBlend, ChannelsFollowTheColourAndFloorDownward) {
    // Bytes are blue, green, red; the colour is 0x00BBGGRR. (0 - 200) * 8 >> 4 = -100.
    int32_t coverage[1] = {8};
    Target target(1, 1, 200);
    BlendCell(target.Rows(), 0, 0, 1, 1, coverage, static_cast<TColor>(0x0000FF), 2);
    EXPECT_EQ(target.Pixel(0, 0)[0], 100);  // blue 0
    EXPECT_EQ(target.Pixel(0, 0)[1], 100);  // green 0
    EXPECT_EQ(target.Pixel(0, 0)[2], 227);  // red 255: 200 + (55 * 8 >> 4) = 227
    // An odd negative difference floors: 200 + ((-1 * 8) >> 4) = 199.
    Target grey(1, 1, 200);
    BlendCell(grey.Rows(), 0, 0, 1, 1, coverage, static_cast<TColor>(0xC7C7C7), 2);
    EXPECT_EQ(grey.Pixel(0, 0)[0], 199);
}

// Shift 3 gives 8 x 8 = 64 samples per pixel. The top four rows give 32, and 255 * 32 >> 6 = 127.
TEST(AAFontBlend, ShiftThreeCountsSixtyFourSamples) {
    Samples scratch(8, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) scratch.Ink(x, y);
    int32_t coverage[1] = {};
    CountInk(scratch.Rows(), 3, 1, 1, coverage);
    EXPECT_EQ(coverage[0], 32);
    Target target(1, 1, 0);
    BlendCell(target.Rows(), 0, 0, 1, 1, coverage, clWhite, 3);
    EXPECT_EQ(target.Pixel(0, 0)[1], 127);
}

TEST(AAFontBlend, CountsOnlyTheCutPartOfTheScratch) {
    // A 3 x 3 cell at shift 1 cut to 2 x 1: the grid is 2 wide and ink outside is ignored.
    Samples scratch(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) scratch.Ink(x, y);
    int32_t coverage[9];
    std::fill(std::begin(coverage), std::end(coverage), -7);
    // Pixel 0 covers samples 0..1 by 0..1, so the count is 4. Only width * height = 2 entries are
    // written, and coverage[2] keeps -7.
    CountInk(scratch.Rows(), 1, 2, 1, coverage);
    EXPECT_EQ(coverage[0], 4);
    EXPECT_EQ(coverage[1], 4);
    EXPECT_EQ(coverage[2], -7);
}

// Counting and blending take whole rows of samples and channels at once; every shift,
// with cells whose width leaves a part over, must give what one sample and one byte at a
// time give.
TEST(AAFontBlend, WideStepsMatchOneSampleAtATime) {
    // A fixed-seed linear congruential generator returning 15 bits, so a failing case repeats on
    // every run.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int shift = 0; shift <= 4; ++shift) {
        for (int cw : {1, 3, 5, 7, 16, 21}) {
            const int ch = 3, sub = 1 << shift;
            Samples scratch(cw << shift, ch << shift);
            // About one sample in three gets a value of 1..255. The reference counts any nonzero
            // sample as ink, not only 255.
            for (uint8_t& b : scratch.Bytes) b = next() % 3 == 0 ? static_cast<uint8_t>(1 + next() % 255) : 0;
            std::vector<int32_t> coverage(static_cast<size_t>(cw * ch), -1), expected(coverage.size(), 0);
            for (int j = 0; j < ch; ++j)
                for (int k = 0; k < cw; ++k)
                    for (int r = 0; r < sub; ++r)
                        for (int s = 0; s < sub; ++s)
                            expected[static_cast<size_t>(j * cw + k)] +=
                                scratch.Bytes[static_cast<size_t>(((j << shift) + r) * scratch.Width + (k << shift) + s)] != 0;
            CountInk(scratch.Rows(), shift, cw, ch, coverage.data());
            ASSERT_EQ(coverage, expected) << "shift " << shift << ", width " << cw;

            Target target(cw, ch, 0);
            for (int y = 0; y < ch; ++y)
                for (int i = 0; i < cw * 3; ++i) target.Pixel(0, y)[i] = static_cast<uint8_t>(next());
            std::vector<uint8_t> before;
            for (int y = 0; y < ch; ++y) before.insert(before.end(), target.Pixel(0, y), target.Pixel(cw, y));
            const TColor color = static_cast<TColor>(0x3A91E7);
            // 0x3A91E7 read as 0x00BBGGRR gives blue 0x3A, green 0x91 and red 0xE7, in the byte
            // order of the target.
            const int32_t v[3] = {0x3A, 0x91, 0xE7};  // blue, green, red
            BlendCell(target.Rows(), 0, 0, cw, ch, coverage.data(), color, shift);
            for (int y = 0; y < ch; ++y)
                for (int i = 0; i < cw * 3; ++i) {
                    const int32_t d = before[static_cast<size_t>(y * cw * 3 + i)];
                    const int32_t n = expected[static_cast<size_t>(y * cw + i / 3)];
                    // The reference formula: d + ((v - d) * n >> 2 * shift). The right shift of a
                    // negative product floors it, as the grey case above shows.
                    ASSERT_EQ(target.Pixel(0, y)[i], d + (((v[i % 3] - d) * n) >> (2 * shift)))
                        << "shift " << shift << ", width " << cw << ", byte " << i << ", row " << y;
                }
            EXPECT_TRUE(target.GuardIntact());
        }
    }
}

// Size 24 at x 90 in a 100-wide target with shadow 1 leaves 100 - 90 - 1 = 9 columns. At y 40 in a
// 50-high target it leaves 50 - 40 - 1 = 9 rows. An INT_MIN shadow must not make the height exceed
// the cell.
TEST(AAFontClip, CellIsCutAtTheRightAndBottomLessTheShadow) {
    const TCellExtent e = CellExtent(24, 100 - 10, 0, 100, 50, 1);
    EXPECT_EQ(e.Width, 9);
    EXPECT_EQ(e.Height, 24);
    EXPECT_EQ(CellExtent(24, 0, 40, 100, 50, 1).Height, 9);
    EXPECT_EQ(CellExtent(24, 0, 0, 100, 50, 0).Width, 24);
    EXPECT_LE(CellExtent(24, 100, 0, 100, 50, 1).Width, 0);
    EXPECT_LE(CellExtent(24, -2147483647 - 1, 0, 100, 50, -2147483647 - 1).Height, 24);
}

struct ClipCase {
    const char* Name;
    int64_t X, Y;
    bool BottomUp;
};

class BlendClip : public ::testing::TestWithParam<ClipCase> {};

// Every pixel of the 4 x 4 cell has all 16 samples, so each covered byte becomes 255 and every
// other byte stays 0.
TEST_P(BlendClip, WritesOnlyTheTargetsPixels) {
    const ClipCase& c = GetParam();
    constexpr int cell = 4;
    std::vector<int32_t> full(cell * cell, 16);
    Target target(6, 5, 0);
    const TPixelRows rows = c.BottomUp ? target.RowsBottomUp() : target.Rows();
    BlendCell(rows, c.X, c.Y, cell, cell, full.data(), clWhite, 2);
    EXPECT_TRUE(target.GuardIntact());
    // Exactly the overlap of the cell and the target is painted.
    for (int y = 0; y < target.Height; ++y)
        for (int x = 0; x < target.Width; ++x) {
            const bool covered = x >= c.X && x < c.X + cell && y >= c.Y && y < c.Y + cell;
            // In the bottom-up view, row y of the cell is memory row Height - 1 - y.
            const int row = c.BottomUp ? target.Height - 1 - y : y;
            EXPECT_EQ(target.Pixel(x, row)[0], covered ? 255 : 0) << x << "," << y;
        }
}

// FarOutside puts y at INT_MAX, where y + 4 would overflow a 32-bit sum.
INSTANTIATE_TEST_SUITE_P(
    Edges, BlendClip,
    ::testing::Values(ClipCase{"Inside", 1, 1, false}, ClipCase{"LeftOfTarget", -2, 1, false},
                      ClipCase{"AboveTarget", 1, -3, false}, ClipCase{"TopLeftCorner", -3, -3, false},
                      ClipCase{"RightEdge", 4, 0, false}, ClipCase{"BottomEdge", 0, 3, false},
                      ClipCase{"FarOutside", -100000, 2147483647, false},
                      ClipCase{"BottomUpLeftAndAbove", -1, -2, true}, ClipCase{"BottomUpBottomRight", 3, 3, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(AAFontSheet, GridOfSixteenPixelCells) {
    const auto cells = SheetCells(16);
    // 95 ASCII characters from space to '~', 63 half-width katakana 0xA1..0xDF, and 47 lead bytes
    // with 188 trail bytes each: 8994 cells in all.
    ASSERT_EQ(cells.size(), 95u + 63u + 47u * 188u);
    auto find = [&](std::string_view bytes) -> const TSheetCell* {
        for (const TSheetCell& c : cells)
            if (c.Character() == bytes) return &c;
        return nullptr;
    };
    struct Expect { std::string_view Bytes; int X, Y; };
    // Single bytes are 8 wide: '~' at 94 * 8 = 752, and 0xDF at 63 * 8 = 504. Each lead byte takes
    // two rows of 94 cells of 16 pixels, starting at y 32. 0x81 0xFC is trail index 187, so column
    // 93 of its second row. 0xE0 is the 32nd lead, so y = 32 + 31 * 32. 0xEF 0xFC is at (1488, 32
    // + 46 * 32 + 16 = 1520).
    for (const Expect& e : {Expect{" ", 0, 0}, Expect{"!", 8, 0}, Expect{"~", 752, 0}, Expect{"\xA1", 8, 16},
                            Expect{"\xDF", 504, 16}, Expect{"\x81\x40", 0, 32}, Expect{"\x81\x7E", 62 * 16, 32},
                            Expect{"\x81\x80", 63 * 16, 32}, Expect{"\x81\xFC", 93 * 16, 48},
                            Expect{"\xE0\x40", 0, 31 * 32 + 32}, Expect{"\xEF\xFC", 1488, 1520}}) {
        const TSheetCell* c = find(e.Bytes);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->X, e.X) << c->X;
        EXPECT_EQ(c->Y, e.Y) << c->Y;
    }
    // 0x7F is not a trail byte, so no cell holds it.
    EXPECT_EQ(find("\x81\x7F"), nullptr);
    for (const TSheetCell& c : cells) {
        EXPECT_GE(c.X, 0);
        EXPECT_LE(c.X + 16, SheetColumns * 16);
        EXPECT_LE(c.Y + 16, SheetRows * 16);
    }
}

TEST(AAFontText, ConvertsWithCodePage932) {
    // Every other expectation needs code page 932 installed, so its absence fails here first.
    ASSERT_TRUE(IsValidCodePage(932));
    EXPECT_EQ(ShiftJisToUtf16("\x82\xA0"), std::wstring(L"\x3042"));  // hiragana a
    EXPECT_EQ(ShiftJisToUtf16("\xB1"), std::wstring(L"\xFF71"));      // half-width katakana a
    EXPECT_EQ(ShiftJisToUtf16("\x82\x60"), std::wstring(L"\xFF21"));  // full-width A
    EXPECT_EQ(ShiftJisToUtf16("A"), std::wstring(L"A"));
}

class TempFolder {
public:
    // Named from the process ID and tick count, so runs in parallel or one after another get
    // different folders.
    TempFolder() {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = std::wstring(tmp) + L"aafont_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(GetTickCount());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // Deletes only the files at the top level; RemoveDirectoryW then succeeds only if nothing else
    // is left.
    ~TempFolder() {
        for (const std::wstring& f : Files()) DeleteFileW((path_ + L"\\" + f).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return names;
    }

private:
    std::wstring path_;
};

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::wstring& path, const std::string& text) {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << text;
}

// The callback writes a temporary file and then throws. The old content must survive, and the
// temporary file must be gone afterwards.
TEST(AAFontSave, FailedWriteKeepsTheOldFile) {
    TempFolder dir;
    const std::wstring target = dir.File(L"sheet.bmp");
    WriteAll(target, "good old sheet");
    EXPECT_THROW(ReplaceFileSafely(target, [](const std::wstring& temp) {
        WriteAll(temp, "half");
        throw EOSError(L"disk full", ERROR_DISK_FULL);
    }), EOSError);
    EXPECT_TRUE(ReadAll(target) == "good old sheet");
    EXPECT_EQ(dir.Files(), std::vector<std::wstring>{L"sheet.bmp"});  // no leftover beside it
}

TEST(AAFontSave, SuccessfulWriteReplacesTheFile) {
    TempFolder dir;
    const std::wstring target = dir.File(L"sheet.bmp");
    WriteAll(target, "old");
    ReplaceFileSafely(target, [](const std::wstring& temp) { WriteAll(temp, "new sheet"); });
    EXPECT_EQ(ReadAll(target), "new sheet");
    EXPECT_EQ(dir.Files(), std::vector<std::wstring>{L"sheet.bmp"});
    // A file that did not exist yet is made.
    const std::wstring fresh = dir.File(L"fresh.bmp");
    ReplaceFileSafely(fresh, [](const std::wstring& temp) { WriteAll(temp, "first"); });
    EXPECT_EQ(ReadAll(fresh), "first");
}

// The missing folder is detected before the writer is ever called.
TEST(AAFontSave, MissingFolderRaises) {
    TempFolder dir;
    bool wrote = false;
    EXPECT_THROW(ReplaceFileSafely(dir.File(L"no\\such\\sheet.bmp"), [&](const std::wstring&) { wrote = true; }),
                 EOSError);
    EXPECT_FALSE(wrote);
}

// ---------------------------------------------------------------------------------------
// The renderer on real bitmaps

// A pf24bit bitmap filled with one colour; rows are padded, so width 5 leaves one spare
// byte at the end of each row that no drawing may touch.
std::unique_ptr<TBitmap> Canvas24(int w, int h, uint8_t fill, uint8_t padding = 0x5A) {
    // Each 24-bit row is padded to a multiple of 4 bytes: width 5 gives 15 pixel bytes and a
    // 16-byte stride. The padding is filled with its own value so that any stray write shows.
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(b->ScanLine(y));
        std::memset(row, fill, static_cast<size_t>(w * 3));
        std::memset(row + w * 3, padding, static_cast<size_t>(b->BytesPerScanLine() - w * 3));
    }
    return b;
}

// Includes each row's padding, so a comparison also catches writes outside the pixels.
std::vector<uint8_t> AllBytes(TBitmap* b) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < b->Height(); ++y) {
        const auto* row = static_cast<const uint8_t*>(b->ScanLine(y));
        bytes.insert(bytes.end(), row, row + b->BytesPerScanLine());
    }
    return bytes;
}

const uint8_t* Px(TBitmap* b, int x, int y) { return static_cast<const uint8_t*>(b->ScanLine(y)) + x * 3; }

// The bounding box of the pixels that differ from fill (empty: Right < Left).
TRect Changed(TBitmap* b, uint8_t fill) {
    // Starts inverted (Right -1 < Left), so a bitmap with no changed pixel gives an empty box.
    TRect r{b->Width(), b->Height(), -1, -1};
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x) {
            const uint8_t* p = Px(b, x, y);
            if (p[0] != fill || p[1] != fill || p[2] != fill) {
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x);
                r.Bottom = std::max(r.Bottom, y);
            }
        }
    return r;
}

const AnsiString kBlock("\x81\xA1", 932);  // a full-width black square

// The scratch is 8-bit and size << shift wide: 24 << 2 = 96.
TEST(AAFontRenderer, StartsWithItsDefaults) {
    AAFont font;
    EXPECT_EQ(font.Size(), 24);
    EXPECT_EQ(font.Shift(), 2);
    EXPECT_EQ(font.ScratchBitmap()->Width(), 96);
    EXPECT_EQ(font.ScratchBitmap()->PixelFormat(), pf8bit);
    EXPECT_EQ(font.ScratchBitmap()->Canvas()->Font()->Name(), UnicodeString(L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF"));
    EXPECT_EQ(font.Color, clWhite);
    EXPECT_EQ(font.ShadowColor, clBlack);
    EXPECT_EQ(font.ShadowOffset, 1);
    EXPECT_EQ(font.TabSize, 4);
}

// The cell and its shadow span x 10 .. 10 + 24 + 2 - 1 = 35 and y 5 .. 30.
TEST(AAFontRenderer, FullyInkedPixelsTakeTheColourAndTheShadowLiesBelow) {
    AAFont font;
    font.Color = clRed;
    font.ShadowColor = clBlue;
    font.ShadowOffset = 2;
    auto target = Canvas24(60, 40, 0);
    font.DrawChar(target.get(), 10, 5, kBlock);
    const TRect ink = Changed(target.get(), 0);
    // Everything stays inside the cell and its shadow.
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Right, 10 + 24 + 2 - 1);
    EXPECT_LE(ink.Bottom, 5 + 24 + 2 - 1);
    // The middle of the square is text colour exactly; its lower right edge is shadow.
    const uint8_t* mid = Px(target.get(), 22, 17);
    EXPECT_EQ(mid[2], 255);
    EXPECT_EQ(mid[0], 0);
    // The lower right changed pixel holds shadow blue and no red. The shadow is blended first and
    // the text over it, so only the offset edge shows the shadow.
    const uint8_t* shadow = Px(target.get(), ink.Right, ink.Bottom);
    EXPECT_GT(shadow[0], 0);
    EXPECT_EQ(shadow[2], 0);
}

// The bytes are read as Shift JIS whatever code page the string is tagged with.
TEST(AAFontRenderer, ReadsTwoByteCharactersAsShiftJisWhateverTheTag) {
    // Tagged with the Western code page, as text from a non-Japanese system would be.
    AAFont font;
    font.ShadowOffset = 0;
    auto target = Canvas24(30, 30, 0);
    font.TextOut(target.get(), 0, 0, AnsiString("\x81\xA1", 1252));
    EXPECT_EQ(Px(target.get(), 12, 12)[0], 255);
}

// At x 30 in a 40-wide target the text gets 40 - 30 - 1 = 9 columns, 30..38. Column 39 may receive
// shadow only, and never text colour.
TEST(AAFontRenderer, CharacterAtTheRightEdgeIsCutLessTheShadow) {
    AAFont font;
    font.ShadowOffset = 0;
    auto target = Canvas24(40, 40, 0);
    font.DrawChar(target.get(), 40 - 10, 0, kBlock);
    const TRect ink = Changed(target.get(), 0);
    EXPECT_LE(ink.Right, 39);
    font.ShadowOffset = 1;
    auto cut = Canvas24(40, 40, 0);
    font.DrawChar(cut.get(), 40 - 10, 0, kBlock);
    // Nine columns of text (30..38) and its shadow one further.
    for (int y = 0; y < 40; ++y) EXPECT_EQ(Px(cut.get(), 39, y)[2], 0) << y;  // no text colour there
    EXPECT_LE(Changed(cut.get(), 0).Right, 39);
}

TEST(AAFontRenderer, NegativePositionsAndShadowsStayInsideTheTarget) {
    AAFont font;
    font.ShadowColor = clBlue;
    struct Case { int X, Y, Shadow; };
    // The cases include INT_MIN positions and shadows, where any sum of position, size and shadow
    // in 32 bits would overflow.
    for (const Case& c : {Case{-6, -6, 1}, Case{-30, 0, 1}, Case{0, -23, 1}, Case{2, 2, -5}, Case{-3, -20, -4},
                          Case{-2147483647 - 1, -2147483647 - 1, 1}, Case{0, 0, -2147483647 - 1}}) {
        font.ShadowOffset = c.Shadow;
        auto target = Canvas24(5, 5, 0x80);
        const std::vector<uint8_t> before = AllBytes(target.get());
        font.TextOut(target.get(), c.X, c.Y, kBlock + AnsiString("AB"));
        const std::vector<uint8_t> after = AllBytes(target.get());
        const int stride = target->BytesPerScanLine();
        // Bytes 15 of each 16-byte row are the padding of a 5-pixel row and must keep 0x5A.
        for (int y = 0; y < 5; ++y)
            for (int i = 15; i < stride; ++i)
                EXPECT_EQ(after[static_cast<size_t>(y * stride + i)], 0x5A) << c.X << "," << c.Y << " row " << y;
    }
    // A square at (-6, -6) still shows its lower right part.
    font.ShadowOffset = 0;
    // The square at -6 covers pixels -6..17, which reach (4, 4) on the 5 x 5 target.
    auto target = Canvas24(5, 5, 0);
    font.DrawChar(target.get(), -6, -6, kBlock);
    EXPECT_EQ(Px(target.get(), 4, 4)[0], 255);
}

// A refused target is left byte for byte as it was. A null target raises the same error.
TEST(AAFontRenderer, RefusesTargetsThatAreNot24Bit) {
    AAFont font;
    for (TPixelFormat format : {pf32bit, pf8bit, pf1bit, pfDevice}) {
        TBitmap target;
        target.SetPixelFormat(format);
        target.SetSize(30, 30);
        const std::vector<uint8_t> before = target.SaveToBytes();
        EXPECT_THROW(font.TextOut(&target, 0, 0, AnsiString("AB")), EInvalidGraphic) << format;
        EXPECT_THROW(font.DrawChar(&target, 0, 0, AnsiString("A")), EInvalidGraphic) << format;
        EXPECT_EQ(target.SaveToBytes(), before) << format;
    }
    EXPECT_THROW(font.DrawChar(nullptr, 0, 0, AnsiString("A")), EInvalidGraphic);
}

// Rejected setters keep size 16 and shift 2, and the scratch and its font stay at 16 << 2 = 64.
TEST(AAFontRenderer, SizesAndShiftsOutsideTheirRangesLeaveTheRendererAsItWas) {
    AAFont font;
    font.SetSize(16);
    for (int bad : {0, -1, 1025, -2147483647 - 1}) EXPECT_THROW(font.SetSize(bad), ERangeError) << bad;
    for (int bad : {-1, 5, 12, 31}) EXPECT_THROW(font.SetSupersampling(bad), ERangeError) << bad;
    EXPECT_EQ(font.Size(), 16);
    EXPECT_EQ(font.Shift(), 2);
    EXPECT_EQ(font.ScratchBitmap()->Width(), 64);
    EXPECT_EQ(font.ScratchBitmap()->Canvas()->Font()->Height(), 64);
    auto target = Canvas24(40, 20, 0);
    font.TextOut(target.get(), 0, 0, kBlock);  // still draws
    EXPECT_LE(Changed(target.get(), 0).Right, 16);
}

// The renderer blends both passes from one spread of the counts; it must give what
// counting its scratch and blending cell by cell give, cut or not, for every shift.
TEST(AAFontRenderer, DrawingMatchesCountingAndBlendingTheScratch) {
    struct Case {
        int Shift, X, Y, ShadowOffset;
    };
    const Case cases[] = {{2, 5, 4, 1}, {2, 30, 20, 2}, {2, -7, -5, 1}, {2, 6, 6, -3},
                          {0, 5, 4, 1}, {1, 20, 3, 1}, {3, 5, 4, 1}, {4, 3, 2, 1}};
    const AnsiString character("\x82\xA0", 932);  // hiragana a: many partly inked pixels
    for (const Case& c : cases) {
        AAFont font;
        font.SetSupersampling(c.Shift);
        font.Color = static_cast<TColor>(0x2080F0);
        font.ShadowColor = static_cast<TColor>(0x604020);
        font.ShadowOffset = c.ShadowOffset;
        auto drawn = Canvas24(44, 36, 0);
        auto expected = Canvas24(44, 36, 0);
        for (TBitmap* b : {drawn.get(), expected.get()})
            for (int y = 0; y < 36; ++y) {
                auto* row = static_cast<uint8_t*>(b->ScanLine(y));
                for (int i = 0; i < 44 * 3; ++i) row[i] = static_cast<uint8_t>(i * 7 + y * 13);
            }
        font.DrawChar(drawn.get(), c.X, c.Y, character);

        TBitmap* scratch = font.ScratchBitmap();
        const int s = scratch->Width();
        // An s x s view of the 8-bit scratch, with the scratch's own row stride.
        const TSampleRows samples{static_cast<const uint8_t*>(scratch->ScanLine(0)), scratch->BytesPerScanLine(), s, s};
        const TCellExtent cell = CellExtent(font.Size(), c.X, c.Y, 44, 36, c.ShadowOffset);
        std::vector<int32_t> coverage(static_cast<size_t>(font.Size() * font.Size()));
        CountInk(samples, c.Shift, cell.Width, cell.Height, coverage.data());
        const TPixelRows rows{static_cast<uint8_t*>(expected->ScanLine(0)), expected->BytesPerScanLine(), 44, 36};
        BlendCell(rows, c.X + c.ShadowOffset, c.Y + c.ShadowOffset, cell.Width, cell.Height, coverage.data(),
                  font.ShadowColor, c.Shift);
        BlendCell(rows, c.X, c.Y, cell.Width, cell.Height, coverage.data(), font.Color, c.Shift);
        EXPECT_EQ(AllBytes(drawn.get()), AllBytes(expected.get()))
            << "shift " << c.Shift << " at " << c.X << "," << c.Y << " shadow " << c.ShadowOffset;
    }
}

// 24 << 3 = 192 for the bitmap and for the font height alike.
TEST(AAFontRenderer, SupersamplingThreeMakesAnEightTimesScratch) {
    AAFont font;
    font.SetSupersampling(3);
    EXPECT_EQ(font.ScratchBitmap()->Width(), 192);
    EXPECT_EQ(font.ScratchBitmap()->Height(), 192);
    EXPECT_EQ(font.ScratchBitmap()->Canvas()->Font()->Height(), 192);
    font.ShadowOffset = 0;
    auto target = Canvas24(30, 30, 0);
    font.DrawChar(target.get(), 0, 0, kBlock);
    EXPECT_EQ(Px(target.get(), 12, 12)[1], 255);
}

// The ink of one glyph drawn white on black with no shadow: its area in whole pixels
// (partly inked pixels counting their part) and the box of its inked pixels.
struct TGlyphInk {
    double Area;
    TRect Box;
};

// White on black with no shadow: the green byte / 255 is the inked fraction of each pixel, so the
// sum gives the area in pixels.
TGlyphInk InkOf(int size, int shift, const AnsiString& character) {
    AAFont font;
    font.SetSize(size);
    font.SetSupersampling(shift);
    font.ShadowOffset = 0;
    auto target = Canvas24(size, size, 0);
    font.DrawChar(target.get(), 0, 0, character);
    int64_t sum = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) sum += Px(target.get(), x, y)[1];
    return TGlyphInk{static_cast<double>(sum) / 255, Changed(target.get(), 0)};
}

// The scratch font is as tall as the scratch bitmap for every size and shift the
// renderer takes, up to 1024 << 4: finer sampling changes the edges, not the glyph.
TEST(AAFontRenderer, GlyphKeepsItsSizeAtEveryShift) {
    // At 512 the scratch is 4096 pixels at shift 3 and 8192 at shift 4. The two areas may differ
    // by at most 3 percent.
    const TGlyphInk three = InkOf(512, 3, kBlock), four = InkOf(512, 4, kBlock);
    ASSERT_GT(three.Area, 512.0 * 512 / 4);  // the square covers most of its cell
    EXPECT_NEAR(four.Area / three.Area, 1.0, 0.03) << three.Area << " and " << four.Area;

    // The largest cell at the finest sampling fills its cell as the default size does.
    const TGlyphInk small = InkOf(24, 2, kBlock), large = InkOf(1024, 4, kBlock);
    EXPECT_NEAR(large.Area / (1024.0 * 1024), small.Area / (24.0 * 24), 0.08)
        << small.Area << " of 24 x 24, " << large.Area << " of 1024 x 1024";
    EXPECT_NEAR(large.Box.Right / 1024.0, small.Box.Right / 24.0, 0.06);
    EXPECT_NEAR(large.Box.Bottom / 1024.0, small.Box.Bottom / 24.0, 0.06);
    AAFont font;
    font.SetSize(1024);
    font.SetSupersampling(4);
    // 1024 << 4 = 16384, the tallest scratch font the ranges allow.
    EXPECT_EQ(font.ScratchBitmap()->Canvas()->Font()->Height(), 16384);
}

// Bold is kept and italic dropped, in the renderer's style and on its scratch font alike.
TEST(AAFontRenderer, StyleNeverKeepsItalic) {
    AAFont font;
    font.SetStyle((1u << fsBold) | (1u << fsItalic));
    EXPECT_EQ(font.Style(), 1u << fsBold);
    EXPECT_EQ(font.ScratchBitmap()->Canvas()->Font()->Style(), 1u << fsBold);
}

// The 24-wide square at x 0 is drawn before the lone lead byte raises, so Right is at least 10.
TEST(AAFontRenderer, LeadByteAtTheEndRaisesAfterDrawingWhatCameBefore) {
    AAFont font;
    auto target = Canvas24(60, 30, 0);
    EXPECT_THROW(font.TextOut(target.get(), 0, 0, kBlock + AnsiString("\x82", 932)), ERangeError);
    EXPECT_GE(Changed(target.get(), 0).Right, 10);
}

// 94 cells of 16 give a width of 1504, and 96 rows of 16 a height of 1536.
TEST(AAFontRenderer, SheetAtSixteenPixels) {
    TempFolder dir;
    const std::wstring file = dir.File(L"sheet.bmp");
    AAFont font;
    font.SetSize(16);
    font.Color = clBlack;
    font.ShadowOffset = 0;
    font.SaveCharSheet(clWhite, AnsiString(UnicodeString(file)));
    TBitmap sheet;
    sheet.LoadFromFile(file);
    EXPECT_EQ(sheet.Width(), 1504);
    EXPECT_EQ(sheet.Height(), 1536);
    EXPECT_EQ(sheet.PixelFormat(), pf24bit);
    // The square 0x81 0xA1 is cell 188 + 96 = 284: column 2 of row 3.
    EXPECT_EQ(sheet.PixelColor(2 * 16 + 8, 3 * 16 + 8), clBlack);
    // The ideographic space 0x81 0x40 at (0, 32) leaves its cell blank.
    EXPECT_EQ(sheet.PixelColor(8, 32 + 8), clWhite);
    EXPECT_EQ(dir.Files(), std::vector<std::wstring>{L"sheet.bmp"});
}

TEST(AAFontRenderer, SheetFileHoldsWhatDrawingEachCellGives) {
    // The sheet is written a row of cells at a time; drawing every cell onto one bitmap
    // must give the same picture, shadows across the rows of cells included.
    TempFolder dir;
    const std::wstring file = dir.File(L"small.bmp");
    AAFont font;
    font.SetSize(4);
    font.SetSupersampling(3);
    font.Color = clYellow;
    font.ShadowColor = clNavy;
    // Shadow 4 equals the cell size, and -2 goes up and left, so shadows fall into neighbouring
    // rows of cells in both directions.
    for (int shadow : {0, 1, 3, 4, -2}) {
        font.ShadowOffset = shadow;
        font.SaveCharSheet(clGray, AnsiString(UnicodeString(file)));
        TBitmap saved;
        saved.LoadFromFile(file);
        // The same 94 x 96 grid of cells at size 4.
        auto expected = Canvas24(94 * 4, 96 * 4, 0);
        expected->Canvas()->Brush()->SetColor(clGray);
        expected->Canvas()->FillRect(Rect(0, 0, expected->Width(), expected->Height()));
        for (const TSheetCell& cell : SheetCells(4))
            font.DrawChar(expected.get(), cell.X, cell.Y, AnsiString(std::string(cell.Character()), 932));
        ASSERT_EQ(saved.Width(), expected->Width());
        ASSERT_EQ(saved.Height(), expected->Height());
        int differing = 0;
        for (int y = 0; y < saved.Height(); ++y)
            for (int x = 0; x < saved.Width(); ++x) differing += saved.PixelColor(x, y) != expected->PixelColor(x, y);
        EXPECT_EQ(differing, 0) << "shadow " << shadow;
        // clGray's bytes are all 0x80, so any pixel differing from 0x80 shows that something was
        // drawn.
        EXPECT_NE(Changed(expected.get(), 0x80).Right, -1);  // something was drawn at all
    }
}

TEST(AAFontRenderer, FailedSheetKeepsTheOldFile) {
    TempFolder dir;
    const std::wstring file = dir.File(L"sheet.bmp");
    WriteAll(file, "good old sheet");
    AAFont font;
    // 94 * 1024 by 96 * 1024 pixels.
    font.SetSize(1024);  // a sheet of 96256 x 98304 pixels: more than any bitmap may hold
    EXPECT_THROW(font.SaveCharSheet(clWhite, AnsiString(UnicodeString(file))), EInvalidGraphic);
    EXPECT_TRUE(ReadAll(file) == "good old sheet");
    EXPECT_EQ(dir.Files(), std::vector<std::wstring>{L"sheet.bmp"});
}

}  // namespace
