/*
 * Checks RunWatchAction and TerminateTargetProcesses against fakes: the RecordingPower calls each
 * mode makes, whether the watch then closes, and how process ending repeats, waits on the clock
 * and gives up. A table drives the mode test. The terminate fixture's taskkill removes matching
 * processes from the fake probe, so the code under test sees its effect on the next snapshot.
 */
#include "Actions.h"

#include "WatchFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One row: the mode, the exact power calls expected in order, and whether the action reports that
// the watch closes.
struct ModeCase {
    int mode;
    std::vector<std::wstring> calls;
    bool closes;
};

class ActionModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ActionModeTest, ModeChoosesTheCall) {
    FakeClock clock;
    FakeProbe probe;
    RecordingPower power;
    std::vector<std::wstring> notices;
    WatchSettings s;
    s.Mode = GetParam().mode;
    const bool closes = RunWatchAction(s, power, probe, clock,
                                       [&](const UnicodeString& text) { notices.push_back(text.std()); });
    EXPECT_EQ(power.Calls, GetParam().calls);
    EXPECT_EQ(closes, GetParam().closes);
    // A mode that does not close instead sends exactly one notice.
    if (GetParam().closes) {
        EXPECT_TRUE(notices.empty());
    } else {
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0], L"シャットダウン条件を満たしました。\n監視モードを終了します。");
    }
}

// Modes 0 to 4 close; mode 4 with default settings has no process names, so it closes having
// called nothing. Modes 5, -1 and 7 call nothing and send the notice.
INSTANTIATE_TEST_SUITE_P(Table, ActionModeTest,
                         ::testing::Values(ModeCase{0, {L"exit reboot=0 force=1"}, true},
                                           ModeCase{1, {L"exit reboot=1 force=1"}, true},
                                           ModeCase{2, {L"suspend"}, true}, ModeCase{3, {L"hibernate"}, true},
                                           ModeCase{4, {}, true},  // no names: nothing to end
                                           ModeCase{5, {}, false}, ModeCase{-1, {}, false},
                                           ModeCase{7, {}, false}));

class TerminateTest : public ::testing::Test {
protected:
    TerminateTest() {
        // taskkill ends every process of the image name, letter case ignored.
        power.OnTaskkill = [this](const UnicodeString& name) {
            auto& ps = probe.Processes;
            ps.erase(std::remove_if(ps.begin(), ps.end(),
                                    [&](const SnapshotProcess& p) { return SameText(p.ImageName, name); }),
                     ps.end());
        };
    }
    FakeClock clock;
    FakeProbe probe;
    RecordingPower power;
};

TEST_F(TerminateTest, EndsTheCapturedRunningNamesIgnoringCase) {
    probe.Run({L"Editor.EXE", L"svchost.exe", L"editor.exe", L"tool.exe"});
    WatchSettings s;
    s.Mode = ModeTerminateProcess;
    s.ProcessName[0] = L"editor.exe";
    s.ProcessName[1] = L"";
    s.ProcessName[2] = L"gone.exe";
    // Editor.EXE and editor.exe both match, yet one taskkill with the first running spelling ends
    // both, leaving svchost.exe and tool.exe.
    EXPECT_TRUE(RunWatchAction(s, power, probe, clock, nullptr));
    // the name as the running process spells it; nothing for the empty or missing name
    EXPECT_EQ(power.Calls, (std::vector<std::wstring>{L"taskkill Editor.EXE"}));
    ASSERT_EQ(probe.Processes.size(), 2u);
}

TEST_F(TerminateTest, RepeatsUntilTheNameIsGone) {
    probe.Run({L"slow.exe"});
    int runs = 0;
    power.OnTaskkill = [&](const UnicodeString&) {
        if (++runs == 3) probe.Processes.clear();  // the third run finally ends it
    };
    const UnicodeString names[3] = {L"slow.exe", L"", L""};
    TerminateTargetProcesses(names, probe, power, clock);
    EXPECT_EQ(runs, 3);
    // Each run is followed by a 300 ms wait on the clock before the name is checked again, three
    // runs giving three waits.
    EXPECT_EQ(clock.Sleeps, (std::vector<uint32_t>{300, 300, 300}));
}

TEST_F(TerminateTest, GivesUpOnAProgramThatCannotBeEnded) {
    probe.Run({L"stubborn.exe", L"other.exe"});
    power.OnTaskkill = [](const UnicodeString&) {};
    const UnicodeString names[3] = {L"stubborn.exe", L"other.exe", L""};
    // With a limit of 4 runs, each name is killed 4 times; the six waits recorded are what the
    // limits allow across both names.
    TerminateTargetProcesses(names, probe, power, clock, TerminateLimits{4, 250});
    EXPECT_EQ(std::count(power.Calls.begin(), power.Calls.end(), L"taskkill stubborn.exe"), 4);
    EXPECT_EQ(std::count(power.Calls.begin(), power.Calls.end(), L"taskkill other.exe"), 4);
    EXPECT_EQ(clock.Sleeps.size(), 6u);
}

TEST_F(TerminateTest, WithoutASnapshotEachNameIsTriedOnce) {
    probe.SnapshotWorks = false;
    const UnicodeString names[3] = {L"app.exe", L"", L"tool.exe"};
    // With no snapshot there is nothing to check, so no waits happen and empty names are skipped.
    TerminateTargetProcesses(names, probe, power, clock);
    EXPECT_EQ(power.Calls, (std::vector<std::wstring>{L"taskkill app.exe", L"taskkill tool.exe"}));
    EXPECT_TRUE(clock.Sleeps.empty());
}

}  // namespace
