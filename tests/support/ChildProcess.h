// Programs of the build tree started from a test and watched from outside.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace childproc {

// The build tree: the folder above the one holding the running test program.
inline std::wstring BuildDir() {
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring self(path, n);
    std::wstring dir = self.substr(0, self.find_last_of(L"\\/"));  // .../tests
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

// A process the test started; ended when the test is done with it.
class ChildProcess {
public:
    ChildProcess(const std::wstring& exe, const std::wstring& args) {
        std::wstring commandLine = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        started_ = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &si, &pi_) != 0;
    }
    ~ChildProcess() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return pi_.dwProcessId; }
    // True once the process has ended within ms; its exit code goes to code when given.
    bool WaitExit(DWORD ms, DWORD* code = nullptr) {
        if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return false;
        if (code) GetExitCodeProcess(pi_.hProcess, code);
        return true;
    }

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
};

// Top-level windows of a process that satisfy pred.
inline std::vector<HWND> ProcessWindows(DWORD pid, const std::function<bool(HWND)>& pred) {
    struct Search {
        DWORD Pid;
        const std::function<bool(HWND)>* Pred;
        std::vector<HWND> Found;
    } search{pid, &pred, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s->Pid && (*s->Pred)(hwnd)) s->Found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The first top-level window of the process that satisfies pred, waited for up to
// timeoutMs; nullptr when none came.
inline HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& pred, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto found = ProcessWindows(pid, pred);
        if (!found.empty()) return found.front();
        if (std::chrono::steady_clock::now() >= end) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace childproc
