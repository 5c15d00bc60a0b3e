/*
 * Tests for reading form text into components with ReadComponentText and writing it back with
 * WriteComponentText. The test classes describe their properties in TClassInfo tables of getters,
 * setters, defaults and ident maps, and the fixture registers them by name before each test so the
 * reader can create them. Reading a file sets the properties, resolves component references and
 * binds handler names through the root's DefineBindings. Each TWidget's Loaded appends to the
 * shared loadedOrder, which tests use to check that Loaded runs after a good read and never after
 * a failed one. Error tests check that messages start with "line N: " and that the loading states
 * are cleared.
 */
#include <windows.h>

#include "Classes.h"
#include "Controls.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Ordinals 0 to 2, so a numeric Shape outside that range is refused with "Shape (0 to 2)".
enum TShape { shNone, shCircle, shSquare };
const TIdentMap ShapeIdents{{{L"shNone", shNone}, {L"shCircle", shCircle}, {L"shSquare", shSquare}}};
// Bit positions, not masks: the set [fsBold, fsUnderline] is stored as (1 << 0) | (1 << 2) = 5.
enum TStyleBit { fsBold, fsItalic, fsUnderline };
const TIdentMap StyleIdents{{{L"fsBold", fsBold}, {L"fsItalic", fsItalic}, {L"fsUnderline", fsUnderline}}};
// clBtnFace has its high byte set, so it is negative as an int; it is Color's default, and
// "$FF00000F" read as a bit pattern gives it back.
constexpr int clRed = 0x0000FF, clBtnFace = static_cast<int>(0xFF00000F);
// A Color equal to a listed value is written by its name (clRed); any other value is written as a
// decimal number, as Box2's $00FF00 becomes 65280.
const TIdentMap ColorIdents{{{L"clRed", clRed}, {L"clBtnFace", clBtnFace}}};

// Shared by every TWidget's Loaded and cleared in SetUp, so each test sees only the Loaded calls
// of its own reads.
std::vector<UnicodeString> loadedOrder;

// A persistent sub-object whose properties are read and written as Font.Name, Font.Size and so on,
// inside the owning widget's block.
class TTestFont : public TPersistent {
    VCL_CLASS(TTestFont, TPersistent)
public:
    UnicodeString Name() const { return name_; }
    void SetName(const UnicodeString& v) { name_ = v; }
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    uint32_t Style() const { return style_; }
    void SetStyle(uint32_t v) { style_ = v; }
    uint8_t Charset() const { return charset_; }
    void SetCharset(uint8_t v) { charset_ = v; }

private:
    // These initial values match the defaults in the class info, so a font that is never changed
    // writes no lines; Font.Style = [] in kForm is dropped when written.
    UnicodeString name_ = L"Tahoma";
    int size_ = 8;
    uint32_t style_ = 0;
    // Being a byte, it bounds what the reader takes: 255 and $FF are read, while 256 and -1 are
    // out of range.
    uint8_t charset_ = 1;
};
// Built once on first use as a function-local static; the property list order is the order the
// writer uses.
const TClassInfo& TTestFont::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestFont, TPersistent>(L"TTestFont", {
        StrProp(L"Name", &TTestFont::Name, &TTestFont::SetName, UnicodeString(L"Tahoma")),
        IntProp(L"Size", &TTestFont::Size, &TTestFont::SetSize, 8),
        SetProp(L"Style", &TTestFont::Style, &TTestFont::SetStyle, StyleIdents, 0u),
        IntProp(L"Charset", &TTestFont::Charset, &TTestFont::SetCharset, 1),
    });
    return info;
}

// An item of TWidget's Columns collection; each "item ... end" block in a file creates one.
class TTestColumn : public TCollectionItem {
    VCL_CLASS(TTestColumn, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v) { caption_ = v; }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }

private:
    UnicodeString caption_;
    // Matches the Width default of 50, so an item that never sets it reads as 50 and writes no
    // Width line.
    int width_ = 50;
};
const TClassInfo& TTestColumn::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTestColumn, TCollectionItem>(L"TTestColumn", {
        StrProp(L"Caption", &TTestColumn::Caption, &TTestColumn::SetCaption, std::nullopt),
        IntProp(L"Width", &TTestColumn::Width, &TTestColumn::SetWidth, 50),
    });
    return info;
}

using TKeyEvent = std::function<void(TObject* Sender, wchar_t& Key)>;

// Serves as the root's base class and as every child component; its property table covers each
// kind of value the reader knows.
class TWidget : public TComponent {
    VCL_CLASS(TWidget, TComponent)
public:
    // The collection is given a factory, which it calls to make a TTestColumn for each item it
    // reads.
    explicit TWidget(TComponent* owner)
        : TComponent(owner), columns_([](TCollection* c) { return std::make_unique<TTestColumn>(c); }) {}

    int Count() const { return count_; }
    void SetCount(int v) { count_ = v; }
    int Color() const { return color_; }
    void SetColor(int v) { color_ = v; }
    bool Active() const { return active_; }
    // Records whether the reader had both csLoading and csReading set when it called the setter,
    // so a test can tell a file read from a call made in code.
    void SetActive(bool v) {
        sawLoading_ = HasState(csLoading) && HasState(csReading);
        active_ = v;
    }
    TShape Shape() const { return shape_; }
    void SetShape(TShape v) { shape_ = v; }
    uint32_t Style() const { return style_; }
    void SetStyle(uint32_t v) { style_ = v; }
    UnicodeString Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v) { caption_ = v; }
    double Ratio() const { return ratio_; }
    void SetRatio(double v) { ratio_ = v; }
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& v) { hint_ = v; }
    // Const getters hand out pointers to mutable members, so ObjectProp can reach the sub-objects
    // through a getter that takes a const object.
    TStringList* Lines() const { return &lines_; }
    TTestFont* Font() const { return &font_; }
    TCollection* Columns() const { return &columns_; }
    TWidget* Buddy() const { return buddy_; }
    void SetBuddy(TWidget* v) { buddy_ = v; }

    TNotifyEvent OnClick;
    TKeyEvent OnKey;

    void SetParentComponent(TComponent* parent) override { parent_ = parent; }
    // A component whose parent is its owner reports no parent: Box1, nested directly in the form,
    // reports null, while Box2, nested in Box1, reports Box1.
    TComponent* GetParentComponent() const override { return parent_ == Owner() ? nullptr : parent_; }
    void Loaded() override {
        // The base Loaded runs first, then the name is recorded; ReadsValuesAndBindings expects
        // children in file order, then the root.
        inherited::Loaded();
        loadedOrder.push_back(Name());
    }

    bool sawLoading_ = false;

private:
    int count_ = 0;
    int color_ = clBtnFace;
    bool active_ = true;
    TShape shape_ = shNone;
    uint32_t style_ = 0;
    UnicodeString caption_;
    double ratio_ = 1.0;
    UnicodeString hint_;
    mutable TStringList lines_;
    mutable TTestFont font_;
    mutable TCollection columns_;
    TWidget* buddy_ = nullptr;
    TComponent* parent_ = nullptr;
};
const TClassInfo& TWidget::StaticClassInfo() {
    // Built in a lambda because the Hint entry needs its IsStored set before the table is made.
    static const TClassInfo info = [] {
        TPropInfo hint = StrProp(L"Hint", &TWidget::Hint, &TWidget::SetHint, UnicodeString());
        // A Hint of exactly "skip" is not written, which is why Box2's Hint line is missing from
        // kWritten although it was read.
        hint.IsStored = [](const TObject* o) { return static_cast<const TWidget*>(o)->Hint() != L"skip"; };
        return TClassInfo::Make<TWidget, TComponent>(L"TWidget", {
            IntProp(L"Count", &TWidget::Count, &TWidget::SetCount, 0),
            IntProp(L"Color", &TWidget::Color, &TWidget::SetColor, clBtnFace, &ColorIdents),
            BoolProp(L"Active", &TWidget::Active, &TWidget::SetActive, true),
            EnumProp(L"Shape", &TWidget::Shape, &TWidget::SetShape, ShapeIdents, std::optional<TShape>(shNone)),
            SetProp(L"Style", &TWidget::Style, &TWidget::SetStyle, StyleIdents, 0u),
            StrProp(L"Caption", &TWidget::Caption, &TWidget::SetCaption, std::nullopt),
            FloatProp(L"Ratio", &TWidget::Ratio, &TWidget::SetRatio, 1.0),
            hint,
            ObjectProp(L"Lines", &TWidget::Lines),
            ObjectProp(L"Font", &TWidget::Font),
            ObjectProp(L"Columns", &TWidget::Columns, TTypeKind::Collection),
            ComponentProp(L"Buddy", &TWidget::Buddy, &TWidget::SetBuddy),
            EventProp(L"OnClick", &TWidget::OnClick),
            EventProp(L"OnKey", &TWidget::OnKey),
        });
    }();
    return info;
}

// The root: names its fields and handlers for the reader.
class TTestForm : public TWidget {
    VCL_CLASS(TTestForm, TWidget)
public:
    // A file without Box1, Box2 and their handlers reads into a root that names none.
    enum TBindings { Named, Unnamed };
    // Unnamed skips all bindings, so a file without Box1, Box2 or their handlers can be read into
    // this root without the missing-field error.
    explicit TTestForm(TComponent* owner, TBindings bindings = Named) : TWidget(owner), bindings_(bindings) {}
    void DefineBindings(TStreamBindings& b) override {
        if (bindings_ == Unnamed) return;
        b.Field(L"Box1", Box1);
        b.Field(L"Box2", Box2);
        // Binds the name to this member with its signature; the error cases show that a file
        // assigning BoxKey to OnClick is refused with a message naming OnClick.
        b.Method(L"Box1Click", this, &TTestForm::Box1Click);
        b.Method(L"BoxKey", this, &TTestForm::BoxKey);
    }
    void Box1Click(TObject* Sender) { clickedBy = Sender; }
    void BoxKey(TObject*, wchar_t& Key) { Key = L'!'; }

    TWidget* Box1 = nullptr;
    TWidget* Box2 = nullptr;
    TObject* clickedBy = nullptr;

private:
    TBindings bindings_;
};
const TClassInfo& TTestForm::StaticClassInfo() {
    // Adds no properties of its own; it reads and writes the properties it inherits from TWidget.
    static const TClassInfo info = TClassInfo::Make<TTestForm, TWidget>(L"TTestForm", {});
    return info;
}

// Publishes the widget's Count with a default of its own (its constructor's value) and
// keeps Hint out of its form file.
class TGadget : public TWidget {
    VCL_CLASS(TGadget, TWidget)
public:
    // Sets Count to 5, the same value Publish gives as the gadget's default, so a new gadget
    // writes no Count line.
    explicit TGadget(TComponent* owner) : TWidget(owner) { SetCount(5); }
};
const TClassInfo& TGadget::StaticClassInfo() {
    // Count gets a new default of 5, so a gadget with Count 0 now writes "Count = 0". Hint is
    // removed, so a gadget never writes it and reading Hint on a TGadget is an error.
    static const TClassInfo info = TClassInfo::Make<TGadget, TWidget>(L"TGadget", {
        Publish(L"Count", 5),
        Hide(L"Hint"),
    });
    return info;
}

// A picture from a program resource, among properties of its own.
class TPictureHolder : public TWidget {
    VCL_CLASS(TPictureHolder, TWidget)
public:
    using TWidget::TWidget;
    // Reaches the picture as a sub-object, so a file sets it through lines such as
    // Picture.ResourceName.
    TPicture* Picture() const { return &picture_; }

private:
    mutable TPicture picture_;
};
const TClassInfo& TPictureHolder::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPictureHolder, TWidget>(L"TPictureHolder", {
        ObjectProp(L"Picture", &TPictureHolder::Picture),
    });
    return info;
}

// A widget placed as a control is: Left and Top of its own, published. A form designer
// keeps the size it laid the widget's contents out in for itself.
class TPlaced : public TWidget {
    VCL_CLASS(TPlaced, TWidget)
public:
    using TWidget::TWidget;
    int Left() const { return left_; }
    void SetLeft(int v) { left_ = v; }
    int Top() const { return top_; }
    void SetTop(int v) { top_ = v; }
    TPoint LaidOutIn() const { return laidOutIn_; }
    void SetLaidOutIn(TPoint v) { laidOutIn_ = v; }

private:
    int left_ = 0, top_ = 0;
    TPoint laidOutIn_;
};
// Size is built by hand as a Point property; its Get and Set move a TPoint in and out of a TValue.
const TClassInfo& TPlaced::StaticClassInfo() {
    static const TClassInfo info = [] {
        TPropInfo size;
        size.Name = L"Size";
        size.Kind = TTypeKind::Point;
        size.Get = [](const TObject* o) { return TValue(static_cast<const TPlaced*>(o)->LaidOutIn()); };
        size.Set = [](TObject* o, const TValue& v) { static_cast<TPlaced*>(o)->SetLaidOutIn(std::get<TPoint>(v)); };
        size.Default = TValue(TPoint());
        return TClassInfo::Make<TPlaced, TWidget>(L"TPlaced", {
            IntProp(L"Left", &TPlaced::Left, &TPlaced::SetLeft, std::nullopt),
            IntProp(L"Top", &TPlaced::Top, &TPlaced::SetTop, std::nullopt),
            ForDesigner(size),
        });
    }();
    return info;
}

class StreamingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Classes are created by these registered names. TStringList is registered but is not a
        // component, so "object X: TStringList" is refused as "cannot be created".
        RegisterClasses({&TWidget::StaticClassInfo(), &TTestForm::StaticClassInfo(), &TStringList::StaticClassInfo(),
                         &TGadget::StaticClassInfo(), &TPictureHolder::StaticClassInfo(), &TPlaced::StaticClassInfo()});
        // Clears what earlier tests appended to the shared list.
        loadedOrder.clear();
    }
};

// Uses doubled quotes, '+' joins, #13#10 and #$263A character codes, idents, a set, hexadecimal, a
// collection, a string list, nested objects, forward and root references, handlers and an
// inherited block.
const char* const kForm = R"(object Form: TTestForm
  Caption = 'Main ''form'''
  Ratio = 0.25
  object Box1: TWidget
    Count = -12
    Color = clRed
    Active = False
    Shape = shCircle
    Style = [fsBold, fsUnderline]
    Caption = 'ab' + #13#10 +
      'c'#$263A'd'
    Lines.Strings = (
      '設定(1)'
      'two' + 'x'
      '')
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Size = 12
    Font.Style = []
    Columns = <
      item
        Caption = 'イメージ名'
        Width = 250
      end
      item
        Caption = 'b'
      end>
    Buddy = Box2
    OnClick = Box1Click
    OnKey = BoxKey
    object Box2: TWidget
      Caption = ''
      Color = $00FF00
      Hint = 'skip'
      Buddy = Box1
    end
  end
  inherited Box3: TWidget
    Caption = 'three'
    Buddy = Form
  end
end
)";

TEST_F(StreamingTest, ReadsValuesAndBindings) {
    TTestForm form(nullptr);
    // Box1 and Box2 are bound through DefineBindings; Box3 has no field.
    ReadComponentText(&form, kForm);
    EXPECT_EQ(form.Name(), L"Form");
    EXPECT_EQ(form.Caption(), L"Main 'form'");
    EXPECT_DOUBLE_EQ(form.Ratio(), 0.25);
    ASSERT_NE(form.Box1, nullptr);
    ASSERT_NE(form.Box2, nullptr);
    TWidget* box1 = form.Box1;
    TWidget* box2 = form.Box2;
    EXPECT_EQ(box1->Owner(), &form);
    EXPECT_EQ(box2->Owner(), &form);
    // Shows how SetParentComponent and GetParentComponent treat nesting: a child of a child has
    // that child as its parent, and a child of the root has none.
    EXPECT_EQ(box2->GetParentComponent(), box1);
    EXPECT_EQ(box1->GetParentComponent(), nullptr);
    EXPECT_EQ(box1->Count(), -12);
    EXPECT_EQ(box1->Color(), clRed);
    EXPECT_FALSE(box1->Active());
    // Active was set from the file while both loading states were on.
    EXPECT_TRUE(box1->sawLoading_);
    EXPECT_EQ(box1->Shape(), shCircle);
    EXPECT_EQ(box1->Style(), (1u << fsBold) | (1u << fsUnderline));
    // The quoted pieces, the #13#10 codes and the #$263A code are joined into one string.
    EXPECT_EQ(box1->Caption(), L"ab\r\nc\x263A" L"d");
    // 'two' + 'x' becomes one line, and the empty '' stays a line of its own.
    EXPECT_EQ(box1->Lines()->ToVector(), (std::vector<UnicodeString>{L"設定(1)", L"twox", L""}));
    EXPECT_EQ(box1->Font()->Name(), L"ＭＳ Ｐゴシック");
    EXPECT_EQ(box1->Font()->Size(), 12);
    ASSERT_EQ(box1->Columns()->Count(), 2);
    EXPECT_EQ(static_cast<TTestColumn*>(box1->Columns()->Items(0))->Caption(), L"イメージ名");
    EXPECT_EQ(static_cast<TTestColumn*>(box1->Columns()->Items(0))->Width(), 250);
    // The second item gave no Width, so it keeps the default of 50.
    EXPECT_EQ(static_cast<TTestColumn*>(box1->Columns()->Items(1))->Width(), 50);
    EXPECT_EQ(box1->Buddy(), box2);  // a reference forward in the file
    EXPECT_EQ(box2->Buddy(), box1);
    EXPECT_EQ(box2->Color(), 0x00FF00);
    // Box3 has no bound field, so it is found by name among the form's components.
    TWidget* box3 = static_cast<TWidget*>(form.FindComponent(L"Box3"));
    ASSERT_NE(box3, nullptr);
    EXPECT_EQ(box3->Buddy(), &form);

    // Calls the bound handlers, which run the form's own methods.
    ASSERT_TRUE(box1->OnClick);
    box1->OnClick(box1);
    EXPECT_EQ(form.clickedBy, box1);
    wchar_t key = L'a';
    ASSERT_TRUE(box1->OnKey);
    box1->OnKey(box1, key);
    EXPECT_EQ(key, L'!');
    EXPECT_EQ(box1->HandlerName(L"OnClick"), L"Box1Click");

    // Reading must clear both loading states on the root and on its children.
    for (TComponent* c : {static_cast<TComponent*>(&form), static_cast<TComponent*>(box1)}) {
        EXPECT_FALSE(c->HasState(csLoading));
        EXPECT_FALSE(c->HasState(csReading));
    }
    // Children are reported in file order, and the root comes last.
    EXPECT_EQ(loadedOrder, (std::vector<UnicodeString>{L"Box1", L"Box2", L"Box3", L"Form"}));
}

// What writing kForm's result gives: strings split into quoted text and #n codes, printable
// non-ASCII kept as UTF-8, default values such as Font.Style left out, Box2's Color in decimal and
// before its Caption (class order), its "skip" Hint dropped, and Box3 written as "object".
const char* const kWritten = R"(object Form: TTestForm
  Caption = 'Main ''form'''
  Ratio = 0.25
  object Box1: TWidget
    Count = -12
    Color = clRed
    Active = False
    Shape = shCircle
    Style = [fsBold, fsUnderline]
    Caption = 'ab'#13#10'c☺d'
    Lines.Strings = (
      '設定(1)'
      'twox'
      '')
    Font.Name = 'ＭＳ Ｐゴシック'
    Font.Size = 12
    Columns = <
      item
        Caption = 'イメージ名'
        Width = 250
      end
      item
        Caption = 'b'
      end>
    Buddy = Box2
    OnClick = Box1Click
    OnKey = BoxKey
    object Box2: TWidget
      Color = 65280
      Caption = ''
      Buddy = Box1
    end
  end
  object Box3: TWidget
    Caption = 'three'
    Buddy = Form
  end
end
)";

// Reading the written text and writing again must give the same text, so it is a fixed point of
// one round trip.
TEST_F(StreamingTest, WritesWhatItReadsAndReadsWhatItWrites) {
    TTestForm form(nullptr);
    ReadComponentText(&form, kForm);
    const std::string written = WriteComponentText(&form);
    EXPECT_EQ(written, kWritten);

    TTestForm again(nullptr);
    ReadComponentText(&again, written);
    EXPECT_EQ(WriteComponentText(&again), written);
    EXPECT_EQ(again.Box1->Caption(), form.Box1->Caption());
}

TEST_F(StreamingTest, WriterKeepsTextExactAndSkipsDefaults) {
    TTestForm form(nullptr);
    form.SetName(L"F");
    auto* w = new TWidget(&form);
    w->SetName(L"W");
    // A quote, a control character, a lone surrogate and a pair.
    w->SetCaption(UnicodeString(L"it's\t\xD800x\xD83D\xDE00", 9));
    w->SetRatio(1e-7);
    // Setting a value equal to the default leaves the line out.
    w->SetActive(true);  // the default: not written
    w->SetHint(L"shown");
    const std::string text = WriteComponentText(&form);
    // The lone surrogate cannot be UTF-8, so it is written as #55296 (0xD800). The pair is encoded
    // as the four bytes F0 9F 98 80, and the tab is written as #9.
    const std::string expected = "object F: TTestForm\n"
                                 "  Caption = ''\n"  // no default: always stored
                                 "  object W: TWidget\n"
                                 "    Caption = 'it''s'#9#55296'x\xF0\x9F\x98\x80'\n"
                                 "    Ratio = 1e-07\n"
                                 "    Hint = 'shown'\n"
                                 "  end\n"
                                 "end\n";
    EXPECT_EQ(text, expected);

    // The written text has no Box1 or Box2, so the root must not ask for them.
    TTestForm back(nullptr, TTestForm::Unnamed);
    ReadComponentText(&back, text);
    auto* r = static_cast<TWidget*>(back.FindComponent(L"W"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Caption(), w->Caption());
    EXPECT_DOUBLE_EQ(r->Ratio(), 1e-7);
    EXPECT_EQ(WriteComponentText(&back), text);
}

TEST_F(StreamingTest, InheritedPropertyWithNewDefaultAndHiddenOneSurviveARoundTrip) {
    TTestForm form(nullptr);
    form.SetName(L"F");
    form.SetCaption(L"");
    // 5 is the gadget's own default, 0 the widget's default and 9 neither; the expected text
    // writes Count for 0 and 9 only.
    for (auto [name, count] : {std::pair{L"Five", 5}, std::pair{L"Zero", 0}, std::pair{L"Nine", 9}}) {
        auto* g = new TGadget(&form);
        g->SetName(name);
        g->SetCaption(L"");
        g->SetCount(count);
        // Hint is hidden in TGadget, so this value never reaches the text.
        g->SetHint(L"never written");
    }
    const std::string text = WriteComponentText(&form);
    const std::string expected = "object F: TTestForm\n"
                                 "  Caption = ''\n"
                                 "  object Five: TGadget\n"
                                 "    Caption = ''\n"
                                 "  end\n"
                                 "  object Zero: TGadget\n"
                                 "    Count = 0\n"  // the widget's default, not the gadget's
                                 "    Caption = ''\n"
                                 "  end\n"
                                 "  object Nine: TGadget\n"
                                 "    Count = 9\n"
                                 "    Caption = ''\n"
                                 "  end\n"
                                 "end\n";
    EXPECT_EQ(text, expected);

    TTestForm back(nullptr, TTestForm::Unnamed);
    ReadComponentText(&back, text);
    // Count comes back as 5 for Five because the gadget's constructor sets it, not because any
    // line was read.
    EXPECT_EQ(static_cast<TGadget*>(back.FindComponent(L"Five"))->Count(), 5);
    EXPECT_EQ(static_cast<TGadget*>(back.FindComponent(L"Zero"))->Count(), 0);
    EXPECT_EQ(static_cast<TGadget*>(back.FindComponent(L"Nine"))->Count(), 9);
    EXPECT_EQ(WriteComponentText(&back), text);

    // The hidden property is unknown to the gadget's form file, while the widget keeps it.
    TTestForm hidden(nullptr, TTestForm::Unnamed);
    // The same Hint line is refused under TGadget and taken under TWidget.
    EXPECT_THROW(ReadComponentText(&hidden, "object F: TTestForm\n object G: TGadget\n Hint = 'x'\n end\nend\n"),
                 EReadError);
    TTestForm kept(nullptr, TTestForm::Unnamed);
    ReadComponentText(&kept, "object F: TTestForm\n object G: TWidget\n Hint = 'x'\n end\nend\n");
    EXPECT_EQ(static_cast<TWidget*>(kept.FindComponent(L"G"))->Hint(), L"x");
}

TEST_F(StreamingTest, ReadsSignedDecimalAndHexadecimalIntegers) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"-$10", -16},          {"$10", 16},         {"-$80000000", INT_MIN}, {"$7FFFFFFF", INT_MAX},
        {"+$1F", 31},           {"-$0", 0},          {"-2147483648", INT_MIN}, {"-12", -12},
    };
    for (const Case& c : cases) {
        TTestForm form(nullptr, TTestForm::Unnamed);
        // The property is set on the root itself, with no nested objects, so Unnamed is needed.
        ReadComponentText(&form, std::string("object F: TTestForm\n  Count = ") + c.text + "\nend\n");
        EXPECT_EQ(form.Count(), c.value) << c.text;
    }
}

// What a form designer writes for itself: a component's place on its surface and a
// point, read wherever the designer put them and written after the published properties.
// A class's own published Left takes the line; the designer's place is then never written.
TEST_F(StreamingTest, TheDesignersOwnLinesAreKeptAndWrittenAfterThePublishedOnes) {
    // Box1 and Box3 are TWidgets, which publish no Left or Top, so those lines go into their
    // DesignInfo. Box2 is a TPlaced, whose Left and Top are its own properties, and its Size comes
    // before them.
    const char* const text = R"(object F: TTestForm
  Caption = 'f'
  object Box1: TWidget
    Left = 16
    Caption = 'one'
    Top = -8
  end
  object Box2: TPlaced
    Size = (
      300
      -200)
    Left = 40
    Top = 24
    Caption = 'two'
  end
  object Box3: TWidget
    Caption = 'three'
    Left = 0
    Top = 0
  end
end
)";
    TTestForm form(nullptr, TTestForm::Unnamed);
    ReadComponentText(&form, text);
    auto* box1 = static_cast<TWidget*>(form.FindComponent(L"Box1"));
    auto* box2 = static_cast<TPlaced*>(form.FindComponent(L"Box2"));
    ASSERT_NE(box1, nullptr);
    ASSERT_NE(box2, nullptr);
    // DesignInfo packs Left in the low 16 bits and Top in the high 16 bits: Left 16 is 0x0010 and
    // Top -8 is 0xFFF8, giving 0xFFF80010. That is why Left 32768 and Top -32769 are refused.
    EXPECT_EQ(box1->DesignInfo(), static_cast<int32_t>(0xFFF80010u));  // Top -8 high, Left 16 low
    // Box2's Left and Top went to its own properties, so its designer place stays 0.
    EXPECT_EQ(box2->DesignInfo(), 0);
    EXPECT_EQ(box2->Left(), 40);
    EXPECT_EQ(box2->Top(), 24);
    EXPECT_EQ(box2->LaidOutIn(), (TPoint{300, -200}));
    // Not published: a list of properties for a program or an inspector leaves them out.
    EXPECT_EQ(box1->ClassInfo().FindProperty(L"Left"), nullptr);
    EXPECT_EQ(box2->ClassInfo().FindProperty(L"Size"), nullptr);

    // Box1's designer lines move after Caption, Box2's Size moves after its published lines, and
    // Box3's zero place is not written.
    const std::string expected = R"(object F: TTestForm
  Caption = 'f'
  object Box1: TWidget
    Caption = 'one'
    Left = 16
    Top = -8
  end
  object Box2: TPlaced
    Caption = 'two'
    Left = 40
    Top = 24
    Size = (
      300
      -200)
  end
  object Box3: TWidget
    Caption = 'three'
  end
end
)";
    const std::string written = WriteComponentText(&form);
    EXPECT_EQ(written, expected);
    TTestForm again(nullptr, TTestForm::Unnamed);
    ReadComponentText(&again, written);
    EXPECT_EQ(WriteComponentText(&again), written);

    // A place given in code is written as one read from a file.
    box1->SetDesignInfo(0x00200008);
    EXPECT_NE(WriteComponentText(&form).find("    Left = 8\n    Top = 32\n"), std::string::npos);
}

// A bad form text, the line its error must name, and words its message must contain.
struct BadForm {
    const char* text;
    int line;
    const wchar_t* words;
};

// Derives from StreamingTest so that each case runs with the classes registered and loadedOrder
// cleared.
class StreamingErrorTest : public StreamingTest, public ::testing::WithParamInterface<BadForm> {};

TEST_P(StreamingErrorTest, RaisesReadErrorWithLine) {
    const BadForm& bad = GetParam();
    TTestForm form(nullptr);
    try {
        ReadComponentText(&form, bad.text);
        ADD_FAILURE() << "no error for:\n" << bad.text;
    } catch (const EReadError& e) {
        const UnicodeString expected = L"line " + IntToStr(bad.line) + L": ";
        // The message must begin with "line N: " before the words are checked.
        EXPECT_EQ(e.Message().SubString(1, expected.Length()), expected) << e.Message().ToUtf8();
        EXPECT_GT(e.Message().Pos(bad.words), 0) << e.Message().ToUtf8();
    }
    // A failed read must still clear both loading states and run no Loaded.
    EXPECT_FALSE(form.HasState(csLoading));
    EXPECT_FALSE(form.HasState(csReading));
    EXPECT_TRUE(loadedOrder.empty()) << "Loaded ran after an error";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamingErrorTest,
    ::testing::Values(
        BadForm{"object F: TTestForm\n  object X: TNoSuch\n  end\nend\n", 2, L"TNoSuch"},
        BadForm{"object F: TTestForm\n  object X: TStringList\n  end\nend\n", 2, L"cannot be created"},
        BadForm{"object F: TOtherForm\nend\n", 1, L"TOtherForm"},
        BadForm{"object F: TTestForm\n  Count = 1\n  Nope = 2\nend\n", 3, L"Nope"},
        BadForm{"object F: TTestForm\n  Font.Nope = 2\nend\n", 2, L"Font.Nope"},
        BadForm{"object F: TTestForm\n\n  OnClick = Missing\nend\n", 3, L"Method 'Missing' not found"},
        BadForm{"object F: TTestForm\n  OnClick = BoxKey\nend\n", 2, L"OnClick"},
        BadForm{"object F: TTestForm\n  Count = @\nend\n", 2, L"Invalid character '@'"},
        BadForm{"object F: TTestForm\n  Caption = 'abc\nend\n", 2, L"Unterminated string"},
        BadForm{"object F: TTestForm\n  Caption = 'abc' +\n  Count = 1\nend\n", 3, L"String expected"},
        BadForm{"object F: TTestForm\n  object B: TWidget\n    Count = 1\n  end\n", 5, L"'end' expected"},
        BadForm{"object F: TTestForm\nend\nend\n", 3, L"End of file expected"},
        BadForm{"object F: TTestForm\n  Count = 'x'\nend\n", 2, L"Count"},
        BadForm{"object F: TTestForm\n  Active = 1\nend\n", 2, L"Active"},
        BadForm{"object F: TTestForm\n  Shape = shHexagon\nend\n", 2, L"Shape"},
        BadForm{"object F: TTestForm\n  Style = [fsBold, fsNone]\nend\n", 2, L"fsNone"},
        BadForm{"object F: TTestForm\n  Style = [fsBold\nend\n", 3, L"']' expected"},
        BadForm{"object F: TTestForm\n  Count = 99999999999999999999\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Count = 4294967396\nend\n", 2, L"4294967396 out of range for property Count"},
        BadForm{"object F: TTestForm\n  Count = 2147483648\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Count = -2147483649\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Count = $100000000\nend\n", 2, L"$100000000 out of range"},
        BadForm{"object F: TTestForm\n  Count = -$80000001\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Count = $FFFFFFFFFFFFFFFF\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Font.Charset = 256\nend\n", 2, L"Charset (0 to 255)"},
        BadForm{"object F: TTestForm\n  Font.Charset = -1\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Shape = 3\nend\n", 2, L"Shape (0 to 2)"},
        BadForm{"object F: TTestForm\n  Shape = -1\nend\n", 2, L"out of range"},
        BadForm{"object F: TTestForm\n  Ratio = 1e999\nend\n", 2, L"Invalid number"},
        BadForm{"object F: TTestForm\n  Count = $\nend\n", 2, L"Hexadecimal"},
        BadForm{"object F: TTestForm\n  Caption = #99999999\nend\n", 2, L"too large"},
        BadForm{"object F: TTestForm\n  Caption = {00FF}\nend\n", 2, L"Binary"},
        BadForm{"object F: TTestForm\n  Caption = {00\n\n", 2, L"Unterminated binary"},
        BadForm{"object F: TTestForm\n  Caption = {00\n\nend\n", 4, L"Invalid character in binary"},
        BadForm{"object F: TTestForm\n  Font = 1\nend\n", 2, L"Font"},
        BadForm{"object F: TTestForm\n  Count 1\nend\n", 2, L"'=' expected"},
        BadForm{"object F: TTestForm\n  Lines.Strings = ('a' 1)\nend\n", 2, L"String or ')'"},
        BadForm{"object F: TTestForm\n  Columns = < item Width = 1 >\nend\n", 2, L"'>'"},
        BadForm{"object F: TTestForm\n  Columns = < thing end >\nend\n", 2, L"'item'"},
        BadForm{"object F: TTestForm\n  Buddy = Nobody\nend\n", 2, L"Nobody"},
        BadForm{"object F: TTestForm\n  Columns = <item Caption = 'a' end>\n  Columns = <>\nend\n", 3, L"twice"},
        BadForm{"object F: TTestForm\n  object B: TWidget\n  end\n  object b: TWidget\n  end\nend\n", 4,
                L"already exists"},
        BadForm{"object F: TTestForm\n  object 1B: TWidget\n  end\nend\n", 2, L"Invalid number"},
        BadForm{"object F: TTestForm\n  object : TWidget\n  end\nend\n", 2, L"Component name expected"},
        BadForm{"", 1, L"'object' expected"},
        BadForm{"object F: TTestForm\n  object B: TWidget\n    Left = 32768\n  end\nend\n", 3,
                L"32768 out of range for property Left"},
        BadForm{"object F: TTestForm\n  object B: TWidget\n    Top = -32769\n  end\nend\n", 3, L"out of range"},
        BadForm{"object F: TTestForm\n  object B: TWidget\n    Right = 1\n  end\nend\n", 3,
                L"Property Right does not exist in TWidget"},
        BadForm{"object F: TTestForm\n  object B: TPlaced\n    Size = (\n      300)\n  end\nend\n", 4,
                L"Two numbers expected for Size"},
        BadForm{"object F: TTestForm\n  object B: TPlaced\n    Size = (1 2\n 3)\n  end\nend\n", 4, L"')' expected"},
        BadForm{"object F: TTestForm\n  object B: TPlaced\n    Size = (1 2147483648)\n  end\nend\n", 3,
                L"2147483648 out of range for property Size"},
        BadForm{"object F: TTestForm\n  object B: TPlaced\n    Size = 300\n  end\nend\n", 3, L"Size"},
        BadForm{"object F: TTestForm\n  object B: TPlaced\n    Size = ('a' 'b')\n  end\nend\n", 3, L"Two numbers"},
        BadForm{"object F: TTestForm\n  Caption = '\xE7\xB5\x82\nend\n", 2, L"Unterminated"}));

// A form file written for another program, read by a previewer: its root class unknown
// here, its handlers listed once each and left unbound, and written back as they were.
TEST_F(StreamingTest, PreviewTakesAnotherProgramsFormAndListsItsHandlers) {
    // The file's root class TPriceForm is not registered, but with Preview set it is read into
    // this TWidget root.
    TWidget root(nullptr);
    TReadOptions preview;
    preview.Preview = true;
    const TReadResult read = ReadComponentText(&root, R"(object PriceForm: TPriceForm
  Caption = 'price'
  OnClick = CalcClick
  object Box1: TWidget
    OnClick = calcclick
    OnKey = BoxKey
  end
end
)", preview);
    EXPECT_EQ(root.Name(), L"PriceForm");
    EXPECT_EQ(root.Caption(), L"price");
    // CalcClick and calcclick are listed once, in the spelling seen first. Each name appears in
    // the order of first appearance.
    EXPECT_EQ(read.UnboundHandlers, (std::vector<UnicodeString>{L"CalcClick", L"BoxKey"}));
    auto* box1 = static_cast<TWidget*>(root.FindComponent(L"Box1"));
    ASSERT_NE(box1, nullptr);
    // Handlers are left unbound in a preview, but their names are kept for writing back.
    EXPECT_FALSE(root.OnClick);
    EXPECT_FALSE(box1->OnClick);
    EXPECT_EQ(box1->HandlerName(L"OnKey"), L"BoxKey");
    EXPECT_EQ(loadedOrder, (std::vector<UnicodeString>{L"Box1", L"PriceForm"}));

    // A root of a known class derived from the reading root's is taken too.
    TWidget derived(nullptr);
    // TGadget is registered and derives from TWidget, so it is taken as a root for a TWidget.
    EXPECT_NO_THROW(ReadComponentText(&derived, "object G: TGadget\n  Count = 2\nend\n", preview));
    EXPECT_EQ(derived.Count(), 2);
}

// What the file says about its controls is checked as in any reading.
TEST_F(StreamingTest, PreviewKeepsTheErrorsOfControlsAndValues) {
    // A root class that is known but not derived, an unknown child class, an unknown property, and
    // a handler given as a string or a dotted name are all still refused in a preview.
    const BadForm cases[] = {
        {"object B: TStringList\nend\n", 1, L"TStringList"},
        {"object F: TPriceForm\n  object X: TNoSuch\n  end\nend\n", 2, L"TNoSuch"},
        {"object F: TPriceForm\n  Count = 1\n  Nope = 2\nend\n", 3, L"Nope"},
        {"object F: TPriceForm\n  OnClick = 'CalcClick'\nend\n", 2, L"OnClick"},
        {"object F: TPriceForm\n  OnClick = Box1.Click\nend\n", 2, L"OnClick"},
    };
    TReadOptions preview;
    preview.Preview = true;
    for (const BadForm& bad : cases) {
        TWidget root(nullptr);
        try {
            ReadComponentText(&root, bad.text, preview);
            ADD_FAILURE() << "no error for:\n" << bad.text;
        } catch (const EReadError& e) {
            const UnicodeString expected = L"line " + IntToStr(bad.line) + L": ";
            EXPECT_EQ(e.Message().SubString(1, expected.Length()), expected) << e.Message().ToUtf8();
            EXPECT_GT(e.Message().Pos(bad.words), 0) << e.Message().ToUtf8();
        }
    }
}

// Every field the root names must be in its file: a missing one is the reader's error
// naming it, before any Loaded, not a null pointer at its first use.
TEST_F(StreamingTest, AFieldTheFileLacksIsAnError) {
    std::string text = kForm;
    // Renames every Box2 to Box9, so the root's Box2 field finds no component while all references
    // still resolve.
    for (size_t at = text.find("Box2"); at != std::string::npos; at = text.find("Box2", at)) text.replace(at, 4, "Box9");
    TTestForm form(nullptr);
    try {
        ReadComponentText(&form, text);
        ADD_FAILURE() << "no error for:\n" << text;
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"line 1: The form file has no component Box2 for the field of TTestForm");
    }
    EXPECT_TRUE(loadedOrder.empty());
    EXPECT_FALSE(form.HasState(csReading));
}

// A handler the root offers that no event of the file names is one for code to bind.
TEST_F(StreamingTest, AHandlerNoEventNamesIsNoError) {
    std::string text = kForm;
    // Removes the whole line, 19 characters: four spaces, "OnKey = BoxKey" and the newline.
    text.erase(text.find("    OnKey = BoxKey\n"), 19);
    TTestForm form(nullptr);
    ASSERT_NO_THROW(ReadComponentText(&form, text));
    ASSERT_NE(form.Box1, nullptr);
    EXPECT_FALSE(form.Box1->OnKey);
    EXPECT_TRUE(form.Box1->OnClick);
}

// Pictures and image lists from resources of the program the file was written for: a
// previewer lacks them and shows the properties empty, naming each resource once; the
// program's own reading has them or fails with the line.
const char* const kResourceForm = R"(object F: TWidget
  object Logo: TPictureHolder
    Picture.ResourceName = 'ICON:MAINICON'
    Count = 3
  end
  object Images: TImageList
    ResourceImages = 'ICON:MENU_HELP;BITMAP:MENU_EXIT;ICON:mainicon'
    Width = 24
  end
  object Again: TPictureHolder
    Picture.ResourceName = 'BITMAP:MENU_EXIT'
    Caption = 'after'
  end
end
)";

TEST_F(StreamingTest, PreviewShowsPicturesOfResourcesItLacksEmptyAndNamesThem) {
    TWidget root(nullptr);
    TReadOptions preview;
    preview.Preview = true;
    const TReadResult read = ReadComponentText(&root, kResourceForm, preview);
    // Resource names are listed once each in order of first appearance, with ICON:mainicon counted
    // as MAINICON. The kind before the colon is not part of the listed name.
    EXPECT_EQ(read.MissingResources, (std::vector<UnicodeString>{L"MAINICON", L"MENU_HELP", L"MENU_EXIT"}));
    auto* logo = dynamic_cast<TPictureHolder*>(root.FindComponent(L"Logo"));
    auto* images = dynamic_cast<TImageList*>(root.FindComponent(L"Images"));
    auto* again = dynamic_cast<TPictureHolder*>(root.FindComponent(L"Again"));
    ASSERT_TRUE(logo && images && again);
    // A picture whose resource is missing stays empty and keeps no resource name.
    EXPECT_EQ(logo->Picture()->Graphic(), nullptr);
    EXPECT_EQ(logo->Picture()->ResourceName(), L"");
    EXPECT_EQ(logo->Count(), 3);  // what follows on the same object is read
    // The image list gets no images and no ResourceImages; its Width line after it is still read.
    EXPECT_EQ(images->Count(), 0);
    EXPECT_EQ(images->ResourceImages(), L"");
    EXPECT_EQ(images->Width(), 24);
    EXPECT_EQ(again->Caption(), L"after");
    // Reading goes on after the missing resources, so Loaded runs for every component.
    EXPECT_EQ(loadedOrder, (std::vector<UnicodeString>{L"Logo", L"Again", L"F"}));
}

TEST_F(StreamingTest, AResourceTheProgramLacksIsAnErrorOfItsOwnReading) {
    const BadForm cases[] = {
        {kResourceForm, 3, L"Invalid value for ResourceName: Resource MAINICON not found"},
        {"object F: TWidget\n  object I: TImageList\n    ResourceImages = 'ICON:A;ICON:B'\n  end\nend\n", 3,
         L"Invalid value for ResourceImages: Resource A not found (and 1 more)"},
    };
    for (const BadForm& bad : cases) {
        TWidget root(nullptr);
        try {
            ReadComponentText(&root, bad.text);
            ADD_FAILURE() << "no error for:\n" << bad.text;
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), L"line " + IntToStr(bad.line) + L": " + bad.words);
        }
    }
    // Not a resource name at all: an error for the previewer too.
    TWidget root(nullptr);
    TReadOptions preview;
    preview.Preview = true;
    try {
        // FOO is not a resource kind, so this fails even in a preview, where missing resources are
        // tolerated.
        ReadComponentText(&root, "object F: TWidget\n  object P: TPictureHolder\n    Picture.ResourceName = 'FOO:BAR'\n  end\nend\n",
                          preview);
        ADD_FAILURE() << "no error for an unknown resource kind";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"line 3: Invalid value for ResourceName: Unknown resource kind in FOO:BAR");
    }
}

// Text that is not UTF-8 is what older tools wrote: text of the system code page.
TEST_F(StreamingTest, TextThatIsNotUtf8IsReadInTheSystemCodePage) {
    // A caption that the system code page can encode: Japanese under code page 932, otherwise
    // accented Latin.
    const UnicodeString caption = GetACP() == 932 ? L"\x4FA1\x683C" : L"Caf\x00E9";  // 価格 or Café
    const std::string bytes = AnsiString(caption, CP_ACP).std();
    // If these bytes happened to be valid UTF-8, the code-page fallback would not be exercised at
    // all.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0),
              0)
        << "the caption in the system code page must not be UTF-8";
    TWidget root(nullptr);
    ReadComponentText(&root, "object W: TWidget\n  Caption = '" + bytes + "'\nend\n");
    EXPECT_EQ(root.Caption(), caption);

    // A text that says it is UTF-8 (byte order mark) is not taken for another.
    TWidget marked(nullptr);
    try {
        ReadComponentText(&marked, "\xEF\xBB\xBFobject W: TWidget\n  Caption = '" + bytes + "'\nend\n");
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"line 2: The text is not valid UTF-8");
    }
}

// Numbers at the ends of their property's type; unsigned hexadecimal is the bit pattern of
// the type's width, as colours are written.
TEST_F(StreamingTest, NumbersAtTheEndsOfTheirTypeRead) {
    struct Case {
        const char* line;
        int64_t count, color, charset, shape;
    };
    const Case cases[] = {
        {"Count = 2147483647", 2147483647, clBtnFace, 1, shNone},
        {"Count = -2147483648", INT32_MIN, clBtnFace, 1, shNone},
        {"Count = -$80000000", INT32_MIN, clBtnFace, 1, shNone},
        {"Count = $80000000", INT32_MIN, clBtnFace, 1, shNone},
        {"Count = $FFFFFFFF", -1, clBtnFace, 1, shNone},
        {"Color = $FF00000F", 0, clBtnFace, 1, shNone},
        {"Color = $00FF00FF", 0, 0x00FF00FF, 1, shNone},
        {"Font.Charset = 255", 0, clBtnFace, 255, shNone},
        {"Font.Charset = $FF", 0, clBtnFace, 255, shNone},
        {"Shape = 2", 0, clBtnFace, 1, shSquare},
    };
    for (const Case& c : cases) {
        TTestForm form(nullptr, TTestForm::Unnamed);
        ReadComponentText(&form, std::string("object F: TTestForm\n  ") + c.line + "\nend\n");
        EXPECT_EQ(form.Count(), c.count) << c.line;
        EXPECT_EQ(form.Color(), c.color) << c.line;
        EXPECT_EQ(form.Font()->Charset(), c.charset) << c.line;
        EXPECT_EQ(form.Shape(), c.shape) << c.line;
    }
}

TEST_F(StreamingTest, EveryTruncationFailsCleanly) {
    const std::string text = kForm;
    // Every prefix from empty to one character short is read. Only EReadError is caught, so any
    // other exception fails the test, and no prefix may leave the root reading.
    for (size_t n = 0; n < text.size(); ++n) {
        TTestForm form(nullptr);
        try {
            ReadComponentText(&form, text.substr(0, n));
        } catch (const EReadError&) {
        }
        EXPECT_FALSE(form.HasState(csReading)) << n;
    }
}

TEST_F(StreamingTest, DeepNestingIsRefused) {
    std::string text = "object F: TTestForm\n";
    // 5000 objects nest, with no end, one inside the next; the reader must refuse this with
    // EReadError.
    for (int i = 0; i < 5000; ++i) text += "object B" + std::to_string(i) + ": TWidget\n";
    TTestForm form(nullptr);
    EXPECT_THROW(ReadComponentText(&form, text), EReadError);
}

TEST_F(StreamingTest, UnnamedComponentsAndEmptyCollections) {
    TTestForm form(nullptr, TTestForm::Unnamed);
    // "object TWidget" with no name gives a component with an empty name; the empty collection and
    // string list are read without error.
    ReadComponentText(&form, "object F: TTestForm\n  Columns = <>\n  Lines.Strings = ()\n  object TWidget\n  end\nend\n");
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0)->Name(), L"");
    // The empty collection and string list write nothing, and the unnamed child is written back
    // without a name.
    EXPECT_EQ(WriteComponentText(&form),
              "object F: TTestForm\n  Caption = ''\n  object TWidget\n    Caption = ''\n  end\nend\n");
}

}  // namespace
