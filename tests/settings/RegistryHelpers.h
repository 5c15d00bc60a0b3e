// Raw registry access for the tests: set up values of any type and look at what was stored.
#pragma once

#include "DusklatchDef.h"
#include "Registry.h"
#include "SettingsPrint.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace regtest {

// Path under HKEY_CURRENT_USER of the SETTING section. Every helper below defaults to it, so tests
// can name a value alone.
inline const wchar_t* const kSettingPath = L"Software\\Orvalis\\Dusklatch\\SETTING";

// Copy of one registry value with its type and raw bytes, so a test can check both the stored form
// and the content.
struct StoredValue {
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;

    // Reads the bytes as UTF-16 and cuts them at the first NUL. A value written by SetSz as "1"
    // plus terminator (4 bytes) gives L"1", and an odd trailing byte is dropped by the division.
    std::wstring Text() const {
        std::wstring s(reinterpret_cast<const wchar_t*>(Data.data()), Data.size() / sizeof(wchar_t));
        size_t nul = s.find(L'\0');
        if (nul != std::wstring::npos)
            s.resize(nul);
        return s;
    }
    // Returns the first four bytes in memory order, or 0 when fewer are stored. The type is not
    // checked, so callers check Type themselves.
    uint32_t Dword() const {
        uint32_t v = 0;
        if (Data.size() >= 4)
            memcpy(&v, Data.data(), 4);
        return v;
    }
};

inline bool KeyExists(const wchar_t* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The second delete runs only after the tree delete succeeded. ASSERT in a void helper ends only
// this function and fails the test, so a caller inside a loop carries on.
inline void DeleteOrvalisKey() {
    LSTATUS r = RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvalis");
    if (r == ERROR_SUCCESS)
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Orvalis");
    ASSERT_FALSE(KeyExists(L"Software\\Orvalis"));
}

// Every value of a key, in the order the registry lists them.
inline std::vector<std::pair<std::wstring, StoredValue>> ListValues(const wchar_t* path = kSettingPath) {
    std::vector<std::pair<std::wstring, StoredValue>> out;
    HKEY key = nullptr;
    // A missing key gives an empty list, not a failure.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    // Enumeration ends at the first call that does not succeed. With these fixed buffers, that
    // also happens at a value whose name or data does not fit, and later values are then not
    // listed.
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // Reset on every pass because the call overwrites it with the length it wrote.
        DWORD nameLen = 256;
        BYTE data[4096];
        DWORD dataLen = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS)
            break;
        // nameLen now excludes the terminator, so the name is built from exactly that many
        // characters.
        out.push_back({std::wstring(name, nameLen), StoredValue{type, std::vector<BYTE>(data, data + dataLen)}});
    }
    RegCloseKey(key);
    return out;
}

inline std::map<std::wstring, StoredValue> ValueMap(const wchar_t* path = kSettingPath) {
    std::map<std::wstring, StoredValue> m;
    for (auto& [name, value] : ListValues(path))
        m[name] = value;
    return m;
}

// Re-reads the whole key on each lookup and returns nullopt when the key or the value is absent.
// The lookup in the map is case-sensitive.
inline std::optional<StoredValue> GetValue(const wchar_t* name, const wchar_t* path = kSettingPath) {
    auto m = ValueMap(path);
    auto it = m.find(name);
    if (it == m.end())
        return std::nullopt;
    return it->second;
}

inline void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size,
                   const wchar_t* path = kSettingPath) {
    // The value name is added to the failure message. A failed write ends the helper and marks the
    // test failed.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, path, name, type, data, size), ERROR_SUCCESS) << name;
}

inline void SetSz(const wchar_t* name, const std::wstring& text) {
    // The size counts the terminating NUL, so an empty string is stored as 2 bytes rather than 0.
    SetRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

inline void SetDword(const wchar_t* name, uint32_t value) { SetRaw(name, REG_DWORD, &value, sizeof(value)); }

// The vector is taken by value so callers can pass a braced list. An empty list stores a
// zero-length value.
inline void SetBinary(const wchar_t* name, std::vector<BYTE> bytes) {
    SetRaw(name, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// Starts and ends every test without the program's key.
class RegistryTest : public ::testing::Test {
protected:
    // A test that needs a clean key between cases within one test calls DeleteOrvalisKey itself,
    // as the table-driven tests do.
    void SetUp() override { DeleteOrvalisKey(); }
    void TearDown() override { DeleteOrvalisKey(); }
};

}  // namespace regtest
