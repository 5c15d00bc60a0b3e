/*
 * TCuteButtonEx keeps TCuteButton's input, drop-down and bevel behaviour and replaces only its
 * painting. Paint reuses PaintFace, then builds a bitmap cell from Picture, which is one half of a
 * two-image strip when PactureNum exceeds 1, chosen by Enabled. It places picture and caption by
 * Layout: the caption above the picture for top, the picture above the caption for bottom, and
 * side by side for centre. The five extra integer properties only store a value and repaint.
 */
#include "CuteButtonEx.h"

const TClassInfo& TCuteButtonEx::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCuteButtonEx, TCuteButton>(
        L"TCuteButtonEx",
        {
            Publish(L"BevelOuter", bvNone),
            Publish(L"BevelInner", bvRaised),
            IntProp(L"PactureNum", &TCuteButtonEx::PactureNum, &TCuteButtonEx::SetPactureNum, 0),
            IntProp(L"GrpTopSpace", &TCuteButtonEx::GrpTopSpace, &TCuteButtonEx::SetGrpTopSpace, 4),
            IntProp(L"GrpBottomSpace", &TCuteButtonEx::GrpBottomSpace, &TCuteButtonEx::SetGrpBottomSpace, 4),
            IntProp(L"TxtTopSpace", &TCuteButtonEx::TxtTopSpace, &TCuteButtonEx::SetTxtTopSpace, 4),
            IntProp(L"TxtBottomSpace", &TCuteButtonEx::TxtBottomSpace, &TCuteButtonEx::SetTxtBottomSpace, 4),
        });
    return info;
}

namespace Cutebuttonex {
void Register() { RegisterComponents(L"QVRN", {&TCuteButtonEx::StaticClassInfo()}); }
}  // namespace Cutebuttonex

// The constructor adds nothing, so bevels, size and the left and right spacing come from the base
// constructor.
TCuteButtonEx::TCuteButtonEx(TComponent* owner) : TCuteButton(owner) {}

TCuteButtonEx::~TCuteButtonEx() = default;

// The setters only store and ask for a repaint: a button without a window, or one being
// read from a form file, has nothing to paint on yet.
void TCuteButtonEx::SetPactureNum(int v) {
    FPactureNum = v;
    Invalidate();
}

void TCuteButtonEx::SetGrpTopSpace(int v) {
    FGrpTopSpace = v;
    Invalidate();
}

void TCuteButtonEx::SetGrpBottomSpace(int v) {
    FGrpBottomSpace = v;
    Invalidate();
}

void TCuteButtonEx::SetTxtTopSpace(int v) {
    FTxtTopSpace = v;
    Invalidate();
}

void TCuteButtonEx::SetTxtBottomSpace(int v) {
    FTxtBottomSpace = v;
    Invalidate();
}

// Returns a new bitmap that the caller owns, or nullptr for an empty picture; FPicture itself is
// left unchanged.
std::unique_ptr<TBitmap> TCuteButtonEx::PictureCell() {
    TGraphic* g = Picture()->Graphic();
    if (!g || g->Empty()) return nullptr;
    auto cell = std::make_unique<TBitmap>();
    auto* source = dynamic_cast<TBitmap*>(g);
    if (source && FPactureNum > 1) {
        // For example, a 33 by 16 strip gives w 16: enabled copies columns 0 to 16, and disabled
        // copies 16 to 33, so 17 columns go into 16.
        const int w = source->Width() / 2, h = source->Height();
        cell->SetSize(w, h);
        // The disabled image is squeezed into the cell when the strip's width is odd.
        const TRect from = Enabled() ? Rect(0, 0, w, h) : Rect(w, 0, source->Width(), h);
        cell->Canvas()->CopyRect(Rect(0, 0, w, h), source->Canvas(), from);
    } else if (source) {
        // A single bitmap, with PactureNum 0 or 1, is copied whole and shows the same image
        // whether or not the button is enabled.
        cell->Assign(*source);
    } else {
        // Another kind of picture (an icon): drawn on the face colour, which the
        // bottom-left pixel then names as transparent.
        cell->SetSize(g->Width(), g->Height());
        cell->Canvas()->Brush()->SetColor(FaceColor());
        cell->Canvas()->FillRect(Rect(0, 0, g->Width(), g->Height()));
        cell->Canvas()->Draw(0, 0, g);
    }
    // Transparency is set on the copy, so the colour of the cell's bottom-left pixel drops out
    // when it is drawn.
    cell->SetTransparent(true);
    cell->SetTransparentMode(tmAuto);
    return cell;
}

void TCuteButtonEx::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    PaintFace(r);
    const int bw = BevelWidth();
    TRect t = r;
    // A flat button keeps the rectangle narrowed by PaintFace; any other button uses a fixed
    // two-bevel inset from ClientRect. MarginX plays no part here.
    if (!FFlat) {
        t = ClientRect();
        t.Left += 2 * bw;
        t.Top += 2 * bw;
        t.Right -= 2 * bw;
        t.Bottom -= 2 * bw;
    }
    if (FLayout == tlTop && FMarginY != -1) t.Top += FMarginY;
    if (FLayout == tlBottom && FMarginY != -1) t.Bottom -= FMarginY;
    if (BevelOuter() == bvLowered) {
        t.Left += 2;
        t.Top += 2;
    }
    const UINT h = Alignment() == taRightJustify ? DT_RIGHT : Alignment() == taCenter ? DT_CENTER : DT_LEFT;
    const UINT v = FLayout == tlCenter ? DT_VCENTER : FLayout == tlBottom ? DT_BOTTOM : DT_TOP;
    // These flags are used only when there is no picture.
    const UINT flags = h | v | DT_SINGLELINE;
    canvas->Font()->Assign(*Font());
    if (std::unique_ptr<TBitmap> cell = PictureCell()) {
        const UnicodeString caption = Caption();
        const int tw = canvas->TextWidth(caption), th = canvas->TextHeight(caption);
        const int gw = cell->Width(), gh = cell->Height();
        // Once a picture shows, top and bottom layouts centre on mid and ignore Alignment.
        const int mid = (t.Left + t.Right) / 2;
        // Captions here are drawn with TextOut: keep the face behind them.
        canvas->Brush()->SetStyle(bsClear);
        auto textOut = [&](int x, int y) {
            DrawEngraved([&](int dx, int dy) { canvas->TextOut(x + dx, y + dy, caption); });
        };
        switch (FLayout) {
        case tlTop:
            // With t.Top 2, both Txt spaces 4 and th 13, the caption is drawn at y 6 and the
            // picture at y 23.
            textOut(mid - tw / 2, t.Top + FTxtTopSpace);
            canvas->Draw(mid - gw / 2, t.Top + FTxtTopSpace + th + FTxtBottomSpace, cell.get());
            break;
        case tlBottom:
            // The picture comes first here, so the Grp spaces play the roles that the Txt spaces
            // play for the top layout.
            canvas->Draw(mid - gw / 2, t.Top + FGrpTopSpace, cell.get());
            textOut(mid - tw / 2, t.Top + FGrpTopSpace + gh + FGrpBottomSpace);
            break;
        case tlCenter: {
            // The picture uses the same arithmetic as the base centred case, while the caption
            // goes out through TextOut at s plus both group spaces, centred vertically by its text
            // height.
            const int py = (t.Top + t.Bottom) / 2 - gh / 2;
            t.Left += gw / 2;
            t.Right += gw / 2;
            const int s = t.Left + (t.Right - t.Left - tw) / 2;
            canvas->Draw(s - gw + FGrpLeftSpace, py, cell.get());
            t.Left += FGrpRightSpace;
            t.Right += FGrpRightSpace;
            textOut(s + FGrpLeftSpace + FGrpRightSpace, (t.Top + t.Bottom) / 2 - th / 2);
            break;
        }
        }
    } else {
        // Without a picture, DrawCaption places the caption by the alignment and layout flags.
        DrawCaption(t, flags);
    }
    // The focus rectangle follows t, which only the centred layout with a picture moves.
    if (FShowFocusRect && Focused()) canvas->DrawFocusRect(Rect(t.Left + 2, t.Top + 2, t.Right - 2, t.Bottom - 2));
}
