#include <gtest/gtest.h>

#include <vector>

#include "platform/imaging/punch_holes.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace punch_holes_test {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void Disc(RasterImage& img, int cx, int cy, int radius, COLORREF c) {
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) img.SetPixelColor(x, y, c);
}

void Box(RasterImage& img, int x0, int y0, int x1, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) img.SetPixelColor(x, y, c);
}

// A scanned page of 3 x 4 inches at dpi: lines of text-like strokes in the
// body and a few marks in the left margin that are not holes (a thin
// stroke, a ring, a full stop, a rule running into the body).
RasterImage Page(COLORREF paper = kWhite, int dpi = 100) {
  RasterImage img;
  img.SetResolution(dpi, dpi);
  img.Create(300, 400, 24);
  img.Fill(paper);
  for (int line = 0; line < 12; ++line)
    for (int letter = 0; letter < 14; ++letter) {
      const int x = 120 + letter * 12, y = 40 + line * 28;
      Box(img, x, y, x + 2, y + 14, kBlack);           // stem
      if (letter % 3 == 0) Box(img, x, y + 12, x + 8, y + 14, kBlack);  // foot
      if (letter % 4 == 1) Disc(img, x + 5, y + 9, 4, kBlack);          // bowl
    }
  Box(img, 20, 20, 22, 36, kBlack);  // a thin stroke
  Disc(img, 60, 30, 7, kBlack);      // a ring ...
  Disc(img, 60, 30, 5, paper);
  Box(img, 70, 380, 72, 382, kBlack);  // a full stop
  Box(img, 50, 360, 200, 362, kBlack);  // a rule into the body
  return img;
}

std::vector<int> HoleRows(int n) {
  std::vector<int> rows;
  for (int i = 0; i < n; ++i) rows.push_back(80 + i * 60);
  return rows;
}

// The page with n discs of 16 pixels (0.16 inch at 100 dpi) down the left
// margin.
RasterImage Punched(const RasterImage& page, int n) {
  RasterImage img = page;
  for (int row : HoleRows(n)) Disc(img, 35, row, 8, kBlack);
  return img;
}

}  // namespace

TEST(PunchHoles, HolesInTheMarginAreClearedAndTheTextIsNot) {
  const RasterImage page = Page();
  RasterImage img = Punched(page, 3);
  const imaging::PunchResult r = imaging::RemovePunchHoles(img, {});
  ASSERT_EQ(r.holes.size(), 3u);
  EXPECT_TRUE(r.removed);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(r.holes[i], CRect(27, HoleRows(3)[i] - 8, 44, HoleRows(3)[i] + 9)) << i;
  // Every other pixel is the page's: strokes, ring, full stop and rule stay.
  EXPECT_TRUE(img == page);
}

TEST(PunchHoles, SetsOfHolesThatDoNotFitLeaveThePage) {
  const RasterImage page = Page();
  struct Case {
    const char* name;
    int discs;
    bool mirrored;  // the page turned left to right: the holes on the right
    imaging::PunchSettings settings;
    size_t found;
    bool removed;
  } cases[] = {
      {"too many", 5, false, {}, 5, false},
      {"too few", 1, false, {}, 1, false},
      {"one wanted", 1, false, {imaging::kPunchSizesInTenthsOfInch, 1, 1, 1, 1, 2, 2, imaging::kPunchLeft}, 1, true},
      {"other side", 3, false, {imaging::kPunchSizesInTenthsOfInch, 2, 4, 1, 1, 2, 2, imaging::kPunchRight}, 0, false},
      {"right side", 3, true, {imaging::kPunchSizesInTenthsOfInch, 2, 4, 1, 1, 2, 2, imaging::kPunchRight}, 3, true},
      {"pixels", 3, false, {0, 2, 4, 14, 14, 18, 18, imaging::kPunchLeft}, 3, true},
      {"pixels, too small", 3, false, {0, 2, 4, 4, 4, 12, 12, imaging::kPunchLeft}, 0, false},
      {"larger than wanted", 3, false, {imaging::kPunchSizesInTenthsOfInch, 2, 4, 3, 3, 5, 5, imaging::kPunchLeft}, 0,
       false},
      {"find only", 3, false, {imaging::kPunchSizesInTenthsOfInch | 2, 2, 4, 1, 1, 2, 2, imaging::kPunchLeft}, 3, false},
      {"find only, bit 2", 3, false, {imaging::kPunchSizesInTenthsOfInch | 4, 2, 4, 1, 1, 2, 2, imaging::kPunchLeft}, 3,
       false},
      {"no side", 3, false, {imaging::kPunchSizesInTenthsOfInch, 2, 4, 1, 1, 2, 2, 0}, 0, false},
      {"counts reversed", 3, false, {imaging::kPunchSizesInTenthsOfInch, 4, 2, 1, 1, 2, 2, imaging::kPunchLeft}, 0, false},
  };
  for (const Case& c : cases) {
    RasterImage before = Punched(page, c.discs), after = page;
    if (c.mirrored) before.Reverse(), after.Reverse();
    RasterImage img = before;
    const imaging::PunchResult r = imaging::RemovePunchHoles(img, c.settings);
    EXPECT_EQ(r.holes.size(), c.found) << c.name;
    EXPECT_EQ(r.removed, c.removed) << c.name;
    EXPECT_TRUE(img == (c.removed ? after : before)) << c.name;
  }
}

TEST(PunchHoles, HolesTakeTheColourOfThePaperRoundThem) {
  const COLORREF paper = RGB(240, 232, 210);
  const RasterImage page = Page(paper);
  RasterImage img = Punched(page, 2);
  // A soft grey edge on each hole, as scanners give.
  for (int row : HoleRows(2))
    for (int x = 26; x <= 44; ++x)
      if (img.GetPixelColor(x, row) == paper) img.SetPixelColor(x, row, RGB(150, 150, 150));
  ASSERT_TRUE(imaging::RemovePunchHoles(img, {}).removed);
  EXPECT_TRUE(img == page);
}

TEST(PunchHoles, SizesFollowTheResolution) {
  // The same 16-pixel discs are 0.08 inch at 200 dpi: smaller than 0.1.
  RasterImage img = Punched(Page(kWhite, 200), 3);
  const RasterImage before = img;
  EXPECT_TRUE(imaging::RemovePunchHoles(img, {}).holes.empty());
  EXPECT_TRUE(img == before);
  // At 60 dpi they are 0.27 inch: found when up to 0.3 is asked for.
  img = Punched(Page(kWhite, 60), 3);
  EXPECT_TRUE(imaging::RemovePunchHoles(img, {}).holes.empty());
  EXPECT_TRUE(imaging::RemovePunchHoles(img, {imaging::kPunchSizesInTenthsOfInch, 2, 4, 2, 2, 3, 3, 1}).removed);
  EXPECT_TRUE(img == Page(kWhite, 60));
}

TEST(PunchHoles, APalettePageKeepsItsDepth) {
  RasterImage page = Page();
  ASSERT_TRUE(page.ChangeColorResolution(1));
  RasterImage img = page;
  for (int row : HoleRows(3)) Disc(img, 35, row, 8, kBlack);
  ASSERT_TRUE(imaging::RemovePunchHoles(img, {}).removed);
  EXPECT_EQ(img.BitsPerPixel(), 1);
  EXPECT_TRUE(img == page);
}

}  // namespace punch_holes_test
