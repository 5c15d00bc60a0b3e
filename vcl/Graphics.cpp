// Colours, GDI objects, the canvas and the picture classes.
#include "Graphics.h"

#include "SysUtils.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>

// ---------------------------------------------------------------------------------------
// Colours and identifier maps

COLORREF ColorToRGB(TColor color) {
    if ((static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u)
        return GetSysColor(static_cast<int>(color & 0xFF));
    if (color == clNone || color == clDefault) return RGB(0, 0, 0);
    return static_cast<COLORREF>(color) & 0x00FFFFFFu;
}

const TIdentMap ColorIdents{{
    {L"clBlack", clBlack}, {L"clMaroon", clMaroon}, {L"clGreen", clGreen}, {L"clOlive", clOlive},
    {L"clNavy", clNavy}, {L"clPurple", clPurple}, {L"clTeal", clTeal}, {L"clGray", clGray},
    {L"clSilver", clSilver}, {L"clRed", clRed}, {L"clLime", clLime}, {L"clYellow", clYellow},
    {L"clBlue", clBlue}, {L"clFuchsia", clFuchsia}, {L"clAqua", clAqua}, {L"clWhite", clWhite},
    {L"clScrollBar", clScrollBar}, {L"clBackground", clBackground}, {L"clActiveCaption", clActiveCaption},
    {L"clWindow", clWindow}, {L"clWindowFrame", clWindowFrame}, {L"clMenu", clMenu},
    {L"clWindowText", clWindowText}, {L"clMenuText", clMenuText}, {L"clHighlight", clHighlight},
    {L"clHighlightText", clHighlightText}, {L"clBtnFace", clBtnFace}, {L"clBtnShadow", clBtnShadow},
    {L"clGrayText", clGrayText}, {L"clBtnText", clBtnText}, {L"clBtnHighlight", clBtnHighlight},
    {L"cl3DDkShadow", cl3DDkShadow}, {L"cl3DLight", cl3DLight}, {L"clInfoText", clInfoText},
    {L"clInfoBk", clInfoBk}, {L"clHotLight", clHotLight}, {L"clNone", clNone}, {L"clDefault", clDefault},
}};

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
                                 {L"fsStrikeOut", fsStrikeOut}}};

const TIdentMap PenStyleIdents{{{L"psSolid", psSolid}, {L"psDash", psDash}, {L"psDot", psDot},
                                {L"psDashDot", psDashDot}, {L"psDashDotDot", psDashDotDot}, {L"psClear", psClear},
                                {L"psInsideFrame", psInsideFrame}, {L"psUserStyle", psUserStyle},
                                {L"psAlternate", psAlternate}}};

const TIdentMap PenModeIdents{{{L"pmBlack", pmBlack}, {L"pmWhite", pmWhite}, {L"pmNop", pmNop}, {L"pmNot", pmNot},
                               {L"pmCopy", pmCopy}, {L"pmNotCopy", pmNotCopy}, {L"pmMergePenNot", pmMergePenNot},
                               {L"pmMaskPenNot", pmMaskPenNot}, {L"pmMergeNotPen", pmMergeNotPen},
                               {L"pmMaskNotPen", pmMaskNotPen}, {L"pmMerge", pmMerge}, {L"pmNotMerge", pmNotMerge},
                               {L"pmMask", pmMask}, {L"pmNotMask", pmNotMask}, {L"pmXor", pmXor},
                               {L"pmNotXor", pmNotXor}}};

int PenModeToROP2(TPenMode mode) {
    static const int rop2[] = {R2_BLACK,       R2_WHITE,       R2_NOP,         R2_NOT,      R2_COPYPEN,  R2_NOTCOPYPEN,
                               R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
    return (mode >= pmBlack && mode <= pmNotXor) ? rop2[mode] : R2_COPYPEN;
}

const TIdentMap BrushStyleIdents{{{L"bsSolid", bsSolid}, {L"bsClear", bsClear}, {L"bsHorizontal", bsHorizontal},
                                  {L"bsVertical", bsVertical}, {L"bsFDiagonal", bsFDiagonal},
                                  {L"bsBDiagonal", bsBDiagonal}, {L"bsCross", bsCross},
                                  {L"bsDiagCross", bsDiagCross}}};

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

void TFont::SetHeight(int v) {
    if (v == height_) return;
    height_ = v;
    Changed();
}

int TFont::Size() const { return -MulDiv(height_, 72, ppi_ > 0 ? ppi_ : 96); }

void TFont::SetSize(int v) { SetHeight(-MulDiv(v, ppi_ > 0 ? ppi_ : 96, 72)); }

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
    if (v < 0) v = 0;
    if (v == width_) return;
    width_ = v;
    Changed();
}

void TPen::SetStyle(TPenStyle v) {
    if (v == style_) return;
    style_ = v;
    Changed();
}

HPEN TPen::Handle() const {
    if (!handle_) {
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

HBRUSH TBrush::Handle() const {
    if (!handle_) {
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
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        if (dc) {
            HGDIOBJ old = SelectObject(dc, font_->Handle());
            GetTextExtentPoint32W(dc, text.c_str(), text.Length(), &size);
            SelectObject(dc, old);
            DeleteDC(dc);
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
    static const TClassInfo info = TClassInfo::Make<TGraphic, TPersistent>(L"TGraphic", {});
    return info;
}

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TBitmap, TGraphic>(L"TBitmap", {});
    return info;
}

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

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_ && bitmap_) return;
    NewSection(width, height);
    Changed();
}

// Replaces the bitmap with a blank 32-bit top-down section (none for an empty size).
void TBitmap::NewSection(int width, int height) {
    FreeDC();
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    bits_ = nullptr;
    width_ = width;
    height_ = height;
    if (width > 0 && height > 0) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;  // top-down rows
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (!bitmap_) {
            width_ = height_ = 0;
            bits_ = nullptr;
        }
    }
}

void TBitmap::Assign(const TPersistent& source) {
    const auto* src = dynamic_cast<const TBitmap*>(&source);
    if (!src) return inherited::Assign(source);
    if (src == this) return;
    // A section of the same size is reused, as SetSize does.
    if (!bits_ || width_ != src->width_ || height_ != src->height_) NewSection(src->width_, src->height_);
    if (bits_ && src->bits_) {
        GdiFlush();  // drawing on either canvas may still be queued
        std::memcpy(bits_, src->bits_, static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    } else if (bitmap_ && src->bitmap_) {
        // A bitmap of another format (a file's, a handle's): through GDI, without
        // giving the const source a memory DC it did not have.
        HDC from = src->dc_ ? src->dc_ : CreateCompatibleDC(nullptr);
        HGDIOBJ old = src->dc_ ? nullptr : SelectObject(from, src->bitmap_);
        BitBlt(Canvas()->Handle(), 0, 0, width_, height_, from, 0, 0, SRCCOPY);
        if (!src->dc_) {
            SelectObject(from, old);
            DeleteDC(from);
        }
    }
    transparent_ = src->transparent_;
    Changed();
}

void* TBitmap::ScanLine(int row) {
    if (!bits_ || row < 0 || row >= height_) throw ERangeError(L"Scan line index out of range");
    GdiFlush();
    return static_cast<uint8_t*>(bits_) + static_cast<size_t>(row) * static_cast<size_t>(width_) * 4;
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TCanvas>();
    if (!dc_) {
        dc_ = CreateCompatibleDC(nullptr);
        if (dc_ && bitmap_) oldBitmap_ = SelectObject(dc_, bitmap_);
        canvas_->SetHandle(dc_);
    }
    return canvas_.get();
}

void TBitmap::SetHandle(HBITMAP bitmap) {
    if (bitmap == bitmap_) return;
    FreeDC();
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = bitmap;
    bits_ = nullptr;
    width_ = height_ = 0;
    if (bitmap_) {
        DIBSECTION ds{};
        if (GetObjectW(bitmap_, sizeof(ds), &ds) == sizeof(ds)) {
            width_ = ds.dsBm.bmWidth;
            height_ = std::abs(ds.dsBm.bmHeight);
            // Only a top-down 32-bit section has the row layout ScanLine promises.
            if (ds.dsBm.bmBitsPixel == 32 && ds.dsBmih.biHeight < 0) bits_ = ds.dsBm.bmBits;
        } else {
            BITMAP bm{};
            if (GetObjectW(bitmap_, sizeof(bm), &bm)) {
                width_ = bm.bmWidth;
                height_ = bm.bmHeight;
            }
        }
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
    if (!bitmap_ || !canvas || !canvas->Handle()) return;
    HDC src = Canvas()->Handle();
    HDC dst = canvas->Handle();
    if (transparent_) {
        // The bottom-left pixel names the transparent colour.
        const COLORREF key = GetPixel(src, 0, height_ - 1);
        TransparentBlt(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, width_, height_, key);
    } else if (rect.Width() == width_ && rect.Height() == height_) {
        BitBlt(dst, rect.Left, rect.Top, width_, height_, src, 0, 0, SRCCOPY);
    } else {
        const int oldMode = SetStretchBltMode(dst, HALFTONE);
        POINT org;
        SetBrushOrgEx(dst, 0, 0, &org);
        StretchBlt(dst, rect.Left, rect.Top, rect.Width(), rect.Height(), src, 0, 0, width_, height_, SRCCOPY);
        SetBrushOrgEx(dst, org.x, org.y, nullptr);
        SetStretchBltMode(dst, oldMode);
    }
}

void TBitmap::LoadFromFile(const UnicodeString& fileName) {
    HANDLE h = LoadImageW(nullptr, fileName.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    if (!h) throw EOSError(L"Cannot load the bitmap " + fileName, GetLastError());
    SetHandle(static_cast<HBITMAP>(h));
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
    BITMAP bm{};
    if (ii.hbmColor && GetObjectW(ii.hbmColor, sizeof(bm), &bm)) {
        width = bm.bmWidth;
        height = bm.bmHeight;
    } else if (ii.hbmMask && GetObjectW(ii.hbmMask, sizeof(bm), &bm)) {
        width = bm.bmWidth;
        height = bm.bmHeight / 2;  // mask over image
    }
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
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
    Changed();
}

HICON TIcon::ReleaseHandle() {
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

void TIcon::LoadFromFile(const UnicodeString& fileName, int size) {
    HANDLE h = LoadImageW(nullptr, fileName.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE | (size ? 0 : LR_DEFAULTSIZE));
    if (!h) throw EOSError(L"Cannot load the icon " + fileName, GetLastError());
    SetHandle(static_cast<HICON>(h));
}

// ---------------------------------------------------------------------------------------
// TPicture

namespace {

// The few GDI+ flat functions a picture file needs (linked from gdiplus).
struct GdiplusStartupInputV1 {
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
extern "C" {
int WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInputV1* input, void* output);
int WINAPI GdipCreateBitmapFromFile(const WCHAR* fileName, void** bitmap);
int WINAPI GdipCreateHBITMAPFromBitmap(void* bitmap, HBITMAP* hbmReturn, DWORD background);
int WINAPI GdipDisposeImage(void* image);
}

bool GdiplusReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        // Started once for the life of the process; shutting down at exit would race
        // with other users of GDI+ in static destruction.
        ULONG_PTR token = 0;
        GdiplusStartupInputV1 input;
        ready = GdiplusStartup(&token, &input, nullptr) == 0;
    });
    return ready;
}

}  // namespace

const TClassInfo& TPicture::StaticClassInfo() {
    static const TClassInfo info = TClassInfo::Make<TPicture, TPersistent>(
        L"TPicture", {
                         StrProp(L"ResourceName", &TPicture::ResourceName, &TPicture::SetResourceName, UnicodeString()),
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
    if (!dynamic_cast<TBitmap*>(graphic_.get())) SetGraphic(std::make_unique<TBitmap>());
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
        if (!h) throw EResNotFound(L"Resource " + res + L" not found");
        auto icon = std::make_unique<TIcon>();
        icon->SetHandle(static_cast<HICON>(h));
        SetGraphic(std::move(icon));
    } else if (kind == L"BITMAP") {
        HANDLE h = LoadImageW(instance, res.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        if (!h) throw EResNotFound(L"Resource " + res + L" not found");
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetHandle(static_cast<HBITMAP>(h));
        SetGraphic(std::move(bmp));
    } else {
        throw EResNotFound(L"Unknown resource kind in " + name);
    }
    resource_ = name;
}

void TPicture::LoadFromFile(const UnicodeString& fileName) {
    const int dot = fileName.LastDelimiter(L".\\/:");
    const UnicodeString ext =
        (dot && fileName[dot] == L'.') ? fileName.SubString(dot + 1, fileName.Length()).LowerCase() : UnicodeString();
    if (ext == L"ico") {
        auto icon = std::make_unique<TIcon>();
        icon->LoadFromFile(fileName, 0);
        SetGraphic(std::move(icon));
        return;
    }
    if (ext == L"bmp") {
        auto bmp = std::make_unique<TBitmap>();
        bmp->LoadFromFile(fileName);
        SetGraphic(std::move(bmp));
        return;
    }
    // PNG, JPEG, GIF and the rest through GDI+.
    if (!GdiplusReady()) throw EOSError(L"GDI+ is not available", 0);
    void* image = nullptr;
    if (GdipCreateBitmapFromFile(fileName.c_str(), &image) != 0 || !image)
        throw EOSError(L"Cannot load the picture " + fileName, 0);
    HBITMAP hbm = nullptr;
    const int status = GdipCreateHBITMAPFromBitmap(image, &hbm, 0xFFFFFFFF);
    GdipDisposeImage(image);
    if (status != 0 || !hbm) throw EOSError(L"Cannot convert the picture " + fileName, 0);
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetHandle(hbm);
    SetGraphic(std::move(bmp));
}

void TPicture::Changed() {
    if (OnChange) OnChange(this);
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
