// Node editing with the point editing tool (F9) through the main window, as
// a sign maker edits an outline: keys on the selected nodes, a node put in
// under the pointer, segments turned into arcs and back, curves straightened,
// groups broken for their nodes, ellipses and circles reshaped, the path of a
// text on a path bent; each one undo step that the file and the cut keep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/testing/road_window.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/superpath.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

// The test programs are compiled several files to a unit: this file's
// helpers keep to their own namespace.
namespace node_editing_test {
namespace {

// The undo labels of the node edits in the program's two languages.
struct Labels {
  const char* language;
  const char* erase;
  const char* addPoint;
  const char* movePoint;
  const char* toArc;
  const char* toLine;
};
const Labels kLabels[] = {
    {"fr", "&Annule   Effacement\tCtrl+Z", "&Annule   Ajouter point\tCtrl+Z", "&Annule   Déplacer point\tCtrl+Z",
     "&Annule   Conversion segment en arc.\tCtrl+Z", "&Annule   Conversion arc en segments\tCtrl+Z"},
    {"en", "&Undo   Erase\tCtrl+Z", "&Undo   Add point\tCtrl+Z", "&Undo   Move Point\tCtrl+Z",
     "&Undo   Change segment to arc\tCtrl+Z", "&Undo   Change arc to segment\tCtrl+Z"},
};

// Every case of a table in each language.
template <class Case, std::size_t N>
std::vector<std::pair<Labels, Case>> Pairs(const Case (&cases)[N]) {
  std::vector<std::pair<Labels, Case>> all;
  for (const Labels& l : kLabels)
    for (const Case& c : cases) all.emplace_back(l, c);
  return all;
}

// The point editing tool's Delete key on the nodes a band selected: each
// path keeps the others, joined over the gap, or goes whole when fewer than
// two nodes would be left; all of it one undo step ("Effacement"), and the
// file keeps the outline as it was left.
struct DeleteCase {
  const char* what;
  QRect band;                          // client rectangle of the selecting band
  std::vector<std::size_t> nodesLeft;  // per path drawn, 0 when erased
};

TEST(NodeEditingWindow, TheDeleteKeyDeletesTheSelectedNodes) {
  const DeleteCase cases[] = {
      {"a corner of the left rectangle", QRect(QPoint(170, 100), QPoint(190, 140)), {4, 5, 3}},
      {"a corner of each rectangle", QRect(QPoint(170, 100), QPoint(250, 140)), {4, 4, 3}},
      {"two of the three nodes of the open line", QRect(QPoint(330, 250), QPoint(460, 290)), {5, 5, 0}},
  };
  for (const auto& [l, c] : Pairs(cases)) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(l.language);
    LanguageForScope language(l.language);
    RoadWindow w("node_delete_key");
    w.DrawRectangle(QPoint(80, 120), QPoint(180, 220));
    w.DrawRectangle(QPoint(200, 120), QPoint(280, 220));
    // An open line of two segments with the segment tool.
    w.doc->DeselectAll(&w.view->View());
    w.ChooseInContext(2178, 33063);
    w.Drag(QPoint(340, 270), QPoint(400, 230));
    w.BarButton(Bar::kToolsPalette, 33064)->trigger();
    w.Drag(QPoint(400, 230), QPoint(450, 270));
    std::vector<EPath*> paths = w.LivePaths();
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(paths[2]->m_kinds.size(), 3u);
    w.Key(Qt::Key_F9);
    ASSERT_EQ(GetCurrentToolId(), kToolMan);
    w.Drag(c.band.topLeft(), c.band.bottomRight());
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;

    w.Key(Qt::Key_Delete);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (c.nodesLeft[i] == 0) {
        EXPECT_TRUE(paths[i]->m_erased) << i;
        continue;
      }
      EXPECT_FALSE(paths[i]->m_erased) << i;
      EXPECT_EQ(paths[i]->m_kinds.size(), c.nodesLeft[i]) << i;
      EXPECT_TRUE(paths[i]->m_selPoints.empty()) << i;
      if (paths[i]->m_closed) {
        EXPECT_EQ(paths[i]->m_points.front(), paths[i]->m_points.back()) << i;
      }
    }
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), l.erase);
    w.OneStep(before, steps, "Delete");
    w.ExpectTheSameAfterReopening("node_delete_key.ovn");
  }
}

// Tab with the pointer over a side of a rectangle puts a node there, on the
// outline where the pointer is, point editing still the tool and the new
// node selected: selected, the arrow keys move it, two pixels a press, at the
// view's first zoom and closer in. One undo step each ("Ajouter point",
// "Déplacer point"); the cut sends the outline as edited.
TEST(NodeEditingWindow, TabPutsANodeUnderThePointerThatTheArrowsMove) {
  RoadWindow w("node_tab_key");
  EPath* rect = w.DrawRectangle(QPoint(100, 120), QPoint(300, 240));
  ASSERT_NE(rect, nullptr);
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  for (int zoom = 0; zoom < 2; ++zoom) {
    SCOPED_TRACE(zoom);
    if (zoom == 1) {
      // Closer in: a zoom window round the middle of the rectangle's top.
      w.BarButton(Bar::kToolsPalette, 33110)->trigger();
      w.Drag(QPoint(140, 90), QPoint(260, 150));
      ASSERT_FALSE(w.view->View().ZoomHistory().empty());
      w.Key(Qt::Key_F9);
      ASSERT_EQ(GetCurrentToolId(), kToolMan);
    }
    // The pointer a third of the way along the top side (the second time
    // along its stretch after the node put in the first time), in view.
    const int k = 1 + zoom;
    const CPoint a = rect->m_points[k], b = rect->m_points[k + 1];
    const QPoint over = w.Dev(a + CPoint((b.x - a.x) / 3, (b.y - a.y) / 3));
    ASSERT_TRUE(w.view->rect().contains(over)) << over.x() << "," << over.y();
    w.Mouse(QEvent::MouseMove, over, Qt::NoButton);
    const std::size_t nodes = rect->m_kinds.size();
    auto before = w.Bytes();
    int steps = w.doc->m_undoStep;
    w.Key(Qt::Key_Tab);
    EXPECT_EQ(GetCurrentToolId(), kToolMan);
    ASSERT_EQ(rect->m_kinds.size(), nodes + 1);
    const CPoint put = rect->m_points[k + 1];
    // On the side, under the pointer.
    EXPECT_LE((w.Dev(put) - over).manhattanLength(), 1);
    ASSERT_EQ(rect->m_selPoints, std::vector<int>({k + 1}));
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), kLabels[0].addPoint);
    w.OneStep(before, steps, "Tab");

    // Selected again with a band (the redone node is not), then up twice
    // and left: the new node goes two pixels a press.
    w.Drag(w.Dev(put) - QPoint(25, 25), w.Dev(put) + QPoint(25, 25));
    ASSERT_EQ(rect->m_selPoints, std::vector<int>({k + 1}));
    before = w.Bytes();
    steps = w.doc->m_undoStep;
    w.Key(Qt::Key_Up);
    w.Key(Qt::Key_Up);
    w.Key(Qt::Key_Left);
    const CPoint o = w.view->View().DevToDoc(over.x(), over.y());
    const CPoint to = w.view->View().DevToDoc(over.x() - 2, over.y() - 4);
    const CPoint want = put + CPoint(to.x - o.x, to.y - o.y);
    // A press's offset is rounded to the unit on its own.
    EXPECT_LE(std::abs(rect->m_points[k + 1].x - want.x), 3);
    EXPECT_LE(std::abs(rect->m_points[k + 1].y - want.y), 3);
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), kLabels[0].movePoint);
    w.OneStep(before, steps, "arrows", 3);
  }
  ASSERT_EQ(rect->m_kinds.size(), 7u);
  w.ExpectTheSameAfterReopening("node_tab_key.ovn");

  // The cut sends the outline with its two new nodes.
  rect = w.LivePaths().at(0);
  cutting::CColorCutDialog* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  const std::string hpgl = CutToFile(cut, w.box.dir / "node_tab_key.plt");
  const std::vector<Stroke> strokes = ParseHpgl(hpgl);
  ASSERT_EQ(strokes.size(), 1u) << hpgl;
  const Stroke& s = strokes[0];
  for (int i : {2, 3}) {
    const CPoint want = Steps(rect->m_points[i]);
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [&](CPoint p) {
      return std::abs(p.x - want.x) <= 1 && std::abs(p.y - want.y) <= 1;
    })) << "node " << i << " " << want.x << "," << want.y << " in " << hpgl;
  }
}


// Ctrl+click with the point editing tool on a side of a rectangle, or on one
// of its corners, turns the segment there into an arc; a second Ctrl+click
// at the same place turns it back into a line: two undo steps ("Conversion
// segment en arc.", "Conversion arc en segments") that undo and redo.
TEST(NodeEditingWindow, CtrlClickTwiceTurnsTheSegmentIntoAnArcAndBack) {
  struct Case {
    const char* what;
    QPoint at;
  };
  const Case cases[] = {
      {"the middle of the bottom side", {200, 240}},
      {"the corner the outline starts at", {100, 240}},
      {"the top right corner", {300, 120}},
  };
  auto ctrlClick = [](RoadWindow& w, QPoint p) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, QPointF(p), QPointF(w.view->mapToGlobal(p)), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
      QApplication::sendEvent(w.view, &ev);
    }
    QApplication::processEvents();
  };
  for (const auto& [l, c] : Pairs(cases)) {
    SCOPED_TRACE(c.what);
    SCOPED_TRACE(l.language);
    LanguageForScope language(l.language);
    RoadWindow w("node_ctrl_click");
    EPath* rect = w.DrawRectangle(QPoint(100, 120), QPoint(300, 240));
    ASSERT_NE(rect, nullptr);
    w.Key(Qt::Key_F9);
    ASSERT_EQ(GetCurrentToolId(), kToolMan);
    const std::vector<int> kinds = rect->m_kinds;
    const std::vector<CPoint> points = rect->m_points;
    const auto start = w.Bytes();
    const int steps = w.doc->m_undoStep;

    ctrlClick(w, c.at);
    EXPECT_EQ(std::count(rect->m_kinds.begin(), rect->m_kinds.end(), kNodeArc), 1);
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), l.toArc);
    EXPECT_EQ(w.doc->m_undoStep, steps + 1);
    const auto arc = w.Bytes();

    ctrlClick(w, c.at);
    EXPECT_EQ(rect->m_kinds, kinds) << "back to four sides";
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), l.toLine);
    EXPECT_EQ(w.doc->m_undoStep, steps + 2);
    if (rect->m_points.size() == points.size())
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_LE(std::abs(rect->m_points[i].x - points[i].x) + std::abs(rect->m_points[i].y - points[i].y), 2) << i;
      }
    w.OneStep(arc, steps + 1, "back to a line");
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Bytes(), start);
  }
}

// A double-click with the point editing tool on the node where a freehand
// curve meets the closing line, or on the middle of that curve, makes the
// curve straight: one undo step ("Conversion arc en segments"); the line
// stays as it was.
TEST(NodeEditingWindow, ADoubleClickStraightensTheCurveAtTheNode) {
  for (const bool onTheNode : {true, false}) {
    SCOPED_TRACE(onTheNode ? "on the node" : "on the curve");
    RoadWindow w("node_double_click");
    w.BarButton(Bar::kToolsPalette, 33072)->trigger();
    const QPoint a(100, 200);
    w.Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 40; ++i)
      w.Mouse(QEvent::MouseMove, a + QPoint(5 * i, -static_cast<int>(80 * std::sin(i * 3.14159 / 40))),
              Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, a + QPoint(200, 0), Qt::NoButton);
    QApplication::processEvents();
    ASSERT_EQ(w.LivePaths().size(), 1u);
    EPath* curve = w.LivePaths()[0];
    // The last curve of the outline, before its closing line.
    const int last = static_cast<int>(curve->m_kinds.size()) - 1;
    ASSERT_EQ(curve->m_kinds[last], kNodeLine);
    ASSERT_EQ(curve->m_kinds[last - 1], kNodeBezier);
    const int end = static_cast<int>(curve->m_points.size()) - 2;  // where the curve meets the line
    w.Key(Qt::Key_F9);
    ASSERT_EQ(GetCurrentToolId(), kToolMan);
    QPoint at = w.Dev(curve->m_points[end]);
    if (!onTheNode) {
      auto d = [&](int i) { return QPointF(w.Dev(curve->m_points[i])); };
      at = ((d(end - 3) + 3.0 * d(end - 2) + 3.0 * d(end - 1) + d(end)) / 8.0).toPoint();
    }
    std::vector<int> kinds = curve->m_kinds;
    kinds[last - 1] = kNodeLine;
    const CPoint from = curve->m_points[end - 3], to = curve->m_points[end];
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;

    w.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(w.view->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.view, &twice);
    w.Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();

    EXPECT_EQ(curve->m_kinds, kinds);
    ASSERT_EQ(curve->m_points.size(), static_cast<std::size_t>(end)) << "the controls are gone";
    const int straight = end - 2;  // the line now ends where the curve did
    EXPECT_EQ(curve->m_points[straight - 1], from);
    EXPECT_EQ(curve->m_points[straight], to);
    EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), kLabels[0].toLine);
    w.OneStep(before, steps, "double-click");
  }
}

// Two rectangles grouped (Ctrl+G): the point editing tool cannot reach their
// nodes until two presses that take no node or outline, the last over the
// group, select it and break it into its rectangles, in one undo step
// ("Briser un groupe"); a corner then follows a drag.
TEST(NodeEditingWindow, TwoPressesOverAGroupBreakItForItsNodes) {
  RoadWindow w("node_group");
  w.SwitchFillOn();
  w.DrawRectangle(QPoint(100, 120), QPoint(200, 220));
  w.DrawRectangle(QPoint(250, 120), QPoint(350, 220));
  w.BarButton(Bar::kToolsPalette, 33089)->trigger();
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.Key(Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.LivePaths().empty());
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  // Inside the left rectangle, away from its sides. The presses that miss
  // are counted over the whole run: the second one breaks the group.
  int presses = 0;
  while (w.LivePaths().empty() && presses < 2) {
    w.Click(QPoint(150, 170));
    ++presses;
  }
  ASSERT_EQ(w.LivePaths().size(), 2u) << "after " << presses << " presses";
  EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), "&Annule   Briser un groupe\tCtrl+Z");
  w.OneStep(before, steps, "break");

  EPath* left = w.LivePaths()[0];
  const CPoint corner = left->m_points[2];
  const QPoint at = w.Dev(corner);
  w.Drag(at, at + QPoint(10, -10));
  EXPECT_EQ(left->m_points[2], w.view->View().DevToDoc(at.x() + 10, at.y() - 10));
}

// A node put in with Tab, then taken back with Ctrl+Z: nothing is left
// selected in its place, so the arrow keys move no other node (the corner
// after it took its number); a redone node is not selected either. An
// arrow move undone keeps its node selected: the nodes are where they were.
TEST(NodeEditingWindow, AnUndoneNodeLeavesNoOtherNodeSelected) {
  RoadWindow w("node_undo_selection");
  EPath* rect = w.DrawRectangle(QPoint(100, 120), QPoint(300, 240));
  ASSERT_NE(rect, nullptr);
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  w.Mouse(QEvent::MouseMove, QPoint(160, 240), Qt::NoButton);
  w.Key(Qt::Key_Tab);
  ASSERT_EQ(rect->m_kinds.size(), 6u);
  ASSERT_EQ(rect->m_selPoints.size(), 1u);
  const std::vector<CPoint> drawn = rect->m_points;

  w.Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(rect->m_kinds.size(), 5u);
  EXPECT_TRUE(rect->m_selPoints.empty());
  const std::vector<CPoint> back = rect->m_points;
  const int steps = w.doc->m_undoStep;
  w.Key(Qt::Key_Up);
  EXPECT_EQ(rect->m_points, back) << "no node moved";
  EXPECT_EQ(w.doc->m_undoStep, steps) << "no step";

  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(rect->m_points, drawn);
  EXPECT_TRUE(rect->m_selPoints.empty());

  // A corner selected and moved up, the move undone: still selected.
  const QPoint corner = w.Dev(rect->m_points[2]);
  w.Drag(corner - QPoint(8, 8), corner + QPoint(8, 8));
  ASSERT_EQ(rect->m_selPoints, std::vector<int>({2}));
  w.Key(Qt::Key_Up);
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(rect->m_points, drawn);
  EXPECT_EQ(rect->m_selPoints, std::vector<int>({2}));
}

// The point editing tool on an ellipse: its handle dragged to the top of
// the outline makes it a pie starting there; its outline dragged outwards
// makes it larger about its centre; a circle's outline dragged changes its
// radius. Each drag one undo step ("Déplacer point") that the file keeps.
TEST(NodeEditingWindow, AnEllipseTakesItsHandleAndOutlineDrags) {
  RoadWindow w("node_ellipse");
  w.BarButton(Bar::kToolsPalette, 33061)->trigger();
  w.Drag(QPoint(100, 100), QPoint(300, 200));
  ASSERT_EQ(w.Live().size(), 1u);
  auto* ellipse = dynamic_cast<EEllipse*>(w.Live()[0]);
  ASSERT_NE(ellipse, nullptr);
  ASSERT_TRUE(ellipse->IsWhole());
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);

  // The handle at the right of the outline, to its top.
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  const QPoint handle = w.Dev(ellipse->m_endPoint);
  w.Drag(handle, QPoint(200, 100));
  EXPECT_FALSE(ellipse->IsWhole());
  // The two handles lie on each other: the start one is taken.
  EXPECT_LE((w.Dev(ellipse->m_startPoint) - QPoint(200, 100)).manhattanLength(), 2);
  EXPECT_EQ(w.Dev(ellipse->m_endPoint), handle) << "the end stays";
  EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), kLabels[0].movePoint);
  w.OneStep(before, steps, "handle");

  // The outline, at its left, pulled 20 pixels further out.
  CRect box = RoadWindow::Box(ellipse);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(QPoint(100, 150), QPoint(80, 150));
  const CRect larger = RoadWindow::Box(ellipse);
  EXPECT_LT(larger.left, box.left);
  EXPECT_GT(larger.right, box.right);
  EXPECT_LE(std::abs((larger.left + larger.right) - (box.left + box.right)), 2) << "about its centre";
  EXPECT_NEAR(double(larger.Width()) / box.Width(), 120.0 / 100.0, 0.02) << larger.Width() << " " << box.Width();
  EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), kLabels[0].movePoint);
  w.OneStep(before, steps, "outline");

  // A circle beside it: its outline pulled out by 15 pixels.
  w.BarButton(Bar::kToolsPalette, 33089)->trigger();
  w.doc->DeselectAll(&w.view->View());
  w.ChooseInContext(2171, 33062);
  w.Drag(QPoint(500, 150), QPoint(550, 150));
  ASSERT_EQ(w.Live().size(), 2u);
  SElem* circle = w.Live()[1];
  ASSERT_TRUE(circle->IsCircle());
  box = RoadWindow::Box(circle);
  const QPoint right = w.Dev(CPoint(box.right, (box.top + box.bottom) / 2));
  w.Key(Qt::Key_F9);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(right, right + QPoint(15, 0));
  const CRect wider = RoadWindow::Box(circle);
  EXPECT_LE(std::abs(w.Dev(CPoint(wider.right, wider.top)).x() - (right.x() + 15)), 2);
  w.OneStep(before, steps, "radius");
  w.ExpectTheSameAfterReopening("node_ellipse.ovn");
}

// Scrolls the page's corner to the upper right of a large window, with the
// drawing's scroll bars, so that what is drawn left of and below it lies
// where the page's coordinates are negative; gives the corner on screen.
QPoint ScrollPageCornerToUpperRight(RoadWindow& w) {
  w.frame->resize(1280, 800);
  QApplication::processEvents();
  for (QScrollBar* bar : w.frame->findChildren<QScrollBar*>()) {
    if (bar->maximum() - bar->minimum() < 1000) continue;  // not the drawing's
    const bool across = bar->orientation() == Qt::Horizontal;
    for (int i = 0; i < (across ? 11 : 8); ++i)
      bar->triggerAction(across ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    QApplication::processEvents();
  }
  return w.Dev(CPoint(0, 0));
}

// The point editing tool on an ellipse left of and below the page's corner,
// where the page's coordinates are negative: a handle dragged goes onto the
// outline in the pointer's direction, and an outline dragged makes the
// ellipse larger or smaller about its centre with its handles kept on it,
// each point to the nearest unit, as above and right of the corner. (Cut
// towards nought, a point there would land up to a unit off, on the other
// side of the outline.)
TEST(NodeEditingWindow, AnEllipseBeyondThePagesCornerTakesItsDragsToTheNearestUnit) {
  RoadWindow w("node_ellipse_negative");
  const QPoint corner = ScrollPageCornerToUpperRight(w);
  ASSERT_GT(corner.x(), 500);
  ASSERT_LT(corner.y(), 200);
  w.BarButton(Bar::kToolsPalette, 33061)->trigger();
  w.Drag(QPoint(150, 250), QPoint(451, 501));
  ASSERT_EQ(w.Live().size(), 1u);
  auto* ellipse = dynamic_cast<EEllipse*>(w.Live()[0]);
  ASSERT_NE(ellipse, nullptr);
  ASSERT_LT(ElemRight(RoadWindow::Box(ellipse)), 0) << "the ellipse reaches right of the corner";
  ASSERT_LT(ElemTop(RoadWindow::Box(ellipse)), 0) << "the ellipse reaches above the corner";
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);

  // The middle and the radii of an ellipse's box, the angle of a point about
  // it (in the ratio of the radii) and the point of the outline at an angle.
  struct Oval {
    double mx, my, a, h;
    explicit Oval(const CRect& b)
        : mx((ElemLeft(b) + ElemRight(b)) / 2.0), my((ElemBottom(b) + ElemTop(b)) / 2.0),
          a((ElemRight(b) - ElemLeft(b)) / 2.0), h((ElemTop(b) - ElemBottom(b)) / 2.0) {}
    double AngleOf(CPoint p) const { return std::atan2((p.y - my) / h, (p.x - mx) / a); }
    void ExpectOn(CPoint p, double phi, const char* what) const {
      const double x = mx + std::cos(phi) * a, y = my + std::sin(phi) * h;
      EXPECT_LE(std::fabs(p.x - x), 0.5) << what << " at " << p.x << "," << p.y << ", the outline at " << x << "," << y;
      EXPECT_LE(std::fabs(p.y - y), 0.5) << what << " at " << p.x << "," << p.y << ", the outline at " << x << "," << y;
    }
  };

  // The outline pulled out at its bottom, then pushed in at its left: the
  // ellipse keeps its middle, its handles their angles on the outline.
  struct Resize {
    const char* what;
    bool left;     // taken at its left, else at its bottom
    QPoint moved;  // by the drag
  };
  for (const Resize& r : {Resize{"pulled out at the bottom", false, QPoint(3, 32)},
                          Resize{"pushed in at the left", true, QPoint(21, 3)}}) {
    SCOPED_TRACE(r.what);
    const CRect box = RoadWindow::Box(ellipse);
    const Oval was(box);
    const double start = was.AngleOf(ellipse->m_startPoint), end = was.AngleOf(ellipse->m_endPoint);
    const QPoint from = w.Dev(r.left ? CPoint(ElemLeft(box), static_cast<int>(was.my))
                                     : CPoint(static_cast<int>(was.mx), ElemBottom(box)));
    w.Drag(from, from + r.moved);
    ASSERT_NE(RoadWindow::Box(ellipse), box) << "the ellipse keeps its size";
    const Oval now(RoadWindow::Box(ellipse));
    EXPECT_LE(std::fabs(now.mx - was.mx), 0.5) << "the middle moves across";
    EXPECT_LE(std::fabs(now.my - was.my), 0.5) << "the middle moves up or down";
    now.ExpectOn(ellipse->m_startPoint, start, "the start");
    now.ExpectOn(ellipse->m_endPoint, end, "the end");
  }

  // The start handle dragged round the outline, from where it is to each
  // pointer in turn: dropped, it lies on the outline in the pointer's
  // direction.
  for (const QPoint p : {QPoint(170, 215), QPoint(120, 420), QPoint(330, 560), QPoint(280, 230)}) {
    SCOPED_TRACE(std::to_string(p.x()) + "," + std::to_string(p.y()));
    const Oval oval(RoadWindow::Box(ellipse));
    w.Drag(w.Dev(ellipse->m_startPoint), p);
    ASSERT_FALSE(ellipse->IsWhole());
    oval.ExpectOn(ellipse->m_startPoint, oval.AngleOf(w.view->View().DevToDoc(p.x(), p.y())), "the start");
  }
}

// A circle drawn beyond the page's corner, where the page's coordinates are
// negative, then resized with the point editing tool: its outline pulled
// out or pushed in, at its left or its bottom. It keeps its middle, it goes
// through the pointer, to the nearest unit, and its start keeps its angle,
// on the outline to the nearest unit.
TEST(NodeEditingWindow, ACircleBeyondThePagesCornerTakesItsDragsToTheNearestUnit) {
  RoadWindow w("node_circle_negative");
  const QPoint corner = ScrollPageCornerToUpperRight(w);
  ASSERT_GT(corner.x(), 500);
  ASSERT_LT(corner.y(), 200);
  // The circle tool: pressed at the middle, released on the outline.
  w.Choose(33062);
  w.Drag(QPoint(301, 377), QPoint(301 + 97, 377 + 71));
  ASSERT_EQ(w.Live().size(), 1u);
  SElem* circle = w.Live()[0];
  ASSERT_TRUE(circle->IsCircle());
  ASSERT_LT(ElemRight(RoadWindow::Box(circle)), 0) << "the circle reaches right of the corner";
  ASSERT_LT(ElemTop(RoadWindow::Box(circle)), 0) << "the circle reaches above the corner";
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  auto start = [&] { return static_cast<ECircle*>(circle)->m_startPoint; };

  struct Resize {
    const char* what;
    bool left;     // taken at its left, else at its bottom
    QPoint moved;  // by the drag
  };
  for (const Resize& r : {Resize{"pulled out at the bottom", false, QPoint(3, 33)},
                          Resize{"pushed in at the left", true, QPoint(21, 4)},
                          Resize{"pulled out at the left", true, QPoint(-17, -6)},
                          Resize{"pushed in at the bottom", false, QPoint(-5, -19)}}) {
    SCOPED_TRACE(r.what);
    const CRect box = RoadWindow::Box(circle);
    const double mx = (ElemLeft(box) + ElemRight(box)) / 2.0, my = (ElemBottom(box) + ElemTop(box)) / 2.0;
    const double angle = std::atan2(start().y - my, start().x - mx);
    const QPoint from = w.Dev(r.left ? CPoint(ElemLeft(box), static_cast<int>(my))
                                     : CPoint(static_cast<int>(mx), ElemBottom(box)));
    const QPoint to = from + r.moved;
    w.Drag(from, to);
    const CRect now = RoadWindow::Box(circle);
    ASSERT_NE(now, box) << "the circle keeps its size";
    const double width = ElemRight(now) - ElemLeft(now), height = ElemTop(now) - ElemBottom(now);
    EXPECT_EQ(width, height) << "the circle is no circle";
    const double nx = (ElemLeft(now) + ElemRight(now)) / 2.0, ny = (ElemBottom(now) + ElemTop(now)) / 2.0;
    EXPECT_LE(std::fabs(nx - mx), 0.5) << "the middle moves across";
    EXPECT_LE(std::fabs(ny - my), 0.5) << "the middle moves up or down";
    const CPoint pointer = w.view->View().DevToDoc(to.x(), to.y());
    EXPECT_LE(std::fabs(width / 2 - std::hypot(pointer.x - mx, pointer.y - my)), 0.5)
        << "the outline misses the pointer";
    const double x = nx + std::cos(angle) * width / 2, y = ny + std::sin(angle) * height / 2;
    EXPECT_LE(std::fabs(start().x - x), 0.5) << "the start at " << start().x << "," << start().y << ", the outline at "
                                             << x << "," << y;
    EXPECT_LE(std::fabs(start().y - y), 0.5) << "the start at " << start().x << "," << start().y << ", the outline at "
                                             << x << "," << y;
    EXPECT_EQ(start(), static_cast<ECircle*>(circle)->m_endPoint) << "the circle is a pie";
  }
}

// A text laid on a straight line (Texte > Écrire sur un chemin): the point
// editing tool drags the line's end node up, the text is laid out again
// along the bent line; one undo step ("Déplacer point") that the file keeps.
TEST(NodeEditingWindow, TheNodeOfAPathATextIsLaidOnIsDragged) {
  RoadWindow w("node_text_on_path");
  ASSERT_NE(w.TypeText(QPoint(80, 100), "CHEMIN"), nullptr);
  w.ChooseInContext(2178, 33063);
  w.Drag(QPoint(100, 250), QPoint(500, 250));
  w.BarButton(Bar::kToolsPalette, 33089)->trigger();
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.MenuAction(cmd::kWriteOnPath)->trigger();
  QApplication::processEvents();
  DEcritureEnCercle* panel = TextOnPathPanel(w.frame);
  ASSERT_NE(panel, nullptr);
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live()[0]->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(w.Live()[0]);
  EPath* line = compound->m_pathPart;
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->m_points.size(), 2u);
  const CPoint start = line->m_points[0];
  const CRect laid = RoadWindow::Box(compound->m_fittedText);

  w.Focus();
  w.Key(Qt::Key_F9);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  const QPoint end = w.Dev(line->m_points[1]), to = end + QPoint(0, -60);
  const CPoint want = w.view->View().DevToDoc(to.x(), to.y());
  w.Drag(end, to);
  EXPECT_EQ(line->m_points[1], want);
  EXPECT_EQ(line->m_points[0], start);
  EXPECT_NE(RoadWindow::Box(compound->m_fittedText), laid) << "the text follows the line";
  EXPECT_EQ(w.doc->GetUndoMenuText().ToUtf8(), kLabels[0].movePoint);
  w.OneStep(before, steps, "node of the text's path");
  w.ExpectTheSameAfterReopening("node_text_on_path.ovn");
}

}  // namespace
}  // namespace node_editing_test
