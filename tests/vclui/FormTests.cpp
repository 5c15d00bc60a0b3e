/*
 * Checks how a form read from its form text maps onto the Win32 windows it creates: hidden
 * creation with the file's bounds, frame styles from BorderStyle and BorderIcons, tab order as
 * z-order, control ids, the show, hide and close events, window state, window creation on demand,
 * and the caps on caption length and font height. Most tests build a TTestForm in the fixture,
 * which makes its windows at construction; the others build their own form with other text or with
 * the window deferred. Each test compares what the library reports with what the window system
 * reports for the same windows, and deletes the form and pumps messages at the end.
 */
#include "StdCtrls.h"
#include "TestForm.h"

using namespace uikit;

namespace {

struct FormTest : ::testing::Test {
    // This constructor makes the windows at once; the first test checks the handle right away.
    void SetUp() override { form = new TTestForm(nullptr); }
    void TearDown() override {
        delete form;
        Pump();
    }
    TTestForm* form = nullptr;
};

// Read from the window itself, so the tests see what the window system holds, not what the library
// stored.
LONG_PTR Style(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
LONG_PTR ExStyle(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }

}  // namespace

TEST_F(FormTest, TheWindowsAreHiddenWithTheFileBounds) {
    ASSERT_TRUE(form->HandleAllocated());
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
    EXPECT_FALSE(form->Visible());
    for (TWinControl* c : {static_cast<TWinControl*>(form->Panel1), static_cast<TWinControl*>(form->Edit1),
                           static_cast<TWinControl*>(form->OkBtn), static_cast<TWinControl*>(form->Group1)})
        ASSERT_TRUE(c->HandleAllocated()) << c->Name().ToUtf8();
    EXPECT_EQ(GetParent(form->Edit1->WindowHandle()), form->Panel1->WindowHandle());

    RECT r;
    GetWindowRect(form->OkBtn->WindowHandle(), &r);
    // Maps the screen rectangle, taken as two points, into the form's client coordinates, where
    // the file's Left and Top apply.
    MapWindowPoints(HWND_DESKTOP, form->WindowHandle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 160);
    EXPECT_EQ(r.right - r.left, 75);
    EXPECT_EQ(r.bottom - r.top, 25);
    // Right and bottom are left plus width and top plus height: 200 + 75 = 275, 160 + 25 = 185.
    EXPECT_EQ(form->OkBtn->BoundsRect(), Rect(200, 160, 275, 185));

    wchar_t text[64] = {};
    GetWindowTextW(form->WindowHandle(), text, 64);
    EXPECT_STREQ(text, L"Engine test");
    GetWindowTextW(form->OkBtn->WindowHandle(), text, 64);
    EXPECT_STREQ(text, L"OK");
}

TEST_F(FormTest, SingleBorderFormHasTheFileClientSizeAndOnlyTheAskedIcons) {
    RECT cr;
    GetClientRect(form->WindowHandle(), &cr);
    // The client area matches the file's 300 by 200 even though the framed window is larger.
    EXPECT_EQ(cr.right, 300);
    EXPECT_EQ(cr.bottom, 200);
    EXPECT_EQ(form->ClientWidth(), 300);
    EXPECT_EQ(form->ClientHeight(), 200);
    const LONG_PTR s = Style(form->WindowHandle());
    EXPECT_TRUE(s & WS_CAPTION);
    EXPECT_TRUE(s & WS_SYSMENU);
    EXPECT_FALSE(s & WS_THICKFRAME);
    EXPECT_FALSE(s & WS_MINIMIZEBOX);
    EXPECT_FALSE(s & WS_MAXIMIZEBOX);
    EXPECT_FALSE(s & WS_CHILD);

    // Another client size later keeps the frame.
    form->SetClientWidth(420);
    form->SetClientHeight(150);
    GetClientRect(form->WindowHandle(), &cr);
    EXPECT_EQ(cr.right, 420);
    EXPECT_EQ(cr.bottom, 150);
}

TEST(FormBorder, DialogWithoutIconsHasNoSystemMenu) {
    const char* text = R"(object TestForm: TTestForm
  BorderStyle = bsDialog
  BorderIcons = []
  ClientWidth = 292
  ClientHeight = 65
  Position = poScreenCenter
end
)";
    // Builds the form from this text instead of the default one, with its windows made at once.
    TTestForm form(nullptr, text, true, TTestForm::Unnamed);
    const HWND h = form.WindowHandle();
    EXPECT_TRUE(Style(h) & WS_CAPTION);
    // An empty BorderIcons drops the system menu; bsDialog gives a modal frame and no sizing
    // frame.
    EXPECT_FALSE(Style(h) & WS_SYSMENU);
    EXPECT_FALSE(Style(h) & WS_THICKFRAME);
    EXPECT_TRUE(ExStyle(h) & WS_EX_DLGMODALFRAME);
    RECT cr;
    GetClientRect(h, &cr);
    EXPECT_EQ(cr.right, 292);
    EXPECT_EQ(cr.bottom, 65);
    // Zero from WM_GETICON means the window has no small icon.
    EXPECT_EQ(SendMessageW(h, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(FormTest, TabOrderIsTheZOrderOfTheChildWindows) {
    // The file lists Panel1 (TabOrder 1) before OkBtn (TabOrder 0); Label1 has no
    // TabOrder and goes after those that have one.
    const std::vector<HWND> z = ChildWindows(form->WindowHandle());
    // ChildWindows lists the form's children top of the z-order first; the asserts then show that
    // TabOrder, not the order in the file, set it.
    ASSERT_EQ(z.size(), 4u);
    EXPECT_EQ(z[0], form->OkBtn->WindowHandle());
    EXPECT_EQ(z[1], form->Panel1->WindowHandle());
    EXPECT_EQ(z[2], form->Group1->WindowHandle());
    EXPECT_EQ(z[3], form->Label1->WindowHandle());
    EXPECT_EQ(form->OkBtn->TabOrder(), 0);
    EXPECT_EQ(form->Panel1->TabOrder(), 1);

    // Moving Group1 to 0 pushes OkBtn to 1, and the z-order follows.
    form->Group1->SetTabOrder(0);
    const std::vector<HWND> after = ChildWindows(form->WindowHandle());
    EXPECT_EQ(after[0], form->Group1->WindowHandle());
    EXPECT_EQ(after[1], form->OkBtn->WindowHandle());
    EXPECT_EQ(form->OkBtn->TabOrder(), 1);
    EXPECT_EQ(form->Group1->TabOrder(), 0);
}

TEST_F(FormTest, ContainersLetTheDialogManagerIntoThem) {
    // WS_EX_CONTROLPARENT lets the dialog manager step into a container; the button has none to
    // step into.
    EXPECT_TRUE(ExStyle(form->WindowHandle()) & WS_EX_CONTROLPARENT);
    EXPECT_TRUE(ExStyle(form->Panel1->WindowHandle()) & WS_EX_CONTROLPARENT);
    EXPECT_FALSE(ExStyle(form->OkBtn->WindowHandle()) & WS_EX_CONTROLPARENT);
    // Tab from the button reaches the edit nested in the panel.
    form->Show();
    Pump();
    // The next tab stop after OkBtn is Edit1 inside Panel1, reached by descending into the panel.
    EXPECT_EQ(GetNextDlgTabItem(form->WindowHandle(), form->OkBtn->WindowHandle(), FALSE),
              form->Edit1->WindowHandle());
}

TEST_F(FormTest, ControlIdsAreUniqueAcrossForms) {
    TTestForm other(nullptr);
    std::vector<int> ids;
    for (TTestForm* f : {form, &other})
        for (TWinControl* c : {static_cast<TWinControl*>(f->Panel1), static_cast<TWinControl*>(f->Edit1),
                               static_cast<TWinControl*>(f->OkBtn), static_cast<TWinControl*>(f->Label1)}) {
            ids.push_back(GetDlgCtrlID(c->WindowHandle()));
            EXPECT_EQ(ids.back(), c->ControlId());
        }
    std::sort(ids.begin(), ids.end());
    // With the ids sorted, no equal neighbours means no id repeats across the two forms.
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(FormTest, OnShowRunsWhenTheLibraryShowsTheFormOnly) {
    form->Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
    EXPECT_EQ(form->Shows, 1);
    EXPECT_GE(form->Resizes, 1);  // OnResize runs at the first show

    // Neither Show on a visible form nor a raw hide and show runs OnShow again.
    form->Show();  // already visible
    ShowWindow(form->WindowHandle(), SW_HIDE);
    ShowWindow(form->WindowHandle(), SW_SHOW);
    Pump();
    EXPECT_EQ(form->Shows, 1);
    EXPECT_TRUE(form->Visible());

    form->Hide();
    EXPECT_EQ(form->Hides, 1);
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
    // The window shown behind the library's back: still not Visible, no OnShow.
    ShowWindow(form->WindowHandle(), SW_SHOW);
    Pump();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->Shows, 1);
    form->SetVisible(true);
    // SetVisible(true) goes through the library and runs OnShow again.
    EXPECT_EQ(form->Shows, 2);
}

TEST_F(FormTest, CloseAsksFirstAndHidesWhenAllowed) {
    form->Show();
    Pump();
    form->AllowClose = false;
    // With AllowClose false the close query refuses: Queries counts it and OnClose does not run.
    form->Close();
    EXPECT_EQ(form->Queries, 1);
    EXPECT_EQ(form->Closes, 0);
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));

    // The close box ends up in the same place.
    SendMessageW(form->WindowHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form->Queries, 2);
    EXPECT_TRUE(IsWindow(form->WindowHandle()));

    form->AllowClose = true;
    SendMessageW(form->WindowHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(form->Closes, 1);
    EXPECT_FALSE(IsWindowVisible(form->WindowHandle()));
    EXPECT_FALSE(form->Visible());
    // With closing allowed the form is hidden, and its window is kept.
    EXPECT_TRUE(IsWindow(form->WindowHandle()));  // hidden, not destroyed
}

TEST_F(FormTest, CloseActionNoneKeepsTheForm) {
    form->Show();
    // OnClose runs, but caNone leaves the form shown.
    form->CloseActionToSet = caNone;
    form->Close();
    EXPECT_EQ(form->Closes, 1);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
}

TEST_F(FormTest, WindowStateFollowsTheWindow) {
    form->Show();
    Pump();
    EXPECT_EQ(form->WindowState(), wsNormal);
    form->SetWindowState(wsMinimized);
    // The window is minimised at once, without pumping messages.
    EXPECT_TRUE(IsIconic(form->WindowHandle()));
    EXPECT_EQ(form->WindowState(), wsMinimized);
    // Restoring also brings back a minimised window that someone hid.
    ShowWindow(form->WindowHandle(), SW_HIDE);
    // Restoring a minimised window that was hidden shows it again.
    form->SetWindowState(wsNormal);
    EXPECT_FALSE(IsIconic(form->WindowHandle()));
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
    EXPECT_EQ(form->WindowState(), wsNormal);
}

// A form's window is made when it is first needed, and takes what was set before.
TEST(FormWindowOnDemand, MadeWhenItsHandleIsAskedForWithWhatWasSetMeanwhile) {
    // With windowNow false no window exists yet, so the text, caption and width below are only
    // stored.
    TTestForm form(nullptr, kTestFormText, /*windowNow=*/false);
    EXPECT_FALSE(form.HandleAllocated());
    EXPECT_FALSE(form.Edit1->HandleAllocated());
    form.Edit1->SetText(L"typed before");
    form.SetCaption(L"Later caption");
    form.SetClientWidth(320);

    // Asking for Handle makes the form's window with its children, applies what was stored, and
    // leaves it hidden without running OnShow.
    const HWND h = form.Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(IsWindowVisible(h));
    ASSERT_TRUE(form.Edit1->HandleAllocated());
    EXPECT_EQ(GetParent(form.Edit1->WindowHandle()), form.Panel1->WindowHandle());
    wchar_t text[64] = {};
    GetWindowTextW(form.Edit1->WindowHandle(), text, 64);
    EXPECT_STREQ(text, L"typed before");
    GetWindowTextW(h, text, 64);
    EXPECT_STREQ(text, L"Later caption");
    RECT client{};
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(form.Shows, 0);
}

TEST(FormWindowOnDemand, ShowingMakesTheWindowAndShowsIt) {
    TTestForm form(nullptr, kTestFormText, /*windowNow=*/false);
    form.Show();
    Pump();
    ASSERT_TRUE(form.HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(form.WindowHandle()));
    EXPECT_TRUE(IsWindowVisible(form.OkBtn->WindowHandle()));
    EXPECT_EQ(form.Shows, 1);
}

TEST(FormWindowOnDemand, AModalShowMakesTheWindow) {
    // Static so the lambda, capturing nothing, can serve as a timer procedure; once the modal
    // window is visible it sets mrOk, which ends ShowModal.
    static TTestForm* target;
    TTestForm form(nullptr, kTestFormText, /*windowNow=*/false);
    target = &form;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
        if (target->HandleAllocated() && IsWindowVisible(target->WindowHandle())) target->SetModalResult(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    KillTimer(nullptr, timer);
    EXPECT_EQ(form.Shows, 1);
    EXPECT_FALSE(IsWindowVisible(form.WindowHandle()));
}

// A title of a million characters is more than the window system copies: the window of
// a form gets its start and shows, the caption keeps the whole, however it was set.
TEST(FormTitle, AHugeCaptionShowsItsStartAndKeepsTheWhole) {
    std::wstring huge(1000000, L'x');
    // Every thousandth character becomes a digit cycling 0 to 9 (index 0 gives '0', 1000 gives
    // '1', 10000 gives '0'), so a shifted or wrong slice would not compare equal.
    for (size_t i = 0; i < huge.size(); i += 1000) huge[i] = L'0' + static_cast<wchar_t>(i / 1000 % 10);
    TForm form(nullptr);
    // The caption reaches the form through the reader, as UTF-8 inside quotes.
    form.ReadFormText("object F: TForm\n  Caption = '" + UnicodeString(huge).ToUtf8() + "'\nend\n");
    form.Show();
    Pump();
    const HWND h = form.WindowHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(form.Caption() == UnicodeString(huge));
    const auto windowText = [h] {
        // Two spare characters, so a window text longer than the cap would still show up.
        std::wstring text(static_cast<size_t>(kMaxTitleLength) + 2, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), kMaxTitleLength + 2)));
        return text;
    };
    EXPECT_EQ(GetWindowTextLengthW(h), kMaxTitleLength);
    EXPECT_TRUE(windowText() == huge.substr(0, kMaxTitleLength));

    // A new window of the form takes the whole caption again.
    form.RecreateWnd();
    ASSERT_TRUE(form.HandleAllocated());
    EXPECT_TRUE(form.Caption() == UnicodeString(huge));
    EXPECT_EQ(GetWindowTextLengthW(form.WindowHandle()), kMaxTitleLength);

    // Set while shown; a pair of surrogates at the end of the start is not split.
    const std::wstring pairAtTheEnd = std::wstring(kMaxTitleLength - 1, L'y') + L"\xD83D\xDE00" + L"z";
    form.SetCaption(pairAtTheEnd);
    EXPECT_TRUE(form.Caption() == UnicodeString(pairAtTheEnd));
    EXPECT_EQ(GetWindowTextLengthW(form.WindowHandle()), kMaxTitleLength - 1);
    form.SetCaption(L"short");
    EXPECT_EQ(form.Caption(), L"short");
    // A short caption fits whole: five characters.
    EXPECT_EQ(GetWindowTextLengthW(form.WindowHandle()), 5);
}

// A font as tall as a form file may ask for (Font.Height = 32767) took GDI seconds for
// every word; it is held to what draws at once, and the form and its controls paint.
TEST(FormFont, ATallFontIsHeldToTheBoundAndTheFormPaints) {
    TForm form(nullptr);
    form.ReadFormText(R"(object F: TForm
  Caption = 'Tall'
  ClientWidth = 300
  ClientHeight = 200
  Font.Height = 32767
  object L: TLabel
    Caption = 'Label'
  end
  object B: TButton
    Top = 100
    Caption = 'Button'
  end
end
)");
    // The reader holds 32767 to kMaxFontHeight, and the label reports the same bound.
    ASSERT_EQ(form.Font()->Height(), kMaxFontHeight);
    auto* label = dynamic_cast<TLabel*>(form.FindComponent(L"L"));
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->Font()->Height(), kMaxFontHeight);
    form.Show();
    const HWND h = form.WindowHandle();
    ASSERT_NE(h, nullptr);
    UpdateWindow(h);
    Pump();
    EXPECT_TRUE(IsWindowVisible(h));
    // UpdateWindow paints at once; no update region left after pumping shows that the form and its
    // controls finished painting.
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
}
