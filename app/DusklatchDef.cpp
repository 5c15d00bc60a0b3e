#include "DusklatchDef.h"

#include "SysUtils.h"

#include <memory>

SettingStoreData SettingStore;

const wchar_t* const ZBRegKeyPath = L"Software\\Orvalis\\Dusklatch";
const wchar_t* const SettingSection = L"SETTING";

namespace {

const wchar_t* const kWindowTop = L"WINDOW_TOP";
const wchar_t* const kWindowLeft = L"WINDOW_LEFT";
const wchar_t* const kIndex = L"INDEX";

// Base names of the fields; slots 2..5 append their number. The process names have a
// table of their own (below) because their numbering grew irregularly.
const wchar_t* const kFieldBaseNames[SlotFieldCount] = {
    L"MODE",
    L"TIME_CHECK",
    L"TIME_HOUR",
    L"TIME_MINUTE",
    L"TIME_SECOND",
    L"PCOPE_TIME_CHECK",
    L"PCOPE_TIME_HOUR",
    L"PCOPE_TIME_MINUTE",
    L"PCOPE_TIME_SECOND",
    L"PROCESS_CHECK",
    L"PROCESS_SUSPEND_CHECK",
    nullptr,
    nullptr,
    nullptr,
    L"POSTPONEMEN_TIME",
    L"INTERVAL_TIME",
    L"CHECK_TIME",
};

const wchar_t* const kProcessNames[SettingSlotCount][3] = {
    {L"PROCESS_NAME", L"PROCESS_NAME11", L"PROCESS_NAME12"},
    {L"PROCESS_NAME2", L"PROCESS_NAME13", L"PROCESS_NAME14"},
    {L"PROCESS_NAME3", L"PROCESS_NAME15", L"PROCESS_NAME16"},
    {L"PROCESS_NAME4", L"PROCESS_NAME5", L"PROCESS_NAME6"},
    {L"PROCESS_NAME7", L"PROCESS_NAME8", L"PROCESS_NAME9"},
};

int NameIndex(SlotField field) {
    switch (field) {
    case SlotField::ProcessName1: return 0;
    case SlotField::ProcessName2: return 1;
    case SlotField::ProcessName3: return 2;
    default: return -1;
    }
}

// Each read on its own: an unreadable value must not cost the values after it.
int ReadIntegerOr(TCustomIniFile& ini, const UnicodeString& ident, int defaultValue) {
    try {
        return ini.ReadInteger(SettingSection, ident, defaultValue);
    } catch (const Exception&) {
        return defaultValue;
    }
}

bool ReadBoolOr(TCustomIniFile& ini, const UnicodeString& ident, bool defaultValue) {
    try {
        return ini.ReadBool(SettingSection, ident, defaultValue);
    } catch (const Exception&) {
        return defaultValue;
    }
}

UnicodeString ReadStringOr(TCustomIniFile& ini, const UnicodeString& ident, const UnicodeString& defaultValue) {
    try {
        return ini.ReadString(SettingSection, ident, defaultValue);
    } catch (const Exception&) {
        return defaultValue;
    }
}

}  // namespace

SettingSlot SettingSlot::Defaults() {
    SettingSlot s;
    s.Mode = 0;
    s.TimeCheck = false;
    s.TimeHour = 1;
    s.TimeMinute = 0;
    s.TimeSecond = 0;
    s.PCOpeTimeCheck = 0;
    s.PCOpeTimeHour = 1;
    s.PCOpeTimeMinute = 0;
    s.PCOpeTimeSecond = 0;
    s.ProcessCheck = true;
    s.ProcessSuspendCheck = true;
    s.PostponementTime = 120;
    s.IntervalTime = 2;
    s.CheckTime = 500;
    return s;
}

SettingStoreData SettingStoreData::Defaults() {
    SettingStoreData d;
    d.WindowTop = 200;
    d.WindowLeft = 200;
    d.Index = 0;
    d.Slots.fill(SettingSlot::Defaults());
    return d;
}

ZBRegIni::ZBRegIni() : TRegistryIniFile(ZBRegKeyPath) {}

UnicodeString SlotValueName(int slot, SlotField field) {
    if (slot < 0 || slot >= SettingSlotCount)
        throw ERangeError(L"Settings slot out of range");
    int f = static_cast<int>(field);
    if (f < 0 || f >= SlotFieldCount)
        throw ERangeError(L"Settings field out of range");
    int name = NameIndex(field);
    if (name >= 0)
        return kProcessNames[slot][name];
    UnicodeString result = kFieldBaseNames[f];
    if (slot > 0)
        result += IntToStr(slot + 1);
    return result;
}

const std::array<UnicodeString, 3 + SettingSlotCount * SlotFieldCount>& AllSettingValueNames() {
    static const auto names = [] {
        std::array<UnicodeString, 3 + SettingSlotCount * SlotFieldCount> all;
        size_t i = 0;
        all[i++] = kWindowTop;
        all[i++] = kWindowLeft;
        all[i++] = kIndex;
        for (int slot = 0; slot < SettingSlotCount; ++slot)
            for (int f = 0; f < SlotFieldCount; ++f)
                all[i++] = SlotValueName(slot, static_cast<SlotField>(f));
        return all;
    }();
    return names;
}

namespace {

bool ValueExistsOr(TCustomIniFile& ini, const UnicodeString& ident) {
    try {
        return ini.ValueExists(SettingSection, ident);
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace

void LoadAllSettings(TCustomIniFile& ini, SettingStoreData& store, bool* windowPositionStored) {
    const SettingStoreData defaults = SettingStoreData::Defaults();
    store.WindowTop = ReadIntegerOr(ini, kWindowTop, defaults.WindowTop);
    store.WindowLeft = ReadIntegerOr(ini, kWindowLeft, defaults.WindowLeft);
    if (windowPositionStored)
        *windowPositionStored = ValueExistsOr(ini, kWindowTop) && ValueExistsOr(ini, kWindowLeft);
    store.Index = ReadIntegerOr(ini, kIndex, defaults.Index);

    const SettingSlot d = SettingSlot::Defaults();
    for (int n = 0; n < SettingSlotCount; ++n) {
        SettingSlot& s = store.Slots[n];
        auto name = [n](SlotField f) { return SlotValueName(n, f); };
        s.Mode = ReadIntegerOr(ini, name(SlotField::Mode), d.Mode);
        s.TimeCheck = ReadBoolOr(ini, name(SlotField::TimeCheck), d.TimeCheck);
        s.TimeHour = ReadIntegerOr(ini, name(SlotField::TimeHour), d.TimeHour);
        s.TimeMinute = ReadIntegerOr(ini, name(SlotField::TimeMinute), d.TimeMinute);
        s.TimeSecond = ReadIntegerOr(ini, name(SlotField::TimeSecond), d.TimeSecond);
        s.PCOpeTimeCheck = ReadBoolOr(ini, name(SlotField::PCOpeTimeCheck), d.PCOpeTimeCheck != 0) ? 1 : 0;
        s.PCOpeTimeHour = ReadIntegerOr(ini, name(SlotField::PCOpeTimeHour), d.PCOpeTimeHour);
        s.PCOpeTimeMinute = ReadIntegerOr(ini, name(SlotField::PCOpeTimeMinute), d.PCOpeTimeMinute);
        s.PCOpeTimeSecond = ReadIntegerOr(ini, name(SlotField::PCOpeTimeSecond), d.PCOpeTimeSecond);
        s.ProcessCheck = ReadBoolOr(ini, name(SlotField::ProcessCheck), d.ProcessCheck);
        s.ProcessSuspendCheck = ReadBoolOr(ini, name(SlotField::ProcessSuspendCheck), d.ProcessSuspendCheck);
        s.ProcessName[0] = ReadStringOr(ini, name(SlotField::ProcessName1), d.ProcessName[0]);
        s.ProcessName[1] = ReadStringOr(ini, name(SlotField::ProcessName2), d.ProcessName[1]);
        s.ProcessName[2] = ReadStringOr(ini, name(SlotField::ProcessName3), d.ProcessName[2]);
        s.PostponementTime = ReadIntegerOr(ini, name(SlotField::PostponementTime), d.PostponementTime);
        s.IntervalTime = ReadIntegerOr(ini, name(SlotField::IntervalTime), d.IntervalTime);
        s.CheckTime = ReadIntegerOr(ini, name(SlotField::CheckTime), d.CheckTime);
    }
}

void LoadAllSettings(bool* windowPositionStored) {
    if (windowPositionStored) *windowPositionStored = false;
    std::unique_ptr<ZBRegIni> ini;
    try {
        ini = std::make_unique<ZBRegIni>();
    } catch (...) {
        // Without the key nothing can be read; zeros here would later be saved over every slot.
        SettingStore = SettingStoreData::Defaults();
        throw;
    }
    LoadAllSettings(*ini, SettingStore, windowPositionStored);
}

void SaveAllSettings(TCustomIniFile& ini, const SettingStoreData& store) {
    for (int n = 0; n < SettingSlotCount; ++n) {
        const SettingSlot& s = store.Slots[n];
        auto name = [n](SlotField f) { return SlotValueName(n, f); };
        ini.WriteInteger(SettingSection, name(SlotField::Mode), s.Mode);
        ini.WriteBool(SettingSection, name(SlotField::TimeCheck), s.TimeCheck);
        ini.WriteInteger(SettingSection, name(SlotField::TimeHour), s.TimeHour);
        ini.WriteInteger(SettingSection, name(SlotField::TimeMinute), s.TimeMinute);
        ini.WriteInteger(SettingSection, name(SlotField::TimeSecond), s.TimeSecond);
        ini.WriteBool(SettingSection, name(SlotField::PCOpeTimeCheck), s.PCOpeTimeCheck != 0);
        ini.WriteInteger(SettingSection, name(SlotField::PCOpeTimeHour), s.PCOpeTimeHour);
        ini.WriteInteger(SettingSection, name(SlotField::PCOpeTimeMinute), s.PCOpeTimeMinute);
        ini.WriteInteger(SettingSection, name(SlotField::PCOpeTimeSecond), s.PCOpeTimeSecond);
        ini.WriteBool(SettingSection, name(SlotField::ProcessCheck), s.ProcessCheck);
        ini.WriteBool(SettingSection, name(SlotField::ProcessSuspendCheck), s.ProcessSuspendCheck);
        ini.WriteString(SettingSection, name(SlotField::ProcessName1), s.ProcessName[0]);
        ini.WriteString(SettingSection, name(SlotField::ProcessName2), s.ProcessName[1]);
        ini.WriteString(SettingSection, name(SlotField::ProcessName3), s.ProcessName[2]);
        ini.WriteInteger(SettingSection, name(SlotField::PostponementTime), s.PostponementTime);
        ini.WriteInteger(SettingSection, name(SlotField::IntervalTime), s.IntervalTime);
        ini.WriteInteger(SettingSection, name(SlotField::CheckTime), s.CheckTime);
    }
}

void SaveAllSettings() {
    ZBRegIni ini;
    SaveAllSettings(ini, SettingStore);
}

void WriteWindowState(TCustomIniFile& ini, int index, int top, int left) {
    ini.WriteInteger(SettingSection, kIndex, index);
    ini.WriteInteger(SettingSection, kWindowTop, top);
    ini.WriteInteger(SettingSection, kWindowLeft, left);
}

void WriteWindowState(int index, int top, int left) {
    ZBRegIni ini;
    WriteWindowState(ini, index, top, left);
}
