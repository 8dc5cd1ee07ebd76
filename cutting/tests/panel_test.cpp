// Panels, clipping to the current panel, knife direction, tool selection and
// the blade orientation stroke.
#include <cmath>
#include <limits>

#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::panel_test {
namespace {

// Resolution 40, length 400 and width 5 are chosen so that the two panel sides differ, 10160 and
// 5080: swapped axes or a panel counted the wrong way then show up in the numbers.
class PanelTest : public MemoryJobTest {
 protected:
  void SetUp() override {
    MemoryJobTest::SetUp();
    job->m_resolutionX = 40;
    job->m_mediaLength = 400;  // steps per ... as prepared by the job start
    job->m_materialWidth = 5;  // inches (display unit 1)
  }
};

// The code holds row and column, both counted from 1: hundreds for the row across the material,
// the rest for the column along it. Code 203 is row 2, column 3, so its origin is 2 x 10160 =
// 20320 along and 1 x 5080 across. Code 0 stands for the whole material, with its origin at zero.
struct PanelCase {
  int code;
  // Swapping exchanges the sides of the rectangle and the two origins: 201 moves from (0, 5080) to
  // (5080, 0).
  bool swap;
  bool minicut;
  RECT rect;
  double originX, originY;
};

class PanelRects : public PanelTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelRects, RectangleAndOffsets) {
  const PanelCase& c = GetParam();
  job->m_swapXY = c.swap;
  job->m_isMinicut = c.minicut;
  // PanelRect also sets m_originX and m_originY as a side effect, so it has to run before they are
  // read below.
  const RECT r = job->PanelRect(c.code);
  EXPECT_EQ(r.left, c.rect.left);
  EXPECT_EQ(r.top, c.rect.top);
  EXPECT_EQ(r.right, c.rect.right);
  EXPECT_EQ(r.bottom, c.rect.bottom);
  EXPECT_DOUBLE_EQ(job->m_originX, c.originX);
  EXPECT_DOUBLE_EQ(job->m_originY, c.originY);
}

// W = 400 x 25.4 = 10160 steps along the media; L = 40 x 5 x 25.4 = 5080 across.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelRects,
    ::testing::Values(PanelCase{101, false, false, {0, 0, 10160, 5080}, 0, 0},
                      PanelCase{102, false, false, {0, 0, 10160, 5080}, 10160, 0},
                      PanelCase{201, false, false, {0, 0, 10160, 5080}, 0, 5080},
                      PanelCase{203, false, false, {0, 0, 10160, 5080}, 20320, 5080},
                      PanelCase{201, true, false, {0, 0, 5080, 10160}, 5080, 0},
                      PanelCase{102, true, false, {0, 0, 5080, 10160}, 0, 10160},
                      PanelCase{0, false, false, {0, 0, 10160, 5080}, 0, 0},
                      PanelCase{101, false, true, {-10160, 0, 0, 5080}, 0, 0}));

// The result is 0 when nothing is kept, 1 when both ends lie inside, 2 when one end is cut back to
// the border and 3 when both are.
struct ClipCase {
  const char* name;
  POINT p, q;
  int result;
  POINT inA, inB;
};

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, SegmentAgainstThePanel) {
  const ClipCase& c = GetParam();
  const RECT r{0, 0, 100, 100};
  POINT a{}, b{}, o1{}, o2{}, o3{}, o4{};
  const int got = NDecoupe::ClipSegmentToRect(&r, c.p, c.q, &a, &b, &o1, &o2, &o3, &o4);
  ASSERT_EQ(got, c.result) << c.name;
  // A rejected segment has no kept piece, so its end points are not compared.
  if (got) {
    EXPECT_EQ(a.x, c.inA.x) << c.name;
    EXPECT_EQ(a.y, c.inA.y) << c.name;
    EXPECT_EQ(b.x, c.inB.x) << c.name;
    EXPECT_EQ(b.y, c.inB.y) << c.name;
  }
}

// The border is half open: a segment along the left edge is kept, one along the right or bottom
// edge is dropped, though crossings are still reported at 100. Ends keep the direction of travel
// in "throughBackwards", while "verticalUp" expects them by rising y.
INSTANTIATE_TEST_SUITE_P(
    Table, Clipping,
    ::testing::Values(ClipCase{"inside", {10, 10}, {90, 50}, 1, {10, 10}, {90, 50}},
                      ClipCase{"entering", {-50, 50}, {50, 50}, 2, {0, 50}, {50, 50}},
                      ClipCase{"leaving", {50, 50}, {50, 150}, 2, {50, 50}, {50, 100}},
                      ClipCase{"missSameSide", {-10, 5}, {-20, 90}, 0, {}, {}},
                      ClipCase{"through", {-50, 50}, {150, 50}, 3, {0, 50}, {100, 50}},
                      ClipCase{"throughBackwards", {150, 40}, {-50, 40}, 3, {100, 40}, {0, 40}},
                      ClipCase{"verticalDown", {30, -10}, {30, 130}, 3, {30, 0}, {30, 100}},
                      ClipCase{"verticalUp", {30, 130}, {30, -10}, 3, {30, 0}, {30, 100}},
                      ClipCase{"onRightEdge", {100, 10}, {100, 90}, 0, {}, {}},
                      ClipCase{"onBottomEdge", {10, 100}, {90, 100}, 0, {}, {}},
                      ClipCase{"onLeftEdge", {0, 10}, {0, 90}, 1, {0, 10}, {0, 90}}));

// The length along the media stays 400 x 25.4 in each unit mode tried; the width across follows
// the unit, and in mode 5 it is 40 x 5 = 200 without the 25.4.
TEST_F(PanelTest, WholeMaterialLengthDoesNotDependOnTheDisplayUnit) {
  for (int unit : {0, 1, 2, 3, 5}) {
    job->m_unitMode = unit;
    EXPECT_EQ(job->PanelRect(0).right, 10160) << unit;
  }
  job->m_unitMode = 5;  // millimetres: 5 mm of material across
  EXPECT_EQ(job->PanelRect(0).bottom, 200);
}

// A damaged plotter record (a resolution or a width no int holds, or not a
// number) gives a whole-material rectangle held at the end of the range, or
// empty, instead of converting an out-of-range value.
TEST_F(PanelTest, WidthsNoIntHoldsAreHeld) {
  constexpr LONG kMax = std::numeric_limits<LONG>::max(), kMin = std::numeric_limits<LONG>::min();
  // Mode 5 makes the bottom plainly resolution times width: 1e6 x 1e6 = 1e12 is held at the
  // largest LONG, its negative at the smallest, and not-a-number gives 0.
  job->m_unitMode = 5;
  const struct {
    double resolution, width;
    LONG bottom;
  } cases[] = {{40, 5, 200}, {1e6, 1e6, kMax}, {1e6, -1e6, kMin}, {std::nan(""), 5, 0}, {40, HUGE_VAL, kMax}};
  for (const auto& c : cases) {
    job->m_resolutionX = c.resolution;
    job->m_materialWidth = c.width;
    EXPECT_EQ(job->PanelRect(0).bottom, c.bottom) << c.resolution << " x " << c.width;
  }
}

// The move to the outside point sends nothing itself; the line then sends a pen-up move to the
// entry and a pen-down move to the exit. The recorded extent is the clipped 100, not the 150 asked
// for.
TEST_F(PanelTest, SegmentThroughThePanelIsCutBetweenItsCrossings) {
  job->m_panel = 101;
  job->m_panelRect = RECT{0, 0, 100, 100};
  job->MoveTo(-50, 50);
  job->LineTo(150, 50);
  EXPECT_EQ(out->bytes, "PU0,50;PD100,50;");
  EXPECT_EQ(job->m_lastCurvePoint, 1);
  EXPECT_EQ(job->m_maxX, 100);
}

// The tool already stands at the entry (0, 50), so the relative step there is 0,0 and goes out
// pen-down instead of as a pen-up move.
TEST_F(PanelTest, EntryAtTheToolIsAPenDownMove) {
  job->m_panel = 101;
  job->m_panelRect = RECT{0, 0, 100, 100};
  job->m_relativeMoves = 1;
  job->m_lastPoint = CPoint(0, 50);
  job->MoveTo(-50, 50);
  job->LineTo(50, 50);
  EXPECT_EQ(out->bytes, "PD0,0;PD50,0;");
}

// The segment starts where the tool stands, so one command is enough: (40, 30) less (10, 10) is
// 30,20.
TEST_F(PanelTest, InsideSegmentFromTheToolSendsNoFirstCommandInRelativeOutput) {
  job->m_panel = 101;
  job->m_panelRect = RECT{0, 0, 100, 100};
  job->m_relativeMoves = 1;
  job->m_lastPoint = CPoint(10, 10);
  job->MoveTo(10, 10);
  job->LineTo(40, 30);
  EXPECT_EQ(out->bytes, "PD30,20;");
}

// Panel 0 must not be taken as "no clipping": the line to 20000 stops at the material's end,
// 10160.
TEST_F(PanelTest, WholeMaterialPanelStillClips) {
  CCutInfo s = PlainSettings();
  s.m_panel = 0;
  NDecoupe j(&s, 10000, 1, 1, 0, 0);
  j.m_resolutionX = 40;
  j.m_mediaLength = 400;
  j.m_materialWidth = 5;
  const RECT r = j.PanelRect(0);
  EXPECT_EQ(r.right, 10160);
  EXPECT_EQ(j.m_panel, 0);
  MemoryDevice* o = AttachMemoryOutput(j);
  j.m_movePrefix = "PU";
  j.m_moveSuffix = ";";
  j.m_drawPrefix = "PD";
  j.m_drawSuffix = ";";
  // Unit scale and absolute output make the numbers sent equal to the clipped coordinates.
  j.m_scaleX = j.m_scaleY = 1;
  j.m_relativeMoves = 0;
  j.m_panelRect = r;
  j.MoveTo(10000, 100);
  j.LineTo(20000, 100);
  EXPECT_EQ(o->bytes, "PU10000,100;PD10160,100;");
}

// Bearings run clockwise from the positive y axis, as atan2(dx, dy) in degrees: (10, -10) gives
// 135 and (-10, -10) gives -135. Straight down is 180, not -180, and a move of no length gives 0.
struct KnifeCase {
  int dx, dy;
  const char* out;
};

class KnifeAngles : public PanelTest, public ::testing::WithParamInterface<KnifeCase> {};

TEST_P(KnifeAngles, CompassBearing) {
  job->SendKnifeAngle(0, 0, GetParam().dx, GetParam().dy);
  EXPECT_EQ(out->bytes, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Table, KnifeAngles,
                         ::testing::Values(KnifeCase{0, 10, " N0"}, KnifeCase{0, -10, " N180"},
                                           KnifeCase{10, 0, " N90"}, KnifeCase{-10, 0, " N-90"},
                                           KnifeCase{-10, 10, " N-45"}, KnifeCase{10, 10, " N45"},
                                           KnifeCase{10, -10, " N135"},
                                           KnifeCase{-10, -10, " N-135"}, KnifeCase{0, 0, " N0"}));

// The start string goes out on each selection, followed by the speed entry the option picks.
// Options -1 and 12 pick none, so "IN;" stands alone.
TEST_F(PanelTest, ToolSelection) {
  CCutInfo s = PlainSettings();
  job->m_initString = "IN;";
  job->m_speedOptions[2] = "VS20;";
  s.m_option = 2;
  job->SelectTool(&s);
  s.m_option = -1;
  job->SelectTool(&s);
  s.m_option = 12;
  job->SelectTool(&s);
  EXPECT_EQ(out->bytes, "IN;VS20;IN;IN;");
  out->bytes.clear();
  // This model gets a single byte in place of the start string, although m_initString is still
  // set.
  job->m_model = "ZEPHRA";
  job->SelectTool(&s);
  EXPECT_EQ(out->bytes, "\xFB");
  EXPECT_EQ(job->m_relativeMoves, 0);
}

TEST_F(PanelTest, BladeOrientationStroke) {
  job->OrientKnife();
  EXPECT_EQ(out->bytes, "PU0,0;PD1000,0;PU0,0;");
  out->bytes.clear();
  // With a panel chosen and m_rollMode set no stroke is sent, but the call still clears the flag.
  job->m_panel = 101;
  job->m_rollMode = 1;
  job->OrientKnife();
  EXPECT_EQ(out->bytes, "");
  EXPECT_EQ(job->m_rollMode, 0);
}

// The minicut has a stroke of its own, and m_repeatMode must come through it unchanged.
TEST_F(PanelTest, MinicutOrientationStroke) {
  job->m_isMinicut = 1;
  job->m_repeatMode = 1;
  job->OrientKnife();
  EXPECT_EQ(out->bytes, "PU0,0;PU50,0;PU50,50;PU0,0;PD50,1;PU0,1;");
  EXPECT_EQ(job->m_repeatMode, 1);
}

// After the switch a line is written with the pen-up format, so nothing is cut.
TEST_F(PanelTest, TestFeedFormatsDrawsAsMoves) {
  job->UseMoveTemplatesForDraws();
  job->LineTo(5, 5);
  EXPECT_EQ(out->bytes, "PU5,5;");
}

}  // namespace
}  // namespace cutting::test::panel_test
