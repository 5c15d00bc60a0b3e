// Radio group, panel, timer, image and shape on real windows.
#include "ControlsKit.h"

using namespace ctlkit;

namespace {

const std::vector<UnicodeString> kModes = {L"シャットダウン", L"再起動", L"スリーブ状態", L"休止状態",
                                           L"指定プロセス終了", L"シャットダウン・シミュレーション"};

int CheckedButton(TCustomRadioGroup* group) {
    int found = -1;
    for (int i = 0; i < group->ButtonCount(); ++i)
        if (SendMessageW(group->Buttons(i)->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED) {
            EXPECT_EQ(found, -1) << "two buttons checked";
            found = i;
        }
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Radio group

using RadioGroupTest = HostForm;

TEST_F(RadioGroupTest, ItemIndexIsLimitedAndClicksOnlyOnAChangeToAnItem) {
    struct Step {
        int set;
        int index;   // ItemIndex afterwards
        int clicks;  // OnClick runs so far
    };
    // Starting from no selection, as the main window's form file leaves it.
    const Step steps[] = {
        {-3, -1, 0},  // below -1 is -1, which is the current index: nothing
        {0, 0, 1},    {0, 0, 1},  // the same index again: nothing
        {7, 5, 2},    // above the last is the last
        {9, 5, 2},    // ... which is now current
        {-1, -1, 2},  // none selected: no click
        {3, 3, 3},    {-2, -1, 3}, {5, 5, 4},
    };
    auto* group = Make<TRadioGroup>(4, 4, 270, 108);
    group->SetCaption(L" 動作モード ");
    group->Items()->SetStrings(kModes);
    ASSERT_EQ(group->ButtonCount(), 6);
    int clicks = 0;
    int indexInHandler = -2;
    group->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, group);
        ++clicks;
        indexInHandler = group->ItemIndex();
    };
    for (const Step& s : steps) {
        group->SetItemIndex(s.set);
        EXPECT_EQ(group->ItemIndex(), s.index) << "set " << s.set;
        EXPECT_EQ(CheckedButton(group), s.index) << "set " << s.set;
        EXPECT_EQ(clicks, s.clicks) << "set " << s.set;
        if (s.index >= 0 && clicks) {
            EXPECT_EQ(indexInHandler, group->ItemIndex());
        }
    }
}

TEST_F(RadioGroupTest, AUserClickGoesTheSameWay) {
    auto* group = Make<TRadioGroup>(4, 4, 270, 108);
    group->Items()->SetStrings(kModes);
    int clicks = 0;
    group->OnClick = [&](TObject*) { ++clicks; };
    SendMessageW(group->Buttons(4)->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(group->ItemIndex(), 4);
    EXPECT_EQ(CheckedButton(group), 4);
    EXPECT_EQ(clicks, 1);
    SendMessageW(group->Buttons(4)->Handle(), BM_CLICK, 0, 0);  // already selected
    EXPECT_EQ(clicks, 1);
    SendMessageW(group->Buttons(1)->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(CheckedButton(group), 1);
    EXPECT_EQ(clicks, 2);
    // The buttons carry the items, Japanese text included.
    EXPECT_EQ(WindowText(group->Buttons(5)->Handle()), L"シャットダウン・シミュレーション");
}

TEST_F(RadioGroupTest, ButtonsFillTheBoxInColumnsAndFollowItsState) {
    auto* group = Make<TRadioGroup>(4, 4, 270, 108);
    group->Items()->SetStrings(kModes);
    // One column: stacked, inside the box, below the caption line.
    for (int i = 0; i < 6; ++i) {
        TRadioButton* b = group->Buttons(i);
        EXPECT_GT(b->Top(), 0);
        EXPECT_LE(b->Top() + b->Height(), group->Height());
        EXPECT_LE(b->Left() + b->Width(), group->Width());
        if (i) {
            EXPECT_GT(b->Top(), group->Buttons(i - 1)->Top());
        }
    }
    group->SetColumns(2);
    EXPECT_EQ(group->Buttons(0)->Left(), group->Buttons(2)->Left());
    EXPECT_GT(group->Buttons(3)->Left(), group->Buttons(2)->Left());
    EXPECT_EQ(group->Buttons(3)->Top(), group->Buttons(0)->Top());

    // Tab enters at the checked button, or at the first while none is checked.
    auto tabStops = [&] {
        std::vector<int> stops;
        for (int i = 0; i < group->ButtonCount(); ++i)
            if (GetWindowLongPtrW(group->Buttons(i)->Handle(), GWL_STYLE) & WS_TABSTOP) stops.push_back(i);
        return stops;
    };
    EXPECT_EQ(tabStops(), std::vector<int>{0});
    group->SetItemIndex(3);
    EXPECT_EQ(tabStops(), std::vector<int>{3});
    SendMessageW(group->Buttons(1)->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(tabStops(), std::vector<int>{1});
    group->SetItemIndex(-1);
    EXPECT_EQ(tabStops(), std::vector<int>{0});

    group->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(group->Buttons(2)->Handle()));
    group->Items()->Delete(5);
    EXPECT_EQ(group->ButtonCount(), 5);
    group->SetItemIndex(8);
    EXPECT_EQ(group->ItemIndex(), 4);
}

// ---------------------------------------------------------------------------------------
// Panel

using PanelTest = HostForm;

TEST_F(PanelTest, PaintsBevelsAroundItsColourAndAlignsChildrenInside) {
    auto* panel = Make<TPanel>(12, 8, 293, 289);
    panel->SetColor(clBtnFace);
    HWND h = panel->Handle();
    EXPECT_TRUE(GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // Raised outer bevel of one pixel: light top-left, dark bottom-right.
    EXPECT_EQ(PaintedPixel(h, 0, 100), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PaintedPixel(h, 292, 100), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PaintedPixel(h, 100, 288), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PaintedPixel(h, 100, 100), GetSysColor(COLOR_BTNFACE));

    auto* inner = Make<TPanel>(0, 0, 10, 10, panel);
    inner->SetAlign(alClient);
    EXPECT_EQ(inner->BoundsRect(), Rect(1, 1, 292, 288));
    panel->SetBevelOuter(bvNone);
    EXPECT_EQ(inner->BoundsRect(), Rect(0, 0, 293, 289));
    EXPECT_EQ(PaintedPixel(h, 0, 100), GetSysColor(COLOR_BTNFACE));
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    EXPECT_EQ(inner->BoundsRect(), Rect(3, 3, 290, 286));
}

// A change of Windows' colours reaches a shown form: what is painted in a system colour
// takes the new one.
TEST_F(PanelTest, NewSystemColoursArePaintedAtOnce) {
    auto* panel = Make<TPanel>(12, 8, 120, 60);
    panel->SetColor(clBtnFace);
    auto* box = Make<TCheckBox>(12, 80, 200, 20);
    box->SetCaption(L"x");
    ShowForm();
    // The panel paints itself; the check box's background comes from its colour message.
    const std::pair<HWND, POINT> probes[] = {{panel->Handle(), {60, 30}}, {box->Handle(), {190, 10}}};
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (const auto& [h, at] : probes) ASSERT_EQ(PaintedPixel(h, at.x, at.y), face);

    const INT element = COLOR_BTNFACE;
    const COLORREF changed = RGB(200, 40, 90);
    ASSERT_TRUE(SetSysColors(1, &element, &changed));
    Pump();
    std::vector<COLORREF> seen;
    for (const auto& [h, at] : probes) seen.push_back(PaintedPixel(h, at.x, at.y));
    SetSysColors(1, &element, &face);
    Pump();
    EXPECT_EQ(seen, (std::vector<COLORREF>{changed, changed}));
    for (const auto& [h, at] : probes) EXPECT_EQ(PaintedPixel(h, at.x, at.y), face);
}

// A click handler may free its sender: nothing of the freed control runs afterwards.
TEST_F(PanelTest, AControlFreedByItsOwnClickIsLeftAlone) {
    auto* panel = Make<TPanel>(12, 8, 100, 50);
    int clicks = 0, upsAfterClick = 0;
    panel->OnClick = [&](TObject* sender) {
        ++clicks;
        delete static_cast<TPanel*>(sender);
    };
    panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { upsAfterClick += clicks; };
    HWND h = panel->Handle();
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(upsAfterClick, 0);
    EXPECT_FALSE(IsWindow(h));
}

// ---------------------------------------------------------------------------------------
// Timer

TEST(TimerTest, TicksWhileEnabledAndRestartsOnChange) {
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
    EXPECT_TRUE(timer.Running());
    int ticks = 0;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    timer.SetInterval(20);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    const int stopped = ticks;
    Sleep(80);
    Pump();
    EXPECT_EQ(ticks, stopped);
    timer.SetEnabled(true);
    EXPECT_TRUE(PumpUntil([&] { return ticks > stopped; }));
    timer.SetInterval(0);  // no period: no timer
    EXPECT_FALSE(timer.Running());
}

TEST(TimerTest, AnExceptionInOnTimerIsShownAndTheTimerGoesOn) {
    ErrorBoxCatcher errors;
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        throw Exception(L"tick failed");
    };
    timer.SetInterval(15);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
    timer.SetEnabled(false);
    EXPECT_GE(errors.texts.size(), 2u);
    EXPECT_EQ(errors.texts.front(), L"tick failed");
}

// ---------------------------------------------------------------------------------------
// Image and shape

using ImageTest = HostForm;

TEST_F(ImageTest, PlacesThePictureByStretchCenterAndProportional) {
    struct Case {
        int pw, ph;
        bool stretch, center, proportional;
        TRect expected;  // in a 100 x 100 control
    };
    const Case cases[] = {
        {40, 20, false, false, false, Rect(0, 0, 40, 20)},
        {40, 20, false, true, false, Rect(30, 40, 70, 60)},
        {40, 20, true, false, false, Rect(0, 0, 100, 100)},
        {40, 20, true, false, true, Rect(0, 0, 100, 50)},
        {40, 20, true, true, true, Rect(0, 25, 100, 75)},
        {40, 20, false, false, true, Rect(0, 0, 40, 20)},  // smaller pictures are not enlarged
        {200, 100, false, false, true, Rect(0, 0, 100, 50)},
        {200, 100, false, false, false, Rect(0, 0, 200, 100)},
    };
    auto* image = Make<TImage>(0, 0, 100, 100);
    for (const Case& c : cases) {
        image->Picture()->Bitmap()->SetSize(c.pw, c.ph);
        image->SetStretch(c.stretch);
        image->SetCenter(c.center);
        image->SetProportional(c.proportional);
        EXPECT_EQ(image->DestRect(), c.expected)
            << c.pw << "x" << c.ph << " s" << c.stretch << " c" << c.center << " p" << c.proportional;
    }
}

TEST_F(ImageTest, AutoSizeTakesThePicturesSizeAndTheIconIsDrawn) {
    auto* panel = Make<TPanel>(0, 0, 100, 100);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    auto* image = Make<TImage>(8, 4, 10, 10, panel);
    image->SetAutoSize(true);
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    ASSERT_FALSE(icon->Empty());
    image->Picture()->Assign(*icon);
    EXPECT_EQ(image->Width(), 32);
    EXPECT_EQ(image->Height(), 32);
    int drawn = 0;
    for (int x = 8; x < 40; x += 2)
        for (int y = 4; y < 36; y += 2) drawn += PaintedPixel(panel->Handle(), x, y) != static_cast<COLORREF>(clWhite);
    EXPECT_GT(drawn, 10);
}

TEST_F(ImageTest, PictureBeyondTheControlIsCutAtItsEdges) {
    // A 10 x 10 image showing a 40 x 40 picture unscaled: outside its own rectangle the
    // panel keeps its colour, whether painted straight, through a buffer or printed.
    ShowForm();
    for (bool buffered : {false, true}) {
        auto* panel = Make<TPanel>(0, 0, 100, 100);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clWhite);
        panel->SetDoubleBuffered(buffered);
        auto* image = Make<TImage>(20, 30, 10, 10, panel);
        TBitmap* bitmap = image->Picture()->Bitmap();
        bitmap->SetSize(40, 40);
        bitmap->Canvas()->Brush()->SetColor(clRed);
        bitmap->Canvas()->FillRect(Rect(0, 0, 40, 40));
        const RECT printed = pixelreadback::ColourBounds(panel->Handle(), RGB(255, 0, 0));
        EXPECT_EQ(printed.left, 20) << buffered;
        EXPECT_EQ(printed.top, 30) << buffered;
        EXPECT_EQ(printed.right, 30) << buffered;
        EXPECT_EQ(printed.bottom, 40) << buffered;

        // On the screen, after a real paint of the panel.
        RedrawWindow(panel->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        HDC dc = GetDC(panel->Handle());
        EXPECT_EQ(GetPixel(dc, 25, 35), RGB(255, 0, 0)) << buffered;
        for (auto [x, y] : {std::pair{30, 35}, {25, 40}, {45, 55}, {19, 35}, {25, 29}})
            EXPECT_EQ(GetPixel(dc, x, y), RGB(255, 255, 255)) << buffered << " " << x << "," << y;
        ReleaseDC(panel->Handle(), dc);
        delete panel;
    }
}

using ShapeTest = HostForm;

TEST_F(ShapeTest, AOnePixelRectangleIsALineInThePenColour) {
    auto* panel = Make<TPanel>(0, 0, 460, 200);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    auto* rule = Make<TShape>(4, 149, 449, 1, panel);
    EXPECT_EQ(PaintedPixel(panel->Handle(), 200, 149), 0u);  // black pen
    EXPECT_EQ(PaintedPixel(panel->Handle(), 200, 150), static_cast<COLORREF>(clWhite));

    auto* disc = Make<TShape>(10, 10, 40, 40, panel);
    disc->SetShape(stCircle);
    disc->Brush()->SetColor(clRed);
    EXPECT_EQ(PaintedPixel(panel->Handle(), 30, 30), static_cast<COLORREF>(clRed));
    EXPECT_EQ(PaintedPixel(panel->Handle(), 11, 11), static_cast<COLORREF>(clWhite));  // outside the circle
    rule->Pen()->SetColor(clBlue);
    EXPECT_EQ(PaintedPixel(panel->Handle(), 200, 149), static_cast<COLORREF>(clBlue));
}
