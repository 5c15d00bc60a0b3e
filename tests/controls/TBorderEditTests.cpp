/*
 * Tests TBorderEdit in two layers. Table tests cover its layout helpers: the cell split, where a
 * character sits in its cell, placeholder choice, text rectangle and flags, and the inner edit's
 * bounds. A fixture form with a plain TEdit and a TBorderEdit then drives focus. Entering shows
 * the inner edit, hands it the text and alignment and turns TabStop off. Leaving stores the text
 * back, hides the edit and restores the user's tab stop. Painting is checked through printed
 * pixels, and form files are checked for round trips, event binding and ActiveControl.
 */
#include "DisplayControlsKit.h"
#include "TBorderEdit.h"

#include <algorithm>
#include <climits>

using namespace displaykit;
using Tborderedit::TCell;

// Each cell's Left equals the previous cell's Right, so neighbours share the boundary pixel. Only
// the last cell is clipped to width - 1. With a length of 0 no cell carries a character.
TEST(BorderEditCells, EdgesAndSeparators) {
    // 100 pixels in 7 cells: 14 each, the first two one wider; the last runs to 99.
    const auto cells = Tborderedit::Cells(100, 7, 0);
    ASSERT_EQ(cells.size(), 7u);
    const int rights[] = {15, 30, 44, 58, 72, 86, 99};
    int left = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].Left, left) << i;
        EXPECT_EQ(cells[i].Right, rights[i]) << i;
        EXPECT_EQ(cells[i].Separator, i + 1 < cells.size()) << i;
        EXPECT_EQ(cells[i].Char, 0) << i;
        left = cells[i].Right;
    }
}

// Characters are numbered from 1 and placed from the right. With 5 characters in 7 cells, the
// first two cells stay empty. With 10 characters only the last 7 (4 to 10) fit. One cell holding 3
// characters shows the third.
TEST(BorderEditCells, CharactersFillFromTheRight) {
    struct Case {
        int count, length;
        std::vector<int> chars;  // per cell, 0 for none
    };
    const Case cases[] = {
        {7, 5, {0, 0, 1, 2, 3, 4, 5}},
        {7, 7, {1, 2, 3, 4, 5, 6, 7}},
        {7, 10, {4, 5, 6, 7, 8, 9, 10}},
        {7, 0, {0, 0, 0, 0, 0, 0, 0}},
        {1, 3, {3}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const TCell& cell : Tborderedit::Cells(100, c.count, c.length)) got.push_back(cell.Char);
        EXPECT_EQ(got, c.chars) << c.count << " cells, " << c.length << " characters";
    }
}

TEST(BorderEditCells, NothingForNoCellsOrNoWidth) {
    // A count of zero or below, down to INT_MIN, gives no cells. So does a width of zero.
    for (int n : {0, -1, INT_MIN}) EXPECT_TRUE(Tborderedit::Cells(100, n, 5).empty()) << n;
    EXPECT_TRUE(Tborderedit::Cells(0, 7, 5).empty());
}

TEST(BorderEditCells, HugeCountStopsAtTheControlsWidth) {
    // Once the cells are narrower than a pixel the rest start at the right edge and
    // would draw nothing: the walk ends there instead of running 2^31 times.
    const auto cells = Tborderedit::Cells(100, INT_MAX, 3);
    // Each of the 100 kept cells is one pixel wide. The last one ends at 100 here, not at 99 as in
    // the seven-cell split.
    ASSERT_EQ(cells.size(), 100u);
    EXPECT_EQ(cells.front().Left, 0);
    EXPECT_EQ(cells.front().Right, 1);
    EXPECT_EQ(cells.back().Left, 99);
    EXPECT_EQ(cells.back().Right, 100);
    for (const TCell& cell : cells) EXPECT_EQ(cell.Char, 0);  // the characters sit in the cut-off cells

    // Just more cells than pixels: the same cut.
    EXPECT_EQ(Tborderedit::Cells(10, 11, 0).size(), 10u);
    EXPECT_EQ(Tborderedit::Cells(10, 10, 0).size(), 10u);
}

// The x position is Left + (cell width - char width) / 2 when the character is narrower, otherwise
// Left. The y position is (height - char height) / 2 - 1, held at 0. For example (20 - 30) / 2 - 1
// = -6 becomes 0, and (20 - 11) / 2 - 1 = 3.
TEST(BorderEditCells, CharacterPositionInsideItsCell) {
    struct Case {
        TCell cell;
        TSize ch;
        int height;
        TPoint want;
    };
    const Case cases[] = {
        {{15, 30, true, 1}, {7, 12}, 20, {19, 3}},   // centred: 15 + 8 / 2, (20 - 12) / 2 - 1
        {{15, 30, true, 1}, {15, 12}, 20, {15, 3}},  // exactly as wide: at the left edge
        {{15, 30, true, 1}, {20, 12}, 20, {15, 3}},  // wider: at the left edge
        {{0, 15, true, 1}, {7, 20}, 20, {4, 0}},     // as tall as the control: at the top
        {{0, 15, true, 1}, {7, 30}, 20, {4, 0}},     // taller
        {{0, 15, true, 1}, {7, 11}, 20, {4, 3}},     // odd spare rounds down
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tborderedit::CellCharPos(c.cell, c.ch, c.height), c.want) << c.cell.Left << " " << c.ch.cx;
}

// The placeholder replaces the text only when drawing is on and the text is empty or only spaces,
// tabs, CR and LF. Otherwise the text is shown untrimmed.
TEST(BorderEditText, PlaceholderOnlyForBlankText) {
    struct Case {
        const wchar_t* display;
        bool draw;
        const wchar_t* want;
        bool placeholder;
    };
    const Case cases[] = {
        {L"", true, L"未入力", true},
        {L"   ", true, L"未入力", true},
        {L"\t \r\n", true, L"未入力", true},
        {L"   ", false, L"   ", false},  // drawn as they are
        {L" a ", true, L" a ", false},    // untrimmed
        {L"\u3000", true, L"\u3000", false},  // a full-width space is text
    };
    for (const Case& c : cases) {
        const auto shown = Tborderedit::ShownText(c.display, c.draw, L"未入力");
        // The first code unit is streamed as an int to tell the failing case apart.
        EXPECT_EQ(shown.Text, UnicodeString(c.want)) << static_cast<int>(c.display[0]);
        EXPECT_EQ(shown.Placeholder, c.placeholder);
    }
}

TEST(BorderEditText, RectangleFlagsAndInnerEdit) {
    // Arguments are width, height, text height and border. Left is 1, or 2 with a border. Right is
    // width, or width - 1 with a border. Bottom is height - 1, and top is (24 - 14) / 2 = 5.
    EXPECT_EQ(Tborderedit::TextRect(100, 24, 14, false), Rect(1, 5, 100, 23));
    EXPECT_EQ(Tborderedit::TextRect(100, 24, 14, true), Rect(2, 5, 99, 23));
    // (10 - 15) / 2 truncates -2.5 to -2.
    EXPECT_EQ(Tborderedit::TextRect(100, 10, 15, false).Top, -2);  // a taller text starts above
    // Every alignment keeps DT_EXPANDTABS, DT_VCENTER and DT_NOPREFIX. Right and centre add
    // DT_RIGHT and DT_CENTER.
    EXPECT_EQ(Tborderedit::TextFlags(taLeftJustify), UINT(DT_EXPANDTABS | DT_VCENTER | DT_NOPREFIX));
    EXPECT_EQ(Tborderedit::TextFlags(taRightJustify), UINT(DT_EXPANDTABS | DT_VCENTER | DT_NOPREFIX | DT_RIGHT));
    EXPECT_EQ(Tborderedit::TextFlags(taCenter), UINT(DT_EXPANDTABS | DT_VCENTER | DT_NOPREFIX | DT_CENTER));

    // The top is (24 - 16) / 2 = 4 and the bottom is top + 16. A border moves left from 1 to 2 and
    // narrows the width from 99 to 97.
    EXPECT_EQ(Tborderedit::InnerEditBounds(100, 24, 16, true), Rect(2, 4, 2 + 97, 20));
    EXPECT_EQ(Tborderedit::InnerEditBounds(100, 24, 16, false), Rect(1, 4, 1 + 99, 20));
    EXPECT_EQ(Tborderedit::InnerEditBounds(100, 10, 16, false), Rect(1, 0, 100, 16));  // never above the top
}

namespace {

// kGreen has the value clGreen prints as, which is what the placeholder tests count.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 128, 0);

// Where the text's colour, blue, lies in what a window prints.
TRect InkBounds(HWND wnd) { return PrintedColourBounds(wnd, RGB(0, 0, 255)); }

// The plain TEdit gives the tests somewhere to move the focus. The handlers record how many
// entries and exits happened, whether the inner edit was still hidden when OnEnter ran, and Text
// as OnExit saw it. Pump lets the queued focus messages land before a test reads state.
struct BorderEditTest : FormTest {
    void SetUp() override {
        FormTest::SetUp();
        other = new TEdit(form);
        other->SetBounds(10, 100, 100, 24);
        other->SetParent(form);
        box = new TBorderEdit(form);
        box->SetBounds(10, 10, 100, 24);
        box->SetColor(clWhite);
        box->SetParent(form);
        box->OnEnter = [this](TObject*) {
            ++enters;
            enteredWhileHidden = !box->Edit()->Visible();
        };
        box->OnExit = [this](TObject*) {
            ++exits;
            textAtExit = box->Text();
        };
        Pump();
    }
    // Pixels of the given colour in the printed control.
    int Count(COLORREF c) {
        // The control's own window is printed, so coordinates and counts are local to the control.
        const auto pixels = PrintedPixels(box->Handle());
        return static_cast<int>(std::count(pixels.begin(), pixels.end(), c));
    }
    TEdit* other = nullptr;
    TBorderEdit* box = nullptr;
    int enters = 0, exits = 0;
    bool enteredWhileHidden = false;
    UnicodeString textAtExit;
};

}  // namespace

TEST_F(BorderEditTest, FocusShowsTheInnerEditAndLeavingStoresItsText) {
    box->SetText(L"abc");
    box->SetBorderDraw(true);
    // The alignment is set while idle so the next entry has to carry it into the inner edit.
    box->SetAlignment(taRightJustify);  // the inner edit takes it at the next entry
    other->SetFocus();
    Pump();
    ASSERT_TRUE(box->TabStop());

    box->SetFocus();
    Pump();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);  // focusing its own inner edit is no exit
    // OnEnter ran before the inner edit was made visible.
    EXPECT_TRUE(enteredWhileHidden);
    EXPECT_TRUE(box->Edit()->Visible());
    EXPECT_EQ(GetFocus(), box->Edit()->Handle());
    EXPECT_FALSE(box->TabStop());
    EXPECT_EQ(box->Edit()->Text(), UnicodeString(L"abc"));
    // A border gives the InnerEditBounds result (2, 97) rather than (1, 99).
    EXPECT_EQ(box->Edit()->Left(), 2);
    EXPECT_EQ(box->Edit()->Width(), 97);
    // The low two style bits hold ES_LEFT, ES_CENTER or ES_RIGHT.
    EXPECT_EQ(GetWindowLongW(box->Edit()->Handle(), GWL_STYLE) & 3, ES_RIGHT);

    box->SetText(L"xyz");  // goes to the inner edit
    EXPECT_EQ(box->Edit()->Text(), UnicodeString(L"xyz"));
    // The caret is put after the third character so the typed character is appended.
    SendMessageW(box->Edit()->Handle(), EM_SETSEL, 3, 3);
    SendMessageW(box->Edit()->Handle(), WM_CHAR, L'!', 0);
    EXPECT_EQ(box->Text(), UnicodeString(L"xyz!"));

    other->SetFocus();
    Pump();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // OnExit already sees the typed text, so it was stored before the handler ran.
    EXPECT_EQ(textAtExit, UnicodeString(L"xyz!"));
    EXPECT_FALSE(box->Edit()->Visible());
    EXPECT_TRUE(box->TabStop());
    EXPECT_EQ(box->Text(), UnicodeString(L"xyz!"));
}

// The handler moves the focus away during entry. The entry counts as one enter and one exit, and
// the text is not lost. Because TabStop was false before entry, the ended entry leaves it false.
TEST_F(BorderEditTest, EnterHandlerThatMovesTheFocusOnKeepsTheText) {
    box->SetText(L"kept");
    box->SetTabStop(false);
    other->SetFocus();
    Pump();
    box->OnEnter = [this](TObject*) {
        ++enters;
        other->SetFocus();
    };
    box->SetFocus();
    Pump();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(textAtExit, UnicodeString(L"kept"));
    EXPECT_EQ(box->Text(), UnicodeString(L"kept"));
    EXPECT_FALSE(box->Edit()->Visible());
    EXPECT_EQ(GetFocus(), other->Handle());
    EXPECT_FALSE(box->TabStop());  // the user's value, untouched by the ended entry

    // The next entry runs whole.
    box->OnEnter = nullptr;
    box->SetFocus();
    Pump();
    EXPECT_TRUE(box->Edit()->Visible());
    EXPECT_EQ(box->Edit()->Text(), UnicodeString(L"kept"));
}

// The form file writes the user's tab stop, not the false the control holds while editing. The
// default true is therefore omitted.
TEST_F(BorderEditTest, FormFileKeepsTheUsersTabStopWhileEditing) {
    box->SetName(L"Code");
    box->SetFocus();
    Pump();
    ASSERT_TRUE(box->Edit()->Visible());
    ASSERT_FALSE(box->TabStop());  // off while the inner edit has the focus
    std::string text = WriteForm(form);
    EXPECT_EQ(ComponentText(text, "Code").find("TabStop"), std::string::npos) << text;

    // Set while editing, the value comes back when the editing ends.
    box->SetUserTabStop(false);
    EXPECT_FALSE(box->UserTabStop());
    text = WriteForm(form);
    EXPECT_NE(ComponentText(text, "Code").find("TabStop = False"), std::string::npos) << text;
    other->SetFocus();
    Pump();
    EXPECT_FALSE(box->TabStop());
}

TEST_F(BorderEditTest, InnerEditShowsTheTextAligned) {
    // An edit window reads its alignment when it is made; the text must not jump to the
    // left on entry.
    box->SetText(L"W");
    box->Font()->SetColor(clBlue);
    for (TAlignment a : {taRightJustify, taCenter, taLeftJustify}) {
        // The focus leaves first so each alignment is applied by a fresh entry.
        other->SetFocus();
        Pump();
        box->SetAlignment(a);
        box->SetFocus();
        Pump();
        ASSERT_TRUE(box->Edit()->Visible());
        // Clearing the selection draws the text in the font colour, not in the highlight colour.
        SendMessageW(box->Edit()->Handle(), EM_SETSEL, 0, 0);  // the text in its own colour
        const TRect ink = InkBounds(box->Edit()->Handle());
        const int width = box->Edit()->ClientWidth();
        ExpectInkAligned(ink, width, a);
        EXPECT_EQ(box->Edit()->Text(), UnicodeString(L"W"));
    }
}

TEST_F(BorderEditTest, FaceShowsAnAmpersandAsItIs) {
    box->Font()->SetColor(clBlue);
    auto inkRight = [&](const wchar_t* text) {
        box->SetText(text);
        // Only blue pixels count, so the border and background do not move the right edge.
        return InkBounds(box->Handle()).Right;
    };
    // As an accelerator prefix the ampersand would vanish and 'A&B' be as wide as 'AB'.
    EXPECT_GT(inkRight(L"A&B"), inkRight(L"AB") + 2);
}

TEST_F(BorderEditTest, DoubleClickOnlyInTheInnerEdit) {
    std::vector<TObject*> dbl;
    box->OnDblClick = [&](TObject* s) { dbl.push_back(s); };
    box->SetFocus();
    Pump();
    ASSERT_TRUE(box->Edit()->Visible());
    // The margin around the inner edit is the control's own window.
    SendMessageW(box->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(0, 0));
    SendMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    EXPECT_TRUE(dbl.empty());
    SendMessageW(box->Edit()->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(box->Edit()->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ASSERT_EQ(dbl.size(), 1u);
    // A double-click inside the inner edit is reported with the box, not the inner edit, as
    // sender.
    EXPECT_EQ(dbl[0], box);
}

TEST_F(BorderEditTest, PlaceholderFontScalesWithTheForm) {
    box->NoCaptionFont()->SetHeight(-12);
    box->Font()->SetHeight(-12);
    // Scaling from 96 to 144 pixels per inch is a factor of 1.5, so -12 becomes -18 for both
    // fonts.
    form->ScaleControl(144, 96);
    EXPECT_EQ(box->Font()->Height(), -18);
    EXPECT_EQ(box->NoCaptionFont()->Height(), -18);
    EXPECT_EQ(box->NoCaptionFont()->PixelsPerInch(), box->Font()->PixelsPerInch());
}

TEST_F(BorderEditTest, ClickEntersEditing) {
    other->SetFocus();
    Pump();
    // Perform delivers the messages straight to the control. The click on the face starts editing
    // without counting an exit.
    box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
    box->Perform(WM_LBUTTONUP, 0, MAKELPARAM(50, 10));
    Pump();
    EXPECT_TRUE(box->Edit()->Visible());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
}

TEST_F(BorderEditTest, InnerEditEventsAndTheirSenders) {
    std::vector<TObject*> changes, dbl;
    box->Edit()->OnChange = [&](TObject* s) { changes.push_back(s); };
    box->OnDblClick = [&](TObject* s) { dbl.push_back(s); };
    box->SetText(L"stored");
    box->SetFocus();
    Pump();
    // Moving the stored text into the inner edit when editing starts fires no OnChange.
    EXPECT_TRUE(changes.empty());  // loading the stored text is no change
    SendMessageW(box->Edit()->Handle(), WM_CHAR, L'x', 0);
    ASSERT_EQ(changes.size(), 1u);
    // OnChange belongs to the inner edit and keeps it as sender.
    EXPECT_EQ(changes[0], box->Edit());
    SendMessageW(box->Edit()->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0], box);
}

TEST_F(BorderEditTest, DisplayStringChangesOnlyWhatIsShown) {
    int calls = 0;
    // OnDispStr rewrites only the shown string. Text keeps the stored value, and the inner edit is
    // given the raw text.
    box->OnDispStr = [&](TObject* s, String& d) {
        EXPECT_EQ(s, box);
        ++calls;
        d = L"[" + d + L"]";
    };
    box->SetText(L"7");
    EXPECT_EQ(box->Text(), UnicodeString(L"7"));
    EXPECT_EQ(box->GetDispStr(), UnicodeString(L"[7]"));
    const int before = calls;
    // Printing forces a paint. Each paint calls OnDispStr again, both idle and while editing.
    PrintedPixel(box->Handle(), 0, 0);
    EXPECT_GT(calls, before);
    box->SetFocus();
    Pump();
    const int editing = calls;
    PrintedPixel(box->Handle(), 0, 0);
    EXPECT_GT(calls, editing);  // also while editing
    EXPECT_EQ(box->Edit()->Text(), UnicodeString(L"7"));
}

TEST_F(BorderEditTest, FaceIsPaintedIntoTheGivenContext) {
    // Printed (WM_PRINTCLIENT) and double-buffered paints both show the face.
    box->SetBorderColor(clRed);
    box->SetBorderDraw(true);
    // (0, 0) and (99, 23) are the outermost pixels of the 100 by 24 control, so the border covers
    // both corners.
    EXPECT_EQ(PrintedPixel(box->Handle(), 0, 0), kRed);
    EXPECT_EQ(PrintedPixel(box->Handle(), 99, 23), kRed);
    EXPECT_EQ(PrintedPixel(box->Handle(), 50, 2), kWhite);
    box->SetDoubleBuffered(true);
    box->SetBorderColor(clBlue);
    // The double-buffered path is only seen on screen after a real repaint, so messages are pumped
    // until the new colour appears.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(box->Handle(), 0, 12) == kBlue; }));
    EXPECT_EQ(ScreenPixel(box->Handle(), 50, 2), kWhite);
}

TEST_F(BorderEditTest, CellsPlaceholderAndText) {
    box->ColPen()->SetColor(clRed);
    box->SetText(L"12");
    box->SetColSeparateDraw(true);
    // These are the cell boundaries from the 100-pixel, 7-cell split in the Cells test. Pixel 16
    // and pixel 2 fall inside cells.
    for (int x : {15, 30, 44, 58, 72, 86}) EXPECT_EQ(PrintedPixel(box->Handle(), x, 10), kRed) << x;
    EXPECT_EQ(PrintedPixel(box->Handle(), 16, 10), kWhite);
    EXPECT_EQ(PrintedPixel(box->Handle(), 2, 10), kWhite);

    // INT_MAX cells are cut to one per pixel, so every column inside the control is a separator.
    box->SetColSeparateNum(INT_MAX);  // a pixel-wide stripe per cell, quickly
    EXPECT_EQ(PrintedPixel(box->Handle(), 50, 10), kRed);
    box->SetColSeparateNum(0);  // background only
    EXPECT_EQ(Count(kRed), 0);

    box->SetColSeparateDraw(false);
    box->SetText(L"   ");
    box->NoCaptionFont()->SetColor(clGreen);
    box->SetNoCaption(L"未入力");
    // Blank text alone does not show the placeholder while NoCaptionDraw is off.
    EXPECT_EQ(Count(kGreen), 0);  // not switched on
    box->SetNoCaptionDraw(true);  // shown from the next paint on
    EXPECT_GT(Count(kGreen), 0);
    box->Font()->SetColor(clBlue);
    box->SetText(L"abc");
    // Real text replaces the placeholder, so no green remains.
    EXPECT_EQ(Count(kGreen), 0);
    EXPECT_GT(Count(kBlue), 0);
}

TEST_F(BorderEditTest, FormFileRoundTrip) {
    box->SetName(L"Code");
    std::string text = WriteForm(form);
    // A fresh control writes none of these properties, because each still holds its default.
    for (const char* prop : {"BorderDraw =", "ColSeparateDraw =", "ColSeparateNum =", "NoCaption =",
                             "NoCaptionDraw =", "BorderColor =", "Alignment =", "ImeMode =", "Text =", "TabStop ="})
        EXPECT_EQ(text.find(prop), std::string::npos) << prop << "\n" << text;

    box->SetText(L"値");
    box->SetBorderDraw(true);
    box->SetAlignment(taCenter);
    box->SetColSeparateDraw(true);
    box->SetColSeparateNum(0);  // differs from the starting 7 and must survive
    box->ColPen()->SetColor(clRed);
    box->NoCaptionFont()->SetColor(clGreen);
    box->SetNoCaption(L"未入力");
    box->SetNoCaptionDraw(true);
    box->SetBorderColor(clBlue);
    box->SetTabStop(false);
    text = WriteForm(form);
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TBorderEdit*>(copy->FindComponent(L"Code"));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->Text(), UnicodeString(L"値"));
    EXPECT_TRUE(back->BorderDraw());
    EXPECT_EQ(back->Alignment(), taCenter);
    EXPECT_TRUE(back->ColSeparateDraw());
    EXPECT_EQ(back->ColSeparateNum(), 0);
    EXPECT_EQ(back->ColPen()->Color(), clRed);
    EXPECT_EQ(back->NoCaptionFont()->Color(), clGreen);
    EXPECT_EQ(back->NoCaption(), UnicodeString(L"未入力"));
    EXPECT_TRUE(back->NoCaptionDraw());
    EXPECT_EQ(back->BorderColor(), clBlue);
    EXPECT_FALSE(back->TabStop());
    // Writing the reloaded form again gives the same text for Code, so nothing is lost or added on
    // the second pass.
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "Code"), ComponentText(text, "Code"));
}

// The form reads its own text in the constructor. It registers the control classes first so that
// TBorderEdit resolves. DefineBindings links the object named Code to the Code field and the name
// CodeDispStr in the text to the member function.
class TDispStrForm : public TForm {
    VCL_CLASS(TDispStrForm, TForm)
public:
    explicit TDispStrForm(TComponent* owner) : TForm(owner) {
        RegisterControlSet();
        ReadFormText(R"(object F: TDispStrForm
  object Code: TBorderEdit
    Width = 150
    Height = 22
    Text = 'abc'
    OnDispStr = CodeDispStr
  end
end
)");
    }
    // It stays null unless reading the form text binds it.
    TBorderEdit* Code = nullptr;
    void DefineBindings(TStreamBindings& b) override {
        b.Field(L"Code", Code);
        b.Method(L"CodeDispStr", this, &TDispStrForm::CodeDispStr);
    }
    void CodeDispStr(TObject*, String& s) { s = L"[" + s + L"]"; }
};

const TClassInfo& TDispStrForm::StaticClassInfo() {
    // The class is named as in the form text's object line, with TForm as its base and no extra
    // properties.
    static const TClassInfo info = TClassInfo::Make<TDispStrForm, TForm>(L"TDispStrForm", {});
    return info;
}

TEST(BorderEditForm, DisplayEventIsBoundFromTheFormFile) {
    TDispStrForm form(nullptr);
    ASSERT_NE(form.Code, nullptr);
    // The bound handler brackets only the shown string.
    EXPECT_EQ(form.Code->GetDispStr(), UnicodeString(L"[abc]"));
    EXPECT_EQ(form.Code->Text(), UnicodeString(L"abc"));
}

TEST(BorderEditForm, ActiveControlOfAFormStartsEditing) {
    RegisterControlSet();
    const std::string text = R"(object F: TForm
  Left = 40
  Top = 40
  ClientWidth = 300
  ClientHeight = 120
  ActiveControl = Second
  object First: TBorderEdit
    Left = 10
    Top = 10
    Width = 150
    Height = 22
    Text = 'one'
  end
  object Second: TBorderEdit
    Left = 10
    Top = 50
    Width = 150
    Height = 22
    Text = 'two'
  end
end
)";
    // ActiveControl = Second names a control declared later in the same text.
    std::unique_ptr<TForm> form(ReadForm(text));
    form->Show();
    auto* second = dynamic_cast<TBorderEdit*>(form->FindComponent(L"Second"));
    auto* first = dynamic_cast<TBorderEdit*>(form->FindComponent(L"First"));
    ASSERT_NE(second, nullptr);
    // Entry into editing happens once the form's messages are processed, so the test pumps until
    // the inner edit appears.
    EXPECT_TRUE(PumpUntil([&] { return second->Edit()->Visible(); }));
    EXPECT_EQ(GetFocus(), second->Edit()->WindowHandle());
    EXPECT_EQ(second->Edit()->Text(), UnicodeString(L"two"));
    // Only the active control enters editing; First stays idle.
    EXPECT_FALSE(first->Edit()->Visible());
}
