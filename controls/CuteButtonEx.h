// TCuteButtonEx: a TCuteButton whose picture stands above, below or beside the caption,
// and whose picture may be a strip of an enabled and a disabled image side by side.
#pragma once

#include "CuteBtn.h"

class TCuteButtonEx : public TCuteButton {
    VCL_CLASS(TCuteButtonEx, TCuteButton)
public:
    explicit TCuteButtonEx(TComponent* owner);
    ~TCuteButtonEx() override;

    // Above 1: Picture holds two images side by side, the left one for the enabled and
    // the right one for the disabled button.
    int PactureNum() const { return FPactureNum; }
    void SetPactureNum(int v);
    // Spaces of the picture-above arrangement (Layout tlBottom).
    int GrpTopSpace() const { return FGrpTopSpace; }
    void SetGrpTopSpace(int v);
    int GrpBottomSpace() const { return FGrpBottomSpace; }
    void SetGrpBottomSpace(int v);
    // Spaces of the caption-above arrangement (Layout tlTop).
    int TxtTopSpace() const { return FTxtTopSpace; }
    void SetTxtTopSpace(int v);
    int TxtBottomSpace() const { return FTxtBottomSpace; }
    void SetTxtBottomSpace(int v);

    void Paint() override;

private:
    // The picture cell for the button's state, ready to draw transparently; nullptr
    // when the picture holds no bitmap.
    std::unique_ptr<TBitmap> PictureCell();

    int FPactureNum = 0;
    int FGrpTopSpace = 4;
    int FGrpBottomSpace = 4;
    int FTxtTopSpace = 4;
    int FTxtBottomSpace = 4;
};

namespace Cutebuttonex {
void Register();
}
