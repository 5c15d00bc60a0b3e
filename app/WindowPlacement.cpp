/*
 * Decides whether a window's title bar is still on screen, using the work areas that
 * MonitorWorkAreas gathers from the system. Each of the strip's four corners must lie on some
 * area, and the corners may lie on different areas.
 */
#include "WindowPlacement.h"

#include <windows.h>

namespace {

// Right and bottom edges are outside a rectangle, so the far corners are tested one
// pixel inside.
bool OnSomeArea(int x, int y, const std::vector<TRect>& areas) {
    for (const TRect& a : areas)
        if (x >= a.Left && x < a.Right && y >= a.Top && y < a.Bottom) return true;
    return false;
}

}  // namespace

bool TitleBarOnWorkAreas(const TRect& window, int titleHeight, const std::vector<TRect>& workAreas) {
    if (window.Width() <= 0 || titleHeight <= 0) return false;
    // Right is exclusive. For example, Left 0, Right 800, Top 0 and titleHeight 30 test (0,0),
    // (799,0), (0,29) and (799,29).
    const int left = window.Left, right = window.Right - 1;
    const int top = window.Top, bottom = window.Top + titleHeight - 1;
    return OnSomeArea(left, top, workAreas) && OnSomeArea(right, top, workAreas) &&
           OnSomeArea(left, bottom, workAreas) && OnSomeArea(right, bottom, workAreas);
}

std::vector<TRect> MonitorWorkAreas() {
    std::vector<TRect> areas;
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR monitor, HDC, LPRECT, LPARAM param) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& w = info.rcWork;
                // param carries the address of areas. A monitor whose info cannot be read is left
                // out, and returning TRUE goes on to the next monitor.
                reinterpret_cast<std::vector<TRect>*>(param)->push_back(Rect(w.left, w.top, w.right, w.bottom));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&areas));
    return areas;
}
