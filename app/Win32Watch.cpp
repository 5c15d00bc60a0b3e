#include "Win32Watch.h"

#include "ProcessList.h"
#include "SysUtils.h"
#include "Win32Api.h"

#include <vector>

uint32_t Win32Clock::TickCount() { return GetTickCount(); }

TDateTime Win32Clock::Now() { return ::Now(); }

bool Win32Clock::CursorPos(WatchPoint& pos) {
    POINT p;
    if (!GetCursorPos(&p)) return false;
    pos.X = p.x;
    pos.Y = p.y;
    return true;
}

bool Win32Clock::KeyDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

void Win32Clock::Sleep(uint32_t ms) { ::Sleep(ms); }

bool Win32ProcessProbe::Snapshot(std::vector<SnapshotProcess>& processes) { return TakeListedProcesses(processes); }

CpuSample Win32ProcessProbe::SampleCpu(const UnicodeString& nameWithoutExt, int instances, int checkTimeMs) {
    return GetProcessCpuUsage(nameWithoutExt, instances, checkTimeMs);
}

bool EnableShutdownPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
    TOKEN_PRIVILEGES tp{};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    bool ok = LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &tp.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return ok;
}

namespace {

// SetSuspendState lives in powrprof.dll; loaded on use so the program links nothing extra.
void SetSuspendStateAtRunTime(bool hibernate, bool force, bool disableWakeEvent) {
    using SetSuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
    HMODULE lib = LoadSystemLibrary(L"powrprof.dll");
    if (!lib) return;
    auto fn = reinterpret_cast<SetSuspendStateFn>(GetProcAddress(lib, "SetSuspendState"));
    if (fn) fn(hibernate, force, disableWakeEvent);
    FreeLibrary(lib);
}

}  // namespace

void Win32PowerActions::ExitWindowsPrivileged(bool reboot, bool force) {
    EnableShutdownPrivilege();
    UINT flags = reboot ? EWX_REBOOT : EWX_POWEROFF;
    if (force) flags |= EWX_FORCE;
    ExitWindowsEx(flags, 0);
}

void Win32PowerActions::SuspendPrivileged() {
    EnableShutdownPrivilege();
    SetSuspendStateAtRunTime(false, false, false);
}

void Win32PowerActions::HibernatePrivileged() {
    EnableShutdownPrivilege();
    SetSuspendStateAtRunTime(true, true, false);
}

bool Win32PowerActions::RunTaskkill(const UnicodeString& imageName) { return ::RunTaskkill(imageName); }

UnicodeString TaskkillCommandLine(const UnicodeString& systemDirectory, const UnicodeString& imageName) {
    if (imageName.IsEmpty() || systemDirectory.IsEmpty()) return UnicodeString();
    for (int i = 1; i <= imageName.Length(); ++i) {
        const wchar_t c = imageName[i];
        // A quote would end the argument early; control characters have no place in a file name.
        if (c == L'"' || c < 0x20) return UnicodeString();
    }
    UnicodeString dir = systemDirectory;
    if (dir[dir.Length()] == L'\\') dir = dir.SubString(1, dir.Length() - 1);
    const UnicodeString line = L"\"" + dir + L"\\taskkill.exe\" /F /IM \"" + imageName + L"\"";
    if (line.Length() >= 32767) return UnicodeString();
    return line;
}

bool RunTaskkill(const UnicodeString& imageName, uint32_t timeoutMs) {
    const UnicodeString dir = SystemDirectory();
    const UnicodeString line = TaskkillCommandLine(dir, imageName);
    if (line.IsEmpty()) return false;
    const UnicodeString exe = dir + L"\\taskkill.exe";

    // CreateProcessW may write into the command line buffer.
    std::vector<wchar_t> buffer(line.c_str(), line.c_str() + line.Length() + 1);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, dir.c_str(),
                        &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    const DWORD wait = WaitForSingleObject(pi.hProcess, timeoutMs);
    CloseHandle(pi.hProcess);
    return wait == WAIT_OBJECT_0;
}
