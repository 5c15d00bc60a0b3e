// TEditEx: an edit that tells its user after the window has carried out a paste.
#pragma once

#include "StdCtrls.h"

namespace Editex {
void Register();
}

class TEditEx : public TEdit {
    VCL_CLASS(TEditEx, TEdit)
public:
    explicit TEditEx(TComponent* owner);
    ~TEditEx() override;

    void WndProc(TMessage& message) override;

    // After every WM_PASTE, the pasted text already in the edit (also when nothing changed).
    TNotifyEvent OnAfterPaste;
};
