#include "ControlSet.h"

#include "ImageControl.h"
#include "PaintPanel.h"

#include <mutex>

void RegisterControlSet() {
    static std::once_flag once;
    std::call_once(once, [] {
        // One line per unit, in the order of the palette.
        Imagecontrol::Register();
        Paintpanel::Register();
    });
}
