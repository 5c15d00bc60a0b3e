// Command-line splitting and the options and names it gives the main window.
#include "CommandLine.h"
#include "SettingsPrint.h"
#include "WinUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Split(const wchar_t* line) {
    std::vector<std::wstring> out;
    for (const UnicodeString& a : SplitCommandLine(line))
        out.push_back(a.std());
    return out;
}

TEST(SplitCommandLine, RunTimeLibraryRules) {
    struct Case {
        const wchar_t* Line;
        std::vector<std::wstring> Expected;
    };
    const Case cases[] = {
        {L"prog", {L"prog"}},
        {L"  prog   a  b ", {L"prog", L"a", L"b"}},
        {L"\"C:\\Program Files\\Dusk latch.exe\" a", {L"C:\\Program Files\\Dusk latch.exe", L"a"}},
        {L"prog\ta\x01" L"b\x1F" L"c", {L"prog", L"a", L"b", L"c"}},
        {L"prog \"my app.exe\"", {L"prog", L"my app.exe"}},
        {L"prog ab\"c d\"ef", {L"prog", L"abc def"}},
        {L"prog \"\" a \"\"", {L"prog", L"a"}},
        {L"prog \"\"\"\" a", {L"prog", L"a"}},
        {L"prog \"   \"", {L"prog", L"   "}},
        {L"prog \"unterminated arg", {L"prog", L"unterminated arg"}},
        // Backslashes are kept as typed; only quotes group.
        {L"prog a\\\"b", {L"prog", L"a\\b"}},
        {L"prog \"a\\\\\" b", {L"prog", L"a\\\\", L"b"}},
        {L"prog a\\\\b c\\", {L"prog", L"a\\\\b", L"c\\"}},
        {L"\"C:\\dir\\\" x", {L"C:\\dir\\", L"x"}},
        {L"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split(c.Line), c.Expected) << std::string(c.Line, c.Line + wcslen(c.Line));
}

struct Expect {
    std::optional<int> Mode;
    std::array<std::optional<std::wstring>, 3> Names;
    bool Tick;
    int Count;
    bool Valid;
    bool Error;
    bool AutoStart;
};

void Check(const wchar_t* args, const Expect& e) {
    SCOPED_TRACE(testing::Message() << "arguments: " << UnicodeString(args).ToUtf8());
    CommandLineResult r = ParseCommandLine(UnicodeString(L"Dusklatch.exe ") + args);
    EXPECT_EQ(r.Mode, e.Mode);
    for (int i = 0; i < 3; ++i) {
        std::optional<std::wstring> got;
        if (r.Names[i])
            got = r.Names[i]->std();
        EXPECT_EQ(got, e.Names[i]) << "edit " << i + 1;
    }
    EXPECT_EQ(r.TickProcessBox, e.Tick);
    EXPECT_EQ(r.ProcessCount, e.Count);
    EXPECT_EQ(r.Valid, e.Valid);
    EXPECT_EQ(r.Error, e.Error);
    EXPECT_EQ(r.AutoStart(), e.AutoStart);
}

TEST(ParseCommandLine, OptionsAndNames) {
    using N = std::array<std::optional<std::wstring>, 3>;
    Check(L"", {std::nullopt, N{}, false, 0, false, false, false});
    Check(L"-SHUTDOWN", {0, N{}, false, 0, true, false, true});
    Check(L"-shutdown", {0, N{}, false, 0, true, false, true});
    Check(L"-Reboot", {1, N{}, false, 0, true, false, true});
    Check(L"-reboot -suspend", {2, N{}, false, 0, true, false, true});
    Check(L"-HIBERNATION", {3, N{}, false, 0, true, false, true});
    Check(L"-restart", {std::nullopt, N{}, false, 0, false, true, false});
    Check(L"-restart notepad.exe -reboot", {1, N{L"notepad.exe", L"", L""}, true, 1, true, true, false});
    Check(L"a.exe", {std::nullopt, N{L"a.exe", L"", L""}, true, 1, true, false, true});
    Check(L"a.exe b.exe", {std::nullopt, N{L"a.exe", L"b.exe", L""}, true, 2, true, false, true});
    Check(L"a.exe b.exe c.exe d.exe -suspend",
          {2, N{L"a.exe", L"b.exe", L"c.exe"}, true, 4, true, false, true});
    Check(L"\"my app.exe\" \"  b.exe\t\"", {std::nullopt, N{L"my app.exe", L"b.exe", L""}, true, 2, true, false, true});
    // Quoted blanks name nothing: no edit emptied, nothing valid.
    Check(L"\"   \"", {std::nullopt, N{}, false, 0, false, false, false});
    Check(L"\" \" a.exe \"\t\"", {std::nullopt, N{L"a.exe", L"", L""}, true, 1, true, false, true});
    Check(L"\"-shutdown \"", {0, N{}, false, 0, true, false, true});
}

TEST(ParseCommandLine, StepsFollowTheArgumentOrder) {
    CommandLineResult r = ParseArguments({L"-reboot", L"x.exe", L"-bad", L"y.exe"});
    using K = CommandLineStep::Kind;
    std::vector<std::pair<K, std::wstring>> got;
    for (const CommandLineStep& s : r.Steps)
        got.push_back({s.What, s.What == K::SelectMode ? std::to_wstring(s.Mode)
                               : s.What == K::SetName  ? std::to_wstring(s.Edit) + L"=" + s.Text.std()
                                                       : s.Text.std()});
    const std::vector<std::pair<K, std::wstring>> expected = {
        {K::SelectMode, L"1"},
        {K::TickProcessBox, L""},
        {K::SetName, L"0=x.exe"},
        {K::SetName, L"1="},
        {K::SetName, L"2="},
        {K::ShowError, L"不正なパラメータが設定されています[-bad]\n"},
        {K::TickProcessBox, L""},
        {K::SetName, L"1=y.exe"},
        {K::SetName, L"2="},
    };
    EXPECT_EQ(got, expected);
    ASSERT_EQ(r.ErrorMessages.size(), 1u);
    EXPECT_EQ(r.ErrorMessages[0], L"不正なパラメータが設定されています[-bad]\n");
}

class RecordingErrorBox : public IMessageBoxes {
public:
    std::vector<std::wstring> Texts;
    RecordingErrorBox() { previous_ = SetMessageBoxes(this); }
    ~RecordingErrorBox() override { SetMessageBoxes(previous_); }
    int ShowW(HWND, const wchar_t* text, const wchar_t*, UINT) override {
        Texts.push_back(text);
        return IDOK;
    }
    int ShowA(HWND, const char*, const char*, UINT) override { return IDOK; }
    int ShowCheck(HWND, const wchar_t*, const wchar_t*, UINT, int, const wchar_t*) override { return IDOK; }

private:
    IMessageBoxes* previous_;
};

TEST(ParseCommandLine, UnknownOptionTextIsTheTrimmedArgument) {
    CommandLineResult r = ParseArguments({L"  -bad\t", L"\x01-worse  "});
    ASSERT_EQ(r.ErrorMessages.size(), 2u);
    EXPECT_EQ(r.ErrorMessages[0], L"不正なパラメータが設定されています[-bad]\n");
    EXPECT_EQ(r.ErrorMessages[1], L"不正なパラメータが設定されています[-worse]\n");
}

TEST(ParseCommandLine, UnknownOptionTextIsAValueAndIsCut) {
    const std::wstring prefix = L"不正なパラメータが設定されています[";
    std::wstring huge = L"-" + std::wstring(1999, L'z');
    CommandLineResult r = ParseArguments({huge, L"-%s%n%d"});
    ASSERT_EQ(r.ErrorMessages.size(), 2u);

    RecordingErrorBox box;
    for (const CommandLineStep& s : r.Steps)
        if (s.What == CommandLineStep::Kind::ShowError)
            ErrorMessage(nullptr, L"%s", s.Text);
    ASSERT_EQ(box.Texts.size(), 2u);
    EXPECT_EQ(box.Texts[0].size(), 511u);
    EXPECT_EQ(box.Texts[0], (prefix + huge).substr(0, 511));
    EXPECT_EQ(box.Texts[1], prefix + L"-%s%n%d]\n");
}

TEST(HelpFile, ExtensionReplacedOrAppended) {
    EXPECT_EQ(HelpFileFor(L"C:\\Program Files\\Dusklatch\\Dusklatch.exe"),
              L"C:\\Program Files\\Dusklatch\\Dusklatch.CHM");
    EXPECT_EQ(HelpFileFor(L"C:\\tools.v2\\Dusklatch"), L"C:\\tools.v2\\Dusklatch.CHM");
    EXPECT_EQ(HelpFileFor(L"Z:\\a\\b.c.exe"), L"Z:\\a\\b.c.CHM");
}

}  // namespace
