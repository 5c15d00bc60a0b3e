// TBaseEdit: a one-line entry field for strings, integers and reals, and the number text
// it works with.
//
// The number text is plain functions: readings of the field's text, rounding, thousands
// separators, the user's printf-style Format (checked before use), the key filters and
// the paste rule. The control only feeds them its properties (TNumberTextSettings).
#pragma once

#include "Classes.h"

#include <cstdint>
#include <optional>

// ---------------------------------------------------------------------------------------
// Enumerations; form files name their values as written here (KeyFilter = Number).

enum class TEditKeyFilter : int32_t { None, Alphanumeric, Number, RealNumber, PostCode, Date, Code, Telephone, Mail };
enum class TEditRound : int32_t { Revalue, Omit, Round };
enum class TEditDataType : int32_t { String, Integer, Real };

extern const TIdentMap EditKeyFilterIdents;
extern const TIdentMap EditRoundIdents;
extern const TIdentMap EditDataTypeIdents;

// "No value": every failed reading gives these, and they format as the empty text. Both
// are compared by equality, so a typed -2147483647 counts as no value too.
constexpr int32_t NoIntegerValue = -2147483647;
constexpr double NoRealValue = 2.2250738585072014e-308;  // the smallest normal double

// Longest texts the readings take (counted before commas are removed).
constexpr int IntegerFieldMaxLength = 32;
constexpr int RealFieldMaxLength = 64;
// Longest value texts (number texts that would be longer give the empty text).
constexpr int RealTextMaxLength = 71;
constexpr int IntegerTextMaxLength = 39;

// ---------------------------------------------------------------------------------------
// Number text

// The text with every "," removed.
UnicodeString RemoveCommas(const UnicodeString& text);
// Decimal text with thousands separators ('-1,234'); NoIntegerValue gives the empty text.
UnicodeString FormatIntWithCommas(int32_t value);
// Separators in the integer part of a number text; from the first "." on it is unchanged.
UnicodeString InsertCommasReal(const UnicodeString& text);
// x rounded to a whole number. The modes work on x printed with six decimals, so the
// representation error of doubles does not show: Omit cuts toward zero, Revalue goes up
// to the next whole number (positive) or toward zero (negative), Round goes away from zero
// at a first decimal of 5 or more.
double RoundValue(double x, TEditRound mode);
// value rounded to `decimals` places by mode and printed with trailing zeros trimmed
// ('12.5', '12', '-0'); decimals 0 prints the whole number untrimmed. NoRealValue, a value
// that is not finite, or a text longer than RealTextMaxLength give the empty text.
UnicodeString FormatReal(double value, int decimals, TEditRound mode);

// Splits text at every occurrence of delimiter into list (emptied first): the pieces are
// kept as they are, the last one is trimmed and left out when empty. False (and an empty
// list) for an empty text or delimiter.
bool SplitString(TStrings* list, const UnicodeString& text, const UnicodeString& delimiter);

// Key filters: a rejected character becomes 0. Control characters (below 32) always pass.
void FilterAlphanumeric(wchar_t& key);
void FilterNumber(wchar_t& key);
void FilterRealNumber(wchar_t& key);
void FilterPostCode(wchar_t& key);
void FilterDate(wchar_t& key);
void FilterCode(wchar_t& key);
void FilterTelephone(wchar_t& key);
void FilterMail(wchar_t& key);

// ---------------------------------------------------------------------------------------
// Readings of a field's text

// Commas skipped, digits, a "-" only as the very first character; anything else, an empty
// text, more than IntegerFieldMaxLength characters or a value outside 32 bits: NoIntegerValue.
int32_t ReadIntegerField(const UnicodeString& text);
// Commas removed, then the longest number prefix after leading blanks ('12kg' is 12, 'abc'
// is 0); an empty text, more than RealFieldMaxLength characters or a value that is not
// finite: NoRealValue.
double ReadRealField(const UnicodeString& text);
// The whole trimmed text, commas removed, must be one 32-bit integer ('12a', '-' and a
// blank text give NoIntegerValue).
int32_t ReadIntegerValue(const UnicodeString& text);
// The same for a real number (finite), else NoRealValue.
double ReadRealValue(const UnicodeString& text);

// ---------------------------------------------------------------------------------------
// The user's Format

enum class TFormatArgument { Integer, Real };

// A usable format holds exactly one conversion, of the argument's type (d i o u x X for
// integers, f F e E g G a A for reals, with flags, width and precision but no "*"); "%%" is
// literal text. Any other format is used as if it were empty.
bool IsUsableFormat(const UnicodeString& format, TFormatArgument argument);
// The text a usable format makes of the value (the empty text when the conversion would
// be longer than a few hundred characters); nullopt when the format is not usable.
std::optional<UnicodeString> FormatValue(const UnicodeString& format, int32_t value);
std::optional<UnicodeString> FormatValue(const UnicodeString& format, double value);

// ---------------------------------------------------------------------------------------
// What the field does with its text, by its properties

struct TNumberTextSettings {
    TEditDataType DataType = TEditDataType::String;
    bool UseComma = false;
    int NumberOfDecimal = 0;
    TEditRound RoundType = TEditRound::Omit;
    UnicodeString Format;
    TEditKeyFilter KeyFilter = TEditKeyFilter::None;
    bool BlockReturnKey = true;
};

namespace numbertext {

// RoundType as a rounding mode: values other than Revalue and Round are Omit.
TEditRound RoundMode(TEditRound roundType);
// The text the field shows when it gains the focus (editable) and when it loses it.
UnicodeString EntryForm(const UnicodeString& text, const TNumberTextSettings& settings);
UnicodeString DisplayForm(const UnicodeString& text, const TNumberTextSettings& settings);
// Real value texts: with separators (Format unused), and without them through Format.
UnicodeString FormatRealWithCommas(double value, const TNumberTextSettings& settings);
UnicodeString RealToText(double value, const TNumberTextSettings& settings);
// The texts of SetAsInteger and SetAsReal; `editing`: focused and not read-only.
UnicodeString IntegerValueText(int32_t value, const TNumberTextSettings& settings, bool editing);
UnicodeString RealValueText(double value, const TNumberTextSettings& settings, bool editing);
// Whether typing or pasting accepts the character.
bool IsValidKey(wchar_t key, const TNumberTextSettings& settings);
// The first line of a clipboard text (lines end at CR, LF or CR LF).
UnicodeString FirstLine(const UnicodeString& text);
// What a paste of the clipboard text inserts: its first line when every character of it
// is accepted, else nothing.
std::optional<UnicodeString> PasteText(const UnicodeString& clipboardText, const TNumberTextSettings& settings);

}  // namespace numbertext
