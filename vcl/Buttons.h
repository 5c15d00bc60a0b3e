// Buttons with pictures: the bit button (a push button window) and the speed button
// (a window-less button, flat or raised, that can stay down in a group).
#pragma once

#include "StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
extern const TIdentMap ButtonLayoutIdents;
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
extern const TIdentMap BitBtnKindIdents;

// A push button with an optional picture beside its caption. Glyph holds NumGlyphs
// pictures side by side (normal first); its bottom-left pixel names the transparent
// colour. Kind presets caption, Default/Cancel and ModalResult; bkClose closes the form.
class TBitBtn : public TButton {
    VCL_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* v);  // copies the picture into the owned bitmap
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind v);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);

    void Click() override;

protected:
    void InitializeWnd() override;
    void DestroyWnd() override;
    // Hands the first picture of Glyph to the button window as an image list.
    void ApplyGlyph();

private:
    std::unique_ptr<TBitmap> glyph_;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    int numGlyphs_ = 1;
    HIMAGELIST images_ = nullptr;
};

// A button without a window, painted on its parent. With GroupIndex > 0 it stays down
// after a click and raises the other buttons of the same group and parent; AllowAllUp
// lets the last one come up again. Flat buttons show their edge only under the mouse.
class TSpeedButton : public TGraphicControl {
    VCL_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* v);  // copies the picture into the owned bitmap
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    void SetText(const UnicodeString& v) override;
    void SetEnabled(bool v) override;
    void Loaded() override;
    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Click() override;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // Raises the other down buttons of the group.
    void UpdateExclusive();

    TButtonState FState = bsUp;  // drawn state; derived buttons may set it too
    bool mouseInControl_ = false;
    bool dragging_ = false;

private:
    bool allowAllUp_ = false;
    bool down_ = false;
    bool flat_ = false;
    int groupIndex_ = 0;
    std::unique_ptr<TBitmap> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    int numGlyphs_ = 1;
    bool transparent_ = true;
};

// Draws glyph and caption inside rect the way both buttons lay them out.
void DrawButtonFace(HDC dc, const TRect& rect, TBitmap* glyph, int numGlyphs, TButtonLayout layout, int margin,
                    int spacing, const UnicodeString& caption, TFont* font, bool enabled);
