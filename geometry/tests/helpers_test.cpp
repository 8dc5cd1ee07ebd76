#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "platform/cstring.h"
#include "platform/file.h"
#include "platform/message.h"

namespace {
namespace fs = std::filesystem;

TEST(HitTests, PointNearSegment) {
  const struct {
    int px, py, r;
  } cases[] = {{101, 0, 2}, {102, 0, 0}, {110, 0, 0}, {30, 0, 1}, {70, 0, 2}, {50, 0, 2}, {30, 1, 1},
               // The test measures the detour |PA| + |PB| - |AB|, not the distance to the line.
               {50, 40, 0}, {-1, 0, 1}, {-3, 0, 0}, {0, -3, 0}, {40, 3, 1}, {40, 4, 0}};  // the box is widened by the tolerance only
  for (const auto& c : cases) EXPECT_EQ(IsPointNearSegment(c.px, c.py, 0, 0, 100, 0, 3), c.r) << c.px << "," << c.py;
}

TEST(HitTests, PointNearALongDiagonalMustLieWithinTheTolerance) {
  // A 1000-pixel diagonal: the detour of a point 38 pixels off is below 3.
  const struct {
    int px, py, r;
  } cases[] = {{500 - 27, 500 + 27, 0},  // about 38 off the middle
               {300 - 2, 300 + 2, 1},    // about 2.8 off, nearer the start
               {600 + 2, 600 - 2, 2},    // about 2.8 off, nearer the end
               {500 - 3, 500 + 3, 0},    // about 4.2 off
               {0, 0, 1},
               {1000, 1000, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(IsPointNearSegment(c.px, c.py, 0, 0, 1000, 1000, 3), c.r) << c.px << "," << c.py;
}

TEST(HitTests, PolylinesCurvesArcsEllipses) {
  const CPointArray zig{{0, 0}, {100, 0}, {100, 100}};
  EXPECT_EQ(IsPointNearPolyline(101, 50, zig.data(), 3, 3), 1);
  EXPECT_EQ(IsPointNearPolyline(50, 50, zig.data(), 3, 3), 0);
  EXPECT_EQ(IsPointNearPolyline(50, 0, zig.data(), 1, 3), 0);  // one point: no segment
  EXPECT_EQ(IsPointNearPointArray(zig, 50, 1, 3), 1);

  const CPoint arch[4] = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};
  EXPECT_EQ(IsPointNearBezier(500, 748, arch, 10), 1);
  EXPECT_EQ(IsPointNearBezier(500, 500, arch, 10), 0);

  EXPECT_EQ(IsPointNearArc(707, 707, 0, 0, 1000, 0, 0, 1000, 0, 10), 1);
  EXPECT_EQ(IsPointNearArc(-707, -707, 0, 0, 1000, 0, 0, 1000, 0, 10), 0);
  EXPECT_EQ(IsPointNearArc(-707, -707, 0, 0, 1000, 0, 0, 1000, 1, 10), 1);  // the long way round

  EXPECT_EQ(IsNearEllipseOutline(1000, 0, 1000, -500, -1000, 500), 1);  // box in any order
  EXPECT_EQ(IsNearEllipseOutline(0, 500, -1000, -500, 1000, 500), 1);
  EXPECT_EQ(IsNearEllipseOutline(0, 0, -1000, -500, 1000, 500), 0);

  const struct {
    int x, y, r;
  } circle[] = {{0, 0, 1}, {9, 0, 1}, {10, 0, 0}, {-10, 0, 1}, {7, 7, 0}, {6, 6, 1}, {0, -10, 1}, {0, 10, 0}};
  for (const auto& c : circle) EXPECT_EQ(IsPointInCircle(0, 0, 10, c.x, c.y), c.r) << c.x << "," << c.y;

  EXPECT_EQ(IsPointWithinSegmentBox(50, 2, 0, 0, 100, 0, 5), 1);
  EXPECT_EQ(IsPointWithinSegmentBox(103, 0, 0, 0, 100, 0, 5), 0);  // 6 beyond the end in x
  EXPECT_EQ(IsPointWithinSegmentBox(102, 0, 0, 0, 100, 0, 5), 1);
}

TEST(Distances, PointToSegmentAndArc) {
  const struct {
    int px, py;
    double d;
  } cases[] = {{0, 0, 0}, {100, 0, 0}, {50, 30, 30}, {110, 3, 10}, {102, 4, 4},
               {103, 4, 5},  // the foot's box test misses by 6: the nearer end, truncated
               {-7, -7, 9}, {50, 0, 0}};
  for (const auto& c : cases) EXPECT_NEAR(DistancePointToSegment(c.px, c.py, 0, 0, 100, 0), c.d, 1e-9) << c.px;
  EXPECT_NEAR(DistancePointToSegment(3, 4, 0, 0, 0, 0), 5, 1e-9);  // no line: the distance to A

  const double d = DistancePointToArc(0, 0, 1000, 0, 707, 707, 0, 1000);
  EXPECT_GT(d, 980);
  EXPECT_LE(d, 1000.5);
  EXPECT_NEAR(DistancePointToArcThrough(500, 10, 0, 0, 500, 0, 1000, 0), 10, 1e-9);  // no circle: the chord
}

TEST(AngleTests, VerticalReversalSharp) {
  EXPECT_TRUE(IsAngleNearVertical(0, 0, 1, 10));
  EXPECT_TRUE(IsAngleNearVertical(0, 0, 1, -10));
  EXPECT_FALSE(IsAngleNearVertical(0, 0, 10, 10));  // exactly pi/4 is not strictly inside
  EXPECT_FALSE(IsAngleNearVertical(0, 0, 10, 1));
  EXPECT_TRUE(IsReversalAngle(0, 0, 10, 0, 10, 1, 0, 0));
  EXPECT_FALSE(IsReversalAngle(0, 0, 10, 0, 0, 0, 10, 5));
  double diff = -1;
  EXPECT_FALSE(IsSharpAngle(0, 0, 10, 0, 20, 0, &diff));
  EXPECT_NEAR(diff, PI, 1e-12);
  EXPECT_TRUE(IsSharpAngle(0, 0, 10, 0, 10, 10, &diff));
  EXPECT_NEAR(diff, HALF_PI, 1e-12);
  EXPECT_TRUE(IsSharpAngleD(0, 0, 10, 0, 0, 1, &diff));
}

TEST(Ellipses, FlattenWholeTurnAndPie) {
  CPointArray whole;
  const int n = FlattenEllipseArc(-1000, -500, 1000, 500, 1000, 0, 1000, 0, 0, 10, whole);
  EXPECT_EQ(n, static_cast<int>(whole.size()));
  EXPECT_EQ(n, static_cast<int>(TWO_PI / 0.1) + 1 + 1);
  EXPECT_EQ(whole.front(), CPoint(1000, 0));
  EXPECT_EQ(whole.back(), CPoint(1000, 0));
  for (const CPoint& p : whole) EXPECT_NEAR(std::pow(p.x / 1000.0, 2) + std::pow(p.y / 500.0, 2), 1, 0.01);

  CPointArray pie;
  FlattenEllipseArc(-1000, -500, 1000, 500, 1000, 0, 0, 500, 0, 10, pie);
  ASSERT_GE(pie.size(), 4u);
  EXPECT_EQ(pie[pie.size() - 2], CPoint(0, 0));  // the centre
  EXPECT_EQ(pie.back(), CPoint(1000, 0));        // and the start
  EXPECT_EQ(pie[pie.size() - 3], CPoint(0, 500));

  CPointArray cw;
  FlattenEllipseArc(-1000, -500, 1000, 500, 1000, 0, 0, 500, 1, 10, cw);
  EXPECT_GT(cw.size(), pie.size());  // clockwise runs three quarters
  EXPECT_EQ(cw[1].y < 0, true);

  for (int w : {0, 4}) {
    CPointArray box;
    EXPECT_EQ(FlattenEllipseArc(0, 0, w, 100, 1, 2, 3, 4, 0, 10, box), 5);
    EXPECT_EQ(box.front(), box.back());
  }
}

// A whole outline ends on the point it starts from and reaches each side of
// its rectangle, not a unit beyond: wherever the rectangle lies (left of or
// below nought too), whatever its size odd or even, wherever the outline
// starts and whichever way it runs.
TEST(Ellipses, AWholeOutlineClosesOnItsStartAndFillsItsRectangle) {
  struct Box {
    int x0, y0, x1, y1;
  };
  for (const Box b : {Box{3, 7, 104, 58}, Box{3, 7, 104, 59}, Box{-1001, -501, -2, -2}, Box{-1000, -500, -1, -1},
                      Box{-51, -30, 50, 31}}) {
    const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
    for (const CPoint s : {CPoint(b.x1, my), CPoint(b.x0, my), CPoint(b.x0 + (b.x1 - b.x0) / 7, b.y0),
                           CPoint(mx, b.y1)}) {
      for (int clockwise : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << " from " << s.x
                                          << "," << s.y << (clockwise ? " clockwise" : ""));
        CPointArray pts;
        FlattenEllipseArc(b.x0, b.y0, b.x1, b.y1, s.x, s.y, s.x, s.y, clockwise, 20.0, pts);
        ASSERT_GT(pts.size(), 3u);
        EXPECT_EQ(pts.back(), pts.front());
        int lx = pts[0].x, hx = pts[0].x, ly = pts[0].y, hy = pts[0].y;
        for (const CPoint& p : pts) {
          lx = std::min(lx, p.x), hx = std::max(hx, p.x);
          ly = std::min(ly, p.y), hy = std::max(hy, p.y);
        }
        EXPECT_EQ(lx, b.x0);
        EXPECT_EQ(hx, b.x1);
        EXPECT_EQ(ly, b.y0);
        EXPECT_EQ(hy, b.y1);
      }
    }
  }
}

// The outline by a count of points, whole from a point at the end of an
// axis, with a count that falls on each end of the axes: it ends on the
// point it starts from and reaches each side of its rectangle, not a unit
// beyond, wherever the rectangle lies (left of or below nought too),
// whatever its size odd or even and whichever way it runs.
TEST(Ellipses, AWholeOutlineByCountClosesOnItsStartAndFillsItsRectangle) {
  struct Box {
    int x0, y0, x1, y1;
  };
  for (const Box b : {Box{3, 7, 104, 58}, Box{3, 7, 104, 59}, Box{-1001, -501, -2, -2}, Box{-1000, -500, -1, -1},
                      Box{-1000, -500, 0, 0}, Box{-51, -30, 50, 31}}) {
    const int mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
    for (const CPoint s : {CPoint(b.x1, my), CPoint(b.x0, my), CPoint(mx, b.y0), CPoint(mx, b.y1)}) {
      for (int clockwise : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1 << " from " << s.x
                                          << "," << s.y << (clockwise ? " clockwise" : ""));
        CPointArray pts;
        FlattenEllipseArcByCount(b.x0, b.y0, b.x1, b.y1, s.x, s.y, s.x, s.y, clockwise, pts, 41);
        ASSERT_EQ(pts.size(), 41u);
        EXPECT_EQ(pts.back(), pts.front());
        int lx = pts[0].x, hx = pts[0].x, ly = pts[0].y, hy = pts[0].y;
        for (const CPoint& p : pts) {
          lx = std::min(lx, p.x), hx = std::max(hx, p.x);
          ly = std::min(ly, p.y), hy = std::max(hy, p.y);
        }
        EXPECT_EQ(lx, b.x0);
        EXPECT_EQ(hx, b.x1);
        EXPECT_EQ(ly, b.y0);
        EXPECT_EQ(hy, b.y1);
      }
    }
  }
}

// An ellipse under five units across or high is drawn as a box, by either
// flattening: the box of its rectangle, about its true middle and as wide
// on both sides, whatever its size odd or even and wherever it lies.
TEST(Ellipses, ASmallEllipsesBoxIsItsRectangle) {
  struct Box {
    int x0, y0, x1, y1;
  };
  for (const Box b : {Box{200, 150, 203, 153}, Box{200, 150, 202, 152}, Box{200, 150, 203, 190},
                      Box{200, 150, 251, 153}, Box{-203, -153, -200, -150}, Box{-203, -190, -200, -150},
                      Box{-2, -1, 1, 2}, Box{7, 7, 7, 7}}) {
    SCOPED_TRACE(::testing::Message() << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1);
    const std::vector<CPoint> box = {CPoint(b.x0, b.y0), CPoint(b.x1, b.y0), CPoint(b.x1, b.y1), CPoint(b.x0, b.y1),
                                     CPoint(b.x0, b.y0)};
    CPointArray pts;
    FlattenEllipseArc(b.x0, b.y0, b.x1, b.y1, b.x1, b.y0, b.x1, b.y0, 0, 20.0, pts);
    EXPECT_EQ(pts, box);
    pts.clear();
    FlattenEllipseArcByCount(b.x0, b.y0, b.x1, b.y1, b.x1, b.y0, b.x1, b.y0, 0, pts, 20);
    EXPECT_EQ(pts, box);
  }
}

// A pie starts and closes on its start point itself, wherever it lies on
// the outline (the outline's unit nearest its angle may be beside it), left
// of or below nought too, its corner at the middle.
TEST(Ellipses, APieStartsAndClosesOnItsStartAboutItsTrueMiddle) {
  struct Case {
    int x0, y0, x1, y1;
    CPoint start, end;
  };
  for (const Case c : {Case{201, 151, 352, 252, {276, 151}, {352, 201}}, Case{201, 151, 352, 252, {214, 229}, {352, 202}},
                       Case{-352, -252, -201, -151, {-276, -151}, {-352, -201}}}) {
    for (int clockwise : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " from " << c.start.x << "," << c.start.y
                                        << (clockwise ? " clockwise" : ""));
      CPointArray pts;
      FlattenEllipseArc(c.x0, c.y0, c.x1, c.y1, c.start.x, c.start.y, c.end.x, c.end.y, clockwise, 20.0, pts);
      ASSERT_GE(pts.size(), 4u);
      EXPECT_EQ(pts.front(), c.start);
      EXPECT_EQ(pts.back(), c.start);
      const double mx = (c.x0 + c.x1) / 2.0, my = (c.y0 + c.y1) / 2.0;
      const CPoint corner = pts[pts.size() - 2];
      EXPECT_LE(std::fabs(corner.x - mx), 0.5);
      EXPECT_LE(std::fabs(corner.y - my), 0.5);
    }
  }
}

TEST(Ellipses, FlattenByCount) {
  CPointArray pts;
  FlattenEllipseArcByCount(-1000, -500, 1000, 500, 1000, 0, -1000, 0, 0, pts, 5);
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts[0], CPoint(1000, 0));
  EXPECT_EQ(pts[2], CPoint(0, 500));
  EXPECT_EQ(pts[4], CPoint(-1000, 0));
  pts.clear();
  FlattenEllipseArcByCount(-1000, -500, 1000, 500, 1000, 0, -1000, 0, 1, pts, 5);
  EXPECT_EQ(pts[2], CPoint(0, -500));
  pts.clear();
  FlattenEllipseArcByCount(0, 0, 3, 100, 0, 0, 0, 0, 0, pts, 50);
  EXPECT_EQ(pts.size(), 5u);
}

TEST(Ellipses, PerimeterAndWalking) {
  EXPECT_NEAR(EllipsePerimeter(-1000, -1000, 1000, 1000), 2 * PI * 1000 - 3.2, 1.0);
  EXPECT_NEAR(EllipsePerimeter(1000, 1000, -1000, -1000), EllipsePerimeter(-1000, -1000, 1000, 1000), 1e-9);
  CPoint p;
  EXPECT_EQ(EllipsePointAtLength(&p, 0, -1000, -1000, 1000, 1000, 0, 6283), CPoint(0, 0));
  EllipsePointAtLength(&p, HALF_PI * 1000, -1000, -1000, 1000, 1000, 0, 6283);
  EXPECT_NEAR(p.x, 0, 12);
  EXPECT_NEAR(p.y, -1000, 1);
  EllipsePointAtLength(&p, -HALF_PI * 1000, -1000, -1000, 1000, 1000, 0, 6283);
  EXPECT_NEAR(p.y, 1000, 1);
  EllipsePointAtLength(&p, HALF_PI * 1000 + 6283, -1000, -1000, 1000, 1000, 0, 6283);  // brought into the period
  EXPECT_NEAR(p.y, -1000, 1);
  EXPECT_EQ(EllipsePointAtAngle(&p, 0, 0, 2000, 1000, HALF_PI), CPoint(1000, 1000));
  EXPECT_EQ(EllipsePointAtAngle(&p, 0, 0, 2000, 1000, 0), CPoint(2000, 500));
}

// A point of an ellipse's outline at an angle, odd-sized ellipses left of
// and below nought too: each coordinate to the nearest unit of the outline
// about the exact middle.
TEST(Ellipses, APointAtAnAngleIsTheNearestUnitOfTheOutline) {
  const struct {
    int x0, y0, x1, y1;
  } boxes[] = {{10, 20, 131, 97}, {-990, -680, -869, -603}, {-61, -38, 60, 39}, {131, 97, 10, 20}, {-7, -9, -2, -2}};
  for (const auto& b : boxes) {
    const double mx = (b.x0 + b.x1) / 2.0, my = (b.y0 + b.y1) / 2.0;
    const double rx = std::abs(b.x1 - b.x0) / 2.0, ry = std::abs(b.y1 - b.y0) / 2.0;
    for (double angle = 0.1; angle < 2 * PI; angle += 0.37) {
      SCOPED_TRACE(std::to_string(b.x0) + "," + std::to_string(b.y0) + " at " + std::to_string(angle));
      CPoint p;
      EllipsePointAtAngle(&p, b.x0, b.y0, b.x1, b.y1, angle);
      EXPECT_LE(std::fabs(p.x - (mx + std::cos(angle) * rx)), 0.5) << p.x;
      EXPECT_LE(std::fabs(p.y - (my + std::sin(angle) * ry)), 0.5) << p.y;
    }
  }
}

// A point reached by walking an ellipse's outline: the same box moved by
// whole units, left of and below nought too, gives the same point moved by
// the same units; and the point is the outline's nearest unit.
TEST(Ellipses, APointAtALengthMovesWithItsEllipse) {
  const int x0 = 10, y0 = 20, x1 = 131, y1 = 97;  // odd-sized
  const CPoint moves[] = {{-1000, -700}, {-71, -59}, {-70, -58}, {-141, 3}, {5, -117}, {1001, 703}};
  for (const double start : {0.0, 1.3, 4.1}) {
    for (const double length : {30.0, 95.5, -47.0, 200.0, -333.3}) {
      SCOPED_TRACE(std::to_string(start) + " / " + std::to_string(length));
      CPoint here;
      EllipsePointAtLength(&here, length, x0, y0, x1, y1, start, 0);
      // The outline's nearest unit: within half a unit across and up of a
      // point of the outline, looked for finely about the point's angle.
      const double mx = (x0 + x1) / 2.0, my = (y0 + y1) / 2.0, rx = (x1 - x0) / 2.0, ry = (y1 - y0) / 2.0;
      const double near = std::atan2((here.y - my) / ry, (here.x - mx) / rx);
      double best = 1e9;
      for (int k = -20000; k <= 20000; ++k) {
        const double phi = near + k * 1e-6;
        best = std::min(best, std::max(std::fabs(here.x - (mx + rx * std::cos(phi))),
                                       std::fabs(here.y - (my + ry * std::sin(phi)))));
      }
      EXPECT_LE(best, 0.5 + 1e-3) << here.x << "," << here.y;
      for (const CPoint m : moves) {
        CPoint there;
        EllipsePointAtLength(&there, length, x0 + m.x, y0 + m.y, x1 + m.x, y1 + m.y, start, 0);
        EXPECT_EQ(there, CPoint(here.x + m.x, here.y + m.y)) << "moved by " << m.x << "," << m.y;
      }
    }
  }
}

TEST(Arcs, RefitAfterMovingAnEnd) {
  CPoint centre(0, 0), dir(0, 77);
  RecomputeArcCenter(CPoint(1000, 0), centre, dir, CPoint(0, 1000), CPoint(-1000, 0));
  EXPECT_NEAR(centre.x, 0, 2);
  EXPECT_NEAR(centre.y, 0, 2);
  EXPECT_EQ(dir.x, 0);
  EXPECT_EQ(dir.y, 77);
  // Nothing when the new end is the start.
  centre = CPoint(5, 5);
  RecomputeArcCenter(CPoint(1000, 0), centre, dir, CPoint(0, 1000), CPoint(1000, 0));
  EXPECT_EQ(centre, CPoint(5, 5));

  centre = CPoint(0, 0);
  dir = CPoint(0, 0);
  RecomputeArcCenterAt(CPoint(0, -1000), CPoint(1000, 0), centre, dir, CPoint(0, 1000));
  EXPECT_NEAR(centre.x, 0, 2);
  EXPECT_NEAR(centre.y, 0, 2);
  EXPECT_EQ(dir.x, 0);

  CPoint c(9, 9), d(9, 9);
  EXPECT_EQ(ArcCenterThroughPoints(c, d, CPoint(0, 0), CPoint(10, 10), CPoint(20, 0)), 1);
  EXPECT_EQ(c, CPoint(10, 0));
  EXPECT_EQ(d.x, 1);  // clockwise
  EXPECT_EQ(FitArcThroughPoint(c, d, CPoint(0, 0), CPoint(0, 0), CPoint(20, 0)), 0);
  c = CPoint(9, 9);
  EXPECT_EQ(FitArcThroughPoint(c, d, CPoint(0, 0), CPoint(10, 0), CPoint(20, 0)), 0);
  EXPECT_EQ(c, CPoint(9, 9));
}

TEST(PointLists, Cleanup) {
  CPointArray pts{{0, 0}, {0, 0}, {0, 0}, {5, 5}};
  RemoveConsecutiveDuplicates(pts);
  EXPECT_EQ(pts, (CPointArray{{0, 0}, {5, 5}}));
  pts = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {10, 0}, {10, 3}};
  RemoveNearPoints(pts, 4);
  EXPECT_EQ(pts, (CPointArray{{0, 0}, {10, 0}}));  // each point is measured from the last one kept
  CPointArray empty;
  RemoveNearPoints(empty, 4);
  EXPECT_TRUE(empty.empty());
}

bool In16(const CPoint& p) { return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767; }

TEST(PointLists, ClampSegmentTo16BitAlwaysEnds) {
  const struct {
    CPoint p, q;
  } cases[] = {
      {{100000, 5000}, {0, 0}},        // long oblique: stepped along the line
      {{40000, 100}, {39500, 0}},      // end within 1000 units of the other: used to loop forever
      {{40000, 40000}, {39990, 39995}},  // both ends out, close together
      {{0, 50000}, {0, 0}},            // vertical
      {{50000, 60000}, {50000, 0}},    // vertical, outside in x as well
      {{-70000, 10}, {0, 10}},         // horizontal
      {{-70000, 40000}, {0, 40000}},   // horizontal, outside in y as well
      {{1, 2}, {3, 4}},                // already inside
  };
  for (const auto& c : cases) {
    CPoint p = c.p, q = c.q;
    ClampSegmentTo16Bit(p, q, -32768, -32768, 32767, 32767);
    EXPECT_TRUE(In16(p)) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(In16(q)) << c.q.x << "," << c.q.y;
  }
  // Stepping keeps the point on the line toward the other end.
  CPoint p(100000, 5000), q(0, 0);
  ClampSegmentTo16Bit(p, q, -32768, -32768, 32767, 32767);
  EXPECT_NEAR(p.y, p.x * 0.05, 10);  // each step rounds
  EXPECT_GT(p.x, 31000);
  // The short case lands on the line where it enters the range.
  p = CPoint(33000, 500);
  q = CPoint(32500, 0);
  ClampSegmentTo16Bit(p, q, -32768, -32768, 32767, 32767);
  EXPECT_EQ(p, CPoint(32767, 267));
  // Axis-parallel ends take the caller's limits.
  p = CPoint(0, 50000);
  q = CPoint(0, 0);
  ClampSegmentTo16Bit(p, q, -100, -200, 100, 200);
  EXPECT_EQ(p, CPoint(0, 200));
  EXPECT_EQ(q, CPoint(0, 0));
}

TEST(Swaps, AllKinds) {
  int a = 1, b = 2;
  SwapInt(a, b);
  EXPECT_EQ(a, 2);
  SwapIntValues(a, b);
  EXPECT_EQ(a, 1);
  double x = 1.5, y = -2;
  SwapDouble(x, y);
  EXPECT_EQ(x, -2);
  CPoint p(1, 2), q(3, 4);
  SwapPoints(p, q);
  EXPECT_EQ(p, CPoint(3, 4));
  int r1[4] = {1, 2, 3, 4}, r2[4] = {5, 6, 7, 8};
  SwapRects(r1, r2);
  EXPECT_EQ(r1[3], 8);
  EXPECT_EQ(r2[0], 1);
}

TEST(Strings, FileNamePartAndGrouping) {
  EXPECT_STREQ(GetFileNamePart("C:\\doc\\a.ovn").GetString(), "a.ovn");
  EXPECT_STREQ(GetFileNamePart("/home/u/b.ovn").GetString(), "b.ovn");
  EXPECT_STREQ(GetFileNamePart("plain.ovn").GetString(), "plain.ovn");
  EXPECT_STREQ(GetFileNamePart("dir\\").GetString(), "");
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"123", "123"},         {"1234", "1 234"},   {"1234567.891", "1 234 567.891"},
               {"-123456", "- 123 456"}, {"123456", "123 456"}, {"", ""},
               {"12345.6789", "12 345.6789"}, {".5", ".5"}};
  for (const auto& c : cases) EXPECT_STREQ(GroupThousands(c.in).GetString(), c.out) << c.in;
}

TEST(Messages, NumbersWithCaption) {
  ScopedMessageRecorder rec({IDYES});
  EXPECT_EQ(MessageBoxInt(-42, "Title", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxDouble(3.5, "Other", MB_OK), IDOK);
  ASSERT_EQ(rec.Count(), 2u);
  EXPECT_STREQ(rec.Messages()[0].text.GetString(), "-42");
  EXPECT_STREQ(rec.Messages()[0].caption.GetString(), "Title");
  EXPECT_EQ(rec.Messages()[0].type, MB_YESNO);
  EXPECT_STREQ(rec.Messages()[1].text.GetString(), "3.500000");
}

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    dir = fs::path(PAVRINO_TEST_OUTPUT) / "geometry_folders";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::current_path(saved);
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::path saved, dir;
};

TEST_F(Folders, EnsureDirectoryMakesItCurrent) {
  const fs::path sub = dir / "made";
  EXPECT_EQ(EnsureDirectory(CStringFromPath(sub)), 0);
  EXPECT_TRUE(fs::is_directory(sub));
  EXPECT_EQ(fs::current_path(), fs::canonical(sub));
  fs::current_path(saved);
  EXPECT_EQ(EnsureDirectory(CStringFromPath(sub)), 0);  // existing: only changes the current folder
  EXPECT_EQ(fs::current_path(), fs::canonical(sub));
}

TEST_F(Folders, ListSubdirectories) {
  for (const char* d : {"Beta", "alpha", ".hidden", "a.b", "x.y.z"}) fs::create_directories(dir / d);
  std::ofstream(dir / "file") << "x";
  std::vector<CString> names{"keep"};
  ListSubdirectories(CStringFromPath(dir), names);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_STREQ(names[0].GetString(), "keep");
  EXPECT_STREQ(names[1].GetString(), "Beta");
  EXPECT_STREQ(names[2].GetString(), "alpha");
}

TEST_F(Folders, SetFilesAttribute) {
  std::ofstream(dir / "one.pal") << "1";
  std::ofstream(dir / "two.pal") << "2";
  const CString folder = CStringFromPath(dir);
  EXPECT_EQ(SetFilesAttribute(folder, "one", "pal", 1), 1);
  EXPECT_EQ(fs::status(dir / "one.pal").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(SetFilesAttribute(folder, "one", "pal", 0), 1);
  EXPECT_NE(fs::status(dir / "one.pal").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(SetFilesAttribute(folder, "", "pal", 1), 1);
  EXPECT_EQ(fs::status(dir / "two.pal").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(SetFilesAttribute(folder, "", "pal", 0x20), 1);
  EXPECT_EQ(SetFilesAttribute(folder, "missing", "pal", 0), 0);
  EXPECT_EQ(SetFilesAttribute(folder, "", "xyz", 0), 0);
  // An empty folder means the current one.
  fs::current_path(dir);
  EXPECT_EQ(SetFilesAttribute("", "one", "pal", 1), 1);
  EXPECT_EQ(fs::status(dir / "one.pal").permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
