// Base types of the class library: the UTF-16 string and the exception hierarchy.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// UTF-16 text with 1-based character positions. Copies share nothing visible:
// it behaves as a value, the way the library's reference-counted string does.
class UnicodeString {
public:
    UnicodeString() = default;
    UnicodeString(const wchar_t* s) : text_(s ? s : L"") {}
    UnicodeString(const wchar_t* s, int length);
    UnicodeString(std::wstring s) : text_(std::move(s)) {}
    UnicodeString(std::wstring_view s) : text_(s) {}
    UnicodeString(wchar_t c) : text_(1, c) {}

    // UTF-8 in, UTF-16 out: for texts that arrive as bytes (form files, resources).
    static UnicodeString FromUtf8(std::string_view utf8);
    std::string ToUtf8() const;

    int Length() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    const wchar_t* c_str() const { return text_.c_str(); }
    const std::wstring& std() const { return text_; }
    operator std::wstring_view() const { return text_; }

    // Character at a 1-based position; outside 1..Length() raises ERangeError.
    wchar_t operator[](int index) const;
    wchar_t& operator[](int index);

    // Count characters from a 1-based start, clipped to the string (never raises).
    UnicodeString SubString(int start, int count) const;
    // 1-based position of the first occurrence of sub, 0 when absent.
    int Pos(const UnicodeString& sub) const;
    // 1-based position of the last of the given characters, 0 when none occurs.
    int LastDelimiter(const UnicodeString& delimiters) const;

    UnicodeString Trim() const;       // drops characters with codes up to U+0020 at both ends
    UnicodeString TrimLeft() const;
    UnicodeString TrimRight() const;
    UnicodeString UpperCase() const;  // invariant ASCII-only case mapping
    UnicodeString LowerCase() const;

    // Text to integer with the library's rules (see StrToIntDef).
    int ToIntDef(int defaultValue) const;

    UnicodeString& operator+=(const UnicodeString& other) { text_ += other.text_; return *this; }
    UnicodeString& operator+=(wchar_t c) { text_ += c; return *this; }
    friend UnicodeString operator+(UnicodeString a, const UnicodeString& b) { return a += b; }
    friend UnicodeString operator+(UnicodeString a, const wchar_t* b) { return a += UnicodeString(b); }
    friend UnicodeString operator+(const wchar_t* a, const UnicodeString& b) { return UnicodeString(a) += b; }

    friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.text_ == b.text_; }
    friend bool operator==(const UnicodeString& a, const wchar_t* b) { return a.text_ == (b ? b : L""); }
    friend auto operator<=>(const UnicodeString& a, const UnicodeString& b) { return a.text_ <=> b.text_; }

private:
    void CheckIndex(int index) const;
    std::wstring text_;
};

using String = UnicodeString;

// 8-bit text tagged with its code page (0, CP_ACP: the system's ANSI code page, 932 on
// Japanese Windows). Positions count bytes from 1. Text passes to and from UTF-16 only
// through the system's conversion functions; characters a code page cannot hold
// become its default character.
class AnsiString {
public:
    AnsiString() = default;
    // A NUL-terminated byte string (bytes with NULs inside: the std::string form).
    AnsiString(const char* s, unsigned codePage = 0) : bytes_(s ? s : ""), codePage_(codePage) {}
    explicit AnsiString(std::string bytes, unsigned codePage = 0) : bytes_(std::move(bytes)), codePage_(codePage) {}
    // UTF-16 into the code page (WideCharToMultiByte).
    explicit AnsiString(const UnicodeString& text, unsigned codePage = 0);

    // The bytes as UTF-16 (MultiByteToWideChar from the code page).
    UnicodeString ToUnicode() const;
    explicit operator UnicodeString() const { return ToUnicode(); }
    // The same text in another code page.
    AnsiString ToCodePage(unsigned codePage) const;

    unsigned CodePage() const { return codePage_; }
    int Length() const { return static_cast<int>(bytes_.size()); }
    bool IsEmpty() const { return bytes_.empty(); }
    const char* c_str() const { return bytes_.c_str(); }
    const std::string& std() const { return bytes_; }

    // Byte at a 1-based position; outside 1..Length() raises ERangeError.
    char operator[](int index) const;
    char& operator[](int index);
    // Count bytes from a 1-based start, clipped to the string (never raises).
    AnsiString SubString(int start, int count) const;
    // 1-based position of the first occurrence of sub, 0 when absent.
    int Pos(const AnsiString& sub) const;

    // Text in another code page is converted into this one first.
    AnsiString& operator+=(const AnsiString& other);
    friend AnsiString operator+(AnsiString a, const AnsiString& b) { return a += b; }
    // Equal bytes (the code pages are not compared).
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.bytes_ == b.bytes_; }

private:
    std::string bytes_;
    unsigned codePage_ = 0;
};

// The system's length-prefixed UTF-16 string (a BSTR from SysAllocStringLen), held as a
// value: copies allocate their own. An empty string holds no BSTR at all.
class WideString {
public:
    WideString() = default;
    WideString(const wchar_t* s);
    WideString(const wchar_t* s, int length);
    WideString(const UnicodeString& s) : WideString(s.c_str(), s.Length()) {}
    WideString(const WideString& other) : WideString(other.c_bstr(), other.Length()) {}
    WideString(WideString&& other) noexcept : bstr_(other.bstr_) { other.bstr_ = nullptr; }
    WideString& operator=(WideString other) noexcept {
        std::swap(bstr_, other.bstr_);
        return *this;
    }
    ~WideString();

    int Length() const;
    bool IsEmpty() const { return Length() == 0; }
    const wchar_t* c_bstr() const { return bstr_ ? bstr_ : L""; }
    wchar_t* Bstr() const { return bstr_; }  // nullptr when empty, as the system allows
    // Character at a 1-based position; outside 1..Length() raises ERangeError.
    wchar_t operator[](int index) const;
    UnicodeString ToUnicode() const { return UnicodeString(c_bstr(), Length()); }
    operator UnicodeString() const { return ToUnicode(); }

    friend bool operator==(const WideString& a, const WideString& b) {
        return std::wstring_view(a.c_bstr(), static_cast<size_t>(a.Length())) ==
               std::wstring_view(b.c_bstr(), static_cast<size_t>(b.Length()));
    }

private:
    wchar_t* bstr_ = nullptr;
};

// Exceptions of the class library. Exception carries a user-readable message.
class Exception {
public:
    explicit Exception(const UnicodeString& message = UnicodeString()) : message_(message) {}
    virtual ~Exception() = default;
    const UnicodeString& Message() const { return message_; }
    void SetMessage(const UnicodeString& message) { message_ = message; }

private:
    UnicodeString message_;
};

class ERangeError : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EOSError : public Exception {
public:
    EOSError(const UnicodeString& message, uint32_t errorCode) : Exception(message), ErrorCode(errorCode) {}
    uint32_t ErrorCode;
};
class ERegistryException : public Exception { using Exception::Exception; };
// A resource the program lacks. Resources names the missing ones where the fault is only
// that (a reader previewing another program's form file shows them empty); it is empty
// for a name that is no resource name at all.
class EResNotFound : public Exception {
public:
    explicit EResNotFound(const UnicodeString& message = UnicodeString(), std::vector<UnicodeString> resources = {})
        : Exception(message), Resources(std::move(resources)) {}
    std::vector<UnicodeString> Resources;
};
class EReadError : public Exception { using Exception::Exception; };
class EClassNotFound : public Exception { using Exception::Exception; };
class EPropertyError : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
