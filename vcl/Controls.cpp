// TControl, TGraphicControl, TWinControl, TCustomControl and TImageList: the window
// engine. Every window the library makes (or wraps) is subclassed with one procedure,
// SubclassProc, which turns the message into a TMessage and runs it through
// WindowProc -> WndProc -> Dispatch -> DefaultHandler (the window's original procedure).
#include "Controls.h"

#include "ControlCanvas.h"

#include "Forms.h"
#include "GdiObjects.h"
#include "Menus.h"
#include "SysUtils.h"
#include "WinDpi.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace {

// The object behind each subclassed window and the procedure it had before, kept in
// the process: window properties and comctl32's subclass chain ask the window manager
// on every message, which costs more than the handler itself on a busy desktop.
struct SubclassEntry {
    TWinControl* Control = nullptr;  // null once the object let go of a window it could not unhook
    // The procedure the window had before SubclassProc. CallPrevious falls back to DefWindowProcW
    // when it is null, as it is in the empty entry that FindSubclass returns for a window it does
    // not know.
    WNDPROC Previous = nullptr;
};

// A function-local static, so the mutex exists before the first window is subclassed, whatever the
// order of static initialisation. Every read and write of the map below takes it.
std::mutex& SubclassLock() {
    static std::mutex lock;
    return lock;
}

// Keyed by window handle. Subclass adds entries; Unsubclass removes them when the previous
// procedure can be put back, and SubclassProc removes them on WM_NCDESTROY.
std::unordered_map<HWND, SubclassEntry>& Subclassed() {
    static std::unordered_map<HWND, SubclassEntry> windows;
    return windows;
}

// Returns a copy rather than a reference, so the lock is held only for the lookup and the caller
// may run handlers that change the map. An unknown window yields an entry with both fields null.
SubclassEntry FindSubclass(HWND h) {
    const std::lock_guard<std::mutex> guard(SubclassLock());
    auto it = Subclassed().find(h);
    return it == Subclassed().end() ? SubclassEntry{} : it->second;
}

// Used for every message the library does not take itself, so a window with no recorded previous
// procedure still gets default processing.
LRESULT CallPrevious(const SubclassEntry& e, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return e.Previous ? CallWindowProcW(e.Previous, h, msg, wp, lp) : DefWindowProcW(h, msg, wp, lp);
}

TControl* g_captureControl = nullptr;  // receives mouse messages while a button is down
TControl* g_mouseControl = nullptr;    // under the mouse (CM_MOUSEENTER / CM_MOUSELEAVE)
// Counter behind NextControlId; each TWinControl takes the next value as its child-window id when
// it is constructed.
int g_nextControlId = 100;

// One tooltip for the process: armed when the mouse enters a control with a hint,
// shown after a pause, hidden when the mouse leaves or presses.
struct HintState {
    // The one tooltip window, created by ShowHintNow on first use and reused for every hint after
    // that.
    HWND tip = nullptr;
    // The control whose pause timer is running. It is cleared when the timer fires or when that
    // control's hint is hidden.
    TControl* armed = nullptr;
    // The control whose hint is on screen now; HintControl reports it and HideHintOf compares
    // against it.
    TControl* shown = nullptr;
    // Id of a thread timer made without a window; zero while none runs.
    UINT_PTR timer = 0;
    // Owns the characters the tooltip shows: TTM_ADDTOOLW is given a pointer into this string, so
    // the string must stay unchanged while the tip is up.
    std::wstring text;
} g_hint;

// Walks up the parent chain to the first windowed control that has a window. HintTimerProc uses it
// to drop a hint for a control with no window anywhere above it.
HWND NearestWindow(const TControl* c) {
    for (; c; c = c->Parent())
        if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->WindowHandle()) return w->WindowHandle();
    return nullptr;
}

// Resetting the id keeps a second call from passing the same timer to KillTimer again.
void StopHintTimer() {
    if (g_hint.timer) KillTimer(nullptr, g_hint.timer);
    g_hint.timer = 0;
}

// Disarms a pending hint and hides a shown one only when they belong to c. A control the mouse has
// left therefore does not cancel the hint of one it has since entered. Hiding switches off
// tracking of tool 1, the single tool ShowHintNow registers.
void HideHintOf(TControl* c) {
    if (!c) return;
    if (g_hint.armed == c) {
        g_hint.armed = nullptr;
        StopHintTimer();
    }
    if (g_hint.shown == c) {
        g_hint.shown = nullptr;
        if (g_hint.tip) {
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof(ti);
            ti.uId = 1;
            ti.hwnd = g_hint.tip;
            SendMessageW(g_hint.tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

void ShowHintNow(TControl* c) {
    const UnicodeString hint = c->Hint();
    const int bar = hint.Pos(L"|");
    // Only the part before the first '|' is shown. For "Save|Writes the file", Pos returns 5 and
    // SubString(1, 4) gives "Save"; a hint that starts with '|' yields empty text, and nothing is
    // shown.
    g_hint.text = (bar > 0 ? hint.SubString(1, bar - 1) : hint).std();
    if (g_hint.text.empty()) return;
    if (!g_hint.tip) {
        // Created on first use without owner or parent, topmost so it stays above the form it
        // describes.
        g_hint.tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (!g_hint.tip) return;
        SendMessageW(g_hint.tip, TTM_SETMAXTIPWIDTH, 0, 480);  // long hints wrap; line breaks hold
    }
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uId = 1;
    ti.hwnd = g_hint.tip;
    // The tool is deleted and added again on each show so that the new text pointer and flags
    // replace the old ones.
    SendMessageW(g_hint.tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    // Tracking with an absolute position places the tip at the point given below instead of near
    // the tool's rectangle.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.lpszText = g_hint.text.data();
    SendMessageW(g_hint.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    POINT pt{};
    GetCursorPos(&pt);
    // Placed below the cursor by two thirds of the cursor height, so the tip does not cover the
    // pointer. For example, a cursor 32 pixels high puts it 21 pixels lower (32 * 2 / 3 in
    // integers).
    SendMessageW(g_hint.tip, TTM_TRACKPOSITION, 0, MAKELPARAM(pt.x, pt.y + GetSystemMetrics(SM_CYCURSOR) * 2 / 3));
    SendMessageW(g_hint.tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    // Recorded only once the tip is active: an empty hint or a failed tooltip creation returns
    // earlier and leaves shown unchanged.
    g_hint.shown = c;
}

// Runs from the thread's message loop when the pause is over. The hint appears only if the mouse
// is still over the armed control and that control has a window up its chain; otherwise it is
// dropped.
void CALLBACK HintTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    StopHintTimer();
    TControl* c = g_hint.armed;
    g_hint.armed = nullptr;
    if (c && c == g_mouseControl && NearestWindow(c)) ShowHintNow(c);
}

// Called on CM_MOUSEENTER. It first hides a hint shown for another control, then restarts the
// pause timer. A control with ShowHint off or no Hint text arms nothing, but the other control's
// hint is still hidden.
void ArmHintFor(TControl* c) {
    if (g_hint.shown && g_hint.shown != c) HideHintOf(g_hint.shown);
    if (!c->ShowHint() || c->Hint().IsEmpty()) return;
    g_hint.armed = c;
    StopHintTimer();
    g_hint.timer = SetTimer(nullptr, 0, kHintPauseMs, HintTimerProc);
}

int NextControlId() {
    // WM_COMMAND carries 16 bits; ids stay below the range menus and dialogs use.
    const int id = g_nextControlId++;
    // Wraps back to 100 on reaching 0x7FFF, so ids run from 100 to 32766 and repeat only after
    // 32667 controls.
    if (g_nextControlId >= 0x7FFF) g_nextControlId = 100;
    return id;
}

// Sign-extends each 16-bit half, so points left of or above the window, as a captured mouse can
// report, come out negative. For example, a low word of 0xFFFF gives -1.
inline int LoX(LPARAM lp) { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline int HiY(LPARAM lp) { return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lp))); }
// Inverse of LoX/HiY: each coordinate is cut to 16 bits, so -5 packs as 0xFFFB and LoX reads it
// back as -5.
inline LPARAM PackPoint(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(static_cast<short>(x))) |
                               (static_cast<DWORD>(static_cast<WORD>(static_cast<short>(y))) << 16));
}

// Builds the shift state from the key flags a mouse message carries. Alt is not among those flags,
// so it is read from the keyboard state; a negative GetKeyState means the key is down.
TShiftState MouseShift(WPARAM wp) {
    TShiftState s = 0;
    if (wp & MK_SHIFT) s |= ssShift;
    if (wp & MK_CONTROL) s |= ssCtrl;
    if (wp & MK_LBUTTON) s |= ssLeft;
    if (wp & MK_RBUTTON) s |= ssRight;
    if (wp & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

// Only client-area moves and button messages. The wheel is handled separately in
// TWinControl::Dispatch.
bool IsMouseMessage(UINT msg) {
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Double-click messages count as presses, so they too hide the hint and take the capture in
// RouteToWindowless.
bool IsButtonDown(UINT msg) {
    return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
           msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
}

bool IsButtonUp(UINT msg) { return msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP; }

// Messages the library defines for itself never reach a window procedure.
bool IsLibraryMessage(UINT msg) { return msg >= CM_BASE && msg < 0xC000; }

// Runs once per process, on the first window or image list made. It registers the common-control
// classes named in the flags before any of them is created.
void EnsureCommonControls() {
    static std::once_flag once;
    std::call_once(once, [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                                  ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                                  ICC_UPDOWN_CLASS | ICC_USEREX_CLASSES};
        InitCommonControlsEx(&icc);
    });
}

// Registers the library's own window class under the name CreateParams chose, once per name. Its
// procedure is DefWindowProcW because every library window is subclassed right after creation, so
// messages sent during CreateWindowEx get default handling. A class registered meanwhile
// (ERROR_CLASS_ALREADY_EXISTS) is not treated as an error.
void RegisterOwnClass(const TCreateParams& p) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExW(instance, p.ClassName.c_str(), &existing)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = p.WindowClassStyle;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = p.Background;
    wc.lpszClassName = p.ClassName.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw EOSError(L"Cannot register the window class " + p.ClassName, GetLastError());
}

// Climbs to the topmost control and returns it only if it is a form. A control not yet placed in a
// form gives null, which every caller here checks.
TForm* ParentFormOf(const TControl* control) {
    const TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

// Replaces the property's stored test, for example Text is never stored and Color only while
// ParentColor is off.
TPropInfo StoredIf(TPropInfo p, std::function<bool(const TObject*)> stored) {
    p.IsStored = std::move(stored);
    return p;
}

// At most kMaxTitleLength characters of text, never half a surrogate pair.
std::wstring_view TitleStart(const std::wstring& text) {
    // The cut moves back one character when it would fall right after a high surrogate (0xD800 to
    // 0xDBFF), so the pair is dropped whole. With a limit of 4 and the text "abc" followed by a
    // pair, n goes from 4 to 3.
    size_t n = std::min(text.size(), static_cast<size_t>(kMaxTitleLength));
    if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return std::wstring_view(text).substr(0, n);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Identifier maps

const TIdentMap AlignIdents{{{L"alNone", alNone}, {L"alTop", alTop}, {L"alBottom", alBottom}, {L"alLeft", alLeft},
                             {L"alRight", alRight}, {L"alClient", alClient}, {L"alCustom", alCustom}}, L"TAlign"};
const TIdentMap AlignmentIdents{
    {{L"taLeftJustify", taLeftJustify}, {L"taRightJustify", taRightJustify}, {L"taCenter", taCenter}}, L"TAlignment"};
const TIdentMap TextLayoutIdents{{{L"tlTop", tlTop}, {L"tlCenter", tlCenter}, {L"tlBottom", tlBottom}}, L"TTextLayout"};
const TIdentMap BevelCutIdents{{{L"bvNone", bvNone}, {L"bvLowered", bvLowered}, {L"bvRaised", bvRaised},
                                {L"bvSpace", bvSpace}}, L"TBevelCut"};
const TIdentMap ImeModeIdents{{{L"imDisable", imDisable}, {L"imClose", imClose}, {L"imOpen", imOpen},
                               {L"imDontCare", imDontCare}, {L"imSAlpha", imSAlpha}, {L"imAlpha", imAlpha},
                               {L"imHira", imHira}, {L"imSKata", imSKata}, {L"imKata", imKata},
                               {L"imChinese", imChinese}, {L"imSHanguel", imSHanguel}, {L"imHanguel", imHanguel}}, L"TImeMode"};

const TIdentMap AnchorIdents{{{L"akLeft", akLeft}, {L"akTop", akTop}, {L"akRight", akRight}, {L"akBottom", akBottom}}, L"TAnchorKind"};
const TIdentMap CursorIdents{{{L"crDefault", crDefault}, {L"crNone", crNone}, {L"crArrow", crArrow},
                              {L"crCross", crCross}, {L"crIBeam", crIBeam}, {L"crSizeNESW", crSizeNESW},
                              {L"crSizeNS", crSizeNS}, {L"crSizeNWSE", crSizeNWSE}, {L"crSizeWE", crSizeWE},
                              {L"crUpArrow", crUpArrow}, {L"crHourGlass", crHourGlass}, {L"crDrag", crDrag},
                              {L"crNoDrop", crNoDrop}, {L"crHSplit", crHSplit}, {L"crVSplit", crVSplit},
                              {L"crMultiDrag", crMultiDrag}, {L"crSQLWait", crSQLWait}, {L"crNo", crNo},
                              {L"crAppStart", crAppStart}, {L"crHelp", crHelp}, {L"crHandPoint", crHandPoint},
                              {L"crSizeAll", crSizeAll}}, L"TCursor"};
const TIdentMap DragKindIdents{{{L"dkDrag", dkDrag}, {L"dkDock", dkDock}}, L"TDragKind"};
const TIdentMap DragModeIdents{{{L"dmManual", dmManual}, {L"dmAutomatic", dmAutomatic}}, L"TDragMode"};
const TIdentMap BiDiModeIdents{{{L"bdLeftToRight", bdLeftToRight}, {L"bdRightToLeft", bdRightToLeft},
                                {L"bdRightToLeftNoAlign", bdRightToLeftNoAlign},
                                {L"bdRightToLeftReadingOnly", bdRightToLeftReadingOnly}}, L"TBiDiMode"};
const TIdentMap HelpTypeIdents{{{L"htKeyword", htKeyword}, {L"htContext", htContext}}, L"THelpType"};
const TIdentMap BevelKindIdents{{{L"bkNone", bkNone}, {L"bkTile", bkTile}, {L"bkSoft", bkSoft}, {L"bkFlat", bkFlat}}, L"TBevelKind"};
const TIdentMap BevelEdgeIdents{{{L"beLeft", beLeft}, {L"beTop", beTop}, {L"beRight", beRight}, {L"beBottom", beBottom}}, L"TBevelEdge"};

namespace {
// Local to this file and built without a type name, unlike the maps above; only TTouchManager's
// kept properties use them.
const TIdentMap GestureIdents{{{L"igZoom", 0}, {L"igPan", 1}, {L"igRotate", 2}, {L"igTwoFingerTap", 3},
                               {L"igPressAndTap", 4}}};
const TIdentMap GestureOptionIdents{{{L"igoPanSingleFingerHorizontal", 0}, {L"igoPanSingleFingerVertical", 1},
                                     {L"igoPanInertia", 2}, {L"igoPanGutter", 3}, {L"igoParentPassthrough", 4}}};
const TIdentMap TabletOptionIdents{{{L"toPressAndHold", 0}, {L"toPenTapFeedback", 1}, {L"toPenBarrelFeedback", 2},
                                    {L"toTouchUIForceOn", 3}, {L"toTouchUIForceOff", 4}, {L"toTouchSwitch", 5},
                                    {L"toFlicks", 6}, {L"toSmoothScrolling", 7}, {L"toFlickFallbackKeys", 8}}};

// A value kept for a form designer: stored once read or set, written back as it came.
template <class C>
TPropInfo KeptProp(const wchar_t* name, TTypeKind kind, const TIdentMap* idents = nullptr) {
    // The value lives by name in the object's DesignerValues, not in a field, so it changes
    // nothing on the control. A name never read or set reads as integer 0 through
    // TStoredValues::Get, and IsStored turns true once the value was read or set, so it is written
    // back only when it came in.
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Idents = idents;
    // Kept as read, but only values the designer's own types hold.
    if (kind == TTypeKind::Integer) p.Range = vclprop::RangeOf<int32_t>();
    // An enumeration takes the range its identifier map covers; sets and the other kinds get no
    // range here.
    if (kind == TTypeKind::Enumeration && idents) p.Range = idents->Range();
    // Converted once, so each lambda captures its own string copy of the name rather than the
    // caller's pointer.
    const UnicodeString key = name;
    p.Get = [key](const TObject* o) { return static_cast<const C*>(o)->DesignerValues().Get(key); };
    p.Set = [key](TObject* o, const TValue& v) { static_cast<C*>(o)->DesignerValues().Set(key, v); };
    p.IsStored = [key](const TObject* o) { return static_cast<const C*>(o)->DesignerValues().Has(key); };
    return p;
}
}  // namespace

// A name never stored reads as integer zero rather than failing, so a kept property that was not
// in the form file still answers.
TValue TStoredValues::Get(const UnicodeString& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? TValue(int64_t(0)) : it->second;
}

// Maps a cursor constant to a shared system cursor. Related constants share one: the size and
// split cursors, the two drag cursors (both the arrow), and the wait and SQL-wait cursors. crNone,
// crDefault and any other value give null.
HCURSOR CursorHandleOf(TCursor cursor) {
    LPCWSTR id = nullptr;
    switch (cursor) {
    case crArrow: id = IDC_ARROW; break;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: case crSQLWait: id = IDC_WAIT; break;
    case crDrag: case crMultiDrag: id = IDC_ARROW; break;
    case crNoDrop: case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    case crNone: return nullptr;
    default: return nullptr;
    }
    return LoadCursorW(nullptr, id);
}

// Returns where a child goes when its parent's client size changed from the origin's size to the
// one given. On each axis, both anchors keep both distances and the child stretches. Only the far
// anchor moves it by the whole change, neither moves it by half, and only the near anchor leaves
// it alone. For example, when the width goes from 100 to 160, akLeft with akRight grows Right by
// 60, akRight alone moves both edges 60, and neither moves them 30.
TRect AnchoredBounds(const TAnchorOrigin& origin, TAnchors anchors, int parentWidth, int parentHeight) {
    TRect r = origin.Bounds;
    auto place = [](int32_t& lo, int32_t& hi, bool keepLo, bool keepHi, int delta) {
        if (keepLo && keepHi) {
            hi += delta;  // both distances kept: it stretches
            // A parent shrunk below the distances leaves the control zero wide instead of
            // inverted.
            if (hi < lo) hi = lo;
        } else if (keepHi) {
            lo += delta;
            hi += delta;
        } else if (!keepLo) {
            // Neither side: it keeps its place in proportion (the middle stays the middle).
            const int d = delta / 2;
            lo += d;
            hi += d;
        }
    };
    place(r.Left, r.Right, anchors & (1u << akLeft), anchors & (1u << akRight), parentWidth - origin.ParentWidth);
    place(r.Top, r.Bottom, anchors & (1u << akTop), anchors & (1u << akBottom), parentHeight - origin.ParentHeight);
    return r;
}

// ---------------------------------------------------------------------------------------
// Margins, size constraints, touch settings

const TClassInfo& TMargins::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TMargins, TPersistent>(
        L"TMargins", {
                         IntProp(L"Left", &TMargins::Left, &TMargins::SetLeft, 3),
                         IntProp(L"Top", &TMargins::Top, &TMargins::SetTop, 3),
                         IntProp(L"Right", &TMargins::Right, &TMargins::SetRight, 3),
                         IntProp(L"Bottom", &TMargins::Bottom, &TMargins::SetBottom, 3),
                     });
    return info;
}

// Sets one margin and fires OnChange only on a real change. The owning control's handler realigns
// only when it aligns with margins.
void TMargins::Change(int& field, int v) {
    if (field == v) return;
    field = v;
    if (OnChange) OnChange(this);
}

// Sets all four margins with a single OnChange, so the owner lays out once instead of four times.
void TMargins::SetMargins(int left, int top, int right, int bottom) {
    if (left == left_ && top == top_ && right == right_ && bottom == bottom_) return;
    left_ = left;
    top_ = top;
    right_ = right;
    bottom_ = bottom;
    if (OnChange) OnChange(this);
}

// Any other source goes to the base Assign.
void TMargins::Assign(const TPersistent& source) {
    auto* m = dynamic_cast<const TMargins*>(&source);
    if (!m) return TPersistent::Assign(source);
    SetMargins(m->left_, m->top_, m->right_, m->bottom_);
}

const TClassInfo& TSizeConstraints::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TSizeConstraints, TPersistent>(
        L"TSizeConstraints",
        {
            IntProp(L"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0),
            IntProp(L"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0),
            IntProp(L"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0),
            IntProp(L"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0),
        });
    return info;
}

// Negative limits become 0, and Apply reads 0 as no limit.
void TSizeConstraints::Change(int& field, int v) {
    v = std::max(v, 0);
    if (field == v) return;
    field = v;
    if (OnChange) OnChange(this);
}

// OnChange fires even when nothing differs. The owning control then calls SetBounds with its
// current bounds, which applies the copied limits.
void TSizeConstraints::Assign(const TPersistent& source) {
    auto* c = dynamic_cast<const TSizeConstraints*>(&source);
    if (!c) return TPersistent::Assign(source);
    minWidth_ = c->minWidth_;
    minHeight_ = c->minHeight_;
    maxWidth_ = c->maxWidth_;
    maxHeight_ = c->maxHeight_;
    if (OnChange) OnChange(this);
}

// Maximum first, then minimum. With MinWidth 200 and MaxWidth 100, a width of 150 becomes 100 and
// then 200.
void TSizeConstraints::Apply(int& width, int& height) const {
    // A maximum below the minimum loses: the minimum holds.
    if (maxWidth_ > 0) width = std::min(width, maxWidth_);
    if (maxHeight_ > 0) height = std::min(height, maxHeight_);
    width = std::max(width, minWidth_);
    height = std::max(height, minHeight_);
}

// Every property here is only kept for a form designer through KeptProp; none of them changes how
// touch input is handled.
const TClassInfo& TTouchManager::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTouchManager, TPersistent>(
        L"TTouchManager", {
                              KeptProp<TTouchManager>(L"InteractiveGestures", TTypeKind::Set, &GestureIdents),
                              KeptProp<TTouchManager>(L"InteractiveGestureOptions", TTypeKind::Set,
                                                      &GestureOptionIdents),
                              KeptProp<TTouchManager>(L"ParentTabletOptions", TTypeKind::Boolean),
                              KeptProp<TTouchManager>(L"TabletOptions", TTypeKind::Set, &TabletOptionIdents),
                          });
    return info;
}

// Shift and Ctrl come from the keyboard state as the message is handled. Alt comes from bit 29 of
// the key data, which the system sets when the key was pressed with Alt held.
TShiftState KeyDataToShiftState(LPARAM keyData) {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (keyData & (1 << 29)) s |= ssAlt;  // context code: Alt held
    return s;
}

TControl* HintControl() { return g_hint.shown; }
HWND HintWindow() { return g_hint.tip; }

TControl* GetCaptureControl() { return g_captureControl; }

// Names the control that gets mouse input while a button is held. A windowless control has no
// window of its own, so the system capture goes to the nearest window up its chain. Null ends
// both.
void SetCaptureControl(TControl* control) {
    g_captureControl = control;
    if (!control) {
        ReleaseCapture();
        return;
    }
    const TControl* c = control;
    while (c && !dynamic_cast<const TWinControl*>(c)) c = c->Parent();
    if (auto* w = dynamic_cast<const TWinControl*>(c))
        if (w->WindowHandle()) SetCapture(w->WindowHandle());
}

// ---------------------------------------------------------------------------------------
// TControl

const TClassInfo& TControl::StaticClassInfo() {
    // Built once, on the first call, as a function-local static. Color, Font and ShowHint are
    // stored only while the control does not take them from its parent, which StoredIf decides.
    static const TClassInfo info = TClassInfo::Make<TControl, TComponent>(
        L"TControl",
        {
            IntProp(L"Left", &TControl::Left, &TControl::SetLeft, std::nullopt),
            IntProp(L"Top", &TControl::Top, &TControl::SetTop, std::nullopt),
            IntProp(L"Width", &TControl::Width, &TControl::SetWidth, std::nullopt),
            IntProp(L"Height", &TControl::Height, &TControl::SetHeight, std::nullopt),
            EnumProp(L"Align", &TControl::Align, &TControl::SetAlign, AlignIdents, std::optional(alNone)),
            StrProp(L"Caption", &TControl::Caption, &TControl::SetCaption, UnicodeString()),
            // Edits name the same value Text; read under either name, written as Caption.
            StoredIf(StrProp(L"Text", &TControl::Text, &TControl::SetText, UnicodeString()),
                     [](const TObject*) { return false; }),
            StoredIf(IntProp(L"Color", &TControl::Color, &TControl::SetColor, int64_t(clBtnFace), &ColorIdents),
                     [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentColor(); }),
            BoolProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false),
            StoredIf(ObjectProp(L"Font", &TControl::Font),
                     [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentFont(); }),
            BoolProp(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true),
            BoolProp(L"Visible", &TControl::Visible, &TControl::SetVisible, true),
            BoolProp(L"Enabled", &TControl::Enabled, &TControl::SetEnabled, true),
            StrProp(L"Hint", &TControl::Hint, &TControl::SetHint, UnicodeString()),
            StoredIf(BoolProp(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint, std::nullopt),
                     [](const TObject* o) { return !static_cast<const TControl*>(o)->ParentShowHint(); }),
            // Held ready: each control class publishes the ones it shows in a form file.
            Declared(BoolProp(L"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)),
            Declared(SetProp(L"Anchors", &TControl::Anchors, &TControl::SetAnchors, AnchorIdents, kDefaultAnchors)),
            Declared(ObjectProp(L"Constraints", &TControl::Constraints)),
            Declared(ObjectProp(L"Margins", &TControl::Margins)),
            Declared(BoolProp(L"AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins, false)),
            Declared(IntProp(L"Cursor", &TControl::Cursor, &TControl::SetCursor, int64_t(crDefault), &CursorIdents)),
            Declared(ComponentProp(L"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)),
            Declared(EventProp(L"OnMouseEnter", &TControl::OnMouseEnter)),
            Declared(EventProp(L"OnMouseLeave", &TControl::OnMouseLeave)),
            Declared(EventProp(L"OnMouseWheel", &TControl::OnMouseWheel)),
            Declared(EventProp(L"OnContextPopup", &TControl::OnContextPopup)),
            // Kept for a form designer, without effect here.
            Declared(ComponentProp(L"Action", &TControl::Action, &TControl::SetAction)),
            Declared(KeptProp<TControl>(L"DragCursor", TTypeKind::Integer, &CursorIdents)),
            Declared(KeptProp<TControl>(L"DragKind", TTypeKind::Enumeration, &DragKindIdents)),
            Declared(KeptProp<TControl>(L"DragMode", TTypeKind::Enumeration, &DragModeIdents)),
            Declared(KeptProp<TControl>(L"BiDiMode", TTypeKind::Enumeration, &BiDiModeIdents)),
            Declared(KeptProp<TControl>(L"ParentBiDiMode", TTypeKind::Boolean)),
            Declared(KeptProp<TControl>(L"HelpContext", TTypeKind::Integer)),
            Declared(KeptProp<TControl>(L"HelpKeyword", TTypeKind::String)),
            Declared(KeptProp<TControl>(L"HelpType", TTypeKind::Enumeration, &HelpTypeIdents)),
            Declared(ObjectProp(L"Touch", &TControl::Touch)),
            Declared(EventProp(L"OnDragDrop", &TControl::OnDragDrop)),
            Declared(EventProp(L"OnDragOver", &TControl::OnDragOver)),
            Declared(EventProp(L"OnEndDock", &TControl::OnEndDock)),
            Declared(EventProp(L"OnEndDrag", &TControl::OnEndDrag)),
            Declared(EventProp(L"OnStartDock", &TControl::OnStartDock)),
            Declared(EventProp(L"OnStartDrag", &TControl::OnStartDrag)),
            Declared(EventProp(L"OnGesture", &TControl::OnGesture)),
            EventProp(L"OnClick", &TControl::OnClick),
            EventProp(L"OnDblClick", &TControl::OnDblClick),
            EventProp(L"OnMouseDown", &TControl::OnMouseDown),
            EventProp(L"OnMouseUp", &TControl::OnMouseUp),
            EventProp(L"OnMouseMove", &TControl::OnMouseMove),
            EventProp(L"OnResize", &TControl::OnResize),
            // The bounds the designer's user gave, before alignment or anchors moved them.
            ForDesigner(KeptProp<TControl>(L"ExplicitLeft", TTypeKind::Integer)),
            ForDesigner(KeptProp<TControl>(L"ExplicitTop", TTypeKind::Integer)),
            ForDesigner(KeptProp<TControl>(L"ExplicitWidth", TTypeKind::Integer)),
            ForDesigner(KeptProp<TControl>(L"ExplicitHeight", TTypeKind::Integer)),
        });
    return info;
}

// WindowProc points at WndProc by default, so replacing WindowProc intercepts every message that
// Perform and SubclassProc deliver. Font changes go to FontChanged, constraint changes reapply the
// current bounds, and margin changes realign only when they affect the layout.
TControl::TControl(TComponent* owner)
    : TComponent(owner),
      font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()),
      margins_(std::make_unique<TMargins>()),
      touch_(std::make_unique<TTouchManager>()) {
    WindowProc = [this](TMessage& m) { WndProc(m); };
    font_->OnChange = [this](TObject*) { FontChanged(); };
    // SetBounds with the current bounds applies the new limits: it clamps width and height, and it
    // moves the control only if they change.
    constraints_->OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
    margins_->OnChange = [this](TObject*) {
        if (alignWithMargins_ && align_ != alNone) RequestAlign();
    };
}

// Clears the globals that may point at this control (capture, mouse and hint) before its memory
// goes, then leaves the form's records and the parent's list.
TControl::~TControl() {
    if (g_captureControl == this) {
        g_captureControl = nullptr;
        ReleaseCapture();
    }
    if (g_mouseControl == this) g_mouseControl = nullptr;
    HideHintOf(this);
    if (parent_) {
        if (TForm* form = ParentFormOf(this)) form->ControlDestroyed(this);
        parent_->RemoveControl(this);
    }
    // Detached, so that nothing reaches FontChanged of this control from here on.
    font_->OnChange = nullptr;
}

// Rejects a parent that is this control or lies inside it, since either would make the parent
// chain a cycle. The move goes through the old parent's RemoveControl and the new one's
// InsertControl, which set parent_.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation(L"A control cannot be its own parent");
    for (const TControl* p = parent; p; p = p->Parent())
        if (p == this) throw EInvalidOperation(L"A control cannot be placed inside itself");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

// A component that is not windowed cannot hold controls and is ignored.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* w = dynamic_cast<TWinControl*>(parent)) SetParent(w);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

// Clamps width and height to zero and to the constraints first, so the comparison and the anchor
// origin both see the final size. A windowless control paints into its parent, so both the old and
// the new rectangle are invalidated. OnResize runs only when the size changed, not on a move.
void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    constraints_->Apply(width, height);
    // Called even when nothing changes, so bounds set from outside always restart the anchor
    // origin.
    NoteBounds(left, top, width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool sized = width != width_ || height != height_;
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    if (align_ != alNone) RequestAlign();
    if (sized) Resize();
}

// Bounds set from outside start a new anchor origin: at once while the parent is
// shown, else at the parent's next layout (its client size is not final before).
void TControl::NoteBounds(int left, int top, int width, int height) {
    // ApplyAnchors sets anchoring_ around its own SetBounds, so moves caused by anchors keep the
    // origin they were computed from.
    if (anchoring_) return;
    anchorOrigin_.Valid = false;
    // Without a parent window, or while a form file is read, the origin stays invalid and
    // ApplyAnchors records it at the next layout that has a window.
    if (parent_ && parent_->HandleAllocated() && !parent_->HasState(csLoading)) {
        anchorOrigin_.Bounds = Rect(left, top, left + width, top + height);
        anchorOrigin_.ParentWidth = parent_->ClientWidth();
        anchorOrigin_.ParentHeight = parent_->ClientHeight();
        anchorOrigin_.Valid = true;
    }
}

// New anchors restart the origin from the current bounds, so later resizes are measured from here.
void TControl::SetAnchors(TAnchors v) {
    if (v == anchors_) return;
    anchors_ = v;
    anchorOrigin_.Valid = false;
    NoteBounds(left_, top_, width_, height_);
}

void TControl::SetAlignWithMargins(bool v) {
    if (v == alignWithMargins_) return;
    alignWithMargins_ = v;
    if (align_ != alNone) RequestAlign();
}

// With ParentShowHint on, the value is the parent's, followed up the chain; a control without a
// parent uses its own.
bool TControl::ShowHint() const {
    if (parentShowHint_ && parent_) return parent_->ShowHint();
    return showHint_;
}

// Setting the value explicitly stops following the parent, which also makes the property stored.
void TControl::SetShowHint(bool v) {
    showHint_ = v;
    parentShowHint_ = false;
}

// Registers for a free notification so that Notification clears the pointer when the menu is
// destroyed; the old menu's registration is removed first.
void TControl::SetPopupMenu(TPopupMenu* menu) {
    if (menu == popupMenu_) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = menu;
    if (menu) menu->FreeNotification(this);
}

void TControl::SetAction(TComponent* v) {
    if (v == action_) return;
    if (action_) action_->RemoveFreeNotification(this);
    action_ = v;
    if (v) v->FreeNotification(this);
}

// Only removal matters: a freed popup menu or action must not stay referenced.
void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == popupMenu_) popupMenu_ = nullptr;
    if (component == action_) action_ = nullptr;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
    if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

// Returns whether a handler took the wheel; WM_MOUSEWHEEL passes an unhandled one on to the
// default procedure.
bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
    return handled;
}

// Adds each windowless control's offset in its parent until a control with a window is reached,
// then lets the system map from that window's client area. For example, a label at (10,20) on a
// panel whose client origin is at screen (300,400) maps (0,0) to (310,420). With no window up the
// chain, the summed offsets are returned.
TPoint TControl::ClientToScreen(TPoint p) const {
    const TControl* c = this;
    POINT pt{p.X, p.Y};
    while (c) {
        auto* w = dynamic_cast<const TWinControl*>(c);
        if (w && w->WindowHandle()) {
            ::ClientToScreen(w->WindowHandle(), &pt);
            return TPoint{pt.x, pt.y};
        }
        pt.x += c->left_;
        pt.y += c->top_;
        c = c->parent_;
    }
    return TPoint{pt.x, pt.y};
}

// Inverse of ClientToScreen, through the control's screen origin.
TPoint TControl::ScreenToClient(TPoint p) const {
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    return TPoint{p.X - origin.X, p.Y - origin.Y};
}

void TControl::SetAlign(TAlign v) {
    if (v == align_) return;
    align_ = v;
    RequestAlign();
}

// Alignment is the parent's job: the whole list of siblings is laid out again.
void TControl::RequestAlign() {
    if (parent_) parent_->Realign();
}

// The parent area the control covers is repainted whether it appears or vanishes.
// CM_VISIBLECHANGED carries the new value in WParam.
void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    VisibleChanging();
    visible_ = v;
    if (parent_ && parent_->HandleAllocated()) {
        const TRect r = BoundsRect();
        RECT rc{r.Left, r.Top, r.Right, r.Bottom};
        InvalidateRect(parent_->WindowHandle(), &rc, TRUE);
    }
    Perform(CM_VISIBLECHANGED, v);
    if (align_ != alNone) RequestAlign();
}

// A control is showing only if it and every parent are visible. At the top of the chain, only a
// windowed control whose window is visible counts, so a windowless control without a parent never
// shows.
bool TControl::Showing() const {
    if (!visible_) return false;
    if (parent_) return parent_->Showing();
    auto* w = dynamic_cast<const TWinControl*>(this);
    return w && w->WindowHandle() && IsWindowVisible(w->WindowHandle());
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Perform(CM_ENABLEDCHANGED);
}

void TControl::SetText(const UnicodeString& v) {
    if (v == text_) return;
    text_ = v;
    Perform(CM_TEXTCHANGED);
}

// Setting Color stops following the parent even when the value is the same.
void TControl::SetColor(TColor v) {
    parentColor_ = false;
    if (v == color_) return;
    color_ = v;
    Perform(CM_COLORCHANGED);
}

// Turning ParentColor on copies the parent's colour at once through CM_PARENTCOLORCHANGED; turning
// it off keeps the current colour.
void TControl::SetParentColor(bool v) {
    if (v == parentColor_) return;
    parentColor_ = v;
    if (v && parent_) Perform(CM_PARENTCOLORCHANGED);
}

// Turning ParentFont on takes the parent's font at once; turning it off keeps the font as it is.
void TControl::SetParentFont(bool v) {
    if (v == parentFont_) return;
    parentFont_ = v;
    if (v && parent_) Perform(CM_PARENTFONTCHANGED);
}

// Delivers a message synchronously through WindowProc, the same path SubclassProc uses, and
// returns the handler's Result; nothing goes through the system's queue.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

// Mouse messages go to the default handler first, so a system control does its own work, and may
// report a click, before MouseDown, Click and the rest are raised. Click fires on button up only
// if a press on this control set clicked_ and the release lands inside it. Library notifications
// are handled next, and anything else goes to DefaultHandler.
void TControl::Dispatch(TMessage& m) {
    if (IsMouseMessage(m.Msg)) {
        const int x = LoX(m.LParam), y = HiY(m.LParam);
        const TShiftState shift = MouseShift(m.WParam);
        // Without double clicks a quick second press is a press like any other: it
        // starts a click of its own.
        const bool doubles = (controlStyle_ & csDoubleClicks) != 0;
        const TShiftState second = doubles ? shift | ssDouble : shift;
        // A system control reports a click from its own procedure: that handler, like
        // each one below, may free this control.
        const THandlerGuard guard(this);
        DefaultHandler(m);
        if (!guard.Alive()) return;
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
            // clicked_ marks a press that may become a Click on release; only controls whose style
            // asks for click events set it.
            if (controlStyle_ & csClickEvents) clicked_ = true;
            MouseDown(mbLeft, shift, x, y);
            break;
        // With double clicks on, the second press raises DblClick and then a MouseDown flagged
        // ssDouble. Without them it starts a click of its own, like a plain press.
        case WM_LBUTTONDBLCLK:
            if (doubles)
                DblClick();
            else if (controlStyle_ & csClickEvents)
                clicked_ = true;
            if (!guard.Alive()) return;
            MouseDown(mbLeft, second, x, y);
            break;
        case WM_LBUTTONUP:
            if (clicked_) {
                clicked_ = false;
                // A release outside the control's rectangle cancels the click: after dragging off
                // to x = width_ no Click fires. The flag is cleared either way.
                if (x >= 0 && y >= 0 && x < width_ && y < height_) Click();
                if (!guard.Alive()) return;
            }
            MouseUp(mbLeft, shift, x, y);
            break;
        case WM_RBUTTONDOWN: MouseDown(mbRight, shift, x, y); break;
        case WM_RBUTTONDBLCLK: MouseDown(mbRight, second, x, y); break;
        case WM_RBUTTONUP: MouseUp(mbRight, shift, x, y); break;
        case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, x, y); break;
        case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, second, x, y); break;
        case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
        case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
        default: break;
        }
        return;
    }
    switch (m.Msg) {
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    case CM_MOUSEENTER:
        // Sent for this control only (LParam = the control); parents are not told.
        if (reinterpret_cast<TControl*>(m.LParam) == this || !m.LParam) {
            ArmHintFor(this);
            if (OnMouseEnter) OnMouseEnter(this);
        }
        return;
    case CM_MOUSELEAVE:
        if (reinterpret_cast<TControl*>(m.LParam) == this || !m.LParam) {
            HideHintOf(this);
            if (OnMouseLeave) OnMouseLeave(this);
        }
        return;
    case CM_PARENTFONTCHANGED:
        // Runs only while the control follows its parent's font. inParentUpdate_ tells FontChanged
        // that the change came from the parent, so ParentFont stays on.
        if (parentFont_ && parent_) {
            // The new font may re-create the window, and a handler run then may free
            // this control.
            const std::weak_ptr<void> alive = Alive();
            inParentUpdate_ = true;
            try {
                font_->Assign(*parent_->Font());
            } catch (...) {
                // Reset only if the control still exists; the exception then goes on.
                if (!alive.expired()) inParentUpdate_ = false;
                throw;
            }
            if (!alive.expired()) inParentUpdate_ = false;
        }
        return;
    case CM_PARENTCOLORCHANGED:
        // Copies the parent's colour only when it differs, then raises CM_COLORCHANGED so this
        // control repaints and, if windowed, passes the colour on to its own children.
        if (parentColor_ && parent_ && color_ != parent_->Color()) {
            color_ = parent_->Color();
            Perform(CM_COLORCHANGED);
        }
        return;
    default:
        break;
    }
    DefaultHandler(m);
}

// A windowless control has no window procedure to fall back on, so an unhandled message answers 0.
void TControl::DefaultHandler(TMessage& message) { message.Result = 0; }

// A windowless control has no window, so the part of the parent's window it covers is invalidated.
// Nothing happens before the parent has a window.
void TControl::Invalidate() {
    if (!parent_ || !parent_->HandleAllocated()) return;
    const TRect r = BoundsRect();
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    InvalidateRect(parent_->WindowHandle(), &rc, TRUE);
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

// Moves the control to the end of the parent's list. That end is painted last among windowless
// children and is searched first by ControlAtPos; a windowed control's window also goes to the top
// of the Z order.
void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->handle_)
        SetWindowPos(w->handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// Moves the control to the start of the parent's list: painted first, found last, and for a
// windowed control, bottom of the Z order.
void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    list.insert(list.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->handle_)
        SetWindowPos(w->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// Scales by m/d, for example m = 144 and d = 96 for 150 %. A font that follows the parent is left
// for the parent's own font change to replace.
void TControl::ScaleControl(int m, int d) {
    if (m == d || d == 0) return;
    // The new font may re-create the window, and a handler run then may free this control.
    const std::weak_ptr<void> alive = Alive();
    if (!parentFont_) font_->ScaleBy(m, d);
    if (alive.expired()) return;
    // Scale edges rather than sizes, so neighbours that touched still touch.
    const int l = MulDiv(left_, m, d), t = MulDiv(top_, m, d);
    // At 3/2, a control at left 1 and width 1 has edges 1 and 2, which MulDiv makes 2 and 3, so
    // the width stays 1. Scaling the width alone would give 2 and overlap a neighbour that started
    // at 2 and now starts at 3.
    const int r = MulDiv(left_ + width_, m, d), b = MulDiv(top_ + height_, m, d);
    SetBounds(l, t, r - l, b - t);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// A font change made directly, not passed down from the parent, ends ParentFont, so the parent's
// next font change will not overwrite it.
void TControl::FontChanged() {
    if (!inParentUpdate_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
}

// ---------------------------------------------------------------------------------------
// THandlerGuard

THandlerGuard::THandlerGuard(const TControl* control) : control_(control) {
    if (control) self_ = control->life_;
}

// Records the control and each of its parents, skipping the guarded control and any already
// watched, so Alive(c) can answer for each of them later.
void THandlerGuard::Watch(const TControl* control) {
    for (const TControl* c = control; c; c = c->parent_)
        if (c != control_ && std::none_of(watched_.begin(), watched_.end(), [c](const auto& w) { return w.first == c; }))
            watched_.emplace_back(c, c->life_);
}

// A control neither guarded nor watched counts as gone, so a caller never goes on with a control
// it could not check.
bool THandlerGuard::Alive(const TControl* c) const {
    if (!c) return false;
    if (c == control_) return Alive();
    for (const auto& [control, life] : watched_)
        if (control == c) return !life.expired();
    return false;
}

// ---------------------------------------------------------------------------------------
// TGraphicControl

const TClassInfo& TGraphicControl::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TGraphicControl, TControl>(L"TGraphicControl", {});
    return info;
}

// The canvas is bound to the parent's device context by PaintControls for the length of each
// Paint.
TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Invalidate() { TControl::Invalidate(); }

// ---------------------------------------------------------------------------------------
// TWinControl

const TClassInfo& TWinControl::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TWinControl, TControl>(
        L"TWinControl", {
                            IntProp(L"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, std::nullopt),
                            BoolProp(L"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false),
                            EventProp(L"OnEnter", &TWinControl::OnEnter),
                            EventProp(L"OnExit", &TWinControl::OnExit),
                            EventProp(L"OnKeyPress", &TWinControl::OnKeyPress),
                            EventProp(L"OnKeyDown", &TWinControl::OnKeyDown),
                            EventProp(L"OnKeyUp", &TWinControl::OnKeyUp),
                            // Kept for a form designer, without effect here.
                            Declared(StoredIf(BoolProp(L"DoubleBuffered", &TWinControl::DoubleBuffered,
                                                       &TWinControl::SetDoubleBuffered, std::nullopt),
                                              [](const TObject* o) {
                                                  return !static_cast<const TWinControl*>(o)->ParentDoubleBuffered();
                                              })),
                            Declared(BoolProp(L"ParentDoubleBuffered", &TWinControl::ParentDoubleBuffered,
                                              &TWinControl::SetParentDoubleBuffered, true)),
                            Declared(KeptProp<TControl>(L"ImeName", TTypeKind::String)),
                            Declared(KeptProp<TControl>(L"Ctl3D", TTypeKind::Boolean)),
                            Declared(KeptProp<TControl>(L"ParentCtl3D", TTypeKind::Boolean)),
                            Declared(KeptProp<TControl>(L"DockSite", TTypeKind::Boolean)),
                            Declared(KeptProp<TControl>(L"UseDockManager", TTypeKind::Boolean)),
                            Declared(KeptProp<TControl>(L"BevelKind", TTypeKind::Enumeration, &BevelKindIdents)),
                            Declared(KeptProp<TControl>(L"BevelEdges", TTypeKind::Set, &BevelEdgeIdents)),
                            // The client size the designer laid the anchored children out in.
                            ForDesigner(KeptProp<TControl>(L"DesignSize", TTypeKind::Point)),
                        });
    return info;
}

// Takes its window id at construction, so the id stays the same when the window is re-created. The
// brush starts in step with Color, and brushSyncedColor_ lets BackgroundBrush notice a later
// colour change.
TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), id_(NextControlId()), brush_(std::make_unique<TBrush>()) {
    brushSyncedColor_ = color_;
    brush_->SetColor(color_);
    brush_->OnChange = [this](TObject*) { Invalidate(); };
    // System controls report clicks themselves (BN_CLICKED and the like).
    controlStyle_ &= ~(csClickEvents | csCaptureMouse);
}

TWinControl::~TWinControl() {
    // Out of the form's record and out of the parent before the window goes: the focus
    // that leaves with the window must find neither this control nor one inside it (a
    // window would be made for it again). Children are freed by their owner, possibly
    // later: they must not reach back.
    if (parent_) {
        if (TForm* form = ParentFormOf(this)) form->ControlDestroyed(this);
        parent_->RemoveControl(this);
    }
    for (TControl* c : controls_) c->parent_ = nullptr;
    controls_.clear();
    if (g_mouseControl == this) g_mouseControl = nullptr;
    // Unsubclass runs before DestroyWindow, so the destruction messages go to the previous
    // procedure only.
    if (handle_) {
        HWND h = handle_;
        // No message may reach this half-destroyed object.
        Unsubclass(h);
        handle_ = nullptr;
        // Device contexts kept for this window are released before the window itself is destroyed.
        TControlCanvas::FreeWindowDCs(h);
        DestroyWindow(h);
    }
}

// Null for a window no library object subclasses, or one whose object has let go of it.
TWinControl* TWinControl::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    return FindSubclass(hwnd).Control;
}

// Walks from a window up through its parents until one belongs to the library, so a system window
// inside a library control resolves to that control.
TWinControl* FindControl(HWND wnd) {
    for (; wnd; wnd = GetParent(wnd))
        if (TWinControl* c = TWinControl::FromHandle(wnd)) return c;
    return nullptr;
}

// Returns false if the window procedure cannot be read or replaced; on failure the map entry is
// removed again, and the caller reads GetLastError for the reason.
bool TWinControl::Subclass(HWND h, TWinControl* control) {
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
    if (!previous) return false;
    // Entered before the procedure changes: the first message may come at once.
    {
        const std::lock_guard<std::mutex> guard(SubclassLock());
        Subclassed()[h] = SubclassEntry{control, previous};
    }
    // SetWindowLongPtrW returns the previous value, which is known to be non-null here, so zero
    // means the call failed.
    if (!SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWinControl::SubclassProc))) {
        const std::lock_guard<std::mutex> guard(SubclassLock());
        Subclassed().erase(h);
        return false;
    }
    return true;
}

// The previous procedure is put back only while ours is still the window's current one; otherwise
// the entry stays with a null Control.
void TWinControl::Unsubclass(HWND h) {
    const std::lock_guard<std::mutex> guard(SubclassLock());
    auto it = Subclassed().find(h);
    if (it == Subclassed().end()) return;
    // Another procedure hooked in after ours keeps calling it: ours then only forwards.
    if (GetWindowLongPtrW(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TWinControl::SubclassProc) &&
        it->second.Previous) {
        SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.Previous));
        Subclassed().erase(it);
    } else {
        it->second.Control = nullptr;
    }
}

// Every message of a subclassed window passes through here. On WM_NCDESTROY, the window's last
// message, it drops the map entry, restores the previous procedure and clears the control's
// handle. Messages for a window its object let go of, or no longer owns, go straight on.
// Exceptions from handlers end here.
LRESULT CALLBACK TWinControl::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const SubclassEntry entry = FindSubclass(hwnd);
    TWinControl* control = entry.Control;
    if (msg == WM_NCDESTROY) {
        TControlCanvas::FreeWindowDCs(hwnd);
        {
            const std::lock_guard<std::mutex> guard(SubclassLock());
            Subclassed().erase(hwnd);
        }
        if (GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TWinControl::SubclassProc) &&
            entry.Previous)
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.Previous));
        // Only if the object still owns this window. A capture held by the control or one of its
        // direct children is forgotten with it.
        if (control && control->handle_ == hwnd) {
            control->handle_ = nullptr;
            if (g_captureControl && (g_captureControl == control || g_captureControl->parent_ == control))
                g_captureControl = nullptr;
        }
        return CallPrevious(entry, hwnd, msg, wp, lp);
    }
    if (!control || control->handle_ != hwnd) return CallPrevious(entry, hwnd, msg, wp, lp);
    // Set by DefaultHandler when it sends a message to the window itself. Clearing it first keeps
    // a nested message of the same kind from skipping dispatch too.
    if (control->passThrough_ && control->passThrough_ == msg) {
        control->passThrough_ = 0;
        return CallPrevious(entry, hwnd, msg, wp, lp);
    }
    TMessage m{msg, wp, lp, 0};
    const std::weak_ptr<void> alive = control->Alive();
    // inWndProc_ counts nesting; while it is above zero, DefaultHandler calls the previous
    // procedure directly instead of sending.
    ++control->inWndProc_;
    try {
        if (control->WindowProc)
            control->WindowProc(m);
        else
            control->WndProc(m);
    } catch (...) {
        // The handler's exception ends here: shown, and the message loop goes on.
        const bool freed = alive.expired();
        if (!freed) --control->inWndProc_;
        // The update region of a WM_PAINT whose handler threw is still set, so the system would
        // send it again at once; validating the window ends that.
        if (msg == WM_PAINT && !freed) ValidateRect(hwnd, nullptr);
        const std::exception_ptr error = std::current_exception();
        try {
            // Handed to the application together with the control, or with null if the handler
            // freed it. An exception thrown while reporting is swallowed, so nothing leaves the
            // window procedure.
            if (Application) Application->HandleException(freed ? nullptr : control, error);
        } catch (...) {
        }
        return 0;
    }
    // A handler may have freed the control, and its window with it.
    if (!alive.expired()) --control->inWndProc_;
    return m.Result;
}

// Creates the window on demand, parents first.
HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

// The parent's window must exist before a child's. Creating the parent also creates its children,
// which may include this control, hence the second check.
void TWinControl::HandleNeeded() {
    if (handle_) return;
    if (parent_) parent_->HandleNeeded();
    if (!handle_) CreateHandle();
}

// Each step may run handlers (the new window's first messages, a child's setup), and a
// handler may free this control: nothing of it is touched once it is gone.
void TWinControl::CreateHandle() {
    if (handle_) return;
    const std::weak_ptr<void> alive = Alive();
    CreateWnd();
    if (alive.expired()) return;
    InitializeWnd();
    if (alive.expired()) return;
    CreateChildHandles();
    if (alive.expired()) return;
    // The WM_SIZE of the creation came before the subclass: align to the real client.
    Realign();
}

void TWinControl::CreateChildHandles() {
    // Created in tab order: a new child window goes to the bottom of the Z order, so
    // the windows' order is the tab order too. A child's handlers may free this control
    // or a sibling still to come.
    ForEachChild([](TControl* c) {
        if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->handle_) w->CreateHandle();
    });
}

// Defaults for a child window of a library class: the class is named after the C++ class, the
// position comes from the current bounds, and double clicks are enabled. WndParent calls Handle(),
// which creates the parent's window if it has none yet.
void TWinControl::CreateParams(TCreateParams& p) {
    p.ClassName = ClassName();
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (visible_) p.Style |= WS_VISIBLE;
    if (!enabled_) p.Style |= WS_DISABLED;
    if (tabStop_) p.Style |= WS_TABSTOP;
    // Lets the dialog manager's search for an Alt+letter mnemonic into the children
    // (system buttons have no accelerator handling of ours); Tab is the form's own.
    for (TControl* c : controls_)
        if (dynamic_cast<TWinControl*>(c)) {
            p.ExStyle |= WS_EX_CONTROLPARENT;
            break;
        }
    p.X = left_;
    p.Y = top_;
    p.Width = width_;
    p.Height = height_;
    p.WndParent = parent_ ? parent_->Handle() : nullptr;
    p.WindowClassStyle = CS_DBLCLKS;
    p.OwnClass = true;
}

// Order matters: the parent window first, then the class, then the subclass, and only then
// handle_. Until handle_ names the window, SubclassProc passes its messages straight on.
void TWinControl::CreateWnd() {
    EnsureCommonControls();
    TCreateParams p;
    CreateParams(p);
    if (p.OwnClass) {
        RegisterOwnClass(p);
        // So that painting the background of a library window leaves its child windows alone.
        p.Style |= WS_CLIPCHILDREN;
    }
    if ((p.Style & WS_CHILD) && !p.WndParent) throw EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    // The menu argument of a child window carries its id, which WM_COMMAND and WM_MEASUREITEM
    // report back.
    HMENU idOrMenu = (p.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)) : nullptr;
    // A top-level window's title may be cut to the title limit; TextForWindow records in textCut_
    // whether it was.
    const std::wstring text = TextForWindow(text_, !(p.Style & WS_CHILD));
    HWND h = CreateWindowExW(p.ExStyle, p.ClassName.c_str(), text.c_str(), p.Style, p.X, p.Y, p.Width, p.Height,
                             p.WndParent, idOrMenu, GetModuleHandleW(nullptr), nullptr);
    if (!h) throw EOSError(L"Cannot create the window of " + ClassName() + L" " + Name(), GetLastError());
    if (!Subclass(h, this)) {
        const DWORD error = GetLastError();
        DestroyWindow(h);
        throw EOSError(L"Cannot subclass the window of " + Name(), error);
    }
    handle_ = h;
    ownClass_ = p.OwnClass;
    // Reads back the bounds the window actually got, so left_ through height_ match it.
    if (p.Style & WS_CHILD) UpdateBoundsFromWindow();
}

// Gives the new window the control's font; system controls draw their text with the font set this
// way.
void TWinControl::InitializeWnd() {
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), FALSE);
}

void TWinControl::DestroyWnd() {
    if (!handle_) return;
    // The text lives in the window; keep it for the next one.
    text_ = GetText();
    if (g_mouseControl == this) g_mouseControl = nullptr;
    DestroyWindow(handle_);  // WM_NCDESTROY clears handle_ (and the children's)
    handle_ = nullptr;
}

// destroying_ makes RecreateWnd of this control wait, and that of its children stand down, while
// the window goes. The flag is reset even on an exception, provided the control still exists.
void TWinControl::DestroyHandle() {
    // A handler run as the window goes may free this control.
    const std::weak_ptr<void> alive = Alive();
    destroying_ = true;
    try {
        DestroyWnd();
    } catch (...) {
        if (!alive.expired()) destroying_ = false;
        throw;
    }
    if (!alive.expired()) destroying_ = false;
}

// Destroy, then create, stopping as soon as a step has freed the control.
void TWinControl::RecreateHandle() {
    const std::weak_ptr<void> alive = Alive();
    DestroyHandle();
    if (alive.expired()) return;
    CreateHandle();
    if (alive.expired()) return;
    // Back to its place among the siblings, which is its tab position.
    if (parent_ && handle_) {
        // The window is inserted after the last earlier sibling that has one, or at the top if
        // there is none. For example, with children A, B and C and B re-created, B goes right
        // after A.
        HWND after = HWND_TOP;
        for (TControl* c : parent_->controls_) {
            if (c == this) break;
            if (auto* w = dynamic_cast<TWinControl*>(c); w && w->handle_) after = w->handle_;
        }
        SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Handlers run inside a re-creation (a focus change as the old window goes, a font
// change as the new one is set up) may ask for another: nested, the outer call would
// overwrite the inner one's window and leave it behind, so the request waits.
void TWinControl::RecreateWnd() {
    if (recreating_ || destroying_) {
        recreatePending_ = true;
        return;
    }
    // A window around this one is going: this one goes with it, and the next is made
    // from the state as it is then.
    for (const TWinControl* p = parent_; p; p = p->parent_)
        if (p->destroying_) return;
    if (!handle_) return;

    // The focus inside this window, by control: its window is new afterwards.
    const HWND focus = GetFocus();
    // The focused control is remembered as an object, because if it lies inside this window its
    // handle changes.
    TWinControl* focused = focus && (focus == handle_ || IsChild(handle_, focus)) ? FindControl(focus) : nullptr;
    TForm* form = ParentFormOf(this);
    // Hold undoes the flags on every exit, including an early return after this control was freed.
    // The form's focusHeld_ counter stays raised for the whole re-creation and is lowered only if
    // the form still exists.
    struct Hold {
        TWinControl* self;
        std::weak_ptr<void> alive;
        TForm* form;
        std::weak_ptr<void> formAlive;
        ~Hold() {
            if (!alive.expired()) self->recreating_ = self->recreatePending_ = false;
            if (form && !formAlive.expired()) --form->focusHeld_;
        }
    } hold{this, Alive(), form, form ? form->Alive() : std::weak_ptr<void>()};
    if (form) ++form->focusHeld_;
    recreating_ = true;
    const std::weak_ptr<void> focusedAlive = focused ? focused->Alive() : std::weak_ptr<void>();
    // A request made meanwhile is done once more; one that every round makes again
    // cannot hold the program in a loop.
    for (int round = 0; round < 3; ++round) {
        recreatePending_ = false;
        RecreateHandle();
        if (hold.alive.expired()) return;
        // At most three rounds; a request still pending after the third is dropped.
        if (!recreatePending_) break;
    }
    // Focus returns to the same control's new window, if that control survived and has one.
    if (!focusedAlive.expired() && focused->handle_) ::SetFocus(focused->handle_);
}

// Appends the control, which makes it last in tab and paint order, and gives it the parent's font
// and colour if it follows them. A windowed child that has a window is moved under this window;
// one without gets a window now, unless a form file is being read.
void TWinControl::InsertControl(TControl* control) {
    if (!control) return;
    controls_.push_back(control);
    control->parent_ = this;
    if (control->parentFont_) control->Perform(CM_PARENTFONTCHANGED);
    if (control->parentColor_) control->Perform(CM_PARENTCOLORCHANGED);
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (handle_) {
            // A windowed child is now inside, so the dialog manager must search this window for
            // mnemonics.
            EnsureControlParent();
            if (w->handle_) {
                ::SetParent(w->handle_, handle_);
                // HWND_BOTTOM keeps the windows' order in line with the list, in which the new
                // control is last.
                SetWindowPos(w->handle_, HWND_BOTTOM, w->left_, w->top_, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
            } else if (!HasState(csLoading)) {
                w->CreateHandle();
            }
        }
    } else {
        control->Invalidate();
    }
    if (control->align_ != alNone) Realign();
}

// A windowless control's area is invalidated while it still has a parent to paint into; it also
// stops holding the capture.
void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    if (!dynamic_cast<TWinControl*>(control)) control->Invalidate();
    controls_.erase(it);
    control->parent_ = nullptr;
    if (g_captureControl == control) g_captureControl = nullptr;
    if (control->align_ != alNone) Realign();
}

// A window cannot outlive its parent window, so it is destroyed before the control is taken out.
void TWinControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (handle_ && !parent) DestroyHandle();
    TControl::SetParent(parent);
}

void TWinControl::EnsureControlParent() {
    if (!handle_) return;
    const LONG_PTR ex = GetWindowLongPtrW(handle_, GWL_EXSTYLE);
    if (!(ex & WS_EX_CONTROLPARENT)) SetWindowLongPtrW(handle_, GWL_EXSTYLE, ex | WS_EX_CONTROLPARENT);
}

// Searches from the end of the list, the topmost child, and returns the first child whose
// rectangle contains p in this control's client coordinates; right and bottom edges are exclusive.
// Invisible children are skipped, and disabled ones are skipped unless allowed.
TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled, bool windowlessOnly) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!c->visible_ || (!c->Enabled() && !allowDisabled)) continue;
        if (windowlessOnly && dynamic_cast<TWinControl*>(c)) continue;
        if (p.X >= c->left_ && p.Y >= c->top_ && p.X < c->left_ + c->width_ && p.Y < c->top_ + c->height_) return c;
    }
    return nullptr;
}

// Offers the message to each child until one sets a non-zero Result; the children after that are
// passed over.
void TWinControl::Broadcast(TMessage& message) {
    ForEachChild([&message](TControl* c) {
        if (message.Result == 0) c->WindowProc ? c->WindowProc(message) : c->WndProc(message);
    });
}

void TWinControl::NotifyControls(UINT msg) {
    ForEachChild([msg](TControl* c) { c->Perform(msg); });
}

// Takes a snapshot of the children and their life tokens before calling step, so a step that adds,
// removes or frees children neither changes the walk nor reaches a freed child. The walk stops and
// false is returned if this control is freed meanwhile.
bool TWinControl::ForEachChild(const std::function<void(TControl*)>& step) {
    const std::weak_ptr<void> alive = Alive();
    std::vector<std::pair<TControl*, std::weak_ptr<void>>> children;
    children.reserve(controls_.size());
    for (TControl* c : controls_) children.emplace_back(c, c->Alive());
    for (const auto& [c, childAlive] : children) {
        if (alive.expired()) return false;
        if (!childAlive.expired()) step(c);
    }
    return !alive.expired();
}

// The position among the windowed siblings only; windowless ones are not counted. Without a
// parent, the value asked for is returned.
int TWinControl::TabOrder() const {
    if (!parent_) return desiredTabOrder_;
    int i = 0;
    for (TControl* c : parent_->controls_) {
        if (c == this) return i;
        if (dynamic_cast<TWinControl*>(c)) ++i;
    }
    return -1;
}

// Moves this control among its windowed siblings to the clamped position, then writes them back
// into the windowed slots of the parent's list, leaving windowless ones where they were. For
// example, windowed A, B and C with C.SetTabOrder(0) become C, A, B. A value of 99 with three
// windowed siblings becomes 2.
void TWinControl::SetTabOrder(int v) {
    desiredTabOrder_ = v;
    if (!parent_ || HasState(csLoading)) return;  // sorted once the form file is read
    std::vector<TWinControl*> wins;
    for (TControl* c : parent_->controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) wins.push_back(w);
    const auto cur = std::find(wins.begin(), wins.end(), this) - wins.begin();
    const int target = std::clamp(v, 0, static_cast<int>(wins.size()) - 1);
    if (cur == target) return;
    wins.erase(wins.begin() + cur);
    wins.insert(wins.begin() + target, this);
    size_t k = 0;
    for (TControl*& c : parent_->controls_)
        if (dynamic_cast<TWinControl*>(c)) c = wins[k++];
    // SortByTabOrder then fixes every sibling's desiredTabOrder_ and puts the windows in the same
    // order.
    parent_->SortByTabOrder();
}

// Puts the windowed children in list order (or the order read from a form file) and
// the child windows in the same Z order.
void TWinControl::SortByTabOrder() {
    bool anyDesired = false;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->desiredTabOrder_ >= 0) anyDesired = true;
    // While loading, the values read from the form file are not all in yet; Loaded sorts once they
    // are.
    if (anyDesired && HasState(csLoading)) return;
    std::vector<TWinControl*> wins;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) wins.push_back(w);
    // Stable, so children without a value keep their list order after those with one. For example,
    // A with 2, B with none and C with 0 become C, A, B.
    std::stable_sort(wins.begin(), wins.end(), [](const TWinControl* a, const TWinControl* b) {
        const int ka = a->desiredTabOrder_ >= 0 ? a->desiredTabOrder_ : INT_MAX;
        const int kb = b->desiredTabOrder_ >= 0 ? b->desiredTabOrder_ : INT_MAX;
        return ka < kb;
    });
    size_t k = 0;
    for (TControl*& c : controls_)
        if (dynamic_cast<TWinControl*>(c)) c = wins[k++];
    // The positions are settled: later changes start from the current order.
    for (size_t i = 0; i < wins.size(); ++i) wins[i]->desiredTabOrder_ = static_cast<int>(i);
    if (!handle_) return;
    HWND after = HWND_TOP;
    for (TWinControl* w : wins) {
        if (!w->handle_) continue;
        SetWindowPos(w->handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w->handle_;
    }
}

// After a form file is read, the tab order is sorted from the stored values, then the first layout
// runs, which was skipped while loading.
void TWinControl::Loaded() {
    TControl::Loaded();
    SortByTabOrder();
    Realign();
}

void TWinControl::SetTabStop(bool v) {
    if (v == tabStop_) return;
    tabStop_ = v;
    if (handle_) {
        const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
        SetWindowLongPtrW(handle_, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP)));
    }
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (!c->visible_ || !c->Enabled()) {
            // A form counts as visible while its window is shown, whatever Visible says.
            auto* w = dynamic_cast<const TWinControl*>(c);
            if (c->parent_ || !c->Enabled() || !w || !w->handle_ || !IsWindowVisible(w->handle_)) return false;
        }
    return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

// Depth first: each windowed child is followed by its own windowed descendants, which is the order
// Tab moves through.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            list.push_back(w);
            w->GetTabOrderList(list);
        }
}

// Steps around the list cyclically from current. If current is not in it, the first step lands on
// the first entry going forward, or the last going back. The search stops after a full circle or
// on reaching current, and returns null if no entry qualifies.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    const size_t n = list.size();
    if (n == 0) return nullptr;
    const auto found = std::find(list.begin(), list.end(), current);
    const size_t at = found != list.end() ? static_cast<size_t>(found - list.begin()) : (goForward ? n - 1 : 0);
    for (size_t step = 1; step <= n; ++step) {
        TWinControl* c = list[goForward ? (at + step) % n : (at + n - step) % n];
        if (c == current) break;
        if ((!checkTabStop || c->tabStop_) && (!checkParent || c->parent_ == this) && c->CanFocus()) return c;
    }
    return nullptr;
}

bool TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
    // A search that ignores tab stops looks only at direct children of this control.
    TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
    if (!next) return false;
    next->SetFocus();
    return true;
}

// Before its form is shown, the control is only recorded as the form's active control. Otherwise
// it must be able to take focus, and its window is created if needed.
void TWinControl::SetFocus() {
    TForm* form = ParentFormOf(this);
    if (form && form != this && (!form->HandleAllocated() || !IsWindowVisible(form->WindowHandle()))) {
        // Focus follows when the form is shown.
        form->SetActiveControl(this);
        return;
    }
    if (!CanFocus()) throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

// A child's bounds are in parent client coordinates, so its screen rectangle is mapped. A
// minimised top-level window keeps its last bounds instead of taking the iconic ones.
void TWinControl::UpdateBoundsFromWindow() {
    if (!handle_) return;
    RECT r;
    if (!GetWindowRect(handle_, &r)) return;
    if (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD) {
        MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
    } else if (IsIconic(handle_)) {
        return;
    }
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

// Like TControl::SetBounds, but it moves the window instead of invalidating the parent; the
// resulting WM_SIZE does the layout. Without a window, a size change realigns here.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    constraints_->Apply(width, height);
    NoteBounds(left, top, width, height);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    const bool sized = width != width_ || height != height_;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (handle_) {
        // WM_SIZE follows a size change and realigns, resizes and re-reads the bounds.
        SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (sized) {
        Realign();
    }
    if (align_ != alNone) RequestAlign();
}

// SW_SHOWNA shows the window without activating it. Showing a control that has no window creates
// one once the parent has a window and no form file is being read.
void TWinControl::SetVisible(bool v) {
    if (v == visible_) return;
    VisibleChanging();
    visible_ = v;
    if (handle_) {
        ShowWindow(handle_, v ? SW_SHOWNA : SW_HIDE);
    } else if (v && parent_ && parent_->HandleAllocated() && !HasState(csLoading)) {
        HandleNeeded();
    }
    Perform(CM_VISIBLECHANGED, v);
    if (align_ != alNone) RequestAlign();
}

void TWinControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    if (handle_) EnableWindow(handle_, v);
    Perform(CM_ENABLEDCHANGED);
}

void TWinControl::SetText(const UnicodeString& v) {
    // With a window, the comparison is against the window's current text, which the user may have
    // edited. A top-level title may be cut, as in CreateWnd.
    if (handle_) {
        if (GetText() == v) return;
        text_ = v;
        const bool topLevel = !(GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD);
        SetWindowTextW(handle_, TextForWindow(v, topLevel).c_str());
    } else {
        if (v == text_) return;
        text_ = v;
    }
    Perform(CM_TEXTCHANGED);
}

UnicodeString TWinControl::GetText() const {
    if (!handle_) return text_;
    UnicodeString shown = WindowText();
    // The start of a long title is all its window has: text_ is the whole, unless the
    // window was given another text since.
    if (textCut_ && shown.std() == TitleStart(text_.std())) return text_;
    return shown;
}

// The buffer has room for the terminator and is shrunk to what was actually copied, which may be
// less than the length first reported.
UnicodeString TWinControl::WindowText() const {
    const int len = GetWindowTextLengthW(handle_);
    if (len <= 0) return UnicodeString();
    std::wstring buf(static_cast<size_t>(len) + 1, L'\0');
    const int got = GetWindowTextW(handle_, buf.data(), len + 1);
    buf.resize(static_cast<size_t>(std::max(got, 0)));
    return UnicodeString(std::move(buf));
}

// What the window is given of text: a top-level window the start of a long one.
std::wstring TWinControl::TextForWindow(const UnicodeString& text, bool topLevel) {
    textCut_ = topLevel && text.Length() > kMaxTitleLength;
    return textCut_ ? std::wstring(TitleStart(text.std())) : text.std();
}

void TWinControl::SetColor(TColor v) { TControl::SetColor(v); }

// Before the window exists, the whole bounds stand in for the client area.
TRect TWinControl::ClientRect() const {
    if (handle_) {
        RECT r;
        if (GetClientRect(handle_, &r)) return Rect(0, 0, r.right, r.bottom);
    }
    return Rect(0, 0, width_, height_);
}

int TWinControl::ClientWidth() const { return ClientRect().Width(); }

int TWinControl::ClientHeight() const { return ClientRect().Height(); }

// Invalidates the whole client area; without a window there is nothing to repaint.
void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// The control itself first, then each child with the same factor, then one layout. If this control
// is freed meanwhile, the remaining children are skipped and no layout runs.
void TWinControl::ScaleControl(int m, int d) {
    if (m == d || d == 0) return;
    const std::weak_ptr<void> alive = Alive();
    TControl::ScaleControl(m, d);
    if (alive.expired()) return;
    if (ForEachChild([m, d](TControl* c) { c->ScaleControl(m, d); })) Realign();
}

// aligning_ stops re-entry: aligned children's SetBounds calls RequestAlign, which would come back
// here. Anchors always apply, and the alignment pass runs only when some visible child is aligned.
// Nothing happens while loading, because Loaded realigns afterwards.
void TWinControl::Realign() {
    if (aligning_ || HasState(csLoading)) return;
    bool any = false;
    for (TControl* c : controls_)
        if (c->align_ != alNone && c->visible_) any = true;
    aligning_ = true;
    try {
        ApplyAnchors();
        if (any) {
            TRect r = ClientRect();
            AlignControls(r);
        }
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
}

// Children that are not aligned keep the distances their anchors name.
void TWinControl::ApplyAnchors() {
    const int cw = ClientWidth(), ch = ClientHeight();
    // A copy, since handlers run by SetBounds may add or remove children.
    const std::vector<TControl*> children = controls_;
    for (TControl* c : children) {
        if (c->align_ != alNone) continue;
        TAnchorOrigin& o = c->anchorOrigin_;
        if (!o.Valid) {
            // The first layout with a final client size is where the distances start.
            if (!handle_) continue;
            // The child's current bounds and this client size become the origin; nothing moves on
            // this pass.
            o.Bounds = c->BoundsRect();
            o.ParentWidth = cw;
            o.ParentHeight = ch;
            o.Valid = true;
            continue;
        }
        // Children with the default anchors stay where they are.
        if (c->anchors_ == kDefaultAnchors) continue;
        const TRect r = AnchoredBounds(o, c->anchors_, cw, ch);
        // anchoring_ keeps NoteBounds from resetting the origin this move was measured from.
        c->anchoring_ = true;
        try {
            c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        } catch (...) {
            c->anchoring_ = false;
            throw;
        }
        c->anchoring_ = false;
    }
}

// Lays the children out in passes: all top-aligned ones, then bottom, left, right and finally
// client. Each pass takes its edge from what is left of rect. For example, in a 300x200 client
// with a 30-high top panel and a client panel (no margins), the top panel gets (0,0,300,30), rect
// starts at 30, and the client panel gets 300x170.
void TWinControl::AlignControls(TRect& rect) {
    static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    const std::vector<TControl*> children = controls_;
    for (TAlign a : order) {
        for (TControl* c : children) {
            if (c->align_ != a || !c->visible_) continue;
            // With AlignWithMargins the control takes its place less its margins.
            int ml = 0, mt = 0, mr = 0, mb = 0;
            if (c->alignWithMargins_) {
                ml = c->margins_->Left();
                mt = c->margins_->Top();
                mr = c->margins_->Right();
                mb = c->margins_->Bottom();
            }
            const int innerW = std::max(rect.Width() - ml - mr, 0), innerH = std::max(rect.Height() - mt - mb, 0);
            switch (a) {
            case alTop:
                c->SetBounds(rect.Left + ml, rect.Top + mt, innerW, c->height_);
                // The space taken is the height after SetBounds, which the constraints may have
                // changed, plus both vertical margins.
                rect.Top += c->height_ + mt + mb;
                break;
            case alBottom:
                c->SetBounds(rect.Left + ml, rect.Bottom - mb - c->height_, innerW, c->height_);
                rect.Bottom -= c->height_ + mt + mb;
                break;
            case alLeft:
                c->SetBounds(rect.Left + ml, rect.Top + mt, c->width_, innerH);
                rect.Left += c->width_ + ml + mr;
                break;
            case alRight:
                c->SetBounds(rect.Right - mr - c->width_, rect.Top + mt, c->width_, innerH);
                rect.Right -= c->width_ + ml + mr;
                break;
            case alClient:
                c->SetBounds(rect.Left + ml, rect.Top + mt, innerW, innerH);
                break;
            default: break;
            }
        }
    }
}

// Uses the first window up the chain, or 96 when none has a window.
int TWinControl::DpiForWindow() const {
    for (const TControl* c = this; c; c = c->parent_)
        if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->handle_) return vcldpi::ForWindow(w->handle_);
    return 96;
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::KeyPress(wchar_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyDown(WORD& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

// Paints the windowless graphic children in list order, each only where it meets the clip box. An
// empty clip region paints nothing; an ERROR clip box paints every visible child.
void TWinControl::PaintControls(HDC dc) {
    RECT clip;
    const int clipKind = GetClipBox(dc, &clip);
    if (clipKind == NULLREGION) return;
    // A child's OnPaint may free it, a sibling still to come or this control.
    ForEachChild([dc, clipKind, &clip](TControl* c) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->visible_ || g->width_ <= 0 || g->height_ <= 0) return;
        RECT b{g->left_, g->top_, g->left_ + g->width_, g->top_ + g->height_};
        RECT x;
        if (clipKind != ERROR && !IntersectRect(&x, &clip, &b)) return;
        // Each child draws at its own origin: the context is saved, the origin moved to the
        // child's corner and the clip narrowed to its size, all restored when saved goes.
        const TSavedDC saved(dc);
        OffsetViewportOrgEx(dc, g->left_, g->top_, nullptr);
        IntersectClipRect(dc, 0, 0, g->width_, g->height_);
        // The canvas lets go of the context before the context's state goes back.
        const TCanvasBinding bound(g->canvas_.get(), dc, g->Alive());  // OnPaint may free g
        g->Paint();
    });
}

// A library-classed window draws nothing here; TCustomControl overrides this to call Paint. A
// system class draws itself when handed WM_PAINT with the context in WParam.
void TWinControl::PaintWindow(HDC dc) {
    if (ownClass_) return;
    // A system class draws itself into a given context on WM_PAINT.
    TMessage p{WM_PAINT, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(p);
}

void TWinControl::EraseBackground(HDC dc) {
    // clNone leaves the background unpainted.
    if (color_ == clNone) return;
    RECT rc;
    GetClientRect(handle_, &rc);
    if (HBRUSH brush = BackgroundBrush()) ::FillRect(dc, &rc, brush);
}

// Brush follows Color, also where a class set its colour field directly; a colour
// given to Brush itself holds until Color changes.
HBRUSH TWinControl::BackgroundBrush() {
    if (color_ != brushSyncedColor_) {
        brushSyncedColor_ = color_;
        brush_->SetColor(color_);
    }
    brush_->FollowSystemColors();
    return brush_->Handle();
}

// Answers the WM_CTLCOLOR family for this control: the text colour from the font, the background
// from the brush. With clNone or clDefault it returns null, and the parent's default answer is
// used.
HBRUSH TWinControl::ControlColorBrush(HDC dc) {
    if (color_ == clNone || color_ == clDefault) return nullptr;
    SetTextColor(dc, ColorToRGB(font_->Color()));
    HBRUSH brush = BackgroundBrush();
    SetBkColor(dc, ColorToRGB(brush_->Color()));
    return brush;
}

// Every window paints the same way: its background (the system class's own, or Brush
// for the library's classes), then PaintWindow, then the windowless children; double
// buffered, all three go into a memory bitmap that is copied at once.
void TWinControl::WMPaint(TMessage& m) {
    // A context in WParam asks the window to paint into another context; library classes erase
    // first then.
    if (HDC given = reinterpret_cast<HDC>(m.WParam)) {
        PaintInto(given, ownClass_);
        m.Result = 0;
        return;
    }
    const TPaintDC dc(handle_);
    if (!dc) return;
    if (DoubleBuffered())
        PaintBuffered(dc);
    else
        PaintInto(dc, false);
    m.Result = 0;
}

void TWinControl::PaintInto(HDC dc, bool erase) {
    if (erase) EraseInto(dc);
    // OnPaint may free this control.
    const THandlerGuard guard(this);
    PaintWindow(dc);
    if (guard.Alive()) PaintControls(dc);
}

// Library classes fill with Brush unless they paint every pixel themselves (csOpaque); a system
// class erases through its original procedure.
void TWinControl::EraseInto(HDC dc) {
    if (ownClass_) {
        if (!(controlStyle_ & csOpaque)) EraseBackground(dc);
        return;
    }
    TMessage e{WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0, 0};
    DefaultHandler(e);
}

// Paints everything into a memory bitmap the size of the client area and copies it in one BitBlt,
// so the screen never shows the erased state. Visible child windows are clipped out of the copy so
// it does not draw over them.
void TWinControl::PaintBuffered(HDC dc) {
    RECT rc;
    GetClientRect(handle_, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) return;
    TMemoryDC mem(dc);
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc, rc.right, rc.bottom));
    if (!mem || !bitmap) return PaintInto(dc, true);  // out of resources: paint directly
    {
        const TSelectObject selected(mem, bitmap);
        const THandlerGuard guard(this);
        PaintInto(mem, true);
        if (!guard.Alive()) return;
        // Child windows paint themselves; the copy leaves their places alone.
        const TSavedDC saved(dc);
        for (HWND child = GetWindow(handle_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child)) continue;
            RECT r;
            GetWindowRect(child, &r);
            MapWindowPoints(HWND_DESKTOP, handle_, reinterpret_cast<POINT*>(&r), 2);
            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    }
}

// Follows the parent's value up the chain while ParentDoubleBuffered is on.
bool TWinControl::DoubleBuffered() const {
    if (parentDoubleBuffered_ && parent_) return parent_->DoubleBuffered();
    return doubleBuffered_;
}

void TWinControl::SetDoubleBuffered(bool v) {
    parentDoubleBuffered_ = false;
    if (v == doubleBuffered_) return;
    doubleBuffered_ = v;
    Invalidate();
}

void TWinControl::SetParentDoubleBuffered(bool v) {
    if (v == parentDoubleBuffered_) return;
    parentDoubleBuffered_ = v;
    Invalidate();
}

// Sends a child's notification back to that child as CN_BASE plus the message, so a control
// handles its own commands, notifications and colours. walkUp lets a system window inside a
// library control reach that control; otherwise only the window named is tried. A message from
// this window, or from one no control owns, goes to the default handler.
void TWinControl::ReflectToChild(TMessage& m, HWND child, bool walkUp) {
    TWinControl* target = nullptr;
    for (HWND h = child; h && h != handle_; h = GetParent(h)) {
        target = FromHandle(h);
        if (target || !walkUp) break;
    }
    if (target && target != this) {
        m.Result = target->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
        return;
    }
    DefaultHandler(m);
}

// Only visible, enabled, windowless children receive routed mouse messages.
TControl* TWinControl::MouseTarget(TPoint p) const { return ControlAtPos(p, false, true); }

// Mouse messages of this window: windowless children under the mouse (or holding the
// capture) get them in their own coordinates; the rest are this control's own.
bool TWinControl::RouteToWindowless(TMessage& m) {
    // While a windowless child of this window holds the capture, it gets every mouse message
    // wherever the mouse is. While anything else holds it, no child is a target.
    const TPoint p{LoX(m.LParam), HiY(m.LParam)};
    TControl* target = nullptr;
    if (g_captureControl && g_captureControl->parent_ == this && !dynamic_cast<TWinControl*>(g_captureControl))
        target = g_captureControl;
    else if (!g_captureControl)
        target = MouseTarget(p);

    // Tracks the control under the mouse, this one when no windowless child is, raising leave on
    // the old and enter on the new. TrackMouseEvent asks for WM_MOUSELEAVE so that leaving the
    // window is noticed too.
    if (m.Msg == WM_MOUSEMOVE) {
        TControl* now = target ? target : this;
        if (now != g_mouseControl) {
            TControl* old = g_mouseControl;
            g_mouseControl = now;
            // OnMouseLeave and OnMouseEnter may free either control, or this one.
            THandlerGuard guard(this);
            guard.Watch(now);
            if (old) old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
            if (guard.Alive(now)) now->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(now));
            if (!guard.Alive()) return true;
            if (!guard.Alive(target)) target = nullptr;
        }
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, handle_, 0};
        TrackMouseEvent(&tme);
    }
    // Any press hides the hint on screen, whichever control it belongs to.
    if (IsButtonDown(m.Msg)) HideHintOf(g_hint.shown);
    if (!target) return false;
    // A press captures the mouse for the child, so its release arrives here even if it happens
    // outside the window.
    if (IsButtonDown(m.Msg)) {
        g_captureControl = target;
        SetCapture(handle_);
    } else if (IsButtonUp(m.Msg) && !(m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        // Released before Click runs: a click may open a modal window.
        g_captureControl = nullptr;
        if (GetCapture() == handle_) ReleaseCapture();
    }
    // The point is moved into the child's coordinates: a press at (50,40) in this window on a
    // child at (30,10) arrives as (20,30).
    target->Perform(m.Msg, m.WParam, PackPoint(p.X - target->left_, p.Y - target->top_));
    m.Result = 0;
    return true;
}

// What no windowless child took belongs to this control. A library-classed control whose style
// asks for it captures on a press and releases once no button is held.
void TWinControl::MouseMessage(TMessage& m) {
    if (RouteToWindowless(m)) return;
    if (IsButtonDown(m.Msg) && (controlStyle_ & csCaptureMouse) && ownClass_ && handle_) {
        g_captureControl = this;
        SetCapture(handle_);
    } else if (IsButtonUp(m.Msg) && g_captureControl == this &&
               !(m.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
        g_captureControl = nullptr;
        if (GetCapture() == handle_) ReleaseCapture();
    }
    TControl::Dispatch(m);
}

// Reflects messages about child windows back to those children, runs painting, sizing, focus, key,
// mouse and library notifications through this control's handlers, and passes the rest to
// TControl::Dispatch.
void TWinControl::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case WM_COMMAND:
        // A control's WM_COMMAND carries its window in LParam; menus and accelerators send zero
        // and fall through.
        if (m.LParam) return ReflectToChild(m, reinterpret_cast<HWND>(m.LParam), false);
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
        // A notification from this window itself is not reflected back to it.
        if (hdr && hdr->hwndFrom && hdr->hwndFrom != handle_) return ReflectToChild(m, hdr->hwndFrom, false);
        break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The inner edit of a combo box reports itself: its nearest control of ours.
        return ReflectToChild(m, reinterpret_cast<HWND>(m.LParam), true);
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
        // Menu items have no child window to reflect to.
        if (dis && dis->CtlType != ODT_MENU) return ReflectToChild(m, dis->hwndItem, false);
        break;
    }
    case WM_MEASUREITEM: {
        const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(m.LParam);
        // MEASUREITEMSTRUCT names the control only by id, so the direct child with that window id
        // is looked up.
        if (mis && mis->CtlType != ODT_MENU) {
            for (TControl* c : controls_)
                if (auto* w = dynamic_cast<TWinControl*>(c); w && static_cast<UINT>(w->id_) == mis->CtlID) {
                    m.Result = w->Perform(CN_MEASUREITEM, m.WParam, m.LParam);
                    return;
                }
        }
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (m.LParam) return ReflectToChild(m, reinterpret_cast<HWND>(m.LParam), false);
        break;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: {
        // The child answers with its brush; without one, the parent window's default answer is
        // used, as if the message had not been reflected.
        if (HBRUSH brush = ControlColorBrush(reinterpret_cast<HDC>(m.WParam))) {
            m.Result = reinterpret_cast<LRESULT>(brush);
        } else if (parent_ && parent_->handle_) {
            // What the parent would have answered without us.
            TMessage original{m.Msg - CN_BASE, m.WParam, m.LParam, 0};
            parent_->DefaultHandler(original);
            m.Result = original.Result;
        }
        return;
    }
    case WM_PAINT:
        return WMPaint(m);
    case WM_PRINTCLIENT:
        // Library classes always erase; a system class erases only when the sender asks with
        // PRF_ERASEBKGND.
        PaintInto(reinterpret_cast<HDC>(m.WParam), ownClass_ || (m.LParam & PRF_ERASEBKGND));
        m.Result = 0;
        return;
    case WM_ERASEBKGND:
        // Double buffered, the buffer holds the background: nothing on screen first.
        if (DoubleBuffered()) {
            m.Result = 1;
            return;
        }
        // Returning 1 reports the background as erased, also for csOpaque controls, which cover it
        // themselves.
        if (ownClass_) {
            if (!(controlStyle_ & csOpaque)) EraseBackground(reinterpret_cast<HDC>(m.WParam));
            m.Result = 1;
            return;
        }
        break;
    case WM_SIZE: {
        // The default handler runs first, so a system control has adjusted itself before the
        // bounds are read and the children aligned. A minimised window keeps its layout.
        DefaultHandler(m);
        UpdateBoundsFromWindow();
        // The children's OnResize run as they are laid out.
        const THandlerGuard guard(this);
        if (m.WParam != SIZE_MINIMIZED) Realign();
        if (guard.Alive()) Resize();
        return;
    }
    case WM_MOVE:
        DefaultHandler(m);
        UpdateBoundsFromWindow();
        return;
    case WM_SETFOCUS:
        DefaultHandler(m);
        // The form tracks which of its controls has the focus.
        if (TForm* form = ParentFormOf(this)) form->SetFocusedControl(this);
        return;
    case WM_CHAR: {
        wchar_t key = static_cast<wchar_t>(m.WParam);
        const THandlerGuard guard(this);
        // OnKeyPress may change the character, or set it to 0 to swallow it; a changed value goes
        // on to the original procedure.
        KeyPress(key);
        if (!guard.Alive()) return;
        if (key == 0) {
            m.Result = 0;
            return;
        }
        m.WParam = key;
        break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD key = static_cast<WORD>(m.WParam);
        const THandlerGuard guard(this);
        // OnKeyDown may change the key or set it to 0 to swallow it. The same applies to OnKeyUp
        // below.
        KeyDown(key, KeyDataToShiftState(m.LParam));
        if (!guard.Alive()) return;
        if (key == 0) {
            m.Result = 0;
            return;
        }
        m.WParam = key;
        break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WORD key = static_cast<WORD>(m.WParam);
        const THandlerGuard guard(this);
        KeyUp(key, KeyDataToShiftState(m.LParam));
        if (!guard.Alive()) return;
        if (key == 0) {
            m.Result = 0;
            return;
        }
        m.WParam = key;
        break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        return MouseMessage(m);
    case WM_MOUSELEAVE:
        // A windowed child under the mouse had its own enter: only this window's leave.
        if (g_mouseControl && (g_mouseControl == this || (g_mouseControl->parent_ == this &&
                                                            !dynamic_cast<TWinControl*>(g_mouseControl)))) {
            TControl* old = g_mouseControl;
            g_mouseControl = nullptr;
            const THandlerGuard guard(this);
            old->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(old));
            if (!guard.Alive()) return;
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so a capture held by this control or one of its direct
        // children is forgotten; LParam names the window that gains it.
        if (g_captureControl && reinterpret_cast<HWND>(m.LParam) != handle_ &&
            (g_captureControl == this || g_captureControl->parent_ == this))
            g_captureControl = nullptr;
        break;
    case WM_NCHITTEST:
        DefaultHandler(m);
        // Group boxes let the mouse through; windowless children on them still want it.
        if (m.Result == HTTRANSPARENT) {
            POINT pt{LoX(m.LParam), HiY(m.LParam)};
            ::ScreenToClient(handle_, &pt);
            if (ControlAtPos(TPoint{pt.x, pt.y}, false, true)) m.Result = HTCLIENT;
        }
        return;
    case WM_SETCURSOR:
        // Only for this window's client area. The windowless child under the cursor chooses first,
        // disabled ones included, then this control. crNone hides the cursor by setting none. With
        // no cursor from either and another cursor_, the message goes on to the default procedure.
        if (reinterpret_cast<HWND>(m.WParam) == handle_ && LOWORD(m.LParam) == HTCLIENT) {
            POINT pt;
            GetCursorPos(&pt);
            ::ScreenToClient(handle_, &pt);
            TControl* c = ControlAtPos(TPoint{pt.x, pt.y}, true, true);
            HCURSOR cursor = c ? c->CursorHandle() : nullptr;
            if (!cursor) cursor = CursorHandle();
            if (cursor || cursor_ == crNone) {
                ::SetCursor(cursor);
                m.Result = TRUE;
                return;
            }
        }
        break;
    case WM_CONTEXTMENU: {
        // A windowless child under the mouse first, then this control; what neither
        // takes goes on to the parent window (the default procedure passes it up).
        POINT screen{LoX(m.LParam), HiY(m.LParam)};
        const bool byKey = LoX(m.LParam) == -1 && HiY(m.LParam) == -1;  // both coordinates -1, whatever the upper bits
        if (byKey) {
            // From the keyboard there is no mouse point, so the menu opens at the control's client
            // origin and handlers get (-1,-1).
            const TPoint origin = ClientOrigin();
            screen = POINT{origin.X, origin.Y};
        }
        POINT client = screen;
        ::ScreenToClient(handle_, &client);
        TControl* target = byKey ? nullptr : ControlAtPos(TPoint{client.x, client.y}, false, true);
        THandlerGuard guard(this);
        guard.Watch(target);
        // The windowless child first, then this control. OnContextPopup may claim the message;
        // otherwise a popup menu set to pop up automatically opens at the screen point. A freed
        // child is skipped, and a freed parent ends the message.
        for (TControl* c : {target, static_cast<TControl*>(this)}) {
            if (!c) continue;
            const TPoint local = byKey ? TPoint{-1, -1} : c->ScreenToClient(TPoint{screen.x, screen.y});
            bool handled = false;
            c->DoContextPopup(local, handled);
            if (!guard.Alive()) return;
            if (!guard.Alive(c)) continue;
            if (handled) {
                m.Result = 1;
                return;
            }
            if (TPopupMenu* menu = c->PopupMenu(); menu && menu->AutoPopup()) {
                menu->SetPopupComponent(c);
                menu->Popup(screen.x, screen.y);
                m.Result = 1;
                return;
            }
        }
        break;
    }
    case WM_MOUSEWHEEL: {
        // Wheel messages carry screen coordinates, which are mapped to the client area for the
        // handler.
        POINT pt{LoX(m.LParam), HiY(m.LParam)};
        ::ScreenToClient(handle_, &pt);
        const TShiftState shift = MouseShift(GET_KEYSTATE_WPARAM(m.WParam));
        if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(m.WParam), TPoint{pt.x, pt.y})) {
            m.Result = 0;
            return;
        }
        break;
    }
    case CM_FONTCHANGED: {
        // TRUE asks the window to redraw with the new font.
        if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_->Handle()), TRUE);
        // A child that takes the new font may re-create its window, and a handler run
        // then may free this control.
        const std::weak_ptr<void> alive = Alive();
        NotifyControls(CM_PARENTFONTCHANGED);
        if (!alive.expired()) Invalidate();
        return;
    }
    case CM_COLORCHANGED:
        // Brings the brush in step with the new colour before the repaint and before children that
        // follow the colour copy it.
        BackgroundBrush();
        Invalidate();
        NotifyControls(CM_PARENTCOLORCHANGED);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Offered to the children one at a time until one sets a Result.
        Broadcast(m);
        return;
    case CM_FOCUSCHANGED:
        ForEachChild([&m](TControl* c) { c->Perform(m.Msg, m.WParam, m.LParam); });
        return;
    default:
        break;
    }
    TControl::Dispatch(m);
}

// With no window, or for a library message, there is nothing to forward, and the Result is 0.
// Inside SubclassProc, the previous procedure is called directly. Otherwise the message is sent to
// the window with passThrough_ set, so SubclassProc hands it straight to the previous procedure
// instead of dispatching it again. The old value is restored afterwards for nested sends.
void TWinControl::DefaultHandler(TMessage& m) {
    if (!handle_ || IsLibraryMessage(m.Msg)) {
        m.Result = 0;
        return;
    }
    if (inWndProc_ > 0) {
        m.Result = CallPrevious(FindSubclass(handle_), handle_, m.Msg, m.WParam, m.LParam);
        return;
    }
    // Perform from outside the window procedure: the original procedure is reached
    // through the window, skipping our dispatch once.
    const UINT saved = passThrough_;
    passThrough_ = m.Msg;
    m.Result = SendMessageW(handle_, m.Msg, m.WParam, m.LParam);
    passThrough_ = saved;
}

// ---------------------------------------------------------------------------------------
// TCustomControl

const TClassInfo& TCustomControl::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomControl, TWinControl>(
        L"TCustomControl",
        {
        });
    return info;
}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {
    // Unlike system controls, a custom control raises its own clicks and double clicks and takes
    // the mouse capture itself.
    controlStyle_ |= csClickEvents | csCaptureMouse | csDoubleClicks;
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::PaintWindow(HDC dc) {
    // The canvas draws into the paint context only while Paint runs.
    const TCanvasBinding bound(canvas_.get(), dc, Alive());  // OnPaint may free this control
    Paint();
}

// ---------------------------------------------------------------------------------------
// Utility windows

namespace {

// Forwards each message to the function stored in the window's user data; a false return, or no
// function, means DefWindowProcW. On WM_NCDESTROY the function is deleted, so the window owns it.
LRESULT CALLBACK UtilWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* proc = reinterpret_cast<std::function<bool(TMessage&)>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY && proc) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete proc;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    if (proc && *proc) {
        TMessage m{msg, wp, lp, 0};
        bool handled = false;
        SafeCall(nullptr, [&] { handled = (*proc)(m); });
        if (handled) return m.Result;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

// Creates a message-only window (parent HWND_MESSAGE) that is never shown and whose messages go to
// proc. The class is registered once. The function is stored after creation, so messages sent
// during CreateWindowEx get default handling.
HWND AllocateHWnd(std::function<bool(TMessage&)> proc) {
    static const wchar_t* kClass = L"VclUtilWindow";
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = UtilWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
    });
    HWND h = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!h) throw EOSError(L"Cannot create a utility window", GetLastError());
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new std::function<bool(TMessage&)>(std::move(proc))));
    return h;
}

void DeallocateHWnd(HWND wnd) {
    // DestroyWindow leads to WM_NCDESTROY, where UtilWindowProc deletes the stored function.
    if (wnd) DestroyWindow(wnd);
}

// ---------------------------------------------------------------------------------------
// TImageList

const TClassInfo& TImageList::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TImageList, TComponent>(
        L"TImageList", {
                           IntProp(L"Width", &TImageList::Width, &TImageList::SetWidth, int64_t(16)),
                           IntProp(L"Height", &TImageList::Height, &TImageList::SetHeight, int64_t(16)),
                           StrProp(L"ResourceImages", &TImageList::ResourceImages, &TImageList::SetResourceImages,
                                   UnicodeString()),
                           EventProp(L"OnChange", &TImageList::OnChange),
                       });
    return info;
}

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() {
    if (handle_) ImageList_Destroy(handle_);
}

HIMAGELIST TImageList::Handle() {
    if (!handle_) {
        EnsureCommonControls();
        // Created on first use at the current size, in 32-bit colour with a mask, starting with
        // room for 4 images and growing by 4.
        handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 4, 4);
        if (!handle_) throw EOSError(L"Cannot create an image list", GetLastError());
    }
    return handle_;
}

void TImageList::SetWidth(int v) {
    // Non-positive sizes are ignored. A new size drops every image, because a list's image size is
    // fixed when it is created, and reloads the named resources at the new size.
    if (v <= 0 || v == width_) return;
    width_ = v;
    Clear();
    LoadResources();
}

void TImageList::SetHeight(int v) {
    if (v <= 0 || v == height_) return;
    height_ = v;
    Clear();
    LoadResources();
}

// Zero before the list exists.
int TImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

int TImageList::Add(TBitmap* image, TBitmap* mask) {
    // Returns the new index, or -1 for a missing or empty image or when the list refuses it.
    if (!image || image->Empty()) return -1;
    // A bitmap selected into its canvas cannot go into the list.
    image->Dormant();
    if (mask) mask->Dormant();
    const int index = ImageList_Add(Handle(), image->Handle(), mask ? mask->Handle() : nullptr);
    if (index >= 0) Changed();
    return index;
}

int TImageList::AddIcon(TIcon* icon) {
    if (!icon || icon->Empty()) return -1;
    // Index -1 appends the icon instead of replacing one.
    const int index = ImageList_ReplaceIcon(Handle(), -1, icon->Handle());
    if (index >= 0) Changed();
    return index;
}

void TImageList::Clear() {
    // Changed fires only if there was a list to drop.
    if (handle_) {
        ImageList_Destroy(handle_);
        handle_ = nullptr;
        Changed();
    }
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    // Out-of-range indexes and a list not yet created draw nothing. CLR_NONE draws without a
    // background, and a disabled image is drawn saturated.
    if (!canvas || !canvas->Handle() || !handle_ || index < 0 || index >= Count()) return;
    IMAGELISTDRAWPARAMS p{};
    p.cbSize = sizeof(p);
    p.himl = handle_;
    p.i = index;
    p.hdcDst = canvas->Handle();
    p.x = x;
    p.y = y;
    p.rgbBk = CLR_NONE;
    p.rgbFg = CLR_DEFAULT;
    p.fStyle = ILD_NORMAL;
    p.fState = enabled ? ILS_NORMAL : ILS_SATURATE;
    ImageList_DrawIndirect(&p);
}

void TImageList::SetResourceImages(const UnicodeString& v) {
    // Any assignment reloads, even one with the same text.
    resources_ = v;
    Clear();
    LoadResources();
}

namespace {

// Strips spaces and control characters, everything up to U+0020, from both ends.
std::wstring_view TrimmedEntry(std::wstring_view s) {
    while (!s.empty() && s.front() <= L' ') s.remove_prefix(1);
    while (!s.empty() && s.back() <= L' ') s.remove_suffix(1);
    return s;
}

// A picture resource loaded once for every entry that names it; none when the program
// lacks it. Its handle goes with it.
struct TLoadedResource {
    // Null when the resource was not found; the destructor then frees nothing.
    HANDLE Handle = nullptr;
    // Decides how the handle is freed: DestroyIcon for icons, DeleteObject for bitmaps.
    UINT Type = IMAGE_ICON;
    TLoadedResource() = default;
    // Not copyable, so one handle is never freed twice.
    TLoadedResource(const TLoadedResource&) = delete;
    TLoadedResource& operator=(const TLoadedResource&) = delete;
    ~TLoadedResource() {
        if (!Handle) return;
        if (Type == IMAGE_ICON) DestroyIcon(static_cast<HICON>(Handle));
        else DeleteObject(Handle);
    }
};

}  // namespace

// Parses resources_ as entries separated by ';', each "KIND:NAME", or just "NAME" for an icon, for
// example "ICON:OPEN; BITMAP:Save;close". Each distinct kind and name is loaded once and added for
// every entry that names it. Missing ones are reported together after the rest are added; an
// unknown kind throws at once.
void TImageList::LoadResources() {
    if (resources_.IsEmpty()) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // Resource names are told apart without regard to case, as the system finds them.
    std::unordered_map<std::wstring, TLoadedResource> loaded;
    std::vector<UnicodeString> missing;  // each once, all of them, for a previewer to name
    std::unordered_set<std::wstring> listed;
    const std::wstring_view all = resources_;
    // from <= size lets a text with no trailing ';' end with its last entry: find returns npos,
    // which is clamped to the size.
    for (size_t from = 0; from <= all.size();) {
        const size_t semi = std::min(all.find(L';', from), all.size());
        const std::wstring_view entry = TrimmedEntry(all.substr(from, semi - from));
        from = semi + 1;
        if (entry.empty()) continue;
        const size_t colon = entry.find(L':');
        const UnicodeString kind =
            colon != std::wstring_view::npos ? UnicodeString(entry.substr(0, colon)).UpperCase() : UnicodeString(L"ICON");
        const UnicodeString name(colon != std::wstring_view::npos ? entry.substr(colon + 1) : entry);
        UINT type = IMAGE_ICON;
        if (kind == L"BITMAP") type = IMAGE_BITMAP;
        else if (kind != L"ICON") throw EResNotFound(L"Unknown resource kind in " + UnicodeString(entry));
        // Keyed on kind and upper-cased name, so "icon:open" and "ICON:Open" share one load.
        auto [it, isNew] = loaded.try_emplace(kind.std() + L':' + name.UpperCase().std());
        TLoadedResource& resource = it->second;
        if (isNew) {
            resource.Type = type;
            // Icons are loaded at the list's size, bitmaps at their own size as DIB sections.
            resource.Handle = type == IMAGE_ICON
                                  ? LoadImageW(instance, name.c_str(), IMAGE_ICON, width_, height_, 0)
                                  : LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
            // Each missing name is recorded once, whatever its case or kind.
            if (!resource.Handle && listed.insert(name.UpperCase().std()).second) missing.push_back(name);
        }
        if (!resource.Handle) continue;
        if (type == IMAGE_ICON) {
            if (ImageList_ReplaceIcon(Handle(), -1, static_cast<HICON>(resource.Handle)) < 0)
                throw EOSError(L"Cannot add the icon " + name, GetLastError());
        } else {
            // Adding with a mask may blacken the masked pixels of the bitmap given: a copy goes in.
            HBITMAP copy = static_cast<HBITMAP>(CopyImage(resource.Handle, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
            const int index = copy ? ImageList_AddMasked(Handle(), copy, CLR_DEFAULT) : -1;
            // The error is read before DeleteObject runs and can change it.
            const DWORD error = GetLastError();
            if (copy) DeleteObject(copy);
            if (index < 0) throw EOSError(L"Cannot add the bitmap " + name, error);
        }
    }
    if (!missing.empty()) {
        UnicodeString message = L"Resource " + missing.front() + L" not found";
        // With three missing, for example, the message reads "Resource A not found (and 2 more)",
        // and the exception carries every name.
        if (missing.size() > 1) message += L" (and " + IntToStr(static_cast<int64_t>(missing.size() - 1)) + L" more)";
        throw EResNotFound(message, std::move(missing));
    }
    Changed();
}

void TImageList::Changed() {
    if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------
// DPI helpers

namespace vcldpi {

namespace {
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Entry points looked up at run time, null where the system lacks them; each caller falls back
// when one is missing.
struct Api {
    GetDpiForWindowFn getDpiForWindow = nullptr;
    GetDpiForMonitorFn getDpiForMonitor = nullptr;
    AdjustForDpiFn adjustForDpi = nullptr;
};

// Resolved once. user32 is found with GetModuleHandleW, which does not load a module; shcore is
// loaded here.
const Api& TheApi() {
    static const Api api = [] {
        Api a;
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            a.getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(GetProcAddress(user, "GetDpiForWindow"));
            a.adjustForDpi = reinterpret_cast<AdjustForDpiFn>(GetProcAddress(user, "AdjustWindowRectExForDpi"));
        }
        if (HMODULE shcore = LoadSystemLibrary(L"shcore.dll"))
            a.getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFn>(GetProcAddress(shcore, "GetDpiForMonitor"));
        return a;
    }();
    return api;
}

// The system DPI from the screen's device context, or 96 when it cannot be read.
int ScreenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}
}  // namespace

// The window's own DPI where the system offers it, else the screen's.
int ForWindow(HWND wnd) {
    if (wnd && TheApi().getDpiForWindow) {
        const UINT dpi = TheApi().getDpiForWindow(wnd);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    return ScreenDpi();
}

int ForMonitor(HMONITOR monitor) {
    if (monitor && TheApi().getDpiForMonitor) {
        UINT x = 0, y = 0;
        // Asks for the effective DPI and uses only the vertical value.
        if (SUCCEEDED(TheApi().getDpiForMonitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && y > 0)
            return static_cast<int>(y);
    }
    return ScreenDpi();
}

// Falls back to AdjustWindowRectEx, which knows no DPI argument, when the per-DPI call is missing
// or fails.
void AdjustWindowRect(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
    if (TheApi().adjustForDpi && TheApi().adjustForDpi(&rect, style, menu, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&rect, style, menu, exStyle);
}

// With no window, the primary monitor is used. If monitor info fails, the system work area is
// taken, or the whole screen if even that call fails.
RECT WorkAreaOf(HWND wnd) {
    HMONITOR monitor = wnd ? MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (monitor && GetMonitorInfoW(monitor, &mi)) return mi.rcWork;
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

// The work area of the monitor nearest p, or the primary one's when that lookup fails.
RECT WorkAreaAt(POINT p) {
    HMONITOR monitor = MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (monitor && GetMonitorInfoW(monitor, &mi)) return mi.rcWork;
    return WorkAreaOf(nullptr);
}

}  // namespace vcldpi
