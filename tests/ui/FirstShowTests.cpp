// The first show with its command line, the process picker, the help menu and the
// about box.
#include "AppFixture.h"

#include "CommandLine.h"

namespace {

using FirstShow = AppTest;

// Each case restarts the program with a registry in which the process check is off and "kept.exe"
// is the stored name. A line that names no process therefore shows "kept.exe" with the box
// unchecked, while named processes replace it. For example, "-restart a.exe" still takes a.exe but
// shows one error box and leaves the automatic start off, "a b c d" keeps only three names, and a
// quoted blank counts as no argument.
TEST_F(FirstShow, TheCommandLineSetsTheActiveSlotsControls) {
    struct Case {
        const wchar_t* Line;
        int Mode;
        const wchar_t* Names[3];
        bool ProcessBox;
        bool AutoStart;
        int Errors;
    };
    const Case cases[] = {
        {L"Dusklatch.exe", 0, {L"kept.exe", L"", L""}, false, false, 0},
        {L"Dusklatch.exe -SHUTDOWN", 0, {L"kept.exe", L"", L""}, false, true, 0},
        {L"Dusklatch.exe -reboot -suspend", 2, {L"kept.exe", L"", L""}, false, true, 0},
        {L"Dusklatch.exe -restart a.exe", 0, {L"a.exe", L"", L""}, true, false, 1},
        {L"Dusklatch.exe a.exe", 0, {L"a.exe", L"", L""}, true, true, 0},
        {L"Dusklatch.exe a.exe \"b c.exe\"", 0, {L"a.exe", L"b c.exe", L""}, true, true, 0},
        {L"Dusklatch.exe a b c d", 0, {L"a", L"b", L"c"}, true, true, 0},
        {L"Dusklatch.exe \"   \"", 0, {L"kept.exe", L"", L""}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UnicodeString(c.Line).ToUtf8());
        // SetUp starts nothing, so each case stops the previous run and gets a first show of its
        // own.
        StopProgram();
        boxes.Shown.clear();
        // SetUp cleared the registry only once, and the previous case may have written to it, so
        // the key is cleared again here.
        DeleteProgramKey();
        WriteSettingText(L"PROCESS_CHECK", L"0");
        WriteSettingText(L"PROCESS_NAME", L"kept.exe");
        commandLine = c.Line;
        // The controls as the first show leaves them: the automatic start may follow at
        // any moment after it.
        struct {
            int Mode = -1;
            std::wstring Names[3];
            bool ProcessBox = false, NameEditEnabled = false, AutoStart = false, Repaint = false;
            int Errors = -1;
        } shown;
        StartProgram([&] {
            shown.Mode = MainForm->ModeRGroup->ItemIndex();
            shown.Names[0] = MainForm->ProcessNameEdit->Text().std();
            shown.Names[1] = MainForm->ProcessNameEdit2->Text().std();
            shown.Names[2] = MainForm->ProcessNameEdit3->Text().std();
            shown.ProcessBox = MainForm->ProcessCBox->Checked();
            shown.NameEditEnabled = MainForm->ProcessNameEdit->Enabled();
            shown.AutoStart = MainForm->VisibleTimer->Enabled();
            shown.Repaint = MainForm->ShowAfterTimer->Enabled();
            // The number of boxes recorded by the end of the first show is the number of
            // command-line errors reported.
            shown.Errors = static_cast<int>(boxes.Shown.size());
        });
        EXPECT_EQ(shown.Mode, c.Mode);
        EXPECT_EQ(shown.Names[0], c.Names[0]);
        EXPECT_EQ(shown.Names[1], c.Names[1]);
        EXPECT_EQ(shown.Names[2], c.Names[2]);
        EXPECT_EQ(shown.ProcessBox, c.ProcessBox);
        // The name edit's enabled state must follow the process check box, so it is compared with
        // the same expected value.
        EXPECT_EQ(shown.NameEditEnabled, c.ProcessBox) << "the box's rule ran";
        EXPECT_EQ(shown.AutoStart, c.AutoStart);
        // Exactly one of the two timers is armed: the automatic start when the line was valid,
        // otherwise the repaint.
        EXPECT_EQ(shown.Repaint, !c.AutoStart);
        EXPECT_EQ(shown.Errors, c.Errors);
        // Either timer runs once and stops: the automatic start has been tried, or the
        // window repainted.
        EXPECT_TRUE(PumpUntil([] { return !MainForm->VisibleTimer->Enabled() && !MainForm->ShowAfterTimer->Enabled(); }));
    }
}

// Both lines expect the same single box, whose bracketed option has lost its quotes, surrounding
// blanks and tab.
TEST_F(FirstShow, AnUnknownOptionIsShownTrimmed) {
    for (const wchar_t* line : {L"Dusklatch.exe -restart", L"Dusklatch.exe \"  -restart\t \""}) {
        SCOPED_TRACE(UnicodeString(line).ToUtf8());
        StopProgram();
        boxes.Shown.clear();
        commandLine = line;
        StartProgram();
        ASSERT_EQ(boxes.Shown.size(), 1u);
        EXPECT_EQ(boxes.Shown[0].Text, L"不正なパラメータが設定されています[-restart]\n");
        // Only the icon bits are compared, so buttons and other flags in the style do not matter.
        EXPECT_EQ(boxes.Shown[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
}

// probe.Run makes notepad.exe look like a running process, so the watch can begin once the 500 ms
// timer fires.
TEST_F(FirstShow, ValidArgumentsStartTheWatchHalfASecondLater) {
    probe.Run({L"notepad.exe"});
    commandLine = L"Dusklatch.exe notepad.exe";
    bool watchingAtShow = true, timerAtShow = false;
    unsigned interval = 0;
    DWORD shownAt = 0;
    StartProgram([&] {
        shownAt = GetTickCount();
        watchingAtShow = MainForm->Watching();
        timerAtShow = MainForm->VisibleTimer->Enabled();
        interval = MainForm->VisibleTimer->Interval();
    });
    EXPECT_FALSE(watchingAtShow);
    EXPECT_TRUE(timerAtShow);
    EXPECT_EQ(interval, 500u);
    ASSERT_TRUE(PumpUntil([] { return MainForm->Watching(); }));
    // Never sooner; a busy machine may take longer.
    EXPECT_GE(GetTickCount() - shownAt, 450u);
    EXPECT_FALSE(MainForm->VisibleTimer->Enabled());
    EXPECT_FALSE(IsWindowVisible(MainHandle()));
    EXPECT_EQ(MainForm->Watch().ProcessName[0], L"notepad.exe");
}

TEST_F(FirstShow, TheHelpFileIsTheProgramsNameWithChm) {
    StartProgram();
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring exe(path, n);
    // The expected path below is derived from the executable's name, so that name is checked
    // first.
    ASSERT_EQ(exe.substr(exe.find_last_of(L'\\') + 1), L"ui_tests.exe");
    // The four characters of ".exe" are cut off and ".CHM" appended to the rest of the path.
    EXPECT_EQ(Application->HelpFile().std(), exe.substr(0, exe.size() - 4) + L".CHM");
}

TEST_F(FirstShow, WebItemsOpenTheirAddressesOnce) {
    StartProgram();
    // The handlers are called directly; each one reaches the fixture's OpenDocument, which appends
    // its target to opened.
    MainForm->OrvalisMenuClick(nullptr);
    MainForm->DusklatchMenuClick(nullptr);
    MainForm->ProductInfoMenuClick(nullptr);
    MainForm->AskMenuClick(nullptr);
    EXPECT_EQ(opened, (std::vector<std::wstring>{OrvalisHomePage, DusklatchSupportPage, ProductUpdatesPage,
                                                 ContactPage}));
    EXPECT_TRUE(IsWindowVisible(MainHandle()));
}

// For example, "Alpha.exe" and "alpha.exe" both stay because they differ in case, while the second
// "beta.exe" is dropped as an exact duplicate.
TEST(PickerNames, SortedIgnoringCaseWithExactDuplicatesDropped) {
    std::vector<ProcessEntry> entries(5);
    const wchar_t* names[] = {L"zeta.exe", L"Alpha.exe", L"beta.exe", L"alpha.exe", L"beta.exe"};
    for (int i = 0; i < 5; ++i) entries[i].ImageName = names[i];
    std::vector<std::wstring> sorted;
    for (const auto& [name, index] : PickerNames(entries)) sorted.push_back(name.std());
    EXPECT_EQ(sorted, (std::vector<std::wstring>{L"Alpha.exe", L"alpha.exe", L"beta.exe", L"zeta.exe"}));
}

class Picker : public AppTest {
protected:
    // Opens the picker from a button and runs step inside its modal loop once the list shows.
    void OpenWith(TBitBtn* button, std::function<void()> step) {
        bool done = false;
        // Click sends BM_CLICK synchronously, and the picker runs its modal loop inside it. That
        // loop dispatches the driver's timer, so the step runs while the picker is on screen, and
        // done makes it run only once.
        LoopDriver driver([&] {
            if (done || !IsWindowVisible(RefProcessForm->WindowHandle())) return;
            done = true;
            shownSelection = RefProcessForm->ProcessListBox->Selected()
                                 ? RefProcessForm->ProcessListBox->Selected()->Caption().std()
                                 : L"";
            okEnabledAtShow = RefProcessForm->OkBtn->Enabled();
            buttonsWhileOpen = {MainForm->RefProcessBtn->Enabled(), MainForm->RefProcessBtn2->Enabled(),
                                MainForm->RefProcessBtn3->Enabled()};
            step();
        });
        Click(button);
        // By now the modal loop has ended, so done shows whether the picker ever became visible.
        EXPECT_TRUE(done);
    }

    void Choose(const std::wstring& name) {
        auto* items = RefProcessForm->ProcessListBox->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (SameText(items->Item(i)->Caption(), name)) RefProcessForm->ProcessListBox->SetSelected(items->Item(i));
        RefProcessForm->ProcessListBoxClick(RefProcessForm->ProcessListBox);
        Click(RefProcessForm->OkBtn);
    }

    std::wstring shownSelection;
    bool okEnabledAtShow = true;
    std::vector<bool> buttonsWhileOpen;
};

// The list is the real one: this test program itself is surely running.
TEST_F(Picker, AChoiceFromTheThirdButtonFillsOnlyTheThirdEdit) {
    StartProgram();
    MainForm->ProcessNameEdit->SetText(L"one.exe");
    OpenWith(MainForm->RefProcessBtn3, [this] { Choose(L"ui_tests.exe"); });
    // While the picker is open, only the button that opened it stays enabled.
    EXPECT_EQ(buttonsWhileOpen, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(SameText(MainForm->ProcessNameEdit3->Text(), L"ui_tests.exe"));
    EXPECT_EQ(MainForm->ProcessNameEdit->Text(), L"one.exe");
    EXPECT_EQ(MainForm->ProcessNameEdit2->Text(), L"");
    EXPECT_TRUE(MainForm->RefProcessBtn->Enabled());
    EXPECT_TRUE(MainForm->RefProcessBtn2->Enabled());
}

TEST_F(Picker, TheEditsNameIsPreselectedIgnoringCaseWithOkStillDisabled) {
    StartProgram();
    MainForm->ProcessNameEdit2->SetText(L"UI_TESTS.EXE");
    OpenWith(MainForm->RefProcessBtn2, [] { Click(RefProcessForm->CancelBtn); });
    EXPECT_TRUE(SameText(shownSelection, L"ui_tests.exe"));
    EXPECT_FALSE(okEnabledAtShow);
    EXPECT_EQ(MainForm->ProcessNameEdit2->Text(), L"UI_TESTS.EXE") << "cancel changes nothing";
    EXPECT_TRUE(MainForm->RefProcessBtn->Enabled());
    EXPECT_TRUE(MainForm->RefProcessBtn3->Enabled());
}

TEST_F(Picker, AKeyboardSelectionEnablesOk) {
    StartProgram();
    bool okAfterSelection = false;
    OpenWith(MainForm->RefProcessBtn, [&] {
        TListView* list = RefProcessForm->ProcessListBox;
        ASSERT_GT(list->Items()->Count(), 0);
        SendMessageW(list->Handle(), WM_KEYDOWN, VK_DOWN, 0);
        SendMessageW(list->Handle(), WM_KEYUP, VK_DOWN, 0);
        okAfterSelection = RefProcessForm->OkBtn->Enabled();
        Click(RefProcessForm->CancelBtn);
    });
    EXPECT_TRUE(okAfterSelection);
}

// The automatic start after the command line comes half a second after the first show,
// also when the user has opened the picker by then.
TEST_F(Picker, AWatchStartedWhileThePickerIsOpenKeepsEverythingLocked) {
    probe.Run({L"notepad.exe"});
    commandLine = L"Dusklatch.exe notepad.exe";
    // This local is a tick count; inside the test it hides the fixture's opened list.
    DWORD opened = 0;
    bool watchSeen = false, closed = false;
    LoopDriver driver([&] {
        if (closed || !RefProcessForm->HandleAllocated() || !IsWindowVisible(RefProcessForm->WindowHandle())) return;
        watchSeen = MainForm->Watching();
        // The driver waits, while the picker is open, until the watch is seen or 30 s have passed
        // since the click was posted, and then cancels.
        if (!watchSeen && GetTickCount() - opened < 30000) return;
        closed = true;
        Click(RefProcessForm->CancelBtn);
    });
    // The click is queued as the first show ends, so it comes before the automatic start,
    // whose timer waits behind every queued message.
    StartProgram([&] {
        opened = GetTickCount();
        PostMessageW(MainForm->RefProcessBtn->Handle(), BM_CLICK, 0, 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return closed; }));
    ASSERT_TRUE(watchSeen);
    EXPECT_TRUE(MainForm->Watching());
    // After a watch starts with the picker open, closing the picker with Cancel leaves every slot
    // control and the run button disabled.
    for (TControl* c : std::initializer_list<TControl*>{MainForm->RefProcessBtn, MainForm->RefProcessBtn2,
                                                       MainForm->RefProcessBtn3, MainForm->ProcessNameEdit,
                                                       MainForm->ProcessNameEdit2, MainForm->ProcessNameEdit3,
                                                       MainForm->SetBtn})
        EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
    EXPECT_EQ(MainForm->ProcessNameEdit->Text(), L"notepad.exe");
}

TEST_F(Picker, TheCloseBoxLeavesEveryButtonEnabled) {
    StartProgram();
    // WM_CLOSE closes the picker as its close box would.
    OpenWith(MainForm->RefProcessBtn, [] { SendMessageW(RefProcessForm->WindowHandle(), WM_CLOSE, 0, 0); });
    EXPECT_TRUE(MainForm->RefProcessBtn->Enabled());
    EXPECT_TRUE(MainForm->RefProcessBtn2->Enabled());
    EXPECT_TRUE(MainForm->RefProcessBtn3->Enabled());
}

using About = AppTest;

TEST_F(About, ShowsTheVersionOfTheResourceAndClosesWithEsc) {
    StartProgram();
    EXPECT_EQ(AboutBox->Label3->Caption(), L"Dusklatch 0.29");
    bool shown = false;
    LoopDriver driver([&] {
        if (shown || !IsWindowVisible(AboutBox->WindowHandle())) return;
        shown = true;
        // This WM_CHAR is sent synchronously, so its effect can be checked on the next line.
        SendMessageW(AboutBox->OKButton->Handle(), WM_CHAR, L'x', 1);  // other keys leave it open
        EXPECT_TRUE(IsWindowVisible(AboutBox->WindowHandle()));
        // Esc is posted as a key-down and as character 27, so the about box's modal loop handles
        // both after the step returns.
        PostMessageW(AboutBox->OKButton->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(AboutBox->OKButton->Handle(), WM_CHAR, 27, 1);
    });
    // VersionMenuClick returns only once the modal about box has closed.
    MainForm->VersionMenuClick(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(IsWindowVisible(AboutBox->WindowHandle()));
}

// Clicked with the mouse while the box shows: each link opens its own caption once and
// the box stays open.
TEST_F(About, ALinkOpensItsOwnCaptionAndTheBoxStaysOpen) {
    StartProgram();
    bool shown = false;
    std::vector<bool> openAfterClick;
    LoopDriver driver([&] {
        if (shown || !IsWindowVisible(AboutBox->WindowHandle())) return;
        shown = true;
        for (TLabel* link : {AboutBox->Label11, AboutBox->URLLabel}) {
            // The point is the centre of the label in the about box's client coordinates, where a
            // real mouse click would arrive.
            const LPARAM at = MAKELPARAM(link->Left() + link->Width() / 2, link->Top() + link->Height() / 2);
            SendMessageW(AboutBox->WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessageW(AboutBox->WindowHandle(), WM_LBUTTONUP, 0, at);
            Application->ProcessMessages();
            openAfterClick.push_back(IsWindowVisible(AboutBox->WindowHandle()) != FALSE);
        }
        // Setting the modal result ends the about box's modal loop, so VersionMenuClick returns.
        AboutBox->SetModalResult(mrOk);
    });
    MainForm->VersionMenuClick(nullptr);
    ASSERT_TRUE(shown);
    // Label11 is expected to open the support page and URLLabel the home page, in click order.
    EXPECT_EQ(opened, (std::vector<std::wstring>{DusklatchSupportPage, OrvalisHomePage}));
    EXPECT_EQ(openAfterClick, (std::vector<bool>{true, true}));
}

}  // namespace

namespace {

using MenuPainter = AppTest;

TEST_F(MenuPainter, PaintsTheItemTheColumnAndTheSeparator) {
    StartProgram();
    TBitmap bitmap;
    bitmap.SetSize(200, 20);
    TMenuItem item(nullptr);
    item.SetCaption(L"Orvalisホームページ(&O)");
    const TRect all = Rect(0, 0, 200, 20);

    // The same 200×20 bitmap is painted first with the last argument true and then with it false,
    // and the colours at the right edge and at x = 2 differ between the two calls.
    MainForm->DusklatchMenuDrawItem(&item, bitmap.Canvas(), all, true);
    EXPECT_EQ(bitmap.Canvas()->Pixel(199, 1), static_cast<TColor>(RGB(49, 106, 197)));
    EXPECT_EQ(bitmap.Canvas()->Pixel(2, 1), static_cast<TColor>(RGB(175, 186, 180)));

    MainForm->DusklatchMenuDrawItem(&item, bitmap.Canvas(), all, false);
    EXPECT_EQ(bitmap.Canvas()->Pixel(199, 1), clWhite);
    EXPECT_EQ(bitmap.Canvas()->Pixel(2, 1), static_cast<TColor>(RGB(237, 214, 152)));

    // A caption of "-" makes a separator: a line at the middle row, y = 10, while the row at y = 3
    // stays white.
    item.SetCaption(L"-");
    MainForm->DusklatchMenuDrawItem(&item, bitmap.Canvas(), all, false);
    EXPECT_EQ(bitmap.Canvas()->Pixel(150, 10), static_cast<TColor>(RGB(192, 192, 192)));
    EXPECT_EQ(bitmap.Canvas()->Pixel(150, 3), clWhite);
}

}  // namespace
