// Picture files and data are read by what their bytes are, never by what they are called.
#include "ForgedPictures.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Flat pictures are the leanest an encoder writes: two bits an 8 x 8 block, 250 KB for
// 8000 x 8000 grey pixels. They load at their size, whatever their coding.
TEST(PictureFiles, FlatJpegsAtTwoBitsABlockLoad) {
    for (const bool colour : {false, true})
        for (const bool progressive : {false, true}) {
            const Bytes jpeg = forged::FlatJpeg(8000, 8000, colour, progressive);
            const std::string what = std::string(colour ? "colour" : "grey") + (progressive ? ", progressive" : ", baseline");
            // Two bits for each of the million blocks of grey, and of the half million more of colour.
            EXPECT_LT(jpeg.size(), (colour ? 375000u : 250000u) + 2000u) << what;
            TPicture picture;
            ASSERT_NO_THROW(picture.LoadFromBytes(jpeg.data(), jpeg.size())) << what;
            EXPECT_EQ(picture.Width(), 8000) << what;
            EXPECT_EQ(picture.Height(), 8000) << what;
            const COLORREF middle = picture.Bitmap()->PixelColor(4000, 7999);
            EXPECT_NEAR(GetRValue(middle), 128, 2) << what;
            EXPECT_EQ(GetRValue(middle), GetBValue(middle)) << what;
        }
}

// Bytes that cannot hold the pixels their headers state are refused from the headers,
// before a decoder makes a bitmap of that size and fills it with grey: a JPEG's first
// scan costs a bit a block, a PNG's pixels at least 1/1032 of their bytes, a GIF's
// first image a two-bit code for each 4096 pixels.
TEST(PictureFiles, PicturesWhoseDataCannotHoldTheirPixelsAreRefusedUndecoded) {
    // Where the segment of a JPEG marker begins (its length field).
    auto segment = [](const Bytes& b, uint8_t marker) {
        for (size_t i = 0; i + 1 < b.size(); ++i)
            if (b[i] == 0xFF && b[i + 1] == marker) return i + 2;
        ADD_FAILURE() << "no marker " << int(marker);
        return size_t(0);
    };
    Bytes acFirst = forged::FlatJpeg(64, 64, false, true);
    acFirst[segment(acFirst, 0xDA) + 2 + 1 + 2] = 1;  // the first scan begins at coefficient 1
    Bytes arithmetic = forged::FlatJpeg(64, 64, false, false);
    arithmetic[segment(arithmetic, 0xC0) - 1] = 0xC9;
    Bytes gif = forged::Gif(16384, 16384);
    forged::PutLE(gif, 24, 16384, 2);  // the first image as large as its screen, coded in one byte
    forged::PutLE(gif, 26, 16384, 2);
    Bytes bitmap = BitmapFile(4, 4, clRed);
    forged::PutLE(bitmap, 18, 16384, 4);
    forged::PutLE(bitmap, 22, 16384, 4);
    const struct {
        const char* what;
        Bytes bytes;
        const char* refusal;
    } cases[] = {
        {"baseline jpeg", forged::FlatJpeg(16384, 16384, false, false, 300),
         "The picture is cut short: 16384 x 16384 pixels need at least 524426 bytes, it has 440"},
        {"progressive colour jpeg", forged::FlatJpeg(16384, 16384, true, true, 500), "cut short: 16384 x 16384 pixels"},
        {"jpeg short of a bit a block", forged::FlatJpeg(8000, 8000, false, false, 124997), "cut short"},
        {"progressive jpeg beginning with an AC scan", acFirst, "must begin with its DC scan"},
        {"arithmetic-coded jpeg", arithmetic, "arithmetic coding is not supported"},
        {"png", forged::Png(16384, 16384), "cut short: 16384 x 16384 pixels"},
        {"gif", gif, "cut short: 16384 x 16384 pixels"},
        {"bitmap", bitmap, "cut short"},
    };
    PictureFolder folder;
    for (const auto& c : cases) {
        TPicture picture;
        std::string message = RefusalOf([&] { picture.LoadFromBytes(c.bytes.data(), c.bytes.size()); });
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.what << ": " << message;
        const UnicodeString file = folder.Write(L"short.pic", c.bytes);
        message = RefusalOf([&] { picture.LoadFromFile(file); });
        EXPECT_NE(message.find(c.refusal), std::string::npos) << c.what << " by name: " << message;
        EXPECT_EQ(picture.Graphic(), nullptr) << c.what;
    }
}

// A file is judged by the size its first bytes state before the rest is read: a file
// larger than any the library reads whole (over 1 GB, sparse here) stating too many
// pixels is refused for them.
TEST(PictureFiles, AFileStatingTooManyPixelsIsRefusedBeforeTheRestIsRead) {
    PictureFolder folder;
    const UnicodeString file = folder.Write(L"huge.png", forged::Png(16384, 16385));
    HANDLE f = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = 1536ll * 1024 * 1024;
    ASSERT_TRUE(SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f));
    CloseHandle(f);
    TPicture picture;
    std::string message = RefusalOf([&] { picture.LoadFromFile(file); });
    EXPECT_NE(message.find("too large: 16384 x 16385 pixels"), std::string::npos) << message;
    TBitmap bitmap;
    message = RefusalOf([&] { bitmap.LoadFromFile(file); });
    EXPECT_NE(message.find("too large: 16384 x 16385 pixels"), std::string::npos) << message;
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
