// The main window: five settings tabs over one set of controls, the run, stop and exit
// buttons, the help menu and the notification-area icon.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include "ProcessList.h"
#include "WatchStart.h"
#include "WatchTick.h"
#include "WinUtil.h"

#include <memory>
#include <vector>

// Callback message of the notification-area icon.
constexpr UINT WM_TRAYICON = WM_USER + 1;
constexpr UINT TrayIconId = 100;

class TMainForm : public TForm {
    VCL_CLASS(TMainForm, TForm)
public:
    // Components of the form file.
    TBitBtn* CloseBtn = nullptr;
    TBitBtn* SetBtn = nullptr;
    TBitBtn* CheckStopBtn = nullptr;
    TTabControl* TabControl = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioGroup* ModeRGroup = nullptr;
    TCheckBox* TimeCBox = nullptr;
    TGroupBox* TimeGBox = nullptr;
    TEdit* HourEdit = nullptr;
    TEdit* MinEdit = nullptr;
    TEdit* SecEdit = nullptr;
    TLabel* EndTimeLabel = nullptr;
    TCheckBox* PCOpeTimeCBox = nullptr;
    TGroupBox* PCOpeTimeGBox = nullptr;
    TEdit* PCOpeHourEdit = nullptr;
    TEdit* PCOpeMinEdit = nullptr;
    TEdit* PCOpeSecEdit = nullptr;
    TCheckBox* ProcessCBox = nullptr;
    TGroupBox* ProcGBox = nullptr;
    TCheckBox* ProcessSlaveCBox = nullptr;
    TEdit* ProcessNameEdit = nullptr;
    TEdit* ProcessNameEdit2 = nullptr;
    TEdit* ProcessNameEdit3 = nullptr;
    TBitBtn* RefProcessBtn = nullptr;
    TBitBtn* RefProcessBtn2 = nullptr;
    TBitBtn* RefProcessBtn3 = nullptr;
    TEdit* WaitSecEdit = nullptr;
    TEdit* IntervalEdit = nullptr;
    TEdit* CheckTimeEdit = nullptr;
    TTimer* Timer = nullptr;
    TTimer* VisibleTimer = nullptr;
    TTimer* ShowAfterTimer = nullptr;
    TTimer* MiniTimer = nullptr;
    TMainMenu* MainMenu = nullptr;
    TImageList* MenuImageList = nullptr;

    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    void Dispatch(TMessage& Message) override;

    // Form events.
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormResize(TObject* Sender);

    // Slots and the enabling rules.
    void ShowSetting();
    void StoreSetting();
    void TabControlChanging(TObject* Sender, bool& AllowChange);
    void TabControlChange(TObject* Sender);
    void ModeRGroupClick(TObject* Sender);
    void ProcessCBoxClick(TObject* Sender);
    void TimeCBoxClick(TObject* Sender);
    void SetControlEnabled(TControl* Control, bool Enabled);
    void SetProcessNameControlsEnabled(bool Enabled);
    void HourEditKeyPress(TObject* Sender, wchar_t& Key);

    // The watch.
    void SetBtnClick(TObject* Sender);
    void VisibleTimerTimer(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void CheckStopBtnClick(TObject* Sender);
    void ResetInputTime();
    bool Watching() const;

    // Running programs and the actions.
    void GetProcessList(std::vector<ProcessEntry>& List);
    double GetProcessCpuUsage(const UnicodeString& Name, int Count);
    HWND FindProcessWindow(DWORD ProcessId);
    void ExitWindowsPrivileged(bool Reboot, bool Force);
    void SuspendPrivileged();
    void HibernatePrivileged();
    void TerminateTargetProcesses();

    // Notification-area icon and closing.
    void AppMinimize(TObject* Sender);
    void HideToTray();
    void WMTrayIcon(TMessage& Message);
    void CloseBtnClick(TObject* Sender);
    void ShowAfterTimerTimer(TObject* Sender);
    void MiniTimerTimer(TObject* Sender);

    // Process picker.
    void RefProcessBtnClick(TObject* Sender);
    void RefProcessBtnClick2(TObject* Sender);
    void RefProcessBtnClick3(TObject* Sender);

    // Help menu.
    void DusklatchHelpMenuClick(TObject* Sender);
    void OrvalisMenuClick(TObject* Sender);
    void DusklatchMenuClick(TObject* Sender);
    void ProductInfoMenuClick(TObject* Sender);
    void AskMenuClick(TObject* Sender);
    void VersionMenuClick(TObject* Sender);
    // Owner-draw painter for a menu item (picture column, caption, separator); no item
    // of the menu is drawn by it.
    void DusklatchMenuDrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected);

    // What the running watch reads: captured at its start.
    const WatchSettings& Watch() const { return watch_.Settings(); }
    uint32_t IdleSinceTick() const { return watch_.IdleSinceTick().value_or(0); }
    uint32_t LastInputTick() const { return watch_.LastInputTick(); }

    bool ReallyClose = false;
    int32_t ParamProcessCount = 0;
    GlassHelper Glass;
    HHOOK InputHook = nullptr;

protected:
    void DefineBindings(TStreamBindings& Bindings) override;

private:
    void RestoreWindowPosition();
    void UpdateRunButton();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void ApplyCommandLine();
    void RunAction();
    void OpenProcessPicker(TBitBtn* opener);
    void SetWatchControlsEnabled(bool Enabled);
    void ApplyStartRefusal(const WatchStartResult& result);

    WatchTick watch_;
    bool trayIconWanted_ = false;  // the window is hidden and its icon should show
    bool firstShown_ = false;
    UINT taskbarCreatedMessage_ = 0;
};

extern TMainForm* MainForm;

// A system input hook procedure that counts every input as activity. The watch polls
// the cursor and keys instead, so nothing installs it and InputHook stays empty.
LRESULT CALLBACK InputHookProc(int code, WPARAM wParam, LPARAM lParam);

// Addresses the help menu and the about box open.
extern const wchar_t* const OrvalisHomePage;
extern const wchar_t* const DusklatchSupportPage;
extern const wchar_t* const ProductUpdatesPage;
extern const wchar_t* const ContactPage;
