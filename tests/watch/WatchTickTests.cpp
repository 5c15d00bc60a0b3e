/*
 * Drives WatchTick, built over a FakeClock and a FakeProbe and then started with a WatchSettings,
 * by setting the fake tick count and calling Tick. Each TickResult says whether the watch fires
 * and what state the named processes are in. The countdown fires on its own once the clock is
 * strictly past EndTime. When both the process watch and the no-input watch are ticked, both must
 * hold. A process condition holds after the grace time has passed since its run began; with the
 * idle box ticked, a run is gone or idle by CPU sample. No input means no cursor move and no
 * letter or digit key held. The tests cross the 32-bit tick wrap.
 */
#include "WatchTick.h"

#include "WatchFakes.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

class WatchTickTest : public ::testing::Test {
protected:
    WatchTickTest() : tick(clock, probe) {
        settings.Mode = ModeSimulation;
        // The end time is one day ahead, so the countdown never fires unless a test moves the
        // clock. Every box starts unticked.
        settings.EndTime = clock.Time + 1.0;  // far ahead
        settings.CheckTime = 500;
        settings.IntervalTime = 2;
        settings.PostponementTime = 120;
        settings.NoInputSeconds = 60;
        settings.ProcessName[0] = L"app.exe";
    }
    // Start takes the clock's current tick as the start of the run, and also as the last input.
    void Start(uint32_t at) {
        clock.Tick = at;
        tick.Start(settings);
    }
    // Each call sets the fake tick count in milliseconds and runs exactly one Tick.
    TickResult At(uint32_t when) {
        clock.Tick = when;
        return tick.Tick();
    }

    FakeClock clock;
    FakeProbe probe;
    WatchSettings settings;
    // Declared after clock and probe, so both exist before the constructor hands them to tick.
    WatchTick tick;
};

// Combination of the conditions: each row sets which boxes are ticked and which
// conditions hold at the tick under test.
struct ComboCase {
    bool time, process, noInput;          // boxes
    bool countdownDue, gone, noInputDue;  // what the world looks like
    bool fires;
};

class CombinationTest : public WatchTickTest, public ::testing::WithParamInterface<ComboCase> {};

TEST_P(CombinationTest, FiresByTheTable) {
    const ComboCase& c = GetParam();
    settings.TimeChecked = c.time;
    settings.ProcessChecked = c.process;
    settings.NoInputChecked = c.noInput;
    settings.PostponementTime = 10;
    settings.NoInputSeconds = 10;
    probe.Run({c.gone ? L"other.exe" : L"app.exe"});
    Start(1000);
    EXPECT_FALSE(At(2000).Fire);  // first gone tick only starts the grace time
    if (!c.noInputDue) clock.Cursor = WatchPoint{5, 5};  // input at the tick under test
    if (c.countdownDue) clock.Time = settings.EndTime + 1.0 / 86400;
    // 14000 is 12 s after the first gone tick at 2000 and 13 s after Start, so both 10 s limits
    // are passed.
    EXPECT_EQ(At(14000).Fire, c.fires);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CombinationTest,
    ::testing::Values(
        // the countdown fires alone, whatever else holds
        ComboCase{true, true, true, true, false, false, true}, ComboCase{true, false, false, true, false, false, true},
        ComboCase{true, false, false, false, true, true, false},
        // process and no-input both ticked: both must hold
        ComboCase{false, true, true, false, true, true, true}, ComboCase{false, true, true, false, true, false, false},
        ComboCase{false, true, true, false, false, true, false},
        // only one of them ticked
        ComboCase{false, true, false, false, true, false, true}, ComboCase{false, true, false, false, false, true, false},
        ComboCase{false, false, true, false, false, true, true}, ComboCase{false, false, true, false, true, false, false},
        // nothing ticked never fires
        ComboCase{false, false, false, true, true, true, false}));

TEST_F(WatchTickTest, CountdownNeedsATimeStrictlyLater) {
    settings.TimeChecked = true;
    Start(0);
    clock.Time = settings.EndTime;
    EXPECT_FALSE(At(2000).Fire);
    clock.Time = settings.EndTime + 1e-9;
    EXPECT_TRUE(At(4000).Fire);
}

// 120999 ms after the idle start does not fire, but 121000 does, so elapsed time is compared in
// whole seconds: 120 does not exceed 120. Starts near 0xFFFF0000 or at 0 make the tick counts
// wrap, and the elapsed times must still come out right.
TEST_F(WatchTickTest, GraceOf120SecondsFiresAt121EvenAcrossTheTickWrap) {
    for (uint32_t first : {100000u, 0xFFFF0000u, 0u}) {
        SCOPED_TRACE(first);
        settings.ProcessChecked = true;
        probe.Run({L"svchost.exe"});
        Start(first - 2000);
        EXPECT_FALSE(At(first).Fire);
        ASSERT_TRUE(tick.IdleSinceTick().has_value());
        EXPECT_EQ(*tick.IdleSinceTick(), first);
        EXPECT_FALSE(At(first + 60000).Fire);
        EXPECT_FALSE(At(first + 120999).Fire);  // 120 s is not more than the grace time
        EXPECT_TRUE(At(first + 121000).Fire);
    }
}

// Gone and idle count toward one run. The start at 1000 survives the switch to idle at 5000 and
// back, so at 12000, 11 s later, the 10 s grace has passed. APP.EXE also matches regardless of
// case.
TEST_F(WatchTickTest, GoneAndIdleMayAlternateInOneRun) {
    settings.ProcessChecked = true;
    settings.ProcessIdleChecked = true;
    settings.PostponementTime = 10;
    Start(0);
    probe.Run({});
    EXPECT_FALSE(At(1000).Fire);
    probe.Run({L"APP.EXE"});
    const TickResult idle = At(5000);
    EXPECT_EQ(idle.Processes, ProcessState::Idle);
    EXPECT_FALSE(idle.Fire);
    probe.Run({});
    EXPECT_EQ(At(9000).Processes, ProcessState::Gone);
    probe.Run({L"app.exe"});
    EXPECT_TRUE(At(12000).Fire);
}

// A sample of 0.01 counts as busy and clears the run, while 0.0099 counts as idle. The new run
// starts at 62000, so it fires at 62000 + 121000 = 183000.
TEST_F(WatchTickTest, BusyStartsTheGraceTimeAgain) {
    settings.ProcessChecked = true;
    settings.ProcessIdleChecked = true;
    probe.Run({L"app.exe"});
    probe.Cpu = [](const std::wstring&) { return CpuSample{0.0, true}; };
    Start(0);
    EXPECT_FALSE(At(2000).Fire);
    probe.Cpu = [](const std::wstring&) { return CpuSample{0.01, true}; };  // not below the threshold
    EXPECT_EQ(At(60000).Processes, ProcessState::Busy);
    EXPECT_FALSE(tick.IdleSinceTick().has_value());
    probe.Cpu = [](const std::wstring&) { return CpuSample{0.0099, true}; };
    EXPECT_FALSE(At(62000).Fire);
    EXPECT_FALSE(At(182000).Fire);
    EXPECT_TRUE(At(183000).Fire);
}

// A sample that reports failure counts as busy even at zero CPU, so no run ever starts.
TEST_F(WatchTickTest, FailedSampleCountsAsBusy) {
    settings.ProcessChecked = true;
    settings.ProcessIdleChecked = true;
    settings.PostponementTime = 10;
    probe.Run({L"app.exe"});
    probe.Cpu = [](const std::wstring&) { return CpuSample{0.0, false}; };
    Start(0);
    for (uint32_t t = 2000; t <= 60000; t += 2000) {
        const TickResult r = At(t);
        EXPECT_EQ(r.Processes, ProcessState::Busy);
        EXPECT_FALSE(r.Fire);
    }
}

// The Unknown state neither starts nor ends a run. The start stays at 4000 through the failure at
// 20000, and the next good walk at 22000 fires.
TEST_F(WatchTickTest, FailedWalkNeitherFiresNorBreaksTheRun) {
    settings.ProcessChecked = true;
    settings.PostponementTime = 10;
    Start(0);
    probe.SnapshotWorks = false;
    const TickResult unknown = At(2000);
    EXPECT_EQ(unknown.Processes, ProcessState::Unknown);
    EXPECT_FALSE(tick.IdleSinceTick().has_value());  // a failure starts no run

    probe.SnapshotWorks = true;
    probe.Run({});
    EXPECT_FALSE(At(4000).Fire);
    probe.SnapshotWorks = false;
    EXPECT_FALSE(At(20000).Fire);  // past the grace time, but nothing was seen
    ASSERT_TRUE(tick.IdleSinceTick().has_value());
    EXPECT_EQ(*tick.IdleSinceTick(), 4000u);
    probe.SnapshotWorks = true;
    EXPECT_TRUE(At(22000).Fire);
}

// Without the idle box, any running name is busy and no CPU sample is taken.
TEST_F(WatchTickTest, WithoutTheIdleBoxAnyRunningNameKeepsItBusy) {
    settings.ProcessChecked = true;
    settings.ProcessName[1] = L"second.exe";
    probe.Run({L"second.exe"});
    Start(0);
    EXPECT_EQ(At(2000).Processes, ProcessState::Busy);
    EXPECT_TRUE(probe.CpuCalls.empty());
}

// Only running names are sampled, once each, with the extension stripped. The sample carries the
// count of instances matching regardless of case (three here) and the configured check time. Names
// that are not running and empty slots are skipped.
TEST_F(WatchTickTest, SamplesOnlyRunningNamesWithEveryInstance) {
    settings.ProcessChecked = true;
    settings.ProcessIdleChecked = true;
    settings.ProcessName[0] = L"first.exe";
    settings.ProcessName[1] = L"My.Second.exe";
    settings.ProcessName[2] = L"";
    probe.Run({L"my.second.EXE", L"svchost.exe", L"MY.SECOND.EXE", L"My.Second.exe"});
    Start(0);
    EXPECT_EQ(At(2000).Processes, ProcessState::Idle);
    ASSERT_EQ(probe.CpuCalls.size(), 1u);
    EXPECT_EQ(probe.CpuCalls[0].Name, L"My.Second");
    EXPECT_EQ(probe.CpuCalls[0].Instances, 3);
    EXPECT_EQ(probe.CpuCalls[0].CheckTime, 500);
}

// One busy name makes the whole state busy, yet both names are still sampled.
TEST_F(WatchTickTest, OneBusyNameAmongIdleOnesIsBusy) {
    settings.ProcessChecked = true;
    settings.ProcessIdleChecked = true;
    settings.ProcessName[1] = L"b.exe";
    probe.Run({L"app.exe", L"b.exe"});
    probe.Cpu = [](const std::wstring& n) { return CpuSample{n == L"b" ? 3.5 : 0.0, true}; };
    Start(0);
    EXPECT_EQ(At(2000).Processes, ProcessState::Busy);
    EXPECT_EQ(probe.CpuCalls.size(), 2u);
}

// Elapsed time must exceed 60 s. The 2 s ticks reach exactly 60 s at 65000, so the watch fires at
// the next tick, 67000.
TEST_F(WatchTickTest, NoInputOf60SecondsAt2SecondIntervalsFiresAt62) {
    settings.NoInputChecked = true;
    Start(5000);
    uint32_t firedAt = 0;
    for (uint32_t t = 7000; t <= 80000 && !firedAt; t += 2000)
        if (At(t).Fire) firedAt = t;
    EXPECT_EQ(firedAt, 5000u + 62000u);
}

TEST_F(WatchTickTest, CursorMovedCountsSamePositionDoesNot) {
    settings.NoInputChecked = true;
    clock.Cursor = WatchPoint{10, 20};
    Start(0);
    At(30000);
    EXPECT_EQ(tick.LastInputTick(), 0u);  // moved away and back between ticks: unseen
    clock.Cursor = WatchPoint{11, 20};
    At(32000);
    EXPECT_EQ(tick.LastInputTick(), 32000u);
    EXPECT_EQ(tick.LastCursorPos(), (WatchPoint{11, 20}));
    clock.Cursor = WatchPoint{11, 19};
    At(34000);
    EXPECT_EQ(tick.LastInputTick(), 34000u);
    clock.CursorReadable = false;  // a cursor that cannot be read is no input
    At(36000);
    EXPECT_EQ(tick.LastInputTick(), 34000u);
}

// Only held keys A to Z and 0 to 9 count; shift, space, return, F1 and numpad digits do not.
TEST_F(WatchTickTest, LetterOrDigitHeldCountsOtherKeysDoNot) {
    settings.NoInputChecked = true;
    Start(0);
    clock.KeysDown = {VK_SHIFT, VK_SPACE, VK_RETURN, VK_F1, VK_NUMPAD5};
    At(2000);
    EXPECT_EQ(tick.LastInputTick(), 0u);
    for (int key : {'A', 'Z', '0', '9'}) {
        clock.KeysDown = {key};
        const uint32_t now = tick.LastInputTick() + 2000;
        At(now);
        EXPECT_EQ(tick.LastInputTick(), now) << key;
    }
}

TEST_F(WatchTickTest, InputKeepsTheNoInputWatchFromFiring) {
    settings.NoInputChecked = true;
    Start(0);
    clock.KeysDown = {'Q'};
    // A key held down is seen as input at every tick, so the no-input span never runs out.
    for (uint32_t t = 2000; t <= 200000; t += 2000) EXPECT_FALSE(At(t).Fire);
}

TEST_F(WatchTickTest, NothingTickedNeverFires) {
    probe.Run({});
    Start(0);
    for (uint32_t t = 2000; t <= 400000; t += 50000) EXPECT_FALSE(At(t).Fire);
    // With nothing ticked, no process walk is made at all.
    EXPECT_EQ(probe.SnapshotCalls, 0);
}

}  // namespace
