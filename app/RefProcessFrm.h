// The process picker: the running programs, sorted, with their icons; the chosen name
// goes into the name edit whose button opened it.
#pragma once

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include "ProcessList.h"

#include <vector>

class TEdit;

class TRefProcessForm : public TForm {
    VCL_CLASS(TRefProcessForm, TForm)
public:
    TPanel* Panel1 = nullptr;
    TListView* ProcessListBox = nullptr;
    TBitBtn* OkBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;
    TImageList* ImageList = nullptr;

    explicit TRefProcessForm(TComponent* Owner);

    // Lists the entries' image names, sorted, each with its program's small icon.
    void Fill(const std::vector<ProcessEntry>& entries);

    void FormShow(TObject* Sender);
    void ProcessListBoxClick(TObject* Sender);
    void ProcessListBoxDblClick(TObject* Sender);
    void OkBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender);

protected:
    void DefineBindings(TStreamBindings& Bindings) override;

private:
    // The edit served: the one whose picker button is the only enabled one of the three.
    TEdit* ServedEdit(int* index = nullptr) const;
    void RestorePickerButtons();
};

extern TRefProcessForm* RefProcessForm;

// Image names in the picker's order: sorted ignoring case by the user's locale, names
// that are exactly equal and adjacent after sorting dropped (the first kept). Each
// keeps the index of its entry.
std::vector<std::pair<UnicodeString, size_t>> PickerNames(const std::vector<ProcessEntry>& entries);
