// A device context that records what is drawn into it and writes it as a
// placeable Windows metafile: lines, polygons, curves (as lines), ellipses,
// rectangles, arcs, pies, texts and images with their pens, brushes and
// fonts.  Coordinates are taken in the context's mapping (MM_HIENGLISH and
// the other metric and English modes, or pixels of a 96 dpi screen), kept
// exactly, and written in the largest unit that holds the drawing in the
// metafile's 16-bit coordinates (a thousandth of an inch when it fits).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/dc.h"

class RasterImage;

class CMetaFileDC : public CDC {
 public:
  CMetaFileDC();
  ~CMetaFileDC() override;

  // Starts recording; nothing is written before Close.
  BOOL Create();
  // Writes the recording to the path through a temporary file (a failure
  // leaves an existing file as it was); FALSE with a reason in *error.
  BOOL Close(const std::string& path, std::string* error = nullptr);
  // The metafile's bytes (for tests and the clipboard).
  std::vector<BYTE> Bytes() const;
  // Units per inch and box (left, top, right, bottom) of the last Bytes().
  int UnitsPerInch() const { return m_unitsPerInch; }

  BOOL IsPrinting() const override { return FALSE; }
  int GetDeviceCaps(int index) const override;

  CPoint MoveTo(int x, int y) override;
  BOOL LineTo(int x, int y) override;
  BOOL Polyline(const POINT* points, int count) override;
  BOOL PolylineTo(const POINT* points, int count) override;
  BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines) override;
  BOOL PolyBezier(const POINT* points, int count) override;
  BOOL PolyBezierTo(const POINT* points, int count) override;
  BOOL PolyDraw(const POINT* points, const BYTE* kinds, int count) override;
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  BOOL Polygon(const POINT* points, int count) override;
  BOOL PolyPolygon(const POINT* points, const INT* counts, int polygons) override;
  BOOL Rectangle(int x1, int y1, int x2, int y2) override;
  BOOL Ellipse(int x1, int y1, int x2, int y2) override;
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  BOOL RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
  void FillRect(const RECT* rect, CBrush* brush) override;
  void FillSolidRect(const RECT* rect, COLORREF color) override;
  BOOL BeginPath() override;
  BOOL EndPath() override;
  BOOL AbortPath() override;
  BOOL CloseFigure() override;
  BOOL StrokePath() override;
  BOOL FillPath() override;
  BOOL StrokeAndFillPath() override;
  BOOL SelectClipPath(int mode) override;
  int SaveDC() override;
  BOOL RestoreDC(int saved) override;
  BOOL TextOut(int x, int y, const char* text, int length) override;
  using CDC::TextOut;
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT length,
                  const int* dx = nullptr) override;
  BOOL StretchImage(int x, int y, int width, int height, const RasterImage& image, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD rop) override;

  struct Recording;

 protected:
  void PaintPlus(const gfx_detail::PlusPaint& request) override;

 private:
  std::unique_ptr<Recording> m_rec;
  mutable int m_unitsPerInch = 1000;
};
