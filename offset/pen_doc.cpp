#include "offset/pen_doc.h"

#include <algorithm>
#include <cmath>

#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "offset/booleans.h"
#include "offset/contour.h"
#include "offset/edge_index.h"
#include "offset/weld_doc.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x, y;
};

Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec Mul(Vec a, double k) { return {a.x * k, a.y * k}; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
// The unit normal on the left of a direction (y up).
Vec LeftNormal(Vec d) {
  const double l = Length(d);
  return {-d.y / l, d.x / l};
}

// Where the lines a + s·u and b + t·v meet; false when they are parallel.
bool Meet(Vec a, Vec u, Vec b, Vec v, Vec* at) {
  const double c = Cross(u, v);
  if (std::fabs(c) < 1e-12) return false;
  const double s = Cross(Sub(b, a), v) / c;
  *at = Add(a, Mul(u, s));
  return true;
}

// Steps of an arc of the given radius and sweep, fine enough that no chord
// falls more than about two units inside the circle.
int ArcSteps(double radius, double sweep) {
  const double tol = std::min(2.0, radius / 4);
  const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tol / radius));
  const int n = static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 0.02)));
  return std::clamp(n, 1, 128);
}

// The points of an arc about c of radius r from angle a0 sweeping by
// sweep, its first point left out, its last included.
void ArcPoints(Vec c, double r, double a0, double sweep, std::vector<Vec>& out) {
  const int n = ArcSteps(r, sweep);
  for (int k = 1; k <= n; ++k) {
    const double a = a0 + sweep * k / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

// The left side of a polyline stroke at distance h, joins included, from the
// first segment's start to the last segment's end.
void LeftSide(const std::vector<Vec>& p, double h, int joinCode, double miterAllowance, std::vector<Vec>& out) {
  const int n = static_cast<int>(p.size());
  Vec prevN = LeftNormal(Sub(p[1], p[0]));
  out.push_back(Add(p[0], Mul(prevN, h)));
  for (int i = 1; i + 1 < n; ++i) {
    const Vec d0 = Sub(p[i], p[i - 1]), d1 = Sub(p[i + 1], p[i]);
    const Vec n1 = LeftNormal(d1);
    const Vec end0 = Add(p[i], Mul(prevN, h)), start1 = Add(p[i], Mul(n1, h));
    const double turn = Cross(d0, d1) / (Length(d0) * Length(d1));
    const double along = Dot(d0, d1) / (Length(d0) * Length(d1));
    if (std::fabs(turn) < 1e-9 && along > 0) {
      // Straight on: the sides meet.
      out.push_back(end0);
    } else if (turn > 0) {
      // The inside of a left turn: where the two shifted segments cross when
      // they do, else through the corner itself (the little loop this makes
      // runs the other way round and goes with the self-crossings).
      Vec at;
      bool inside = Meet(end0, d0, start1, d1, &at);
      if (inside) {
        const double s0 = Dot(Sub(at, Add(p[i - 1], Mul(prevN, h))), d0) / Dot(d0, d0);
        const double s1 = Dot(Sub(at, start1), d1) / Dot(d1, d1);
        inside = s0 >= 0 && s0 <= 1 && s1 >= 0 && s1 <= 1;
      }
      if (inside) {
        out.push_back(at);
      } else {
        out.push_back(end0);
        out.push_back(p[i]);
        out.push_back(start1);
      }
    } else {
      // The outside of the turn: the join.
      out.push_back(end0);
      if (joinCode == 2) {
        const double a0 = std::atan2(prevN.y, prevN.x);
        double sweep = std::atan2(n1.y, n1.x) - a0;
        while (sweep > 0) sweep -= 2 * kPi;
        while (sweep <= -2 * kPi) sweep += 2 * kPi;
        ArcPoints(p[i], h, a0, sweep, out);
        out.back() = start1;
      } else {
        Vec at;
        if (joinCode == 0 && Meet(end0, d0, start1, d1, &at) && Length(Sub(at, p[i])) <= h + miterAllowance)
          out.back() = at;
        out.push_back(start1);
      }
    }
    prevN = n1;
  }
  out.push_back(Add(p[n - 1], Mul(prevN, h)));
}

// The cap at the last point of a polyline, from its left side to its right.
void EndCap(const std::vector<Vec>& p, double h, int lineCap, std::vector<Vec>& out) {
  const Vec e = p.back();
  const Vec d = Sub(e, p[p.size() - 2]);
  const Vec nrm = LeftNormal(d);
  const Vec ahead = Mul(d, 1.0 / Length(d));
  if (lineCap == 512) return;  // flat: straight across
  if (lineCap == 256) {
    out.push_back(Add(Add(e, Mul(nrm, h)), Mul(ahead, h)));
    out.push_back(Add(Sub(e, Mul(nrm, h)), Mul(ahead, h)));
    return;
  }
  ArcPoints(e, h, std::atan2(nrm.y, nrm.x), -kPi, out);
  out.pop_back();  // the right side starts there
}

EPath* ClosedPolyline(const std::vector<CPoint>& pts) {
  auto* e = new EPath();
  for (CPoint q : pts) {
    if (!e->m_points.empty() && e->m_points.back() == q) continue;
    e->m_kinds.push_back(e->m_points.empty() ? kNodeMove : kNodeLine);
    e->m_points.push_back(q);
  }
  if (e->m_points.size() > 1 && e->m_points.back() != e->m_points.front()) {
    e->m_kinds.push_back(kNodeLine);
    e->m_points.push_back(e->m_points.front());
  }
  e->m_closed = 1;
  return e;
}

// Holes narrower than this (document units, half a millimetre) are crumbs
// where the outline folds over itself or where two round joins meet (the
// weld brings arcs back a little inside): they go.
constexpr int kSmallestHole = 200;

bool IsCrumb(EPath& hole) {
  CRect b;
  hole.GetBounds(&b, 0);
  b.NormalizeRect();
  return b.Width() <= kSmallestHole || b.Height() <= kSmallestHole;
}

// Whether a closed polyline (first point repeated at its end) touches or
// crosses itself anywhere but between neighbouring segments.
bool TouchesItself(const std::vector<CPoint>& p) {
  const int n = static_cast<int>(p.size()) - 1;
  if (n < 3) return false;
  std::vector<double> x0(n), y0(n), x1(n), y1(n);
  for (int k = 0; k < n; ++k) {
    x0[k] = p[k].x;
    y0[k] = p[k].y;
    x1[k] = p[k + 1].x;
    y1[k] = p[k + 1].y;
  }
  offsetcore::SegmentBands bands;
  bands.Build(x0, y0, x1, y1);
  auto side = [](CPoint a, CPoint b, CPoint c) {
    const long long v = static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  auto within = [](CPoint a, CPoint b, CPoint c) {  // c on the line ab: inside its box
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
  };
  auto meet = [&](CPoint a, CPoint b, CPoint c, CPoint d) {
    const int d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) ||
           (d4 == 0 && within(c, d, b));
  };
  bool found = false;
  for (int k = 0; k < n && !found; ++k) {
    bands.ForEachInBox(std::min(x0[k], x1[k]), std::min(y0[k], y1[k]), std::max(x0[k], x1[k]),
                       std::max(y0[k], y1[k]), [&](int j) {
                         if (found || j <= k + 1 || (k == 0 && j == n - 1)) return;
                         found = meet(p[k], p[k + 1], p[j], p[j + 1]);
                       });
  }
  return found;
}

// The stroke outline of one open polyline contour.
void OpenStroke(const std::vector<Vec>& p, double h, int joinCode, double miterAllowance, int lineCap,
                EPathArray& results) {
  std::vector<Vec> ring;
  LeftSide(p, h, joinCode, miterAllowance, ring);
  EndCap(p, h, lineCap, ring);
  const std::vector<Vec> back(p.rbegin(), p.rend());
  LeftSide(back, h, joinCode, miterAllowance, ring);
  EndCap(back, h, lineCap, ring);
  std::vector<CPoint> pts;
  pts.reserve(ring.size() + 1);
  for (Vec v : ring) pts.push_back(CPoint(static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))));
  std::unique_ptr<EPath> raw(ClosedPolyline(pts));
  if (raw->m_points.size() < 4) return;
  const int top = raw->FindMaxYPoint();
  if (top > 0) raw->MoveStartToNode(top);
  if (pathops::TwiceSignedArea(raw->m_points) == 0) return;
  raw->RecalcBounds(1);
  if (!TouchesItself(raw->m_points)) {
    raw->SetDirection(1);
    results.push_back(std::move(raw));
    return;
  }
  // Where the outline crosses itself (tight inner corners, a line crossing
  // or going round) the region it covers is taken by its winding: the
  // knots of inner corners wind twice and stay covered, the areas a line
  // goes round wind zero and come out as holes.
  EPathList outlines{static_cast<EPath*>(raw->Clone())}, welded, holes;
  const bool united = UniteByWinding(outlines, welded, holes) != 0;
  EPathArray region;
  bool outside = false;
  for (EPathList* list : {&outlines, &welded, &holes}) {
    for (EPath* r : *list) {
      std::unique_ptr<EPath> loop(r);
      if (!united || list == &outlines || loop->m_points.size() < 4) continue;
      if (list == &holes && IsCrumb(*loop)) continue;
      loop->m_closed = 1;
      loop->RecalcBounds(1);
      loop->SetDirection(list == &welded ? 1 : 0);
      outside = outside || list == &welded;
      region.push_back(std::move(loop));
    }
    list->clear();
  }
  if (!outside) {
    // Nothing the region could be built from (a stroke too thin for the
    // engine's tolerances): the outline as it is.
    region.clear();
    raw->SetDirection(1);
    region.push_back(std::move(raw));
  }
  for (auto& r : region) results.push_back(std::move(r));
}

// Outlines whose bounds meet, directly or through others, share a group
// key (1, 2, ... in the order of their first outline): only those go to the
// weld together, and an outline alone in its group reaches the drawing as
// it was built.
void KeyByOverlap(EPathArray& outlines) {
  const int n = static_cast<int>(outlines.size());
  std::vector<CRect> box(n);
  std::vector<int> order(n), parent(n);
  for (int i = 0; i < n; ++i) {
    outlines[i]->GetBounds(&box[i], 0);
    box[i].NormalizeRect();
    order[i] = parent[i] = i;
  }
  auto root = [&](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  std::sort(order.begin(), order.end(), [&](int a, int b) { return box[a].left < box[b].left; });
  for (int a = 0; a < n; ++a) {
    const CRect& p = box[order[a]];
    for (int b = a + 1; b < n && box[order[b]].left <= p.right; ++b) {
      const CRect& q = box[order[b]];
      if (q.top <= p.bottom && p.top <= q.bottom) parent[root(order[b])] = root(order[a]);
    }
  }
  std::vector<int> key(n, 0);
  int next = 1;
  for (int i = 0; i < n; ++i) {
    const int r = root(i);
    if (key[r] == 0) key[r] = next++;
    outlines[i]->m_classIndices[1] = key[r];
  }
}

}  // namespace

int PenJoinCode(int lineJoin) {
  switch (lineJoin) {
    case 0: return 2;
    case 4096: return 1;
    case 8192: return 0;
    default: return lineJoin;
  }
}

void BuildPenStroke(EPath& path, double halfWidth, int joinCode, double miterAllowance, int lineCap,
                    EPathArray& results) {
  if (halfWidth < 0.5 || path.m_points.size() < 2) return;
  const std::size_t from = results.size();
  // Contour by contour.
  EPathList contours;
  path.SplitContours(contours);
  if (contours.empty()) contours.push_back(static_cast<EPath*>(path.Clone()));
  for (EPath* one : contours) {
    std::unique_ptr<EPath> c(one);
    c->m_closed = path.m_closed;
    c->RecalcBounds(1);
    if (c->m_closed || c->EndsMeet()) {
      // The engine takes a closed contour with its first point repeated.
      if (c->m_points.size() > 2 && c->m_points.back() != c->m_points.front()) {
        c->m_kinds.push_back(kNodeLine);
        c->m_points.push_back(c->m_points.front());
        c->RecalcBounds(1);
      }
      ContourOptions options;
      options.joinStyle = joinCode == 2 ? 2 : 1;
      options.miterAllowance = joinCode == 0 ? std::max(0.0, miterAllowance) : 0.0;
      options.trimCorners = joinCode != 0;
      // The outer contour bounds the stroke from outside, the inner one
      // from inside.
      for (const bool outer : {true, false}) {
        const std::size_t first = results.size();
        BuildPathContours(*c, halfWidth, outer, !outer, options, results);
        for (std::size_t k = first; k < results.size(); ++k) results[k]->SetDirection(outer ? 1 : 0);
      }
      continue;
    }
    c->ConvertToPolyline(1.0);
    std::vector<Vec> pts;
    for (CPoint q : c->m_points) {
      const Vec v{static_cast<double>(q.x), static_cast<double>(q.y)};
      if (!pts.empty() && pts.back().x == v.x && pts.back().y == v.y) continue;
      pts.push_back(v);
    }
    if (pts.size() < 2) continue;
    OpenStroke(pts, halfWidth, joinCode, miterAllowance, lineCap, results);
  }
  for (std::size_t k = from; k < results.size(); ++k) {
    EPath* r = results[k].get();
    r->m_closed = 1;
    r->m_classIndices[1] = 1;
    r->Select(0);
    r->RecalcBounds(1);
  }
}

int ConvertPensToDoubleLines(SDoc& doc, DocView* view, CDC* dc) {
  EPathArray outlines;
  int converted = 0;
  SElem* first = nullptr;
  std::vector<SElem*> candidates;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsSelected() && e->IsPath()) candidates.push_back(e);
  for (SElem* e : candidates) {
    auto* path = static_cast<EPath*>(e);
    const double h = path->GetPenWidth() / 2.0;
    if (h <= kWidestThinPen / 2) continue;
    const int join = PenJoinCode(path->GetLineJoin());
    // The miter limit is a length in the display unit.
    const double miter = SCalcul::UnitToDevice(path->GetMiterLimit(), 10000.0, g_displayUnit);
    EPath work;
    work.CopyFrom(path);
    work.SetPenWidth(1, 0);
    const std::size_t from = outlines.size();
    BuildPenStroke(work, h, join, miter, path->GetLineCap(), outlines);
    if (outlines.size() == from) continue;
    // Filled with the colour of the former pen, drawn with a thin pen.
    for (std::size_t k = from; k < outlines.size(); ++k) {
      EPath* r = outlines[k].get();
      const int direction = r->m_orientation;
      const int key = r->m_classIndices[1];
      r->CopyStyleFrom(path);
      r->m_orientation = direction;
      r->m_classIndices[1] = key;
      r->SetPenWidth(1, 0);
      r->SetPenStyle(0, 0);
      r->SetBrushStyle(0, 0);
      r->SetBrushColor(path->GetPenColor(), 0);
      r->SetPenColor(path->GetPenColor(), 0);
    }
    doc.SaveElementForUndo(path, true, IDS_UNDO_PEN_OUTLINE, converted == 0);
    if (converted == 0) first = path;
    ++converted;
  }
  if (converted == 0) return 0;
  KeyByOverlap(outlines);
  if (view) view->DiscardTracker();
  WeldSelection(doc, view, dc);
  // The outlines take the place of the first path they replace (taken away,
  // it stays in the list for its undo step).
  const ElemPos at = std::find(doc.m_elements.begin(), doc.m_elements.end(), first);
  WeldOverlappingGroups(doc, view, outlines, true, true, &at);
  doc.RecomputeSelectionKinds(doc.m_elements);
  return converted;
}
