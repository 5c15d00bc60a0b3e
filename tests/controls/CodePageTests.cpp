// The set's tests run where the system code page is the Japanese one, as on its target
// systems; 8-bit text goes through the system's conversions.
#include "Forms.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(CodePage, SystemCodePageIsJapanese) {
    EXPECT_EQ(GetACP(), 932u);
    // "剛" is two bytes in Shift JIS.
    const wchar_t text[] = L"剛a";
    char bytes[8] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, 2, bytes, sizeof bytes, nullptr, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x8Du);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x84u);
    wchar_t back[4] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, n, back, 4), 2);
    EXPECT_EQ(std::wstring(back, 2), std::wstring(text, 2));
}

// A form file written by an older tool is Shift JIS, not UTF-8: it is read in the system
// code page, and bytes that are text of neither are refused with their line.
TEST(CodePage, FormFileInShiftJisIsReadInTheSystemCodePage) {
    TForm form(nullptr);
    ReadComponentText(&form, "object F: TForm\n  Caption = '\x89\xBF\x8A\x69 ab'\nend\n");  // 価格 ab
    EXPECT_EQ(form.Caption(), L"価格 ab");

    TForm damaged(nullptr);
    try {
        ReadComponentText(&damaged, "object F: TForm\n  Caption = 'ok'\n  Hint = '\x81'\nend\n");
        ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"line 3: The text is neither UTF-8 nor of the system code page (932)");
    }
}
