#include "PriceForm.h"

#include <cmath>

const TClassInfo& TPriceForm::StaticClassInfo() {
    // No properties of its own: the form file sets those of TForm and of the controls.
    static const TClassInfo info = TClassInfo::Make<TPriceForm, TForm>(L"TPriceForm", {});
    return info;
}

TPriceForm::TPriceForm(TComponent* owner) : TForm(owner) {
    // The resource TPRICEFORM (Example.rc); the fields exist by now, so the reader can set them.
    ReadFormResource();
}

void TPriceForm::DefineBindings(TStreamBindings& bindings) {
    bindings.Field(L"PriceEdit", PriceEdit);
    bindings.Field(L"QuantityEdit", QuantityEdit);
    bindings.Field(L"CalcBtn", CalcBtn);
    bindings.Field(L"TotalEdit", TotalEdit);
    bindings.Method(L"CalcClick", this, &TPriceForm::CalcClick);
}

double PriceTotal(double price, int32_t quantity) {
    if (price == NoRealValue || quantity == NoIntegerValue) return NoRealValue;
    const double total = price * quantity;
    return std::isfinite(total) ? total : NoRealValue;
}

void TPriceForm::CalcClick(TObject*) {
    const double total = PriceTotal(PriceEdit->GetAsReal(), QuantityEdit->GetAsInteger());
    if (total == NoRealValue)
        TotalEdit->ClearText();
    else
        TotalEdit->SetAsReal(total);
}
