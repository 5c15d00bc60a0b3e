// Entering and leaving with nested controls, focus changes and accelerator characters.
#include "TestForm.h"

#include <string>

using namespace uikit;

namespace {

// Shared by every recording control and filled in call order; SetUp and FocusAndLog clear it, so a
// test sees only the enters and exits since its last focus move.
std::vector<std::wstring> journal;

// A panel that writes down its enters, exits, focus-change notices and dialog characters.
class TRecPanel : public TTestPanel {
public:
    // Sets the name at construction so every journal entry carries it; Place gives bounds and a
    // parent later.
    explicit TRecPanel(TComponent* owner, const wchar_t* name) : TTestPanel(owner) { SetName(name); }
    // Records before calling the base, so this entry comes ahead of anything the base enter sets
    // off.
    void DoEnter() override {
        journal.push_back(L"enter " + Name().std());
        TTestPanel::DoEnter();
    }
    void DoExit() override {
        journal.push_back(L"exit " + Name().std());
        TTestPanel::DoExit();
    }
    void Dispatch(TMessage& m) override {
        // Keeps the control named in LParam for each focus notice, then lets the message go on to
        // the base like any other.
        if (m.Msg == CM_FOCUSCHANGED) FocusNotices.push_back(reinterpret_cast<TWinControl*>(m.LParam));
        // Only a dialog character equal to AcceptChar is claimed: it is counted, answered with
        // Result 1 and kept from the base; every other character goes on unanswered here.
        if (m.Msg == CM_DIALOGCHAR && static_cast<wchar_t>(m.WParam) == AcceptChar) {
            ++DialogChars;
            m.Result = 1;
            return;
        }
        TTestPanel::Dispatch(m);
    }
    std::vector<TWinControl*> FocusNotices;
    wchar_t AcceptChar = 0;
    int DialogChars = 0;
};

class TRecEdit : public TTestEdit {
public:
    explicit TRecEdit(TComponent* owner, const wchar_t* name) : TTestEdit(owner) { SetName(name); }
    void DoEnter() override {
        journal.push_back(L"enter " + Name().std());
        TTestEdit::DoEnter();
    }
    void DoExit() override {
        journal.push_back(L"exit " + Name().std());
        TTestEdit::DoExit();
    }
};

// A compound control that hands the focus to its inner edit as it is entered.
class TCompound : public TRecPanel {
public:
    // Inner is owned by the same owner as the compound, so deleting the form frees it, but its
    // parent is the compound, so its bounds are inside the compound.
    explicit TCompound(TComponent* owner) : TRecPanel(owner, L"Compound"), inner(new TRecEdit(owner, L"Inner")) {
        inner->SetBounds(2, 2, 60, 21);
        inner->SetParent(this);
    }
    void DoEnter() override {
        // Base first, so "enter Compound" is logged before the focus move inside this enter logs
        // "enter Inner".
        TRecPanel::DoEnter();
        inner->SetFocus();
    }
    TRecEdit* inner;
};

struct FocusOrderTest : ::testing::Test {
    void SetUp() override {
        journal.clear();
        form = new TTestForm(nullptr);
        // Outer, Other and Compound are children of the form, Middle sits in Outer and EditA in
        // Middle, giving the three-level path the first test walks; the form owns all of them.
        outer = Place(new TRecPanel(form, L"Outer"), form, 10, 130, 120, 60);
        middle = Place(new TRecPanel(form, L"Middle"), outer, 2, 2, 110, 50);
        editA = Place(new TRecEdit(form, L"EditA"), middle, 2, 2, 80, 21);
        other = Place(new TRecPanel(form, L"Other"), form, 140, 130, 80, 60);
        editB = Place(new TRecEdit(form, L"EditB"), other, 2, 2, 60, 21);
        compound = Place(new TCompound(form), form, 230, 130, 66, 30);
        // Shown and pumped so the windows exist, are visible and have handled their pending
        // messages before a test moves the focus.
        form->Show();
        Pump();
    }
    void TearDown() override {
        delete form;
        // Drains messages left for the destroyed windows so they do not reach the next test.
        Pump();
    }
    template <class T>
    static T* Place(T* c, TWinControl* parent, int x, int y, int w, int h) {
        c->SetBounds(x, y, w, h);
        c->SetParent(parent);
        return c;
    }
    std::vector<std::wstring> FocusAndLog(TWinControl* c) {
        journal.clear();
        c->SetFocus();
        // Pumping lets queued enter and exit notices arrive before the journal is copied out.
        Pump();
        return journal;
    }
    TTestForm* form = nullptr;
    TRecPanel *outer = nullptr, *middle = nullptr, *other = nullptr;
    TRecEdit *editA = nullptr, *editB = nullptr;
    TCompound* compound = nullptr;
};

using Log = std::vector<std::wstring>;

TEST_F(FocusOrderTest, OnlyControlsThatLoseTheFocusAreExitedAndTheNewPathIsEntered) {
    FocusAndLog(editA);
    ASSERT_EQ(GetFocus(), editA->WindowHandle());

    // EditA to EditB meet only at the form: exits run innermost first (EditA, Middle, Outer),
    // enters outermost first (Other, EditB).
    EXPECT_EQ(FocusAndLog(editB), (Log{L"exit EditA", L"exit Middle", L"exit Outer", L"enter Other", L"enter EditB"}));
    // Within one parent only the edit changes hands.
    EXPECT_EQ(FocusAndLog(other), (Log{L"exit EditB"}));
    // Other stays on the focus path, so going down to its edit enters only EditB.
    EXPECT_EQ(FocusAndLog(editB), (Log{L"enter EditB"}));
    // Into a compound control that focuses its own edit: the compound is not exited.
    EXPECT_EQ(FocusAndLog(compound), (Log{L"exit EditB", L"exit Other", L"enter Compound", L"enter Inner"}));
    EXPECT_EQ(GetFocus(), compound->inner->WindowHandle());
    EXPECT_EQ(form->ActiveControl(), compound->inner);
    EXPECT_EQ(FocusAndLog(editA),
              (Log{L"exit Inner", L"exit Compound", L"enter Outer", L"enter Middle", L"enter EditA"}));
}

TEST_F(FocusOrderTest, FocusChangesReachNestedControls) {
    FocusAndLog(editB);
    // Middle is neither left nor entered by this move, yet its notice list still gets the new
    // focus, the same control Other records.
    ASSERT_FALSE(middle->FocusNotices.empty());
    EXPECT_EQ(middle->FocusNotices.back(), editB);
    EXPECT_EQ(other->FocusNotices.back(), editB);
}

TEST_F(FocusOrderTest, PlainCharactersReachControlsAsDialogCharsWhenTheFocusDoesNotTakeThem) {
    // The button ignores characters, so 'k' posted to it goes out as a dialog character and Middle
    // claims it although the focus is in another part of the form.
    middle->AcceptChar = L'k';
    form->OkBtn->SetFocus();  // a push button takes no characters
    Pump();
    PostMessageW(form->OkBtn->WindowHandle(), WM_CHAR, L'k', 1);
    Pump();
    EXPECT_EQ(middle->DialogChars, 1);
    // No control accepts 'x', so the count stays at 1.
    PostMessageW(form->OkBtn->WindowHandle(), WM_CHAR, L'x', 1);  // nobody's accelerator
    Pump();
    EXPECT_EQ(middle->DialogChars, 1);

    // An edit takes its characters itself.
    editA->SetFocus();
    Pump();
    PostMessageW(editA->WindowHandle(), WM_CHAR, L'k', 1);
    Pump();
    EXPECT_EQ(middle->DialogChars, 1);
    // The edit used the 'k' as typed text, so no dialog character was sent and Middle's count is
    // still 1.
    EXPECT_EQ(editA->Text(), L"k");
}

TEST_F(FocusOrderTest, EnabledChangeReachesTheControl) {
    struct TRec : TRecPanel {
        using TRecPanel::TRecPanel;
        void Dispatch(TMessage& m) override {
            // Counts before passing the message on, so the base still handles it.
            if (m.Msg == CM_ENABLEDCHANGED) ++changes;
            TRecPanel::Dispatch(m);
        }
        int changes = 0;
    };
    auto* p = Place(new TRec(form, L"Rec"), form, 0, 0, 10, 10);
    p->SetEnabled(false);
    // Setting the state it already has brings no notice, so three calls give two changes.
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_EQ(p->changes, 2);
    EXPECT_TRUE(IsWindowEnabled(p->WindowHandle()));
}

}  // namespace
