/*
 * Implements a push button that paints its whole face itself. The setters store a value and
 * invalidate. Dispatch tracks hover, press and focus messages, and forces a repaint after any
 * message the system button may draw on. PaintWindow builds background, glyph, caption, frame and
 * focus frame in an off-screen bitmap, then copies it to the window once. FHover and FPressed, set
 * by Dispatch, MouseDown and MouseUp, are the shared state that picks the background colour, and
 * the bitmaps' OnChange hooks are cleared by BeforeDestruction, which the destructor runs.
 */
#include "BitBtn2.h"

#include "GdiPlusCanvas.h"

// Names for the TBBLayout2 values, used when the Layout property is read or written by name.
const TIdentMap BBLayout2Idents{{{L"bb2Left", bb2Left}, {L"bb2Top", bb2Top}}, L"TBBLayout2"};

const TClassInfo& TBitBtn2::StaticClassInfo() {
    // Built once, on the first call; the defaults listed here match the member initialisers and
    // the constructor.
    static const TClassInfo info = TClassInfo::Make<TBitBtn2, TButton>(
        L"TBitBtn2",
        {
            Publish(L"Color", clWhite),
            IntProp(L"BorderColor", &TBitBtn2::BorderColor, &TBitBtn2::SetBorderColor, int64_t(clGray), &ColorIdents),
            IntProp(L"Spacing", &TBitBtn2::Spacing, &TBitBtn2::SetSpacing, 4),
            ObjectProp(L"Bitmap", &TBitBtn2::Bitmap),
            ObjectProp(L"DisableBitmap", &TBitBtn2::DisableBitmap),
            IntProp(L"DisableFontColor", &TBitBtn2::DisableFontColor, &TBitBtn2::SetDisableFontColor,
                    int64_t(clGray), &ColorIdents),
            EnumProp(L"Layout", &TBitBtn2::Layout, &TBitBtn2::SetLayout, BBLayout2Idents, std::optional(bb2Left)),
            IntProp(L"MouseEnterColor", &TBitBtn2::MouseEnterColor, &TBitBtn2::SetMouseEnterColor,
                    int64_t(0xF7E7C6), &ColorIdents),
            IntProp(L"DownColor", &TBitBtn2::DownColor, &TBitBtn2::SetDownColor, int64_t(clBtnFace), &ColorIdents),
            BoolProp(L"Enabled", &TBitBtn2::GetEnabled, &TBitBtn2::SetEnabled, true),
            StrProp(L"Caption", &TBitBtn2::Caption, &TBitBtn2::SetCaption, UnicodeString()),
            EventProp(L"OnUpdateEnable", &TBitBtn2::OnUpdateEnable),
            // A new control buffers itself, which ends ParentDoubleBuffered: a stored True
            // must be written to come back.
            Publish(L"ParentDoubleBuffered", false),
        });
    return info;
}

namespace Bitbtn2 {
// Adds the button to the QVRN palette page.
void Register() { RegisterComponents(L"QVRN", {&TBitBtn2::StaticClassInfo()}); }
}  // namespace Bitbtn2

TBitBtn2::TBitBtn2(TComponent* owner)
    : TButton(owner), FBitmap(std::make_unique<TBitmap>()), FDisableBitmap(std::make_unique<TBitmap>()) {
    // Colour and brush start white to match the published Color default; double buffering is
    // switched on here, which is why ParentDoubleBuffered is published with a false default.
    color_ = clWhite;
    Brush()->SetColor(clWhite);
    SetDoubleBuffered(true);
    // Any change to either bitmap's content repaints the button; the lambdas hold this, so
    // BeforeDestruction clears them.
    FBitmap->OnChange = [this](TObject*) { Invalidate(); };
    FDisableBitmap->OnChange = [this](TObject*) { Invalidate(); };
}

// The hooks are cleared first, so a bitmap changing while members are torn down cannot call
// Invalidate on this button.
TBitBtn2::~TBitBtn2() { BeforeDestruction(); }

void TBitBtn2::BeforeDestruction() {
    // Each hook is cleared only if its bitmap still exists; calling this twice does no harm.
    if (FBitmap) FBitmap->OnChange = nullptr;
    if (FDisableBitmap) FDisableBitmap->OnChange = nullptr;
}

void TBitBtn2::SetBorderColor(TColor v) {
    FBorderColor = v;
    Invalidate();
}

void TBitBtn2::SetBitmap(TBitmap* v) {
    AssignOrClear(*FBitmap, v);
    Invalidate();
}

void TBitBtn2::SetDisableBitmap(TBitmap* v) {
    AssignOrClear(*FDisableBitmap, v);
    Invalidate();
}

void TBitBtn2::SetSpacing(int v) {
    FSpacing = v;
    Invalidate();
}

void TBitBtn2::SetLayout(TBBLayout2 v) {
    FLayout = v;
    Invalidate();
}

void TBitBtn2::SetMouseEnterColor(TColor v) {
    FMouseEnterColor = v;
    Invalidate();
}

void TBitBtn2::SetDownColor(TColor v) {
    FDownColor = v;
    Invalidate();
}

void TBitBtn2::SetDisableFontColor(TColor v) {
    FDisableFontColor = v;
    Invalidate();
}

void TBitBtn2::SetCaption(const UnicodeString& v) {
    FCaption = v;
    Invalidate();
}

void TBitBtn2::SetEnabled(bool v) {
    // Without a window (no parent yet, or while a form file is read) the flag waits:
    // the window is made with it.
    if (HWND h = WindowHandle(); h && (IsWindowEnabled(h) != FALSE) != v) EnableWindow(h, v);
    FEnabled = v;
    enabled_ = v;  // what focus and window creation read
    // FEnabled, enabled_ and this event are updated on every call, even when v equals the old
    // value.
    if (OnUpdateEnable) OnUpdateEnable(this, v);
    Invalidate();
}

// Each handler the inherited handling runs may free this button.
void TBitBtn2::Dispatch(TMessage& m) {
    // Every case below checks the guard after the inherited handling and touches no member once
    // the button is gone.
    const THandlerGuard guard(this);
    switch (m.Msg) {
    case WM_ENABLE:
        return;  // the face shows the state; the system button would draw its own
    case WM_CANCELMODE:
        // A dialog or menu takes over the mouse: the press ends without a click.
        inherited::Dispatch(m);
        if (!guard.Alive()) return;
        FPressed = false;
        clicked_ = false;
        // Both the framework's capture control and the Win32 mouse capture are released, so later
        // mouse input is not routed to this button.
        if (GetCaptureControl() == this) SetCaptureControl(nullptr);
        if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
        Invalidate();
        return;
    case CM_MOUSEENTER:
        inherited::Dispatch(m);
        // Only a message naming this button, or naming no control, changes the hover state.
        if (guard.Alive() && (reinterpret_cast<TControl*>(m.LParam) == this || !m.LParam)) {
            FHover = true;
            Invalidate();
        }
        return;
    case CM_MOUSELEAVE:
        inherited::Dispatch(m);
        if (guard.Alive() && (reinterpret_cast<TControl*>(m.LParam) == this || !m.LParam)) {
            FHover = false;
            // Leaving also ends the press, so coming back shows the hover colour rather than the
            // down colour.
            FPressed = false;
            Invalidate();
        }
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_UPDATEUISTATE:
        // The system button may draw its own look straight away on these: the face
        // comes back with the next paint.
        inherited::Dispatch(m);
        if (guard.Alive()) Invalidate();
        return;
    default:
        break;
    }
    inherited::Dispatch(m);
}

void TBitBtn2::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Fires OnMouseDown itself, then marks only a left press; MouseUp clears the mark for any
    // button.
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
    if (button == mbLeft) FPressed = true;
}

void TBitBtn2::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
    FPressed = false;
}

namespace {

// One-pixel dots and gaps of the focus frame, made once.
const std::vector<float>& FocusDashes() {
    // Alternating one-pixel dash and gap lengths handed to GDI+.
    static const std::vector<float> dashes{1, 1, 1, 1};
    return dashes;
}

}  // namespace

void TBitBtn2::PaintWindow(HDC dc) {
    const TRect r = ClientRect();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // Everything is drawn into this buffer and copied to the window in one step at the end, so no
    // half-drawn face shows.
    TBitmap buffer;
    buffer.SetSize(r.Width(), r.Height());
    TCanvas* c = buffer.Canvas();
    c->Font()->Assign(*Font());
    // The down colour needs both hover and a press, and hover alone gives MouseEnterColor; without
    // hover the colour is Color, whatever FPressed holds.
    const TColor bg = FHover ? (FPressed ? FDownColor : FMouseEnterColor) : Color();
    c->Pen()->SetColor(FBorderColor);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetColor(bg);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    const bool disabled = !Enabled();
    const int tw = c->TextWidth(FCaption), th = c->TextHeight(FCaption);

    if (FBitmap->Width() > 0 && FBitmap->Height() > 0) {
        const int gw = FBitmap->Width(), gh = FBitmap->Height();
        int gx, gy, tx, ty;
        // Glyph and caption are centred as one block. With bb2Left, a 100-pixel-wide client, a
        // 16-pixel glyph, a 40-pixel caption and Spacing 4, the block is 60 wide, so gx = 20 and
        // tx = 40. bb2Top stacks them the same way vertically and centres each one horizontally.
        if (FLayout == bb2Top) {
            const int h = FCaption.IsEmpty() ? gh : gh + th + FSpacing;
            gx = (r.Right - gw - r.Left) / 2;
            gy = (r.Bottom - h - r.Top) / 2;
            tx = (r.Right - tw - r.Left) / 2;
            ty = gy + gh + FSpacing;
        } else {
            const int w = FCaption.IsEmpty() ? gw : gw + tw + FSpacing;
            gx = (r.Right - w - r.Left) / 2;
            gy = (r.Bottom - gh - r.Top) / 2;
            tx = gx + gw + FSpacing;
            ty = (r.Bottom - th - r.Top) / 2;
        }
        // The disabled glyph replaces the normal one only while the button is disabled and only if
        // it holds a picture.
        TBitmap* source =
            disabled && FDisableBitmap->Width() > 0 && FDisableBitmap->Height() > 0 ? FDisableBitmap.get() : FBitmap.get();
        const int w0 = source->Width(), h0 = source->Height();
        // The bottom-left pixel, read through the glyph's own pixel format.
        const TColor tc = source->PixelColor(0, h0 - 1);
        // The glyph with a border of two columns and rows in the transparent colour.
        TBitmap glyph;
        glyph.SetSize(w0 + 2, h0 + 2);
        glyph.Canvas()->Brush()->SetColor(tc);
        // Filling the whole padded bitmap with tc first makes the extra columns and rows drop out
        // along with the key colour.
        glyph.Canvas()->FillRect(Rect(0, 0, w0 + 2, h0 + 2));
        glyph.Canvas()->CopyRect(Rect(0, 0, w0, h0), source->Canvas(), Rect(0, 0, w0, h0));
        // BrushCopy leaves out every pixel of colour tc, so the background shows through the
        // glyph.
        c->BrushCopy(Rect(gx, gy, gx + w0 + 2, gy + h0 + 2), &glyph, Rect(0, 0, w0 + 1, h0 + 1), tc);
        if (!FCaption.IsEmpty()) {
            // Only the buffer canvas's font changes colour; it was assigned from Font(), so the
            // control's own font keeps its colour.
            if (disabled) c->Font()->SetColor(FDisableFontColor);
            // A clear brush keeps the caption from painting a box behind itself.
            c->Brush()->SetStyle(bsClear);
            c->TextOut(tx, ty, FCaption);
        }
    } else if (!FCaption.IsEmpty()) {
        if (disabled) c->Font()->SetColor(FDisableFontColor);
        c->TextOut((r.Right - tw - r.Left) / 2, (r.Bottom - th - r.Top) / 2, FCaption);
    }

    c->Pen()->SetColor(FBorderColor);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetStyle(bsClear);
    // The frame is drawn after glyph and caption, so they never cover it; the clear brush leaves
    // the face inside untouched.
    c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);

    if (Focused()) {
        c->Pen()->SetColor(FBorderColor);
        c->Pen()->SetWidth(1);
        c->Pen()->SetStyle(psUserStyle);
        TGdiPlusCanvas g;
        // If GDI+ cannot start, the focus frame is left out; Shutdown runs either way.
        if (g.Startup()) {
            g.SetDashPattern(FocusDashes());
            g.BeginDraw(c, false, 255, false, 0);
            // Inset two pixels, so the dotted frame sits one pixel inside the border.
            g.FrameRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
            g.EndDraw();
        }
        g.Shutdown();
    }

    TCanvas target;
    target.SetHandle(dc);
    target.SetCopyMode(cmSrcCopy);
    // The finished buffer goes to the paint DC in one copy; the handle is taken back from target
    // before target goes away.
    target.CopyRect(r, c, r);
    target.SetHandle(nullptr);
}
