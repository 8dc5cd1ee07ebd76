// Offsets against the peer: the outer and inner contours of stars, combs,
// spirals and circles compared with the Clipper library's offsets of the
// same polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <random>

#include "offset/booleans.h"
#include "offset/contour.h"
#include "offset/tests/peer_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace offset_peer_test {

using namespace peer;

namespace {

struct Shape {
  const char* name;
  Poly poly;
};

std::vector<Shape> Table() {
  return {
      {"square", Rect(0, 0, 100000, 100000)},
      {"circle", Circle(0, 0, 200000, 400)},
      {"star 1 deg", Star(0, 0, 400000, 5, 1.0)},
      {"star 5 deg", Star(0, 0, 400000, 7, 5.0)},
      {"star 10 deg", Star(0, 0, 400000, 9, 10.0)},
      {"comb", Comb(0, 0, 12, 2000, 3000, 60000, 20000)},
      {"spiral", Spiral(0, 0, 4, 9000, 3000)},
      {"lobes", Lobes(0, 0, 300000, 60000, 12, 720)},
  };
}

EPathArray Ours(const Poly& p, double d, int side, int joinStyle) {
  auto path = PolygonPath(p);
  ContourOptions opt;
  opt.joinStyle = joinStyle;
  // Matched joins: miters up to three times the distance, or round joins
  // wherever the corner is not straight.
  opt.miterAllowance = joinStyle == 2 ? 0.0 : 2 * d;
  opt.trimCorners = false;
  EPathArray out;
  BuildPathContours(*path, d, side == 0, side == 1, opt, out);
  return out;
}

}  // namespace

TEST(OffsetPeer, ContoursMatchThePeer) {
  for (const Shape& s : Table()) {
    for (int side : {0, 1}) {
      for (double d : {2000.0, 5000.0}) {
        for (int join : {1, 2}) {
          SCOPED_TRACE(std::string(s.name) + " side " + std::to_string(side) + " d " + std::to_string(d) +
                       " join " + std::to_string(join));
          EPathArray ours = Ours(s.poly, d, side, join);
          // Our outer side is away from the interior: Clipper's positive delta.
          ClipperLib::Paths peerOut = PeerOffset(s.poly, side == 0 ? d : -d,
                                                 join == 1 ? ClipperLib::jtMiter : ClipperLib::jtRound, 3.0, 0.25);
          ClipperLib::Paths mine = ToClipper(ours);
          int o1, h1, o2, h2;
          CountContours(mine, &o1, &h1, 100);
          CountContours(peerOut, &o2, &h2, 100);
          EXPECT_EQ(o1, o2);
          EXPECT_EQ(h1, h2);
          // The difference is measured against the larger of the two areas
          // (shape and offset): a contour that shrinks to a small core must
          // not turn chord depths of a few units into a percentage.
          const double area = std::max(std::fabs(Area(peerOut)), std::fabs(Area({ToClipper(s.poly)})));
          EXPECT_LT(XorArea(mine, peerOut), 0.005 * area);
          EXPECT_LT(BoundaryGap(mine, peerOut), 60.0);
        }
      }
    }
  }
}

TEST(OffsetPeer, CircleOffsetIsACircle) {
  // A circle of four arcs, loaded at the default cut resolution: its arcs are
  // flattened at 30 points per radian, so the chords lie up to r (1 - cos(1/60))
  // inside the circle. The contour's points are whole units, each coordinate
  // the one at or below the exact one, so that a point may stand up to a
  // diagonal unit outside the offset circle; so it does wherever the circle
  // lies, at the origin (where the left and lower halves used to be held a
  // unit nearer the centre) as far above or below zero.
  const int r = 200000, d = 5000;
  const double sagitta = r * (1 - std::cos(1.0 / 60));
  for (const CPoint c : {CPoint(0, 0), CPoint(500000, 500000), CPoint(-500000, -300000)}) {
    auto circle = std::make_unique<EPath>();
    circle->m_kinds = {kNodeMove, kNodeArc, kNodeArc, kNodeArc, kNodeArc};
    circle->m_points = {{c.x + r, c.y}, c, {0, 0}, {c.x, c.y + r}, c, {0, 0}, {c.x - r, c.y},
                        c,              {0, 0}, {c.x, c.y - r}, c, {0, 0}, {c.x + r, c.y}};
    circle->m_closed = 1;
    circle->RecalcBounds(1);
    for (int side : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "centre " << c.x << "," << c.y << (side ? " inside" : " outside"));
      ContourOptions opt;
      opt.joinStyle = 2;
      opt.miterAllowance = 0;
      opt.trimCorners = false;
      EPathArray out;
      BuildPathContours(*circle, d, side == 0, side == 1, opt, out);
      ASSERT_EQ(out.size(), 1u);
      std::vector<CPoint> pts;
      out[0]->FlattenAll(pts, nullptr, 1.0);
      const double target = side == 0 ? r + d : r - d;
      for (const CPoint& p : pts) {
        const double rr = std::hypot(p.x - c.x, p.y - c.y);
        EXPECT_LE(rr, target + std::sqrt(2.0));
        EXPECT_GE(rr, target - sagitta - 1);
      }
    }
  }
}

// An outline contoured below zero, or across it, gets the contours it gets
// far above zero, moved by the same whole units, point for point: sharp and
// round corners, thin and fine features, outer and inner sides.
TEST(OffsetPeer, ContoursAreTheSameWhereverTheOutlineLies) {
  const Shape shapes[] = {
      {"square", Rect(0, 0, 10000, 10000)},
      {"small square", Rect(0, 0, 333, 333)},
      {"stairs", {{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}, {2000, 2000}, {0, 2000}}},
      {"star", Star(0, 0, 40000, 7, 5.0)},
      {"comb", Comb(-30000, -10000, 12, 2000, 3000, 60000, 20000)},
      {"polygon circle", Circle(0, 0, 200000, 400)},
  };
  const CPoint far(400000, 400000);
  const CPoint places[] = {{0, 0}, {-7, -13}, {-400000, -400000}, {-400000, 400000}, {3000, -2000}};
  // Contours as lists of points moved back by where the outline was put.
  auto contours = [](const Poly& poly, CPoint at, double d, int side, int joinStyle) {
    Poly moved = poly;
    for (CPoint& p : moved) p.Offset(at.x, at.y);
    EPathArray out = Ours(moved, d, side, joinStyle);
    std::vector<std::vector<CPoint>> got;
    for (const auto& e : out) {
      std::vector<CPoint> points;
      std::size_t k = 0;
      for (int kind : e->m_kinds) {
        for (int j = 0; j < NodePointCount(kind); ++j) {
          CPoint q = e->m_points[k + j];
          if (!(kind == kNodeArc && j == 1)) q.Offset(-at.x, -at.y);  // not the arc's direction
          points.push_back(q);
        }
        k += NodePointCount(kind);
      }
      got.push_back(points);
    }
    return got;
  };
  for (const Shape& s : shapes) {
    for (int side : {0, 1}) {
      for (double d : {333.0, 1000.0, 2000.0}) {
        for (int joinStyle : {1, 2}) {
          const auto want = contours(s.poly, far, d, side, joinStyle);
          for (const CPoint& at : places) {
            SCOPED_TRACE(::testing::Message() << s.name << (side ? " inside" : " outside") << " at " << d << " by "
                                              << joinStyle << " from " << at.x << "," << at.y);
            EXPECT_EQ(contours(s.poly, at, d, side, joinStyle), want);
          }
        }
      }
    }
  }
}

// Areas at the sizes a sign maker meets, against the peer's: the outer contour
// of a wavy outline with round joins (the peer's arcs flattened as finely as
// ours), and the weld of overlapping circles, each within 0.01 %.
TEST(OffsetPeer, ContourAndWeldAreasMatchThePeer) {
  for (int n : {2000, 20000}) {
    SCOPED_TRACE("wavy outline of " + std::to_string(n) + " vertices");
    const Poly wavy = Lobes(0, 0, 10000000, 1000000, 40, n);
    const double d = 5000;
    ContourOptions opt;
    opt.joinStyle = 2;
    opt.miterAllowance = 0;
    EPathArray ours;
    BuildPathContours(*PolygonPath(wavy), d, true, false, opt, ours);
    ASSERT_EQ(ours.size(), 1u);
    ClipperLib::ClipperOffset co(2.0, d * (1 - std::cos(M_PI / 28)));
    co.AddPath(ToClipper(wavy), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths theirs;
    co.Execute(theirs, d);
    ASSERT_EQ(theirs.size(), 1u);
    const double a = std::fabs(Area(ToClipper(ours))), b = std::fabs(Area(theirs));
    EXPECT_NEAR(a, b, 1e-4 * b);
    // The contour really is the outline's: larger by about the perimeter times d.
    EXPECT_GT(a, std::fabs(Area({ToClipper(wavy)})) * 1.001);
  }

  InstallOffsetEngine();
  for (int count : {50, 400}) {
    SCOPED_TRACE(std::to_string(count) + " circles");
    std::mt19937 rng(count);
    std::uniform_int_distribution<int> c(0, 4000000);
    ClipperLib::Paths circles;
    EPathList outer, inner, welded, holes;
    for (int i = 0; i < count; ++i) {
      Poly p = Circle(c(rng), c(rng), 200000, 64);
      std::reverse(p.begin(), p.end());  // outer contours come to the weld clockwise
      circles.push_back(ToClipper(p));
      outer.push_back(PolygonPath(p).release());
    }
    EPath scratch;
    scratch.WeldElementList(nullptr, outer, inner, welded, holes);
    ClipperLib::Clipper clip;
    clip.AddPaths(circles, ClipperLib::ptSubject, true);
    ClipperLib::Paths theirs;
    clip.Execute(ClipperLib::ctUnion, theirs, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double ours = 0;
    for (EPath* w : welded) ours += std::fabs(Area(ToClipper(*w)));
    for (EPath* h : holes) ours -= std::fabs(Area(ToClipper(*h)));
    int theirOuter = 0;
    for (const ClipperLib::Path& q : theirs) theirOuter += ClipperLib::Orientation(q) ? 1 : 0;
    const double area = Area(theirs);
    EXPECT_GT(area, 0);
    EXPECT_NEAR(ours, std::fabs(area), 1e-4 * std::fabs(area));
    EXPECT_EQ(static_cast<int>(welded.size()), theirOuter);
    EXPECT_EQ(static_cast<int>(holes.size()), static_cast<int>(theirs.size()) - theirOuter);
    for (EPathList* l : {&outer, &welded, &holes})
      for (EPath* p : *l) delete p;
  }
}

// The weld of circles drawn as arcs, some with holes: the region is the
// peer's (on the flattened outlines, positive winding), its boundary runs
// along the circles', and the curves of the result stay arcs.
TEST(OffsetPeer, WeldOfArcCirclesKeepsTheirArcs) {
  InstallOffsetEngine();
  struct Circ {
    CPoint c;
    int r;
  };
  auto arcCircle = [](const Circ& k, bool clockwise) {
    auto p = std::make_unique<EPath>();
    const int s = clockwise ? -1 : 1, x = k.c.x, y = k.c.y, r = k.r;
    p->m_kinds = {kNodeMove, kNodeArc, kNodeArc, kNodeArc, kNodeArc};
    const CPoint dir(clockwise ? 1 : 0, 0);
    p->m_points = {{x + r, y}, k.c, dir, {x, y + s * r}, k.c, dir, {x - r, y},
                   k.c, dir, {x, y - s * r}, k.c, dir, {x + r, y}};
    p->m_closed = 1;
    p->RecalcBounds(1);
    return p;
  };
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> at(0, 1200000);
  std::vector<Circ> circles;
  EPathList outer, inner, welded, holes;
  ClipperLib::Paths flat;
  for (int i = 0; i < 40; ++i) {
    const Circ k{CPoint(at(rng), at(rng)), 200000};
    circles.push_back(k);
    auto p = arcCircle(k, false);
    for (const ClipperLib::Path& q : ToClipper(*p)) flat.push_back(q);
    outer.push_back(p.release());
    if (i % 5 == 0) {
      // A hole inside it, wound the other way.
      const Circ h{k.c, 60000};
      circles.push_back(h);
      auto q = arcCircle(h, true);
      for (const ClipperLib::Path& f : ToClipper(*q)) flat.push_back(f);
      inner.push_back(q.release());
    }
  }
  EPath scratch;
  ASSERT_TRUE(scratch.WeldElementList(nullptr, outer, inner, welded, holes));
  ClipperLib::Clipper clip;
  clip.AddPaths(flat, ClipperLib::ptSubject, true);
  ClipperLib::Paths theirs;
  clip.Execute(ClipperLib::ctUnion, theirs, ClipperLib::pftPositive, ClipperLib::pftPositive);
  ClipperLib::Paths mine;
  double ours = 0;
  for (EPathList* l : {&welded, &holes}) {
    for (EPath* p : *l) {
      const ClipperLib::Paths q = ToClipper(*p);
      ours += (l == &welded ? 1 : -1) * std::fabs(Area(q));
      mine.insert(mine.end(), q.begin(), q.end());
    }
  }
  const double area = std::fabs(Area(theirs));
  EXPECT_NEAR(ours, area, 1e-3 * area);
  // The boundary lies along the circles': arcs refitted to short runs may
  // bow out by a few tens of units, nowhere near a radius.
  EXPECT_LT(BoundaryGap(mine, theirs), 100.0);
  int theirOuter = 0;
  for (const ClipperLib::Path& q : theirs) theirOuter += ClipperLib::Orientation(q) ? 1 : 0;
  EXPECT_EQ(static_cast<int>(welded.size()), theirOuter);
  EXPECT_EQ(static_cast<int>(holes.size()), static_cast<int>(theirs.size()) - theirOuter);

  // The curves stay arcs.
  int arcs = 0;
  for (EPathList* l : {&welded, &holes})
    for (EPath* p : *l) arcs += static_cast<int>(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc));
  EXPECT_GT(arcs, static_cast<int>(welded.size() + holes.size()));
  for (EPathList* l : {&outer, &inner, &welded, &holes})
    for (EPath* p : *l) delete p;
}

}  // namespace offset_peer_test
