// The element list set aside and refilled for an output of part of the
// drawing, and put back afterwards.

#include <gtest/gtest.h>

#include <functional>

#include "document/doc.h"
#include "document/tests/test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace selection_output_test {

namespace {

struct Drawing {
  DocSettingsScope scope;
  SDoc doc;
  std::vector<SElem*> all;
  explicit Drawing(int count) {
    for (int i = 0; i < count; ++i) {
      auto* b = new TestBox(i * 1000, 0, i * 1000 + 500, 500);
      b->m_id = i;
      doc.AddElement(b, false);
      all.push_back(b);
    }
  }
};

TEST(SelectionOutput, RefillsHoldWhatIsOutputAndTheRestoreGivesBackTheFormerOrder) {
  struct Case {
    const char* name;
    std::vector<int> selected;
    std::vector<int> erased;
    std::function<void(SDoc&)> refill;
    std::vector<int> expected;  // ids in the element list during the output
  };
  const Case cases[] = {
      {"export, two of five selected", {1, 3}, {}, [](SDoc& d) { d.SaveListForExport(90, 1); }, {1, 3}},
      {"export, the whole drawing", {1, 3}, {}, [](SDoc& d) { d.SaveListForExport(90, 0); }, {0, 1, 2, 3, 4}},
      {"export skips erased", {0, 2}, {2, 4}, [](SDoc& d) { d.SaveListForExport(100, 0); }, {0, 1, 3}},
      {"selection, selected live only", {0, 2, 4}, {2}, [](SDoc& d) { d.PrepareSelectionList(); }, {0, 4}},
      {"selection, nothing selected", {}, {}, [](SDoc& d) { d.PrepareSelectionList(); }, {}},
  };
  for (const Case& c : cases) {
    Drawing d(5);
    for (int i : c.selected) d.all[static_cast<std::size_t>(i)]->Select(TRUE);
    for (int i : c.erased) d.all[static_cast<std::size_t>(i)]->m_erased = 1;
    c.refill(d.doc);
    std::vector<int> ids;
    for (SElem* e : d.doc.m_elements) ids.push_back(static_cast<TestBox*>(e)->m_id);
    EXPECT_EQ(ids, c.expected) << c.name;
    EXPECT_EQ(d.doc.m_savedList.size(), 5u) << c.name;
    d.doc.RestoreSavedList();
    EXPECT_EQ(Order(d.doc.m_elements), d.all) << c.name;
    EXPECT_TRUE(d.doc.m_savedList.empty()) << c.name;
    // A second restore changes nothing.
    d.doc.RestoreSavedList();
    EXPECT_EQ(Order(d.doc.m_elements), d.all) << c.name;
  }
}

TEST(SelectionOutput, AnEmptyDrawingIsLeftAloneAndItsRestoreDoesNothing) {
  Drawing d(0);
  d.doc.PrepareSelectionList();
  d.doc.SaveListForExport(90, 1);
  EXPECT_TRUE(d.doc.m_elements.empty());
  EXPECT_TRUE(d.doc.m_savedList.empty());
  d.doc.RestoreSavedList();
  EXPECT_TRUE(d.doc.m_elements.empty());
}

TEST(SelectionOutput, ContainersGiveTheirPartsBelowLevel100AndStayWholeAt100) {
  Drawing d(3);
  // The middle element stands for two parts (as a compound path does).
  auto* partA = new TestBox(0, 0, 10, 10);
  auto* partB = new TestBox(0, 0, 20, 20);
  partA->m_id = 10;
  partB->m_id = 11;
  auto saved = SDoc::s_exportParts;
  SDoc::s_exportParts = [&](SElem* e, std::vector<SElem*>& parts) {
    if (e != d.all[1]) return false;
    parts = {partA, partB};
    return true;
  };
  const std::pair<int, std::vector<int>> levels[] = {
      {90, {0, 10, 11, 2}}, {103, {0, 10, 11, 2}}, {104, {0, 10, 11, 2}}, {100, {0, 1, 2}}};
  for (const auto& [level, expected] : levels) {
    d.doc.SaveListForExport(level, 0);
    std::vector<int> ids;
    for (SElem* e : d.doc.m_elements) ids.push_back(static_cast<TestBox*>(e)->m_id);
    EXPECT_EQ(ids, expected) << level;
    d.doc.RestoreSavedList();
    EXPECT_EQ(Order(d.doc.m_elements), d.all) << level;
  }
  // The selection refill never decomposes.
  d.all[1]->Select(TRUE);
  d.doc.PrepareSelectionList();
  EXPECT_EQ(Order(d.doc.m_elements), std::vector<SElem*>{d.all[1]});
  d.doc.RestoreSavedList();
  SDoc::s_exportParts = saved;
  delete partA;
  delete partB;
}

}  // namespace

}  // namespace selection_output_test
