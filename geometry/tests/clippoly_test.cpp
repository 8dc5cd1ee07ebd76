/*
 * Drives ClipPoly with shapes whose answers can be worked out by hand. Contours go in as arrays of
 * doubles and are held as linked rings of integer edges; cutting a segment against them yields an
 * array of crossings that also includes the segment's own ends. The array and its count live in
 * the ClipPoly object, so they must be read before ClearCrossings or the next ClipSegment. Add and
 * Cut wrap those two steps for most tests, while others inspect the rings, point location and sort
 * order directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/clippoly.h"

namespace {

struct Rec {
  int x, y, kind;
  bool operator==(const Rec& o) const { return x == o.x && y == o.y && kind == o.kind; }
};
// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints readable
// records instead of raw bytes.
void PrintTo(const Rec& r, std::ostream* os) { *os << "(" << r.x << "," << r.y << " k" << r.kind << ")"; }

ClipPoly::Contour* Add(ClipPoly& clip, const std::vector<std::pair<double, double>>& pts, int key = 1, int kind = 1) {
  std::vector<double> xs, ys;
  for (auto [x, y] : pts) {
    xs.push_back(x);
    ys.push_back(y);
  }
  clip.AddContour(xs.data(), ys.data(), static_cast<int>(pts.size()), static_cast<std::int16_t>(key), kind);
  // AddContour's result is not used here; the new contour is found as the tail of the list, which
  // relies on contours being appended. The order matters to ContourChoiceAndStopBit as well.
  ClipPoly::Contour* c = clip.contours;
  while (c->next) c = c->next;
  return c;
}

std::vector<Rec> Cut(ClipPoly& clip, int x1, int y1, int x2, int y2) {
  clip.ClipSegment(x1, y1, x2, y2);
  // The records are copied out before ClearCrossings, which lets one ClipPoly serve several cuts
  // in a row.
  std::vector<Rec> out;
  for (int i = 0; i < clip.crossingCount; ++i)
    out.push_back({clip.crossings[i].x, clip.crossings[i].y, clip.crossings[i].kind});
  clip.ClearCrossings();
  return out;
}

// Walks the ring once from c->edges, which must not be null, and checks on the way that the back
// links match and that each edge starts exactly where the one before it ends.
int EdgeCount(const ClipPoly::Contour* c) {
  int n = 0;
  const ClipPoly::Edge* e = c->edges;
  do {
    ++n;
    EXPECT_EQ(e->next->prev, e);
    EXPECT_EQ(e->x2, e->next->x1);
    EXPECT_EQ(e->y2, e->next->y1);
    e = e->next;
  } while (e != c->edges);
  return n;
}

const std::vector<std::pair<double, double>> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<std::pair<double, double>> kDiamond = {{50, 0}, {100, 50}, {50, 100}, {0, 50}};
// The bottom-right edge (0,0)-(100,0) lies on y = 0 with the boundary passing
// from below (x = 0 side) to above (x = 100 side).
const std::vector<std::pair<double, double>> kStep = {{0, -100}, {0, 0}, {100, 0}, {100, 100}, {-100, 100}, {-100, -100}};

// A full crossing gives four records: two segment ends and two boundary points. The last case ends
// inside the square, so it gives three; at x = 0 its height is 25 + 50 * 50 / 100 = 50.
TEST(ClipPoly, SegmentAcrossSquare) {
  ClipPoly clip;
  Add(clip, kSquare);
  const struct {
    int s[4];
    std::vector<Rec> expected;
  } cases[] = {
      {{-50, 50, 150, 50}, {{-50, 50, 0}, {0, 50, 0}, {100, 50, 0}, {150, 50, 0}}},
      {{150, 50, -50, 50}, {{-50, 50, 0}, {0, 50, 0}, {100, 50, 0}, {150, 50, 0}}},  // sorted by x
      {{50, -50, 50, 150}, {{50, -50, 0}, {50, 0, 0}, {50, 100, 0}, {50, 150, 0}}},  // vertical: by y
      {{20, 20, 80, 80}, {{20, 20, 0}, {80, 80, 0}}},                                 // inside: not cut
      // Through two corners where the boundary passes from one side of the line to the other.
      {{-50, -50, 150, 150}, {{-50, -50, 0}, {0, 0, 0}, {100, 100, 0}, {150, 150, 0}}},
      // Along the other diagonal line but outside: only touches the corner (100, 0)... from outside.
      {{50, -50, 150, 50}, {{50, -50, 0}, {150, 50, 0}}},
      {{-50, 25, 50, 75}, {{-50, 25, 0}, {0, 50, 0}, {50, 75, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Cut(clip, c.s[0], c.s[1], c.s[2], c.s[3]), c.expected);
}

// Two edges meet at each vertex, yet y = 50 must give a single record at (0, 50) and at (100, 50).
// The line y = 100 meets the diamond only at its tip (50, 100) without entering it, so just the
// segment's ends remain.
TEST(ClipPoly, VertexPassedOnceTouchedNever) {
  ClipPoly clip;
  Add(clip, kDiamond);
  EXPECT_EQ(Cut(clip, -10, 50, 110, 50), (std::vector<Rec>{{-10, 50, 0}, {0, 50, 0}, {100, 50, 0}, {110, 50, 0}}));
  EXPECT_EQ(Cut(clip, -10, 100, 110, 100), (std::vector<Rec>{{-10, 100, 0}, {110, 100, 0}}));
}

// Ends of an edge lying along the segment carry kind 1, unlike ordinary crossings with kind 0.
// Reversing the points checks that the result does not depend on the contour's winding.
TEST(ClipPoly, EdgeAlongSegment) {
  for (bool reversed : {false, true}) {
    auto pts = kStep;
    if (reversed) std::reverse(pts.begin(), pts.end());
    ClipPoly clip;
    Add(clip, pts);
    EXPECT_EQ(Cut(clip, -50, 0, 150, 0), (std::vector<Rec>{{-50, 0, 0}, {0, 0, 1}, {100, 0, 1}, {150, 0, 0}}))
        << "reversed " << reversed;
    // Edge ends outside the segment's range are not recorded.
    EXPECT_EQ(Cut(clip, 20, 0, 80, 0), (std::vector<Rec>{{20, 0, 0}, {80, 0, 0}})) << "reversed " << reversed;
  }
}

// The square lies wholly above its bottom edge, so a segment along y = 0 touches it without
// crossing over. Mode 1 still records the corners within the segment, with kind 0; mode 0 leaves
// them out.
TEST(ClipPoly, TouchingEdgeDependsOnMode) {
  {
    ClipPoly clip;  // mode 1
    Add(clip, kSquare);
    EXPECT_EQ(Cut(clip, -50, 0, 150, 0), (std::vector<Rec>{{-50, 0, 0}, {0, 0, 0}, {100, 0, 0}, {150, 0, 0}}));
    EXPECT_EQ(Cut(clip, 50, 0, 150, 0), (std::vector<Rec>{{50, 0, 0}, {100, 0, 0}, {150, 0, 0}}));
    EXPECT_EQ(Cut(clip, -50, 0, 50, 0), (std::vector<Rec>{{-50, 0, 0}, {0, 0, 0}, {50, 0, 0}}));
  }
  {
    ClipPoly clip(0);
    Add(clip, kSquare);
    EXPECT_EQ(Cut(clip, -50, 0, 150, 0), (std::vector<Rec>{{-50, 0, 0}, {150, 0, 0}}));
  }
}

// Contours are tried in list order and the first one crossed supplies the whole result. Using the
// third as well would add a record at x = -10 and make five.
TEST(ClipPoly, ContourChoiceAndStopBit) {
  ClipPoly clip;
  Add(clip, {{1000, 1000}, {1100, 1000}, {1100, 1100}}, 1, 1);  // missed, no stop bit
  Add(clip, kSquare, 2, 1);
  Add(clip, {{-10, 40}, {200, 40}, {200, 60}, {-10, 60}}, 3, 1);  // crossed too, never used
  EXPECT_EQ(Cut(clip, -50, 50, 150, 50).size(), 4u);

  ClipPoly stop;
  // Only the last argument differs from the first case: 0 ends the search at this missed contour,
  // so the square is never reached and not even the segment's ends are recorded.
  Add(stop, {{1000, 1000}, {1100, 1000}, {1100, 1100}}, 1, 0);  // missed, with the stop bit
  Add(stop, kSquare, 2, 1);
  stop.ClipSegment(-50, 50, 150, 50);
  EXPECT_EQ(stop.crossings, nullptr);
  EXPECT_EQ(stop.crossingCount, 0);
}

TEST(ClipPoly, UnclearedResultIsReplacedByTheNextCut) {
  // The sanitised run reports the first array if it is lost.
  ClipPoly clip;
  Add(clip, kSquare);
  clip.ClipSegment(-50, 50, 150, 50);
  ASSERT_EQ(clip.crossingCount, 4);
  clip.ClipSegment(50, -50, 50, 150);
  ASSERT_EQ(clip.crossingCount, 4);
  // The first cut began at (-50, 50), so these values can only come from the second.
  EXPECT_EQ(clip.crossings[0].x, 50);
  EXPECT_EQ(clip.crossings[0].y, -50);
  EXPECT_EQ(clip.crossings[3].y, 150);
}

// The point is inside the square, where a segment with length would give its two ends; a
// zero-length one gives no array at all.
TEST(ClipPoly, ZeroLengthSegmentLeavesResultAlone) {
  ClipPoly clip;
  Add(clip, kSquare);
  clip.ClipSegment(50, 50, 50, 50);
  EXPECT_EQ(clip.crossings, nullptr);
  EXPECT_EQ(clip.crossingCount, 0);
}

// Inside is strict: edge and corner points count as on the contour and not as inside. Both inside
// tests must agree on each point.
TEST(ClipPoly, PointTests) {
  ClipPoly clip;
  ClipPoly::Contour* sq = Add(clip, kSquare);
  const struct {
    int x, y, inside, on;
  } cases[] = {{50, 50, 1, 0}, {100, 50, 0, 1}, {0, 0, 0, 1}, {150, 50, 0, 0}, {50, 100, 0, 1},
               {1, 1, 1, 0},   {-1, 50, 0, 0},  {50, -1, 0, 0}, {99, 99, 1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(clip.IsPointInside(sq, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(clip.IsPointInsideContour(sq, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(clip.IsPointOnContour(sq, c.x, c.y), c.on) << c.x << "," << c.y;
  }
  ClipPoly dia;
  ClipPoly::Contour* d = Add(dia, kDiamond);
  EXPECT_EQ(dia.IsPointInside(d, 50, 50), 1);  // the ray passes through the vertex (0, 50)
  EXPECT_EQ(dia.IsPointInside(d, 10, 10), 0);
  // The edge from (50, 0) to (100, 50) follows y = x - 50, so (75, 25) is exactly on it and (75,
  // 26) is one unit off.
  EXPECT_EQ(dia.IsPointOnContour(d, 75, 25), 1);
  EXPECT_EQ(dia.IsPointOnContour(d, 75, 26), 0);
}

TEST(ClipPoly, ContourBuilding) {
  ClipPoly clip;
  // Seven points leave four edges: (50, 0) is dropped as collinear, and the run 100, 50, 150 up x
  // = 100 becomes one edge from 0 to 150.
  ClipPoly::Contour* c = Add(clip, {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {100, 50}, {100, 150}, {0, 150}});
  EXPECT_EQ(EdgeCount(c), 4);  // collinear points and the spike fold into their edges
  EXPECT_EQ(c->edges->x2, 100);
  EXPECT_EQ(c->edges->next->y1, 0);
  EXPECT_EQ(c->edges->next->y2, 150);
  EXPECT_EQ(c->flags, 1);
  ClipPoly::Contour* neg = Add(clip, {{-300.7, -200}, {-100, -250.2}, {-150, -50}}, 5, 0);
  EXPECT_DOUBLE_EQ(neg->minX, -300.7);  // box from the doubles, before truncation
  EXPECT_DOUBLE_EQ(neg->minY, -250.2);
  EXPECT_DOUBLE_EQ(neg->maxX, -100);
  EXPECT_DOUBLE_EQ(neg->maxY, -50);
  EXPECT_EQ(neg->edges->x1, -300);  // truncated toward zero
  // Kind 0 sets an extra bit, giving 3 where kind 1 gave 1 above.
  EXPECT_EQ(neg->flags, 3);
  EXPECT_EQ(clip.FindContour(5), neg);
  EXPECT_EQ(clip.FindContour(9), nullptr);
  clip.RemoveContour(1);
  EXPECT_EQ(clip.contours, neg);
  clip.RemoveContour(5);
  EXPECT_EQ(clip.contours, nullptr);
}

// Both counts exceed 32,767, so holding either in a signed 16-bit integer would fail here.
TEST(ClipPoly, LargeContoursAndManyCrossings) {
  // A comb of 20,000 teeth: 40,002 points and 40,000 crossings for one segment.
  const int teeth = 20000;
  std::vector<double> xs, ys;
  for (int i = 0; i < teeth; ++i) {
    xs.push_back(i * 10.0);
    ys.push_back(0);
    xs.push_back(i * 10.0 + 5);
    ys.push_back(100);
  }
  // The base runs at y = -10, below the tooth valleys at y = 0, so the outline does not touch
  // itself.
  xs.push_back(teeth * 10.0);
  ys.push_back(-10);
  xs.push_back(0);
  ys.push_back(-10);
  ClipPoly clip;
  clip.AddContour(xs.data(), ys.data(), static_cast<int>(xs.size()), 1, 1);
  clip.ClipSegment(-1, 50, teeth * 10 + 1, 50);
  // Each tooth has two slopes and so two crossings; the extra 2 are the segment's ends.
  ASSERT_EQ(clip.crossingCount, 2 * teeth + 2);
  for (int i = 1; i < clip.crossingCount; ++i) ASSERT_LE(clip.crossings[i - 1].x, clip.crossings[i].x);
  // The slopes of the first tooth meet y = 50 at x = 2.5 and 7.5, which are stored as 2 and 7.
  EXPECT_EQ(clip.crossings[1].x, 2);  // (0,0)-(5,100) at y = 50
  EXPECT_EQ(clip.crossings[2].x, 7);
  clip.ClearCrossings();
  EXPECT_EQ(clip.IsPointInside(clip.contours, 5, 50), 1);
  EXPECT_EQ(clip.IsPointInside(clip.contours, 10, 50), 0);
  EXPECT_EQ(clip.IsPointInside(clip.contours, teeth * 10 - 5, 50), 1);
}

// x decides first and y breaks ties: c sorts after b despite its lower y.
TEST(ClipPoly, SortOrder) {
  const ClipPoly::Crossing a{1, 5, 0}, b{1, 7, 1}, c{2, -9, 0};
  EXPECT_LT(CompareCrossingsXY(&a, &b), 0);
  EXPECT_GT(CompareCrossingsXY(&c, &b), 0);
  EXPECT_EQ(CompareCrossingsXY(&a, &a), 0);
  // The extreme values catch a comparison done by subtraction, since the smallest int minus 3
  // overflows. That value is written as -2147483647 - 1 because 2147483648 does not fit an int
  // literal.
  int pts[4][2] = {{3, 1}, {1, 9}, {1, 2}, {-2147483647 - 1, 2147483647}};
  std::qsort(pts, 4, sizeof pts[0], ComparePointsXY);
  EXPECT_EQ(pts[0][0], -2147483647 - 1);
  EXPECT_EQ(pts[1][1], 2);
  EXPECT_EQ(pts[2][1], 9);
  EXPECT_EQ(pts[3][0], 3);
}

}  // namespace
