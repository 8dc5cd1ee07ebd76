// The corner registration marks placed on the printed page: where they go on
// pages of each kind, what they carry, their undo history, the file, and the
// cut job that measures from the origin mark.
#include <gtest/gtest.h>

#include "document/tests/test_support.h"
#include "elements/shapes/registre.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace registration_test {

namespace {

struct PlacementCase {
  const char* name;
  CRect page;  // left, low y, right, high y
  int size;
  bool landscape, widthLimit;
  CPoint origin[3], reference[3];
};

class RegistrationPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RegistrationPlacementTest, MarksSitInsideThePageMargins) {
  const PlacementCase& c = GetParam();
  const RegistrationPlacement p = SDoc::PlaceRegistrationMarks(c.page, c.size, c.landscape, c.widthLimit);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p.origin[k], c.origin[k]) << "mark " << k + 1;
    EXPECT_EQ(p.reference[k], c.reference[k]) << "mark " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RegistrationPlacementTest,
    ::testing::Values(
        // Letter, portrait, a cutter of another family: the width stops at
        // 80,700 and the third mark no further right than 80,700 - 10,000 + 8000.
        PlacementCase{"letter_portrait", CRect(0, 0, 85000, 110000), 8000, false, true,
                      {{5000, 2000}, {5000, 101000}, {70700, 2000}},
                      {{5000, 2000}, {5000, 109000}, {78700, 2000}}},
        // Landscape for the cutters that read marks sideways: at most 74,000
        // high, the low edge raised to 5000, no width limit.
        PlacementCase{"letter_landscape_no_limit", CRect(0, 0, 110000, 85000), 6000, true, false,
                      {{5000, 5000}, {5000, 69000}, {99000, 5000}},
                      {{5000, 5000}, {5000, 75000}, {105000, 5000}}},
        // A small page: the first mark keeps its least x and y.
        PlacementCase{"small_page", CRect(0, 0, 40000, 30000), 8000, false, true,
                      {{5000, 2000}, {5000, 21000}, {29000, 2000}},
                      {{5000, 2000}, {5000, 29000}, {37000, 2000}}},
        // A printable area away from the origin: the margins follow it.
        PlacementCase{"offset_area", CRect(10000, 6000, 60000, 50000), 8000, false, true,
                      {{11200, 7000}, {11200, 41000}, {49000, 7000}},
                      {{11200, 7000}, {11200, 49000}, {57000, 7000}}}),
    [](const auto& info) { return std::string(info.param.name); });

class RegistrationMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window block of a drawing read from a file, as a reopened one has.
    SDoc empty;
    ASSERT_EQ(doc.LoadFromBytes(empty.StoreToBytes()), SDoc::ReadResult::ok);
  }
  std::vector<CRegistre*> LiveMarks() {
    std::vector<CRegistre*> out;
    for (SElem* e : doc.m_elements)
      if (!e->m_erased && e->IsRegistre()) out.push_back(dynamic_cast<CRegistre*>(e));
    return out;
  }
  void AddLetterMarks() { doc.AddRegistrationMarks(&view, 8000, CRect(0, 0, 85000, 110000), false, true); }

  DocSettingsScope settings;
  FakeView view;
  SDoc doc;
};

TEST_F(RegistrationMarksTest, TheSetOfThreeCarriesItsDistancesAndCorners) {
  AddLetterMarks();
  const std::vector<CRegistre*> marks = LiveMarks();
  ASSERT_EQ(marks.size(), 3u);
  const CRect bounds[3] = {Box(5000, 2000, 13000, 10000), Box(5000, 101000, 13000, 109000),
                           Box(70700, 2000, 78700, 10000)};
  const CPoint anchors[3] = {{5000, 2000}, {5000, 109000}, {78700, 2000}};
  for (int k = 0; k < 3; ++k) {
    CRegistre* m = marks[static_cast<size_t>(k)];
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(m->m_markKind, 3);
    EXPECT_EQ(m->m_position, k + 1);
    EXPECT_EQ(m->m_originFlag, k == 0 ? 1 : 0);
    EXPECT_EQ(CPoint(m->m_anchorX, m->m_anchorY), anchors[k]);
    EXPECT_DOUBLE_EQ(m->m_heightInches, 10.7);
    EXPECT_DOUBLE_EQ(m->m_widthInches, 7.37);
    EXPECT_EQ(m->m_markSize, 8000.0);
    EXPECT_EQ(m->GetPenColor(), 0u);
    EXPECT_EQ(BoundsOf(m), bounds[k]);
    EXPECT_FALSE(m->IsSelected());
  }
  float vertical = 0, horizontal = 0;
  ASSERT_TRUE(doc.GetRegistrationMarkSize(vertical, horizontal));
  EXPECT_FLOAT_EQ(vertical, 10.7f);
  EXPECT_FLOAT_EQ(horizontal, 7.37f);
  // The page area inside the margins is repainted.
  EXPECT_FALSE(view.invalidated.empty());
}

TEST_F(RegistrationMarksTest, WithoutMarksTheDistancesAreLeftAlone) {
  doc.AddElement(new TestBox(0, 0, 1000, 1000), true);
  float vertical = -1, horizontal = -2;
  EXPECT_FALSE(doc.GetRegistrationMarkSize(vertical, horizontal));
  EXPECT_EQ(vertical, -1);
  EXPECT_EQ(horizontal, -2);
}

TEST_F(RegistrationMarksTest, EachMarkIsAnInsertionStepAndUndoWalksTheBytes) {
  doc.AddElement(new TestBox(20000, 30000, 25000, 35000), true);
  const int base = doc.m_undoStep;
  const auto empty = doc.StoreToBytes();
  AddLetterMarks();
  EXPECT_EQ(doc.m_undoStep, base + 3);
  EXPECT_EQ(doc.m_undoLabels, std::vector<UINT>(static_cast<size_t>(base + 3), IDS_UNDO_INSERT));
  const auto first = doc.StoreToBytes();
  // Again on another page: the first set goes, three more steps.
  doc.AddRegistrationMarks(&view, 6000, CRect(0, 0, 110000, 85000), true, false);
  EXPECT_EQ(doc.m_undoStep, base + 6);
  ASSERT_EQ(LiveMarks().size(), 3u);
  EXPECT_EQ(LiveMarks()[2]->m_anchorX, 105000);
  const auto second = doc.StoreToBytes();
  for (int i = 0; i < 3; ++i) doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), first) << "the first set is back";
  for (int i = 0; i < 3; ++i) doc.Undo(&view);
  EXPECT_EQ(doc.StoreToBytes(), empty);
  for (int i = 0; i < 6; ++i) doc.Redo(&view);
  EXPECT_EQ(doc.StoreToBytes(), second);
}

TEST_F(RegistrationMarksTest, TheFileKeepsTheSetAsOneLinkedSet) {
  AddLetterMarks();
  SDoc loaded;
  ASSERT_EQ(loaded.LoadFromBytes(doc.StoreToBytes()), SDoc::ReadResult::ok);
  std::vector<CRegistre*> marks;
  for (SElem* e : loaded.m_elements)
    if (e->IsRegistre()) marks.push_back(dynamic_cast<CRegistre*>(e));
  ASSERT_EQ(marks.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    CRegistre* m = marks[static_cast<size_t>(k)];
    EXPECT_EQ(m->m_position, k + 1);
    EXPECT_EQ(m->m_originFlag, k == 0 ? 1 : 0);
    EXPECT_EQ(m->m_markSize, 8000.0);
    EXPECT_DOUBLE_EQ(m->m_heightInches, 10.7);
    EXPECT_DOUBLE_EQ(m->m_widthInches, 7.37);
  }
  EXPECT_EQ(CPoint(marks[2]->m_anchorX, marks[2]->m_anchorY), CPoint(78700, 2000));
  EXPECT_EQ(loaded.StoreToBytes(), doc.StoreToBytes());
}

TEST_F(RegistrationMarksTest, TheCutJobMeasuresFromTheOriginMarkAndLeavesTheMarksOut) {
  doc.AddElement(new TestBox(20000, 30000, 25000, 35000), true);
  AddLetterMarks();
  SElemList job;
  doc.CollectColorCutPaths(doc.m_elements, job, false);
  ASSERT_EQ(job.size(), 1u);
  EXPECT_EQ(BoundsOf(job.front()), Box(15000, 28000, 20000, 33000));
  SDoc::DeleteListObjects(job);
}

TEST_F(RegistrationMarksTest, ErasingTakesEveryMarkOfAnyKind) {
  auto* free = new CRegistre(0);
  doc.AddElement(free, true);
  AddLetterMarks();
  ASSERT_EQ(LiveMarks().size(), 3u) << "adding replaces the free mark too";
  EXPECT_TRUE(free->m_erased);
  doc.AddElement(new TestBox(0, 0, 100, 100), true);
  doc.EraseRegistrationMarks();
  EXPECT_TRUE(LiveMarks().empty());
  EXPECT_EQ(doc.m_elements.back()->m_erased, 0);
}

}  // namespace

}  // namespace registration_test
