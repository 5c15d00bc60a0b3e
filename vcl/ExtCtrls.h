// Panel, radio group, timer, image, shape and bevel.
#pragma once

#include "StdCtrls.h"

// ---------------------------------------------------------------------------------------
// Panel

// A container of our own window class that paints its bevels, background and caption.
// Aligned children fill the area inside the bevels and the border.
class TCustomPanel : public TCustomControl {
    VCL_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* owner);

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TTextLayout VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TTextLayout v);
    bool FullRepaint() const { return fullRepaint_; }
    void SetFullRepaint(bool v) { fullRepaint_ = v; }

    void SetText(const UnicodeString& v) override;
    void SetColor(TColor v) override;
    void AlignControls(TRect& rect) override;
    void Paint() override;

protected:
    void CreateParams(TCreateParams& params) override;
    // Pixels taken by the bevels and the border on each side.
    int FrameWidth() const;

private:
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TFormBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
    TTextLayout verticalAlignment_ = tlCenter;
    bool fullRepaint_ = true;
    vclutil::SolidBrushCache brush_;
};

class TPanel : public TCustomPanel {
    VCL_CLASS(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// ---------------------------------------------------------------------------------------
// Radio group

class TCustomRadioGroup;

// One radio button of a radio group; its click goes to the group.
class TGroupButton : public TRadioButton {
    VCL_CLASS(TGroupButton, TRadioButton)
public:
    TGroupButton(TCustomRadioGroup* group, int index);
    ~TGroupButton() override;
    int Index() const { return index_; }
    void Click() override;
    TComponent* GetParentComponent() const override { return nullptr; }

private:
    friend class TCustomRadioGroup;
    TCustomRadioGroup* group_;
    int index_;
};

// A group box holding one radio button per line of Items, laid out in Columns.
// ItemIndex is limited to -1 .. Items.Count-1; a change to an index of 0 or more checks
// that button and runs OnClick, as a click on the button by the user does.
class TCustomRadioGroup : public TCustomGroupBox {
    VCL_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;

    TStrings* Items() const { return items_.get(); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v);
    int Columns() const { return columns_; }
    void SetColumns(int v);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TRadioButton* Buttons(int index) const { return buttons_.at(static_cast<size_t>(index)); }

    void Loaded() override;
    void SetEnabled(bool v) override;
    void SetBounds(int left, int top, int width, int height) override;
    void ScaleControl(int m, int d) override;

protected:
    friend class TGroupButton;
    void FontChanged() override;
    // A button became checked (by the user or through ItemIndex).
    void ButtonClicked(TGroupButton* button);
    void UpdateButtons();   // one button per item
    void UpdateTabStops();
    void ArrangeButtons();  // places them in columns

private:
    std::unique_ptr<TStringList> items_;
    std::vector<TGroupButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    int updating_ = 0;  // checks made by the group itself raise no click
};

class TRadioGroup : public TCustomRadioGroup {
    VCL_CLASS(TRadioGroup, TCustomRadioGroup)
public:
    explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// ---------------------------------------------------------------------------------------
// Timer

// Runs OnTimer every Interval milliseconds while Enabled, through a message-only window
// of its own, made when it first starts. Changing Interval or Enabled starts the period
// afresh; one read from a form file starts once it has been loaded.
class TTimer : public TComponent {
    VCL_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned v);
    bool Running() const { return running_; }  // a system timer is set

    void Loaded() override;

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();  // runs OnTimer
    void UpdateTimer();

private:
    // Shared with the timer window's procedure, which outlives a timer freed inside
    // its own tick.
    struct TickState {
        TTimer* timer = nullptr;
        int ticking = 0;  // depth of tick handlers running
    };
    bool enabled_ = true;
    unsigned interval_ = 1000;
    HWND window_ = nullptr;
    bool running_ = false;
    std::shared_ptr<TickState> tick_;
};

// ---------------------------------------------------------------------------------------
// Image, shape, bevel

class TImage : public TGraphicControl {
    VCL_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* v) { picture_->Assign(*v); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);

    // Where the picture lands inside the control.
    TRect DestRect() const;
    void Paint() override;
    void Loaded() override;

protected:
    void PictureChanged();
    TPoint PictureSize() const;  // natural size on this control's screen

private:
    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
extern const TIdentMap ShapeTypeIdents;

class TShape : public TGraphicControl {
    VCL_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;

    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType v);
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* v) { pen_->Assign(*v); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* v) { brush_->Assign(*v); }

    void Paint() override;

private:
    TShapeType shape_ = stRectangle;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
extern const TIdentMap BevelShapeIdents;
enum TBevelStyle { bsLowered, bsRaised };
extern const TIdentMap BevelStyleIdents;

class TBevel : public TGraphicControl {
    VCL_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape v);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle v);
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};
