// The running programs: the per-name process list of the picker, the raw snapshot the
// watch decides presence from, and CPU sampling through PDH.
#pragma once

#include "WatchInterfaces.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// One running image name of the process list.
struct ProcessEntry {
    UnicodeString ImageName;   // as the last process seen with that name reports it
    UnicodeString ModulePath;  // full path of the executable module; empty when not read
    uint32_t ProcessId = 0;    // the last process seen with this name
    HWND Window = nullptr;     // first visible top-level window without owner, else 0
    // The handle the last opened process was examined with. It is closed before the walk
    // moves on, so it identifies, it does not open anything.
    HANDLE ProcessHandle = nullptr;
};

// One process as the list walk saw it.
struct ProcessObservation {
    UnicodeString ImageName;
    uint32_t ProcessId = 0;
    bool Opened = false;
    HANDLE Handle = nullptr;
    HWND Window = nullptr;
    UnicodeString ModulePath;  // empty when no module of that name was read
};

// Folds observed processes into a list: one entry per image name ignoring case, the
// later process supplying name, id and (when it has one) window; a process that could
// not be opened is listed only through its window. Finds an entry by the name's sort
// key, so a list of many names is not searched once per process.
class ProcessListMerger {
public:
    explicit ProcessListMerger(std::vector<ProcessEntry>& list);
    void Add(const ProcessObservation& process);

private:
    std::vector<ProcessEntry>& list_;
    std::unordered_map<std::string, size_t> index_;  // name's sort key -> entry
};

// One process folded into the list as above.
void MergeProcess(std::vector<ProcessEntry>& list, const ProcessObservation& process);

enum class WindowLookup {
    OnePass,     // one walk over the top-level windows per list
    PerProcess,  // one walk per process (the old way, kept for comparison)
};

// Empties the list and fills it from a Toolhelp snapshot (empty when none can be taken).
void GetProcessList(std::vector<ProcessEntry>& list, WindowLookup lookup = WindowLookup::OnePass);

// First visible top-level window without owner of the process, in z-order; 0 if none.
HWND FindProcessWindow(DWORD processId);
// The same for every process at once: process id -> its first qualifying window.
std::unordered_map<DWORD, HWND> MapProcessWindows();

// Full path of the process's module whose file name equals imageName ignoring case.
UnicodeString ReadModulePath(HANDLE process, const UnicodeString& imageName);

// Image name and id of every process; false when no snapshot could be taken.
bool TakeProcessSnapshot(std::vector<SnapshotProcess>& processes);

// The processes the list shows, in snapshot order: those this program can open with the
// list's rights, and the others (of other users, services, higher rights) only when they
// have a qualifying window. hasWindow is asked only for processes that cannot be opened.
std::vector<SnapshotProcess> ListedProcesses(const std::vector<SnapshotProcess>& all,
                                             const std::function<bool(uint32_t)>& canOpen,
                                             const std::function<bool(uint32_t)>& hasWindow);
// The snapshot through that rule, on this machine: what the watch counts as running.
bool TakeListedProcesses(std::vector<SnapshotProcess>& processes);

// Counter path of one instance: \Process(<name>)\% Processor Time for the first,
// \Process(<name>#<instance>)\% Processor Time for the later ones.
UnicodeString ProcessCounterPath(const UnicodeString& nameWithoutExt, int instance);

// Largest "% Processor Time" over instances 0..count-1 of the name, measured over
// checkTimeMs (count is capped at 256). Measured is false when no counter was read.
CpuSample GetProcessCpuUsage(const UnicodeString& nameWithoutExt, int count, int checkTimeMs);
