// Image lists filled from the program's own icons, which this test program carries.
#include "Controls.h"
#include "Graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> PixelsOfImage(TImageList& list, int index) {
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(list.Width(), list.Height());
    b.Canvas()->Brush()->SetColor(clFuchsia);
    b.Canvas()->FillRect(Rect(0, 0, list.Width(), list.Height()));
    list.Draw(b.Canvas(), 0, 0, index);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) pixels.push_back(static_cast<uint32_t>(b.PixelColor(x, y)));
    return pixels;
}

// A resource named again, in any case, is the same picture again at its place in the list.
TEST(ImageListResources, AResourceNamedAgainGivesTheSamePictureAgain) {
    TImageList list(nullptr);
    list.SetResourceImages(L"ICON:MAINICON;;icon:mainicon; ICON:MENU_HELP ;MAINICON");
    ASSERT_EQ(list.Count(), 4);
    const std::vector<uint32_t> main = PixelsOfImage(list, 0), help = PixelsOfImage(list, 2);
    EXPECT_NE(main, help);
    EXPECT_EQ(PixelsOfImage(list, 1), main);
    EXPECT_EQ(PixelsOfImage(list, 3), main);
}

}  // namespace
