// The system clipboard.
#include "Clipbrd.h"

#include "Controls.h"  // AllocateHWnd

#include <cstring>
#include <memory>

TClipboard::~TClipboard() {
    if (openCount_ > 0) CloseClipboard();
    if (window_) DeallocateHWnd(window_);
}

HWND TClipboard::Window() {
    // Opening with no window would leave the clipboard without an owner, and then
    // SetClipboardData refuses.
    if (!window_) window_ = AllocateHWnd([](TMessage&) { return false; });
    return window_;
}

void TClipboard::Open() {
    if (openCount_ == 0) {
        // Another program may hold it for a moment: try a few times before giving up.
        bool opened = false;
        for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
            opened = OpenClipboard(Window()) != 0;
            if (!opened) Sleep(10);
        }
        if (!opened) throw EClipboardException(L"Cannot open the clipboard");
        emptied_ = false;
    }
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ == 0) return;
    if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    emptied_ = true;
    Close();
}

bool TClipboard::HasFormat(UINT format) const { return IsClipboardFormatAvailable(format) != 0; }

UnicodeString TClipboard::AsText() {
    if (!HasFormat(CF_UNICODETEXT)) return UnicodeString();
    Open();
    UnicodeString text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            // Up to the first NUL, and never past the end of the block.
            const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
            size_t length = 0;
            while (length < capacity && chars[length]) ++length;
            text = UnicodeString(std::wstring(chars, length));
            GlobalUnlock(data);
        }
    }
    Close();
    return text;
}

void TClipboard::SetAsText(const UnicodeString& text) {
    const size_t bytes = (static_cast<size_t>(text.Length()) + 1) * sizeof(wchar_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!data) throw EClipboardException(L"Not enough memory for the clipboard");
    void* at = GlobalLock(data);
    if (!at) {
        GlobalFree(data);
        throw EClipboardException(L"Not enough memory for the clipboard");
    }
    std::memcpy(at, text.c_str(), bytes);
    GlobalUnlock(data);
    try {
        Open();
    } catch (...) {
        GlobalFree(data);
        throw;
    }
    if (!emptied_) {
        EmptyClipboard();
        emptied_ = true;
    }
    const bool placed = SetClipboardData(CF_UNICODETEXT, data) != nullptr;
    if (!placed) GlobalFree(data);  // the system took no ownership
    Close();
    if (!placed) throw EClipboardException(L"Cannot put text on the clipboard");
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
