/*
 * Implements the ini-file interface over the Windows registry: a TRegistryIniFile holds one open
 * key, and each section name is a subkey below it. Reads open their subkey with read access for
 * the one call only, and KeyGuard closes it, so no subkey handle outlives a method. Writes first
 * create the subkey with the access the root key was opened with. A missing subkey or value gives
 * the caller's default, while a wrong type or a failed call throws ERegistryException through the
 * Raise helpers.
 */
#include "Registry.h"

#include "SysUtils.h"

#include <string>
#include <vector>

namespace {

// Closes a subkey when the read or write that opened it is done.
class KeyGuard {
public:
    explicit KeyGuard(HKEY key) : key_(key) {}
    // Closes the key on every way out of the method, including the exceptions thrown by the Raise
    // helpers; a null key, which OpenSection returns for a missing section, is skipped.
    ~KeyGuard() { if (key_) RegCloseKey(key_); }
    // Copying is deleted so one key can never be closed twice.
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_;
};

// These helpers throw ERegistryException naming the value; [[noreturn]] lets a helper be the last
// statement on a path that would otherwise have to return something.
[[noreturn]] void RaiseInvalidType(const UnicodeString& ident) {
    throw ERegistryException(L"Invalid data type for '" + ident + L"'");
}

[[noreturn]] void RaiseReadFailed(const UnicodeString& ident) {
    throw ERegistryException(L"Error reading data for '" + ident + L"'");
}

[[noreturn]] void RaiseWriteFailed(const UnicodeString& ident) {
    throw ERegistryException(L"Failed to set data for '" + ident + L"'");
}

// Text of a REG_SZ or REG_EXPAND_SZ value, up to its first NUL (stored data need not be terminated).
UnicodeString QueryText(HKEY key, const UnicodeString& ident, DWORD size) {
    // size is the byte count from an earlier query. Each ERROR_MORE_DATA hands back the new size
    // in got and the buffer is made again from it; after four such refusals the read fails.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Two spare units: the system is told the buffer is one unit shorter than it is, so the
        // last unit stays NUL whatever is stored. E.g. size 10 bytes gives 7 units, of which 12
        // bytes are offered.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 2, L'\0');
        DWORD type = 0;
        DWORD got = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        LSTATUS r = RegQueryValueExW(key, ident.c_str(), nullptr, &type,
                                     reinterpret_cast<BYTE*>(buffer.data()), &got);
        if (r == ERROR_MORE_DATA) {  // the value grew meanwhile
            size = got;
            continue;
        }
        if (r != ERROR_SUCCESS)
            RaiseReadFailed(ident);
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            RaiseInvalidType(ident);
        // got is the byte count actually stored; an odd trailing byte is dropped by the division.
        size_t units = got / sizeof(wchar_t);
        std::wstring text(buffer.data(), units);
        // Cuts at the first NUL, which drops a stored terminator and anything after an embedded
        // one.
        size_t nul = text.find(L'\0');
        if (nul != std::wstring::npos)
            text.resize(nul);
        return UnicodeString(std::move(text));
    }
    RaiseReadFailed(ident);
}

}  // namespace

// ---------------------------------------------------------------------------------------

bool TCustomIniFile::ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue) {
    // Goes through ReadInteger with the default as 1 or 0, so a stored 0 is false and any other
    // number true; in the registry version, text that is not a number falls back to the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value) {
    // Stored as text, so the registry version writes REG_SZ "0" or "1", which ReadInteger converts
    // back.
    WriteString(section, ident, value ? L"1" : L"0");
}

// ---------------------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const UnicodeString& keyPath, HKEY root, REGSAM access)
    : TCustomIniFile(keyPath), access_(access) {
    // RegCreateKeyExW opens the key if it exists and creates it otherwise; the same access is kept
    // in access_ for the sections created later.
    LSTATUS r = RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                &key_, nullptr);
    if (r != ERROR_SUCCESS) {
        key_ = nullptr;
        throw ERegistryException(L"Failed to open key '" + keyPath + L"'");
    }
}

TRegistryIniFile::~TRegistryIniFile() {
    if (key_)
        RegCloseKey(key_);
}

// Any failure, denied access included, returns null, which the readers treat as a missing section
// and answer with their default.
HKEY TRegistryIniFile::OpenSection(const UnicodeString& section, REGSAM access) const {
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key_, section.c_str(), 0, access, &sub) != ERROR_SUCCESS)
        return nullptr;
    return sub;
}

// Opens or creates the subkey with the file's access and throws instead of returning null.
HKEY TRegistryIniFile::CreateSection(const UnicodeString& section) const {
    HKEY sub = nullptr;
    LSTATUS r = RegCreateKeyExW(key_, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr,
                                &sub, nullptr);
    if (r != ERROR_SUCCESS)
        throw ERegistryException(L"Failed to create key '" + section + L"'");
    return sub;
}

// A first query with no buffer learns the type and size. REG_SZ text goes through QueryText and
// StrToIntDef, so "42" reads as 42 and "x" as the default; a REG_DWORD must be exactly four bytes.
int TRegistryIniFile::ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue) {
    KeyGuard sub(OpenSection(section, KEY_READ));
    if (!sub.get())
        return defaultValue;
    DWORD type = 0, size = 0;
    LSTATUS r = RegQueryValueExW(sub.get(), ident.c_str(), nullptr, &type, nullptr, &size);
    if (r == ERROR_FILE_NOT_FOUND)
        return defaultValue;
    if (r != ERROR_SUCCESS)
        RaiseReadFailed(ident);
    if (type == REG_SZ)
        return StrToIntDef(QueryText(sub.get(), ident, size), defaultValue);
    if (type != REG_DWORD)
        RaiseInvalidType(ident);
    if (size != sizeof(DWORD))
        RaiseReadFailed(ident);
    // The second query checks type and size again, because the value may have been rewritten
    // between the two calls.
    DWORD value = 0;
    size = sizeof(value);
    r = RegQueryValueExW(sub.get(), ident.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (r != ERROR_SUCCESS)
        RaiseReadFailed(ident);
    if (type != REG_DWORD || size != sizeof(DWORD))
        RaiseInvalidType(ident);
    // The DWORD is returned as its bit pattern, so 0xFFFFFFFF reads as -1.
    return static_cast<int>(value);
}

// An empty value of any type reads as empty text before the type check; REG_EXPAND_SZ text comes
// back as stored, without its variables expanded.
UnicodeString TRegistryIniFile::ReadString(const UnicodeString& section, const UnicodeString& ident,
                                           const UnicodeString& defaultValue) {
    KeyGuard sub(OpenSection(section, KEY_READ));
    if (!sub.get())
        return defaultValue;
    DWORD type = 0, size = 0;
    LSTATUS r = RegQueryValueExW(sub.get(), ident.c_str(), nullptr, &type, nullptr, &size);
    if (r == ERROR_FILE_NOT_FOUND)
        return defaultValue;
    if (r != ERROR_SUCCESS)
        RaiseReadFailed(ident);
    // A value without data reads as empty text whatever its type.
    if (size == 0)
        return UnicodeString();
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        RaiseInvalidType(ident);
    return QueryText(sub.get(), ident, size);
}

// Only the type of an existing value is queried. Over REG_SZ the number is written as decimal
// text, 42 as "42"; a missing value or any other type becomes a REG_DWORD holding the int's bit
// pattern.
void TRegistryIniFile::WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value) {
    KeyGuard sub(CreateSection(section));
    DWORD type = 0;
    LSTATUS r = RegQueryValueExW(sub.get(), ident.c_str(), nullptr, &type, nullptr, nullptr);
    if (r == ERROR_SUCCESS && type == REG_SZ) {
        // Keep the stored type: the value was written as text by someone else.
        std::wstring text = IntToStr(value).std();
        r = RegSetValueExW(sub.get(), ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    } else {
        DWORD data = static_cast<DWORD>(value);
        r = RegSetValueExW(sub.get(), ident.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                           sizeof(data));
    }
    if (r != ERROR_SUCCESS)
        RaiseWriteFailed(ident);
}

// Always writes REG_SZ, replacing a value of any type; the length counts the terminating NUL.
void TRegistryIniFile::WriteString(const UnicodeString& section, const UnicodeString& ident,
                                   const UnicodeString& value) {
    KeyGuard sub(CreateSection(section));
    const std::wstring& text = value.std();
    LSTATUS r = RegSetValueExW(sub.get(), ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    if (r != ERROR_SUCCESS)
        RaiseWriteFailed(ident);
}

// A section exists when its subkey can be opened for reading, so one without read access counts as
// absent.
bool TRegistryIniFile::SectionExists(const UnicodeString& section) {
    KeyGuard sub(OpenSection(section, KEY_READ));
    return sub.get() != nullptr;
}

// With no buffers the query only checks that the value can be found; an empty value still exists.
bool TRegistryIniFile::ValueExists(const UnicodeString& section, const UnicodeString& ident) {
    KeyGuard sub(OpenSection(section, KEY_READ));
    if (!sub.get())
        return false;
    return RegQueryValueExW(sub.get(), ident.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void TRegistryIniFile::EraseSection(const UnicodeString& section) {
    if (section.IsEmpty())
        return;  // never the whole key by accident
    // RegDeleteTreeW removes the section and everything below it, then RegDeleteKeyW removes the
    // key itself if it is still there; either call finding the key missing counts as success, so
    // erasing an absent section is no error.
    LSTATUS r = RegDeleteTreeW(key_, section.c_str());
    if (r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND)
        r = RegDeleteKeyW(key_, section.c_str());
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        throw ERegistryException(L"Failed to delete key '" + section + L"'");
}

// Opens with set-value access only; a missing section leaves nothing to delete, and a missing
// value is not reported.
void TRegistryIniFile::DeleteKey(const UnicodeString& section, const UnicodeString& ident) {
    KeyGuard sub(OpenSection(section, KEY_SET_VALUE));
    if (sub.get())
        RegDeleteValueW(sub.get(), ident.c_str());
}
