// GDI+ started once for the program.
#include "GdiPlus.h"

namespace {

// Lives from the first GdiplusReady() to the end of the program. Anything that makes
// GDI+ objects asks GdiplusReady() first, so this object is constructed before them and,
// as a function-local static, destroyed after every static constructed later.
class TGdiplusSession {
public:
    TGdiplusSession() {
        Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
        ready_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok;
    }
    ~TGdiplusSession() {
        if (ready_) Gdiplus::GdiplusShutdown(token_);
    }
    TGdiplusSession(const TGdiplusSession&) = delete;
    TGdiplusSession& operator=(const TGdiplusSession&) = delete;
    bool Ready() const { return ready_; }

private:
    ULONG_PTR token_ = 0;
    bool ready_ = false;
};

}  // namespace

bool GdiplusReady() {
    static const TGdiplusSession session;
    return session.Ready();
}
