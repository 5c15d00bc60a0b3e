// A handler run while a control's window is re-created may free the control, or the form
// it sits on. Whatever asked for the new window (a setter, a font change, a move to a
// monitor of another DPI, an entry) must then touch nothing freed: the controls and the
// form here are guarded, and end the program when that happens. What is left works on.
#include "ChildWindows.h"
#include "ComCtrls.h"
#include "EditAlignment.h"
#include "Forms.h"
#include "MessagePump.h"
#include "RecreateHooks.h"
#include "TBaseEdit.h"
#include "TBorderEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>

namespace {

using msgpump::Pump;
using recreatehooks::Hooked;

struct GuardedForm : TForm, freedguard::Guarded {
    using TForm::TForm;
};
struct GuardedTabControl : TTabControl, freedguard::Guarded {
    using TTabControl::TTabControl;
};
struct GuardedBorderEdit : TBorderEdit, freedguard::Guarded {
    using TBorderEdit::TBorderEdit;
};

const UnicodeString kStaysText = L"12345";

enum class Doomed { Itself, TabControl, Form };

// A shown form with a field that stays (it takes the form's font); the control under
// test joins it, armed so that a handler frees it, or a control around it, on its next
// window.
struct Scene {
    Scene() {
        form = new GuardedForm(nullptr);
        form->SetBounds(100, 100, 400, 300);
        form->SetCaption(L"Freed");
        stays = new TBaseEdit(form);
        stays->SetParent(form);
        stays->SetBounds(8, 8, 150, 24);
        stays->SetText(kStaysText);
        form->Show();
        SetForegroundWindow(form->WindowHandle());
        Pump();
        formWindow = form->WindowHandle();
    }
    ~Scene() {
        delete form;
        Pump();
    }
    template <class T>
    T* Add(TWinControl* parent) {
        T* c = new T(form);
        c->SetParent(parent);
        c->SetBounds(8, 48, 150, 24);
        c->SetText(L"abc");
        Pump();
        return c;
    }
    // The field being edited (on a tab control when that is to go), with the form's font
    // or one of its own.
    Hooked<TBaseEdit>* EditedField(Doomed doomed = Doomed::Itself, bool ownFont = false) {
        TWinControl* parent = form;
        if (doomed == Doomed::TabControl) {
            tabs = new GuardedTabControl(form);
            tabs->SetParent(form);
            tabs->SetBounds(8, 40, 240, 120);
            tabs->Tabs()->Add(L"A");
            parent = tabs;
        }
        field = Add<Hooked<TBaseEdit>>(parent);
        if (ownFont) field->Font()->SetColor(clNavy);
        field->SetFocus();
        Pump();
        FreeOnNextWindow(field, doomed);
        return field;
    }
    template <class T>
    void FreeOnNextWindow(Hooked<T>* hooked, Doomed doomed) {
        const int next = hooked->WindowsMade + 1;
        hooked->OnWindowMade = [this, hooked, next, doomed] {
            if (hooked->WindowsMade != next) return;
            freed = true;
            Free(hooked, doomed);  // the hook goes with the control: nothing after this
        };
    }
    void Free(TWinControl* control, Doomed doomed) {
        switch (doomed) {
        case Doomed::Itself:
            if (control == field) field = nullptr;
            if (control == aligned) aligned = nullptr;
            delete control;
            return;
        case Doomed::TabControl:
            delete std::exchange(tabs, nullptr);
            return;
        case Doomed::Form:
            stays = field = nullptr;
            aligned = nullptr;
            tabs = nullptr;
            delete std::exchange(form, nullptr);
            return;
        }
    }
    void MoveToDpi(int dpi) {
        RECT r;
        GetWindowRect(formWindow, &r);
        RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, dpi, 96),
                       r.top + MulDiv(r.bottom - r.top, dpi, 96)};
        SendMessageW(formWindow, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    GuardedForm* form = nullptr;
    TBaseEdit* stays = nullptr;
    GuardedTabControl* tabs = nullptr;
    Hooked<TBaseEdit>* field = nullptr;
    Hooked<TEditAlignment>* aligned = nullptr;
    GuardedBorderEdit* bordered = nullptr;
    HWND formWindow = nullptr;
    bool freed = false;  // the handler ran
};

struct FreedCase {
    const char* name;
    std::function<void(Scene&)> arm;     // adds the control under test, with the handler
    std::function<void(Scene&)> change;  // what re-creates its window
    bool formStays;
};
void PrintTo(const FreedCase& c, std::ostream* os) { *os << c.name; }

class FreedWhileRecreated : public ::testing::TestWithParam<FreedCase> {};

TEST_P(FreedWhileRecreated, TouchesNothingFreedAndLeavesTheRestWorking) {
    const FreedCase& c = GetParam();
    Scene scene;
    c.arm(scene);
    c.change(scene);
    Pump();
    ASSERT_TRUE(scene.freed) << "no new window was made";
    if (!c.formStays) {
        EXPECT_FALSE(IsWindow(scene.formWindow));
        return;
    }
    ASSERT_TRUE(IsWindow(scene.formWindow));
    childwindows::Touch(scene.formWindow);
    EXPECT_EQ(childwindows::Count(scene.formWindow, L"Edit"), 1);
    // The field left behind followed every change the form went through.
    EXPECT_EQ(scene.stays->Font()->Height(), scene.form->Font()->Height());
    EXPECT_EQ(scene.stays->Text(), kStaysText);
    scene.form->RecreateWnd();
    Pump();
    EXPECT_EQ(childwindows::Count(scene.form->WindowHandle(), L"Edit"), 1);
    EXPECT_EQ(scene.stays->Text(), kStaysText);
}

const FreedCase kFreedCases[] = {
    {"BaseEditFont", [](Scene& s) { s.EditedField(); }, [](Scene& s) { s.field->Font()->SetSize(14); }, true},
    {"BaseEditCharCase", [](Scene& s) { s.EditedField(); }, [](Scene& s) { s.field->SetCharCase(ecUpperCase); },
     true},
    {"BaseEditPasswordChar", [](Scene& s) { s.EditedField(); }, [](Scene& s) { s.field->SetPasswordChar(L'*'); },
     true},
    {"BaseEditReadOnlyWithItsOwnAlignment",
     [](Scene& s) { s.EditedField()->SetAlignmentReadOnly(taRightJustify); },
     [](Scene& s) { s.field->SetReadOnly(true); }, true},
    {"BaseEditFollowingTheFormsFont", [](Scene& s) { s.EditedField(); },
     [](Scene& s) { s.form->Font()->SetSize(14); }, true},
    {"BaseEditFollowingTheFormsFontFreesItsTabControl", [](Scene& s) { s.EditedField(Doomed::TabControl); },
     [](Scene& s) { s.form->Font()->SetSize(14); }, true},
    // A move to a monitor of another DPI scales the form's font, which its children
    // follow, then each child with a font of its own.
    {"DpiMoveBaseEditWithItsOwnFont", [](Scene& s) { s.EditedField(Doomed::Itself, true); },
     [](Scene& s) { s.MoveToDpi(144); }, true},
    {"DpiMoveBaseEditWithItsOwnFontFreesItsTabControl", [](Scene& s) { s.EditedField(Doomed::TabControl, true); },
     [](Scene& s) { s.MoveToDpi(144); }, true},
    {"DpiMoveBaseEditWithItsOwnFontFreesItsForm", [](Scene& s) { s.EditedField(Doomed::Form, true); },
     [](Scene& s) { s.MoveToDpi(144); }, false},
    {"DpiMoveBaseEditFollowingTheFormsFontFreesItsForm", [](Scene& s) { s.EditedField(Doomed::Form); },
     [](Scene& s) { s.MoveToDpi(144); }, false},
    {"EditAlignmentAlignment",
     [](Scene& s) {
         s.aligned = s.Add<Hooked<TEditAlignment>>(s.form);
         s.FreeOnNextWindow(s.aligned, Doomed::Itself);
     },
     [](Scene& s) { s.aligned->SetAlignment(taRightJustify); }, true},
    // The inner edit is made again with the control's alignment as the entry begins; the
    // control is freed once that window has taken its place among its siblings.
    {"BorderEditEntered",
     [](Scene& s) {
         s.bordered = s.Add<GuardedBorderEdit>(s.form);
         s.bordered->SetAlignment(taRightJustify);
         TEdit* inner = s.bordered->Edit();
         const HWND first = inner->WindowHandle();
         inner->WindowProc = [&s, inner, first, previous = inner->WindowProc](TMessage& m) {
             previous(m);
             if (m.Msg != WM_WINDOWPOSCHANGING || inner->WindowHandle() == first) return;
             GuardedBorderEdit* doomed = s.bordered;
             s.bordered = nullptr;
             s.freed = true;
             delete doomed;  // the last thing: this handler goes with the inner edit
         };
     },
     [](Scene& s) { s.bordered->SetFocus(); }, true},
};

INSTANTIATE_TEST_SUITE_P(Handlers, FreedWhileRecreated, ::testing::ValuesIn(kFreedCases),
                         [](const ::testing::TestParamInfo<FreedCase>& info) { return info.param.name; });

}  // namespace
