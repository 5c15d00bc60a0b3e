// Start-up time of the program against its floor (startup_floor.exe): both are started
// alternately from this already running watcher, which times each from CreateProcess to
// its main window shown and answering messages, then ends it. Not a test; prints figures.
//   startup_bench.exe [rounds=15] [program=..\app\Dusklatch.exe] [floor=startup_floor.exe]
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

// Milliseconds from the start of the program to its main window shown and its thread
// back in the message loop; a negative value when it did not get there.
double TimeOneStart(const std::wstring& exe) {
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const double t0 = NowMs();
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start %ls (error %lu)\n", exe.c_str(), GetLastError());
        return -1;
    }
    double took = -1;
    for (;;) {
        if (HWND h = ShownMainWindow(pi.dwProcessId)) {
            DWORD_PTR ignored = 0;
            if (SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) took = NowMs() - t0;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 0) != WAIT_TIMEOUT || NowMs() - t0 > 30000) break;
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
    const std::wstring program = argc > 2 ? Widen(argv[2]) : dir + L"\\..\\app\\Dusklatch.exe";
    const std::wstring floorExe = argc > 3 ? Widen(argv[3]) : dir + L"\\startup_floor.exe";

    // One start each first: the files are read once from disk, not in the figures.
    TimeOneStart(program);
    TimeOneStart(floorExe);

    std::vector<double> programTimes, floorTimes;
    int failed = 0;
    for (int r = 0; r < rounds; ++r) {
        // Alternating order, so neither always runs right after the other.
        const bool programFirst = r % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isProgram = (k == 0) == programFirst;
            const double t = TimeOneStart(isProgram ? program : floorExe);
            if (t < 0)
                ++failed;
            else
                (isProgram ? programTimes : floorTimes).push_back(t);
        }
    }

    const double mp = Median(programTimes), mf = Median(floorTimes);
    std::printf("rounds: %d (failed starts: %d)\n", rounds, failed);
    std::printf("program: median %7.1f ms  (%ls)\n", mp, program.c_str());
    std::printf("floor  : median %7.1f ms  (%ls)\n", mf, floorExe.c_str());
    std::printf("ratio program / floor (medians): %.2f\n", mf > 0 ? mp / mf : 0.0);
    return failed ? 1 : 0;
}
