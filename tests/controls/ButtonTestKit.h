// A shown form for the button tests, with mouse, key and pixel helpers.
#pragma once

#include "ControlSet.h"
#include "Forms.h"
#include "Menus.h"
#include "MessagePump.h"
#include "PixelReadback.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace buttonkit {

using msgpump::Pump;

// Waits in short slices: the button tests follow timers of their own.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 30000) {
    return msgpump::PumpUntil(pred, timeoutMs, 5);
}

// Pumps for a while whatever happens.
inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

inline LPARAM Point(int x, int y) { return MAKELPARAM(x, y); }

// A press and a release sent straight to a windowed control.
inline void LeftDown(TWinControl* c, int x = 5, int y = 5) {
    SendMessageW(c->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, Point(x, y));
}
inline void LeftUp(TWinControl* c, int x = 5, int y = 5) { SendMessageW(c->Handle(), WM_LBUTTONUP, 0, Point(x, y)); }

// Key messages as the message loop delivers them: through the form's dialog keys first.
inline void PostKey(HWND target, WORD vk, bool down) {
    const LPARAM data = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    PostMessageW(target, down ? WM_KEYDOWN : WM_KEYUP, vk, data);
    Pump();
}

// Holds (or lets go of) a key in this thread's keyboard state, as a user holding it would.
inline void HoldKey(int vk, bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

// What the window paints, as a pixel of a memory copy (WM_PRINT of the client area).
using pixelreadback::PaintedPixel;

// Smallest rectangle around the painted pixels of one colour; empty when there are none.
inline TRect ColourBounds(HWND wnd, COLORREF colour) {
    const RECT r = pixelreadback::ColourBounds(wnd, colour, nullptr, true);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// A popup menu that records where it was asked to show instead of showing; a test may
// give it something to do while "open".
class TRecordingMenu : public TPopupMenu {
public:
    explicit TRecordingMenu(TComponent* owner) : TPopupMenu(owner) {}
    void Popup(int x, int y) override {
        ++Shown;
        At = TPoint{x, y};
        if (WhileOpen) WhileOpen();
    }
    int Shown = 0;
    TPoint At;
    std::function<void()> WhileOpen;
};

// A shown form that tests put controls on.
struct ShownForm : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        form = new TForm(nullptr);
        form->SetBorderStyle(bsSingle);
        form->SetBounds(80, 80, 480, 320);
        form->SetCaption(L"Buttons");
        form->Show();
        Pump();
    }
    void TearDown() override {
        delete form;
        HoldKey(VK_SHIFT, false);
        Pump();
    }
    template <class T>
    T* Make(int left, int top, int width = -1, int height = -1) {
        T* c = new T(form);
        c->SetParent(form);
        c->SetBounds(left, top, width < 0 ? c->Width() : width, height < 0 ? c->Height() : height);
        return c;
    }
    TForm* form = nullptr;
};

}  // namespace buttonkit
