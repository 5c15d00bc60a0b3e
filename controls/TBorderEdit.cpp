/*
 * A bordered text field that paints its stored text itself and edits it in a hidden, borderless
 * TEdit child. Gaining the focus loads the stored text into the child, sizes it to one line inside
 * the border, then shows and focuses it. Losing the focus hides the child and takes its text back,
 * so the child's visibility decides which of the two texts Text reads and writes. While not
 * editing, Paint draws the text (through OnDispStr, or a placeholder when blank) or, with
 * ColSeparateDraw, one character per column cell, with the Tborderedit functions doing the
 * geometry. The TabStop property is held aside while editing, because the control takes itself off
 * the tab order then.
 */
#include "TBorderEdit.h"

#include "GdiObjects.h"

#include <cstdint>

namespace Tborderedit {

// Splits width pixels into count columns: each takes width / count, the first width % count take
// one more, and the last ends at width - 1. Neighbouring cells share a boundary, where the
// separator is drawn. Example: width 10, count 3 and a text of 5 characters give cells 0-4, 4-7
// and 7-9 holding characters 3, 4 and 5 (1-based). With 2 characters the first cell is empty. A
// width below count gives fewer cells, because the loop stops once d reaches width.
std::vector<TCell> Cells(int width, int count, int textLength) {
    std::vector<TCell> cells;
    // A zero or negative count or width gives no cells at all.
    if (count <= 0 || width <= 0) return cells;
    const int q = width / count, r = width % count;
    int d = 0;
    for (int i = 0; i < count && d < width; ++i) {
        TCell cell;
        cell.Left = d;
        if (i < count - 1) {
            cell.Right = d + q + (i < r ? 1 : 0);
            cell.Separator = true;
        } else {
            cell.Right = width - 1;
        }
        // Characters fill the cells from the right; the first ones drop out when too many.
        const int64_t fromRight = int64_t{count} - i;
        if (fromRight <= textLength) cell.Char = static_cast<int>(textLength - fromRight + 1);
        cells.push_back(cell);
        d = cell.Right;
    }
    return cells;
}

// Centres the character in the cell horizontally, or puts it at the left edge when it does not
// fit. Vertically it sits one pixel above centre, or at 0 when taller than height. Example: cell
// 4-7, character 2×14, height 20: spare 1 gives x 4, and y is (20-14)/2-1 = 2.
TPoint CellCharPos(const TCell& cell, TSize ch, int height) {
    const int spare = cell.Right - cell.Left - ch.cx;
    return TPoint{spare > 0 ? cell.Left + spare / 2 : cell.Left, height - ch.cy > 0 ? (height - ch.cy) / 2 - 1 : 0};
}

// The placeholder replaces the text only when NoCaptionDraw is on and the displayed text is blank
// after trimming. Placeholder tells Paint to switch to NoCaptionFont.
TShownText ShownText(const UnicodeString& display, bool noCaptionDraw, const UnicodeString& noCaption) {
    if (noCaptionDraw && display.Trim().IsEmpty()) return {noCaption, true};
    return {display, false};
}

// The left edge is one pixel past the border and the right edge at its inner side. The top centres
// a line of height th (height 21, th 15: top 3), and the bottom is one pixel above the control's.
TRect TextRect(int width, int height, int th, bool border) {
    const int bd = border ? 1 : 0;
    return Rect(bd + 1, (height - th) / 2, width - bd, height - 1);
}

UINT TextFlags(TAlignment alignment) {
    // The text as it is: an ampersand is a character, as it is in the inner edit.
    UINT flags = DT_EXPANDTABS | DT_VCENTER | DT_NOPREFIX;
    if (alignment == taRightJustify) flags |= DT_RIGHT;
    else if (alignment == taCenter) flags |= DT_CENTER;
    return flags;
}

// The inner edit gets one line of height t, centred vertically, with top clamped to 0 when t
// exceeds height. It starts one pixel inside the border; with a border and width 100 it spans x 2
// to 99.
TRect InnerEditBounds(int width, int height, int t, bool border) {
    const int bd = border ? 1 : 0;
    const int top = (height - t) / 2 < 0 ? 0 : (height - t) / 2;
    return Rect(bd + 1, top, bd + 1 + width - 2 * bd - 1, top + t);
}

void Register() { RegisterComponents(L"QVRN", {&TBorderEdit::StaticClassInfo()}); }

}  // namespace Tborderedit

namespace {

// An event that the inner edit keeps and fires, published on the control.
template <class F, class M>
TPropInfo InnerEditEvent(const wchar_t* name, F M::*member) {
    // Reading wraps the inner edit's handler in a TValue. Writing accepts only a handler of
    // exactly type F and throws EPropertyError otherwise, so the edit never holds a mismatched
    // handler.
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Method;
    p.HandlerType = &typeid(F);
    p.Get = [member](const TObject* o) { return TValue(std::any(static_cast<const TBorderEdit*>(o)->Edit()->*member)); };
    p.Set = [member](TObject* o, const TValue& v) {
        const auto& handler = std::get<std::any>(v);
        if (const F* f = std::any_cast<F>(&handler))
            static_cast<TBorderEdit*>(o)->Edit()->*member = *f;
        else
            throw EPropertyError(L"Event handler of the wrong type");
    };
    p.Default = TValue(std::any());
    return p;
}

const wchar_t kSample[] = L"剛";  // a full-width character gives the line height

}  // namespace

// OnChange, OnKeyDown and OnKeyPress live on the inner edit and are reached through it. TabStop
// goes through UserTabStop so that a value set during editing survives.
const TClassInfo& TBorderEdit::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBorderEdit, TCustomControl>(
        L"TBorderEdit",
        {
            StrProp(L"Text", &TBorderEdit::GetText, &TBorderEdit::SetText, UnicodeString()),
            IntProp(L"SelLength", &TBorderEdit::SelLength, &TBorderEdit::SetSelLength, 0),
            EnumProp(L"ImeMode", &TBorderEdit::ImeMode, &TBorderEdit::SetImeMode, ImeModeIdents,
                     std::optional(imDontCare)),
            BoolProp(L"BorderDraw", &TBorderEdit::BorderDraw, &TBorderEdit::SetBorderDraw, false),
            EnumProp(L"Alignment", &TBorderEdit::Alignment, &TBorderEdit::SetAlignment, AlignmentIdents,
                     std::optional(taLeftJustify)),
            BoolProp(L"ColSeparateDraw", &TBorderEdit::ColSeparateDraw, &TBorderEdit::SetColSeparateDraw, false),
            IntProp(L"ColSeparateNum", &TBorderEdit::ColSeparateNum, &TBorderEdit::SetColSeparateNum, 7),
            ObjectProp(L"ColPen", &TBorderEdit::ColPen),
            ObjectProp(L"Pen", &TBorderEdit::Pen),
            ObjectProp(L"NoCaptionPen", &TBorderEdit::NoCaptionPen),
            ObjectProp(L"NoCaptionFont", &TBorderEdit::NoCaptionFont),
            StrProp(L"NoCaption", &TBorderEdit::NoCaption, &TBorderEdit::SetNoCaption, UnicodeString()),
            BoolProp(L"NoCaptionDraw", &TBorderEdit::NoCaptionDraw, &TBorderEdit::SetNoCaptionDraw, false),
            IntProp(L"BorderColor", &TBorderEdit::BorderColor, &TBorderEdit::SetBorderColor, clBlack, &ColorIdents),
            InnerEditEvent(L"OnChange", &TEdit::OnChange),
            InnerEditEvent(L"OnKeyDown", &TEdit::OnKeyDown),
            InnerEditEvent(L"OnKeyPress", &TEdit::OnKeyPress),
            EventProp(L"OnDispStr", &TBorderEdit::OnDispStr),
            EventProp(L"OnDblClick", &TBorderEdit::OnDblClick),
            // The user's value, also while editing turns the live one off.
            BoolProp(L"TabStop", &TBorderEdit::UserTabStop, &TBorderEdit::SetUserTabStop, true),
            Publish(L"ParentBiDiMode"),
            Publish(L"ParentShowHint"),
            Publish(L"PopupMenu"),
            Publish(L"DragCursor"),
            Publish(L"DragKind"),
            Publish(L"DragMode"),
        });
    return info;
}

TBorderEdit::TBorderEdit(TComponent* owner)
    : TCustomControl(owner),
      colPen_(std::make_unique<TPen>()),
      pen_(std::make_unique<TPen>()),
      noCaptionPen_(std::make_unique<TPen>()),
      noCaptionFont_(std::make_unique<TFont>()) {
    // The inner edit starts hidden and 1×1 and is sized and shown only in DoEnter. Its double
    // click is passed on as the control's own OnDblClick.
    edit_ = new TEdit(this);
    edit_->SetParent(this);
    edit_->SetBorderStyle(bsNone);
    edit_->SetBounds(0, 0, 1, 1);
    edit_->SetColor(Color());
    edit_->SetVisible(false);
    edit_->OnDblClick = [this](TObject* s) { EditDblClick(s); };
    tabStop_ = true;
    // A change to any of the pens or to the placeholder font repaints the control.
    colPen_->OnChange = [this](TObject* s) { PenChanged(s); };
    pen_->OnChange = [this](TObject* s) { PenChanged(s); };
    // The placeholder pen is dotted and, like the placeholder font, gets a colour of its own.
    noCaptionPen_->SetColor(static_cast<TColor>(0xC0DCC0));
    noCaptionPen_->SetStyle(psDot);
    noCaptionPen_->OnChange = [this](TObject* s) { PenChanged(s); };
    noCaptionFont_->SetColor(static_cast<TColor>(0xC0DCC0));
    noCaptionFont_->OnChange = [this](TObject* s) { FontChanged(s); };
}

TBorderEdit::~TBorderEdit() {
    // The inner edit goes first, while the pens and fonts it may reach still exist.
    DestroyComponents();
}

// Editing means the inner edit is visible: DoEnter shows it and DoExit hides it.
bool TBorderEdit::Editing() const { return edit_ && edit_->Visible(); }

// While editing this is the live text of the inner edit; otherwise it is the stored text, which
// DoExit refreshes from the edit.
UnicodeString TBorderEdit::GetText() const { return Editing() ? edit_->Text() : stored_; }

// While editing only the inner edit changes; stored_ takes the value when the focus leaves.
void TBorderEdit::SetText(const UnicodeString& v) {
    if (Editing()) {
        edit_->SetText(v);
        return;
    }
    stored_ = v;
    Refresh();
}

// While editing, the control's own TabStop is off, so the user's value is the one DoEnter saved
// and DoExit restores.
bool TBorderEdit::UserTabStop() const { return Editing() ? savedTabStop_ : TabStop(); }

void TBorderEdit::SetUserTabStop(bool v) {
    if (Editing())
        savedTabStop_ = v;
    else
        SetTabStop(v);
}

bool TBorderEdit::CanUndo() const { return Editing() && edit_->CanUndo(); }
// Outside editing the selection length reads 0, while the setter always writes to the inner edit.
int TBorderEdit::SelLength() const { return Editing() ? edit_->SelLength() : 0; }
void TBorderEdit::SetSelLength(int v) { edit_->SetSelLength(v); }
TImeMode TBorderEdit::ImeMode() const { return edit_->ImeMode(); }
void TBorderEdit::SetImeMode(TImeMode v) { edit_->SetImeMode(v); }

void TBorderEdit::SetBorderDraw(bool v) {
    borderDraw_ = v;
    Refresh();
}

void TBorderEdit::SetAlignment(TAlignment v) {
    alignment_ = v;
    Refresh();
}

void TBorderEdit::SetColSeparateDraw(bool v) {
    colSeparateDraw_ = v;
    Refresh();
}

void TBorderEdit::SetColSeparateNum(int v) {
    colSeparateNum_ = v;
    Refresh();
}

void TBorderEdit::SetColPen(TPen* v) {
    if (v) colPen_->Assign(*v);
    Refresh();
}

void TBorderEdit::SetPen(TPen* v) {
    if (v) pen_->Assign(*v);
    Refresh();
}

void TBorderEdit::SetNoCaptionPen(TPen* v) {
    if (v) noCaptionPen_->Assign(*v);
    Refresh();
}

void TBorderEdit::SetNoCaptionFont(TFont* v) {
    if (v) noCaptionFont_->Assign(*v);
    Refresh();
}

void TBorderEdit::SetNoCaption(const UnicodeString& v) {
    noCaption_ = v;
    Refresh();
}

void TBorderEdit::SetBorderColor(TColor v) {
    borderColor_ = v;
    Refresh();
}

// NoCaptionFont is separate from Font, so it must be scaled here along with the control.
void TBorderEdit::ScaleControl(int m, int d) {
    inherited::ScaleControl(m, d);
    noCaptionFont_->ScaleBy(m, d);
}

void TBorderEdit::PenChanged(TObject*) { Refresh(); }
void TBorderEdit::FontChanged(TObject*) { Refresh(); }

void TBorderEdit::EditDblClick(TObject*) {
    if (OnDblClick) OnDblClick(this);
}

// OnDispStr may rewrite a copy of the stored text for display; stored_ itself is unchanged.
UnicodeString TBorderEdit::GetDispStr() {
    String s = stored_;
    if (OnDispStr) OnDispStr(this, s);
    return s;
}

int TBorderEdit::LineHeight() { return Canvas()->TextHeight(kSample); }

void TBorderEdit::Paint() {
    const UnicodeString s = GetDispStr();
    // Everything goes into the context the paint was given (screen, buffer or print).
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Pen()->Assign(*pen_);
    // While editing, the inner edit shows the text, so only the border is drawn, with a clear
    // brush that leaves the background alone.
    if (Editing()) {
        if (borderDraw_) {
            c->Pen()->SetStyle(psSolid);
            c->Pen()->SetColor(borderColor_);
            c->Brush()->SetColor(Color());
            c->Brush()->SetStyle(bsClear);
            c->Rectangle(0, 0, w, h);
        }
        return;
    }
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    // Rectangle fills its inside with the solid brush, so both branches paint the background.
    if (borderDraw_) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(borderColor_);
        c->Rectangle(0, 0, w, h);
    } else {
        c->FillRect(Rect(0, 0, w, h));
    }
    c->Font()->Assign(*Font());
    if (colSeparateDraw_) return PaintCells(c, s);

    const auto shown = Tborderedit::ShownText(s, noCaptionDraw_, noCaption_);
    if (shown.Placeholder) c->Font()->Assign(*noCaptionFont_);
    const TRect r = Tborderedit::TextRect(w, h, c->TextHeight(kSample), borderDraw_);
    // SaveDC and RestoreDC put back the font and colours the canvas had selected before the direct
    // DrawTextW call.
    HDC dc = c->Handle();
    if (!dc) return;
    const int saved = SaveDC(dc);
    SelectObject(dc, c->Font()->Handle());
    SetTextColor(dc, ColorToRGB(c->Font()->Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    SetBkMode(dc, OPAQUE);
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    DrawTextW(dc, shown.Text.c_str(), -1, &rc, Tborderedit::TextFlags(alignment_));
    RestoreDC(dc, saved);
}

// Each separator is drawn at the shared cell boundary over the full height. Each character is
// clipped to its cell so a wide glyph does not paint into the next one.
void TBorderEdit::PaintCells(TCanvas* c, const UnicodeString& s) {
    c->Pen()->Assign(*colPen_);
    c->Brush()->SetStyle(bsClear);
    const int h = Height();
    for (const Tborderedit::TCell& cell : Tborderedit::Cells(Width(), colSeparateNum_, s.Length())) {
        if (cell.Separator) {
            c->MoveTo(cell.Right, 0);
            c->LineTo(cell.Right, h - 1);
        }
        if (cell.Char) {
            const UnicodeString ch(s[cell.Char]);
            const TPoint at = Tborderedit::CellCharPos(cell, c->TextExtent(ch), h);
            c->TextRect(Rect(cell.Left, 0, cell.Right - 1, h - 1), at.X, at.Y, ch);
        }
    }
}

void TBorderEdit::Click() {
    // The click handler may free the control; the guard keeps SetFocus, which starts DoEnter, from
    // running on a freed object.
    const THandlerGuard guard(this);
    inherited::Click();
    if (guard.Alive()) SetFocus();
}

// An edit window takes its alignment only when it is made: the inner edit's own
// Alignment makes its window again when the value changes.
void TBorderEdit::SetEditAlignStyle() { edit_->SetAlignment(alignment_); }

// The focus counts as held when it is on the control or on its inner edit.
bool TBorderEdit::HoldsFocus() const {
    const HWND focus = GetFocus();
    return focus && (focus == WindowHandle() || focus == edit_->WindowHandle());
}

void TBorderEdit::DoEnter() {
    const std::weak_ptr<void> alive = Alive();
    // Loading the stored text into the edit is no change of the user's.
    TNotifyEvent change = std::move(edit_->OnChange);
    edit_->OnChange = nullptr;
    try {
        // The fonts are set before OnEnter runs, so handlers and LineHeight measure with the
        // control's font.
        edit_->Font()->Assign(*Font());
        Canvas()->Font()->Assign(*Font());
        inherited::DoEnter();
        if (alive.expired()) return;  // OnEnter freed this control
        // OnEnter moved the focus on: the exit has run, the entry does not go on.
        if (!HoldsFocus()) {
            edit_->OnChange = std::move(change);
            return;
        }
        // Only a focus that is still held goes on to show the edit: alignment (which may re-create
        // the edit window), colour, stored text and one-line bounds, then the focus moves into the
        // edit.
        SetEditAlignStyle();
        if (alive.expired()) return;  // freed by a handler run as the inner edit was re-created
        edit_->SetColor(Color());
        edit_->SetText(stored_);
        const TRect b = Tborderedit::InnerEditBounds(Width(), Height(), LineHeight() + 2, borderDraw_);
        edit_->SetBounds(b.Left, b.Top, b.Width(), b.Height());
        Invalidate();
        edit_->Show();
        edit_->SetFocus();
        // The control leaves the tab order while the inner edit holds the focus, and the user's
        // value is kept for DoExit.
        savedTabStop_ = TabStop();
        SetTabStop(false);
    } catch (...) {
        // OnChange is given back on every path that leaves the control alive, including a thrown
        // exception.
        edit_->OnChange = std::move(change);
        throw;
    }
    edit_->OnChange = std::move(change);
}

void TBorderEdit::DoExit() {
    // An entry that ended before the inner edit was shown has nothing to take back.
    if (Editing()) {
        // Hide comes first so Editing turns false; then stored_ takes the edited text, which Text
        // reads from then on.
        edit_->Hide();
        stored_ = edit_->Text();
        SetTabStop(savedTabStop_);
    }
    inherited::DoExit();
}
