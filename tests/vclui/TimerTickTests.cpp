// A timer freed in its own tick whose handler goes on pumping messages.
#include "ExtCtrls.h"
#include "UiKit.h"

#include <memory>
#include <vector>

using namespace uikit;

namespace {

TEST(TimerTick, HandlerMayFreeTheTimerAndThenPumpMessages) {
    const int windowsBefore = UtilityWindowCount();
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(10);
    int ticks = 0;
    bool windowGoneInTick = false;
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        delete timer;
        timer = nullptr;
        // A drop-down menu or a detached click handler pumps here: the timer's window,
        // and the procedure now running, go before the tick returns.
        windowGoneInTick = PumpUntil([&] { return UtilityWindowCount() == windowsBefore; });
        // Whatever the freed procedure held is handed out again.
        std::vector<std::unique_ptr<char[]>> churn;
        for (int i = 0; i < 256; ++i) churn.emplace_back(new char[64]()), std::fill_n(churn.back().get(), 64, '\xEE');
    };
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
    EXPECT_TRUE(windowGoneInTick);
    Sleep(40);
    Pump();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(UtilityWindowCount(), windowsBefore);
}

}  // namespace
