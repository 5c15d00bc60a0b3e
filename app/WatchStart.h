// Checking the settings of the active tab before a watch starts, and the values the
// watch then runs on. The form feeds the edit texts and box states in and applies the
// result; nothing here touches a window.
#pragma once

#include "WatchInterfaces.h"

#include <cstdint>

// The action, equal to the item index of the mode radio group.
enum OperationMode : int {
    ModeShutdown = 0,
    ModeReboot = 1,
    ModeSleep = 2,
    ModeHibernate = 3,
    ModeTerminateProcess = 4,
    ModeSimulation = 5,
};

// What the controls of the active tab hold when "実行" is pressed.
struct WatchStartInput {
    int Mode = -1;                    // ModeRGroup item index (-1: none selected)
    bool TimeChecked = false;         // TimeCBox
    bool NoInputChecked = false;      // PCOpeTimeCBox
    bool ProcessChecked = false;      // ProcessCBox
    bool ProcessIdleChecked = false;  // ProcessSlaveCBox
    UnicodeString HourText, MinText, SecText;                      // HourEdit, MinEdit, SecEdit
    UnicodeString NoInputHourText, NoInputMinText, NoInputSecText;  // PCOpeHourEdit, ...
    UnicodeString ProcessNameText[3];  // ProcessNameEdit, ProcessNameEdit2, ProcessNameEdit3
    UnicodeString WaitSecText;         // WaitSecEdit (grace time, s)
    UnicodeString IntervalText;        // IntervalEdit (watch interval, s)
    UnicodeString CheckTimeText;       // CheckTimeEdit (CPU sample time, ms)
};

// Everything a running watch reads, captured once at its start so that switching tabs
// during the watch changes neither the conditions, the action nor the programs ended.
struct WatchSettings {
    int Mode = -1;
    bool TimeChecked = false;
    bool NoInputChecked = false;
    bool ProcessChecked = false;
    bool ProcessIdleChecked = false;
    TDateTime EndTime = 0;
    int32_t NoInputSeconds = 0;
    UnicodeString ProcessName[3];  // trimmed at the front only
    int32_t CheckTime = 0;         // ms
    int32_t IntervalTime = 0;      // s
    int32_t PostponementTime = 0;  // s

    // Watch timer interval in ms; the system timer takes at most 0x7FFFFFFF.
    uint32_t TimerIntervalMs() const;
};

// Where the input focus goes after a refusal.
enum class WatchFocus { None, IntervalEdit, CheckTimeEdit, WaitSecEdit };

struct WatchStartResult {
    bool Accepted = false;
    UnicodeString ErrorText;             // full text of the error box when refused
    WatchFocus Focus = WatchFocus::None;

    // The values read so far. Which of them the form must take over, even after a
    // refusal, is told by the flags below (IdleSinceTick is always reset to 0 first).
    WatchSettings Settings;
    bool EndTimeSet = false;        // EndTime and EndTimeLabelText are new
    UnicodeString EndTimeLabelText;  // "yyyy/mm/dd hh:nn:ss" of EndTime
    bool NoInputSecondsSet = false;
    bool ProcessNamesSet = false;
    bool TimingSet = false;         // CheckTime, IntervalTime, PostponementTime
};

// Runs every start check in order and stops at the first refusal. The probe decides
// which names are running (whole process snapshot, names compared ignoring case).
WatchStartResult ValidateWatchStart(const WatchStartInput& input, IProcessProbe& probe, IClock& clock);

// Count of processes in the snapshot whose image name equals name ignoring case.
int CountRunning(const std::vector<SnapshotProcess>& processes, const UnicodeString& name);

// Removes the extension: the last "." after the last "\" or ":" and what follows it.
UnicodeString StripExtension(const UnicodeString& imageName);
