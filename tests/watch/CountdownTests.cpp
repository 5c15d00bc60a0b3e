/*
 * Checks the countdown shown before a watch action: the action wording for each mode and
 * CountdownModel's seconds left, label and close flag for given tick counts. Start takes the mode
 * and a start tick; Step takes a current tick, while StepElapsed takes milliseconds already
 * elapsed.
 */
#include "Countdown.h"

#include <gtest/gtest.h>

namespace {

TEST(CountdownActionTextTest, WordingByMode) {
    const std::pair<int, const wchar_t*> table[] = {
        {0, L"シャットダウンを実行"},
        {1, L"再起動を実行"},
        {2, L"サスペンドを実行"},
        {3, L"休止状態に移行"},
        {4, L"指定プロセスを終了"},
        {5, L"シャットダウン・シミュレーションを実行"},
        {-1, L"シャットダウン・シミュレーションを実行"},
        {7, L"シャットダウン・シミュレーションを実行"},
    };
    // Any mode outside 0 to 4 gets the same wording as 5.
    for (const auto& [mode, text] : table) EXPECT_EQ(CountdownActionText(mode).std(), text) << mode;
}

struct StepCase {
    uint32_t elapsed;
    int seconds;
    bool close;
};

class CountdownStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(CountdownStepTest, SecondsShownAndClosing) {
    CountdownModel model;
    model.Start(0, 1000);
    const CountdownStep step = model.StepElapsed(GetParam().elapsed);
    EXPECT_EQ(step.SecondsLeft, GetParam().seconds);
    EXPECT_EQ(step.Close, GetParam().close);
}

// Ten seconds in all: 1001 ms has begun the second second, giving 10 - 2 = 8. Close turns true
// only once 9000 ms is passed, and values past the deadline stay at 0 instead of going negative.
INSTANTIATE_TEST_SUITE_P(Table, CountdownStepTest,
                         ::testing::Values(StepCase{250, 9, false}, StepCase{999, 9, false},
                                           StepCase{1000, 9, false}, StepCase{1001, 8, false},
                                           StepCase{9000, 1, false}, StepCase{9001, 0, true},
                                           StepCase{9250, 0, true}, StepCase{10000, 0, true},
                                           // a late tick past the deadline
                                           StepCase{10001, 0, true}, StepCase{600000, 0, true},
                                           StepCase{0xFFFFFFFFu, 0, true}));

TEST(CountdownModelTest, LabelNamesSecondsAndAction) {
    CountdownModel model;
    model.Start(0, 5000);
    EXPECT_EQ(model.Step(5250).LabelText.std(), L"9秒後にシャットダウンを実行します");
    model.Start(-1, 0);
    const CountdownStep last = model.Step(12000);
    EXPECT_EQ(last.LabelText.std(), L"0秒後にシャットダウン・シミュレーションを実行します");
    EXPECT_TRUE(last.Close);
}

TEST(CountdownModelTest, ElapsedTimeWrapsWithTheTickCount) {
    CountdownModel model;
    model.Start(1, 0xFFFFFF00u);
    // Elapsed is 0x100 - 0xFFFFFF00 in 32-bit unsigned arithmetic, 0x200 = 512 ms, so a wrapped
    // tick count still shows 9.
    const CountdownStep step = model.Step(0x100);  // 512 ms later
    EXPECT_EQ(step.SecondsLeft, 9);
    EXPECT_FALSE(step.Close);
    EXPECT_EQ(step.LabelText.std(), L"9秒後に再起動を実行します");
}

}  // namespace
