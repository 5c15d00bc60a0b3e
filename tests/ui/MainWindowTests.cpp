// The main window: slots and tabs, enabling rules, digit filter, tray icon, closing.
#include "AppFixture.h"

#include "Startup.h"

namespace {

struct EnabledState {
    bool Enabled;
    TColor Color;
};

using MainWindow = AppTest;

TEST_F(MainWindow, FirstStartShowsTheDefaultsWithEveryControlEnabledAndWhite) {
    StartProgram();
    EXPECT_EQ(MainForm->TabControl->TabIndex(), 0);
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 0);
    EXPECT_TRUE(MainForm->ProcessCBox->Checked());
    EXPECT_FALSE(MainForm->TimeCBox->Checked());
    EXPECT_EQ(MainForm->HourEdit->Text(), L"1");
    EXPECT_EQ(MainForm->WaitSecEdit->Text(), L"120");
    EXPECT_EQ(MainForm->IntervalEdit->Text(), L"2");
    EXPECT_EQ(MainForm->CheckTimeEdit->Text(), L"500");
    for (TEdit* e : {MainForm->HourEdit, MainForm->MinEdit, MainForm->SecEdit, MainForm->ProcessNameEdit,
                     MainForm->WaitSecEdit, MainForm->IntervalEdit, MainForm->CheckTimeEdit}) {
        EXPECT_TRUE(e->Enabled()) << e->Name().ToUtf8();
        EXPECT_EQ(e->Color(), clWindow) << e->Name().ToUtf8();
    }
    EXPECT_TRUE(MainForm->SetBtn->Enabled());
    EXPECT_FALSE(MainForm->CheckStopBtn->Visible());
    EXPECT_EQ(MainForm->ClientWidth(), 658 * MainForm->PixelsPerInch() / 96);
}

TEST_F(MainWindow, CreatingTheWindowsShowsNothingBeforeTheFirstShow) {
    ShowWindow(Application->Handle(), SW_HIDE);  // as in a new process; earlier tests showed it
    CreateProgramWindows();
    Pump();
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));
    EXPECT_FALSE(TrayIconPresent());
}

TEST_F(MainWindow, FirstStartOpensAtTheDesignedPlace) {
    StartProgram();
    EXPECT_EQ(MainForm->Left(), MulDiv(250, MainForm->PixelsPerInch(), 96));
    EXPECT_EQ(MainForm->Top(), MulDiv(141, MainForm->PixelsPerInch(), 96));
}

// A stored place is taken only where the title bar can still be grabbed.
TEST_F(MainWindow, ReopensWhereItWasClosedWhenItsTitleBarIsOnAScreen) {
    struct Case {
        const char* Name;
        int Left, Top;
        bool Kept;
    };
    const Case cases[] = {
        {"on the screen", 300, 320, true},
        {"far off to the left", -30000, 320, false},
        {"title bar above the screen", 300, -300, false},
        {"title bar just above the screen", 300, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StopProgram();
        DeleteProgramKey();
        WriteSettingDword(L"WINDOW_LEFT", static_cast<DWORD>(c.Left));
        WriteSettingDword(L"WINDOW_TOP", static_cast<DWORD>(c.Top));
        StartProgram();
        EXPECT_EQ(MainForm->Left(), c.Kept ? c.Left : MulDiv(250, MainForm->PixelsPerInch(), 96));
        EXPECT_EQ(MainForm->Top(), c.Kept ? c.Top : MulDiv(141, MainForm->PixelsPerInch(), 96));
    }
}

TEST_F(MainWindow, TheWindowHasTheCaptionSizeAndFontOfItsFormFile) {
    StartProgram();
    EXPECT_EQ(MainForm->Caption(), L"Dusklatch");
    EXPECT_EQ(MainForm->Font()->Name(), L"ＭＳ Ｐゴシック");
    EXPECT_EQ(MainForm->Font()->Charset(), SHIFTJIS_CHARSET);
    RECT client{};
    GetClientRect(MainHandle(), &client);
    EXPECT_EQ(client.right, MulDiv(658, MainForm->PixelsPerInch(), 96));
    EXPECT_EQ(client.bottom, MulDiv(361, MainForm->PixelsPerInch(), 96));
    EXPECT_EQ(GetWindowLongW(MainHandle(), GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
}

// Slot A is shown first, then slot B by a tab click; the enabled state and colour of the
// controls follow only the handlers of the boxes whose state differs.
struct SwitchCase {
    const char* Name;
    SettingSlot A, B;
    std::vector<std::pair<const char*, EnabledState>> Expected;
};

SettingSlot Slot(int mode, bool time, bool noInput, bool process) {
    SettingSlot s = SettingSlot::Defaults();
    s.Mode = mode;
    s.TimeCheck = time;
    s.PCOpeTimeCheck = noInput ? 1 : 0;
    s.ProcessCheck = process;
    return s;
}

TEST_F(MainWindow, EnablingRulesFollowTabSwitches) {
    const EnabledState on{true, clWindow}, off{false, clBtnFace};
    const std::vector<SwitchCase> cases = {
        {"countdown ticked -> clear greys the countdown edits",
         Slot(0, true, false, true), Slot(0, false, false, true),
         {{"HourEdit", off}, {"MinEdit", off}, {"SecEdit", off}, {"ProcessNameEdit", on}}},
        {"countdown clear -> ticked makes them white",
         Slot(0, false, false, true), Slot(0, true, false, true),
         {{"HourEdit", on}, {"SecEdit", on}}},
        {"mode 0 process ticked -> mode 4 process clear leaves the names disabled",
         Slot(0, false, false, true), Slot(4, false, false, false),
         {{"ProcessNameEdit", off}, {"ProcessNameEdit3", off}, {"WaitSecEdit", off}}},
        {"no-input ticked with the countdown clear greys the countdown edits",
         Slot(0, false, false, true), Slot(0, false, true, true),
         {{"HourEdit", off}, {"PCOpeHourEdit", on}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StopProgram();
        StartProgram();
        // The slots are loaded at creation; put the cases in after it.
        SettingStore.Slots[0] = c.A;
        SettingStore.Slots[1] = c.B;
        MainForm->ShowSetting();
        PickTab(1);
        Pump();
        ASSERT_EQ(SettingStore.Index, 1);
        for (const auto& [name, state] : c.Expected) {
            auto* control = dynamic_cast<TControl*>(MainForm->FindComponent(UnicodeString::FromUtf8(name)));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_EQ(control->Enabled(), state.Enabled) << name;
            EXPECT_EQ(control->Color(), state.Color) << name;
        }
    }
}

TEST_F(MainWindow, ModeFourByClickEnablesNamesAndTimingsAndDisablesTheBoxes) {
    StartProgram();
    Click(MainForm->ProcessCBox);  // clear: names and timings off
    ASSERT_FALSE(MainForm->ProcessNameEdit->Enabled());
    Click(MainForm->ModeRGroup->Buttons(4));
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 4);
    EXPECT_TRUE(MainForm->ProcessNameEdit->Enabled());
    EXPECT_TRUE(MainForm->RefProcessBtn3->Enabled());
    for (TEdit* e : {MainForm->WaitSecEdit, MainForm->IntervalEdit, MainForm->CheckTimeEdit}) {
        EXPECT_TRUE(e->Enabled()) << e->Name().ToUtf8();
        EXPECT_EQ(e->Color(), clWindow) << e->Name().ToUtf8();
    }
    EXPECT_FALSE(MainForm->ProcessCBox->Enabled());
    EXPECT_FALSE(MainForm->ProcessSlaveCBox->Enabled());

    Click(MainForm->ModeRGroup->Buttons(0));
    EXPECT_TRUE(MainForm->ProcessCBox->Enabled());
    EXPECT_FALSE(MainForm->ProcessNameEdit->Enabled()) << "names follow the process box";
    EXPECT_TRUE(MainForm->IntervalEdit->Enabled()) << "timings keep their state";
}

TEST_F(MainWindow, ClearingEveryConditionDisablesTheRunButton) {
    StartProgram();
    Click(MainForm->ProcessCBox);
    EXPECT_FALSE(MainForm->SetBtn->Enabled());
    Click(MainForm->PCOpeTimeCBox);
    EXPECT_TRUE(MainForm->SetBtn->Enabled());
}

// Texts typed into the edits and what the slot stores from them.
TEST_F(MainWindow, StoringConvertsTheEditTextsWithTheirDefaults) {
    struct Case {
        TEdit* TMainForm::*Edit;
        const wchar_t* Text;
        int32_t SettingSlot::*Field;
        int32_t Expected;
    };
    const Case cases[] = {
        {&TMainForm::HourEdit, L"", &SettingSlot::TimeHour, 1},
        {&TMainForm::MinEdit, L"", &SettingSlot::TimeMinute, 0},
        {&TMainForm::WaitSecEdit, L"", &SettingSlot::PostponementTime, 120},
        {&TMainForm::IntervalEdit, L"", &SettingSlot::IntervalTime, 2},
        {&TMainForm::CheckTimeEdit, L"", &SettingSlot::CheckTime, 500},
        {&TMainForm::CheckTimeEdit, L"abc", &SettingSlot::CheckTime, 500},
        {&TMainForm::HourEdit, L" 12", &SettingSlot::TimeHour, 12},
        {&TMainForm::HourEdit, L"12 ", &SettingSlot::TimeHour, 1},
        {&TMainForm::SecEdit, L"$1F", &SettingSlot::TimeSecond, 31},
        {&TMainForm::PCOpeSecEdit, L"-7", &SettingSlot::PCOpeTimeSecond, -7},
    };
    StartProgram();
    for (const Case& c : cases) {
        (MainForm->*c.Edit)->SetText(c.Text);
        MainForm->StoreSetting();
        EXPECT_EQ(SettingStore.Slots[0].*c.Field, c.Expected) << UnicodeString(c.Text).ToUtf8();
    }
}

TEST_F(MainWindow, ModesOutsideTheGroupAndBadIndexesAreBroughtIntoRange) {
    WriteSettingDword(L"INDEX", 7);
    WriteSettingDword(L"MODE", 9);
    WriteSettingDword(L"MODE2", static_cast<DWORD>(-3));
    StartProgram();
    EXPECT_EQ(SettingStore.Index, 0);
    EXPECT_EQ(MainForm->TabControl->TabIndex(), 0);
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 5);
    MainForm->StoreSetting();
    EXPECT_EQ(SettingStore.Slots[0].Mode, 5);

    PickTab(1);
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), -1);
    MainForm->StoreSetting();
    EXPECT_EQ(SettingStore.Slots[1].Mode, -1);
}

TEST_F(MainWindow, TabsKeepTheirOwnSlots) {
    StartProgram();
    MainForm->ProcessNameEdit->SetText(L"  first.exe");
    PickTab(2);
    EXPECT_EQ(SettingStore.Slots[0].ProcessName[0], L"  first.exe") << "stored with its blanks";
    EXPECT_EQ(MainForm->ProcessNameEdit->Text(), L"");
    MainForm->ProcessNameEdit->SetText(L"third.exe");
    PickTab(0);
    EXPECT_EQ(MainForm->ProcessNameEdit->Text(), L"  first.exe");
    EXPECT_EQ(SettingStore.Slots[2].ProcessName[0], L"third.exe");
}

TEST_F(MainWindow, NumericEditsTakeOnlyDigitsAndControlCharacters) {
    struct Case {
        wchar_t Key;
        const wchar_t* After;
    };
    const Case cases[] = {
        {L'7', L"17"}, {L'a', L"1"}, {L'.', L"1"}, {L'１', L"1"}, {L' ', L"1"}, {L'\r', L"1"}, {L'\b', L""},
    };
    StartProgram();
    for (const Case& c : cases) {
        MainForm->HourEdit->SetText(L"1");
        SendMessageW(MainForm->HourEdit->Handle(), EM_SETSEL, 1, 1);
        Type(MainForm->HourEdit, c.Key);
        EXPECT_EQ(MainForm->HourEdit->Text(), c.After) << static_cast<int>(c.Key);
    }
}

TEST_F(MainWindow, TheCloseBoxHidesToTheTrayAndALeftPressRestores) {
    StartProgram();
    SendMessageW(MainHandle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_TRUE(TrayIconPresent());
    EXPECT_TRUE(boxes.Shown.empty()) << "no question without a watch";
    EXPECT_FALSE(Application->Terminated());

    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_RBUTTONDOWN);
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_MOUSEMOVE);
    EXPECT_FALSE(IsWindowVisible(MainHandle())) << "only a left press restores";

    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    Pump();
    EXPECT_TRUE(IsWindowVisible(MainHandle()));
    EXPECT_FALSE(TrayIconPresent());
}

TEST_F(MainWindow, MinimisingHidesToTheTray) {
    StartProgram();
    ShowWindow(MainHandle(), SW_MINIMIZE);
    Pump();
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_TRUE(TrayIconPresent());
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    Pump();
    EXPECT_TRUE(IsWindowVisible(MainHandle()));
    EXPECT_FALSE(IsIconic(MainHandle()));
}

TEST_F(MainWindow, ExplorerRestartBringsTheIconOfAHiddenWindowBack) {
    StartProgram();
    SendMessageW(MainHandle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(TrayIconPresent());
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = MainHandle();
    data.uID = TrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);  // as if the shell had lost it
    ASSERT_FALSE(TrayIconPresent());
    SendMessageW(MainHandle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(TrayIconPresent());
}

TEST_F(MainWindow, TheSystemsEndQueryHidesAndIsRefused) {
    StartProgram();
    EXPECT_EQ(SendMessageW(MainHandle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
}

// Windows ends the session all the same (a program refusing from a hidden window is
// ended): the active tab and the position are kept as closing would keep them.
TEST_F(MainWindow, AnEndingSessionKeepsTheWindowStateThoughTheQueryWasRefused) {
    StartProgram();
    PickTab(2);
    EXPECT_EQ(SendMessageW(MainHandle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    SendMessageW(MainHandle(), WM_ENDSESSION, FALSE, 0);  // the end was called off
    EXPECT_TRUE(SettingValueNames().empty());
    SendMessageW(MainHandle(), WM_ENDSESSION, TRUE, 0);
    auto names = SettingValueNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"INDEX", L"WINDOW_LEFT", L"WINDOW_TOP"}));
    SettingStoreData loaded;
    ZBRegIni ini;
    LoadAllSettings(ini, loaded);
    EXPECT_EQ(loaded.Index, 2);
}

TEST_F(MainWindow, TheExitButtonEndsTheProgramAndWritesExactlyTheWindowState) {
    StartProgram();
    PickTab(3);
    Click(MainForm->CloseBtn);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(boxes.Shown.empty());
    auto names = SettingValueNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"INDEX", L"WINDOW_LEFT", L"WINDOW_TOP"}));
    SettingStoreData loaded;
    ZBRegIni ini;
    LoadAllSettings(ini, loaded);
    EXPECT_EQ(loaded.Index, 3);
    EXPECT_EQ(loaded.WindowLeft, MainForm->Left());
}

}  // namespace
