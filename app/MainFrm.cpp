#include "MainFrm.h"

#include "Actions.h"
#include "AppServices.h"
#include "CommandLine.h"
#include "DusklatchDef.h"
#include "RefProcessFrm.h"
#include "ShutdownMesssageFrm.h"
#include "VersionInf.h"
#include "WindowPlacement.h"
#include "WinDpi.h"

#include <algorithm>

TMainForm* MainForm = nullptr;

const wchar_t* const OrvalisHomePage = L"https://www.orvalis.example/";
const wchar_t* const DusklatchSupportPage = L"https://www.orvalis.example/dusklatch/";
const wchar_t* const ProductUpdatesPage = L"https://www.orvalis.example/news/updates.rss";
const wchar_t* const ContactPage = L"https://www.orvalis.example/contact/";

namespace {

const wchar_t* const ExitQuestion = L"現在監視実行中ですがDusklatchを終了しますか？";

// Registry default of each numeric edit, for text that is no number.
constexpr int DefaultHour = 1, DefaultMinute = 0, DefaultSecond = 0;
constexpr int DefaultPostponement = 120, DefaultInterval = 2, DefaultCheckTime = 500;

int EditNumber(const TEdit* edit, int defaultValue) { return StrToIntDef(edit->Text(), defaultValue); }

// The program's icon at the notification area's size, so it is not scaled down blurred.
HICON TrayIcon() {
    static HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                      LR_DEFAULTCOLOR | LR_SHARED));
    return icon ? icon : Application->IconHandle();
}

}  // namespace

const TClassInfo& TMainForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TMainForm, TForm>(L"TMainForm", {});
    return info;
}

TMainForm::TMainForm(TComponent* Owner)
    : TForm(Owner), watch_(*Services().Clock, *Services().Probe) {
    ReadFormResource();
    taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
}

TMainForm::~TMainForm() {
    // A hidden window that ends (log-off, a forced close) must not leave a ghost icon.
    RemoveTrayIcon();
}

void TMainForm::DefineBindings(TStreamBindings& b) {
    b.Field(L"CloseBtn", CloseBtn);
    b.Field(L"SetBtn", SetBtn);
    b.Field(L"CheckStopBtn", CheckStopBtn);
    b.Field(L"TabControl", TabControl);
    b.Field(L"Panel1", Panel1);
    b.Field(L"ModeRGroup", ModeRGroup);
    b.Field(L"TimeCBox", TimeCBox);
    b.Field(L"TimeGBox", TimeGBox);
    b.Field(L"HourEdit", HourEdit);
    b.Field(L"MinEdit", MinEdit);
    b.Field(L"SecEdit", SecEdit);
    b.Field(L"EndTimeLabel", EndTimeLabel);
    b.Field(L"PCOpeTimeCBox", PCOpeTimeCBox);
    b.Field(L"PCOpeTimeGBox", PCOpeTimeGBox);
    b.Field(L"PCOpeHourEdit", PCOpeHourEdit);
    b.Field(L"PCOpeMinEdit", PCOpeMinEdit);
    b.Field(L"PCOpeSecEdit", PCOpeSecEdit);
    b.Field(L"ProcessCBox", ProcessCBox);
    b.Field(L"ProcGBox", ProcGBox);
    b.Field(L"ProcessSlaveCBox", ProcessSlaveCBox);
    b.Field(L"ProcessNameEdit", ProcessNameEdit);
    b.Field(L"ProcessNameEdit2", ProcessNameEdit2);
    b.Field(L"ProcessNameEdit3", ProcessNameEdit3);
    b.Field(L"RefProcessBtn", RefProcessBtn);
    b.Field(L"RefProcessBtn2", RefProcessBtn2);
    b.Field(L"RefProcessBtn3", RefProcessBtn3);
    b.Field(L"WaitSecEdit", WaitSecEdit);
    b.Field(L"IntervalEdit", IntervalEdit);
    b.Field(L"CheckTimeEdit", CheckTimeEdit);
    b.Field(L"Timer", Timer);
    b.Field(L"VisibleTimer", VisibleTimer);
    b.Field(L"ShowAfterTimer", ShowAfterTimer);
    b.Field(L"MiniTimer", MiniTimer);
    b.Field(L"MainMenu", MainMenu);
    b.Field(L"MenuImageList", MenuImageList);

    b.Method(L"FormCreate", this, &TMainForm::FormCreate);
    b.Method(L"FormShow", this, &TMainForm::FormShow);
    b.Method(L"FormClose", this, &TMainForm::FormClose);
    b.Method(L"FormCloseQuery", this, &TMainForm::FormCloseQuery);
    b.Method(L"FormResize", this, &TMainForm::FormResize);
    b.Method(L"CloseBtnClick", this, &TMainForm::CloseBtnClick);
    b.Method(L"SetBtnClick", this, &TMainForm::SetBtnClick);
    b.Method(L"CheckStopBtnClick", this, &TMainForm::CheckStopBtnClick);
    b.Method(L"TabControlChanging", this, &TMainForm::TabControlChanging);
    b.Method(L"TabControlChange", this, &TMainForm::TabControlChange);
    b.Method(L"ModeRGroupClick", this, &TMainForm::ModeRGroupClick);
    b.Method(L"TimeCBoxClick", this, &TMainForm::TimeCBoxClick);
    b.Method(L"ProcessCBoxClick", this, &TMainForm::ProcessCBoxClick);
    b.Method(L"HourEditKeyPress", this, &TMainForm::HourEditKeyPress);
    b.Method(L"RefProcessBtnClick", this, &TMainForm::RefProcessBtnClick);
    b.Method(L"RefProcessBtnClick2", this, &TMainForm::RefProcessBtnClick2);
    b.Method(L"RefProcessBtnClick3", this, &TMainForm::RefProcessBtnClick3);
    b.Method(L"TimerTimer", this, &TMainForm::TimerTimer);
    b.Method(L"VisibleTimerTimer", this, &TMainForm::VisibleTimerTimer);
    b.Method(L"ShowAfterTimerTimer", this, &TMainForm::ShowAfterTimerTimer);
    b.Method(L"MiniTimerTimer", this, &TMainForm::MiniTimerTimer);
    b.Method(L"DusklatchHelpMenuClick", this, &TMainForm::DusklatchHelpMenuClick);
    b.Method(L"OrvalisMenuClick", this, &TMainForm::OrvalisMenuClick);
    b.Method(L"DusklatchMenuClick", this, &TMainForm::DusklatchMenuClick);
    b.Method(L"ProductInfoMenuClick", this, &TMainForm::ProductInfoMenuClick);
    b.Method(L"AskMenuClick", this, &TMainForm::AskMenuClick);
    b.Method(L"VersionMenuClick", this, &TMainForm::VersionMenuClick);
}

void TMainForm::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_TRAYICON) {
        WMTrayIcon(Message);
        return;
    }
    // Explorer (re)started: a hidden window needs its icon to stay reachable, also when
    // the first attempt came before the notification area existed.
    if (taskbarCreatedMessage_ != 0 && Message.Msg == taskbarCreatedMessage_ && trayIconWanted_) AddTrayIcon();
    // Woken by the user (a key or the mouse): that is input, though no key is down at the
    // next poll and the tick count went on through the sleep.
    if (Message.Msg == WM_POWERBROADCAST && Message.WParam == PBT_APMRESUMESUSPEND) ResetInputTime();
    // The session ends although the close query refused (Windows ends programs that
    // refuse from a hidden window): keep what closing the window would have kept.
    if (Message.Msg == WM_ENDSESSION && Message.WParam) WriteWindowState(SettingStore.Index, Top(), Left());
    TForm::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------
// Start-up and closing

void TMainForm::FormCreate(TObject* Sender) {
    SetMessageCaption(L"Dusklatch");
    Application->OnMinimize = [this](TObject* s) { AppMinimize(s); };
    ReallyClose = false;
    bool positionStored = false;
    LoadAllSettings(&positionStored);
    if (positionStored) RestoreWindowPosition();
}

// Reopens where the window was last closed, unless its title bar would not lie on the
// screens now attached (a monitor was removed, a value was edited): a window that
// cannot be dragged back opens at the designed place instead.
void TMainForm::RestoreWindowPosition() {
    const TRect stored = Rect(SettingStore.WindowLeft, SettingStore.WindowTop, SettingStore.WindowLeft + Width(),
                              SettingStore.WindowTop + Height());
    RECT frame{0, 0, 0, 0};
    vcldpi::AdjustWindowRect(frame, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), false,
                             static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)), CurrentDpi());
    if (TitleBarOnWorkAreas(stored, -frame.top, MonitorWorkAreas()))
        SetBounds(stored.Left, stored.Top, Width(), Height());
}

void TMainForm::FormClose(TObject* Sender, TCloseAction& Action) {
    WriteWindowState(SettingStore.Index, Top(), Left());
}

void TMainForm::FormShow(TObject* Sender) {
    firstShown_ = true;
    Application->SetHelpFile(HelpFileFor(Application->ExeName()));

    if (static_cast<uint32_t>(SettingStore.Index) >= SettingSlotCount) SettingStore.Index = 0;
    TabControl->SetTabIndex(SettingStore.Index);
    ShowSetting();

    ApplyCommandLine();
}

void TMainForm::ApplyCommandLine() {
    CommandLineResult args = ParseCommandLine(Services().CommandLine());
    ParamProcessCount = 0;
    for (const CommandLineStep& step : args.Steps) {
        switch (step.What) {
        case CommandLineStep::Kind::SelectMode:
            ModeRGroup->SetItemIndex(step.Mode);
            break;
        case CommandLineStep::Kind::TickProcessBox:
            ProcessCBox->SetChecked(true);
            break;
        case CommandLineStep::Kind::SetName: {
            TEdit* edits[3] = {ProcessNameEdit, ProcessNameEdit2, ProcessNameEdit3};
            if (step.Edit >= 0 && step.Edit < 3) edits[step.Edit]->SetText(step.Text);
            break;
        }
        case CommandLineStep::Kind::ShowError:
            ErrorMessage(Handle(), L"%s", step.Text);
            break;
        }
    }
    ParamProcessCount = args.ProcessCount;

    ModeRGroupClick(ModeRGroup);
    if (args.AutoStart())
        VisibleTimer->SetEnabled(true);
    else
        ShowAfterTimer->SetEnabled(true);
}

void TMainForm::ShowAfterTimerTimer(TObject* Sender) {
    ShowAfterTimer->SetEnabled(false);
    Invalidate();
}

void TMainForm::MiniTimerTimer(TObject* Sender) {
    MiniTimer->SetEnabled(false);
    HideToTray();
}

void TMainForm::CloseBtnClick(TObject* Sender) {
    ReallyClose = true;
    Close();
}

void TMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
    if (ReallyClose) {
        ReallyClose = false;
        if (Watching()) CanClose = !AskYesNo(Handle(), L"%s", ExitQuestion);
        return;
    }
    HideToTray();
    CanClose = false;
}

void TMainForm::FormResize(TObject* Sender) {
    // Sizes set while the form file is read come before start-up has shown anything,
    // and a window hidden in the notification area stays there.
    if (!firstShown_ || !IsWindowVisible(Handle())) return;
    if (IsIconic(Handle())) {
        AddTrayIcon();
        ShowWindow(Handle(), SW_HIDE);
        ShowWindow(Application->Handle(), SW_HIDE);
        return;
    }
    RemoveTrayIcon();
    ShowWindow(Handle(), SW_SHOW);
    ShowWindow(Application->Handle(), SW_SHOW);
}

// ---------------------------------------------------------------------------------------
// Notification-area icon

void TMainForm::AddTrayIcon() {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = Handle();
    data.uID = TrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYICON;
    data.hIcon = TrayIcon();
    lstrcpynW(data.szTip, L"Dusklatch", static_cast<int>(std::size(data.szTip)));
    trayIconWanted_ = true;
    Shell_NotifyIconW(NIM_ADD, &data);
    // Run as administrator, the window would not hear a restarted Explorer (of lower
    // rights) announce the new notification area.
    if (taskbarCreatedMessage_ != 0)
        ChangeWindowMessageFilterEx(Handle(), taskbarCreatedMessage_, MSGFLT_ALLOW, nullptr);
}

void TMainForm::RemoveTrayIcon() {
    // Without an icon there is nothing to remove; asking Explorer costs a round trip to
    // it on every show.
    if (!HandleAllocated() || !trayIconWanted_) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = WindowHandle();
    data.uID = TrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
    trayIconWanted_ = false;
}

void TMainForm::HideToTray() {
    AddTrayIcon();
    SetVisible(false);
    ShowWindow(Application->Handle(), SW_HIDE);
    ShowWindow(Handle(), SW_HIDE);
}

void TMainForm::AppMinimize(TObject* Sender) { HideToTray(); }

void TMainForm::WMTrayIcon(TMessage& Message) {
    if (Message.LParam != WM_LBUTTONDOWN) return;
    if (WindowState() == wsMinimized)
        SetWindowState(wsNormal);
    else
        Application->Restore();
    SetForegroundWindow(Handle());
    ShowWindow(Handle(), SW_SHOW);
    ShowWindow(Application->Handle(), SW_SHOW);
    RemoveTrayIcon();
}

// ---------------------------------------------------------------------------------------
// Slots

void TMainForm::ShowSetting() {
    if (static_cast<uint32_t>(SettingStore.Index) >= SettingSlotCount) SettingStore.Index = 0;
    const SettingSlot& slot = SettingStore.Slots[SettingStore.Index];
    ModeRGroup->SetItemIndex(slot.Mode);
    TimeCBox->SetChecked(slot.TimeCheck);
    HourEdit->SetText(IntToStr(slot.TimeHour));
    MinEdit->SetText(IntToStr(slot.TimeMinute));
    SecEdit->SetText(IntToStr(slot.TimeSecond));
    PCOpeTimeCBox->SetChecked(slot.PCOpeTimeCheck != 0);
    PCOpeHourEdit->SetText(IntToStr(slot.PCOpeTimeHour));
    PCOpeMinEdit->SetText(IntToStr(slot.PCOpeTimeMinute));
    PCOpeSecEdit->SetText(IntToStr(slot.PCOpeTimeSecond));
    ProcessCBox->SetChecked(slot.ProcessCheck);
    ProcessSlaveCBox->SetChecked(slot.ProcessSuspendCheck);
    ProcessNameEdit->SetText(slot.ProcessName[0]);
    ProcessNameEdit2->SetText(slot.ProcessName[1]);
    ProcessNameEdit3->SetText(slot.ProcessName[2]);
    WaitSecEdit->SetText(IntToStr(slot.PostponementTime));
    IntervalEdit->SetText(IntToStr(slot.IntervalTime));
    CheckTimeEdit->SetText(IntToStr(slot.CheckTime));
}

void TMainForm::StoreSetting() {
    SettingSlot& slot = SettingStore.Slots[SettingStore.Index];
    slot.Mode = ModeRGroup->ItemIndex();
    slot.TimeCheck = TimeCBox->Checked();
    slot.TimeHour = EditNumber(HourEdit, DefaultHour);
    slot.TimeMinute = EditNumber(MinEdit, DefaultMinute);
    slot.TimeSecond = EditNumber(SecEdit, DefaultSecond);
    slot.PCOpeTimeCheck = PCOpeTimeCBox->Checked() ? 1 : 0;
    slot.PCOpeTimeHour = EditNumber(PCOpeHourEdit, DefaultHour);
    slot.PCOpeTimeMinute = EditNumber(PCOpeMinEdit, DefaultMinute);
    slot.PCOpeTimeSecond = EditNumber(PCOpeSecEdit, DefaultSecond);
    slot.ProcessCheck = ProcessCBox->Checked();
    slot.ProcessSuspendCheck = ProcessSlaveCBox->Checked();
    slot.ProcessName[0] = ProcessNameEdit->Text();
    slot.ProcessName[1] = ProcessNameEdit2->Text();
    slot.ProcessName[2] = ProcessNameEdit3->Text();
    slot.PostponementTime = EditNumber(WaitSecEdit, DefaultPostponement);
    slot.IntervalTime = EditNumber(IntervalEdit, DefaultInterval);
    slot.CheckTime = EditNumber(CheckTimeEdit, DefaultCheckTime);
}

void TMainForm::TabControlChanging(TObject* Sender, bool& AllowChange) { StoreSetting(); }

void TMainForm::TabControlChange(TObject* Sender) {
    SettingStore.Index = TabControl->TabIndex();
    ShowSetting();
    // The enabling rules that ran for the other slot must not unlock a running watch.
    if (Watching()) SetWatchControlsEnabled(false);
}

// ---------------------------------------------------------------------------------------
// Enabling rules

void TMainForm::SetControlEnabled(TControl* Control, bool Enabled) {
    if (auto* edit = dynamic_cast<TEdit*>(Control)) {
        edit->SetEnabled(Enabled);
        edit->SetColor(Enabled ? clWindow : clBtnFace);
    } else if (auto* box = dynamic_cast<TCheckBox*>(Control)) {
        box->SetEnabled(Enabled);
    }
}

void TMainForm::SetProcessNameControlsEnabled(bool Enabled) {
    for (TControl* c : std::initializer_list<TControl*>{ProcessNameEdit, ProcessNameEdit2, ProcessNameEdit3,
                                                       RefProcessBtn, RefProcessBtn2, RefProcessBtn3})
        c->SetEnabled(Enabled);
}

void TMainForm::ModeRGroupClick(TObject* Sender) {
    if (ModeRGroup->ItemIndex() == ModeTerminateProcess) {
        SetProcessNameControlsEnabled(true);
        SetControlEnabled(ProcessCBox, false);
        SetControlEnabled(WaitSecEdit, true);
        SetControlEnabled(IntervalEdit, true);
        SetControlEnabled(CheckTimeEdit, true);
        SetControlEnabled(ProcessSlaveCBox, false);
        return;
    }
    ProcessCBox->SetEnabled(true);
    ProcessSlaveCBox->SetEnabled(true);
    SetProcessNameControlsEnabled(ProcessCBox->Checked());
}

// "実行" is usable while at least one condition is ticked.
void TMainForm::UpdateRunButton() {
    SetBtn->SetEnabled(TimeCBox->Checked() || ProcessCBox->Checked() || PCOpeTimeCBox->Checked());
}

void TMainForm::ProcessCBoxClick(TObject* Sender) {
    const bool p = ProcessCBox->Checked();
    for (TControl* c : std::initializer_list<TControl*>{ProcessNameEdit, ProcessNameEdit2, ProcessNameEdit3,
                                                       WaitSecEdit, IntervalEdit, CheckTimeEdit, ProcessSlaveCBox})
        SetControlEnabled(c, p);
    SetProcessNameControlsEnabled(p);
    UpdateRunButton();
}

void TMainForm::TimeCBoxClick(TObject* Sender) {
    const bool t = TimeCBox->Checked();
    SetControlEnabled(HourEdit, t);
    SetControlEnabled(MinEdit, t);
    SetControlEnabled(SecEdit, t);
    UpdateRunButton();
}

void TMainForm::HourEditKeyPress(TObject* Sender, wchar_t& Key) {
    if (Key == L'\r') {
        Key = 0;
    } else if (Key < 32 || (Key >= L'0' && Key <= L'9')) {
        // control characters (Backspace, clipboard shortcuts) and digits pass
    } else {
        Key = 0;
    }
}

// ---------------------------------------------------------------------------------------
// The watch

bool TMainForm::Watching() const { return Timer->Enabled(); }

void TMainForm::SetWatchControlsEnabled(bool Enabled) {
    for (TControl* c : std::initializer_list<TControl*>{
             SetBtn, ModeRGroup, TimeCBox, TimeGBox, HourEdit, MinEdit, SecEdit, PCOpeTimeCBox, PCOpeTimeGBox,
             PCOpeHourEdit, PCOpeMinEdit, PCOpeSecEdit, ProcessSlaveCBox, RefProcessBtn, RefProcessBtn2,
             RefProcessBtn3, ProcessNameEdit, ProcessNameEdit2, ProcessNameEdit3, WaitSecEdit, IntervalEdit,
             CheckTimeEdit, ProcessCBox, ProcGBox})
        c->SetEnabled(Enabled);
}

void TMainForm::ApplyStartRefusal(const WatchStartResult& result) {
    ErrorMessage(Handle(), L"%s", result.ErrorText);
    TEdit* target = nullptr;
    switch (result.Focus) {
    case WatchFocus::IntervalEdit: target = IntervalEdit; break;
    case WatchFocus::CheckTimeEdit: target = CheckTimeEdit; break;
    case WatchFocus::WaitSecEdit: target = WaitSecEdit; break;
    case WatchFocus::None: break;
    }
    // With the process box clear the timing edits are greyed; focusing one would fail.
    if (target && target->CanFocus()) target->SetFocus();
}

void TMainForm::SetBtnClick(TObject* Sender) {
    WatchStartInput input;
    input.Mode = ModeRGroup->ItemIndex();
    input.TimeChecked = TimeCBox->Checked();
    input.NoInputChecked = PCOpeTimeCBox->Checked();
    input.ProcessChecked = ProcessCBox->Checked();
    input.ProcessIdleChecked = ProcessSlaveCBox->Checked();
    input.HourText = HourEdit->Text();
    input.MinText = MinEdit->Text();
    input.SecText = SecEdit->Text();
    input.NoInputHourText = PCOpeHourEdit->Text();
    input.NoInputMinText = PCOpeMinEdit->Text();
    input.NoInputSecText = PCOpeSecEdit->Text();
    input.ProcessNameText[0] = ProcessNameEdit->Text();
    input.ProcessNameText[1] = ProcessNameEdit2->Text();
    input.ProcessNameText[2] = ProcessNameEdit3->Text();
    input.WaitSecText = WaitSecEdit->Text();
    input.IntervalText = IntervalEdit->Text();
    input.CheckTimeText = CheckTimeEdit->Text();

    WatchStartResult result = ValidateWatchStart(input, *Services().Probe, *Services().Clock);
    if (result.EndTimeSet) EndTimeLabel->SetCaption(result.EndTimeLabelText);
    if (!result.Accepted) {
        ApplyStartRefusal(result);
        return;
    }

    StoreSetting();
    SaveAllSettings();

    SetWatchControlsEnabled(false);
    CheckStopBtn->SetVisible(true);
    Timer->SetInterval(result.Settings.TimerIntervalMs());
    watch_.Start(result.Settings);
    Timer->SetEnabled(true);
    Close();
}

void TMainForm::VisibleTimerTimer(TObject* Sender) {
    VisibleTimer->SetEnabled(false);
    SetBtnClick(SetBtn);
}

void TMainForm::ResetInputTime() { watch_.ResetInputTime(); }

LRESULT CALLBACK InputHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && MainForm) MainForm->ResetInputTime();
    return CallNextHookEx(MainForm ? MainForm->InputHook : nullptr, code, wParam, lParam);
}

void TMainForm::CheckStopBtnClick(TObject* Sender) {
    if (InputHook) UnhookWindowsHookEx(InputHook);
    InputHook = nullptr;
    Timer->SetEnabled(false);
    SetWatchControlsEnabled(true);
    CheckStopBtn->SetVisible(false);
}

void TMainForm::TimerTimer(TObject* Sender) {
    if (!watch_.Tick().Fire) return;

    CheckStopBtnClick(this);
    ShutdownMesssageForm->Mode = watch_.Settings().Mode;
    if (ShutdownMesssageForm->ShowModal() == mrOk) return;  // the user stopped it
    RunAction();
}

void TMainForm::RunAction() {
    // A window hidden in the notification area stays there: restoring a minimised one
    // would show it and drop its icon.
    if (IsWindowVisible(Handle())) SetWindowState(wsNormal);
    const bool close = RunWatchAction(watch_.Settings(), *Services().Power, *Services().Probe, *Services().Clock,
                                      [this](const UnicodeString& text) { InfoMessage(Handle(), L"%s", text); });
    if (close) Close();
}

// ---------------------------------------------------------------------------------------
// Running programs and actions

void TMainForm::GetProcessList(std::vector<ProcessEntry>& List) { ::GetProcessList(List); }

double TMainForm::GetProcessCpuUsage(const UnicodeString& Name, int Count) {
    return Services().Probe->SampleCpu(Name, Count, watch_.Settings().CheckTime).Usage;
}

HWND TMainForm::FindProcessWindow(DWORD ProcessId) { return ::FindProcessWindow(ProcessId); }

void TMainForm::ExitWindowsPrivileged(bool Reboot, bool Force) { Services().Power->ExitWindowsPrivileged(Reboot, Force); }

void TMainForm::SuspendPrivileged() { Services().Power->SuspendPrivileged(); }

void TMainForm::HibernatePrivileged() { Services().Power->HibernatePrivileged(); }

void TMainForm::TerminateTargetProcesses() {
    ::TerminateTargetProcesses(watch_.Settings().ProcessName, *Services().Probe, *Services().Power,
                               *Services().Clock);
}

// ---------------------------------------------------------------------------------------
// Process picker

void TMainForm::RefProcessBtnClick(TObject* Sender) { OpenProcessPicker(RefProcessBtn); }
void TMainForm::RefProcessBtnClick2(TObject* Sender) { OpenProcessPicker(RefProcessBtn2); }
void TMainForm::RefProcessBtnClick3(TObject* Sender) { OpenProcessPicker(RefProcessBtn3); }

void TMainForm::OpenProcessPicker(TBitBtn* opener) {
    TBitBtn* buttons[3] = {RefProcessBtn, RefProcessBtn2, RefProcessBtn3};
    bool wasEnabled[3];
    for (int i = 0; i < 3; ++i) {
        wasEnabled[i] = buttons[i]->Enabled();
        if (buttons[i] != opener) buttons[i]->SetEnabled(false);
    }

    std::vector<ProcessEntry> list;
    GetProcessList(list);
    RefProcessForm->Fill(list);
    RefProcessForm->ShowModal();

    // The automatic start can run inside the picker's loop: a watch that started there
    // locked the buttons, and they stay locked.
    if (Watching()) return;
    // However the picker closed, the buttons come back as they were.
    for (int i = 0; i < 3; ++i) buttons[i]->SetEnabled(wasEnabled[i]);
}

// ---------------------------------------------------------------------------------------
// Help menu

void TMainForm::DusklatchHelpMenuClick(TObject* Sender) { Application->HelpShowTableOfContents(); }
void TMainForm::OrvalisMenuClick(TObject* Sender) { Services().OpenDocument(Handle(), OrvalisHomePage); }
void TMainForm::DusklatchMenuClick(TObject* Sender) { Services().OpenDocument(Handle(), DusklatchSupportPage); }
void TMainForm::ProductInfoMenuClick(TObject* Sender) { Services().OpenDocument(Handle(), ProductUpdatesPage); }
void TMainForm::AskMenuClick(TObject* Sender) { Services().OpenDocument(Handle(), ContactPage); }
void TMainForm::VersionMenuClick(TObject* Sender) { AboutBox->ShowModal(); }

void TMainForm::DusklatchMenuDrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !ACanvas) return;
    const int column = MenuImageList->Width();

    ACanvas->Brush()->SetColor(Selected ? static_cast<TColor>(RGB(49, 106, 197)) : clWhite);
    ACanvas->FillRect(ARect);

    const UnicodeString caption = item->Caption();
    if (caption == L"-") {
        const int middle = (ARect.Top + ARect.Bottom) / 2;
        ACanvas->Pen()->SetColor(static_cast<TColor>(RGB(192, 192, 192)));
        ACanvas->MoveTo(ARect.Left, middle);
        ACanvas->LineTo(ARect.Right, middle);
    } else {
        ACanvas->Brush()->SetStyle(bsClear);
        const int y = ARect.Top + (ARect.Height() - ACanvas->TextHeight(caption)) / 2;
        ACanvas->TextOut(ARect.Left + column + 4, y, caption);
        ACanvas->Brush()->SetStyle(bsSolid);
    }

    ACanvas->Brush()->SetColor(Selected ? static_cast<TColor>(RGB(175, 186, 180)) : static_cast<TColor>(RGB(237, 214, 152)));
    ACanvas->FillRect(Rect(ARect.Left, ARect.Top, ARect.Left + column, ARect.Bottom));
    if (item->ImageIndex() >= 0)
        MenuImageList->Draw(ACanvas, ARect.Left, ARect.Top + (ARect.Height() - MenuImageList->Height()) / 2,
                            item->ImageIndex());
}
