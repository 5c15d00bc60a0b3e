#include "WatchTick.h"

void WatchTick::Start(const WatchSettings& settings) {
    settings_ = settings;
    idleSince_.reset();
    WatchPoint pos;
    if (clock_.CursorPos(pos)) lastCursorPos_ = pos;
    lastInputTick_ = clock_.TickCount();
}

void WatchTick::ResetInputTime() { lastInputTick_ = clock_.TickCount(); }

void WatchTick::PollInput() {
    WatchPoint pos;
    if (clock_.CursorPos(pos) && !(pos == lastCursorPos_)) {
        lastInputTick_ = clock_.TickCount();
        lastCursorPos_ = pos;
    }
    // Letters first, then digits; one key held down is enough.
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        if (clock_.KeyDown(vk)) {
            lastInputTick_ = clock_.TickCount();
            return;
        }
    for (int vk = '0'; vk <= '9'; ++vk)
        if (clock_.KeyDown(vk)) {
            lastInputTick_ = clock_.TickCount();
            return;
        }
}

ProcessState WatchTick::ClassifyProcesses() {
    std::vector<SnapshotProcess> processes;
    if (!probe_.Snapshot(processes)) return ProcessState::Unknown;

    int count[3] = {0, 0, 0};
    int found = 0;
    for (int i = 0; i < 3; ++i) {
        count[i] = CountRunning(processes, settings_.ProcessName[i]);
        if (count[i] > 0) found |= 1 << i;
    }
    if (found == 0) return ProcessState::Gone;
    if (!settings_.ProcessIdleChecked) return ProcessState::Busy;

    int idle = 0;
    for (int i = 0; i < 3; ++i) {
        if (!(found & (1 << i))) continue;
        // Every running instance of the name; a failed measurement is not idleness.
        const CpuSample sample =
            probe_.SampleCpu(StripExtension(settings_.ProcessName[i]), count[i], settings_.CheckTime);
        if (sample.Measured && sample.Usage < IdleThreshold) idle |= 1 << i;
    }
    return idle == found ? ProcessState::Idle : ProcessState::Busy;
}

bool WatchTick::ProcessCondition(ProcessState state) {
    switch (state) {
    case ProcessState::Gone:
    case ProcessState::Idle: {
        const uint32_t now = clock_.TickCount();
        if (!idleSince_) {
            idleSince_ = now;
            return false;
        }
        const uint32_t elapsedMs = now - *idleSince_;  // modulo 2^32
        return static_cast<int64_t>(elapsedMs / 1000) > settings_.PostponementTime;
    }
    case ProcessState::Busy:
        idleSince_.reset();
        return false;
    default:
        return false;  // unknown: no fire, the run is left as it was
    }
}

TickResult WatchTick::Tick() {
    TickResult r;
    PollInput();

    if (settings_.ProcessChecked) {
        r.Processes = ClassifyProcesses();
        r.ProcessCondition = ProcessCondition(r.Processes);
    }

    r.CountdownCondition = settings_.TimeChecked && clock_.Now() > settings_.EndTime;

    if (settings_.NoInputChecked) {
        // Signed: an input stamp slightly ahead of "now" must not read as a huge span.
        const int32_t sinceMs = static_cast<int32_t>(clock_.TickCount() - lastInputTick_);
        r.NoInputCondition = sinceMs / 1000 > settings_.NoInputSeconds;
    }

    if (r.CountdownCondition)
        r.Fire = true;
    else if (settings_.ProcessChecked && settings_.NoInputChecked)
        r.Fire = r.ProcessCondition && r.NoInputCondition;
    else if (settings_.ProcessChecked)
        r.Fire = r.ProcessCondition;
    else if (settings_.NoInputChecked)
        r.Fire = r.NoInputCondition;
    return r;
}
