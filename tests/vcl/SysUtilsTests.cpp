#include "SysUtils.h"
#include "TestPrint.h"
#include "Win32Api.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------
// UnicodeString

TEST(UnicodeStringTest, IndexIsOneBasedAndRangeChecked) {
    UnicodeString s(L"abc");
    EXPECT_EQ(s[1], L'a');
    EXPECT_EQ(s[3], L'c');
    EXPECT_THROW(s[0], ERangeError);
    EXPECT_THROW(s[4], ERangeError);
    EXPECT_THROW(s[-1], ERangeError);
    const UnicodeString empty;
    EXPECT_THROW(empty[1], ERangeError);
    s[2] = L'X';
    EXPECT_EQ(s, L"aXc");
}

TEST(UnicodeStringTest, SubStringClipsToTheString) {
    const UnicodeString s(L"abcdef");
    struct Case {
        int start, count;
        const wchar_t* expected;
    } cases[] = {
        {1, 3, L"abc"},    {4, 3, L"def"},    {4, 100, L"def"},  {0, 3, L"ab"},  {-5, 7, L"a"},
        {-5, 100, L"abcdef"}, {6, 1, L"f"},  {7, 1, L""},       {100, 5, L""}, {2, 0, L""},
        {2, -1, L""},      {1, 2147483647, L"abcdef"}, {2147483647, 2147483647, L""},
        {-2147483647 - 1, 2147483647, L""}, {-2147483647 - 1, -1, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.SubString(c.start, c.count), c.expected) << c.start << "," << c.count;
}

TEST(UnicodeStringTest, SearchTrimAndCase) {
    const UnicodeString s(L"a.b\\c.txt");
    EXPECT_EQ(s.Pos(L".b"), 2);
    EXPECT_EQ(s.Pos(L"zz"), 0);
    EXPECT_EQ(s.Pos(L""), 0);
    EXPECT_EQ(s.LastDelimiter(L"\\"), 4);
    EXPECT_EQ(s.LastDelimiter(L"."), 6);
    EXPECT_EQ(s.LastDelimiter(L"?"), 0);
    EXPECT_EQ(UnicodeString(L" \t\r\n x y\x01 ").Trim(), L"x y");
    EXPECT_EQ(UnicodeString(L"  x ").TrimLeft(), L"x ");
    EXPECT_EQ(UnicodeString(L"  x ").TrimRight(), L"  x");
    // U+3000 (ideographic space) is above U+0020 and stays.
    EXPECT_EQ(UnicodeString(L"\x3000x").Trim(), L"\x3000x");
    EXPECT_EQ(UnicodeString(L"aZ\x00e9\xff41").UpperCase(), L"AZ\x00e9\xff41");
    EXPECT_EQ(UnicodeString(L"Az\x00c9").LowerCase(), L"az\x00c9");
}

TEST(UnicodeStringTest, Utf8RoundTrip) {
    const UnicodeString s(L"終了 \xD83D\xDE00 x");
    const std::string utf8 = s.ToUtf8();
    EXPECT_EQ(utf8, "\xE7\xB5\x82\xE4\xBA\x86 \xF0\x9F\x98\x80 x");
    EXPECT_EQ(UnicodeString::FromUtf8(utf8), s);
    EXPECT_EQ(UnicodeString::FromUtf8(""), L"");
    // A broken byte becomes U+FFFD and the rest survives.
    EXPECT_EQ(UnicodeString::FromUtf8("a\xFFz"), L"a\xFFFDz");
}

// ---------------------------------------------------------------------------------------
// StrToIntDef

TEST(StrToIntDefTest, Table) {
    struct Case {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"0", 0},
        {L"12", 12},
        {L" 12", 12},
        {L"\t\r\n 12", 12},
        {L"12 ", -7},
        {L"12a", -7},
        {L"+12", 12},
        {L"-12", -12},
        {L"- 12", -7},
        {L"+-1", -7},
        {L"", -7},
        {L"   ", -7},
        {L"-", -7},
        {L"+", -7},
        {L"$1F", 31},
        {L"$1f", 31},
        {L"x1f", 31},
        {L"X1F", 31},
        {L"0x1F", 31},
        {L"0X1f", 31},
        {L"-$1F", -31},
        {L" -0x10", -16},
        {L"$", -7},
        {L"0x", -7},
        {L"x", -7},
        {L"$G", -7},
        {L"1F", -7},
        {L"$7FFFFFFF", 2147483647},
        {L"$FFFFFFFF", -1},
        {L"$80000000", -2147483647 - 1},
        {L"$100000000", -7},
        {L"2147483647", 2147483647},
        {L"2147483648", -7},
        {L"-2147483648", -2147483647 - 1},
        {L"-2147483649", -7},
        {L"99999999999999999999", -7},
        {L"000000000000000000042", 42},
        {L"\xFF10\xFF11", -7},  // full-width digits
        {L"1\xFF11", -7},
        {L"1.5", -7},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToIntDef(c.text, -7), c.expected) << "text: [" << UnicodeString(c.text).ToUtf8() << "]";
}

TEST(StrToIntDefTest, StrToIntRaisesAndToIntDefAgrees) {
    EXPECT_EQ(StrToInt(L" 0x10"), 16);
    EXPECT_THROW(StrToInt(L"12 "), EConvertError);
    EXPECT_EQ(UnicodeString(L"$10").ToIntDef(5), 16);
    EXPECT_EQ(UnicodeString(L"abc").ToIntDef(5), 5);
    EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), L"-9223372036854775808");
}

// ---------------------------------------------------------------------------------------
// Format and FormatBuf

TEST(FormatTest, UserTextIsNeverAFormat) {
    EXPECT_EQ(Format(L"[%s]", {UnicodeString(L"100% %s %n %d")}), L"[100% %s %n %d]");
    EXPECT_EQ(Format(L"%s/%s/%s", {L"a", UnicodeString(L"終了"), std::wstring(L"w")}), L"a/終了/w");
}

TEST(FormatTest, Conversions) {
    struct Case {
        UnicodeString got;
        const wchar_t* expected;
    } cases[] = {
        {Format(L"%d|%i|%ld|%lld|%I64d|%hd", {1, -2, 3L, 4LL, 5LL, 6}), L"1|-2|3|4|5|6"},
        {Format(L"%5d|%-5d|%05d|%+d|% d", {42, 42, -42, 42, 42}), L"   42|42   |-0042|+42| 42"},
        {Format(L"%.3d|%x|%X|%#x|%o", {7, 255, 255, 255, 8}), L"007|ff|FF|0xff|10"},
        {Format(L"%u|%x|%llx", {-1, -1, -1LL}), L"4294967295|ffffffff|ffffffffffffffff"},
        {Format(L"%u", {4000000000u}), L"4000000000"},
        {Format(L"%c%c|%3c", {L'a', 0x1F600, L'z'}), L"a\xD83D\xDE00|  z"},
        {Format(L"%6s|%-6s|%.2s|%*s", {L"ab", L"ab", L"abcdef", 4, L"x"}), L"    ab|ab    |ab|   x"},
        {Format(L"%f|%.2f|%8.3f|%-8.1f|%e", {1.5, 2.375, 3.14159, 2.75, 1234.5}),
         L"1.500000|2.38|   3.142|2.8     |1.234500e+03"},
        {Format(L"%.*Lf|%Lf|%g", {2, 1.0L / 3.0L, 0.5L, 0.0001}), L"0.33|0.500000|0.0001"},
        {Format(L"%.*Lf", {0, 99.5L}), L"100"},
        {Format(L"%.15Lf", {1.0L / 3.0L}), L"0.333333333333333"},
        {Format(L"%%|100%%", {}), L"%|100%"},
        {Format(L"%d%%", {5}), L"5%"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FormatTest, MissingOrMistypedArgumentsFormatAsNothing) {
    EXPECT_EQ(Format(L"a%db%sc", {}), L"abc");
    EXPECT_EQ(Format(L"[%d][%s]", {L"text", 5}), L"[][]");
    EXPECT_EQ(Format(L"[%f][%d]", {5, 1.5}), L"[][]");
    EXPECT_EQ(Format(L"[%.*Lf]", {1.5L}), L"[]");
    EXPECT_EQ(Format(L"[%d]", {1, 2, 3}), L"[1]");
    // Unknown conversions stay as text, a trailing "%" too; neither takes an argument.
    EXPECT_EQ(Format(L"%n%p%y%d%", {7}), L"%n%p%y7%");
    EXPECT_EQ(Format(L"%5", {}), L"%5");
}

TEST(FormatTest, HugeWidthIsBounded) {
    const UnicodeString s = Format(L"%*d|%.*f", {2147483647, 1, 2147483647, 1.0});
    EXPECT_LT(s.Length(), 300000);
    EXPECT_GT(s.Length(), 100000);
}

TEST(FormatBufTest, CutsToCapacityAndAlwaysTerminates) {
    struct Case {
        size_t capacity;
        const wchar_t* expected;
    } cases[] = {{1, L""}, {2, L"1"}, {8, L"1234567"}, {10, L"123456789"}, {11, L"123456789"}, {20, L"123456789"}};
    for (const Case& c : cases) {
        wchar_t buf[32];
        std::wmemset(buf, L'#', 32);
        const size_t n = FormatBuf(buf, c.capacity, L"%d%s", {1234, L"56789"});
        EXPECT_STREQ(buf, c.expected) << c.capacity;
        EXPECT_EQ(n, std::wcslen(c.expected));
        EXPECT_EQ(buf[c.capacity], L'#') << "wrote past capacity " << c.capacity;
    }
    wchar_t untouched = L'#';
    EXPECT_EQ(FormatBuf(&untouched, 0, L"abc", {}), 0u);
    EXPECT_EQ(untouched, L'#');
    // A cut never leaves half of a surrogate pair.
    wchar_t buf[3];
    EXPECT_EQ(FormatBuf(buf, 3, L"a%c", {0x1F600}), 1u);
    EXPECT_STREQ(buf, L"a");
}

// ---------------------------------------------------------------------------------------
// Dates

TEST(DateTimeTest, EncodeDecodeAroundTheEpoch) {
    struct Case {
        TSystemDate date;
        double value;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {{1899, 12, 31, 12, 0, 0, 0}, 1.5},
        {{1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {{1900, 3, 1, 0, 0, 0, 0}, 61.0},  // 1900 was no leap year
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {{1800, 1, 1, 0, 0, 0, 0}, -36522.0},
        {{2000, 2, 29, 18, 0, 0, 0}, 36585.75},
        {{2024, 1, 15, 0, 0, 0, 0}, 45306.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.date), c.value) << c.date.Year << "-" << c.date.Month << "-" << c.date.Day;
        const TSystemDate d = DecodeDateTime(c.value);
        EXPECT_EQ(d.Year, c.date.Year);
        EXPECT_EQ(d.Month, c.date.Month);
        EXPECT_EQ(d.Day, c.date.Day);
        EXPECT_EQ(d.Hour, c.date.Hour);
    }
    const TSystemDate parts{2031, 12, 31, 23, 59, 59, 999};
    const TSystemDate back = DecodeDateTime(EncodeDateTime(parts));
    EXPECT_EQ(back.Minute, 59);
    EXPECT_EQ(back.Second, 59);
    EXPECT_EQ(back.Millisecond, 999);
    EXPECT_THROW(EncodeDateTime({2023, 2, 29, 0, 0, 0, 0}), EConvertError);
    EXPECT_THROW(EncodeDateTime({2023, 1, 1, 24, 0, 0, 0}), EConvertError);
    EXPECT_DOUBLE_EQ(EncodeSpan(1, 30, 0), 1.5 / 24.0);
    EXPECT_DOUBLE_EQ(EncodeSpan(48, 0, 0), 2.0);
}

TEST(DateTimeTest, NowIsTheLocalClock) {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    const TSystemDate d = DecodeDateTime(Now());
    EXPECT_EQ(d.Year, st.wYear);
    EXPECT_EQ(d.Month, st.wMonth);
}

TEST(DateTimeTest, FormatDateTimeUsesLocaleSeparators) {
    wchar_t dateSep[8] = L"/", timeSep[8] = L":";
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDATE, dateSep, 8);
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STIME, timeSep, 8);
    const UnicodeString ds(dateSep), ts(timeSep);
    const TDateTime t = EncodeDateTime({2024, 3, 5, 7, 8, 9, 0});
    EXPECT_EQ(FormatDateTime(L"yyyy/mm/dd hh:nn:ss", t), L"2024" + ds + L"03" + ds + L"05 07" + ts + L"08" + ts + L"09");
    EXPECT_EQ(FormatDateTime(L"yyyymmdd-hhnnss", t), L"20240305-070809");
    EXPECT_EQ(FormatDateTime(L"h:mm 'at' d.m.yy", t), L"7" + ts + L"08 at 5.3.24");
    EXPECT_EQ(FormatDateTime(L"YYYY-MM-DD", t), L"2024-03-05");
}

// ---------------------------------------------------------------------------------------
// Comparison and file names

TEST(TextCompareTest, IgnoresCase) {
    EXPECT_EQ(AnsiCompareText(L"abc", L"ABC"), 0);
    EXPECT_LT(AnsiCompareText(L"abc", L"ABD"), 0);
    EXPECT_GT(AnsiCompareText(L"b", L"A"), 0);
    EXPECT_LT(AnsiCompareText(L"", L"a"), 0);
    EXPECT_TRUE(SameText(L"Notepad.EXE", L"notepad.exe"));
    EXPECT_FALSE(SameText(L"notepad", L"notepad.exe"));
}

TEST(FileNameTest, Parts) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* dir;
        const wchar_t* changed;  // ChangeFileExt(path, ".chm")
    } cases[] = {
        {L"C:\\dir\\app.exe", L"app.exe", L"C:\\dir\\", L"C:\\dir\\app.chm"},
        {L"C:\\dir.x\\app", L"app", L"C:\\dir.x\\", L"C:\\dir.x\\app.chm"},
        {L"a/b.tar.gz", L"b.tar.gz", L"a/", L"a/b.tar.chm"},
        {L"C:app.exe", L"app.exe", L"C:", L"C:app.chm"},
        {L"app.", L"app.", L"", L"app.chm"},
        {L"", L"", L"", L".chm"},
        {L"dir\\", L"", L"dir\\", L"dir\\.chm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << UnicodeString(c.path).ToUtf8();
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << UnicodeString(c.path).ToUtf8();
        EXPECT_EQ(ChangeFileExt(c.path, L".chm"), c.changed) << UnicodeString(c.path).ToUtf8();
    }
    EXPECT_EQ(ChangeFileExt(L"x.txt", L""), L"x");
}

// ---------------------------------------------------------------------------------------
// Libraries of Windows itself

TEST(SystemLibraryTest, ComesFromTheSystemFolder) {
    const UnicodeString dir = SystemDirectory();
    ASSERT_FALSE(dir.IsEmpty());
    EXPECT_NE(dir[dir.Length()], L'\\');

    HMODULE module = LoadSystemLibrary(L"msimg32.dll");
    ASSERT_NE(module, nullptr);
    wchar_t path[MAX_PATH];
    const DWORD len = GetModuleFileNameW(module, path, MAX_PATH);
    ASSERT_GT(len, 0u);
    EXPECT_TRUE(SameText(ExtractFilePath(UnicodeString(std::wstring(path, len))), dir + L"\\"))
        << UnicodeString(path).ToUtf8();
    FreeLibrary(module);

    for (const wchar_t* name : {L"", L"..\\msimg32.dll", L"C:msimg32.dll", L"x/msimg32.dll"})
        EXPECT_EQ(LoadSystemLibrary(name), nullptr) << UnicodeString(name).ToUtf8();
    EXPECT_EQ(LoadSystemLibrary(nullptr), nullptr);
}

// A file of the same name beside the program or in the current folder, where a plain
// LoadLibrary looks first, is never reached.
TEST(SystemLibraryTest, APlantedCopyIsNeverFound) {
    const wchar_t* name = L"dusklatch_planted_probe.dll";
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_TRUE(n > 0 && n < MAX_PATH);
    const UnicodeString planted = ExtractFilePath(UnicodeString(std::wstring(self, n))) + name;
    HANDLE file = CreateFileW(planted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "not a library", 13, &written, nullptr);
    CloseHandle(file);

    SetLastError(0);
    HMODULE plain = LoadLibraryW(name);
    const DWORD plainError = GetLastError();
    SetLastError(0);
    HMODULE system = LoadSystemLibrary(name);
    const DWORD systemError = GetLastError();
    DeleteFileW(planted.c_str());

    EXPECT_EQ(plain, nullptr);
    EXPECT_NE(plainError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << "the plain search should find the planted file";
    EXPECT_EQ(system, nullptr);
    EXPECT_EQ(systemError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// ---------------------------------------------------------------------------------------
// File attributes

TEST(FileGetAttrTest, FollowsLinksToTheirTargets) {
    wchar_t tmp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, tmp), 0u);
    const UnicodeString dir = UnicodeString(tmp) + L"dusklatch_attr_" + IntToStr(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(dir.c_str(), nullptr));
    const UnicodeString file = dir + L"\\target.txt", sub = dir + L"\\sub", toFile = dir + L"\\to_file",
                        toDir = dir + L"\\to_dir";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    const bool links = CreateSymbolicLinkW(toFile.c_str(), file.c_str(), kUnprivileged) &&
                       CreateSymbolicLinkW(toDir.c_str(), sub.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kUnprivileged);
    auto cleanUp = [&] {
        DeleteFileW(toFile.c_str());
        RemoveDirectoryW(toDir.c_str());
        DeleteFileW(file.c_str());
        RemoveDirectoryW(sub.c_str());
        RemoveDirectoryW(dir.c_str());
    };
    // Links need a privilege or developer mode on Windows, and not every system that
    // makes them can read them back.
    if (!links || FileGetAttr(toFile, false) == INVALID_FILE_ATTRIBUTES) {
        cleanUp();
        GTEST_SKIP() << "symbolic links cannot be made or read here";
    }

    EXPECT_FALSE(FileGetAttr(file) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FileGetAttr(sub) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(FileGetAttr(toFile) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(FileGetAttr(toDir) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(FileGetAttr(dir + L"\\none"), INVALID_FILE_ATTRIBUTES);

    // A link whose target is gone has no attributes to follow.
    DeleteFileW(file.c_str());
    EXPECT_EQ(FileGetAttr(toFile), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(FileGetAttr(toFile, false), INVALID_FILE_ATTRIBUTES);
    cleanUp();
}

}  // namespace
