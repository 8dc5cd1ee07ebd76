// Element cutting: paths, ellipses, circles, drill points and polylines, the
// conversion of a path into moves, dashed cuts, and the curve flattening.
#include <algorithm>
#include <cmath>
#include <memory>

#include "cutting/engine/cut_env.h"
#include "cutting/engine/cut_geometry.h"
#include "cutting/engine/ndecoupe.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"
#include "path/path_settings.h"

using namespace cutting;

// ---------------------------------------------------------------- curves

int NDecoupe::SampleBezier(const POINT* p, int count, POINT* out, int n) {
  return geo::SampleBezier(p, count, out, n);
}

namespace {
// Integer division drops the last digit toward zero, 127 becoming 12. The lengths and bulges
// measured on the result are therefore in units ten times coarser than the path's.
void ToMils(const POINT* p, int count, POINT* out) {
  for (int i = 0; i < count; ++i) {
    out[i].x = p[i].x / 10;
    out[i].y = p[i].y / 10;
  }
}
}  // namespace

// Estimates the number of segments from 20 samples of the curve: the sharpest turn between
// neighbouring steps, weighted by the length, gives v, and v gives the count. A nearly straight
// curve gets Q + 6.
int NDecoupe::CurveSegmentCount(const POINT* controlPoints, int controlCount) {
  if (CutResolution < 1) CutResolution = 1;
  const int Q = CutResolution;
  // The control points are copied into an array of four, so other counts must leave here.
  if (controlCount < 3 || controlCount > 4) return Q + 6;
  POINT c[4];
  ToMils(controlPoints, controlCount, c);
  POINT s[20];
  SampleBezier(c, controlCount, s, 20);
  double L = 0;
  for (int i = 1; i <= 18; ++i) L += std::abs(s[i].x - s[i + 1].x) + std::abs(s[i].y - s[i + 1].y);
  double T = 0;
  for (int i = 1; i <= 17; ++i) {
    const double a1 = SCalcul::GetAngle(s[i].x, s[i].y, s[i + 1].x, s[i + 1].y);
    const double a2 = SCalcul::GetAngle(s[i + 1].x, s[i + 1].y, s[i + 2].x, s[i + 2].y);
    // A difference of 2 * PI - 1, about 5.28, or more is taken as the angle wrapping round: 0.1
    // against 6.2 is a small turn, not one of 6.1.
    if (std::fabs(a2 - a1) < 2 * PI - 1 && std::fabs(a1 - a2) > T) T = std::fabs(a1 - a2);
  }
  const double v = std::fabs(std::sin(T / 2) * L / 20);
  if (v <= 0.1) return Q + 6;
  const int base = m_model == "M16" ? 6 : 20;
  // The same as (Q + base) * v / 13: with Q = 10, base = 20 and v = 13 this gives 30.
  int n = static_cast<int>((Q + base) / (13 / v));
  if (n < 1) n = 4;
  // The factor is an integer division: Q = 5 gives 190 / 100 = 1 and changes nothing, Q = 6 gives
  // 200 / 100 = 2 and doubles the count.
  if (L / n >= 7) n = n * ((10 * Q + 140) / 100);
  return std::clamp(n, 5, 300);
}

// Returns a segment count and divides the curve into up to three zones of similar bend. e1 to e3
// hold where each zone ends, rescaled from the 20 samples to n, and m1 to m3 its bend value. It
// needs the work buffers that WorkBuffers installs; without them the outputs stay -1 and the count
// is Q + 12.
int NDecoupe::CurveSplitPlan(const POINT* controlPoints, int controlCount, int* e1, int* e2,
                             int* e3, int* m1, int* m2, int* m3) {
  if (CutResolution < 1) CutResolution = 1;
  const int Q = CutResolution;
  *e1 = *e2 = *e3 = *m1 = *m2 = *m3 = -1;
  if (controlCount < 3 || controlCount > 4 || !m_workPoints || !m_workValues) return Q + 12;
  POINT c[4];
  ToMils(controlPoints, controlCount, c);
  POINT s[20];
  SampleBezier(c, controlCount, s, 20);
  for (int i = 0; i < 20; ++i) m_workPoints[i] = CPoint(s[i].x, s[i].y);
  double L = 0, D = -1;
  for (int i = 1; i <= 18; ++i) L += SCalcul::Distance(s[i].x, s[i].y, s[i + 1].x, s[i + 1].y);
  for (int i = 0; i < 20; ++i) m_workValues[i] = 0;
  for (int i = 1; i <= 17; ++i) {
    // The distance of each sample from the line through its two neighbours: 0 on a straight
    // stretch, larger where the curve bends more sharply.
    const double d = geo::DistancePointToLine(s[i + 1].x, s[i + 1].y, s[i].x, s[i].y, s[i + 2].x,
                                              s[i + 2].y);
    m_workValues[i] = d;
    if (d > D) D = d;
  }
  // Equals 20 * D / 3.5, so a largest bulge of 7 gives n = 40. The test on D also keeps a flat
  // curve from dividing by zero.
  int n = D > 0.1 ? static_cast<int>(20 / (3.5 / D)) : Q + 8;
  if (n < 4) n = 8;
  int zone = 1;
  bool fresh = true;
  int* ends[3] = {e1, e2, e3};
  int* values[3] = {m1, m2, m3};
  for (int j = 1; j <= 17; ++j) {
    const double w = m_workValues[j] * 20 / n;
    m_workValues[j] = w;
    // The first sample of a zone sets its value. Truncation moves it by less than 1, so the test
    // for a difference under 2 then accepts that same sample as the zone's first end.
    if (fresh) {
      *values[zone - 1] = static_cast<int>(w);
      fresh = false;
    }
    int& mv = *values[zone - 1];
    // Samples within 2 of the zone's value extend it, and the value sinks to the lowest one met. A
    // larger jump opens the next zone, which takes its value from the following sample; in the
    // third zone such a jump is passed over.
    if (std::fabs(w - mv) < 2) {
      if (mv > w) mv = static_cast<int>(w);
      *ends[zone - 1] = j;
    } else if (zone == 1) {
      *m2 = static_cast<int>(w);
      zone = 2;
      fresh = true;
    } else if (zone == 2) {
      *m3 = *m2;
      zone = 3;
      fresh = true;
    }
  }
  *e1 = *e1 * n / 20;
  *e2 = *e2 * n / 20;
  *e3 = *e3 * n / 20;
  // With Q = 10 and n = 40 this is 10 + 40 * 2 = 90. Below Q = 10 the integer division gives 0, so
  // n is added just once.
  int c2 = Q + n * (1 + (10 * Q) / 100);
  if (c2 < 8) c2 = Q + 12;
  // Segments shorter than 4 on average are not worth their number, so a short curve falls back to
  // 8.
  if (L / c2 < 4) c2 = 8;
  if (c2 > 300) c2 = 300;
  return c2;
}

namespace {
// Work buffers of one path, released on every way out.
struct WorkBuffers {
  // The engine's pointers lead into this object's own arrays, so it must not be copied. The
  // destructor sets them to null instead of restoring earlier values: two of these must not
  // overlap for one job, or the outer one loses its buffers.
  explicit WorkBuffers(NDecoupe& j) : job(j) {
    job.m_workPoints = points;
    job.m_workValues = values;
  }
  ~WorkBuffers() {
    job.m_workPoints = nullptr;
    job.m_workValues = nullptr;
  }
  NDecoupe& job;
  CPoint points[20];
  double values[20];
};

// Runs one of the path element's operations on the engine's working copy of
// a path: the element holds the copy's geometry while the operation runs.
template <class Operation>
void OnElement(cutting::CutPath* path, Operation&& operation) {
  EPath element;
  path->ToElement(&element);
  operation(element);
  path->TakeGeometry(element);
}

// Measured along the control points, this is never shorter than the Bezier curve itself, so a
// small result proves that the curve is small too.
double PolygonLength(const POINT* p, int n) {
  double s = 0;
  for (int i = 0; i + 1 < n; ++i) s += SCalcul::Distance(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  return s;
}

// Arc length over K times Q, with K growing with the radius so that large arcs get longer
// segments. A radius of 4000 over a half turn is about 12566 / 800 * Q, or 78 at Q = 5. The limits
// replace rather than clamp: 150 becomes 100, 10 becomes 12 and 5 becomes 14.
double ArcDensity(int Q, const CPoint& start, const CPoint& centre, int direction,
                  const CPoint& end) {
  const double r = SCalcul::Distance(centre.x, centre.y, start.x, start.y);
  const double a = geo::ArcLength(start.x, start.y, centre.x, centre.y, end.x, end.y, direction);
  const double K = r / 1000 > 10 ? 2000 : r / 1000 > 5 ? 1200 : 800;
  double U = a / K * Q;
  if (U > 145) U = 100;
  if (U < 8) U = 14;
  if (r < 250) U = 14;
  if (U < 14) U = 12;
  return U;
}
}  // namespace

bool NDecoupe::PreparePathForCut(cutting::CutPath* path) {
  if (!path->IsConsistent()) return true;  // left unchanged
  // Must exist before the first CurveSplitPlan call, which would otherwise return its fallback
  // count and no zones.
  WorkBuffers buffers(*this);
  const int Q = CutResolution;
  std::vector<int> kinds;
  std::vector<CPoint> pts;
  // Leaves out a point equal to the one before it, so flattening adds no steps of zero length.
  auto appendLine = [&](CPoint q) {
    if (!pts.empty() && pts.back() == q) return;
    kinds.push_back(cutting::CutPath::kLine);
    pts.push_back(q);
  };
  // p walks the points beside the nodes: a move or line takes one point, a quadratic two, a cubic
  // or an arc three.
  size_t p = 0;
  const size_t nodeCount = path->kinds.size();
  for (size_t nodeIndex = 0; nodeIndex < nodeCount; ++nodeIndex) {
    const int kind = path->kinds[nodeIndex];
    m_curveMode = 0;
    const auto& src = path->points;
    switch (kind) {
      case cutting::CutPath::kMove:
        kinds.push_back(cutting::CutPath::kMove);
        pts.push_back(src[p]);
        p += 1;
        break;
      case cutting::CutPath::kLine:
        kinds.push_back(cutting::CutPath::kLine);
        pts.push_back(src[p]);
        p += 1;
        break;
      case cutting::CutPath::kCubic: {
        // A curve starts where the previous node ended; if it opens the path, its own first point
        // stands in for the start.
        const CPoint start = p > 0 ? src[p - 1] : src[p];
        POINT c[4] = {start, src[p], src[p + 1], src[p + 2]};
        // A curve whose control polygon is under 100 units becomes one straight line to its end.
        if (PolygonLength(c, 4) < 100) {
          kinds.push_back(cutting::CutPath::kLine);
          pts.push_back(src[p + 2]);
        } else {
          int e1, e2, e3, m1, m2, m3;
          const int plan = CurveSplitPlan(c, 4, &e1, &e2, &e3, &m1, &m2, &m3);
          std::vector<POINT> out;
          const int n = geo::FlattenBezierAdaptive(c, 4, plan, e1, e2, e3, m1, m2, m3, &out);
          for (int i = 1; i < n; ++i) appendLine(CPoint(out[static_cast<size_t>(i)].x, out[static_cast<size_t>(i)].y));
          // The last flattened point may miss the true end by rounding. It is moved onto the end
          // instead of adding another tiny step.
          if (pts.empty() || pts.back() != src[p + 2]) {
            if (pts.empty()) {
              kinds.push_back(cutting::CutPath::kLine);
              pts.push_back(src[p + 2]);
            } else {
              pts.back() = src[p + 2];
            }
          }
        }
        p += 3;
        break;
      }
      case cutting::CutPath::kArc: {
        const CPoint start = p > 0 ? src[p - 1] : src[p];
        // An arc stores its centre, then a point whose x carries the direction, then its end.
        const CPoint centre = src[p], end = src[p + 2];
        const int dir = src[p + 1].x;
        const double U = ArcDensity(Q, start, centre, dir, end);
        std::vector<CPoint> arc;
        geo::FlattenArc(centre.x, centre.y, start.x, start.y, end.x, end.y, dir, U, &arc);
        for (const CPoint& q : arc) appendLine(q);
        // When a closed path finishes with an arc, its first point is moved onto the arc's last
        // one so that the outline meets exactly.
        if (nodeIndex + 1 == nodeCount && path->closed && !pts.empty()) pts.front() = pts.back();
        p += 3;
        break;
      }
      case cutting::CutPath::kQuad: {
        const CPoint start = p > 0 ? src[p - 1] : src[p];
        POINT c[3] = {start, src[p], src[p + 1]};
        if (PolygonLength(c, 3) < 100) {
          kinds.push_back(cutting::CutPath::kLine);
          pts.push_back(src[p + 1]);
        } else {
          int e1, e2, e3, m1, m2, m3;
          int n = CurveSplitPlan(c, 3, &e1, &e2, &e3, &m1, &m2, &m3);
          if (m_isBrontel) n += 10;
          std::vector<POINT> out(static_cast<size_t>(std::max(n, 2)));
          geo::EvalBezierPoints(c, 3, out.data(), n);
          for (int i = 1; i < n; ++i) appendLine(CPoint(out[static_cast<size_t>(i)].x, out[static_cast<size_t>(i)].y));
        }
        p += 2;
        break;
      }
      default:
        break;
    }
  }
  EPath flat;
  flat.m_kinds = std::move(kinds);
  flat.m_points = std::move(pts);
  flat.RemoveShortSteps(10);
  if (flat.m_erased) {
    // Nothing is left of the outline but a speck under the smallest step:
    // the element stands a stroke of 100 units in for it, which is not cut.
    path->kinds.clear();
    path->points.clear();
    return true;
  }
  path->kinds = std::move(flat.m_kinds);
  path->points = std::move(flat.m_points);
  return true;
}

// ---------------------------------------------------------------- elements

bool NDecoupe::TakesCoordinateLists() const {
  return !m_isPreart && !m_isIoline && m_model != "ZEPHRA" && m_xySeparator == ",";
}

// Entry for a whole element. It changes the given path in place: flattening, a new start, the
// overcut and the shift all stay in it. The knife is oriented before the first path, as
// PathToMoves clears m_jobStart.
void NDecoupe::CutPath(cutting::CutPath* path) {
  if (!path) return;
  if (m_jobStart && m_penDownPending) OrientKnife();
  if (path->closed && m_penDownPending) {
    // Flattening comes first, so the new start is chosen on an outline made of moves and lines.
    PreparePathForCut(path);
    OnElement(path, [](EPath& e) { e.SetStartByAngle(0.0, true); });
  }
  if (m_addSpace && m_addSpaceGap > 0) {
    if (TakesCoordinateLists()) m_repeatMode = 1;
    // The gap is scaled by ten: a gap of 3 gives g = 30.
    const double g = m_addSpaceGap * 10.0;
    double length = 0;
    OnElement(path, [&](EPath& e) { e.AddOvercut(g, &m_flattenState, &length); });
    path->RecalcBounds();
    const RECT& b = path->GetBounds();
    // The overcut can push the outline below zero. Unless limits are ignored, the whole path then
    // moves by g + 2 in both directions, 32 for g = 30, which keeps its shape.
    if ((b.left < 0 || b.top < 0) && m_ignoreLimits == 0) {
      const int shift = static_cast<int>(g) + 2;
      path->Move(shift, shift);
    }
  }
  PathToMoves(path);
}

namespace {
// The bounds come from the caller's shape, not from the points, so a partial outline keeps the
// full shape's bounds. Marking it closed lets CutPath choose a new start for it.
cutting::CutPath PathFromOutline(const std::vector<CPoint>& pts, const RECT& bounds) {
  cutting::CutPath path;
  for (size_t i = 0; i < pts.size(); ++i) {
    path.kinds.push_back(i == 0 ? cutting::CutPath::kMove : cutting::CutPath::kLine);
    path.points.push_back(pts[i]);
  }
  path.SetBounds(bounds);
  path.closed = true;
  return path;
}

int ClampCount(int n) {
  if (n < 8) n = 25;
  if (n > 500) n = 500;
  return n;
}
}  // namespace

void NDecoupe::CutEllipse(const CutShape& ellipse, int x1, int y1, int x2, int y2) {
  RECT b = ellipse.bounds;
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  m_elementBounds = b;
  const int w = b.right - b.left, h = b.bottom - b.top;
  // Both sides must be under 5 for the shape to be dropped; a thin one of 3 by 200 is still cut.
  if (w < 5 && h < 5) return;
  if (CutResolution < 1) CutResolution = 1;
  const int Q = CutResolution;
  const int s = std::max(w, h);
  int n;
  // The division truncates before Q multiplies: s = 6000 with Q = 3 gives 20 * 3 = 60, while s =
  // 250 gives 0 and is raised to 25.
  if (s < 10000) {
    n = std::max((s / 300) * Q, 25);
  } else if (s > 10000 && s < 50000) {
    n = std::max((s / 1500) * Q, 150);
  } else {
    n = std::max((s / 5000) * Q, 200);
  }
  n = ClampCount(n);
  std::vector<CPoint> pts;
  geo::FlattenEllipseArcByCount(b.left, b.top, b.right, b.bottom, x1, y1, x2, y2, 0, &pts, n);
  cutting::CutPath path = PathFromOutline(pts, b);
  path.routerDepth = ellipse.routerDepth;
  CutPath(&path);
}

void NDecoupe::CutCircle(const CutShape& circle, int x1, int y1, int x2, int y2) {
  RECT b = circle.bounds;
  if (b.left > b.right) std::swap(b.left, b.right);
  if (b.top > b.bottom) std::swap(b.top, b.bottom);
  m_elementBounds = b;
  if (CutResolution < 1) CutResolution = 1;
  const int Q = CutResolution;
  // The radius comes from the height alone, halved as an integer, so a height of 301 gives 150.
  const double R = static_cast<double>((b.bottom - b.top) / 2);
  int n;
  // Unlike the ellipse, the fraction survives until Q has multiplied: R = 1000 with Q = 10 gives
  // 66. R = 9000 gives 600, which ClampCount cuts to 500.
  if (R < 10000) {
    n = std::max(static_cast<int>(R / 150 * Q), 30);
  } else if (R > 10000 && R < 50000) {
    n = std::max(static_cast<int>(R / 1500 * Q), 150);
  } else {
    n = std::max(static_cast<int>(R / 5000 * Q), 200);
  }
  n = ClampCount(n);
  std::vector<CPoint> pts;
  geo::FlattenEllipseArcByCount(b.left, b.top, b.right, b.bottom, x1, y1, x2, y2, 0, &pts, n);
  if (TakesCoordinateLists()) m_repeatMode = 1;
  cutting::CutPath path = PathFromOutline(pts, b);
  path.routerDepth = circle.routerDepth;
  CutPath(&path);
}

void NDecoupe::CutDrillPoint(int x, int y, double depth, double lift, int /*reserved*/) {
  // Holes need the same quarter turn that PathToMoves gives to paths, with the material width
  // added to y afterwards.
  if (m_routerRotate) {
    CPoint r;
    geo::RotatePoint(&r, 0, 0, x, y, -PI / 2);
    x = r.x;
    y = r.y + (m_material.right - m_material.left);
  }
  // A router driven by lift and plunge commands travels to the hole at the
  // lift, goes down to the hole's depth on the spot and comes up again
  // before it leaves.
  std::string up = m_zLiftTemplate, down = m_zPlungeTemplate;
  const bool hasLift = ExpandZLift(up);
  const bool hasPlunge = ExpandZDepthTo(down, depth);
  // Sends a command if its template could be expanded, so a machine without lift or plunge
  // templates gets just the moves and the depth.
  auto write = [this](bool has, const std::string& command) {
    if (!has) return;
    m_lineState = 0;
    WriteData(command, 1);
  };
  write(hasLift, up);
  if (hasLift) ToolLifted();
  MoveTo(x, y);
  SendRouterDepth(depth, lift);
  write(hasPlunge, down);
  if (hasPlunge) ToolPlunged(std::string());
  // A draw to the spot where the tool already stands: the hole is made without sideways travel.
  LineTo(x, y);
  write(hasLift, up);
  if (hasLift) ToolLifted();
  MoveTo(x, y);
}

// lastIndex is the index of the last point, not a count: 3 means four points. The closing line
// returns to the first one.
void NDecoupe::CutPolygon(const CPoint* points, int lastIndex) {
  if (!points || lastIndex < 0) return;
  MoveTo(points[0].x, points[0].y);
  for (int i = 1; i <= lastIndex; ++i) LineTo(points[i].x, points[i].y);
  LineTo(points[0].x, points[0].y);
}

void NDecoupe::CutOpenPolygon(const CPoint* points, int lastIndex) {
  if (!points || lastIndex < 0) return;
  MoveTo(points[0].x, points[0].y);
  for (int i = 1; i <= lastIndex; ++i) LineTo(points[i].x, points[i].y);
}

int NDecoupe::CutPolylines(const CPoint* points, const int* runLengths, int runCount) {
  if (!points || !runLengths) return 1;
  // k runs on across the runs, which lie one after another: lengths 3 and 2 use points 0 to 2 and
  // then 3 to 4. The point array must hold the sum of all lengths.
  size_t k = 0;
  for (int r = 0; r < runCount; ++r) {
    for (int i = 0; i < runLengths[r]; ++i, ++k) {
      if (i == 0) {
        MoveTo(points[k].x, points[k].y);
      } else {
        LineTo(points[k].x, points[k].y);
      }
    }
  }
  return 1;
}

int NDecoupe::CutPolylines2(const CPoint* points, const int* runLengths, int runCount) {
  return CutPolylines(points, runLengths, runCount);
}

void NDecoupe::CutRectangle(const RECT& r) {
  cutting::CutPath path(r);
  CutPath(&path);
}

// Travels to the right edge and back at y = 0 without cutting.
void NDecoupe::FeedAndReturn(const RECT& r) {
  if (m_isBrontel) return;
  MoveTo(r.right, 0);
  MoveTo(0, 0);
}

// ---------------------------------------------------------------- path to moves

int NDecoupe::PathToMoves(cutting::CutPath* path) {
  // The result is 1 when the path was sent through the loop below. It is 0 when the path was
  // refused, empty or too small, and also after a dashed cut.
  if (!path->IsConsistent()) {
    m_lastError = "a path asks for more points than it holds; it was not cut";
    return 0;
  }
  if (m_routerRotate) {
    int w = m_material.right - m_material.left;
    if (w > 119000 && m_ignoreLimits == 0) w = 123000;
    path->Rotate(0, 0, -PI / 2);
    path->Move(0, w);
  }
  m_elementBounds = path->GetBounds();
  // CutPath has already tested both flags for this path, so setting them here takes effect from
  // the next element on.
  if (m_isBrontel) {
    m_penDownPending = 1;
    m_addSpace = 1;
  }
  if (path->kinds.empty()) return 0;  // nothing left to cut
  const CutEnvironment& env = CutEnv();
  // A path with no depth of its own goes down to the panel's depth, not to
  // the one the path before it left on the router. A depth written below
  // zero is that far below the surface.
  const double own = std::fabs(path->routerDepth);
  const double depth = own > 0 ? own : std::fabs(env.routerDepth);
  // Once a depth has been sent, a depth of 0 is sent as well; otherwise the earlier path's depth
  // would stay in force.
  if (depth > 0 || m_routerDepthSent) SendRouterDepth(depth, env.routerLift);
  auto tiny = [](const RECT& b) { return b.right - b.left < 5 && b.bottom - b.top < 5; };
  // The stored bounds may be out of date, so a path with at least two nodes is measured again
  // before it is given up as too small.
  if (tiny(m_elementBounds) || path->kinds.size() < 2) {
    if (path->kinds.size() >= 2) path->RecalcBounds();
    m_elementBounds = path->GetBounds();
    if (tiny(m_elementBounds)) return 0;
  }
  path->SnapStartToEnd();
  if (m_isMinicut) m_penDownPending = 1;
  m_jobStart = 0;
  if (path->penStyle >= 7) {
    CutDashed(path);
    return 0;
  }
  cutting::CutPath rebuilt;
  cutting::CutPath* work = path;
  if (m_rebuildPaths) {
    // Curves become arcs and lines, which G-code sends whole.
    rebuilt = *path;
    OnElement(&rebuilt, [](EPath& e) {
      // BuildCutCopy returns an object that the caller owns; the unique_ptr frees it once its
      // nodes and points have been moved out.
      std::unique_ptr<EPath> copy(e.BuildCutCopy());
      e.m_kinds = std::move(copy->m_kinds);
      e.m_points = std::move(copy->m_points);
    });
    work = &rebuilt;
  }
  WorkBuffers buffers(*this);
  std::string lift = m_zLiftTemplate, plunge = m_zPlungeTemplate;
  const bool hasLift = ExpandZLift(lift);
  // The plunge goes to the path's own depth (each pass of an engraved path
  // carries its own), else to the panel's.
  const bool hasPlunge = own > 0 ? ExpandZDepthTo(plunge, own) : ExpandZDepth(plunge);
  m_drawChainOpen = 0;
  m_lastPointOfPath = 0;
  if (m_speedControl && m_speedDelay > 0) OnElement(work, [](EPath& e) { e.SplitLongSegments(150.0); });
  // Taken after the splitting above, which can add nodes; an earlier index would mark the wrong
  // node as the end of the path.
  const size_t last = work->kinds.empty() ? 0 : work->kinds.size() - 1;
  // The plunge of this path is also the one the panel clipping sends where
  // the cut enters the panel: in a panel the tool goes down there, not at
  // the path's start, which may lie outside.
  if (hasPlunge) m_zPlunge = plunge;
  const bool inPanel = m_panelMode && m_panel >= 0;
  // Plunges once per run of cuts: a move clears m_drawChainOpen and the first line sets it, so the
  // lines that follow go on at depth.
  auto doPlunge = [&] {
    if (!m_drawChainOpen && hasPlunge && !inPanel) {
      m_lineState = 0;
      WriteData(plunge, 1);
      ToolPlunged(plunge);
    }
  };
  const int passes = std::max(1, m_pathRepeat);
  for (int pass = 1; pass <= passes; ++pass) {
    // Reversing adds up over the passes, so pass 2 runs backwards and pass 3 forwards again. Each
    // pass then starts where the last one ended on an open path.
    if (m_isMinicut && pass > 1) OnElement(work, [](EPath& e) { e.Reverse(); });
    const auto& kinds = work->kinds;
    const auto& pts = work->points;
    size_t k = 0;
    for (size_t node = 0; node < kinds.size(); ++node) {
      m_curveMode = 0;
      const bool isLast = node == last;
      switch (kinds[node]) {
        case cutting::CutPath::kMove:
          if (hasLift) {
            m_lineState = 0;
            WriteData(lift, 1);
            ToolLifted();
          }
          MoveTo(pts[k].x, pts[k].y);
          k += 1;
          m_drawChainOpen = 0;
          break;
        case cutting::CutPath::kLine:
          doPlunge();
          // Set ahead of LineTo, so the flag is already up when the path's final point is sent.
          m_lastPointOfPath = isLast;
          LineTo(pts[k].x, pts[k].y);
          k += 1;
          m_drawChainOpen = 1;
          break;
        case cutting::CutPath::kCubic: {
          POINT q[4] = {k > 0 ? pts[k - 1] : pts[k], pts[k], pts[k + 1], pts[k + 2]};
          doPlunge();
          // The limit here is 30 units, against 100 in PreparePathForCut, so an open path keeps
          // more of its small curves.
          if (PolygonLength(q, 4) < 30) {
            if (isLast) m_lastPointOfPath = 1;
            LineTo(q[3].x, q[3].y);
          } else {
            int e1, e2, e3, m1, m2, m3;
            const int plan = CurveSplitPlan(q, 4, &e1, &e2, &e3, &m1, &m2, &m3);
            std::vector<POINT> out;
            const int n = geo::FlattenBezierAdaptive(q, 4, plan, e1, e2, e3, m1, m2, m3, &out);
            m_curveMode = 1;
            for (int i = 1; i < n; ++i) {
              // Both end flags go up for the final segment alone. The path's flag also needs this
              // curve to be the last node.
              m_lastCurvePoint = i == n - 1;
              if (isLast) m_lastPointOfPath = i == n - 1;
              m_drawChainOpen = i >= 2;
              LineTo(out[static_cast<size_t>(i)].x, out[static_cast<size_t>(i)].y);
            }
          }
          k += 3;
          break;
        }
        case cutting::CutPath::kQuad: {
          POINT q[3] = {k > 0 ? pts[k - 1] : pts[k], pts[k], pts[k + 1]};
          doPlunge();
          int e1, e2, e3, m1, m2, m3;
          const int n = CurveSplitPlan(q, 3, &e1, &e2, &e3, &m1, &m2, &m3);
          std::vector<POINT> out(static_cast<size_t>(std::max(n, 2)));
          geo::EvalBezierPoints(q, 3, out.data(), n);
          m_curveMode = 1;
          for (int i = 1; i < n; ++i) {
            m_lastCurvePoint = i == n - 1;
            if (isLast) m_lastPointOfPath = i == n - 1;
            if (i >= 2) m_drawChainOpen = 1;
            LineTo(out[static_cast<size_t>(i)].x, out[static_cast<size_t>(i)].y);
          }
          k += 2;
          break;
        }
        case cutting::CutPath::kArc: {
          const CPoint S = k > 0 ? pts[k - 1] : pts[k];
          const CPoint C = pts[k];
          const int d = pts[k + 1].x;
          const CPoint E = pts[k + 2];
          doPlunge();
          m_drawChainOpen = 1;
          // A whole arc cannot go through the panel clipping, which works on straight segments, so
          // with a panel selected it is flattened.
          if (m_model == "GCODE" && m_panel == -1 && m_rebuildPaths && ArcPrintsWhole(S, C, E)) {
            SendArc(S.x, S.y, E.x, E.y, d, C.x, C.y);
          } else {
            const double r = SCalcul::Distance(C.x, C.y, S.x, S.y);
            // With a resolution of 10 and a radius of 40000 this is 10 + 12 + 10 = 32. Anything
            // above 145 drops to 100.
            double q = r < 12000000 ? CutResolution + 12 + r / 4000 : 100;
            if (q > 145) q = 100;
            if (q < 3) q = 12;
            std::vector<CPoint> arc;
            geo::FlattenArc(C.x, C.y, S.x, S.y, E.x, E.y, d, q, &arc);
            m_drawChainOpen = 0;
            m_curveMode = 1;
            const int n = static_cast<int>(arc.size());
            for (int i = 0; i < n; ++i) {
              m_lastCurvePoint = i == n - 1;
              if (isLast) m_lastPointOfPath = i == n - 1;
              LineTo(arc[static_cast<size_t>(i)].x, arc[static_cast<size_t>(i)].y);
              if (i >= 2) m_drawChainOpen = 1;
            }
          }
          k += 3;
          break;
        }
        default:
          break;
      }
    }
  }
  // Polylines and drill points call MoveTo and LineTo directly, so the flags of this path must not
  // reach them.
  m_curveMode = 0;
  m_lastPointOfPath = 0;
  m_drawChainOpen = 0;
  // What is cut next without a plunge of its own goes to the panel's depth.
  m_zPlunge.clear();
  return 1;
}

// Tells whether an arc keeps its meaning once its coordinates are rounded for printing. If not,
// PathToMoves sends it as short lines.
bool NDecoupe::ArcPrintsWhole(const CPoint& start, const CPoint& centre, const CPoint& end) const {
  // The printed grid: one unit of the last decimal, in steps.
  const bool fixed = m_numberFormat.size() == 4 && m_numberFormat[0] == '%' &&
                     m_numberFormat[1] == '.' && m_numberFormat[3] == 'f';
  // "%.3f" gives 3. A format of another form counts as 0 decimals, the coarsest grid, which sends
  // more of the small arcs as lines.
  const int decimals = fixed && m_numberFormat[2] >= '0' && m_numberFormat[2] <= '9' ? m_numberFormat[2] - '0' : 0;
  // A divisor of 1000 with 3 decimals gives a grid of 1 step, and the radius must then be at least
  // 10 steps.
  const double grid = m_coordDivisor * std::pow(10.0, -decimals);
  const double r = std::hypot((start.x - centre.x) * m_scaleX, (start.y - centre.y) * m_scaleY);
  if (r < 10 * grid) return false;  // start, end and centre rounded apart
  if (start == end) return true;    // a whole turn
  auto printed = [&](int v, double scale) {
    // The small nudge away from zero keeps a product such as 299.99999999 from being cut to 299.
    const double steps = std::trunc(v * scale + (v >= 0 ? 1e-7 : -1e-7));  // as the moves convert
    return FormatNumber(steps / m_coordDivisor);
  };
  // An end that prints as the start would read as a whole turn.
  return printed(start.x, m_scaleX) != printed(end.x, m_scaleX) ||
         printed(start.y, m_scaleY) != printed(end.y, m_scaleY);
}

// Alternates cut stretches and gaps of about D units. With style 7 and points 200 apart, the sum
// passes 500 at the third point, the dash goes out, and the next one starts three points later.
void NDecoupe::CutDashed(cutting::CutPath* path) {
  const int D = path->penStyle == 8 ? 1000 : 500;
  cutting::CutPath copy = *path;
  // A dash can end just at a point, so long segments are split first. This happens on a copy,
  // which leaves the caller's path as it was.
  OnElement(&copy, [](EPath& e) { e.SplitLongSegmentsByUnit(); });
  const auto& pts = copy.points;
  int acc = 0;
  bool gap = false;
  std::vector<CPoint> dash;
  for (size_t i = 1; i < pts.size(); ++i) {
    // The sum is cut to an integer at each step, so the lost fractions make a dash slightly longer
    // than D.
    acc = static_cast<int>(acc + SCalcul::Distance(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y));
    if (gap) {
      if (acc > D) {
        acc = 0;
        gap = false;
        dash.push_back(pts[i]);
      }
    } else {
      dash.push_back(pts[i]);
    }
    // dash is never empty here: both ways of arriving with gap false have just added a point.
    if (!gap && acc > D) {
      MoveTo(dash[0].x, dash[0].y);
      for (size_t j = 1; j < dash.size(); ++j) LineTo(dash[j].x, dash[j].y);
      acc = 0;
      gap = true;
      dash.clear();
    }
  }
}

