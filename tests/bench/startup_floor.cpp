// The floor of the program's start-up: the same toolchain, static, common controls 6
// (manifest) and GDI+ started, one window with the system child windows of the main
// window (12 edits, 20 buttons, a tab control, a panel) and nothing else. Run by
// startup_bench.exe; it stays until it is ended.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

namespace {

struct GdiplusStartupInputV1 {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

}  // namespace

extern "C" int WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInputV1* input, void* output);

namespace {

LRESULT CALLBACK FloorWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, HWND parent,
           HFONT font) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    ULONG_PTR token = 0;
    GdiplusStartupInputV1 input;
    GdiplusStartup(&token, &input, nullptr);

    WNDCLASSW wc{};
    wc.lpfnWndProc = FloorWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"DusklatchStartupFloor";
    RegisterClassW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"DusklatchStartupFloorPanel";
    RegisterClassW(&wc);

    HWND main = CreateWindowExW(WS_EX_CONTROLPARENT, L"DusklatchStartupFloor", L"Dusklatch floor",
                                WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 250, 141, 664, 409, nullptr, nullptr,
                                instance, nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HWND tab = Child(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, 8, 8, 640, 300, main, font);
    for (int i = 0; i < 5; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        wchar_t text[] = L"Tab 1";
        text[4] = static_cast<wchar_t>(L'1' + i);
        item.pszText = text;
        SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    HWND panel = Child(L"DusklatchStartupFloorPanel", L"", WS_CLIPCHILDREN, 12, 32, 630, 270, main, font);
    for (int i = 0; i < 12; ++i)
        Child(L"EDIT", L"0", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 10 + (i % 4) * 150, 10 + (i / 4) * 30, 120, 21,
              panel, font);
    for (int i = 0; i < 20; ++i) {
        const DWORD kind = i < 4 ? BS_GROUPBOX : i < 10 ? BS_AUTORADIOBUTTON : i < 14 ? BS_AUTOCHECKBOX : BS_PUSHBUTTON;
        Child(L"BUTTON", L"Button", kind | WS_TABSTOP, 10 + (i % 5) * 120, 110 + (i / 5) * 36, 110, 28,
              i < 14 ? panel : main, font);
    }
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
