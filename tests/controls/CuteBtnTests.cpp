// TCuteButton on a shown form, driven by mouse and key messages.
#include "ButtonTestKit.h"
#include "CuteBtn.h"
#include "StdCtrls.h"

#include <gmock/gmock.h>

namespace {

using namespace buttonkit;

// The bevel colours are red and blue, so an edge pixel shows the bevel's direction: raised puts
// the highlight at the top left, and lowered puts the shadow there.
constexpr COLORREF kHighlight = RGB(255, 0, 0);
constexpr COLORREF kShadow = RGB(0, 0, 255);

class CuteButtonTest : public ShownForm {
protected:
    // Make is called without a size, so the button keeps its own 75 x 25.
    TCuteButton* MakeButton(int left = 20, int top = 20) {
        auto* b = Make<TCuteButton>(left, top);
        b->SetBevelHighlight(clRed);
        b->SetBevelShadow(clBlue);
        b->OnClick = [this](TObject* s) { clicks.push_back(s); };
        return b;
    }
    // Several buttons share one list, so clicks are counted per sender.
    int ClicksOf(TObject* b) const { return static_cast<int>(std::count(clicks.begin(), clicks.end(), b)); }
    std::vector<TObject*> clicks;
};

// A margin below -1 is clamped to -1. Flat switches the inner bevel between none and raised.
// SetDown is ignored unless the button is a speed button.
TEST_F(CuteButtonTest, NewButtonAndItsLimits) {
    auto* b = new TCuteButton(form);
    EXPECT_EQ(b->Width(), 75);
    EXPECT_EQ(b->Height(), 25);
    EXPECT_EQ(b->BevelOuter(), bvNone);
    EXPECT_EQ(b->BevelInner(), bvRaised);
    EXPECT_EQ(b->BevelWidth(), 1);
    EXPECT_TRUE(b->TabStop());
    EXPECT_TRUE(b->TabFocusUp());
    b->SetMarginX(-5);
    EXPECT_EQ(b->MarginX(), -1);
    b->SetFlat(true);
    EXPECT_EQ(b->BevelInner(), bvNone);
    b->SetFlat(false);
    EXPECT_EQ(b->BevelInner(), bvRaised);
    b->SetDown(true);  // not a toggle: nothing happens
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(b->BevelOuter(), bvNone);
}

// Once focused, the button rests with a raised outer bevel. A press turns it lowered, which moves
// the highlight to the bottom-right corner (74, 24). The click comes only with the release, and
// the release must also free the mouse capture.
TEST_F(CuteButtonTest, PressLowersAndReleaseRaisesTheOuterBevel) {
    auto* b = MakeButton();
    b->SetFocus();
    Pump();
    EXPECT_EQ(b->BevelOuter(), bvRaised);
    EXPECT_EQ(PaintedPixel(b->Handle(), 0, 0), kHighlight);
    LeftDown(b);
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    EXPECT_EQ(PaintedPixel(b->Handle(), 0, 0), kShadow);
    EXPECT_EQ(PaintedPixel(b->Handle(), 74, 24), kHighlight);
    EXPECT_TRUE(clicks.empty());
    LeftUp(b);
    EXPECT_EQ(b->BevelOuter(), bvRaised);
    EXPECT_EQ(PaintedPixel(b->Handle(), 0, 0), kHighlight);
    EXPECT_EQ(ClicksOf(b), 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // Focus leaving drops the outer bevel.
    auto* other = MakeButton(120);
    other->SetFocus();
    Pump();
    EXPECT_EQ(b->BevelOuter(), bvNone);
}

// As a speed button, the first press and release leave it down, with both bevels lowered. Pressing
// it again while down brings it up at once, and an OnMouseUp is reported at the press point before
// the real release. Each full press still counts one click.
TEST_F(CuteButtonTest, ToggleStaysDownUntilTheNextPress) {
    auto* b = MakeButton();
    b->SetIsSpeedButton(true);
    std::vector<std::pair<TMouseButton, TPoint>> ups;
    b->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int x, int y) { ups.push_back({button, {x, y}}); };
    LeftDown(b);
    LeftUp(b);
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    EXPECT_EQ(b->BevelInner(), bvLowered);
    EXPECT_EQ(ups.size(), 1u);

    LeftDown(b, 7, 8);
    EXPECT_FALSE(b->Down());
    ASSERT_EQ(ups.size(), 2u);  // released during the press
    EXPECT_EQ(ups[1].second, (TPoint{7, 8}));
    LeftUp(b, 7, 8);
    EXPECT_EQ(ups.size(), 3u);
    // The bevels of before the first press (focused, so the outer one raised).
    EXPECT_EQ(b->BevelOuter(), bvRaised);
    EXPECT_EQ(b->BevelInner(), bvRaised);
    EXPECT_EQ(ClicksOf(b), 2);

    b->SetDown(true);
    // After toggles by mouse, SetDown(false) raises the outer bevel but leaves the inner one
    // lowered, as the check below expects.
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    b->SetDown(false);
    EXPECT_EQ(b->BevelOuter(), bvRaised);
    EXPECT_EQ(b->BevelInner(), bvLowered);
}

// Down from code (or a form file) before any press: the release brings back the bevels the
// button had before it went down, and they stay for the next toggles.
TEST_F(CuteButtonTest, ToggleDownFromCodeComesBackWithItsBevels) {
    auto* b = MakeButton();
    b->SetIsSpeedButton(true);
    b->SetFocus();
    // The bevels are taken before going down from code. Two rounds show that they come back on
    // every release, not only the first one.
    const TBevelCut outer = b->BevelOuter(), inner = b->BevelInner();
    ASSERT_EQ(inner, bvRaised);
    b->SetDown(true);
    for (int round = 0; round < 2; ++round) {
        LeftDown(b);
        LeftUp(b);
        EXPECT_FALSE(b->Down()) << round;
        EXPECT_EQ(b->BevelOuter(), outer) << round;
        EXPECT_EQ(b->BevelInner(), inner) << round;
        LeftDown(b);
        LeftUp(b);
        EXPECT_TRUE(b->Down()) << round;
    }
}

// A quick second press arrives as a double click on a window class that takes them; the
// button takes it as a press of its own.
TEST_F(CuteButtonTest, QuickSecondPressIsASecondClick) {
    // The double-click message must lower the button like a press, and its release must give a
    // second click. OnDblClick never fires.
    auto* b = MakeButton();
    int doubles = 0;
    b->OnDblClick = [&](TObject*) { ++doubles; };
    LeftDown(b);
    LeftUp(b);
    SendMessageW(b->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    LeftUp(b);
    EXPECT_EQ(ClicksOf(b), 2);
    EXPECT_EQ(doubles, 0);
}

// Space down lowers the button. Any other key arriving before Space up raises it again and cancels
// the click. The key-up lParam 0xC0000001 sets the previous-state and transition bits of a
// release.
TEST_F(CuteButtonTest, SpaceClicksUnlessAnotherKeyCameBetween) {
    auto* b = MakeButton();
    b->SetFocus();
    Pump();
    HWND h = b->Handle();
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    SendMessageW(h, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(b->BevelOuter(), bvRaised);
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_TRUE(clicks.empty());

    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 1);
    SendMessageW(h, WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_EQ(ClicksOf(b), 1);
    EXPECT_EQ(b->BevelOuter(), bvRaised);

    // A key handler that clears the key stops the button's own handling.
    b->OnKeyDown = [](TObject*, WORD& key, TShiftState) { key = 0; };
    // The handler has cleared the key, so Space no longer lowers the button.
    SendMessageW(h, WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(b->BevelOuter(), bvRaised);
}

// PostKey goes through the message loop, so Enter and Escape pass through the form's dialog-key
// handling before reaching a button. Escape with Shift held must not click the cancel button.
TEST_F(CuteButtonTest, EnterAndEscapeReachTheDefaultAndCancelButtons) {
    auto* ok = MakeButton(20);
    ok->SetDefault(true);
    auto* cancel = MakeButton(110);
    cancel->SetCancel(true);
    auto* other = MakeButton(200);
    auto* sys = Make<TButton>(290, 20, 75, 25);
    int sysClicks = 0;
    sys->OnClick = [&](TObject*) { ++sysClicks; };

    other->SetFocus();
    Pump();
    PostKey(other->Handle(), VK_RETURN, true);
    EXPECT_EQ(ClicksOf(ok), 1);
    EXPECT_EQ(ClicksOf(other), 0);
    PostKey(other->Handle(), VK_ESCAPE, true);
    EXPECT_EQ(ClicksOf(cancel), 1);
    HoldKey(VK_SHIFT, true);
    PostKey(other->Handle(), VK_ESCAPE, true);
    HoldKey(VK_SHIFT, false);
    EXPECT_EQ(ClicksOf(cancel), 1);

    // A focused system button takes Enter itself.
    sys->SetFocus();
    Pump();
    // While a system button has the focus, the default button no longer reports Active, and Enter
    // goes to the system button.
    EXPECT_FALSE(ok->Active());
    PostKey(sys->Handle(), VK_RETURN, true);
    EXPECT_EQ(ClicksOf(ok), 1);
    EXPECT_EQ(sysClicks, 1);

    // With no default button the focused one takes Enter, lowered while it clicks.
    ok->SetDefault(false);
    other->SetFocus();
    Pump();
    TBevelCut during = bvNone;
    // The handler records the outer bevel while it runs. This shows the button is lowered during
    // the click and raised again after it.
    other->OnClick = [&](TObject*) { during = other->BevelOuter(); };
    PostKey(other->Handle(), VK_RETURN, true);
    EXPECT_EQ(during, bvLowered);
    EXPECT_EQ(other->BevelOuter(), bvRaised);
    EXPECT_EQ(ClicksOf(ok), 1);
}

// The caption "&Go" makes 'g' its accelerator. A Result of 1 marks the character as handled. Once
// disabled, the button ignores the accelerator.
TEST_F(CuteButtonTest, AcceleratorClicks) {
    auto* b = MakeButton();
    b->SetCaption(L"&Go");
    TMessage m{CM_DIALOGCHAR, L'g', 0, 0};
    b->Dispatch(m);
    EXPECT_EQ(m.Result, 1);
    EXPECT_EQ(ClicksOf(b), 1);
    b->SetEnabled(false);
    TMessage again{CM_DIALOGCHAR, L'g', 0, 0};
    b->Dispatch(again);
    EXPECT_EQ(ClicksOf(b), 1);
}

// The press shows the menu straight away at the button's bottom-left corner, 25 pixels down in
// client coordinates. The press then ends with a synthesized left-button OnMouseUp carrying no
// shift and 0, 0. No click follows, and the capture is freed.
TEST_F(CuteButtonTest, DropDownAtOnceShowsTheMenuBelowAndSwallowsTheClick) {
    auto* b = MakeButton();
    auto* menu = new TRecordingMenu(form);
    b->SetDropDownMenu(menu);
    std::vector<std::tuple<TMouseButton, TShiftState, int, int>> ups;
    b->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
        ups.emplace_back(button, shift, x, y);
    };
    LeftDown(b, 10, 10);
    EXPECT_EQ(menu->Shown, 1);
    EXPECT_EQ(menu->At, b->ClientToScreen(TPoint{0, 25}));
    // The menu's own loop took the real release; the button ends the press itself.
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0], std::make_tuple(mbLeft, TShiftState(0), 0, 0));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(GetCapture(), nullptr);

    // A click queued while the menu is open is dropped.
    menu->WhileOpen = [&] { b->Click(); };
    LeftDown(b, 10, 10);
    EXPECT_EQ(menu->Shown, 2);
    EXPECT_TRUE(clicks.empty());

    // A negative delay drops down at once too; Enter does while the delay is 0.
    menu->WhileOpen = nullptr;
    // A delay of -1 behaves like 0, and the menu drops down on the press.
    b->SetDropDownDelay(-1);
    LeftDown(b, 10, 10);
    EXPECT_EQ(menu->Shown, 3);
    b->SetDropDownDelay(0);
    b->SetFocus();
    Pump();
    PostKey(b->Handle(), VK_RETURN, true);
    EXPECT_EQ(menu->Shown, 4);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(CuteButtonTest, DropDownByKeyKeepsTheInnerBevel) {
    // Never pressed with the mouse: the release that ends the drop-down has no saved
    // bevels to bring back.
    struct Case {
        const char* how;
        std::function<void(TCuteButton*)> drop;
    };
    // Each case opens the menu by key rather than by mouse. Both bevels must stay raised
    // afterwards.
    const Case cases[] = {
        {"accelerator", [](TCuteButton* b) {
             TMessage m{CM_DIALOGCHAR, L'g', 0, 0};
             b->Dispatch(m);
         }},
        {"enter", [](TCuteButton* b) {
             b->SetFocus();
             Pump();
             PostKey(b->Handle(), VK_RETURN, true);
         }},
    };
    for (const Case& c : cases) {
        auto* b = MakeButton();
        b->SetCaption(L"&Go");
        auto* menu = new TRecordingMenu(form);
        b->SetDropDownMenu(menu);
        c.drop(b);
        EXPECT_EQ(menu->Shown, 1) << c.how;
        EXPECT_EQ(b->BevelInner(), bvRaised) << c.how;
        EXPECT_EQ(b->BevelOuter(), bvRaised) << c.how;  // resting with TabFocusUp
        // Freed at the end of each round, so the next case's button starts fresh at the same
        // place.
        delete b;
    }

    // After a mouse press has ended, its saved pair is spent: a later flat look stays.
    auto* b = MakeButton();
    b->SetCaption(L"&Go");
    LeftDown(b);
    LeftUp(b);
    b->SetFlat(true);
    auto* menu = new TRecordingMenu(form);
    b->SetDropDownMenu(menu);
    TMessage m{CM_DIALOGCHAR, L'g', 0, 0};
    b->Dispatch(m);
    EXPECT_EQ(menu->Shown, 1);
    EXPECT_EQ(b->BevelInner(), bvNone);
}

// With a 120 ms delay, the press starts a timer, shown by DropDownPending. Releasing before the
// timer fires cancels it. The 250 ms wait afterwards shows that no late tick opens the menu.
TEST_F(CuteButtonTest, DelayedDropDownWaitsForAHeldPress) {
    auto* b = MakeButton();
    auto* menu = new TRecordingMenu(form);
    b->SetDropDownMenu(menu);
    b->SetDropDownDelay(120);

    // Released in time: a plain click, no menu, no timer left.
    LeftDown(b);
    EXPECT_TRUE(b->DropDownPending());
    LeftUp(b);
    EXPECT_FALSE(b->DropDownPending());
    EXPECT_EQ(ClicksOf(b), 1);
    PumpFor(250);
    EXPECT_EQ(menu->Shown, 0);

    // Held: the menu after the delay; the timer is gone after its one tick.
    LeftDown(b);
    // PumpUntil is true only if the menu opened before the timeout. The single tick also clears
    // the pending state.
    ASSERT_TRUE(PumpUntil([&] { return menu->Shown == 1; }));
    EXPECT_FALSE(b->DropDownPending());
    EXPECT_EQ(ClicksOf(b), 1);
    PumpFor(250);
    EXPECT_EQ(menu->Shown, 1);

    // Space held: the menu, and the click of the release that ends it is dropped.
    b->SetFocus();
    Pump();
    SendMessageW(b->Handle(), WM_KEYDOWN, VK_SPACE, 1);
    // Bit 30 of the lParam marks an auto-repeat. A second timer must not start, or the menu would
    // show twice.
    SendMessageW(b->Handle(), WM_KEYDOWN, VK_SPACE, 0x40000001);  // auto-repeat: still one timer
    ASSERT_TRUE(PumpUntil([&] { return menu->Shown == 2; }));
    EXPECT_EQ(ClicksOf(b), 1);
    EXPECT_EQ(b->BevelOuter(), bvRaised);

    // Enter clicks instead of dropping down while a delay is set.
    PostKey(b->Handle(), VK_RETURN, true);
    EXPECT_EQ(ClicksOf(b), 2);
    EXPECT_EQ(menu->Shown, 2);
}

// Another control takes the capture while the press is pending. The timer's tick must end the wait
// without showing the menu.
TEST_F(CuteButtonTest, TimerTickWhileAnotherControlHoldsTheMouseDoesNothing) {
    auto* b = MakeButton();
    auto* other = MakeButton(120);
    auto* menu = new TRecordingMenu(form);
    b->SetDropDownMenu(menu);
    b->SetDropDownDelay(60);
    LeftDown(b);
    SetCaptureControl(other);
    // The tick ends the pending drop-down without showing the menu.
    EXPECT_TRUE(PumpUntil([&] { return !b->DropDownPending(); }));
    EXPECT_EQ(menu->Shown, 0);
    // The capture is released so that teardown starts from a normal state.
    SetCaptureControl(nullptr);
}

// Deleting the menu must clear the button's reference to it. After that, a press is a plain click
// and DropDown does nothing.
TEST_F(CuteButtonTest, FreedMenuIsForgotten) {
    auto* b = MakeButton();
    auto* menu = new TRecordingMenu(form);
    b->SetDropDownMenu(menu);
    delete menu;
    EXPECT_EQ(b->DropDownMenu(), nullptr);
    LeftDown(b);
    LeftUp(b);
    EXPECT_EQ(ClicksOf(b), 1);
    b->DropDown();  // nothing to show
}

// The handler deletes the button while its menu is open. DropDown must return without touching it,
// and the form owns one component fewer.
TEST_F(CuteButtonTest, ButtonFreedWhileItsMenuIsOpen) {
    auto* b = MakeButton();
    auto* menu = new TRecordingMenu(form);
    b->SetDropDownMenu(menu);
    menu->WhileOpen = [&] { delete b; };
    const int before = form->ComponentCount();
    b->DropDown();
    EXPECT_EQ(menu->Shown, 1);
    EXPECT_EQ(form->ComponentCount(), before - 1);
}

// While the handler runs, two more full clicks are posted to the button. Pumping afterwards shows
// they were discarded, since handled stays at 1. A click that comes after the handler has returned
// is counted.
TEST_F(CuteButtonTest, IgnoringContinuedClicksLosesThoseQueuedMeanwhile) {
    auto* b = MakeButton();
    b->SetEgnoreContClick(true);
    HWND h = b->Handle();
    int handled = 0;
    b->OnClick = [&](TObject*) {
        ++handled;
        // The user goes on clicking while the handler works.
        for (int i = 0; i < 2; ++i) {
            PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
            PostMessageW(h, WM_LBUTTONUP, 0, Point(5, 5));
        }
    };
    LeftDown(b);
    LeftUp(b);
    Pump();
    EXPECT_EQ(handled, 1);
    // A click after the handler has returned is handled again.
    LeftDown(b);
    LeftUp(b);
    Pump();
    EXPECT_EQ(handled, 2);
}

// A throwing handler must leave OnClick still assigned. A second Click then runs the handler
// again, so calls reaches 2.
TEST_F(CuteButtonTest, IgnoringContinuedClicksKeepsTheHandlerThroughAnException) {
    auto* b = MakeButton();
    b->SetEgnoreContClick(true);
    int calls = 0;
    b->OnClick = [&](TObject*) {
        ++calls;
        throw Exception(L"handler failed");
    };
    EXPECT_THROW(b->Click(), Exception);
    ASSERT_TRUE(static_cast<bool>(b->OnClick));
    EXPECT_THROW(b->Click(), Exception);
    EXPECT_EQ(calls, 2);
}

// The handler only posts WM_APP, and freed is already true when Click returns. So Click itself
// processed the posted message, which deleted the button, and Click must return without using it.
TEST_F(CuteButtonTest, ButtonFreedWhileItsClickPumpsMessages) {
    auto* b = MakeButton();
    b->SetEgnoreContClick(true);
    bool freed = false;
    HWND helper = AllocateHWnd([&](TMessage& m) {
        if (m.Msg != WM_APP) return false;
        delete b;
        freed = true;
        return true;
    });
    b->OnClick = [&](TObject*) { PostMessageW(helper, WM_APP, 0, 0); };
    b->Click();
    EXPECT_TRUE(freed);
    DeallocateHWnd(helper);
}

// Perform calls the handlers directly, with no window messages. A release outside the button
// leaves it lowered and gives no click, and the next full press inside gives exactly one.
TEST_F(CuteButtonTest, PressWithoutAFormOrOnAHiddenFormGoesOn) {
    // Parent not on any form: no focus to take, no active control to read.
    auto* panel = new TPanel(nullptr);
    auto* b = new TCuteButton(nullptr);
    b->SetParent(panel);
    int n = 0;
    b->OnClick = [&](TObject*) { ++n; };
    EXPECT_NO_THROW(b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5)));
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    EXPECT_NO_THROW(b->Perform(WM_LBUTTONUP, 0, Point(-5, -5)));  // released outside
    EXPECT_EQ(b->BevelOuter(), bvLowered);
    EXPECT_NO_THROW(b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5)));
    EXPECT_NO_THROW(b->Perform(WM_LBUTTONUP, 0, Point(5, 5)));
    EXPECT_EQ(n, 1);
    delete panel;

    // A form that is not shown: the button cannot take the focus.
    TForm hidden(nullptr);
    // HandleNeeded creates the form's window without showing it.
    hidden.HandleNeeded();
    auto* h = new TCuteButton(&hidden);
    h->SetParent(&hidden);
    int m = 0;
    h->OnClick = [&](TObject*) { ++m; };
    EXPECT_NO_THROW(LeftDown(h));
    EXPECT_EQ(h->BevelOuter(), bvLowered);
    EXPECT_NO_THROW(LeftUp(h));
    EXPECT_EQ(m, 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(CuteButtonTest, MouseColoursFollowThePointer) {
    auto* b = MakeButton();
    b->SetUseMouseColor(true);
    b->SetMouseEnterColor(clYellow);
    b->SetMouseLeaveColor(clAqua);
    std::vector<std::string> events;
    b->OnMouseEnter = [&](TObject*, TShiftState, int, int) { events.push_back("enter"); };
    b->OnMouseLeave = [&](TObject*, TShiftState, int, int) { events.push_back("leave"); };
    // The LPARAM names the button itself as the control the pointer entered or left. Pixel (37, 4)
    // is a face pixel near the top centre.
    b->Perform(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(b)));
    EXPECT_EQ(PaintedPixel(b->Handle(), 37, 4), RGB(255, 255, 0));
    b->Perform(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(b)));
    EXPECT_EQ(PaintedPixel(b->Handle(), 37, 4), RGB(0, 255, 255));
    EXPECT_THAT(events, ::testing::ElementsAre("enter", "leave"));
}

// The button stays white while enabled, even with UseDisabledColor set. The green face appears
// only once it is disabled.
TEST_F(CuteButtonTest, DisabledColourOnlyWhileDisabled) {
    auto* b = MakeButton();
    b->SetColor(clWhite);
    b->SetUseDisabledColor(true);
    b->SetDisabledColor(clGreen);
    EXPECT_EQ(PaintedPixel(b->Handle(), 37, 4), RGB(255, 255, 255));
    b->SetEnabled(false);
    EXPECT_EQ(PaintedPixel(b->Handle(), 37, 4), RGB(0, 128, 0));
}

// The vertical offset is (25 - 16) / 2 = 4. Pixel (41, 12) is image (8, 8) in the green square,
// and (44, 15) is image (11, 11), the last green pixel. Pixel (45, 16) is image (12, 12), just
// outside the square. The fuchsia pixels show the white face.
TEST_F(CuteButtonTest, PictureBesideTheCaptionWithItsTransparentColour) {
    auto* b = MakeButton();
    b->SetColor(clWhite);
    TBitmap* bmp = b->Picture()->Bitmap();
    bmp->SetSize(16, 16);
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    bmp->Canvas()->FillRect(Rect(0, 0, 16, 16));
    bmp->Canvas()->Brush()->SetColor(clGreen);
    bmp->Canvas()->FillRect(Rect(4, 4, 12, 12));
    // No caption, centred: the picture lands at (33, 4).
    EXPECT_EQ(PaintedPixel(b->Handle(), 41, 12), RGB(0, 128, 0));
    EXPECT_EQ(PaintedPixel(b->Handle(), 33, 4), RGB(255, 255, 255));  // transparent
    EXPECT_EQ(PaintedPixel(b->Handle(), 36, 12), RGB(255, 255, 255));
    EXPECT_EQ(PaintedPixel(b->Handle(), 44, 15), RGB(0, 128, 0));
    EXPECT_EQ(PaintedPixel(b->Handle(), 45, 16), RGB(255, 255, 255));
}

// The disabled caption is drawn in the button-shadow colour, and its copy in the highlight colour
// one pixel down and to the right. The bounds of each colour are compared: the bottom must be
// exactly one lower, and the left and right within one pixel.
TEST_F(CuteButtonTest, DisabledCaptionHighlightLiesUnderTheCaption) {
    // A picture moves the caption; the highlight copy moves with it.
    for (TAlignment a : {taCenter, taLeftJustify, taRightJustify}) {
        auto* b = MakeButton();
        b->SetColor(clYellow);
        b->SetCaption(L"Go");
        b->SetAlignment(a);
        TBitmap* bmp = b->Picture()->Bitmap();
        bmp->SetSize(16, 16);
        bmp->Canvas()->Brush()->SetColor(clFuchsia);
        bmp->Canvas()->FillRect(Rect(0, 0, 16, 16));
        b->SetEnabled(false);
        const TRect caption = ColourBounds(b->Handle(), GetSysColor(COLOR_BTNSHADOW));
        const TRect highlight = ColourBounds(b->Handle(), GetSysColor(COLOR_BTNHIGHLIGHT));
        ASSERT_GT(caption.Width(), 0) << a;
        // Right-justified, the caption runs past the button's edge and is cut there.
        EXPECT_EQ(highlight.Bottom, caption.Bottom + 1) << a;
        EXPECT_GE(highlight.Left, caption.Left) << a;
        EXPECT_LE(highlight.Left, caption.Left + 1) << a;
        EXPECT_GE(highlight.Right, caption.Right) << a;
        EXPECT_LE(highlight.Right, caption.Right + 1) << a;
        delete b;
    }
}

// The button's part of a form file.
std::string ButtonText(const std::string& text) {
    // The text runs from "object Cute1" up to the first "  end" after it. If the object is
    // missing, the result is empty.
    const size_t from = text.find("object Cute1");
    return from == std::string::npos ? std::string() : text.substr(from, text.find("  end", from) - from);
}

// Only non-default values are written, except that the booleans listed with False must appear as
// well. IsSpeedButton must come before Down, because a button that is not a speed button ignores
// SetDown, so a Down read first would be lost.
TEST(CuteButtonFileTest, FormFileKeepsOnlyWhatDiffersAndDownAfterIsSpeedButton) {
    RegisterControlSet();
    TForm form(nullptr);
    form.SetName(L"Form1");
    auto* b = new TCuteButton(&form);
    b->SetName(L"Cute1");
    b->SetParent(&form);
    b->SetCaption(L"Go");
    b->SetIsSpeedButton(true);
    b->SetDown(true);
    b->SetDropDownDelay(300);
    b->SetCancel(true);
    b->SetMarginX(6);
    auto* menu = new TPopupMenu(&form);
    menu->SetName(L"Menu1");
    b->SetDropDownMenu(menu);
    TBitmap* picture = b->Picture()->Bitmap();
    picture->SetSize(4, 3);
    picture->Canvas()->SetPixel(1, 1, clRed);
    const std::string full = WriteComponentText(&form);
    const std::string text = ButtonText(full);
    for (const char* line : {"IsSpeedButton = True", "Down = True", "DropDownDelay = 300", "Cancel = True",
                             "MarginX = 6", "DropDownMenu = Menu1", "UseDisabledColor = False",
                             "EgnoreContClick = False", "Flat = False", "ShowFocusRect = False", "Picture.Data = {"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* absent : {"Width = ", "Height = ", "TabFocusUp", "GrpLeftSpace", "MarginY", "Layout",
                               "TabStop", "BevelHighlightColor", "MouseEnterColor", "Default"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_LT(text.find("IsSpeedButton"), text.find("Down = "));

    TForm again(nullptr);
    again.ReadFormText(full);
    auto* c = dynamic_cast<TCuteButton*>(again.FindComponent(L"Cute1"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsSpeedButton());
    EXPECT_TRUE(c->Down());
    // Reading Down = True also lowers the outer bevel, just as SetDown does.
    EXPECT_EQ(c->BevelOuter(), bvLowered);
    EXPECT_EQ(c->DropDownMenu(), again.FindComponent(L"Menu1"));
    EXPECT_EQ(c->Width(), 75);
    ASSERT_EQ(c->Picture()->Width(), 4);
    EXPECT_EQ(c->Picture()->Bitmap()->PixelColor(1, 1), clRed);
    // Writing the form again must reproduce exactly the same text for the button.
    EXPECT_EQ(ButtonText(WriteComponentText(&again)), text);
}

TEST(CuteButtonFileTest, RegistersOnThePalettePage) {
    RegisterControlSet();
    bool found = false;
    // Each registered class is listed with its palette page. The test passes only if TCuteButton's
    // entry is on "QVRN".
    for (const auto& [page, info] : RegisteredComponents())
        if (info == &TCuteButton::StaticClassInfo()) found = page == L"QVRN";
    EXPECT_TRUE(found);
}

}  // namespace
