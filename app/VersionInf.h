// The about box: the program's icon, name and version, and two links to the maker.
#pragma once

#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TAboutBox : public TForm {
    VCL_CLASS(TAboutBox, TForm)
public:
    TImage* Image2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* URLLabel = nullptr;
    TLabel* Label11 = nullptr;
    TShape* Shape1 = nullptr;
    TButton* OKButton = nullptr;

    explicit TAboutBox(TComponent* Owner);

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void URLLabelClick(TObject* Sender);
    void FormKeyPress(TObject* Sender, wchar_t& Key);

protected:
    void DefineBindings(TStreamBindings& Bindings) override;
};

extern TAboutBox* AboutBox;

// "Dusklatch <major>.<minor>" from the program's version resource; empty when absent.
UnicodeString ProductNameAndVersion(const UnicodeString& modulePath);
