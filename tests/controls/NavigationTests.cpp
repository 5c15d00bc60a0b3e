// The set's controls on a form driven by the keyboard: every kind is a stop in its tab
// order, the compound ones included, the gallery's whole cycle reaches them all, and
// Escape in its fields leaves its windows alone.
#include "ControlSet.h"
#include "Forms.h"
#include "GalleryForm.h"
#include "KeyInput.h"
#include "MessagePump.h"
#include "TBorderEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using msgpump::Pump;
using Names = std::vector<std::wstring>;

// Six controls, a plain edit plus one of each kind from the set, with TabOrder 0 to 5 in the order
// SetUp lists them; the walks below expect exactly that order, so changing a TabOrder here changes
// the expected names.
const char* const kMixedForm = R"(object MixedForm: TForm
  Left = 60
  Top = 60
  ClientWidth = 420
  ClientHeight = 200
  Caption = 'Tab order'
  object PlainEdit: TEdit
    Left = 8
    Top = 8
    Width = 120
    Height = 21
    TabOrder = 0
  end
  object Cute: TCuteButton
    Left = 140
    Top = 8
    Width = 80
    Height = 25
    Caption = 'Cute'
    TabOrder = 1
  end
  object Bordered: TBorderEdit
    Left = 8
    Top = 48
    Width = 120
    Height = 24
    Text = 'stored'
    TabOrder = 2
  end
  object Base: TBaseEdit
    Left = 140
    Top = 48
    Width = 120
    TabOrder = 3
  end
  object CuteEx: TCuteButtonEx
    Left = 8
    Top = 90
    Width = 80
    Height = 40
    Caption = 'Ex'
    TabOrder = 4
  end
  object Bit: TBitBtn2
    Left = 140
    Top = 90
    Width = 80
    Height = 25
    Caption = 'Bit'
    TabOrder = 5
  end
end
)";

// The control a user would say has the focus: the inner edit of a compound control
// counts as the control around it.
TWinControl* StopOf(TWinControl* c, const std::vector<TWinControl*>& stops) {
    // Climbs from the focused window through its parents and returns the first one that is a stop,
    // so focus on the inner edit of a TBorderEdit reports the TBorderEdit.
    for (TWinControl* p = c; p; p = p->Parent())
        if (std::find(stops.begin(), stops.end(), p) != stops.end()) return p;
    // With no stop above it, the control itself is returned; that is null when nothing has the
    // focus, and NameOf then shows "(none)".
    return c;
}

std::wstring NameOf(TWinControl* c) { return c ? c->Name().std() : L"(none)"; }

struct MixedForm : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        form = new TForm(nullptr);
        form->ReadFormText(kMixedForm);
        form->Show();
        // The form must be in front for the pressed keys to reach it; the pump lets the show and
        // activation finish before the stops are looked up.
        SetForegroundWindow(form->WindowHandle());
        Pump();
        // The indices follow TabOrder: the tests use stops[1] (Cute), stops[2] (Bordered) and
        // stops[3] (Base).
        for (const wchar_t* name : {L"PlainEdit", L"Cute", L"Bordered", L"Base", L"CuteEx", L"Bit"})
            stops.push_back(dynamic_cast<TWinControl*>(form->FindComponent(name)));
    }
    void TearDown() override {
        delete form;
        // Drains the messages of the destruction so they do not reach the next test.
        Pump();
    }
    std::wstring Focus() const { return NameOf(StopOf(keyinput::FocusedControl(), stops)); }
    Names Walk(bool backward) {
        return keyinput::TabWalk(backward, [this] { return Focus(); }, 12);
    }
    TForm* form = nullptr;
    std::vector<TWinControl*> stops;
};

TEST_F(MixedForm, TabAndShiftTabReachEveryControlOnceInTabOrder) {
    stops[0]->SetFocus();
    Pump();
    ASSERT_EQ(Focus(), L"PlainEdit");
    // Six presses from PlainEdit visit the five others in TabOrder and come back to it; Shift+Tab
    // gives the same cycle reversed.
    EXPECT_EQ(Walk(false), (Names{L"Cute", L"Bordered", L"Base", L"CuteEx", L"Bit", L"PlainEdit"}));
    EXPECT_EQ(Walk(true), (Names{L"Bit", L"CuteEx", L"Base", L"Bordered", L"Cute", L"PlainEdit"}));
}

TEST_F(MixedForm, ABorderEditReachedByTabShowsItsInnerEditWithTheCaret) {
    auto* bordered = static_cast<TBorderEdit*>(stops[2]);
    for (bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "Shift+Tab" : "Tab");
        // Tab from Cute (TabOrder 1) and Shift+Tab from Base (TabOrder 3) both land on Bordered
        // (TabOrder 2), so it is entered from either side.
        stops[backward ? 3 : 1]->SetFocus();
        Pump();
        keyinput::Press(VK_TAB, backward);
        const HWND inner = bordered->Edit()->WindowHandle();
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(IsWindowVisible(inner));
        EXPECT_EQ(GetFocus(), inner);
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
        EXPECT_EQ(info.hwndCaret, inner);
        // Entering by key leaves the text read from the form unchanged.
        EXPECT_EQ(bordered->Text(), L"stored");
    }
}

// The gallery's form, shown in front: keys pressed go to it.
struct ShownGallery : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        const std::string text = galleryform::Text();
        ASSERT_FALSE(text.empty());
        gallery.ReadFormText(text);
        gallery.Show();
        SetForegroundWindow(gallery.WindowHandle());
    }
    TForm gallery{nullptr};
};

using GalleryNavigation = ShownGallery;

TEST_F(GalleryNavigation, TabReachesEveryEnabledControlWithTabStopOnce) {
    // Away from the border edit that starts focused, which gives up its stop while editing.
    auto* first = dynamic_cast<TWinControl*>(gallery.FindComponent(L"EditableEdit"));
    ASSERT_NE(first, nullptr);
    first->SetFocus();
    Pump();
    std::vector<TWinControl*> stops;
    // Keeps only what Tab should visit: controls with TabStop set that can take the focus.
    gallery.GetTabOrderList(stops);
    stops.erase(std::remove_if(stops.begin(), stops.end(), [](TWinControl* c) { return !c->TabStop() || !c->CanFocus(); }),
                stops.end());
    ASSERT_GT(stops.size(), 20u);
    ASSERT_EQ(stops.front(), first);

    // Starts with the current focus; after one press per stop the list holds one more entry than
    // there are stops, e.g. 25 stops give 26, and the last must be the first again.
    std::vector<TWinControl*> reached{StopOf(keyinput::FocusedControl(), stops)};
    for (size_t i = 0; i < stops.size(); ++i) {
        ASSERT_TRUE(keyinput::Press(VK_TAB)) << "Tab " << i + 1 << " left messages without end";
        reached.push_back(StopOf(keyinput::FocusedControl(), stops));
    }
    ASSERT_EQ(reached.back(), stops.front()) << "the walk does not come back after " << stops.size() << " steps";
    // Drops that repeat so each stop appears once; names are compared so a failure reads plainly.
    reached.pop_back();
    Names want, got;
    for (TWinControl* c : stops) want.push_back(NameOf(c));
    for (TWinControl* c : reached) got.push_back(NameOf(c));
    EXPECT_EQ(got, want);
}

// Escape in each of the gallery's memo-based fields: no window of the gallery goes (its
// fields stand on group boxes, which a closing edit would destroy).
using GalleryKeys = ShownGallery;

TEST_F(GalleryKeys, EscapeInAnyFieldKeepsEveryWindow) {
    Pump();
    std::vector<HWND> windows;
    // Takes one snapshot of every descendant window before any Escape, so a window destroyed by
    // any field's Escape is found.
    EnumChildWindows(
        gallery.WindowHandle(),
        [](HWND child, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    int fields = 0;
    for (int i = 0; i < gallery.ComponentCount(); ++i) {
        auto* memo = dynamic_cast<TCustomMemo*>(gallery.Components(i));
        // Each memo-based component that can take the focus counts as a field.
        if (!memo || !memo->CanFocus()) continue;
        SCOPED_TRACE(memo->Name().ToUtf8());
        ++fields;
        memo->SetFocus();
        Pump();
        keyinput::Press(VK_ESCAPE);
        Pump();
        EXPECT_TRUE(IsWindowVisible(gallery.WindowHandle()));
        const auto gone = std::count_if(windows.begin(), windows.end(), [](HWND h) { return !IsWindow(h); });
        // Checked after each Escape, so the trace names the first field whose Escape destroyed a
        // window.
        ASSERT_EQ(gone, 0) << "of " << windows.size() << " windows";
    }
    // Without this, a gallery whose fields were not found would pass with no checks at all.
    EXPECT_GE(fields, 5);
}

}  // namespace
