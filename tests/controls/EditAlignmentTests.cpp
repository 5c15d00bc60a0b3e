/*
 * Tests TEditAlignment in two ways. The pure helpers are checked alone: AlignStyle swaps the
 * alignment bits of a style, and FrameText masks a password. A live control is checked too: its
 * window style, where its text sits, the rings its frame painting draws, and a form-file round
 * trip. The fixture puts a 120 x 24 edit on a shown FormTest form, and Style() reads the style of
 * that edit's window. The last test covers TEditEx, which raises OnAfterPaste once for each
 * WM_PASTE.
 */
#include "DisplayControlsKit.h"
#include "EditAlignment.h"
#include "EditEx.h"

using namespace displaykit;

TEST(EditAlignmentStyle, AlignmentBitsAreReplaced) {
    struct Case {
        LONG style;
        TAlignment align;
        LONG want;
    };
    // The base has neither alignment bit, so every expected value shows exactly which bit
    // AlignStyle sets.
    const LONG base = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    const Case cases[] = {
        {base, taLeftJustify, base},
        {base, taCenter, base | ES_CENTER},
        {base | ES_CENTER, taRightJustify, base | ES_RIGHT},  // never both bits
        {base | ES_RIGHT, taCenter, base | ES_CENTER},
        {base | ES_RIGHT, taLeftJustify, base},
        {base | ES_CENTER | ES_RIGHT, taRightJustify, base | ES_RIGHT},
    };
    // Whatever bits come in, the result keeps only the one that matches the alignment; ES_CENTER |
    // ES_RIGHT with taRightJustify gives ES_RIGHT alone.
    for (const Case& c : cases) EXPECT_EQ(Editalignment::AlignStyle(c.style, c.align), c.want) << c.align;
}

TEST(EditAlignmentStyle, FrameShowsTheMaskOfAPassword) {
    // A password character of 0 leaves the text as it is; any other character replaces each
    // letter, giving six for "secret".
    EXPECT_EQ(Editalignment::FrameText(L"secret", 0), UnicodeString(L"secret"));
    EXPECT_EQ(Editalignment::FrameText(L"secret", L'*'), UnicodeString(L"******"));
    EXPECT_EQ(Editalignment::FrameText(L"", L'*'), UnicodeString());
}

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0), kWhite = RGB(255, 255, 255),
                   kBlue = RGB(0, 0, 255), kLime = RGB(0, 255, 0);

// Colour of a pixel of the whole window, frame included, as the screen shows it.
COLORREF WindowPixel(HWND wnd, int x, int y) {
    RECT r;
    GetWindowRect(wnd, &r);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, r.left + x, r.top + y);
    ReleaseDC(nullptr, screen);
    return c;
}

struct EditAlignmentTest : FormTest {
    void SetUp() override {
        FormTest::SetUp();
        edit = new TEditAlignment(form);
        edit->SetBounds(10, 10, 120, 24);
        edit->SetParent(form);
        Pump();
    }
    // The low two bits hold the edit's alignment: 0 for left, ES_CENTER or ES_RIGHT.
    LONG Style() { return GetWindowLongW(edit->Handle(), GWL_STYLE); }
    TEditAlignment* edit = nullptr;
};

}  // namespace

TEST_F(EditAlignmentTest, AlignmentRewritesTheStyleEveryTime) {
    edit->SetAlignment(taCenter);
    EXPECT_EQ(Style() & 3, ES_CENTER);
    edit->SetAlignment(taRightJustify);
    EXPECT_EQ(Style() & 3, ES_RIGHT);
    // Clearing the bits behind the control's back and then setting the same value shows the setter
    // writes the style even when the value is unchanged.
    SetWindowLongW(edit->Handle(), GWL_STYLE, Style() & ~3);
    edit->SetAlignment(taRightJustify);  // the same value is written again
    EXPECT_EQ(Style() & 3, ES_RIGHT);
    // The new alignment lives in the derived control; the base TEdit's own value stays at its
    // default.
    EXPECT_EQ(edit->TEdit::Alignment(), taLeftJustify);  // the edit's own stays
}

TEST_F(EditAlignmentTest, AlignmentOnALiveEditMovesTheText) {
    // The edit window reads its alignment only when it is made.
    edit->SetColor(clWhite);
    edit->Font()->SetColor(clBlue);
    edit->SetText(L"W");
    RECT client;
    GetClientRect(edit->Handle(), &client);
    const int width = client.right;
    // Starting from right means every step changes the alignment, so each pass tests a real move.
    for (TAlignment a : {taRightJustify, taCenter, taLeftJustify}) {
        edit->SetAlignment(a);
        const TRect ink = PrintedColourBounds(edit->Handle(), kBlue);
        ExpectInkAligned(ink, width, a);
        // The text must survive whatever the setter does to apply the new alignment to the live
        // window.
        EXPECT_EQ(edit->Text(), UnicodeString(L"W"));
    }
}

TEST_F(EditAlignmentTest, AlignmentBeforeAParentWaitsForTheWindow) {
    auto* loose = new TEditAlignment(form);
    // Before the edit has a parent, the value is only stored; it reaches the style once the window
    // exists.
    EXPECT_NO_THROW(loose->SetAlignment(taRightJustify));
    EXPECT_EQ(loose->Alignment(), taRightJustify);
    EXPECT_FALSE(loose->HandleAllocated());
    loose->SetParent(form);
    EXPECT_EQ(GetWindowLongW(loose->Handle(), GWL_STYLE) & 3, ES_RIGHT);
}

TEST_F(EditAlignmentTest, FlatFrameRings) {
    edit->SetColor(clYellow);
    edit->SetBorderColor(clRed);
    // The first frame painting is asynchronous, so the test waits for the corner pixel to turn
    // red.
    ASSERT_TRUE(PumpUntil([&] { return WindowPixel(edit->Handle(), 0, 0) == kRed; }));
    // Outer ring BorderColor on every side, then the edit's colour, then the client area.
    for (auto [x, y] : {std::pair{0, 10}, {60, 0}, {119, 10}, {60, 23}})
        EXPECT_EQ(WindowPixel(edit->Handle(), x, y), kRed) << x << "," << y;
    for (auto [x, y] : {std::pair{1, 10}, {60, 1}, {118, 10}, {60, 22}})
        EXPECT_EQ(WindowPixel(edit->Handle(), x, y), kYellow) << x << "," << y;

    // Later changes on the shown control repaint both rings by themselves.
    edit->SetBorderColor(clBlue);
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(edit->Handle(), 60, 0) == kBlue; }));
    edit->SetColor(clLime);
    EXPECT_TRUE(PumpUntil([&] { return WindowPixel(edit->Handle(), 60, 1) == kLime; }));
}

TEST_F(EditAlignmentTest, FrameFillCoversStalePixelsOnEverySide) {
    edit->SetColor(clYellow);
    edit->SetBorderStyle(bsNone);
    edit->SetBorderStyle(bsSingle);
    // Dirty the whole window, then let only the non-client painting run.
    HDC dc = GetWindowDC(edit->Handle());
    RECT all{0, 0, 120, 24};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(dc, &all, black);
    // A wParam of 1 means the whole frame needs painting; dispatching the message straight to the
    // control runs only its frame painting, with no client paint after it.
    TMessage m{WM_NCPAINT, 1, 0, 0};
    edit->Dispatch(m);
    // The yellow fill must cover the black on all sides of the inner ring.
    for (auto [x, y] : {std::pair{1, 1}, {1, 12}, {60, 1}, {118, 22}}) EXPECT_EQ(GetPixel(dc, x, y), kYellow) << x << "," << y;
    ReleaseDC(edit->Handle(), dc);
}

TEST_F(EditAlignmentTest, PasswordStaysMaskedInTheFrame) {
    // What the non-client painting draws (before the client area paints over it) for a
    // password is what it draws for a plain edit that holds the mask.
    auto framePixels = [&](const wchar_t* text, wchar_t password) {
        edit->SetPasswordChar(password);
        edit->SetText(text);
        HDC dc = GetWindowDC(edit->Handle());
        TMessage m{WM_NCPAINT, 1, 0, 0};
        // Pixels are read straight after the frame painting, before any client paint can cover
        // them.
        edit->Dispatch(m);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x) pixels.push_back(GetPixel(dc, x, y));
        ReleaseDC(edit->Handle(), dc);
        return pixels;
    };
    edit->SetColor(clWhite);
    const auto secret = framePixels(L"WWWWWWWW", L'*');
    const auto mask = framePixels(L"********", 0);
    const auto clear = framePixels(L"WWWWWWWW", 0);
    // The frame is drawn from the masked text, so a password of W's must look the same as eight
    // asterisks and different from the plain W's.
    EXPECT_TRUE(secret == mask);
    EXPECT_FALSE(secret == clear);
}

TEST_F(EditAlignmentTest, FormFileRoundTrip) {
    edit->SetName(L"Amount");
    std::string text = WriteForm(form);
    // Defaults are not written.
    EXPECT_EQ(text.find("BorderColor ="), std::string::npos) << text;
    EXPECT_EQ(text.find("Alignment ="), std::string::npos) << text;
    edit->SetAlignment(taCenter);
    edit->SetBorderColor(clRed);
    text = WriteForm(form);
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TEditAlignment*>(copy->FindComponent(L"Amount"));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->Alignment(), taCenter);
    EXPECT_EQ(back->BorderColor(), clRed);
    // The re-read control builds its window with the centred style.
    EXPECT_EQ(GetWindowLongW(back->Handle(), GWL_STYLE) & 3, ES_CENTER);
    // Writing the copy again gives the same lines, so the round trip is stable.
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "Amount"), ComponentText(text, "Amount"));
}

TEST_F(FormTest, EditExPasteFiresOnceAfterThePaste) {
    auto* edit = new TEditEx(form);
    edit->SetBounds(10, 10, 120, 24);
    edit->SetParent(form);
    std::vector<UnicodeString> seen;
    edit->OnAfterPaste = [&](TObject* s) {
        EXPECT_EQ(s, edit);
        seen.push_back(edit->Text());
    };
    ASSERT_TRUE(OpenClipboard(edit->Handle()));
    EmptyClipboard();
    const wchar_t text[] = L"貼り付け";
    // sizeof includes the terminating null that CF_UNICODETEXT needs; after SetClipboardData
    // succeeds, the clipboard owns the memory.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    memcpy(GlobalLock(h), text, sizeof(text));
    GlobalUnlock(h);
    SetClipboardData(CF_UNICODETEXT, h);
    CloseClipboard();

    // Typing 'a' and then moving right leaves the caret after it, so the paste lands behind the
    // 'a'.
    SendMessageW(edit->Handle(), WM_CHAR, L'a', 0);
    SendMessageW(edit->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(seen.empty());  // other messages never fire it
    SendMessageW(edit->Handle(), WM_PASTE, 0, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], UnicodeString(L"a貼り付け"));  // already in the edit

    edit->SetReadOnly(true);
    // A read-only edit ignores the paste, but the event still fires.
    SendMessageW(edit->Handle(), WM_PASTE, 0, 0);  // nothing changes, still fired
    EXPECT_EQ(seen.size(), 2u);

    edit->SetName(L"Paste");
    const std::string formText = WriteForm(form);
    std::unique_ptr<TForm> copy(ReadForm(formText));
    // TEditEx can be read back from a form file, so its class is registered.
    EXPECT_NE(dynamic_cast<TEditEx*>(copy->FindComponent(L"Paste")), nullptr) << formText;
}
