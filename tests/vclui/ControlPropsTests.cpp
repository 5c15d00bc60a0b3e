// Anchors, margins, mouse enter and leave, context menus, the wheel, hints and the
// designer-only properties, on a shown form.
#include "Menus.h"
#include "StdCtrls.h"
#include "TestForm.h"

#include <string>

using namespace uikit;

namespace {

// A popup menu that records where it would open instead of running its modal loop.
class TRecordingPopup : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
    void Popup(int x, int y) override { Opened.push_back({x, y}); }
    std::vector<POINT> Opened;
};

struct ControlPropsTest : ShownFormTest {
    void SetUp() override {
        SetCursorPos(0, 0);  // the real mouse stays out of the way of the messages sent here
        ShownFormTest::SetUp();
    }
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
    static LPARAM ScreenAt(const TControl* c, int x, int y) {
        const TPoint p = c->ClientToScreen(TPoint{x, y});
        return MAKELPARAM(p.X, p.Y);
    }
};

TEST_F(ControlPropsTest, AnchoredChildrenKeepTheirDistancesWhenTheFormResizes) {
    auto* corner = new TTestButton(form);
    corner->SetParent(form);
    corner->SetBounds(200, 150, 80, 25);
    corner->SetAnchors((1u << akRight) | (1u << akBottom));
    auto* wide = new TTestEdit(form);
    wide->SetParent(form);
    wide->SetBounds(10, 170, 100, 21);
    wide->SetAnchors((1u << akLeft) | (1u << akTop) | (1u << akRight));
    wide->Constraints()->SetMaxWidth(130);
    const int cw = form->ClientWidth(), ch = form->ClientHeight();

    form->SetClientWidth(cw + 40);
    form->SetClientHeight(ch + 30);
    EXPECT_EQ(corner->Left(), 240);
    EXPECT_EQ(corner->Top(), 180);
    EXPECT_EQ(corner->Width(), 80);
    EXPECT_EQ(wide->Left(), 10);
    EXPECT_EQ(wide->Width(), 130);  // wants 140; the constraint holds it

    // Back to the first size: back to the first places, nothing drifts.
    form->SetClientWidth(cw);
    form->SetClientHeight(ch);
    EXPECT_EQ(corner->Left(), 200);
    EXPECT_EQ(corner->Top(), 150);
    EXPECT_EQ(wide->Width(), 100);
    RECT r;
    GetWindowRect(corner->WindowHandle(), &r);
    MapWindowPoints(HWND_DESKTOP, form->WindowHandle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 200);
}

TEST(ControlPropsFormFile, AnchorsReadFromAFormFileStartFromTheDesignedPlaces) {
    std::string text = kTestFormText;
    text.replace(text.find("    Caption = 'OK'"), 0, "    Anchors = [akRight, akBottom]\n");
    TTestForm form(nullptr, text);
    form.Show();
    Pump();
    EXPECT_EQ(form.OkBtn->Left(), 200);
    EXPECT_EQ(form.OkBtn->Top(), 160);
    form.SetClientWidth(form.ClientWidth() + 40);
    EXPECT_EQ(form.OkBtn->Left(), 240);
    EXPECT_EQ(form.OkBtn->Top(), 160);
}

TEST_F(ControlPropsTest, CursorOfAControlIsSetOverItsWindow) {
    form->Edit1->SetCursor(crHandPoint);
    const TPoint at = form->Edit1->ClientToScreen(TPoint{10, 5});
    SetCursorPos(at.X, at.Y);
    const HWND ew = form->Edit1->WindowHandle();
    const LRESULT r = SendMessageW(ew, WM_SETCURSOR, reinterpret_cast<WPARAM>(ew), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(r, TRUE);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    // crDefault leaves the edit's own I-beam to the window class.
    form->Edit1->SetCursor(crDefault);
    SendMessageW(ew, WM_SETCURSOR, reinterpret_cast<WPARAM>(ew), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
    SetCursorPos(0, 0);
    Pump();
}

TEST_F(ControlPropsTest, AlignWithMarginsKeepsTheMarginsFree) {
    auto* top = new TTestPanel(form);
    top->SetParent(form);
    top->SetHeight(30);
    top->SetAlignWithMargins(true);
    top->Margins()->SetLeft(5);
    top->SetAlign(alTop);
    auto* below = new TTestPanel(form);
    below->SetParent(form);
    below->SetHeight(20);
    below->SetAlign(alTop);
    EXPECT_EQ(top->BoundsRect(), Rect(5, 3, form->ClientWidth() - 3, 33));
    EXPECT_EQ(below->Top(), 36);  // after the bottom margin
    top->Margins()->SetTop(10);
    EXPECT_EQ(top->Top(), 10);
    EXPECT_EQ(below->Top(), 43);
}

TEST_F(ControlPropsTest, MouseEnterAndLeaveReachWindowedAndWindowlessControls) {
    std::vector<std::wstring> log;
    for (TControl* c : std::initializer_list<TControl*>{form, form->Shape1, form->Edit1, form->Panel1}) {
        c->OnMouseEnter = [&log](TObject* s) { log.push_back(L"enter " + static_cast<TControl*>(s)->Name().std()); };
        c->OnMouseLeave = [&log](TObject* s) { log.push_back(L"leave " + static_cast<TControl*>(s)->Name().std()); };
    }
    const HWND fw = form->WindowHandle();
    const TPoint shape{form->Shape1->Left() + 2, form->Shape1->Top() + 2};
    SendMessageW(fw, WM_MOUSEMOVE, 0, At(shape.X, shape.Y));
    SendMessageW(fw, WM_MOUSEMOVE, 0, At(shape.X + 1, shape.Y));  // still inside: nothing new
    SendMessageW(fw, WM_MOUSEMOVE, 0, At(290, 5));
    SendMessageW(form->Edit1->WindowHandle(), WM_MOUSEMOVE, 0, At(3, 3));
    SendMessageW(fw, WM_MOUSELEAVE, 0, 0);  // the form's leave while a child has the mouse
    SendMessageW(form->Edit1->WindowHandle(), WM_MOUSELEAVE, 0, 0);
    const std::vector<std::wstring> expected = {L"enter Shape1", L"leave Shape1", L"enter TestForm",
                                                L"leave TestForm", L"enter Edit1", L"leave Edit1"};
    EXPECT_EQ(log, expected);
}

TEST_F(ControlPropsTest, ContextMenuGoesToHandlerThenPopupMenu) {
    auto* menu = new TRecordingPopup(form);
    form->Edit1->SetPopupMenu(menu);
    std::vector<TPoint> asked;
    bool handle = true;
    form->Edit1->OnContextPopup = [&](TObject*, TPoint p, bool& handled) {
        asked.push_back(p);
        handled = handle;
    };
    const HWND ew = form->Edit1->WindowHandle();
    SendMessageW(ew, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ew), ScreenAt(form->Edit1, 7, 5));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (TPoint{7, 5}));
    EXPECT_TRUE(menu->Opened.empty());  // handled: no menu

    handle = false;
    SendMessageW(ew, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ew), ScreenAt(form->Edit1, 7, 5));
    ASSERT_EQ(menu->Opened.size(), 1u);
    const TPoint screen = form->Edit1->ClientToScreen(TPoint{7, 5});
    EXPECT_EQ(menu->Opened[0].x, screen.X);
    EXPECT_EQ(menu->Opened[0].y, screen.Y);
    EXPECT_EQ(menu->PopupComponent(), form->Edit1);

    // From the keyboard: no mouse position, the menu at the control. Both coordinates
    // are -1, with the upper half of the parameter sign-extended or not.
    for (LPARAM byKey : {LPARAM(-1), LPARAM(0xFFFFFFFF)}) {
        const size_t before = menu->Opened.size();
        SendMessageW(ew, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(ew), byKey);
        EXPECT_EQ(asked.back(), (TPoint{-1, -1}));
        ASSERT_EQ(menu->Opened.size(), before + 1);
        EXPECT_NE(menu->Opened.back().x, -1);
    }

    // A windowless control's own menu, on its parent's window.
    auto* shapeMenu = new TRecordingPopup(form);
    form->Shape1->SetPopupMenu(shapeMenu);
    SendMessageW(form->WindowHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form->WindowHandle()),
                 ScreenAt(form->Shape1, 1, 1));
    EXPECT_EQ(shapeMenu->Opened.size(), 1u);
    EXPECT_EQ(shapeMenu->PopupComponent(), form->Shape1);

    delete shapeMenu;  // the shape hears of it
    EXPECT_EQ(form->Shape1->PopupMenu(), nullptr);
}

TEST_F(ControlPropsTest, MouseWheelHandlerSeesDeltaAndStopsTheWindow) {
    int delta = 0;
    TPoint at;
    form->Panel1->OnMouseWheel = [&](TObject*, TShiftState, int d, TPoint p, bool& handled) {
        delta = d;
        at = p;
        handled = true;
    };
    SendMessageW(form->Panel1->WindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                 ScreenAt(form->Panel1, 10, 20));
    EXPECT_EQ(delta, -120);
    EXPECT_EQ(at, (TPoint{10, 20}));
}

TEST_F(ControlPropsTest, HintShowsItsFirstPartAfterAPauseAndGoesWithTheMouse) {
    form->Edit1->SetHint(L"Short|The long help text");
    form->Panel1->SetShowHint(true);  // the edit takes it from its parent
    SendMessageW(form->Edit1->WindowHandle(), WM_MOUSEMOVE, 0, At(3, 3));
    EXPECT_EQ(HintControl(), nullptr);  // not at once
    ASSERT_TRUE(PumpUntil([&] { return HintControl() == form->Edit1; }));
    ASSERT_NE(HintWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(HintWindow()));
    wchar_t text[64] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = HintWindow();
    ti.uId = 1;
    ti.lpszText = text;
    SendMessageW(HintWindow(), TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti));
    EXPECT_STREQ(text, L"Short");

    SendMessageW(form->Edit1->WindowHandle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(HintControl(), nullptr);
    EXPECT_FALSE(IsWindowVisible(HintWindow()));

    // No hint without ShowHint.
    form->Panel1->SetShowHint(false);
    SendMessageW(form->Edit1->WindowHandle(), WM_MOUSEMOVE, 0, At(3, 3));
    Sleep(kHintPauseMs + 100);
    Pump();
    EXPECT_EQ(HintControl(), nullptr);
    SendMessageW(form->Edit1->WindowHandle(), WM_MOUSELEAVE, 0, 0);
}

// The standard controls in a form file with what a form designer writes besides.
class TDesignForm : public TForm {
    VCL_CLASS(TDesignForm, TForm)
public:
    explicit TDesignForm(TComponent* owner) : TForm(owner) {}
    void DefineBindings(TStreamBindings& b) override {
        b.Method(L"EditDragDrop", this, &TDesignForm::EditDragDrop);
        b.Method(L"EditGesture", this, &TDesignForm::EditGesture);
    }
    void EditDragDrop(TObject*, TObject*, int, int) {}
    void EditGesture(TObject*, const void*, bool&) {}
};

const TClassInfo& TDesignForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TDesignForm, TForm>(L"TDesignForm", {});
    return info;
}

const char* const kDesignerText = R"(object DesignForm: TDesignForm
  Left = 0
  Top = 0
  Caption = 'Designer'
  ClientHeight = 120
  ClientWidth = 240
  object Edit1: TEdit
    Left = 8
    Top = 8
    Width = 121
    Height = 21
    Anchors = [akLeft, akTop, akRight]
    Constraints.MaxWidth = 300
    Constraints.MinWidth = 50
    Margins.Left = 7
    AlignWithMargins = True
    Cursor = crHandPoint
    PopupMenu = Popup1
    ParentShowHint = False
    ShowHint = True
    DragCursor = crDrag
    DragKind = dkDock
    DragMode = dmAutomatic
    BiDiMode = bdRightToLeft
    ParentBiDiMode = False
    HelpContext = 42
    HelpKeyword = 'edit'
    HelpType = htKeyword
    Touch.InteractiveGestures = [igPan, igPressAndTap]
    Touch.ParentTabletOptions = False
    ImeName = 'Microsoft IME'
    Ctl3D = False
    TabOrder = 0
    OnDragDrop = EditDragDrop
    OnGesture = EditGesture
  end
  object Popup1: TPopupMenu
  end
end
)";

TEST(DesignerPropsTest, FormFileKeepsDesignerOnlyValuesAndHonoursTheOthers) {
    RegisterStandardClasses();
    RegisterClass(TDesignForm::StaticClassInfo());
    TDesignForm form(nullptr);
    form.ReadFormText(kDesignerText);
    auto* edit = static_cast<TEdit*>(form.FindComponent(L"Edit1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Anchors(), (1u << akLeft) | (1u << akTop) | (1u << akRight));
    EXPECT_EQ(edit->Constraints()->MaxWidth(), 300);
    EXPECT_EQ(edit->Margins()->Left(), 7);
    EXPECT_EQ(edit->Margins()->Top(), 3);
    EXPECT_EQ(edit->Cursor(), crHandPoint);
    EXPECT_EQ(edit->CursorHandle(), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(edit->PopupMenu(), form.FindComponent(L"Popup1"));
    EXPECT_TRUE(edit->ShowHint());
    EXPECT_TRUE(edit->OnDragDrop);

    // Written back as read, line for line (the writer's order is the class's).
    const std::string written = WriteComponentText(&form);
    size_t from = written.find("object Edit1");
    ASSERT_NE(from, std::string::npos);
    for (const char* line :
         {"Anchors = [akLeft, akTop, akRight]", "Constraints.MaxWidth = 300", "Constraints.MinWidth = 50",
          "Margins.Left = 7", "AlignWithMargins = True", "Cursor = crHandPoint", "PopupMenu = Popup1",
          "ParentShowHint = False", "ShowHint = True", "DragCursor = crDrag", "DragKind = dkDock",
          "DragMode = dmAutomatic", "BiDiMode = bdRightToLeft", "ParentBiDiMode = False", "HelpContext = 42",
          "HelpKeyword = 'edit'", "HelpType = htKeyword", "Touch.InteractiveGestures = [igPan, igPressAndTap]",
          "Touch.ParentTabletOptions = False", "ImeName = 'Microsoft IME'", "Ctl3D = False",
          "OnDragDrop = EditDragDrop", "OnGesture = EditGesture"})
        EXPECT_NE(written.find(std::string("    ") + line + "\n", from), std::string::npos) << line;
    EXPECT_EQ(written.find("Margins.Top"), std::string::npos);  // defaults stay out
    EXPECT_EQ(written.find("DockSite"), std::string::npos);     // never read: never written

    TDesignForm again(nullptr);
    again.ReadFormText(written);
    EXPECT_EQ(WriteComponentText(&again), written);
}

}  // namespace

namespace {

TEST_F(ControlPropsTest, ComboBoxIsFocusedWhileItsInnerEditIs) {
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(10, 150, 120, 21);
    combo->SetFocus();
    Pump();
    ASSERT_NE(GetFocus(), combo->WindowHandle());  // the inner edit has it
    ASSERT_TRUE(IsChild(combo->WindowHandle(), GetFocus()));
    const TWinControl* asBase = combo;
    EXPECT_TRUE(asBase->Focused());
    form->Edit1->SetFocus();
    EXPECT_FALSE(asBase->Focused());
}

}  // namespace

namespace {

// Enabled answered by the control itself, as a compound or self-drawn control may.
class TOwnEnabledEdit : public TTestEdit {
public:
    using TTestEdit::TTestEdit;
    bool GetEnabled() const override { return ownEnabled; }
    bool ownEnabled = true;
};
class TOwnEnabledShape : public TTestShape {
public:
    using TTestShape::TTestShape;
    bool GetEnabled() const override { return ownEnabled; }
    bool ownEnabled = true;
};

TEST_F(ControlPropsTest, TheLibraryAsksEnabledThroughTheVirtual) {
    auto* edit = new TOwnEnabledEdit(form);
    edit->SetBounds(165, 70, 100, 21);
    edit->SetParent(form);
    EXPECT_TRUE(edit->CanFocus());
    edit->ownEnabled = false;
    EXPECT_FALSE(edit->Enabled());
    EXPECT_FALSE(edit->CanFocus());

    auto* shape = new TOwnEnabledShape(form);
    shape->SetBounds(165, 100, 20, 20);
    shape->SetParent(form);
    EXPECT_EQ(form->ControlAtPos(TPoint{170, 105}), shape);
    shape->ownEnabled = false;
    EXPECT_EQ(form->ControlAtPos(TPoint{170, 105}), nullptr);
    EXPECT_EQ(form->ControlAtPos(TPoint{170, 105}, true), shape);
}

}  // namespace
