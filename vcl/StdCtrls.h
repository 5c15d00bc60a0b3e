// Standard controls over the system's EDIT, BUTTON and COMBOBOX classes, and the label.
//
//   auto* box = new TCheckBox(form);
//   box->SetParent(form);
//   box->SetCaption(L"指定時間経過で動作モード実行");
//   box->OnClick = [](TObject*) { ... };  // runs whenever the tick state changes
//   box->SetChecked(true);
#pragma once

#include "ControlUtil.h"
#include "Forms.h"

// Border of edits, list views and similar boxes: bsNone or bsSingle of TFormBorderStyle.
extern const TIdentMap ControlBorderStyleIdents;

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
extern const TIdentMap EditCharCaseIdents;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
extern const TIdentMap ScrollStyleIdents;
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
extern const TIdentMap CheckBoxStateIdents;
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };
extern const TIdentMap ComboBoxStyleIdents;

// The form that a control stands on (nullptr when it is on none).
TForm* GetParentForm(TControl* control);

// ---------------------------------------------------------------------------------------
// Edits

// A single-line EDIT window. The memo below reuses it with multi-line styles.
class TCustomEdit : public TWinControl {
    VCL_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);

    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);  // 0: no limit
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase v);
    wchar_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(wchar_t v);
    // As form files write it: one character between quotes, empty for none.
    UnicodeString PasswordCharText() const { return passwordChar_ ? UnicodeString(passwordChar_) : UnicodeString(); }
    void SetPasswordCharText(const UnicodeString& v) { SetPasswordChar(v.IsEmpty() ? L'\0' : v[1]); }
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);

    // Selection in 0-based character positions, as the edit window counts them.
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    UnicodeString SelText() const;
    void SetSelText(const UnicodeString& v);  // replaces the selection
    void SelectAll();
    void ClearSelection() { SetSelText(UnicodeString()); }
    void Clear() { SetText(UnicodeString()); }
    bool Modified() const;
    void SetModified(bool v);
    bool CanUndo() const;
    void Undo();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();

    void Dispatch(TMessage& message) override;

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void InitializeWnd() override;
    void DestroyWnd() override;
    void DoEnter() override;
    HBRUSH ControlColorBrush(HDC dc) override;
    virtual void Change();  // runs OnChange
    void ApplyImeMode();
    // EN_CHANGE during creation and loading is the library's own doing, not a change.
    bool creating_ = false;

private:
    int maxLength_ = 0;
    bool readOnly_ = false;
    TImeMode imeMode_ = imDontCare;
    TAlignment alignment_ = taLeftJustify;
    TEditCharCase charCase_ = ecNormal;
    wchar_t passwordChar_ = 0;
    bool autoSelect_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
    bool hideSelection_ = true;
    vclutil::SolidBrushCache brush_;
    // The selection of a window that went, for the next one (a re-creation).
    DWORD keptSelStart_ = 0, keptSelEnd_ = 0;
    bool selectionKept_ = false;
};

class TEdit : public TCustomEdit {
    VCL_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TCustomMemo;

// The lines of a memo, read from and written to its text.
class TMemoStrings : public TStrings {
    VCL_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TCustomMemo* memo) : memo_(memo) {}
    int Count() const override;
    UnicodeString Get(int index) const override;
    TObject* GetObject(int index) const override { return nullptr; }
    void Put(int index, const UnicodeString& s) override;
    void PutObject(int index, TObject* object) override {}
    void Insert(int index, const UnicodeString& s, TObject* object = nullptr) override;
    void Delete(int index) override;
    void Clear() override;

private:
    std::vector<UnicodeString> Lines() const;
    void SetLines(const std::vector<UnicodeString>& lines);
    TCustomMemo* memo_;
};

// A multi-line EDIT window.
class TCustomMemo : public TCustomEdit {
    VCL_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool v);
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool v) { wantTabs_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    TStrings* Lines() const { return lines_.get(); }

    // Lone line feeds become CR LF, which the edit window needs to break lines.
    void SetText(const UnicodeString& v) override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void KeyPress(wchar_t& key) override;

private:
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
    std::unique_ptr<TMemoStrings> lines_;
};

class TMemo : public TCustomMemo {
    VCL_CLASS(TMemo, TCustomMemo)
public:
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// ---------------------------------------------------------------------------------------
// Label

// Text painted on the parent with DrawTextW; no window of its own.
class TCustomLabel : public TGraphicControl {
    VCL_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* v);

    void SetText(const UnicodeString& v) override;
    void SetBounds(int left, int top, int width, int height) override;
    void ScaleControl(int m, int d) override;
    void Paint() override;
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& message) override;

    // Fits the bounds to the caption when AutoSize is on.
    void AdjustBounds();

protected:
    void FontChanged() override;
    // The size AutoSize gives the label for text: DrawText's measure in the label's font,
    // wrapped at the current width under WordWrap. A label that draws more around its
    // caption (a frame, a margin) adds that room.
    virtual TSize AutoSizeExtent(const UnicodeString& text);
    // DrawTextW flags for the current settings (without DT_CALCRECT).
    UINT TextFlags() const;
    // Background colour when not transparent: the parent's while ParentColor holds.
    TColor BackgroundColor() const;

private:
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
    bool adjusting_ = false;
};

class TLabel : public TCustomLabel {
    VCL_CLASS(TLabel, TCustomLabel)
public:
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// ---------------------------------------------------------------------------------------
// Buttons

// A push button. Default and Cancel register it with its form, whose Enter and Esc
// press it; a ModalResult other than mrNone is handed to the form on click.
class TButton : public TWinControl {
    VCL_CLASS(TButton, TWinControl)
public:
    explicit TButton(TComponent* owner);

    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    void Click() override;
    void Dispatch(TMessage& message) override;
    void SetParent(TWinControl* parent) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    // Tells the form (or stops telling it) that Enter or Esc presses this button.
    void RegisterWithForm(bool attach);
    // Shows the default-button frame while this button is the one Enter presses.
    void SetButtonStyle(bool isDefault);
    bool active_ = false;  // shows the default frame now

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
    bool wordWrap_ = false;
};

// BUTTON windows with a check mark: the check box and the radio button.
class TCustomCheckBox : public TWinControl {
    VCL_CLASS(TCustomCheckBox, TWinControl)
public:
    explicit TCustomCheckBox(TComponent* owner);

    TCheckBoxState State() const { return state_; }
    // Runs OnClick when the state changes, and only then.
    void SetState(TCheckBoxState v);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v);
    // taRightJustify: text right of the box (the usual), taLeftJustify: left of it.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
    bool wordWrap_ = false;
};

class TCheckBox : public TCustomCheckBox {
    VCL_CLASS(TCheckBox, TCustomCheckBox)
public:
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// A radio button; checking one unchecks the other radio buttons of the same parent.
// OnClick runs when it becomes checked, by the user or from code.
class TRadioButton : public TWinControl {
    VCL_CLASS(TRadioButton, TWinControl)
public:
    explicit TRadioButton(TComponent* owner);

    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;

private:
    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
    bool wordWrap_ = false;
};

// A framed container with a caption (BUTTON with BS_GROUPBOX).
class TCustomGroupBox : public TWinControl {
    VCL_CLASS(TCustomGroupBox, TWinControl)
public:
    explicit TCustomGroupBox(TComponent* owner);
    void Dispatch(TMessage& message) override;
    void AlignControls(TRect& rect) override;

protected:
    void CreateParams(TCreateParams& params) override;
    // Height of the caption line at the current font, in pixels.
    int CaptionHeight() const;

private:
    vclutil::SolidBrushCache brush_;
};

class TGroupBox : public TCustomGroupBox {
    VCL_CLASS(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// ---------------------------------------------------------------------------------------
// Combo box

class TComboBox : public TWinControl {
    VCL_CLASS(TComboBox, TWinControl)
public:
    // Focused also while its inner edit holds the focus (csDropDown).
    bool Focused() const override;
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    TStrings* Items() const { return items_.get(); }
    int ItemIndex() const;
    void SetItemIndex(int v);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle v);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v);
    // The height of the list's items: the system's for the font while the box has a
    // window. A value set here (above 0) is kept but sizes nothing: it is for owner-drawn
    // boxes, which this library does not make.
    int ItemHeight() const;
    void SetItemHeight(int v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);

    void SetText(const UnicodeString& v) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Dispatch(TMessage& message) override;
    void Loaded() override;

    TNotifyEvent OnChange;   // the text changed by typing or by choosing an item
    TNotifyEvent OnSelect;   // an item was chosen from the list
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    HBRUSH ControlColorBrush(HDC dc) override;
    virtual void Change();
    void ItemsChanged();
    void ApplyDropDownHeight();

private:
    std::unique_ptr<TStringList> items_;
    mutable int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int itemHeight_ = 16;
    int maxLength_ = 0;
    bool sorted_ = false;
    bool syncing_ = false;
    vclutil::SolidBrushCache brush_;
};
