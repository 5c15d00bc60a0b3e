// The real back ends of the watch interfaces. Tests never construct Win32PowerActions.
#pragma once

#include "WatchInterfaces.h"

#include <cstdint>

class Win32Clock : public IClock {
public:
    uint32_t TickCount() override;
    TDateTime Now() override;
    bool CursorPos(WatchPoint& pos) override;
    bool KeyDown(int virtualKey) override;
    void Sleep(uint32_t ms) override;
};

class Win32ProcessProbe : public IProcessProbe {
public:
    bool Snapshot(std::vector<SnapshotProcess>& processes) override;
    CpuSample SampleCpu(const UnicodeString& nameWithoutExt, int instances, int checkTimeMs) override;
};

class Win32PowerActions : public IPowerActions {
public:
    void ExitWindowsPrivileged(bool reboot, bool force) override;
    void SuspendPrivileged() override;
    void HibernatePrivileged() override;
    bool RunTaskkill(const UnicodeString& imageName) override;
};

// Enables SeShutdownPrivilege in the process token; false when it could not be enabled.
bool EnableShutdownPrivilege();

// Command line of one taskkill run: the tool by its full path, the image name quoted as
// one argument. Empty when the name could not be passed safely (empty, a quote or a
// control character) or the path is too long.
UnicodeString TaskkillCommandLine(const UnicodeString& systemDirectory, const UnicodeString& imageName);

// Starts "<system dir>\taskkill.exe /F /IM "<imageName>"" without a window and waits for
// it up to timeoutMs. True when the tool ran and ended within the time-out.
bool RunTaskkill(const UnicodeString& imageName, uint32_t timeoutMs = 5000);
