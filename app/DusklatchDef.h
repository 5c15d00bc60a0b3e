// Settings unit: the five settings slots, the global store and its registry layout.
#pragma once

#include "Registry.h"
#include "System.h"

#include <array>
#include <cstdint>

// Settings of one tab.
struct SettingSlot {
    int32_t Mode = 0;                 // OperationMode
    bool TimeCheck = false;           // countdown condition on
    int32_t TimeHour = 0;
    int32_t TimeMinute = 0;
    int32_t TimeSecond = 0;
    int32_t PCOpeTimeCheck = 0;       // no-input condition on, held as 0 or 1
    int32_t PCOpeTimeHour = 0;
    int32_t PCOpeTimeMinute = 0;
    int32_t PCOpeTimeSecond = 0;
    bool ProcessCheck = false;        // process condition on
    bool ProcessSuspendCheck = false; // idle processes count too, not only vanished ones
    std::array<UnicodeString, 3> ProcessName;
    int32_t PostponementTime = 0;     // grace time, seconds
    int32_t IntervalTime = 0;         // watch timer interval, seconds
    int32_t CheckTime = 0;            // CPU sample time per name, milliseconds

    // The values a missing registry entry gives.
    static SettingSlot Defaults();
    friend bool operator==(const SettingSlot&, const SettingSlot&) = default;
};

constexpr int SettingSlotCount = 5;

// Type of the global SettingStore (the global keeps the plain name).
// A fresh object holds 0, false and empty names until a load fills it.
struct SettingStoreData {
    int32_t WindowTop = 0;
    int32_t WindowLeft = 0;
    int32_t Index = 0;  // active tab and slot; readers bring it into 0..4
    std::array<SettingSlot, SettingSlotCount> Slots;

    static SettingStoreData Defaults();
    friend bool operator==(const SettingStoreData&, const SettingStoreData&) = default;
};

extern SettingStoreData SettingStore;

// Program key under HKEY_CURRENT_USER and the section of every value.
extern const wchar_t* const ZBRegKeyPath;      // "Software\Orvalis\Dusklatch"
extern const wchar_t* const SettingSection;    // "SETTING"

// The program's registry access: opens or creates its key with full access.
class ZBRegIni : public TRegistryIniFile {
public:
    ZBRegIni();
    ~ZBRegIni() override = default;
};

// Fields of a slot in load and save order.
enum class SlotField {
    Mode,
    TimeCheck,
    TimeHour,
    TimeMinute,
    TimeSecond,
    PCOpeTimeCheck,
    PCOpeTimeHour,
    PCOpeTimeMinute,
    PCOpeTimeSecond,
    ProcessCheck,
    ProcessSuspendCheck,
    ProcessName1,
    ProcessName2,
    ProcessName3,
    PostponementTime,
    IntervalTime,
    CheckTime,
};
constexpr int SlotFieldCount = 17;

// Registry value name of a field of slot 0..4 ("MODE", "MODE2", ..., "PROCESS_NAME5" for
// slot 3's second name). Raises ERangeError for a slot outside 0..4.
UnicodeString SlotValueName(int slot, SlotField field);
// All 88 value names in load order: WINDOW_TOP, WINDOW_LEFT, INDEX, then the slots.
const std::array<UnicodeString, 3 + SettingSlotCount * SlotFieldCount>& AllSettingValueNames();

// Reads every value into store. A value that cannot be read in its form (the registry
// raises) gets its own default and the load goes on with the next one. When given,
// *windowPositionStored tells whether WINDOW_LEFT and WINDOW_TOP both exist; without
// them the defaults are no place the window was ever closed at.
void LoadAllSettings(TCustomIniFile& ini, SettingStoreData& store, bool* windowPositionStored = nullptr);
// Loads the global store through a ZBRegIni. When the key cannot be opened the store
// gets the defaults and the error is raised to the caller.
void LoadAllSettings(bool* windowPositionStored = nullptr);

// Writes the 85 slot values (not the window state). A refused write raises and ends the batch.
void SaveAllSettings(TCustomIniFile& ini, const SettingStoreData& store);
void SaveAllSettings();  // the global store through a ZBRegIni

// Writes INDEX, WINDOW_TOP and WINDOW_LEFT, in this order.
void WriteWindowState(TCustomIniFile& ini, int index, int top, int left);
void WriteWindowState(int index, int top, int left);  // through a ZBRegIni
