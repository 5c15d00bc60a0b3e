// Tab control and list view on real windows.
#include "ControlsKit.h"
#include "KeyInput.h"

using namespace ctlkit;

namespace {

// Reads the window's style bits, to check which styles the control created its window with.
LONG_PTR Style(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Tab control

struct TabControlTest : HostForm {
    // Five tabs with the first selected; OnChanging logs the index still current when asked and
    // answers with allowChange, and OnChange logs the index after the switch.
    void SetUp() override {
        HostForm::SetUp();
        tabs = Make<TTabControl>(8, 8, 637, 300);
        tabs->Tabs()->SetStrings({L"設定(1)", L"設定(2)", L"設定(3)", L"設定(4)", L"設定(5)"});
        tabs->SetTabIndex(0);
        tabs->OnChanging = [this](TObject* sender, bool& allow) {
            // The sender must be the tab control itself.
            EXPECT_EQ(sender, tabs);
            log.push_back(L"changing " + std::to_wstring(tabs->TabIndex()));
            allow = allowChange;
        };
        tabs->OnChange = [this](TObject*) { log.push_back(L"change " + std::to_wstring(tabs->TabIndex())); };
    }
    // A click on a tab: the tab control asks, then switches and reports.
    void UserPicks(int index) {
        RECT r{};
        // The window is asked for the tab's rectangle and the click aims at its centre, so it hits
        // the tab whatever size the font gives it.
        ASSERT_TRUE(SendMessageW(tabs->Handle(), TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // Button down and up go straight to the window, and the tests read the log right after, so
        // both events must have run before SendMessageW returns.
        SendMessageW(tabs->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tabs->Handle(), WM_LBUTTONUP, 0, at);
    }

    TTabControl* tabs = nullptr;
    std::vector<std::wstring> log;
    // Read by the OnChanging handler; tests set it false to refuse every switch.
    bool allowChange = true;
};

TEST_F(TabControlTest, AUserSwitchAsksFirstAndThenReports) {
    ASSERT_EQ(SendMessageW(tabs->Handle(), TCM_GETITEMCOUNT, 0, 0), 5);
    UserPicks(2);
    // OnChanging sees the old index 0 and OnChange the new index 2.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"changing 0", L"change 2"}));
    EXPECT_EQ(tabs->TabIndex(), 2);
}

TEST_F(TabControlTest, ARefusedSwitchKeepsTheTab) {
    allowChange = false;
    UserPicks(3);
    // Only the question is logged; with the refusal no change is reported, and both the property
    // and the window keep tab 0.
    EXPECT_EQ(log, (std::vector<std::wstring>{L"changing 0"}));
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(SendMessageW(tabs->Handle(), TCM_GETCURSEL, 0, 0), 0);
}

TEST_F(TabControlTest, AFailingOnChangingHandlerKeepsTheTabAndIsShown) {
    // Collects the error boxes shown while it exists, so the test can count them.
    ErrorBoxCatcher errors;
    // The handler throws before anything is logged, so an empty log shows that no event ran past
    // it.
    tabs->OnChanging = [](TObject*, bool&) { throw Exception(L"store failed"); };
    UserPicks(1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_TRUE(log.empty());
    // The exception is shown once, as one error box.
    ASSERT_EQ(errors.texts.size(), 1u);
}

TEST_F(TabControlTest, TabIndexFromCodeRaisesNeither) {
    // Setting the index from code moves the window's selection too, but raises neither OnChanging
    // nor OnChange.
    tabs->SetTabIndex(4);
    EXPECT_EQ(tabs->TabIndex(), 4);
    EXPECT_EQ(SendMessageW(tabs->Handle(), TCM_GETCURSEL, 0, 0), 4);
    tabs->SetTabIndex(1);
    EXPECT_TRUE(log.empty());
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the tabs, wrapping, from the strip or from a control
// on it; the focus stays where it was. The form's only tab control turns from anywhere on
// the form, as in a tabbed dialog.
TEST_F(TabControlTest, CtrlTabTurnsTheTabsFromTheStripOrAControlOnIt) {
    // An edit placed on the tab control, and a button on the form outside it, to press the keys
    // from.
    auto* onTabs = Make<TEdit>(20, 40, 100, 21, tabs);
    auto* outside = Make<TButton>(10, 330, 75, 25);
    ShowForm();
    // Brings the form forward so the pressed keys reach its focused control.
    SetForegroundWindow(form->WindowHandle());
    struct Step {
        TWinControl* From;
        bool Shift;
        int Index;
    };
    // Each step starts where the previous one left the index; Ctrl+Shift+Tab from 0 wraps to 4 and
    // Ctrl+Tab from 4 wraps to 0.
    const Step steps[] = {
        {tabs, false, 1}, {onTabs, false, 2}, {onTabs, true, 1}, {tabs, true, 0},
        {tabs, true, 4},  {onTabs, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.Shift ? "Ctrl+Shift+Tab" : "Ctrl+Tab") + " to " + std::to_string(s.Index));
        s.From->SetFocus();
        Pump();
        log.clear();
        keyinput::CtrlPress(VK_TAB, s.Shift);
        EXPECT_EQ(tabs->TabIndex(), s.Index);
        EXPECT_EQ(SendMessageW(tabs->Handle(), TCM_GETCURSEL, 0, 0), s.Index);
        // The old index is one step behind the new one: index + 4 mod 5 going forward and index +
        // 1 mod 5 going back; for example Ctrl+Tab to 0 expects "changing 4", since (0 + 4) % 5 =
        // 4.
        const int from = s.Index + (s.Shift ? 1 : 4);
        EXPECT_EQ(log, (std::vector<std::wstring>{L"changing " + std::to_wstring(from % 5),
                                                  L"change " + std::to_wstring(s.Index)}));
        // Turning the tabs must leave the focus on the control the key came from.
        EXPECT_EQ(GetFocus(), s.From->WindowHandle());
    }
    // The button lies outside the tab control, yet the form's only tab control still turns:
    // Ctrl+Tab takes it from 0 to 1 and Ctrl+Shift+Tab back to 0.
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Ctrl+Shift+Tab from outside" : "Ctrl+Tab from outside");
        outside->SetFocus();
        Pump();
        log.clear();
        keyinput::CtrlPress(VK_TAB, shift);
        EXPECT_EQ(tabs->TabIndex(), shift ? 0 : 1);
        // Each press still asks and reports, giving two log entries.
        EXPECT_EQ(log.size(), 2u);
        EXPECT_EQ(GetFocus(), outside->WindowHandle());
    }
}

// With several tab controls on the form, the one around the focus turns; from a control
// outside every one of them Ctrl+Tab moves the focus on as Tab does.
TEST_F(TabControlTest, WithSeveralTabControlsTheOneAroundTheFocusTurns) {
    // A second tab control, so that the form no longer has only one.
    auto* other = Make<TTabControl>(100, 315, 300, 95);
    other->Tabs()->SetStrings({L"A", L"B", L"C"});
    other->SetTabIndex(0);
    auto* onOther = Make<TEdit>(10, 40, 80, 21, other);
    auto* outside = Make<TButton>(10, 330, 75, 25);
    auto* after = Make<TButton>(420, 330, 75, 25);
    ShowForm();
    SetForegroundWindow(form->WindowHandle());

    onOther->SetFocus();
    Pump();
    // The focus is on the second tab control's edit, so only that control turns.
    keyinput::CtrlPress(VK_TAB);
    EXPECT_EQ(other->TabIndex(), 1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(GetFocus(), onOther->WindowHandle());

    outside->SetFocus();
    Pump();
    keyinput::CtrlPress(VK_TAB);
    EXPECT_EQ(other->TabIndex(), 1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    // With the focus outside both tab controls, Ctrl+Tab acts as Tab and moves the focus to the
    // next button, and neither control turns.
    EXPECT_EQ(GetFocus(), after->WindowHandle());
}

// Keys take the way a click takes: the arrows on the strip and Ctrl+Tab ask OnChanging
// first, and a refusal keeps the tab.
TEST_F(TabControlTest, KeysSwitchAsAClickDoesAndAreRefusedAlike) {
    ShowForm();
    SetForegroundWindow(form->WindowHandle());
    tabs->SetFocus();
    Pump();
    // With the focus on the strip, the Right arrow asks OnChanging and reports just as a click
    // does.
    keyinput::Press(VK_RIGHT);
    EXPECT_EQ(log, (std::vector<std::wstring>{L"changing 0", L"change 1"}));
    keyinput::Press(VK_LEFT);
    EXPECT_EQ(tabs->TabIndex(), 0);

    allowChange = false;
    // Each input tries to leave tab 0, where the Left arrow put it back; with the refusal each
    // must log only the question and leave tab 0 selected in the property and the window.
    const std::pair<const char*, std::function<void()>> inputs[] = {
        {"click", [this] { UserPicks(1); }},
        {"Right", [] { keyinput::Press(VK_RIGHT); }},
        {"Ctrl+Tab", [] { keyinput::CtrlPress(VK_TAB); }},
        {"Ctrl+Shift+Tab", [] { keyinput::CtrlPress(VK_TAB, true); }},
    };
    for (const auto& [name, input] : inputs) {
        SCOPED_TRACE(name);
        log.clear();
        input();
        EXPECT_EQ(log, (std::vector<std::wstring>{L"changing 0"}));
        EXPECT_EQ(tabs->TabIndex(), 0);
        EXPECT_EQ(SendMessageW(tabs->Handle(), TCM_GETCURSEL, 0, 0), 0);
    }
}

TEST_F(TabControlTest, AnAlClientPanelFillsThePageArea) {
    // The strip's height follows its font, so the font is fixed before the page area is measured.
    tabs->Font()->SetName(L"ＭＳ Ｐゴシック");
    tabs->Font()->SetHeight(-12);
    tabs->Font()->SetCharset(SHIFTJIS_CHARSET);
    // The panel starts with rough bounds; alClient then moves it to fill the page area.
    auto* panel = Make<TPanel>(4, 24, 629, 272, tabs);
    panel->SetBevelOuter(bvNone);
    panel->SetAlign(alClient);
    RECT page;
    GetClientRect(tabs->Handle(), &page);
    // TCM_ADJUSTRECT with FALSE turns the client rectangle into the page area below the tabs, the
    // rectangle alClient must fill.
    SendMessageW(tabs->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(panel->BoundsRect(), Rect(page.left, page.top, page.right, page.bottom));
    // Below the tabs, inside the frame.
    EXPECT_GE(page.left, 1);
    // The page starts at least 16 pixels down, below the strip, and stays inside the frame of the
    // 637 by 300 control.
    EXPECT_GE(page.top, 16);
    EXPECT_LE(page.right, 636);
    EXPECT_LE(page.bottom, 299);
    RECT r;
    GetWindowRect(panel->Handle(), &r);
    // Maps the panel window's screen rectangle into the tab control's client coordinates, to check
    // where the window itself sits and not only its property.
    MapWindowPoints(HWND_DESKTOP, tabs->Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, page.left);
    EXPECT_EQ(r.bottom, page.bottom);
    // A new size of the tab control moves the page and the panel with it.
    tabs->SetBounds(8, 8, 500, 250);
    GetClientRect(tabs->Handle(), &page);
    SendMessageW(tabs->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(panel->BoundsRect(), Rect(page.left, page.top, page.right, page.bottom));
    // Children of the panel still report to their own handlers.
    auto* box = Make<TCheckBox>(4, 4, 100, 17, panel);
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    // BM_CLICK makes the box click itself; its own handler must run although the panel sits on the
    // tab control, and the tab control logs nothing.
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------------
// List view

struct ListViewTest : HostForm {
    void SetUp() override {
        HostForm::SetUp();
        // A report-style view with one column, header clicks off, label editing off and whole-row
        // selection; the next test checks each of these as a window style.
        view = Make<TListView>(4, 24, 281, 253);
        view->SetViewStyle(vsReport);
        view->SetColumnClick(false);
        view->SetReadOnly(true);
        view->SetRowSelect(true);
        TListColumn* column = view->Columns()->Add();
        column->SetCaption(L"イメージ名");
        column->SetWidth(250);
    }
    TListView* view = nullptr;
};

TEST_F(ListViewTest, ReportStyleWithTheAskedLook) {
    HWND h = view->Handle();
    EXPECT_EQ(Style(h) & LVS_TYPEMASK, LVS_REPORT);
    // SetColumnClick(false) shows as LVS_NOSORTHEADER, SetReadOnly as the lack of LVS_EDITLABELS,
    // and SetRowSelect as LVS_EX_FULLROWSELECT.
    EXPECT_TRUE(Style(h) & LVS_NOSORTHEADER);
    EXPECT_TRUE(Style(h) & LVS_SINGLESEL);
    // Single selection and shared image lists are expected although SetUp does not ask for them.
    EXPECT_TRUE(Style(h) & LVS_SHAREIMAGELISTS);
    EXPECT_FALSE(Style(h) & LVS_EDITLABELS);
    // LVS_SHOWSELALWAYS stays off until SetHideSelection(false) later on.
    EXPECT_FALSE(Style(h) & LVS_SHOWSELALWAYS);
    const LRESULT ex = SendMessageW(h, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_TRUE(ex & LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(ex & LVS_EX_DOUBLEBUFFER);

    wchar_t text[64] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = text;
    col.cchTextMax = 64;
    // LVM_GETCOLUMNW copies the caption into the 64-character buffer and reports the width.
    ASSERT_TRUE(SendMessageW(h, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)));
    EXPECT_STREQ(text, L"イメージ名");
    EXPECT_EQ(col.cx, 250);
}

TEST_F(ListViewTest, ItemsSelectionAndImages) {
    auto* images = new TImageList(form);
    view->SetSmallImages(images);
    const wchar_t* names[] = {L"explorer.exe", L"notepad.exe", L"メモ帳.exe"};
    int data = 0;
    for (const wchar_t* n : names) {
        TListItem* item = view->Items()->Add();
        item->SetCaption(n);
        // Every item holds the address of the same int, checked later through Selected()->Data().
        item->SetData(&data);
    }
    // Only the second item gets image 0.
    view->Items()->Item(1)->SetImageIndex(0);
    HWND h = view->Handle();
    ASSERT_EQ(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0), 3);
    // The image list's handle is given to the window as its small image list.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(h, LVM_GETIMAGELIST, LVSIL_SMALL, 0)), images->Handle());
    wchar_t text[64] = {};
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = 2;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(h, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ(text, L"メモ帳.exe");
    // The same LVITEMW is reused with only the index changed.
    item.iItem = 1;
    SendMessageW(h, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.iImage, 0);

    EXPECT_EQ(view->Selected(), nullptr);
    EXPECT_EQ(view->ItemIndex(), -1);
    std::vector<std::pair<int, bool>> selections;
    view->OnSelectItem = [&](TObject*, TListItem* it, bool selected) { selections.emplace_back(it->Index(), selected); };
    view->SetSelected(view->Items()->Item(2));
    EXPECT_EQ(view->Selected(), view->Items()->Item(2));
    EXPECT_EQ(view->ItemIndex(), 2);
    EXPECT_EQ(view->Selected()->Data(), &data);

    // The user selects another row: the window changes its state and says so.
    LVITEMW state{};
    // iItem is 0 from value initialization, so this selects the first row through the window
    // itself, as a user would.
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageW(h, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    // The view learns of the change from the window and moves ItemIndex to 0, and row 2 is no
    // longer selected.
    EXPECT_EQ(view->ItemIndex(), 0);
    EXPECT_TRUE(view->Items()->Item(0)->Selected());
    EXPECT_FALSE(view->Items()->Item(2)->Selected());
    // The last OnSelectItem call reports row 0 as selected.
    EXPECT_EQ(selections.back(), std::make_pair(0, true));

    // A new window (a style change) keeps items and selection.
    view->SetHideSelection(false);
    // The style is read through view->Handle() again, since the window may have been recreated.
    EXPECT_TRUE(Style(view->Handle()) & LVS_SHOWSELALWAYS);
    // The items and the selection are put back into the new window.
    EXPECT_EQ(SendMessageW(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(view->ItemIndex(), 0);

    // Clearing removes the rows from the window too and leaves nothing selected.
    view->Items()->Clear();
    EXPECT_EQ(view->Items()->Count(), 0);
    EXPECT_EQ(SendMessageW(view->Handle(), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(view->Selected(), nullptr);

    // Freeing the image list clears the reference.
    delete images;
    // Deleting the image list leaves SmallImages null, so the view keeps no pointer to the freed
    // list.
    EXPECT_EQ(view->SmallImages(), nullptr);
}

TEST_F(ListViewTest, ClicksAndDoubleClicksComeFromTheWindowsNotifications) {
    int clicks = 0, doubles = 0;
    view->OnClick = [&](TObject*) { ++clicks; };
    view->OnDblClick = [&](TObject*) { ++doubles; };
    view->Items()->Add()->SetCaption(L"a.exe");
    // SendNotify sends the window's notification code: OnClick comes from NM_CLICK, and NM_DBLCLK
    // raises only OnDblClick, leaving clicks at 1.
    SendNotify(view, NM_CLICK);
    EXPECT_EQ(clicks, 1);
    SendNotify(view, NM_DBLCLK);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(clicks, 1);
}
