// The offset outline of text on a path: one corner point per source vertex on
// the bisector of its corner, at the distance from both segments, with the
// vertex ids kept along smooth runs so that curves can be rebuilt.
#include <algorithm>
#include <climits>
#include <cmath>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "offset/double_chemin.h"
#include "path/path.h"

namespace {

// The mirror of c about p, held within the range of a point (corners of
// far-off or degenerate outlines would otherwise overflow).
CPoint MirrorAbout(CPoint p, CPoint c) {
  // The sum is formed in 64 bits and then clamped: centre 2000000000 and v -1000000000 give
  // 5000000000, held at INT_MAX.
  auto mirror = [](int centre, int v) {
    return static_cast<int>(std::clamp(2LL * centre - v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
  };
  return CPoint(mirror(p.x, c.x), mirror(p.y, c.y));
}

CPoint IntOf(const CSuperAray& v) { return CPoint(static_cast<int>(v.x), static_cast<int>(v.y)); }

double TurnOf(CPoint a, CPoint b, CPoint c) { return std::fabs(SCalcul::GetCornerAngle(a.x, a.y, b.x, b.y, c.x, c.y)); }

// The offset step Cprev -> C runs against the source segment P1 -> P2.
bool IsReversal(CPoint p1, CPoint p2, CPoint cprev, CPoint c) {
  // The band is symmetric about PI, so measuring the difference the other way round the circle
  // gives the same answer.
  const double d = std::fabs(SCalcul::GetAngle(cprev.x, cprev.y, c.x, c.y) - SCalcul::GetAngle(p1.x, p1.y, p2.x, p2.y));
  return d > 6 * PI / 7 && d < 8 * PI / 7;
}

// The loop corner: the offset line of P1 -> P2 meets the bisector of the corner.
void LoopCorner(CPoint p1, CPoint p2, CPoint p3, bool leftSide, double theta, double d, CPoint* c, CPoint* m) {
  // Both ends of the segment are shifted by d along its normal, and that line is cut with the
  // bisector at p2. For (0,0), (100,0), (100,100) with d = 10 on the left side, the shifted line
  // is y = 10, c is (90,10) and its mirror m is (110,-10).
  if (p1 != p2) {
    CPoint a = p2;
    SCalcul::SetLengthFrom(p1.x, p1.y, &a, d);
    const int ax = a.x - p1.x, ay = a.y - p1.y;
    const CPoint n1 = leftSide ? CPoint(p1.x - ay, p1.y + ax) : CPoint(p1.x + ay, p1.y - ax);
    CPoint b = p1;
    SCalcul::SetLengthFrom(p2.x, p2.y, &b, d);
    const int bx = p2.x - b.x, by = p2.y - b.y;
    const CPoint n2 = leftSide ? CPoint(p2.x - by, p2.y + bx) : CPoint(p2.x + by, p2.y - bx);
    double s1, i1, s2, i2;
    const int k1 = SCalcul::LineFromPointsInt(n1.x, n1.y, n2.x, n2.y, &s1, &i1);
    const int k2 = SCalcul::BisectorLineInt(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, &s2, &i2);
    CPoint meet;
    // Without a single crossing, c keeps the caller's value, which in the loop is the previous
    // corner.
    if (SCalcul::IntersectLinesInt(s1, i1, k1, s2, i2, k2, &meet) == 1) *c = meet;
    *m = MirrorAbout(p2, *c);
  } else if (p1 != p3) {
    // With p1 and p2 equal there is no segment to shift, so the direction to p3 is turned by theta
    // instead. If all three points coincide, c and m stay unchanged.
    CPoint a = p3;
    SCalcul::SetLengthFrom(p1.x, p1.y, &a, d);
    SCalcul::RotatePoint(c, p1.x, p1.y, a.x, a.y, theta);
    *m = CPoint(2 * p1.x - c->x, 2 * p1.y - c->y);
  }
}

}  // namespace

// Finds a start corner on the wanted side, then walks the source vertices and closes with the
// corner at vertex 0. Returns 0 when the source has fewer than three vertices or no inward start
// is found.
int DoubleChemin::OffsetOutline(DoubleChemin& source, double d, int outward, int dropReversals) {
  distance = d;
  orientation = source.orientation;
  CopySegmentInfo(source);
  // Numbering goes on above the source's counter, so fresh ids do not repeat plain ids the source
  // took from it.
  nextId = source.nextId + 1;
  const int n0 = source.Count();
  if (n0 < 3) return 0;
  int leftSide = 0;
  double theta = source.GetOutsideAngle(&leftSide);
  // theta and leftSide describe the same side and must change together: LoopCorner uses leftSide
  // for normal segments and theta for degenerate ones.
  if (!outward) {
    theta += PI;
    leftSide = !leftSide;
  }
  // The last vertex repeats the first, so the neighbour before vertex 0 is n - 2. c and m get a
  // fallback value first, because the result of TryOffsetCornerPoint is not checked.
  auto startCorner = [&](CPoint* c, CPoint* m) {
    const int n = source.Count();
    const CPoint p1 = IntOf(source.vertices[n - 2]), p2 = IntOf(source.vertices[0]), p3 = IntOf(source.vertices[1]);
    CPoint seed = p2;
    SCalcul::SetLengthFrom(p1.x, p1.y, &seed, d);
    SCalcul::RotatePoint(c, p1.x, p1.y, seed.x, seed.y, theta);
    *m = MirrorAbout(p2, *c);
    SCalcul::TryOffsetCornerPoint(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, c, m, theta, d);
  };
  CPoint C, M;
  startCorner(&C, &M);
  // This takes the outer corner at vertex 0 to have a y no smaller than the vertex; otherwise the
  // other side is tried.
  if (outward && C.y < static_cast<int>(source.vertices[0].y)) {
    theta += PI;
    leftSide = !leftSide;
    startCorner(&C, &M);
  }
  if (!outward) {
    double sx, sy;
    // Only success matters here; sx and sy are not used.
    if (!source.FindInwardStart(d / 2, theta, &sx, &sy)) return 0;
    startCorner(&C, &M);
    // A corner outside, or 500 or more short of the distance, means the wrong side: with d = 2000,
    // a distance of 1400 switches to the mirror point and 1600 does not.
    if (!source.ContainsPoint(C.x, C.y) || source.DistanceToContour(C.x, C.y, d) - d <= -500) {
      theta += PI;
      leftSide = !leftSide;
      C = M;
    }
  }
  const int n = source.Count();
  const std::vector<CSuperAray>& v = source.vertices;
  CSuperAray work;
  // The mark, previousId and curve points come from whatever work last held, so the loop fills
  // them before calling this. The kind is reset to plain, and callers that keep a source kind set
  // it afterwards.
  auto append = [&](CPoint at, int reversal, int id) {
    work.x = at.x;
    work.y = at.y;
    work.isReversal = static_cast<signed char>(reversal);
    work.id = id;
    work.idKind = kIdPlain;
    vertices.push_back(work);
  };
  auto fresh = [&]() { return nextId++; };
  // The id of loop vertex i: its source's id along a smooth run, else a new one.
  auto idFor = [&](int i, int* kindOut) {
    const CSuperAray& a = v[i - 1];
    const CSuperAray& b = v[i];
    const CSuperAray& c = v[i + 1];
    const CPoint p1 = IntOf(a), p2 = IntOf(b), p3 = IntOf(c);
    const bool pb = a.IsBezierVertex(), cb = b.IsBezierVertex(), nb = c.IsBezierVertex();
    double turn;
    if (a.SameSource(b) && b.SameSource(c)) {
      *kindOut = b.idKind;
      return b.id;
    }
    if (a.IsPlainVertex() && b.IsPlainVertex() && c.IsPlainVertex())
      turn = 0;
    else if (pb && cb && nb)
      turn = TurnOf(a.curvePoints[2], p2, c.curvePoints[1]);
    else if (!pb && cb && nb)
      turn = TurnOf(p1, p2, c.curvePoints[1]);
    else if (pb && cb && !nb)
      turn = TurnOf(a.curvePoints[2], p2, p3);
    else if (!pb && !cb && nb)
      turn = TurnOf(p1, p2, c.curvePoints[1]);
    else
      turn = TurnOf(p1, p2, p3);
    // The turn is in radians, so corners below about 24 degrees count as smooth. Next to Bezier
    // vertices it is measured towards their control points, because chords would show a bend the
    // curve does not have.
    if (turn < 0.42) {
      *kindOut = b.idKind;
      return b.id;
    }
    *kindOut = kIdPlain;
    return fresh();
  };
  append(C, 0, fresh());
  const CPoint last = IntOf(v[n - 1]);
  CPoint pending;
  bool isPending = false;
  for (int i = 1; i <= n - 2; ++i) {
    const CPoint cprev = C;
    const CPoint p1 = IntOf(v[i - 1]), p2 = IntOf(v[i]), p3 = IntOf(v[i + 1]);
    LoopCorner(p1, p2, p3, leftSide != 0, theta, d, &C, &M);
    int kind = kIdPlain;
    int id = idFor(i, &kind);
    work.mark = v[i].mark;
    work.previousId = v[i].previousId;
    for (int k = 0; k < 4; ++k) work.curvePoints[k] = v[i].curvePoints[k];
    if (C == last) continue;
    if (!dropReversals) {
      append(C, 0, id);
      vertices.back().idKind = static_cast<signed char>(kind);
      continue;
    }
    // Only the last corner of a reversed run is remembered. If corners 4 to 6 run backwards and 7
    // does not, 6 is added with isReversal set, then 7.
    if (IsReversal(p1, p2, cprev, C)) {
      pending = C;
      isPending = true;
      continue;
    }
    if (isPending) {
      append(pending, 1, id);
      vertices.back().idKind = static_cast<signed char>(kind);
      // The pending corner took the first id, so a sharp corner gets another fresh one here, while
      // a smooth one gets the same source id again.
      id = idFor(i, &kind);
    }
    append(C, 0, id);
    vertices.back().idKind = static_cast<signed char>(kind);
    isPending = false;
  }
  // The closing corner.
  const CPoint cprev = C;
  const CPoint p1 = IntOf(v[n - 2]), p2 = IntOf(v[0]), p3 = IntOf(v[1]);
  SCalcul::TryOffsetCornerPoint(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, &C, &M, theta, d);
  if (isPending) append(pending, 1, fresh());
  // A closing step that runs backwards is left out, and the outline still counts as made.
  if (dropReversals && IsReversal(p1, p2, cprev, C)) return 1;
  const bool plain = v[n - 2].IsPlainVertex() && v[0].IsPlainVertex() && v[1].IsPlainVertex();
  append(C, isPending ? 1 : 0, plain ? v[n - 1].id : fresh());
  return 1;
}

// Works on the path's raw points as a polyline, without source ids or curve data. vertices is
// cleared first and filled only after the last failure check, so a result of 0 leaves it empty.
int DoubleChemin::OffsetPolylinePath(EPath* path, double d, int outward, int dropReversals) {
  vertices.clear();
  if (path == nullptr || path->m_points.size() < 3) return 0;
  double theta = path->GetOutsideAngle();
  if (!outward) theta += PI;
  auto startCorner = [&](CPoint* c, CPoint* m) {
    const std::vector<CPoint>& p = path->m_points;
    const int n = static_cast<int>(p.size());
    const CPoint p1 = p[n - 2], p2 = p[0], p3 = p[1];
    CPoint seed = p2;
    SCalcul::SetLengthFrom(p1.x, p1.y, &seed, d);
    SCalcul::RotatePoint(c, p1.x, p1.y, seed.x, seed.y, theta);
    *m = MirrorAbout(p2, *c);
    SCalcul::TryOffsetCornerPoint(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, c, m, theta, d);
  };
  CPoint C, M;
  startCorner(&C, &M);
  if (outward && C.y < path->m_points[0].y) {
    theta += PI;
    startCorner(&C, &M);
  }
  if (!outward) {
    const int m = path->FindOffsetStart(d, theta);
    const int count = static_cast<int>(path->m_points.size());
    if (m >= 1) {
      if (m > count - 3) return 0;
      // This changes the caller's path. The start corner must then be computed again, which works
      // because startCorner reads the points afresh on each call.
      path->MoveStartToNode(m);
      startCorner(&C, &M);
      if (!(path->ContainsPointByRay(C.x, C.y) && path->DistanceToOutline(C.x, C.y, d) - d > -500)) {
        theta += PI;
        C = M;
      }
    }
  }
  const std::vector<CPoint>& p = path->m_points;
  const int n = static_cast<int>(p.size());
  if (n < 3) return 0;
  CSuperAray work;
  auto append = [&](CPoint at, int reversal) {
    work.x = at.x;
    work.y = at.y;
    work.isReversal = static_cast<signed char>(reversal);
    vertices.push_back(work);
  };
  append(C, 0);
  CPoint pending;
  bool isPending = false;
  for (int i = 1; i <= n - 2; ++i) {
    const CPoint cprev = C;
    SCalcul::TryOffsetCornerPoint(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, &C, &M, theta, d);
    if (C == p[n - 1]) continue;
    if (!dropReversals) {
      append(C, 0);
      continue;
    }
    if (IsReversal(p[i - 1], p[i], cprev, C)) {
      pending = C;
      isPending = true;
      continue;
    }
    // As in OffsetOutline, the last reversed corner goes in just before the first one that runs
    // forward again.
    if (isPending) append(pending, 1);
    append(C, 0);
    isPending = false;
  }
  const CPoint cprev = C;
  SCalcul::TryOffsetCornerPoint(p[n - 2].x, p[n - 2].y, p[0].x, p[0].y, p[1].x, p[1].y, &C, &M, theta, d);
  if (isPending) append(pending, 1);
  if (dropReversals && IsReversal(p[n - 2], p[0], cprev, C)) return 1;
  append(C, isPending ? 1 : 0);
  return 1;
}
