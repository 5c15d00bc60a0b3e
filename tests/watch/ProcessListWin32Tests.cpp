// Against the real system (Wine in the build): the helper program is copied under
// names of the test's choosing, started, inspected and ended by the test itself.
#include "Actions.h"
#include "ProcessList.h"
#include "Win32Watch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n < MAX_PATH ? n : 0);
    return s.substr(0, s.find_last_of(L"\\/"));
}

std::wstring HelperPath() { return ExeDir() + L"\\watch_helper.exe"; }

std::wstring Unique(const wchar_t* stem) { return stem + std::to_wstring(GetCurrentProcessId()); }

// The bound only ends a wait that will never succeed: a loaded machine may take seconds
// to start a helper and show its windows.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms = 30000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Sleep(50);
    }
    return true;
}

class TempDir {
public:
    explicit TempDir(const std::wstring& name) {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        path_ = std::wstring(tmp) + name;
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempDir() {
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    // A copy of the helper under the given file name.
    std::wstring Helper(const std::wstring& fileName) {
        const std::wstring target = path_ + L"\\" + fileName;
        if (!CopyFileW(HelperPath().c_str(), target.c_str(), FALSE)) return std::wstring();
        files_.push_back(target);
        return target;
    }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

// A helper process the test started; ended by the test when still running.
class Child {
public:
    Child(const std::wstring& exe, int windows, int seconds = 60)
        : Child(exe, std::to_wstring(windows) + L" " + std::to_wstring(seconds), windows) {}
    // Started with the given arguments; shows the given number of its own windows.
    Child(const std::wstring& exe, const std::wstring& arguments, int windows) : windows_(windows) {
        std::wstring line = L"\"" + exe + L"\" " + arguments;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            CloseHandle(pi.hThread);
            handle_ = pi.hProcess;
            pid_ = pi.dwProcessId;
            WaitForInputIdle(handle_, 10000);
        }
    }
    ~Child() {
        if (!handle_) return;
        if (Running()) {
            TerminateProcess(handle_, 0);
            WaitForSingleObject(handle_, 5000);
        }
        CloseHandle(handle_);
    }
    bool Started() const { return handle_ != nullptr; }
    bool Running() const { return handle_ && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }
    bool EndsWithin(DWORD ms) const { return WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0; }
    DWORD Pid() const { return pid_; }
    // Waits until every window the helper makes is shown. Its first window alone is not
    // enough: one made later goes on top and changes which window comes first.
    bool ShowsAllItsWindows() const {
        return WaitUntil([&] { return windows_ > 0 && QualifyingWindows() == windows_; });
    }

private:
    int QualifyingWindows() const {
        int n = 0;
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            if (pid == pid_ && !GetWindow(h, GW_OWNER) && IsWindowVisible(h)) ++n;
        }
        return n;
    }

    HANDLE handle_ = nullptr;
    DWORD pid_ = 0;
    int windows_ = 0;
};

const ProcessEntry* FindByName(const std::vector<ProcessEntry>& list, const std::wstring& name, int* count) {
    const ProcessEntry* found = nullptr;
    *count = 0;
    for (const ProcessEntry& e : list)
        if (SameText(e.ImageName, name)) {
            found = &e;
            ++*count;
        }
    return found;
}

// The last process of that name (ignoring case) in a fresh snapshot.
SnapshotProcess LastInSnapshot(const std::wstring& name, int* count) {
    std::vector<SnapshotProcess> snap;
    EXPECT_TRUE(TakeProcessSnapshot(snap));
    SnapshotProcess last;
    *count = 0;
    for (const SnapshotProcess& p : snap)
        if (SameText(p.ImageName, name)) {
            last = p;
            ++*count;
        }
    return last;
}

std::wstring FileNameOf(const UnicodeString& path) {
    const std::wstring& s = path.std();
    const size_t cut = s.find_last_of(L"\\:");
    return cut == std::wstring::npos ? s : s.substr(cut + 1);
}

TEST(ProcessListWin32Test, SnapshotListsThisProcess) {
    for (auto take : {&TakeProcessSnapshot, &TakeListedProcesses}) {
        std::vector<SnapshotProcess> snap;
        ASSERT_TRUE(take(snap));
        bool self = false;
        for (const SnapshotProcess& p : snap)
            if (p.ProcessId == GetCurrentProcessId()) self = SameText(p.ImageName, L"watch_tests.exe");
        EXPECT_TRUE(self);
    }
}

TEST(ProcessListWin32Test, TwoInstancesGiveOneEntryOfTheLaterProcess) {
    TempDir dir(Unique(L"dlw_two_"));
    const std::wstring name = Unique(L"twoinst_") + L".exe";
    const std::wstring exe = dir.Helper(name);
    ASSERT_FALSE(exe.empty());
    Child a(exe, 1), b(exe, 2);
    ASSERT_TRUE(a.Started() && b.Started());
    ASSERT_TRUE(a.ShowsAllItsWindows() && b.ShowsAllItsWindows());

    std::vector<ProcessEntry> list;
    GetProcessList(list);
    int entries = 0, running = 0;
    const ProcessEntry* e = FindByName(list, name, &entries);
    const SnapshotProcess last = LastInSnapshot(name, &running);
    EXPECT_EQ(running, 2);
    ASSERT_EQ(entries, 1);
    EXPECT_EQ(e->ProcessId, last.ProcessId);
    EXPECT_TRUE(SameText(FileNameOf(e->ModulePath), name)) << e->ModulePath.ToUtf8();
    DWORD owner = 0;
    GetWindowThreadProcessId(e->Window, &owner);
    EXPECT_EQ(owner, last.ProcessId);
    EXPECT_EQ(e->Window, FindProcessWindow(last.ProcessId));
}

TEST(ProcessListWin32Test, LetterCaseVariantsMergeIntoTheLaterSpelling) {
    TempDir upper(Unique(L"dlw_caseA_")), lower(Unique(L"dlw_caseB_"));
    const std::wstring stem = Unique(L"caseprobe_");
    const std::wstring exeUpper = upper.Helper(L"CaseProbe_" + stem.substr(10) + L".EXE");
    const std::wstring exeLower = lower.Helper(stem + L".exe");
    ASSERT_FALSE(exeUpper.empty() || exeLower.empty());
    Child a(exeUpper, 1), b(exeLower, 1);
    ASSERT_TRUE(a.ShowsAllItsWindows() && b.ShowsAllItsWindows());

    std::vector<ProcessEntry> list;
    GetProcessList(list);
    int entries = 0, running = 0;
    const ProcessEntry* e = FindByName(list, stem + L".exe", &entries);
    const SnapshotProcess last = LastInSnapshot(stem + L".exe", &running);
    EXPECT_EQ(running, 2);
    ASSERT_EQ(entries, 1);
    EXPECT_EQ(e->ImageName.std(), last.ImageName.std());
    EXPECT_EQ(e->ProcessId, last.ProcessId);
    EXPECT_EQ(CountRunning({SnapshotProcess{L"CASEPROBE.exe", 1}}, L"caseprobe.EXE"), 1);
}

TEST(ProcessListWin32Test, ProgramWithoutWindowIsListedWhenItCanBeOpened) {
    TempDir dir(Unique(L"dlw_hidden_"));
    const std::wstring name = Unique(L"hidden_") + L".exe";
    Child c(dir.Helper(name), 0);
    ASSERT_TRUE(c.Started());
    ASSERT_TRUE(WaitUntil([&] {
        int n = 0;
        LastInSnapshot(name, &n);
        return n == 1;
    }));
    std::vector<ProcessEntry> list;
    GetProcessList(list);
    int entries = 0;
    const ProcessEntry* e = FindByName(list, name, &entries);
    ASSERT_EQ(entries, 1);
    EXPECT_EQ(e->ProcessId, c.Pid());
    EXPECT_EQ(e->Window, nullptr);
    EXPECT_FALSE(e->ModulePath.IsEmpty());
}

TEST(ProcessListWin32Test, OnePassFindsTheSameWindowsAsThePerProcessWalk) {
    TempDir dir(Unique(L"dlw_same_"));
    const std::wstring exe = dir.Helper(Unique(L"same_") + L".exe");
    Child a(exe, 3), b(exe, 1), c(exe, 0);
    ASSERT_TRUE(a.ShowsAllItsWindows() && b.ShowsAllItsWindows());

    std::vector<ProcessEntry> onePass, perProcess;
    GetProcessList(onePass, WindowLookup::OnePass);
    GetProcessList(perProcess, WindowLookup::PerProcess);
    ASSERT_EQ(onePass.size(), perProcess.size());
    for (size_t i = 0; i < onePass.size(); ++i) {
        SCOPED_TRACE(onePass[i].ImageName.ToUtf8());
        EXPECT_EQ(onePass[i].ImageName.std(), perProcess[i].ImageName.std());
        EXPECT_EQ(onePass[i].ProcessId, perProcess[i].ProcessId);
        EXPECT_EQ(onePass[i].Window, perProcess[i].Window);
        EXPECT_EQ(onePass[i].ModulePath.std(), perProcess[i].ModulePath.std());
    }
    const auto map = MapProcessWindows();
    for (DWORD pid : {a.Pid(), b.Pid(), c.Pid()}) {
        const auto it = map.find(pid);
        EXPECT_EQ(it == map.end() ? nullptr : it->second, FindProcessWindow(pid));
    }
}

// A helper's hidden window, the visible window that it owns and its visible message-only
// window never count as the process's window, so they cannot put a process that cannot
// be opened on the list; the hidden window counts once shown. The search runs in a
// helper with only these windows: a window that this test program happens to have cannot
// answer in their place.
TEST(ProcessListWin32Test, TheWindowSearchTakesOnlyVisibleWindowsWithoutOwner) {
    Child c(HelperPath(), L"owned 60", 0);
    ASSERT_TRUE(c.Started());
    const DWORD pid = c.Pid();
    auto windowTitled = [pid](HWND parent, const wchar_t* title) {
        for (HWND h = FindWindowExW(parent, nullptr, L"DusklatchWatchProbe", title); h;
             h = FindWindowExW(parent, h, L"DusklatchWatchProbe", title)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == pid) return h;
        }
        return HWND(nullptr);
    };
    auto mapped = [pid] {
        const auto map = MapProcessWindows();
        const auto it = map.find(pid);
        return it == map.end() ? nullptr : it->second;
    };
    // The helper makes "owned" last, so its message-only window is settled by then.
    HWND owner = nullptr, owned = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        owner = windowTitled(nullptr, L"owner");
        owned = windowTitled(nullptr, L"owned");
        return owner && owned && IsWindowVisible(owned);
    }));
    ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
    ASSERT_FALSE(IsWindowVisible(owner));
    if (HWND messageOnly = windowTitled(HWND_MESSAGE, L"message"))
        ASSERT_TRUE(GetWindowLongPtrW(messageOnly, GWL_STYLE) & WS_VISIBLE);
    else
        std::printf("note: Wine gave the helper no message-only window this time; that case went untested\n");
    EXPECT_EQ(FindProcessWindow(pid), nullptr);
    EXPECT_EQ(mapped(), nullptr);

    ShowWindow(owner, SW_SHOWNOACTIVATE);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(owner) != FALSE; }));
    EXPECT_EQ(FindProcessWindow(pid), owner);
    EXPECT_EQ(mapped(), owner);
}

TEST(CpuSampleWin32Test, NameWithoutInstancesIsNotMeasured) {
    const CpuSample none = GetProcessCpuUsage(L"no_such_program_" + UnicodeString(Unique(L"")), 2, 200);
    EXPECT_FALSE(none.Measured);
    EXPECT_EQ(none.Usage, 0.0);
    // Nothing measurable: the sample time is not waited for.
    const DWORD start = GetTickCount();
    EXPECT_FALSE(GetProcessCpuUsage(L"watch_tests", 0, 120000).Measured);
    EXPECT_LT(GetTickCount() - start, 60000u);
}

// Lets only taskkill through: a test must never reach the power calls.
class TaskkillOnly : public IPowerActions {
public:
    int Runs = 0;
    void ExitWindowsPrivileged(bool, bool) override { ADD_FAILURE() << "power call"; }
    void SuspendPrivileged() override { ADD_FAILURE() << "power call"; }
    void HibernatePrivileged() override { ADD_FAILURE() << "power call"; }
    bool RunTaskkill(const UnicodeString& imageName) override {
        ++Runs;
        return ::RunTaskkill(imageName, 20000);
    }
};

TEST(TaskkillWin32Test, EndsAProgramWhoseNameHasABlankAndAnAmpersand) {
    TempDir dir(Unique(L"dlw_kill_"));
    const std::wstring target = L"dl kill & test " + Unique(L"") + L".exe";
    const std::wstring bystanderName = L"dl kill " + Unique(L"") + L".exe";
    Child victim(dir.Helper(target), 1);
    Child bystander(dir.Helper(bystanderName), 1);
    ASSERT_TRUE(victim.Started() && bystander.Started());
    ASSERT_TRUE(WaitUntil([&] {
        int n = 0;
        LastInSnapshot(target, &n);
        return n == 1;
    }));

    Win32ProcessProbe probe;
    Win32Clock clock;
    TaskkillOnly power;
    // Another letter case than the file: the name the watch accepted is the one that ends.
    std::wstring typed = target;
    for (wchar_t& ch : typed) ch = static_cast<wchar_t>(towupper(ch));
    const UnicodeString names[3] = {L"", typed, L""};
    TerminateTargetProcesses(names, probe, power, clock);

    EXPECT_TRUE(victim.EndsWithin(10000));
    EXPECT_GE(power.Runs, 1);
    EXPECT_LE(power.Runs, 10);
    EXPECT_TRUE(bystander.Running());
}

TEST(TaskkillWin32Test, ToolIsFoundByItsFullPath) {
    EXPECT_TRUE(RunTaskkill(L"no such program " + UnicodeString(Unique(L"")) + L".exe", 20000));
    EXPECT_FALSE(RunTaskkill(L"bad\"name.exe", 20000));
}

}  // namespace
