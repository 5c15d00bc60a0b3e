// The built programs of the control set, the gallery and the example program, started as
// a user would start them and watched from outside.
#include "ChildProcess.h"
#include "ChildWindows.h"
#include "TBaseEdit.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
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
HWND WaitForWindow(DWORD pid, const std::function<bool(HWND)>& pred, int timeoutMs = 60000) {
    return childproc::WaitForWindow(pid, [&](HWND h) { return IsWindowVisible(h) && pred(h); }, timeoutMs);
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
    return text;
}

// A control's text; GetWindowText does not ask the windows of another process.
std::wstring ControlText(HWND control) {
    wchar_t text[256] = {};
    SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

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

std::vector<HWND> Children(HWND parent, const wchar_t* className) {
    struct Found {
        const wchar_t* Name;
        std::vector<HWND> Windows;
    } found{className, {}};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<Found*>(lp);
            if (_wcsicmp(ClassOf(child).c_str(), f->Name) == 0) f->Windows.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.Windows;
}

std::wstring WriteTempFile(const wchar_t* name, const std::string& bytes) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
    return path;
}

// Closes a shown form and returns its program's exit code (99 when it did not end).
DWORD CloseAndExit(childproc::ChildProcess& program, HWND form) {
    PostMessageW(form, WM_CLOSE, 0, 0);
    DWORD code = 99;
    EXPECT_TRUE(program.WaitExit(60000, &code));
    return code;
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
    EXPECT_NE(text.find(expected), std::wstring::npos) << "message: " << Narrow(text);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    DWORD code = 0;
    EXPECT_TRUE(gallery.WaitExit(60000, &code));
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
    EXPECT_TRUE(gallery.WaitExit(60000, &code));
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
    EXPECT_TRUE(gallery.WaitExit(60000, &code));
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

// The form file of another program: its own root class, its handlers. The gallery shows
// it as a plain form and names the handlers it left unbound in the title, each once.
TEST(ControlGallery, PreviewsAProgramsFormFileWithItsHandlersUnbound) {
    const std::wstring path = WriteTempFile(L"gallery_program.dfm", R"(object PriceForm: TPriceForm
  Caption = 'Price'
  ClientWidth = 300
  ClientHeight = 120
  OnCreate = FormCreate
  object CalcBtn: TBitBtn2
    Left = 8
    Top = 8
    Caption = 'Calc'
    OnClick = CalcClick
  end
  object Other: TBitBtn2
    Left = 8
    Top = 40
    OnClick = CalcClick
  end
end
)");
    Child gallery(L"\"" + path + L"\"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return TextOf(h).rfind(L"Price", 0) == 0; });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TextOf(form), L"Price  [handlers not bound: FormCreate, CalcClick]");
    EXPECT_EQ(childwindows::Count(form, L"Button"), 2);
    EXPECT_EQ(CloseAndExit(gallery, form), 0u);
}

// The application's form files name its icons, which the gallery lacks: it shows the
// forms with those pictures empty and names the icons in the title.
TEST(ControlGallery, PreviewsTheApplicationsFormsWithoutItsIcons) {
    const struct {
        const wchar_t* resource;
        const wchar_t* caption;
        const wchar_t* missing;
    } cases[] = {
        {L"APPFORM_MAINFRM", L"Dusklatch  [", L"; resources missing: MENU_HELP]"},
        {L"APPFORM_VERSIONINF", L"バージョン情報  [", L"; resources missing: MAINICON]"},
    };
    for (const auto& c : cases) {
        HRSRC found = FindResourceW(nullptr, c.resource, MAKEINTRESOURCEW(10));  // RT_RCDATA
        ASSERT_NE(found, nullptr);
        const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                               SizeofResource(nullptr, found));
        const std::wstring path = WriteTempFile((std::wstring(c.resource) + L".dfm").c_str(), text);
        Child gallery(L"\"" + path + L"\"");
        ASSERT_TRUE(gallery.Started());
        const std::wstring caption = c.caption;
        HWND form = WaitForWindow(gallery.Id(), [&](HWND h) { return TextOf(h).rfind(caption, 0) == 0; });
        ASSERT_NE(form, nullptr) << Narrow(c.resource);
        const std::wstring title = TextOf(form);
        const std::wstring missing = c.missing;
        EXPECT_TRUE(title.size() > missing.size() && title.compare(title.size() - missing.size(), missing.size(), missing) == 0)
            << Narrow(title);
        EXPECT_EQ(CloseAndExit(gallery, form), 0u);
    }
}

// A form file as the form designer writes one (DesignerForm.dfm, a resource of these
// tests): the lines the designer writes for itself are read, and the form shows with its
// menu and its controls.
TEST(ControlGallery, PreviewsAFormFileAsTheDesignerWritesIt) {
    HRSRC found = FindResourceW(nullptr, L"TDESIGNERFORM", MAKEINTRESOURCEW(10));  // RT_RCDATA
    ASSERT_NE(found, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(nullptr, found))),
                           SizeofResource(nullptr, found));
    const std::wstring path = WriteTempFile(L"gallery_designer.dfm", text);
    Child gallery(L"\"" + path + L"\"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return TextOf(h).rfind(L"Designer form", 0) == 0; });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TextOf(form), L"Designer form  [handlers not bound: FormCreate, OkButtonClick, Timer1Timer]");
    EXPECT_EQ(childwindows::Count(form, L"Button"), 1);
    EXPECT_EQ(childwindows::Count(form, L"ComboBox"), 2);
    EXPECT_NE(GetMenu(form), nullptr);
    EXPECT_EQ(CloseAndExit(gallery, form), 0u);
}

// Thousands of handlers with long names: the title lists the first of them, bounded.
TEST(ControlGallery, TheTitleOfThousandsOfHandlersIsBounded) {
    std::string text = "object Many: TManyForm\n  Caption = 'Many'\n";
    for (int i = 0; i < 1000; ++i)
        text += "  object B" + std::to_string(i) + ": TButton\n    OnClick = Click" + std::to_string(i) +
                std::string(1000, 'x') + "\n  end\n";
    text += "end\n";
    const std::wstring path = WriteTempFile(L"gallery_handlers.dfm", text);
    Child gallery(L"\"" + path + L"\"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return TextOf(h).rfind(L"Many  [", 0) == 0; }, 60000);
    ASSERT_NE(form, nullptr);
    const int length = GetWindowTextLengthW(form);
    EXPECT_LE(length, 1000);
    std::wstring title(static_cast<size_t>(length) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(form, title.data(), length + 1)));
    EXPECT_NE(title.find(L" and 990 more]"), std::wstring::npos) << Narrow(title);
    EXPECT_EQ(CloseAndExit(gallery, form), 0u);
}

// Older tools write form files in Shift JIS: the gallery reads them in the system code
// page (932 here), not as UTF-8 with its characters lost.
TEST(ControlGallery, PreviewsAFormFileInTheSystemCodePage) {
    const std::wstring path =
        WriteTempFile(L"gallery_sjis.dfm", "object F: TForm\r\n  Caption = '\x89\xBF\x8A\x69\x82\xCC\x8C\x76\x8E\x5A'\r\nend\r\n");
    Child gallery(L"\"" + path + L"\"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return ClassOf(h) != L"#32770"; });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TextOf(form), L"価格の計算");
    EXPECT_EQ(CloseAndExit(gallery, form), 0u);
}

// The example program of a program of one's own, started and showing its form.
struct PriceExample : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(example.Started());
        form = WaitForWindow(example.Id(), [](HWND h) { return TextOf(h) == L"金額の計算"; });
        ASSERT_NE(form, nullptr);
    }
    childproc::ChildProcess example{childproc::BuildDir() + L"\\controls\\example\\PriceExample.exe", L""};
    HWND form = nullptr;
};

// Its form from its resource, its fields and its handler bound: the button's handler fills
// the total from the other two fields.
TEST_F(PriceExample, TheButtonsHandlerFillsTheTotal) {
    const std::vector<HWND> buttons = Children(form, L"Button");
    const std::vector<HWND> edits = Children(form, L"Edit");
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_EQ(edits.size(), 3u);
    const auto texts = [&] {
        std::vector<std::wstring> all;
        for (HWND edit : edits) all.push_back(ControlText(edit));
        return all;
    };
    // The total as a number: how many decimals the field shows is its own affair.
    const auto waitForTotal = [&](double total) {
        for (int i = 0; i < 1200; ++i) {  // a minute at the most
            if (ReadRealValue(UnicodeString(texts().back())) == total) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"1,280.50", L"3", L""}));

    SendMessageW(buttons[0], BM_CLICK, 0, 0);
    EXPECT_TRUE(waitForTotal(3841.5)) << Narrow(texts().back());

    SendMessageW(edits[1], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"10"));
    SendMessageW(buttons[0], BM_CLICK, 0, 0);
    EXPECT_TRUE(waitForTotal(12805)) << Narrow(texts().back());
    EXPECT_EQ(CloseAndExit(example, form), 0u);
}

// Escape in a field of the example program, whose fields stand straight on its form, ends
// nothing: the form stays and the program keeps running.
TEST_F(PriceExample, EscapeInAFieldClosesNothing) {
    const std::vector<HWND> edits = Children(form, L"Edit");
    ASSERT_EQ(edits.size(), 3u);
    const HWND quantity = edits[1];
    const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    PostMessageW(quantity, WM_KEYDOWN, VK_ESCAPE, 1 | (scan << 16));
    PostMessageW(quantity, WM_KEYUP, VK_ESCAPE, 1 | (scan << 16) | (1u << 30) | (1u << 31));
    // A digit typed after Escape shows once Escape was handled; whatever that posted comes
    // before a second digit, which a closed form never shows.
    const auto typedShows = [&](wchar_t digit) {
        PostMessageW(quantity, WM_CHAR, digit, 1);
        for (int i = 0; i < 2400 && IsWindow(quantity); ++i) {  // a minute at the most
            if (ControlText(quantity).find(digit) != std::wstring::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    };
    EXPECT_TRUE(typedShows(L'7'));
    EXPECT_TRUE(typedShows(L'8'));
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_FALSE(example.WaitExit(0));
    if (IsWindow(form)) {
        EXPECT_EQ(CloseAndExit(example, form), 0u);
    }
}

TEST(ControlGallery, AFormWhoseWindowCannotBeMadeEndsWithTheError) {
    // A button's caption of four million characters is more than its window takes (a
    // form's title is cut short instead).
    const std::wstring huge = WriteTempFile(L"gallery_huge.dfm", "object F: TForm\n  object B: TButton\n    Caption = '" +
                                                                     std::string(4000000, 'x') + "'\n  end\nend\n");
    EXPECT_EQ(ErrorExit(L"\"" + huge + L"\"", L"the window of"), 1u);
}

// A form's title of millions of characters shows its start.
TEST(ControlGallery, AFormWithAHugeCaptionShows) {
    const std::wstring path = WriteTempFile(L"gallery_title.dfm", "object F: TForm\n  Caption = 'Huge" +
                                                                       std::string(4000000, 'x') + "'\nend\n");
    Child gallery(L"\"" + path + L"\"");
    ASSERT_TRUE(gallery.Started());
    HWND form = WaitForWindow(gallery.Id(), [](HWND h) { return TextOf(h).rfind(L"Hugexxx", 0) == 0; });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(GetWindowTextLengthW(form), kMaxTitleLength);
    EXPECT_EQ(CloseAndExit(gallery, form), 0u);
}
