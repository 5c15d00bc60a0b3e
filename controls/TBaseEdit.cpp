/*
 * Provides a one-line edit built on a memo window that draws its own frame, colours, text and
 * search icon, filters typed, pasted and IME-composed characters, and can hold numbers. Free
 * functions parse and format number text (comma grouping, rounding, a user printf-style Format).
 * The numbertext layer picks the entry form shown while focused and the display form shown
 * otherwise. The baseedit layer computes the text rectangle and the painting colours. TBaseEdit
 * ties these to window messages: DoEnter and DoExit swap the two forms, and KeyPress, paste and
 * IME results all pass through the same key filter. Size, layout, font, alignment and masking
 * changes re-create the window or recompute the text rectangle.
 */
#include "TBaseEdit.h"

#include "Clipbrd.h"
#include "GdiObjects.h"

#include <imm.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

// Each name maps to the numeric value the streaming system stores for the enumeration.
const TIdentMap EditKeyFilterIdents{{{L"None", 0},
                                      {L"Alphanumeric", 1},
                                      {L"Number", 2},
                                      {L"RealNumber", 3},
                                      {L"PostCode", 4},
                                      {L"Date", 5},
                                      {L"Code", 6},
                                      {L"Telephone", 7},
                                      {L"Mail", 8}}, L"TEditKeyFilter"};
const TIdentMap EditRoundIdents{{{L"Revalue", 0}, {L"Omit", 1}, {L"Round", 2}}, L"TEditRound"};
const TIdentMap EditDataTypeIdents{{{L"String", 0}, {L"Integer", 1}, {L"Real", 2}}, L"TEditDataType"};

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// The blanks a C run-time number conversion skips.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

UnicodeString Widen(const char* text, size_t length) {
    std::wstring out(length, L'\0');
    // Each byte becomes the character of the same code, which is exact for the ASCII text the
    // number routines produce.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return UnicodeString(std::move(out));
}

// Fixed notation with `decimals` digits after the point, correctly rounded, into out
// (capacity includes the terminating NUL). False when the text does not fit.
bool PrintFixed(double value, int decimals, char* out, size_t capacity, size_t& length) {
    // One byte of the capacity is held back for the NUL. to_chars reports failure when the text
    // does not fit, and the caller then gets false.
    const auto result = std::to_chars(out, out + capacity - 1, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return false;
    length = static_cast<size_t>(result.ptr - out);
    out[length] = '\0';
    return true;
}

// Drops trailing zeros (never the first character), then a trailing ".".
void TrimZeros(const char* text, size_t& length) {
    while (length > 1 && text[length - 1] == '0') --length;
    // Example: "1.500" becomes "1.5", and "2.000" becomes "2." and then "2". The first character
    // always stays, so "0.000" ends as "0".
    if (length > 0 && !(text[length - 1] >= '0' && text[length - 1] <= '9')) --length;
}

// Groups the integer part by threes; false when the result exceeds maxLength.
bool GroupThousands(std::wstring_view whole, std::wstring_view fraction, size_t maxLength, std::wstring& out) {
    out.clear();
    const size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
        out += whole[i];
        const size_t rest = n - i - 1;
        // A comma follows a digit when a positive multiple of three digits remains, but never the
        // sign. Example: "-1234567" gives "-1,234,567", and "-123456" gives "-123,456" with no
        // comma after the sign.
        if (rest > 0 && rest % 3 == 0 && whole[i] != L'-') out += L',';
        // The length check runs at each step, so an over-long number fails early.
        if (out.size() > maxLength) return false;
    }
    out += fraction;
    return out.size() <= maxLength;
}

// wcstod's grammar for decimal numbers (with "inf", "infinity" and "nan"): the length of the
// longest number prefix of s after leading blanks, 0 when there is none.
size_t ParseRealPrefix(std::wstring_view s, double& value) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    // A '+' is only skipped; only '-' is copied into the text, since from_chars accepts no plus
    // sign.
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';

    auto matchWord = [&](const wchar_t* word) {
        size_t k = 0;
        for (; word[k]; ++k)
            if (i + k >= s.size() || (s[i + k] | 0x20) != word[k]) return size_t(0);
        return k;
    };
    if (size_t k = matchWord(L"infinity"); k || (k = matchWord(L"inf"))) {
        value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return i + k;
    }
    if (size_t k = matchWord(L"nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
        return i + k;
    }

    std::string digits;  // ASCII copy for the conversion, sign included
    if (negative) digits += '-';
    int intDigits = 0, fractionZeros = 0;
    bool seenNonZero = false, any = false;
    size_t j = i;
    for (; j < s.size() && IsDigit(s[j]); ++j) {
        any = true;
        if (s[j] != L'0') seenNonZero = true;
        // Leading zeros are not counted, so intDigits is the number of significant integer digits,
        // as used for the range fallback below.
        if (seenNonZero) ++intDigits;
        digits += static_cast<char>(s[j]);
    }
    if (j < s.size() && s[j] == L'.') {
        size_t k = j + 1;
        std::string fraction;
        for (; k < s.size() && IsDigit(s[k]); ++k) {
            if (s[k] != L'0') seenNonZero = true;
            else if (!seenNonZero) ++fractionZeros;
            fraction += static_cast<char>(s[k]);
        }
        // A point is consumed only next to at least one digit, so "." alone is no number, while
        // "5." and ".5" are.
        if (any || !fraction.empty()) {
            any = true;
            digits += '.';
            digits += fraction;
            j = k;
        }
    }
    if (!any) return 0;
    long long exponent = 0;
    if (j < s.size() && (s[j] == L'e' || s[j] == L'E')) {
        size_t k = j + 1;
        bool expNegative = false;
        if (k < s.size() && (s[k] == L'+' || s[k] == L'-')) expNegative = s[k++] == L'-';
        // An exponent needs at least one digit; otherwise the 'e' and any sign stay unconsumed, as
        // in "5e" which reads 5 with length 1.
        if (k < s.size() && IsDigit(s[k])) {
            digits += 'e';
            if (expNegative) digits += '-';
            for (; k < s.size() && IsDigit(s[k]); ++k) {
                digits += static_cast<char>(s[k]);
                // The exponent's value stops growing at 100000, which is enough to decide overflow
                // and cannot overflow itself.
                if (exponent < 100000) exponent = exponent * 10 + (s[k] - L'0');
            }
            if (expNegative) exponent = -exponent;
            j = k;
        }
    }
    double parsed = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one follows from the decimal exponent
        // of the first significant digit.
        const long long magnitude = (intDigits > 0 ? intDigits : -fractionZeros) + exponent;
        parsed = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) parsed = -parsed;
    } else if (result.ec != std::errc()) {
        return 0;
    }
    value = parsed;
    return j;
}

// Optional sign and decimal digits (after blanks) as a 32-bit value: the length consumed
// (0 when no digit), and whether the value fits.
size_t ParseIntegerPrefix(std::wstring_view s, int32_t& value, bool& inRange) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    const size_t first = i;
    long long magnitude = 0;
    inRange = true;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        magnitude = magnitude * 10 + (s[i] - L'0');
        // The magnitude is capped at 2^31, so "-2147483648" still fits, while any longer digit run
        // is marked out of range without overflowing.
        if (magnitude > 2147483648LL) {
            inRange = false;
            magnitude = 2147483648LL;
        }
    }
    if (i == first) return 0;
    const long long v = negative ? -magnitude : magnitude;
    // Positive 2147483648 is out of range, and the value is then reported as 0.
    if (v > std::numeric_limits<int32_t>::max()) inRange = false;
    value = inRange ? static_cast<int32_t>(v) : 0;
    return i;
}

UnicodeString IntText(int32_t value) {
    // Sixteen bytes hold any int32 text, which is at most 11 characters.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Widen(buffer, static_cast<size_t>(result.ptr - buffer));
}

bool IsFinite(double v) { return std::isfinite(v); }

// One conversion of a user format, as parsed.
struct TConversion {
    // The flag characters in the order written, any of "-+ #0".
    std::string Flags;
    int Width = -1, Precision = -1;
    // 'l' and 'L' are only checked and are left out when the conversion is rebuilt.
    char Length = 0;  // 'h' (also for hh), 'H' for hh, 'l', 'L', or 0
    char Type = 0;
    size_t Begin = 0, End = 0;  // the conversion's place in the format
};

// Exactly one conversion (besides "%%") fitting the argument, or nothing.
std::optional<TConversion> ParseFormat(std::wstring_view f, TFormatArgument argument) {
    std::optional<TConversion> found;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != L'%') continue;
        // "%%" is a literal percent sign and does not count as a conversion.
        if (i + 1 < f.size() && f[i + 1] == L'%') {
            ++i;
            continue;
        }
        if (found) return std::nullopt;  // a second conversion
        TConversion c;
        c.Begin = i;
        size_t j = i + 1;
        while (j < f.size() && std::wstring_view(L"-+ #0").find(f[j]) != std::wstring_view::npos)
            c.Flags += static_cast<char>(f[j++]);
        auto number = [&](int& out) {
            const size_t start = j;
            long long v = 0;
            while (j < f.size() && IsDigit(f[j])) {
                v = v * 10 + (f[j++] - L'0');
                // A width or precision above 9999 rejects the whole format.
                if (v > 9999) return false;
            }
            // Without digits the field keeps its default: -1 for width, and 0 for a precision
            // written as a bare ".".
            if (j > start) out = static_cast<int>(v);
            return true;
        };
        if (!number(c.Width)) return std::nullopt;
        if (j < f.size() && f[j] == L'.') {
            ++j;
            c.Precision = 0;
            if (!number(c.Precision)) return std::nullopt;
        }
        if (j < f.size() && f[j] == L'h') {
            c.Length = 'h';
            if (++j < f.size() && f[j] == L'h') {
                c.Length = 'H';
                ++j;
            }
        } else if (j < f.size() && (f[j] == L'l' || f[j] == L'L')) {
            c.Length = static_cast<char>(f[j++]);
        }
        // A format ending inside a conversion, like "abc%5", is rejected; so is "*", which is
        // neither digit nor type.
        if (j >= f.size()) return std::nullopt;
        const wchar_t type = f[j];
        const bool integerType = std::wstring_view(L"diouxX").find(type) != std::wstring_view::npos;
        const bool realType = std::wstring_view(L"fFeEgGaA").find(type) != std::wstring_view::npos;
        // Integer values take d, i, o, u, x or X without 'L'; real values take f, F, e, E, g, G, a
        // or A without 'h' or "hh". Example: "%5.2f" works only for reals, and "%d" only for
        // integers.
        if (argument == TFormatArgument::Integer ? !(integerType && c.Length != 'L')
                                                 : !(realType && c.Length != 'h' && c.Length != 'H'))
            return std::nullopt;
        c.Type = static_cast<char>(type);
        c.End = j + 1;
        found = c;
        // The scan goes on past the conversion, so a second one is still found and rejected.
        i = j;
    }
    return found;
}

// The literal text of a format piece, "%%" read as "%".
void AppendLiteral(std::wstring& out, std::wstring_view piece) {
    for (size_t i = 0; i < piece.size(); ++i) {
        out += piece[i];
        // The second percent of a pair is skipped, so "%%" adds a single "%".
        if (piece[i] == L'%' && i + 1 < piece.size() && piece[i + 1] == L'%') ++i;
    }
}

template <class T>
std::optional<UnicodeString> ApplyFormat(const UnicodeString& format, T value, TFormatArgument argument) {
    const std::wstring_view f = format;
    const auto c = ParseFormat(f, argument);
    if (!c) return std::nullopt;
    // The conversion is rebuilt from its checked parts; the value goes in as the type the
    // rebuilt conversion reads.
    std::string conversion(1, '%');
    conversion += c->Flags;
    if (c->Width >= 0) conversion += std::to_string(c->Width);
    if (c->Precision >= 0) {
        conversion += '.';
        conversion += std::to_string(c->Precision);
    }
    if (c->Length == 'h') conversion += "h";
    if (c->Length == 'H') conversion += "hh";
    conversion += c->Type;
    char converted[512];
    // The format string is rebuilt from checked parts only, so snprintf sees a single conversion
    // that matches the argument type.
    const int n = std::snprintf(converted, sizeof converted, conversion.c_str(), value);
    // Text longer than the buffer, such as from a large width, gives an empty string rather than
    // no result.
    if (n < 0 || static_cast<size_t>(n) >= sizeof converted) return UnicodeString();
    std::wstring out;
    AppendLiteral(out, f.substr(0, c->Begin));
    // The literal pieces are copied as wide text around the converted number, so non-ASCII text
    // around the conversion survives.
    out += Widen(converted, static_cast<size_t>(n)).std();
    AppendLiteral(out, f.substr(c->End));
    return UnicodeString(std::move(out));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Number text

UnicodeString RemoveCommas(const UnicodeString& text) {
    std::wstring out;
    out.reserve(text.Length());
    for (wchar_t c : text.std())
        if (c != L',') out += c;
    return UnicodeString(std::move(out));
}

UnicodeString FormatIntWithCommas(int32_t value) {
    // The no-value marker gives an empty text.
    if (value == NoIntegerValue) return UnicodeString();
    std::wstring out;
    if (!GroupThousands(IntText(value), {}, IntegerTextMaxLength, out)) return UnicodeString();
    return UnicodeString(std::move(out));
}

UnicodeString InsertCommasReal(const UnicodeString& text) {
    const std::wstring_view t = text;
    // Only the part before the first point is grouped; the point and fraction are appended as they
    // are. Text without a point is grouped whole.
    const size_t point = t.find(L'.');
    const std::wstring_view whole = t.substr(0, point);
    const std::wstring_view fraction = point == std::wstring_view::npos ? std::wstring_view() : t.substr(point);
    std::wstring out;
    if (!GroupThousands(whole, fraction, RealTextMaxLength, out)) return UnicodeString();
    return UnicodeString(std::move(out));
}

double RoundValue(double x, TEditRound mode) {
    // Infinity and NaN are passed through unchanged.
    if (!IsFinite(x)) return x;
    // T: x with six decimals. Every finite double fits (at most 309 digits before the point).
    char t[340];
    size_t length = 0;
    // Six decimals decide the rounding, so a fraction below 0.0000005 counts as zero.
    if (!PrintFixed(x, 6, t, sizeof t, length)) return x;
    const char* point = std::char_traits<char>::find(t, length, '.');
    double cut = 0.0;
    // from_chars reads only the integer part, which truncates toward zero.
    std::from_chars(t, point, cut);  // "-0" gives -0.0
    const char firstDecimal = point[1];
    bool fractionZero = true;
    for (const char* p = point + 1; p < t + length; ++p)
        if (*p != '0') fractionZero = false;

    switch (mode) {
    case TEditRound::Revalue:
        // Revalue rounds away from zero for positive values with any fraction and truncates
        // negatives. Example: 2.3 gives 3, 2.0 gives 2, -2.3 gives -2.
        if (x >= 0) return fractionZero ? cut : cut + 1.0;
        return cut;
    case TEditRound::Round:
        // Round looks at the first decimal and rounds half away from zero. Example: 2.5 gives 3,
        // 2.4 gives 2, -2.5 gives -3.
        if (firstDecimal >= '5') return x >= 0 ? std::ceil(x) : std::floor(x);
        return cut;
    case TEditRound::Omit:
    default:
        return cut;
    }
}

UnicodeString FormatReal(double value, int decimals, TEditRound mode) {
    // The no-value marker and non-finite values give an empty text.
    if (value == NoRealValue || !IsFinite(value)) return UnicodeString();
    char text[RealTextMaxLength + 1];
    size_t length = 0;
    if (decimals > 0) {
        if (decimals >= RealTextMaxLength) return UnicodeString();  // "0." alone would not fit
        // Positive decimals scale the value, round it as a whole number, and scale back. Example:
        // 1.26 with 1 decimal is 12.6, which gives 1.3 under Round or Revalue and 1.2 under Omit.
        // Trailing zeros then go, so "1.20" shows as "1.2".
        const double scale = std::pow(10.0, decimals);
        const double scaled = value * scale;
        if (!IsFinite(scaled)) return UnicodeString();
        const double r = RoundValue(scaled, mode) / scale;
        if (!PrintFixed(r, decimals, text, sizeof text, length)) return UnicodeString();
        TrimZeros(text, length);
    } else if (decimals == 0) {
        // The whole-number text of the rounded value; a rounded -0.3 reads "0".
        const double r = RoundValue(value, mode) + 0.0;
        if (!PrintFixed(r, 0, text, sizeof text, length)) return UnicodeString();
    } else {
        // Negative decimals round to a whole number, then print it with six decimals and trim
        // them, which leaves the whole number.
        const double r = RoundValue(value, mode);
        if (!PrintFixed(r, 6, text, sizeof text, length)) return UnicodeString();
        TrimZeros(text, length);
    }
    return Widen(text, length);
}

bool SplitString(TStrings* list, const UnicodeString& text, const UnicodeString& delimiter) {
    // The list is always cleared, even when false is returned for an empty text or delimiter.
    list->BeginUpdate();
    list->Clear();
    bool result = false;
    if (!text.IsEmpty() && !delimiter.IsEmpty()) {
        const std::wstring_view t = text, d = delimiter;
        size_t from = 0;
        for (size_t at = t.find(d); at != std::wstring_view::npos; at = t.find(d, from)) {
            // Pieces before each delimiter are added as they are, empty ones included; only the
            // last piece is trimmed, and it is dropped when empty. Example: "a,,b ," with ","
            // gives "a", "", "b ".
            list->Add(UnicodeString(t.substr(from, at - from)));
            from = at + d.size();
        }
        const UnicodeString rest = UnicodeString(t.substr(from)).Trim();
        if (!rest.IsEmpty()) list->Add(rest);
        result = true;
    }
    list->EndUpdate();
    return result;
}

namespace {
bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
void Keep(wchar_t& key, bool accepted) {
    // Control characters below 32 (backspace, Enter, tab) pass every filter; only printable keys
    // are checked.
    if (key >= 32 && !accepted) key = 0;
}
bool OneOf(wchar_t c, std::wstring_view marks) { return marks.find(c) != std::wstring_view::npos; }
}  // namespace

void FilterAlphanumeric(wchar_t& key) { Keep(key, IsLetter(key) || IsDigit(key) || OneOf(key, L"-_")); }
void FilterNumber(wchar_t& key) { Keep(key, IsDigit(key) || key == L'.'); }
void FilterRealNumber(wchar_t& key) { Keep(key, IsDigit(key) || OneOf(key, L"-.")); }
void FilterPostCode(wchar_t& key) { Keep(key, IsDigit(key) || key == L'-'); }
void FilterDate(wchar_t& key) { Keep(key, IsDigit(key) || key == L'/'); }
void FilterCode(wchar_t& key) { Keep(key, IsLetter(key) || IsDigit(key) || OneOf(key, L"%*+-._")); }
void FilterTelephone(wchar_t& key) { Keep(key, IsDigit(key) || key == L'-'); }
void FilterMail(wchar_t& key) {
    // Only lower-case letters are accepted here.
    Keep(key, (key >= L'a' && key <= L'z') || IsDigit(key) || OneOf(key, L"!#$%&'*+-/=?^_`{|}~.@"));
}

// ---------------------------------------------------------------------------------------
// Readings

int32_t ReadIntegerField(const UnicodeString& text) {
    // Only a leading '-' counts; commas are skipped anywhere, and any other character gives the
    // no-value marker. Example: "-1,234" reads -1234, and "12a" reads no value.
    if (text.IsEmpty() || text.Length() > IntegerFieldMaxLength) return NoIntegerValue;
    std::wstring copied;
    const std::wstring& t = text.std();
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == L',') continue;
        if (IsDigit(t[i]) || (t[i] == L'-' && i == 0))
            copied += t[i];
        else
            return NoIntegerValue;
    }
    // Text that is only commas, or only a minus, reads as 0.
    if (copied.empty() || copied == L"-") return 0;
    int32_t value = 0;
    bool inRange = true;
    ParseIntegerPrefix(copied, value, inRange);
    return inRange ? value : NoIntegerValue;
}

double ReadRealField(const UnicodeString& text) {
    if (text.IsEmpty() || text.Length() > RealFieldMaxLength) return NoRealValue;
    double value = 0.0;
    // Text after the number is ignored, so "12abc" reads 12. Text with no number reads 0, and
    // infinity or NaN gives the no-value marker.
    if (ParseRealPrefix(RemoveCommas(text), value) == 0) return 0.0;
    return IsFinite(value) ? value : NoRealValue;
}

int32_t ReadIntegerValue(const UnicodeString& text) {
    const UnicodeString t = RemoveCommas(text.Trim());
    if (t.IsEmpty()) return NoIntegerValue;
    int32_t value = 0;
    bool inRange = true;
    const size_t used = ParseIntegerPrefix(t, value, inRange);
    // Unlike the field reading, the whole trimmed text must be the number. Example: " 1,234 "
    // gives 1234, and "12abc" gives no value.
    if (used != static_cast<size_t>(t.Length()) || !inRange) return NoIntegerValue;
    return value;
}

double ReadRealValue(const UnicodeString& text) {
    const UnicodeString t = RemoveCommas(text.Trim());
    if (t.IsEmpty()) return NoRealValue;
    double value = 0.0;
    const size_t used = ParseRealPrefix(t, value);
    if (used != static_cast<size_t>(t.Length()) || !IsFinite(value)) return NoRealValue;
    return value;
}

// ---------------------------------------------------------------------------------------
// The user's Format

bool IsUsableFormat(const UnicodeString& format, TFormatArgument argument) {
    return ParseFormat(format, argument).has_value();
}

std::optional<UnicodeString> FormatValue(const UnicodeString& format, int32_t value) {
    // Passed as int, matching the rebuilt conversion, which never keeps 'l'.
    return ApplyFormat(format, static_cast<int>(value), TFormatArgument::Integer);
}

std::optional<UnicodeString> FormatValue(const UnicodeString& format, double value) {
    return ApplyFormat(format, value, TFormatArgument::Real);
}

// ---------------------------------------------------------------------------------------
// The field's texts

namespace numbertext {

TEditRound RoundMode(TEditRound roundType) {
    // Any other value falls back to Omit.
    return roundType == TEditRound::Revalue || roundType == TEditRound::Round ? roundType : TEditRound::Omit;
}

// Gives the text shown while the field has focus: commas removed, then the user Format, or the
// plain number when the Format does not fit. Example: an integer field showing "1,234" enters as
// "1234"; a real one showing "1,234.567" enters as "1234.56". Text that is not a number becomes
// empty.
UnicodeString EntryForm(const UnicodeString& text, const TNumberTextSettings& s) {
    switch (s.DataType) {
    case TEditDataType::Integer: {
        const int32_t v = ReadIntegerField(text);
        if (v == NoIntegerValue) return UnicodeString();
        if (auto formatted = FormatValue(s.Format, v)) return *formatted;
        return IntText(v);
    }
    case TEditDataType::Real: {
        const double v = ReadRealField(text);
        if (v == NoRealValue) return UnicodeString();
        if (auto formatted = FormatValue(s.Format, v)) return *formatted;
        return FormatReal(v, 2, TEditRound::Omit);
    }
    default:
        return text;
    }
}

// Gives the text shown without focus. UseComma takes priority over Format; a real gets two
// decimals, truncated. Example: "1234.567" is shown as "1,234.56". An unusable Format keeps the
// text as typed.
UnicodeString DisplayForm(const UnicodeString& text, const TNumberTextSettings& s) {
    if (s.UseComma) {
        switch (s.DataType) {
        case TEditDataType::Integer: return FormatIntWithCommas(ReadIntegerField(text));
        case TEditDataType::Real: return InsertCommasReal(FormatReal(ReadRealField(text), 2, TEditRound::Omit));
        default: return text;
        }
    }
    switch (s.DataType) {
    case TEditDataType::Integer:
        if (IsUsableFormat(s.Format, TFormatArgument::Integer)) {
            const int32_t v = ReadIntegerField(text);
            // IsUsableFormat has just checked the format, so FormatValue always returns a value
            // here.
            return v == NoIntegerValue ? UnicodeString() : *FormatValue(s.Format, v);
        }
        return text;
    case TEditDataType::Real:
        if (IsUsableFormat(s.Format, TFormatArgument::Real)) {
            const double v = ReadRealField(text);
            return v == NoRealValue ? UnicodeString() : *FormatValue(s.Format, v);
        }
        return text;
    default:
        return text;
    }
}

UnicodeString FormatRealWithCommas(double value, const TNumberTextSettings& s) {
    return InsertCommasReal(FormatReal(value, s.NumberOfDecimal, RoundMode(s.RoundType)));
}

UnicodeString RealToText(double value, const TNumberTextSettings& s) {
    if (value == NoRealValue) return UnicodeString();
    // The value is rounded to NumberOfDecimal first; a usable Format then reformats the rounded
    // text, so both settings apply. Empty rounded text is formatted as 0.
    UnicodeString text = FormatReal(value, s.NumberOfDecimal, RoundMode(s.RoundType));
    if (IsUsableFormat(s.Format, TFormatArgument::Real)) {
        const double r = ReadRealField(text);
        text = *FormatValue(s.Format, r == NoRealValue ? 0.0 : r);
    }
    return text;
}

UnicodeString IntegerValueText(int32_t value, const TNumberTextSettings& s, bool editing) {
    // Commas are left out while editing, so the entry form never carries them.
    if (s.UseComma && !editing) return FormatIntWithCommas(value);
    return value == NoIntegerValue ? UnicodeString() : IntText(value);
}

UnicodeString RealValueText(double value, const TNumberTextSettings& s, bool editing) {
    if (s.UseComma && !editing) return FormatRealWithCommas(value, s);
    return RealToText(value, s);
}

bool IsValidKey(wchar_t key, const TNumberTextSettings& s) {
    // Enter is refused outright when BlockReturnKey is set, before any filter runs.
    if (key == L'\r' && s.BlockReturnKey) return false;
    // The filter works on a copy, so the caller's key is never changed here.
    wchar_t copy = key;
    switch (s.KeyFilter) {
    case TEditKeyFilter::Alphanumeric: FilterAlphanumeric(copy); break;
    case TEditKeyFilter::Number: FilterNumber(copy); break;
    case TEditKeyFilter::RealNumber: FilterRealNumber(copy); break;
    case TEditKeyFilter::PostCode: FilterPostCode(copy); break;
    case TEditKeyFilter::Date: FilterDate(copy); break;
    case TEditKeyFilter::Code: FilterCode(copy); break;
    case TEditKeyFilter::Telephone: FilterTelephone(copy); break;
    case TEditKeyFilter::Mail: FilterMail(copy); break;
    default: break;
    }
    return copy != 0;
}

UnicodeString FirstLine(const UnicodeString& text) {
    const std::wstring_view t = text;
    // Text without CR or LF is returned whole.
    return UnicodeString(t.substr(0, t.find_first_of(L"\r\n")));
}

std::optional<UnicodeString> PasteText(const UnicodeString& clipboardText, const TNumberTextSettings& s) {
    UnicodeString line = FirstLine(clipboardText);
    // A single refused character rejects the whole paste rather than dropping just that character.
    for (wchar_t c : line.std())
        if (!IsValidKey(c, s)) return std::nullopt;
    return line;
}

}  // namespace numbertext

// ---------------------------------------------------------------------------------------
// Geometry and colours

namespace baseedit {

TRect EditRectFor(const TRect& client, const TEdges& margins, TTextLayout layout, bool beBorder,
                  std::optional<int> textHeight, const TRect& previous) {
    // Fields that a layout does not set keep their previous values. Center and Bottom leave the
    // top and bottom unchanged when no text height could be measured.
    TRect r = previous;
    r.Left = client.Left + margins.Left;
    r.Right = client.Right - margins.Right;
    switch (layout) {
    case tlTop: {
        const int b = beBorder ? 1 : 0;
        // Example: margins of 3 with a border give a top 2 below the client top, and a bottom 2
        // above the client bottom.
        r.Top = client.Top + margins.Top + b - 2;
        r.Bottom = client.Bottom - margins.Bottom - b + 2;
        break;
    }
    case tlCenter:
        if (textHeight) {
            // Vertical margins are ignored here. Example: a client 20 high and a text 16 high give
            // d 2, so the text spans 2..18.
            const int d = (client.Bottom - client.Top - *textHeight) / 2;
            r.Top = client.Top + d;
            r.Bottom = client.Bottom - d;
        }
        break;
    case tlBottom:
        // The text stands on the bottom margin, one text height high.
        if (textHeight) {
            r.Bottom = client.Bottom - margins.Bottom;
            r.Top = r.Bottom - *textHeight;
        }
        break;
    }
    return r;
}

int TextLeft(TAlignment alignment, const TRect& editRect, int textWidth) {
    switch (alignment) {
    // Example: a rectangle from 3 to 103 and a text 40 wide start at 3 + 50 - 20 = 33.
    case taCenter: return editRect.Left + (editRect.Right - editRect.Left) / 2 - textWidth / 2;
    case taRightJustify: return editRect.Right - textWidth;
    default: return editRect.Left;
    }
}

TRect SearchIconRect(const TRect& client, int width, int height) {
    // The icon ends one pixel inside the right edge and is centred over the client's height.
    const int x = client.Right - 1 - width;
    const int y = (client.Bottom - client.Top - height) / 2;
    return Rect(x, y, x + width, y + height);
}

UnicodeString PaintedText(const UnicodeString& text, wchar_t passwordChar) {
    if (passwordChar == 0) return text;
    // One password character per character of the text, so the mask shows the true length.
    return UnicodeString(std::wstring(static_cast<size_t>(text.Length()), passwordChar));
}

TColor BackColor(const TStateColors& colors, bool readOnly, bool focused) {
    // Read-only overrides focus for the background.
    if (readOnly) return colors.ReadOnly;
    return focused ? colors.Enter : colors.Exit;
}

TColor BorderPenColor(const TStateColors& colors, bool readOnly, bool enabled) {
    // Disabled overrides read-only for the border.
    if (!enabled) return colors.DisableBorder;
    return readOnly ? colors.ReadOnlyBorder : colors.Border;
}

}  // namespace baseedit

// ---------------------------------------------------------------------------------------
// TBaseEdit

namespace {
// An inherited getter as a member of TBaseEdit, for the descriptors declared again here.
template <class T, class Base>
T (TBaseEdit::*Getter(T (Base::*get)() const))() const {
    // Converts a pointer to a base-class getter into a TBaseEdit member pointer, the type the
    // descriptors declared again below expect.
    return static_cast<T (TBaseEdit::*)() const>(get);
}
}  // namespace

const TClassInfo& TBaseEdit::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBaseEdit, TCustomMemo>(
        L"TBaseEdit",
        {
            EnumProp(L"AlignmentEdit", &TBaseEdit::AlignmentEdit, &TBaseEdit::SetAlignmentEdit, AlignmentIdents,
                     std::optional(taLeftJustify)),
            EnumProp(L"AlignmentReadOnly", &TBaseEdit::AlignmentReadOnly, &TBaseEdit::SetAlignmentReadOnly,
                     AlignmentIdents, std::optional(taLeftJustify)),
            EnumProp(L"Layout", &TBaseEdit::Layout, &TBaseEdit::SetLayout, TextLayoutIdents, std::optional(tlCenter)),
            BoolProp(L"BeBorder", &TBaseEdit::BeBorder, &TBaseEdit::SetBeBorder, true),
            IntProp(L"BorderColor", &TBaseEdit::BorderColor, &TBaseEdit::SetBorderColor, int64_t(clGray), &ColorIdents),
            IntProp(L"EnterColor", &TBaseEdit::EnterColor, &TBaseEdit::SetEnterColor, int64_t(clWhite), &ColorIdents),
            IntProp(L"ExitColor", &TBaseEdit::ExitColor, &TBaseEdit::SetExitColor, int64_t(clWhite), &ColorIdents),
            IntProp(L"ReadOnlyColor", &TBaseEdit::ReadOnlyColor, &TBaseEdit::SetReadOnlyColor, int64_t(clSilver),
                    &ColorIdents),
            IntProp(L"ReadOnlyBorderColor", &TBaseEdit::ReadOnlyBorderColor, &TBaseEdit::SetReadOnlyBorderColor,
                    int64_t(clBtnShadow), &ColorIdents),
            IntProp(L"dx", &TBaseEdit::dx, &TBaseEdit::Setdx, 0),
            IntProp(L"dy", &TBaseEdit::dy, &TBaseEdit::Setdy, 0),
            EnumProp(L"KeyFilter", &TBaseEdit::KeyFilter, &TBaseEdit::SetKeyFilter, EditKeyFilterIdents,
                     std::optional(TEditKeyFilter::None)),
            BoolProp(L"UseComma", &TBaseEdit::UseComma, &TBaseEdit::SetUseComma, false),
            IntProp(L"NumberOfDecimal", &TBaseEdit::NumberOfDecimal, &TBaseEdit::SetNumberOfDecimal, 0),
            EnumProp(L"RoundType", &TBaseEdit::RoundType, &TBaseEdit::SetRoundType, EditRoundIdents,
                     std::optional(TEditRound::Omit)),
            EnumProp(L"DataType", &TBaseEdit::DataType, &TBaseEdit::SetDataType, EditDataTypeIdents,
                     std::optional(TEditDataType::String)),
            BoolProp(L"BlockReturnKey", &TBaseEdit::BlockReturnKey, &TBaseEdit::SetBlockReturnKey, true),
            StrProp(L"Format", &TBaseEdit::Format, &TBaseEdit::SetFormat, UnicodeString()),
            ObjectProp(L"SrchIcon", &TBaseEdit::SrchIcon),  // its pixels as SrchIcon.Data
            BoolProp(L"UseSrchIcon", &TBaseEdit::UseSrchIcon, &TBaseEdit::SetUseSrchIcon, false),
            IntProp(L"DisableFontColor", &TBaseEdit::DisableFontColor, &TBaseEdit::SetDisableFontColor,
                    int64_t(clGray), &ColorIdents),
            IntProp(L"DisableBorderColor", &TBaseEdit::DisableBorderColor, &TBaseEdit::SetDisableBorderColor,
                    int64_t(clSilver), &ColorIdents),
            EventProp(L"OnAfterPaste", &TBaseEdit::OnAfterPaste),
            // Declared again with accessors of this class.
            BoolProp(L"ReadOnly", Getter<bool>(&TCustomEdit::ReadOnly), &TBaseEdit::SetReadOnly, false),
            EnumProp(L"CharCase", Getter<TEditCharCase>(&TCustomEdit::CharCase), &TBaseEdit::SetCharCase,
                     EditCharCaseIdents, std::optional(ecNormal)),
            BoolProp(L"Enabled", Getter<bool>(&TControl::Enabled), &TBaseEdit::SetEnabled, true),
            StrProp(L"PasswordChar", &TBaseEdit::PasswordCharText, &TBaseEdit::SetPasswordCharText, UnicodeString()),
            // The control sets its colour itself.
            ::Hide(L"Color"),
            ::Hide(L"ParentColor"),
            Publish(L"TabStop", true),
            Publish(L"PopupMenu"),
            Publish(L"TabOrder"),
            Publish(L"ParentFont"),
            Publish(L"MaxLength"),
            Publish(L"ImeMode"),
            Publish(L"AutoSelect"),
            Publish(L"ShowHint"),
            Publish(L"Text"),
            Publish(L"Font"),
            Publish(L"Visible"),
            Publish(L"OnMouseDown"),
            Publish(L"OnMouseMove"),
            Publish(L"OnMouseUp"),
            Publish(L"OnEnter"),
            Publish(L"OnExit"),
            Publish(L"OnKeyDown"),
            Publish(L"OnKeyUp"),
            Publish(L"OnChange"),
            Publish(L"OnClick"),
            Publish(L"OnDblClick"),
            Publish(L"OnKeyPress"),
        });
    return info;
}

TBaseEdit::TBaseEdit(TComponent* owner) : TCustomMemo(owner), srchIcon_(std::make_unique<TBitmap>()) {
    // One line, no wrap: Enter must never break a line, and the text stays a single row.
    SetWantReturns(false);
    SetWordWrap(false);
    SetHeight(20);
    SetAlignment(taLeftJustify);
    SetDoubleBuffered(true);
    SetBorderStyle(bsNone);  // the control draws its own border
    SetEnabled(true);
    // Margins default to 3 on every side.
}

TBaseEdit::~TBaseEdit() = default;

void TBaseEdit::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    // CreateParams runs on every window creation, so SetPasswordChar re-creates the window when
    // masking switches on or off.
    if (PasswordChar() != 0) {
        // Only a one-line edit window masks its text; the layout then comes from margins.
        params.Style &= ~(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
        params.Style |= ES_AUTOHSCROLL | ES_PASSWORD;
    }
}

void TBaseEdit::InitializeWnd() {
    inherited::InitializeWnd();
    // The size the window was created with never reached Dispatch: lay the text out now.
    UpdateEditRect();
}

void TBaseEdit::Loaded() {
    inherited::Loaded();
    UpdateControl();
}

void TBaseEdit::FontChanged() {
    inherited::FontChanged();
    UpdateControl();
}

void TBaseEdit::UpdateControl() {
    // The weak pointer expires if the control is freed while the window is re-created.
    const std::weak_ptr<void> alive = Alive();
    RecreateWnd();
    if (alive.expired()) return;  // freed by a handler run meanwhile
    UpdateEditRect();
}

std::optional<int> TBaseEdit::MeasureTextHeight() {
    // Without a window there is no DC to measure with, and the caller keeps the previous top and
    // bottom.
    if (!HandleAllocated()) return std::nullopt;
    TWindowDC dc(WindowHandle());
    if (!dc) return std::nullopt;
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.SetFont(Font());
    const UnicodeString text = Text();
    // An empty text is measured through a fixed one-character sample, so the rectangle still gets
    // a line height.
    const int height = canvas.TextHeight(text.IsEmpty() ? UnicodeString(L"\u525B") : text);
    // The canvas gives up the DC before dc, declared first, releases it.
    canvas.SetHandle(nullptr);
    return height;
}

void TBaseEdit::UpdateEditRect() {
    // Without a parent the control has no client area to lay out.
    if (!Parent()) return;
    const TMargins* m = Margins();
    const baseedit::TEdges margins{m->Left(), m->Top(), m->Right(), m->Bottom()};
    const TRect client = ClientRect();
    std::optional<int> height;
    // The Top layout needs no text height, so it never measures.
    if (layout_ != tlTop) height = MeasureTextHeight();
    editRect_ = baseedit::EditRectFor(client, margins, layout_, beBorder_, height, editRect_);
    if (HWND h = WindowHandle()) {
        RECT r{editRect_.Left, editRect_.Top, editRect_.Right, editRect_.Bottom};
        SendMessageW(h, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
        if (PasswordChar() != 0) {
            // A one-line window takes no rectangle, only its left and right margins.
            const int right = std::max(0, client.Right - editRect_.Right);
            SendMessageW(h, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                         MAKELPARAM(std::max(0, editRect_.Left - client.Left), right));
        }
    }
    Invalidate();
}

TColor TBaseEdit::GetBackColor() const { return baseedit::BackColor(colors_, ReadOnly(), Focused()); }

TColor TBaseEdit::GetTransparentColor(TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty() || bitmap->Height() <= 0) return clNone;
    // Read through the bitmap's own format, whatever its bits per pixel.
    return bitmap->PixelColor(0, bitmap->Height() - 1);
}

void TBaseEdit::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.SetFont(Font());
    const TRect r = ClientRect();
    // The painting follows the state: read-only, focused, or neither.
    const TColor back = GetBackColor();

    canvas.Pen()->SetStyle(psSolid);
    canvas.Pen()->SetColor(baseedit::BorderPenColor(colors_, ReadOnly(), Enabled()));
    canvas.Brush()->SetStyle(bsClear);
    // First pass: the frame in the border colour, with a clear brush so only the outline is drawn.
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(back);
    if (beBorder_)
        canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    else
        canvas.FillRect(r);

    if (Focused()) {
        // Focused, the control's own colour is set to the background, so the native painting
        // matches it.
        SetColor(back);
        canvas.SetHandle(nullptr);
        // The edit window draws its text and selection, kept inside the border.
        const int saved = SaveDC(dc);
        // A masked window is a one-line edit with margins, so the clip is the inside of the frame
        // rather than the text rectangle.
        const TRect inside = PasswordChar() != 0 ? Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1) : editRect_;
        IntersectClipRect(dc, inside.Left, inside.Top, inside.Right, inside.Bottom);
        inherited::PaintWindow(dc);
        RestoreDC(dc, saved);
        return;
    }

    const UnicodeString text = Text();
    if (text.IsEmpty()) {
        const int w = srchIcon_->Width(), h = srchIcon_->Height();
        // The icon shows only in an empty field, when UseSrchIcon is set and the bitmap has a
        // size.
        if (useSrchIcon_ && w > 0 && h > 0) {
            TBitmap copy;
            // A copy is drawn, so the stored icon is never touched.
            copy.Assign(*srchIcon_);
            const TColor transparent = GetTransparentColor(&copy);
            // The source is one pixel smaller than the target: the icon is stretched by one.
            canvas.BrushCopy(baseedit::SearchIconRect(r, w, h), &copy, Rect(0, 0, w - 1, h - 1), transparent);
        }
    } else {
        // While not focused and not read-only, the current edit alignment applies.
        const TAlignment a = ReadOnly() ? alignmentReadOnly_ : GetEditAlignment();
        const int x = baseedit::TextLeft(a, editRect_, canvas.TextWidth(text));
        // A disabled field draws its text in DisableFontColor.
        canvas.Font()->SetColor(Enabled() ? Font()->Color() : disableFontColor_);
        canvas.Brush()->SetStyle(bsClear);
        // The text is clipped to the text rectangle and moved by dx and dy; a masked field paints
        // one mask character per character.
        canvas.TextRect(editRect_, x + dx_, editRect_.Top + dy_, baseedit::PaintedText(text, PasswordChar()));
    }
    canvas.SetHandle(nullptr);
}

void TBaseEdit::DoEnter() {
    // The rectangle is computed again first, so the text the native window draws on focus lands in
    // the right place.
    UpdateEditRect();
    UnicodeString s = Text();
    if (ReadOnly()) {
        SetColor(colors_.ReadOnly);
    } else {
        SetColor(colors_.Enter);
        // Only an editable field switches to the entry form; a read-only field keeps its text.
        s = numbertext::EntryForm(s, settings_);
    }
    // The text is written only when it changed, which avoids a needless change event.
    if (s != Text()) SetText(s);
    // The selection is made after the text is replaced, so it covers the entry form.
    if (AutoSelect() && !Text().IsEmpty() && !ReadOnly() && Enabled()) SelectAll();
    TWinControl::DoEnter();
}

void TBaseEdit::DoExit() {
    UnicodeString s = Text();
    // The selection is cleared before leaving, so none remains in the display form.
    SetSelStart(0);
    SetSelLength(0);
    if (ReadOnly()) {
        SetColor(colors_.ReadOnly);
    } else {
        SetColor(colors_.Exit);
        // Example: with UseComma, an integer entered as "1234" is shown as "1,234" after leaving.
        s = numbertext::DisplayForm(s, settings_);
    }
    if (s != Text()) SetText(s);
    TWinControl::DoExit();
}

void TBaseEdit::KeyPress(wchar_t& key) {
    // A refused key is dropped before OnKeyPress, so handlers never see it.
    if (!IsValidKey(key)) {
        key = 0;
        return;
    }
    TWinControl::KeyPress(key);  // OnKeyPress; the memo's own step does not run
    // Enter stays a key (OnKeyPress, the default button) but breaks no line in one line.
    if (key == L'\r' || key == L'\n') key = 0;
}

bool TBaseEdit::IsValidKey(wchar_t key) const { return numbertext::IsValidKey(key, settings_); }

// Every text set from code keeps only its first line, just like a paste.
void TBaseEdit::SetText(const UnicodeString& v) { inherited::SetText(numbertext::FirstLine(v)); }

bool TBaseEdit::ReplaceSelFiltered(const UnicodeString& text) {
    // An empty paste changes nothing and returns false, so OnAfterPaste does not fire.
    if (text.IsEmpty()) return false;
    const auto line = numbertext::PasteText(text, settings_);
    if (!line) return false;
    // TRUE makes the replacement undoable.
    SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(line->c_str()));
    // The caret ends after the inserted text with nothing selected.
    SetSelLength(0);
    return true;
}

void TBaseEdit::WMPaste() {
    // A read-only field takes no paste at all and never reads the clipboard.
    if (ReadOnly()) return;
    UnicodeString clip;
    try {
        clip = Clipboard()->AsText();
    } catch (const EClipboardException&) {
        return;  // another program holds the clipboard: nothing to paste
    }
    // OnAfterPaste fires only when something was actually inserted.
    if (ReplaceSelFiltered(clip) && OnAfterPaste) OnAfterPaste(this);
}

void TBaseEdit::WMImeComposition(TMessage& message) {
    // The edit window would insert the result string itself, past the key filter: it is
    // taken out of the message and put in here. The rest of the composition goes on.
    constexpr LPARAM resultFlags = GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR | GCS_RESULTREADCLAUSE;
    // The result is read through a replaceable function pointer, before the rest of the message is
    // passed on.
    const UnicodeString result = baseedit::ImeResultReader(Handle());
    // Only when flags other than the result ones remain does the native window see the message,
    // without those flags.
    if (message.LParam & ~resultFlags) {
        TMessage rest = message;
        rest.LParam &= ~resultFlags;
        inherited::Dispatch(rest);
    }
    message.Result = 0;
    // The result is inserted through the same filter as a paste, so a single refused character
    // drops all of it.
    if (!ReadOnly()) ReplaceSelFiltered(result);
}

void TBaseEdit::Dispatch(TMessage& message) {
    switch (message.Msg) {
    case WM_MOVE:
        // WM_MOVE is answered here and never reaches the inherited handler.
        message.Result = 0;
        return;
    case WM_SIZE:
        // A new size only recomputes the text rectangle; the inherited handler never sees WM_SIZE.
        UpdateEditRect();
        message.Result = 0;
        return;
    case WM_PASTE:
        WMPaste();
        message.Result = 0;
        return;
    case WM_IME_COMPOSITION:
        // Only messages that carry a result string are taken over; the rest of the composition
        // stays native.
        if (message.LParam & GCS_RESULTSTR) return WMImeComposition(message);
        inherited::Dispatch(message);
        return;
    default:
        inherited::Dispatch(message);
    }
}

void TBaseEdit::ApplyState() {
    const std::weak_ptr<void> alive = Alive();
    // Read-only switches both colour and alignment to their read-only values; otherwise the
    // unfocused colour and edit alignment apply.
    if (ReadOnly()) {
        SetColor(colors_.ReadOnly);
        SetEditAlignment(alignmentReadOnly_);
    } else {
        SetColor(colors_.Exit);
        SetEditAlignment(alignmentEdit_);
    }
    // Setting the alignment may re-create the window, and a handler run then may free the control.
    if (alive.expired()) return;  // freed by a handler run as the window was re-created
    Invalidate();
}

void TBaseEdit::SetEditAlignment(TAlignment v) {
    const std::weak_ptr<void> alive = Alive();
    SetAlignment(v);
    if (alive.expired()) return;  // freed by a handler run meanwhile
    UpdateEditRect();
}

void TBaseEdit::SetReadOnly(bool v) {
    inherited::SetReadOnly(v);
    ApplyState();
}

void TBaseEdit::SetAlignmentEdit(TAlignment v) {
    alignmentEdit_ = v;
    ApplyState();
}

// The read-only alignment is only stored here; ApplyState applies it when read-only state is set.
void TBaseEdit::SetAlignmentReadOnly(TAlignment v) { Store(alignmentReadOnly_, v); }

void TBaseEdit::SetLayout(TTextLayout v) {
    layout_ = v;
    // A new layout changes how the text rectangle is computed, so the window is re-created and
    // laid out again.
    UpdateControl();
}

void TBaseEdit::SetCharCase(TEditCharCase v) {
    const std::weak_ptr<void> alive = Alive();
    inherited::SetCharCase(v);
    if (alive.expired()) return;  // freed by a handler run meanwhile
    UpdateEditRect();
}

void TBaseEdit::SetPasswordChar(wchar_t v) {
    const std::weak_ptr<void> alive = Alive();
    // The old mask state is taken before the change, to tell whether the window style must change.
    const bool masked = PasswordChar() != 0;
    inherited::SetPasswordChar(v);
    // Only a switch between masked and plain re-creates the window; a different mask character
    // just repaints.
    if (masked != (v != 0)) UpdateControl();  // one-line window and back
    if (alive.expired()) return;  // freed by a handler run meanwhile
    Invalidate();
}

void TBaseEdit::SetEnabled(bool v) {
    inherited::SetEnabled(v);
    // The colours of the border and text depend on Enabled, so the control is repainted.
    Invalidate();
}

void TBaseEdit::SetSrchIcon(TBitmap* v) {
    // The stored bitmap is changed in place, so the icon object lives as long as the control.
    AssignOrClear(*srchIcon_, v);
    Invalidate();
}

// Both getters need the whole text to be a number; otherwise they return the no-value marker.
int32_t TBaseEdit::GetAsInteger() const { return ReadIntegerValue(Text()); }
double TBaseEdit::GetAsReal() const { return ReadRealValue(Text()); }

bool TBaseEdit::SetAsInteger(int32_t value) {
    // Text set while editing has no commas, so the entry form stays plain. The result is always
    // true.
    SetText(numbertext::IntegerValueText(value, settings_, Editing()));
    return true;
}

bool TBaseEdit::SetAsReal(double value) {
    SetText(numbertext::RealValueText(value, settings_, Editing()));
    return true;
}

UnicodeString TBaseEdit::FormatRealWithCommas(double value) const {
    return numbertext::FormatRealWithCommas(value, settings_);
}

UnicodeString TBaseEdit::RealToText(double value) const { return numbertext::RealToText(value, settings_); }

namespace baseedit {

UnicodeString ReadImeResult(HWND wnd) {
    HIMC context = ImmGetContext(wnd);
    if (!context) return UnicodeString();
    std::wstring text;
    // The sizes are byte counts, so they are divided by the size of a wide character.
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
        const LONG got = ImmGetCompositionStringW(context, GCS_RESULTSTR, text.data(), static_cast<DWORD>(bytes));
        // A negative error code from the second call leaves the text empty.
        text.resize(got > 0 ? static_cast<size_t>(got) / sizeof(wchar_t) : 0);
    }
    // The context is released on every path after it was obtained.
    ImmReleaseContext(wnd, context);
    return UnicodeString(text);
}

// Starts as ReadImeResult; WMImeComposition reads through this pointer, so another reader can be
// put in its place.
TImeResultReader ImeResultReader = ReadImeResult;

}  // namespace baseedit

namespace Tbaseedit {
// Puts the edit's class on the "QVRN" component page.
void Register() { RegisterComponents(L"QVRN", {&TBaseEdit::StaticClassInfo()}); }
}  // namespace Tbaseedit
