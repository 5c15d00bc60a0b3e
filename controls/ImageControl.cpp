/*
 * Places and paints a picture inside a control. PlacePicture turns the control size, the picture
 * size, the zoom and the Proportional and Center switches into a rectangle plus a choice between
 * drawing and stretching. Paint and EraseBackground both call it, so they agree on where the
 * picture lands. The picture object is made on demand by the loaders, by the form reader through
 * StreamedPicture, or by SetPicture, and Clear or any failed load destroys it again. LoadFromFile
 * and SetGraphic go through TakePicture, which turns exceptions into a false result plus a
 * LastError message, and every setter repaints the control.
 */
#include "ImageControl.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

namespace Imagecontrol {

namespace {

// A size computed in 64 bits, kept inside what a rectangle edge can hold.
int32_t ClipToRect(int64_t v) {
    // Negative sums become 0 and anything past INT32_MAX becomes INT32_MAX, so a huge zoom never
    // wraps into a negative edge.
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

// Centred offset when the picture is smaller than the room, else 0.
int32_t Offset(bool center, int room, int32_t size) {
    // Computed in 64 bits so that int minus int32 cannot overflow. Example: room 100, size 40
    // gives spare 60 and an offset of 30; a picture as large as the room or larger gets 0, so it
    // is pinned to the top-left.
    const int64_t spare = static_cast<int64_t>(room) - size;
    return center && spare > 0 ? static_cast<int32_t>(spare / 2) : 0;
}

}  // namespace

// Two paths lead to a result. The natural size is kept at zoom 100 unless Proportional is set, the
// picture is larger than the control on either side, and both picture sides are positive.
// Otherwise the picture is scaled and marked Stretch. Proportional only ever shrinks a picture,
// and any zoom other than 100 ignores Proportional altogether.
TPicturePlacement PlacePicture(int width, int height, int pw, int ph, int zoom, bool proportional, bool center) {
    TPicturePlacement p;
    const bool tooBig = width < pw || height < ph;
    // The pw > 0 and ph > 0 tests keep the proportional branch from dividing by zero below.
    if (zoom == 100 && !(proportional && tooBig && pw > 0 && ph > 0)) {
        const int32_t x = Offset(center, width, pw), y = Offset(center, height, ph);
        // Natural size: the rectangle is the picture's own size at the offset, with Stretch left
        // false.
        p.Rect = TRect{x, y, ClipToRect(int64_t{x} + pw), ClipToRect(int64_t{y} + ph)};
        return p;
    }
    int64_t nw, nh;
    if (zoom == 100) {
        // Shrink to the limiting side, keeping the aspect.
        if (int64_t{width} * ph < int64_t{height} * pw) {
            nw = width;
            nh = int64_t{width} * ph / pw;
        } else {
            nw = int64_t{height} * pw / ph;
            nh = height;
        }
    } else {
        // Zoom is a percentage. Example: 150 on a 40x20 picture gives 60x30. A zero or negative
        // zoom passed here clips to an empty rectangle at ClipToRect.
        nw = int64_t{pw} * zoom / 100;
        nh = int64_t{ph} * zoom / 100;
    }
    const int32_t w = ClipToRect(nw), h = ClipToRect(nh);
    const int32_t x = Offset(center, width, w), y = Offset(center, height, h);
    p.Stretch = true;
    p.Rect = TRect{x, y, ClipToRect(int64_t{x} + w), ClipToRect(int64_t{y} + h)};
    return p;
}

// Puts the control's class on the "QVRN" component page.
void Register() { RegisterComponents(L"QVRN", {&TImageControl::StaticClassInfo()}); }

}  // namespace Imagecontrol

const TClassInfo& TImageControl::StaticClassInfo() {
    // Built once, on first use, as a function-local static.
    static const TClassInfo info = [] {
        TPropInfo picture;
        picture.Name = L"Picture";
        picture.Kind = TTypeKind::Object;
        // Only a getter is described. It goes through StreamedPicture, so a form being read gets a
        // picture object to fill even before one exists.
        picture.ValueClass = &TPicture::StaticClassInfo;
        picture.Get = [](const TObject* o) {
            // The property getter receives a const object, while StreamedPicture may create the
            // picture, hence the const_cast.
            auto* self = const_cast<TImageControl*>(static_cast<const TImageControl*>(o));
            return TValue(static_cast<TObject*>(self->StreamedPicture()));
        };
        return TClassInfo::Make<TImageControl, TCustomControl>(
            L"TImageControl",
            {
                BoolProp(L"BorderDraw", &TImageControl::BorderDraw, &TImageControl::SetBorderDraw, false),
                ObjectProp(L"Pen", &TImageControl::Pen),
                BoolProp(L"Proportional", &TImageControl::Proportional, &TImageControl::SetProportional, false),
                BoolProp(L"Center", &TImageControl::Center, &TImageControl::SetCenter, false),
                IntProp(L"Zoom", &TImageControl::Zoom, &TImageControl::SetZoom, 100),
                picture,
                StrProp(L"FileName", &TImageControl::FileName),
                Publish(L"DragCursor"),
                Publish(L"DragKind"),
                Publish(L"DragMode"),
                Publish(L"ParentBiDiMode"),
                Publish(L"ParentShowHint"),
                Publish(L"PopupMenu"),
                Publish(L"OnContextPopup"),
                Publish(L"OnDragDrop"),
                Publish(L"OnDragOver"),
                Publish(L"OnEndDock"),
                Publish(L"OnEndDrag"),
                Publish(L"OnStartDock"),
                Publish(L"OnStartDrag"),
            });
    }();
    return info;
}

TImageControl::TImageControl(TComponent* owner) : TCustomControl(owner), pen_(std::make_unique<TPen>()) {
    // The control is left out of keyboard tab navigation by default.
    tabStop_ = false;
    // Any change to the pen's own properties repaints the control, just as SetPen does.
    pen_->OnChange = [this](TObject* sender) { PenChanged(sender); };
}

TImageControl::~TImageControl() = default;

TPicture* TImageControl::StreamedPicture() {
    // Outside form reading this never creates anything, so the getter reports nullptr for a
    // control with no picture.
    if (!picture_ && HasState(csReading)) picture_ = std::make_unique<TPicture>();
    return picture_.get();
}

void TImageControl::SetPicture(TPicture* value) {
    if (!picture_) picture_ = std::make_unique<TPicture>();
    // The picture object is kept and only its content changes. Invalidate queues a repaint rather
    // than painting at once.
    AssignOrClear(*picture_, value);
    Invalidate();
}

void TImageControl::SetPen(TPen* value) {
    // A null pen leaves the current pen as it is, but the control still repaints.
    if (value) pen_->Assign(*value);
    Refresh();
}

void TImageControl::PenChanged(TObject*) { Refresh(); }

void TImageControl::SetBorderDraw(bool v) {
    borderDraw_ = v;
    Refresh();
}

void TImageControl::SetProportional(bool v) {
    proportional_ = v;
    Refresh();
}

void TImageControl::SetCenter(bool v) {
    center_ = v;
    Refresh();
}

void TImageControl::SetZoom(int v) {
    // Out-of-range values keep the previous zoom, so zoom_ always stays within 1..999.
    if (v >= 1 && v <= 999) zoom_ = v;
    Refresh();
}

void TImageControl::Failed() {
    // lastError_ is left as the caller set it, so LastError still explains the failure.
    picture_.reset();
    fileName_ = UnicodeString();
    // The old picture must not stay on screen once the control has none.
    Refresh();
}

// If conversion throws, wide stays empty and the wide overload then fails with "No file name", so
// the caller still gets false and a message.
bool TImageControl::LoadFromFile(const AnsiString& fileName) {
    UnicodeString wide;
    try {
        wide = fileName.ToUnicode();
    } catch (...) {
    }
    return LoadFromFile(wide);
}

// On success the picture is filled in place, the name is recorded, and LastError is emptied. Any
// exception instead ends in Failed, which drops even a partly filled picture. The fileName
// recorded is the one passed in, so SetGraphic's empty name also clears FileName.
bool TImageControl::TakePicture(const std::function<void(TPicture&)>& fill, const UnicodeString& fileName) {
    try {
        if (!picture_) picture_ = std::make_unique<TPicture>();
        fill(*picture_);
        fileName_ = fileName;
        lastError_ = UnicodeString();
        Refresh();
        return true;
    } catch (const Exception& e) {
        lastError_ = e.Message();
    } catch (const std::bad_alloc&) {
        lastError_ = L"Not enough memory for the picture";
    } catch (...) {
        lastError_ = L"The picture cannot be loaded";
    }
    // Failed repaints, and an exception from that is swallowed so that nothing escapes to the
    // caller.
    try {
        Failed();
    } catch (...) {
    }
    return false;
}

bool TImageControl::LoadFromFile(const UnicodeString& fileName) {
    // Existence is tested once, outside the fill, with the wide API, so paths outside the code
    // page work.
    const bool exists = !fileName.IsEmpty() && GetFileAttributesW(fileName.c_str()) != INVALID_FILE_ATTRIBUTES;
    return TakePicture(
        [&fileName, exists](TPicture& p) {
            // The empty-name check comes first, so an empty name reports "No file name" rather
            // than a missing file.
            if (fileName.IsEmpty()) throw Exception(L"No file name");
            // The error carries ERROR_FILE_NOT_FOUND as its code alongside the message that
            // LastError will show.
            if (!exists) throw EOSError(L"The file " + fileName + L" does not exist", ERROR_FILE_NOT_FOUND);
            // A failure leaves no picture anyway: the old one goes first, so a large
            // picture is never held next to its successor.
            p.SetGraphic(nullptr);
            p.LoadFromFile(fileName);
        },
        fileName);
}

bool TImageControl::SetGraphic(TPersistent* graphic) {
    // No graphic empties the picture and keeps the object, as setting Picture to none does.
    std::function<void(TPicture&)> assign = [](TPicture& p) { AssignOrClear(p, nullptr); };
    // A non-null graphic replaces the content by Assign; either way the picture object is created
    // first by TakePicture.
    if (graphic) assign = [graphic](TPicture& p) { p.Assign(*graphic); };
    return TakePicture(assign, UnicodeString());
}

// Unlike a failed load, Clear leaves LastError untouched. It returns false only when resetting or
// repainting throws.
bool TImageControl::Clear() {
    try {
        picture_.reset();
        fileName_ = UnicodeString();
        Refresh();
        return true;
    } catch (...) {
        return false;
    }
}

bool TImageControl::OpaquePictureRect(TRect& rect) const {
    // Only a TBitmap counts; any other graphic type, or no picture, makes the background erase
    // fully.
    const auto* bitmap = picture_ ? dynamic_cast<const TBitmap*>(picture_->Graphic()) : nullptr;
    // A transparent or empty bitmap lets the background show through, so the whole background must
    // still be erased.
    if (!bitmap || bitmap->Empty() || bitmap->Transparent()) return false;
    // The placement uses the bitmap's own size and the current zoom and switches, as Paint does,
    // so the excluded area matches what Paint covers.
    rect = Imagecontrol::PlacePicture(Width(), Height(), bitmap->Width(), bitmap->Height(), zoom_, proportional_,
                                      center_)
               .Rect;
    return true;
}

void TImageControl::EraseBackground(HDC dc) {
    TRect r;
    if (!OpaquePictureRect(r)) return inherited::EraseBackground(dc);
    // The exclusion is undone by RestoreDC, so the clip does not carry over into painting.
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    inherited::EraseBackground(dc);
    RestoreDC(dc, saved);
}

void TImageControl::Paint() {
    TCanvas* canvas = Canvas();
    const int w = Width(), h = Height();
    // A picture object with no graphic, as after SetGraphic(nullptr), paints nothing but the
    // border.
    if (picture_ && picture_->Graphic()) {
        TGraphic* graphic = picture_->Graphic();
        const auto place = Imagecontrol::PlacePicture(w, h, picture_->Width(), picture_->Height(), zoom_,
                                                      proportional_, center_);
        // Stretch fills place.Rect; otherwise only its top-left is used and the graphic keeps its
        // own size.
        if (place.Stretch)
            canvas->StretchDraw(place.Rect, graphic);
        else
            canvas->Draw(place.Rect.Left, place.Rect.Top, graphic);
    }
    if (borderDraw_) {
        canvas->Pen()->Assign(*pen_);
        canvas->Brush()->SetColor(Color());
        // A clear brush draws only the outline of the rectangle, so the picture underneath stays
        // visible.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(0, 0, w, h);
    }
}
