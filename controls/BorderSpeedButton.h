// TBorderSpeedButton: a speed button with a flat face of its own (background, one-pixel
// frame, the glyph's first image and the caption), separate colours while down, and a
// long-press event fired by a release that ends a press held longer than LongMouseUpTime.
#pragma once

#include "Buttons.h"

#include <cstdint>

// True when a press at pressTick released at nowTick (system tick counts in ms) was held
// longer than limit; the 32-bit counter may have wrapped in between.
bool IsLongPress(uint32_t pressTick, uint32_t nowTick, uint32_t limit);

class TBorderSpeedButton : public TSpeedButton {
    VCL_CLASS(TBorderSpeedButton, TSpeedButton)
public:
    explicit TBorderSpeedButton(TComponent* owner);
    ~TBorderSpeedButton() override;

    // Paints like the plain speed button.
    bool DefaultPaint() const { return FDefaultPaint; }
    void SetDefaultPaint(bool v);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v);
    TColor DownColor() const { return FDownColor; }
    void SetDownColor(TColor v);
    TColor DownBorderColor() const { return FDownBorderColor; }
    void SetDownBorderColor(TColor v);
    TColor DownFontColor() const { return FDownFontColor; }
    void SetDownFontColor(TColor v);
    uint32_t LongMouseUpTime() const { return FLongMouseUpTime; }
    void SetLongMouseUpTime(uint32_t v) { FLongMouseUpTime = v; }

    void Paint() override;

    TMouseEvent OnLongMouseUp;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool FDefaultPaint = false;
    TColor FBorderColor = clBtnFace;
    TColor FDownColor = clBtnFace;
    TColor FDownBorderColor = clBtnFace;
    TColor FDownFontColor = clBlack;
    uint32_t FLongMouseUpTime = 2000;
    uint32_t PressTick = 0;
    bool pressed_ = false;  // a press on the button has not been released yet
};

namespace Borderspeedbutton {
void Register();
}
