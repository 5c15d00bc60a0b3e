#include "AAFont.h"

#include "SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Aafont {

void CheckSize(int size) {
    if (size < MinSize || size > MaxSize)
        throw ERangeError(L"AAFont size " + IntToStr(size) + L" outside " + IntToStr(MinSize) + L".." +
                          IntToStr(MaxSize));
}

void CheckShift(int shift) {
    if (shift < MinShift || shift > MaxShift)
        throw ERangeError(L"AAFont supersampling shift " + IntToStr(shift) + L" outside " + IntToStr(MinShift) +
                          L".." + IntToStr(MaxShift));
}

TByteKind ClassifyByte(uint8_t b) {
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) return TByteKind::Lead;
    if ((b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF)) return TByteKind::Single;
    if (b == 0x09) return TByteKind::Tab;
    if (b == 0x0A) return TByteKind::LineFeed;
    return TByteKind::Skipped;
}

void LayoutText(std::string_view text, int x, int y, const TTextMetrics& m, const TDrawCharFn& draw) {
    const int64_t advance = static_cast<int64_t>(m.Size) + std::clamp(m.Spacing, -MaxSpacing, MaxSpacing);
    const int64_t tab = advance * std::clamp(m.TabSize, -MaxTabSize, MaxTabSize) / 2;
    int64_t cx = x, cy = y;
    for (size_t i = 0; i < text.size(); ++i) {
        switch (ClassifyByte(static_cast<uint8_t>(text[i]))) {
        case TByteKind::Lead:
            if (i + 1 >= text.size()) {
                // The trail byte would be read one past the end: the 8-bit string's index error.
                throw ERangeError(L"String index out of range: " + IntToStr(static_cast<int64_t>(i) + 2));
            }
            draw(cx, cy, text.substr(i, 2));
            cx += advance;
            ++i;
            break;
        case TByteKind::Single:
            draw(cx, cy, text.substr(i, 1));
            cx += advance / 2;  // C++ division truncates toward zero
            break;
        case TByteKind::Tab:
            cx += tab;
            break;
        case TByteKind::LineFeed:
            cy += static_cast<int64_t>(m.Size) + m.LineSpacing;
            cx = x;
            break;
        case TByteKind::Skipped:
            break;
        }
    }
}

TCellExtent CellExtent(int size, int64_t x, int64_t y, int targetWidth, int targetHeight, int shadowOffset) {
    const int64_t w = std::min<int64_t>(size, static_cast<int64_t>(targetWidth) - x - shadowOffset);
    const int64_t h = std::min<int64_t>(size, static_cast<int64_t>(targetHeight) - y - shadowOffset);
    // Far outside on the left or above, the 64-bit values may lie below any int.
    return TCellExtent{static_cast<int>(std::max<int64_t>(w, -1)), static_cast<int>(std::max<int64_t>(h, -1))};
}

namespace {

// The inked samples of one output row: for the columns' groups of 2^shift samples over
// 2^shift scratch rows, the counts go to counters [0, width >> shift). True when any.
template <int shift>
bool CountRow(const uint8_t* const* rows, int width, int32_t* counters) {
    constexpr int sub = 1 << shift;
    int i = 0;
    bool any = false;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowBytes = _mm_set1_epi16(0x00FF), lowWords = _mm_set1_epi32(0xFFFF);
    __m128i seen = zero;
    for (; i + 16 <= width; i += 16) {
        // Per column, the blank samples counted down from 0 (cmpeq gives -1 for each).
        __m128i blank = zero;
        for (int r = 0; r < sub; ++r)
            blank = _mm_sub_epi8(blank, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + i)), zero));
        int32_t* out = counters + (i >> shift);
        const __m128i inked = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(sub)), blank);  // 0..16 a column
        seen = _mm_or_si128(seen, inked);
        if constexpr (shift == 0) {
            const __m128i lo = _mm_unpacklo_epi8(inked, zero), hi = _mm_unpackhi_epi8(inked, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(lo, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(lo, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(hi, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(hi, zero));
        } else if constexpr (shift == 1) {
            const __m128i pairs = _mm_add_epi16(_mm_and_si128(inked, lowBytes), _mm_srli_epi16(inked, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(pairs, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(pairs, zero));
        } else if constexpr (shift == 2) {
            const __m128i pairs = _mm_add_epi16(_mm_and_si128(inked, lowBytes), _mm_srli_epi16(inked, 8));
            const __m128i fours = _mm_add_epi32(_mm_and_si128(pairs, lowWords), _mm_srli_epi32(pairs, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), fours);
        } else if constexpr (shift == 3) {
            const __m128i eights = _mm_sad_epu8(inked, zero);  // two sums in the low words of two halves
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi32(eights, _MM_SHUFFLE(3, 1, 2, 0)));
        } else {
            const __m128i eights = _mm_sad_epu8(inked, zero);
            out[0] = _mm_cvtsi128_si32(_mm_add_epi32(eights, _mm_srli_si128(eights, 8)));
        }
    }
    any = _mm_movemask_epi8(_mm_cmpeq_epi8(seen, zero)) != 0xFFFF;
#endif
    // What the wide steps left: whole groups of samples, one at a time.
    for (int k = i >> shift, kEnd = width >> shift; k < kEnd; ++k) {
        int32_t n = 0;
        for (int r = 0; r < sub; ++r) {
            const uint8_t* p = rows[r] + (k << shift);
            for (int s = 0; s < sub; ++s) n += p[s] != 0;
        }
        counters[k] = n;
        any = any || n != 0;
    }
    return any;
}

}  // namespace

TInkRows CountInk(const TSampleRows& scratch, int shift, int cw, int ch, int32_t* coverage) {
    TInkRows ink{ch, 0, cw, 0};
    if (cw <= 0 || ch <= 0) return ink;
    const int sub = 1 << shift;
    // Never read past the scratch rows, whatever the caller asks for.
    const int kEnd = std::max(0, std::min(cw, scratch.Width >> shift));
    const int jEnd = std::max(0, std::min(ch, scratch.Height >> shift));
    const uint8_t* rows[16];
    for (int j = 0; j < ch; ++j) {
        int32_t* counters = coverage + static_cast<size_t>(j) * static_cast<size_t>(cw);
        if (j >= jEnd) {
            std::fill(counters, counters + cw, 0);
            continue;
        }
        for (int r = 0; r < sub; ++r) rows[r] = scratch.Row((j << shift) + r);
        const int width = kEnd << shift;
        bool any;
        switch (shift) {
        case 0: any = CountRow<0>(rows, width, counters); break;
        case 1: any = CountRow<1>(rows, width, counters); break;
        case 2: any = CountRow<2>(rows, width, counters); break;
        case 3: any = CountRow<3>(rows, width, counters); break;
        default: any = CountRow<4>(rows, width, counters); break;
        }
        std::fill(counters + kEnd, counters + cw, 0);
        if (!any) continue;
        ink.First = std::min(ink.First, j);
        ink.End = j + 1;
        int left = 0, right = kEnd;
        while (counters[left] == 0) ++left;  // the row holds ink, so both stop inside it
        while (counters[right - 1] == 0) --right;
        ink.Left = std::min(ink.Left, left);
        ink.Right = std::max(ink.Right, right);
    }
    return ink;
}

namespace {

// One row of a cell: bytes[i] (pixels' channels in turn) += ((colour[i] - bytes[i]) * n[i]) >> bits,
// with n[i] at most 64 so every product fits 16 bits.
void BlendBytes(uint8_t* bytes, const uint8_t* colour, const uint8_t* n, int count, int bits) {
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(bits);
    for (; i + 16 <= count; i += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + i));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        const __m128i lo = _mm_add_epi16(
            dLo, _mm_sra_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(v, zero), dLo), _mm_unpacklo_epi8(m, zero)), shift));
        const __m128i hi = _mm_add_epi16(
            dHi, _mm_sra_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(v, zero), dHi), _mm_unpackhi_epi8(m, zero)), shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(lo, hi));
    }
    if (i + 8 <= count) {
        const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i)), zero);
        const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(colour + i)), zero);
        const __m128i m = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(n + i)), zero);
        const __m128i r = _mm_add_epi16(d, _mm_sra_epi16(_mm_mullo_epi16(_mm_sub_epi16(v, d), m), shift));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + i), _mm_packus_epi16(r, r));
        i += 8;
    }
#endif
    for (; i < count; ++i) {
        const int32_t d = bytes[i];
        bytes[i] = static_cast<uint8_t>(d + (((colour[i] - d) * n[i]) >> bits));
    }
}

// The part of a cw x ch cell at (x, y) inside the target and the ink: columns [K0, K1)
// and rows [J0, J1) of its grid. Nothing outside the target's pixels is ever touched.
struct TCut {
    int K0, K1, J0, J1;
    bool Empty() const { return K0 >= K1 || J0 >= J1; }
};

TCut CutCell(const TPixelRows& target, int64_t x, int64_t y, int cw, int ch, const TInkRows& ink) {
    TCut c;
    c.K0 = static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(-x, ink.Left), 0, cw));
    c.K1 = static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>(static_cast<int64_t>(target.Width) - x, ink.Right), 0, cw));
    c.J0 = static_cast<int>(std::clamp<int64_t>(std::max<int64_t>(-y, ink.First), 0, ch));
    c.J1 = static_cast<int>(
        std::clamp<int64_t>(std::min<int64_t>(static_cast<int64_t>(target.Height) - y, ink.End), 0, ch));
    return c;
}

// Each counter of columns [left, right) three times over, once for each channel.
void SpreadCounts(const int32_t* counters, int left, int right, uint8_t* out) {
    for (int k = left; k < right; ++k, out += 3) {
        const uint32_t three = static_cast<uint32_t>(counters[k]) * 0x010101u;
        std::memcpy(out, &three, 4);  // the fourth byte is the next pixel's, or spare
    }
}

void ColourRow(TColor color, int pixels, uint8_t* out) {
    const COLORREF rgb = ColorToRGB(color);
    for (int i = 0; i < pixels * 3; i += 3) {
        out[i] = GetBValue(rgb);
        out[i + 1] = GetGValue(rgb);
        out[i + 2] = GetRValue(rgb);
    }
}

}  // namespace

bool BlendsWholeRows(int shift) { return shift <= 3; }

void SpreadCoverage(const int32_t* coverage, int cw, const TInkRows& ink, uint8_t* out, size_t pitch) {
    for (int j = ink.First; j < ink.End; ++j)
        SpreadCounts(coverage + static_cast<size_t>(j) * static_cast<size_t>(cw), ink.Left, ink.Right,
                     out + static_cast<size_t>(j - ink.First) * pitch);
}

void BlendSpread(const TPixelRows& target, int64_t x, int64_t y, int cw, int ch, const uint8_t* spread, size_t pitch,
                 TColor color, int shift, const TInkRows& ink) {
    if (cw <= 0 || ch <= 0 || ink.Empty()) return;
    const TCut cut = CutCell(target, x, y, cw, ch, ink);
    if (cut.Empty()) return;
    const int count = (cut.K1 - cut.K0) * 3;  // at most MaxSize pixels
    uint8_t colour[MaxSize * 3 + 4];
    ColourRow(color, cut.K1 - cut.K0, colour);
    for (int j = cut.J0; j < cut.J1; ++j)
        BlendBytes(target.Row(static_cast<int>(y + j)) + (x + cut.K0) * 3, colour,
                   spread + static_cast<size_t>(j - ink.First) * pitch + static_cast<size_t>(cut.K0 - ink.Left) * 3,
                   count, 2 * shift);
}

void BlendCell(const TPixelRows& target, int64_t x, int64_t y, int cw, int ch, const int32_t* coverage,
               TColor color, int shift, TInkRows ink) {
    if (cw <= 0 || ch <= 0) return;
    const COLORREF rgb = ColorToRGB(color);
    const int32_t v[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    const int bits = 2 * shift;
    const int32_t full = int32_t{1} << bits;  // every sample inked: the colour itself
    const TCut cut = CutCell(target, x, y, cw, ch, ink);
    const int k0 = cut.K0, k1 = cut.K1, j0 = cut.J0, j1 = cut.J1;
    if (cut.Empty()) return;
    if (BlendsWholeRows(shift) && k1 - k0 <= MaxSize) {
        // Up to 64 samples a pixel: whole rows of channels at once, with the colour and
        // the counts laid out byte for byte beside them.
        const int count = (k1 - k0) * 3;  // at most MaxSize pixels
        uint8_t colour[MaxSize * 3 + 4], n[MaxSize * 3 + 4];
        ColourRow(color, k1 - k0, colour);
        for (int j = j0; j < j1; ++j) {
            SpreadCounts(coverage + static_cast<size_t>(j) * static_cast<size_t>(cw), k0, k1, n);
            BlendBytes(target.Row(static_cast<int>(y + j)) + (x + k0) * 3, colour, n, count, bits);
        }
        return;
    }
    for (int j = j0; j < j1; ++j) {
        const int32_t* counters = coverage + static_cast<size_t>(j) * static_cast<size_t>(cw);
        uint8_t* p = target.Row(static_cast<int>(y + j)) + (x + k0) * 3;
        for (int k = k0; k < k1; ++k, p += 3) {
            const int32_t n = counters[k];
            if (n == 0) continue;
            if (n == full) {
                p[0] = static_cast<uint8_t>(v[0]);
                p[1] = static_cast<uint8_t>(v[1]);
                p[2] = static_cast<uint8_t>(v[2]);
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const int32_t d = p[c];
                p[c] = static_cast<uint8_t>(d + (((v[c] - d) * n) >> bits));
            }
        }
    }
}

void FillRows(const TPixelRows& target, TColor color) {
    if (target.Width <= 0 || target.Height <= 0) return;
    const COLORREF rgb = ColorToRGB(color);
    const uint8_t bgr[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    const size_t bytes = static_cast<size_t>(target.Width) * 3;
    uint8_t* first = target.Row(0);
    for (size_t i = 0; i < bytes; i += 3) std::memcpy(first + i, bgr, 3);
    for (int r = 1; r < target.Height; ++r) std::memcpy(target.Row(r), first, bytes);
}

std::wstring ShiftJisToUtf16(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() <= 8) {
        // A character or two: one call into a buffer that is surely large enough.
        wchar_t small[8];
        const int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), small, 8);
        return std::wstring(small, static_cast<size_t>(std::max(n, 0)));
    }
    const int n = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

std::vector<TSheetCell> SheetCells(int size) {
    std::vector<TSheetCell> cells;
    cells.reserve(95 + 63 + 47 * 188);
    for (int c = 0x20; c <= 0x7E; ++c) {
        TSheetCell cell;
        cell.X = (c - 0x20) * size / 2;
        cell.Y = 0;
        cell.Bytes[0] = static_cast<char>(c);
        cells.push_back(cell);
    }
    for (int c = 0xA1; c <= 0xDF; ++c) {
        TSheetCell cell;
        cell.X = (c - 0xA0) * size / 2;
        cell.Y = size;
        cell.Bytes[0] = static_cast<char>(c);
        cells.push_back(cell);
    }
    int n = 188;
    auto leads = [&](int from, int to) {
        for (int lead = from; lead <= to; ++lead) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                TSheetCell cell;
                cell.X = (n % SheetColumns) * size;
                cell.Y = (n / SheetColumns) * size;
                cell.Bytes[0] = static_cast<char>(lead);
                cell.Bytes[1] = static_cast<char>(trail);
                cell.Count = 2;
                cells.push_back(cell);
                ++n;
            }
        }
    };
    leads(0x81, 0x9F);
    leads(0xE0, 0xEF);
    return cells;
}

void ReplaceFileSafely(const std::wstring& target, const std::function<void(const std::wstring&)>& write) {
    UnicodeString dir = ExtractFilePath(target);
    if (dir.IsEmpty()) dir = L".";
    wchar_t temp[MAX_PATH + 1] = {};
    // Creates the empty file, so the name is ours alone.
    if (!GetTempFileNameW(dir.c_str(), L"aaf", 0, temp)) {
        const DWORD error = GetLastError();
        throw EOSError(L"Cannot create a file beside " + UnicodeString(target), error);
    }
    try {
        write(temp);
    } catch (...) {
        DeleteFileW(temp);
        throw;
    }
    if (!MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp);
        throw EOSError(L"Cannot replace " + UnicodeString(target), error);
    }
}

}  // namespace Aafont

// ---------------------------------------------------------------------------------------
// AAFont

using namespace Aafont;

AAFont::AAFont() {
    // In code page 932, the one the default face is named in on the systems it ships with.
    fontName_ = AnsiString(UnicodeString(L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF"), 932);
    Rebuild(24, 2);
}

AAFont::~AAFont() = default;

void AAFont::SetSize(int size) {
    CheckSize(size);
    Rebuild(size, shift_);
}

void AAFont::SetSupersampling(int shift) {
    CheckShift(shift);
    Rebuild(size_, shift);
}

void AAFont::SetFontName(const AnsiString& name) {
    fontName_ = name;
    ApplyFont();
}

void AAFont::SetStyle(uint32_t style) {
    style_ = style & ~(1u << fsItalic);
    ApplyFont();
}

void AAFont::Rebuild(int size, int shift) {
    // Everything new is made before anything is replaced, so a refused allocation
    // leaves the renderer as it was.
    const int s = size << shift;
    auto scratch = std::make_unique<TBitmap>();
    scratch->SetPixelFormat(pf8bit);
    scratch->SetSize(s, s);
    std::vector<int32_t> coverage(static_cast<size_t>(size) * static_cast<size_t>(size));
    std::vector<uint8_t> spread((static_cast<size_t>(size) * 3 + 4) * static_cast<size_t>(size));
    scratch_ = std::move(scratch);
    coverage_ = std::move(coverage);
    spread_ = std::move(spread);
    size_ = size;
    shift_ = shift;
    ApplyFont();
}

void AAFont::ApplyFont() {
    TCanvas* c = scratch_->Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBlack);
    TFont* f = c->Font();
    f->SetColor(clWhite);
    f->SetName(fontName_.ToUnicode());
    // A drawing font: the largest cells at the finest supersampling are 16,384 pixels tall.
    static_assert((MaxSize << MaxShift) <= kMaxDrawingFontHeight);
    f->SetDrawingHeight(size_ << shift_);  // positive: the cell height
    f->SetStyle(style_);
}

TTextMetrics AAFont::Metrics() const { return TTextMetrics{size_, Spacing, LineSpacing, TabSize}; }

TPixelRows AAFont::Rows(TBitmap* target) {
    if (!target || target->PixelFormat() != pf24bit)
        throw EInvalidGraphic(L"AAFont draws on 24-bit bitmaps only");
    TPixelRows rows;
    rows.Width = target->Width();
    rows.Height = target->Height();
    if (rows.Width > 0 && rows.Height > 0) {
        rows.First = static_cast<uint8_t*>(target->ScanLine(0));
        rows.Stride = target->BytesPerScanLine();
    } else {
        rows.Width = rows.Height = 0;
    }
    return rows;
}

void AAFont::Draw(const TPixelRows& band, int64_t bandTop, int sheetWidth, int sheetHeight, int64_t x, int64_t y,
                  std::string_view character, const UnicodeString* wide) {
    const TCellExtent cell = CellExtent(size_, x, y, sheetWidth, sheetHeight, ShadowOffset);
    if (cell.Width <= 0 || cell.Height <= 0) return;
    // Neither the cell nor its shadow reaches into the picture: nothing to count.
    const int64_t shadow = std::max(0, ShadowOffset);
    if (x + cell.Width + shadow <= 0 || y + cell.Height + shadow <= 0) return;

    TCanvas* c = scratch_->Canvas();
    const int s = size_ << shift_;
    c->FillRect(Rect(0, 0, s, s));
    if (wide)
        c->TextOut(0, 0, *wide);
    else
        c->TextOut(0, 0, ShiftJisToUtf16(character));
    const TSampleRows samples{static_cast<const uint8_t*>(scratch_->ScanLine(0)), scratch_->BytesPerScanLine(), s, s};
    const TInkRows ink = CountInk(samples, shift_, cell.Width, cell.Height, coverage_.data());
    if (ink.Empty()) return;
    if (BlendsWholeRows(shift_)) {
        // The counts laid out beside the channels once, for both passes.
        const size_t pitch = static_cast<size_t>(size_) * 3 + 4;
        SpreadCoverage(coverage_.data(), cell.Width, ink, spread_.data(), pitch);
        if (ShadowOffset != 0)
            BlendSpread(band, x + ShadowOffset, y + ShadowOffset - bandTop, cell.Width, cell.Height, spread_.data(),
                        pitch, ShadowColor, shift_, ink);
        BlendSpread(band, x, y - bandTop, cell.Width, cell.Height, spread_.data(), pitch, Color, shift_, ink);
        return;
    }
    if (ShadowOffset != 0)
        BlendCell(band, x + ShadowOffset, y + ShadowOffset - bandTop, cell.Width, cell.Height, coverage_.data(),
                  ShadowColor, shift_, ink);
    BlendCell(band, x, y - bandTop, cell.Width, cell.Height, coverage_.data(), Color, shift_, ink);
}

void AAFont::DrawChar(TBitmap* target, int x, int y, const AnsiString& character) {
    const TPixelRows rows = Rows(target);
    Draw(rows, 0, rows.Width, rows.Height, x, y, character.std());
}

void AAFont::TextOut(TBitmap* target, int x, int y, const AnsiString& text) {
    const TPixelRows rows = Rows(target);
    LayoutText(text.std(), x, y, Metrics(), [&](int64_t cx, int64_t cy, std::string_view c) {
        Draw(rows, 0, rows.Width, rows.Height, cx, cy, c);
    });
}

void AAFont::SaveCharSheet(TColor background, const AnsiString& fileName) {
    const int width = SheetColumns * size_, height = SheetRows * size_;
    TBitmapFileWriter::CheckSize(width, height);  // before any pixel is prepared
    const std::vector<TSheetCell> cells = SheetCells(size_);
    if (sheetText_.size() != cells.size()) {
        sheetText_.clear();
        sheetText_.reserve(cells.size());
        for (const TSheetCell& cell : cells) {
            const std::wstring wide = ShiftJisToUtf16(cell.Character());
            sheetText_.emplace_back(std::wstring_view(wide));
        }
    }
    const std::wstring target = fileName.ToUnicode().std();
    if (ShadowOffset < 0 || ShadowOffset >= size_) {
        // A shadow that reaches beyond the next row of cells, or upward: the whole sheet.
        TBitmap sheet;
        sheet.SetPixelFormat(pf24bit);
        sheet.SetSize(width, height);
        const TPixelRows rows = Rows(&sheet);
        FillRows(rows, background);  // the brush's fill, row by row
        for (size_t i = 0; i < cells.size(); ++i)
            Draw(rows, 0, width, height, cells[i].X, cells[i].Y, cells[i].Character(), &sheetText_[i]);
        ReplaceFileSafely(target, [&](const std::wstring& temp) { sheet.SaveToFile(temp); });
        return;
    }
    // One row of cells at a time, with the rows its shadow reaches into below: each band
    // is finished once its cells are drawn, as nothing later draws above them.
    // The band is kept bottom-up, as the file holds its rows, so each finished row of
    // cells goes to the file straight from it.
    const size_t stride = static_cast<size_t>(width) * 3;
    const int bandRows = size_ + ShadowOffset;
    std::vector<uint8_t> buffer(stride * static_cast<size_t>(bandRows));
    uint8_t* const bottom = buffer.data() + stride * static_cast<size_t>(bandRows - 1);
    const TPixelRows band{bottom, -static_cast<ptrdiff_t>(stride), width, bandRows};
    FillRows(band, background);
    ReplaceFileSafely(target, [&](const std::wstring& temp) {
        TBitmapFileWriter file(temp, width, height);
        size_t i = 0;
        for (int r = 0; r < SheetRows; ++r) {
            const int top = r * size_;
            for (; i < cells.size() && cells[i].Y == top; ++i)
                Draw(band, top, width, height, cells[i].X, cells[i].Y, cells[i].Character(), &sheetText_[i]);
            file.WriteRows(top, size_, bottom, -static_cast<ptrdiff_t>(stride));
            // The shadow reaching into the next row of cells moves up (in memory, toward the
            // end of the buffer); the rest is blank.
            std::memmove(buffer.data() + stride * static_cast<size_t>(size_), buffer.data(),
                         stride * static_cast<size_t>(ShadowOffset));
            FillRows(TPixelRows{band.Row(ShadowOffset), -static_cast<ptrdiff_t>(stride), width, size_}, background);
        }
        file.Close();
    });
}
