#include "DisplayControlsKit.h"
#include "PaintPanel.h"

#include <shlobj.h>

#include <cstring>

using namespace displaykit;

TEST(PaintPanelActiveFace, CaptionPosition) {
    struct Case {
        int w, h;
        TAlignment align;
        TSize text;
        TPoint want;
    };
    const Case cases[] = {
        {200, 40, taRightJustify, {60, 16}, {138, 12}},
        {200, 40, taLeftJustify, {60, 16}, {2, 12}},
        {200, 40, taCenter, {60, 16}, {70, 12}},
        {201, 41, taCenter, {60, 16}, {70, 12}},
        {51, 10, taCenter, {60, 16}, {-4, -3}},  // wider and taller than the panel: no fit test
        {50, 40, taRightJustify, {60, 16}, {-12, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paintpanel::ActiveCaptionPos(c.w, c.h, c.align, c.text), c.want) << c.w << "x" << c.h << " " << c.align;
}

TEST(PaintPanelDrop, OnlyFilesAreKept) {
    const std::vector<UnicodeString> names{L"a.txt", L"dir", L"gone", L"b.txt", L"link"};
    auto attributes = [](const UnicodeString& n) -> DWORD {
        if (n == L"dir") return FILE_ATTRIBUTE_DIRECTORY;
        if (n == L"gone") return INVALID_FILE_ATTRIBUTES;
        if (n == L"link") return FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE;
        return FILE_ATTRIBUTE_ARCHIVE;
    };
    EXPECT_EQ(Paintpanel::FilesOnly(names, attributes), (std::vector<UnicodeString>{L"a.txt", L"b.txt", L"link"}));
}

namespace {

// A drop as the shell builds it: DROPFILES followed by wide names, each ended by a zero,
// and a final zero.
HDROP WideDrop(const std::vector<std::wstring>& names) {
    size_t chars = 1;
    for (const auto& n : names) chars += n.size() + 1;
    const size_t bytes = sizeof(DROPFILES) + chars * sizeof(wchar_t);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* df = static_cast<DROPFILES*>(GlobalLock(h));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    auto* p = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
    for (const auto& n : names) {
        std::memcpy(p, n.c_str(), (n.size() + 1) * sizeof(wchar_t));
        p += n.size() + 1;
    }
    *p = 0;
    GlobalUnlock(h);
    return static_cast<HDROP>(h);
}

bool Released(HDROP drop) { return GlobalSize(drop) == 0; }

void Touch(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path.size();
    CloseHandle(f);
}

struct PaintPanelTest : FormTest {
    void SetUp() override {
        FormTest::SetUp();
        panel = new TPaintPanel(form);
        panel->SetBounds(10, 10, 200, 40);
        panel->SetParent(form);
        panel->SetColor(clYellow);
        panel->SetCaption(UnicodeString());
        Pump();
    }
    TPaintPanel* panel = nullptr;
};

constexpr COLORREF kYellow = RGB(255, 255, 0), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

}  // namespace

TEST(PaintPanelDrop, NamesAreReadInFull) {
    // Longer than the 275 bytes an 8-bit read could hold, in any code page.
    const std::wstring longName = L"C:\\" + std::wstring(300, L'長') + L".txt";
    const std::vector<std::wstring> names{L"C:\\写真\\夏の海.png", longName, L"C:\\한글\\a.txt"};
    HDROP drop = WideDrop(names);
    const auto got = Paintpanel::DroppedNames(drop);
    ASSERT_EQ(got.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(got[i].std(), names[i]) << i;
    DragFinish(drop);
}

TEST_F(PaintPanelTest, DropHandsOverTheFilesUnaltered) {
    TempDir dir;
    const std::wstring japanese = dir.File(L"写真_夏の海①.txt");
    const std::wstring longName = dir.File(std::wstring(140, L'長') + L".txt");
    const std::wstring folder = dir.File(L"フォルダ");
    Touch(japanese);
    Touch(longName);
    CreateDirectoryW(folder.c_str(), nullptr);

    std::vector<std::vector<std::wstring>> seen;
    panel->OnFileDrop = [&](TObject* sender, TStrings* files) {
        EXPECT_EQ(sender, panel);
        std::vector<std::wstring> v;
        for (int i = 0; i < files->Count(); ++i) v.push_back(files->Get(i).std());
        seen.push_back(v);
    };
    HDROP drop = WideDrop({japanese, folder, longName});
    SendMessageW(panel->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<std::wstring>{japanese, longName}));
    EXPECT_TRUE(Released(drop));

    // Folders only, or nothing that exists: no event, the drop still finished.
    drop = WideDrop({folder, dir.File(L"gone.txt")});
    SendMessageW(panel->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Released(drop));
}

TEST_F(PaintPanelTest, DropIsFinishedWithoutHandlerAndWhenTheHandlerThrows) {
    TempDir dir;
    const std::wstring file = dir.File(L"a.txt");
    Touch(file);
    HDROP drop = WideDrop({file});
    TMessage m{WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0};
    panel->Dispatch(m);
    EXPECT_TRUE(Released(drop));

    panel->OnFileDrop = [](TObject*, TStrings*) { throw Exception(L"handler failed"); };
    drop = WideDrop({file});
    TMessage m2{WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, 0};
    EXPECT_THROW(panel->Dispatch(m2), Exception);
    EXPECT_TRUE(Released(drop));
}

TEST_F(PaintPanelTest, ActiveFace) {
    panel->SetActive(true);
    EXPECT_EQ(PrintedPixel(panel->Handle(), 100, 20), kYellow);
    EXPECT_EQ(PrintedPixel(panel->Handle(), 2, 2), kYellow);  // the polygon fills the band too
    int white = 0;
    for (int x = 0; x < 200; ++x) white += PrintedPixel(panel->Handle(), x, 0) == kWhite;
    EXPECT_GT(white, 20);   // dotted
    EXPECT_LT(white, 180);
}

TEST_F(PaintPanelTest, PaintEventsAroundTheFace) {
    auto fill = [&](TColor c, TRect r) {
        panel->Canvas()->Brush()->SetColor(c);
        panel->Canvas()->FillRect(r);
    };
    std::vector<std::string> order;
    panel->OnPaint = [&](TObject* s) {
        EXPECT_EQ(s, panel);
        order.push_back("paint");
        fill(clRed, Rect(5, 5, 20, 20));
    };
    panel->OnPaintAfter = [&](TObject*) {
        order.push_back("after");
        fill(clBlue, Rect(30, 5, 40, 15));
    };
    EXPECT_EQ(PrintedPixel(panel->Handle(), 10, 10), kYellow);  // under the face
    EXPECT_EQ(PrintedPixel(panel->Handle(), 35, 10), kBlue);    // over it
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "paint");
    EXPECT_EQ(order[1], "after");

    panel->SetDefaultPaint(false);
    EXPECT_EQ(PrintedPixel(panel->Handle(), 10, 10), kRed);
}

// A handler that leaves a clear brush behind (to draw text over its own picture) does
// not empty the face, and gets its brush back afterwards.
TEST_F(PaintPanelTest, ClearBrushLeftByOnPaintStillFillsTheFace) {
    TBrushStyle seenAfter = bsSolid;
    panel->SetActive(true);
    panel->OnPaint = [&](TObject*) {
        panel->Canvas()->Brush()->SetColor(clRed);
        panel->Canvas()->FillRect(Rect(0, 0, panel->Width(), panel->Height()));
        panel->Canvas()->Brush()->SetStyle(bsClear);
    };
    panel->OnPaintAfter = [&](TObject*) { seenAfter = panel->Canvas()->Brush()->Style(); };
    EXPECT_EQ(PrintedPixel(panel->Handle(), 100, 20), kYellow);
    EXPECT_EQ(PrintedPixel(panel->Handle(), 2, 2), kYellow);
    EXPECT_EQ(seenAfter, bsClear);
}

TEST_F(PaintPanelTest, WithoutFaceOrHandlersPaintDrawsNothing) {
    panel->SetDefaultPaint(false);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 200, 40};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    panel->Canvas()->SetHandle(mem);
    panel->Paint();
    panel->Canvas()->SetHandle(nullptr);
    int drawn = 0;
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 200; x += 3) drawn += GetPixel(mem, x, y) != kBlack;
    EXPECT_EQ(drawn, 0);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(PaintPanelTest, LeftAndVisibleEvents) {
    int lefts = 0;
    std::vector<bool> visibleBefore;
    panel->OnLeftChange = [&](TObject* s) {
        EXPECT_EQ(s, panel);
        ++lefts;
    };
    panel->OnVisibleChanging = [&](TObject*) { visibleBefore.push_back(panel->Visible()); };
    panel->SetLeft(panel->Left());
    EXPECT_EQ(lefts, 1);  // also an unchanged value
    panel->SetLeft(30);
    EXPECT_EQ(lefts, 2);
    EXPECT_EQ(panel->Left(), 30);
    panel->SetBounds(40, 10, 200, 40);
    static_cast<TControl*>(panel)->SetLeft(50);
    EXPECT_EQ(lefts, 2);  // other ways of moving stay silent

    panel->SetVisible(true);
    EXPECT_TRUE(visibleBefore.empty());
    panel->SetVisible(false);
    EXPECT_EQ(visibleBefore, std::vector<bool>{true});  // before the change
}

TEST_F(PaintPanelTest, FormFileRoundTrip) {
    panel->SetName(L"Board");
    std::string text = WriteForm(form);
    for (const char* prop : {"DefaultPaint =", "StartEx =", "EndEx =", "LayerEx =", "Active =", "Zoom3D ="})
        EXPECT_EQ(text.find(prop), std::string::npos) << prop << "\n" << text;
    EXPECT_DOUBLE_EQ(panel->Zoom3D(), 1.0);

    panel->SetDefaultPaint(false);
    panel->SetStartEx(3);
    panel->SetEndEx(-4);
    panel->SetLayerEx(5);
    panel->SetActive(true);
    panel->SetZoom3D(2.5);
    panel->Canvas()->Font()->SetName(L"Arial");
    text = WriteForm(form);
    // The canvas is published to read, never stored.
    const TPropInfo* canvas = panel->ClassInfo().FindProperty(L"Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(std::get<TObject*>(canvas->Get(panel)), panel->Canvas());
    EXPECT_EQ(text.find("Canvas"), std::string::npos) << text;
    std::unique_ptr<TForm> copy(ReadForm(text));
    auto* back = dynamic_cast<TPaintPanel*>(copy->FindComponent(L"Board"));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_FALSE(back->DefaultPaint());
    EXPECT_EQ(back->StartEx(), 3);
    EXPECT_EQ(back->EndEx(), -4);
    EXPECT_EQ(back->LayerEx(), 5);
    EXPECT_TRUE(back->Active());
    EXPECT_DOUBLE_EQ(back->Zoom3D(), 2.5);
    EXPECT_EQ(back->Left(), panel->Left());
    EXPECT_EQ(ComponentText(WriteForm(copy.get()), "Board"), ComponentText(text, "Board"));
}

TEST_F(PaintPanelTest, MouseWheelReachesItsHandler) {
    std::vector<int> deltas;
    panel->OnMouseWheel = [&](TObject* s, TShiftState, int delta, TPoint, bool& handled) {
        EXPECT_EQ(s, panel);
        deltas.push_back(delta);
        handled = true;
    };
    POINT p{20, 20};
    ClientToScreen(panel->Handle(), &p);
    SendMessageW(panel->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(deltas, std::vector<int>{-WHEEL_DELTA});
}
