// The outside world as the program's windows reach it: clock, running programs, power
// calls and the command line. The program uses the real ones; tests put doubles in
// their place before they create a window, so no test can shut the machine down.
#pragma once

#include "WatchInterfaces.h"

#include <functional>

struct AppServices {
    IClock* Clock = nullptr;
    IProcessProbe* Probe = nullptr;
    IPowerActions* Power = nullptr;
    // The whole command line, program name first.
    std::function<UnicodeString()> CommandLine;
    // Opens a document or web address (the shell's "open").
    std::function<void(HWND owner, const UnicodeString& target)> OpenDocument;
};

// The services in force: the Win32 ones unless a test replaced them.
AppServices& Services();
// Replaces the services (members left empty keep the real ones); returns the previous set.
AppServices SetServices(const AppServices& services);
