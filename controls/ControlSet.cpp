#include "ControlSet.h"

#include "CuteBtn.h"
#include "TAALabel.h"
#include "TBaseEdit.h"
#include "WAALabel.h"

#include <mutex>

void RegisterControlSet() {
    static std::once_flag once;
    std::call_once(once, [] {
        // One line per unit, in the order of the palette.
        Tbaseedit::Register();
        Cutebtn::Register();
        Taalabel::Register();
        Waalabel::Register();
    });
}
