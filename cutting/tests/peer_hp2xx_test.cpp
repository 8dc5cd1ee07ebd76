// The HP-GL output of a drawing, rendered by hp2xx into a bitmap at one pixel
// per plotter step: the bitmap's ink covers the drawing's bounds within one
// step, and the tips of sharp curves are cut.
#include <array>
#include <cstdlib>

#include "cutting/tests/stream_readers.h"
#include "cutting/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting::test::peer_hp2xx_test {
namespace {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<unsigned char> bits;  // packed rows, 1 = ink
  bool Ink(int x, int y) const {
    const int rowBytes = (width + 7) / 8;
    return bits[static_cast<size_t>(y * rowBytes + x / 8)] & (0x80 >> (x % 8));
  }
};

bool ReadPbm(const std::filesystem::path& p, Bitmap* out) {
  const std::string data = ReadFile(p);
  std::istringstream in(data);
  std::string magic;
  in >> magic >> out->width >> out->height;
  if (magic != "P4" || out->width <= 0 || out->height <= 0) return false;
  in.get();
  const size_t size = static_cast<size_t>((out->width + 7) / 8) * static_cast<size_t>(out->height);
  const size_t offset = static_cast<size_t>(in.tellg());
  if (data.size() < offset + size) return false;
  out->bits.assign(data.begin() + static_cast<long>(offset),
                   data.begin() + static_cast<long>(offset + size));
  return true;
}

// Renders an HP-GL stream with hp2xx at one pixel per step; false when it
// fails.
bool Render(const std::filesystem::path& folder, const std::string& stream, Bitmap* bmp) {
  {
    std::ofstream(folder / "d.hpgl", std::ios::binary) << stream;
  }
  // hp2xx keeps file names in short fixed buffers: run it inside the folder.
  const std::string command = "cd '" + folder.string() +
                              "' && hp2xx -q -m pbm -t -x 0 -y 0 -d 1016 -D 1016 -p 1 -f d.pbm "
                              "d.hpgl > /dev/null 2>&1";
  return std::system(command.c_str()) == 0 && ReadPbm(folder / "d.pbm", bmp);
}

// The first row with ink, counted from the top of the picture; -1 for none.
int TopInkRow(const Bitmap& bmp) {
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x)
      if (bmp.Ink(x, y)) return y;
  return -1;
}

TEST_F(CutTest, Hp2xxDrawsTheTipsOfHairpinCurves) {
  if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  // Chained pen-down lists, absolute steps.
  const Record model{{1, "HP-GL Plotter"}, {5, "YES"},       {10, "40"},       {11, "40"},
                     {16, "HPGL"},         {17, "REPEAT"},    {24, "10"},       {40, "PU%x,%y;"},
                     {41, "PD%x,%y;"},     {42, "PU;SP0;"},   {43, "IN;SP1;PA;"}};
  // Two hairpins whose tips point up; their cuts once stopped 23 and 10
  // steps (0.57 and 0.25 mm) short of the tip.
  const std::array<CPoint, 4> curves[] = {
      {{{20086, 5047}, {4589, 18987}, {4148, 23219}, {7613, 16849}}},
      {{{22429, 13164}, {24037, 20490}, {23082, 18846}, {21898, 5655}}},
  };
  for (const auto& c : curves) {
    const std::string stream = FileJob(model, [&](NDecoupe& j) {
      // A vertical line at x = 101 steps, low down, shows the pen's width.
      auto line = Polyline({{1000, 1000}, {1000, 3000}});
      j.CutPath(&line);
      auto p = cutting::CutPath::FromArrays({cutting::CutPath::kMove, cutting::CutPath::kCubic},
                                            {c[0], c[1], c[2], c[3]}, false);
      j.CutPath(&p);
    });
    Bitmap bmp;
    ASSERT_TRUE(Render(folder, stream, &bmp)) << stream;
    const int top = TopInkRow(bmp);
    ASSERT_GE(top, 0);
    int pen = 0;
    const int lineRow = bmp.height - 1 - 200;
    while (101 + pen < bmp.width && bmp.Ink(101 + pen, lineRow)) ++pen;
    ASSERT_GT(pen, 0);
    ASSERT_LT(pen, 40);
    // The highest point of the curve, in steps (0.1016 per unit).
    double high = 0;
    for (int k = 0; k <= 4000; ++k) {
      const double t = k / 4000.0, u = 1 - t;
      high = std::max(high, u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y +
                                t * t * t * c[3].y);
    }
    // The picture's rows run down from its top; hp2xx paints the pen below
    // each point, so the top ink row is the highest point cut.
    const int highestCut = bmp.height - pen - top;
    EXPECT_NEAR(highestCut, high * 0.1016, 5) << stream;  // 0.125 mm
  }
}

TEST_F(CutTest, Hp2xxRendersTheDrawingWithinItsBounds) {
  if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  const Record model{{1, "HP-GL Plotter"}, {5, "YES"}, {10, "40"}, {11, "40"}, {16, "HPGL"},
                     {24, "10"},          {40, "PU%x,%y;"}, {41, "PD%x,%y;"},
                     {42, "PU;SP0;"},     {43, "IN;SP1;PA;"}};
  // A rectangle and a circle that sticks out of it at the right and the top;
  // a curved path adds a Bezier.
  const std::string stream = FileJob(model, [](NDecoupe& j) {
    RECT r{10000, 10000, 30000, 20000};
    j.CutRectangle(r);
    CutShape circle{RECT{25000, 15000, 35000, 25000}};
    j.CutCircle(circle, 35000, 20000, 35000, 20000);
    auto curve = cutting::CutPath::FromArrays(
        {cutting::CutPath::kMove, cutting::CutPath::kCubic},
        {{12000, 12000}, {14000, 18000}, {18000, 18000}, {20000, 12000}}, false);
    j.CutPath(&curve);
  });
  Bitmap bmp;
  ASSERT_TRUE(Render(folder, stream, &bmp)) << stream;

  int minX = bmp.width, maxX = -1, minRow = bmp.height, maxRow = -1;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x)
      if (bmp.Ink(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minRow = std::min(minRow, y);
        maxRow = std::max(maxRow, y);
      }
  ASSERT_GE(maxX, 0) << "no ink";
  // The pen's width in pixels, measured on the rectangle's left side.
  const int midRow = (minRow + maxRow) / 2;
  int pen = 0;
  while (minX + pen < bmp.width && bmp.Ink(minX + pen, midRow)) ++pen;
  ASSERT_GT(pen, 0);
  ASSERT_LT(pen, 40);
  // hp2xx paints the pen to the right of and below each point; rows run
  // downwards from the top of the picture.
  const int xmin = minX;
  const int xmax = maxX - (pen - 1);
  const int ymax = bmp.height - pen - minRow;
  const int ymin = bmp.height - 1 - maxRow;
  // Drawing bounds in steps (0.1016 steps per document unit).
  EXPECT_NEAR(xmin, 1016, 1);
  EXPECT_NEAR(xmax, 3556, 1);
  EXPECT_NEAR(ymin, 1016, 1);
  EXPECT_NEAR(ymax, 2540, 1);
}

}  // namespace
}  // namespace cutting::test::peer_hp2xx_test

namespace cutting::test::peer_hp2xx_test {
namespace {

// With no models installed beside the program, the set-up's own model: a
// square cut with it reads, in hp2xx, as the square at its place (its start
// declares absolute coordinates, and absolute pairs follow).
TEST_F(CutTest, TheSetUpsOwnModelCutsASquareHp2xxReadsAtItsPlace) {
  if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  const char* before = std::getenv("PAVRINO_DATA_DIR");
  const std::string saved = before ? before : "";
  std::filesystem::create_directories(folder / "no-data");
  ::setenv("PAVRINO_DATA_DIR", (folder / "no-data").string().c_str(), 1);
  std::filesystem::remove(folder / "cutting" / "plotters.cfg");
  SetupPlotter(folder.string());
  if (before) ::setenv("PAVRINO_DATA_DIR", saved.c_str(), 1); else ::unsetenv("PAVRINO_DATA_DIR");
  ASSERT_EQ(GetNbPlotter(folder.string()), 1);
  CCutInfo settings = PlainSettings();
  NDecoupe job(&settings, 10000, 1, 1, 0, 0);
  const auto path = folder / "square.plt";
  ASSERT_EQ(job.BeginFileJob(path.string(), &settings, 10000), 1);
  job.MoveTo(10000, 20000);
  for (CPoint p : {CPoint(30000, 20000), CPoint(30000, 40000), CPoint(10000, 40000), CPoint(10000, 20000)})
    job.LineTo(p.x, p.y);
  job.EndJob(&settings, true);
  const StreamReading r = ReadHpglWithHp2xx(path);
  EXPECT_TRUE(r.faults.empty()) << (r.faults.empty() ? "" : r.faults.front());
  ASSERT_EQ(r.strokes.size(), 1u);
  // 1 to 3 inches by 2 to 4 inches, to a plotter step (0.025 mm).
  const MmPoint corners[] = {{25.4, 50.8}, {76.2, 50.8}, {76.2, 101.6}, {25.4, 101.6}, {25.4, 50.8}};
  ASSERT_EQ(r.strokes.front().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(r.strokes.front()[i].x, corners[i].x, 0.026) << i;
    EXPECT_NEAR(r.strokes.front()[i].y, corners[i].y, 0.026) << i;
  }
}

}  // namespace
}  // namespace cutting::test::peer_hp2xx_test
