// The built control gallery, started as a user would start it and watched from outside.
#include "ChildProcess.h"
#include "ChildWindows.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::wstring GalleryPath() { return childproc::BuildDir() + L"\\controls\\gallery\\ControlGallery.exe"; }

// The gallery, started with args.
class Child : public childproc::ChildProcess {
public:
    explicit Child(const std::wstring& args) : ChildProcess(GalleryPath(), args) {}
};

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
    return name;
}

// A visible top-level window of the process that satisfies pred, waited for.
HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& pred, int timeoutMs = 20000) {
    return childproc::WaitForWindow(pid, [&](HWND h) { return IsWindowVisible(h) && pred(h); }, timeoutMs);
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
    return text;
}

// The static text of a message box.
std::wstring MessageText(HWND box) {
    std::wstring all;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM lp) -> BOOL {
            if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(lp) += TextOf(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

std::wstring WriteTempFile(const wchar_t* name, const std::string& utf8) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(f);
    return path;
}

// Runs the gallery on args, expects an error box containing `expected`, closes it and
// returns the exit code.
DWORD ErrorExit(const std::wstring& args, const std::wstring& expected) {
    Child gallery(args);
    EXPECT_TRUE(gallery.Started());
    HWND box = WaitForWindow(gallery.Id(), [](HWND h) { return ClassOf(h) == L"#32770"; });
    EXPECT_NE(box, nullptr);
    if (!box) return 0;
    EXPECT_EQ(TextOf(box), L"Control gallery");
    const std::wstring text = MessageText(box);
    EXPECT_NE(text.find(expected), std::wstring::npos) << "message: " << std::string(text.begin(), text.end());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD code = 0;
    EXPECT_TRUE(gallery.WaitExit(10000, &code));
    return code;
}

}  // namespace

TEST(ControlGallery, ShowsTheGalleryForm) {
    Child gallery(L"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return TextOf(h) == L"QVRN コントロール ギャラリー"; });
    ASSERT_NE(form, nullptr);
    // The fields of the TBaseEdit group: edit windows of their own.
    EXPECT_GE(childwindows::Count(form, L"Edit"), 7);
    PostMessageW(form, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(gallery.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
}

TEST(ControlGallery, ShowsAFormFileGivenOnTheCommandLine) {
    const std::wstring path = WriteTempFile(L"gallery_good.dfm", R"(object TryForm: TForm
  Caption = 'Try it'
  ClientWidth = 300
  ClientHeight = 120
  object Field: TBaseEdit
    Left = 8
    Top = 8
    Width = 150
    DataType = Integer
    UseComma = True
    Text = '1,000'
  end
end
)");
    Child gallery(L"\"" + path + L"\"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return TextOf(h) == L"Try it"; });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(childwindows::Count(form, L"Edit"), 1);
    PostMessageW(form, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(gallery.WaitExit(10000, &code));
    EXPECT_EQ(code, 0u);
}

TEST(ControlGallery, AFormFileItCannotReadEndsWithTheReadersError) {
    EXPECT_EQ(ErrorExit(L"\"C:\\no\\such\\form.dfm\"", L"Cannot open the form file"), 1u);

    const std::wstring broken = WriteTempFile(L"gallery_broken.dfm", "object F: TForm\n  Caption = 'x'\n  Width = abc\nend\n");
    EXPECT_EQ(ErrorExit(L"\"" + broken + L"\"", L"line 3"), 1u);

    const std::wstring unknown = WriteTempFile(L"gallery_unknown.dfm", "object F: TForm\n  object B: TNoSuchControl\n  end\nend\n");
    EXPECT_EQ(ErrorExit(L"\"" + unknown + L"\"", L"line 2"), 1u);

    const std::wstring notAForm = WriteTempFile(L"gallery_button.dfm", "object B: TButton\nend\n");
    EXPECT_EQ(ErrorExit(L"\"" + notAForm + L"\"", L"line 1"), 1u);
}

TEST(ControlGallery, AFormWhoseWindowCannotBeMadeEndsWithTheError) {
    // A caption of four million characters is more than a window takes.
    const std::wstring huge =
        WriteTempFile(L"gallery_huge.dfm", "object F: TForm\n  Caption = '" + std::string(4000000, 'x') + "'\nend\n");
    EXPECT_EQ(ErrorExit(L"\"" + huge + L"\"", L"the window of"), 1u);
}
