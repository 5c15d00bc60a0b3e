/*
 * Builds the class records that let the form reader create the kit controls and TTestForm from
 * class names in form text, plus helpers the tests use to watch the engine: an error-box spy, a
 * count of utility windows, a pixel read and a walk over child windows. Each record is built once,
 * on the first call to its StaticClassInfo.
 */
#include "UiKit.h"

namespace uikit {

// Each record names the class and its base and lists the properties it publishes; an empty list
// adds none.
const TClassInfo& TTestLabel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestLabel, TWinControl>(L"TTestLabel", {});
    return info;
}
const TClassInfo& TTestButton::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestButton, TWinControl>(L"TTestButton", {Publish(L"Anchors")});
    return info;
}
const TClassInfo& TTestEdit::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestEdit, TWinControl>(L"TTestEdit", {});
    return info;
}
const TClassInfo& TTestGroup::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestGroup, TWinControl>(L"TTestGroup", {});
    return info;
}
const TClassInfo& TTestPanel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestPanel, TCustomControl>(L"TTestPanel", {});
    return info;
}
const TClassInfo& TTestShape::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestShape, TGraphicControl>(L"TTestShape", {});
    return info;
}

// Must run before ReadFormText meets any of these class names, which is why TTestForm's
// constructor calls it first.
void RegisterKitClasses() {
    RegisterClasses({&TTestLabel::StaticClassInfo(), &TTestButton::StaticClassInfo(), &TTestEdit::StaticClassInfo(),
                     &TTestGroup::StaticClassInfo(), &TTestPanel::StaticClassInfo(),
                     &TTestShape::StaticClassInfo()});
}

ErrorBoxSpy::ErrorBoxSpy() : saved_(Application->ErrorBox) {
    // The lambda keeps this, so the spy must stay at one address until destroyed; each call adds a
    // text-and-caption pair to Shown instead of showing a box.
    Application->ErrorBox = [this](const UnicodeString& text, const UnicodeString& caption) {
        Shown.emplace_back(text.std(), caption.std());
    };
}

// Puts back the handler that was in place when the spy was made, so nested spies unwind correctly
// when destroyed in reverse order.
ErrorBoxSpy::~ErrorBoxSpy() { Application->ErrorBox = saved_; }

int UtilityWindowCount() {
    int n = 0;
    // Message-only windows are children of HWND_MESSAGE; passing the last one found as the
    // child-after argument steps through every window of the class until FindWindowExW returns
    // null.
    for (HWND h = FindWindowExW(HWND_MESSAGE, nullptr, L"VclUtilWindow", nullptr); h;
         h = FindWindowExW(HWND_MESSAGE, h, L"VclUtilWindow", nullptr))
        ++n;
    return n;
}

COLORREF WindowPixel(HWND wnd, int x, int y) {
    HDC dc = GetDC(wnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(wnd, dc);
    return c;
}

}  // namespace uikit

#include "TestForm.h"

namespace uikit {

// Every On... value here must match a method name TTestForm binds. Tab order puts OkBtn first,
// then Panel1, then Group1.
const char* const kTestFormText = R"(object TestForm: TTestForm
  Left = 120
  Top = 90
  Caption = 'Engine test'
  ClientWidth = 300
  ClientHeight = 200
  BorderStyle = bsSingle
  BorderIcons = [biSystemMenu]
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'Tahoma'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 12
  OnShow = FormShow
  OnHide = FormHide
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnResize = FormResize
  OnKeyPress = FormKeyPress
  object Panel1: TTestPanel
    Left = 8
    Top = 8
    Width = 150
    Height = 100
    Color = clWhite
    TabOrder = 1
    object Edit1: TTestEdit
      Left = 4
      Top = 4
      Width = 100
      Height = 21
      TabOrder = 0
    end
  end
  object OkBtn: TTestButton
    Left = 200
    Top = 160
    Width = 75
    Height = 25
    Caption = 'OK'
    TabOrder = 0
    OnClick = OkBtnClick
  end
  object Label1: TTestLabel
    Left = 170
    Top = 10
    Width = 100
    Height = 16
    Caption = 'Hello'
    Color = clYellow
    Font.Color = clRed
  end
  object Shape1: TTestShape
    Left = 170
    Top = 40
    Width = 20
    Height = 20
    OnClick = ShapeClick
  end
  object Group1: TTestGroup
    Left = 8
    Top = 120
    Width = 150
    Height = 70
    Caption = 'Group'
    TabOrder = 2
    object Shape2: TTestShape
      Left = 100
      Top = 20
      Width = 30
      Height = 30
      OnClick = ShapeClick
    end
    object Label2: TTestLabel
      Left = 8
      Top = 20
      Width = 80
      Height = 16
      Caption = 'Inner'
      Color = clAqua
    end
  end
end
)";

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> list;
    // GW_CHILD gives the topmost direct child and GW_HWNDNEXT the next one down, so grandchildren
    // such as Edit1 inside Panel1 are not listed.
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) list.push_back(h);
    return list;
}

}  // namespace uikit

const TClassInfo& uikit::TTestForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestForm, TForm>(L"TTestForm", {});
    return info;
}
