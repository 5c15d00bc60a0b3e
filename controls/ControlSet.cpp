/*
 * Calls the Register function of fourteen control units, in palette order, at most once per
 * process: std::call_once makes every later call of RegisterControlSet return without registering
 * anything again.
 */
#include "ControlSet.h"

#include "BitBtn2.h"
#include "BorderComboBox.h"
#include "BorderEdit2.h"
#include "BorderSpeedButton.h"
#include "CuteBtn.h"
#include "CuteButtonEx.h"
#include "EditAlignment.h"
#include "EditEx.h"
#include "ImageControl.h"
#include "PaintPanel.h"
#include "TAALabel.h"
#include "TBaseEdit.h"
#include "TBorderEdit.h"
#include "WAALabel.h"

#include <mutex>

void RegisterControlSet() {
    static std::once_flag once;
    // If one Register call throws, call_once leaves the flag unset, so the next call runs the
    // whole list again from the first unit.
    std::call_once(once, [] {
        // One line per unit, in the order of the palette.
        Tbaseedit::Register();
        Tborderedit::Register();
        Editex::Register();
        Editalignment::Register();
        Bordercombobox::Register();
        Borderedit2::Register();
        Bitbtn2::Register();
        Borderspeedbutton::Register();
        Cutebtn::Register();
        Cutebuttonex::Register();
        Imagecontrol::Register();
        Paintpanel::Register();
        Taalabel::Register();
        Waalabel::Register();
    });
}
