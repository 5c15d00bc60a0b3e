// Start-up time of a program against its floor (startup_floor.exe): both are started
// alternately from this already running watcher, which times each from CreateProcess to
// two points, then ends it: "shown" (the main window visible and answering a sent
// message) and "painted" (besides, no update region left in the main window or any of its
// visible children, and the window answering again). A sent message is handled before
// any WM_PAINT, so only the second point includes the first paint. Not a test; prints
// figures.
//   startup_bench.exe [rounds=15] [program=..\app\Dusklatch.exe] [floor=startup_floor.exe]
// (relative paths from this program's folder)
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

// The process's visible top-level window without owner: its main window.
HWND ShownMainWindow(DWORD pid) {
    struct Search {
        DWORD Pid;
        HWND Found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner != s->Pid || !IsWindowVisible(h) || GetWindow(h, GW_OWNER)) return TRUE;
            s->Found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

bool Answers(HWND h) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored) != 0;
}

// The window and its visible children, parents before their children.
std::vector<HWND> VisibleFamily(HWND h) {
    std::vector<HWND> family{h};
    EnumChildWindows(
        h,
        [](HWND child, LPARAM lp) -> BOOL {
            if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&family));
    return family;
}

// True while one of the windows still has something to paint. Each question goes to the
// window server, which the program being timed needs for its own painting: asked from
// the last window, which is painted last, a window still painting answers at once.
bool PaintPending(const std::vector<HWND>& family) {
    return std::any_of(family.rbegin(), family.rend(), [](HWND w) { return GetUpdateRect(w, nullptr, FALSE) != 0; });
}

// Milliseconds from the start of the program to its main window shown (and the thread
// back in the message loop) and to the window painted; negative when it did not get there.
struct StartTimes {
    double Shown = -1;
    double Painted = -1;
};

StartTimes TimeOneStart(const std::wstring& exe) {
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double t0 = NowMs();
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", exe.c_str(), GetLastError());
        return {};
    }
    StartTimes took;
    auto gone = [&] { return WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT || NowMs() - t0 > 30000; };
    HWND main = nullptr;
    for (;;) {
        if ((main = ShownMainWindow(pi.dwProcessId))) {
            if (Answers(main)) took.Shown = NowMs() - t0;
            break;
        }
        if (gone()) break;
        Sleep(1);
    }
    std::vector<HWND> family = took.Shown >= 0 ? VisibleFamily(main) : std::vector<HWND>{};
    while (took.Shown >= 0) {
        if (!PaintPending(family)) {
            // Painted as far as known: a fresh look takes in windows shown meanwhile.
            family = VisibleFamily(main);
            if (!PaintPending(family) && Answers(main) && !PaintPending(family)) {
                took.Painted = NowMs() - t0;
                break;
            }
        }
        if (gone()) break;
        Sleep(1);
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    Sleep(200);  // let the ended process's windows and desktop entries go
    return took;
}

std::wstring Widen(const char* s) {
    const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir(self, n < MAX_PATH ? n : 0);
    dir = dir.substr(0, dir.find_last_of(L"\\/"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    // A relative path is taken from this program's folder.
    auto besideMe = [&](const std::wstring& path) {
        const bool absolute =
            (path.size() > 1 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
        return absolute ? path : dir + L"\\" + path;
    };
    const std::wstring program = besideMe(argc > 2 ? Widen(argv[2]) : L"..\\app\\Dusklatch.exe");
    const std::wstring floorExe = besideMe(argc > 3 ? Widen(argv[3]) : L"startup_floor.exe");

    // One start each first: the files are read once from disk, not in the figures.
    TimeOneStart(program);
    TimeOneStart(floorExe);

    struct Series {
        std::vector<double> Shown, Painted;
    } programTimes, floorTimes;
    int failed = 0;
    for (int r = 0; r < rounds; ++r) {
        // Alternating order, so neither always runs right after the other.
        const bool programFirst = r % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isProgram = (k == 0) == programFirst;
            const StartTimes t = TimeOneStart(isProgram ? program : floorExe);
            if (t.Painted < 0) {
                ++failed;
                continue;
            }
            Series& s = isProgram ? programTimes : floorTimes;
            s.Shown.push_back(t.Shown);
            s.Painted.push_back(t.Painted);
        }
    }

    const double ps = Median(programTimes.Shown), pp = Median(programTimes.Painted);
    const double fs = Median(floorTimes.Shown), fp = Median(floorTimes.Painted);
    std::printf("rounds: %d (failed starts: %d)\n", rounds, failed);
    std::printf("          shown     painted   (medians)\n");
    std::printf("program: %7.1f ms %7.1f ms  (%ls)\n", ps, pp, program.c_str());
    std::printf("floor  : %7.1f ms %7.1f ms  (%ls)\n", fs, fp, floorExe.c_str());
    std::vector<double> programGap, floorGap;
    for (size_t i = 0; i < programTimes.Shown.size(); ++i)
        programGap.push_back(programTimes.Painted[i] - programTimes.Shown[i]);
    for (size_t i = 0; i < floorTimes.Shown.size(); ++i)
        floorGap.push_back(floorTimes.Painted[i] - floorTimes.Shown[i]);
    std::printf("painted after shown (medians): program %.1f ms, floor %.1f ms\n", Median(programGap),
                Median(floorGap));
    std::printf("ratio program / floor (medians): shown %.2f, painted %.2f\n", fs > 0 ? ps / fs : 0.0,
                fp > 0 ? pp / fp : 0.0);
    return failed ? 1 : 0;
}
