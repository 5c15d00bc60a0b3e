// Panel, radio group, timer, image, shape and bevel.
#include "ExtCtrls.h"

#include "GdiObjects.h"

#include <algorithm>
#include <cmath>

// Each map pairs the enum values with the identifiers the EnumProp properties at the end of this
// file use for them; the last string names the enum type. Entries must stay in step with the enums
// declared in the header.
const TIdentMap ShapeTypeIdents{{{L"stRectangle", stRectangle},
                                 {L"stSquare", stSquare},
                                 {L"stRoundRect", stRoundRect},
                                 {L"stRoundSquare", stRoundSquare},
                                 {L"stEllipse", stEllipse},
                                 {L"stCircle", stCircle}}, L"TShapeType"};
const TIdentMap BevelShapeIdents{{{L"bsBox", bsBox},
                                  {L"bsFrame", bsFrame},
                                  {L"bsTopLine", bsTopLine},
                                  {L"bsBottomLine", bsBottomLine},
                                  {L"bsLeftLine", bsLeftLine},
                                  {L"bsRightLine", bsRightLine},
                                  {L"bsSpacer", bsSpacer}}, L"TBevelShape"};
const TIdentMap BevelStyleIdents{{{L"bsLowered", bsLowered}, {L"bsRaised", bsRaised}}, L"TBevelStyle"};

namespace {

// Scales a size given for 96 DPI to the control's DPI with MulDiv, which rounds: 8 becomes 10 at
// 120 DPI and 12 at 144 DPI.
int ScaleToDpi(int value, const TControl* control) { return MulDiv(value, vclutil::ControlDpi(control), 96); }

}  // namespace

// ---------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    width_ = 185;
    height_ = 41;
    color_ = clBtnFace;
    controlStyle_ |= csOpaque | csAcceptsControls;  // Paint covers every pixel
}

// WS_CLIPCHILDREN keeps the background fill in Paint off child windows. WS_EX_CONTROLPARENT lets
// dialog keyboard navigation step into the children. CS_HREDRAW and CS_VREDRAW repaint the whole
// window on resize, so the centred caption and the bevels are redrawn at their new places.
void TCustomPanel::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.Style |= WS_CLIPCHILDREN;
    params.ExStyle |= WS_EX_CONTROLPARENT;
    if (fullRepaint_) params.WindowClassStyle |= CS_HREDRAW | CS_VREDRAW;
    // The client edge is drawn by the system outside the client area, so FrameWidth does not count
    // it.
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// A bevel counts whenever its cut is not bvNone, bvSpace included: border 2 with both bevels of
// width 3 gives 2 + 3 + 3 = 8 on each side.
int TCustomPanel::FrameWidth() const {
    int w = borderWidth_;
    if (bevelOuter_ != bvNone) w += bevelWidth_;
    if (bevelInner_ != bvNone) w += bevelWidth_;
    return w;
}

// Aligned children are laid out in the area left inside the frame: with the defaults (outer bevel
// raised, width 1, no border) a 185x41 area becomes (1,1)-(184,40).
void TCustomPanel::AlignControls(TRect& rect) {
    int w = FrameWidth();
    rect.Left += w;
    rect.Top += w;
    rect.Right -= w;
    rect.Bottom -= w;
    inherited::AlignControls(rect);
}

// FrameWidth depends on the bevels, so the children are realigned before the repaint; the other
// bevel and border setters follow the same steps.
void TCustomPanel::SetBevelInner(TBevelCut v) {
    if (bevelInner_ == v) return;
    bevelInner_ = v;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut v) {
    if (bevelOuter_ == v) return;
    bevelOuter_ = v;
    Realign();
    Invalidate();
}

// Values under 1 become 1, so a bevel whose cut is not bvNone takes at least one pixel.
void TCustomPanel::SetBevelWidth(int v) {
    if (v < 1) v = 1;
    if (bevelWidth_ == v) return;
    bevelWidth_ = v;
    Realign();
    Invalidate();
}

// Negative widths become 0, which draws no border band in Paint.
void TCustomPanel::SetBorderWidth(int v) {
    if (v < 0) v = 0;
    if (borderWidth_ == v) return;
    borderWidth_ = v;
    Realign();
    Invalidate();
}

// Every style other than bsNone is stored as bsSingle. The style becomes an extended window style
// in CreateParams, so an existing window is recreated to apply it.
void TCustomPanel::SetBorderStyle(TFormBorderStyle v) {
    if (v != bsNone) v = bsSingle;
    if (borderStyle_ == v) return;
    borderStyle_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomPanel::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TTextLayout v) {
    if (verticalAlignment_ == v) return;
    verticalAlignment_ = v;
    Invalidate();
}

// The caption is drawn by Paint, so a new text needs a repaint.
void TCustomPanel::SetText(const UnicodeString& v) {
    inherited::SetText(v);
    Invalidate();
}

void TCustomPanel::SetColor(TColor v) {
    inherited::SetColor(v);
    Invalidate();
}

// The same r goes through the outer bevel, the border band and the inner bevel, in that order, and
// then the background fill and the caption use it.
void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas->Handle()) return;
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        // Lowered puts the shadow colour on top and the highlight below; raised swaps them.
        // bvSpace uses the panel colour for both, so it takes room but looks like background.
        TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        if (cut == bvSpace) top = bottom = Color();
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    };
    bevel(bevelOuter_);
    // The border is a flat band in the panel's own colour.
    if (borderWidth_ > 0) Frame3D(canvas, r, Color(), Color(), borderWidth_);
    bevel(bevelInner_);
    HDC dc = canvas->Handle();
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    FillRect(dc, &rc, brush_.Get(Color()));
    UnicodeString caption = Caption();
    // With no caption only the frame and background are drawn.
    if (caption.IsEmpty()) return;
    const TSavedDC saved(dc);
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    // A disabled panel draws its caption in the system gray text colour.
    SetTextColor(dc, Enabled() ? ColorToRGB(Font()->Color()) : GetSysColor(COLOR_GRAYTEXT));
    // Both tables are indexed by the enum values, so their order has to follow the order of
    // TAlignment and TTextLayout.
    static const UINT aligns[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    static const UINT layouts[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
    // DT_VCENTER and DT_BOTTOM have effect only with DT_SINGLELINE; DT_END_ELLIPSIS cuts a caption
    // too wide for the area and ends it with an ellipsis.
    DrawTextW(dc, caption.c_str(), -1, &rc,
              DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS | aligns[alignment_] | layouts[verticalAlignment_]);
}

// ---------------------------------------------------------------------------------------
// TGroupButton, TCustomRadioGroup

TGroupButton::TGroupButton(TCustomRadioGroup* group, int index) : TRadioButton(group), group_(group), index_(index) {
    // The button is a child window of the group, which places it in ArrangeButtons.
    SetParent(group);
}

TGroupButton::~TGroupButton() = default;

// Clicks go to the group only while group_ is set; the group clears group_ before it deletes a
// button.
void TGroupButton::Click() {
    if (group_) group_->ButtonClicked(this);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
    // Outside loading, an index past the end after items are removed falls back to the last item:
    // index 4 with 3 items left becomes 2, and with no items it becomes -1. While loading, Loaded
    // limits it.
    items_->OnChange = [this](TObject*) {
        if (!HasState(csLoading) && itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
        UpdateButtons();
    };
}

// OnChange is cleared first so no list change reaches the group while it is being destroyed. The
// buttons move to a local vector, leaving buttons_ empty while each is deleted with its group_
// cleared.
TCustomRadioGroup::~TCustomRadioGroup() {
    items_->OnChange = nullptr;
    std::vector<TGroupButton*> buttons;
    buttons.swap(buttons_);
    for (TGroupButton* b : buttons) {
        b->group_ = nullptr;
        delete b;
    }
}

void TCustomRadioGroup::UpdateButtons() {
    // Raising updating_ makes ButtonClicked ignore the SetChecked calls below; the catch lowers it
    // again before rethrowing.
    ++updating_;
    try {
        const int count = items_->Count();
        // Surplus buttons come off the end, and group_ is cleared before each delete.
        while (static_cast<int>(buttons_.size()) > count) {
            TGroupButton* b = buttons_.back();
            buttons_.pop_back();
            b->group_ = nullptr;
            delete b;
        }
        // New buttons get the next index and the group's enabled state.
        while (static_cast<int>(buttons_.size()) < count) {
            auto* b = new TGroupButton(this, static_cast<int>(buttons_.size()));
            b->SetEnabled(Enabled());
            buttons_.push_back(b);
        }
        // Every caption and index is rewritten, since the items may have been reordered or
        // replaced.
        for (int i = 0; i < count; ++i) {
            buttons_[static_cast<size_t>(i)]->SetCaption(items_->Get(i));
            buttons_[static_cast<size_t>(i)]->index_ = i;
        }
        // Only the button at itemIndex_ is checked; with -1 all are unchecked.
        for (int i = 0; i < count; ++i) buttons_[static_cast<size_t>(i)]->SetChecked(i == itemIndex_);
    } catch (...) {
        --updating_;
        throw;
    }
    // Tab stops and layout follow once updating_ is back to its previous count.
    --updating_;
    UpdateTabStops();
    ArrangeButtons();
}

// Tab enters the group at the checked button, or at the first while none is checked.
void TCustomRadioGroup::UpdateTabStops() {
    // With itemIndex_ 2 only button 2 is a tab stop; with -1 only button 0 is.
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->SetTabStop(itemIndex_ >= 0 ? static_cast<int>(i) == itemIndex_ : i == 0);
}

// Skipped while loading; Loaded rebuilds and arranges the buttons afterwards. Buttons fill each
// column top to bottom: 5 buttons in 2 columns give 3 rows, buttons 0-2 in column 0 and 3-4 in
// column 1.
void TCustomRadioGroup::ArrangeButtons() {
    if (buttons_.empty() || HasState(csLoading)) return;
    const int count = static_cast<int>(buttons_.size());
    // More columns than buttons are cut to the button count: 4 columns with 3 items lay out as 3.
    const int columns = std::clamp(columns_, 1, count);
    const int perColumn = (count + columns - 1) / columns;
    const int margin = ScaleToDpi(8, this);
    // The top row starts below the group box's caption line.
    const int top = vclutil::FontLineHeight(Font()) + 1;
    const int space = std::max(height_ - top - ScaleToDpi(4, this), 0);
    // The rows share the height left under the caption and the remainder is split above and below:
    // 101 pixels over 3 rows give rows of 33 and an offset of 1.
    const int rowHeight = space / perColumn;
    // Each column takes an equal share of the width after the left margin and 2 scaled pixels;
    // each button is 2 scaled pixels narrower than its column.
    const int columnWidth = std::max((width_ - margin - ScaleToDpi(2, this)) / columns, 0);
    const int offset = (space % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn, row = i % perColumn;
        buttons_[static_cast<size_t>(i)]->SetBounds(margin + column * columnWidth, top + offset + row * rowHeight,
                                                    columnWidth - ScaleToDpi(2, this), rowHeight);
    }
}

// While loading, the items may not be read yet, so the value is stored as given.
void TCustomRadioGroup::SetItemIndex(int v) {
    if (HasState(csLoading)) {
        itemIndex_ = v;  // limited once the items are known (Loaded)
        return;
    }
    // Out-of-range values are limited: 7 with 3 items becomes 2, and -5 becomes -1.
    v = std::clamp(v, -1, items_->Count() - 1);
    if (v == itemIndex_) return;
    // The old button is unchecked under updating_, so the uncheck raises no click.
    if (itemIndex_ >= 0 && itemIndex_ < ButtonCount()) {
        ++updating_;
        buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
        --updating_;
    }
    // A value of -1 only unchecks, tab stop at button 0, and runs no OnClick.
    itemIndex_ = v;
    UpdateTabStops();
    // Checking the button comes back through ButtonClicked, which runs OnClick.
    if (v >= 0) buttons_[static_cast<size_t>(v)]->SetChecked(true);
}

// Checks made by the group itself are ignored; otherwise the index, tab stop and OnClick follow
// the checked button.
void TCustomRadioGroup::ButtonClicked(TGroupButton* button) {
    if (updating_) return;
    itemIndex_ = button->Index();
    UpdateTabStops();
    Click();
}

// Values are kept within 1..16: 0 becomes 1 and 20 becomes 16.
void TCustomRadioGroup::SetColumns(int v) {
    v = std::clamp(v, 1, 16);
    if (columns_ == v) return;
    columns_ = v;
    ArrangeButtons();
}

// Limits the index stored while loading to the loaded items, then builds and arranges the buttons.
void TCustomRadioGroup::Loaded() {
    inherited::Loaded();
    itemIndex_ = std::clamp(itemIndex_, -1, items_->Count() - 1);
    UpdateButtons();
}

// Existing buttons follow the group's state; new ones take it when UpdateButtons makes them.
void TCustomRadioGroup::SetEnabled(bool v) {
    inherited::SetEnabled(v);
    for (TGroupButton* b : buttons_) b->SetEnabled(v);
}

// The size is compared before the inherited call updates width_ and height_; a move alone keeps
// the layout.
void TCustomRadioGroup::SetBounds(int left, int top, int width, int height) {
    bool resized = width != width_ || height != height_;
    inherited::SetBounds(left, top, width, height);
    if (resized) ArrangeButtons();
}

// The layout uses DPI-scaled margins and the font's line height, so a scale or font change lays
// the buttons out again.
void TCustomRadioGroup::ScaleControl(int m, int d) {
    inherited::ScaleControl(m, d);
    ArrangeButtons();
}

void TCustomRadioGroup::FontChanged() {
    inherited::FontChanged();
    ArrangeButtons();
}

// ---------------------------------------------------------------------------------------
// TTimer

namespace {

// Each timer has its own window with a single system timer, so one fixed id is enough; the window
// procedure checks WParam against it.
constexpr UINT_PTR kTimerId = 1;

}  // namespace

// tick_ is shared with the window procedure, which reads the timer through it and finds null once
// the timer is gone.
TTimer::TTimer(TComponent* owner) : TComponent(owner), tick_(std::make_shared<TickState>()) {
    tick_->timer = this;
    // One made by a form file starts in Loaded, with its settings read: most are stored
    // disabled, and need no window (a cost at the program's start) until enabled.
    if (!MadeByReader()) UpdateTimer();
}

// The pointer is cleared first, so a WM_TIMER still handled afterwards finds no timer and runs
// nothing.
TTimer::~TTimer() {
    tick_->timer = nullptr;
    if (!window_) return;
    if (running_) KillTimer(window_, kTimerId);
    if (tick_->ticking > 0) {
        // Freed by its own OnTimer: the window's procedure is still running and goes
        // on after this returns, so the window goes later, from the message queue.
        PostMessageW(window_, WM_CLOSE, 0, 0);
    } else {
        // With no tick running, the window is freed at once.
        DeallocateHWnd(window_);
    }
}

// Every call kills the running timer first, so each call restarts the period. It starts nothing
// while disabled, with interval 0, or while the component is being destroyed or loaded. The window
// is made on the first start and kept while the timer is disabled.
void TTimer::UpdateTimer() {
    if (window_ && running_) KillTimer(window_, kTimerId);
    running_ = false;
    if (!enabled_ || interval_ == 0 || HasState(csDestroying) || HasState(csLoading)) return;
    if (!window_) {
        // A message-only window of its own: ticks arrive wherever the thread pumps.
        window_ = AllocateHWnd([state = tick_](TMessage& m) {
            if (m.Msg != WM_TIMER || m.WParam != kTimerId) return false;  // WM_CLOSE ends the window
            // A handler that frees the timer and then pumps messages lets the window and
            // this procedure go before the tick returns: hold the state on the stack.
            const std::shared_ptr<TickState> tick = state;
            TTimer* timer = tick->timer;
            // The timer was freed: the tick is taken as handled and nothing runs.
            if (!timer) return true;
            // ticking lets the destructor, called from inside the handler, post WM_CLOSE instead
            // of freeing the window at once.
            ++tick->ticking;
            SafeCall(timer, [timer] { timer->Timer(); });
            --tick->ticking;
            return true;
        });
        if (!window_) throw EOSError(L"Cannot create the timer window", GetLastError());
    }
    // SetTimer returns 0 on failure; running_ then stays false and an error is thrown.
    running_ = SetTimer(window_, kTimerId, interval_, nullptr) != 0;
    if (!running_) throw EOSError(L"Not enough timers available", GetLastError());
}

// Setting the current value returns early and keeps the period; any change restarts it.
void TTimer::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned v) {
    if (interval_ == v) return;
    interval_ = v;
    UpdateTimer();
}

// Timers read from a form file start here, with all their settings read.
void TTimer::Loaded() {
    inherited::Loaded();
    UpdateTimer();
}

// A tick already queued when the timer is disabled runs no handler.
void TTimer::Timer() {
    if (!enabled_ || !OnTimer) return;
    // A copy runs: the handler may free this timer, and with it OnTimer.
    const TNotifyEvent handler = OnTimer;
    handler(this);
}

// ---------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {
    width_ = 105;
    height_ = 105;
    // Picture changes resize the control when AutoSize is on and always repaint it.
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

// picture_ is destroyed after this body, so its OnChange is cleared first, keeping PictureChanged
// from running on a destroyed image.
TImage::~TImage() { picture_->OnChange = nullptr; }

// A 32x32 icon measures 48x48 at 144 DPI; a bitmap keeps its pixel size.
TPoint TImage::PictureSize() const {
    int w = picture_->Width(), h = picture_->Height();
    // Icons follow the screen's scale; bitmaps keep their pixels.
    if (dynamic_cast<TIcon*>(picture_->Graphic())) {
        w = ScaleToDpi(w, this);
        h = ScaleToDpi(h, this);
    }
    return TPoint{w, h};
}

// An empty picture, of zero size, leaves the bounds as they are.
void TImage::PictureChanged() {
    const TPoint size = PictureSize();
    if (autoSize_ && size.X > 0 && size.Y > 0) SetBounds(left_, top_, size.X, size.Y);
    Invalidate();
}

// Only switching AutoSize on resizes; switching it off keeps the size. While loading, Loaded does
// the resize.
void TImage::SetAutoSize(bool v) {
    if (autoSize_ == v) return;
    autoSize_ = v;
    if (v && !HasState(csLoading)) PictureChanged();
}

void TImage::SetStretch(bool v) {
    if (stretch_ == v) return;
    stretch_ = v;
    Invalidate();
}

void TImage::SetCenter(bool v) {
    if (center_ == v) return;
    center_ = v;
    Invalidate();
}

void TImage::SetProportional(bool v) {
    if (proportional_ == v) return;
    proportional_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    Invalidate();
}

void TImage::Loaded() {
    inherited::Loaded();
    if (autoSize_) PictureChanged();
}

// Scaling applies with Stretch, or with Proportional alone when the picture is larger than the
// control; a smaller picture under Proportional keeps its natural size. Proportional takes the
// smaller ratio: 200x100 into 100x100 gives scale 0.5 and 100x50, at y = 25 when centred. Stretch
// without Proportional fills the control. A centred picture larger than the control gets negative
// offsets.
TRect TImage::DestRect() const {
    const TPoint size = PictureSize();
    const int pw = size.X, ph = size.Y;
    const int cw = width_, ch = height_;
    int w = pw, h = ph;
    if (pw > 0 && ph > 0 && (stretch_ || (proportional_ && (pw > cw || ph > ch)))) {
        if (proportional_) {
            const double scale = std::min(static_cast<double>(cw) / pw, static_cast<double>(ch) / ph);
            w = static_cast<int>(std::lround(pw * scale));
            h = static_cast<int>(std::lround(ph * scale));
        } else {
            w = cw;
            h = ch;
        }
    }
    const int x = center_ ? (cw - w) / 2 : 0;
    const int y = center_ ? (ch - h) / 2 : 0;
    return Rect(x, y, x + w, y + h);
}

// The bitmap's Transparent flag is set from the control on each paint, then the graphic is drawn
// into DestRect.
void TImage::Paint() {
    TGraphic* graphic = picture_->Graphic();
    if (!graphic || graphic->Empty() || !Canvas()->Handle()) return;
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) bitmap->SetTransparent(transparent_);
    Canvas()->StretchDraw(DestRect(), graphic);
}

// ---------------------------------------------------------------------------------------
// TShape

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    width_ = 65;
    height_ = 65;
    // Pen and brush changes repaint the shape.
    pen_->OnChange = [this](TObject*) { Invalidate(); };
    brush_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
    pen_->OnChange = nullptr;
    brush_->OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
    if (shape_ == v) return;
    shape_ = v;
    Invalidate();
}

// The pen mode gives the raster operation; the background colour fills the gaps of a hatched
// brush.
void TShape::Paint() {
    HDC dc = Canvas()->Handle();
    if (!dc) return;
    const TSavedDC saved(dc);
    SelectObject(dc, pen_->Handle());
    SelectObject(dc, brush_->Handle());
    SetROP2(dc, PenModeToROP2(pen_->Mode()));
    SetBkColor(dc, ColorToRGB(brush_->Color()));
    // The pen is centred on the outline: keep all of it inside the control.
    const int pw = pen_->Width();
    // For a 65x65 control and pen width 3, x = y = 1 and w = h = 63. Widths 0 and 1 both give x =
    // 0 and w = 65.
    int x = pw / 2, y = pw / 2;
    int w = width_ - pw + 1, h = height_ - pw + 1;
    if (pw == 0) {
        --w;
        --h;
    }
    // Square variants use the shorter side, centred: a 100x60 box gives s = 60 and moves x by 20.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        const int s = std::min(w, h);
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        ::Rectangle(dc, x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare: {
        // The corner ellipse is a quarter of the shorter side: 60 gives 15.
        const int r = std::min(w, h) / 4;
        ::RoundRect(dc, x, y, x + w, y + h, r, r);
        break;
    }
    case stEllipse:
    case stCircle:
        ::Ellipse(dc, x, y, x + w, y + h);
        break;
    }
}

// ---------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    width_ = 50;
    height_ = 50;
}

void TBevel::SetShape(TBevelShape v) {
    if (shape_ == v) return;
    shape_ = v;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
    if (style_ == v) return;
    style_ = v;
    Invalidate();
}

// bsSpacer draws nothing. Lowered draws the dark colour first and the light one second; raised
// swaps them.
void TBevel::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas->Handle() || shape_ == bsSpacer) return;
    const TColor dark = clBtnShadow, light = clBtnHighlight;
    const TColor first = style_ == bsLowered ? dark : light;
    const TColor second = style_ == bsLowered ? light : dark;
    TRect r = Rect(0, 0, width_, height_);
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas->Pen()->SetColor(color);
        canvas->Pen()->SetWidth(1);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox:
        // first and second go to Frame3D in the order the panel passes its top and bottom colours.
        Frame3D(canvas, r, first, second, 1);
        break;
    // Two one-pixel rectangles offset by one pixel: the first colour from (0,0) and the second
    // from (1,1), drawn over it, give an etched double line.
    case bsFrame: {
        TRect outer = Rect(0, 0, width_ - 1, height_ - 1);
        Frame3D(canvas, outer, first, first, 1);
        TRect inner = Rect(1, 1, width_, height_);
        Frame3D(canvas, inner, second, second, 1);
        break;
    }
    // In each pair the first colour is the line at the top or left, the second the one below or to
    // the right of it; lines run the full width_ or height_.
    case bsTopLine:
        line(first, 0, 0, width_, 0);
        line(second, 0, 1, width_, 1);
        break;
    case bsBottomLine:
        line(first, 0, height_ - 2, width_, height_ - 2);
        line(second, 0, height_ - 1, width_, height_ - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, height_);
        line(second, 1, 0, 1, height_);
        break;
    case bsRightLine:
        line(first, width_ - 2, 0, width_ - 2, height_);
        line(second, width_ - 1, 0, width_ - 1, height_);
        break;
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Published properties

using namespace vclutil;

// The last argument of each property matches the field's initial value in the header; the two have
// to be changed together.
const TClassInfo& TCustomPanel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomPanel, TCustomControl>(
        L"TCustomPanel",
        {
            Declared(EnumProp(L"Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment, AlignmentIdents,
                              std::optional(taCenter))),
            Declared(EnumProp(L"BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, BevelCutIdents,
                              std::optional(bvNone))),
            Declared(EnumProp(L"BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, BevelCutIdents,
                              std::optional(bvRaised))),
            Declared(IntProp(L"BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1)),
            Declared(EnumProp(L"BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle,
                              ControlBorderStyleIdents, std::optional(bsNone))),
            Declared(IntProp(L"BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0)),
            Declared(BoolProp(L"FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint, true)),
            Declared(EnumProp(L"VerticalAlignment", &TCustomPanel::VerticalAlignment,
                              &TCustomPanel::SetVerticalAlignment, TextLayoutIdents, std::optional(tlCenter))),
        });
    return info;
}

// TPanel lists by name the properties that TCustomPanel declares.
const TClassInfo& TPanel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPanel, TCustomPanel>(
        L"TPanel",
        WithCommonProps({
            Publish(L"Alignment"),
            Publish(L"BevelInner"),
            Publish(L"BevelOuter"),
            Publish(L"BevelWidth"),
            Publish(L"BorderStyle"),
            Publish(L"BorderWidth"),
            Publish(L"FullRepaint"),
            Publish(L"VerticalAlignment"),
        }, true));
    return info;
}

const TClassInfo& TGroupButton::StaticClassInfo() {
    // TGroupButton adds no properties.
    static const TClassInfo info = TClassInfo::Make<TGroupButton, TRadioButton>(L"TGroupButton", {});
    return info;
}

const TClassInfo& TCustomRadioGroup::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomRadioGroup, TCustomGroupBox>(
        L"TCustomRadioGroup",
        {
            Declared(IntProp(L"Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns, 1)),
            Declared(ObjectProp(L"Items", &TCustomRadioGroup::Items)),
            Declared(IntProp(L"ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex, -1)),
        });
    return info;
}

const TClassInfo& TRadioGroup::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TRadioGroup, TCustomRadioGroup>(
        L"TRadioGroup",
        WithCommonProps({
            Publish(L"ParentColor", true),
            Publish(L"Columns"),
            Publish(L"Items"),
            Publish(L"ItemIndex"),
        }, true));
    return info;
}

// TTimer derives from TComponent, not a control, and its three properties are listed directly,
// without WithCommonProps.
const TClassInfo& TTimer::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTimer, TComponent>(
        L"TTimer",
        {
            BoolProp(L"Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true),
            IntProp(L"Interval", &TTimer::Interval, &TTimer::SetInterval, 1000),
            EventProp(L"OnTimer", &TTimer::OnTimer),
        });
    return info;
}

// Picture is an object property with no setter given here.
const TClassInfo& TImage::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TImage, TGraphicControl>(
        L"TImage",
        WithCommonProps({
            BoolProp(L"AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false),
            BoolProp(L"Center", &TImage::Center, &TImage::SetCenter, false),
            ObjectProp(L"Picture", &TImage::Picture),
            BoolProp(L"Proportional", &TImage::Proportional, &TImage::SetProportional, false),
            BoolProp(L"Stretch", &TImage::Stretch, &TImage::SetStretch, false),
            BoolProp(L"Transparent", &TImage::Transparent, &TImage::SetTransparent, false),
        }, false));
    return info;
}

// Brush and Pen are given as object properties, with Shape as an enum read through
// ShapeTypeIdents.
const TClassInfo& TShape::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TShape, TGraphicControl>(
        L"TShape",
        WithCommonProps({
            ObjectProp(L"Brush", &TShape::Brush),
            ObjectProp(L"Pen", &TShape::Pen),
            EnumProp(L"Shape", &TShape::Shape, &TShape::SetShape, ShapeTypeIdents, std::optional(stRectangle)),
        }, false));
    return info;
}

const TClassInfo& TBevel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBevel, TGraphicControl>(
        L"TBevel",
        WithCommonProps({
            EnumProp(L"Shape", &TBevel::Shape, &TBevel::SetShape, BevelShapeIdents, std::optional(bsBox)),
            EnumProp(L"Style", &TBevel::Style, &TBevel::SetStyle, BevelStyleIdents, std::optional(bsLowered)),
        }, false));
    return info;
}
