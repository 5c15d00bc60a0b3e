// Both versions of GIF files, the first one (87a) as much as the later one (89a): told
// from their bytes, their stated size read and checked, their pixels loaded.
#include "ForgedPictures.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace {

using forged::Bytes;

// The forged GIF under the version it names; it uses nothing GIF89a added.
Bytes GifOfVersion(const char* version, uint16_t width, uint16_t height) {
    Bytes b = forged::Gif(width, height);
    std::copy(version, version + 3, b.begin() + 3);
    return b;
}

class GifVersion : public ::testing::TestWithParam<const char*> {};

TEST_P(GifVersion, IsToldAsAGifAndItsStatedSizeIsRead) {
    const Bytes small = GifOfVersion(GetParam(), 1, 1), huge = GifOfVersion(GetParam(), 65000, 65000);
    EXPECT_EQ(PictureFormatOf(small.data(), small.size()), TPictureFormat::Gif);
    EXPECT_EQ(StatedPictureSize(small.data(), small.size()), (TSize{1, 1}));
    EXPECT_EQ(StatedPictureSize(huge.data(), huge.size()), (TSize{65000, 65000}));

    // The stated size is checked before anything is decoded.
    TPicture picture;
    try {
        picture.LoadFromBytes(huge.data(), huge.size());
        ADD_FAILURE() << "a GIF stating 65000 x 65000 pixels loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().Pos(L"too large"), 0) << e.Message().ToUtf8();
    }
}

TEST_P(GifVersion, LoadsAsAPictureAndAsAGifImage) {
    const Bytes gif = GifOfVersion(GetParam(), 1, 1);
    TPicture picture;
    picture.LoadFromBytes(gif.data(), gif.size());
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), L"TGIFImage");
    EXPECT_EQ(picture.Width(), 1);
    EXPECT_EQ(picture.Bitmap()->PixelColor(0, 0), clLime);

    // The class that form files name for GIF data takes the bytes as its own.
    TGIFImage image;
    image.LoadFromBytes(gif.data(), gif.size());
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(image.Bitmap()->PixelColor(0, 0), clLime);
}

INSTANTIATE_TEST_SUITE_P(Versions, GifVersion, ::testing::Values("87a", "89a"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("GIF") + info.param;
                         });

}  // namespace
