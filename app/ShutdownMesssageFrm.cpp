#include "ShutdownMesssageFrm.h"

#include "AppServices.h"

TShutdownMesssageForm* ShutdownMesssageForm = nullptr;

const TClassInfo& TShutdownMesssageForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TShutdownMesssageForm, TForm>(L"TShutdownMesssageForm", {});
    return info;
}

TShutdownMesssageForm::TShutdownMesssageForm(TComponent* Owner) : TForm(Owner) { ReadFormResource(); }

void TShutdownMesssageForm::DefineBindings(TStreamBindings& b) {
    b.Field(L"MesLbl", MesLbl);
    b.Field(L"StopBtn", StopBtn);
    b.Field(L"Timer", Timer);
    b.Method(L"FormShow", this, &TShutdownMesssageForm::FormShow);
    b.Method(L"TimerTimer", this, &TShutdownMesssageForm::TimerTimer);
    b.Method(L"StopBtnClick", this, &TShutdownMesssageForm::StopBtnClick);
}

void TShutdownMesssageForm::FormShow(TObject* Sender) {
    countdown_.Start(Mode, Services().Clock->TickCount());
    Timer->SetEnabled(true);
    // The computer is about to go down: the dialog must not hide behind other windows.
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetForegroundWindow(Handle());
}

void TShutdownMesssageForm::TimerTimer(TObject* Sender) {
    const CountdownStep step = countdown_.Step(Services().Clock->TickCount());
    MesLbl->SetCaption(step.LabelText);
    Application->ProcessMessages();
    // A stop pressed while the messages were handled wins over the time-out.
    if (!Timer->Enabled()) return;
    if (step.Close) {
        Timer->SetEnabled(false);
        SetModalResult(mrCancel);
    }
}

void TShutdownMesssageForm::StopBtnClick(TObject* Sender) {
    Timer->SetEnabled(false);
    SetModalResult(mrOk);
}
