// TBorderEdit2: a combo box that looks like a flat edit field, with a search icon at the
// right while it is empty and unfocused.
#pragma once

#include "StdCtrls.h"

#include <memory>

namespace Borderedit2 {

// The search icon shows while switched on, loaded, unfocused and the text is empty.
bool ShowsIcon(bool dispSrchIcon, const TBitmap* bitmap, bool focused, const UnicodeString& text);

void Register();

}  // namespace Borderedit2

class TBorderEdit2 : public TComboBox {
    VCL_CLASS(TBorderEdit2, TComboBox)
public:
    explicit TBorderEdit2(TComponent* owner);
    ~TBorderEdit2() override;

    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);
    bool DispSrchIcon() const { return dispSrchIcon_; }
    void SetDispSrchIcon(bool v);
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(TBitmap* v);
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    void PaintWindow(HDC dc) override;

private:
    TColor borderColor_ = clGray;
    bool dispSrchIcon_ = false;
    std::unique_ptr<TBitmap> bitmap_;
    std::unique_ptr<TCanvas> canvas_;
};
