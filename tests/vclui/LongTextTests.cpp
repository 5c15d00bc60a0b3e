// Text longer than a title may be: only a top-level window shows the start of it; a child
// control's window holds the whole.
#include "ControlsKit.h"

#include <functional>
#include <string>

using namespace ctlkit;

namespace {

std::wstring TextOfWindow(HWND h) {
    const int length = GetWindowTextLengthW(h);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), length + 1)));
    return text;
}

// 40,000 characters in 500 numbered lines, so that a cut or a shift shows. (Lines keep
// Wine's edit control quick: it lays out one line of 40,000 characters for minutes.)
std::wstring LongText() {
    std::wstring text;
    for (int line = 0; line < 500; ++line) {
        std::wstring number = std::to_wstring(line);
        text += number + std::wstring(78 - number.size(), L'x') + L"\r\n";
    }
    return text;
}

struct LongTextCase {
    const char* name;
    std::function<TWinControl*(HostForm&)> make;
    // Gives the control the text: before its window is made, while it is shown, or
    // before a new window of it is made.
    std::function<void(HostForm&, TWinControl*, const UnicodeString&)> give;
};

TWinControl* NewMemo(HostForm& host) { return host.Make<TMemo>(8, 8, 300, 200); }
TWinControl* NewPanel(HostForm& host) { return host.Make<TPanel>(8, 220, 300, 100); }

void GiveBeforeTheWindow(HostForm& host, TWinControl* c, const UnicodeString& text) {
    c->SetText(text);
    host.ShowForm();
}
void GiveWhileShown(HostForm& host, TWinControl* c, const UnicodeString& text) {
    host.ShowForm();
    c->SetText(text);
}
void GiveAndRecreate(HostForm& host, TWinControl* c, const UnicodeString& text) {
    host.ShowForm();
    c->SetText(text);
    c->RecreateWnd();
    Pump();
}

const LongTextCase kLongTextCases[] = {
    {"MemoGivenItBeforeItsWindow", NewMemo, GiveBeforeTheWindow},
    {"MemoGivenItWhileShown", NewMemo, GiveWhileShown},
    {"MemoGivenItAndRecreated", NewMemo, GiveAndRecreate},
    {"PanelGivenItWhileShown", NewPanel, GiveWhileShown},
};

class LongChildText : public HostForm, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongChildText, TheChildsWindowHoldsTheWholeText) {
    const LongTextCase& c = GetParam();
    const std::wstring text = LongText();
    TWinControl* control = c.make(*this);
    c.give(*this, control, text);
    ASSERT_TRUE(control->HandleAllocated());
    EXPECT_EQ(GetWindowTextLengthW(control->WindowHandle()), 40000);
    EXPECT_TRUE(TextOfWindow(control->WindowHandle()) == text);
    EXPECT_TRUE(control->GetText() == UnicodeString(text));
}

INSTANTIATE_TEST_SUITE_P(Controls, LongChildText, ::testing::ValuesIn(kLongTextCases),
                         [](const ::testing::TestParamInfo<LongTextCase>& info) { return info.param.name; });

}  // namespace
