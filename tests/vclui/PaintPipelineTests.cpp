// One paint path for system classes and the library's own: PaintWindow on top of what
// the system class draws, windowless children after it, optionally through a buffer.
#include "TestForm.h"

using namespace uikit;

namespace {

// Draws a red mark over what the system class drew, and notes the context it got.
template <class Base>
class TMarked : public Base {
public:
    using Base::Base;
    std::vector<DWORD> ContextKinds;

protected:
    void PaintWindow(HDC dc) override {
        ContextKinds.push_back(GetObjectType(dc));
        Base::PaintWindow(dc);
        RECT mark{2, 2, 8, 8};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &mark, red);
        DeleteObject(red);
    }
};

struct PaintPipelineTest : ShownFormTest {
    static void Repaint(HWND w) {
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
};

TEST_F(PaintPipelineTest, SystemEditDrawsItselfThenTheOverrideBufferedOrNot) {
    for (bool buffered : {false, true}) {
        auto* edit = new TMarked<TTestEdit>(form);
        edit->SetBounds(165, 70, 120, 24);  // clear of the other children
        edit->SetParent(form);
        edit->SetDoubleBuffered(buffered);
        const HWND w = edit->WindowHandle();
        edit->ContextKinds.clear();
        Repaint(w);
        ASSERT_FALSE(edit->ContextKinds.empty()) << buffered;
        EXPECT_EQ(edit->ContextKinds.back(), buffered ? DWORD(OBJ_MEMDC) : DWORD(OBJ_DC)) << buffered;
        EXPECT_EQ(WindowPixel(w, 4, 4), RGB(255, 0, 0)) << buffered;      // the override's mark
        EXPECT_EQ(WindowPixel(w, 60, 8), GetSysColor(COLOR_WINDOW)) << buffered;  // the edit's own face

        // Printed into a memory context: the same picture.
        EXPECT_EQ(PrintedPixel(w, 4, 4), RGB(255, 0, 0)) << buffered;
        EXPECT_EQ(PrintedPixel(w, 60, 8), GetSysColor(COLOR_WINDOW)) << buffered;
        delete edit;
    }
}

TEST_F(PaintPipelineTest, WindowlessChildrenPaintOverASystemClassInTheBufferToo) {
    auto* group = new TMarked<TTestGroup>(form);
    group->SetBounds(165, 97, 130, 58);
    group->SetParent(form);
    group->SetDoubleBuffered(true);
    auto* dot = new TTestShape(form);  // red by default; make it blue to tell it apart
    dot->SetColor(clBlue);
    dot->SetBounds(40, 30, 10, 10);
    dot->SetParent(group);
    const HWND w = group->WindowHandle();
    Repaint(w);
    EXPECT_EQ(WindowPixel(w, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(WindowPixel(w, 45, 35), RGB(0, 0, 255));
    EXPECT_EQ(PrintedPixel(w, 45, 35), RGB(0, 0, 255));
    EXPECT_EQ(group->ContextKinds.back(), DWORD(OBJ_MEMDC));
}

TEST_F(PaintPipelineTest, BufferedOwnClassKeepsItsBackgroundAndChildWindows) {
    form->Panel1->SetDoubleBuffered(true);
    form->Panel1->SetColor(clLime);
    form->Edit1->SetText(L"");
    Repaint(form->Panel1->WindowHandle());
    UpdateWindow(form->Edit1->WindowHandle());
    EXPECT_EQ(WindowPixel(form->Panel1->WindowHandle(), 140, 90), RGB(0, 255, 0));
    // The child edit's place was not painted over by the copy.
    EXPECT_EQ(WindowPixel(form->Edit1->WindowHandle(), 50, 8), GetSysColor(COLOR_WINDOW));
}

TEST_F(PaintPipelineTest, BackgroundIsTheBrushWhichFollowsColor) {
    const HWND w = form->Panel1->WindowHandle();
    form->Panel1->SetColor(clLime);
    EXPECT_EQ(form->Panel1->Brush()->Color(), clLime);
    EXPECT_EQ(PrintedPixel(w, 140, 90), RGB(0, 255, 0));
    form->Panel1->Brush()->SetColor(clRed);  // the brush itself, until Color changes
    EXPECT_EQ(PrintedPixel(w, 140, 90), RGB(255, 0, 0));
    form->Panel1->SetColor(clBlue);
    EXPECT_EQ(PrintedPixel(w, 140, 90), RGB(0, 0, 255));
    // An edit's WM_CTLCOLOREDIT answer is the same brush.
    form->Edit1->SetColor(clYellow);
    EXPECT_EQ(PrintedPixel(form->Edit1->WindowHandle(), 50, 8), RGB(255, 255, 0));
}

TEST_F(PaintPipelineTest, DoubleBufferedFollowsTheParentUntilSetItself) {
    auto* edit = new TTestEdit(form);
    edit->SetParent(form->Panel1);
    EXPECT_TRUE(edit->ParentDoubleBuffered());
    EXPECT_FALSE(edit->DoubleBuffered());
    form->Panel1->SetDoubleBuffered(true);
    EXPECT_TRUE(edit->DoubleBuffered());
    edit->SetDoubleBuffered(false);
    EXPECT_FALSE(edit->ParentDoubleBuffered());
    EXPECT_FALSE(edit->DoubleBuffered());
}

}  // namespace
