// The system clipboard.
#pragma once

#include "System.h"
#include "Win32Api.h"

class EClipboardException : public Exception { using Exception::Exception; };

// One object for the process, reached through Clipboard(). Open and Close nest; each
// reading or writing opens the clipboard for itself when it is not open already.
class TClipboard {
public:
    TClipboard() = default;
    ~TClipboard();
    TClipboard(const TClipboard&) = delete;
    TClipboard& operator=(const TClipboard&) = delete;

    // Raises EClipboardException when another program keeps the clipboard open.
    void Open();
    void Close();
    void Clear();  // empties the clipboard and takes it over
    bool HasFormat(UINT format) const;

    // CF_UNICODETEXT: the empty text when the clipboard holds none.
    UnicodeString AsText();
    void SetAsText(const UnicodeString& text);

private:
    HWND Window();
    HWND window_ = nullptr;  // owner of what this program puts on the clipboard
    int openCount_ = 0;
    bool emptied_ = false;   // taken over during the current opening
};

TClipboard* Clipboard();
