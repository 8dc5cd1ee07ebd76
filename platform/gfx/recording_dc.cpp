/*
 * Turns calls on a device context into a list of named entries and passes them on to CDC, which
 * keeps the state. A recording override opens a RecordScope through REC, hands its arguments to
 * log, then calls the CDC method of the same name. The scope keeps m_depth raised for the whole
 * base call, so when CDC code calls back into another override, log sees a depth above one and
 * drops that inner call. The entry is made before the base call, so it holds the arguments as they
 * came in and stays in the log even if the base reports failure.
 */
#include "platform/gfx/recording_dc.h"

#include <sstream>

#include "platform/gfx/gfx_internal.h"

// Counts how deep the current call is nested in recording overrides. The destructor undoes the
// count on return or on an exception, so one failed call cannot silence the log for later ones. It
// stands outside the unnamed namespace because the header befriends the global RecordScope, and
// m_depth is private.
struct RecordScope {
  CRecordingDC& dc;
  bool outer;
  explicit RecordScope(CRecordingDC& d) : dc(d), outer(d.m_depth == 0) { ++dc.m_depth; }
  ~RecordScope() { --dc.m_depth; }
};

namespace {
// Flattens points to x, y, x, y, so (1,2) and (3,4) become 1, 2, 3, 4. A null pointer or a count
// of zero or less gives an empty list.
std::vector<long long> pts(const POINT* p, int n) {
  std::vector<long long> v;
  for (int i = 0; p && i < n; ++i) { v.push_back(p[i].x); v.push_back(p[i].y); }
  return v;
}
// Describes the object as text at the time of the call, so the log stays readable after the object
// is changed or deleted. The casts rely on Kind() naming the real class; a new kind needs its own
// case or it reads just "object".
std::string objectText(const CGdiObject* o) {
  if (!o) return "null";
  std::ostringstream s;
  switch (o->Kind()) {
    case GdiKind::Pen: {
      const PenInfo p = static_cast<const CPen*>(o)->GetInfo();
      // A solid red pen of width 1 reads "pen style=0x0 width=1 color=0xff", as a COLORREF holds
      // red in its lowest byte. std::hex sticks to the stream, so without std::dec a width of 16
      // would print as 10.
      s << "pen style=0x" << std::hex << p.style << std::dec << " width=" << p.width << " color=0x"
        << std::hex << p.color;
      break;
    }
    case GdiKind::Brush: {
      const BrushInfo b = static_cast<const CBrush*>(o)->GetInfo();
      s << "brush style=" << b.style << " color=0x" << std::hex << b.color << std::dec << " hatch=" << b.hatch;
      break;
    }
    case GdiKind::Font: {
      LOGFONTA lf{};
      static_cast<const CFont*>(o)->GetLogFont(&lf);
      // One byte more than the 32 copied, and zeroed, so a name that fills the whole field still
      // ends in a terminator.
      char face[33] = {};
      std::copy(lf.lfFaceName, lf.lfFaceName + 32, face);
      s << "font height=" << lf.lfHeight << " weight=" << lf.lfWeight << " face=" << face;
      break;
    }
    case GdiKind::Bitmap: {
      const CSize sz = static_cast<const CBitmap*>(o)->GetSize();
      s << "bitmap " << sz.cx << "x" << sz.cy;
      break;
    }
    case GdiKind::Region: s << "region"; break;
    default: s << "object"; break;
  }
  return s.str();
}
}  // namespace

// Numbers print in decimal, so a colour of 0xFF shows as 255. With args 1 and 2 and the text Hi
// the result is Name(1,2,"Hi"); without args the comma before the text is left out. Quotes inside
// the text are not escaped, and empty text prints nothing, so it looks the same as an entry
// without text.
std::string DCCall::str() const {
  std::ostringstream s;
  s << name << "(";
  for (std::size_t i = 0; i < args.size(); ++i) s << (i ? "," : "") << args[i];
  if (!text.empty()) s << (args.empty() ? "" : ",") << "\"" << text << "\"";
  s << ")";
  return s.str();
}

CRecordingDC::CRecordingDC() = default;
CRecordingDC::~CRecordingDC() = default;

void CRecordingDC::log(std::string name, std::vector<long long> args, std::string text) {
  // The scope opened by REC has already counted the current call, so the outermost one runs at
  // depth 1 and a call from within its base method at 2 or more. Calling log before opening the
  // scope would let the first nested level through.
  if (m_depth > 1) return;
  m_calls.push_back(DCCall{std::move(name), std::move(args), std::move(text)});
}

std::vector<std::string> CRecordingDC::Lines() const {
  std::vector<std::string> out;
  for (const DCCall& c : m_calls) out.push_back(c.str());
  return out;
}

// Compares the whole name, case included, and returns copies that outlive a later Clear.
std::vector<DCCall> CRecordingDC::CallsNamed(const std::string& name) const {
  std::vector<DCCall> out;
  for (const DCCall& c : m_calls)
    if (c.name == name) out.push_back(c);
  return out;
}

std::size_t CRecordingDC::Count(const std::string& name) const {
  std::size_t n = 0;
  // The comparison adds 1 for a match and 0 otherwise.
  for (const DCCall& c : m_calls) n += c.name == name;
  return n;
}

// A value set through SetDeviceCaps wins, even for TECHNOLOGY while printing is on; then comes the
// printer answer, then the base class. The query itself is not logged.
int CRecordingDC::GetDeviceCaps(int index) const {
  auto it = m_caps.find(index);
  if (it != m_caps.end()) return it->second;
  if (index == TECHNOLOGY && m_printing) return DT_RASPRINTER;
  return CDC::GetDeviceCaps(index);
}

// Expands to two statements and declares scope_, so use it once per block and never as the body of
// an if without braces. The scope must be a named local: it has to live until the base call in the
// return statement is done. The variadic part lets a braced list such as {x, y} through, whose
// commas would otherwise split it into separate macro arguments.
#define REC(name, ...) RecordScope scope_(*this); log(name, __VA_ARGS__)

CGdiObject* CRecordingDC::SelectObject(CGdiObject* o) { REC("SelectObject", {}, objectText(o)); return CDC::SelectObject(o); }
CGdiObject* CRecordingDC::SelectStockObject(int i) { REC("SelectStockObject", {i}); return CDC::SelectStockObject(i); }
int CRecordingDC::SaveDC() { REC("SaveDC", {}); return CDC::SaveDC(); }
// Restoring does not rewind the log: entries made since the matching SaveDC stay, followed by this
// one.
BOOL CRecordingDC::RestoreDC(int s) { REC("RestoreDC", {s}); return CDC::RestoreDC(s); }
int CRecordingDC::SetROP2(int r) { REC("SetROP2", {r}); return CDC::SetROP2(r); }
COLORREF CRecordingDC::SetTextColor(COLORREF c) { REC("SetTextColor", {c}); return CDC::SetTextColor(c); }
COLORREF CRecordingDC::SetBkColor(COLORREF c) { REC("SetBkColor", {c}); return CDC::SetBkColor(c); }
int CRecordingDC::SetBkMode(int m) { REC("SetBkMode", {m}); return CDC::SetBkMode(m); }
UINT CRecordingDC::SetTextAlign(UINT a) { REC("SetTextAlign", {a}); return CDC::SetTextAlign(a); }
int CRecordingDC::SetPolyFillMode(int m) { REC("SetPolyFillMode", {m}); return CDC::SetPolyFillMode(m); }
int CRecordingDC::SetStretchBltMode(int m) { REC("SetStretchBltMode", {m}); return CDC::SetStretchBltMode(m); }
CPoint CRecordingDC::SetBrushOrg(int x, int y) { REC("SetBrushOrg", {x, y}); return CDC::SetBrushOrg(x, y); }
BOOL CRecordingDC::SetMiterLimit(float l, float* old) {
  // Entries hold whole numbers, so the limit is logged in thousandths: 2.5 becomes 2500.
  REC("SetMiterLimit", {std::llround(l * 1000.0)});
  return CDC::SetMiterLimit(l, old);
}
int CRecordingDC::SetArcDirection(int d) { REC("SetArcDirection", {d}); return CDC::SetArcDirection(d); }
int CRecordingDC::SetMapMode(int m) { REC("SetMapMode", {m}); return CDC::SetMapMode(m); }
CPoint CRecordingDC::SetWindowOrg(int x, int y) { REC("SetWindowOrg", {x, y}); return CDC::SetWindowOrg(x, y); }
CSize CRecordingDC::SetWindowExt(int x, int y) { REC("SetWindowExt", {x, y}); return CDC::SetWindowExt(x, y); }
CPoint CRecordingDC::SetViewportOrg(int x, int y) { REC("SetViewportOrg", {x, y}); return CDC::SetViewportOrg(x, y); }
CSize CRecordingDC::SetViewportExt(int x, int y) { REC("SetViewportExt", {x, y}); return CDC::SetViewportExt(x, y); }

CPoint CRecordingDC::MoveTo(int x, int y) { REC("MoveTo", {x, y}); return CDC::MoveTo(x, y); }
BOOL CRecordingDC::LineTo(int x, int y) { REC("LineTo", {x, y}); return CDC::LineTo(x, y); }
BOOL CRecordingDC::Polyline(const POINT* p, int n) { REC("Polyline", pts(p, n)); return CDC::Polyline(p, n); }
BOOL CRecordingDC::PolylineTo(const POINT* p, int n) { REC("PolylineTo", pts(p, n)); return CDC::PolylineTo(p, n); }
// Logs the counts first, then the points of all the lines together. Counts of 2 and 3 give 2, 3
// and then five x, y pairs, twelve numbers in all. With null counts the total stays 0 and no
// points are read.
BOOL CRecordingDC::PolyPolyline(const POINT* p, const DWORD* c, int n) {
  std::size_t total = 0;
  std::vector<long long> args;
  for (int i = 0; c && i < n; ++i) { args.push_back(c[i]); total += c[i]; }
  const auto v = pts(p, static_cast<int>(total));
  args.insert(args.end(), v.begin(), v.end());
  REC("PolyPolyline", args);
  return CDC::PolyPolyline(p, c, n);
}
BOOL CRecordingDC::PolyBezier(const POINT* p, int n) { REC("PolyBezier", pts(p, n)); return CDC::PolyBezier(p, n); }
BOOL CRecordingDC::PolyBezierTo(const POINT* p, int n) { REC("PolyBezierTo", pts(p, n)); return CDC::PolyBezierTo(p, n); }
BOOL CRecordingDC::PolyDraw(const POINT* p, const BYTE* k, int n) {
  std::vector<long long> args;
  // Three numbers per point, the kind before its position: a PT_MOVETO (6) to (10,20) logs 6, 10,
  // 20. If either array is null nothing is read.
  for (int i = 0; p && k && i < n; ++i) { args.push_back(k[i]); args.push_back(p[i].x); args.push_back(p[i].y); }
  REC("PolyDraw", args);
  return CDC::PolyDraw(p, k, n);
}
BOOL CRecordingDC::Arc(int a, int b, int c, int d2, int e, int f, int g, int h) {
  REC("Arc", {a, b, c, d2, e, f, g, h});
  return CDC::Arc(a, b, c, d2, e, f, g, h);
}
BOOL CRecordingDC::Polygon(const POINT* p, int n) { REC("Polygon", pts(p, n)); return CDC::Polygon(p, n); }
BOOL CRecordingDC::PolyPolygon(const POINT* p, const INT* c, int n) {
  std::size_t total = 0;
  std::vector<long long> args;
  // Counts are signed here, unlike in PolyPolyline. A negative one is logged as given but adds
  // nothing to the total, so counts of 3 and -1 read three points.
  for (int i = 0; c && i < n; ++i) { args.push_back(c[i]); total += static_cast<std::size_t>(std::max(0, c[i])); }
  const auto v = pts(p, static_cast<int>(total));
  args.insert(args.end(), v.begin(), v.end());
  REC("PolyPolygon", args);
  return CDC::PolyPolygon(p, c, n);
}
BOOL CRecordingDC::Rectangle(int a, int b, int c, int d2) { REC("Rectangle", {a, b, c, d2}); return CDC::Rectangle(a, b, c, d2); }
BOOL CRecordingDC::Ellipse(int a, int b, int c, int d2) { REC("Ellipse", {a, b, c, d2}); return CDC::Ellipse(a, b, c, d2); }
BOOL CRecordingDC::Pie(int a, int b, int c, int d2, int e, int f, int g, int h) {
  REC("Pie", {a, b, c, d2, e, f, g, h});
  return CDC::Pie(a, b, c, d2, e, f, g, h);
}
BOOL CRecordingDC::Chord(int a, int b, int c, int d2, int e, int f, int g, int h) {
  REC("Chord", {a, b, c, d2, e, f, g, h});
  return CDC::Chord(a, b, c, d2, e, f, g, h);
}
void CRecordingDC::FillRect(const RECT* r, CBrush* b) {
  // A null rectangle leaves the numbers out instead of logging zeros, so a test can tell it from
  // an empty rectangle at the origin.
  REC("FillRect", r ? std::vector<long long>{r->left, r->top, r->right, r->bottom} : std::vector<long long>{}, objectText(b));
  CDC::FillRect(r, b);
}
void CRecordingDC::FillSolidRect(const RECT* r, COLORREF c) {
  // The colour comes last: five numbers with a rectangle, only the colour without one.
  REC("FillSolidRect", r ? std::vector<long long>{r->left, r->top, r->right, r->bottom, c} : std::vector<long long>{c});
  CDC::FillSolidRect(r, c);
}
void CRecordingDC::FrameRect(const RECT* r, CBrush* b) {
  REC("FrameRect", r ? std::vector<long long>{r->left, r->top, r->right, r->bottom} : std::vector<long long>{}, objectText(b));
  CDC::FrameRect(r, b);
}
void CRecordingDC::InvertRect(const RECT* r) {
  REC("InvertRect", r ? std::vector<long long>{r->left, r->top, r->right, r->bottom} : std::vector<long long>{});
  CDC::InvertRect(r);
}
void CRecordingDC::DrawFocusRect(const RECT* r) {
  REC("DrawFocusRect", r ? std::vector<long long>{r->left, r->top, r->right, r->bottom} : std::vector<long long>{});
  CDC::DrawFocusRect(r);
}
BOOL CRecordingDC::RoundRect(int a, int b, int c, int d2, int w, int h) {
  REC("RoundRect", {a, b, c, d2, w, h});
  return CDC::RoundRect(a, b, c, d2, w, h);
}
BOOL CRecordingDC::FillRgn(CRgn* r, CBrush* b) { REC("FillRgn", {}, objectText(b)); return CDC::FillRgn(r, b); }
BOOL CRecordingDC::InvertRgn(CRgn* r) { REC("InvertRgn", {}, r ? "region" : "null"); return CDC::InvertRgn(r); }
// The base result is dropped, and the caller gets the requested colour without its top byte, as if
// the pixel had been set. The answer can therefore never equal CLR_INVALID.
COLORREF CRecordingDC::SetPixel(int x, int y, COLORREF c) { REC("SetPixel", {x, y, c}); CDC::SetPixel(x, y, c); return c & 0xFFFFFF; }
BOOL CRecordingDC::BeginPath() { REC("BeginPath", {}); return CDC::BeginPath(); }
BOOL CRecordingDC::EndPath() { REC("EndPath", {}); return CDC::EndPath(); }
BOOL CRecordingDC::AbortPath() { REC("AbortPath", {}); return CDC::AbortPath(); }
BOOL CRecordingDC::CloseFigure() { REC("CloseFigure", {}); return CDC::CloseFigure(); }
BOOL CRecordingDC::StrokePath() { REC("StrokePath", {}); return CDC::StrokePath(); }
BOOL CRecordingDC::FillPath() { REC("FillPath", {}); return CDC::FillPath(); }
BOOL CRecordingDC::StrokeAndFillPath() { REC("StrokeAndFillPath", {}); return CDC::StrokeAndFillPath(); }
BOOL CRecordingDC::SelectClipPath(int m) { REC("SelectClipPath", {m}); return CDC::SelectClipPath(m); }
int CRecordingDC::SelectClipRgn(CRgn* r) { REC("SelectClipRgn", {}, r ? "region" : "null"); return CDC::SelectClipRgn(r); }
// Shares its name in the log with the overload above; the mode in args tells the two apart.
int CRecordingDC::SelectClipRgn(CRgn* r, int m) { REC("SelectClipRgn", {m}, r ? "region" : "null"); return CDC::SelectClipRgn(r, m); }
int CRecordingDC::IntersectClipRect(int a, int b, int c, int d2) { REC("IntersectClipRect", {a, b, c, d2}); return CDC::IntersectClipRect(a, b, c, d2); }
int CRecordingDC::ExcludeClipRect(int a, int b, int c, int d2) { REC("ExcludeClipRect", {a, b, c, d2}); return CDC::ExcludeClipRect(a, b, c, d2); }
BOOL CRecordingDC::TextOut(int x, int y, const char* t, int n) {
  // The text is taken by length, so it needs no terminator. A negative length is logged as empty
  // text, while the base gets it unchanged.
  REC("TextOut", {x, y}, std::string(t ? t : "", static_cast<std::size_t>(std::max(0, n))));
  return CDC::TextOut(x, y, t, n);
}
BOOL CRecordingDC::ExtTextOut(int x, int y, UINT o, const RECT* r, const char* t, UINT n, const int* dx) {
  // Three numbers without a rectangle, seven with one. The spacing array dx goes to the base but
  // is not logged.
  std::vector<long long> args{x, y, o};
  if (r) { args.push_back(r->left); args.push_back(r->top); args.push_back(r->right); args.push_back(r->bottom); }
  REC("ExtTextOut", args, std::string(t ? t : "", t ? n : 0));
  return CDC::ExtTextOut(x, y, o, r, t, n, dx);
}
int CRecordingDC::DrawText(const char* t, int n, RECT* r, UINT f) {
  std::vector<long long> args;
  if (r) { args = {r->left, r->top, r->right, r->bottom}; }
  args.push_back(f);
  // A negative length means the text is terminated, so it is measured with strlen. The rectangle
  // in args was copied before the base call, which can write to r, for instance to return a
  // measured size.
  REC("DrawText", args, std::string(t ? t : "", t ? static_cast<std::size_t>(n < 0 ? std::strlen(t) : n) : 0));
  return CDC::DrawText(t, n, r, f);
}
BOOL CRecordingDC::BitBlt(int x, int y, int w, int h, CDC* s, int xs, int ys, DWORD rop) {
  // Only the numbers are logged, not which source context was used. The raster operation prints in
  // decimal: SRCCOPY, 0x00CC0020, shows as 13369376.
  REC("BitBlt", {x, y, w, h, xs, ys, rop});
  return CDC::BitBlt(x, y, w, h, s, xs, ys, rop);
}
BOOL CRecordingDC::StretchBlt(int x, int y, int w, int h, CDC* s, int xs, int ys, int ws, int hs, DWORD rop) {
  REC("StretchBlt", {x, y, w, h, xs, ys, ws, hs, rop});
  return CDC::StretchBlt(x, y, w, h, s, xs, ys, ws, hs, rop);
}
BOOL CRecordingDC::PatBlt(int x, int y, int w, int h, DWORD rop) { REC("PatBlt", {x, y, w, h, rop}); return CDC::PatBlt(x, y, w, h, rop); }
BOOL CRecordingDC::StretchImage(int x, int y, int w, int h, const RasterImage& img, int xs, int ys, int ws, int hs, DWORD rop) {
  // As with the blits, the picture itself leaves no trace in the entry, only the two rectangles
  // and the raster operation.
  REC("StretchImage", {x, y, w, h, xs, ys, ws, hs, rop});
  return CDC::StretchImage(x, y, w, h, img, xs, ys, ws, hs, rop);
}
void CRecordingDC::PaintPlus(const gfx_detail::PlusPaint& req) {
  // Logged as "Gdiplus", not under the method's name, so that is the name to pass to CallsNamed or
  // Count.
  REC("Gdiplus", {}, req.describe());
  CDC::PaintPlus(req);
}
