// A form file as the form designer writes one (DesignerForm.dfm), loaded by a program of
// one's own: the lines the designer writes for itself (where its non-visual components
// sit, a container's design size, the explicit bounds), a combo box's item height and
// the colour names of the designer's palette are read, change nothing at run time, and
// come back when the form is written.
#include "BorderComboBox.h"
#include "ControlSet.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "MessagePump.h"
#include "PixelReadback.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TBaseEdit.h"
#include "TestPrint.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The form class of the program, its form file a resource under its name (DesignerForm.rc).
class TDesignerForm : public TForm {
    VCL_CLASS(TDesignerForm, TForm)
public:
    explicit TDesignerForm(TComponent* owner) : TForm(owner) { ReadFormResource(); }

    TLabel* MoneyLabel = nullptr;
    TPanel* Panel1 = nullptr;
    TEdit* NameEdit = nullptr;
    TBaseEdit* PriceEdit = nullptr;
    TButton* OkButton = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TBorderComboBox* BorderComboBox1 = nullptr;
    TShape* Shape1 = nullptr;
    TTimer* Timer1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TImageList* ImageList1 = nullptr;

    bool created = false;
    int ticks = 0;
    void FormCreate(TObject*) { created = true; }
    void OkButtonClick(TObject*) {}
    void Timer1Timer(TObject*) { ++ticks; }

protected:
    void DefineBindings(TStreamBindings& b) override {
        b.Field(L"MoneyLabel", MoneyLabel);
        b.Field(L"Panel1", Panel1);
        b.Field(L"NameEdit", NameEdit);
        b.Field(L"PriceEdit", PriceEdit);
        b.Field(L"OkButton", OkButton);
        b.Field(L"ComboBox1", ComboBox1);
        b.Field(L"BorderComboBox1", BorderComboBox1);
        b.Field(L"Shape1", Shape1);
        b.Field(L"Timer1", Timer1);
        b.Field(L"MainMenu1", MainMenu1);
        b.Field(L"PopupMenu1", PopupMenu1);
        b.Field(L"ImageList1", ImageList1);
        b.Method(L"FormCreate", this, &TDesignerForm::FormCreate);
        b.Method(L"OkButtonClick", this, &TDesignerForm::OkButtonClick);
        b.Method(L"Timer1Timer", this, &TDesignerForm::Timer1Timer);
    }
};

const TClassInfo& TDesignerForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TDesignerForm, TForm>(L"TDesignerForm", {});
    return info;
}

std::string DesignerFormText() {
    HRSRC found = FindResourceW(nullptr, L"TDESIGNERFORM", MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return std::string();
    return std::string(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                       SizeofResource(nullptr, found));
}

// The lines of each object of a form text, by object name, without those of the objects
// inside it; blanks at both ends and line ends left out.
std::map<std::string, std::vector<std::string>> LinesByObject(const std::string& text) {
    std::map<std::string, std::vector<std::string>> lines;
    std::vector<std::string> open;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t first = line.find_first_not_of(" \r");
        const size_t last = line.find_last_not_of(" \r");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        if (line.rfind("object ", 0) == 0) {
            open.push_back(line.substr(7, line.find(':') - 7));
        } else if (line == "end" && !open.empty()) {
            open.pop_back();
        } else if (!open.empty()) {
            lines[open.back()].push_back(line);
        }
    }
    return lines;
}

// The lines this is about: places, explicit bounds, design sizes, and the colour names
// the library lacked before.
bool DesignerLine(const std::string& line) {
    for (const char* start : {"Left = ", "Top = ", "Explicit", "DesignSize = "})
        if (line.rfind(start, 0) == 0) return true;
    for (const char* name :
         {"clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clInactiveCaption", "clInactiveCaptionText",
          "clCaptionText", "clGradientActiveCaption", "clGradientInactiveCaption", "clMenuHighlight", "clMenuBar",
          "clMoneyGreen", "clSkyBlue", "clCream", "clMedGray"}) {
        const std::string end = std::string(" = ") + name;
        if (line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
}

int LineOf(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The error of reading a changed copy of the file, as a previewer reads it.
UnicodeString ReadError(const std::string& text) {
    TForm form(nullptr);
    TReadOptions preview;
    preview.Preview = true;
    try {
        ReadComponentText(&form, text, preview);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return L"no error";
}

struct DesignerFormTest : ::testing::Test {
    void SetUp() override {
        RegisterControlSet();
        text = DesignerFormText();
        ASSERT_FALSE(text.empty());
        form = new TDesignerForm(nullptr);
        form->AfterConstruction();  // OnCreate, as Application->CreateForm runs it
        form->Show();
        msgpump::Pump();
    }
    void TearDown() override { delete form; }
    std::string text;
    TDesignerForm* form = nullptr;
};

// The program's form loads with its fields and handlers bound and shows; the designer's
// places of its non-visual components change nothing in them.
TEST_F(DesignerFormTest, LoadsAndShowsInAProgramOfOnesOwn) {
    EXPECT_TRUE(form->created);
    EXPECT_TRUE(IsWindowVisible(form->WindowHandle()));
    EXPECT_EQ(form->Menu(), form->MainMenu1);
    EXPECT_NE(GetMenu(form->WindowHandle()), nullptr);
    EXPECT_EQ(form->MainMenu1->Items()->Count(), 1);

    const struct {
        TComponent* component;
        int left, top;
    } places[] = {{form->Timer1, 392, 28}, {form->MainMenu1, 392, 68}, {form->PopupMenu1, 392, 108},
                  {form->ImageList1, 392, 148}};
    for (const auto& p : places)
        EXPECT_EQ(p.component->DesignInfo(), p.left | p.top << 16) << p.component->Name().ToUtf8();
    EXPECT_EQ(form->DesignInfo(), 0);  // a form's and a control's place are their Left and Top
    EXPECT_EQ(form->OkButton->DesignInfo(), 0);

    EXPECT_EQ(form->Timer1->Interval(), 100u);
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_TRUE(msgpump::PumpUntil([&] { return form->ticks > 0; }, 5000));
}

// Explicit bounds and the design size leave the anchored children where the file's own
// bounds put them; the anchors move them as the panel grows.
TEST_F(DesignerFormTest, DesignSizeAndExplicitBoundsChangeNothingAndAnchorsWork) {
    TPanel* panel = form->Panel1;
    EXPECT_EQ(form->NameEdit->Left(), 8);
    EXPECT_EQ(form->NameEdit->Top(), 8);
    EXPECT_EQ(panel->ClientWidth() - form->NameEdit->Width(), 300 - 284);  // not ExplicitWidth
    EXPECT_EQ(panel->ClientWidth() - form->OkButton->Left(), 300 - 217);  // not ExplicitLeft
    EXPECT_EQ(panel->ClientHeight() - form->OkButton->Top(), 200 - 167);  // not ExplicitTop

    const int width = panel->Width(), nameWidth = form->NameEdit->Width(), okLeft = form->OkButton->Left();
    form->SetClientWidth(form->ClientWidth() + 40);
    msgpump::Pump();
    EXPECT_EQ(panel->Width(), width + 40);
    EXPECT_EQ(form->NameEdit->Width(), nameWidth + 40);
    EXPECT_EQ(form->OkButton->Left(), okLeft + 40);
}

// A combo box that is not owner-drawn keeps the system's item height whatever the file
// gives; the height it reports, and writes, is the one its list shows.
TEST_F(DesignerFormTest, AComboBoxKeepsTheSystemsItemHeight) {
    auto* plain = new TComboBox(form);
    plain->SetParent(form);
    plain->SetBounds(8, 270, 145, 20);
    const LRESULT system = SendMessageW(plain->Handle(), CB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(system, 0);
    for (TComboBox* box : {form->ComboBox1, static_cast<TComboBox*>(form->BorderComboBox1)}) {
        EXPECT_EQ(SendMessageW(box->Handle(), CB_GETITEMHEIGHT, 0, 0), system) << box->Name().ToUtf8();
        EXPECT_EQ(box->ItemHeight(), system) << box->Name().ToUtf8();
    }
    // A height the system would not give changes nothing either.
    form->ComboBox1->SetItemHeight(static_cast<int>(system) + 25);
    EXPECT_EQ(SendMessageW(form->ComboBox1->Handle(), CB_GETITEMHEIGHT, 0, 0), system);
    EXPECT_EQ(form->ComboBox1->ItemHeight(), system);
    const std::string written = WriteComponentText(form);
    EXPECT_NE(written.find("    ItemHeight = " + std::to_string(system) + "\n"), std::string::npos) << written;

    // Without a window a box keeps what it was given, above 0.
    TComboBox windowless(nullptr);
    windowless.SetItemHeight(20);
    windowless.SetItemHeight(0);
    EXPECT_EQ(windowless.ItemHeight(), 20);
}

// The colours of the designer's palette show as the system's colour of their index or as
// their fixed value.
TEST_F(DesignerFormTest, NamedColoursShow) {
    const HWND wnd = form->WindowHandle();
    const TShape* shape = form->Shape1;
    const COLORREF brush = pixelreadback::PaintedPixel(wnd, shape->Left() + 24, shape->Top() + 24);
    EXPECT_EQ(brush, GetSysColor(COLOR_MENUBAR)) << std::hex << brush;
    const COLORREF pen = pixelreadback::PaintedPixel(wnd, shape->Left(), shape->Top() + 24);
    EXPECT_EQ(pen, GetSysColor(COLOR_ACTIVEBORDER)) << std::hex << pen;
    const TLabel* money = form->MoneyLabel;
    const COLORREF label = pixelreadback::PaintedPixel(wnd, money->Left() + 48, money->Top() + 6);
    EXPECT_EQ(label, RGB(0xC0, 0xDC, 0xC0)) << std::hex << label;
    EXPECT_EQ(form->PriceEdit->BorderColor(), clMedGray);
}

// Written back after showing, every place, explicit bound and colour name stands in its
// object as the designer wrote it, and the design size as its list.
TEST_F(DesignerFormTest, WritesBackThePlacesAndNamesUnchanged) {
    const std::string written = WriteComponentText(form);
    const auto before = LinesByObject(text), after = LinesByObject(written);
    int checked = 0;
    for (const auto& [object, lines] : before) {
        const auto it = after.find(object);
        ASSERT_NE(it, after.end()) << object;
        const std::set<std::string> now(it->second.begin(), it->second.end());
        for (const std::string& line : lines) {
            if (!DesignerLine(line)) continue;
            ++checked;
            EXPECT_TRUE(now.count(line)) << object << ": " << line << "\n" << written;
        }
    }
    EXPECT_GT(checked, 40);
    EXPECT_NE(written.find("    DesignSize = (\n      300\n      200)\n"), std::string::npos) << written;

    // And read again by a previewer, the same below the root's line.
    TForm again(nullptr);
    TReadOptions preview;
    preview.Preview = true;
    ReadComponentText(&again, written, preview);
    const std::string rewritten = WriteComponentText(&again);
    EXPECT_EQ(rewritten.substr(rewritten.find('\n')), written.substr(written.find('\n')));
}

// What the library lacks stays an error with its line, in the designer's file as in any.
TEST_F(DesignerFormTest, APropertyOrClassTheLibraryLacksIsAnErrorWithItsLine) {
    std::string property = text;
    property.insert(property.find("    OnTimer = Timer1Timer"), "    Right = 432\r\n");
    EXPECT_EQ(ReadError(property),
              L"line " + IntToStr(LineOf(property, "Right = 432")) + L": Property Right does not exist in TTimer");

    std::string cls = text;
    cls.insert(cls.find("  object Timer1: TTimer"), "  object TrackBar1: TTrackBar\r\n    Left = 8\r\n  end\r\n");
    EXPECT_EQ(ReadError(cls), L"line " + IntToStr(LineOf(cls, "TrackBar1")) + L": Class TTrackBar not found");
}

}  // namespace
