// Starting a watch from the main window, its ticks, the countdown dialog and the action.
#include "AppFixture.h"

namespace {

constexpr double Second = 1.0 / 86400.0;
const wchar_t* const SimulationNotice = L"シャットダウン条件を満たしました。\n監視モードを終了します。";

class WatchWindow : public AppTest {
protected:
    // Slot 1 as a one-second countdown in the given mode, typed into the controls.
    void SetUpCountdown(int mode) {
        StartProgram();
        Click(MainForm->ModeRGroup->Buttons(mode));
        if (!MainForm->TimeCBox->Checked()) Click(MainForm->TimeCBox);
        if (mode != 4 && MainForm->ProcessCBox->Checked()) Click(MainForm->ProcessCBox);
        MainForm->HourEdit->SetText(L"0");
        MainForm->MinEdit->SetText(L"0");
        MainForm->SecEdit->SetText(L"1");
    }

    // The countdown dialog runs its own modal loop: let its ten seconds pass quickly
    // (or press its button) while recording what it shows.
    void FireWatch(bool pressStop = false) {
        clock.Time += 2 * Second;
        bool started = false;
        LoopDriver driver([this, pressStop, &started] {
            if (!IsWindowVisible(ShutdownMesssageForm->WindowHandle())) return;
            if (pressStop) {
                Click(ShutdownMesssageForm->StopBtn);
                return;
            }
            if (!started) {
                started = true;
                clock.Tick += 250;  // as long as the dialog's first tick takes
            }
            const std::wstring text = ShutdownMesssageForm->MesLbl->Caption().std();
            if (!text.empty() && (countdownTexts.empty() || countdownTexts.back() != text)) {
                countdownTexts.push_back(text);
                clock.Tick += 1000;  // a second until the next text
            }
        });
        MainForm->TimerTimer(MainForm->Timer);
        // The last text is set by the tick that also closes the dialog.
        const std::wstring last = ShutdownMesssageForm->MesLbl->Caption().std();
        if (!pressStop && (countdownTexts.empty() || countdownTexts.back() != last)) countdownTexts.push_back(last);
    }

    std::vector<std::wstring> countdownTexts;
};

// Every control a watch start locks.
std::vector<TControl*> LockedDuringAWatch() {
    TMainForm* f = MainForm;
    return {f->SetBtn,        f->ModeRGroup,       f->TimeCBox,         f->TimeGBox,         f->HourEdit,
            f->MinEdit,       f->SecEdit,          f->PCOpeTimeCBox,    f->PCOpeTimeGBox,    f->PCOpeHourEdit,
            f->PCOpeMinEdit,  f->PCOpeSecEdit,     f->ProcessSlaveCBox, f->RefProcessBtn,    f->RefProcessBtn2,
            f->RefProcessBtn3, f->ProcessNameEdit, f->ProcessNameEdit2, f->ProcessNameEdit3, f->WaitSecEdit,
            f->IntervalEdit,  f->CheckTimeEdit,    f->ProcessCBox,      f->ProcGBox};
}

// Waking the machine by hand counts as input; an automatic wake does not.
TEST_F(WatchWindow, AWakeByTheUserIsInput) {
    StartProgram();
    clock.Tick = 5000;
    MainForm->ResetInputTime();
    clock.Tick = 3'600'000;  // an hour later, most of it asleep
    SendMessageW(MainHandle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_EQ(MainForm->LastInputTick(), 5000u);
    SendMessageW(MainHandle(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    EXPECT_EQ(MainForm->LastInputTick(), 3'600'000u);
}

TEST_F(WatchWindow, ARefusalShowsItsErrorMovesTheFocusAndSavesNothing) {
    StartProgram();
    probe.Run({L"editor.exe"});
    MainForm->ProcessNameEdit->SetText(L"editor.exe");
    MainForm->IntervalEdit->SetText(L"0");
    Click(MainForm->SetBtn);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, L"監視間隔は1秒以上の値を指定してください。\n処理を中止します。");
    EXPECT_EQ(boxes.Shown[0].Caption, L"Dusklatch");
    EXPECT_EQ(boxes.Shown[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(GetFocus(), MainForm->IntervalEdit->Handle());
    EXPECT_TRUE(IsWindowVisible(MainHandle()));
    EXPECT_FALSE(MainForm->Watching());
    EXPECT_TRUE(SettingValueNames().empty());
}

// Only the countdown ticked: the timing edits are greyed, yet still checked.
TEST_F(WatchWindow, ARefusalForAGreyedEditLeavesTheFocusAlone) {
    StartProgram();
    Click(MainForm->ProcessCBox);
    Click(MainForm->TimeCBox);
    MainForm->CheckTimeEdit->SetText(L"199");
    ASSERT_FALSE(MainForm->CheckTimeEdit->Enabled());
    Click(MainForm->SetBtn);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, L"監視時間は200ミリ秒以上の値を指定してください。\n処理を中止します。");
    EXPECT_TRUE(errors.empty()) << "no error box from the focus move";
    EXPECT_FALSE(MainForm->Watching());
}

TEST_F(WatchWindow, AMissingProgramIsNamedInTheError) {
    StartProgram();
    probe.Run({L"other.exe"});
    MainForm->ProcessNameEdit->SetText(L"absent.exe ");
    Click(MainForm->SetBtn);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, L"指定したプロセス名[absent.exe ]は現在実行されていません。\n処理を中止します。");
}

TEST_F(WatchWindow, AStartSavesEverySlotLocksTheSettingsAndHides) {
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_TRUE(MainForm->Watching());
    EXPECT_EQ(MainForm->Timer->Interval(), 2000u);
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_TRUE(TrayIconPresent());
    EXPECT_TRUE(MainForm->CheckStopBtn->Visible());
    for (TControl* c : LockedDuringAWatch()) EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
    EXPECT_TRUE(MainForm->TabControl->Enabled());
    EXPECT_TRUE(MainForm->CloseBtn->Enabled());
    EXPECT_EQ(SettingValueNames().size(), 85u);
    EXPECT_FALSE(MainForm->EndTimeLabel->Caption().IsEmpty());

    Click(MainForm->CheckStopBtn);
    EXPECT_FALSE(MainForm->Watching());
    EXPECT_TRUE(MainForm->SetBtn->Enabled());
    EXPECT_TRUE(MainForm->ProcessNameEdit->Enabled()) << "the stop enables without the rules";
    EXPECT_FALSE(MainForm->CheckStopBtn->Visible());
}

TEST_F(WatchWindow, ASimulationCountsDownAndThenOnlyReports) {
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    FireWatch();
    EXPECT_FALSE(MainForm->Watching());
    ASSERT_FALSE(countdownTexts.empty());
    EXPECT_EQ(countdownTexts.front(), L"9秒後にシャットダウン・シミュレーションを実行します");
    EXPECT_EQ(countdownTexts.back(), L"0秒後にシャットダウン・シミュレーションを実行します");
    EXPECT_EQ(countdownTexts.size(), 10u);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, SimulationNotice);
    EXPECT_EQ(boxes.Shown[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_TRUE(power.Calls.empty());
}

TEST_F(WatchWindow, StoppingTheCountdownCarriesOutNothing) {
    SetUpCountdown(0);
    Click(MainForm->SetBtn);
    FireWatch(/*pressStop=*/true);
    EXPECT_TRUE(power.Calls.empty());
    EXPECT_TRUE(boxes.Shown.empty());
    EXPECT_FALSE(MainForm->Watching());
}

TEST_F(WatchWindow, ShutDownPowersOffWithForceAndHidesTheWindow) {
    SetUpCountdown(0);
    Click(MainForm->SetBtn);
    FireWatch();
    EXPECT_EQ(power.Calls, (std::vector<std::wstring>{L"exit reboot=0 force=1"}));
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
}

// Restored from the icon, then minimised again: the window is back in the notification
// area when the watch fires, and the action must not bring it out.
TEST_F(WatchWindow, AWindowMinimisedToTheTrayStaysThereAfterTheSimulation) {
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    ShowWindow(MainHandle(), SW_MINIMIZE);
    Pump();
    ASSERT_FALSE(IsWindowVisible(MainHandle()));
    ASSERT_TRUE(TrayIconPresent());
    bool shownWithTheNotice = true;
    boxes.WhileShown = [&] { shownWithTheNotice = IsWindowVisible(MainHandle()) != FALSE; };
    FireWatch();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, SimulationNotice);
    EXPECT_FALSE(shownWithTheNotice);
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_TRUE(TrayIconPresent());

    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    Pump();
    EXPECT_TRUE(IsWindowVisible(MainHandle()));
    EXPECT_FALSE(IsIconic(MainHandle()));
}

TEST_F(WatchWindow, AShownWindowStaysShownAfterTheSimulation) {
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    FireWatch();
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_TRUE(IsWindowVisible(MainHandle()));
    EXPECT_FALSE(TrayIconPresent());
}

TEST_F(WatchWindow, EndingProgramsNeverShowsAWindowMinimisedToTheTray) {
    probe.Run({L"victim.exe"});
    bool shownAtTheAction = true;
    power.OnTaskkill = [this, &shownAtTheAction](const UnicodeString&) {
        shownAtTheAction = IsWindowVisible(MainHandle()) != FALSE;
        probe.Processes.clear();
    };
    SetUpCountdown(4);
    MainForm->ProcessNameEdit->SetText(L"victim.exe");
    Click(MainForm->SetBtn);
    ASSERT_TRUE(MainForm->Watching());
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    ShowWindow(MainHandle(), SW_MINIMIZE);
    Pump();
    FireWatch();
    EXPECT_EQ(power.Calls, (std::vector<std::wstring>{L"taskkill victim.exe"}));
    EXPECT_FALSE(shownAtTheAction);
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_TRUE(TrayIconPresent());
}

TEST_F(WatchWindow, ATabSwitchDuringTheWatchChangesNeitherActionNorNames) {
    SettingStore.Slots[1] = SettingSlot::Defaults();  // slot 2: shut down
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    PickTab(1);
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 0);
    FireWatch();
    EXPECT_TRUE(power.Calls.empty()) << "the started slot's simulation runs";
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, SimulationNotice);
}

TEST_F(WatchWindow, ATabSwitchDuringTheWatchKeepsTheSettingsLocked) {
    SettingStore.Slots[1] = SettingSlot::Defaults();
    SettingStore.Slots[1].Mode = 4;  // its rules would enable names and timings
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    PickTab(1);
    for (TControl* c : std::initializer_list<TControl*>{MainForm->SetBtn, MainForm->ProcessNameEdit,
                                                       MainForm->RefProcessBtn, MainForm->IntervalEdit,
                                                       MainForm->ProcessCBox})
        EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
    EXPECT_TRUE(MainForm->CheckStopBtn->Visible());
}

TEST_F(WatchWindow, AStopPressedDuringTheLastTickWinsOverTheTimeOut) {
    SetUpCountdown(0);
    Click(MainForm->SetBtn);
    clock.Time += 2 * Second;
    bool done = false;
    LoopDriver driver([this, &done] {
        if (done || !IsWindowVisible(ShutdownMesssageForm->WindowHandle())) return;
        done = true;
        clock.Tick += 9500;  // this tick closes the dialog...
        PostMessageW(ShutdownMesssageForm->StopBtn->Handle(), BM_CLICK, 0, 0);  // ...as the stop arrives
        ShutdownMesssageForm->TimerTimer(ShutdownMesssageForm->Timer);
    });
    MainForm->TimerTimer(MainForm->Timer);
    EXPECT_TRUE(done);
    EXPECT_TRUE(power.Calls.empty());
}

TEST_F(WatchWindow, EndProcessesEndsTheWatchedProgramWhateverItsLetterCase) {
    probe.Run({L"Victim.EXE", L"bystander.exe"});
    power.OnTaskkill = [this](const UnicodeString& name) {
        std::erase_if(probe.Processes, [&](const SnapshotProcess& p) { return SameText(p.ImageName, name); });
    };
    SetUpCountdown(4);
    MainForm->ProcessNameEdit->SetText(L"victim.exe");
    Click(MainForm->SetBtn);
    ASSERT_TRUE(boxes.Shown.empty()) << UnicodeString(boxes.Shown[0].Text).ToUtf8();
    FireWatch();
    // taskkill gets the image name as the system reports it.
    EXPECT_EQ(power.Calls, (std::vector<std::wstring>{L"taskkill Victim.EXE"}));
    ASSERT_EQ(probe.Processes.size(), 1u);
    EXPECT_EQ(probe.Processes[0].ImageName, L"bystander.exe");
}

TEST_F(WatchWindow, ExitDuringAWatchAsksAndNoKeepsTheWatch) {
    SetUpCountdown(5);
    Click(MainForm->SetBtn);
    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    boxes.Answer = IDNO;
    Click(MainForm->CloseBtn);
    ASSERT_EQ(boxes.Shown.size(), 1u);
    EXPECT_EQ(boxes.Shown[0].Text, L"現在監視実行中ですがDusklatchを終了しますか？");
    EXPECT_EQ(boxes.Shown[0].Style, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(MainForm->Watching());
    EXPECT_TRUE(IsWindowVisible(MainHandle()));

    SendMessageW(MainHandle(), WM_CLOSE, 0, 0);  // the close box: no question, hides
    EXPECT_EQ(boxes.Shown.size(), 1u);
    EXPECT_FALSE(IsWindowVisible(MainHandle()));

    SendMessageW(MainHandle(), WM_TRAYICON, TrayIconId, WM_LBUTTONDOWN);
    boxes.Answer = IDYES;
    Click(MainForm->CloseBtn);
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
