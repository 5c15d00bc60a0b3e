// TCuteButton: a push button that shows its states through the two bevels of a panel.
//
// A plain button lowers its outer bevel while pressed and raises it while it holds the
// focus (TabFocusUp); a toggle (IsSpeedButton) keeps both bevels lowered while Down.
// Enter clicks the Default button, Escape the Cancel one, the caption's accelerator and
// a Space press-and-release click it. With a DropDownMenu a press drops the menu down
// below the button, at once or after DropDownDelay milliseconds.
#pragma once

#include "ExtCtrls.h"
#include "Menus.h"

#include <memory>

class TCuteButton;

// The one-shot timer of a delayed drop-down; it frees itself in its tick.
class TCuteButtonTimer : public TTimer {
    VCL_CLASS(TCuteButtonTimer, TTimer)
public:
    explicit TCuteButtonTimer(TComponent* owner) : TTimer(owner) {}
    TCuteButton* FCuteButton = nullptr;  // the button whose drop-down it delays
};

namespace Cutebtn {
// The shift state from the keyboard state table (keys and mouse buttons held now).
TShiftState GetShiftState();
}  // namespace Cutebtn

class TCuteButton : public TCustomPanel {
    VCL_CLASS(TCuteButton, TCustomPanel)
public:
    explicit TCuteButton(TComponent* owner);
    ~TCuteButton() override;

    void Click() override;
    // Shows DropDownMenu below the button (nothing without one).
    virtual void DropDown();

    TColor BevelHighlightColor() const { return FBevelHighlightColor; }
    void SetBevelHighlight(TColor v);
    TColor BevelShadowColor() const { return FBevelShadowColor; }
    void SetBevelShadow(TColor v);
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor v);
    bool UseDisabledColor() const { return FUseDisabledColor; }
    void SetUseDisabledColor(bool v);
    int DropDownDelay() const { return FDropDownDelay; }
    void SetDropDownDelay(int v) { FDropDownDelay = v; }
    TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TPopupMenu* v);
    bool EgnoreContClick() const { return FEgnoreContClick; }
    void SetEgnoreContClick(bool v) { FEgnoreContClick = v; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    bool TabFocusUp() const { return FTabFocusUp; }
    void SetTabFocusUp(bool v) { FTabFocusUp = v; }
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    bool ShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool v);
    int MarginX() const { return FMarginX; }
    void SetMarginX(int v);  // below -1 becomes -1 (none)
    int MarginY() const { return FMarginY; }
    void SetMarginY(int v);
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* v);
    int GrpLeftSpace() const { return FGrpLeftSpace; }
    void SetGrpLeftSpace(int v);
    int GrpRightSpace() const { return FGrpRightSpace; }
    void SetGrpRightSpace(int v);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    bool UseMouseColor() const { return FUseMouseColor; }
    void SetUseMouseColor(bool v) { FUseMouseColor = v; }
    TColor MouseEnterColor() const { return FMouseEnterColor; }
    void SetMouseEnterColor(TColor v) { FMouseEnterColor = v; }
    TColor MouseLeaveColor() const { return FMouseLeaveColor; }
    void SetMouseLeaveColor(TColor v) { FMouseLeaveColor = v; }
    bool IsSpeedButton() const { return FIsSpeedButton; }
    void SetIsSpeedButton(bool v) { FIsSpeedButton = v; }
    bool Down() const { return FDown; }
    void SetDown(bool v);  // only for a toggle (IsSpeedButton)

    // The button answers Enter now (it is its form's default and no TButton has the focus).
    bool Active() const { return FActive; }
    // A drop-down delay is pending.
    bool DropDownPending() const { return FTimer != nullptr; }

    void Paint() override;
    void Dispatch(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;

    // With the mouse position in client pixels; these replace the notify-type events.
    TMouseMoveEvent OnMouseEnter;
    TMouseMoveEvent OnMouseLeave;

protected:
    void CreateWnd() override;
    virtual void DoDropDown();
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    virtual void MouseEnter(TShiftState shift, int x, int y);
    virtual void MouseLeave(TShiftState shift, int x, int y);
    void BrushChanged();
    void FTimerTimer(TObject* sender);

    // Background colour of the face: DisabledColor while disabled (when asked), else Color.
    TColor FaceColor() const;
    // Fills the face and draws both bevels; r comes back narrowed by the bevels drawn.
    void PaintFace(TRect& r);
    // DrawText of the caption in r with the flags, over a transparent background, engraved
    // while disabled.
    void DrawCaption(const TRect& r, UINT flags);
    // Draws the caption through draw (moved by dx, dy); a disabled button first draws a
    // highlight copy one pixel right and down, then the caption in the shadow colour,
    // which gives the engraved look.
    void DrawEngraved(const std::function<void(int dx, int dy)>& draw);
    // The outer bevel of a button at rest.
    TBevelCut RestingOuter() const { return FTabFocusUp ? bvRaised : bvNone; }
    // The picture's graphic, readied for drawing (a bitmap becomes transparent by its
    // bottom-left pixel); nullptr when the picture is empty.
    TGraphic* ReadyPicture() const;

    TColor FBevelShadowColor = clBtnShadow;
    TColor FBevelHighlightColor = clBtnHighlight;
    TColor FDisabledColor = clGray;
    int FDropDownDelay = 0;
    TPopupMenu* FDropDownMenu = nullptr;
    bool FDroppedDown = false;
    bool FEgnoreContClick = false;
    bool FFlat = false;
    bool FSpaceDown = false;
    bool FTabFocusUp = false;
    TTextLayout FLayout = tlCenter;
    bool FShowFocusRect = false;
    bool FUseDisabledColor = false;
    bool FDropByKey = false;
    int FMarginX = -1;
    int FMarginY = -1;
    TCuteButtonTimer* FTimer = nullptr;
    std::unique_ptr<TPicture> FPicture;
    int FGrpLeftSpace = 0;
    int FGrpRightSpace = 0;
    bool FDefault = false;
    bool FCancel = false;
    bool FActive = false;
    bool FUseMouseColor = false;
    TColor FMouseEnterColor = clBtnFace;
    TColor FMouseLeaveColor = clBtnFace;
    bool FIsSpeedButton = false;
    bool FDown = false;
    TBevelCut FBevelInnerTmp = bvNone;
    TBevelCut FBevelOuterTmp = bvNone;
    bool FBevelsSaved = false;  // the pair above holds what a press saved

private:
    // Keeps the bevel pair that the release of this press brings back.
    void SaveBevels();
    void FreeTimer();
    void ReleaseMouseCapture();
    // Return or the accelerator: the button goes down, drops its menu at once or clicks,
    // and comes back up unless the handler freed it.
    void PressByKey();
};

namespace Cutebtn {
void Register();
}
