// Readable failure output for the settings tests.
#pragma once

#include "DusklatchDef.h"
#include "System.h"

#include <ostream>

// gtest prints failed expectations with these overloads. Strings are shown quoted, as UTF-8.
inline void PrintTo(const UnicodeString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

// Prints the fields in groups: time, idle (PCOpe) and process. The process group shows the two
// flags and the three names, followed by grace, interval and sample.
inline void PrintTo(const SettingSlot& x, std::ostream* os) {
    *os << "{mode " << x.Mode << ", time " << x.TimeCheck << " " << x.TimeHour << ":" << x.TimeMinute << ":"
        << x.TimeSecond << ", idle " << x.PCOpeTimeCheck << " " << x.PCOpeTimeHour << ":" << x.PCOpeTimeMinute
        << ":" << x.PCOpeTimeSecond << ", process " << x.ProcessCheck << "/" << x.ProcessSuspendCheck << " ["
        << x.ProcessName[0].ToUtf8() << "|" << x.ProcessName[1].ToUtf8() << "|" << x.ProcessName[2].ToUtf8()
        << "], grace " << x.PostponementTime << ", interval " << x.IntervalTime << ", sample " << x.CheckTime
        << "}";
}

inline void PrintTo(const SettingStoreData& s, std::ostream* os) {
    *os << "{top " << s.WindowTop << ", left " << s.WindowLeft << ", index " << s.Index;
    // Each slot goes on its own indented line, so a failure shows which slot differs.
    for (const SettingSlot& x : s.Slots) {
        *os << "\n  ";
        PrintTo(x, os);
    }
    *os << "}";
}
