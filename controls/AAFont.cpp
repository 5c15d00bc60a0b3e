#include "AAFont.h"

#include "SysUtils.h"

#include <windows.h>

#include <algorithm>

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
    const int64_t advance = static_cast<int64_t>(m.Size) + m.Spacing;
    int64_t cx = x, cy = y;
    for (size_t i = 0; i < text.size(); ++i) {
        switch (ClassifyByte(static_cast<uint8_t>(text[i]))) {
        case TByteKind::Lead:
            if (i + 1 >= text.size()) {
                // The trail byte would be read one past the end of the string.
                const int64_t index = static_cast<int64_t>(i) + 2;
                throw ERangeError(L"Range check error: index " + IntToStr(index) + L" outside 1.." +
                                  IntToStr(static_cast<int64_t>(text.size())));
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
            cx += advance * m.TabSize / 2;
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

void CountInk(const TSampleRows& scratch, int shift, int cw, int ch, int32_t* coverage) {
    if (cw <= 0 || ch <= 0) return;
    std::fill(coverage, coverage + static_cast<size_t>(cw) * static_cast<size_t>(ch), 0);
    const int sub = 1 << shift;
    // Never read past the scratch rows, whatever the caller asks for.
    const int kEnd = std::min(cw, scratch.Width >> shift);
    const int jEnd = std::min(ch, scratch.Height >> shift);
    for (int j = 0; j < jEnd; ++j) {
        int32_t* counters = coverage + static_cast<size_t>(j) * static_cast<size_t>(cw);
        for (int r = j << shift, end = r + sub; r < end; ++r) {
            const uint8_t* p = scratch.Row(r);
            for (int k = 0; k < kEnd; ++k) {
                int32_t n = 0;
                for (int s = 0; s < sub; ++s) n += p[s] != 0;
                counters[k] += n;
                p += sub;
            }
        }
    }
}

void BlendCell(const TPixelRows& target, int64_t x, int64_t y, int cw, int ch, const int32_t* coverage,
               TColor color, int shift) {
    if (cw <= 0 || ch <= 0) return;
    const COLORREF rgb = ColorToRGB(color);
    const int32_t v[3] = {GetBValue(rgb), GetGValue(rgb), GetRValue(rgb)};
    const int bits = 2 * shift;
    // Cut the cell to the target on every side; nothing outside its pixels is touched.
    const int k0 = static_cast<int>(std::clamp<int64_t>(-x, 0, cw));
    const int k1 = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(target.Width) - x, 0, cw));
    const int j0 = static_cast<int>(std::clamp<int64_t>(-y, 0, ch));
    const int j1 = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(target.Height) - y, 0, ch));
    for (int j = j0; j < j1; ++j) {
        const int32_t* counters = coverage + static_cast<size_t>(j) * static_cast<size_t>(cw);
        uint8_t* p = target.Row(static_cast<int>(y + j)) + (x + k0) * 3;
        for (int k = k0; k < k1; ++k, p += 3) {
            const int32_t n = counters[k];
            if (n == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const int32_t d = p[c];
                p[c] = static_cast<uint8_t>(d + (((v[c] - d) * n) >> bits));
            }
        }
    }
}

std::wstring ShiftJisToUtf16(std::string_view bytes) {
    if (bytes.empty()) return {};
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
