/*
 * Tests the component core: ownership and free notifications, name rules, class information with
 * its published-property lists and registry, string lists and collections. TLogComp records every
 * destruction and notification into the shared journal. The ComponentTest fixture clears the
 * journal in SetUp, and each test clears it again after its setup, so only the events of the step
 * under test remain; EventsOf then picks out one kind of event, in order. The class-information
 * tests build small hierarchies whose StaticClassInfo lists declare, publish, hide and redeclare
 * properties, then read back the merged list a derived class ends up with.
 */
#include "Classes.h"
#include "SysUtils.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A component that writes down what happens to it.
struct Event {
    // who is the recording component's name, what is the kind of event, and about is the other
    // component's name or empty.
    UnicodeString who, what, about;
    bool operator==(const Event&) const = default;
};
// Shared by every TLogComp in the process; the ComponentTest fixture empties it before each test.
std::vector<Event> journal;

class TLogComp : public TComponent {
    VCL_CLASS(TLogComp, TComponent)
public:
    // The name is set only after the base constructor has inserted the component into its owner,
    // so the owner's insert event carries an empty name.
    explicit TLogComp(TComponent* owner, const wchar_t* name = L"") : TComponent(owner) { SetName(name); }
    ~TLogComp() override {
        // Runs before the TComponent destructor, so the csDestroying flag shows whether the owner
        // marked this component before deleting it.
        journal.push_back({Name(), HasState(csDestroying) ? L"destroy(destroying)" : L"destroy", L""});
    }
    void Notification(TComponent* component, TOperation operation) override {
        journal.push_back({Name(), operation == TOperation::opInsert ? L"insert" : L"remove",
                           component ? component->Name() : UnicodeString()});
        // Dropping the pointer on removal keeps buddy_ from pointing at a freed component; the
        // tests read it to prove the notification arrived.
        if (operation == TOperation::opRemove && component == buddy_) buddy_ = nullptr;
        // Passing the call on keeps TComponent's own handling of the notification.
        inherited::Notification(component, operation);
    }
    TComponent* buddy_ = nullptr;
};

const TClassInfo& TLogComp::StaticClassInfo() {
    // No properties of its own, so the class lists only what TComponent publishes.
    static const TClassInfo info = TClassInfo::Make<TLogComp, TComponent>(L"TLogComp", {});
    return info;
}

// Keeps journal order and matches the exact event kind, so "destroy" does not match
// "destroy(destroying)".
std::vector<Event> EventsOf(const wchar_t* what) {
    std::vector<Event> r;
    for (const Event& e : journal)
        if (e.what == what) r.push_back(e);
    return r;
}

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override { journal.clear(); }
};

TEST_F(ComponentTest, OwnerFreesOwnedInReverseCreationOrder) {
    auto* owner = new TLogComp(nullptr, L"Owner");
    new TLogComp(owner, L"A");
    auto* b = new TLogComp(owner, L"B");
    new TLogComp(b, L"B1");
    new TLogComp(owner, L"C");
    // B1 belongs to B, so the owner counts only A, B and C.
    EXPECT_EQ(owner->ComponentCount(), 3);
    // Drops the insert events of the setup so that only the destruction is compared.
    journal.clear();
    delete owner;
    // The owner's own destructor body runs first; each owned component is marked before
    // it goes, and B takes B1 with it.
    const std::vector<Event> expected = {
        {L"Owner", L"destroy", L""},
        {L"C", L"destroy(destroying)", L""},
        {L"B", L"destroy(destroying)", L""},
        {L"B1", L"destroy(destroying)", L""},
        {L"A", L"destroy(destroying)", L""},
    };
    std::vector<Event> destroyed;
    for (const Event& e : journal)
        if (e.what.Pos(L"destroy") == 1) destroyed.push_back(e);
    EXPECT_EQ(destroyed, expected);
}

TEST_F(ComponentTest, ComponentFreedByHandLeavesItsOwner) {
    TLogComp owner(nullptr, L"Owner");
    auto* a = new TLogComp(&owner, L"A");
    auto* b = new TLogComp(&owner, L"B");
    a->buddy_ = b;
    // Drops the setup's insert events.
    journal.clear();
    delete b;
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.Components(0), a);
    EXPECT_EQ(owner.FindComponent(L"B"), nullptr);
    EXPECT_EQ(a->buddy_, nullptr) << "the sibling heard of the removal through the owner";
    // The owner hears first and then tells its remaining components, so A learns of B's removal
    // without any free-notification link.
    const std::vector<Event> removes = {{L"Owner", L"remove", L"B"}, {L"A", L"remove", L"B"}};
    EXPECT_EQ(EventsOf(L"remove"), removes);
    // Freed by hand, B's own destructor runs before the base class marks it.
    EXPECT_EQ(EventsOf(L"destroy"), (std::vector<Event>{{L"B", L"destroy", L""}}));
}

TEST_F(ComponentTest, OwnerHearsOfInsertion) {
    TLogComp owner(nullptr, L"Owner");
    journal.clear();
    // Owned by owner, so it is freed when owner goes out of scope.
    TComponent* c = new TComponent(&owner);
    // Exactly one event, the owner's insert; a plain TComponent records nothing itself.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].what, L"insert");
    EXPECT_EQ(c->Owner(), &owner);
}

TEST_F(ComponentTest, FreeNotificationAcrossOwners) {
    TLogComp formA(nullptr, L"FormA"), formB(nullptr, L"FormB");
    auto* images = new TLogComp(&formA, L"Images");
    auto* user = new TLogComp(&formB, L"User");
    auto* other = new TLogComp(&formB, L"Other");
    user->buddy_ = images;
    // Images and User have different owners, so only this link makes User hear of Images being
    // freed.
    images->FreeNotification(user);
    other->FreeNotification(images);
    // Undoes the link just made, so Other is not told when Images goes.
    other->RemoveFreeNotification(images);
    journal.clear();
    delete images;
    EXPECT_EQ(user->buddy_, nullptr);
    const std::vector<Event> removes = {{L"User", L"remove", L"Images"}, {L"FormA", L"remove", L"Images"}};
    EXPECT_EQ(EventsOf(L"remove"), removes);
    // The link was mutual and is gone on both sides: freeing the user tells nobody else.
    journal.clear();
    delete user;
    // Other hears as User's sibling under FormB, not through the removed link.
    EXPECT_EQ(EventsOf(L"remove"), (std::vector<Event>{{L"FormB", L"remove", L"User"}, {L"Other", L"remove", L"User"}}));
}

TEST_F(ComponentTest, SetNameChecksSyntaxAndUniqueness) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName(L"OkBtn");
    EXPECT_EQ(owner.FindComponent(L"okbtn"), a);
    // Names must start with a letter or underscore and hold only ASCII letters, digits and
    // underscores; each case breaks one of these rules.
    for (const wchar_t* bad : {L"1abc", L"a b", L"a-b", L"ä", L"a.b"})
        EXPECT_THROW(b->SetName(bad), EComponentError) << UnicodeString(bad).ToUtf8();
    // Uniqueness among an owner's components ignores case, so OKBTN clashes with a's OkBtn.
    EXPECT_THROW(b->SetName(L"OKBTN"), EComponentError);
    // Renaming a component to its own name is no clash.
    EXPECT_NO_THROW(a->SetName(L"OkBtn"));
    EXPECT_NO_THROW(b->SetName(L"_Ok2"));
    // An empty name is accepted.
    EXPECT_NO_THROW(b->SetName(L""));
    TComponent elsewhere(nullptr);
    auto* c = new TComponent(&elsewhere);
    // Names are unique per owner only, so the same name under another owner is accepted.
    EXPECT_NO_THROW(c->SetName(L"OkBtn"));
    // Moving c into owner would give owner two components named OkBtn; the throw leaves c with its
    // old owner.
    EXPECT_THROW(owner.InsertComponent(c), EComponentError);
    EXPECT_EQ(c->Owner(), &elsewhere);
}

TEST_F(ComponentTest, InsertComponentMovesBetweenOwners) {
    TComponent first(nullptr), second(nullptr);
    auto* c = new TComponent(&first);
    // InsertComponent takes c out of its previous owner's list before adding it.
    second.InsertComponent(c);
    EXPECT_EQ(first.ComponentCount(), 0);
    EXPECT_EQ(second.ComponentCount(), 1);
    EXPECT_EQ(c->Owner(), &second);
}

// ---------------------------------------------------------------------------------------
// Class information and registry

class TBaseThing : public TComponent {
    VCL_CLASS(TBaseThing, TComponent)
public:
    using TComponent::TComponent;
    int A() const { return a_; }
    void SetA(int v) { a_ = v; }
    int B() const { return b_; }
    void SetB(int v) { b_ = v; }
    int a_ = 0, b_ = 0;
};
const TClassInfo& TBaseThing::StaticClassInfo() {
    // Ready is declared with B's accessors and a default of 7 but is not published here; a
    // descendant must publish it by name.
    static const TClassInfo info = TClassInfo::Make<TBaseThing, TComponent>(L"TBaseThing", {
        IntProp(L"A", &TBaseThing::A, &TBaseThing::SetA, 0),
        IntProp(L"B", &TBaseThing::B, &TBaseThing::SetB, 0),
        Declared(IntProp(L"Ready", &TBaseThing::B, &TBaseThing::SetB, 7)),
    });
    return info;
}

class TDerivedThing : public TBaseThing {
    VCL_CLASS(TDerivedThing, TBaseThing)
public:
    using TBaseThing::TBaseThing;
    int C() const { return 0; }
    void SetC(int) {}
};
const TClassInfo& TDerivedThing::StaticClassInfo() {
    // Publish(L"A", 5) republishes the inherited A with a new default and keeps its place instead
    // of adding a second entry.
    static const TClassInfo info = TClassInfo::Make<TDerivedThing, TBaseThing>(L"TDerivedThing", {
        IntProp(L"C", &TDerivedThing::C, &TDerivedThing::SetC, 0),
        Publish(L"A", 5),
    });
    return info;
}

TEST(ClassInfoTest, PropertiesBaseFirstWithRedeclarationsInPlace) {
    const auto props = TDerivedThing::StaticClassInfo().Properties();
    std::vector<UnicodeString> names;
    for (const TPropInfo* p : props) names.push_back(p->Name);
    // Name and Tag come from TComponent, A and B from TBaseThing, then C; A stays at index 2
    // although it is republished.
    EXPECT_EQ(names, (std::vector<UnicodeString>{L"Name", L"Tag", L"A", L"B", L"C"}));
    EXPECT_EQ(std::get<int64_t>(*props[2]->Default), 5);
    // Property lookup ignores case.
    const TPropInfo* found = TDerivedThing::StaticClassInfo().FindProperty(L"a");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::get<int64_t>(*found->Default), 5);
    EXPECT_EQ(TDerivedThing::StaticClassInfo().FindProperty(L"tag")->Name, L"Tag");
    EXPECT_EQ(TDerivedThing::StaticClassInfo().FindProperty(L"Nope"), nullptr);
    EXPECT_TRUE(TDerivedThing::StaticClassInfo().InheritsFrom(TComponent::StaticClassInfo()));
    EXPECT_FALSE(TBaseThing::StaticClassInfo().InheritsFrom(TDerivedThing::StaticClassInfo()));
}

// Three generations: ready in the base, published by the middle class, hidden again by
// the last one and republished with a default of its own by a sibling.
class TMiddleThing : public TBaseThing {
    VCL_CLASS(TMiddleThing, TBaseThing)
public:
    using TBaseThing::TBaseThing;
};
const TClassInfo& TMiddleThing::StaticClassInfo() {
    // Hiding B takes it out of this class's list, and Ready, newly published, goes to the end.
    static const TClassInfo info = TClassInfo::Make<TMiddleThing, TBaseThing>(L"TMiddleThing", {
        Publish(L"Ready"),
        Hide(L"B"),
    });
    return info;
}
class TLeafThing : public TMiddleThing {
    VCL_CLASS(TLeafThing, TMiddleThing)
public:
    using TMiddleThing::TMiddleThing;
};
const TClassInfo& TLeafThing::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TLeafThing, TMiddleThing>(L"TLeafThing", {
        Publish(L"B", 3),
        Hide(L"Ready"),
    });
    return info;
}

std::vector<UnicodeString> PublishedNames(const TClassInfo& info) {
    std::vector<UnicodeString> names;
    for (const TPropInfo* p : info.Properties()) names.push_back(p->Name);
    return names;
}

TEST(ClassInfoTest, DeclaredPropertiesWaitForAClassThatPublishesThem) {
    EXPECT_EQ(PublishedNames(TBaseThing::StaticClassInfo()), (std::vector<UnicodeString>{L"Name", L"Tag", L"A", L"B"}));
    // A declared property stays out of FindProperty until it is published, but FindDeclared sees
    // it.
    EXPECT_EQ(TBaseThing::StaticClassInfo().FindProperty(L"Ready"), nullptr);
    ASSERT_NE(TBaseThing::StaticClassInfo().FindDeclared(L"Ready"), nullptr);

    EXPECT_EQ(PublishedNames(TMiddleThing::StaticClassInfo()), (std::vector<UnicodeString>{L"Name", L"Tag", L"A", L"Ready"}));
    const TPropInfo* ready = TMiddleThing::StaticClassInfo().FindProperty(L"ready");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(std::get<int64_t>(*ready->Default), 7);  // the base's default, the base's accessors
    TMiddleThing thing(nullptr);
    // Ready writes through B's setter, so setting 42 shows up in B().
    ready->Set(&thing, TValue(int64_t(42)));
    EXPECT_EQ(thing.B(), 42);

    // A hidden property may come back further down, in its base's place or at the end.
    EXPECT_EQ(PublishedNames(TLeafThing::StaticClassInfo()), (std::vector<UnicodeString>{L"Name", L"Tag", L"A", L"B"}));
    EXPECT_EQ(std::get<int64_t>(*TLeafThing::StaticClassInfo().FindProperty(L"B")->Default), 3);
    // The leaf's new default leaves the base class's entry unchanged.
    EXPECT_EQ(std::get<int64_t>(*TBaseThing::StaticClassInfo().FindProperty(L"B")->Default), 0);
}

TEST(ClassInfoTest, PublishingAnUndeclaredNameIsRefused) {
    // The entry names a property TBaseThing does not have, so building the class info throws.
    EXPECT_THROW(TClassInfo(L"TBad", &TBaseThing::StaticClassInfo(), {}, {Publish(L"Nowhere")}), EPropertyError);
}

TEST(ClassInfoTest, RegistryFindsByNameAndCreates) {
    EXPECT_EQ(FindClassInfo(L"tcomponent"), &TComponent::StaticClassInfo());
    // The registry is process-wide; this check expects that nothing earlier in the run has
    // registered TDerivedThing.
    EXPECT_EQ(FindClassInfo(L"TDerivedThing"), nullptr);
    // Registering under a page name makes the class findable by name, again ignoring case.
    RegisterComponents(L"QVRN", {&TDerivedThing::StaticClassInfo()});
    ASSERT_EQ(FindClassInfo(L"TDERIVEDTHING"), &TDerivedThing::StaticClassInfo());
    bool listed = false;
    for (const auto& [page, info] : RegisteredComponents())
        listed = listed || (page == L"QVRN" && info == &TDerivedThing::StaticClassInfo());
    EXPECT_TRUE(listed);

    TComponent owner(nullptr);
    // Create builds an instance of the registered class with the given owner, which frees it at
    // scope end.
    TComponent* made = FindClassInfo(L"TDerivedThing")->Create(&owner);
    EXPECT_EQ(made->ClassName(), L"TDerivedThing");
    EXPECT_EQ(made->Owner(), &owner);
    // TStrings info cannot create instances, and Create throws rather than returning null.
    EXPECT_FALSE(TStrings::StaticClassInfo().CanCreate());
    EXPECT_THROW(TStrings::StaticClassInfo().Create(&owner), EInvalidOperation);
}

// ---------------------------------------------------------------------------------------
// String lists and collections

TEST(StringListTest, SortIsStableAndIgnoresCase) {
    TStringList list;
    // Used only as distinct addresses, to check that objects travel with their strings.
    TObject tags[5];
    const wchar_t* input[] = {L"b", L"B", L"a", L"A", L"c"};
    for (int i = 0; i < 5; ++i) list.Add(input[i], &tags[i]);
    list.Sort();
    // Case-insensitive and stable: b stays before B and a before A, as they were added.
    EXPECT_EQ(list.ToVector(), (std::vector<UnicodeString>{L"a", L"A", L"b", L"B", L"c"}));
    EXPECT_EQ(list.GetObject(0), &tags[2]);
    EXPECT_EQ(list.GetObject(1), &tags[3]);
    EXPECT_EQ(list.IndexOf(L"C"), 4);
    // IndexOf ignores case and returns the first match, "b" at index 2.
    EXPECT_EQ(list.IndexOf(L"B"), 2);
    EXPECT_EQ(list.IndexOf(L"d"), -1);
}

TEST(StringListTest, RangeErrorsAndChangeEvents) {
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    list.SetStrings({L"x", L"y", L"z"});
    // SetStrings replaces the whole list with one change event.
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(list.Get(3), ERangeError);
    EXPECT_THROW(list.Get(-1), ERangeError);
    // Insert allows an index up to Count, which appends, so index 5 on three items is out of
    // range.
    EXPECT_THROW(list.Insert(5, L"w"), ERangeError);
    EXPECT_THROW(list.Delete(3), ERangeError);
    list.Insert(3, L"end");
    list.Insert(0, L"start");
    list.Delete(1);
    EXPECT_EQ(list.ToVector(), (std::vector<UnicodeString>{L"start", L"y", L"z", L"end"}));
    EXPECT_EQ(list[1], L"y");
    // The throwing calls fire no event: one for SetStrings, two inserts and one delete make 4.
    EXPECT_EQ(changes, 4);

    TStringList copy;
    copy.Assign(list);
    EXPECT_EQ(copy.ToVector(), list.ToVector());
    TComponent notAList(nullptr);
    // Assign takes only string lists; a component source throws EConvertError.
    EXPECT_THROW(copy.Assign(notAList), EConvertError);
}

class TColumnItem : public TCollectionItem {
    VCL_CLASS(TColumnItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    // Exposes the protected Changed so the test can fire the collection's change event.
    void Touch() { Changed(); }
};
const TClassInfo& TColumnItem::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TColumnItem, TCollectionItem>(L"TColumnItem", {});
    return info;
}

TEST(CollectionTest, AddDeleteAndIndex) {
    // The factory makes each item Add creates and is given the collection the item joins.
    TCollection columns([](TCollection* c) { return std::make_unique<TColumnItem>(c); });
    int changes = 0;
    columns.OnChange = [&](TObject*) { ++changes; };
    TCollectionItem* first = columns.Add();
    TCollectionItem* second = columns.Add();
    EXPECT_EQ(second->Index(), 1);
    EXPECT_EQ(second->Collection(), &columns);
    static_cast<TColumnItem*>(first)->Touch();
    // Two adds and one item change fire three events.
    EXPECT_EQ(changes, 3);
    columns.Delete(0);
    // Deleting index 0 renumbers the items after it.
    EXPECT_EQ(second->Index(), 0);
    EXPECT_THROW(columns.Delete(1), ERangeError);
    columns.Clear();
    EXPECT_EQ(columns.Count(), 0);
    // Delete(0) and Clear add two events; the failing Delete(1) adds none.
    EXPECT_EQ(changes, 5);
}

}  // namespace
