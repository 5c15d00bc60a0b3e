/*
 * Tests how a shown form and its controls handle colour requests, inherited colour and font,
 * windowless children, reflected messages, window re-creation, alignment and custom painting; each
 * case works on the form that ShownFormTest shows and its controls. Colour tests imitate a system
 * control by sending WM_CTLCOLOR* to the parent window and check that the parent passes the
 * request on to the child label, whose ColorRequests counter records it. Paint tests read pixels
 * back either from the live window or from a printed copy, and use the Paints counters to show
 * which control did the drawing. The last two tests need no fixture: one uses a bare utility
 * window, the other builds a form from form-file text.
 */
#include "TestForm.h"

using namespace uikit;

namespace {

// Adds nothing to ShownFormTest; the name only groups these tests.
struct PaintTest : ShownFormTest {};

// Asks the control for its colours as a system control does while painting.
HBRUSH AskColour(TWinControl* control, UINT msg, COLORREF& text, COLORREF& back) {
    // The colour request goes to the child's parent, as a real system control would send it, with
    // the DC in wParam and the child's handle in lParam. The returned brush is handed back
    // unchanged and is not deleted here.
    HDC dc = GetDC(control->WindowHandle());
    // Sentinel colours: if the handler never touched the DC, text and back come back as these
    // values and the expectations fail.
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(control->WindowHandle()), msg,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(control->WindowHandle())));
    text = GetTextColor(dc);
    back = GetBkColor(dc);
    ReleaseDC(control->WindowHandle(), dc);
    return brush;
}

// A zero-initialised LOGBRUSH means a failed GetObjectW reads as black, RGB(0,0,0), rather than as
// garbage.
COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH lb{};
    GetObjectW(brush, sizeof(lb), &lb);
    return lb.lbColor;
}

}  // namespace

TEST_F(PaintTest, ControlColourRequestsAreReflectedToTheChild) {
    // Label1 stands on the form, Label2 on a system group box: both parents reflect.
    struct Case {
        TTestLabel* label;
        COLORREF back, text;
    };
    // The expected colours are whatever each label is set to in the shown form; Label2's text has
    // no colour of its own and comes back as the system window text.
    const Case cases[] = {{form->Label1, RGB(255, 255, 0), RGB(255, 0, 0)},
                          {form->Label2, RGB(0, 255, 255), GetSysColor(COLOR_WINDOWTEXT)}};
    for (const Case& c : cases) {
        // The counter must rise by exactly one, so the request reached the label once, neither
        // lost nor handled twice.
        const int before = c.label->ColorRequests;
        COLORREF text, back;
        HBRUSH brush = AskColour(c.label, WM_CTLCOLORSTATIC, text, back);
        EXPECT_EQ(c.label->ColorRequests, before + 1) << c.label->Name().ToUtf8();
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(BrushColour(brush), c.back);
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(PaintTest, RealPaintingAsksThroughTheParent) {
    const int before = form->Label2->ColorRequests;
    // RDW_UPDATENOW paints before RedrawWindow returns, so the counter can be read at once; the
    // check allows more than one request, because erase and paint may each ask.
    RedrawWindow(form->Label2->WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_GT(form->Label2->ColorRequests, before);
}

TEST_F(PaintTest, ColourChangesAreSeenAtTheNextRequest) {
    form->Label1->SetColor(clGreen);
    COLORREF text, back;
    HBRUSH brush = AskColour(form->Label1, WM_CTLCOLORSTATIC, text, back);
    // clGreen is RGB(0,128,0); getting it back shows the brush is made from the colour set just
    // now, not one cached from an earlier request.
    EXPECT_EQ(BrushColour(brush), RGB(0, 128, 0));
}

TEST_F(PaintTest, ParentColourAndFontReachTheChildren) {
    auto* inner = new TTestLabel(form);
    // ParentColor is set before SetParent, so the label takes Panel1's colour, white here, at the
    // moment it is placed.
    inner->SetParentColor(true);
    inner->SetParent(form->Panel1);
    EXPECT_EQ(inner->Color(), clWhite);
    form->Panel1->SetColor(clSilver);
    EXPECT_EQ(inner->Color(), clSilver);
    EXPECT_TRUE(inner->ParentColor());

    // ParentFont is on without being set, so the new label already shows the form's Tahoma.
    EXPECT_TRUE(inner->ParentFont());
    EXPECT_EQ(inner->Font()->Name(), L"Tahoma");
    // A negative height is the character height in pixels; the change must pass from the form to
    // Panel1 and from there to inner.
    form->Font()->SetHeight(-20);
    EXPECT_EQ(form->Panel1->Font()->Height(), -20);
    EXPECT_EQ(inner->Font()->Height(), -20);
    // The window got the new font too.
    LOGFONTW lf{};
    // WM_GETFONT returns the HFONT the window really uses, so this checks that the window handle
    // got the new font, not only the TFont object.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(inner->WindowHandle(), WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, -20);
    // A font of its own ends the inheritance.
    inner->Font()->SetName(L"Arial");
    EXPECT_FALSE(inner->ParentFont());
    form->Font()->SetHeight(-11);
    EXPECT_EQ(inner->Font()->Height(), -20);
}

TEST_F(PaintTest, WindowlessControlsArePaintedOnTheirParent) {
    // On the form (our own window class) and on a system group box.
    EXPECT_EQ(PrintedPixel(form->WindowHandle(), 180, 50), RGB(255, 0, 0));
    EXPECT_EQ(PrintedPixel(form->WindowHandle(), 165, 50), GetSysColor(COLOR_BTNFACE));
    // The rise in Shape2's paint count shows the red came from Shape2 painting into the group box,
    // not from pixels left over.
    const int before = form->Shape2->Paints;
    EXPECT_EQ(PrintedPixel(form->Group1->WindowHandle(), 115, 35), RGB(255, 0, 0));
    EXPECT_GT(form->Shape2->Paints, before);
}

TEST_F(PaintTest, WindowlessControlOnASystemParentPaintsAfterIt) {
    const int before = form->Shape2->Paints;
    // Erasing and painting the system group box for real: if the shape drew before the box's own
    // painting, the box would cover it and the red pixel would be gone.
    InvalidateRect(form->Group1->WindowHandle(), nullptr, TRUE);
    UpdateWindow(form->Group1->WindowHandle());
    EXPECT_GT(form->Shape2->Paints, before);
    HDC dc = GetDC(form->Group1->WindowHandle());
    EXPECT_EQ(GetPixel(dc, 115, 35), RGB(255, 0, 0));
    ReleaseDC(form->Group1->WindowHandle(), dc);
}

TEST_F(PaintTest, InvalidateOfAWindowlessControlMarksItsAreaOnTheParent) {
    // Flushes any pending painting first, so the update region is empty and the next GetUpdateRect
    // sees only what Invalidate adds.
    UpdateWindow(form->WindowHandle());
    RECT r;
    EXPECT_FALSE(GetUpdateRect(form->WindowHandle(), &r, FALSE));
    form->Shape1->Invalidate();
    ASSERT_TRUE(GetUpdateRect(form->WindowHandle(), &r, FALSE));
    // The dirty area is exactly the shape's bounds in form client coordinates, 170,40 to 190,60,
    // not the whole form.
    EXPECT_EQ(r.left, 170);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 190);
    EXPECT_EQ(r.bottom, 60);
    const int before = form->Shape1->Paints;
    UpdateWindow(form->WindowHandle());
    // One UpdateWindow paints the shape exactly once.
    EXPECT_EQ(form->Shape1->Paints, before + 1);
}

TEST_F(PaintTest, HiddenWindowlessControlIsNotPainted) {
    form->Shape1->SetVisible(false);
    EXPECT_EQ(PrintedPixel(form->WindowHandle(), 180, 50), GetSysColor(COLOR_BTNFACE));
}

TEST_F(PaintTest, OwnWindowsFillTheirBackgroundWithColor) {
    // Panel1's colour in the shown form is white, and its own window class fills the background
    // with it.
    EXPECT_EQ(PrintedPixel(form->Panel1->WindowHandle(), 140, 90), RGB(255, 255, 255));
}

TEST_F(PaintTest, CommandsAndNotificationsAreReflectedToTheChild) {
    struct Spy : TTestLabel {
        using TTestLabel::TTestLabel;
        std::vector<UINT> seen;
        // Every message routed to the label passes through here; only the reflected command and
        // notify codes are recorded, and all of them still go on to the base class.
        void Dispatch(TMessage& m) override {
            if (m.Msg == CN_COMMAND || m.Msg == CN_NOTIFY) seen.push_back(m.Msg);
            TTestLabel::Dispatch(m);
        }
    };
    auto* spy = new Spy(form);
    spy->SetParent(form->Group1);  // a system parent reflects as well
    spy->SetBounds(10, 40, 50, 16);
    // The control id and window handle put into the messages below exist only once the handle is
    // allocated.
    ASSERT_TRUE(spy->HandleAllocated());
    // WM_COMMAND goes to the group box with the child's id and handle; the child must then see it
    // as CN_COMMAND, and WM_NOTIFY as CN_NOTIFY, in the order they were sent.
    SendMessageW(form->Group1->WindowHandle(), WM_COMMAND, MAKEWPARAM(spy->ControlId(), STN_CLICKED),
                 reinterpret_cast<LPARAM>(spy->WindowHandle()));
    NMHDR hdr{spy->WindowHandle(), static_cast<UINT_PTR>(spy->ControlId()), NM_CLICK};
    SendMessageW(form->Group1->WindowHandle(), WM_NOTIFY, spy->ControlId(), reinterpret_cast<LPARAM>(&hdr));
    EXPECT_EQ(spy->seen, (std::vector<UINT>{CN_COMMAND, CN_NOTIFY}));
}

TEST_F(PaintTest, PerformOutsideTheWindowProcedureReachesTheSystemControl) {
    const std::wstring text = L"set by Perform";
    // The std::wstring owns the buffer for the whole synchronous call; the length check expects
    // 14, the character count of "set by Perform".
    form->Label1->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    EXPECT_EQ(form->Label1->Text(), L"set by Perform");
    EXPECT_EQ(form->Label1->Perform(WM_GETTEXTLENGTH), static_cast<LRESULT>(text.size()));
}

TEST_F(PaintTest, RecreatedWindowKeepsTextAndTabPlace) {
    form->Edit1->SetText(L"kept");
    // A second edit on Panel1 after Edit1 means the re-created Edit1 must be put back in front of
    // it rather than added at the end of the child order.
    auto* second = new TTestEdit(form);
    second->SetParent(form->Panel1);
    const HWND old = form->Edit1->WindowHandle();
    form->Edit1->RecreateWnd();
    EXPECT_NE(form->Edit1->WindowHandle(), old);
    EXPECT_EQ(form->Edit1->Text(), L"kept");
    EXPECT_EQ(ChildWindows(form->Panel1->WindowHandle()).front(), form->Edit1->WindowHandle());
    // The handle-to-object map must point the new handle at Edit1 and forget the destroyed one.
    EXPECT_EQ(TWinControl::FromHandle(form->Edit1->WindowHandle()), form->Edit1);
    EXPECT_EQ(TWinControl::FromHandle(old), nullptr);
}

TEST_F(PaintTest, AlignedChildrenFillTheParent) {
    auto* top = new TTestPanel(form);
    top->SetBounds(0, 0, 10, 30);
    // alTop keeps the height of 30 and stretches the width to the client width; alClient takes
    // what is left, from y=30 down to the client bottom.
    top->SetAlign(alTop);
    auto* rest = new TTestPanel(form);
    rest->SetAlign(alClient);
    top->SetParent(form->Panel1);
    rest->SetParent(form->Panel1);
    const TRect client = form->Panel1->ClientRect();
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, client.Right, 30));
    EXPECT_EQ(rest->BoundsRect(), Rect(0, 30, client.Right, client.Bottom));
    form->Panel1->SetBounds(8, 8, 200, 100);
    // Resizing the parent to 200x100 re-runs alignment, so the client-aligned panel follows the
    // new client width.
    EXPECT_EQ(rest->Width(), form->Panel1->ClientWidth());
}

namespace {
// Paints a 10x10 blue square at 2..12 and counts its paint calls.
class TBlueBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Paints = 0;
    void Paint() override {
        ++Paints;
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(Rect(2, 2, 12, 12));
    }
};
}  // namespace

TEST_F(PaintTest, CustomControlsPaintOnTheirCanvasBufferedOrNot) {
    for (bool buffered : {false, true}) {
        auto* box = new TBlueBox(form);
        box->SetDoubleBuffered(buffered);
        box->SetColor(clWhite);
        box->SetBounds(200, 100, 40, 40);
        box->SetParent(form);
        auto* dot = new TTestShape(form);  // a windowless child on top of the painting
        dot->SetBounds(20, 20, 5, 5);
        dot->SetParent(box);
        // Forces a synchronous paint each pass. Pixel (5,5) is in the blue square, (30,30) shows
        // the white Color background, and (22,22) lies in the shape at 20..25, which must be drawn
        // on top, both with the buffer and without.
        InvalidateRect(box->WindowHandle(), nullptr, TRUE);
        UpdateWindow(box->WindowHandle());
        EXPECT_GE(box->Paints, 1) << buffered;
        HDC dc = GetDC(box->WindowHandle());
        EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255)) << buffered;
        EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 255, 255)) << buffered;
        EXPECT_EQ(GetPixel(dc, 22, 22), RGB(255, 0, 0)) << buffered;
        ReleaseDC(box->WindowHandle(), dc);
        // Destroying the box each pass keeps the first box from covering the second, which sits at
        // the same bounds.
        delete box;
    }
}

TEST(UtilityWindow, DeliversMessagesAndShowsExceptions) {
    ErrorBoxSpy spy;
    std::vector<UINT> seen;
    // Messages below WM_APP return false and fall back to default handling. Handled ones set
    // Result to 7, which SendMessageW returns. The exception thrown for WM_APP+2 must not escape
    // SendMessageW; it is shown through the error box, which the spy records.
    HWND w = AllocateHWnd([&](TMessage& m) {
        if (m.Msg < WM_APP) return false;
        seen.push_back(m.Msg);
        if (m.Msg == WM_APP + 2) throw Exception(L"tick failed");
        m.Result = 7;
        return true;
    });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, WM_APP + 1, 0, 0), 7);
    SendMessageW(w, WM_APP + 2, 0, 0);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    ASSERT_EQ(spy.Shown.size(), 1u);
    EXPECT_EQ(spy.Shown[0].first, L"tick failed");
    // After DeallocateHWnd the handle no longer names a window.
    DeallocateHWnd(w);
    EXPECT_FALSE(IsWindow(w));
}

TEST(FormAlign, ClientAlignedChildFillsTheFormFromTheStart) {
    // The panel states 10x10, but alClient must size it to the form's 280x150 client area as soon
    // as the form is built.
    const char* text = R"(object TestForm: TTestForm
  ClientWidth = 280
  ClientHeight = 150
  object Panel1: TTestPanel
    Left = 0
    Top = 0
    Width = 10
    Height = 10
    Align = alClient
  end
end
)";
    TTestForm form(nullptr, text, true, TTestForm::Unnamed);
    auto* panel = static_cast<TTestPanel*>(form.FindComponent(L"Panel1"));
    ASSERT_NE(panel, nullptr);
    RECT r;
    // GetWindowRect is in screen coordinates, but only the differences are used, so the check is
    // the panel's outer size.
    GetWindowRect(panel->WindowHandle(), &r);
    EXPECT_EQ(r.right - r.left, 280);
    EXPECT_EQ(r.bottom - r.top, 150);
    // Changing the client width later re-aligns the panel to 300.
    form.SetClientWidth(300);
    EXPECT_EQ(panel->Width(), 300);
}
