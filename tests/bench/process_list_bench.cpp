// Process-list build time: one walk over the top-level windows per list against one
// walk per process, and both against the bare walk that any list needs (the snapshot,
// opening each process and reading its module path). Not a test; prints its figures.
//   process_list_bench.exe [processes=50] [windows per process=4] [repeats=20]
#include "ProcessList.h"

#include "BenchClock.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::NowMs;

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

int TopLevelWindows() {
    int n = 0;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) ++n;
    return n;
}

// The floor of the list: the snapshot walk with the open and the module path of every
// process, no windows and no merging. Returns the number of paths read.
int BareWalk() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 0;
    int paths = 0;
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof(pe);
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE,
                               pe.th32ProcessID);
        if (h) {
            if (!ReadModulePath(h, pe.szExeFile).IsEmpty()) ++paths;
            CloseHandle(h);
        }
        pe.dwSize = sizeof(pe);
    }
    CloseHandle(snap);
    return paths;
}

int Arg(int argc, char** argv, int i, int fallback) {
    return i < argc ? std::max(1, std::atoi(argv[i])) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int processes = Arg(argc, argv, 1, 50);
    const int windowsEach = Arg(argc, argv, 2, 4);
    const int repeats = Arg(argc, argv, 3, 20);

    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring helper(self, n < MAX_PATH ? n : 0);
    helper = helper.substr(0, helper.find_last_of(L"\\/")) + L"\\watch_helper.exe";

    std::vector<PROCESS_INFORMATION> children;
    for (int i = 0; i < processes; ++i) {
        std::wstring line = L"\"" + helper + L"\" " + std::to_wstring(windowsEach) + L" 600";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(helper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            std::fprintf(stderr, "cannot start %ls (error %lu)\n", helper.c_str(), GetLastError());
            break;
        }
        children.push_back(pi);
    }
    for (const PROCESS_INFORMATION& pi : children) WaitForInputIdle(pi.hProcess, 20000);
    // Every helper shows its windows before the clock starts.
    const DWORD waitStart = GetTickCount();
    for (;;) {
        const auto map = MapProcessWindows();
        int ready = 0;
        for (const PROCESS_INFORMATION& pi : children) ready += map.count(pi.dwProcessId) ? 1 : 0;
        if (ready == static_cast<int>(children.size()) || GetTickCount() - waitStart > 60000) break;
        Sleep(100);
    }

    std::vector<SnapshotProcess> snap;
    TakeProcessSnapshot(snap);
    std::vector<ProcessEntry> list;
    GetProcessList(list);  // warm-up
    GetProcessList(list, WindowLookup::PerProcess);

    BareWalk();

    std::vector<double> onePass, perProcess, windowMap, bare;
    size_t entries = 0;
    for (int r = 0; r < repeats; ++r) {
        double t0 = NowMs();
        MapProcessWindows();
        windowMap.push_back(NowMs() - t0);
        // The one-pass list and the bare walk back to back, in turn first.
        for (int k = 0; k < 2; ++k) {
            t0 = NowMs();
            if ((k == 0) == (r % 2 == 0)) {
                GetProcessList(list, WindowLookup::OnePass);
                onePass.push_back(NowMs() - t0);
            } else {
                BareWalk();
                bare.push_back(NowMs() - t0);
            }
        }
        entries = list.size();
        t0 = NowMs();
        GetProcessList(list, WindowLookup::PerProcess);
        perProcess.push_back(NowMs() - t0);
    }

    std::printf("helper processes started: %zu (%d windows each)\n", children.size(), windowsEach);
    std::printf("processes in snapshot: %zu, list entries: %zu, top-level windows: %d\n", snap.size(), entries,
                TopLevelWindows());
    std::printf("repeats: %d\n", repeats);
    std::printf("bare walk    : median %8.2f ms, mean %8.2f ms (snapshot, open, module path)\n", Median(bare),
                Mean(bare));
    std::printf("one pass     : median %8.2f ms, mean %8.2f ms\n", Median(onePass), Mean(onePass));
    std::printf("  of which the window map: median %8.2f ms\n", Median(windowMap));
    std::printf("per process  : median %8.2f ms, mean %8.2f ms\n", Median(perProcess), Mean(perProcess));
    const double m = Median(onePass), b = Median(bare);
    // Each repeat measures the two back to back, so its ratio is not swayed by the load
    // that other programs put on the machine over the whole run.
    std::vector<double> pairRatios;
    for (size_t i = 0; i < onePass.size() && i < bare.size(); ++i)
        if (bare[i] > 0) pairRatios.push_back(onePass[i] / bare[i]);
    std::printf("ratio one-pass / bare walk (medians): %.2f, median of the repeats' ratios: %.2f\n",
                b > 0 ? m / b : 0.0, Median(pairRatios));
    std::printf("ratio per-process / one-pass (medians): %.1f\n", m > 0 ? Median(perProcess) / m : 0.0);

    for (const PROCESS_INFORMATION& pi : children) {
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return 0;
}
