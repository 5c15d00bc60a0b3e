#include "CommandLine.h"

#include "SysUtils.h"

#include <string>

const wchar_t* const BadParameterFormat = L"不正なパラメータが設定されています[%s]\n";

namespace {

// Room of a message box's text buffer, terminator included.
constexpr size_t kMessageTextSize = 512;

bool IsSeparator(wchar_t c) { return c >= 1 && c <= 32; }

struct Option {
    const wchar_t* Text;
    int Mode;
};

const Option kOptions[] = {
    {L"-shutdown", 0},
    {L"-reboot", 1},
    {L"-suspend", 2},
    {L"-hibernation", 3},
};

}  // namespace

std::vector<UnicodeString> SplitCommandLine(const UnicodeString& commandLine) {
    const std::wstring& s = commandLine.std();
    const size_t n = s.size();
    std::vector<UnicodeString> result;
    size_t i = 0;
    while (true) {
        // Separators, and empty pairs of quotes where an argument would begin.
        while (true) {
            while (i < n && IsSeparator(s[i]))
                ++i;
            if (i + 1 < n && s[i] == L'"' && s[i + 1] == L'"')
                i += 2;
            else
                break;
        }
        if (i >= n || s[i] == L'\0')
            break;

        // Backslashes are plain characters: only quotes group, as the class library's
        // parameter functions read a command line.
        std::wstring argument;
        bool quoted = false;
        while (i < n && s[i] != L'\0') {
            wchar_t c = s[i];
            if (!quoted && IsSeparator(c))
                break;
            if (c == L'"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            argument += c;
            ++i;
        }
        result.emplace_back(std::wstring_view(argument));
    }
    return result;
}

std::optional<int> OptionMode(const UnicodeString& argument) {
    for (const Option& option : kOptions)
        if (AnsiCompareText(argument, option.Text) == 0)
            return option.Mode;
    return std::nullopt;
}

UnicodeString BadParameterText(const UnicodeString& argument) {
    wchar_t text[kMessageTextSize];
    FormatBuf(text, kMessageTextSize, BadParameterFormat, {argument});
    text[kMessageTextSize - 1] = L'\0';
    return UnicodeString(text);
}

CommandLineResult ParseArguments(const std::vector<UnicodeString>& arguments) {
    CommandLineResult r;
    using Kind = CommandLineStep::Kind;
    auto setName = [&r](int edit, const UnicodeString& text) {
        r.Names[edit] = text;
        r.Steps.push_back({Kind::SetName, -1, edit, text});
    };

    for (const UnicodeString& raw : arguments) {
        const UnicodeString argument = raw.Trim();
        // Quoted blanks name nothing: they must neither empty an edit nor start a watch.
        if (argument.IsEmpty())
            continue;

        if (argument[1] == L'-') {
            if (std::optional<int> mode = OptionMode(argument)) {
                r.Mode = *mode;
                r.Steps.push_back({Kind::SelectMode, *mode, -1, {}});
                r.Valid = true;
            } else {
                r.Error = true;
                UnicodeString message = BadParameterText(argument);
                r.ErrorMessages.push_back(message);
                r.Steps.push_back({Kind::ShowError, -1, -1, message});
            }
            continue;
        }

        r.TickProcessBox = true;
        r.Steps.push_back({Kind::TickProcessBox, -1, -1, {}});
        switch (r.ProcessCount) {
        case 0:
            setName(0, argument);
            setName(1, UnicodeString());
            setName(2, UnicodeString());
            break;
        case 1:
            setName(1, argument);
            setName(2, UnicodeString());
            break;
        case 2:
            setName(2, argument);
            break;
        default:
            break;  // a fourth name and later ones are ignored
        }
        ++r.ProcessCount;
        r.Valid = true;
    }
    return r;
}

CommandLineResult ParseCommandLine(const UnicodeString& commandLine) {
    std::vector<UnicodeString> arguments = SplitCommandLine(commandLine);
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return ParseArguments(arguments);
}

UnicodeString HelpFileFor(const UnicodeString& exePath) { return ChangeFileExt(exePath, L".CHM"); }
