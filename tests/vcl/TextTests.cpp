/*
 * Checks the code-page-tagged AnsiString and how TStringList splits and joins its text. The
 * AnsiString tests convert between UnicodeString and a code page, index bytes from one with range
 * checks, and convert the right operand to the left's code page when joining. The list tests run
 * each input through SetText, SplitLines and a round trip through Text. A last test counts the
 * OnChange notifications raised by a single SetText.
 */
#include "Classes.h"
#include "SysUtils.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {
// Code page tag used to mark UTF-8 bytes; the tests compare such bytes with what
// UnicodeString::ToUtf8 produces.
constexpr unsigned kUtf8 = 65001;
}  // namespace

TEST(AnsiString, ConvertsThroughCodePage932) {
    const UnicodeString japanese = L"日本語ｱ";
    const AnsiString sjis(japanese, 932);
    EXPECT_EQ(sjis.CodePage(), 932u);
    EXPECT_EQ(sjis.std(), std::string("\x93\xFA\x96\x7B\x8C\xEA\xB1"));
    EXPECT_EQ(sjis.Length(), 7);  // bytes: three double-byte characters and a half-width one
    // Both ToUnicode and the conversion operator must give back the original text, so the round
    // trip through code page 932 loses nothing for these characters.
    EXPECT_EQ(sjis.ToUnicode(), japanese);
    EXPECT_EQ(static_cast<UnicodeString>(sjis), japanese);

    // Bytes read from elsewhere, tagged with their code page.
    const AnsiString read(std::string("\x83\x65\x83\x58\x83\x67"), 932);
    EXPECT_EQ(read.ToUnicode(), UnicodeString(L"テスト"));

    // The same text in UTF-8, and back.
    const AnsiString utf8 = sjis.ToCodePage(kUtf8);
    EXPECT_EQ(utf8.std(), UnicodeString(japanese).ToUtf8());
    // Converting the UTF-8 copy back to code page 932 must reproduce the original bytes exactly.
    EXPECT_EQ(utf8.ToCodePage(932).std(), sjis.std());
}

TEST(AnsiString, PositionsCountBytesFromOne) {
    // The string holds four bytes in all, so the valid positions are 1 to 4; positions count
    // bytes, not characters.
    AnsiString s(std::string("\x93\xFA" "ab"), 932);
    EXPECT_EQ(s[1], '\x93');
    EXPECT_EQ(s[4], 'b');
    EXPECT_THROW(s[0], ERangeError);
    EXPECT_THROW(s[5], ERangeError);
    // Writing through operator[] changes the byte in place and leaves the code page tag as it was.
    s[3] = 'A';
    EXPECT_EQ(s.std(), std::string("\x93\xFA" "Ab"));
    EXPECT_EQ(s.SubString(3, 2).std(), "Ab");
    EXPECT_EQ(s.SubString(3, 2).CodePage(), 932u);
    // SubString clips the range to the string: start -5 with count 7 covers positions -5 to 1, so
    // only byte 1 remains.
    EXPECT_EQ(s.SubString(-5, 7).std(), "\x93");
    // The end, 4 plus INT_MAX, would not fit in an int, yet the result is clipped to the one byte
    // left.
    EXPECT_EQ(s.SubString(4, INT_MAX).std(), "b");
    // A start past the end gives an empty result rather than an error.
    EXPECT_EQ(s.SubString(9, 1).std(), "");
    // Pos returns the one-based byte position of the first match, and 0 when there is none.
    EXPECT_EQ(s.Pos(AnsiString("Ab")), 3);
    EXPECT_EQ(s.Pos(AnsiString("x")), 0);
}

TEST(AnsiString, JoinsTextOfAnotherCodePageByConverting) {
    AnsiString s(UnicodeString(L"本"), 932);
    // The right operand is tagged UTF-8; += converts it to the left operand's code page 932 before
    // appending, so the result stays in one encoding.
    s += AnsiString(UnicodeString(L"語").ToUtf8(), kUtf8);
    EXPECT_EQ(s.std(), std::string("\x96\x7B\x8C\xEA"));
    EXPECT_EQ((s + AnsiString("!", 932)).std(), std::string("\x96\x7B\x8C\xEA!"));
    // The default is the system's code page; plain ASCII is the same in every one.
    const AnsiString plain(UnicodeString(L"abc"));
    // Code page 0 marks the system default.
    EXPECT_EQ(plain.CodePage(), 0u);
    EXPECT_EQ(plain.std(), "abc");
    EXPECT_EQ(plain.ToUnicode(), UnicodeString(L"abc"));
    // A default-constructed AnsiString is empty and converts to an empty UnicodeString.
    EXPECT_TRUE(AnsiString().IsEmpty());
    EXPECT_EQ(AnsiString().ToUnicode(), UnicodeString());
}

TEST(StringsText, SplitsAtCrLfOrCrLfAndJoinsWithCrLf) {
    struct Case {
        const wchar_t* text;
        std::vector<UnicodeString> lines;
    };
    // CR LF, a lone LF and a lone CR each end a line; a trailing break adds no empty line, and
    // empty text gives no lines at all.
    const Case cases[] = {
        {L"", {}},
        {L"a", {L"a"}},
        {L"a\r\nb", {L"a", L"b"}},
        {L"a\nb\rc", {L"a", L"b", L"c"}},
        {L"a\r\n", {L"a"}},
        {L"a\r\n\r\n", {L"a", L""}},
        {L"\n", {L""}},
        {L"\r\r\n", {L"", L""}},
        {L"a\n\rb", {L"a", L"", L"b"}},  // LF then CR: two breaks
        {L"12\r\nabc", {L"12", L"abc"}},
        {L" x \t", {L" x \t"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        // The line added first must be replaced by SetText, not kept.
        list.Add(L"old");
        list.SetText(c.text);
        EXPECT_EQ(list.ToVector(), c.lines) << UnicodeString(c.text).ToUtf8();
        EXPECT_EQ(SplitLines(c.text), c.lines);
        // Text gives every line a CR LF; reading it back keeps the lines.
        TStringList again;
        // Text ends every line with CR LF, so reading it back through SetText must give the same
        // lines, and its trailing break adds none.
        again.SetText(list.Text());
        EXPECT_EQ(again.ToVector(), c.lines);
    }
    TStringList list;
    list.SetStrings({L"a", L"", L"b"});
    EXPECT_EQ(list.Text(), UnicodeString(L"a\r\n\r\nb\r\n"));
    // An empty list gives empty text, not a lone CR LF.
    EXPECT_EQ(TStringList().Text(), UnicodeString());
}

TEST(StringsText, SettingTheTextChangesTheListOnce) {
    TStringList list;
    int changes = 0;
    // SetText with three lines must raise OnChange once for the whole update, not once per line.
    list.OnChange = [&](TObject*) { ++changes; };
    list.SetText(L"a\nb\nc");
    EXPECT_EQ(changes, 1);
}
