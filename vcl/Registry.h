// Ini-file interface and its registry implementation.
#pragma once

#include "System.h"
#include "Win32Api.h"

// Sections and values addressed by name; ReadBool/WriteBool go through the integer
// and string operations, so every implementation stores flags as "0"/"1".
class TCustomIniFile {
public:
    explicit TCustomIniFile(const UnicodeString& fileName) : fileName_(fileName) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const UnicodeString& FileName() const { return fileName_; }

    virtual int ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue) = 0;
    virtual UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident,
                                     const UnicodeString& defaultValue) = 0;
    virtual void WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value) = 0;
    virtual void WriteString(const UnicodeString& section, const UnicodeString& ident,
                             const UnicodeString& value) = 0;

    // Any stored number other than 0 is true; a missing value gives defaultValue.
    virtual bool ReadBool(const UnicodeString& section, const UnicodeString& ident, bool defaultValue);
    virtual void WriteBool(const UnicodeString& section, const UnicodeString& ident, bool value);

    virtual bool SectionExists(const UnicodeString& section) = 0;
    virtual bool ValueExists(const UnicodeString& section, const UnicodeString& ident) = 0;
    virtual void EraseSection(const UnicodeString& section) = 0;
    virtual void DeleteKey(const UnicodeString& section, const UnicodeString& ident) = 0;

private:
    UnicodeString fileName_;
};

// Sections are subkeys of one registry key, values are registry values.
//
// Integers are written as REG_DWORD, except over an existing REG_SZ value, which keeps
// its type and gets the decimal text. Reading an integer accepts REG_DWORD and REG_SZ
// (converted with StrToIntDef); strings accept REG_SZ and REG_EXPAND_SZ. Any other type
// raises ERegistryException, as does a write the system refuses. Missing sections and
// values read as the default; reading never creates a section.
class TRegistryIniFile : public TCustomIniFile {
public:
    // Opens or creates keyPath under root; raises ERegistryException when it cannot.
    explicit TRegistryIniFile(const UnicodeString& keyPath, HKEY root = HKEY_CURRENT_USER,
                              REGSAM access = KEY_ALL_ACCESS);
    ~TRegistryIniFile() override;

    HKEY Key() const { return key_; }

    int ReadInteger(const UnicodeString& section, const UnicodeString& ident, int defaultValue) override;
    UnicodeString ReadString(const UnicodeString& section, const UnicodeString& ident,
                             const UnicodeString& defaultValue) override;
    void WriteInteger(const UnicodeString& section, const UnicodeString& ident, int value) override;
    void WriteString(const UnicodeString& section, const UnicodeString& ident,
                     const UnicodeString& value) override;

    bool SectionExists(const UnicodeString& section) override;
    bool ValueExists(const UnicodeString& section, const UnicodeString& ident) override;
    void EraseSection(const UnicodeString& section) override;
    void DeleteKey(const UnicodeString& section, const UnicodeString& ident) override;

private:
    HKEY OpenSection(const UnicodeString& section, REGSAM access) const;  // nullptr when absent
    HKEY CreateSection(const UnicodeString& section) const;              // raises on failure

    HKEY key_ = nullptr;
    REGSAM access_;
};
