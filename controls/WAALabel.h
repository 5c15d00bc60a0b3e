// TWAALabel: a label drawn with GDI+ on its parent's surface: a background fill and an
// anti-aliased caption, each with a transparency of its own, and an optional border.
// It also offers a small notation renderer (superscript, subscript, overbar markers).
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

#include <string_view>

namespace Waalabel {

// Width of a text in the notation, given a (the width of "A") and b (the width of "∑"):
// without the markers every character counts a; with them an apostrophe or a vertical
// bar and the character it marks count half of a (its odd pixel included), a tilde and
// the character it marks count that character, and a character from U+0100 on counts b.
int NotationWidth(std::wstring_view text, bool quantum, int a, int b);

void Register();

}  // namespace Waalabel

class TWAALabel : public TCustomLabel {
    VCL_CLASS(TWAALabel, TCustomLabel)
public:
    explicit TWAALabel(TComponent* owner);
    ~TWAALabel() override;

    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool v);
    // Transparencies: 0 opaque to 255 invisible; values outside are ignored.
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int v);
    bool StrAlphaBlend() const { return strAlphaBlend_; }
    void SetStrAlphaBlend(bool v);
    int StrAlphaBlendValue() const { return strAlphaBlendValue_; }
    void SetStrAlphaBlendValue(int v);
    int dX() const { return dX_; }
    void SetdX(int v);
    int dY() const { return dY_; }
    void SetdY(int v);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);
    bool IsQuantum() const { return isQuantum_; }
    void SetIsQuantum(bool v);
    bool DragMove() const { return dragMove_; }
    void SetDragMove(bool v);
    bool DragWidth() const { return dragWidth_; }
    void SetDragWidth(bool v) { dragWidth_ = v; }

    // The notation renderer, on any canvas, in the canvas's font.
    int NotationTextWidth(TCanvas* canvas, const WideString& text);
    int NotationTextHeight(TCanvas* canvas, const WideString& text);
    // Draws text with its top-left corner at (x, y); the pen ends behind the text.
    void DrawNotationText(TCanvas* canvas, int x, int y, const WideString& text);

    void Paint() override;

protected:
    // The caption measured as Paint measures it (GDI+), with the border's margin.
    TSize AutoSizeExtent(const UnicodeString& text) override;

private:
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 0;
    bool strAlphaBlend_ = false;
    int strAlphaBlendValue_ = 0;
    int dX_ = 0, dY_ = 0;
    TFormBorderStyle borderStyle_ = bsNone;
    TColor borderColor_ = clBlack;
    bool isQuantum_ = false;
    bool dragMove_ = false;
    bool dragWidth_ = false;
};
