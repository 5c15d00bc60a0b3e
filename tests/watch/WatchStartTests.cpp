/*
 * Runs ValidateWatchStart through a fixture that gives it a FakeProbe for the process walk and a
 * FakeClock for the current time. Each test then checks either the captured WatchSettings or the
 * refusal text and the edit that gets focus. Defaults() builds a slot that passes every check, and
 * each test changes only the fields under test, so any refusal comes from that change. The tables
 * and single tests pin down the order of the checks: countdown before no-input, process names
 * before timing, then interval, check time, grace time and finally interval against check time.
 * EndTimeSet and TimingSet report how far validation got before a refusal.
 */
#include "WatchStart.h"

#include "WatchFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Refusal texts are compared whole against ErrorText, so any change to a message must be made here
// as well.
const std::wstring kCountdownError = L"残り時間設定が不正です。\n処理を中止します。";
const std::wstring kNoInputError = L"ＰＣ無操作時間設定が不正です。\n処理を中止します。";
const std::wstring kNoNameError = L"プロセス名が指定されておりません。\n処理を中止します。";
const std::wstring kIntervalError = L"監視間隔は1秒以上の値を指定してください。\n処理を中止します。";
const std::wstring kCheckTimeError = L"監視時間は200ミリ秒以上の値を指定してください。\n処理を中止します。";
const std::wstring kWaitError = L"猶予時間は10秒以上の値を指定してください。\n処理を中止します。";
// Refused when the interval in milliseconds is not greater than the check time plus 500: 1 s
// against 499 ms passes (1000 > 999), but 500 ms fails.
const std::wstring kIntervalVsCheckError =
    L"監視間隔は監視時間より500ミリ秒以上大きい値を指定してください。\n処理を中止します。";

// A slot as the program's defaults leave it: countdown 1 minute, simulation, the
// default timing values.
WatchStartInput Defaults() {
    WatchStartInput in;
    in.Mode = ModeSimulation;
    in.TimeChecked = true;
    in.HourText = L"0";
    in.MinText = L"1";
    in.SecText = L"0";
    in.NoInputHourText = L"0";
    in.NoInputMinText = L"10";
    in.NoInputSecText = L"0";
    // Each default sits above its lower bound: grace 120 s against 10 s, interval 2 s against 1 s,
    // and check time 500 ms against 200 ms. 2000 ms also exceeds 500 + 500, so the defaults pass
    // every timing check.
    in.WaitSecText = L"120";
    in.IntervalText = L"2";
    in.CheckTimeText = L"500";
    return in;
}

class WatchStartTest : public ::testing::Test {
protected:
    // Every call uses the same probe and clock, so a test may change either of them between runs.
    WatchStartResult Run(const WatchStartInput& in) { return ValidateWatchStart(in, probe, clock); }
    FakeProbe probe;
    FakeClock clock;
};

TEST_F(WatchStartTest, DefaultsStartAndCaptureTheSlot) {
    WatchStartInput in = Defaults();
    in.ProcessChecked = true;
    in.ProcessIdleChecked = true;
    // Leading blanks and tabs are trimmed from the captured name, which becomes notepad.exe. Slot
    // 1 stays empty and is skipped.
    in.ProcessNameText[0] = L" \tnotepad.exe";
    in.ProcessNameText[2] = L"calc.exe";
    probe.Run({L"notepad.exe", L"calc.exe"});
    const WatchStartResult r = Run(in);
    ASSERT_TRUE(r.Accepted) << r.ErrorText.ToUtf8();
    EXPECT_EQ(r.Focus, WatchFocus::None);
    const WatchSettings& s = r.Settings;
    EXPECT_EQ(s.Mode, ModeSimulation);
    EXPECT_TRUE(s.TimeChecked);
    EXPECT_FALSE(s.NoInputChecked);
    EXPECT_TRUE(s.ProcessChecked);
    EXPECT_TRUE(s.ProcessIdleChecked);
    EXPECT_EQ(s.ProcessName[0].std(), L"notepad.exe");
    EXPECT_EQ(s.ProcessName[1].std(), L"");
    EXPECT_EQ(s.ProcessName[2].std(), L"calc.exe");
    EXPECT_EQ(s.CheckTime, 500);
    EXPECT_EQ(s.IntervalTime, 2);
    EXPECT_EQ(s.PostponementTime, 120);
    // The interval of 2 seconds times 1000 gives 2000 ms.
    EXPECT_EQ(s.TimerIntervalMs(), 2000u);
    // EndTime counts in days, so one minute is 60/86400 of a day after the clock's time.
    EXPECT_NEAR(s.EndTime, clock.Time + 60.0 / 86400, 1e-9);
}

struct SpanCase {
    const wchar_t* h;
    const wchar_t* m;
    const wchar_t* s;
    bool accepted;
    int seconds;  // when accepted
};

class CountdownSpanTest : public WatchStartTest, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(CountdownSpanTest, BoundsOnTheWholeValue) {
    const SpanCase& c = GetParam();
    WatchStartInput in = Defaults();
    in.HourText = c.h;
    in.MinText = c.m;
    in.SecText = c.s;
    const WatchStartResult r = Run(in);
    if (!c.accepted) {
        EXPECT_FALSE(r.Accepted);
        EXPECT_EQ(r.ErrorText.std(), kCountdownError);
        EXPECT_EQ(r.Focus, WatchFocus::None);
        EXPECT_FALSE(r.EndTimeSet);
        return;
    }
    ASSERT_TRUE(r.Accepted) << r.ErrorText.ToUtf8();
    // The end time minus now, in days, times 86400 gives seconds. The 1e-3 tolerance absorbs the
    // rounding of the day fraction.
    EXPECT_NEAR((r.Settings.EndTime - clock.Time) * 86400, c.seconds, 1e-3);
}

// Hours run 0 to 23, and minutes and seconds 0 to 60, each checked on the whole parsed value. For
// example, 23:60:60 gives 82800 + 3600 + 60 = 86460 s. A leading blank is accepted, and $A is
// expected to give 36000 s, ten hours. Empty text, a trailing letter, negatives and values past
// 65535 are refused. Values past 65535 would otherwise wrap into range.
INSTANTIATE_TEST_SUITE_P(Table, CountdownSpanTest,
                         ::testing::Values(SpanCase{L"0", L"0", L"0", true, 0},
                                           SpanCase{L"23", L"59", L"59", true, 86399},
                                           // 60 counts as a full hour or minute
                                           SpanCase{L"23", L"60", L"60", true, 86460},
                                           SpanCase{L"1", L"60", L"0", true, 7200},
                                           SpanCase{L" 2", L"0", L"0", true, 7200},
                                           SpanCase{L"$A", L"0", L"0", true, 36000},
                                           SpanCase{L"24", L"0", L"0", false, 0},
                                           SpanCase{L"0", L"61", L"0", false, 0},
                                           SpanCase{L"0", L"0", L"61", false, 0},
                                           // a stored 65536 must not wrap to 0
                                           SpanCase{L"65536", L"0", L"0", false, 0},
                                           SpanCase{L"0", L"65596", L"0", false, 0},
                                           SpanCase{L"-1", L"0", L"0", false, 0},
                                           SpanCase{L"0", L"0", L"-65536", false, 0},
                                           SpanCase{L"", L"0", L"0", false, 0},
                                           SpanCase{L"1h", L"0", L"0", false, 0}));

// The no-input span uses the same bounds and the same sum as the countdown. For example, 2 h 0 m 7
// s gives 7200 + 7 = 7207 s.
TEST_F(WatchStartTest, NoInputSpanIsCheckedAndCounted) {
    WatchStartInput in = Defaults();
    in.TimeChecked = false;
    in.NoInputChecked = true;
    in.NoInputHourText = L"23";
    in.NoInputMinText = L"60";
    in.NoInputSecText = L"60";
    WatchStartResult r = Run(in);
    ASSERT_TRUE(r.Accepted);
    EXPECT_EQ(r.Settings.NoInputSeconds, 86460);
    in.NoInputHourText = L"0";
    in.NoInputMinText = L"10";
    in.NoInputSecText = L"5";
    r = Run(in);
    ASSERT_TRUE(r.Accepted);
    EXPECT_EQ(r.Settings.NoInputSeconds, 605);
    in.NoInputHourText = L"2";
    in.NoInputMinText = L"0";
    in.NoInputSecText = L"7";
    r = Run(in);
    ASSERT_TRUE(r.Accepted);
    EXPECT_EQ(r.Settings.NoInputSeconds, 7207);

    for (const wchar_t* hour : {L"24", L"65536", L"-1", L"x"}) {
        in.NoInputHourText = hour;
        r = Run(in);
        EXPECT_FALSE(r.Accepted) << hour;
        EXPECT_EQ(r.ErrorText.std(), kNoInputError) << hour;
    }
}

// With both boxes unticked, the 99-hour texts are never parsed, so the slot is accepted.
TEST_F(WatchStartTest, UntickedSpansAreNotRead) {
    WatchStartInput in = Defaults();
    in.TimeChecked = false;
    in.HourText = L"99";
    in.NoInputHourText = L"99";
    EXPECT_TRUE(Run(in).Accepted);
}

// Both spans are out of range, but only the countdown's error comes back, because validation stops
// at its first refusal.
TEST_F(WatchStartTest, CountdownIsCheckedBeforeNoInput) {
    WatchStartInput in = Defaults();
    in.HourText = L"24";
    in.NoInputChecked = true;
    in.NoInputHourText = L"24";
    EXPECT_EQ(Run(in).ErrorText.std(), kCountdownError);
}

struct MissingCase {
    std::vector<const wchar_t*> running;
    const wchar_t* text;
};

class MissingNamesTest : public WatchStartTest, public ::testing::WithParamInterface<MissingCase> {};

// The probe's running list is replaced for each case. Missing names are reported in slot order,
// each in brackets and joined by commas. The refusal happens before the timing is set.
TEST_P(MissingNamesTest, NamesTheMissingOnesInOrder) {
    WatchStartInput in = Defaults();
    in.ProcessChecked = true;
    in.ProcessNameText[0] = L"one.exe";
    in.ProcessNameText[1] = L"two.exe";
    in.ProcessNameText[2] = L"three.exe";
    probe.Processes.clear();
    for (const wchar_t* n : GetParam().running) probe.Processes.push_back(SnapshotProcess{n, 1});
    const WatchStartResult r = Run(in);
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.ErrorText.std(), GetParam().text);
    EXPECT_EQ(r.Focus, WatchFocus::None);
    EXPECT_FALSE(r.TimingSet);
}

INSTANTIATE_TEST_SUITE_P(
    SevenCases, MissingNamesTest,
    ::testing::Values(
        MissingCase{{L"two.exe", L"three.exe"},
                    L"指定したプロセス名[one.exe]は現在実行されていません。\n処理を中止します。"},
        MissingCase{{L"one.exe", L"three.exe"},
                    L"指定したプロセス名[two.exe]は現在実行されていません。\n処理を中止します。"},
        MissingCase{{L"one.exe", L"two.exe"},
                    L"指定したプロセス名[three.exe]は現在実行されていません。\n処理を中止します。"},
        MissingCase{{L"three.exe"},
                    L"指定したプロセス名[one.exe],[two.exe]は現在実行されていません。\n処理を中止します。"},
        MissingCase{{L"two.exe"},
                    L"指定したプロセス名[one.exe],[three.exe]は現在実行されていません。\n処理を中止します。"},
        MissingCase{{L"one.exe"},
                    L"指定したプロセス名[two.exe],[three.exe]は現在実行されていません。\n処理を中止します。"},
        MissingCase{{L"svchost.exe"},
                    L"指定したプロセス名[one.exe],[two.exe],[three.exe]は現在実行されていません。\n処理を中止しま"
                    L"す。"}));

// A name is required when the process box is ticked or the mode is ModeTerminateProcess. In that
// mode the named processes must also be running, even with the box off.
TEST_F(WatchStartTest, NamesAreRequiredForTheProcessBoxOrTheEndProcessesMode) {
    probe.Run({L"notepad.exe"});
    WatchStartInput in = Defaults();
    in.ProcessChecked = true;
    EXPECT_EQ(Run(in).ErrorText.std(), kNoNameError);

    in.ProcessChecked = false;
    in.Mode = ModeTerminateProcess;
    EXPECT_EQ(Run(in).ErrorText.std(), kNoNameError);

    // Mode 4 checks presence although the process box is off.
    in.ProcessNameText[1] = L"gone.exe";
    EXPECT_EQ(Run(in).ErrorText.std(),
              L"指定したプロセス名[gone.exe]は現在実行されていません。\n処理を中止します。");
    in.ProcessNameText[1] = L"notepad.exe";
    EXPECT_TRUE(Run(in).Accepted);
}

// With only the countdown ticked, no snapshot is taken (SnapshotCalls stays 0), so a failing walk
// is harmless. The timing fields are still validated.
TEST_F(WatchStartTest, OnlyCountdownTickedNeedsNoNamesButStillTheTiming) {
    probe.SnapshotWorks = false;
    WatchStartInput in = Defaults();
    EXPECT_TRUE(Run(in).Accepted);
    EXPECT_EQ(probe.SnapshotCalls, 0);
    in.IntervalText = L"0";
    EXPECT_EQ(Run(in).ErrorText.std(), kIntervalError);
}

// Matching ignores case, and the same program may appear in two slots. Trailing blanks are kept,
// so "notepad.exe " matches nothing and is reported with its blank inside the brackets.
TEST_F(WatchStartTest, NameMatchingIgnoresCaseAndLeadingBlanksButNotTrailingOnes) {
    probe.Run({L"Notepad.EXE"});
    WatchStartInput in = Defaults();
    in.ProcessChecked = true;
    in.ProcessNameText[0] = L"  notepad.exe";
    in.ProcessNameText[1] = L"NOTEPAD.exe";  // the same program twice is fine
    EXPECT_TRUE(Run(in).Accepted);

    in.ProcessNameText[1] = L"notepad.exe ";
    const WatchStartResult r = Run(in);
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.ErrorText.std(), L"指定したプロセス名[notepad.exe ]は現在実行されていません。\n処理を中止します。");
}

// A failed snapshot leaves an empty process list, so every named process is reported missing even
// though the probe has notepad.exe running.
TEST_F(WatchStartTest, NoSnapshotMeansNothingCanBeShownRunning) {
    probe.Run({L"notepad.exe"});
    probe.SnapshotWorks = false;
    WatchStartInput in = Defaults();
    in.ProcessChecked = true;
    in.ProcessNameText[0] = L"notepad.exe";
    EXPECT_EQ(Run(in).ErrorText.std(),
              L"指定したプロセス名[notepad.exe]は現在実行されていません。\n処理を中止します。");
}

// Printf-style markers in a name must come back unchanged inside the message.
TEST_F(WatchStartTest, NameTextIsAnArgumentNeverAFormat) {
    WatchStartInput in = Defaults();
    in.ProcessChecked = true;
    in.ProcessNameText[0] = L"%s%d%n.exe";
    EXPECT_EQ(Run(in).ErrorText.std(),
              L"指定したプロセス名[%s%d%n.exe]は現在実行されていません。\n処理を中止します。");
}

struct TimingCase {
    const wchar_t* interval;
    const wchar_t* check;
    const wchar_t* wait;
    const std::wstring* error;  // nullptr: accepted
    WatchFocus focus;
};

class TimingTest : public WatchStartTest, public ::testing::WithParamInterface<TimingCase> {};

// Every row expects TimingSet, whether it is accepted or refused.
TEST_P(TimingTest, BoundsInOrder) {
    const TimingCase& c = GetParam();
    WatchStartInput in = Defaults();
    in.IntervalText = c.interval;
    in.CheckTimeText = c.check;
    in.WaitSecText = c.wait;
    const WatchStartResult r = Run(in);
    EXPECT_TRUE(r.TimingSet);
    if (!c.error) {
        EXPECT_TRUE(r.Accepted) << r.ErrorText.ToUtf8();
        return;
    }
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.ErrorText.std(), *c.error);
    EXPECT_EQ(r.Focus, c.focus);
}

// The checks run in this order: interval at least 1 s, check time at least 200 ms, grace at least
// 10 s, then interval in ms greater than check time plus 500. For example, 2147483 s is 2147483000
// ms. That passes against 2147482499 + 500 = 2147482999. It fails against 2147483647 + 500, a sum
// above 32 bits that must not wrap.
INSTANTIATE_TEST_SUITE_P(
    Table, TimingTest,
    ::testing::Values(
        TimingCase{L"2", L"500", L"120", nullptr, WatchFocus::None},
        TimingCase{L"0", L"500", L"120", &kIntervalError, WatchFocus::IntervalEdit},
        TimingCase{L"", L"500", L"120", &kIntervalError, WatchFocus::IntervalEdit},
        // the interval is checked first, the grace time before the last test
        TimingCase{L"0", L"0", L"0", &kIntervalError, WatchFocus::IntervalEdit},
        TimingCase{L"1", L"199", L"5", &kCheckTimeError, WatchFocus::CheckTimeEdit},
        TimingCase{L"1", L"x", L"120", &kCheckTimeError, WatchFocus::CheckTimeEdit},
        TimingCase{L"1", L"200", L"120", nullptr, WatchFocus::None},
        TimingCase{L"1", L"499", L"120", nullptr, WatchFocus::None},
        TimingCase{L"1", L"500", L"120", &kIntervalVsCheckError, WatchFocus::CheckTimeEdit},
        TimingCase{L"1", L"500", L"9", &kWaitError, WatchFocus::WaitSecEdit},
        TimingCase{L"2", L"500", L"10", nullptr, WatchFocus::None},
        TimingCase{L"2", L"500", L"-1", &kWaitError, WatchFocus::WaitSecEdit},
        // interval x 1000 beyond 32 bits is a long interval, not a negative one
        TimingCase{L"3000000", L"500", L"120", nullptr, WatchFocus::None},
        // sample time + 500 beyond 32 bits must not wrap into a pass
        TimingCase{L"2147483", L"2147483647", L"120", &kIntervalVsCheckError, WatchFocus::CheckTimeEdit},
        TimingCase{L"2147483", L"2147482499", L"120", nullptr, WatchFocus::None}));

// 3000000 s is 3e9 ms, above the signed 32-bit maximum, so TimerIntervalMs is clamped to
// 0x7FFFFFFF.
TEST_F(WatchStartTest, TimerIntervalStaysWithinTheSystemTimerRange) {
    WatchStartInput in = Defaults();
    in.IntervalText = L"3000000";
    const WatchStartResult r = Run(in);
    ASSERT_TRUE(r.Accepted);
    EXPECT_EQ(r.Settings.TimerIntervalMs(), 0x7FFFFFFFu);
}

// The grace time of 9 s is refused after the countdown has been computed. The result still carries
// the new end time and its label, one hour after a clock set late on the last day of a month.
TEST_F(WatchStartTest, RefusalLaterThanTheCountdownKeepsTheNewEndTime) {
    // 2024-01-31 23:30:00 plus one hour crosses the day and the month.
    clock.Time = EncodeDateTime(TSystemDate{2024, 1, 31, 23, 30, 0, 0});
    WatchStartInput in = Defaults();
    in.HourText = L"1";
    in.MinText = L"0";
    in.WaitSecText = L"9";
    const WatchStartResult r = Run(in);
    EXPECT_FALSE(r.Accepted);
    EXPECT_EQ(r.ErrorText.std(), kWaitError);
    EXPECT_TRUE(r.EndTimeSet);
    EXPECT_EQ(r.EndTimeLabelText.std(), L"2024/02/01 00:30:00");
    const TSystemDate d = DecodeDateTime(r.Settings.EndTime);
    EXPECT_EQ(d.Day, 1);
    EXPECT_EQ(d.Hour, 0);
    EXPECT_EQ(d.Minute, 30);
}

// Only a dot after the last backslash or colon starts an extension. A name that is only an
// extension leaves an empty string.
TEST(StripExtensionTest, RemovesOnlyTheLastExtensionOfTheFileName) {
    EXPECT_EQ(StripExtension(L"notepad.exe").std(), L"notepad");
    EXPECT_EQ(StripExtension(L"my.app.exe").std(), L"my.app");
    EXPECT_EQ(StripExtension(L"noext").std(), L"noext");
    EXPECT_EQ(StripExtension(L"dir.d\\prog").std(), L"dir.d\\prog");
    EXPECT_EQ(StripExtension(L"c.d:prog").std(), L"c.d:prog");
    EXPECT_EQ(StripExtension(L".exe").std(), L"");
}

}  // namespace
