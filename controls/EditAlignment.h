// TEditAlignment: an edit with its own text alignment and a flat frame: a one-pixel
// line in BorderColor over a band in the edit's colour, painted in place of the system's
// non-client area.
#pragma once

#include "StdCtrls.h"

namespace Editalignment {

// Window style with the edit alignment bits (the low two) set for `alignment`.
LONG AlignStyle(LONG style, TAlignment alignment);
// What the frame shows of the text: the mask while a password character is set.
UnicodeString FrameText(const UnicodeString& text, wchar_t passwordChar);

void Register();

}  // namespace Editalignment

class TEditAlignment : public TEdit {
    VCL_CLASS(TEditAlignment, TEdit)
public:
    explicit TEditAlignment(TComponent* owner);
    ~TEditAlignment() override;

    // Hides the edit's own Alignment, which keeps taLeftJustify. Without a window the
    // value waits for the window's creation.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);

    void Dispatch(TMessage& message) override;
    // The frame is this control's own paint, so what repaints the face repaints it too.
    void Invalidate() override;

protected:
    void CreateParams(TCreateParams& params) override;
    virtual void WMNCPaint(TMessage& message);
    void DrawFrame(HDC dc);
    void DrawBorder();

private:
    TAlignment alignment_ = taLeftJustify;
    TColor borderColor_ = clGray;
};
