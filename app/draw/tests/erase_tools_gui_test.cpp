// The eraser and the scissors from the main window: a shape drawn with the
// mouse, the tool chosen from a menu or the tool box, a click on the shape,
// and one Undo bringing the drawing back byte for byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <memory>

#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "document/doc.h"
#include "elements/shape.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "tools/tool.h"
#include "tools/tool_erase.h"
#include "tools/tool_man.h"
#include "tools/tool_node.h"
#include "tools/tool_snap.h"
#include "view/view.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace erase_tools_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kRectangle = 33058, kSegment = 33063, kErase = 33093, kEraseAndClose = 33174,
                    kScissors = 33179;
constexpr CommandId kJoin = 33074, kVerticalHorizontal = 33067, kSeparateOnce = 33191, kPointEditing = 33109,
                    kTangentTool = 33276, kRouterBitTangents = 33277;
constexpr unsigned kEraserMenu = 2174, kPointMenu = 2175, kSegmentMenu = 2178;

struct EraseDrawing : DrawingWindow {
  using DrawingWindow::DrawingWindow;
  QAction* MenuAction(CommandId id) {
    frame->Commands().UpdateAll();
    return FindMenuAction(frame->menuBar(), id);
  }
  void Choose(CommandId id) {
    QAction* a = MenuAction(id);
    ASSERT_NE(a, nullptr) << id << " is in no menu";
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
  }
  // An entry of a context menu, triggered.
  void ChooseInContext(unsigned menuId, CommandId id) {
    frame->Commands().UpdateAll();
    std::unique_ptr<QMenu> menu(frame->BuildContextMenu(menuId));
    ASSERT_NE(menu, nullptr) << menuId;
    for (QAction* a : menu->actions())
      if (a->data().toUInt() == id) {
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
        return;
      }
    ADD_FAILURE() << id << " is not in context menu " << menuId;
  }
  QAction* ToolBoxButton(CommandId id) {
    frame->Commands().UpdateAll();
    QToolBar* bar = frame->ToolBar(Bar::kToolsPalette);
    if (!bar) return nullptr;
    for (QAction* a : bar->actions())
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  void Mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, keys);
    QApplication::sendEvent(view, &ev);
  }
  void Drag(QPoint a, QPoint b) {
    Mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) Mouse(QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  void Click(QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, keys);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton, keys);
    QApplication::processEvents();
  }
  // Press, release, the second press as a double-click, release.
  void DoubleClick(QPoint p) {
    Click(p);
    Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    QApplication::processEvents();
  }
  QImage Picture() {
    view->repaint();
    QApplication::processEvents();
    return view->grab().toImage();
  }
  void Undo() {
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
  }
  void Redo() {
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
  }
  // Undo, Redo, Undo: the states before and after the step, byte for byte.
  void UndoRedoUndo(const std::vector<std::uint8_t>& before, const char* what) {
    const auto after = doc->StoreToBytes();
    Undo();
    EXPECT_EQ(doc->StoreToBytes(), before) << what;
    Redo();
    EXPECT_EQ(doc->StoreToBytes(), after) << what;
    Undo();
    EXPECT_EQ(doc->StoreToBytes(), before) << what;
  }
  std::vector<EPath*> LivePaths() const {
    std::vector<EPath*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased)
        if (auto* p = dynamic_cast<EPath*>(e)) out.push_back(p);
    return out;
  }
  int LiveCount() const {
    int n = 0;
    for (SElem* e : doc->m_elements) n += e->m_erased ? 0 : 1;
    return n;
  }
  EPath* DrawLine(QPoint a, QPoint b) {
    ChooseInContext(2178, 33063);
    const size_t count = LivePaths().size();
    Drag(a, b);
    auto paths = LivePaths();
    EXPECT_EQ(paths.size(), count + 1);
    return paths.empty() ? nullptr : paths.back();
  }
  // A rectangle drawn with the rectangle tool from (60, 60) to (200, 140).
  EPath* DrawRectangle() {
    Choose(kRectangle);
    Drag(QPoint(60, 60), QPoint(200, 140));
    auto paths = LivePaths();
    return paths.empty() ? nullptr : paths.back();
  }
};

TEST(EraseTools, TheEraserTakesTheSegmentUnderTheClickAndOneUndoBringsItBack) {
  EraseDrawing d("erase_tools_click");
  EPath* rect = d.DrawRectangle();
  ASSERT_NE(rect, nullptr);
  ASSERT_TRUE(rect->m_closed);
  const auto before = d.doc->StoreToBytes();
  const size_t nodes = rect->m_kinds.size();

  // From the tool box, as a sign maker finds it.
  QAction* button = d.ToolBoxButton(kErase);
  ASSERT_NE(button, nullptr) << "the tool box has no eraser";
  ASSERT_TRUE(button->isVisible());
  button->trigger();
  EXPECT_EQ(GetCurrentToolId(), kToolEra);
  EXPECT_TRUE(d.MenuAction(kErase)->isChecked());

  // A click on the middle of the top side takes that side: the outline
  // opens, one path left, one segment fewer.
  d.Click(QPoint(130, 60));
  auto paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_FALSE(paths[0]->m_closed);
  EXPECT_EQ(paths[0]->m_kinds.size(), nodes - 1);
  EXPECT_NE(d.doc->StoreToBytes(), before);
  d.UndoRedoUndo(before, "segment erased");

  // A click on empty paper erases nothing and records nothing.
  const int step = d.doc->m_undoStep;
  d.Click(QPoint(300, 250));
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, step);

  // A dragged rectangle over the whole shape erases it.
  d.Drag(QPoint(40, 40), QPoint(230, 170));
  EXPECT_EQ(d.LiveCount(), 0);
  d.UndoRedoUndo(before, "rectangle erase");
}

TEST(EraseTools, EraseAndCloseClosesWhatRemainsOfTheOutline) {
  EraseDrawing d("erase_tools_close");
  EPath* rect = d.DrawRectangle();
  ASSERT_NE(rect, nullptr);
  const auto before = d.doc->StoreToBytes();
  const size_t nodes = rect->m_kinds.size();
  const CPoint startBefore = rect->m_points.front();

  d.Choose(kErase);
  d.ChooseInContext(kEraserMenu, kEraseAndClose);
  EXPECT_EQ(GetCurrentToolId(), kToolEra);
  d.frame->Commands().UpdateAll();
  EXPECT_FALSE(d.MenuAction(kErase)->isChecked()) << "plain erasing is no longer the mode";

  d.Click(QPoint(130, 60));
  auto paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_TRUE(paths[0]->m_closed) << "erase and close leaves a closed outline";
  // The side goes and a straight line closes the gap: the outline now
  // starts where the erased side ended.
  EXPECT_EQ(paths[0]->m_kinds.size(), nodes);
  EXPECT_NE(paths[0]->m_points.front(), startBefore);
  EXPECT_EQ(paths[0]->m_points.front(), paths[0]->m_points.back());
  EXPECT_NE(d.doc->StoreToBytes(), before);
  d.Undo();
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // The eraser command chosen again goes back to plain erasing.
  d.Choose(kErase);
  EXPECT_TRUE(d.MenuAction(kErase)->isChecked());
  d.Click(QPoint(130, 60));
  paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_FALSE(paths[0]->m_closed);
}

TEST(EraseTools, TheScissorsCutAPathWhereTheClickFalls) {
  EraseDrawing d("erase_tools_scissors");
  // An open line drawn with the segment tool, and a rectangle.
  d.ChooseInContext(kSegmentMenu, kSegment);
  d.Drag(QPoint(60, 250), QPoint(300, 250));
  ASSERT_EQ(d.LivePaths().size(), 1u);
  EPath* rect = d.DrawRectangle();
  ASSERT_NE(rect, nullptr);
  ASSERT_EQ(d.LivePaths().size(), 2u);
  const auto before = d.doc->StoreToBytes();

  d.ChooseInContext(kPointMenu, kScissors);
  EXPECT_EQ(GetCurrentToolId(), kToolSiceau);

  // The open line is cut in two at the click: two lines meeting there.
  d.Click(QPoint(180, 250));
  auto paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 3u);
  const CPoint cut = d.view->View().DevToDoc(180, 250);
  int meeting = 0;
  for (EPath* p : paths) {
    if (p == rect) continue;
    EXPECT_FALSE(p->m_closed);
    for (const CPoint& end : {p->m_points.front(), p->m_points.back()})
      if (std::abs(end.x - cut.x) < 300 && std::abs(end.y - cut.y) < 300) ++meeting;
  }
  EXPECT_EQ(meeting, 2) << "both pieces end at the cut";
  d.UndoRedoUndo(before, "line cut");

  // The rectangle opens where its side is cut, with a node there.
  const size_t nodes = rect->m_kinds.size();
  d.Click(QPoint(130, 60));
  paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_FALSE(rect->m_closed);
  EXPECT_EQ(rect->m_kinds.size(), nodes + 1);
  const CPoint side = d.view->View().DevToDoc(130, 60);
  EXPECT_LT(std::abs(rect->m_points.front().y - side.y), 300);
  EXPECT_LT(std::abs(rect->m_points.back().x - side.x), 300);
  d.UndoRedoUndo(before, "rectangle cut");

  // An ellipse becomes a path of its style, opened where it is cut.
  d.Choose(33061);
  d.Drag(QPoint(260, 40), QPoint(400, 140));
  SElem* oval = nullptr;
  for (SElem* e : d.doc->m_elements)
    if (!e->m_erased && e->IsEllipse()) oval = e;
  ASSERT_NE(oval, nullptr);
  const auto beforeOval = d.doc->StoreToBytes();
  const auto pathsBeforeOval = d.LivePaths();
  d.ChooseInContext(kPointMenu, kScissors);
  CRect ob;
  oval->GetBounds(&ob, FALSE);
  const CPoint top = d.view->View().DocToDev((ob.left + ob.right) / 2, ob.top);
  d.Click(QPoint(top.x, top.y));
  EXPECT_TRUE(oval->m_erased) << "the ellipse gives way to its outline";
  paths = d.LivePaths();
  ASSERT_EQ(paths.size(), 3u);
  EPath* outline = nullptr;
  for (EPath* p : paths)
    if (std::find(pathsBeforeOval.begin(), pathsBeforeOval.end(), p) == pathsBeforeOval.end()) outline = p;
  ASSERT_NE(outline, nullptr);
  EXPECT_FALSE(outline->m_closed);
  const CPoint cutAt = d.view->View().DevToDoc(top.x, top.y);
  EXPECT_LT(std::abs(outline->m_points.front().y - cutAt.y), 300) << "it opens at the cut";
  EXPECT_EQ(outline->GetPenColor(), oval->GetPenColor()) << "the ellipse's pen";
  d.UndoRedoUndo(beforeOval, "ellipse cut");

  // Empty paper: nothing cut, no step.
  const int step = d.doc->m_undoStep;
  d.Click(QPoint(380, 220));
  EXPECT_EQ(d.doc->StoreToBytes(), beforeOval);
  EXPECT_EQ(d.doc->m_undoStep, step);
}

// A frame (an outline and its opening, one path) cut with the scissors
// opens the contour clicked, at the click only, into one line from the cut
// round to it; the other contour stays as it was, in the same path. One
// Undo brings the frame back.
TEST(EraseTools, TheScissorsOpenOneContourOfAFrameAtTheClickOnly) {
  EraseDrawing d("erase_tools_scissors_frame");
  const auto& v = d.view->View();
  auto at = [&](int x, int y) { return v.DevToDoc(x, y); };
  const std::vector<CPoint> outline = {at(100, 200), at(300, 200), at(300, 60), at(100, 60), at(100, 200)};
  const std::vector<CPoint> opening = {at(150, 160), at(150, 100), at(250, 100), at(250, 160), at(150, 160)};
  auto* frame = new EPath();
  std::vector<CPoint> points = outline;
  points.insert(points.end(), opening.begin(), opening.end());
  frame->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeMove, kNodeLine, kNodeLine,
                      kNodeLine, kNodeLine},
                     points);
  frame->m_closed = 1;
  frame->RecalcBounds(1);
  d.doc->AddElement(frame, true);
  const auto before = d.doc->StoreToBytes();
  d.ChooseInContext(kPointMenu, kScissors);
  struct Cut {
    const char* name;
    QPoint click;
    bool onOutline;  // or on the opening
  };
  for (const Cut& c : {Cut{"the outline", {200, 200}, true}, Cut{"the opening", {200, 100}, false}}) {
    SCOPED_TRACE(c.name);
    d.Click(c.click);
    const std::vector<EPath*> paths = d.LivePaths();
    ASSERT_EQ(paths.size(), 1u) << "still one path";
    ASSERT_EQ(paths[0], frame);
    EXPECT_FALSE(frame->m_closed);
    std::unique_ptr<EPath> copy(static_cast<EPath*>(frame->Clone()));
    EPathList split;
    copy->SplitContours(split);
    const std::vector<EPath*> contours(split.begin(), split.end());
    ASSERT_EQ(contours.size(), 2u);
    const std::vector<CPoint>& cutOne = contours[c.onOutline ? 0 : 1]->m_points;
    const std::vector<CPoint>& other = contours[c.onOutline ? 1 : 0]->m_points;
    EXPECT_EQ(other, c.onOutline ? opening : outline) << "the other contour as it was";
    // The cut contour runs from the cut round to it, through every corner.
    const CPoint cut = at(c.click.x(), c.click.y());
    ASSERT_FALSE(cutOne.empty());
    EXPECT_EQ(cutOne.front(), cutOne.back());
    EXPECT_LT(std::abs(cutOne.front().x - cut.x) + std::abs(cutOne.front().y - cut.y), 300);
    EXPECT_EQ(cutOne.size(), 6u);
    for (const CPoint& corner : c.onOutline ? outline : opening)
      EXPECT_NE(std::find(cutOne.begin(), cutOne.end(), corner), cutOne.end());
    for (EPath* p : contours) delete p;
    d.UndoRedoUndo(before, c.name);
  }
}

TEST(NodeTools, JoinSeparateAndStraightenEachUndoneInOneStep) {
  EraseDrawing d("node_tools");
  EPath* a = d.DrawLine(QPoint(60, 250), QPoint(300, 250));
  EPath* b = d.DrawLine(QPoint(304, 200), QPoint(420, 120));
  ASSERT_TRUE(a && b);
  std::vector<std::uint8_t> before = d.doc->StoreToBytes();

  // Join: a rectangle round the end of one line and the start of the other
  // makes one path of the two.
  d.ChooseInContext(2170, kJoin);
  EXPECT_EQ(GetCurrentToolId(), kToolSnp);
  d.Drag(QPoint(290, 190), QPoint(315, 262));
  ASSERT_EQ(d.LivePaths().size(), 1u) << "the two lines are one path";
  EXPECT_EQ(d.LivePaths()[0]->m_kinds.size(), 3u);
  EXPECT_EQ(GetCurrentToolId(), kToolSnp) << "chosen from the path menu, the tool stays";
  d.UndoRedoUndo(before, "join");

  // Straighten: a click on a slanted line makes it horizontal.
  EPath* slant = d.DrawLine(QPoint(60, 120), QPoint(200, 136));
  ASSERT_NE(slant, nullptr);
  ASSERT_NE(slant->m_points.front().y, slant->m_points.back().y);
  before = d.doc->StoreToBytes();
  d.ChooseInContext(2178, kVerticalHorizontal);
  EXPECT_EQ(GetCurrentToolId(), kToolVtH);
  d.Click(QPoint(130, 128));
  EXPECT_EQ(slant->m_points.front().y, slant->m_points.back().y) << "horizontal now";
  d.UndoRedoUndo(before, "vertical-horizontal");

  // Separate, once from the point-editing menu: the rectangle's corner
  // opens it, and point editing comes back.
  EPath* rect = d.DrawRectangle();
  ASSERT_NE(rect, nullptr);
  ASSERT_TRUE(rect->m_closed);
  before = d.doc->StoreToBytes();
  d.ChooseInContext(2175, kSeparateOnce);
  EXPECT_EQ(GetCurrentToolId(), kToolUns);
  const CPoint corner = d.view->View().DocToDev(rect->m_points.front().x, rect->m_points.front().y);
  d.Drag(QPoint(corner.x - 5, corner.y - 5), QPoint(corner.x + 5, corner.y + 5));
  EXPECT_FALSE(rect->m_closed) << "opened at its corner";
  EXPECT_EQ(GetCurrentToolId(), kToolMan) << "one use, then point editing";
  d.UndoRedoUndo(before, "separate");
}

// The eraser of the tool box and the eraser by colour erase what a dragged
// rectangle covers; Escape before the release gives the rectangle up: the
// drawing stays whole and no step is left. The release erased all the same.
TEST(EraseTools, EscapeDuringTheErasersRectangleErasesNothing) {
  for (const CommandId eraser : {kErase, CommandId(33175)}) {
    SCOPED_TRACE(eraser);
    EraseDrawing d("erase_rect_escape");
    ASSERT_NE(d.DrawRectangle(), nullptr);
    d.Choose(eraser);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    const QPoint from(40, 40), to(230, 170);
    d.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i) d.Mouse(QEvent::MouseMove, from + (to - from) * i / 3, Qt::LeftButton);
    QTest::keyClick(d.view, Qt::Key_Escape);
    d.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(d.LivePaths().size(), 1u);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_EQ(d.doc->m_undoStep, steps);
  }
}

// Join and Separate take the path ends inside the rectangle dragged out;
// Escape before the release gives the rectangle up: the paths stay as they
// were, no step is left, and point editing comes back as after any use of
// the tool. The release joined or opened them all the same.
TEST(NodeTools, EscapeDuringTheJoinOrSeparateRectangleChangesNothing) {
  for (const bool join : {true, false}) {
    SCOPED_TRACE(join ? "join" : "separate");
    EraseDrawing d(join ? "node_join_escape" : "node_separate_escape");
    QPoint from, to;
    if (join) {
      ASSERT_NE(d.DrawLine(QPoint(60, 250), QPoint(300, 250)), nullptr);
      ASSERT_NE(d.DrawLine(QPoint(304, 200), QPoint(420, 120)), nullptr);
      d.ChooseInContext(2170, kJoin);
      from = QPoint(290, 190), to = QPoint(315, 262);
    } else {
      EPath* rect = d.DrawRectangle();
      ASSERT_NE(rect, nullptr);
      d.ChooseInContext(2175, kSeparateOnce);
      const CPoint corner = d.view->View().DocToDev(rect->m_points.front().x, rect->m_points.front().y);
      from = QPoint(corner.x - 5, corner.y - 5), to = QPoint(corner.x + 5, corner.y + 5);
    }
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    d.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 3; ++i) d.Mouse(QEvent::MouseMove, from + (to - from) * i / 3, Qt::LeftButton);
    QTest::keyClick(d.view, Qt::Key_Escape);
    d.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_EQ(d.doc->m_undoStep, steps);
    EXPECT_EQ(GetCurrentToolId(), join ? int(kToolSnp) : int(kToolMan));
  }
}

// Point editing from the Outils menu: Ctrl+click bends the line under the
// point into an arc through the point, the next Ctrl+click there makes it
// straight again, and a double-click straightens an arc; each is one step
// with its own label, shown on screen and kept in the file.
TEST(NodeTools, CtrlClickBendsALineIntoAnArcAndDoubleClickStraightensIt) {
  EraseDrawing d("node_toggle_arc");
  EPath* line = d.DrawLine(QPoint(60, 250), QPoint(300, 250));
  ASSERT_NE(line, nullptr);
  const auto straight = d.doc->StoreToBytes();
  const std::vector<CPoint> ends = line->m_points;
  const QImage flat = d.Picture();

  d.Choose(kPointEditing);
  ASSERT_EQ(GetCurrentToolId(), kToolMan);
  const QPoint on(150, 250);
  const int steps = d.doc->m_undoStep;
  d.Click(on, Qt::ControlModifier);
  ASSERT_EQ(line->m_kinds, (std::vector<int>{kNodeMove, kNodeArc})) << "bent into an arc";
  EXPECT_EQ(line->m_points.front(), ends.front());
  EXPECT_EQ(line->m_points.back(), ends.back()) << "the arc keeps the line's ends";
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_SEGMENT_TO_ARC));
  EXPECT_NE(d.Picture(), flat) << "the arc is drawn";
  const auto bent = d.doc->StoreToBytes();
  d.UndoRedoUndo(straight, "line to arc");
  d.Redo();
  ASSERT_EQ(d.doc->StoreToBytes(), bent);

  // Saved and reopened, the arc is there.
  const auto file = d.box.dir / "bent.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(reopened.StoreToBytes(), bent);

  // A plain click changes nothing; Ctrl+click again makes it straight.
  d.Click(on);
  EXPECT_EQ(d.doc->StoreToBytes(), bent);
  d.Click(on, Qt::ControlModifier);
  EXPECT_EQ(line->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_EQ(line->m_points, ends);
  EXPECT_EQ(d.doc->m_undoLabels.back(), static_cast<UINT>(IDS_UNDO_ARC_TO_SEGMENT));
  d.UndoRedoUndo(bent, "arc to line");

  // Back on the arc: a double-click straightens it in one step.
  ASSERT_EQ(line->m_kinds[1], kNodeArc);
  const int before = d.doc->m_undoStep;
  d.DoubleClick(on);
  EXPECT_EQ(line->m_kinds, (std::vector<int>{kNodeMove, kNodeLine}));
  EXPECT_EQ(d.doc->m_undoStep, before + 1);
  EXPECT_EQ(GetCurrentToolId(), kToolMan);
  d.UndoRedoUndo(bent, "double-click");
}

// Router cutting from Chemin > Engraving: the tangent tool opens the
// clicked closed path there with a quarter-circle lead-in and lead-out; the
// "Tangente" command does it on the selected paths with the router bit.
TEST(NodeTools, TangentToolAndRouterBitTangentsFromThePathMenu) {
  EraseDrawing d("tangent_tool");
  EPath* rect = d.DrawRectangle();
  ASSERT_NE(rect, nullptr);
  ASSERT_TRUE(rect->m_closed);
  const auto closed = d.doc->StoreToBytes();
  const QImage before = d.Picture();
  auto arcs = [](const EPath* p) { return std::count(p->m_kinds.begin(), p->m_kinds.end(), int(kNodeArc)); };

  d.Choose(kTangentTool);
  ASSERT_EQ(GetCurrentToolId(), kToolTangente);
  d.frame->Commands().UpdateAll();
  EXPECT_TRUE(d.MenuAction(kTangentTool)->isChecked());
  d.Click(QPoint(130, 60));
  EXPECT_FALSE(rect->m_closed) << "opened at the click";
  EXPECT_EQ(arcs(rect), 2) << "lead-in and lead-out";
  const CPoint click = d.view->View().DevToDoc(130, 60);
  const auto& pts = rect->m_points;
  EXPECT_TRUE(std::any_of(pts.begin(), pts.end(), [&](CPoint p) {
    return std::abs(p.x - click.x) < 300 && std::abs(p.y - click.y) < 300;
  })) << "a node where the path was clicked";
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2638u);
  EXPECT_NE(d.Picture(), before);
  d.UndoRedoUndo(closed, "tangent tool");
  ASSERT_TRUE(rect->m_closed);

  // The command, on the selected rectangle, with the default bit of 1000.
  d.Choose(33089);  // back to the selection tool
  d.Choose(33090);  // select all
  d.Choose(kRouterBitTangents);
  EXPECT_FALSE(rect->m_closed);
  EXPECT_EQ(arcs(rect), 2);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2765u);
  const auto tangents = d.doc->StoreToBytes();
  d.UndoRedoUndo(closed, "router-bit tangents");
  d.Redo();
  const auto file = d.box.dir / "tangents.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EXPECT_EQ(reopened.StoreToBytes(), tangents);
}

}  // namespace

}  // namespace erase_tools_gui_test
