// Memory a large picture costs when a TImageControl loads and shows it, against the size
// of its pixels at 32 bits: a 12000 x 9000 JPEG (what a phone's 108 MP mode takes), a
// 40000 x 1200 PNG panorama and an 8192 x 8192 PNG with transparent parts, each made here
// with GDI+ into the temporary folder and removed at the end. Every load runs in a fresh
// child process (this program again, with --load), so the measurements never mix; the
// child reports its peak working set over its footprint before the load (the form, the
// control and GDI+ started). Not a test; prints its figures.
//   picture_memory_bench.exe [runs=5]
#include "BenchClock.h"
#include "BenchViewer.h"
#include "Forms.h"
#include "GdiPlus.h"
#include "ImageControl.h"

#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::NowMs;
using namespace Gdiplus::DllExports;

constexpr double kMB = 1024.0 * 1024.0;

PROCESS_MEMORY_COUNTERS_EX Memory() {
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof(m);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof(m));
    return m;
}

// The child: loads the file into a shown TImageControl and prints one line of figures.
int LoadOne(const std::wstring& file) {
    const auto [form, view] = bench::ShowFittingViewer();
    Application->ProcessMessages();
    GdiplusReady();
    const PROCESS_MEMORY_COUNTERS_EX before = Memory();
    const double t0 = NowMs();
    const bool loaded = view->LoadFromFile(UnicodeString(file.c_str()));
    view->Repaint();
    Application->ProcessMessages();
    const double took = NowMs() - t0;
    const PROCESS_MEMORY_COUNTERS_EX after = Memory();
    if (!loaded) {
        std::printf("failed %s\n", view->LastError().ToUtf8().c_str());
        return 1;
    }
    std::printf("ok %d %d %zu %zu %zu %zu %.1f\n", view->Picture()->Width(), view->Picture()->Height(),
                before.WorkingSetSize, before.PeakWorkingSetSize, after.PeakWorkingSetSize, after.WorkingSetSize,
                took);
    std::fflush(stdout);
    delete form;
    return 0;
}

struct Figures {
    bool Ok = false;
    int Width = 0, Height = 0;
    double Footprint = 0, PeakBefore = 0, Peak = 0, Kept = 0, Ms = 0;
    std::string Text;  // what the child said
};

Figures RunChild(const std::wstring& self, const std::wstring& file) {
    Figures f;
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return f;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + self + L"\" --load \"" + file + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        f.Text = "cannot start the child";
        return f;
    }
    // Until the child closes its end: it ends, or is ended after ten minutes.
    char buffer[4096];
    DWORD got = 0;
    const double t0 = NowMs();
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        f.Text.append(buffer, got);
        if (NowMs() - t0 > 600000) break;
    }
    if (WaitForSingleObject(pi.hProcess, 10000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    CloseHandle(readEnd);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    size_t footprint = 0, peakBefore = 0, peak = 0, kept = 0;
    const size_t at = f.Text.find("ok ");
    if (at != std::string::npos &&
        std::sscanf(f.Text.c_str() + at, "ok %d %d %zu %zu %zu %zu %lf", &f.Width, &f.Height, &footprint, &peakBefore,
                    &peak, &kept, &f.Ms) == 7) {
        f.Ok = true;
        f.Footprint = footprint / kMB;
        f.PeakBefore = peakBefore / kMB;
        f.Peak = peak / kMB;
        f.Kept = kept / kMB;
    }
    return f;
}

// GDI+'s encoder for a MIME type.
bool EncoderFor(const wchar_t* mime, CLSID& clsid) {
    UINT count = 0, bytes = 0;
    if (GdipGetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
    std::vector<uint8_t> buffer(bytes);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(codecs[i].MimeType, mime) == 0) {
            clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

// Small, repeatable noise, as a sensor's grain.
uint32_t Noise(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A picture with gradients and bands, and a sensor's grain of up to `grain` levels, written
// by GDI+ in the format of mime. alpha: a disc that fades out towards its edge, the rest
// transparent.
bool MakePicture(const std::wstring& file, int width, int height, const wchar_t* mime, bool alpha, uint32_t grain) {
    CLSID encoder;
    if (!EncoderFor(mime, encoder)) return false;
    const Gdiplus::PixelFormat format = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    TGdipBitmap picture;
    if (GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, picture.Put()) != Gdiplus::Ok) return false;
    const int band = 256;
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        const Gdiplus::GpRect r{0, top, width, rows};
        Gdiplus::BitmapData d{};
        if (GdipBitmapLockBits(picture, &r, Gdiplus::ImageLockModeWrite, format, &d) != Gdiplus::Ok) return false;
        for (int y = 0; y < rows; ++y) {
            auto* row = static_cast<uint8_t*>(d.Scan0) + static_cast<ptrdiff_t>(y) * d.Stride;
            const int py = top + y;
            for (int x = 0; x < width; ++x) {
                const uint32_t n = grain ? Noise(x, py) % grain : 0;
                const uint8_t b = static_cast<uint8_t>((x * 255 / width + n) & 0xFF);
                const uint8_t g = static_cast<uint8_t>((py * 255 / height + ((x / 64) % 2) * 24 + n) & 0xFF);
                const uint8_t red = static_cast<uint8_t>(((x ^ py) / 16 % 128 + n) & 0xFF);
                if (alpha) {
                    const double dx = (x - width / 2.0) / (width / 2.0), dy = (py - height / 2.0) / (height / 2.0);
                    const double d2 = dx * dx + dy * dy;
                    row[4 * x] = b;
                    row[4 * x + 1] = g;
                    row[4 * x + 2] = red;
                    row[4 * x + 3] = static_cast<uint8_t>(d2 >= 1 ? 0 : 255 * (1 - d2));
                } else {
                    row[3 * x] = b;
                    row[3 * x + 1] = g;
                    row[3 * x + 2] = red;
                }
            }
        }
        GdipBitmapUnlockBits(picture, &d);
    }
    return GdipSaveImageToFile(picture, file.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

double FileMB(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &a)) return 0;
    return (static_cast<uint64_t>(a.nFileSizeHigh) << 32 | a.nFileSizeLow) / kMB;
}

struct Picture {
    const char* What;
    const wchar_t* Name;
    int Width, Height;
    const wchar_t* Mime;
    bool Alpha;
    uint32_t Grain;
};

}  // namespace

int main(int argc, char** argv) {
    wchar_t selfPath[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, selfPath, MAX_PATH);
    const std::wstring self(selfPath, n < MAX_PATH ? n : 0);
    if (argc > 2 && std::strcmp(argv[1], "--load") == 0) {
        int count = 0;
        LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
        const std::wstring file = wide && count > 2 ? wide[2] : L"";
        LocalFree(wide);
        return LoadOne(file);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!GdiplusReady()) {
        std::fprintf(stderr, "GDI+ is not available\n");
        return 1;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const Picture pictures[] = {
        {"JPEG 12000 x 9000 (108 MP)", L"picture_memory_bench_photo.jpg", 12000, 9000, L"image/jpeg", false, 16},
        {"PNG 40000 x 1200 (panorama)", L"picture_memory_bench_panorama.png", 40000, 1200, L"image/png", false, 16},
        // Flat colours compress to little, as drawings and screenshots do.
        {"PNG 8192 x 8192 with transparency", L"picture_memory_bench_alpha.png", 8192, 8192, L"image/png", true, 0},
    };
    int failures = 0;
    for (const Picture& p : pictures) {
        const std::wstring file = std::wstring(temp) + p.Name;
        if (!MakePicture(file, p.Width, p.Height, p.Mime, p.Alpha, p.Grain)) {
            std::printf("%s: cannot make the picture\n", p.What);
            ++failures;
            continue;
        }
        const double pixelsMB = 4.0 * p.Width * p.Height / kMB;
        std::printf("%s: file %.1f MB, 32-bit pixels %.1f MB; %d runs, each in a fresh process\n", p.What,
                    FileMB(file), pixelsMB, runs);
        std::printf("run   footprint   peak working set   over footprint   ratio   kept     load+paint\n");
        std::vector<double> over, ratio, kept, ms;
        for (int r = 0; r < runs; ++r) {
            const Figures f = RunChild(self, file);
            if (!f.Ok) {
                std::printf("%3d   failed: %s\n", r + 1, f.Text.c_str());
                ++failures;
                continue;
            }
            // The peak before the load counts too when it was higher than the footprint.
            const double o = f.Peak - f.Footprint;
            over.push_back(o);
            ratio.push_back(o / pixelsMB);
            kept.push_back(f.Kept - f.Footprint);
            ms.push_back(f.Ms);
            std::printf("%3d   %6.1f MB   %8.1f MB        %8.1f MB      %.2f    %6.1f MB %8.0f ms\n", r + 1,
                        f.Footprint, f.Peak, o, o / pixelsMB, f.Kept - f.Footprint, f.Ms);
        }
        if (!over.empty())
            std::printf("median: %.1f MB over the footprint, ratio %.2f to the 32-bit pixels (goal: at most 2.5); "
                        "%.1f MB kept; %.0f ms\n\n",
                        Median(over), Median(ratio), Median(kept), Median(ms));
        DeleteFileW(file.c_str());
    }
    return failures ? 1 : 0;
}
