#include "System.h"

#include "SysUtils.h"

#include <windows.h>
#include <oleauto.h>

#include <climits>
#include <cwchar>
#include <new>

UnicodeString::UnicodeString(const wchar_t* s, int length) {
    if (s && length > 0) text_.assign(s, static_cast<size_t>(length));
}

UnicodeString UnicodeString::FromUtf8(std::string_view utf8) {
    if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX)) return UnicodeString();
    const int inLen = static_cast<int>(utf8.size());
    // Invalid sequences become U+FFFD (no MB_ERR_INVALID_CHARS): a bad byte never loses the rest.
    const int outLen = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLen, nullptr, 0);
    if (outLen <= 0) return UnicodeString();
    std::wstring out(static_cast<size_t>(outLen), L'\0');
    const int done = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLen, out.data(), outLen);
    out.resize(done > 0 ? static_cast<size_t>(done) : 0);
    return UnicodeString(std::move(out));
}

std::string UnicodeString::ToUtf8() const {
    if (text_.empty() || text_.size() > static_cast<size_t>(INT_MAX / 4)) return std::string();
    const int inLen = static_cast<int>(text_.size());
    const int outLen = WideCharToMultiByte(CP_UTF8, 0, text_.data(), inLen, nullptr, 0, nullptr, nullptr);
    if (outLen <= 0) return std::string();
    std::string out(static_cast<size_t>(outLen), '\0');
    const int done = WideCharToMultiByte(CP_UTF8, 0, text_.data(), inLen, out.data(), outLen, nullptr, nullptr);
    out.resize(done > 0 ? static_cast<size_t>(done) : 0);
    return out;
}

void UnicodeString::CheckIndex(int index) const {
    if (index < 1 || index > Length())
        throw ERangeError(L"Range check error: index " + IntToStr(index) + L" outside 1.." + IntToStr(Length()));
}

wchar_t UnicodeString::operator[](int index) const {
    CheckIndex(index);
    return text_[static_cast<size_t>(index - 1)];
}

wchar_t& UnicodeString::operator[](int index) {
    CheckIndex(index);
    return text_[static_cast<size_t>(index - 1)];
}

UnicodeString UnicodeString::SubString(int start, int count) const {
    // 64-bit arithmetic: start + count must not overflow for extreme arguments.
    int64_t first = start < 1 ? 1 : start;
    int64_t end = static_cast<int64_t>(start) + count;  // one past the last wanted position
    const int64_t limit = static_cast<int64_t>(Length()) + 1;
    if (end > limit) end = limit;
    if (count <= 0 || first >= end) return UnicodeString();
    return UnicodeString(text_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(end - first)));
}

int UnicodeString::Pos(const UnicodeString& sub) const {
    if (sub.IsEmpty()) return 0;
    const size_t at = text_.find(sub.text_);
    return at == std::wstring::npos ? 0 : static_cast<int>(at) + 1;
}

int UnicodeString::LastDelimiter(const UnicodeString& delimiters) const {
    if (delimiters.IsEmpty()) return 0;
    const size_t at = text_.find_last_of(delimiters.text_);
    return at == std::wstring::npos ? 0 : static_cast<int>(at) + 1;
}

UnicodeString UnicodeString::Trim() const { return TrimLeft().TrimRight(); }

UnicodeString UnicodeString::TrimLeft() const {
    size_t i = 0;
    while (i < text_.size() && text_[i] <= L' ') ++i;
    return UnicodeString(text_.substr(i));
}

UnicodeString UnicodeString::TrimRight() const {
    size_t n = text_.size();
    while (n > 0 && text_[n - 1] <= L' ') --n;
    return UnicodeString(text_.substr(0, n));
}

UnicodeString UnicodeString::UpperCase() const {
    std::wstring s = text_;
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return UnicodeString(std::move(s));
}

UnicodeString UnicodeString::LowerCase() const {
    std::wstring s = text_;
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return UnicodeString(std::move(s));
}

int UnicodeString::ToIntDef(int defaultValue) const { return StrToIntDef(*this, defaultValue); }

// ---------------------------------------------------------------------------------------
// AnsiString

AnsiString::AnsiString(const UnicodeString& text, unsigned codePage) : codePage_(codePage) {
    const std::wstring& w = text.std();
    if (w.empty() || w.size() > static_cast<size_t>(INT_MAX / 4)) return;
    const int inLen = static_cast<int>(w.size());
    const int outLen = WideCharToMultiByte(codePage, 0, w.data(), inLen, nullptr, 0, nullptr, nullptr);
    if (outLen <= 0) return;
    bytes_.assign(static_cast<size_t>(outLen), '\0');
    const int done = WideCharToMultiByte(codePage, 0, w.data(), inLen, bytes_.data(), outLen, nullptr, nullptr);
    bytes_.resize(done > 0 ? static_cast<size_t>(done) : 0);
}

UnicodeString AnsiString::ToUnicode() const {
    if (bytes_.empty() || bytes_.size() > static_cast<size_t>(INT_MAX)) return UnicodeString();
    const int inLen = static_cast<int>(bytes_.size());
    const int outLen = MultiByteToWideChar(codePage_, 0, bytes_.data(), inLen, nullptr, 0);
    if (outLen <= 0) return UnicodeString();
    std::wstring out(static_cast<size_t>(outLen), L'\0');
    const int done = MultiByteToWideChar(codePage_, 0, bytes_.data(), inLen, out.data(), outLen);
    out.resize(done > 0 ? static_cast<size_t>(done) : 0);
    return UnicodeString(std::move(out));
}

AnsiString AnsiString::ToCodePage(unsigned codePage) const {
    if (codePage == codePage_) return *this;
    return AnsiString(ToUnicode(), codePage);
}

char AnsiString::operator[](int index) const {
    if (index < 1 || index > Length()) throw ERangeError(L"String index out of range: " + IntToStr(index));
    return bytes_[static_cast<size_t>(index - 1)];
}

char& AnsiString::operator[](int index) {
    if (index < 1 || index > Length()) throw ERangeError(L"String index out of range: " + IntToStr(index));
    return bytes_[static_cast<size_t>(index - 1)];
}

AnsiString AnsiString::SubString(int start, int count) const {
    const int64_t first = start < 1 ? 1 : start;
    int64_t end = static_cast<int64_t>(start) + count;
    const int64_t limit = static_cast<int64_t>(Length()) + 1;
    if (end > limit) end = limit;
    if (count <= 0 || first >= end) return AnsiString(std::string(), codePage_);
    return AnsiString(bytes_.substr(static_cast<size_t>(first - 1), static_cast<size_t>(end - first)), codePage_);
}

int AnsiString::Pos(const AnsiString& sub) const {
    if (sub.bytes_.empty()) return 0;
    const size_t at = bytes_.find(sub.bytes_);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString& AnsiString::operator+=(const AnsiString& other) {
    if (other.codePage_ == codePage_ || other.bytes_.empty())
        bytes_ += other.bytes_;
    else
        bytes_ += AnsiString(other.ToUnicode(), codePage_).bytes_;
    return *this;
}

// ---------------------------------------------------------------------------------------
// WideString

WideString::WideString(const wchar_t* s) : WideString(s, s ? static_cast<int>(wcslen(s)) : 0) {}

WideString::WideString(const wchar_t* s, int length) {
    if (!s || length <= 0) return;
    bstr_ = SysAllocStringLen(s, static_cast<UINT>(length));
    if (!bstr_) throw std::bad_alloc();
}

WideString::~WideString() {
    if (bstr_) SysFreeString(bstr_);
}

int WideString::Length() const { return bstr_ ? static_cast<int>(SysStringLen(bstr_)) : 0; }

wchar_t WideString::operator[](int index) const {
    if (index < 1 || index > Length())
        throw ERangeError(L"Range check error: index " + IntToStr(index) + L" outside 1.." + IntToStr(Length()));
    return bstr_[index - 1];
}
