// Small passes over an outline: sharp and concave corners cut back, the tiny
// downward shift that breaks ties between equal heights, the orientation
// from the first corner, scaling, spikes bevelled, sharp corners cut short
// and small arcs dropped.
#include <cmath>
#include <cstdlib>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "offset/double_chemin.h"

namespace {

// Rewrites an outline's vertex list to tame its corners, and also scales it, shifts it slightly
// and drops small arcs. Trimming and bevelling expect a closed list whose last vertex repeats the
// first, so they handle the corner at vertices[0], with neighbours n - 2 and 1, apart from their
// main loop. Those two passes judge corners on coordinates cut to whole units, while the shortcut
// pass and the orientation use the doubles.
CPoint IntOf(const CSuperAray& v) { return CPoint(static_cast<int>(v.x), static_cast<int>(v.y)); }
int Manhattan(CPoint a, CPoint b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// |angle(C to P) - angle(C to N)|, each direction in [0, 2 pi).
double CornerSpread(CPoint P, CPoint C, CPoint N) {
  // The difference is not folded into [0, pi]: directions 0.1 and 6.2 give 6.1 although the corner
  // opens by only about 0.18. Hence the tests below check both ends of the range, and a straight
  // corner gives about pi.
  return std::fabs(SCalcul::GetAngleInt(C.x, C.y, P.x, P.y) - SCalcul::GetAngleInt(C.x, C.y, N.x, N.y));
}
bool IsSharp(double d) { return d < 0.9 * PI || d > 2 * PI - 0.9 * PI; }
bool MustRemove(CPoint P, CPoint C, CPoint N, double d, int orient) {
  // A corner goes when it turns to the side given by orient, or on either side when its legs open
  // by less than about 36 degrees.
  return SCalcul::IsLeftTurn(P.x, P.y, C.x, C.y, N.x, N.y) == orient || d > 2 * PI - 0.628 || d < 0.629;
}
bool VerySharp(CPoint P, CPoint C, CPoint N) {
  const double d = CornerSpread(P, C, N);
  return d < PI / 6 || d > 2 * PI - PI / 6;
}

// The point on the segment from `from` towards `to` at distance `back`
// before `to` (ExtendSegment shortening from `from`).
bool BackFrom(CPoint from, CPoint to, double back, CPoint* out) {
  CPoint q = to;
  if (!SCalcul::ExtendSegment(from.x, from.y, &q, -back)) return false;
  *out = q;
  return true;
}

}  // namespace

// New ids are counted in s and written back to nextId only at the end. A sharp corner gets a point
// 30 units away on each leg that is long enough, and goes itself only when MustRemove says so.
void DoubleChemin::TrimSharpCorners(double dist, int orient) {
  distance = dist;
  int s = nextId;
  auto fresh = [&](CSuperAray& v, int id) {
    v.id = id;
    v.idKind = kIdPlain;
  };
  if (Count() >= 3) {
    // The list is res (done) followed by in[j..] (to come); a corner only
    // changes its two neighbours, so it is rebuilt in one pass.
    std::vector<CSuperAray> in;
    in.swap(vertices);
    std::vector<CSuperAray> res;
    res.reserve(in.size() + in.size() / 8 + 4);
    res.push_back(in[0]);
    std::size_t j = 1;
    while (j + 1 < in.size()) {
      // res.back() may be the point added behind the previous corner, so the leg is measured from
      // there. Both neighbours are references because a removal can renumber them in place.
      CSuperAray& Pv = res.back();
      CSuperAray Cv = in[j];
      CSuperAray& Nv = in[j + 1];
      const CPoint P = IntOf(Pv), C = IntOf(Cv), N = IntOf(Nv);
      const double d = CornerSpread(P, C, N);
      if (!IsSharp(d)) {
        res.push_back(Cv);
        ++j;
        continue;
      }
      CPoint cb, ca;
      // A Manhattan length over 50 means a straight length over 35, so a cut of 30 stays inside
      // the leg.
      const bool before = Manhattan(P, C) > 50 && BackFrom(P, C, 30, &cb);
      const bool after = Manhattan(N, C) > 50 && BackFrom(N, C, 30, &ca);
      // The small list around the corner: [Cb] C [Ca].
      std::vector<CSuperAray> L;
      if (after) {
        CSuperAray a = Nv;
        a.x = ca.x;
        a.y = ca.y;
        fresh(a, s++);
        L.push_back(Cv);
        L.push_back(a);
      } else {
        L.push_back(Cv);
      }
      int k = 0;  // index of C in L
      if (before) {
        CSuperAray bv = Cv;
        bv.x = cb.x;
        bv.y = cb.y;
        fresh(bv, s++);
        L.insert(L.begin(), bv);
        k = 1;
      }
      bool removed = false;
      if (MustRemove(P, C, N, d, orient)) {
        CSuperAray& km1 = k >= 1 ? L[k - 1] : res.back();
        CSuperAray& kp1 = k + 1 < static_cast<int>(L.size()) ? L[k + 1] : Nv;
        fresh(km1, s);
        fresh(kp1, s + 1);
        s += 2;
        // With the neighbours more than 10 apart the corner is dropped. Closer together, the point
        // before it is dropped and the corner stays, so res is not empty when the next corner
        // reads res.back().
        if (std::fabs(km1.x - kp1.x) + std::fabs(km1.y - kp1.y) > 10) {
          L.erase(L.begin() + k);
        } else if (k >= 1) {
          L.erase(L.begin() + (k - 1));
        } else {
          res.pop_back();
        }
        removed = true;
      }
      for (CSuperAray& v : L) res.push_back(std::move(v));
      ++j;
      // After a removal the vertex after the corner is passed over.
      if (removed && j < in.size()) {
        res.push_back(in[j]);
        ++j;
      }
    }
    for (; j < in.size(); ++j) res.push_back(in[j]);
    vertices.swap(res);
  }

  // The closing corner.
  int n = Count();
  if (n - 1 > 2) {
    const CPoint P = IntOf(vertices[n - 2]), C = IntOf(vertices[0]), N = IntOf(vertices[1]);
    const double d = CornerSpread(P, C, N);
    if (IsSharp(d)) {
      CPoint cb, ca;
      const bool before = Manhattan(P, C) > 50 && BackFrom(P, C, 30, &cb);
      const bool after = Manhattan(N, C) > 50 && BackFrom(N, C, 30, &ca);
      if (after) {
        CSuperAray a = vertices[1];
        a.x = ca.x;
        a.y = ca.y;
        fresh(a, s++);
        vertices.insert(vertices.begin() + 1, a);
      }
      if (before) {
        CSuperAray b = vertices.back();
        b.x = cb.x;
        b.y = cb.y;
        fresh(b, s++);
        vertices.insert(vertices.end() - 1, b);
      }
      if (MustRemove(P, C, N, d, orient)) {
        n = Count();
        fresh(vertices[1], s);
        fresh(vertices[n - 2], s + 1);
        s += 2;
        if (std::fabs(vertices[1].x - vertices[n - 2].x) + std::fabs(vertices[1].y - vertices[n - 2].y) > 10) {
          vertices.erase(vertices.begin());
          // The first vertex has gone, so the last one is made to repeat the new first and the
          // list stays closed.
          vertices.back() = vertices[0];
        }
      }
    }
  }
  nextId = s;
}

void DoubleChemin::PerturbVertices() {
  const int n = Count();
  // The decrement grows along the outline; its step shrinks with the vertex
  // count so that no vertex moves down by more than 0.05 unit.
  const double step = std::min(0.0001, (0.05 - 0.0002) / std::max(n - 1, 1));
  // With 101 vertices the step is 0.0001 and the last decrement 0.0102; with 1001 the step is
  // 0.0000498 and the last decrement 0.05.
  double e = 0.0002;
  for (int k = 0; k < n; ++k) {
    vertices[k].y -= e;
    e += step;
  }
  if (n >= 3) {
    // The two ends got different shifts; giving the first the position of the last makes them
    // coincide exactly again, as IsClosedLoop requires.
    vertices[0].x = vertices[n - 1].x;
    vertices[0].y = vertices[n - 1].y;
  }
}

void DoubleChemin::ComputeOrientation() {
  orientation = 1;
  const int n = Count();
  if (n < 2) return;
  const CSuperAray& a = vertices[n - 2];
  const CSuperAray& b = vertices[0];
  const CSuperAray& c = vertices[1];
  orientation = SCalcul::TurnDirectionD(a.x, a.y, b.x, b.y, c.x, c.y) >= 0 ? 0 : 1;
}

int DoubleChemin::ScaleAbout(int cx, int cy, double factor) {
  for (CSuperAray& v : vertices) {
    // The cast cuts towards zero, so the outline lands on whole units: x = 13 scaled about 10 by
    // 0.5 gives 11.5 and is stored as 11.
    v.x = static_cast<int>(cx + (v.x - cx) * factor);
    v.y = static_cast<int>(cy + (v.y - cy) * factor);
  }
  return Count();
}

void DoubleChemin::BevelSpikes() {
  for (int i = 0; i < Count() - 2;) {
    const CPoint P = IntOf(vertices[i]), C = IntOf(vertices[i + 1]), N = IntOf(vertices[i + 2]);
    if (!VerySharp(P, C, N)) {
      ++i;
      continue;
    }
    const double h1 = SCalcul::Distance(P.x, P.y, C.x, C.y) / 2, h2 = SCalcul::Distance(C.x, C.y, N.x, N.y) / 2;
    // The cut is limited by half of each leg, which leaves room for a cut at the other end: legs
    // of 300 and 300 give 50, legs of 300 and 80 give 40 - 2 = 38.
    const double c = (h1 > 100 && h2 > 100) ? 50.0 : std::min(h1, h2) - 2;
    CPoint toP = C, toN = C;
    SCalcul::ExtendSegment(P.x, P.y, &toP, -c);
    SCalcul::ExtendSegment(N.x, N.y, &toN, -c);
    CSuperAray a = vertices[i + 1];
    a.x = toP.x;
    a.y = toP.y;
    a.id = nextId++;
    a.idKind = kIdPlain;
    CSuperAray b = vertices[i + 2];
    b.x = toN.x;
    b.y = toN.y;
    b.id = nextId++;
    b.idKind = kIdPlain;
    vertices[i + 1] = a;
    vertices.insert(vertices.begin() + i + 2, b);
    // Passes over both new points and N, so the next corner tested is the one after N.
    i += 3;
  }
  const int n = Count();
  if (n < 3) return;
  const CPoint P = IntOf(vertices[n - 2]), C = IntOf(vertices[0]), N = IntOf(vertices[1]);
  if (!VerySharp(P, C, N)) return;
  const double l1 = SCalcul::Distance(P.x, P.y, C.x, C.y), l2 = SCalcul::Distance(C.x, C.y, N.x, N.y);
  const double c = (l1 > 100 && l2 > 100) ? 100.0 : std::min(l1, l2);
  CPoint toP = C, toN = C;
  SCalcul::ExtendSegment(P.x, P.y, &toP, -c);
  SCalcul::ExtendSegment(N.x, N.y, &toN, -c);
  CSuperAray a = vertices[0];
  a.x = toP.x;
  a.y = toP.y;
  CSuperAray b = vertices[0];
  b.x = toN.x;
  b.y = toN.y;
  vertices.insert(vertices.end() - 1, a);
  vertices.insert(vertices.begin() + 1, b);
}

// index goes in as the centre vertex and comes out as the vertex that reached the radius. The
// point lies on the chord from the centre, not necessarily on the outline: with distances 400, 700
// and 1600 and a radius of 1000 it is 0.625 of the way to the third vertex.
void DoubleChemin::PointAtRadiusAlong(double radius, int& index, double* px, double* py) const {
  const int k = index, n = Count();
  if (k < 0 || k >= n) {
    index = n + 1;
    return;
  }
  const CSuperAray& c = vertices[k];
  int j = k + 1;
  for (; j < n; ++j) {
    const double d = SCalcul::DistanceD(c.x, c.y, vertices[j].x, vertices[j].y);
    if (d < radius) continue;
    if (d > radius) {
      // The point of the line from v[k] towards v[j] at exactly the radius.
      const double t = radius / d;
      *px = c.x + (vertices[j].x - c.x) * t;
      *py = c.y + (vertices[j].y - c.y) * t;
      index = j;
      return;
    }
    // Exactly at the radius: that vertex itself.
    *px = vertices[j].x;
    *py = vertices[j].y;
    index = j;
    return;
  }
  index = j >= n - 1 ? j + 2 : k + 1;
}

void DoubleChemin::ShortcutSharpCorners(int skipFlag) {
  const int n = Count();
  if (n < 3) return;
  const bool closed = IsClosedLoop();
  std::vector<CSuperAray> out;
  out.reserve(n);
  CSuperAray prev = vertices[0], cur = vertices[1];
  int idx = 2;
  int lastNextId = 0;
  bool lastWasShortcut = false;
  const CSuperAray firstRecord = vertices[0];
  while (idx < n) {
    const CSuperAray& nx = vertices[idx];
    const double a1 = SCalcul::GetAngle(cur.x, cur.y, prev.x, prev.y);
    const double a2 = SCalcul::GetAngle(cur.x, cur.y, nx.x, nx.y);
    const double d = std::fabs(a1 - a2);
    // Corners with a spread between 54 and 306 degrees are kept as they are.
    if (nx.id == lastNextId || (d > 0.3 * PI && d < 2 * PI - 0.3 * PI)) {
      // After a shortcut prev is the sharp corner itself, which a nonzero skipFlag leaves out
      // here.
      if (skipFlag == 0 || !lastWasShortcut) out.push_back(prev);
      lastNextId = nx.id;
      prev = cur;
      cur = nx;
      ++idx;
      lastWasShortcut = false;
      continue;
    }
    out.push_back(prev);
    int at = idx - 1;
    // Preset to the corner, since the search leaves both alone when the outline ends within the
    // radius; the loop then stops because at comes back past the end.
    double px = cur.x, py = cur.y;
    PointAtRadiusAlong(1000.0, at, &px, &py);
    lastNextId = nx.id;
    prev = cur;
    CSuperAray jump = cur;
    jump.x = px;
    jump.y = py;
    jump.id = nextId++;
    jump.idKind = kIdPlain;
    cur = jump;
    idx = std::max(at + 1, idx + 1);
    lastWasShortcut = true;
  }
  out.push_back(prev);
  if (cur.x != prev.x && cur.y != prev.y) out.push_back(cur);
  if (closed && (out.back().x != firstRecord.x || out.back().y != firstRecord.y)) out.push_back(firstRecord);
  vertices.swap(out);
}

void DoubleChemin::DropSmallArcs(double radius) {
  std::vector<CSuperAray> out;
  out.reserve(vertices.size());
  const int n = Count();
  for (int i = 0; i < n;) {
    const CSuperAray& v = vertices[i];
    // A run of vertices from one arc shrinks to its last vertex when the vertex before the run is
    // closer than radius to curvePoints[1]. The test needs that earlier vertex, so vertex 0 is
    // always copied as it is.
    if (i > 0 && v.IsArcVertex() && v.curvePoints[2].x == 0) {
      int e = i;
      while (e + 1 < n && vertices[e + 1].SameSource(v)) ++e;
      const CSuperAray& before = vertices[i - 1];
      const CPoint c = v.curvePoints[1];
      if (SCalcul::DistanceD(before.x, before.y, c.x, c.y) < radius) {
        CSuperAray last = vertices[e];
        last.id = nextId++;
        last.idKind = kIdPlain;
        out.push_back(last);
        i = e + 1;
        continue;
      }
    }
    out.push_back(v);
    ++i;
  }
  vertices.swap(out);
}
