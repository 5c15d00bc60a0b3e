// Running the application's message queue from a test.
#pragma once

#include "Forms.h"

#include <windows.h>

#include <functional>

namespace msgpump {

// Handles what is queued now.
inline void Pump() { Application->ProcessMessages(); }

// Runs the message queue until pred holds or the time runs out; true when it held.
// Between rounds it waits for a message, waitMs at the most. The limit only ends a wait
// that will not succeed: a busy machine may take seconds for what an idle one does at once.
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 30000, int waitMs = 10) {
    const DWORD start = GetTickCount();
    for (;;) {
        Application->ProcessMessages();
        if (pred()) return true;
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(waitMs), QS_ALLINPUT);
    }
}

}  // namespace msgpump
