// Edits, memo, label, push button, check box, radio button, group box, combo box.
#include "StdCtrls.h"

#include "GdiObjects.h"

#include "ControlUtil.h"

#include <imm.h>

#include <algorithm>

// Each map pairs the names written in form files with enum values and names the enum type; the
// published property tables at the end of this file read and write these properties through them.
const TIdentMap ControlBorderStyleIdents{{{L"bsNone", bsNone}, {L"bsSingle", bsSingle}}, L"TFormBorderStyle"};
const TIdentMap EditCharCaseIdents{{{L"ecNormal", ecNormal}, {L"ecUpperCase", ecUpperCase}, {L"ecLowerCase", ecLowerCase}}, L"TEditCharCase"};
const TIdentMap ScrollStyleIdents{
    {{L"ssNone", ssNone}, {L"ssHorizontal", ssHorizontal}, {L"ssVertical", ssVertical}, {L"ssBoth", ssBoth}}, L"TScrollStyle"};
const TIdentMap CheckBoxStateIdents{{{L"cbUnchecked", cbUnchecked}, {L"cbChecked", cbChecked}, {L"cbGrayed", cbGrayed}}, L"TCheckBoxState"};
const TIdentMap ComboBoxStyleIdents{
    {{L"csDropDown", csDropDown}, {L"csSimple", csSimple}, {L"csDropDownList", csDropDownList}}, L"TComboBoxStyle"};

// ---------------------------------------------------------------------------------------
// Helpers

namespace vclutil {

// Walks up from the control to the first windowed control, itself included, that already has a
// window and asks that window's DPI; a zero answer, or a chain with no window at all, gives 96,
// the unscaled value.
int ControlDpi(const TControl* control) {
    for (const TControl* c = control; c; c = c->Parent()) {
        if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->WindowHandle()) {
            UINT dpi = GetDpiForWindow(w->WindowHandle());
            return dpi ? static_cast<int>(dpi) : 96;
        }
    }
    return 96;
}

// Measures with the screen DC with the font selected into it; tmHeight covers ascent plus descent,
// so the result is the height of one text line in pixels.
int FontLineHeight(TFont* font) {
    const TWindowDC dc(nullptr);
    const TSelectObject keep(dc, font->Handle());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

// Only the first single ampersand is looked at: "&&" pairs are skipped as literal text, and a lone
// ampersand at the very end has no letter after it, so the loop stops one short of the end.
// Example: "Save &&Load &As" with key 'a' skips the pair, finds "&A" and matches.
bool IsAccel(wchar_t key, const UnicodeString& text) {
    const std::wstring& s = text.std();
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != L'&') continue;
        if (s[i + 1] == L'&') {  // "&&" is a literal ampersand
            ++i;
            continue;
        }
        // Both letters go through CharUpperW as one-character strings, so the match ignores case
        // by the system's rules.
        wchar_t a[2] = {s[i + 1], 0}, b[2] = {key, 0};
        CharUpperW(a);
        CharUpperW(b);
        return a[0] == b[0];
    }
    return false;
}

// Follows ParentColor upward until a control keeps its own colour or has no parent: a label with
// ParentColor on a panel with ParentColor on a form yields the form's Color.
TColor EffectiveColor(const TControl* control) {
    if (control->ParentColor() && control->Parent()) return EffectiveColor(control->Parent());
    return control->Color();
}

}  // namespace vclutil

using vclutil::SendIfHandle;

// Climbs to the topmost control and returns it only if it is a TForm; a control not yet placed on
// a form gives null, and a form with no parent gives itself.
TForm* GetParentForm(TControl* control) {
    TControl* c = control;
    while (c && c->Parent()) c = c->Parent();
    return dynamic_cast<TForm*>(c);
}

// ---------------------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    controlStyle_ |= csClickEvents;  // a click into the field runs OnClick
    // clWindow matches the Color default the published tables give TEdit and TMemo.
    color_ = clWindow;
    tabStop_ = true;
    width_ = 121;
    height_ = 21;
}

// Uses the system EDIT class. ES_AUTOHSCROLL is always set so a single-line edit scrolls instead
// of stopping at its right edge; the memo clears it again for word wrap.
void TCustomEdit::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = L"EDIT";
    params.OwnClass = false;
    params.Style |= ES_AUTOHSCROLL | WS_TABSTOP;
    // Indexed by alignment_, so it relies on TAlignment listing left, right and center in that
    // order.
    static const DWORD aligns[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    params.Style |= aligns[alignment_];
    if (readOnly_) params.Style |= ES_READONLY;
    if (!hideSelection_) params.Style |= ES_NOHIDESEL;
    if (charCase_ == ecUpperCase) params.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase) params.Style |= ES_LOWERCASE;
    if (passwordChar_) params.Style |= ES_PASSWORD;
    if (borderStyle_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// creating_ is raised while the window is made so an EN_CHANGE sent during creation does not run
// OnChange; the previous value is put back afterwards, also when creation throws, so nested calls
// leave it as they found it.
void TCustomEdit::CreateWnd() {
    bool was = creating_;
    creating_ = true;
    try {
        inherited::CreateWnd();
    } catch (...) {
        creating_ = was;
        throw;
    }
    creating_ = was;
}

// A new window has none of the state set through messages, so the length limit, password
// character, IME context and the selection kept by DestroyWnd are applied again here, with
// creating_ held so none of it raises OnChange.
void TCustomEdit::InitializeWnd() {
    bool was = creating_;
    creating_ = true;
    inherited::InitializeWnd();
    SendIfHandle(this, EM_SETLIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) SendIfHandle(this, EM_SETPASSWORDCHAR, passwordChar_, 0);
    ApplyImeMode();
    if (selectionKept_) {
        selectionKept_ = false;
        SendIfHandle(this, EM_SETSEL, keptSelStart_, keptSelEnd_);
    }
    creating_ = was;
}

// Saves the selection before the window goes, so a RecreateWnd caused by a style property keeps
// caret and selection; InitializeWnd restores it once and clears the flag.
void TCustomEdit::DestroyWnd() {
    if (HandleAllocated()) {
        SendIfHandle(this, EM_GETSEL, reinterpret_cast<WPARAM>(&keptSelStart_), reinterpret_cast<LPARAM>(&keptSelEnd_));
        selectionKept_ = true;
    }
    inherited::DestroyWnd();
}

// Negative lengths become 0; the stored value reaches a later window through InitializeWnd.
void TCustomEdit::SetMaxLength(int v) {
    if (v < 0) v = 0;
    maxLength_ = v;
    SendIfHandle(this, EM_SETLIMITTEXT, static_cast<WPARAM>(v), 0);
}

void TCustomEdit::SetReadOnly(bool v) {
    // ES_READONLY covers a new window; EM_SETREADONLY changes a live one without recreating it.
    readOnly_ = v;
    SendIfHandle(this, EM_SETREADONLY, v ? TRUE : FALSE, 0);
}

// Stored first so InitializeWnd can apply it again; ApplyImeMode does nothing until a window
// exists.
void TCustomEdit::SetImeMode(TImeMode v) {
    imeMode_ = v;
    ApplyImeMode();
}

// imDisable takes the input context away from the window, so no input method can
// switch on in it; the other modes give the window the default context back.
void TCustomEdit::ApplyImeMode() {
    HWND h = WindowHandle();
    if (!h) return;
    if (imeMode_ == imDisable)
        ImmAssociateContextEx(h, nullptr, 0);
    else
        ImmAssociateContextEx(h, nullptr, IACE_DEFAULT);
}

// Alignment is a creation style of the EDIT window, so a live window is recreated, with the
// selection carried across by DestroyWnd and InitializeWnd. Without a window, CreateParams picks
// the value up later.
void TCustomEdit::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
    if (charCase_ == v) return;
    charCase_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// Changes in place instead of recreating: EM_SETPASSWORDCHAR takes the new mask, 0 showing plain
// text, and Invalidate redraws the text already there.
void TCustomEdit::SetPasswordChar(wchar_t v) {
    if (passwordChar_ == v) return;
    passwordChar_ = v;
    if (HandleAllocated()) {
        SendIfHandle(this, EM_SETPASSWORDCHAR, v, 0);
        Invalidate();
    }
}

// Every value other than bsNone collapses to bsSingle, so only the two styles CreateParams knows
// are ever stored.
void TCustomEdit::SetBorderStyle(TFormBorderStyle v) {
    if (v != bsNone) v = bsSingle;
    if (borderStyle_ == v) return;
    borderStyle_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// HideSelection maps to ES_NOHIDESEL at creation, so it too needs a new window.
void TCustomEdit::SetHideSelection(bool v) {
    if (hideSelection_ == v) return;
    hideSelection_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// EM_GETSEL fills both positions; the locals start at 0 so the result is 0 when nothing fills
// them.
int TCustomEdit::SelStart() const {
    DWORD start = 0, end = 0;
    SendIfHandle(this, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(start);
}

void TCustomEdit::SetSelStart(int v) { SendIfHandle(this, EM_SETSEL, v, v); }

// Length is end minus start in characters: a selection from 2 to 5 gives 3.
int TCustomEdit::SelLength() const {
    DWORD start = 0, end = 0;
    SendIfHandle(this, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<int>(end - start);
}

// Keeps the current start and moves the end: start 3 with v 4 selects 3 to 7; a negative v becomes
// 0 and leaves just the caret.
void TCustomEdit::SetSelLength(int v) {
    DWORD start = 0, end = 0;
    SendIfHandle(this, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendIfHandle(this, EM_SETSEL, start, start + std::max(v, 0));
}

// SubString counts from 1 while EM_GETSEL counts from 0, hence start + 1: in "abcdef", start 2 and
// length 3 give "cde".
UnicodeString TCustomEdit::SelText() const {
    UnicodeString all = Text();
    int start = SelStart();
    return all.SubString(start + 1, SelLength());
}

// The window is created first so the text is inserted even into an edit not yet shown; TRUE makes
// the replacement undoable.
void TCustomEdit::SetSelText(const UnicodeString& v) {
    const_cast<TCustomEdit*>(this)->HandleNeeded();
    SendIfHandle(this, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(v.c_str()));
}

// Start 0 and end -1 select the whole text.
void TCustomEdit::SelectAll() { SendIfHandle(this, EM_SETSEL, 0, -1); }

bool TCustomEdit::Modified() const { return SendIfHandle(this, EM_GETMODIFY) != 0; }
void TCustomEdit::SetModified(bool v) { SendIfHandle(this, EM_SETMODIFY, v ? TRUE : FALSE); }
bool TCustomEdit::CanUndo() const { return SendIfHandle(this, EM_CANUNDO) != 0; }
void TCustomEdit::Undo() { SendIfHandle(this, WM_UNDO); }
void TCustomEdit::CutToClipboard() { SendIfHandle(this, WM_CUT); }
void TCustomEdit::CopyToClipboard() { SendIfHandle(this, WM_COPY); }
void TCustomEdit::PasteFromClipboard() { SendIfHandle(this, WM_PASTE); }

void TCustomEdit::DoEnter() {
    // A click places the caret where it lands; only keyboard entry selects everything.
    if (autoSelect_ && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
    inherited::DoEnter();
}

// Sets text and background colours on the DC the window is about to paint with and returns the
// brush for the rest; disabled text uses the system gray.
HBRUSH TCustomEdit::ControlColorBrush(HDC dc) {
    // Disabled and read-only edits ask with WM_CTLCOLORSTATIC; both land here.
    SetTextColor(dc, Enabled() ? ColorToRGB(Font()->Color()) : GetSysColor(COLOR_GRAYTEXT));
    SetBkColor(dc, ColorToRGB(Color()));
    return brush_.Get(Color());
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// Reflected notifications arrive as CN_ messages. EN_CHANGE runs Change only outside window
// creation and form loading, so neither setting up the window nor reading a form file fires
// OnChange.
void TCustomEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == EN_CHANGE) {
            if (!creating_ && !HasState(csLoading)) SafeCall(this, [this] { Change(); });
            message.Result = 0;
            return;
        }
        break;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
        message.Result = reinterpret_cast<LRESULT>(ControlColorBrush(reinterpret_cast<HDC>(message.WParam)));
        return;
    case WM_SETFOCUS: {
        // OnEnter may free this edit, or its form.
        const THandlerGuard guard(this);
        inherited::Dispatch(message);
        // imOpen and imClose set the input method's open state on every focus, after the inherited
        // handling and only if the edit survived it and still has a window; imDontCare and
        // imDisable leave things as ApplyImeMode set them.
        if (guard.Alive() && WindowHandle() && (imeMode_ == imOpen || imeMode_ == imClose)) {
            if (HIMC imc = ImmGetContext(WindowHandle())) {
                ImmSetOpenStatus(imc, imeMode_ == imOpen);
                ImmReleaseContext(WindowHandle(), imc);
            }
        }
        return;
    }
    default:
        break;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TCustomMemo

namespace {

// Splits on CR, LF or a CR LF pair, each ending one line; a last line without a break is kept only
// if not empty. "a\r\nb\n" gives [a, b], "a\n\nb" gives [a, "", b], and empty text gives no lines.
std::vector<UnicodeString> SplitLines(const std::wstring& text) {
    std::vector<UnicodeString> lines;
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines.emplace_back(line);
            line.clear();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            line += c;
        }
    }
    // Text ending in a break therefore has no empty line after it, so Count of "a\r\n" is 1.
    if (!line.empty()) lines.emplace_back(line);
    return lines;
}

// Turns a lone CR or lone LF into CR LF and keeps existing pairs, so "a\nb\rc\r\nd" becomes
// "a\r\nb\r\nc\r\nd"; the multi-line EDIT window breaks lines only at CR LF.
std::wstring CrLfText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\r') {
            out += L"\r\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// No copy of the lines is kept: every call splits the memo's current text, so Count, Get and every
// change pass over the whole text and always see what the user typed.
std::vector<UnicodeString> TMemoStrings::Lines() const { return SplitLines(memo_->Text().std()); }

// Joins with CR LF and adds no break after the last line, which SplitLines reads back as the same
// list.
void TMemoStrings::SetLines(const std::vector<UnicodeString>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += L"\r\n";
        text += lines[i].std();
    }
    memo_->SetText(UnicodeString(text));
    Changed();
}

int TMemoStrings::Count() const { return static_cast<int>(Lines().size()); }

// Indices outside 0 to Count - 1 throw ERangeError.
UnicodeString TMemoStrings::Get(int index) const {
    auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size())) throw ERangeError(L"List index out of bounds");
    return lines[index];
}

void TMemoStrings::Put(int index, const UnicodeString& s) {
    auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size())) throw ERangeError(L"List index out of bounds");
    lines[index] = s;
    SetLines(lines);
}

// Insert also accepts index equal to Count, which appends; the object argument is ignored because
// memo lines carry no objects.
void TMemoStrings::Insert(int index, const UnicodeString& s, TObject*) {
    auto lines = Lines();
    if (index < 0 || index > static_cast<int>(lines.size())) throw ERangeError(L"List index out of bounds");
    lines.insert(lines.begin() + index, s);
    SetLines(lines);
}

void TMemoStrings::Delete(int index) {
    auto lines = Lines();
    if (index < 0 || index >= static_cast<int>(lines.size())) throw ERangeError(L"List index out of bounds");
    lines.erase(lines.begin() + index);
    SetLines(lines);
}

void TMemoStrings::Clear() { SetLines({}); }

// The line list is made pointing at this memo and reads and writes through its text.
TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this)) {
    width_ = 185;
    height_ = 89;
}

TCustomMemo::~TCustomMemo() = default;

// Word wrap drops ES_AUTOHSCROLL so the window wraps at its width, but not when a horizontal
// scroll bar is asked for: WordWrap with ssVertical wraps, WordWrap with ssBoth keeps long lines
// and scrolls.
void TCustomMemo::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (wantReturns_) params.Style |= ES_WANTRETURN;
    if (wordWrap_ && scrollBars_ != ssHorizontal && scrollBars_ != ssBoth) params.Style &= ~ES_AUTOHSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) params.Style |= WS_VSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) params.Style |= WS_HSCROLL;
}

// WantReturns, WordWrap and ScrollBars are all creation styles, so a live window is recreated.
void TCustomMemo::SetWantReturns(bool v) {
    if (wantReturns_ == v) return;
    wantReturns_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
    if (scrollBars_ == v) return;
    scrollBars_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// Every text put into the memo is normalised to CR LF before it reaches the window.
void TCustomMemo::SetText(const UnicodeString& v) { inherited::SetText(UnicodeString(CrLfText(v.std()))); }

// Runs after the inherited key handling, so a handler still sees Enter and Tab; setting key to 0
// afterwards keeps the character out of the text when WantReturns or WantTabs is off.
void TCustomMemo::KeyPress(wchar_t& key) {
    inherited::KeyPress(key);
    if (key == L'\r' && !wantReturns_) key = 0;
    if (key == L'\t' && !wantTabs_) key = 0;
}

void TCustomMemo::Dispatch(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        // A system edit that is shown a key message here takes itself to be in a dialog
        // from then on, and a multi-line one answers Escape by closing its parent window
        // (a panel or group box is destroyed). The form does the dialog keys itself, so
        // the edit is never shown the message.
        const auto* key = reinterpret_cast<const MSG*>(message.LParam);
        message.LParam = 0;
        inherited::Dispatch(message);
        message.LParam = reinterpret_cast<LPARAM>(key);
        // With WantTabs, Tab is a character here; the form keeps Ctrl+Tab.
        if (wantTabs_)
            message.Result |= DLGC_WANTTAB;
        else
            message.Result &= ~DLGC_WANTTAB;
        // Without WantReturns the memo stops asking for all keys, so Enter goes to the form and
        // its default button.
        if (!wantReturns_) message.Result &= ~DLGC_WANTALLKEYS;
        // Escape means nothing to a memo: the form's Cancel button comes first.
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_ESCAPE) message.Result &= ~DLGC_WANTALLKEYS;
        return;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    // A label has no window; ParentColor on by default makes it paint with its parent's colour.
    width_ = 65;
    height_ = 17;
    parentColor_ = true;
}

// aligns follows the same TAlignment order as the edit's table. DT_NOPREFIX stops DrawText from
// underlining after '&' when ShowAccelChar is off, so the ampersand is drawn as it stands.
UINT TCustomLabel::TextFlags() const {
    static const UINT aligns[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    UINT flags = DT_EXPANDTABS | aligns[alignment_];
    if (wordWrap_) flags |= DT_WORDBREAK;
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    return flags;
}

TColor TCustomLabel::BackgroundColor() const { return vclutil::EffectiveColor(this); }

// Resizes to the caption when AutoSize is on. adjusting_ stops the recursion through SetBounds,
// which calls back here when a wrapping label's width changes; loading and destruction are
// skipped, and Loaded runs it once the form is read.
void TCustomLabel::AdjustBounds() {
    if (!autoSize_ || adjusting_ || HasState(csLoading) || HasState(csDestroying)) return;
    UnicodeString text = Caption();
    // An empty caption still keeps one line's height, so the label stays visible.
    if (text.IsEmpty() || (showAccelChar_ && text == L"&")) text += L' ';
    const TSize size = AutoSizeExtent(text);
    // For a right-aligned label that does not wrap, the left edge moves by the width change: left
    // 100, width 80 and a new width 50 give left 130, so the right edge stays at 180.
    int left = left_;
    // A right-aligned label keeps its right edge where it was.
    if (!wordWrap_ && alignment_ == taRightJustify) left += width_ - size.cx;
    adjusting_ = true;
    try {
        SetBounds(left, top_, size.cx, size.cy);
    } catch (...) {
        // adjusting_ is cleared also when SetBounds throws, so the label can size itself again
        // later.
        adjusting_ = false;
        throw;
    }
    adjusting_ = false;
}

// DT_CALCRECT only measures. A wrapping label is measured at its current width and gets back the
// height; otherwise the width starts at 0 and each line is measured whole, so r.right is the
// widest line.
TSize TCustomLabel::AutoSizeExtent(const UnicodeString& text) {
    RECT r{0, 0, wordWrap_ ? width_ : 0, 0};
    const TWindowDC dc(nullptr);
    const TSelectObject keep(dc, Font()->Handle());
    DrawTextW(dc, text.c_str(), -1, &r, TextFlags() | DT_CALCRECT);
    return TSize{r.right, r.bottom};
}

void TCustomLabel::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    Invalidate();
}

// Turning AutoSize on resizes at once; turning it off keeps the current size because AdjustBounds
// returns early.
void TCustomLabel::SetAutoSize(bool v) {
    if (autoSize_ == v) return;
    autoSize_ = v;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout v) {
    if (layout_ == v) return;
    layout_ = v;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
    if (transparent_ == v) return;
    transparent_ = v;
    Invalidate();
}

// Word wrap changes the measured text, so the label is sized and painted again; the accelerator
// setter below does the same.
void TCustomLabel::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
    if (showAccelChar_ == v) return;
    showAccelChar_ = v;
    AdjustBounds();
    Invalidate();
}

// The old control's free notification is dropped and the new one's registered, so Notification can
// clear focusControl_ before the control it points at is freed.
void TCustomLabel::SetFocusControl(TWinControl* v) {
    if (focusControl_ == v) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = v;
    if (v) v->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

// An unchanged caption does nothing: no resize and no repaint.
void TCustomLabel::SetText(const UnicodeString& v) {
    if (v == Caption()) return;
    inherited::SetText(v);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetBounds(int left, int top, int width, int height) {
    // Must be taken before the inherited call stores the new width in width_, or the comparison
    // would always be false.
    bool widthChanged = width != width_;
    inherited::SetBounds(left, top, width, height);
    // A wrapping label takes the height its text needs at the new width.
    if (widthChanged && wordWrap_) AdjustBounds();
}

void TCustomLabel::ScaleControl(int m, int d) {
    inherited::ScaleControl(m, d);
    // The font may have been scaled before the bounds (it comes from the parent).
    AdjustBounds();
}

// A different font gives different text extents, so an auto-sized label is measured again.
void TCustomLabel::FontChanged() {
    inherited::FontChanged();
    AdjustBounds();
    Invalidate();
}

// AdjustBounds skipped every change while loading; this sizes the label once all its properties
// are read.
void TCustomLabel::Loaded() {
    inherited::Loaded();
    AdjustBounds();
}

// TSavedDC puts the DC's state back afterwards, so the selected font, mode and text colour do not
// outlive the paint. A label that is not transparent first fills its bounds with the colour it
// takes through ParentColor.
void TCustomLabel::Paint() {
    HDC dc = Canvas()->Handle();
    if (!dc) return;
    RECT rc{0, 0, width_, height_};
    const TSavedDC saved(dc);
    if (!transparent_) {
        const TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(BackgroundColor())));
        FillRect(dc, &rc, brush);
    }
    UnicodeString text = Caption();
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    UINT flags = TextFlags();
    // tlCenter and tlBottom measure the text first and move the top down: height 40 with 16 pixels
    // of text gives a top of 12 centred or 24 at the bottom; text taller than the label gives a
    // negative offset.
    if (layout_ != tlTop) {
        RECT calc = rc;
        DrawTextW(dc, text.c_str(), -1, &calc, flags | DT_CALCRECT);
        int h = calc.bottom - calc.top;
        rc.top += layout_ == tlBottom ? height_ - h : (height_ - h) / 2;
    }
    SetTextColor(dc, Enabled() ? ColorToRGB(Font()->Color()) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), -1, &rc, flags);
}

// An accelerator typed in a dialog moves focus to FocusControl when the label shows accelerators,
// is enabled, its caption's accelerator matches and the control can take focus; Result 1 marks the
// key taken, and every other case goes to the inherited handling.
void TCustomLabel::Dispatch(TMessage& message) {
    if (message.Msg == CM_DIALOGCHAR && focusControl_ && showAccelChar_ && Enabled() &&
        vclutil::IsAccel(static_cast<wchar_t>(message.WParam), Caption()) && focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        message.Result = 1;
        return;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    // Buttons take part in tabbing by default; 75 by 25 is their default size.
    tabStop_ = true;
    width_ = 75;
    height_ = 25;
}

// The default button is created with the heavy frame of BS_DEFPUSHBUTTON; BS_MULTILINE lets a long
// caption wrap.
void TButton::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = L"BUTTON";
    params.OwnClass = false;
    params.Style |= WS_TABSTOP | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    if (wordWrap_) params.Style |= BS_MULTILINE;
}

// A new window has the style CreateParams gave it, so active_ starts from default_ again.
void TButton::InitializeWnd() {
    inherited::InitializeWnd();
    active_ = default_;
}

// Compares only the button type in the low four style bits and switches only between the two
// pushbutton types; BM_SETSTYLE with TRUE redraws so the frame appears or goes at once. Without a
// window nothing happens and CreateParams sets the style later.
void TButton::SetButtonStyle(bool isDefault) {
    if (!HandleAllocated()) return;
    LONG_PTR style = GetWindowLongPtrW(WindowHandle(), GWL_STYLE) & 0x0F;
    LONG_PTR want = isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON) {
        if (style != want) SendMessageW(WindowHandle(), BM_SETSTYLE, want, TRUE);
    }
}

// Keeps the form's default and cancel slots in step with this button. With attach and the flag
// set, the form takes this button; otherwise a slot is cleared only if it holds this button, so
// SetDefault(false) leaves another button's registration alone. No form, or a chain ending at this
// button, does nothing.
void TButton::RegisterWithForm(bool attach) {
    TForm* form = GetParentForm(this);
    if (!form || form == static_cast<TControl*>(this)) return;
    if (attach && default_)
        form->SetDefaultButton(this);
    else if (form->DefaultButton() == this)
        form->SetDefaultButton(nullptr);
    if (attach && cancel_)
        form->SetCancelButton(this);
    else if (form->CancelButton() == this)
        form->SetCancelButton(nullptr);
}

// active_ follows default_ here; CM_FOCUSCHANGED may move it later.
void TButton::SetDefault(bool v) {
    default_ = v;
    active_ = v;
    SetButtonStyle(v);
    RegisterWithForm(true);
}

void TButton::SetCancel(bool v) {
    cancel_ = v;
    RegisterWithForm(true);
}

// Unregisters from the old form before moving and registers with the new one after, so a moved
// button leaves no stale default or cancel entry behind.
void TButton::SetParent(TWinControl* parent) {
    if (parent == Parent()) return;
    RegisterWithForm(false);
    inherited::SetParent(parent);
    RegisterWithForm(true);
}

void TButton::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// The modal result goes to the form before OnClick runs, so the handler finds it already set and
// may still change it.
void TButton::Click() {
    if (modalResult_ != mrNone) {
        if (TForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    }
    inherited::Click();
}

// BN_CLICKED, reflected from the parent as CN_COMMAND, runs Click. CM_FOCUSCHANGED carries the
// control that got focus in LParam and, after the frame is set, still goes on to the inherited
// handling.
void TButton::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CN_COMMAND:
        if (HIWORD(message.WParam) == BN_CLICKED) {
            SafeCall(this, [this] { Click(); });
            message.Result = 0;
            return;
        }
        break;
    case CM_FOCUSCHANGED: {
        // Enter presses the focused button, or the default one while focus is elsewhere
        // (the form does the pressing); the frame shows which.
        auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
        // A focused button takes the frame and every other button drops it; focus on anything that
        // is not a button gives the frame back to the default button.
        if (focused && dynamic_cast<TButton*>(focused))
            active_ = focused == this;
        else
            active_ = default_;
        SetButtonStyle(active_);
        break;
    }
    default:
        break;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TCustomCheckBox

namespace {

// BS_LEFTTEXT puts the caption left of the box, so taLeftJustify means text on the left; the
// published default taRightJustify leaves it on the right.
void ApplyButtonTextStyles(TCreateParams& params, TAlignment alignment, bool wordWrap) {
    if (alignment == taLeftJustify) params.Style |= BS_LEFTTEXT;
    if (wordWrap) params.Style |= BS_MULTILINE;
}

// Any value other than checked or indeterminate reads as unchecked.
TCheckBoxState StateFromCheck(LRESULT check) {
    if (check == BST_CHECKED) return cbChecked;
    if (check == BST_INDETERMINATE) return cbGrayed;
    return cbUnchecked;
}

WPARAM CheckFromState(TCheckBoxState state) {
    return state == cbChecked ? BST_CHECKED : state == cbGrayed ? BST_INDETERMINATE : BST_UNCHECKED;
}

}  // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TWinControl(owner) {
    parentColor_ = true;  // the box stands on its parent's background
    tabStop_ = true;
    width_ = 97;
    height_ = 17;
}

// With AllowGrayed the auto three-state style lets clicks step through the grayed state as well;
// otherwise the auto style toggles between checked and unchecked.
void TCustomCheckBox::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = L"BUTTON";
    params.OwnClass = false;
    params.Style |= WS_TABSTOP | (allowGrayed_ ? BS_AUTO3STATE : BS_AUTOCHECKBOX);
    ApplyButtonTextStyles(params, alignment_, wordWrap_);
}

// The new window gets state_, which is the only copy of the state while there is no window.
void TCustomCheckBox::InitializeWnd() {
    inherited::InitializeWnd();
    SendIfHandle(this, BM_SETCHECK, CheckFromState(state_), 0);
}

// A changed state is stored, sent to any window and, outside form loading, announced through
// Click; setting the same state does nothing.
void TCustomCheckBox::SetState(TCheckBoxState v) {
    if (state_ == v) return;
    state_ = v;
    SendIfHandle(this, BM_SETCHECK, CheckFromState(v), 0);
    if (!HasState(csLoading)) Click();
}

void TCustomCheckBox::SetAllowGrayed(bool v) {
    if (allowGrayed_ == v) return;
    allowGrayed_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomCheckBox::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomCheckBox::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomCheckBox::Dispatch(TMessage& message) {
    if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == BN_CLICKED) {
        // The window has already moved the check; a click that left the state as it was
        // (none does with the auto styles) raises nothing.
        TCheckBoxState now = StateFromCheck(SendIfHandle(this, BM_GETCHECK));
        if (now != state_) {
            // state_ is updated before Click so the handler reads the new state.
            state_ = now;
            SafeCall(this, [this] { Click(); });
        }
        message.Result = 0;
        return;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
    // Radio buttons are not tab stops at first; SetChecked makes the checked one the tab stop, so
    // Tab lands on the checked button of a group.
    parentColor_ = true;
    width_ = 113;
    height_ = 17;
}

void TRadioButton::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = L"BUTTON";
    params.OwnClass = false;
    // Not the auto style: the library keeps one button of a parent checked itself.
    params.Style |= BS_RADIOBUTTON;
    ApplyButtonTextStyles(params, alignment_, wordWrap_);
}

void TRadioButton::InitializeWnd() {
    inherited::InitializeWnd();
    SendIfHandle(this, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Checking one button unchecks every other TRadioButton with the same parent; other parents form
// separate groups. Each sibling's SetChecked(false) returns before reaching this loop, so
// unchecking does not cascade, and Click runs only for the button being checked, never while
// loading.
void TRadioButton::SetChecked(bool v) {
    if (checked_ == v) return;
    checked_ = v;
    SetTabStop(v);
    SendIfHandle(this, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!v) return;
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (other && other != this) other->SetChecked(false);
        }
    }
    if (!HasState(csLoading)) Click();
}

void TRadioButton::SetAlignment(TAlignment v) {
    if (alignment_ == v) return;
    alignment_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TRadioButton::SetWordWrap(bool v) {
    if (wordWrap_ == v) return;
    wordWrap_ = v;
    if (HandleAllocated()) RecreateWnd();
}

// A click checks this button; if it was checked already SetChecked returns at once, so a repeated
// click raises no second Click. A double click runs DblClick.
void TRadioButton::Dispatch(TMessage& message) {
    if (message.Msg == CN_COMMAND) {
        WORD code = HIWORD(message.WParam);
        if (code == BN_CLICKED) {
            SafeCall(this, [this] { SetChecked(true); });
            message.Result = 0;
            return;
        }
        if (code == BN_DOUBLECLICKED) {
            SafeCall(this, [this] { DblClick(); });
            message.Result = 0;
            return;
        }
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
    // Takes its parent's colour, which WM_ERASEBKGND below paints.
    parentColor_ = true;
    width_ = 185;
    height_ = 105;
}

// A BUTTON window with BS_GROUPBOX draws frame and caption. WS_CLIPCHILDREN keeps that painting
// off the child controls, removing WS_TABSTOP stops tabbing from landing on the box itself, and
// WS_EX_CONTROLPARENT lets dialog navigation move into its children.
void TCustomGroupBox::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = L"BUTTON";
    params.OwnClass = false;
    params.Style |= BS_GROUPBOX | WS_CLIPCHILDREN;
    params.Style &= ~WS_TABSTOP;
    params.ExStyle |= WS_EX_CONTROLPARENT;
}

int TCustomGroupBox::CaptionHeight() const { return vclutil::FontLineHeight(Font()); }

// Aligned children are laid out inside the frame: one caption line comes off the top and 2 pixels
// off each other side. A 185 by 105 client with a 16 pixel line leaves the rectangle from (2, 16)
// to (183, 103).
void TCustomGroupBox::AlignControls(TRect& rect) {
    rect.Top += CaptionHeight();
    rect.Left += 2;
    rect.Right -= 2;
    rect.Bottom -= 2;
    inherited::AlignControls(rect);
}

void TCustomGroupBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
    // Fills the whole client area with the box's colour, the parent's when ParentColor holds, and
    // reports the background erased with Result 1 so the system paints none of its own.
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        RECT rc;
        GetClientRect(WindowHandle(), &rc);
        FillRect(dc, &rc, brush_.Get(Color()));
        message.Result = 1;
        return;
    }
    default:
        break;
    }
    inherited::Dispatch(message);
}

// ---------------------------------------------------------------------------------------
// TComboBox

namespace {

// A private message from ComboEditProc to the combo box; WParam points at the typed character.
constexpr UINT CM_COMBOEDITCHAR = CM_BASE + 0x3E0;

// Keys typed into the edit part of a drop-down combo box arrive at that inner window;
// they are handed to the combo box's key events here.
LRESULT CALLBACK ComboEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    // Removes the subclass with the same id 1 that InitializeWnd installed, while the inner edit
    // is being destroyed.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, ComboEditProc, id);
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_CHAR) {
        // The combo box raises OnKeyPress and hands back the key that is left.
        wchar_t key = static_cast<wchar_t>(wParam);
        // data is the combo box pointer stored with SetWindowSubclass. Perform passes the key's
        // address and runs synchronously, so the combo's KeyPress can rewrite the key before this
        // continues.
        reinterpret_cast<TWinControl*>(data)->Perform(CM_COMBOEDITCHAR, reinterpret_cast<WPARAM>(&key), 0);
        // A key set to 0 is swallowed; any other value, changed or not, goes to the edit in place
        // of the typed one.
        if (key == 0) return 0;
        wParam = key;
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Every change to Items runs ItemsChanged, which mirrors the list into the window.
TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), items_(std::make_unique<TStringList>()) {
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
    color_ = clWindow;
    tabStop_ = true;
    width_ = 145;
    height_ = 21;
}

TComboBox::~TComboBox() {
    // The string list is a member freed only after this body runs, so its change hook is cut here
    // and cannot call into a combo box being torn down.
    if (items_) items_->OnChange = nullptr;
}

// styles is indexed by style_ as csDropDown, csSimple, csDropDownList. For a drop-down the created
// height also covers the list: height 21 and 8 items give 21 + 8 × max(16, 12) + 2 = 151 pixels; a
// simple combo keeps its own height.
void TComboBox::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.ClassName = L"COMBOBOX";
    params.OwnClass = false;
    params.Style |= WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL;
    static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST};
    params.Style |= styles[style_];
    // The window's height includes the dropped list.
    if (style_ != csSimple) params.Height = height_ + dropDownCount_ * std::max(height_ - 5, 12) + 2;
}

// Fills a new window from the stored state: the item list, the length limit, then either the
// stored selection or, for styles with an edit part, the stored text. syncing_ keeps ItemsChanged
// out while this runs.
void TComboBox::InitializeWnd() {
    UnicodeString text = text_;
    syncing_ = true;
    inherited::InitializeWnd();
    HWND h = WindowHandle();
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < items_->Count(); ++i)
        SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Get(i).c_str()));
    // A MaxLength of 0 sends nothing and leaves the window's own limit.
    if (maxLength_ > 0) SendMessageW(h, CB_LIMITTEXT, maxLength_, 0);
    if (itemIndex_ >= 0 && itemIndex_ < items_->Count())
        SendMessageW(h, CB_SETCURSEL, itemIndex_, 0);
    else if (style_ != csDropDownList)
        SetWindowTextW(h, text.c_str());
    SendMessageW(h, CB_SETMINVISIBLE, dropDownCount_, 0);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // Only drop-down and simple combos have an inner edit; it is subclassed so characters typed
    // there reach the combo's key events.
    if (style_ != csDropDownList && GetComboBoxInfo(h, &info) && info.hwndItem)
        SetWindowSubclass(info.hwndItem, ComboEditProc, 1, reinterpret_cast<DWORD_PTR>(static_cast<TWinControl*>(this)));
    syncing_ = false;
}

// Resizes the window so its height covers the dropped list, using the window's item height, or 16
// when it gives none: height 21, item height 15 and 8 items give 21 + 120 + 2 = 143. Simple combos
// and combos without a window are left alone.
void TComboBox::ApplyDropDownHeight() {
    HWND h = WindowHandle();
    if (!h || style_ == csSimple) return;
    int itemHeight = static_cast<int>(SendMessageW(h, CB_GETITEMHEIGHT, 0, 0));
    if (itemHeight <= 0) itemHeight = 16;
    SendMessageW(h, CB_SETMINVISIBLE, dropDownCount_, 0);
    SetWindowPos(h, nullptr, 0, 0, width_, height_ + itemHeight * dropDownCount_ + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The inherited call sets the closed height; the window is then enlarged again to hold the list.
void TComboBox::SetBounds(int left, int top, int width, int height) {
    inherited::SetBounds(left, top, width, height);
    ApplyDropDownHeight();
}

// Mirrors Items into the window. syncing_ stops re-entry, since Sort changes the very list this
// watches, and keeps InitializeWnd's own filling out. The selection is kept by position, so after
// a sort or insert it can point at another string; when that position no longer exists the typed
// text is put back, except in csDropDownList, which has no edit part.
void TComboBox::ItemsChanged() {
    if (syncing_) return;
    syncing_ = true;
    if (sorted_) items_->Sort();
    if (HWND h = WindowHandle()) {
        int index = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
        int length = GetWindowTextLengthW(h);
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(h, text.data(), length + 1);
        text.resize(static_cast<size_t>(length));
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < items_->Count(); ++i)
            SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items_->Get(i).c_str()));
        if (index >= 0 && index < items_->Count())
            SendMessageW(h, CB_SETCURSEL, index, 0);
        else if (style_ != csDropDownList)
            SetWindowTextW(h, text.c_str());
        // itemIndex_ is read back from the window, so it is -1 when nothing is selected.
        itemIndex_ = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
    } else if (itemIndex_ >= items_->Count()) {
        // Without a window only an index past the end is reset.
        itemIndex_ = -1;
    }
    syncing_ = false;
}

int TComboBox::ItemIndex() const {
    // The window decides when it exists; itemIndex_ is refreshed from it, so it must be mutable
    // for this const method to assign it.
    if (HWND h = WindowHandle()) itemIndex_ = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
    return itemIndex_;
}

void TComboBox::Loaded() {
    inherited::Loaded();
    // Applies the index stored while loading, now that Items are read too; a value out of range
    // becomes -1.
    SetItemIndex(itemIndex_);
}

void TComboBox::SetItemIndex(int v) {
    if (HasState(csLoading)) {
        itemIndex_ = v;  // the items may come later in the form file
        return;
    }
    // Anything below -1 or past the last item becomes -1, no selection.
    if (v < -1 || v >= items_->Count()) v = -1;
    itemIndex_ = v;
    if (HWND h = WindowHandle()) {
        SendMessageW(h, CB_SETCURSEL, v, 0);
    } else if (v >= 0) {
        // Without a window the text follows the chosen item, and a list-only combo with no
        // selection gets empty text.
        inherited::SetText(items_->Get(v));
    } else if (style_ == csDropDownList) {
        inherited::SetText(UnicodeString());
    }
}

void TComboBox::SetText(const UnicodeString& v) {
    // A list-only combo has no free text: the first item equal to v is selected, and text not in
    // the list clears the selection.
    if (style_ == csDropDownList) {
        int index = -1;
        for (int i = 0; i < items_->Count(); ++i)
            if (items_->Get(i) == v) {
                index = i;
                break;
            }
        SetItemIndex(index);
        return;
    }
    inherited::SetText(v);
}

void TComboBox::SetStyle(TComboBoxStyle v) {
    if (style_ == v) return;
    style_ = v;
    if (HandleAllocated()) RecreateWnd();
}

void TComboBox::SetDropDownCount(int v) {
    // At least one item is always shown in the dropped list.
    dropDownCount_ = std::max(v, 1);
    ApplyDropDownHeight();
}

// The window's item height wins when there is one; the stored value answers otherwise.
int TComboBox::ItemHeight() const {
    const auto system = static_cast<int>(SendIfHandle(this, CB_GETITEMHEIGHT, 0, 0));
    return system > 0 ? system : itemHeight_;
}

void TComboBox::SetItemHeight(int v) {
    // Values of 0 or less are ignored; the value is only stored and is never sent to the window.
    if (v > 0) itemHeight_ = v;
}

void TComboBox::SetMaxLength(int v) {
    maxLength_ = std::max(v, 0);
    SendIfHandle(this, CB_LIMITTEXT, maxLength_, 0);
}

// Turning Sorted on sorts the current items through ItemsChanged; turning it off leaves their
// order as it is.
void TComboBox::SetSorted(bool v) {
    if (sorted_ == v) return;
    sorted_ = v;
    if (v) ItemsChanged();
}

bool TComboBox::DroppedDown() const { return SendIfHandle(this, CB_GETDROPPEDSTATE) != 0; }
void TComboBox::SetDroppedDown(bool v) {
    // The window is created first so the list can drop even on a combo not yet shown.
    HandleNeeded();
    SendIfHandle(this, CB_SHOWDROPDOWN, v ? TRUE : FALSE, 0);
}

// Colours the combo and its inner edit and list alike; disabled text uses the system gray.
HBRUSH TComboBox::ControlColorBrush(HDC dc) {
    SetTextColor(dc, Enabled() ? ColorToRGB(Font()->Color()) : GetSysColor(COLOR_GRAYTEXT));
    SetBkColor(dc, ColorToRGB(Color()));
    return brush_.Get(Color());
}

void TComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TComboBox::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case CN_COMMAND:
        switch (HIWORD(message.WParam)) {
        case CBN_SELCHANGE: {
            int index = static_cast<int>(SendIfHandle(this, CB_GETCURSEL));
            itemIndex_ = index;
            // The edit part shows the chosen text only after this notification; set it
            // now so the handlers read the new text.
            if (style_ != csDropDownList && index >= 0 && index < items_->Count())
                SetWindowTextW(WindowHandle(), items_->Get(index).c_str());
            // Click may free the combo; the guard then stops OnSelect and Change. OnSelect
            // replaces Change for a choice from the list, so a selection fires OnChange only when
            // no OnSelect is assigned.
            SafeCall(this, [this] {
                const THandlerGuard guard(this);
                Click();
                if (!guard.Alive()) return;
                if (OnSelect)
                    OnSelect(this);
                else
                    Change();
            });
            message.Result = 0;
            return;
        }
        // Typing in the edit part runs Change.
        case CBN_EDITCHANGE:
            SafeCall(this, [this] { Change(); });
            message.Result = 0;
            return;
        case CBN_DROPDOWN:
            SafeCall(this, [this] { if (OnDropDown) OnDropDown(this); });
            message.Result = 0;
            return;
        case CBN_CLOSEUP:
            SafeCall(this, [this] { if (OnCloseUp) OnCloseUp(this); });
            message.Result = 0;
            return;
        default:
            break;
        }
        break;
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:  // from the inner edit and list, which are not library windows
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        message.Result = reinterpret_cast<LRESULT>(ControlColorBrush(reinterpret_cast<HDC>(message.WParam)));
        return;
    case CM_COMBOEDITCHAR: {
        // Keys from the inner edit window (see ComboEditProc).
        auto* key = reinterpret_cast<wchar_t*>(message.WParam);
        // The pointer is into ComboEditProc's frame, which waits in Perform until this returns, so
        // KeyPress may rewrite the key.
        SafeCall(this, [this, key] { KeyPress(*key); });
        message.Result = 0;
        return;
    }
    default:
        break;
    }
    inherited::Dispatch(message);
}

// The inner edit of a drop-down combo holds the focus while the user types, so focus on any child
// window counts as focus on the combo.
bool TComboBox::Focused() const {
    const HWND focus = GetFocus();
    return handle_ && focus && (focus == handle_ || IsChild(handle_, focus));
}

// ---------------------------------------------------------------------------------------
// Published properties

using namespace vclutil;

// TCustomEdit declares its properties here; the descendants below choose which to publish, and
// Publish with a value gives that descendant its own default.
const TClassInfo& TCustomEdit::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomEdit, TWinControl>(
        L"TCustomEdit",
        {
            // An edit's value is its Text; Caption names the same value and is not written.
            HiddenCaptionProp(),
            Declared(TextProp()),
            Declared(EnumProp(L"Alignment", &TCustomEdit::Alignment, &TCustomEdit::SetAlignment, AlignmentIdents,
                              std::optional(taLeftJustify))),
            Declared(BoolProp(L"AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true)),
            Declared(EnumProp(L"BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle,
                              ControlBorderStyleIdents, std::optional(bsSingle))),
            Declared(EnumProp(L"CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, EditCharCaseIdents,
                              std::optional(ecNormal))),
            Declared(BoolProp(L"HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection, true)),
            Declared(EnumProp(L"ImeMode", &TCustomEdit::ImeMode, &TCustomEdit::SetImeMode, ImeModeIdents,
                              std::optional(imDontCare))),
            Declared(IntProp(L"MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)),
            Declared(StrProp(L"PasswordChar", &TCustomEdit::PasswordCharText, &TCustomEdit::SetPasswordCharText,
                             UnicodeString())),
            Declared(BoolProp(L"ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false)),
            Declared(EventProp(L"OnChange", &TCustomEdit::OnChange)),
        });
    return info;
}

// Color and TabStop are published with the values the constructor sets, clWindow and true.
const TClassInfo& TEdit::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TEdit, TCustomEdit>(
        L"TEdit",
        WithCommonProps({
            Publish(L"Text"),
            Publish(L"Color", clWindow),
            Publish(L"TabStop", true),
            Publish(L"Alignment"),
            Publish(L"AutoSelect"),
            Publish(L"BorderStyle"),
            Publish(L"CharCase"),
            Publish(L"HideSelection"),
            Publish(L"ImeMode"),
            Publish(L"MaxLength"),
            Publish(L"PasswordChar"),
            Publish(L"ReadOnly"),
            Publish(L"OnChange"),
        }, true));
    return info;
}

// The memo's line list has no properties of its own.
const TClassInfo& TMemoStrings::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TMemoStrings, TStrings>(L"TMemoStrings", {});
    return info;
}

const TClassInfo& TCustomMemo::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomMemo, TCustomEdit>(
        L"TCustomMemo",
        {
            Declared(ObjectProp(L"Lines", &TCustomMemo::Lines)),
            Declared(EnumProp(L"ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ScrollStyleIdents,
                              std::optional(ssNone))),
            Declared(BoolProp(L"WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true)),
            Declared(BoolProp(L"WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, false)),
            Declared(BoolProp(L"WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true)),
        });
    return info;
}

const TClassInfo& TMemo::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TMemo, TCustomMemo>(
        L"TMemo",
        WithCommonProps({
            HiddenTextProp(),  // the lines hold the value
            Publish(L"Color", clWindow),
            Publish(L"TabStop", true),
            Publish(L"Alignment"),
            Publish(L"BorderStyle"),
            Publish(L"HideSelection"),
            Publish(L"ImeMode"),
            Publish(L"Lines"),
            Publish(L"MaxLength"),
            Publish(L"ReadOnly"),
            Publish(L"ScrollBars"),
            Publish(L"WantReturns"),
            Publish(L"WantTabs"),
            Publish(L"WordWrap"),
            Publish(L"OnChange"),
        }, true));
    return info;
}

// AutoSize and ShowAccelChar default to true, the others to off or their first value.
const TClassInfo& TCustomLabel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomLabel, TGraphicControl>(
        L"TCustomLabel",
        {
            Declared(EnumProp(L"Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, AlignmentIdents,
                              std::optional(taLeftJustify))),
            Declared(BoolProp(L"AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true)),
            Declared(ComponentProp(L"FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)),
            Declared(EnumProp(L"Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, TextLayoutIdents,
                              std::optional(tlTop))),
            Declared(BoolProp(L"ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true)),
            Declared(BoolProp(L"Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false)),
            Declared(BoolProp(L"WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false)),
        });
    return info;
}

const TClassInfo& TLabel::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TLabel, TCustomLabel>(
        L"TLabel",
        WithCommonProps({
            Publish(L"ParentColor", true),
            Publish(L"Alignment"),
            Publish(L"AutoSize"),
            Publish(L"FocusControl"),
            Publish(L"Layout"),
            Publish(L"ShowAccelChar"),
            Publish(L"Transparent"),
            Publish(L"WordWrap"),
        }, false));
    return info;
}

// TButton defines its properties directly in the published list; ModalResult is an integer written
// with the names in ModalResultIdents.
const TClassInfo& TButton::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TButton, TWinControl>(
        L"TButton",
        WithCommonProps({
            Publish(L"TabStop", true),
            BoolProp(L"Cancel", &TButton::Cancel, &TButton::SetCancel, false),
            BoolProp(L"Default", &TButton::Default, &TButton::SetDefault, false),
            IntProp(L"ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0, &ModalResultIdents),
            BoolProp(L"WordWrap", &TButton::WordWrap, &TButton::SetWordWrap, false),
        }, true));
    return info;
}

const TClassInfo& TCustomCheckBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomCheckBox, TWinControl>(
        L"TCustomCheckBox",
        {
            Declared(EnumProp(L"Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment,
                              AlignmentIdents, std::optional(taRightJustify))),
            Declared(BoolProp(L"AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed, false)),
            // Checked says it all unless the box is grayed; then State does.
            Declared(StoredIf(BoolProp(L"Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, false),
                              [](const TObject* o) {
                                  // Checked is written only for a box that is not grayed and State
                                  // only for a grayed one, so exactly one of the two describes the
                                  // box in a form file.
                                  return static_cast<const TCustomCheckBox*>(o)->State() != cbGrayed;
                              })),
            Declared(StoredIf(EnumProp(L"State", &TCustomCheckBox::State, &TCustomCheckBox::SetState,
                                       CheckBoxStateIdents, std::optional(cbUnchecked)),
                              [](const TObject* o) {
                                  // The complement of the Checked test: only cbGrayed needs State
                                  // written.
                                  return static_cast<const TCustomCheckBox*>(o)->State() == cbGrayed;
                              })),
            Declared(BoolProp(L"WordWrap", &TCustomCheckBox::WordWrap, &TCustomCheckBox::SetWordWrap, false)),
        });
    return info;
}

const TClassInfo& TCheckBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCheckBox, TCustomCheckBox>(
        L"TCheckBox",
        WithCommonProps(
            {
                Publish(L"ParentColor", true),
                Publish(L"TabStop", true),
                Publish(L"Alignment"),
                Publish(L"AllowGrayed"),
                Publish(L"Checked"),
                Publish(L"State"),
                Publish(L"WordWrap"),
            },
            true));
    return info;
}

const TClassInfo& TRadioButton::StaticClassInfo() {
    // Checked goes through SetChecked when a form is read, which unchecks siblings but holds Click
    // back while loading.
    static const TClassInfo info = TClassInfo::Make<TRadioButton, TWinControl>(
        L"TRadioButton",
        WithCommonProps({
            Publish(L"ParentColor", true),
            EnumProp(L"Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, AlignmentIdents,
                     std::optional(taRightJustify)),
            BoolProp(L"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false),
            BoolProp(L"WordWrap", &TRadioButton::WordWrap, &TRadioButton::SetWordWrap, false),
        }, true));
    return info;
}

const TClassInfo& TCustomGroupBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCustomGroupBox, TWinControl>(L"TCustomGroupBox", {});
    return info;
}

const TClassInfo& TGroupBox::StaticClassInfo() {
    // Beyond the common properties a group box publishes only ParentColor, true by default as its
    // constructor sets.
    static const TClassInfo info = TClassInfo::Make<TGroupBox, TCustomGroupBox>(L"TGroupBox", WithCommonProps({Publish(L"ParentColor", true)}, true));
    return info;
}

// ItemIndex may be read before Items in a form file; SetItemIndex only stores it while loading and
// Loaded applies it. ItemHeight is given no default value.
const TClassInfo& TComboBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TComboBox, TWinControl>(
        L"TComboBox",
        WithCommonProps({
            HiddenCaptionProp(),
            TextProp(),
            Publish(L"Color", clWindow),
            Publish(L"TabStop", true),
            IntProp(L"DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8),
            IntProp(L"ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight, std::nullopt),
            ObjectProp(L"Items", &TComboBox::Items),
            IntProp(L"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1),
            IntProp(L"MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength, 0),
            BoolProp(L"Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false),
            EnumProp(L"Style", &TComboBox::Style, &TComboBox::SetStyle, ComboBoxStyleIdents, std::optional(csDropDown)),
            EventProp(L"OnChange", &TComboBox::OnChange),
            EventProp(L"OnSelect", &TComboBox::OnSelect),
            EventProp(L"OnDropDown", &TComboBox::OnDropDown),
            EventProp(L"OnCloseUp", &TComboBox::OnCloseUp),
        }, true));
    return info;
}
