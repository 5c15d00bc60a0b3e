#include "WatchStart.h"

namespace {

const wchar_t* const kCountdownError = L"残り時間設定が不正です。\n処理を中止します。";
const wchar_t* const kNoInputError = L"ＰＣ無操作時間設定が不正です。\n処理を中止します。";
const wchar_t* const kNoNameError = L"プロセス名が指定されておりません。\n処理を中止します。";
const wchar_t* const kMissingOne = L"指定したプロセス名[%s]は現在実行されていません。\n処理を中止します。";
const wchar_t* const kMissingTwo =
    L"指定したプロセス名[%s],[%s]は現在実行されていません。\n処理を中止します。";
const wchar_t* const kMissingThree =
    L"指定したプロセス名[%s],[%s],[%s]は現在実行されていません。\n処理を中止します。";
const wchar_t* const kIntervalError = L"監視間隔は1秒以上の値を指定してください。\n処理を中止します。";
const wchar_t* const kCheckTimeError = L"監視時間は200ミリ秒以上の値を指定してください。\n処理を中止します。";
const wchar_t* const kWaitError = L"猶予時間は10秒以上の値を指定してください。\n処理を中止します。";
const wchar_t* const kIntervalVsCheckError =
    L"監視間隔は監視時間より500ミリ秒以上大きい値を指定してください。\n処理を中止します。";

// Hours 0-23, minutes and seconds 0-60, checked on the whole value: an out-of-range
// number must never wrap into range.
bool ReadSpan(const UnicodeString& h, const UnicodeString& m, const UnicodeString& s,
              int& hours, int& minutes, int& seconds) {
    hours = StrToIntDef(h, 65535);
    minutes = StrToIntDef(m, 65535);
    seconds = StrToIntDef(s, 65535);
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 60 && seconds >= 0 && seconds <= 60;
}

WatchStartResult Refuse(WatchStartResult result, const UnicodeString& text,
                        WatchFocus focus = WatchFocus::None) {
    result.Accepted = false;
    result.ErrorText = text;
    result.Focus = focus;
    return result;
}

}  // namespace

uint32_t WatchSettings::TimerIntervalMs() const {
    const int64_t ms = static_cast<int64_t>(IntervalTime) * 1000;
    if (ms < 1) return 1;
    if (ms > 0x7FFFFFFF) return 0x7FFFFFFF;
    return static_cast<uint32_t>(ms);
}

int CountRunning(const std::vector<SnapshotProcess>& processes, const UnicodeString& name) {
    if (name.IsEmpty()) return 0;
    int count = 0;
    for (const SnapshotProcess& p : processes)
        if (SameText(p.ImageName, name)) ++count;
    return count;
}

UnicodeString StripExtension(const UnicodeString& imageName) {
    const int pos = imageName.LastDelimiter(L".\\:");
    if (pos > 0 && imageName[pos] == L'.') return imageName.SubString(1, pos - 1);
    return imageName;
}

WatchStartResult ValidateWatchStart(const WatchStartInput& input, IProcessProbe& probe, IClock& clock) {
    WatchStartResult result;
    WatchSettings& s = result.Settings;
    s.Mode = input.Mode;
    s.TimeChecked = input.TimeChecked;
    s.NoInputChecked = input.NoInputChecked;
    s.ProcessChecked = input.ProcessChecked;
    s.ProcessIdleChecked = input.ProcessIdleChecked;

    if (input.TimeChecked) {
        int h, m, sec;
        if (!ReadSpan(input.HourText, input.MinText, input.SecText, h, m, sec))
            return Refuse(result, kCountdownError);
        // A minute or second of 60 counts as a full hour or minute.
        s.EndTime = clock.Now() + h / 24.0 + m / 1440.0 + sec / 86400.0;
        result.EndTimeSet = true;
        result.EndTimeLabelText = FormatDateTime(L"yyyy/mm/dd hh:nn:ss", s.EndTime);
    }

    if (input.NoInputChecked) {
        int h, m, sec;
        if (!ReadSpan(input.NoInputHourText, input.NoInputMinText, input.NoInputSecText, h, m, sec))
            return Refuse(result, kNoInputError);
        s.NoInputSeconds = h * 3600 + m * 60 + sec;
        result.NoInputSecondsSet = true;
    }

    int given = 0;
    for (int i = 0; i < 3; ++i) {
        s.ProcessName[i] = input.ProcessNameText[i].TrimLeft();
        if (!s.ProcessName[i].IsEmpty()) given |= 1 << i;
    }
    result.ProcessNamesSet = true;

    if (input.ProcessChecked || input.Mode == ModeTerminateProcess) {
        if (given == 0) return Refuse(result, kNoNameError);
        std::vector<SnapshotProcess> processes;
        // No snapshot: nothing can be shown to run, so every given name is reported missing.
        if (!probe.Snapshot(processes)) processes.clear();
        int running = 0;
        for (int i = 0; i < 3; ++i)
            if ((given & (1 << i)) && CountRunning(processes, s.ProcessName[i]) > 0) running |= 1 << i;
        const int missing = given & ~running;
        if (missing != 0) {
            std::vector<UnicodeString> names;
            for (int i = 0; i < 3; ++i)
                if (missing & (1 << i)) names.push_back(s.ProcessName[i]);
            UnicodeString text;
            if (names.size() == 1)
                text = Format(kMissingOne, {names[0]});
            else if (names.size() == 2)
                text = Format(kMissingTwo, {names[0], names[1]});
            else
                text = Format(kMissingThree, {names[0], names[1], names[2]});
            return Refuse(result, text);
        }
    }

    s.CheckTime = StrToIntDef(input.CheckTimeText, -1);
    s.IntervalTime = StrToIntDef(input.IntervalText, -1);
    s.PostponementTime = StrToIntDef(input.WaitSecText, -1);
    result.TimingSet = true;
    if (s.IntervalTime < 1) return Refuse(result, kIntervalError, WatchFocus::IntervalEdit);
    if (s.CheckTime < 200) return Refuse(result, kCheckTimeError, WatchFocus::CheckTimeEdit);
    if (s.PostponementTime < 10) return Refuse(result, kWaitError, WatchFocus::WaitSecEdit);
    // 64-bit: a large interval must not wrap into a refusal or a pass.
    if (static_cast<int64_t>(s.IntervalTime) * 1000 <= static_cast<int64_t>(s.CheckTime) + 500)
        return Refuse(result, kIntervalVsCheckError, WatchFocus::CheckTimeEdit);

    result.Accepted = true;
    return result;
}
