// Shared pieces of the display-control tests: a shown form to put controls on, pixels
// read back from what a control paints, and form-file round trips.
#pragma once

#include "ControlSet.h"
#include "Forms.h"
#include "MessagePump.h"
#include "PixelReadback.h"
#include "TestPrint.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace displaykit {

using msgpump::Pump;
inline bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 30000) {
    return msgpump::PumpUntil(pred, timeoutMs);
}

// A plain shown form, freed at the end of each test.
struct FormTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
    TForm* form = nullptr;
};

using pixelreadback::PrintedPixel;
using pixelreadback::PrintedPixels;
// Smallest rectangle around the printed pixels of one colour; empty when there are none.
inline TRect PrintedColourBounds(HWND wnd, COLORREF colour) {
    const RECT r = pixelreadback::ColourBounds(wnd, colour);
    return TRect{r.left, r.top, r.right, r.bottom};
}
// Where text inked at `ink` in a field `width` pixels wide sits for an alignment.
inline void ExpectInkAligned(const TRect& ink, int width, TAlignment alignment) {
    ASSERT_GT(ink.Width(), 0) << alignment;
    switch (alignment) {
    case taRightJustify: EXPECT_GT(ink.Left, width * 3 / 4) << ink.Left; break;
    case taCenter: EXPECT_NEAR((ink.Left + ink.Right) / 2, width / 2, 4) << ink.Left; break;
    default: EXPECT_LT(ink.Left, width / 4) << ink.Left; break;
    }
}
// Colour of one pixel on the screen, in the window's client coordinates.
COLORREF ScreenPixel(HWND wnd, int x, int y);

// Writes a form holding `control` (given its parent form) and reads it back into a new
// form; returns the text written. The copy is the form's first child.
std::string WriteForm(TForm* form);
TForm* ReadForm(const std::string& text);
// The lines of one component in a form text, from "object Name:" to its "end".
std::string ComponentText(const std::string& formText, const std::string& name);

// A folder of its own under the temporary folder, removed with its files at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Writes a 24-bit bottom-up BMP of one colour.
void WriteBmp(const std::wstring& path, int width, int height, COLORREF colour);

}  // namespace displaykit
