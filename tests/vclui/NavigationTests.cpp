// Keyboard navigation of a form: Tab and Shift+Tab walk the tree of controls in tab
// order, containers with TabStop included; the arrow keys move among the controls of
// one parent.
#include "ControlsKit.h"
#include "KeyInput.h"

#include <string>
#include <vector>

using namespace ctlkit;

namespace {

using Names = std::vector<std::wstring>;

// A panel that can hold the focus (a custom control the user tabs to) and shows it.
class TFocusPanel : public TPanel {
public:
    explicit TFocusPanel(TComponent* owner) : TPanel(owner) { tabStop_ = true; }
};

struct Navigation : HostForm {
    void SetUp() override {
        HostForm::SetUp();
        first = Named(Make<TEdit>(8, 8, 80, 21), L"First");
        // A container with TabStop is a stop itself, then its children are.
        stopPanel = Named(Make<TFocusPanel>(8, 40, 200, 60), L"StopPanel");
        Named(Make<TEdit>(8, 8, 80, 21, stopPanel), L"InStop1");
        Named(Make<TEdit>(100, 8, 80, 21, stopPanel), L"InStop2");
        // Containers without TabStop hand on to their children, nested ones too.
        auto* outer = Named(Make<TPanel>(8, 110, 300, 80), L"Outer");
        auto* inner = Named(Make<TPanel>(8, 8, 150, 60, outer), L"Inner");
        Named(Make<TEdit>(8, 8, 80, 21, inner), L"Nested");
        Named(Make<TButton>(170, 8, 75, 25, outer), L"OuterButton");
        // Hidden, disabled, inside a disabled or hidden parent, or without TabStop: skipped.
        Named(Make<TEdit>(320, 8, 80, 21), L"Hidden")->SetVisible(false);
        Named(Make<TEdit>(320, 40, 80, 21), L"Disabled")->SetEnabled(false);
        auto* off = Named(Make<TPanel>(320, 70, 100, 40), L"OffPanel");
        Named(Make<TEdit>(4, 4, 80, 21, off), L"InOff");
        off->SetEnabled(false);
        auto* gone = Named(Make<TFocusPanel>(320, 120, 100, 40), L"GonePanel");
        Named(Make<TEdit>(4, 4, 80, 21, gone), L"InGone");
        gone->SetVisible(false);
        auto* noStop = Named(Make<TButton>(320, 170, 75, 25), L"NoStop");
        noStop->SetTabStop(false);
        last = Named(Make<TButton>(8, 200, 75, 25), L"Last");
        ShowForm();
        SetForegroundWindow(form->WindowHandle());
        Pump();
    }
    template <class T>
    static T* Named(T* c, const wchar_t* name) {
        c->SetName(name);
        return c;
    }
    static std::wstring FocusName() {
        TWinControl* c = keyinput::FocusedControl();
        return c ? c->Name().std() : L"(none)";
    }
    static Names Walk(bool backward) { return keyinput::TabWalk(backward, FocusName, 20); }
    TEdit* first = nullptr;
    TFocusPanel* stopPanel = nullptr;
    TButton* last = nullptr;
};

TEST_F(Navigation, TabWalksTheTreeInTabOrderBothWaysAndWraps) {
    first->SetFocus();
    Pump();
    ASSERT_EQ(FocusName(), L"First");
    const Names forward{L"StopPanel", L"InStop1", L"InStop2", L"Nested", L"OuterButton", L"Last", L"First"};
    EXPECT_EQ(Walk(false), forward);
    const Names backward{L"Last", L"OuterButton", L"Nested", L"InStop2", L"InStop1", L"StopPanel", L"First"};
    EXPECT_EQ(Walk(true), backward);
}

TEST_F(Navigation, TabOrderNotCreationOrderDecides) {
    last->SetTabOrder(0);
    first->SetFocus();
    Pump();
    keyinput::Press(VK_TAB, true);
    EXPECT_EQ(FocusName(), L"Last");
    keyinput::Press(VK_TAB, true);
    EXPECT_EQ(FocusName(), L"OuterButton");
}

// Arrows move among the focused control's siblings, tab stops or not, and wrap; they never
// leave the parent.
TEST_F(Navigation, ArrowsMoveAmongTheControlsOfOneParent) {
    auto* outer = static_cast<TWinControl*>(form->FindComponent(L"Outer"));
    ASSERT_NE(outer, nullptr);
    auto* extra = Named(Make<TButton>(170, 40, 75, 25, outer), L"Extra");
    extra->SetTabStop(false);
    Pump();
    static_cast<TWinControl*>(form->FindComponent(L"OuterButton"))->SetFocus();
    Pump();
    Names seen;
    for (WORD key : {VK_RIGHT, VK_DOWN, VK_LEFT, VK_UP}) {
        keyinput::Press(key);
        seen.push_back(FocusName());
    }
    EXPECT_EQ(seen, (Names{L"Extra", L"OuterButton", L"Extra", L"OuterButton"}));
}

// From a radio button the arrows move only among the radio buttons of its parent, passing
// over the other controls there, and check the one they reach; nothing else is focused
// or clicked.
TEST_F(Navigation, ArrowsFromARadioButtonStayAmongItsParentsRadioButtons) {
    auto* box = Named(Make<TPanel>(420, 220, 200, 120), L"RadioPanel");
    auto* one = Named(Make<TRadioButton>(8, 8, 100, 17, box), L"One");
    auto* push = Named(Make<TButton>(8, 30, 75, 25, box), L"Push");
    auto* two = Named(Make<TRadioButton>(8, 60, 100, 17, box), L"Two");
    int pushClicks = 0, pushEnters = 0;
    push->OnClick = [&](TObject*) { ++pushClicks; };
    push->OnEnter = [&](TObject*) { ++pushEnters; };
    Pump();
    one->SetChecked(true);
    one->SetFocus();
    Pump();
    struct Step {
        WORD Key;
        const wchar_t* Focus;
    };
    const Step steps[] = {{VK_DOWN, L"Two"}, {VK_DOWN, L"One"}, {VK_UP, L"Two"}, {VK_RIGHT, L"One"}, {VK_LEFT, L"Two"}};
    for (const Step& s : steps) {
        keyinput::Press(s.Key);
        const bool atTwo = std::wstring(s.Focus) == L"Two";
        EXPECT_EQ(FocusName(), s.Focus);
        EXPECT_EQ(two->Checked(), atTwo) << "after a press to " << UnicodeString(s.Focus).ToUtf8();
        EXPECT_EQ(one->Checked(), !atTwo);
    }
    EXPECT_EQ(pushClicks, 0);
    EXPECT_EQ(pushEnters, 0);
}

}  // namespace
