/*
 * Tests the BorderComboBox and BorderEdit2 controls in two layers. The pure helpers are checked
 * with fixed numbers: Chevron, BitmapDest, HasPicture and TransparentColor in Bordercombobox, and
 * ShowsIcon in Borderedit2. Then the ComboTest fixture places one control, white with a blue
 * border and double buffered, next to a TEdit that takes the focus, and reads its pixels back. The
 * pixel tests feed the same client rectangle to the helpers, so painted positions are checked
 * against the helpers' own arithmetic. Further tests cover deferred repaints, drop-down list
 * selection, form round trips and the search icon's visibility rules.
 */
#include "BorderComboBox.h"
#include "BorderEdit2.h"
#include "DisplayControlsKit.h"

using namespace displaykit;

// In both cases the left point is 16 pixels in from the right edge (121 - 16 = 105, 80 - 16 = 64).
// The tip lies 5 to the right and 6 below it, and the right point is 10 to the right of the left
// one.
TEST(BorderComboBoxGeometry, ChevronPoints) {
    const auto p = Bordercombobox::Chevron(Rect(0, 0, 121, 22));
    EXPECT_EQ(p[0], (TPoint{105, 8}));
    EXPECT_EQ(p[1], (TPoint{110, 14}));
    EXPECT_EQ(p[2], (TPoint{115, 8}));
    const auto q = Bordercombobox::Chevron(Rect(0, 0, 80, 25));  // m = 12
    EXPECT_EQ(q[0], (TPoint{64, 9}));
    EXPECT_EQ(q[1], (TPoint{69, 15}));
    EXPECT_EQ(q[2], (TPoint{74, 9}));
}

TEST(BorderComboBoxGeometry, BitmapPosition) {
    struct Case {
        TRect client;
        int w, h, margin;
        TRect want;
    };
    // Left is right - width - margin (121 - 16 - 3 = 102, or 104 with margin 1). Top is (height -
    // 16) / 2, rounded down: 3 for both 22 and 23, and -3 for a height of 10.
    const Case cases[] = {
        {Rect(0, 0, 121, 22), 16, 16, 3, Rect(102, 3, 118, 19)},  // drop bitmap
        {Rect(0, 0, 121, 22), 16, 16, 1, Rect(104, 3, 120, 19)},  // search icon
        {Rect(0, 0, 121, 23), 16, 16, 3, Rect(102, 3, 118, 19)},  // odd spare rounds down
        {Rect(0, 0, 121, 10), 16, 16, 3, Rect(102, -3, 118, 13)}, // taller than the box
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bordercombobox::BitmapDest(c.client, c.w, c.h, c.margin), c.want) << c.client.Bottom;
}

// A bitmap counts as a picture only if both its width and its height are nonzero.
TEST(BorderComboBoxGeometry, EmptyBitmapsAndTheSearchIconRule) {
    TBitmap none, wide, tall, icon;
    wide.SetSize(16, 0);
    tall.SetSize(0, 16);
    icon.SetSize(16, 16);
    EXPECT_FALSE(Bordercombobox::HasPicture(&none));
    EXPECT_FALSE(Bordercombobox::HasPicture(&wide));
    EXPECT_FALSE(Bordercombobox::HasPicture(&tall));
    EXPECT_TRUE(Bordercombobox::HasPicture(&icon));

    struct Case {
        bool on;
        const TBitmap* bitmap;
        bool focused;
        const wchar_t* text;
        bool shows;
    };
    // The icon shows only when the feature is on, the bitmap has a picture, the control is
    // unfocused and the text is empty. A single space already counts as text.
    const Case cases[] = {
        {true, &icon, false, L"", true},   {false, &icon, false, L"", false}, {true, &wide, false, L"", false},
        {true, &icon, true, L"", false},   {true, &icon, false, L"a", false}, {true, &icon, false, L" ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Borderedit2::ShowsIcon(c.on, c.bitmap, c.focused, c.text), c.shows)
            << c.on << c.focused << static_cast<int>(c.text[0]);
}

// pfDevice is included as well. The lime pixel at (0, 5) is the only one that differs, so a match
// proves the bottom-left pixel is the one being read.
TEST(BorderComboBoxGeometry, TransparentColourIsTheBottomLeftPixelInEveryFormat) {
    for (TPixelFormat format : {pf32bit, pf24bit, pf8bit, pfDevice}) {
        TBitmap b;
        b.SetPixelFormat(format);
        b.SetSize(8, 6);
        b.Canvas()->Brush()->SetColor(clBlue);
        b.Canvas()->FillRect(Rect(0, 0, 8, 6));
        b.Canvas()->Brush()->SetColor(clLime);
        b.Canvas()->FillRect(Rect(0, 5, 1, 6));
        EXPECT_EQ(Bordercombobox::TransparentColor(&b), clLime) << format;
    }
    TBitmap empty;
    EXPECT_EQ(Bordercombobox::TransparentColor(&empty), clNone);
}

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 255, 0);

// A 16 x 16 red square on a green ground; the bottom-left pixel makes green transparent.
std::unique_ptr<TBitmap> Mark() {
    auto b = std::make_unique<TBitmap>();
    b->SetSize(16, 16);
    b->Canvas()->Brush()->SetColor(static_cast<TColor>(kGreen));
    b->Canvas()->FillRect(Rect(0, 0, 16, 16));
    b->Canvas()->Brush()->SetColor(clRed);
    b->Canvas()->FillRect(Rect(4, 4, 12, 12));
    return b;
}

template <class T>
struct ComboTest : FormTest {
    // The TEdit takes the focus so that every test starts with the control unfocused, as the
    // search icon rule needs.
    void SetUp() override {
        FormTest::SetUp();
        other = new TEdit(form);
        other->SetBounds(10, 100, 100, 24);
        other->SetParent(form);
        combo = new T(form);
        combo->SetBounds(10, 10, 121, 22);
        combo->SetColor(clWhite);
        combo->SetBorderColor(clBlue);
        combo->SetDoubleBuffered(true);
        combo->SetParent(form);
        other->SetFocus();
        Pump();
    }
    COLORREF At(int x, int y) { return PrintedPixel(combo->Handle(), x, y); }
    // This converts the window's client area into a TRect, so Chevron and BitmapDest get the same
    // rectangle the control paints into.
    TRect Client() {
        RECT rc;
        GetClientRect(combo->Handle(), &rc);
        return Rect(rc.left, rc.top, rc.right, rc.bottom);
    }
    TEdit* other = nullptr;
    T* combo = nullptr;
};

using BorderComboBoxTest = ComboTest<TBorderComboBox>;
using BorderEdit2Test = ComboTest<TBorderEdit2>;

}  // namespace

TEST_F(BorderComboBoxTest, FrameChevronAndBitmap) {
    const TRect r = Client();
    EXPECT_EQ(At(0, r.Bottom / 2), kBlue);
    EXPECT_EQ(At(r.Right - 1, 2), kBlue);
    EXPECT_EQ(At(r.Right / 2, r.Bottom - 1), kBlue);
    const auto p = Bordercombobox::Chevron(r);
    // One pixel above the tip is drawn in the border colour, while two pixels above the chevron's
    // top row is plain Color.
    EXPECT_EQ(At(p[1].X, p[1].Y - 1), kBlue);  // the chevron's tip, in the frame's colour
    EXPECT_EQ(At(p[1].X, p[0].Y - 2), kWhite);

    auto mark = Mark();
    combo->SetBitmap(mark.get());
    const TRect dest = Bordercombobox::BitmapDest(r, 16, 16, 3);
    // With margin 3, offset 7 lands in the red square (offsets 4 to 11) and offset 1 lands in the
    // green ground.
    EXPECT_EQ(At(dest.Left + 7, dest.Top + 7), kRed);
    EXPECT_EQ(At(dest.Left + 1, dest.Top + 1), kWhite);  // the transparent ground shows Color
    // The canvas lets go of the paint's context once the paint is over.
    EXPECT_EQ(combo->Canvas()->Handle(), nullptr);
}

// The setter only invalidates the control. The update region must still be pending right after the
// call, and the new colour appears only after Pump.
TEST_F(BorderComboBoxTest, SettersRepaintLater) {
    combo->SetBorderColor(clRed);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(combo->Handle(), &update, FALSE));
    Pump();
    EXPECT_EQ(At(0, 10), kRed);
}

TEST_F(BorderComboBoxTest, ListOnlySelectionLeavesTheFlatFaceOnScreen) {
    combo->SetStyle(csDropDownList);
    for (const wchar_t* item : {L"one", L"two", L"three"}) combo->Items()->Add(item);
    combo->SetFocus();
    Pump();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const int y = Client().Bottom / 2;
    auto highlighted = [&] {
        for (int x = 2; x < 90; ++x)
            if (ScreenPixel(combo->Handle(), x, y) == highlight) return true;
        return false;
    };
    struct Case {
        const char* how;
        std::function<void()> select;
    };
    // Each case must move the selection away from where the previous one left it. Afterwards no
    // highlight colour may appear across the middle row, and the left border must stay blue.
    const Case cases[] = {
        {"arrow key", [&] { SendMessageW(combo->Handle(), WM_KEYDOWN, VK_DOWN, 1); }},
        {"code", [&] { combo->SetItemIndex(2); }},
    };
    for (const Case& c : cases) {
        const int before = combo->ItemIndex();
        c.select();
        Pump();
        EXPECT_NE(combo->ItemIndex(), before) << c.how;
        EXPECT_FALSE(highlighted()) << c.how;
        EXPECT_EQ(ScreenPixel(combo->Handle(), 0, y), kBlue) << c.how;
    }
}

TEST_F(BorderComboBoxTest, FormFileRoundTrip) {
    combo->SetName(L"Kind");
    combo->SetBorderColor(clGray);
    // Gray is the default border, so it is not written. A red border and a bitmap are set before
    // the second write so that both have to be stored.
    std::string text = WriteForm(form);
    EXPECT_EQ(text.find("BorderColor ="), std::string::npos) << text;
    combo->SetBorderColor(clRed);
    auto mark = Mark();
    combo->SetBitmap(mark.get());
    text = WriteForm(form);
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TBorderComboBox*>(copy->FindComponent(L"Kind"));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->BorderColor(), clRed);
    EXPECT_TRUE(back->DoubleBuffered());
    EXPECT_FALSE(back->ParentDoubleBuffered());
    EXPECT_EQ(back->Bitmap()->Width(), 16);
    EXPECT_EQ(back->Bitmap()->PixelColor(8, 8), clRed);
    EXPECT_EQ(back->Bitmap()->PixelColor(0, 15), static_cast<TColor>(kGreen));
    TBitmap* owned = combo->Bitmap();
    // Passing nullptr clears the control's own bitmap, which keeps its identity and ends up with
    // width 0.
    combo->SetBitmap(nullptr);  // emptied in place, never replaced
    EXPECT_EQ(combo->Bitmap(), owned);
    EXPECT_EQ(owned->Width(), 0);
    // Writing the read-back copy again must reproduce the Kind block of the text written before
    // the bitmap was cleared.
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "Kind"), ComponentText(text, "Kind"));
}

TEST_F(BorderEdit2Test, SearchIconWhileEmptyAndUnfocused) {
    auto mark = Mark();
    combo->SetBitmap(mark.get());
    // BorderEdit2 places the icon with margin 1, the search-icon case in BitmapDest.
    const TRect dest = Bordercombobox::BitmapDest(Client(), 16, 16, 1);
    const int x = dest.Left + 7, y = dest.Top + 7;
    EXPECT_EQ(At(x, y), kWhite);  // switched off
    combo->SetDispSrchIcon(true);
    EXPECT_EQ(At(x, y), kRed);
    EXPECT_EQ(At(0, 10), kBlue);

    // Any non-empty text hides the icon, and setting the text back to empty brings it back.
    combo->SetText(L"検索語");
    EXPECT_NE(At(x, y), kRed);
    combo->SetText(UnicodeString());
    EXPECT_EQ(At(x, y), kRed);
    combo->SetFocus();  // the focus sits in the combo box's edit window
    Pump();
    EXPECT_TRUE(combo->Focused());
    EXPECT_NE(At(x, y), kRed);
    EXPECT_EQ(combo->Canvas()->Handle(), nullptr);
}

TEST_F(BorderEdit2Test, DoubleBufferedFromTheStartAndRoundTrip) {
    // A control created without an owner is already double buffered, so the default needs no
    // property in the form file.
    TBorderEdit2 fresh(nullptr);
    EXPECT_TRUE(fresh.DoubleBuffered());
    combo->SetName(L"Search");
    combo->SetBorderColor(clGray);
    std::string text = WriteForm(form);
    // With a gray border and the icon off, both properties are at their defaults and neither is
    // written.
    for (const char* prop : {"BorderColor =", "DispSrchIcon ="}) EXPECT_EQ(text.find(prop), std::string::npos) << text;
    combo->SetDispSrchIcon(true);
    combo->SetBorderColor(clRed);
    text = WriteForm(form);
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TBorderEdit2*>(copy->FindComponent(L"Search"));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_TRUE(back->DispSrchIcon());
    EXPECT_EQ(back->BorderColor(), clRed);
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "Search"), ComponentText(text, "Search"));
}
