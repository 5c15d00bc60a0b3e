// Common controls: the tab control and the list view.
#pragma once

#include "StdCtrls.h"

VCL_EVENT_TYPE(TTabChangingEvent, void(TObject* Sender, bool& AllowChange));

// ---------------------------------------------------------------------------------------
// Tab control

// A row of tabs over one page area (WC_TABCONTROL). The page area below the tabs is the
// client area of its children: an alClient child fills it. The user's switch asks
// OnChanging (which may refuse) and then reports OnChange; setting TabIndex from code
// raises neither.
class TTabControl : public TWinControl {
    VCL_CLASS(TTabControl, TWinControl)
public:
    explicit TTabControl(TComponent* owner);
    ~TTabControl() override;

    TStrings* Tabs() const { return tabs_.get(); }
    int TabIndex() const;
    void SetTabIndex(int v);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v);

    // Turns to the next (or previous) tab, wrapping, as a click on it would: OnChanging
    // may refuse, OnChange follows the switch. Ctrl+Tab and Ctrl+Shift+Tab do this while
    // the focus is on the control or inside it. True when the tab changed.
    bool SelectNextTab(bool goForward);

    // The page area in client coordinates.
    TRect DisplayRect() const;
    void AlignControls(TRect& rect) override;
    void Dispatch(TMessage& message) override;

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void FontChanged() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    virtual bool CanChange();  // runs OnChanging
    virtual void Change();     // runs OnChange
    void TabsChanged();
    void FillTabs(int index);  // the window's tabs from Tabs, then selects index
    bool ChangeTab(int index);
    bool HoldsFocus() const;
    // Ctrl+Tab turns the tab control around the focus, or the form's only one from
    // anywhere on the form (a tabbed dialog).
    bool TakesCtrlTab();

private:
    std::unique_ptr<TStringList> tabs_;
    mutable int tabIndex_ = -1;
    bool multiLine_ = false;
};

// ---------------------------------------------------------------------------------------
// List view

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
extern const TIdentMap ViewStyleIdents;
enum TItemChange { ctText, ctImage, ctState };

class TListView;
class TListColumns;
class TListItems;

class TListColumn : public TCollectionItem {
    VCL_CLASS(TListColumn, TCollectionItem)
public:
    explicit TListColumn(TCollection* collection) : TCollectionItem(collection) {}
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v);
    int Width() const { return width_; }
    void SetWidth(int v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);

private:
    UnicodeString caption_;
    int width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TCollection {
    VCL_CLASS(TListColumns, TCollection)
public:
    explicit TListColumns(TListView* owner);
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListView* Owner() const { return owner_; }

private:
    TListView* owner_;
};

class TListItem : public TPersistent {
    VCL_CLASS(TListItem, TPersistent)
public:
    explicit TListItem(TListItems* owner);
    ~TListItem() override;

    TListItems* Owner() const { return owner_; }
    TListView* ListView() const;
    int Index() const;
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    bool Selected() const;
    void SetSelected(bool v);
    bool Focused() const;
    void SetFocused(bool v);
    void* Data() const { return data_; }
    void SetData(void* v) { data_ = v; }
    TStrings* SubItems() const { return subItems_.get(); }
    void MakeVisible();
    void Delete();

private:
    friend class TListItems;
    friend class TListView;
    void SubItemsChanged();
    TListItems* owner_;
    UnicodeString caption_;
    int imageIndex_ = -1;
    bool selected_ = false;  // kept while the list view has no window
    bool focused_ = false;
    void* data_ = nullptr;
    std::unique_ptr<TStringList> subItems_;
};

class TListItems : public TPersistent {
    VCL_CLASS(TListItems, TPersistent)
public:
    explicit TListItems(TListView* owner) : owner_(owner) {}
    ~TListItems() override;

    TListView* Owner() const { return owner_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    TListItem* operator[](int index) const { return Item(index); }
    TListItem* Add();
    TListItem* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TListView;
    TListView* owner_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int updateCount_ = 0;
};

VCL_EVENT_TYPE(TLVSelectItemEvent, void(TObject* Sender, TListItem* Item, bool Selected));
VCL_EVENT_TYPE(TLVChangeEvent, void(TObject* Sender, TListItem* Item, TItemChange Change));

// A list view (WC_LISTVIEW) in the Explorer look: columns, items with small images,
// single or multiple selection.
class TListView : public TWinControl {
    VCL_CLASS(TListView, TWinControl)
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns* Columns() const { return columns_.get(); }
    TListItems* Items() const { return items_.get(); }
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle v);
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* v);
    TImageList* LargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v);
    bool ColumnClick() const { return columnClick_; }
    void SetColumnClick(bool v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool v);
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool v);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);

    // The first selected item, nullptr when none is selected.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);  // nullptr clears the selection
    int ItemIndex() const;
    void SetItemIndex(int v);
    int SelCount() const;
    void ClearSelection();
    TListItem* ItemFocused() const;

    void SetColor(TColor v) override;
    void ScaleControl(int m, int d) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& message) override;

    TLVSelectItemEvent OnSelectItem;
    TLVChangeEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void DestroyWnd() override;
    void FontChanged() override;

private:
    friend class TListItems;
    friend class TListItem;
    friend class TListColumns;
    void ColumnsChanged();
    void ApplyExtendedStyles();
    void ApplyImageLists();
    void ApplyColors();
    void InsertItemWindow(int index);
    void UpdateItemWindow(int index);
    void FillWindow();

    std::unique_ptr<TListColumns> columns_;
    std::unique_ptr<TListItems> items_;
    TViewStyle viewStyle_ = vsIcon;
    TImageList* smallImages_ = nullptr;
    TImageList* largeImages_ = nullptr;
    HIMAGELIST appliedSmall_ = nullptr;
    HIMAGELIST appliedLarge_ = nullptr;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool columnClick_ = true;
    bool hideSelection_ = true;
    bool multiSelect_ = false;
    bool gridLines_ = false;
    bool showColumnHeaders_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool filling_ = false;
};
