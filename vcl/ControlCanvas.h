// The canvas of a custom-drawn control (TCustomControl, TGraphicControl).
//
// While the control paints, the paint binds its DC (SetHandle). Outside a paint the
// canvas makes a DC of its own when something asks for one: the control's window DC,
// or for a windowless control its parent's, with the origin at the control and the
// clip on its bounds. That DC goes back when a paint binds another, when the window
// goes away, when the control moves or changes parent, and when the control is freed.
#pragma once

#include "Graphics.h"

class TControl;

class TControlCanvas : public TCanvas {
    VCL_CLASS(TControlCanvas, TCanvas)
public:
    explicit TControlCanvas(TControl* control = nullptr);
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    void SetControl(TControl* control);
    void SetHandle(HDC dc) override;
    // Gives a DC that the canvas got itself back (a DC bound by a paint stays).
    void FreeHandle();
    // True while the canvas holds a DC it got itself.
    bool OwnsHandle() const { return window_ != nullptr; }
    // Every control canvas holding a DC of this window gives it back (the window is
    // about to be destroyed).
    static void FreeWindowDCs(HWND window);

protected:
    void CreateHandle() override;
    void ValidateHandle() override;

private:
    // The window whose DC this control would draw on, and the control's place in it.
    HWND TargetWindow(bool create) const;
    TRect TargetBounds() const;
    TControl* control_;
    HWND window_ = nullptr;  // owner of the DC the canvas got itself
    TRect bounds_;           // the control's bounds in window_ when the DC was made
};
