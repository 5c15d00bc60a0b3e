#include "TestForm.h"
#include "WinDpi.h"

using namespace uikit;

namespace {

struct DpiTest : ::testing::Test {
    void TearDown() override {
        delete form;
        Pump();
    }
    TTestForm* form = nullptr;

    struct Snapshot {
        int clientW, clientH;
        TRect ok, edit, shape;
        int formFont, labelFont, editFont;
    };
    Snapshot Take() const {
        return {form->ClientWidth(),          form->ClientHeight(),         form->OkBtn->BoundsRect(),
                form->Edit1->BoundsRect(),    form->Shape2->BoundsRect(),   form->Font()->Height(),
                form->Label1->Font()->Height(), form->Edit1->Font()->Height()};
    }
    void SendDpiChange(int dpi) {
        RECT r;
        GetWindowRect(form->WindowHandle(), &r);
        r.right = r.left + (r.right - r.left) * dpi / form->CurrentDpi();
        r.bottom = r.top + (r.bottom - r.top) * dpi / form->CurrentDpi();
        SendMessageW(form->WindowHandle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
    }
};

}  // namespace

TEST_F(DpiTest, ScaleControlScalesEdgesAndFonts) {
    form = new TTestForm(nullptr);
    form->ScaleControl(144, 96);
    const Snapshot s = Take();
    EXPECT_EQ(s.clientW, 450);
    EXPECT_EQ(s.clientH, 300);
    EXPECT_EQ(s.ok, Rect(300, 240, 413, 278));  // edges 200..275, 160..185 times 1.5, rounded
    EXPECT_EQ(s.edit, Rect(6, 6, 156, 38));
    EXPECT_EQ(s.shape, Rect(150, 30, 195, 75));
    EXPECT_EQ(s.formFont, -18);
    EXPECT_EQ(s.labelFont, -18);  // a font of its own, scaled by itself
    EXPECT_EQ(s.editFont, -18);   // the parent's font, passed on
    EXPECT_EQ(form->Edit1->Font()->PixelsPerInch(), 144);
    EXPECT_TRUE(form->Edit1->ParentFont());
    // The windows follow the fields.
    RECT r;
    GetWindowRect(form->OkBtn->WindowHandle(), &r);
    EXPECT_EQ(r.right - r.left, 113);
}

TEST_F(DpiTest, DpiChangeRescalesAndComesBackExactly) {
    form = new TTestForm(nullptr);
    const Snapshot before = Take();
    SendDpiChange(144);
    EXPECT_EQ(form->CurrentDpi(), 144);
    const Snapshot up = Take();
    EXPECT_EQ(up.clientW, 450);
    EXPECT_EQ(up.clientH, 300);
    EXPECT_EQ(up.ok, Rect(300, 240, 413, 278));
    EXPECT_EQ(up.formFont, -18);
    SendDpiChange(96);
    const Snapshot back = Take();
    EXPECT_EQ(back.clientW, before.clientW);
    EXPECT_EQ(back.clientH, before.clientH);
    EXPECT_EQ(back.ok, before.ok);
    EXPECT_EQ(back.edit, before.edit);
    EXPECT_EQ(back.shape, before.shape);
    EXPECT_EQ(back.formFont, before.formFont);
    EXPECT_EQ(back.labelFont, before.labelFont);
}

// Asked for its size at another DPI before a move, the form answers the frame at that
// DPI around the client area the change will give it, scaled or not.
TEST(DpiScaledSize, AnswerIsTheFrameAroundTheClientAreaToCome) {
    for (bool scaled : {true, false}) {
        SCOPED_TRACE(scaled);
        TForm f(nullptr);
        f.SetScaled(scaled);
        f.SetBorderStyle(bsSizeable);
        f.SetClientWidth(300);
        f.SetClientHeight(200);
        const HWND h = f.Handle();
        SIZE asked{0, 0};
        EXPECT_TRUE(SendMessageW(h, WM_GETDPISCALEDSIZE, 144, reinterpret_cast<LPARAM>(&asked)));
        const int w = scaled ? 450 : 300, hgt = scaled ? 300 : 200;
        RECT frame{0, 0, w, hgt};
        vcldpi::AdjustWindowRect(frame, static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)), false,
                                 static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)), 144);
        EXPECT_EQ(asked.cx, frame.right - frame.left);
        EXPECT_EQ(asked.cy, frame.bottom - frame.top);

        RECT r;
        GetWindowRect(h, &r);
        RECT suggested{r.left, r.top, r.left + asked.cx, r.top + asked.cy};
        SendMessageW(h, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(f.ClientWidth(), w);
        EXPECT_EQ(f.ClientHeight(), hgt);
    }
}

TEST_F(DpiTest, UnscaledFormKeepsItsPixels) {
    std::string text = kTestFormText;
    text.replace(text.find("  KeyPreview"), 0, "  Scaled = False\n");
    form = new TTestForm(nullptr, text);
    const Snapshot before = Take();
    SendDpiChange(144);
    const Snapshot after = Take();
    EXPECT_EQ(after.clientW, before.clientW);
    EXPECT_EQ(after.clientH, before.clientH);
    EXPECT_EQ(after.ok, before.ok);
    EXPECT_EQ(after.formFont, before.formFont);
}

// A form designed at another DPI is scaled to the monitor's when it is read (the test
// screen is at 96 DPI), unless it is not Scaled.
TEST_F(DpiTest, FormsDesignedAtAnotherDpiAreScaledWhenRead) {
    struct Case {
        const char* scaled;
        int clientW, okLeft, font;
    };
    const Case cases[] = {{"True", 240, 160, -10}, {"False", 300, 200, -12}};
    for (const Case& c : cases) {
        std::string text = kTestFormText;
        text.replace(text.find("PixelsPerInch = 96"), 18, "PixelsPerInch = 120");
        text.replace(text.find("  KeyPreview"), 0, std::string("  Scaled = ") + c.scaled + "\n");
        delete form;
        form = new TTestForm(nullptr, text);
        EXPECT_EQ(form->ClientWidth(), c.clientW) << c.scaled;
        EXPECT_EQ(form->OkBtn->Left(), c.okLeft) << c.scaled;
        EXPECT_EQ(form->Font()->Height(), c.font) << c.scaled;
        RECT cr;
        GetClientRect(form->WindowHandle(), &cr);
        EXPECT_EQ(cr.right, c.clientW) << c.scaled;
    }
}
