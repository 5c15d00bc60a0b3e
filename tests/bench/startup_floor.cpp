// The floor of the program's start-up: what the main window's first show needs and no
// more, written straight on Win32 with the same toolchain, static. Common controls 6
// (manifest) and GDI+ started; one window with the main window's menu bar, its system
// child windows in the same nesting (a tab control holding a panel, which holds the
// group boxes with their edits, buttons and radio buttons), the same font and texts, and
// the 17 labels drawn by the group boxes that hold them. Shown and painted before its
// message loop. Run by startup_bench.exe; it stays until it is ended.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

namespace {

// Laid out as GDI+'s version 1 startup input: version 1, no debug event callback, GDI+ keeps its
// background thread and loads external codecs. It stands in for the GDI+ headers, so the floor can
// call the flat export declared below.
struct GdiplusStartupInputV1 {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

}  // namespace

// Declared by hand with C linkage and WINAPI so that it binds to the exported GDI+ entry point,
// which takes a token out, the input above and an optional output.
extern "C" int WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInputV1* input, void* output);

namespace {

// Created once in WinMain before the first child window; Child and Edit hand it to every control,
// and GroupProc selects it for the labels, so it must exist before any of them run. It is never
// deleted; the process is ended from outside.
HFONT g_font = nullptr;

// Handles only WM_DESTROY, posting the quit message that makes GetMessageW return 0 and WinMain
// return. Everything else, painting the class's button-face background included, goes to
// DefWindowProcW.
LRESULT CALLBACK FloorWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// X and Y are in the client coordinates of the group box that draws the label. Each text is drawn
// in a 200 x 20 rectangle from that point.
struct Label {
    int X, Y;
    const wchar_t* Text;
};

// A group box with the labels it draws over its own picture.
struct LabelledGroup {
    // Compared against the hwnd in GroupProc to find the entry for a message.
    HWND Window = nullptr;
    // The button class's procedure, as returned when the group box was subclassed. Every message
    // GroupProc does not paint itself goes on to it.
    WNDPROC Previous = nullptr;
    // Points at one of the static label arrays below, which outlive every window. Count is its
    // number of entries.
    const Label* Labels = nullptr;
    int Count = 0;
};

// One entry per labelled group box: slot 0 is the remaining-time group, slot 1 the idle group and
// slot 2 the process group. The mode group passes slot 0 with no labels, and Group then leaves the
// slot untouched.
LabelledGroup g_groups[3];

// Finds its entry by a linear search of the three slots. A window without one is passed to
// DefWindowProcW.
LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    LabelledGroup* g = nullptr;
    for (LabelledGroup& each : g_groups)
        if (each.Window == hwnd) g = &each;
    if (!g) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg != WM_PAINT) return CallWindowProcW(g->Previous, hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    // BeginPaint validates the update region here. The DC therefore goes to the button procedure
    // in wParam, so that it draws the frame and caption into this same DC and the labels can be
    // drawn over them.
    HDC dc = BeginPaint(hwnd, &ps);
    CallWindowProcW(g->Previous, hwnd, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // The font, background mode and text colour are set inside a saved state, which RestoreDC puts
    // back before EndPaint hands the DC back.
    const int saved = SaveDC(dc);
    SelectObject(dc, g_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (int i = 0; i < g->Count; ++i) {
        RECT r{g->Labels[i].X, g->Labels[i].Y, g->Labels[i].X + 200, g->Labels[i].Y + 20};
        // DT_NOCLIP lets text run past the 200 x 20 rectangle instead of being cut; DT_EXPANDTABS
        // expands any tab characters.
        DrawTextW(dc, g->Labels[i].Text, -1, &r, DT_EXPANDTABS | DT_NOCLIP);
    }
    RestoreDC(dc, saved);
    EndPaint(hwnd, &ps);
    return 0;
}

// Every child is visible and clips its siblings. The font is sent with FALSE (no redraw), because
// the windows are not yet shown when they are built. The nullptr in the menu slot gives the child
// no control ID.
HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, HWND parent) {
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y, w, h, parent,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
    return c;
}

// WS_CLIPCHILDREN keeps the group box's own painting off the edits inside it. The entry is filled
// before SetWindowLongPtrW, with Previous still null, and Previous is then set from the procedure
// that the call returns.
HWND Group(int slot, const wchar_t* text, int x, int y, int w, int h, HWND parent, const Label* labels, int count) {
    HWND g = Child(L"BUTTON", text, BS_GROUPBOX | WS_CLIPCHILDREN, x, y, w, h, parent);
    if (count > 0) {
        g_groups[slot] = LabelledGroup{g, nullptr, labels, count};
        g_groups[slot].Previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(g, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupProc)));
    }
    return g;
}

// Each edit has a fixed height of 20, a sunken client edge, horizontal auto-scroll and a tab stop.
// Its handle is not kept.
void Edit(const wchar_t* text, int x, int y, int w, HWND parent) {
    HWND e = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL, x, y, w, 20, parent,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(e, WM_SETFONT, reinterpret_cast<WPARAM>(g_font), FALSE);
}

// Each label sits just right of its edit. The edits span 8..41, 72..101 and 128..153, and the
// labels start at 44, 104 and 160.
const Label kTimeLabels[] = {{44, 20, L"時間"}, {104, 20, L"分"}, {160, 20, L"秒"}, {8, 40, L"シャットダウン指定時刻："},
                             {136, 40, L""}};
const Label kIdleLabels[] = {{44, 20, L"時間"}, {104, 20, L"分"}, {160, 20, L"秒"}};
// The first five labels are at x 4, left of the edits at x 64. The last, at (214, 137), is right
// of the edit that spans 176..209.
const Label kProcessLabels[] = {{4, 44, L"プロセス名"}, {4, 68, L"プロセス名"}, {4, 92, L"プロセス名"},
                                {4, 116, L"猶予時間"},  {100, 116, L"秒"},        {4, 140, L"監視間隔"},
                                {100, 140, L"秒"},      {124, 140, L"監視時間"},  {214, 137, L"㍉秒"}};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Registers the standard, Win95 and tab control classes, which must happen before
    // WC_TABCONTROLW and the buttons are created.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&icc);
    ULONG_PTR token = 0;
    GdiplusStartupInputV1 input;
    // GDI+ is only started here; nothing in this program draws with it. The result and the token
    // are not used.
    GdiplusStartup(&token, &input, nullptr);

    LOGFONTW lf{};
    // A negative height asks for a character height of 12 pixels, not a cell height of 12.
    lf.lfHeight = -12;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpyW(lf.lfFaceName, L"ＭＳ Ｐゴシック");
    g_font = CreateFontIndirectW(&lf);

    WNDCLASSW wc{};
    wc.lpfnWndProc = FloorWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // System colour brushes are given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"DusklatchStartupFloor";
    RegisterClassW(&wc);
    // The same WNDCLASSW is reused for the panel class with DefWindowProcW. RegisterClassW copies
    // the struct, so changing it after the first call does not touch the first class.
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"DusklatchStartupFloorPanel";
    RegisterClassW(&wc);

    HMENU bar = CreateMenu();
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 1, L"Dusklatchヘルプ(&H)");
    AppendMenuW(help, MF_STRING, 2, L"バージョン情報(&Z)");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"ヘルプ(&H)");

    // A client area of 658 x 361 at (250, 141). AdjustWindowRectEx, with TRUE for the menu bar,
    // grows it to the outer frame, so the client keeps exactly that size.
    RECT frame{250, 141, 250 + 658, 141 + 361};
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    AdjustWindowRectEx(&frame, style, TRUE, WS_EX_CONTROLPARENT);
    // WS_EX_CONTROLPARENT, here and on the panel, lets IsDialogMessageW move the focus into the
    // controls nested below this window.
    HWND main = CreateWindowExW(WS_EX_CONTROLPARENT, L"DusklatchStartupFloor", L"Dusklatch", style, frame.left,
                                frame.top, frame.right - frame.left, frame.bottom - frame.top, nullptr, bar, instance,
                                nullptr);

    // Both buttons are created before the tab control, which puts them ahead of it in z-order and
    // tab order.
    Child(L"BUTTON", L"終了", BS_PUSHBUTTON | WS_TABSTOP, 566, 320, 75, 25, main);
    Child(L"BUTTON", L"実行", BS_DEFPUSHBUTTON | WS_TABSTOP, 485, 320, 75, 25, main);
    HWND tab = Child(WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPCHILDREN | TCS_TABS, 8, 8, 637, 300, main);
    for (int i = 0; i < 5; ++i) {
        // text[3] is the digit after the opening parenthesis: i = 0..4 gives 1..5. The array is
        // rebuilt on each pass, and TCM_INSERTITEMW copies the text.
        wchar_t text[] = L"設定(1)";
        text[3] = static_cast<wchar_t>(L'1' + i);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        SendMessageW(tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // The panel is placed at (4, 24) inside the 637 x 300 tab control, below the tab row. It is
    // 629 x 272, leaving 4 pixels on each side.
    HWND panel = CreateWindowExW(WS_EX_CONTROLPARENT, L"DusklatchStartupFloorPanel", L"",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 4, 24, 629, 272, tab,
                                 nullptr, instance, nullptr);

    HWND mode = Group(0, L" 動作モード ", 4, 4, 270, 108, panel, nullptr, 0);
    const wchar_t* modes[] = {L"シャットダウン", L"再起動", L"スリーブ状態", L"休止状態", L"指定プロセス終了",
                              L"シャットダウン・シミュレーション"};
    // The six radio buttons are 15 pixels apart from y 13, so the last spans 88..103 inside the
    // 108-high group. Only the first has a tab stop, and BS_RADIOBUTTON leaves checking to the
    // program.
    for (int i = 0; i < 6; ++i)
        Child(L"BUTTON", modes[i], BS_RADIOBUTTON | (i == 0 ? WS_TABSTOP : 0), 8, 13 + i * 15, 258, 15, mode);

    Child(L"BUTTON", L"指定時間経過で動作モード実行", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 119, 229, 17, panel);
    HWND time = Group(0, L" 残り時間設定 ", 4, 139, 270, 61, panel, kTimeLabels, 5);
    Edit(L"1", 8, 16, 33, time);
    Edit(L"0", 72, 16, 29, time);
    Edit(L"0", 128, 16, 25, time);

    Child(L"BUTTON", L"指定時間PC操作無しで動作モード実行", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 203, 229, 17, panel);
    HWND idle = Group(1, L" 操作無し時間設定 ", 4, 221, 270, 47, panel, kIdleLabels, 3);
    Edit(L"1", 8, 16, 33, idle);
    Edit(L"0", 72, 16, 29, idle);
    Edit(L"0", 128, 16, 25, idle);

    HWND watch = Child(L"BUTTON", L"指定プロセス休止または消滅で動作モード実行", BS_AUTOCHECKBOX | WS_TABSTOP, 292,
                       4, 260, 17, panel);
    // The check is set before the window is shown, so the first paint already draws it.
    SendMessageW(watch, BM_SETCHECK, BST_CHECKED, 0);
    HWND process = Group(2, L" プロセス設定 ", 292, 27, 285, 182, panel, kProcessLabels, 9);
    HWND slave = Child(L"BUTTON", L"指定プロセス休止で動作モード実行", BS_AUTOCHECKBOX | WS_TABSTOP, 4, 16, 203, 17,
                       process);
    SendMessageW(slave, BM_SETCHECK, BST_CHECKED, 0);
    // The rows are 25 pixels apart: the edits are at y 40, 65 and 90, with each 21-high button one
    // pixel higher.
    for (int i = 0; i < 3; ++i) {
        Edit(L"", 64, 40 + i * 25, 133, process);
        Child(L"BUTTON", L"ﾌﾟﾛｾｽ参照", BS_PUSHBUTTON | WS_TABSTOP, 200, 39 + i * 25, 65, 21, process);
    }
    Edit(L"120", 64, 112, 33, process);
    Edit(L"2", 64, 136, 33, process);
    Edit(L"500", 176, 136, 33, process);

    // UpdateWindow sends WM_PAINT straight to the main window if its update region is not empty,
    // before the first GetMessageW.
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);

    MSG msg;
    // "> 0" stops on WM_QUIT (0) and on the error result (-1). IsDialogMessageW takes keyboard
    // navigation for the main window and its descendants; a message it takes is neither translated
    // nor dispatched.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(main, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return 0;
}
