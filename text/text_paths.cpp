// Conversion of text to outline paths, the contours' direction and colours
// by nesting, the text's cut output and the outline-group builders.
#include <algorithm>
#include <cmath>
#include <memory>

#include "cutting/engine/cut_settings.h"
#include "cutting/engine/ndecoupe.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/gdi.h"
#include "text/text_line.h"
#include "text/text_paths.h"

namespace {

// The caller owns the result. Kinds and points are emptied so that appending starts from nothing,
// whatever a new EPath holds.
EPath* NewEmptyPath() {
  auto* p = new EPath;
  p->m_kinds.clear();
  p->m_points.clear();
  return p;
}

// A contour flattened once for the inside test and the direction.
struct FlatContour {
  std::vector<CPoint> points;
  // Filled as (l, b, r, t) with y up, so top holds the smallest y and bottom the largest;
  // ContainsPerturbed relies on this.
  CRect box{0, 0, 0, 0};
  double area2 = 0.0;  // twice the signed area; > 0 counter-clockwise (y up)
};

// Cubic pieces are cut into as many chords as keep them within about one
// document unit of the curve (Wang's bound on the second differences);
// other nodes flatten as the path does.
void FlattenForInsideTest(const EPath& contour, std::vector<CPoint>& out) {
  const std::vector<CPoint>& P = contour.m_points;
  int idx = 0;
  for (int kind : contour.m_kinds) {
    // A cubic needs the point before it as its start. Without that point, or with fewer than three
    // of its own left, it takes the general branch.
    if (kind == kNodeBezier && idx >= 1 && idx + 3 <= static_cast<int>(P.size())) {
      const CPoint p0 = P[static_cast<std::size_t>(idx - 1)], p1 = P[static_cast<std::size_t>(idx)],
                   p2 = P[static_cast<std::size_t>(idx + 1)], p3 = P[static_cast<std::size_t>(idx + 2)];
      const double d1 = std::hypot(p0.x - 2.0 * p1.x + p2.x, p0.y - 2.0 * p1.y + p2.y);
      const double d2 = std::hypot(p1.x - 2.0 * p2.x + p3.x, p1.y - 2.0 * p2.y + p3.y);
      // A second difference of 1200 gives sqrt(0.75 * 1200) = 30 chords. A straight, evenly spaced
      // cubic gives 0, which is raised to 1, so just its end point is added. The limit of 64
      // bounds the work, and very large curves may then stray further than one unit.
      const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * std::max(d1, d2)))), 1, 64);
      // Starts at 1 because the previous node has already supplied the start point; the end point
      // is added afterwards without rounding.
      for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(k) / n, u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.emplace_back(static_cast<int>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
                         static_cast<int>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y)));
      }
      out.push_back(p3);
      idx += 3;
    } else {
      contour.FlattenNode(kind, idx, out, 1.0);
    }
  }
}

FlatContour Flatten(const EPath& contour) {
  FlatContour f;
  FlattenForInsideTest(contour, f.points);
  // An empty contour keeps a zero box and a zero area, so it contains nothing and gets its
  // direction through SetDirection.
  if (f.points.empty()) return f;
  int l = f.points[0].x, r = l, b = f.points[0].y, t = b;
  // j trails i and starts at the last point, so the edge that closes the contour is counted as
  // well.
  for (std::size_t i = 0, j = f.points.size() - 1; i < f.points.size(); j = i++) {
    const CPoint& p = f.points[i];
    const CPoint& q = f.points[j];
    l = std::min(l, p.x);
    r = std::max(r, p.x);
    b = std::min(b, p.y);
    t = std::max(t, p.y);
    // The cross products add up to twice the area. The square (0,0), (10,0), (10,10), (0,10) gives
    // 0 + 0 + 100 + 100 = 200, positive because it runs counter-clockwise. Doubles keep large
    // coordinates from overflowing an int.
    f.area2 += static_cast<double>(q.x) * p.y - static_cast<double>(p.x) * q.y;
  }
  f.box = CRect(l, b, r, t);
  return f;
}

// The inside test of the engine's working outline: the contour flattened,
// every vertex j of N moved by 0.001 (N + 4) - 0.001 j on both axes, then
// an odd number of crossings of a horizontal ray.
bool ContainsPerturbed(const FlatContour& contour, double x, double y) {
  const std::vector<CPoint>& flat = contour.points;
  const std::size_t N = flat.size();
  if (N == 0) return false;
  // The perturbation is below 0.001 (N + 4); outside the box widened by
  // that, no crossing can count.
  const double slack = 0.001 * static_cast<double>(N + 4) + 1.0;
  // There is no test on the left side: the ray runs to the right, so a point left of the box
  // crosses the contour an even number of times and comes out as outside anyway.
  if (x > contour.box.right + slack || y < contour.box.top - slack || y > contour.box.bottom + slack) return false;
  // With N = 4, vertex 0 moves by 0.008 and vertex 3 by 0.005. Coordinates are whole numbers, so
  // for contours of fewer than 996 points no moved vertex is level with a whole-number test point,
  // and the ray never runs exactly through a corner.
  auto vx = [&](std::size_t j) { return flat[j].x + 0.001 * static_cast<double>(N + 4) - 0.001 * static_cast<double>(j); };
  auto vy = [&](std::size_t j) { return flat[j].y + 0.001 * static_cast<double>(N + 4) - 0.001 * static_cast<double>(j); };
  bool inside = false;
  for (std::size_t i = 0, j = N - 1; i < N; j = i++) {
    const double yi = vy(i), yj = vy(j);
    // Counts an edge if its ends lie on different sides of the ray. A horizontal edge never does,
    // which also keeps yi - yj below from being zero.
    if ((yi > y) != (yj > y)) {
      const double xj = vx(j);
      const double xc = xj + (y - yj) * (vx(i) - xj) / (yi - yj);
      if (x < xc) inside = !inside;
    }
  }
  return inside;
}

// Quadratic nodes raised to the cubic curves they are (control points at
// two thirds towards the quadratic's control point): the cut engine flattens
// a quadratic more coarsely than a cubic, and a text cut directly must trace
// the same curves as its converted paths.
void RaiseQuadratics(EPath& path) {
  std::vector<int> kinds;
  std::vector<CPoint> points;
  kinds.reserve(path.m_kinds.size());
  // Raising a quadratic replaces two points by three, so one extra point for each node is enough
  // room.
  points.reserve(path.m_points.size() + path.m_kinds.size());
  std::size_t idx = 0;
  const std::vector<CPoint>& P = path.m_points;
  for (int kind : path.m_kinds) {
    const auto n = static_cast<std::size_t>(NodePointCount(kind));
    // A node that lacks points ends the copy; it and whatever follows are dropped.
    if (idx + n > P.size()) break;
    if (kind == kNodeQuadratic && !points.empty()) {
      // The start is the last point already written, the end of the previous node. A quadratic
      // with no point before it has no start and is copied unchanged.
      const CPoint p0 = points.back(), c = P[idx], p2 = P[idx + 1];
      // With start 0, control 30 and end 60 the new control points are 20 and 40. The second call
      // begins from the end point, so both lie two thirds of the way to the old control point.
      auto third = [](int a, int b) { return static_cast<int>(std::lround(a + 2.0 * (b - a) / 3.0)); };
      kinds.push_back(kNodeBezier);
      points.emplace_back(third(p0.x, c.x), third(p0.y, c.y));
      points.emplace_back(third(p2.x, c.x), third(p2.y, c.y));
      points.push_back(p2);
    } else {
      kinds.push_back(kind);
      points.insert(points.end(), P.begin() + static_cast<std::ptrdiff_t>(idx),
                    P.begin() + static_cast<std::ptrdiff_t>(idx + n));
    }
    idx += n;
  }
  path.m_kinds = std::move(kinds);
  path.m_points = std::move(points);
}

}  // namespace

// ---------------------------------------------------------------- placement

Matrice ETextLine::CharPlacement(const CCaractere& ch) const {
  // A TrueType letter's matrix is the whole placement. Other glyphs are drawn about the origin
  // (kVlmOriginX, kVlmOriginY) in units of m_vlmDivisor, so both must be taken out along with the
  // letter's matrix.
  if (ch.trueType) return ch.transform;
  Matrice shift, scale;
  shift.SetTranslation(-kVlmOriginX, -kVlmOriginY);
  scale.SetScale(1.0 / m_vlmDivisor, 1.0 / m_vlmDivisor);
  return ComposeMatrices(ch.transform, ComposeMatrices(scale, shift));
}

// Applies the letter's matrix alone, without the origin and divisor that CharPlacement adds for
// other glyphs. x and y are passed by value, so out may be the very point they were read from, as
// SendToCutterOn does. Fractions are dropped towards zero.
void ETextLine::ApplyCharTransform(CPoint& out, double x, double y, const CCaractere& ch) const {
  const Matrice& m = ch.transform;
  out = CPoint(static_cast<int>(m.m00 * x + m.m01 * y + m.m02), static_cast<int>(m.m10 * x + m.m11 * y + m.m12));
}

// Moves a path from glyph to document coordinates in place. A second call would place it twice, so
// callers work on a clone or discard the original afterwards.
void ETextLine::PlacePathNodes(EPath& path, const CCaractere& ch) const {
  std::size_t idx = 0;
  auto place = [&](std::size_t i) {
    // An index past the end is ignored, so a path cut short in its last node does no harm.
    if (i < path.m_points.size()) path.m_points[i] = GlyphToDoc(path.m_points[i].x, path.m_points[i].y, ch);
  };
  for (int kind : path.m_kinds) {
    switch (kind) {
      case kNodeMove:
      case kNodeLine:
        place(idx);
        break;
      case kNodeBezier:
        place(idx);
        place(idx + 1);
        place(idx + 2);
        break;
      case kNodeArc:
        // Of an arc's three points the first and last are placed; the middle one keeps its stored
        // value.
        place(idx);
        place(idx + 2);
        break;
      case kNodeQuadratic:
        place(idx);
        place(idx + 1);
        break;
      default:
        break;
    }
    // The step comes from the node's kind and not from the case above, so kinds that place nothing
    // still keep idx in line with the points.
    idx += static_cast<std::size_t>(NodePointCount(kind));
  }
}

// ---------------------------------------------------------------- contours

void ETextLine::BuildOutlinePaths(const std::vector<CPoint>& points, const std::vector<int>& kinds,
                                  std::vector<EPath*>& paths, const CCaractere& ch, BOOL orient) {
  // A contour needs a start and at least one drawn node; with less, paths is left untouched.
  if (kinds.size() < 2 || points.size() < 2) return;
  std::vector<EPath*> kept;
  std::unique_ptr<EPath> current(NewEmptyPath());
  const int elementPenStyle = GetPenStyle();
  // Ends the current contour and starts an empty one. The contour must have points, which the
  // callers ensure by asking for more than one node.
  auto finish = [&](double D) {
    current->RecalcBounds(0);
    // The qualified call runs the base class version and bypasses any override in EPath.
    current->EShape::SetPenStyle(elementPenStyle, 0);
    CPoint& first = current->m_points.front();
    const CPoint last = current->m_points.back();
    // With D = 20, a start at (0,0) and an end at (12,5) are 13 apart: the start moves to (12,5)
    // and the contour counts as closed. At a distance of D or more it stays open.
    if (SCalcul::Distance(first.x, first.y, last.x, last.y) < D) {
      first = last;
      current->m_closed = 1;
    } else {
      current->m_closed = 0;
    }
    kept.push_back(current.release());
    current.reset(NewEmptyPath());
  };
  std::size_t cursor = 0;
  const std::size_t n = points.size();
  for (int kind : kinds) {
    switch (kind) {
      case kNodeMove:
        // A move that was followed by no drawn node is discarded, so stray moves leave no
        // one-point contours.
        if (current->m_kinds.size() > 1) finish(20);
        current->m_kinds.clear();
        current->m_points.clear();
        if (cursor < n) {
          current->m_kinds.push_back(kNodeMove);
          current->m_points.push_back(points[cursor]);
        }
        cursor += 1;
        break;
      case kNodeLine:
        // Nodes before the first move have no start and are dropped, but the cursor still passes
        // over their points so that later nodes read the right ones.
        if (cursor < n && !current->m_kinds.empty()) {
          current->m_kinds.push_back(kNodeLine);
          current->m_points.push_back(points[cursor]);
        }
        cursor += 1;
        break;
      case kNodeBezier:
      case kNodeArc:
        if (cursor + 3 <= n && !current->m_kinds.empty()) {
          current->m_kinds.push_back(kind);
          for (std::size_t k = 0; k < 3; ++k) current->m_points.push_back(points[cursor + k]);
        }
        cursor += 3;
        break;
      case kNodeQuadratic:
        if (cursor >= 1 && cursor + 2 <= n && !current->m_kinds.empty()) {
          const CPoint P0 = points[cursor - 1], P1 = points[cursor], P2 = points[cursor + 1];
          CPoint c1 = P1, c2 = P1;
          // The negative length draws the control point back from P1 by a third of its distance to
          // the end point, the same two-thirds rule as in RaiseQuadratics.
          SCalcul::ExtendSegment(P0.x, P0.y, &c1, -SCalcul::Distance(P0.x, P0.y, P1.x, P1.y) / 3.0);
          SCalcul::ExtendSegment(P2.x, P2.y, &c2, -SCalcul::Distance(P2.x, P2.y, P1.x, P1.y) / 3.0);
          current->m_kinds.push_back(kNodeBezier);
          current->m_points.push_back(c1);
          current->m_points.push_back(c2);
          current->m_points.push_back(P2);
        }
        cursor += 2;
        break;
      default:
        break;
    }
  }
  // No move follows the last contour, so it is ended here, with ends allowed to lie nearly 60
  // apart instead of 20.
  if (current->m_kinds.size() > 1) finish(60);
  // Runs when the letter's contours are complete, because each one's nesting depends on the
  // others.
  if (orient) OrientContours(kept, ch);
  // Contours are appended, so several letters can share one vector; the caller then owns them.
  paths.insert(paths.end(), kept.begin(), kept.end());
}

void ETextLine::OrientContours(std::vector<EPath*>& paths, const CCaractere& ch) {
  const std::size_t count = paths.size();
  std::vector<FlatContour> flat;
  flat.reserve(count);
  for (const EPath* p : paths) flat.push_back(Flatten(*p));
  // A single contour, or one without points, counts as outer.
  std::vector<bool> outer(count, true);
  if (count > 1) {
    for (std::size_t s = 0; s < count; ++s) {
      if (paths[s]->m_points.empty()) continue;
      // The first point stands for the whole contour, which holds as long as contours do not cross
      // each other.
      const CPoint p = paths[s]->m_points.front();
      int nesting = 0;
      for (std::size_t t = 0; t < count; ++t)
        if (t != s && ContainsPerturbed(flat[t], p.x, p.y)) ++nesting;
      // In a ring with a dot inside its hole, the ring has nesting 0, the hole 1 and the dot 2, so
      // the dot is an outer contour again.
      outer[s] = nesting % 2 == 0;
    }
  }
  for (std::size_t s = 0; s < count; ++s) {
    EPath* p = paths[s];
    p->SetPenColor(ch.penColor, 0);
    p->SetPenStyle(ch.penStyle, 0);
    // Holes are filled with white, while the pen is the letter's for both sorts.
    p->SetBrushColor(outer[s] ? ch.fillColor : RGB(255, 255, 255), 0);
    // Outer contours run clockwise (direction 1), holes counter-clockwise;
    // a closed contour's turn is the sign of its area, taken from the
    // flattening already made.
    const int direction = outer[s] ? 1 : 0;
    if (p->m_closed && flat[s].area2 != 0.0) {
      // Reverses when the turn is the wrong one: an outer contour with positive area, or a hole
      // with negative area.
      if ((direction == 1) == (flat[s].area2 > 0.0)) p->Reverse();
      p->m_orientation = direction;
      p->m_wantedOrientation = direction;
    } else {
      // An open contour or one without area has no usable sign here, so the path works out its own
      // direction.
      p->SetDirection(direction);
    }
  }
}

// ---------------------------------------------------------------- whole text and characters

void ETextLine::ConvertToPaths(ElemView* view, CDC* dc, std::vector<EPath*>& paths, BOOL placed,
                               BOOL clearOutlines, int tag) {
  // Fills paths in a fixed order: the underlines, then the stored outlines of the letters, then
  // the contours read from the glyphs. The caller owns everything added.
  DrawUnderlines(CRect(0, 0, 0, 0), dc, view, 0, FALSE, TRUE, &paths);
  const BOOL selected = IsSelected();
  for (int i = 0; i < GetCount(); ++i) {
    const CCaractere& copy = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(copy)) continue;
    for (int k = 0; k < copy.outlinePaths.GetSize(); ++k) {
      auto* p = static_cast<EPath*>(copy.outlinePaths[k].Clone());
      PlacePathNodes(*p, copy);
      // Whether a path is closed is decided anew from its end points once they are placed.
      p->m_closed = p->EndsMeet();
      p->RecalcBounds(0);
      p->Select(selected);
      p->m_classIndices[1] = tag;
      if (p->m_kinds.size() > 1)
        paths.push_back(p);
      else
        delete p;
    }
  }
  std::vector<CPoint> points;
  std::vector<int> kinds;
  bool cleared = false;
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& stored = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(stored)) continue;
    if (clearOutlines) {
      // The letters let go of their outlines, handed out above; the boxes
      // are measured again once, for the whole text, when all are gone.
      if (!stored.outlinePaths.IsEmpty()) {
        for (int k = 0; k < stored.outlinePaths.GetSize(); ++k) {
          stored.outlinePaths[k].m_kinds.clear();
          stored.outlinePaths[k].m_points.clear();
        }
        stored.outlinePaths.RemoveAll();
        cleared = true;
      }
      // When the outlines are cleared, the glyphs are not read at all: the caller gets the
      // underlines and stored outlines alone.
      continue;
    }
    // A copy of the character without its outlines, which the glyph reading
    // does not use: they are lent out while the copy is made.
    PathArray preview = std::move(stored.previewPaths), outlines = std::move(stored.outlinePaths);
    CCaractere copy = stored;
    // Both arrays go back before the glyph is read, so the stored letter is complete again for
    // anything the reading touches.
    stored.previewPaths = std::move(preview);
    stored.outlinePaths = std::move(outlines);
    points.clear();
    kinds.clear();
    GetGlyphPoints(points, kinds, &copy, dc, placed);
    BuildOutlinePaths(points, kinds, paths, copy, TRUE);
  }
  if (cleared) RecalcBounds(0);
}

void ETextLine::AppendWeldOutlines(CDC* dc, std::vector<EPath*>& outlines) {
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& ch = Char(i);
    if (!IsDrawableChar(ch)) continue;
    std::vector<EPath*> paths;
    // Mode 0 gives stored outlines and glyph contours together. The caller owns the paths added
    // here and the underline bars that follow them.
    CharToPaths(dc, paths, TRUE, ch, 0, TRUE);
    outlines.insert(outlines.end(), paths.begin(), paths.end());
  }
  AppendUnderlinePaths(dc, outlines);
}

void ETextLine::AppendUnderlinePaths(CDC* dc, std::vector<EPath*>& paths) {
  // The bars are as long as the letters' advances, which a TrueType letter
  // is measured for on a context.
  CDC* measure = dc ? dc : ScreenMeasureDC();
  DrawUnderlines(CRect(0, 0, 0, 0), measure, nullptr, 0, FALSE, TRUE, &paths);
  ReleaseFont(measure);
}

int ETextLine::CharToPaths(CDC* dc, std::vector<EPath*>& paths, BOOL placed, CCaractere& ch, int mode,
                           BOOL orient) {
  // Mode 0 gives the stored outlines and the glyph's contours, mode 1 the glyph alone. Mode 5
  // takes stored outlines if contourDist1 is positive and mode 4 if it is negative, and both turn
  // to the glyph when r stays 0. Added paths belong to the caller.
  if (!IsDrawableChar(ch)) return 0;
  int r = 0;
  if (mode != 1) {
    // This looks at the text's first letter and not at ch: once that letter has outlines, modes 4
    // and 5 no longer fall back to the glyph for any letter, even one that adds nothing itself.
    r = (GetCount() > 0 && !Char(0).outlinePaths.IsEmpty()) ? 1 : 0;
    const BOOL selected = IsSelected();
    for (int k = 0; k < ch.outlinePaths.GetSize(); ++k) {
      auto* p = static_cast<EPath*>(ch.outlinePaths[k].Clone());
      PlacePathNodes(*p, ch);
      p->m_closed = p->EndsMeet();
      p->RecalcBounds(0);
      p->Select(selected);
      // A contourDist1 of -30 passes in mode 4 but not in mode 5; zero passes in neither.
      const bool take = mode == 0 || (mode == 5 && ch.contourDist1 > 0) || (mode == 4 && ch.contourDist1 < 0);
      if (take && !p->m_kinds.empty()) {
        paths.push_back(p);
        r = 1;
      } else {
        delete p;
      }
    }
  }
  if (mode == 0 || mode == 1 || ((mode == 4 || mode == 5) && r == 0)) {
    std::vector<CPoint> points;
    std::vector<int> kinds;
    GetGlyphPoints(points, kinds, &ch, dc, placed);
    BuildOutlinePaths(points, kinds, paths, ch, orient);
  }
  return r;
}

// ---------------------------------------------------------------- cut output

void ETextLine::SendToCutter(CCutInfo* info, int /*pass*/, int /*flags*/, NDecoupe* job) {
  SendToCutterOn(ScreenMeasureDC(), job, info);
}

void ETextLine::SendToCutterOn(CDC* dc, NDecoupe* job, CCutInfo* info) {
  if (!job) return;
  // -1 stands for no colour filter and also applies when there is no cut information.
  const int filter = (info && !info->m_allColours) ? info->m_colour : -1;
  for (int i = 0; i < GetCount(); ++i) {
    // The glyph paths are built into this copy, so the stored letter's preview is left alone.
    CCaractere c = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(c)) continue;
    if (filter == -1 || static_cast<COLORREF>(filter) == c.penColor) {
      if (c.trueType) {
        // The outline is read with the letter's font selected in the context, so this comes first;
        // the release below has the same condition.
        SelectMetricsFont(dc, c, FALSE);
        BuildTrueTypeOutline(dc, c);
      } else {
        BuildVlmGlyphPaths(&c);
      }
      for (int k = 0; k < c.previewPaths.GetSize(); ++k) {
        std::unique_ptr<EPath> copy(static_cast<EPath*>(c.previewPaths[k].Clone()));
        for (CPoint& p : copy->m_points) ApplyCharTransform(p, p.x, p.y, c);
        // Done after placing, so the new control points are rounded in document units and not in
        // the glyph's own.
        RaiseQuadratics(*copy);
        copy->RecalcBounds(0);
        CutPathOrEngrave(*copy, job, info);
      }
      if (c.trueType) ReleaseFont(dc);
    }
    // Stands outside the colour test because stored outlines have pen colours of their own, which
    // CutCharOutlines compares with the filter.
    CutCharOutlines(c, job, info);
  }
  // The underlines the screen shows are cut with the letters, each in the
  // colour of the letter that ends it.
  std::vector<EPath*> underlines;
  AppendUnderlinePaths(dc, underlines);
  for (EPath* bar : underlines) {
    // Ownership is taken before the colour test, so a bar that is passed over is freed too.
    std::unique_ptr<EPath> owned(bar);
    if (filter != -1 && bar->GetPenColor() != static_cast<COLORREF>(filter)) continue;
    bar->RecalcBounds(0);
    CutPathOrEngrave(*bar, job, info);
  }
  m_redrawAll = 0;
  SetBounds(GetCharsBounds(0, FALSE, FALSE));
}

void ETextLine::CutPathOrEngrave(EPath& path, NDecoupe* job, CCutInfo* info) {
  if (!(info && info->m_engraving)) {
    job->CutPath(&path);
    return;
  }
  // Here the job's passes and depth replace the text's own, and the text keeps them afterwards.
  if (info->m_noDepthObject) {
    m_engravePasses = info->m_passes;
    m_engraveDepth = info->m_depth;
  }
  const int passes = m_engravePasses;
  // Three passes to a depth of 1.5 cut at 0.5, 1.0 and 1.5. With fewer than one pass the step is 0
  // and the loop cuts nothing.
  const double step = passes >= 1 ? m_engraveDepth / passes : 0.0;
  for (int k = 1; k <= passes; ++k) {
    // Each pass cuts a fresh copy: the cut job keeps the geometry it cut.
    std::unique_ptr<EPath> passCopy(static_cast<EPath*>(path.Clone()));
    // The member climbs with the passes and is back at the full depth after the last one, so the
    // next path of the text divides the same value again.
    m_engraveDepth = k * step;
    passCopy->m_engraveDepth = k * step;
    job->CutPath(passCopy.get());
  }
}

void ETextLine::CutCharOutlines(CCaractere& ch, NDecoupe* job, CCutInfo* info) {
  if (!job) return;
  const int filter = (info && !info->m_allColours) ? info->m_colour : -1;
  for (int k = 0; k < ch.outlinePaths.GetSize(); ++k) {
    EPath& p = ch.outlinePaths[k];
    if (filter != -1 && p.GetPenColor() != static_cast<COLORREF>(filter)) continue;
    // The clone is placed and the stored outline stays in glyph coordinates; placing the original
    // would shift it further with each cut.
    std::unique_ptr<EPath> copy(static_cast<EPath*>(p.Clone()));
    PlacePathNodes(*copy, ch);
    copy->RecalcBounds(0);
    job->CutPath(copy.get());
  }
}

// ---------------------------------------------------------------- special pen

void ETextLine::SetParameters(SElemParameters parameters) {
  CDC* dc = ScreenMeasureDC();
  std::vector<EPath*> contours;
  std::vector<CPoint> points;
  std::vector<int> kinds;
  for (int i = 0; i < GetCount(); ++i) {
    // The member holds the letter being read and still holds the last one after the loop.
    m_current = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(m_current)) continue;
    points.clear();
    kinds.clear();
    GetGlyphPoints(points, kinds, &m_current, dc, TRUE);
    BuildOutlinePaths(points, kinds, contours, m_current, TRUE);
  }
  for (EPath* p : contours) {
    std::unique_ptr<EPath> copy(static_cast<EPath*>(p->Clone()));
    copy->SetParameters(parameters);
    delete p;
  }
}

void ETextLine::ScatterCircles(SDoc* doc, int length1, int length2, int count) {
  CDC* dc = ScreenMeasureDC();
  std::vector<EPath*> contours;
  std::vector<CPoint> points;
  std::vector<int> kinds;
  for (int i = 0; i < GetCount(); ++i) {
    m_current = m_chars[static_cast<std::size_t>(i)];
    if (!IsDrawableChar(m_current)) continue;
    points.clear();
    kinds.clear();
    GetGlyphPoints(points, kinds, &m_current, dc, TRUE);
    BuildOutlinePaths(points, kinds, contours, m_current, TRUE);
  }
  for (EPath* p : contours) {
    // Without an installed hook nothing is scattered and the contours are just freed. With one, it
    // works on a clone, so the contour can be deleted here in either case.
    if (TextPathHooks().scatterCircles) {
      std::unique_ptr<EPath> copy(static_cast<EPath*>(p->Clone()));
      TextPathHooks().scatterCircles(*copy, doc, length1, length2, count);
    }
    delete p;
  }
}

// ---------------------------------------------------------------- outline paths

void ETextLine::ClearCharOutlines() {
  for (int i = 0; i < GetCount(); ++i) ClearOutlinesOfChar(m_chars[static_cast<std::size_t>(i)]);
}

void ETextLine::PlaceCharOutlines(std::vector<EPath*>& paths) {
  for (int i = 0; i < GetCount(); ++i) {
    CCaractere& c = m_chars[static_cast<std::size_t>(i)];
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) {
      EPath& p = c.outlinePaths[k];
      // The stored outline itself is placed here, which is acceptable because the letter's
      // outlines are cleared after the loop. The caller gets clones that outlive them.
      PlacePathNodes(p, c);
      p.RecalcBounds(0);
      paths.push_back(static_cast<EPath*>(p.Clone()));
    }
    ClearOutlinesOfChar(c);
  }
}

// Appends clones, still in glyph coordinates, of the letter's outlines marked g. The result is the
// index of the last path in the vector, counting those it held before, or -1 if it is empty.
int ETextLine::GetCharOutlineGroup(int g, std::vector<EPath*>& paths, int index) {
  const CCaractere& c = Char(index);
  for (int k = 0; k < c.outlinePaths.GetSize(); ++k)
    if (c.outlinePaths[k].m_pathMark == g) paths.push_back(static_cast<EPath*>(c.outlinePaths[k].Clone()));
  return static_cast<int>(paths.size()) - 1;
}

void ETextLine::BuildCharPictures(std::vector<TextCharPicture>& pictures) {
  const int K = GetMaxOutlineGroup();
  // The highest group comes first, and within it the letters in text order: two groups on letters
  // A and B give A2, B2, A1, B1. Marks below 1 are not collected.
  for (int g = K; g >= 1; --g) {
    for (int i = 0; i < GetCount(); ++i) {
      std::vector<EPath*> gathered;
      GetCharOutlineGroup(g, gathered, i);
      if (gathered.empty()) continue;
      TextCharPicture picture;
      // The group's first outline sets the attributes for the whole picture.
      gathered.front()->GetAttributes(&picture.attributes);
      for (EPath* p : gathered) {
        // These are clones, so the letter's own outlines are not moved.
        PlacePathNodes(*p, Char(i));
        std::vector<CPoint> flat;
        p->FlattenAll(flat, nullptr, 1.0);
        std::vector<std::pair<double, double>> outline;
        for (const CPoint& q : flat) outline.emplace_back(q.x, q.y);
        picture.outlines.push_back(std::move(outline));
        delete p;
      }
      pictures.push_back(std::move(picture));
    }
  }
}

int ETextLine::GetCharPictureInfo(TextCharPicture& picture, int index) {
  const CCaractere& c = Char(index);
  picture.attributes.penColor = c.penColor;
  picture.attributes.penStyle = c.penStyle;
  picture.attributes.brushStyle = c.brushStyle;
  picture.attributes.penWidth = c.penWidth;
  picture.attributes.brushColor = c.fillColor;
  picture.attributes.brushHatch = c.brushHatch;
  return 1;
}

SElem* MakeTextPicture(std::vector<EPath*>& contours, const CCaractere& style) {
  // The hook decides how the picture is built. The caller frees the result and, as the callers
  // here do, still deletes its own contours.
  if (TextPathHooks().makePicture) return TextPathHooks().makePicture(contours, style);
  // Without the picture element the contours become one compound path.
  auto* compound = NewEmptyPath();
  for (EPath* p : contours) {
    // Nodes are copied one contour after another, and each contour's own move node keeps it
    // separate from the one before.
    compound->m_kinds.insert(compound->m_kinds.end(), p->m_kinds.begin(), p->m_kinds.end());
    compound->m_points.insert(compound->m_points.end(), p->m_points.begin(), p->m_points.end());
  }
  compound->SetBrushColor(style.fillColor, 0);
  compound->SetBrushStyle(style.brushStyle, 0);
  compound->SetPenColor(style.penColor, 0);
  compound->SetPenWidth(style.penWidth, 0);
  compound->SetPenStyle(style.penStyle, 0);
  compound->m_closed = 1;
  compound->RecalcBounds(0);
  return compound;
}

void ETextLine::BuildDistortionSources() {
  const int K = GetMaxOutlineGroup();
  // Groups are taken from the highest mark down, as in BuildCharPictures, which fixes the order of
  // the pieces.
  for (int g = K; g >= 1; --g) {
    for (int i = 0; i < GetCount(); ++i) {
      std::vector<EPath*> gathered;
      GetCharOutlineGroup(g, gathered, i);
      if (gathered.empty()) continue;
      for (EPath* p : gathered) {
        PlacePathNodes(*p, Char(i));
        p->RecalcBounds(0);
      }
      // A lone outline becomes a piece itself. Several are joined into one picture in the first
      // one's style, so that they are distorted as a unit.
      if (gathered.size() < 2) {
        m_distortionSources.push_back(gathered.front()->Clone());
      } else {
        CCaractere style;
        EPath* first = gathered.front();
        style.fillColor = first->GetBrushColor();
        style.brushStyle = first->GetBrushStyle();
        style.penColor = first->GetPenColor();
        style.penWidth = first->GetPenWidth();
        style.penStyle = first->GetPenStyle();
        std::unique_ptr<SElem> picture(MakeTextPicture(gathered, style));
        // The list keeps a clone; the picture and the gathered outlines are freed at the end of
        // each round.
        m_distortionSources.push_back(picture->Clone());
      }
      for (EPath* p : gathered) delete p;
    }
  }
}

TextPathHookSet& TextPathHooks() {
  // Built on the first call, so hooks can be installed during static initialisation as well. The
  // reference gives all callers the same set, and a hook set through it takes effect from the next
  // use.
  static TextPathHookSet hooks;
  return hooks;
}
