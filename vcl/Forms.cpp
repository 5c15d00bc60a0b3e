// TForm and TApplication: top-level windows, the message loop, modal shows, keyboard
// navigation and the handling of exceptions that escape event handlers.
#include "Forms.h"

#include "Menus.h"  // the class the Menu property names
#include "SysUtils.h"
#include "WinDpi.h"

#include <objbase.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT CM_RELEASE = CM_BASE + 0x21;
constexpr UINT CM_ACTIVATEFORM = CM_BASE + 0x22;

int MonitorDpiAt(POINT p) { return vcldpi::ForMonitor(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST)); }

bool Contains(const TControl* outer, const TControl* inner) {
    for (const TControl* c = inner; c; c = c->Parent())
        if (c == outer) return true;
    return false;
}

TPropInfo Ignored(const wchar_t* name, TTypeKind kind) {
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [](const TObject*) { return TValue(int64_t(0)); };
    p.Set = [](TObject*, const TValue&) {};
    p.IsStored = [](const TObject*) { return false; };
    return p;
}

// The form file's Menu = MainMenu; the menu unit does the rest through the hooks.
TPropInfo MenuProp() {
    TPropInfo p;
    p.Name = L"Menu";
    p.Kind = TTypeKind::Component;
    p.ValueClass = &TMainMenu::StaticClassInfo;
    p.Get = [](const TObject* o) {
        TMainMenu* menu = static_cast<const TForm*>(o)->Menu();
        TComponent* c = (menu && TForm::MenuHooks.Component) ? TForm::MenuHooks.Component(menu) : nullptr;
        return TValue(static_cast<TObject*>(c));
    };
    p.Set = [](TObject* o, const TValue& v) {
        TObject* target = std::get<TObject*>(v);
        auto* form = static_cast<TForm*>(o);
        if (!target) return form->SetMenu(nullptr);
        auto* component = dynamic_cast<TComponent*>(target);
        TMainMenu* menu = (component && TForm::MenuHooks.Cast) ? TForm::MenuHooks.Cast(component) : nullptr;
        if (!menu) throw EPropertyError(L"Menu must name a TMainMenu");
        form->SetMenu(menu);
    };
    p.Default = TValue(static_cast<TObject*>(nullptr));
    return p;
}

struct DisabledWindows {
    HWND keep;
    std::vector<HWND> list;
};

BOOL CALLBACK DisableOne(HWND wnd, LPARAM lp) {
    auto* d = reinterpret_cast<DisabledWindows*>(lp);
    if (wnd != d->keep && IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
        EnableWindow(wnd, FALSE);
        d->list.push_back(wnd);
    }
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Identifier maps

const TIdentMap ModalResultIdents{{{L"mrNone", mrNone}, {L"mrOk", mrOk}, {L"mrCancel", mrCancel},
                                   {L"mrAbort", mrAbort}, {L"mrRetry", mrRetry}, {L"mrIgnore", mrIgnore},
                                   {L"mrYes", mrYes}, {L"mrNo", mrNo}, {L"mrClose", mrClose}}, L"TModalResult"};
const TIdentMap FormBorderStyleIdents{{{L"bsNone", bsNone}, {L"bsSingle", bsSingle}, {L"bsSizeable", bsSizeable},
                                       {L"bsDialog", bsDialog}, {L"bsToolWindow", bsToolWindow},
                                       {L"bsSizeToolWin", bsSizeToolWin}}, L"TFormBorderStyle"};
const TIdentMap BorderIconIdents{
    {{L"biSystemMenu", biSystemMenu}, {L"biMinimize", biMinimize}, {L"biMaximize", biMaximize}, {L"biHelp", biHelp}}, L"TBorderIcon"};
const TIdentMap PositionIdents{{{L"poDesigned", poDesigned}, {L"poDefault", poDefault},
                                {L"poDefaultPosOnly", poDefaultPosOnly}, {L"poDefaultSizeOnly", poDefaultSizeOnly},
                                {L"poScreenCenter", poScreenCenter}, {L"poDesktopCenter", poDesktopCenter},
                                {L"poMainFormCenter", poMainFormCenter}, {L"poOwnerFormCenter", poOwnerFormCenter}}, L"TPosition"};
const TIdentMap WindowStateIdents{{{L"wsNormal", wsNormal}, {L"wsMinimized", wsMinimized}, {L"wsMaximized", wsMaximized}}, L"TWindowState"};

// ---------------------------------------------------------------------------------------
// SafeCall and the application object

TApplication* Application = nullptr;

namespace {
// Made before main runs and freed after it returns; the forms it owns go with it.
struct ApplicationHolder {
    ApplicationHolder() {
        if (!Application) Application = new TApplication(nullptr);
    }
    ~ApplicationHolder() {
        TApplication* app = Application;
        Application = nullptr;
        delete app;
    }
} g_applicationHolder;
}  // namespace

void SafeCall(TObject* sender, const std::function<void()>& fn) {
    // A handler that freed its control before it failed reports without a sender.
    const auto* control = dynamic_cast<const TControl*>(sender);
    const THandlerGuard guard(control);
    try {
        fn();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        try {
            if (Application) Application->HandleException(control && !guard.Alive() ? nullptr : sender, error);
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------------------------------
// TForm

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TForm, TWinControl>(
        L"TForm",
        {
            IntProp(L"ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth, std::nullopt),
            IntProp(L"ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight, std::nullopt),
            EnumProp(L"BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle, FormBorderStyleIdents,
                     std::optional(bsSizeable)),
            SetProp(L"BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons, BorderIconIdents,
                    (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize)),
            EnumProp(L"Position", &TForm::Position, &TForm::SetPosition, PositionIdents, std::optional(poDesigned)),
            EnumProp(L"WindowState", &TForm::WindowState, &TForm::SetWindowState, WindowStateIdents,
                     std::optional(wsNormal)),
            BoolProp(L"KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview, false),
            BoolProp(L"Scaled", &TForm::Scaled, &TForm::SetScaled, true),
            IntProp(L"PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch, std::nullopt),
            BoolProp(L"Visible", &TControl::Visible, &TControl::SetVisible, false),
            // A form has no parent to take a font from: it starts with a font of its own.
            Publish(L"ParentFont", false),
            MenuProp(),
            ComponentProp(L"ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl),
            EventProp(L"OnCreate", &TForm::OnCreate),
            EventProp(L"OnDestroy", &TForm::OnDestroy),
            EventProp(L"OnShow", &TForm::OnShow),
            EventProp(L"OnHide", &TForm::OnHide),
            EventProp(L"OnActivate", &TForm::OnActivate),
            EventProp(L"OnDeactivate", &TForm::OnDeactivate),
            EventProp(L"OnClose", &TForm::OnClose),
            EventProp(L"OnCloseQuery", &TForm::OnCloseQuery),
            // Written by form designers, meaningless here.
            Ignored(L"TextHeight", TTypeKind::Integer),
            Ignored(L"OldCreateOrder", TTypeKind::Boolean),
        });
    return info;
}

TForm::TForm(TComponent* owner) : TWinControl(owner), icon_(std::make_unique<TIcon>()) {
    visible_ = false;
    parentFont_ = false;
    color_ = clBtnFace;
    controlStyle_ |= csAcceptsControls;
    width_ = 320;
    height_ = 240;
}

TForm::~TForm() {
    // The window goes next, without our message handling (see ~TWinControl).
    DetachMenu();
    if (Application) {
        if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
        if (Application->activeForm_ == this) Application->activeForm_ = nullptr;
    }
}

void TForm::RunOnDestroy() {
    if (destroyEventRun_) return;
    destroyEventRun_ = true;
    if (OnDestroy) SafeCall(this, [&] { OnDestroy(this); });
}

void TForm::ControlDestroyed(TControl* control) {
    // A container takes the controls inside it out of the form.
    if (Contains(control, focusedControl_)) focusedControl_ = nullptr;
    if (Contains(control, activeControl_)) activeControl_ = nullptr;
    if (defaultButton_ == control) defaultButton_ = nullptr;
    if (cancelButton_ == control) cancelButton_ = nullptr;
}

void TForm::ReadFormResource() {
    const UnicodeString name = ClassName().UpperCase();
    const HMODULE module = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!res) throw EResNotFound(L"Resource " + name + L" not found");
    HGLOBAL data = LoadResource(module, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    const DWORD size = SizeofResource(module, res);
    if (!bytes) throw EResNotFound(L"Resource " + name + L" cannot be loaded");
    std::string text(static_cast<const char*>(bytes), size);
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    ReadFormText(text);
}

static int MonitorDpiForForm(const TForm* form) {
    // The monitor the form will open on: its designed place, or the main form's.
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (form->Position() == poDesigned) return MonitorDpiAt(POINT{form->Left(), form->Top()});
    if (main && main != form && main->HandleAllocated()) return vcldpi::ForWindow(main->WindowHandle());
    return vcldpi::ForMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

TReadResult TForm::ReadFormText(const std::string& text, const TReadOptions& options) {
    TReadResult result = ReadComponentText(this, text, options);
    currentDpi_ = pixelsPerInch_ > 0 ? pixelsPerInch_ : 96;
    if (scaled_) {
        const int dpi = MonitorDpiForForm(this);
        if (dpi != currentDpi_) {
            ScaleControl(dpi, currentDpi_);
            currentDpi_ = dpi;
        }
    }
    // The window is made when it is first needed (shown, or its handle asked for), so a
    // program that creates all its forms at start pays only for the ones it shows. A form
    // file that says Visible = True shows, and so gets its window, at once.
    const bool show = visible_;
    visible_ = false;
    if (show) SetVisible(true);
    return result;
}

void TForm::Loaded() { TWinControl::Loaded(); }

void TForm::AfterConstruction() {
    SafeCall(this, [&] {
        if (OnCreate) OnCreate(this);
    });
}

bool TForm::IsMainForm() const {
    if (!Application) return false;
    if (Application->MainForm() == this) return true;
    return Application->MainForm() == nullptr && Owner() == Application;
}

void TForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    p.ExStyle = WS_EX_CONTROLPARENT;
    const bool sysMenu = borderIcons_ & (1u << biSystemMenu);
    switch (borderStyle_) {
    case bsNone:
        p.Style |= WS_POPUP;
        break;
    case bsSingle:
    case bsToolWindow:
        p.Style |= WS_CAPTION;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        p.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        p.Style |= WS_POPUP | WS_CAPTION;
        p.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    }
    if (borderStyle_ != bsNone && sysMenu) {
        p.Style |= WS_SYSMENU;
        if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
            if (borderIcons_ & (1u << biMinimize)) p.Style |= WS_MINIMIZEBOX;
            if (borderIcons_ & (1u << biMaximize)) p.Style |= WS_MAXIMIZEBOX;
        }
    }
    if ((borderIcons_ & (1u << biHelp)) && borderStyle_ == bsDialog) p.ExStyle |= WS_EX_CONTEXTHELP;
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) p.ExStyle |= WS_EX_TOOLWINDOW;
    if (!enabled_) p.Style |= WS_DISABLED;

    // Forms besides the main one belong to it, so they get no task-bar buttons of
    // their own and stay above it.
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (IsMainForm()) {
        p.WndParent = nullptr;  // its own task-bar button
    } else if (main && main != this && main->HandleAllocated()) {
        p.WndParent = main->WindowHandle();
    } else {
        p.WndParent = Application ? Application->Handle() : nullptr;
    }

    const bool menu = menu_ && MenuHooks.Handle;
    if (hasClientSize_) {
        RECT r{0, 0, clientWidth_, clientHeight_};
        vcldpi::AdjustWindowRect(r, p.Style, menu, p.ExStyle, currentDpi_);
        width_ = r.right - r.left;
        height_ = r.bottom - r.top;
    }
    p.Width = width_;
    p.Height = height_;
    if (position_ == poDefault || position_ == poDefaultPosOnly) {
        p.X = CW_USEDEFAULT;
        p.Y = CW_USEDEFAULT;
    } else {
        p.X = left_;
        p.Y = top_;
    }
    p.WindowClassStyle = CS_DBLCLKS;
    p.OwnClass = true;
}

void TForm::CreateWnd() {
    TWinControl::CreateWnd();
    if (menu_ && MenuHooks.Handle) ::SetMenu(handle_, MenuHooks.Handle(menu_));
    if (borderStyle_ != bsDialog) {
        HICON big = icon_->Handle() ? icon_->Handle() : (Application ? Application->IconHandle() : nullptr);
        HICON small = icon_->Handle();
        if (!small) {
            small = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                  LR_SHARED));
            if (!small) small = big;
        }
        if (big) SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        if (small) SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }
    UpdateBoundsFromWindow();
}

void TForm::InitializeWnd() {
    TWinControl::InitializeWnd();
    ApplyMonitorDpi();
    ApplyClientSize();
}

void TForm::ApplyMonitorDpi() {
    if (!scaled_ || !handle_) return;
    const int dpi = vcldpi::ForWindow(handle_);
    if (dpi == currentDpi_) return;
    const int old = currentDpi_;
    currentDpi_ = dpi;
    ScaleControl(dpi, old);
}

// The window is sized so that the client area has the wanted size, whatever the menu
// bar (which may wrap) and the frame take.
void TForm::ApplyClientSize() {
    if (!handle_ || !hasClientSize_ || IsIconic(handle_) || IsZoomed(handle_)) return;
    // WM_SIZE on the way reports the intermediate sizes; the wanted one stays.
    const int wantW = clientWidth_, wantH = clientHeight_;
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT cr;
        GetClientRect(handle_, &cr);
        const int dx = wantW - cr.right, dy = wantH - cr.bottom;
        if (!dx && !dy) break;
        RECT wr;
        GetWindowRect(handle_, &wr);
        SetWindowPos(handle_, nullptr, 0, 0, wr.right - wr.left + dx, wr.bottom - wr.top + dy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    clientWidth_ = wantW;
    clientHeight_ = wantH;
}

int TForm::ClientWidth() const {
    if (handle_ && !IsIconic(handle_)) {
        RECT r;
        GetClientRect(handle_, &r);
        return r.right;
    }
    return hasClientSize_ ? clientWidth_ : width_;
}

int TForm::ClientHeight() const {
    if (handle_ && !IsIconic(handle_)) {
        RECT r;
        GetClientRect(handle_, &r);
        return r.bottom;
    }
    return hasClientSize_ ? clientHeight_ : height_;
}

void TForm::SetClientWidth(int v) {
    if (!hasClientSize_) clientHeight_ = ClientHeight();
    clientWidth_ = std::max(v, 0);
    hasClientSize_ = true;
    ApplyClientSize();
}

void TForm::SetClientHeight(int v) {
    if (!hasClientSize_) clientWidth_ = ClientWidth();
    clientHeight_ = std::max(v, 0);
    hasClientSize_ = true;
    ApplyClientSize();
}

void TForm::SetBounds(int left, int top, int width, int height) {
    if (width != width_ || height != height_) hasClientSize_ = false;  // the outer size rules now
    TWinControl::SetBounds(left, top, width, height);
    if (handle_ && !IsIconic(handle_)) {
        RECT r;
        GetClientRect(handle_, &r);
        clientWidth_ = r.right;
        clientHeight_ = r.bottom;
    }
}

void TForm::ScaleControl(int m, int d) {
    if (m == d || d == 0) return;
    const int cw = ClientWidth(), ch = ClientHeight();
    // The font first: children that take the form's font follow it. Their windows may be
    // re-created on the way, and a handler run then may free this form.
    const std::weak_ptr<void> alive = Alive();
    font_->ScaleBy(m, d);
    if (alive.expired()) return;
    if (!ForEachChild([m, d](TControl* c) { c->ScaleControl(m, d); })) return;
    clientWidth_ = MulDiv(cw, m, d);
    clientHeight_ = MulDiv(ch, m, d);
    hasClientSize_ = true;
    if (handle_ && !inDpiChange_) ApplyClientSize();
    Realign();
}

// The window's size for a client area of width x height at dpi: the frame and the menu
// bar scale by their own rules.
SIZE TForm::WindowSizeFor(int width, int height, int dpi) const {
    RECT r{0, 0, width, height};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(handle_, GWL_EXSTYLE));
    vcldpi::AdjustWindowRect(r, style, GetMenu(handle_) != nullptr, ex, dpi);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Asked before a move to a monitor of another DPI: the size the form will take there, so
// the place Windows then suggests keeps the window under the pointer that drags it.
void TForm::OnGetDpiScaledSize(TMessage& m) {
    const int dpi = static_cast<int>(m.WParam);
    auto* size = reinterpret_cast<SIZE*>(m.LParam);
    if (!handle_ || dpi <= 0 || !size || currentDpi_ <= 0) return;
    const bool scales = scaled_ && dpi != currentDpi_;
    const int w = scales ? MulDiv(ClientWidth(), dpi, currentDpi_) : ClientWidth();
    const int h = scales ? MulDiv(ClientHeight(), dpi, currentDpi_) : ClientHeight();
    *size = WindowSizeFor(w, h, dpi);
    m.Result = TRUE;
}

void TForm::OnDpiChanged(TMessage& m) {
    const int dpi = HIWORD(m.WParam);
    const RECT* suggested = reinterpret_cast<const RECT*>(m.LParam);
    if (dpi <= 0 || !suggested) return;
    const std::weak_ptr<void> alive = Alive();
    inDpiChange_ = true;
    try {
        if (scaled_ && dpi != currentDpi_) {
            const int old = currentDpi_;
            currentDpi_ = dpi;
            ScaleControl(dpi, old);
            if (alive.expired()) return;  // freed by a handler run as a window was re-created
        } else {
            currentDpi_ = dpi;
        }
        // The suggested place, with the size that gives the (scaled) client area at the
        // new DPI (the size WM_GETDPISCALEDSIZE was answered with).
        const SIZE size = WindowSizeFor(clientWidth_, clientHeight_, dpi);
        SetWindowPos(handle_, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyClientSize();
    } catch (...) {
        if (!alive.expired()) inDpiChange_ = false;
        throw;
    }
    inDpiChange_ = false;
    m.Result = 0;
}

void TForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == borderStyle_) return;
    borderStyle_ = v;
    if (handle_) {
        const int cw = ClientWidth(), ch = ClientHeight();
        const std::weak_ptr<void> alive = Alive();
        RecreateWnd();
        if (alive.expired()) return;  // freed by a handler run meanwhile
        clientWidth_ = cw;
        clientHeight_ = ch;
        hasClientSize_ = true;
        ApplyClientSize();
    }
}

void TForm::SetBorderIcons(uint32_t v) {
    if (v == borderIcons_) return;
    borderIcons_ = v;
    if (handle_) {
        const int cw = ClientWidth(), ch = ClientHeight();
        const std::weak_ptr<void> alive = Alive();
        RecreateWnd();
        if (alive.expired()) return;  // freed by a handler run meanwhile
        clientWidth_ = cw;
        clientHeight_ = ch;
        hasClientSize_ = true;
        ApplyClientSize();
    }
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menuComponent_) RemoveFreeNotification(menuComponent_);
    menu_ = menu;
    menuComponent_ = (menu && MenuHooks.Component) ? MenuHooks.Component(menu) : nullptr;
    // A menu being freed tells the form before it destroys its HMENU, so the window lets
    // go of the bar first (see Notification).
    if (menuComponent_) menuComponent_->FreeNotification(this);
    RefreshMenu();
}

// A window destroys the menu it shows; the menu's HMENU belongs to the TMainMenu.
void TForm::DetachMenu() {
    if (handle_ && GetMenu(handle_)) ::SetMenu(handle_, nullptr);
}

void TForm::Notification(TComponent* component, TOperation operation) {
    inherited::Notification(component, operation);
    if (operation == TOperation::opRemove && component && component == menuComponent_) SetMenu(nullptr);
}

void TForm::RefreshMenu() {
    if (!handle_) return;
    HMENU h = (menu_ && MenuHooks.Handle) ? MenuHooks.Handle(menu_) : nullptr;
    if (GetMenu(handle_) != h) ::SetMenu(handle_, h);
    DrawMenuBar(handle_);
    ApplyClientSize();
}

void TForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    if (!control) return;
    // Otherwise it gets the focus when the form does (WM_SETFOCUS), and only then counts
    // as focused, so that it is entered like any control that receives the focus.
    if (handle_ && IsWindowVisible(handle_) && control->CanFocus()) ::SetFocus(control->Handle());
}

TWinControl* TForm::DefaultButton() const { return defaultButton_; }
TWinControl* TForm::CancelButton() const { return cancelButton_; }

void TForm::SetDefaultButton(TWinControl* button) { defaultButton_ = button; }
void TForm::SetCancelButton(TWinControl* button) { cancelButton_ = button; }

// Only the controls that do not hold the new focus are exited, innermost first; then
// the ones from the common parent down to the new focus are entered, outermost first.
// A handler that moves the focus on ends this round: the new one has done the rest. So
// does one that frees the new focus, a control around it or this form; one that an
// earlier handler freed is neither exited nor entered.
void TForm::SetFocusedControl(TWinControl* control) {
    if (focusHeld_ || control == focusedControl_) return;
    TWinControl* old = focusedControl_;
    focusedControl_ = control;
    if (control && control != this) activeControl_ = control;
    const TWinControl* common = old;
    while (common && common != this && !Contains(common, control)) common = common->Parent();
    std::vector<TWinControl*> exited, entered;
    for (TWinControl* c = old; c && c != common && c != this; c = c->Parent()) exited.push_back(c);
    for (TWinControl* c = control; c && c != common && c != this; c = c->Parent()) entered.push_back(c);
    THandlerGuard guard(this);
    guard.Watch(old);
    guard.Watch(control);
    const auto goesOn = [&] { return guard.Alive() && focusedControl_ == control; };
    for (TWinControl* c : exited) {
        if (!guard.Alive(c)) continue;
        c->DoExit();
        if (!goesOn()) return;
    }
    for (auto it = entered.rbegin(); it != entered.rend(); ++it) {
        if (!guard.Alive(*it)) continue;
        (*it)->DoEnter();
        if (!goesOn()) return;
    }
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
}

void TForm::Release() {
    if (releasing_ || !Application) return;
    releasing_ = true;
    PostMessageW(Application->Handle(), CM_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

TWindowState TForm::WindowState() const {
    if (!handle_) return windowState_;
    if (IsIconic(handle_)) return wsMinimized;
    if (IsZoomed(handle_)) return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState v) {
    windowState_ = v;
    if (!handle_ || HasState(csLoading)) return;
    switch (v) {
    case wsNormal:
        // Also brings back a minimised window that was hidden.
        if (IsIconic(handle_) || IsZoomed(handle_)) ShowWindow(handle_, SW_RESTORE);
        break;
    case wsMinimized:
        if (!IsIconic(handle_) && (visible_ || IsWindowVisible(handle_))) ShowWindow(handle_, SW_MINIMIZE);
        break;
    case wsMaximized:
        if (!IsZoomed(handle_) && (visible_ || IsWindowVisible(handle_))) ShowWindow(handle_, SW_MAXIMIZE);
        break;
    }
}

void TForm::PlaceWindow() {
    if (!handle_ || IsIconic(handle_) || IsZoomed(handle_)) return;
    RECT wr;
    GetWindowRect(handle_, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    TForm* main = Application ? Application->MainForm() : nullptr;
    const bool mainUsable = main && main != this && main->HandleAllocated() && !IsIconic(main->WindowHandle()) &&
                            IsWindowVisible(main->WindowHandle());
    RECT area;
    int x, y;
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        area = vcldpi::WorkAreaOf(mainUsable ? main->WindowHandle() : nullptr);
        x = area.left + (area.right - area.left - w) / 2;
        y = area.top + (area.bottom - area.top - h) / 2;
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        if (!mainUsable) {
            area = vcldpi::WorkAreaOf(nullptr);
            x = area.left + (area.right - area.left - w) / 2;
            y = area.top + (area.bottom - area.top - h) / 2;
            break;
        }
        RECT mr;
        GetWindowRect(main->WindowHandle(), &mr);
        area = vcldpi::WorkAreaOf(main->WindowHandle());
        x = mr.left + (mr.right - mr.left - w) / 2;
        y = mr.top + (mr.bottom - mr.top - h) / 2;
        break;
    }
    default:
        return;
    }
    // Kept on the work area, the top-left corner winning when the form is larger.
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - w));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - h));
    SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetVisible(bool v) {
    if (HasState(csLoading)) {
        visible_ = v;
        return;
    }
    if (v) {
        if (visible_) {
            if (handle_ && !IsWindowVisible(handle_)) ShowWindow(handle_, SW_SHOW);
            return;
        }
        HandleNeeded();
        VisibleChanging();
        visible_ = true;
        PlaceWindow();
        const THandlerGuard guard(this);
        SafeCall(this, [&] { DoShow(); });
        if (!guard.Alive() || !visible_ || !handle_) return;  // OnShow freed or hid it
        const int sizesBefore = sizeMessages_;
        int cmd = SW_SHOWNORMAL;
        if (windowState_ == wsMaximized) cmd = SW_SHOWMAXIMIZED;
        if (windowState_ == wsMinimized) cmd = SW_SHOWMINIMIZED;
        ShowWindow(handle_, cmd);
        // A window shown at its creation size gets no WM_SIZE; OnResize runs anyway.
        if (sizeMessages_ == sizesBefore) SafeCall(this, [&] { Resize(); });
        if (guard.Alive()) Perform(CM_VISIBLECHANGED, 1);
    } else {
        if (!visible_) return;
        VisibleChanging();
        visible_ = false;
        const THandlerGuard guard(this);
        SafeCall(this, [&] { DoHide(); });
        if (!guard.Alive()) return;
        if (handle_) ShowWindow(handle_, SW_HIDE);
        Perform(CM_VISIBLECHANGED, 0);
    }
}

void TForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::Close() {
    if (inModal_) {
        modalResult_ = mrCancel;  // the modal loop asks OnCloseQuery and runs OnClose
        return;
    }
    const THandlerGuard guard(this);
    if (!CloseQuery() || !guard.Alive()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (!guard.Alive() || action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: SetVisible(false); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
    }
}

// The modal result was set: ask as Close does. False keeps the dialog open.
bool TForm::CloseModal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    if (action == caFree) Release();
    return true;
}

int TForm::ShowModal() {
    if (inModal_ || visible_ || !enabled_) throw EInvalidOperation(L"Cannot make a visible window modal");
    if (!Application) throw EInvalidOperation(L"No application object");
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    HandleNeeded();
    const HWND activeBefore = GetActiveWindow();

    DisabledWindows disabled{handle_, {}};
    EnumThreadWindows(GetCurrentThreadId(), DisableOne, reinterpret_cast<LPARAM>(&disabled));
    struct Restore {
        TForm* form;
        DisabledWindows& d;
        bool done = false;
        void Now() {
            if (done) return;
            done = true;
            // Enabled before the dialog hides, so Windows activates its owner, not
            // another program.
            for (HWND w : d.list)
                if (IsWindow(w)) EnableWindow(w, TRUE);
            form->inModal_ = false;
        }
        ~Restore() { Now(); }
    } restore{this, disabled};

    inModal_ = true;
    modalResult_ = mrNone;
    SetVisible(true);
    if (handle_) SetActiveWindow(handle_);
    for (;;) {
        if (modalResult_ != mrNone && CloseModal()) break;
        if (Application->Terminated() || !handle_) {
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
        Application->HandleMessage();
    }
    const TModalResult result = modalResult_;
    restore.Now();
    SetVisible(false);
    if (activeBefore && IsWindow(activeBefore) && IsWindowVisible(activeBefore)) SetActiveWindow(activeBefore);
    return result;
}

bool TForm::OfferDialogKey(WORD key, LPARAM keyData) {
    TMessage m{CM_DIALOGKEY, key, keyData, 0};
    Broadcast(m);
    return m.Result != 0;
}

bool TForm::DialogKey(WORD key, LPARAM keyData) {
    const THandlerGuard guard(this);
    if (OfferDialogKey(key, keyData) || !guard.Alive()) return true;
    if (KeyDataToShiftState(keyData) & (ssAlt | ssCtrl)) return false;
    TWinControl* button = nullptr;
    if (key == VK_RETURN) {
        // A focused push button is the one Enter presses.
        HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus) &&
            (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            SendMessageW(focus, BM_CLICK, 0, 0);
            return true;
        }
        button = defaultButton_;
    } else if (key == VK_ESCAPE) {
        button = cancelButton_;
    }
    if (button && button->CanFocus()) {
        button->Click();
        return true;
    }
    return false;
}

namespace {

bool IsRadioButton(TWinControl* c) {
    return c->HandleAllocated() && (SendMessageW(c->WindowHandle(), WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON);
}

}  // namespace

// The library's own navigation, never the dialog manager's (which passes over every
// window with children of its own, so a compound control could not be tabbed to):
// Tab and Shift+Tab walk the whole form in tab order; the arrow keys move among the
// controls beside the focused one, from a radio button among its group's radio buttons.
bool TForm::SelectByKey(WORD key, HWND focus) {
    TWinControl* current = FindControl(focus);
    if (key == VK_TAB) {
        SelectNext(current, GetKeyState(VK_SHIFT) >= 0, true);
        return true;
    }
    if (!current || current == this || !current->Parent()) return false;
    // An arrow moves among the controls of the focused one's parent, tab stops or not; from
    // a radio button only to the radio buttons of its group, checking the one it reaches.
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    const bool radio = IsRadioButton(current);
    TWinControl* group = current->Parent();
    for (TWinControl* c = group->FindNextControl(current, forward, false, true); c && c != current;
         c = group->FindNextControl(c, forward, false, true)) {
        if (!radio) {
            // A container without a tab stop of its own is no place for the focus.
            if (!c->TabStop() && c->ControlCount() > 0) continue;
            c->SetFocus();
            break;
        }
        if (!IsRadioButton(c)) continue;
        const THandlerGuard guard(c);
        c->SetFocus();
        if (!guard.Alive()) break;
        // The system's radio buttons report a focus that came by key as a click, where
        // they do; otherwise the key clicks.
        if (c->Focused() && SendMessageW(c->WindowHandle(), BM_GETCHECK, 0, 0) != BST_CHECKED)
            SendMessageW(c->WindowHandle(), BM_CLICK, 0, 0);
        break;
    }
    return true;
}

// A handler run on the way may free this form: the key then goes no further.
bool TForm::PreTranslateMessage(MSG& msg) {
    if (!handle_ || !enabled_) return false;
    const THandlerGuard guard(this);
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD key = static_cast<WORD>(msg.wParam);
        if (keyPreview_ && msg.hwnd != handle_) {
            KeyDown(key, KeyDataToShiftState(msg.lParam));
            if (key == 0 || !guard.Alive()) return true;
            msg.wParam = key;
        }
        // The menu's shortcuts come before the focused control, as in any menu bar.
        if (menu_ && MenuHooks.ShortCut && MenuHooks.ShortCut(menu_, key, KeyDataToShiftState(msg.lParam)))
            return true;
        const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
        if (msg.message == WM_KEYDOWN && (key == VK_RETURN || key == VK_ESCAPE)) {
            if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
            // Not pressing a button leaves the key to become a character (KeyPreview
            // forms see Esc as character 27).
            return DialogKey(key, msg.lParam);
        }
        // Ctrl+Tab is the form's, never a character, even for a control that takes Tab:
        // offered to the controls first (a tab control turns to its next tab), else it
        // moves the focus as Tab does.
        const bool ctrlTab = key == VK_TAB && (KeyDataToShiftState(msg.lParam) & ssCtrl);
        if (msg.message == WM_KEYDOWN && ctrlTab && (OfferDialogKey(key, msg.lParam) || !guard.Alive())) return true;
        if (key == VK_TAB && !ctrlTab && (code & DLGC_WANTTAB)) return false;
        if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && (code & DLGC_WANTARROWS))
            return false;
        if (msg.message == WM_KEYDOWN &&
            (key == VK_TAB || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)) {
            if (!ctrlTab && (OfferDialogKey(key, msg.lParam) || !guard.Alive())) return true;
            return SelectByKey(key, msg.hwnd);
        }
        return false;
    }
    case WM_CHAR: {
        if (keyPreview_ && msg.hwnd != handle_) {
            wchar_t key = static_cast<wchar_t>(msg.wParam);
            KeyPress(key);
            if (key == 0 || !guard.Alive()) return true;
            msg.wParam = key;
        }
        // A character the focused window does not take is offered to the controls as
        // a possible accelerator (a button has the focus, the user types its letter).
        const LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) && msg.wParam >= L' ') {
            TMessage m{CM_DIALOGCHAR, msg.wParam, static_cast<LPARAM>(msg.lParam), 0};
            Broadcast(m);
            if (m.Result || !guard.Alive()) return true;
        }
        return false;
    }
    case WM_SYSCHAR: {
        // Alt+letter: the controls' accelerators first, then the dialog manager's.
        TMessage m{CM_DIALOGCHAR, msg.wParam, static_cast<LPARAM>(msg.lParam), 0};
        Broadcast(m);
        if (m.Result || !guard.Alive()) return true;
        return IsDialogMessageW(handle_, &msg) != FALSE;
    }
    default:
        return false;
    }
}

void TForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
    case WM_CLOSE:
        Close();
        m.Result = 0;
        return;
    case WM_SYSCOLORCHANGE:
        // Sent to top-level windows only: the system's child controls are told here, and
        // everything is painted again in the new colours.
        SystemColorsChanged();
        EnumChildWindows(
            WindowHandle(),
            [](HWND child, LPARAM) -> BOOL {
                SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
                return TRUE;
            },
            0);
        RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        break;
    case WM_QUERYENDSESSION:
        // The system asks the main form as the user would when closing it.
        m.Result = (Application && Application->MainForm() == this) ? (CloseQuery() ? TRUE : FALSE) : TRUE;
        return;
    case WM_SYSCOMMAND: {
        const UINT cmd = static_cast<UINT>(m.WParam & 0xFFF0);
        if (Application && Application->MainForm() == this && Application->MainFormOnTaskBar()) {
            if (cmd == SC_MINIMIZE) {
                Application->Minimize();
                m.Result = 0;
                return;
            }
            if (cmd == SC_RESTORE && handle_ && IsIconic(handle_)) {
                Application->Restore();
                m.Result = 0;
                return;
            }
        }
        break;
    }
    case WM_COMMAND:
        if (m.LParam == 0 && menu_ && MenuHooks.Message && MenuHooks.Message(menu_, m)) return;
        break;
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_MENUSELECT:
    case WM_MENUCHAR:
        if (menu_ && MenuHooks.Message && MenuHooks.Message(menu_, m)) return;
        break;
    case WM_MEASUREITEM: {
        const auto* mis = reinterpret_cast<const MEASUREITEMSTRUCT*>(m.LParam);
        if (mis && mis->CtlType == ODT_MENU && menu_ && MenuHooks.Message && MenuHooks.Message(menu_, m)) return;
        break;
    }
    case WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam);
        if (dis && dis->CtlType == ODT_MENU && menu_ && MenuHooks.Message && MenuHooks.Message(menu_, m)) return;
        break;
    }
    case DM_GETDEFID:
        if (defaultButton_ && defaultButton_->HandleAllocated() && defaultButton_->Enabled()) {
            m.Result = MAKELRESULT(defaultButton_->ControlId(), DC_HASDEFID);
            return;
        }
        m.Result = 0;
        return;
    case WM_SETFOCUS: {
        if (focusHeld_) break;
        // The form passes the focus on to its active control: the one that had it last, or
        // the one named since.
        TWinControl* target = activeControl_ ? activeControl_ : focusedControl_ != this ? focusedControl_ : nullptr;
        if (target && target != this && target->HandleAllocated() && IsWindowVisible(target->WindowHandle()) &&
            IsWindowEnabled(target->WindowHandle())) {
            ::SetFocus(target->WindowHandle());
            m.Result = 0;
            return;
        }
        if (TWinControl* first = FindNextControl(nullptr, true, true, false)) {
            ::SetFocus(first->Handle());
            m.Result = 0;
            return;
        }
        break;
    }
    case WM_ACTIVATE: {
        // Activation moves the focus in, and an OnEnter run then may free this form.
        const THandlerGuard guard(this);
        DefaultHandler(m);
        if (!guard.Alive()) return;
        if (LOWORD(m.WParam) != WA_INACTIVE) {
            if (Application) Application->activeForm_ = this;
            if (OnActivate) OnActivate(this);
        } else if (OnDeactivate) {
            OnDeactivate(this);
        }
        return;
    }
    case WM_SIZE:
        ++sizeMessages_;
        if (m.WParam == SIZE_RESTORED || m.WParam == SIZE_MAXIMIZED) {
            RECT r;
            GetClientRect(handle_, &r);
            if (m.WParam == SIZE_RESTORED && !inDpiChange_) {
                clientWidth_ = r.right;
                clientHeight_ = r.bottom;
            }
        }
        break;
    case WM_GETDPISCALEDSIZE:
        return OnGetDpiScaledSize(m);
    case WM_DPICHANGED:
        return OnDpiChanged(m);
    case WM_DESTROY:
        // Also when the window goes on its own (a recreation, its owner window closing).
        DetachMenu();
        break;
    default:
        break;
    }
    TWinControl::Dispatch(m);
}

TForm* FormOfWindow(HWND wnd) {
    if (!wnd) return nullptr;
    HWND root = GetAncestor(wnd, GA_ROOT);
    return dynamic_cast<TForm*>(TWinControl::FromHandle(root ? root : wnd));
}

// ---------------------------------------------------------------------------------------
// TApplication

const TClassInfo& TApplication::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TApplication, TComponent>(L"TApplication", {});
    return info;
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
    title_ = ChangeFileExt(ExtractFileName(ExeName()), UnicodeString());
    ErrorBox = [](const UnicodeString& text, const UnicodeString& caption) {
        MessageBoxW(GetActiveWindow(), text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
    };
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
    // OnDestroy while every form is still whole.
    for (int i = ComponentCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TForm*>(Components(i))) form->RunOnDestroy();
    mainForm_ = nullptr;
    activeForm_ = nullptr;
    // Forms go first (the owner frees them after this body): they may belong to the
    // application window.
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
    if (handle_) DestroyWindow(handle_);
    handle_ = nullptr;
    if (comStarted_) CoUninitialize();
}

LRESULT CALLBACK TApplication::AppWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ACTIVATE:
        // Someone showed the hidden application window: the active form gets it back.
        if (LOWORD(wp) != WA_INACTIVE) PostMessageW(hwnd, CM_ACTIVATEFORM, 0, 0);
        return 0;
    case CM_ACTIVATEFORM:
        if (Application && GetActiveWindow() == hwnd) {
            TForm* form = Application->activeForm_ ? Application->activeForm_ : Application->mainForm_;
            if (form && form->HandleAllocated() && IsWindowVisible(form->WindowHandle()) &&
                IsWindowEnabled(form->WindowHandle()))
                SetActiveWindow(form->WindowHandle());
        }
        return 0;
    case CM_RELEASE: {
        auto* form = reinterpret_cast<TForm*>(lp);
        if (form) {
            form->RunOnDestroy();
            delete form;
        }
        return 0;
    }
    case WM_QUERYENDSESSION:
        return TRUE;  // the main form answers for the program
    case WM_CLOSE:
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

HWND TApplication::Handle() const {
    if (!handle_) {
        static const wchar_t* kClass = L"TApplication";
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        if (!GetClassInfoExW(instance, kClass, &existing)) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = AppWndProc;
            wc.hInstance = instance;
            wc.hIcon = IconHandle();
            wc.lpszClassName = kClass;
            RegisterClassExW(&wc);
        }
        // Zero size, never shown by us, no task-bar button even when someone shows it.
        handle_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, title_.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  instance, nullptr);
    }
    return handle_;
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES |
                                              ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                              ICC_UPDOWN_CLASS | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&icc);
    // The shell (links opened with ShellExecute) and the help viewer want a
    // single-threaded apartment on the thread that calls them.
    if (!comStarted_)
        comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    Handle();
}

void TApplication::AddForm(TForm* form) {
    if (!mainForm_) mainForm_ = form;
}

void TApplication::Run() {
    if (mainForm_) {
        // A main form whose window cannot be made is reported like a handler's error;
        // with nothing on screen there is nothing to run.
        try {
            mainForm_->SetVisible(true);
        } catch (...) {
            HandleException(this, std::current_exception());
            return;
        }
    }
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this, std::current_exception());
        }
    }
}

bool TApplication::ProcessMessage(MSG& msg) {
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return false;
    }
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && msg.hwnd) {
        if (TForm* form = FormOfWindow(msg.hwnd)) {
            bool handled = false;
            SafeCall(form, [&] { handled = form->PreTranslateMessage(msg); });
            if (handled) return true;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        ProcessMessage(msg);
    }
}

bool TApplication::HandleMessage() {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
        terminated_ = true;
        return false;
    }
    if (got == -1) return false;
    ProcessMessage(msg);
    return true;
}

void TApplication::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::ResetTerminated() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    terminated_ = false;
}

void TApplication::Minimize() {
    if (mainForm_ && mainForm_->HandleAllocated() && !IsIconic(mainForm_->WindowHandle()))
        ShowWindow(mainForm_->WindowHandle(), SW_MINIMIZE);
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (mainForm_ && mainForm_->HandleAllocated() && IsIconic(mainForm_->WindowHandle()))
        ShowWindow(mainForm_->WindowHandle(), SW_RESTORE);
    if (OnRestore) OnRestore(this);
}

UnicodeString TApplication::ExeName() const {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return UnicodeString();
        if (n < buf.size()) {
            buf.resize(n);
            return UnicodeString(std::move(buf));
        }
        if (buf.size() >= 32768) return UnicodeString();
        buf.resize(buf.size() * 2);
    }
}

HICON TApplication::IconHandle() const {
    if (!icon_) {
        icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
        if (!icon_) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
    }
    return icon_;
}

bool TApplication::HelpShowTableOfContents() {
    if (helpFile_.IsEmpty()) return false;
    using HtmlHelpWFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    static HtmlHelpWFn htmlHelp = [] {
        // Kept loaded: the viewer's windows live on in the library.
        HMODULE lib = LoadSystemLibrary(L"hhctrl.ocx");
        return lib ? reinterpret_cast<HtmlHelpWFn>(GetProcAddress(lib, "HtmlHelpW")) : nullptr;
    }();
    if (!htmlHelp) return false;
    if (GetFileAttributesW(helpFile_.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    HWND owner = (mainForm_ && mainForm_->HandleAllocated()) ? mainForm_->WindowHandle() : nullptr;
    constexpr UINT HH_DISPLAY_TOC_ = 0x0001;
    return htmlHelp(owner, helpFile_.c_str(), HH_DISPLAY_TOC_, 0) != nullptr;
}

void TApplication::ShowException(const Exception& e) {
    const UnicodeString caption = title_.IsEmpty() ? ChangeFileExt(ExtractFileName(ExeName()), UnicodeString()) : title_;
    if (ErrorBox)
        ErrorBox(e.Message(), caption);
    else
        MessageBoxW(GetActiveWindow(), e.Message().c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

void TApplication::HandleException(TObject* sender, const std::exception_ptr& error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    } catch (...) {
        // Anything else is shown as an exception without a message.
        const Exception e{UnicodeString()};
        if (OnException)
            OnException(sender, e);
        else
            ShowException(e);
    }
}
