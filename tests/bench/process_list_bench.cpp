// Process-list build time: one walk over the top-level windows per list against one
// walk per process, and both against the bare walk that any list needs (the snapshot,
// opening each process and reading its module path). Not a test; prints its figures.
//   process_list_bench.exe [processes=50] [windows per process=4] [repeats=41]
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

// The value below which the given share of the values lie (nearest rank).
double Quantile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(share * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(rank, v.size() - 1)];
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
    const int repeats = Arg(argc, argv, 3, 41);

    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring helper(self, n < MAX_PATH ? n : 0);
    helper = helper.substr(0, helper.find_last_of(L"\\/")) + L"\\watch_helper.exe";

    std::vector<PROCESS_INFORMATION> children;
    for (int i = 0; i < processes; ++i) {
        std::wstring line = L"\"" + helper + L"\" " + std::to_wstring(windowsEach) + L" 900";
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

    // Each repeat times the bare walk and the one-pass list twice, mirrored (bare, list,
    // list, bare, or the other way round in the next repeat), so a load that rises or
    // falls during the repeat weighs on both alike; its ratio is the list's two times
    // over the walk's two. The per-process walk takes several times as long and only
    // sets the scale, so it is timed in five of the repeats.
    std::vector<double> onePass, bare, windowMap, perProcess, ratios;
    const int perProcessEvery = std::max(1, repeats / 5);
    size_t entries = 0;
    for (int r = 0; r < repeats; ++r) {
        double t0 = NowMs();
        MapProcessWindows();
        windowMap.push_back(NowMs() - t0);

        double listMs = 0, bareMs = 0;
        for (int k = 0; k < 4; ++k) {
            const bool listTurn = ((k == 1 || k == 2) == (r % 2 == 0));
            t0 = NowMs();
            if (listTurn) {
                GetProcessList(list, WindowLookup::OnePass);
                const double ms = NowMs() - t0;
                onePass.push_back(ms);
                listMs += ms;
            } else {
                BareWalk();
                const double ms = NowMs() - t0;
                bare.push_back(ms);
                bareMs += ms;
            }
        }
        if (bareMs > 0) ratios.push_back(listMs / bareMs);
        entries = list.size();

        if (r % perProcessEvery == 0 && perProcess.size() < 5) {
            t0 = NowMs();
            GetProcessList(list, WindowLookup::PerProcess);
            perProcess.push_back(NowMs() - t0);
        }
    }

    std::printf("helper processes started: %zu (%d windows each)\n", children.size(), windowsEach);
    std::printf("processes in snapshot: %zu, list entries: %zu, top-level windows: %d\n", snap.size(), entries,
                TopLevelWindows());
    std::printf("repeats: %d (each: bare walk and one-pass list twice, mirrored)\n", repeats);
    std::printf("bare walk    : median %8.2f ms (snapshot, open, module path)\n", Median(bare));
    std::printf("one pass     : median %8.2f ms\n", Median(onePass));
    std::printf("  of which the window map: median %8.2f ms\n", Median(windowMap));
    std::printf("per process  : median %8.2f ms (%zu timings)\n", Median(perProcess), perProcess.size());
    std::printf("ratio one-pass / bare walk: median of the repeats' ratios %.3f, "
                "interquartile range %.3f to %.3f, all %.3f to %.3f\n",
                Median(ratios), Quantile(ratios, 0.25), Quantile(ratios, 0.75), Quantile(ratios, 0.0),
                Quantile(ratios, 1.0));
    const double m = Median(onePass), b = Median(bare);
    std::printf("ratio of the medians one-pass / bare walk: %.3f\n", b > 0 ? m / b : 0.0);
    std::printf("ratio per-process / one-pass (medians): %.1f\n", m > 0 ? Median(perProcess) / m : 0.0);

    for (const PROCESS_INFORMATION& pi : children) {
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 5000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    return 0;
}
