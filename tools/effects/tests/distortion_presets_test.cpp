/*
 * Checks the envelope presets in two stages. The first tests work on a bare tool: a rectangle is
 * laid as the source, a preset record is loaded, edges and point count are set from what the load
 * returned, and the resulting grid points are compared with worked-out places. The fixture at the
 * end gives the tool a view and a document of ellipses, and checks which of them a preset warps
 * and how often it asks for a repaint. The order lay, load, set the point count, apply matters
 * throughout, because changing the point count puts the grid back at rest.
 */
#include <gtest/gtest.h>

#include <vector>

#include "elements/shapes/ellipse.h"
#include "tools/effects/tool_distortion.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace distortion_presets_test {

namespace {

struct RingPoint {
  // The same number names different places in the two layouts: 11 is the upper right corner (3, 3)
  // of one box, but the middle of the left side (3, 0) in the eight-point lattice.
  int ring, x, y;
};

struct PresetCase {
  int index;
  int curved, points;
  std::vector<RingPoint> expected;  // every anchor and every moved point
};

// Presets laid over a source of 600 × 300 at the origin, as the panel does:
// the point count and the edges come with the preset.  Expected places are
// the rest places (thirds: 0, 200, 400, 600 × 0, 100, 200, 300; sixths: steps
// of 100 × 50) moved by width ÷ x divisor and height ÷ y divisor.
const PresetCase kPresets[] = {
    {0, 0, 4, {{0, 0, 0}, {3, 600, 0}, {8, 0, 300}, {11, 600, 600}, {5, 600, 200}, {7, 600, 400}, {10, 400, 500}}},
    {1, 0, 4, {{0, 0, 0}, {3, 600, 0}, {8, 0, 600}, {11, 600, 300}, {6, 0, 400}, {9, 200, 500}}},
    {2, 0, 4, {{0, 0, 0}, {3, 600, 0}, {8, 200, 300}, {11, 400, 300}, {9, 268, 300}, {10, 334, 300}}},
    {3, 1, 4, {{0, 0, 0}, {3, 600, 0}, {8, 0, 300}, {11, 600, 300}, {9, 200, 600}, {10, 400, 600}}},
    {4, 0, 4, {{0, 0, 0}, {3, 600, 300}, {8, 0, 300}, {11, 600, 600}, {1, 200, 100}}},
    {5, 0, 4, {{0, 0, 75}, {3, 600, -300}, {8, 0, 225}, {11, 600, 600}}},
    {6, 0, 4, {{0, 0, -300}, {3, 600, 75}, {8, 0, 600}, {11, 600, 225}}},
    {7, 0, 8, {{0, 0, 0}, {3, 300, 0}, {6, 600, 0}, {11, 0, 150}, {12, 600, 150}, {17, 0, 300}, {20, 300, 150},
               {23, 600, 300}, {18, 100, 250}, {19, 200, 200}, {21, 400, 200}, {22, 500, 250}}},
    {8, 0, 8, {{0, 0, -300}, {3, 300, 75}, {6, 600, -300}, {11, 0, 150}, {12, 600, 150}, {17, 0, 600},
               {20, 300, 225}, {23, 600, 600}}},
    {9, 0, 4, {{0, 0, 0}, {3, 600, 0}, {8, 0, 0}, {11, 600, 300}, {4, 0, 0}, {6, 0, 0}}},
    {10, 0, 8, {{0, 0, 0}, {3, 300, 0}, {6, 600, 0}, {11, 0, 150}, {12, 600, 150}, {17, 0, 300}, {20, 300, 600},
                {23, 600, 300}}},
    {11, 1, 4, {{0, 0, -75}, {1, 200, 75}, {2, 400, 75}, {3, 600, -75}, {8, 0, 375}, {9, 200, 225},
                {10, 400, 225}, {11, 600, 375}, {4, 0, 100}, {7, 600, 200}}},
    {12, 1, 4, {{0, 0, 0}, {3, 600, 0}, {8, 0, 300}, {11, 600, 300}, {9, 200, 150}, {10, 400, 150}}},
    {13, 1, 4, {{0, 0, 0}, {1, 200, 150}, {2, 400, 150}, {3, 600, 0}, {8, 0, 300}, {11, 600, 300}}},
};

// Reads through the layout the tool is in now, so the point count must be set before the call;
// eight-point positions run to 6 and would not fit the 4 × 4 grid of one box.
CPoint RingAt(const SToolDistortion& tool, int ring) {
  const DistortionGridPos p = SToolDistortion::RingPosition(ring, tool.m_eightPoints != 0);
  return tool.m_eightPoints ? tool.Lattice(p.row, p.col) : tool.m_boxes[0].G(p.row, p.col);
}

TEST(DistortionPresets, EachPresetMovesItsRingPoints) {
  for (const PresetCase& c : kPresets) {
    SToolDistortion tool;
    tool.LayStartBoxes(0, 0, 600, 300);
    DistortionOffsets record;
    // Loading only fills the record and returns the edge kind and point count; the caller has to
    // hand both to the tool before applying. With straight edges, inner points are then laid again
    // between the moved corners: preset 2 has its upper corners at 400 and 200, so ring 10 lands
    // at 400 - 66 = 334 and ring 9 at 400 - 132 = 268.
    const auto [curved, points] = LoadPresetOffsets(c.index, &record);
    EXPECT_EQ(curved, c.curved) << c.index;
    EXPECT_EQ(points, c.points) << c.index;
    tool.m_curvedEdges = curved;
    tool.SetEightPoints(points == 8 ? 1 : 0);
    tool.ApplyPreset(nullptr, record);
    for (const RingPoint& e : c.expected)
      EXPECT_EQ(RingAt(tool, e.ring), CPoint(e.x, e.y)) << "preset " << c.index << " ring " << e.ring;
  }
}

TEST(DistortionPresets, AnIndexOutsideTheTableLeavesTheRecordAlone) {
  DistortionOffsets record;
  // A marker no load should touch when the index is refused; 14 is the first index past the last
  // preset.
  record.pairs[5] = {7, 9};
  for (int index : {-1, 14, 100}) {
    EXPECT_EQ(LoadPresetOffsets(index, &record), std::make_pair(0, 0));
    EXPECT_EQ(record.pairs[5], std::make_pair(7, 9));
  }
  // A valid index clears the entries it does not list.
  LoadPresetOffsets(0, &record);
  EXPECT_EQ(record.pairs[5], std::make_pair(0, 0));
  // A zero leaves that axis alone and 1 means the whole height, which is how this corner gets from
  // (600, 300) to (600, 600) in the table above.
  EXPECT_EQ(record.pairs[11], std::make_pair(0, 1));
}

TEST(DistortionPresets, OffsetsTruncateTowardZero) {
  SToolDistortion tool;
  tool.LayStartBoxes(0, 0, 100, 302);
  tool.m_curvedEdges = 0;
  DistortionOffsets record;
  LoadPresetOffsets(2, &record);  // ±3 on a width of 100: ±33
  tool.ApplyPreset(nullptr, record);
  EXPECT_EQ(tool.m_boxes[0].G(3, 0), CPoint(33, 302));
  // 100 - 33 = 67; rounding the negative offset down instead would give 66.
  EXPECT_EQ(tool.m_boxes[0].G(3, 3), CPoint(67, 302));
  LoadPresetOffsets(5, &record);  // ±4 on a height of 302: ±75
  tool.ApplyPreset(nullptr, record);
  // The second preset starts from the rest places, not from the first one's result: x is back at 0
  // instead of 33.
  EXPECT_EQ(tool.m_boxes[0].G(0, 0), CPoint(0, 75));
  EXPECT_EQ(tool.m_boxes[0].G(3, 0), CPoint(0, 227));
}

TEST(DistortionPresets, SwitchingPointCountsPutsTheEnvelopeBackAtRest) {
  SToolDistortion tool;
  tool.LayStartBoxes(0, 0, 600, 300);
  // A bend that must be gone after the switch, since the new lattice is laid from the source
  // rectangle and not from the bent points.
  tool.m_boxes[0].G(3, 3) = CPoint(5000, 5000);
  tool.SetEightPoints(1);
  EXPECT_EQ(tool.Lattice(6, 6), CPoint(600, 300));
  EXPECT_EQ(tool.Lattice(3, 3), CPoint(300, 150));
  EXPECT_EQ(CRect(tool.m_boxes[3].left, tool.m_boxes[3].top, tool.m_boxes[3].right, tool.m_boxes[3].bottom),
            CRect(300, 150, 600, 300));
  // Bends the lower side's middle, so that laying the grid again by mistake would show up as a
  // return to (300, 0).
  tool.SetLattice(0, 3, CPoint(-40, -40));
  const std::vector<SToolDistortion::DBox> bent = tool.m_boxes;
  tool.SetEightPoints(1);  // already eight points: nothing
  for (size_t i = 0; i < 4; ++i)
    for (int k = 0; k < 16; ++k) EXPECT_EQ(tool.m_boxes[i].points[k], bent[i].points[k]);
  tool.SetEightPoints(0);
  const auto& g = tool.m_boxes[0];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(g.G(r, c), CPoint(200 * c, 100 * r));
  EXPECT_EQ(CRect(g.left, g.top, g.right, g.bottom), CRect(0, 0, 600, 300));
  tool.SetEightPoints(0);  // already one box: nothing
  EXPECT_EQ(tool.m_eightPoints, 0);
}

// ---- applying the envelope to the selection ----

class ApplyToSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<SView>(&doc, &host);
    SetMapping(*view, 10.0, 0, 0, 1000, 500);
    for (int i = 0; i < 3; ++i) {
      auto* e = new EEllipse(0, 0, 6000, 3000);
      doc.AddElement(e, false);
      e->Select(1);
      // All three get distortion sources, including the two excluded below, so only the selection
      // and erased flags can keep those from being warped, and Shown finds an entry in each.
      e->BeginDistortion(0, 0, 0);
      ellipses.push_back(e);
    }
    ellipses[1]->Select(0);
    // Stays selected, so the erased flag alone has to exclude it.
    ellipses[2]->m_erased = 1;
    doc.AddElement(MakeSquare(0, 0, 500), false);  // an unselected path
    tool.LayStartBoxes(0, 0, 6000, 3000);
    tool.m_suspended = 0;
    tool.m_curvedEdges = 0;
    LoadPresetOffsets(0, &record);  // raises the upper right corner by the height
    // Drops repaints caused by the setup, so the tests count only those of ApplyPreset.
    host.invalidated.clear();
  }
  // Measures the first distortion source, not the ellipse itself; the list must not be empty.
  CRect Shown(EEllipse* e) {
    CRect b;
    e->m_distortionSources.front()->GetBounds(&b, 0);
    return b;
  }
  SDoc doc;
  RecordingHost host;
  std::unique_ptr<SView> view;
  std::vector<EEllipse*> ellipses;
  SToolDistortion tool;
  DistortionOffsets record;
};

TEST_F(ApplyToSelection, WarpsOnlyLiveSelectedElementsAndRepaintsOnce) {
  const CRect before1 = Shown(ellipses[1]), before2 = Shown(ellipses[2]);
  tool.ApplyPreset(view.get(), record);
  const CRect warped = Shown(ellipses[0]);
  // Taking the larger of top and bottom makes the check independent of which way up the rectangle
  // is. The unwarped ellipse ends at 3000 and the corner rises to 6000, so passing 4000 shows a
  // real warp.
  EXPECT_GT(std::max(warped.top, warped.bottom), 3000 + 1000) << "the upper right follows the raised corner";
  EXPECT_EQ(Shown(ellipses[1]), before1);
  EXPECT_EQ(Shown(ellipses[2]), before2);
  ASSERT_EQ(host.invalidated.size(), 1u) << "one repaint for the whole document list";
}

TEST_F(ApplyToSelection, DoesNothingWhileSuspended) {
  const CRect before = Shown(ellipses[0]);
  tool.m_suspended = 1;
  tool.ApplyPreset(view.get(), record);
  EXPECT_EQ(Shown(ellipses[0]), before);
  EXPECT_TRUE(host.invalidated.empty());
}

}  // namespace

}  // namespace distortion_presets_test
