#include "TestForm.h"

using namespace uikit;

namespace {

struct InputTest : ::testing::Test {
    void SetUp() override {
        form = new TTestForm(nullptr);
        form->Show();
        SetForegroundWindow(form->WindowHandle());
        Pump();
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    // A key press as the keyboard delivers it: through the loop of the application.
    void PressKey(HWND target, WORD vk) {
        const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
        PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
        PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
        Pump();
        Pump();
    }
    void TypeChar(HWND target, wchar_t c) {
        PostMessageW(target, WM_CHAR, c, 1);
        Pump();
    }
    TTestForm* form = nullptr;
};

}  // namespace

TEST_F(InputTest, EscapeReachesAKeyPreviewFormAsCharacter27) {
    form->Edit1->SetFocus();
    ASSERT_EQ(GetFocus(), form->Edit1->WindowHandle());
    PressKey(form->Edit1->WindowHandle(), VK_ESCAPE);
    ASSERT_EQ(form->Keys.size(), 1u);
    EXPECT_EQ(form->Keys[0], 27);
}

TEST_F(InputTest, EscapePressesTheCancelButtonInstead) {
    int cancels = 0;
    form->OkBtn->OnClick = [&](TObject*) { ++cancels; };
    form->SetCancelButton(form->OkBtn);
    form->Edit1->SetFocus();
    PressKey(form->Edit1->WindowHandle(), VK_ESCAPE);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(form->Keys.empty());
}

TEST_F(InputTest, EnterPressesTheDefaultButtonUnlessAButtonHasTheFocus) {
    auto* other = new TTestButton(form);
    other->SetBounds(10, 160, 75, 25);
    other->SetParent(form);
    int otherClicks = 0;
    other->OnClick = [&](TObject*) { ++otherClicks; };
    form->SetDefaultButton(form->OkBtn);

    form->Edit1->SetFocus();
    PressKey(form->Edit1->WindowHandle(), VK_RETURN);
    EXPECT_EQ(form->OkClicks, 1);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_TRUE(form->Keys.empty());  // the key pressed a button: no character follows
    EXPECT_EQ(SendMessageW(form->WindowHandle(), DM_GETDEFID, 0, 0),
              MAKELRESULT(form->OkBtn->ControlId(), DC_HASDEFID));

    other->SetFocus();
    PressKey(other->WindowHandle(), VK_RETURN);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(form->OkClicks, 1);
}

TEST_F(InputTest, KeyPressMayChangeOrDropACharacter) {
    form->SetKeyPreview(false);
    form->Edit1->OnKeyPress = [](TObject*, wchar_t& key) {
        if (key == L'a') key = L'b';
        if (key == L'x') key = 0;
    };
    form->Edit1->SetFocus();
    for (wchar_t c : std::wstring(L"axa1x")) TypeChar(form->Edit1->WindowHandle(), c);
    EXPECT_EQ(form->Edit1->Text(), L"bb1");
}

TEST_F(InputTest, KeyPreviewSeesTheCharacterFirstAndMayDropIt) {
    std::wstring order;
    form->OnKeyPress = [&](TObject*, wchar_t& key) {
        order += L'F';
        if (key == L'q') key = 0;
    };
    form->Edit1->OnKeyPress = [&](TObject*, wchar_t&) { order += L'E'; };
    form->Edit1->SetFocus();
    TypeChar(form->Edit1->WindowHandle(), L'z');
    TypeChar(form->Edit1->WindowHandle(), L'q');
    EXPECT_EQ(order, L"FEF");
    EXPECT_EQ(form->Edit1->Text(), L"z");
}

TEST_F(InputTest, TabMovesTheFocusInTabOrderThroughContainers) {
    form->OkBtn->SetFocus();
    ASSERT_EQ(GetFocus(), form->OkBtn->WindowHandle());
    PressKey(form->OkBtn->WindowHandle(), VK_TAB);
    EXPECT_EQ(GetFocus(), form->Edit1->WindowHandle());
}

TEST_F(InputTest, EnterAndExitFollowTheFocusWithinTheForm) {
    std::vector<std::wstring> events;
    form->Edit1->OnEnter = [&](TObject*) { events.push_back(L"enter edit"); };
    form->Edit1->OnExit = [&](TObject*) { events.push_back(L"exit edit"); };
    form->OkBtn->OnEnter = [&](TObject*) { events.push_back(L"enter ok"); };
    form->Edit1->SetFocus();
    form->OkBtn->SetFocus();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"enter edit", L"exit edit", L"enter ok"}));
    EXPECT_EQ(form->ActiveControl(), form->OkBtn);
}

// Clicks on windowless controls, on the form itself and on a system group box.
TEST_F(InputTest, ClicksReachWindowlessControlsOnAnyParent) {
    struct Case {
        TWinControl* parent;
        TTestShape* shape;
        int x, y;          // in the parent's client area
        int upX, upY;      // where the button comes up
        bool clicked;
    };
    const Case cases[] = {
        {form, form->Shape1, 175, 45, 176, 46, true},
        {form->Group1, form->Shape2, 110, 30, 110, 30, true},
        {form, form->Shape1, 175, 45, 260, 150, false},  // released outside
        {form, form->Shape1, 195, 45, 195, 45, false},   // beside the shape
    };
    for (const Case& c : cases) {
        form->ShapeClicks.clear();
        const HWND h = c.parent->WindowHandle();
        // What the mouse sends: the hit test decides which window gets the button.
        POINT screen{c.x, c.y};
        ClientToScreen(h, &screen);
        EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLIENT);
        SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(c.upX, c.upY));
        if (c.clicked) {
            ASSERT_EQ(form->ShapeClicks.size(), 1u);
            EXPECT_EQ(form->ShapeClicks[0], c.shape);
        } else {
            EXPECT_TRUE(form->ShapeClicks.empty());
        }
    }
}

TEST_F(InputTest, WindowlessControlsGetMouseEventsInTheirOwnCoordinates) {
    std::vector<std::pair<int, int>> downs;
    form->Shape1->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        EXPECT_EQ(b, mbLeft);
        EXPECT_TRUE(s & ssLeft);
        downs.emplace_back(x, y);
    };
    SendMessageW(form->WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(173, 47));
    EXPECT_EQ(GetCaptureControl(), form->Shape1);
    SendMessageW(form->WindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(173, 47));
    EXPECT_EQ(GetCaptureControl(), nullptr);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], std::make_pair(3, 7));
}

TEST_F(InputTest, DisabledWindowlessControlGetsNoClick) {
    form->Shape1->SetEnabled(false);
    SendMessageW(form->WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(175, 45));
    SendMessageW(form->WindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(175, 45));
    EXPECT_TRUE(form->ShapeClicks.empty());
}

TEST_F(InputTest, MouseEnterAndLeaveReachWindowlessControls) {
    struct Tracker : TTestShape {
        using TTestShape::TTestShape;
        std::vector<UINT> seen;
        void Dispatch(TMessage& m) override {
            if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) seen.push_back(m.Msg);
            TTestShape::Dispatch(m);
        }
    };
    auto* t = new Tracker(form);
    t->SetBounds(220, 40, 20, 20);
    t->SetParent(form);
    SendMessageW(form->WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));  // inside Panel1's neighbour
    SendMessageW(form->WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(225, 45));
    SendMessageW(form->WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(228, 47));
    SendMessageW(form->WindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(280, 100));
    EXPECT_EQ(t->seen, (std::vector<UINT>{CM_MOUSEENTER, CM_MOUSELEAVE}));
}
