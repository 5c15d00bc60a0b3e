// Picture files and data are read by what their bytes are, never by what they are called.
#include "ForgedPictures.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using forged::Bytes;

// A folder of its own under the temporary folder, removed with its files at the end.
class PictureFolder {
public:
    PictureFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"vclui_pictures_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~PictureFolder() {
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    UnicodeString Write(const std::wstring& name, const Bytes& bytes) {
        const std::wstring path = path_ + L"\\" + name;
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(f);
        files_.push_back(path);
        return UnicodeString(path.c_str());
    }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

// The message of the EInvalidGraphic that load raises; empty (and a failure) when it
// raises none or another exception.
template <typename Load>
std::string RefusalOf(Load load) {
    try {
        load();
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
        return e.Message().ToUtf8();
    } catch (const Exception& e) {
        ADD_FAILURE() << "another exception: " << e.Message().ToUtf8();
    }
    return {};
}

Bytes BitmapFile(int width, int height, TColor colour) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(colour);
    bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
    return bitmap.SaveToBytes();
}

const char kKnownFormats[] = "not a picture of a known format (BMP, PNG, JPEG, GIF, ICO, TIFF)";

}  // namespace

// The same bytes under any name give the same refusal, from their header alone: a
// decoder asked for 65000 x 65000 pixels would take 16 GB.
TEST(PictureFiles, ASizeBeyondTheBoundsIsRefusedWhateverTheFileIsCalled) {
    PictureFolder folder;
    const Bytes huge = forged::Jpeg(65000, 65000);
    for (const wchar_t* name : {L"huge.jpg", L"huge.tif", L"huge.xyz", L"huge", L"huge.png", L"huge.ico"}) {
        const UnicodeString file = folder.Write(name, huge);
        TPicture picture;
        picture.Bitmap()->SetSize(3, 2);  // what was there stays
        const std::string message = RefusalOf([&] { picture.LoadFromFile(file); });
        EXPECT_NE(message.find("too large: 65000 x 65000 pixels"), std::string::npos) << message;
        ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
        EXPECT_EQ(picture.Width(), 3);
    }
}

TEST(PictureFiles, EachFormatIsReadByItsOwnClassWhateverTheFileIsCalled) {
    struct Case {
        const wchar_t* name;
        Bytes bytes;
        const char* className;
        int width, height;
        TColor pixel;  // at (0, 0)
    };
    const Case cases[] = {
        {L"png.jpg", forged::Png(2, 1), "TPngImage", 2, 1, clRed},
        {L"png.xyz", forged::Png(2, 1), "TPngImage", 2, 1, clRed},
        {L"png", forged::Png(2, 1), "TPngImage", 2, 1, clRed},
        {L"jpeg.png", forged::Jpeg(8, 8), "TJPEGImage", 8, 8, clNone},
        {L"gif.bmp", forged::Gif(1, 1), "TGIFImage", 1, 1, clLime},
        {L"bitmap.gif", BitmapFile(3, 2, clBlue), "TBitmap", 3, 2, clBlue},
        {L"tiff.jpg", forged::Tiff({{2, 1}}), "TBitmap", 2, 1, clBlack},
        {L"big-endian.tif", forged::Tiff({{2, 1}}, true, false), "TBitmap", 2, 1, clBlack},
        {L"icon.png", forged::Ico({forged::IconDib(0x0000FF)}), "TIcon", 32, 32, clNone},
    };
    PictureFolder folder;
    for (const Case& c : cases) {
        const std::string what = UnicodeString(c.name).ToUtf8();
        TPicture picture;
        try {
            picture.LoadFromFile(folder.Write(c.name, c.bytes));
        } catch (const Exception& e) {
            ADD_FAILURE() << what << ": " << e.Message().ToUtf8();
            continue;
        }
        ASSERT_NE(picture.Graphic(), nullptr) << what;
        EXPECT_EQ(picture.Graphic()->ClassName(), UnicodeString::FromUtf8(c.className)) << what;
        EXPECT_EQ(picture.Width(), c.width) << what;
        EXPECT_EQ(picture.Height(), c.height) << what;
        if (c.pixel != clNone) {
            EXPECT_EQ(picture.Bitmap()->PixelColor(0, 0), c.pixel) << what;
        }
    }
}

TEST(PictureFiles, TiffPagesShowTheirFirstPageAndAreEachSizeChecked) {
    const Bytes pages = forged::Tiff({{2, 1}, {2, 1}}, true);
    TPicture picture;
    picture.LoadFromBytes(pages.data(), pages.size());
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Bitmap()->PixelColor(0, 0), clBlack);
    EXPECT_EQ(picture.Bitmap()->PixelColor(1, 0), clWhite);
    for (const Bytes& tiff : {forged::Tiff({{2, 1}, {100000, 1}}), forged::Tiff({{2, 1}, {20000, 20000}}, true)}) {
        const std::string message = RefusalOf([&] { picture.LoadFromBytes(tiff.data(), tiff.size()); });
        EXPECT_NE(message.find("too large"), std::string::npos) << message;
    }
    EXPECT_EQ(picture.Width(), 2);  // the picture that was there stays
}

TEST(PictureFiles, BytesOfNoKnownFormatAreRefusedAsSuch) {
    PictureFolder folder;
    const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    // A cursor and a large TIFF (BigTIFF) have signatures of their own the library does not read.
    const Bytes cursor = forged::Ico({forged::IconDib(0)});
    Bytes cursorFile = cursor;
    cursorFile[2] = 2;
    const Bytes bigTiff{'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
    for (const Bytes& bytes : {text, cursorFile, bigTiff, Bytes{}}) {
        TPicture picture;
        const UnicodeString file = folder.Write(L"unknown.png", bytes);
        std::string message = RefusalOf([&] { picture.LoadFromFile(file); });
        EXPECT_NE(message.find(kKnownFormats), std::string::npos) << message;
        EXPECT_NE(message.find("unknown.png"), std::string::npos) << message;
        message = RefusalOf([&] { picture.LoadFromBytes(bytes.data(), bytes.size()); });
        EXPECT_NE(message.find(kKnownFormats), std::string::npos) << message;
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
}

// Every image of an icon file is checked before the system picks one, not only the first.
TEST(PictureFiles, EveryImageOfAnIconIsSizeChecked) {
    const Bytes fine = forged::Ico({forged::IconDib(0x0000FF), forged::IconDib(0x00FF00)});
    const Bytes second = forged::Ico({forged::IconDib(0x0000FF), forged::Png(100000, 1)});
    PictureFolder folder;
    const UnicodeString fineFile = folder.Write(L"fine.ico", fine), secondFile = folder.Write(L"second.ico", second);
    TIcon icon;
    EXPECT_NO_THROW(icon.LoadFromBytes(fine));
    EXPECT_NO_THROW(icon.LoadFromFile(fineFile));
    const std::function<void()> loads[] = {
        [&] { TIcon().LoadFromBytes(second); },
        [&] { TIcon().LoadFromFile(secondFile); },
        [&] { TPicture().LoadFromFile(secondFile); },
        [&] { TPicture().LoadFromBytes(second.data(), second.size()); },
    };
    for (const auto& load : loads) {
        const std::string message = RefusalOf(load);
        EXPECT_NE(message.find("too large: 100000 x 1"), std::string::npos) << message;
    }
}

// A picture stored under one of the library's classes is read as what its bytes are: a
// PNG stored as a JPEG picture shows, and is written back as the PNG it is.
TEST(PictureFiles, StoredDataIsReadAsTheFormatOfItsBytes) {
    const Bytes png = forged::Png(2, 1);
    TBytes data{10};
    for (char c : std::string("TJPEGImage")) data.push_back(static_cast<uint8_t>(c));
    data.insert(data.end(), png.begin(), png.end());
    TPicture picture;
    picture.SetData(data);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), UnicodeString(L"TPngImage"));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Graphic()->SaveToBytes(), TBytes(png.begin(), png.end()));
}

// A transparent picture made a bitmap is the picture on white, its pixels handed over.
TEST(PictureFiles, ATransparentPictureBecomesABitmapOnWhite) {
    const Bytes png = forged::TransparentPng();
    TPicture picture;
    picture.LoadFromBytes(png.data(), png.size());
    ASSERT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    TBitmap* bitmap = picture.Bitmap();
    ASSERT_EQ(dynamic_cast<TBitmap*>(picture.Graphic()), bitmap);
    EXPECT_EQ(bitmap->Width(), 4);
    EXPECT_EQ(bitmap->PixelColor(0, 0), clRed);
    EXPECT_EQ(bitmap->PixelColor(3, 0), clWhite);
    const TColor half = bitmap->PixelColor(2, 0);
    EXPECT_NEAR(GetRValue(half), 127, 3);
    EXPECT_NEAR(GetGValue(half), 127, 3);
    EXPECT_EQ(GetBValue(half), 255);
}
