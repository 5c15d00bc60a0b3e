// Picture viewer repaint against the bare stretch: a 4000 x 3000 picture fitted into an
// 800 x 600 TImageControl, repainted through the window's paint, against the class
// library's own StretchDraw of the same picture into the same rectangle on the same
// window. Not a test; prints its figures.
//   image_control_bench.exe [runs=31]
#include "Forms.h"
#include "ImageControl.h"
#include "BenchClock.h"
#include "BenchViewer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Median;
using bench::NowMs;

// The class library's stretch alone in a control's paint: the same pipeline without the
// viewer's placement, erase and frame handling.
class TBareStretch : public TCustomControl {
public:
    explicit TBareStretch(TComponent* owner) : TCustomControl(owner) {}
    TGraphic* Graphic = nullptr;
    TRect Dest;
    void Paint() override { Canvas()->StretchDraw(Dest, Graphic); }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;

    const auto [form, view] = bench::ShowFittingViewer();

    // A picture with detail everywhere, so the stretch has real work on every pixel.
    TBitmap picture;
    picture.SetSize(4000, 3000);
    for (int y = 0; y < 3000; ++y) {
        auto* row = static_cast<uint32_t*>(picture.ScanLine(y));
        for (int x = 0; x < 4000; ++x) row[x] = static_cast<uint32_t>((x * 7) ^ (y * 13) ^ (x * y));
    }
    view->SetGraphic(&picture);
    TGraphic* graphic = view->Picture()->Graphic();
    const auto place = Imagecontrol::PlacePicture(800, 600, 4000, 3000, 100, true, true);
    auto* bare = new TBareStretch(form);
    bare->Graphic = graphic;
    bare->Dest = place.Rect;
    bare->SetBounds(10, 10, 800, 600);
    bare->SetVisible(false);
    bare->SetParent(form);
    Application->ProcessMessages();

    HWND wnd = view->Handle();
    std::vector<double> control, stretch, barePaint;
    for (int r = 0; r < runs + 1; ++r) {
        double t0 = NowMs();
        view->Repaint();  // invalidate and paint now: erase, Paint, StretchDraw
        GdiFlush();
        const double a = NowMs() - t0;

        // The same stretch onto the same window, getting and giving back its context.
        TCanvas canvas;
        t0 = NowMs();
        HDC dc = GetDC(wnd);
        canvas.SetHandle(dc);
        canvas.StretchDraw(place.Rect, graphic);
        canvas.SetHandle(nullptr);
        ReleaseDC(wnd, dc);
        GdiFlush();
        const double b = NowMs() - t0;
        // The same stretch through a bare control's repaint, in the viewer's place.
        view->SetVisible(false);
        bare->SetVisible(true);
        Application->ProcessMessages();
        t0 = NowMs();
        bare->Repaint();
        GdiFlush();
        const double c = NowMs() - t0;
        bare->SetVisible(false);
        view->SetVisible(true);
        Application->ProcessMessages();
        if (r == 0) continue;  // warm-up
        control.push_back(a);
        stretch.push_back(b);
        barePaint.push_back(c);
    }

    std::printf("picture 4000 x 3000 fitted into 800 x 600 at (%d, %d, %d, %d), %d runs\n", place.Rect.Left,
                place.Rect.Top, place.Rect.Right, place.Rect.Bottom, runs);
    std::printf("run   TImageControl repaint   StretchDraw in a bare repaint   StretchDraw on GetDC\n");
    for (size_t i = 0; i < control.size(); ++i)
        std::printf("%3zu   %10.2f ms           %10.2f ms                   %8.2f ms\n", i + 1, control[i],
                    barePaint[i], stretch[i]);
    const double mc = Median(control), mb = Median(barePaint), ms = Median(stretch);
    std::printf("median TImageControl repaint        : %.2f ms\n", mc);
    std::printf("median StretchDraw in a bare repaint: %.2f ms\n", mb);
    std::printf("median StretchDraw on GetDC         : %.2f ms\n", ms);
    std::printf("ratio viewer / bare repaint (medians): %.3f  (goal: at most 1.1)\n", mb > 0 ? mc / mb : 0.0);
    std::printf("ratio viewer / StretchDraw on GetDC  : %.3f  (adds the system's paint message)\n",
                ms > 0 ? mc / ms : 0.0);
    delete form;
    return 0;
}
