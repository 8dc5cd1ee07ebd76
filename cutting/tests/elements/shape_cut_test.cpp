// The shape elements sent to a cut file: the HP-GL bytes of corner marks,
// dimension lines and drill points written out by hand; the outline of
// ellipses and pies recomputed here from the circle's equation and checked
// point by point, and rendered by hp2xx within one step of where it belongs.
//
// 40 steps per millimetre and 10000 document units per inch give 0.1016
// steps per unit, truncated toward zero: 10000 units are 1016 steps.
#include <cmath>
#include <cstdlib>

#include "cutting/engine/element_cut.h"
#include "cutting/tests/test_support.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/dimension.h"
#include "elements/shapes/drill_point.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/registre.h"

namespace cutting::test {
namespace {

Record Hpgl() {
  return {{1, "HP-GL Plotter"}, {5, "YES"},       {10, "40"},  {11, "40"}, {16, "HPGL"},
          {24, "10"},           {40, "PU%x,%y;"}, {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;"}};
}

Record ApdRouter() {
  Record r = Hpgl();
  r[1] = "APD ROUTER";
  r[16] = "ROUTER";
  return r;
}

int Steps(double units) { return static_cast<int>(units * 0.1016 + 1e-7); }

// One HP-GL command of the stream with its coordinates, if any.
struct Command {
  std::string op;
  int x = 0, y = 0;
};

// A command with a list of coordinates (chained pen-down moves) gives one
// command per pair.
std::vector<Command> Parse(const std::string& stream) {
  std::vector<Command> out;
  std::istringstream in(stream);
  std::string part;
  while (std::getline(in, part, ';')) {
    if (part.size() < 2) continue;
    Command c;
    c.op = part.substr(0, 2);
    std::vector<int> numbers;
    std::istringstream list(part.substr(2));
    std::string n;
    while (std::getline(list, n, ',')) numbers.push_back(std::stoi(n));
    if (numbers.size() < 2) {
      if (!numbers.empty()) c.x = numbers[0];
      out.push_back(c);
    }
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
      c.x = numbers[i];
      c.y = numbers[i + 1];
      out.push_back(c);
    }
  }
  return out;
}

class ShapeCut : public CutTest {
 protected:
  void SetUp() override {
    CutTest::SetUp();
    InstallElementCut();
  }
  void TearDown() override {
    SetElemCutService(nullptr);
    CutTest::TearDown();
  }

  // The bytes of a file job sending the elements to the cutter in order,
  // with a router lift of 0.25 inch.
  std::string Send(const Record& model, std::vector<SElem*> elements, CCutInfo settings = PlainSettings()) {
    return FileJob(model, [&](NDecoupe& job) {
      CutEnv().routerLift = 0.25;
      for (SElem* e : elements) e->SendToCutter(&settings, 0, 0, &job);
    }, settings);
  }

  // Runs hp2xx at one pixel per step on the stream and returns the drawn
  // extent in steps (left, bottom, right, top), or an empty optional when
  // hp2xx is missing.
  bool InkExtent(const std::string& stream, int* xmin, int* ymin, int* xmax, int* ymax) {
    {
      std::ofstream(folder / "d.hpgl", std::ios::binary) << "SP1;" << stream << "SP0;";
    }
    const std::string command = "cd '" + folder.string() +
                                "' && hp2xx -q -m pbm -t -x 0 -y 0 -d 1016 -D 1016 -p 1 -f d.pbm "
                                "d.hpgl > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << command;
      return false;
    }
    const std::string data = ReadFile(folder / "d.pbm");
    std::istringstream in(data);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    const size_t offset = static_cast<size_t>(in.tellg());
    const size_t row = static_cast<size_t>((w + 7) / 8);
    if (magic != "P4" || w <= 0 || data.size() < offset + row * static_cast<size_t>(h)) {
      ADD_FAILURE() << "unreadable picture";
      return false;
    }
    auto ink = [&](int x, int y) {
      return (static_cast<unsigned char>(data[offset + static_cast<size_t>(y) * row + static_cast<size_t>(x / 8)]) &
              (0x80 >> (x % 8))) != 0;
    };
    int minX = w, maxX = -1, minRow = h, maxRow = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (ink(x, y)) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minRow = std::min(minRow, y);
          maxRow = std::max(maxRow, y);
        }
    if (maxX < 0) {
      ADD_FAILURE() << "no ink";
      return false;
    }
    // The pen's width: the thinner of the runs across the leftmost and the
    // topmost ink (a curve is steep at one of them at least).
    int across = 0, down = 0;
    for (int y = minRow; y <= maxRow && across == 0; ++y)
      if (ink(minX, y))
        while (minX + across < w && ink(minX + across, y)) ++across;
    for (int x = minX; x <= maxX && down == 0; ++x)
      if (ink(x, minRow))
        while (minRow + down < h && ink(x, minRow + down)) ++down;
    const int pen = std::min(across, down);
    if (pen < 1 || pen > 40) {
      ADD_FAILURE() << "pen width " << pen;
      return false;
    }
    // hp2xx paints the pen right of and below each point, rows downwards.
    *xmin = minX;
    *xmax = maxX - (pen - 1);
    *ymax = h - pen - minRow;
    *ymin = h - 1 - maxRow;
    return true;
  }
};

// ---------------------------------------------------------------------------
// Exact streams

struct GoldenCase {
  const char* name;
  std::function<std::vector<SElem*>()> build;
  std::string expected;
};

class ShapeGolden : public ShapeCut, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(ShapeGolden, WritesTheBytesDerivedByHand) {
  std::vector<SElem*> elements = GetParam().build();
  const std::string got = Send(Hpgl(), elements);
  for (SElem* e : elements) delete e;
  EXPECT_EQ(Visible(got), Visible(GetParam().expected));
}

SElem* Corner(int shape, int dx, int dy) {
  auto* m = new CRegistre(3);
  m->SetShape(shape);
  m->Translate(0, 0, dx, dy);
  return m;
}

const GoldenCase kGolden[] = {
    // The origin corner at (20000, 10000): the L of 500 units from its top
    // end, then its short diagonal from (1100, 1100) to (1500, 1500).
    {"OriginCorner", [] { return std::vector<SElem*>{Corner(3, 20000, 10000)}; },
     "IN;PU2032,1066;PD2032,1016;PD2082,1016;PU2143,1127;PD2184,1168;PU0,0;PU;"},
    // The three corners of a set: top-left and bottom-right Ls after the
    // origin's, each from its first point.
    {"CornerSet",
     [] {
       return std::vector<SElem*>{Corner(3, 0, 0), Corner(4, 0, 40000), Corner(5, 60000, 0)};
     },
     "IN;PU0,50;PD0,0;PD50,0;PU111,111;PD152,152;"
     "PU50,4114;PD0,4114;PD0,4064;"
     "PU6096,0;PD6146,0;PD6146,50;PU0,0;PU;"},
    // A square mark is printed, never cut.
    {"SquareMarkIsNotCut",
     [] {
       auto* m = new CRegistre(2);
       m->SetShape(2);
       m->Translate(0, 0, 10000, 10000);
       return std::vector<SElem*>{m};
     },
     "IN;PU0,0;PU;"},
    // A horizontal dimension: from the end anchor up to the end of the
    // dimension line, along it, and down to the start anchor.
    {"HorizontalDimension",
     [] {
       auto* d = new CLignesCotes();
       d->SetLinear(10000, 20000, 10000, 10000, 30000, 20000, 30000, 10000, 0, 1, 2, 1);
       return std::vector<SElem*>{d};
     },
     "IN;PU3048,1016;PD3048,2032;PD1016,2032;PD1016,1016;PU0,0;PU;"},
    // Moved by (5000, 2500) after it was drawn: the lines follow.
    {"MovedVerticalDimension",
     [] {
       auto* d = new CLignesCotes();
       d->SetLinear(20000, 10000, 10000, 10000, 20000, 30000, 10000, 30000, 0, 1, 2, 1);
       d->Move(0, 0, 5000, 2500);
       return std::vector<SElem*>{d};
     },
     "IN;PU1524,3302;PD2540,3302;PD2540,1270;PD1524,1270;PU0,0;PU;"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Router depths

TEST_F(ShapeCut, DrillPointDrillsOncePerPassAtItsShareOfTheDepth) {
  CPointDrille drill;
  drill.Set(10000, 5000, 1.0);
  drill.SetEngraveDepth(SEngraveDepth{1.0, 4});
  const std::string got = Send(ApdRouter(), {&drill});
  // Each pass: up to the point, the depth command, the zero-length plunge.
  std::string expected = "IN;";
  for (const char* depth : {"254", "508", "762", "1016"})
    expected += std::string("PU1016,508;ZU254;ZD-") + depth + ";PD1016,508;PU1016,508;";
  expected += "PU0,0;PU;";
  EXPECT_EQ(Visible(got), Visible(expected));
  // The drill point keeps its own depth and passes.
  EXPECT_DOUBLE_EQ(drill.GetEngraveDepth().depth, 1.0);
  EXPECT_EQ(drill.GetEngraveDepth().passes, 4);
}

struct PassCase {
  const char* name;
  bool engraver, overrideDepth;
  int layerPasses;
  double layerDepth;
  std::vector<std::string> depthCommands;  // in order
};

class ShapePasses : public ShapeCut, public ::testing::WithParamInterface<PassCase> {};

TEST_P(ShapePasses, CutsOncePerPassAndKeepsTheElementsOwnDepth) {
  const PassCase& c = GetParam();
  EEllipse ellipse(10000, 10000, 20000, 15000);
  ellipse.m_engraveDepth = 0.4;
  ellipse.m_engravePasses = 2;
  CCutInfo s = PlainSettings();
  s.m_engraving = c.engraver ? 1 : 0;
  s.m_noDepthObject = c.overrideDepth ? 1 : 0;
  s.m_passes = c.layerPasses;
  s.m_depth = c.layerDepth;
  const std::vector<Command> cmds = Parse(Send(ApdRouter(), {&ellipse}, s));
  std::vector<std::string> depths;
  int outlines = 0;
  for (const Command& cmd : cmds) {
    if (cmd.op == "ZD") depths.push_back(std::to_string(-cmd.x));
    // Each outline starts with a pen-up move onto the ellipse.
    if (cmd.op == "PU" && cmd.x == Steps(20000) && cmd.y == Steps(12500)) ++outlines;
  }
  EXPECT_EQ(depths, c.depthCommands);
  EXPECT_EQ(outlines, static_cast<int>(std::max<size_t>(1, c.depthCommands.size())));
  EXPECT_DOUBLE_EQ(ellipse.m_engraveDepth, 0.4);
  EXPECT_EQ(ellipse.m_engravePasses, 2);
}

const PassCase kPasses[] = {
    // A plain cut: once, at the element's own depth.
    {"PlainCut", false, false, 3, 0.9, {"406"}},
    // The engraver: the element's own passes, each a share of its depth.
    {"OwnPasses", true, false, 3, 0.9, {"203", "406"}},
    // The layer's passes and depth replace the element's for this run.
    {"LayerOverride", true, true, 3, 0.9, {"304", "609", "914"}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapePasses, ::testing::ValuesIn(kPasses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeCut, ColourLayerTakesOnlyShapesOfItsColour) {
  EEllipse black(10000, 10000, 20000, 15000), red(10000, 10000, 20000, 15000);
  red.SetPenColor(RGB(255, 0, 0), 0);
  CCutInfo s = PlainSettings();
  s.m_allColours = 0;
  s.m_colour = static_cast<int>(RGB(255, 0, 0));
  const std::vector<Command> cmds = Parse(Send(Hpgl(), {&black, &red}, s));
  int outlines = 0;
  for (const Command& cmd : cmds)
    if (cmd.op == "PU" && cmd.x == Steps(20000) && cmd.y == Steps(12500)) ++outlines;
  EXPECT_EQ(outlines, 1);
}

// ---------------------------------------------------------------------------
// Outlines

// The outline points of an ellipse over the box, counter-clockwise from the
// direction of (sx, sy) to that of (ex, ey), in steps.
std::vector<std::pair<int, int>> Outline(double l, double b, double r, double t, double sx, double sy, double ex,
                                         double ey, int n) {
  const double cx = (l + r) / 2, cy = (b + t) / 2, rx = (r - l) / 2, ry = (t - b) / 2;
  const double a0 = std::atan2((sy - cy) / ry, (sx - cx) / rx);
  double a1 = std::atan2((ey - cy) / ry, (ex - cx) / rx);
  while (a1 <= a0) a1 += 2 * M_PI;
  std::vector<std::pair<int, int>> pts;
  for (int i = 0; i < n; ++i) {
    const double a = a0 + (a1 - a0) * i / (n - 1);
    pts.emplace_back(Steps(std::lround(cx + rx * std::cos(a))), Steps(std::lround(cy + ry * std::sin(a))));
  }
  return pts;
}

std::vector<std::pair<int, int>> Drawn(const std::vector<Command>& cmds) {
  std::vector<std::pair<int, int>> pts;
  for (const Command& c : cmds) {
    if (c.op == "PD" || (c.op == "PU" && pts.empty() && (c.x || c.y))) pts.emplace_back(c.x, c.y);
  }
  return pts;
}

TEST_F(ShapeCut, EllipseIsItsOutlineFromTheRightHandSideRoundAndBack) {
  // 20000 x 10000 units at resolution 5: 150 points.
  EEllipse ellipse(10000, 10000, 30000, 20000);
  const std::string stream = Send(Hpgl(), {&ellipse});
  const auto drawn = Drawn(Parse(stream));
  const auto expected = Outline(10000, 10000, 30000, 20000, 30000, 15000, 30000, 15000, 150);
  EXPECT_EQ(drawn, expected);
  int x0, y0, x1, y1;
  if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  ASSERT_TRUE(InkExtent(stream, &x0, &y0, &x1, &y1));
  EXPECT_NEAR(x0, 1016, 1);
  EXPECT_NEAR(x1, 3048, 1);
  EXPECT_NEAR(y0, 1016, 1);
  EXPECT_NEAR(y1, 2032, 1);
}

struct PieCase {
  const char* name;
  CPoint start, end;                  // on the circle of (10000,10000)-(30000,30000)
  int xmin, ymin, xmax, ymax;  // the arc's extent in steps
};

class ShapePie : public ShapeCut, public ::testing::WithParamInterface<PieCase> {};

TEST_P(ShapePie, CutsTheArcCounterClockwiseFromStartToEnd) {
  const PieCase& c = GetParam();
  ECircle circle(10000, 10000, 30000, 30000);
  circle.m_startPoint = c.start;
  circle.m_endPoint = c.end;
  const std::string stream = Send(Hpgl(), {&circle});
  // R = 10000 at resolution 5: 200 points.
  const auto expected = Outline(10000, 10000, 30000, 30000, c.start.x, c.start.y, c.end.x, c.end.y, 200);
  auto drawn = Drawn(Parse(stream));
  // The closed path may end on its start again.
  if (drawn.size() == expected.size() + 1 && drawn.back() == drawn.front()) drawn.pop_back();
  EXPECT_EQ(drawn, expected);
  if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  int x0, y0, x1, y1;
  ASSERT_TRUE(InkExtent(stream, &x0, &y0, &x1, &y1));
  EXPECT_NEAR(x0, c.xmin, 1);
  EXPECT_NEAR(y0, c.ymin, 1);
  EXPECT_NEAR(x1, c.xmax, 1);
  EXPECT_NEAR(y1, c.ymax, 1);
}

const PieCase kPies[] = {
    // From east to north: the upper-right quarter.
    {"EastToNorth", CPoint(30000, 20000), CPoint(20000, 30000), 2032, 2032, 3048, 3048},
    // From north to east: three quarters, all but the upper right.
    {"NorthToEast", CPoint(20000, 30000), CPoint(30000, 20000), 1016, 1016, 3048, 3048},
    // From west to east: the lower half.
    {"WestToEast", CPoint(10000, 20000), CPoint(30000, 20000), 1016, 1016, 3048, 2032},
};

INSTANTIATE_TEST_SUITE_P(Shapes, ShapePie, ::testing::ValuesIn(kPies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cutting::test
