#include "UiKit.h"

using namespace uikit;

// A control named as the active one before the form shows is entered when the form
// gives it the focus, like any control that receives the focus.
TEST(ActiveControlEnter, NamedBeforeShowingIsEnteredOnShow) {
    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 300, 200);
    auto* first = new TTestEdit(form);
    first->SetBounds(10, 10, 100, 24);
    first->SetParent(form);
    auto* second = new TTestEdit(form);
    second->SetBounds(10, 50, 100, 24);
    second->SetParent(form);
    int firstEnters = 0, secondEnters = 0;
    first->OnEnter = [&](TObject*) { ++firstEnters; };
    second->OnEnter = [&](TObject*) { ++secondEnters; };
    form->SetActiveControl(second);
    form->Show();
    EXPECT_TRUE(PumpUntil([&] { return secondEnters > 0; }));
    EXPECT_EQ(secondEnters, 1);
    EXPECT_EQ(firstEnters, 0);
    EXPECT_EQ(GetFocus(), second->WindowHandle());
    EXPECT_EQ(form->FocusedControl(), second);
    delete form;
    Pump();
}
