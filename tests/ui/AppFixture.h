// The program's four windows created as at start-up, with every outside service
// replaced: a hand-set clock, a scripted process table, power calls and message boxes
// that only record. Each test starts from an empty registry.
#pragma once

#include "AppServices.h"
#include "DusklatchDef.h"
#include "MainFrm.h"
#include "RefProcessFrm.h"
#include "ShutdownMesssageFrm.h"
#include "VersionInf.h"
#include "WatchFakes.h"
#include "WinUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct ShownBox {
    std::wstring Text;
    std::wstring Caption;
    UINT Style = 0;
};

class RecordingBoxes : public IMessageBoxes {
public:
    std::vector<ShownBox> Shown;
    int Answer = IDOK;
    std::function<void()> WhileShown;  // runs as if the box were on screen

    int ShowW(HWND, const wchar_t* text, const wchar_t* caption, UINT style) override;
    int ShowA(HWND, const char* text, const char* caption, UINT style) override;
    int ShowCheck(HWND, const wchar_t* text, const wchar_t* caption, UINT style, int defaultResult,
                  const wchar_t*) override;
};

// Runs a step every few milliseconds from the message loop, also inside a modal loop.
class LoopDriver {
public:
    explicit LoopDriver(std::function<void()> step, UINT periodMs = 40);
    ~LoopDriver();

private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    UINT_PTR id_ = 0;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the four windows in start-up order and shows the main one (its first show).
    // atFirstShow runs as the main window's own OnShow handler ends, before any message is
    // handled: what it sees is what the first show left, however busy the machine is.
    void StartProgram(const std::function<void()>& atFirstShow = nullptr);
    // Frees the windows again (a test that needs a second start calls it first).
    void StopProgram();
    // Pumps messages until pred holds (or the time is up: the limit only ends a wait that
    // will not succeed, so it is generous).
    bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 30000);
    void Pump();

    // A user click on a push button, check box or radio button.
    static void Click(TWinControl* control);
    // A user click on a tab of the main window's tab control.
    void PickTab(int index);
    // Types one character into an edit as the keyboard would.
    static void Type(TWinControl* edit, wchar_t c);

    bool TrayIconPresent() const;
    HWND MainHandle() const { return MainForm->WindowHandle(); }

    FakeClock clock;
    FakeProbe probe;
    RecordingPower power;
    RecordingBoxes boxes;
    std::wstring commandLine = L"Dusklatch.exe";
    std::vector<std::wstring> opened;
    std::vector<std::wstring> errors;  // what the application's error box would show

private:
    AppServices savedServices_;
    IMessageBoxes* savedBoxes_ = nullptr;
    std::function<void(const UnicodeString&, const UnicodeString&)> savedErrorBox_;
};

// Registry helpers on the program's key.
void DeleteProgramKey();
void WriteSettingDword(const wchar_t* name, DWORD value);
void WriteSettingText(const wchar_t* name, const wchar_t* value);
std::vector<std::wstring> SettingValueNames();  // names under SETTING, in any order
