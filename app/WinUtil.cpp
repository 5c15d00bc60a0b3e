#include "WinUtil.h"

#include "Win32Api.h"

#include <algorithm>
#include <cstring>
#include <string>

wchar_t MessageCaption[MessageCaptionSize] = {};
char MessageCaptionA[MessageCaptionSize] = {};

namespace {

// ---------------------------------------------------------------------------------------
// Text that has to fit a fixed buffer is cut at a whole character.

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// At most maxUnits units of text, never half of a surrogate pair.
std::wstring CutWide(std::wstring_view text, size_t maxUnits) {
    if (text.size() <= maxUnits)
        return std::wstring(text);
    size_t n = maxUnits;
    if (n > 0 && IsHighSurrogate(text[n - 1]))
        --n;
    return std::wstring(text.substr(0, n));
}

std::string UnicodeToAnsi(std::wstring_view text) {
    if (text.empty())
        return {};
    int len = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                  nullptr);
    if (len <= 0)
        return {};
    std::string out(static_cast<size_t>(len), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), len, nullptr, nullptr);
    return out;
}

// The longest whole-character prefix of text whose ANSI form has at most maxBytes bytes,
// with that ANSI form.
std::pair<std::wstring, std::string> CutForAnsi(std::wstring_view text, size_t maxBytes) {
    std::string full = UnicodeToAnsi(text);
    if (full.size() <= maxBytes)
        return {std::wstring(text), std::move(full)};
    // Each unit gives at least one byte, so the answer lies below maxBytes + 1 units.
    size_t lo = 0, hi = std::min(text.size(), maxBytes + 1);
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (UnicodeToAnsi(CutWide(text, mid)).size() <= maxBytes)
            lo = mid;
        else
            hi = mid - 1;
    }
    std::wstring cut = CutWide(text, lo);
    std::string ansi = UnicodeToAnsi(cut);
    return {std::move(cut), std::move(ansi)};
}

// At most maxBytes bytes of ANSI text, never half of a double-byte or UTF-8 character.
std::string CutAnsi(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    UINT cp = GetACP();
    size_t n = maxBytes;
    if (cp == CP_UTF8) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    } else {
        CPINFO info{};
        if (GetCPInfo(cp, &info) && info.MaxCharSize > 1) {
            size_t i = 0;
            while (i < text.size()) {
                size_t step = IsDBCSLeadByteEx(cp, static_cast<BYTE>(text[i])) ? 2 : 1;
                if (i + step > maxBytes)
                    break;
                i += step;
            }
            n = i;
        }
    }
    return std::string(text.substr(0, n));
}

template <size_t N, class Char>
void CopyTerminated(Char (&buffer)[N], const std::basic_string<Char>& text) {
    size_t n = std::min(text.size(), N - 1);
    std::memcpy(buffer, text.data(), n * sizeof(Char));
    buffer[n] = Char(0);
}

// ---------------------------------------------------------------------------------------
// The system's boxes.

using SHMessageBoxCheckWFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, int, LPCWSTR);

SHMessageBoxCheckWFn FindShMessageBoxCheck() {
    // Some systems export it only by ordinal.
    static const SHMessageBoxCheckWFn fn = []() -> SHMessageBoxCheckWFn {
        HMODULE shlwapi = LoadSystemLibrary(L"shlwapi.dll");
        if (!shlwapi)
            return nullptr;
        FARPROC p = GetProcAddress(shlwapi, "SHMessageBoxCheckW");
        if (!p)
            p = GetProcAddress(shlwapi, MAKEINTRESOURCEA(191));
        return reinterpret_cast<SHMessageBoxCheckWFn>(p);
    }();
    return fn;
}

bool OwnerShown(HWND owner) { return owner && IsWindowVisible(owner) && !IsIconic(owner); }

}  // namespace

UINT BoxStyleForOwner(UINT style, bool ownerShown) {
    return ownerShown ? style : style | MB_SETFOREGROUND | MB_TOPMOST;
}

namespace {

class SystemBoxes final : public IMessageBoxes {
public:
    int ShowW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style) override {
        return MessageBoxW(owner, text, caption, BoxStyleForOwner(style, OwnerShown(owner)));
    }
    int ShowA(HWND owner, const char* text, const char* caption, UINT style) override {
        return MessageBoxA(owner, text, caption, BoxStyleForOwner(style, OwnerShown(owner)));
    }
    int ShowCheck(HWND owner, const wchar_t* text, const wchar_t* caption, UINT style, int defaultResult,
                  const wchar_t* registryValue) override {
        SHMessageBoxCheckWFn fn = FindShMessageBoxCheck();
        if (!fn)
            return -1;  // what the shell returns when it shows no box
        return fn(owner, text, caption, style, defaultResult, registryValue);
    }
};

SystemBoxes systemBoxes;
IMessageBoxes* currentBoxes = &systemBoxes;

}  // namespace

// ---------------------------------------------------------------------------------------

void SetMessageCaption(const wchar_t* text) {
    std::wstring wide = CutWide(text ? text : L"", MessageCaptionSize - 1);
    auto [fitted, ansi] = CutForAnsi(wide, MessageCaptionSize - 1);
    CopyTerminated(MessageCaption, fitted);
    CopyTerminated(MessageCaptionA, ansi);
}

void SetMessageCaptionA(const char* text) {
    std::string ansi = CutAnsi(text ? text : "", MessageCaptionSize - 1);
    std::wstring wide = winutil_detail::AnsiToUnicode(ansi).std();
    CopyTerminated(MessageCaptionA, ansi);
    // One byte never becomes more than one unit, so this cut is only a safeguard.
    CopyTerminated(MessageCaption, CutWide(wide, MessageCaptionSize - 1));
}

IMessageBoxes& SystemMessageBoxes() { return systemBoxes; }

IMessageBoxes* SetMessageBoxes(IMessageBoxes* boxes) {
    IMessageBoxes* previous = currentBoxes;
    currentBoxes = boxes ? boxes : &systemBoxes;
    return previous;
}

namespace winutil_detail {

UnicodeString AnsiToUnicode(std::string_view text) {
    if (text.empty())
        return UnicodeString();
    int len = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (len <= 0)
        return UnicodeString();
    std::wstring out(static_cast<size_t>(len), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), len);
    return UnicodeString(std::move(out));
}

int ShowW(HWND owner, UINT style, const UnicodeString& format, std::initializer_list<TVarRec> args) {
    wchar_t text[MessageTextSize];
    FormatBuf(text, MessageTextSize, format, args);
    text[MessageTextSize - 1] = L'\0';
    return currentBoxes->ShowW(owner, text, MessageCaption, style);
}

int ShowA(HWND owner, UINT style, const char* format, std::initializer_list<TVarRec> args) {
    wchar_t wide[MessageTextSize];
    FormatBuf(wide, MessageTextSize, AnsiToUnicode(format ? format : ""), args);
    wide[MessageTextSize - 1] = L'\0';
    char text[MessageTextSize];
    CopyTerminated(text, CutForAnsi(wide, MessageTextSize - 1).second);
    return currentBoxes->ShowA(owner, text, MessageCaptionA, style);
}

bool YesNoResult(int boxResult) { return boxResult != IDYES; }

int YesNoCancelResult(int boxResult) {
    if (boxResult == IDYES)
        return 0;
    if (boxResult == IDCANCEL)
        return 2;
    return 1;
}

}  // namespace winutil_detail

int CheckMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type, int defaultResult,
                    const wchar_t* registryValue) {
    return currentBoxes->ShowCheck(owner, text, caption, type, defaultResult, registryValue);
}

// ---------------------------------------------------------------------------------------

namespace {

bool IsAtLeast(unsigned major, unsigned minor) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    ULONGLONG mask = 0;
    mask = VerSetConditionMask(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask) != FALSE;
}

struct DwmFunctions {
    using IsCompositionEnabledFn = HRESULT(WINAPI*)(BOOL*);
    struct Margins {
        int Left, Right, Top, Bottom;
    };
    using ExtendFrameFn = HRESULT(WINAPI*)(HWND, const Margins*);

    IsCompositionEnabledFn IsCompositionEnabled = nullptr;
    ExtendFrameFn ExtendFrameIntoClientArea = nullptr;
};

// Loaded on first use and kept: the program must start where dwmapi.dll does not exist.
const DwmFunctions& Dwm() {
    static const DwmFunctions fns = [] {
        DwmFunctions f;
        HMODULE dwm = LoadSystemLibrary(L"dwmapi.dll");
        if (dwm) {
            f.IsCompositionEnabled = reinterpret_cast<DwmFunctions::IsCompositionEnabledFn>(
                GetProcAddress(dwm, "DwmIsCompositionEnabled"));
            f.ExtendFrameIntoClientArea = reinterpret_cast<DwmFunctions::ExtendFrameFn>(
                GetProcAddress(dwm, "DwmExtendFrameIntoClientArea"));
        }
        return f;
    }();
    return fns;
}

struct AccentPolicy {
    int32_t AccentState;
    int32_t AccentFlags;
    int32_t GradientColor;
    int32_t AnimationId;
};
static_assert(sizeof(AccentPolicy) == 16);

struct CompositionAttributeData {
    DWORD Attribute;
    void* Data;
    SIZE_T SizeOfData;
};

using SetWindowCompositionAttributeFn = BOOL(WINAPI*)(HWND, CompositionAttributeData*);

constexpr DWORD kAttributeAccentPolicy = 19;
constexpr int32_t kAccentBlurBehind = 3;

}  // namespace

int WindowsVersionClass(const std::function<bool(unsigned major, unsigned minor)>& isAtLeast) {
    if (isAtLeast(6, 3)) return 5;
    if (isAtLeast(6, 2)) return 4;
    if (isAtLeast(6, 1)) return 3;
    if (isAtLeast(6, 0)) return 2;
    if (isAtLeast(5, 1)) return 1;
    return 0;
}

int GetWindowsVersion() { return WindowsVersionClass(IsAtLeast); }

GlassHelper::GlassHelper() : osVersion_(GetWindowsVersion()) {}

GlassHelper::GlassHelper(int osVersion) : osVersion_(osVersion) {}

void GlassHelper::Apply() {
    if (!handle_)
        return;
    switch (osVersion_) {
    case 2:
    case 3:
        ApplyDwmGlass();
        break;
    case 4:
    case 5:
        ApplyAccentPolicy();
        break;
    default:
        break;
    }
}

void GlassHelper::ApplyDwmGlass() {
    const DwmFunctions& dwm = Dwm();
    if (!dwm.IsCompositionEnabled || !dwm.ExtendFrameIntoClientArea)
        return;
    BOOL enabled = FALSE;
    if (FAILED(dwm.IsCompositionEnabled(&enabled)) || !enabled)
        return;
    const DwmFunctions::Margins margins{-1, 0, 0, 0};
    dwm.ExtendFrameIntoClientArea(handle_, &margins);
    InvalidateRect(handle_, nullptr, TRUE);
}

void GlassHelper::ApplyAccentPolicy() {
    // A window exists, so user32.dll is loaded; the function is looked up because it is
    // not in every version.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32)
        return;
    auto setAttribute = reinterpret_cast<SetWindowCompositionAttributeFn>(
        GetProcAddress(user32, "SetWindowCompositionAttribute"));
    if (setAttribute) {
        AccentPolicy accent{kAccentBlurBehind, 0x1E0, 0, 0};
        CompositionAttributeData data{kAttributeAccentPolicy, &accent, sizeof(accent)};
        setAttribute(handle_, &data);
        InvalidateRect(handle_, nullptr, TRUE);
    }
}
