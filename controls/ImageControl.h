// TImageControl: a picture viewer at natural size, zoomed, or shrunk to fit, optionally
// centred and framed.
//
//   auto* view = new TImageControl(form);
//   view->SetParent(form);
//   view->SetProportional(true);
//   view->SetCenter(true);
//   if (!view->LoadFromFile(UnicodeString(L"C:\\写真\\海.png")))         // no exception escapes
//       ShowMessage(view->LastError());
#pragma once

#include "Controls.h"

#include <functional>
#include <memory>

namespace Imagecontrol {

// Where a picture lands in the control: drawn unscaled at Rect's top-left, or stretched
// into Rect. Products are taken in 64 bits and sizes clipped to what a TRect holds.
struct TPicturePlacement {
    bool Stretch = false;
    TRect Rect;
    friend bool operator==(const TPicturePlacement&, const TPicturePlacement&) = default;
};
TPicturePlacement PlacePicture(int width, int height, int pictureWidth, int pictureHeight, int zoom,
                               bool proportional, bool center);

void Register();

}  // namespace Imagecontrol

class TImageControl : public TCustomControl {
    VCL_CLASS(TImageControl, TCustomControl)
public:
    explicit TImageControl(TComponent* owner);
    ~TImageControl() override;

    // nullptr until a picture operation makes one, and again after Clear or a failure.
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* value);
    UnicodeString FileName() const { return fileName_; }
    bool BorderDraw() const { return borderDraw_; }
    void SetBorderDraw(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    int Zoom() const { return zoom_; }
    void SetZoom(int v);  // 1..999; other values are ignored (the control still repaints)

    // Each returns false instead of raising; a failure leaves no picture and repaints.
    bool LoadFromFile(const AnsiString& fileName);     // 8-bit, in its code page (the system's)
    bool LoadFromFile(const UnicodeString& fileName);  // any path
    bool SetGraphic(TPersistent* graphic);  // none: the picture is emptied, its object kept
    bool Clear();
    // Why the last LoadFromFile or SetGraphic returned false (the error's message);
    // empty after one that succeeded.
    UnicodeString LastError() const { return lastError_; }

    void Paint() override;

protected:
    // Leaves out the part an opaque picture is about to cover.
    void EraseBackground(HDC dc) override;

private:
    // Where the picture lands now, when it covers its rectangle fully (an opaque bitmap).
    bool OpaquePictureRect(TRect& rect) const;
    // The form reader fills the picture in place, so it exists while loading.
    TPicture* StreamedPicture();
    void Failed();
    // Fills the picture (made when missing) and shows it under fileName; no fill, or any
    // failure on the way, ends in Failed and false.
    bool TakePicture(const std::function<void(TPicture&)>& fill, const UnicodeString& fileName);
    void PenChanged(TObject*);
    std::unique_ptr<TPicture> picture_;
    std::unique_ptr<TPen> pen_;
    UnicodeString fileName_;
    UnicodeString lastError_;
    bool borderDraw_ = false;
    bool proportional_ = false;
    bool center_ = false;
    int zoom_ = 100;
};
