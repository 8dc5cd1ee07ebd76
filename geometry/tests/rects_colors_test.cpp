/*
 * Checks the rectangle, outline, colour, file and text-suffix helpers, whose yes-or-no answers are
 * the ints 1 and 0. Rectangle edges count as inside, and many helpers accept the two corners in
 * either order. Colours are converted and, for CMYK and HSL, converted back from the computed
 * values, so both directions must agree. The file tests share a fixture that gives each of them an
 * empty folder to write in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "geometry/scalcul.h"
#include "platform/cstring.h"
#include "platform/file.h"

namespace {
namespace fs = std::filesystem;

TEST(Rects, PointTests) {
  EXPECT_EQ(SCalcul::PointInRect(5, 5, 10, 10, 0, 0), 1);
  EXPECT_EQ(SCalcul::PointInRect(10, 3, 0, 0, 10, 10), 1);  // on an edge
  EXPECT_EQ(SCalcul::PointInRect(11, 3, 0, 0, 10, 10), 0);
  EXPECT_EQ(SCalcul::IsPointOutsideRect(11, 3, 0, 0, 10, 10), 1);
  EXPECT_EQ(SCalcul::PointOutsideRect(10, 10, 0, 0, 5, 5), 1);  // the inside test under its old name
  // The rectangle comes first and the point last here; (0, 10) is a corner and counts as inside.
  EXPECT_EQ(SCalcul::RectContainsPoint(10, 10, 0, 0, 0, 10), 1);
  EXPECT_EQ(SCalcul::RectContainsPointD(10, 10, 0, 0, 10.9, 5.5), 1);  // truncated to 10
  EXPECT_EQ(SCalcul::RectContainsPointD(0, 0, 10, 10, 11.0, 5.5), 0);
  // Raw tests take the corners as given.
  EXPECT_EQ(SCalcul::PointOutsideRectRaw(5, 5, 10, 10, 0, 0), 1);
  // With the corners in order (5, 5) is not outside; the call above, with the same corners
  // swapped, reports the same point as outside.
  EXPECT_EQ(SCalcul::PointOutsideRectRaw(5, 5, 0, 0, 10, 10), 0);
  EXPECT_EQ(SCalcul::PointInRectRaw(5, 5, 0, 0, 10, 10), 1);
}

TEST(Rects, OrderCorners) {
  int x1 = 10, y1 = 0, x2 = 0, y2 = 5;
  SCalcul::OrderCorners(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(x2, 10);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y2, 5);
  // Each axis is ordered by itself. The smaller value loses its fraction on moving into the first
  // corner (1.9 to 1, 0.5 to 0), while the larger keeps it in the second.
  double a = 5.7, b = 2.2, c = 1.9, d = 0.5;
  SCalcul::OrderCornersD(&a, &b, &c, &d);
  EXPECT_EQ(a, 1.0);  // moved into the first corner: truncated
  EXPECT_EQ(c, 5.7);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(d, 2.2);
}

TEST(Rects, OverlapInsideUnion) {
  // Sharing a single corner point is already an overlap; the next case leaves a gap of one unit.
  EXPECT_EQ(SCalcul::RectsOverlap(CRect(0, 0, 10, 10), CRect(10, 10, 20, 20)), 1);
  EXPECT_EQ(SCalcul::RectsOverlap(CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)), 0);
  EXPECT_EQ(SCalcul::RectsOverlap(CRect(10, 10, 0, 0), CRect(5, 5, 6, 6)), 1);
  // This raw call passes the larger corner of each rectangle first, unlike the PointInRectRaw call
  // above.
  EXPECT_EQ(SCalcul::RectsOverlapRaw(10, 10, 0, 0, 20, 20, 10, 10), 1);
  EXPECT_EQ(SCalcul::RectInsideRect(1, 1, 10, 10, 0, 0, 10, 10), 1);
  EXPECT_EQ(SCalcul::RectInsideRect(1, 1, 11, 10, 10, 10, 0, 0), 0);
  EXPECT_EQ(SCalcul::RectInsideRectRaw(10, 10, 1, 1, 10, 10, 0, 0), 1);

  CRect r;
  EXPECT_EQ(SCalcul::MakeRect(&r, 5, 1, 1, 5), CRect(1, 1, 5, 5));
  // A rectangle of four zeros stands for nothing yet and is skipped, so the first union starts at
  // (1, 1), not at the origin. A real rectangle with a corner at the origin, as in the last case,
  // does count.
  const struct {
    int a[4], b[4];
    CRect out;
  } cases[] = {{{0, 0, 0, 0}, {5, 5, 1, 1}, CRect(1, 1, 5, 5)},
               {{0, 0, 0, 0}, {0, 0, 0, 0}, CRect(0, 0, 0, 0)},
               {{-5, 2, 3, 4}, {0, 0, 0, 0}, CRect(-5, 2, 3, 4)},
               {{0, 0, 2, 2}, {5, 5, 6, 6}, CRect(0, 0, 6, 6)}};
  for (const auto& c : cases) {
    SCalcul::UnionRects(&r, c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]);
    EXPECT_EQ(r, c.out);
  }
  // Starting from zeros lets a loop collect bounds: the first union simply takes over the
  // rectangle added.
  RECT t{};
  SCalcul::UnionRectInto(&t, CRect(1, 2, 3, 4));
  EXPECT_EQ(CRect(t), CRect(1, 2, 3, 4));
  SCalcul::UnionRectInto(&t, CRect(10, 10, 5, 5));
  EXPECT_EQ(CRect(t), CRect(1, 2, 10, 10));
  RECT z{};
  // A rectangle of zeros does not grow towards a point, so bounds cannot be collected from points
  // alone starting with an empty one.
  SCalcul::ExtendRectToPoint(&z, 5, 5);
  EXPECT_EQ(CRect(z), CRect(0, 0, 0, 0));
  RECT e{0, 0, 10, 10};
  SCalcul::ExtendRectToPoint(&e, 20, -5);
  EXPECT_EQ(CRect(e), CRect(0, -5, 20, 10));
  EXPECT_EQ(SCalcul::BoundsOf3Points(&r, 5, 0, -1, 7, 3, 3), CRect(-1, 0, 5, 7));
}

TEST(Rects, SegmentAcrossRect) {
  CPoint p1(-1, -1), p2(-1, -1);
  EXPECT_EQ(SCalcul::IntersectSegmentWithRect(-5, 5, 15, 5, 0, 0, 10, 10, &p1, &p2), 2);
  // The points do not follow the direction of the segment: it enters at x = 0, yet the crossing at
  // x = 10 is reported first.
  EXPECT_EQ(p1, CPoint(10, 5));
  EXPECT_EQ(p2, CPoint(0, 5));
  // The diagonal passes through two corners, and each corner lies on two sides, so the count is 4.
  // It can exceed both the number of distinct crossings and the two points returned.
  EXPECT_EQ(SCalcul::IntersectSegmentWithRect(-5, -5, 15, 15, 0, 0, 10, 10, &p1, &p2), 4);
  EXPECT_EQ(SCalcul::IntersectSegmentWithRect(2, 2, 8, 8, 0, 0, 10, 10, &p1, &p2), 0);
  // Along a side: counts with the point (0, 0).
  p1 = CPoint(9, 9);
  EXPECT_EQ(SCalcul::IntersectSegmentWithRect(10, 2, 10, 8, 0, 0, 10, 10, &p1, &p2), 1);
  // p1 held (9, 9) before the call, so the call wrote this (0, 0). A count of 1 therefore does not
  // prove that the point is a real crossing.
  EXPECT_EQ(p1, CPoint(0, 0));
}

TEST(PointLists, RectOutline) {
  CPointArray pts{{1, 1}};
  // The points are appended after those already in the list, and the first corner is repeated to
  // close the outline.
  SCalcul::AddRectPoints(0, 0, 10, 5, pts);
  EXPECT_EQ(pts, (CPointArray{{1, 1}, {0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
}

TEST(Colours, PackAndInvert) {
  // Red sits in the lowest byte, and each channel is cut to 8 bits: 0x1FF becomes 0xFF instead of
  // spilling into green.
  EXPECT_EQ(SCalcul::MakeColorRef(0x1FF, 2, 3), 0x000302FFu);
  BYTE r, g, b;
  SCalcul::SplitColorRef(0x00112233, &r, &g, &b);
  EXPECT_EQ(r, 0x33);
  EXPECT_EQ(g, 0x22);
  EXPECT_EQ(b, 0x11);
  EXPECT_EQ(SCalcul::InvertedColorRef(255, 0, 16), RGB(0, 255, 239));
  SCalcul::SplitInvertedColorRef(RGB(255, 0, 16), &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 239);
}

TEST(Colours, Cmyk) {
  // Black is 255 minus the largest channel, and each ink is that largest channel minus its own.
  // For (100, 150, 200) black is 55 and the inks are 100, 50 and 0.
  const struct {
    COLORREF c;
    int cy, m, y, k;
  } cases[] = {{RGB(255, 0, 0), 0, 255, 255, 0}, {RGB(128, 128, 128), 0, 0, 0, 127}, {RGB(0, 0, 0), 0, 0, 0, 255},
               {RGB(255, 255, 255), 0, 0, 0, 0}, {RGB(100, 150, 200), 100, 50, 0, 55}};
  for (const auto& c : cases) {
    BYTE cy, m, y, k;
    SCalcul::RgbToCmyk(c.c, &cy, &m, &y, &k);
    EXPECT_EQ(cy, c.cy);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(k, c.k);
    EXPECT_EQ(SCalcul::CmykToColorRef(cy, m, y, k), c.c);  // round trip
  }
  // Ink and black together can exceed 255: red would be 255 - 200 - 100 = -45 and is held at 0.
  EXPECT_EQ(SCalcul::CmykToColorRef(200, 0, 0, 100), RGB(0, 155, 155));
}

TEST(Colours, Hsl) {
  // The results come in the order hue, lightness, saturation. For (0.75, 0.5, 0.25) the hue is 60
  // * (0.5 - 0.25) / 0.5 = 30. A grey has no hue and reports -1.
  const struct {
    double r, g, b, h, l, s;
  } cases[] = {{1, 0, 0, 0, 0.5, 1}, {0, 0, 1, 240, 0.5, 1}, {0, 1, 0, 120, 0.5, 1}, {0.4, 0.4, 0.4, -1, 0.4, 0},
               {1, 0, 1, 300, 0.5, 1}, {0.75, 0.5, 0.25, 30, 0.5, 0.5}};
  for (const auto& c : cases) {
    double h, l, s;
    SCalcul::RgbToHslD(c.r, c.g, c.b, &h, &l, &s);
    EXPECT_NEAR(h, c.h, 1e-9);
    EXPECT_NEAR(l, c.l, 1e-9);
    EXPECT_NEAR(s, c.s, 1e-9);
    double r, g, b;
    SCalcul::HslToRgbD(&r, &g, &b, h, l, s);
    EXPECT_NEAR(r, c.r, 1e-9);
    EXPECT_NEAR(g, c.g, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
  }
}

TEST(Colours, GreyForZeroSaturationWhateverTheHue) {
  for (double hue : {-1.0, 0.0, 200.0}) {
    double r, g, b;
    SCalcul::HslToRgbD(&r, &g, &b, hue, 0.4, 0);
    EXPECT_DOUBLE_EQ(r, 0.4);
    EXPECT_DOUBLE_EQ(g, 0.4);
    EXPECT_DOUBLE_EQ(b, 0.4);
    // 0.4 * 255 = 102 in each channel.
    EXPECT_EQ(SCalcul::HslToRgbColor(hue, 0.4, 0), RGB(102, 102, 102));
  }
  BYTE r, g, b;
  SCalcul::HslToRgbBytes(&r, &g, &b, 0, 0.5, 1);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  double h, l, s;
  SCalcul::RgbToHsl(RGB(0, 0, 255), &h, &l, &s);
  EXPECT_NEAR(h, 240, 1e-9);
  SCalcul::RgbChannelsToHsl(255, 255, 255, &h, &l, &s);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(l, 1);
  // 390 becomes 30, on the rising part of the curve: 30 / 60 = 0.5. At 210 the curve is falling:
  // (240 - 210) / 60 = 0.5.
  EXPECT_NEAR(SCalcul::HueToChannel(0, 1, 390), 0.5, 1e-12);  // brought into range once
  EXPECT_NEAR(SCalcul::HueToChannel(0, 1, -30), 0, 1e-12);
  EXPECT_NEAR(SCalcul::HueToChannel(0, 1, 210), 0.5, 1e-12);
}

// Gives each file test an empty folder, emptied before the test rather than after it, so the files
// of a failed run stay there to be looked at until the next one.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(PAVRINO_TEST_OUTPUT) / "geometry_files";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void Write(const char* name, const std::string& data) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the next line reads it. Binary mode keeps the bytes as given.
    std::ofstream(dir / name, std::ios::binary) << data;
  }
  CString Path(const char* name) const { return CStringFromPath(dir / name); }
  fs::path dir;
};

TEST_F(FileHelpers, CopyRemoveExists) {
  // The length is given because the text holds a zero byte, where a plain literal would end; the
  // copy must carry the bytes after it.
  Write("a.ovn", std::string("abc\0def", 7));
  EXPECT_EQ(SCalcul::CopyFileContents(Path("a.ovn"), Path("b.ovn")), 1);
  EXPECT_EQ(SCalcul::FilesEqual(Path("a.ovn"), Path("b.ovn")), 1);
  EXPECT_EQ(SCalcul::CopyFileContents(Path("missing.ovn"), Path("c.ovn")), 0);
  // A failed copy from a missing source must not leave an empty target behind.
  EXPECT_EQ(SCalcul::FileExists(Path("c.ovn")), 0);
  EXPECT_EQ(SCalcul::FileExists(Path("*.OVN")), 1);  // wildcards, any case
  EXPECT_EQ(SCalcul::RemoveFile(Path("b.ovn")), 1);
  EXPECT_EQ(SCalcul::FileExists(Path("b.ovn")), 0);
  EXPECT_EQ(SCalcul::RemoveFile(Path("b.ovn")), 1);  // already gone: still 1
  EXPECT_EQ(SCalcul::CopyFileContents(Path("a.ovn"), Path("no/such/dir/x.ovn")), 0);
  // On Linux this device opens normally but refuses data as a full disk would, which reaches the
  // write failure that the missing folder above cannot.
  if (fs::exists("/dev/full")) {
    Write("big", std::string(1 << 16, 'x'));
    EXPECT_EQ(SCalcul::CopyFileContents(Path("big"), CString("/dev/full")), 0);  // the write fails
  }
}

TEST_F(FileHelpers, CountMatchingFiles) {
  EXPECT_EQ(SCalcul::CountMatchingFiles(Path("a.ovn")), 0);
  Write("a.ovn", "1");
  // The count is the matches of a.* less one for the file itself, so a lone file gives 0, and so
  // does an empty folder instead of -1.
  EXPECT_EQ(SCalcul::CountMatchingFiles(Path("a.ovn")), 0);
  Write("a.bak", "2");
  Write("a.b01", "3");
  Write("b.ovn", "4");
  EXPECT_EQ(SCalcul::CountMatchingFiles(Path("a.ovn")), 2);  // a.* has three matches
  // Backslashes of stored paths and names in another case are found too.
  EXPECT_EQ(SCalcul::CountMatchingFiles(CStringFromPath(dir) + "\\A.OVN"), 2);
}

TEST_F(FileHelpers, FilesEqual) {
  Write("e1", "");
  Write("e2", "");
  Write("x", "hello");
  Write("y", "hellp");
  // Starts with the whole of x, so only the difference in length tells the two apart.
  Write("z", "hello!");
  EXPECT_EQ(SCalcul::FilesEqual(Path("e1"), Path("e2")), 1);
  EXPECT_EQ(SCalcul::FilesEqual(Path("x"), Path("y")), 0);
  EXPECT_EQ(SCalcul::FilesEqual(Path("x"), Path("z")), 0);
  EXPECT_EQ(SCalcul::FilesEqual(Path("x"), Path("nothing")), 0);
}

TEST(Text, EndsWithNoCase) {
  EXPECT_EQ(SCalcul::EndsWithNoCase(".OVN", "drawing.ovn"), 1);
  EXPECT_EQ(SCalcul::EndsWithNoCase(".ovn", "drawing.plt"), 0);
  // A suffix longer than the text is simply no match.
  EXPECT_EQ(SCalcul::EndsWithNoCase("long suffix", "short"), 0);
}

}  // namespace
