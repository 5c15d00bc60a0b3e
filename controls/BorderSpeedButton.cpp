#include "BorderSpeedButton.h"

#include <algorithm>

bool IsLongPress(uint32_t pressTick, uint32_t nowTick, uint32_t limit) {
    return static_cast<uint32_t>(nowTick - pressTick) > limit;
}

const TClassInfo& TBorderSpeedButton::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBorderSpeedButton, TSpeedButton>(
        L"TBorderSpeedButton",
        {
            Publish(L"Color", clWindow),
            BoolProp(L"DefaultPaint", &TBorderSpeedButton::DefaultPaint, &TBorderSpeedButton::SetDefaultPaint, false),
            IntProp(L"BorderColor", &TBorderSpeedButton::BorderColor, &TBorderSpeedButton::SetBorderColor,
                    int64_t(clBtnFace), &ColorIdents),
            IntProp(L"DownColor", &TBorderSpeedButton::DownColor, &TBorderSpeedButton::SetDownColor, int64_t(clBtnFace),
                    &ColorIdents),
            IntProp(L"DownBorderColor", &TBorderSpeedButton::DownBorderColor, &TBorderSpeedButton::SetDownBorderColor,
                    int64_t(clBtnFace), &ColorIdents),
            IntProp(L"DownFontColor", &TBorderSpeedButton::DownFontColor, &TBorderSpeedButton::SetDownFontColor,
                    int64_t(clBlack), &ColorIdents),
            IntProp(L"LongMouseUpTime", &TBorderSpeedButton::LongMouseUpTime,
                    &TBorderSpeedButton::SetLongMouseUpTime, 2000),
            EventProp(L"OnLongMouseUp", &TBorderSpeedButton::OnLongMouseUp),
        });
    return info;
}

namespace Borderspeedbutton {
void Register() { RegisterComponents(L"QVRN", {&TBorderSpeedButton::StaticClassInfo()}); }
}  // namespace Borderspeedbutton

TBorderSpeedButton::TBorderSpeedButton(TComponent* owner) : TSpeedButton(owner) {
    // The background while up starts as the value the form file leaves out.
    color_ = clWindow;
}

TBorderSpeedButton::~TBorderSpeedButton() = default;

void TBorderSpeedButton::SetDefaultPaint(bool v) {
    FDefaultPaint = v;
    Invalidate();
}

void TBorderSpeedButton::SetBorderColor(TColor v) {
    FBorderColor = v;
    Invalidate();
}

void TBorderSpeedButton::SetDownColor(TColor v) {
    FDownColor = v;
    Invalidate();
}

void TBorderSpeedButton::SetDownBorderColor(TColor v) {
    FDownBorderColor = v;
    Invalidate();
}

void TBorderSpeedButton::SetDownFontColor(TColor v) {
    FDownFontColor = v;
    Invalidate();
}

void TBorderSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    PressTick = GetTickCount();
    pressed_ = true;
    inherited::MouseDown(button, shift, x, y);
}

void TBorderSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // Only a release that ends a press of this button measures it.
    const bool endsPress = pressed_;
    pressed_ = false;
    if (endsPress && IsLongPress(PressTick, GetTickCount(), FLongMouseUpTime) && OnLongMouseUp)
        OnLongMouseUp(this, button, shift, x, y);
    inherited::MouseUp(button, shift, x, y);
}

void TBorderSpeedButton::Paint() {
    if (FDefaultPaint) {
        inherited::Paint();
        return;
    }
    TCanvas* canvas = Canvas();
    if (!canvas->Handle()) return;
    // The flat face shows only disabled, down (in a group) or up. It is worked out here
    // and not written to FState: the press handling repaints whenever FState changes, so
    // writing it back would repaint on every mouse move of a held press.
    const bool down = Enabled() && Down() && GroupIndex() != 0;
    const TRect r = ClientRect();
    const TColor bg = down ? FDownColor : Color();
    const TColor fc = down ? FDownBorderColor : FBorderColor;
    canvas->Font()->Assign(*Font());
    if (down) canvas->Font()->SetColor(FDownFontColor);
    canvas->Brush()->SetColor(bg);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);

    const UnicodeString caption = Caption();
    const int textWidth = canvas->TextWidth(caption);
    TBitmap* glyph = Glyph();
    // The first image of the strip; a strip narrower than NumGlyphs has no image at all.
    const int cellWidth = glyph && !glyph->Empty() ? glyph->Width() / std::max(1, NumGlyphs()) : 0;
    const int cellHeight = glyph && !glyph->Empty() ? glyph->Height() : 0;
    const bool hasGlyph = cellWidth > 0 && cellHeight > 0;
    const int total = hasGlyph ? cellWidth + Spacing() + textWidth : textWidth;
    const int x = Margin() >= 0 ? Margin() : (r.Right - total) / 2;
    const int h = r.Bottom - r.Top;
    const int th = canvas->TextHeight(caption);
    if (hasGlyph) {
        TBitmap cell;
        cell.SetSize(cellWidth, cellHeight);
        cell.Canvas()->CopyRect(Rect(0, 0, cellWidth, cellHeight), glyph->Canvas(),
                                Rect(0, 0, cellWidth, cellHeight));
        // The bottom-left pixel, read through the glyph's own pixel format.
        const TColor tc = glyph->PixelColor(0, cellHeight - 1);
        const int gy = h / 2 - cellHeight / 2;
        canvas->BrushCopy(Rect(x, gy, x + cellWidth, gy + cellHeight), &cell,
                          Rect(0, 0, cellWidth - 1, cellHeight - 1), tc);
        canvas->TextOut(x + cellWidth + Spacing(), h / 2 - th / 2, caption);
    } else {
        canvas->TextOut(x, h / 2 - th / 2, caption);
    }
    canvas->Pen()->SetColor(fc);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}
