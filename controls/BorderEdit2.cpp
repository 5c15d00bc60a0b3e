/*
 * Paints a combo box as a flat edit field. PaintWindow fills the client area in Color and shows
 * the search bitmap, through the shared keyed drawing, only when ShowsIcon allows it. The frame in
 * BorderColor is drawn last.
 */
#include "BorderEdit2.h"

#include "BorderComboBox.h"

namespace Borderedit2 {

// Focus or any text hides the icon: with DispSrchIcon true and a loaded bitmap, the text "a" still
// gives false.
bool ShowsIcon(bool dispSrchIcon, const TBitmap* bitmap, bool focused, const UnicodeString& text) {
    return dispSrchIcon && Bordercombobox::HasPicture(bitmap) && !focused && text.IsEmpty();
}

void Register() { RegisterComponents(L"QVRN", {&TBorderEdit2::StaticClassInfo()}); }

}  // namespace Borderedit2

const TClassInfo& TBorderEdit2::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBorderEdit2, TComboBox>(
        L"TBorderEdit2",
        {
            IntProp(L"BorderColor", &TBorderEdit2::BorderColor, &TBorderEdit2::SetBorderColor, clGray, &ColorIdents),
            BoolProp(L"DispSrchIcon", &TBorderEdit2::DispSrchIcon, &TBorderEdit2::SetDispSrchIcon, false),
            ObjectProp(L"Bitmap", &TBorderEdit2::Bitmap),
            // A new control buffers itself, which ends ParentDoubleBuffered: a stored True
            // must be written to come back.
            Publish(L"ParentDoubleBuffered", false),
        });
    return info;
}

TBorderEdit2::TBorderEdit2(TComponent* owner)
    : TComboBox(owner), bitmap_(std::make_unique<TBitmap>()), canvas_(std::make_unique<TCanvas>()) {
    // Double buffering is on from the start, which is why ParentDoubleBuffered is published with a
    // false default.
    SetDoubleBuffered(true);
}

TBorderEdit2::~TBorderEdit2() = default;

void TBorderEdit2::SetBorderColor(TColor v) {
    borderColor_ = v;
    Invalidate();
}

void TBorderEdit2::SetDispSrchIcon(bool v) {
    dispSrchIcon_ = v;
    Invalidate();
}

void TBorderEdit2::SetBitmap(TBitmap* v) {
    AssignOrClear(*bitmap_, v);
    Invalidate();
}

void TBorderEdit2::PaintWindow(HDC dc) {
    RECT rc;
    GetClientRect(Handle(), &rc);
    const TRect r = Rect(rc.left, rc.top, rc.right, rc.bottom);
    TCanvas* c = canvas_.get();
    const TCanvasBinding bound(c, dc);
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    // This first Rectangle serves to fill the interior with Color; the outline is drawn again
    // below.
    c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
    if (Borderedit2::ShowsIcon(dispSrchIcon_, bitmap_.get(), Focused(), Text()))
        Bordercombobox::DrawKeyedBitmap(c, r, bitmap_.get(), 1);
    // The frame goes on last, in borderColor_ with a clear brush, so only the outline is added
    // over the fill and the icon.
    c->Pen()->SetColor(borderColor_);
    c->Pen()->SetStyle(psSolid);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}
