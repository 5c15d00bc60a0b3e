// A change passed down a parent's children while one child's handler frees a sibling
// still to come: nothing freed is touched, and the children that remain take the change.
#include "ChildWindows.h"
#include "ControlsKit.h"
#include "FreedGuard.h"

#include <functional>

using namespace ctlkit;

namespace {

// An edit that faults when anything touches it after it is freed.
class TGuardedEdit : public TEdit, public freedguard::Guarded {
public:
    using TEdit::TEdit;
};

// On parent, in this order: a label whose resize frees the guarded edit after it, that
// edit, and a last edit that must still take the change.
struct Scene {
    TLabel* first = nullptr;
    TGuardedEdit* freed = nullptr;
    TEdit* last = nullptr;
    int resizes = 0;
    int formFontBefore = 0;

    Scene(TForm* form, TWinControl* parent) {
        first = new TLabel(form);
        first->SetParent(parent);
        first->SetBounds(8, 8, 10, 10);
        first->SetCaption(L"A label that grows with its font");
        freed = new TGuardedEdit(form);
        freed->SetParent(parent);
        freed->SetBounds(8, 40, 120, 21);
        last = new TEdit(form);
        last->SetParent(parent);
        last->SetBounds(8, 70, 120, 21);
    }
    // From now on the label's next resize frees the edit after it.
    void Arm() {
        first->OnResize = [this](TObject*) {
            ++resizes;
            delete freed;
            freed = nullptr;
        };
    }
};

struct WalkCase {
    const char* name;
    bool onPanel;  // the children stand on a panel, else straight on the form
    std::function<void(TForm*, TWinControl* parent)> change;
    std::function<void(TForm*, TWinControl* parent, const Scene&)> taken;
};

void SendDpiChange(TForm* form, int dpi) {
    RECT r;
    GetWindowRect(form->WindowHandle(), &r);
    r.right = r.left + (r.right - r.left) * dpi / form->CurrentDpi();
    r.bottom = r.top + (r.bottom - r.top) * dpi / form->CurrentDpi();
    SendMessageW(form->WindowHandle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
}

const WalkCase kWalkCases[] = {
    {"FontChangeOfAPanel", true,
     [](TForm*, TWinControl* panel) { panel->Font()->SetHeight(-24); },
     [](TForm*, TWinControl* panel, const Scene& s) {
         EXPECT_EQ(s.last->Font()->Height(), -24);
         EXPECT_TRUE(s.last->ParentFont());
         EXPECT_EQ(s.first->Font()->Height(), -24);
         // The window shows the new font too, not only the property.
         const HFONT shown = reinterpret_cast<HFONT>(SendMessageW(s.last->WindowHandle(), WM_GETFONT, 0, 0));
         LOGFONTW lf{};
         ASSERT_TRUE(GetObjectW(shown, sizeof(lf), &lf));
         EXPECT_EQ(lf.lfHeight, -24);
         EXPECT_EQ(panel->Font()->Height(), -24);
     }},
    {"MoveOfTheFormToAMonitorOfAnotherDpi", false,
     [](TForm* form, TWinControl*) { SendDpiChange(form, 144); },
     [](TForm* form, TWinControl*, const Scene& s) {
         EXPECT_EQ(form->CurrentDpi(), 144);
         EXPECT_EQ(s.last->BoundsRect(), Rect(12, 105, 192, 137));  // 8, 70, 128, 91 times 1.5
         RECT r;
         GetWindowRect(s.last->WindowHandle(), &r);
         EXPECT_EQ(r.right - r.left, 180);
         EXPECT_EQ(form->Font()->Height(), MulDiv(s.formFontBefore, 3, 2));
         EXPECT_EQ(s.last->Font()->Height(), form->Font()->Height());
         EXPECT_EQ(s.last->Font()->PixelsPerInch(), 144);
     }},
};

class ChildWalk : public HostForm, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ChildWalk, ASiblingFreedOnTheWayIsSkippedAndTheRestTakeTheChange) {
    const WalkCase& c = GetParam();
    TWinControl* parent = form;
    if (c.onPanel) {
        parent = Make<TPanel>(8, 8, 400, 300);
    }
    Scene scene(form, parent);
    ShowForm();
    scene.formFontBefore = form->Font()->Height();
    scene.Arm();
    c.change(form, parent);
    Pump();
    EXPECT_GT(scene.resizes, 0) << "the handler that frees a sibling did not run";
    ASSERT_EQ(scene.freed, nullptr);
    EXPECT_EQ(childwindows::Count(form->WindowHandle(), L"Edit"), 1);
    childwindows::Touch(form->WindowHandle());
    c.taken(form, parent, scene);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChildWalk, ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

}  // namespace
