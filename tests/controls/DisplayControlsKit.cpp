/*
 * Support code for the display-control tests: a white 640 x 480 form that is shown and pumped
 * before each test and deleted afterwards, reading pixels from the screen, writing a form as text
 * and reading it back, cutting out one component's lines, a temporary folder for each test, and a
 * one-colour BMP writer. ReadForm hands the new form to the caller, who must delete it. TempDir
 * removes only the files and empty folders directly inside its folder.
 */
#include "DisplayControlsKit.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace displaykit {

void FormTest::SetUp() {
    RegisterControlSet();
    form = new TForm(nullptr);
    form->SetBounds(40, 40, 640, 480);
    form->SetColor(clWhite);
    form->Show();
    // The form must be painted on screen before a test reads pixels from it.
    Pump();
}

void FormTest::TearDown() {
    delete form;
    // Pumping after the delete lets the destroy messages run before the next test.
    Pump();
}

COLORREF ScreenPixel(HWND wnd, int x, int y) {
    POINT p{x, y};
    // GetPixel on the screen DC returns whatever is visible at that point, so the form has to be
    // on top.
    ClientToScreen(wnd, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

std::string WriteForm(TForm* form) { return WriteComponentText(form); }

TForm* ReadForm(const std::string& text) {
    RegisterControlSet();
    auto* copy = new TForm(nullptr);
    try {
        copy->ReadFormText(text);
    } catch (...) {
        // If the read fails, the half-built form is freed and the error passed on; on success the
        // caller owns the copy.
        delete copy;
        throw;
    }
    return copy;
}

std::string ComponentText(const std::string& formText, const std::string& name) {
    const size_t start = formText.find("object " + name + ":");
    if (start == std::string::npos) return std::string();
    // With no newline before start, rfind returns npos, and npos + 1 wraps to 0, so an object on
    // the first line starts at 0.
    const size_t lineStart = formText.rfind('\n', start) + 1;
    const std::string indent = formText.substr(lineStart, start - lineStart);
    // Matching "end" at the object's own indent skips the deeper "end" lines of its children; for
    // "  object X:" it looks for "\n  end\n".
    const size_t end = formText.find("\n" + indent + "end\n", start);
    // The result stops before the closing end line, or runs to the end of the text if no closing
    // line is found.
    return formText.substr(lineStart, end == std::string::npos ? std::string::npos : end - lineStart);
}

TempDir::TempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id and a serial number that grows with each TempDir keep every folder distinct.
    static int serial = 0;
    path_ = std::wstring(base) + L"dlctl" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    CreateDirectoryW(path_.c_str(), nullptr);
}

TempDir::~TempDir() {
    // One level of files and folders is all the tests make.
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring full = path_ + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(full.c_str());
            else DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(path_.c_str());
}

void WriteBmp(const std::wstring& path, int width, int height, COLORREF colour) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[static_cast<size_t>(y) * stride + x * 3];
            // Pixels are stored blue, green, red.
            p[0] = GetBValue(colour);
            p[1] = GetGValue(colour);
            p[2] = GetRValue(colour);
        }
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof(ih);
    ih.biWidth = width;
    // A positive height means rows are stored bottom-up; with one colour the order doesn't change
    // the image.
    ih.biHeight = height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biCompression = BI_RGB;
    ih.biSizeImage = static_cast<DWORD>(pixels.size());
    fh.bfType = 0x4D42;
    // A 24-bit image has no palette, so the pixels start right after the two headers.
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // On failure this gtest assertion returns from WriteBmp before anything is written.
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(f, &fh, sizeof(fh), &written, nullptr);
    WriteFile(f, &ih, sizeof(ih), &written, nullptr);
    WriteFile(f, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    CloseHandle(f);
}

}  // namespace displaykit
