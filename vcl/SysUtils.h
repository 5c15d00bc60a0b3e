// Run-time helpers: number and date text, safe formatting, file-name parts.
#pragma once

#include "System.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <variant>

// shlwapi.h maps StrToInt to StrToIntW; here the name is the library's conversion.
#ifdef StrToInt
#undef StrToInt
#endif

// Text to integer: leading blanks are skipped, an optional sign is taken, then decimal
// digits or a hexadecimal number after "$", "x" or "0x". Overflow, an empty number or
// any trailing character gives defaultValue.
int StrToIntDef(const UnicodeString& text, int defaultValue);
// The same, but a text that is no integer raises EConvertError.
int StrToInt(const UnicodeString& text);
// The same, reporting failure instead of a default; value is left alone on failure.
bool TryStrToInt(const UnicodeString& text, int& value);
// Decimal text of a value ("%i").
UnicodeString IntToStr(int64_t value);

// One argument of Format: an integer, a floating-point number or a text.
class TVarRec {
public:
    TVarRec(int v) : value_(static_cast<int64_t>(v)) {}
    TVarRec(unsigned v) : value_(static_cast<int64_t>(v)) {}
    TVarRec(long v) : value_(static_cast<int64_t>(v)) {}
    TVarRec(unsigned long v) : value_(static_cast<int64_t>(v)) {}
    TVarRec(long long v) : value_(static_cast<int64_t>(v)) {}
    TVarRec(unsigned long long v) : value_(static_cast<int64_t>(v)) {}
    TVarRec(double v) : value_(static_cast<long double>(v)) {}
    TVarRec(long double v) : value_(v) {}
    TVarRec(const wchar_t* v) : value_(UnicodeString(v)) {}
    TVarRec(const UnicodeString& v) : value_(v) {}
    TVarRec(const std::wstring& v) : value_(UnicodeString(v)) {}

    const std::variant<int64_t, long double, UnicodeString>& Value() const { return value_; }

private:
    std::variant<int64_t, long double, UnicodeString> value_;
};

// printf-style formatting with typed arguments: %s (text), %d %i %u %x %X (integers,
// with l, ll, h modifiers accepted), %f %Lf %.*Lf (numbers), %c, %%; flags, width and
// precision as printf. The format is always the program's own; user text only ever
// arrives as an argument. A missing or mistyped argument formats as nothing.
UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args);

// Formats into a fixed buffer of capacity units; the result is cut to capacity - 1
// units and always terminated. Returns the number of units written.
size_t FormatBuf(wchar_t* buffer, size_t capacity, const UnicodeString& format,
                 std::initializer_list<TVarRec> args);

// Whole days since 1899-12-30 plus the elapsed fraction of the day.
using TDateTime = double;

struct TSystemDate {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};

TDateTime Now();  // local wall-clock time
TDateTime EncodeDateTime(const TSystemDate& parts);
TSystemDate DecodeDateTime(TDateTime value);
// A span of hours, minutes and seconds as a fraction of days.
TDateTime EncodeSpan(int64_t hours, int64_t minutes, int64_t seconds);

// Date-time text with the specifiers yyyy, mm, dd, hh, nn, ss; "/" and ":" become the
// date and time separators of the user's locale.
UnicodeString FormatDateTime(const UnicodeString& format, TDateTime value);

// Case-insensitive comparison by the user's default locale (negative, 0, positive).
int AnsiCompareText(const UnicodeString& a, const UnicodeString& b);
bool SameText(const UnicodeString& a, const UnicodeString& b);

// A Pascal identifier: a letter or "_", then letters, digits or "_" (ASCII only).
bool IsValidIdent(const UnicodeString& ident);

// File-name parts; path delimiters are "\", "/" and ":".
UnicodeString ExtractFileName(const UnicodeString& path);
UnicodeString ExtractFilePath(const UnicodeString& path);
// Replaces the text from the last "." after the last delimiter; appends when none.
UnicodeString ChangeFileExt(const UnicodeString& path, const UnicodeString& extension);

// A file's attributes (FILE_ATTRIBUTE_...), those of a link's target when followLink is
// set; INVALID_FILE_ATTRIBUTES (all bits, the directory bit too) when they cannot be read,
// also for a link whose target is gone.
uint32_t FileGetAttr(const UnicodeString& fileName, bool followLink = true);

// The Windows system folder (for example "C:\Windows\System32"), without a trailing "\";
// empty when it cannot be read.
UnicodeString SystemDirectory();
