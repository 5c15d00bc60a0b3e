// reference_gen.exe: prints the control set's reference (Markdown, UTF-8) to standard
// output. scripts/reference.sh runs it under Wine and writes docs/controls-reference.md.
#include "ControlReference.h"

#include "System.h"

#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>

namespace {

bool WriteAll(HANDLE out, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        if (!WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

int main() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    try {
        // Bytes as they are: a console would need its code page, a file or pipe gets UTF-8.
        if (!WriteAll(out, ControlReferenceText())) {
            WriteAll(err, "reference_gen: could not write the reference\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        WriteAll(err, std::string("reference_gen: ") + e.what() + "\n");
    } catch (const Exception& e) {
        WriteAll(err, "reference_gen: " + e.Message().ToUtf8() + "\n");
    }
    return 1;
}
