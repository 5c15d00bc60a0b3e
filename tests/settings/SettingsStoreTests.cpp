// Loading and saving the five slots: defaults, stored forms, value names and order.
#include "RegistryHelpers.h"

#include "SysUtils.h"

#include <set>

using namespace regtest;

namespace {

// The 88 value names as the program has always stored them, in load order.
const wchar_t* const kAllNames[] = {
    L"WINDOW_TOP", L"WINDOW_LEFT", L"INDEX",
    L"MODE", L"TIME_CHECK", L"TIME_HOUR", L"TIME_MINUTE", L"TIME_SECOND", L"PCOPE_TIME_CHECK",
    L"PCOPE_TIME_HOUR", L"PCOPE_TIME_MINUTE", L"PCOPE_TIME_SECOND", L"PROCESS_CHECK", L"PROCESS_SUSPEND_CHECK",
    L"PROCESS_NAME", L"PROCESS_NAME11", L"PROCESS_NAME12", L"POSTPONEMEN_TIME", L"INTERVAL_TIME", L"CHECK_TIME",
    L"MODE2", L"TIME_CHECK2", L"TIME_HOUR2", L"TIME_MINUTE2", L"TIME_SECOND2", L"PCOPE_TIME_CHECK2",
    L"PCOPE_TIME_HOUR2", L"PCOPE_TIME_MINUTE2", L"PCOPE_TIME_SECOND2", L"PROCESS_CHECK2", L"PROCESS_SUSPEND_CHECK2",
    L"PROCESS_NAME2", L"PROCESS_NAME13", L"PROCESS_NAME14", L"POSTPONEMEN_TIME2", L"INTERVAL_TIME2", L"CHECK_TIME2",
    L"MODE3", L"TIME_CHECK3", L"TIME_HOUR3", L"TIME_MINUTE3", L"TIME_SECOND3", L"PCOPE_TIME_CHECK3",
    L"PCOPE_TIME_HOUR3", L"PCOPE_TIME_MINUTE3", L"PCOPE_TIME_SECOND3", L"PROCESS_CHECK3", L"PROCESS_SUSPEND_CHECK3",
    L"PROCESS_NAME3", L"PROCESS_NAME15", L"PROCESS_NAME16", L"POSTPONEMEN_TIME3", L"INTERVAL_TIME3", L"CHECK_TIME3",
    L"MODE4", L"TIME_CHECK4", L"TIME_HOUR4", L"TIME_MINUTE4", L"TIME_SECOND4", L"PCOPE_TIME_CHECK4",
    L"PCOPE_TIME_HOUR4", L"PCOPE_TIME_MINUTE4", L"PCOPE_TIME_SECOND4", L"PROCESS_CHECK4", L"PROCESS_SUSPEND_CHECK4",
    L"PROCESS_NAME4", L"PROCESS_NAME5", L"PROCESS_NAME6", L"POSTPONEMEN_TIME4", L"INTERVAL_TIME4", L"CHECK_TIME4",
    L"MODE5", L"TIME_CHECK5", L"TIME_HOUR5", L"TIME_MINUTE5", L"TIME_SECOND5", L"PCOPE_TIME_CHECK5",
    L"PCOPE_TIME_HOUR5", L"PCOPE_TIME_MINUTE5", L"PCOPE_TIME_SECOND5", L"PROCESS_CHECK5", L"PROCESS_SUSPEND_CHECK5",
    L"PROCESS_NAME7", L"PROCESS_NAME8", L"PROCESS_NAME9", L"POSTPONEMEN_TIME5", L"INTERVAL_TIME5", L"CHECK_TIME5",
};
// Three window values plus five slots of 17 values each: 3 + 5 × 17 = 88.
static_assert(std::size(kAllNames) == 88);

// How each field is stored: Integer as REG_DWORD, Flag as text "0" or "1", and Name as text.
enum class Kind { Integer, Flag, Name };

// Only the four flag fields and the three name fields are listed. Any other SlotField, including a
// new one, counts as Integer here.
Kind KindOf(SlotField f) {
    switch (f) {
    case SlotField::TimeCheck:
    case SlotField::PCOpeTimeCheck:
    case SlotField::ProcessCheck:
    case SlotField::ProcessSuspendCheck:
        return Kind::Flag;
    case SlotField::ProcessName1:
    case SlotField::ProcessName2:
    case SlotField::ProcessName3:
        return Kind::Name;
    default:
        return Kind::Integer;
    }
}

// A store in which every value differs from its default and from the other slots.
SettingStoreData DistinctStore() {
    SettingStoreData s;
    s.WindowTop = -31;
    s.WindowLeft = 1920;
    s.Index = 3;
    for (int n = 0; n < SettingSlotCount; ++n) {
        SettingSlot& x = s.Slots[n];
        // b makes every slot's numbers unique. For slot 3 (n = 2), b = 300, so TimeHour is 301,
        // TimeMinute 302, PCOpeTimeSecond -306 and CheckTime 309.
        int b = (n + 1) * 100;
        // Mode alternates 5, 4, 5, 4, 5, so no slot keeps its default of 0.
        x.Mode = n % 2 ? 4 : 5;
        x.TimeCheck = n % 2 == 0;
        x.TimeHour = b + 1;
        x.TimeMinute = b + 2;
        x.TimeSecond = b + 3;
        // PCOpeTimeCheck is set from an int, so slot 2 (n = 1) holds 1. It is compared as a number
        // in the tests below.
        x.PCOpeTimeCheck = n % 2;
        x.PCOpeTimeHour = b + 4;
        x.PCOpeTimeMinute = b + 5;
        // The negative value shows that an integer round-trips through a DWORD as its 32-bit
        // pattern.
        x.PCOpeTimeSecond = -(b + 6);
        x.ProcessCheck = n % 2 == 1;
        // Off only in slot 3, which is why PROCESS_SUSPEND_CHECK3 is saved as "0".
        x.ProcessSuspendCheck = n != 2;
        // The first name has a leading blank, the second non-ASCII text and the third a trailing
        // blank, so any trimming would show.
        x.ProcessName[0] = L" slot" + IntToStr(n + 1) + L"a.exe";
        // Slot 4 keeps its second name empty, which checks that empty names are still written (as
        // PROCESS_NAME5).
        x.ProcessName[1] = n == 3 ? UnicodeString() : L"メモ帳" + IntToStr(n + 1) + L"b.exe";
        x.ProcessName[2] = L"c" + IntToStr(n + 1) + L".exe ";
        x.PostponementTime = b + 7;
        x.IntervalTime = b + 8;
        x.CheckTime = b + 9;
    }
    return s;
}

class SettingsStoreTest : public RegistryTest {};

// Compares the program's list with kAllNames position by position, pinning both the set of names
// and their order.
TEST(SettingNames, AllEightyEightInLoadOrder) {
    const auto& names = AllSettingValueNames();
    ASSERT_EQ(names.size(), std::size(kAllNames));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], kAllNames[i]) << "position " << i;
}

// The process names do not follow the slot suffix of the other values. For example, slot 4 uses
// PROCESS_NAME4, 5 and 6, and slot 1 uses the unsuffixed name with 11 and 12.
TEST(SettingNames, ProcessNamesFollowTheirOwnTable) {
    const wchar_t* const table[5][3] = {
        {L"PROCESS_NAME", L"PROCESS_NAME11", L"PROCESS_NAME12"},
        {L"PROCESS_NAME2", L"PROCESS_NAME13", L"PROCESS_NAME14"},
        {L"PROCESS_NAME3", L"PROCESS_NAME15", L"PROCESS_NAME16"},
        {L"PROCESS_NAME4", L"PROCESS_NAME5", L"PROCESS_NAME6"},
        {L"PROCESS_NAME7", L"PROCESS_NAME8", L"PROCESS_NAME9"},
    };
    const SlotField fields[3] = {SlotField::ProcessName1, SlotField::ProcessName2, SlotField::ProcessName3};
    for (int slot = 0; slot < 5; ++slot)
        for (int name = 0; name < 3; ++name)
            EXPECT_EQ(SlotValueName(slot, fields[name]), table[slot][name]) << slot << "/" << name;
    EXPECT_EQ(SlotValueName(0, SlotField::PostponementTime), L"POSTPONEMEN_TIME");
    EXPECT_EQ(SlotValueName(4, SlotField::PostponementTime), L"POSTPONEMEN_TIME5");
    // Index 5 is one past the five slots and must raise ERangeError.
    EXPECT_THROW(SlotValueName(5, SlotField::Mode), ERangeError);
}

// A default-constructed store is all zeros and empty names. The first-start defaults come only
// from Defaults() or from a load.
TEST(SettingStoreConstruction, FreshStoreHoldsZerosUntilLoaded) {
    SettingStoreData s;
    EXPECT_EQ(s.WindowTop, 0);
    EXPECT_EQ(s.Index, 0);
    for (const SettingSlot& x : s.Slots) {
        EXPECT_EQ(x.TimeHour, 0);
        EXPECT_FALSE(x.ProcessCheck);
        EXPECT_EQ(x.CheckTime, 0);
        EXPECT_TRUE(x.ProcessName[0].IsEmpty());
    }
}

TEST_F(SettingsStoreTest, FirstLoadWithoutKeyGivesDefaultsAndLeavesOnlyTheEmptyKey) {
    // The store is filled with distinct values first, so any field the load did not set would
    // differ from the defaults.
    SettingStore = DistinctStore();
    LoadAllSettings();
    SettingStoreData expected = SettingStoreData::Defaults();
    EXPECT_EQ(SettingStore, expected);
    EXPECT_EQ(expected.WindowTop, 200);
    EXPECT_EQ(expected.WindowLeft, 200);
    EXPECT_EQ(expected.Slots[4].TimeHour, 1);
    EXPECT_EQ(expected.Slots[4].PCOpeTimeHour, 1);
    EXPECT_TRUE(expected.Slots[4].ProcessCheck);
    EXPECT_TRUE(expected.Slots[4].ProcessSuspendCheck);
    EXPECT_EQ(expected.Slots[4].PostponementTime, 120);
    EXPECT_EQ(expected.Slots[4].IntervalTime, 2);
    EXPECT_EQ(expected.Slots[4].CheckTime, 500);

    // Loading creates the program key but writes no values and no SETTING subkey.
    EXPECT_TRUE(KeyExists(L"Software\\Orvalis\\Dusklatch"));
    EXPECT_TRUE(ListValues(L"Software\\Orvalis\\Dusklatch").empty());
    EXPECT_FALSE(KeyExists(kSettingPath));
}

// The values of a first start, each written out here rather than taken from the
// program's own table of defaults.
TEST_F(SettingsStoreTest, FirstLoadGivesTheDocumentedDefaultOfEveryValue) {
    SettingStore = DistinctStore();
    // Starts as true so the test sees the load clear it.
    bool positionStored = true;
    LoadAllSettings(&positionStored);
    EXPECT_FALSE(positionStored);
    EXPECT_EQ(SettingStore.WindowTop, 200);
    EXPECT_EQ(SettingStore.WindowLeft, 200);
    EXPECT_EQ(SettingStore.Index, 0);
    for (int n = 0; n < SettingSlotCount; ++n) {
        SCOPED_TRACE(n + 1);
        const SettingSlot& x = SettingStore.Slots[n];
        EXPECT_EQ(x.Mode, 0);
        EXPECT_FALSE(x.TimeCheck);
        EXPECT_EQ(x.TimeHour, 1);
        EXPECT_EQ(x.TimeMinute, 0);
        EXPECT_EQ(x.TimeSecond, 0);
        // Compared as an integer, unlike the other three flags.
        EXPECT_EQ(x.PCOpeTimeCheck, 0);
        EXPECT_EQ(x.PCOpeTimeHour, 1);
        EXPECT_EQ(x.PCOpeTimeMinute, 0);
        EXPECT_EQ(x.PCOpeTimeSecond, 0);
        EXPECT_TRUE(x.ProcessCheck);
        EXPECT_TRUE(x.ProcessSuspendCheck);
        for (const UnicodeString& name : x.ProcessName) EXPECT_TRUE(name.IsEmpty());
        EXPECT_EQ(x.PostponementTime, 120);
        EXPECT_EQ(x.IntervalTime, 2);
        EXPECT_EQ(x.CheckTime, 500);
    }
}

TEST_F(SettingsStoreTest, TheWindowPositionCountsAsStoredOnlyWithBothValues) {
    bool stored = true;
    // With only WINDOW_TOP stored the flag stays false. The second load stores WINDOW_LEFT as well
    // and expects true.
    SetDword(L"WINDOW_TOP", 10);
    LoadAllSettings(&stored);
    EXPECT_FALSE(stored);
    SetDword(L"WINDOW_LEFT", 20);
    LoadAllSettings(&stored);
    EXPECT_TRUE(stored);
    EXPECT_EQ(SettingStore.WindowTop, 10);
    EXPECT_EQ(SettingStore.WindowLeft, 20);
}

TEST_F(SettingsStoreTest, SaveWritesExactlyTheSlotValuesWithTheirKinds) {
    SettingStore = DistinctStore();
    SaveAllSettings();
    auto values = ValueMap();
    // 85 = 5 slots × 17 values. INDEX and the window position are not part of the slot save,
    // because only WriteWindowState writes them.
    ASSERT_EQ(values.size(), 85u);
    EXPECT_FALSE(values.count(L"INDEX") || values.count(L"WINDOW_TOP") || values.count(L"WINDOW_LEFT"));
    for (int n = 0; n < SettingSlotCount; ++n) {
        for (int f = 0; f < SlotFieldCount; ++f) {
            SlotField field = static_cast<SlotField>(f);
            // The names come from SlotValueName rather than kAllNames, so each field's kind is
            // checked under whatever name the program gives it.
            std::wstring name = SlotValueName(n, field).std();
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            ASSERT_TRUE(values.count(name));
            const StoredValue& v = values[name];
            switch (KindOf(field)) {
            case Kind::Integer:
                EXPECT_EQ(v.Type, static_cast<DWORD>(REG_DWORD));
                break;
            case Kind::Flag:
                EXPECT_EQ(v.Type, static_cast<DWORD>(REG_SZ));
                EXPECT_TRUE(v.Text() == L"0" || v.Text() == L"1");
                break;
            case Kind::Name:
                EXPECT_EQ(v.Type, static_cast<DWORD>(REG_SZ));
                break;
            }
        }
    }
    // Slot 4 (n = 3) has an empty second name, and its value name is PROCESS_NAME5.
    EXPECT_EQ(values[L"PROCESS_NAME5"].Text(), L"");  // empty names are written too
    EXPECT_EQ(values[L"PROCESS_NAME"].Text(), L" slot1a.exe");
    EXPECT_EQ(values[L"PROCESS_NAME2"].Text(), L" slot2a.exe");
    EXPECT_EQ(values[L"PROCESS_NAME6"].Text(), L"c4.exe ");
    // Slot 3's PCOpeTimeSecond of -306 is compared as its unsigned 32-bit pattern.
    EXPECT_EQ(values[L"PCOPE_TIME_SECOND3"].Dword(), static_cast<uint32_t>(-306));
    // Slot 2 has n = 1, so n % 2 gives 1.
    EXPECT_EQ(values[L"PCOPE_TIME_CHECK2"].Text(), L"1");
    EXPECT_EQ(values[L"PROCESS_SUSPEND_CHECK3"].Text(), L"0");
}

TEST_F(SettingsStoreTest, SavedSlotsLoadBackUnchanged) {
    SettingStoreData saved = DistinctStore();
    {
        ZBRegIni ini;
        SaveAllSettings(ini, saved);
        // Adds the three window values, so the key holds all 88 and the whole store, Index and
        // position included, must compare equal.
        WriteWindowState(ini, saved.Index, saved.WindowTop, saved.WindowLeft);
    }
    SettingStoreData loaded;
    // A new ini after the writing one went out of scope, so the load sees only what is in the
    // registry.
    ZBRegIni ini;
    LoadAllSettings(ini, loaded);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(ValueMap().size(), 88u);
}

TEST_F(SettingsStoreTest, ForeignFormsReadAndAreRewrittenAsTheProgramWritesThem) {
    SetSz(L"INTERVAL_TIME2", L"300");    // integer as text: stays text
    SetDword(L"CHECK_TIME2", 700);       // integer as word: stays word
    SetSz(L"PROCESS_CHECK4", L"2");      // any number but 0 is on
    SetSz(L"TIME_CHECK", L"yes");        // not a number: default off
    SetSz(L"PROCESS_SUSPEND_CHECK", L"no");  // not a number: default on
    SetDword(L"PCOPE_TIME_CHECK3", 1);   // written by another tool
    // Text "7" for INDEX is read as the number 7.
    SetSz(L"INDEX", L"7");

    // Default-constructed, so every field must come from the load or from its default.
    SettingStoreData s;
    {
        ZBRegIni ini;
        LoadAllSettings(ini, s);
    }
    EXPECT_EQ(s.Slots[1].IntervalTime, 300);
    EXPECT_EQ(s.Slots[1].CheckTime, 700);
    EXPECT_TRUE(s.Slots[3].ProcessCheck);
    EXPECT_FALSE(s.Slots[0].TimeCheck);
    EXPECT_TRUE(s.Slots[0].ProcessSuspendCheck);
    EXPECT_EQ(s.Slots[2].PCOpeTimeCheck, 1);
    EXPECT_EQ(s.Index, 7);  // loaded unchanged; the window brings it into range

    {
        ZBRegIni ini;
        // Integer values keep the form they were found in. INTERVAL_TIME2 stays text "300" and
        // CHECK_TIME2 stays a DWORD. Every flag becomes text "0" or "1", including
        // PCOPE_TIME_CHECK3, which was a DWORD.
        SaveAllSettings(ini, s);
    }
    auto v = ValueMap();
    EXPECT_EQ(v[L"INTERVAL_TIME2"].Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v[L"INTERVAL_TIME2"].Text(), L"300");
    EXPECT_EQ(v[L"CHECK_TIME2"].Type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v[L"CHECK_TIME2"].Dword(), 700u);
    EXPECT_EQ(v[L"PROCESS_CHECK4"].Text(), L"1");
    EXPECT_EQ(v[L"TIME_CHECK"].Text(), L"0");
    EXPECT_EQ(v[L"PROCESS_SUSPEND_CHECK"].Text(), L"1");
    EXPECT_EQ(v[L"PCOPE_TIME_CHECK3"].Type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(v[L"PCOPE_TIME_CHECK3"].Text(), L"1");
}

TEST_F(SettingsStoreTest, AnUnreadableValueFallsBackToItsDefaultAndTheLoadGoesOn) {
    const SettingStoreData saved = DistinctStore();
    {
        ZBRegIni ini;
        SaveAllSettings(ini, saved);
        WriteWindowState(ini, saved.Index, saved.WindowTop, saved.WindowLeft);
    }
    // Each bad value must fall back to its own default while every other value loads as saved. The
    // mapping is: TIME_HOUR3 to Slots[2].TimeHour, PROCESS_NAME5 to Slots[3].ProcessName[1], and
    // PROCESS_CHECK to Slots[0].ProcessCheck.
    SetBinary(L"TIME_HOUR3", {9, 0, 0, 0});  // early in slot 3
    SetDword(L"PROCESS_NAME5", 5);           // a word where a name belongs
    SetBinary(L"PROCESS_CHECK", {1});
    // A zero-length binary value for a window coordinate also falls back, to the store default.
    SetBinary(L"WINDOW_LEFT", {});

    SettingStoreData expected = saved;
    const SettingSlot d = SettingSlot::Defaults();
    expected.Slots[2].TimeHour = d.TimeHour;
    expected.Slots[3].ProcessName[1] = d.ProcessName[1];
    expected.Slots[0].ProcessCheck = d.ProcessCheck;
    expected.WindowLeft = SettingStoreData::Defaults().WindowLeft;

    SettingStoreData loaded;
    ZBRegIni ini;
    LoadAllSettings(ini, loaded);
    EXPECT_EQ(loaded, expected);
    // 302 is b + 2 with b = 300 for slot 3.
    EXPECT_EQ(loaded.Slots[2].TimeMinute, 302);  // the value right after the bad one
    // 509 is b + 9 with b = 500 for slot 5, which shows the load reached its end.
    EXPECT_EQ(loaded.Slots[4].CheckTime, 509);   // the last value of all
}

// Records the writes of a batch; refuses one of them when asked to.
class RecordingIni : public TCustomIniFile {
public:
    RecordingIni() : TCustomIniFile(L"memory") {}

    struct Write {
        std::wstring Kind, Section, Ident, Value;
    };
    std::vector<Write> Writes;
    // A 0-based index of the write to refuse. A value of 10 lets ten writes through and throws on
    // the eleventh. At -1 nothing is ever refused.
    int RefuseWrite = -1;

    // Reads return the caller's default, so a load through this ini sees an empty store.
    int ReadInteger(const UnicodeString&, const UnicodeString&, int d) override { return d; }
    UnicodeString ReadString(const UnicodeString&, const UnicodeString&, const UnicodeString& d) override {
        return d;
    }
    void WriteInteger(const UnicodeString& s, const UnicodeString& i, int v) override {
        Record(L"int", s, i, IntToStr(v));
    }
    void WriteBool(const UnicodeString& s, const UnicodeString& i, bool v) override {
        // Recorded as "1" or "0" from the bool that was passed in, so a test sees the value after
        // conversion.
        Record(L"bool", s, i, v ? L"1" : L"0");
    }
    void WriteString(const UnicodeString& s, const UnicodeString& i, const UnicodeString& v) override {
        Record(L"string", s, i, v);
    }
    bool SectionExists(const UnicodeString&) override { return false; }
    bool ValueExists(const UnicodeString&, const UnicodeString&) override { return false; }
    void EraseSection(const UnicodeString&) override {}
    void DeleteKey(const UnicodeString&, const UnicodeString&) override {}

private:
    // The check comes before push_back, so the refused write is never recorded.
    void Record(const wchar_t* kind, const UnicodeString& s, const UnicodeString& i, const UnicodeString& v) {
        if (static_cast<int>(Writes.size()) == RefuseWrite)
            throw ERegistryException(L"refused");
        Writes.push_back({kind, s.std(), i.std(), v.std()});
    }
};

TEST(SettingsSaveOrder, SlotValuesInLoadOrderWithIntegerFlagAndStringWrites) {
    RecordingIni ini;
    SettingStoreData s = DistinctStore();
    s.Slots[1].PCOpeTimeCheck = 5;  // anything but 0 is on
    SaveAllSettings(ini, s);
    ASSERT_EQ(ini.Writes.size(), 85u);
    for (size_t i = 0; i < 85; ++i) {
        const auto& w = ini.Writes[i];
        EXPECT_EQ(w.Section, L"SETTING");
        // The offset of 3 skips the window names, so slot values must arrive in load order.
        EXPECT_EQ(w.Ident, kAllNames[3 + i]);
        // i % SlotFieldCount gives the field only because the save goes slot by slot in enum
        // order.
        Kind k = KindOf(static_cast<SlotField>(i % SlotFieldCount));
        EXPECT_EQ(w.Kind, k == Kind::Integer ? L"int" : k == Kind::Flag ? L"bool" : L"string") << i;
    }
    // Index 22 is slot 2's sixth value, PCOPE_TIME_CHECK2 (kAllNames[25]). It was set to 5 and is
    // written as "1".
    EXPECT_EQ(ini.Writes[17 + 5].Value, L"1");
}

TEST(SettingsSaveOrder, ARefusedWriteEndsTheBatch) {
    RecordingIni ini;
    ini.RefuseWrite = 10;
    EXPECT_THROW(SaveAllSettings(ini, DistinctStore()), ERegistryException);
    // Writes 0 to 9 were recorded, and the exception from the next write ends the save, so nothing
    // follows it.
    EXPECT_EQ(ini.Writes.size(), 10u);
}

TEST(SettingsSaveOrder, WindowStateWritesIndexTopLeftInThisOrder) {
    RecordingIni ini;
    // All three values are written as integers, and the negative left coordinate is kept as is.
    WriteWindowState(ini, 4, 141, -250);
    ASSERT_EQ(ini.Writes.size(), 3u);
    EXPECT_EQ(ini.Writes[0].Ident, L"INDEX");
    EXPECT_EQ(ini.Writes[0].Value, L"4");
    EXPECT_EQ(ini.Writes[1].Ident, L"WINDOW_TOP");
    EXPECT_EQ(ini.Writes[1].Value, L"141");
    EXPECT_EQ(ini.Writes[2].Ident, L"WINDOW_LEFT");
    EXPECT_EQ(ini.Writes[2].Value, L"-250");
    for (const auto& w : ini.Writes)
        EXPECT_EQ(w.Kind, L"int");
}

TEST_F(SettingsStoreTest, ClosingWithoutAWatchLeavesExactlyTheWindowState) {
    LoadAllSettings();
    // Loading from an empty key gives Index 0. Afterwards only the three window values exist, all
    // as DWORDs, and no slot values are written.
    WriteWindowState(SettingStore.Index, 141, 250);
    auto v = ValueMap();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[L"INDEX"].Type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(v[L"INDEX"].Dword(), 0u);
    EXPECT_EQ(v[L"WINDOW_TOP"].Dword(), 141u);
    EXPECT_EQ(v[L"WINDOW_LEFT"].Dword(), 250u);
}

}  // namespace
