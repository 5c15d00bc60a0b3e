#include "EditEx.h"

namespace Editex {
void Register() { RegisterComponents(L"QVRN", {&TEditEx::StaticClassInfo()}); }
}  // namespace Editex

const TClassInfo& TEditEx::StaticClassInfo() {
    static const TClassInfo info =
        TClassInfo::Make<TEditEx, TEdit>(L"TEditEx", {EventProp(L"OnAfterPaste", &TEditEx::OnAfterPaste)});
    return info;
}

TEditEx::TEditEx(TComponent* owner) : TEdit(owner) {}

TEditEx::~TEditEx() = default;

void TEditEx::WndProc(TMessage& message) {
    const UINT msg = message.Msg;
    inherited::WndProc(message);
    if (msg == WM_PASTE && OnAfterPaste) OnAfterPaste(this);
}
