// The program's command line: action options and up to three process names.
#pragma once

#include "System.h"

#include <array>
#include <optional>
#include <vector>

// Splits a whole command line (program name first) into arguments: characters 1..32
// separate, a double-quoted run may hold blanks and loses its quotes, and an empty pair
// of quotes where an argument would start is skipped. Backslashes have no meaning.
std::vector<UnicodeString> SplitCommandLine(const UnicodeString& commandLine);

// Format of the message for an option that is not recognised; "%s" is the argument.
extern const wchar_t* const BadParameterFormat;

// One change to the main window, in argument order.
struct CommandLineStep {
    enum class Kind {
        SelectMode,      // Mode onto the mode radio group
        TickProcessBox,  // tick the process box
        SetName,         // Edit (0..2) := Text; an empty Text empties the edit
        ShowError,       // Text is the whole message: ErrorMessage(owner, L"%s", Text)
    };
    Kind What;
    int Mode = -1;
    int Edit = -1;
    UnicodeString Text;
};

struct CommandLineResult {
    std::vector<CommandLineStep> Steps;  // everything below, in the order it happens

    std::optional<int> Mode;                          // the last option's mode
    std::array<std::optional<UnicodeString>, 3> Names;  // final text for each name edit, when touched
    bool TickProcessBox = false;
    int ProcessCount = 0;                // names seen, the ignored ones beyond the third included
    bool Valid = false;                  // at least one argument accepted
    bool Error = false;                  // at least one option not recognised
    std::vector<UnicodeString> ErrorMessages;

    // The watch starts by itself only after valid arguments and no bad option.
    bool AutoStart() const { return Valid && !Error; }
};

// The arguments after the program name.
CommandLineResult ParseArguments(const std::vector<UnicodeString>& arguments);
// A whole command line; the program name is dropped.
CommandLineResult ParseCommandLine(const UnicodeString& commandLine);

// Mode 0..3 of an option ("-shutdown", "-reboot", "-suspend", "-hibernation", letter
// case ignored by the user's locale), nothing for any other text.
std::optional<int> OptionMode(const UnicodeString& argument);

// Error text for an unknown option; the argument is a value, cut to fit a message box.
UnicodeString BadParameterText(const UnicodeString& argument);

// The help file beside the executable: its extension replaced by ".CHM".
UnicodeString HelpFileFor(const UnicodeString& exePath);
