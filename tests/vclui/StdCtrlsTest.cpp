// Edits, labels, buttons, check boxes, radio buttons, combo boxes and memos on a real
// window, driven by the messages the system would send.
#include "ControlsKit.h"
#include "KeyInput.h"

#include <imm.h>

using namespace ctlkit;

namespace {

// Reads the style bits from the window itself, so each check sees what the system holds rather
// than what the control object stores.
LONG_PTR Style(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
// Reads the extended style bits in the same way, straight from the window.
LONG_PTR ExStyle(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }

// Sends each character as WM_CHAR with a repeat count of 1, directly to the control's window
// procedure, so its key-press handling, limits and change notifications run as for typing without
// needing focus or a message loop.
void Type(TWinControl* c, const std::wstring& text) {
    for (wchar_t ch : text) SendMessageW(c->Handle(), WM_CHAR, ch, 1);
}

// Turns the brush a WM_CTLCOLOR* answer returns into its colour; if GetObjectW fails, the zeroed
// LOGBRUSH is left as it was and the result is 0, black.
COLORREF BrushColor(HBRUSH brush) {
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof(lb), &lb);
    return lb.lbColor;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Check box: OnClick whenever the state changes, from code or by the user, and only then.

using CheckBoxTest = HostForm;

// Each step acts on the same box and checks its state, the window's check and the click count, so
// every step starts from the state the previous one left.
TEST_F(CheckBoxTest, OnClickRunsExactlyWhenTheStateChanges) {
    struct Step {
        const char* what;
        std::function<void(TCheckBox*)> act;
        bool checked;
        // Running total, so a step that must not click repeats the previous number: "code: tick
        // again" stays at 1.
        int clicks;  // total so far
    };
    // The box starts unchecked, so the first SetChecked(false) is no change and leaves 0 clicks;
    // each BM_CLICK flips an auto check box, true to false and back, adding one click each time.
    const std::vector<Step> steps = {
        {"code: same state", [](TCheckBox* b) { b->SetChecked(false); }, false, 0},
        {"code: tick", [](TCheckBox* b) { b->SetChecked(true); }, true, 1},
        {"code: tick again", [](TCheckBox* b) { b->SetChecked(true); }, true, 1},
        {"user: click", [](TCheckBox* b) { SendMessageW(b->Handle(), BM_CLICK, 0, 0); }, false, 2},
        {"user: click", [](TCheckBox* b) { SendMessageW(b->Handle(), BM_CLICK, 0, 0); }, true, 3},
        {"code: State unchecked", [](TCheckBox* b) { b->SetState(cbUnchecked); }, false, 4},
        {"code: clear again", [](TCheckBox* b) { b->SetChecked(false); }, false, 4},
    };
    auto* box = Make<TCheckBox>(10, 10, 200, 17);
    // A non-ASCII caption, read back from the window at the end, shows that the wide text reaches
    // the system unchanged.
    box->SetCaption(L"指定時間経過で動作モード実行");
    int clicks = 0;
    bool seenInHandler = false;
    // The sender must be the box itself, and the handler records whether the object and the window
    // already agree when it runs.
    box->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, box);
        // Counts every run, so a click fired twice for one change would show as a wrong total in
        // the next step's check.
        ++clicks;
        // The handler already sees the new state, in the object and in the window.
        seenInHandler = box->Checked() == (SendMessageW(box->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED);
    };
    for (const Step& s : steps) {
        s.act(box);
        EXPECT_EQ(box->Checked(), s.checked) << s.what;
        EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), s.checked ? BST_CHECKED : BST_UNCHECKED) << s.what;
        EXPECT_EQ(clicks, s.clicks) << s.what;
        // seenInHandler keeps the value from the last handler run, so it is only checked once at
        // least one click has happened.
        if (clicks) {
            EXPECT_TRUE(seenInHandler) << s.what;
        }
    }
    // Tab stop means the box is reached by keyboard navigation among the form's controls.
    EXPECT_TRUE(Style(box->Handle()) & WS_TABSTOP);
    // 0x0F masks the button-type bits; BS_AUTOCHECKBOX makes the system toggle the check itself on
    // BM_CLICK, which the "user: click" steps rely on.
    EXPECT_EQ(Style(box->Handle()) & 0x0F, BS_AUTOCHECKBOX);
    EXPECT_EQ(WindowText(box->Handle()), L"指定時間経過で動作モード実行");
}

// A change stored before any window exists must count once and then appear in the window when it
// is made.
TEST_F(CheckBoxTest, StateSetBeforeTheWindowExistsReachesIt) {
    auto* box = new TCheckBox(form);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);  // no window yet: still a change
    EXPECT_EQ(clicks, 1);
    // Giving the box a parent creates its window here, as the next line asserts; the stored check
    // is put into it without a second click, so clicks stays 1.
    box->SetParent(form);
    ASSERT_TRUE(box->HandleAllocated());
    EXPECT_EQ(SendMessageW(box->WindowHandle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(clicks, 1);
}

// An exception thrown from a handler that runs inside a window message must not leave the window
// procedure; the catcher collects the text shown for it instead.
TEST_F(CheckBoxTest, AnExceptionInOnClickFromAUserClickIsShownAndTheStateKept) {
    ErrorBoxCatcher errors;
    auto* box = Make<TCheckBox>(10, 10, 200, 17);
    box->OnClick = [](TObject*) { throw Exception(L"handler failed"); };
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], L"handler failed");
    // The toggle happened before the handler threw, so the new checked state stays.
    EXPECT_TRUE(box->Checked());
    // From code the exception reaches the caller, as any other call's would.
    EXPECT_THROW(box->SetChecked(false), Exception);
}

// Asks the panel for the check box's background the way the box's window would, and follows the
// colour through ParentColor.
TEST_F(CheckBoxTest, StandsOnItsParentsColourUnlessGivenOne) {
    auto* panel = Make<TPanel>(0, 0, 300, 100);
    panel->SetColor(clWindow);
    auto* box = Make<TCheckBox>(10, 10, 200, 17, panel);
    // The memory DC only serves as the WPARAM the colour message needs; the test reads the
    // returned brush, not anything drawn.
    HDC dc = CreateCompatibleDC(nullptr);
    // Sends WM_CTLCOLORSTATIC to the panel with the box's window as LPARAM, the message a button
    // window sends its parent before painting.
    auto ask = [&] {
        return BrushColor(reinterpret_cast<HBRUSH>(SendMessageW(panel->Handle(), WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(box->Handle()))));
    };
    EXPECT_TRUE(box->ParentColor());
    // clWindow is a system colour, so the brush must carry the colour GetSysColor gives for
    // COLOR_WINDOW.
    EXPECT_EQ(ask(), GetSysColor(COLOR_WINDOW));
    // With ParentColor on, changing the panel's colour changes the brush handed to the box.
    panel->SetColor(clAqua);
    EXPECT_EQ(ask(), static_cast<COLORREF>(clAqua));
    // Giving the box a colour of its own turns ParentColor off, so later panel changes no longer
    // reach it.
    box->SetColor(clYellow);
    EXPECT_FALSE(box->ParentColor());
    EXPECT_EQ(ask(), static_cast<COLORREF>(clYellow));
    DeleteDC(dc);
}

// ---------------------------------------------------------------------------------------
// Radio buttons

using RadioButtonTest = HostForm;

// Both buttons sit on the form, so they form one group: the system unchecks a when the user picks
// b.
TEST_F(RadioButtonTest, CheckingOneUnchecksItsSiblingsAndClicksOnlyWhenBecomingChecked) {
    auto* a = Make<TRadioButton>(10, 10, 100, 17);
    auto* b = Make<TRadioButton>(10, 30, 100, 17);
    int aClicks = 0, bClicks = 0;
    a->OnClick = [&](TObject*) { ++aClicks; };
    b->OnClick = [&](TObject*) { ++bClicks; };
    // From code, becoming checked is a click: aClicks goes to 1.
    a->SetChecked(true);
    EXPECT_EQ(aClicks, 1);
    SendMessageW(b->Handle(), BM_CLICK, 0, 0);  // the user picks b
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(SendMessageW(a->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(bClicks, 1);
    EXPECT_EQ(aClicks, 1);  // being unchecked is no click
    SendMessageW(b->Handle(), BM_CLICK, 0, 0);  // already checked
    EXPECT_EQ(bClicks, 1);
}

// ---------------------------------------------------------------------------------------
// Edit

using EditTest = HostForm;

// Each typed character goes through the key-press handler, which may keep, replace or drop it
// before the edit inserts it.
TEST_F(EditTest, KeyPressMayChangeOrDropEachCharacter) {
    // The main window's digit filter, as a table: typed character -> what arrives.
    struct Case {
        wchar_t typed;
        // 0 means the handler set the key to 0, so nothing reaches the text.
        wchar_t arrives;  // 0: dropped
    };
    // The full-width seven lies far above '9' in code, so the filter drops it although it is a
    // digit; '\r' is 13 and is dropped by its own test.
    const Case cases[] = {{L'7', L'7'}, {L'0', L'0'}, {L'a', 0}, {L'.', 0}, {L'\r', 0}, {L'７', 0}, {L'9', L'9'}};
    auto* edit = Make<TEdit>(10, 10, 100, 20);
    std::vector<wchar_t> seen;
    // The handler checks the sender and records every key it is handed, dropped or not.
    edit->OnKeyPress = [&](TObject* sender, wchar_t& key) {
        EXPECT_EQ(sender, edit);
        seen.push_back(key);
        // Enter is dropped; other control characters below 32, such as backspace, pass so editing
        // keys still work; every other character outside '0' to '9' is set to 0.
        if (key == 13 || (key >= 32 && (key < L'0' || key > L'9'))) key = 0;
    };
    std::wstring expected;
    // expected grows only with characters that arrive, so after "7", "0", "a" the text must be
    // "70".
    for (const Case& c : cases) {
        SendMessageW(edit->Handle(), WM_CHAR, c.typed, 1);
        if (c.arrives) expected += c.arrives;
        EXPECT_EQ(edit->Text().std(), expected) << "after " << static_cast<int>(c.typed);
    }
    // The handler saw all seven characters, including the four it dropped.
    EXPECT_EQ(seen.size(), std::size(cases));

    // A handler may also put another character in place of the typed one.
    edit->OnKeyPress = [](TObject*, wchar_t& key) {
        // Replacing 'a' makes "ab" arrive as "あb".
        if (key == L'a') key = L'あ';
    };
    edit->SetText(L"");
    Type(edit, L"ab");
    EXPECT_EQ(edit->Text(), L"あb");
}

// The limit is passed to the window, so the edit itself refuses characters beyond it.
TEST_F(EditTest, MaxLengthLimitsTypingAndZeroLiftsTheLimit) {
    auto* edit = Make<TEdit>(10, 10, 100, 20);
    edit->SetMaxLength(3);
    // With a limit of 3, the fourth character of "1234" is refused.
    Type(edit, L"1234");
    EXPECT_EQ(edit->Text(), L"123");
    // The window reports the same limit, 3.
    EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 3);
    edit->SetMaxLength(0);
    Type(edit, L"45");
    EXPECT_EQ(edit->Text(), L"12345");
    // After zero the system's own large limit applies, so only a lower bound is checked, not an
    // exact value.
    EXPECT_GT(SendMessageW(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 1000);

    // Set before the window exists, the limit reaches the window made later.
    auto* later = new TEdit(form);
    later->SetMaxLength(2);
    later->SetParent(form);
    // Typing "999" into the limit of 2 leaves "99".
    Type(later, L"999");
    EXPECT_EQ(later->Text(), L"99");
}

// The edit's colour is answered by the form, its parent, for both messages an edit window may
// send.
TEST_F(EditTest, ColourReachesTheWindowThroughBothColourMessages) {
    auto* edit = Make<TEdit>(10, 10, 100, 20);
    HDC dc = CreateCompatibleDC(nullptr);
    // Sends the colour message to the form with the edit's window as LPARAM, as the edit window
    // does before painting.
    auto ask = [&](UINT msg) {
        return reinterpret_cast<HBRUSH>(SendMessageW(form->WindowHandle(), msg, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(edit->WindowHandle())));
    };
    EXPECT_EQ(edit->Color(), clWindow);
    // An enabled edit asks with WM_CTLCOLOREDIT; the default clWindow maps to the system's window
    // colour.
    EXPECT_EQ(BrushColor(ask(WM_CTLCOLOREDIT)), GetSysColor(COLOR_WINDOW));

    // Disabled (and read-only) edits ask with WM_CTLCOLORSTATIC.
    edit->SetEnabled(false);
    edit->SetColor(clBtnFace);
    EXPECT_EQ(BrushColor(ask(WM_CTLCOLORSTATIC)), GetSysColor(COLOR_BTNFACE));
    // The handler also sets the DC's background colour, so text cells are painted in the same
    // colour as the brush.
    EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_BTNFACE));

    // A colour of the control's own reaches the same disabled-state message.
    edit->SetColor(clYellow);
    EXPECT_EQ(BrushColor(ask(WM_CTLCOLORSTATIC)), static_cast<COLORREF>(clYellow));
    DeleteDC(dc);

    // And the window really paints with it.
    edit->SetText(L"");
    // Empty text and a fresh paint mean the pixel sampled at (50, 8), inside the 100 by 20 edit,
    // shows only the background.
    edit->Invalidate();
    EXPECT_EQ(PaintedPixel(edit->WindowHandle(), 50, 8), static_cast<COLORREF>(clYellow));
}

// imDisable must leave the window without an input context, and keep it so through re-creation.
TEST_F(EditTest, ImeModeDisableTakesTheInputContextAway) {
    auto* edit = Make<TEdit>(10, 10, 100, 20);
    edit->SetImeMode(imDisable);
    // A null context means no input method can compose text into this window.
    EXPECT_EQ(ImmGetContext(edit->Handle()), nullptr);
    // Recreating the window keeps it off.
    edit->SetAlignment(taRightJustify);
    // The re-created window must again have no context.
    EXPECT_EQ(ImmGetContext(edit->Handle()), nullptr);
    // ES_RIGHT shows the window really was rebuilt with the new alignment, so the null context
    // belongs to the new window.
    EXPECT_TRUE(Style(edit->Handle()) & ES_RIGHT);

    // Going back to imDontCare gives the window an input context again.
    edit->SetImeMode(imDontCare);
    HIMC imc = ImmGetContext(edit->Handle());
    EXPECT_NE(imc, nullptr);
    // The context obtained by ImmGetContext is released, only when one was returned.
    if (imc) ImmReleaseContext(edit->Handle(), imc);
}

// The text set before the window exists must reach it, and only later changes count.
TEST_F(EditTest, OnChangeFollowsTheTextButNotTheWindowsCreation) {
    auto* edit = new TEdit(form);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText(L"120");
    // Parenting creates the window with "120"; the baseline is taken afterwards, so the count
    // checks only the changes that follow.
    edit->SetParent(form);
    ASSERT_TRUE(edit->HandleAllocated());
    EXPECT_EQ(WindowText(edit->WindowHandle()), L"120");
    const int atStart = changes;
    // One typed character is one change.
    Type(edit, L"5");
    EXPECT_EQ(changes, atStart + 1);
    // Setting a different text from code also counts, bringing the total to atStart + 2.
    edit->SetText(L"2");
    EXPECT_EQ(changes, atStart + 2);
    edit->SetText(L"2");  // no change, no event
    EXPECT_EQ(changes, atStart + 2);
}

// Checks the styles an edit window carries and the selection calls, with text of non-ASCII
// characters.
TEST_F(EditTest, WindowHasTheEditLookAndSelectionWorks) {
    auto* edit = Make<TEdit>(10, 10, 120, 20);
    HWND h = edit->Handle();
    EXPECT_TRUE(Style(h) & ES_AUTOHSCROLL);
    EXPECT_TRUE(Style(h) & WS_TABSTOP);
    EXPECT_TRUE(ExStyle(h) & WS_EX_CLIENTEDGE);
    edit->SetText(L"プロセス名");
    EXPECT_EQ(WindowText(h), L"プロセス名");
    edit->SelectAll();
    EXPECT_EQ(edit->SelStart(), 0);
    // Each of the five katakana is one UTF-16 unit, so a full selection has length 5.
    EXPECT_EQ(edit->SelLength(), 5);
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    // Start 1 and length 2 pick the second and third characters.
    EXPECT_EQ(edit->SelText(), L"ロセ");
    // Replacing the selection with "X" turns five characters into four.
    edit->SetSelText(L"X");
    EXPECT_EQ(edit->Text(), L"プXス名");

    edit->SetReadOnly(true);
    EXPECT_TRUE(Style(h) & ES_READONLY);
    // Focus can only go to a visible window, so the form is shown first; a read-only edit can
    // still be focused.
    ShowForm();
    edit->SetFocus();
    EXPECT_TRUE(edit->Focused());
}

// ---------------------------------------------------------------------------------------
// Memo

using MemoTest = HostForm;

// Lines and Text must stay one value: each change through one shows in the other.
TEST_F(MemoTest, LinesAndTextAreOneValue) {
    auto* memo = Make<TMemo>(10, 10, 200, 80);
    // A bare "\n" is stored as "\r\n", and the trailing line break adds no empty third line, so
    // Count is 2.
    memo->SetText(L"一行目\n二行目\r\n");
    EXPECT_EQ(memo->Text(), L"一行目\r\n二行目\r\n");
    ASSERT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Get(1), L"二行目");
    // Add appends after the last break and leaves no break after the new line.
    memo->Lines()->Add(L"三");
    EXPECT_EQ(memo->Text(), L"一行目\r\n二行目\r\n三");
    memo->Lines()->Delete(0);
    EXPECT_EQ(memo->Lines()->Get(0), L"二行目");
    EXPECT_TRUE(Style(memo->Handle()) & ES_MULTILINE);
    EXPECT_FALSE(Style(memo->Handle()) & ES_AUTOHSCROLL);  // word wrap

    // Without WantReturns and WordWrap (how single-line edits of the control set use it).
    memo->SetWantReturns(false);
    memo->SetWordWrap(false);
    // With WantReturns off, the window no longer has ES_WANTRETURN.
    EXPECT_FALSE(Style(memo->Handle()) & ES_WANTRETURN);
    // Without word wrap, the memo scrolls sideways, so ES_AUTOHSCROLL comes back.
    EXPECT_TRUE(Style(memo->Handle()) & ES_AUTOHSCROLL);
    memo->SetText(L"");
    // With WantReturns off, the '\r' sent as a character is not inserted: "a\rb" leaves "ab".
    Type(memo, L"a\rb");
    EXPECT_EQ(memo->Text(), L"ab");
    // Without DLGC_WANTALLKEYS, dialog navigation keeps Enter instead of handing it to the memo.
    EXPECT_FALSE(SendMessageW(memo->Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
}

// Escape in a memo closes nothing, wherever the memo stands: without a Cancel button the
// memo's own key events see it, with one the button is clicked once.
TEST_F(MemoTest, EscapeClosesNothingAndReachesTheCancelButtonWhenThereIsOne) {
    struct Case {
        const char* Name;
        // Index into parents below: 0 the form, 1 the group box, 2 the panel.
        int Parent;  // 0 the form, 1 a group box, 2 a panel
        bool WantReturns;
    };
    const Case cases[] = {
        {"on the form", 0, true},
        {"on a group box", 1, true},
        {"on a panel, without WantReturns", 2, false},
    };
    // The box and the panel sit beside the memos' area, and the Cancel button below both, all on
    // one form.
    auto* box = Make<TGroupBox>(220, 10, 200, 120);
    auto* panel = Make<TPanel>(220, 140, 200, 120);
    auto* cancel = Make<TButton>(10, 300, 75, 25);
    int cancels = 0;
    cancel->OnClick = [&](TObject*) { ++cancels; };
    ShowForm();
    SetForegroundWindow(form->WindowHandle());
    // Window handles taken once, so the checks after Escape can tell that no window was destroyed.
    const HWND windows[] = {form->WindowHandle(), box->Handle(), panel->Handle(), cancel->Handle()};
    // Each case makes a fresh memo and deletes it at the end, so its handlers and text do not
    // carry over to the next parent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWinControl* parents[] = {form, box, panel};
        auto* memo = Make<TMemo>(10, 20, 150, 60, parents[c.Parent]);
        memo->SetWantReturns(c.WantReturns);
        memo->SetText(L"一行目\r\n二行目");
        std::vector<WORD> downs;
        std::wstring typed;
        // Key-down and key-press records show whether Escape reached the memo's own events.
        memo->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
        memo->OnKeyPress = [&](TObject*, wchar_t& key) { typed += key; };
        memo->SetFocus();
        Pump();

        // With no Cancel button, Escape must reach the memo: one key-down of VK_ESCAPE and the
        // character 0x1B, with the text unchanged.
        cancel->SetCancel(false);
        keyinput::Press(VK_ESCAPE);
        Pump();
        EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
        for (HWND h : windows) EXPECT_TRUE(IsWindow(h));
        EXPECT_TRUE(IsWindow(memo->WindowHandle()));
        EXPECT_EQ(memo->Text(), L"一行目\r\n二行目");
        EXPECT_EQ(downs, std::vector<WORD>{VK_ESCAPE});
        EXPECT_EQ(typed, L"\x1b");
        EXPECT_EQ(cancels, 0);

        // With a Cancel button, Escape clicks it once and the memo receives no character.
        cancel->SetCancel(true);
        typed.clear();
        keyinput::Press(VK_ESCAPE);
        Pump();
        EXPECT_EQ(cancels, 1);
        EXPECT_EQ(typed, L"");
        EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
        EXPECT_EQ(memo->Text(), L"一行目\r\n二行目");
        // Reset, so the next case counts its own click from 0.
        cancels = 0;
        delete memo;
    }
}

// With WantTabs, Tab types a tab into the memo and the focus stays; Ctrl+Tab keeps its
// meaning, the next control, or the next tab of the tab control the memo sits on. Without
// it, Tab moves on.
TEST_F(MemoTest, WantTabsTypesTabAndCtrlTabMovesOnOrTurnsTheTabs) {
    auto* memo = Make<TMemo>(10, 20, 150, 60);
    auto* next = Make<TEdit>(10, 100, 150, 21);
    ShowForm();
    SetForegroundWindow(form->WindowHandle());
    TTabControl* tabs = nullptr;
    struct Case {
        const char* Name;
        bool WantTabs, Ctrl;
        // nullptr means the focus must stay on the memo being checked.
        TWinControl* FocusAfter;  // nullptr: the memo itself
        const wchar_t* Text;
        // Only compared once a tab control exists, in the second round.
        int TabIndex;  // of the tab control, in the second round
    };
    // Each case resets the tab control to its first tab, sets WantTabs and the text "ab", and puts
    // the caret at 1 so a typed tab lands between 'a' and 'b'.
    const auto check = [&](TMemo* m, const Case& c) {
        SCOPED_TRACE(c.Name);
        if (tabs) tabs->SetTabIndex(0);
        m->SetWantTabs(c.WantTabs);
        m->SetText(L"ab");
        m->SetFocus();
        Pump();
        SendMessageW(m->Handle(), EM_SETSEL, 1, 1);
        EXPECT_TRUE(keyinput::Press(VK_TAB, false, c.Ctrl));
        // The focus after the key tells whether Tab was typed into the memo or moved on.
        EXPECT_EQ(keyinput::FocusedControl(), c.FocusAfter ? c.FocusAfter : m);
        EXPECT_EQ(m->Text(), c.Text);
        if (tabs) {
            EXPECT_EQ(tabs->TabIndex(), c.TabIndex);
        }
    };
    // First round, before any tab control exists: tabs is null, so TabIndex is not checked.
    for (const Case& c : {Case{"Tab without WantTabs", false, false, next, L"ab", 0},
                          Case{"Tab with WantTabs", true, false, nullptr, L"a\tb", 0},
                          Case{"Ctrl+Tab with WantTabs", true, true, next, L"ab", 0}})
        check(memo, c);
    // The tab control is created only after the first round, so those cases ran without one.
    tabs = Make<TTabControl>(220, 10, 300, 200);
    tabs->Tabs()->SetStrings({L"A", L"B"});
    auto* onTabs = Make<TMemo>(10, 40, 150, 60, tabs);
    Pump();
    // On the tab control, Ctrl+Tab keeps the focus in the memo and turns from tab 0 to tab 1,
    // leaving the text "ab".
    for (const Case& c : {Case{"Tab with WantTabs on a tab control", true, false, nullptr, L"a\tb", 0},
                          Case{"Ctrl+Tab with WantTabs on a tab control", true, true, nullptr, L"ab", 1}})
        check(onTabs, c);
}

// ---------------------------------------------------------------------------------------
// Label

using LabelTest = HostForm;

// With AutoSize, the label's size must equal the caption measured with the label's own font.
TEST_F(LabelTest, AutoSizeMeasuresTheCaptionWithItsFont) {
    // The 10 by 10 size given here is replaced by the measured size.
    auto* label = Make<TLabel>(44, 20, 10, 10);
    label->Font()->SetName(L"MS UI Gothic");
    label->Font()->SetHeight(-12);
    label->SetCaption(L"シャットダウン指定時刻：");
    // Measures the same caption with DT_CALCRECT on a screen DC holding the label's font; from the
    // origin, r.right and r.bottom are the width and height.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, label->Font()->Handle());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, L"シャットダウン指定時刻：", -1, &r, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(label->Width(), r.right);
    EXPECT_EQ(label->Height(), r.bottom);
    // A left-aligned label grows to the right, so its left edge stays at 44.
    EXPECT_EQ(label->Left(), 44);

    // An empty caption keeps one line of height; a longer one widens the label.
    label->SetCaption(L"");
    // An empty caption keeps the height of one line.
    EXPECT_EQ(label->Height(), r.bottom);
    const int emptyWidth = label->Width();
    label->SetCaption(L"㍉秒");
    EXPECT_GT(label->Width(), emptyWidth);

    // Right-aligned: the right edge stays.
    label->SetAlignment(taRightJustify);
    // The right edge before the longer caption; a right-aligned label must grow to the left so
    // this stays the same.
    const int right = label->Left() + label->Width();
    label->SetCaption(L"ずっと長いキャプション");
    EXPECT_EQ(label->Left() + label->Width(), right);

    // Without AutoSize the bounds are the caller's.
    label->SetAutoSize(false);
    // With AutoSize off, these bounds stay through the caption change that follows.
    label->SetBounds(0, 12, 300, 12);
    label->SetCaption(L"9秒後にシャットダウンを実行します");
    EXPECT_EQ(label->Width(), 300);
    EXPECT_EQ(label->Height(), 12);
}

// Samples the panel's painted pixels inside the label's area to see the label's background and
// text.
TEST_F(LabelTest, PaintsItsBackgroundUnlessTransparentAndItsText) {
    auto* panel = Make<TPanel>(0, 0, 300, 100);
    // No bevel, so the sampled point shows the panel's client colour and not a bevel edge.
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clBlue);
    auto* label = Make<TLabel>(10, 10, 100, 30, panel);
    label->SetAutoSize(false);
    // The label covers panel x 10 to 110 and y 10 to 40, so the sample at (50, 20) lies inside it.
    label->SetBounds(10, 10, 100, 30);
    // An empty caption leaves only background at the sampled point.
    label->SetCaption(L"");
    // ParentColor: the panel's blue.
    EXPECT_EQ(PaintedPixel(panel->Handle(), 50, 20), static_cast<COLORREF>(clBlue));
    label->SetColor(clRed);
    EXPECT_EQ(PaintedPixel(panel->Handle(), 50, 20), static_cast<COLORREF>(clRed));
    // Transparent: the label paints no background, so the panel's blue shows through again.
    label->SetTransparent(true);
    EXPECT_EQ(PaintedPixel(panel->Handle(), 50, 20), static_cast<COLORREF>(clBlue));

    // A caption of full blocks in black: some pixel of the text is black.
    label->SetTransparent(false);
    label->Font()->SetColor(clBlack);
    label->SetCaption(L"■■■■");
    bool black = false;
    // Scans panel x 10 to 59 and y 10 to 29, where a left-aligned caption starts, and stops at the
    // first black pixel, 0 in COLORREF.
    for (int x = 10; x < 60 && !black; ++x)
        for (int y = 10; y < 30 && !black; ++y) black = PaintedPixel(panel->Handle(), x, y) == 0;
    EXPECT_TRUE(black);
}

// ---------------------------------------------------------------------------------------
// Buttons

using ButtonTest = HostForm;

// A click runs OnClick once and, when the button has a ModalResult, sets the form's before the
// handler runs.
TEST_F(ButtonTest, ClickRunsOnClickOnceAndHandsTheModalResultToTheForm) {
    auto* button = Make<TButton>(50, 32, 200, 25);
    button->SetCaption(L"処理を中止する");
    int clicks = 0;
    // -1 is a value no click writes, so the check at the end shows the handler really ran after
    // the result was set.
    TModalResult resultInHandler = -1;
    button->OnClick = [&](TObject*) {
        ++clicks;
        resultInHandler = form->ModalResult();
    };
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->ModalResult(), mrNone);  // ModalResult 0 leaves the form's alone

    // From now on each click also sets the form's ModalResult to mrOk.
    button->SetModalResult(mrOk);
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(resultInHandler, mrOk);  // set before the handler runs
    EXPECT_EQ(WindowText(button->Handle()), L"処理を中止する");
}

// The Default and Cancel buttons register with the form, which routes Enter and Escape to them.
TEST_F(ButtonTest, DefaultAndCancelButtonsAnswerEnterAndEsc) {
    auto* edit = Make<TEdit>(10, 10, 100, 20);
    auto* ok = Make<TBitBtn>(144, 304, 75, 25);
    auto* cancel = Make<TBitBtn>(228, 304, 75, 25);
    ok->SetCaption(L"選択");
    ok->SetDefault(true);
    cancel->SetCaption(L"ｷｬﾝｾﾙ");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    EXPECT_EQ(form->DefaultButton(), ok);
    EXPECT_EQ(form->CancelButton(), cancel);
    // The default button's window gets the BS_DEFPUSHBUTTON type in its low four style bits, and
    // the Cancel button keeps a plain push button.
    EXPECT_EQ(Style(ok->Handle()) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(Style(cancel->Handle()) & 0x0F, BS_PUSHBUTTON);

    ShowForm();
    edit->SetFocus();
    // Builds the key-down message aimed at the focused edit and hands it to the form's
    // PreTranslateMessage, the step before dispatch; true means the form handled the key.
    auto press = [&](WORD key) {
        MSG msg{edit->WindowHandle(), WM_KEYDOWN, key, 1, 0, {}};
        return form->PreTranslateMessage(msg);
    };
    EXPECT_TRUE(press(VK_RETURN));
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 0);
    EXPECT_TRUE(press(VK_ESCAPE));
    EXPECT_EQ(cancelClicks, 1);
    // The Cancel button's click hands mrCancel to the form.
    EXPECT_EQ(form->ModalResult(), mrCancel);

    // Giving up the role unregisters the button.
    ok->SetDefault(false);
    EXPECT_EQ(form->DefaultButton(), nullptr);
    // The window loses BS_DEFPUSHBUTTON along with the role.
    EXPECT_EQ(Style(ok->Handle()) & 0x0F, BS_PUSHBUTTON);
}

// A Kind presets ModalResult, the Default or Cancel role and the caption in one call.
TEST_F(ButtonTest, BitBtnKindPresetsResultAndRoles) {
    auto* ok = Make<TBitBtn>(10, 10, 75, 25);
    ok->SetKind(bkOK);
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->Caption(), L"OK");
    auto* cancel = Make<TBitBtn>(100, 10, 75, 25);
    cancel->SetKind(bkCancel);
    EXPECT_TRUE(cancel->Cancel());
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    // bkCancel also registers the button as the form's Cancel button.
    EXPECT_EQ(form->CancelButton(), cancel);

    // A glyph strip of two pictures is copied; the button window shows the first.
    TBitmap strip;
    // 32 by 16 with NumGlyphs 2 is two 16 by 16 pictures; the red pixel at x 20 lies in the
    // second.
    strip.SetSize(32, 16);
    strip.Canvas()->SetPixel(20, 3, clRed);
    ok->SetNumGlyphs(2);
    ok->SetGlyph(&strip);
    // The glyph keeps the whole strip, 32 wide, and its pixels.
    EXPECT_EQ(ok->Glyph()->Width(), 32);
    EXPECT_EQ(ok->Glyph()->Canvas()->Pixel(20, 3), clRed);
    BUTTON_IMAGELIST bil{};
    // Button image lists come with common controls 6 (the program's manifest asks for it).
    if (SendMessageW(ok->Handle(), BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&bil))) {
        ASSERT_NE(bil.himl, nullptr);
        int cx = 0, cy = 0;
        ImageList_GetIconSize(bil.himl, &cx, &cy);
        // The window's image list holds pictures one strip part wide, 16 by 16.
        EXPECT_EQ(cx, 16);
        EXPECT_EQ(cy, 16);
    }
}

// Buttons of one group index stay down one at a time; AllowAllUp is shared by the group.
TEST_F(ButtonTest, SpeedButtonsOfAGroupStayDownOneAtATime) {
    auto* panel = Make<TPanel>(0, 0, 200, 40);
    auto* a = Make<TSpeedButton>(4, 4, 23, 22, panel);
    auto* b = Make<TSpeedButton>(30, 4, 23, 22, panel);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    a->SetDown(true);
    int aClicks = 0, bClicks = 0;
    a->OnClick = [&](TObject*) { ++aClicks; };
    b->OnClick = [&](TObject*) { ++bClicks; };
    // Sends a press and a release at the same point of the panel; the speed buttons are found
    // there by their bounds.
    auto click = [&](int x, int y) {
        SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    // (40, 10) lies inside b, which spans x 30 to 53 and y 4 to 26.
    click(40, 10);  // on b
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(bClicks, 1);
    click(40, 10);  // the last one down stays down, but it is still a click
    EXPECT_TRUE(b->Down());
    EXPECT_EQ(bClicks, 2);
    b->SetAllowAllUp(true);  // shared by the group
    EXPECT_TRUE(a->AllowAllUp());
    // With AllowAllUp, clicking b while it is down raises it, leaving none down.
    click(40, 10);
    EXPECT_FALSE(b->Down());
    EXPECT_EQ(aClicks, 0);
    // A press that ends outside the button is no click.
    SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // The press at (10, 10) is on a, but the release at (150, 30) is on neither button.
    SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(150, 30));
    EXPECT_EQ(aClicks, 0);
    EXPECT_FALSE(a->Down());
}

// ---------------------------------------------------------------------------------------
// Group box and combo box

using GroupBoxTest = HostForm;

// The group box is a system BS_GROUPBOX window that is the parent of the edit's window.
TEST_F(GroupBoxTest, IsASystemGroupBoxThatHoldsControls) {
    auto* group = Make<TGroupBox>(4, 139, 270, 61);
    group->SetCaption(L" 残り時間設定 ");
    auto* edit = Make<TEdit>(8, 16, 33, 20, group);
    HWND h = group->Handle();
    EXPECT_EQ(Style(h) & 0x0F, BS_GROUPBOX);
    // WS_EX_CONTROLPARENT lets dialog navigation move into the box's children.
    EXPECT_TRUE(ExStyle(h) & WS_EX_CONTROLPARENT);
    EXPECT_EQ(GetParent(edit->Handle()), h);
    EXPECT_EQ(WindowText(h), L" 残り時間設定 ");
    // Commands of its children still reach them.
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    // The edit's change notification goes to the group box's window, its parent, yet OnChange
    // still runs: one change for "1".
    Type(edit, L"1");
    EXPECT_EQ(changes, 1);
}

using ComboBoxTest = HostForm;

// Setting ItemIndex from code runs no OnChange; a user's choice, told to the parent by
// CBN_SELCHANGE, does.
TEST_F(ComboBoxTest, ItemIndexFromCodeIsQuietAndAUserChoiceRunsOnChange) {
    auto* combo = Make<TComboBox>(10, 10, 150, 21);
    // Assigning the strings fills the combo's window, which the count of 3 confirms.
    combo->Items()->SetStrings({L"シャットダウン", L"再起動", L"スリーブ状態"});
    int changes = 0;
    UnicodeString textInHandler;
    combo->OnChange = [&](TObject*) {
        ++changes;
        textInHandler = combo->Text();
    };
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETCOUNT, 0, 0), 3);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), L"再起動");
    EXPECT_EQ(changes, 0);

    // The user picks the third item: the list changes, then the parent hears of it.
    SendMessageW(combo->Handle(), CB_SETCURSEL, 2, 0);
    // The notification arrives after the selection has changed, so the handler reads the third
    // item's text.
    SendCommand(combo, CBN_SELCHANGE);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(textInHandler, L"スリーブ状態");
    EXPECT_EQ(combo->ItemIndex(), 2);

    // Adding an item keeps the selection at 2, and the window's count becomes 4.
    combo->Items()->Add(L"休止状態");
    EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(combo->ItemIndex(), 2);
}

TEST_F(ComboBoxTest, DropDownListTextSelectsTheItemAndTypingReachesOnKeyPress) {
    auto* list = Make<TComboBox>(10, 10, 150, 21);
    list->SetStyle(csDropDownList);
    list->Items()->SetStrings({L"a", L"b"});
    // In a drop-down list, setting the text picks the matching item, "b" at index 1.
    list->SetText(L"b");
    EXPECT_EQ(list->ItemIndex(), 1);
    // 0x03 masks the combo-type bits of the style.
    EXPECT_EQ(Style(list->Handle()) & 0x03, CBS_DROPDOWNLIST);

    auto* combo = Make<TComboBox>(10, 40, 150, 21);
    combo->OnKeyPress = [](TObject*, wchar_t& key) {
        if (key == L'x') key = 0;
    };
    // GetComboBoxInfo gives the edit inside the combo; characters sent to it still pass through
    // the combo's OnKeyPress.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(combo->Handle(), &info));
    // 'x' is dropped by the handler, so "axb" leaves "ab".
    for (wchar_t ch : std::wstring(L"axb")) SendMessageW(info.hwndItem, WM_CHAR, ch, 1);
    EXPECT_EQ(combo->Text(), L"ab");
}

// ---------------------------------------------------------------------------------------
// A form file with the standard controls, as the program's windows are written.

namespace {

// The form in the library's text format: nested object blocks with their properties, event names
// bound through DefineBindings, and properties not listed keeping their defaults, such as Timer's
// Interval and ModeRGroup's ItemIndex.
const char* const kSettingsForm = R"(object SettingsForm: TSettingsForm
  Caption = 'Dusklatch'
  ClientWidth = 658
  ClientHeight = 361
  Font.Charset = SHIFTJIS_CHARSET
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  object TabControl: TTabControl
    Left = 8
    Top = 8
    Width = 637
    Height = 300
    Font.Charset = SHIFTJIS_CHARSET
    Font.Color = clBlack
    Font.Height = -12
    Font.Name = 'ＭＳ Ｐゴシック'
    ParentFont = False
    TabOrder = 3
    Tabs.Strings = (
      '設定(1)'
      '設定(2)'
      '設定(3)'
      '設定(4)'
      '設定(5)')
    TabIndex = 0
    OnChange = TabControlChange
    OnChanging = TabControlChanging
    object Panel1: TPanel
      Left = 4
      Top = 24
      Width = 629
      Height = 272
      Align = alClient
      BevelOuter = bvNone
      TabOrder = 0
      object ModeRGroup: TRadioGroup
        Left = 4
        Top = 4
        Width = 270
        Height = 108
        Caption = ' 動作モード '
        Items.Strings = (
          'シャットダウン'
          '再起動'
          'スリーブ状態'
          '休止状態'
          '指定プロセス終了'
          'シャットダウン・シミュレーション')
        TabOrder = 0
        OnClick = ModeRGroupClick
      end
      object TimeCBox: TCheckBox
        Left = 4
        Top = 119
        Width = 229
        Height = 17
        Caption = '指定時間経過で動作モード実行'
        TabOrder = 1
        OnClick = BoxClick
      end
      object TimeGBox: TGroupBox
        Left = 4
        Top = 139
        Width = 270
        Height = 61
        Caption = ' 残り時間設定 '
        TabOrder = 2
        object Label2: TLabel
          Left = 44
          Top = 20
          Caption = '時間'
        end
        object HourEdit: TEdit
          Left = 8
          Top = 16
          Width = 33
          Height = 20
          ImeMode = imDisable
          MaxLength = 3
          TabOrder = 0
          Text = '1'
          OnKeyPress = HourEditKeyPress
        end
      end
      object ProcessCBox: TCheckBox
        Left = 292
        Top = 4
        Width = 260
        Height = 17
        Caption = '指定プロセス休止または消滅で動作モード実行'
        Checked = True
        TabOrder = 3
        OnClick = BoxClick
      end
      object ProcessListBox: TListView
        Left = 292
        Top = 27
        Width = 281
        Height = 150
        Columns = <
          item
            Caption = 'イメージ名'
            Width = 250
          end>
        ColumnClick = False
        ReadOnly = True
        RowSelect = True
        SmallImages = ImageList
        TabOrder = 4
        ViewStyle = vsReport
      end
    end
  end
  object CloseBtn: TBitBtn
    Left = 566
    Top = 320
    Width = 75
    Height = 25
    Caption = '終了'
    TabOrder = 0
  end
  object SetBtn: TBitBtn
    Left = 485
    Top = 320
    Width = 75
    Height = 25
    Caption = '実行'
    Default = True
    TabOrder = 1
  end
  object CheckStopBtn: TBitBtn
    Left = 369
    Top = 320
    Width = 75
    Height = 25
    Caption = '監視中止'
    TabOrder = 2
    Visible = False
  end
  object Shape1: TShape
    Left = 4
    Top = 312
    Width = 449
    Height = 1
  end
  object Image2: TImage
    Left = 8
    Top = 320
    Width = 32
    Height = 32
    AutoSize = True
  end
  object Timer: TTimer
    Enabled = False
    OnTimer = TimerTimer
  end
  object VisibleTimer: TTimer
    Enabled = False
    Interval = 500
  end
  object ImageList: TImageList
  end
end
)";

// A form class whose fields and handlers are filled from the form text through its bindings;
// events records the handlers that ran, in order.
class TSettingsForm : public TForm {
    VCL_CLASS(TSettingsForm, TForm)
public:
    // The text defaults to the form above, so the same class can read back text it wrote.
    explicit TSettingsForm(TComponent* owner, const std::string& text = kSettingsForm) : TForm(owner) {
        ReadFormText(text);
        // Creating the window at once lets the tests read window handles and styles straight after
        // construction.
        HandleNeeded();  // the tests drive the form's window from the start
    }
    // Each field stays null until the reader finds an object of the bound name.
    TTabControl* TabControl = nullptr;
    TPanel* Panel1 = nullptr;
    TRadioGroup* ModeRGroup = nullptr;
    TCheckBox* TimeCBox = nullptr;
    TGroupBox* TimeGBox = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* HourEdit = nullptr;
    TCheckBox* ProcessCBox = nullptr;
    TListView* ProcessListBox = nullptr;
    TBitBtn* CloseBtn = nullptr;
    TBitBtn* SetBtn = nullptr;
    TBitBtn* CheckStopBtn = nullptr;
    TShape* Shape1 = nullptr;
    TImage* Image2 = nullptr;
    TTimer* Timer = nullptr;
    TTimer* VisibleTimer = nullptr;
    TImageList* ImageList = nullptr;
    std::vector<std::wstring> events;

    // Binds each field and handler by the name the form text uses; an object or event name with no
    // binding here has nothing to fill.
    void DefineBindings(TStreamBindings& b) override {
        b.Field(L"TabControl", TabControl);
        b.Field(L"Panel1", Panel1);
        b.Field(L"ModeRGroup", ModeRGroup);
        b.Field(L"TimeCBox", TimeCBox);
        b.Field(L"TimeGBox", TimeGBox);
        b.Field(L"Label2", Label2);
        b.Field(L"HourEdit", HourEdit);
        b.Field(L"ProcessCBox", ProcessCBox);
        b.Field(L"ProcessListBox", ProcessListBox);
        b.Field(L"CloseBtn", CloseBtn);
        b.Field(L"SetBtn", SetBtn);
        b.Field(L"CheckStopBtn", CheckStopBtn);
        b.Field(L"Shape1", Shape1);
        b.Field(L"Image2", Image2);
        b.Field(L"Timer", Timer);
        b.Field(L"VisibleTimer", VisibleTimer);
        b.Field(L"ImageList", ImageList);
        b.Method(L"TabControlChange", this, &TSettingsForm::TabControlChange);
        b.Method(L"TabControlChanging", this, &TSettingsForm::TabControlChanging);
        b.Method(L"ModeRGroupClick", this, &TSettingsForm::ModeRGroupClick);
        b.Method(L"BoxClick", this, &TSettingsForm::BoxClick);
        b.Method(L"HourEditKeyPress", this, &TSettingsForm::HourEditKeyPress);
        b.Method(L"TimerTimer", this, &TSettingsForm::TimerTimer);
    }
    void TabControlChange(TObject*) { events.push_back(L"change"); }
    void TabControlChanging(TObject*, bool&) { events.push_back(L"changing"); }
    void ModeRGroupClick(TObject*) { events.push_back(L"mode"); }
    // Both check boxes share this handler; the sender's Name tells them apart in events.
    void BoxClick(TObject* sender) { events.push_back(L"box:" + static_cast<TComponent*>(sender)->Name().std()); }
    void HourEditKeyPress(TObject*, wchar_t& key) {
        // The same digit filter as in the edit test, except that Enter is not dropped.
        if (key >= 32 && (key < L'0' || key > L'9')) key = 0;
    }
    void TimerTimer(TObject*) { events.push_back(L"timer"); }
};

// Defines the class information the VCL_CLASS declaration requires, naming the class and TForm as
// its base.
const TClassInfo& TSettingsForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TSettingsForm, TForm>(L"TSettingsForm", {});
    return info;
}

// Walks GW_CHILD and then GW_HWNDNEXT, which lists the children from the top of the Z order down.
std::vector<HWND> ChildrenInZOrder(HWND parent) {
    std::vector<HWND> list;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) list.push_back(h);
    return list;
}

}  // namespace

TEST(StandardFormFile, LoadsEveryControlWithItsSettingsAndRunsNoHandler) {
    TSettingsForm form(nullptr);
    EXPECT_TRUE(form.events.empty());  // nothing ran while reading

    EXPECT_EQ(form.TabControl->Tabs()->Count(), 5);
    EXPECT_EQ(form.TabControl->TabIndex(), 0);
    // The tab control's window holds the five tabs as well as the object.
    EXPECT_EQ(SendMessageW(form.TabControl->Handle(), TCM_GETITEMCOUNT, 0, 0), 5);
    EXPECT_FALSE(form.TabControl->ParentFont());
    EXPECT_EQ(form.TabControl->Font()->Color(), clBlack);
    // Panel1 is alClient on the tab control, so it fills exactly the area inside the tabs.
    EXPECT_EQ(form.Panel1->BoundsRect(), form.TabControl->DisplayRect());

    // The text gives no ItemIndex, so none of the six buttons is chosen: -1.
    EXPECT_EQ(form.ModeRGroup->ItemIndex(), -1);
    EXPECT_EQ(form.ModeRGroup->ButtonCount(), 6);
    EXPECT_FALSE(form.TimeCBox->Checked());
    EXPECT_TRUE(form.ProcessCBox->Checked());
    EXPECT_EQ(SendMessageW(form.ProcessCBox->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);

    HWND hour = form.HourEdit->Handle();
    EXPECT_EQ(WindowText(hour), L"1");
    EXPECT_EQ(SendMessageW(hour, EM_GETLIMITTEXT, 0, 0), 3);
    // ImeMode = imDisable from the text has taken the input context away.
    EXPECT_EQ(ImmGetContext(hour), nullptr);
    EXPECT_EQ(GetParent(hour), form.TimeGBox->Handle());
    // The caret goes after "1"; the bound HourEditKeyPress drops 'x' and keeps '2', so the text
    // becomes "12".
    form.HourEdit->SetSelStart(1);
    SendMessageW(hour, WM_CHAR, L'x', 1);
    SendMessageW(hour, WM_CHAR, L'2', 1);
    EXPECT_EQ(form.HourEdit->Text(), L"12");  // the bound key handler filtered

    EXPECT_EQ(form.Label2->Caption(), L"時間");
    EXPECT_GT(form.Label2->Width(), 0);
    EXPECT_LT(form.Label2->Width(), 65);  // measured, not the default width

    EXPECT_EQ(form.ProcessListBox->SmallImages(), form.ImageList);
    EXPECT_EQ(form.ProcessListBox->Columns()->Count(), 1);
    EXPECT_EQ(form.ProcessListBox->Columns()->Items(0)->Caption(), L"イメージ名");
    EXPECT_EQ(form.ProcessListBox->ViewStyle(), vsReport);

    EXPECT_EQ(form.DefaultButton(), form.SetBtn);
    EXPECT_FALSE(IsWindowVisible(form.CheckStopBtn->Handle()));
    EXPECT_FALSE(form.Timer->Enabled());
    EXPECT_FALSE(form.Timer->Running());
    // Interval is absent from the text, so Timer keeps the default of 1000.
    EXPECT_EQ(form.Timer->Interval(), 1000u);
    EXPECT_EQ(form.VisibleTimer->Interval(), 500u);

    // Tab order as the file says: the Z order of the windows.
    const std::vector<HWND> top = ChildrenInZOrder(form.WindowHandle());
    // Ordered by TabOrder 0 to 3, with the tab control last; shapes and images have no windows and
    // timers and image lists are not controls, so only these four are listed.
    const std::vector<HWND> expected = {form.CloseBtn->Handle(), form.SetBtn->Handle(), form.CheckStopBtn->Handle(),
                                        form.TabControl->Handle()};
    EXPECT_EQ(top, expected);
    const std::vector<HWND> inPanel = ChildrenInZOrder(form.Panel1->Handle());
    // Label2 sits in TimeGBox, so the panel's five windows are ModeRGroup to ProcessListBox, in
    // TabOrder.
    ASSERT_EQ(inPanel.size(), 5u);
    EXPECT_EQ(inPanel[0], form.ModeRGroup->Handle());
    EXPECT_EQ(inPanel[4], form.ProcessListBox->Handle());

    // After loading the handlers run as usual.
    form.ModeRGroup->SetItemIndex(9);
    form.TimeCBox->SetChecked(true);
    // Both handlers ran in the order of the calls, each once.
    EXPECT_EQ(form.events, (std::vector<std::wstring>{L"mode", L"box:TimeCBox"}));
}

// Writes the loaded form as text, then checks which values are written and that reading the text
// back gives the same form.
TEST(StandardFormFile, WhatIsWrittenReadsBackTheSame) {
    TSettingsForm form(nullptr);
    const std::string written = WriteComponentText(&form);
    // Stored values are written, defaults are not; edits store Text, not Caption.
    EXPECT_NE(written.find("MaxLength = 3"), std::string::npos);
    EXPECT_NE(written.find("ImeMode = imDisable"), std::string::npos);
    EXPECT_NE(written.find("Text = '1'"), std::string::npos);
    // An edit stores its text as Text only, so no Caption line with the same value is written.
    EXPECT_EQ(written.find("Caption = '1'"), std::string::npos);
    EXPECT_EQ(written.find("WordWrap"), std::string::npos);
    // Timer's Interval is the default and is not written, while VisibleTimer's 500 is.
    EXPECT_EQ(written.find("Interval = 1000"), std::string::npos);
    EXPECT_NE(written.find("Interval = 500"), std::string::npos);

    // Reads the written text into a second form; writing that one again must give the same text,
    // so nothing is lost or added in a round trip.
    TSettingsForm again(nullptr, written);
    EXPECT_EQ(WriteComponentText(&again), written);
    EXPECT_TRUE(again.ProcessCBox->Checked());
    // The last of the six radio items survives the round trip.
    EXPECT_EQ(again.ModeRGroup->Items()->Get(5), L"シャットダウン・シミュレーション");
}

// Scaling from 96 to 144 multiplies by 1.5, and the layout must still fit together afterwards.
TEST(StandardFormFile, ScaledForAnotherDpiTheLayoutStaysConsistent) {
    TSettingsForm form(nullptr);
    const int labelWidth = form.Label2->Width();
    // The tab control's left of 8 becomes 12, its width of 637 becomes 955.5, expected as 956, and
    // its height of 300 becomes 450; the font height goes from -12 to -18 and the column width
    // from 250 to 375.
    form.ScaleControl(144, 96);
    EXPECT_EQ(form.TabControl->BoundsRect(), Rect(12, 12, 12 + 956, 12 + 450));
    EXPECT_EQ(form.TabControl->Font()->Height(), -18);
    // The client-aligned panel follows the tab control's new display area.
    EXPECT_EQ(form.Panel1->BoundsRect(), form.TabControl->DisplayRect());
    EXPECT_EQ(form.ProcessListBox->Columns()->Items(0)->Width(), 375);
    // The label measured again with the larger font.
    EXPECT_GT(form.Label2->Width(), labelWidth);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, form.Label2->Font()->Handle());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, L"時間", -1, &r, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The new width matches a fresh DT_CALCRECT measure with the scaled font.
    EXPECT_EQ(form.Label2->Width(), r.right);
    // The radio buttons are laid out again inside the larger box.
    TRadioGroup* group = form.ModeRGroup;
    // Buttons(5) is the last of the six, and it must stay inside the scaled group.
    const TRadioButton* last = group->Buttons(5);
    EXPECT_LE(last->Top() + last->Height(), group->Height());
    // In the lower half, which shows the buttons were spread again over the larger box.
    EXPECT_GT(last->Top(), group->Height() / 2);
}

// Each class the library can create must be read from a form text by its name.
TEST(StandardFormFile, NamesEveryCreatableClassOfTheLibrary) {
    const char* const classes[] = {
        "TEdit",   "TMemo",       "TLabel",       "TButton", "TCheckBox",   "TRadioButton", "TGroupBox",
        "TComboBox", "TBitBtn",   "TSpeedButton", "TPanel",  "TRadioGroup", "TTimer",       "TImage",
        "TShape",  "TBevel",      "TTabControl",  "TListView", "TImageList", "TPopupMenu",  "TMainMenu",
    };
    // Builds one empty object per class, named C0 to C20 by index.
    std::string text = "object Form: TForm\n";
    for (size_t i = 0; i < std::size(classes); ++i)
        text += "  object C" + std::to_string(i) + ": " + classes[i] + "\n  end\n";
    // A menu holding an item checks that a component nested in a non-control is read too.
    text += "  object Bar: TMainMenu\n    object Item: TMenuItem\n    end\n  end\nend\n";
    TForm form(nullptr);
    try {
        // A read error becomes a test failure carrying the exception's message.
        form.ReadFormText(text);
    } catch (const Exception& e) {
        FAIL() << e.Message().ToUtf8();
    }
    for (size_t i = 0; i < std::size(classes); ++i) {
        // Each object is found by the name given in the text and must be of the class named there.
        TComponent* c = form.FindComponent(UnicodeString(L"C" + std::to_wstring(i)));
        ASSERT_NE(c, nullptr) << classes[i];
        EXPECT_EQ(c->ClassName().ToUtf8(), classes[i]);
    }
    ASSERT_NE(form.FindComponent(L"Item"), nullptr);
    EXPECT_EQ(form.FindComponent(L"Item")->ClassName(), L"TMenuItem");
}
