// Path elements of the drawing reach the cutter through the job's path
// cutting and keep the geometry as cut.
#include "cutting/tests/test_support.h"
#include "path/path.h"
#include "path/path_settings.h"

namespace cutting::test {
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
  EXPECT_EQ(got, "IN;PU0,0;PD1016,0,1016,1016,0,1016,0,0,10,0;PU0,0;PU;");
  ASSERT_EQ(element.m_kinds.size(), 6u);
  EXPECT_EQ(element.m_points.back(), CPoint(100, 0));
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
  EXPECT_NEAR(dashes[0].second, 1067, 2);
  EXPECT_NEAR(dashes[1].first, 2133, 2);
  EXPECT_NEAR(dashes[1].second, 3200, 2);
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
}  // namespace cutting::test
