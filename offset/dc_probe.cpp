// Measuring and probing an outline: bounds, outside side, containment,
// distance to the contour, points along edges and the start of an inward
// offset. The edges are vertex k to vertex k + 1; no edge joins the last
// vertex back to the first.
#include <climits>
#include <cmath>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "offset/double_chemin.h"
#include "offset/edge_index.h"

namespace {

// Without an index, or after vertices were added or removed, the callers scan all edges instead.
// Only the count is compared, so vertices moved at an equal count need a new index.
bool IndexFits(const DoubleChemin& o) {
  return o.probeIndex != nullptr && o.probeIndex->Count() == std::max(0, o.Count() - 1);
}

// The crossing-number rule of one edge for a point: 1 when the edge meets the
// horizontal line through the point strictly to its right.
int EdgeCounts(double dx0, double dy0, double dx1, double dy1) {
  // An end exactly on the line is grouped with those of negative dy, so an outline passing through
  // a vertex there is counted once.
  if ((dy0 > 0) == (dy1 > 0)) return 0;
  // The edge meets the line at x = c / e, so equal signs mean a meeting to the right, without a
  // division. From (5,-1) to (5,1), c is 10 and e is 2. A point on the edge gives c 0 and is not
  // counted.
  const double c = dx0 * dy1 - dy0 * dx1;
  const double e = dy1 - dy0;
  return (c > 0 && e > 0) || (c < 0 && e < 0) ? 1 : 0;
}

// Takes the shorter way round: for 0.1 and 6.2 the difference of 6.1 becomes about 0.18.
double AngleGap(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, TWO_PI - d);
}

}  // namespace

CRect DoubleChemin::GetBounds() const {
  int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
  for (const CSuperAray& v : vertices) {
    if (v.x < l) l = static_cast<int>(v.x);
    if (v.x > r) r = static_cast<int>(v.x);
    if (v.y < t) t = static_cast<int>(v.y);
    if (v.y > b) b = static_cast<int>(v.y);
  }
  // An outline without vertices arrives here with the limits reversed, and the swaps turn them
  // into the whole int range.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  CRect out;
  out.left = l;
  out.top = t;
  out.right = r;
  out.bottom = b;
  return out;
}

// Probes a point 3 units beside the middle of the edge from vertex 1 to vertex 2. If it is inside,
// the outside lies the other way, at three quarter turns. With fewer than three vertices the
// result is 0 and leftIsOutside is not set.
double DoubleChemin::GetOutsideAngle(int* leftIsOutside) const {
  if (Count() < 3) return 0.0;
  const CSuperAray& v1 = vertices[1];
  const CSuperAray& v2 = vertices[2];
  const double mx = static_cast<int>((v1.x + v2.x) / 2), my = static_cast<int>((v1.y + v2.y) / 2);
  double qx = static_cast<int>(v2.x), qy = static_cast<int>(v2.y);
  SCalcul::SetLengthFromD(mx, my, &qx, &qy, 3.0);
  double rx, ry;
  SCalcul::RotatePointD(mx, my, qx, qy, HALF_PI, &rx, &ry);
  rx = static_cast<int>(rx);
  ry = static_cast<int>(ry);
  if (ContainsPointD(rx, ry)) {
    if (leftIsOutside) *leftIsOutside = 0;
    return 3 * HALF_PI;
  }
  if (leftIsOutside) *leftIsOutside = 1;
  return HALF_PI;
}

int DoubleChemin::ContainsPointD(double x, double y) const {
  const int n = Count();
  if (n == 0) return 0;
  int count = 0;
  if (IndexFits(*this)) {
    // Edges left of the point add 0 in EdgeCounts, so the index can leave them out without
    // changing the parity.
    probeIndex->ForEachRightOf(x, y, [&](int k) {
      count += EdgeCounts(vertices[k].x - x, vertices[k].y - y, vertices[k + 1].x - x, vertices[k + 1].y - y);
    });
  } else {
    for (int k = 0; k + 1 < n; ++k)
      count += EdgeCounts(vertices[k].x - x, vertices[k].y - y, vertices[k + 1].x - x, vertices[k + 1].y - y);
  }
  return count & 1;
}

int DoubleChemin::ContainsPoint(int x, int y) const { return ContainsPointD(x, y); }

namespace {

// The least distance from the point to the edges that reach into the box of
// half-width r around it, with the early answer of the callers.
template <class Visit>
double NearestEdge(const DoubleChemin& o, double x, double y, double left, double bottom, double right, double top,
                   double best, double zeroBelow, Visit&& visitAll) {
  auto test = [&](int k, bool& done) {
    const CSuperAray& a = o.vertices[k];
    const CSuperAray& b = o.vertices[k + 1];
    if ((a.x > right && b.x > right) || (a.y > top && b.y > top) || (a.x < left && b.x < left) ||
        (a.y < bottom && b.y < bottom))
      return;
    const double e = SCalcul::DistancePointToSegmentD(x, y, a.x, a.y, b.x, b.y);
    if (e < best) {
      // One edge nearer than zeroBelow settles the answer as 0, so the visitors stop testing once
      // done is set.
      if (e < zeroBelow) {
        done = true;
        return;
      }
      best = e;
    }
  };
  bool done = false;
  visitAll(test, done);
  return done ? 0.0 : best;
}

}  // namespace

// The search starts from d, so the result never exceeds it: for d 100, an edge at 80 gives 0, one
// at 90 gives 90, and none nearer than 100 gives 100.
double DoubleChemin::DistanceToContour(int x, int y, double d) const {
  const int r = static_cast<int>(d) + 600;
  const double left = x - r, right = x + r, bottom = y - r, top = y + r;
  return NearestEdge(*this, x, y, left, bottom, right, top, d, 0.85 * d, [&](auto& test, bool& done) {
    if (IndexFits(*this)) {
      probeIndex->ForEachInBox(left, bottom, right, top, [&](int k) {
        if (!done) test(k, done);
      });
    } else {
      for (int k = 0; k + 1 < Count() && !done; ++k) test(k, done);
    }
  });
}

// Unlike DistanceToContour this can report more than d, up to 2147483647 when no edge reaches the
// box, so points too far out can be told from those at d. For d 100 the answer is 0 below 83.
double DoubleChemin::DistanceToContourD(double x, double y, double d) const {
  const int r = static_cast<int>(d) + 600;
  const double left = static_cast<int>(x - r), right = static_cast<int>(x + r);
  const double bottom = static_cast<int>(y - r), top = static_cast<int>(y + r);
  return NearestEdge(*this, x, y, left, bottom, right, top, 2147483647.0, 0.85 * d - 2,
                     [&](auto& test, bool& done) {
                       if (IndexFits(*this)) {
                         probeIndex->ForEachInBox(left, bottom, right, top, [&](int k) {
                           if (!done) test(k, done);
                         });
                       } else {
                         for (int k = 0; k + 1 < Count() && !done; ++k) test(k, done);
                       }
                     });
}

// Succeeds just when more than 30 units remain beyond s; otherwise x and y are left alone. On an
// edge of 1000, s 300 gives g -700 and a point, while s 980 gives -20 and none.
int DoubleChemin::PointAlongSegment(int k, double s, double* x, double* y) const {
  if (k < 0 || k + 1 >= Count()) return 0;
  const CPoint P(static_cast<int>(vertices[k].x), static_cast<int>(vertices[k].y));
  CPoint Q(static_cast<int>(vertices[k + 1].x), static_cast<int>(vertices[k + 1].y));
  const double g = s - SCalcul::Distance(P.x, P.y, Q.x, Q.y);
  if (g < -30 && SCalcul::ExtendSegment(P.x, P.y, &Q, g)) {
    *x = Q.x;
    *y = Q.y;
    return 1;
  }
  return 0;
}

// s must be above zero for the cuts to advance. A rest of up to s + 100 stays whole: an edge of
// 1000 with s 300 is cut at 300 and 600, and the last 400 remain.
void DoubleChemin::SplitLongSegments(double s) {
  if (Count() < 2) return;
  // One pass: every edge is cut into pieces of length s as it is copied.
  std::vector<CSuperAray> out;
  out.reserve(vertices.size());
  out.push_back(std::move(vertices[0]));
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const CSuperAray& v = vertices[i];
    const CPoint Q(static_cast<int>(v.x), static_cast<int>(v.y));
    for (;;) {
      const CPoint P(static_cast<int>(out.back().x), static_cast<int>(out.back().y));
      const double l = SCalcul::Distance(P.x, P.y, Q.x, Q.y) - s;
      CPoint m = Q;
      if (!(l > 100 && SCalcul::ExtendSegment(P.x, P.y, &m, -l))) break;
      CSuperAray piece = v;
      piece.x = m.x;
      piece.y = m.y;
      out.push_back(std::move(piece));
    }
    out.push_back(std::move(vertices[i]));
  }
  vertices.swap(out);
}

// Samples the outline, computes the offset point of each corner a, b, q and looks for three in a
// row at distance d from the contour. The outline is then rotated to start at the b of the second,
// with a vertex inserted if needed, and outX and outY get that sample's offset point. A result of
// 0 leaves the outline unchanged.
int DoubleChemin::FindInwardStart(double d, double theta, double* outX, double* outY) {
  int ri = -1, rj = 0;
  double rBx = 0, rBy = 0, cpx = 0, cpy = 0;
  bool found = false;
  {
    // Vertices are inserted and rotated after this block, so the edges stay fixed while they are
    // probed.
    ProbeScope scope(*this);
    int i = 0, k = 0;
    double step = 300, pos = 300;
    bool first = true;
    double cx = 0, cy = 0, px = 0, py = 0;
    int insidePrev = 0;
    for (;;) {
      if (i >= Count() - 2) return 0;
      // Counts the vertices that b and q step onto in this round, which later tells where b lies.
      int j = 0;
      const double ax = vertices[i].x, ay = vertices[i].y;
      double bx, by;
      if (PointAlongSegment(i, pos, &bx, &by)) {
        pos += step;
      } else {
        ++i;
        bx = vertices[i].x;
        by = vertices[i].y;
        j = 1;
        pos = step;
      }
      double qx, qy;
      if (PointAlongSegment(i, pos, &qx, &qy)) {
        pos += step;
      } else {
        ++i;
        if (i >= Count()) return 0;
        qx = vertices[i].x;
        qy = vertices[i].y;
        ++j;
        pos = step;
      }
      double mx, my;
      if (first) {
        SCalcul::TryOffsetCornerPointD(ax, ay, bx, by, qx, qy, &cx, &cy, &mx, &my, theta, d);
        first = false;
        if (std::fabs(DistanceToContourD(cx, cy, d) - d) < 1) ++k;
        insidePrev = ContainsPointD(cx, cy);
        continue;
      }
      px = cx;
      py = cy;
      SCalcul::TryOffsetCornerPointD(ax, ay, bx, by, qx, qy, &cx, &cy, &mx, &my, theta, d);
      const double t = std::fabs(DistanceToContourD(cx, cy, d) - d);
      int insideCur;
      if (t < 2) {
        insideCur = ContainsPointD(cx, cy);
        ++k;
        step = 100;
      } else {
        insideCur = 0;
        k = 0;
      }
      // The second hit is the candidate; when the next round confirms it, its offset point is in
      // px, py.
      if (k == 2) {
        ri = i;
        rj = j;
        rBx = bx;
        rBy = by;
      }
      if (k > 2 && ContainsPointD(px, py) && insidePrev) {
        // The offset line must run the same way as the edge, within 0.035 radians or about 2
        // degrees, or the count starts again.
        if (AngleGap(SCalcul::GetAngle(ax, ay, bx, by), SCalcul::GetAngle(px, py, cx, cy)) > 0.035) {
          k = 0;
          continue;
        }
        cpx = px;
        cpy = py;
        found = true;
        break;
      }
      insidePrev = insideCur;
      if (insideCur == 0) k = 0;
    }
  }
  if (!found || ri < 0) return 0;

  int i = ri;
  if (outX) *outX = cpx;
  if (outY) *outY = cpy;
  // A vertex put into an edge carries the fields (the source node) of the
  // vertex that ends the edge, as every vertex inserted into an edge does.
  CSuperAray R = vertices[i];
  // A vertex i within 25 of the saved point on both axes serves as the start. Otherwise rj 1 puts
  // the point on the edge ending at i, rj 0 on the edge starting there, and rj 2 means it was
  // vertex i - 1.
  if (std::fabs(R.x - rBx) > 25 || std::fabs(R.y - rBy) > 25) {
    if (rj == 1) {
      R.x = rBx;
      R.y = rBy;
      vertices.insert(vertices.begin() + i, R);
      RotateStartTo(i);
    } else if (rj == 0) {
      if (i + 1 < Count()) R = vertices[i + 1];
      R.x = rBx;
      R.y = rBy;
      vertices.insert(vertices.begin() + i + 1, R);
      RotateStartTo(i + 1);
    } else {
      RotateStartTo(i - 1);
    }
  } else {
    RotateStartTo(i);
  }
  // Halves the first edge when each half is longer than 30: an edge of 100 gets a vertex at 50,
  // one of 50 stays whole.
  if (Count() >= 2) {
    CSuperAray mid = vertices[1];
    mid.x = (vertices[0].x + vertices[1].x) / 2;
    mid.y = (vertices[0].y + vertices[1].y) / 2;
    if (SCalcul::DistanceD(mid.x, mid.y, vertices[0].x, vertices[0].y) > 30)
      vertices.insert(vertices.begin() + 1, mid);
  }
  return 1;
}

// The index returned counts vertices after the splitting done here. Fewer than three vertices give
// 0, and a search that runs out gives Count() - 2.
int DoubleChemin::FindOffsetStart(double d, double theta) {
  const double step = static_cast<int>(d / 2) < 101 ? d : static_cast<int>(d / 2);
  SplitLongSegments(step);
  const int n = Count();
  if (n < 3) return 0;
  ProbeScope scope(*this);
  auto P = [&](int k) { return CPoint(static_cast<int>(vertices[k].x), static_cast<int>(vertices[k].y)); };
  CPoint prev, opp, cur;
  // P(n - 2) serves as the vertex before vertex 0, which fits an outline whose last vertex repeats
  // the first.
  SCalcul::TryOffsetCornerPoint(P(n - 2).x, P(n - 2).y, P(0).x, P(0).y, P(1).x, P(1).y, &prev, &opp, theta, d);
  bool first = true;
  for (int i = 0;; ++i) {
    if (i > Count() - 3) return i;
    SCalcul::TryOffsetCornerPoint(P(i).x, P(i).y, P(i + 1).x, P(i + 1).y, P(i + 2).x, P(i + 2).y, &cur, &opp, theta,
                                  d);
    // DistanceToContour is capped at d, so points farther from the contour than d pass this test
    // too.
    if (ContainsPoint(cur.x, cur.y) && ContainsPoint(prev.x, prev.y) &&
        std::fabs(DistanceToContour(cur.x, cur.y, d) - d) < 5 &&
        std::fabs(DistanceToContour(prev.x, prev.y, d) - d) < 5) {
      // The first good pair is passed over; the second one met, next to it or not, gives the
      // result.
      if (first)
        first = false;
      else
        return i + 1;
    }
    prev = cur;
  }
}
