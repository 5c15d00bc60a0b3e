// One tick of a running watch: notes user input, classifies the watched programs and
// decides whether the watch fires. State lives here between ticks; the form only
// starts it, calls Tick on its timer and acts on the answer.
#pragma once

#include "WatchInterfaces.h"
#include "WatchStart.h"

#include <cstdint>
#include <optional>

// What the watched programs looked like at a tick.
enum class ProcessState {
    NotWatched,  // process box not ticked
    Unknown,     // no snapshot: the condition and the grace run stay as they were
    Gone,        // none of the names runs
    Idle,        // idle box ticked and every running name measured below the threshold
    Busy,
};

struct TickResult {
    bool Fire = false;
    bool CountdownCondition = false;
    bool ProcessCondition = false;
    bool NoInputCondition = false;
    ProcessState Processes = ProcessState::NotWatched;
};

class WatchTick {
public:
    static constexpr double IdleThreshold = 0.01;  // percent of one processor, strictly below

    WatchTick(IClock& clock, IProcessProbe& probe) : clock_(clock), probe_(probe) {}

    // Takes the captured settings and starts the input and grace bookkeeping afresh.
    void Start(const WatchSettings& settings);
    TickResult Tick();
    // Counts "now" as the time of the last input.
    void ResetInputTime();

    const WatchSettings& Settings() const { return settings_; }
    uint32_t LastInputTick() const { return lastInputTick_; }
    WatchPoint LastCursorPos() const { return lastCursorPos_; }
    // Tick of the first gone or idle result of the current run; nullopt when none.
    std::optional<uint32_t> IdleSinceTick() const { return idleSince_; }

private:
    void PollInput();
    ProcessState ClassifyProcesses();
    bool ProcessCondition(ProcessState state);

    IClock& clock_;
    IProcessProbe& probe_;
    WatchSettings settings_;
    uint32_t lastInputTick_ = 0;
    WatchPoint lastCursorPos_;
    // A separate "none" state: a run that starts at tick count 0 is still a run.
    std::optional<uint32_t> idleSince_;
};
