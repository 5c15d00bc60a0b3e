// Message boxes with the system box replaced by a recorder; version class; glass helper.
#include "SettingsPrint.h"
#include "WinUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

class RecordingBoxes : public IMessageBoxes {
public:
    struct Call {
        bool Wide = false;
        bool Check = false;
        HWND Owner = nullptr;
        std::wstring Text, Caption;  // narrow calls: bytes widened one by one (ASCII tests)
        std::string TextA, CaptionA;
        UINT Style = 0;
        int DefaultResult = 0;
        std::wstring RegistryValue;
    };
    std::vector<Call> Calls;
    int Result = IDOK;

    RecordingBoxes() { previous_ = SetMessageBoxes(this); }
    ~RecordingBoxes() override { SetMessageBoxes(previous_); }

    int ShowW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) override {
        Call c;
        c.Wide = true;
        c.Owner = owner;
        c.Text = text;
        c.Caption = caption;
        c.Style = style;
        Calls.push_back(c);
        return Result;
    }
    int ShowA(HWND owner, const char* text, const char* caption, UINT style) override {
        Call c;
        c.Owner = owner;
        c.TextA = text;
        c.CaptionA = caption;
        c.Style = style;
        Calls.push_back(c);
        return Result;
    }
    int ShowCheck(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style, int defaultResult,
                  const wchar_t* registryValue) override {
        Call c;
        c.Wide = true;
        c.Check = true;
        c.Owner = owner;
        c.Text = text;
        c.Caption = caption;
        c.Style = style;
        c.DefaultResult = defaultResult;
        c.RegistryValue = registryValue;
        Calls.push_back(c);
        return Result;
    }

    const Call& Last() const { return Calls.back(); }

private:
    IMessageBoxes* previous_;
};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageCaption(L"Dusklatch"); }
    void TearDown() override { SetMessageCaption(L""); }
    RecordingBoxes boxes;
};

const HWND kOwner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));

TEST_F(MessageBoxTest, YesNoAnswersMapToTrueForEverythingButYes) {
    struct Case {
        int Box;
        bool YesNo;
        int YesNoCancel;
    };
    const Case cases[] = {
        {IDYES, false, 0}, {IDNO, true, 1}, {IDCANCEL, true, 2}, {0, true, 1}, {IDOK, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Box);
        boxes.Result = c.Box;
        EXPECT_EQ(AskYesNo(kOwner, L"q"), c.YesNo);
        EXPECT_EQ(AskYesNoA(kOwner, "q"), c.YesNo);
        EXPECT_EQ(AskYesNoWarning(kOwner, L"q"), c.YesNo);
        EXPECT_EQ(AskYesNoWarningA(kOwner, "q"), c.YesNo);
        EXPECT_EQ(AskYesNoCancel(kOwner, L"q"), c.YesNoCancel);
        EXPECT_EQ(AskYesNoCancelA(kOwner, "q"), c.YesNoCancel);
    }
}

TEST_F(MessageBoxTest, PlainBoxesReturnTheSystemResult) {
    for (int result : {IDOK, 0, IDCANCEL}) {
        boxes.Result = result;
        EXPECT_EQ(ErrorMessage(kOwner, L"e"), result);
        EXPECT_EQ(WarningMessageA(kOwner, "w"), result);
        EXPECT_EQ(InfoMessage(kOwner, L"i"), result);
    }
}

TEST_F(MessageBoxTest, StylesOwnerCaptionAndWhichSystemBox) {
    struct Case {
        const char* Name;
        std::function<void()> Show;
        UINT Style;
        bool Wide;
    };
    const Case cases[] = {
        {"ErrorMessage", [] { ErrorMessage(kOwner, L"t"); }, 0x10, true},
        {"ErrorMessageA", [] { ErrorMessageA(kOwner, "t"); }, 0x10, false},
        {"WarningMessage", [] { WarningMessage(kOwner, L"t"); }, 0x30, true},
        {"WarningMessageA", [] { WarningMessageA(kOwner, "t"); }, 0x30, false},
        {"InfoMessage", [] { InfoMessage(kOwner, L"t"); }, 0x40, true},
        {"InfoMessageA", [] { InfoMessageA(kOwner, "t"); }, 0x40, false},
        {"AskYesNo", [] { AskYesNo(kOwner, L"t"); }, 0x44, true},
        {"AskYesNoA", [] { AskYesNoA(kOwner, "t"); }, 0x44, false},
        {"AskYesNoWarning", [] { AskYesNoWarning(kOwner, L"t"); }, 0x34, true},
        {"AskYesNoWarningA", [] { AskYesNoWarningA(kOwner, "t"); }, 0x34, false},
        {"AskYesNoCancel", [] { AskYesNoCancel(kOwner, L"t"); }, 0x43, true},
        {"AskYesNoCancelA", [] { AskYesNoCancelA(kOwner, "t"); }, 0x43, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        boxes.Calls.clear();
        c.Show();
        ASSERT_EQ(boxes.Calls.size(), 1u);
        const auto& call = boxes.Last();
        EXPECT_EQ(call.Style, c.Style);
        EXPECT_EQ(call.Wide, c.Wide);
        EXPECT_EQ(call.Owner, kOwner);
        if (c.Wide) {
            EXPECT_EQ(call.Caption, L"Dusklatch");
            EXPECT_EQ(call.Text, L"t");
        } else {
            EXPECT_EQ(call.CaptionA, "Dusklatch");
            EXPECT_EQ(call.TextA, "t");
        }
    }
}

TEST_F(MessageBoxTest, CaptionSettersFillBothBuffers) {
    EXPECT_STREQ(MessageCaption, L"Dusklatch");
    EXPECT_STREQ(MessageCaptionA, "Dusklatch");
    SetMessageCaptionA("Other");
    EXPECT_STREQ(MessageCaption, L"Other");
    EXPECT_STREQ(MessageCaptionA, "Other");
    SetMessageCaption(L"");
    EXPECT_STREQ(MessageCaption, L"");
    EXPECT_STREQ(MessageCaptionA, "");
}

TEST_F(MessageBoxTest, LongCaptionsAreCutTo63InBothBuffers) {
    std::wstring longWide(100, L'W');
    SetMessageCaption(longWide.c_str());
    EXPECT_EQ(std::wstring(MessageCaption), std::wstring(63, L'W'));
    EXPECT_EQ(std::string(MessageCaptionA), std::string(63, 'W'));

    std::string longNarrow(100, 'n');
    SetMessageCaptionA(longNarrow.c_str());
    EXPECT_EQ(std::string(MessageCaptionA), std::string(63, 'n'));
    EXPECT_EQ(std::wstring(MessageCaption), std::wstring(63, L'n'));

    // A surrogate pair across the limit is dropped whole.
    std::wstring pairs = std::wstring(62, L'a') + L"\U0001F600" + L"b";
    SetMessageCaption(pairs.c_str());
    EXPECT_EQ(std::wstring(MessageCaption), std::wstring(62, L'a'));
    EXPECT_EQ(std::strlen(MessageCaptionA), 62u);
}

TEST_F(MessageBoxTest, TextsBeyondTheBufferAreCutAndTerminated) {
    std::wstring longArg(2000, L'x');
    ErrorMessage(kOwner, L"[%s]", longArg);
    EXPECT_EQ(boxes.Last().Text, L"[" + std::wstring(510, L'x'));

    std::string longArgA(2000, 'y');
    ErrorMessageA(kOwner, "[%s]", longArgA);
    EXPECT_EQ(boxes.Last().TextA, "[" + std::string(510, 'y'));

    // A long format of the program's own is cut the same way.
    std::wstring longFormat(600, L'f');
    InfoMessage(kOwner, UnicodeString(longFormat));
    EXPECT_EQ(boxes.Last().Text.size(), 511u);
}

TEST_F(MessageBoxTest, UserTextWithPercentSignsIsShownLiterally) {
    ErrorMessage(kOwner, L"名前 %s (%d)", L"100%s%d%n%%", 7);
    EXPECT_EQ(boxes.Last().Text, L"名前 100%s%d%n%% (7)");
    ErrorMessageA(kOwner, "name %s (%d)", "50%s%n", 8);
    EXPECT_EQ(boxes.Last().TextA, "name 50%s%n (8)");
    std::string mutableText = "%x";
    InfoMessageA(kOwner, "<%s>", mutableText.data());
    EXPECT_EQ(boxes.Last().TextA, "<%x>");
}

TEST_F(MessageBoxTest, CheckMessageBoxPassesItsArgumentsUnchanged) {
    boxes.Result = IDNO;
    EXPECT_EQ(CheckMessageBox(kOwner, L"text %s", L"cap", MB_YESNO, IDYES, L"{guid-like-value}"), IDNO);
    const auto& c = boxes.Last();
    EXPECT_TRUE(c.Check);
    EXPECT_EQ(c.Owner, kOwner);
    EXPECT_EQ(c.Text, L"text %s");
    EXPECT_EQ(c.Caption, L"cap");
    EXPECT_EQ(c.Style, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(c.DefaultResult, IDYES);
    EXPECT_EQ(c.RegistryValue, L"{guid-like-value}");
}

// A box of the program waiting in the notification area must not open unseen behind
// other windows; a box over the shown window keeps its style.
TEST(MessageBoxStyle, AHiddenOwnersBoxComesToTheFront) {
    const UINT style = MB_ICONINFORMATION | MB_OK;
    EXPECT_EQ(BoxStyleForOwner(style, true), style);
    EXPECT_EQ(BoxStyleForOwner(style, false), style | MB_SETFOREGROUND | MB_TOPMOST);
}

TEST(WindowsVersion, LadderByMajorThenMinor) {
    struct Case {
        unsigned Major, Minor;
        int Expected;
    };
    const Case cases[] = {
        {10, 0, 5}, {6, 3, 5}, {6, 2, 4}, {6, 1, 3}, {6, 0, 2}, {5, 2, 1}, {5, 1, 1}, {5, 0, 0}, {4, 10, 0},
    };
    for (const Case& c : cases) {
        auto atLeast = [&c](unsigned major, unsigned minor) {
            return c.Major > major || (c.Major == major && c.Minor >= minor);
        };
        EXPECT_EQ(WindowsVersionClass(atLeast), c.Expected) << c.Major << "." << c.Minor;
    }
}

TEST(WindowsVersion, MatchesTheVersionTheSystemReports) {
    // Wine's version depends on the prefix, and a program without a supportedOS manifest
    // (this test program) is told 6.2 at most, so compare with the system's own answer
    // to the same program.
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    auto atLeast = [&info](unsigned major, unsigned minor) {
        return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
    };
    EXPECT_EQ(GetWindowsVersion(), WindowsVersionClass(atLeast))
        << "system reports " << info.dwMajorVersion << "." << info.dwMinorVersion;
}

TEST(Glass, HelperTakesTheVersionAndStartsWithoutAWindow) {
    GlassHelper glass;
    EXPECT_EQ(glass.OsVersion(), GetWindowsVersion());
    EXPECT_EQ(glass.Handle(), nullptr);
}

TEST(Glass, ApplyWithoutAWindowDoesNothing) {
    for (int version = 0; version <= 5; ++version) {
        GlassHelper glass(version);
        glass.Apply();  // no window: no system call may see a null handle
        EXPECT_EQ(glass.Handle(), nullptr);
    }
}

}  // namespace
