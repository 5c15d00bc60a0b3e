// DPI queries of newer Windows versions, loaded at run time (96 and the classic calls
// where they are missing). Internal to the library.
#pragma once

#include "Win32Api.h"

namespace vcldpi {

// DPI of the window's monitor as the window sees it; 96 when unknown.
int ForWindow(HWND wnd);
// Effective DPI of a monitor; the screen's when per-monitor DPI is unavailable.
int ForMonitor(HMONITOR monitor);
// AdjustWindowRectExForDpi, or AdjustWindowRectEx scaled for older systems.
void AdjustWindowRect(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);
// Work area of the monitor nearest to the window (or the primary one).
RECT WorkAreaOf(HWND wnd);
RECT WorkAreaAt(POINT p);

}  // namespace vcldpi
