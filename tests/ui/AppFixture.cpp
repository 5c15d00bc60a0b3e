#include "AppFixture.h"

#include "Startup.h"

#include <map>

namespace {

const wchar_t* const SettingKey = L"Software\\Orvalis\\Dusklatch\\SETTING";

// The first call asks for the length including the terminator, e.g. "abc" gives n = 4 and a string
// of 3 characters; the second call writes all 4, the last into the slot a std::wstring keeps past
// its end. Null gives an empty string, and n of 0 or 1 skips the second call.
std::wstring Widen(const char* text) {
    if (!text) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    return out;
}

// A function-local static, shared by every LoopDriver, maps each timer id to its step, because the
// timer callback receives only the id.
std::map<UINT_PTR, std::function<void()>>& Drivers() {
    static std::map<UINT_PTR, std::function<void()>> drivers;
    return drivers;
}

}  // namespace

// Null text or caption is recorded as empty; WhileShown runs after the record is added, so a hook
// can already see this box in Shown.
int RecordingBoxes::ShowW(HWND, const wchar_t* text, const wchar_t* caption, UINT style) {
    Shown.push_back({text ? text : L"", caption ? caption : L"", style});
    if (WhileShown) WhileShown();
    return Answer;
}

int RecordingBoxes::ShowA(HWND owner, const char* text, const char* caption, UINT style) {
    Shown.push_back({Widen(text), Widen(caption), style});
    return Answer;
}

// Returns the caller's default result, not Answer; the last argument is ignored.
int RecordingBoxes::ShowCheck(HWND, const wchar_t* text, const wchar_t* caption, UINT style, int defaultResult,
                              const wchar_t*) {
    Shown.push_back({text ? text : L"", caption ? caption : L"", style});
    return defaultResult;
}

LoopDriver::LoopDriver(std::function<void()> step, UINT periodMs) {
    // With no window and id 0, SetTimer picks a new id and the WM_TIMER goes to this thread's
    // queue, so any loop that dispatches messages runs the step, a modal one included.
    id_ = SetTimer(nullptr, 0, periodMs, &LoopDriver::OnTimer);
    Drivers()[id_] = std::move(step);
}

LoopDriver::~LoopDriver() {
    // The timer is killed before the entry is erased, so a late call to OnTimer finds no step and
    // does nothing.
    KillTimer(nullptr, id_);
    Drivers().erase(id_);
}

void CALLBACK LoopDriver::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Drivers().find(id);
    if (it != Drivers().end()) {
        auto step = it->second;  // the step may end the driver
        step();
    }
}

void DeleteProgramKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Orvalis"); }

static HKEY CreateSettingKey() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, SettingKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

void WriteSettingDword(const wchar_t* name, DWORD value) {
    HKEY key = CreateSettingKey();
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
}

void WriteSettingText(const wchar_t* name, const wchar_t* value) {
    HKEY key = CreateSettingKey();
    // The byte count includes the terminator, e.g. L"kept.exe" is 8 characters, so 9 × 2 = 18
    // bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// A missing key gives an empty list; enumeration stops at the first index for which RegEnumValueW
// fails, which includes the end of the list.
std::vector<std::wstring> SettingValueNames() {
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // length goes in as the buffer's capacity in characters and comes back as the name's
        // length without its terminator.
        DWORD length = static_cast<DWORD>(std::size(name));
        if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

// The key is deleted before anything can read it, so each test starts with no stored settings.
void AppTest::SetUp() {
    DeleteProgramKey();
    SettingStore = SettingStoreData{};
    AppServices s;
    s.Clock = &clock;
    s.Probe = &probe;
    s.Power = &power;
    // The lambdas read the members when called, so a test can set commandLine after SetUp but
    // before StartProgram.
    s.CommandLine = [this] { return UnicodeString(commandLine); };
    s.OpenDocument = [this](HWND, const UnicodeString& target) { opened.push_back(target.std()); };
    savedServices_ = SetServices(s);
    savedBoxes_ = SetMessageBoxes(&boxes);
    savedErrorBox_ = Application->ErrorBox;
    // An escaped exception must fail the test, not wait for a click on a real box.
    Application->ErrorBox = [this](const UnicodeString& text, const UnicodeString&) { errors.push_back(text.std()); };
    Application->ResetTerminated();
}

void AppTest::TearDown() {
    // The forms are freed first, while the fakes are still installed.
    StopProgram();
    EXPECT_TRUE(errors.empty()) << "error box: " << UnicodeString(errors.empty() ? L"" : errors[0]).ToUtf8();
    Application->ErrorBox = savedErrorBox_;
    Application->ResetTerminated();
    SetMessageBoxes(savedBoxes_);
    SetServices(savedServices_);
    DeleteProgramKey();
}

void AppTest::StopProgram() {
    // Each pointer is set to null after its form is deleted, so a second StopProgram, whether from
    // a test or from TearDown, deletes nothing twice.
    delete AboutBox;
    delete ShutdownMesssageForm;
    delete RefProcessForm;
    delete MainForm;
    AboutBox = nullptr;
    ShutdownMesssageForm = nullptr;
    RefProcessForm = nullptr;
    MainForm = nullptr;
    Pump();
}

void AppTest::StartProgram(const std::function<void()>& atFirstShow) {
    CreateProgramWindows();
    if (atFirstShow) {
        // The form's own OnShow is captured by value and called first, so atFirstShow sees the
        // state that handler leaves, before the Pump below dispatches anything.
        MainForm->OnShow = [formShow = MainForm->OnShow, atFirstShow](TObject* sender) {
            if (formShow) formShow(sender);
            atFirstShow();
        };
    }
    MainForm->Show();
    Pump();
}

bool AppTest::PumpUntil(const std::function<bool()>& pred, int timeoutMs) {
    const DWORD start = GetTickCount();
    while (!pred()) {
        // Unsigned subtraction stays correct when GetTickCount wraps; the predicate is checked
        // before the first pump, so one that already holds returns at once.
        if (GetTickCount() - start > static_cast<DWORD>(timeoutMs)) return false;
        Application->ProcessMessages();
        Sleep(5);
    }
    return true;
}

void AppTest::Pump() { Application->ProcessMessages(); }

void AppTest::Click(TWinControl* control) { SendMessageW(control->Handle(), BM_CLICK, 0, 0); }

void AppTest::PickTab(int index) {
    HWND tabs = MainForm->TabControl->Handle();
    RECT r{};
    // An index with no tab fails the assertion and returns before any click is sent.
    ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
    // The click lands at the centre of the tab's rectangle, as a mouse press and release on that
    // tab would.
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tabs, WM_LBUTTONUP, 0, at);
}

void AppTest::Type(TWinControl* edit, wchar_t c) { SendMessageW(edit->Handle(), WM_CHAR, c, 1); }

bool AppTest::TrayIconPresent() const {
    // Modifying an icon succeeds only while it exists.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = MainForm->WindowHandle();
    data.uID = TrayIconId;
    data.uFlags = NIF_TIP;
    lstrcpynW(data.szTip, L"Dusklatch", static_cast<int>(std::size(data.szTip)));
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}
