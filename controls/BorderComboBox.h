// TBorderComboBox: a flat combo box: a one-pixel frame, the interior in Color, a drop
// chevron (or Bitmap) at the right and the text, painted through PaintWindow.
#pragma once

#include "StdCtrls.h"

#include <array>
#include <memory>

namespace Bordercombobox {

// Where a w x h drop or search bitmap lands, `rightMargin` pixels from the right edge.
TRect BitmapDest(const TRect& client, int w, int h, int rightMargin);
// The three points of the drop chevron.
std::array<TPoint, 3> Chevron(const TRect& client);
// Colour of the bitmap's bottom-left pixel, whatever its pixel format.
TColor TransparentColor(TBitmap* bitmap);
// True when the bitmap has something to draw (a width and a height of at least 1).
bool HasPicture(const TBitmap* bitmap);
// Draws the bitmap at BitmapDest with its bottom-left colour left out.
void DrawKeyedBitmap(TCanvas* canvas, const TRect& client, TBitmap* bitmap, int rightMargin);

void Register();

}  // namespace Bordercombobox

class TBorderComboBox : public TComboBox {
    VCL_CLASS(TBorderComboBox, TComboBox)
public:
    explicit TBorderComboBox(TComponent* owner);
    ~TBorderComboBox() override;

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(TBitmap* v);
    TCanvas* Canvas() const { return canvas_.get(); }

    void Dispatch(TMessage& message) override;

protected:
    void PaintWindow(HDC dc) override;

private:
    TColor borderColor_ = clGray;
    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TCanvas> canvas_;
};
