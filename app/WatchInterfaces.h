// The small interfaces the watch engine talks through. The real ones call Win32
// (Win32Watch.h); tests put their own in place, so no test can reach the power calls.
// Message boxes stay with the form: the engine hands texts back or to a callback.
#pragma once

#include "System.h"
#include "SysUtils.h"

#include <windows.h>  // virtual-key codes of KeyDown

#include <cstdint>
#include <vector>

// A cursor position in screen coordinates.
struct WatchPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const WatchPoint&, const WatchPoint&) = default;
};

// One process of a Toolhelp snapshot.
struct SnapshotProcess {
    UnicodeString ImageName;  // as the snapshot reports it, e.g. notepad.exe
    uint32_t ProcessId = 0;
};

// Result of one CPU measurement: Measured is false when no counter could be read,
// which the watch must treat as "busy", never as "idle".
struct CpuSample {
    double Usage = 0.0;
    bool Measured = false;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual uint32_t TickCount() = 0;          // milliseconds, wraps at 2^32
    virtual TDateTime Now() = 0;               // local wall-clock time
    virtual bool CursorPos(WatchPoint& pos) = 0;  // false when the position cannot be read
    virtual bool KeyDown(int virtualKey) = 0;  // high bit of the asynchronous key state
    virtual void Sleep(uint32_t ms) = 0;
};

class IProcessProbe {
public:
    virtual ~IProcessProbe() = default;
    // Every running process the process list would show (other users' processes only
    // through a visible window); false when no snapshot could be taken.
    virtual bool Snapshot(std::vector<SnapshotProcess>& processes) = 0;
    // CPU usage of instances 0..instances-1 of a name without its extension,
    // measured over checkTimeMs.
    virtual CpuSample SampleCpu(const UnicodeString& nameWithoutExt, int instances, int checkTimeMs) = 0;
};

class IPowerActions {
public:
    virtual ~IPowerActions() = default;
    // Shutdown privilege, then ExitWindowsEx with EWX_REBOOT or EWX_POWEROFF (+EWX_FORCE).
    virtual void ExitWindowsPrivileged(bool reboot, bool force) = 0;
    // Shutdown privilege, then SetSuspendState(false, false, false).
    virtual void SuspendPrivileged() = 0;
    // Shutdown privilege, then SetSuspendState(true, true, false).
    virtual void HibernatePrivileged() = 0;
    // One hidden run of "taskkill /F /IM <imageName>", waited for with a time-out.
    virtual bool RunTaskkill(const UnicodeString& imageName) = 0;
};
