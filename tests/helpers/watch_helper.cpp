// A stand-in program for the process-list tests and the benchmark:
//   watch_helper.exe [windows] [seconds]
// shows <windows> (default 1) visible top-level windows and ends by itself after
// <seconds> (default 120), so a test that dies leaves nothing running for long.
//   watch_helper.exe owned [seconds]
// makes no window that counts as the program's own, all of class "DusklatchWatchProbe":
// a visible message-only one titled "message", a hidden one titled "owner" and, last, a
// visible one titled "owned" that "owner" owns; the test shows "owner" itself. On a
// loaded machine Wine now and then gives a process no parent for message-only windows,
// and a window made for HWND_MESSAGE becomes an ordinary visible one on the desktop;
// such a window is destroyed at once, so that only the other two remain.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <cwctype>

namespace {

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

int ArgOr(int argc, wchar_t** argv, int index, int fallback, int maximum) {
    if (index >= argc) return fallback;
    const wchar_t* s = argv[index];
    if (!*s) return fallback;
    long v = 0;
    for (; *s; ++s) {
        if (!iswdigit(*s)) return fallback;
        v = v * 10 + (*s - L'0');
        if (v > maximum) return maximum;
    }
    return static_cast<int>(v);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const bool ownedSet = argv && argc > 1 && wcscmp(argv[1], L"owned") == 0;
    const int windows = ownedSet ? 0 : argv ? ArgOr(argc, argv, 1, 1, 1000) : 1;
    const int seconds = argv ? ArgOr(argc, argv, 2, 120, 3600) : 120;
    if (argv) LocalFree(argv);

    WNDCLASSW wc{};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"DusklatchWatchHelper";
    RegisterClassW(&wc);
    for (int i = 0; i < windows; ++i) {
        wchar_t title[64];
        swprintf(title, 64, L"watch helper %d", i);
        CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10 + (i % 20) * 8,
                        10 + (i % 20) * 8, 160, 80, nullptr, nullptr, instance, nullptr);
    }
    if (ownedSet) {
        WNDCLASSW probe{};
        probe.lpfnWndProc = DefWindowProcW;
        probe.hInstance = instance;
        probe.lpszClassName = L"DusklatchWatchProbe";
        RegisterClassW(&probe);
        HWND message = CreateWindowExW(0, probe.lpszClassName, L"message", WS_VISIBLE, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, instance, nullptr);
        if (message && GetAncestor(message, GA_PARENT) == GetDesktopWindow()) DestroyWindow(message);
        HWND owner = CreateWindowExW(0, probe.lpszClassName, L"owner", WS_OVERLAPPEDWINDOW, 10, 10, 160, 80,
                                     nullptr, nullptr, instance, nullptr);
        CreateWindowExW(0, probe.lpszClassName, L"owned", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 160, 80, owner,
                        nullptr, instance, nullptr);
    }
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u, nullptr);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
