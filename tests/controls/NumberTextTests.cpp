// The number text of the edit field: readings, rounding, separators, the user format,
// key filters, the paste rule and the entry and display forms.
#include "TBaseEdit.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using numbertext::DisplayForm;
using numbertext::EntryForm;

// Only type, separators and Format are set; the cases below expect the remaining defaults to give
// two decimals and a blocked Enter key.
TNumberTextSettings Settings(TEditDataType type, bool useComma = false, const wchar_t* format = L"") {
    TNumberTextSettings s;
    s.DataType = type;
    s.UseComma = useComma;
    s.Format = format;
    return s;
}

TEST(NumberText, IntegerFieldReading) {
    struct Case { const wchar_t* text; int32_t expected; };
    // Field reading removes the commas, so "1,2,3" reads 123. A lone "-" reads 0 and spaces are
    // not allowed. A text longer than 32 characters fails even when its value is 42, and a value
    // past the 32-bit range fails instead of wrapping.
    const Case cases[] = {
        {L"1,2,3", 123},
        {L"-1234", -1234},
        {L",-5", NoIntegerValue},                   // the "-" is not the first character
        {L"-", 0},
        {L"12.5", NoIntegerValue},
        {L" 12", NoIntegerValue},
        {L"", NoIntegerValue},
        {L"12345678901234567890123456789012", NoIntegerValue},  // 32 digits: outside 32 bits
        {L"000000000000000000000000000000042", NoIntegerValue}, // 33 characters
        {L"00000000000000000000000000000042", 42},              // 32 characters
        {L"-2147483648", -2147483647 - 1},
        {L"2147483647", 2147483647},
        {L"2147483648", NoIntegerValue},
        {L"4294967297", NoIntegerValue},             // would wrap to 1
        {L"-2147483649", NoIntegerValue},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadIntegerField(c.text), c.expected) << c.text;
}

TEST(NumberText, RealFieldReading) {
    struct Case { const wchar_t* text; double expected; };
    // Real field reading takes the number at the start after leading spaces and ignores the rest:
    // "12kg" gives 12, "1e" gives 1, and no number at all gives 0. Only empty text, an overflow,
    // inf or nan give NoRealValue; an underflow gives 0, and the 64-character limit counts the
    // commas.
    const Case cases[] = {
        {L"1,234.5", 1234.5},
        {L"abc", 0.0},
        {L"12kg", 12.0},
        {L"  -3.5e2x", -350.0},
        {L"1e", 1.0},
        {L".5", 0.5},
        {L"5.", 5.0},
        {L"-.", 0.0},
        {L"", NoRealValue},
        {L"1e999", NoRealValue},
        {L"-1e999", NoRealValue},
        {L"inf", NoRealValue},
        {L"nan", NoRealValue},
        {L"1e-999", 0.0},
        {L"1,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000,000", NoRealValue},  // 65 characters counted with their commas
        {L"1000000000000000000000000000000000000000000000000000000000000000", 1e63},  // 64 characters
        {L"10000000000000000000000000000000000000000000000000000000000000000", NoRealValue},  // 65
    };
    for (const auto& c : cases) EXPECT_EQ(ReadRealField(c.text), c.expected) << UnicodeString(c.text).ToUtf8();
}

TEST(NumberText, ValueReadings) {
    struct IntCase { const wchar_t* text; int32_t expected; };
    // Value readings are strict where field readings are lenient: spaces around the text and
    // commas are dropped and "+" is allowed, but the whole text must be the number, so "12a",
    // "1.5x", a lone "-" and blank text give no value.
    const IntCase ints[] = {
        {L" 1,234 ", 1234}, {L"12a", NoIntegerValue}, {L"1.5", NoIntegerValue}, {L"-", NoIntegerValue},
        {L"-2,147,483,648", -2147483647 - 1}, {L"", NoIntegerValue}, {L" \t ", NoIntegerValue},
        {L"+7", 7}, {L"2147483648", NoIntegerValue}, {L"-99999999999999999999", NoIntegerValue},
    };
    for (const auto& c : ints) EXPECT_EQ(ReadIntegerValue(c.text), c.expected) << UnicodeString(c.text).ToUtf8();

    struct RealCase { const wchar_t* text; double expected; };
    const RealCase reals[] = {
        {L"1e3", 1000.0}, {L"1.5x", NoRealValue}, {L" 1,234.25 ", 1234.25}, {L"", NoRealValue},
        {L"-", NoRealValue}, {L"1e999", NoRealValue}, {L"inf", NoRealValue}, {L"abc", NoRealValue},
    };
    for (const auto& c : reals) EXPECT_EQ(ReadRealValue(c.text), c.expected) << UnicodeString(c.text).ToUtf8();
}

TEST(NumberText, ThousandsSeparators) {
    struct IntCase { int32_t value; const wchar_t* expected; };
    const IntCase ints[] = {
        {1234567, L"1,234,567"}, {-1234, L"-1,234"}, {-123, L"-123"}, {999, L"999"}, {0, L"0"},
        {-123456, L"-123,456"}, {-2147483647 - 1, L"-2,147,483,648"}, {NoIntegerValue, L""},
    };
    // Grouping works from the right on the digits only, so -123456 gives "-123,456" with no comma
    // after the sign; no value gives empty text.
    for (const auto& c : ints) EXPECT_EQ(FormatIntWithCommas(c.value), c.expected) << c.value;

    struct TextCase { const wchar_t* text; const wchar_t* expected; };
    const TextCase texts[] = {
        {L"-1234567.25", L"-1,234,567.25"}, {L"12", L"12"}, {L"123456.7890", L"123,456.7890"},
        {L"", L""}, {L".5", L".5"}, {L"-0", L"-0"},
    };
    // Only the integer part is grouped; the fraction, trailing zeros included, is left as given.
    for (const auto& c : texts) EXPECT_EQ(InsertCommasReal(c.text), c.expected);
    // Every comma goes, whether leading, doubled or trailing.
    EXPECT_EQ(RemoveCommas(L",1,,2,"), L"12");
}

TEST(NumberText, RoundValue) {
    struct Case { double x; TEditRound mode; double expected; };
    // Omit cuts toward zero, Round rounds halves away from zero, and Revalue rounds toward plus
    // infinity (2.1 gives 3, -2.7 gives -2). A value just below an integer, as 2.9999996, counts
    // as that integer, so 2.4999996 counts as 2.5 and rounds to 3. A tiny excess, as in
    // 110.00000000000001, does not push Revalue up to 111.
    const Case cases[] = {
        {2.9999996, TEditRound::Omit, 3.0},
        {2.7, TEditRound::Omit, 2.0},
        {-2.7, TEditRound::Omit, -2.0},
        {2.5, TEditRound::Round, 3.0},
        {2.4999996, TEditRound::Round, 3.0},
        {2.45, TEditRound::Round, 2.0},
        {-2.7, TEditRound::Round, -3.0},
        {-2.5, TEditRound::Round, -3.0},
        {-2.3, TEditRound::Round, -2.0},
        {2.1, TEditRound::Revalue, 3.0},
        {2.0, TEditRound::Revalue, 2.0},
        {110.00000000000001, TEditRound::Revalue, 110.0},
        {-2.7, TEditRound::Revalue, -2.0},
        {1e300, TEditRound::Omit, 1e300},
        {-1e300, TEditRound::Round, -1e300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundValue(c.x, c.mode), c.expected) << c.x << " mode " << static_cast<int>(c.mode);
    // Cutting -0.1 keeps the sign, giving negative zero.
    EXPECT_TRUE(std::signbit(RoundValue(-0.1, TEditRound::Omit)));
}

TEST(NumberText, FormatReal) {
    struct Case { double value; int decimals; TEditRound mode; const wchar_t* expected; };
    const double inf = std::numeric_limits<double>::infinity();
    // The value is rounded to the given decimals by the mode, then trailing zeros and the dot are
    // dropped, so 12.0 prints "12". No value, a non-finite value or a text that would grow too
    // long gives empty text: 1.5 with 69 decimals makes 71 characters and passes, while 70
    // decimals fail. Large finite values print all their digits, as 9.3e18 shows.
    const Case cases[] = {
        {1.005, 2, TEditRound::Round, L"1.01"},
        {1.1, 2, TEditRound::Revalue, L"1.1"},      // no cent gained from the representation error
        {1.111, 2, TEditRound::Revalue, L"1.12"},
        {1.1, 2, TEditRound::Omit, L"1.1"},
        {2.5, 0, TEditRound::Round, L"3"},
        {2.5, 0, TEditRound::Omit, L"2"},
        {2.1, 0, TEditRound::Revalue, L"3"},
        {-2.7, 0, TEditRound::Revalue, L"-2"},
        {-2.7, 0, TEditRound::Round, L"-3"},
        {-0.3, 0, TEditRound::Omit, L"0"},
        {1234.56, -1, TEditRound::Omit, L"1234"},
        {12.5, 2, TEditRound::Omit, L"12.5"},
        {12.0, 2, TEditRound::Omit, L"12"},
        {0.0, 2, TEditRound::Omit, L"0"},
        {-0.001, 2, TEditRound::Omit, L"-0"},
        {0.29, 2, TEditRound::Omit, L"0.29"},
        {NoRealValue, 2, TEditRound::Omit, L""},
        {NoRealValue, 0, TEditRound::Round, L""},
        {NoRealValue, -1, TEditRound::Omit, L""},
        {1e20, 0, TEditRound::Omit, L"100000000000000000000"},
        {1e300, 0, TEditRound::Omit, L""},
        {-1e300, 2, TEditRound::Round, L""},
        {1e300, -1, TEditRound::Omit, L""},
        {1.5, 400, TEditRound::Omit, L""},
        {1.5, 60, TEditRound::Omit, L"1.5"},
        {1.5, 69, TEditRound::Omit, L"1.5"},
        {1.5, 70, TEditRound::Omit, L""},          // 72 characters before trimming
        {inf, 2, TEditRound::Omit, L""},
        {-inf, 0, TEditRound::Round, L""},
        {std::nan(""), 0, TEditRound::Revalue, L""},
        {9.3e18, 0, TEditRound::Omit, L"9300000000000000000"},  // beyond a 64-bit integer
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatReal(c.value, c.decimals, c.mode), c.expected) << c.value << " decimals " << c.decimals;
    }
    // 1e60 prints as 60 digits, which fit.
    EXPECT_EQ(FormatReal(1e60, 0, TEditRound::Omit).Length(), 60);
}

TEST(NumberText, LargeValuesStayWithinTheirTexts) {
    // 1e60 prints as 60 digits; with separators it would need 79 characters.
    TNumberTextSettings s = Settings(TEditDataType::Real, true);
    EXPECT_EQ(DisplayForm(L"1e60", s), L"");
    EXPECT_EQ(DisplayForm(L"1e300", s), L"");
    EXPECT_EQ(DisplayForm(L"-1e300", s), L"");
    EXPECT_EQ(EntryForm(L"1e300", s), L"");
    // 400 decimals make every real text too long, whichever function builds it.
    s.NumberOfDecimal = 400;
    EXPECT_EQ(numbertext::FormatRealWithCommas(1.5, s), L"");
    EXPECT_EQ(numbertext::RealToText(1.5, s), L"");
    EXPECT_EQ(numbertext::RealValueText(-1e300, s, false), L"");
    s.NumberOfDecimal = 2;
    EXPECT_EQ(numbertext::FormatRealWithCommas(1e60, s), L"");
    // 1e15 grouped is 21 characters and still fits.
    EXPECT_EQ(numbertext::FormatRealWithCommas(1e15, s), L"1,000,000,000,000,000");
}

TEST(NumberText, UserFormatIsCheckedBeforeUse) {
    struct Case { const wchar_t* format; TFormatArgument argument; bool usable; };
    // A format is usable with exactly one conversion that matches the argument: d or x, optionally
    // with l, for integers, and f or e, optionally with L, for reals, with digit flags, width and
    // precision. Literal text, %% and non-ASCII characters may surround it. A star, ll, a trailing
    // lone %, a huge width, s, n, c or p, a second conversion or the wrong kind make it unusable.
    const Case cases[] = {
        {L"%d", TFormatArgument::Integer, true},
        {L"No.%05d", TFormatArgument::Integer, true},
        {L"%ld円", TFormatArgument::Integer, true},
        {L"%x", TFormatArgument::Integer, true},
        {L"100%% %d", TFormatArgument::Integer, true},
        {L"%.2f", TFormatArgument::Real, true},
        {L"%10.3Lf", TFormatArgument::Real, true},
        {L"%e", TFormatArgument::Real, true},
        {L"", TFormatArgument::Integer, false},
        {L"abc", TFormatArgument::Integer, false},
        {L"%s", TFormatArgument::Integer, false},
        {L"%n", TFormatArgument::Real, false},
        {L"%d %d", TFormatArgument::Integer, false},
        {L"%f", TFormatArgument::Integer, false},
        {L"%d", TFormatArgument::Real, false},
        {L"%*d", TFormatArgument::Integer, false},
        {L"%.*f", TFormatArgument::Real, false},
        {L"%lld", TFormatArgument::Integer, false},
        {L"%d%", TFormatArgument::Integer, false},
        {L"%99999d", TFormatArgument::Integer, false},
        {L"%c", TFormatArgument::Integer, false},
        {L"%p", TFormatArgument::Integer, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUsableFormat(c.format, c.argument), c.usable) << UnicodeString(c.format).ToUtf8();

    EXPECT_EQ(FormatValue(L"No.%05d", 42), UnicodeString(L"No.00042"));
    EXPECT_EQ(FormatValue(L"100%% %d%%", 7), UnicodeString(L"100% 7%"));
    EXPECT_EQ(FormatValue(L"%ld円", -5), UnicodeString(L"-5円"));
    EXPECT_EQ(FormatValue(L"%.2f kg", 1.234), UnicodeString(L"1.23 kg"));
    EXPECT_EQ(FormatValue(L"%Lf", 0.5), UnicodeString(L"0.500000"));
    // An unusable format gives no value at all, while a usable one whose output is too long, as
    // %600d, gives an empty text.
    EXPECT_FALSE(FormatValue(L"%s", 1).has_value());
    EXPECT_EQ(FormatValue(L"%600d", 1), UnicodeString());  // too long a conversion
    EXPECT_EQ(FormatValue(L"%.600f", 1.0), UnicodeString());
}

TEST(NumberText, UnusableFormatActsAsEmpty) {
    // An unusable Format is ignored: the entry form still strips the separators and the display
    // form keeps the text.
    for (const wchar_t* bad : {L"%s", L"%n", L"%d%d", L"%f"}) {
        const TNumberTextSettings s = Settings(TEditDataType::Integer, false, bad);
        EXPECT_EQ(EntryForm(L"1,234", s), L"1234") << UnicodeString(bad).ToUtf8();
        EXPECT_EQ(DisplayForm(L"1,234", s), L"1,234") << UnicodeString(bad).ToUtf8();
    }
    TNumberTextSettings real = Settings(TEditDataType::Real, false, L"%s %n");
    EXPECT_EQ(EntryForm(L"1.234", real), L"1.23");
    real.NumberOfDecimal = 1;
    // Without a format the decimals decide: with one decimal, 2.25 gives 2.2 under the default
    // rounding.
    EXPECT_EQ(numbertext::RealToText(2.25, real), L"2.2");
}

TEST(NumberText, EntryAndDisplayForms) {
    struct Case {
        TEditDataType type;
        bool useComma;
        const wchar_t* format;
        const wchar_t* text;
        const wchar_t* entry;
        const wchar_t* display;
    };
    using T = TEditDataType;
    // The entry form is the text to edit and the display form the text to show. Integers in entry
    // form lose their separators and, with a usable Format, take it; with UseComma on, display
    // groups the digits and ignores Format. "abc" in a Real field enters as "0" but displays
    // unchanged, and String fields pass any text through.
    const Case cases[] = {
        {T::Integer, true, L"", L"1,234", L"1234", L"1,234"},
        {T::Integer, true, L"", L"1234567", L"1234567", L"1,234,567"},
        {T::Integer, false, L"", L"1,2,3", L"123", L"1,2,3"},
        {T::Integer, false, L"", L"-2147483647", L"", L"-2147483647"},
        {T::Integer, true, L"", L"abc", L"", L""},
        {T::Integer, false, L"%05d", L"42", L"00042", L"00042"},
        {T::Integer, false, L"%05d", L"x", L"", L""},
        {T::Integer, true, L"%05d", L"42", L"00042", L"42"},   // separators win over Format
        {T::Real, false, L"", L"0.29", L"0.29", L"0.29"},
        {T::Real, false, L"", L"1234.5", L"1234.5", L"1234.5"},
        {T::Real, false, L"", L"abc", L"0", L"abc"},
        {T::Real, true, L"", L"1234567.891", L"1234567.89", L"1,234,567.89"},
        {T::Real, true, L"", L"-0.001", L"-0", L"-0"},
        {T::Real, false, L"%.1f", L"2.25", L"2.2", L"2.2"},
        {T::Real, false, L"%.1f", L"", L"", L""},
        {T::String, true, L"%d", L"1,2 x", L"1,2 x", L"1,2 x"},
    };
    for (const auto& c : cases) {
        const TNumberTextSettings s = Settings(c.type, c.useComma, c.format);
        EXPECT_EQ(EntryForm(c.text, s), c.entry) << UnicodeString(c.text).ToUtf8();
        EXPECT_EQ(DisplayForm(c.text, s), c.display) << UnicodeString(c.text).ToUtf8();
    }
}

TEST(NumberText, ValueTexts) {
    TNumberTextSettings s = Settings(TEditDataType::Integer, true, L"%05d");
    // false asks for the display text and true for the entry text; with separators on, the display
    // text is grouped.
    EXPECT_EQ(numbertext::IntegerValueText(1234567, s, false), L"1,234,567");
    EXPECT_EQ(numbertext::IntegerValueText(1234567, s, true), L"1234567");
    EXPECT_EQ(numbertext::IntegerValueText(NoIntegerValue, s, true), L"");
    s.UseComma = false;
    EXPECT_EQ(numbertext::IntegerValueText(1234567, s, false), L"1234567");  // Format is not applied

    TNumberTextSettings r = Settings(TEditDataType::Real, false, L"[%.4f]");
    r.NumberOfDecimal = 2;
    EXPECT_EQ(numbertext::RealValueText(1.23456, r, false), L"[1.2300]");  // 1.23 reaches the format
    EXPECT_EQ(numbertext::RealValueText(NoRealValue, r, false), L"");
    r.UseComma = true;
    // The value is first cut to two decimals, 1234.56, then grouped for display and, for entry,
    // passed through the format as [1234.5600].
    EXPECT_EQ(numbertext::RealValueText(1234.5678, r, false), L"1,234.56");
    EXPECT_EQ(numbertext::RealValueText(1234.5678, r, true), L"[1234.5600]");
    r.RoundType = static_cast<TEditRound>(7);  // unknown modes cut like Omit
    EXPECT_EQ(numbertext::FormatRealWithCommas(1.239, r), L"1.23");
}

TEST(NumberText, KeyFilters) {
    using K = TEditKeyFilter;
    struct Case { K filter; const wchar_t* accepted; const wchar_t* rejected; };
    // Each filter accepts its listed characters and rejects the others shown: Number takes a dot
    // but no sign, RealNumber adds '-', Mail takes no capitals, and full-width digits are not
    // digits to Alphanumeric or Number.
    const Case cases[] = {
        {K::None, L"aZ9 -あ\x7f", L""},
        {K::Alphanumeric, L"AZaz09-_", L" .@あ１\x7f"},
        {K::Number, L"0123456789.", L"-+,a１"},
        {K::RealNumber, L"09-.", L"+,e"},
        {K::PostCode, L"09-", L"./ "},
        {K::Date, L"09/", L"-."},
        {K::Code, L"AZaz09%*+-._", L"/@ "},
        {K::Telephone, L"09-", L"+() "},
        {K::Mail, L"az09!#$%&'*+-/=?^_`{|}~.@", L"AZ ,\"あ"},
    };
    for (const auto& c : cases) {
        // Fresh settings for each filter, so BlockReturnKey starts at its default, which rejects
        // '\r'.
        TNumberTextSettings s;
        s.KeyFilter = c.filter;
        for (const wchar_t* p = c.accepted; *p; ++p)
            EXPECT_TRUE(numbertext::IsValidKey(*p, s)) << static_cast<int>(c.filter) << " " << int(*p);
        for (const wchar_t* p = c.rejected; *p; ++p)
            EXPECT_FALSE(numbertext::IsValidKey(*p, s)) << static_cast<int>(c.filter) << " " << int(*p);
        // Control characters pass every filter; Enter only while it is not blocked.
        EXPECT_TRUE(numbertext::IsValidKey(L'\b', s));
        EXPECT_TRUE(numbertext::IsValidKey(L'\x16', s));  // Ctrl+V
        EXPECT_FALSE(numbertext::IsValidKey(L'\r', s));
        s.BlockReturnKey = false;
        EXPECT_TRUE(numbertext::IsValidKey(L'\r', s));
    }
    wchar_t key = L'A';
    // The filter functions work in place: a rejected key becomes '\0', while an allowed control
    // key such as Tab stays.
    FilterMail(key);
    EXPECT_EQ(key, L'\0');
    key = L'\t';
    FilterNumber(key);
    EXPECT_EQ(key, L'\t');
}

TEST(NumberText, PasteRule) {
    TNumberTextSettings s;
    s.KeyFilter = TEditKeyFilter::Number;
    struct Case { const wchar_t* clipboard; std::optional<UnicodeString> pasted; };
    // Pasting keeps only the clipboard text before its first line break, whether CR LF, LF or CR.
    // That part must pass the key filter character by character or nothing is pasted, and a
    // leading break pastes empty text.
    const Case cases[] = {
        {L"12\r\nabc", UnicodeString(L"12")},
        {L"12\nabc", UnicodeString(L"12")},
        {L"12\rabc", UnicodeString(L"12")},
        {L"1a", std::nullopt},
        {L"a1", std::nullopt},
        {L"\r\nabc", UnicodeString()},
        {L"3.5", UnicodeString(L"3.5")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbertext::PasteText(c.clipboard, s), c.pasted) << UnicodeString(c.clipboard).ToUtf8();
    s.KeyFilter = TEditKeyFilter::None;
    EXPECT_EQ(numbertext::PasteText(L"a\tb", s), UnicodeString(L"a\tb"));
}

TEST(NumberText, SplitString) {
    struct Case { const wchar_t* text; const wchar_t* delimiter; bool result; std::vector<UnicodeString> pieces; };
    // Spaces are trimmed from the ends of the whole text, not from each piece, so " a b " gives "a
    // b" while "b " keeps its space. A trailing delimiter adds no empty piece, empty pieces in
    // between stay, and the match is case-sensitive. The list is cleared first, and empty text or
    // an empty delimiter returns false with the list left empty.
    const Case cases[] = {
        {L"a,,b , ", L",", true, {L"a", L"", L"b "}},
        {L"a;b", L";", true, {L"a", L"b"}},
        {L"a;", L";", true, {L"a"}},
        {L" a b ", L";", true, {L"a b"}},
        {L"x::y::", L"::", true, {L"x", L"y"}},
        {L"aXbxc", L"x", true, {L"aXb", L"c"}},
        {L"", L";", false, {}},
        {L"a;b", L"", false, {}},
    };
    for (const auto& c : cases) {
        TStringList list;
        list.Add(L"old");
        EXPECT_EQ(SplitString(&list, c.text, c.delimiter), c.result) << UnicodeString(c.text).ToUtf8();
        EXPECT_EQ(list.ToVector(), c.pieces) << UnicodeString(c.text).ToUtf8();
    }
}

}  // namespace
