// What the countdown dialog shows and when it closes, apart from its window.
#pragma once

#include "System.h"

#include <cstdint>

// Wording of the pending action; every mode outside 0-4 is the simulation.
UnicodeString CountdownActionText(int mode);

struct CountdownStep {
    int SecondsLeft = 0;       // whole seconds of the ten-second deadline
    UnicodeString LabelText;   // "%d秒後に%sします"
    bool Close = false;        // less than one second left: the action goes ahead
};

class CountdownModel {
public:
    static constexpr uint32_t DeadlineMs = 10000;

    // Fixes the wording and the start of the countdown (the dialog's show).
    void Start(int mode, uint32_t startTick);
    // One timer tick at the given tick count (differences modulo 2^32).
    CountdownStep Step(uint32_t nowTick) const;
    // The same for a known elapsed time.
    CountdownStep StepElapsed(uint32_t elapsedMs) const;

    const UnicodeString& ActionText() const { return actionText_; }
    uint32_t StartTick() const { return startTick_; }

private:
    UnicodeString actionText_;
    uint32_t startTick_ = 0;
};
