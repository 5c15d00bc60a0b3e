// Small helpers shared by the standard control units.
#pragma once

#include "Controls.h"

namespace vclutil {

// One solid brush per control, remade when the colour it stands for changes (a system
// colour changes with Windows' colours).
class SolidBrushCache {
public:
    SolidBrushCache() = default;
    SolidBrushCache(const SolidBrushCache&) = delete;
    SolidBrushCache& operator=(const SolidBrushCache&) = delete;
    ~SolidBrushCache() { Reset(); }
    HBRUSH Get(TColor color) {
        const COLORREF rgb = ColorToRGB(color);
        if (!brush_ || rgb != rgb_) {
            Reset();
            brush_ = CreateSolidBrush(rgb);
            rgb_ = rgb;
        }
        return brush_;
    }
    void Reset() {
        if (brush_) DeleteObject(brush_);
        brush_ = nullptr;
    }

private:
    HBRUSH brush_ = nullptr;
    COLORREF rgb_ = 0;
};

// Sends to the control's window when it has one; 0 otherwise.
inline LRESULT SendIfHandle(const TWinControl* control, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    HWND h = control->WindowHandle();
    return h ? SendMessageW(h, msg, wParam, lParam) : 0;
}

// DPI of the monitor the control's nearest window stands on (96 without a window).
int ControlDpi(const TControl* control);

// Text extent of one line of the font, in pixels.
int FontLineHeight(TFont* font);

// True when `text` holds `key` as an accelerator ("&x").
bool IsAccel(wchar_t key, const UnicodeString& text);

// Effective background colour: the parent's while ParentColor holds.
TColor EffectiveColor(const TControl* control);

// Published-property helpers shared by the control units.
inline TPropInfo StoredIf(TPropInfo p, std::function<bool(const TObject*)> stored) {
    p.IsStored = std::move(stored);
    return p;
}
inline bool Never(const TObject*) { return false; }

// The inherited properties every concrete control of the library publishes, after its
// own list; windowed ones add the keyboard and window ones.
inline std::vector<TPropInfo> WithCommonProps(std::vector<TPropInfo> own, bool windowed) {
    for (const wchar_t* name :
         {L"Anchors", L"Constraints", L"Margins", L"AlignWithMargins", L"Cursor", L"PopupMenu", L"ParentShowHint",
          L"Action", L"DragCursor", L"DragKind", L"DragMode", L"BiDiMode", L"ParentBiDiMode", L"HelpContext",
          L"HelpKeyword", L"HelpType", L"Touch", L"OnMouseEnter", L"OnMouseLeave", L"OnContextPopup",
          L"OnDragDrop", L"OnDragOver", L"OnEndDock", L"OnEndDrag", L"OnStartDock", L"OnStartDrag", L"OnGesture"})
        own.push_back(Publish(name));
    if (windowed)
        for (const wchar_t* name : {L"DoubleBuffered", L"ParentDoubleBuffered", L"ImeName", L"Ctl3D", L"ParentCtl3D",
                                  L"OnMouseWheel"})
            own.push_back(Publish(name));
    return own;
}
// Edits store their value as Text; Caption names the same value and is not written.
inline TPropInfo TextProp() { return StrProp(L"Text", &TControl::Text, &TControl::SetText, UnicodeString()); }
inline TPropInfo HiddenCaptionProp() {
    return StoredIf(StrProp(L"Caption", &TControl::Caption, &TControl::SetCaption, UnicodeString()), Never);
}
inline TPropInfo HiddenTextProp() { return StoredIf(TextProp(), Never); }

}  // namespace vclutil
