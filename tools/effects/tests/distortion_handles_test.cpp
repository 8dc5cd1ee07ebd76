#include <gtest/gtest.h>

#include "tools/effects/tool_distortion.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distortion_handles_test {

namespace {

// A view at 10 document units per pixel: the envelope over (1000, 1000) to
// (4000, 2500) lies at x = 100 to 400 and y = 400 (lower side) to 250 pixels.
class HitHandle : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    tool.LayStartBoxes(1000, 1000, 4000, 2500);
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  SToolDistortion tool;
};

struct HitCase {
  int eight, curved;
  int x, y;  // client pixels
  DistortionGridPos pos;
  int box, anchor;  // anchor -1: left as it was
};

TEST_F(HitHandle, FindsAnchorsThenOuterEdgeControlPoints) {
  const HitCase cases[] = {
      // One box: the anchor square takes 4 pixels left and above, not right or below.
      {0, 0, 96, 396, {0, 0}, 0, 1},
      {0, 0, 104, 400, {-1, -1}, 0, -1},
      {0, 0, 100, 404, {-1, -1}, 0, -1},
      {0, 1, 403, 253, {3, 3}, 0, 1},
      {0, 1, 180, 401, {0, 1}, 0, 0},    // lower edge, nearer its first inner point
      {0, 1, 250, 400, {0, 1}, 0, 0},    // equally far: the first inner point
      {0, 1, 250, 250, {3, 2}, 0, 0},    // upper edge runs right to left: (3, 2) first
      {0, 1, 401, 280, {2, 3}, 0, 0},    // right edge
      {0, 0, 250, 400, {-1, -1}, 0, -1}, // straight edges offer no edge points
      {0, 1, 250, 330, {-1, -1}, 0, -1}, // inside the envelope
      // Four boxes: the side middles are reported by their first box.
      {1, 1, 250, 400, {0, 3}, 0, 1},
      {1, 1, 250, 250, {3, 3}, 2, 1},
      {1, 1, 100, 325, {3, 0}, 0, 1},
      {1, 1, 400, 325, {3, 3}, 1, 1},
      {1, 1, 250, 325, {-1, -1}, -1, -1},  // the centre is no anchor
      {1, 1, 251, 360, {-1, -1}, -1, -1},  // inner edges are never offered
      {1, 1, 401, 305, {1, 3}, 3, 0},      // right side, upper half
      {1, 1, 401, 345, {2, 3}, 1, 0},      // right side, lower half
      {1, 1, 160, 250, {3, 1}, 2, 0},      // upper side, left half: (3, 2) is at x = 200
  };
  // The table is written for (1000, 1000) at pixel (100, 400); follow the
  // view's own rounding of its flipped y axis.
  const CPoint at = view->DocToDev(1000, 1000);
  const CPoint shift(at.x - 100, at.y - 400);
  for (const HitCase& c : cases) {
    tool.LayStartBoxes(1000, 1000, 4000, 2500);
    tool.m_eightPoints = 0;
    if (c.eight) tool.SetEightPoints(1);
    tool.m_curvedEdges = c.curved;
    tool.m_anchor = 7;
    DistortionGridPos out{5, 5};
    const DistortionGridPos got = tool.HitHandle(&out, view.get(), c.x + shift.x, c.y + shift.y);
    EXPECT_EQ(got, c.pos) << c.x << "," << c.y;
    EXPECT_EQ(out, got);
    EXPECT_EQ(tool.m_selectedBox, c.box) << c.x << "," << c.y;
    EXPECT_EQ(tool.m_anchor, c.anchor < 0 ? 7 : c.anchor) << c.x << "," << c.y;
  }
}

TEST(NearerPoint, TiesGoToTheFirstPoint) {
  CPoint out;
  EXPECT_EQ(SToolDistortion::NearerPoint(&out, 5, 0, 0, 0, 10, 0), CPoint(0, 0));
  EXPECT_EQ(SToolDistortion::NearerPoint(&out, 6, 0, 0, 0, 10, 0), CPoint(10, 0));
  EXPECT_EQ(out, CPoint(10, 0));
}

}  // namespace

}  // namespace distortion_handles_test
