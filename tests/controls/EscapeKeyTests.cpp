// Escape in a TBaseEdit, a multi-line system edit inside: it closes and destroys nothing,
// on a group box or straight on the form; a Cancel button on the form takes it.
#include "ControlSet.h"
#include "CuteBtn.h"
#include "Forms.h"
#include "KeyInput.h"
#include "MessagePump.h"
#include "StdCtrls.h"
#include "TBaseEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using msgpump::Pump;

// Neither button is a Cancel button in this text; the tests set Cancel at run time. One TBaseEdit
// holds Integer data, so a field with a data type is also on the form.
const char* const kEscapeForm = R"(object EscapeForm: TForm
  Left = 60
  Top = 60
  ClientWidth = 400
  ClientHeight = 220
  Caption = 'Escape'
  object Box: TGroupBox
    Left = 8
    Top = 8
    Width = 200
    Height = 100
    Caption = 'Fields'
    object BoxEdit: TBaseEdit
      Left = 8
      Top = 20
      Width = 120
      Text = 'in the box'
    end
    object BoxEdit2: TBaseEdit
      Left = 8
      Top = 50
      Width = 120
      DataType = Integer
      Text = '42'
    end
  end
  object FormEdit: TBaseEdit
    Left = 220
    Top = 28
    Width = 120
    Text = 'on the form'
  end
  object CuteCancel: TCuteButton
    Left = 8
    Top = 150
    Caption = 'Cute'
  end
  object PlainCancel: TButton
    Left = 100
    Top = 150
    Width = 75
    Height = 25
    Caption = 'Plain'
  end
end
)";

// Every window below parent, the system's own included.
std::vector<HWND> AllWindows(HWND parent) {
    std::vector<HWND> all;
    // EnumChildWindows visits every descendant, not only direct children, and the lambda has no
    // captures, so it converts to the callback pointer.
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

struct EscapeKey : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        form = new TForm(nullptr);
        form->ReadFormText(kEscapeForm);
        form->Show();
        // Focus and key input need this form in the foreground.
        SetForegroundWindow(form->WindowHandle());
        Pump();
        cute = dynamic_cast<TCuteButton*>(form->FindComponent(L"CuteCancel"));
        plain = dynamic_cast<TButton*>(form->FindComponent(L"PlainCancel"));
        ASSERT_TRUE(cute && plain);
        cute->OnClick = [this](TObject*) { ++cuteClicks; };
        plain->OnClick = [this](TObject*) { ++plainClicks; };
        // The windows are listed once after showing, so ExpectEverythingStays can tell whether any
        // of them was destroyed.
        windows = AllWindows(form->WindowHandle());
        // The box, three fields and two buttons make at least 6 windows; the system edits inside
        // the fields add more.
        ASSERT_GE(windows.size(), 6u);
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    TBaseEdit* Field(const wchar_t* name) { return dynamic_cast<TBaseEdit*>(form->FindComponent(name)); }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> texts;
        // The fields are always listed in the same order, so two snapshots can be compared.
        for (const wchar_t* name : {L"BoxEdit", L"BoxEdit2", L"FormEdit"}) texts.push_back(Field(name)->Text().std());
        return texts;
    }
    // The form still shows and not one of its windows went.
    void ExpectEverythingStays() {
        EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
        int gone = 0;
        // IsWindow is false for a handle whose window has been destroyed.
        for (HWND h : windows) gone += IsWindow(h) ? 0 : 1;
        EXPECT_EQ(gone, 0) << "of " << windows.size() << " windows";
    }

    TForm* form = nullptr;
    TCuteButton* cute = nullptr;
    TButton* plain = nullptr;
    int cuteClicks = 0, plainClicks = 0;
    std::vector<HWND> windows;
};

// One field sits inside the group box and one straight on the form.
const wchar_t* const kFields[] = {L"BoxEdit", L"FormEdit"};

TEST_F(EscapeKey, WithoutACancelButtonTheFieldSeesTheKeyAndNothingCloses) {
    for (const wchar_t* name : kFields) {
        SCOPED_TRACE(UnicodeString(name).ToUtf8());
        TBaseEdit* field = Field(name);
        std::vector<WORD> downs;
        std::wstring typed;
        field->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
        field->OnKeyPress = [&](TObject*, wchar_t& key) { typed += key; };
        field->SetFocus();
        Pump();
        const std::vector<std::wstring> before = Texts();
        keyinput::Press(VK_ESCAPE);
        Pump();
        ExpectEverythingStays();
        EXPECT_EQ(Texts(), before);
        // Exactly one key-down, for Escape, with nothing repeated or swallowed.
        EXPECT_EQ(downs, std::vector<WORD>{VK_ESCAPE});
        // The key also reaches the field as its single control character.
        EXPECT_EQ(typed, L"\x1b");
        // Focus stays on the field after the key.
        EXPECT_EQ(GetFocus(), field->WindowHandle());
    }
}

TEST_F(EscapeKey, TheCancelButtonIsClickedOnce) {
    struct Case {
        const char* Button;
        bool Cute;
    };
    for (const Case& c : {Case{"TCuteButton", true}, Case{"TButton", false}}) {
        // Exactly one of the two buttons is the Cancel button in each pass.
        cute->SetCancel(c.Cute);
        plain->SetCancel(!c.Cute);
        for (const wchar_t* name : kFields) {
            SCOPED_TRACE(std::string(c.Button) + " from " + UnicodeString(name).ToUtf8());
            TBaseEdit* field = Field(name);
            std::wstring typed;
            field->OnKeyPress = [&](TObject*, wchar_t& key) { typed += key; };
            field->SetFocus();
            Pump();
            // The counts are reset for each field so every press is checked alone.
            cuteClicks = plainClicks = 0;
            const std::vector<std::wstring> before = Texts();
            keyinput::Press(VK_ESCAPE);
            Pump();
            EXPECT_EQ(cuteClicks, c.Cute ? 1 : 0);
            EXPECT_EQ(plainClicks, c.Cute ? 0 : 1);
            // When a Cancel button takes Escape, the field gets no character at all.
            EXPECT_EQ(typed, L"");
            EXPECT_EQ(Texts(), before);
            ExpectEverythingStays();
        }
    }
}

}  // namespace
