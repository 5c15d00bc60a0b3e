// Pixels read back from what a window's client area paints: WM_PRINTCLIENT or WM_PRINT
// into a memory bitmap (black first), so no visible screen is needed.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace pixelreadback {

// Prints the client area with the message and flags given and hands the memory DC and
// its size to read.
template <class F>
void PrintInto(HWND wnd, UINT message, LPARAM flags, F read) {
    RECT rc;
    GetClientRect(wnd, &rc);
    const int w = std::max<LONG>(rc.right, 1), h = std::max<LONG>(rc.bottom, 1);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, w, h};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SendMessageW(wnd, message, reinterpret_cast<WPARAM>(mem), flags);
    read(mem, w, h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// The client area as the window paints it itself.
template <class F>
void PrintClient(HWND wnd, F read) {
    PrintInto(wnd, WM_PRINTCLIENT, PRF_CLIENT | PRF_ERASEBKGND, read);
}

// Colour of one printed pixel.
inline COLORREF PrintedPixel(HWND wnd, int x, int y) {
    COLORREF c = CLR_INVALID;
    PrintClient(wnd, [&](HDC dc, int, int) { c = GetPixel(dc, x, y); });
    return c;
}

// Colour of one pixel of the client area with the child windows on it (WM_PRINT).
inline COLORREF PaintedPixel(HWND wnd, int x, int y) {
    COLORREF c = CLR_INVALID;
    PrintInto(wnd, WM_PRINT, PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN,
              [&](HDC dc, int, int) { c = GetPixel(dc, x, y); });
    return c;
}

// Smallest rectangle around the pixels of one colour that the window paints (with its
// child windows when asked), inside area (the whole client area when none) and relative
// to the area's corner; all 0 when there are none.
inline RECT ColourBounds(HWND wnd, COLORREF colour, const RECT* area = nullptr, bool children = false) {
    RECT box{0, 0, 0, 0};
    bool any = false;
    const UINT message = children ? WM_PRINT : WM_PRINTCLIENT;
    const LPARAM flags = PRF_CLIENT | PRF_ERASEBKGND | (children ? PRF_CHILDREN : 0);
    PrintInto(wnd, message, flags, [&](HDC dc, int w, int h) {
        const RECT r = area ? *area : RECT{0, 0, w, h};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                if (GetPixel(dc, x, y) != colour) continue;
                const LONG cx = x - r.left, cy = y - r.top;
                box = any ? RECT{std::min(box.left, cx), std::min(box.top, cy), std::max(box.right, cx + 1),
                                 std::max(box.bottom, cy + 1)}
                          : RECT{cx, cy, cx + 1, cy + 1};
                any = true;
            }
    });
    return box;
}

// Every printed pixel, row by row.
inline std::vector<COLORREF> PrintedPixels(HWND wnd) {
    std::vector<COLORREF> pixels;
    PrintClient(wnd, [&](HDC dc, int w, int h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(GetPixel(dc, x, y));
    });
    return pixels;
}

}  // namespace pixelreadback
