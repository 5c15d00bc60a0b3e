// Colours, GDI objects, the canvas and the picture classes.
#include "Graphics.h"

#include "GdiObjects.h"
#include "GdiPlus.h"
#include "SysUtils.h"

#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

// ---------------------------------------------------------------------------------------
// Colours and identifier maps

namespace {

std::atomic<unsigned> g_colorsGeneration{0};

bool IsSystemColor(TColor color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u; }

}  // namespace

void SystemColorsChanged() { ++g_colorsGeneration; }

COLORREF ColorToRGB(TColor color) {
    if (IsSystemColor(color)) return GetSysColor(static_cast<int>(color & 0xFF));
    if (color == clNone || color == clDefault) return RGB(0, 0, 0);
    return static_cast<COLORREF>(color) & 0x00FFFFFFu;
}

const TIdentMap ColorIdents{{
    {L"clBlack", clBlack}, {L"clMaroon", clMaroon}, {L"clGreen", clGreen}, {L"clOlive", clOlive},
    {L"clNavy", clNavy}, {L"clPurple", clPurple}, {L"clTeal", clTeal}, {L"clGray", clGray},
    {L"clSilver", clSilver}, {L"clRed", clRed}, {L"clLime", clLime}, {L"clYellow", clYellow},
    {L"clBlue", clBlue}, {L"clFuchsia", clFuchsia}, {L"clAqua", clAqua}, {L"clWhite", clWhite},
    {L"clMoneyGreen", clMoneyGreen}, {L"clSkyBlue", clSkyBlue}, {L"clCream", clCream}, {L"clMedGray", clMedGray},
    {L"clScrollBar", clScrollBar}, {L"clBackground", clBackground}, {L"clActiveCaption", clActiveCaption},
    {L"clInactiveCaption", clInactiveCaption}, {L"clMenu", clMenu}, {L"clWindow", clWindow},
    {L"clWindowFrame", clWindowFrame}, {L"clMenuText", clMenuText}, {L"clWindowText", clWindowText},
    {L"clCaptionText", clCaptionText}, {L"clActiveBorder", clActiveBorder}, {L"clInactiveBorder", clInactiveBorder},
    {L"clAppWorkSpace", clAppWorkSpace}, {L"clHighlight", clHighlight}, {L"clHighlightText", clHighlightText},
    {L"clBtnFace", clBtnFace}, {L"clBtnShadow", clBtnShadow}, {L"clGrayText", clGrayText},
    {L"clBtnText", clBtnText}, {L"clInactiveCaptionText", clInactiveCaptionText},
    {L"clBtnHighlight", clBtnHighlight}, {L"cl3DDkShadow", cl3DDkShadow}, {L"cl3DLight", cl3DLight},
    {L"clInfoText", clInfoText}, {L"clInfoBk", clInfoBk}, {L"clHotLight", clHotLight},
    {L"clGradientActiveCaption", clGradientActiveCaption}, {L"clGradientInactiveCaption", clGradientInactiveCaption},
    {L"clMenuHighlight", clMenuHighlight}, {L"clMenuBar", clMenuBar}, {L"clNone", clNone}, {L"clDefault", clDefault},
}, L"TColor"};

const TIdentMap CharsetIdents{{
    {L"ANSI_CHARSET", ANSI_CHARSET}, {L"DEFAULT_CHARSET", DEFAULT_CHARSET}, {L"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {L"MAC_CHARSET", MAC_CHARSET}, {L"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET}, {L"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {L"JOHAB_CHARSET", JOHAB_CHARSET}, {L"GB2312_CHARSET", GB2312_CHARSET},
    {L"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET}, {L"GREEK_CHARSET", GREEK_CHARSET},
    {L"TURKISH_CHARSET", TURKISH_CHARSET}, {L"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET},
    {L"HEBREW_CHARSET", HEBREW_CHARSET}, {L"ARABIC_CHARSET", ARABIC_CHARSET}, {L"BALTIC_CHARSET", BALTIC_CHARSET},
    {L"RUSSIAN_CHARSET", RUSSIAN_CHARSET}, {L"THAI_CHARSET", THAI_CHARSET},
    {L"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET}, {L"OEM_CHARSET", OEM_CHARSET},
}};

const TIdentMap FontStyleIdents{{{L"fsBold", fsBold}, {L"fsItalic", fsItalic}, {L"fsUnderline", fsUnderline},
                                 {L"fsStrikeOut", fsStrikeOut}}, L"TFontStyle"};

const TIdentMap PenStyleIdents{{{L"psSolid", psSolid}, {L"psDash", psDash}, {L"psDot", psDot},
                                {L"psDashDot", psDashDot}, {L"psDashDotDot", psDashDotDot}, {L"psClear", psClear},
                                {L"psInsideFrame", psInsideFrame}, {L"psUserStyle", psUserStyle},
                                {L"psAlternate", psAlternate}}, L"TPenStyle"};

const TIdentMap PenModeIdents{{{L"pmBlack", pmBlack}, {L"pmWhite", pmWhite}, {L"pmNop", pmNop}, {L"pmNot", pmNot},
                               {L"pmCopy", pmCopy}, {L"pmNotCopy", pmNotCopy}, {L"pmMergePenNot", pmMergePenNot},
                               {L"pmMaskPenNot", pmMaskPenNot}, {L"pmMergeNotPen", pmMergeNotPen},
                               {L"pmMaskNotPen", pmMaskNotPen}, {L"pmMerge", pmMerge}, {L"pmNotMerge", pmNotMerge},
                               {L"pmMask", pmMask}, {L"pmNotMask", pmNotMask}, {L"pmXor", pmXor},
                               {L"pmNotXor", pmNotXor}}, L"TPenMode"};

int PenModeToROP2(TPenMode mode) {
    static const int rop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,         R2_NOT,      R2_COPYPEN,  R2_NOTCOPYPEN,
                               R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
    return (mode >= pmBlack && mode <= pmNotXor) ? rop2[mode] : R2_COPYPEN;
}

const TIdentMap BrushStyleIdents{{{L"bsSolid", bsSolid}, {L"bsClear", bsClear}, {L"bsHorizontal", bsHorizontal},
                                  {L"bsVertical", bsVertical}, {L"bsFDiagonal", bsFDiagonal},
                                  {L"bsBDiagonal", bsBDiagonal}, {L"bsCross", bsCross},
                                  {L"bsDiagCross", bsDiagCross}}, L"TBrushStyle"};

// ---------------------------------------------------------------------------------------
// TFont

namespace {

// Face name of the system's message font (Segoe UI, or the Japanese UI font on
// Japanese Windows); asked once.
const UnicodeString& DefaultFontName() {
    static const UnicodeString name = [] {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0) && ncm.lfMessageFont.lfFaceName[0])
            return UnicodeString(ncm.lfMessageFont.lfFaceName);
        return UnicodeString(L"Segoe UI");
    }();
    return name;
}

}  // namespace

const TClassInfo& TFont::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TFont, TPersistent>(
        L"TFont", {
                      IntProp(L"Charset", &TFont::Charset, &TFont::SetCharset, int64_t(DEFAULT_CHARSET), &CharsetIdents),
                      IntProp(L"Color", &TFont::Color, &TFont::SetColor, int64_t(clWindowText), &ColorIdents),
                      IntProp(L"Height", &TFont::Height, &TFont::SetHeight, std::nullopt),
                      StrProp(L"Name", &TFont::Name, &TFont::SetName, std::nullopt),
                      SetProp(L"Style", &TFont::Style, &TFont::SetStyle, FontStyleIdents, 0u),
                  });
    return info;
}

TFont::TFont() : name_(DefaultFontName()), height_(-12), charset_(DEFAULT_CHARSET), color_(clWindowText) {}

TFont::~TFont() {
    if (handle_) DeleteObject(handle_);
}

void TFont::Assign(const TPersistent& source) {
    const TFont* f = dynamic_cast<const TFont*>(&source);
    if (!f) return TPersistent::Assign(source);
    if (f == this) return;
    if (name_ == f->name_ && height_ == f->height_ && charset_ == f->charset_ && color_ == f->color_ &&
        style_ == f->style_ && ppi_ == f->ppi_)
        return;
    name_ = f->name_;
    height_ = f->height_;
    charset_ = f->charset_;
    color_ = f->color_;
    style_ = f->style_;
    ppi_ = f->ppi_;
    Changed();
}

void TFont::SetName(const UnicodeString& v) {
    if (v == name_ || v.IsEmpty()) return;
    name_ = v;
    Changed();
}

namespace {

// v * m / d rounded as MulDiv rounds, held to the font's heights: MulDiv gives -1 where
// the result overflows, a tiny font for a huge one.
int FontHeightScaled(int64_t v, int m, int d) {
    const double scaled = std::round(static_cast<double>(v) * m / d);
    return static_cast<int>(std::clamp(scaled, double(-kMaxFontHeight), double(kMaxFontHeight)));
}

}  // namespace

void TFont::SetHeight(int v) {
    // Drawing a word at 32767 pixels keeps GDI busy for seconds, the program deaf meanwhile.
    StoreHeight(std::clamp(v, -kMaxFontHeight, kMaxFontHeight));
}

void TFont::SetDrawingHeight(int v) { StoreHeight(std::clamp(v, -kMaxDrawingFontHeight, kMaxDrawingFontHeight)); }

void TFont::StoreHeight(int v) {
    if (v == height_) return;
    height_ = v;
    Changed();
}

int TFont::Size() const { return -MulDiv(height_, 72, ppi_ > 0 ? ppi_ : 96); }

void TFont::SetSize(int v) { SetHeight(FontHeightScaled(-int64_t(v), ppi_ > 0 ? ppi_ : 96, 72)); }

void TFont::ScaleBy(int m, int d) {
    if (d == 0) return;
    ppi_ = MulDiv(ppi_, m, d);
    SetHeight(FontHeightScaled(height_, m, d));
}

void TFont::SetCharset(uint8_t v) {
    if (v == charset_) return;
    charset_ = v;
    Changed();
}

void TFont::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TFont::SetStyle(uint32_t v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

HFONT TFont::Handle() const {
    if (!handle_) {
        LOGFONTW lf{};
        lf.lfHeight = height_;
        lf.lfWeight = (style_ & (1u << fsBold)) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style_ & (1u << fsItalic)) ? TRUE : FALSE;
        lf.lfUnderline = (style_ & (1u << fsUnderline)) ? TRUE : FALSE;
        lf.lfStrikeOut = (style_ & (1u << fsStrikeOut)) ? TRUE : FALSE;
        lf.lfCharSet = charset_;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        wcsncpy_s(lf.lfFaceName, LF_FACESIZE, name_.c_str(), _TRUNCATE);
        handle_ = CreateFontIndirectW(&lf);
        if (!handle_) handle_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return handle_;
}

void TFont::Changed() {
    // Listeners swap the new handle in before the old one goes.
    HFONT old = handle_;
    handle_ = nullptr;
    if (OnChange) OnChange(this);
    if (old && old != GetStockObject(DEFAULT_GUI_FONT)) DeleteObject(old);
}

// ---------------------------------------------------------------------------------------
// TPen, TBrush

const TClassInfo& TPen::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPen, TPersistent>(
        L"TPen", {
                     IntProp(L"Color", &TPen::Color, &TPen::SetColor, int64_t(clBlack), &ColorIdents),
                     EnumProp(L"Mode", &TPen::Mode, &TPen::SetMode, PenModeIdents, std::optional(pmCopy)),
                     EnumProp(L"Style", &TPen::Style, &TPen::SetStyle, PenStyleIdents, std::optional(psSolid)),
                     IntProp(L"Width", &TPen::Width, &TPen::SetWidth, int64_t(1)),
                 });
    return info;
}

TPen::~TPen() {
    if (handle_) DeleteObject(handle_);
}

void TPen::Assign(const TPersistent& source) {
    const TPen* p = dynamic_cast<const TPen*>(&source);
    if (!p) return TPersistent::Assign(source);
    if (p == this || (color_ == p->color_ && width_ == p->width_ && style_ == p->style_ && mode_ == p->mode_ &&
                      dashes_ == p->dashes_))
        return;
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    dashes_ = p->dashes_;
    Changed();
}

void TPen::SetMode(TPenMode v) {
    if (v == mode_) return;
    mode_ = v;
    Changed();
}

void TPen::SetUserDashes(const std::vector<uint32_t>& v) {
    if (v == dashes_) return;
    dashes_ = v;
    Changed();
}

void TPen::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TPen::SetWidth(int v) {
    // GDI draws one line of a far wider pen for minutes, deaf to the program meanwhile.
    v = std::clamp(v, 0, kMaxPenWidth);
    if (v == width_) return;
    width_ = v;
    Changed();
}

void TPen::SetStyle(TPenStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TPen::FollowSystemColors() {
    if (handle_ && IsSystemColor(color_) && colorsGeneration_ != g_colorsGeneration) Changed();
}

HPEN TPen::Handle() const {
    if (!handle_) {
        colorsGeneration_ = g_colorsGeneration;
        const COLORREF rgb = ColorToRGB(color_);
        if (style_ == psAlternate) {
            // Every other pixel: only a cosmetic (one-pixel) pen can do that.
            LOGBRUSH lb{BS_SOLID, rgb, 0};
            handle_ = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
        } else if (style_ == psUserStyle && !dashes_.empty()) {
            LOGBRUSH lb{BS_SOLID, rgb, 0};
            std::vector<DWORD> dashes(dashes_.begin(), dashes_.end());
            // GDI takes at most 16 entries.
            const DWORD count = static_cast<DWORD>(std::min<size_t>(dashes.size(), 16));
            // Geometric, so the lengths are pixels at any width; flat ends keep gaps exact.
            handle_ = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT,
                                   static_cast<DWORD>(std::max(width_, 1)), &lb, count, dashes.data());
        } else {
            static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
            const int s = (style_ >= psSolid && style_ <= psInsideFrame) ? styles[style_] : PS_SOLID;
            handle_ = CreatePen(s, width_, rgb);
        }
        if (!handle_) handle_ = CreatePen(PS_SOLID, width_, rgb);
    }
    return handle_;
}

void TPen::Changed() {
    HPEN old = handle_;
    handle_ = nullptr;
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

const TClassInfo& TBrush::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBrush, TPersistent>(
        L"TBrush", {
                       IntProp(L"Color", &TBrush::Color, &TBrush::SetColor, int64_t(clWhite), &ColorIdents),
                       EnumProp(L"Style", &TBrush::Style, &TBrush::SetStyle, BrushStyleIdents, std::optional(bsSolid)),
                   });
    return info;
}

TBrush::~TBrush() {
    if (handle_) DeleteObject(handle_);
}

void TBrush::Assign(const TPersistent& source) {
    const TBrush* b = dynamic_cast<const TBrush*>(&source);
    if (!b) return TPersistent::Assign(source);
    if (b == this || (color_ == b->color_ && style_ == b->style_)) return;
    color_ = b->color_;
    style_ = b->style_;
    Changed();
}

void TBrush::SetColor(TColor v) {
    if (v == color_) return;
    color_ = v;
    Changed();
}

void TBrush::SetStyle(TBrushStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

void TBrush::FollowSystemColors() {
    if (handle_ && IsSystemColor(color_) && colorsGeneration_ != g_colorsGeneration) Changed();
}

HBRUSH TBrush::Handle() const {
    if (!handle_) {
        colorsGeneration_ = g_colorsGeneration;
        switch (style_) {
        case bsSolid: handle_ = CreateSolidBrush(ColorToRGB(color_)); break;
        case bsClear: {
            LOGBRUSH lb{BS_NULL, 0, 0};
            handle_ = CreateBrushIndirect(&lb);
            break;
        }
        default: {
            static const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
            const int i = std::clamp(static_cast<int>(style_) - static_cast<int>(bsHorizontal), 0, 5);
            handle_ = CreateHatchBrush(hatches[i], ColorToRGB(color_));
            break;
        }
        }
    }
    return handle_;
}

void TBrush::Changed() {
    HBRUSH old = handle_;
    handle_ = nullptr;
    if (OnChange) OnChange(this);
    if (old) DeleteObject(old);
}

// ---------------------------------------------------------------------------------------
// TCanvas

const TClassInfo& TCanvas::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TCanvas, TPersistent>(L"TCanvas", {});
    return info;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()) {
    // A handle about to be deleted must not stay selected: put the DC's own back first.
    font_->OnChange = [this](TObject*) {
        if (dc_ && oldFont_) {
            SelectObject(dc_, oldFont_);
            oldFont_ = nullptr;
        }
    };
    pen_->OnChange = [this](TObject*) {
        if (dc_ && oldPen_) {
            SelectObject(dc_, oldPen_);
            oldPen_ = nullptr;
        }
    };
    brush_->OnChange = [this](TObject*) {
        if (dc_ && oldBrush_) {
            SelectObject(dc_, oldBrush_);
            oldBrush_ = nullptr;
        }
    };
}

TCanvas::~TCanvas() { Deselect(); }

void TCanvas::SetHandle(HDC dc) {
    if (dc == dc_) return;
    Deselect();
    dc_ = dc;
}

HDC TCanvas::RequireHandle() {
    if (dc_) ValidateHandle();
    if (!dc_) CreateHandle();
    return dc_;
}

HDC TCanvas::Handle() {
    if (!RequireHandle()) return nullptr;
    Select();
    return dc_;
}

void TCanvas::Select() {
    if (!dc_) return;
    pen_->FollowSystemColors();
    brush_->FollowSystemColors();
    if (!oldFont_) oldFont_ = SelectObject(dc_, font_->Handle());
    if (!oldPen_) oldPen_ = SelectObject(dc_, pen_->Handle());
    if (!oldBrush_) oldBrush_ = SelectObject(dc_, brush_->Handle());
    SetTextColor(dc_, ColorToRGB(font_->Color()));
    SetROP2(dc_, PenModeToROP2(pen_->Mode()));
    if (brush_->Style() == bsClear) {
        SetBkMode(dc_, TRANSPARENT);
    } else {
        SetBkMode(dc_, OPAQUE);
        SetBkColor(dc_, ColorToRGB(brush_->Color()));
    }
}

void TCanvas::Deselect() {
    if (!dc_) return;
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    oldFont_ = oldPen_ = oldBrush_ = nullptr;
}

void TCanvas::FillRect(const TRect& r) {
    if (!RequireHandle()) return;
    Select();
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    ::FillRect(dc_, &rc, brush_->Handle());
}

void TCanvas::FrameRect(const TRect& r) {
    if (!RequireHandle()) return;
    Select();
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    ::FrameRect(dc_, &rc, brush_->Handle());
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!RequireHandle()) return;
    Select();
    ::Rectangle(dc_, x1, y1, x2, y2);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (!RequireHandle()) return;
    Select();
    ::Ellipse(dc_, x1, y1, x2, y2);
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h) {
    if (!RequireHandle()) return;
    Select();
    ::RoundRect(dc_, x1, y1, x2, y2, w, h);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (points.empty() || !RequireHandle()) return;
    Select();
    std::vector<POINT> pts;
    for (const TPoint& p : points) pts.push_back(POINT{p.X, p.Y});
    ::Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
    penPos_ = points.back();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    if (points.empty() || !RequireHandle()) return;
    Select();
    std::vector<POINT> pts;
    for (const TPoint& p : points) pts.push_back(POINT{p.X, p.Y});
    ::Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
}

void TCanvas::MoveTo(int x, int y) {
    penPos_ = TPoint{x, y};
    if (RequireHandle()) MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
    penPos_ = TPoint{x, y};
    if (!RequireHandle()) return;
    Select();
    ::LineTo(dc_, x, y);
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text) {
    if (!RequireHandle()) return;
    Select();
    ExtTextOutW(dc_, x, y, static_cast<UINT>(textFlags_), nullptr, text.c_str(), static_cast<UINT>(text.Length()), nullptr);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const UnicodeString& text) {
    if (!RequireHandle()) return;
    Select();
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    UINT options = ETO_CLIPPED | static_cast<UINT>(textFlags_);
    if (brush_->Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutW(dc_, x, y, options, &rc, text.c_str(), static_cast<UINT>(text.Length()), nullptr);
}

TSize TCanvas::TextExtent(const UnicodeString& text) {
    SIZE size{0, 0};
    if (RequireHandle()) {
        Select();
        GetTextExtentPoint32W(dc_, text.c_str(), text.Length(), &size);
    } else {
        // Measuring works without a bound DC, as with a control's canvas outside painting.
        const TMemoryDC dc(nullptr);
        if (dc) {
            const TSelectObject keep(dc, font_->Handle());
            GetTextExtentPoint32W(dc, text.c_str(), text.Length(), &size);
        }
    }
    return TSize{size.cx, size.cy};
}

int TCanvas::TextWidth(const UnicodeString& text) { return TextExtent(text).cx; }

int TCanvas::TextHeight(const UnicodeString& text) { return TextExtent(text).cy; }

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(this, Rect(x, y, x + graphic->Width(), y + graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    graphic->Draw(this, r);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& src) {
    if (!source || !RequireHandle()) return;
    HDC from = source->Handle();
    if (!from) return;
    Select();
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dest.Left, dest.Top, dest.Width(), dest.Height(), from, src.Left, src.Top, src.Width(),
               src.Height(), copyMode_);
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& src, TColor transparentColor) {
    if (!bitmap || bitmap->Empty() || !RequireHandle()) return;
    Select();
    TCanvas* bc = bitmap->Canvas();
    TransparentBlt(dc_, dest.Left, dest.Top, dest.Width(), dest.Height(), bc->Handle(), src.Left, src.Top,
                   src.Width(), src.Height(), ColorToRGB(transparentColor));
}

void TCanvas::DrawFocusRect(const TRect& r) {
    if (!RequireHandle()) return;
    Select();
    RECT rc{r.Left, r.Top, r.Right, r.Bottom};
    ::DrawFocusRect(dc_, &rc);
}

TColor TCanvas::Pixel(int x, int y) {
    if (!RequireHandle()) return clNone;
    const COLORREF c = GetPixel(dc_, x, y);
    return c == CLR_INVALID ? clNone : static_cast<TColor>(c);
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    if (RequireHandle()) ::SetPixelV(dc_, x, y, ColorToRGB(c));
}

// ---------------------------------------------------------------------------------------
// TGraphic, TBitmap

const TClassInfo& TGraphic::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TGraphic, TPersistent>(
        L"TGraphic", {
                         BinaryProp(L"Data", &TGraphic::Data, &TGraphic::SetData),
                     });
    return info;
}

namespace {

std::map<UnicodeString, std::function<std::unique_ptr<TGraphic>()>>& GraphicClasses() {
    static std::map<UnicodeString, std::function<std::unique_ptr<TGraphic>()>> classes{
        {L"TBITMAP", [] { return std::make_unique<TBitmap>(); }},
        {L"TICON", [] { return std::make_unique<TIcon>(); }},
        {L"TPNGIMAGE", [] { return std::make_unique<TPngImage>(); }},
        {L"TJPEGIMAGE", [] { return std::make_unique<TJPEGImage>(); }},
        {L"TGIFIMAGE", [] { return std::make_unique<TGIFImage>(); }},
    };
    return classes;
}

}  // namespace

void RegisterGraphicClass(const UnicodeString& className, std::function<std::unique_ptr<TGraphic>()> create) {
    GraphicClasses()[className.UpperCase()] = std::move(create);
}

std::unique_ptr<TGraphic> CreateGraphic(const UnicodeString& className) {
    auto& classes = GraphicClasses();
    auto it = classes.find(className.UpperCase());
    return it == classes.end() ? nullptr : it->second();
}

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBitmap, TGraphic>(L"TBitmap", {});
    return info;
}

const TIdentMap PixelFormatIdents{{{L"pfDevice", pfDevice}, {L"pf1bit", pf1bit}, {L"pf8bit", pf8bit},
                                   {L"pf24bit", pf24bit}, {L"pf32bit", pf32bit}}, L"TPixelFormat"};

// A bitmap's canvas makes the bitmap's memory DC again when it needs one.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}

protected:
    void CreateHandle() override { bitmap_->AttachDC(); }

private:
    TBitmap* bitmap_;
};

namespace {

int BitsPerPixel(TPixelFormat f) {
    switch (f) {
    case pf1bit: return 1;
    case pf8bit: return 8;
    case pf24bit: return 24;
    default: return 32;
    }
}

size_t Stride(int width, int bits) { return ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4; }

RGBQUAD Quad(uint8_t r, uint8_t g, uint8_t b) { return RGBQUAD{b, g, r, 0}; }

// The colour table of a new pf8bit bitmap: black first, the sixteen standard colours,
// a 6 x 6 x 6 colour cube and greys, white last; every named basic colour is exact.
const std::vector<RGBQUAD>& DefaultPalette8() {
    static const std::vector<RGBQUAD> table = [] {
        std::vector<RGBQUAD> t;
        const TColor basics[] = {clBlack, clMaroon, clGreen, clOlive, clNavy,   clPurple, clTeal, clGray,
                                 clSilver, clRed,   clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
        for (TColor c : basics) t.push_back(Quad(GetRValue(c), GetGValue(c), GetBValue(c)));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) t.push_back(Quad(uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)));
        for (int i = 1; t.size() < 255; ++i) t.push_back(Quad(uint8_t(i * 10), uint8_t(i * 10), uint8_t(i * 10)));
        t.push_back(Quad(255, 255, 255));
        return t;
    }();
    return table;
}

const std::vector<RGBQUAD>& DefaultPalette1() {
    static const std::vector<RGBQUAD> table{Quad(0, 0, 0), Quad(255, 255, 255)};
    return table;
}

uint32_t QuadToRgb(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// Nearest entry of a colour table (by the sum of squared channel differences).
class NearestIndex {
public:
    explicit NearestIndex(const std::vector<RGBQUAD>& table) : table_(table) {}
    uint8_t operator()(uint32_t rgb) {
        if (auto it = cache_.find(rgb); it != cache_.end()) return it->second;
        const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
        int best = 0;
        long bestDistance = LONG_MAX;
        for (size_t i = 0; i < table_.size() && i < 256; ++i) {
            const int dr = r - table_[i].rgbRed, dg = g - table_[i].rgbGreen, db = b - table_[i].rgbBlue;
            const long d = long(dr) * dr + long(dg) * dg + long(db) * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
        return cache_[rgb] = static_cast<uint8_t>(best);
    }

private:
    const std::vector<RGBQUAD>& table_;
    std::map<uint32_t, uint8_t> cache_;
};

// A top-down DIB section; nullptr when the size is empty or GDI refuses.
HBITMAP MakeSection(int width, int height, TPixelFormat format, const std::vector<RGBQUAD>& palette, void** bits) {
    *bits = nullptr;
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint8_t> buffer(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(buffer.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = width;
    bi->bmiHeader.biHeight = -height;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(BitsPerPixel(format));
    bi->bmiHeader.biCompression = BI_RGB;
    const size_t colours = std::min<size_t>(palette.size(), 256);
    bi->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
    std::copy_n(palette.begin(), colours, bi->bmiColors);
    return CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

// Pixels of any bitmap as 0x00RRGGBB, top row first, through GDI.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (pixels.empty()) return pixels;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    const TWindowDC screen(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    FreeDC();
    if (bitmap_) DeleteObject(bitmap_);
}

void TBitmap::FreeDC() {
    if (canvas_) canvas_->SetHandle(nullptr);
    if (dc_) {
        if (oldBitmap_) SelectObject(dc_, oldBitmap_);
        DeleteDC(dc_);
    }
    dc_ = nullptr;
    oldBitmap_ = nullptr;
}

void TBitmap::Dormant() { FreeDC(); }

HDC TBitmap::AttachDC() {
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        if (dc_ && bitmap_) oldBitmap_ = SelectObject(dc_, bitmap_);
    }
    if (canvas_ && !canvas_->HandleAllocated()) canvas_->SetHandle(dc_);
    return dc_;
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
    AttachDC();
    return canvas_.get();
}

void TBitmap::Replace(HBITMAP bitmap, void* bits, TPixelFormat format, int width, int height,
                      std::vector<RGBQUAD> palette) {
    FreeDC();
    if (bitmap_ && bitmap_ != bitmap) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    bits_ = bits;
    format_ = format;
    palette_ = std::move(palette);
    width_ = bitmap ? width : 0;
    height_ = bitmap ? height : 0;
}

// A blank bitmap of the given size and format (none for an empty size).
void TBitmap::NewBitmap(int width, int height, TPixelFormat format, std::vector<RGBQUAD> palette) {
    if (format == pf8bit && palette.empty()) palette = DefaultPalette8();
    if (format == pf1bit && palette.size() != 2) palette = DefaultPalette1();
    if (format != pf8bit && format != pf1bit) palette.clear();
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    if (width > 0 && height > 0) {
        if (format == pfDevice) {
            bitmap = CreateCompatibleBitmap(TWindowDC(nullptr), width, height);
            if (bitmap) {  // black, as a new DIB section is
                const TMemoryDC dc(nullptr);
                const TSelectObject keep(dc, bitmap);
                PatBlt(dc, 0, 0, width, height, BLACKNESS);
            }
        } else {
            bitmap = MakeSection(width, height, format, palette, &bits);
        }
        if (!bitmap) throw EOutOfResources(L"Cannot make a bitmap of " + IntToStr(width) + L" x " + IntToStr(height));
    }
    Replace(bitmap, bits, format, width, height, std::move(palette));
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_ && bitmap_) return;
    NewBitmap(width, height, format_, palette_);
    Changed();
}

std::vector<uint32_t> TBitmap::ReadPixels() const {
    if (!bitmap_) return {};
    if (!bits_) return PixelsOf(bitmap_, width_, height_);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    const size_t stride = Stride(width_, BitsPerPixel(format_));
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(bits_) + stride * static_cast<size_t>(y);
        uint32_t* out = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int x = 0; x < width_; ++x) {
            switch (format_) {
            case pf1bit: {
                const size_t i = (row[x / 8] >> (7 - x % 8)) & 1;
                out[x] = i < palette_.size() ? QuadToRgb(palette_[i]) : 0;
                break;
            }
            case pf8bit: out[x] = row[x] < palette_.size() ? QuadToRgb(palette_[row[x]]) : 0; break;
            case pf24bit: out[x] = (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
            default: out[x] = reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu; break;
            }
        }
    }
    return pixels;
}

// Writes 0x00RRGGBB pixels (top row first) into a bitmap of the same size.
void TBitmap::WritePixels(const std::vector<uint32_t>& pixels) {
    if (!bitmap_ || pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) return;
    if (!bits_) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width_;
        bi.bmiHeader.biHeight = -height_;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetDIBits(TWindowDC(nullptr), bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &bi, DIB_RGB_COLORS);
        return;
    }
    GdiFlush();
    NearestIndex nearest(palette_);
    const size_t stride = Stride(width_, BitsPerPixel(format_));
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = static_cast<uint8_t*>(bits_) + stride * static_cast<size_t>(y);
        const uint32_t* in = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        for (int x = 0; x < width_; ++x) {
            const uint32_t p = in[x];
            switch (format_) {
            case pf1bit: {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                if (nearest(p)) row[x / 8] |= bit;
                else row[x / 8] &= static_cast<uint8_t>(~bit);
                break;
            }
            case pf8bit: row[x] = nearest(p); break;
            case pf24bit:
                row[3 * x] = uint8_t(p);
                row[3 * x + 1] = uint8_t(p >> 8);
                row[3 * x + 2] = uint8_t(p >> 16);
                break;
            default: reinterpret_cast<uint32_t*>(row)[x] = p; break;
            }
        }
    }
}

void TBitmap::SetPixelFormat(TPixelFormat v) {
    if (v < pfDevice || v > pf32bit) throw EInvalidGraphic(L"Unsupported pixel format");
    if (v == format_) return;
    if (!bitmap_) {
        format_ = v;
        palette_.clear();
        if (v == pf8bit) palette_ = DefaultPalette8();
        if (v == pf1bit) palette_ = DefaultPalette1();
        return;
    }
    const std::vector<uint32_t> pixels = ReadPixels();
    NewBitmap(width_, height_, v, {});
    WritePixels(pixels);
    Changed();
}

void TBitmap::SetHandleType(TBitmapHandleType v) {
    if (v == HandleType()) return;
    SetPixelFormat(v == bmDDB ? pfDevice : pf32bit);
}

int TBitmap::BytesPerScanLine() const {
    if (format_ == pfDevice) return static_cast<int>(Stride(width_, 32));
    return static_cast<int>(Stride(width_, BitsPerPixel(format_)));
}

void* TBitmap::ScanLine(int row) {
    if (!bitmap_ || row < 0 || row >= height_) throw ERangeError(L"Scan line index out of range");
    if (!bits_) SetPixelFormat(pf32bit);
    if (!bits_) throw EInvalidGraphic(L"The bitmap has no pixel rows");
    GdiFlush();
    return static_cast<uint8_t*>(bits_) + static_cast<size_t>(row) * Stride(width_, BitsPerPixel(format_));
}

TColor TBitmap::PixelColor(int x, int y) const {
    if (!bitmap_ || x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
    uint32_t rgb = 0;
    if (bits_) {
        GdiFlush();
        const uint8_t* row = static_cast<const uint8_t*>(bits_) + Stride(width_, BitsPerPixel(format_)) * size_t(y);
        switch (format_) {
        case pf1bit: {
            const size_t i = (row[x / 8] >> (7 - x % 8)) & 1;
            rgb = i < palette_.size() ? QuadToRgb(palette_[i]) : 0;
            break;
        }
        case pf8bit: rgb = row[x] < palette_.size() ? QuadToRgb(palette_[row[x]]) : 0; break;
        case pf24bit: rgb = (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
        default: rgb = reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu; break;
        }
    } else {
        // The bitmap's own DC when it has one (a bitmap is selected into one DC at most).
        COLORREF c = CLR_INVALID;
        if (dc_) {
            c = GetPixel(dc_, x, y);
        } else {
            const TMemoryDC dc(nullptr);
            const TSelectObject keep(dc, bitmap_);
            c = GetPixel(dc, x, y);
        }
        if (c == CLR_INVALID) return clNone;
        return static_cast<TColor>(c);
    }
    // 0x00RRGGBB to the 0x00BBGGRR of a TColor.
    return static_cast<TColor>(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
}

TColor TBitmap::TransparentColor() const {
    if (transparentMode_ == tmFixed && transparentColor_ != clNone) return transparentColor_;
    return height_ > 0 ? PixelColor(0, height_ - 1) : clNone;
}

void TBitmap::SetTransparentColor(TColor v) {
    transparentColor_ = v;
    transparentMode_ = v == clNone ? tmAuto : tmFixed;
}

void TBitmap::Assign(const TPersistent& source) {
    const auto* src = dynamic_cast<const TBitmap*>(&source);
    if (!src) return inherited::Assign(source);
    if (src == this) return;
    NewBitmap(src->width_, src->height_, src->format_, src->palette_);
    if (bits_ && src->bits_) {
        GdiFlush();  // drawing on either canvas may still be queued
        std::memcpy(bits_, src->bits_, Stride(width_, BitsPerPixel(format_)) * static_cast<size_t>(height_));
    } else if (bitmap_) {
        WritePixels(src->ReadPixels());
    }
    transparent_ = src->transparent_;
    transparentMode_ = src->transparentMode_;
    transparentColor_ = src->transparentColor_;
    Changed();
}

void TBitmap::SetHandle(HBITMAP bitmap) {
    if (bitmap == bitmap_) return;
    if (!bitmap) {
        Replace(nullptr, nullptr, format_, 0, 0, palette_);
        Changed();
        return;
    }
    DIBSECTION ds{};
    if (GetObjectW(bitmap, sizeof(ds), &ds) == sizeof(ds)) {
        const int width = ds.dsBm.bmWidth, height = std::abs(ds.dsBm.bmHeight);
        const int bpp = ds.dsBm.bmBitsPixel;
        std::vector<RGBQUAD> table;
        if (bpp <= 8) {
            table.resize(size_t(1) << bpp);
            const TMemoryDC dc(nullptr);
            const TSelectObject keep(dc, bitmap);
            table.resize(GetDIBColorTable(dc, 0, static_cast<UINT>(table.size()), table.data()));
        }
        const TPixelFormat format = bpp == 1 ? pf1bit : bpp <= 8 ? pf8bit : bpp == 32 ? pf32bit : pf24bit;
        const bool usable = ds.dsBmih.biHeight < 0 && ds.dsBmih.biCompression == BI_RGB &&
                            (bpp == 1 || bpp == 8 || bpp == 24 || bpp == 32);
        if (usable) {
            Replace(bitmap, ds.dsBm.bmBits, format, width, height, std::move(table));
        } else {
            // Bottom-up or of another depth: into a top-down section of the nearest format.
            const std::vector<uint32_t> pixels = PixelsOf(bitmap, width, height);
            if (format == pf8bit) table.resize(256, Quad(0, 0, 0));
            DeleteObject(bitmap);
            NewBitmap(width, height, format, std::move(table));
            WritePixels(pixels);
        }
    } else {
        BITMAP bm{};
        if (!GetObjectW(bitmap, sizeof(bm), &bm)) throw EInvalidGraphic(L"Invalid bitmap handle");
        Replace(bitmap, nullptr, pfDevice, bm.bmWidth, bm.bmHeight, {});
    }
    Changed();
}

HBITMAP TBitmap::ReleaseHandle() {
    FreeDC();
    HBITMAP b = bitmap_;
    bitmap_ = nullptr;
    bits_ = nullptr;
    width_ = height_ = 0;
    return b;
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (!bitmap_ || !canvas) return;
    HDC dst = canvas->Handle();
    HDC src = Canvas()->Handle();
    if (!dst || !src) return;
    if (transparent_) {
        const COLORREF key = ColorToRGB(TransparentColor());
        TransparentBlt(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, width_, height_, key);
    } else if (rect.Width() == width_ && rect.Height() == height_) {
        BitBlt(dst, rect.Left, rect.Top, width_, height_, src, 0, 0, SRCCOPY);
    } else {
        const TSavedDC saved(dst);
        SetStretchBltMode(dst, HALFTONE);
        SetBrushOrgEx(dst, 0, 0, nullptr);
        StretchBlt(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, width_, height_, SRCCOPY);
    }
}

// ---------------------------------------------------------------------------------------
// Windows bitmap files

namespace {

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

[[noreturn]] void BadBitmap(const wchar_t* why) { throw EInvalidGraphic(UnicodeString(L"Invalid bitmap: ") + why); }

// Position and width of the lowest set bit run of a channel mask.
void MaskShape(uint32_t mask, int& shift, int& bits) {
    shift = bits = 0;
    if (!mask) return;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + bits < 32 && (mask >> (shift + bits) & 1)) ++bits;
}

uint8_t Channel(uint32_t pixel, uint32_t mask) {
    int shift, bits;
    MaskShape(mask, shift, bits);
    if (!bits) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return static_cast<uint8_t>((uint64_t(v) * 255 + max / 2) / max);
}

}  // namespace

void CheckPictureSize(int64_t width, int64_t height) {
    const bool fits = width <= kMaxPictureSide && height <= kMaxPictureSide &&
                      uint64_t(std::max<int64_t>(width, 0)) * uint64_t(std::max<int64_t>(height, 0)) <= kMaxPicturePixels;
    if (!fits)
        throw EInvalidGraphic(L"The picture is too large: " + IntToStr(width) + L" x " + IntToStr(height) +
                              L" pixels (at most " + IntToStr(kMaxPictureSide) + L" a side and " +
                              IntToStr(static_cast<int64_t>(kMaxPicturePixels)) + L" in all)");
}

namespace {

uint16_t Get16BE(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Get32BE(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int32_t SizeField(uint64_t v) { return static_cast<int32_t>(std::min<uint64_t>(v, INT32_MAX)); }

// The first chunk of a PNG file is its header: width and height, big-endian.
std::optional<TSize> PngSize(const uint8_t* data, size_t size) {
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
    return TSize{SizeField(Get32BE(data + 16)), SizeField(Get32BE(data + 20))};
}

// SOF0..SOF15 but DHT, JPG and DAC: the frame headers.
bool IsFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the markers up to the first scan, as a decoder does, skipping stray bytes between
// them; each frame header (SOF0..SOF15 but DHT, JPG and DAC; DHP) gives a height and width.
std::optional<TSize> JpegSize(const uint8_t* data, size_t size) {
    std::optional<TSize> found;
    size_t at = 2;
    while (at < size) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < size && data[at] == 0xFF) ++at;  // fill bytes
        if (at >= size) break;
        const uint8_t marker = data[at++];
        if (marker == 0xD9 || marker == 0xDA) break;  // the end, or the first scan's data
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x00) continue;  // no length
        if (at + 2 > size) break;
        const size_t length = Get16BE(data + at);
        if (length < 2) break;
        if ((IsFrameMarker(marker) || marker == 0xDE) && length >= 7 && at + 7 <= size) {
            const TSize s{Get16BE(data + at + 5), Get16BE(data + at + 3)};
            found = found ? TSize{std::max(found->cx, s.cx), std::max(found->cy, s.cy)} : s;
        }
        at += length;
    }
    return found;
}

// The logical screen, grown to each frame's far edge: a decoder draws frames on a canvas
// of that size. A file cut short states what it has reached.
std::optional<TSize> GifSize(const uint8_t* data, size_t size) {
    if (size < 13) return std::nullopt;
    TSize s{Get16(data + 6), Get16(data + 8)};
    size_t at = 13;
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);  // the global colour table
    auto skipSubBlocks = [&] {
        while (at < size && data[at] != 0) at += size_t(data[at]) + 1;
        ++at;
    };
    while (at < size) {
        const uint8_t kind = data[at++];
        if (kind == 0x2C) {  // an image: left, top, width, height, flags
            if (at + 9 > size) break;
            s.cx = std::max<int32_t>(s.cx, Get16(data + at) + Get16(data + at + 4));
            s.cy = std::max<int32_t>(s.cy, Get16(data + at + 2) + Get16(data + at + 6));
            const uint8_t flags = data[at + 8];
            at += 9;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);  // its own colour table
            ++at;                                             // the LZW code size
            skipSubBlocks();
        } else if (kind == 0x21) {  // an extension: its label, then blocks of data
            ++at;
            skipSubBlocks();
        } else {
            break;  // the trailer, or damage the decoder stops at too
        }
    }
    return s;
}

// A bitmap file's info header: 16-bit sizes in the old 12-byte one, 32-bit ones in the
// others (a negative height means rows top-down).
std::optional<TSize> BmpSize(const uint8_t* data, size_t size) {
    if (size < 14 + 12) return std::nullopt;
    if (Get32(data + 14) == 12) return TSize{Get16(data + 18), Get16(data + 20)};
    const int64_t width = static_cast<int32_t>(Get32(data + 18)), height = static_cast<int32_t>(Get32(data + 22));
    return TSize{SizeField(uint64_t(width < 0 ? -width : width)), SizeField(uint64_t(height < 0 ? -height : height))};
}

// Directories, and entries over all of them, a TIFF walk reads at most. Only the first
// page is decoded; the others are checked because a decoder reads every directory as it
// opens the file. Real pages hold a few dozen entries each.
constexpr size_t kMaxTiffPages = 4096;
constexpr uint64_t kMaxTiffEntries = 1u << 20;

// Bytes of a TIFF file in its own byte order.
class TTiffReader {
public:
    TTiffReader(const uint8_t* data, size_t size) : data_(data), size_(size), big_(data[0] == 'M') {}
    bool Has(uint64_t at, uint64_t bytes) const { return at <= size_ && bytes <= size_ - at; }
    uint32_t U16(uint64_t at) const {
        const uint8_t* p = data_ + at;
        return big_ ? Get16BE(p) : Get16(p);
    }
    uint32_t U32(uint64_t at) const {
        const uint8_t* p = data_ + at;
        return big_ ? Get32BE(p) : Get32(p);
    }
    // The first value of the integer field whose 12-byte entry (tag, type, count, value
    // or offset) starts at entry; none for other types or a value outside the file.
    std::optional<uint32_t> FirstInteger(uint64_t entry) const {
        const uint32_t type = U16(entry + 2), count = U32(entry + 4);
        uint32_t bytes = 0;
        switch (type) {
        case 1: case 6: bytes = 1; break;   // BYTE, SBYTE
        case 3: case 8: bytes = 2; break;   // SHORT, SSHORT
        case 4: case 9: bytes = 4; break;   // LONG, SLONG
        default: return std::nullopt;
        }
        if (count == 0) return std::nullopt;
        uint64_t at = entry + 8;
        if (uint64_t(bytes) * count > 4) at = U32(entry + 8);
        if (!Has(at, bytes)) return std::nullopt;
        if (bytes == 1) return data_[at];
        return bytes == 2 ? U16(at) : U32(at);
    }

private:
    const uint8_t* data_;
    size_t size_;
    bool big_;
};

// Every directory (page) of the file, as a decoder may read any: the widest width and
// the tallest height any of them states. The walk stops at a directory outside the
// file, one that begins inside a directory already read, after kMaxTiffPages, or where
// the entries would go beyond kMaxTiffEntries.
std::optional<TSize> TiffSize(const uint8_t* data, size_t size) {
    if (size < 8) return std::nullopt;
    const TTiffReader tiff(data, size);
    std::optional<TSize> found;
    std::map<uint64_t, uint64_t> read;  // the directories read: first byte to end
    uint64_t entries = 0;
    uint32_t at = tiff.U32(4);
    while (at != 0 && read.size() < kMaxTiffPages && tiff.Has(at, 2)) {
        const auto after = read.upper_bound(at);
        if (after != read.begin() && std::prev(after)->second > at) break;
        const uint32_t count = tiff.U16(at);
        entries += count;
        if (entries > kMaxTiffEntries) break;
        read.emplace(at, uint64_t(at) + 2 + 12 * uint64_t(count) + 4);
        // A field given twice counts with its larger value.
        std::optional<uint32_t> width, height;
        auto keepLarger = [](std::optional<uint32_t>& kept, std::optional<uint32_t> v) {
            if (v && (!kept || *v > *kept)) kept = v;
        };
        for (uint32_t i = 0; i < count && tiff.Has(uint64_t(at) + 2 + 12 * uint64_t(i), 12); ++i) {
            const uint64_t entry = uint64_t(at) + 2 + 12 * uint64_t(i);
            const uint32_t tag = tiff.U16(entry);
            if (tag == 256) keepLarger(width, tiff.FirstInteger(entry));  // ImageWidth
            if (tag == 257) keepLarger(height, tiff.FirstInteger(entry));  // ImageLength
        }
        if (width && height) {
            const TSize s{SizeField(*width), SizeField(*height)};
            found = found ? TSize{std::max(found->cx, s.cx), std::max(found->cy, s.cy)} : s;
        }
        const uint64_t next = uint64_t(at) + 2 + 12 * uint64_t(count);
        if (!tiff.Has(next, 4)) break;
        at = tiff.U32(next);
    }
    return found;
}

}  // namespace

const std::vector<TPictureFormatInfo>& PictureFormats() {
    using namespace std::string_view_literals;
    static const std::vector<TPictureFormatInfo> formats{
        {TPictureFormat::Bmp, L"BMP", {"BM"sv}, nullptr, L"TBitmap"},
        {TPictureFormat::Png, L"PNG", {"\x89PNG\r\n\x1A\n"sv}, nullptr, L"TPngImage"},
        {TPictureFormat::Jpeg, L"JPEG", {"\xFF\xD8\xFF"sv}, nullptr, L"TJPEGImage"},
        {TPictureFormat::Gif, L"GIF", {"GIF87a"sv, "GIF89a"sv}, nullptr, L"TGIFImage"},
        // An icon directory starts with its reserved word, its type 1 and its image count.
        {TPictureFormat::Ico, L"ICO", {"\0\0\1\0"sv}, L"an image count above 0", L"TIcon"},
        // A TIFF's first page is read into a bitmap.
        {TPictureFormat::Tiff, L"TIFF", {"II*\0"sv, "MM\0*"sv}, nullptr, L"TBitmap"},
    };
    return formats;
}

TPictureFormat PictureFormatOf(const uint8_t* data, size_t size) {
    if (!data) return TPictureFormat::Unknown;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const TPictureFormatInfo& f : PictureFormats()) {
        if (std::none_of(f.Signatures.begin(), f.Signatures.end(),
                         [&](std::string_view sig) { return bytes.starts_with(sig); }))
            continue;
        if (f.Format == TPictureFormat::Ico && !(size >= 6 && Get16(data + 4) > 0)) continue;
        return f.Format;
    }
    return TPictureFormat::Unknown;
}

UnicodeString PictureFormatNames() {
    UnicodeString names;
    for (const TPictureFormatInfo& f : PictureFormats()) names += (names.IsEmpty() ? L"" : L", ") + UnicodeString(f.Name);
    return names;
}

std::optional<TSize> StatedPictureSize(const uint8_t* data, size_t size) {
    switch (PictureFormatOf(data, size)) {
    case TPictureFormat::Bmp: return BmpSize(data, size);
    case TPictureFormat::Png: return PngSize(data, size);
    case TPictureFormat::Jpeg: return JpegSize(data, size);
    case TPictureFormat::Gif: return GifSize(data, size);
    case TPictureFormat::Tiff: return TiffSize(data, size);
    default: return std::nullopt;
    }
}

namespace {

// The fewest bytes of a file that holds the pixels its headers state, where its coding
// cannot go below a known number of bits; none where the headers read so far do not say,
// or for a side beyond what the library reads (refused for that).
using TLeastBytes = std::optional<uint64_t>;

bool WithinSides(uint64_t width, uint64_t height) { return width <= kMaxPictureSide && height <= kMaxPictureSide; }

// Uncompressed rows, each padded to four bytes.
TLeastBytes BmpLeastBytes(const uint8_t* data, size_t size) {
    if (size < 14 + 12) return std::nullopt;
    const uint32_t header = Get32(data + 14);
    uint64_t width, height, bpp;
    if (header == 12) {
        width = Get16(data + 18);
        height = Get16(data + 20);
        bpp = Get16(data + 24);
    } else {
        if (header < 40 || size < 14 + 40) return std::nullopt;
        const uint32_t compression = Get32(data + 30);
        if (compression != BI_RGB && compression != BI_BITFIELDS) return std::nullopt;  // run lengths: no floor
        const int64_t w = static_cast<int32_t>(Get32(data + 18)), h = static_cast<int32_t>(Get32(data + 22));
        width = uint64_t(w < 0 ? -w : w);
        height = uint64_t(h < 0 ? -h : h);
        bpp = Get16(data + 28);
    }
    if (!WithinSides(width, height)) return std::nullopt;
    return 14 + uint64_t(header) + Stride(static_cast<int>(width), static_cast<int>(std::min<uint64_t>(bpp, 32))) * height;
}

// Deflate codes 258 bytes in two bits at best: a PNG's pixels need at least 1/1032 of
// their bytes, whether interlaced or not, besides the signature, the header chunk and the
// frame of one data chunk.
TLeastBytes PngLeastBytes(const uint8_t* data, size_t size) {
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) return std::nullopt;
    const uint64_t width = Get32BE(data + 16), height = Get32BE(data + 20);
    static const uint8_t channels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    const uint8_t depth = data[24], type = data[25];
    if (type > 6 || channels[type] == 0 || !WithinSides(width, height)) return std::nullopt;
    const uint64_t pixelBytes = (width * height * depth * channels[type] + 7) / 8;
    return 8 + 25 + 12 + (pixelBytes + 1031) / 1032;
}

// An LZW code of a GIF is two bits or more and stands for at most 4096 pixels (the
// longest string its table of 4096 entries can hold): the first image, the one shown,
// needs that many codes after its descriptor.
TLeastBytes GifLeastBytes(const uint8_t* data, size_t size) {
    if (size < 13) return std::nullopt;
    size_t at = 13;
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);
    while (at < size) {
        const uint8_t kind = data[at++];
        if (kind == 0x2C) {
            if (at + 9 > size) return std::nullopt;
            const uint64_t pixels = uint64_t(Get16(data + at + 4)) * Get16(data + at + 6);
            const uint8_t flags = data[at + 8];
            at += 9;
            if (flags & 0x80) at += 3u << ((flags & 7) + 1);
            const uint64_t codes = (pixels + 4095) / 4096;
            return at + 1 + (codes * 2 + 7) / 8;
        }
        if (kind != 0x21) return std::nullopt;
        ++at;  // an extension's label, then its blocks
        while (at < size && data[at] != 0) at += size_t(data[at]) + 1;
        ++at;
    }
    return std::nullopt;
}

// A Huffman-coded JPEG scan spends a bit or more on every 8 x 8 block of each component
// it codes (each block's DC coefficient is a Huffman code, or a refinement bit): the
// first scan needs its blocks' bits after its header. A progressive picture begins with
// the scan of DC coefficients; one that begins with an AC scan could say "no
// coefficients" for thousands of blocks in a few bits, as could arithmetic coding: both
// are refused.
TLeastBytes JpegLeastBytes(const uint8_t* data, size_t size) {
    struct TComponent {
        uint8_t Id, H, V;
    };
    std::vector<TComponent> components;
    uint64_t width = 0, height = 0;
    bool progressive = false;
    size_t at = 2;
    while (at < size) {
        if (data[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) break;
        const uint8_t marker = data[at++];
        if (marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x00) continue;
        if (at + 2 > size) break;
        const size_t length = Get16BE(data + at);
        if (length < 2 || length > size - at) break;
        const uint8_t* field = data + at;
        if (IsFrameMarker(marker) && length >= 8) {
            if (marker >= 0xC9) throw EInvalidGraphic(L"Invalid JPEG data: arithmetic coding is not supported");
            height = Get16BE(field + 3);
            width = Get16BE(field + 5);
            progressive = marker == 0xC2 || marker == 0xC6;
            components.clear();
            for (size_t i = 0, n = field[7]; i < n && 8 + 3 * i + 3 <= length; ++i)
                components.push_back({field[8 + 3 * i], uint8_t(field[9 + 3 * i] >> 4), uint8_t(field[9 + 3 * i] & 15)});
        } else if (marker == 0xDA) {
            const size_t n = length >= 3 ? field[2] : 0;
            if (components.empty() || n == 0 || length < 6 + 2 * n) return std::nullopt;
            if (progressive && field[3 + 2 * n] != 0)
                throw EInvalidGraphic(L"Invalid JPEG data: a progressive picture must begin with its DC scan");
            uint64_t hMax = 0, vMax = 0;
            for (const TComponent& c : components) {
                hMax = std::max<uint64_t>(hMax, c.H);
                vMax = std::max<uint64_t>(vMax, c.V);
            }
            uint64_t blocks = 0;
            for (size_t i = 0; i < n; ++i) {
                const auto c = std::find_if(components.begin(), components.end(),
                                            [&](const TComponent& k) { return k.Id == field[3 + 2 * i]; });
                if (c == components.end() || c->H == 0 || c->V == 0) return std::nullopt;  // no decoder reads it
                const uint64_t w = (width * c->H + hMax - 1) / hMax, h = (height * c->V + vMax - 1) / vMax;
                blocks += ((w + 7) / 8) * ((h + 7) / 8);
            }
            return at + length + (blocks + 7) / 8;
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace

void CheckPictureData(const uint8_t* data, size_t size, uint64_t total) {
    TLeastBytes least;
    switch (PictureFormatOf(data, size)) {
    case TPictureFormat::Bmp: least = BmpLeastBytes(data, size); break;
    case TPictureFormat::Png: least = PngLeastBytes(data, size); break;
    case TPictureFormat::Jpeg: least = JpegLeastBytes(data, size); break;
    case TPictureFormat::Gif: least = GifLeastBytes(data, size); break;
    default: return;  // a TIFF's many codings have no floor to hold it to
    }
    if (!least || *least <= total) return;
    const std::optional<TSize> stated = StatedPictureSize(data, size);
    const UnicodeString pixels =
        stated ? IntToStr(stated->cx) + L" x " + IntToStr(stated->cy) + L" pixels" : UnicodeString(L"its pixels");
    throw EInvalidGraphic(L"The picture is cut short: " + pixels + L" need at least " +
                          IntToStr(static_cast<int64_t>(*least)) + L" bytes, it has " +
                          IntToStr(static_cast<int64_t>(total)));
}

void CheckStatedPicture(const uint8_t* data, size_t size, uint64_t total) {
    if (const std::optional<TSize> stated = StatedPictureSize(data, size)) CheckPictureSize(stated->cx, stated->cy);
    CheckPictureData(data, size, total);
}

void TBitmap::LoadFromBytes(const uint8_t* data, size_t size) {
    if (!data || size < 14 + 40) BadBitmap(L"too short");
    if (data[0] != 'B' || data[1] != 'M') BadBitmap(L"no bitmap signature");
    const uint32_t offBits = Get32(data + 10);
    const uint8_t* info = data + 14;
    const uint32_t headerSize = Get32(info);
    if (headerSize < 40 || headerSize > size - 14) BadBitmap(L"unsupported header");
    const int32_t width = static_cast<int32_t>(Get32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(Get32(info + 8));
    const uint16_t planes = Get16(info + 12);
    const uint16_t bpp = Get16(info + 14);
    const uint32_t compression = Get32(info + 16);
    uint32_t clrUsed = Get32(info + 32);
    if (planes != 1) BadBitmap(L"planes");
    if (width <= 0 || rawHeight == 0) BadBitmap(L"size out of range");
    const bool topDown = rawHeight < 0;
    CheckPictureSize(width, topDown ? -int64_t{rawHeight} : rawHeight);
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) BadBitmap(L"bit depth");
    uint32_t masks[3] = {0, 0, 0};
    if (compression == BI_BITFIELDS) {
        if (bpp != 16 && bpp != 32) BadBitmap(L"compression");
        const size_t at = headerSize >= 52 ? 14 + 40 : 14 + headerSize;
        if (at + 12 > size) BadBitmap(L"too short");
        for (int i = 0; i < 3; ++i) masks[i] = Get32(data + at + 4 * size_t(i));
    } else if (compression == BI_RGB) {
        if (bpp == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
        } else if (bpp == 32) {
            masks[0] = 0xFF0000;
            masks[1] = 0x00FF00;
            masks[2] = 0x0000FF;
        }
    } else {
        BadBitmap(L"compressed bitmaps are not supported");
    }
    std::vector<RGBQUAD> table;
    if (bpp <= 8) {
        const uint32_t maxColours = 1u << bpp;
        if (clrUsed == 0 || clrUsed > maxColours) clrUsed = maxColours;
        const size_t at = 14 + size_t(headerSize);
        if (at + size_t(clrUsed) * 4 > size) BadBitmap(L"colour table cut short");
        for (uint32_t i = 0; i < clrUsed; ++i) {
            const uint8_t* q = data + at + 4 * size_t(i);
            table.push_back(RGBQUAD{q[0], q[1], q[2], 0});
        }
    }
    const size_t stride = Stride(width, bpp);
    if (offBits < 14 + headerSize || offBits > size || stride * size_t(height) > size - offBits)
        BadBitmap(L"pixel data cut short");
    const uint8_t* pixelsAt = data + offBits;
    auto rowAt = [&](int y) { return pixelsAt + stride * size_t(topDown ? y : height - 1 - y); };

    const TPixelFormat format = bpp == 1 ? pf1bit : bpp <= 8 ? pf8bit : bpp == 32 ? pf32bit : pf24bit;
    if (format == pf8bit) table.resize(256, Quad(0, 0, 0));
    if (format == pf1bit) table.resize(2, Quad(0, 0, 0));
    TBitmap loaded;
    loaded.NewBitmap(width, height, format, table);
    const size_t outStride = Stride(width, BitsPerPixel(format));
    auto* out = static_cast<uint8_t*>(loaded.bits_);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = rowAt(y);
        uint8_t* o = out + outStride * size_t(y);
        if (bpp == 1 || bpp == 8 || bpp == 24) {
            std::memcpy(o, in, std::min(stride, outStride));
        } else if (bpp == 4) {
            for (int x = 0; x < width; ++x) o[x] = (x % 2) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
        } else if (bpp == 16) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = Get16(in + 2 * size_t(x));
                o[3 * x + 2] = Channel(p, masks[0]);
                o[3 * x + 1] = Channel(p, masks[1]);
                o[3 * x] = Channel(p, masks[2]);
            }
        } else {  // 32
            for (int x = 0; x < width; ++x) {
                const uint32_t p = Get32(in + 4 * size_t(x));
                o[4 * x + 2] = Channel(p, masks[0]);
                o[4 * x + 1] = Channel(p, masks[1]);
                o[4 * x] = Channel(p, masks[2]);
                o[4 * x + 3] = 0;
            }
        }
    }
    NewBitmap(0, 0, format_, palette_);  // drops the old pixels
    Replace(loaded.bitmap_, loaded.bits_, format, width, height, loaded.palette_);
    loaded.bitmap_ = nullptr;
    loaded.bits_ = nullptr;
    Changed();
}

// The file header, the info header and the colour table of a bitmap file whose rows
// (bottom-up, padded to four bytes) follow at once.
std::vector<uint8_t> BitmapFileHeader(int width, int height, int bpp, const std::vector<RGBQUAD>& palette) {
    const size_t colours = palette.size();
    const size_t offBits = 14 + 40 + colours * 4;
    const size_t imageSize = Stride(width, bpp) * size_t(height);
    std::vector<uint8_t> v;
    v.reserve(offBits);
    v.push_back('B');
    v.push_back('M');
    Put32(v, static_cast<uint32_t>(offBits + imageSize));
    Put32(v, 0);
    Put32(v, static_cast<uint32_t>(offBits));
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(width));
    Put32(v, static_cast<uint32_t>(height));  // rows bottom-up, as most readers expect
    Put16(v, 1);
    Put16(v, static_cast<uint16_t>(bpp));
    Put32(v, BI_RGB);
    Put32(v, static_cast<uint32_t>(imageSize));
    Put32(v, 3780);  // 96 DPI in pixels per metre
    Put32(v, 3780);
    Put32(v, static_cast<uint32_t>(colours));
    Put32(v, 0);
    for (const RGBQUAD& q : palette) v.insert(v.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
    return v;
}

void TBitmap::WriteFileImage(const std::function<void(size_t)>& reserve,
                             const std::function<void(const uint8_t*, size_t)>& sink) const {
    // A device bitmap is written as a pf32bit DIB.
    TBitmap dib;
    const TBitmap* from = this;
    if (bitmap_ && !bits_) {
        dib.Assign(*this);
        dib.SetPixelFormat(pf32bit);
        from = &dib;
    }
    const int bpp = from->bitmap_ ? BitsPerPixel(from->format_) : 32;
    const int width = from->width_, height = from->height_;
    const size_t stride = Stride(width, bpp);
    const size_t colours = from->bitmap_ && bpp <= 8 ? from->palette_.size() : 0;
    const std::vector<uint8_t> v =
        BitmapFileHeader(width, height, bpp, colours ? from->palette_ : std::vector<RGBQUAD>());
    reserve(v.size() + stride * size_t(height));
    sink(v.data(), v.size());
    if (from->bits_) {
        GdiFlush();
        for (int y = height - 1; y >= 0; --y) sink(static_cast<const uint8_t*>(from->bits_) + stride * size_t(y), stride);
    }
}

std::vector<uint8_t> TBitmap::SaveToBytes() const {
    std::vector<uint8_t> bytes;
    WriteFileImage([&](size_t total) { bytes.reserve(total); },
                   [&](const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); });
    return bytes;
}

std::vector<uint8_t> ReadFileBytes(const UnicodeString& fileName, const TFileStartCheck& checkStart) {
    HANDLE f = CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw EOSError(L"Cannot open " + fileName, GetLastError());
    std::vector<uint8_t> bytes;
    auto readTo = [&](size_t end) {
        const size_t from = bytes.size();
        bytes.resize(end);
        DWORD got = 0;
        if (end > from && (!ReadFile(f, bytes.data() + from, static_cast<DWORD>(end - from), &got, nullptr) ||
                           got != end - from))
            throw EOSError(L"Cannot read " + fileName, GetLastError());
    };
    try {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(f, &size)) throw EOSError(L"Cannot read " + fileName, GetLastError());
        const uint64_t total = static_cast<uint64_t>(size.QuadPart);
        if (checkStart) {
            readTo(static_cast<size_t>(std::min<uint64_t>(total, kFileStartBytes)));
            checkStart(bytes.data(), bytes.size(), total);
        }
        if (total > 1024ull * 1024 * 1024) throw EOSError(L"Cannot read " + fileName, ERROR_FILE_TOO_LARGE);
        readTo(static_cast<size_t>(total));
    } catch (...) {
        CloseHandle(f);
        throw;
    }
    CloseHandle(f);
    return bytes;
}

void WriteFileBytes(const UnicodeString& fileName, const std::vector<uint8_t>& bytes) {
    HANDLE f = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw EOSError(L"Cannot create " + fileName, GetLastError());
    DWORD written = 0;
    const BOOL ok = bytes.empty() || WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(f);
    if (!ok || written != bytes.size()) throw EOSError(L"Cannot write " + fileName, error);
}

void TBitmap::LoadFromFile(const UnicodeString& fileName) { LoadFromBytes(ReadFileBytes(fileName, CheckStatedPicture)); }

void TBitmap::SaveToFile(const UnicodeString& fileName) const {
    // Streamed through one buffer: a large bitmap needs no second copy of its pixels.
    HANDLE f = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) throw EOSError(L"Cannot create " + fileName, GetLastError());
    constexpr size_t capacity = size_t(1) << 20;
    std::vector<uint8_t> buffer;
    buffer.reserve(capacity);
    DWORD error = 0;
    auto write = [&](const uint8_t* data, size_t size) {
        while (size > 0 && !error) {
            const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, capacity));
            DWORD written = 0;
            if (!WriteFile(f, data, piece, &written, nullptr) || written != piece) {
                const DWORD e = GetLastError();
                error = e ? e : ERROR_WRITE_FAULT;
            }
            data += piece;
            size -= piece;
        }
    };
    try {
        WriteFileImage([](size_t) {}, [&](const uint8_t* data, size_t size) {
            if (buffer.size() + size > capacity) {
                write(buffer.data(), buffer.size());
                buffer.clear();
            }
            if (size >= capacity) write(data, size);
            else buffer.insert(buffer.end(), data, data + size);
        });
        write(buffer.data(), buffer.size());
    } catch (...) {
        CloseHandle(f);
        throw;
    }
    CloseHandle(f);
    if (error) throw EOSError(L"Cannot write " + fileName, error);
}

// ---------------------------------------------------------------------------------------
// TBitmapFileWriter

TBitmapFileWriter::TBitmapFileWriter(const UnicodeString& fileName, int width, int height)
    : fileName_(fileName), width_(width), height_(height), stride_(Stride(std::max(width, 0), 24)) {
    CheckSize(width, height);
    file_ = CreateFileW(fileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) throw EOSError(L"Cannot create " + fileName, GetLastError());
    header_ = BitmapFileHeader(width, height, 24, {});
    Write(0, header_.data(), header_.size());
}

void TBitmapFileWriter::CheckSize(int width, int height) {
    if (width <= 0 || height <= 0) throw EInvalidGraphic(L"A bitmap file needs at least one pixel");
    // The file's size fields are 32-bit.
    if (Stride(width, 24) * uint64_t(height) > 0xFFFFFFFFull - 54)
        throw EInvalidGraphic(L"A picture of " + IntToStr(width) + L" x " + IntToStr(height) + L" does not fit a bitmap file");
}

TBitmapFileWriter::~TBitmapFileWriter() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void TBitmapFileWriter::Write(uint64_t offset, const uint8_t* data, size_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) ||
        !WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr) || written != size) {
        const DWORD error = GetLastError();
        throw EOSError(L"Cannot write " + fileName_, error ? error : ERROR_WRITE_FAULT);
    }
}

void TBitmapFileWriter::WriteRows(int y, int count, const uint8_t* rows, ptrdiff_t stride) {
    if (y < 0 || count < 0 || count > height_ - y) throw ERangeError(L"Bitmap rows out of range");
    if (count == 0) return;
    const uint64_t last = uint64_t(height_ - 1 - (y + count - 1));
    if (stride == -static_cast<ptrdiff_t>(stride_) && stride_ == size_t(width_) * 3) {
        // Bottom-up rows without padding lie in memory as the file holds them.
        Write(header_.size() + last * stride_, rows + stride * (count - 1), stride_ * size_t(count));
        return;
    }
    // The file holds the rows bottom-up: the band goes in reversed, in one piece.
    // Every byte is written below (the rows' pixels and their zero padding), so the
    // buffer is only grown, never cleared.
    band_.resize(stride_ * size_t(count));
    const size_t bytes = size_t(width_) * 3;
    for (int i = 0; i < count; ++i) {
        uint8_t* out = band_.data() + stride_ * size_t(count - 1 - i);
        std::memcpy(out, rows + stride * i, bytes);
        std::memset(out + bytes, 0, stride_ - bytes);
    }
    Write(header_.size() + last * stride_, band_.data(), band_.size());
}

void TBitmapFileWriter::Close() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    const BOOL ok = CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (!ok) throw EOSError(L"Cannot write " + fileName_, GetLastError());
}

// ---------------------------------------------------------------------------------------
// TIcon

const TClassInfo& TIcon::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TIcon, TGraphic>(L"TIcon", {});
    return info;
}

TIcon::~TIcon() {
    if (icon_) DestroyIcon(icon_);
}

namespace {
void IconSize(HICON icon, int& width, int& height) {
    width = height = 0;
    ICONINFO ii{};
    if (!icon || !GetIconInfo(icon, &ii)) return;
    const TGdiObject<HBITMAP> colour(ii.hbmColor), mask(ii.hbmMask);  // copies made for the caller
    BITMAP bm{};
    if (ii.hbmColor && GetObjectW(ii.hbmColor, sizeof(bm), &bm)) {
        width = bm.bmWidth;
        height = bm.bmHeight;
    } else if (ii.hbmMask && GetObjectW(ii.hbmMask, sizeof(bm), &bm)) {
        width = bm.bmWidth;
        height = bm.bmHeight / 2;  // mask over image
    }
}
}  // namespace

int TIcon::Width() const {
    if (icon_ && width_ == 0) IconSize(icon_, width_, height_);
    return width_;
}

int TIcon::Height() const {
    if (icon_ && height_ == 0) IconSize(icon_, width_, height_);
    return height_;
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
    if (!icon_ || !canvas || !canvas->Handle()) return;
    DrawIconEx(canvas->Handle(), rect.Left, rect.Top, icon_, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}

void TIcon::SetHandle(HICON icon) {
    if (icon == icon_) return;
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
    width_ = height_ = 0;
    file_.clear();
    Changed();
}

HICON TIcon::ReleaseHandle() {
    file_.clear();
    HICON i = icon_;
    icon_ = nullptr;
    width_ = height_ = 0;
    return i;
}

void TIcon::LoadFromResourceName(HINSTANCE instance, const UnicodeString& name, int size) {
    HANDLE h = LoadImageW(instance, name.c_str(), IMAGE_ICON, size, size, size ? 0 : LR_DEFAULTSIZE);
    if (!h) throw EResNotFound(L"Resource " + name + L" not found");
    SetHandle(static_cast<HICON>(h));
}

namespace {

[[noreturn]] void BadIcon(const wchar_t* why) { throw EInvalidGraphic(UnicodeString(L"Invalid icon: ") + why); }

// Checks one image of an .ico file before the system reads it.
void CheckIconImage(const uint8_t* p, size_t size) {
    if (PictureFormatOf(p, size) == TPictureFormat::Png) {  // a PNG image, decoded by the system
        const std::optional<TSize> stated = StatedPictureSize(p, size);
        if (!stated) BadIcon(L"image header");
        CheckPictureSize(stated->cx, stated->cy);
        return;
    }
    if (size < 40 || Get32(p) < 40 || Get32(p) > size) BadIcon(L"image header");
    const int32_t width = static_cast<int32_t>(Get32(p + 4));
    const int32_t height = static_cast<int32_t>(Get32(p + 8));  // image and mask
    const uint16_t bpp = Get16(p + 14);
    if (width <= 0 || width > 1024 || height <= 0 || height > 2048) BadIcon(L"image size");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) BadIcon(L"bit depth");
    uint32_t colours = Get32(p + 32);
    if (bpp <= 8 && (colours == 0 || colours > (1u << bpp))) colours = 1u << bpp;
    if (bpp > 8) colours = 0;
    const size_t rows = static_cast<size_t>(height) / 2;
    const size_t need = Get32(p) + colours * 4 + Stride(width, bpp) * rows + Stride(width, 1) * rows;
    if (need > size) BadIcon(L"image cut short");
}

// The directory and every image it lists.
void CheckIconFile(const uint8_t* data, size_t size) {
    if (!data || size < 6 || Get16(data) != 0 || Get16(data + 2) != 1) BadIcon(L"no icon header");
    const size_t count = Get16(data + 4);
    if (count == 0 || 6 + 16 * count > size) BadIcon(L"directory cut short");
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + 16 * i;
        const uint32_t bytes = Get32(e + 8), offset = Get32(e + 12);
        if (offset > size || bytes > size - offset) BadIcon(L"image outside the file");
        CheckIconImage(data + offset, bytes);
    }
}

}  // namespace

namespace {

int SystemIconSize() { return GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32; }

// The image of a checked .ico file nearest wanted pixels wide (of equals, the deepest), as
// an icon of cx x cy pixels (0: the image's own size); null when the system cannot read it.
HICON IconOfFile(const uint8_t* data, int wanted, int cx, int cy) {
    const size_t count = Get16(data + 4);
    size_t best = count;
    int bestWidth = 0, bestHeight = 0, bestBits = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + 16 * i;
        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = Get16(e + 6);
        const bool better = best == count || std::abs(w - wanted) < std::abs(bestWidth - wanted) ||
                            (std::abs(w - wanted) == std::abs(bestWidth - wanted) && bits > bestBits);
        if (better) {
            best = i;
            bestWidth = w;
            bestHeight = h;
            bestBits = bits;
        }
    }
    const uint8_t* e = data + 6 + 16 * best;
    const uint8_t* image = data + Get32(e + 12);
    const uint32_t bytes = Get32(e + 8);
    return CreateIconFromResourceEx(const_cast<PBYTE>(image), bytes, TRUE, 0x00030000, cx ? cx : bestWidth,
                                    cy ? cy : bestHeight, LR_DEFAULTCOLOR);
}

// An icon of an .ico file whose every image was checked first (side 0: the image's own size).
HICON CheckedIcon(const uint8_t* data, size_t size, int wanted, int side) {
    CheckIconFile(data, size);
    HICON icon = IconOfFile(data, wanted, side, side);
    if (!icon) BadIcon(L"the system cannot read it");
    return icon;
}

}  // namespace

void TIcon::LoadFromBytes(const uint8_t* data, size_t size) {
    SetHandle(CheckedIcon(data, size, SystemIconSize(), 0));
    file_.assign(data, data + size);
}

void TIcon::LoadFromBytes(const uint8_t* data, size_t size, int iconSize) {
    const int side = iconSize > 0 ? iconSize : SystemIconSize();
    SetHandle(CheckedIcon(data, size, side, side));
    file_.assign(data, data + size);
}

void TIcon::LoadFromFile(const UnicodeString& fileName, int size) {
    // Made from the bytes that were checked, never from the file read a second time.
    const TBytes file = ReadFileBytes(fileName);
    LoadFromBytes(file.data(), file.size(), size);
}

TBytes TIcon::SaveToBytes() const {
    if (!file_.empty()) return file_;
    if (!icon_) return {};
    const int w = Width(), h = Height();
    if (w <= 0 || h <= 0) return {};
    // One 32-bit image with its mask, rows bottom-up as in any .ico file.
    std::vector<uint8_t> colour(size_t(w) * size_t(h) * 4);
    const size_t maskStride = Stride(w, 1);
    std::vector<uint8_t> mask(maskStride * size_t(h));
    ICONINFO ii{};
    if (!GetIconInfo(icon_, &ii)) return {};
    const TGdiObject<HBITMAP> colourBits(ii.hbmColor), maskBits(ii.hbmMask);  // copies made for us
    const TWindowDC screen(nullptr);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } bi{};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = w;
    bi.h.biHeight = h;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 32;
    bi.h.biCompression = BI_RGB;
    if (ii.hbmColor) {
        GetDIBits(screen, ii.hbmColor, 0, static_cast<UINT>(h), colour.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                  DIB_RGB_COLORS);
    } else {
        // A two-colour icon: its image drawn on black.
        void* bits = nullptr;
        const TGdiObject<HBITMAP> section(MakeSection(w, h, pf32bit, {}, &bits));
        if (section) {
            {
                const TMemoryDC dc(screen);
                const TSelectObject keep(dc, section);
                DrawIconEx(dc, 0, 0, icon_, w, h, 0, nullptr, DI_IMAGE);
            }
            GetDIBits(screen, section, 0, static_cast<UINT>(h), colour.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                      DIB_RGB_COLORS);
        }
    }
    if (ii.hbmMask) {
        bi.h.biBitCount = 1;
        bi.h.biHeight = ii.hbmColor ? h : 2 * h;  // a two-colour icon's mask is over its image
        std::vector<uint8_t> all(maskStride * size_t(bi.h.biHeight));
        GetDIBits(screen, ii.hbmMask, 0, static_cast<UINT>(bi.h.biHeight), all.data(),
                  reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
        // Bottom-up rows: the mask of a two-colour icon is the upper half, the last rows.
        std::copy(all.end() - static_cast<std::ptrdiff_t>(mask.size()), all.end(), mask.begin());
    }

    TBytes v;
    Put16(v, 0);
    Put16(v, 1);
    Put16(v, 1);
    v.push_back(static_cast<uint8_t>(w < 256 ? w : 0));
    v.push_back(static_cast<uint8_t>(h < 256 ? h : 0));
    v.push_back(0);
    v.push_back(0);
    Put16(v, 1);
    Put16(v, 32);
    Put32(v, static_cast<uint32_t>(40 + colour.size() + mask.size()));
    Put32(v, 22);
    Put32(v, 40);
    Put32(v, static_cast<uint32_t>(w));
    Put32(v, static_cast<uint32_t>(2 * h));
    Put16(v, 1);
    Put16(v, 32);
    Put32(v, BI_RGB);
    Put32(v, static_cast<uint32_t>(colour.size() + mask.size()));
    for (int i = 0; i < 4; ++i) Put32(v, 0);
    v.insert(v.end(), colour.begin(), colour.end());
    v.insert(v.end(), mask.begin(), mask.end());
    return v;
}

// ---------------------------------------------------------------------------------------
// PNG, JPEG and GIF pictures

const TClassInfo& TEncodedImage::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TEncodedImage, TGraphic>(L"TEncodedImage", {});
    return info;
}
const TClassInfo& TPngImage::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPngImage, TEncodedImage>(L"TPngImage", {});
    return info;
}
const TClassInfo& TJPEGImage::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TJPEGImage, TEncodedImage>(L"TJPEGImage", {});
    return info;
}
const TClassInfo& TGIFImage::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TGIFImage, TEncodedImage>(L"TGIFImage", {});
    return info;
}

bool TPngImage::HasSignature(const uint8_t* data, size_t size) const {
    static const uint8_t sig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::equal(sig, sig + 8, data);
}
bool TJPEGImage::HasSignature(const uint8_t* data, size_t size) const {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}
bool TGIFImage::HasSignature(const uint8_t* data, size_t size) const {
    return size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

TEncodedImage::TEncodedImage() = default;
TEncodedImage::~TEncodedImage() = default;

int TEncodedImage::Width() const { return pixels_ ? pixels_->Width() : 0; }
int TEncodedImage::Height() const { return pixels_ ? pixels_->Height() : 0; }

void TEncodedImage::Draw(TCanvas* canvas, const TRect& rect) {
    if (!pixels_) return;
    if (!alpha_) return pixels_->Draw(canvas, rect);
    HDC dst = canvas ? canvas->Handle() : nullptr;
    HDC src = pixels_->Canvas()->Handle();
    if (!dst || !src || rect.Width() <= 0 || rect.Height() <= 0) return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, pixels_->Width(),
                  pixels_->Height(), blend);
}

void TEncodedImage::Assign(const TPersistent& source) {
    const auto* src = dynamic_cast<const TEncodedImage*>(&source);
    if (!src || &src->ClassInfo() != &ClassInfo()) return inherited::Assign(source);
    if (src == this) return;
    if (src->Empty()) {
        bytes_.clear();
        pixels_.reset();
        onWhite_.reset();
        alpha_ = false;
        Changed();
        return;
    }
    LoadFromBytes(src->bytes_);
}

namespace {

// Premultiplied pixels made opaque on white, in place.
void PutOnWhite(TBitmap& pixels) {
    for (int y = 0; y < pixels.Height(); ++y) {
        auto* p = static_cast<uint8_t*>(pixels.ScanLine(y));
        for (int x = 0; x < pixels.Width(); ++x, p += 4) {
            const uint8_t clear = static_cast<uint8_t>(255 - p[3]);
            p[0] = static_cast<uint8_t>(p[0] + clear);
            p[1] = static_cast<uint8_t>(p[1] + clear);
            p[2] = static_cast<uint8_t>(p[2] + clear);
            p[3] = 255;
        }
    }
}

// The size of a picture GDI+ has opened, held to the library's bounds before its pixels
// are asked for: a format read beyond its headers may still state a size of its own.
TSize DecodedSize(Gdiplus::GpBitmap* image) {
    UINT width = 0, height = 0;
    if (GdipGetImageWidth(image, &width) != Gdiplus::Ok || GdipGetImageHeight(image, &height) != Gdiplus::Ok ||
        width == 0 || height == 0)
        throw EInvalidGraphic(L"The picture has no size");
    CheckPictureSize(width, height);
    return TSize{static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// A read-only stream over bytes it does not own, so a decoder reads a picture file
// without a copy of it. The bytes must outlive every reference the decoder keeps.
class TBorrowedStream final : public IStream {
public:
    TBorrowedStream(const uint8_t* data, size_t size, size_t at = 0) : data_(data), size_(size), at_(at) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* got) override {
        if (!into) return STG_E_INVALIDPOINTER;
        const size_t n = at_ < size_ ? std::min<size_t>(wanted, size_ - at_) : 0;
        if (n) std::memcpy(into, data_ + at_, n);
        at_ += n;
        if (got) *got = static_cast<ULONG>(n);
        return n == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* now) override {
        int64_t base = 0;
        if (origin == STREAM_SEEK_CUR) base = static_cast<int64_t>(at_);
        else if (origin == STREAM_SEEK_END) base = static_cast<int64_t>(size_);
        else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
        const int64_t to = base + move.QuadPart;
        if (to < 0) return STG_E_INVALIDFUNCTION;
        at_ = static_cast<size_t>(to);
        if (now) now->QuadPart = at_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* to, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override {
        if (!to) return STG_E_INVALIDPOINTER;
        const size_t n = at_ < size_ ? static_cast<size_t>(std::min<uint64_t>(count.QuadPart, size_ - at_)) : 0;
        ULONG done = 0;
        const HRESULT hr = n ? to->Write(data_ + at_, static_cast<ULONG>(std::min<size_t>(n, ULONG_MAX)), &done) : S_OK;
        at_ += done;
        if (read) read->QuadPart = done;
        if (written) written->QuadPart = done;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        stat->grfMode = STGM_READ;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        *out = new TBorrowedStream(data_, size_, at_);
        return S_OK;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_;
    std::atomic<ULONG> references_{1};
};

struct TDecodedPixels {
    std::unique_ptr<TBitmap> Pixels;  // pf32bit
    bool Alpha = false;               // premultiplied with it
};

// Pixels at 32 bits, a band of rows at a time: a decoder that converts through a buffer
// of its own then holds a band of them, not a second picture.
int BandRows(int stride) { return std::max(1, (16 << 20) / std::max(stride, 1)); }

// Whether any pixel of premultiplied 32-bit pixels is less than opaque.
bool AnyTransparent(TBitmap& pixels) {
    for (int y = 0; y < pixels.Height(); ++y) {
        const auto* p = static_cast<const uint8_t*>(pixels.ScanLine(y));
        for (int x = 0; x < pixels.Width(); ++x)
            if (p[4 * x + 3] != 255) return true;
    }
    return false;
}

// A COM interface pointer, released when it goes.
template <typename T>
class TComRef {
public:
    TComRef() = default;
    ~TComRef() {
        if (p_) p_->Release();
    }
    TComRef(const TComRef&) = delete;
    TComRef& operator=(const TComRef&) = delete;
    T** Put() {
        if (p_) p_->Release();
        p_ = nullptr;
        return &p_;
    }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

// GIF pictures through GDI+, which composes the first frame onto the logical screen as
// the format describes (a decoder hands out the frame alone); others where the system's
// imaging component is missing.
TDecodedPixels DecodeWithGdiplus(const uint8_t* data, size_t size, const UnicodeString& kind) {
    if (!GdiplusReady()) throw EInvalidGraphic(L"GDI+ is not available");
    TComRef<IStream> stream;
    *stream.Put() = new TBorrowedStream(data, size);
    const UnicodeString undecodable = L"Invalid " + kind + L" data: it cannot be decoded";
    TGdipBitmap image;  // reads from the stream while it lives
    if (GdipCreateBitmapFromStream(stream.Get(), image.Put()) != Gdiplus::Ok || !image)
        throw EInvalidGraphic(undecodable);
    const TSize s = DecodedSize(image);
    TDecodedPixels decoded;
    UINT flags = 0;
    decoded.Alpha = GdipGetImageFlags(image, &flags) == Gdiplus::Ok && (flags & Gdiplus::ImageFlagsHasAlpha);
    decoded.Pixels = std::make_unique<TBitmap>();
    decoded.Pixels->SetPixelFormat(pf32bit);
    decoded.Pixels->SetSize(s.cx, s.cy);
    const Gdiplus::PixelFormat format = decoded.Alpha ? PixelFormat32bppPARGB : PixelFormat32bppRGB;
    const int stride = decoded.Pixels->BytesPerScanLine();
    for (int top = 0; top < s.cy; top += BandRows(stride)) {
        const int rows = std::min(BandRows(stride), s.cy - top);
        Gdiplus::BitmapData band{};
        band.Width = static_cast<UINT>(s.cx);
        band.Height = static_cast<UINT>(rows);
        band.Stride = stride;
        band.PixelFormat = format;
        band.Scan0 = decoded.Pixels->ScanLine(top);
        const Gdiplus::GpRect r{0, top, s.cx, rows};
        if (GdipBitmapLockBits(image, &r, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, format,
                               &band) != Gdiplus::Ok)
            throw EInvalidGraphic(undecodable);
        GdipBitmapUnlockBits(image, &band);
    }
    return decoded;
}

// COM on this thread for one call: started when it was not, ended with the call.
class TComScope {
public:
    TComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~TComScope() {
        if (started_) CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    bool started_;
};

bool IsOpaqueFormat(const WICPixelFormatGUID& format) {
    static const WICPixelFormatGUID opaque[] = {
        GUID_WICPixelFormatBlackWhite,  GUID_WICPixelFormat2bppGray,   GUID_WICPixelFormat4bppGray,
        GUID_WICPixelFormat8bppGray,    GUID_WICPixelFormat16bppGray,  GUID_WICPixelFormat16bppBGR555,
        GUID_WICPixelFormat16bppBGR565, GUID_WICPixelFormat24bppBGR,   GUID_WICPixelFormat24bppRGB,
        GUID_WICPixelFormat32bppBGR,    GUID_WICPixelFormat48bppRGB,   GUID_WICPixelFormat48bppBGR,
        GUID_WICPixelFormat32bppCMYK,   GUID_WICPixelFormat64bppCMYK,
    };
    return std::any_of(std::begin(opaque), std::end(opaque), [&](const GUID& g) { return IsEqualGUID(g, format); });
}

// The first frame through the system's imaging component, converted band by band
// straight into the DIB section that is kept: a decoder that reads its file as it goes
// holds little more than that. None when the component is not there.
std::optional<TDecodedPixels> DecodeWithWic(const uint8_t* data, size_t size, const UnicodeString& kind) {
    const TComScope com;
    TComRef<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(factory.Put()))))
        return std::nullopt;
    const UnicodeString undecodable = L"Invalid " + kind + L" data: it cannot be decoded";
    TComRef<IStream> stream;
    *stream.Put() = new TBorrowedStream(data, size);
    TComRef<IWICBitmapDecoder> decoder;
    TComRef<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    WICPixelFormatGUID format{};
    if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                decoder.Put())) ||
        FAILED(decoder->GetFrame(0, frame.Put())) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(frame->GetPixelFormat(&format)))
        throw EInvalidGraphic(undecodable);
    if (width == 0 || height == 0) throw EInvalidGraphic(L"The picture has no size");
    CheckPictureSize(width, height);
    const bool opaque = IsOpaqueFormat(format);
    TComRef<IWICBitmapSource> converted;
    if (FAILED(WICConvertBitmapSource(opaque ? GUID_WICPixelFormat32bppBGR : GUID_WICPixelFormat32bppPBGRA,
                                      frame.Get(), converted.Put())))
        throw EInvalidGraphic(undecodable);
    TDecodedPixels decoded;
    decoded.Pixels = std::make_unique<TBitmap>();
    decoded.Pixels->SetPixelFormat(pf32bit);
    decoded.Pixels->SetSize(static_cast<int>(width), static_cast<int>(height));
    const int stride = decoded.Pixels->BytesPerScanLine();
    for (int top = 0; top < static_cast<int>(height); top += BandRows(stride)) {
        const int rows = std::min(BandRows(stride), static_cast<int>(height) - top);
        const WICRect band{0, top, static_cast<INT>(width), rows};
        if (FAILED(converted->CopyPixels(&band, static_cast<UINT>(stride), static_cast<UINT>(stride) * rows,
                                         static_cast<BYTE*>(decoded.Pixels->ScanLine(top)))))
            throw EInvalidGraphic(undecodable);
    }
    // Premultiplied pixels that are all opaque are the plain ones.
    decoded.Alpha = !opaque && AnyTransparent(*decoded.Pixels);
    return decoded;
}

// Decodes a picture file held in memory straight into the DIB section that is kept, so
// no other full-size copy of its pixels is made: premultiplied with its alpha when the
// picture has transparent parts. The decoder is gone when this returns.
TDecodedPixels DecodePixels(const uint8_t* data, size_t size, const UnicodeString& kind) {
    if (size > UINT_MAX) throw EInvalidGraphic(L"Invalid " + kind + L" data: too large");
    if (PictureFormatOf(data, size) != TPictureFormat::Gif)
        if (std::optional<TDecodedPixels> decoded = DecodeWithWic(data, size, kind)) return std::move(*decoded);
    return DecodeWithGdiplus(data, size, kind);
}

}  // namespace

void TEncodedImage::LoadFromBytes(const uint8_t* data, size_t size) {
    LoadFromBytes(data ? TBytes(data, data + size) : TBytes());
}

void TEncodedImage::LoadFromBytes(TBytes&& data) {
    if (!HasSignature(data.data(), data.size()))
        throw EInvalidGraphic(L"Invalid " + ClassName() + L" data: no file signature");
    // The decoder takes memory for the size the file states, however little data follows.
    const std::optional<TSize> stated = StatedPictureSize(data.data(), data.size());
    if (!stated) throw EInvalidGraphic(L"Invalid " + ClassName() + L" data: no picture size");
    CheckPictureSize(stated->cx, stated->cy);
    CheckPictureData(data.data(), data.size(), data.size());
    TDecodedPixels decoded = DecodePixels(data.data(), data.size(), ClassName());
    onWhite_.reset();
    bytes_ = std::move(data);
    pixels_ = std::move(decoded.Pixels);
    alpha_ = decoded.Alpha;
    Changed();
}

TBitmap* TEncodedImage::Bitmap() const {
    if (!alpha_ || !pixels_) return pixels_.get();
    if (!onWhite_) {
        auto onWhite = std::make_unique<TBitmap>();
        onWhite->Assign(*pixels_);
        PutOnWhite(*onWhite);
        onWhite_ = std::move(onWhite);
    }
    return onWhite_.get();
}

std::unique_ptr<TBitmap> TEncodedImage::ReleaseBitmap() {
    std::unique_ptr<TBitmap> bitmap;
    if (alpha_ && onWhite_) {
        bitmap = std::move(onWhite_);
    } else {
        bitmap = std::move(pixels_);
        if (alpha_ && bitmap) PutOnWhite(*bitmap);
    }
    bytes_.clear();
    pixels_.reset();
    onWhite_.reset();
    alpha_ = false;
    return bitmap;
}

// ---------------------------------------------------------------------------------------
// TPicture

const TClassInfo& TPicture::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPicture, TPersistent>(
        L"TPicture", {
                         StrProp(L"ResourceName", &TPicture::ResourceName, &TPicture::SetResourceName, UnicodeString()),
                         [] {
                             // A picture from a resource is named, not copied.
                             TPropInfo data = BinaryProp(L"Data", &TPicture::Data, &TPicture::SetData);
                             data.IsStored = [](const TObject* o) {
                                 return static_cast<const TPicture*>(o)->ResourceName().IsEmpty();
                             };
                             return data;
                         }(),
                     });
    return info;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Assign(const TPersistent& source) {
    const TPicture* p = dynamic_cast<const TPicture*>(&source);
    if (!p) {
        if (const TGraphic* g = dynamic_cast<const TGraphic*>(&source)) {
            if (const TIcon* icon = dynamic_cast<const TIcon*>(g)) {
                auto copy = std::make_unique<TIcon>();
                if (icon->Handle()) copy->SetHandle(CopyIcon(icon->Handle()));
                SetGraphic(std::move(copy));
                return;
            }
            if (const TBitmap* bmp = dynamic_cast<const TBitmap*>(g)) {
                auto copy = std::make_unique<TBitmap>();
                copy->Assign(*bmp);
                SetGraphic(std::move(copy));
                return;
            }
            // Any other graphic of a known class: a copy through its file bytes.
            if (auto copy = CreateGraphic(g->ClassName())) {
                if (!g->Empty()) copy->LoadFromBytes(g->SaveToBytes());
                SetGraphic(std::move(copy));
                return;
            }
        }
        return TPersistent::Assign(source);
    }
    if (p == this) return;
    resource_ = p->resource_;
    if (!p->graphic_) {
        SetGraphic(nullptr);
    } else {
        Assign(*p->graphic_);
        resource_ = p->resource_;
    }
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
    resource_ = UnicodeString();
    Changed();
}

TIcon* TPicture::Icon() {
    if (!dynamic_cast<TIcon*>(graphic_.get())) SetGraphic(std::make_unique<TIcon>());
    return static_cast<TIcon*>(graphic_.get());
}

TBitmap* TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap*>(graphic_.get())) {
        // A compressed picture becomes a bitmap of its pixels, handed over, not copied.
        std::unique_ptr<TBitmap> bitmap;
        if (auto* encoded = dynamic_cast<TEncodedImage*>(graphic_.get())) bitmap = encoded->ReleaseBitmap();
        if (!bitmap) bitmap = std::make_unique<TBitmap>();
        SetGraphic(std::move(bitmap));
    }
    return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::SetResourceName(const UnicodeString& name) {
    if (name.IsEmpty()) {
        SetGraphic(nullptr);
        return;
    }
    const int colon = name.Pos(L":");
    const UnicodeString kind = colon ? name.SubString(1, colon - 1).UpperCase() : UnicodeString(L"ICON");
    const UnicodeString res = colon ? name.SubString(colon + 1, name.Length()) : name;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (kind == L"ICON") {
        HANDLE h = LoadImageW(instance, res.c_str(), IMAGE_ICON, 32, 32, 0);
        if (!h) throw EResNotFound(L"Resource " + res + L" not found", {res});
        auto icon = std::make_unique<TIcon>();
        icon->SetHandle(static_cast<HICON>(h));
        SetGraphic(std::move(icon));
    } else if (kind == L"BITMAP") {
        HANDLE h = LoadImageW(instance, res.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        if (!h) throw EResNotFound(L"Resource " + res + L" not found", {res});
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetHandle(static_cast<HBITMAP>(h));
        SetGraphic(std::move(bmp));
    } else {
        throw EResNotFound(L"Unknown resource kind in " + name);
    }
    resource_ = name;
}

namespace {

UnicodeString KnownFormats() { return L"a picture of a known format (" + PictureFormatNames() + L")"; }

// A TIFF picture's first page as a bitmap, on white where it has transparent parts.
std::unique_ptr<TBitmap> TiffBitmap(const uint8_t* data, size_t size) {
    const std::optional<TSize> stated = StatedPictureSize(data, size);
    if (!stated) throw EInvalidGraphic(L"Invalid TIFF data: no picture size");
    CheckPictureSize(stated->cx, stated->cy);
    TDecodedPixels decoded = DecodePixels(data, size, L"TIFF");
    if (decoded.Alpha) PutOnWhite(*decoded.Pixels);
    return std::move(decoded.Pixels);
}

// A picture file of a known format, read by the class for that format, which checks the
// size its headers state before it decodes anything. An icon file is shown at the
// system's icon size, as the system shows one; stored icon data at its own size.
std::unique_ptr<TGraphic> ReadPicture(TPictureFormat format, TBytes&& bytes, bool file) {
    std::unique_ptr<TEncodedImage> encoded;
    switch (format) {
    case TPictureFormat::Bmp: {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(bytes);
        return bitmap;
    }
    case TPictureFormat::Ico: {
        auto icon = std::make_unique<TIcon>();
        if (file) icon->LoadFromBytes(bytes.data(), bytes.size(), 0);
        else icon->LoadFromBytes(bytes);
        return icon;
    }
    case TPictureFormat::Tiff: return TiffBitmap(bytes.data(), bytes.size());
    case TPictureFormat::Png: encoded = std::make_unique<TPngImage>(); break;
    case TPictureFormat::Jpeg: encoded = std::make_unique<TJPEGImage>(); break;
    case TPictureFormat::Gif: encoded = std::make_unique<TGIFImage>(); break;
    default: throw EInvalidGraphic(L"The data is not " + KnownFormats());
    }
    encoded->LoadFromBytes(std::move(bytes));
    return encoded;
}

// The classes ReadPicture makes, whose stored data may be read by its bytes' format.
bool IsOwnPictureClass(const TGraphic& graphic) {
    const TClassInfo* c = &graphic.ClassInfo();
    return c == &TBitmap::StaticClassInfo() || c == &TIcon::StaticClassInfo() || c == &TPngImage::StaticClassInfo() ||
           c == &TJPEGImage::StaticClassInfo() || c == &TGIFImage::StaticClassInfo();
}

}  // namespace

void TPicture::Load(TBytes&& bytes) {
    const TPictureFormat format = PictureFormatOf(bytes.data(), bytes.size());
    SetGraphic(ReadPicture(format, std::move(bytes), true));
}

void TPicture::LoadFromBytes(const uint8_t* data, size_t size) {
    Load(data ? TBytes(data, data + size) : TBytes());
}

void TPicture::LoadFromFile(const UnicodeString& fileName) {
    Load(ReadFileBytes(fileName, [&](const uint8_t* data, size_t size, uint64_t total) {
        if (PictureFormatOf(data, size) == TPictureFormat::Unknown)
            throw EInvalidGraphic(L"The file " + fileName + L" is not " + KnownFormats());
        CheckStatedPicture(data, size, total);
    }));
}

TBytes TPicture::Data() const {
    if (!graphic_ || graphic_->Empty()) return {};
    const std::string name = graphic_->ClassName().ToUtf8();
    TBytes out;
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    const TBytes data = graphic_->SaveToBytes();
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void TPicture::SetData(const TBytes& data) {
    if (data.empty()) {
        SetGraphic(nullptr);
        return;
    }
    const size_t length = data[0];
    if (length == 0 || 1 + length > data.size()) throw EInvalidGraphic(L"Picture data without a graphic class");
    std::wstring name;
    for (size_t i = 1; i <= length; ++i) {
        const uint8_t c = data[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            throw EInvalidGraphic(L"Picture data without a graphic class");
        name += static_cast<wchar_t>(c);
    }
    std::unique_ptr<TGraphic> graphic = CreateGraphic(name);
    if (!graphic) throw EInvalidGraphic(L"Unknown graphic class " + UnicodeString(name));
    const uint8_t* bytes = data.data() + 1 + length;
    const size_t size = data.size() - 1 - length;
    const TPictureFormat format = PictureFormatOf(bytes, size);
    // The stored class names what the picture was; its bytes say what it is.
    if (format != TPictureFormat::Unknown && IsOwnPictureClass(*graphic)) {
        SetGraphic(ReadPicture(format, TBytes(bytes, bytes + size), false));
        return;
    }
    // Any other class is held to the size its bytes state, and to what they hold, too.
    CheckStatedPicture(bytes, size, size);
    graphic->LoadFromBytes(bytes, size);
    SetGraphic(std::move(graphic));
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

void AssignOrClear(TBitmap& target, const TBitmap* source) {
    if (source)
        target.Assign(*source);
    else
        target.SetHandle(nullptr);
}

void AssignOrClear(TPicture& target, const TPicture* source) {
    if (source)
        target.Assign(*source);
    else
        target.SetGraphic(nullptr);
}

// ---------------------------------------------------------------------------------------

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    if (!canvas) return;
    // Work on the inclusive outline: right and bottom are the last pixels drawn.
    rect.Right -= 1;
    rect.Bottom -= 1;
    TPen* pen = canvas->Pen();
    const TColor savedColor = pen->Color();
    const int savedWidth = pen->Width();
    const TPenStyle savedStyle = pen->Style();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    for (int i = 0; i < width; ++i) {
        pen->SetColor(topColor);
        canvas->Polyline({TPoint{rect.Left, rect.Bottom}, TPoint{rect.Left, rect.Top}, TPoint{rect.Right, rect.Top}});
        pen->SetColor(bottomColor);
        canvas->Polyline(
            {TPoint{rect.Right, rect.Top}, TPoint{rect.Right, rect.Bottom}, TPoint{rect.Left - 1, rect.Bottom}});
        rect.Left += 1;
        rect.Top += 1;
        rect.Right -= 1;
        rect.Bottom -= 1;
    }
    rect.Right += 1;
    rect.Bottom += 1;
    pen->SetColor(savedColor);
    pen->SetWidth(savedWidth);
    pen->SetStyle(savedStyle);
}
