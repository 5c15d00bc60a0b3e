// The set's tests run where the system code page is the Japanese one, as on its target
// systems; 8-bit text goes through the system's conversions.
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
