// Keys pressed as the keyboard delivers them: posted to the focused window and taken
// through the application's loop, so the form's key handling sees them first.
#pragma once

#include "Forms.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace keyinput {

// Holds (or lets go of) a key in this thread's keyboard state, as a user holding it would.
inline void Hold(int vk, bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[vk] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

// One press and release of vk on the focused window, with Shift held when asked.
inline void Press(WORD vk, bool shift = false) {
    Hold(VK_SHIFT, shift);
    const HWND target = GetFocus();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, vk, 1 | scan);
    PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u) | scan);
    Application->ProcessMessages();
    Application->ProcessMessages();
    Hold(VK_SHIFT, false);
}

// The library's control that holds the focus; nullptr when none.
inline TWinControl* FocusedControl() { return FindControl(GetFocus()); }

// What focusName says after each Tab (Shift+Tab backward), until it says what it said
// at the start or after limit presses.
inline std::vector<std::wstring> TabWalk(bool backward, const std::function<std::wstring()>& focusName,
                                         int limit = 64) {
    const std::wstring start = focusName();
    std::vector<std::wstring> seen;
    for (int i = 0; i < limit; ++i) {
        Press(VK_TAB, backward);
        seen.push_back(focusName());
        if (seen.back() == start) break;
    }
    return seen;
}

}  // namespace keyinput
