#include "SysUtils.h"

#include <windows.h>

#include "Win32Api.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------
// Integers

bool TryStrToInt(const UnicodeString& text, int& value) {
    const std::wstring& s = text.std();
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && s[i] <= L' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';

    bool hex = false;
    if (i < n && (s[i] == L'$' || s[i] == L'x' || s[i] == L'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
        hex = true;
        i += 2;
    }

    // Only ASCII digits count: full-width digits are text, not a number.
    uint64_t magnitude = 0;
    const uint64_t limit = hex ? 0xFFFFFFFFull : 2147483648ull;
    size_t digits = 0;
    for (; i < n; ++i, ++digits) {
        const wchar_t c = s[i];
        unsigned d;
        if (c >= L'0' && c <= L'9') d = static_cast<unsigned>(c - L'0');
        else if (hex && c >= L'a' && c <= L'f') d = static_cast<unsigned>(c - L'a' + 10);
        else if (hex && c >= L'A' && c <= L'F') d = static_cast<unsigned>(c - L'A' + 10);
        else break;
        magnitude = magnitude * (hex ? 16 : 10) + d;
        if (magnitude > limit) return false;
    }
    if (digits == 0 || i != n) return false;

    if (hex) {
        // Hex fills the 32 bits: "$FFFFFFFF" is -1 and "-$1F" is -31, as the Delphi conversion does.
        uint32_t bits = static_cast<uint32_t>(magnitude);
        if (negative) bits = 0u - bits;
        value = static_cast<int32_t>(bits);
        return true;
    }
    if (!negative && magnitude > 2147483647ull) return false;
    value = negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
    return true;
}

int StrToIntDef(const UnicodeString& text, int defaultValue) {
    int value;
    return TryStrToInt(text, value) ? value : defaultValue;
}

int StrToInt(const UnicodeString& text) {
    int value;
    if (!TryStrToInt(text, value))
        throw EConvertError(L"'" + text + L"' is not a valid integer value");
    return value;
}

UnicodeString IntToStr(int64_t value) { return UnicodeString(std::to_wstring(value)); }

// ---------------------------------------------------------------------------------------
// Format

namespace {

constexpr int kMaxFieldWidth = 100000;  // bounds width and precision taken from arguments

struct Conversion {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
    bool wide64 = false;  // ll, L, I64, j, z, t, q
};

std::string NarrowFormat(const Conversion& sp, const char* length, char conv) {
    std::string f = "%";
    if (sp.left) f += '-';
    if (sp.plus) f += '+';
    if (sp.space) f += ' ';
    if (sp.zero) f += '0';
    if (sp.alt) f += '#';
    if (sp.width > 0) f += std::to_string(sp.width);
    if (sp.precision >= 0) f += '.' + std::to_string(sp.precision);
    f += length;
    f += conv;
    return f;
}

// Runs the C formatter on a format built here from checked pieces, never from caller text.
template <class T>
void AppendPrintf(std::wstring& out, const std::string& format, T value) {
    const int needed = __mingw_snprintf(nullptr, 0, format.c_str(), value);
    if (needed <= 0) return;
    std::vector<char> buf(static_cast<size_t>(needed) + 1);
    const int done = __mingw_snprintf(buf.data(), buf.size(), format.c_str(), value);
    for (int k = 0; k < done && k < needed; ++k) out += static_cast<wchar_t>(static_cast<unsigned char>(buf[k]));
}

void AppendPadded(std::wstring& out, const std::wstring& body, const Conversion& sp) {
    const size_t width = sp.width > 0 ? static_cast<size_t>(sp.width) : 0;
    const size_t pad = body.size() < width ? width - body.size() : 0;
    if (!sp.left) out.append(pad, L' ');
    out += body;
    if (sp.left) out.append(pad, L' ');
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args) {
    const std::wstring& f = format.std();
    const TVarRec* argv = args.begin();
    const size_t argc = args.size();
    size_t next = 0;
    auto take = [&]() -> const TVarRec* { return next < argc ? &argv[next++] : nullptr; };
    auto takeInt = [&](int64_t& v) {
        const TVarRec* a = take();
        if (!a) return false;
        if (const int64_t* p = std::get_if<int64_t>(&a->Value())) {
            v = *p;
            return true;
        }
        return false;
    };

    std::wstring out;
    const size_t n = f.size();
    size_t i = 0;
    while (i < n) {
        const wchar_t c = f[i];
        if (c != L'%') {
            out += c;
            ++i;
            continue;
        }
        const size_t convStart = i++;
        if (i < n && f[i] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        Conversion sp;
        for (; i < n; ++i) {
            const wchar_t fl = f[i];
            if (fl == L'-') sp.left = true;
            else if (fl == L'+') sp.plus = true;
            else if (fl == L' ') sp.space = true;
            else if (fl == L'0') sp.zero = true;
            else if (fl == L'#') sp.alt = true;
            else break;
        }
        if (i < n && f[i] == L'*') {
            ++i;
            int64_t w;
            if (takeInt(w)) {
                if (w < 0) {
                    sp.left = true;
                    w = w == INT64_MIN ? kMaxFieldWidth : -w;
                }
                sp.width = static_cast<int>(w > kMaxFieldWidth ? kMaxFieldWidth : w);
            }
        } else {
            int64_t w = 0;
            for (; i < n && f[i] >= L'0' && f[i] <= L'9'; ++i)
                if (w <= kMaxFieldWidth) w = w * 10 + (f[i] - L'0');
            sp.width = static_cast<int>(w > kMaxFieldWidth ? kMaxFieldWidth : w);
        }
        if (i < n && f[i] == L'.') {
            ++i;
            if (i < n && f[i] == L'*') {
                ++i;
                int64_t p;
                if (takeInt(p) && p >= 0) sp.precision = static_cast<int>(p > kMaxFieldWidth ? kMaxFieldWidth : p);
            } else {
                int64_t p = 0;
                for (; i < n && f[i] >= L'0' && f[i] <= L'9'; ++i)
                    if (p <= kMaxFieldWidth) p = p * 10 + (f[i] - L'0');
                sp.precision = static_cast<int>(p > kMaxFieldWidth ? kMaxFieldWidth : p);
            }
        }
        // Length modifiers: only their 64-bit meaning matters (for %u %x of negatives).
        for (bool more = true; more && i < n;) {
            switch (f[i]) {
            case L'h': case L'l': case L'w':
                if (f[i] == L'l' && i + 1 < n && f[i + 1] == L'l') {
                    sp.wide64 = true;
                    ++i;
                }
                ++i;
                break;
            case L'L': case L'q': case L'j': case L'z': case L't':
                sp.wide64 = true;
                ++i;
                break;
            case L'I':
                if (i + 2 < n && f[i + 1] == L'6' && f[i + 2] == L'4') {
                    sp.wide64 = true;
                    i += 3;
                } else if (i + 2 < n && f[i + 1] == L'3' && f[i + 2] == L'2') {
                    i += 3;
                } else {
                    sp.wide64 = true;  // bare I: pointer-sized
                    ++i;
                }
                break;
            default:
                more = false;
            }
        }
        if (i >= n) {  // the format ends inside a conversion: keep its text
            out.append(f, convStart, n - convStart);
            break;
        }
        const wchar_t conv = f[i++];
        switch (conv) {
        case L'd':
        case L'i': {
            int64_t v;
            if (takeInt(v)) AppendPrintf(out, NarrowFormat(sp, "ll", 'd'), static_cast<long long>(v));
            break;
        }
        case L'u':
        case L'x':
        case L'X':
        case L'o': {
            int64_t v;
            if (!takeInt(v)) break;
            // A negative 32-bit argument reads as its 32-bit pattern, as printf shows an int.
            uint64_t u = static_cast<uint64_t>(v);
            if (!sp.wide64 && v >= INT32_MIN && v < 0) u = static_cast<uint32_t>(v);
            AppendPrintf(out, NarrowFormat(sp, "ll", static_cast<char>(conv)), static_cast<unsigned long long>(u));
            break;
        }
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
            const TVarRec* a = take();
            if (!a) break;
            if (const long double* p = std::get_if<long double>(&a->Value()))
                AppendPrintf(out, NarrowFormat(sp, "L", static_cast<char>(conv)), *p);
            break;
        }
        case L'c': {
            int64_t v;
            if (!takeInt(v) || v < 0 || v > 0x10FFFF) break;
            std::wstring body;
            if (v > 0xFFFF) {
                v -= 0x10000;
                body += static_cast<wchar_t>(0xD800 + (v >> 10));
                body += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
            } else {
                body += static_cast<wchar_t>(v);
            }
            AppendPadded(out, body, sp);
            break;
        }
        case L's': {
            const TVarRec* a = take();
            if (!a) break;
            const UnicodeString* p = std::get_if<UnicodeString>(&a->Value());
            if (!p) break;
            std::wstring body = p->std();
            if (sp.precision >= 0 && body.size() > static_cast<size_t>(sp.precision)) {
                size_t cut = static_cast<size_t>(sp.precision);
                if (cut > 0 && IsHighSurrogate(body[cut - 1])) --cut;
                body.resize(cut);
            }
            AppendPadded(out, body, sp);
            break;
        }
        default:
            // Unknown conversions (also %n and %p) stay as text and take no argument.
            out.append(f, convStart, i - convStart);
            break;
        }
    }
    return UnicodeString(std::move(out));
}

size_t FormatBuf(wchar_t* buffer, size_t capacity, const UnicodeString& format, std::initializer_list<TVarRec> args) {
    if (!buffer || capacity == 0) return 0;
    const UnicodeString text = Format(format, args);
    size_t count = static_cast<size_t>(text.Length());
    if (count > capacity - 1) {
        count = capacity - 1;
        // Never leave half of a surrogate pair at the cut.
        if (count > 0 && IsHighSurrogate(text.c_str()[count - 1])) --count;
    }
    if (count) std::memcpy(buffer, text.c_str(), count * sizeof(wchar_t));
    buffer[count] = L'\0';
    return count;
}

// ---------------------------------------------------------------------------------------
// Dates

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 of a proleptic Gregorian date (valid for every year).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);  // day 0 of TDateTime, in Unix days

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

TDateTime Now() {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // A leap second (wSecond 60) is folded into the minute's last second.
    return EncodeDateTime({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond > 59 ? 59 : st.wSecond,
                           st.wMilliseconds});
}

// Before 1899-12-30 the value keeps the Delphi layout: the day counts down and the time
// of day is subtracted (1899-12-29 06:00 is -1.25), so the integral part stays the date.
TDateTime EncodeDateTime(const TSystemDate& p) {
    if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 ||
        p.Day > DaysInMonth(p.Year, p.Month) || p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 ||
        p.Second < 0 || p.Second > 59 || p.Millisecond < 0 || p.Millisecond > 999)
        throw EConvertError(L"Invalid argument to date encode");
    const double days = static_cast<double>(DaysFromCivil(p.Year, static_cast<unsigned>(p.Month),
                                                          static_cast<unsigned>(p.Day)) - kEpochOffset);
    const double time = ((p.Hour * 60.0 + p.Minute) * 60.0 + p.Second) * 1000.0 + p.Millisecond;
    const double fraction = time / static_cast<double>(kMsPerDay);
    return days < 0 ? days - fraction : days + fraction;
}

TSystemDate DecodeDateTime(TDateTime value) {
    TSystemDate r{};
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return r;  // far outside years 1..9999
    double whole = std::trunc(value);
    int64_t ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    int64_t day = static_cast<int64_t>(whole);
    if (ms >= kMsPerDay) {  // rounding reached the next midnight
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
    CivilFromDays(day + kEpochOffset, r.Year, r.Month, r.Day);
    r.Millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    r.Second = static_cast<int>(ms % 60);
    ms /= 60;
    r.Minute = static_cast<int>(ms % 60);
    r.Hour = static_cast<int>(ms / 60);
    return r;
}

TDateTime EncodeSpan(int64_t hours, int64_t minutes, int64_t seconds) {
    return (static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0 + static_cast<double>(seconds)) /
           86400.0;
}

namespace {

UnicodeString LocaleText(LCTYPE type, const wchar_t* fallback) {
    wchar_t buf[16];
    const int got = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, static_cast<int>(std::size(buf)));
    if (got <= 1) return UnicodeString(fallback);
    return UnicodeString(buf, got - 1);
}

void AppendNumber(std::wstring& out, int value, int digits) {
    std::wstring s = std::to_wstring(value < 0 ? -value : value);
    if (static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), L'0');
    if (value < 0) out += L'-';
    out += s;
}

}  // namespace

UnicodeString FormatDateTime(const UnicodeString& format, TDateTime value) {
    const TSystemDate d = DecodeDateTime(value);
    const std::wstring& f = format.std();
    const size_t n = f.size();
    UnicodeString dateSep, timeSep;
    std::wstring out;
    bool lastWasHour = false;  // "m" right after an hour means minutes, as in Delphi
    auto run = [&](size_t at) {
        size_t k = at;
        const wchar_t c = static_cast<wchar_t>(towlower(f[at]));
        while (k < n && towlower(f[k]) == c) ++k;
        return k - at;
    };
    for (size_t i = 0; i < n;) {
        const wchar_t c = f[i];
        const wchar_t lc = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        if (c == L'"' || c == L'\'') {  // quoted literal text
            size_t k = i + 1;
            while (k < n && f[k] != c) out += f[k++];
            i = k < n ? k + 1 : n;
            continue;
        }
        if (c == L'/') {
            if (dateSep.IsEmpty()) dateSep = LocaleText(LOCALE_SDATE, L"/");
            out += dateSep.std();
            ++i;
            continue;
        }
        if (c == L':') {
            if (timeSep.IsEmpty()) timeSep = LocaleText(LOCALE_STIME, L":");
            out += timeSep.std();
            ++i;
            continue;
        }
        size_t len = (lc == L'y' || lc == L'm' || lc == L'd' || lc == L'h' || lc == L'n' || lc == L's' || lc == L'z')
                         ? run(i)
                         : 0;
        switch (lc) {
        case L'y':
            if (len >= 3) AppendNumber(out, d.Year, 4);
            else AppendNumber(out, d.Year % 100, 2);
            break;
        case L'm':
            if (len > 2) len = 2;
            AppendNumber(out, lastWasHour ? d.Minute : d.Month, static_cast<int>(len));
            break;
        case L'd':
            if (len > 2) len = 2;
            AppendNumber(out, d.Day, static_cast<int>(len));
            break;
        case L'h':
            if (len > 2) len = 2;
            AppendNumber(out, d.Hour, static_cast<int>(len));
            break;
        case L'n':
            if (len > 2) len = 2;
            AppendNumber(out, d.Minute, static_cast<int>(len));
            break;
        case L's':
            if (len > 2) len = 2;
            AppendNumber(out, d.Second, static_cast<int>(len));
            break;
        case L'z':
            if (len > 3) len = 3;
            AppendNumber(out, d.Millisecond, len >= 3 ? 3 : 1);
            break;
        default:
            out += c;
            len = 1;
            break;
        }
        if (lc == L'h') lastWasHour = true;
        else if (lc == L'y' || lc == L'm' || lc == L'd' || lc == L'n' || lc == L's' || lc == L'z') lastWasHour = false;
        i += len;
    }
    return UnicodeString(std::move(out));
}

// ---------------------------------------------------------------------------------------
// Text comparison and file names

int AnsiCompareText(const UnicodeString& a, const UnicodeString& b) {
    const int r = CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), a.Length(), b.c_str(),
                                  b.Length(), nullptr, nullptr, 0);
    if (r != 0) return r - CSTR_EQUAL;
    // The call failed: fall back to an ordinal comparison with ASCII case folded.
    const int c = a.UpperCase().std().compare(b.UpperCase().std());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool SameText(const UnicodeString& a, const UnicodeString& b) { return AnsiCompareText(a, b) == 0; }

bool IsValidIdent(const UnicodeString& ident) {
    const std::wstring& s = ident.std();
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        const bool letter = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
        if (!letter && !(i > 0 && c >= L'0' && c <= L'9')) return false;
    }
    return true;
}

UnicodeString ExtractFileName(const UnicodeString& path) {
    const int at = path.LastDelimiter(L"\\/:");
    return path.SubString(at + 1, path.Length());
}

UnicodeString ExtractFilePath(const UnicodeString& path) {
    const int at = path.LastDelimiter(L"\\/:");
    return path.SubString(1, at);
}

UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& extension) {
    const int at = path.LastDelimiter(L".\\/:");
    if (at > 0 && path[at] == L'.') return path.SubString(1, at - 1) + extension;
    return path + extension;
}

// ---------------------------------------------------------------------------------------
// Files and the system folder

uint32_t FileGetAttr(const UnicodeString& fileName, bool followLink) {
    const DWORD attr = GetFileAttributesW(fileName.c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || !followLink || !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) return attr;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link to its target.
    HANDLE target = CreateFileW(fileName.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(target, &info) != FALSE;
    CloseHandle(target);
    return ok ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

UnicodeString SystemDirectory() {
    wchar_t dir[MAX_PATH];
    const UINT len = GetSystemDirectoryW(dir, MAX_PATH);
    if (len == 0 || len >= MAX_PATH) return UnicodeString();
    UnicodeString path(std::wstring(dir, len));
    if (path[path.Length()] == L'\\') path = path.SubString(1, path.Length() - 1);
    return path;
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    if (!fileName || !*fileName || std::wcspbrk(fileName, L"\\/:")) return nullptr;
    if (HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // Systems without the search flags refuse it as a parameter: name the folder instead.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    const UnicodeString dir = SystemDirectory();
    if (dir.IsEmpty()) return nullptr;
    return LoadLibraryW((dir + L"\\" + fileName).c_str());
}
