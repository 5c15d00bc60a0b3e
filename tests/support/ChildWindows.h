// The child windows of a window as the system sees them, whoever made them.
#pragma once

#include <windows.h>

#include <string>

namespace childwindows {

// How many windows of the class (any case) there are anywhere below parent.
inline int Count(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* Name;
        int N = 0;
    } search{className};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t name[64] = {};
            GetClassNameW(child, name, 64);
            if (_wcsicmp(name, s->Name) == 0) ++s->N;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.N;
}

// Sends every window below parent a message that any window answers: one whose
// procedure belongs to a freed object would crash here.
inline void Touch(HWND parent) {
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM) -> BOOL {
            SendMessageW(child, WM_GETTEXTLENGTH, 0, 0);
            return TRUE;
        },
        0);
}

}  // namespace childwindows
