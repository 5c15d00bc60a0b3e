#include "ControlReference.h"

#include "Classes.h"
#include "ControlSet.h"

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

Every control of the set on the palette page "QVRN": the header to include, the class it
derives from, its published properties and its events. The tables are made from the
classes' own property descriptions, the ones the form-file reader and writer use, and a
test of the control set fails when this file and the classes differ
(`bash scripts/reference.sh` writes it again).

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
from `ControlSet.h`.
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
    {"TImageControl", R"(A picture viewer (bmp, ico, png, jpg, gif): natural size, `Zoom` (1 to 999 %), or
shrunk to fit keeping the aspect (`Proportional`), optionally centred and framed. Load a
picture with `bool LoadFromFile(name)` (a `UnicodeString` for any path, an `AnsiString`
in the system code page): it returns false instead of raising, and `LastError()` gives
the reason. `SetGraphic(graphic)` shows a graphic of the program, `Clear()` empties the
control. `Picture()` is null until a picture is loaded, and again after `Clear()` or a
failure.)"},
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

// Everything the document links to, collected while the tables are written.
struct Collected {
    std::map<std::string, const TClassInfo*> subObjects;  // by class name
    std::map<std::string, const TIdentMap*> namedValues;  // integers with named values, by type
    std::map<std::string, std::string> handlerTypes;      // name -> signature
    std::map<std::string, std::set<const TPropInfo*>> baseProps;  // introducer -> properties
    std::map<std::string, const TClassInfo*> bases;
};

class Writer {
public:
    std::string Run() {
        RegisterControlSet();
        out_ += kPreamble;
        const std::vector<const TClassInfo*> controls = Controls();
        CheckIntros(controls);
        Contents(controls);
        for (const TClassInfo* info : controls) Control(*info);
        Bases();
        SubObjects();
        NamedValues();
        HandlerTypes();
        PlainClasses();
        return out_;
    }

private:
    static std::vector<const TClassInfo*> Controls() {
        std::vector<const TClassInfo*> controls;
        for (const auto& [page, info] : RegisteredComponents())
            if (page == L"QVRN" && std::find(controls.begin(), controls.end(), info) == controls.end())
                controls.push_back(info);
        return controls;
    }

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
                throw std::runtime_error(std::string("introduction for a class not on the palette: ") + i.Class);
    }

    static std::string Header(const TClassInfo& info) { return U8(info.UnitName()) + ".h"; }

    void Contents(const std::vector<const TClassInfo*>& controls) {
        out_ += "\n## Contents\n\n| control | header | derives from |\n| --- | --- | --- |\n";
        for (const TClassInfo* info : controls) {
            const std::string name = U8(info->Name());
            out_ += "| " + Link(name, name) + " | " + Code(Header(*info)) + " | " +
                    Code(U8(info->Parent()->Name())) + " |\n";
        }
        out_ += "\nAlso: ";
        bool first = true;
        for (const PlainClass& c : kPlainClasses) {
            out_ += std::string(first ? "" : ", ") + Link(c.Class, c.Class) + " (" + Code(c.Header) + ")";
            first = false;
        }
        out_ += ", classes without published properties; and [Base classes](#base-classes), "
                "[Classes of sub-objects](#classes-of-sub-objects), [Named values](#named-values), "
                "[Handler types](#handler-types).\n";
    }

    void Control(const TClassInfo& info) {
        const std::string name = U8(info.Name());
        out_ += "\n## " + name + "\n\n`#include \"" + Header(info) + "\"` · derives from ";
        for (const TClassInfo* c = info.Parent(); c && c->Name() != L"TObject"; c = c->Parent())
            out_ += (c == info.Parent() ? "" : " → ") + Code(U8(c->Name()));
        out_ += "\n\n" + std::string(IntroOf(info)) + "\n";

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
        case TTypeKind::Object:
        case TTypeKind::Collection: {
            if (!p.ValueClass) return "object";
            const std::string name = U8(p.ValueClass().Name());
            collected_.subObjects[name] = &p.ValueClass();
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
            cell += (cell.empty() ? "" : " or ") + Link(U8(t.Name), U8(t.Name));
        }
        if (cell.empty()) throw std::runtime_error("no name for the handler type of " + U8(p.Name));
        out_ += "| " + Code(U8(p.Name)) + " | " + cell + " |\n";
    }

    void Bases() {
        out_ += "\n## Base classes\n\nThe properties and events the controls take over unchanged, by the class that "
                "publishes them.\n";
        for (const auto& [name, info] : collected_.bases) {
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
                SubObject(name, *info);
            }
        }
    }

    void SubObject(const std::string& name, const TClassInfo& info) {
        out_ += "\n### " + name + "\n\n`#include \"" + Header(info) + "\"`\n";
        if (info.Properties().empty()) out_ += "\nNo published properties.\n";
        Tables(info.Properties());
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

    void PlainClasses() {
        for (const PlainClass& c : kPlainClasses)
            out_ += "\n## " + std::string(c.Class) + "\n\n`#include \"" + c.Header + "\"`\n\n" + c.Text + "\n";
    }

    std::string out_;
    Collected collected_;
};

}  // namespace

std::string ControlReferenceText() { return Writer().Run(); }

std::vector<std::string> DefaultMismatches() {
    RegisterControlSet();
    std::vector<const TClassInfo*> classes;
    for (const auto& [page, info] : RegisteredComponents())
        if (page == L"QVRN") classes.push_back(info);
    return DefaultMismatches(classes);
}

std::vector<std::string> DefaultMismatches(const std::vector<const TClassInfo*>& classes) {
    std::vector<std::string> found;
    for (const TClassInfo* info : classes) {
        if (!info->CanCreate()) continue;
        std::unique_ptr<TComponent> instance(info->Create(nullptr));
        for (const TPropInfo* p : info->Properties()) {
            if (!p->Default || !p->Get) continue;
            const TValue now = p->Get(instance.get());
            const std::string declared = PropertyValueText(*p, *p->Default), actual = PropertyValueText(*p, now);
            if (declared.empty() || declared == actual) continue;
            found.push_back(U8(info->Name()) + "." + U8(p->Name) + ": default " + declared + ", new " + actual);
        }
    }
    return found;
}
