// The precision sheet through Outils > Outils de précision: each page's add
// button makes its elements from typed values (millimetres here), one undo
// step each, and a selected node makes the segment page edit its segment.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <functional>

#include "app/precision_sheet.h"
#include "drawing_window.h"
#include "elements/shapes/circle.h"
#include "path/path.h"
#include "platform/message.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr double kMm = 10000.0 / 25.4;

void Set(CPrecisionPage* page, const char* name, const QString& value) {
  auto* e = page->findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  e->setText(value);
}

// Runs the sheet from the menu; body gets it once it is up.
void WithSheet(DrawingWindow& d, const std::function<void(CPrecisionSheet*)>& body) {
  WhenModal<CPrecisionSheet>([body](CPrecisionSheet* sheet) {
    body(sheet);
    sheet->accept();
  });
  d.Choose(kPrecisionToolsCommand);
}

EPath* PathAt(DrawingWindow& d, std::size_t i) {
  auto live = d.Live();
  return i < live.size() ? dynamic_cast<EPath*>(live[i]) : nullptr;
}

}  // namespace

TEST(PrecisionSheet, SegmentRectangleAndArcPagesAddFromTypedValuesOneUndoStepEach) {
  DrawingWindow d("precision_pages");
  const std::vector<std::uint8_t> empty = d.doc->StoreToBytes();
  std::size_t counts[6] = {};
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    CPrecisionPage* seg = sheet->Page(0);
    // Four equal pieces of four inches: one path, five nodes.
    Set(seg, "edit3232", "101.6");
    Set(seg, "edit3378", "4");
    seg->AddButton()->click();
    counts[0] = d.Live().size();
    // Three dashes of a 10 mm line with 1 mm gaps.
    Set(seg, "edit3375", "0");
    Set(seg, "edit3376", "20");
    Set(seg, "edit3232", "10");
    Set(seg, "edit3237", "20");
    Set(seg, "edit3378", "3");
    Set(seg, "edit3609", "1");
    seg->AddButton()->click();
    counts[1] = d.Live().size();
    // Two pieces of 2 mm with 1 mm gaps do not fit: nothing.
    Set(seg, "edit3232", "2");
    Set(seg, "edit3378", "2");
    seg->AddButton()->click();
    counts[2] = d.Live().size();
    // A bad count is refused by the page.
    ScopedMessageRecorder messages;
    Set(seg, "edit3378", "0");
    seg->AddButton()->click();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(d.Live().size(), counts[2]);

    sheet->Tabs()->setCurrentIndex(1);
    CPrecisionPage* rect = sheet->Page(1);
    Set(rect, "edit3379", "10");
    Set(rect, "edit3380", "30");
    rect->AddButton()->click();  // no height: nothing
    counts[3] = d.Live().size();
    Set(rect, "edit3321", "20");
    Set(rect, "edit3322", "40");
    rect->AddButton()->click();
    counts[4] = d.Live().size();

    sheet->Tabs()->setCurrentIndex(2);
    CPrecisionPage* arc = sheet->Page(2);
    // Three points on one line: no circle through them, nothing.
    Set(arc, "edit3383", "0"), Set(arc, "edit3382", "60"), Set(arc, "edit3226", "10"), Set(arc, "edit3233", "60");
    Set(arc, "edit3238", "20"), Set(arc, "edit3241", "60");
    arc->AddButton()->click();
    EXPECT_EQ(d.Live().size(), counts[4]);
    // A half circle of radius 10 mm over the top, in two pieces.
    Set(arc, "edit3383", "110"), Set(arc, "edit3382", "50"), Set(arc, "edit3226", "100"), Set(arc, "edit3233", "60");
    Set(arc, "edit3238", "90"), Set(arc, "edit3241", "50"), Set(arc, "edit3244", "2");
    arc->AddButton()->click();
    counts[5] = d.Live().size();
  });
  EXPECT_EQ(counts[0], 1u);
  EPath* pieces = PathAt(d, 0);
  ASSERT_NE(pieces, nullptr);
  EXPECT_EQ(pieces->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine}));
  for (int i = 0; i <= 4; ++i) EXPECT_NEAR(pieces->m_points[i].x, i * 10000, 1) << i;
  EXPECT_EQ(counts[1], 4u);
  for (std::size_t i = 1; i <= 3; ++i) {
    EPath* dash = PathAt(d, i);
    ASSERT_NE(dash, nullptr);
    EXPECT_NEAR(dash->m_points[1].x - dash->m_points[0].x, 8.0 / 3 * kMm, 2) << i;
    EXPECT_NEAR(dash->m_points[0].x, (i - 1) * (8.0 / 3 + 1) * kMm, 2) << i;
  }
  EXPECT_EQ(counts[2], 4u);
  EXPECT_EQ(counts[3], 4u);
  EXPECT_EQ(counts[4], 5u);
  EPath* box = PathAt(d, 4);
  ASSERT_NE(box, nullptr);
  const int x0 = static_cast<int>(10 * kMm), y0 = static_cast<int>(30 * kMm);
  EXPECT_EQ(box->m_points[0], CPoint(x0, y0));
  EXPECT_EQ(box->m_points[2], CPoint(static_cast<int>(x0 + 40 * kMm), static_cast<int>(y0 + 20 * kMm)));
  EXPECT_TRUE(box->m_closed);
  EXPECT_EQ(counts[5], 6u);
  EPath* arc = PathAt(d, 5);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->m_kinds, (std::vector<int>{kNodeMove, kNodeArc, kNodeArc}));
  // The middle of the half circle is its top, 10 mm above the centre.
  const CPoint top = arc->m_points[arc->m_points.size() / 2];
  EXPECT_NEAR(top.x, 100 * kMm, 3);
  EXPECT_NEAR(top.y, 60 * kMm, 3);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  // One undo step per add, back to the empty drawing.
  EXPECT_EQ(d.doc->m_undoStep, 4);
  for (int i = 0; i < 4; ++i) d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.doc->StoreToBytes(), empty);
}

TEST(PrecisionSheet, CircleSectionsAreOneUndoStepAndTooWideGapsGiveTheWholeCircle) {
  DrawingWindow d("precision_circle");
  const std::vector<std::uint8_t> empty = d.doc->StoreToBytes();
  std::size_t sections = 0;
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    sheet->Tabs()->setCurrentIndex(3);
    CPrecisionPage* page = sheet->Page(3);
    Set(page, "edit3383", "50"), Set(page, "edit3382", "50"), Set(page, "edit3384", "20");
    Set(page, "edit3839", "3"), Set(page, "edit3220", "5");
    page->AddButton()->click();
    sections = d.Live().size();
    Set(page, "edit3220", "40");  // 4 x 40 mm is more than the 125.7 mm around
    page->AddButton()->click();
  });
  EXPECT_EQ(sections, 3u);
  auto live = d.Live();
  ASSERT_EQ(live.size(), 4u);
  EXPECT_TRUE(live[3]->IsCircle());
  EXPECT_TRUE(live[3]->IsSelected());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(live[i]->IsSelected()) << i;
  EXPECT_EQ(d.doc->m_undoStep, 2);
  d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.Live().size(), 3u);
  d.doc->Undo(&d.view->View());
  EXPECT_EQ(d.doc->StoreToBytes(), empty);
}

TEST(PrecisionSheet, ASelectedNodeMakesTheSegmentPageCutItsSegmentIntoDashesOnce) {
  DrawingWindow d("precision_edit");
  // P0 - P1 - P2, the last node selected: the page edits P1 - P2.
  const CPoint P0(0, 0), P1(0, 100000), P2(100000, 100000);
  auto* path = new EPath();
  path->m_kinds = {kNodeMove, kNodeLine, kNodeLine};
  path->m_points = {P0, P1, P2};
  path->m_closed = 0;
  path->RecalcBounds(1);
  d.doc->AddElement(path, false);
  path->m_selNodes = {2};
  path->m_selPoints = {2};
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  QString shownStart, shownEnd;
  bool editing = false;
  WithSheet(d, [&](CPrecisionSheet* sheet) {
    auto* seg = static_cast<CSegmentPrecision*>(sheet->Page(0));
    editing = seg->EditTarget() == path;
    shownStart = seg->findChild<QLineEdit*>("edit3375")->text();
    shownEnd = seg->findChild<QLineEdit*>("edit3232")->text();
    Set(seg, "edit3378", "2");
    Set(seg, "edit3609", "50.8");  // two inches of gap in a line of ten
    seg->AddButton()->click();
    // The page has left edit mode: a second add makes a new segment.
    EXPECT_EQ(seg->EditTarget(), nullptr);
  });
  EXPECT_TRUE(editing);
  EXPECT_EQ(shownStart, "254");
  EXPECT_EQ(shownEnd, "0");
  auto live = d.Live();
  ASSERT_EQ(live.size(), 2u);  // the head and the last dash
  EPath* head = dynamic_cast<EPath*>(live[0]);
  EPath* tail = dynamic_cast<EPath*>(live[1]);
  ASSERT_TRUE(head && tail);
  // Dashes of 4 inches from P1 towards P2, with 2 inches between them.
  EXPECT_EQ(head->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeLine}));
  EXPECT_EQ(head->m_points[0], P0);
  EXPECT_EQ(head->m_points[1], P1);
  EXPECT_NEAR(head->m_points[2].x, 40000, 1);
  EXPECT_EQ(tail->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_NEAR(tail->m_points[0].x, 60000, 1);
  EXPECT_EQ(tail->m_points[1], P2);
  // One undo step gives the path back whole.
  d.doc->Undo(&d.view->View());
  path->m_selNodes = {2};
  path->m_selPoints = {2};
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}
