// WideString: the system's length-prefixed string held as a value.
#include "System.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

TEST(WideString, HoldsALengthPrefixedCopy) {
    // The array holds an embedded NUL, so the length 4 is passed explicitly; a copy that stopped
    // at the terminator would keep one character.
    const wchar_t text[] = L"a\0b\x3042";
    WideString s(text, 4);
    ASSERT_NE(s.Bstr(), nullptr);
    EXPECT_EQ(SysStringLen(s.Bstr()), 4u);  // the embedded NUL counts
    EXPECT_EQ(s[2], L'\0');
    EXPECT_EQ(s[4], L'\x3042');
    WideString copy = s;
    // A copy allocates its own BSTR, so the pointers differ while the contents compare equal.
    EXPECT_NE(copy.Bstr(), s.Bstr());
    EXPECT_EQ(copy, s);
    WideString moved = std::move(copy);
    EXPECT_EQ(moved.Length(), 4);
    EXPECT_EQ(UnicodeString(moved).Length(), 4);
}

TEST(WideString, EmptyHoldsNothingAndIndexesAreChecked) {
    WideString empty;
    EXPECT_EQ(empty.Bstr(), nullptr);
    // An empty literal gives a null BSTR, the same as the default constructor, while c_bstr still
    // returns an empty string.
    EXPECT_EQ(WideString(L"").Bstr(), nullptr);
    EXPECT_STREQ(empty.c_bstr(), L"");
    EXPECT_THROW(empty[1], ERangeError);
    WideString s(UnicodeString(L"xy"));
    EXPECT_THROW(s[0], ERangeError);
    EXPECT_THROW(s[3], ERangeError);
    EXPECT_EQ(s[1], L'x');
}
