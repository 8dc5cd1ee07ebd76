// Character boxes, the element's bounds, damaged rectangles and line boxes.
#include <algorithm>
#include <climits>
#include <cmath>

#include "path/path.h"
#include "text/text_line.h"

// Measures on a copy of each character, because the box helpers also write to the character they
// are given. Of that copy just the box goes back into m_chars. Characters that are not drawable
// keep their old box, and the element's bounds are taken last, from the fresh boxes.
void ETextLine::RecalcBounds(int /*redraw*/) {
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c)) continue;
    if (c.trueType)
      c.box = GetTrueTypeCharBox(c.code, c);
    else
      c.box = GetVectorCharBox(c.code, c, nullptr, nullptr);
    if (!c.outlinePaths.IsEmpty()) c.box.UnionRect(c.box, GetOutlinePathsBounds(c));
    m_chars[static_cast<std::size_t>(i)].box = c.box;
  }
  SetBounds(GetCharsBounds(0, FALSE, FALSE));
}

// An invalid index changes nothing at all, while a valid one that is not drawable still refreshes
// the element's bounds.
void ETextLine::RecalcCharBounds(int index) {
  if (!IsValidIndex(index)) return;
  CCaractere c = m_chars[static_cast<std::size_t>(index)];
  if (IsDrawableChar(c)) {
    if (c.trueType)
      c.box = GetTrueTypeCharBox(c.code, c);
    else
      c.box = GetVectorCharBox(c.code, c, nullptr, nullptr);
    if (!c.outlinePaths.IsEmpty()) c.box.UnionRect(c.box, GetOutlinePathsBounds(c));
    m_chars[static_cast<std::size_t>(index)].box = c.box;
  }
  SetBounds(GetCharsBounds(0, FALSE, FALSE));
}

// Expects c.gm to hold the metrics of this glyph already. Spaces and returns have no ink, so they
// get a 2 by 2 box at the character's origin, which keeps them from being empty.
CRect ETextLine::GetTrueTypeCharBox(int code, CCaractere& c) {
  if (code == kCodeSpace || code == kCodeReturn) {
    c.originX = c.transform.m02;
    c.originY = c.transform.m12;
    const int x = static_cast<int>(c.transform.m02), y = static_cast<int>(c.transform.m12);
    return CRect(x, y, x + 2, y + 2);
  }
  // The glyph origin is the upper left corner of the black box with y pointing up, so the bottom
  // is oy - bh. With origin (2, 700) and a box of 500 by 700 the corners run from (2, 700) to
  // (502, 0). All four are converted because a rotated or slanted transform can make any of them
  // the extreme one.
  const int bw = static_cast<int>(c.gm.gmBlackBoxX), bh = static_cast<int>(c.gm.gmBlackBoxY);
  const int ox = c.gm.gmptGlyphOrigin.x, oy = c.gm.gmptGlyphOrigin.y;
  CPoint corners[4] = {GlyphToDoc(ox, oy, c), GlyphToDoc(ox + bw, oy - bh, c), GlyphToDoc(ox, oy - bh, c),
                       GlyphToDoc(ox + bw, oy, c)};
  const CPoint lo = MinOfFourPoints(corners), hi = MaxOfFourPoints(corners);
  CRect box(lo.x, lo.y, hi.x, hi.y);
  box.NormalizeRect();
  if (c.lf.lfUnderline) box.UnionRect(box, GetUnderlineRect(c));
  c.box = box;
  return box;
}

void ETextLine::SetVectorCharBoxFromGlyph(ElemView* view, CCaractere* c) {
  if (!c || c->trueType) return;
  // The extremes live outside the loop, so every contour widens the same range. The points are
  // collected afresh per contour merely to see whether it gave any; if none does, the box stays as
  // it was.
  int minX = 100000000, minY = 100000000, maxX = -100000000, maxY = -100000000;
  for (int p = 0; p < c->previewPaths.GetSize(); ++p) {
    const EPath& path = c->previewPaths[p];
    std::vector<CPoint> points;
    int idx = 0;
    for (int kind : path.m_kinds)
      AppendNodePoints(view, kind, &idx, &points, *c, path.m_points, &minX, &minY, &maxX, &maxY, TRUE);
    if (!points.empty()) c->box = CRect(minX, minY, maxX, maxY);
  }
}

CRect ETextLine::GetOutlinePathsBounds(const CCaractere& c) const {
  if (c.outlinePaths.IsEmpty()) return CRect(0, 0, 0, 0);
  long long minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
  bool any = false;
  const Matrice& m = c.transform;
  auto add = [&](const CPoint& p) {
    double x = p.x, y = p.y;
    // Contours of vector characters are stored shifted and scaled, so the shift and the divisor
    // are undone before the character's transform is applied.
    if (!c.trueType) {
      x = (x - kVlmOriginX) / m_vlmDivisor;
      y = (y - kVlmOriginY) / m_vlmDivisor;
    }
    const auto X = static_cast<long long>(m.m00 * x + m.m01 * y + m.m02);
    const auto Y = static_cast<long long>(m.m10 * x + m.m11 * y + m.m12);
    minX = std::min(minX, X);
    minY = std::min(minY, Y);
    maxX = std::max(maxX, X);
    maxY = std::max(maxY, Y);
    any = true;
  };
  for (int i = 0; i < c.outlinePaths.GetSize(); ++i) {
    const EPath& path = c.outlinePaths[i];
    std::size_t idx = 0;
    for (int kind : path.m_kinds) {
      const std::size_t n = static_cast<std::size_t>(NodePointCount(kind));
      if (kind == kNodeMove || kind == kNodeLine || kind == kNodeBezier) {
        for (std::size_t k = 0; k < n && idx + k < path.m_points.size(); ++k) add(path.m_points[idx + k]);
      }
      // Kinds that add no point here must still advance the index, or the following nodes would
      // read the wrong points.
      idx += n;
    }
  }
  // Without this exit the starting extremes themselves would be clamped and returned as a huge
  // rectangle.
  if (!any) return CRect(0, 0, 0, 0);
  auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
  CRect r(clampInt(minX), clampInt(minY), clampInt(maxX), clampInt(maxY));
  r.NormalizeRect();
  return r;
}

CRect ETextLine::GetCharsDamageRect(ElemView* view, CDC* dc, int first, int last, BOOL stopAtCR) {
  CRect result(0, 0, 0, 0);
  for (int i = first; i <= last; ++i) {
    CCaractere c = Char(i);
    CRect b;
    if (c.trueType)
      b = GetTrueTypeCharBox(c.code, c);
    else
      b = GetVectorCharBox(c.code, c, dc, view);
    b.NormalizeRect();
    // The pen is drawn around the outline, so the full pen width is added on each side. An
    // underlined character gets a tenth of its height more: a heightScale of 0.5 adds 500 units.
    b.InflateRect(c.penWidth, c.penWidth);
    if (c.lf.lfUnderline) {
      const int g = static_cast<int>(c.heightScale * 10000.0 * 0.1);
      b.InflateRect(g, g);
    }
    result.UnionRect(result, b);
    if (IsDrawableChar(c) && !c.outlinePaths.IsEmpty()) result.UnionRect(result, GetOutlinePathsBounds(c));
    // Tested after the union, so the return's own box belongs to the damage.
    if (stopAtCR && c.code == kCodeReturn) break;
  }
  result.NormalizeRect();
  return result;
}

CRect ETextLine::GetLineBox(int index) const {
  CRect result(0, 0, 0, 0);
  auto* self = const_cast<ETextLine*>(this);
  // Starts at the index itself and leaves out spaces. When the index is on a return, this loop
  // ends at once and the line consists of the characters before it.
  for (int i = index; i < GetCount(); ++i) {
    const CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    if (c.code == kCodeReturn || c.code == kCodePlaceholder) break;
    if (self->IsDrawableChar(c) && c.code != kCodeSpace) {
      CRect b = c.box;
      b.NormalizeRect();
      result.UnionRect(result, b);
    }
  }
  for (int i = index - 1; i >= 0; --i) {
    const CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    if (c.code == kCodeReturn) break;
    CRect b = c.box;
    b.NormalizeRect();
    result.UnionRect(result, b);
  }
  result.NormalizeRect();
  return result;
}

void ETextLine::SetTextLength(double oldLength, double newLength) {
  // Written as a negation so that a NaN length is refused along with tiny ones, before it is used
  // as divisor.
  if (!(oldLength > 0.1)) return;
  const double ratio = newLength / oldLength;
  CRect b;
  GetBounds(&b, FALSE);
  SetScaledBounds(ElemLeft(b), ElemBottom(b), static_cast<int>(ElemRight(b) * ratio), ElemTop(b), ratio, 1.0, 0);
}

void ETextLine::RestoreCurrentStyle(CCaractere* c, CDC* dc) {
  if (!c) return;
  m_unstarted = 0;
  m_startHeightScale = m_heightScale;
  m_newPenColor = c->penColor;
  m_newBrushColor = c->fillColor;
  m_newBrushStyle = c->brushStyle;
  c->originX = c->transform.m02;
  c->originY = c->transform.m12;
  m_closed = 1;
  m_xScale = c->xScale;
  m_yScale = c->yScale;
  m_circleRotation = c->circleValue;
  m_slantAngle = c->rangeValue;
  m_redrawAll = 1;
  // The font goes the opposite way from the rest: the element's m_lf overwrites the character's,
  // and the metrics are then refreshed to match it.
  c->lf = m_lf;
  RefreshTrueTypeMetrics(dc ? dc : ScreenMeasureDC());
}
