// Pen-up and pen-down moves, splitting, chaining, the tangential knife,
// prefeed, Brontel strokes, M16 heads, G-code arcs and router commands.
#include <cmath>

#include "geometry/settings.h"
#include "cutting/tests/brontel_device.h"
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::moves_test {
namespace {

// The empty subclass gives these tests their own suite name and serves as a base for RouterDepth
// below. What a job sends is read back from out->bytes, which keeps growing until a test clears
// it.
class MovesTest : public MemoryJobTest {};

struct SplitCase {
  int dx, dy, step;
  std::vector<CPoint> parts;
};

// Needs no job fixture, because SplitMoveInto is called on the class itself and hands its
// increments back through the vector.
class SplitMoves : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitMoves, IncrementsAddUpToTheVector) {
  const SplitCase& c = GetParam();
  std::vector<CPoint> got;
  NDecoupe::SplitMoveInto(c.dx, c.dy, c.step, &got);
  // Stops the test on a wrong count, since the loop indexes c.parts by the size of got.
  ASSERT_EQ(got.size(), c.parts.size());
  long sx = 0, sy = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], c.parts[i]) << i;
    sx += got[i].x;
    sy += got[i].y;
  }
  EXPECT_EQ(sx, c.dx);
  EXPECT_EQ(sy, c.dy);
}

// The longer axis is cut into pieces of the step size, the other axis gets its truncated share,
// and the last piece takes the remainder: for 45,10 with step 20 that is 10 * 20 / 45 = 4 twice,
// then 5,2. An exact multiple still ends with a 0,0 piece, and step 0 means no splitting.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitMoves,
    ::testing::Values(SplitCase{45, 10, 20, {{20, 4}, {20, 4}, {5, 2}}},
                      SplitCase{40, 0, 20, {{20, 0}, {20, 0}, {0, 0}}},
                      SplitCase{5, 7, 0, {{5, 7}}},
                      SplitCase{-45, 10, 20, {{-20, 4}, {-20, 4}, {-5, 2}}},
                      SplitCase{10, -45, 20, {{4, -20}, {4, -20}, {2, -5}}},
                      SplitCase{19, -19, 20, {{19, -19}}},
                      SplitCase{-30, 30, 20, {{-20, 20}, {-10, 10}}},
                      SplitCase{60000, 1, 25000, {{25000, 0}, {25000, 0}, {10000, 1}}}));

// 7 * 0.16 is 1.12, so both signs give 1 in size; rounding down would turn -1.12 into -2.
TEST_F(MovesTest, TargetsAreTruncatedTowardZero) {
  job->m_scaleX = job->m_scaleY = 0.16;
  job->MoveTo(7, -7);
  EXPECT_EQ(out->bytes, "PU1,-1;");
}

TEST_F(MovesTest, MinicutRunsXTheOtherWayAndKeepsTheSmallestX) {
  job->m_isMinicut = 1;
  job->LineTo(100, 5);
  job->LineTo(50, 5);
  EXPECT_EQ(out->bytes, "PD-100,5;PD-50,5;");
  // X is negated on output, so the furthest reach is the lowest value: -100 stays although the
  // later draw went to -50.
  EXPECT_EQ(job->m_maxX, -100);
}

TEST_F(MovesTest, SwappedAxesFeedYIntoX) {
  job->m_swapXY = 1;
  job->LineTo(100, 300);
  EXPECT_EQ(out->bytes, "PD300,100;");
  EXPECT_EQ(job->m_maxX, 100);  // the extent runs along the cutter's Y
}

// 1000 tenths are 100 steps; if the scale of 3.7 were applied, the numbers sent would differ.
TEST_F(MovesTest, RaiseAndMoveToIsInTenthsOfAStepWhateverTheScale) {
  job->m_scaleX = job->m_scaleY = 3.7;
  job->RaiseAndMoveTo(1000, 2000);
  EXPECT_EQ(out->bytes, "PU100,200;");
  EXPECT_EQ(job->m_current, CPoint(100, 200));
}

TEST_F(MovesTest, PanelModeMoveSendsNothing) {
  job->m_panel = 101;
  job->m_panelRect = RECT{0, 0, 1000, 1000};
  job->MoveTo(10, 20);
  EXPECT_EQ(out->bytes, "");
  // The position must still follow the silent move, because later draws start from m_current.
  EXPECT_EQ(job->m_current, CPoint(10, 20));
}

// Pen-up moves are not filtered for repeats in either coordinate mode, unlike the pen-down draws
// in the next test but one.
TEST_F(MovesTest, RelativeMoveToTheCurrentPointStillSendsZeros) {
  job->m_relativeMoves = 1;
  job->MoveTo(0, 0);
  job->m_relativeMoves = 0;
  job->MoveTo(0, 0);
  EXPECT_EQ(out->bytes, "PU0,0;PU0,0;");
}

TEST_F(MovesTest, SecondPenDownToTheSamePointIsDropped) {
  job->LineTo(10, 10);
  job->LineTo(10, 10);
  // The repeat is recognised by its absolute target, so switching to relative output does not let
  // a 0,0 draw through.
  job->m_relativeMoves = 1;
  job->LineTo(10, 10);
  EXPECT_EQ(out->bytes, "PD10,10;");
}

TEST_F(MovesTest, RepeatChainWithAPanelSendsFullCommands) {
  job->m_repeatMode = 1;
  job->m_panel = 101;
  job->m_panelRect = RECT{0, 0, 1000, 1000};
  // Sets up a chain already open at 1,1. That point goes out first as a command of its own, and
  // the new points follow as complete commands instead of a coordinate list.
  job->m_lastPoint = CPoint(1, 1);
  job->m_current = CPoint(1, 1);
  job->m_drawChainOpen = 1;
  job->LineTo(5, 5);
  job->LineTo(9, 9);
  EXPECT_EQ(out->bytes, "PD1,1;PD5,5;PD9,9;");
}

TEST_F(MovesTest, RepeatWithoutPathFlagsPrefixesEveryDraw) {
  job->m_repeatMode = 1;
  CPoint pts[] = {{0, 0}, {10, 0}, {10, 10}};
  // The 2 counts segments, not points: one move to the first point, then two draws reach all three
  // entries.
  job->CutOpenPolygon(pts, 2);
  EXPECT_EQ(out->bytes, "PU0,0;PD10,0,PD10,10,");
}

struct MergeStep {
  const char* text;
  int lineState;
  const char* written;
};

// State 0 puts a blank before the command, and state 1 drops the leading D so that the pair
// extends the open list. A pen-up after a list ending in a comma first repeats the last pair, here
// 30,30, to finish the list.
TEST_F(MovesTest, CoordinateListsMergeAroundPenUps) {
  job->m_repeatMode = 1;
  const MergeStep steps[] = {{"U10,10 ", 0, " U10,10 "},
                             {"D20,20,", 0, " D20,20,"},
                             {"D30,30,", 1, "30,30,"},
                             {"U40,40 ", 0, "30,30 U40,40 "}};
  std::string expected;
  for (const MergeStep& s : steps) {
    // Set by hand before each step, as the test calls WriteData directly.
    job->m_lineState = s.lineState;
    job->WriteData(s.text, 1);
    expected += s.written;
    EXPECT_EQ(out->bytes, expected) << s.text;
  }
}

TEST_F(MovesTest, EmptyTextIsNotWrittenAndBadDelaysAreIgnored) {
  std::vector<int> pauses;
  CutEnv().sleep = [&](int ms) { pauses.push_back(ms); };
  EXPECT_FALSE(job->WriteData("", 1));
  job->m_speedControl = 1;
  job->m_speedDelay = 2500;
  EXPECT_TRUE(job->WriteData("A", 1));
  // The out-of-range delay is reset to 0, yet the sleep hook is still called, which is why the
  // pauses below begin with 0.
  EXPECT_EQ(job->m_speedDelay, 0);
  job->m_speedDelay = 150;
  job->WriteData("B", 1);
  EXPECT_EQ(pauses, (std::vector<int>{0, 150}));
  EXPECT_EQ(out->bytes, "AB");
}

TEST_F(MovesTest, AbortedJobWritesNothingMore) {
  job->m_abort = 1;
  job->LineTo(5, 5);
  job->MoveTo(1, 1);
  EXPECT_FALSE(job->WriteData("X", 1));
  EXPECT_EQ(out->bytes, "");
}

// The turn comes before the coordinates and is in grads, 400 to the circle: from 350 back to 10
// degrees is +20 degrees, or 20 * 400 / 360 = 22.22.
TEST_F(MovesTest, TangentialKnifeTakesTheShorterTurn) {
  job->m_cadlink = 1;
  job->m_tiledOutput = 1;
  job->m_numberFormat = "%.2f";
  job->m_knifeAngle = 10;
  // Towards 350 degrees: -20 degrees = -22.22 grads.
  const double a = 350 * PI / 180;
  // The long stroke keeps the truncation to whole steps from noticeably changing its direction;
  // only the turn at the front of the command is compared.
  job->SendDraw(static_cast<int>(1e6 * std::cos(a)), static_cast<int>(1e6 * std::sin(a)));
  EXPECT_EQ(out->bytes.substr(0, 9), "PD-22.22,");
  EXPECT_NEAR(job->m_knifeAngle, 350, 0.1);
  out->bytes.clear();
  // Back to the origin, so that the second stroke's direction is again measured from 0,0.
  job->m_current = CPoint(0, 0);
  const double b = 10 * PI / 180;
  job->SendDraw(static_cast<int>(1e6 * std::cos(b)), static_cast<int>(1e6 * std::sin(b)));
  EXPECT_EQ(out->bytes.substr(0, 8), "PD22.22,");
}

TEST_F(MovesTest, KnifeTurnsBackOnAPenUpMove) {
  job->m_cadlink = 1;
  job->m_tiledOutput = 1;
  job->m_knifeAngle = 270;
  job->SendMove(0, 0);
  // From 270 to 0 degrees the shorter way is +90 degrees, which is 100 grads. Without
  // m_tiledOutput the turn field stays in the command but is 0.
  EXPECT_EQ(out->bytes, "PU100,0,0;");
  out->bytes.clear();
  job->m_knifeAngle = 270;
  job->m_tiledOutput = 0;
  job->SendMove(0, 0);
  EXPECT_EQ(out->bytes, "PU0,0,0;");
}

TEST_F(MovesTest, BrontelStrokesGoToTheCutterWithAxesExchanged) {
  ScopedBrontel bus;
  WriteUsbList(folder, "BRONTEL 1209 b7e1\n");
  ASSERT_EQ(BrontelLibrary().Open(nullptr), 0);
  job->m_isBrontel = 1;
  job->m_relativeMoves = 0;
  job->MoveTo(1, 2);
  job->LineTo(3, 4);
  job->LineTo(5, 6);
  job->LineTo(7, 8);
  // Points are collected while the pen is down, and the stroke is sent only when the next pen-up
  // move ends it.
  EXPECT_TRUE(bus.cutter->Taken(0x41).empty());
  job->MoveTo(0, 0);
  const auto strokes = bus.cutter->Taken(0x41);
  ASSERT_EQ(strokes.size(), 1u);
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected{{2, 1}, {4, 3}, {6, 5}, {8, 7}};
  EXPECT_EQ(strokes[0].points, expected);
  EXPECT_EQ(strokes[0].a, 0);
  // The count still holds the four points of the finished stroke after it was sent.
  EXPECT_EQ(job->m_strokePointCount, 4);
  EXPECT_EQ(out->bytes, "");
}

// In curve mode a pen-up move flagged as last curve point is followed by F0,0; and an unflagged
// draw starts with P instead of PD.
TEST_F(MovesTest, M16CurvePointsCarryTheirHeads) {
  job->m_m16 = 1;
  job->m_curveMode = 1;
  job->m_lastCurvePoint = 1;
  job->SendMove(5, 6);
  EXPECT_EQ(out->bytes, "PU5,6;F0,0;");
  out->bytes.clear();
  job->m_lastCurvePoint = 0;
  job->SendDraw(7, 8);
  EXPECT_EQ(out->bytes, "P7,8;");
}

// The arguments are start, end, direction flag and centre; flag 1 gives G02 and 0 gives G03.
// Values are divided by m_coordDivisor, so 2000 / 1016 prints as 1.969. The current point moves to
// the arc's end.
TEST_F(MovesTest, GcodeArcCommand) {
  job->m_coordDivisor = 1016;
  job->m_numberFormat = "%.3f";
  job->m_drawSuffix = "\n";
  job->SendArc(0, 0, 2000, 0, 1, 1000, 0);
  EXPECT_EQ(out->bytes, "G02X1.969Y0.000I0.984J0.000\n");
  EXPECT_EQ(job->m_current, CPoint(2000, 0));
  out->bytes.clear();
  job->SendArc(0, 0, 0, 1016, 0, 0, 508);
  EXPECT_EQ(out->bytes, "G03X0.000Y1.000I0.000J0.500\n");
}

struct RouterCase {
  const char* model;
  int unit;
  double depth, lift;
  const char* out;
};

class RouterDepth : public MovesTest, public ::testing::WithParamInterface<RouterCase> {};

TEST_P(RouterDepth, CommandsInTheModelsUnits) {
  job->m_model = GetParam().model;
  job->m_unitMode = GetParam().unit;
  job->SendRouterDepth(GetParam().depth, GetParam().lift);
  EXPECT_EQ(out->bytes, GetParam().out);
}

// Unit 1 is inches, 0 centimetres and 5 millimetres. The first model counts 1016 steps to the
// inch, so a depth of 0.5 is 508; the ROLAND one counts 2540, giving 1270. A model with no depth
// command sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, RouterDepth,
    ::testing::Values(RouterCase{"APD ROUTER", 1, 0.5, 0.25, "ZU254;ZD-508;"},
                      RouterCase{"ROLAND PNC-2300", 1, 0.5, 0.25, "!PZ-1270,635;"},
                      RouterCase{"ROLAND PNC-2300", 5, 2, 1, "!PZ-200,100;"},
                      RouterCase{"APD ROUTER", 0, 1.3, 0.7, "ZU280;ZD-520;"},
                      // Whole centimetres land on whole steps (no truncation loss).
                      RouterCase{"APD ROUTER", 0, 1.0, 0.5, "ZU200;ZD-400;"},
                      // A depth written below zero is as far below the surface.
                      RouterCase{"APD ROUTER", 1, -0.5, 0.25, "ZU254;ZD-508;"},
                      RouterCase{"ROLAND PNC-2300", 1, -0.5, 0.25, "!PZ-1270,635;"},
                      RouterCase{"OTHER", 1, 0.5, 0.25, ""}));

TEST_F(MovesTest, RouterSpeedsPerModel) {
  job->m_model = "ROLAND PNC-2300";
  job->SendRouterSpeeds(12, 3);
  job->m_model = "MIMAKI ME 500";
  job->SendRouterSpeeds(7, 2);
  job->m_model = "OTHER";
  job->SendRouterSpeeds(1, 1);
  EXPECT_EQ(out->bytes, "VS12;!VZ3;VS7;VZ2;");
}

// The cut stops at 100, the furthest X already fed, so that only the stretch pulling new material
// runs at the slow speed. Afterwards the speed string chosen by m_option is sent again, and
// m_lastRollX advances to 300.
TEST_F(MovesTest, PrefeedSplitsARolandCutAtTheFurthestX) {
  job->m_panel = 101;
  job->m_rollMode = 1;
  job->m_rolandLike = 1;
  job->m_lastRollX = 100;
  job->m_downRollSpeed = 2;
  job->m_speedPrefix = "V";
  job->m_option = 0;
  job->m_speedOptions[0] = "VS30;";
  job->m_current = CPoint(0, 0);
  job->SendDraw(300, 0);
  EXPECT_EQ(out->bytes, "PD100,0;V2 ;PD300,0;VS30;");
  EXPECT_EQ(job->m_lastRollX, 300);
}

// No speed commands here: the new stretch is drawn in pieces of 30, and the last piece takes the
// remaining 10 of the 70.
TEST_F(MovesTest, PrefeedFeedsOtherModelsInSmallSteps) {
  job->m_panel = 101;
  job->m_rollMode = 1;
  job->m_lastRollX = 0;
  job->m_downRollSpeed = 2;  // 2 x 1 x 15 = 30, raised to... 30
  job->m_current = CPoint(0, 0);
  job->SendDraw(70, 0);
  EXPECT_EQ(out->bytes, "PD30,0;PD60,0;PD70,0;");
}

}  // namespace
}  // namespace cutting::test::moves_test
