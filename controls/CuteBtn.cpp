/*
 * TCuteButton is a push button built on a panel whose two bevels show its state, plus the one-shot
 * timer that delays its drop-down menu. Mouse and key presses lower the outer bevel (MouseDown
 * saves the bevel pair first), and releases in MouseUp or KeyUp restore it and click. Dispatch
 * maps Enter, Escape and the accelerator onto the same press path. A press on a button with a menu
 * goes through DoDropDown, which calls DropDown at once or arms a TCuteButtonTimer whose tick does
 * it; DropDown then replays the release that the modal menu swallowed. Many handlers re-check
 * Alive() after calling out, because event handlers may free the button.
 */
#include "CuteBtn.h"

#include "StdCtrls.h"

// A key or mouse button counts as held when bit 0x80 of its entry is set; if the table cannot be
// read, the result is the empty shift state.
TShiftState Cutebtn::GetShiftState() {
    BYTE keys[256] = {};
    if (!GetKeyboardState(keys)) return 0;
    auto down = [&](int vk) { return (keys[vk] & 0x80) != 0; };
    TShiftState s = 0;
    if (down(VK_SHIFT)) s |= ssShift;
    if (down(VK_MENU)) s |= ssAlt;
    if (down(VK_CONTROL)) s |= ssCtrl;
    if (down(VK_LBUTTON)) s |= ssLeft;
    if (down(VK_RBUTTON)) s |= ssRight;
    if (down(VK_MBUTTON)) s |= ssMiddle;
    return s;
}

// ---------------------------------------------------------------------------------------
// Class information

const TClassInfo& TCuteButtonTimer::StaticClassInfo() {
    // The timer class is registered with no properties of its own.
    static const TClassInfo info = TClassInfo::Make<TCuteButtonTimer, TTimer>(L"TCuteButtonTimer", {});
    return info;
}

const TClassInfo& TCuteButton::StaticClassInfo() {
    // The first five entries republish inherited properties with the same values the constructor
    // sets.
    static const TClassInfo info = TClassInfo::Make<TCuteButton, TCustomPanel>(
        L"TCuteButton",
        {
            Publish(L"BevelInner", bvRaised),
            Publish(L"BevelOuter", bvNone),
            Publish(L"Height", 25),
            Publish(L"Width", 75),
            Publish(L"TabStop", true),
            Publish(L"Action"),
            Publish(L"Anchors"),
            Publish(L"BevelKind"),
            Publish(L"BevelWidth"),
            Publish(L"BiDiMode"),
            Publish(L"BorderStyle"),
            Publish(L"Constraints"),
            Publish(L"Cursor"),
            Publish(L"DragCursor"),
            Publish(L"DragKind"),
            Publish(L"DragMode"),
            Publish(L"HelpContext"),
            Publish(L"ParentBiDiMode"),
            Publish(L"ParentShowHint"),
            Publish(L"PopupMenu"),
            Publish(L"OnDragDrop"),
            Publish(L"OnDragOver"),
            Publish(L"OnEndDock"),
            Publish(L"OnEndDrag"),
            Publish(L"OnStartDock"),
            Publish(L"OnStartDrag"),
            IntProp(L"BevelHighlightColor", &TCuteButton::BevelHighlightColor, &TCuteButton::SetBevelHighlight,
                    int64_t(clBtnHighlight), &ColorIdents),
            IntProp(L"BevelShadowColor", &TCuteButton::BevelShadowColor, &TCuteButton::SetBevelShadow,
                    int64_t(clBtnShadow), &ColorIdents),
            IntProp(L"DisabledColor", &TCuteButton::DisabledColor, &TCuteButton::SetDisabledColor, int64_t(clGray),
                    &ColorIdents),
            BoolProp(L"UseDisabledColor", &TCuteButton::UseDisabledColor, &TCuteButton::SetUseDisabledColor,
                     std::nullopt),
            IntProp(L"DropDownDelay", &TCuteButton::DropDownDelay, &TCuteButton::SetDropDownDelay, 0),
            ComponentProp(L"DropDownMenu", &TCuteButton::DropDownMenu, &TCuteButton::SetDropDownMenu),
            BoolProp(L"EgnoreContClick", &TCuteButton::EgnoreContClick, &TCuteButton::SetEgnoreContClick,
                     std::nullopt),
            BoolProp(L"Flat", &TCuteButton::Flat, &TCuteButton::SetFlat, std::nullopt),
            BoolProp(L"TabFocusUp", &TCuteButton::TabFocusUp, &TCuteButton::SetTabFocusUp, true),
            EnumProp(L"Layout", &TCuteButton::Layout, &TCuteButton::SetLayout, TextLayoutIdents,
                     std::optional(tlCenter)),
            BoolProp(L"ShowFocusRect", &TCuteButton::ShowFocusRect, &TCuteButton::SetShowFocusRect, std::nullopt),
            IntProp(L"MarginX", &TCuteButton::MarginX, &TCuteButton::SetMarginX, -1),
            IntProp(L"MarginY", &TCuteButton::MarginY, &TCuteButton::SetMarginY, -1),
            ObjectProp(L"Picture", &TCuteButton::Picture),
            IntProp(L"GrpLeftSpace", &TCuteButton::GrpLeftSpace, &TCuteButton::SetGrpLeftSpace, 4),
            IntProp(L"GrpRightSpace", &TCuteButton::GrpRightSpace, &TCuteButton::SetGrpRightSpace, 4),
            BoolProp(L"Cancel", &TCuteButton::Cancel, &TCuteButton::SetCancel, false),
            BoolProp(L"Default", &TCuteButton::Default, &TCuteButton::SetDefault, false),
            BoolProp(L"UseMouseColor", &TCuteButton::UseMouseColor, &TCuteButton::SetUseMouseColor, false),
            IntProp(L"MouseEnterColor", &TCuteButton::MouseEnterColor, &TCuteButton::SetMouseEnterColor,
                    int64_t(clBtnFace), &ColorIdents),
            IntProp(L"MouseLeaveColor", &TCuteButton::MouseLeaveColor, &TCuteButton::SetMouseLeaveColor,
                    int64_t(clBtnFace), &ColorIdents),
            // Before Down: a stored Down only takes on a toggle button.
            BoolProp(L"IsSpeedButton", &TCuteButton::IsSpeedButton, &TCuteButton::SetIsSpeedButton, false),
            BoolProp(L"Down", &TCuteButton::Down, &TCuteButton::SetDown, false),
            EventProp(L"OnMouseEnter", &TCuteButton::OnMouseEnter),
            EventProp(L"OnMouseLeave", &TCuteButton::OnMouseLeave),
        });
    return info;
}

namespace Cutebtn {
// Puts only TCuteButton on the page; RegisterControlSet calls this once together with the other
// units.
void Register() { RegisterComponents(L"QVRN", {&TCuteButton::StaticClassInfo()}); }
}  // namespace Cutebtn

// ---------------------------------------------------------------------------------------
// Construction

TCuteButton::TCuteButton(TComponent* owner) : TCustomPanel(owner) {
    // No child controls; a quick second press is a second click, not a double click.
    SetControlStyle(ControlStyle() & ~(csAcceptsControls | csDoubleClicks));
    // The bevels are set through the panel setters, so the panel's own state matches a non-flat
    // button at rest.
    SetBevelOuter(bvNone);
    SetBevelInner(bvRaised);
    SetHeight(25);
    // This overrides the field's false initializer and matches the published default of true.
    FTabFocusUp = true;
    SetTabStop(true);
    SetWidth(75);
    // Four pixels on each side of the picture, matching the published defaults, while the field
    // initializers hold 0.
    FGrpLeftSpace = 4;
    FGrpRightSpace = 4;
    // The picture is owned by the button, and any change to it repaints.
    FPicture = std::make_unique<TPicture>();
    FPicture->OnChange = [this](TObject*) { Invalidate(); };
    Brush()->OnChange = [this](TObject*) { BrushChanged(); };
}

// Clearing the menu first removes the free notification registered on it. FreeTimer then deletes
// any pending drop-down timer, so its tick cannot reach a destroyed button.
TCuteButton::~TCuteButton() {
    SetDropDownMenu(nullptr);
    FreeTimer();
}

void TCuteButton::BrushChanged() { Invalidate(); }

// ---------------------------------------------------------------------------------------
// Properties

void TCuteButton::SetBevelHighlight(TColor v) {
    // The colour setters skip an unchanged value, which avoids a needless repaint.
    if (v == FBevelHighlightColor) return;
    FBevelHighlightColor = v;
    Invalidate();
}

void TCuteButton::SetBevelShadow(TColor v) {
    if (v == FBevelShadowColor) return;
    FBevelShadowColor = v;
    Invalidate();
}

void TCuteButton::SetDisabledColor(TColor v) {
    if (v == FDisabledColor) return;
    FDisabledColor = v;
    // The disabled colour only shows while the button is disabled, so an enabled button needs no
    // repaint; the CM_ENABLEDCHANGED case in Dispatch repaints it later.
    if (!Enabled()) Invalidate();
}

void TCuteButton::SetUseDisabledColor(bool v) {
    if (v == FUseDisabledColor) return;
    FUseDisabledColor = v;
    if (!Enabled()) Invalidate();
}

void TCuteButton::SetDropDownMenu(TPopupMenu* v) {
    if (v == FDropDownMenu) return;
    // The menu tells the button when it goes, so the button never uses a freed menu.
    if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = v;
    if (v) v->FreeNotification(this);
    Invalidate();
}

void TCuteButton::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    // Only the destruction of the menu held here clears the pointer, so DropDown never touches a
    // freed menu.
    if (operation == TOperation::opRemove && component && component == FDropDownMenu) FDropDownMenu = nullptr;
}

void TCuteButton::SetFlat(bool v) {
    if (v == FFlat) return;
    FFlat = v;
    // Flat only switches the inner bevel, because the outer one follows focus and presses; Paint
    // also uses FFlat to inset the caption by one bevel width instead of two.
    SetBevelInner(v ? bvNone : bvRaised);
}

void TCuteButton::SetLayout(TTextLayout v) {
    if (v == FLayout) return;
    FLayout = v;
    Invalidate();
}

void TCuteButton::SetShowFocusRect(bool v) {
    if (v == FShowFocusRect) return;
    FShowFocusRect = v;
    Invalidate();
}

void TCuteButton::SetMarginX(int v) {
    // For example, SetMarginX(-5) stores -1, which Paint reads as no margin.
    if (v < -1) v = -1;
    if (v == FMarginX) return;
    FMarginX = v;
    Invalidate();
}

void TCuteButton::SetMarginY(int v) {
    // Same clamp as MarginX; Paint applies MarginY only for a top or bottom layout.
    if (v < -1) v = -1;
    if (v == FMarginY) return;
    FMarginY = v;
    Invalidate();
}

void TCuteButton::SetPicture(TPicture* v) {
    // FPicture keeps its identity: v's content goes into the owned object through AssignOrClear,
    // and v itself is never stored.
    AssignOrClear(*FPicture, v);
    Invalidate();
}

void TCuteButton::SetGrpLeftSpace(int v) {
    // There is no equality check here, so every assignment repaints.
    FGrpLeftSpace = v;
    Invalidate();
}

void TCuteButton::SetGrpRightSpace(int v) {
    FGrpRightSpace = v;
    Invalidate();
}

void TCuteButton::SetDefault(bool v) {
    FDefault = v;
    // Without a window there is nothing to notify; CreateWnd copies FDefault into FActive once the
    // window exists.
    if (!HandleAllocated()) return;
    // Every button of the form recomputes whether it answers Enter.
    if (TForm* form = GetParentForm(this))
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(form->ActiveControl())));
}

void TCuteButton::SetDown(bool v) {
    // A plain button ignores the call, so its FDown stays false.
    if (!FIsSpeedButton) return;
    // Going down, by a press or from code or a form file, keeps the bevels the release
    // brings back.
    if (v && !FDown) SaveBevels();
    // Going up leaves the outer bevel raised and the inner one lowered only briefly: MouseDown
    // follows SetDown(false) with a MouseUp that restores the pair saved when the button went
    // down.
    SetBevelOuter(v ? bvLowered : bvRaised);
    SetBevelInner(bvLowered);
    FDown = v;
}

// ---------------------------------------------------------------------------------------
// Painting

TColor TCuteButton::FaceColor() const { return FUseDisabledColor && !Enabled() ? FDisabledColor : Color(); }

void TCuteButton::PaintFace(TRect& r) {
    TCanvas* canvas = Canvas();
    // The canvas takes the control's brush first, then its colour and style are overridden for the
    // fill.
    canvas->Brush()->Assign(*Brush());
    const TColor col = FaceColor();
    // The DC may be missing, and then only the canvas brush is set; otherwise text drawn later on
    // this DC keeps the face colour as its background, in transparent mode.
    if (HDC dc = canvas->Handle()) {
        SetBkColor(dc, ColorToRGB(col));
        SetBkMode(dc, TRANSPARENT);
    }
    canvas->Brush()->SetColor(col);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    const int bw = BevelWidth();
    auto bevel = [&](TBevelCut cut) {
        // The first colour goes on the top and left edges, so a lowered bevel puts the shadow
        // there. A cut of bvNone draws nothing and leaves r unchanged.
        if (cut == bvLowered) Frame3D(canvas, r, FBevelShadowColor, FBevelHighlightColor, bw);
        else if (cut == bvRaised) Frame3D(canvas, r, FBevelHighlightColor, FBevelShadowColor, bw);
    };
    // Outer bevel first, then inner: with bw 1 on a 75 by 25 face and both bevels drawn, r ends as
    // (2,2,73,23).
    bevel(BevelOuter());
    bevel(BevelInner());
}

void TCuteButton::DrawCaption(const TRect& r, UINT flags) {
    const UnicodeString caption = Caption();
    DrawEngraved([&](int dx, int dy) {
        // Asked for each copy: the canvas selects the font in its new colour.
        HDC dc = Canvas()->Handle();
        if (!dc) return;
        SetBkMode(dc, TRANSPARENT);
        RECT rc{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
        DrawTextW(dc, caption.c_str(), caption.Length(), &rc, flags);
    });
}

void TCuteButton::DrawEngraved(const std::function<void(int dx, int dy)>& draw) {
    if (Enabled()) return draw(0, 0);
    // The highlight copy lies under the caption itself, wherever the picture moved it.
    TFont* font = Canvas()->Font();
    // The canvas font is left in the shadow colour afterwards; each Paint assigns the control font
    // again before drawing.
    font->SetColor(clBtnHighlight);
    draw(1, 1);
    font->SetColor(clBtnShadow);
    draw(0, 0);
}

TGraphic* TCuteButton::ReadyPicture() const {
    // Transparency is set on the bitmap held by FPicture itself, so the setting stays on the
    // picture after painting.
    TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty()) return nullptr;
    if (auto* bmp = dynamic_cast<TBitmap*>(g)) {
        bmp->SetTransparent(true);
        bmp->SetTransparentMode(tmAuto);
    }
    return g;
}

namespace {

// DT_VCENTER and DT_BOTTOM only take effect together with DT_SINGLELINE, which is always added, so
// a caption never wraps.
UINT TextFlags(TAlignment alignment, TTextLayout layout) {
    UINT h = alignment == taRightJustify ? DT_RIGHT : alignment == taCenter ? DT_CENTER : DT_LEFT;
    UINT v = layout == tlCenter ? DT_VCENTER : layout == tlBottom ? DT_BOTTOM : DT_TOP;
    return h | v | DT_SINGLELINE;
}

}  // namespace

void TCuteButton::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    // PaintFace narrows r, but the caption rectangle t below is computed again from ClientRect
    // with a fixed inset.
    PaintFace(r);
    const int bw = BevelWidth();
    // The inset is one bevel width when flat and two otherwise; for example, bw 1 on 75 by 25
    // gives t = (2,2,73,23).
    const int inset = FFlat ? bw : 2 * bw;
    TRect t = ClientRect();
    t.Left += inset;
    t.Top += inset;
    t.Right -= inset;
    t.Bottom -= inset;
    // MarginX only applies on the side the caption hugs, so a centred caption ignores it; -1 means
    // no margin.
    if (Alignment() == taLeftJustify && FMarginX != -1) t.Left += FMarginX;
    if (Alignment() == taRightJustify && FMarginX != -1) t.Right -= FMarginX;
    if (FLayout == tlTop && FMarginY != -1) t.Top += FMarginY;
    if (FLayout == tlBottom && FMarginY != -1) t.Bottom -= FMarginY;
    // A lowered outer bevel shifts the caption 2 pixels right and down, which gives the pressed
    // look; the right and bottom edges stay where they are.
    if (BevelOuter() == bvLowered) {
        t.Left += 2;
        t.Top += 2;
    }
    const UINT flags = TextFlags(Alignment(), FLayout);
    // The control font is copied before TextWidth, so the caption is measured in the font that
    // draws it.
    canvas->Font()->Assign(*Font());
    if (TGraphic* g = ReadyPicture()) {
        const int tw = canvas->TextWidth(Caption());
        const int gw = g->Width(), gh = g->Height();
        // The picture is centred vertically in t: with t.Top 2, t.Bottom 23 and gh 16, y = 12 - 8
        // = 4.
        const int y = (t.Top + t.Bottom) / 2 - gh / 2;
        switch (Alignment()) {
        case taLeftJustify: {
            // With t.Left 2, both spaces 4 and gw 16, the picture is drawn at x 6 and the caption
            // starts at 26.
            const int x = t.Left + FGrpLeftSpace;
            canvas->Draw(x, y, g);
            t.Left = x + gw + FGrpRightSpace;
            break;
        }
        case taCenter: {
            // t is shifted right by half the picture's width, so picture and caption centre
            // together. With t from 2 to 73, gw 16 and tw 30, t becomes 10 to 81, and x = 10 + 20
            // - 16 + 4 = 18.
            t.Left += gw / 2;
            t.Right += gw / 2;
            const int x = t.Left + (t.Right - t.Left - tw) / 2 - gw + FGrpLeftSpace;
            canvas->Draw(x, y, g);
            t.Left += FGrpRightSpace;
            t.Right += FGrpRightSpace;
            break;
        }
        case taRightJustify: {
            // The picture sits just left of the right-justified caption; the whole rectangle then
            // moves right by GrpRightSpace, and the caption moves with it.
            const int x = t.Right - tw - gw + FGrpLeftSpace;
            canvas->Draw(x, y, g);
            t.Left += FGrpRightSpace;
            t.Right += FGrpRightSpace;
            break;
        }
        }
    }
    DrawCaption(t, flags);
    // The focus rectangle is drawn inside the final caption rectangle, so it moves with the
    // picture offsets.
    if (FShowFocusRect && Focused()) canvas->DrawFocusRect(Rect(t.Left + 2, t.Top + 2, t.Right - 2, t.Bottom - 2));
}

// ---------------------------------------------------------------------------------------
// Focus, default and cancel

void TCuteButton::CreateWnd() {
    inherited::CreateWnd();
    // A new window starts answering Enter when Default is set; CM_FOCUSCHANGED adjusts this later.
    FActive = FDefault;
}

void TCuteButton::DoEnter() {
    // With TabFocusUp the focused button shows a raised outer bevel, and DoExit drops it back to
    // none.
    if (FTabFocusUp) SetBevelOuter(bvRaised);
    inherited::DoEnter();
}

void TCuteButton::DoExit() {
    // The inherited exit handling may free the button; when alive has expired, the method stops
    // before touching its bevels.
    const std::weak_ptr<void> alive = Alive();
    inherited::DoExit();
    if (alive.expired()) return;
    SetBevelOuter(bvNone);
}

void TCuteButton::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case CM_DIALOGKEY: {
        // Enter counts only while FActive and Escape only with Cancel set; with Shift, Ctrl or Alt
        // held, the key passes on. A Result of 1 tells the form that the key was used.
        const bool enter = m.WParam == VK_RETURN && FActive;
        const bool escape = m.WParam == VK_ESCAPE && FCancel;
        if ((enter || escape) && !(KeyDataToShiftState(m.LParam) & (ssShift | ssCtrl | ssAlt)) && CanFocus()) {
            m.Result = 1;
            Click();
            return;
        }
        break;
    }
    case CM_DIALOGCHAR:
        // The accelerator needs an enabled button with a visible parent, and it goes through
        // PressByKey, so it may drop the menu instead of clicking.
        if (vclutil::IsAccel(static_cast<wchar_t>(m.WParam), Caption()) && Enabled() && Parent() &&
            Parent()->Visible()) {
            m.Result = 1;
            PressByKey();
            return;
        }
        break;
    case CM_FOCUSCHANGED: {
        auto* sender = reinterpret_cast<TControl*>(m.LParam);
        // LParam carries the control that now has the focus; while a TButton has it, that button
        // takes Enter and this one stops answering.
        FActive = dynamic_cast<TButton*>(sender) ? false : FDefault;
        break;
    }
    case CM_ENABLEDCHANGED: {
        // FaceColor and the engraved caption depend on Enabled, so the button repaints after the
        // inherited handling, but only if guard.Alive() still holds.
        const THandlerGuard guard(this);
        inherited::Dispatch(m);
        if (guard.Alive()) Invalidate();
        return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
        // Messages that name another control only get the inherited handling; a null LParam or
        // this button means the mouse crossed this button.
        const bool mine = reinterpret_cast<TControl*>(m.LParam) == this || !m.LParam;
        const THandlerGuard guard(this);
        inherited::Dispatch(m);
        if (!mine || !guard.Alive()) return;
        POINT p{};
        // The message carries no position, so the cursor position is read now and converted to
        // client pixels.
        GetCursorPos(&p);
        const TPoint c = ScreenToClient(TPoint{p.x, p.y});
        if (m.Msg == CM_MOUSEENTER)
            MouseEnter(Cutebtn::GetShiftState(), c.X, c.Y);
        else
            MouseLeave(Cutebtn::GetShiftState(), c.X, c.Y);
        return;
    }
    default:
        break;
    }
    inherited::Dispatch(m);
}

// ---------------------------------------------------------------------------------------
// Keyboard

void TCuteButton::PressByKey() {
    const std::weak_ptr<void> alive = Alive();
    SetBevelOuter(bvLowered);
    // A menu with no delay drops at once; when a delay is set, the key press clicks instead of
    // arming a timer.
    if (FDropDownMenu && FDropDownDelay == 0)
        DropDown();
    else
        Click();
    // The outer bevel returns to its resting look, not to a saved pair.
    if (!alive.expired()) SetBevelOuter(RestingOuter());
}

void TCuteButton::KeyDown(WORD& key, TShiftState shift) {
    const std::weak_ptr<void> alive = Alive();
    inherited::KeyDown(key, shift);
    // It stops here if a handler zeroed the key, if the button is disabled, or if it was freed.
    if (alive.expired() || !Enabled() || key == 0) return;
    if (key == VK_SPACE) {
        // Space only lowers the bevel, and the click comes on release in KeyUp; with a menu, the
        // drop-down starts on the press, and FDropByKey makes DropDown replay a Space KeyUp
        // afterwards.
        FSpaceDown = true;
        SetBevelOuter(bvLowered);
        if (FDropDownMenu) {
            FDropByKey = true;
            DoDropDown();
        }
    } else if (key == VK_RETURN) {
        // Enter acts on the press, not the release.
        PressByKey();
    } else if (FSpaceDown) {
        // Another key cancels the Space press: its release will not click.
        FSpaceDown = false;
        SetBevelOuter(RestingOuter());
    }
}

void TCuteButton::KeyUp(WORD& key, TShiftState shift) {
    const std::weak_ptr<void> alive = Alive();
    inherited::KeyUp(key, shift);
    if (alive.expired()) return;
    // Any key release cancels a pending delayed drop-down.
    FreeTimer();
    if (FSpaceDown && key == VK_SPACE) {
        FSpaceDown = false;
        // Click may free the button, so the bevel is restored only if it still exists.
        Click();
        if (!alive.expired()) SetBevelOuter(RestingOuter());
    }
}

// ---------------------------------------------------------------------------------------
// Mouse

void TCuteButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    const std::weak_ptr<void> alive = Alive();
    // A button that cannot take the focus (on no form, a hidden or a disabled one) is
    // pressed all the same.
    if (Showing() && CanFocus() && !Focused()) SetFocus();
    if (alive.expired()) return;
    // A plain button saves its bevels and lowers the outer one; a toggle flips Down, and releasing
    // a down toggle runs MouseUp at once, so the pair saved on going down comes back.
    if (button == mbLeft) {
        if (!FIsSpeedButton) {
            SaveBevels();
            SetBevelOuter(bvLowered);
        } else if (!FDown) {
            SetDown(true);
        } else {
            SetDown(false);
            MouseUp(button, shift, x, y);
            if (alive.expired()) return;
        }
    }
    // The inherited MouseDown runs after the bevel change, so its handlers see the pressed look.
    inherited::MouseDown(button, shift, x, y);
    if (alive.expired()) return;
    // DoDropDown either drops the menu now or arms the timer; FDropByKey false makes DropDown
    // replay a left MouseUp afterwards.
    if (button == mbLeft && FDropDownMenu) {
        FDropByKey = false;
        DoDropDown();
    }
}

void TCuteButton::SaveBevels() {
    FBevelInnerTmp = BevelInner();
    FBevelOuterTmp = BevelOuter();
    FBevelsSaved = true;
}

void TCuteButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    const std::weak_ptr<void> alive = Alive();
    // A toggle that is down keeps its lowered bevels on release.
    if (button == mbLeft && !(FIsSpeedButton && FDown)) {
        // The inside test uses client pixels from 0 to ClientWidth-1. The bevels also come back
        // outside the button when TabFocusUp is set and the button is its form's active control.
        const bool inside = x >= 0 && y >= 0 && x < ClientWidth() && y < ClientHeight();
        TForm* form = GetParentForm(this);
        const bool active = form && form->ActiveControl() == this;
        // Only a pair that a press saved comes back, once: the release that ends a
        // drop-down by Enter or the accelerator finds none and leaves the bevels alone.
        const bool saved = FBevelsSaved;
        FBevelsSaved = false;
        if (saved && (inside || (FTabFocusUp && active))) {
            SetBevelInner(FBevelInnerTmp);
            SetBevelOuter(FBevelOuterTmp);
        }
    }
    inherited::MouseUp(button, shift, x, y);
    if (alive.expired()) return;
    // A release cancels any pending drop-down delay and releases the mouse capture; the MouseUp
    // that DropDown replays after the menu closes runs this too.
    FreeTimer();
    ReleaseMouseCapture();
}

void TCuteButton::MouseEnter(TShiftState shift, int x, int y) {
    // The class library has no dragging of controls, so the owner form's active control
    // is never being dragged here.
    const std::weak_ptr<void> alive = Alive();
    if (OnMouseEnter) OnMouseEnter(this, shift, x, y);
    if (alive.expired()) return;
    // The mouse colour replaces Color itself, so FaceColor shows it; leaving sets MouseLeaveColor,
    // not the colour the button had before.
    if (FUseMouseColor) SetColor(FMouseEnterColor);
}

void TCuteButton::MouseLeave(TShiftState shift, int x, int y) {
    const std::weak_ptr<void> alive = Alive();
    if (OnMouseLeave) OnMouseLeave(this, shift, x, y);
    if (alive.expired()) return;
    // Leaving drops the outer bevel to none, even from lowered, unless the button is focused and
    // TabFocusUp keeps it raised.
    if (!(Focused() && FTabFocusUp)) SetBevelOuter(bvNone);
    if (FUseMouseColor) SetColor(FMouseLeaveColor);
}

void TCuteButton::ReleaseMouseCapture() {
    // The class library's capture control is tried first; raw Win32 capture is released only when
    // this window holds it.
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    else if (HandleAllocated() && GetCapture() == WindowHandle())
        ReleaseCapture();
}

// ---------------------------------------------------------------------------------------
// Drop-down

void TCuteButton::FreeTimer() {
    // FTimer is cleared before the delete, so code run while the timer is destroyed finds no
    // pending drop-down.
    if (!FTimer) return;
    TCuteButtonTimer* timer = FTimer;
    FTimer = nullptr;
    delete timer;
}

void TCuteButton::DoDropDown() {
    // A delay under 1 ms, zero or negative, drops the menu at once. A press while a timer is
    // pending is ignored; the timer is not restarted.
    if (FDropDownDelay < 1) {
        DropDown();
        return;
    }
    if (FTimer) return;
    // The button is the timer's owner and is also recorded in FCuteButton for the tick handler.
    auto* timer = new TCuteButtonTimer(this);
    timer->FCuteButton = this;
    FTimer = timer;
    timer->SetInterval(static_cast<unsigned>(FDropDownDelay));
    timer->OnTimer = [this](TObject* sender) { FTimerTimer(sender); };
    timer->SetEnabled(true);
}

void TCuteButton::FTimerTimer(TObject* sender) {
    // One tick only: the timer goes at once (the class library's timer allows it).
    auto* timer = dynamic_cast<TCuteButtonTimer*>(sender);
    // The button is found through the timer's FCuteButton, and FTimer is cleared only while it
    // still names this timer.
    TCuteButton* button = timer ? timer->FCuteButton : this;
    if (button->FTimer == timer) button->FTimer = nullptr;
    delete timer;
    // A drop-down started by a key always opens; one started by the mouse opens only while the
    // button still holds the mouse capture.
    if (button->FDropByKey) {
        button->DropDown();
    } else if (GetCaptureControl() == button) {
        const std::weak_ptr<void> alive = button->Alive();
        button->DropDown();
        if (!alive.expired()) button->ReleaseMouseCapture();
    }
}

void TCuteButton::DropDown() {
    if (!FDropDownMenu) return;
    const std::weak_ptr<void> alive = Alive();
    // The screen point of the button's bottom-left corner is taken before any messages are pumped.
    const TPoint p = ClientToScreen(TPoint{0, Height()});
    FDroppedDown = true;
    // Whatever happens in the pumped messages or the menu's own loop, a button that
    // still exists does not stay in the dropped-down state.
    struct Reset {
        TCuteButton* self;
        const std::weak_ptr<void>& alive;
        ~Reset() {
            if (!alive.expired()) self->FDroppedDown = false;
        }
    } reset{this, alive};
    // The pumped messages may free the button or clear the menu, hence the checks that follow.
    Application->ProcessMessages();
    if (alive.expired() || !FDropDownMenu) return;
    FDropDownMenu->Popup(p.X, p.Y);
    if (alive.expired()) return;
    // The menu took the release, so it is replayed here. The Space KeyUp reaches Click while
    // FDroppedDown is still true, which only clears the flag, so no OnClick fires; the mouse path
    // restores the bevels saved by the press, with (0,0) counting as inside.
    if (FDropByKey) {
        WORD key = VK_SPACE;
        KeyUp(key, 0);
    } else {
        MouseUp(mbLeft, 0, 0, 0);
    }
}

void TCuteButton::Click() {
    // One click that arrives during a drop-down is swallowed and clears the flag.
    if (FDroppedDown) {
        FDroppedDown = false;
        return;
    }
    // Without EgnoreContClick the normal click path runs, handler included.
    if (!FEgnoreContClick) {
        inherited::Click();
        return;
    }
    // The handler runs detached: clicks that queue up meanwhile reach a button without
    // one and are lost. The handler comes back on every way out, unless the button went.
    const std::weak_ptr<void> alive = Alive();
    TNotifyEvent handler = std::move(OnClick);
    OnClick = nullptr;
    // The guard puts the handler back only while OnClick is still empty, so a handler assigned
    // during the click is kept.
    struct Restore {
        TCuteButton* self;
        const std::weak_ptr<void>& alive;
        TNotifyEvent& handler;
        ~Restore() {
            if (!alive.expired() && !self->OnClick) self->OnClick = std::move(handler);
        }
    } restore{this, alive, handler};
    // The inherited click runs while OnClick is empty; the saved handler is then called by hand.
    inherited::Click();
    if (alive.expired() || !handler) return;
    handler(this);
    if (alive.expired()) return;
    // Messages are pumped before the guard puts the handler back, which is how queued clicks reach
    // a button without a handler.
    Application->ProcessMessages();
}
