// A program's handler may free its control, a control around it or its form on an
// ordinary focus move, key or click. The library then touches nothing freed (every
// object here is guarded and ends the program when touched after it is freed), the
// windows of what was freed are gone, and what is left keeps working.
#include "ChildWindows.h"
#include "ControlsKit.h"
#include "FreedGuard.h"
#include "KeyInput.h"

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

using namespace ctlkit;

namespace {

template <class T>
struct Guarded : T, freedguard::Guarded {
    using T::T;
};

// A shown form: two fields, a panel holding a button and a field, a tab control.
struct Scene {
    Scene() {
        form = new Guarded<TForm>(nullptr);
        form->SetBounds(100, 100, 420, 320);
        form->SetCaption(L"Freed by a handler");
        first = Make<Guarded<TEdit>>(form, 8, 8, 120, 21);
        second = Make<Guarded<TEdit>>(form, 8, 40, 120, 21);
        panel = Make<Guarded<TPanel>>(form, 8, 72, 240, 60);
        button = Make<Guarded<TButton>>(panel, 8, 8, 75, 25);
        inner = Make<Guarded<TEdit>>(panel, 100, 8, 120, 21);
        tabs = Make<Guarded<TTabControl>>(form, 8, 140, 240, 100);
        tabs->SetTabStop(true);
        for (const wchar_t* t : {L"A", L"B", L"C"}) tabs->Tabs()->Add(t);
        form->Show();
        SetForegroundWindow(form->WindowHandle());
        first->SetFocus();
        Pump();
        formWindow = form->WindowHandle();
    }
    ~Scene() {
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
    // Frees control from a handler; the scene forgets it (and with the form, everything).
    void Free(TWinControl* control) {
        freedWindows.push_back(control->WindowHandle());
        if (control == form) {
            const TWinControl* all[] = {first, second, inner, button, panel, tabs};
            for (const TWinControl* c : all) freedWindows.push_back(c->WindowHandle());
            first = second = inner = nullptr;
            button = nullptr;
            panel = nullptr;
            tabs = nullptr;
            delete std::exchange(form, nullptr);
            return;
        }
        if (control == panel) {
            // The panel's children stay with their owner, without windows.
            freedWindows.push_back(button->WindowHandle());
            freedWindows.push_back(inner->WindowHandle());
        }
        for (Guarded<TEdit>** edit : {&first, &second, &inner})
            if (*edit == control) *edit = nullptr;
        if (control == button) button = nullptr;
        if (control == panel) panel = nullptr;
        if (control == tabs) tabs = nullptr;
        delete control;
    }

    Guarded<TForm>* form = nullptr;
    Guarded<TEdit>* first = nullptr;
    Guarded<TEdit>* second = nullptr;
    Guarded<TPanel>* panel = nullptr;
    Guarded<TButton>* button = nullptr;
    Guarded<TEdit>* inner = nullptr;
    Guarded<TTabControl>* tabs = nullptr;
    HWND formWindow = nullptr;
    std::vector<HWND> freedWindows;
    bool handlerRan = false;
};

struct FreedCase {
    const char* name;
    // Sets the handler that frees; it answers what it frees when it runs.
    std::function<void(Scene&)> arm;
    // The focus move, key or click that runs it.
    std::function<void(Scene&)> act;
};
void PrintTo(const FreedCase& c, std::ostream* os) { *os << c.name; }

// The handler frees what pick names, once.
template <class Event>
std::function<void(Scene&)> Frees(Event TWinControl::*event, std::function<TWinControl*(Scene&)> owner,
                                  std::function<TWinControl*(Scene&)> pick) {
    return [event, owner, pick](Scene& s) {
        owner(s)->*event = [&s, pick](auto&&...) {
            if (s.handlerRan) return;
            s.handlerRan = true;
            s.Free(pick(s));
        };
    };
}

TWinControl* First(Scene& s) { return s.first; }
TWinControl* Second(Scene& s) { return s.second; }
TWinControl* TheForm(Scene& s) { return s.form; }
TWinControl* ThePanel(Scene& s) { return s.panel; }
TWinControl* TheTabs(Scene& s) { return s.tabs; }

void Tab(Scene&) { EXPECT_TRUE(keyinput::Press(VK_TAB)); }
void FocusSecond(Scene& s) {
    s.second->SetFocus();
    Pump();
}

class FreedByHandler : public ::testing::TestWithParam<FreedCase> {};

TEST_P(FreedByHandler, TouchesNothingFreedAndLeavesTheRestWorking) {
    const FreedCase& c = GetParam();
    Scene scene;
    c.arm(scene);
    c.act(scene);
    Pump();
    ASSERT_TRUE(scene.handlerRan);
    for (HWND h : scene.freedWindows) EXPECT_FALSE(IsWindow(h));
    if (!scene.form) {
        EXPECT_FALSE(IsWindow(scene.formWindow));
        return;
    }
    ASSERT_TRUE(IsWindow(scene.formWindow));
    childwindows::Touch(scene.formWindow);
    // The keyboard still moves the focus among what is left.
    SetForegroundWindow(scene.formWindow);
    if (!scene.second) scene.first->SetFocus();
    else scene.second->SetFocus();
    Pump();
    EXPECT_TRUE(keyinput::Press(VK_TAB));
    TWinControl* now = keyinput::FocusedControl();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(scene.form->FocusedControl(), now);
}

const FreedCase kFreedCases[] = {
    {"OnExitFreesTheEditOnTab", Frees(&TWinControl::OnExit, First, First), Tab},
    {"OnExitFreesTheEditOnSetFocus", Frees(&TWinControl::OnExit, First, First), FocusSecond},
    {"OnExitFreesTheFormOnTab", Frees(&TWinControl::OnExit, First, TheForm), Tab},
    {"OnExitFreesTheFormOnSetFocus", Frees(&TWinControl::OnExit, First, TheForm), FocusSecond},
    {"OnEnterFreesTheEditOnTab", Frees(&TWinControl::OnEnter, Second, Second), Tab},
    {"OnEnterFreesTheEditOnSetFocus", Frees(&TWinControl::OnEnter, Second, Second), FocusSecond},
    {"OnEnterFreesTheFormOnTab", Frees(&TWinControl::OnEnter, Second, TheForm), Tab},
    {"OnEnterFreesTheFormOnSetFocus", Frees(&TWinControl::OnEnter, Second, TheForm), FocusSecond},
    // Entering the panel's field enters the panel first.
    {"PanelOnEnterFreesThePanel", Frees(&TWinControl::OnEnter, ThePanel, ThePanel),
     [](Scene& s) {
         s.inner->SetFocus();
         Pump();
     }},
    {"OnKeyDownFreesTheTabControlOnRight", Frees(&TWinControl::OnKeyDown, TheTabs, TheTabs),
     [](Scene& s) {
         s.tabs->SetFocus();
         Pump();
         EXPECT_TRUE(keyinput::Press(VK_RIGHT));
     }},
    {"OnKeyDownFreesTheFormOnRight", Frees(&TWinControl::OnKeyDown, TheTabs, TheForm),
     [](Scene& s) {
         s.tabs->SetFocus();
         Pump();
         EXPECT_TRUE(keyinput::Press(VK_RIGHT));
     }},
    {"OnKeyPressFreesTheEdit", Frees(&TWinControl::OnKeyPress, First, First),
     [](Scene& s) {
         PostMessageW(s.first->WindowHandle(), WM_CHAR, L'x', 1);
         Pump();
     }},
};

INSTANTIATE_TEST_SUITE_P(FocusAndKeys, FreedByHandler, ::testing::ValuesIn(kFreedCases),
                         [](const ::testing::TestParamInfo<FreedCase>& info) { return info.param.name; });

// The button's click, by mouse and by key, frees the panel the button sits on.
TEST(FreedByClick, ButtonFreesItsParentPanel) {
    const struct {
        const char* name;
        std::function<void(Scene&)> click;
    } clicks[] = {
        {"mouse",
         [](Scene& s) {
             const HWND h = s.button->WindowHandle();
             PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
             PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
             Pump();
         }},
        {"space",
         [](Scene& s) {
             s.button->SetFocus();
             Pump();
             EXPECT_TRUE(keyinput::Press(VK_SPACE));
         }},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        Scene scene;
        TButton* button = scene.button;
        scene.button->OnClick = [&scene](TObject*) {
            if (scene.handlerRan) return;
            scene.handlerRan = true;
            scene.Free(scene.panel);
        };
        c.click(scene);
        Pump();
        ASSERT_TRUE(scene.handlerRan);
        for (HWND h : scene.freedWindows) EXPECT_FALSE(IsWindow(h));
        // The button lives on without a parent or a window.
        EXPECT_EQ(button->Parent(), nullptr);
        EXPECT_FALSE(button->HandleAllocated());
        childwindows::Touch(scene.formWindow);
        EXPECT_EQ(childwindows::Count(scene.formWindow, L"Edit"), 2);
    }
}

// A windowless control's double click, and a panel's, free it (or the form) before the
// press that goes with the double click is handled.
TEST(FreedByClick, DoubleClickFreesThePanelOrTheForm) {
    for (const bool wholeForm : {false, true}) {
        SCOPED_TRACE(wholeForm ? "form" : "panel");
        Scene scene;
        scene.panel->OnDblClick = [&scene, wholeForm](TObject*) {
            scene.handlerRan = true;
            scene.Free(wholeForm ? static_cast<TWinControl*>(scene.form) : scene.panel);
        };
        const HWND h = scene.panel->WindowHandle();
        PostMessageW(h, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, 40));
        PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(200, 40));
        Pump();
        ASSERT_TRUE(scene.handlerRan);
        for (HWND w : scene.freedWindows) EXPECT_FALSE(IsWindow(w));
        EXPECT_EQ(IsWindow(scene.formWindow) != FALSE, !wholeForm);
    }
}

}  // namespace
