// Booleans of two closed paths and the welds of contour lists, with the
// Clipper library as the reference for shapes that cross.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "offset/booleans.h"
#include "offset/tests/peer_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace boolean_test {

using namespace peer;

namespace {

struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

enum class Op { kUnion, kIntersection, kDifference };

std::unique_ptr<EPath> Apply(EPath& a, EPath& b, Op op) {
  switch (op) {
    case Op::kUnion: return std::unique_ptr<EPath>(a.WeldPath(&b));
    case Op::kIntersection: return std::unique_ptr<EPath>(a.IntersectPath(&b));
    default: return std::unique_ptr<EPath>(a.SubtractPath(&b));
  }
}

ClipperLib::Paths PeerBoolean(const Poly& a, const Poly& b, Op op) {
  ClipperLib::Clipper c;
  c.AddPath(ToClipper(a), ClipperLib::ptSubject, true);
  c.AddPath(ToClipper(b), ClipperLib::ptClip, true);
  ClipperLib::Paths sol;
  c.Execute(op == Op::kUnion          ? ClipperLib::ctUnion
            : op == Op::kIntersection ? ClipperLib::ctIntersection
                                      : ClipperLib::ctDifference,
            sol, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  return sol;
}

std::vector<CPoint> Corners(const EPath& p) { return std::vector<CPoint>(p.m_points.begin(), p.m_points.end() - 1); }

Poly Moved(Poly p, int dx, int dy) {
  for (CPoint& c : p) c.Offset(dx, dy);
  return p;
}

Poly Rotated(const Poly& p, double angle) {
  Poly out;
  for (const CPoint& c : p)
    out.push_back(CPoint(static_cast<int>(std::lround(c.x * std::cos(angle) - c.y * std::sin(angle))),
                         static_cast<int>(std::lround(c.x * std::sin(angle) + c.y * std::cos(angle)))));
  return out;
}

}  // namespace

TEST(Booleans, TwoOverlappingSquares) {
  auto a = PolygonPath(Rect(0, 0, 1000, 1000));
  auto b = PolygonPath(Rect(500, 500, 1000, 1000));
  struct Case {
    Op op;
    std::vector<CPoint> corners;
  };
  const std::vector<Case> table = {
      {Op::kUnion, {{500, 1000}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 500}, {1500, 500}, {1500, 1500}, {500, 1500}}},
      {Op::kIntersection, {{1000, 500}, {1000, 1000}, {500, 1000}, {500, 500}}},
      {Op::kDifference, {{500, 1000}, {0, 1000}, {0, 0}, {1000, 0}, {1000, 500}, {500, 500}}},
  };
  for (const Case& c : table) {
    auto r = Apply(*a, *b, c.op);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->m_contourCount, 1);
    EXPECT_TRUE(r->m_closed);
    EXPECT_EQ(Corners(*r), c.corners);
  }
}

TEST(Booleans, WithoutCrossingTheContainmentTableDecides) {
  auto big = PolygonPath(Rect(0, 0, 3000, 3000));
  auto small = PolygonPath(Rect(1000, 1000, 500, 500));
  auto far = PolygonPath(Rect(10000, 0, 500, 500));
  auto ring = PolygonPath({{0, 0}, {3000, 0}, {3000, 3000}, {2900, 3000}, {2900, 100}, {0, 100}});
  auto dot = PolygonPath(Rect(2000, 2000, 300, 300));  // inside ring's bounds, outside the ring
  // B inside A.
  auto u = Apply(*big, *small, Op::kUnion);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->m_contourCount, 2);
  EXPECT_EQ(u->m_points.size(), big->m_points.size() + small->m_points.size());
  auto i = Apply(*big, *small, Op::kIntersection);
  ASSERT_TRUE(i);
  EXPECT_EQ(i->m_points, small->m_points);
  EXPECT_FALSE(Apply(*big, *small, Op::kDifference));
  // A inside B.
  u = Apply(*small, *big, Op::kUnion);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->m_points, big->m_points);
  i = Apply(*small, *big, Op::kIntersection);
  ASSERT_TRUE(i);
  EXPECT_EQ(i->m_points, small->m_points);
  EXPECT_FALSE(Apply(*small, *big, Op::kDifference));
  // Bounds that meet, outlines apart.
  for (Op op : {Op::kUnion, Op::kIntersection, Op::kDifference}) EXPECT_FALSE(Apply(*ring, *dot, op));
  // Bounds apart: only the difference answers, with the copy of A.
  EXPECT_FALSE(Apply(*big, *far, Op::kUnion));
  EXPECT_FALSE(Apply(*big, *far, Op::kIntersection));
  big->m_pathMark = 7;
  auto d = Apply(*big, *far, Op::kDifference);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->m_points, big->m_points);
  EXPECT_EQ(d->m_pathMark, 7);
  far->m_pathMark = -999;
  d = Apply(*big, *far, Op::kDifference);
  EXPECT_EQ(d->m_pathMark, 12345);
}

TEST(Booleans, BoundsTouchingAlongAnEdgeCountAsMeeting) {
  // The difference tells the two answers apart: bounds that meet lead to the
  // outline test (here: no crossing, no result), bounds apart to the copy.
  auto a = PolygonPath(Rect(0, 0, 1000, 1000));
  auto touching = PolygonPath(Rect(1000, 0, 1000, 1000));
  auto apart = PolygonPath(Rect(1001, 0, 1000, 1000));
  touching->m_pathMark = apart->m_pathMark = -999;
  EXPECT_FALSE(Apply(*a, *touching, Op::kDifference));
  auto d = Apply(*a, *apart, Op::kDifference);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->m_pathMark, 12345);
}

TEST(Booleans, CrossingShapesMatchThePeer) {
  struct Pair {
    const char* name;
    Poly a, b;
  };
  const std::vector<Pair> table = {
      {"overlapping squares", Rect(0, 0, 100000, 100000), Rect(30000, 40000, 100000, 100000)},
      {"identical squares", Rect(0, 0, 100000, 100000), Rect(0, 0, 100000, 100000)},
      {"circles", Circle(0, 0, 200000, 256), Circle(150000, 50000, 200000, 256)},
      {"star 1 deg", Star(0, 0, 400000, 5, 1.0), Rotated(Star(0, 0, 400000, 5, 1.0), 0.3)},
      {"star 5 deg", Star(0, 0, 400000, 7, 5.0), Circle(100000, 0, 150000, 128)},
      {"star 10 deg", Star(0, 0, 400000, 9, 10.0), Moved(Star(0, 0, 400000, 9, 10.0), 60000, 20000)},
      {"combs", Comb(0, 0, 12, 2000, 3000, 60000, 20000), Moved(Comb(0, 0, 12, 2000, 3000, 60000, 20000), 2500, 30000)},
      {"spiral", Spiral(0, 0, 4, 9000, 3000), Rect(-20000, -100000, 40000, 200000)},
  };
  for (const Pair& p : table) {
    auto a = PolygonPath(p.a);
    auto b = PolygonPath(p.b);
    for (Op op : {Op::kUnion, Op::kIntersection, Op::kDifference}) {
      SCOPED_TRACE(std::string(p.name) + " op " + std::to_string(static_cast<int>(op)));
      auto r = Apply(*a, *b, op);
      const ClipperLib::Paths peerOut = PeerBoolean(p.a, p.b, op);
      const ClipperLib::Paths mine = r ? ToClipper(*r) : ClipperLib::Paths{};
      int o1, h1, o2, h2;
      CountContours(mine, &o1, &h1, 100);
      CountContours(peerOut, &o2, &h2, 100);
      EXPECT_EQ(o1, o2);
      EXPECT_EQ(h1, h2);
      const double area = std::max(std::fabs(Area(peerOut)), std::fabs(Area(ToClipper(p.a))) * 1e-3);
      EXPECT_LT(XorArea(mine, peerOut), 0.005 * area);
    }
  }
}

TEST(Booleans, DegenerateAndRandomInputKeepEveryContour) {
  struct Pair {
    const char* name;
    Poly a, b;
  };
  std::vector<Pair> table = {
      {"coincident edge", Rect(0, 0, 1000, 1000), Rect(500, 0, 1000, 1000)},
      {"touching vertices", Rect(0, 0, 1000, 1000), Rect(1000, 1000, 1000, 1000)},
      {"zero-area spike", {{0, 0}, {1000, 0}, {1000, 500}, {3000, 500}, {1000, 500}, {1000, 1000}, {0, 1000}},
       Rect(500, 200, 1000, 600)},
      {"self-crossing operand", {{0, 0}, {2000, 2000}, {2000, 0}, {0, 2000}}, Rect(500, -500, 1000, 3000)},
      {"million-unit span", Rect(-1000000, -1000000, 2000000, 2000000), Circle(900000, 0, 300000, 180)},
  };
  std::mt19937 rng(1234);
  for (int k = 0; k < 40; ++k)
    table.push_back({"random", RandomPolygon(rng, 0, 0, 20000, 90000, 6 + k % 30),
                     RandomPolygon(rng, 30000, 10000, 20000, 90000, 6 + (k * 7) % 30)});
  for (const Pair& p : table) {
    auto a = PolygonPath(p.a);
    auto b = PolygonPath(p.b);
    for (Op op : {Op::kUnion, Op::kIntersection, Op::kDifference}) {
      SCOPED_TRACE(std::string(p.name) + " op " + std::to_string(static_cast<int>(op)));
      auto r = Apply(*a, *b, op);
      const ClipperLib::Paths peerOut = PeerBoolean(p.a, p.b, op);
      const ClipperLib::Paths mine = r ? ToClipper(*r) : ClipperLib::Paths{};
      const double peerArea = std::fabs(Area(peerOut));
      if (!r) {
        // No result only where the outlines do not really overlap (they
        // touch, or one holds the other): the caller keeps its operands.
        const double common = std::fabs(Area(PeerBoolean(p.a, p.b, Op::kIntersection)));
        const double areaA = std::fabs(Area(ToClipper(p.a))), areaB = std::fabs(Area(ToClipper(p.b)));
        const bool nested = std::fabs(common - std::min(areaA, areaB)) < 1e-6 * std::min(areaA, areaB);
        EXPECT_TRUE(common < 1e-6 * std::min(areaA, areaB) || nested);
        continue;
      }
      if (peerArea < 1e4) continue;  // nothing of size to compare
      int o1, h1, o2, h2;
      CountContours(mine, &o1, &h1, 100);
      CountContours(peerOut, &o2, &h2, 100);
      EXPECT_EQ(o1 + h1, o2 + h2);
      EXPECT_LT(XorArea(mine, peerOut), 0.005 * peerArea);
    }
  }
}

TEST(SplitContours, EachContourOnItsOwnAndQuadraticNodesKeepTheirPoints) {
  EPath p;
  // A square, a contour 10 units tall (dropped), and a contour with a quadratic curve.
  p.m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeMove, kNodeLine, kNodeLine, kNodeLine,
               kNodeLine, kNodeMove, kNodeQuadratic, kNodeLine, kNodeLine};
  p.m_points = {{0, 0},         {100, 0},     {100, 100},   {0, 100},     {0, 0},     {200, 0},   {300, 0},
                {300, 10},      {200, 10},    {200, 0},     {400, 0},     {450, 80},  {500, 0},   {500, -40},
                {400, 0}};
  p.SetPenColor(RGB(0, 0, 255), 0);
  EPathList out;
  p.SplitContours(out);
  ASSERT_EQ(out.size(), 2u);
  EPath* sq = out.front();
  EPath* q = out.back();
  EXPECT_EQ(sq->m_points.size(), 5u);
  EXPECT_TRUE(sq->m_closed);
  EXPECT_EQ(sq->GetPenColor(), RGB(0, 0, 255));
  EXPECT_EQ(q->m_kinds, (std::vector<int>{kNodeMove, kNodeQuadratic, kNodeLine, kNodeLine}));
  EXPECT_EQ(q->m_points.back(), CPoint(400, 0));
  EXPECT_TRUE(q->m_closed);
  EXPECT_EQ(p.m_contourCount, 0);
  for (EPath* e : out) delete e;
}

}  // namespace boolean_test

namespace boolean_test {

namespace {

struct ArcCircle {
  CPoint c;
  int r;
};

// A circle of four quarter arcs from its rightmost point, turning clockwise
// (an outer contour as the weld takes it) or counter-clockwise.
std::unique_ptr<EPath> CircleOfArcs(const ArcCircle& k, bool clockwise) {
  auto p = std::make_unique<EPath>();
  const int s = clockwise ? -1 : 1, x = k.c.x, y = k.c.y, r = k.r;
  const CPoint dir(clockwise ? 1 : 0, 0);
  p->m_kinds = {kNodeMove, kNodeArc, kNodeArc, kNodeArc, kNodeArc};
  p->m_points = {{x + r, y}, k.c, dir, {x, y + s * r}, k.c, dir, {x - r, y}, k.c, dir, {x, y - s * r}, k.c, dir,
                 {x + r, y}};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

// Every arc of the paths checked against the circle its ends lie on: its
// centre and radius may differ from that circle's by `tolerance` at most.
// The number of arcs looked at.
int CheckArcsOnCircles(const EPathList& paths, const std::vector<ArcCircle>& circles, double tolerance,
                       const std::string& what) {
  int arcs = 0;
  for (const EPath* p : paths) {
    for (std::size_t i = 0, at = 0; i < p->m_kinds.size(); ++i) {
      const int kind = p->m_kinds[i];
      if (kind == kNodeArc) {
        ++arcs;
        const CPoint start = p->m_points[at - 1], centre = p->m_points[at], end = p->m_points[at + 2];
        // The circle both ends lie on (within the rounding of crossings).
        const ArcCircle* source = nullptr;
        double best = 1e18;
        for (const ArcCircle& k : circles) {
          const double off =
              std::max(std::fabs(std::hypot(double(start.x) - k.c.x, double(start.y) - k.c.y) - k.r),
                       std::fabs(std::hypot(double(end.x) - k.c.x, double(end.y) - k.c.y) - k.r));
          if (off < best) {
            best = off;
            source = &k;
          }
        }
        EXPECT_LT(best, 2.0) << what << ": the arc from " << start.x << "," << start.y << " to " << end.x << ","
                             << end.y << " lies on no circle";
        const double radius = std::hypot(double(end.x) - centre.x, double(end.y) - centre.y);
        EXPECT_LE(std::hypot(double(centre.x) - source->c.x, double(centre.y) - source->c.y), tolerance)
            << what << ": the arc from " << start.x << "," << start.y << " to " << end.x << "," << end.y
            << " has its centre at " << centre.x << "," << centre.y << ", the circle's is " << source->c.x << ","
            << source->c.y;
        EXPECT_LE(std::fabs(radius - source->r), tolerance)
            << what << ": the arc from " << start.x << "," << start.y << " to " << end.x << "," << end.y
            << " has radius " << radius << ", the circle's is " << source->r;
      }
      at += kind == kNodeArc || kind == kNodeBezier ? 3 : 1;
    }
  }
  return arcs;
}

}  // namespace

// Large circles drawn as arcs, welded: the arcs of the result are the
// circles' own, centres and radii within a few units.
TEST(WeldOfArcs, ArcsOfTheResultLieOnTheirCircles) {
  struct Case {
    const char* name;
    int radius;
    int count;
    int spread;
    unsigned seed;
  };
  const Case cases[] = {
      {"two", 200000, 2, 250000, 1},
      {"three", 200000, 3, 300000, 2},
      {"forty", 200000, 40, 1200000, 11},
      {"small", 2000, 12, 6000, 5},
      {"huge", 2000000, 6, 5000000, 7},
  };
  for (const Case& c : cases) {
    std::mt19937 rng(c.seed);
    std::uniform_int_distribution<int> at(0, c.spread);
    std::vector<ArcCircle> circles;
    EPathList outer, inner, welded, holes;
    for (int i = 0; i < c.count; ++i) {
      circles.push_back({CPoint(at(rng), at(rng)), c.radius});
      outer.push_back(CircleOfArcs(circles.back(), true).release());
    }
    EPath scratch;
    ASSERT_TRUE(scratch.WeldElementList(nullptr, outer, inner, welded, holes)) << c.name;
    const int arcs = CheckArcsOnCircles(welded, circles, 3.0, std::string(c.name) + " outer") +
                     CheckArcsOnCircles(holes, circles, 3.0, std::string(c.name) + " hole");
    EXPECT_GT(arcs, c.count) << c.name;
    for (EPathList* l : {&outer, &inner, &welded, &holes})
      for (EPath* p : *l) delete p;
  }
}

// The same for the weld of two paths, whichever way each circle turns.
TEST(WeldOfArcs, ArcsOfTheUnionOfTwoPathsLieOnTheirCircles) {
  const std::vector<ArcCircle> circles = {{CPoint(0, 0), 200000}, {CPoint(137421, 61234), 200000}};
  for (const bool firstClockwise : {false, true}) {
    for (const bool secondClockwise : {false, true}) {
      const std::string what = std::string(firstClockwise ? "clockwise" : "counter-clockwise") + " with " +
                               (secondClockwise ? "clockwise" : "counter-clockwise");
      auto a = CircleOfArcs(circles[0], firstClockwise);
      auto b = CircleOfArcs(circles[1], secondClockwise);
      std::unique_ptr<EPath> u(a->WeldPath(b.get()));
      ASSERT_TRUE(u) << what;
      EXPECT_EQ(u->m_contourCount, 1) << what;
      const EPathList result{u.get()};
      EXPECT_GE(CheckArcsOnCircles(result, circles, 3.0, what), 2) << what;
    }
  }
}

}  // namespace boolean_test

namespace boolean_test {

// Outlines that touch along lines at 45 degrees, several copies of each:
// the nudges that part touching outlines all move along that line at first,
// and the walk of the region came out with loops lost (the weld gave back
// nothing for eight outlines). The weld covers the peer's union.
TEST(WeldOfTouchingOutlines, CoversTheirRegion) {
  const Poly diamond{CPoint(0, 0), CPoint(10000, 10000), CPoint(0, 20000), CPoint(-10000, 10000), CPoint(0, 0)};
  struct Case {
    const char* name;
    Poly other;
  };
  const Case cases[] = {
      {"overlapping along an edge",
       {CPoint(5000, 5000), CPoint(15000, -5000), CPoint(25000, 5000), CPoint(15000, 15000), CPoint(5000, 5000)}},
      {"sharing an edge", {CPoint(0, 0), CPoint(10000, -10000), CPoint(20000, 0), CPoint(10000, 10000), CPoint(0, 0)}},
      {"a quadrilateral on an edge",
       {CPoint(5000, 5000), CPoint(9000, 1000), CPoint(12000, 4000), CPoint(8000, 8000), CPoint(5000, 5000)}},
  };
  for (const Case& c : cases) {
    for (int copies : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(copies) + " copies");
      EPathList outer, inner, welded, holes;
      ClipperLib::Paths flat;
      for (int k = 0; k < copies; ++k) {
        for (const Poly& p : {diamond, c.other}) {
          // Clockwise, as outer contours are handed to the weld.
          Poly q(p.rbegin(), p.rend());
          outer.push_back(PolygonPath(q).release());
          flat.push_back(ToClipper(q));
        }
      }
      ClipperLib::Clipper clip;
      clip.AddPaths(flat, ClipperLib::ptSubject, true);
      ClipperLib::Paths theirs;
      clip.Execute(ClipperLib::ctUnion, theirs, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      const double area = std::fabs(Area(theirs));
      EPath scratch;
      EXPECT_TRUE(scratch.WeldElementList(nullptr, outer, inner, welded, holes));
      double ours = 0;
      for (EPath* p : welded) ours += std::fabs(Area(ToClipper(*p)));
      for (EPath* p : holes) ours -= std::fabs(Area(ToClipper(*p)));
      EXPECT_NEAR(ours, area, 1e-4 * area);
      for (EPathList* l : {&outer, &inner, &welded, &holes})
        for (EPath* p : *l) delete p;
    }
  }
}

}  // namespace boolean_test

namespace boolean_test {

namespace {

// The configuration turned by quarter turns about the origin (exact on
// whole units).
Poly QuarterTurned(const Poly& p, int quarters) {
  Poly out;
  for (CPoint c : p) {
    for (int k = 0; k < quarters % 4; ++k) c = CPoint(-c.y, c.x);
    out.push_back(c);
  }
  return out;
}

// A polygon's corners without the points that lie on the line of their
// neighbours, the closing point dropped.
Poly TrueCorners(const Poly& p) {
  Poly v = p;
  if (v.size() > 1 && v.front() == v.back()) v.pop_back();
  for (bool changed = true; changed && v.size() > 2;) {
    changed = false;
    for (std::size_t i = 0; i < v.size() && v.size() > 2; ++i) {
      const CPoint a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
      const long long cross = static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
      if (cross == 0) {
        v.erase(v.begin() + static_cast<long>(i));
        changed = true;
      }
    }
  }
  return v;
}

// Outline points that turn straight back (a spike of no width) or repeat.
int BackTracks(const Poly& p) {
  Poly v = p;
  if (v.size() > 1 && v.front() == v.back()) v.pop_back();
  int found = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const CPoint a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
    if (a == b) {
      ++found;
      continue;
    }
    const long long cross = static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
    const long long dot = static_cast<long long>(b.x - a.x) * (c.x - b.x) + static_cast<long long>(b.y - a.y) * (c.y - b.y);
    if (cross == 0 && dot < 0) ++found;
  }
  return found;
}

// Half a disc standing on the edge x = 1000, 0 <= y <= 1000, bulging right.
Poly HalfDiscOnTheRightEdge() {
  Poly p;
  for (int k = 0; k <= 24; ++k) {
    const double a = -M_PI / 2 + M_PI * k / 24;
    p.push_back(CPoint(1000 + static_cast<int>(std::lround(500 * std::cos(a))),
                       500 + static_cast<int>(std::lround(500 * std::sin(a)))));
  }
  return p;
}

struct SharedEdgeCase {
  const char* name;
  std::vector<Poly> shapes;  // counter-clockwise
  int outlines;              // of their union
  // Polygons the weld refits as curves: their union is compared within a
  // fraction of its area and size, not unit by unit and corner by corner.
  bool refitted = false;
};

// Whether the bounds agree within the slack on every side.
bool BoundsAgree(const CRect& a, const CRect& b, int slack) {
  return std::abs(a.left - b.left) <= slack && std::abs(a.right - b.right) <= slack &&
         std::abs(a.top - b.top) <= slack && std::abs(a.bottom - b.bottom) <= slack;
}

std::vector<SharedEdgeCase> SharedEdgeCases() {
  return {
      {"squares sharing a full edge", {Rect(0, 0, 1000, 1000), Rect(1000, 0, 1000, 1000)}, 1},
      {"rectangles sharing a full edge", {Rect(0, 0, 3000, 1000), Rect(3000, 0, 2000, 1000)}, 1},
      {"squares sharing half an edge", {Rect(0, 0, 1000, 1000), Rect(1000, 500, 1000, 1000)}, 1},
      {"an L of three squares", {Rect(0, 0, 1000, 1000), Rect(1000, 0, 1000, 1000), Rect(0, 1000, 1000, 1000)}, 1},
      {"a row of three squares", {Rect(0, 0, 1000, 1000), Rect(2000, 0, 1000, 1000), Rect(1000, 0, 1000, 1000)}, 1},
      {"squares touching at a corner", {Rect(0, 0, 1000, 1000), Rect(1000, 1000, 1000, 1000)}, 2},
      {"a square and half a disc on its edge", {Rect(0, 0, 1000, 1000), HalfDiscOnTheRightEdge()}, 1, true},
      {"a wide panel and a narrow one", {Rect(0, 0, 5000, 1000), Rect(5000, 200, 300, 600)}, 1},
  };
}

}  // namespace

// Shapes that butt against each other (the letters built of blocks, the
// panels of a sign): their weld is one outline over both, without the
// shared edge, a gap or a spike of no width; only a common corner, having
// no area, leaves them apart. Each case in four quarter turns and with its
// shapes in both orders, since which way the shapes lie to each other must
// not matter.
TEST(WeldOfSharedEdges, OneOutlineOverTheShapesThatShareAnEdge) {
  for (const SharedEdgeCase& c : SharedEdgeCases()) {
    for (int quarters = 0; quarters < 4; ++quarters) {
      for (bool reversedOrder : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(quarters) + " quarter turns" +
                     (reversedOrder ? ", last shape first" : ""));
        std::vector<Poly> shapes;
        for (const Poly& p : c.shapes) shapes.push_back(QuarterTurned(p, quarters));
        if (reversedOrder) std::reverse(shapes.begin(), shapes.end());
        ClipperLib::Paths flat;
        for (const Poly& p : shapes) flat.push_back(ToClipper(p));
        ClipperLib::Clipper clip;
        clip.AddPaths(flat, ClipperLib::ptSubject, true);
        ClipperLib::Paths theirs;
        clip.Execute(ClipperLib::ctUnion, theirs, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        ASSERT_EQ(static_cast<int>(theirs.size()), c.outlines);
        const double area = std::fabs(Area(theirs));

        EPathList outer, inner, welded, holes;
        for (const Poly& p : shapes) outer.push_back(PolygonPath(Poly(p.rbegin(), p.rend())).release());
        EPath scratch;
        EXPECT_TRUE(scratch.WeldElementList(nullptr, outer, inner, welded, holes));
        EXPECT_EQ(static_cast<int>(welded.size()), c.outlines);
        EXPECT_TRUE(holes.empty());
        ClipperLib::Paths ours;
        for (EPath* p : welded) {
          EXPECT_TRUE(p->m_closed);
          EXPECT_EQ(BackTracks(p->m_points), 0);
          for (const auto& q : ToClipper(*p)) ours.push_back(q);
        }
        const double tolerance = c.refitted ? 0.005 * area : 1.0;
        EXPECT_NEAR(std::fabs(Area(ours)), area, tolerance);
        EXPECT_LT(XorArea(ours, theirs), tolerance);
        EXPECT_TRUE(BoundsAgree(BoundsOfPaths(ours), BoundsOfPaths(theirs), c.refitted ? 5 : 0));
        if (!c.refitted && c.outlines == 1 && welded.size() == 1 && theirs.size() == 1) {
          EXPECT_EQ(TrueCorners(welded.front()->m_points).size(), theirs[0].size());
        }
        for (EPathList* l : {&outer, &inner, &welded, &holes})
          for (EPath* p : *l) delete p;
      }
    }
  }
}

// The booleans of two shapes that share an edge: the union is one outline
// over both (a shared corner joins nothing); they have nothing in
// common; taking the neighbour away leaves a shape as it was (no result:
// the caller keeps it, or the same outline).
TEST(WeldOfSharedEdges, BooleansOfTwoShapesThatShareAnEdge) {
  for (const SharedEdgeCase& c : SharedEdgeCases()) {
    if (c.shapes.size() != 2) continue;
    for (int quarters = 0; quarters < 4; ++quarters) {
      for (bool reversedOrder : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(quarters) + " quarter turns" +
                     (reversedOrder ? ", last shape first" : ""));
        Poly pa = QuarterTurned(c.shapes[0], quarters), pb = QuarterTurned(c.shapes[1], quarters);
        if (reversedOrder) std::swap(pa, pb);
        auto a = PolygonPath(pa);
        auto b = PolygonPath(pb);
        const ClipperLib::Paths peerUnion = PeerBoolean(pa, pb, Op::kUnion);
        const double areaA = std::fabs(Area(ToClipper(*a)));

        auto u = Apply(*a, *b, Op::kUnion);
        if (c.outlines == 1) {
          ASSERT_TRUE(u);
          EXPECT_EQ(u->m_contourCount, 1);
          EXPECT_TRUE(u->m_closed);
          EXPECT_EQ(BackTracks(u->m_points), 0);
          const ClipperLib::Paths mine = ToClipper(*u);
          const double tolerance = c.refitted ? 0.005 * std::fabs(Area(peerUnion)) : 1.0;
          EXPECT_NEAR(std::fabs(Area(mine)), std::fabs(Area(peerUnion)), tolerance);
          EXPECT_LT(XorArea(mine, peerUnion), tolerance);
          EXPECT_TRUE(BoundsAgree(BoundsOfPaths(mine), BoundsOfPaths(peerUnion), c.refitted ? 5 : 0));
          if (!c.refitted) {
            EXPECT_EQ(TrueCorners(u->m_points).size(), peerUnion[0].size());
          }
        } else if (u) {
          // Shapes that share only a corner: the result, when there is one,
          // covers the two of them and nothing else (one outline meeting
          // itself at the corner, or two).
          EXPECT_LT(XorArea(ToClipper(*u), peerUnion), 1.0);
          EXPECT_NEAR(std::fabs(Area(ToClipper(*u))), std::fabs(Area(peerUnion)), 1.0);
        }

        auto i = Apply(*a, *b, Op::kIntersection);
        if (i) {
          EXPECT_LT(std::fabs(Area(ToClipper(*i))), 1.0);
        }

        auto d = Apply(*a, *b, Op::kDifference);
        if (d) {
          EXPECT_NEAR(std::fabs(Area(ToClipper(*d))), areaA, 1.0);
          EXPECT_LT(XorArea(ToClipper(*d), ToClipper(*a)), 1.0);
          EXPECT_EQ(BackTracks(d->m_points), 0);
          EXPECT_EQ(TrueCorners(d->m_points).size(), TrueCorners(pa).size());
        }
      }
    }
  }
}

}  // namespace boolean_test

namespace boolean_test {

namespace {

// One path of the contours given, each closed.
std::unique_ptr<EPath> ContoursPath(const std::vector<Poly>& contours) {
  auto p = std::make_unique<EPath>();
  for (const Poly& c : contours) {
    for (std::size_t k = 0; k <= c.size(); ++k) {
      p->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
      p->m_points.push_back(c[k % c.size()]);
    }
  }
  p->m_closed = 1;
  p->m_contourCount = static_cast<int>(contours.size());
  p->RecalcBounds(1);
  return p;
}

}  // namespace

// Paths of several contours (a frame round its opening) combined with a
// shape that butts against them: against the frame's outside the union is
// the frame grown by the shape, still round its opening; filling the opening
// exactly it is one solid outline. The two have nothing in common, and
// taking the shape away leaves the frame. Each in four quarter turns, and
// the union and intersection with the operands swapped too.
TEST(WeldOfSharedEdges, PathsOfSeveralContoursCombinedWithAShapeThatSharesAnEdge) {
  struct Case {
    const char* name;
    Poly shape;
    int contours;  // of the union
  };
  const Poly outside = Rect(0, 0, 3000, 3000), opening = Rect(1000, 1000, 1000, 1000);
  const Case cases[] = {
      {"a panel against the frame's side", Rect(3000, 0, 1000, 3000), 2},
      {"a panel against part of the frame's side", Rect(3000, 1000, 1000, 3000), 2},
      {"a square filling the opening", opening, 1},
  };
  for (const Case& c : cases) {
    for (int quarters = 0; quarters < 4; ++quarters) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(quarters) + " quarter turns");
      const Poly out = QuarterTurned(outside, quarters), hole = QuarterTurned(opening, quarters),
                 shape = QuarterTurned(c.shape, quarters);
      auto frame = ContoursPath({out, Poly(hole.rbegin(), hole.rend())});
      auto panel = ContoursPath({shape});
      ClipperLib::Clipper clip;
      clip.AddPaths({ToClipper(out), ToClipper(hole)}, ClipperLib::ptSubject, true);
      clip.AddPath(ToClipper(shape), ClipperLib::ptClip, true);
      ClipperLib::Paths theirs;
      clip.Execute(ClipperLib::ctUnion, theirs, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
      const double frameArea = std::fabs(Area({ToClipper(out)})) - std::fabs(Area({ToClipper(hole)}));
      for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "the shape first" : "the frame first");
        EPath& a = swapped ? *panel : *frame;
        EPath& b = swapped ? *frame : *panel;
        std::unique_ptr<EPath> u(CombineEvenOdd(a, b, 1));
        ASSERT_TRUE(u);
        EXPECT_EQ(u->m_contourCount, c.contours);
        EXPECT_EQ(BackTracks(u->m_points), 0);
        EXPECT_LT(XorArea(ToClipper(*u), theirs), 1.0);
        std::unique_ptr<EPath> i(CombineEvenOdd(a, b, 2));
        if (i) {
          EXPECT_LT(std::fabs(Area(ToClipper(*i))), 1.0);
        }
      }
      std::unique_ptr<EPath> d(CombineEvenOdd(*frame, *panel, 4));
      ASSERT_TRUE(d);
      EXPECT_EQ(d->m_contourCount, 2);
      EXPECT_NEAR(std::fabs(Area({ToClipper(*d)[0]})) - std::fabs(Area({ToClipper(*d)[1]})), frameArea, 1.0);
    }
  }
}

}  // namespace boolean_test

namespace boolean_test {

// Paths of several contours combined with each operand taken by its own
// rule, against Clipper with the same rules: two squares that overlap and
// turn alike cover their overlap once by winding and leave it open by
// even-odd; a square inside another turning alike is no hole by winding, one
// turning the other way is; a pentagram drawn as one contour is solid in its
// middle by winding, open there by even-odd.
TEST(CombineByRules, EachOperandCoversByItsOwnRule) {
  const Poly square = Rect(0, 0, 3000, 3000), moved = Rect(1500, 1500, 3000, 3000);
  const Poly inner = Rect(1000, 1000, 1000, 1000);
  const Poly star = Star(2000, 2000, 2500, 5, 36.0);
  // A pentagram: one contour through every second tip.
  Poly pentagram;
  for (int k = 0; k < 5; ++k) {
    const double a = 3.14159265358979 / 2 + k * 4 * 3.14159265358979 / 5;
    pentagram.push_back(CPoint(2000 + static_cast<int>(std::lround(2500 * std::cos(a))),
                               2000 + static_cast<int>(std::lround(2500 * std::sin(a)))));
  }
  const Poly window = Rect(-500, 800, 6000, 2000);
  struct Case {
    const char* name;
    std::vector<Poly> a;
    std::vector<Poly> b;
    bool slanted;
  };
  const Case cases[] = {
      {"two squares that overlap, cut by a band", {square, moved}, {window}, false},
      {"a square inside another turning alike", {square, inner}, {window}, false},
      {"a square inside another turning the other way", {square, Poly(inner.rbegin(), inner.rend())}, {window}, false},
      {"a band cut by two squares that overlap", {window}, {square, moved}, false},
      {"a pentagram", {pentagram}, {window}, true},
      {"a star and two squares", {star}, {square, moved}, true},
  };
  for (const Case& c : cases) {
    for (bool aNonzero : {false, true})
      for (bool bNonzero : {false, true})
        for (int operation : {1, 2, 4}) {
          SCOPED_TRACE(std::string(c.name) + (aNonzero ? ", A by winding" : ", A even-odd") +
                       (bNonzero ? ", B by winding" : ", B even-odd") + ", operation " + std::to_string(operation));
          auto a = ContoursPath(c.a);
          auto b = ContoursPath(c.b);
          ClipperLib::Clipper clip;
          for (const Poly& p : c.a) clip.AddPath(ToClipper(p), ClipperLib::ptSubject, true);
          for (const Poly& p : c.b) clip.AddPath(ToClipper(p), ClipperLib::ptClip, true);
          ClipperLib::Paths theirs;
          clip.Execute(operation == 1 ? ClipperLib::ctUnion
                       : operation == 2 ? ClipperLib::ctIntersection
                                        : ClipperLib::ctDifference,
                       theirs, aNonzero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd,
                       bNonzero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd);
          std::unique_ptr<EPath> mine(CombineByRules(*a, aNonzero, *b, bNonzero, operation));
          if (theirs.empty()) {
            EXPECT_TRUE(!mine || std::fabs(Area(ToClipper(*mine))) < 1.0);
            continue;
          }
          ASSERT_TRUE(mine);
          const double area = std::fabs(Area(theirs));
          EXPECT_GT(area, 100000.0);
          // Slanted edges cross at points rounded to whole units.
          EXPECT_LT(XorArea(ToClipper(*mine), theirs), c.slanted ? 0.015 * area : 1.0);
          // Even-odd on both sides is the older call's answer.
          if (!aNonzero && !bNonzero) {
            std::unique_ptr<EPath> older(CombineEvenOdd(*a, *b, operation));
            ASSERT_TRUE(older);
            EXPECT_EQ(older->m_points, mine->m_points);
          }
        }
  }
}

}  // namespace boolean_test
