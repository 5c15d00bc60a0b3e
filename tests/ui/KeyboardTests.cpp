// The main window driven from the keyboard: Tab and Shift+Tab walk its controls in the
// order of its form file, the arrow keys move within the mode group.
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
    const Names forward{L"SetBtn",           L"ModeRGroup[0]",    L"TimeCBox",         L"HourEdit",
                        L"MinEdit",          L"SecEdit",          L"PCOpeTimeCBox",    L"PCOpeHourEdit",
                        L"PCOpeMinEdit",     L"PCOpeSecEdit",     L"ProcessCBox",      L"ProcessSlaveCBox",
                        L"ProcessNameEdit",  L"RefProcessBtn",    L"ProcessNameEdit2", L"RefProcessBtn2",
                        L"ProcessNameEdit3", L"RefProcessBtn3",   L"WaitSecEdit",      L"IntervalEdit",
                        L"CheckTimeEdit",    L"CloseBtn"};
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

}  // namespace
