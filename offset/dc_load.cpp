// Loading one contour of a path element into the working outline.
#include <cmath>
#include <cstdlib>

#include "geometry/scalcul.h"
#include "offset/double_chemin.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "platform/large_pages.h"

namespace {

// Flattens one contour into vertices, with optional segment records that keep each node's source
// points. LoadPath walks the nodes once, tracking p, the next unread point, and L, the position it
// measures new points from. A point within kMinStep of L is skipped, except a Bezier's end, which
// then replaces the vertex before it. RemoveNearDuplicates runs last, on the finished list.
constexpr int kMinStep = 60;

int Manhattan(CPoint a, CPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

int Manhattan(const CSuperAray& a, const CSuperAray& b) {
  return static_cast<int>(std::fabs(a.x - b.x) + std::fabs(a.y - b.y));
}

}  // namespace

// A null path changes nothing. With fewer than two points, orientation and bounds are set and
// vertices is emptied, but segments and id counters stay as they were. tagCurves gives the
// vertices of one curve a common id.
void DoubleChemin::LoadPath(EPath* path, double scale, int tagCurves, BYTE continueIds, BYTE scaledSteps) {
  if (path == nullptr) return;
  orientation = path->m_orientation;
  CRect b;
  path->GetBounds(&b, 0);
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  bounds = b;
  vertices.clear();

  const std::vector<CPoint>& pts = path->m_points;
  const std::vector<int>& kinds = path->m_kinds;
  const int pointCount = static_cast<int>(pts.size());
  if (pointCount < 2) return;

  firstId = -1;
  if (continueIds) {
    firstId = nextId;
  } else {
    // Arc and Bezier ids start above the 2000 limit that RemoveNearDuplicates tests, so their
    // vertices can be dropped from the first one on.
    nextId = 0;
    nextArcId = 10000;
    nextBezierId = 20000;
  }
  segments.clear();
  // A closed outline may get its first vertex again at the end.
  platform::ReserveLarge(vertices, pointCount + 1);
  const bool keepLines = nodeRecords == NodeRecords::kAll;
  const bool keepCurves = nodeRecords != NodeRecords::kNone;
  if (keepLines) platform::ReserveLarge(segments, kinds.size() + 1);

  auto lastId = [&]() { return vertices.empty() ? -1 : vertices.back().id; };
  auto lastKind = [&]() -> signed char { return vertices.empty() ? static_cast<signed char>(kIdPlain) : vertices.back().idKind; };

  CSuperAray first;
  first.x = pts[0].x;
  first.y = pts[0].y;
  first.id = firstId;
  first.previousId = -1;
  vertices.push_back(first);
  SInfoStruct rec0;
  rec0.kind = 0;
  rec0.id = firstId;
  rec0.count = 1;
  rec0.points[0] = pts[0];
  if (keepLines) segments.push_back(rec0);

  CPoint L = pts[0];
  // pts[p - 1] is the exact end of the previous node, even when no vertex was kept for it, so
  // curves start from there and not from L.
  int p = 1;
  const int nodeCount = static_cast<int>(kinds.size());
  for (int i = 1; i < nodeCount; ++i) {
    const int kind = kinds[i];
    // A node reads only the points it owns; a path that runs out of points
    // or starts a second contour ends the outline there.
    if (kind == kNodeMove) break;
    const int need = NodePointCount(kind);
    if (need == 0 || p + need > pointCount) break;

    if (kind == kNodeLine) {
      const CPoint P = pts[p];
      if (Manhattan(P, L) > kMinStep) {
        CSuperAray v;
        v.x = P.x;
        v.y = P.y;
        v.previousId = lastId();
        v.previousKind = lastKind();
        v.id = nextId++;
        v.idKind = kIdPlain;
        vertices.push_back(v);
        L = P;
        SInfoStruct r;
        r.kind = 1;
        r.id = v.id;
        r.idKind = kIdPlain;
        r.count = 1;
        r.points[0] = P;
        if (keepLines) segments.push_back(r);
      }
      // The point is consumed even when the line was too short to keep. Short steps add up because
      // L stays: with steps of 25 along one axis, the third, 75 from L, is kept.
      p += 1;
      continue;
    }

    if (kind == kNodeBezier || kind == kNodeQuadratic) {
      CPoint B[4];
      B[0] = pts[p - 1];
      if (kind == kNodeBezier) {
        B[1] = pts[p];
        B[2] = pts[p + 1];
        B[3] = pts[p + 2];
      } else {
        // A quadratic curve as the cubic that traces it.
        const CPoint c = pts[p], e = pts[p + 1];
        // On one axis, start 0, control 30 and end 60 give inner control points 20 and 40.
        B[1] = CPoint(B[0].x + static_cast<int>(std::lround(2.0 * (c.x - B[0].x) / 3.0)),
                      B[0].y + static_cast<int>(std::lround(2.0 * (c.y - B[0].y) / 3.0)));
        B[2] = CPoint(e.x + static_cast<int>(std::lround(2.0 * (c.x - e.x) / 3.0)),
                      e.y + static_cast<int>(std::lround(2.0 * (c.y - e.y) / 3.0)));
        B[3] = e;
      }
      int n;
      if (scaledSteps) {
        // The control polygon's length stands for the curve's: 1200 units at scale 0.1 give 120 /
        // 4 = 30 samples.
        const double len = (Manhattan(B[1], B[0]) + Manhattan(B[2], B[1]) + Manhattan(B[3], B[2])) * scale;
        n = static_cast<int>(len / 4);
        n = std::clamp(n, 8, 100);
      } else {
        int e1, e2, e3, l1, l2, l3;
        n = SCalcul::FindBezierSplit(B, 4, &e1, &e2, &e3, &l1, &l2, &l3, scale);
        // A split of 9 becomes 13 and anything up to 8 becomes 8, so k == 1 below is never also
        // the last sample.
        if (n > 8) n = static_cast<int>(n * 1.5);
        if (n < 9) n = 8;
      }
      std::vector<CPoint> S(n);
      SCalcul::EvalBezierPoints(B, 4, S.data(), n);
      const int curveId = tagCurves ? nextBezierId : -1;
      int taken = 0, usedId = lastId();
      for (int k = 1; k <= n - 1; ++k) {
        const bool isLast = k == n - 1;
        // The last sample passes however near it is, so that the curve's end is not lost.
        if (!isLast && Manhattan(S[k], L) <= kMinStep) continue;
        CSuperAray v;
        v.x = S[k].x;
        v.y = S[k].y;
        for (int q = 0; q < 4; ++q) v.curvePoints[q] = B[q];
        v.mark = k == 1 ? 0 : (isLast ? 2 : 1);
        if (tagCurves) {
          v.id = curveId;
          v.idKind = kIdBezier;
        } else {
          v.id = nextId++;
          v.idKind = kIdPlain;
        }
        usedId = v.id;
        ++taken;
        if (!isLast || Manhattan(S[k], L) > kMinStep) {
          v.previousId = lastId();
          v.previousKind = lastKind();
          vertices.push_back(v);
          L = S[k];
        } else {
          // The curve's end takes the place of the vertex before it.
          const std::size_t at = vertices.size() - 1;
          // The link skips the replaced vertex, whose id may no longer be in the list. If that was
          // the start vertex, nothing comes before it.
          v.previousId = at > 0 ? vertices[at - 1].id : -1;
          v.previousKind = at > 0 ? vertices[at - 1].idKind : static_cast<signed char>(kIdPlain);
          vertices[at] = v;
        }
      }
      SInfoStruct r;
      r.kind = 2;
      r.id = usedId;
      r.idKind = static_cast<signed char>(tagCurves ? kIdBezier : kIdPlain);
      // The end sample counts even when it replaced a vertex, so this is at least 1.
      r.count = taken;
      for (int q = 0; q < 4; ++q) r.points[q] = B[q];
      if (keepCurves) segments.push_back(r);
      if (Manhattan(B[3], L) > kMinStep) {
        vertices.back().x = B[3].x;
        vertices.back().y = B[3].y;
        L = B[3];
      }
      if (tagCurves) ++nextBezierId;
      p += need;
      continue;
    }

    // Arc.
    const CPoint A = pts[p - 1], C = pts[p], E = pts[p + 2];
    const int dir = pts[p + 1].x;
    const double r = SCalcul::Distance(A.x, A.y, C.x, C.y);
    int len = static_cast<int>(SCalcul::ArcLength(A.x, A.y, C.x, C.y, E.x, E.y, dir));
    if (scaledSteps && scale < 1) len = static_cast<int>(len * scale);
    const int Q = CutResolution;
    int K;
    if (Q >= 1) {
      // The integer division comes first: with radius 12000 and Q = 5, a length of 9000 gives 3 *
      // 5 = 15, while 2900 gives 0 and is raised to 8 below.
      if (r / 1000 > 10)
        K = (len / 3000) * Q;
      else if (r / 1000 > 5)
        K = (len / 2000) * Q;
      else
        K = (len / 1200) * Q;
    } else {
      K = len / 500;
    }
    if (K > 300) K = 30;
    if (K < 8) K = 8;
    std::vector<CPoint> P;
    const int m = SCalcul::FlattenArc(C.x, C.y, A.x, A.y, E.x, E.y, dir, K, P);
    // An arc needs more than two points after its start to share one id; otherwise its points are
    // numbered like line ends.
    const bool shared = tagCurves && m - 1 > 2;
    int appended = 0, usedId = lastId();
    signed char usedKind = lastKind();
    for (int j = 1; j < m; ++j) {
      if (Manhattan(P[j], L) <= kMinStep) continue;
      CSuperAray v;
      v.x = P[j].x;
      v.y = P[j].y;
      v.curvePoints[0] = A;
      v.curvePoints[1] = C;
      v.curvePoints[2] = CPoint(dir, 0);
      v.curvePoints[3] = E;
      if (shared) {
        v.id = nextArcId;
        v.idKind = kIdArc;
      } else {
        v.id = nextId++;
        v.idKind = kIdPlain;
      }
      v.previousId = lastId();
      v.previousKind = lastKind();
      vertices.push_back(v);
      usedId = v.id;
      usedKind = v.idKind;
      L = P[j];
      ++appended;
    }
    SInfoStruct rec;
    rec.kind = 3;
    // If no point was kept, this is still the id of the vertex before the arc, with count 0.
    rec.id = usedId;
    rec.idKind = usedKind;
    rec.count = appended;
    rec.points[0] = A;
    rec.points[1] = C;
    rec.points[2] = CPoint(dir, 0);
    rec.points[3] = E;
    if (keepCurves) segments.push_back(rec);
    ++nextArcId;
    p += need;
  }

  // A curve's end can land near an earlier vertex: with vertices at 0 and 70, an end at 20
  // replaces 70 and lies only 20 from the first.
  RemoveNearDuplicates();
  loadEndId = nextId;
}

// Drops a vertex closer than 30 to the last kept one if its id is 2000 or more, but a curve's end
// (mark 2) drops that neighbour instead. As out never passes j, no unread vertex is overwritten.
void DoubleChemin::RemoveNearDuplicates() {
  // One pass with the same outcome as removing vertex by vertex, compacting
  // the list in place: the kept vertices are vertices[0 .. out).
  std::size_t out = 0;
  for (std::size_t j = 0; j < vertices.size(); ++j) {
    CSuperAray& cand = vertices[j];
    if (out == 0) {
      if (j != 0) vertices[0] = std::move(cand);
      out = 1;
      continue;
    }
    for (;;) {
      if (out > 0 && Manhattan(vertices[out - 1], cand) < 30 && cand.id >= 2000) {
        if (cand.mark == 2) {
          --out;
          if (out == 0) {
            vertices[0] = std::move(cand);
            out = 1;
            break;
          }
          // The end is tested again, since several kept vertices may be close. With 50 and 100
          // kept and an end at 120, 100 goes; 50 is 70 away and stays.
          continue;
        }
        break;  // the vertex itself goes
      }
      if (out != j) vertices[out] = std::move(cand);
      ++out;
      break;
    }
  }
  vertices.resize(out);
  // Small outlines give back their spare room: a weld loads thousands of
  // them and keeps them all, and their scattered slack slows every later
  // allocation of the run. A big one is not copied for a few records.
  if (vertices.size() < 4096 && vertices.capacity() > vertices.size() + vertices.size() / 8 + 2)
    vertices.shrink_to_fit();
}
