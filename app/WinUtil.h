// Message boxes with one process-wide caption, the Windows version class and the
// glass/blur helper for windows.
#pragma once

#include "SysUtils.h"
#include "System.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

constexpr size_t MessageCaptionSize = 64;  // units, terminator included
constexpr size_t MessageTextSize = 512;    // units of a box's formatted text, terminator included

// Caption of every wide box, and the same caption in the ANSI code page for narrow boxes.
extern wchar_t MessageCaption[MessageCaptionSize];
extern char MessageCaptionA[MessageCaptionSize];

// Both set both buffers. A caption that does not fit is cut at a whole character so
// that the two buffers still hold the same text.
void SetMessageCaption(const wchar_t* text);
void SetMessageCaptionA(const char* text);

// The system boxes the unit shows; tests put a double in their place.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    virtual int ShowW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) = 0;
    virtual int ShowA(HWND owner, const char* text, const char* caption, UINT style) = 0;
    virtual int ShowCheck(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style, int defaultResult,
                          const wchar_t* registryValue) = 0;
};

// A box whose owner is hidden (the program waits in the notification area) comes to
// the front and stays above other windows; otherwise it could open unseen behind them
// while its owner stays disabled.
UINT BoxStyleForOwner(UINT style, bool ownerShown);

IMessageBoxes& SystemMessageBoxes();
// Replaces the boxes (nullptr: the system's again); returns the one replaced.
IMessageBoxes* SetMessageBoxes(IMessageBoxes* boxes);

namespace winutil_detail {
// Formats into a buffer of MessageTextSize units (cut, always terminated) and shows it.
int ShowW(HWND owner, UINT style, const UnicodeString& format, std::initializer_list<TVarRec> args);
int ShowA(HWND owner, UINT style, const char* format, std::initializer_list<TVarRec> args);

// Narrow arguments arrive in the ANSI code page and are formatted as text.
UnicodeString AnsiToUnicode(std::string_view text);
inline TVarRec ArgA(const char* text) { return TVarRec(AnsiToUnicode(text ? text : "")); }
inline TVarRec ArgA(char* text) { return ArgA(static_cast<const char*>(text)); }
inline TVarRec ArgA(const std::string& text) { return TVarRec(AnsiToUnicode(text)); }
template <class T>
TVarRec ArgA(const T& value) { return TVarRec(value); }

bool YesNoResult(int boxResult);        // false for Yes, true for everything else
int YesNoCancelResult(int boxResult);   // 0 Yes, 2 Cancel, 1 everything else
}  // namespace winutil_detail

// Wide boxes: the format is the program's own; user text goes in as an argument.
template <class... Args>
int ErrorMessage(HWND owner, const UnicodeString& format, const Args&... args) {
    return winutil_detail::ShowW(owner, MB_ICONERROR | MB_OK, format, {TVarRec(args)...});
}
template <class... Args>
int WarningMessage(HWND owner, const UnicodeString& format, const Args&... args) {
    return winutil_detail::ShowW(owner, MB_ICONWARNING | MB_OK, format, {TVarRec(args)...});
}
template <class... Args>
int InfoMessage(HWND owner, const UnicodeString& format, const Args&... args) {
    return winutil_detail::ShowW(owner, MB_ICONINFORMATION | MB_OK, format, {TVarRec(args)...});
}
// True when the answer was anything but Yes.
template <class... Args>
bool AskYesNo(HWND owner, const UnicodeString& format, const Args&... args) {
    return winutil_detail::YesNoResult(
        winutil_detail::ShowW(owner, MB_YESNO | MB_ICONINFORMATION, format, {TVarRec(args)...}));
}
template <class... Args>
bool AskYesNoWarning(HWND owner, const UnicodeString& format, const Args&... args) {
    return winutil_detail::YesNoResult(
        winutil_detail::ShowW(owner, MB_YESNO | MB_ICONWARNING, format, {TVarRec(args)...}));
}
// 0 Yes, 2 Cancel, 1 otherwise.
template <class... Args>
int AskYesNoCancel(HWND owner, const UnicodeString& format, const Args&... args) {
    return winutil_detail::YesNoCancelResult(
        winutil_detail::ShowW(owner, MB_YESNOCANCEL | MB_ICONINFORMATION, format, {TVarRec(args)...}));
}

// Narrow boxes: format and text arguments in the ANSI code page, shown with MessageBoxA
// and MessageCaptionA. Text the ANSI code page cannot hold is lost, so the program
// itself uses the wide boxes.
template <class... Args>
int ErrorMessageA(HWND owner, const char* format, const Args&... args) {
    return winutil_detail::ShowA(owner, MB_ICONERROR | MB_OK, format, {winutil_detail::ArgA(args)...});
}
template <class... Args>
int WarningMessageA(HWND owner, const char* format, const Args&... args) {
    return winutil_detail::ShowA(owner, MB_ICONWARNING | MB_OK, format, {winutil_detail::ArgA(args)...});
}
template <class... Args>
int InfoMessageA(HWND owner, const char* format, const Args&... args) {
    return winutil_detail::ShowA(owner, MB_ICONINFORMATION | MB_OK, format, {winutil_detail::ArgA(args)...});
}
template <class... Args>
bool AskYesNoA(HWND owner, const char* format, const Args&... args) {
    return winutil_detail::YesNoResult(
        winutil_detail::ShowA(owner, MB_YESNO | MB_ICONINFORMATION, format, {winutil_detail::ArgA(args)...}));
}
template <class... Args>
bool AskYesNoWarningA(HWND owner, const char* format, const Args&... args) {
    return winutil_detail::YesNoResult(
        winutil_detail::ShowA(owner, MB_YESNO | MB_ICONWARNING, format, {winutil_detail::ArgA(args)...}));
}
template <class... Args>
int AskYesNoCancelA(HWND owner, const char* format, const Args&... args) {
    return winutil_detail::YesNoCancelResult(winutil_detail::ShowA(
        owner, MB_YESNOCANCEL | MB_ICONINFORMATION, format, {winutil_detail::ArgA(args)...}));
}

// The shell's box with a "don't show again" check box; arguments pass unchanged.
int CheckMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type, int defaultResult,
                    const wchar_t* registryValue);

// 5: 8.1 and later, 4: 8, 3: 7, 2: Vista, 1: XP/2003, 0: older.
int GetWindowsVersion();
// The same ladder over any "the system is at least major.minor" test.
int WindowsVersionClass(const std::function<bool(unsigned major, unsigned minor)>& isAtLeast);

// Gives a window the glass (Vista, 7) or blur-behind (8 and later) look.
class GlassHelper {
public:
    GlassHelper();                        // version from GetWindowsVersion
    explicit GlassHelper(int osVersion);

    int OsVersion() const { return osVersion_; }
    HWND Handle() const { return handle_; }
    void SetHandle(HWND handle) { handle_ = handle; }

    void Apply();              // the effect of OsVersion; nothing without a handle
    void ApplyAccentPolicy();  // blur behind through SetWindowCompositionAttribute
    void ApplyDwmGlass();      // frame extended over the client area

private:
    int osVersion_;
    HWND handle_ = nullptr;
};
