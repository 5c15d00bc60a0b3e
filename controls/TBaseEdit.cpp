#include "TBaseEdit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

const TIdentMap EditKeyFilterIdents{{{L"None", 0},
                                      {L"Alphanumeric", 1},
                                      {L"Number", 2},
                                      {L"RealNumber", 3},
                                      {L"PostCode", 4},
                                      {L"Date", 5},
                                      {L"Code", 6},
                                      {L"Telephone", 7},
                                      {L"Mail", 8}}};
const TIdentMap EditRoundIdents{{{L"Revalue", 0}, {L"Omit", 1}, {L"Round", 2}}};
const TIdentMap EditDataTypeIdents{{{L"String", 0}, {L"Integer", 1}, {L"Real", 2}}};

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// The blanks a C run-time number conversion skips.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

UnicodeString Widen(const char* text, size_t length) {
    std::wstring out(length, L'\0');
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(text[i]);
    return UnicodeString(std::move(out));
}

// Fixed notation with `decimals` digits after the point, correctly rounded, into out
// (capacity includes the terminating NUL). False when the text does not fit.
bool PrintFixed(double value, int decimals, char* out, size_t capacity, size_t& length) {
    const auto result = std::to_chars(out, out + capacity - 1, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return false;
    length = static_cast<size_t>(result.ptr - out);
    out[length] = '\0';
    return true;
}

// Drops trailing zeros (never the first character), then a trailing ".".
void TrimZeros(const char* text, size_t& length) {
    while (length > 1 && text[length - 1] == '0') --length;
    if (length > 0 && !(text[length - 1] >= '0' && text[length - 1] <= '9')) --length;
}

// Groups the integer part by threes; false when the result exceeds maxLength.
bool GroupThousands(std::wstring_view whole, std::wstring_view fraction, size_t maxLength, std::wstring& out) {
    out.clear();
    const size_t n = whole.size();
    for (size_t i = 0; i < n; ++i) {
        out += whole[i];
        const size_t rest = n - i - 1;
        if (rest > 0 && rest % 3 == 0 && whole[i] != L'-') out += L',';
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
        if (k < s.size() && IsDigit(s[k])) {
            digits += 'e';
            if (expNegative) digits += '-';
            for (; k < s.size() && IsDigit(s[k]); ++k) {
                digits += static_cast<char>(s[k]);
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
        if (magnitude > 2147483648LL) {
            inRange = false;
            magnitude = 2147483648LL;
        }
    }
    if (i == first) return 0;
    const long long v = negative ? -magnitude : magnitude;
    if (v > std::numeric_limits<int32_t>::max()) inRange = false;
    value = inRange ? static_cast<int32_t>(v) : 0;
    return i;
}

UnicodeString IntText(int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return Widen(buffer, static_cast<size_t>(result.ptr - buffer));
}

bool IsFinite(double v) { return std::isfinite(v); }

// One conversion of a user format, as parsed.
struct TConversion {
    std::string Flags;
    int Width = -1, Precision = -1;
    char Length = 0;  // 'h' (also for hh), 'H' for hh, 'l', 'L', or 0
    char Type = 0;
    size_t Begin = 0, End = 0;  // the conversion's place in the format
};

// Exactly one conversion (besides "%%") fitting the argument, or nothing.
std::optional<TConversion> ParseFormat(std::wstring_view f, TFormatArgument argument) {
    std::optional<TConversion> found;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != L'%') continue;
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
                if (v > 9999) return false;
            }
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
        if (j >= f.size()) return std::nullopt;
        const wchar_t type = f[j];
        const bool integerType = std::wstring_view(L"diouxX").find(type) != std::wstring_view::npos;
        const bool realType = std::wstring_view(L"fFeEgGaA").find(type) != std::wstring_view::npos;
        if (argument == TFormatArgument::Integer ? !(integerType && c.Length != 'L')
                                                 : !(realType && c.Length != 'h' && c.Length != 'H'))
            return std::nullopt;
        c.Type = static_cast<char>(type);
        c.End = j + 1;
        found = c;
        i = j;
    }
    return found;
}

// The literal text of a format piece, "%%" read as "%".
void AppendLiteral(std::wstring& out, std::wstring_view piece) {
    for (size_t i = 0; i < piece.size(); ++i) {
        out += piece[i];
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
    std::string spec = "%" + c->Flags;
    if (c->Width >= 0) spec += std::to_string(c->Width);
    if (c->Precision >= 0) spec += "." + std::to_string(c->Precision);
    if (c->Length == 'h') spec += "h";
    if (c->Length == 'H') spec += "hh";
    spec += c->Type;
    char converted[512];
    const int n = std::snprintf(converted, sizeof converted, spec.c_str(), value);
    if (n < 0 || static_cast<size_t>(n) >= sizeof converted) return UnicodeString();
    std::wstring out;
    AppendLiteral(out, f.substr(0, c->Begin));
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
    if (value == NoIntegerValue) return UnicodeString();
    std::wstring out;
    if (!GroupThousands(IntText(value), {}, IntegerTextMaxLength, out)) return UnicodeString();
    return UnicodeString(std::move(out));
}

UnicodeString InsertCommasReal(const UnicodeString& text) {
    const std::wstring_view t = text;
    const size_t point = t.find(L'.');
    const std::wstring_view whole = t.substr(0, point);
    const std::wstring_view fraction = point == std::wstring_view::npos ? std::wstring_view() : t.substr(point);
    std::wstring out;
    if (!GroupThousands(whole, fraction, RealTextMaxLength, out)) return UnicodeString();
    return UnicodeString(std::move(out));
}

double RoundValue(double x, TEditRound mode) {
    if (!IsFinite(x)) return x;
    // T: x with six decimals. Every finite double fits (at most 309 digits before the point).
    char t[340];
    size_t length = 0;
    if (!PrintFixed(x, 6, t, sizeof t, length)) return x;
    const char* point = std::char_traits<char>::find(t, length, '.');
    double cut = 0.0;
    std::from_chars(t, point, cut);  // "-0" gives -0.0
    const char firstDecimal = point[1];
    bool fractionZero = true;
    for (const char* p = point + 1; p < t + length; ++p)
        if (*p != '0') fractionZero = false;

    switch (mode) {
    case TEditRound::Revalue:
        if (x >= 0) return fractionZero ? cut : cut + 1.0;
        return cut;
    case TEditRound::Round:
        if (firstDecimal >= '5') return x >= 0 ? std::ceil(x) : std::floor(x);
        return cut;
    case TEditRound::Omit:
    default:
        return cut;
    }
}

UnicodeString FormatReal(double value, int decimals, TEditRound mode) {
    if (value == NoRealValue || !IsFinite(value)) return UnicodeString();
    char text[RealTextMaxLength + 1];
    size_t length = 0;
    if (decimals > 0) {
        if (decimals >= RealTextMaxLength) return UnicodeString();  // "0." alone would not fit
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
        const double r = RoundValue(value, mode);
        if (!PrintFixed(r, 6, text, sizeof text, length)) return UnicodeString();
        TrimZeros(text, length);
    }
    return Widen(text, length);
}

bool SplitString(TStrings* list, const UnicodeString& text, const UnicodeString& delimiter) {
    list->BeginUpdate();
    list->Clear();
    bool result = false;
    if (!text.IsEmpty() && !delimiter.IsEmpty()) {
        const std::wstring_view t = text, d = delimiter;
        size_t from = 0;
        for (size_t at = t.find(d); at != std::wstring_view::npos; at = t.find(d, from)) {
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
    Keep(key, (key >= L'a' && key <= L'z') || IsDigit(key) || OneOf(key, L"!#$%&'*+-/=?^_`{|}~.@"));
}

// ---------------------------------------------------------------------------------------
// Readings

int32_t ReadIntegerField(const UnicodeString& text) {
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
    if (copied.empty() || copied == L"-") return 0;
    int32_t value = 0;
    bool inRange = true;
    ParseIntegerPrefix(copied, value, inRange);
    return inRange ? value : NoIntegerValue;
}

double ReadRealField(const UnicodeString& text) {
    if (text.IsEmpty() || text.Length() > RealFieldMaxLength) return NoRealValue;
    double value = 0.0;
    if (ParseRealPrefix(RemoveCommas(text), value) == 0) return 0.0;
    return IsFinite(value) ? value : NoRealValue;
}

int32_t ReadIntegerValue(const UnicodeString& text) {
    const UnicodeString t = RemoveCommas(text.Trim());
    if (t.IsEmpty()) return NoIntegerValue;
    int32_t value = 0;
    bool inRange = true;
    const size_t used = ParseIntegerPrefix(t, value, inRange);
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
    return ApplyFormat(format, static_cast<int>(value), TFormatArgument::Integer);
}

std::optional<UnicodeString> FormatValue(const UnicodeString& format, double value) {
    return ApplyFormat(format, value, TFormatArgument::Real);
}

// ---------------------------------------------------------------------------------------
// The field's texts

namespace numbertext {

TEditRound RoundMode(TEditRound roundType) {
    return roundType == TEditRound::Revalue || roundType == TEditRound::Round ? roundType : TEditRound::Omit;
}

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
    UnicodeString text = FormatReal(value, s.NumberOfDecimal, RoundMode(s.RoundType));
    if (IsUsableFormat(s.Format, TFormatArgument::Real)) {
        const double r = ReadRealField(text);
        text = *FormatValue(s.Format, r == NoRealValue ? 0.0 : r);
    }
    return text;
}

UnicodeString IntegerValueText(int32_t value, const TNumberTextSettings& s, bool editing) {
    if (s.UseComma && !editing) return FormatIntWithCommas(value);
    return value == NoIntegerValue ? UnicodeString() : IntText(value);
}

UnicodeString RealValueText(double value, const TNumberTextSettings& s, bool editing) {
    if (s.UseComma && !editing) return FormatRealWithCommas(value, s);
    return RealToText(value, s);
}

bool IsValidKey(wchar_t key, const TNumberTextSettings& s) {
    if (key == L'\r' && s.BlockReturnKey) return false;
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
    return UnicodeString(t.substr(0, t.find_first_of(L"\r\n")));
}

std::optional<UnicodeString> PasteText(const UnicodeString& clipboardText, const TNumberTextSettings& s) {
    UnicodeString line = FirstLine(clipboardText);
    for (wchar_t c : line.std())
        if (!IsValidKey(c, s)) return std::nullopt;
    return line;
}

}  // namespace numbertext
