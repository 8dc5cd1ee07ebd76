/*
 * Offsets the glyph outlines of a text's drawable characters and stores the resulting rings in
 * those same characters. ConvertTextForCutting takes a character's outlines in document units,
 * joins ends that nearly meet, sorts outer outlines from counters and picks the sides for each.
 * OffsetPathForCutting then builds the rings and sets their direction. Still in document units,
 * they get their colour and attributes, pass through GlyphSpace, and end up owned by the
 * character.
 */
#include "fonts/text_contour.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/matrice.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "text/text_line.h"

namespace fonts {

namespace {

// Document units back to the glyph space a character keeps its outlines in
// (the inverse of ETextLine::GlyphToDoc).
class GlyphSpace {
 public:
  GlyphSpace(const ETextLine& text, const CCaractere& ch)
      : inverse_(ch.transform.InvertAffine()), vlm_(ch.trueType == 0), divisor_(text.m_vlmDivisor) {}
  CPoint operator()(CPoint p) const {
    double x = p.x, y = p.y;
    inverse_.TransformPoint(x, y);
    // Characters with trueType 0 need a second step after the inverse transform: scale by the
    // divisor, then add the origin. In this order a point the inverse sends to (0, 0) lands on the
    // origin whatever the divisor is.
    if (vlm_) {
      x = x * divisor_ + kVlmOriginX;
      y = y * divisor_ + kVlmOriginY;
    }
    return CPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  }

 private:
  Matrice inverse_;
  bool vlm_;
  double divisor_;
};

}  // namespace

int OffsetPathForCutting(const EPath& path, bool isHole, double distance, bool outward, bool inward,
                         const ContourOptions& options, EPathArray& out) {
  if (distance < 0.001 || (!outward && !inward)) return 0;
  EPath work;
  work.CopyFrom(const_cast<EPath*>(&path));
  work.m_erased = 0;
  work.RecalcBounds(0);
  CRect b;
  work.GetBounds(&b, 0);
  b.NormalizeRect();
  // The inner side of a thin outline would come out inside out.
  if (inward && (2 * distance > b.Width() || 2 * distance > b.Height())) inward = false;
  // Tested again because the size check may have cleared the only side asked for: at distance 60 a
  // box 100 wide loses its inner side, as 120 exceeds 100, while at distance 50 it keeps it.
  if (!outward && !inward) return 0;
  const int sourceTurn = work.m_orientation;
  // The caller's array may already hold contours; only those from this position on are turned and
  // counted.
  const std::size_t from = out.size();
  BuildPathContours(work, distance, outward, inward, options, out);
  for (std::size_t k = from; k < out.size(); ++k) {
    EPath* r = out[k].get();
    // Material lies inside a contour turning like an outer source; a
    // counter's contours enclose holes.
    const bool material = (r->m_orientation == sourceTurn) != isHole;
    // From an outer source, a contour turning the same way gets 1 and a reversed one 0; from a
    // counter the two swap.
    r->SetDirection(material ? 1 : 0);
  }
  return static_cast<int>(out.size() - from);
}

int ConvertTextForCutting(ETextLine& text, CDC* dc, const TextCutContour& c) {
  if (c.distance < 0.001) return 0;
  int made = 0;
  for (int i = 0; i < text.GetCount(); ++i) {
    CCaractere& ch = text.Char(i);
    if (!text.IsDrawableChar(ch)) continue;
    if (c.goOn && !c.goOn()) return -1;
    // The signed distance the character's contours were made at.
    ch.contourDist1 = c.outward || c.outerOnly ? c.distance : -c.distance;
    std::vector<EPath*> glyph;
    text.CharToPaths(dc, glyph, TRUE, ch, 1, TRUE);
    // Frees the glyph's outlines when this character is done; the plain pointers in glyph stay
    // usable until then.
    std::vector<std::unique_ptr<EPath>> owned(glyph.begin(), glyph.end());
    for (EPath* g : glyph) {
      if (g->m_points.empty()) continue;
      CPoint& first = g->m_points.front();
      const CPoint last = g->m_points.back();
      // Ends less than 20 units apart are joined by moving the first point, through its reference,
      // onto the last. All outlines get this before the next loop compares them with each other.
      if (SCalcul::Distance(first.x, first.y, last.x, last.y) < 20) {
        first = last;
        g->m_closed = 1;
      } else {
        g->m_closed = 0;
      }
      g->RecalcBounds(0);
    }
    const GlyphSpace toGlyph(text, ch);
    for (int j = 0; j < static_cast<int>(glyph.size()); ++j) {
      EPath* g = glyph[static_cast<std::size_t>(j)];
      if (g->m_kinds.size() < 2) continue;
      const bool outer = g->IsOuterContour(glyph, j) != 0;
      if (c.outerOnly && !outer) continue;
      bool out = false, in = false;
      if (c.outerOnly) {
        out = true;
      } else if (c.outward && c.inward) {
        out = in = true;
      } else if (c.inward) {
        // Inward only: the outer outline is offset inside and a counter outside, so both rings
        // fall within the letter's stroke.
        out = !outer;
        in = outer;
      } else {
        out = outer;
        in = !outer;
      }
      EPathArray rings;
      OffsetPathForCutting(*g, !outer, c.distance, out, in, c.options, rings);
      for (auto& r : rings) {
        r->m_mark = c.mark;
        r->SetPenColor(c.colour, 0);
        r->SetBrushColor(c.colour, 0);
        r->SetBrushStyle(1, 0);  // hollow: a line to cut, not ink over the letter
        r->m_pathMark = c.attribute;
        r->m_classIndices[1] = c.attribute;
        r->Select(FALSE);
        // The distance is in document units, so points go to glyph space only after the offset,
        // and the bounds are computed anew from them.
        for (CPoint& p : r->m_points) p = toGlyph(p);
        r->RecalcBounds(0);
        ch.outlinePaths.AddOwned(r.release());
        ++made;
      }
    }
  }
  return made;
}

}  // namespace fonts
