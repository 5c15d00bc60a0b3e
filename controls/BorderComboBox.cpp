/*
 * Paints a flat combo box. PaintWindow binds a member canvas to the paint DC and draws a framed
 * interior in Color. It then draws either a keyed Bitmap or a chevron at the right, and finally
 * the text. The namespace helpers compute those positions and are shared with TBorderEdit2.
 * Dispatch repaints a list-only combo box after a selection change, because the system draws the
 * chosen item straight into the window.
 */
#include "BorderComboBox.h"


namespace Bordercombobox {

// Right-aligned and vertically centred: a 16 x 16 bitmap in a 120 x 24 client with margin 3 lands
// at 101,4 to 117,20. y is centred on the height alone, which fits a client rectangle whose Top is
// 0.
TRect BitmapDest(const TRect& client, int w, int h, int rightMargin) {
    const int x = client.Right - rightMargin - w;
    const int y = (client.Bottom - client.Top - h) / 2;
    return Rect(x, y, x + w, y + h);
}

// A V shape from 16 to 6 pixels in from the right edge, 3 pixels above and below the middle: for a
// 120 x 24 client it runs 104,9 to 109,15 to 114,9.
std::array<TPoint, 3> Chevron(const TRect& client) {
    const int m = client.Bottom / 2;
    return {TPoint{client.Right - 16, m - 3}, TPoint{client.Right - 11, m + 3}, TPoint{client.Right - 6, m - 3}};
}

TColor TransparentColor(TBitmap* bitmap) {
    // Read through the bitmap's own format: 1, 8, 24 and 32 bits and device bitmaps alike.
    return HasPicture(bitmap) ? bitmap->PixelColor(0, bitmap->Height() - 1) : clNone;
}

bool HasPicture(const TBitmap* bitmap) { return bitmap && bitmap->Width() >= 1 && bitmap->Height() >= 1; }

// Needs a bitmap with a picture, so callers test HasPicture first; BrushCopy takes its pixels from
// the local copy rather than from the caller's bitmap.
void DrawKeyedBitmap(TCanvas* canvas, const TRect& client, TBitmap* bitmap, int rightMargin) {
    const int w = bitmap->Width(), h = bitmap->Height();
    TBitmap copy;
    copy.Assign(*bitmap);
    canvas->BrushCopy(BitmapDest(client, w, h, rightMargin), &copy, Rect(0, 0, w - 1, h - 1),
                      TransparentColor(&copy));
}

void Register() { RegisterComponents(L"QVRN", {&TBorderComboBox::StaticClassInfo()}); }

}  // namespace Bordercombobox

const TClassInfo& TBorderComboBox::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBorderComboBox, TComboBox>(
        L"TBorderComboBox",
        {
            IntProp(L"BorderColor", &TBorderComboBox::BorderColor, &TBorderComboBox::SetBorderColor, clGray,
                    &ColorIdents),
            ObjectProp(L"Bitmap", &TBorderComboBox::Bitmap),
            Publish(L"DoubleBuffered"),
            Publish(L"ParentDoubleBuffered"),
        });
    return info;
}

TBorderComboBox::TBorderComboBox(TComponent* owner)
    : TComboBox(owner), bitmap_(std::make_unique<TBitmap>()), canvas_(std::make_unique<TCanvas>()) {}

TBorderComboBox::~TBorderComboBox() = default;

void TBorderComboBox::SetBorderColor(TColor v) {
    borderColor_ = v;
    Invalidate();
}

void TBorderComboBox::SetBitmap(TBitmap* v) {
    AssignOrClear(*bitmap_, v);
    Invalidate();
}

void TBorderComboBox::Dispatch(TMessage& message) {
    const THandlerGuard guard(this);  // OnChange may free this control
    inherited::Dispatch(message);
    // Only the list-only style gets this extra repaint, and never after the control has been
    // freed.
    if (!guard.Alive() || Style() != csDropDownList) return;
    // A list-only combo box draws the chosen item (highlighted while focused) straight
    // into its window when the selection changes, outside any paint and over the flat
    // face: the face is painted again once the system is done.
    const bool selectionChanged = message.Msg == CB_SETCURSEL || message.Msg == CB_SELECTSTRING ||
                                  (message.Msg == CN_COMMAND && HIWORD(message.WParam) == CBN_SELCHANGE);
    if (selectionChanged) Invalidate();
}

void TBorderComboBox::PaintWindow(HDC dc) {
    RECT rc;
    GetClientRect(Handle(), &rc);
    const TRect r = Rect(rc.left, rc.top, rc.right, rc.bottom);
    TCanvas* c = canvas_.get();
    const TCanvasBinding bound(c, dc);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(borderColor_);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    // One Rectangle both fills the interior with Color and frames it in borderColor_.
    c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    if (Bordercombobox::HasPicture(bitmap_.get())) {
        Bordercombobox::DrawKeyedBitmap(c, r, bitmap_.get(), 3);
    } else {
        const auto p = Bordercombobox::Chevron(r);
        // The chevron is drawn with a two-pixel pen, which is set back to one afterwards.
        c->Pen()->SetWidth(2);
        c->MoveTo(p[0].X, p[0].Y);
        c->LineTo(p[1].X, p[1].Y);
        c->LineTo(p[2].X, p[2].Y);
    }
    c->Pen()->SetWidth(1);
    c->Font()->Assign(*Font());
    c->Brush()->SetStyle(bsClear);
    // The text sits 4 pixels in from the top-left, clipped to the client rectangle, over a clear
    // brush.
    c->TextRect(r, 4, 4, Text());
}
