// TRegistryIniFile on the real (Wine) registry: the stored forms the settings depend on.
#include "RegistryHelpers.h"

#include <functional>

using namespace regtest;

namespace {

// Exists only to give these tests their own name. The base clears the key around each test.
class RegistryIniTest : public RegistryTest {};

// One row per stored form. Store creates the value, then the test checks the read, the form left
// after writing 1234, and a second read.
struct IntegerCase {
    const char* Name;
    std::function<void()> Store;   // what another tool or an older run left behind
    int Default;
    int ExpectRead;
    // REG_DWORD rows are checked through Dword() and REG_SZ rows through Text().
    DWORD ExpectTypeAfterWrite;
    const wchar_t* ExpectTextAfterWrite;  // for REG_SZ
};

TEST_F(RegistryIniTest, IntegerReadAndRewriteKeepTheStoredForm) {
    // The 0xFFFFFFFF pattern reads as -1. "$1F" reads as 31, so a leading $ marks hex. "12 ",
    // "abc" and "" fall back to the default 42. Text stays text after a write, while a missing
    // value is created as a DWORD.
    const IntegerCase cases[] = {
        {"missing", [] {}, 42, 42, REG_DWORD, nullptr},
        {"dword", [] { SetDword(L"V", 7); }, 42, 7, REG_DWORD, nullptr},
        {"negative dword", [] { SetDword(L"V", 0xFFFFFFFFu); }, 42, -1, REG_DWORD, nullptr},
        {"text 300", [] { SetSz(L"V", L"300"); }, 42, 300, REG_SZ, L"1234"},
        {"text not a number", [] { SetSz(L"V", L"abc"); }, 42, 42, REG_SZ, L"1234"},
        {"text with trailing blank", [] { SetSz(L"V", L"12 "); }, 42, 42, REG_SZ, L"1234"},
        {"hex text", [] { SetSz(L"V", L"$1F"); }, 42, 31, REG_SZ, L"1234"},
        {"empty text", [] { SetSz(L"V", L""); }, 42, 42, REG_SZ, L"1234"},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one test, so each clears the key before storing its own value.
        DeleteOrvalisKey();
        c.Store();
        ZBRegIni ini;
        EXPECT_EQ(ini.ReadInteger(L"SETTING", L"V", c.Default), c.ExpectRead);
        // The write must keep whatever form it found, which the next checks compare against
        // ExpectTypeAfterWrite.
        ini.WriteInteger(L"SETTING", L"V", 1234);
        auto stored = GetValue(L"V");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Type, c.ExpectTypeAfterWrite);
        if (c.ExpectTypeAfterWrite == REG_SZ)
            EXPECT_EQ(stored->Text(), c.ExpectTextAfterWrite);
        else
            EXPECT_EQ(stored->Dword(), 1234u);
        // Reading back 1234 shows the written value is readable in whichever form was kept.
        EXPECT_EQ(ini.ReadInteger(L"SETTING", L"V", 0), 1234);
    }
}

struct BoolCase {
    const char* Name;
    std::function<void()> Store;
    bool Default;
    bool ExpectRead;
};

TEST_F(RegistryIniTest, FlagsReadAsIntegers) {
    // Any non-zero number reads as on, and text that is not a number gives the default. That is
    // why "True" follows Default in both rows.
    const BoolCase cases[] = {
        {"missing, default on", [] {}, true, true},
        {"missing, default off", [] {}, false, false},
        {"text 0", [] { SetSz(L"F", L"0"); }, true, false},
        {"text 1", [] { SetSz(L"F", L"1"); }, false, true},
        {"text 2", [] { SetSz(L"F", L"2"); }, false, true},
        {"text -1", [] { SetSz(L"F", L"-1"); }, false, true},
        {"a word, default on", [] { SetSz(L"F", L"True"); }, true, true},
        {"a word, default off", [] { SetSz(L"F", L"True"); }, false, false},
        {"dword 1", [] { SetDword(L"F", 1); }, false, true},
        {"dword 0", [] { SetDword(L"F", 0); }, true, false},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DeleteOrvalisKey();
        c.Store();
        ZBRegIni ini;
        EXPECT_EQ(ini.ReadBool(L"SETTING", L"F", c.Default), c.ExpectRead);
    }
}

TEST_F(RegistryIniTest, FlagsAreWrittenAsTextZeroOrOne) {
    // F holds text "2", which reads as on and is written back as "1". G starts as a DWORD and must
    // come out as text "0". So WriteBool always stores REG_SZ "0" or "1", unlike WriteInteger.
    SetSz(L"F", L"2");
    SetDword(L"G", 1);
    ZBRegIni ini;
    ini.WriteBool(L"SETTING", L"F", ini.ReadBool(L"SETTING", L"F", false));
    ini.WriteBool(L"SETTING", L"G", false);
    ini.WriteBool(L"SETTING", L"H", true);
    for (auto [name, text] : {std::pair{L"F", L"1"}, {L"G", L"0"}, {L"H", L"1"}}) {
        auto v = GetValue(name);
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->Type, static_cast<DWORD>(REG_SZ)) << name;
        EXPECT_EQ(v->Text(), text);
    }
}

TEST_F(RegistryIniTest, StringsRoundTripAsText) {
    ZBRegIni ini;
    // The blanks at both ends and the non-ASCII text must come back unchanged, so no trimming or
    // narrowing is allowed.
    ini.WriteString(L"SETTING", L"S", L"  メモ帳 notepad.exe ");
    ini.WriteString(L"SETTING", L"E", L"");
    EXPECT_EQ(ini.ReadString(L"SETTING", L"S", L"x"), L"  メモ帳 notepad.exe ");
    EXPECT_EQ(ini.ReadString(L"SETTING", L"E", L"x"), L"");
    EXPECT_EQ(ini.ReadString(L"SETTING", L"missing", L"dflt"), L"dflt");
    // An empty string is still stored as a REG_SZ value rather than being left out.
    EXPECT_EQ(GetValue(L"E")->Type, static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryIniTest, ValuesOfAnUnreadableTypeRaise) {
    // Integer and flag reads accept only DWORD and text, and string reads accept only text. Every
    // other type raises ERegistryException instead of returning the default.
    SetBinary(L"BIN", {1, 0, 0, 0});
    SetDword(L"DW", 5);
    uint64_t q = 5;
    SetRaw(L"QW", REG_QWORD, &q, sizeof(q));
    // The literal ends in two NULs, one written here and one added by the compiler, which is the
    // end marker of a multi-string.
    const wchar_t multi[] = L"a\0b\0";
    SetRaw(L"MULTI", REG_MULTI_SZ, multi, sizeof(multi));
    ZBRegIni ini;
    EXPECT_THROW(ini.ReadInteger(L"SETTING", L"BIN", 1), ERegistryException);
    EXPECT_THROW(ini.ReadBool(L"SETTING", L"BIN", true), ERegistryException);
    EXPECT_THROW(ini.ReadInteger(L"SETTING", L"QW", 1), ERegistryException);
    EXPECT_THROW(ini.ReadString(L"SETTING", L"DW", L""), ERegistryException);
    EXPECT_THROW(ini.ReadString(L"SETTING", L"MULTI", L""), ERegistryException);
}

TEST_F(RegistryIniTest, OpeningCreatesTheKeyReadingLeavesTheSectionAbsent) {
    {
        // Constructing the ini and reading from it must not create the SETTING subkey. Reads of
        // absent values simply return their defaults.
        ZBRegIni ini;
        EXPECT_EQ(ini.ReadInteger(L"SETTING", L"INDEX", 3), 3);
        EXPECT_EQ(ini.ReadString(L"SETTING", L"PROCESS_NAME", L"d"), L"d");
        EXPECT_FALSE(ini.SectionExists(L"SETTING"));
        EXPECT_FALSE(ini.ValueExists(L"SETTING", L"INDEX"));
    }
    // After the first scope the parent key exists but SETTING does not, so opening creates only
    // the parent.
    EXPECT_TRUE(KeyExists(L"Software\\Orvalis\\Dusklatch"));
    EXPECT_FALSE(KeyExists(kSettingPath));
    {
        ZBRegIni ini;
        ini.WriteInteger(L"SETTING", L"INDEX", 2);
        EXPECT_TRUE(ini.ValueExists(L"SETTING", L"INDEX"));
    }
    // Only the first write creates the SETTING subkey.
    EXPECT_TRUE(KeyExists(kSettingPath));
}

TEST_F(RegistryIniTest, AKeyThatCannotBeOpenedRaises) {
    // A handle value that is not one of the predefined roots. Constructing with it must raise
    // rather than give an unusable object.
    HKEY bogusRoot = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x5A5A0));
    EXPECT_THROW(TRegistryIniFile(L"Software\\Orvalis\\Dusklatch", bogusRoot), ERegistryException);
}

}  // namespace
