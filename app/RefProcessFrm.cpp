#include "RefProcessFrm.h"

#include "MainFrm.h"

#include <algorithm>
#include <shellapi.h>

TRefProcessForm* RefProcessForm = nullptr;

std::vector<std::pair<UnicodeString, size_t>> PickerNames(const std::vector<ProcessEntry>& entries) {
    std::vector<std::pair<UnicodeString, size_t>> names;
    names.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) names.emplace_back(entries[i].ImageName, i);
    std::stable_sort(names.begin(), names.end(),
                     [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
    names.erase(std::unique(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                names.end());
    return names;
}

const TClassInfo& TRefProcessForm::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TRefProcessForm, TForm>(L"TRefProcessForm", {});
    return info;
}

TRefProcessForm::TRefProcessForm(TComponent* Owner) : TForm(Owner) {
    ReadFormResource();
    // A choice made with the arrow keys counts as much as a click.
    ProcessListBox->OnSelectItem = [this](TObject* sender, TListItem*, bool) { ProcessListBoxClick(sender); };
}

void TRefProcessForm::DefineBindings(TStreamBindings& b) {
    b.Field(L"Panel1", Panel1);
    b.Field(L"ProcessListBox", ProcessListBox);
    b.Field(L"OkBtn", OkBtn);
    b.Field(L"CancelBtn", CancelBtn);
    b.Field(L"ImageList", ImageList);
    b.Method(L"FormShow", this, &TRefProcessForm::FormShow);
    b.Method(L"ProcessListBoxClick", this, &TRefProcessForm::ProcessListBoxClick);
    b.Method(L"ProcessListBoxDblClick", this, &TRefProcessForm::ProcessListBoxDblClick);
    b.Method(L"OkBtnClick", this, &TRefProcessForm::OkBtnClick);
    b.Method(L"CancelBtnClick", this, &TRefProcessForm::CancelBtnClick);
}

void TRefProcessForm::Fill(const std::vector<ProcessEntry>& entries) {
    ProcessListBox->Items()->Clear();
    ImageList->Clear();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const auto& [name, index] : PickerNames(entries)) {
        TListItem* item = ProcessListBox->Items()->Add();
        item->SetCaption(name);
        item->SetImageIndex(-1);
        const UnicodeString& path = entries[index].ModulePath;
        if (path.IsEmpty()) continue;
        // 0: no icon, 1: not a program, library or icon file; neither is a handle.
        HICON handle = ExtractIconW(instance, path.c_str(), 0);
        if (reinterpret_cast<UINT_PTR>(handle) < 2) continue;
        TIcon icon;  // destroys the extracted icon when it goes
        icon.SetHandle(handle);
        item->SetImageIndex(ImageList->AddIcon(&icon));
    }
}

TEdit* TRefProcessForm::ServedEdit(int* index) const {
    TBitBtn* buttons[3] = {MainForm->RefProcessBtn, MainForm->RefProcessBtn2, MainForm->RefProcessBtn3};
    TEdit* edits[3] = {MainForm->ProcessNameEdit, MainForm->ProcessNameEdit2, MainForm->ProcessNameEdit3};
    int served = -1;
    for (int i = 0; i < 3; ++i) {
        if (!buttons[i]->Enabled()) continue;
        if (served >= 0) return nullptr;  // more than one enabled: none is served
        served = i;
    }
    if (index) *index = served;
    return served >= 0 ? edits[served] : nullptr;
}

void TRefProcessForm::RestorePickerButtons() {
    int served = -1;
    if (!ServedEdit(&served)) return;
    TBitBtn* buttons[3] = {MainForm->RefProcessBtn, MainForm->RefProcessBtn2, MainForm->RefProcessBtn3};
    for (int i = 0; i < 3; ++i)
        if (i != served) buttons[i]->SetEnabled(true);
}

void TRefProcessForm::FormShow(TObject* Sender) {
    if (TEdit* edit = ServedEdit()) {
        const UnicodeString text = edit->Text();
        for (int i = 0; i < ProcessListBox->Items()->Count(); ++i) {
            TListItem* item = ProcessListBox->Items()->Item(i);
            if (SameText(item->Caption(), text)) {
                item->SetSelected(true);
                item->MakeVisible();
                break;
            }
        }
    }
    OkBtn->SetEnabled(false);
    ProcessListBox->SetFocus();
}

void TRefProcessForm::ProcessListBoxClick(TObject* Sender) {
    OkBtn->SetEnabled(ProcessListBox->Selected() != nullptr);
}

void TRefProcessForm::ProcessListBoxDblClick(TObject* Sender) {
    if (ProcessListBox->Selected()) OkBtnClick(Sender);
}

void TRefProcessForm::OkBtnClick(TObject* Sender) {
    TListItem* selected = ProcessListBox->Selected();
    if (!selected) return;
    if (TEdit* edit = ServedEdit()) {
        edit->SetText(selected->Caption());
        RestorePickerButtons();
    }
    SetModalResult(mrOk);
}

void TRefProcessForm::CancelBtnClick(TObject* Sender) {
    RestorePickerButtons();
    SetModalResult(mrCancel);
}
