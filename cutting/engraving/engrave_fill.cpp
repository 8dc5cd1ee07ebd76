/*
 * Turns the selected outlines of a document into engraving tool paths. EngraveFill offsets the
 * closed outlines through ConvertForCutting, takes the hole contours out of the outer ones, and
 * then adds inner rings or hatch lines according to the fill style. Hatching cuts horizontal rows
 * at each crossing with the boundary, keeps alternate pieces, and adds them singly or lets
 * JoinSweeps chain them into zigzags. EngraveFillOriginalPath hatches the selected outlines
 * directly, without offsetting them. Both save an undo step before adding elements, and the new
 * elements pass into the document's ownership.
 */
#include "cutting/engraving/engrave_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/doc.h"
#include "fonts/element_contour.h"
#include "geometry/scalcul.h"
#include "offset/contour.h"
#include "path/path.h"

namespace cutting {

namespace {

constexpr UINT kUndoErase = 2406;    // "&Annule   Effacement\tCtrl+Z"
constexpr UINT kUndoEngrave = 2631;  // "&Annule   Gravure\tCtrl+Z"
constexpr COLORREF kOutsideColour = RGB(0, 128, 0), kInsideColour = RGB(0, 0, 128);

// The overlap tests and unions below rely on left <= right and top <= bottom.
CRect Normalised(CRect r) {
  r.NormalizeRect();
  return r;
}

CRect BoundsOf(SElem* e) {
  CRect r;
  e->GetBounds(&r, FALSE);
  return Normalised(r);
}

using Outlines = std::vector<std::unique_ptr<EPath>>;

// The flattened outlines of the selected elements (templates and dimension
// lines are deselected and give nothing); where each contributing element
// stands in the document is recorded.
Outlines CollectBoundary(SDoc& doc, std::vector<ElemPos>* positions) {
  Outlines out;
  for (auto it = doc.m_elements.begin(); it != doc.m_elements.end(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !e->IsSelected()) continue;
    if (e->IsTemplate() || e->IsDimensionLines()) {
      e->Select(0);
      continue;
    }
    EPath* flat = e->CloneTransformed(0, 100);
    if (flat == nullptr) continue;
    // Recorded before the point count is checked, so an element whose outline is dropped still has
    // a position. The two lists must not be matched by index, but when an outline is returned
    // there is at least one position.
    if (positions) positions->push_back(it);
    if (e->IsPath()) flat->RemoveShortSteps(25);
    flat->RecalcBounds(1);
    if (flat->m_points.size() < 2) {
      delete flat;
      continue;
    }
    // The clone from CloneTransformed belongs to this function until here; the list then owns it.
    out.emplace_back(flat);
  }
  return out;
}

// Horizontal hatch lines across the box widened by twice the spacing.
std::vector<int> HatchRows(const CRect& selection, int spacing) {
  std::vector<int> rows;
  // A zero or negative spacing would keep the loop below from ever reaching the bottom.
  if (spacing <= 0) return rows;
  const CRect r(selection.left - 2 * spacing, selection.top - 2 * spacing, selection.right + 2 * spacing,
                selection.bottom + 2 * spacing);
  // Starting half a spacing higher puts the rows half a spacing inside the top edge. With top 1000
  // and spacing 100 the box starts at 800 and the rows are 750, 850, 950, 1050 and so on. The wide
  // counter keeps the last addition from overflowing an int.
  for (long long y = r.top - static_cast<int>(spacing / 2.0); y < r.bottom; y += spacing)
    rows.push_back(static_cast<int>(y));
  return rows;
}

// An outline's contours as polygons in doubles, each vertex moved by 0.001
// plus 0.0001 per vertex of the outline, so that no hatch row passes exactly
// through one.
struct Polygon {
  std::vector<double> xs, ys;
};

std::vector<Polygon> ShiftedPolygons(const EPath& outline) {
  std::vector<Polygon> out;
  const auto& p = outline.m_points;
  // Without a kind for each point the contours cannot be told apart, and the whole outline becomes
  // one polygon.
  const bool contours = outline.m_kinds.size() == p.size();
  double d = 0.001;
  // The shift keeps growing from one contour to the next instead of starting again: vertex 0 moves
  // by 0.001, vertex 10 by 0.002.
  for (std::size_t i = 0; i < p.size(); ++i, d += 0.0001) {
    if (out.empty() || (contours && i > 0 && outline.m_kinds[i] == kNodeMove)) out.emplace_back();
    out.back().xs.push_back(p[i].x + d);
    out.back().ys.push_back(p[i].y + d);
  }
  return out;
}

// The hatch row y across the box, with the crossings of every outline
// inserted in order along it: the outlines themselves split it, or (with
// polygons) their shifted polygons.
std::vector<CPoint> SplitRow(const std::vector<EPath*>& boundary, const std::vector<std::vector<Polygon>>* polygons,
                             int left, int right, int y) {
  EPath line;
  line.SetGeometry({kNodeMove, kNodeLine}, {CPoint(left, y), CPoint(right, y)});
  // The result of one clip becomes the input of the next, so the crossings of all outlines gather
  // in one line. A result with fewer than two points is ignored and the row stays as it was.
  auto take = [&line](EPath& out) {
    if (out.m_points.size() < 2) return;
    line.m_points = out.m_points;
    line.m_kinds = out.m_kinds;
  };
  std::vector<int> breaks;
  if (polygons) {
    for (const auto& outline : *polygons)
      for (const Polygon& c : outline) {
        EPath out;
        line.ClipWithPolygon(static_cast<int>(c.xs.size()), c.xs.data(), c.ys.data(), &out, breaks, 0);
        take(out);
      }
  } else {
    for (EPath* outline : boundary) {
      EPath out;
      line.ClipWithPath(outline, &out, breaks, 0);
      take(out);
    }
  }
  return line.m_points;
}

// The kept segments of every hatch row, in row order, left to right.
std::vector<CSegment> HatchSegments(const std::vector<EPath*>& boundary, const CRect& selection, int spacing,
                                    int gap, int outside, bool shiftedPolygons) {
  std::vector<CSegment> segments;
  // The rows begin and end beyond the selection, so the first piece of each lies outside. The
  // choice of alternate pieces below depends on that.
  const CRect r(selection.left - 2 * spacing, selection.top, selection.right + 2 * spacing, selection.bottom);
  std::vector<std::vector<Polygon>> polygons;
  if (shiftedPolygons)
    for (EPath* outline : boundary) polygons.push_back(ShiftedPolygons(*outline));
  for (int y : HatchRows(selection, spacing)) {
    std::vector<CPoint> points = SplitRow(boundary, shiftedPolygons ? &polygons : nullptr, r.left, r.right, y);
    InsertCrossingGaps(gap, points);
    const size_t n = points.size();
    // Each crossing has become two points, so pieces start at even indexes and every second piece
    // is on the same side. For a row L, R crossed at A and B the points are L, A-, A+, B-, B+, R:
    // outside keeps 0-1 and 4-5, inside keeps 2-3. A row without crossings is kept whole for
    // outside and gives nothing for inside.
    for (size_t start = outside ? 0 : 2; start + 1 < n + (outside ? 1 : 0) && start + 1 < n; start += 4) {
      CSegment s;
      s.startX = points[start].x;
      s.startY = y;
      s.endX = points[start + 1].x;
      s.endY = y;
      segments.push_back(s);
    }
  }
  return segments;
}

// The caller owns the new path until it hands it to the document.
EPath* TwoPoints(const CSegment& s) {
  auto* p = new EPath();
  p->m_points = {CPoint(s.startX, s.startY), CPoint(s.endX, s.endY)};
  p->m_kinds = {kNodeMove, kNodeLine};
  p->RecalcBounds(1);
  return p;
}

// The pointers are borrowed; the outlines must outlive the returned list.
std::vector<EPath*> Raw(const Outlines& o) {
  std::vector<EPath*> out;
  for (const auto& p : o) out.push_back(p.get());
  return out;
}

}  // namespace

// Replaces each inner point by two, one gap before it and one gap after it, while the two end
// points stay. Where the neighbour is no farther away than the gap, half the distance is used.
// Crossings at 0 and 100 with a gap of 30 leave the piece 30 to 70; with a gap of 120 both points
// fall on 50 and the piece has no length.
void InsertCrossingGaps(int gap, std::vector<CPoint>& points) {
  if (points.empty()) return;
  const size_t n = points.size();
  std::vector<CPoint> out{points[0]};
  for (size_t i = 1; i + 1 < n; ++i) {
    const int a = std::abs(points[i].x - points[i - 1].x);
    const int b = std::abs(points[i + 1].x - points[i].x);
    out.push_back(CPoint(gap < a ? points[i].x - gap : points[i].x - a / 2, points[i].y));
    out.push_back(CPoint(gap < b ? points[i].x + gap : points[i].x + b / 2, points[i].y));
  }
  out.push_back(points[n - 1]);
  // With a gap between half and the whole distance the two new points pass each other: 0 and 100
  // with a gap of 60 give 60 and 40. Sorting restores the left-to-right order on which the pairing
  // in HatchSegments relies.
  std::sort(out.begin(), out.end(), [](const CPoint& p, const CPoint& q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  points = std::move(out);
}

// Returns 1 when the link comes no nearer than 5 units to the boundary segments examined, and 0 at
// the first one that is closer. A crossing has distance 0 and is refused.
int IsConnectorClear(const std::vector<EPath*>& boundary, const CSegment& c, double spacing) {
  const double j = 2 * spacing;
  const int x1 = c.startX, y1 = c.startY, x2 = c.endX, y2 = c.endY;
  // The link's box, widened by J: a vertical or horizontal link (a box
  // without area) is tested too.
  const int margin = static_cast<int>(std::ceil(j));
  const CRect box(std::min(x1, x2) - margin, std::min(y1, y2) - margin, std::max(x1, x2) + margin,
                  std::max(y1, y2) + margin);
  for (EPath* outline : boundary) {
    const CRect b = BoundsOf(outline);
    if (std::max(b.left, box.left) >= std::min(b.right, box.right) ||
        std::max(b.top, box.top) >= std::min(b.bottom, box.bottom))
      continue;
    const auto& pts = outline->m_points;
    for (size_t k = 0; k + 1 < pts.size(); ++k) {
      const CPoint& p = pts[k];
      const CPoint& q = pts[k + 1];
      double d;
      // Both ends of the boundary segment lie more than j beyond the link on the same side, so the
      // exact distance is not needed. With a spacing of 100, j is 200 and d becomes 190, well over
      // the limit.
      if ((p.x - j > x1 && p.x - j > x2 && q.x - j > x1 && q.x - j > x2) ||
          (p.y - j > y1 && p.y - j > y2 && q.y - j > y1 && q.y - j > y2) ||
          (p.x + j < x1 && p.x + j < x2 && q.x + j < x1 && q.x + j < x2) ||
          (p.y + j < y1 && p.y + j < y2 && q.y + j < y1 && q.y + j < y2)) {
        d = j - 10;
      } else {
        d = SCalcul::DistanceSegments(x1, y1, x2, y2, p.x, p.y, q.x, q.y);
      }
      if (d < 5.0) return 0;
    }
  }
  return 1;
}

// Builds each sweep greedily, going down one row at a time to the nearest segment end. The
// segments must come in row order with rows exactly one spacing apart, because rows are compared
// for equality. The list is taken by value since used segments are erased from it.
int JoinSweeps(SDoc& doc, const std::vector<EPath*>& boundary, std::vector<CSegment> segs, double spacing) {
  while (!segs.empty()) {
    // A sweep starts at the first segment not yet taken.
    auto sweep = std::make_unique<EPath>();
    sweep->m_points = {CPoint(segs[0].startX, segs[0].startY), CPoint(segs[0].endX, segs[0].endY)};
    sweep->m_kinds = {kNodeMove, kNodeLine};
    segs[0].used = 1;
    CPoint end(segs[0].endX, segs[0].endY);
    double lineY = segs[0].startY;
    size_t i = 1;
    for (;;) {
      while (i < segs.size() && segs[i].startY == lineY) ++i;
      const CPoint connectorStart = end;
      long candidate = i < segs.size() ? static_cast<long>(i) : -1;
      double best = candidate >= 0 ? SCalcul::Distance(end.x, end.y, segs[i].startX, segs[i].startY) : 0;
      bool reversed = false;
      lineY += spacing;
      // False when the next row has no segment left; the sweep then ends instead of jumping over
      // the empty row.
      const bool nextLine = i < segs.size() && segs[i].startY == lineY;
      while (i < segs.size() && segs[i].startY == lineY) {
        const double toStart = SCalcul::Distance(end.x, end.y, segs[i].startX, segs[i].startY);
        if (toStart < best) {
          best = toStart;
          candidate = static_cast<long>(i);
          reversed = false;
        }
        // A segment may be entered from its far end, which makes the zigzag. From (100, 50), with
        // a next row from (0, 60) to (100, 60), the start is about 100.5 away and the end 10, so
        // the segment is run backwards.
        const double toEnd = SCalcul::Distance(end.x, end.y, segs[i].endX, segs[i].endY);
        if (toEnd < best) {
          best = toEnd;
          candidate = static_cast<long>(i);
          reversed = true;
        }
        ++i;
      }
      if (candidate < 0 || !nextLine) break;
      CSegment& s = segs[static_cast<size_t>(candidate)];
      const CPoint a = reversed ? CPoint(s.endX, s.endY) : CPoint(s.startX, s.startY);
      const CPoint f = reversed ? CPoint(s.startX, s.startY) : CPoint(s.endX, s.endY);
      CSegment link;
      link.startX = connectorStart.x;
      link.startY = connectorStart.y;
      link.endX = a.x;
      link.endY = a.y;
      // A refused segment is not marked as used, so a later sweep can still take it.
      if (!IsConnectorClear(boundary, link, spacing)) break;
      sweep->m_points.push_back(a);
      sweep->m_points.push_back(f);
      sweep->m_kinds.push_back(kNodeLine);
      sweep->m_kinds.push_back(kNodeLine);
      s.used = 1;
      end = f;
      lineY = s.startY;
      if (i >= segs.size()) break;
    }
    sweep->RecalcBounds(1);
    doc.AddElement(sweep.release(), false);
    // The first segment is marked in each pass, so the list shrinks every time and the outer loop
    // ends.
    segs.erase(std::remove_if(segs.begin(), segs.end(), [](const CSegment& s) { return s.used != 0; }), segs.end());
  }
  return 1;
}

int EngraveFillOriginalPath(SDoc& doc, int outside, int radius, int join) {
  std::vector<ElemPos> positions;
  Outlines boundary = CollectBoundary(doc, &positions);
  // Leaves before the undo step is saved, so a selection without outlines adds no step.
  if (boundary.empty()) return 0;
  const CRect selection = Normalised(doc.GetSelectionBounds(false, 0, false));
  doc.SaveSelectionForUndo(false, kUndoEngrave, true);
  // The radius serves as row spacing and as gap, so the lines stop one radius short of the
  // outlines where there is room.
  const std::vector<CSegment> segments = HatchSegments(Raw(boundary), selection, radius, radius, outside, false);
  if (join) return JoinSweeps(doc, Raw(boundary), segments, radius);
  const ElemPos first = positions.front();
  for (const CSegment& s : segments) {
    // Drops pieces shorter than 10 units, including those without length that InsertCrossingGaps
    // makes between close crossings.
    if (std::abs(s.endX - s.startX) < 10) continue;
    EPath* p = TwoPoints(s);
    p->SetPenColor(outside ? kOutsideColour : kInsideColour, 0);
    p->Select(1);
    doc.InsertElementBefore(first, p, false);
  }
  return 1;
}

namespace {

// The closed outlines of one element: the contours of a path (a compound
// path split into its contours), the flattened outline of a circle or
// ellipse, the character outlines of a text, the parts of a group.
void CutOutlines(SElem* e, CDC* dc, Outlines& out) {
  SElemList parts;
  // A group is taken apart recursively, so groups inside groups are reached too.
  if (e->CollectWeldParts(parts)) {
    for (SElem* p : parts) CutOutlines(p, dc, out);
    return;
  }
  std::vector<EPath*> flats;
  if (e->IsTextLine()) {
    e->AppendWeldOutlines(dc, flats);
  } else if (EPath* flat = e->CloneTransformed(0, 100)) {
    if (e->IsPath()) flat->RemoveShortSteps(25);
    // More than one move means several contours. They are split so that each can be tested for
    // closure, and later for being a hole, by itself.
    if (std::count(flat->m_kinds.begin(), flat->m_kinds.end(), static_cast<int>(kNodeMove)) > 1) {
      EPathList pieces;
      flat->SplitContours(pieces);
      delete flat;
      flats.assign(pieces.begin(), pieces.end());
    } else {
      flats.push_back(flat);
    }
  }
  for (EPath* f : flats) {
    // Takes ownership at once, so the outlines skipped below are freed.
    std::unique_ptr<EPath> owned(f);
    if (owned->m_points.size() < 3) continue;
    // Ends closer than 20 units meet: the outline is closed.
    if (!owned->m_closed && SCalcul::Distance(owned->m_points.front().x, owned->m_points.front().y,
                                              owned->m_points.back().x, owned->m_points.back().y) >= 20)
      continue;
    // The last point is moved onto the first rather than a point being added: ends at (0, 0) and
    // (12, 5), 13 units apart, both become (0, 0).
    owned->m_points.back() = owned->m_points.front();
    owned->m_closed = 1;
    owned->RecalcBounds(1);
    out.push_back(std::move(owned));
  }
}

SElem* Styled(EPath* p, double depth, int passes, COLORREF colour) {
  p->SetEngraveDepth({depth, passes});
  p->SetPenColor(colour, 0);
  p->SetBrushStyle(1, 0);  // hollow: a tool path is a line to cut
  p->Select(1);
  p->RecalcBounds(1);
  return p;
}

}  // namespace

// Appends the offset contours to work and returns how many were added; the source elements stay as
// they are. The width is the full cut, so contours run half of it from their outline. If bounds is
// given it is enlarged, not reset, so it must hold a valid box beforehand.
int ConvertForCutting(SDoc& doc, double width, CRect* bounds, bool outsideSide, bool insideSide, CDC* dc,
                      COLORREF colour, std::vector<CutContour>& work) {
  if (width < 0.001) return 0;
  Outlines outlines;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected() || e->IsTemplate() || e->IsDimensionLines()) continue;
    CutOutlines(e, dc, outlines);
  }
  std::vector<EPath*> all = Raw(outlines);
  const std::size_t before = work.size();
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    // An outline inside an odd number of the others bounds a hole: its
    // sides swap, so that the material between it and its outline keeps the
    // same distance from both.
    const bool hole = all.size() > 1 && !all[static_cast<std::size_t>(i)]->IsOuterContour(all, i);
    // For a ring cut on the outside, the outer outline gets a contour around it and the inner one
    // a contour within the hole, both in the waste.
    const bool out = hole ? insideSide : outsideSide;
    const bool in = hole ? outsideSide : insideSide;
    EPathArray results;
    BuildPathContours(*all[static_cast<std::size_t>(i)], width / 2, out, in, ContourOptions{}, results);
    for (auto& r : results) {
      r->SetPenColor(colour, 0);
      r->RecalcBounds(1);
      if (bounds) bounds->UnionRect(*bounds, BoundsOf(r.get()));
      work.push_back({std::move(r), hole});
    }
  }
  return static_cast<int>(work.size() - before);
}

int EngraveFill(SDoc& doc, int outside, int tool, int cleanUp, int fillStyle, double depth, int passes,
                COLORREF colour, const EngraveFillHooks& hooks) {
  // Selected texts become paths first, in steps of their own; everything the
  // fill makes then joins one step, which undoes the fill as a whole.
  if (hooks.convertTexts) hooks.convertTexts();
  const bool hatched = fillStyle == kFillSweep || fillStyle == kFillLine;
  doc.SaveAllForUndo(false, hatched ? kUndoEngrave : kUndoErase, true);
  const COLORREF blue = RGB(0, 0, 255);
  CRect area = Normalised(doc.GetSelectionBounds(true, 0, true));
  std::vector<CutContour> work;
  ConvertForCutting(doc, 2.0 * tool, &area, outside != 0, outside == 0, hooks.dc, blue, work);
  std::vector<CutContour> cleanUps;
  // The contours at normal distance are set aside for the clean-up, and the fill is built from
  // wider ones. With tool 100 and cleanUp 40 the clean-up runs 100 from the outline and the fill
  // contours 120, which leaves 20 for the last cut.
  if (cleanUp > 0) {
    cleanUps = std::move(work);
    work.clear();
    ConvertForCutting(doc, cleanUp + 2.0 * tool, &area, outside != 0, outside == 0, hooks.dc, blue, work);
  }
  doc.DeselectList(doc.m_elements);
  EPathArray holes, outers;
  for (CutContour& c : work) {
    c.path->Select(1);
    c.path->SetEngraveDepth({depth, passes});
    c.path->SetPenColor(colour, 0);
    (c.hole ? holes : outers).push_back(std::move(c.path));
  }
  work.clear();
  // The holes are taken out of every contour they meet.
  EPathArray pieces;
  for (auto& o : outers) fonts::SubtractExclusions(holes, o.get(), pieces, 0);
  for (auto& p : pieces) {
    p->m_erased = 0;
    p->m_engravePasses = passes;
  }
  // Called after the fill has been added, so the clean-up contours follow it in the document.
  auto addCleanUps = [&] {
    for (const CutContour& c : cleanUps)
      doc.AddElement(Styled(static_cast<EPath*>(c.path->Clone()), depth, passes, colour), false);
  };
  if (fillStyle == kFillIsland) {
    for (auto* set : {&holes, &pieces})
      for (auto& p : *set) {
        p->SetPenColor(colour, 0);
        // Clones go into the document because EngravePocket still needs the holes and pieces as
        // its boundaries.
        doc.AddElement(Styled(static_cast<EPath*>(p->Clone()), depth, passes, colour), false);
      }
    // Rings inside the pieces, twice the tool apart, kept clear of the holes.
    const std::size_t before = doc.m_elements.size();
    fonts::EngravePocket(doc, hooks.progress, pieces, holes, 2.0 * tool, SEngraveDepth{depth, passes}, colour);
    // The elements past the old count are those EngravePocket appended; they are made hollow like
    // the contours.
    for (auto it = std::next(doc.m_elements.begin(), static_cast<std::ptrdiff_t>(before)); it != doc.m_elements.end();
         ++it)
      (*it)->SetBrushStyle(1, 0);
    addCleanUps();
    return 1;
  }
  // Styled selects each contour added next, so CollectBoundary finds these contours and not the
  // original drawing. Other fill styles end with the contours and clean-ups alone.
  doc.ClearSelection();
  for (auto* set : {&holes, &pieces})
    for (auto& p : *set) doc.AddElement(Styled(static_cast<EPath*>(p->Clone()), depth, passes, colour), false);
  if (fillStyle == kFillSweep || fillStyle == kFillLine) {
    Outlines boundary = CollectBoundary(doc, nullptr);
    if (boundary.empty()) return 0;
    const CRect selection = Normalised(doc.GetSelectionBounds(false, 0, false));
    // The rows are cut against slightly shifted polygons here, and stop one tool short of the
    // contours already added.
    const std::vector<CSegment> segments = HatchSegments(Raw(boundary), selection, tool, tool, outside, true);
    if (fillStyle == kFillSweep) {
      JoinSweeps(doc, Raw(boundary), segments, tool);
    } else {
      for (const CSegment& s : segments) {
        if (std::abs(s.endX - s.startX) < 10) continue;
        EPath* p = TwoPoints(s);
        doc.AddElement(Styled(p, depth, passes, outside ? kOutsideColour : kInsideColour), false);
      }
    }
  }
  addCleanUps();
  return 1;
}

}  // namespace cutting
