// TPaintPanel: a panel painted by its user between OnPaint and OnPaintAfter, with an
// active face, dropped files handed over as names, and a few stored values.
//
//   DragAcceptFiles(panel->Handle(), TRUE);  // the panel does not do this itself
//   panel->OnFileDrop = [](TObject*, TStrings* files) { ... };
#pragma once

#include "ExtCtrls.h"

#include <functional>
#include <vector>

VCL_EVENT_TYPE(TFileDropEvent, void(TObject* Sender, TStrings* Files));

namespace Paintpanel {

// The names of a drop, each read in full through the wide shell call (length first).
std::vector<UnicodeString> DroppedNames(HDROP drop);
// Of those, the ones that name files: a folder, or a name whose attributes cannot be
// read, is left out.
std::vector<UnicodeString> FilesOnly(const std::vector<UnicodeString>& names,
                                     const std::function<DWORD(const UnicodeString&)>& attributes);
// Where the active face puts its caption.
TPoint ActiveCaptionPos(int width, int height, TAlignment alignment, TSize text);

void Register();

}  // namespace Paintpanel

class TPaintPanel : public TPanel {
    VCL_CLASS(TPaintPanel, TPanel)
public:
    explicit TPaintPanel(TComponent* owner);
    ~TPaintPanel() override;

    bool DefaultPaint() const { return defaultPaint_; }
    void SetDefaultPaint(bool v);
    bool Active() const { return active_; }
    void SetActive(bool v);
    int StartEx() const { return startEx_; }
    void SetStartEx(int v) { startEx_ = v; }
    int EndEx() const { return endEx_; }
    void SetEndEx(int v) { endEx_ = v; }
    int LayerEx() const { return layerEx_; }
    void SetLayerEx(int v) { layerEx_ = v; }
    double Zoom3D() const { return zoom3D_; }
    void SetZoom3D(double v) { zoom3D_ = v; }
    // Writing Left here (also its current value) fires OnLeftChange.
    int Left() const { return TControl::Left(); }
    void SetLeft(int v);

    void Paint() override;
    void Dispatch(TMessage& message) override;

    TNotifyEvent OnPaint;
    TNotifyEvent OnPaintAfter;
    TNotifyEvent OnLeftChange;
    TNotifyEvent OnVisibleChanging;
    TFileDropEvent OnFileDrop;

protected:
    void VisibleChanging() override;
    void WMDropFiles(TMessage& message);
    void PaintActiveFace();

private:
    bool defaultPaint_ = true;
    bool active_ = false;
    int startEx_ = 0, endEx_ = 0, layerEx_ = 0;
    double zoom3D_ = 1.0;
};
