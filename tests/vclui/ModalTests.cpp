#include "TestForm.h"

#include <objbase.h>

#include <thread>

using namespace uikit;

namespace {

constexpr UINT WM_TEST_SETRESULT = WM_APP + 10;
constexpr UINT WM_TEST_THROW = WM_APP + 11;
constexpr UINT WM_TEST_THROW_OTHER = WM_APP + 12;
constexpr UINT WM_TEST_CLOSE = WM_APP + 13;
constexpr UINT WM_TEST_MARK = WM_APP + 14;

// A form whose dispatcher does what posted test messages ask.
class TScriptForm : public TTestForm {
public:
    using TTestForm::TTestForm;
    int Marks = 0;
    void Dispatch(TMessage& m) override {
        switch (m.Msg) {
        case WM_TEST_SETRESULT: SetModalResult(static_cast<TModalResult>(m.WParam)); return;
        case WM_TEST_THROW: throw EConvertError(L"bad number");
        case WM_TEST_THROW_OTHER: throw 42;
        case WM_TEST_CLOSE: Close(); return;
        case WM_TEST_MARK: ++Marks; return;
        default: TTestForm::Dispatch(m);
        }
    }
};

struct ModalTest : ::testing::Test {
    void SetUp() override {
        form = new TScriptForm(nullptr);
        Application->SetTitle(L"Engine Tests");
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    TScriptForm* form = nullptr;
};

}  // namespace

TEST_F(ModalTest, ShowModalReturnsTheResultAHandlerSets) {
    PostMessageW(form->WindowHandle(), WM_TEST_SETRESULT, mrOk, 0);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Shows, 1);
    EXPECT_EQ(form->Closes, 1);  // the modal close runs OnClose
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
}

TEST_F(ModalTest, ResultFromATimerEndsTheModalLoop) {
    // The countdown dialog's way: a timer handler sets the result.
    static TScriptForm* target;
    target = form;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { target->SetModalResult(2); });
    EXPECT_EQ(form->ShowModal(), 2);
    KillTimer(nullptr, timer);
}

TEST_F(ModalTest, CloseInsideAModalShowGivesCancel) {
    PostMessageW(form->WindowHandle(), WM_TEST_CLOSE, 0, 0);
    EXPECT_EQ(form->ShowModal(), mrCancel);
}

TEST_F(ModalTest, RefusedCloseKeepsTheModalShowGoing) {
    form->AllowClose = false;
    PostMessageW(form->WindowHandle(), WM_TEST_SETRESULT, mrOk, 0);
    PostMessageW(form->WindowHandle(), WM_TEST_MARK, 0, 0);
    // The refusal clears the result; a later allowed one ends the show.
    static TScriptForm* target;
    target = form;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
        if (target->Marks > 0) {
            target->AllowClose = true;
            target->SetModalResult(mrYes);
        }
    });
    EXPECT_EQ(form->ShowModal(), mrYes);
    KillTimer(nullptr, timer);
    EXPECT_GE(form->Queries, 2);
    EXPECT_EQ(form->Marks, 1);
}

TEST_F(ModalTest, OtherWindowsAreDisabledOnlyWhileModal) {
    TTestForm other(nullptr);
    other.Show();
    Pump();
    static HWND otherWnd;
    static bool enabledDuring;
    static TScriptForm* target;
    otherWnd = other.WindowHandle();
    target = form;
    enabledDuring = true;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
        enabledDuring = IsWindowEnabled(otherWnd) != FALSE;
        target->SetModalResult(mrOk);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(IsWindowEnabled(other.WindowHandle()));
}

TEST_F(ModalTest, ShowModalOfAVisibleFormIsRefused) {
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
}

TEST_F(ModalTest, ExceptionsFromHandlersAreShownAndTheLoopGoesOn) {
    ErrorBoxSpy spy;
    PostMessageW(form->WindowHandle(), WM_TEST_THROW, 0, 0);
    PostMessageW(form->WindowHandle(), WM_TEST_THROW_OTHER, 0, 0);
    PostMessageW(form->WindowHandle(), WM_TEST_MARK, 0, 0);
    PostMessageW(form->WindowHandle(), WM_TEST_SETRESULT, mrOk, 0);
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(form->Marks, 1);
    ASSERT_EQ(spy.Shown.size(), 2u);
    EXPECT_EQ(spy.Shown[0].first, L"bad number");
    EXPECT_EQ(spy.Shown[0].second, L"Engine Tests");
    EXPECT_EQ(spy.Shown[1].first, L"");  // not an Exception: shown without a message
}

TEST_F(ModalTest, ExceptionFromAClickHandlerIsShown) {
    ErrorBoxSpy spy;
    form->OkBtn->OnClick = [](TObject*) { throw Exception(L"from a click"); };
    SendMessageW(form->OkBtn->WindowHandle(), BM_CLICK, 0, 0);
    ASSERT_EQ(spy.Shown.size(), 1u);
    EXPECT_EQ(spy.Shown[0].first, L"from a click");
}

TEST(FormCreation, ExceptionFromOnCreateIsShownAndCreationGoesOn) {
    ErrorBoxSpy spy;
    auto* form = new TTestForm(nullptr);
    form->OnCreate = [](TObject*) { throw Exception(L"settings unreadable"); };
    form->AfterConstruction();
    ASSERT_EQ(spy.Shown.size(), 1u);
    EXPECT_EQ(spy.Shown[0].first, L"settings unreadable");
    EXPECT_TRUE(form->HandleAllocated());
    delete form;
}

TEST(ApplicationObject, TitleDefaultsToTheProgramNameAndIsTheErrorCaption) {
    TApplication app(nullptr);
    EXPECT_EQ(app.Title(), L"vclui_tests");
    EXPECT_EQ(ExtractFileName(app.ExeName()), L"vclui_tests.exe");
    std::wstring caption;
    app.ErrorBox = [&](const UnicodeString&, const UnicodeString& c) { caption = c.std(); };
    app.ShowException(Exception(L"x"));
    EXPECT_EQ(caption, L"vclui_tests");
}

TEST(ApplicationObject, HiddenWindowIsNeverShownAndHasNoTaskBarButton) {
    const HWND h = Application->Handle();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
}

// Initialize enters a single-threaded apartment for the shell and the help viewer, on a
// thread that had none, and the application leaves it again.
TEST(ApplicationObject, InitializeEntersASingleThreadedApartmentForItsLifetime) {
    HRESULT seen = E_FAIL;
    std::thread([&] {
        {
            TApplication app(nullptr);
            app.Initialize();
            seen = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            if (SUCCEEDED(seen)) CoUninitialize();
        }
        // Left again: a multi-threaded apartment may now be entered.
        const HRESULT after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(after, S_OK);
        if (SUCCEEDED(after)) CoUninitialize();
    }).join();
    EXPECT_EQ(seen, S_FALSE);  // already entered, as a single-threaded one
}

TEST(ApplicationObject, HelpWithoutAFileReportsFailure) {
    TApplication app(nullptr);
    EXPECT_FALSE(app.HelpShowTableOfContents());
    app.SetHelpFile(L"C:\\nowhere\\missing.chm");
    EXPECT_FALSE(app.HelpShowTableOfContents());
}

TEST(ApplicationObject, IconIsAlwaysThere) {
    // The test program has no MAINICON: the system's application icon stands in.
    EXPECT_NE(Application->IconHandle(), nullptr);
}

// The main form: the first form CreateForm makes.
struct MainFormTest : ::testing::Test {
    void SetUp() override {
        Application->ResetTerminated();
        Application->SetMainFormOnTaskBar(true);
        Application->CreateForm(main);
        Application->CreateForm(second);
    }
    void TearDown() override {
        delete second;
        delete main;
        Application->ResetTerminated();
        Application->OnMinimize = nullptr;
        Pump();
    }
    TScriptForm* main = nullptr;
    TScriptForm* second = nullptr;
};

TEST_F(MainFormTest, FirstCreatedFormIsTheMainFormAndOwnsTheOthers) {
    EXPECT_EQ(Application->MainForm(), main);
    EXPECT_EQ(GetWindow(main->WindowHandle(), GW_OWNER), nullptr);
    EXPECT_EQ(GetWindow(second->WindowHandle(), GW_OWNER), main->WindowHandle());
}

TEST_F(MainFormTest, EndSessionIsAnsweredByTheCloseQuery) {
    main->AllowClose = false;
    EXPECT_EQ(SendMessageW(main->WindowHandle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_EQ(main->Queries, 1);
    main->AllowClose = true;
    EXPECT_NE(SendMessageW(main->WindowHandle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    // Other forms do not hold up the session.
    second->AllowClose = false;
    EXPECT_NE(SendMessageW(second->WindowHandle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_EQ(second->Queries, 0);
}

TEST_F(MainFormTest, ClosingTheMainFormEndsRun) {
    PostMessageW(main->WindowHandle(), WM_TEST_CLOSE, 0, 0);
    Application->Run();  // shows the main form, returns once it has closed
    EXPECT_EQ(main->Shows, 1);
    EXPECT_EQ(main->Closes, 1);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainFormTest, RunShowsTheMainFormAndAnExceptionDoesNotEndIt) {
    ErrorBoxSpy spy;
    PostMessageW(main->WindowHandle(), WM_TEST_THROW, 0, 0);
    PostMessageW(main->WindowHandle(), WM_TEST_MARK, 0, 0);
    PostMessageW(main->WindowHandle(), WM_TEST_CLOSE, 0, 0);
    Application->Run();
    EXPECT_EQ(spy.Shown.size(), 1u);
    EXPECT_EQ(main->Marks, 1);
}

// A control whose window cannot be made: its class exists nowhere.
class TNoWindow : public TWinControl {
public:
    explicit TNoWindow(TComponent* owner) : TWinControl(owner) {}

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.ClassName = L"NoSuchWindowClassAnywhere";
        p.OwnClass = false;
    }
};

TEST(ApplicationRun, AMainFormWhoseWindowCannotBeMadeIsReportedAndRunEnds) {
    Application->ResetTerminated();
    TForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_EQ(Application->MainForm(), form);
    (new TNoWindow(form))->SetParent(form);  // made with the form's window, at the show
    ErrorBoxSpy spy;
    EXPECT_NO_THROW(Application->Run());
    ASSERT_EQ(spy.Shown.size(), 1u);
    EXPECT_NE(spy.Shown[0].first.find(L"Cannot create the window"), std::wstring::npos);
    delete form;
    Application->ResetTerminated();
    Pump();
}

TEST_F(MainFormTest, MinimizeCommandGoesThroughTheApplication) {
    int minimized = 0;
    Application->OnMinimize = [&](TObject*) { ++minimized; };
    main->Show();
    Pump();
    SendMessageW(main->WindowHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(minimized, 1);
    EXPECT_TRUE(IsIconic(main->WindowHandle()));
    EXPECT_EQ(main->WindowState(), wsMinimized);
    Application->Restore();
    EXPECT_FALSE(IsIconic(main->WindowHandle()));
}

TEST_F(MainFormTest, ShowingTheApplicationWindowLeavesTheFormActive) {
    // The tray code shows the hidden application window with SW_SHOW.
    main->Show();
    SetForegroundWindow(main->WindowHandle());
    Pump();
    ASSERT_EQ(GetActiveWindow(), main->WindowHandle());
    ShowWindow(Application->Handle(), SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == main->WindowHandle(); }, 1000));
    ShowWindow(Application->Handle(), SW_HIDE);
}

TEST_F(MainFormTest, SecondFormCentresOverTheMainForm) {
    second->SetPosition(poMainFormCenter);
    main->SetBounds(100, 100, 500, 400);
    main->Show();
    second->Show();
    Pump();
    RECT m, s;
    GetWindowRect(main->WindowHandle(), &m);
    GetWindowRect(second->WindowHandle(), &s);
    EXPECT_NEAR((s.left + s.right) / 2, (m.left + m.right) / 2, 1);
    EXPECT_NEAR((s.top + s.bottom) / 2, (m.top + m.bottom) / 2, 1);
}

TEST(FormRelease, FreedAfterTheRunningMessageWithOnDestroyFirst) {
    for (bool byCloseAction : {false, true}) {
        auto* form = new TTestForm(nullptr);
        const HWND h = form->WindowHandle();
        bool destroyed = false;
        form->OnDestroy = [&](TObject*) { destroyed = true; };
        if (byCloseAction) {
            form->CloseActionToSet = caFree;
            form->Close();
        } else {
            form->Release();
        }
        EXPECT_TRUE(IsWindow(h));  // still there while the caller runs
        EXPECT_TRUE(PumpUntil([&] { return destroyed && !IsWindow(h); }, 2000)) << byCloseAction;
    }
}
