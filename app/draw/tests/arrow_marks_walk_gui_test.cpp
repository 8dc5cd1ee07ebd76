// A sign maker's arrows and registration marks from the main window:
// "Dessiner > Flèches" drawn, reshaped by its handles and added by Enter;
// the registration-mark tool's key S and its shape dialog cancelled.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QtTest/QTest>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/cutting/cutting_commands.h"
#include "app/draw/effect_tool_commands.h"
#include "app/file/print_commands.h"
#include "app/file/registration_commands.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/file_dialog_answer.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "elements/shapes/registre.h"
#include "path/path.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "tools/effects/tool_arrow.h"
#include "tools/effects/tool_registre.h"
#include "view/view.h"

namespace arrow_marks_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kArrow = 33245;
constexpr CommandId kRegistrationMark = 33299;
constexpr unsigned kStrChooseMarkTitle = 2303;  // the shape dialog's caption

struct Walk : DrawingWindow {
  explicit Walk(const char* name) : DrawingWindow(name) {}
  ~Walk() {
    ArrowTool().m_pending = 0;
    SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE);
  }
  QPoint Pixel(CPoint p) {
    const CPoint d = view->View().DocToDev(p.x, p.y);
    return QPoint(d.x, d.y);
  }
  CPoint Doc(QPoint p) { return view->View().DevToDoc(p.x(), p.y()); }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  void Drag(QPoint from, QPoint to) {
    Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 3; ++k) Send(QEvent::MouseMove, from + (to - from) * k / 3, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  std::vector<EPath*> Paths() {
    std::vector<EPath*> out;
    for (SElem* e : Live())
      if (e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }
  std::vector<CRegistre*> Marks() {
    std::vector<CRegistre*> out;
    for (SElem* e : Live())
      if (e->IsRegistre()) out.push_back(static_cast<CRegistre*>(e));
    return out;
  }
};

}  // namespace

// The arrow dragged to the right, then reshaped by its handles with the
// mouse: the upper tail corner raised widens the shaft on both sides, the
// tip dragged up turns and stretches the arrow about its tail, the upper
// barb dragged out takes the lower one with it, mirrored. Enter adds the
// arrow as shown, and again a second identical one, one step each; Escape
// keeps the tool and adds nothing.
TEST(ArrowMarksWalk, TheArrowsHandlesReshapeItSymmetricallyAndEnterAddsItAsShown) {
  Walk w("arrow_walk");
  w.Choose(kArrow);
  ASSERT_EQ(GetCurrentToolId(), kToolArrow);
  SToolArrow& arrow = ArrowTool();
  w.Drag(QPoint(150, 300), QPoint(450, 300));
  auto vertex = [&](int k) { return arrow.GetVertex(k + 1); };
  // Mirrored across the axis from the tail centre to the tip.
  auto expectSymmetric = [&](const char* what) {
    const CPoint v0 = vertex(0), tip = vertex(4);
    const double ax = tip.x - v0.x, ay = tip.y - v0.y, len = std::hypot(ax, ay);
    ASSERT_GT(len, 0.0);
    for (auto [a, b] : {std::pair{1, 7}, {2, 6}, {3, 5}}) {
      const CPoint p = vertex(a), q = vertex(b);
      // Equal distances along the axis, opposite distances across it.
      const double alongP = ((p.x - v0.x) * ax + (p.y - v0.y) * ay) / len;
      const double alongQ = ((q.x - v0.x) * ax + (q.y - v0.y) * ay) / len;
      const double acrossP = ((p.x - v0.x) * ay - (p.y - v0.y) * ax) / len;
      const double acrossQ = ((q.x - v0.x) * ay - (q.y - v0.y) * ax) / len;
      // (A turn truncates every vertex to whole units.)
      EXPECT_NEAR(alongP, alongQ, 10.0) << what << " " << a << "/" << b;
      EXPECT_NEAR(acrossP, -acrossQ, 10.0) << what << " " << a << "/" << b;
    }
  };
  expectSymmetric("drawn");
  const CPoint tail = vertex(0), tip = vertex(4);
  const int halfShaft = vertex(1).y - tail.y;

  // The upper tail corner raised 20 pixels: the shaft is wider on both
  // sides, the tail and the tip stay.
  const QPoint corner = w.Pixel(vertex(1));
  w.Drag(corner, corner + QPoint(0, -20));
  const int raised = w.Doc(corner + QPoint(0, -20)).y - w.Doc(corner).y;
  ASSERT_GT(raised, 0);
  EXPECT_EQ(vertex(0), tail);
  EXPECT_EQ(vertex(4), tip);
  EXPECT_NEAR(vertex(1).y - tail.y, halfShaft + raised, 2);
  EXPECT_NEAR(tail.y - vertex(7).y, halfShaft + raised, 2);
  expectSymmetric("wider shaft");

  // The tip dragged 100 pixels up: it lies under the pointer, the tail
  // where it was, the arrow longer and turned.
  const QPoint tipAt = w.Pixel(tip);
  w.Drag(tipAt, tipAt + QPoint(0, -100));
  const CPoint newTip = w.Doc(tipAt + QPoint(0, -100));
  EXPECT_EQ(vertex(0), tail);
  EXPECT_NEAR(vertex(4).x, newTip.x, 3);
  EXPECT_NEAR(vertex(4).y, newTip.y, 3);
  expectSymmetric("turned");

  // The upper barb dragged out: it follows the pointer, the lower barb is
  // its mirror, the tip stays.
  const CPoint tipNow = vertex(4);
  const QPoint barb = w.Pixel(vertex(3));
  w.Drag(barb, barb + QPoint(-15, -15));
  const CPoint barbTo = w.Doc(barb + QPoint(-15, -15));
  EXPECT_EQ(vertex(3), barbTo);
  EXPECT_EQ(vertex(4), tipNow);
  expectSymmetric("wider head");

  // Enter: the arrow as shown, a closed path of nine nodes; again: a second.
  const int steps = w.doc->m_undoStep;
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Return);
  QTest::keyClick(w.view, Qt::Key_Return);
  auto paths = w.Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
  for (EPath* p : paths) {
    ASSERT_EQ(p->m_points.size(), 9u);
    EXPECT_TRUE(p->m_closed);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(p->m_points[static_cast<std::size_t>(k)], vertex(k)) << k;
    EXPECT_EQ(p->m_points[8], vertex(0));
  }
  QTest::keyClick(w.view, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolArrow);
  EXPECT_EQ(w.Paths().size(), 2u);
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
}

namespace {

// "Fichier > Découpe", the whole drawing cut to a file, the panel left:
// what was sent.
std::string CutToFile(Walk& w, const std::filesystem::path& file) {
  w.frame->Commands().UpdateAll();
  CommandEntry(w.frame, cmd::kCutPanel)->trigger();
  Flush();
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  if (!panel) {
    ADD_FAILURE() << "no cutting panel";
    return {};
  }
  if (!panel->toFile->isChecked())
    QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
  WhenModal<QFileDialog>([file](QFileDialog* fd) { AnswerFileDialog(fd, file); });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The HP-GL cutter is sent moves relative to the last point: the starts of
// the cuts ("PU" before a "PD") in absolute plotter units.
std::vector<QPoint> CutStarts(const std::string& hpgl) {
  const std::regex move(R"((PU|PD)(-?\d+),(-?\d+);)");
  std::vector<QPoint> out;
  QPoint at(0, 0);
  bool up = true;
  for (auto it = std::sregex_iterator(hpgl.begin(), hpgl.end(), move); it != std::sregex_iterator(); ++it) {
    const bool down = (*it)[1] == "PD";
    if (down && up) out.push_back(at);
    up = !down;
    at += QPoint(std::stoi((*it)[2].str()), std::stoi((*it)[3].str()));
  }
  return out;
}

// Document units (1/10000 inch) in the HP-GL cutter's units (40 a mm).
int PlotterUnits(int v) { return static_cast<int>(std::lround(v * 25.4 * 40 / 10000)); }

}  // namespace

// A square cut from the cutting panel: where it lies on the page; once
// "Fichier > Point de registre" has placed the cutter's marks, measured
// from the first mark's corner, the marks themselves not cut; a mark
// placed with the registration-mark tool is cut with the job, as drawn.
TEST(ArrowMarksWalk, TheFileMenusMarksGiveTheCutsOriginAndAToolsMarkIsCutWithTheJob) {
  struct PrinterGuard {
    std::function<CRect()> page = PrinterPageQuery();
    std::function<bool()> landscape = PrinterLandscapeQuery();
    ~PrinterGuard() {
      PrinterPageQuery() = page;
      PrinterLandscapeQuery() = landscape;
    }
  } guard;
  PrinterPageQuery() = [] { return CRect(0, 0, 85000, 110000); };
  PrinterLandscapeQuery() = [] { return false; };
  Walk w("marks_cut");
  InstallHpglCutter();
  w.doc->m_elements.push_back(::cutting::test::PenSquare(30000, 40000, 10000, RGB(0, 0, 0)));

  const auto plain = CutStarts(CutToFile(w, w.box.dir / "plain.cut"));
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0], QPoint(PlotterUnits(30000), PlotterUnits(40000)));

  w.Choose(cmd::kRegistrationMarks);
  CRegistre* first = nullptr;
  for (CRegistre* m : w.Marks())
    if (m->m_originFlag == 1) first = m;
  ASSERT_NE(first, nullptr);
  const CPoint origin(first->m_anchorX, first->m_anchorY);
  ASSERT_NE(origin, CPoint(0, 0));
  const auto marked = CutStarts(CutToFile(w, w.box.dir / "marked.cut"));
  ASSERT_EQ(marked.size(), 1u) << "the marks are printed, not cut";
  EXPECT_NEAR(marked[0].x(), PlotterUnits(30000 - origin.x), 1);
  EXPECT_NEAR(marked[0].y(), PlotterUnits(40000 - origin.y), 1);

  // A mark of the tool (a square with a circle) at the page's point
  // (60000, 50000): two more cuts, its square from one of its corners,
  // measured from the marks' origin.
  w.Choose(kRegistrationMark);
  const QPoint at = w.Pixel(CPoint(60000, 50000));
  w.Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  CRegistre* toolMark = nullptr;
  for (CRegistre* m : w.Marks())
    if (m->m_markKind == 0) toolMark = m;
  ASSERT_NE(toolMark, nullptr);
  CRect b;
  toolMark->GetBounds(&b, FALSE);
  b.NormalizeRect();
  const auto withTool = CutStarts(CutToFile(w, w.box.dir / "tool.cut"));
  ASSERT_EQ(withTool.size(), 3u);
  EXPECT_EQ(withTool[0], marked[0]);
  bool corner = false;
  for (const QPoint& p : withTool)
    for (int x : {b.left, b.right})
      for (int y : {b.top, b.bottom})
        corner = corner || (std::abs(p.x() - PlotterUnits(x - origin.x)) <= 2 &&
                            std::abs(p.y() - PlotterUnits(y - origin.y)) <= 2);
  EXPECT_TRUE(corner) << "the tool mark's square cut where it is drawn";
}

// The registration-mark tool: the square shown under the pointer follows it
// while the button is held, the mark is placed where it is let go; the key
// S frames the selection with five marks in one step; the right button's
// shape dialog, in French and in English, cancelled, keeps the shape and
// the profile.
TEST(ArrowMarksWalk, TheMarksSquareFollowsThePointerSFramesTheSelectionAndCancelKeepsTheShape) {
  Walk w("marks_walk");
  w.Choose(kRegistrationMark);
  ASSERT_EQ(GetCurrentToolId(), kToolRegistre);
  auto darkColumn = [&](int x, int top, int bottom) {
    const QImage& img = w.view->BackBuffer();
    int n = 0;
    for (int y = top; y <= bottom; ++y) n += qGray(img.pixel(x, y)) < 96 ? 1 : 0;
    return n;
  };
  // The square's left edge, half a mark left of its centre.
  const QPoint at(600, 150), to = at + QPoint(30, 10);
  const int half = w.Pixel(CPoint(2500, 0)).x() - w.Pixel(CPoint(0, 0)).x();
  ASSERT_GT(half, 10);
  QApplication::processEvents();
  // What the drawing shows there without the square (the page's edges).
  const int quietAt = darkColumn(at.x() - half, at.y() - half + 3, at.y() + half - 3);
  const int quietTo = darkColumn(to.x() - half, to.y() - half + 3, to.y() + half - 3);
  w.Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_GT(darkColumn(at.x() - half, at.y() - half + 3, at.y() + half - 3), quietAt + half) << "the square at the press";
  w.Send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(darkColumn(at.x() - half, at.y() - half + 3, at.y() + half - 3), quietAt) << "gone from the press";
  EXPECT_GT(darkColumn(to.x() - half, to.y() - half + 3, to.y() + half - 3), quietTo + half) << "under the pointer";
  const int steps = w.doc->m_undoStep;
  w.Send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  auto marks = w.Marks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  CRect b;
  marks[0]->GetBounds(&b, FALSE);
  b.NormalizeRect();
  const CPoint c = w.Doc(to);
  EXPECT_EQ(b, CRect(c.x - 2500, c.y - 2500, c.x + 2500, c.y + 2500));

  // S with the mark selected (the tool selects what it places): five marks
  // on its corners and centre, one step.
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_S);
  marks = w.Marks();
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_EQ(w.doc->m_undoStep, steps + 2);
  const std::vector<CPoint> corners = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom},
                                       {(b.left + b.right) / 2, (b.top + b.bottom) / 2}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    CRect m;
    marks[i + 1]->GetBounds(&m, FALSE);
    m.NormalizeRect();
    EXPECT_EQ(CPoint((m.left + m.right) / 2, (m.top + m.bottom) / 2), corners[i]) << i;
  }

  // The shape dialog cancelled, in both languages.
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    RegistreTool().SetMarkKind(2);
    WriteProfileInt("Cut", "Reg", 2);
    std::string title;
    bool second = false;
    WhenModal<CDlgRegistre>([&](CDlgRegistre* dlg) {
      title = dlg->windowTitle().toStdString();
      second = dlg->Shape(2)->isChecked();
      dlg->Shape(5)->click();
      dlg->reject();
    });
    w.Send(QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton, Qt::RightButton);
    w.Send(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title, AppText(kStrChooseMarkTitle));
    EXPECT_TRUE(second) << "the shape in use shown";
    EXPECT_EQ(RegistreTool().MarkKind(), 2);
    EXPECT_EQ(GetProfileInt("Cut", "Reg", 0), 2u);
  }
  EXPECT_EQ(w.Marks().size(), 6u);
}

}  // namespace arrow_marks_walk_gui_test
