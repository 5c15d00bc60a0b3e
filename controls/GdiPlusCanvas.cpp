#include "GdiPlusCanvas.h"

#include <algorithm>
#include <cmath>

namespace {

// The constants the drawing was designed with (not full-precision pi on purpose).
constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
// Beyond this GDI+'s float coordinates no longer hold whole pixels, and a truncated
// coordinate could leave the range of int: such a circle counts as undefined.
constexpr double kCoordinateLimit = 16777216.0;  // 2^24

int ClampTransparency(int v) { return std::clamp(v, 0, 255); }

// An angle brought into [0, 360).
double Wrap360(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360.0 : a;
}

// The fixed-size arrowhead of DrawLine; GDI+ scales it with the pen width.
TGdipArrowCap MakeArrow(float size) {
    TGdipArrowCap cap;
    GdipCreateAdjustableArrowCap(size, size, FALSE, cap.Put());
    return cap;
}

}  // namespace

TGdiPlusCanvas::TGdiPlusCanvas() = default;
TGdiPlusCanvas::~TGdiPlusCanvas() = default;

bool TGdiPlusCanvas::Startup() { return GdiplusReady(); }

bool TGdiPlusCanvas::Shutdown() { return true; }

bool TGdiPlusCanvas::BeginDraw(TCanvas* canvas, bool fillTransparent, int fillTransparency, bool textTransparent,
                               int textTransparency) {
    graphics_.Reset();
    canvas_ = canvas;
    fillTransparent_ = fillTransparent;
    fillTransparency_ = ClampTransparency(fillTransparency);
    textTransparent_ = textTransparent;
    textTransparency_ = ClampTransparency(textTransparency);
    if (!canvas || !GdiplusReady()) return true;
    if (HDC dc = canvas->Handle()) GdipCreateFromHDC(dc, graphics_.Put());
    return true;
}

bool TGdiPlusCanvas::EndDraw() {
    graphics_.Reset();
    return true;
}

bool TGdiPlusCanvas::SetDashPattern(const std::vector<float>& pattern) {
    dashPattern_ = pattern;
    return true;
}

bool TGdiPlusCanvas::SetAntiAlias() {
    if (graphics_) GdipSetSmoothingMode(graphics_, Gdiplus::SmoothingModeAntiAlias);
    return true;
}

Gdiplus::ARGB TGdiPlusCanvas::ToArgb(TColor color, bool forText) const {
    // System colours are looked up, as everywhere else in the class library.
    const COLORREF rgb = ColorToRGB(color);
    const bool transparent = forText ? textTransparent_ : fillTransparent_;
    const int transparency = forText ? textTransparency_ : fillTransparency_;
    const uint32_t alpha = transparent ? static_cast<uint32_t>(255 - transparency) : 255u;
    return (alpha << 24) | (static_cast<uint32_t>(GetRValue(rgb)) << 16) |
           (static_cast<uint32_t>(GetGValue(rgb)) << 8) | GetBValue(rgb);
}

TGdipPen TGdiPlusCanvas::CreatePen() {
    TGdipPen pen;
    if (!canvas_ || !GdiplusReady()) return pen;
    const TPen* p = canvas_->Pen();
    // A clear pen draws nothing: the same pen, fully transparent.
    Gdiplus::ARGB argb = ToArgb(p->Color(), false);
    if (p->Style() == psClear) argb &= 0x00FFFFFFu;
    GdipCreatePen1(argb, static_cast<float>(p->Width()), Gdiplus::UnitWorld, pen.Put());
    if (!pen) return pen;
    switch (p->Style()) {
    case psDash: GdipSetPenDashStyle(pen, Gdiplus::DashStyleDash); break;
    case psDot: GdipSetPenDashStyle(pen, Gdiplus::DashStyleDot); break;
    case psDashDot: GdipSetPenDashStyle(pen, Gdiplus::DashStyleDashDot); break;
    case psDashDotDot: GdipSetPenDashStyle(pen, Gdiplus::DashStyleDashDotDot); break;
    case psUserStyle:
        if (!dashPattern_.empty()) {
            GdipSetPenDashStyle(pen, Gdiplus::DashStyleCustom);
            GdipSetPenDashArray(pen, dashPattern_.data(), static_cast<INT>(dashPattern_.size()));
        }
        break;
    default: break;  // solid
    }
    return pen;
}

TGdipSolidFill TGdiPlusCanvas::CreateBrush(bool forText) {
    TGdipSolidFill brush;
    if (!canvas_ || !GdiplusReady()) return brush;
    // Text takes the pen's colour, fills the brush's.
    const TColor color = forText ? canvas_->Pen()->Color() : canvas_->Brush()->Color();
    GdipCreateSolidFill(ToArgb(color, forText), brush.Put());
    return brush;
}

TGdipFont TGdiPlusCanvas::CreateFont() {
    TGdipFont font;
    if (!canvas_ || !GdiplusReady()) return font;
    const TFont* f = canvas_->Font();
    TGdipFontFamily family;
    GdipCreateFontFamilyFromName(f->Name().c_str(), nullptr, family.Put());
    if (!family) return font;
    // The font's whole points at the font's own resolution: GDI+ would turn points into
    // pixels at the context's, which is the system's and not the monitor's the control
    // stands on, so text would not match the same font drawn by GDI.
    const float emPixels = static_cast<float>(f->Size()) * static_cast<float>(f->PixelsPerInch()) / 72.0f;
    // TFont's style bits are GDI+'s: bold 1, italic 2, underline 4, strikeout 8.
    GdipCreateFont(family, emPixels, static_cast<INT>(f->Style() & 0x0F), Gdiplus::UnitPixel, font.Put());
    return font;
}

bool TGdiPlusCanvas::MoveTo(int x, int y) {
    currentX_ = x;
    currentY_ = y;
    return true;
}

bool TGdiPlusCanvas::LineTo(int x, int y) { return DrawLine(currentX_, currentY_, x, y); }

bool TGdiPlusCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    currentX_ = x2;
    currentY_ = y2;
    if (!Bound()) return true;
    TGdipPen pen = CreatePen();
    if (!pen) return true;
    TGdipArrowCap arrow;
    if (startArrow_ || middleArrow_ || endArrow_) arrow = MakeArrow(8.0f);
    if (!middleArrow_) {
        if (startArrow_) GdipSetPenCustomStartCap(pen, arrow);
        if (endArrow_) GdipSetPenCustomEndCap(pen, arrow);
        GdipDrawLineI(graphics_, pen, x1, y1, x2, y2);
        return true;
    }
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    if (startArrow_) GdipSetPenCustomStartCap(pen, arrow);
    GdipSetPenCustomEndCap(pen, arrow);  // the middle arrow, pointing along the line
    GdipDrawLineI(graphics_, pen, x1, y1, mx, my);
    TGdipArrowCap none = MakeArrow(0.0f);
    if (startArrow_) GdipSetPenCustomStartCap(pen, none);
    if (!endArrow_) GdipSetPenCustomEndCap(pen, none);
    GdipDrawLineI(graphics_, pen, mx, my, x2, y2);
    return true;
}

double TGdiPlusCanvas::CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double& cx,
                                         double& cy, double& r) {
    const double dx2 = x2 - x1, dy2 = y2 - y1, dx3 = x3 - x1, dy3 = y3 - y1;
    if (!((dx2 != 0 && dy3 != 0) || (dy2 != 0 && dx3 != 0))) return -1;
    // Zero for three points on one slanted line.
    const double denominator = dx2 * dy3 - dy2 * dx3;
    if (denominator == 0) return -1;
    const double x = x1 + 0.5 * ((dx2 * dx2 + dy2 * dy2) * dy3 - (dx3 * dx3 + dy3 * dy3) * dy2) / denominator;
    const bool useP2 = dy2 != 0;
    const double xq = useP2 ? x2 : x3, yq = useP2 ? y2 : y3;
    const double dxq = xq - x1, dyq = yq - y1;
    const double y = 0.5 * ((yq + y1) * dyq + (xq + x1 - 2 * x) * dxq) / dyq;
    const double radius =
        (std::hypot(x - x1, y - y1) + std::hypot(x - x2, y - y2) + std::hypot(x - x3, y - y3)) / 3;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(radius)) return -1;
    if (std::fabs(x) + radius > kCoordinateLimit || std::fabs(y) + radius > kCoordinateLimit) return -1;
    cx = x;
    cy = y;
    r = radius;
    return 0;
}

double TGdiPlusCanvas::PointAngle(double cx, double cy, double px, double py) {
    const double ux = px - cx, uy = py - cy;
    const double length = std::hypot(ux, uy);
    if (length == 0) return 0;
    const double a = std::acos(std::clamp(ux / length, -1.0, 1.0)) * 180 / kPi;
    return uy >= 0 ? a : 360 - a;
}

bool TGdiPlusCanvas::Clockwise(double a1, double a2, double a3) {
    return Wrap360(a2 - a1) < Wrap360(a3 - a1);
}

bool TGdiPlusCanvas::Arc3(int x1, int y1, int x2, int y2, int x3, int y3, bool& drawn, double& startAngle,
                          double& endAngle) {
    drawn = false;
    startAngle = endAngle = 0;
    double cx = 0, cy = 0, r = 0;
    if (CircleFrom3Points(x1, y1, x2, y2, x3, y3, cx, cy, r) != 0) return true;
    const double a1 = PointAngle(cx, cy, x1, y1);
    const double a2 = PointAngle(cx, cy, x2, y2);
    const double a3 = PointAngle(cx, cy, x3, y3);
    // GDI+ sweeps clockwise from the start angle; start where that way meets P2.
    const bool clockwise = Clockwise(a1, a2, a3);
    const double start = clockwise ? a1 : a3;
    const double end = clockwise ? a3 : a1;
    double sweep = end - start;
    if (sweep < 0) sweep += 360;
    if (Bound()) {
        TGdipPen pen = CreatePen();
        GdipDrawArcI(graphics_, pen, static_cast<int>(cx - r), static_cast<int>(cy - r), static_cast<int>(2 * r),
                     static_cast<int>(2 * r), static_cast<float>(start), static_cast<float>(sweep));
    }
    drawn = true;
    startAngle = start;
    endAngle = end;
    return true;
}

bool TGdiPlusCanvas::ArcAngles(int width, int height, double startAngle, double endAngle) {
    if (!Bound()) return true;
    TGdipPen pen = CreatePen();
    if (!pen) return true;
    float p = 0;
    GdipGetPenWidth(pen, &p);
    double sweep = endAngle - startAngle;
    if (sweep < 0) sweep += 360;
    GdipDrawArcI(graphics_, pen, static_cast<int>(p), static_cast<int>(p), static_cast<int>(width - 2 * p),
                 static_cast<int>(height - 2 * p), static_cast<float>(startAngle), static_cast<float>(sweep));
    return true;
}

namespace {

// Length of the arc P1 -> P2 -> P3 on the circle (C, r).
double ArcLength(double cx, double cy, double r, double x1, double y1, double x2, double y2, double x3, double y3) {
    auto angleBetween = [](double ax, double ay, double bx, double by) {
        const double n = std::hypot(ax, ay) * std::hypot(bx, by);
        return n == 0 ? 0.0 : std::acos(std::clamp((ax * bx + ay * by) / n, -1.0, 1.0));
    };
    const double u1x = x1 - cx, u1y = y1 - cy, u2x = x2 - cx, u2y = y2 - cy, u3x = x3 - cx, u3y = y3 - cy;
    return std::fabs((angleBetween(u1x, u1y, u2x, u2y) + angleBetween(u2x, u2y, u3x, u3y)) * r);
}

// Whole steps of `per` pixels in an arc of the given length: at least 1, at most `cap`.
int StepCount(double length, int per, int cap) {
    const double n = std::floor(length / per);
    return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(cap)));
}

}  // namespace

bool TGdiPlusCanvas::WaveArc(int x1, int y1, int x2, int y2, int x3, int y3) {
    double cx = 0, cy = 0, r = 0;
    if (CircleFrom3Points(x1, y1, x2, y2, x3, y3, cx, cy, r) != 0) return true;
    constexpr int kStepsPerWave = 20;
    const int n = StepCount(ArcLength(cx, cy, r, x1, y1, x2, y2, x3, y3), kStepsPerWave,
                            MaxArcSegments / kStepsPerWave);
    const double a1 = PointAngle(cx, cy, x1, y1);
    const double phi1 = 2 * a1 * kPi / 360;
    const double d = Clockwise(a1, PointAngle(cx, cy, x2, y2), PointAngle(cx, cy, x3, y3)) ? 1 : -1;
    const double span = d * std::fabs(static_cast<double>(kStepsPerWave) * n / r);
    bool first = true;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= kStepsPerWave; ++j) {
            const double theta = phi1 + span * i / n + span * j / (static_cast<double>(kStepsPerWave) * n);
            const double psi = j * kTwoPi / kStepsPerWave;
            const double offset = r + 10 * std::sin(psi);
            const int px = static_cast<int>(cx + offset * std::cos(theta));
            const int py = static_cast<int>(cy + offset * std::sin(theta));
            if (first) {
                MoveTo(px, py);
                first = false;
            } else {
                LineTo(px, py);
            }
        }
    }
    return true;
}

void TGdiPlusCanvas::DrawCoil(int x1, int y1, int x2, int y2, int x3, int y3) {
    double cx = 0, cy = 0, r = 0;
    if (CircleFrom3Points(x1, y1, x2, y2, x3, y3, cx, cy, r) != 0) return;
    constexpr int kStepsPerLoop = 10;
    // The last loop runs three steps past its closing point; keep the total in the cap.
    const int n = StepCount(ArcLength(cx, cy, r, x1, y1, x2, y2, x3, y3), kStepsPerLoop,
                            (MaxArcSegments - 3) / kStepsPerLoop);
    const double a1 = PointAngle(cx, cy, x1, y1);
    const double phi1 = 2 * a1 * kPi / 360;
    const double d = Clockwise(a1, PointAngle(cx, cy, x2, y2), PointAngle(cx, cy, x3, y3)) ? 1 : -1;
    const double span = d * std::fabs(static_cast<double>(kStepsPerLoop) * n / r);
    bool first = true;
    for (int i = 0; i < n; ++i) {
        const int lastStep = i == n - 1 ? kStepsPerLoop + 3 : kStepsPerLoop;
        for (int j = 0; j <= lastStep; ++j) {
            const double theta = phi1 + span * i / n + span * j / (static_cast<double>(kStepsPerLoop) * n) + 6 / r;
            const double psi = j * kTwoPi / kStepsPerLoop;
            const int px = static_cast<int>(cx + r * std::cos(theta) + 6 * std::sin(theta + psi));
            const int py = static_cast<int>(cy + r * std::sin(theta) - 6 * std::cos(theta + psi));
            if (first) {
                MoveTo(px, py);
                first = false;
            } else {
                LineTo(px, py);
            }
        }
    }
}

bool TGdiPlusCanvas::CoilArc(int x1, int y1, int x2, int y2, int x3, int y3) {
    DrawCoil(x1, y1, x2, y2, x3, y3);
    return true;
}

bool TGdiPlusCanvas::CoilArcReverse(int x1, int y1, int x2, int y2, int x3, int y3) {
    DrawCoil(x1, y1, x2, y2, x3, y3);
    return true;
}

bool TGdiPlusCanvas::Bezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    if (!Bound()) return true;
    TGdipPen pen = CreatePen();
    GdipDrawBezierI(graphics_, pen, x1, y1, x2, y2, x3, y3, x4, y4);
    return true;
}

bool TGdiPlusCanvas::Circle(int cx, int cy, int r) {
    if (!Bound()) return true;
    TGdipPen pen = CreatePen();
    GdipDrawEllipseI(graphics_, pen, cx - r, cy - r, 2 * r, 2 * r);
    return true;
}

bool TGdiPlusCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (!Bound()) return true;
    TGdipPen pen = CreatePen();
    GdipDrawEllipseI(graphics_, pen, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
    return true;
}

bool TGdiPlusCanvas::FrameRect(int x1, int y1, int x2, int y2) {
    if (!Bound()) return true;
    TGdipPen pen = CreatePen();
    GdipDrawRectangleI(graphics_, pen, x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return true;
}

bool TGdiPlusCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!Bound()) return true;
    TGdipSolidFill brush = CreateBrush(false);
    GdipFillRectangleI(graphics_, brush, x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    TGdipPen pen = CreatePen();
    GdipDrawRectangleI(graphics_, pen, x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return true;
}

bool TGdiPlusCanvas::FillRect(int x1, int y1, int x2, int y2) {
    if (!Bound()) return true;
    TGdipSolidFill brush = CreateBrush(false);
    GdipFillRectangleI(graphics_, brush, x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    return true;
}

bool TGdiPlusCanvas::TextOut(const UnicodeString& text, int x, int y) {
    if (!Bound()) return true;
    TGdipFont font = CreateFont();
    TGdipSolidFill brush = CreateBrush(true);
    if (!font || !brush) return true;
    // A layout box of size 0 sets no limit.
    const Gdiplus::RectF layout(static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f);
    GdipDrawString(graphics_, text.c_str(), text.Length(), font, &layout, nullptr, brush);
    return true;
}

bool TGdiPlusCanvas::TextExtent(const UnicodeString& text, int& width, int& height) {
    width = height = 0;
    if (!Bound()) return true;
    TGdipStringFormat format;
    GdipCreateStringFormat(0, LANG_NEUTRAL, format.Put());
    TGdipFont font = CreateFont();
    if (!font) return true;
    const Gdiplus::RectF layout(0.0f, 0.0f, 1024.0f, 1024.0f);
    Gdiplus::RectF box(0.0f, 0.0f, 0.0f, 0.0f);
    if (GdipMeasureString(graphics_, text.c_str(), text.Length(), font, &layout, format, &box, nullptr, nullptr) ==
        Gdiplus::Ok) {
        width = static_cast<int>(box.Width);
        height = static_cast<int>(box.Height);
    }
    return true;
}
