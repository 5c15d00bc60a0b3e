#include "Countdown.h"

#include "SysUtils.h"

UnicodeString CountdownActionText(int mode) {
    switch (mode) {
    case 0: return L"シャットダウンを実行";
    case 1: return L"再起動を実行";
    case 2: return L"サスペンドを実行";
    case 3: return L"休止状態に移行";
    case 4: return L"指定プロセスを終了";
    default: return L"シャットダウン・シミュレーションを実行";
    }
}

void CountdownModel::Start(int mode, uint32_t startTick) {
    actionText_ = CountdownActionText(mode);
    startTick_ = startTick;
}

CountdownStep CountdownModel::Step(uint32_t nowTick) const { return StepElapsed(nowTick - startTick_); }

CountdownStep CountdownModel::StepElapsed(uint32_t elapsedMs) const {
    const uint32_t remaining = elapsedMs > DeadlineMs ? 0 : DeadlineMs - elapsedMs;
    CountdownStep step;
    step.SecondsLeft = static_cast<int>(remaining / 1000);
    step.LabelText = Format(L"%d秒後に%sします", {step.SecondsLeft, actionText_});
    step.Close = remaining <= 999;
    return step;
}
