// Storing an outline back into a path element, restoring the arcs and curves
// its vertices came from.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "geometry/bezgen.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "offset/double_chemin.h"
#include "path/arc_start.h"
#include "path/path.h"
#include "platform/large_pages.h"

namespace {

constexpr int kNear = 60;
// How far a point may lie from the straight line that replaces it.
constexpr double kLineTolerance = 5.0;

// The passes nudge vertices apart so that no two coincide while outlines
// are cut, each by a few hundredths of a unit (a contour's load and its
// split up and right, the offset's perturbation down, the booleans' walks
// by their running offsets): a vertex ends within this of where it was.
constexpr double kNudge = 0.1;

// A coordinate as a path keeps it: a whole unit that the nudges moved off
// is that unit again, whichever way they moved it; any other is truncated
// toward zero. Truncated as it lay, a whole unit nudged down came out a
// unit low: the far treads of a staircase of many steps got contours a
// unit under the others.
int Whole(double c) {
  const double r = std::round(c);
  return static_cast<int>(std::fabs(c - r) <= kNudge ? r : c);
}

CPoint Stored(const CSuperAray& v) { return CPoint(Whole(v.x), Whole(v.y)); }
int Manhattan(CPoint a, CPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

long long RecordKey(int id, signed char kind) {
  return (static_cast<long long>(kind) << 40) ^ static_cast<long long>(static_cast<unsigned>(id));
}

void AppendLine(EPath* path, CPoint p) {
  path->m_kinds.push_back(kNodeLine);
  path->m_points.push_back(p);
}


// The vertex list an outline is stored from: all its vertices, or those an
// order of indices picks.
struct WholeList {
  const std::vector<CSuperAray>& v;
  const CSuperAray& operator[](int i) const { return v[static_cast<std::size_t>(i)]; }
  int Count() const { return static_cast<int>(v.size()); }
};
struct PickedList {
  const std::vector<CSuperAray>& v;
  const std::vector<int>& order;
  const CSuperAray& operator[](int i) const { return v[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])]; }
  int Count() const { return static_cast<int>(order.size()); }
};

// The whole-unit centre nearest the source centre `centre`, within two
// units of it, that reading leaves the start of the arc from start to end
// on, and its end too should the outline later be run the other way (a weld
// turns its results to the direction of what they bound, and reading then
// takes the end for the start); false (and `centre` left as it is) when
// there is none.
bool CentreNearSource(CPoint start, CPoint& centre, CPoint end) {
  if (start == end) return false;
  constexpr int kReach = 2;
  CPoint best = centre;
  double bestOff = kReach + 1;
  for (int dx = -kReach; dx <= kReach; ++dx)
    for (int dy = -kReach; dy <= kReach; ++dy) {
      const CPoint c(centre.x + dx, centre.y + dy);
      const double off = std::hypot(double(dx), double(dy));
      CPoint s = start, e = end;
      if (off > kReach || off >= bestOff || c == start || c == end || PushArcStartOntoCircle(c, end, s) ||
          PushArcStartOntoCircle(c, start, e))
        continue;
      best = c;
      bestOff = off;
    }
  centre = best;
  return bestOff <= kReach;
}

// As CentreNearSource; when no centre keeps the start and the end may give
// way, the end moves by a unit or two, nearest first, to where one does.
void CentreNearSourceWithLooseEnd(CPoint start, CPoint& centre, CPoint& end, bool endMayMove) {
  if (CentreNearSource(start, centre, end) || !endMayMove) return;
  for (int reach = 1; reach <= 2; ++reach)
    for (int dx = -reach; dx <= reach; ++dx)
      for (int dy = -reach; dy <= reach; ++dy) {
        if (std::max(std::abs(dx), std::abs(dy)) != reach) continue;
        const CPoint e(end.x + dx, end.y + dy);
        CPoint c = centre;
        if (CentreNearSource(start, c, e)) {
          centre = c;
          end = e;
          return;
        }
      }
}

// Fits cubic curves through a run of points and appends them; with
// tangentFit the first and last curve follow the tangents of the source
// curves a and b.
void FitRun(std::vector<CPoint>& run, EPath* path, const CPoint* a, const CPoint* b, int tangentFit);

template <class Vertices>
void Store(const Vertices& vertices, const std::vector<DoubleChemin::SInfoStruct>& segments, EPath* path,
           int tangentFit) {
  if (path == nullptr) return;
  path->m_points.clear();
  path->m_kinds.clear();
  if (vertices.Count() == 0) return;
  std::vector<CPoint>& pts = path->m_points;
  std::vector<int>& kinds = path->m_kinds;
  platform::ReserveLarge(pts, static_cast<std::size_t>(vertices.Count()) + 8);
  platform::ReserveLarge(kinds, static_cast<std::size_t>(vertices.Count()) + 8);

  // First record of each source id.
  std::unordered_map<long long, int> recordOf;
  if (tangentFit == 0) {
    recordOf.reserve(segments.size() * 2);
    for (int k = 0; k < static_cast<int>(segments.size()); ++k)
      recordOf.emplace(RecordKey(segments[k].id, segments[k].idKind), k);
  }

  kinds.push_back(kNodeMove);
  pts.push_back(Stored(vertices[0]));
  CPoint cur = pts.back();
  // The straight line the last line node lies on, and the directions from
  // its start that keep every point it has taken in within kLineTolerance:
  // a point merges into the line only while none of the points it replaces
  // strays farther, so long runs of nearly straight points never drift.
  struct Cone {
    std::size_t end = 0;  // index of the line's end point in pts (0: none)
    double ref = 0, lo = 0, hi = 0;
  } cone;
  auto coneOf = [&](std::size_t endIndex) {
    const CPoint A = pts[endIndex - 1], B = pts[endIndex];
    cone.end = endIndex;
    cone.ref = std::atan2(static_cast<double>(B.y - A.y), static_cast<double>(B.x - A.x));
    const double r = std::hypot(static_cast<double>(B.x - A.x), static_cast<double>(B.y - A.y));
    const double half = r > 0 ? std::asin(std::min(1.0, kLineTolerance / r)) : M_PI;
    cone.lo = -half;
    cone.hi = half;
  };
  const int last = vertices.Count() - 1;
  int i = 1;
  std::vector<CPoint> run;
  while (i <= last) {
    run.clear();
    int runAdded = 0;
    bool startMark = false, endMark = false, lastIsStart = false, crossing = false;
    const CSuperAray& head = vertices[i];
    if (head.IsBezierVertex() && head.mark == 0) {
      startMark = true;
      const CSuperAray& before = vertices[i - 1];
      if (head.Continues(before) && before.mark == 2 && Manhattan(Stored(before), cur) > kNear) {
        run.push_back(Stored(before));
        runAdded = 1;
        cur = run.back();
      }
    }
    const int f = i;
    if (head.mark == 0) startMark = true;
    if (head.mark == 2) endMark = true;
    const bool chained = head.Continues(vertices[i - 1]);
    if (Manhattan(Stored(head), cur) < kNear && i != last) {
      ++i;
      continue;
    }
    run.push_back(Stored(head));
    cur = run.back();
    if (head.isCrossing) crossing = true;
    ++i;
    const DoubleChemin::SInfoStruct* rec = nullptr;
    if (tangentFit == 0) {
      auto it = recordOf.find(RecordKey(head.id, head.idKind));
      if (it != recordOf.end()) rec = &segments[it->second];
    }
    while (i <= last && vertices[i].SameSource(head)) {
      if (vertices[i].isCrossing) crossing = true;
      if (Manhattan(Stored(vertices[i]), cur) > kNear) {
        run.push_back(Stored(vertices[i]));
        cur = run.back();
      }
      ++i;
    }
    const int m = i - 1;
    if (vertices[m].mark == 2) endMark = true;
    if (vertices[m].mark == 0) {
      startMark = true;
      lastIsStart = true;
    }

    if (head.IsPlainVertex()) {
      const CPoint P = run.back();
      const int np = static_cast<int>(pts.size());
      if (np >= 2) {
        const int lastKind = kinds.back();
        if (lastKind == kNodeArc && np >= 4) {
          const CPoint c = pts[np - 3], e = pts[np - 1];
          if (std::fabs(SCalcul::Distance(c.x, c.y, P.x, P.y) - SCalcul::Distance(c.x, c.y, e.x, e.y)) < 0.001) {
            pts[np - 1] = P;
            continue;
          }
        } else if (lastKind == kNodeLine) {
          const CPoint A = pts[np - 2], B = pts[np - 1];
          if (cone.end != static_cast<std::size_t>(np - 1)) coneOf(np - 1);
          const double dx = P.x - A.x, dy = P.y - A.y;
          const double r = std::hypot(dx, dy);
          double rel = std::atan2(dy, dx) - cone.ref;
          while (rel > M_PI) rel -= 2 * M_PI;
          while (rel < -M_PI) rel += 2 * M_PI;
          const double rb = std::hypot(static_cast<double>(B.x - A.x), static_cast<double>(B.y - A.y));
          if (r >= rb && rel >= cone.lo && rel <= cone.hi) {
            pts[np - 1] = P;
            const double half = r > 0 ? std::asin(std::min(1.0, kLineTolerance / r)) : M_PI;
            cone.lo = std::max(cone.lo, rel - half);
            cone.hi = std::min(cone.hi, rel + half);
            continue;
          }
        }
      }
      AppendLine(path, P);
      continue;
    }

    if (head.IsArcVertex()) {
      // A refitted arc ends at its crossing with the other outline: the
      // crossing takes the place of a point of the run close before it
      // rather than giving way to it.
      if (tangentFit && vertices[m].isCrossing && Stored(vertices[m]) != run.back()) {
        if (run.size() >= 2 && Manhattan(Stored(vertices[m]), run.back()) <= kNear) run.pop_back();
        run.push_back(Stored(vertices[m]));
        cur = run.back();
      }
      if (rec && static_cast<int>(run.size()) == rec->count && !crossing) {
        kinds.push_back(rec->kind);
        pts.push_back(rec->points[1]);
        pts.push_back(rec->points[2]);
        pts.push_back(rec->points[3]);
        continue;
      }
      if (run.size() <= 2) {
        for (const CPoint& p : run) AppendLine(path, p);
        continue;
      }
      const CPoint C = vertices[m].curvePoints[1];
      const int d = vertices[m].curvePoints[2].x;
      if (!chained) {
        const double r1 = SCalcul::Distance(C.x, C.y, run[1].x, run[1].y);
        const double r2 = SCalcul::Distance(C.x, C.y, pts.back().x, pts.back().y);
        const double r3 = SCalcul::Distance(C.x, C.y, run.back().x, run.back().y);
        if (std::fabs(r1 - r2) > 12 || std::fabs(r1 - r3) > 12) {
          for (const CPoint& p : run) AppendLine(path, p);
          continue;
        }
      }
      // A whole-unit centre that reading the drawing back leaves the start
      // on, so that a saved contour reopens as it was built. Refitted runs
      // keep their source's circle: the centre is taken within two units of
      // the source's, the end giving way by a unit or two where needed;
      // failing that the source's own (reading moves the start by no more
      // than the rounding of the ends then).
      CPoint centre = C;
      if (!pts.empty()) {
        CPoint start = pts.back();
        if (tangentFit) {
          // The end of the last run closes the outline and stays.
          CentreNearSourceWithLooseEnd(start, centre, run.back(), i <= last);
          cur = run.back();
        } else {
          KeepRefittedArcOnReading(start, false, centre, d, run.back());
          // A contour is turned to the direction of what it bounds once it
          // is built: an arc that reading would change either way round
          // takes a centre near by that keeps both ends, the end giving way
          // by a unit or two where it is not the outline's last.
          CPoint s = start, e = run.back();
          if (PushArcStartOntoCircle(centre, run.back(), s) || PushArcStartOntoCircle(centre, start, e)) {
            CPoint both = centre, end = run.back();
            CentreNearSourceWithLooseEnd(start, both, end, i <= last);
            s = start;
            e = end;
            if (!PushArcStartOntoCircle(both, end, s) && !PushArcStartOntoCircle(both, start, e)) {
              centre = both;
              run.back() = end;
              cur = end;
            }
          }
        }
      }
      kinds.push_back(kNodeArc);
      pts.push_back(centre);
      pts.push_back(CPoint(d, 0));
      pts.push_back(run.back());
      continue;
    }

    // A Bezier run.
    if (rec && static_cast<int>(run.size()) == rec->count + runAdded && !crossing) {
      kinds.push_back(rec->kind);
      pts.push_back(rec->points[1]);
      pts.push_back(rec->points[2]);
      pts.push_back(rec->points[3]);
      continue;
    }
    if (run.size() < 4) {
      for (const CPoint& p : run) AppendLine(path, p);
      continue;
    }
    if (startMark && endMark && f > 0 && i <= last) {
      const CSuperAray& before = vertices[f - 1];
      const CPoint* cp = vertices[f].curvePoints;
      if (!lastIsStart) {
        if (std::fabs(before.x - cp[0].x) + std::fabs(before.y - cp[0].y) < 2) {
          kinds.push_back(kNodeBezier);
          pts.push_back(cp[1]);
          pts.push_back(cp[2]);
          pts.push_back(cp[3]);
          continue;
        }
      } else if (std::fabs(before.x - cp[3].x) + std::fabs(before.y - cp[3].y) < 2) {
        kinds.push_back(kNodeBezier);
        pts.push_back(cp[2]);
        pts.push_back(cp[1]);
        pts.push_back(cp[0]);
        continue;
      }
    }
    FitRun(run, path, f >= 0 && f <= last ? vertices[f].curvePoints : nullptr,
           m >= 0 && m <= last ? vertices[m].curvePoints : nullptr, tangentFit);
  }
  const CPoint end = Stored(vertices[last]);
  if (Manhattan(end, pts.back()) > 1) AppendLine(path, end);
}

}  // namespace

void DoubleChemin::StoreToPath(EPath* path, int tangentFit) const {
  Store(WholeList{vertices}, segments, path, tangentFit);
}

void DoubleChemin::StoreToPath(EPath* path, int tangentFit, const std::vector<int>& order) const {
  Store(PickedList{vertices, order}, segments, path, tangentFit);
}

void DoubleChemin::FitBezierRun(std::vector<CPoint>& run, EPath* path, int firstIndex, int lastIndex,
                                int tangentFit) const {
  const bool inside = firstIndex >= 0 && lastIndex >= 0 && firstIndex < Count() && lastIndex < Count();
  FitRun(run, path, inside ? vertices[firstIndex].curvePoints : nullptr,
         inside ? vertices[lastIndex].curvePoints : nullptr, tangentFit);
}

namespace {

void FitRun(std::vector<CPoint>& run, EPath* path, const CPoint* a, const CPoint* b, int tangentFit) {
  if (run.empty()) return;
  const double savedTolerance = BezierFitTolerance;
  const int savedIterations = BezierFitIterations;
  const double savedScale = BezierFitScale;
  BezierFitIterations = 5;
  BezierFitTolerance = 55.0;
  BezierFitScale = 10000.0;
  const CPoint S = run.front();
  std::vector<CPoint> poly = run, out;
  std::vector<int> types;
  SBezGen gen;
  if (a != nullptr && b != nullptr && tangentFit) {
    gen.FitCurvesWithTangents(poly, out, types, 0, 1, a[1].x - a[0].x, a[1].y - a[0].y, b[2].x - b[3].x,
                              b[2].y - b[3].y);
  } else {
    gen.FitCurves(poly, out, types, 0);
  }
  BezierFitTolerance = savedTolerance;
  BezierFitIterations = savedIterations;
  // The fitting scale goes back too, so later fits are not changed by this one.
  BezierFitScale = savedScale;

  std::size_t k = 0;
  bool lastWasPoint = false;
  for (std::size_t e = 0; e < types.size(); ++e) {
    if (types[e] == 0) {
      if (k >= out.size()) break;
      if (!(lastWasPoint && k > 0 && Manhattan(out[k], out[k - 1]) <= kNear)) AppendLine(path, out[k]);
      k += 1;
      lastWasPoint = true;
    } else {
      if (k + 2 >= out.size()) break;
      if (e == 0 && path->m_points.back() != S) AppendLine(path, S);
      path->m_kinds.push_back(kNodeBezier);
      path->m_points.push_back(out[k]);
      path->m_points.push_back(out[k + 1]);
      path->m_points.push_back(out[k + 2]);
      k += 3;
      lastWasPoint = false;
    }
  }
}

}  // namespace

int DoubleChemin::FitArcThroughRun(const std::vector<CPoint>& points, CPoint* centre, int* direction) {
  if (points.size() < 3) return 0;
  const CPoint a = points.front(), b = points[(points.size() - 1) / 2], c = points.back();
  int flag = 0;
  SCalcul::GetCircleCenter(centre, a.x, a.y, b.x, b.y, c.x, c.y, &flag);
  if (flag != 0) return 0;  // no usable centre
  *direction = SCalcul::IsClockwiseTurnInt(a.x, a.y, b.x, b.y, c.x, c.y);
  return 1;
}
