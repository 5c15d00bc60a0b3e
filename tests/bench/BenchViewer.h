// The picture viewer both picture benchmarks measure: an 800 x 600 TImageControl that
// shrinks and centres its picture, on a shown form.
#pragma once

#include "Forms.h"
#include "ImageControl.h"

namespace bench {

struct TShownViewer {
    TForm* Form;  // owns the viewer
    TImageControl* View;
};

inline TShownViewer ShowFittingViewer() {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 840, 660);
    form->Show();
    auto* view = new TImageControl(form);
    view->SetBounds(10, 10, 800, 600);
    view->SetProportional(true);
    view->SetCenter(true);
    view->SetParent(form);
    return {form, view};
}

}  // namespace bench
