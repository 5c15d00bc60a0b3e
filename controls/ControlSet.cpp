#include "ControlSet.h"

#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "CuteBtn.h"
#include "CuteButtonEx.h"
#include "TBaseEdit.h"

#include <mutex>

void RegisterControlSet() {
    static std::once_flag once;
    std::call_once(once, [] {
        // One line per unit, in the order of the palette.
        Tbaseedit::Register();
        Cutebtn::Register();
        Cutebuttonex::Register();
        Borderspeedbutton::Register();
        Bitbtn2::Register();
    });
}
