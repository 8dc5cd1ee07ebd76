/*
 * Builds integer test polygons and measures how closely two sets of outlines agree, with Clipper
 * supplying the reference offsets. The generators return open vertex lists whose last point does
 * not repeat the first; one helper closes such a list into an engine path, and the conversions
 * drop the repeat again for Clipper. Engine results are meant to pass through the conversions
 * first, after which signed areas, symmetric differences, boundary gaps and contour counts all
 * work on Clipper paths. The functions share no state; the random generator's state belongs to the
 * caller.
 */
#include "offset/tests/peer_support.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/scalcul.h"
#include "offset/edge_index.h"

namespace peer {

std::unique_ptr<EPath> PolygonPath(const Poly& points) {
  auto p = std::make_unique<EPath>();
  p->m_points = points;
  // A list that already ends on its first point gets no second copy: a four-point rectangle
  // becomes five points, a closed five-point list stays at five.
  if (!points.empty() && points.front() != points.back()) p->m_points.push_back(points.front());
  // Sized after the closing point is added, so that kinds and points stay the same length.
  p->m_kinds.assign(p->m_points.size(), kNodeLine);
  if (!p->m_kinds.empty()) p->m_kinds[0] = kNodeMove;
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

Poly Rect(int x, int y, int w, int h) { return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}; }

// Since k stops at n - 1, the start point is not repeated. Rounding to nearest keeps the vertices
// even about the centre, where truncation would pull them inward.
Poly Circle(int cx, int cy, int r, int n) {
  Poly p;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    p.push_back(CPoint(cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))));
  }
  return p;
}

Poly Star(int cx, int cy, int r, int spikes, double tipDegrees) {
  // Valleys on a circle chosen so that the tip angle is as asked.
  Poly p;
  const double step = M_PI / spikes;
  const double half = tipDegrees * M_PI / 360.0;
  // Tip at (r, 0), valley at angle step with radius v: the angle at the tip
  // between the two valley directions is 2 * half.
  const double v = r * std::sin(half) / std::sin(half + step);
  for (int k = 0; k < 2 * spikes; ++k) {
    const double a = k * step;
    const double rr = (k % 2 == 0) ? r : v;
    p.push_back(CPoint(cx + static_cast<int>(std::lround(rr * std::cos(a))), cy + static_cast<int>(std::lround(rr * std::sin(a)))));
  }
  return p;
}

Poly Comb(int x, int y, int teeth, int toothWidth, int gap, int toothHeight, int baseHeight) {
  // Counter-clockwise: the base's bottom, then the teeth from right to left.
  const int w = teeth * toothWidth + (teeth - 1) * gap;
  Poly p{{x, y}, {x + w, y}};
  for (int t = teeth - 1; t >= 0; --t) {
    const int left = x + t * (toothWidth + gap), right = left + toothWidth;
    // The outermost teeth stand flush with the ends of the base, so a shoulder vertex there would
    // only lie on a straight side. Three teeth of 100 with gaps of 50 make w = 400.
    if (t != teeth - 1) p.push_back({right, y + baseHeight});
    p.push_back({right, y + baseHeight + toothHeight});
    p.push_back({left, y + baseHeight + toothHeight});
    if (t != 0) p.push_back({left, y + baseHeight});
  }
  return p;
}

Poly Spiral(int cx, int cy, int turns, int width, int gap) {
  // An Archimedean band: outer edge out, inner edge back.
  Poly outer, inner;
  const int n = turns * 64;
  const double pitch = width + gap;
  for (int k = 0; k <= n; ++k) {
    const double a = 2 * M_PI * k / 64.0;
    // The radius grows by one pitch per turn, which leaves exactly the gap between windings. With
    // width 100 and gap 50 the band starts at 450 to 550, and its inner edge is at 600 one turn
    // later.
    const double r0 = 3 * pitch + pitch * a / (2 * M_PI);
    outer.push_back(CPoint(cx + static_cast<int>(std::lround((r0 + width) * std::cos(a))),
                           cy + static_cast<int>(std::lround((r0 + width) * std::sin(a)))));
    inner.push_back(CPoint(cx + static_cast<int>(std::lround(r0 * std::cos(a))),
                           cy + static_cast<int>(std::lround(r0 * std::sin(a)))));
  }
  Poly p = outer;
  // Walked backwards so that the two edges join end to end into a single outline.
  for (auto it = inner.rbegin(); it != inner.rend(); ++it) p.push_back(*it);
  return p;
}

Poly Lobes(int cx, int cy, int r, int amp, int lobes, int n) {
  Poly p;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * M_PI * k / n;
    // The amplitude must stay below r or the radius changes sign. Use n well above 2 * lobes: at
    // exactly that number each sample falls on a zero of the sine and the result is a plain
    // circle.
    const double rr = r + amp * std::sin(lobes * a);
    p.push_back(CPoint(cx + static_cast<int>(std::lround(rr * std::cos(a))), cy + static_cast<int>(std::lround(rr * std::sin(a)))));
  }
  return p;
}

Poly RandomPolygon(std::mt19937& rng, int cx, int cy, int rMin, int rMax, int n) {
  std::uniform_int_distribution<int> r(rMin, rMax);
  std::uniform_real_distribution<double> j(-0.35, 0.35);
  Poly p;
  for (int k = 0; k < n; ++k) {
    // Each vertex stays between 0.15 and 0.85 of its own angular slot, so the angles keep
    // increasing and neighbours are at least 0.3 of a slot apart before rounding.
    const double a = (k + 0.5 + j(rng)) * 2 * M_PI / n;
    const int rr = r(rng);
    p.push_back(CPoint(cx + static_cast<int>(std::lround(rr * std::cos(a))), cy + static_cast<int>(std::lround(rr * std::sin(a)))));
  }
  return p;
}

ClipperLib::Path ToClipper(const Poly& p) {
  ClipperLib::Path q;
  for (const CPoint& c : p) q.push_back(ClipperLib::IntPoint(c.x, c.y));
  // Clipper closes polygons implicitly, so the repeated end point would be a zero-length edge.
  if (q.size() > 1 && q.front() == q.back()) q.pop_back();
  return q;
}

ClipperLib::Paths ToClipper(const EPath& path) {
  std::vector<CPoint> pts;
  std::vector<int> starts;
  path.FlattenAll(pts, &starts, 1.0);
  // Guarantees that the first contour begins at point 0, even when no starts are reported; the
  // last one runs to the end of the points.
  if (starts.empty() || starts[0] != 0) starts.insert(starts.begin(), 0);
  ClipperLib::Paths out;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int a = starts[i], b = i + 1 < starts.size() ? starts[i + 1] : static_cast<int>(pts.size());
    // Fewer than three points enclose no area.
    if (b - a < 3) continue;
    out.push_back(ToClipper(Poly(pts.begin() + a, pts.begin() + b)));
  }
  return out;
}

ClipperLib::Paths ToClipper(const std::vector<std::unique_ptr<EPath>>& paths) {
  ClipperLib::Paths out;
  for (const auto& p : paths) {
    ClipperLib::Paths q = ToClipper(*p);
    out.insert(out.end(), q.begin(), q.end());
  }
  return out;
}

// Signed sum: contours turning opposite ways subtract, and overlapping ones turning the same way
// count twice.
double Area(const ClipperLib::Paths& p) {
  double a = 0;
  for (const auto& q : p) a += ClipperLib::Area(q);
  return a;
}

CRect BoundsOfPaths(const ClipperLib::Paths& paths) {
  // Starts inverted so that the first point sets all four sides. Without points the box stays
  // inverted, so callers need at least one.
  CRect r(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  for (const auto& path : paths)
    for (const auto& q : path) {
      r.left = std::min<int>(r.left, static_cast<int>(q.X));
      r.top = std::min<int>(r.top, static_cast<int>(q.Y));
      r.right = std::max<int>(r.right, static_cast<int>(q.X));
      r.bottom = std::max<int>(r.bottom, static_cast<int>(q.Y));
    }
  return r;
}

double XorArea(const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
  ClipperLib::Clipper c;
  c.AddPaths(a, ClipperLib::ptSubject, true);
  c.AddPaths(b, ClipperLib::ptClip, true);
  ClipperLib::Paths sol;
  c.Execute(ClipperLib::ctXor, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return std::fabs(Area(sol));
}

namespace {
// Edges of all contours in four parallel arrays; the number the bands hand back is the index into
// them.
struct BoundaryIndex {
  offsetcore::SegmentBands bands;
  std::vector<double> x0, y0, x1, y1;
  explicit BoundaryIndex(const ClipperLib::Paths& p) {
    for (const auto& q : p)
      for (std::size_t i = 0; i < q.size(); ++i) {
        const auto& a = q[i];
        // The modulo supplies the closing edge from the last vertex to the first.
        const auto& b = q[(i + 1) % q.size()];
        x0.push_back(a.X);
        y0.push_back(a.Y);
        x1.push_back(b.X);
        y1.push_back(b.Y);
      }
    bands.Build(x0, y0, x1, y1);
  }
  // Distance to the nearest segment, capped.
  double Distance(double x, double y, double cap) const {
    // Starting at the cap makes it the answer when no edge is nearer, including for box hits that
    // lie farther away.
    double best = cap;
    bands.ForEachInBox(x - cap, y - cap, x + cap, y + cap, [&](int k) {
      best = std::min(best, SCalcul::DistancePointToSegmentD(x, y, x0[k], y0[k], x1[k], y1[k]));
    });
    return best;
  }
};

double OneWayGap(const ClipperLib::Paths& a, const BoundaryIndex& b, double cap) {
  double worst = 0;
  for (const auto& q : a)
    for (std::size_t i = 0; i < q.size(); ++i) {
      const auto& p0 = q[i];
      const auto& p1 = q[(i + 1) % q.size()];
      worst = std::max(worst, b.Distance(p0.X, p0.Y, cap));
      // Midpoints catch an edge that cuts across a shape while both its ends touch the boundary.
      // Dividing by 2.0 keeps half units.
      worst = std::max(worst, b.Distance((p0.X + p1.X) / 2.0, (p0.Y + p1.Y) / 2.0, cap));
    }
  return worst;
}
}  // namespace

double BoundaryGap(const ClipperLib::Paths& a, const ClipperLib::Paths& b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty() ? 0.0 : 1e300;
  const double cap = 1000.0;
  // Both directions are needed: if b is a plus an extra hole, every sample of a lies on b, and
  // only the samples of b reveal the hole.
  return std::max(OneWayGap(a, BoundaryIndex(b), cap), OneWayGap(b, BoundaryIndex(a), cap));
}

void CountContours(const ClipperLib::Paths& p, int* outer, int* holes, double minSize) {
  *outer = *holes = 0;
  // The sign of the largest contour is the outer sense.
  double biggest = 0;
  // Compared by magnitude but stored with its sign: areas of -900 and 100 give -900, so the
  // negative contour counts as outer and the positive one as a hole. The size filter below does
  // not affect this choice.
  for (const auto& q : p)
    if (std::fabs(ClipperLib::Area(q)) > std::fabs(biggest)) biggest = ClipperLib::Area(q);
  for (const auto& q : p) {
    // Reads the first point, so contours must not be empty.
    ClipperLib::cInt l = q[0].X, r = l, b = q[0].Y, t = b;
    for (const auto& c : q) {
      l = std::min(l, c.X);
      r = std::max(r, c.X);
      b = std::min(b, c.Y);
      t = std::max(t, c.Y);
    }
    // Either side being too small is enough to skip a contour; with the default of 0 this drops
    // those without width or height.
    if (r - l <= minSize || t - b <= minSize) continue;
    if ((ClipperLib::Area(q) > 0) == (biggest > 0))
      ++*outer;
    else
      ++*holes;
  }
}

// A positive delta grows the polygon and a negative one shrinks it, possibly to nothing: a 100 by
// 100 square at -60 returns no paths. The miter limit matters only for miter joins, the arc
// tolerance only for round ones.
ClipperLib::Paths PeerOffset(const Poly& p, double delta, ClipperLib::JoinType join, double miterLimit,
                             double arcTolerance) {
  ClipperLib::ClipperOffset co(miterLimit, arcTolerance);
  co.AddPath(ToClipper(p), join, ClipperLib::etClosedPolygon);
  ClipperLib::Paths sol;
  co.Execute(sol, delta);
  return sol;
}

}  // namespace peer
