#include "platform/types.h"

#include <gtest/gtest.h>

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace rect_test {

namespace {

struct RectCase {
  const char* what;
  CRect a, b;
  bool intersects;
  CRect inter, uni;
};

TEST(CRectRules, IntersectAndUnionTable) {
  const RectCase cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {"touching edges do not intersect", {0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}, {0, 0, 20, 10}},
      {"zero width never intersects", {5, 0, 5, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}, {0, 0, 10, 10}},
      {"empty ignored by union", {0, 0, 0, 0}, {2, 3, 4, 5}, false, {0, 0, 0, 0}, {2, 3, 4, 5}},
      {"both empty", {1, 1, 1, 5}, {3, 3, 3, 3}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"inside", {0, 0, 100, 100}, {10, 10, 20, 20}, true, {10, 10, 20, 20}, {0, 0, 100, 100}},
      {"inverted is empty", {10, 10, 0, 0}, {0, 0, 5, 5}, false, {0, 0, 0, 0}, {0, 0, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CRect r;
    EXPECT_EQ(r.IntersectRect(c.a, c.b), c.intersects);
    EXPECT_EQ(r, c.inter);
    CRect u;
    u.UnionRect(c.a, c.b);
    EXPECT_EQ(u, c.uni);
  }
}

TEST(CRectRules, PointInRectIncludesLeftTopExcludesRightBottom) {
  const CRect r(0, 0, 10, 20);
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_TRUE(r.PtInRect(CPoint(9, 19)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));
  EXPECT_FALSE(r.PtInRect(CPoint(5, 20)));
  EXPECT_FALSE(r.PtInRect(CPoint(-1, 5)));
}

TEST(CRectRules, NormaliseAndEmptiness) {
  CRect r(10, 20, 0, 5);
  EXPECT_TRUE(r.IsRectEmpty());
  r.NormalizeRect();
  EXPECT_EQ(r, CRect(0, 5, 10, 20));
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_EQ(r.Width(), 10);
  EXPECT_EQ(r.Height(), 15);
  EXPECT_TRUE(CRect(0, 0, 0, 0).IsRectNull());
  EXPECT_TRUE(CRect(3, 3, 3, 9).IsRectEmpty());
  // Sizes of rectangles read from damaged files wrap as the framework's do.
  EXPECT_EQ(CRect(INT32_MIN, 0, INT32_MAX, 0).Width(), -1);
  EXPECT_EQ(CRect(0, INT32_MAX, 0, INT32_MIN).Height(), 1);
}

TEST(PackedRecords, SizesMatchStoredForm) {
  EXPECT_EQ(sizeof(LOGPEN), 16u);
  EXPECT_EQ(sizeof(LOGBRUSH), 12u);
  EXPECT_EQ(sizeof(LOGFONTA), 60u);
  EXPECT_EQ(RGB(1, 2, 3), 0x00030201u);
  EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
}

}  // namespace

}  // namespace rect_test
