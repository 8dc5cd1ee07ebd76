// The contour at a whole-unit distance on one side of a closed outline: every
// segment is shifted by its own normal, consecutive shifted segments are
// joined by a miter point when it lies close enough, else by a bevel at the
// distance or a round join, and concave corners are cut back to the crossing
// of the two shifted segments.
#include <algorithm>
#include <cmath>

#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "offset/double_chemin.h"
#include "platform/large_pages.h"

namespace {

double Manhattan(const double a[2], const double b[2]) { return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]); }
double Euclid(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

// The point where the line p1-p2 meets the line p3-p4; false when parallel
// or when a line is a single point.
bool LinesMeet(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, double* x,
               double* y) {
  const double ax = x2 - x1, ay = y2 - y1, bx = x4 - x3, by = y4 - y3;
  const double den = ax * by - ay * bx;
  if (den == 0 || (ax == 0 && ay == 0) || (bx == 0 && by == 0)) return false;
  const double t = ((x3 - x1) * by - (y3 - y1) * bx) / den;
  *x = x1 + t * ax;
  *y = y1 + t * ay;
  return true;
}

// Foot of the perpendicular from (px, py) on the line a-b.
bool Foot(double px, double py, double ax, double ay, double bx, double by, double* x, double* y) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  if (l2 == 0) return false;
  const double t = ((px - ax) * dx + (py - ay) * dy) / l2;
  *x = ax + t * dx;
  *y = ay + t * dy;
  return true;
}

// Displacement of the segment p -> q by its chosen normal, exactly the
// distance long. (Rounding each component, or adding the fractional part of
// the segment's length, would shift segments by up to 1.7 units too far,
// which the crossing of two shifted sides of a sharp tip turns into an error
// of over a hundred units along the tip.)
void Displacement(double px, double py, double qx, double qy, bool left, int distance, double* dx, double* dy) {
  const double vx = qx - px, vy = qy - py;
  const double L = std::hypot(vx, vy);
  if (L == 0) {
    *dx = *dy = 0;
    return;
  }
  const double nx = left ? -vy : vy, ny = left ? vx : -vx;
  *dx = nx * distance / L;
  *dy = ny * distance / L;
}

CSuperAray JoinVertex(double x, double y, int id, signed char kind, int previousId, signed char previousKind,
                      const CPoint curve[4]) {
  CSuperAray v;
  v.x = x;
  v.y = y;
  v.id = id;
  v.idKind = kind;
  v.previousId = previousId;
  v.previousKind = previousKind;
  for (int k = 0; k < 4; ++k) v.curvePoints[k] = curve[k];
  return v;
}

CPoint IntPoint(double x, double y) { return CPoint(static_cast<int>(x), static_cast<int>(y)); }

// About how many points the round joins of a closed outline add on the
// left or right side: at each corner that turns away from that side an arc of
// the distance's radius, one point per 30 units of its chord and at most 13.
std::size_t RoundJoinPoints(const std::vector<CSuperAray>& v, int distance, bool left) {
  double sum = 0;
  for (std::size_t i = 2; i < v.size(); ++i) {
    const double ux = v[i - 1].x - v[i - 2].x, uy = v[i - 1].y - v[i - 2].y;
    const double wx = v[i].x - v[i - 1].x, wy = v[i].y - v[i - 1].y;
    const double cross = ux * wy - uy * wx;
    if (left ? cross >= 0 : cross <= 0) continue;
    const double l2 = (ux * ux + uy * uy) * (wx * wx + wy * wy);
    if (l2 == 0) continue;
    const double cosine = std::clamp((ux * wx + uy * wy) / std::sqrt(l2), -1.0, 1.0);
    sum += std::floor(std::min(13.0, distance * std::sqrt(2 - 2 * cosine) / 30));
  }
  return static_cast<std::size_t>(sum);
}

}  // namespace

void DoubleChemin::ComputeOutwardStart(double dist, double* sx, double* sy) {
  const int n = Count();
  int leftOut = 0;
  const double theta = GetOutsideAngle(&leftOut) + PI;
  const CSuperAray& p1 = vertices[n - 2];
  const CSuperAray& p2 = vertices[0];
  const CSuperAray& p3 = vertices[1];
  double cx, cy, mx, my;
  if (!SCalcul::TryOffsetCornerPointD(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, &cx, &cy, &mx, &my, theta, dist)) {
    // The first vertex is the tip of a spike with no corner point: start on
    // the first segment shifted to the outer side.
    const bool left = !(orientation == 0);
    double dx, dy;
    Displacement(p2.x, p2.y, p3.x, p3.y, left, static_cast<int>(dist), &dx, &dy);
    *sx = p2.x + dx;
    *sy = p2.y + dy;
    return;
  }
  if (cy < p2.y) {
    *sx = mx;
    *sy = my;
  } else {
    *sx = cx;
    *sy = cy;
  }
}

void DoubleChemin::OffsetBy(int side, DoubleChemin& out, int dist, int joinStyle, double miterAllowance,
                            int bezierRound) {
  if (dist < 0.001) return;
  distance = dist;
  if (vertices.empty()) return;
  if (side == 0 && Count() < 2) return;

  double sx = 0, sy = 0;
  if (side == 1) {
    int leftOut = 0;
    double theta = GetOutsideAngle(&leftOut) + PI;
    int ok = FindInwardStart(dist, theta, &sx, &sy);
    if (!ok) {
      theta += PI;
      const CRect b = bounds;
      if (2.0 * dist < std::abs(b.bottom - b.top) || 2.0 * dist < std::abs(b.right - b.left)) {
        ok = FindInwardStart(dist, theta, &sx, &sy);
        if (!ok && Count() >= 2) {
          // No stretch of the outline has a regular offset to start from (a
          // core too small between long spikes): start on the first shifted
          // segment; the split and the result builder keep what is inside.
          const bool left = orientation == 0;
          double dx, dy;
          Displacement(vertices[0].x, vertices[0].y, vertices[1].x, vertices[1].y, left, dist, &dx, &dy);
          sx = vertices[0].x + dx;
          sy = vertices[0].y + dy;
          ok = 1;
        }
      }
    }
    if (!ok) return;
  } else {
    ComputeOutwardStart(dist, &sx, &sy);
  }
  // Room for the whole offset from the start, so that the list is not
  // copied into a larger one midway: a vertex or two per source vertex, and
  // the points of the round joins.
  const bool left = !((side == 1 && orientation == 1) || (side == 0 && orientation == 0));
  std::size_t room = vertices.size() + vertices.size() / 4 + 16;
  if (joinStyle == 2) {
    const std::size_t joins = RoundJoinPoints(vertices, dist, left);
    room += joins + joins / 8;
  }
  platform::ReserveLarge(out.vertices, out.vertices.size() + room);
  {
    CSuperAray s = vertices[0];
    s.x = sx;
    s.y = sy;
    out.vertices.push_back(std::move(s));
  }
  const int miter = static_cast<int>(miterAllowance);

  double pS[2] = {0, 0}, pE[2] = {0, 0}, S[2], E[2];
  for (int i = 1; i < Count(); ++i) {
    const CSuperAray& P = vertices[i - 1];
    const CSuperAray& Q = vertices[i];
    double dx, dy;
    Displacement(P.x, P.y, Q.x, Q.y, left, dist, &dx, &dy);
    S[0] = P.x + dx;
    S[1] = P.y + dy;
    E[0] = Q.x + dx;
    E[1] = Q.y + dy;

    bool emitStart = true, noJoin = false, concave = false;
    int turn = 0, idChange = 0;
    if (i >= 2) {
      const CSuperAray& O = vertices[i - 2];
      idChange = joinStyle == 2 && !Q.SameSource(P);
      turn = SCalcul::TurnDirectionD(O.x, O.y, P.x, P.y, Q.x, Q.y);
      concave = (left && turn > 0) || (!left && turn <= 0);
      const double a = SCalcul::GetCornerAngleD(O.x, O.y, P.x, P.y, Q.x, Q.y);
      double ix, iy;
      if (std::fabs(a) <= 0.01) {
        noJoin = true;
        concave = false;
        emitStart = false;
      } else if (concave && SCalcul::IntersectSegments(pS[0], pS[1], pE[0], pE[1], S[0], S[1], E[0], E[1], &ix, &iy) == 0) {
        noJoin = true;
        concave = false;
        emitStart = std::fabs(a) > 0.1;
        // The shifted segments pass each other (a feature narrower than the
        // distance): the contour goes back through the corner itself, so
        // that the loop it makes there winds the right way round and the
        // result builder drops it, instead of a chord that would cut into
        // the offset region.
        if (emitStart && Manhattan(S, pE) > 30) {
          out.vertices.push_back(P);
        }
      } else {
        noJoin = concave;
      }
    }
    // Round joins may add many points per corner: when the room runs short
    // it grows to what the corners so far project for the whole outline,
    // instead of doubling (and copying) again and again.
    if (out.vertices.capacity() - out.vertices.size() < 64) {
      const std::size_t have = out.vertices.size();
      out.vertices.reserve(have + have / static_cast<std::size_t>(i) * (Count() - i) + have / 8 + 64);
    }
    const int startSkipped =
        JoinOffsetSegments(idChange, turn, emitStart, noJoin, i, miter, dist, P.x, P.y, pS, pE, S, E, out, bezierRound);
    if (concave) TrimConcaveCorner(i, startSkipped, pS, pE, S, E, out);
    pS[0] = S[0];
    pS[1] = S[1];
    pE[0] = E[0];
    pE[1] = E[1];
    // A point where the contour turns straight back on itself goes.
    const int k = out.Count() - 1;
    if (k > 2) {
      const CPoint a = IntPoint(out.vertices[k - 2].x, out.vertices[k - 2].y);
      const CPoint b = IntPoint(out.vertices[k - 1].x, out.vertices[k - 1].y);
      const CPoint c = IntPoint(out.vertices[k].x, out.vertices[k].y);
      if (std::fabs(SCalcul::GetCornerAngle(a.x, a.y, b.x, b.y, c.x, c.y) - PI) < 0.01)
        out.vertices.erase(out.vertices.begin() + (k - 1));
    }
  }

  // Closing.
  int t = out.Count() - 1;
  if (t >= 1) {
    if (std::fabs(out.vertices[t - 1].x - out.vertices[0].x) + std::fabs(out.vertices[t - 1].y - out.vertices[0].y) <
            30 &&
        t - 1 > 0)
      out.vertices.erase(out.vertices.begin() + (t - 1));
    t = out.Count() - 1;
    out.vertices[t].x = out.vertices[0].x;
    out.vertices[t].y = out.vertices[0].y;
  }
  if (side == 0 && t > 1 &&
      Euclid(out.vertices[0].x, out.vertices[0].y, out.vertices[t - 1].x, out.vertices[t - 1].y) >
          dist + miterAllowance)
    JoinStartCorner(out, dist, joinStyle == 2, bezierRound, miterAllowance);
  if (t > 1 && out.Count() > 1 &&
      Euclid(out.vertices[0].x, out.vertices[0].y, out.vertices[1].x, out.vertices[1].y) < 30)
    out.vertices.erase(out.vertices.begin() + 1);
}

int DoubleChemin::JoinOffsetSegments(int idChange, int turn, bool emitStart, bool noJoin, int i, int miter,
                                     int dist, double px, double py, double pS[2], double pE[2], double S[2],
                                     double E[2], DoubleChemin& out, int bezierRound) {
  const CSuperAray& vPrev = vertices[i - 1];
  const CSuperAray& vCur = vertices[i];
  const CSuperAray& vLast = vertices.back();
  if (i > 1 && !noJoin && Manhattan(S, pE) > 100) {
    double mx, my;
    if (!LinesMeet(pS[0], pS[1], pE[0], pE[1], S[0], S[1], E[0], E[1], &mx, &my)) {
      if (SCalcul::GetCornerAngleD(pS[0], pS[1], pE[0], pE[1], E[0], E[1]) > 0.5) {
        SCalcul::ExtendSegmentD(pS[0], pS[1], &pE[0], &pE[1], dist);
        out.vertices.back().x = pE[0];
        out.vertices.back().y = pE[1];
        SCalcul::ExtendSegmentD(E[0], E[1], &S[0], &S[1], dist);
      }
    } else {
      double limit = miter + dist;
      if (vCur.SameSource(vPrev)) limit += dist;
      if (Euclid(mx, my, px, py) <= limit) {
        S[0] = mx;
        S[1] = my;
      } else {
        double bx, by;
        if (LinesMeet(pE[0], pE[1], S[0], S[1], px, py, mx, my, &bx, &by)) {
          if (!idChange) {
            const double bm = Euclid(bx, by, mx, my);
            const double e = bm == 0 ? 0.0 : (dist - Euclid(bx, by, px, py)) * Euclid(pE[0], pE[1], mx, my) / bm;
            SCalcul::ExtendSegmentD(pS[0], pS[1], &pE[0], &pE[1], e);
            out.vertices.back().x = pE[0];
            out.vertices.back().y = pE[1];
            SCalcul::ExtendSegmentD(E[0], E[1], &S[0], &S[1], e);
          } else if (bezierRound) {
            const CPoint c[4] = {IntPoint(pE[0], pE[1]), IntPoint((pE[0] + mx) / 2, (pE[1] + my) / 2),
                                 IntPoint((mx + S[0]) / 2, (my + S[1]) / 2), IntPoint(S[0], S[1])};
            CPoint sample[20];
            SCalcul::EvalBezierPoints(c, 4, sample, 20);
            CPoint lastEmitted = sample[0];
            for (int k = 1; k <= 19; ++k) {
              if (std::abs(sample[k].x - lastEmitted.x) + std::abs(sample[k].y - lastEmitted.y) <= 30) continue;
              out.vertices.push_back(JoinVertex(sample[k].x, sample[k].y, nextBezierId, kIdBezier, vLast.id,
                                                vLast.idKind, c));
              lastEmitted = sample[k];
            }
            ++nextBezierId;
          } else {
            const CPoint from = IntPoint(pE[0], pE[1]), centre = IntPoint(px, py), to = IntPoint(S[0], S[1]);
            const int dir = turn < 0 ? 1 : 0;
            const CPoint c[4] = {from, centre, CPoint(dir, 0), to};
            std::vector<CPoint> arc;
            SCalcul::FlattenArcByCount(centre.x, centre.y, from.x, from.y, to.x, to.y, dir, arc, 15);
            CPoint lastEmitted = arc.empty() ? from : arc[0];
            for (int k = 1; k + 1 < static_cast<int>(arc.size()); ++k) {
              if (std::abs(arc[k].x - lastEmitted.x) + std::abs(arc[k].y - lastEmitted.y) <= 30) continue;
              out.vertices.push_back(
                  JoinVertex(arc[k].x, arc[k].y, nextArcId, kIdArc, vLast.id, vLast.idKind, c));
              lastEmitted = arc[k];
            }
            ++nextArcId;
          }
        }
      }
    }
  }

  const bool idDiffers = !vCur.SameSource(vPrev);
  int startSkipped = 0;
  if (i > 1) {
    CSuperAray r = vPrev;
    r.x = S[0];
    r.y = S[1];
    if (idDiffers) {
      r.id = nextId++;
      r.idKind = kIdPlain;
    }
    if (Manhattan(S, pE) <= 30)
      startSkipped = 1;
    else if (emitStart)
      out.vertices.push_back(std::move(r));
    else
      startSkipped = 1;
  }
  CSuperAray r = vCur;
  r.x = E[0];
  r.y = E[1];
  if (idDiffers) {
    r.id = nextId++;
    r.idKind = kIdPlain;
  }
  out.vertices.push_back(std::move(r));
  return startSkipped;
}

void DoubleChemin::TrimConcaveCorner(int i, int startSkipped, const double pS[2], const double pE[2],
                                     const double S[2], const double E[2], DoubleChemin& out) {
  if (Manhattan(S, pE) <= 6) return;
  double x, y;
  if (SCalcul::IntersectSegments(pS[0], pS[1], pE[0], pE[1], S[0], S[1], E[0], E[1], &x, &y) != 1) return;
  const int w = out.Count() - 1;
  if (w < 1) return;
  const bool idChange = !vertices[i].SameSource(vertices[i - 1]);
  if (startSkipped || w <= 1) {
    out.vertices[w - 1].x = x;
    out.vertices[w - 1].y = y;
    if (idChange) {
      out.vertices[w - 1].id = nextId++;
      out.vertices[w - 1].idKind = kIdPlain;
    }
    return;
  }
  out.vertices[w - 1].x = x;
  out.vertices[w - 1].y = y;
  out.vertices[w - 2].x = x;
  out.vertices[w - 2].y = y;
  if (idChange) {
    out.vertices[w - 2].id = nextId++;
    out.vertices[w - 2].idKind = kIdPlain;
  }
  out.vertices.erase(out.vertices.begin() + (w - 1));
}

void DoubleChemin::JoinStartCorner(DoubleChemin& out, int dist, int round, int bezierRound, double miterAllowance) {
  const int q = out.Count() - 1;
  if (q < 1) return;
  const CSuperAray& v0 = vertices[0];
  if (!round) {
    double hx = (v0.x + out.vertices[q].x) / 2, hy = (v0.y + out.vertices[q].y) / 2;
    SCalcul::ExtendSegmentD(v0.x, v0.y, &hx, &hy, dist - Euclid(v0.x, v0.y, hx, hy));
    // K: through H, perpendicular to out[q]..H.
    const double kx = hx - (hy - out.vertices[q].y), ky = hy + (hx - out.vertices[q].x);
    bool keepStart = false;
    double x, y;
    if (LinesMeet(out.vertices[q].x, out.vertices[q].y, out.vertices[q - 1].x, out.vertices[q - 1].y, hx, hy, kx, ky,
                  &x, &y)) {
      out.vertices[q].x = x;
      out.vertices[q].y = y;
      keepStart = Euclid(v0.x, v0.y, out.vertices[0].x, out.vertices[0].y) <= dist + miterAllowance;
    }
    if (!keepStart && out.Count() > 1 &&
        LinesMeet(out.vertices[0].x, out.vertices[0].y, out.vertices[1].x, out.vertices[1].y, hx, hy, kx, ky, &x,
                  &y)) {
      out.vertices[0].x = x;
      out.vertices[0].y = y;
    }
  } else {
    const double ox = out.vertices[0].x, oy = out.vertices[0].y;
    double s0x, s0y, e0x, e0y;
    if (!Foot(v0.x, v0.y, out.vertices[0].x, out.vertices[0].y, out.vertices[1].x, out.vertices[1].y, &s0x, &s0y))
      return;
    if (!Foot(v0.x, v0.y, out.vertices[q].x, out.vertices[q].y, out.vertices[q - 1].x, out.vertices[q - 1].y, &e0x,
              &e0y))
      return;
    const CPoint s0 = IntPoint(s0x, s0y), e0 = IntPoint(e0x, e0y);
    out.vertices[q].x = e0x;
    out.vertices[q].y = e0y;
    const CSuperAray& vLast = vertices.back();
    if (bezierRound) {
      const CPoint c[4] = {e0, CPoint((e0.x + static_cast<int>(ox)) / 2, (e0.y + static_cast<int>(oy)) / 2),
                           CPoint((static_cast<int>(ox) + s0.x) / 2, (static_cast<int>(oy) + s0.y) / 2), s0};
      CPoint sample[15];
      SCalcul::EvalBezierPoints(c, 4, sample, 15);
      CPoint lastEmitted = sample[0];
      for (int k = 1; k <= 14; ++k) {
        if (std::abs(sample[k].x - lastEmitted.x) + std::abs(sample[k].y - lastEmitted.y) <= 60) continue;
        out.vertices.push_back(
            JoinVertex(sample[k].x, sample[k].y, nextBezierId, kIdBezier, vLast.id, vLast.idKind, c));
        lastEmitted = sample[k];
      }
      ++nextBezierId;
    } else {
      const int n = Count();
      const int dir = SCalcul::TurnDirectionD(vertices[n - 2].x, vertices[n - 2].y, v0.x, v0.y, vertices[1].x,
                                              vertices[1].y) < 0
                          ? 1
                          : 0;
      const CPoint centre = IntPoint(v0.x, v0.y);
      const CPoint c[4] = {e0, centre, CPoint(dir, 0), s0};
      std::vector<CPoint> arc;
      SCalcul::FlattenArcByCount(centre.x, centre.y, e0.x, e0.y, s0.x, s0.y, dir, arc, 15);
      CPoint lastEmitted = arc.empty() ? e0 : arc[0];
      for (int k = 1; k < static_cast<int>(arc.size()); ++k) {
        if (std::abs(arc[k].x - lastEmitted.x) + std::abs(arc[k].y - lastEmitted.y) <= 60) continue;
        out.vertices.push_back(JoinVertex(arc[k].x, arc[k].y, nextArcId, kIdArc, vLast.id, vLast.idKind, c));
        lastEmitted = arc[k];
      }
      ++nextArcId;
    }
    out.vertices[0].x = s0.x;
    out.vertices[0].y = s0.y;
  }
  CSuperAray closing = out.vertices[0];
  out.vertices.push_back(closing);
}
