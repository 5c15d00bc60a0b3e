/*
 * Provides the run-time type model: maps between enum names and values, per-class property tables,
 * registries of event types and of creatable classes, and the base classes TObject, TPersistent,
 * TComponent, TStrings, TStringList and TCollection. Each TClassInfo shown here is built once as a
 * function-local static, starts from its parent's published and designer lists and then applies
 * its own entries. The registration functions fill process-wide lists that FindClassInfo and
 * RegisteredComponents read. Components form an ownership tree: an owner deletes what it owns, and
 * Notification tells owned components and free-notification partners of each insert and removal.
 * All name lookups go through one case-insensitive ASCII comparison.
 */
#include "Classes.h"

#include "SysUtils.h"

#include <algorithm>
#include <string_view>

namespace {

// Identifiers of form files and class names are ASCII; their case never matters.
bool SameIdent(const UnicodeString& a, const UnicodeString& b) {
    const std::wstring& x = a.std();
    const std::wstring& y = b.std();
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        wchar_t p = x[i], q = y[i];
        // Only ASCII a–z are folded, so "tag" equals "TAG", but other letters must match exactly;
        // strings of different lengths never match.
        if (p >= L'a' && p <= L'z') p = static_cast<wchar_t>(p - 32);
        if (q >= L'a' && q <= L'z') q = static_cast<wchar_t>(q - 32);
        if (p != q) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Metadata

std::optional<int64_t> TIdentMap::Find(const UnicodeString& ident) const {
    // Linear scan in which the first matching name wins, so a duplicated name resolves to its
    // first entry.
    for (const auto& [name, value] : Values)
        if (SameIdent(name, ident)) return value;
    return std::nullopt;
}

const wchar_t* TIdentMap::NameOf(int64_t value) const {
    // Reverse lookup: returns the first name that holds the value, or null when no name does.
    for (const auto& [name, v] : Values)
        if (v == value) return name;
    return nullptr;
}

TOrdinalRange TIdentMap::Range() const {
    // An empty map yields a default-constructed range.
    if (Values.empty()) return {};
    TOrdinalRange r{Values.front().second, Values.front().second};
    // E.g. values 2, 0 and 3 give Min 0 and Max 3 whatever their order.
    for (const auto& [name, v] : Values) {
        r.Min = std::min(r.Min, v);
        r.Max = std::max(r.Max, v);
    }
    return r;
}

TClassInfo::TClassInfo(const wchar_t* name, const TClassInfo* parent, Factory create, std::vector<TPropInfo> props,
                       std::source_location where)
    : name_(name), parent_(parent), file_(where.file_name()), create_(std::move(create)), props_(std::move(props)) {
    // Starting from the parent's lists means published_ and designer_ hold pointers into the
    // props_ of this class and of every ancestor, so no props_ may change size after construction.
    if (parent_) {
        published_ = parent_->published_;
        designer_ = parent_->designer_;
    }
    auto named = [](std::vector<const TPropInfo*>& list, const UnicodeString& n) {
        return std::find_if(list.begin(), list.end(), [&](const TPropInfo* q) { return SameIdent(q->Name, n); });
    };
    auto place = [&](const UnicodeString& n) { return named(published_, n); };
    for (TPropInfo& p : props_) {
        switch (p.Scope) {
        // Declared entries stay in props_, where FindDeclared finds them and a subclass can
        // publish them through an Inherited entry, but they are not published by this class.
        case TPropScope::Declared:
            break;
        case TPropScope::Designer:
            // A designer entry with the same name is replaced in place; otherwise the new one is
            // appended.
            if (auto it = named(designer_, p.Name); it != designer_.end()) *it = &p;
            else designer_.push_back(&p);
            break;
        case TPropScope::Hidden:
            // Hidden drops an inherited property from this class's published list; it stays
            // declared in the ancestor.
            if (auto it = place(p.Name); it != published_.end()) published_.erase(it);
            break;
        case TPropScope::Inherited: {
            const TPropInfo* base = parent_ ? parent_->FindDeclared(p.Name) : nullptr;
            // A class naming a property nobody declared is a fault of the program itself.
            if (!base) throw EPropertyError(L"Class " + name_ + L" publishes unknown property " + p.Name);
            // The entry's own default is set aside, because copying the base overwrites the whole
            // entry.
            std::optional<TValue> newDefault = std::move(p.Default);
            p = *base;  // the base's accessors and storage rule, under this class
            if (newDefault) p.Default = std::move(newDefault);
            // Marked Published, so it is placed like a direct publication below and counts as a
            // declaration for further subclasses.
            p.Scope = TPropScope::Published;
            [[fallthrough]];
        }
        case TPropScope::Published:
            // Named again (a new default) keeps the base class's place.
            if (auto it = place(p.Name); it != published_.end()) *it = &p;
            else published_.push_back(&p);
            break;
        }
    }
    // A control's Left is its published place, not the designer's one of a component.
    std::erase_if(designer_, [&](const TPropInfo* d) { return place(d->Name) != published_.end(); });
}

UnicodeString TClassInfo::UnitName() const {
    // A null file name gives an empty unit name.
    std::string_view file = file_ ? file_ : "";
    if (const size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    // E.g. "vcl/Buttons.cpp" gives "Buttons"; both slash and backslash count as separators.
    if (const size_t dot = file.rfind('.'); dot != std::string_view::npos) file.remove_suffix(file.size() - dot);
    return UnicodeString::FromUtf8(file);
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Compares object identities along the parent chain, so a class inherits from itself and two
    // distinct infos with the same name are unrelated.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

TComponent* TClassInfo::Create(TComponent* owner) const {
    // An info built without a factory, such as TObject's, cannot make instances.
    if (!create_) throw EInvalidOperation(L"Class " + name_ + L" cannot be created");
    return create_(owner);
}

const TPropInfo* TClassInfo::FindProperty(const UnicodeString& name) const {
    // Only published properties are found, including those taken from ancestors.
    for (const TPropInfo* p : published_)
        if (SameIdent(p->Name, name)) return p;
    return nullptr;
}

const TPropInfo* TClassInfo::FindDeclared(const UnicodeString& name) const {
    // Searches this class first and then its ancestors, so the nearest declaration wins; Hidden
    // and Designer entries never count as declarations.
    for (const TClassInfo* c = this; c; c = c->parent_)
        for (const TPropInfo& p : c->props_)
            if (p.Scope != TPropScope::Hidden && p.Scope != TPropScope::Designer && SameIdent(p.Name, name)) return &p;
    return nullptr;
}

const TPropInfo* TClassInfo::FindDesignerProperty(const UnicodeString& name) const {
    // Only designer entries left after the constructor removed the published names are searched.
    for (const TPropInfo* p : designer_)
        if (SameIdent(p->Name, name)) return p;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Event type names

namespace {

struct NamedEventType {
    const std::type_info* type;
    TEventTypeName name;
};

// A function-local static, so a registration made during static initialisation of any source file
// finds the list already constructed.
std::vector<NamedEventType>& EventTypeRegistry() {
    static std::vector<NamedEventType> names;
    return names;
}

}  // namespace

bool NameEventType(const std::type_info& type, const wchar_t* name, const wchar_t* signature) {
    // Duplicates are kept here; EventTypeNames removes them.
    EventTypeRegistry().push_back({&type, {name, signature}});
    return true;
}

std::vector<TEventTypeName> EventTypeNames(const std::type_info& type) {
    std::vector<TEventTypeName> names;
    // Duplicates are detected by name text, so a name registered twice for one type appears once,
    // with the signature from its first registration.
    for (const NamedEventType& n : EventTypeRegistry())
        if (*n.type == type && std::none_of(names.begin(), names.end(), [&](const TEventTypeName& m) {
                return std::wstring_view(m.Name) == n.name.Name;
            }))
            names.push_back(n.name);
    // Sorted by name, so the order does not depend on registration order.
    std::sort(names.begin(), names.end(), [](const TEventTypeName& a, const TEventTypeName& b) {
        return std::wstring_view(a.Name) < std::wstring_view(b.Name);
    });
    return names;
}

// ---------------------------------------------------------------------------------------
// Class registry

namespace {

struct Registry {
    std::vector<const TClassInfo*> classes;
    std::vector<std::pair<UnicodeString, const TClassInfo*>> palette;
};

Registry& TheRegistry() {
    // The root component class is present from first use, so FindClassInfo finds TComponent
    // without a registration.
    static Registry registry = [] {
        Registry r;
        r.classes.push_back(&TComponent::StaticClassInfo());
        return r;
    }();
    return registry;
}

}  // namespace

void RegisterClass(const TClassInfo& info) {
    auto& classes = TheRegistry().classes;
    // Matched case-insensitively; the replacing class keeps the old one's place in the list.
    for (const TClassInfo*& c : classes)
        if (SameIdent(c->Name(), info.Name())) {
            c = &info;  // a later registration of the same name wins
            return;
        }
    classes.push_back(&info);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> infos) {
    // Null entries are skipped.
    for (const TClassInfo* info : infos)
        if (info) RegisterClass(*info);
}

const TClassInfo* FindClassInfo(const UnicodeString& name) {
    for (const TClassInfo* c : TheRegistry().classes)
        if (SameIdent(c->Name(), name)) return c;
    return nullptr;
}

void RegisterComponents(const UnicodeString& page, std::initializer_list<const TClassInfo*> infos) {
    for (const TClassInfo* info : infos) {
        if (!info) continue;
        RegisterClass(*info);
        // The palette keeps every call, so a class registered twice appears on its page twice.
        TheRegistry().palette.emplace_back(page, info);
    }
}

// Returns a copy, so callers cannot change the registry.
std::vector<std::pair<UnicodeString, const TClassInfo*>> RegisteredComponents() { return TheRegistry().palette; }

// ---------------------------------------------------------------------------------------
// TObject, TPersistent

const TClassInfo& TObject::StaticClassInfo() {
    // The root of every chain: no parent, no factory and no properties.
    static const TClassInfo info(L"TObject", nullptr, {}, {});
    return info;
}

UnicodeString TObject::ClassName() const { return ClassInfo().Name(); }

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPersistent, TObject>(L"TPersistent", {});
    return info;
}

void TPersistent::Assign(const TPersistent& source) {
    // The base accepts no source; overrides such as TStrings::Assign fall back to it for sources
    // they cannot copy, so those get this error.
    throw EConvertError(L"Cannot assign a " + source.ClassName() + L" to a " + ClassName());
}

// ---------------------------------------------------------------------------------------
// TStreamBindings

bool TStreamBindings::BindField(const UnicodeString& name, TComponent* component) const {
    // Exact lookup first, then a case-insensitive scan, so "button1" still finds a field named
    // "Button1"; the found binder receives the component.
    auto it = fields_.find(name);
    if (it == fields_.end())
        it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return SameIdent(f.first, name); });
    if (it == fields_.end()) return false;
    it->second(component);
    return true;
}

std::vector<UnicodeString> TStreamBindings::FieldNames() const {
    std::vector<UnicodeString> names;
    for (const auto& f : fields_) names.push_back(f.first);
    return names;
}

std::vector<UnicodeString> TStreamBindings::MethodNames() const {
    std::vector<UnicodeString> names;
    for (const auto& m : methods_) names.push_back(m.first);
    return names;
}

UnicodeString TStreamBindings::ComponentName(const TComponent* component) {
    return component ? component->Name() : UnicodeString();
}

// Same two-step lookup as BindField; null when no method has the name.
const std::any* TStreamBindings::FindMethod(const UnicodeString& name) const {
    auto it = methods_.find(name);
    if (it == methods_.end())
        it = std::find_if(methods_.begin(), methods_.end(), [&](const auto& m) { return SameIdent(m.first, name); });
    return it == methods_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------
// TComponent

namespace {

// One half of DesignInfo, from bit `shift` on, as a signed 16-bit number; written while
// the component has a place at all.
TPropInfo DesignPlaceProp(const wchar_t* name, int shift) {
    TPropInfo p;
    p.Name = name;
    p.Kind = TTypeKind::Integer;
    p.Range = vclprop::RangeOf<int16_t>();
    p.Get = [shift](const TObject* o) {
        // Left takes bits 0–15 and Top bits 16–31, each read as signed; e.g. DesignInfo 0x0014FFF6
        // gives Left -10 and Top 20.
        const auto info = static_cast<uint32_t>(vclprop::Self<TComponent>(o)->DesignInfo());
        return TValue(static_cast<int64_t>(static_cast<int16_t>(info >> shift & 0xFFFF)));
    };
    p.Set = [shift](TObject* o, const TValue& v) {
        TComponent* c = vclprop::Self<TComponent>(o);
        // Only the low 16 bits of the value are kept, so -10 becomes 0xFFF6, and the mask keeps
        // the other half of DesignInfo unchanged.
        const uint32_t half = static_cast<uint32_t>(std::get<int64_t>(v)) & 0xFFFF;
        const uint32_t rest = static_cast<uint32_t>(c->DesignInfo()) & ~(0xFFFFu << shift);
        c->SetDesignInfo(static_cast<int32_t>(rest | half << shift));
    };
    // Neither half is stored while DesignInfo is 0, so a component at 0,0 writes no place.
    p.IsStored = [](const TObject* o) { return vclprop::Self<TComponent>(o)->DesignInfo() != 0; };
    return p;
}

}  // namespace

const TClassInfo& TComponent::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TComponent, TPersistent>(L"TComponent", {
        // The name is written in the object line; a Name line in the body is read too.
        [] {
            TPropInfo p = StrProp(L"Name", &TComponent::Name, &TComponent::SetName, std::nullopt);
            // Never written as a property line.
            p.IsStored = [](const TObject*) { return false; };
            return p;
        }(),
        IntProp(L"Tag", &TComponent::Tag, &TComponent::SetTag, 0),
        // A non-visual component's place on the designer's surface (controls publish
        // their own Left and Top).
        ForDesigner(DesignPlaceProp(L"Left", 0)),
        ForDesigner(DesignPlaceProp(L"Top", 16)),
    });
    return info;
}

namespace {
// Set by a TMadeByReader guard; each TComponent constructor copies and clears it, so only the
// first component constructed on this thread after the guard is set is marked.
thread_local bool nextMadeByReader = false;
}

TComponent::TMadeByReader::TMadeByReader() { nextMadeByReader = true; }
TComponent::TMadeByReader::~TMadeByReader() { nextMadeByReader = false; }

TComponent::TComponent(TComponent* owner) {
    madeByReader_ = nextMadeByReader;
    nextMadeByReader = false;
    // The owner takes the component at once; the name is still empty at this point, so the
    // duplicate-name check cannot throw.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Marks this component and everything it owns as being destroyed before any notification runs.
    Destroying();
    // Everyone holding a reference across owners hears of the end first.
    while (!freeNotifies_.empty()) {
        // Each partner drops its link back before hearing of the removal, so its handler finds no
        // stale entry pointing here.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, TOperation::opRemove);
    }
    // Owned components are deleted before this component leaves its own owner.
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
    // Stops at a component already marked, so a repeated call does no work.
    if (HasState(csDestroying)) return;
    SetState(csDestroying, true);
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Through RemoveComponent, so the siblings still alive drop their references.
        RemoveComponent(last);
        // Deleted only after removal, so its own destructor finds no owner to notify.
        delete last;
    }
}

void TComponent::InsertComponent(TComponent* component) {
    // Null, self and a component this one already owns are ignored.
    if (!component || component == this || component->owner_ == this) return;
    // The duplicate check runs before any change, so a failing insert leaves both owners as they
    // were.
    if (!component->name_.IsEmpty() && FindComponent(component->name_))
        throw EComponentError(L"A component named " + component->name_ + L" already exists");
    // Moving from an old owner notifies that owner's components of the removal first.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    // Notified while still in the list; Notification skips the component itself.
    Notification(component, TOperation::opRemove);
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // A removed component also loses its free-notification links in both directions.
    if (operation == TOperation::opRemove && component) RemoveFreeNotification(component);
    // Pass it on to the owned components: they may refer to their siblings. The list may
    // shrink while a handler runs, so the index is checked each time.
    for (size_t i = components_.size(); i > 0; --i) {
        if (i > components_.size()) continue;
        TComponent* c = components_[i - 1];
        // The component being inserted or removed is not told about itself.
        if (c != component) c->Notification(component, operation);
    }
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // Links are kept in both directions without duplicates, so the destruction of either side
    // notifies the other.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    auto& back = component->freeNotifies_;
    if (std::find(back.begin(), back.end(), this) == back.end()) back.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    // Both directions are removed; a pair with no link is left as it is.
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
    auto& back = component->freeNotifies_;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
}

void TComponent::SetName(const UnicodeString& name) {
    if (name == name_) return;
    // An empty name is allowed and skips both checks.
    if (!name.IsEmpty() && !IsValidIdent(name))
        throw EComponentError(L"'" + name + L"' is not a valid component name");
    if (owner_ && !name.IsEmpty()) {
        // Uniqueness among the owner's components is case-insensitive; the component's own entry
        // does not count as a clash.
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) throw EComponentError(L"A component named " + name + L" already exists");
    }
    name_ = name;
}

TComponent* TComponent::FindComponent(const UnicodeString& name) const {
    // Unnamed components never match.
    if (name.IsEmpty()) return nullptr;
    for (TComponent* c : components_)
        if (SameIdent(c->name_, name)) return c;
    return nullptr;
}

// Called when reading ends; it clears csLoading, which setters such as TBitBtn::SetKind test.
void TComponent::Loaded() { SetState(csLoading, false); }
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::DefineBindings(TStreamBindings&) {}

UnicodeString TComponent::HandlerName(const UnicodeString& propertyPath) const {
    auto it = handlerNames_.find(propertyPath);
    // Empty when no handler is named for the path.
    return it == handlerNames_.end() ? UnicodeString() : it->second;
}

void TComponent::SetHandlerName(const UnicodeString& propertyPath, const UnicodeString& methodName) {
    // An empty method name removes the entry rather than storing it.
    if (methodName.IsEmpty()) handlerNames_.erase(propertyPath);
    else handlerNames_[propertyPath] = methodName;
}

// ---------------------------------------------------------------------------------------
// TStrings, TStringList

const TClassInfo& TStrings::StaticClassInfo() {
    // One pseudo-property carries the lines in form files: "Items.Strings = ('a' 'b')".
    static const TClassInfo info = [] {
        TPropInfo lines;
        lines.Name = L"Strings";
        lines.Kind = TTypeKind::StringList;
        // Get returns the lines as a new vector; Set replaces all lines at once.
        lines.Get = [](const TObject* o) { return TValue(static_cast<const TStrings*>(o)->ToVector()); };
        lines.Set = [](TObject* o, const TValue& v) {
            static_cast<TStrings*>(o)->SetStrings(std::get<std::vector<UnicodeString>>(v));
        };
        lines.Default = TValue(std::vector<UnicodeString>());
        return TClassInfo::Make<TStrings, TPersistent>(L"TStrings", {lines});
    }();
    return info;
}

int TStrings::Add(const UnicodeString& s, TObject* object) {
    // The index of the new line is the old count, e.g. 0 for an empty list.
    const int index = Count();
    Insert(index, s, object);
    return index;
}

int TStrings::IndexOf(const UnicodeString& s) const {
    const int n = Count();
    // Case-insensitive through AnsiCompareText; the first match wins, -1 when there is none.
    for (int i = 0; i < n; ++i)
        if (AnsiCompareText(Get(i), s) == 0) return i;
    return -1;
}

std::vector<UnicodeString> TStrings::ToVector() const {
    std::vector<UnicodeString> v;
    const int n = Count();
    v.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v.push_back(Get(i));
    return v;
}

void TStrings::SetStrings(const std::vector<UnicodeString>& lines) {
    // Clear and each Add report a change; the update bracket makes OnChange fire once, at
    // EndUpdate, and the catch closes the bracket before rethrowing.
    BeginUpdate();
    try {
        Clear();
        for (const UnicodeString& s : lines) Add(s);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

UnicodeString TStrings::Text() const {
    std::wstring text;
    const int n = Count();
    // Every line, the last included, ends with CR LF; an empty list gives an empty string.
    for (int i = 0; i < n; ++i) {
        text += Get(i).std();
        text += L"\r\n";
    }
    return UnicodeString(std::move(text));
}

void TStrings::SetText(const UnicodeString& text) { SetStrings(SplitLines(text)); }

std::vector<UnicodeString> SplitLines(const UnicodeString& text) {
    std::vector<UnicodeString> lines;
    const std::wstring_view s = text.std();
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // CR, LF and CR LF each end a line; e.g. "a\r\nb\n\nc" gives "a", "b", "" and "c".
        if (s[i] != L'\r' && s[i] != L'\n') continue;
        lines.emplace_back(s.substr(start, i - start));
        if (s[i] == L'\r' && i + 1 < s.size() && s[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    // Text after the last break becomes a line, but a trailing break adds no empty one, so
    // SplitLines(Text()) returns lines that contain no breaks of their own unchanged.
    if (start < s.size()) lines.emplace_back(s.substr(start));
    return lines;
}

void TStrings::Assign(const TPersistent& source) {
    const TStrings* other = dynamic_cast<const TStrings*>(&source);
    // A source that is not a string list goes to TPersistent::Assign, which throws.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Assigning a list to itself would clear it and lose its lines, hence the early return.
    if (other == this) return;
    BeginUpdate();
    try {
        Clear();
        const int n = other->Count();
        // Object pointers are copied, so both lists then refer to the same objects.
        for (int i = 0; i < n; ++i) Add(other->Get(i), other->GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::BeginUpdate() { ++updateCount_; }

void TStrings::EndUpdate() {
    // A call with no open update is ignored; OnChange fires only when the outermost update closes
    // after a change inside it.
    if (updateCount_ > 0 && --updateCount_ == 0 && changedInUpdate_) {
        changedInUpdate_ = false;
        if (OnChange) OnChange(this);
    }
}

void TStrings::Changed() {
    // Inside an update the change is only recorded, for EndUpdate to report.
    if (updateCount_ > 0) {
        changedInUpdate_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}

const TClassInfo& TStringList::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TStringList, TStrings>(L"TStringList", {});
    return info;
}

void TStringList::CheckIndex(int index) const {
    // Valid indexes are 0..Count-1; e.g. index 3 of a three-line list throws.
    if (index < 0 || index >= Count()) throw ERangeError(L"List index out of bounds (" + IntToStr(index) + L")");
}

UnicodeString TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].first;
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)].second;
}

void TStringList::Put(int index, const UnicodeString& s) {
    CheckIndex(index);
    items_[static_cast<size_t>(index)].first = s;
    Changed();
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    items_[static_cast<size_t>(index)].second = object;
    Changed();
}

void TStringList::Insert(int index, const UnicodeString& s, TObject* object) {
    // Insert also accepts Count itself, which appends.
    if (index != Count()) CheckIndex(index);
    items_.insert(items_.begin() + index, {s, object});
    Changed();
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list reports no change.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

void TStringList::Sort() {
    // Stable, so lines equal apart from case keep their order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    Changed();
}

// ---------------------------------------------------------------------------------------
// TCollection

const TClassInfo& TCollectionItem::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCollectionItem, TPersistent>(L"TCollectionItem", {});
    return info;
}

// -1 for an item that belongs to no collection.
int TCollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void TCollectionItem::Changed() {
    if (collection_) collection_->Changed();
}

const TClassInfo& TCollection::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCollection, TPersistent>(L"TCollection", {});
    return info;
}

TCollectionItem* TCollection::Add() {
    // Items come only from the factory; a missing factory or a null result throws before the list
    // changes.
    if (!factory_) throw EInvalidOperation(L"The collection cannot create items");
    std::unique_ptr<TCollectionItem> item = factory_(this);
    if (!item) throw EInvalidOperation(L"The collection cannot create items");
    items_.push_back(std::move(item));
    Changed();
    return items_.back().get();
}

void TCollection::Delete(int index) {
    if (index < 0 || index >= Count()) throw ERangeError(L"List index out of bounds (" + IntToStr(index) + L")");
    // The collection owns its items, so erasing one destroys it.
    items_.erase(items_.begin() + index);
    Changed();
}

void TCollection::Clear() {
    // Clearing an empty collection reports no change.
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

void TCollection::Changed() {
    if (OnChange) OnChange(this);
}
