#include "Clipbrd.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "UiKit.h"

#include <memory>
#include <string>

using namespace uikit;

TEST(Clipboard, TextRoundTripsThroughTheSystemClipboard) {
    ASSERT_EQ(Clipboard(), Clipboard());
    const UnicodeString text = L"12\r\nabc 日本語";
    Clipboard()->SetAsText(text);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), text);
    // Other programs read it through the system as usual.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), text.std());
    GlobalUnlock(data);
    CloseClipboard();

    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), UnicodeString());
    Clipboard()->SetAsText(UnicodeString());
    EXPECT_EQ(Clipboard()->AsText(), UnicodeString());
}

TEST(Timer, MayBeFreedFromItsOwnTick) {
    TComponent owner(nullptr);
    const int windowsBefore = UtilityWindowCount();
    auto* timer = new TTimer(&owner);
    timer->SetInterval(10);
    int ticks = 0;
    std::string after;
    // The handler goes on using what it captured after the timer is gone.
    const std::string note(200, 'x');
    timer->OnTimer = [&ticks, &after, note, &timer](TObject* sender) {
        ++ticks;
        EXPECT_EQ(sender, timer);
        delete timer;
        timer = nullptr;
        after = note;
    };
    EXPECT_EQ(UtilityWindowCount(), windowsBefore + 1);
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(after, note);
    EXPECT_EQ(owner.ComponentCount(), 0);
    // No tick after the last one, and the timer's window goes once the tick is over.
    Sleep(50);
    Pump();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(PumpUntil([&] { return UtilityWindowCount() == windowsBefore; }));
}

TEST(Timer, ReadFromAFormFileRunsWithTheSettingsRead) {
    RegisterStandardClasses();
    const int windowsBefore = UtilityWindowCount();
    TForm form(nullptr);
    form.ReadFormText(R"(object Form1: TForm
  object Stopped: TTimer
    Enabled = False
  end
  object Ticking: TTimer
    Interval = 10
  end
end
)");
    auto* stopped = static_cast<TTimer*>(form.FindComponent(L"Stopped"));
    auto* ticking = static_cast<TTimer*>(form.FindComponent(L"Ticking"));
    ASSERT_NE(stopped, nullptr);
    ASSERT_NE(ticking, nullptr);
    // Only the running timer has a window.
    EXPECT_FALSE(stopped->Running());
    EXPECT_TRUE(ticking->Running());
    EXPECT_EQ(UtilityWindowCount(), windowsBefore + 1);
    int ticks = 0, stoppedTicks = 0;
    ticking->OnTimer = [&](TObject*) { ++ticks; };
    stopped->OnTimer = [&](TObject*) { ++stoppedTicks; };
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }));
    EXPECT_EQ(stoppedTicks, 0);

    stopped->SetInterval(10);
    stopped->SetEnabled(true);
    EXPECT_TRUE(stopped->Running());
    EXPECT_EQ(UtilityWindowCount(), windowsBefore + 2);
    EXPECT_TRUE(PumpUntil([&] { return stoppedTicks > 0; }));
}

namespace {

// A component that makes a timer of its own in code, owned by the form that reads it.
class TTimerMaker : public TComponent {
    VCL_CLASS(TTimerMaker, TComponent)
public:
    explicit TTimerMaker(TComponent* owner) : TComponent(owner), Made(new TTimer(owner)) {
        Made->SetInterval(10);
    }
    TTimer* Made;
};

}  // namespace

const TClassInfo& TTimerMaker::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TTimerMaker, TComponent>(L"TTimerMaker", {});
    return info;
}

// Only what the file makes waits for its values; a timer made in code meanwhile runs.
TEST(Timer, MadeInCodeWhileAFormIsReadRunsAtOnce) {
    RegisterClass(TTimerMaker::StaticClassInfo());
    TForm form(nullptr);
    form.ReadFormText("object Form1: TForm\n  object Maker: TTimerMaker\n  end\nend\n");
    auto* maker = static_cast<TTimerMaker*>(form.FindComponent(L"Maker"));
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->Made->Running());
    int ticks = 0;
    maker->Made->OnTimer = [&](TObject*) { ++ticks; };
    EXPECT_TRUE(PumpUntil([&] { return ticks > 0; }));
}

namespace {

// A component that makes timers in code and sets nothing on them: one it owns, one its
// owner owns. Whether they run is noted in the constructor, where they are made.
class TQuietTimerMaker : public TComponent {
    VCL_CLASS(TQuietTimerMaker, TComponent)
public:
    explicit TQuietTimerMaker(TComponent* owner)
        : TComponent(owner), Own(new TTimer(this)), Owners(new TTimer(owner)) {
        RanAtOnce = Own->Running() && Owners->Running();
    }
    TTimer* Own;
    TTimer* Owners;
    bool RanAtOnce = false;
};

}  // namespace

const TClassInfo& TQuietTimerMaker::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TQuietTimerMaker, TComponent>(L"TQuietTimerMaker", {});
    return info;
}

// Being made by the file is the maker's alone: its timers are made in code and start
// with their defaults, before and after the file is read, with no setter to start them.
TEST(Timer, MadeInTheConstructorOfAComponentTheFileMakesIsNotFromTheFile) {
    RegisterClass(TQuietTimerMaker::StaticClassInfo());
    TForm form(nullptr);
    form.ReadFormText("object Form1: TForm\n  object Maker: TQuietTimerMaker\n  end\nend\n");
    auto* maker = static_cast<TQuietTimerMaker*>(form.FindComponent(L"Maker"));
    ASSERT_NE(maker, nullptr);
    EXPECT_TRUE(maker->MadeByReader());
    EXPECT_TRUE(maker->RanAtOnce);
    for (TTimer* timer : {maker->Own, maker->Owners}) {
        EXPECT_FALSE(timer->MadeByReader());
        EXPECT_TRUE(timer->Running());
    }
}

TEST(Timer, FreedOutsideItsTickStopsAtOnce) {
    const int windowsBefore = UtilityWindowCount();
    int ticks = 0;
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetInterval(10);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    ASSERT_TRUE(PumpUntil([&] { return ticks > 0; }));
    timer.reset();
    EXPECT_EQ(UtilityWindowCount(), windowsBefore);
    const int seen = ticks;
    Sleep(50);
    Pump();
    EXPECT_EQ(ticks, seen);
}
