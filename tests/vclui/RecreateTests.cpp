// Re-creating a window from inside handlers, and with the focus in it: one window per
// control, the text, the selection and the focus kept, no enter or exit event anywhere.
#include "ChildWindows.h"
#include "ControlsKit.h"

#include <string>
#include <vector>

using namespace ctlkit;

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

}  // namespace
