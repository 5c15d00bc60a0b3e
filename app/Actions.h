// The action a fired watch carries out, over the power and process interfaces.
#pragma once

#include "WatchInterfaces.h"
#include "WatchStart.h"

#include <cstdint>
#include <functional>

// Bounds of the taskkill repetition for one name: a program that cannot be ended
// must not keep the user-interface thread in the loop.
struct TerminateLimits {
    int MaxAttempts = 10;
    uint32_t PauseMs = 300;
};

// Ends every non-empty name that still runs (image names compared ignoring case, as
// the watch start does): taskkill is run again, within the bounds, until the snapshot
// no longer shows the name. Without a snapshot each name is tried once.
void TerminateTargetProcesses(const UnicodeString (&names)[3], IProcessProbe& probe, IPowerActions& power,
                              IClock& clock, const TerminateLimits& limits = TerminateLimits());

// Shows an information box with the given text (the form's InfoMessage).
using InfoNotice = std::function<void(const UnicodeString& text)>;

// Carries out the action of the captured mode. Modes 0-4 return true: the form then
// closes (hides) its main window. Every other mode only shows the simulation notice
// through infoMessage, makes no system call and returns false.
bool RunWatchAction(const WatchSettings& settings, IPowerActions& power, IProcessProbe& probe, IClock& clock,
                    const InfoNotice& infoMessage, const TerminateLimits& limits = TerminateLimits());

extern const wchar_t* const kSimulationNotice;
