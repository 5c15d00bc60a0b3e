// TBorderEdit: a one-line field that paints its own text (plain, in cells, or a
// placeholder) while it lacks the focus, and shows an inner edit while it has it.
//
//   auto* code = new TBorderEdit(form);
//   code->SetParent(form);
//   code->SetColSeparateDraw(true);   // one character per cell
//   code->SetColSeparateNum(7);
//   code->OnDispStr = [](TObject*, String& s) { s = s.UpperCase(); };  // shown text only
#pragma once

#include "StdCtrls.h"

#include <functional>
#include <vector>

namespace Tborderedit {

// One cell of the cell display: its left and right edges, whether a separator line
// stands at the right edge, and the 1-based position of the character it shows (0: none).
struct TCell {
    int Left = 0, Right = 0;
    bool Separator = false;
    int Char = 0;
    friend bool operator==(const TCell&, const TCell&) = default;
};
// Cells of a control `width` wide split into `count`, characters filling them from the
// right. Cells that start at or past the right edge are left out, so a huge count costs
// no more than the control's width.
std::vector<TCell> Cells(int width, int count, int textLength);
// Where a character of size `ch` stands inside its cell.
TPoint CellCharPos(const TCell& cell, TSize ch, int height);

// What the unfocused face writes: the display string, or the placeholder while the
// string is blank (characters up to a space) and the placeholder is switched on.
struct TShownText {
    UnicodeString Text;
    bool Placeholder = false;
};
TShownText ShownText(const UnicodeString& display, bool noCaptionDraw, const UnicodeString& noCaption);
// Rectangle and DrawTextW flags of the plain text; th is the height of a full-width
// sample character, border says whether the frame is drawn.
TRect TextRect(int width, int height, int th, bool border);
UINT TextFlags(TAlignment alignment);
// Bounds of the inner edit for a text line t pixels high.
TRect InnerEditBounds(int width, int height, int t, bool border);

void Register();

}  // namespace Tborderedit

// The text the unfocused face shows, changed in place by the handler.
VCL_EVENT_TYPE(TDispStrEvent, void(TObject* Sender, String& DispStr));

class TBorderEdit : public TCustomControl {
    VCL_CLASS(TBorderEdit, TCustomControl)
public:
    using TDispStrEvent = ::TDispStrEvent;

    explicit TBorderEdit(TComponent* owner);
    ~TBorderEdit() override;

    // Editing: the inner edit's text; otherwise the stored text.
    UnicodeString GetText() const override;
    void SetText(const UnicodeString& v) override;
    bool CanUndo() const;
    int SelLength() const;
    void SetSelLength(int v);
    TImeMode ImeMode() const;
    void SetImeMode(TImeMode v);
    TEdit* Edit() const { return edit_; }
    bool Editing() const;

    bool BorderDraw() const { return borderDraw_; }
    void SetBorderDraw(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    bool ColSeparateDraw() const { return colSeparateDraw_; }
    void SetColSeparateDraw(bool v);
    int ColSeparateNum() const { return colSeparateNum_; }
    void SetColSeparateNum(int v);
    TPen* ColPen() const { return colPen_.get(); }
    void SetColPen(TPen* v);
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* v);
    TPen* NoCaptionPen() const { return noCaptionPen_.get(); }
    void SetNoCaptionPen(TPen* v);
    TFont* NoCaptionFont() const { return noCaptionFont_.get(); }
    void SetNoCaptionFont(TFont* v);
    UnicodeString NoCaption() const { return noCaption_; }
    void SetNoCaption(const UnicodeString& v);
    bool NoCaptionDraw() const { return noCaptionDraw_; }
    void SetNoCaptionDraw(bool v) { noCaptionDraw_ = v; }  // no repaint: the next one shows it
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v);

    // TabStop as the user set it: while editing, the value kept aside.
    bool UserTabStop() const;
    void SetUserTabStop(bool v);

    // The stored text as OnDispStr shows it.
    UnicodeString GetDispStr();

    void Paint() override;
    void Click() override;
    void ScaleControl(int m, int d) override;

    TDispStrEvent OnDispStr;
    // Fired by a double click in the inner edit only, with the control as Sender; it
    // stands in for the inherited event, which a click on the margin would fire.
    TNotifyEvent OnDblClick;

protected:
    void DoEnter() override;
    void DoExit() override;

private:
    void PenChanged(TObject*);
    void FontChanged(TObject*);
    void EditDblClick(TObject*);
    void SetEditAlignStyle();
    // The focus is on the control or its inner edit.
    bool HoldsFocus() const;
    int LineHeight();
    void PaintCells(TCanvas* c, const UnicodeString& s);

    TEdit* edit_ = nullptr;
    bool savedTabStop_ = true;
    bool borderDraw_ = false;
    TAlignment alignment_ = taLeftJustify;
    UnicodeString stored_;  // the text while the inner edit is hidden
    bool colSeparateDraw_ = false;
    int colSeparateNum_ = 7;
    std::unique_ptr<TPen> colPen_, pen_, noCaptionPen_;
    std::unique_ptr<TFont> noCaptionFont_;
    UnicodeString noCaption_;
    bool noCaptionDraw_ = false;
    TColor borderColor_ = clBlack;
};
