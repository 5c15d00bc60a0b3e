// Text form files: tokenizer, reader and writer.
#include "Classes.h"

#include "Controls.h"  // RegisterStandardClasses
#include "SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace {

// ---------------------------------------------------------------------------------------
// Tokens

enum class Tok { End, Ident, Integer, Float, String, Binary, Symbol };

// One lexical unit of a form file. Which fields mean anything depends on kind, and line is the
// line the token starts on. For an End token, line is the last line of the text.
struct Token {
    Tok kind = Tok::End;
    int line = 1;
    std::string text;    // identifier (ASCII, may contain dots), symbol character, number as written
    TBytes bytes;        // binary data
    int64_t integer = 0;
    bool hex = false;    // an integer written as $hex without a sign: a bit pattern
    double number = 0;
    UnicodeString string;
};

UnicodeString LinePrefix(int line) { return L"line " + IntToStr(line) + L": "; }

// Every lexer and reader error comes through here, so each message starts with "line N: ".
[[noreturn]] void Fail(int line, const UnicodeString& message) { throw EReadError(LinePrefix(line) + message); }

// Identifiers and numbers are ASCII, so this conversion gives the same characters back.
UnicodeString Wide(const std::string& ascii) { return UnicodeString::FromUtf8(ascii); }

// Only ASCII letters and '_' can start an identifier. A byte of 0x80 or above is no identifier
// character, so a name written outside ASCII fails as an invalid character.
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Keeps one token of lookahead: current_ always holds the next token. The constructor reads the
// first token, so a lexical error at the very start is thrown while the lexer is being built.
class Lexer {
public:
    explicit Lexer(const std::string& text) : s_(text) {
        // A UTF-8 byte order mark is skipped. It is not counted as text.
        if (s_.size() >= 3 && s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
        Advance();
    }

    // The reference is valid only until the next Take, which moves the token out and reads the
    // next one.
    const Token& Peek() const { return current_; }
    Token Take() {
        Token t = std::move(current_);
        Advance();
        return t;
    }
    // The line of the token Peek would return, not of the one last taken.
    int Line() const { return current_.line; }

private:
    // Only '\n' counts a line, so a lone '\r' breaks no line. Only blanks are skipped. There is no
    // comment syntax, because '{' always starts binary data.
    void SkipBlanks() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else {
                break;
            }
        }
    }

    void Advance() {
        SkipBlanks();
        Token t;
        t.line = line_;
        if (pos_ >= s_.size()) {
            current_ = std::move(t);
            return;
        }
        const char c = s_[pos_];
        // A dot joins an identifier only when a letter or '_' follows it. "Font.Name" is one
        // token, while "Font." gives the identifier Font followed by the symbol '.'.
        if (IsIdentStart(c)) {
            const size_t start = pos_;
            while (pos_ < s_.size() &&
                   (IsIdentChar(s_[pos_]) || (s_[pos_] == '.' && pos_ + 1 < s_.size() && IsIdentStart(s_[pos_ + 1]))))
                ++pos_;
            t.kind = Tok::Ident;
            t.text = s_.substr(start, pos_ - start);
        } else if (IsDigit(c) || c == '$' ||
                   ((c == '-' || c == '+') && pos_ + 1 < s_.size() && (IsDigit(s_[pos_ + 1]) || s_[pos_ + 1] == '$'))) {
            ReadNumber(t);
        } else if (c == '\'' || c == '#') {
            ReadString(t);
        } else if (c == '{') {
            ReadBinary(t);
        } else if (std::string_view("=:[](),+<>.").find(c) != std::string_view::npos) {
            t.kind = Tok::Symbol;
            t.text = std::string(1, c);
            ++pos_;
        } else {
            // A printable ASCII byte is named as itself and any other byte by its code. A byte
            // 0xE3 outside a string is reported as "#227".
            const unsigned code = static_cast<unsigned char>(c);
            Fail(line_, code >= 0x20 && code < 0x7F ? L"Invalid character '" + UnicodeString(static_cast<wchar_t>(code)) + L"'"
                                                    : L"Invalid character #" + IntToStr(code));
        }
        current_ = std::move(t);
    }

    void ReadNumber(Token& t) {
        const size_t start = pos_;
        bool negative = false;
        // The sign is consumed and remembered. The '$' or the digits follow it.
        if (s_[pos_] == '-' || s_[pos_] == '+') negative = s_[pos_++] == '-';
        if (s_[pos_] == '$') {
            ++pos_;
            const size_t digits = pos_;
            uint64_t v = 0;
            while (pos_ < s_.size() && IsHexDigit(s_[pos_])) {
                // The test runs before the next digit is added. Once the top four bits are in use,
                // another digit would pass 64 bits. Leading zeros keep v at 0, so any number of
                // them is accepted.
                if (v >> 60) Fail(line_, L"Number too large: " + Wide(s_.substr(start, pos_ - start + 1)));
                const char h = s_[pos_++];
                // OR-ing 0x20 turns 'A'-'F' into 'a'-'f', so both cases give 10-15.
                v = v * 16 + static_cast<uint64_t>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
            }
            if (pos_ == digits) Fail(line_, L"Hexadecimal digits expected after '$'");
            // Digits running into letters, as in "$1FG", form no number.
            if (pos_ < s_.size() && IsIdentChar(s_[pos_])) Fail(line_, L"Invalid number");
            t.text = s_.substr(start, pos_ - start);
            // Sixteen digits can exceed what a signed 64-bit number holds.
            if (v > (negative ? uint64_t(1) << 63 : uint64_t(INT64_MAX)))
                Fail(line_, L"Number out of range: " + Wide(t.text));
            t.kind = Tok::Integer;
            // The negation is done in unsigned arithmetic, so -$8000000000000000 (v = 2^63)
            // becomes INT64_MIN without signed overflow.
            t.integer = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
            // Only an unsigned "$..." counts as a bit pattern. "-$10" is the plain value -16, and
            // InRange does not reinterpret it.
            t.hex = s_[start] == '$';  // no sign
            return;
        }
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
        bool isFloat = false;
        // A fraction needs a digit after the dot. "1." leaves the dot as a symbol.
        if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsDigit(s_[pos_ + 1])) {
            isFloat = true;
            ++pos_;
            while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
        }
        // An 'e' is an exponent only when digits follow, with an optional sign. Otherwise the
        // check below rejects "1e" as an invalid number.
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            size_t k = pos_ + 1;
            if (k < s_.size() && (s_[k] == '+' || s_[k] == '-')) ++k;
            if (k < s_.size() && IsDigit(s_[k])) {
                isFloat = true;
                pos_ = k;
                while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
            }
        }
        if (pos_ < s_.size() && IsIdentChar(s_[pos_])) Fail(line_, L"Invalid number");
        std::string text = s_.substr(start, pos_ - start);
        // std::from_chars accepts no leading '+'. The integer's text is kept without it.
        if (!text.empty() && text[0] == '+') text.erase(0, 1);
        if (isFloat) {
            double v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars reports out_of_range for magnitudes a double cannot hold. The isfinite
            // test makes sure no infinity gets through.
            if (r.ec != std::errc() || !std::isfinite(v)) Fail(line_, L"Invalid number: " + Wide(text));
            t.kind = Tok::Float;
            t.number = v;
        } else {
            int64_t v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // Integers outside int64, such as 9223372036854775808, fail here. A parse that stops
            // before the end fails here too.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size()) Fail(line_, L"Number out of range: " + Wide(text));
            t.kind = Tok::Integer;
            t.integer = v;
            t.text = std::move(text);
        }
    }

    // 'quoted UTF-8' parts with '' for a quote and #code characters, written without blanks
    // between them, make one string token.
    void ReadString(Token& t) {
        std::wstring out;
        // Parts continue only while a quote or '#' follows at once. A blank ends the string token.
        while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
            if (s_[pos_] == '\'') {
                ++pos_;
                std::string part;
                for (;;) {
                    // A quoted part cannot span lines. A quote inside the string is written twice.
                    if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') Fail(line_, L"Unterminated string");
                    if (s_[pos_] == '\'') {
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
                            part += '\'';
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    part += s_[pos_++];
                }
                // Each quoted part is decoded on its own. Cutting at quote bytes never splits a
                // UTF-8 sequence, because ASCII bytes never occur inside one.
                out += UnicodeString::FromUtf8(part).std();
            } else {
                ++pos_;
                uint64_t code = 0;
                size_t digits = 0;
                if (pos_ < s_.size() && s_[pos_] == '$') {
                    ++pos_;
                    for (; pos_ < s_.size() && IsHexDigit(s_[pos_]); ++pos_, ++digits) {
                        const char h = s_[pos_];
                        code = code * 16 + static_cast<uint64_t>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
                        // Checking after every digit keeps code bounded. #1114112 or #$110000
                        // fails at once, however long the digit run.
                        if (code > 0x10FFFF) Fail(line_, L"Character code too large");
                    }
                } else {
                    for (; pos_ < s_.size() && IsDigit(s_[pos_]); ++pos_, ++digits) {
                        code = code * 10 + static_cast<uint64_t>(s_[pos_] - '0');
                        if (code > 0x10FFFF) Fail(line_, L"Character code too large");
                    }
                }
                if (digits == 0) Fail(line_, L"Character code expected after '#'");
                // Codes above the BMP become a surrogate pair. #128512 (0x1F600) gives 0xF600
                // after the subtraction, so the pair is 0xD83D and 0xDE00.
                if (code > 0xFFFF) {
                    code -= 0x10000;
                    out += static_cast<wchar_t>(0xD800 + (code >> 10));
                    out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
                } else {
                    out += static_cast<wchar_t>(code);  // one UTF-16 unit, even a lone surrogate
                }
            }
        }
        t.kind = Tok::String;
        t.string = UnicodeString(std::move(out));
    }

    // { hex digits } over any number of lines; blanks may stand between byte pairs.
    void ReadBinary(Token& t) {
        const int startLine = line_;
        ++pos_;
        int high = -1;  // first digit of a pair not yet complete
        while (pos_ < s_.size() && s_[pos_] != '}') {
            const char c = s_[pos_++];
            if (c == '\n') {
                if (high >= 0) Fail(line_, L"Odd number of hexadecimal digits in binary data");
                ++line_;
            } else if (IsHexDigit(c)) {
                const int v = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
                if (high < 0) {
                    high = v;
                } else {
                    // The size cap is reported at the line where the block began.
                    if (t.bytes.size() >= kMaxBinary) Fail(startLine, L"Binary data too large");
                    t.bytes.push_back(static_cast<uint8_t>(high << 4 | v));
                    high = -1;
                }
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (high >= 0) Fail(line_, L"Odd number of hexadecimal digits in binary data");
            } else {
                Fail(line_, L"Invalid character in binary data");
            }
        }
        // Reaching the end of the text without '}' is reported at the opening line, where a
        // maintainer would look.
        if (pos_ >= s_.size()) Fail(startLine, L"Unterminated binary data");
        if (high >= 0) Fail(line_, L"Odd number of hexadecimal digits in binary data");
        ++pos_;
        t.kind = Tok::Binary;
    }

    // Far more than any picture of a form; larger blocks are taken as damage.
    static constexpr size_t kMaxBinary = 64u * 1024 * 1024;

    // A reference to the caller's text, which must outlive the lexer. ReadComponentText keeps the
    // converted copy alive for the whole Run.
    const std::string& s_;
    size_t pos_ = 0;
    int line_ = 1;
    Token current_;
};

// Describes a token for error messages. Identifiers, symbols and integers are quoted as found,
// while floats, strings and binary data are named only by kind.
UnicodeString Describe(const Token& t) {
    switch (t.kind) {
    case Tok::End: return L"end of file";
    case Tok::Ident: return L"'" + Wide(t.text) + L"'";
    case Tok::Integer: return L"number " + IntToStr(t.integer);
    case Tok::Float: return L"number";
    case Tok::String: return L"string";
    case Tok::Binary: return L"binary data";
    case Tok::Symbol: return L"'" + Wide(t.text) + L"'";
    }
    return L"token";
}

// Compares case-insensitively for ASCII letters by OR-ing 0x20 on both sides, so "END", "End" and
// "end" all match "end".
bool IsIdent(const Token& t, const char* word) {
    if (t.kind != Tok::Ident) return false;
    const size_t n = std::char_traits<char>::length(word);
    if (t.text.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if ((t.text[i] | 0x20) != (word[i] | 0x20)) return false;
    return true;
}

bool IsSymbol(const Token& t, char c) { return t.kind == Tok::Symbol && t.text.size() == 1 && t.text[0] == c; }

// Component, class and field names in form files are compared without regard to case.
bool SameName(const UnicodeString& a, const UnicodeString& b) { return a.UpperCase() == b.UpperCase(); }

// ---------------------------------------------------------------------------------------
// Text encoding

bool ValidIn(UINT codePage, const char* data, size_t size) {
    // MB_ERR_INVALID_CHARS makes the call return 0 on any invalid sequence. An empty run is taken
    // as valid without a call.
    return size == 0 || MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, data, static_cast<int>(size), nullptr, 0) > 0;
}

// The number of the first line that is no text of the code page. A line break is the
// same byte in UTF-8 and every system code page and never part of a character.
int FirstBadLine(UINT codePage, const std::string& text) {
    // Each line is tested on its own, and the first one that fails is returned. When no earlier
    // line fails, the last line is returned. For "a\n\xFF" the result is 2.
    int line = 1;
    for (size_t start = 0;; ++line) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (end == std::string::npos || !ValidIn(codePage, text.data() + start, stop - start)) return line;
        start = end + 1;
    }
}

// Form files are UTF-8; older tools wrote them in the system code page (Shift-JIS on the
// Japanese systems), which a text that is not UTF-8 is read in: the text as UTF-8, or
// nothing when it is UTF-8 already. A text that is neither is refused with its line.
std::optional<std::string> FromSystemCodePage(const std::string& text) {
    // MultiByteToWideChar takes an int length, so larger texts cannot be checked.
    if (text.size() > static_cast<size_t>(INT_MAX)) throw EReadError(L"The form file is too large");
    // Text that is valid UTF-8, pure ASCII included, is used as it is.
    if (ValidIn(CP_UTF8, text.data(), text.size())) return std::nullopt;
    const UINT acp = GetACP();
    // A byte order mark, or a system that itself runs on UTF-8, leaves no other encoding to try.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0 || acp == CP_UTF8)  // says it is UTF-8
        Fail(FirstBadLine(CP_UTF8, text), L"The text is not valid UTF-8");
    if (!ValidIn(CP_ACP, text.data(), text.size()))
        Fail(FirstBadLine(CP_ACP, text),
             L"The text is neither UTF-8 nor of the system code page (" + IntToStr(static_cast<int>(acp)) + L")");
    // Decodes through the ANSI code page to UTF-16, then re-encodes as UTF-8 for the lexer.
    return AnsiString(text, CP_ACP).ToUnicode().ToUtf8();
}

// ---------------------------------------------------------------------------------------
// Reader

struct Fixup {
    // A component reference, noted while reading because its target may appear later in the file.
    // ResolveFixups assigns it after the whole file is read.
    TObject* target;
    const TPropInfo* prop;
    UnicodeString name;
    UnicodeString path;
    int line;
};

bool HasName(const std::vector<UnicodeString>& names, const UnicodeString& name) {
    return std::any_of(names.begin(), names.end(), [&](const UnicodeString& n) { return SameName(n, name); });
}

// Reads one form file into an existing root. The lexer, bindings and bookkeeping live for a single
// Run.
class Reader {
public:
    Reader(TComponent* root, const std::string& text, const TReadOptions& options)
        : root_(root), lex_(text), options_(options) {}

    TReadResult Run() {
        // The root fills bindings_ with the fields and handlers that names in the file may bind
        // to.
        root_->DefineBindings(bindings_);
        try {
            ReadRoot();
            ResolveFixups();
            if (!options_.Preview) CheckBindingsUsed();
        } catch (...) {
            for (TComponent* c : loaded_) {
                c->SetState(csReading, false);
                c->SetState(csLoading, false);
            }
            throw;
        }
        for (TComponent* c : loaded_) {
            c->SetState(csReading, false);
            c->SetState(csLoading, false);
        }
        // Children first (in reading order), the root last: the root sees a finished tree.
        for (size_t i = 1; i < loaded_.size(); ++i) loaded_[i]->Loaded();
        root_->Loaded();
        return std::move(result_);
    }

private:
    struct Header {
        UnicodeString name, className;
        bool inherited = false;
        int line = 0;
    };

    Header ReadHeader() {
        // Forms accepted: "object Name: Class" and "object Class". The keyword was already checked
        // by ReadRoot or ReadBody.
        Header h;
        const Token kw = lex_.Take();
        h.line = kw.line;
        // "inline" is treated like "inherited": ReadChild first looks the component up instead of
        // creating it.
        h.inherited = IsIdent(kw, "inherited") || IsIdent(kw, "inline");
        Token first = lex_.Take();
        if (first.kind != Tok::Ident) Fail(first.line, L"Component name expected but " + Describe(first) + L" found");
        if (IsSymbol(lex_.Peek(), ':')) {
            lex_.Take();
            const Token cls = lex_.Take();
            if (cls.kind != Tok::Ident) Fail(cls.line, L"Class name expected but " + Describe(cls) + L" found");
            h.name = Wide(first.text);
            h.className = Wide(cls.text);
        } else {
            h.className = Wide(first.text);
        }
        // The lexer allows dotted identifiers, but names and class names may not contain dots.
        if (h.name.Pos(L".") || h.className.Pos(L".")) Fail(h.line, L"Invalid component header");
        // The index is read and ignored, and the brackets may be empty.
        if (IsSymbol(lex_.Peek(), '[')) {  // a creation index, as Delphi writes for inherited forms
            lex_.Take();
            if (lex_.Peek().kind == Tok::Integer) lex_.Take();
            Expect(']');
        }
        return h;
    }

    void ReadRoot() {
        const Token& first = lex_.Peek();
        if (!(IsIdent(first, "object") || IsIdent(first, "inherited") || IsIdent(first, "inline")))
            Fail(first.line, L"'object' expected but " + Describe(first) + L" found");
        const Header h = ReadHeader();
        rootLine_ = h.line;
        bool fits = false;
        // The file's class may be the root's own class or any of its ancestors. A TForm1 derived
        // from TForm accepts "object Form1: TForm".
        for (const TClassInfo* c = &root_->ClassInfo(); c && !fits; c = c->Parent())
            fits = SameName(c->Name(), h.className);
        if (!fits && options_.Preview) {
            // The root stands for the program's own form class: unknown here, or a kind of the root.
            const TClassInfo* named = FindClassInfo(h.className);
            // In preview, a class name the library does not know is taken as the program's form
            // class.
            fits = !named || named->InheritsFrom(root_->ClassInfo());
        }
        if (!fits) Fail(h.line, L"The form file describes a " + h.className + L", not a " + root_->ClassName());
        // The root is renamed only when the file gives it a different name.
        if (!h.name.IsEmpty() && !SameName(h.name, root_->Name())) {
            try {
                root_->SetName(UniqueRootName(h.name));
            } catch (const Exception& e) {
                Fail(h.line, e.Message());
            }
        }
        // The flags go on before the body is read, so property setters see that loading is in
        // progress.
        root_->SetState(csLoading, true);
        root_->SetState(csReading, true);
        loaded_.push_back(root_);
        ReadBody(root_, h);
        const Token& rest = lex_.Peek();
        // Anything after the root's end is rejected, so two roots in one file fail.
        if (rest.kind != Tok::End) Fail(rest.line, L"End of file expected but " + Describe(rest) + L" found");
    }

    // Another form of the same owner may carry the name already: Name_1, Name_2, ...
    UnicodeString UniqueRootName(const UnicodeString& name) const {
        // With Form1 already taken by another owned form, the candidates are Form1_1, Form1_2 and
        // so on. After 9999 tries the plain name is returned, and SetName may then refuse it.
        const TComponent* owner = root_->Owner();
        if (!owner) return name;
        UnicodeString candidate = name;
        for (int i = 1; i < 10000; ++i) {
            const TComponent* other = owner->FindComponent(candidate);
            if (!other || other == root_) return candidate;
            candidate = name + L"_" + IntToStr(i);
        }
        return name;
    }

    // Reads properties and nested objects in any order until "end". A missing end is reported with
    // the line where the component began.
    void ReadBody(TComponent* component, const Header& h) {
        for (;;) {
            const Token& t = lex_.Peek();
            if (IsIdent(t, "end")) {
                lex_.Take();
                return;
            }
            if (t.kind == Tok::End)
                Fail(t.line, L"'end' expected for " + (h.name.IsEmpty() ? h.className : h.name) + L" (from line " +
                                 IntToStr(h.line) + L") but end of file found");
            if (IsIdent(t, "object") || IsIdent(t, "inherited") || IsIdent(t, "inline")) {
                ReadChild(component);
                continue;
            }
            if (t.kind != Tok::Ident) Fail(t.line, L"Property name expected but " + Describe(t) + L" found");
            // The component's own properties have an empty key prefix, so handler keys are plain
            // property names.
            ReadProperty(component, component, UnicodeString());
        }
    }

    // Nesting is bounded so that hostile input cannot exhaust the stack.
    struct Depth {
        // The count goes up before the check, and the destructor lowers it when the child or
        // collection is done. Both nested objects and collections count toward kMaxDepth.
        explicit Depth(Reader& r, int line) : r_(r) {
            if (++r_.depth_ > kMaxDepth) Fail(line, L"Nesting too deep");
        }
        ~Depth() { --r_.depth_; }
        Reader& r_;
    };
    static constexpr int kMaxDepth = 200;

    void ReadChild(TComponent* parent) {
        const Depth depth(*this, lex_.Line());
        const Header h = ReadHeader();
        const TClassInfo* info = FindClassInfo(h.className);
        if (!info) Fail(h.line, L"Class " + h.className + L" not found");
        // Abstract classes and classes that are not components are refused before anything is
        // made.
        if (!info->InheritsFrom(TComponent::StaticClassInfo()) || !info->CanCreate())
            Fail(h.line, L"Class " + h.className + L" cannot be created");

        // An inherited or inline header reuses the root's component of that name. When none
        // exists, one is created as for "object".
        TComponent* child = h.inherited ? root_->FindComponent(h.name) : nullptr;
        if (child && !child->ClassInfo().InheritsFrom(*info))
            Fail(h.line, L"Component " + h.name + L" is no " + h.className);
        const bool created = !child;
        if (created) {
            try {
                const TComponent::TMadeByReader byReader;
                // Every created component is owned by the root, whatever its nesting. The
                // enclosing component becomes its parent just below.
                child = info->Create(root_);
            } catch (const Exception& e) {
                Fail(h.line, L"Cannot create " + h.className + L": " + e.Message());
            } catch (const std::exception& e) {
                Fail(h.line, L"Cannot create " + h.className + L": " + Wide(e.what()));
            }
            if (!child) Fail(h.line, L"Cannot create " + h.className);
        }
        child->SetState(csLoading, true);
        child->SetState(csReading, true);
        try {
            // Only new components take the file's name. A reused one keeps the name it was found
            // by.
            if (created) child->SetName(h.name);
            child->SetParentComponent(parent);
            // Fields that get bound are remembered so that CheckBindingsUsed can report any field
            // the file never fills.
            if (!h.name.IsEmpty() && bindings_.BindField(h.name, child)) boundFields_.push_back(h.name);
        } catch (const Exception& e) {
            // Only a component made here is freed. A reused one still belongs to the root.
            if (created) delete child;
            Fail(h.line, e.Message());
        }
        loaded_.push_back(child);
        ReadBody(child, h);
    }

    // target is the object the property belongs to (the component, a sub-object or a
    // collection item); component holds the handler names under keyPrefix + path.
    void ReadProperty(TObject* target, TComponent* component, const UnicodeString& keyPrefix) {
        const Token nameTok = lex_.Take();
        const UnicodeString fullName = Wide(nameTok.text);
        TObject* obj = target;
        UnicodeString path = keyPrefix;
        const TPropInfo* prop = nullptr;
        const std::string& text = nameTok.text;
        size_t start = 0;
        // Walks a dotted name one part at a time. For "Font.Name" it finds Font, gets its object,
        // then finds Name on that object, and path becomes "Font.Name" after the prefix.
        for (;;) {
            const size_t dot = text.find('.', start);
            const UnicodeString part = Wide(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            prop = obj->ClassInfo().FindProperty(part);
            if (!prop) prop = obj->ClassInfo().FindDesignerProperty(part);
            if (!prop) Fail(nameTok.line, L"Property " + fullName + L" does not exist in " + obj->ClassName());
            path += prop->Name;
            if (dot == std::string::npos) break;
            // Only an object-valued property with a getter can be stepped into.
            if (prop->Kind != TTypeKind::Object || !prop->Get)
                Fail(nameTok.line, L"Property " + prop->Name + L" has no properties of its own");
            const TValue value = prop->Get(obj);
            TObject* sub = std::holds_alternative<TObject*>(value) ? std::get<TObject*>(value) : nullptr;
            if (!sub) Fail(nameTok.line, L"Property " + prop->Name + L" is not set");
            obj = sub;
            path += L".";
            start = dot + 1;
        }
        if (!IsSymbol(lex_.Peek(), '=')) Fail(lex_.Line(), L"'=' expected but " + Describe(lex_.Peek()) + L" found");
        lex_.Take();
        ReadValue(obj, prop, component, path, nameTok.line);
    }

    void Assign(TObject* obj, const TPropInfo* prop, const TValue& value, int line) {
        // A property without a setter cannot be read from a file.
        if (!prop->Set) Fail(line, L"Property " + prop->Name + L" is read-only");
        try {
            prop->Set(obj, value);
        } catch (const EReadError&) {
            throw;
        } catch (const EResNotFound& e) {
            // Missing resources are tolerated only in preview, and only when the exception names
            // them.
            if (!options_.Preview || e.Resources.empty()) Fail(line, L"Invalid value for " + prop->Name + L": " + e.Message());
            ShowWithoutResources(obj, prop, e, line);
        } catch (const Exception& e) {
            Fail(line, L"Invalid value for " + prop->Name + L": " + e.Message());
        } catch (const std::exception& e) {
            Fail(line, L"Invalid value for " + prop->Name + L": " + Wide(e.what()));
        }
    }

    // A previewer lacks the resources of the program the file was written for: the
    // property stays empty, as if the file did not set it, and the names are listed.
    void ShowWithoutResources(TObject* obj, const TPropInfo* prop, const EResNotFound& missing, int line) {
        // The property is set to its declared default, or to the empty value of its kind when it
        // has none.
        const TValue empty = prop->Default ? *prop->Default : EmptyValue(prop->Kind);
        try {
            prop->Set(obj, empty);
        } catch (const Exception&) {
            Fail(line, L"Invalid value for " + prop->Name + L": " + missing.Message());
        }
        // Resource names are listed once each, compared in capitals, and the first spelling met is
        // kept.
        for (const UnicodeString& name : missing.Resources)
            if (listedResources_.insert(name.UpperCase()).second) result_.MissingResources.push_back(name);
    }

    static TValue EmptyValue(TTypeKind kind) {
        switch (kind) {
        case TTypeKind::String: return UnicodeString();
        case TTypeKind::StringList: return std::vector<UnicodeString>();
        case TTypeKind::Binary: return TBytes();
        case TTypeKind::Float: return 0.0;
        case TTypeKind::Point: return TPoint();
        // Integers, booleans, enumerations and sets all take the ordinal zero.
        default: return int64_t(0);
        }
    }

    // An ordinal value inside what its property's type holds: another would wrap in the
    // setter (4294967396 would be 100). Hexadecimal without a sign is a bit pattern of the
    // type's width, as colours are written: $FFFFFFFF is -1 for a 32-bit property.
    static int64_t InRange(const TPropInfo* prop, const Token& t, int64_t value) {
        if (!prop->Range) return value;
        const TOrdinalRange range = *prop->Range;
        const uint64_t span = static_cast<uint64_t>(range.Max) + 1;  // of the non-negative half
        // Only unsigned hex above Max, and below twice the positive span, is folded down. With a
        // 32-bit range, $FFFFFFFF (4294967295) minus 2^32 gives -1. $100000000 stays as it is and
        // fails the test below.
        if (t.hex && range.Min < 0 && value > range.Max && static_cast<uint64_t>(value) < 2 * span)
            value = static_cast<int64_t>(static_cast<uint64_t>(value) - 2 * span);
        if (!range.Holds(value)) {
            // The message shows the number as the file wrote it. For an identifier it shows the
            // name.
            const UnicodeString written = t.text.empty() ? IntToStr(value) : Wide(t.text);
            Fail(t.line, L"Value " + written + L" out of range for property " + prop->Name + L" (" +
                             IntToStr(range.Min) + L" to " + IntToStr(range.Max) + L")");
        }
        return value;
    }

    [[noreturn]] void WrongValue(const TPropInfo* prop, const Token& t) {
        if (t.kind == Tok::Binary) Fail(t.line, L"Binary data is not supported for " + prop->Name);
        Fail(t.line, L"Invalid value " + Describe(t) + L" for property " + prop->Name);
    }

    // Joins 'a' + 'b' + #13#10 into one value. Each piece must be a string token, and a '+' with
    // nothing usable after it fails.
    UnicodeString ReadStringExpr() {
        Token t = lex_.Take();
        if (t.kind != Tok::String) Fail(t.line, L"String expected but " + Describe(t) + L" found");
        UnicodeString s = t.string;
        while (IsSymbol(lex_.Peek(), '+')) {
            lex_.Take();
            Token more = lex_.Take();
            if (more.kind != Tok::String) Fail(more.line, L"String expected after '+' but " + Describe(more) + L" found");
            s += more.string;
        }
        return s;
    }

    void ReadValue(TObject* obj, const TPropInfo* prop, TComponent* component, const UnicodeString& path, int line) {
        // t is a reference to the lexer's lookahead and stops being valid after the next Take.
        // Branches that take the token first copy it into v.
        const Token& t = lex_.Peek();
        switch (prop->Kind) {
        case TTypeKind::Integer: {
            const Token v = lex_.Take();
            // An integer property accepts a number or, when it has an identifier map, one of its
            // names. Either way the value goes through the range check.
            if (v.kind == Tok::Integer) return Assign(obj, prop, TValue(InRange(prop, v, v.integer)), v.line);
            if (v.kind == Tok::Ident && prop->Idents)
                if (auto n = prop->Idents->Find(Wide(v.text)))
                    return Assign(obj, prop, TValue(InRange(prop, v, *n)), v.line);
            WrongValue(prop, v);
        }
        case TTypeKind::Boolean: {
            const Token v = lex_.Take();
            // Booleans are stored as the ordinals 1 and 0.
            if (IsIdent(v, "True")) return Assign(obj, prop, TValue(int64_t(1)), v.line);
            if (IsIdent(v, "False")) return Assign(obj, prop, TValue(int64_t(0)), v.line);
            WrongValue(prop, v);
        }
        case TTypeKind::Enumeration: {
            const Token v = lex_.Take();
            // Enumerations try the identifier first and also accept a plain number, which must
            // still fit the range.
            if (v.kind == Tok::Ident && prop->Idents)
                if (auto n = prop->Idents->Find(Wide(v.text)))
                    return Assign(obj, prop, TValue(InRange(prop, v, *n)), v.line);
            if (v.kind == Tok::Integer) return Assign(obj, prop, TValue(InRange(prop, v, v.integer)), v.line);
            WrongValue(prop, v);
        }
        case TTypeKind::Set: {
            if (!IsSymbol(t, '[')) WrongValue(prop, lex_.Take());
            lex_.Take();
            // Each element sets its bit. Elements numbered 0 and 2 give bits = 5, and "[]" gives
            // 0.
            uint64_t bits = 0;
            if (!IsSymbol(lex_.Peek(), ']')) {
                for (;;) {
                    const Token e = lex_.Take();
                    std::optional<int64_t> n;
                    if (e.kind == Tok::Ident && prop->Idents) n = prop->Idents->Find(Wide(e.text));
                    if (!n) Fail(e.line, L"Invalid set element " + Describe(e) + L" for property " + prop->Name);
                    // An element must be a bit from 0 to 63 whose value fits the property's range.
                    // A range up to 255 allows elements 0 to 7.
                    if (*n < 0 || *n > 63 || (prop->Range && !prop->Range->Holds(int64_t(uint64_t(1) << *n))))
                        Fail(e.line, L"Set element out of range: " + Wide(e.text));
                    bits |= uint64_t(1) << *n;
                    if (IsSymbol(lex_.Peek(), ',')) {
                        lex_.Take();
                        continue;
                    }
                    break;
                }
            }
            Expect(']');
            // Sets, lists and points report setter errors at the line of the property name.
            return Assign(obj, prop, TValue(static_cast<int64_t>(bits)), line);
        }
        case TTypeKind::String: {
            if (t.kind != Tok::String) WrongValue(prop, lex_.Take());
            // The line is saved before ReadStringExpr takes the token that t refers to.
            const int at = t.line;
            return Assign(obj, prop, TValue(ReadStringExpr()), at);
        }
        case TTypeKind::Float: {
            const Token v = lex_.Take();
            if (v.kind == Tok::Float) return Assign(obj, prop, TValue(v.number), v.line);
            if (v.kind == Tok::Integer) return Assign(obj, prop, TValue(static_cast<double>(v.integer)), v.line);
            WrongValue(prop, v);
        }
        case TTypeKind::StringList: {
            if (!IsSymbol(t, '(')) WrongValue(prop, lex_.Take());
            lex_.Take();
            std::vector<UnicodeString> lines;
            // List items have no separators: ( 'a' 'b' + 'c' ) gives two lines.
            while (!IsSymbol(lex_.Peek(), ')')) {
                if (lex_.Peek().kind != Tok::String)
                    Fail(lex_.Line(), L"String or ')' expected but " + Describe(lex_.Peek()) + L" found");
                lines.push_back(ReadStringExpr());
            }
            lex_.Take();
            return Assign(obj, prop, TValue(std::move(lines)), line);
        }
        case TTypeKind::Point: {
            if (!IsSymbol(t, '(')) WrongValue(prop, lex_.Take());
            lex_.Take();
            int32_t xy[2] = {};
            for (int32_t& n : xy) {
                const Token v = lex_.Take();
                if (v.kind != Tok::Integer)
                    Fail(v.line, L"Two numbers expected for " + prop->Name + L" but " + Describe(v) + L" found");
                // Each coordinate must fit in 32 bits before the narrowing cast.
                if (v.integer < INT32_MIN || v.integer > INT32_MAX)
                    Fail(v.line, L"Value " + Wide(v.text) + L" out of range for property " + prop->Name);
                n = static_cast<int32_t>(v.integer);
            }
            if (!IsSymbol(lex_.Peek(), ')'))
                Fail(lex_.Line(), L"')' expected after the two numbers of " + prop->Name + L" but " +
                                      Describe(lex_.Peek()) + L" found");
            lex_.Take();
            return Assign(obj, prop, TValue(TPoint{xy[0], xy[1]}), line);
        }
        case TTypeKind::Object:
            // An object property is never given a value directly. Only its dotted sub-properties
            // are set.
            Fail(t.line, L"Property " + prop->Name + L" is an object: set its properties as " + prop->Name + L".Name");
        case TTypeKind::Collection:
            return ReadCollection(obj, prop, component, path);
        case TTypeKind::Binary: {
            Token v = lex_.Take();
            if (v.kind != Tok::Binary) Fail(v.line, L"Binary data expected for " + prop->Name + L" but " + Describe(v) + L" found");
            return Assign(obj, prop, TValue(std::move(v.bytes)), v.line);
        }
        case TTypeKind::Component: {
            const Token v = lex_.Take();
            // nil is assigned at once. Named targets wait as fixups until every component of the
            // file exists.
            if (IsIdent(v, "nil")) return Assign(obj, prop, TValue(static_cast<TObject*>(nullptr)), v.line);
            if (v.kind != Tok::Ident) WrongValue(prop, v);
            fixups_.push_back({obj, prop, Wide(v.text), path, v.line});
            return;
        }
        case TTypeKind::Method: {
            const Token v = lex_.Take();
            // A handler name is one plain identifier, without dots.
            if (v.kind != Tok::Ident || v.text.find('.') != std::string::npos) WrongValue(prop, v);
            const UnicodeString method = Wide(v.text);
            // In preview no handler is bound: names are only collected, once each
            // case-insensitively.
            if (options_.Preview) {
                // A set, not a search of the list: a hostile file may name millions.
                if (listedHandlers_.insert(method.UpperCase()).second) result_.UnboundHandlers.push_back(method);
            } else {
                const std::any* handler = bindings_.FindMethod(method);
                if (!handler) Fail(v.line, L"Method '" + method + L"' not found");
                Assign(obj, prop, TValue(std::in_place_type<std::any>, *handler), v.line);
            }
            // The handler's name is stored under its key in either mode, so the writer can write
            // it back.
            component->SetHandlerName(path, method);
            return;
        }
        }
        // Kinds the switch does not handle end up here as invalid values.
        WrongValue(prop, lex_.Take());
    }

    // Syntax: "< item ... end item ... end >", where each item may carry an ignored [index].
    void ReadCollection(TObject* obj, const TPropInfo* prop, TComponent* component, const UnicodeString& path) {
        const Depth depth(*this, lex_.Line());
        const Token open = lex_.Take();
        if (!IsSymbol(open, '<')) WrongValue(prop, open);
        TCollection* collection = nullptr;
        if (prop->Get) {
            const TValue value = prop->Get(obj);
            if (std::holds_alternative<TObject*>(value)) collection = dynamic_cast<TCollection*>(std::get<TObject*>(value));
        }
        if (!collection) Fail(open.line, L"Property " + prop->Name + L" is not a collection");
        // Clearing a collection read before would free items that pending references point into.
        if (!readCollections_.insert(collection).second) Fail(open.line, L"Property " + prop->Name + L" given twice");
        try {
            // The collection is emptied first, so the file's items replace the existing ones
            // instead of adding to them.
            collection->Clear();
        } catch (const Exception& e) {
            Fail(open.line, e.Message());
        }
        while (!IsSymbol(lex_.Peek(), '>')) {
            const Token item = lex_.Take();
            if (!IsIdent(item, "item")) Fail(item.line, L"'item' or '>' expected but " + Describe(item) + L" found");
            if (IsSymbol(lex_.Peek(), '[')) {
                lex_.Take();
                if (lex_.Peek().kind == Tok::Integer) lex_.Take();
                Expect(']');
            }
            TCollectionItem* added = nullptr;
            try {
                added = collection->Add();
            } catch (const Exception& e) {
                Fail(item.line, e.Message());
            }
            // Handler keys of item properties carry the item's index. The third item of Columns
            // gives "Columns[2].".
            const UnicodeString key = path + L"[" + IntToStr(collection->Count() - 1) + L"].";
            for (;;) {
                const Token& p = lex_.Peek();
                if (IsIdent(p, "end")) {
                    lex_.Take();
                    break;
                }
                if (p.kind != Tok::Ident)
                    Fail(p.line, L"Property name or 'end' expected but " + Describe(p) + L" found");
                ReadProperty(added, component, key);
            }
        }
        // Consumes the closing '>'. The lexer reads "end>" as "end" followed by '>'.
        lex_.Take();
    }

    void Expect(char symbol) {
        const Token t = lex_.Take();
        if (!IsSymbol(t, symbol))
            Fail(t.line, L"'" + UnicodeString(static_cast<wchar_t>(symbol)) + L"' expected but " + Describe(t) + L" found");
    }

    void ResolveFixups() {
        for (const Fixup& f : fixups_) {
            // A reference to the root's own name resolves to the root. Any other name is looked up
            // among the root's components, so only components owned by the root can be targets.
            TComponent* target = SameName(f.name, root_->Name()) && !root_->Name().IsEmpty()
                                     ? root_
                                     : root_->FindComponent(f.name);
            if (!target) Fail(f.line, L"Component '" + f.name + L"' not found for " + f.path);
            Assign(f.target, f.prop, TValue(static_cast<TObject*>(target)), f.line);
        }
    }

    // Every field the root names must be in the file: a field left null would otherwise
    // surface only at its first use. A handler no event names is one code may bind.
    void CheckBindingsUsed() const {
        // Only fields are checked. Handlers the file leaves unnamed are allowed.
        for (const UnicodeString& field : bindings_.FieldNames())
            if (!HasName(boundFields_, field))
                Fail(rootLine_, L"The form file has no component " + field + L" for the field of " + root_->ClassName());
    }

    TComponent* root_;
    Lexer lex_;
    const TReadOptions options_;
    TReadResult result_;
    std::set<UnicodeString> listedHandlers_;  // result_'s names in capitals
    std::set<UnicodeString> listedResources_;
    int rootLine_ = 1;
    TStreamBindings bindings_;
    std::vector<UnicodeString> boundFields_;
    // In reading order with the root first. Run relies on this to clear flags and call Loaded.
    std::vector<TComponent*> loaded_;
    std::vector<Fixup> fixups_;
    // Collections already read in this file, so a second appearance of the same collection can be
    // refused.
    std::set<const TCollection*> readCollections_;
    // Current nesting of child components and collections, kept by Depth.
    int depth_ = 0;
};

// ---------------------------------------------------------------------------------------
// Writer

std::string QuoteString(const UnicodeString& s) {
    const std::wstring& w = s.std();
    if (w.empty()) return "''";
    std::string out;
    std::wstring run;  // characters going between quotes
    auto flush = [&] {
        if (run.empty()) return;
        std::string utf8 = UnicodeString(run).ToUtf8();
        out += '\'';
        for (char c : utf8) {
            // A quote inside the text is written twice, which ReadString reads back as one.
            if (c == '\'') out += '\'';
            out += c;
        }
        out += '\'';
        run.clear();
    };
    for (size_t i = 0; i < w.size(); ++i) {
        const wchar_t c = w[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // A valid surrogate pair stays between the quotes and is encoded as one 4-byte UTF-8
        // character.
        if (high && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            run += c;
            run += w[++i];
        } else if (c < 0x20 || c == 0x7F || high || low) {
            flush();  // control characters and lone surrogates as codes: UTF-8 cannot carry them
            // A lone surrogate such as 0xD83D is written as #55357, which ReadString turns back
            // into the same single UTF-16 unit.
            out += '#' + std::to_string(static_cast<unsigned>(c));
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

bool SameValue(const TValue& a, const TValue& b) {
    // Values of different alternatives never count as equal, so a property whose value changes
    // alternative is always written.
    if (a.index() != b.index()) return false;
    if (auto x = std::get_if<int64_t>(&a)) return *x == std::get<int64_t>(b);
    if (auto x = std::get_if<double>(&a)) return *x == std::get<double>(b);
    if (auto x = std::get_if<UnicodeString>(&a)) return *x == std::get<UnicodeString>(b);
    if (auto x = std::get_if<std::vector<UnicodeString>>(&a)) return *x == std::get<std::vector<UnicodeString>>(b);
    if (auto x = std::get_if<TObject*>(&a)) return *x == std::get<TObject*>(b);
    if (auto x = std::get_if<TBytes>(&a)) return *x == std::get<TBytes>(b);
    if (auto x = std::get_if<TPoint>(&a)) return *x == std::get<TPoint>(b);
    if (std::holds_alternative<std::monostate>(a)) return true;
    return false;  // std::any: never equal
}

// Writes a root and the components it owns as text that Reader can read back.
class Writer {
public:
    explicit Writer(const TComponent* root) : root_(root) {}
    // One value as a form file writes it, indented as a property of the root.
    static bool InlineValueText(const TPropInfo& prop, const TValue& v, std::string& text) {
        // Indent 2 means a value split over lines, such as a list or binary data, is indented as
        // under a root property.
        return ValueText(&prop, v, 2, text);
    }

    std::string Run() {
        // Each owned component goes under its parent component when that is written too.
        std::vector<TComponent*> owned;
        for (int i = 0; i < root_->ComponentCount(); ++i) owned.push_back(root_->Components(i));
        for (TComponent* c : owned) {
            TComponent* parent = c->GetParentComponent();
            // A component goes under its parent only when the root also owns that parent. A button
            // on a panel is written inside the panel, and one whose parent is the root, itself or
            // outside the root is written under the root.
            const bool nested = parent && parent != root_ && parent != c &&
                                std::find(owned.begin(), owned.end(), parent) != owned.end();
            children_[nested ? parent : root_].push_back(c);
        }
        owned_ = std::move(owned);
        WriteComponent(root_, 0);
        return out_;
    }

private:
    void Line(int indent, const std::string& text) {
        out_.append(static_cast<size_t>(indent), ' ');
        out_ += text;
        out_ += '\n';
    }

    void WriteComponent(const TComponent* c, int indent) {
        // Marking before descending stops a component from being written twice through the
        // children map.
        written_.insert(c);
        const std::string cls = c->ClassName().ToUtf8();
        // A component without a name is written as "object Class", a header the reader accepts.
        Line(indent, c->Name().IsEmpty() ? "object " + cls : "object " + c->Name().ToUtf8() + ": " + cls);
        WriteProperties(c, c, std::string(), UnicodeString(), indent + 2);
        auto it = children_.find(c);
        if (it != children_.end())
            for (const TComponent* child : it->second)
                if (!written_.count(child)) WriteComponent(child, indent + 2);
        if (c == root_)  // components caught in a parent cycle were not reached: keep them
            for (const TComponent* child : owned_)
                if (!written_.count(child)) WriteComponent(child, indent + 2);
        Line(indent, "end");
    }

    // The published properties, then what a form designer keeps for itself, as the
    // designer orders them.
    void WriteProperties(const TObject* obj, const TComponent* component, const std::string& prefix,
                         const UnicodeString& keyPrefix, int indent) {
        // Published properties come first, then the designer's. The reader looks names up in both,
        // so either order reads back.
        for (const TPropInfo* prop : obj->ClassInfo().Properties())
            WriteProperty(obj, prop, component, prefix, keyPrefix, indent);
        for (const TPropInfo* prop : obj->ClassInfo().DesignerProperties())
            WriteProperty(obj, prop, component, prefix, keyPrefix, indent);
    }

    void WriteProperty(const TObject* obj, const TPropInfo* prop, const TComponent* component, const std::string& prefix,
                       const UnicodeString& keyPrefix, int indent) {
        if (!prop->Get) return;
        // A property whose IsStored says no is left out, as when it is at its default.
        if (prop->IsStored && !prop->IsStored(obj)) return;
        const std::string name = prefix + prop->Name.ToUtf8();
        const UnicodeString key = keyPrefix + prop->Name;
        switch (prop->Kind) {
        case TTypeKind::Object: {
            const TValue v = prop->Get(obj);
            const TObject* const* sub = std::get_if<TObject*>(&v);
            // Sub-object properties are written flat with a dotted prefix, such as "Font.Name =
            // ...". Skipping a sub-object that is the object itself avoids endless recursion.
            if (sub && *sub && *sub != obj) WriteProperties(*sub, component, name + ".", key + L".", indent);
            return;
        }
        case TTypeKind::Collection: {
            const TValue v = prop->Get(obj);
            const TObject* const* sub = std::get_if<TObject*>(&v);
            const TCollection* col = sub ? dynamic_cast<const TCollection*>(*sub) : nullptr;
            // An empty collection writes nothing, and the reader then leaves the collection
            // untouched.
            if (!col || col->Count() == 0) return;
            Line(indent, name + " = <");
            for (int i = 0; i < col->Count(); ++i) {
                Line(indent + 2, "item");
                WriteProperties(col->Items(i), component, std::string(), key + L"[" + IntToStr(i) + L"].", indent + 4);
                // The last item closes the list as "end>", which the reader reads as end followed
                // by '>'.
                Line(indent + 2, i + 1 == col->Count() ? "end>" : "end");
            }
            return;
        }
        case TTypeKind::Method: {
            // A handler is written only by the name stored under its key, as the reader stores it.
            // The bound function itself is never written.
            const UnicodeString handler = component->HandlerName(key);
            if (!handler.IsEmpty()) Line(indent, name + " = " + handler.ToUtf8());
            return;
        }
        case TTypeKind::Component: {
            const TValue v = prop->Get(obj);
            const TObject* const* target = std::get_if<TObject*>(&v);
            const TComponent* ref = target && *target ? dynamic_cast<const TComponent*>(*target) : nullptr;
            // Only names the reader can resolve again: the root and what it owns.
            if (ref && !ref->Name().IsEmpty() && (ref == root_ || ref->Owner() == root_))
                Line(indent, name + " = " + ref->Name().ToUtf8());
            return;
        }
        default:
            break;
        }
        const TValue v = prop->Get(obj);
        // A value equal to its default is left out, and reading the file leaves that property as
        // the object has it.
        if (prop->Default && SameValue(v, *prop->Default)) return;
        std::string text;
        // A value that cannot be written in text is skipped without a word.
        if (!ValueText(prop, v, indent, text)) return;
        Line(indent, name + " = " + text);
    }

    // Writes one value in the reader's syntax. It returns false when the value does not hold the
    // alternative its kind needs, or cannot be written.
    static bool ValueText(const TPropInfo* prop, const TValue& v, int indent, std::string& text) {
        switch (prop->Kind) {
        case TTypeKind::Integer:
        case TTypeKind::Enumeration: {
            const int64_t* n = std::get_if<int64_t>(&v);
            if (!n) return false;
            const wchar_t* ident = prop->Idents ? prop->Idents->NameOf(*n) : nullptr;
            // A name from the identifier map is preferred, and the number is written only when
            // there is none.
            text = ident ? UnicodeString(ident).ToUtf8() : std::to_string(*n);
            return true;
        }
        case TTypeKind::Boolean: {
            const int64_t* n = std::get_if<int64_t>(&v);
            if (!n) return false;
            text = *n ? "True" : "False";
            return true;
        }
        case TTypeKind::Set: {
            const int64_t* n = std::get_if<int64_t>(&v);
            if (!n) return false;
            text = "[";
            bool first = true;
            for (int bit = 0; bit < 64; ++bit) {
                if (!(static_cast<uint64_t>(*n) >> bit & 1)) continue;
                const wchar_t* ident = prop->Idents ? prop->Idents->NameOf(bit) : nullptr;
                if (!ident) continue;  // an element without a name cannot be read back
                if (!first) text += ", ";
                text += UnicodeString(ident).ToUtf8();
                first = false;
            }
            text += "]";
            return true;
        }
        case TTypeKind::String: {
            const UnicodeString* s = std::get_if<UnicodeString>(&v);
            if (!s) return false;
            text = QuoteString(*s);
            return true;
        }
        case TTypeKind::Float: {
            const double* d = std::get_if<double>(&v);
            // NaN and infinities are not written, since the lexer would refuse them.
            if (!d || !std::isfinite(*d)) return false;
            char buf[64];
            // std::to_chars writes the shortest text that reads back exactly. 1.0 comes out as
            // "1", which the reader takes as an integer and accepts for a float property.
            const auto r = std::to_chars(buf, buf + sizeof buf, *d);
            text.assign(buf, r.ptr);
            return true;
        }
        case TTypeKind::Binary: {
            const TBytes* bytes = std::get_if<TBytes>(&v);
            if (!bytes) return false;
            static const char digits[] = "0123456789ABCDEF";
            constexpr size_t kBytesPerLine = 32;
            text = "{";
            for (size_t i = 0; i < bytes->size(); ++i) {
                // 32 bytes, or 64 hex digits, per line. Each line is indented two beyond the
                // property.
                if (i % kBytesPerLine == 0) {
                    text += '\n';
                    text.append(static_cast<size_t>(indent + 2), ' ');
                }
                text += digits[(*bytes)[i] >> 4];
                text += digits[(*bytes)[i] & 15];
            }
            text += "}";
            return true;
        }
        case TTypeKind::Point: {
            const TPoint* p = std::get_if<TPoint>(&v);
            if (!p) return false;
            const std::string inner(static_cast<size_t>(indent + 2), ' ');
            // A point spans three lines, "(", then x and y each on its own indented line, with ")"
            // after y.
            text = "(\n" + inner + std::to_string(p->X) + "\n" + inner + std::to_string(p->Y) + ")";
            return true;
        }
        case TTypeKind::StringList: {
            const auto* lines = std::get_if<std::vector<UnicodeString>>(&v);
            if (!lines) return false;
            if (lines->empty()) {
                text = "()";
                return true;
            }
            text = "(";
            for (const UnicodeString& line : *lines) {
                text += '\n';
                text.append(static_cast<size_t>(indent + 2), ' ');
                text += QuoteString(line);
            }
            text += ")";
            return true;
        }
        default:
            return false;
        }
    }

    const TComponent* root_;
    std::vector<TComponent*> owned_;
    std::string out_;
    // For each component, the components written inside it, in the root's component order.
    std::map<const TComponent*, std::vector<TComponent*>> children_;
    std::set<const TComponent*> written_;
};

}  // namespace

TReadResult ReadComponentText(TComponent* root, const std::string& text, const TReadOptions& options) {
    // Without a root there is nothing to read into, and this is an error. Writing a null root
    // instead returns an empty text.
    if (!root) throw EReadError(L"No component to read into");
    // Registration runs here because form files may name any library class and nothing else may
    // have registered them yet.
    RegisterStandardClasses();  // the file may name any of the library's classes
    // The converted copy must stay alive through Run, because the lexer holds a reference to the
    // text it reads.
    const std::optional<std::string> converted = FromSystemCodePage(text);
    return Reader(root, converted ? *converted : text, options).Run();
}

std::string WriteComponentText(const TComponent* root) {
    if (!root) return std::string();
    return Writer(root).Run();
}

std::string PropertyValueText(const TPropInfo& prop, const TValue& value) {
    std::string text;
    // An empty result means the value cannot be written. An empty string value still comes out as
    // ''.
    return Writer::InlineValueText(prop, value, text) ? text : std::string();
}
