// Small controls and helpers for the window-engine tests. The standard controls are
// someone else's; these wrap system classes directly so the engine is tested alone.
#pragma once

#include "Forms.h"
#include "MessagePump.h"
#include "PixelReadback.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace uikit {

// A STATIC text window; counts the colour requests reflected to it.
class TTestLabel : public TWinControl {
    VCL_CLASS(TTestLabel, TWinControl)
public:
    explicit TTestLabel(TComponent* owner) : TWinControl(owner) {}
    int ColorRequests = 0;
    void Dispatch(TMessage& m) override {
        if (m.Msg == CN_CTLCOLORSTATIC) ++ColorRequests;
        inherited::Dispatch(m);
    }

protected:
    void CreateParams(TCreateParams& p) override {
        inherited::CreateParams(p);
        p.ClassName = L"STATIC";
        p.OwnClass = false;
        p.Style |= SS_LEFT | SS_NOTIFY;
    }
};

// A push button: BN_CLICKED comes back reflected as CN_COMMAND and runs Click.
class TTestButton : public TWinControl {
    VCL_CLASS(TTestButton, TWinControl)
public:
    explicit TTestButton(TComponent* owner) : TWinControl(owner) { tabStop_ = true; }
    void Dispatch(TMessage& m) override {
        if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_CLICKED) {
            Click();
            return;
        }
        inherited::Dispatch(m);
    }

protected:
    void CreateParams(TCreateParams& p) override {
        inherited::CreateParams(p);
        p.ClassName = L"BUTTON";
        p.OwnClass = false;
        p.Style |= BS_PUSHBUTTON;
    }
};

// A single-line EDIT window.
class TTestEdit : public TWinControl {
    VCL_CLASS(TTestEdit, TWinControl)
public:
    explicit TTestEdit(TComponent* owner) : TWinControl(owner) {
        tabStop_ = true;
        color_ = clWindow;
    }

protected:
    void CreateParams(TCreateParams& p) override {
        inherited::CreateParams(p);
        p.ClassName = L"EDIT";
        p.OwnClass = false;
        p.Style |= ES_AUTOHSCROLL;
        p.ExStyle |= WS_EX_CLIENTEDGE;
    }
};

// A system group box (BUTTON with BS_GROUPBOX) holding other controls.
class TTestGroup : public TWinControl {
    VCL_CLASS(TTestGroup, TWinControl)
public:
    explicit TTestGroup(TComponent* owner) : TWinControl(owner) {}

protected:
    void CreateParams(TCreateParams& p) override {
        inherited::CreateParams(p);
        p.ClassName = L"BUTTON";
        p.OwnClass = false;
        p.Style |= BS_GROUPBOX;
    }
};

// A plain container of the library's own window class.
class TTestPanel : public TCustomControl {
    VCL_CLASS(TTestPanel, TCustomControl)
public:
    explicit TTestPanel(TComponent* owner) : TCustomControl(owner) {}
};

// A windowless control that fills itself with its colour and counts its paints.
class TTestShape : public TGraphicControl {
    VCL_CLASS(TTestShape, TGraphicControl)
public:
    explicit TTestShape(TComponent* owner) : TGraphicControl(owner) { color_ = clRed; }
    int Paints = 0;
    void Paint() override {
        ++Paints;
        Canvas()->Brush()->SetColor(color_);
        Canvas()->FillRect(Rect(0, 0, width_, height_));
    }
};

void RegisterKitClasses();

using msgpump::Pump;
using msgpump::PumpUntil;

// Replaces the application's error box for the life of the object.
class ErrorBoxSpy {
public:
    ErrorBoxSpy();
    ~ErrorBoxSpy();
    std::vector<std::pair<std::wstring, std::wstring>> Shown;  // text, caption

private:
    std::function<void(const UnicodeString&, const UnicodeString&)> saved_;
};

using pixelreadback::PrintedPixel;
// How many of the library's hidden utility windows (timers and the like) exist now.
int UtilityWindowCount();

// Colour of one pixel of the window as it stands on the screen now.
COLORREF WindowPixel(HWND wnd, int x, int y);

}  // namespace uikit
