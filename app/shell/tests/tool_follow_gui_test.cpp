// The drawing and editing tools of the Tools palette (and their neighbours on
// the tool bars) show what the gesture makes while the button is held: at
// every step of the drag the view shows the rubber band, the shape or the
// moved outline where the pointer is, in the back buffer and on the screen;
// after the release the feedback is gone and the result is drawn, up to the
// place of the release; a drag that makes the view scroll under it leaves no
// feedback behind.
//
// Left out: the text tool (a click and typed letters, its drag selects
// letters), the arcs' first click (nothing is drawn between the first click
// and the next press: the arc starts with that press), the selection tool
// (the view-follow test of the selection's drag).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/bars.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/testing/road_window.h"
#include "tools/tool.h"
#include "tools/tool_visual.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace tool_follow {

// The tools, by their commands.
constexpr CommandId kRectangle = 33058, kStar = 33059, kPolygon = 33060, kEllipse = 33061, kCircle = 33062;
constexpr CommandId kSegment = 33063, kSegmentFromPath = 33064, kReplaceBySegment = 33065;
constexpr CommandId kArcFromPath = 33069, kReplaceByArc = 33070;
constexpr CommandId kFreehand = 33072, kPointEditing = 33109, kZoomWindow = 33110, kEraser = 33093;
constexpr CommandId kKissCutLine = 33379, kRotation = 33105, kHorizontalDimension = 33237, kDistortion = 33097;

struct ToolWindow : RoadWindow {
  using RoadWindow::RoadWindow;
  // The mouse as the window receives it, the events it posted handled.
  void Send(QEvent::Type type, QPoint p, Qt::MouseButtons held) {
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(view, &ev);
    QApplication::processEvents();
  }
  // The tool taken as the user does: its button on the Tools palette, or
  // for the tools that are not on it their menu entry or the button of
  // their own bar.
  void Take(CommandId id) {
    frame->Commands().UpdateAll();
    QAction* button = BarButton(Bar::kToolsPalette, id);
    if (!button) button = FindMenuAction(frame->menuBar(), id);
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
      for (QAction* a : bar->actions())
        if (!button && a->data().toUInt() == id) button = a;
    ASSERT_NE(button, nullptr) << id << " is on no bar and in no menu";
    ASSERT_TRUE(button->isEnabled()) << id;
    button->trigger();
    QApplication::processEvents();
  }
  QImage Buffer() { return view->BackBuffer().copy(); }
  QImage Screen() { return view->grab().toImage(); }
};

// How many pixels differ between two pictures in the square of half-side
// `r` round `p`.
inline int DifferingNear(const QImage& a, const QImage& b, QPoint p, int r) {
  int n = 0;
  for (int y = p.y() - r; y <= p.y() + r; ++y)
    for (int x = p.x() - r; x <= p.x() + r; ++x) {
      if (!a.rect().contains(x, y) || !b.rect().contains(x, y)) continue;
      n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    }
  return n;
}

// The box of the pixels that differ between two pictures.
inline QRect DifferingBox(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box;
}

// How many pixels differ between two pictures (within `area` when given).
inline int Differing(const QImage& a, const QImage& b, QRect area = QRect()) {
  if (area.isNull()) area = a.rect();
  area &= a.rect() & b.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
  return n;
}

// One tool's gesture: what the drawing holds first, the clicks before the
// drag (the first node of a stretch, the start of an arc), the press, the
// steps of the drag, and what is there after the release.
struct ToolRow {
  const char* name;
  CommandId tool;
  // The drawing before the tool is taken (a rectangle selected, ...).
  std::function<void(ToolWindow&)> before;
  std::vector<QPoint> clicks;
  QPoint press;
  std::vector<QPoint> steps;
  // Where the button is released: a step further, with no move there
  // first (a quick hand's release).
  QPoint release;
  // Where the feedback passes for the pointer at p after a press at d (the
  // pointer itself when null).
  std::function<QPoint(QPoint d, QPoint p)> at;
  // The pixels round the pointer's previous place are back as they were at
  // the next step (false where the feedback stays there: a freehand trace).
  bool trailClean;
  // What the release made, the picture drawn afresh: true when it is there.
  std::function<bool(ToolWindow&, const QImage& before, const QImage& after)> result;
  // A press-drag-release; otherwise the pointer moves with no button held
  // after the clicks, and a click at the release point ends the gesture.
  bool held = true;
};

// A hollow rectangle from (150, 120) to (250, 180), selected.
inline void SelectedRectangle(ToolWindow& w) {
  EPath* shape = w.DrawRectangle(QPoint(150, 120), QPoint(250, 180));
  ASSERT_NE(shape, nullptr);
  w.Choose(kSelectionTool);
  w.Click(QPoint(200, 120));
  ASSERT_EQ(w.Selected().size(), 1u);
}

// Something new is drawn near the point where the gesture ended.
inline auto DrawnNear(QPoint p) {
  return [p](ToolWindow&, const QImage& before, const QImage& after) { return DifferingNear(before, after, p, 4) > 0; };
}

// Every tool's row.
inline const std::vector<ToolRow>& Rows() {
  static const std::vector<ToolRow> rows = {
      {"rectangle", kRectangle, {}, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {260, 220}}, {280, 235},
       {}, true, DrawnNear({280, 170})},
      // The ellipse of the box passes through the middle of its far side.
      {"ellipse", kEllipse, {}, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {260, 220}}, {280, 235},
       [](QPoint d, QPoint p) { return QPoint(p.x(), (d.y() + p.y()) / 2); }, true, DrawnNear({280, 167})},
      {"cercle", kCircle, {}, {}, {200, 150}, {{220, 160}, {235, 175}, {250, 185}, {262, 195}}, {275, 205}, {},
       true, DrawnNear({275, 205})},
      {"polygone", kPolygon, {}, {}, {200, 150}, {{220, 160}, {235, 175}, {250, 185}, {262, 195}}, {275, 205}, {},
       true, DrawnNear({275, 205})},
      {"étoile", kStar, {}, {}, {200, 150}, {{220, 160}, {235, 175}, {250, 185}, {262, 195}}, {275, 205}, {}, true,
       DrawnNear({275, 205})},
      {"segment", kSegment, {}, {}, {120, 100}, {{150, 140}, {200, 150}, {230, 200}, {280, 210}}, {300, 225}, {},
       true, DrawnNear({300, 225})},
      {"ligne mi-chair", kKissCutLine, {}, {}, {120, 100}, {{150, 140}, {200, 150}, {230, 200}, {280, 210}},
       {300, 225}, {}, true, DrawnNear({300, 225})},
      {"segment au chemin", kSegmentFromPath, {}, {}, {120, 100}, {{150, 140}, {200, 150}, {230, 200}, {280, 210}},
       {300, 225}, {}, true, DrawnNear({300, 225})},
      {"arc au chemin", kArcFromPath, {}, {{120, 100}}, {220, 100}, {{200, 140}, {170, 160}, {150, 190}, {130, 200}},
       {120, 215}, {}, true, DrawnNear({120, 215})},
      {"main levée", kFreehand, {}, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {260, 220}}, {280, 235}, {},
       false, DrawnNear({280, 235})},
      // The corner (250, 180) of the rectangle dragged: the bottom side
      // follows it from the bottom-left corner.
      {"manipuler un nœud", kPointEditing, SelectedRectangle, {}, {250, 180},
       {{270, 190}, {290, 205}, {310, 215}, {330, 230}}, {345, 240},
       [](QPoint, QPoint p) { return (QPoint(150, 180) + p) / 2; }, true, DrawnNear({345, 240})},
      // The stretch from the top-left corner to the bottom-right one.
      {"remplacer par un segment", kReplaceBySegment, SelectedRectangle, {}, {150, 120},
       {{180, 150}, {210, 140}, {230, 170}, {240, 160}}, {250, 180}, {}, true, DrawnNear({200, 150})},
      {"remplacer par un arc", kReplaceByArc, SelectedRectangle, {{150, 120}}, {160, 170},
       {{180, 200}, {210, 215}, {240, 205}, {245, 190}}, {250, 180}, {}, true,
       [](ToolWindow&, const QImage& before, const QImage& after) { return Differing(before, after) > 0; }},
      // The corner (250, 180) turned round the centre (200, 150), its radius
      // kept: it follows the pointer.
      {"rotation", kRotation, SelectedRectangle, {}, {250, 180}, {{256, 165}, {258, 150}, {256, 135}, {250, 121}},
       {241, 109},
       [](QPoint d, QPoint p) {
         const QPointF pivot = QPointF(d) - QPointF(50, 30), to = QPointF(p) - pivot;
         return (pivot + to * std::hypot(50.0, 30.0) / std::hypot(to.x(), to.y())).toPoint();
       },
       true, DrawnNear({241, 109})},
      {"zoom fenêtre", kZoomWindow, SelectedRectangle, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {260, 220}},
       {280, 235}, {}, true,
       [](ToolWindow& w, const QImage&, const QImage&) { return !w.view->View().ZoomHistory().empty(); }},
      // The two measured corners clicked, then the dimension line follows
      // the pointer up and down; a click places it.
      {"cote horizontale", kHorizontalDimension, SelectedRectangle, {{150, 120}, {250, 180}}, {150, 120},
       {{200, 220}, {210, 240}, {190, 260}, {200, 250}}, {205, 245}, {}, false, DrawnNear({205, 245}), false},
      // The envelope's top-right corner pulled up and out: the envelope and
      // the rectangle in it follow.
      {"distorsion", kDistortion, SelectedRectangle, {}, {250, 120}, {{262, 112}, {275, 104}, {288, 96}, {300, 90}},
       {310, 84}, {}, true, DrawnNear({310, 84})},
      {"gomme", kEraser, SelectedRectangle, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {280, 220}},
       {300, 235}, {}, true, [](ToolWindow& w, const QImage&, const QImage&) { return w.LivePaths().empty(); }},
  };
  return rows;
}

// The tool taken, the drawing as the row wants it, the clicks before the
// gesture done.
inline void Prepare(ToolWindow& w, const ToolRow& row) {
  if (row.before) row.before(w);
  if (row.tool == kStar || row.tool == kPolygon)
    WhenModal<SDlgGetReal>([](SDlgGetReal* dlg) {
      dlg->Edit()->setText("5");
      dlg->accept();
    });
  w.Take(row.tool);
  for (QPoint c : row.clicks) {
    w.Send(QEvent::MouseButtonPress, c, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, c, Qt::NoButton);
  }
}

}  // namespace tool_follow

using namespace tool_follow;

// Each tool's gesture in French, step by step: at every step the picture
// near the pointer differs from the picture before the gesture (the
// feedback is where the pointer is, not where it was a step before), and
// from the step before; the screen shows it too; the place the pointer left
// is clean again. The button comes up a step further than the last move
// (a quick hand): after the release the picture is the one a full redraw
// gives (no rubber band left behind) and the result is drawn, reaching the
// place of the release.
TEST(ToolFollow, EveryToolShowsItsFeedbackWhereThePointerIsAndNoneAfterTheRelease) {
  SetStringLanguage("fr");
  const std::vector<ToolRow>& rows = Rows();
  for (const ToolRow& row : rows) {
    SCOPED_TRACE(row.name);
    ToolWindow w((std::string("tool_follow_") + std::to_string(&row - rows.data())).c_str());
    Prepare(w, row);
    const QImage start = w.Buffer();
    const QImage startScreen = w.Screen();
    const Qt::MouseButtons held = row.held ? Qt::LeftButton : Qt::NoButton;
    if (row.held) w.Send(QEvent::MouseButtonPress, row.press, Qt::LeftButton);
    QImage previous = w.Buffer();
    QPoint last = row.press;
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const QPoint p = row.steps[i];
      const std::string step = "step " + std::to_string(i + 1);
      w.Send(QEvent::MouseMove, p, held);
      const QPoint want = row.at ? row.at(row.press, p) : p;
      const QImage now = w.Buffer();
      const QImage screen = w.Screen();
      EXPECT_GT(DifferingNear(start, now, want, 7), 0) << step << ": nothing drawn at the pointer";
      EXPECT_GT(DifferingNear(previous, now, want, 7), 0) << step << ": the picture at the pointer did not change";
      EXPECT_GT(DifferingNear(startScreen, screen, want, 7), 0) << step << ": nothing shown at the pointer";
      if (row.trailClean && i > 0) {
        EXPECT_EQ(DifferingNear(start, now, row.at ? row.at(row.press, last) : last, 1), 0) << step << ": the feedback stays where the pointer was";
      }
      previous = now;
      last = p;
    }
    if (!row.held) w.Send(QEvent::MouseButtonPress, row.release, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, row.release, Qt::NoButton);
    const QImage released = w.Buffer();
    w.view->RedrawAll();
    const QImage fresh = w.Buffer();
    EXPECT_EQ(Differing(released, fresh), 0) << "the release left the feedback (or a stale picture) in the view";
    EXPECT_EQ(Differing(w.Screen(), fresh), 0) << "the screen shows something else than the view's picture";
    EXPECT_TRUE(row.result(w, start, fresh)) << "the result is not there";
    w.Take(kSelectionTool);
  }
}

// The same gestures taken to the right edge of the view, which scrolls
// under the pointer, and back: the feedback is where the pointer is after
// the scroll, and after the release nothing of it is left, neither where it
// was drawn before the scroll nor after.
TEST(ToolFollow, TheFeedbackFollowsThePointerThroughAnAutoScroll) {
  SetStringLanguage("fr");
  for (const ToolRow& row : Rows()) {
    if (!row.held) continue;  // the view scrolls under a held button only
    SCOPED_TRACE(row.name);
    ToolWindow w((std::string("tool_scroll_") + std::to_string(&row - Rows().data())).c_str());
    Prepare(w, row);
    const CPoint pressed = w.view->View().DevToDoc(row.press.x(), row.press.y());
    w.Send(QEvent::MouseButtonPress, row.press, Qt::LeftButton);
    w.Send(QEvent::MouseMove, row.steps[0], Qt::LeftButton);
    w.Send(QEvent::MouseMove, row.steps[1], Qt::LeftButton);
    const QPoint before = w.Dev(pressed);
    // Near the right edge: the view scrolls by a step.
    w.Send(QEvent::MouseMove, QPoint(w.view->width() - 5, row.steps[1].y()), Qt::LeftButton);
    const QPoint after = w.Dev(pressed);
    ASSERT_LT(after.x(), before.x()) << "the view did not scroll";
    // Back inside: the feedback is at the pointer.
    const QPoint p = row.steps[2];
    const QImage start = w.Buffer();
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const QPoint want = row.at ? row.at(after, p) : p;
    EXPECT_GT(DifferingNear(start, w.Buffer(), want, 7), 0) << "the picture at the pointer did not change";
    w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
    const QImage released = w.Buffer();
    w.view->RedrawAll();
    // The whole picture: the page's frame and shadow moved by the scroll
    // are where a full repaint draws them.
    EXPECT_EQ(Differing(released, w.Buffer()), 0)
        << "the feedback is left in the view, in " << DifferingBox(released, w.Buffer()).left() << ","
        << DifferingBox(released, w.Buffer()).top() << " - " << DifferingBox(released, w.Buffer()).right() << ","
        << DifferingBox(released, w.Buffer()).bottom();
    w.Take(kSelectionTool);
  }
}

// A drawing closed and a new one made: its view knows nothing of where the
// pointer was over the closed one, even when it is made in the closed
// view's place in memory (as it mostly is). A drag that comes to it with
// the button already held (the Open window closed by a double click over
// it) and stops where the drag in the closed drawing stopped, at the right
// edge, scrolls the new view at its first move, on the screen too.
TEST(ToolFollow, ANewDrawingScrollsAtItsFirstDragMoveWhereTheClosedOneStopped) {
  SetStringLanguage("fr");
  ToolWindow w("tool_scroll_new_drawing");
  const QPoint edge(w.view->width() - 5, 150);
  w.Send(QEvent::MouseButtonPress, QPoint(120, 100), Qt::LeftButton);
  w.Send(QEvent::MouseMove, QPoint(150, 130), Qt::LeftButton);
  const int ox = w.view->View().m_ox;
  w.Send(QEvent::MouseMove, edge, Qt::LeftButton);
  ASSERT_GT(w.view->View().m_ox, ox) << "the drag in the first drawing did not scroll";
  w.Send(QEvent::MouseButtonRelease, edge, Qt::NoButton);

  // File > Close, File > New, until the new view stands where the closed
  // one stood (a few tries at most).
  const SView* closed = &w.view->View();
  bool samePlace = false;
  for (int i = 0; i < 5 && !samePlace; ++i) {
    w.child->Document().SetModified(false);
    w.Choose(cmd::kFileClose);
    ASSERT_EQ(w.frame->ActiveChild(), nullptr);
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
      d->UnitButton(PageUnit::kMm)->click();
      d->WidthEdit()->setText("200");
      d->HeightEdit()->setText("100");
      d->accept();
    });
    w.Choose(cmd::kFileNew);
    w.child = w.frame->ActiveChild();
    ASSERT_NE(w.child, nullptr);
    w.view = w.child->DrawingView();
    w.doc = &static_cast<SDocDocument&>(w.child->Document()).Doc();
    samePlace = &w.view->View() == closed;
  }
  RecordProperty("ViewInTheClosedOnesPlace", samePlace ? "yes" : "no");

  const int before = w.view->View().m_ox;
  const QImage shown = w.Screen();
  w.Send(QEvent::MouseMove, edge, Qt::LeftButton);
  EXPECT_GT(w.view->View().m_ox, before) << "the first drag move at the edge did not scroll the new drawing"
                                         << (samePlace ? " (its view stands where the closed one stood)" : "");
  EXPECT_GT(Differing(shown, w.Screen()), 0) << "the page did not move on the screen";
  w.Send(QEvent::MouseButtonRelease, edge, Qt::NoButton);
}

// Escape while a shape is being dragged out takes it back: the rubber band
// goes at once, the moves after it draw nothing, and the release makes no
// shape (the drag used to go on and make it).
TEST(ToolFollow, EscapeDuringAShapeDragMakesNothing) {
  SetStringLanguage("fr");
  for (const CommandId tool : {kRectangle, kEllipse, kCircle, kPolygon, kStar}) {
    SCOPED_TRACE(tool);
    ToolWindow w(("tool_escape_" + std::to_string(tool)).c_str());
    if (tool == kStar || tool == kPolygon)
      WhenModal<SDlgGetReal>([](SDlgGetReal* dlg) {
        dlg->Edit()->setText("5");
        dlg->accept();
      });
    w.Take(tool);
    const std::size_t before = w.Live().size();
    const QImage start = w.Buffer();
    const QPoint press(200, 200);
    w.Send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    w.Send(QEvent::MouseMove, QPoint(260, 250), Qt::LeftButton);
    w.Send(QEvent::MouseMove, QPoint(300, 280), Qt::LeftButton);
    ASSERT_GT(Differing(start, w.Buffer()), 0) << "no rubber band";
    QTest::keyClick(w.view, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Differing(start, w.Buffer()), 0) << "the rubber band stayed after Escape";
    w.Send(QEvent::MouseMove, QPoint(320, 300), Qt::LeftButton);
    EXPECT_EQ(Differing(start, w.Buffer()), 0) << "a move after Escape drew again";
    w.Send(QEvent::MouseButtonRelease, QPoint(320, 300), Qt::NoButton);
    EXPECT_EQ(w.Live().size(), before) << "the release after Escape made a shape";
    EXPECT_FALSE(w.doc->IsModified());
    w.view->RedrawAll();
    EXPECT_EQ(Differing(start, w.Buffer()), 0);
    w.Take(kSelectionTool);
  }
}

