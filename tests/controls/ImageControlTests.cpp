#include "DisplayControlsKit.h"
#include "ForgedPictures.h"
#include "ImageControl.h"

#include <climits>

using namespace displaykit;
using Imagecontrol::PlacePicture;
using Imagecontrol::TPicturePlacement;

namespace {

struct PlaceCase {
    const char* what;
    int w, h, pw, ph, zoom;
    bool proportional, center;
    TPicturePlacement want;
};

TPicturePlacement Natural(int l, int t, int r, int b) { return {false, Rect(l, t, r, b)}; }
TPicturePlacement Stretched(int l, int t, int r, int b) { return {true, Rect(l, t, r, b)}; }

}  // namespace

TEST(ImageControlPlacement, FitZoomAndCentre) {
    const PlaceCase cases[] = {
        {"wide picture fitted", 200, 200, 400, 300, 100, true, true, Stretched(0, 25, 200, 175)},
        {"tall picture fitted", 200, 200, 300, 400, 100, true, true, Stretched(25, 0, 175, 200)},
        {"fit without centring", 200, 200, 400, 300, 100, true, false, Stretched(0, 0, 200, 150)},
        {"same aspect takes the height rule", 200, 200, 400, 400, 100, true, true, Stretched(0, 0, 200, 200)},
        {"too big, not proportional", 200, 200, 400, 300, 100, false, true, Natural(0, 0, 400, 300)},
        {"too wide only, centred vertically", 200, 400, 400, 300, 100, false, true, Natural(0, 50, 400, 350)},
        {"small picture is never enlarged", 200, 200, 100, 50, 100, true, false, Natural(0, 0, 100, 50)},
        {"small picture centred", 200, 200, 100, 50, 100, true, true, Natural(50, 75, 150, 125)},
        {"zoom 50", 400, 400, 301, 201, 50, false, false, Stretched(0, 0, 150, 100)},
        {"zoom 50 centred", 200, 200, 301, 201, 50, true, true, Stretched(25, 50, 175, 150)},
        {"zoom 999", 400, 400, 10, 10, 999, false, false, Stretched(0, 0, 99, 99)},
        {"zoom larger than the control is not centred", 100, 100, 80, 80, 200, false, true, Stretched(0, 0, 160, 160)},
        {"no width, proportional: nothing to divide by", 200, 200, 0, 500, 100, true, true, Natural(100, 0, 100, 500)},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(PlacePicture(c.w, c.h, c.pw, c.ph, c.zoom, c.proportional, c.center), c.want) << c.what;
}

TEST(ImageControlPlacement, LargeProductsAreTakenIn64Bits) {
    // 2000 * 2,000,000 and 2000 * 3,000,000 both pass 2^31.
    EXPECT_EQ(PlacePicture(2000, 2000, 3000000, 2000000, 100, true, true), Stretched(0, 333, 2000, 1666));
    EXPECT_EQ(PlacePicture(2000, 2000, 2000000, 3000000, 100, true, false), Stretched(0, 0, 1333, 2000));
    // 30,000,000 * 999 passes 2^31; the quotient does not.
    EXPECT_EQ(PlacePicture(800, 600, 30000000, 1000, 999, false, false), Stretched(0, 0, 299700000, 9990));
    // A zoomed size beyond what a rectangle holds is clipped to it.
    EXPECT_EQ(PlacePicture(800, 600, 2000000000, 10, 999, false, true), Stretched(0, 250, INT32_MAX, 349));
    EXPECT_EQ(PlacePicture(800, 600, INT32_MAX, INT32_MAX, 100, false, false), Natural(0, 0, INT32_MAX, INT32_MAX));
}

TEST(ImageControlProperties, ZoomOutsideItsRangeIsIgnored) {
    TImageControl view(nullptr);
    view.SetZoom(250);
    for (int bad : {0, -5, 1000, INT_MAX}) {
        view.SetZoom(bad);
        EXPECT_EQ(view.Zoom(), 250) << bad;
    }
    view.SetZoom(1);
    EXPECT_EQ(view.Zoom(), 1);
    view.SetZoom(999);
    EXPECT_EQ(view.Zoom(), 999);
}

namespace {

struct TCountingImage : TImageControl {
    explicit TCountingImage(TComponent* owner) : TImageControl(owner) {}
    int Paints = 0;
    void Paint() override {
        ++Paints;
        TImageControl::Paint();
    }
};

struct ImageControlTest : FormTest {
    void SetUp() override {
        FormTest::SetUp();
        view = new TCountingImage(form);
        view->SetBounds(10, 10, 200, 200);
        view->SetColor(clWhite);
        view->SetParent(form);
        Pump();
    }
    COLORREF At(int x, int y) { return PrintedPixel(view->Handle(), x, y); }
    COLORREF OnScreen(int x, int y) { return ScreenPixel(view->Handle(), x, y); }
    std::unique_ptr<TBitmap> Solid(int w, int h, COLORREF c) {
        auto b = std::make_unique<TBitmap>();
        b->SetSize(w, h);
        b->Canvas()->Brush()->SetColor(static_cast<TColor>(c));
        b->Canvas()->FillRect(Rect(0, 0, w, h));
        return b;
    }
    TCountingImage* view = nullptr;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255), kBlue = RGB(0, 0, 255);

void WriteBytes(const std::wstring& path, const void* data, size_t size) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(f, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(f);
}

}  // namespace

TEST_F(ImageControlTest, ShowsThePictureFittedAndCentred) {
    auto pic = Solid(400, 300, kRed);
    ASSERT_TRUE(view->SetGraphic(pic.get()));
    view->SetProportional(true);
    view->SetCenter(true);
    // Stretched into (0, 25, 200, 175): white bands above and below.
    EXPECT_EQ(At(100, 10), kWhite);
    EXPECT_EQ(At(100, 30), kRed);
    EXPECT_EQ(At(100, 170), kRed);
    EXPECT_EQ(At(100, 190), kWhite);
    EXPECT_EQ(At(2, 100), kRed);
}

TEST_F(ImageControlTest, NaturalSizeAndZoomOnScreen) {
    auto pic = Solid(40, 20, kBlue);
    ASSERT_TRUE(view->SetGraphic(pic.get()));
    EXPECT_EQ(At(39, 19), kBlue);
    EXPECT_EQ(At(41, 10), kWhite);
    view->SetZoom(250);  // 100 x 50
    EXPECT_EQ(At(99, 49), kBlue);
    EXPECT_EQ(At(101, 10), kWhite);
    EXPECT_EQ(At(10, 51), kWhite);
    view->SetZoom(100);  // the background comes back where the picture no longer lies
    EXPECT_EQ(At(99, 49), kWhite);
    EXPECT_EQ(At(39, 19), kBlue);
}

TEST_F(ImageControlTest, FrameIsDrawnWithTheControlsPen) {
    view->Pen()->SetColor(clBlue);
    view->Pen()->SetWidth(3);
    view->SetBorderDraw(true);
    EXPECT_EQ(At(0, 0), kBlue);
    EXPECT_EQ(At(199, 100), kBlue);
    EXPECT_EQ(At(100, 100), kWhite);  // no picture: the frame alone
}

TEST_F(ImageControlTest, FailedLoadClearsAndRepaints) {
    TempDir dir;
    const std::wstring good = dir.File(L"good.bmp");
    WriteBmp(good, 50, 50, kRed);
    ASSERT_TRUE(view->LoadFromFile(UnicodeString(good)));
    EXPECT_EQ(view->FileName(), UnicodeString(good));
    ASSERT_TRUE(PumpUntil([&] { return OnScreen(20, 20) == kRed; }));

    struct Case {
        const char* what;
        std::wstring name;
    };
    const std::wstring broken = dir.File(L"broken.png");
    HANDLE f = CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(f, "not a picture", 13, &written, nullptr);
    CloseHandle(f);
    const Case cases[] = {{"missing file", dir.File(L"none.bmp")}, {"unreadable data", broken},
                          {"a folder", dir.Path()}, {"empty name", L""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(view->LoadFromFile(UnicodeString(good))) << c.what;
        ASSERT_TRUE(PumpUntil([&] { return OnScreen(20, 20) == kRed; })) << c.what;
        const int before = view->Paints;
        EXPECT_FALSE(view->LoadFromFile(UnicodeString(c.name))) << c.what;
        EXPECT_EQ(view->Picture(), nullptr) << c.what;
        EXPECT_TRUE(view->FileName().IsEmpty()) << c.what;
        // Repainted at once: the old picture is gone from the screen, not just from memory.
        EXPECT_GT(view->Paints, before) << c.what;
        EXPECT_TRUE(PumpUntil([&] { return OnScreen(20, 20) == kWhite; })) << c.what;
    }
}

TEST_F(ImageControlTest, FailedLoadSaysWhy) {
    TempDir dir;
    const std::wstring good = dir.File(L"good.bmp"), text = dir.File(L"text.png");
    WriteBmp(good, 10, 10, kRed);
    // The header's size, not the data's: the same refusal whatever the file is called.
    const forged::Bytes jpeg = forged::Jpeg(65000, 65000);
    const std::wstring huge[] = {dir.File(L"huge.jpg"), dir.File(L"huge.tif"), dir.File(L"huge.xyz"),
                                 dir.File(L"huge")};
    for (const std::wstring& name : huge) WriteBytes(name, jpeg.data(), jpeg.size());
    // An icon whose second image states more than the bounds.
    const std::wstring icon = dir.File(L"icon.ico");
    const forged::Bytes ico = forged::Ico({forged::IconDib(0xFF0000), forged::Png(100000, 1)});
    WriteBytes(icon, ico.data(), ico.size());
    WriteBytes(text, "not a picture", 13);
    struct Case {
        const char* what;
        std::wstring name;
        const wchar_t* says;
    };
    const Case cases[] = {{"missing file", dir.File(L"none.bmp"), L"does not exist"},
                          {".jpg stating 65000 x 65000", huge[0], L"too large: 65000 x 65000"},
                          {".tif stating 65000 x 65000", huge[1], L"too large: 65000 x 65000"},
                          {".xyz stating 65000 x 65000", huge[2], L"too large: 65000 x 65000"},
                          {"no extension, stating 65000 x 65000", huge[3], L"too large: 65000 x 65000"},
                          {"icon's second image stating 100000 x 1", icon, L"too large: 100000 x 1"},
                          {"no picture", text, L"not a picture of a known format (BMP, PNG, JPEG, GIF, ICO, TIFF)"},
                          {"empty name", L"", L"No file name"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(view->LoadFromFile(UnicodeString(good))) << c.what;
        EXPECT_TRUE(view->LastError().IsEmpty()) << c.what;
        EXPECT_FALSE(view->LoadFromFile(UnicodeString(c.name))) << c.what;
        EXPECT_GT(view->LastError().Pos(c.says), 0) << c.what << ": " << view->LastError().ToUtf8();
    }
}

TEST_F(ImageControlTest, WideAndCodePageNames) {
    TempDir dir;
    // Hangul and kanji together fit no single 8-bit code page.
    const std::wstring wide = dir.File(L"写真_한글.bmp");
    WriteBmp(wide, 30, 30, kBlue);
    EXPECT_TRUE(view->LoadFromFile(UnicodeString(wide)));
    EXPECT_EQ(view->FileName(), UnicodeString(wide));
    EXPECT_EQ(At(10, 10), kBlue);

    const std::wstring plain = dir.File(L"plain.bmp");
    WriteBmp(plain, 30, 30, kRed);
    std::string narrow(plain.begin(), plain.end());  // ASCII path
    EXPECT_TRUE(view->LoadFromFile(AnsiString(narrow)));
    EXPECT_EQ(view->FileName(), UnicodeString(plain));
    EXPECT_EQ(At(10, 10), kRed);

    // A name in the system code page (932 here) goes through the system's conversion.
    const std::wstring japanese = dir.File(L"海の写真.bmp");
    WriteBmp(japanese, 30, 30, kBlue);
    const int n = WideCharToMultiByte(CP_ACP, 0, japanese.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, japanese.c_str(), -1, bytes.data(), n, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(n - 1));
    EXPECT_TRUE(view->LoadFromFile(AnsiString(bytes)));
    EXPECT_EQ(view->FileName(), UnicodeString(japanese));
    EXPECT_EQ(At(10, 10), kBlue);
}

TEST_F(ImageControlTest, SetGraphicClearAndPictureProperty) {
    EXPECT_EQ(view->Picture(), nullptr);
    TPicture source;
    source.Bitmap()->SetSize(20, 20);
    source.Bitmap()->Canvas()->Brush()->SetColor(clRed);
    source.Bitmap()->Canvas()->FillRect(Rect(0, 0, 20, 20));
    view->SetPicture(&source);  // makes the picture object
    ASSERT_NE(view->Picture(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return OnScreen(5, 5) == kRed; }));
    EXPECT_TRUE(view->FileName().IsEmpty());

    // No graphic empties the picture in place, as setting Picture to none does.
    TPicture* object = view->Picture();
    EXPECT_TRUE(view->SetGraphic(nullptr));
    ASSERT_EQ(view->Picture(), object);
    EXPECT_EQ(view->Picture()->Width(), 0);
    EXPECT_EQ(At(5, 5), kWhite);

    ASSERT_TRUE(view->SetGraphic(source.Graphic()));
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_TRUE(view->Clear());
    EXPECT_EQ(view->Picture(), nullptr);
    EXPECT_EQ(At(5, 5), kWhite);
}

TEST_F(ImageControlTest, FormFileRoundTrip) {
    view->SetName(L"View");
    std::string text = WriteForm(form);
    // A new control stores nothing of its own.
    for (const char* prop : {"BorderDraw =", "Proportional =", "Center =", "Zoom =", "Pen.", "Picture."})
        EXPECT_EQ(text.find(prop), std::string::npos) << prop << "\n" << text;

    view->SetBorderDraw(true);
    view->SetProportional(true);
    view->SetCenter(true);
    view->SetZoom(150);
    view->Pen()->SetColor(clRed);
    text = WriteForm(form);
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TImageControl*>(copy->FindComponent(L"View"));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_TRUE(back->BorderDraw());
    EXPECT_TRUE(back->Proportional());
    EXPECT_TRUE(back->Center());
    EXPECT_EQ(back->Zoom(), 150);
    EXPECT_EQ(back->Pen()->Color(), clRed);
    EXPECT_EQ(back->Picture(), nullptr);  // none stored, none made
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "View"), ComponentText(text, "View"));
}

// A pen millions of pixels wide would keep GDI busy for minutes on the one frame.
TEST_F(ImageControlTest, AFormFilesPenIsAtMost32767PixelsWide) {
    view->SetName(L"View");
    view->SetBorderDraw(true);
    std::string text = WriteForm(form);
    const std::string head = "object View: TImageControl\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + head.size(), "    Pen.Width = 16777216\n");
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TImageControl*>(copy->FindComponent(L"View"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Pen()->Width(), 32767);
    EXPECT_EQ(PrintedPixel(back->Handle(), 100, 100), RGB(0, 0, 0));  // all frame
}

// The loaded file's name can be read as a published property; a form file neither keeps
// it nor may set it.
TEST_F(ImageControlTest, FileNameIsPublishedButNeverStored) {
    TempDir dir;
    const std::wstring good = dir.File(L"good.bmp");
    WriteBmp(good, 10, 10, kRed);
    ASSERT_TRUE(view->LoadFromFile(UnicodeString(good)));
    view->SetName(L"View");
    const TPropInfo* prop = view->ClassInfo().FindProperty(L"FileName");
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(std::get<UnicodeString>(prop->Get(view)), UnicodeString(good));

    std::string text = WriteForm(form);
    EXPECT_EQ(text.find("FileName"), std::string::npos) << text;
    const std::string head = "object View: TImageControl\n";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at + head.size(), "    FileName = 'other.bmp'\n");
    EXPECT_THROW(std::unique_ptr<TForm>(ReadForm(text)), EReadError);
}

TEST_F(ImageControlTest, PictureTravelsInTheFormFile) {
    view->SetName(L"View");
    view->SetZoom(50);
    auto pic = Solid(40, 30, kRed);
    pic->Canvas()->SetPixel(39, 29, clBlue);
    ASSERT_TRUE(view->SetGraphic(pic.get()));
    const std::string text = WriteForm(form);
    EXPECT_NE(text.find("Picture.Data"), std::string::npos) << text;
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TImageControl*>(copy->FindComponent(L"View"));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->Picture(), nullptr);
    auto* bitmap = dynamic_cast<TBitmap*>(back->Picture()->Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 40);
    EXPECT_EQ(bitmap->Height(), 30);
    EXPECT_EQ(bitmap->PixelColor(39, 29), clBlue);
    EXPECT_EQ(bitmap->PixelColor(0, 0), clRed);
    EXPECT_EQ(PrintedPixel(back->Handle(), 5, 5), kRed);  // zoomed to 20 x 15
    EXPECT_EQ(PrintedPixel(back->Handle(), 25, 5), kWhite);
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "View"), ComponentText(text, "View"));
}

namespace {

// An 8 x 6 blue PNG file.
const unsigned char kBluePng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06,
    0x08, 0x02, 0x00, 0x00, 0x00, 0x71, 0x67, 0x48, 0xAC, 0x00, 0x00, 0x00,
    0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0xF8, 0x8F,
    0x03, 0x0D, 0xA0, 0x04, 0x00, 0xD3, 0x79, 0x2F, 0xD1, 0xE9, 0xFC, 0x2F,
    0xCE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60,
    0x82,
};

// A 16 x 16 green icon file: one 32-bit image with an empty mask.
std::vector<unsigned char> GreenIco() {
    std::vector<unsigned char> xorBits, andBits(4 * 16, 0);
    for (int i = 0; i < 16 * 16; ++i) xorBits.insert(xorBits.end(), {0x00, 0xFF, 0x00, 0xFF});
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = 16;
    bih.biHeight = 32;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    const DWORD imageSize = static_cast<DWORD>(sizeof(bih) + xorBits.size() + andBits.size());
    std::vector<unsigned char> file;
    auto put = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        file.insert(file.end(), b, b + n);
    };
    const WORD dir[3] = {0, 1, 1};
    put(dir, sizeof(dir));
    const unsigned char entry[4] = {16, 16, 0, 0};
    put(entry, 4);
    const WORD planesBits[2] = {1, 32};
    put(planesBits, sizeof(planesBits));
    const DWORD sizeOffset[2] = {imageSize, 22};
    put(sizeOffset, sizeof(sizeOffset));
    put(&bih, sizeof(bih));
    put(xorBits.data(), xorBits.size());
    put(andBits.data(), andBits.size());
    return file;
}

}  // namespace

TEST_F(ImageControlTest, PicturesAreChosenByTheirContent) {
    TempDir dir;
    const auto icoBytes = GreenIco();
    for (const wchar_t* name : {L"blue.png", L"blue.jpg", L"blue.xyz", L"blue"}) {
        const std::wstring png = dir.File(name);
        WriteBytes(png, kBluePng, sizeof(kBluePng));
        ASSERT_TRUE(view->LoadFromFile(UnicodeString(png))) << view->LastError().ToUtf8();
        EXPECT_NE(dynamic_cast<TPngImage*>(view->Picture()->Graphic()), nullptr);
        EXPECT_EQ(view->Picture()->Width(), 8);
        EXPECT_EQ(view->Picture()->Height(), 6);
        EXPECT_EQ(At(3, 3), kBlue);
        EXPECT_EQ(At(10, 3), kWhite);
    }
    for (const wchar_t* name : {L"green.ico", L"green.png"}) {
        const std::wstring ico = dir.File(name);
        WriteBytes(ico, icoBytes.data(), icoBytes.size());
        ASSERT_TRUE(view->LoadFromFile(UnicodeString(ico))) << view->LastError().ToUtf8();
        EXPECT_NE(dynamic_cast<TIcon*>(view->Picture()->Graphic()), nullptr);
        EXPECT_EQ(At(5, 5), RGB(0, 255, 0));
    }
}

TEST(DisplayControlsFormFiles, DesignerOnlyValuesSurviveAReload) {
    // Values a form designer writes that the program keeps without using them.
    for (const char* cls : {"TBorderEdit", "TImageControl"}) {
        const std::string text = std::string("object F: TForm\n  object C: ") + cls +
                                 "\n    DragKind = dkDock\n    DragMode = dmAutomatic\n    ParentBiDiMode = False\n"
                                 "  end\nend\n";
        std::unique_ptr<TForm> form(ReadForm(text));
        const std::string back = ComponentText(WriteForm(form.get()), "C");
        for (const char* line : {"DragKind = dkDock", "DragMode = dmAutomatic", "ParentBiDiMode = False"})
            EXPECT_NE(back.find(line), std::string::npos) << cls << ": " << line << "\n" << back;
    }
}
