// The built program, started as a user would start it, watched from outside.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using childproc::BuildDir;
using childproc::ProcessWindows;
using childproc::WaitForWindow;
using Child = childproc::ChildProcess;

const wchar_t* const ProgramKey = L"Software\\Orvalis\\Dusklatch";

std::wstring ProgramPath() { return BuildDir() + L"\\app\\Dusklatch.exe"; }
std::wstring HelperPath() { return BuildDir() + L"\\tests\\watch_helper.exe"; }

std::wstring WindowText(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
    return text;
}

// The child control of a window that shows the given text; nullptr when none does.
HWND FindChildWithText(HWND window, const std::wstring& text) {
    struct Find {
        const std::wstring* Text;
        HWND Found;
    } find{&text, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Find*>(lp);
            if (WindowText(child) == *f->Text) f->Found = child;
            return f->Found == nullptr;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

// A visible window holding a child control with the given text (dialogs, boxes).
std::function<bool(HWND)> ShowsChildText(const std::wstring& text) {
    return [text](HWND hwnd) { return IsWindowVisible(hwnd) && FindChildWithText(hwnd, text) != nullptr; };
}

// The main window: shown, and holding the run button.
bool IsVisibleMainWindow(HWND hwnd) {
    return WindowText(hwnd) == L"Dusklatch" && ShowsChildText(L"実行")(hwnd);
}

class ProgramKeyFixture : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, ProgramKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, ProgramKey); }

    // Slot 1 counts down one second, then acts in the given mode; the timing values
    // are the smallest the watch start accepts, so the test does not wait long.
    void PresetQuickCountdown(int mode) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Orvalis\\Dusklatch\\SETTING", 0,
                                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        auto dword = [key](const wchar_t* name, DWORD v) {
            RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
        };
        auto text = [key](const wchar_t* name, const wchar_t* v) {
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v),
                           static_cast<DWORD>((wcslen(v) + 1) * sizeof(wchar_t)));
        };
        dword(L"MODE", static_cast<DWORD>(mode));
        text(L"TIME_CHECK", L"1");
        dword(L"TIME_HOUR", 0);
        dword(L"TIME_MINUTE", 0);
        dword(L"TIME_SECOND", 1);
        text(L"PROCESS_SUSPEND_CHECK", L"0");
        dword(L"INTERVAL_TIME", 1);
        dword(L"CHECK_TIME", 200);
        dword(L"POSTPONEMEN_TIME", 10);
        RegCloseKey(key);
    }
};

using SingleInstance = ProgramKeyFixture;

TEST_F(SingleInstance, SecondStartEndsSilentlyAndALaterStartRuns) {
    {
        Child first(ProgramPath(), L"");
        ASSERT_TRUE(first.Started());
        HWND window = WaitForWindow(first.Id(), IsVisibleMainWindow, 60000);
        ASSERT_NE(nullptr, window);

        Child second(ProgramPath(), L"-shutdown notepad.exe");
        ASSERT_TRUE(second.Started());
        DWORD code = 99;
        ASSERT_TRUE(second.WaitExit(60000, &code));
        EXPECT_EQ(0u, code);
        // The running instance is left as it was: still shown, no watch started.
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(1u, ProcessWindows(first.Id(), IsVisibleMainWindow).size());
    }
    Child again(ProgramPath(), L"");
    ASSERT_TRUE(again.Started());
    EXPECT_NE(nullptr, WaitForWindow(again.Id(), IsVisibleMainWindow, 60000));
}

using Closing = ProgramKeyFixture;

TEST_F(Closing, TheExitButtonEndsTheProgramCleanly) {
    Child program(ProgramPath(), L"");
    ASSERT_TRUE(program.Started());
    HWND window = WaitForWindow(program.Id(), IsVisibleMainWindow, 60000);
    ASSERT_NE(nullptr, window);
    HWND exitButton = FindChildWithText(window, L"終了");
    ASSERT_NE(nullptr, exitButton);
    PostMessageW(exitButton, BM_CLICK, 0, 0);
    DWORD code = 99;
    ASSERT_TRUE(program.WaitExit(60000, &code));
    EXPECT_EQ(0u, code) << "exit code " << std::hex << code;

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvalis\\Dusklatch\\SETTING", 0,
                                           KEY_READ, &key));
    DWORD values = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    EXPECT_EQ(3u, values) << "INDEX, WINDOW_TOP and WINDOW_LEFT";
}

using Watch = ProgramKeyFixture;

TEST_F(Watch, SimulationCountsDownThenReports) {
    PresetQuickCountdown(5);
    // A process name on the command line starts the watch by itself; the program's
    // own name is surely running.
    Child program(ProgramPath(), L"Dusklatch.exe");
    ASSERT_TRUE(program.Started());

    HWND countdown = WaitForWindow(program.Id(), ShowsChildText(L"処理を中止する"), 60000);
    ASSERT_NE(nullptr, countdown) << "the countdown dialog did not appear";
    EXPECT_EQ(nullptr, WaitForWindow(program.Id(), IsVisibleMainWindow, 100)) << "the main window stays hidden";

    HWND notice = WaitForWindow(program.Id(),
                                ShowsChildText(L"シャットダウン条件を満たしました。\n監視モードを終了します。"), 60000);
    ASSERT_NE(nullptr, notice) << "the simulation notice did not appear";
    EXPECT_EQ(L"Dusklatch", WindowText(notice));
    EXPECT_FALSE(IsWindowVisible(countdown));
}

TEST_F(Watch, EndProcessesModeEndsTheWatchedProgram) {
    PresetQuickCountdown(4);
    Child target(HelperPath(), L"1 120");
    ASSERT_TRUE(target.Started());
    ASSERT_NE(nullptr, WaitForWindow(target.Id(), [](HWND h) { return IsWindowVisible(h) != 0; }, 60000));

    Child program(ProgramPath(), L"watch_helper.exe");
    ASSERT_TRUE(program.Started());
    ASSERT_NE(nullptr, WaitForWindow(program.Id(), ShowsChildText(L"処理を中止する"), 60000));

    DWORD code = 0;
    EXPECT_TRUE(target.WaitExit(60000, &code)) << "the watched program was not ended";
}

}  // namespace
