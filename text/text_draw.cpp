// Drawing the text on the screen: per-character pens and brushes, the GDI
// text shortcut, vector glyphs through anti-aliased paths or polygons, the
// gradient fill of the whole text, underlines and the outline groups.
#include <algorithm>
#include <cmath>

#include "color/gradient.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/graphics.h"
#include "text/text_line.h"
#include "text/text_view.h"
#include "text/vlm_font.h"

namespace {

// v applied after the character transform: glyph units to device pixels.
void ComposeAffine(const double v[6], const Matrice& m, double out[6]) {
  // The six values are stored by column: x' = out[0] * x + out[2] * y + out[4]. With v scaling by
  // 0.1 and shifting by 5, a character at m02 = 100 lands at 0.1 * 100 + 5 = 15.
  out[0] = v[0] * m.m00 + v[2] * m.m10;
  out[1] = v[1] * m.m00 + v[3] * m.m10;
  out[2] = v[0] * m.m01 + v[2] * m.m11;
  out[3] = v[1] * m.m01 + v[3] * m.m11;
  out[4] = v[0] * m.m02 + v[2] * m.m12 + v[4];
  out[5] = v[1] * m.m02 + v[3] * m.m12 + v[5];
}

// Matrice is read by rows and the array by columns, so m10 comes before m01.
void MatriceToAffine(const Matrice& m, double out[6]) {
  out[0] = m.m00;
  out[1] = m.m10;
  out[2] = m.m01;
  out[3] = m.m11;
  out[4] = m.m02;
  out[5] = m.m12;
}

}  // namespace

// ---------------------------------------------------------------- pens and brushes

int ETextLine::PenWidthToDevice(int width, ElemView* view) {
  // The width is divided by the document units per pixel and cut to whole pixels, never below 1:
  // at 100 units per pixel, 250 gives 2 and 50 gives 1. A missing view or a zero scale also gives
  // 1, which avoids the division by zero.
  if (WireframeMode) return 1;
  const double scale = view ? view->DocUnitsPerPixel() : 0.0;
  if (scale == 0) return 1;
  const int w = static_cast<int>(width / scale);
  return w <= 1 ? 1 : w;
}

// The pen object belongs to the caller and must live as long as it is selected. The returned pen
// is the one to select again afterwards. Wireframe mode overrides a null pen, so that characters
// without an outline still show.
CPen* ETextLine::SelectCharPen(ElemView* view, CDC* dc, const CCaractere& c, CPen* pen) {
  if (c.penStyle == PS_NULL && !WireframeMode) {
    pen->CreateStockObject(NULL_PEN);
    return dc->SelectObject(pen);
  }
  if (WireframeMode)
    pen->CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  else
    pen->CreatePen(c.penStyle, PenWidthToDevice(c.penWidth, view), c.penColor);
  return dc->SelectObject(pen);
}

// The caller can learn from the flag whether there is a brush to take out again, since a null
// result alone does not say why. In wireframe mode a hollow brush is selected whatever the create
// argument says.
CBrush* ETextLine::SelectCharBrush(ElemView* /*view*/, CDC* dc, const CCaractere& c, CBrush* brush, BOOL create,
                                   bool* selected) {
  if (selected) *selected = false;
  if (WireframeMode) {
    // Just the style is borrowed for the hollow brush and put back at once. The normal route below
    // leaves the character's fill in m_brush.
    const UINT saved = m_brush.lbStyle;
    m_brush.lbStyle = BS_NULL;
    brush->CreateBrushIndirect(&m_brush);
    m_brush.lbStyle = saved;
    if (selected) *selected = true;
    return dc->SelectObject(brush);
  }
  if (!create) return nullptr;
  m_brush.lbStyle = static_cast<UINT>(c.brushStyle);
  m_brush.lbColor = c.fillColor;
  m_brush.lbHatch = static_cast<std::uint32_t>(c.brushHatch);
  if (!brush->CreateBrushIndirect(&m_brush)) return nullptr;
  if (selected) *selected = true;
  return dc->SelectObject(brush);
}

// Text output by GDI has a single colour and no outline. The shortcut is therefore limited to
// solid fills whose pen is absent, or has the fill's colour and a width of at most 100, where
// leaving out the outline hardly shows.
BOOL ETextLine::CanDrawAsGdiText(const CCaractere& c) {
  if (WireframeMode || !c.IsPlainScale() || c.brushStyle != 0 || m_gdiTextOff) return 0;
  return (c.penStyle == PS_NULL || (c.penColor == c.fillColor && c.penWidth < 101)) ? 1 : 0;
}

// ---------------------------------------------------------------- vector glyphs

void ETextLine::DrawVectorGlyph(ElemView* view, CDC* dc, CCaractere* c, int /*unused*/, BOOL gradientPath) {
  // Takes one of two routes. Normally the contours become one GDI+ path. For a gradient, with GDI+
  // switched off or without a view, they are drawn with the context's own polygon calls, which is
  // also what lets a context that is recording a path pick them up.
  if (!c || !dc) return;
  m_drawnCounts.clear();
  if (!gradientPath && !m_gdiPlusOff && view) {
    double v[6], a[6];
    // View and character transform are merged into one affine, so the path is built directly in
    // device pixels and the later call gets the identity matrix.
    view->DocToDevAffine(v);
    ComposeAffine(v, c->transform, a);
    // Alternate filling leaves inner contours, such as the hole of an o, empty whichever way they
    // run.
    gdiplus::GraphicsPath gp(gdiplus::FillModeAlternate);
    m_closed = 0;
    for (int i = 0; i < c->previewPaths.GetSize(); ++i) {
      const EPath& p = c->previewPaths[i];
      BuildGdiplusPath(p, &gp, p.m_closed != 0, a);
      // Ends up set just when every contour is closed; a single open one clears it.
      m_closed = i == 0 ? p.m_closed : (m_closed && p.m_closed);
    }
    // DrawGdiPlus is called on the text as a whole and receives no character, so the character's
    // pen and fill are loaded into the element's fields first.
    m_pen.lopnStyle = static_cast<UINT>(c->penStyle);
    m_pen.lopnWidth.x = c->penWidth;
    m_pen.lopnWidth.y = 0;
    m_pen.lopnColor = c->penColor;
    m_brush.lbStyle = static_cast<UINT>(c->brushStyle);
    m_brush.lbColor = c->fillColor;
    m_brush.lbHatch = static_cast<std::uint32_t>(c->brushHatch);
    if (c->previewPaths.GetSize() > 0) {
      gdiplus::Graphics g(dc);
      const gdiplus::Matrix identity;
      DrawGdiPlus(view, dc, 0, &g, &gp, nullptr, &identity, std::fabs(v[0]));
    }
    return;
  }
  std::vector<CPoint> points;
  bool open = false, beyond = false;
  int minX = 100000000, minY = 100000000, maxX = -100000000, maxY = -100000000;
  for (int i = 0; i < c->previewPaths.GetSize(); ++i) {
    const EPath& p = c->previewPaths[i];
    const std::size_t before = points.size();
    int idx = 0;
    for (int kind : p.m_kinds)
      if (!AppendNodePoints(view, kind, &idx, &points, *c, p.m_points, &minX, &minY, &maxX, &maxY, TRUE))
        beyond = true;
    m_drawnCounts.push_back(static_cast<int>(points.size() - before));
    if (!p.m_points.empty()) {
      const CPoint& f = p.m_points.front();
      const CPoint& l = p.m_points.back();
      // The contour counts as closed while its ends differ by at most 6 in the sum of both
      // directions: (0, 0) and (3, 3) still meet, (0, 0) and (4, 3) do not. One open contour makes
      // the whole glyph be drawn as lines without fill.
      if (std::abs(f.x - l.x) + std::abs(f.y - l.y) > 6) open = true;
    }
  }
  // A glyph without points gets an empty box at its origin, and the code below can rely on at
  // least one point.
  if (points.empty()) {
    const int ox = static_cast<int>(c->transform.m02), oy = static_cast<int>(c->transform.m12);
    c->box = CRect(ox, oy, ox, oy);
    m_drawnCounts.clear();
    return;
  }
  // Contours that gave no points are dropped from the counts. The point list is unaffected, and
  // since it is not empty at least one count remains, which the uses of m_drawnCounts[0] need.
  std::erase(m_drawnCounts, 0);
  const int contours = static_cast<int>(m_drawnCounts.size());
  if (beyond) {
    DrawContours(view, dc, points, m_drawnCounts);
  } else if (!open && c->brushStyle != BS_NULL && !WireframeMode) {
    // All contours go into one call so that they are filled against each other; drawn one by one,
    // an inner contour would be painted over instead of left as a hole.
    if (contours >= 2)
      dc->PolyPolygon(points.data(), m_drawnCounts.data(), contours);
    else
      dc->Polygon(points.data(), m_drawnCounts[0]);
  } else if (contours >= 2) {
    std::vector<DWORD> counts(m_drawnCounts.begin(), m_drawnCounts.end());
    dc->PolyPolyline(points.data(), counts.data(), contours);
  } else if (m_drawnCounts[0] == 2) {
    dc->MoveTo(points[0].x, points[0].y);
    dc->LineTo(points[1].x, points[1].y);
  } else {
    dc->Polyline(points.data(), m_drawnCounts[0]);
  }
  if (c->lf.lfUnderline) c->box.UnionRect(c->box, GetUnderlineRect(*c));
  m_drawnCounts.clear();
}

// ---------------------------------------------------------------- underlines

std::vector<ETextLine::UnderlineBar> ETextLine::UnderlineBars(CDC* dc, int first, BOOL stopAtLineEnd,
                                                              const std::function<bool(const CCaractere&)>& counted) {
  // Joins neighbouring underlined characters into runs and gives one bar for each. S stays at the
  // start of the run, while E and down are replaced by every further character, so the finished
  // bar reaches to the end of the last one.
  std::vector<UnderlineBar> bars;
  const int count = GetCount();
  if (count == 0 || first < 0) return bars;
  double h = 0;
  bool inRun = false;
  CRect band;
  CPoint S, E, down;
  int lastChar = -1;
  auto endRun = [&] {
    if (!inRun) return;
    inRun = false;
    // Runs no more than 2 units wide leave no bar.
    if (band.Width() <= 2) return;
    UnderlineBar bar;
    // The bar lies between one and two steps of down away from the line S to E. With S = (0, 0), E
    // = (1000, 0) and down = (0, -50) its corners are (0, -50), (1000, -50), (1000, -100) and (0,
    // -100).
    bar.corners[0] = S + down;
    bar.corners[1] = E + down;
    bar.corners[2] = E + down + down;
    bar.corners[3] = S + down + down;
    bar.lastChar = lastChar;
    bars.push_back(bar);
  };
  bool passedReturn = false;
  // The last character is the closing placeholder and is never underlined.
  for (int i = first; i < count - 1; ++i) {
    CCaractere& c = Char(i);
    if (stopAtLineEnd && passedReturn) break;
    if (c.code == kCodeReturn) {
      endRun();
      passedReturn = true;
      continue;
    }
    if (!c.lf.lfUnderline) {
      endRun();
      continue;
    }
    // Skipped characters do not end the run, so a bar passes unbroken beneath them. A return or a
    // character without underline does end it.
    if (!IsDrawableChar(c)) continue;
    if (counted && !counted(c)) continue;
    const double adv = dc ? GetAdvanceWithTabs(c.code, dc, c, TRUE, TRUE) : ScreenAdvance(c);
    CPoint start;
    UnderlineStretch(c, adv, start, E, down);
    const bool starting = !inRun;
    if (starting) {
      inRun = true;
      h = LineTallestScale(1);
      S = start;
    }
    // This rectangle serves just to measure the width of the run for the test in endRun; the
    // corners of the bar come from UnderlineStretch.
    CRect b(static_cast<int>(c.transform.m02), static_cast<int>(c.transform.m12),
            static_cast<int>(c.transform.m02 + adv), static_cast<int>(c.transform.m12 + 0.1 * h * 10000.0));
    b.NormalizeRect();
    if (starting)
      band = b;
    else
      band.UnionRect(band, b);
    lastChar = i;
  }
  endRun();
  return bars;
}

void ETextLine::UnderlineBarPath(const UnderlineBar& bar, std::vector<EPath*>& paths) {
  // The first corner is repeated at the end to close the outline, which gives five points for one
  // move and four lines.
  const std::vector<CPoint> pts = {bar.corners[0], bar.corners[1], bar.corners[2], bar.corners[3], bar.corners[0]};
  const std::vector<int> kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  BuildOutlinePaths(pts, kinds, paths, Char(bar.lastChar), TRUE);
}

CRect ETextLine::DrawUnderlines(CRect clip, CDC* dc, ElemView* view, int first, BOOL stopAtLineEnd, BOOL toPaths,
                                std::vector<EPath*>* paths) {
  CRect result(0, 0, 0, 0);
  // A clip of four zeros stands for no clip: every underlined character counts. With a real clip
  // the boxes have to be converted to device pixels, so without a view none of them counts.
  const bool allChars = clip.left == 0 && clip.top == 0 && clip.right == 0 && clip.bottom == 0;
  auto shown = [&](const CCaractere& c) {
    if (allChars) return true;
    if (!view) return false;
    const CRect dev = textview::DocToDevRectN(view, c.box);
    CRect inter;
    // A box with no width on the screen intersects nothing, so it is accepted explicitly.
    return dev.Width() == 0 || inter.IntersectRect(dev, clip) != 0;
  };
  for (const UnderlineBar& bar : UnderlineBars(dc, first, stopAtLineEnd, shown)) {
    // The last character of the run supplies pen and fill for the whole bar.
    CCaractere& last = Char(bar.lastChar);
    const CPoint a = bar.corners[0], b = bar.corners[2];
    if (toPaths) {
      if (paths) UnderlineBarPath(bar, *paths);
    } else if (dc) {
      CPen pen;
      CBrush brush;
      CPen* oldPen = nullptr;
      CBrush* oldBrush = nullptr;
      bool brushSelected = false;
      if (!WireframeMode) {
        oldPen = SelectCharPen(view, dc, last, &pen);
        oldBrush = SelectCharBrush(view, dc, last, &brush, TRUE, &brushSelected);
      }
      const int rop = dc->SetROP2(R2_COPYPEN);
      CRect r = view ? view->DocToDevRect(a.x, a.y, b.x, b.y) : CRect(a.x, a.y, b.x, b.y);
      dc->Rectangle(r.left, r.top, r.right, r.bottom);
      dc->SetROP2(rop);
      // The old objects go back before pen and brush leave the scope, because a GDI object must
      // not be deleted while it is selected.
      if (oldPen) dc->SelectObject(oldPen);
      if (brushSelected && oldBrush) dc->SelectObject(oldBrush);
    }
    CRect box(a, b);
    box.NormalizeRect();
    result = view ? textview::DocToDevRectN(view, box) : box;
  }
  return result;
}

// ---------------------------------------------------------------- typed characters

void ETextLine::DrawTypedChar(const int* code, ElemView* view, CDC* dc, CCaractere* c, int index) {
  if (!c || !dc) return;
  CPen pen(c->penStyle == PS_NULL ? static_cast<int>(PS_NULL) : c->penStyle, PenWidthToDevice(c->penWidth, view), c->penColor);
  CPen* oldPen = dc->SelectObject(&pen);
  // Kept for the style alone: after a wireframe drawing the previous style returns, otherwise
  // m_brush goes on holding the character's fill.
  const LOGBRUSH saved = m_brush;
  m_brush.lbStyle = WireframeMode ? BS_NULL : static_cast<UINT>(c->brushStyle);
  m_brush.lbColor = c->fillColor;
  m_brush.lbHatch = 0;
  CBrush brush;
  brush.CreateBrushIndirect(&m_brush);
  m_brush.lbStyle = WireframeMode ? saved.lbStyle : m_brush.lbStyle;
  CBrush* oldBrush = dc->SelectObject(&brush);
  // A code passed in takes precedence over the character's own in the test for blanks and in the
  // vector branch; the TrueType branch works from the character.
  const int k = code ? *code : c->code;
  // Nothing is painted here; the character just gets a 2 by 2 box at its origin. With m_gdiTextOff
  // set this holds for every character.
  if (k == kCodeReturn || k == kCodeSpace || m_gdiTextOff) {
    const int x = static_cast<int>(c->transform.m02), y = static_cast<int>(c->transform.m12);
    c->box = CRect(x, y, x + 2, y + 2);
  } else if (c->trueType) {
    MeasureTrueTypeChar(view, dc, *c, FALSE);
    const BOOL asText = CanDrawAsGdiText(*c);
    // The font must suit the way of drawing: the display font for text output, the metrics font
    // when the glyph is drawn from its outline.
    if (asText)
      SelectDisplayFont(view, dc, *c, TRUE);
    else
      SelectMetricsFont(dc, *c, FALSE);
    DrawTrueTypeGlyph(view, *c, dc, index, 0, asText);
    ReleaseFont(dc);
  } else {
    c->box = DrawVlmChar(TRUE, view, dc, k, c->sizeFactor, c, index, FALSE, nullptr, FALSE, CRect(0, 0, 100, 100));
  }
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// ---------------------------------------------------------------- outline groups

int ETextLine::GetMaxOutlineGroup() {
  // The result -1 means that no character has contours, and it also ends the loop in
  // DrawOutlineGroups.
  int best = -1;
  for (const CCaractere& c : m_chars)
    for (int i = 0; i < c.outlinePaths.GetSize(); ++i) best = std::max(best, c.outlinePaths[i].m_pathMark);
  return best;
}

// Finds the highest mark below g, so gaps in the numbering do no harm: with marks 5, 2 and 0 the
// calls lead from 5 to 2, to 0 and then to -1. The mark g - 1 is returned at once, as nothing
// closer can follow.
int ETextLine::GetPrevOutlineGroup(int g) {
  int best = -1;
  for (const CCaractere& c : m_chars)
    for (int i = 0; i < c.outlinePaths.GetSize(); ++i) {
      const int v = c.outlinePaths[i].m_pathMark;
      if (v == g - 1) return v;
      if (v < g) best = std::max(best, v);
    }
  return best;
}

// Adds the contours of one group from all characters to a single path. The result is the index of
// the last contour with that mark, and out is a copy of the character it belongs to, so the two
// must be used together.
int ETextLine::BuildOutlineGroupPath(gdiplus::GraphicsPath* path, int group, CCaractere& out, int pass,
                                     BOOL placed, const double* outputMatrix) {
  int result = -1;
  for (const CCaractere& c : m_chars) {
    for (int i = 0; i < c.outlinePaths.GetSize(); ++i) {
      const EPath& p = c.outlinePaths[i];
      if (p.m_pathMark != group) continue;
      // Pass 0 takes every contour of the group, other passes just those of characters with a
      // positive contourDist2. When placed, pass 1 also leaves out contours whose m_mark is not 0.
      const bool take = c.contourDist2 > 0 || pass == 0;
      if (take && (!placed || pass != 1 || p.m_mark == 0)) {
        if (path) {
          if (placed) {
            double a[6];
            const Matrice M = CharPlacement(c);
            if (outputMatrix) {
              ComposeAffine(outputMatrix, M, a);
            } else {
              MatriceToAffine(M, a);
            }
            BuildGdiplusPath(p, path, p.m_closed != 0, a);
          } else if (outputMatrix) {
            BuildGdiplusPath(p, path, p.m_closed != 0, outputMatrix);
          } else {
            BuildGdiplusPath(p, path, p.m_closed != 0);
          }
        }
      }
      // Set even when the contour itself was left out, so a result of 0 or more does not promise
      // that the path has points.
      out = c;
      result = i;
    }
  }
  return result;
}

void ETextLine::DrawOutlineGroups(ElemView* view, CDC* dc, const CRect& /*clip*/, int pass) {
  if (m_chars.empty() || !dc || !view) return;
  double v[6];
  view->DocToDevAffine(v);
  gdiplus::Graphics g(dc);
  const gdiplus::Matrix identity;
  // Goes from the highest group down, so lower groups are painted over higher ones. Each round
  // overwrites m_current with the character whose contour supplies the drawing style.
  for (int group = GetMaxOutlineGroup(); group != -1; group = GetPrevOutlineGroup(group)) {
    // Winding fill merges overlapping contours that run the same way, where alternate fill would
    // leave holes between neighbouring letters.
    gdiplus::GraphicsPath path(gdiplus::FillModeWinding);
    const int k = BuildOutlineGroupPath(&path, group, m_current, pass, TRUE, v);
    if (k >= 0 && k < m_current.outlinePaths.GetSize() && path.GetPointCount() > 0)
      m_current.outlinePaths[k].DrawGdiPlus(view, dc, 0, &g, &path, nullptr, &identity, std::fabs(v[0]));
  }
}

// ---------------------------------------------------------------- the whole text

void ETextLine::Draw(ElemView* view, CDC* dc, int left, int top, int right, int bottom, int rop) {
  // The order decides what covers what: outline groups of pass 0, the characters or the gradient,
  // the selection, the underlines, and finally the groups of pass 1. The stored boxes are brought
  // up to date along the way, so the element's bounds are computed after the characters.
  if (!dc || !view) return;
  // A font left selected by an earlier call belongs to a context that may be
  // gone: it is forgotten, not put back.
  ForgetFont();
  vlm::NoDialogScope noDialog;
  // The character loop moves m_caret while it builds vector glyphs, so the real position is put
  // back at the end.
  const int savedCaret = m_caret;
  const CRect clip(left, top, right, bottom);
  CPen wirePen;
  CPen* wireOld = nullptr;
  if (WireframeMode) {
    wirePen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    wireOld = dc->SelectObject(&wirePen);
  }
  DrawOutlineGroups(view, dc, clip, 0);
  const bool gradientPath = m_fillMode == 1 && m_gradient && !WireframeMode;
  int outerSave = 0;
  bool drewSomething = false, anyUnderline = false;
  // One pass over the characters; in gradient-path mode the outlines only
  // build the path.
  auto drawChars = [&](bool pathMode, bool noteState) {
    for (int i = 0; i < GetCount(); ++i) {
      CCaractere c = m_chars[static_cast<std::size_t>(i)];
      if (noteState && c.lf.lfUnderline) anyUnderline = true;
      const CRect dev = textview::DocToDevRectN(view, c.box);
      CRect inter;
      // A box that is flat on the screen intersects nothing and would never be drawn, so it counts
      // as visible.
      const bool visible = inter.IntersectRect(dev, clip) || dev.Width() == 0 || dev.Height() == 0;
      if (!visible && !m_redrawAll) continue;
      if (noteState) drewSomething = true;
      CPen pen;
      CPen* oldPen = nullptr;
      if (!WireframeMode) oldPen = SelectCharPen(view, dc, c, &pen);
      CBrush brush;
      CBrush* oldBrush = nullptr;
      bool brushSelected = false;
      if (c.trueType) {
        if (IsDrawableChar(c)) {
          // At under 3 pixels each way a glyph is unreadable, and a small rectangle stands in for
          // it. A full redraw draws the glyph regardless, which also renews its box.
          if (dev.Width() < 3 && dev.Height() < 3 && !m_redrawAll) {
            CRect r = dev;
            r.InflateRect(1, 1);
            CGdiObject* prev = dc->SelectStockObject(BLACK_PEN);
            dc->Rectangle(r.left, r.top, r.right, r.bottom);
            if (prev) dc->SelectObject(prev);
          } else {
            // While the path is recorded the letters are needed as outlines, so the text shortcut
            // is ruled out.
            const BOOL asText = pathMode ? FALSE : CanDrawAsGdiText(c);
            if (asText) {
              SelectDisplayFont(view, dc, c, TRUE);
            } else {
              SelectMetricsFont(dc, c, FALSE);
              if (WireframeMode) {
                LOGBRUSH hollow{BS_NULL, 0, 3};
                brush.CreateBrushIndirect(&hollow);
                oldBrush = dc->SelectObject(&brush);
                brushSelected = true;
              } else if (!pathMode) {
                oldBrush = SelectCharBrush(view, dc, c, &brush, TRUE, &brushSelected);
              }
            }
            DrawTrueTypeGlyph(view, c, dc, i, 0, asText);
            m_chars[static_cast<std::size_t>(i)].box = c.box;
          }
        }
      } else {
        if (!pathMode && !WireframeMode) oldBrush = SelectCharBrush(view, dc, c, &brush, TRUE, &brushSelected);
        if (IsDrawableChar(c)) {
          if (dev.Width() < 4 && dev.Height() < 4 && !m_redrawAll) {
            dc->Rectangle(dev.left, dev.top, dev.right, dev.bottom);
          } else {
            // Vector outlines are built at the first drawing and stored with the character, so
            // later drawings reuse them. For a right-to-left font they are built anew each time.
            if (c.previewPaths.IsEmpty() || IsRightToLeftFont()) {
              m_caret = i;
              BuildVlmGlyphPaths(&c);
              m_chars[static_cast<std::size_t>(i)] = c;
            }
            DrawVectorGlyph(view, dc, &c, 0, pathMode);
            m_chars[static_cast<std::size_t>(i)] = c;
          }
        }
      }
      // Brush and pen are taken out for each character, because both objects end with this round
      // of the loop.
      if (brushSelected && oldBrush) dc->SelectObject(oldBrush);
      if (oldPen) dc->SelectObject(oldPen);
    }
  };
  if (gradientPath) {
    outerSave = dc->SaveDC();
    dc->BeginPath();
  }
  drawChars(gradientPath, true);
  if (WireframeMode && wireOld) dc->SelectObject(wireOld);
  if (m_fontSelected) ReleaseFont(dc);
  if (gradientPath) {
    dc->EndPath();
    // The inner save confines the clip to the gradient. Restoring it before the stroke matters,
    // since the outline straddles the letter edges and its outer half would otherwise be cut off.
    const int inner = dc->SaveDC();
    dc->SelectClipPath(RGN_AND);
    CRect r;
    if (m_ownGradientRect)
      r = m_gradientRect;
    else
      GetBounds(&r, FALSE);
    CRect devRect = textview::DocToDevRectN(view, r);
    m_gradient->Draw(view, dc, &devRect);
    dc->RestoreDC(inner);
    // The outline is stroked with the pen of the closing placeholder; the
    // path is built again for the stroke.
    const CCaractere& last = m_chars.back();
    if (last.penStyle != PS_NULL) {
      dc->BeginPath();
      // Passing false for noteState leaves the two flags as the first pass set them.
      drawChars(true, false);
      dc->EndPath();
      CPen pen(last.penStyle, PenWidthToDevice(last.penWidth, view), last.penColor);
      CPen* old = dc->SelectObject(&pen);
      dc->StrokePath();
      dc->SelectObject(old);
    }
    if (m_fontSelected) ReleaseFont(dc);
    dc->RestoreDC(outerSave);
  }
  // The selection is drawn by inversion, so drawing it twice removes it. It is renewed just when
  // characters were repainted; otherwise the marks already on the screen would be wiped out.
  if (m_editing && drewSomething && g_currentToolId == kTextToolId && TextTool()) {
    const int old = dc->SetROP2(R2_NOTXORPEN);
    TextTool()->RedrawSelection(view, dc);
    dc->SetROP2(old);
  }
  // Cleared after the last pass over the characters, since the gradient's second pass must draw
  // the same ones as the first.
  m_redrawAll = 0;
  SetBounds(GetCharsBounds(0, FALSE, FALSE));
  m_caret = savedCaret;
  if (anyUnderline && m_typingComplete) DrawUnderlines(clip, dc, view, 0, FALSE, FALSE, nullptr);
  DrawOutlineGroups(view, dc, clip, 1);
  SElem::Draw(view, dc, left, top, right, bottom, rop);
}
