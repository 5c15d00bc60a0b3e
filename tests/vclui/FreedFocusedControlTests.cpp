// A control freed while it has the focus: the form passes the focus on to a control that
// remains, and nothing makes a window for the control on its way out.
#include "ChildWindows.h"
#include "ControlsKit.h"
#include "FreedGuard.h"

using namespace ctlkit;

namespace {

class TGuardedEdit : public TEdit, public freedguard::Guarded {
public:
    using TEdit::TEdit;
};

using FreedFocusedControl = HostForm;

TEST_F(FreedFocusedControl, PassesTheFocusOnAndLeavesNoWindowOfItself) {
    for (bool onPanel : {false, true}) {
        SCOPED_TRACE(onPanel ? "on a panel" : "on the form");
        TWinControl* parent = onPanel ? static_cast<TWinControl*>(Make<TPanel>(8, 100, 300, 120)) : form;
        auto* before = Make<TEdit>(8, 8, 120, 21, parent);
        auto* freed = new TGuardedEdit(form);
        freed->SetParent(parent);
        freed->SetBounds(8, 36, 120, 21);
        auto* after = Make<TEdit>(8, 64, 120, 21, parent);
        ShowForm();
        SetForegroundWindow(form->WindowHandle());
        freed->SetFocus();
        Pump();
        ASSERT_EQ(GetFocus(), freed->WindowHandle());
        const int editsBefore = childwindows::Count(form->WindowHandle(), L"Edit");

        delete freed;
        Pump();
        childwindows::Touch(form->WindowHandle());
        EXPECT_EQ(childwindows::Count(form->WindowHandle(), L"Edit"), editsBefore - 1);
        // A window made for a control on its way out has the name of the class being
        // destroyed by then.
        EXPECT_EQ(childwindows::Count(form->WindowHandle(), L"TWinControl"), 0);
        // The focus stays within the form, on a control that remains.
        const HWND focus = GetFocus();
        EXPECT_TRUE(focus == before->WindowHandle() || focus == after->WindowHandle() ||
                    focus == form->WindowHandle() || focus == parent->WindowHandle());
        after->SetFocus();
        Pump();
        EXPECT_EQ(GetFocus(), after->WindowHandle());
        delete before;
        delete after;
        if (onPanel) delete parent;
        Pump();
    }
}

}  // namespace
