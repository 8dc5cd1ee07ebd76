// The rubber bands of the drawing tools, through the main window. Dotted
// and dashed feedback while a gesture goes on: the pattern of a line that
// follows the pointer starts at the pointer, so that its first dash sits
// under it, whatever the length of the line; drawn from its other end it
// would stop up to a gap short of the pointer, and the band would seem to
// lag behind the hand. The shapes' bands are thin lines however far the
// view is zoomed in, whatever the width of the pen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolBar>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/dialogs_kit_qt.h"
#include "app/shell/main_frame.h"
#include "app/shell/command_router.h"
#include "app/testing/tool_window.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "color/pen_styles.h"
#include "color/widgets/gradient_editor.h"
#include "color/widgets/pen_brush_panel.h"
#include "elements/shapes/superpath.h"
#include "path/path.h"
#include "tools/effects/tool_arrow.h"
#include "tools/tool.h"
#include "tools/tool_color.h"
#include "tools/tool_copyrot.h"
#include "tools/tool_man.h"
#include "tools/tool_shape.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace rubber_bands {

using namespace pavrino::app;
using namespace pavrino::app::testing;

constexpr CommandId kPointEditing = 33109, kKissCutLine = 33379;
constexpr CommandId kRectangle = 33058, kEllipse = 33061, kCircle = 33062, kZoomWindow = 33110;
constexpr CommandId kRoundCorner = 33181, kHorizontalDimension = 33237, kAngularDimension = 33241;
constexpr CommandId kCircularCopy = 33236, kSelectAll = 33090, kArrow = 33245, kDrawSegment = 33063;
constexpr CommandId kGradientTool = 33173;
constexpr int kKissCut = 7;

inline int DifferingInRow(const QImage& a, const QImage& b, int y, int x0, int x1);

struct BandWindow : ToolWindow {
  using ToolWindow::ToolWindow;
  // The zoom tool's rectangle over a quarter of the view, as often as it
  // takes the view as far in as it goes.
  void ZoomInFully() {
    for (int i = 0; i < 8 && view->View().m_sx != view->View().m_minScale; ++i) {
      Take(kZoomWindow);
      const QPoint from(100, 80), to = from + QPoint(view->width() / 4, view->height() / 4);
      Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
      Send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
      Send(QEvent::MouseMove, to, Qt::LeftButton);
      Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    ASSERT_EQ(view->View().m_sx, view->View().m_minScale) << "the view can be zoomed in further";
  }
  // Everything selected takes the kiss-cut pen from the pen panel's list of
  // styles, as the user clicks it there; the panel is closed again.
  void KissCutAll() {
    Choose(kSelectAll);
    Choose(cmd::kPenBrush);
    auto* panel = dynamic_cast<CSetupPenBrush*>(frame->Panel(kMsgPenBrush));
    ASSERT_NE(panel, nullptr);
    QListWidget* list = panel->StyleList();
    const QRect r = list->visualItemRect(list->item(LineOfPenStyle(kKissCut)));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
    Choose(cmd::kPenBrushToggle);
    QApplication::processEvents();
  }
  // "CHEMIN" typed, a line drawn with the tool below it, from (100, 250) to
  // (500, 250), and the text laid on the line through the text-on-path
  // panel, at its first position.
  void TextOnALine(int lineTool) {
    ASSERT_NE(TypeText(QPoint(80, 100), "CHEMIN"), nullptr);
    const QPoint start(100, 250), end(500, 250);
    Take(lineTool);
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Send(QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
    Send(QEvent::MouseMove, end, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    Take(kSelectionTool);
    Choose(kSelectAll);
    MenuAction(cmd::kWriteOnPath)->trigger();
    QApplication::processEvents();
    DEcritureEnCercle* panel = TextOnPathPanel(frame);
    ASSERT_NE(panel, nullptr);
    panel->PositionButton(0)->click();
    QApplication::processEvents();
  }
  // The band left nothing behind: the view as a full redraw shows it.
  void ExpectNothingLeft(const char* what) {
    const QImage now = Buffer();
    view->RedrawAll();
    const QImage redrawn = Buffer();
    int left = 0;
    for (int y = 0; y < now.height(); ++y) left += DifferingInRow(now, redrawn, y, 0, now.width() - 1);
    EXPECT_EQ(left, 0) << what << ": " << left << " pixels of the band are left in the view";
  }
};

// The pixels of row y, from x0 to x1, that differ between two pictures.
inline int DifferingInRow(const QImage& a, const QImage& b, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x <= x1; ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
  return n;
}

// Whether a pixel within one of p differs between the two pictures.
inline bool InkedNear(const QImage& a, const QImage& b, QPointF p) {
  const int x0 = static_cast<int>(std::lround(p.x())), y0 = static_cast<int>(std::lround(p.y()));
  for (int y = y0 - 1; y <= y0 + 1; ++y)
    for (int x = x0 - 1; x <= x0 + 1; ++x)
      if (a.rect().contains(x, y) && (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return true;
  return false;
}

// The distances back from the pointer, along the line to `from`, at which
// nothing is drawn, from `near` to `far` pixels: none when the first dash
// runs from the pointer (a dash is 18 pixels, a gap 6).
inline std::vector<int> GapsBehind(const QImage& before, const QImage& now, QPoint pointer, QPoint from, int near,
                                   int far) {
  const QPointF d = QPointF(from - pointer);
  const double length = std::hypot(d.x(), d.y());
  std::vector<int> gaps;
  for (int s = near; s <= far; ++s)
    if (!InkedNear(before, now, QPointF(pointer) + d * (s / length))) gaps.push_back(s);
  return gaps;
}

inline std::string Listed(const std::vector<int>& v) {
  std::string s;
  for (int i : v) s += " " + std::to_string(i);
  return s;
}


// A kiss-cut line (a dashed path) drawn with its button, then one of its
// nodes dragged with the node tool, its end or its start: at every step the
// line from the node that stays to the pointer has its first dash under the
// pointer, past the node's mark.
TEST(RubberBands, ADashedPathsDraggedNodeHasItsFirstDashAtThePointer) {
  SetStringLanguage("fr");
  struct Case {
    const char* name;
    bool end;  // the end node dragged, else the start
  };
  for (const Case c : {Case{"end", true}, Case{"start", false}}) {
    SCOPED_TRACE(c.name);
    BandWindow w((std::string("dashed_node_drag_") + c.name).c_str());
    const QPoint start(100, 150), end(300, 150);
    w.Take(kKissCutLine);
    w.Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    w.Send(QEvent::MouseMove, (start + end) / 2, Qt::LeftButton);
    w.Send(QEvent::MouseMove, end, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, end, Qt::NoButton);
    ASSERT_EQ(w.LivePaths().size(), 1u);
    ASSERT_EQ(w.LivePaths().front()->GetPenStyle(), 7) << "not a kiss-cut line";
    w.Take(kPointEditing);
    const QPoint node = c.end ? end : start, stays = c.end ? start : end;
    const QImage before = w.Buffer();
    w.Send(QEvent::MouseButtonPress, node, Qt::LeftButton);
    // Lengths of every phase of the pattern; the node's mark left aside.
    std::vector<QPoint> steps;
    for (int i = 1; i <= 7; ++i) steps.push_back(node + QPoint((c.end ? 3 : -3) * (i - 1), 20 + 10 * i));
    for (const QPoint p : steps) {
      w.Send(QEvent::MouseMove, p, Qt::LeftButton);
      const std::vector<int> gaps = GapsBehind(before, w.Buffer(), p, stays, 6, 16);
      EXPECT_TRUE(gaps.empty()) << "pointer at " << p.x() << "," << p.y() << ": nothing drawn at" << Listed(gaps)
                                << " pixels back from it";
    }
    w.Send(QEvent::MouseButtonRelease, steps.back(), Qt::NoButton);
    const CPoint dropped = w.view->View().DevToDoc(steps.back().x(), steps.back().y());
    const std::vector<CPoint>& points = w.LivePaths().front()->m_points;
    EXPECT_EQ(c.end ? points.back() : points.front(), dropped);
  }
}

// The round-corner tool's dashed frame, dragged out from a press: it runs
// from the pointer's corner, its first dash along the side from there.
TEST(RubberBands, TheRoundCornerFrameStartsItsDashesAtThePointer) {
  SetStringLanguage("fr");
  BandWindow w("dashed_round_corner");
  w.Take(kRoundCorner);
  const QImage before = w.Buffer();
  const QPoint press(100, 100);
  w.Send(QEvent::MouseButtonPress, press, Qt::LeftButton);
  for (int i = 0; i < 7; ++i) {
    const QPoint p(250 + 3 * i, 200 + 4 * i);
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const std::vector<int> gaps = GapsBehind(before, w.Buffer(), p, QPoint(press.x(), p.y()), 1, 16);
    EXPECT_TRUE(gaps.empty()) << "pointer at " << p.x() << "," << p.y() << ": nothing drawn at" << Listed(gaps)
                              << " pixels back from it";
  }
  // The release asks the radius first: cancelled, nothing is rounded.
  WhenModal<SDlgGetReal>([](SDlgGetReal* dlg) { dlg->reject(); });
  w.Send(QEvent::MouseButtonRelease, QPoint(268, 224), Qt::NoButton);
  w.view->RedrawAll();
  EXPECT_EQ(DifferingInRow(before, w.Buffer(), 224, 100, 268), 0) << "the frame is left in the view";
}

// The horizontal dimension tool after its first click: the extension line
// from the dimension line down to the pointer starts its dashes at the
// pointer. Once the second point is clicked and the dimension line follows
// the pointer, the extension lines still start at the dimension line.
TEST(RubberBands, TheDimensionsSecondPointHasItsDashesStartAtThePointer) {
  SetStringLanguage("fr");
  BandWindow w("dashed_dimension");
  w.Take(kHorizontalDimension);
  const QImage before = w.Buffer();
  const QPoint first(150, 120);
  w.Send(QEvent::MouseButtonPress, first, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, first, Qt::NoButton);
  QPoint p;
  for (int i = 0; i < 7; ++i) {
    p = QPoint(300, 180 + 4 * i);
    w.Send(QEvent::MouseMove, p, Qt::NoButton);
    const std::vector<int> gaps = GapsBehind(before, w.Buffer(), p, QPoint(p.x(), first.y()), 1, 16);
    EXPECT_TRUE(gaps.empty()) << "pointer at " << p.x() << "," << p.y() << ": nothing drawn at" << Listed(gaps)
                              << " pixels back from it";
  }
  w.Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  // The dimension line below both points: the extension lines run up from
  // the pointer's level.
  const QPoint below(220, p.y() + 40);
  w.Send(QEvent::MouseMove, below, Qt::NoButton);
  const std::vector<int> gaps = GapsBehind(before, w.Buffer(), QPoint(p.x(), below.y()), p, 1, 16);
  EXPECT_TRUE(gaps.empty()) << "nothing drawn at" << Listed(gaps) << " pixels up from the dimension line";
  w.Send(QEvent::MouseButtonPress, below, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, below, Qt::NoButton);
  EXPECT_EQ(w.Live().size(), 1u) << "the dimension is made";
}

// The angular dimension tool: after the vertex is clicked, then after the
// first side's point, the side that follows the pointer starts its dashes
// at the pointer.
TEST(RubberBands, AnAnglesSideFollowingThePointerStartsItsDashesThere) {
  SetStringLanguage("fr");
  BandWindow w("dashed_angle");
  w.Take(kAngularDimension);
  const QImage before = w.Buffer();
  const QPoint vertex(150, 250);
  w.Send(QEvent::MouseButtonPress, vertex, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, vertex, Qt::NoButton);
  for (const char* side : {"first", "second"}) {
    SCOPED_TRACE(side);
    const bool first = side[0] == 'f';
    QPoint p;
    for (int i = 0; i < 7; ++i) {
      p = first ? QPoint(300 + 4 * i, 230) : QPoint(200, 120 - 4 * i);
      w.Send(QEvent::MouseMove, p, Qt::NoButton);
      const std::vector<int> gaps = GapsBehind(before, w.Buffer(), p, vertex, 1, 16);
      EXPECT_TRUE(gaps.empty()) << "pointer at " << p.x() << "," << p.y() << ": nothing drawn at" << Listed(gaps)
                                << " pixels back from it";
    }
    w.Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  }
  const QPoint arc(220, 200);
  w.Send(QEvent::MouseMove, arc, Qt::NoButton);
  w.Send(QEvent::MouseButtonPress, arc, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, arc, Qt::NoButton);
  EXPECT_EQ(w.Live().size(), 1u) << "the angle's dimension is made";
}

// The circular copy's angle handle dragged round its centre: the dashed
// line from the handle to the centre starts its dashes at the handle, under
// the pointer, beyond the handle's ring.
TEST(RubberBands, TheCircularCopysAngleLineStartsItsDashesAtTheHandle) {
  SetStringLanguage("fr");
  BandWindow w("dashed_circular_copy");
  ASSERT_NE(w.DrawRectangle(QPoint(420, 200), QPoint(480, 240)), nullptr);
  w.Choose(kSelectAll);
  w.view->RedrawAll();
  const QImage before = w.Buffer();
  w.Choose(kCircularCopy);
  auto* tool = static_cast<SToolCopyRotate*>(FindTool(kToolCopyRotate));
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->HandlesShown());
  auto dev = [&](CPoint p) {
    const CPoint d = w.view->View().DocToDev(p.x, p.y);
    return QPoint(d.x, d.y);
  };
  const QPoint centre = dev(tool->Centre());
  QPoint at = dev(tool->AngleHandle());
  w.Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  // Round the centre a few pixels a step, the pointer on the handle.
  for (int i = 0; i < 7; ++i) {
    const QPoint p = at + QPoint(4, 3);
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    at = dev(tool->AngleHandle());
    const std::vector<int> gaps = GapsBehind(before, w.Buffer(), at, centre, 12, 17);
    EXPECT_TRUE(gaps.empty()) << "handle at " << at.x() << "," << at.y() << ": nothing drawn at" << Listed(gaps)
                              << " pixels from it";
  }
  w.Send(QEvent::MouseButtonRelease, at, Qt::NoButton);
  w.Choose(kSelectionTool);
}

// The dotted rectangles of the selection tool's and the zoom tool's drags
// run from the pointer's corner: its first dot is the corner under the
// pointer and the two pixels beside it on the bottom side, whatever the
// size of the rectangle.
TEST(RubberBands, TheDottedRectanglesStartTheirDotsAtThePointersCorner) {
  SetStringLanguage("fr");
  for (const CommandId tool : {kSelectionTool, kZoomWindow}) {
    SCOPED_TRACE(tool);
    BandWindow w(("dotted_rectangle_" + std::to_string(tool)).c_str());
    w.Take(tool);
    const QImage before = w.Buffer();
    const QPoint press(100, 100);
    w.Send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    QPoint p;
    for (int i = 0; i < 6; ++i) {
      p = QPoint(250 + i, 200);
      w.Send(QEvent::MouseMove, p, Qt::LeftButton);
      const QImage now = w.Buffer();
      std::string missing;
      for (int dx = 0; dx <= 2; ++dx)
        if ((now.pixel(p.x() - dx, p.y()) & 0xFFFFFF) == (before.pixel(p.x() - dx, p.y()) & 0xFFFFFF))
          missing += " " + std::to_string(dx);
      EXPECT_TRUE(missing.empty()) << "pointer at " << p.x() << "," << p.y() << ": no dot at" << missing
                                   << " pixels left of it";
    }
    // Back where it started: nothing is made.
    w.Send(QEvent::MouseMove, press, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, press, Qt::NoButton);
    w.Take(kSelectionTool);
  }
}

// The arrow tool dragged out from its tail: its dashed outline runs from
// the tip, under the pointer, its first dash along the head's edge there,
// past the tip's handle.
TEST(RubberBands, ANewArrowsOutlineStartsItsDashesAtTheTip) {
  SetStringLanguage("fr");
  BandWindow w("dashed_arrow");
  w.Choose(kArrow);
  const QImage before = w.Buffer();
  auto dev = [&](CPoint p) {
    const CPoint d = w.view->View().DocToDev(p.x, p.y);
    return QPoint(d.x, d.y);
  };
  const QPoint tail(150, 300);
  w.Send(QEvent::MouseButtonPress, tail, Qt::LeftButton);
  QPoint p;
  for (int i = 0; i < 7; ++i) {
    p = QPoint(400 + 3 * i, 300 - 2 * i);
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const QPoint tip = dev(ArrowTool().GetVertex(5)), barb = dev(ArrowTool().GetVertex(6));
    ASSERT_LE(std::abs(tip.x() - p.x()) + std::abs(tip.y() - p.y()), 2) << "the tip is not at the pointer";
    const std::vector<int> gaps = GapsBehind(before, w.Buffer(), tip, barb, 5, 16);
    EXPECT_TRUE(gaps.empty()) << "tip at " << tip.x() << "," << tip.y() << ": nothing drawn at" << Listed(gaps)
                              << " pixels from it";
  }
  w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  w.Key(Qt::Key_Return);
  EXPECT_EQ(w.Live().size(), 1u) << "Enter adds the arrow";
  w.Choose(kSelectionTool);
}

// As far in as the view goes the default pen is tens of pixels wide. The
// rubber band of the segment, the rectangle, the ellipse and the circle
// tools is still a thin line: across the band, where its side passes, a
// pixel or two change, not a wide ring. Once the shape is made, nothing of
// the band is left.
TEST(RubberBands, AsFarInAsTheViewGoesTheShapesBandsAreThinLines) {
  SetStringLanguage("fr");
  struct Case {
    const char* name;
    CommandId tool;
    QPoint press, pointer;
    QPoint side;  // where the band's side crosses a row, upright
  };
  const Case cases[] = {{"segment", kDrawSegment, {300, 120}, {300, 220}, {300, 170}},
                        {"rectangle", kRectangle, {150, 120}, {300, 220}, {300, 170}},
                        {"ellipse", kEllipse, {150, 120}, {300, 220}, {300, 170}},
                        {"cercle", kCircle, {200, 170}, {300, 170}, {300, 170}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandWindow w(("thin_band_" + std::string(c.name)).c_str());
    w.frame->resize(1280, 800);
    QApplication::processEvents();
    w.ZoomInFully();
    w.Take(c.tool);
    const QImage before = w.Buffer();
    w.Send(QEvent::MouseButtonPress, c.press, Qt::LeftButton);
    w.Send(QEvent::MouseMove, (c.press + c.pointer) / 2, Qt::LeftButton);
    w.Send(QEvent::MouseMove, c.pointer, Qt::LeftButton);
    // The widest of the rows round the side's middle.
    const QImage now = w.Buffer();
    int across = 0;
    for (int y = c.side.y() - 3; y <= c.side.y() + 3; ++y)
      across = std::max(across, DifferingInRow(before, now, y, c.side.x() - 40, c.side.x() + 40));
    EXPECT_GE(across, 1) << "no band";
    EXPECT_LE(across, 3) << "the band is " << across << " pixels wide";
    w.Send(QEvent::MouseButtonRelease, c.pointer, Qt::NoButton);
    EXPECT_EQ(w.Live().size(), 1u) << "the shape is made";
    w.ExpectNothingLeft("shape made");
  }
}

// With the fill switched on, the ellipse and the circle tools still show
// the outline of the shape as they go, one pixel wide, not a disc: inside
// the band the drawing shows through. The circle's outline starts at the
// pointer (its start lies on the radius dragged out) and its first pixel is
// there. Brought back to the press and released, nothing is made and the
// view is as it was.
TEST(RubberBands, WithTheFillOnTheEllipseAndCircleBandsAreThinOutlines) {
  SetStringLanguage("fr");
  struct Case {
    const char* name;
    CommandId tool;
    QPoint press, pointer;
    QPoint side;    // where the band's side crosses a row, upright
    QPoint inside;  // well inside the band
  };
  const Case cases[] = {{"ellipse", kEllipse, {150, 120}, {300, 220}, {300, 170}, {225, 170}},
                        {"cercle", kCircle, {200, 170}, {300, 170}, {100, 170}, {200, 170}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandWindow w(("filled_band_" + std::string(c.name)).c_str());
    SwitchFillOn(w.frame);
    w.Take(c.tool);
    const QImage before = w.Buffer();
    w.Send(QEvent::MouseButtonPress, c.press, Qt::LeftButton);
    w.Send(QEvent::MouseMove, (c.press + c.pointer) / 2, Qt::LeftButton);
    w.Send(QEvent::MouseMove, c.pointer, Qt::LeftButton);
    const QImage now = w.Buffer();
    int across = 0;
    for (int y = c.side.y() - 3; y <= c.side.y() + 3; ++y)
      across = std::max(across, DifferingInRow(before, now, y, c.side.x() - 40, c.side.x() + 40));
    EXPECT_GE(across, 1) << "no band";
    EXPECT_LE(across, 3) << "the band is " << across << " pixels wide";
    EXPECT_EQ(DifferingInRow(before, now, c.inside.y(), c.inside.x() - 20, c.inside.x() + 20), 0)
        << "the band is filled";
    if (c.tool == kCircle) {
      EXPECT_NE(now.pixel(c.pointer) & 0xFFFFFF, before.pixel(c.pointer) & 0xFFFFFF)
          << "the circle's band misses its start, under the pointer";
    }
    w.Send(QEvent::MouseMove, c.press, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, c.press, Qt::NoButton);
    EXPECT_TRUE(w.Live().empty()) << "a shape is made";
    int left = 0;
    for (int y = 0; y < before.height(); ++y) left += DifferingInRow(before, w.Buffer(), y, 0, before.width() - 1);
    EXPECT_EQ(left, 0) << left << " pixels of the band are left in the view";
  }
}

// The ellipse tool's band fills the rectangle dragged out, from the press
// to the pointer, whatever its size odd or even, under five pixels too
// where it is drawn as a box, and whichever way it is dragged: its sides
// touch the press's and the pointer's columns and rows,
// not a pixel beyond, and it passes through the ellipse's start, the mark
// on its right. Brought back to the press and released, nothing is made
// and the view is as it was.
TEST(RubberBands, TheEllipseBandRunsFromThePressToThePointer) {
  SetStringLanguage("fr");
  struct Case {
    QPoint press, pointer;
  };
  const Case cases[] = {{{200, 150}, {203, 153}}, {{203, 153}, {200, 150}}, {{200, 150}, {203, 190}},
                        {{200, 150}, {251, 153}}, {{200, 150}, {202, 152}},
                        {{200, 150}, {205, 155}}, {{200, 150}, {207, 169}}, {{200, 150}, {212, 163}},
                        {{200, 150}, {351, 221}}, {{351, 221}, {200, 150}}, {{200, 221}, {351, 150}},
                        {{351, 150}, {200, 221}}, {{150, 120}, {300, 220}}};
  BandWindow w("ellipse_band_box");
  w.Take(kEllipse);
  auto* tool = static_cast<SToolEll*>(FindTool(kToolEll));
  ASSERT_NE(tool, nullptr);
  const QImage before = w.Buffer();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.press.x()) + "," + std::to_string(c.press.y()) + " to " +
                 std::to_string(c.pointer.x()) + "," + std::to_string(c.pointer.y()));
    w.Send(QEvent::MouseButtonPress, c.press, Qt::LeftButton);
    w.Send(QEvent::MouseMove, (c.press + c.pointer) / 2, Qt::LeftButton);
    w.Send(QEvent::MouseMove, c.pointer, Qt::LeftButton);
    const QImage now = w.Buffer();
    const QRect box(QPoint(std::min(c.press.x(), c.pointer.x()), std::min(c.press.y(), c.pointer.y())),
                    QPoint(std::max(c.press.x(), c.pointer.x()), std::max(c.press.y(), c.pointer.y())));
    QRect band;
    for (int y = box.top() - 6; y <= box.bottom() + 6; ++y)
      for (int x = box.left() - 6; x <= box.right() + 6; ++x)
        if ((now.pixel(x, y) & 0xFFFFFF) != (before.pixel(x, y) & 0xFFFFFF)) band |= QRect(x, y, 1, 1);
    EXPECT_EQ(band.left(), box.left()) << "left side";
    EXPECT_EQ(band.right(), box.right()) << "right side";
    EXPECT_EQ(band.top(), box.top()) << "top side";
    EXPECT_EQ(band.bottom(), box.bottom()) << "bottom side";
    auto* e = dynamic_cast<EEllipse*>(tool->Pending());
    ASSERT_NE(e, nullptr);
    const QPoint start = w.Dev(e->m_startPoint);
    EXPECT_EQ(start.x(), box.right());
    EXPECT_NE(now.pixel(start) & 0xFFFFFF, before.pixel(start) & 0xFFFFFF)
        << "the band misses its start at " << start.x() << "," << start.y();
    w.Send(QEvent::MouseMove, c.press, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, c.press, Qt::NoButton);
    EXPECT_TRUE(w.Live().empty()) << "a shape is made";
    int left = 0;
    for (int y = 0; y < before.height(); ++y) left += DifferingInRow(before, w.Buffer(), y, 0, before.width() - 1);
    EXPECT_EQ(left, 0) << left << " pixels of the band are left in the view";
  }
}

// A filled ellipse's start dragged round its outline with the node tool:
// the band of the pie it makes is the pie's outline, one pixel wide, not a
// pie laid over the drawing, and nothing of the outline beyond the pie.
// Dropped, nothing of the band is left.
TEST(RubberBands, AFilledEllipsesStartDraggedShowsThePiesOutline) {
  SetStringLanguage("fr");
  BandWindow w("ellipse_start_dragged");
  SwitchFillOn(w.frame);
  const QPoint topLeft(201, 151), bottomRight(352, 252);
  w.Take(kEllipse);
  w.Send(QEvent::MouseButtonPress, topLeft, Qt::LeftButton);
  w.Send(QEvent::MouseMove, bottomRight, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, bottomRight, Qt::NoButton);
  ASSERT_EQ(w.Live().size(), 1u);
  auto* ellipse = dynamic_cast<EEllipse*>(w.Live()[0]);
  ASSERT_NE(ellipse, nullptr);
  ASSERT_TRUE(ellipse->IsFilled()) << "the ellipse is not filled";
  w.Take(kPointEditing);
  w.view->RedrawAll();
  const QImage before = w.Buffer();
  w.Send(QEvent::MouseButtonPress, w.Dev(ellipse->m_startPoint), Qt::LeftButton);
  // Rows a quarter of the way in from the top and the bottom: the pie's
  // outline crosses each it reaches at two places, its arc or its sides,
  // perhaps once more; it runs from its start, under the handle, round to
  // its end at the middle of the right side, so the pie of the last step
  // lies below the middle and reaches no row above it.
  struct Step {
    QPoint pointer;
    std::vector<int> crossed, clear;
  };
  for (const Step& step : {Step{{300, 140}, {176, 227}, {}}, Step{{215, 165}, {176, 227}, {}},
                           Step{{230, 265}, {227}, {176}}}) {
    const QPoint p = step.pointer;
    SCOPED_TRACE(std::to_string(p.x()) + "," + std::to_string(p.y()));
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const QImage now = w.Buffer();
    for (const int y : step.crossed) {
      const int across = DifferingInRow(before, now, y, topLeft.x() - 5, bottomRight.x() + 5);
      EXPECT_GE(across, 2) << "row " << y;
      EXPECT_LE(across, 9) << "row " << y << ": " << across << " pixels changed";
    }
    for (const int y : step.clear)
      EXPECT_EQ(DifferingInRow(before, now, y, topLeft.x() - 5, bottomRight.x() + 5), 0)
          << "row " << y << ": the band shows outline beyond the pie";
  }
  w.Send(QEvent::MouseButtonRelease, QPoint(230, 265), Qt::NoButton);
  EXPECT_FALSE(ellipse->IsWhole()) << "the ellipse is no pie";
  w.ExpectNothingLeft("start dropped");
}

// An ellipse's start dragged with the node tool all round its outline, a
// few degrees a step, the pointer outside it and inside: at every step the
// band of the pie passes through the start under the handle (the band of
// the ellipse as it was before the press, rubbed out where nothing had
// drawn it, would be left under the pie's and would rub out the part the
// two share). Dropped, the start is where the band showed it and nothing of
// the band is left.
TEST(RubberBands, AnEllipsesStartDraggedRoundItsOutlineHasItsBandThroughTheStart) {
  SetStringLanguage("fr");
  struct Case {
    const char* name;
    bool filled;
    double reach;  // the pointer's distance from the middle, in radii
  };
  for (const Case c : {Case{"outside", false, 1.3}, Case{"inside", false, 0.6}, Case{"filled", true, 1.3}}) {
    SCOPED_TRACE(c.name);
    BandWindow w((std::string("ellipse_start_round_") + c.name).c_str());
    if (c.filled) SwitchFillOn(w.frame);
    const QPoint topLeft(201, 151), bottomRight(352, 252);
    w.Take(kEllipse);
    w.Send(QEvent::MouseButtonPress, topLeft, Qt::LeftButton);
    w.Send(QEvent::MouseMove, bottomRight, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, bottomRight, Qt::NoButton);
    ASSERT_EQ(w.Live().size(), 1u);
    auto* ellipse = dynamic_cast<EEllipse*>(w.Live()[0]);
    ASSERT_NE(ellipse, nullptr);
    w.Take(kPointEditing);
    w.view->RedrawAll();
    const QImage before = w.Buffer();
    const QPointF middle = QPointF(topLeft + bottomRight) / 2;
    w.Send(QEvent::MouseButtonPress, w.Dev(ellipse->m_startPoint), Qt::LeftButton);
    QPoint p, shown;
    std::string missed;
    for (int degrees = 3; degrees < 360; degrees += 3) {
      const double a = degrees * std::numbers::pi / 180;
      p = QPoint(static_cast<int>(std::lround(middle.x() + c.reach * 76 * std::cos(a))),
                 static_cast<int>(std::lround(middle.y() - c.reach * 51 * std::sin(a))));
      w.Send(QEvent::MouseMove, p, Qt::LeftButton);
      shown = w.Dev(ellipse->m_startPoint);
      if ((w.Buffer().pixel(shown) & 0xFFFFFF) == (before.pixel(shown) & 0xFFFFFF))
        missed += " " + std::to_string(degrees);
    }
    EXPECT_TRUE(missed.empty()) << "the band misses its start with the pointer at (degrees)" << missed;
    w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
    EXPECT_FALSE(ellipse->IsWhole()) << "the ellipse is no pie";
    EXPECT_EQ(w.Dev(ellipse->m_startPoint), shown) << "the start is dropped elsewhere than the band showed";
    w.ExpectNothingLeft("start dropped");
  }
}

// The point editing tool's drags: an ellipse's start round its outline, the
// outline of an ellipse, of a circle or of a rectangle's side, a node of a
// path, the selected nodes, a node of the line a text is laid on, and the
// band that selects nodes. The drawing was just saved, with a step to redo.
// Escape before the release leaves the element as it was, the drawing
// unchanged, no step to undo, the step to redo still there, no node
// selected by the band and nothing of the drag in the view, then or as the
// pointer goes on. Released, the
// drag changes the element, one step to undo; the band selects the nodes
// inside it. A drag brought back to where it was pressed and released
// there changes nothing, as a click.
TEST(RubberBands, ThePointEditingToolsDragLeavesTheDrawingAsItWasOnEscape) {
  SetStringLanguage("fr");
  enum Kind { kStart, kEllipseOutline, kCircleOutline, kSide, kNode, kSelectedNodes, kTextLine, kBand };
  struct Case {
    const char* name;
    Kind kind;
    bool escape;
    bool back = false;  // released where it was pressed
  };
  const Case cases[] = {{"an ellipse's start escaped", kStart, true},
                        {"an ellipse's start released", kStart, false},
                        {"an ellipse's start released where it was pressed", kStart, false, true},
                        {"an ellipse's outline escaped", kEllipseOutline, true},
                        {"an ellipse's outline released", kEllipseOutline, false},
                        {"an ellipse's outline released where it was pressed", kEllipseOutline, false, true},
                        {"a circle's outline escaped", kCircleOutline, true},
                        {"a circle's outline released", kCircleOutline, false},
                        {"a circle's outline brought back to the press, escaped", kCircleOutline, true, true},
                        {"a circle's outline released where it was pressed", kCircleOutline, false, true},
                        {"a rectangle's side escaped", kSide, true},
                        {"a rectangle's side released", kSide, false},
                        {"a rectangle's side released where it was pressed", kSide, false, true},
                        {"a rectangle's corner escaped", kNode, true},
                        {"a rectangle's corner released", kNode, false},
                        {"a rectangle's corner released where it was pressed", kNode, false, true},
                        {"the selected corners escaped", kSelectedNodes, true},
                        {"the selected corners released", kSelectedNodes, false},
                        {"the selected corners released where they were pressed", kSelectedNodes, false, true},
                        {"the end of a text's line escaped", kTextLine, true},
                        {"the end of a text's line released", kTextLine, false},
                        {"the end of a text's line released where it was pressed", kTextLine, false, true},
                        {"the band escaped", kBand, true},
                        {"the band released", kBand, false}};
  // What a drag may change of the element.
  struct Shape {
    CRect box, text;
    CPoint start, end;
    std::vector<CPoint> points;
    bool operator==(const Shape&) const = default;
  };
  auto shapeOf = [](SElem* e) {
    Shape s{BandWindow::Box(e), {}, {}, {}, {}};
    if (auto* ellipse = dynamic_cast<EEllipse*>(e)) s.start = ellipse->m_startPoint, s.end = ellipse->m_endPoint;
    if (auto* circle = dynamic_cast<ECircle*>(e)) s.start = circle->m_startPoint, s.end = circle->m_endPoint;
    if (auto* path = dynamic_cast<EPath*>(e)) s.points = path->m_points;
    if (auto* compound = dynamic_cast<CSuperPath*>(e)) {
      if (compound->m_pathPart) s.points = compound->m_pathPart->m_points;
      if (compound->m_fittedText) s.text = BandWindow::Box(compound->m_fittedText);
    }
    return s;
  };
  auto selectedNodes = [](BandWindow& w) {
    std::size_t n = 0;
    for (EPath* p : w.LivePaths()) n += p->m_selPoints.size();
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandWindow w("node_drag_escape");
    const QPoint topLeft(201, 151), bottomRight(352, 252);
    QPoint from, step(-7, 6);
    switch (c.kind) {
      case kCircleOutline:
        w.Take(kCircle);
        w.Send(QEvent::MouseButtonPress, QPoint(280, 200), Qt::LeftButton);
        w.Send(QEvent::MouseMove, QPoint(340, 200), Qt::LeftButton);
        w.Send(QEvent::MouseButtonRelease, QPoint(340, 200), Qt::NoButton);
        from = QPoint(280, 260);  // its bottom
        break;
      case kTextLine: {
        w.TextOnALine(kDrawSegment);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_EQ(w.Live().size(), 1u);
        ASSERT_TRUE(w.Live()[0]->IsSuperPath());
        EPath* line = static_cast<CSuperPath*>(w.Live()[0])->m_pathPart;
        ASSERT_NE(line, nullptr);
        from = w.Dev(line->m_points.back());
        step = QPoint(-7, -9);
        w.Focus();
        break;
      }
      default:
        w.Take(c.kind == kStart || c.kind == kEllipseOutline ? kEllipse : kRectangle);
        w.Send(QEvent::MouseButtonPress, topLeft, Qt::LeftButton);
        w.Send(QEvent::MouseMove, bottomRight, Qt::LeftButton);
        w.Send(QEvent::MouseButtonRelease, bottomRight, Qt::NoButton);
        from = QPoint((topLeft.x() + bottomRight.x()) / 2, bottomRight.y());  // the middle of the bottom
        if (c.kind == kNode || c.kind == kSelectedNodes) from = bottomRight;
        if (c.kind == kBand) from = bottomRight + QPoint(13, 13), step = QPoint(-28, -23);
        break;
    }
    ASSERT_EQ(w.Live().size(), 1u);
    SElem* e = w.Live()[0];
    if (c.kind == kStart) {
      auto* ellipse = dynamic_cast<EEllipse*>(e);
      ASSERT_NE(ellipse, nullptr);
      from = w.Dev(ellipse->m_startPoint);
    }
    // A rectangle drawn aside and undone: a step to redo. Then saved.
    w.Take(kRectangle);
    w.Send(QEvent::MouseButtonPress, QPoint(420, 40), Qt::LeftButton);
    w.Send(QEvent::MouseMove, QPoint(470, 80), Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, QPoint(470, 80), Qt::NoButton);
    ASSERT_EQ(w.Live().size(), 2u);
    w.Choose(cmd::kEditUndo);
    ASSERT_EQ(w.Live().size(), 1u);
    SDoc* doc = w.doc;
    const int redo = doc->m_redoSteps;
    ASSERT_GT(redo, 0);
    const std::filesystem::path file = w.box.dir / "node_drag_escape.ovn";
    w.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
    ASSERT_TRUE(w.app.SaveDocument(w.child, false));
    ASSERT_FALSE(doc->IsModified());
    w.Take(kPointEditing);
    if (c.kind == kSelectedNodes) {
      // The band over the bottom side selects its two corners.
      const QPoint a = topLeft + QPoint(-12, 80), b = bottomRight + QPoint(12, 12);
      w.Send(QEvent::MouseButtonPress, a, Qt::LeftButton);
      w.Send(QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
      w.Send(QEvent::MouseMove, b, Qt::LeftButton);
      w.Send(QEvent::MouseButtonRelease, b, Qt::NoButton);
      ASSERT_GE(selectedNodes(w), 2u) << "the band does not select the bottom corners";
    }
    w.view->RedrawAll();
    const Shape was = shapeOf(e);
    const std::size_t selected = selectedNodes(w);
    const int steps = doc->m_undoStep;
    const QPoint to = c.back ? from : from + step * 7;
    w.Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i) w.Send(QEvent::MouseMove, from + step * i, Qt::LeftButton);
    if (c.escape) {
      w.Key(Qt::Key_Escape);
      w.ExpectNothingLeft("Escape");
    }
    w.Send(QEvent::MouseMove, to, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    ASSERT_EQ(w.Live().size(), 1u);
    ASSERT_EQ(w.Live()[0], e);
    if (!c.escape && !c.back && c.kind != kBand) {
      EXPECT_FALSE(shapeOf(e) == was) << "the drag left the element as it was";
      EXPECT_EQ(doc->m_undoStep, steps + 1) << "the drag is not one step to undo";
      EXPECT_TRUE(doc->IsModified()) << "the drawing is not marked changed";
    } else {
      EXPECT_TRUE(shapeOf(e) == was) << "the drag changed the element";
      EXPECT_EQ(doc->m_undoStep, steps) << "a step is left to undo";
      EXPECT_EQ(doc->m_redoSteps, redo) << "the step to redo is gone";
      EXPECT_FALSE(doc->IsModified()) << "the drawing is marked changed";
    }
    if (c.kind == kBand) {
      if (c.escape) {
        EXPECT_EQ(selectedNodes(w), selected) << "the band selected nodes";
      } else {
        EXPECT_GT(selectedNodes(w), selected) << "the band selected no node";
      }
    }
    w.ExpectNothingLeft(c.name);
    if (doc->m_redoSteps == redo) {
      // The step to redo is the rectangle drawn aside.
      w.Choose(cmd::kEditRedo);
      EXPECT_EQ(w.Live().size(), 2u) << "redo does not bring the rectangle back";
    }
  }
}

// What a drag under way, then a key, leave of the drawing.
struct KeyInDrag {
  std::vector<std::uint8_t> bytes;
  int undo = 0, redo = 0;
  bool modified = false;
};

enum DragKind { kDragNode, kDragSelectedNodes, kDragTextLine, kDragMove, kDragScale, kDragTurn, kDrawRect, kDrawEllipse };

// The drag played in a window of its own on a drawing just saved, with a
// step to redo and a copy of the drawing to paste; the key pressed in the
// middle of the drag (the pointer going on after it before the release),
// or just after the release. Then every step undone: the drawing as saved.
inline void PlayKeyInDrag(DragKind kind, Qt::Key key, Qt::KeyboardModifiers mods, bool midway, KeyInDrag& out) {
  BandWindow w("key_in_drag");
  const QPoint topLeft(201, 151), bottomRight(352, 252);
  if (kind == kDragTextLine) {
    w.TextOnALine(kDrawSegment);
    if (::testing::Test::HasFatalFailure()) return;
    w.Focus();
  } else {
    w.Take(kRectangle);
    w.Send(QEvent::MouseButtonPress, topLeft, Qt::LeftButton);
    w.Send(QEvent::MouseMove, bottomRight, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, bottomRight, Qt::NoButton);
  }
  ASSERT_EQ(w.Live().size(), 1u);
  SElem* e = w.Live()[0];
  // A copy to paste; a rectangle drawn aside and undone, a step to redo;
  // everything selected, and saved.
  w.Take(kSelectionTool);
  w.Choose(kSelectAll);
  w.Choose(cmd::kEditCopy);
  w.Take(kRectangle);
  w.Send(QEvent::MouseButtonPress, QPoint(420, 40), Qt::LeftButton);
  w.Send(QEvent::MouseMove, QPoint(470, 80), Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, QPoint(470, 80), Qt::NoButton);
  ASSERT_EQ(w.Live().size(), 2u);
  w.Choose(cmd::kEditUndo);
  ASSERT_EQ(w.Live().size(), 1u);
  SDoc* doc = w.doc;
  ASSERT_GT(doc->m_redoSteps, 0);
  w.Take(kSelectionTool);
  w.Choose(kSelectAll);
  const std::filesystem::path file = w.box.dir / "key_in_drag.ovn";
  w.app.SetFileNameProvider([file](bool) { return std::optional<std::filesystem::path>(file); });
  ASSERT_TRUE(w.app.SaveDocument(w.child, false));
  ASSERT_FALSE(doc->IsModified());
  w.Focus();
  QPoint from = (topLeft + bottomRight) / 2, step(-7, 6);
  switch (kind) {
    case kDragNode:
      w.Take(kPointEditing);
      from = bottomRight;
      break;
    case kDragSelectedNodes: {
      w.Take(kPointEditing);
      // The band over the bottom side selects its two corners. Its press
      // is a miss, the first since the tool was taken: a second would take
      // the selection away.
      const QPoint a = topLeft + QPoint(-12, 80), b = bottomRight + QPoint(12, 12);
      w.Send(QEvent::MouseButtonPress, a, Qt::LeftButton);
      w.Send(QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
      w.Send(QEvent::MouseMove, b, Qt::LeftButton);
      w.Send(QEvent::MouseButtonRelease, b, Qt::NoButton);
      std::size_t selected = 0;
      for (EPath* p : w.LivePaths()) selected += p->m_selPoints.size();
      ASSERT_GE(selected, 2u) << "the band does not select the bottom corners";
      from = bottomRight;
      break;
    }
    case kDragTextLine: {
      w.Take(kPointEditing);
      ASSERT_TRUE(e->IsSuperPath());
      EPath* line = static_cast<CSuperPath*>(e)->m_pathPart;
      ASSERT_NE(line, nullptr);
      from = w.Dev(line->m_points.back());
      step = QPoint(-7, -9);
      break;
    }
    case kDragMove:
    case kDragScale:
    case kDragTurn: {
      w.view->RedrawAll();
      const SSelTracker* t = w.view->View().GetTracker();
      ASSERT_NE(t, nullptr) << "the selection has no frame";
      const CRect r = kind == kDragScale  ? t->GetHandleRect(kHitBottomRight)
                      : kind == kDragTurn ? t->GetRotationHandleRect()
                                          : t->GetRect();
      ASSERT_FALSE(r.IsRectEmpty()) << "the frame has no such handle";
      from = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      if (kind == kDragTurn) step = QPoint(12, 9);
      break;
    }
    case kDrawRect:
    case kDrawEllipse:
      w.Take(kind == kDrawRect ? kRectangle : kEllipse);
      from = QPoint(80, 320);
      step = QPoint(9, 7);
      break;
  }
  const auto saved = w.Bytes();
  const int base = doc->m_undoStep;
  w.Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 3; ++i) w.Send(QEvent::MouseMove, from + step * i, Qt::LeftButton);
  if (midway) {
    w.Key(key, mods);
    for (int i = 4; i <= 6; ++i) w.Send(QEvent::MouseMove, from + step * i, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, from + step * 6, Qt::NoButton);
  } else {
    w.Send(QEvent::MouseButtonRelease, from + step * 3, Qt::NoButton);
    w.Key(key, mods);
  }
  w.ExpectNothingLeft(midway ? "the key in the drag" : "the key after the drag");
  out = {w.Bytes(), doc->m_undoStep, doc->m_redoSteps, doc->IsModified() != FALSE};
  w.Focus();
  for (int i = doc->m_undoStep; i > base; --i) w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(doc->m_undoStep, base) << "the steps are not undone";
  EXPECT_TRUE(w.Bytes() == saved) << "undone, the drawing is not as it was saved";
}

// A key that acts (an arrow, Delete, Undo, Redo, Cut, Paste) pressed while
// the button is still held: the drag ends there first, as its release
// would, then the key does what it does with the button up, and the rest
// of the drag moves nothing. The point editing tool dragging a
// rectangle's corner, the selected corners or the end of a text's line;
// the selection tool moving, scaling or turning the selection by its
// frame; the rectangle and the ellipse tools drawing. Played against the
// same drag released, then the same key: the same drawing, the same steps
// to undo and to redo, marked changed alike, nothing left in the view; all
// undone, the drawing as it was saved.
TEST(RubberBands, AKeyInTheMiddleOfADragActsAsJustAfterItsRelease) {
  SetStringLanguage("fr");
  struct Drag {
    const char* name;
    DragKind kind;
  };
  const Drag drags[] = {{"a rectangle's corner", kDragNode},
                        {"the selected corners", kDragSelectedNodes},
                        {"the end of a text's line", kDragTextLine},
                        {"the selection moved", kDragMove},
                        {"the selection scaled", kDragScale},
                        {"the selection turned", kDragTurn},
                        {"a rectangle drawn", kDrawRect},
                        {"an ellipse drawn", kDrawEllipse}};
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  const Key keys[] = {{"Left", Qt::Key_Left, Qt::NoModifier},        {"Delete", Qt::Key_Delete, Qt::NoModifier},
                      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},    {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
                      {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier}};
  for (const Drag& d : drags)
    for (const Key& k : keys) {
      SCOPED_TRACE(std::string(d.name) + ", " + k.name);
      KeyInDrag midway, after;
      PlayKeyInDrag(d.kind, k.key, k.mods, false, after);
      if (::testing::Test::HasFatalFailure()) return;
      PlayKeyInDrag(d.kind, k.key, k.mods, true, midway);
      if (::testing::Test::HasFatalFailure()) return;
      EXPECT_TRUE(midway.bytes == after.bytes) << "the drawing differs";
      EXPECT_EQ(midway.undo, after.undo) << "steps to undo";
      EXPECT_EQ(midway.redo, after.redo) << "steps to redo";
      EXPECT_EQ(midway.modified, after.modified) << "marked changed";
    }
}

// A segment drawn, then the freehand tool that continues the selected path
// pressed away from its end and dragged: the press joins the end to the
// pointer with a line in the path's pen, the drag traces. Released, the
// trace is the path's; Escape before the release takes the line and the
// trace back, the path as it was. Either way, as far in as the view goes
// too, where the pen is wide, nothing drawn on the way is left in the view.
TEST(RubberBands, TheFreehandFromAPathLeavesNothingBehindOnReleaseOrEscape) {
  SetStringLanguage("fr");
  constexpr CommandId kFreehandFromPath = 33073;
  struct Case {
    const char* name;
    bool zoomed, escape;
  };
  const Case cases[] = {{"released", false, false},
                        {"escaped", false, true},
                        {"released zoomed in", true, false},
                        {"escaped zoomed in", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandWindow w("freehand_from_path");
    w.frame->resize(1280, 800);
    QApplication::processEvents();
    if (c.zoomed) w.ZoomInFully();
    w.Take(kDrawSegment);
    const QPoint a(200, 300), b(400, 300);
    w.Send(QEvent::MouseButtonPress, a, Qt::LeftButton);
    w.Send(QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
    w.Send(QEvent::MouseMove, b, Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    ASSERT_EQ(w.LivePaths().size(), 1u);
    EPath* path = w.LivePaths().front();
    const std::vector<CPoint> points = path->m_points;
    const std::vector<int> kinds = path->m_kinds;
    SDoc* doc = w.doc;
    const int steps = doc->m_undoStep;
    w.Take(kFreehandFromPath);
    const QPoint p(500, 150);
    w.Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) w.Send(QEvent::MouseMove, p + QPoint(10 * i, 5 * i), Qt::LeftButton);
    if (c.escape) w.Key(Qt::Key_Escape);
    w.Send(QEvent::MouseButtonRelease, p + QPoint(100, 50), Qt::NoButton);
    ASSERT_EQ(w.LivePaths().size(), 1u);
    if (c.escape) {
      EXPECT_EQ(path->m_points, points) << "the path keeps the line and the trace";
      EXPECT_EQ(path->m_kinds, kinds);
      EXPECT_EQ(doc->m_undoStep, steps) << "a step is left to undo";
    } else {
      EXPECT_GT(path->m_kinds.size(), kinds.size()) << "the trace is not the path's";
    }
    w.ExpectNothingLeft(c.name);
  }
}

// The closed freehand tool dragged: Escape before the release takes the
// trace back, nothing is made, no step is left to undo and nothing drawn on
// the way stays in the view, as far in as the view goes too, where the pen
// is wide; released, the trace is a closed path.
TEST(RubberBands, TheClosedFreehandLeavesNothingBehindOnEscape) {
  SetStringLanguage("fr");
  constexpr CommandId kFreehandClosed = 33072;
  struct Case {
    const char* name;
    bool zoomed, escape;
  };
  const Case cases[] = {{"escaped", false, true}, {"escaped zoomed in", true, true}, {"released", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BandWindow w("freehand_closed");
    w.frame->resize(1280, 800);
    QApplication::processEvents();
    if (c.zoomed) w.ZoomInFully();
    SDoc* doc = w.doc;
    const int steps = doc->m_undoStep;
    w.Take(kFreehandClosed);
    const QPoint p(300, 150);
    w.Send(QEvent::MouseButtonPress, p, Qt::LeftButton);
    for (int i = 1; i <= 12; ++i) w.Send(QEvent::MouseMove, p + QPoint(12 * i, 4 * i * (i % 3)), Qt::LeftButton);
    ASSERT_TRUE(w.Live().empty()) << "the trace is made before the release";
    if (c.escape) w.Key(Qt::Key_Escape);
    w.Send(QEvent::MouseMove, p + QPoint(150, 30), Qt::LeftButton);
    w.Send(QEvent::MouseButtonRelease, p + QPoint(150, 30), Qt::NoButton);
    if (c.escape) {
      EXPECT_TRUE(w.Live().empty()) << "the trace is made";
      EXPECT_EQ(doc->m_undoStep, steps) << "a step is left to undo";
    } else {
      ASSERT_EQ(w.LivePaths().size(), 1u) << "the trace is not made";
      EXPECT_EQ(w.LivePaths().front()->m_points.front(), w.LivePaths().front()->m_points.back()) << "not closed";
    }
    w.ExpectNothingLeft(c.name);
  }
}

// The gradient tool's rectangle, dragged over empty paper: dashed, its
// first dash along the bottom side from the pointer's corner, where the
// dotted rectangles of the selection only have dots. Released, the
// rectangle leaves the view as it was.
TEST(RubberBands, TheGradientToolsRectangleIsDashedFromThePointersCorner) {
  SetStringLanguage("fr");
  BandWindow w("dashed_gradient");
  // The tool opens the gradient's editor first: cancelled, the tool stays.
  WhenModal<CColor>([](CColor* d) { d->reject(); });
  w.Choose(kGradientTool);
  ASSERT_EQ(GetCurrentToolId(), kToolColGradient);
  const QImage before = w.Buffer();
  const QPoint press(100, 100);
  w.Send(QEvent::MouseButtonPress, press, Qt::LeftButton);
  QPoint p;
  for (int i = 0; i < 7; ++i) {
    p = QPoint(250 + 3 * i, 200 + 4 * i);
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const std::vector<int> gaps = GapsBehind(before, w.Buffer(), p, QPoint(press.x(), p.y()), 1, 16);
    EXPECT_TRUE(gaps.empty()) << "pointer at " << p.x() << "," << p.y() << ": nothing drawn at" << Listed(gaps)
                              << " pixels back from it";
  }
  w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  int left = 0;
  for (int y = 0; y < before.height(); ++y) left += DifferingInRow(before, w.Buffer(), y, 0, before.width() - 1);
  EXPECT_EQ(left, 0) << left << " pixels of the rectangle are left in the view";
  w.Take(kSelectionTool);
}

// A dashed rectangle's top side dragged down with the node tool: the two
// sides that meet it follow its ends, and each starts its dashes at the end
// that moves with the pointer, past the node's mark, not at the corner that
// stays. Dropped, the band leaves nothing behind.
TEST(RubberBands, ADashedPathsDraggedSegmentsNeighboursStartTheirDashesAtItsEnds) {
  SetStringLanguage("fr");
  BandWindow w("dashed_segment_drag");
  const QPoint topLeft(150, 150), bottomRight(350, 300);
  ASSERT_NE(w.DrawRectangle(topLeft, bottomRight), nullptr);
  w.KissCutAll();
  ASSERT_EQ(w.LivePaths().size(), 1u);
  EPath* path = w.LivePaths().front();
  ASSERT_EQ(path->GetPenStyle(), kKissCut) << "not a kiss-cut line";
  w.Take(kPointEditing);
  w.view->RedrawAll();
  const QImage before = w.Buffer();
  const QPoint grip((topLeft.x() + bottomRight.x()) / 2, topLeft.y());
  w.Send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  QPoint p;
  for (int i = 1; i <= 7; ++i) {
    p = grip + QPoint(3 * (i - 1), 20 + 10 * i);
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const QPoint d = p - grip;
    const QImage now = w.Buffer();
    for (const auto& [corner, stays] : {std::pair{topLeft, QPoint(topLeft.x(), bottomRight.y())},
                                        std::pair{QPoint(bottomRight.x(), topLeft.y()), bottomRight}}) {
      const std::vector<int> gaps = GapsBehind(before, now, corner + d, stays, 6, 16);
      EXPECT_TRUE(gaps.empty()) << "corner at " << (corner + d).x() << "," << (corner + d).y() << ": nothing drawn at"
                                << Listed(gaps) << " pixels from it";
    }
  }
  w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  // The top side's corners where the drop put them, to a pixel.
  for (const QPoint corner : {topLeft, QPoint(bottomRight.x(), topLeft.y())}) {
    const QPoint want = corner + (p - grip);
    EXPECT_TRUE(std::any_of(path->m_points.begin(), path->m_points.end(),
                            [&](CPoint q) { return (w.Dev(q) - want).manhattanLength() <= 1; }))
        << "no corner at " << want.x() << "," << want.y();
  }
  w.ExpectNothingLeft("segment dropped");
}

// A text laid on a kiss-cut line (Texte > Écrire sur un chemin): the node
// tool drags the line's end node; the line from its start to the pointer
// has its first dash under the pointer, past the node's mark. Dropped, the
// text is laid out again and the band leaves nothing behind.
TEST(RubberBands, TheDashedLineATextIsLaidOnHasItsFirstDashAtTheDraggedNode) {
  SetStringLanguage("fr");
  BandWindow w("dashed_text_on_path");
  ASSERT_NO_FATAL_FAILURE(w.TextOnALine(kKissCutLine));
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live()[0]->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(w.Live()[0]);
  EPath* line = compound->m_pathPart;
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->GetPenStyle(), kKissCut) << "the text's line is no kiss-cut line";
  w.Focus();
  w.Take(kPointEditing);
  w.view->RedrawAll();
  const QImage before = w.Buffer();
  const QPoint node = w.Dev(line->m_points.back()), stays = w.Dev(line->m_points.front());
  w.Send(QEvent::MouseButtonPress, node, Qt::LeftButton);
  QPoint p;
  for (int i = 1; i <= 7; ++i) {
    p = node + QPoint(3 * (i - 1), -(20 + 10 * i));
    w.Send(QEvent::MouseMove, p, Qt::LeftButton);
    const std::vector<int> gaps = GapsBehind(before, w.Buffer(), p, stays, 6, 16);
    EXPECT_TRUE(gaps.empty()) << "pointer at " << p.x() << "," << p.y() << ": nothing drawn at" << Listed(gaps)
                              << " pixels back from it";
  }
  w.Send(QEvent::MouseButtonRelease, p, Qt::NoButton);
  EXPECT_EQ(line->m_points.back(), w.view->View().DevToDoc(p.x(), p.y()));
  w.ExpectNothingLeft("node dropped");
}

}  // namespace rubber_bands
