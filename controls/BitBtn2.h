// TBitBtn2: a flat push button on the system BUTTON window that paints its whole face:
// a background that changes under the mouse and while pressed, a one-pixel frame, a
// glyph left of or above its own caption (the glyph's bottom-left pixel colour shows the
// background), a disabled glyph and caption colour, and a dotted GDI+ focus frame.
// Clicks, keys, Default, Cancel and ModalResult are those of TButton.
#pragma once

#include "StdCtrls.h"

enum TBBLayout2 : uint8_t { bb2Left, bb2Top };
extern const TIdentMap BBLayout2Idents;

VCL_EVENT_TYPE(TUpdateEnable, void(TObject* Sender, bool isEnable));

class TBitBtn2 : public TButton {
    VCL_CLASS(TBitBtn2, TButton)
public:
    using TUpdateEnable = ::TUpdateEnable;

    explicit TBitBtn2(TComponent* owner);
    ~TBitBtn2() override;

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v);
    TBitmap* Bitmap() const { return FBitmap.get(); }
    void SetBitmap(TBitmap* v);
    TBitmap* DisableBitmap() const { return FDisableBitmap.get(); }
    void SetDisableBitmap(TBitmap* v);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int v);
    TBBLayout2 Layout() const { return FLayout; }
    void SetLayout(TBBLayout2 v);
    TColor MouseEnterColor() const { return FMouseEnterColor; }
    void SetMouseEnterColor(TColor v);
    TColor DownColor() const { return FDownColor; }
    void SetDownColor(TColor v);
    TColor DisableFontColor() const { return FDisableFontColor; }
    void SetDisableFontColor(TColor v);
    // The caption the button draws; the window text stays apart from it.
    UnicodeString Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& v);

    // The button's own enabled flag. Setting it reaches the window when there is one
    // (a window made later starts with it) and reports every setting to OnUpdateEnable.
    bool GetEnabled() const override { return FEnabled; }
    void SetEnabled(bool v) override;

    bool Hover() const { return FHover; }
    bool Pressed() const { return FPressed; }

    void Dispatch(TMessage& message) override;
    void BeforeDestruction();

    TUpdateEnable OnUpdateEnable;

protected:
    void PaintWindow(HDC dc) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TColor FBorderColor = clGray;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TBitmap> FDisableBitmap;
    int FSpacing = 4;
    TBBLayout2 FLayout = bb2Left;
    TColor FMouseEnterColor = static_cast<TColor>(0xF7E7C6);
    TColor FDownColor = clBtnFace;
    TColor FDisableFontColor = clGray;
    UnicodeString FCaption;
    bool FEnabled = true;
    bool FHover = false;
    bool FPressed = false;
};

namespace Bitbtn2 {
void Register();
}
