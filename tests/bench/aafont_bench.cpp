// AAFont glyph sheet against its unavoidable part: the whole SaveCharSheet (every cell
// drawn at scratch size, counted, blended, the file written) next to the same number of
// bare scratch-size text draws (fill and TextOut on the 8-bit scratch, nothing else).
// Not a test; prints its figures. Runs alternate so both see the same machine state.
//   aafont_bench.exe [runs=15] [size=24] [shift=2]
#include "AAFont.h"
#include "BenchClock.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::NowMs;

int Arg(int argc, char** argv, int i, int fallback) { return i < argc ? std::atoi(argv[i]) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, Arg(argc, argv, 1, 15));
    const int size = Arg(argc, argv, 2, 24);
    const int shift = Arg(argc, argv, 3, 2);

    wchar_t tempDir[MAX_PATH];
    GetTempPathW(MAX_PATH, tempDir);
    const std::wstring sheetFile = std::wstring(tempDir) + L"aafont_bench_sheet.bmp";
    const AnsiString sheetName{UnicodeString(sheetFile)};

    AAFont font;
    try {
        font.SetSize(size);
        font.SetSupersampling(shift);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%ls\n", e.Message().c_str());
        return 2;
    }

    // The bare draws: a scratch bitmap made as the renderer makes its own, and the
    // sheet's characters already in UTF-16.
    const int s = size << shift;
    TBitmap scratch;
    scratch.SetPixelFormat(pf8bit);
    scratch.SetSize(s, s);
    TCanvas* c = scratch.Canvas();
    c->Brush()->SetColor(clBlack);
    c->Font()->Assign(*font.ScratchBitmap()->Canvas()->Font());
    std::vector<UnicodeString> characters;
    for (const Aafont::TSheetCell& cell : Aafont::SheetCells(size))
        characters.emplace_back(Aafont::ShiftJisToUtf16(cell.Character()));

    std::printf("AAFont sheet: size %d, shift %d, %zu characters, scratch %d x %d, %d runs\n", size, shift,
                characters.size(), s, s, runs);
    std::printf("%6s %14s %16s %8s\n", "run", "sheet ms", "bare draws ms", "ratio");
    std::vector<double> sheetMs, drawMs, ratios;
    for (int r = 0; r < runs; ++r) {
        double t0 = NowMs();
        font.SaveCharSheet(clWhite, sheetName);
        const double sheet = NowMs() - t0;

        t0 = NowMs();
        for (const UnicodeString& ch : characters) {
            c->FillRect(Rect(0, 0, s, s));
            c->TextOut(0, 0, ch);
        }
        GdiFlush();
        const double draws = NowMs() - t0;

        sheetMs.push_back(sheet);
        drawMs.push_back(draws);
        ratios.push_back(sheet / draws);
        std::printf("%6d %14.1f %16.1f %8.2f\n", r + 1, sheet, draws, sheet / draws);
    }
    DeleteFileW(sheetFile.c_str());
    const double ms = Median(sheetMs), md = Median(drawMs);
    std::printf("median %14.1f %16.1f %8.2f   (goal: at most 1.50)\n", ms, md, ms / md);
    std::printf("median of the runs' ratios %.2f\n", Median(ratios));
    return 0;
}
