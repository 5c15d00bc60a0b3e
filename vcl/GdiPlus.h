// GDI+ for the whole program: started once on first use, shut down at program end.
//
// Units that draw with GDI+ include this header for the flat API (Gdiplus::DllExports)
// and its types, call GdiplusReady() before their first GDI+ call, and hold every object
// they create in a TGdipHandle, so each object is deleted on every way out of a call:
//
//   if (!GdiplusReady()) return;
//   TGdipPen pen;
//   GdipCreatePen1(argb, 1.0f, Gdiplus::UnitWorld, pen.Put());
//   GdipDrawLineI(graphics, pen, 0, 0, 10, 10);   // pen deleted when it goes
#pragma once

#include "GdiObjects.h"
#include "Win32Api.h"

#include <objidl.h>
#include <gdiplus.h>

// The GDI+ headers bring back none of the names Win32Api.h removes, but keep it so.
#undef TextOut
#undef DrawText
#undef CreateFont
#undef GetObject

using Gdiplus::DllExports::GdipBitmapLockBits;
using Gdiplus::DllExports::GdipBitmapUnlockBits;
using Gdiplus::DllExports::GdipCreateAdjustableArrowCap;
using Gdiplus::DllExports::GdipCreateBitmapFromFile;
using Gdiplus::DllExports::GdipCreateBitmapFromStream;
using Gdiplus::DllExports::GdipCreateFont;
using Gdiplus::DllExports::GdipCreateFontFamilyFromName;
using Gdiplus::DllExports::GdipCreateFromHDC;
using Gdiplus::DllExports::GdipCreateHBITMAPFromBitmap;
using Gdiplus::DllExports::GdipCreatePen1;
using Gdiplus::DllExports::GdipCreateSolidFill;
using Gdiplus::DllExports::GdipCreateStringFormat;
using Gdiplus::DllExports::GdipDeleteBrush;
using Gdiplus::DllExports::GdipDeleteCustomLineCap;
using Gdiplus::DllExports::GdipDeleteFont;
using Gdiplus::DllExports::GdipDeleteFontFamily;
using Gdiplus::DllExports::GdipDeleteGraphics;
using Gdiplus::DllExports::GdipDeletePen;
using Gdiplus::DllExports::GdipDeleteStringFormat;
using Gdiplus::DllExports::GdipDisposeImage;
using Gdiplus::DllExports::GdipDrawArcI;
using Gdiplus::DllExports::GdipDrawBezierI;
using Gdiplus::DllExports::GdipDrawEllipseI;
using Gdiplus::DllExports::GdipDrawLineI;
using Gdiplus::DllExports::GdipDrawRectangleI;
using Gdiplus::DllExports::GdipDrawString;
using Gdiplus::DllExports::GdipFillRectangleI;
using Gdiplus::DllExports::GdipGetImageFlags;
using Gdiplus::DllExports::GdipGetImageHeight;
using Gdiplus::DllExports::GdipGetImageWidth;
using Gdiplus::DllExports::GdipGetPenWidth;
using Gdiplus::DllExports::GdipMeasureString;
using Gdiplus::DllExports::GdipSetPenCustomEndCap;
using Gdiplus::DllExports::GdipSetPenCustomStartCap;
using Gdiplus::DllExports::GdipSetPenDashArray;
using Gdiplus::DllExports::GdipSetPenDashStyle;
using Gdiplus::DllExports::GdipSetSmoothingMode;

// Owners of the GDI+ objects the class library and the controls create.
using TGdipGraphics = TGdipHandle<Gdiplus::GpGraphics, GdipDeleteGraphics>;
using TGdipPen = TGdipHandle<Gdiplus::GpPen, GdipDeletePen>;
using TGdipSolidFill = TGdipHandle<Gdiplus::GpSolidFill, GdipDeleteBrush>;
using TGdipArrowCap = TGdipHandle<Gdiplus::GpAdjustableArrowCap, GdipDeleteCustomLineCap>;
using TGdipFontFamily = TGdipHandle<Gdiplus::GpFontFamily, GdipDeleteFontFamily>;
using TGdipFont = TGdipHandle<Gdiplus::GpFont, GdipDeleteFont>;
using TGdipStringFormat = TGdipHandle<Gdiplus::GpStringFormat, GdipDeleteStringFormat>;
using TGdipBitmap = TGdipHandle<Gdiplus::GpBitmap, GdipDisposeImage>;

// Starts GDI+ the first time it is asked (thread-safe) and keeps it until the program
// ends; false when GDI+ cannot start, and then every later call answers false at once.
bool GdiplusReady();
