// The library's classes that form files may name.
#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Menus.h"

#include <mutex>

const std::vector<const TClassInfo*>& StandardClasses() {
    // The form and the image list, then by unit: standard, button, extra and common
    // controls, the menus.
    static const std::vector<const TClassInfo*> classes{
        &TForm::StaticClassInfo(),
        &TImageList::StaticClassInfo(),
        &TLabel::StaticClassInfo(),
        &TEdit::StaticClassInfo(),
        &TMemo::StaticClassInfo(),
        &TButton::StaticClassInfo(),
        &TCheckBox::StaticClassInfo(),
        &TRadioButton::StaticClassInfo(),
        &TGroupBox::StaticClassInfo(),
        &TComboBox::StaticClassInfo(),
        &TBitBtn::StaticClassInfo(),
        &TSpeedButton::StaticClassInfo(),
        &TPanel::StaticClassInfo(),
        &TRadioGroup::StaticClassInfo(),
        &TImage::StaticClassInfo(),
        &TShape::StaticClassInfo(),
        &TBevel::StaticClassInfo(),
        &TTimer::StaticClassInfo(),
        &TTabControl::StaticClassInfo(),
        &TListView::StaticClassInfo(),
        &TMainMenu::StaticClassInfo(),
        &TPopupMenu::StaticClassInfo(),
        &TMenuItem::StaticClassInfo(),
    };
    return classes;
}

// Called by the form-file reader rather than at start-up: a static library drops a unit
// that nothing references, and its start-up code with it.
void RegisterStandardClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A class the program registered under one of these names before the first
        // form was read keeps its place, as it did when this ran before main.
        for (const TClassInfo* info : StandardClasses())
            if (!FindClassInfo(info->Name())) RegisterClass(*info);
    });
}
