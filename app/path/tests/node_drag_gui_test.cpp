// The point editing tool through the main window: selected nodes dragged
// with the mouse follow it, drawn in XOR while they travel, and land in one
// undo step that the file keeps; the segment tool's band leaves nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "app/testing/editing_window.h"
#include "tools/tool.h"

using namespace pavrino::app::testing;

namespace {

// The point of a path drawn on screen nearest the client point.
int NearestPoint(EditingWindow& w, EPath* p, QPoint at) {
  int best = -1;
  int bestDistance = 1 << 30;
  for (int i = 0; i < static_cast<int>(p->m_points.size()); ++i) {
    const QPoint q = w.Dev(p->m_points[i]);
    const int d = (q - at).manhattanLength();
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

// Pixels of the screen that differ from a fresh drawing of the view (given
// back in `fresh`): what feedback drawn during a drag left behind.
int PixelsLeftBehind(EditingWindow& w, QImage& fresh) {
  const QImage shown = w.view->BackBuffer().copy();
  w.view->View().InvalidateArea(nullptr, TRUE);
  fresh = w.view->BackBuffer().copy();
  if (shown.size() != fresh.size()) return shown.width() * shown.height() + 1;
  int differ = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != (fresh.pixel(x, y) & 0xFFFFFF)) ++differ;
  return differ;
}

TEST(NodeToolWindow, SelectedNodesFollowTheDragInXorAndLandInOneUndoStep) {
  EditingWindow w("node_drag_window");
  EPath* rect = w.DrawRectangle(QPoint(100, 120), QPoint(300, 240));
  ASSERT_NE(rect, nullptr);
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  // A band around the two upper corners selects them.
  w.Drag(QPoint(80, 100), QPoint(320, 140));
  ASSERT_EQ(rect->m_selPoints.size(), 2u);
  const int upperRight = NearestPoint(w, rect, QPoint(300, 120));
  ASSERT_GE(upperRight, 0);
  const QPoint from = w.Dev(rect->m_points[upperRight]);
  const auto before = w.doc->StoreToBytes();
  const auto points = rect->m_points;
  const int steps = w.doc->m_undoStep;
  const QImage start = w.Picture();

  // Pressed on a selected corner and moved 60 pixels up: on the way the
  // upper side is drawn in XOR where the pointer is.
  const QPoint to = from + QPoint(0, -60);
  w.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 3; ++i) w.Mouse(QEvent::MouseMove, from + (to - from) * i / 3, Qt::LeftButton);
  const QPoint middleOfSide((from.x() + 100) / 2 + 1, to.y());
  // Ink within two pixels of a point, against the picture before the drag.
  auto inkNear = [&start](const QImage& now, QPoint p) {
    for (int dy = -2; dy <= 2; ++dy)
      if ((now.pixel(p.x(), p.y() + dy) & 0xFFFFFF) != (start.pixel(p.x(), p.y() + dy) & 0xFFFFFF)) return true;
    return false;
  };
  EXPECT_TRUE(inkNear(w.view->BackBuffer(), middleOfSide)) << "the travelling side is drawn";
  // Both corners already stand under the pointer's offset.
  const CPoint a = w.view->View().DevToDoc(from.x(), from.y()), b = w.view->View().DevToDoc(to.x(), to.y());
  const CPoint d(b.x - a.x, b.y - a.y);
  for (int i : rect->m_selPoints) EXPECT_EQ(rect->m_points[i], points[i] + d) << i;
  EXPECT_EQ(w.doc->m_undoStep, steps) << "recorded before the release, that Escape may still take back";

  w.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();
  // The release repaints: no XOR stroke of the way is left, the screen is
  // what a fresh drawing of the moved rectangle shows.
  QImage fresh;
  EXPECT_EQ(PixelsLeftBehind(w, fresh), 0) << "pixels the feedback left behind";
  EXPECT_TRUE(inkNear(fresh, middleOfSide)) << "the side stands where it was dropped";
  const int last = static_cast<int>(points.size()) - 1;
  auto isSelected = [&](int i) {
    return std::count(rect->m_selPoints.begin(), rect->m_selPoints.end(), i) > 0;
  };
  for (int i = 0; i <= last; ++i) {
    // A closed outline's closing point goes with its first.
    const bool selected = isSelected(i) || (i == last && isSelected(0) && points[last] == points[0]);
    EXPECT_EQ(rect->m_points[i], selected ? points[i] + d : points[i]) << i;
  }
  EXPECT_EQ(w.doc->m_undoStep, steps + 1) << "one step for the whole drag";

  w.UndoRedoUndo(before, "node drag");
  w.RedoSaveAndReopen("node_drag.ovn");
}

// The segment tool through the main window: while the mouse is held the new
// segment is drawn in XOR where the pointer is, its former place is wiped,
// and after the release the screen is what a fresh drawing of the new path
// shows: no band is left.
TEST(SegmentToolWindow, TheBandFollowsThePointerAndLeavesNothingBehind) {
  EditingWindow w("segment_band_window");
  w.ChooseInContext(2178, 33063);  // one straight segment, from the segment tools' menu
  ASSERT_EQ(GetCurrentToolId(), kToolSeg);
  const QImage start = w.view->BackBuffer().copy();
  auto differsNear = [&start](const QImage& now, QPoint p) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if ((now.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) != (start.pixel(p + QPoint(dx, dy)) & 0xFFFFFF)) return true;
    return false;
  };
  const QPoint a(120, 150), first(320, 150), second(220, 300);
  w.Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
  for (int i = 1; i <= 3; ++i) w.Mouse(QEvent::MouseMove, a + (first - a) * i / 3, Qt::LeftButton);
  EXPECT_TRUE(differsNear(w.view->BackBuffer(), (a + first) / 2)) << "the band is drawn";
  for (int i = 1; i <= 3; ++i) w.Mouse(QEvent::MouseMove, first + (second - first) * i / 3, Qt::LeftButton);
  const QImage moved = w.view->BackBuffer().copy();
  EXPECT_TRUE(differsNear(moved, (a + second) / 2)) << "the band follows the pointer";
  EXPECT_FALSE(differsNear(moved, (a + first) / 2)) << "its former place is wiped";
  EXPECT_FALSE(differsNear(moved, first)) << "up to its former end";

  w.Mouse(QEvent::MouseButtonRelease, second, Qt::NoButton);
  QApplication::processEvents();
  const auto paths = w.LivePaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0]->m_points.back(), w.view->View().DevToDoc(second.x(), second.y()));
  QImage fresh;
  EXPECT_EQ(PixelsLeftBehind(w, fresh), 0) << "pixels the band left behind";
  EXPECT_TRUE(differsNear(fresh, (a + second) / 2)) << "the segment is drawn where it was released";
}

}  // namespace

// Two arcs drawn one after the other, their common node dragged again and
// again with the point editing tool: after each drop the arcs run through
// the node where the pointer left it (a unit or two may give way), and the
// file saved then opened again gives back the same arcs, byte for byte.
TEST(NodeToolWindow, ArcsMeetingADraggedNodeReopenAsDropped) {
  EditingWindow w("node_drag_arcs");
  SView& view = w.view->View();
  auto doc = [&view](int x, int y) { return view.DevToDoc(x, y); };
  auto* path = new EPath;
  path->SetGeometry({kNodeMove, kNodeLine}, {doc(60, 300), doc(120, 300)});
  const CPoint t1 = doc(170, 200), j = doc(240, 300), t2 = doc(310, 390), e = doc(380, 300);
  path->AppendArc(t1.x, t1.y, j.x, j.y);
  path->AppendArc(t2.x, t2.y, e.x, e.y);
  const CPoint last = doc(440, 300);
  path->AppendLinePoint(last.x, last.y);
  ASSERT_EQ(path->m_kinds, std::vector<int>({kNodeMove, kNodeLine, kNodeArc, kNodeArc, kNodeLine}));
  path->RecalcBounds(1);
  w.doc->AddElement(path, false);
  view.InvalidateArea(nullptr, TRUE);
  QApplication::processEvents();
  constexpr int kJoint = 4;  // the first arc's end, the second's start
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  const QPoint at = w.Dev(path->m_points[kJoint]);
  w.Drag(at - QPoint(12, 12), at + QPoint(12, 12));
  ASSERT_EQ(path->m_selPoints, std::vector<int>({kJoint}));

  const QPoint moves[] = {{37, -23}, {-41, 17}, {13, 45}, {52, 8}, {-9, -38}, {29, 31}, {-47, -12}, {6, -51}};
  int round = 0;
  for (const QPoint by : moves) {
    SCOPED_TRACE(round++);
    const QPoint from = w.Dev(path->m_points[kJoint]), to = from + by;
    const CPoint a = view.DevToDoc(from.x(), from.y()), b = view.DevToDoc(to.x(), to.y());
    const CPoint want = path->m_points[kJoint] + CPoint(b.x - a.x, b.y - a.y);
    const auto others = std::vector<CPoint>{path->m_points[1], path->m_points[7], path->m_points[8]};
    w.Drag(from, to, 6);
    const CPoint got = path->m_points[kJoint];
    EXPECT_LE(std::hypot(double(got.x - want.x), double(got.y - want.y)), 2.9) << "the node is where it was dropped";
    EXPECT_EQ((std::vector<CPoint>{path->m_points[1], path->m_points[7], path->m_points[8]}), others)
        << "the other nodes stay";
    SDoc reopened;
    EPath* back = w.SaveAndReopenPath("node_drag_arcs.ovn", reopened);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_points, path->m_points) << "the arcs reopen as dropped";
    EXPECT_EQ(reopened.StoreToBytes(), w.doc->StoreToBytes());
  }
}
