// Device contexts on demand for control canvases.
#include "ControlCanvas.h"

#include "Controls.h"

#include <algorithm>
#include <vector>

namespace {

// Canvases holding a DC they got themselves: a window being destroyed takes them back.
std::vector<TControlCanvas*>& Holders() {
    static std::vector<TControlCanvas*> holders;
    return holders;
}

}  // namespace

const TClassInfo& TControlCanvas::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TControlCanvas, TCanvas>(L"TControlCanvas", {});
    return info;
}

TControlCanvas::TControlCanvas(TControl* control) : control_(control) {}

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
    if (control == control_) return;
    FreeHandle();
    control_ = control;
}

void TControlCanvas::SetHandle(HDC dc) {
    if (dc == dc_) return;
    FreeHandle();
    inherited::SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
    if (!window_) return;
    HDC dc = dc_;
    HWND window = window_;
    window_ = nullptr;
    auto& holders = Holders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
    inherited::SetHandle(nullptr);  // deselects the canvas's objects first
    ReleaseDC(window, dc);
}

void TControlCanvas::FreeWindowDCs(HWND window) {
    if (!window) return;
    const std::vector<TControlCanvas*> holders = Holders();
    for (TControlCanvas* c : holders)
        if (c->window_ == window) c->FreeHandle();
}

HWND TControlCanvas::TargetWindow(bool create) const {
    if (!control_ || control_->HasState(csDestroying)) return nullptr;
    auto* windowed = dynamic_cast<TWinControl*>(control_);
    TWinControl* owner = windowed ? windowed : control_->Parent();
    if (!owner) return nullptr;
    if (owner->HandleAllocated() || !create) return owner->WindowHandle();
    // The window is made on demand, as for any other use of the handle. A control that
    // sits on no form has no window to make: like an unbound canvas, it draws nothing.
    try {
        return owner->Handle();
    } catch (const EInvalidOperation&) {
        return nullptr;
    }
}

TRect TControlCanvas::TargetBounds() const {
    if (!control_ || dynamic_cast<TWinControl*>(control_)) return TRect{};
    return control_->BoundsRect();
}

void TControlCanvas::CreateHandle() {
    HWND window = TargetWindow(true);
    if (!window || !IsWindow(window)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    bounds_ = TargetBounds();
    if (!dynamic_cast<TWinControl*>(control_)) {
        SetViewportOrgEx(dc, bounds_.Left, bounds_.Top, nullptr);
        IntersectClipRect(dc, 0, 0, bounds_.Width(), bounds_.Height());
    }
    inherited::SetHandle(dc);
    window_ = window;
    Holders().push_back(this);
}

void TControlCanvas::ValidateHandle() {
    if (!window_) return;
    if (!IsWindow(window_) || TargetWindow(false) != window_ || !(TargetBounds() == bounds_)) FreeHandle();
}
