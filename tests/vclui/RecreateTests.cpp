// Re-creating a window from inside handlers, and with the focus in it: one window per
// control, the text, the selection and the focus kept, no enter or exit event anywhere.
#include "ChildWindows.h"
#include "ControlsKit.h"
#include "RecreateHooks.h"

#include <functional>
#include <string>
#include <vector>

using namespace ctlkit;
using recreatehooks::Hooked;

namespace {

struct Recreate : HostForm {
    void SetUp() override {
        HostForm::SetUp();
        field = Make<TEdit>(8, 8, 120, 21);
        field->SetText(L"abcdef");
        neighbour = Make<TEdit>(8, 40, 120, 21);
        panel = Make<TPanel>(8, 80, 200, 60);
        inner = Make<TEdit>(8, 8, 120, 21, panel);
        Watch(field, L"field");
        Watch(neighbour, L"neighbour");
        Watch(panel, L"panel");
        Watch(inner, L"inner");
        ShowForm();
        SetForegroundWindow(form->WindowHandle());
        Pump();
    }
    void Watch(TWinControl* c, const std::wstring& name) {
        c->OnEnter = [this, name](TObject*) { events.push_back(L"enter " + name); };
        c->OnExit = [this, name](TObject*) { events.push_back(L"exit " + name); };
    }
    void Focus(TWinControl* c) {
        c->SetFocus();
        Pump();
    }
    TEdit* field = nullptr;
    TEdit* neighbour = nullptr;
    TPanel* panel = nullptr;
    TEdit* inner = nullptr;
    std::vector<std::wstring> events;
};

// The common "show the field being edited differently" handlers re-create the window
// as the focus comes and goes.
TEST_F(Recreate, HandlersThatRecreateOnEnterAndExitLeaveOneWindowAndTheText) {
    field->OnEnter = [this](TObject*) { field->SetAlignment(taRightJustify); };
    field->OnExit = [this](TObject*) { field->SetAlignment(taLeftJustify); };
    for (int round = 0; round < 64; ++round) {
        Focus(field);
        Focus(neighbour);
    }
    Focus(field);
    EXPECT_EQ(childwindows::Count(form->WindowHandle(), L"Edit"), 3);
    EXPECT_EQ(field->Text(), L"abcdef");
    EXPECT_EQ(GetFocus(), field->WindowHandle());
    EXPECT_EQ(TWinControl::FromHandle(field->WindowHandle()), field);
    EXPECT_TRUE(GetWindowLongPtrW(field->WindowHandle(), GWL_STYLE) & ES_RIGHT);
    Focus(neighbour);
    EXPECT_FALSE(GetWindowLongPtrW(field->WindowHandle(), GWL_STYLE) & ES_RIGHT);

    // Every window left on the form still answers once the field is gone.
    delete field;
    field = nullptr;
    childwindows::Touch(form->WindowHandle());
    EXPECT_EQ(childwindows::Count(form->WindowHandle(), L"Edit"), 2);
}

TEST_F(Recreate, TheFocusedControlKeepsFocusTextAndSelectionWithoutEvents) {
    Focus(field);
    SendMessageW(field->WindowHandle(), EM_SETSEL, 2, 4);
    events.clear();
    const HWND before = field->WindowHandle();
    field->SetAlignment(taCenter);
    Pump();
    EXPECT_NE(field->WindowHandle(), before);
    EXPECT_EQ(GetFocus(), field->WindowHandle());
    EXPECT_EQ(form->FocusedControl(), field);
    EXPECT_EQ(field->Text(), L"abcdef");
    EXPECT_EQ(field->SelStart(), 2);
    EXPECT_EQ(field->SelLength(), 2);
    EXPECT_EQ(events, std::vector<std::wstring>{});

    // The focus inside a re-created container goes back to the same control.
    Focus(inner);
    events.clear();
    panel->RecreateWnd();
    Pump();
    EXPECT_EQ(GetFocus(), inner->WindowHandle());
    EXPECT_EQ(form->FocusedControl(), inner);
    EXPECT_EQ(events, std::vector<std::wstring>{});
}

// A shown form holding a field with the focus, a panel and an edit on that panel, every
// one of them guarded.
struct HookedScene {
    HookedScene() {
        form = new Hooked<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        form->SetCaption(L"Re-created");
        field = Make<Hooked<TEdit>>(form, 8, 8, 120, 21);
        field->SetText(L"abcdef");
        panel = Make<Hooked<TPanel>>(form, 8, 40, 200, 80);
        inner = Make<Hooked<TEdit>>(panel, 8, 8, 120, 21);
        form->Show();
        SetForegroundWindow(form->WindowHandle());
        field->SetFocus();
        Pump();
        formWindow = form->WindowHandle();
    }
    ~HookedScene() {
        delete form;
        Pump();
    }
    template <class T>
    T* Make(TWinControl* parent, int left, int top, int width, int height) {
        T* c = new T(form);
        c->SetParent(parent);
        c->SetBounds(left, top, width, height);
        return c;
    }
    // Forgets what the form's end frees.
    void FormFreed() {
        form = nullptr;
        field = inner = nullptr;
        panel = nullptr;
    }
    Hooked<TForm>* form = nullptr;
    Hooked<TEdit>* field = nullptr;
    Hooked<TPanel>* panel = nullptr;
    Hooked<TEdit>* inner = nullptr;
    HWND formWindow = nullptr;
};

struct FreedCase {
    const char* name;
    std::function<void(HookedScene&)> freeFromAHandler;  // sets the hook that frees
    std::function<void(HookedScene&)> recreate;
    bool formStays;
    int editWindowsLeft;  // on the form, when it stays
};

class FreedWhileRecreated : public ::testing::TestWithParam<FreedCase> {};

// A handler may free the control whose window is being re-created, or a control around
// it: the re-creation then ends without touching anything freed (the guard ends the
// program otherwise), and what is left keeps working.
TEST_P(FreedWhileRecreated, TouchesNothingFreedAndLeavesTheRestWorking) {
    const FreedCase& c = GetParam();
    HookedScene scene;
    c.freeFromAHandler(scene);
    c.recreate(scene);
    Pump();
    if (!c.formStays) {
        EXPECT_EQ(scene.form, nullptr);
        EXPECT_FALSE(IsWindow(scene.formWindow));
        return;
    }
    ASSERT_TRUE(IsWindow(scene.formWindow));
    childwindows::Touch(scene.formWindow);
    EXPECT_EQ(childwindows::Count(scene.formWindow, L"Edit"), c.editWindowsLeft);
    // The form still re-creates and shows what is left.
    scene.form->RecreateWnd();
    Pump();
    EXPECT_EQ(childwindows::Count(scene.form->WindowHandle(), L"Edit"), c.editWindowsLeft);
}

// The first new window of a re-creation is a control's second one.
bool SecondWindow(const Hooked<TEdit>* edit) { return edit->WindowsMade == 2; }

const FreedCase kFreedCases[] = {
    {"FieldFreesItselfAsItsNewWindowIsSetUp",
     [](HookedScene& s) {
         s.field->OnWindowMade = [&s] {
             if (!SecondWindow(s.field)) return;
             delete s.field;
             s.field = nullptr;
         };
     },
     [](HookedScene& s) { s.field->RecreateWnd(); }, true, 1},
    {"FieldFreesItselfAsItsOldWindowGoes",
     [](HookedScene& s) {
         s.field->OnWindowGoing = [&s] {
             delete s.field;
             s.field = nullptr;
         };
     },
     [](HookedScene& s) { s.field->RecreateWnd(); }, true, 1},
    {"FieldFreesItsForm",
     [](HookedScene& s) {
         s.field->OnWindowMade = [&s] {
             if (!SecondWindow(s.field)) return;
             delete s.form;
             s.FormFreed();
         };
     },
     [](HookedScene& s) { s.field->SetAlignment(taRightJustify); }, false, 0},
    {"FieldReleasesItsFormAndLetsMessagesRun",
     [](HookedScene& s) {
         s.field->OnWindowMade = [&s] {
             if (!SecondWindow(s.field)) return;
             s.form->Release();
             Pump();
             s.FormFreed();
         };
     },
     [](HookedScene& s) { s.field->RecreateWnd(); }, false, 0},
    {"EditFreesThePanelBeingRecreatedAroundIt",
     [](HookedScene& s) {
         s.inner->OnWindowMade = [&s] {
             if (!SecondWindow(s.inner)) return;
             delete s.panel;
             s.panel = nullptr;
         };
     },
     [](HookedScene& s) { s.panel->RecreateWnd(); }, true, 1},
    {"EditFreesTheFormWhoseBorderChanges",
     [](HookedScene& s) {
         s.inner->OnWindowMade = [&s] {
             if (!SecondWindow(s.inner)) return;
             delete s.form;
             s.FormFreed();
         };
     },
     [](HookedScene& s) { s.form->SetBorderStyle(bsSingle); }, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Handlers, FreedWhileRecreated, ::testing::ValuesIn(kFreedCases),
                         [](const ::testing::TestParamInfo<FreedCase>& info) { return info.param.name; });

// A request made while the same control's window is re-created is carried out once that
// one is done: the control ends with one window, made with the last value asked for.
TEST(RecreateRequest, MadeDuringARecreationIsCarriedOutAfterIt) {
    const struct {
        const char* name;
        std::function<void()> Hooked<TEdit>::*hook;
    } cases[] = {
        {"as the old window goes", &Hooked<TEdit>::OnWindowGoing},
        {"as the new window is set up", &Hooked<TEdit>::OnWindowMade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HookedScene scene;
        Hooked<TEdit>* field = scene.field;
        bool asked = false;
        field->*c.hook = [field, &asked] {
            if (asked) return;
            asked = true;
            field->SetAlignment(taRightJustify);
        };
        field->SetAlignment(taCenter);
        Pump();
        EXPECT_TRUE(asked);
        EXPECT_EQ(field->WindowsMade, 3);
        EXPECT_EQ(childwindows::Count(scene.formWindow, L"Edit"), 2);
        EXPECT_EQ(TWinControl::FromHandle(field->WindowHandle()), field);
        const LONG_PTR style = GetWindowLongPtrW(field->WindowHandle(), GWL_STYLE);
        EXPECT_EQ(style & (ES_CENTER | ES_RIGHT), ES_RIGHT);
        EXPECT_EQ(WindowText(field->WindowHandle()), L"abcdef");
        EXPECT_EQ(GetFocus(), field->WindowHandle());
    }
}

}  // namespace
