#include "VersionInf.h"

#include "AppServices.h"
#include "MainFrm.h"

#include <vector>

TAboutBox* AboutBox = nullptr;

UnicodeString ProductNameAndVersion(const UnicodeString& modulePath) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(modulePath.c_str(), &ignored);
    if (size == 0) return UnicodeString();
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(modulePath.c_str(), 0, size, data.data())) return UnicodeString();

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return UnicodeString();

    struct Translation {
        WORD Language, CodePage;
    };
    Translation* translations = nullptr;
    UINT translationsSize = 0;
    UnicodeString product = L"Dusklatch";
    if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                       &translationsSize) &&
        translations && translationsSize >= sizeof(Translation)) {
        const UnicodeString key = Format(L"\\StringFileInfo\\%04x%04x\\ProductName",
                                         {translations[0].Language, translations[0].CodePage});
        wchar_t* name = nullptr;
        UINT nameLength = 0;
        if (VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&name), &nameLength) && name &&
            nameLength > 1)
            product = UnicodeString(name, static_cast<int>(nameLength - 1));
    }
    return Format(L"%s %d.%d", {product, HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS)});
}

const TClassInfo& TAboutBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TAboutBox, TForm>(L"TAboutBox", {});
    return info;
}

TAboutBox::TAboutBox(TComponent* Owner) : TForm(Owner) {
    ReadFormResource();
    const UnicodeString version = ProductNameAndVersion(Application->ExeName());
    if (!version.IsEmpty()) Label3->SetCaption(version);
    URLLabel->SetCaption(OrvalisHomePage);
    Label11->SetCaption(DusklatchSupportPage);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    URLLabel->SetCursorHandle(hand);
    Label11->SetCursorHandle(hand);
}

void TAboutBox::DefineBindings(TStreamBindings& b) {
    b.Field(L"Image2", Image2);
    b.Field(L"Label3", Label3);
    b.Field(L"URLLabel", URLLabel);
    b.Field(L"Label11", Label11);
    b.Field(L"Shape1", Shape1);
    b.Field(L"OKButton", OKButton);
    b.Method(L"FormCreate", this, &TAboutBox::FormCreate);
    b.Method(L"FormShow", this, &TAboutBox::FormShow);
    b.Method(L"URLLabelClick", this, &TAboutBox::URLLabelClick);
    b.Method(L"FormKeyPress", this, &TAboutBox::FormKeyPress);
}

void TAboutBox::FormCreate(TObject* Sender) {}

void TAboutBox::FormShow(TObject* Sender) {}

void TAboutBox::URLLabelClick(TObject* Sender) {
    if (auto* label = dynamic_cast<TLabel*>(Sender)) Services().OpenDocument(Handle(), label->Caption());
}

void TAboutBox::FormKeyPress(TObject* Sender, wchar_t& Key) {
    if (Key == 27) Close();
}
