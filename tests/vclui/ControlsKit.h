// Helpers for the standard-control tests: a shown host form and message plumbing.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "MessagePump.h"
#include "PixelReadback.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ctlkit {

using msgpump::Pump;
using msgpump::PumpUntil;

// Collects what the application's error box would have shown.
struct ErrorBoxCatcher {
    ErrorBoxCatcher() : saved(Application->ErrorBox) {
        Application->ErrorBox = [this](const UnicodeString& text, const UnicodeString&) { texts.push_back(text.std()); };
    }
    ~ErrorBoxCatcher() { Application->ErrorBox = saved; }
    std::vector<std::wstring> texts;
    std::function<void(const UnicodeString&, const UnicodeString&)> saved;
};

// A form that tests put controls on; it has its window but shows only on request
// (showing costs time under a bare X server).
struct HostForm : ::testing::Test {
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBorderStyle(bsSingle);
        form->SetBounds(100, 100, 700, 420);
        form->SetCaption(L"Controls test");
        form->HandleNeeded();
    }
    void ShowForm() {
        form->Show();
        Pump();
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    template <class T>
    T* Make(int left, int top, int width, int height, TWinControl* parent = nullptr) {
        T* c = new T(form);
        c->SetParent(parent ? parent : form);
        c->SetBounds(left, top, width, height);
        return c;
    }
    TForm* form = nullptr;
};

// Sends what the system sends a parent when its child reports a command.
inline LRESULT SendCommand(TWinControl* child, WORD code) {
    HWND h = child->Handle();
    return SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

inline LRESULT SendNotify(TWinControl* child, UINT code) {
    HWND h = child->Handle();
    NMHDR hdr{h, static_cast<UINT_PTR>(GetDlgCtrlID(h)), code};
    return SendMessageW(GetParent(h), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

inline std::wstring WindowText(HWND h) {
    wchar_t buf[512] = {};
    GetWindowTextW(h, buf, 512);
    return buf;
}

// What the window paints, as a pixel of a memory copy (WM_PRINT of the client area
// and of the children on it).
using pixelreadback::PaintedPixel;

}  // namespace ctlkit
