// Doubles of the watch interfaces: a clock the test sets by hand, a scripted process
// table and a power object that only records.
#pragma once

#include "WatchInterfaces.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

// Time passes only when the test sets Tick or Time, or when Sleep is called; nothing here reads
// the real clock.
class FakeClock : public IClock {
public:
    uint32_t Tick = 0;
    TDateTime Time = 45000.5;
    WatchPoint Cursor;
    bool CursorReadable = true;
    std::set<int> KeysDown;
    std::vector<uint32_t> Sleeps;

    uint32_t TickCount() override { return Tick; }
    TDateTime Now() override { return Time; }
    // When CursorReadable is false, pos keeps whatever the caller put in it and false is returned.
    bool CursorPos(WatchPoint& pos) override {
        if (CursorReadable) pos = Cursor;
        return CursorReadable;
    }
    bool KeyDown(int vk) override { return KeysDown.count(vk) != 0; }
    // Each sleep is recorded and moves Tick forward at once, so a loop that polls TickCount while
    // sleeping sees time pass without waiting: from Tick 0, Sleep(250) twice leaves Tick 500 and
    // Sleeps {250, 250}.
    void Sleep(uint32_t ms) override {
        Sleeps.push_back(ms);
        Tick += ms;
    }
};

struct CpuCall {
    std::wstring Name;
    int Instances;
    int CheckTime;
};

class FakeProbe : public IProcessProbe {
public:
    bool SnapshotWorks = true;
    std::vector<SnapshotProcess> Processes;
    // CPU answer by name without extension (exact text); unknown names read 0, measured.
    std::function<CpuSample(const std::wstring&)> Cpu = [](const std::wstring&) { return CpuSample{0.0, true}; };
    std::vector<CpuCall> CpuCalls;
    int SnapshotCalls = 0;

    // Replaces the whole table, giving the names pids that count up from 100 in order: {a, b}
    // gives a 100 and b 101.
    void Run(std::initializer_list<const wchar_t*> names) {
        Processes.clear();
        uint32_t pid = 100;
        for (const wchar_t* n : names) Processes.push_back(SnapshotProcess{n, pid++});
    }

    // Every call counts in SnapshotCalls, failing ones included; a failing snapshot also empties
    // out.
    bool Snapshot(std::vector<SnapshotProcess>& out) override {
        ++SnapshotCalls;
        if (!SnapshotWorks) {
            out.clear();
            return false;
        }
        out = Processes;
        return true;
    }
    // Each request is recorded with its name as plain text before Cpu answers it.
    CpuSample SampleCpu(const UnicodeString& name, int instances, int checkTimeMs) override {
        CpuCalls.push_back(CpuCall{name.std(), instances, checkTimeMs});
        return Cpu(name.std());
    }
};

class RecordingPower : public IPowerActions {
public:
    std::vector<std::wstring> Calls;
    std::function<void(const UnicodeString&)> OnTaskkill;

    void ExitWindowsPrivileged(bool reboot, bool force) override {
        // Recorded as text such as "exit reboot=1 force=0", so a test compares plain strings.
        Calls.push_back(std::wstring(L"exit reboot=") + (reboot ? L"1" : L"0") + L" force=" + (force ? L"1" : L"0"));
    }
    void SuspendPrivileged() override { Calls.push_back(L"suspend"); }
    void HibernatePrivileged() override { Calls.push_back(L"hibernate"); }
    // The call is recorded before OnTaskkill runs, so the hook can react to it; the result is true
    // in every case.
    bool RunTaskkill(const UnicodeString& imageName) override {
        Calls.push_back(L"taskkill " + imageName.std());
        if (OnTaskkill) OnTaskkill(imageName);
        return true;
    }
};
