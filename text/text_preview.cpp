// Transform previews (a cheap outline built under a time limit) and
// rendering of text into raster images.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/raster_image.h"
#include "text/text_line.h"
#include "text/text_view.h"

namespace {

// Makes a quick outline of a text line for transform previews and paints text into raster images.
// For previews, the timed builder fills m_previewKinds and m_previewPoints with document points,
// which DrawTransformPreview later replays through a matrix and the active view. For images,
// DrawInBitmapDC maps document points to pixels through PixelMap and picks a route per character:
// plain text output, a gradient clipped to the letters, or a GDI+ path. RenderToBitmap paints the
// contours in one colour, placed by the view or stretched by the text's bounds. The image routes
// also write to the line's own m_closed, and the GDI+ route to m_pen and m_brush, so rendering
// changes the object.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Where a document point lands in an image that stands for a document
// rectangle; image contexts address rows from the top whatever the storage
// order, so one placement serves every route.
struct PixelMap {
  // Document units per pixel, used as divisors in both conversions, so neither may be zero;
  // MakeMap sees to that.
  double sx = 1, sy = 1;
  int left = 0, bottom = 0, offsetX = 0, offsetY = 0, height = 0;
  CPoint operator()(double x, double y) const {
    // Document y grows upwards and rows grow downwards, hence the subtraction from the height.
    // With both scales 100, left and bottom 0, no offsets and height 200, the point (500, 1000)
    // lands on pixel (5, 190).
    return CPoint(SCalcul::Round((x - left) / sx + offsetX), SCalcul::Round(height - offsetY - (y - bottom) / sy));
  }
  // Gives the same mapping as operator() as coefficients, without the rounding: x' = m[0]x + m[2]y
  // + m[4] and y' = m[1]x + m[3]y + m[5]. The two must be changed together, or text output and
  // paths drift apart.
  void Affine(double m[6]) const {
    m[0] = 1.0 / sx;
    m[1] = 0;
    m[2] = 0;
    m[3] = -1.0 / sy;
    m[4] = offsetX - left / sx;
    m[5] = bottom / sy + height - offsetY;
  }
};

// Returns false for an image without size or resolution, and map must not be used then. The
// resolution is needed even when fit is set, because this test comes first.
bool MakeMap(const RasterImage& image, const CRect& target, int fit, int ox, int oy, PixelMap& map) {
  if (image.XResolution() == 0 || image.YResolution() == 0 || image.Width() == 0 || image.Height() == 0)
    return false;
  // A resolution of 250 gives 10000 / 250 = 40 document units per pixel.
  map.sx = 10000.0 / image.XResolution();
  map.sy = 10000.0 / image.YResolution();
  // Fitting replaces the resolution scale, separately per axis, so that the target spans the whole
  // image: a target 5000 units wide on 250 pixels gives 20 units per pixel. The offsets still
  // apply on top.
  if (fit) {
    map.sx = static_cast<double>(ElemRight(target) - ElemLeft(target)) / image.Width();
    map.sy = static_cast<double>(ElemTop(target) - ElemBottom(target)) / image.Height();
  }
  // A fitted target without width or height would give a zero divisor, so that axis falls back to
  // one unit per pixel.
  if (map.sx == 0) map.sx = 1;
  if (map.sy == 0) map.sy = 1;
  map.left = ElemLeft(target);
  map.bottom = ElemBottom(target);
  map.offsetX = ox;
  map.offsetY = oy;
  map.height = image.Height();
  return true;
}

// Builds the map that applies m first and v second, so glyph points go straight to pixels. With v
// = {0.01, 0, 0, -0.01, 5, 100} and m a shift by (300, 200), the new shift is (8, 98). The array
// out must not be v itself, because v is still read after out[0] is written.
void ComposeAffine(const double v[6], const Matrice& m, double out[6]) {
  out[0] = v[0] * m.m00 + v[2] * m.m10;
  out[1] = v[1] * m.m00 + v[3] * m.m10;
  out[2] = v[0] * m.m01 + v[2] * m.m11;
  out[3] = v[1] * m.m01 + v[3] * m.m11;
  out[4] = v[0] * m.m02 + v[2] * m.m12 + v[4];
  out[5] = v[1] * m.m02 + v[3] * m.m12 + v[5];
}

}  // namespace

// ---------------------------------------------------------------- transform previews

void ETextLine::PrepareTransformPreview(ElemView* /*view*/, BOOL* clearOnly, CDC* dc) {
  // A null clearOnly counts as 0, so the preview is built; the flag is read and not written back.
  DrawTransformPreviewTimed(nullptr, clearOnly ? *clearOnly : 0, dc);
}

// Draws nothing itself: it refills the preview arrays that DrawTransformPreview replays.
// DrawInBitmapDC also calls it to have TrueType outlines built before it copies the characters.
void ETextLine::DrawTransformPreviewTimed(void* /*unused*/, int clearOnly, CDC* dc) {
  // Clearing comes before the early return, so a clear-only call leaves no points and
  // DrawTransformPreview falls back to a rectangle.
  m_previewPoints.clear();
  m_previewKinds.clear();
  if (clearOnly) return;
  CDC* measure = dc ? dc : ScreenMeasureDC();
  const long long start = NowMs();
  // The last entry is left out of the preview; the image loops below run to the full count.
  for (int i = 0; i < GetCount() - 1; ++i) {
    // The clock is read between characters, so one slow glyph can run past 250 ms. What was
    // gathered up to then stays as a partial preview.
    if (NowMs() - start > 250) break;
    // Taken by reference, so the outline built below stays in m_chars and later copies of the
    // character carry it.
    CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    // Other characters are not built here; they contribute whatever previewPaths they already
    // hold.
    if (c.trueType) {
      SelectMetricsFont(measure, c, FALSE);
      BuildTrueTypeOutline(measure, c);
      ReleaseFont(measure);
    }
    if (!IsDrawableChar(c)) continue;
    const Matrice& m = c.transform;
    // Glyph coordinates become document coordinates through the character's transform, with
    // fractions cut off.
    auto place = [&](const CPoint& p) {
      double x = p.x, y = p.y;
      m.TransformPoint(x, y);
      return CPoint(static_cast<int>(x), static_cast<int>(y));
    };
    for (int k = 0; k < c.previewPaths.GetSize(); ++k) {
      const EPath& p = c.previewPaths[k];
      std::size_t idx = 0;
      const std::size_t n = p.m_points.size();
      // Kinds and points are separate lists: idx steps through the points by as many as the kind
      // uses. The output follows the same scheme, with code 6 for a move and 2 for a line (one
      // point) and 4 for a cubic curve (three points).
      for (int kind : p.m_kinds) {
        switch (kind) {
          case kNodeMove:
            if (idx < n) {
              m_previewKinds.push_back(6);
              m_previewPoints.push_back(place(p.m_points[idx]));
            }
            // The index moves on even when the point was missing, so it stays in step with the
            // kinds.
            idx += 1;
            break;
          case kNodeLine:
            if (idx < n) {
              m_previewKinds.push_back(2);
              m_previewPoints.push_back(place(p.m_points[idx]));
            }
            idx += 1;
            break;
          case kNodeBezier:
            if (idx + 3 <= n) {
              m_previewKinds.push_back(4);
              for (std::size_t q = 0; q < 3; ++q) m_previewPoints.push_back(place(p.m_points[idx + q]));
            }
            idx += 3;
            break;
          case kNodeQuadratic:
            // A quadratic curve starts at the point before it, so it needs idx >= 1 as well as its
            // own two points.
            if (idx >= 1 && idx + 2 <= n) {
              const CPoint P0 = p.m_points[idx - 1], Q = p.m_points[idx], P2 = p.m_points[idx + 1];
              // The replay knows cubic curves but no quadratic ones, so the single control point Q
              // is split in two, each pulled back a third of the way towards its end. With P0 at
              // (0, 0) and Q at (30, 0), c1 becomes (20, 0).
              CPoint c1 = Q, c2 = Q;
              SCalcul::ExtendSegment(P0.x, P0.y, &c1, -SCalcul::Distance(P0.x, P0.y, Q.x, Q.y) / 3.0);
              SCalcul::ExtendSegment(P2.x, P2.y, &c2, -SCalcul::Distance(P2.x, P2.y, Q.x, Q.y) / 3.0);
              m_previewKinds.push_back(4);
              m_previewPoints.push_back(place(c1));
              m_previewPoints.push_back(place(c2));
              m_previewPoints.push_back(place(P2));
            }
            idx += 2;
            break;
          default:
            break;
        }
      }
    }
  }
}

// Replays the stored outline under a trial matrix without changing the characters. It draws the
// bounds as a rectangle when asked to or when no outline was built.
void ETextLine::DrawTransformPreview(CDC* dc, const Matrice* matrix, int, int, int rectangleOnly, int) {
  ElemView* view = ActiveElemView;
  if (!view || !dc || !matrix) return;
  CGdiObject* old = dc->SelectStockObject(BLACK_PEN);
  auto map = [&](double x, double y) {
    return CPoint(static_cast<int>(matrix->m00 * x + matrix->m01 * y + matrix->m02),
                  static_cast<int>(matrix->m10 * x + matrix->m11 * y + matrix->m12));
  };
  CRect b;
  GetBounds(&b, FALSE);
  // Two opposite corners go through the matrix, and the view turns them into the device rectangle
  // used by the fallback.
  const CPoint a = map(ElemLeft(b), ElemBottom(b)), c = map(ElemRight(b), ElemTop(b));
  const CRect dev = view->DocToDevRect(a.x, a.y, c.x, c.y);
  if (!rectangleOnly && !m_previewPoints.empty()) {
    double v[6];
    view->DocToDevAffine(v);
    std::vector<CPoint> pts(m_previewPoints.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const CPoint d = map(m_previewPoints[i].x, m_previewPoints[i].y);
      // Two steps per point: the trial matrix gives a document point with fractions cut off, then
      // the view's coefficients give the device point.
      pts[i] = CPoint(static_cast<int>(v[0] * d.x + v[2] * d.y + v[4]), static_cast<int>(v[1] * d.x + v[3] * d.y + v[5]));
    }
    std::size_t idx = 0;
    // The point counts per code must match those DrawTransformPreviewTimed writes, or later pieces
    // would read the wrong points.
    for (BYTE kind : m_previewKinds) {
      if (kind == 6 && idx < pts.size()) {
        dc->MoveTo(pts[idx].x, pts[idx].y);
        idx += 1;
      } else if (kind == 2 && idx < pts.size()) {
        dc->LineTo(pts[idx].x, pts[idx].y);
        idx += 1;
      } else if (kind == 4 && idx + 3 <= pts.size()) {
        // The curve starts at the current position, left there by the move, line or curve before
        // it.
        dc->PolyBezierTo(&pts[idx], 3);
        idx += 3;
      }
    }
  } else {
    dc->Rectangle(dev.left, dev.top, dev.right, dev.bottom);
  }
  if (old) dc->SelectObject(old);
}

// ---------------------------------------------------------------- images

void ETextLine::DrawOutlineGroupsInBitmap(CDC* dc, const CRect& target, int pass, RasterImage* bitmap, int fit,
                                          int offsetX, int offsetY) {
  // Runs twice from DrawInBitmapDC, with pass 0 before the letters and pass 1 after them.
  if (m_chars.empty() || !dc || !bitmap) return;
  PixelMap map;
  if (!MakeMap(*bitmap, target, fit, offsetX, offsetY, map)) return;
  double m[6];
  // The pixel mapping is built into the path's points, so the drawing call below gets an identity
  // matrix and the pen scale 1 / sx separately.
  map.Affine(m);
  gdiplus::Graphics g(dc);
  const gdiplus::Matrix identity;
  // Groups are drawn from the highest number down, so lower groups land on top; -1 ends the walk.
  for (int group = GetMaxOutlineGroup(); group != -1; group = GetPrevOutlineGroup(group)) {
    // Winding fill keeps overlapping contours of the same direction solid, where alternate fill
    // would open holes in the overlap.
    gdiplus::GraphicsPath path(gdiplus::FillModeWinding);
    // The returned k picks the entry of m_current.outlinePaths whose style is used; an index out
    // of range or an empty path draws nothing.
    const int k = BuildOutlineGroupPath(&path, group, m_current, pass, TRUE, m);
    if (k >= 0 && k < m_current.outlinePaths.GetSize() && path.GetPointCount() > 0)
      m_current.outlinePaths[k].DrawGdiPlus(nullptr, dc, 0, &g, &path, nullptr, &identity, 1.0 / map.sx);
  }
}

// Returns 0 when the text misses the target, or when there is no allocated image, context or
// usable map; otherwise 1, even if no character was drawn.
BOOL ETextLine::DrawInBitmapDC(SRenderRecord rec) {
  const CRect T = ElemRect(rec.left, rec.top, rec.right, rec.bottom);
  CRect b, inter;
  GetBounds(&b, FALSE);
  CRect nt = T;
  nt.NormalizeRect();
  // IntersectRect fails for a rectangle without width or height, so the inclusive comparison lets
  // flat text through. Bounds with top and bottom both 50 still meet a target from 0 to 100.
  if (!inter.IntersectRect(b, nt) && !(b.left <= nt.right && b.right >= nt.left && b.top <= nt.bottom && b.bottom >= nt.top))
    return 0;
  RasterImage* bitmap = rec.bitmap;
  if (!bitmap || !bitmap->IsAllocated()) return 0;
  std::unique_ptr<CImageDC> own;
  CDC* dc = rec.dc;
  // A context passed in the record stays the caller's; one created here is held by own and
  // released at the end.
  if (!dc) {
    own = bitmap->CreateDC();
    if (!own) return 0;
    dc = own.get();
  }
  PixelMap map;
  if (!MakeMap(*bitmap, T, rec.fit, rec.offsetX, rec.offsetY, map)) return 0;
  // Must run before the characters are copied below, so the copies carry their outlines. Those the
  // time limit cut off are built later in the loop.
  DrawTransformPreviewTimed(nullptr, 0, ScreenMeasureDC());
  DrawOutlineGroupsInBitmap(dc, T, 0, bitmap, rec.fit, rec.offsetX, rec.offsetY);
  double affine[6];
  map.Affine(affine);
  for (int i = 0; i < GetCount(); ++i) {
    // Works on a copy: paths built further down for this character are not kept in m_chars.
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c)) continue;
    CRect cb = c.box;
    cb.NormalizeRect();
    if (!(cb.left <= nt.right && cb.right >= nt.left && cb.top <= nt.bottom && cb.bottom >= nt.top)) continue;
    // With neither pen nor brush there is nothing to paint, unless the fill mode puts a gradient
    // through the letters.
    if (c.penStyle == PS_NULL && c.brushStyle == BS_NULL && m_fillMode != 1) continue;
    // A TrueType letter with a solid brush, no pen and a plain scale can go out as ordinary text;
    // other letters need their outline.
    if (c.trueType && c.penStyle == PS_NULL && c.IsPlainScale() && c.brushStyle == 0 && m_fillMode != 1) {
      double h = GetCharScale(c) * 10000.0;
      if (c.outlineAscent != 0) h *= 1000.0 / c.outlineAscent;
      LOGFONTA lf = c.lf;
      // A negative lfHeight asks GDI for the character height rather than the cell height. With
      // scale 0.05 and outlineAscent 800, h is 500 * 1.25 = 625, and at 25 units per pixel the
      // height is -25.
      lf.lfHeight = -SCalcul::Round(h / map.sy);
      lf.lfWidth = 0;
      lf.lfOutPrecision = OUT_TT_PRECIS;
      lf.lfUnderline = 0;
      CFont font;
      font.CreateFontIndirect(&lf);
      CFont* oldFont = dc->SelectObject(&font);
      const int oldMode = dc->SetBkMode(TRANSPARENT);
      const COLORREF oldColor = dc->SetTextColor(c.fillColor);
      const UINT oldAlign = dc->SetTextAlign(TA_BASELINE);
      const CPoint p = map(c.transform.m02, c.transform.m12);
      const char ch = static_cast<char>(c.code & 0xFF);
      dc->TextOut(p.x, p.y, &ch, 1);
      dc->SetTextAlign(oldAlign);
      dc->SetTextColor(oldColor);
      dc->SetBkMode(oldMode);
      // The font must be out of the context before the local CFont is destroyed at the end of this
      // block.
      dc->SelectObject(oldFont);
      continue;
    }
    if (m_fillMode == 1 && m_gradient) {
      std::vector<EPath*> contours;
      // The contours come back as pointers this loop owns; each is deleted below, before the test
      // that may skip it.
      CharToPaths(ScreenMeasureDC(), contours, TRUE, c, 1, FALSE);
      std::vector<CPoint> points;
      std::vector<int> counts;
      bool allClosed = true;
      for (EPath* p : contours) {
        p->SnapStartToEnd();
        const bool closed = p->m_closed != 0;
        std::vector<CPoint> flat;
        p->FlattenAll(flat, nullptr, 1.0);
        std::vector<CPoint> kept;
        for (const CPoint& q : flat) {
          const CPoint px = map(q.x, q.y);
          // Thins the outline: a point is kept if it lies more than 2 pixels, counted as |dx| +
          // |dy|, from the last kept one. After (10, 10), the point (11, 11) is dropped and (12,
          // 11) is kept.
          if (kept.empty() || std::abs(px.x - kept.back().x) + std::abs(px.y - kept.back().y) > 2) kept.push_back(px);
        }
        if (!flat.empty()) {
          const CPoint last = map(flat.back().x, flat.back().y);
          // Thinning may have dropped the final point, so it is put back; otherwise a closed
          // contour would not end where it began.
          if (kept.back() != last) kept.push_back(last);
        }
        allClosed = allClosed && closed;
        delete p;
        // A closed contour that shrank below three points or does not meet its start is left out;
        // open ones go through as they are.
        if (closed && (kept.size() < 3 || kept.front() != kept.back())) continue;
        points.insert(points.end(), kept.begin(), kept.end());
        counts.push_back(static_cast<int>(kept.size()));
      }
      m_closed = allClosed ? 1 : 0;
      if (counts.empty()) continue;
      dc->BeginPath();
      if (counts.size() == 1) {
        dc->Polyline(points.data(), counts[0]);
      } else {
        std::vector<DWORD> dw(counts.begin(), counts.end());
        dc->PolyPolyline(points.data(), dw.data(), static_cast<int>(dw.size()));
      }
      dc->CloseFigure();
      dc->EndPath();
      // The clip to the letter lasts until RestoreDC; without it the next character would be cut
      // to this one's shape.
      const int saved = dc->SaveDC();
      dc->SelectClipPath(RGN_COPY);
      CRect gr;
      // The gradient spans its own rectangle or the whole line, so its colours run on across the
      // letters instead of starting afresh in each.
      if (m_ownGradientRect)
        gr = m_gradientRect;
      else
        GetBounds(&gr, FALSE);
      const CPoint g1 = map(ElemLeft(gr), ElemBottom(gr)), g2 = map(ElemRight(gr), ElemTop(gr));
      CRect grect(g1.x, g1.y, g2.x, g2.y);
      grect.NormalizeRect();
      m_gradient->Draw(nullptr, dc, &grect);
      dc->RestoreDC(saved);
      const int style = GetPenStyle();
      int w = static_cast<int>(GetPenWidth() / map.sx);
      // GDI draws dashed and dotted pens only at width 1, so styles other than solid (0), null (5)
      // and inside frame (6) get one pixel.
      if (style != 0 && style != 5 && style != 6) w = 1;
      if (w < 1) w = 1;
      if (style != PS_NULL) {
        // Selecting the path as the clip used it up, so the same points are put into a new path
        // for the stroke.
        dc->BeginPath();
        if (counts.size() == 1) {
          dc->Polyline(points.data(), counts[0]);
        } else {
          std::vector<DWORD> dw(counts.begin(), counts.end());
          dc->PolyPolyline(points.data(), dw.data(), static_cast<int>(dw.size()));
        }
        dc->CloseFigure();
        dc->EndPath();
        CPen pen(style, w, GetCharPenColor(i));
        CPen* oldPen = dc->SelectObject(&pen);
        dc->StrokePath();
        dc->SelectObject(oldPen);
      }
      continue;
    }
    if (c.previewPaths.IsEmpty() && !c.trueType) BuildVlmGlyphPaths(&c);
    // Catches TrueType characters that still have no outline, such as those the timed build did
    // not reach.
    if (c.previewPaths.IsEmpty() && c.trueType) {
      CDC* measure = ScreenMeasureDC();
      SelectMetricsFont(measure, c, FALSE);
      BuildTrueTypeOutline(measure, c);
      ReleaseFont(measure);
    }
    // Alternate fill leaves inner contours open, like the hole in an "o".
    gdiplus::GraphicsPath gp(gdiplus::FillModeAlternate);
    double a[6];
    ComposeAffine(affine, c.transform, a);
    for (int k = 0; k < c.previewPaths.GetSize(); ++k) {
      const EPath& p = c.previewPaths[k];
      if (!p.m_closed) m_closed = 0;
      BuildGdiplusPath(p, &gp, p.m_closed != 0, a);
    }
    // DrawGdiPlus is called on the line itself, so the character's style is put into the line's
    // pen and brush first.
    m_pen.lopnStyle = static_cast<UINT>(c.penStyle);
    m_pen.lopnWidth.x = c.penWidth;
    m_pen.lopnColor = c.penColor;
    m_brush.lbStyle = static_cast<UINT>(c.brushStyle);
    m_brush.lbColor = c.fillColor;
    m_brush.lbHatch = static_cast<std::uint32_t>(c.brushHatch);
    gdiplus::Graphics g(dc);
    const gdiplus::Matrix identity;
    DrawGdiPlus(nullptr, dc, 0, &g, &gp, nullptr, &identity, 1.0 / map.sx);
  }
  DrawOutlineGroupsInBitmap(dc, T, 1, bitmap, rec.fit, rec.offsetX, rec.offsetY);
  if (own) own->Release();
  return 1;
}

// Draws into the bitmap only after the base class has succeeded. The result is that of the last
// character drawn, or 0 if none was.
BOOL ETextLine::RenderToBitmap(RasterImage* bitmap, COLORREF color, int left, int top, int right, int bottom,
                               int bmpLeft, int bmpTop, int bmpRight, int bmpBottom, int marginX, int marginY,
                               BOOL soften, ElemView* view) {
  if (!SElem::RenderToBitmap(bitmap, color, left, top, right, bottom, bmpLeft, bmpTop, bmpRight, bmpBottom, marginX,
                             marginY, soften, view))
    return 0;
  const CRect D(left + marginX, top + marginY, right - marginX, bottom - marginY);
  CRect S(bmpLeft + marginX, bmpTop + marginY, bmpRight - marginX, bmpBottom - marginY);
  S.NormalizeRect();
  CRect b;
  GetBounds(&b, FALSE);
  const double bw = ElemRight(b) - ElemLeft(b), bh = ElemTop(b) - ElemBottom(b);
  // Without a view, points are placed as fractions of the bounds, so width and height are divisors
  // and must not be zero.
  if (!view && (bw == 0 || bh == 0)) return 0;
  CPoint m(0, 0);
  if (view) {
    const CRect dev = textview::DocToDevRectN(view, b);
    // The device corner of the text's bounds; points are measured from it, so the view's scrolling
    // cancels out.
    m = CPoint(dev.left, dev.top);
  }
  std::unique_ptr<CImageDC> dc = bitmap->CreateDC();
  if (!dc) return 0;
  CBrush brush(color);
  CPen pen(PS_SOLID, 1, color);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  BOOL result = 0;
  const int W = bitmap->Width(), H = bitmap->Height();
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c)) continue;
    CRect box;
    if (view) {
      box = textview::DocToDevRectN(view, c.box);
    } else {
      box = CRect(static_cast<int>((c.box.left - ElemLeft(b)) / bw * D.Width()) + D.left,
                  static_cast<int>((c.box.top - ElemBottom(b)) / bh * D.Height()) + D.top,
                  static_cast<int>((c.box.right - ElemLeft(b)) / bw * D.Width()) + D.left,
                  static_cast<int>((c.box.bottom - ElemBottom(b)) / bh * D.Height()) + D.top);
      box.NormalizeRect();
    }
    CRect inter;
    // S and box are in the same coordinates here, so characters outside the wanted part skip the
    // costly outline building.
    if (!inter.IntersectRect(box, S)) continue;
    std::vector<EPath*> contours;
    CharToPaths(ScreenMeasureDC(), contours, TRUE, c, 0, TRUE);
    std::vector<CPoint> points;
    std::vector<int> counts;
    bool firstFilled = false, firstSet = false;
    for (EPath* p : contours) {
      if (!firstSet) {
        firstSet = true;
        // The first contour decides the fill for the whole character. One with null pen and null
        // brush counts as filled, so it still leaves a shape.
        firstFilled = p->IsFilled() || (p->GetPenStyle() == 5 && p->GetBrushStyle() == 1);
      }
      std::unique_ptr<EPath> flat(p->CloneTransformed(0, 100));
      std::vector<CPoint> pts;
      if (flat) flat->FlattenAll(pts, nullptr, 1.0);
      for (CPoint& q : pts) {
        if (view) {
          const CPoint d = view->DocToDev(q.x, q.y);
          q = CPoint(d.x - m.x + D.left - S.left + marginX, d.y - m.y + D.top - S.top + marginY);
        } else {
          const int x = static_cast<int>((q.x - ElemLeft(b)) / bw * (W - 2 * marginX)) + D.left - S.left + marginX;
          const int v = static_cast<int>((q.y - ElemBottom(b)) / bh * (H - 2 * marginY)) + D.top - S.top;
          // Turns the height above the lower bound into a row from the top. With H 120, marginY
          // 10, bounds 1000 high and D.top equal to S.top, a point 250 up gives v = 25 and row 85.
          q = CPoint(x, H - v - marginY);
        }
      }
      m_closed = p->m_closed;
      // A contour with fewer than two points is left out, since the poly calls below need at least
      // two points per part.
      if (pts.size() > 1) {
        points.insert(points.end(), pts.begin(), pts.end());
        counts.push_back(static_cast<int>(pts.size()));
      }
      delete p;
    }
    if (counts.empty()) continue;
    dc->BeginPath();
    if (m_closed) {
      result = dc->PolyPolygon(points.data(), counts.data(), static_cast<int>(counts.size()));
    } else {
      std::vector<DWORD> dw(counts.begin(), counts.end());
      result = dc->PolyPolyline(points.data(), dw.data(), static_cast<int>(dw.size()));
    }
    dc->EndPath();
    if (m_closed && firstFilled)
      dc->StrokeAndFillPath();
    else
      dc->StrokePath();
  }
  // The old objects go back before the local brush and pen are destroyed.
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  dc->Release();
  // Smoothing works on the finished pixels, so it follows the release of the drawing context.
  if (soften) bitmap->Smooth(5);
  return result;
}
