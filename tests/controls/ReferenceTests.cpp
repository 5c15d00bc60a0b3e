// The programmer's reference of the set and of the class library's classes that forms
// hold, docs/controls-reference.md, against what it is made from: a change of a published
// property, its default, its values or an event that the document does not show fails
// here, and so do a header that does not declare the class the document names it for, a
// picture format read into another class than the document says, and picture data made
// by scripts/picture-data.sh that does not load.
#include "Classes.h"
#include "ControlReference.h"

#include "Buttons.h"
#include "DisplayControlsKit.h"
#include "ExtCtrls.h"
#include "ForgedPictures.h"
#include "ImageControl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two components made for the check: one whose constructor starts a property away from
// its declared default, and one that agrees with everything it declares.
class TDriftingDefault : public TComponent {
    VCL_CLASS(TDriftingDefault, TComponent)
public:
    explicit TDriftingDefault(TComponent* owner) : TComponent(owner) {}
    int Level() const { return level_; }
    void SetLevel(int v) { level_ = v; }
    bool Shown() const { return shown_; }
    void SetShown(bool v) { shown_ = v; }

private:
    int level_ = 2;  // declared 0
    bool shown_ = true;
};

class TKeptDefault : public TComponent {
    VCL_CLASS(TKeptDefault, TComponent)
public:
    explicit TKeptDefault(TComponent* owner) : TComponent(owner) {}
    int Level() const { return level_; }
    void SetLevel(int v) { level_ = v; }

private:
    int level_ = 0;
};

}  // namespace

const TClassInfo& TDriftingDefault::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TDriftingDefault, TComponent>(
        L"TDriftingDefault", {IntProp(L"Level", &TDriftingDefault::Level, &TDriftingDefault::SetLevel, 0),
                              BoolProp(L"Shown", &TDriftingDefault::Shown, &TDriftingDefault::SetShown, true)});
    return info;
}

const TClassInfo& TKeptDefault::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TKeptDefault, TComponent>(
        L"TKeptDefault", {IntProp(L"Level", &TKeptDefault::Level, &TKeptDefault::SetLevel, 0)});
    return info;
}

namespace {

constexpr const char* kRegenerate = "bash scripts/reference.sh";

std::string ResourceText(const wchar_t* name, const wchar_t* type) {
    HRSRC found = FindResourceW(nullptr, name, type);
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(nullptr, found);
    return std::string(static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found));
}

// The document as this build embedded it (tests/controls/ReferenceDoc.rc).
std::string CheckedInReference() { return ResourceText(L"CONTROLS_REFERENCE", MAKEINTRESOURCEW(10)); }  // RT_RCDATA

// A header of the class library or the set as this build embedded it; empty when there
// is no such header.
std::string HeaderText(const std::string& fileName) {
    return ResourceText(UnicodeString::FromUtf8(fileName).c_str(), L"HEADER");
}

// Whether a header declares the class: a line "class Name" that is no forward declaration.
bool Declares(const std::string& header, const std::string& className) {
    const std::regex declaration("^class " + className + R"(( final)?( *[:{].*)?\r?$)");
    std::istringstream in(header);
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, declaration)) return true;
    return false;
}

// Lines without their ends, so that a checkout with CR LF line ends compares equal.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(ControlReference, TheCheckedInDocumentIsTheOneTheClassesMake) {
    const std::vector<std::string> file = Lines(CheckedInReference());
    ASSERT_FALSE(file.empty()) << "docs/controls-reference.md is missing or empty; make it with: " << kRegenerate;
    const std::vector<std::string> made = Lines(ControlReferenceText());
    for (size_t i = 0; i < std::max(file.size(), made.size()); ++i) {
        const std::string inFile = i < file.size() ? file[i] : "(end of file)";
        const std::string fromClasses = i < made.size() ? made[i] : "(end of text)";
        ASSERT_EQ(inFile, fromClasses) << "docs/controls-reference.md differs from the classes at line " << i + 1
                                       << "; write it again with: " << kRegenerate;
    }
}

TEST(ControlReference, NewControlsHaveTheDefaultsTheirClassesDeclare) {
    // A value equal to the declared default is left out of a form file, so a control
    // that starts elsewhere would change when its form is written and read again.
    const std::vector<std::string> mismatches = DefaultMismatches();
    std::string all;
    for (const std::string& m : mismatches) all += "\n  " + m;
    EXPECT_TRUE(mismatches.empty()) << "declared default and new value differ:" << all;
}

// What the document says a class's header is, from its headings ("## TCuteButton" and
// the line "`#include "CuteBtn.h"`" below it) and its contents tables.
std::vector<std::pair<std::string, std::string>> NamedHeaders(const std::string& document) {
    static const std::regex heading(R"re(#{2,3} (T?[A-Za-z0-9]+))re"),
        include(R"re(`#include "([A-Za-z0-9]+\.h)"`.*)re"),
        row(R"re(\| \[`([A-Za-z0-9]+)`\]\(#[a-z0-9-]+\) \| `([A-Za-z0-9]+\.h)` \|.*)re");
    std::vector<std::pair<std::string, std::string>> named;
    std::string className;
    for (const std::string& line : Lines(document)) {
        std::smatch m;
        if (std::regex_match(line, m, heading)) {
            className = m[1];
        } else if (!className.empty() && std::regex_match(line, m, include)) {
            named.emplace_back(className, m[1]);
            className.clear();
        } else if (std::regex_match(line, m, row)) {
            named.emplace_back(m[1], m[2]);
        } else if (!line.empty()) {
            className.clear();
        }
    }
    return named;
}

TEST(ControlReference, TheHeaderNamedForEachClassDeclaresIt) {
    const std::vector<std::pair<std::string, std::string>> named = NamedHeaders(ControlReferenceText());
    // The set's controls and plain classes, the library's classes, bases and sub-objects.
    for (const std::pair<std::string, std::string>& expected :
         {std::pair<std::string, std::string>{"TCuteButton", "CuteBtn.h"}, {"AAFont", "AAFont.h"},
          {"TForm", "Forms.h"}, {"TControl", "Controls.h"}, {"TFont", "Graphics.h"}})
        EXPECT_TRUE(std::find(named.begin(), named.end(), expected) != named.end())
            << "the document does not name " << expected.second << " for " << expected.first;
    for (const auto& [className, header] : named) {
        const std::string text = HeaderText(header);
        if (text.empty()) {
            ADD_FAILURE() << className << ": the document names " << header << ", which is no header of vcl/ or controls/";
            continue;
        }
        EXPECT_TRUE(Declares(text, className)) << className << " is not declared in " << header;
    }
}

TEST(ControlReference, AHeaderIsTakenToDeclareOnlyWhatItDeclares) {
    const std::string header = "class TShape;\nclass TPanel : public TCustomPanel {\nclass TTimer final\n"
                               "  class TNested {\nclass TPanelEx : public TPanel {\n";
    EXPECT_TRUE(Declares(header, "TPanel"));
    EXPECT_TRUE(Declares(header, "TTimer"));
    EXPECT_FALSE(Declares(header, "TShape"));   // only declared ahead
    EXPECT_FALSE(Declares(header, "TNested"));  // nested, not at the start of a line
    EXPECT_FALSE(Declares(header, "TPanelE"));
    // And the document's headings and tables are read as the check above reads them.
    const auto named = NamedHeaders("## TFoo\n\n`#include \"Foo.h\"` · derives from `TBar`\n\n"
                                    "### Classes\n\nText.\n\n`#include \"NotThis.h\"`\n"
                                    "| [`TBaz`](#tbaz) | `Baz.h` | `TBar` |\n");
    EXPECT_EQ(named, (std::vector<std::pair<std::string, std::string>>{{"TFoo", "Foo.h"}, {"TBaz", "Baz.h"}}));
}

struct Picture {
    const char* what;
    forged::Bytes bytes;
};

// The anchor a Markdown viewer gives a heading: "## Base classes" is #base-classes.
std::string AnchorOf(const std::string& heading) {
    std::string anchor;
    for (const char c : heading) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
            anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

TEST(ControlReference, EveryLinkLeadsToAHeading) {
    const std::string document = ControlReferenceText();
    std::map<std::string, int> headings;
    static const std::regex heading("#+ (.+)"), link(R"re(\]\(#([^)]+)\))re");
    for (const std::string& line : Lines(document)) {
        std::smatch m;
        if (std::regex_match(line, m, heading)) ++headings[AnchorOf(m[1])];
    }
    for (const auto& [anchor, count] : headings) EXPECT_EQ(count, 1) << "two headings make #" << anchor;
    for (auto it = std::sregex_iterator(document.begin(), document.end(), link); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(headings.count((*it)[1])) << "no heading for the link " << it->str();
}

// A picture file of each format the reader tells, truly decodable.
std::map<TPictureFormat, Picture> PictureOfEachFormat() {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(3, 2);
    const TBytes bmp = bitmap.SaveToBytes();
    return {
        {TPictureFormat::Bmp, {"a bitmap", forged::Bytes(bmp.begin(), bmp.end())}},
        {TPictureFormat::Png, {"a PNG", forged::Png(2, 1)}},
        {TPictureFormat::Jpeg, {"a JPEG", forged::Jpeg(8, 8)}},
        {TPictureFormat::Gif, {"a GIF", forged::Gif(1, 1)}},
        {TPictureFormat::Ico, {"an icon", forged::Ico({forged::IconDib(0xFF0000)})}},
        {TPictureFormat::Tiff, {"a TIFF", forged::Tiff({{2, 1}})}},
    };
}

// The format whose pictures a graphic class writes: the first one read into it.
TPictureFormat WrittenFormat(const wchar_t* graphicClass) {
    for (const TPictureFormatInfo& f : PictureFormats())
        if (std::wstring_view(f.GraphicClass) == graphicClass) return f.Format;
    return TPictureFormat::Unknown;
}

// The document's picture formats (the picture viewer's introduction, the table of picture
// data) come from PictureFormats(): each of them loads into the picture viewer as the
// class it names, and is written back in form data under that class.
TEST(ControlReference, EachPictureFormatLoadsIntoTheClassTheDocumentNames) {
    const std::map<TPictureFormat, Picture> pictures = PictureOfEachFormat();
    for (const auto& [format, picture] : pictures)
        EXPECT_TRUE(std::any_of(PictureFormats().begin(), PictureFormats().end(),
                                [&](const TPictureFormatInfo& f) { return f.Format == format; }))
            << picture.what << " picture is read, but its format is not among those the document lists";
    displaykit::TempDir dir;
    for (const TPictureFormatInfo& f : PictureFormats()) {
        const std::string name = UnicodeString(f.Name).ToUtf8();
        const auto it = pictures.find(f.Format);
        if (it == pictures.end()) {
            ADD_FAILURE() << "no picture of the format " << name << " to load";
            continue;
        }
        const forged::Bytes& bytes = it->second.bytes;
        EXPECT_EQ(PictureFormatOf(bytes.data(), bytes.size()), f.Format) << name;
        const std::wstring path = dir.File(L"picture");  // no extension: the bytes tell
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);

        TImageControl viewer(nullptr);
        ASSERT_TRUE(viewer.LoadFromFile(UnicodeString(path.c_str()))) << name << ": " << viewer.LastError().ToUtf8();
        ASSERT_NE(viewer.Picture(), nullptr);
        ASSERT_NE(viewer.Picture()->Graphic(), nullptr) << name;
        const std::string graphicClass = UnicodeString(f.GraphicClass).ToUtf8();
        EXPECT_EQ(viewer.Picture()->Graphic()->ClassName().ToUtf8(), graphicClass) << name;
        // Form data: the class name as a short string, then a file of the class's format.
        const TBytes data = viewer.Picture()->Data();
        ASSERT_GT(data.size(), 1 + graphicClass.size()) << name;
        EXPECT_EQ(data[0], graphicClass.size()) << name;
        EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 1 + data[0]), graphicClass) << name;
        EXPECT_TRUE(PictureFormatOf(data.data() + 1 + data[0], data.size() - 1 - data[0]) == WrittenFormat(f.GraphicClass))
            << name << ": the data after the class name is not of the format the class writes";
    }
}

// The form tests/controls/PictureDataForm.sh made with scripts/picture-data.sh from the
// pictures of tests/controls/pictures/.
TEST(PictureDataScript, ItsBlocksLoadAsThePicturesTheyWereMadeFrom) {
    const std::string text = ResourceText(L"PICTURE_DATA_FORM", MAKEINTRESOURCEW(10));
    ASSERT_FALSE(text.empty());
    TForm form(nullptr);
    try {
        ReadComponentText(&form, text);
    } catch (const Exception& e) {
        FAIL() << "the form made by the script does not load: " << e.Message().ToUtf8();
    }
    struct Size {
        int width, height;
    };
    const std::map<std::string, Size> sizes{{"BMP", {3, 2}}, {"PNG", {2, 1}}, {"JPEG", {8, 8}},
                                            {"GIF", {1, 1}}, {"ICO", {16, 16}}, {"TIFF", {2, 1}}};
    for (const TPictureFormatInfo& f : PictureFormats()) {
        const std::string name = UnicodeString(f.Name).ToUtf8();
        const auto* image = dynamic_cast<const TImage*>(form.FindComponent(f.Name));
        if (!image) {
            ADD_FAILURE() << "no picture of the format " << name << " in tests/controls/pictures";
            continue;
        }
        const TGraphic* graphic = image->Picture()->Graphic();
        ASSERT_NE(graphic, nullptr) << name;
        EXPECT_EQ(graphic->ClassName().ToUtf8(), UnicodeString(f.GraphicClass).ToUtf8()) << name;
        ASSERT_TRUE(sizes.count(name)) << name;
        EXPECT_EQ(image->Picture()->Width(), sizes.at(name).width) << name;
        EXPECT_EQ(image->Picture()->Height(), sizes.at(name).height) << name;
    }
    // A bitmap property's block is the BMP file alone.
    const auto* button = dynamic_cast<const TBitBtn*>(form.FindComponent(L"Glyph"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Glyph()->Width(), 3);
    EXPECT_EQ(button->Glyph()->Height(), 2);
}

// The check itself reports a class whose constructor does not give a property its
// declared default, and only that property.
TEST(ControlReference, TheDefaultCheckNamesAConstructorThatDisagrees) {
    EXPECT_EQ(DefaultMismatches({&TDriftingDefault::StaticClassInfo(), &TKeptDefault::StaticClassInfo()}),
              std::vector<std::string>{"TDriftingDefault.Level: default 0, new 2"});
    EXPECT_EQ(DefaultMismatches({&TKeptDefault::StaticClassInfo()}), std::vector<std::string>{});
}

}  // namespace
