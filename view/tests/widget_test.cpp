// The real widget under the offscreen platform, driven by synthetic events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <random>

#include "color/pen_defaults.h"
#include "view/tests/view_test_support.h"
#include "view/view_widget.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "view_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

class WidgetDriver {
 public:
  explicit WidgetDriver(SDoc* doc) : widget(doc, nullptr, false) {
    App();
    widget.resize(800, 600);
    widget.show();
    QApplication::processEvents();
  }
  SView& view() { return widget.View(); }

  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent ev(type, QPointF(p), QPointF(widget.mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(&widget, &ev);
  }
  void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
  }
  void Move(QPoint p, bool held = true) {
    Send(QEvent::MouseMove, p, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton);
  }
  void Release(QPoint p) { Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
  void Drag(QPoint a, QPoint b) {
    Press(a);
    for (int i = 1; i <= 5; ++i) Move(a + (b - a) * i / 5);
    Release(b);
  }
  void Click(QPoint p) {
    Press(p);
    Release(p);
  }
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&widget, &release);
  }
  QPoint Dev(int x, int y) {
    const CPoint d = view().DocToDev(x, y);
    return QPoint(d.x, d.y);
  }
  // True when a dark pixel lies within 2 pixels of p in the back buffer.
  bool DarkNear(QPoint p) {
    const QImage& img = widget.BackBuffer();
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        if (!img.rect().contains(q)) continue;
        if (qGray(img.pixel(q)) < 180) return true;
      }
    return false;
  }

  SViewWidget widget;
};

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    EnsureToolsRegistered();
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    CurrentPen.lopnColor = RGB(0, 0, 0);
    CurrentPen.lopnStyle = PS_SOLID;
    CurrentPen.lopnWidth.x = 0;
    CurrentBrush.lbStyle = BS_NULL;
    g_shiftDown = g_ctrlDown = false;
  }
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
};

TEST_F(WidgetTest, DrawSelectMoveNudgeDeleteAndUndo) {
  SDoc doc;
  WidgetDriver d(&doc);
  SView& v = d.view();
  ASSERT_GT(v.m_sx, 0.6);  // the first size zoomed to the page

  // A polyline of three segments with the segment-continuation tool.
  SetCurrentTool(&v, nullptr, kToolSegFrom, TRUE);
  const QPoint a = d.Dev(10000, 60000), b = d.Dev(30000, 60000), c = d.Dev(30000, 40000), e = d.Dev(50000, 40000);
  d.Drag(a, b);
  ASSERT_EQ(LiveCount(doc), 1);
  const int afterFirst = doc.m_undoStep;
  d.Drag(b, c);
  d.Drag(c, e);
  ASSERT_EQ(LiveCount(doc), 1);
  auto* poly = dynamic_cast<EPath*>(LiveElements(doc)[0]);
  ASSERT_NE(poly, nullptr);
  EXPECT_EQ(poly->m_kinds.size(), 4u);
  EXPECT_EQ(doc.m_undoStep, afterFirst + 2);  // one step per continued segment

  // An arc: a click, then a press-drag-release.
  SetCurrentTool(&v, nullptr, kToolArc, TRUE);
  const int beforeArc = doc.m_undoStep;
  const QPoint arcStart = d.Dev(60000, 20000), arcMid = d.Dev(70000, 30000), arcEnd = d.Dev(80000, 20000);
  d.Click(arcStart);
  d.Drag(arcMid, arcEnd);
  ASSERT_EQ(LiveCount(doc), 2);
  auto* arc = dynamic_cast<EPath*>(LiveElements(doc)[1]);
  ASSERT_NE(arc, nullptr);
  ASSERT_EQ(arc->m_kinds.size(), 2u);
  EXPECT_EQ(arc->m_kinds[1], kNodeArc);
  EXPECT_EQ(doc.m_undoStep, beforeArc + 1);

  // The back buffer shows both.
  const QPoint onPoly = d.Dev(20000, 60000);
  EXPECT_TRUE(d.DarkNear(onPoly));
  EXPECT_TRUE(d.DarkNear(d.Dev(70000, 30000)));

  // Select the polyline by a click on it.
  SetCurrentTool(&v, nullptr, kToolSel, TRUE);
  d.Click(onPoly);
  EXPECT_TRUE(poly->IsSelected());
  EXPECT_FALSE(arc->IsSelected());
  ASSERT_NE(v.GetTracker(), nullptr);

  // Select the arc by a rubber band around it only.
  d.Drag(d.Dev(55000, 35000), d.Dev(85000, 15000));
  EXPECT_FALSE(poly->IsSelected());
  EXPECT_TRUE(arc->IsSelected());

  // Back to the polyline, then move it with the tracker.
  d.Click(onPoly);
  ASSERT_TRUE(poly->IsSelected());
  CRect before;
  poly->GetBounds(&before, FALSE);
  const CRect tr = v.GetTracker()->GetRect();
  const QPoint grab((tr.left + tr.right) / 2, (tr.top + tr.bottom) / 2);
  d.Drag(grab, grab + QPoint(40, 30));
  CRect moved;
  poly->GetBounds(&moved, FALSE);
  EXPECT_NEAR(moved.left - before.left, 40 * v.m_sx, v.m_sx);
  EXPECT_NEAR(moved.top - before.top, -30 * v.m_sy, v.m_sy);
  EXPECT_EQ(doc.m_undoLabels.back(), 2435u);

  // Nudge one pixel right with the arrow key.
  d.Key(Qt::Key_Right);
  CRect nudged;
  poly->GetBounds(&nudged, FALSE);
  EXPECT_EQ(nudged.left - moved.left, std::abs(v.DevToDocX(1) - v.DevToDocX(0)));
  EXPECT_EQ(nudged.top, moved.top);

  // Delete: the pixels go; undo brings them back.
  const QPoint shown = d.Dev((nudged.left + nudged.right) / 2, nudged.bottom);
  ASSERT_TRUE(d.DarkNear(shown));
  d.Key(Qt::Key_Delete);
  EXPECT_EQ(LiveCount(doc), 1);
  EXPECT_FALSE(d.DarkNear(shown));
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(LiveCount(doc), 2);
  EXPECT_TRUE(d.DarkNear(shown));
}

TEST_F(WidgetTest, RubberBandFeedbackLeavesNoTrace) {
  SDoc doc;
  WidgetDriver d(&doc);
  const QImage before = d.widget.BackBuffer().copy();
  d.Press(QPoint(100, 100));
  d.Move(QPoint(300, 250));
  d.Move(QPoint(350, 300));
  EXPECT_NE(d.widget.BackBuffer(), before);  // the band is shown
  d.Move(QPoint(100, 100));
  d.Release(QPoint(100, 100));
  EXPECT_EQ(d.widget.BackBuffer(), before);
}

// Renders a document of several paths at page zoom with the grid and the
// page frame and compares it with the reference picture.
TEST_F(WidgetTest, PageZoomMatchesTheReferencePicture) {
  SDoc doc;
  doc.AddElement(MakeSquare(10000, 10000, 30000), false);
  doc.AddElement(MakePolyline({CPoint(50000, 10000), CPoint(100000, 70000), CPoint(60000, 75000)}), false);
  EPath* arc = MakePolyline({CPoint(15000, 60000)});
  arc->AppendArc(30000, 80000, 45000, 60000);
  arc->RecalcBounds(1);
  doc.AddElement(arc, false);
  EPath* thick = MakeSquare(70000, 15000, 20000);
  thick->SetPenWidth(400, 0);
  thick->SetPenColor(RGB(200, 0, 0), 0);
  doc.AddElement(thick, false);
  const int savedUnit = g_displayUnit;
  g_displayUnit = 1;
  GetViewSettings().gridStep = 1.0;

  WidgetDriver d(&doc);
  d.view().m_showGrid = 1;
  d.view().m_showPage = 1;
  d.view().OnZoomAllWithPage();
  d.widget.RedrawAll();
  const QImage shot = d.widget.BackBuffer().convertToFormat(QImage::Format_RGB32);
  g_displayUnit = savedUnit;

  const QString out = QString(PAVRINO_TEST_OUTPUT) + "/view";
  QDir().mkpath(out);
  ASSERT_TRUE(shot.save(out + "/page_zoom.png"));
  const QString refPath = QString(PAVRINO_TEST_DATA) + "/page_zoom.png";
  if (std::getenv("PAVRINO_UPDATE_REFERENCE")) {
    ASSERT_TRUE(shot.save(refPath));
    GTEST_SKIP() << "reference written";
  }
  QImage ref(refPath);
  ASSERT_FALSE(ref.isNull()) << "missing " << refPath.toStdString();
  ref = ref.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(ref.size(), shot.size());
  long differing = 0;
  for (int y = 0; y < ref.height(); ++y)
    for (int x = 0; x < ref.width(); ++x) {
      const QRgb a = ref.pixel(x, y), b = shot.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > 48 || std::abs(qGreen(a) - qGreen(b)) > 48 ||
          std::abs(qBlue(a) - qBlue(b)) > 48)
        ++differing;
    }
  EXPECT_LT(differing, ref.width() * ref.height() / 200) << "pixels differing: " << differing;
}

}  // namespace

namespace {

TEST_F(WidgetTest, GuidesOfTheFrameAreDrawnAndDraggedBeforeTheTool) {
  SDoc doc;
  WidgetDriver d(&doc);
  std::vector<ViewGuide> guides{{true, 30000, RGB(0, 0, 255)}};
  ViewFrameHooks hooks;
  hooks.guides = [&] { return guides; };
  hooks.hitTestGuides = [&](int x, int, double sx, double) {
    return std::make_pair(std::abs(x - guides[0].position) <= sx * 2.5 ? 0 : -1, -1);
  };
  hooks.setGuidePositions = [&](int v, int, int x, int) {
    if (v == 0) guides[0].position = x;
  };
  d.widget.SetFrameHooks(hooks);
  d.widget.RedrawAll();
  const int gx = d.Dev(30000, 0).x();
  const int y = 300;
  bool found = false;
  for (int yy = 290; yy < 310 && !found; ++yy) {
    const QRgb c = d.widget.BackBuffer().pixel(gx, yy);
    found = qBlue(c) > 150 && qRed(c) < 120;
  }
  EXPECT_TRUE(found);  // dotted: one of a few pixels is blue
  d.Press(QPoint(gx, y));
  EXPECT_EQ(d.widget.LastCursor(), ViewCursor::SizeWE);
  d.Move(QPoint(gx + 100, y));
  d.Release(QPoint(gx + 100, y));
  EXPECT_EQ(guides[0].position, d.view().DevToDocX(gx + 100));
  EXPECT_EQ(LiveCount(doc), 0);
}

}  // namespace

namespace {

// A filled square with a thick pen and a thin polyline, the square selected.
EPath* AddEditScene(SDoc& doc) {
  EPath* square = MakeSquare(20000, 20000, 20000);
  square->SetPenWidth(300, 0);
  square->SetPenColor(RGB(0, 0, 160), 0);
  square->m_brush.lbStyle = BS_SOLID;
  square->m_brush.lbColor = RGB(230, 120, 20);
  square->RecalcBounds(1);
  doc.AddElement(square, false);
  doc.AddElement(MakePolyline({CPoint(5000, 60000), CPoint(60000, 65000), CPoint(90000, 20000)}), false);
  square->Select(TRUE);
  doc.AddSelectionKind(square);
  return square;
}

int Differing(const QImage& a, const QImage& b) {
  int off = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 12)
        ++off;
    }
  return off;
}

}  // namespace

// A repaint at the same zoom after any change that moves a point shows the
// changed drawing: the very picture of a repaint with nothing kept.
TEST_F(WidgetTest, RepaintAfterAnEditShowsTheEditedDrawing) {
  using Step = std::function<void(SDoc&, SView&, EPath*)>;
  const Step none = [](SDoc&, SView&, EPath*) {};
  struct Case {
    const char* name;
    Step prepare, edit;
  } cases[] = {
      {"node dragged", none,
       [](SDoc&, SView&, EPath* p) {
         p->m_points[2].x += 6000;
         p->RecalcBounds(1);
       }},
      {"moved", none, [](SDoc& d, SView&, EPath*) { d.MoveSelection(0, 0, 7000, -4000, true); }},
      {"rotated", none, [](SDoc& d, SView&, EPath*) { d.RotateSelection(30000, 30000, 30.0, 1); }},
      {"undone", [](SDoc& d, SView&, EPath*) { d.MoveSelection(0, 0, 7000, 0, true); },
       [](SDoc& d, SView& v, EPath*) { d.Undo(&v); }},
      {"redone",
       [](SDoc& d, SView& v, EPath*) {
         d.MoveSelection(0, 0, 7000, 0, true);
         d.Undo(&v);
       },
       [](SDoc& d, SView& v, EPath*) { d.Redo(&v); }},
      {"zoomed", none, [](SDoc&, SView& v, EPath*) { v.OnZoomInStep(); }},
      {"page changed", [](SDoc&, SView& v, EPath*) { v.m_showPage = 1; },
       [](SDoc& d, SView& v, EPath*) {
         d.m_pageWidth += 60000;
         v.OnZoomAllWithPage();
       }},
  };
  for (const Case& c : cases) {
    SDoc doc;
    EPath* square = AddEditScene(doc);
    WidgetDriver d(&doc);
    c.prepare(doc, d.view(), square);
    d.widget.RedrawAll();
    d.widget.RedrawAll();  // the paths' coverage is now kept
    const QImage before = d.widget.BackBuffer().copy();
    c.edit(doc, d.view(), square);
    d.widget.RedrawAll();
    const QImage after = d.widget.BackBuffer().copy();
    EXPECT_FALSE(after == before) << c.name;
    SetDrawingCacheBudget(std::size_t(256) << 20);  // forgets what was kept
    d.widget.RedrawAll();
    EXPECT_TRUE(d.widget.BackBuffer() == after) << c.name;
  }
}

// A scroll by a line moves the pixels already drawn (a pixel painted over
// the picture moves with it) and draws the strip uncovered: the picture is
// that of a full repaint at the new place.
TEST_F(WidgetTest, ScrollingMovesThePictureAndDrawsTheUncoveredStrip) {
  struct Case {
    bool horizontal;
    int code;
    QPoint marker;  // where the pixel painted at (100, 100) goes
  } cases[] = {{true, SB_LINERIGHT, {50, 100}},
               {true, SB_LINELEFT, {150, 100}},
               {false, SB_LINEDOWN, {100, 50}},
               {false, SB_LINEUP, {100, 150}}};
  for (const Case& c : cases) {
    SDoc doc;
    AddEditScene(doc);
    doc.ClearSelection();  // no frame to build and redraw over the pixels moved
    WidgetDriver d(&doc);
    SView& v = d.view();
    SetMapping(v, 10.0, 0, 0, 800, 600);  // a line of 50 is 50 pixels
    d.widget.RedrawAll();
    {
      auto dc = v.CreateClientDC();
      dc->SetPixel(100, 100, RGB(255, 0, 255));
    }
    if (c.horizontal) v.ScrollH(c.code, 0);
    else v.ScrollV(c.code, 0);
    QImage scrolled = d.widget.BackBuffer().copy();
    EXPECT_EQ(scrolled.pixel(c.marker), qRgb(255, 0, 255)) << c.code;
    scrolled.setPixel(c.marker, d.widget.BackBuffer().pixel(c.marker.x() + 1, c.marker.y()));
    d.widget.RedrawAll();
    EXPECT_LE(Differing(scrolled, d.widget.BackBuffer()), 800 * 600 / 500) << c.code;
  }
}

// The step a drag to the view's edge scrolls by is ten pixels, whatever the
// zoom: at a zoom where ten pixels are no whole number of document units,
// the picture after the scroll is still that of a full repaint, the page's
// frame and its shadow at their places (they fall on every fraction of a
// pixel as the origin goes along).
TEST_F(WidgetTest, AnAutoScrollShowsThePictureOfAFullRepaintAtAnyZoom) {
  struct Case {
    double scale;  // document units per pixel
    int dx, dy;
  } cases[] = {{10.0, 10, 0},   {10.0, -10, 0},  {10.0, 0, 10},   {10.0, 0, -10},
               {39.37, 10, 0},  {39.37, -10, 0}, {39.37, 0, 10},  {39.37, 0, -10},
               {123.45, 10, 0}, {123.45, -10, 0}, {123.45, 0, 10}, {123.45, 0, -10},
               {7.3, 10, 0},    {7.3, 0, -10}};
  for (const Case& c : cases) {
    SDoc doc;
    AddEditScene(doc);
    WidgetDriver d(&doc);
    SView& v = d.view();
    int off = 0;
    // Origins a seventeenth of the scale apart, with the page's right and top
    // edges well inside the view.
    for (int i = 0; i < 17; ++i) {
      const int ox = doc.m_pageWidth - static_cast<int>(std::lround(600 * c.scale)) +
                     static_cast<int>(std::lround(i * c.scale / 17));
      const int oy = doc.m_pageHeight - static_cast<int>(std::lround(400 * c.scale)) +
                     static_cast<int>(std::lround(i * c.scale / 17));
      SetMapping(v, c.scale, ox, oy, 800, 600);
      d.widget.RedrawAll();
      QApplication::processEvents();
      for (int step = 0; step < 3; ++step) {
        v.AutoScroll(c.dx, c.dy);
        QApplication::processEvents();
      }
      const QImage scrolled = d.widget.BackBuffer().copy();
      d.widget.RedrawAll();
      off += Differing(scrolled, d.widget.BackBuffer()) > 0 ? 1 : 0;
    }
    EXPECT_EQ(off, 0) << "scale " << c.scale << " by " << c.dx << "," << c.dy
                      << ": origins whose scrolled picture is not that of a full repaint";
  }
}

namespace {

// The areas a command invalidates, however many, are drawn in one repaint
// once its event is over; and sooner when something draws on the picture
// first, so feedback drawn after a change lands on the changed drawing and
// stays there.
TEST_F(WidgetTest, ACommandRepaintsOnceAndFeedbackAfterItLandsOnTheNewPicture) {
  using Command = std::function<void(SDoc&, SView&)>;
  struct Case {
    const char* name;
    bool changes;  // the drawing looks different afterwards
    Command command;
  } cases[] = {
      {"moved", true, [](SDoc& d, SView& v) { d.MoveSelectionTo(&v, 30000, 35000, true); }},
      {"deleted", true, [](SDoc& d, SView& v) { d.DeleteSelection(&v); }},
      {"moved and undone", false,
       [](SDoc& d, SView& v) {
         d.MoveSelectionTo(&v, 30000, 35000, true);
         d.Undo(&v);
       }},
  };
  for (const Case& c : cases) {
    for (const bool feedback : {false, true}) {
      SDoc doc;
      AddEditScene(doc);
      WidgetDriver d(&doc);
      SView& v = d.view();
      d.widget.RedrawAll();
      QApplication::processEvents();
      const QImage before = d.widget.BackBuffer().copy();
      // A band of inverted pixels across the square, where the command
      // changes the picture.
      const QPoint a = d.Dev(15000, 45000), b = d.Dev(60000, 30000);
      const auto invert = [&] {
        auto dc = v.CreateClientDC();
        dc->PatBlt(a.x(), a.y(), b.x() - a.x(), b.y() - a.y(), DSTINVERT);
      };
      const int repaints = d.widget.RepaintCount();
      c.command(doc, v);
      if (feedback) invert();
      QApplication::processEvents();
      EXPECT_EQ(d.widget.RepaintCount() - repaints, 1) << c.name << " " << feedback;
      const QImage shown = d.widget.BackBuffer().copy();
      EXPECT_EQ(d.widget.RepaintCount() - repaints, 1) << c.name << " " << feedback;
      if (c.changes || feedback) { EXPECT_FALSE(shown == before) << c.name << " " << feedback; }
      // The same as the whole changed drawing drawn afresh, with the band
      // inverted over it.
      d.widget.RedrawAll();
      if (feedback) invert();
      EXPECT_EQ(Differing(shown, d.widget.BackBuffer()), 0) << c.name << " " << feedback;
    }
  }
}

}  // namespace

namespace {

// A scroll that comes while a change is still to be drawn takes the area to
// draw along with the pixels: the picture is that of the changed drawing
// drawn afresh at the new place.
TEST_F(WidgetTest, AScrollBeforeTheRepaintCarriesTheAreaStillToDraw) {
  struct Case {
    bool horizontal;
    int code;
  } cases[] = {{true, SB_LINERIGHT}, {true, SB_LINELEFT}, {false, SB_LINEDOWN}, {false, SB_LINEUP}};
  for (const Case& c : cases) {
    SDoc doc;
    AddEditScene(doc);
    WidgetDriver d(&doc);
    SView& v = d.view();
    SetMapping(v, 100.0, 0, 0, 800, 600);  // the square 200 pixels wide, well inside
    d.widget.RedrawAll();
    QApplication::processEvents();
    ASSERT_TRUE(d.DarkNear(d.Dev(20000, 30000))) << "the square's left side shows";
    const int repaints = d.widget.RepaintCount();
    doc.DeleteSelection(&v);  // the square's area is now to be drawn
    if (c.horizontal) v.ScrollH(c.code, 0);
    else v.ScrollV(c.code, 0);
    QApplication::processEvents();
    EXPECT_EQ(d.widget.RepaintCount() - repaints, 1) << c.code << ": the area and the strip together";
    const QImage scrolled = d.widget.BackBuffer().copy();
    EXPECT_FALSE(d.DarkNear(d.Dev(20000, 30000))) << c.code << ": the deleted square is gone";
    d.widget.RedrawAll();
    EXPECT_EQ(Differing(scrolled, d.widget.BackBuffer()), 0) << c.code;
  }
}

}  // namespace

namespace {

// A repaint that takes longer than its slice stops between strips of rows
// when the program is idle, lets the input waiting through and draws the
// rest at the next idle moment; the window shows the strips drawn so far,
// and the finished picture is that of a repaint in one go. Drawing on the
// picture meanwhile completes it first.
// Squares with pens, in many colours, over 60,000 units square.
void AddManySquares(SDoc& doc) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pos(0, 58000);
  for (int i = 0; i < 2000; ++i) {
    EPath* p = MakeSquare(pos(rng), pos(rng), 2500);
    p->SetPenWidth(150, 0);
    p->m_brush.lbStyle = BS_SOLID;
    p->m_brush.lbColor = RGB(40 + i % 200, 90, 200 - i % 150);
    p->RecalcBounds(1);
    doc.AddElement(p, false);
  }
}

TEST_F(WidgetTest, ALongRepaintStopsForInputAndFinishesWhenIdle) {
  struct Case {
    const char* name;
    int slice;       // ms
    bool stops;      // part of the picture is left for later
    bool feedback;   // something is drawn on the picture while it is unfinished
  } cases[] = {{"never stopped", -1, false, false},
               {"stopped after each strip", 0, true, false},
               {"stopped, then drawn on", 0, true, true}};
  for (const Case& c : cases) {
    SDoc doc;
    AddManySquares(doc);
    WidgetDriver d(&doc);
    SView& v = d.view();
    SetMapping(v, 100.0, 0, 0, 800, 600);
    d.widget.SetRepaintSlice(c.slice);
    d.widget.RedrawAll();  // the time a repaint takes is now known
    const QImage whole = d.widget.BackBuffer().copy();
    {
      // A picture unlike the drawing, then all of it to draw again.
      auto dc = v.CreateClientDC();
      CRect all(0, 0, 800, 600);
      dc->FillSolidRect(&all, RGB(255, 0, 255));
    }
    QApplication::processEvents();
    d.widget.Invalidate(nullptr, TRUE);
    // The idle repaint, and nothing after it.
    QCoreApplication::sendPostedEvents(&d.widget, QEvent::MetaCall);
    EXPECT_EQ(d.widget.RepaintPending(), c.stops) << c.name;
    if (c.stops) {
      const QImage shown = d.widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(shown.pixel(400, 5), whole.pixel(400, 5)) << c.name << ": the first strip is drawn";
      EXPECT_EQ(shown.pixel(400, 595), qRgb(255, 0, 255)) << c.name << ": the last one is not";
      // A pointer move waiting is handled before the rest is drawn.
      const QString before = d.widget.CoordinatesText();
      d.Move(QPoint(321, 123), false);
      EXPECT_NE(d.widget.CoordinatesText(), before) << c.name;
      EXPECT_TRUE(d.widget.RepaintPending()) << c.name;
    }
    const QRect band(100, 400, 300, 60);
    if (c.feedback) {
      auto dc = v.CreateClientDC();
      dc->PatBlt(band.x(), band.y(), band.width(), band.height(), DSTINVERT);
      EXPECT_FALSE(d.widget.RepaintPending()) << c.name << ": drawing completes the picture first";
    }
    for (int i = 0; i < 500 && d.widget.RepaintPending(); ++i) QApplication::processEvents();
    EXPECT_FALSE(d.widget.RepaintPending()) << c.name;
    QImage expected = whole;
    if (c.feedback) {
      for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) expected.setPixel(x, y, expected.pixel(x, y) ^ 0x00FFFFFFu);
    }
    EXPECT_TRUE(d.widget.BackBuffer() == expected) << c.name;
    EXPECT_TRUE(d.widget.grab().toImage().convertToFormat(QImage::Format_RGB32) == expected) << c.name;
  }
}

// After a zoom or a jump to another place, the first idle moment shows
// the old picture moved and scaled to the new mapping, with the first strip
// of the new one drawn over it; the window answers input before the rest
// is drawn, and the finished picture is that of a repaint in one go.
TEST_F(WidgetTest, AfterAZoomTheOldPictureScaledShowsUntilTheNewOneIsDrawn) {
  struct Case {
    const char* name;
    std::function<void(SView&)> change;
  } cases[] = {
      {"zoomed in twice", [](SView& v) { v.ZoomToRect(CRect(200, 150, 600, 450)); }},
      {"zoomed out", [](SView& v) { SetMapping(v, 150.0, -10000, -8000, 800, 600); }},
  };
  for (const Case& c : cases) {
    SDoc doc;
    AddManySquares(doc);
    WidgetDriver d(&doc);
    SView& v = d.view();
    SetMapping(v, 100.0, 0, 0, 800, 600);
    d.widget.SetRepaintSlice(0);  // stops after each strip
    d.widget.RedrawAll();
    d.widget.RedrawAll();  // the time a repaint takes is now known
    const QImage old = d.widget.BackBuffer().copy();
    // Where the new mapping puts each old pixel, the old picture scaled.
    double was[6];
    v.DocToDevAffine(was);
    c.change(v);
    v.InvalidateArea(nullptr, TRUE);
    double now[6];
    v.DocToDevAffine(now);
    const COLORREF bg = GetViewSettings().background;
    const QRgb background = qRgb(GetRValue(bg), GetGValue(bg), GetBValue(bg));
    QImage scaled(old.size(), QImage::Format_RGB32);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        const double dx = (x + 0.5 - now[4]) / now[0], dy = (y + 0.5 - now[5]) / now[3];
        const int ox = static_cast<int>(std::floor(was[0] * dx + was[4])),
                  oy = static_cast<int>(std::floor(was[3] * dy + was[5]));
        scaled.setPixel(x, y, old.rect().contains(ox, oy) ? old.pixel(ox, oy) : background);
      }
    QCoreApplication::sendPostedEvents(&d.widget, QEvent::MetaCall);
    ASSERT_TRUE(d.widget.RepaintPending()) << c.name << ": a strip, then a stop";
    const QImage shown = d.widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString before = d.widget.CoordinatesText();
    d.Move(QPoint(321, 123), false);
    EXPECT_NE(d.widget.CoordinatesText(), before) << c.name;
    EXPECT_TRUE(d.widget.RepaintPending()) << c.name;
    for (int i = 0; i < 500 && d.widget.RepaintPending(); ++i) QApplication::processEvents();
    ASSERT_FALSE(d.widget.RepaintPending()) << c.name;
    const QImage finished = d.widget.BackBuffer().copy();
    SetDrawingCacheBudget(std::size_t(256) << 20);  // forgets what was kept
    d.widget.RedrawAll();
    EXPECT_TRUE(d.widget.BackBuffer() == finished) << c.name;
    // The rows not yet drawn show the old picture scaled, not the old one
    // as it was nor the new one.
    const QRect rest(0, 300, 800, 300);
    int offScaled = 0, offOld = 0, offNew = 0;
    for (int y = rest.top(); y <= rest.bottom(); ++y)
      for (int x = rest.left(); x <= rest.right(); ++x) {
        offScaled += shown.pixel(x, y) != scaled.pixel(x, y);
        offOld += shown.pixel(x, y) != old.pixel(x, y);
        offNew += shown.pixel(x, y) != finished.pixel(x, y);
      }
    EXPECT_EQ(offScaled, 0) << c.name;
    EXPECT_GT(offOld, rest.width() * rest.height() / 10) << c.name;
    EXPECT_GT(offNew, 0) << c.name;
    // The first rows are the new picture's.
    EXPECT_TRUE(shown.copy(0, 0, 800, 32) == finished.copy(0, 0, 800, 32)) << c.name;
  }
}

}  // namespace
