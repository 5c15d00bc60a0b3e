// TBaseEdit re-creates its window on a change of Font, PasswordChar and the like, also
// from its own enter and exit handlers and on a DPI change: the field keeps one window,
// its text, its selection and the focus, and no control sees an enter or an exit.
#include "ChildWindows.h"
#include "ControlSet.h"
#include "Forms.h"
#include "MessagePump.h"
#include "TBaseEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using msgpump::Pump;
using Events = std::vector<std::wstring>;

const char* const kFieldsForm = R"(object FieldsForm: TForm
  Left = 60
  Top = 60
  ClientWidth = 300
  ClientHeight = 120
  Caption = 'Fields'
  object Field: TBaseEdit
    Left = 8
    Top = 8
    Width = 150
    Text = 'abc12'
  end
  object Weight: TBaseEdit
    Left = 8
    Top = 40
    Width = 150
    DataType = Real
    NumberOfDecimal = 1
    Text = '12kg'
  end
end
)";

int CountEditWindows(HWND parent) { return childwindows::Count(parent, L"Edit"); }

struct Fields : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        form = new TForm(nullptr);
        form->ReadFormText(kFieldsForm);
        field = static_cast<TBaseEdit*>(form->FindComponent(L"Field"));
        weight = static_cast<TBaseEdit*>(form->FindComponent(L"Weight"));
        form->Show();
        SetForegroundWindow(form->WindowHandle());
        Pump();
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    void Record() {
        for (auto [c, name] : {std::pair{field, L"field"}, std::pair{weight, L"weight"}}) {
            const std::wstring n = name;
            c->OnEnter = [this, n](TObject*) { events.push_back(L"enter " + n); };
            c->OnExit = [this, n](TObject*) { events.push_back(L"exit " + n); };
        }
    }
    void Focus(TWinControl* c) {
        c->SetFocus();
        Pump();
    }
    // The user is typing in the field: the caret after "abc", nothing selected.
    void Editing() {
        Focus(field);
        field->SetSelStart(3);
        field->SetSelLength(0);
        Record();
    }
    void ExpectUndisturbed() {
        EXPECT_EQ(events, Events{});
        EXPECT_EQ(GetFocus(), field->WindowHandle());
        EXPECT_EQ(field->Text(), L"abc12");
        EXPECT_EQ(field->SelStart(), 3);
        EXPECT_EQ(field->SelLength(), 0);
        EXPECT_EQ(weight->Text(), L"12kg");
        EXPECT_EQ(CountEditWindows(form->WindowHandle()), 2);
    }
    TForm* form = nullptr;
    TBaseEdit* field = nullptr;
    TBaseEdit* weight = nullptr;
    Events events;
};

// Highlighting the field being edited, and showing a password only while editing:
// each entry and exit re-creates the window from inside the focus change.
TEST_F(Fields, HandlersThatRecreateTheWindowOnEnterAndExitKeepOneWindowAndTheText) {
    struct Case {
        const char* name;
        std::function<void()> enter, exit;
        std::function<bool()> editing;  // what the entered field shows
    };
    const Case cases[] = {
        {"font colour", [&] { field->Font()->SetColor(clRed); }, [&] { field->Font()->SetColor(clWindowText); },
         [&] { return field->Font()->Color() == clRed; }},
        {"password shown while editing", [&] { field->SetPasswordChar(0); }, [&] { field->SetPasswordChar(L'*'); },
         [&] { return SendMessageW(field->WindowHandle(), EM_GETPASSWORDCHAR, 0, 0) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->OnEnter = [&](TObject*) { c.enter(); };
        field->OnExit = [&](TObject*) { c.exit(); };
        for (int round = 0; round < 64; ++round) {
            Focus(field);
            Focus(weight);
        }
        Focus(field);
        EXPECT_EQ(CountEditWindows(form->WindowHandle()), 2);
        EXPECT_EQ(GetFocus(), field->WindowHandle());
        EXPECT_TRUE(c.editing());
        EXPECT_EQ(field->Text(), L"abc12");
        EXPECT_EQ(TWinControl::FromHandle(field->WindowHandle()), field);
        Focus(weight);
        EXPECT_FALSE(c.editing());
        field->OnEnter = nullptr;
        field->OnExit = nullptr;
    }
    // Every window left on the form still answers once the field is gone.
    delete field;
    childwindows::Touch(form->WindowHandle());
    EXPECT_EQ(CountEditWindows(form->WindowHandle()), 1);
}

TEST_F(Fields, AFontChangeWhileEditingDisturbsNothing) {
    Editing();
    field->Font()->SetColor(clBlue);
    Pump();
    ExpectUndisturbed();
    EXPECT_EQ(form->FocusedControl(), field);
}

TEST_F(Fields, AMoveToAMonitorOfAnotherDpiDisturbsNothing) {
    Editing();
    const int height = field->Font()->Height();
    RECT r;
    GetWindowRect(form->WindowHandle(), &r);
    RECT suggested{r.left, r.top, r.left + (r.right - r.left) * 3 / 2, r.top + (r.bottom - r.top) * 3 / 2};
    SendMessageW(form->WindowHandle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    EXPECT_NE(field->Font()->Height(), height);
    ExpectUndisturbed();
}

}  // namespace
