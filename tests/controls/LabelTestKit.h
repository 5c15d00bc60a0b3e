// Shared checks of the two blended labels, read back from what their form prints.
#pragma once

#include "Forms.h"
#include "PixelReadback.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace labelkit {

// Where pixels of one colour lie inside a windowless control, in its own coordinates, as
// its form prints them.
inline RECT InkIn(TForm* form, TControl* control, COLORREF colour) {
    const RECT area{control->Left(), control->Top(), control->Left() + control->Width(),
                    control->Top() + control->Height()};
    return pixelreadback::ColourBounds(form->WindowHandle(), colour, &area);
}

// Turns the border of an auto-sized label on: the label grows by the margin of 2 on every
// side, its caption (in the colour ink) moves whole by (2, 2), and the frame stands on
// the outermost pixels.
template <class TLabelClass>
void ExpectBorderMakesRoom(TForm* form, TLabelClass* label, COLORREF ink, COLORREF frame) {
    const int w = label->Width(), h = label->Height();
    const RECT plain = InkIn(form, label, ink);
    ASSERT_GT(plain.right, plain.left);
    EXPECT_LT(plain.right, w);  // the caption as the label draws it fits the auto size
    label->SetBorderStyle(bsSingle);
    EXPECT_EQ(label->Width(), w + 4);
    EXPECT_EQ(label->Height(), h + 4);
    const RECT framed = InkIn(form, label, ink);
    EXPECT_EQ(framed.left, plain.left + 2);
    EXPECT_EQ(framed.right, plain.right + 2);
    EXPECT_EQ(framed.bottom, plain.bottom + 2);
    EXPECT_EQ(pixelreadback::PrintedPixel(form->WindowHandle(), label->Left() + label->Width() - 1,
                                          label->Top() + label->Height() / 2),
              frame);
    label->SetBorderStyle(bsNone);
    EXPECT_EQ(label->Width(), w);
}

}  // namespace labelkit
