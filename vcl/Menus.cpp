// Menu items, menu bar and popup menus.
#include "Menus.h"

#include "GdiObjects.h"

#include "Forms.h"

#include <algorithm>
#include <map>

// Builds native Win32 menus from a tree of TMenuItem objects whose root belongs to a TMenu, with
// each level's HMENU held by the item whose children it lists. Every item takes a unique command
// identifier from a process-wide map, so a WM_COMMAND or a TrackPopupMenuEx result leads back to
// that item's Click. Setters call Changed, which refills the parent's native menu and then lets
// the owning TMenu react through MenuChanged. TMainMenu also asks the form showing it to refresh,
// and installs hooks through which TForm reaches it. Handles are made lazily by Handle, and
// pictures are copied from the menu's image list into bitmaps that each item owns.
const TIdentMap PopupAlignmentIdents{{{L"paLeft", paLeft}, {L"paRight", paRight}, {L"paCenter", paCenter}}, L"TPopupAlignment"};

// ---------------------------------------------------------------------------------------
// Shortcuts

TShortCut ShortCut(WORD key, TShiftState shift) {
    // Only the low byte holds the virtual key, and the modifiers are ORed into the high bits. For
    // example, 'S' (0x53) with ssCtrl gives 0x53 | scCtrl.
    TShortCut sc = static_cast<TShortCut>(key & 0xFF);
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

// The modifiers are written in the order Ctrl, Shift, Alt. A shortcut whose key byte is zero gives
// an empty string even if modifier bits are set.
UnicodeString ShortCutToText(TShortCut shortCut) {
    const WORD key = shortCut & 0xFF;
    if (key == 0) return UnicodeString();
    UnicodeString text;
    if (shortCut & scCtrl) text += L"Ctrl+";
    if (shortCut & scShift) text += L"Shift+";
    if (shortCut & scAlt) text += L"Alt+";
    // Virtual key codes for letters and digits equal their ASCII characters, so the code itself is
    // appended.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
        text += static_cast<wchar_t>(key);
    } else if (key >= VK_F1 && key <= VK_F24) {
        // Function keys are numbered from VK_F1, so VK_F1 + 4 becomes "F5".
        text += L"F" + UnicodeString(std::to_wstring(key - VK_F1 + 1));
    } else {
        // For other keys, GetKeyNameTextW wants the scan code in bits 16 to 23, and bit 24 marks
        // an extended key.
        LONG scan = static_cast<LONG>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
        switch (key) {
        case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
            scan |= 1 << 24;  // the navigation block, not the keypad
            break;
        default:
            break;
        }
        wchar_t name[64] = {};
        // The 63-character limit leaves room for the terminator. If the key has no name, the text
        // keeps only its modifiers.
        if (GetKeyNameTextW(scan, name, 63) > 0) text += name;
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Command identifiers

namespace {

// Never destroyed: menu items of forms that the application object frees at program
// exit still take themselves out of it after the other statics are gone.
std::map<UINT, TMenuItem*>& Commands() {
    static auto* commands = new std::map<UINT, TMenuItem*>();
    return *commands;
}

// WM_COMMAND carries 16 bits; 0 means "no command" to TrackPopupMenu.
constexpr UINT kFirstCommand = 0x0100, kLastCommand = 0xEFFF;

// Identifiers are handed out round-robin from a static cursor, and ones still in use are skipped.
// A freed identifier is therefore reused only after the cursor wraps. The loop makes one full pass
// over the 0xEF00 possible identifiers before throwing.
UINT AllocateCommand(TMenuItem* item) {
    static UINT next = kFirstCommand;
    auto& commands = Commands();
    for (UINT tries = 0; tries <= kLastCommand - kFirstCommand; ++tries) {
        UINT id = next;
        next = next >= kLastCommand ? kFirstCommand : next + 1;
        if (!commands.count(id)) {
            commands[id] = item;
            return id;
        }
    }
    throw EInvalidOperation(L"Too many menu items");
}

// A picture of an image list as a 32-bit bitmap with premultiplied alpha, which menus
// draw blended over their background.
HBITMAP MenuBitmap(TImageList* images, int index) {
    // A null return means no picture: no list, an index out of range, or an icon size that is
    // unknown or not positive.
    if (!images || index < 0 || index >= images->Count()) return nullptr;
    HIMAGELIST list = images->Handle();
    int cx = 0, cy = 0;
    if (!list || !ImageList_GetIconSize(list, &cx, &cy) || cx <= 0 || cy <= 0) return nullptr;
    HICON icon = ImageList_GetIcon(list, index, ILD_NORMAL);
    if (!icon) return nullptr;
    ICONINFO info{};
    HBITMAP result = nullptr;
    const bool haveInfo = GetIconInfo(icon, &info) != 0;
    // The icon's bitmaps are copies this function owns.
    const TGdiObject<HBITMAP> colorBits(haveInfo ? info.hbmColor : nullptr);
    const TGdiObject<HBITMAP> maskBits(haveInfo ? info.hbmMask : nullptr);
    if (haveInfo && info.hbmColor) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = cx;
        bi.bmiHeader.biHeight = -cy;  // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        const size_t n = static_cast<size_t>(cx) * static_cast<size_t>(cy);
        std::vector<uint32_t> color(n), mask(n);
        const TMemoryDC dc(nullptr);
        BITMAPINFO query = bi;
        // GetDIBits returns the number of scan lines it copied, and anything short of cy counts as
        // failure. Each call reads through its own copy of bi, so bi stays intact for
        // CreateDIBSection.
        const bool haveColor = GetDIBits(dc, info.hbmColor, 0, cy, color.data(), &query, DIB_RGB_COLORS) == cy;
        query = bi;
        const bool haveMask = info.hbmMask && GetDIBits(dc, info.hbmMask, 0, cy, mask.data(), &query, DIB_RGB_COLORS) == cy;
        void* bits = nullptr;
        if (haveColor) result = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (result && bits) {
            // If any pixel has nonzero alpha, the color bitmap's own alpha is used. Otherwise a
            // nonzero mask pixel makes a pixel transparent, and with no mask every pixel is
            // opaque.
            const bool hasAlpha = std::any_of(color.begin(), color.end(), [](uint32_t p) { return (p >> 24) != 0; });
            auto* out = static_cast<uint32_t*>(bits);
            for (size_t i = 0; i < n; ++i) {
                uint32_t a = hasAlpha ? color[i] >> 24 : (haveMask && (mask[i] & 0xFFFFFF) ? 0 : 255);
                uint32_t r = (color[i] >> 16) & 0xFF, g = (color[i] >> 8) & 0xFF, b = color[i] & 0xFF;
                // Each channel is premultiplied by alpha; for example, r = 200 with a = 128 gives
                // 200 * 128 / 255 = 100.
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
                out[i] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    // Only the icon is destroyed here. The returned bitmap belongs to the caller, and items free
    // theirs through FreeBitmap.
    DestroyIcon(icon);
    return result;
}

}  // namespace

// An identifier with no registered item returns false, so the caller can let default handling run.
bool DispatchMenuCommand(UINT command) {
    TMenuItem* item = TMenuItem::FindByCommand(command);
    if (!item) return false;
    SafeCall(item, [item] { item->Click(); });
    return true;
}

// ---------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) { command_ = AllocateCommand(this); }

// Children are detached by clearing parent_ before they are deleted, so their destructors skip
// Remove on this item and leave the loop's vector alone. After that the item leaves its own
// parent, then frees its handle and bitmap, and finally gives back its identifier.
TMenuItem::~TMenuItem() {
    // Sub-items go with their parent, as a menu's tree does.
    while (!items_.empty()) {
        TMenuItem* last = items_.back();
        items_.pop_back();
        last->parent_ = nullptr;
        delete last;
    }
    if (parent_) parent_->Remove(this);
    ReleaseHandle();
    FreeBitmap();
    Commands().erase(command_);
}

TMenuItem* TMenuItem::FindByCommand(UINT command) {
    auto it = Commands().find(command);
    return it == Commands().end() ? nullptr : it->second;
}

// Only the root item has menu_ set, by the TMenu constructor. A tree that is not attached to a
// menu therefore yields null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->parent_) item = item->parent_;
    return item->menu_;
}

void TMenuItem::SetCaption(const UnicodeString& v) {
    if (caption_ == v) return;
    caption_ = v;
    Changed();
}

// Siblings are unchecked through the field directly, with no Changed of their own. The single
// Changed below rebuilds the parent's menu, which shows them all. Unchecking an item never checks
// another.
void TMenuItem::SetChecked(bool v) {
    if (checked_ == v) return;
    checked_ = v;
    // A checked radio item unchecks the radio items beside it.
    if (v && radioItem_ && parent_) {
        for (TMenuItem* other : parent_->items_)
            if (other != this && other->radioItem_) other->checked_ = false;
    }
    Changed();
}

void TMenuItem::SetDefault(bool v) {
    if (default_ == v) return;
    default_ = v;
    Changed();
}

void TMenuItem::SetEnabled(bool v) {
    if (enabled_ == v) return;
    enabled_ = v;
    Changed();
}

void TMenuItem::SetVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    Changed();
}

void TMenuItem::SetImageIndex(int v) {
    if (imageIndex_ == v) return;
    imageIndex_ = v;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut v) {
    if (shortCut_ == v) return;
    shortCut_ = v;
    Changed();
}

void TMenuItem::SetRadioItem(bool v) {
    if (radioItem_ == v) return;
    radioItem_ = v;
    Changed();
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

// Null or self is ignored. Inserting throws for an item that already has a parent, for an ancestor
// of this item (which would make a cycle), or for an index outside 0..Count(). With Count() == 3,
// index 3 appends.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    if (item->parent_) throw EInvalidOperation(L"Menu item inserted twice");
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation(L"Menu item inserted into itself");
    if (index < 0 || index > Count()) throw ERangeError(L"Menu index out of bounds");
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    RebuildHandle();
    // A first child turns this item into a submenu, so the parent must reinsert it with
    // MIIM_SUBMENU.
    if (items_.size() == 1 && parent_) parent_->RebuildHandle();  // became a submenu
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged();
}

// An item that is not a child is ignored. While this item is being destroyed, only the list is
// updated and native work is skipped.
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    if (HasState(csDestroying)) return;
    RebuildHandle();
    // Once the last child is gone, the parent reinserts this item as a plain entry, and InsertInto
    // then releases this item's handle.
    if (items_.empty() && parent_) parent_->RebuildHandle();
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw ERangeError(L"Menu index out of bounds");
    // Deleting the item shrinks items_, because its destructor calls Remove on this item.
    delete items_[static_cast<size_t>(index)];  // removes itself
}

// Each delete takes the last child out of items_ through that child's destructor, so the loop
// ends.
void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Disabled items ignore clicks from every path, including shortcuts and commands. AutoCheck
// toggles the check before OnClick runs, so the handler sees the new state.
void TMenuItem::Click() {
    if (!enabled_) return;
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

// A TMenu parent attaches the item under the menu's root item. A null parent does nothing.
void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
    else if (parent)
        throw EInvalidOperation(L"A menu item belongs in a menu or a menu item");
}

// Items directly under a menu's root report the TMenu as their parent, so the root item itself
// never shows up as a parent component.
TComponent* TMenuItem::GetParentComponent() const {
    if (!parent_) return nullptr;
    if (parent_->menu_) return parent_->menu_;
    return parent_;
}

// Only the root of a bar menu gets a menu bar, and every other level gets a popup. The handle is
// created empty and then filled by RebuildHandle.
HMENU TMenuItem::Handle() {
    if (!handle_) {
        TMenu* menu = menu_ ? menu_ : nullptr;
        handle_ = menu && menu->IsBar() ? CreateMenu() : CreatePopupMenu();
        if (!handle_) throw EOSError(L"Cannot create a menu", GetLastError());
        RebuildHandle();
    }
    return handle_;
}

// An item's caption, state and picture live in its parent's native menu, so it is the parent's
// menu that gets refilled.
void TMenuItem::Changed() {
    if (HasState(csDestroying)) return;
    if (parent_) parent_->RebuildHandle();
    if (TMenu* menu = GetParentMenu()) menu->MenuChanged();
}

void TMenuItem::FreeBitmap() {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
}

// RemoveMenu detaches the entries without destroying their submenus. DestroyMenu would otherwise
// also destroy attached submenus, leaving the sub-items holding dead handles.
void TMenuItem::ReleaseHandle() {
    if (!handle_) return;
    // Only this level: the sub-menus belong to the sub-items, which free their own.
    while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
    DestroyMenu(handle_);
    handle_ = nullptr;
}

// Every entry is cleared, and then each visible child is reinserted in order. Hidden children take
// no position, so native positions count only visible items. Each child's bitmap is rebuilt from
// the current image list.
void TMenuItem::RebuildHandle() {
    if (!handle_ || HasState(csDestroying)) return;
    while (GetMenuItemCount(handle_) > 0) RemoveMenu(handle_, 0, MF_BYPOSITION);
    TMenu* menu = GetParentMenu();
    if (!(menu_ && menu_->IsBar())) {
        // Pictures and check marks share one column, as in the system's own menus.
        MENUINFO mi{};
        mi.cbSize = sizeof(mi);
        mi.fMask = MIM_STYLE;
        GetMenuInfo(handle_, &mi);
        mi.dwStyle |= MNS_CHECKORBMP;
        SetMenuInfo(handle_, &mi);
    }
    UINT position = 0;
    for (TMenuItem* item : items_) {
        if (!item->visible_) continue;
        item->FreeBitmap();
        // A tree that is not attached to a menu has no image list, so its items get no pictures.
        if (menu && item->imageIndex_ >= 0 && !item->IsLine()) item->bitmap_ = MenuBitmap(menu->Images(), item->imageIndex_);
        item->InsertInto(handle_, position++);
    }
}

// The search is depth-first from this item and returns the first item whose own handle matches.
TMenuItem* TMenuItem::FindByHandle(HMENU menu) {
    if (handle_ == menu) return this;
    for (TMenuItem* item : items_)
        if (TMenuItem* found = item->FindByHandle(menu)) return found;
    return nullptr;
}

// Only the bitmaps are swapped, in place, without reinserting entries. Positions are counted
// exactly as in RebuildHandle so they match the native menu. The old bitmap is deleted only after
// the new one is set.
void TMenuItem::RefreshPictures() {
    if (!handle_) return;
    TMenu* menu = GetParentMenu();
    UINT position = 0;
    for (TMenuItem* item : items_) {
        if (!item->visible_) continue;
        const UINT pos = position++;
        if (item->imageIndex_ < 0 || item->IsLine()) continue;
        HBITMAP old = item->bitmap_;
        item->bitmap_ = MenuBitmap(menu ? menu->Images() : nullptr, item->imageIndex_);
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_BITMAP;
        mii.hbmpItem = item->bitmap_;
        SetMenuItemInfoW(handle_, pos, TRUE, &mii);
        if (old) DeleteObject(old);
    }
}

// A separator carries only its type and identifier. Any other item adds its shortcut text after a
// tab and its enabled, checked and default state.
void TMenuItem::InsertInto(HMENU menu, UINT position) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof(mii);
    mii.wID = command_;
    if (IsLine()) {
        mii.fMask = MIIM_FTYPE | MIIM_ID;
        mii.fType = MFT_SEPARATOR;
        InsertMenuItemW(menu, position, TRUE, &mii);
        return;
    }
    // text stays alive until InsertMenuItemW has read it at the end of this function.
    std::wstring text = caption_.std();
    if (shortCut_) text += L"\t" + ShortCutToText(shortCut_).std();
    mii.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE;
    mii.fType = radioItem_ ? MFT_RADIOCHECK : MFT_STRING;
    mii.fState = (enabled_ ? MFS_ENABLED : MFS_DISABLED) | (checked_ ? MFS_CHECKED : 0) | (default_ ? MFS_DEFAULT : 0);
    mii.dwTypeData = text.data();
    mii.cch = static_cast<UINT>(text.size());
    // Handle creates the child menu on first use. An item without children drops any handle left
    // over from when it had some.
    if (!items_.empty()) {
        mii.fMask |= MIIM_SUBMENU;
        mii.hSubMenu = Handle();
    } else {
        ReleaseHandle();
    }
    if (bitmap_) {
        mii.fMask |= MIIM_BITMAP;
        mii.hbmpItem = bitmap_;
    }
    InsertMenuItemW(menu, position, TRUE, &mii);
}

// ---------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) { items_->menu_ = this; }

TMenu::~TMenu() {
    if (images_) images_->RemoveFreeNotification(this);
}

// The free notification makes Notification clear images_ when the list is destroyed, so no freed
// list is read.
void TMenu::SetImages(TImageList* v) {
    if (images_ == v) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = v;
    if (v) v->FreeNotification(this);
    MenuChanged();
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && component == images_) {
        images_ = nullptr;
        MenuChanged();
    }
}

// Children are rebuilt before their parent, so a parent reinserts submenus that are already
// filled.
void TMenu::RebuildTree(TMenuItem* item) {
    for (TMenuItem* sub : item->items_) RebuildTree(sub);
    item->RebuildHandle();
}

// Nothing is built before the root has a handle; the first call to Handle fills the tree then.
void TMenu::MenuChanged() {
    if (HasState(csDestroying)) return;
    // Pictures follow Images: refill every level that has a handle.
    if (items_->handle_) RebuildTree(items_);
}

// A zero shortcut never matches. Hidden or disabled items are skipped along with their whole
// subtree, and among duplicates the first one in depth-first order wins.
TMenuItem* TMenu::FindShortCut(TShortCut shortCut) const {
    if (shortCut == 0) return nullptr;
    struct Search {
        static TMenuItem* Run(TMenuItem* item, TShortCut sc) {
            for (int i = 0; i < item->Count(); ++i) {
                TMenuItem* sub = item->Items(i);
                if (!sub->Visible() || !sub->Enabled()) continue;
                if (sub->ShortCut() == sc) return sub;
                if (TMenuItem* found = Run(sub, sc)) return found;
            }
            return nullptr;
        }
    };
    return Search::Run(items_, shortCut);
}

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
    // Only Shift, Ctrl and Alt are kept from the shift state, so any other flags cannot spoil the
    // match.
    TMenuItem* item = FindShortCut(ShortCut(key, shift & (ssShift | ssCtrl | ssAlt)));
    if (!item) return false;
    item->Click();
    return true;
}

// ---------------------------------------------------------------------------------------
// TMainMenu, TPopupMenu

void InstallMenuHooks() {
    // Cast doubles as the marker that the hooks are already in place, so they are set only once.
    if (TForm::MenuHooks.Cast) return;
    TForm::MenuHooks.Cast = [](TComponent* c) { return dynamic_cast<TMainMenu*>(c); };
    TForm::MenuHooks.Component = [](TMainMenu* menu) { return static_cast<TComponent*>(menu); };
    TForm::MenuHooks.Handle = [](TMainMenu* menu) { return menu->Handle(); };
    TForm::MenuHooks.ShortCut = [](TMainMenu* menu, WORD key, TShiftState shift) {
        return menu->IsShortCut(key, shift);
    };
    TForm::MenuHooks.Message = [](TMainMenu* menu, TMessage& m) { return menu->HandleMessage(m); };
}

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) { InstallMenuHooks(); }

TForm* TMainMenu::ShowingForm() const {
    auto* form = dynamic_cast<TForm*>(Owner());
    // The result is non-null only when the owner is a form whose Menu is this menu.
    return form && form->Menu() == this ? form : nullptr;
}

bool TMainMenu::HandleMessage(TMessage& message) {
    if (message.Msg == WM_INITMENUPOPUP) {
        // The image list may have changed since the menu was built.
        if (TMenuItem* item = Items()->FindByHandle(reinterpret_cast<HMENU>(message.WParam))) item->RefreshPictures();
        // Returning false lets the form's default handling of WM_INITMENUPOPUP still run.
        return false;
    }
    // Menus send WM_COMMAND with no control window; accelerators say 1 in the high word.
    if (message.Msg == WM_COMMAND && message.LParam == 0 && HIWORD(message.WParam) == 0) {
        // Identifiers with no item fall through as unhandled.
        if (DispatchMenuCommand(LOWORD(message.WParam))) {
            message.Result = 0;
            return true;
        }
    }
    return false;
}

// The base rebuilds the native menus first, and then the showing form is told to refresh its menu
// bar.
void TMainMenu::MenuChanged() {
    TMenu::MenuChanged();
    if (HasState(csDestroying)) return;
    if (TForm* form = ShowingForm()) form->RefreshMenu();
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

// OnPopup runs first, so it can change items before the handle is built and the pictures refreshed
// at every level. The owner window is the nearest windowed control up popupComponent_'s parent
// chain. Failing that, it is the main form, then the application window, then the active window.
void TPopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup(this);
    HMENU menu = Handle();
    struct Walk {
        static void Run(TMenuItem* item) {
            item->RefreshPictures();
            for (int i = 0; i < item->Count(); ++i) Run(item->Items(i));
        }
    };
    Walk::Run(Items());
    HWND owner = nullptr;
    for (auto* c = dynamic_cast<TControl*>(popupComponent_); c && !owner; c = c->Parent())
        if (auto* w = dynamic_cast<TWinControl*>(c)) owner = w->WindowHandle();
    if (!owner && Application && Application->MainForm()) owner = Application->MainForm()->WindowHandle();
    if (!owner && Application) owner = Application->Handle();
    if (!owner) owner = GetActiveWindow();
    // The array is indexed by alignment_, in the order paLeft, paRight, paCenter.
    static const UINT aligns[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    // The choice comes back as the result and runs here, so no window needs to route it.
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | aligns[alignment_], x, y, owner, nullptr));
    // A result of zero means the menu was dismissed without a choice.
    if (command) DispatchMenuCommand(command);
}

// ---------------------------------------------------------------------------------------
// Published properties

const TClassInfo& TMenuItem::StaticClassInfo() {
    // The defaults listed here are false or empty for most properties. Enabled and Visible default
    // to true, and ImageIndex defaults to -1, which RebuildHandle treats as no picture.
    static const TClassInfo info = TClassInfo::Make<TMenuItem, TComponent>(
        L"TMenuItem",
        {
            BoolProp(L"AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false),
            StrProp(L"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption, UnicodeString()),
            BoolProp(L"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false),
            BoolProp(L"Default", &TMenuItem::Default, &TMenuItem::SetDefault, false),
            BoolProp(L"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true),
            StrProp(L"Hint", &TMenuItem::Hint, &TMenuItem::SetHint, UnicodeString()),
            IntProp(L"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1),
            BoolProp(L"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false),
            IntProp(L"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0),
            BoolProp(L"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true),
            EventProp(L"OnClick", &TMenuItem::OnClick),
        });
    return info;
}

const TClassInfo& TMenu::StaticClassInfo() {
    // Images is the only property TMenu publishes, on top of TComponent's.
    static const TClassInfo info = TClassInfo::Make<TMenu, TComponent>(
        L"TMenu", {
                      ComponentProp(L"Images", &TMenu::Images, &TMenu::SetImages),
                  });
    return info;
}

const TClassInfo& TMainMenu::StaticClassInfo() {
    // TMainMenu adds no properties to TMenu's.
    static const TClassInfo info = TClassInfo::Make<TMainMenu, TMenu>(L"TMainMenu", {});
    return info;
}

const TClassInfo& TPopupMenu::StaticClassInfo() {
    // Alignment is read and written by name through PopupAlignmentIdents and defaults to paLeft.
    static const TClassInfo info = TClassInfo::Make<TPopupMenu, TMenu>(
        L"TPopupMenu",
        {
            EnumProp(L"Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment, PopupAlignmentIdents,
                     std::optional(paLeft)),
            BoolProp(L"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true),
            EventProp(L"OnPopup", &TPopupMenu::OnPopup),
        });
    return info;
}
