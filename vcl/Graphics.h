// Colours, fonts, pens, brushes, the canvas and the bitmap, icon and picture classes.
#pragma once

#include "Classes.h"
#include "Win32Api.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// TPoint comes with Classes.h: a property's value may be one.
struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
struct TSize {
    int32_t cx = 0, cy = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// 0x00BBGGRR, or 0xFF0000nn for the system colour with index nn.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clScrollBar = clSystemColor | COLOR_SCROLLBAR, clBackground = clSystemColor | COLOR_BACKGROUND,
                 clActiveCaption = clSystemColor | COLOR_ACTIVECAPTION,
                 clInactiveCaption = clSystemColor | COLOR_INACTIVECAPTION, clMenu = clSystemColor | COLOR_MENU,
                 clWindow = clSystemColor | COLOR_WINDOW, clWindowFrame = clSystemColor | COLOR_WINDOWFRAME,
                 clMenuText = clSystemColor | COLOR_MENUTEXT, clWindowText = clSystemColor | COLOR_WINDOWTEXT,
                 clCaptionText = clSystemColor | COLOR_CAPTIONTEXT, clActiveBorder = clSystemColor | COLOR_ACTIVEBORDER,
                 clInactiveBorder = clSystemColor | COLOR_INACTIVEBORDER,
                 clAppWorkSpace = clSystemColor | COLOR_APPWORKSPACE, clHighlight = clSystemColor | COLOR_HIGHLIGHT,
                 clHighlightText = clSystemColor | COLOR_HIGHLIGHTTEXT, clBtnFace = clSystemColor | COLOR_BTNFACE,
                 clBtnShadow = clSystemColor | COLOR_BTNSHADOW, clGrayText = clSystemColor | COLOR_GRAYTEXT,
                 clBtnText = clSystemColor | COLOR_BTNTEXT,
                 clInactiveCaptionText = clSystemColor | COLOR_INACTIVECAPTIONTEXT,
                 clBtnHighlight = clSystemColor | COLOR_BTNHIGHLIGHT, cl3DDkShadow = clSystemColor | COLOR_3DDKSHADOW,
                 cl3DLight = clSystemColor | COLOR_3DLIGHT, clInfoText = clSystemColor | COLOR_INFOTEXT,
                 clInfoBk = clSystemColor | COLOR_INFOBK, clHotLight = clSystemColor | COLOR_HOTLIGHT,
                 clGradientActiveCaption = clSystemColor | COLOR_GRADIENTACTIVECAPTION,
                 clGradientInactiveCaption = clSystemColor | COLOR_GRADIENTINACTIVECAPTION,
                 clMenuHighlight = clSystemColor | COLOR_MENUHILIGHT, clMenuBar = clSystemColor | COLOR_MENUBAR;
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

COLORREF ColorToRGB(TColor color);  // system colours resolved with GetSysColor
// Every colour with a name: the sixteen basic ones, clMoneyGreen, clSkyBlue, clCream and
// clMedGray, each system colour from clScrollBar (COLOR_SCROLLBAR) to clMenuBar
// (COLOR_MENUBAR), clNone and clDefault.
extern const TIdentMap ColorIdents;
extern const TIdentMap CharsetIdents; // DEFAULT_CHARSET, ANSI_CHARSET, SHIFTJIS_CHARSET, ...

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };  // set bits of TFont::Style
extern const TIdentMap FontStyleIdents;

// The most of a font's height either way (cell or character height), in pixels, for the
// fonts of forms, controls and canvases: taller glyphs take GDI seconds each to draw, and
// no screen shows one whole.
constexpr int kMaxFontHeight = 4096;
// The most for a private drawing font: one a program draws with on a bitmap of its own
// and never shows as it is, as a supersampling text renderer draws each glyph at several
// times its size before it counts the ink.
constexpr int kMaxDrawingFontHeight = 16384;

// A logical font. Height is in pixels (negative: character height); PixelsPerInch says
// for which DPI, so a control scales it when its monitor's DPI differs. The handle is
// made on demand and remade after any change; OnChange tells the owner to repaint.
class TFont : public TPersistent {
    VCL_CLASS(TFont, TPersistent)
public:
    TFont();
    ~TFont() override;
    void Assign(const TPersistent& source) override;

    UnicodeString Name() const { return name_; }
    void SetName(const UnicodeString& v);
    int Height() const { return height_; }
    void SetHeight(int v);  // held to -kMaxFontHeight..kMaxFontHeight
    // The height of a private drawing font, held to -kMaxDrawingFontHeight..kMaxDrawingFontHeight.
    void SetDrawingHeight(int v);
    int Size() const;       // points at PixelsPerInch
    void SetSize(int v);
    uint8_t Charset() const { return charset_; }
    void SetCharset(uint8_t v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    uint32_t Style() const { return style_; }  // bits of TFontStyle
    void SetStyle(uint32_t v);
    int PixelsPerInch() const { return ppi_; }
    void SetPixelsPerInch(int v) { ppi_ = v; }
    // Scales the font by m / d, as a control's font follows its monitor's DPI.
    void ScaleBy(int m, int d);

    HFONT Handle() const;
    TNotifyEvent OnChange;

private:
    void Changed();
    void StoreHeight(int v);
    UnicodeString name_;
    int height_;
    uint8_t charset_;
    TColor color_;
    uint32_t style_ = 0;
    int ppi_ = 96;
    mutable HFONT handle_ = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
extern const TIdentMap PenStyleIdents;
// How the pen combines with the pixels under it (the binary raster operations, R2_*).
enum TPenMode { pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
                pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor };
extern const TIdentMap PenModeIdents;
int PenModeToROP2(TPenMode mode);

// Windows' colours changed (WM_SYSCOLORCHANGE): pens and brushes of a system colour make
// their handles again when they are next selected.
void SystemColorsChanged();

constexpr int kMaxPenWidth = 32767;

class TPen : public TPersistent {
    VCL_CLASS(TPen, TPersistent)
public:
    ~TPen() override;
    void Assign(const TPersistent& source) override;
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Width() const { return width_; }
    void SetWidth(int v);  // kept within 0 to kMaxPenWidth
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle v);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode v);
    // Dash and gap lengths in pixels for psUserStyle (none: a solid line).
    const std::vector<uint32_t>& UserDashes() const { return dashes_; }
    void SetUserDashes(const std::vector<uint32_t>& v);
    HPEN Handle() const;
    // Drops a handle made before Windows' colours changed (through OnChange, so a canvas
    // lets it go first) when the colour is a system one.
    void FollowSystemColors();
    TNotifyEvent OnChange;

private:
    void Changed();
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
    std::vector<uint32_t> dashes_;
    mutable HPEN handle_ = nullptr;
    mutable unsigned colorsGeneration_ = 0;  // of the system colours the handle was made with
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
extern const TIdentMap BrushStyleIdents;

class TBrush : public TPersistent {
    VCL_CLASS(TBrush, TPersistent)
public:
    ~TBrush() override;
    void Assign(const TPersistent& source) override;
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v);
    HBRUSH Handle() const;
    // As TPen::FollowSystemColors.
    void FollowSystemColors();
    TNotifyEvent OnChange;

private:
    void Changed();
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    mutable HBRUSH handle_ = nullptr;
    mutable unsigned colorsGeneration_ = 0;
};

class TGraphic;
class TBitmap;

// Raster operations of CopyRect (SRCCOPY and the rest).
using TCopyMode = DWORD;
constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND,
                    cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT, cmSrcPaint = SRCPAINT,
                    cmWhiteness = WHITENESS;

// Drawing surface over a device context. The canvas selects its font, pen and brush
// into the DC when it draws and deselects them before the handle changes. A canvas
// that can make a DC of its own (a control's) makes it when it first needs one.
class TCanvas : public TPersistent {
    VCL_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;
    // The DC with the canvas's font, pen and brush selected; made on demand where the
    // canvas can make one, else nullptr while unbound.
    HDC Handle();
    bool HandleAllocated() const { return dc_ != nullptr; }
    // Binds to a DC the canvas does not own (nullptr unbinds).
    virtual void SetHandle(HDC dc);

    TFont* Font() const { return font_.get(); }
    TPen* Pen() const { return pen_.get(); }
    TBrush* Brush() const { return brush_.get(); }
    void SetFont(TFont* f) { font_->Assign(*f); }

    // Drawing without a bound DC does nothing; measuring uses a screen-compatible DC.
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Ellipse(int x1, int y1, int x2, int y2);
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void TextOut(int x, int y, const UnicodeString& text);
    void TextRect(const TRect& r, int x, int y, const UnicodeString& text);
    TSize TextExtent(const UnicodeString& text);
    int TextWidth(const UnicodeString& text);
    int TextHeight(const UnicodeString& text);
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // Copies (and stretches) a rectangle of another canvas.
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& src);
    // Copies a bitmap rectangle, leaving pixels of transparentColor out.
    void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& src, TColor transparentColor);
    void DrawFocusRect(const TRect& r);
    TColor Pixel(int x, int y);
    void SetPixel(int x, int y, TColor c);
    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode v) { copyMode_ = v; }
    // ExtTextOut options of TextOut and TextRect (ETO_RTLREADING and the like).
    int TextFlags() const { return textFlags_; }
    void SetTextFlags(int v) { textFlags_ = v; }
    // One thread draws; locking only counts, for code written against a locking canvas.
    void Lock() { ++lockCount_; }
    void Unlock() { if (lockCount_ > 0) --lockCount_; }
    int LockCount() const { return lockCount_; }

protected:
    // Gives the canvas a DC when it has none and can make one (control canvases).
    virtual void CreateHandle() {}
    // Lets a canvas drop a DC of its own that no longer fits (its window went away).
    virtual void ValidateHandle() {}
    // The bound DC, made on demand; nullptr when there is none.
    HDC RequireHandle();
    HDC dc_ = nullptr;

private:
    void Select();
    void Deselect();
    TPoint penPos_;
    int lockCount_ = 0;
    TCopyMode copyMode_ = cmSrcCopy;
    int textFlags_ = 0;
    HGDIOBJ oldFont_ = nullptr, oldPen_ = nullptr, oldBrush_ = nullptr;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
};

// Binds a canvas that outlives the paint to the paint's context, locked, for one scope;
// on every way out, an exception included, it unlocks and lets go of the context, so
// the canvas never keeps one that is released after the paint. Given the life token of
// the canvas's owner, it leaves the canvas alone once a handler run meanwhile freed the
// owner, and the canvas with it.
class TCanvasBinding {
public:
    TCanvasBinding(TCanvas* canvas, HDC dc, std::weak_ptr<void> owner = {})
        : canvas_(canvas), owner_(std::move(owner)), owned_(!owner_.expired()) {
        canvas_->SetHandle(dc);
        canvas_->Lock();
    }
    ~TCanvasBinding() {
        if (owned_ && owner_.expired()) return;
        canvas_->Unlock();
        canvas_->SetHandle(nullptr);
    }
    TCanvasBinding(const TCanvasBinding&) = delete;
    TCanvasBinding& operator=(const TCanvasBinding&) = delete;

private:
    TCanvas* canvas_;
    std::weak_ptr<void> owner_;
    bool owned_;
};

// A picture of some kind. Its Data property carries it through form files: the bytes
// of its file format (a .bmp file for TBitmap, an .ico file for TIcon, ...).
class TGraphic : public TPersistent {
    VCL_CLASS(TGraphic, TPersistent)
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    // The picture as the bytes of its file format, and back; data that cannot be read
    // raises EInvalidGraphic and leaves the graphic as it was.
    virtual TBytes SaveToBytes() const = 0;
    virtual void LoadFromBytes(const uint8_t* data, size_t size) = 0;
    void LoadFromBytes(const TBytes& data) { LoadFromBytes(data.data(), data.size()); }
    // Form files: the file bytes, nothing while empty.
    TBytes Data() const { return Empty() ? TBytes() : SaveToBytes(); }
    void SetData(const TBytes& data) { LoadFromBytes(data); }
    TNotifyEvent OnChange;

protected:
    void Changed() { if (OnChange) OnChange(this); }
};

// Graphic classes by name, for pictures read from form files: TBitmap, TIcon,
// TPngImage, TJPEGImage and TGIFImage are known; others may be added.
void RegisterGraphicClass(const UnicodeString& className, std::function<std::unique_ptr<TGraphic>()> create);
std::unique_ptr<TGraphic> CreateGraphic(const UnicodeString& className);  // nullptr when unknown

// How a bitmap keeps its pixels: pfDevice is a device-dependent bitmap (bmDDB); the
// others are top-down DIB sections whose rows ScanLine hands out, each padded to a
// multiple of four bytes: pf1bit (two-colour table, bit 7 of a byte is the leftmost
// pixel), pf8bit (256-colour table, one index per byte), pf24bit (blue, green, red) and
// pf32bit (blue, green, red and an unused fourth byte).
enum TPixelFormat { pfDevice, pf1bit, pf8bit, pf24bit, pf32bit };
extern const TIdentMap PixelFormatIdents;
enum TBitmapHandleType { bmDIB, bmDDB };
enum TTransparentMode { tmAuto, tmFixed };

// A picture file or data block that cannot be read.
class EInvalidGraphic : public Exception { using Exception::Exception; };

// The largest picture the library reads, of any format: files that state more are taken
// as damage and refused before a pixel is decoded. 65,535 is the most a JPEG or GIF header
// can state; 256 M pixels are 1 GB at 32 bits, within what GDI's 32-bit sizes hold.
constexpr int kMaxPictureSide = 65535;
constexpr uint64_t kMaxPicturePixels = 256ull * 1024 * 1024;
// Raises EInvalidGraphic when a picture of width x height is beyond those bounds.
void CheckPictureSize(int64_t width, int64_t height);

// The picture file formats the library reads, told from a file's first bytes.
enum class TPictureFormat { Unknown, Bmp, Png, Jpeg, Gif, Ico, Tiff };
struct TPictureFormatInfo {
    TPictureFormat Format;
    const wchar_t* Name;                        // "PNG"
    std::vector<std::string_view> Signatures;  // a file starts with one of them
    const wchar_t* AlsoNeeds;                  // what else its first bytes must hold; nullptr: nothing
    const wchar_t* GraphicClass;               // the class a picture of this format is read into
};
// Every format PictureFormatOf tells, in the order messages name them.
const std::vector<TPictureFormatInfo>& PictureFormats();
TPictureFormat PictureFormatOf(const uint8_t* data, size_t size);
// "BMP, PNG, JPEG, GIF, ICO, TIFF": the formats as messages name them.
UnicodeString PictureFormatNames();
// The size a bitmap, PNG, JPEG, GIF or TIFF file states in its headers, found without
// decoding: a bitmap's info header, a PNG's IHDR, a JPEG's frame header, a GIF's screen
// grown to hold each of its frames, the widest and tallest of a TIFF's pages. None when
// the headers give no size (the file is cut short, an icon, or no such file); an icon's
// images are checked one by one as TIcon reads them.
std::optional<TSize> StatedPictureSize(const uint8_t* data, size_t size);
// Raises EInvalidGraphic ("The picture is cut short: ...") when the headers among the
// first size bytes of a picture file state more pixels than a file of total bytes can
// hold in its format's coding: a bitmap's rows, a PNG's pixels at deflate's best ratio,
// a GIF's first image at LZW's best, a bit for each 8 x 8 block of a JPEG's first scan.
// TIFF pictures and headers not among those bytes are not judged. A JPEG whose coding
// has no such floor (arithmetic, or a progressive one without its DC scan first) is
// refused too.
void CheckPictureData(const uint8_t* data, size_t size, uint64_t total);
// CheckPictureSize on the size the headers among those bytes state, then CheckPictureData.
void CheckStatedPicture(const uint8_t* data, size_t size, uint64_t total);
// The system refused a GDI object (a bitmap too large for memory).
class EOutOfResources : public Exception { using Exception::Exception; };

// A bitmap with its own memory DC canvas. New bitmaps are pf32bit DIBs; the format
// is kept by SetSize, changed by SetPixelFormat (which converts the pixels) and taken
// from a file by LoadFromFile.
class TBitmap : public TGraphic {
    VCL_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;
    // From another TBitmap: a copy of its pixels, format, size and transparency that
    // shares no handle with it.
    void Assign(const TPersistent& source) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    bool Empty() const override { return bitmap_ == nullptr; }
    void Draw(TCanvas* canvas, const TRect& rect) override;
    void SetSize(int width, int height);  // in the current format, contents cleared (black)
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat v);
    TBitmapHandleType HandleType() const { return format_ == pfDevice ? bmDDB : bmDIB; }
    // bmDDB makes a device bitmap (pfDevice); bmDIB a pf32bit DIB of a device bitmap.
    void SetHandleType(TBitmapHandleType v);

    TCanvas* Canvas();
    HBITMAP Handle() const { return bitmap_; }
    // Takes ownership of a bitmap handle (the previous one is freed). A DIB section of
    // any depth becomes a DIB of the nearest format; any other bitmap is pfDevice.
    void SetHandle(HBITMAP bitmap);
    HBITMAP ReleaseHandle();

    // Transparent drawing leaves out pixels of TransparentColor: with tmAuto the colour
    // of the bottom-left pixel, read through the bitmap's own format; setting a colour
    // switches to tmFixed.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode v) { transparentMode_ = v; }
    TColor TransparentColor() const;
    void SetTransparentColor(TColor v);
    // The colour of one pixel through the bitmap's format (clNone outside the bitmap).
    TColor PixelColor(int x, int y) const;

    // Releases the memory DC so the bitmap can be selected elsewhere (image lists); the
    // canvas makes a new one when it next draws.
    void Dormant();
    // Start of a row of pixels (top row 0) in the layout PixelFormat describes; a
    // device bitmap becomes a pf32bit DIB first. Raises ERangeError outside the rows.
    void* ScanLine(int row);
    int BytesPerScanLine() const;
    // The colour table of a pf1bit or pf8bit bitmap (empty for the others).
    const std::vector<RGBQUAD>& ColorTable() const { return palette_; }

    // Windows bitmap files (.bmp): written in the bitmap's format (pfDevice as
    // pf32bit); read in theirs (4-bit files as pf8bit, 16-bit ones as pf24bit).
    // A damaged or unsupported file raises EInvalidGraphic.
    void LoadFromFile(const UnicodeString& fileName);
    void SaveToFile(const UnicodeString& fileName) const;
    using TGraphic::LoadFromBytes;
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    TBytes SaveToBytes() const override;

private:
    friend class TBitmapCanvas;
    HDC AttachDC();
    void FreeDC();
    void Replace(HBITMAP bitmap, void* bits, TPixelFormat format, int width, int height,
                 std::vector<RGBQUAD> palette);
    void NewBitmap(int width, int height, TPixelFormat format, std::vector<RGBQUAD> palette);
    // The bitmap file: reserve(total size) once, then sink(bytes) piece by piece.
    void WriteFileImage(const std::function<void(size_t)>& reserve,
                        const std::function<void(const uint8_t*, size_t)>& sink) const;
    std::vector<uint32_t> ReadPixels() const;  // 0x00RRGGBB, top row first
    void WritePixels(const std::vector<uint32_t>& pixels);
    HBITMAP bitmap_ = nullptr;
    void* bits_ = nullptr;
    TPixelFormat format_ = pf32bit;
    std::vector<RGBQUAD> palette_;
    HDC dc_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    int width_ = 0, height_ = 0;
    bool transparent_ = false;
    TTransparentMode transparentMode_ = tmAuto;
    TColor transparentColor_ = clNone;
    std::unique_ptr<TCanvas> canvas_;
};

// Bytes of a file of at most 1 GB (raises EOSError when it cannot be read) and back.
// A check given sees the first kFileStartBytes of the file (all of a shorter one) and
// its length before the rest is read, so a file it refuses is never read whole.
constexpr size_t kFileStartBytes = 64 * 1024;
using TFileStartCheck = std::function<void(const uint8_t* data, size_t size, uint64_t total)>;
std::vector<uint8_t> ReadFileBytes(const UnicodeString& fileName, const TFileStartCheck& checkStart = {});
void WriteFileBytes(const UnicodeString& fileName, const std::vector<uint8_t>& bytes);

// A 24-bit Windows bitmap file written in bands of rows, in any order, so a picture
// larger than one wants to hold never needs to be in memory at once. Rows the writer
// was not given read as black.
class TBitmapFileWriter {
public:
    TBitmapFileWriter(const UnicodeString& fileName, int width, int height);  // raises EOSError
    ~TBitmapFileWriter();
    // Raises EInvalidGraphic unless a 24-bit file of width x height can be written: so a
    // caller can refuse before it prepares the pixels.
    static void CheckSize(int width, int height);
    TBitmapFileWriter(const TBitmapFileWriter&) = delete;
    TBitmapFileWriter& operator=(const TBitmapFileWriter&) = delete;
    // count rows of 3-byte pixels (blue, green, red) for rows y..y+count-1, the top one
    // first, stride bytes apart. Raises ERangeError outside the picture, EOSError when
    // the file refuses them.
    void WriteRows(int y, int count, const uint8_t* rows, ptrdiff_t stride);
    void Close();  // raises EOSError when the file cannot be finished

private:
    void Write(uint64_t offset, const uint8_t* data, size_t size);
    UnicodeString fileName_;
    int width_, height_;
    size_t stride_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<uint8_t> header_;
    std::vector<uint8_t> band_;
};

// An icon; it owns its handle and destroys it when freed or replaced.
class TIcon : public TGraphic {
    VCL_CLASS(TIcon, TGraphic)
public:
    TIcon() = default;
    ~TIcon() override;
    int Width() const override;
    int Height() const override;
    bool Empty() const override { return icon_ == nullptr; }
    void Draw(TCanvas* canvas, const TRect& rect) override;
    HICON Handle() const { return icon_; }
    void SetHandle(HICON icon);
    HICON ReleaseHandle();
    // Loads an icon resource of the program at the given size (0: the system's size).
    void LoadFromResourceName(HINSTANCE instance, const UnicodeString& name, int size = 0);
    void LoadFromFile(const UnicodeString& fileName, int size = 0);  // .ico
    // An .ico file: read, the image nearest the system's icon size is shown and the
    // whole file kept; written, that file again (an icon made from a handle as one
    // 32-bit image with its mask). Every image is checked before the system reads one.
    using TGraphic::LoadFromBytes;
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // The same, the image nearest iconSize shown at iconSize pixels a side (0: the
    // system's icon size), as LoadFromFile does.
    void LoadFromBytes(const uint8_t* data, size_t size, int iconSize);
    TBytes SaveToBytes() const override;

private:
    HICON icon_ = nullptr;
    mutable int width_ = 0, height_ = 0;
    TBytes file_;  // the .ico file the icon came from, when it came from one
};

// A compressed picture (PNG, JPEG, GIF) kept as its file bytes and shown through the
// pixels GDI+ decodes from them, held once: a picture with transparent parts keeps them
// premultiplied and is drawn blended over what lies below it.
class TEncodedImage : public TGraphic {
    VCL_CLASS(TEncodedImage, TGraphic)
public:
    TEncodedImage();
    ~TEncodedImage() override;
    int Width() const override;
    int Height() const override;
    bool Empty() const override { return bytes_.empty(); }
    void Draw(TCanvas* canvas, const TRect& rect) override;
    using TGraphic::LoadFromBytes;
    void LoadFromBytes(const uint8_t* data, size_t size) override;
    // The same, keeping the bytes themselves rather than a copy.
    void LoadFromBytes(TBytes&& data);
    TBytes SaveToBytes() const override { return bytes_; }
    void Assign(const TPersistent& source) override;
    // The decoded pixels as a bitmap; a picture with transparent parts on white (made on
    // first use, and kept).
    TBitmap* Bitmap() const;

protected:
    // Whether the bytes start as a file of this format does.
    virtual bool HasSignature(const uint8_t* data, size_t size) const = 0;

private:
    friend class TPicture;
    // Bitmap's pixels handed over without a copy; the picture is empty afterwards.
    std::unique_ptr<TBitmap> ReleaseBitmap();
    void Decode(const uint8_t* data, size_t size);
    TBytes bytes_;
    std::unique_ptr<TBitmap> pixels_;  // 32-bit; premultiplied with their alpha when alpha_
    bool alpha_ = false;
    mutable std::unique_ptr<TBitmap> onWhite_;  // Bitmap() of a picture with alpha
};

class TPngImage : public TEncodedImage {
    VCL_CLASS(TPngImage, TEncodedImage)
protected:
    bool HasSignature(const uint8_t* data, size_t size) const override;
};

class TJPEGImage : public TEncodedImage {
    VCL_CLASS(TJPEGImage, TEncodedImage)
protected:
    bool HasSignature(const uint8_t* data, size_t size) const override;
};

class TGIFImage : public TEncodedImage {
    VCL_CLASS(TGIFImage, TEncodedImage)
protected:
    bool HasSignature(const uint8_t* data, size_t size) const override;
};

// Holds one graphic: an icon or a bitmap (or, through LoadFromFile, a file's picture).
class TPicture : public TPersistent {
    VCL_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;
    void Assign(const TPersistent& source) override;
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    TIcon* Icon();      // replaces the graphic with an icon when it is none
    // Replaces the graphic with a bitmap when it is none: a PNG, JPEG or GIF picture
    // with a bitmap of its pixels, anything else with an empty one.
    TBitmap* Bitmap();
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // Form files name a program resource: "ICON:MAINICON" or "BITMAP:NAME".
    UnicodeString ResourceName() const { return resource_; }
    void SetResourceName(const UnicodeString& name);
    // A picture file, its format told from its bytes whatever its name: bitmaps, icons,
    // PNG, JPEG and GIF pictures by their own classes, TIFF pictures as a bitmap of their
    // first page. Bytes of another format, or a picture that states a size beyond the
    // bounds, raise EInvalidGraphic before anything is decoded.
    void LoadFromFile(const UnicodeString& fileName);
    void LoadFromBytes(const uint8_t* data, size_t size);
    // Form files: the graphic's class name (one length byte, then the name) followed
    // by the graphic's Data; nothing without a graphic. Unknown classes and damaged
    // data raise EInvalidGraphic. Data of one of the library's own picture classes that
    // holds a picture of another format is read as the format its bytes have.
    TBytes Data() const;
    void SetData(const TBytes& data);
    TNotifyEvent OnChange;

private:
    void Changed();
    void Load(TBytes&& bytes);
    std::unique_ptr<TGraphic> graphic_;
    UnicodeString resource_;
};

// What a picture or bitmap property's setter does with its value: the owned object takes
// a copy, and null empties it. The owned object itself stays, so pointers to it that were
// handed out stay valid.
void AssignOrClear(TBitmap& target, const TBitmap* source);
void AssignOrClear(TPicture& target, const TPicture* source);

// Frame with a raised or lowered 3-D edge, narrowing rect by width.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);
