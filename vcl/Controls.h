// Controls: positioned, visible components; windowed controls own a Win32 window.
//
// Message flow: one subclass procedure serves every window the library makes. It wraps
// the message in a TMessage and hands it to the control's WindowProc (by default
// WndProc), which calls Dispatch; a class handles the messages it knows in its Dispatch
// override and passes the rest to inherited::Dispatch, ending in DefaultHandler, the
// window's original procedure. Parents reflect WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*,
// WM_DRAWITEM and scroll messages to the child they concern as CN_BASE + message.
//
// Painting is one path for every window, system classes included: WM_PAINT and
// WM_PRINTCLIENT erase the background (Brush, or the system class's own), call
// PaintWindow(dc), whose default lets a system class draw itself into dc, and then
// paint the windowless children. With DoubleBuffered all of it goes into a memory
// bitmap first. A control draws over the system's picture by overriding PaintWindow
// and calling the inherited one first, or instead of it by not calling it.
//
// Focus: when it moves, the controls that do not contain the new focus are exited,
// innermost first, and those from the common parent down to it are entered (DoExit,
// DoEnter); then CM_FOCUSCHANGED goes to every control of the form.
#pragma once

#include "Graphics.h"

#include <functional>
#include <memory>
#include <vector>

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Library-internal notifications, sent with Perform (no window needed).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 3;
constexpr UINT CM_FONTCHANGED = CM_BASE + 4;
constexpr UINT CM_COLORCHANGED = CM_BASE + 5;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 9;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5 + 0x100;
constexpr UINT CM_DIALOGCHAR = CM_DIALOGKEY + 1;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 31;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 32;
// Reflected notifications: CN_BASE + WM_COMMAND and so on.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;

// How a control takes part in mouse handling (bits of ControlStyle).
enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1u << 0,  // may hold child controls
    csCaptureMouse = 1u << 1,     // captures the mouse while a button is down
    csClickEvents = 1u << 2,      // a left press and release inside runs Click
    csDoubleClicks = 1u << 3,     // a double click runs DblClick
    csOpaque = 1u << 4,           // paints its whole area (no background erase)
    csSetCaption = 1u << 5,
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
extern const TIdentMap AlignIdents;
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
extern const TIdentMap AlignmentIdents;
enum TTextLayout { tlTop, tlCenter, tlBottom };
extern const TIdentMap TextLayoutIdents;
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
extern const TIdentMap BevelCutIdents;
enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
                imSHanguel, imHanguel };
extern const TIdentMap ImeModeIdents;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : uint32_t {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = uint32_t;
TShiftState KeyDataToShiftState(LPARAM keyData);  // from a key message plus the keyboard state

// Sides of the parent a control keeps its distance to when the parent is resized
// (bit i = kind i); the default is [akLeft, akTop].
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = uint32_t;
constexpr TAnchors kDefaultAnchors = (1u << akLeft) | (1u << akTop);
extern const TIdentMap AnchorIdents;

// Mouse pointers by number: 0 lets the window class decide, the negative ones are the
// system's shapes.
using TCursor = int;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6,
                  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
                  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
                  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22;
extern const TIdentMap CursorIdents;
// The system cursor of a TCursor (nullptr for crDefault; crNone hides it).
HCURSOR CursorHandleOf(TCursor cursor);

// Values kept for a form designer only (drag and dock, reading order, help, touch, and
// the design size and explicit bounds it writes for itself): read from a form file and
// written back, without effect in the program.
enum TDragKind { dkDrag, dkDock };
extern const TIdentMap DragKindIdents;
enum TDragMode { dmManual, dmAutomatic };
extern const TIdentMap DragModeIdents;
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
extern const TIdentMap BiDiModeIdents;
enum THelpType { htKeyword, htContext };
extern const TIdentMap HelpTypeIdents;
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
extern const TIdentMap BevelKindIdents;
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
extern const TIdentMap BevelEdgeIdents;

// Named values of one object, kept as read (see the list above).
class TStoredValues {
public:
    TValue Get(const UnicodeString& name) const;
    void Set(const UnicodeString& name, const TValue& value) { values_[name] = value; }
    bool Has(const UnicodeString& name) const { return values_.count(name) != 0; }

private:
    std::map<UnicodeString, TValue> values_;
};

VCL_EVENT_TYPE(TKeyPressEvent, void(TObject* Sender, wchar_t& Key));
VCL_EVENT_TYPE(TKeyEvent, void(TObject* Sender, WORD& Key, TShiftState Shift));
VCL_EVENT_TYPE(TMouseEvent, void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y));
VCL_EVENT_TYPE(TMouseMoveEvent, void(TObject* Sender, TShiftState Shift, int X, int Y));
// MousePos in client pixels; (-1, -1) when the keyboard asked for the menu.
VCL_EVENT_TYPE(TContextPopupEvent, void(TObject* Sender, TPoint MousePos, bool& Handled));
VCL_EVENT_TYPE(TMouseWheelEvent,
               void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled));
// Designer-only events: read and written with the form, never fired.
VCL_EVENT_TYPE(TDragDropEvent, void(TObject* Sender, TObject* Source, int X, int Y));
VCL_EVENT_TYPE(TDragOverEvent, void(TObject* Sender, TObject* Source, int X, int Y, int State, bool& Accept));
VCL_EVENT_TYPE(TEndDragEvent, void(TObject* Sender, TObject* Target, int X, int Y));
VCL_EVENT_TYPE(TStartDragEvent, void(TObject* Sender, TObject*& DragObject));
VCL_EVENT_TYPE(TGestureEvent, void(TObject* Sender, const void* EventInfo, bool& Handled));

class TWinControl;
class TPopupMenu;

// Space kept around a control aligned with AlignWithMargins.
class TMargins : public TPersistent {
    VCL_CLASS(TMargins, TPersistent)
public:
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Right() const { return right_; }
    int Bottom() const { return bottom_; }
    void SetLeft(int v) { Change(left_, v); }
    void SetTop(int v) { Change(top_, v); }
    void SetRight(int v) { Change(right_, v); }
    void SetBottom(int v) { Change(bottom_, v); }
    void SetMargins(int left, int top, int right, int bottom);
    void Assign(const TPersistent& source) override;
    TNotifyEvent OnChange;

private:
    void Change(int& field, int v);
    int left_ = 3, top_ = 3, right_ = 3, bottom_ = 3;
};

// Smallest and largest size of a control; 0 leaves that side free.
class TSizeConstraints : public TPersistent {
    VCL_CLASS(TSizeConstraints, TPersistent)
public:
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v) { Change(minWidth_, v); }
    void SetMinHeight(int v) { Change(minHeight_, v); }
    void SetMaxWidth(int v) { Change(maxWidth_, v); }
    void SetMaxHeight(int v) { Change(maxHeight_, v); }
    void Assign(const TPersistent& source) override;
    // The size the constraints allow for the wanted one.
    void Apply(int& width, int& height) const;
    TNotifyEvent OnChange;

private:
    void Change(int& field, int v);
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

// Touch and gesture settings of a form designer, kept as read.
class TTouchManager : public TPersistent {
    VCL_CLASS(TTouchManager, TPersistent)
public:
    TStoredValues& DesignerValues() { return values_; }
    const TStoredValues& DesignerValues() const { return values_; }

private:
    TStoredValues values_;
};

// Where a child placed by anchors started: its bounds and its parent's client size.
struct TAnchorOrigin {
    TRect Bounds;
    int ParentWidth = 0, ParentHeight = 0;
    bool Valid = false;
};

// Pure geometry of anchoring: the bounds of a child whose parent's client went from
// the origin's size to (parentWidth, parentHeight).
TRect AnchoredBounds(const TAnchorOrigin& origin, TAnchors anchors, int parentWidth, int parentHeight);

// Base of everything visible. Bounds are in the parent's client pixels; form files
// give them at 96 DPI and the form scales them to its monitor (ScaleControl).
class TControl : public TComponent {
    VCL_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetParentComponent() const override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    virtual void SetClientWidth(int v) { SetWidth(v); }
    virtual void SetClientHeight(int v) { SetHeight(v); }
    virtual TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;
    // Screen position of this control's client origin.
    TPoint ClientOrigin() const { return ClientToScreen(TPoint{0, 0}); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign v);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a form that is itself showing.
    bool Showing() const;
    // Read through GetEnabled, which a compound control may answer for its inner controls.
    bool Enabled() const { return GetEnabled(); }
    virtual bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    // Caption and Text are one value, as in the class library.
    UnicodeString Caption() const { return GetText(); }
    void SetCaption(const UnicodeString& v) { SetText(v); }
    virtual UnicodeString GetText() const { return text_; }
    UnicodeString Text() const { return GetText(); }
    virtual void SetText(const UnicodeString& v);

    TColor Color() const { return color_; }
    virtual void SetColor(TColor v);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont* Font() const { return font_.get(); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v);
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& v) { hint_ = v; }
    // The parent's value while ParentShowHint holds; setting it ends ParentShowHint.
    bool ShowHint() const;
    void SetShowHint(bool v);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor v) { cursor_ = v; }
    // A cursor of the program's own (a resource), before Cursor.
    HCURSOR CursorHandle() const { return cursorHandle_ ? cursorHandle_ : CursorHandleOf(cursor_); }
    void SetCursorHandle(HCURSOR c) { cursorHandle_ = c; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors v);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    TMargins* Margins() const { return margins_.get(); }
    bool AlignWithMargins() const { return alignWithMargins_; }
    void SetAlignWithMargins(bool v);
    TComponent* Action() const { return action_; }
    void SetAction(TComponent* v);
    TTouchManager* Touch() const { return touch_.get(); }
    TStoredValues& DesignerValues() { return designerValues_; }
    const TStoredValues& DesignerValues() const { return designerValues_; }
    void Notification(TComponent* component, TOperation operation) override;
    uint32_t ControlStyle() const { return controlStyle_; }
    void SetControlStyle(uint32_t v) { controlStyle_ = v; }

    // Window-less messages and the dispatch chain.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    std::function<void(TMessage&)> WindowProc;  // hook; defaults to WndProc
    virtual void WndProc(TMessage& message);
    virtual void Dispatch(TMessage& message);
    virtual void DefaultHandler(TMessage& message);

    virtual void Invalidate();
    virtual void Update();
    void Refresh() { Repaint(); }
    virtual void Repaint();
    void BringToFront();
    void SendToBack();

    // Scales bounds and font by m/d (DPI change); windowed controls recurse.
    virtual void ScaleControl(int m, int d);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;
    TContextPopupEvent OnContextPopup;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDock;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDock;
    TStartDragEvent OnStartDrag;
    TGestureEvent OnGesture;

    virtual void Click();  // runs OnClick
    virtual void DblClick();

protected:
    // Runs OnContextPopup; Handled stops the menu.
    virtual void DoContextPopup(TPoint mousePos, bool& handled);
    // Runs OnMouseWheel; true when handled.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void Resize();  // runs OnResize
    virtual void FontChanged();
    virtual void VisibleChanging() {}
    void RequestAlign();
    // Records bounds set from outside as the origin its anchors keep.
    void NoteBounds(int left, int top, int width, int height);
    // Expires when the control is freed: a handler may free its sender, so code that runs
    // one looks at this (or takes a THandlerGuard) before it touches the control again.
    std::weak_ptr<void> Alive() const { return life_; }

    friend class TWinControl;
    friend class THandlerGuard;

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    UnicodeString text_;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    UnicodeString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    HCURSOR cursorHandle_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    TComponent* action_ = nullptr;
    TAnchors anchors_ = kDefaultAnchors;
    TAnchorOrigin anchorOrigin_;
    bool anchoring_ = false;  // the parent moves it by its anchors
    std::unique_ptr<TSizeConstraints> constraints_;
    std::unique_ptr<TMargins> margins_;
    bool alignWithMargins_ = false;
    std::unique_ptr<TTouchManager> touch_;
    TStoredValues designerValues_;
    uint32_t controlStyle_ = csCaptureMouse | csClickEvents | csDoubleClicks | csSetCaption;
    bool clicked_ = false;          // left button went down on this control
    bool inParentUpdate_ = false;   // taking the parent's font or colour
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Taken before the library runs a program's handler (or anything that may run one): the
// handler may free its control, a control around it or the form. The guard keeps a weak
// hold on the control, and on the controls it is told to watch with every control
// around them as they are now, and afterwards tells which of them still exist; nothing
// it calls gone may be touched again. Taking one costs no allocation: it stands on
// paths every message takes.
class THandlerGuard {
public:
    explicit THandlerGuard(const TControl* control);
    // Watches another control, and the ones around it, as well.
    void Watch(const TControl* control);
    // The control the guard was taken for still exists.
    bool Alive() const { return !self_.expired(); }
    // c, the guarded control or one watched, still exists; any other counts as gone.
    bool Alive(const TControl* c) const;

private:
    const TControl* control_;
    std::weak_ptr<void> self_;
    std::vector<std::pair<const TControl*, std::weak_ptr<void>>> watched_;
};

// The control whose hint shows now (nullptr: none) and the tooltip window that shows it.
// A hint appears after the mouse rested on a control with ShowHint and a Hint for
// kHintPauseMs; the text before a '|' is shown.
constexpr UINT kHintPauseMs = 500;
TControl* HintControl();
HWND HintWindow();

// The control that receives mouse messages while a button is held (windowless controls
// included); nullptr when none.
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);

// A control without a window: its parent paints it (Paint with Canvas bound to the
// parent's DC, origin moved to the control) and routes mouse messages to it.
class TGraphicControl : public TControl {
    VCL_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    void Invalidate() override;
    virtual void Paint() {}

private:
    friend class TWinControl;
    std::unique_ptr<TCanvas> canvas_;
};

struct TCreateParams {
    UnicodeString ClassName;  // our own class when WindowClassProc is set, else a system class
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    UINT WindowClassStyle = CS_DBLCLKS;
    HBRUSH Background = nullptr;
    bool OwnClass = true;  // register ClassName with DefWindowProcW as original procedure
};

// The most of its text a top-level window (a form's title) is given: the window system
// copies a title whole wherever it goes, and one of a million characters is more than
// it has room for. The control's Caption keeps the whole text.
constexpr int kMaxTitleLength = 32767;

// A control with a Win32 window, created on demand (HandleNeeded) and recreated when a
// style changes (RecreateWnd); its state lives in fields, so it survives recreation.
class TWinControl : public TControl {
    VCL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    HWND Handle();  // creates the window (and its parents') when needed
    HWND WindowHandle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded();
    // Replaces the window by a new one made from the current state (after a change of
    // style). Safe from any handler: a request while this window, or one around it, is
    // being destroyed or re-created is done once after that, never nested. The text, the
    // focus and the order among the siblings are kept; no enter or exit event fires.
    void RecreateWnd();

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(index); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void SetParent(TWinControl* parent) override;
    // Topmost visible child (windowless or not) at a client point; nullptr when none.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false, bool windowlessOnly = false) const;
    // Sends message to every child until one sets a result other than 0.
    void Broadcast(TMessage& message);
    // Sends msg (no parameters) to every child; not to one a handler freed meanwhile.
    void NotifyControls(UINT msg);

    int TabOrder() const;
    void SetTabOrder(int v);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    bool CanFocus() const;
    // The windowed controls inside this one in tab order, each followed by its own.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // Keyboard navigation over GetTabOrderList: the control after (or before) current,
    // wrapping round; nullptr when no other qualifies. A control qualifies when it can
    // take the focus (it and every parent visible and enabled), has TabStop when
    // checkTabStop says so, and is a child of this one when checkParent says so. A
    // container with TabStop is a stop of its own before its children; one without
    // hands on to them. current outside the list starts the walk at an end.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
    // Focuses the control FindNextControl finds: Tab's walk over the whole tree with
    // checkTabStop, a walk among this control's children without it. False when none.
    bool SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    // Read through a virtual, so a compound control counts as focused when an inner control is.
    virtual bool Focused() const;
    virtual void SetFocus();
    // Background brush; its colour follows Color (WM_ERASEBKGND, WM_CTLCOLOR*).
    TBrush* Brush() const { return brush_.get(); }
    // Paints through a memory bitmap (any window, system classes included). Follows
    // the parent while ParentDoubleBuffered holds; setting it ends ParentDoubleBuffered.
    bool DoubleBuffered() const;
    void SetDoubleBuffered(bool v);
    bool ParentDoubleBuffered() const { return parentDoubleBuffered_; }
    void SetParentDoubleBuffered(bool v);

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetText(const UnicodeString& v) override;
    UnicodeString GetText() const override;
    void SetColor(TColor v) override;
    TRect ClientRect() const override;
    int ClientWidth() const override;
    int ClientHeight() const override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void ScaleControl(int m, int d) override;

    // Lays out aligned children inside this control's client area.
    void Realign();
    virtual void AlignControls(TRect& rect);

    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void Loaded() override;

    // The control with this window, if the library made it.
    static TWinControl* FromHandle(HWND hwnd);
    // Control identifier used in WM_COMMAND (unique per process).
    int ControlId() const { return id_; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();   // registers the class, creates the window, subclasses it
    virtual void CreateHandle();
    virtual void DestroyWnd();
    // After the window exists: apply font, text, enabled state and other stored values.
    virtual void InitializeWnd();
    virtual void DoEnter();
    virtual void DoExit();
    // WM_CHAR: OnKeyPress may change Key; 0 drops the character.
    virtual void KeyPress(wchar_t& key);
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    // Paints graphic children after the window painted itself.
    virtual void PaintControls(HDC dc);
    // Paints the window into dc (WM_PAINT, buffered or not, and WM_PRINTCLIENT). The
    // default lets a system class draw itself; override to draw over or instead of it.
    virtual void PaintWindow(HDC dc);
    // Background brush for WM_CTLCOLOR* reflected to this control (nullptr: default).
    virtual HBRUSH ControlColorBrush(HDC dc);
    int DpiForWindow() const;
    // Fills the background with Color (own window classes; WM_ERASEBKGND).
    virtual void EraseBackground(HDC dc);
    // True for windows of a class the library registered (not a system control).
    bool OwnClass() const { return ownClass_; }

    HWND handle_ = nullptr;
    std::vector<TControl*> controls_;  // in tab order for windowed ones
    bool tabStop_ = false;
    int id_ = 0;

    // Reads the bounds back from the window (after the system moved or sized it).
    void UpdateBoundsFromWindow();
    // Runs step on each child there is now, leaving out any that an earlier step freed;
    // stops, and answers false, once a step has freed this control.
    bool ForEachChild(const std::function<void(TControl*)>& step);

private:
    friend class TControl;
    friend class TForm;
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
    static bool Subclass(HWND h, TWinControl* control);
    static void Unsubclass(HWND h);
    void CreateChildHandles();
    void DestroyHandle();  // DestroyWnd, marked as running
    void RecreateHandle();
    void WMPaint(TMessage& message);
    void PaintInto(HDC dc, bool erase);
    void EraseInto(HDC dc);
    void PaintBuffered(HDC dc);
    void MouseMessage(TMessage& message);
    bool RouteToWindowless(TMessage& message);
    void ReflectToChild(TMessage& message, HWND child, bool walkUp);
    void SortByTabOrder();
    void EnsureControlParent();
    TControl* MouseTarget(TPoint p) const;
    void ApplyAnchors();
    HBRUSH BackgroundBrush();
    std::wstring TextForWindow(const UnicodeString& text, bool topLevel);
    UnicodeString WindowText() const;
    std::unique_ptr<TBrush> brush_;
    TColor brushSyncedColor_ = clNone;
    bool doubleBuffered_ = false;
    bool parentDoubleBuffered_ = true;
    bool ownClass_ = false;
    bool textCut_ = false;        // the window shows the start of text_ (kMaxTitleLength)
    bool aligning_ = false;
    int inWndProc_ = 0;           // depth of the subclass procedure for this window
    UINT passThrough_ = 0;        // message that goes straight to the original procedure
    int desiredTabOrder_ = -1;    // TabOrder read from a form file, applied after loading
    bool destroying_ = false;       // DestroyWnd is running
    bool recreating_ = false;       // RecreateWnd is running
    bool recreatePending_ = false;  // asked for again meanwhile
};

// The library's control that a window belongs to: its own, or the nearest one around a
// system window inside it (the edit of a combo box); nullptr when none.
TWinControl* FindControl(HWND wnd);

// A hidden message-only window whose messages go to proc (timers and the like). proc
// returns true when it handled a message; the rest go to DefWindowProcW. An exception
// from proc is shown by the application object.
HWND AllocateHWnd(std::function<bool(TMessage&)> proc);
void DeallocateHWnd(HWND wnd);

// A windowed control that paints itself on a canvas (custom-drawn controls).
class TCustomControl : public TWinControl {
    VCL_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }
    virtual void Paint() {}

protected:
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TCanvas> canvas_;
};

// Image lists: small pictures for list views and menus.
class TImageList : public TComponent {
    VCL_CLASS(TImageList, TComponent)
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;
    int Width() const { return width_; }
    void SetWidth(int v);
    int Height() const { return height_; }
    void SetHeight(int v);
    int Count() const;
    // Adds a bitmap, optionally with a mask; returns its index or -1.
    int Add(TBitmap* image, TBitmap* mask);
    // Adds an icon with its own mask, scaled to the list's size; returns the index or -1.
    int AddIcon(TIcon* icon);
    void Clear();
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    HIMAGELIST Handle();
    // Form files name resources to load: "ICON:NAME;ICON:OTHER".
    UnicodeString ResourceImages() const { return resources_; }
    void SetResourceImages(const UnicodeString& v);
    TNotifyEvent OnChange;

private:
    void Changed();
    void LoadResources();
    int width_ = 16, height_ = 16;
    HIMAGELIST handle_ = nullptr;
    UnicodeString resources_;
};

// The library's classes that a form file may name: the form first, then by unit.
const std::vector<const TClassInfo*>& StandardClasses();
// Registers each of them (idempotent; the form-file reader calls it before it looks up
// a class).
void RegisterStandardClasses();
