/*
 * Draws a label through an off-screen bitmap: the caption is written into the bitmap, which is
 * then copied onto the control or, when AlphaBlend is set and the system function is available,
 * blended onto a black fill with a constant alpha. All labels share one load of msimg32.dll
 * through a reference count kept in this file. Each label takes one reference in its constructor
 * and gives it back once in BeforeDestruction. CaptionPosition and AutoSize hold the margin rule
 * for the caption, so Paint and the auto-size measure agree.
 */
#include "TAALabel.h"

#include <algorithm>
#include <iterator>

namespace Taalabel {

namespace {
// These three values are shared by every label in the process and are changed only by
// LoadAlphaBlend and ReleaseAlphaBlend.
int refCount = 0;
TAlphaBlendProc proc = nullptr;
HMODULE module = nullptr;
}  // namespace

TPoint CaptionPosition(int W, int H, int w, int h, TAlignment alignment, TTextLayout layout, bool bordered, int dX,
                       int dY) {
    // 64-bit sums: no overflow, whatever the sizes and offsets.
    const int64_t m = bordered ? 2 : 0;
    // The caption goes to the end or to the centre only when the room exceeds the caption plus
    // both margins; otherwise it starts at the margin. Example: W 100, w 40, bordered (m 2) gives
    // 58 right-aligned, 30 centred, 2 left-aligned. With w 98, 100 > 102 fails, so it starts at 2.
    auto place = [m](int64_t outer, int64_t inner, bool toEnd, bool centre) -> int64_t {
        if ((toEnd || centre) && outer > inner + 2 * m) return toEnd ? outer - inner - m : (outer - inner) / 2;
        return m;
    };
    const int64_t x = place(W, w, alignment == taRightJustify, alignment == taCenter) + dX;
    const int64_t y = place(H, h, layout == tlBottom, layout == tlCenter) + dY;
    // The offsets are added before clamping, so an extreme dX or dY saturates instead of wrapping.
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return TPoint{clamp32(x), clamp32(y)};
}

TSize AutoSize(TSize caption, bool bordered) {
    const int m = bordered ? 2 : 0;
    // Example: a caption of 50x13 inside a border gives 54x17; without a border, 50x13.
    return TSize{caption.cx + 2 * m, caption.cy + 2 * m};
}

void LoadAlphaBlend() {
    // Only the first reference loads the library. The count still rises when loading fails, so
    // every release stays paired with a load.
    if (refCount == 0) {
        module = LoadSystemLibrary(L"msimg32.dll");
        // The function pointer stays nullptr when the library is missing or lacks the export;
        // Paint then copies instead of blending.
        proc = module ? reinterpret_cast<TAlphaBlendProc>(GetProcAddress(module, "AlphaBlend")) : nullptr;
    }
    ++refCount;
}

void ReleaseAlphaBlend() {
    // A release with no reference held does nothing, so the count never goes negative.
    if (refCount <= 0) return;
    // The last reference frees the library and forgets both handles before the count reaches 0.
    if (refCount == 1) {
        if (module) FreeLibrary(module);
        module = nullptr;
        proc = nullptr;
    }
    --refCount;
}

int AlphaBlendRefCount() { return refCount; }
TAlphaBlendProc AlphaBlendProc() { return proc; }
HMODULE AlphaBlendModule() { return module; }

void Register() { RegisterComponents(L"QVRN", {&TAALabel::StaticClassInfo()}); }

}  // namespace Taalabel

TAALabel::TAALabel(TComponent* owner) : TCustomLabel(owner) {
    Taalabel::LoadAlphaBlend();
    // The flag records that this label holds a reference, so BeforeDestruction gives back exactly
    // one.
    alphaBlendTaken_ = true;
    offscreen_ = std::make_unique<TBitmap>();
    // The bitmap starts at the control's size; Paint resizes it when the control's size has
    // changed.
    offscreen_->SetSize(width_, height_);
}

TAALabel::~TAALabel() { BeforeDestruction(); }

void TAALabel::BeforeDestruction() {
    // Only the reference this label took goes back; the count never goes below what
    // other labels still hold.
    if (alphaBlendTaken_) {
        alphaBlendTaken_ = false;
        Taalabel::ReleaseAlphaBlend();
    }
    // Without the bitmap, Paint draws nothing and AutoSizeExtent falls back to the base measure.
    offscreen_.reset();
}

void TAALabel::UpdateView() {
    SetLeft(Left() + 1);
    SetLeft(Left() - 1);
}

void TAALabel::AssignFont(TCanvas* canvas) { canvas->Font()->Assign(*Font()); }

void TAALabel::SetAlphaBlend(bool v) {
    alphaBlend_ = v;
    UpdateView();
}

void TAALabel::SetAlphaBlendValue(int v) {
    // Values outside 0..255 are dropped without repainting.
    if (v < 0 || v > 255) return;
    alphaBlendValue_ = v;
    UpdateView();
}

void TAALabel::SetStrAlphaBlend(bool v) {
    strAlphaBlend_ = v;
    UpdateView();
}

void TAALabel::SetdX(int v) {
    dX_ = v;
    UpdateView();
}

void TAALabel::SetdY(int v) {
    dY_ = v;
    UpdateView();
}

void TAALabel::SetBorderStyle(TFormBorderStyle v) {
    borderStyle_ = v;
    // The border adds a margin of 2 on every side, so the auto size is recomputed.
    AdjustBounds();
    UpdateView();
}

TSize TAALabel::AutoSizeExtent(const UnicodeString& text) {
    // Before the bitmap exists, and after BeforeDestruction, the base class measures the text.
    if (!offscreen_) return inherited::AutoSizeExtent(text);
    // Paint writes the caption as it is (an ampersand included) in the bitmap's canvas.
    TCanvas* canvas = offscreen_->Canvas();
    AssignFont(canvas);
    return Taalabel::AutoSize(canvas->TextExtent(text), borderStyle_ != bsNone);
}

void TAALabel::SetBorderColor(TColor v) {
    borderColor_ = v;
    UpdateView();
}

void TAALabel::DrawBorder(TCanvas* canvas) {
    // The outline runs on the last pixel column and row, inside the control. The pen colour is
    // restored afterwards, so the caller's canvas keeps its pen.
    const TRect r = Rect(0, 0, width_, height_);
    const TColor saved = canvas->Pen()->Color();
    canvas->Pen()->SetColor(borderColor_);
    canvas->MoveTo(r.Left, r.Top);
    canvas->LineTo(r.Right - 1, r.Top);
    canvas->LineTo(r.Right - 1, r.Bottom - 1);
    canvas->LineTo(r.Left, r.Bottom - 1);
    canvas->LineTo(r.Left, r.Top);
    canvas->Pen()->SetColor(saved);
}

void TAALabel::Paint() {
    TCanvas* canvas = Canvas();
    if (!offscreen_) return;
    // The control is first filled black; the blend mixes the bitmap into this fill in proportion
    // to AlphaBlendValue.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(Rect(0, 0, width_, height_));

    if (offscreen_->Width() != width_ || offscreen_->Height() != height_) offscreen_->SetSize(width_, height_);
    // Blending copies the bitmap's full size onto the client rectangle.
    const TRect cr = ClientRect();
    const TRect r = Rect(0, 0, width_, height_);
    TCanvas* b = offscreen_->Canvas();
    AssignFont(b);
    const UnicodeString caption = Caption();
    // The caption is measured in the same font it is drawn in, as AutoSizeExtent does.
    const TSize extent = b->TextExtent(caption);
    const TPoint at = Taalabel::CaptionPosition(width_, height_, extent.cx, extent.cy, Alignment(), Layout(),
                                                borderStyle_ != bsNone, dX_, dY_);
    b->Brush()->SetStyle(bsSolid);
    b->Brush()->SetColor(Color());
    // The bitmap is cleared to the label colour, with the border drawn into it, before any text.
    b->FillRect(cr);
    if (borderStyle_ != bsNone) DrawBorder(b);

    const Taalabel::TAlphaBlendProc blend = Taalabel::AlphaBlendProc();
    if (alphaBlend_ && blend) {
        // With StrAlphaBlend set, the caption goes into the bitmap and is blended together with
        // the background.
        if (strAlphaBlend_) b->TextOut(at.X, at.Y, caption);
        // AC_SRC_OVER with a constant source alpha and no per-pixel alpha: every pixel of the
        // bitmap is weighted by AlphaBlendValue.
        const BLENDFUNCTION fn{AC_SRC_OVER, 0, static_cast<BYTE>(alphaBlendValue_), 0};
        blend(canvas->Handle(), cr.Left, cr.Top, cr.Width(), cr.Height(), b->Handle(), r.Left, r.Top, r.Width(),
              r.Height(), fn);
        // Otherwise the caption is written afterwards with a clear brush, so it stays opaque on
        // top of the blended background.
        if (!strAlphaBlend_) {
            AssignFont(canvas);
            canvas->Brush()->SetStyle(bsClear);
            canvas->TextOut(at.X, at.Y, caption);
            canvas->Brush()->SetStyle(bsSolid);
        }
    } else {
        // Without the system's blend function the picture is copied as it is.
        b->TextOut(at.X, at.Y, caption);
        canvas->CopyRect(cr, b, r);
    }
    // The border is drawn once more on the control itself, so it is never weakened by the blend.
    if (borderStyle_ != bsNone) DrawBorder(canvas);
}

std::vector<TPropInfo> Taalabel::LabelProps(std::vector<TPropInfo> own) {
    // The base class's entries come first and the class's own follow, moved in, in the order
    // given.
    std::vector<TPropInfo> props{Publish(L"ParentColor", true), ::Hide(L"Enabled"), ::Hide(L"Hint"),
                                 ::Hide(L"OnResize")};
    for (const wchar_t* name :
         {L"Alignment", L"AutoSize", L"FocusControl", L"Layout", L"ShowAccelChar", L"Transparent", L"Anchors",
          L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"ParentBiDiMode",
          L"ParentShowHint", L"PopupMenu", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDock",
          L"OnEndDrag", L"OnMouseEnter", L"OnMouseLeave", L"OnStartDock", L"OnStartDrag"})
        props.push_back(Publish(name));
    props.insert(props.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return props;
}

const TClassInfo& TAALabel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TAALabel, TCustomLabel>(
        L"TAALabel",
        Taalabel::LabelProps({
            BoolProp(L"AlphaBlend", &TAALabel::AlphaBlend, &TAALabel::SetAlphaBlend, false),
            IntProp(L"AlphaBlendValue", &TAALabel::AlphaBlendValue, &TAALabel::SetAlphaBlendValue, 0),
            BoolProp(L"StrAlphaBlend", &TAALabel::StrAlphaBlend, &TAALabel::SetStrAlphaBlend, false),
            IntProp(L"dX", &TAALabel::dX, &TAALabel::SetdX, 0),
            IntProp(L"dY", &TAALabel::dY, &TAALabel::SetdY, 0),
            EnumProp(L"BorderStyle", &TAALabel::BorderStyle, &TAALabel::SetBorderStyle, FormBorderStyleIdents,
                     std::optional(bsNone)),
            IntProp(L"BorderColor", &TAALabel::BorderColor, &TAALabel::SetBorderColor, int64_t(clBlack),
                    &ColorIdents),
        }));
    return info;
}
