// Every class of the library that a form file may name.
#include "StdReg.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Menus.h"

#include <mutex>

void RegisterStandardControls() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClasses({
            &TImageList::StaticClassInfo(),
            &TEdit::StaticClassInfo(),
            &TMemo::StaticClassInfo(),
            &TLabel::StaticClassInfo(),
            &TButton::StaticClassInfo(),
            &TCheckBox::StaticClassInfo(),
            &TRadioButton::StaticClassInfo(),
            &TGroupBox::StaticClassInfo(),
            &TComboBox::StaticClassInfo(),
            &TBitBtn::StaticClassInfo(),
            &TSpeedButton::StaticClassInfo(),
            &TPanel::StaticClassInfo(),
            &TRadioGroup::StaticClassInfo(),
            &TTimer::StaticClassInfo(),
            &TImage::StaticClassInfo(),
            &TShape::StaticClassInfo(),
            &TBevel::StaticClassInfo(),
            &TTabControl::StaticClassInfo(),
            &TListView::StaticClassInfo(),
            &TMainMenu::StaticClassInfo(),
            &TPopupMenu::StaticClassInfo(),
            &TMenuItem::StaticClassInfo(),
        });
    });
}
