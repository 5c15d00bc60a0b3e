// The example program's one form: a price and a quantity in, their total out.
#pragma once

#include "BitBtn2.h"
#include "Forms.h"
#include "TBaseEdit.h"

class TPriceForm : public TForm {
    // The class information: the reader checks the form file's root class against it.
    VCL_CLASS(TPriceForm, TForm)
public:
    explicit TPriceForm(TComponent* owner);

    // Set by the reader from the components of the same names in PriceForm.dfm.
    TBaseEdit* PriceEdit = nullptr;
    TBaseEdit* QuantityEdit = nullptr;
    TBitBtn2* CalcBtn = nullptr;
    TBaseEdit* TotalEdit = nullptr;

    void CalcClick(TObject* Sender);

protected:
    void DefineBindings(TStreamBindings& bindings) override;
};

// The total of a price and a quantity; NoRealValue when either is missing.
double PriceTotal(double price, int32_t quantity);
