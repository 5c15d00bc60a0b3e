#include "ProcessList.h"

#include <pdh.h>
#include <pdhmsg.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// Guards the z-order walk against a window list that changes under it.
constexpr int kMaxWindowSteps = 1 << 20;

// What the list asks of a process: enough to read its module path and to end it.
constexpr DWORD kListRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE;

// A top-level window's only parent is the desktop, so its own style says whether it is
// visible; the style is asked first because most top-level windows are hidden ones.
bool QualifyingWindow(HWND h) {
    return (GetWindowLongPtrW(h, GWL_STYLE) & WS_VISIBLE) != 0 && GetWindow(h, GW_OWNER) == nullptr;
}

// Two names have equal keys exactly when the comparison of the user's locale with case
// ignored finds them equal; the upper-case text stands in when no key can be made, as
// it does for that comparison.
std::string NameKey(const UnicodeString& name) {
    const DWORD flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const int bytes = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, name.c_str(), name.Length(), nullptr, 0,
                                    nullptr, nullptr, 0);
    if (bytes > 0) {
        std::string key(static_cast<size_t>(bytes) + 1, 'k');
        if (LCMapStringEx(LOCALE_NAME_USER_DEFAULT, flags, name.c_str(), name.Length(),
                          reinterpret_cast<LPWSTR>(key.data() + 1), bytes, nullptr, nullptr, 0) == bytes)
            return key;
    }
    const std::wstring upper = name.UpperCase().std();
    std::string key(1 + upper.size() * sizeof(wchar_t), 't');
    std::memcpy(key.data() + 1, upper.data(), upper.size() * sizeof(wchar_t));
    return key;
}

// Walks a Toolhelp snapshot; false when none could be taken or its first entry read.
template <class F>
bool WalkSnapshot(F&& visit) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof(pe);
    bool ok = Process32FirstW(snap, &pe) != FALSE;
    if (ok) {
        do {
            pe.szExeFile[MAX_PATH - 1] = L'\0';
            visit(pe);
            pe.dwSize = sizeof(pe);
        } while (Process32NextW(snap, &pe));
    }
    CloseHandle(snap);
    return ok;
}

}  // namespace

ProcessListMerger::ProcessListMerger(std::vector<ProcessEntry>& list) : list_(list) {
    for (size_t i = 0; i < list_.size(); ++i) index_.emplace(NameKey(list_[i].ImageName), i);
}

void ProcessListMerger::Add(const ProcessObservation& p) {
    if (!p.Opened && !p.Window) return;
    const auto [at, isNew] = index_.try_emplace(NameKey(p.ImageName), list_.size());
    if (isNew) list_.emplace_back();
    ProcessEntry& entry = list_[at->second];
    entry.ImageName = p.ImageName;
    entry.ProcessId = p.ProcessId;
    if (p.Window) entry.Window = p.Window;
    if (!p.Opened) return;
    entry.ProcessHandle = p.Handle;
    if (!p.ModulePath.IsEmpty()) entry.ModulePath = p.ModulePath;
}

void MergeProcess(std::vector<ProcessEntry>& list, const ProcessObservation& process) {
    ProcessListMerger(list).Add(process);
}

HWND FindProcessWindow(DWORD processId) {
    int steps = 0;
    for (HWND h = GetTopWindow(nullptr); h && steps < kMaxWindowSteps; h = GetWindow(h, GW_HWNDNEXT), ++steps) {
        if (!QualifyingWindow(h)) continue;
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == processId) return h;
    }
    return nullptr;
}

std::unordered_map<DWORD, HWND> MapProcessWindows() {
    // The desktop's top-level windows come in one z-ordered list, the order the
    // per-process walk steps through; the first qualifying window of each process is
    // kept, and the later windows of a process that has one cost no more questions.
    // The list is asked of this thread's desktop by its handle: EnumWindows may ask
    // every window once more whether it still exists, and a null desktop may also hand
    // out message-only windows.
    std::unordered_map<DWORD, HWND> map;
    const WNDENUMPROC visit = [](HWND h, LPARAM param) -> BOOL {
        auto& windows = *reinterpret_cast<std::unordered_map<DWORD, HWND>*>(param);
        DWORD pid = 0;
        if (GetWindowThreadProcessId(h, &pid) == 0 || windows.count(pid)) return TRUE;
        if (QualifyingWindow(h)) windows.emplace(pid, h);
        return TRUE;
    };
    const HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    if (!desktop || !EnumDesktopWindows(desktop, visit, reinterpret_cast<LPARAM>(&map))) {
        map.clear();
        EnumWindows(visit, reinterpret_cast<LPARAM>(&map));
    }
    return map;
}

UnicodeString ReadModulePath(HANDLE process, const UnicodeString& imageName) {
    constexpr DWORD kModules = 1024;
    std::vector<HMODULE> modules(kModules);
    DWORD needed = 0;
    if (!K32EnumProcessModules(process, modules.data(), kModules * sizeof(HMODULE), &needed) || needed == 0)
        return UnicodeString();
    const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), kModules);
    wchar_t path[1024];
    for (DWORD i = 0; i < count; ++i) {
        const DWORD len = K32GetModuleFileNameExW(process, modules[i], path, 1024);
        if (len == 0) continue;
        path[std::min<DWORD>(len, 1023)] = L'\0';
        const UnicodeString full(path);
        const int cut = full.LastDelimiter(L"\\:");
        if (SameText(full.SubString(cut + 1, full.Length()), imageName)) return full;
    }
    return UnicodeString();
}

void GetProcessList(std::vector<ProcessEntry>& list, WindowLookup lookup) {
    list.clear();
    std::unordered_map<DWORD, HWND> windows;
    if (lookup == WindowLookup::OnePass) windows = MapProcessWindows();
    auto windowOf = [&](DWORD pid) -> HWND {
        if (lookup == WindowLookup::PerProcess) return FindProcessWindow(pid);
        auto it = windows.find(pid);
        return it == windows.end() ? nullptr : it->second;
    };

    ProcessListMerger merger(list);
    WalkSnapshot([&](const PROCESSENTRY32W& pe) {
        ProcessObservation p;
        p.ImageName = pe.szExeFile;
        p.ProcessId = pe.th32ProcessID;
        HANDLE h = OpenProcess(kListRights, FALSE, pe.th32ProcessID);
        p.Opened = h != nullptr;
        p.Handle = h;
        p.Window = windowOf(pe.th32ProcessID);
        if (h) p.ModulePath = ReadModulePath(h, p.ImageName);
        merger.Add(p);
        if (h) CloseHandle(h);
    });
}

bool TakeProcessSnapshot(std::vector<SnapshotProcess>& processes) {
    processes.clear();
    const bool ok = WalkSnapshot([&](const PROCESSENTRY32W& pe) {
        processes.push_back(SnapshotProcess{UnicodeString(pe.szExeFile), pe.th32ProcessID});
    });
    if (!ok) processes.clear();
    return ok;
}

std::vector<SnapshotProcess> ListedProcesses(const std::vector<SnapshotProcess>& all,
                                             const std::function<bool(uint32_t)>& canOpen,
                                             const std::function<bool(uint32_t)>& hasWindow) {
    std::vector<SnapshotProcess> listed;
    for (const SnapshotProcess& p : all)
        if (canOpen(p.ProcessId) || hasWindow(p.ProcessId)) listed.push_back(p);
    return listed;
}

bool TakeListedProcesses(std::vector<SnapshotProcess>& processes) {
    std::vector<SnapshotProcess> all;
    if (!TakeProcessSnapshot(all)) {
        processes.clear();
        return false;
    }
    std::optional<std::unordered_map<DWORD, HWND>> windows;  // made for the first process that needs it
    processes = ListedProcesses(
        all,
        [](uint32_t pid) {
            HANDLE h = OpenProcess(kListRights, FALSE, pid);
            if (h) CloseHandle(h);
            return h != nullptr;
        },
        [&](uint32_t pid) {
            if (!windows) windows = MapProcessWindows();
            return windows->count(pid) > 0;
        });
    return true;
}

UnicodeString ProcessCounterPath(const UnicodeString& nameWithoutExt, int instance) {
    // Built by concatenation: the path's "% P" must never meet a formatter. Windows names
    // the first instance of a program without an index, the next ones "#1", "#2", ...
    const UnicodeString instanceName = instance > 0 ? nameWithoutExt + L"#" + IntToStr(instance) : nameWithoutExt;
    return UnicodeString(L"\\Process(") + instanceName + L")\\% Processor Time";
}

CpuSample GetProcessCpuUsage(const UnicodeString& nameWithoutExt, int count, int checkTimeMs) {
    CpuSample result;
    if (count <= 0) return result;
    count = std::min(count, 256);

    PDH_HQUERY query = nullptr;
    if (PdhOpenQueryW(nullptr, 0, &query) != ERROR_SUCCESS) return result;
    std::vector<PDH_HCOUNTER> counters;
    for (int i = 0; i < count; ++i) {
        PDH_HCOUNTER counter = nullptr;
        // The English path works on every display language of Windows.
        if (PdhAddEnglishCounterW(query, ProcessCounterPath(nameWithoutExt, i).c_str(), 0, &counter) ==
            ERROR_SUCCESS)
            counters.push_back(counter);
    }
    if (!counters.empty()) {
        PdhCollectQueryData(query);
        Sleep(checkTimeMs > 0 ? static_cast<DWORD>(checkTimeMs) : 0);
        PdhCollectQueryData(query);
        for (PDH_HCOUNTER counter : counters) {
            PDH_FMT_COUNTERVALUE value{};
            // Percent of one processor: a busy program on several processors exceeds 100.
            if (PdhGetFormattedCounterValue(counter, PDH_FMT_DOUBLE | PDH_FMT_NOCAP100, nullptr, &value) != ERROR_SUCCESS)
                continue;
            if (value.CStatus != PDH_CSTATUS_VALID_DATA && value.CStatus != PDH_CSTATUS_NEW_DATA) continue;
            result.Usage = result.Measured ? std::max(result.Usage, value.doubleValue) : value.doubleValue;
            result.Measured = true;
        }
    }
    PdhCloseQuery(query);
    return result;
}
