// Forms and the application object.
#pragma once

#include "Controls.h"

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrClose = 8;
extern const TIdentMap ModalResultIdents;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
extern const TIdentMap FormBorderStyleIdents;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };  // bits of BorderIcons
extern const TIdentMap BorderIconIdents;
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
extern const TIdentMap PositionIdents;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
extern const TIdentMap WindowStateIdents;

VCL_EVENT_TYPE(TCloseEvent, void(TObject* Sender, TCloseAction& Action));
VCL_EVENT_TYPE(TCloseQueryEvent, void(TObject* Sender, bool& CanClose));

// A top-level window built from its text form file, a program resource named after the
// class in capitals (TMAINFORM). A derived form's constructor calls ReadFormResource()
// after its own members exist; DefineBindings names its fields and handlers.
class TForm : public TWinControl {
    VCL_CLASS(TForm, TWinControl)
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Reads the form file resource of this class into the form. Its window is created
    // when first needed: when the form shows or its Handle() is asked for.
    void ReadFormResource();
    // Reads a form file given as text (tests and tools; a previewer passes Preview).
    TReadResult ReadFormText(const std::string& text, const TReadOptions& options = {});
    // Runs OnCreate; TApplication::CreateForm calls it once the constructor has finished.
    // An exception from OnCreate is shown by the application and start-up goes on.
    virtual void AfterConstruction();

    void Close();           // asks OnCloseQuery, then OnClose with its action
    bool CloseQuery();      // OnCloseQuery (CanClose true on entry)
    int ShowModal();        // runs until ModalResult is set; returns it
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    void SetVisible(bool v) override;  // showing runs OnShow, hiding OnHide

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    uint32_t BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(uint32_t v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TWindowState WindowState() const;
    void SetWindowState(TWindowState v);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    bool Scaled() const { return scaled_; }
    void SetScaled(bool v) { scaled_ = v; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    int ClientWidth() const override;
    int ClientHeight() const override;
    TRect ClientRect() const override { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    TIcon* Icon() const { return icon_.get(); }
    // The button pressed by Enter / Esc (Default and Cancel buttons register here).
    // A button that stops being the default or cancel button passes nullptr.
    TWinControl* DefaultButton() const;
    TWinControl* CancelButton() const;
    void SetDefaultButton(TWinControl* button);
    void SetCancelButton(TWinControl* button);
    // The form's own record of the control that has (or last had) the focus.
    TWinControl* FocusedControl() const { return focusedControl_; }
    // Frees the form once the message that is running now has finished.
    void Release();
    // DPI that bounds and fonts are currently scaled for.
    int CurrentDpi() const { return currentDpi_; }
    void ScaleControl(int m, int d) override;
    void SetBounds(int left, int top, int width, int height) override;

    // Menu bar glue, filled in by the menu unit (TMainMenu's constructor), so that this
    // unit needs no definition of TMainMenu.
    struct TMenuHooks {
        // The component as a main menu, or nullptr (the form file's Menu = MainMenu).
        std::function<TMainMenu*(TComponent*)> Cast;
        // The other way round, for writing the form file.
        std::function<TComponent*(TMainMenu*)> Component;
        // The menu bar's HMENU.
        std::function<HMENU(TMainMenu*)> Handle;
        // Clicks the enabled item whose ShortCut is the key with its shift state; true
        // when there was one.
        std::function<bool(TMainMenu*, WORD, TShiftState)> ShortCut;
        // WM_COMMAND with lParam 0, WM_INITMENUPOPUP, WM_MENUSELECT, WM_MENUCHAR and
        // WM_MEASUREITEM / WM_DRAWITEM of menu items; true when the menu handled it.
        std::function<bool(TMainMenu*, TMessage&)> Message;
    };
    static inline TMenuHooks MenuHooks;
    // Re-reads the menu's handle and redraws the menu bar (after the menu changed).
    void RefreshMenu();

    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // Keyboard handling before the focused control sees a message (KeyPreview, Tab,
    // Enter, Esc); true when the message was consumed. Called by the message loop.
    virtual bool PreTranslateMessage(MSG& msg);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void InitializeWnd() override;
    void Loaded() override;
    virtual void DoShow();
    virtual void DoHide();
    void DoClose(TCloseAction& action);
    // CM_DIALOGKEY to every control; true when one took the key.
    bool OfferDialogKey(WORD key, LPARAM keyData);
    // Enter and Esc: CM_DIALOGKEY to the controls, then the default or cancel button.
    bool DialogKey(WORD key, LPARAM keyData);
    // Tab, Shift+Tab and the arrow keys no control took: moves the focus from the
    // window that has it; true when the key was used.
    bool SelectByKey(WORD key, HWND focus);

private:
    friend class TControl;
    friend class TWinControl;
    friend class TApplication;
    void PlaceWindow();
    void ApplyMonitorDpi();
    void DetachMenu();
    void SetFocusedControl(TWinControl* control);
    bool IsMainForm() const;
    void ApplyClientSize();
    bool CloseModal();
    void OnDpiChanged(TMessage& message);
    void OnGetDpiScaledSize(TMessage& message);
    SIZE WindowSizeFor(int clientWidth, int clientHeight, int dpi) const;
    TWinControl* defaultButton_ = nullptr;
    TWinControl* cancelButton_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    void ControlDestroyed(TControl* control);
    void RunOnDestroy();
    int currentDpi_ = 96;
    // A window of the form is being re-created: the focus passes through its parent
    // and back, which is no change of focus (no enter or exit event, no hand-over).
    int focusHeld_ = 0;
    bool inDpiChange_ = false;
    bool destroyEventRun_ = false;
    int sizeMessages_ = 0;
    bool hasClientSize_ = false;
    bool releasing_ = false;
    TFormBorderStyle borderStyle_ = bsSizeable;
    uint32_t borderIcons_ = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    bool scaled_ = true;
    int pixelsPerInch_ = 96;
    int clientWidth_ = 0, clientHeight_ = 0;
    TMainMenu* menu_ = nullptr;
    TComponent* menuComponent_ = nullptr;  // menu_ as a component, for its free notification
    TWinControl* activeControl_ = nullptr;
    std::unique_ptr<TIcon> icon_;
    TModalResult modalResult_ = mrNone;
    bool inModal_ = false;
    bool createdRun_ = false;
};

// Top-level window of the thread that holds the given window, as a form of ours.
TForm* FormOfWindow(HWND wnd);

VCL_EVENT_TYPE(TExceptionEvent, void(TObject* Sender, const Exception& E));

// The application object: the hidden application window, the forms it owns, the message
// loop and the handling of exceptions that escape event handlers.
class TApplication : public TComponent {
    VCL_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    void Initialize();
    bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
    void SetMainFormOnTaskBar(bool v) { mainFormOnTaskBar_ = v; }

    // Creates a form owned by the application; the first becomes the main form.
    template <class T>
    void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        AddForm(form);
        form->AfterConstruction();
    }

    void Run();              // shows the main form and loops until it has closed
    void ProcessMessages();  // handles every pending message, then returns
    bool HandleMessage();    // waits for and handles one message; false on quit
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets Run and modal loops work again after Terminate (tests, restartable shells);
    // a pending WM_QUIT is dropped.
    void ResetTerminated();
    // The form that was active last (nullptr when none of ours).
    TForm* ActiveForm() const { return activeForm_; }

    void Minimize();
    void Restore();
    TForm* MainForm() const { return mainForm_; }
    HWND Handle() const;  // the hidden application window, made on first use
    UnicodeString ExeName() const;
    UnicodeString Title() const { return title_; }
    void SetTitle(const UnicodeString& v) { title_ = v; }
    HICON IconHandle() const;  // the program's icon (resource MAINICON)

    UnicodeString HelpFile() const { return helpFile_; }
    void SetHelpFile(const UnicodeString& v) { helpFile_ = v; }
    // Opens the help file's table of contents in the HTML Help viewer.
    bool HelpShowTableOfContents();

    // Shows an exception in the library's error box (caption: the title).
    void ShowException(const Exception& e);
    // Called by the loop and event dispatch for an exception that escaped a handler.
    void HandleException(TObject* sender, const std::exception_ptr& error);

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TExceptionEvent OnException;

    // The error box itself, replaceable so tests can see what would be shown.
    std::function<void(const UnicodeString& text, const UnicodeString& caption)> ErrorBox;

private:
    friend class TForm;
    void AddForm(TForm* form);
    bool ProcessMessage(MSG& msg);
    static LRESULT CALLBACK AppWndProc(HWND, UINT, WPARAM, LPARAM);
    mutable HWND handle_ = nullptr;
    mutable HICON icon_ = nullptr;
    TForm* activeForm_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool mainFormOnTaskBar_ = false;
    bool terminated_ = false;
    bool comStarted_ = false;  // this thread's COM apartment, entered by Initialize
    UnicodeString title_;
    UnicodeString helpFile_;
};

extern TApplication* Application;

// Runs fn; an exception that escapes goes to Application->HandleException, without the
// sender when fn freed that control. Every event that the library raises from a window
// message is run through this.
void SafeCall(TObject* sender, const std::function<void()>& fn);
