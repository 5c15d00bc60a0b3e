// TBaseEdit on a shown form: focus rewrites, key and paste filtering, painting by state,
// the search icon, the password mask, form-file round trips and the palette.
#include "Clipbrd.h"
#include "ControlSet.h"
#include "TBaseEdit.h"
#include "TestPrint.h"

#include <windows.h>
#include <imm.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

// Runs the application's message loop until the queue is empty, so that focus changes,
// re-creations and repaints queued by a call have run before the test checks anything.
void Pump() { Application->ProcessMessages(); }

// Property values of the kinds these tests compare: numbers and texts.
bool SameValue(const TValue& a, const TValue& b) {
    // Values of different kinds are never equal, and because of this check the std::get calls
    // below always find the same kind in b and never throw.
    if (a.index() != b.index()) return false;
    if (auto* x = std::get_if<int64_t>(&a)) return *x == std::get<int64_t>(b);
    if (auto* x = std::get_if<double>(&a)) return *x == std::get<double>(b);
    if (auto* x = std::get_if<UnicodeString>(&a)) return *x == std::get<UnicodeString>(b);
    if (auto* x = std::get_if<TObject*>(&a)) return *x == std::get<TObject*>(b);
    // Any kind not listed above compares unequal, even to itself.
    return false;
}

// IntEdit is an integer field with commas and a Number key filter, so it shows "1,234" while
// unfocused. Its key and paste events are bound by name to the form's handlers. OkBtn is the
// default button, so Enter on the form reaches OkBtnClick.
const char* const kEditForm = R"(object EditForm: TForm
  Left = 40
  Top = 40
  ClientWidth = 320
  ClientHeight = 200
  Caption = 'Edits'
  object IntEdit: TBaseEdit
    Left = 10
    Top = 10
    Width = 100
    Height = 20
    DataType = Integer
    UseComma = True
    KeyFilter = Number
    Text = '1,234'
    OnKeyPress = EditKeyPress
    OnAfterPaste = EditAfterPaste
  end
  object OtherEdit: TBaseEdit
    Left = 10
    Top = 40
    Width = 100
    Height = 20
  end
  object PlainEdit: TBaseEdit
    Left = 10
    Top = 70
    Width = 100
    Height = 20
  end
  object OkBtn: TButton
    Left = 200
    Top = 10
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    OnClick = OkBtnClick
  end
end
)";

class TEditForm : public TForm {
    VCL_CLASS(TEditForm, TForm)
public:
    explicit TEditForm(TComponent* owner) : TForm(owner) {
        // Registering the control set first lets the form text name TBaseEdit; the palette test
        // shows that a second call registers nothing more.
        RegisterControlSet();
        ReadFormText(kEditForm);
    }
    TBaseEdit* IntEdit = nullptr;
    TBaseEdit* OtherEdit = nullptr;
    TBaseEdit* PlainEdit = nullptr;
    TButton* OkBtn = nullptr;
    // Keys collects each character handed to OnKeyPress, Pastes counts OnAfterPaste and OkClicks
    // counts OK clicks; the tests compare these against what reached the field.
    std::wstring Keys;
    int Pastes = 0, OkClicks = 0;

    void DefineBindings(TStreamBindings& b) override {
        b.Field(L"IntEdit", IntEdit);
        b.Field(L"OtherEdit", OtherEdit);
        b.Field(L"PlainEdit", PlainEdit);
        b.Field(L"OkBtn", OkBtn);
        // The handler names here must match the OnKeyPress, OnAfterPaste and OnClick values
        // written in kEditForm.
        b.Method(L"EditKeyPress", this, &TEditForm::EditKeyPress);
        b.Method(L"EditAfterPaste", this, &TEditForm::EditAfterPaste);
        b.Method(L"OkBtnClick", this, &TEditForm::OkBtnClick);
    }
    // The key comes by reference and is left as it is, so recording it never changes what the
    // field receives.
    void EditKeyPress(TObject*, wchar_t& key) { Keys += key; }
    void EditAfterPaste(TObject*) { ++Pastes; }
    void OkBtnClick(TObject*) { ++OkClicks; }
};

const TClassInfo& TEditForm::StaticClassInfo() {
    // Registered under its own name with TForm as base and an empty list of properties of its own.
    static const TClassInfo info = TClassInfo::Make<TEditForm, TForm>(L"TEditForm", {});
    return info;
}

void SetClipboardText(const std::wstring& text) { Clipboard()->SetAsText(UnicodeString(text)); }

// The control's client area as it paints itself, through WM_PRINTCLIENT into a bitmap.
class TPrinted {
public:
    // Builds a memory DC and a bitmap the size of the control's client area, then asks the control
    // to paint its client area and background into it. Pixels can then be read without any window
    // being on screen.
    explicit TPrinted(TWinControl* control) {
        HWND wnd = control->Handle();
        RECT r;
        GetClientRect(wnd, &r);
        // The client rectangle always starts at 0,0, so its right and bottom are the width and
        // height.
        width_ = r.right;
        height_ = r.bottom;
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width_, height_);
        // The screen DC only serves as the template for the compatible DC and bitmap, so it is
        // released at once.
        ReleaseDC(nullptr, screen);
        // The DC's original bitmap is kept so the destructor can select it back before the bitmap
        // is deleted; a bitmap still selected into a DC cannot be deleted.
        old_ = SelectObject(dc_, bitmap_);
        SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT | PRF_ERASEBKGND);
    }
    ~TPrinted() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // Coordinates are client coordinates of the printed control; GetPixel returns CLR_INVALID
    // outside the bitmap.
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // Whether any pixel of the rectangle has the colour.
    bool Contains(const TRect& r, COLORREF c) const {
        // Rows run from Top up to but not including Bottom, and columns likewise, so an empty
        // rectangle contains nothing.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(x, y) == c) return true;
        return false;
    }
    bool SameAs(const TPrinted& other, const TRect& r) const {
        // Compares the same coordinates in both captures; an empty rectangle counts as the same.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        return true;
    }

private:
    int width_ = 0, height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// Focus is put on OtherEdit after showing, so IntEdit starts unfocused and shows its comma form,
// which GainingAndLosingTheFocusRewritesTheText relies on.
struct BaseEditTest : ::testing::Test {
    void SetUp() override {
        form = new TEditForm(nullptr);
        form->Show();
        Pump();
        form->OtherEdit->SetFocus();
        Pump();
    }
    void TearDown() override {
        delete form;
        Pump();
    }
    void Focus(TWinControl* c) {
        // Pumping after SetFocus lets the enter and exit handling run before the caller checks
        // text or selection.
        c->SetFocus();
        Pump();
    }
    void Char(TWinControl* c, wchar_t key) {
        // Sends the character straight to the window with a repeat count of 1. No WM_KEYDOWN comes
        // first, so only the field's character handling is exercised.
        SendMessageW(c->Handle(), WM_CHAR, key, 1);
        Pump();
    }
    TEditForm* form = nullptr;
};

}  // namespace

TEST(BaseEditGeometry, EditRectangleByLayout) {
    using baseedit::EditRectFor;
    // With a 100 by 20 client and margins of 3, left and right are always 3 and 97. Top and bottom
    // are 2 and 18 with a border and 1 and 19 without.
    const TRect client = Rect(0, 0, 100, 20);
    const baseedit::TEdges margins{3, 3, 3, 3};
    // Only the top and bottom of the old rectangle matter; they are kept when the text height is
    // not known.
    const TRect old = Rect(0, 7, 0, 9);
    struct Case { TTextLayout layout; bool border; std::optional<int> height; TRect expected; };
    // Centred, the expected top is half the spare height, truncated, and the bottom mirrors it.
    // Height 12 gives 4 and 16, height 15 gives 2 and 18, and height 25 gives -2 and 22.
    // Bottom-aligned with 15, the bottom is 20 less a margin of 3, and 17 less 15 gives a top of
    // 2.
    const Case cases[] = {
        {tlTop, true, std::nullopt, Rect(3, 2, 97, 18)},
        {tlTop, false, std::nullopt, Rect(3, 1, 97, 19)},
        {tlCenter, true, 15, Rect(3, 2, 97, 18)},
        {tlCenter, true, 12, Rect(3, 4, 97, 16)},
        {tlCenter, true, 25, Rect(3, -2, 97, 22)},
        {tlCenter, true, std::nullopt, Rect(3, 7, 97, 9)},  // not measured: top and bottom kept
        {tlBottom, true, 15, Rect(3, 2, 97, 17)},           // one text height above the margin
        {tlBottom, true, std::nullopt, Rect(3, 7, 97, 9)},
    };
    // Unmeasured heights print as -1.
    for (const auto& c : cases)
        EXPECT_EQ(EditRectFor(client, margins, c.layout, c.border, c.height, old), c.expected)
            << "layout " << c.layout << " height " << c.height.value_or(-1);
}

TEST(BaseEditGeometry, TextPlacementIconAndColours) {
    const TRect edit = Rect(3, 2, 97, 18);
    // The edit rectangle is 94 wide, so centring a 31-wide text gives 3 + 47 - 15 = 35, with the
    // half width truncated. Right-justifying a 30-wide text gives 97 - 30 = 67.
    EXPECT_EQ(baseedit::TextLeft(taLeftJustify, edit, 30), 3);
    EXPECT_EQ(baseedit::TextLeft(taCenter, edit, 31), 3 + 47 - 15);
    EXPECT_EQ(baseedit::TextLeft(taRightJustify, edit, 30), 67);
    // A 16 by 16 icon ends one pixel inside the right edge, at 99, so it starts at 83, and the
    // spare 4 pixels of height are split to give 2 and 18.
    EXPECT_EQ(baseedit::SearchIconRect(Rect(0, 0, 100, 20), 16, 16), Rect(83, 2, 99, 18));
    // Each character is replaced by the password character; a zero password character leaves the
    // text as it is.
    EXPECT_EQ(baseedit::PaintedText(L"abc", L'*'), L"***");
    EXPECT_EQ(baseedit::PaintedText(L"abc", L'\0'), L"abc");

    // Only Enter is set, so the white, silver and shadow results come from the colours
    // TStateColors starts with. The third case shows that read-only wins over focus for the
    // background.
    baseedit::TStateColors colors;
    colors.Enter = clYellow;
    EXPECT_EQ(baseedit::BackColor(colors, false, true), clYellow);
    EXPECT_EQ(baseedit::BackColor(colors, false, false), clWhite);
    EXPECT_EQ(baseedit::BackColor(colors, true, true), clSilver);
    EXPECT_EQ(baseedit::BorderPenColor(colors, true, false), clSilver);
    EXPECT_EQ(baseedit::BorderPenColor(colors, true, true), clBtnShadow);
    EXPECT_EQ(baseedit::BorderPenColor(colors, false, true), clGray);
}

TEST(BaseEditClass, ANewFieldStartsWithItsDefaults) {
    TBaseEdit edit(nullptr);
    EXPECT_EQ(edit.Height(), 20);
    EXPECT_EQ(edit.BorderStyle(), bsNone);
    EXPECT_EQ(edit.Layout(), tlCenter);
    EXPECT_EQ(edit.BorderColor(), clGray);
    EXPECT_EQ(edit.ExitColor(), clWhite);
    EXPECT_EQ(edit.ReadOnlyBorderColor(), clBtnShadow);
    EXPECT_FALSE(edit.WantReturns());
    EXPECT_FALSE(edit.WordWrap());
    EXPECT_TRUE(edit.DoubleBuffered());
    EXPECT_EQ(edit.Margins()->Left(), 3);
    EXPECT_FALSE(edit.IsValidKey(L'\r'));
    EXPECT_TRUE(edit.IsValidKey(L'あ'));
    // A field that was never laid out has an empty edit rectangle.
    EXPECT_EQ(edit.EditRect(), TRect{});
    // Every published property of its own starts at its declared default.
    for (const TPropInfo* p : TBaseEdit::StaticClassInfo().Properties()) {
        // Properties without a declared default or a getter, and those of method, component or
        // object kind, are not compared here.
        if (!p->Default || !p->Get) continue;
        if (p->Kind == TTypeKind::Method || p->Kind == TTypeKind::Component || p->Kind == TTypeKind::Object) continue;
        EXPECT_TRUE(SameValue(p->Get(&edit), *p->Default)) << p->Name.ToUtf8();
    }
}

TEST(BaseEditClass, RegistersOnThePalettePageQVRN) {
    RegisterControlSet();
    // The loop below must find TBaseEdit exactly once, so a repeated registration must not add a
    // second entry.
    RegisterControlSet();  // once only
    int found = 0;
    for (const auto& [page, info] : RegisteredComponents())
        if (info == &TBaseEdit::StaticClassInfo()) {
            EXPECT_EQ(page, L"QVRN");
            ++found;
        }
    EXPECT_EQ(found, 1);
    // The class must also be findable by its name, which is how form text refers to it.
    EXPECT_EQ(FindClassInfo(L"TBaseEdit"), &TBaseEdit::StaticClassInfo());
}

TEST(BaseEditClass, PropertiesSurviveAFormFileWithDefaultsLeftOut) {
    RegisterControlSet();
    TForm source(nullptr);
    source.SetName(L"Source");
    auto* plain = new TBaseEdit(&source);
    plain->SetName(L"Plain");
    plain->SetParent(&source);
    // Every property of Edit1 is set away from its default, so each one must be written and read
    // back. Plain keeps all its defaults.
    auto* e = new TBaseEdit(&source);
    e->SetName(L"Edit1");
    e->SetParent(&source);
    e->SetAlignmentEdit(taRightJustify);
    e->SetAlignmentReadOnly(taCenter);
    e->SetLayout(tlBottom);
    e->SetBeBorder(false);
    e->SetBorderColor(clRed);
    e->SetEnterColor(clYellow);
    e->SetExitColor(clAqua);
    e->SetReadOnlyColor(clLime);
    e->SetReadOnlyBorderColor(clNavy);
    e->Setdx(2);
    e->Setdy(2);
    e->SetKeyFilter(TEditKeyFilter::Number);
    e->SetUseComma(true);
    e->SetNumberOfDecimal(3);
    e->SetRoundType(TEditRound::Round);
    e->SetDataType(TEditDataType::Real);
    e->SetBlockReturnKey(false);
    e->SetFormat(L"%.3f kg");
    e->SrchIcon()->SetSize(4, 3);
    e->SrchIcon()->Canvas()->SetPixel(1, 2, clBlue);
    e->SetUseSrchIcon(true);
    e->SetDisableFontColor(clMaroon);
    e->SetDisableBorderColor(clPurple);
    e->SetReadOnly(true);
    e->SetCharCase(ecUpperCase);
    e->SetEnabled(false);
    e->SetPasswordChar(L'#');
    e->SetMaxLength(12);
    e->SetImeMode(imDisable);
    e->SetAutoSelect(false);
    e->SetText(L"12.5");

    const std::string text = WriteComponentText(&source);
    // Enumerated values are written by their names.
    EXPECT_NE(text.find("DataType = Real"), std::string::npos) << text;
    EXPECT_NE(text.find("KeyFilter = Number"), std::string::npos);
    EXPECT_NE(text.find("RoundType = Round"), std::string::npos);
    // The plain field writes nothing of its own beyond its place.
    const size_t plainAt = text.find("object Plain"), editAt = text.find("object Edit1");
    // Plain is created before Edit1, so its part of the text runs up to "object Edit1".
    const std::string plainPart = text.substr(plainAt, editAt - plainAt);
    // Each pattern starts with two spaces and ends with " =", so "Color" matches only a property
    // line named Color and not BorderColor or EnterColor.
    for (const char* name : {"KeyFilter", "DataType", "RoundType", "dx", "dy", "Color", "Layout", "BeBorder",
                             "UseComma", "Format", "SrchIcon", "BlockReturnKey", "ReadOnly", "Alignment"})
        EXPECT_EQ(plainPart.find(std::string("  ") + name + " ="), std::string::npos) << name << "\n" << plainPart;

    TForm target(nullptr);
    // The form text is read into a fresh, empty form, so every value found comes from the text
    // alone.
    ReadComponentText(&target, text);
    auto* r = dynamic_cast<TBaseEdit*>(target.FindComponent(L"Edit1"));
    ASSERT_NE(r, nullptr);
    for (const TPropInfo* p : TBaseEdit::StaticClassInfo().Properties()) {
        // Unlike the defaults test, component properties are compared here. The object properties
        // are checked one by one below, including the search icon's size and a pixel.
        if (!p->Get || p->Kind == TTypeKind::Method || p->Kind == TTypeKind::Object) continue;
        EXPECT_TRUE(SameValue(p->Get(r), p->Get(e))) << p->Name.ToUtf8();
    }
    EXPECT_EQ(r->dx(), 2);
    EXPECT_EQ(r->Format(), L"%.3f kg");
    EXPECT_EQ(r->SrchIcon()->Width(), 4);
    EXPECT_EQ(r->SrchIcon()->Height(), 3);
    EXPECT_EQ(r->SrchIcon()->Canvas()->Pixel(1, 2), clBlue);
    // Writing the read form again must give text of the same length, so nothing was added or
    // dropped on the way through.
    EXPECT_EQ(WriteComponentText(&target).size(), text.size());
}

TEST_F(BaseEditTest, GainingAndLosingTheFocusRewritesTheText) {
    TBaseEdit* e = form->IntEdit;
    EXPECT_EQ(e->Text(), L"1,234");
    // On entry the commas are dropped, "1,234" becomes "1234", and all four digits are selected.
    Focus(e);
    EXPECT_EQ(e->Text(), L"1234");
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), 4);
    EXPECT_EQ(e->Color(), clWhite);
    e->SetSelStart(2);
    Focus(form->OtherEdit);
    // On exit the comma form comes back and the caret set at 2 is not kept.
    EXPECT_EQ(e->Text(), L"1,234");
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), 0);

    // A text the field cannot read is emptied.
    e->SetText(L"12x");
    Focus(e);
    EXPECT_EQ(e->Text(), L"");

    // Read-only: the text stays as it is and nothing is selected.
    Focus(form->OtherEdit);
    // The field is left before the text is set, so the read-only state is in place when focus
    // comes back.
    e->SetText(L"1,2,3");
    e->SetReadOnly(true);
    Focus(e);
    EXPECT_EQ(e->Text(), L"1,2,3");
    EXPECT_EQ(e->SelLength(), 0);
    // Read-only wins over the focused colour, as BackColor showed.
    EXPECT_EQ(e->Color(), clSilver);
    Focus(form->OtherEdit);
    EXPECT_EQ(e->Text(), L"1,2,3");
}

TEST_F(BaseEditTest, ValuesFollowTheFocusState) {
    TBaseEdit* e = form->IntEdit;
    // Unfocused, the value is written in its comma form; focused, it is written as plain digits.
    e->SetAsInteger(1234567);
    EXPECT_EQ(e->Text(), L"1,234,567");
    EXPECT_EQ(e->GetAsInteger(), 1234567);
    Focus(e);
    e->SetAsInteger(1234567);
    EXPECT_EQ(e->Text(), L"1234567");
    e->SetText(L"12a");
    // A text that does not read as an integer gives NoIntegerValue rather than a partial number.
    EXPECT_EQ(e->GetAsInteger(), NoIntegerValue);
    e->ClearText();
    EXPECT_TRUE(e->IsEmpty());
}

TEST_F(BaseEditTest, PasteTakesTheFirstLineWhenEveryCharacterPasses) {
    TBaseEdit* e = form->IntEdit;
    Focus(e);
    e->SetText(L"");
    // Only the first line, "12", is taken, and each of its characters passes the Number filter;
    // the caret ends after it with nothing selected.
    SetClipboardText(L"12\r\nabc");
    SendMessageW(e->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(e->Text(), L"12");
    EXPECT_EQ(e->SelLength(), 0);
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(form->Pastes, 1);

    // The 'a' fails the filter, so the whole paste is refused and OnAfterPaste does not fire.
    SetClipboardText(L"1a");
    SendMessageW(e->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(e->Text(), L"12");
    EXPECT_EQ(form->Pastes, 1);

    // Ctrl+V of the edit window takes the same road.
    SetClipboardText(L"3");
    // 0x16 is the Ctrl+V character, so the paste lands at the caret after "12" and fires
    // OnAfterPaste a second time.
    Char(e, 0x16);
    EXPECT_EQ(e->Text(), L"123");
    EXPECT_EQ(form->Pastes, 2);

    // A read-only field refuses the paste and does not count it.
    e->SetReadOnly(true);
    SendMessageW(e->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(e->Text(), L"123");
    EXPECT_EQ(form->Pastes, 2);
}

TEST_F(BaseEditTest, TypedKeysPassTheFilterAndEnterNeverBreaksTheLine) {
    TBaseEdit* e = form->IntEdit;
    Focus(e);
    e->SetText(L"");
    // 'a' and '-' are dropped, and Keys matches the text, so OnKeyPress only sees characters that
    // pass the filter.
    for (wchar_t c : std::wstring(L"1a-2."))
        Char(e, c);
    EXPECT_EQ(e->Text(), L"12.");
    EXPECT_EQ(form->Keys, L"12.");

    form->Keys.clear();
    // The return key is blocked before OnKeyPress, so the handler never hears of it.
    Char(e, L'\r');
    EXPECT_EQ(form->Keys, L"");
    EXPECT_EQ(e->Text(), L"12.");

    // Unblocked, return and line feed reach OnKeyPress, yet the text stays on one line.
    e->SetBlockReturnKey(false);
    Char(e, L'\r');
    Char(e, L'\n');
    EXPECT_EQ(form->Keys, L"\r\n");
    EXPECT_EQ(e->Text(), L"12.");
    EXPECT_EQ(SendMessageW(e->Handle(), EM_GETLINECOUNT, 0, 0), 1);

    // A text set with line breaks keeps its first line.
    e->SetText(L"7\r\n8");
    EXPECT_EQ(e->Text(), L"7");
}

namespace {

// What the input method hands over as its result, in place of a real composition.
std::wstring imeResult;
// Stands in for the input method's result string; it ignores the window and returns whatever
// Compose last stored.
UnicodeString ReadTestImeResult(HWND) { return UnicodeString(imeResult); }

struct TestImeResult {
    // Swaps the reader for the whole scope of a test and puts the real one back in the destructor,
    // even when an ASSERT ends the test early.
    TestImeResult() { baseedit::ImeResultReader = ReadTestImeResult; }
    ~TestImeResult() { baseedit::ImeResultReader = baseedit::ReadImeResult; }
};

void Compose(TWinControl* c, const wchar_t* result) {
    imeResult = result;
    // The flags say a result string is ready, so the field reads it through ImeResultReader.
    SendMessageW(c->Handle(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR | GCS_RESULTREADSTR);
    Pump();
}

}  // namespace

TEST_F(BaseEditTest, InputMethodResultPassesTheFilterLikeAPaste) {
    TestImeResult ime;
    TBaseEdit* e = form->IntEdit;
    Focus(e);
    e->SetText(L"");
    struct Case {
        const wchar_t* result;
        const wchar_t* text;  // afterwards
    };
    // The cases run in order on the same field, so each expected text builds on the one before.
    const Case cases[] = {
        {L"12", L"12"},
        {L"ab", L"12"},     // letters through the input method are refused like typed ones
        {L"3x", L"12"},     // the whole result or nothing, as a paste
        {L"4\r\n5", L"124"},  // its first line
    };
    for (const Case& c : cases) {
        Compose(e, c.result);
        EXPECT_EQ(e->Text(), c.text) << c.result;
    }
    // The result goes through the paste filter, yet OnAfterPaste stays silent for it.
    EXPECT_EQ(form->Pastes, 0);  // no paste happened

    // A field without a filter takes any text; a read-only one none.
    TBaseEdit* plain = form->PlainEdit;
    Focus(plain);
    Compose(plain, L"あい");
    EXPECT_EQ(plain->Text(), L"あい");
    plain->SetReadOnly(true);
    Compose(plain, L"う");
    EXPECT_EQ(plain->Text(), L"あい");
}

TEST_F(BaseEditTest, EnterReachesTheDefaultButton) {
    TBaseEdit* e = form->PlainEdit;
    Focus(e);
    // The key-down message is built by hand and handed to the form's PreTranslateMessage, not
    // posted to the window.
    MSG msg{e->Handle(), WM_KEYDOWN, VK_RETURN, 1, 0, {}};
    for (bool blocked : {true, false}) {
        e->SetBlockReturnKey(blocked);
        const int before = form->OkClicks;
        // With the block on or off, the form takes the key, clicks the default button once and
        // leaves the field's text empty.
        EXPECT_TRUE(form->PreTranslateMessage(msg));
        Pump();
        EXPECT_EQ(form->OkClicks, before + 1) << blocked;
        EXPECT_EQ(e->Text(), L"");
    }
}

TEST_F(BaseEditTest, PaintsBorderAndBackgroundInTheColoursOfItsState) {
    TBaseEdit* e = form->PlainEdit;
    {
        TPrinted p(e);
        // The corners show the default gray border and the middle shows the white unfocused
        // background.
        EXPECT_EQ(p.At(0, 0), RGB(128, 128, 128));
        EXPECT_EQ(p.At(99, 19), RGB(128, 128, 128));
        EXPECT_EQ(p.At(50, 10), RGB(255, 255, 255));
    }
    e->SetReadOnly(true);
    {
        TPrinted p(e);
        // clBtnShadow is a system colour, so it is compared through GetSysColor.
        EXPECT_EQ(p.At(0, 10), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(p.At(50, 10), RGB(192, 192, 192));
    }
    e->SetBeBorder(false);
    {
        TPrinted p(e);
        // Without a border, the left edge shows the silver read-only background.
        EXPECT_EQ(p.At(0, 10), RGB(192, 192, 192));
    }
    e->SetBeBorder(true);
    e->SetReadOnly(false);
    e->SetText(L"WWWW");
    e->SetEnabled(false);
    {
        TPrinted p(e);
        EXPECT_EQ(p.At(0, 0), RGB(192, 192, 192));
        // Disabled, the text is never drawn in black.
        EXPECT_TRUE(p.Contains(e->EditRect(), RGB(128, 128, 128)));  // the text in DisableFontColor
        EXPECT_FALSE(p.Contains(e->EditRect(), RGB(0, 0, 0)));
    }
    e->SetEnabled(true);
    {
        TPrinted p(e);
        EXPECT_TRUE(p.Contains(e->EditRect(), RGB(0, 0, 0)));
    }
    // Focused: the background of the focused state, the border of the editable one.
    e->SetEnterColor(clYellow);
    Focus(e);
    {
        TPrinted p(e);
        // The border is one pixel wide: gray at 0,0 and the yellow focused background at 1,1.
        EXPECT_EQ(p.At(0, 0), RGB(128, 128, 128));
        EXPECT_EQ(p.At(1, 1), RGB(255, 255, 0));
        EXPECT_TRUE(p.Contains(e->EditRect(), RGB(255, 255, 0)));
    }
}

TEST_F(BaseEditTest, SearchIconWhileEmptyAndUnfocused) {
    TBaseEdit* e = form->PlainEdit;
    TBitmap icon;
    icon.SetSize(16, 16);
    icon.Canvas()->Brush()->SetColor(clBlue);
    icon.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // The transparent colour: the bottom-left pixel, and a block inside the drawn part.
    icon.Canvas()->Brush()->SetColor(clFuchsia);
    // This block covers columns 0 to 3 and rows 11 to 15 of the icon, so the bottom-left pixel is
    // fuchsia.
    icon.Canvas()->FillRect(Rect(0, 11, 4, 16));
    e->SetSrchIcon(&icon);
    e->SetUseSrchIcon(true);
    Pump();
    ASSERT_EQ(e->ClientRect(), Rect(0, 0, 100, 20));
    {
        TPrinted p(e);
        // The icon sits at 83,2 to 99,18, as SearchIconRect gave. The following checks fall on it
        // and on the white pixels just outside it.
        EXPECT_EQ(p.At(83, 2), RGB(0, 0, 255));
        EXPECT_EQ(p.At(98, 17), RGB(0, 0, 255));
        EXPECT_EQ(p.At(90, 10), RGB(0, 0, 255));
        EXPECT_EQ(p.At(82, 10), RGB(255, 255, 255));
        EXPECT_EQ(p.At(90, 1), RGB(255, 255, 255));
        EXPECT_EQ(p.At(90, 18), RGB(255, 255, 255));
        // 84,15 is icon pixel 1,13, inside the fuchsia block, so the background shows through;
        // 90,15 is pixel 7,13, which is blue.
        EXPECT_EQ(p.At(84, 15), RGB(255, 255, 255));  // transparent: the background shows
        EXPECT_EQ(p.At(90, 15), RGB(0, 0, 255));
        EXPECT_FALSE(p.Contains(Rect(0, 0, 100, 20), RGB(255, 0, 255)));
    }
    // Once the field has text, the icon is not painted at all.
    e->SetText(L"x");
    {
        TPrinted p(e);
        EXPECT_FALSE(p.Contains(Rect(0, 0, 100, 20), RGB(0, 0, 255)));
    }
    EXPECT_EQ(TBaseEdit::GetTransparentColor(&icon), clFuchsia);
}

TEST(BaseEditClass, TransparentColourIsReadThroughTheBitmapsFormat) {
    for (TPixelFormat format : {pf8bit, pf24bit, pf32bit}) {
        TBitmap icon;
        icon.SetPixelFormat(format);
        icon.SetSize(5, 4);
        icon.Canvas()->Brush()->SetColor(clBlue);
        icon.Canvas()->FillRect(Rect(0, 0, 5, 4));
        // 0,3 is the bottom-left pixel of a 5 by 4 bitmap, and it must be found in each pixel
        // format.
        icon.Canvas()->SetPixel(0, 3, clRed);
        EXPECT_EQ(TBaseEdit::GetTransparentColor(&icon), clRed) << format;
    }
    TBitmap empty;
    // A bitmap with no pixels gives clNone.
    EXPECT_EQ(TBaseEdit::GetTransparentColor(&empty), clNone);
}

TEST_F(BaseEditTest, PasswordIsMaskedInEveryState) {
    TBaseEdit* secret = form->PlainEdit;
    TBaseEdit* shown = form->OtherEdit;
    Focus(form->IntEdit);
    secret->SetText(L"abc");
    secret->SetPasswordChar(L'*');
    shown->SetText(L"***");
    {
        TPrinted a(secret), b(shown);
        // Unfocused, the field paints its own mask, which must look exactly like a plain field
        // showing "***".
        EXPECT_TRUE(a.SameAs(b, secret->EditRect()));
    }
    // Focused, the window itself masks: a one-line password window.
    Focus(secret);
    EXPECT_EQ(SendMessageW(secret->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_TRUE(GetWindowLongW(secret->Handle(), GWL_STYLE) & ES_PASSWORD);
    EXPECT_EQ(secret->Text(), L"abc");
    // Back to a plain field.
    secret->SetPasswordChar(L'\0');
    EXPECT_FALSE(GetWindowLongW(secret->Handle(), GWL_STYLE) & ES_PASSWORD);
    EXPECT_TRUE(GetWindowLongW(secret->Handle(), GWL_STYLE) & ES_MULTILINE);
    EXPECT_EQ(secret->Text(), L"abc");
}

TEST_F(BaseEditTest, ResizingLaysTheTextOutAgain) {
    TBaseEdit* e = form->PlainEdit;
    e->SetLayout(tlTop);
    EXPECT_EQ(e->EditRect(), Rect(3, 2, 97, 18));
    e->SetBounds(e->Left(), e->Top(), 120, 30);
    Pump();
    // The right edge follows the width less the margin of 3, and the bottom follows the height
    // less 2.
    EXPECT_EQ(e->EditRect(), Rect(3, 2, 117, 28));
    // The window took it (less its own small margins).
    RECT sent{};
    SendMessageW(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&sent));
    EXPECT_EQ(sent.top, 2);
    EXPECT_EQ(sent.bottom, 28);
    // The edit window takes a little off the right of the rectangle it was given, so only a range
    // can be checked.
    EXPECT_GE(sent.right, 110);
    EXPECT_LE(sent.right, 117);
}

namespace {
// Leftmost and topmost pixel of the colour inside r, or (-1, -1).
TPoint FirstPixel(const TPrinted& p, const TRect& r, COLORREF c) {
    // X and Y are kept apart, the smallest column and the smallest row of any matching pixel, so
    // they may come from different pixels.
    TPoint found{-1, -1};
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (p.At(x, y) == c) {
                if (found.X < 0 || x < found.X) found.X = x;
                if (found.Y < 0 || y < found.Y) found.Y = y;
            }
    return found;
}
}  // namespace

TEST_F(BaseEditTest, UnfocusedTextIsPlacedByAlignmentAndOffsets) {
    TBaseEdit* e = form->PlainEdit;
    e->SetText(L"WW");
    // The rectangle lies inside the one-pixel border, so only the text's black pixels are found.
    const TRect all = Rect(1, 1, 99, 19);
    TPoint plain;
    {
        TPrinted p(e);
        plain = FirstPixel(p, all, RGB(0, 0, 0));
    }
    ASSERT_GE(plain.X, e->EditRect().Left);
    e->Setdx(4);
    e->Setdy(1);
    {
        TPrinted p(e);
        // dx and dy move the text by exactly that many pixels to the right and down.
        EXPECT_EQ(FirstPixel(p, all, RGB(0, 0, 0)), (TPoint{plain.X + 4, plain.Y + 1}));
    }
    // Right-aligned, the text ends dx pixels right of the rectangle: it is clipped there.
    e->Setdx(0);
    e->Setdy(0);
    e->SetAlignmentEdit(taRightJustify);
    TPoint right;
    {
        TPrinted p(e);
        right = FirstPixel(p, all, RGB(0, 0, 0));
    }
    EXPECT_GT(right.X, 50);
    e->Setdx(4);
    {
        TPrinted p(e);
        EXPECT_EQ(FirstPixel(p, all, RGB(0, 0, 0)).X, right.X + 4);
        // Shifted by dx, the right-aligned text passes the edit rectangle's right edge, and
        // nothing is drawn beyond it.
        EXPECT_FALSE(p.Contains(Rect(e->EditRect().Right, 1, 99, 19), RGB(0, 0, 0)));
    }
}
