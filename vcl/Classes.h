// Objects, components, published-property metadata and text form files.
//
// Every class that a form file may name describes its properties once, in a TClassInfo:
// name, kind, getter and setter, and either a declared default (stored only when the
// value differs) or none (always stored). The form-file reader creates components by
// class name and sets their published properties through this table; the writer uses
// the same table, so a stored value survives a reload.
//
// A list entry is one of four things:
//   IntProp(...), BoolProp(...), ...   declares a property and publishes it;
//   Declared(IntProp(...))             declares it and holds it ready: not in form files
//                                      until a derived class publishes it;
//   Publish(L"Name")                   publishes an inherited property, declared or
//   Publish(L"Name", value)            published by a base, as is or with a new default;
//   Hide(L"Name")                      takes an inherited published property out of the
//                                      form file of this class and its descendants;
//   ForDesigner(IntProp(...))          a value a form designer writes for itself (where a
//                                      timer sits on its surface): read and written in
//                                      form files of this class and its descendants, never
//                                      published; a published property of the same name wins.
// Publishing names the property only: the base's getter, setter and storage rule stay
// the one description. A property that is already published may be named again.
//
//   const TClassInfo& TCustomEdit::StaticClassInfo() {          // the base: ready
//       static const TClassInfo info = TClassInfo::Make<TCustomEdit, TWinControl>(L"TCustomEdit", {
//           Declared(IntProp(L"MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)),
//       });
//       return info;
//   }
//   const TClassInfo& TEdit::StaticClassInfo() {                // the class: published
//       static const TClassInfo info = TClassInfo::Make<TEdit, TCustomEdit>(L"TEdit", {
//           Publish(L"MaxLength"),
//           Publish(L"Color", clWindow),                        // with a new default
//           Hide(L"Hint"),
//           EventProp(L"OnKeyPress", &TEdit::OnKeyPress),       // declared and published
//       });
//       return info;
//   }
#pragma once

#include "System.h"

#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

// windows.h maps these names to their W functions; a unit that included it before this
// header would otherwise declare different names than the library defines (see Win32Api.h).
#ifdef RegisterClass
#undef RegisterClass
#endif
#ifdef GetObject
#undef GetObject
#endif
#ifdef SetProp
#undef SetProp
#endif

class TObject;
class TPersistent;
class TComponent;
class TClassInfo;

// Event types by name, for a reference of the classes: a header declares each event type
// with VCL_EVENT_TYPE, which also records its name and signature as written. Aliases of
// one signature are one C++ type, which then answers to each of its names.
struct TEventTypeName {
    const wchar_t* Name;
    const wchar_t* Signature;  // "void(TObject* Sender, wchar_t& Key)"
};
bool NameEventType(const std::type_info& type, const wchar_t* name, const wchar_t* signature);
// The names of a handler type, sorted by name; none for a type no header named.
std::vector<TEventTypeName> EventTypeNames(const std::type_info& type);

#define VCL_EVENT_TYPE(Name, ...)                                                              \
    using Name = std::function<__VA_ARGS__>;                                                   \
    namespace vclevents {                                                                      \
    inline const bool Name = NameEventType(typeid(::Name), L"" #Name, L"" #__VA_ARGS__);       \
    }                                                                                          \
    static_assert(true)

VCL_EVENT_TYPE(TNotifyEvent, void(TObject* Sender));

// ---------------------------------------------------------------------------------------
// Property values and metadata

enum class TTypeKind {
    Integer,      // int64 in TValue; also TColor (with identifiers) and plain numbers
    Boolean,      // int64 0/1; written as False/True
    Enumeration,  // int64 ordinal; written as its identifier
    Set,          // int64 bit mask, bit i = ordinal i; written as [a, b]
    String,       // UnicodeString
    Float,        // double
    StringList,   // std::vector<UnicodeString>; written as ('a' 'b')
    Object,       // a sub-object owned by the component (Font, Items); its own properties nest
    Collection,   // a TCollection sub-object; written as < item ... end >
    Component,    // reference to another component by name, resolved after loading
    Method,       // event handler bound by the name of a method of the root
    Binary,       // std::vector<uint8_t>; written as { hexadecimal lines } (pictures' Data)
    Point,        // TPoint; written as the list ( X Y ), one number a line
};

struct TPoint {
    int32_t X = 0, Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

using TBytes = std::vector<uint8_t>;
using TValue = std::variant<std::monostate, int64_t, double, UnicodeString, std::vector<UnicodeString>,
                            TObject*, std::any, TBytes, TPoint>;

// The values an ordinal property takes, both ends included.
struct TOrdinalRange {
    int64_t Min = 0, Max = 0;
    bool Holds(int64_t v) const { return v >= Min && v <= Max; }
};

// Identifiers of an enumeration, a set's elements, or the named values of an integer
// (colours: clBtnFace). Ordinals need not be contiguous.
struct TIdentMap {
    std::vector<std::pair<const wchar_t*, int64_t>> Values;
    // The type whose values these are, as a reference of the classes names it (TAlignment;
    // for a set, its element type, TAnchorKind); nullptr where the program has no such type.
    const wchar_t* TypeName = nullptr;
    std::optional<int64_t> Find(const UnicodeString& ident) const;  // case-insensitive
    const wchar_t* NameOf(int64_t value) const;                      // nullptr when unnamed
    TOrdinalRange Range() const;                                     // lowest to highest ordinal
};

// Where a list entry puts its property (see the header comment).
enum class TPropScope {
    Published,  // declared here (or named again) and read and written in form files
    Declared,   // declared here, held ready for a derived class to publish
    Inherited,  // publishes the base's property of this name (Default: a new default)
    Hidden,     // takes the base's published property of this name out of form files
    Designer,   // a form designer's own value: in form files, not published
};

struct TPropInfo {
    UnicodeString Name;
    TPropScope Scope = TPropScope::Published;
    TTypeKind Kind = TTypeKind::Integer;
    const TIdentMap* Idents = nullptr;       // Enumeration, Set, and named Integer values
    // Integer, Enumeration and Set: what the setter's type holds (a set: its bit mask);
    // the reader refuses other values rather than let them wrap. None: any 64-bit value.
    std::optional<TOrdinalRange> Range;
    std::function<TValue(const TObject*)> Get;
    std::function<void(TObject*, const TValue&)> Set;  // empty for Object and Collection
    std::optional<TValue> Default;           // none: always stored
    std::function<bool(const TObject*)> IsStored;  // optional extra condition
    // Object, Collection and Component: the class of the value, as declared (TFont,
    // TPopupMenu); a reference of the classes names it. Asked only when needed, so that
    // a class may name one whose description refers back to its own.
    const TClassInfo& (*ValueClass)() = nullptr;
    const std::type_info* HandlerType = nullptr;  // Method: the handler's type (EventTypeNames)
};

// Runtime class description: name, base, factory and published properties.
class TClassInfo {
public:
    using Factory = std::function<TComponent*(TComponent* owner)>;

    // `where`: the place of the description, whose file names the class's unit.
    TClassInfo(const wchar_t* name, const TClassInfo* parent, Factory create, std::vector<TPropInfo> props,
               std::source_location where = std::source_location::current());
    // The published list points into the own entries: never copied, moved only whole.
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;
    TClassInfo(TClassInfo&&) = default;

    template <class T, class Base>
    static TClassInfo Make(const wchar_t* name, std::vector<TPropInfo> props,
                           std::source_location where = std::source_location::current()) {
        Factory create;
        if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>)
            create = [](TComponent* owner) -> TComponent* { return new T(owner); };
        const TClassInfo* parent = nullptr;
        if constexpr (!std::is_void_v<Base>)
            parent = &Base::StaticClassInfo();
        return TClassInfo(name, parent, std::move(create), std::move(props), where);
    }

    const UnicodeString& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    // The unit that describes the class: the name, without folder and extension, of the
    // source file that defines its class information ("CuteBtn"), which is also the name
    // of the header that declares the class (CuteBtn.h).
    UnicodeString UnitName() const;
    bool InheritsFrom(const TClassInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(create_); }
    TComponent* Create(TComponent* owner) const;

    // Published properties, own and inherited, base class first: the form file's view.
    const std::vector<const TPropInfo*>& Properties() const { return published_; }
    const TPropInfo* FindProperty(const UnicodeString& name) const;  // published only; case-insensitive
    // Any property this class or a base declares, published or held ready.
    const TPropInfo* FindDeclared(const UnicodeString& name) const;
    // The values a form designer writes for itself, own and inherited, base class first:
    // read and written after the published properties.
    const std::vector<const TPropInfo*>& DesignerProperties() const { return designer_; }
    const TPropInfo* FindDesignerProperty(const UnicodeString& name) const;  // case-insensitive

private:
    UnicodeString name_;
    const TClassInfo* parent_;
    const char* file_;
    Factory create_;
    std::vector<TPropInfo> props_;  // own entries; Inherited ones resolved to the base's description
    std::vector<const TPropInfo*> published_;
    std::vector<const TPropInfo*> designer_;
};

// Declares the class information members in a class body.
#define VCL_CLASS(Self, Base)                                                          \
public:                                                                                \
    using inherited = Base;                                                            \
    static const TClassInfo& StaticClassInfo();                                        \
    const TClassInfo& ClassInfo() const override { return Self::StaticClassInfo(); }   \
                                                                                       \
private:

// Classes that form files may name. The library registers its own on first use.
void RegisterClass(const TClassInfo& info);
void RegisterClasses(std::initializer_list<const TClassInfo*> infos);
const TClassInfo* FindClassInfo(const UnicodeString& name);  // nullptr when unknown
// Component palette of a form designer: the program never calls it, designers do.
void RegisterComponents(const UnicodeString& page, std::initializer_list<const TClassInfo*> infos);
std::vector<std::pair<UnicodeString, const TClassInfo*>> RegisteredComponents();

// ---------------------------------------------------------------------------------------
// Property descriptor helpers (C is the declaring class)

// Holds a property ready for derived classes to publish.
inline TPropInfo Declared(TPropInfo p) {
    p.Scope = TPropScope::Declared;
    return p;
}

// A value a form designer keeps in the form file for itself (see the header comment).
inline TPropInfo ForDesigner(TPropInfo p) {
    p.Scope = TPropScope::Designer;
    return p;
}

// Publishes an inherited property with its base's default.
inline TPropInfo Publish(const wchar_t* name) {
    TPropInfo p;
    p.Name = name;
    p.Scope = TPropScope::Inherited;
    return p;
}

// Publishes an inherited property with a new default (numbers, enumerations, colours,
// Booleans, texts).
template <class T>
TPropInfo Publish(const wchar_t* name, T def) {
    TPropInfo p = Publish(name);
    if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_enum_v<T>)
        p.Default = TValue(static_cast<int64_t>(def));
    else if constexpr (std::is_floating_point_v<T>)
        p.Default = TValue(static_cast<double>(def));
    else
        p.Default = TValue(UnicodeString(def));
    return p;
}

// Keeps an inherited published property out of this class's form file.
inline TPropInfo Hide(const wchar_t* name) {
    TPropInfo p;
    p.Name = name;
    p.Scope = TPropScope::Hidden;
    return p;
}

namespace vclprop {
template <class C>
C* Self(TObject* o) { return static_cast<C*>(o); }
template <class C>
const C* Self(const TObject* o) { return static_cast<const C*>(o); }

// The values of an integer type (an enumeration's: of its underlying type).
template <class T>
TOrdinalRange RangeOf() {
    using N = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    static_assert(std::is_integral_v<N>, "an ordinal property needs an integer or enumeration type");
    using Limits = std::numeric_limits<N>;
    const uint64_t max = static_cast<uint64_t>(Limits::max());
    return {static_cast<int64_t>(Limits::min()), static_cast<int64_t>(std::min<uint64_t>(max, INT64_MAX))};
}
}  // namespace vclprop

template <class C, class G, class S>
TPropInfo IntProp(const wchar_t* name, G (C::*get)() const, void (C::*set)(S), std::optional<int64_t> def,
                  const TIdentMap* idents = nullptr) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Integer;
    p.Idents = idents;
    p.Range = vclprop::RangeOf<std::decay_t<S>>();
    p.Get = [get](const TObject* o) { return TValue(static_cast<int64_t>((vclprop::Self<C>(o)->*get)())); };
    p.Set = [set](TObject* o, const TValue& v) {
        (vclprop::Self<C>(o)->*set)(static_cast<std::decay_t<S>>(std::get<int64_t>(v)));
    };
    if (def) p.Default = TValue(*def);
    return p;
}

template <class C>
TPropInfo BoolProp(const wchar_t* name, bool (C::*get)() const, void (C::*set)(bool), std::optional<bool> def) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Boolean;
    p.Get = [get](const TObject* o) { return TValue(static_cast<int64_t>((vclprop::Self<C>(o)->*get)())); };
    p.Set = [set](TObject* o, const TValue& v) { (vclprop::Self<C>(o)->*set)(std::get<int64_t>(v) != 0); };
    if (def) p.Default = TValue(static_cast<int64_t>(*def));
    return p;
}

template <class C, class E>
TPropInfo EnumProp(const wchar_t* name, E (C::*get)() const, void (C::*set)(E), const TIdentMap& idents,
                   std::optional<E> def) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Enumeration;
    p.Idents = &idents;
    // The named ordinals, so that no value outside the enumeration reaches the setter.
    const TOrdinalRange named = idents.Range(), held = vclprop::RangeOf<E>();
    p.Range = TOrdinalRange{std::max(named.Min, held.Min), std::min(named.Max, held.Max)};
    p.Get = [get](const TObject* o) { return TValue(static_cast<int64_t>((vclprop::Self<C>(o)->*get)())); };
    p.Set = [set](TObject* o, const TValue& v) { (vclprop::Self<C>(o)->*set)(static_cast<E>(std::get<int64_t>(v))); };
    if (def) p.Default = TValue(static_cast<int64_t>(*def));
    return p;
}

// A set held as a bit mask (bit i = element with ordinal i).
template <class C>
TPropInfo SetProp(const wchar_t* name, uint32_t (C::*get)() const, void (C::*set)(uint32_t), const TIdentMap& idents,
                  std::optional<uint32_t> def) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Set;
    p.Idents = &idents;
    p.Range = vclprop::RangeOf<uint32_t>();
    p.Get = [get](const TObject* o) { return TValue(static_cast<int64_t>((vclprop::Self<C>(o)->*get)())); };
    p.Set = [set](TObject* o, const TValue& v) {
        (vclprop::Self<C>(o)->*set)(static_cast<uint32_t>(std::get<int64_t>(v)));
    };
    if (def) p.Default = TValue(static_cast<int64_t>(*def));
    return p;
}

template <class C, class G, class S>
TPropInfo StrProp(const wchar_t* name, G (C::*get)() const, void (C::*set)(S), std::optional<UnicodeString> def) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::String;
    p.Get = [get](const TObject* o) { return TValue(UnicodeString((vclprop::Self<C>(o)->*get)())); };
    p.Set = [set](TObject* o, const TValue& v) { (vclprop::Self<C>(o)->*set)(std::get<UnicodeString>(v)); };
    if (def) p.Default = TValue(*def);
    return p;
}

// A value that a program reads but never sets (a file name, a canvas): published, never
// stored, and a form file that names it is refused as read-only.
inline TPropInfo ReadOnly(TPropInfo p) {
    p.Set = nullptr;
    p.IsStored = [](const TObject*) { return false; };
    return p;
}
template <class C, class G>
TPropInfo StrProp(const wchar_t* name, G (C::*get)() const) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::String;
    p.Get = [get](const TObject* o) { return TValue(UnicodeString((vclprop::Self<C>(o)->*get)())); };
    return ReadOnly(std::move(p));
}

template <class C, class G, class S>
TPropInfo FloatProp(const wchar_t* name, G (C::*get)() const, void (C::*set)(S), std::optional<double> def) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Float;
    p.Get = [get](const TObject* o) { return TValue(static_cast<double>((vclprop::Self<C>(o)->*get)())); };
    p.Set = [set](TObject* o, const TValue& v) {
        (vclprop::Self<C>(o)->*set)(static_cast<std::decay_t<S>>(std::get<double>(v)));
    };
    if (def) p.Default = TValue(*def);
    return p;
}

// Binary data of an object (a picture's pixels): stored as a block of hexadecimal
// lines, left out while empty. The setter raises for data it cannot take (EInvalidGraphic),
// which the reader reports with the line of the block.
template <class C>
TPropInfo BinaryProp(const wchar_t* name, TBytes (C::*get)() const, void (C::*set)(const TBytes&)) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Binary;
    p.Get = [get](const TObject* o) { return TValue((vclprop::Self<C>(o)->*get)()); };
    p.Set = [set](TObject* o, const TValue& v) { (vclprop::Self<C>(o)->*set)(std::get<TBytes>(v)); };
    p.Default = TValue(TBytes());
    return p;
}

// A sub-object owned by the component (Font, Items, Margins): the reader and writer
// descend into its own published properties ("Font.Name = ...").
template <class C, class T>
TPropInfo ObjectProp(const wchar_t* name, T* (C::*get)() const, TTypeKind kind = TTypeKind::Object) {
    TPropInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Get = [get](const TObject* o) { return TValue(static_cast<TObject*>((vclprop::Self<C>(o)->*get)())); };
    p.ValueClass = &T::StaticClassInfo;
    return p;
}

// A reference to another component of the same form, by name (SmallImages = ImageList).
template <class C, class T>
TPropInfo ComponentProp(const wchar_t* name, T* (C::*get)() const, void (C::*set)(T*)) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Component;
    p.Get = [get](const TObject* o) { return TValue(static_cast<TObject*>((vclprop::Self<C>(o)->*get)())); };
    p.ValueClass = &T::StaticClassInfo;
    p.Set = [set](TObject* o, const TValue& v) {
        TObject* target = std::get<TObject*>(v);
        T* typed = target ? dynamic_cast<T*>(target) : nullptr;
        if (target && !typed) throw EPropertyError(L"Component of the wrong class");
        (vclprop::Self<C>(o)->*set)(typed);
    };
    p.Default = TValue(static_cast<TObject*>(nullptr));
    return p;
}

// An event: a public std::function member bound by method name from the form file.
template <class C, class F>
TPropInfo EventProp(const wchar_t* name, F C::*member) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Method;
    p.HandlerType = &typeid(F);
    p.Get = [member](const TObject* o) { return TValue(std::any(vclprop::Self<C>(o)->*member)); };
    p.Set = [member](TObject* o, const TValue& v) {
        const auto& handler = std::get<std::any>(v);
        if (const F* f = std::any_cast<F>(&handler))
            vclprop::Self<C>(o)->*member = *f;
        else
            throw EPropertyError(L"Event handler of the wrong type");
    };
    p.Default = TValue(std::any());
    return p;
}

// ---------------------------------------------------------------------------------------
// Objects and components

class TObject {
public:
    virtual ~TObject() = default;
    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    UnicodeString ClassName() const;
    bool InheritsFrom(const TClassInfo& info) const { return ClassInfo().InheritsFrom(info); }
};

class TPersistent : public TObject {
    VCL_CLASS(TPersistent, TObject)
public:
    // Copies the value of source into this object; raises EConvertError when the
    // classes do not fit. Owned sub-objects are assigned, never replaced.
    virtual void Assign(const TPersistent& source);
};

enum TComponentStateFlag : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csDestroying = 1u << 2,
    csDesigning = 1u << 3,
};

enum class TOperation { opInsert, opRemove };

// Names in a form file that refer to members of the root component: fields receive the
// components created under their name, methods become event handlers.
class TStreamBindings {
public:
    template <class T>
    void Field(const wchar_t* name, T*& field) {
        fields_[name] = [&field](TComponent* c) {
            T* typed = dynamic_cast<T*>(c);
            if (!typed) throw EReadError(UnicodeString(L"Field type mismatch for ") + ComponentName(c));
            field = typed;
        };
    }

    template <class C, class... A>
    void Method(const wchar_t* name, C* self, void (C::*method)(A...)) {
        methods_[name] = std::function<void(A...)>([self, method](A... args) { (self->*method)(std::forward<A>(args)...); });
    }

    bool BindField(const UnicodeString& name, TComponent* component) const;  // false when no such field
    const std::any* FindMethod(const UnicodeString& name) const;
    // The field names given, for the reader's check that the form file has each of them.
    std::vector<UnicodeString> FieldNames() const;
    // The handler names given, for a program's own check that its form files name them.
    std::vector<UnicodeString> MethodNames() const;

private:
    static UnicodeString ComponentName(const TComponent* component);  // TComponent is incomplete here
    std::map<UnicodeString, std::function<void(TComponent*)>> fields_;
    std::map<UnicodeString, std::any> methods_;
};

class TComponent : public TPersistent {
    VCL_CLASS(TComponent, TPersistent)
public:
    // While one lives, the next component made knows from its constructor on that a form
    // file is making it (MadeByReader); components that constructor makes in code do not.
    class TMadeByReader {
    public:
        TMadeByReader();
        ~TMadeByReader();
        TMadeByReader(const TMadeByReader&) = delete;
        TMadeByReader& operator=(const TMadeByReader&) = delete;
    };

    explicit TComponent(TComponent* owner);
    ~TComponent() override;  // frees every owned component, last created first
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const UnicodeString& Name() const { return name_; }
    void SetName(const UnicodeString& name);
    int64_t Tag() const { return tag_; }
    void SetTag(int64_t tag) { tag_ = tag; }
    // Where a form designer placed a non-visual component on its surface: Left in the low
    // 16 bits, Top in the high ones, as the form file's Left and Top give them. Kept for
    // the form file only; the program never shows it.
    int32_t DesignInfo() const { return designInfo_; }
    void SetDesignInfo(int32_t v) { designInfo_ = v; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    TComponent* FindComponent(const UnicodeString& name) const;  // among owned, case-insensitive

    uint32_t ComponentState() const { return state_; }
    bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
    // Made by a form file: the file's values and Loaded are still to come.
    bool MadeByReader() const { return madeByReader_; }
    void SetState(TComponentStateFlag flag, bool on) { state_ = on ? (state_ | flag) : (state_ & ~flag); }

    // Another component was inserted or is going away; clear references to it.
    virtual void Notification(TComponent* component, TOperation operation);
    // Tell `component` when this one is freed (references across owners).
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Called once after the reader has set every property of a loaded component.
    virtual void Loaded();
    // The reader places a child component inside its enclosing component (controls:
    // Parent). The default does nothing.
    virtual void SetParentComponent(TComponent* parent);
    // The enclosing component the writer nests this one under (nullptr: the root).
    virtual TComponent* GetParentComponent() const { return nullptr; }
    // Root components name their fields and handler methods for the reader.
    virtual void DefineBindings(TStreamBindings& bindings);

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees the owned components now, last created first (the destructor does it too;
    // a derived destructor calls it while its own members still exist).
    void DestroyComponents();
    // Marks this component and the ones it owns as being destroyed.
    void Destroying();

    // Names of the handler methods bound by the reader, by property path ("OnClick",
    // "Font.OnChange"), so that the writer can store them again: a std::function does
    // not know its method's name. Handlers assigned in code are not written.
    UnicodeString HandlerName(const UnicodeString& propertyPath) const;
    void SetHandlerName(const UnicodeString& propertyPath, const UnicodeString& methodName);

private:
    TComponent* owner_ = nullptr;
    UnicodeString name_;
    int64_t tag_ = 0;
    int32_t designInfo_ = 0;
    uint32_t state_ = 0;
    bool madeByReader_ = false;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::map<UnicodeString, UnicodeString> handlerNames_;
};

// ---------------------------------------------------------------------------------------
// String lists

class TStrings : public TPersistent {
    VCL_CLASS(TStrings, TPersistent)
public:
    virtual int Count() const = 0;
    virtual UnicodeString Get(int index) const = 0;
    virtual TObject* GetObject(int index) const = 0;
    virtual void Put(int index, const UnicodeString& s) = 0;
    virtual void PutObject(int index, TObject* object) = 0;
    virtual void Insert(int index, const UnicodeString& s, TObject* object = nullptr) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    UnicodeString operator[](int index) const { return Get(index); }
    int Add(const UnicodeString& s, TObject* object = nullptr);
    virtual int IndexOf(const UnicodeString& s) const;  // case-insensitive
    std::vector<UnicodeString> ToVector() const;
    void SetStrings(const std::vector<UnicodeString>& lines);
    // All lines, each followed by CR LF.
    UnicodeString Text() const;
    // Replaces the lines by the text split at CR, LF or CR LF (SplitLines).
    void SetText(const UnicodeString& text);
    void Assign(const TPersistent& source) override;
    // Batches changes: OnChange fires once, at the outermost EndUpdate, if anything changed.
    void BeginUpdate();
    void EndUpdate();

    // Subscribers hear of every change (controls that show the list).
    TNotifyEvent OnChange;

protected:
    void Changed();

private:
    int updateCount_ = 0;
    bool changedInUpdate_ = false;
};

// Lines of a text split at CR, LF or CR LF; a break at the very end starts no new line,
// so "a\r\nb\r\n" and "a\nb" both give 'a' and 'b', and the empty text gives none.
std::vector<UnicodeString> SplitLines(const UnicodeString& text);

class TStringList : public TStrings {
    VCL_CLASS(TStringList, TStrings)
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    UnicodeString Get(int index) const override;
    TObject* GetObject(int index) const override;
    void Put(int index, const UnicodeString& s) override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const UnicodeString& s, TObject* object = nullptr) override;
    void Delete(int index) override;
    void Clear() override;

    // Sorts with the default order: case ignored, the user's locale (stable).
    void Sort();

private:
    void CheckIndex(int index) const;  // raises ERangeError ("List index out of bounds")
    std::vector<std::pair<UnicodeString, TObject*>> items_;
};

// ---------------------------------------------------------------------------------------
// Collections (list view columns and the like)

class TCollection;

class TCollectionItem : public TPersistent {
    VCL_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* collection) : collection_(collection) {}
    TCollection* Collection() const { return collection_; }
    int Index() const;

protected:
    void Changed();

private:
    TCollection* collection_;
};

class TCollection : public TPersistent {
    VCL_CLASS(TCollection, TPersistent)
public:
    using ItemFactory = std::function<std::unique_ptr<TCollectionItem>(TCollection*)>;
    explicit TCollection(ItemFactory factory) : factory_(std::move(factory)) {}

    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const { return items_.at(index).get(); }
    TCollectionItem* Add();
    void Delete(int index);  // raises ERangeError outside 0..Count()-1
    void Clear();
    int IndexOf(const TCollectionItem* item) const;

    TNotifyEvent OnChange;  // an item was added, removed or changed

private:
    friend class TCollectionItem;
    void Changed();
    ItemFactory factory_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// ---------------------------------------------------------------------------------------
// Text form files
//
//   object MainForm: TMainForm
//     Caption = 'Dusklatch'
//     Font.Height = -12
//     BorderIcons = [biSystemMenu]
//     object CloseBtn: TBitBtn
//       Left = 566
//       Caption = '終了'
//       OnClick = CloseBtnClick
//     end
//   end
//
// Strings are UTF-8 between single quotes ('' for a quote) and may be joined with
// #<code> characters; lists are ('a' 'b'); collections are < item ... end >; binary
// data is { 0A1B... } over as many lines as it needs.

// How a form file is read.
struct TReadOptions {
    // A previewer's reading of a form file written for another program: the root may
    // stand for a class this program does not know (or one derived from the root's own),
    // event handlers are listed in TReadResult instead of bound, and so are the program
    // resources this program lacks, their properties left empty. Otherwise the root's
    // class must fit the file, and every field the root names in DefineBindings must be
    // in the file, so that a component missing there is the reader's error and not a null
    // pointer at its first use. A handler DefineBindings names that no event of the file
    // names is no fault: code may bind it itself.
    bool Preview = false;
};

struct TReadResult {
    // Preview: the handler names the file gives its events, each once, in file order.
    std::vector<UnicodeString> UnboundHandlers;
    // Preview: the program resources the file's properties name (a picture's
    // ResourceName, an image list's ResourceImages) that this program lacks, each once,
    // in file order; those properties are left empty.
    std::vector<UnicodeString> MissingResources;
};

// Reads a form file into an existing root: the root's own properties, then its child
// components, created by class name with the root as owner. Raises EReadError (with the
// line number) on any fault. Component references are resolved after the whole text;
// then Loaded runs on the children in reading order and on the root last.
// The text is UTF-8; a text that is not (the system code page, as older tools wrote
// form files) is read in the system code page, and refused when it is not that either.
TReadResult ReadComponentText(TComponent* root, const std::string& text, const TReadOptions& options = {});
// Writes the component tree under root back to text, skipping default values. Events
// are written by the handler names the reader recorded (TComponent::HandlerName).
std::string WriteComponentText(const TComponent* root);
// A value of the property as a form file writes it after "Name = " (True, clGray,
// [akLeft, akTop], 'text'); empty for what a form file does not write that way (objects,
// events, references).
std::string PropertyValueText(const TPropInfo& prop, const TValue& value);
