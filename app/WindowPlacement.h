// Where the main window may reopen: a stored place counts only when the user can still
// reach the window's title bar there.
#pragma once

#include "Graphics.h"

#include <vector>

// True when every corner of the title bar (the top titleHeight pixels of window, in
// screen coordinates) lies on one of the work areas. The corners may lie on different
// monitors, so a window across two screens side by side keeps its place.
bool TitleBarOnWorkAreas(const TRect& window, int titleHeight, const std::vector<TRect>& workAreas);

// The work areas of all monitors now attached.
std::vector<TRect> MonitorWorkAreas();
