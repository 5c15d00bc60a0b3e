// A handler of the set's edit that frees the edit, or the form it sits on, while a key is
// being typed: the class library touches nothing freed (the objects here are guarded and
// end the program when touched after they are freed) and the freed windows are gone.
#include "ChildWindows.h"
#include "FreedGuard.h"
#include "Forms.h"
#include "KeyInput.h"
#include "MessagePump.h"
#include "PaintPanel.h"
#include "TBaseEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

namespace {

using msgpump::Pump;

struct GuardedForm : TForm, freedguard::Guarded {
    using TForm::TForm;
};
struct GuardedBaseEdit : TBaseEdit, freedguard::Guarded {
    using TBaseEdit::TBaseEdit;
};
struct GuardedPaintPanel : TPaintPanel, freedguard::Guarded {
    using TPaintPanel::TPaintPanel;
};

TEST(FreedByHandler, BaseEditOnChangeFreesTheEditOrItsFormWhileAKeyIsTyped) {
    for (const bool wholeForm : {false, true}) {
        SCOPED_TRACE(wholeForm ? "form" : "edit");
        GuardedForm* form = new GuardedForm(nullptr);
        form->SetBounds(100, 100, 400, 200);
        auto* stays = new TBaseEdit(form);
        stays->SetParent(form);
        stays->SetBounds(8, 8, 150, 24);
        auto* field = new GuardedBaseEdit(form);
        field->SetParent(form);
        field->SetBounds(8, 40, 150, 24);
        form->Show();
        SetForegroundWindow(form->WindowHandle());
        field->SetFocus();
        Pump();
        const HWND formWindow = form->WindowHandle();
        const HWND fieldWindow = field->WindowHandle();
        bool ran = false;
        field->OnChange = [&](TObject*) {
            if (ran) return;
            ran = true;
            if (wholeForm)
                delete std::exchange(form, nullptr);
            else
                delete std::exchange(field, nullptr);
        };
        EXPECT_TRUE(keyinput::Press('1'));
        Pump();
        ASSERT_TRUE(ran) << "the key typed nothing";
        EXPECT_FALSE(IsWindow(fieldWindow));
        EXPECT_EQ(IsWindow(formWindow) != FALSE, !wholeForm);
        if (form) {
            childwindows::Touch(formWindow);
            EXPECT_EQ(childwindows::Count(formWindow, L"Edit"), 1);
            delete form;
            Pump();
        }
    }
}

// OnPaint frees the panel being painted, or its form, in the middle of the paint.
TEST(FreedByHandler, PaintPanelOnPaintFreesThePanelOrItsForm) {
    for (const bool wholeForm : {false, true}) {
        SCOPED_TRACE(wholeForm ? "form" : "panel");
        GuardedForm* form = new GuardedForm(nullptr);
        form->SetBounds(100, 100, 400, 200);
        auto* panel = new GuardedPaintPanel(form);
        panel->SetParent(form);
        panel->SetBounds(8, 8, 200, 100);
        form->Show();
        Pump();
        const HWND formWindow = form->WindowHandle();
        const HWND panelWindow = panel->WindowHandle();
        bool ran = false;
        panel->OnPaint = [&](TObject*) {
            if (ran) return;
            ran = true;
            if (wholeForm)
                delete std::exchange(form, nullptr);
            else
                delete std::exchange(panel, nullptr);
        };
        InvalidateRect(panelWindow, nullptr, TRUE);
        UpdateWindow(panelWindow);
        Pump();
        ASSERT_TRUE(ran) << "the panel was not painted";
        EXPECT_FALSE(IsWindow(panelWindow));
        EXPECT_EQ(IsWindow(formWindow) != FALSE, !wholeForm);
        if (form) {
            RedrawWindow(formWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            delete form;
            Pump();
        }
    }
}

}  // namespace
