#include "Actions.h"

const wchar_t* const kSimulationNotice = L"シャットダウン条件を満たしました。\n監視モードを終了します。";

void TerminateTargetProcesses(const UnicodeString (&names)[3], IProcessProbe& probe, IPowerActions& power,
                              IClock& clock, const TerminateLimits& limits) {
    for (const UnicodeString& name : names) {
        if (name.IsEmpty()) continue;
        for (int attempt = 0; attempt < limits.MaxAttempts; ++attempt) {
            if (attempt > 0) clock.Sleep(limits.PauseMs);
            std::vector<SnapshotProcess> processes;
            UnicodeString target = name;
            const bool snapshot = probe.Snapshot(processes);
            if (snapshot) {
                const SnapshotProcess* match = nullptr;
                for (const SnapshotProcess& p : processes)
                    if (SameText(p.ImageName, name)) {
                        match = &p;
                        break;
                    }
                if (!match) break;
                target = match->ImageName;
            }
            power.RunTaskkill(target);
            // Without a snapshot nothing tells whether the run worked: one try per name, not
            // ten runs of up to five seconds each with the window frozen.
            if (!snapshot) break;
        }
    }
}

bool RunWatchAction(const WatchSettings& settings, IPowerActions& power, IProcessProbe& probe, IClock& clock,
                    const InfoNotice& infoMessage, const TerminateLimits& limits) {
    switch (settings.Mode) {
    case ModeShutdown:
        power.ExitWindowsPrivileged(false, true);
        return true;
    case ModeReboot:
        power.ExitWindowsPrivileged(true, true);
        return true;
    case ModeSleep:
        power.SuspendPrivileged();
        return true;
    case ModeHibernate:
        power.HibernatePrivileged();
        return true;
    case ModeTerminateProcess:
        TerminateTargetProcesses(settings.ProcessName, probe, power, clock, limits);
        return true;
    default:
        if (infoMessage) infoMessage(kSimulationNotice);
        return false;
    }
}
