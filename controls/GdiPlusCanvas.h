// TGdiPlusCanvas: GDI+ drawing on a class-library canvas for one paint.
//
// It reads the canvas's Pen, Brush and Font at every call and makes the GDI+ objects
// for that call only, so a change of the canvas settings shows at the next call:
//
//   TGdiPlusCanvas g;
//   g.Startup();
//   g.BeginDraw(canvas, false, 0, false, 0);
//   g.SetAntiAlias();
//   g.DrawLine(0, 0, 40, 20);
//   g.EndDraw();
//   g.Shutdown();
//
// Coordinates are pixels of the canvas; angles are degrees from the positive x axis
// toward the positive y axis (clockwise on the screen).
#pragma once

#include "GdiPlus.h"
#include "Graphics.h"

#include <vector>

class TGdiPlusCanvas {
public:
    TGdiPlusCanvas();
    ~TGdiPlusCanvas();
    TGdiPlusCanvas(const TGdiPlusCanvas&) = delete;
    TGdiPlusCanvas& operator=(const TGdiPlusCanvas&) = delete;

    // GDI+ itself runs once for the program (GdiplusReady); these only ask for it.
    bool Startup();   // false when GDI+ is not available
    bool Shutdown();  // always true

    // Binds to the canvas (its device context is made when it has none). A transparency
    // is 0 (opaque) to 255 (invisible), clamped to that range; it applies only while its
    // flag is set. Pens and fill brushes use the fill value, the text brush the text one.
    bool BeginDraw(TCanvas* canvas, bool fillTransparent, int fillTransparency, bool textTransparent,
                   int textTransparency);
    bool EndDraw();
    Gdiplus::GpGraphics* GetGraphics() const { return graphics_.Get(); }

    // Dash and gap lengths (multiples of the pen width) for a pen of style psUserStyle.
    bool SetDashPattern(const std::vector<float>& pattern);
    bool SetAntiAlias();
    void SetStartArrow(bool v) { startArrow_ = v; }
    void SetMiddleArrow(bool v) { middleArrow_ = v; }
    void SetEndArrow(bool v) { endArrow_ = v; }

    bool MoveTo(int x, int y);
    bool LineTo(int x, int y);
    // A line with the canvas pen and the arrowheads the flags ask for.
    bool DrawLine(int x1, int y1, int x2, int y2);
    // The arc of the circle through the three points from the first to the third point,
    // passing the second. drawn is false (and nothing drawn) when no such circle exists.
    bool Arc3(int x1, int y1, int x2, int y2, int x3, int y3, bool& drawn, double& startAngle, double& endAngle);
    // 0 with the circle through the three points; -1 (outputs untouched) when the points
    // lie on one line, coincide, or give a circle beyond the range of pixel coordinates.
    double CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3, double& cx, double& cy,
                             double& r);
    // Angle of the point seen from the centre, 0 to 360.
    double PointAngle(double cx, double cy, double px, double py);
    // Arc of the ellipse in the box (0, 0, width, height) inset by the pen width.
    bool ArcAngles(int width, int height, double startAngle, double endAngle);
    // A wave (or a row of small loops) along the arc through the three points.
    bool WaveArc(int x1, int y1, int x2, int y2, int x3, int y3);
    bool CoilArc(int x1, int y1, int x2, int y2, int x3, int y3);
    bool CoilArcReverse(int x1, int y1, int x2, int y2, int x3, int y3);
    bool Bezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    bool Circle(int cx, int cy, int r);
    bool Ellipse(int x1, int y1, int x2, int y2);
    // The rectangle operations pass a size of (x2 - x1 - 1) x (y2 - y1 - 1): a one-pixel
    // outline covers x1..x2-1 and y1..y2-1, a fill stops one pixel short of that.
    bool FrameRect(int x1, int y1, int x2, int y2);
    bool Rectangle(int x1, int y1, int x2, int y2);
    bool FillRect(int x1, int y1, int x2, int y2);
    // Text in the canvas font (with its style) and the canvas pen's colour.
    bool TextOut(const UnicodeString& text, int x, int y);
    bool TextExtent(const UnicodeString& text, int& width, int& height);

    // The canvas settings as new GDI+ objects, owned by the caller.
    TGdipPen CreatePen();
    TGdipSolidFill CreateBrush(bool forText);
    TGdipFont CreateFont();

    // Longest wave or coil drawn, in line segments: a circle of enormous radius would
    // otherwise ask for an endless run of them.
    static constexpr int MaxArcSegments = 4000;

private:
    bool Bound() const { return graphics_ && canvas_; }
    Gdiplus::ARGB ToArgb(TColor color, bool forText) const;
    // True when the drawn arc goes clockwise (increasing angle) from P1 to P3: the
    // clockwise way meets P2 before P3.
    static bool Clockwise(double a1, double a2, double a3);
    void DrawCoil(int x1, int y1, int x2, int y2, int x3, int y3);

    TGdipGraphics graphics_;
    TCanvas* canvas_ = nullptr;
    int currentX_ = 0, currentY_ = 0;
    std::vector<float> dashPattern_;
    bool fillTransparent_ = false;
    int fillTransparency_ = 0;
    bool textTransparent_ = false;
    int textTransparency_ = 0;
    bool startArrow_ = false, middleArrow_ = false, endArrow_ = false;
};
