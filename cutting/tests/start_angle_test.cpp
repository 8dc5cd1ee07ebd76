// The start of the cut on a closed path: the node whose direction of travel
// is nearest the wanted direction, the path reversed when the opposite
// direction fits at least as well, and 200 units before the end of a line.
// The cut job runs the path element's own operation on its working copy.
#include <cmath>
#include <memory>

#include "cutting/engine/cut_geometry.h"
#include "cutting/tests/test_support.h"
#include "geometry/scalcul.h"
#include "geometry/settings.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::start_angle_test {
namespace {

using K = std::vector<int>;
using P = std::vector<CPoint>;

struct StartCase {
  const char* name;
  K kinds;
  P points;
  double angle;
  int reverse;
  int result;
  K expectedKinds;
  P expectedPoints;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// Lower-left corner first, both ways round; sides of 10000 units.
const P kCcwSquare{{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
const P kCwSquare{{0, 0}, {0, 10000}, {10000, 10000}, {10000, 0}, {0, 0}};
const K kSquareKinds{0, 1, 1, 1, 1};
const K kSquareWithStart{0, 1, 1, 1, 1, 1};

const StartCase kCases[] = {
    // The bottom side runs at 0 degrees: the cut starts 200 units before its
    // right end and runs the rest of it first.
    {"CounterClockwiseSquare", kSquareKinds, kCcwSquare, 0, 0, 1, kSquareWithStart,
     {{9800, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}, {9800, 0}}},
    // The top side fits 180 degrees as well as the bottom fits 0: the tie
    // reverses, and the top side then runs at 0 degrees.
    {"CounterClockwiseSquareMayReverse", kSquareKinds, kCcwSquare, 0, 1, 2, kSquareWithStart,
     {{9800, 10000}, {10000, 10000}, {10000, 0}, {0, 0}, {0, 10000}, {9800, 10000}}},
    {"ClockwiseSquare", kSquareKinds, kCwSquare, 0, 0, 2, kSquareWithStart,
     {{9800, 10000}, {10000, 10000}, {10000, 0}, {0, 0}, {0, 10000}, {9800, 10000}}},
    {"ClockwiseSquareMayReverse", kSquareKinds, kCwSquare, 0, 1, 1, kSquareWithStart,
     {{9800, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}, {9800, 0}}},
    // 200 units before the end of a side longer than 200 units; at the
    // middle of a shorter one.
    {"SideOf300StartsTwoHundredBeforeItsEnd", kSquareKinds,
     {{0, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}}, 0, 0, 1, kSquareWithStart,
     {{100, 0}, {300, 0}, {300, 300}, {0, 300}, {0, 0}, {100, 0}}},
    {"SideOf150StartsHalfway", kSquareKinds, {{0, 0}, {150, 0}, {150, 150}, {0, 150}, {0, 0}}, 0, 0,
     1, kSquareWithStart, {{75, 0}, {150, 0}, {150, 150}, {0, 150}, {0, 0}, {75, 0}}},
    // Lines of exactly 50 units never qualify: nothing changes.
    {"FiftyUnitSidesDoNotQualify", kSquareKinds, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}, 0, 1,
     0, kSquareKinds, {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}},
    {"TargetOneEighty", kSquareKinds, kCcwSquare, 180, 0, 3, kSquareWithStart,
     {{200, 10000}, {0, 10000}, {0, 0}, {10000, 0}, {10000, 10000}, {200, 10000}}},
    // The opposite of 160.7 degrees is 340 (the angle is truncated first):
    // the bottom side is 20 degrees off it, the top side 19.3 degrees off
    // the target, so the path is not reversed.
    {"OppositeOfATruncatedAngle", kSquareKinds, kCcwSquare, 160.7, 1, 3, kSquareWithStart,
     {{200, 10000}, {0, 10000}, {0, 0}, {10000, 0}, {10000, 10000}, {200, 10000}}},
    // A cubic counts by the direction to its second control point, at any
    // length; the path then starts where the curve starts.
    {"CurveNode", {0, 1, 2, 1}, {{0, 0}, {0, 1000}, {500, 1000}, {1000, 1000}, {1000, 0}, {0, 0}}, 0, 0,
     2, {0, 2, 1, 1}, {{0, 1000}, {500, 1000}, {1000, 1000}, {1000, 0}, {0, 0}, {0, 1000}}},
    // An arc counts by its direction at its start (counter-clockwise about
    // the origin from (1000, 0): 90 degrees); the opposite fits worse, so
    // nothing is reversed.
    {"ArcNode", {0, 1, 3}, {{-1000, 0}, {1000, 0}, {0, 0}, {0, 0}, {-1000, 0}}, 90, 1, 2, {0, 3, 1},
     {{1000, 0}, {0, 0}, {0, 0}, {-1000, 0}, {1000, 0}}},
    // Ends within 19 units meet: the first point is moved onto the last.
    {"EndsWithinNineteenUnitsMeet", kSquareKinds,
     {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {5, 10}}, 0, 0, 1, kSquareWithStart,
     {{9800, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {5, 10}, {9800, 0}}},
    {"OpenPath", {0, 1, 1}, {{0, 0}, {10000, 0}, {10000, 10000}}, 0, 1, -1, {0, 1, 1},
     {{0, 0}, {10000, 0}, {10000, 10000}}},
};

class StartByAngle : public ::testing::TestWithParam<StartCase> {};

// The element holding a working copy's geometry, as the cut job makes it.
std::unique_ptr<EPath> Element(const cutting::CutPath& path) {
  auto element = std::make_unique<EPath>();
  path.ToElement(element.get());
  return element;
}

TEST_P(StartByAngle, StartPointAndFirstHeading) {
  const StartCase& c = GetParam();
  const auto element = Element(cutting::CutPath::FromArrays(c.kinds, c.points, false));
  EPath& path = *element;
  EXPECT_EQ(path.SetStartByAngle(c.angle, c.reverse != 0), c.result);
  EXPECT_EQ(path.m_kinds, c.expectedKinds);
  EXPECT_EQ(path.m_points, c.expectedPoints);
  EXPECT_EQ(path.m_closed != 0, c.result >= 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, StartByAngle, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartByAngleCircle, CircleStartsOnTheChordNearestTheTarget) {
  // The outline the circle cutting makes: 166 points counter-clockwise from
  // the right, radius 5000.
  std::vector<CPoint> pts;
  geo::FlattenEllipseArcByCount(0, 0, 10000, 10000, 10000, 5000, 10000, 5000, 0, &pts, 166);
  ASSERT_EQ(pts.front(), pts.back());
  auto circlePtr = Element(Polyline(pts, true));
  EPath& circle = *circlePtr;
  ASSERT_GT(circle.SetStartByAngle(0, true), 0);
  ASSERT_EQ(circle.m_points.size(), pts.size() + 1);
  EXPECT_EQ(circle.m_points.front(), circle.m_points.back());
  // The first stretch lies on a chord of 190 units (165 steps of the
  // circle), so it is half of it and runs within half a step of 0 degrees.
  const CPoint a = circle.m_points[0], b = circle.m_points[1];
  const double heading = SCalcul::RadToDeg(SCalcul::GetAngle(a.x, a.y, b.x, b.y));
  EXPECT_LE(SCalcul::AngleDifferenceDeg(heading, 0), 360.0 / 165 / 2 + 0.1) << heading;
  const double chord = 2 * 5000 * std::sin(PI / 165);
  EXPECT_NEAR(SCalcul::Distance(a.x, a.y, b.x, b.y), chord / 2, 1.5);
}

TEST(StartByAngleCircle, SeveralContoursKeepTheirStart) {
  auto element = Element(cutting::CutPath::FromArrays(
      {0, 1, 1, 1, 0, 1, 1, 1},
      {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}, {2000, 2000}, {3000, 2000}, {3000, 3000}, {0, 0}}, true));
  EPath& p = *element;
  const auto before = p.m_points;
  EXPECT_EQ(p.SetStartByAngle(0, true), -1);
  EXPECT_EQ(p.m_points, before);
}

}  // namespace
}  // namespace cutting::test::start_angle_test
