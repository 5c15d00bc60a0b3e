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
