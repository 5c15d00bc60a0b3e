// AAFont: anti-aliased text on 24-bit bitmaps by supersampling.
//
// The arithmetic lives in plain functions over pixel rows (namespace Aafont): where each
// character of a Shift JIS byte string goes, how inked samples are counted and blended,
// the cell clipping, the glyph sheet's grid and the safe replacement of a file. The
// AAFont class feeds them from its bitmaps; tests feed them hand-made rows.
#pragma once

#include "Graphics.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Aafont {

// Rows of 3-byte pixels (blue, green, red). Stride may be negative (bottom-up bitmaps).
struct TPixelRows {
    uint8_t* First = nullptr;  // row 0, the top one
    ptrdiff_t Stride = 0;
    int Width = 0, Height = 0;
    uint8_t* Row(int r) const { return First + static_cast<ptrdiff_t>(r) * Stride; }
};

// Rows of 1-byte samples; 0 is no ink.
struct TSampleRows {
    const uint8_t* First = nullptr;
    ptrdiff_t Stride = 0;
    int Width = 0, Height = 0;
    const uint8_t* Row(int r) const { return First + static_cast<ptrdiff_t>(r) * Stride; }
};

// Sound ranges of the cell size and of the supersampling shift; the scratch bitmap is
// (size << shift) pixels square and each counter holds up to 4^shift samples.
constexpr int MinSize = 1, MaxSize = 1024, MinShift = 0, MaxShift = 4;
// Raise ERangeError for a value outside its range.
void CheckSize(int size);
void CheckShift(int shift);

enum class TByteKind { Lead, Single, Tab, LineFeed, Skipped };
// What one byte of the text does: a Shift JIS lead byte (0x81-0x9F, 0xE0-0xEF), a
// printable single byte (0x20-0x7E, half-width katakana 0xA1-0xDF), tab, line feed,
// or anything else, which is skipped.
TByteKind ClassifyByte(uint8_t b);

// Spacing and TabSize take effect within these bounds (a value beyond one acts as the
// bound), so that no run of advances over any text leaves the 64-bit positions.
constexpr int MaxSpacing = 1 << 16, MaxTabSize = 1 << 10;

struct TTextMetrics {
    int Size = 24;
    int Spacing = 0;
    int LineSpacing = 0;
    int TabSize = 4;
};

// Calls draw(x, y, character bytes) for every character of text, starting at (x, y).
// Positions are 64-bit so no advance can overflow. A lead byte without its trail byte
// raises ERangeError after the characters before it were drawn.
using TDrawCharFn = std::function<void(int64_t x, int64_t y, std::string_view character)>;
void LayoutText(std::string_view text, int x, int y, const TTextMetrics& metrics, const TDrawCharFn& draw);

// The part of a cell at (x, y) that is drawn: at most size square, cut at the right and
// bottom edges less shadowOffset. Zero or less: nothing to draw.
struct TCellExtent {
    int Width = 0, Height = 0;
};
TCellExtent CellExtent(int size, int64_t x, int64_t y, int targetWidth, int targetHeight, int shadowOffset);

// Rows [First, End) and columns [Left, Right) of a coverage grid that hold all its ink;
// empty when First >= End.
struct TInkRows {
    int First = 0, End = 0;
    int Left = 0, Right = 1 << 30;
    bool Empty() const { return First >= End; }
};

// Counts the inked samples of the top-left (cw << shift) x (ch << shift) block of the
// scratch rows into coverage, a grid cw wide and ch high (overwritten, not added to).
TInkRows CountInk(const TSampleRows& scratch, int shift, int cw, int ch, int32_t* coverage);

// Blends color into the cw x ch cell at (x, y) by the coverage counts: each byte d
// becomes d + (((v - d) * n) >> (2 * shift)). Pixels outside the target are left out,
// on every side. Only the part of the grid in ink is visited (all by default).
void BlendCell(const TPixelRows& target, int64_t x, int64_t y, int cw, int ch, const int32_t* coverage,
               TColor color, int shift, TInkRows ink = TInkRows{0, 1 << 30, 0, 1 << 30});

// The same blend in whole rows of channels, for shifts up to 3 (BlendsWholeRows): the
// counts of the ink's rows and columns spread by SpreadCoverage to three bytes a pixel,
// row (j - ink.First) of spread starting at pitch * (j - ink.First) and column k at byte
// 3 * (k - ink.Left); pitch is at least 3 * (ink.Right - ink.Left) + 1.
bool BlendsWholeRows(int shift);
void SpreadCoverage(const int32_t* coverage, int cw, const TInkRows& ink, uint8_t* spread, size_t pitch);
void BlendSpread(const TPixelRows& target, int64_t x, int64_t y, int cw, int ch, const uint8_t* spread, size_t pitch,
                 TColor color, int shift, const TInkRows& ink);

// Sets every pixel of the rows to color.
void FillRows(const TPixelRows& target, TColor color);

// Shift JIS bytes to UTF-16 through the system's code page 932 conversion.
std::wstring ShiftJisToUtf16(std::string_view bytes);

// The glyph sheet: 94 x 96 cells; row 0 holds 0x20-0x7E at half-cell steps, row 1
// 0xA1-0xDF from the second half cell, rows 2-95 the two-byte codes (lead bytes
// 0x81-0x9F and 0xE0-0xEF, trail bytes 0x40-0x7E and 0x80-0xFC), 188 cells per lead byte.
constexpr int SheetColumns = 94, SheetRows = 96;
struct TSheetCell {
    int X = 0, Y = 0;
    char Bytes[2] = {};
    int Count = 1;
    std::string_view Character() const { return std::string_view(Bytes, static_cast<size_t>(Count)); }
};
std::vector<TSheetCell> SheetCells(int size);

// Writes a file through write(temporary name) into a new file beside target and moves
// it over target only when write returned; on any failure the temporary file goes and
// target is left as it was. Raises EOSError when the move fails.
void ReplaceFileSafely(const std::wstring& target, const std::function<void(const std::wstring&)>& write);

}  // namespace Aafont

// Renders 8-bit Shift JIS text anti-aliased onto 24-bit bitmaps: each character is drawn
// white on black into a scratch bitmap 2^Shift times the cell's size, its inked samples
// are counted per output pixel, and the counts blend first the shadow colour (moved by
// ShadowOffset) and then the text colour into the target.
class AAFont {
public:
    AAFont();
    virtual ~AAFont();
    AAFont(const AAFont&) = delete;
    AAFont& operator=(const AAFont&) = delete;

    // Cell size in output pixels (1 to 1024): the line height and a two-byte advance.
    int Size() const { return size_; }
    void SetSize(int size);
    // Samples per output pixel: 2^shift squared (shift 0 to 4).
    int Shift() const { return shift_; }
    void SetSupersampling(int shift);
    AnsiString FontName() const { return fontName_; }
    void SetFontName(const AnsiString& name);  // read in the string's own code page
    uint32_t Style() const { return style_; }  // bits of TFontStyle; never fsItalic
    void SetStyle(uint32_t style);

    // Draws text with its first cell's top-left corner at (x, y); tabs and line feeds
    // move the position, other control bytes are skipped. The bytes are read as Shift
    // JIS (code page 932) whatever the string's tag or the system's code page.
    void TextOut(TBitmap* target, int x, int y, const AnsiString& text);
    // Draws one character of one or two bytes into the cell at (x, y).
    void DrawChar(TBitmap* target, int x, int y, const AnsiString& character);
    // Writes every printable single-byte character and every two-byte code in a grid of
    // 94 x 96 cells to a 24-bit bitmap file; the file is replaced only once the whole
    // sheet is written.
    void SaveCharSheet(TColor background, const AnsiString& fileName);

    TBitmap* ScratchBitmap() const { return scratch_.get(); }

    TColor Color = clWhite;
    TColor ShadowColor = clBlack;
    int ShadowOffset = 1;  // pixels right and down; 0: no shadow
    int Spacing = 0;       // added to every advance; -MaxSpacing..MaxSpacing take effect
    int LineSpacing = 0;   // added to the line height
    int TabSize = 4;       // in half cells; -MaxTabSize..MaxTabSize take effect

private:
    static Aafont::TPixelRows Rows(TBitmap* target);
    Aafont::TTextMetrics Metrics() const;
    void Rebuild(int size, int shift);
    void ApplyFont();
    // Draws a character whose cell is cut against a picture of sheetWidth x sheetHeight;
    // band holds that picture's rows from bandTop on. wide: the character already in
    // UTF-16, when the caller has it.
    void Draw(const Aafont::TPixelRows& band, int64_t bandTop, int sheetWidth, int sheetHeight, int64_t x, int64_t y,
              std::string_view character, const UnicodeString* wide = nullptr);

    std::unique_ptr<TBitmap> scratch_;
    std::vector<int32_t> coverage_;
    std::vector<uint8_t> spread_;  // coverage_ three bytes a pixel, for the blends
    int size_ = 0;
    int shift_ = 2;
    AnsiString fontName_;
    uint32_t style_ = 0;
    // The glyph sheet's characters in UTF-16, converted once and kept for every sheet.
    std::vector<UnicodeString> sheetText_;
};
