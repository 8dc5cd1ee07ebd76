// A device context that logs every drawing and state call with its
// arguments, for tests that check what was drawn rather than pixels. It keeps
// the full context state (objects, mapping, raster operation, clip), so code
// that reads state back works; it draws no pixels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/dc.h"

// One logged call. It holds copies only, with no pointers to the objects, points or text passed
// in, so it stays valid after the caller frees them.
struct DCCall {
  std::string name;
  // Wide enough for negative coordinates as well as unsigned 32-bit colours and raster operation
  // codes, without a change of sign. How many numbers there are can vary within one name, as
  // optional rectangles are left out when null.
  std::vector<long long> args;
  std::string text;  // text drawn, or a description of the selected object or GDI+ request
  // "Name(a,b,c)" or "Name(a,b,\"text\")".
  std::string str() const;
};

// To record a further virtual method of CDC, override it here and open its body with REC before
// calling the base. A method without such an override is not logged itself, though overrides it
// calls from the outside level are.
class CRecordingDC : public CDC {
 public:
  CRecordingDC();
  ~CRecordingDC() override;

  // This is the live log, not a copy: later drawing adds to it, which can invalidate references
  // and iterators into it, and Clear empties it.
  const std::vector<DCCall>& Calls() const { return m_calls; }
  std::vector<std::string> Lines() const;
  // Calls of one name, in order.
  std::vector<DCCall> CallsNamed(const std::string& name) const;
  std::size_t Count(const std::string& name) const;
  // Empties the log only. Selected objects, mapping, clip, the printing flag and the chosen
  // capabilities stay, so a test can set up first, clear, and then check just the drawing.
  void Clear() { m_calls.clear(); }

  // Pretend to be a printer, and answer chosen device capabilities.
  void SetPrinting(bool printing) { m_printing = printing; }
  // The last value set for an index counts. Setting TECHNOLOGY here does not change what
  // IsPrinting answers.
  void SetDeviceCaps(int index, int value) { m_caps[index] = value; }
  BOOL IsPrinting() const override { return m_printing; }
  int GetDeviceCaps(int index) const override;

  // This declaration would hide the other SelectObject overloads of CDC, so the using line brings
  // them back. They reach the log only if they end up in an override of this class; the same goes
  // for TextOut and DrawText below.
  CGdiObject* SelectObject(CGdiObject* object) override;
  using CDC::SelectObject;
  CGdiObject* SelectStockObject(int index) override;
  int SaveDC() override;
  BOOL RestoreDC(int saved) override;
  int SetROP2(int rop) override;
  COLORREF SetTextColor(COLORREF color) override;
  COLORREF SetBkColor(COLORREF color) override;
  int SetBkMode(int mode) override;
  UINT SetTextAlign(UINT align) override;
  int SetPolyFillMode(int mode) override;
  int SetStretchBltMode(int mode) override;
  CPoint SetBrushOrg(int x, int y) override;
  // An override does not inherit default arguments, so a call through this type needs the default
  // stated here.
  BOOL SetMiterLimit(float limit, float* old = nullptr) override;
  int SetArcDirection(int direction) override;
  int SetMapMode(int mode) override;
  CPoint SetWindowOrg(int x, int y) override;
  CSize SetWindowExt(int cx, int cy) override;
  CPoint SetViewportOrg(int x, int y) override;
  CSize SetViewportExt(int cx, int cy) override;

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
  void FillRect(const RECT* rect, CBrush* brush) override;
  void FillSolidRect(const RECT* rect, COLORREF color) override;
  void FrameRect(const RECT* rect, CBrush* brush) override;
  void InvertRect(const RECT* rect) override;
  void DrawFocusRect(const RECT* rect) override;
  BOOL RoundRect(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
  BOOL FillRgn(CRgn* region, CBrush* brush) override;
  BOOL InvertRgn(CRgn* region) override;
  // Does not pass on the answer of the base class, unlike the other overrides that return a value.
  COLORREF SetPixel(int x, int y, COLORREF color) override;
  BOOL BeginPath() override;
  BOOL EndPath() override;
  BOOL AbortPath() override;
  BOOL CloseFigure() override;
  BOOL StrokePath() override;
  BOOL FillPath() override;
  BOOL StrokeAndFillPath() override;
  BOOL SelectClipPath(int mode) override;
  int SelectClipRgn(CRgn* region) override;
  int SelectClipRgn(CRgn* region, int mode) override;
  int IntersectClipRect(int x1, int y1, int x2, int y2) override;
  int ExcludeClipRect(int x1, int y1, int x2, int y2) override;
  BOOL TextOut(int x, int y, const char* text, int length) override;
  using CDC::TextOut;
  BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT length,
                  const int* dx = nullptr) override;
  int DrawText(const char* text, int length, RECT* rect, UINT format) override;
  using CDC::DrawText;
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, DWORD rop) override;
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, DWORD rop) override;
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop) override;
  BOOL StretchImage(int x, int y, int width, int height, const RasterImage& image, int xSrc, int ySrc,
                    int srcWidth, int srcHeight, DWORD rop) override;

 protected:
  void PaintPlus(const gfx_detail::PlusPaint& request) override;

 private:
  // Takes its parameters by value and moves them into the entry. Call it only with a RecordScope
  // open, as the REC macro does.
  void log(std::string name, std::vector<long long> args, std::string text = {});
  std::vector<DCCall> m_calls;
  // Zero between calls and 1 inside an outermost one; only RecordScope changes it.
  int m_depth = 0;  // calls made by the base class on our behalf are not logged twice
  bool m_printing = false;
  // Kept apart from the state of the context, so SaveDC and RestoreDC do not touch it.
  std::map<int, int> m_caps;
  friend struct RecordScope;
};
