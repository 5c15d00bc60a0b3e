/*
 * Draws a label through a GDI+ canvas. Paint fills the client area with Color, frames it in
 * borderColor_ when a border style is set, and writes the caption where Taalabel::CaptionPosition
 * places its GDI+ extent. AutoSizeExtent measures the same way, so auto-sizing matches what Paint
 * draws. Each setter in this file stores its value and repaints, and the two transparency values
 * are kept only within 0 to 255. The notation routines stand apart from Paint: NotationWidth does
 * the width arithmetic, and DrawNotationText walks the text one character at a time, moving the
 * canvas pen so each character starts where the previous one ended.
 */
#include "WAALabel.h"

#include "GdiObjects.h"
#include "GdiPlusCanvas.h"
#include "TAALabel.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace Waalabel {

// The sum is kept in 64 bits and clamped to int, so a very long text cannot overflow. A marker
// pairs only with a following character, so a marker as the last character counts as a plain one.
// Example with a = 9 and b = 16: "x'2~∑" counts 9 for x, 9/2 + 1 = 5 for '2 and 16 for ~∑, which
// makes 30.
int NotationWidth(std::wstring_view t, bool quantum, int a, int b) {
    const size_t n = t.size();
    int64_t sum = 0;
    if (!quantum) {
        sum = static_cast<int64_t>(n) * a;
    } else {
        size_t i = 0;
        while (i < n) {
            const wchar_t c = t[i];
            if (i + 1 < n && (c == L'\'' || c == L'|')) {
                sum += a / 2 + a % 2;
                i += 2;
            } else if (i + 1 < n && c == L'~') {
                sum += t[i + 1] < 256 ? a : b;
                i += 2;
            } else {
                sum += c < 256 ? a : b;
                i += 1;
            }
        }
    }
    return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

// Puts the label on the palette page QVRN.
void Register() { RegisterComponents(L"QVRN", {&TWAALabel::StaticClassInfo()}); }

}  // namespace Waalabel

TWAALabel::TWAALabel(TComponent* owner) : TCustomLabel(owner) {}

TWAALabel::~TWAALabel() = default;

void TWAALabel::SetAlphaBlend(bool v) {
    alphaBlend_ = v;
    Invalidate();
}

// A value outside 0 to 255 keeps the old value and does not repaint.
void TWAALabel::SetAlphaBlendValue(int v) {
    if (v < 0 || v > 255) return;
    alphaBlendValue_ = v;
    Invalidate();
}

void TWAALabel::SetStrAlphaBlend(bool v) {
    strAlphaBlend_ = v;
    Invalidate();
}

void TWAALabel::SetStrAlphaBlendValue(int v) {
    if (v < 0 || v > 255) return;
    strAlphaBlendValue_ = v;
    Invalidate();
}

void TWAALabel::SetdX(int v) {
    dX_ = v;
    Invalidate();
}

void TWAALabel::SetdY(int v) {
    dY_ = v;
    Invalidate();
}

// The border's margin changes the auto-size extent, so the bounds are recomputed before the
// repaint.
void TWAALabel::SetBorderStyle(TFormBorderStyle v) {
    borderStyle_ = v;
    AdjustBounds();
    Invalidate();
}

TSize TWAALabel::AutoSizeExtent(const UnicodeString& text) {
    // Measured by GDI+, as Paint places the caption.
    const TWindowDC screen(nullptr);
    TCanvas canvas;
    canvas.SetHandle(screen);
    canvas.Font()->Assign(*Font());
    TGdiPlusCanvas g;
    TSize size{};
    // If GDI+ cannot start or begin drawing, size stays zero and the inherited measure is used
    // below.
    if (g.Startup() && g.BeginDraw(&canvas, false, 0, false, 0)) {
        int w = 0, h = 0;
        g.TextExtent(text, w, h);
        size = TSize{w, h};
        g.EndDraw();
    }
    g.Shutdown();
    // The canvas lets go of the screen DC while the DC is still valid.
    canvas.SetHandle(nullptr);
    if (size.cx <= 0 && size.cy <= 0) return inherited::AutoSizeExtent(text);
    return Taalabel::AutoSize(size, borderStyle_ != bsNone);
}

void TWAALabel::SetBorderColor(TColor v) {
    borderColor_ = v;
    Invalidate();
}

void TWAALabel::SetIsQuantum(bool v) {
    isQuantum_ = v;
    Invalidate();
}

void TWAALabel::SetDragMove(bool v) {
    dragMove_ = v;
    Invalidate();
}

// a and b are measured in the canvas's current font, so the result follows font changes such as
// the half-size superscripts.
int TWAALabel::NotationTextWidth(TCanvas* canvas, const WideString& text) {
    const int a = canvas->TextWidth(L"A");
    const int b = canvas->TextWidth(L"\x2211");
    return Waalabel::NotationWidth(std::wstring_view(text.c_bstr(), static_cast<size_t>(text.Length())), isQuantum_,
                                   a, b);
}

// The height depends only on the text's length: it is measured on a run of as many "A" as the text
// has characters.
int TWAALabel::NotationTextHeight(TCanvas* canvas, const WideString& text) {
    return canvas->TextHeight(UnicodeString(std::wstring(static_cast<size_t>(text.Length()), L'A')));
}

void TWAALabel::DrawNotationText(TCanvas* canvas, int x, int y, const WideString& text) {
    // The canvas stays locked for the whole drawing and is unlocked on every return, the early
    // ones included.
    struct Lock {
        TCanvas* c;
        explicit Lock(TCanvas* canvas) : c(canvas) { c->Lock(); }
        ~Lock() { c->Unlock(); }
    } lock(canvas);
    const int n = text.Length();
    // Writes through ExtTextOutW at an explicit point with the canvas's text flags and does not
    // move the canvas pen, so each branch below moves the pen itself.
    auto draw = [&](int px, int py, const wchar_t* chars, int count) {
        ExtTextOutW(canvas->Handle(), px, py, static_cast<UINT>(canvas->TextFlags()), nullptr, chars,
                    static_cast<UINT>(count), nullptr);
    };
    // Plain mode draws the whole string at once and leaves the pen at x plus the character count
    // times the width of "A".
    if (!isQuantum_) {
        draw(x, y, text.c_bstr(), n);
        canvas->MoveTo(x + NotationTextWidth(canvas, text), y);
        return;
    }
    canvas->MoveTo(x, y);
    const int hA = NotationTextHeight(canvas, L"A");
    const int wA = NotationTextWidth(canvas, L"A");
    const int wS = NotationTextWidth(canvas, L"\x2211");
    // The font is copied before any change, so each half-size step is undone by assigning the copy
    // back, and the overbar takes its colour from it.
    const auto saved = std::make_unique<TFont>();
    saved->Assign(*canvas->Font());
    if (n == 0) return;
    // The overbar's thickness grows with the letter height: hA = 40 gives 40 / 20 + 1 = 3 pixels.
    const int bar = hA / 20 + 1;
    const wchar_t* t = text.c_bstr();
    auto halfSize = [&] { canvas->Font()->SetSize(std::max(1, canvas->Font()->Size() / 2)); };
    for (int i = 0; i < n; ++i) {
        const TPoint pen = canvas->PenPos();
        const int px = pen.X, py = pen.Y;
        const wchar_t c = t[i];
        // Superscript: the marked character is drawn at half size with its top on the line's top,
        // and the pen advances by the half-size width of "A".
        if (i < n - 1 && c == L'\'') {
            halfSize();
            const int w = NotationTextWidth(canvas, L"A");
            canvas->MoveTo(px, py);
            ++i;
            draw(px, py, t + i, 1);
            canvas->MoveTo(px + w, py);
            canvas->Font()->Assign(*saved);
        } else if (i < n - 1 && c == L'|') {
            halfSize();
            const int w = NotationTextWidth(canvas, L"A");
            const int hs = NotationTextHeight(canvas, L"A");
            const int y2 = py + hA - hs;
            canvas->MoveTo(px, y2);
            ++i;
            draw(px, y2, t + i, 1);
            canvas->MoveTo(px + w, y);
            canvas->Font()->Assign(*saved);
        } else if (i < n - 1 && c == L'~') {
            ++i;
            const int w = t[i] < 256 ? wA : wS;
            canvas->MoveTo(px, py);
            draw(px, py + 1, t + i, 1);
            canvas->Pen()->SetWidth(bar);
            canvas->Pen()->SetColor(saved->Color());
            canvas->MoveTo(px, py + 2);
            canvas->LineTo(px + w, py + 2);
            canvas->MoveTo(px + w, y);
        } else {
            const int w = c < 256 ? wA : wS;
            canvas->MoveTo(px, py);
            draw(px, py, t + i, 1);
            canvas->MoveTo(px + w, y);
        }
    }
}

// The canvas takes the label's font, so GDI+ measures and writes the caption in it. BeginDraw
// receives both transparency pairs for this one paint.
void TWAALabel::Paint() {
    TCanvas* c = Canvas();
    c->Font()->Assign(*Font());
    const TRect cr = ClientRect();
    TGdiPlusCanvas g;
    g.Startup();
    g.BeginDraw(c, alphaBlend_, alphaBlendValue_, strAlphaBlend_, strAlphaBlendValue_);
    g.SetAntiAlias();
    const UnicodeString caption = Caption();
    int w = 0, h = 0;
    g.TextExtent(caption, w, h);
    const TPoint at = Taalabel::CaptionPosition(width_, height_, w, h, Alignment(), Layout(), borderStyle_ != bsNone,
                                                dX_, dY_);
    c->Brush()->SetColor(Color());
    g.FillRect(cr.Left, cr.Top, cr.Right, cr.Bottom);
    // The frame runs along the client edges, with Right − 1 and Bottom − 1 as the last pixels
    // inside. The pen's colour is restored afterwards, so the caption is written in the original
    // colour.
    if (borderStyle_ != bsNone) {
        const TColor pen = c->Pen()->Color();
        c->Pen()->SetColor(borderColor_);
        c->Brush()->SetColor(Color());
        g.MoveTo(cr.Left, cr.Top);
        g.LineTo(cr.Right - 1, cr.Top);
        g.LineTo(cr.Right - 1, cr.Bottom - 1);
        g.LineTo(cr.Left, cr.Bottom - 1);
        g.LineTo(cr.Left, cr.Top);
        c->Pen()->SetColor(pen);
    }
    // The caption takes the pen's colour, not the font's.
    g.TextOut(caption, cr.Left + at.X, cr.Top + at.Y);
    g.EndDraw();
    g.Shutdown();
}

// The defaults listed here match the members' initial values, so a form file leaves out every
// property that still has them.
const TClassInfo& TWAALabel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TWAALabel, TCustomLabel>(
        L"TWAALabel",
        Taalabel::LabelProps({
            BoolProp(L"AlphaBlend", &TWAALabel::AlphaBlend, &TWAALabel::SetAlphaBlend, false),
            IntProp(L"AlphaBlendValue", &TWAALabel::AlphaBlendValue, &TWAALabel::SetAlphaBlendValue, 0),
            BoolProp(L"StrAlphaBlend", &TWAALabel::StrAlphaBlend, &TWAALabel::SetStrAlphaBlend, false),
            IntProp(L"StrAlphaBlendValue", &TWAALabel::StrAlphaBlendValue, &TWAALabel::SetStrAlphaBlendValue, 0),
            IntProp(L"dX", &TWAALabel::dX, &TWAALabel::SetdX, 0),
            IntProp(L"dY", &TWAALabel::dY, &TWAALabel::SetdY, 0),
            EnumProp(L"BorderStyle", &TWAALabel::BorderStyle, &TWAALabel::SetBorderStyle, FormBorderStyleIdents,
                     std::optional(bsNone)),
            IntProp(L"BorderColor", &TWAALabel::BorderColor, &TWAALabel::SetBorderColor, int64_t(clBlack),
                    &ColorIdents),
            BoolProp(L"IsQuantum", &TWAALabel::IsQuantum, &TWAALabel::SetIsQuantum, false),
            BoolProp(L"DragMove", &TWAALabel::DragMove, &TWAALabel::SetDragMove, false),
            BoolProp(L"DragWidth", &TWAALabel::DragWidth, &TWAALabel::SetDragWidth, false),
        }));
    return info;
}
