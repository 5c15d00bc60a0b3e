// Menus: items in a tree, the form's menu bar and popup menus, built as Win32 menus.
//
// Every item gets a command identifier unique in the process. A form routes WM_COMMAND
// that comes from a menu (lParam 0, HIWORD(wParam) 0) to DispatchMenuCommand, which runs
// the item's OnClick. Pictures come from the menu's Images and are shown the way the
// system menus show them since Vista: a 32-bit premultiplied bitmap per item.
#pragma once

#include "Controls.h"

class TForm;

class TMenu;

using TShortCut = uint16_t;  // virtual key in the low byte, plus scShift/scCtrl/scAlt
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(WORD key, TShiftState shift);
UnicodeString ShortCutToText(TShortCut shortCut);

class TMenuItem : public TComponent {
    VCL_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v);
    bool IsLine() const { return caption_ == L"-"; }  // "-" is a separator
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& v) { hint_ = v; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);  // the item stays alive
    void Delete(int index);        // frees the item
    void Clear();                  // frees every sub-item
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Parent() const { return parent_; }
    TMenu* GetParentMenu() const;  // the menu of the tree's root

    UINT Command() const { return command_; }
    // The submenu of an item with sub-items (for the root of a main menu: the bar).
    HMENU Handle();
    HMENU HandleIfMade() const { return handle_; }  // without making one
    static TMenuItem* FindByCommand(UINT command);

    // Runs OnClick (AutoCheck items flip Checked first). Disabled items do nothing.
    virtual void Click();

    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    TNotifyEvent OnClick;

private:
    friend class TMenu;
    friend class TMainMenu;
    friend class TPopupMenu;
    void Changed();          // rebuild the menu that shows this item
    void RefreshPictures();  // retakes the sub-items' pictures from the image list
    TMenuItem* FindByHandle(HMENU menu);
    void RebuildHandle();    // refill this item's own HMENU
    void ReleaseHandle();    // destroys this item's HMENU without touching sub-menus
    void FreeBitmap();
    void InsertInto(HMENU menu, UINT position);

    UnicodeString caption_;
    bool checked_ = false;
    bool default_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int imageIndex_ = -1;
    TShortCut shortCut_ = 0;
    bool autoCheck_ = false;
    bool radioItem_ = false;
    UnicodeString hint_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on a menu's root item only
    UINT command_ = 0;
    HMENU handle_ = nullptr;
    HBITMAP bitmap_ = nullptr;
};

class TMenu : public TComponent {
    VCL_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;

    TMenuItem* Items() const { return items_; }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* v);
    HMENU Handle() { return items_->Handle(); }
    // The item whose ShortCut matches, if any (enabled and visible up its path).
    TMenuItem* FindShortCut(TShortCut shortCut) const;
    // Runs the item with this shortcut; true when one ran.
    bool IsShortCut(WORD key, TShiftState shift);

    void Notification(TComponent* component, TOperation operation) override;

protected:
    friend class TMenuItem;
    virtual bool IsBar() const { return false; }
    // The structure or an item changed after the handle was made.
    virtual void MenuChanged();

private:
    static void RebuildTree(TMenuItem* item);
    TMenuItem* items_;
    TImageList* images_ = nullptr;
};

// The menu bar of a form (TForm::SetMenu shows it; the form reaches it through
// TForm::MenuHooks, which this unit fills in).
class TMainMenu : public TMenu {
    VCL_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner);

    // Menu messages that reach the form: WM_COMMAND from a menu runs its item.
    bool HandleMessage(TMessage& message);

protected:
    bool IsBar() const override { return true; }
    void MenuChanged() override;

private:
    // The form showing this menu: the owner, when it took the menu.
    TForm* ShowingForm() const;
};

// Lets TForm reach main menus (idempotent; TMainMenu's constructor calls it).
void InstallMenuHooks();

enum TPopupAlignment { paLeft, paRight, paCenter };
extern const TIdentMap PopupAlignmentIdents;

class TPopupMenu : public TMenu {
    VCL_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner);

    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment v) { alignment_ = v; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* v) { popupComponent_ = v; }

    // Shows the menu at a screen point and runs the chosen item before returning.
    virtual void Popup(int x, int y);

    TNotifyEvent OnPopup;

private:
    TPopupAlignment alignment_ = paLeft;
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
};

// Routes a menu command to its item; false when no item has this identifier.
bool DispatchMenuCommand(UINT command);
