// Move-only owners of device contexts, GDI objects, selections and GDI+ objects.
//
// Drawing code holds every handle it makes in one of these, so each path out of a paint,
// an exception included, gives it back:
//
//   TWindowDC screen(nullptr);
//   TMemoryDC mem(screen);
//   TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, w, h));
//   TSelectObject keep(mem, bitmap);   // deselected before bitmap is deleted
//
// Owners are declared in the order they are needed; C++ destroys them in reverse, which
// is the order GDI wants (deselect, then delete the object, then the context).
#pragma once

#include "Win32Api.h"

#include <utility>

// An HDC from GetDC or GetWindowDC, released with ReleaseDC.
class TWindowDC {
public:
    TWindowDC() = default;
    explicit TWindowDC(HWND wnd, bool wholeWindow = false)
        : wnd_(wnd), dc_(wholeWindow ? GetWindowDC(wnd) : GetDC(wnd)) {}
    TWindowDC(TWindowDC&& other) noexcept
        : wnd_(other.wnd_), dc_(std::exchange(other.dc_, nullptr)) {}
    TWindowDC& operator=(TWindowDC&& other) noexcept {
        if (this != &other) {
            Reset();
            wnd_ = other.wnd_;
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    ~TWindowDC() { Reset(); }

    HDC Get() const { return dc_; }
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void Reset() {
        if (dc_) ReleaseDC(wnd_, dc_);
        dc_ = nullptr;
    }

private:
    HWND wnd_ = nullptr;
    HDC dc_ = nullptr;
};

// The context of one WM_PAINT: BeginPaint on construction, EndPaint on every way out.
class TPaintDC {
public:
    explicit TPaintDC(HWND wnd) : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)) {}
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;
    ~TPaintDC() { EndPaint(wnd_, &ps_); }

    HDC Get() const { return dc_; }
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    const PAINTSTRUCT& Paint() const { return ps_; }

private:
    HWND wnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A memory context compatible with another (nullptr: the screen), deleted with DeleteDC.
class TMemoryDC {
public:
    TMemoryDC() = default;
    explicit TMemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
    TMemoryDC(TMemoryDC&& other) noexcept : dc_(std::exchange(other.dc_, nullptr)) {}
    TMemoryDC& operator=(TMemoryDC&& other) noexcept {
        if (this != &other) {
            Reset();
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    ~TMemoryDC() { Reset(); }

    HDC Get() const { return dc_; }
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }
    void Reset() {
        if (dc_) DeleteDC(dc_);
        dc_ = nullptr;
    }

private:
    HDC dc_ = nullptr;
};

// A GDI object (HBITMAP, HFONT, HPEN, HBRUSH, HRGN) deleted with DeleteObject.
template <class H>
class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(H handle) : handle_(handle) {}
    TGdiObject(TGdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    TGdiObject& operator=(TGdiObject&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    ~TGdiObject() { Reset(); }

    H Get() const { return handle_; }
    operator H() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset(H handle = nullptr) {
        if (handle_) DeleteObject(handle_);
        handle_ = handle;
    }
    // Gives the handle up (to an owner that deletes it itself).
    H Release() { return std::exchange(handle_, nullptr); }

private:
    H handle_ = nullptr;
};

// An object selected into a context; the previous one goes back on destruction.
class TSelectObject {
public:
    TSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    TSelectObject(TSelectObject&& other) noexcept
        : dc_(other.dc_), old_(std::exchange(other.old_, nullptr)) {}
    TSelectObject& operator=(TSelectObject&&) = delete;
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;
    ~TSelectObject() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A context's whole state (objects, clip region, origin, modes), restored on destruction.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : dc_(dc), saved_(dc ? SaveDC(dc) : 0) {}
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;
    ~TSavedDC() {
        if (saved_) RestoreDC(dc_, saved_);
    }

private:
    HDC dc_;
    int saved_;
};

// A GDI+ flat-API object: the pointer and the function that deletes it
// (GdipDeleteGraphics, GdipDeletePen, GdipDeleteBrush, ...).
template <class T, auto Delete>
class TGdipHandle {
public:
    TGdipHandle() = default;
    explicit TGdipHandle(T* object) : object_(object) {}
    TGdipHandle(TGdipHandle&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    TGdipHandle& operator=(TGdipHandle&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    TGdipHandle(const TGdipHandle&) = delete;
    TGdipHandle& operator=(const TGdipHandle&) = delete;
    ~TGdipHandle() { Reset(); }

    T* Get() const { return object_; }
    operator T*() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For the flat API's out parameters: GdipCreatePen1(..., handle.Put()).
    T** Put() {
        Reset();
        return &object_;
    }
    void Reset(T* object = nullptr) {
        if (object_) Delete(object_);
        object_ = object;
    }

private:
    T* object_ = nullptr;
};
