// TAALabel: a label painted through an off-screen bitmap that is copied, or blended with
// a constant alpha through the system's AlphaBlend, onto its place.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

#include <cstdint>
#include <vector>

namespace Taalabel {

// Where a caption of w x h pixels starts in a label of W x H: by alignment and layout,
// with a margin of 2 inside a border, then moved by (dX, dY). A caption that does not
// fit starts at the margin. TWAALabel places its caption by the same rule.
TPoint CaptionPosition(int W, int H, int w, int h, TAlignment alignment, TTextLayout layout, bool bordered, int dX,
                       int dY);
// The size that shows a caption of the given size whole: inside a border, the margin of
// 2 on every side.
TSize AutoSize(TSize caption, bool bordered);

// "AlphaBlend" of msimg32.dll, shared by all labels: the first LoadAlphaBlend loads the
// library, the ReleaseAlphaBlend that brings the count back to 0 frees it.
using TAlphaBlendProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
void LoadAlphaBlend();
void ReleaseAlphaBlend();  // does nothing at a count of 0
int AlphaBlendRefCount();
TAlphaBlendProc AlphaBlendProc();  // nullptr while not loaded or when the export is missing
HMODULE AlphaBlendModule();

// The label base's properties that both blended labels publish again or hide, followed
// by the class's own.
std::vector<TPropInfo> LabelProps(std::vector<TPropInfo> own);

void Register();

}  // namespace Taalabel

class TAALabel : public TCustomLabel {
    VCL_CLASS(TAALabel, TCustomLabel)
public:
    explicit TAALabel(TComponent* owner);
    ~TAALabel() override;
    // Gives back this label's reference on AlphaBlend and its bitmap; the destructor
    // calls it, and a second call does nothing.
    void BeforeDestruction();

    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool v);
    int AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(int v);  // 0 (invisible) to 255 (opaque); others ignored
    bool StrAlphaBlend() const { return strAlphaBlend_; }
    void SetStrAlphaBlend(bool v);
    int dX() const { return dX_; }
    void SetdX(int v);
    int dY() const { return dY_; }
    void SetdY(int v);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);

    TBitmap* OffscreenBitmap() const { return offscreen_.get(); }
    void Paint() override;

protected:
    // Moves the label one pixel and back, so the parent repaints what lies under it.
    void UpdateView();
    void AssignFont(TCanvas* canvas);
    // The caption measured as Paint measures it, with the border's margin.
    TSize AutoSizeExtent(const UnicodeString& text) override;

private:
    void DrawBorder(TCanvas* canvas);
    std::unique_ptr<TBitmap> offscreen_;
    bool alphaBlendTaken_ = false;
    bool alphaBlend_ = false;
    int alphaBlendValue_ = 0;
    bool strAlphaBlend_ = false;
    int dX_ = 0, dY_ = 0;
    TFormBorderStyle borderStyle_ = bsNone;
    TColor borderColor_ = clBlack;
};
