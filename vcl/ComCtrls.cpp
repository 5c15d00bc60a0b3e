// Tab control and list view over the common controls library.
#include "ComCtrls.h"

#include <uxtheme.h>

#include <algorithm>

using vclutil::SendIfHandle;

const TIdentMap ViewStyleIdents{{{L"vsIcon", vsIcon}, {L"vsSmallIcon", vsSmallIcon}, {L"vsList", vsList}, {L"vsReport", vsReport}}, L"TViewStyle"};

// ---------------------------------------------------------------------------------------
// TTabControl

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner), tabs_(std::make_unique<TStringList>()) {
    // The string list reports every change to its owner, which refills the window's tabs or,
    // without a window, only clamps the remembered index; the destructor clears this handler so
    // the lambda holding this cannot run once the control is being torn down.
    tabs_->OnChange = [this](TObject*) { TabsChanged(); };
    width_ = 289;
    height_ = 193;
    tabStop_ = true;
}

TTabControl::~TTabControl() { tabs_->OnChange = nullptr; }

void TTabControl::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = WC_TABCONTROLW;
    params.OwnClass = false;
    params.Style |= WS_TABSTOP | WS_CLIPCHILDREN | TCS_TABS;
    if (multiLine_) params.Style |= TCS_MULTILINE;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

void TTabControl::InitializeWnd() {
    // Read before the window exists: once inherited::InitializeWnd has made it, TabIndex() would
    // ask the empty strip, get -1 back and overwrite tabIndex_.
    const int index = tabIndex_;  // the new window has no tabs to ask yet
    inherited::InitializeWnd();
    FillTabs(index);
}

// Without a window only the cached index is kept in range, and not while loading, since Tabs may
// be streamed after TabIndex. Example: tabIndex_ 4 with the list cut to 3 tabs gives 2, and with 0
// tabs gives -1.
void TTabControl::TabsChanged() {
    if (!WindowHandle()) {
        if (!HasState(csLoading) && tabIndex_ >= tabs_->Count()) tabIndex_ = tabs_->Count() - 1;
        return;
    }
    FillTabs(TabIndex());
}

// Rebuilds the strip from scratch, then clamps the wanted index to the last tab. Example: index 5
// with 3 tabs selects 2, and -1 stays -1 (no tab selected).
void TTabControl::FillTabs(int index) {
    HWND h = WindowHandle();
    SendMessageW(h, TCM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < tabs_->Count(); ++i) {
        UnicodeString text = tabs_->Get(i);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(h, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    tabIndex_ = index < tabs_->Count() ? index : tabs_->Count() - 1;
    SendMessageW(h, TCM_SETCURSEL, tabIndex_, 0);
    // More or fewer rows of tabs move the page area.
    Realign();
}

// While a window exists it is the source of truth, and the answer is cached in tabIndex_ so it can
// be used again after the window goes.
int TTabControl::TabIndex() const {
    if (HWND h = WindowHandle()) tabIndex_ = static_cast<int>(SendMessageW(h, TCM_GETCURSEL, 0, 0));
    return tabIndex_;
}

void TTabControl::SetTabIndex(int v) {
    // Anything below -1, or past the last tab once loading is over, becomes -1. Example: with 3
    // tabs, SetTabIndex(3) clears the selection. During loading the upper bound is not checked,
    // because the tabs may not have been read yet.
    if (v < -1 || (!HasState(csLoading) && v >= tabs_->Count())) v = -1;
    tabIndex_ = v;
    // TCM_SETCURSEL sends no TCN_SELCHANGING/TCN_SELCHANGE: code raises no events.
    SendIfHandle(this, TCM_SETCURSEL, v, 0);
}

// TCS_MULTILINE is only applied in CreateParams, so a live window must be re-created for the
// change to show.
void TTabControl::SetMultiLine(bool v) {
    if (multiLine_ == v) return;
    multiLine_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// With a window, TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the page area below the
// tabs.
TRect TTabControl::DisplayRect() const {
    if (HWND h = WindowHandle()) {
        RECT rc;
        GetClientRect(h, &rc);
        SendMessageW(h, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
        return Rect(rc.left, rc.top, rc.right, rc.bottom);
    }
    // Without a window: one row of tabs a little taller than the font.
    const int dpi = vclutil::ControlDpi(this);
    // Sizes are scaled from 96 dpi. Example at 96 dpi with a 15-pixel line height on a 289x193
    // control: margin 4 and tabs 27 give (4, 27, 285, 189). The std::max calls keep the rectangle
    // from inverting on a tiny control.
    const int margin = MulDiv(4, dpi, 96);
    const int tabs = vclutil::FontLineHeight(Font()) + MulDiv(12, dpi, 96);
    return Rect(margin, tabs, std::max(width_ - margin, margin), std::max(height_ - margin, tabs));
}

// Child controls are aligned inside the page area rather than over the whole client area, which
// includes the tab strip.
void TTabControl::AlignControls(TRect& rect) {
    rect = DisplayRect();
    inherited::AlignControls(rect);
}

// The font change can alter the tab height, so the page area must be realigned, but only if the
// control still exists.
void TTabControl::FontChanged() {
    // Children that take the new font may re-create their windows, and a handler run
    // then may free this control.
    const std::weak_ptr<void> alive = Alive();
    inherited::FontChanged();
    if (alive.expired()) return;
    Realign();
}

// Change is allowed unless an OnChanging handler clears the flag.
bool TTabControl::CanChange() {
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TTabControl::Change() {
    if (OnChange) OnChange(this);
}

// Cycles through the tabs with wraparound. Example with 3 tabs: from 2 forward gives (3+3)%3 = 0,
// from 0 backward gives (-1+3)%3 = 2, and with no tab selected forward starts at 0 and backward at
// 2.
bool TTabControl::SelectNextTab(bool goForward) {
    const int count = tabs_->Count();
    if (count == 0 || !HandleAllocated()) return false;
    const int current = TabIndex();
    int next = goForward ? current + 1 : current - 1;
    if (current < 0) next = goForward ? 0 : count - 1;
    return ChangeTab((next + count) % count);
}

// Returns true only when the tab actually moved. SetTabIndex raises no notification, so Change is
// called here directly, and only after OnChanging agreed and the control survived it.
bool TTabControl::ChangeTab(int index) {
    if (index == TabIndex()) return false;
    const std::weak_ptr<void> alive = Alive();
    bool allow = false;  // a handler that fails keeps the current tab
    SafeCall(this, [this, &allow] { allow = CanChange(); });
    if (!allow || alive.expired()) return false;
    SetTabIndex(index);
    SafeCall(this, [this] { Change(); });
    return true;
}

// The guard detects the control being freed by a handler during inherited::KeyDown. Alt
// combinations are left to the system.
void TTabControl::KeyDown(WORD& key, TShiftState shift) {
    const THandlerGuard guard(this);
    inherited::KeyDown(key, shift);
    if (!guard.Alive() || (key != VK_LEFT && key != VK_RIGHT) || (shift & ssAlt)) return;
    // Left and Right on the strip step to the neighbouring tab, not past the ends, by the
    // steps a click takes: not every system tab control keeps a tab that
    // TCN_SELCHANGING refused when the switch comes by key.
    const int next = TabIndex() + (key == VK_RIGHT ? 1 : -1);
    // At either end nothing happens, but the key is still cleared so the system control does not
    // move the selection by itself and bypass OnChanging.
    if (next >= 0 && next < tabs_->Count()) ChangeTab(next);
    key = 0;
}

// True when the focus is on the strip itself or on any window inside it, such as a control on the
// page.
bool TTabControl::HoldsFocus() const {
    const HWND h = WindowHandle();
    const HWND focus = GetFocus();
    return h && focus && (focus == h || IsChild(h, focus));
}

// The control takes Ctrl+Tab when the focus is inside it. When the focus is elsewhere on the form,
// it takes the key only if it can be focused and is the only focusable tab control in the form's
// tab order, so the key is never ambiguous.
bool TTabControl::TakesCtrlTab() {
    if (HoldsFocus()) return true;
    TForm* form = GetParentForm(this);
    if (!form || !CanFocus()) return false;
    std::vector<TWinControl*> controls;
    form->GetTabOrderList(controls);
    return std::count_if(controls.begin(), controls.end(), [](TWinControl* c) {
               auto* tabs = dynamic_cast<TTabControl*>(c);
               return tabs && tabs->CanFocus();
           }) == 1;
}

// Inherited dispatch runs first so that children, including a nested tab control, get the key
// before this one; a nonzero Result means one of them took it.
void TTabControl::Dispatch(TMessage& message) {
    if (message.Msg == CM_DIALOGKEY) {
        // A tab control nearer the focus takes Ctrl+Tab first. The children's handlers
        // may free this control.
        const THandlerGuard guard(this);
        inherited::Dispatch(message);
        if (!guard.Alive() || message.Result || message.WParam != VK_TAB) return;
        const TShiftState shift = KeyDataToShiftState(message.LParam);
        // Exactly Ctrl must be held (Shift is allowed, Alt is not). Ctrl+Shift+Tab moves backward.
        if ((shift & (ssCtrl | ssAlt)) != ssCtrl || !TakesCtrlTab()) return;
        // The key is marked handled before the switch, even if SelectNextTab ends up not moving.
        message.Result = 1;
        const bool heldFocus = HoldsFocus();
        SelectNextTab(!(shift & ssShift));
        // The switch may have disabled the control that had the focus.
        if (heldFocus && guard.Alive() && !HoldsFocus() && CanFocus()) SetFocus();
        return;
    }
    // The notification header comes from the system tab control through the parent's reflection.
    if (message.Msg == CN_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(message.LParam);
        if (hdr->code == TCN_SELCHANGING) {
            bool allow = false;  // a handler that fails keeps the current tab
            SafeCall(this, [this, &allow] { allow = CanChange(); });
            // Returning TRUE from TCN_SELCHANGING cancels the user's switch.
            message.Result = allow ? FALSE : TRUE;
            return;
        }
        if (hdr->code == TCN_SELCHANGE) {
            // TCN_SELCHANGE comes after the system has moved the selection, so the cache is
            // refreshed before OnChange runs.
            tabIndex_ = static_cast<int>(SendIfHandle(this, TCM_GETCURSEL));
            SafeCall(this, [this] { Change(); });
            message.Result = 0;
            return;
        }
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TListColumn, TListColumns

void TListColumn::SetCaption(const UnicodeString& v) {
    // The setters skip unchanged values, so Changed() fires only on a real change. That change
    // reaches TListColumns::OnChange, which rebuilds every column in the window.
    if (caption_ == v) return;
    caption_ = v;
    Changed();
}

void TListColumn::SetWidth(int v) {
    if (width_ == v) return;
    width_ = v;
    Changed();
}

void TListColumn::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    Changed();
}

TListColumns::TListColumns(TListView* owner)
    : TCollection([](TCollection* c) { return std::make_unique<TListColumn>(c); }), owner_(owner) {
    // Any change to the collection rebuilds the list view's columns through its owner.
    OnChange = [this](TObject*) { owner_->ColumnsChanged(); };
}

// ---------------------------------------------------------------------------------------
// TListItem, TListItems

TListItem::TListItem(TListItems* owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {
    // A change to the sub-item texts rewrites this row in the window; the destructor clears the
    // handler for the same reason as the tab control's.
    subItems_->OnChange = [this](TObject*) { SubItemsChanged(); };
}

TListItem::~TListItem() { subItems_->OnChange = nullptr; }

TListView* TListItem::ListView() const { return owner_->Owner(); }
// A linear search of the owner's list, giving -1 when the item is not in it.
int TListItem::Index() const { return owner_->IndexOf(this); }

void TListItem::SetCaption(const UnicodeString& v) {
    if (caption_ == v) return;
    caption_ = v;
    // UpdateItemWindow ignores an index of -1 and does nothing without a window; in that case the
    // new caption waits in caption_ for the next fill.
    ListView()->UpdateItemWindow(Index());
}

void TListItem::SetImageIndex(int v) {
    if (imageIndex_ == v) return;
    imageIndex_ = v;
    ListView()->UpdateItemWindow(Index());
}

void TListItem::SubItemsChanged() {
    if (int i = Index(); i >= 0) ListView()->UpdateItemWindow(i);
}

// While the window exists it is authoritative. selected_ is only reliable without a window, or
// after DestroyWnd has copied the state back.
bool TListItem::Selected() const {
    if (HWND h = ListView()->WindowHandle())
        return (SendMessageW(h, LVM_GETITEMSTATE, Index(), LVIS_SELECTED) & LVIS_SELECTED) != 0;
    return selected_;
}

// Without a window, single-selection mode is reproduced by hand, clearing every other item's
// cached flag. With a window, the state change is sent on to the control.
void TListItem::SetSelected(bool v) {
    selected_ = v;
    TListView* view = ListView();
    if (HWND h = view->WindowHandle()) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = v ? LVIS_SELECTED : 0;
        SendMessageW(h, LVM_SETITEMSTATE, Index(), reinterpret_cast<LPARAM>(&item));
    } else if (v && !view->MultiSelect()) {
        for (int i = 0; i < owner_->Count(); ++i)
            if (owner_->Item(i) != this) owner_->Item(i)->selected_ = false;
    }
}

bool TListItem::Focused() const {
    if (HWND h = ListView()->WindowHandle())
        return (SendMessageW(h, LVM_GETITEMSTATE, Index(), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
    return focused_;
}

// Unlike selection, setting focus without a window clears no other item's flag. ItemFocused then
// returns the first flagged item.
void TListItem::SetFocused(bool v) {
    focused_ = v;
    if (HWND h = ListView()->WindowHandle()) {
        LVITEMW item{};
        item.stateMask = LVIS_FOCUSED;
        item.state = v ? LVIS_FOCUSED : 0;
        SendMessageW(h, LVM_SETITEMSTATE, Index(), reinterpret_cast<LPARAM>(&item));
    }
}

// FALSE asks the control to scroll until the item is fully visible, not just partly.
void TListItem::MakeVisible() { SendIfHandle(ListView(), LVM_ENSUREVISIBLE, Index(), FALSE); }

void TListItem::Delete() { owner_->Delete(Index()); }

TListItems::~TListItems() = default;

TListItem* TListItems::Add() { return Insert(Count()); }

// Index may equal Count(), which appends. The object goes into items_ first so that
// InsertItemWindow can find it by the same index.
TListItem* TListItems::Insert(int index) {
    if (index < 0 || index > Count()) throw ERangeError(L"List index out of bounds");
    items_.insert(items_.begin() + index, std::make_unique<TListItem>(this));
    owner_->InsertItemWindow(index);
    return items_[static_cast<size_t>(index)].get();
}

// The window row is removed before the object, so the window's indexes and items_ stay matched,
// and the item's lParam pointer is never left pointing at a freed object.
void TListItems::Delete(int index) {
    if (index < 0 || index >= Count()) throw ERangeError(L"List index out of bounds");
    SendIfHandle(owner_, LVM_DELETEITEM, index, 0);
    items_.erase(items_.begin() + index);
}

void TListItems::Clear() {
    SendIfHandle(owner_, LVM_DELETEALLITEMS);
    items_.clear();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

// Calls nest through updateCount_: only the outermost pair turns redrawing off and back on. An
// EndUpdate with no matching BeginUpdate is ignored. Example: Begin, Begin, End leaves redrawing
// off until the second End.
void TListItems::BeginUpdate() {
    if (updateCount_++ == 0) SendIfHandle(owner_, WM_SETREDRAW, FALSE);
}

void TListItems::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0) {
        SendIfHandle(owner_, WM_SETREDRAW, TRUE);
        owner_->Invalidate();
    }
}

// ---------------------------------------------------------------------------------------
// TListView

TListView::TListView(TComponent* owner)
    : TWinControl(owner), columns_(std::make_unique<TListColumns>(this)), items_(std::make_unique<TListItems>(this)) {
    color_ = clWindow;
    tabStop_ = true;
    width_ = 250;
    height_ = 150;
}

// Dropping the free notifications keeps the image lists from notifying a destroyed view.
TListView::~TListView() {
    columns_->OnChange = nullptr;
    if (smallImages_) smallImages_->RemoveFreeNotification(this);
    if (largeImages_) largeImages_->RemoveFreeNotification(this);
}

void TListView::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = WC_LISTVIEWW;
    params.OwnClass = false;
    // views is indexed by viewStyle_, so its order must follow the TViewStyle values that
    // ViewStyleIdents lists.
    static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    params.Style |= WS_TABSTOP | LVS_SHAREIMAGELISTS | views[viewStyle_];
    if (viewStyle_ == vsIcon || viewStyle_ == vsSmallIcon) params.Style |= LVS_AUTOARRANGE;
    // Each property that is false here adds the style that turns the matching feature off. For
    // example, ReadOnly false adds LVS_EDITLABELS.
    if (!readOnly_) params.Style |= LVS_EDITLABELS;
    if (!columnClick_) params.Style |= LVS_NOSORTHEADER;
    if (!hideSelection_) params.Style |= LVS_SHOWSELALWAYS;
    if (!multiSelect_) params.Style |= LVS_SINGLESEL;
    if (!showColumnHeaders_) params.Style |= LVS_NOCOLUMNHEADER;
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListView::InitializeWnd() {
    inherited::InitializeWnd();
    HWND h = WindowHandle();
    SetWindowTheme(h, L"Explorer", nullptr);
    ApplyExtendedStyles();
    // A new window has no image lists yet, so the remembered handles are reset to make
    // ApplyImageLists send them again even when they are unchanged.
    appliedSmall_ = appliedLarge_ = nullptr;
    ApplyImageLists();
    ApplyColors();
    FillWindow();
}

// Runs before the window's state is lost. InsertItemWindow later puts the copied flags back into
// the next window.
void TListView::DestroyWnd() {
    // The window forgets the selection; the items keep it for the next window.
    if (HandleAllocated()) {
        for (int i = 0; i < items_->Count(); ++i) {
            TListItem* item = items_->Item(i);
            item->selected_ = item->Selected();
            item->focused_ = item->Focused();
        }
    }
    inherited::DestroyWnd();
}

void TListView::ApplyExtendedStyles() {
    DWORD ex = LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;
    if (rowSelect_) ex |= LVS_EX_FULLROWSELECT;
    if (gridLines_) ex |= LVS_EX_GRIDLINES;
    // The mask limits the change to these four bits. Double buffering and info tips are always on,
    // and the others follow the properties. InitializeWnd calls this again for each new window.
    const DWORD mask = LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
    SendIfHandle(this, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, ex);
}

// A list is sent only when its handle differs from the one last applied, so repeated calls send
// nothing new.
void TListView::ApplyImageLists() {
    HWND h = WindowHandle();
    if (!h) return;
    HIMAGELIST small = smallImages_ ? smallImages_->Handle() : nullptr;
    if (small != appliedSmall_) {
        SendMessageW(h, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small));
        appliedSmall_ = small;
    }
    HIMAGELIST large = largeImages_ ? largeImages_->Handle() : nullptr;
    if (large != appliedLarge_) {
        SendMessageW(h, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large));
        appliedLarge_ = large;
    }
}

void TListView::ApplyColors() {
    HWND h = WindowHandle();
    if (!h) return;
    SendMessageW(h, LVM_SETBKCOLOR, 0, ColorToRGB(Color()));
    // The background behind item text is set to the same colour, so text cells match the rest of
    // the control.
    SendMessageW(h, LVM_SETTEXTBKCOLOR, 0, ColorToRGB(Color()));
    SendMessageW(h, LVM_SETTEXTCOLOR, 0, ColorToRGB(Font()->Color()));
}

// LVM_DELETECOLUMN returns nonzero while a column was removed, so the empty loop deletes column 0
// until none is left. The columns are then inserted again from the collection.
void TListView::ColumnsChanged() {
    HWND h = WindowHandle();
    if (!h) return;
    while (SendMessageW(h, LVM_DELETECOLUMN, 0, 0)) {
    }
    static const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
    for (int i = 0; i < columns_->Count(); ++i) {
        TListColumn* column = columns_->Items(i);
        UnicodeString caption = column->Caption();
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        // formats is indexed by the column's alignment value.
        lvc.fmt = formats[column->Alignment()];
        lvc.cx = column->Width();
        lvc.pszText = const_cast<wchar_t*>(caption.c_str());
        lvc.iSubItem = i;
        SendMessageW(h, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&lvc));
    }
}

void TListView::InsertItemWindow(int index) {
    HWND h = WindowHandle();
    if (!h) return;
    ApplyImageLists();  // the image list may have been made since it was assigned
    TListItem* it = items_->Item(index);
    UnicodeString caption = it->caption_;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    item.iImage = it->imageIndex_;
    // lParam keeps the item's pointer, and the state restores any selection and focus saved by
    // DestroyWnd.
    item.lParam = reinterpret_cast<LPARAM>(it);
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = (it->selected_ ? LVIS_SELECTED : 0) | (it->focused_ ? LVIS_FOCUSED : 0);
    // filling_ makes Dispatch ignore the LVN_ITEMCHANGED this insertion raises, so restoring a
    // saved state fires no OnChange or OnSelectItem.
    filling_ = true;
    SendMessageW(h, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    filling_ = false;
    // The insert carries only the caption, so the sub-item texts are written by UpdateItemWindow.
    UpdateItemWindow(index);
}

void TListView::UpdateItemWindow(int index) {
    HWND h = WindowHandle();
    // Does nothing without a window or for an index outside the list, which lets callers pass -1.
    if (!h || index < 0 || index >= items_->Count()) return;
    TListItem* it = items_->Item(index);
    UnicodeString caption = it->caption_;
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    item.iImage = it->imageIndex_;
    SendMessageW(h, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int s = 0; s < it->subItems_->Count(); ++s) {
        UnicodeString text = it->subItems_->Get(s);
        LVITEMW sub{};
        sub.mask = LVIF_TEXT;
        sub.iItem = index;
        // Column 0 holds the caption, so sub-item s goes to column s+1. Example: SubItems ["a",
        // "b"] fill columns 1 and 2.
        sub.iSubItem = s + 1;
        sub.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(h, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&sub));
    }
}

void TListView::FillWindow() {
    HWND h = WindowHandle();
    if (!h) return;
    // Redrawing is off while all rows are rebuilt. Columns come first so that sub-item texts have
    // columns to go into.
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    SendMessageW(h, LVM_DELETEALLITEMS, 0, 0);
    ColumnsChanged();
    for (int i = 0; i < items_->Count(); ++i) InsertItemWindow(i);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
}

// The view type can be switched on a live window by replacing the LVS_TYPEMASK bits, so unlike the
// other style flags it does not need RecreateWnd.
void TListView::SetViewStyle(TViewStyle v) {
    if (viewStyle_ == v) return;
    viewStyle_ = v;
    if (HWND h = WindowHandle()) {
        static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
        LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
        SetWindowLongPtrW(h, GWL_STYLE, (style & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | views[v]);
        Invalidate();
    }
}

// The free notification moves from the old list to the new one, so a freed list clears its pointer
// here through Notification.
void TListView::SetSmallImages(TImageList* v) {
    if (smallImages_ == v) return;
    if (smallImages_) smallImages_->RemoveFreeNotification(this);
    smallImages_ = v;
    if (v) v->FreeNotification(this);
    ApplyImageLists();
}

void TListView::SetLargeImages(TImageList* v) {
    if (largeImages_ == v) return;
    if (largeImages_) largeImages_->RemoveFreeNotification(this);
    largeImages_ = v;
    if (v) v->FreeNotification(this);
    ApplyImageLists();
}

// When an assigned image list is freed, the pointer is cleared and ApplyImageLists detaches that
// list from the window by sending null.
void TListView::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == smallImages_) {
        smallImages_ = nullptr;
        ApplyImageLists();
    }
    if (component == largeImages_) {
        largeImages_ = nullptr;
        ApplyImageLists();
    }
}

namespace {

// Used for flags read only in CreateParams, which take effect by re-creating a live window.
void SetStyleFlag(bool& field, bool v, TWinControl* control) {
    if (field == v) return;
    field = v;
    if (control->HandleAllocated()) control->RecreateWnd();
}

}  // namespace

void TListView::SetReadOnly(bool v) { SetStyleFlag(readOnly_, v, this); }
void TListView::SetColumnClick(bool v) { SetStyleFlag(columnClick_, v, this); }
void TListView::SetHideSelection(bool v) { SetStyleFlag(hideSelection_, v, this); }
void TListView::SetMultiSelect(bool v) { SetStyleFlag(multiSelect_, v, this); }
void TListView::SetShowColumnHeaders(bool v) { SetStyleFlag(showColumnHeaders_, v, this); }

void TListView::SetBorderStyle(TFormBorderStyle v) {
    // Every style other than bsNone is stored as bsSingle, because the window knows only a client
    // edge or no border. Example: bsSizeable becomes bsSingle.
    if (v != bsNone) v = bsSingle;
    if (borderStyle_ == v) return;
    borderStyle_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// These are extended styles, changed on the live window without re-creating it.
void TListView::SetRowSelect(bool v) {
    rowSelect_ = v;
    ApplyExtendedStyles();
}

void TListView::SetGridLines(bool v) {
    gridLines_ = v;
    ApplyExtendedStyles();
}

TListItem* TListView::Selected() const {
    if (HWND h = WindowHandle()) {
        // LVM_GETNEXTITEM from -1 finds the first selected item, so with MultiSelect this is the
        // lowest-indexed one.
        int index = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        return index >= 0 && index < items_->Count() ? items_->Item(index) : nullptr;
    }
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Item(i)->selected_) return items_->Item(i);
    return nullptr;
}

// All selections are cleared first. A non-null item is then selected and focused, and nullptr
// leaves nothing selected.
void TListView::SetSelected(TListItem* item) {
    ClearSelection();
    if (item) {
        item->SetSelected(true);
        item->SetFocused(true);
    }
}

int TListView::ItemIndex() const {
    TListItem* item = Selected();
    return item ? item->Index() : -1;
}

// An index out of range, such as -1 or Count(), clears the selection.
void TListView::SetItemIndex(int v) {
    SetSelected(v >= 0 && v < items_->Count() ? items_->Item(v) : nullptr);
}

int TListView::SelCount() const {
    if (HWND h = WindowHandle()) return static_cast<int>(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0));
    int n = 0;
    for (int i = 0; i < items_->Count(); ++i) n += items_->Item(i)->selected_ ? 1 : 0;
    return n;
}

void TListView::ClearSelection() {
    if (HWND h = WindowHandle()) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = 0;
        // Item index -1 applies the state to every item at once. The cached flags are cleared
        // below too, so a later window restores nothing.
        SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    }
    for (int i = 0; i < items_->Count(); ++i) items_->Item(i)->selected_ = false;
}

TListItem* TListView::ItemFocused() const {
    if (HWND h = WindowHandle()) {
        int index = static_cast<int>(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        return index >= 0 && index < items_->Count() ? items_->Item(index) : nullptr;
    }
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Item(i)->focused_) return items_->Item(i);
    return nullptr;
}

void TListView::SetColor(TColor v) {
    inherited::SetColor(v);
    ApplyColors();
}

// The font's colour is the item text colour, so a font change reapplies the colours as well.
void TListView::FontChanged() {
    inherited::FontChanged();
    ApplyColors();
}

void TListView::ScaleControl(int m, int d) {
    inherited::ScaleControl(m, d);
    // Column widths scale with the control. Example: with m 3 and d 2, a width of 50 becomes
    // MulDiv(50, 3, 2) = 75.
    for (int i = 0; i < columns_->Count(); ++i) {
        TListColumn* column = columns_->Items(i);
        column->SetWidth(MulDiv(column->Width(), m, d));
    }
}

void TListView::Dispatch(TMessage& message) {
    if (message.Msg != CN_NOTIFY) {
        inherited::Dispatch(message);
        return;
    }
    const auto* hdr = reinterpret_cast<const NMHDR*>(message.LParam);
    switch (hdr->code) {
    case NM_CLICK:
        SafeCall(this, [this] { Click(); });
        message.Result = 0;
        return;
    case NM_DBLCLK:
        SafeCall(this, [this] { DblClick(); });
        message.Result = 0;
        return;
    case LVN_ITEMCHANGED: {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(message.LParam);
        message.Result = 0;
        // Ignored during filling_, for changes that do not involve state, and for rows outside
        // items_. Clicks and other state changes, including focus, all still reach OnChange.
        if (filling_ || !(nm->uChanged & LVIF_STATE) || nm->iItem < 0 || nm->iItem >= items_->Count()) return;
        TListItem* item = items_->Item(nm->iItem);
        const bool selectionChanged = ((nm->uOldState ^ nm->uNewState) & LVIS_SELECTED) != 0;
        item->selected_ = (nm->uNewState & LVIS_SELECTED) != 0;
        // The guard stops OnSelectItem from running if OnChange freed the view. OnSelectItem fires
        // only when the selected bit actually flipped.
        SafeCall(this, [&] {
            const THandlerGuard guard(this);
            if (OnChange) OnChange(this, item, ctState);
            if (guard.Alive() && selectionChanged && OnSelectItem) OnSelectItem(this, item, item->selected_);
        });
        return;
    }
    case LVN_BEGINLABELEDITW:
        // Returning TRUE stops the label edit from starting.
        message.Result = readOnly_ ? TRUE : FALSE;
        return;
    case LVN_ENDLABELEDITW: {
        const auto* nm = reinterpret_cast<const NMLVDISPINFOW*>(message.LParam);
        // pszText is null when the user cancelled the edit. Returning TRUE accepts the text the
        // control now shows, so only the cached caption needs updating.
        if (nm->item.pszText && nm->item.iItem >= 0 && nm->item.iItem < items_->Count()) {
            items_->Item(nm->item.iItem)->caption_ = nm->item.pszText;
            message.Result = TRUE;
        } else {
            message.Result = FALSE;
        }
        return;
    }
    default:
        break;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// Published properties

using namespace vclutil;

const TClassInfo& TTabControl::StaticClassInfo() {
    // Lists the published properties with their defaults. TabIndex defaults to -1, meaning no tab.
    static const TClassInfo info = TClassInfo::Make<TTabControl, TWinControl>(
        L"TTabControl",
        WithCommonProps({
            Publish(L"TabStop", true),
            BoolProp(L"MultiLine", &TTabControl::MultiLine, &TTabControl::SetMultiLine, false),
            ObjectProp(L"Tabs", &TTabControl::Tabs),
            IntProp(L"TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex, -1),
            EventProp(L"OnChanging", &TTabControl::OnChanging),
            EventProp(L"OnChange", &TTabControl::OnChange),
        }, true));
    return info;
}

const TClassInfo& TListColumn::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TListColumn, TCollectionItem>(
        L"TListColumn",
        {
            EnumProp(L"Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment, AlignmentIdents,
                     std::optional(taLeftJustify)),
            StrProp(L"Caption", &TListColumn::Caption, &TListColumn::SetCaption, UnicodeString()),
            IntProp(L"Width", &TListColumn::Width, &TListColumn::SetWidth, 50),
        });
    return info;
}

const TClassInfo& TListColumns::StaticClassInfo() {
    // The column collection publishes no properties of its own.
    static const TClassInfo info = TClassInfo::Make<TListColumns, TCollection>(L"TListColumns", {});
    return info;
}

const TClassInfo& TListItem::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TListItem, TPersistent>(L"TListItem", {});
    return info;
}

const TClassInfo& TListItems::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TListItems, TPersistent>(L"TListItems", {});
    return info;
}

const TClassInfo& TListView::StaticClassInfo() {
    // The listed defaults match the constructor's Color and TabStop and the style flags' starting
    // values.
    static const TClassInfo info = TClassInfo::Make<TListView, TWinControl>(
        L"TListView",
        WithCommonProps({
            Publish(L"Color", clWindow),
            Publish(L"TabStop", true),
            EnumProp(L"BorderStyle", &TListView::BorderStyle, &TListView::SetBorderStyle, ControlBorderStyleIdents,
                     std::optional(bsSingle)),
            BoolProp(L"ColumnClick", &TListView::ColumnClick, &TListView::SetColumnClick, true),
            ObjectProp(L"Columns", &TListView::Columns, TTypeKind::Collection),
            BoolProp(L"GridLines", &TListView::GridLines, &TListView::SetGridLines, false),
            BoolProp(L"HideSelection", &TListView::HideSelection, &TListView::SetHideSelection, true),
            ComponentProp(L"LargeImages", &TListView::LargeImages, &TListView::SetLargeImages),
            BoolProp(L"MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect, false),
            BoolProp(L"ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly, false),
            BoolProp(L"RowSelect", &TListView::RowSelect, &TListView::SetRowSelect, false),
            BoolProp(L"ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders, true),
            ComponentProp(L"SmallImages", &TListView::SmallImages, &TListView::SetSmallImages),
            EnumProp(L"ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle, ViewStyleIdents,
                     std::optional(vsIcon)),
            EventProp(L"OnChange", &TListView::OnChange),
            EventProp(L"OnSelectItem", &TListView::OnSelectItem),
        }, true));
    return info;
}
