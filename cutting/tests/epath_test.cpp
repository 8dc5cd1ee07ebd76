// Path elements of the drawing reach the cutter through the job's path
// cutting and keep the geometry as cut.
#include "cutting/tests/test_support.h"
#include "path/path.h"
#include "path/path_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::epath_test {
namespace {

Record Hpgl() {
  return {{1, "HP-GL Plotter"}, {3, "YES"}, {5, "YES"}, {10, "40"}, {11, "40"},
          {16, "HPGL"},         {24, "10"},  {40, "PU%x,%y;"}, {41, "PD%x,%y;"},
          {42, "PU;"},          {43, "IN;"}};
}

TEST_F(CutTest, PathElementIsCutWithOvercutAndKeepsTheCutGeometry) {
  EPath element;
  element.SetGeometry({0, 1, 1, 1, 1},
                      {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}});
  element.m_closed = 1;
  const std::string got = FileJob(
      Hpgl(), [&](NDecoupe& j) { j.CutPath(&element); }, PlainSettings(),
      [](NDecoupe& j) { j.m_addSpaceGap = 10; });
  // The drag-knife rework of the square (see the golden overcut stream):
  // swings round the corners, the lead-in, the run-on, all moved by 102
  // units since the swings reach below zero.
  EXPECT_EQ(got,
            "IN;PU10,3;PD10,10,10,1026,10,1036,"
            "PD11,1036,12,1036,13,1036,13,1035,14,1035,15,1035,15,1034,16,1034,17,1033,18,1032,18,1031,19,1031,19,1030,19,1029,20,1029,20,1028,20,1027,20,1026,1026,1026,1036,1026,"
            "PD1036,1025,1036,1024,1036,1023,1035,1022,1035,1021,1034,1020,1034,1019,1033,1019,1033,1018,1032,1018,1031,1017,1030,1017,1029,1016,1028,1016,1027,1016,1026,1016,1026,10,1026,0,"
            "PD1025,0,1024,0,1023,0,1022,0,1022,1,1021,1,1020,1,1020,2,1019,2,1018,3,1018,4,1017,4,1017,5,1017,6,1016,6,1016,7,1016,8,1016,9,1016,10,10,10,0,10;PU0,0;PU;");
  // Five nodes, an arc and a line more at each of three corners, the lead-in
  // and the run-on.
  ASSERT_EQ(element.m_kinds.size(), 13u);
  EXPECT_EQ(element.m_points.front(), CPoint(102, 35));  // 67 units behind the start
  EXPECT_EQ(element.m_points.back(), CPoint(2, 102));    // 100 units past it
}

TEST_F(CutTest, DashedPenStyleCutsDashes) {
  EPath element;
  element.SetGeometry({0, 1}, {{0, 0}, {3500, 0}});
  element.m_closed = 0;
  element.m_pen.lopnStyle = 8;
  Record r = Hpgl();
  r[3] = "";
  r[10] = r[11] = "393.7007874015748";  // one step per document unit
  const std::string got = FileJob(r, [&](NDecoupe& j) { j.CutPath(&element); });
  // Two dashes of a little over 1000 units; the last 300 units are not cut.
  // The line is first cut into pieces of 1/75 inch measured from each
  // rounded cut point (133 units each), so a dash is eight pieces: 1064.
  std::vector<std::pair<int, int>> dashes;
  size_t at = 0;
  while ((at = got.find("PU", at)) != std::string::npos) {
    int x0 = 0, y0 = 0;
    if (std::sscanf(got.c_str() + at, "PU%d,%d;", &x0, &y0) != 2) break;
    const size_t end = got.find("PU", at + 2);
    const std::string dash = got.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t lastPd = dash.rfind("PD");
    int x1 = x0, y1 = 0;
    if (lastPd != std::string::npos) std::sscanf(dash.c_str() + lastPd, "PD%d,%d;", &x1, &y1);
    if (lastPd != std::string::npos) dashes.emplace_back(x0, x1);
    at += 2;
  }
  ASSERT_EQ(dashes.size(), 2u) << got;
  EXPECT_NEAR(dashes[0].first, 133, 2);
  EXPECT_NEAR(dashes[0].second, 1064, 2);
  EXPECT_NEAR(dashes[1].first, 2128, 2);
  EXPECT_NEAR(dashes[1].second, 3192, 2);
}

TEST_F(CutTest, EllipseElementIsCutByItsBounds) {
  EPath element;
  element.SetGeometry({0, 1}, {{0, 30000}, {20000, 10000}});
  element.RecalcBounds(0);
  Record r = Hpgl();
  r[3] = "";
  CutResolution = 5;
  const std::string viaElement =
      FileJob(r, [&](NDecoupe& j) { j.CutEllipse(&element, 20000, 20000, 20000, 20000); });
  const std::string viaBounds = FileJob(r, [&](NDecoupe& j) {
    j.CutEllipse(CutShape{RECT{0, 10000, 20000, 30000}}, 20000, 20000, 20000, 20000);
  });
  EXPECT_EQ(viaElement, viaBounds);
  EXPECT_NE(viaElement.find("PU2032,2032;"), std::string::npos) << viaElement;
}

}  // namespace
}  // namespace cutting::test::epath_test
