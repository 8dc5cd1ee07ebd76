// The device context: GDI-style drawing onto a view's back buffer, a memory
// bitmap, a raster image, a printer, or nowhere (state only, for recording).
// Coordinates given to drawing calls are logical units mapped to device
// pixels by the mapping mode; y grows downward on the device.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/cstring.h"
#include "platform/gfx/gdi.h"

// Mapping modes.
enum : int {
  MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4,
  MM_HIENGLISH = 5, MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8
};
// Device capability indices and values.
enum : int {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8,
  VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24, RASTERCAPS = 38,
  LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104, PHYSICALWIDTH = 110,
  PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113
};
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
// Text alignment.
enum : UINT {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24
};
// Background modes, stretch modes, arc directions.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
// Point kinds of PolyDraw.
enum : BYTE { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };
// ExtTextOut options and DrawText formats.
enum : UINT { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };
enum : UINT {
  DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4,
  DT_BOTTOM = 8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800
};

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  BYTE tmItalic = 0;
};

namespace gdiplus { class Graphics; }
namespace gfx_detail { struct DCImpl; struct SurfaceImpl; struct PlusPaint; }

// A view's back buffer. The view (toolkit side) gives it an image through
// platform/gfx/qt_surface.h and is told which device rectangle changed.
class CSurface {
 public:
  CSurface();
  ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;
  CSize GetSize() const;
  // Called with the device rectangle touched by each drawing call.
  void SetInvalidateHandler(std::function<void(const CRect&)> handler);
  // Moves the pixels by (dx, dy); the strips left behind keep their old
  // pixels until redrawn. Reports the whole surface as changed.
  void Scroll(int dx, int dy);
  // Work to run once before the pixels are next drawn on or read, by any
  // context on the surface (a view whose picture is out of date brings it
  // up to date there). Each call replaces the work; it is forgotten before
  // it runs.
  void SetPendingWork(std::function<void()> work);
  bool HasPendingWork() const;
  gfx_detail::SurfaceImpl* impl() const { return m_impl.get(); }

 private:
  std::unique_ptr<gfx_detail::SurfaceImpl> m_impl;
};

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory context compatible with dc (or the screen); a 1 x 1 monochrome
  // bitmap is selected until the caller selects its own.
  virtual BOOL CreateCompatibleDC(CDC* dc);
  virtual BOOL DeleteDC();
  // A context describing the screen (resolution and size), drawing nowhere;
  // used for measuring and for font work.
  BOOL CreateDisplayDC();
  virtual BOOL IsPrinting() const;
  // True when the context draws pixels somewhere (not a state-only context).
  bool HasSurface() const;

  // Objects. Each Select answers the previously selected object (a wrapper
  // owned by this context when the previous object's own wrapper is gone).
  virtual CGdiObject* SelectObject(CGdiObject* object);
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Selecting a region sets the clip to a copy of it; answers its kind.
  int SelectObject(CRgn* region);
  virtual CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen();
  CBrush* GetCurrentBrush();
  CFont* GetCurrentFont();
  CBitmap* GetCurrentBitmap();

  // Palettes change no pixel on our true-colour surfaces; the selection is kept.
  CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
  UINT RealizePalette();

  virtual int SaveDC();
  // saved: a value from SaveDC, or negative for relative (-1 = last).
  virtual BOOL RestoreDC(int saved);

  // Attributes.
  virtual int SetROP2(int rop);
  int GetROP2() const;
  virtual COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  virtual COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  virtual int SetBkMode(int mode);
  int GetBkMode() const;
  virtual UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const;
  virtual int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;
  virtual int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  virtual CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
  CPoint GetBrushOrg() const;
  virtual BOOL SetMiterLimit(float limit, float* old = nullptr);
  float GetMiterLimit() const;
  virtual int SetArcDirection(int direction);
  int GetArcDirection() const;
  COLORREF GetNearestColor(COLORREF color) const;

  // Mapping.
  virtual int SetMapMode(int mode);
  int GetMapMode() const;
  virtual CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
  CPoint GetWindowOrg() const;
  virtual CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
  CSize GetWindowExt() const;
  virtual CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
  CPoint GetViewportOrg() const;
  virtual CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
  CSize GetViewportExt() const;
  CSize ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom);
  CSize ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom);
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint OffsetWindowOrg(int dx, int dy);
  void LPtoDP(POINT* points, int count = 1) const;
  void LPtoDP(RECT* rect) const;
  void DPtoLP(POINT* points, int count = 1) const;
  void DPtoLP(RECT* rect) const;

  virtual int GetDeviceCaps(int index) const;

  // Lines and curves. The current position is in logical units.
  virtual CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
  virtual BOOL LineTo(int x, int y);
  BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
  CPoint GetCurrentPosition() const;
  virtual BOOL Polyline(const POINT* points, int count);
  virtual BOOL PolylineTo(const POINT* points, int count);
  virtual BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
  virtual BOOL PolyBezier(const POINT* points, int count);
  virtual BOOL PolyBezierTo(const POINT* points, int count);
  virtual BOOL PolyDraw(const POINT* points, const BYTE* kinds, int count);
  // Arcs run from the start radial to the end radial in the arc direction
  // (counter-clockwise on screen by default); equal radials give a full turn.
  virtual BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Arc(const RECT* r, POINT start, POINT end) {
    return Arc(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y);
  }

  // Filled shapes: outlined with the pen, filled with the brush. Rectangle
  // and Ellipse exclude the right and bottom edge of their rectangle.
  virtual BOOL Polygon(const POINT* points, int count);
  virtual BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons);
  virtual BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
  virtual BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
  virtual BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Pie(const RECT* r, POINT start, POINT end) {
    return Pie(r->left, r->top, r->right, r->bottom, start.x, start.y, end.x, end.y);
  }
  virtual BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  virtual void FillRect(const RECT* rect, CBrush* brush);
  virtual void FillSolidRect(const RECT* rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  virtual void FrameRect(const RECT* rect, CBrush* brush);
  virtual void InvertRect(const RECT* rect);
  // Dotted focus frame drawn by inversion: drawing it twice removes it.
  virtual void DrawFocusRect(const RECT* rect);
  virtual BOOL RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight);
  // Regions are in device pixels.
  virtual BOOL FillRgn(CRgn* region, CBrush* brush);
  virtual BOOL InvertRgn(CRgn* region);
  virtual COLORREF SetPixel(int x, int y, COLORREF color);
  BOOL SetPixelV(int x, int y, COLORREF color) { return SetPixel(x, y, color) != CLR_INVALID; }
  COLORREF GetPixel(int x, int y) const;

  // Paths: between BeginPath and EndPath the drawing calls above add to the
  // path instead of drawing.
  virtual BOOL BeginPath();
  virtual BOOL EndPath();
  virtual BOOL AbortPath();
  virtual BOOL CloseFigure();
  virtual BOOL StrokePath();
  virtual BOOL FillPath();
  virtual BOOL StrokeAndFillPath();
  virtual BOOL SelectClipPath(int mode);

  // Clipping (device coordinates for regions, logical for rectangles).
  virtual int SelectClipRgn(CRgn* region);
  virtual int SelectClipRgn(CRgn* region, int mode);
  virtual int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(const RECT* r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
  virtual int ExcludeClipRect(int x1, int y1, int x2, int y2);
  // Logical bounds of the visible area: SIMPLEREGION or COMPLEXREGION, or
  // NULLREGION (empty rectangle) when nothing is visible or there is no surface.
  virtual int GetClipBox(RECT* rect) const;
  BOOL PtVisible(int x, int y) const;

  // Text (8-bit Windows-1252 bytes).
  virtual BOOL TextOut(int x, int y, const char* text, int length);
  BOOL TextOut(int x, int y, std::string_view text) {
    return TextOut(x, y, text.data(), static_cast<int>(text.size()));
  }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text.GetString(), text.GetLength()); }
  BOOL TextOut(int x, int y, const char* text) { return TextOut(x, y, std::string_view(text ? text : "")); }
  virtual BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text,
                          UINT length, const int* dx = nullptr);
  virtual CSize GetTextExtent(const char* text, int length) const;
  CSize GetTextExtent(std::string_view text) const {
    return GetTextExtent(text.data(), static_cast<int>(text.size()));
  }
  CSize GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }
  CSize GetTextExtent(const char* text) const { return GetTextExtent(std::string_view(text ? text : "")); }
  virtual BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
  // Single or multi-line text in a rectangle; with DT_CALCRECT only measures
  // (the rectangle's right and bottom are set). Answers the text height.
  virtual int DrawText(const char* text, int length, RECT* rect, UINT format);
  int DrawText(const CString& text, RECT* rect, UINT format) {
    return DrawText(text.GetString(), text.GetLength(), rect, format);
  }

  // Block transfers (logical coordinates of each context).
  virtual BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop);
  virtual BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc,
                          int srcWidth, int srcHeight, DWORD rop);
  virtual BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  // Paints a raster image (any depth, its palette applied) stretched onto
  // the destination rectangle.
  virtual BOOL StretchImage(int x, int y, int width, int height, const RasterImage& image,
                            int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop);

  // Device rectangle of the drawing surface (0,0,w,h), empty without one.
  CRect GetSurfaceRect() const;

  // On a view's surface, smoothed and plain path painting between
  // BeginBatch and EndBatch may be queued and painted later, band by band
  // on several threads, with the bytes of painting each call at once. Any
  // other access to the pixels first paints what is queued; EndBatch
  // paints the rest and reports the area touched by the whole batch at
  // once. Batches nest; elsewhere they change nothing.
  void BeginBatch();
  void EndBatch();

  gfx_detail::DCImpl* impl() const { return d.get(); }

 protected:
  // Painting requests of the GDI+-like graphics drawn on this context.
  friend class gdiplus::Graphics;
  virtual void PaintPlus(const gfx_detail::PlusPaint& request);
  std::unique_ptr<gfx_detail::DCImpl> d;
};

// Threads that paint a batch (1: the calling thread only). The default is
// the machine's processor count, at most 8.
void SetDrawingThreads(int count);
int DrawingThreads();

// The coverage each painted path leaves is kept (keyed by everything it
// depends on) so that the same path at the same place is painted again
// without being traced; the store holds at most `bytes` (0: nothing kept).
void SetDrawingCacheBudget(std::size_t bytes);
std::size_t DrawingCacheBytes();

// Paths are painted by our own rasteriser where it can; with this set they
// all go to the toolkit's painter, as a reference to compare with.
void SetToolkitPathPainting(bool on);
bool ToolkitPathPainting();

// Opens a batch on the context for the life of the scope.
class CDrawBatch {
 public:
  explicit CDrawBatch(CDC* dc) : m_dc(dc) {
    if (m_dc) m_dc->BeginBatch();
  }
  ~CDrawBatch() {
    if (m_dc) m_dc->EndBatch();
  }
  CDrawBatch(const CDrawBatch&) = delete;
  CDrawBatch& operator=(const CDrawBatch&) = delete;

 private:
  CDC* m_dc;
};

// A context on a view's back buffer (outside or inside a paint event).
class CClientDC : public CDC {
 public:
  explicit CClientDC(CSurface* surface);
};

class CPaintDC : public CClientDC {
 public:
  explicit CPaintDC(CSurface* surface) : CClientDC(surface) {}
};

// Page set-up of a printer context. With a PDF file name the output goes to
// that file; otherwise to the named (or default) printer.
struct PrinterSetup {
  std::string pdfFile;
  std::string printerName;
  int dpi = 600;
  double paperWidthMm = 210.0;
  double paperHeightMm = 297.0;
  bool landscape = false;
  double marginMm = 0.0;  // unprintable margin on every side...
  // ...unless the user gave each side its own (left, top, right, bottom;
  // a negative side takes marginMm).
  double sideMarginsMm[4] = {-1.0, -1.0, -1.0, -1.0};
  double SideMarginMm(int side) const { return sideMarginsMm[side] >= 0 ? sideMarginsMm[side] : marginMm; }
  std::string documentName = "Pavrino";
};

class CPrinterDC : public CDC {
 public:
  CPrinterDC();
  ~CPrinterDC() override;
  BOOL Create(const PrinterSetup& setup);
  BOOL IsPrinting() const override { return TRUE; }
  int StartDoc(const char* name);
  int StartPage();
  int EndPage();
  int EndDoc();
  int AbortDoc();
};
