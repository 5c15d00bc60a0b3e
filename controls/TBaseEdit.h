// TBaseEdit: a one-line entry field for strings, integers and reals, and the number text
// it works with.
//
// The number text is plain functions: readings of the field's text, rounding, thousands
// separators, the user's printf-style Format (checked before use), the key filters and
// the paste rule. The control only feeds them its properties (TNumberTextSettings).
#pragma once

#include "StdCtrls.h"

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

// ---------------------------------------------------------------------------------------
// Geometry and colours of the field

namespace baseedit {

struct TEdges {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The formatting rectangle inside the client rectangle: left and right by the margins;
// vertically by layout (tlTop: the margins, less 2 for the border; tlCenter: the text
// height centred; tlBottom: the text height above the bottom margin). textHeight is
// nullopt when the text could not be measured: the edges it decides keep their previous
// values.
TRect EditRectFor(const TRect& client, const TEdges& margins, TTextLayout layout, bool beBorder,
                  std::optional<int> textHeight, const TRect& previous);
// Left edge of a text of the given width in the formatting rectangle.
int TextLeft(TAlignment alignment, const TRect& editRect, int textWidth);
// Where the search icon goes: at the right end, centred vertically.
TRect SearchIconRect(const TRect& client, int width, int height);
// The text the field paints itself: the password character once per character, or the text.
UnicodeString PaintedText(const UnicodeString& text, wchar_t passwordChar);

struct TStateColors {
    TColor Enter = clWhite, Exit = clWhite, ReadOnly = clSilver;
    TColor Border = clGray, ReadOnlyBorder = clBtnShadow, DisableBorder = clSilver;
};
TColor BackColor(const TStateColors& colors, bool readOnly, bool focused);
TColor BorderPenColor(const TStateColors& colors, bool readOnly, bool enabled);

// The result string of the input method's composition in a window, which the edit window
// would otherwise insert itself on WM_IME_COMPOSITION. The default reads it from the
// window's input context; tests put in a reader of their own.
using TImeResultReader = UnicodeString (*)(HWND wnd);
UnicodeString ReadImeResult(HWND wnd);
extern TImeResultReader ImeResultReader;

}  // namespace baseedit

// ---------------------------------------------------------------------------------------
// The control

// A one-line entry field on the multi-line edit window: the window lays its text out in
// a rectangle the control computes (EM_SETRECT); around it the control paints its own
// border and background in the colours of its state, and while it is not focused it
// paints the text itself (aligned by state, offset by dx/dy, masked, or a search icon
// while empty). Typing and pasting pass the key filter; gaining and losing the focus
// rewrite the text by DataType.
class TBaseEdit : public TCustomMemo {
    VCL_CLASS(TBaseEdit, TCustomMemo)
public:
    explicit TBaseEdit(TComponent* owner);
    ~TBaseEdit() override;

    // Values of the text; failures give NoIntegerValue and NoRealValue.
    int32_t GetAsInteger() const;
    bool SetAsInteger(int32_t value);
    double GetAsReal() const;
    bool SetAsReal(double value);
    bool IsEmpty() const { return TrimText().IsEmpty(); }
    UnicodeString FormatRealWithCommas(double value) const;
    UnicodeString RealToText(double value) const;
    bool IsValidKey(wchar_t key) const;

    void ClearText() { SetText(UnicodeString()); }
    // Recreates the window, then lays the text out again.
    void UpdateControl();
    virtual void UpdateEditRect();
    virtual TColor GetBackColor() const;
    // Colour of the bitmap's bottom-left pixel.
    static TColor GetTransparentColor(TBitmap* bitmap);
    TAlignment GetEditAlignment() const { return Alignment(); }
    const TRect& EditRect() const { return editRect_; }
    // Text without the characters below 33 at both ends.
    UnicodeString TrimText() const { return Text().Trim(); }

    TAlignment AlignmentEdit() const { return alignmentEdit_; }
    void SetAlignmentEdit(TAlignment v);
    TAlignment AlignmentReadOnly() const { return alignmentReadOnly_; }
    void SetAlignmentReadOnly(TAlignment v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v);
    bool BeBorder() const { return beBorder_; }
    void SetBeBorder(bool v) { Store(beBorder_, v); }
    TColor BorderColor() const { return colors_.Border; }
    void SetBorderColor(TColor v) { Store(colors_.Border, v); }
    TColor EnterColor() const { return colors_.Enter; }
    void SetEnterColor(TColor v) { Store(colors_.Enter, v); }
    TColor ExitColor() const { return colors_.Exit; }
    void SetExitColor(TColor v) { Store(colors_.Exit, v); }
    TColor ReadOnlyColor() const { return colors_.ReadOnly; }
    void SetReadOnlyColor(TColor v) { Store(colors_.ReadOnly, v); }
    TColor ReadOnlyBorderColor() const { return colors_.ReadOnlyBorder; }
    void SetReadOnlyBorderColor(TColor v) { Store(colors_.ReadOnlyBorder, v); }
    TColor DisableBorderColor() const { return colors_.DisableBorder; }
    void SetDisableBorderColor(TColor v) { Store(colors_.DisableBorder, v); }
    TColor DisableFontColor() const { return disableFontColor_; }
    void SetDisableFontColor(TColor v) { Store(disableFontColor_, v); }
    int dx() const { return dx_; }
    void Setdx(int v) { Store(dx_, v); }
    int dy() const { return dy_; }
    void Setdy(int v) { Store(dy_, v); }
    TEditKeyFilter KeyFilter() const { return settings_.KeyFilter; }
    void SetKeyFilter(TEditKeyFilter v) { settings_.KeyFilter = v; }
    bool UseComma() const { return settings_.UseComma; }
    void SetUseComma(bool v) { Store(settings_.UseComma, v); }
    int NumberOfDecimal() const { return settings_.NumberOfDecimal; }
    void SetNumberOfDecimal(int v) { Store(settings_.NumberOfDecimal, v); }
    TEditRound RoundType() const { return settings_.RoundType; }
    void SetRoundType(TEditRound v) { Store(settings_.RoundType, v); }
    TEditDataType DataType() const { return settings_.DataType; }
    void SetDataType(TEditDataType v) { Store(settings_.DataType, v); }
    bool BlockReturnKey() const { return settings_.BlockReturnKey; }
    void SetBlockReturnKey(bool v) { settings_.BlockReturnKey = v; }
    UnicodeString Format() const { return settings_.Format; }
    void SetFormat(const UnicodeString& v) { Store(settings_.Format, v); }
    TBitmap* SrchIcon() const { return srchIcon_.get(); }
    void SetSrchIcon(TBitmap* v);  // copies the picture
    bool UseSrchIcon() const { return useSrchIcon_; }
    void SetUseSrchIcon(bool v) { Store(useSrchIcon_, v); }

    // The edit's own, followed by the look of the new state.
    void SetReadOnly(bool v);
    void SetCharCase(TEditCharCase v);
    // The window masks its text in every state: a password field is a one-line window.
    void SetPasswordChar(wchar_t v);
    UnicodeString PasswordCharText() const { return inherited::PasswordCharText(); }
    void SetPasswordCharText(const UnicodeString& v) { SetPasswordChar(v.IsEmpty() ? L'\0' : v[1]); }
    void SetEnabled(bool v) override;
    // A one-line field: a text with line breaks keeps its first line.
    void SetText(const UnicodeString& v) override;

    void Loaded() override;
    void Dispatch(TMessage& message) override;

    TNotifyEvent OnAfterPaste;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void PaintWindow(HDC dc) override;
    void DoEnter() override;
    void DoExit() override;
    void KeyPress(wchar_t& key) override;
    void FontChanged() override;
    virtual void WMPaste();
    // A composition's result string takes the road of a paste, through the key filter.
    void WMImeComposition(TMessage& message);
    // Sets the edit's own alignment (which recreates the window), then the layout.
    void SetEditAlignment(TAlignment v);

private:
    template <class T>
    void Store(T& field, const T& v) {
        field = v;
        Invalidate();
    }
    // Puts the first line of text in place of the selection when every character of it
    // passes the key filter; false when nothing was put in.
    bool ReplaceSelFiltered(const UnicodeString& text);
    // The colour and alignment of the read-only or the editable state.
    void ApplyState();
    bool Editing() const { return Focused() && !ReadOnly(); }
    // Height of the text (or of a sample character when empty) in the control's font.
    std::optional<int> MeasureTextHeight();

    TNumberTextSettings settings_;
    baseedit::TStateColors colors_;
    TColor disableFontColor_ = clGray;
    TTextLayout layout_ = tlCenter;
    int dx_ = 0, dy_ = 0;
    bool beBorder_ = true;
    TAlignment alignmentReadOnly_ = taLeftJustify;
    TAlignment alignmentEdit_ = taLeftJustify;
    std::unique_ptr<TBitmap> srchIcon_;
    bool useSrchIcon_ = false;
    TRect editRect_;
};

namespace Tbaseedit {
// Puts TBaseEdit on the palette page "QVRN".
void Register();
}  // namespace Tbaseedit
