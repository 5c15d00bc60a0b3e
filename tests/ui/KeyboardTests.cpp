// The main window driven from the keyboard: Tab and Shift+Tab walk its controls in the
// order of its form file, the arrow keys move within the mode group, and the tab strip's
// keys switch the slots as a click on a tab does.
#include "AppFixture.h"

#include "ExtCtrls.h"
#include "KeyInput.h"

namespace {

class MainWindowKeys : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        StartProgram();
        SetForegroundWindow(MainHandle());
        Pump();
    }

    // The focused control by name; a button of a radio group by the group and its index.
    static std::wstring FocusName() {
        TWinControl* c = keyinput::FocusedControl();
        if (!c) return L"(none)";
        if (auto* b = dynamic_cast<TGroupButton*>(c))
            return b->Parent()->Name().std() + L"[" + std::to_wstring(b->Index()) + L"]";
        return c->Name().std();
    }

    static std::vector<std::wstring> Walk(bool backward) { return keyinput::TabWalk(backward, FocusName); }
};

using Names = std::vector<std::wstring>;

TEST_F(MainWindowKeys, TabWalksTheControlsInTheOrderOfTheFormFileBothWays) {
    MainForm->CloseBtn->SetFocus();
    Pump();
    ASSERT_EQ(FocusName(), L"CloseBtn");
    const Names forward{L"SetBtn",           L"TabControl",       L"ModeRGroup[0]",    L"TimeCBox",
                        L"HourEdit",         L"MinEdit",          L"SecEdit",          L"PCOpeTimeCBox",
                        L"PCOpeHourEdit",    L"PCOpeMinEdit",     L"PCOpeSecEdit",     L"ProcessCBox",
                        L"ProcessSlaveCBox", L"ProcessNameEdit",  L"RefProcessBtn",    L"ProcessNameEdit2",
                        L"RefProcessBtn2",   L"ProcessNameEdit3", L"RefProcessBtn3",   L"WaitSecEdit",
                        L"IntervalEdit",     L"CheckTimeEdit",    L"CloseBtn"};
    EXPECT_EQ(Walk(false), forward);
    Names backward(forward.rbegin() + 1, forward.rend());
    backward.push_back(L"CloseBtn");
    EXPECT_EQ(Walk(true), backward);
}

TEST_F(MainWindowKeys, ArrowsMoveWithinTheModeGroupAndCheckTheButtonTheyReach) {
    MainForm->ModeRGroup->SetItemIndex(0);
    MainForm->ModeRGroup->Buttons(0)->SetFocus();
    Pump();
    ASSERT_EQ(FocusName(), L"ModeRGroup[0]");
    keyinput::Press(VK_DOWN);
    EXPECT_EQ(FocusName(), L"ModeRGroup[1]");
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 1);
    keyinput::Press(VK_RIGHT);
    EXPECT_EQ(FocusName(), L"ModeRGroup[2]");
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 2);
    keyinput::Press(VK_UP);
    keyinput::Press(VK_LEFT);
    EXPECT_EQ(FocusName(), L"ModeRGroup[0]");
    EXPECT_EQ(MainForm->ModeRGroup->ItemIndex(), 0);
    keyinput::Press(VK_UP);
    EXPECT_EQ(FocusName(), L"ModeRGroup[5]");
    keyinput::Press(VK_DOWN);
    EXPECT_EQ(FocusName(), L"ModeRGroup[0]");
}

TEST_F(MainWindowKeys, TabFromTheRunButtonReachesTheTabStripAlsoPastTheStopButton) {
    for (bool stopShown : {false, true}) {
        SCOPED_TRACE(stopShown ? "監視中止 shown" : "監視中止 hidden");
        MainForm->CheckStopBtn->SetVisible(stopShown);
        MainForm->SetBtn->SetFocus();
        Pump();
        Names want{L"TabControl"};
        if (stopShown) want.insert(want.begin(), L"CheckStopBtn");
        Names got;
        for (size_t i = 0; i < want.size(); ++i) {
            keyinput::Press(VK_TAB);
            got.push_back(FocusName());
        }
        EXPECT_EQ(got, want);
    }
}

// Each slot stored with its own process name, so the edit tells which slot is shown.
class MainWindowSlotKeys : public MainWindowKeys {
protected:
    void SetUp() override {
        MainWindowKeys::SetUp();
        for (int i = 0; i < 5; ++i) SettingStore.Slots[i].ProcessName[0] = L"slot" + std::to_wstring(i) + L".exe";
        MainForm->ShowSetting();
    }
    static std::wstring Shown() { return MainForm->ProcessNameEdit->Text().std(); }
    static std::wstring NameOf(int slot) { return L"slot" + std::to_wstring(slot) + L".exe"; }
};

// Right on the strip, Ctrl+Tab and Ctrl+Shift+Tab from the strip, a control on it or a
// button below it: the slot switches, wrapping at the ends for Ctrl+Tab, its settings are
// shown and the focus stays where it was.
TEST_F(MainWindowSlotKeys, KeysOnTheTabStripSwitchSlots) {
    struct Step {
        const char* Name;
        TWinControl* From;
        WORD Key;
        bool Ctrl, Shift;
        int Slot;
    };
    const Step steps[] = {
        {"Right on the strip", MainForm->TabControl, VK_RIGHT, false, false, 1},
        {"Ctrl+Tab from an edit", MainForm->HourEdit, VK_TAB, true, false, 2},
        {"Ctrl+Shift+Tab from the strip", MainForm->TabControl, VK_TAB, true, true, 1},
        {"Left on the strip", MainForm->TabControl, VK_LEFT, false, false, 0},
        {"Ctrl+Shift+Tab wraps to the last", MainForm->ProcessNameEdit, VK_TAB, true, true, 4},
        {"Ctrl+Tab wraps to the first", MainForm->ModeRGroup->Buttons(0), VK_TAB, true, false, 0},
        {"Ctrl+Tab from 実行", MainForm->SetBtn, VK_TAB, true, false, 1},
        {"Ctrl+Shift+Tab from 終了", MainForm->CloseBtn, VK_TAB, true, true, 0},
        {"Ctrl+Shift+Tab from 監視中止 wraps to the last", MainForm->CheckStopBtn, VK_TAB, true, true, 4},
        {"Ctrl+Tab from 監視中止 wraps to the first", MainForm->CheckStopBtn, VK_TAB, true, false, 0},
    };
    MainForm->CheckStopBtn->SetVisible(true);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.Name);
        s.From->SetFocus();
        Pump();
        keyinput::Press(s.Key, s.Shift, s.Ctrl);
        EXPECT_EQ(MainForm->TabControl->TabIndex(), s.Slot);
        EXPECT_EQ(SettingStore.Index, s.Slot);
        EXPECT_EQ(Shown(), NameOf(s.Slot));
        EXPECT_EQ(keyinput::FocusedControl(), s.From);
    }
    EXPECT_TRUE(errors.empty());
}

// Ctrl+Tab from a countdown edit to a slot whose countdown is off greys that edit; the
// focus goes to the tab strip, so the keyboard still has somewhere to go.
TEST_F(MainWindowSlotKeys, AFocusedControlTheSwitchDisablesHandsTheFocusToTheStrip) {
    SettingStore.Slots[0].TimeCheck = true;
    SettingStore.Slots[1].TimeCheck = false;
    MainForm->ShowSetting();
    ASSERT_TRUE(MainForm->HourEdit->Enabled());
    MainForm->HourEdit->SetFocus();
    Pump();
    keyinput::CtrlPress(VK_TAB);
    ASSERT_EQ(MainForm->TabControl->TabIndex(), 1);
    EXPECT_FALSE(MainForm->HourEdit->Enabled());
    EXPECT_EQ(FocusName(), L"TabControl");
    keyinput::Press(VK_RIGHT);
    EXPECT_EQ(MainForm->TabControl->TabIndex(), 2);
}

// The slot being left is stored by a key switch as by a click.
TEST_F(MainWindowSlotKeys, AKeySwitchStoresTheSlotBeingLeft) {
    MainForm->ProcessNameEdit->SetText(L"typed.exe");
    MainForm->ProcessNameEdit->SetFocus();
    Pump();
    keyinput::CtrlPress(VK_TAB);
    EXPECT_EQ(SettingStore.Slots[0].ProcessName[0], L"typed.exe");
    keyinput::CtrlPress(VK_TAB, true);
    EXPECT_EQ(Shown(), L"typed.exe");
}

// A switch that the changing handler refuses is refused by key as by a click.
TEST_F(MainWindowSlotKeys, ARefusedSwitchIsRefusedByKeyAsByClick) {
    int asked = 0;
    MainForm->TabControl->OnChanging = [&](TObject*, bool& allow) {
        ++asked;
        allow = false;
    };
    const std::pair<const char*, std::function<void()>> inputs[] = {
        {"click", [this] { PickTab(2); }},
        {"Right", [] {
             MainForm->TabControl->SetFocus();
             keyinput::Press(VK_RIGHT);
         }},
        {"Ctrl+Tab", [] {
             MainForm->HourEdit->SetFocus();
             keyinput::CtrlPress(VK_TAB);
         }},
    };
    for (const auto& [name, input] : inputs) {
        SCOPED_TRACE(name);
        asked = 0;
        input();
        Pump();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(MainForm->TabControl->TabIndex(), 0);
        EXPECT_EQ(SettingStore.Index, 0);
        EXPECT_EQ(Shown(), NameOf(0));
    }
}

}  // namespace
