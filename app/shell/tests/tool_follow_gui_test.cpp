// The drawing and editing tools of the Tools palette (and their neighbours on
// the tool bars) show what the gesture makes while the button is held: at
// every step of the drag the view shows the rubber band, the shape or the
// moved outline where the pointer is, in the back buffer and on the screen;
// after the release the feedback is gone and the result is drawn, up to the
// place of the release; a drag that makes the view scroll under it leaves no
// feedback behind. The same in a window of ordinary size with its rulers
// shown and the view zoomed in, zoomed out or scrolled: the feedback and the
// result within a pixel or two of the pointer, the status bar reading the
// pointer's place, the rulers' labels and marks, the guides laid from the
// rulers and dragged, and the text tool's caret and first letters.
//
// Left out: the text tool's drag (it selects letters), the arcs' first
// click (nothing is drawn between the first click and the next press: the
// arc starts with that press).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/colour/palette_window.h"
#include "app/shell/bars.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/testing/tool_window.h"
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
  // The status bar reads where the feedback passes for the pointer (the
  // dragged corner or side of the selection's frame) rather than where the
  // pointer is.
  bool readsFeedback = false;
  // How far from where it passes for the pointer the feedback may end: a
  // pixel or two (a line leaves its last pixel out, a curve's stepping may
  // add one). A dotted or dashed rubber band reaches the pointer too: its
  // pattern starts there.
  int reach = 2;
  // The feedback fills the box from the press to the pointer (a rectangle,
  // an ellipse, a straight line): its sides are there too.
  bool spans = false;
};

// A hollow rectangle from (150, 120) to (250, 180), selected.
inline void SelectedRectangle(ToolWindow& w) {
  EPath* shape = w.DrawRectangle(QPoint(150, 120), QPoint(250, 180));
  ASSERT_NE(shape, nullptr);
  w.Choose(kSelectionTool);
  w.Click(QPoint(200, 120));
  ASSERT_EQ(w.Selected().size(), 1u);
}

// A hollow ellipse in the box from (150, 120) to (250, 180), drawn with the
// ellipse tool: its start and end handles at the right end of its width.
inline void DrawnEllipse(ToolWindow& w) {
  w.Take(kEllipse);
  w.Send(QEvent::MouseButtonPress, QPoint(150, 120), Qt::LeftButton);
  w.Send(QEvent::MouseMove, QPoint(200, 150), Qt::LeftButton);
  w.Send(QEvent::MouseMove, QPoint(250, 180), Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, QPoint(250, 180), Qt::NoButton);
  ASSERT_EQ(w.Live().size(), 1u);
}

// The point of that ellipse in the pointer's direction from its centre, c.
inline QPoint OnTheEllipse(QPoint p, QPoint c = {200, 150}) {
  const QPointF d = QPointF(p - c);
  return (QPointF(c) + d / std::hypot(d.x() / 50, d.y() / 30)).toPoint();
}

// Something new is drawn near the point where the gesture ended.
inline auto DrawnNear(QPoint p) {
  return [p](ToolWindow&, const QImage& before, const QImage& after) { return DifferingNear(before, after, p, 4) > 0; };
}

// The stretches of the drawing's paths, in view pixels: where each node
// starts and ends, and for an arc its centre.
struct Stretch {
  int kind;
  QPointF from, to, centre;
};
inline std::vector<Stretch> Stretches(ToolWindow& w) {
  std::vector<Stretch> out;
  const DevMapping m = w.view->View().DocToDevMapping();
  auto dev = [&](CPoint p) { return QPointF((p.x - m.ox) / m.sx, m.flipH - (p.y - m.oy) / m.sy); };
  for (EPath* path : w.LivePaths()) {
    std::size_t at = 0;
    QPointF last;
    for (int kind : path->m_kinds) {
      const std::size_t count = static_cast<std::size_t>(NodePointCount(kind));
      if (count == 0 || at + count > path->m_points.size()) break;
      const QPointF end = dev(path->m_points[at + count - 1]);
      if (kind != kNodeMove) out.push_back({kind, last, end, kind == kNodeArc ? dev(path->m_points[at]) : QPointF()});
      last = end;
      at += count;
    }
  }
  return out;
}
inline bool Near(QPointF a, QPointF b, double r = 1.5) { return std::hypot(a.x() - b.x(), a.y() - b.y()) <= r; }

// The picture changed near `drawn`, and a path now runs straight from the
// node at a to the node at b, or along an arc from a through t to b, its
// ends where the gesture's nodes were.
inline auto MadeStraight(QPoint a, QPoint b, QPoint drawn) {
  return [=](ToolWindow& w, const QImage& before, const QImage& after) {
    if (DifferingNear(before, after, drawn, 4) == 0) return false;
    for (const Stretch& s : Stretches(w))
      if (s.kind == kNodeLine && ((Near(s.from, a) && Near(s.to, b)) || (Near(s.from, b) && Near(s.to, a)))) return true;
    return false;
  };
}
inline auto MadeArc(QPoint a, QPoint t, QPoint b) {
  return [=](ToolWindow& w, const QImage& before, const QImage& after) {
    if (Differing(before, after) == 0) return false;
    for (const Stretch& s : Stretches(w)) {
      if (s.kind != kNodeArc) continue;
      if (!((Near(s.from, a) && Near(s.to, b)) || (Near(s.from, b) && Near(s.to, a)))) continue;
      const QPointF c = s.centre;
      const double r = std::hypot(s.to.x() - c.x(), s.to.y() - c.y());
      if (std::abs(std::hypot(t.x() - c.x(), t.y() - c.y()) - r) <= 1.5) return true;
    }
    return false;
  };
}

// Every tool's row.
inline const std::vector<ToolRow>& Rows() {
  static const std::vector<ToolRow> rows = {
      {"rectangle", kRectangle, {}, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {260, 220}}, {280, 235},
       {}, true, DrawnNear({280, 170}), true, false, 2, true},
      // The ellipse of the box passes through the middle of its far side.
      {"ellipse", kEllipse, {}, {}, {120, 100}, {{150, 130}, {190, 150}, {230, 190}, {260, 220}}, {280, 235},
       [](QPoint d, QPoint p) { return QPoint(p.x(), (d.y() + p.y()) / 2); }, true, DrawnNear({280, 167}), true, false,
       2, true},
      {"cercle", kCircle, {}, {}, {200, 150}, {{220, 160}, {235, 175}, {250, 185}, {262, 195}}, {275, 205}, {},
       true, DrawnNear({275, 205})},
      {"polygone", kPolygon, {}, {}, {200, 150}, {{220, 160}, {235, 175}, {250, 185}, {262, 195}}, {275, 205}, {},
       true, DrawnNear({275, 205})},
      {"étoile", kStar, {}, {}, {200, 150}, {{220, 160}, {235, 175}, {250, 185}, {262, 195}}, {275, 205}, {}, true,
       DrawnNear({275, 205})},
      {"segment", kSegment, {}, {}, {120, 100}, {{150, 140}, {200, 150}, {230, 200}, {280, 210}}, {300, 225}, {},
       true, DrawnNear({300, 225}), true, false, 2, true},
      {"ligne mi-chair", kKissCutLine, {}, {}, {120, 100}, {{150, 140}, {200, 150}, {230, 200}, {280, 210}},
       {300, 225}, {}, true, DrawnNear({300, 225}), true, false, 2},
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
       [](QPoint d, QPoint p) { return (d - QPoint(100, 0) + p) / 2; }, true, DrawnNear({345, 240})},
      // The stretch from the top-left corner to the bottom-right one.
      {"remplacer par un segment", kReplaceBySegment, SelectedRectangle, {}, {150, 120},
       {{180, 150}, {210, 140}, {230, 170}, {240, 160}}, {250, 180}, {}, true,
       MadeStraight({150, 120}, {250, 180}, {200, 150})},
      {"remplacer par un arc", kReplaceByArc, SelectedRectangle, {{150, 120}}, {160, 170},
       {{180, 200}, {210, 215}, {240, 205}, {245, 190}}, {250, 180}, {}, true,
       MadeArc({150, 120}, {160, 170}, {250, 180})},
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
      // The start handle of an ellipse dragged round it with the point
      // editing tool: the ellipse opens from the handle where the pointer
      // points.
      {"poignée d'ellipse", kPointEditing, DrawnEllipse, {}, {250, 150},
       {{249, 140}, {242, 131}, {230, 124}, {216, 121}}, {202, 120}, [](QPoint d, QPoint p) { return OnTheEllipse(p, d - QPoint(50, 0)); },
       false, DrawnNear(OnTheEllipse({202, 120}))},
      // The selection's middle dragged: its bottom-left corner follows the
      // pointer.
      {"déplacer la sélection", kSelectionTool, SelectedRectangle, {}, {200, 150},
       {{215, 160}, {235, 172}, {250, 190}, {262, 204}}, {275, 215},
       [](QPoint, QPoint p) { return p + QPoint(-50, 30); }, true, DrawnNear({225, 245}), true, true},
      // The handle in the middle of the right side: the side follows the
      // pointer across, the top and bottom stay.
      {"poignée d'échelle", kSelectionTool, SelectedRectangle, {}, {250, 150},
       {{262, 146}, {280, 152}, {296, 149}, {310, 155}}, {324, 151},
       [](QPoint d, QPoint p) { return QPoint(p.x(), d.y()); }, true, DrawnNear({324, 150}), true, true},
      // The rotation handle at the frame's bottom-left corner: the corner
      // turns round the centre (200, 150), its radius kept.
      {"poignée de rotation", kSelectionTool, SelectedRectangle, {}, {149, 180},
       {{140, 168}, {136, 152}, {138, 138}, {146, 124}}, {154, 113},
       [](QPoint d, QPoint p) {
         const QPointF pivot = QPointF(d + QPoint(51, -30)), to = QPointF(p) - pivot;
         return (pivot + to * std::hypot(50.0, 30.0) / std::hypot(to.x(), to.y())).toPoint();
       },
       true,
       [](ToolWindow&, const QImage& before, const QImage& after) {
         const QPointF pivot(200, 150), to = QPointF(154, 113) - pivot;
         return DifferingNear(before, after, (pivot + to * std::hypot(50.0, 30.0) / std::hypot(to.x(), to.y())).toPoint(), 4) > 0;
       }},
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


namespace tool_follow {

// A view the user has moved away from the fit of the page: how the window
// gets there, as the user does it, and the tools left out there.
struct MovedView {
  const char* name;
  std::function<void(ToolWindow&)> go;
  std::vector<CommandId> leftOut;
  // The rows (by name) whose result this view does not look for, the
  // gesture and its feedback still walked.
  std::vector<std::string> resultLeftOut = {};
};

inline QScrollBar* ScrollBarOf(ToolWindow& w, Qt::Orientation o) {
  for (QScrollBar* b : w.child->findChildren<QScrollBar*>())
    if (b->orientation() == o) return b;
  return nullptr;
}

// The zoom tool's rectangle over a quarter of the view: four times larger.
inline void ZoomIn(ToolWindow& w) {
  w.Take(kZoomWindow);
  const QPoint from(100, 80);
  w.Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  const QPoint to = from + QPoint(w.view->width() / 4, w.view->height() / 4);
  w.Send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  w.Send(QEvent::MouseMove, to, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  w.Take(kSelectionTool);
}

// Ctrl+clicks of the zoom tool: the view takes in a fifth more each time.
inline void ZoomOut(ToolWindow& w, int clicks) {
  w.Take(kZoomWindow);
  for (int i = 0; i < clicks; ++i) {
    const QPoint at(w.view->width() / 2, w.view->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent ev(type, QPointF(at), QPointF(w.view->mapToGlobal(at)), Qt::LeftButton,
                     type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
      QApplication::sendEvent(w.view, &ev);
      QApplication::processEvents();
    }
  }
  w.Take(kSelectionTool);
}

// Clicks on the arrows of the scroll bars: right and down.
inline void ScrollRightAndDown(ToolWindow& w) {
  for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
    QScrollBar* bar = ScrollBarOf(w, o);
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 3; ++i) {
      bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      QApplication::processEvents();
    }
  }
}

// Notches of the mouse wheel over the view: down.
inline void WheelDown(ToolWindow& w) {
  for (int i = 0; i < 3; ++i) {
    const QPoint at(w.view->width() / 2, w.view->height() / 2);
    QWheelEvent wheel(QPointF(at), QPointF(w.view->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.view, &wheel);
    QApplication::processEvents();
  }
}

// The pen width box of the colour palette given the thinnest pen the
// drawing can have, a ten-thousandth of an inch (in millimetres, the page's
// unit); the palette closed again.
inline void HairlinePen(ToolWindow& w) {
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  auto* edit = palette->findChild<QLineEdit*>("ctl4889");
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, "0,00254");
  ASSERT_NEAR(palette->PenWidthShown(), 0.00254, 1e-9);
  w.frame->ClosePanel(kMsgColorPalette);
  QApplication::processEvents();
}

// Zoomed in sixteen times and as far as the view goes, the dimension tool's
// reach for a node (a tenth of an inch, 160 and 1700 pixels there) takes in
// every corner of the rectangle: each click measures from the corner nearest
// to it. As far in as the view goes the ellipse is 60 by 36 units: an arc
// of it whose ends are less than 100 units apart closes up into the whole
// ellipse when the handle is let go, so there is no arc to look for.
inline const std::vector<MovedView>& MovedViews() {
  static const std::vector<MovedView> views = {
      {"zoomed in four times and scrolled",
       [](ToolWindow& w) {
         ZoomIn(w);
         ScrollRightAndDown(w);
       },
       {}},
      {"zoomed out and scrolled",
       [](ToolWindow& w) {
         ZoomOut(w, 8);
         ScrollRightAndDown(w);
       },
       {}},
      {"scrolled down with the wheel", WheelDown, {}},
      {"zoomed in sixteen times",
       [](ToolWindow& w) {
         ZoomIn(w);
         ZoomIn(w);
       },
       {}},
      // The default pen is fifty pixels wide there: a hairline pen is
      // typed in the colour palette first, so that the walk sees where the
      // lines pass.
      {"zoomed in as far as the view goes",
       [](ToolWindow& w) {
         HairlinePen(w);
         for (int i = 0; i < 5; ++i) ZoomIn(w);
         ASSERT_EQ(w.view->View().m_sx, w.view->View().m_minScale) << "the view can be zoomed in further";
       },
       {},
       {"poignée d'ellipse"}},
  };
  return views;
}

// A window of ordinary size, its rulers shown, its view moved.
inline void OpenMoved(ToolWindow& w, const MovedView& moved) {
  w.frame->resize(1280, 800);
  QApplication::processEvents();
  ASSERT_TRUE(w.child->RulersShown());
  const DevMapping fitted = w.view->View().DocToDevMapping();
  moved.go(w);
  ASSERT_NE(w.view->View().DocToDevMapping(), fitted) << "the view did not move";
}

// The distance from p to the nearest pixel that differs between two
// pictures, searched up to `r` pixels away (r + 1 when none is).
inline int NearestDifference(const QImage& a, const QImage& b, QPoint p, int r) {
  int best = r + 1;
  for (int y = p.y() - r; y <= p.y() + r; ++y)
    for (int x = p.x() - r; x <= p.x() + r; ++x) {
      if (!a.rect().contains(x, y) || !b.rect().contains(x, y)) continue;
      if ((a.pixel(x, y) & 0xFFFFFF) == (b.pixel(x, y) & 0xFFFFFF)) continue;
      best = std::min(best, std::max(std::abs(x - p.x()), std::abs(y - p.y())));
    }
  return best;
}

// The pointer's coordinates the status bar reads, in millimetres.
inline std::optional<QPointF> ReadCoordinates(ToolWindow& w) {
  const QString text = w.frame->PaneText(kPanePosition);
  const auto m = QRegularExpression("X:\\s*(-?[0-9]+(?:[.,][0-9]+)?)\\s*,\\s*Y:\\s*(-?[0-9]+(?:[.,][0-9]+)?)").match(text);
  if (!m.hasMatch()) return std::nullopt;
  auto number = [](QString s) { return s.replace(',', '.').toDouble(); };
  return QPointF(number(m.captured(1)), number(m.captured(2)));
}

}  // namespace tool_follow

// The window of ordinary size, its rulers shown, the view zoomed in, zoomed
// out or scrolled as the user does it: at every step of each tool's gesture
// the feedback is within two pixels of where it belongs under the pointer
// and the status bar reads the pointer's place in millimetres; after the
// release the picture is the one a full redraw gives and the result is
// drawn within two pixels of the release.
TEST(ToolFollow, InAZoomedOrScrolledViewTheFeedbackAndTheResultStayUnderThePointer) {
  SetStringLanguage("fr");
  for (const MovedView& moved : MovedViews()) {
    for (const ToolRow& row : Rows()) {
      SCOPED_TRACE(std::string(moved.name) + ", " + row.name);
      if (std::count(moved.leftOut.begin(), moved.leftOut.end(), row.tool)) continue;
      ToolWindow w((std::string("tool_moved_") + std::to_string(&moved - MovedViews().data()) + "_" +
                    std::to_string(&row - Rows().data()))
                       .c_str());
      OpenMoved(w, moved);
      Prepare(w, row);
      const QImage start = w.Buffer();
      const Qt::MouseButtons held = row.held ? Qt::LeftButton : Qt::NoButton;
      if (row.held) w.Send(QEvent::MouseButtonPress, row.press, Qt::LeftButton);
      for (std::size_t i = 0; i < row.steps.size(); ++i) {
        const QPoint p = row.steps[i];
        const std::string step = "step " + std::to_string(i + 1);
        w.Send(QEvent::MouseMove, p, held);
        const QPoint want = row.at ? row.at(row.press, p) : p;
        EXPECT_LE(NearestDifference(start, w.Buffer(), want, 6), row.reach) << step << ": the feedback is not at the pointer";
        if (row.spans) {
          const QRect band = DifferingBox(start, w.Buffer()), box = QRect(row.press, p).normalized();
          EXPECT_LE(std::max({std::abs(band.left() - box.left()), std::abs(band.top() - box.top()),
                              std::abs(band.right() - box.right()), std::abs(band.bottom() - box.bottom())}),
                    2)
              << step << ": the feedback spans " << band.left() << "," << band.top() << " - " << band.right() << ","
              << band.bottom();
        }
        // The selection's frame reads out where its dragged corner or side
        // is, the other tools where the pointer is.
        const QPoint shown = row.readsFeedback ? want : p;
        const CPoint doc = w.view->View().DevToDoc(shown.x(), shown.y());
        const auto read = ReadCoordinates(w);
        ASSERT_TRUE(read.has_value()) << w.frame->PaneText(kPanePosition).toStdString();
        EXPECT_NEAR(read->x(), doc.x / 10000.0 * 25.4, 0.0015) << step << ": " << w.frame->PaneText(kPanePosition).toStdString();
        EXPECT_NEAR(read->y(), doc.y / 10000.0 * 25.4, 0.0015) << step << ": " << w.frame->PaneText(kPanePosition).toStdString();
      }
      const std::vector<SElem*> before = w.Live();
      if (!row.held) w.Send(QEvent::MouseButtonPress, row.release, Qt::LeftButton);
      w.Send(QEvent::MouseButtonRelease, row.release, Qt::NoButton);
      const QImage released = w.Buffer();
      w.view->RedrawAll();
      const QImage fresh = w.Buffer();
      // The pixels of an element made by the gesture may be drawn a little
      // differently by the repaint of its area than by a full one (the
      // edges of large letters); outside it the two are the same.
      QRect made;
      for (SElem* e : w.Live())
        if (std::find(before.begin(), before.end(), e) == before.end()) {
          const CRect d = w.DeviceBox(e);
          made |= QRect(QPoint(d.left, d.top), QPoint(d.right, d.bottom)).adjusted(-1, -1, 1, 1);
        }
      EXPECT_EQ(made.isNull() ? Differing(released, fresh) : Differing(released, fresh) - Differing(released, fresh, made), 0)
          << "the release left the feedback (or a stale picture) in the view";
      EXPECT_EQ(Differing(w.Screen(), fresh), 0) << "the screen shows something else than the view's picture";
      if (std::count(moved.resultLeftOut.begin(), moved.resultLeftOut.end(), row.name)) {
        w.Take(kSelectionTool);
        continue;
      }
      EXPECT_TRUE(row.result(w, start, fresh)) << "the result is not there";
      if (row.tool != kZoomWindow && row.tool != kEraser) {
        const QPoint want = row.at ? row.at(row.press, row.release) : row.release;
        EXPECT_LE(NearestDifference(start, fresh, want, 6), 2) << "the result is not where the pointer was let go";
      }
      w.Take(kSelectionTool);
    }
  }
}

namespace tool_follow {

// How many pixels of a column (a row) of the view, inside the view's
// middle, differ between two pictures.
inline int DifferingInColumn(const QImage& a, const QImage& b, int x) {
  return Differing(a, b, QRect(x, 40, 1, a.height() - 80));
}
inline int DifferingInRow(const QImage& a, const QImage& b, int y) {
  return Differing(a, b, QRect(40, y, a.width() - 80, 1));
}

// A ruler's labels read in millimetres at the view pixel they stand at: each
// one is within a pixel of where the view draws that place.
inline void ExpectLabelsWhereTheViewDrawsThem(ToolWindow& w, CMyCDialogBar* ruler, const char* which) {
  ruler->repaint();
  QApplication::processEvents();
  ASSERT_FALSE(ruler->Labels().empty()) << which;
  for (const auto& [pos, text] : ruler->Labels()) {
    const int units = static_cast<int>(std::lround(QString(text).replace(',', '.').toDouble() / 25.4 * 10000.0));
    const CPoint d = w.view->View().DocToDev(units, units);
    EXPECT_LE(std::abs((ruler->IsVertical() ? d.y : d.x) - pos), 1)
        << which << " ruler: " << text.toStdString() << " at pixel " << pos;
  }
}

}  // namespace tool_follow

// The same window and views: the rulers' labels stand where the view draws
// their place and their marks follow the pointer; a click on a ruler lays a
// guide under the place clicked, drawn there; the selection tool drags it
// with its line under the pointer at every step, and drops it where the
// button comes up, leaving nothing of it behind.
TEST(ToolFollow, InAZoomedOrScrolledViewTheRulersAndGuidesStayUnderThePointer) {
  SetStringLanguage("fr");
  for (const MovedView& moved : MovedViews()) {
    SCOPED_TRACE(moved.name);
    ToolWindow w((std::string("guides_moved_") + std::to_string(&moved - MovedViews().data())).c_str());
    OpenMoved(w, moved);
    w.Take(kSelectionTool);
    const SView& v = w.view->View();
    CMyCDialogBar* across = w.child->HorizontalRuler();
    CMyCDialogBar* down = w.child->VerticalRuler();
    ExpectLabelsWhereTheViewDrawsThem(w, across, "horizontal");
    ExpectLabelsWhereTheViewDrawsThem(w, down, "vertical");

    // Clicks on the rulers, level with view pixel 300 across and 250 down.
    const QImage bare = w.Buffer();
    const int x0 = 300, y0 = 250;
    QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(kRulerThickness + x0, across->height() / 2));
    QTest::mouseClick(down, Qt::LeftButton, {}, QPoint(down->width() / 2, y0));
    QApplication::processEvents();
    ASSERT_EQ(w.child->Guides().Vertical().size(), 1u);
    ASSERT_EQ(w.child->Guides().Horizontal().size(), 1u);
    EXPECT_NEAR(w.child->Guides().Vertical()[0].position, v.DevToDocX(x0), v.m_sx);
    EXPECT_NEAR(w.child->Guides().Horizontal()[0].position, v.DevToDocY(y0), v.m_sy);
    const QImage laid = w.Buffer();
    EXPECT_GT(DifferingInColumn(bare, laid, x0), (laid.height() - 80) / 4) << "no guide drawn down the column clicked";
    EXPECT_GT(DifferingInRow(bare, laid, y0), (laid.width() - 80) / 4) << "no guide drawn along the row clicked";

    // The vertical guide dragged 60 pixels right, away from the other one.
    const QPoint press(x0, 120);
    w.Send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) {
      const QPoint p = press + QPoint(15 * i, 2 * i);
      w.Send(QEvent::MouseMove, p, Qt::LeftButton);
      const QImage now = w.Buffer();
      EXPECT_GT(DifferingInColumn(bare, now, p.x()), (now.height() - 80) / 4) << "step " << i << ": the guide is not under the pointer";
      EXPECT_EQ(DifferingInColumn(bare, now, x0), DifferingInRow(bare, now, y0) > 0 ? 1 : 0)
          << "step " << i << ": the guide is still drawn where it was";
      EXPECT_EQ(across->Mark(), p.x() + kRulerThickness) << "step " << i;
      EXPECT_EQ(down->Mark(), p.y()) << "step " << i;
      const CPoint doc = v.DevToDoc(p.x(), p.y());
      const auto read = ReadCoordinates(w);
      ASSERT_TRUE(read.has_value()) << w.frame->PaneText(kPanePosition).toStdString();
      EXPECT_NEAR(read->x(), doc.x / 10000.0 * 25.4, 0.0015) << "step " << i;
      EXPECT_NEAR(read->y(), doc.y / 10000.0 * 25.4, 0.0015) << "step " << i;
    }
    const QPoint release = press + QPoint(70, 9);
    w.Send(QEvent::MouseButtonRelease, release, Qt::NoButton);
    EXPECT_NEAR(w.child->Guides().Vertical()[0].position, v.DevToDocX(release.x()), v.m_sx);
    EXPECT_NEAR(w.child->Guides().Horizontal()[0].position, v.DevToDocY(y0), v.m_sy) << "the other guide moved";
    const QImage dropped = w.Buffer();
    w.view->RedrawAll();
    const QImage fresh = w.Buffer();
    EXPECT_EQ(Differing(dropped, fresh), 0) << "the drag left something of the guide in the view";
    EXPECT_GT(DifferingInColumn(bare, fresh, release.x()), (fresh.height() - 80) / 4) << "the guide is not where it was dropped";
    EXPECT_LE(DifferingInColumn(bare, fresh, x0), 1) << "the guide is still where it was";
    EXPECT_TRUE(w.Live().empty()) << "the drag made a shape";
  }
}


// The same window and views: a drag taken to the bottom edge and then to the
// right edge of the view scrolls it down and right under the pointer; back
// inside, the feedback is at the pointer, and after the release nothing of
// it is left.
TEST(ToolFollow, InAZoomedOrScrolledViewTheFeedbackFollowsThePointerThroughAnAutoScroll) {
  SetStringLanguage("fr");
  for (const MovedView& moved : MovedViews()) {
    if (&moved - MovedViews().data() > 1) break;  // zoomed in and zoomed out
    for (const ToolRow& row : Rows()) {
      if (!row.held || std::count(moved.leftOut.begin(), moved.leftOut.end(), row.tool)) continue;
      SCOPED_TRACE(std::string(moved.name) + ", " + row.name);
      ToolWindow w((std::string("tool_moved_scroll_") + std::to_string(&moved - MovedViews().data()) + "_" +
                    std::to_string(&row - Rows().data()))
                       .c_str());
      OpenMoved(w, moved);
      Prepare(w, row);
      const CPoint pressed = w.view->View().DevToDoc(row.press.x(), row.press.y());
      w.Send(QEvent::MouseButtonPress, row.press, Qt::LeftButton);
      w.Send(QEvent::MouseMove, row.steps[0], Qt::LeftButton);
      w.Send(QEvent::MouseMove, row.steps[1], Qt::LeftButton);
      const QPoint before = w.Dev(pressed);
      w.Send(QEvent::MouseMove, QPoint(row.steps[1].x(), w.view->height() - 5), Qt::LeftButton);
      w.Send(QEvent::MouseMove, QPoint(w.view->width() - 5, row.steps[1].y()), Qt::LeftButton);
      const QPoint after = w.Dev(pressed);
      ASSERT_LT(after.x(), before.x()) << "the view did not scroll right";
      ASSERT_LT(after.y(), before.y()) << "the view did not scroll down";
      const QPoint p = row.steps[2];
      const QImage start = w.Buffer();
      w.Send(QEvent::MouseMove, p, Qt::LeftButton);
      const QPoint want = row.at ? row.at(after, p) : p;
      EXPECT_LE(NearestDifference(start, w.Buffer(), want, 8), row.reach) << "the feedback is not at the pointer";
      w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
      const QImage released = w.Buffer();
      w.view->RedrawAll();
      EXPECT_EQ(Differing(released, w.Buffer()), 0) << "the feedback is left in the view";
      w.Take(kSelectionTool);
    }
  }
}

// The same window and views: a click of the text tool puts the caret under
// the pointer, its foot where the pointer was, and the status bar reads that
// place; the letters typed stand on the line through that place and start
// there, the view scrolling as they need to stay in sight; the text tool
// left, the picture is the one a full redraw gives (the part of a letter a
// scroll for the caret uncovered used to stay blank).
TEST(ToolFollow, InAZoomedOrScrolledViewTheTextStartsUnderThePointer) {
  SetStringLanguage("fr");
  for (const MovedView& moved : MovedViews()) {
    SCOPED_TRACE(moved.name);
    ToolWindow w((std::string("text_moved_") + std::to_string(&moved - MovedViews().data())).c_str());
    OpenMoved(w, moved);
    const QImage bare = w.Buffer();
    const QPoint at(300, 300);
    const CPoint atDoc = w.view->View().DevToDoc(at.x(), at.y());
    const double sx = w.view->View().m_sx;
    w.Take(kTextTool);
    w.Send(QEvent::MouseMove, at, Qt::NoButton);
    w.Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    const QRect caret = DifferingBox(bare, w.Buffer());
    EXPECT_LE(std::abs(caret.right() - at.x()), 1) << "the caret is not under the pointer";
    EXPECT_LE(std::abs(caret.bottom() - at.y()), 1) << "the caret's foot is not where the pointer was";
    EXPECT_LE(caret.width(), 3) << "more than the caret is drawn";
    const auto read = ReadCoordinates(w);
    ASSERT_TRUE(read.has_value()) << w.frame->PaneText(kPanePosition).toStdString();
    EXPECT_NEAR(read->x(), atDoc.x / 10000.0 * 25.4, 0.0015);
    EXPECT_NEAR(read->y(), atDoc.y / 10000.0 * 25.4, 0.0015);
    QTest::keyClicks(w.view, "HI");
    QApplication::processEvents();
    w.Take(kSelectionTool);
    const QImage left = w.Buffer();
    ASSERT_EQ(w.Live().size(), 1u);
    ETextLine* text = w.Live().front()->GetTextLine();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetString(), "HI");
    // The letters' box: their foot on the line through the click, their
    // left an H's side bearing right of it (a fifth of its height at most).
    const CRect box = EditingWindow::Box(text);
    EXPECT_LE(std::abs(box.top - atDoc.y), 2 * sx) << "the letters do not stand where the pointer was";
    EXPECT_GE(box.left, atDoc.x - sx) << "the letters start left of the pointer";
    EXPECT_LE(box.left - atDoc.x, std::max(2 * sx, box.Height() / 5.0)) << "the letters start away from the pointer";
    w.view->RedrawAll();
    EXPECT_EQ(Differing(left, w.Buffer()), 0) << "part of the letters is missing from the view, in "
                                              << DifferingBox(left, w.Buffer()).left() << ","
                                              << DifferingBox(left, w.Buffer()).top() << " - "
                                              << DifferingBox(left, w.Buffer()).right() << ","
                                              << DifferingBox(left, w.Buffer()).bottom();
  }
}
