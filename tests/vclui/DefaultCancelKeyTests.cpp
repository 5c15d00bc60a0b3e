// Enter and Escape press the form's default and cancel button only while the user could
// press it: a disabled or hidden one, or one on a hidden or disabled panel, is clicked by
// neither.
#include "ControlsKit.h"

using namespace ctlkit;

namespace {

enum class Role { Default, Cancel };
enum class State { Usable, Disabled, Hidden, OnAHiddenPanel, OnADisabledPanel };

struct KeyCase {
    const char* name;
    Role role;
    State state;
    bool clicks;
};

class DialogKeyButton : public HostForm, public ::testing::WithParamInterface<KeyCase> {
protected:
    // A key as the keyboard delivers it, through the application's message loop.
    void PressKey(HWND target, WORD vk) {
        const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
        PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
        PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
    }
};

TEST_P(DialogKeyButton, IsPressedOnlyWhileTheUserCouldPressIt) {
    const KeyCase& c = GetParam();
    auto* edit = Make<TEdit>(8, 8, 120, 21);
    auto* panel = Make<TPanel>(8, 40, 200, 60);
    const bool onPanel = c.state == State::OnAHiddenPanel || c.state == State::OnADisabledPanel;
    auto* button = Make<TButton>(8, 8, 75, 25, onPanel ? panel : nullptr);
    if (c.role == Role::Default) {
        button->SetDefault(true);
        button->SetModalResult(mrOk);
    } else {
        button->SetCancel(true);
        button->SetModalResult(mrCancel);
    }
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    switch (c.state) {
    case State::Usable: break;
    case State::Disabled: button->SetEnabled(false); break;
    case State::Hidden: button->SetVisible(false); break;
    case State::OnAHiddenPanel: panel->SetVisible(false); break;
    case State::OnADisabledPanel: panel->SetEnabled(false); break;
    }
    ShowForm();
    SetForegroundWindow(form->WindowHandle());
    edit->SetFocus();
    Pump();
    ASSERT_EQ(GetFocus(), edit->WindowHandle());

    PressKey(edit->WindowHandle(), c.role == Role::Default ? VK_RETURN : VK_ESCAPE);
    // A character typed after the key shows once the key has been handled.
    PostMessageW(edit->WindowHandle(), WM_CHAR, L'z', 1);
    ASSERT_TRUE(PumpUntil([&] { return edit->Text().Pos(L"z") > 0; }));
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    EXPECT_EQ(form->ModalResult(), c.clicks ? button->ModalResult() : mrNone);
}

const KeyCase kKeyCases[] = {
    {"EnterPressesAUsableDefaultButton", Role::Default, State::Usable, true},
    {"EnterLeavesADisabledDefaultButton", Role::Default, State::Disabled, false},
    {"EnterLeavesAHiddenDefaultButton", Role::Default, State::Hidden, false},
    {"EnterLeavesADefaultButtonOnAHiddenPanel", Role::Default, State::OnAHiddenPanel, false},
    {"EnterLeavesADefaultButtonOnADisabledPanel", Role::Default, State::OnADisabledPanel, false},
    {"EscapePressesAUsableCancelButton", Role::Cancel, State::Usable, true},
    {"EscapeLeavesADisabledCancelButton", Role::Cancel, State::Disabled, false},
    {"EscapeLeavesAHiddenCancelButton", Role::Cancel, State::Hidden, false},
    {"EscapeLeavesACancelButtonOnAHiddenPanel", Role::Cancel, State::OnAHiddenPanel, false},
    {"EscapeLeavesACancelButtonOnADisabledPanel", Role::Cancel, State::OnADisabledPanel, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, DialogKeyButton, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
