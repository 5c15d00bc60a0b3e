// Hand-edited form files: thousands of damaged versions of a rich form, each of which
// must give a form or the reader's EReadError, never a crash, a hang or another error.
#include "StdCtrls.h"
#include "TestForm.h"
#include "TextLines.h"

#include <random>
#include <sstream>
#include <string>

namespace {

// DefineBindings ties the file's Edit1 to the field and the names Clicked and KeyPressed to
// methods, so the OnClick and OnKeyPress lines of the text resolve; the handlers do nothing.
class TFuzzForm : public TForm {
    VCL_CLASS(TFuzzForm, TForm)
public:
    explicit TFuzzForm(TComponent* owner) : TForm(owner) {}
    void DefineBindings(TStreamBindings& b) override {
        b.Field(L"Edit1", Edit1);
        b.Method(L"Clicked", this, &TFuzzForm::Clicked);
        b.Method(L"KeyPressed", this, &TFuzzForm::KeyPressed);
    }
    void Clicked(TObject*) {}
    void KeyPressed(TObject*, wchar_t&) {}
    TEdit* Edit1 = nullptr;
};

const TClassInfo& TFuzzForm::StaticClassInfo() {
    // SetUp registers this info, letting the reader create the class named on the first line of
    // kRichForm.
    static const TClassInfo info = TClassInfo::Make<TFuzzForm, TForm>(L"TFuzzForm", {});
    return info;
}

// Nested objects, dotted sub-properties, sets, string lists, item collections, events and
// components that are not controls, so each kind of damage lands on many kinds of property.
const char* const kRichForm = R"(object FuzzForm: TFuzzForm
  Left = 100
  Top = 80
  Caption = 'ファズ form'
  ClientHeight = 300
  ClientWidth = 420
  Color = clBtnFace
  Font.Charset = SHIFTJIS_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = 'ＭＳ Ｐゴシック'
  Font.Style = [fsBold]
  PixelsPerInch = 96
  object Panel1: TPanel
    Left = 8
    Top = 8
    Width = 200
    Height = 120
    Anchors = [akLeft, akTop, akRight]
    BevelOuter = bvLowered
    Caption = 'panel'
    Constraints.MinWidth = 50
    TabOrder = 0
    object Edit1: TEdit
      Left = 4
      Top = 4
      Width = 120
      Height = 21
      Margins.Left = 5
      AlignWithMargins = True
      Cursor = crIBeam
      Hint = 'hint|long'
      MaxLength = 10
      ParentShowHint = False
      ShowHint = True
      TabOrder = 0
      Text = 'abc'#13#10'def'
      OnClick = Clicked
      OnKeyPress = KeyPressed
    end
    object Memo1: TMemo
      Left = 4
      Top = 30
      Width = 150
      Height = 60
      Lines.Strings = (
        'one'
        'two'
        '三')
      ScrollBars = ssVertical
      TabOrder = 1
    end
    object Label1: TLabel
      Left = 160
      Top = 4
      Width = 30
      Height = 12
      Caption = '&Name'
      FocusControl = Edit1
      DragKind = dkDock
      Touch.InteractiveGestures = [igPan]
    end
  end
  object Group1: TGroupBox
    Left = 216
    Top = 8
    Width = 190
    Height = 120
    Caption = 'group'
    TabOrder = 1
    object Check1: TCheckBox
      Left = 8
      Top = 20
      Width = 100
      Height = 17
      Caption = 'check'
      Checked = True
      TabOrder = 0
    end
    object Radio1: TRadioButton
      Left = 8
      Top = 44
      Width = 100
      Height = 17
      Caption = 'radio'
      TabOrder = 1
    end
    object Combo1: TComboBox
      Left = 8
      Top = 70
      Width = 120
      Height = 21
      ItemIndex = 1
      Items.Strings = (
        'a'
        'b')
      Style = csDropDownList
      TabOrder = 2
    end
  end
  object Radios: TRadioGroup
    Left = 8
    Top = 136
    Width = 200
    Height = 80
    Caption = 'choices'
    Columns = 2
    ItemIndex = 0
    Items.Strings = (
      'x'
      'y'
      'z')
    TabOrder = 2
  end
  object List1: TListView
    Left = 216
    Top = 136
    Width = 190
    Height = 80
    Columns = <
      item
        Caption = 'name'
        Width = 100
      end
      item
        Caption = 'size'
      end>
    TabOrder = 3
    ViewStyle = vsReport
  end
  object Button1: TButton
    Left = 250
    Top = 260
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 4
    OnClick = Clicked
  end
  object Shape1: TShape
    Left = 8
    Top = 230
    Width = 40
    Height = 40
    Brush.Color = clRed
    Shape = stCircle
  end
  object Bevel1: TBevel
    Left = 60
    Top = 230
    Width = 100
    Height = 2
  end
  object Speed1: TSpeedButton
    Left = 170
    Top = 230
    Width = 23
    Height = 22
    GroupIndex = 1
  end
  object Popup1: TPopupMenu
    object Item1: TMenuItem
      Caption = '&Open'
      ShortCut = 16463
      OnClick = Clicked
    end
  end
  object Timer1: TTimer
    Enabled = False
    Interval = 250
  end
end
)";

using textlines::Join;
using textlines::Lines;

// One damage of the kinds a hand edit or a bad merge makes.
std::string Mutate(const std::string& text, std::mt19937& rng) {
    // A uniform index from 0 to n - 1, and 0 when n is 0 rather than a distribution over an
    // inverted range.
    auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    std::vector<std::string> lines = Lines(text);
    // Nine kinds: cases 0 to 7 and the default for 8.
    switch (pick(9)) {
    case 0: {  // lines cut out
        const size_t at = pick(lines.size()), n = 1 + pick(4);
        lines.erase(lines.begin() + at, lines.begin() + std::min(lines.size(), at + n));
        return Join(lines);
    }
    case 1: {  // two words swapped
        std::vector<std::pair<size_t, size_t>> words;
        // Collects each run of non-space bytes as a (start, length) pair.
        for (size_t i = 0; i < text.size();) {
            while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) ++i;
            const size_t start = i;
            while (i < text.size() && !isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i > start) words.push_back({start, i - start});
        }
        auto a = words[pick(words.size())], b = words[pick(words.size())];
        if (a.first > b.first) std::swap(a, b);
        // Equal starts mean the same word was picked twice, so the text is left alone.
        if (a.first == b.first) return text;
        // Text before a, then b's word, the gap between them, a's word, and the rest: "ab cd" with
        // a (0, 2) and b (3, 2) gives "cd ab".
        return text.substr(0, a.first) + text.substr(b.first, b.second) +
               text.substr(a.first + a.second, b.first - a.first - a.second) + text.substr(a.first, a.second) +
               text.substr(b.first + b.second);
    }
    case 2: {  // a bad number
        static const char* const bad[] = {"99999999999999999999999", "-", "1e999", "$FFFFFFFFFFFFFFFFFFFF", "0x",
                                          "12abc", "-9223372036854775808", "1.5.5", "#", "$", "+-3", "2147483648"};
        std::vector<size_t> digits;
        for (size_t i = 0; i < text.size(); ++i)
            if (isdigit(static_cast<unsigned char>(text[i])) && (i == 0 || !isdigit(static_cast<unsigned char>(text[i - 1]))))
                digits.push_back(i);
        const size_t at = digits[pick(digits.size())];
        size_t end = at;
        while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) ++end;
        return text.substr(0, at) + bad[pick(std::size(bad))] + text.substr(end);
    }
    case 3: {  // an unknown class
        const size_t at = pick(lines.size());
        // Renames the class on the first line from the picked one on that has ": T", keeping the
        // component name; if none follows, the text comes back unchanged.
        for (size_t i = at; i < lines.size(); ++i)
            if (auto colon = lines[i].find(": T"); colon != std::string::npos) {
                lines[i] = lines[i].substr(0, colon) + ": TNoSuchControl";
                break;
            }
        return Join(lines);
    }
    case 4: {  // an unknown or misplaced property
        static const char* const props[] = {"Bogus = 1", "Font.Bogus = 2", "Lines.Strings = 3", "Columns = (", "= 5",
                                            "Caption", "Left = 'text'", "Anchors = [akNowhere]", "Items.Strings = <",
                                            "Edit1.Text = 'x'", "Constraints = 4", "OnClick = NoSuchMethod"};
        // The slot can be lines.size(), after the last line; four spaces indent the line like a
        // property.
        lines.insert(lines.begin() + pick(lines.size() + 1), std::string("    ") + props[pick(std::size(props))]);
        return Join(lines);
    }
    case 5: {  // deep nesting, sometimes beyond any sensible form
        // One time in three the depth is 1 to 400, otherwise 1 to 30.
        const int depth = 1 + static_cast<int>(pick(3) == 0 ? pick(400) : pick(30));
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "object Nest" + std::to_string(i) + ": TPanel\n";
            close += "end\n";
        }
        lines.insert(lines.begin() + 1 + pick(lines.size() - 1), open + close);
        return Join(lines);
    }
    case 6:  // cut off anywhere
        // Keeps fewer bytes than the text has, down to none.
        return text.substr(0, pick(text.size()));
    case 7: {  // a stray character
        static const char stray[] = "'#$()[]<>{}=+:,.\"\\\x01\xE3";
        std::string t = text;
        // sizeof(stray) - 1 leaves the terminating null out of the choice.
        t.insert(t.begin() + static_cast<std::ptrdiff_t>(pick(t.size())), stray[pick(sizeof(stray) - 1)]);
        return t;
    }
    default: {  // a block duplicated (the same names twice)
        const size_t at = pick(lines.size()), n = 1 + pick(12);
        // Copies up to 12 lines and inserts them anywhere, repeating component names or an end.
        std::vector<std::string> block(lines.begin() + at, lines.begin() + std::min(lines.size(), at + n));
        lines.insert(lines.begin() + pick(lines.size() + 1), block.begin(), block.end());
        return Join(lines);
    }
    }
}

struct FormFuzzTest : ::testing::Test {
    void SetUp() override {
        // Standard classes first, then this form's class, before every test.
        RegisterStandardClasses();
        RegisterClass(TFuzzForm::StaticClassInfo());
    }
    // "form", "read error", or what else went wrong.
    static std::string Outcome(const std::string& text) {
        // A fresh form for each text, so one damaged read cannot affect the next.
        auto* form = new TFuzzForm(nullptr);
        std::string outcome = "form";
        try {
            form->ReadFormText(text);
        } catch (const EReadError&) {
            outcome = "read error";
        } catch (const Exception& e) {
            outcome = "other error: " + e.Message().ToUtf8();
        } catch (const std::exception& e) {
            outcome = std::string("other error: ") + e.what();
        }
        delete form;
        return outcome;
    }
};

TEST_F(FormFuzzTest, TheUndamagedFormReads) { EXPECT_EQ(Outcome(kRichForm), "form"); }

TEST_F(FormFuzzTest, DamagedFormsGiveAFormOrAReadError) {
    // A fixed seed makes every run produce the same 2500 texts; a failure prints the case number
    // and the text to replay it.
    std::mt19937 rng(20261212);
    int forms = 0, errors = 0;
    for (int i = 0; i < 2500; ++i) {
        std::string text = kRichForm;
        // One to three damages, each applied to the result of the one before.
        const int damages = 1 + static_cast<int>(rng() % 3);
        for (int d = 0; d < damages; ++d) text = Mutate(text, rng);
        const std::string outcome = Outcome(text);
        if (outcome == "form") ++forms;
        else if (outcome == "read error") ++errors;
        else ADD_FAILURE() << "case " << i << ": " << outcome << "\n" << text;
        // Every 100 cases, handles the window messages left by the forms already deleted.
        if (i % 100 == 0) uikit::Pump();  // window messages of the freed forms
    }
    // Both outcomes occur: the damage is neither always harmless nor always fatal.
    EXPECT_GT(forms, 0);
    // Together with the check above, proves that the damage is neither always harmless nor always
    // fatal.
    EXPECT_GT(errors, 0);
}

}  // namespace
