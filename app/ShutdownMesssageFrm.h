// The countdown dialog: names the pending action and counts down ten seconds; its only
// button stops the action.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include "Countdown.h"

class TShutdownMesssageForm : public TForm {
    VCL_CLASS(TShutdownMesssageForm, TForm)
public:
    TLabel* MesLbl = nullptr;
    TButton* StopBtn = nullptr;
    TTimer* Timer = nullptr;

    explicit TShutdownMesssageForm(TComponent* Owner);

    void FormShow(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void StopBtnClick(TObject* Sender);

    int Mode = 0;  // the pending OperationMode, set before each show
    const UnicodeString& ActionText() const { return countdown_.ActionText(); }
    uint32_t StartTick() const { return countdown_.StartTick(); }

protected:
    void DefineBindings(TStreamBindings& Bindings) override;

private:
    CountdownModel countdown_;
};

extern TShutdownMesssageForm* ShutdownMesssageForm;
