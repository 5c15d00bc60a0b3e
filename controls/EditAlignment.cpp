#include "EditAlignment.h"

#include "GdiObjects.h"

namespace Editalignment {

LONG AlignStyle(LONG style, TAlignment alignment) {
    style &= ~0x3;
    if (alignment == taCenter) style |= ES_CENTER;
    else if (alignment == taRightJustify) style |= ES_RIGHT;
    return style;
}

UnicodeString FrameText(const UnicodeString& text, wchar_t passwordChar) {
    if (!passwordChar) return text;
    return UnicodeString(std::wstring(static_cast<size_t>(text.Length()), passwordChar));
}

void Register() { RegisterComponents(L"QVRN", {&TEditAlignment::StaticClassInfo()}); }

}  // namespace Editalignment

const TClassInfo& TEditAlignment::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TEditAlignment, TEdit>(
        L"TEditAlignment",
        {
            EnumProp(L"Alignment", &TEditAlignment::Alignment, &TEditAlignment::SetAlignment, AlignmentIdents,
                     std::optional(taLeftJustify)),
            IntProp(L"BorderColor", &TEditAlignment::BorderColor, &TEditAlignment::SetBorderColor, clGray,
                    &ColorIdents),
        });
    return info;
}

TEditAlignment::TEditAlignment(TComponent* owner) : TEdit(owner) {}

TEditAlignment::~TEditAlignment() = default;

void TEditAlignment::CreateParams(TCreateParams& params) {
    inherited::CreateParams(params);
    params.Style = Editalignment::AlignStyle(params.Style, alignment_);
}

void TEditAlignment::SetAlignment(TAlignment v) {
    alignment_ = v;
    if (!HandleAllocated()) return;  // CreateParams applies it
    // An edit window reads its alignment only when it is made: the style alone would
    // change nothing on screen, so the window is made again with it.
    const std::weak_ptr<void> alive = Alive();
    RecreateWnd();
    if (alive.expired()) return;  // freed by a handler run meanwhile
    Refresh();
}

void TEditAlignment::SetBorderColor(TColor v) {
    borderColor_ = v;
    Refresh();
}

void TEditAlignment::Invalidate() {
    if (HandleAllocated()) RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void TEditAlignment::Dispatch(TMessage& message) {
    if (message.Msg == WM_NCPAINT) return WMNCPaint(message);
    inherited::Dispatch(message);
}

void TEditAlignment::WMNCPaint(TMessage& message) {
    message.Result = 0;
    if (!HandleAllocated()) return;
    TWindowDC dc(WindowHandle(), true);
    if (dc) DrawFrame(dc);
}

void TEditAlignment::DrawFrame(HDC dc) {
    // The whole window, left and top edges included, whatever the frame's width.
    RECT window;
    GetWindowRect(WindowHandle(), &window);
    RECT all{0, 0, window.right - window.left, window.bottom - window.top};
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(Color())));
    ::FillRect(dc, &all, brush);
    DrawBorder();
}

void TEditAlignment::DrawBorder() {
    TWindowDC dc(WindowHandle(), true);
    if (!dc) return;
    // Declared after the context, so it lets go of it (deselecting its objects) first.
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Pen()->SetStyle(psSolid);
    if (BorderStyle() == bsSingle) {
        canvas.Pen()->SetColor(borderColor_);
        canvas.Brush()->SetStyle(bsClear);
    } else {
        canvas.Pen()->SetColor(Color());
        canvas.Brush()->SetColor(Color());
        canvas.Brush()->SetStyle(bsSolid);
    }
    canvas.Rectangle(0, 0, Width(), Height());
    canvas.Font()->SetColor(Font()->Color());
    RECT client;
    GetClientRect(WindowHandle(), &client);
    canvas.TextRect(Rect(0, 0, client.right, client.bottom), 3, 3,
                    Editalignment::FrameText(Text(), PasswordChar()));
}
