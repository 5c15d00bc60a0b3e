#include "AppServices.h"

#include "Win32Watch.h"

#include <windows.h>
#include <shellapi.h>

namespace {

AppServices RealServices() {
    static Win32Clock clock;
    static Win32ProcessProbe probe;
    static Win32PowerActions power;
    AppServices s;
    s.Clock = &clock;
    s.Probe = &probe;
    s.Power = &power;
    s.CommandLine = [] { return UnicodeString(GetCommandLineW()); };
    s.OpenDocument = [](HWND owner, const UnicodeString& target) {
        ShellExecuteW(owner, L"open", target.c_str(), L"", L"", SW_SHOW);
    };
    return s;
}

AppServices& Current() {
    static AppServices services = RealServices();
    return services;
}

}  // namespace

AppServices& Services() { return Current(); }

AppServices SetServices(const AppServices& services) {
    AppServices previous = Current();
    AppServices real = RealServices();
    AppServices next;
    next.Clock = services.Clock ? services.Clock : real.Clock;
    next.Probe = services.Probe ? services.Probe : real.Probe;
    next.Power = services.Power ? services.Power : real.Power;
    next.CommandLine = services.CommandLine ? services.CommandLine : real.CommandLine;
    next.OpenDocument = services.OpenDocument ? services.OpenDocument : real.OpenDocument;
    Current() = next;
    return previous;
}
