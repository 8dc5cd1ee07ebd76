// The HP-GL output of a drawing, rendered by hp2xx into a bitmap at one pixel
// per plotter step: the bitmap's ink covers the drawing's bounds within one
// step.
#include <cstdlib>

#include "cutting/tests/test_support.h"

namespace cutting::test {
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
  // hp2xx keeps file names in short fixed buffers: run it inside the folder.
  const auto hpgl = folder / "d.hpgl";
  const auto pbm = folder / "d.pbm";
  {
    std::ofstream(hpgl, std::ios::binary) << stream;
  }
  const std::string command = "cd '" + folder.string() +
                              "' && hp2xx -q -m pbm -t -x 0 -y 0 -d 1016 -D 1016 -p 1 -f d.pbm "
                              "d.hpgl > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  Bitmap bmp;
  ASSERT_TRUE(ReadPbm(pbm, &bmp));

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
}  // namespace cutting::test
