#include "ControlReference.h"

#include "Classes.h"
#include "ControlSet.h"
#include "Controls.h"
#include "Graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------------------
// The hand-written parts: short, about what the tables cannot say.

constexpr std::string_view kPreamble = R"(# Control set reference

<!-- Made by reference_gen.exe from the classes' own property descriptions; do not edit.
     After a change of a control: bash scripts/reference.sh -->

Every control of the set on the palette page "QVRN", and every class of the class library
that a form file may hold beside them: the header to include, the class it derives from,
its published properties and its events. The tables are made from the classes' own
property descriptions, the ones the form-file reader and writer use, and a test of the
control set fails when this file and the classes differ, or a header named here does not
declare its class (`bash scripts/reference.sh` writes it again).

How to read the tables:

- **Property**: the name a form file uses (`KeyFilter = Number`). In code a property is
  read and written through its accessors, `KeyFilter()` and `SetKeyFilter(v)` in most
  cases; the header shows them.
- **Type**: the C++ type of the value. An object (`TFont`, `TPen`, `TBitmap`, ...) belongs
  to the control, which hands out a pointer to it; its own properties are listed under
  "Classes of sub-objects" and are written nested in form files (`Font.Height = -12`).
  A reference names another component of the form (`PopupMenu = Menu1`).
- **Default**: the value a new control has, written as a form file writes it. A form file
  leaves a property out while it has its default; "always stored" means a form file
  always writes it.
- **Values**: the names of an enumeration's values, or of a set's elements, as form files
  and C++ write them (the set's own enumerations `TEditKeyFilter`, `TEditRound` and
  `TEditDataType` are scoped: `TEditKeyFilter::Number`). A set is a bit mask with bit i
  for the value of ordinal i, written `[akLeft, akTop]` in form files.
- **Events** are public `std::function` members of the same name. Assign a function in
  code (`edit->OnChange = [](TObject* Sender) { ... };`), or name a method of the form in
  the form file (`OnChange = PriceChange`) and bind it in the form's `DefineBindings`
  (`bindings.Method(L"PriceChange", this, &TPriceForm::PriceChange);`). The handler
  types and their signatures are listed at the end; two names given for one event are
  two names of one C++ type.
- **Inherited unchanged**: properties and events the class takes over from its base as
  they are there; their rows are under "Base classes". A class may also publish an
  inherited property anew, with a default of its own: it is then in its own table.

A program registers the set once, before its first form loads: `RegisterControlSet()`
from `ControlSet.h`. The class library's own classes need no registration: the form-file
reader registers them before it reads its first form.
)";

constexpr std::string_view kDesignerIntro = R"(
## Lines kept for the form designer

The form designer writes these lines into its form files for itself, after the
published properties. The reader takes them and the writer writes them back as they
were read; they change nothing in the program. `Left` and `Top` of a component that is
no control (a timer, a menu, an image list) are where it sits on the designer's surface,
kept in `DesignInfo()` (controls publish a `Left` and `Top` of their own); `DesignSize`
is the client size a container's anchored children were laid out in; the `Explicit`
bounds are a control's own before alignment or anchors moved it.

| line | type | in the form files of |
| --- | --- | --- |
)";

struct ControlIntro {
    const char* Class;
    const char* Text;
};

const ControlIntro kIntros[] = {
    {"TBaseEdit", R"(A one-line entry field for texts, integers and reals. A handler reads the value
with `int32_t GetAsInteger()` or `double GetAsReal()`: the whole text, blanks at both ends
and commas left out, must be one number of that kind, else they give the no-value
sentinels `NoIntegerValue` (-2147483647) and `NoRealValue` (2.2250738585072014e-308, the
smallest normal double), which are compared by equality:

    const double price = PriceEdit->GetAsReal();
    const int32_t quantity = QuantityEdit->GetAsInteger();
    if (price == NoRealValue || quantity == NoIntegerValue) {  // empty, '12a', '1.5', ...
        TotalEdit->ClearText();
        return;
    }
    TotalEdit->SetAsReal(price * quantity);

`SetAsInteger(v)` and `SetAsReal(v)` write a value (with thousands separators while
`UseComma` is on and the field is not being edited; a sentinel writes the empty text).
`IsEmpty()` tells a blank field, `TrimText()` gives the text without blanks and control
characters at both ends, `ClearText()` empties it. `DataType` decides what gaining and
losing the focus do with the text (an `Integer` field with `UseComma` shows '1,234' and
is edited as '1234'); `KeyFilter` decides which characters typing and pasting accept
(`IsValidKey(c)` asks it). The number functions the field uses are in the header too
(`FormatIntWithCommas`, `FormatReal`, `ReadIntegerValue`, ...).)"},
    {"TBorderEdit", R"(A one-line field that paints its own face while it lacks the focus and shows an
inner edit (`Edit()`, a `TEdit`) while it has it; `Editing()` tells which. `Text` is the
inner edit's text while editing and the stored text otherwise. `OnDispStr` changes what
the face shows, not the text; `GetDispStr()` gives the shown text. `OnChange`,
`OnKeyDown` and `OnKeyPress` are the inner edit's events.)"},
    {"TEditEx", R"(A `TEdit` that fires `OnAfterPaste` once after each paste, with the pasted text
already in it.)"},
    {"TEditAlignment", R"(A `TEdit` with its own `Alignment` and a flat one-pixel frame in `BorderColor`; a
password stays masked in the frame.)"},
    {"TBorderComboBox", R"(A flat `TComboBox`: a one-pixel frame in `BorderColor`, the interior in `Color`,
and a drop chevron at the right, or `Bitmap` with its bottom-left pixel's colour left out.
The list is `Items` and the choice `ItemIndex`, as in `TComboBox`.)"},
    {"TBorderEdit2", R"(A double-buffered `TComboBox` that looks like a flat edit field; with
`DispSrchIcon` on it shows `Bitmap` (a search icon) at the right while it is empty and
unfocused.)"},
    {"TBitBtn2", R"(A flat owner-painted push button with a hover colour (`MouseEnterColor`), a pressed
colour (`DownColor`) and a glyph left of or above the caption (`Bitmap`; `DisableBitmap`
while disabled). Clicks, keys, `Default`, `Cancel` and `ModalResult` are those of
`TButton`. `Enabled` is read with `GetEnabled()`; every `SetEnabled(v)` is reported to
`OnUpdateEnable`.)"},
    {"TBorderSpeedButton", R"(A flat `TSpeedButton` with frame, background and caption colours of its own for
the up and down states. A release that ends a press held longer than `LongMouseUpTime`
milliseconds fires `OnLongMouseUp`, before the ordinary click handling.)"},
    {"TCuteButton", R"(A push button drawn through the two bevels of a panel. Enter clicks the `Default`
button and Esc the `Cancel` one; with `IsSpeedButton` on it toggles `Down`; `Picture`
stands beside the caption. With a `DropDownMenu`, a press drops the menu below the
button, at once or after `DropDownDelay` milliseconds. With `EgnoreContClick` on, the
clicks that queue up while `OnClick` runs are dropped.)"},
    {"TCuteButtonEx", R"(A `TCuteButton` whose `Picture` stands above the caption (`Layout` `tlBottom`),
below it (`tlTop`) or beside it (`tlCenter`). With `PactureNum` above 1 the picture is a
strip of two images side by side, the left one for the enabled and the right one for
the disabled button.)"},
    {"TImageControl", R"(A picture viewer for {{picture formats}} pictures, each told from the file's first
bytes whatever its name (see [Picture data in form files](#picture-data-in-form-files)):
natural size, `Zoom` (1 to 999 %), or shrunk to fit keeping the aspect (`Proportional`),
optionally centred and framed. Load a picture with `bool LoadFromFile(name)` (a
`UnicodeString` for any path, an `AnsiString` in the system code page): it returns false
instead of raising, and `LastError()` gives the reason. `SetGraphic(graphic)` shows a
graphic of the program, `Clear()` empties the control. `Picture()` is null until a
picture is loaded, and again after `Clear()` or a failure.)"},
    {"TPaintPanel", R"(A `TPanel` that its user paints: `OnPaint` runs before the panel's own face (drawn
only while `DefaultPaint` is on; the active face while `Active` is on) and
`OnPaintAfter` after it, both drawing on `Canvas`. `OnFileDrop` hands over the names of
dropped files once the program has called `DragAcceptFiles(panel->Handle(), TRUE)`;
`OnLeftChange` fires at every setting of `Left`, `OnVisibleChanging` before `Visible`
changes.)"},
    {"TAALabel", R"(A label painted through an off-screen bitmap that is copied onto its place, or
blended with the constant alpha `AlphaBlendValue` while `AlphaBlend` is on (the caption
with it when `StrAlphaBlend` is on, else drawn solid on top). `dX` and `dY` move the
caption; a `BorderStyle` other than `bsNone` frames it in `BorderColor`.)"},
    {"TWAALabel", R"(A label drawn with GDI+ on its parent's surface: a background fill and an
anti-aliased caption, each with its own transparency (`AlphaBlend` and
`AlphaBlendValue`, `StrAlphaBlend` and `StrAlphaBlendValue`), and an optional border. With
`IsQuantum` on, markers in the caption make superscripts, subscripts and overbars;
`DrawNotationText` draws such a text on any canvas.)"},

    // The class library's classes that form files hold beside the set.
    {"TForm", R"(A top-level window built from its form file, the program resource named after its
class in capitals (`TPRICEFORM`): a derived form's constructor calls `ReadFormResource()`,
and `DefineBindings` names its fields and handlers (see the README's recipe).
`ShowModal()` runs until `ModalResult` is set and returns it; `Close()` asks
`OnCloseQuery`, then `OnClose`. Enter and Esc press the form's `Default` and `Cancel`
buttons. `Menu` names a `TMainMenu` and `ActiveControl` the control focused first.)"},
    {"TImageList", R"(Small pictures of one size (`Width` × `Height`) for menus and list views:
`ResourceImages` names icon resources of the program to load ("ICON:OPEN;ICON:SAVE");
in code `Add(bitmap, mask)` and `AddIcon(icon)` add one and give its index.)"},
    {"TLabel", R"(Text painted on its parent, without a window of its own; `AutoSize` fits it to
the caption unless `WordWrap` is on.)"},
    {"TEdit", R"(A one-line entry field (the system's EDIT). `Text` is its text, `OnChange` follows
each change; `SelectAll()` and the `SelStart` and `SelLength` accessors work on the
selection.)"},
    {"TMemo", R"(A multi-line entry field. `Lines` is its text line by line (`Lines()->Add(...)`);
`Text` is the whole, lines joined by CR LF.)"},
    {"TButton", R"(A push button. `OnClick` runs on a click, Space, or Enter and Esc for the form's
`Default` and `Cancel` button; a `ModalResult` other than `mrNone` is handed to the form
on the click and ends its `ShowModal()`.)"},
    {"TCheckBox", R"(A check box; `OnClick` runs whenever its state changes, by the user or from code
(`SetChecked(v)`).)"},
    {"TRadioButton", R"(A radio button: checking one unchecks the other radio buttons of the same parent;
`OnClick` runs when it becomes checked.)"},
    {"TGroupBox", R"(A framed container with a caption; the controls inside it are its children in
the form file.)"},
    {"TComboBox", R"(A drop-down list, with an edit field in `Style` `csDropDown`. `Items` are its
lines, `ItemIndex` the chosen one (-1 none); `OnChange` follows the user's choice.)"},
    {"TBitBtn", R"(A `TButton` with a picture beside its caption: `Glyph` holds `NumGlyphs`
pictures side by side (normal first), its bottom-left pixel naming the transparent
colour. `Kind` presets caption, `Default`, `Cancel` and `ModalResult`; `bkClose`
closes the form.)"},
    {"TSpeedButton", R"(A button without a window, painted on its parent. With `GroupIndex` above 0
it stays down after a click and raises the other buttons of its group and parent;
`AllowAllUp` lets the last one come up again. A `Flat` button shows its edge only
under the mouse.)"},
    {"TPanel", R"(A container that paints its bevels (`BevelOuter`, `BevelInner`), background and
caption; aligned children fill the area inside the bevels and the border.)"},
    {"TRadioGroup", R"(A group box holding one radio button per line of `Items`, in `Columns`;
`ItemIndex` is the checked one (-1 none), and a change of it runs `OnClick` as the
user's click does.)"},
    {"TImage", R"(A picture on its parent, without a window: natural size, `Stretch`ed, or shrunk
to fit keeping the aspect (`Proportional`), optionally `Center`ed. `Picture` holds it;
see [Picture data in form files](#picture-data-in-form-files).)"},
    {"TShape", R"(A rectangle, square, rounded one, ellipse or circle (`Shape`) drawn with `Pen` and
filled with `Brush`.)"},
    {"TBevel", R"(A lowered or raised (`Style`) box, frame or line (`Shape`), painted on its parent.)"},
    {"TTimer", R"(Runs `OnTimer` every `Interval` milliseconds while `Enabled`. Changing either
starts the period afresh; one read from a form file starts once the form has loaded.)"},
    {"TTabControl", R"(A row of tabs (`Tabs`, one a line) over one page area, which an `alClient`
child fills. The user's switch asks `OnChanging`, which may refuse, and then reports
`OnChange`; setting `TabIndex` from code raises neither.)"},
    {"TListView", R"(A list of items as icons, a list or a report with `Columns` (`ViewStyle`). The
items are made in code: `Items()->Add()` gives a `TListItem` with `Caption` and
`SubItems`.)"},
    {"TMainMenu", R"(The menu bar of the form that names it in `Menu`. Its items are `TMenuItem`
objects nested inside it in the form file; `Images` gives their pictures.)"},
    {"TPopupMenu", R"(A menu that pops up on a right click of a control that names it in
`PopupMenu` (while `AutoPopup` is on), or at `Popup(x, y)`; `OnPopup` runs first. Its
items are `TMenuItem` objects nested inside it.)"},
    {"TMenuItem", R"(One item of a menu, nested in its menu or in another item, whose submenu it
then makes. A `Caption` of "-" is a separator line; `OnClick` runs when it is chosen or
its `ShortCut` is pressed.)"},
};

struct PlainClass {
    const char* Class;
    const char* Header;
    const char* Text;
};

// Classes of the set without published properties: not on the palette, used from code.
const PlainClass kPlainClasses[] = {
    {"AAFont", "AAFont.h", R"(Renders Shift JIS text anti-aliased on 24-bit bitmaps by supersampling, with a
shadow, and writes a sheet of all 94 × 96 glyphs as a bitmap file. The arithmetic is in
plain functions of the namespace `Aafont` in the same header.)"},
    {"TGdiPlusCanvas", "GdiPlusCanvas.h",
     R"(Draws with GDI+ on a class-library canvas for one paint (`BeginDraw` ... `EndDraw`):
anti-aliased lines with dash patterns and arrowheads, arcs, waves and coils through three
points, frames, fills and text, with transparency.)"},
};

// ---------------------------------------------------------------------------------------
// Reading the class descriptions

std::string U8(const UnicodeString& s) { return s.ToUtf8(); }
std::string U8(const wchar_t* s) { return UnicodeString(s).ToUtf8(); }

std::string Code(const std::string& s) { return "`" + s + "`"; }

// The anchor of a heading "## Name" as Markdown viewers make it.
std::string Anchor(const std::string& heading) {
    std::string a;
    for (char c : heading) {
        if (c >= 'A' && c <= 'Z') a += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') a += c;
        else if (c == ' ') a += '-';
    }
    return a;
}

std::string Link(const std::string& text, const std::string& heading) {
    return "[" + Code(text) + "](#" + Anchor(heading) + ")";
}

bool Holds(const TClassInfo& info, const TPropInfo* p) {
    const auto& props = info.Properties();
    return std::find(props.begin(), props.end(), p) != props.end();
}

// The base class that introduced a property this class took over unchanged.
const TClassInfo* Introducer(const TClassInfo& info, const TPropInfo* p) {
    const TClassInfo* from = nullptr;
    for (const TClassInfo* c = info.Parent(); c && Holds(*c, p); c = c->Parent()) from = c;
    return from;
}

std::vector<const TPropInfo*> Sorted(std::vector<const TPropInfo*> props) {
    std::sort(props.begin(), props.end(),
              [](const TPropInfo* a, const TPropInfo* b) { return a->Name.UpperCase() < b->Name.UpperCase(); });
    return props;
}

// The C++ type of an integer property without a type name of its own, from the values
// its setter's type holds.
std::string IntegerTypeOf(const TPropInfo& p) {
    if (!p.Range) return "int64_t";
    struct Known {
        int64_t Min, Max;
        const char* Name;
    };
    static const Known known[] = {
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "int"},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "int64_t"},
        {0, std::numeric_limits<uint32_t>::max(), "uint32_t"},
        {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), "int16_t"},
        {0, std::numeric_limits<uint16_t>::max(), "uint16_t"},
        {std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max(), "int8_t"},
        {0, std::numeric_limits<uint8_t>::max(), "uint8_t"},
    };
    for (const Known& k : known)
        if (p.Range->Min == k.Min && p.Range->Max == k.Max) return k.Name;
    return "integer " + std::to_string(p.Range->Min) + " to " + std::to_string(p.Range->Max);
}

std::vector<TEventTypeName> HandlerTypesOf(const TPropInfo& p) {
    return p.HandlerType ? EventTypeNames(*p.HandlerType) : std::vector<TEventTypeName>{};
}

std::string JoinNames(const TIdentMap& idents) {
    std::string out;
    for (const auto& [name, value] : idents.Values) out += (out.empty() ? "" : ", ") + Code(U8(name));
    return out;
}

// The controls of the set, in the order of the palette.
std::vector<const TClassInfo*> SetControls() {
    RegisterControlSet();
    std::vector<const TClassInfo*> controls;
    for (const auto& [page, info] : RegisteredComponents())
        if (page == L"QVRN" && std::find(controls.begin(), controls.end(), info) == controls.end())
            controls.push_back(info);
    return controls;
}

// The class library's classes that a form file may name, beside the set's.
std::vector<const TClassInfo*> LibraryClasses() {
    const std::vector<const TClassInfo*> set = SetControls();
    std::vector<const TClassInfo*> library;
    for (const TClassInfo* info : StandardClasses())
        if (std::find(set.begin(), set.end(), info) == set.end()) library.push_back(info);
    return library;
}

// "BMP, PNG and TIFF"
std::string Enumerate(const std::vector<std::string>& items, const char* last = " and ") {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    return out;
}

// Facts the hand-written texts name, taken from the code: "{{picture formats}}" is the
// list of formats the picture reader tells from their bytes.
std::string Expand(std::string text) {
    std::vector<std::string> formats;
    for (const TPictureFormatInfo& f : PictureFormats()) formats.push_back(U8(f.Name));
    const std::pair<std::string, std::string> facts[] = {{"{{picture formats}}", Enumerate(formats)}};
    for (const auto& [key, value] : facts)
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    if (const size_t at = text.find("{{"); at != std::string::npos)
        throw std::runtime_error("no such fact: " + text.substr(at, text.find("}}", at) + 2 - at));
    return text;
}

std::string Hex(std::string_view bytes, const char* separator = " ") {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out += separator;
        out += {digits[b >> 4], digits[b & 15]};
    }
    return out;
}

// A picture file's first bytes as the reference shows them: `42 4D` (BM).
std::string SignatureText(std::string_view sig) {
    std::string out = Code(Hex(sig));
    if (std::all_of(sig.begin(), sig.end(), [](char c) { return c > ' ' && c < 0x7F; }))
        out += " (" + std::string(sig) + ")";
    return out;
}

// The message TPicture gives for the picture data; the document quotes the code's own.
std::string RefusalOf(std::string_view data) {
    TPicture picture;
    try {
        picture.SetData(TBytes(data.begin(), data.end()));
    } catch (const Exception& e) {
        return e.Message().ToUtf8();
    }
    throw std::runtime_error("picture data taken: " + Hex(data));
}

const TPictureFormatInfo& FormatInfo(TPictureFormat format) {
    for (const TPictureFormatInfo& f : PictureFormats())
        if (f.Format == format) return f;
    throw std::runtime_error("no such picture format");
}

// The format a graphic class writes its pictures in: the first format read into it.
const TPictureFormatInfo& WrittenFormat(const wchar_t* graphicClass) {
    for (const TPictureFormatInfo& f : PictureFormats())
        if (std::wstring_view(f.GraphicClass) == graphicClass) return f;
    throw std::runtime_error("no format for " + U8(graphicClass));
}

// Everything the document links to, collected while the tables are written.
struct Collected {
    std::map<std::string, const TClassInfo*> subObjects;  // by class name
    std::map<std::string, const TIdentMap*> namedValues;  // integers with named values, by type
    std::map<std::string, std::string> handlerTypes;      // name -> signature
    std::map<std::string, std::set<const TPropInfo*>> baseProps;  // introducer -> properties
    std::map<std::string, const TClassInfo*> bases;
    std::set<std::string> pictureProps, graphicProps;  // properties holding a TPicture, a TGraphic
};

class Writer {
public:
    std::string Run() {
        out_ += kPreamble;
        const std::vector<const TClassInfo*> controls = SetControls(), library = LibraryClasses();
        for (const TClassInfo* info : controls) sections_.insert(U8(info->Name()));
        for (const TClassInfo* info : library) sections_.insert(U8(info->Name()));
        std::vector<const TClassInfo*> all = controls;
        all.insert(all.end(), library.begin(), library.end());
        CheckIntros(all);
        Contents(controls, library);
        for (const TClassInfo* info : all) Control(*info);
        Bases();
        SubObjects();
        PictureData();
        NamedValues();
        HandlerTypes();
        DesignerLines(all);
        PlainClasses();
        return out_;
    }

private:

    static const char* IntroOf(const TClassInfo& info) {
        for (const ControlIntro& i : kIntros)
            if (U8(info.Name()) == i.Class) return i.Text;
        return nullptr;
    }

    // Every control has its introduction, and every introduction its control.
    static void CheckIntros(const std::vector<const TClassInfo*>& controls) {
        for (const TClassInfo* info : controls)
            if (!IntroOf(*info)) throw std::runtime_error("no introduction for " + U8(info->Name()));
        for (const ControlIntro& i : kIntros)
            if (std::none_of(controls.begin(), controls.end(),
                             [&](const TClassInfo* c) { return U8(c->Name()) == i.Class; }))
                throw std::runtime_error(std::string("introduction for a class the document does not list: ") +
                                         i.Class);
    }

    static std::string Header(const TClassInfo& info) { return U8(info.UnitName()) + ".h"; }

    static std::string ContentsTable(const char* what, const std::vector<const TClassInfo*>& classes) {
        std::string out = "| " + std::string(what) + " | header | derives from |\n| --- | --- | --- |\n";
        for (const TClassInfo* info : classes) {
            const std::string name = U8(info->Name());
            out += "| " + Link(name, name) + " | " + Code(Header(*info)) + " | " + Code(U8(info->Parent()->Name())) +
                   " |\n";
        }
        return out;
    }

    void Contents(const std::vector<const TClassInfo*>& controls, const std::vector<const TClassInfo*>& library) {
        out_ += "\n## Contents\n\nThe control set:\n\n" + ContentsTable("control", controls);
        out_ += "\nThe class library's classes that a form file may hold:\n\n" + ContentsTable("class", library);
        out_ += "\nAlso: ";
        bool first = true;
        for (const PlainClass& c : kPlainClasses) {
            out_ += std::string(first ? "" : ", ") + Link(c.Class, c.Class) + " (" + Code(c.Header) + ")";
            first = false;
        }
        out_ += ", classes of the set without published properties; and [Base classes](#base-classes), "
                "[Classes of sub-objects](#classes-of-sub-objects), "
                "[Picture data in form files](#picture-data-in-form-files), [Named values](#named-values), "
                "[Handler types](#handler-types), "
                "[Lines kept for the form designer](#lines-kept-for-the-form-designer).\n";
    }

    void Control(const TClassInfo& info) {
        const std::string name = U8(info.Name());
        out_ += "\n## " + name + "\n\n`#include \"" + Header(info) + "\"` · derives from ";
        for (const TClassInfo* c = info.Parent(); c && c->Name() != L"TObject"; c = c->Parent())
            out_ += (c == info.Parent() ? "" : " → ") + Code(U8(c->Name()));
        out_ += "\n\n" + Expand(IntroOf(info)) + "\n";

        std::vector<const TPropInfo*> own;
        std::map<const TClassInfo*, std::vector<const TPropInfo*>> inherited;  // by the base that publishes them
        for (const TPropInfo* p : info.Properties()) {
            if (const TClassInfo* from = Introducer(info, p)) {
                inherited[from].push_back(p);
                collected_.bases[U8(from->Name())] = from;
                collected_.baseProps[U8(from->Name())].insert(p);
            } else {
                own.push_back(p);
            }
        }
        Tables(own);
        Inherited(info, inherited);
        Hidden(info);
    }

    // The property table and the event table of a list of properties.
    void Tables(const std::vector<const TPropInfo*>& list) {
        std::vector<const TPropInfo*> props, events;
        for (const TPropInfo* p : list) (p->Kind == TTypeKind::Method ? events : props).push_back(p);
        if (!props.empty()) {
            out_ += "\n" + std::string(kTableHead);
            for (const TPropInfo* p : Sorted(props)) PropertyRow(*p);
        }
        if (!events.empty()) {
            out_ += "\n| event | handler type |\n| --- | --- |\n";
            for (const TPropInfo* p : Sorted(events)) EventRow(*p);
        }
    }

    // One line per base class, the nearest first, as the chain above reads.
    void Inherited(const TClassInfo& info,
                   const std::map<const TClassInfo*, std::vector<const TPropInfo*>>& inherited) {
        if (inherited.empty()) return;
        out_ += "\nInherited unchanged:\n";
        for (const TClassInfo* c = info.Parent(); c; c = c->Parent()) {
            const auto it = inherited.find(c);
            if (it == inherited.end()) continue;
            std::vector<const TPropInfo*> props, events;
            for (const TPropInfo* p : it->second) (p->Kind == TTypeKind::Method ? events : props).push_back(p);
            const std::string base = U8(c->Name());
            out_ += "from " + Link(base, base) + ": " + NameList(props);
            if (!events.empty()) out_ += std::string(props.empty() ? "" : "; ") + "events " + NameList(events);
            out_ += ".\n";
        }
    }

    // What the base publishes and this class takes out of its form files.
    void Hidden(const TClassInfo& info) {
        std::vector<const TPropInfo*> hidden;
        if (const TClassInfo* parent = info.Parent())
            for (const TPropInfo* p : parent->Properties())
                if (!info.FindProperty(p->Name)) hidden.push_back(p);
        if (!hidden.empty())
            out_ += "\nNot published here, though the base publishes them: " + NameList(hidden) + ".\n";
    }

    static std::string NameList(const std::vector<const TPropInfo*>& props) {
        std::string out;
        for (const TPropInfo* p : Sorted(props)) out += (out.empty() ? "" : ", ") + Code(U8(p->Name));
        return out;
    }

    static constexpr const char* kTableHead = "| property | type | default | values |\n| --- | --- | --- | --- |\n";

    std::string TypeText(const TPropInfo& p) {
        switch (p.Kind) {
        case TTypeKind::Integer: {
            if (p.Idents && p.Idents->TypeName) {
                const std::string type = U8(p.Idents->TypeName);
                collected_.namedValues[type] = p.Idents;
                return Code(type);
            }
            return Code(IntegerTypeOf(p));
        }
        case TTypeKind::Boolean:
            return Code("bool");
        case TTypeKind::Enumeration:
            return Code(p.Idents && p.Idents->TypeName ? U8(p.Idents->TypeName) : "enumeration");
        case TTypeKind::Set:
            return p.Idents && p.Idents->TypeName ? "set of " + Code(U8(p.Idents->TypeName)) : "set";
        case TTypeKind::String:
            return Code("UnicodeString");
        case TTypeKind::Float:
            return Code("double");
        case TTypeKind::StringList:
            return "lines of text";
        case TTypeKind::Binary:
            return "binary data";
        case TTypeKind::Point:
            return "point `(X Y)`";
        case TTypeKind::Object:
        case TTypeKind::Collection: {
            if (!p.ValueClass) return "object";
            const std::string name = U8(p.ValueClass().Name());
            collected_.subObjects[name] = &p.ValueClass();
            if (p.ValueClass().InheritsFrom(TPicture::StaticClassInfo())) collected_.pictureProps.insert(U8(p.Name));
            if (p.ValueClass().InheritsFrom(TGraphic::StaticClassInfo())) collected_.graphicProps.insert(U8(p.Name));
            return Link(name, name);
        }
        case TTypeKind::Component: {
            return "reference to a " + Code(p.ValueClass ? U8(p.ValueClass().Name()) : "component");
        }
        case TTypeKind::Method:
            return "event";
        }
        return "";
    }

    static std::string DefaultText(const TPropInfo& p) {
        switch (p.Kind) {
        case TTypeKind::Object:
        case TTypeKind::Collection:
            return "";  // its own properties have theirs
        case TTypeKind::Component:
            return p.Set ? "none" : "read-only";
        default:
            break;
        }
        if (!p.Set) return "read-only";
        if (!p.Default) return "always stored";
        if (const TBytes* bytes = std::get_if<TBytes>(&*p.Default); bytes && bytes->empty()) return "empty";
        if (const auto* lines = std::get_if<std::vector<UnicodeString>>(&*p.Default); lines && lines->empty())
            return "empty";
        const std::string text = PropertyValueText(p, *p.Default);
        if (text.empty()) return "";
        // A colour without a name reads better as its bytes, which a form file also takes.
        const int64_t* n = std::get_if<int64_t>(&*p.Default);
        if (n && p.Idents && p.Idents->TypeName && std::wstring_view(p.Idents->TypeName) == L"TColor" &&
            !p.Idents->NameOf(*n)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "$%08X", static_cast<unsigned>(*n));
            return Code(text) + " (" + Code(hex) + ")";
        }
        return Code(text);
    }

    std::string ValuesText(const TPropInfo& p) {
        if (!p.Idents) return "";
        if (p.Kind == TTypeKind::Enumeration || p.Kind == TTypeKind::Set) return JoinNames(*p.Idents);
        if (p.Kind == TTypeKind::Integer) {
            if (const wchar_t* type = p.Idents->TypeName) return "a number or a name: see " + Link(U8(type), U8(type));
            return "a number or " + JoinNames(*p.Idents);
        }
        return "";
    }

    void PropertyRow(const TPropInfo& p) {
        out_ += "| " + Code(U8(p.Name)) + " | " + TypeText(p) + " | " + DefaultText(p) + " | " +
                ValuesText(p) + " |\n";
    }

    void EventRow(const TPropInfo& p) {
        const std::vector<TEventTypeName> types = HandlerTypesOf(p);
        std::string cell;
        for (const TEventTypeName& t : types) {
            collected_.handlerTypes[U8(t.Name)] = U8(t.Signature);
            cell += (cell.empty() ? "" : " or ") + Link(U8(t.Name), "Handler types");
        }
        if (cell.empty()) throw std::runtime_error("no name for the handler type of " + U8(p.Name));
        out_ += "| " + Code(U8(p.Name)) + " | " + cell + " |\n";
    }

    void Bases() {
        out_ += "\n## Base classes\n\nThe properties and events the classes above take over unchanged, by the class "
                "that publishes them (a class described above is not repeated here).\n";
        for (const auto& [name, info] : collected_.bases) {
            if (sections_.count(name)) continue;  // described whole above
            sections_.insert(name);
            out_ += "\n### " + name + "\n\n`#include \"" + Header(*info) + "\"`\n";
            const std::set<const TPropInfo*>& props = collected_.baseProps[name];
            Tables(std::vector<const TPropInfo*>(props.begin(), props.end()));
        }
    }

    void SubObjects() {
        out_ += "\n## Classes of sub-objects\n\nThe objects that controls own, with their published properties "
                "(in a form file nested under the owner's property: `Font.Color = clRed`).\n";
        // Sub-objects may own sub-objects (a picture's graphic): until none is new.
        std::set<std::string> done;
        for (bool more = true; more;) {
            more = false;
            for (const auto& [name, info] : std::map(collected_.subObjects)) {
                if (done.count(name)) continue;
                done.insert(name);
                more = true;
                if (sections_.count(name)) continue;  // described above
                sections_.insert(name);
                SubObject(name, *info);
            }
        }
    }

    void SubObject(const std::string& name, const TClassInfo& info) {
        out_ += "\n### " + name + "\n\n`#include \"" + Header(info) + "\"`\n";
        if (info.Properties().empty()) out_ += "\nNo published properties.\n";
        Tables(info.Properties());
    }

    static std::string CodeList(const std::set<std::string>& names) {
        std::vector<std::string> items;
        for (const std::string& n : names) items.push_back(Code(n));
        return Enumerate(items);
    }

    void PictureData() {
        const TPictureFormatInfo& png = FormatInfo(TPictureFormat::Png);
        const std::string pngClass = U8(png.GraphicClass);
        const std::string prefix = std::string(1, static_cast<char>(pngClass.size())) + pngClass;
        out_ += "\n## Picture data in form files\n\nA picture property (" + CodeList(collected_.pictureProps) +
                ", of class " + Link("TPicture", "TPicture") + R"() keeps its picture in a form file as
hexadecimal bytes, two digits each, over as many lines as needed. They start with the
name of the picture's graphic class as a short string, one length byte and then the
name's characters, and go on with the picture file's bytes as that class writes them. A
)" + Code(pngClass) + " starts so (" + Code(Hex(prefix.substr(0, 1))) + ", then " + Code(pngClass) +
                ", then the " + U8(png.Name) + " file):\n\n    Picture.Data = {\n      " + Hex(prefix + std::string(png.Signatures[0]), "") +
                R"(...}

The reader makes the class that the name gives (a class name of the table below, or one
that a program registered with `RegisterGraphicClass`) and reads the bytes after it; a
name of the table's classes only says what the picture was: its bytes are read as the
format their first bytes tell. Data without the class name, such as a picture file's
own bytes, is refused: ")" + RefusalOf(png.Signatures[0]) + R"(", and so is a name no
class has: ")" + RefusalOf("\x0ATWebPImageRIFF") + R"(".

A property of a graphic class itself ()" + CodeList(collected_.graphicProps) + R"(, of class
[`TBitmap`](#tbitmap)) holds the file's bytes alone, with no class name: a bitmap
property takes a BMP file, `Glyph.Data = {424D...}`.

| format | its file starts with | read into | written back as |
| --- | --- | --- | --- |
)";
        for (const TPictureFormatInfo& f : PictureFormats()) {
            std::vector<std::string> sigs;
            for (std::string_view sig : f.Signatures) sigs.push_back(SignatureText(sig));
            std::string starts = Enumerate(sigs, " or ");
            if (f.AlsoNeeds) starts += ", and " + U8(f.AlsoNeeds);
            const std::string graphic = U8(f.GraphicClass);
            out_ += "| " + U8(f.Name) + " | " + starts + " | " + Code(graphic) + " | " + Code(graphic) + ", then the " +
                    U8(WrittenFormat(f.GraphicClass).Name) + " file |\n";
        }
        out_ += R"(
A program makes the block of a picture file with `bash scripts/picture-data.sh FILE`
(`--bitmap` for a bitmap property; `bash scripts/picture-data.sh --help` tells more),
which prints it ready to stand under a control of a form; a test of the set reads a form
made so from a picture of each format. In the program, `TPicture::Data()` gives the
bytes, and `WriteComponentText` writes a whole form with its pictures.
)";
    }

    void NamedValues() {
        out_ += "\n## Named values\n\nIntegers that form files may also give by name.\n";
        for (const auto& [type, idents] : collected_.namedValues) {
            out_ += "\n### " + type + "\n\n";
            if (type == "TColor")
                out_ += "A colour `$00BBGGRR` (blue, green, red), or a system colour `clSystemColor | COLOR_...`; "
                        "the names:\n\n";
            out_ += JoinNames(*idents) + ".\n";
        }
    }

    void HandlerTypes() {
        out_ += "\n## Handler types\n\n| type | signature |\n| --- | --- |\n";
        for (const auto& [name, signature] : collected_.handlerTypes)
            out_ += "| " + Code(name) + " | " + Code(signature) + " |\n";
    }

    // Each line by the base class of the controls that brings it in, the bases first.
    void DesignerLines(const std::vector<const TClassInfo*>& controls) {
        std::map<std::pair<int, std::string>, const TClassInfo*> classes;  // by depth, then name
        for (const TClassInfo* info : controls) {
            int depth = 0;
            for (const TClassInfo* c = info; c; c = c->Parent()) ++depth;
            for (const TClassInfo* c = info; c; c = c->Parent()) classes[{--depth, U8(c->Name())}] = c;
        }
        out_ += kDesignerIntro;
        for (const auto& [key, info] : classes) {
            const TClassInfo* parent = info->Parent();
            std::vector<const TPropInfo*> own;
            for (const TPropInfo* p : info->DesignerProperties()) {
                const auto& inherited = parent ? parent->DesignerProperties() : std::vector<const TPropInfo*>{};
                if (std::find(inherited.begin(), inherited.end(), p) == inherited.end()) own.push_back(p);
            }
            for (const TPropInfo* p : Sorted(own))
                out_ += "| " + Code(U8(p->Name)) + " | " + TypeText(*p) + " | " + Code(key.second) + " |\n";
        }
    }

    void PlainClasses() {
        for (const PlainClass& c : kPlainClasses)
            out_ += "\n## " + std::string(c.Class) + "\n\n`#include \"" + c.Header + "\"`\n\n" + c.Text + "\n";
    }

    std::string out_;
    Collected collected_;
    std::set<std::string> sections_;  // classes with a heading of their own
};

}  // namespace

std::string ControlReferenceText() { return Writer().Run(); }

std::vector<std::string> DefaultMismatches(const TClassInfo& info) {
    std::vector<std::string> found;
    if (!info.CanCreate()) return found;
    std::unique_ptr<TComponent> instance(info.Create(nullptr));
    for (const TPropInfo* p : info.Properties()) {
        if (!p->Default || !p->Get) continue;
        const TValue now = p->Get(instance.get());
        const std::string declared = PropertyValueText(*p, *p->Default), actual = PropertyValueText(*p, now);
        if (declared.empty() || declared == actual) continue;
        found.push_back(U8(info.Name()) + "." + U8(p->Name) + ": default " + declared + ", new " + actual);
    }
    return found;
}

std::vector<std::string> DefaultMismatches(const std::vector<const TClassInfo*>& classes) {
    std::vector<std::string> found;
    for (const TClassInfo* info : classes) {
        const std::vector<std::string> more = DefaultMismatches(*info);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

std::vector<std::string> DefaultMismatches() {
    std::vector<const TClassInfo*> classes = SetControls();
    for (const TClassInfo* info : LibraryClasses()) classes.push_back(info);
    return DefaultMismatches(classes);
}
