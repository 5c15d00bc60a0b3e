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

// Handles what is queued, at most limit messages, so that a fault which keeps queueing
// work ends the press instead of hanging the test; false when the limit was reached.
inline bool PumpAtMost(int limit) {
    MSG msg;
    for (int i = 0; i < limit; ++i) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) return true;
        Application->HandleMessage();  // takes the message just seen, so it never waits
    }
    return false;
}

// Messages one press may cause; far more than any real press does.
constexpr int kMessagesPerPress = 5000;

// One press and release of vk on the focused window, with Shift (and Ctrl) held when
// asked; false when the press left messages without end.
inline bool Press(WORD vk, bool shift = false, bool ctrl = false) {
    Hold(VK_SHIFT, shift);
    Hold(VK_CONTROL, ctrl);
    const HWND target = GetFocus();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, vk, 1 | scan);
    PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u) | scan);
    const bool settled = PumpAtMost(kMessagesPerPress) && PumpAtMost(kMessagesPerPress);
    Hold(VK_SHIFT, false);
    Hold(VK_CONTROL, false);
    return settled;
}

// Ctrl+vk (Ctrl+Shift+vk with shift).
inline bool CtrlPress(WORD vk, bool shift = false) { return Press(vk, shift, true); }

// The library's control that holds the focus; nullptr when none.
inline TWinControl* FocusedControl() { return FindControl(GetFocus()); }

// What focusName says after each Tab (Shift+Tab backward), until it says what it said
// at the start. A walk that does not come back within limit presses, or a press that
// does not settle, ends with an entry saying so, which no expected walk contains.
inline std::vector<std::wstring> TabWalk(bool backward, const std::function<std::wstring()>& focusName,
                                         int limit = 64) {
    const std::wstring start = focusName();
    std::vector<std::wstring> seen;
    for (int i = 0; i < limit; ++i) {
        if (!Press(VK_TAB, backward)) {
            seen.push_back(L"(the press left messages without end)");
            return seen;
        }
        seen.push_back(focusName());
        if (seen.back() == start) return seen;
    }
    seen.push_back(L"(not back at " + start + L" after " + std::to_wstring(limit) + L" presses)");
    return seen;
}

}  // namespace keyinput
