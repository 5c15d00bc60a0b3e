// Bit button and speed button.
#include "Buttons.h"

#include "ControlUtil.h"
#include "GdiObjects.h"

#include <algorithm>

// Form-file names of the layouts, listed in TButtonLayout order so each name maps to its enum
// value; the last argument is the type's name.
const TIdentMap ButtonLayoutIdents{
    {{L"blGlyphLeft", blGlyphLeft}, {L"blGlyphRight", blGlyphRight}, {L"blGlyphTop", blGlyphTop}, {L"blGlyphBottom", blGlyphBottom}}, L"TButtonLayout"};
// Form-file names of the kinds, in TBitBtnKind order.
const TIdentMap BitBtnKindIdents{{{L"bkCustom", bkCustom},
                                  {L"bkOK", bkOK},
                                  {L"bkCancel", bkCancel},
                                  {L"bkHelp", bkHelp},
                                  {L"bkYes", bkYes},
                                  {L"bkNo", bkNo},
                                  {L"bkClose", bkClose},
                                  {L"bkAbort", bkAbort},
                                  {L"bkRetry", bkRetry},
                                  {L"bkIgnore", bkIgnore},
                                  {L"bkAll", bkAll}}, L"TBitBtnKind"};

namespace {

// What SetKind copies onto a button for one kind: the caption, with & marking the accelerator
// letter, and the modal result.
struct KindPreset {
    const wchar_t* caption;
    TModalResult result;
};

const KindPreset& PresetOf(TBitBtnKind kind) {
    // Indexed directly by the enum value, so the rows must stay in TBitBtnKind order with one row
    // per kind; Help, Close and All set no modal result, and SetKind never reads the bkCustom row.
    static const KindPreset presets[] = {
        {L"", mrNone},         {L"OK", mrOk},         {L"Cancel", mrCancel},   {L"&Help", mrNone},
        {L"&Yes", mrYes},      {L"&No", mrNo},        {L"&Close", mrNone},     {L"Abort", mrAbort},
        {L"&Retry", mrRetry},  {L"&Ignore", mrIgnore}, {L"&All", mrNone},
    };
    return presets[kind];
}

// Copies picture `index` of a strip into a bitmap of its own.
HBITMAP CopyGlyphPart(TBitmap* glyph, int numGlyphs, int index, COLORREF* transparent) {
    // Each picture is the strip's width divided by the count, and a count of 0 counts as 1; e.g. a
    // 64-pixel strip of 4 pictures gives 16-pixel pictures, and index 1 starts at x = 16.
    const int w = glyph->Width() / std::max(numGlyphs, 1), h = glyph->Height();
    // An empty strip, or one narrower than its picture count, gives width 0 and no bitmap.
    if (w <= 0 || h <= 0) return nullptr;
    HDC src = glyph->Canvas()->Handle();
    // The part is made compatible with the screen rather than with the glyph's memory DC, so it
    // can go into an image list.
    TWindowDC screen(nullptr);
    TGdiObject<HBITMAP> part(CreateCompatibleBitmap(screen, w, h));
    {
        // The inner scope deselects the part from the memory DC before it is handed out, because a
        // bitmap still selected into a DC cannot be used elsewhere.
        TMemoryDC dst(screen);
        TSelectObject keep(dst, part);
        BitBlt(dst, 0, 0, w, h, src, index * w, 0, SRCCOPY);
    }
    if (transparent) *transparent = ColorToRGB(glyph->TransparentColor());
    // Ownership passes to the caller, who must delete the bitmap.
    return part.Release();
}

}  // namespace

void DrawButtonFace(HDC dc, const TRect& rect, TBitmap* glyph, int numGlyphs, TButtonLayout layout, int margin,
                    int spacing, const UnicodeString& caption, TFont* font, bool enabled) {
    // Font, background mode and text colour change below; the saved state puts them back on the
    // caller's DC when the function returns.
    const TSavedDC saved(dc);
    SelectObject(dc, font->Handle());
    SetBkMode(dc, TRANSPARENT);
    // A glyph that is null, empty or zero wide is laid out as absent, so the caption alone is
    // centred.
    const bool hasGlyph = glyph && !glyph->Empty() && glyph->Width() > 0;
    const int gw = hasGlyph ? glyph->Width() / std::max(numGlyphs, 1) : 0;
    const int gh = hasGlyph ? glyph->Height() : 0;
    RECT text{0, 0, rect.Width(), 0};
    // DT_CALCRECT only measures: it sets text to the caption's extent without drawing anything.
    if (!caption.IsEmpty()) DrawTextW(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
    const int tw = caption.IsEmpty() ? 0 : text.right, th = caption.IsEmpty() ? 0 : text.bottom;
    // Spacing applies only when both a glyph and a caption are present.
    const int gap = hasGlyph && tw > 0 ? spacing : 0;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const int totalW = horizontal ? gw + gap + tw : std::max(gw, tw);
    const int totalH = horizontal ? std::max(gh, th) : gh + gap + th;
    // Margin -1 centres the whole face; otherwise it is the distance from the glyph's edge.
    int x = rect.Left + (rect.Width() - totalW) / 2;
    int y = rect.Top + (rect.Height() - totalH) / 2;
    // A margin moves only the coordinate along the layout's axis; e.g. margin 4 with blGlyphRight
    // puts the block's right edge 4 pixels inside rect, while the vertical position stays centred.
    if (margin >= 0) {
        if (layout == blGlyphLeft) x = rect.Left + margin;
        if (layout == blGlyphRight) x = rect.Right - margin - totalW;
        if (layout == blGlyphTop) y = rect.Top + margin;
        if (layout == blGlyphBottom) y = rect.Bottom - margin - totalH;
    }
    // Example: a 100×30 rect, a 16×16 glyph, a 40×13 caption, spacing 4, blGlyphLeft, margin -1:
    // totalW = 60 and totalH = 16, so x = Left + 20 and y = Top + 7; the glyph sits at x, and the
    // text at x + 20, one pixel lower ((16 − 13) / 2).
    int gx = x, gy = y, tx = x, ty = y;
    switch (layout) {
    case blGlyphLeft:
        gy = y + (totalH - gh) / 2;
        tx = x + gw + gap;
        ty = y + (totalH - th) / 2;
        break;
    case blGlyphRight:
        gx = x + tw + gap;
        gy = y + (totalH - gh) / 2;
        ty = y + (totalH - th) / 2;
        break;
    case blGlyphTop:
        gx = x + (totalW - gw) / 2;
        tx = x + (totalW - tw) / 2;
        ty = y + gh + gap;
        break;
    case blGlyphBottom:
        gx = x + (totalW - gw) / 2;
        gy = y + th + gap;
        tx = x + (totalW - tw) / 2;
        break;
    }
    if (hasGlyph) {
        // The second picture of a strip is the disabled one, when there is one.
        const int index = !enabled && numGlyphs > 1 ? 1 : 0;
        HDC src = glyph->Canvas()->Handle();
        const COLORREF key = ColorToRGB(glyph->TransparentColor());
        // Pixels of the glyph's transparent colour are skipped, so the face below shows through; a
        // one-picture strip uses the same picture when disabled.
        TransparentBlt(dc, gx, gy, gw, gh, src, index * gw, 0, gw, gh, key);
    }
    if (!caption.IsEmpty()) {
        RECT tr{tx, ty, tx + tw, ty + th};
        // A disabled caption uses the system grey text colour instead of the font colour.
        SetTextColor(dc, enabled ? ColorToRGB(font->Color()) : GetSysColor(COLOR_GRAYTEXT));
        DrawTextW(dc, caption.c_str(), -1, &tr, DT_SINGLELINE);
    }
}

// ---------------------------------------------------------------------------------------
// TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), glyph_(std::make_unique<TBitmap>()) {
    // Any change to the bitmap, including one made through Glyph(), rebuilds the window's image
    // list.
    glyph_->OnChange = [this](TObject*) { ApplyGlyph(); };
}

TBitBtn::~TBitBtn() {
    // Cleared first, so no change notice from the bitmap during teardown can reach ApplyGlyph on a
    // button being destroyed.
    glyph_->OnChange = nullptr;
    // The button owns the image list it last handed to its window.
    if (images_) ImageList_Destroy(images_);
}

void TBitBtn::SetGlyph(TBitmap* v) { AssignOrClear(*glyph_, v); }

void TBitBtn::SetKind(TBitBtnKind v) {
    // Setting the same kind again does nothing, so a caption edited since then is kept.
    if (kind_ == v) return;
    kind_ = v;
    // bkCustom only records the kind; caption, Default, Cancel and ModalResult stay as they are.
    if (v == bkCustom) return;
    // OK and Yes make this the default button, Cancel and No the cancel button; every other kind
    // clears both.
    SetDefault(v == bkOK || v == bkYes);
    SetCancel(v == bkCancel || v == bkNo);
    // A caption read from the form file wins over the preset.
    if (!HasState(csLoading) || Caption().IsEmpty()) SetCaption(PresetOf(v).caption);
    // The modal result is replaced even while loading; bkHelp, bkClose and bkAll set mrNone.
    SetModalResult(PresetOf(v).result);
}

void TBitBtn::SetLayout(TButtonLayout v) {
    if (layout_ == v) return;
    layout_ = v;
    ApplyGlyph();
}

void TBitBtn::SetMargin(int v) {
    // Values below -1 become -1, the centred face.
    margin_ = std::max(v, -1);
    ApplyGlyph();
}

void TBitBtn::SetSpacing(int v) {
    spacing_ = v;
    ApplyGlyph();
}

void TBitBtn::SetNumGlyphs(int v) {
    // E.g. 0 becomes 1 and 7 becomes 4, so later divisions by the count never divide by zero.
    numGlyphs_ = std::clamp(v, 1, 4);
    ApplyGlyph();
}

void TBitBtn::InitializeWnd() {
    // Setters called before the window exists only store their values; the stored glyph is sent
    // here once the window is made.
    inherited::InitializeWnd();
    ApplyGlyph();
}

void TBitBtn::DestroyWnd() {
    inherited::DestroyWnd();
    // Reset after freeing, so neither the destructor nor the next ApplyGlyph destroys the list
    // again.
    if (images_) ImageList_Destroy(images_);
    images_ = nullptr;
}

void TBitBtn::ApplyGlyph() {
    HWND h = WindowHandle();
    // Without a window nothing can be sent; InitializeWnd applies the glyph later.
    if (!h) return;
    BUTTON_IMAGELIST bil{};
    // A null list makes the window show no picture: the case for an empty glyph or a failed copy.
    bil.himl = nullptr;
    if (!glyph_->Empty() && glyph_->Width() > 0) {
        COLORREF key = 0;
        // Only the first picture goes to the window, so this button shows no separate disabled
        // picture.
        if (TGdiObject<HBITMAP> part(CopyGlyphPart(glyph_.get(), numGlyphs_, 0, &key)); part) {
            const int w = glyph_->Width() / numGlyphs_, gh = glyph_->Height();
            HIMAGELIST list = ImageList_Create(w, gh, ILC_COLOR32 | ILC_MASK, 1, 0);
            // Pixels of the key colour are masked out of the image.
            ImageList_AddMasked(list, part, key);
            bil.himl = list;
        }
    }
    static const UINT aligns[] = {BUTTON_IMAGELIST_ALIGN_LEFT, BUTTON_IMAGELIST_ALIGN_RIGHT, BUTTON_IMAGELIST_ALIGN_TOP,
                                  BUTTON_IMAGELIST_ALIGN_BOTTOM};
    // Indexed by layout_, so the table must follow TButtonLayout order.
    bil.uAlign = aligns[layout_];
    // The window has no centred mode, so margin -1 is sent as 0.
    const int m = std::max(margin_, 0);
    bil.margin = RECT{m, m, m, m};
    SendMessageW(h, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil));
    // The old list is destroyed only after the window has taken the new one, so the window never
    // holds a freed list.
    if (images_) ImageList_Destroy(images_);
    images_ = bil.himl;
    InvalidateRect(h, nullptr, TRUE);
}

void TBitBtn::Click() {
    // A close button with no parent form behaves as a plain button.
    if (kind_ == bkClose) {
        if (TForm* form = GetParentForm(this)) {
            // OnClose may free the form, and this button with it.
            const THandlerGuard guard(this);
            form->Close();
            // OnClick runs after the form's Close, and only if the button still exists.
            if (guard.Alive()) inherited::Click();
            return;
        }
    }
    inherited::Click();
}

// ---------------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
    controlStyle_ &= ~csClickEvents;  // MouseUp clicks, after the group has been updated
    width_ = 23;
    height_ = 22;
    // The glyph is drawn afresh on each Paint, so a change only needs a repaint.
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetGlyph(TBitmap* v) { AssignOrClear(*glyph_, v); }

void TSpeedButton::SetAllowAllUp(bool v) {
    if (allowAllUp_ == v) return;
    allowAllUp_ = v;
    // UpdateExclusive copies the new value to every button of the group, so the group shares one
    // setting.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
    // Values are kept as read; Loaded applies the group rules once all properties are in.
    if (HasState(csLoading)) {
        down_ = v;  // GroupIndex may come later in the form file
        FState = v ? bsExclusive : bsUp;
        return;
    }
    // A button outside any group cannot stay down.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // The last button down of a group stays down unless all may be up.
    if (down_ && !allowAllUp_) return;
    down_ = v;
    FState = v ? bsExclusive : bsUp;
    Invalidate();
    // Only going down affects the rest of the group; coming up leaves it alone.
    if (v) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool v) {
    if (flat_ == v) return;
    flat_ = v;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
    if (groupIndex_ == v) return;
    groupIndex_ = v;
    // Leaving all groups raises the button, since only group members can stay down.
    if (groupIndex_ == 0 && down_) {
        down_ = false;
        FState = bsUp;
        Invalidate();
    }
    // Joining a group while down raises the other down buttons of that group.
    UpdateExclusive();
}

void TSpeedButton::SetLayout(TButtonLayout v) {
    if (layout_ == v) return;
    layout_ = v;
    Invalidate();
}

void TSpeedButton::SetMargin(int v) {
    margin_ = std::max(v, -1);
    Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
    spacing_ = v;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int v) {
    numGlyphs_ = std::clamp(v, 1, 4);
    Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    Invalidate();
}

void TSpeedButton::SetText(const UnicodeString& v) {
    inherited::SetText(v);
    Invalidate();
}

void TSpeedButton::Loaded() {
    inherited::Loaded();
    // Applies SetDown's group rule, skipped while loading, and raises the others if this button
    // was read as down.
    if (groupIndex_ == 0) down_ = false;
    FState = down_ ? bsExclusive : bsUp;
    if (down_) UpdateExclusive();
}

void TSpeedButton::SetEnabled(bool v) {
    inherited::SetEnabled(v);
    // A disabled button is drawn up even when down; enabling it brings back the exclusive look
    // from down_.
    if (!v) FState = bsUp;
    else FState = down_ ? bsExclusive : bsUp;
    Invalidate();
}

void TSpeedButton::UpdateExclusive() {
    // Only buttons with the same parent and the same group index form a group; a button with no
    // parent has none.
    if (groupIndex_ == 0 || !Parent()) return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
        // Every button of the group takes this button's AllowAllUp.
        other->allowAllUp_ = allowAllUp_;
        // While this button is up, nothing is raised.
        if (down_ && other->down_) {
            other->down_ = false;
            other->FState = bsUp;
            other->Invalidate();
        }
    }
}

void TSpeedButton::Click() { inherited::Click(); }

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The inherited call runs the user's handler, which may free this button; the guard tells
    // whether it still exists.
    const THandlerGuard guard(this);
    inherited::MouseDown(button, shift, x, y);
    if (!guard.Alive() || button != mbLeft || !Enabled()) return;
    // A button already down keeps its exclusive look until the mouse moves.
    if (!down_) {
        FState = bsDown;
        Invalidate();
    }
    // Marks a press that began on this button; move and up events without it are ignored.
    dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    const THandlerGuard guard(this);
    inherited::MouseMove(shift, x, y);
    if (!guard.Alive() || !dragging_) return;
    // Coordinates are relative to the button, so inside means x in 0..width-1 and y in
    // 0..height-1.
    const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
    // Dragging out shows the resting state and coming back in shows it pressed again; the repaint
    // happens only when the state changes.
    const TButtonState state = inside ? bsDown : (down_ ? bsExclusive : bsUp);
    if (state != FState) {
        FState = state;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const THandlerGuard guard(this);
    inherited::MouseUp(button, shift, x, y);
    if (!guard.Alive() || button != mbLeft || !dragging_) return;
    dragging_ = false;
    const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
    // Outside a group the button only pops back up, and clicks if released over it.
    if (groupIndex_ == 0) {
        FState = bsUp;
        Invalidate();
        if (inside) Click();
        return;
    }
    // SetDown may refuse, e.g. for the last down button without AllowAllUp, so FState is derived
    // again from down_ afterwards.
    if (inside) SetDown(!down_);
    FState = down_ ? bsExclusive : bsUp;
    Invalidate();
    // Click comes after the group has changed, so OnClick sees the new Down values.
    if (inside) Click();
}

void TSpeedButton::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CM_MOUSEENTER:
        mouseInControl_ = true;
        // Only flat buttons draw differently under the mouse.
        if (flat_) Invalidate();
        break;
    case CM_MOUSELEAVE:
        mouseInControl_ = false;
        if (flat_) Invalidate();
        break;
    default:
        break;
    }
    // Every message goes on to the base class, these two included.
    inherited::Dispatch(message);
}

void TSpeedButton::Paint() {
    HDC dc = Canvas()->Handle();
    if (!dc) return;
    RECT rc{0, 0, width_, height_};
    // A button down in its group is drawn pressed even when FState says otherwise, e.g. bsUp while
    // disabled.
    const bool pressed = FState == bsDown || FState == bsExclusive || down_;
    if (!flat_) {
        // DFCS_ADJUSTRECT shrinks rc to the area inside the frame, where the face is then drawn.
        UINT state = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
        if (pressed) state |= DFCS_PUSHED;
        // The checked look marks a button resting down, not one being pressed.
        if (FState == bsExclusive && !dragging_) state |= DFCS_CHECKED;
        DrawFrameControl(dc, &rc, DFC_BUTTON, state);
    } else {
        // A transparent flat button leaves the parent's background, unless it is resting down,
        // which always gets the highlight fill.
        if (!transparent_ || FState == bsExclusive) {
            const TGdiObject<HBRUSH> brush(
                CreateSolidBrush(ColorToRGB(FState == bsExclusive ? clBtnHighlight : vclutil::EffectiveColor(this))));
            FillRect(dc, &rc, brush);
        }
        // BF_ADJUST shrinks rc inside the edge, and the plain case shrinks it by one pixel too, so
        // the face stays in place whether or not an edge is drawn.
        if (pressed)
            DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        else if (mouseInControl_ && Enabled())
            DrawEdge(dc, &rc, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
        else
            InflateRect(&rc, -1, -1);
    }
    TRect face = Rect(rc.left, rc.top, rc.right, rc.bottom);
    // A pressed face moves one pixel right and down.
    if (pressed) {
        face.Left += 1;
        face.Top += 1;
        face.Right += 1;
        face.Bottom += 1;
    }
    DrawButtonFace(dc, face, glyph_.get(), numGlyphs_, layout_, margin_, spacing_, Caption(), Font(), Enabled());
}

// ---------------------------------------------------------------------------------------
// Published properties

const TClassInfo& TBitBtn::StaticClassInfo() {
    // The defaults listed match the fields' initial values; Margin -1 is the centred face.
    static const TClassInfo info = TClassInfo::Make<TBitBtn, TButton>(
        L"TBitBtn",
        {
            ObjectProp(L"Glyph", &TBitBtn::Glyph),
            EnumProp(L"Kind", &TBitBtn::Kind, &TBitBtn::SetKind, BitBtnKindIdents, std::optional(bkCustom)),
            EnumProp(L"Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, ButtonLayoutIdents, std::optional(blGlyphLeft)),
            IntProp(L"Margin", &TBitBtn::Margin, &TBitBtn::SetMargin, -1),
            IntProp(L"NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1),
            IntProp(L"Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing, 4),
        });
    return info;
}

const TClassInfo& TSpeedButton::StaticClassInfo() {
    // Transparent defaults to true, as transparent_ does.
    static const TClassInfo info = TClassInfo::Make<TSpeedButton, TGraphicControl>(
        L"TSpeedButton",
        vclutil::WithCommonProps({
            BoolProp(L"AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false),
            IntProp(L"GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0),
            BoolProp(L"Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false),
            BoolProp(L"Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false),
            ObjectProp(L"Glyph", &TSpeedButton::Glyph),
            EnumProp(L"Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, ButtonLayoutIdents,
                     std::optional(blGlyphLeft)),
            IntProp(L"Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1),
            IntProp(L"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1),
            IntProp(L"Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4),
            BoolProp(L"Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent, true),
        }, false));
    return info;
}
