// ControlGallery: shows every control of the set on one form, or previews the text form
// file of any program:   ControlGallery.exe [form.dfm]
// The previewed form is a plain TForm whatever class the file gives its root; its event
// handlers are not bound and the program resources it names that the gallery lacks are
// shown empty, both listed in the title. A form file that cannot be read is
// reported with the reader's message (and its line) and the program ends with exit code 1.
#include "AAFont.h"
#include "ControlSet.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "PreviewTitle.h"

#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

namespace {

const wchar_t* const kCaption = L"Control gallery";

std::string ResourceText() {
    HRSRC found = FindResourceW(nullptr, L"GALLERY", MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw EResNotFound(L"The gallery form is missing from the program");
    return std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

std::string FileText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw EReadError(L"Cannot open the form file " + UnicodeString(path));
    std::string text;
    LARGE_INTEGER size{};
    // Form files are small; a huge one is not a form file.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < (64ll << 20);
    if (ok) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = text.empty() || (ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) &&
                              read == text.size());
    }
    CloseHandle(file);
    if (!ok) throw EReadError(L"Cannot read the form file " + UnicodeString(path));
    return text;
}

// The anti-aliased text renderer's sample: Japanese and Latin text with a shadow, drawn
// into the gallery's AAFontSample picture over a two-colour ground.
void DrawAAFontSample(TForm* form) {
    auto* image = dynamic_cast<TImage*>(form->FindComponent(L"AAFontSample"));
    if (!image) return;
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(image->Width(), image->Height());
    TCanvas* c = picture.Canvas();
    c->Brush()->SetColor(static_cast<TColor>(0x00603010));
    c->FillRect(Rect(0, 0, picture.Width(), picture.Height() / 2));
    c->Brush()->SetColor(static_cast<TColor>(0x00A06030));
    c->FillRect(Rect(0, picture.Height() / 2, picture.Width(), picture.Height()));
    AAFont font;
    font.SetSize(24);
    font.Color = clWhite;
    font.ShadowColor = clBlack;
    font.ShadowOffset = 2;
    font.TextOut(&picture, 8, 8, AnsiString(UnicodeString(L"アンチエイリアス文字"), 932));
    font.SetSize(20);
    font.Color = clYellow;
    font.TextOut(&picture, 8, 50, AnsiString(UnicodeString(L"AAFont 4x4 samples\tｶﾅ"), 932));
    image->Picture()->Bitmap()->Assign(picture);
}

// A checkerboard behind two of the labels, so their transparency shows.
void DrawPattern(TForm* form) {
    auto* image = dynamic_cast<TImage*>(form->FindComponent(L"PatternImage"));
    if (!image) return;
    TBitmap picture;
    picture.SetSize(image->Width(), image->Height());
    TCanvas* c = picture.Canvas();
    for (int y = 0; y < picture.Height(); y += 8)
        for (int x = 0; x < picture.Width(); x += 8) {
            c->Brush()->SetColor(((x + y) / 8) % 2 ? clMaroon : clWhite);
            c->FillRect(Rect(x, y, x + 8, y + 8));
        }
    image->Picture()->Bitmap()->Assign(picture);
}

int Fail(const UnicodeString& message) {
    MessageBoxW(nullptr, message.c_str(), kCaption, MB_OK | MB_ICONERROR);
    return 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring path = argv && argc > 1 ? argv[1] : L"";
    if (argv) LocalFree(argv);

    try {
        const std::string text = path.empty() ? ResourceText() : FileText(path);
        Application->Initialize();
        RegisterControlSet();
        TForm* form = nullptr;
        Application->CreateForm(form);
        TReadOptions preview;
        preview.Preview = true;
        const TReadResult read = form->ReadFormText(text, preview);
        form->SetCaption(PreviewTitle(form->Caption(), read.UnboundHandlers, read.MissingResources));
        DrawPattern(form);
        DrawAAFontSample(form);
        // Shown here, so a window that cannot be made is reported as a form file that
        // cannot be read is.
        form->Show();
        Application->Run();
    } catch (const Exception& e) {
        return Fail(e.Message());
    } catch (const std::exception& e) {
        return Fail(UnicodeString::FromUtf8(e.what()));
    }
    return 0;
}
