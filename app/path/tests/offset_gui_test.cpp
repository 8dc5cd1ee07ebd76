// The weld, path operations, contour and resolution commands driven through
// the main window's own actions, the view's mouse input and the dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QStyleOptionSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/child_frame.h"
#include "app/path/contour_panel.h"
#include "app/shell/main_frame.h"
#include "app/path/offset_dialogs.h"
#include "offset/contour_doc.h"
#include "app/path/path_ops_dialog.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/effects/property_sheet.h"
#include "app/shell/sdoc_document.h"
#include "app/draw/shape_texts.h"
#include "app/text/text_commands.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "elements/display_settings.h"
#include "color/gradient.h"
#include "color/widgets/color_list_widgets.h"
#include "color/widgets/gradient_editor.h"
#include "document/doc.h"
#include "elements/services.h"
#include "elements/shapes/superpath.h"
#include "app/testing/drawing_window.h"
#include "app/testing/picture_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/picture.h"
#include "text/text_settings.h"
#include "tools/tool_color.h"
#include "view/view_widget.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

EPath* Box(int left, int bottom, int right, int top) {
  auto* p = new EPath();
  p->m_points = {{left, bottom}, {right, bottom}, {right, top}, {left, top}, {left, bottom}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

EPath* Square(int x, int y, int s) { return Box(x, y, x + s, y + s); }

// Distances shown and typed in centimetres for a scope, the program's unit
// put back after it (a failed check leaving the scope early too).
struct CentimetresForScope {
  CentimetresForScope() : unit(Prefs().displayUnit), shared(g_displayUnit) {
    Prefs().displayUnit = g_displayUnit = kUnitCm;
  }
  ~CentimetresForScope() {
    Prefs().displayUnit = unit;
    g_displayUnit = shared;
  }
  int unit, shared;
};

// A drawing window of the program with its document.
struct Drawing : PanelWindow {
  std::vector<SElem*> Live() {
    std::vector<SElem*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) out.push_back(e);
    return out;
  }
  // The client pixel of a document point in the drawing's view.
  QPoint Pixel(int x, int y) {
    const CPoint p = view->View().DocToDev(x, y);
    return QPoint(p.x, p.y);
  }
  // The shape added to the drawing, alone selected, and shadowed from the
  // Path menu through its window by 0.635 in the display unit, towards the
  // dialog's direction, outside or inside form.
  void ShadowAlone(EPath* shape, int direction, bool inside) {
    for (SElem* e : Live()) e->Select(0);
    shape->Select(1);
    doc->AddElement(shape, false);
    doc->RecomputeSelectionKinds(doc->m_elements);
    WhenModal<CShadowDlg>([&](CShadowDlg* dlg) {
      dlg->HorizontalEdit()->setText("0.635");
      dlg->VerticalEdit()->setText("0.635");
      dlg->InsideBox()->setChecked(inside);
      dlg->Directions()->button(direction)->click();
      dlg->accept();
    });
    Action(cmd::kShadowSelection)->trigger();
  }
  ~Drawing() {
    // Nothing to save: the window closes without asking.
    if (child) child->Document().SetModified(false);
    if (app.MainFrame()) app.MainFrame()->close();
  }
};

// The menu of the menu bar holding an action, with its title.
QString MenuTitleOf(QMenuBar* bar, QAction* action) {
  for (QAction* top : bar->actions()) {
    QMenu* m = top->menu();
    if (!m) continue;
    if (m->actions().contains(action)) return m->title();
    for (QAction* sub : m->actions())
      if (sub->menu() && sub->menu()->actions().contains(action)) return m->title() + ">" + sub->menu()->title();
  }
  return QString();
}

}  // namespace

TEST(OffsetCommands, WeldFromTheToolsMenuInOneUndoStep) {
  Sandbox box("weld");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  EPath* a = Square(10000, 10000, 20000);
  EPath* b = Square(20000, 20000, 20000);
  for (EPath* p : {a, b}) {
    p->Select(1);
    d.doc->AddElement(p, false);
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  QAction* weld = d.Action(cmd::kWeld);
  EXPECT_EQ(MenuTitleOf(d.app.MainFrame()->menuBar(), weld), "&Outils");
  d.app.MainFrame()->Commands().UpdateAll();
  ASSERT_TRUE(weld->isEnabled());
  weld->trigger();
  std::vector<SElem*> live = d.Live();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(a->m_erased && b->m_erased);
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Soudure\tCtrl+Z");
  // Edit > Undo brings both squares back.
  d.Action(cmd::kEditUndo)->trigger();
  EXPECT_EQ(d.Live().size(), 2u);
  EXPECT_FALSE(a->m_erased);

  // Welded again, saved and opened: one closed outline of eight corners
  // around both squares.
  for (SElem* e : d.Live()) e->Select(1);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  weld->trigger();
  ASSERT_EQ(d.Live().size(), 1u);
  d.SaveAndReopen(box.dir / "weld.ovn");
  const std::vector<SElem*> reopened = d.Live();
  ASSERT_EQ(reopened.size(), 1u);
  auto* welded = dynamic_cast<EPath*>(reopened[0]);
  ASSERT_NE(welded, nullptr);
  EXPECT_TRUE(welded->m_closed);
  std::vector<CPoint> corners = welded->m_points;
  if (corners.size() > 1 && corners.front() == corners.back()) corners.pop_back();
  std::sort(corners.begin(), corners.end(), [](CPoint p, CPoint q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  EXPECT_EQ(corners, (std::vector<CPoint>{{10000, 10000},
                                          {10000, 30000},
                                          {20000, 30000},
                                          {20000, 40000},
                                          {30000, 10000},
                                          {30000, 20000},
                                          {40000, 20000},
                                          {40000, 40000}}));
}

// A frame welded from four red bars is one outline with the opening as its
// hole, inserted where the first bar was: above the blue square drawn
// earlier, which keeps its place under it and shows through the opening, also
// in the reopened file.
// A weld of ten thousand squares: the progress window takes the events in
// now and then while the outlines are gathered, not at each square, and the
// weld is one step.
TEST(OffsetCommands, AWeldOfTenThousandSquaresDoesNotHoldTheProgram) {
  Sandbox box("weld_large");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  for (int i = 0; i < 10000; ++i) {
    // In pairs that overlap.
    const int pair = i / 2, shift = (i % 2) * 1000;
    EPath* p = Square((pair % 50) * 5000 + shift, (pair / 50) * 5000 + shift, 2000);
    p->Select(1);
    d.doc->AddElement(p, false);
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const int steps = d.doc->m_undoStep;
  const auto before = d.doc->StoreToBytes();
  // Cancel in the progress window as soon as it takes events in: nothing
  // is welded and there is no step.
  bool cancelled = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible()) {
        QTest::keyClick(progress, Qt::Key_Escape);
        cancelled = true;
      }
  });
  d.Action(cmd::kWeld)->trigger();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(d.doc->m_undoStep, steps);
  EXPECT_TRUE(d.doc->StoreToBytes() == before);

  int passes = 0;
  QTimer counter;
  counter.setInterval(0);
  QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
  QElapsedTimer clock;
  clock.start();
  counter.start();
  d.Action(cmd::kWeld)->trigger();
  counter.stop();
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_GT(passes, 0);
  EXPECT_LT(passes, 2000) << clock.elapsed() << " ms";
}

TEST(OffsetCommands, WeldKeepsWhatShowsThroughTheHoleOnTop) {
  DrawingWindow d("weld_hole");
  ScopedMessageRecorder messages;
  constexpr COLORREF kRed = RGB(220, 0, 0), kBlue = RGB(0, 0, 220);
  auto filled = [](EPath* p, COLORREF c) {
    p->SetBrushColor(c, 0);
    p->SetBrushStyle(0, 0);
    p->SetPenColor(c, 0);
    return p;
  };
  EPath* square = filled(Box(20000, 20000, 30000, 30000), kBlue);
  d.doc->AddElement(square, true);
  const std::vector<EPath*> bars = {Box(10000, 10000, 14000, 40000), Box(36000, 10000, 40000, 40000),
                                    Box(10000, 10000, 40000, 14000), Box(10000, 36000, 40000, 40000)};
  for (EPath* bar : bars) {
    filled(bar, kRed)->Select(1);
    d.doc->AddElement(bar, false);
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  const CPoint inSquare = d.view->View().DocToDev(25000, 25000), inOpening = d.view->View().DocToDev(17000, 25000),
               onBar = d.view->View().DocToDev(12000, 25000);
  const QColor red(GetRValue(kRed), GetGValue(kRed), GetBValue(kRed)),
      blue(GetRValue(kBlue), GetGValue(kBlue), GetBValue(kBlue));
  d.view->RedrawAll();
  const QImage drawn = d.Picture();
  ASSERT_EQ(QColor(drawn.pixel(inSquare.x, inSquare.y)), blue);

  d.Choose(cmd::kWeld);
  std::vector<SElem*> live = d.Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1) << "one undo step";
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Soudure\tCtrl+Z");
  // The square where it was, the frame with its hole in the bars' place.
  auto widthOf = [](SElem* e) {
    CRect r;
    e->GetBounds(&r, 0);
    r.NormalizeRect();
    return r.Width();
  };
  EXPECT_EQ(live[0], square);
  EXPECT_GE(widthOf(live[1]), 29000);
  EXPECT_EQ(live[1]->GetBrushColor(), kRed);
  EXPECT_TRUE(live[1]->IsSelected()) << "the welded outline stays selected";
  {
    ASSERT_TRUE(live[1]->IsPath());
    std::unique_ptr<EPath> copy(static_cast<EPath*>(live[1]->Clone()));
    EPathList contours;
    copy->SplitContours(contours);
    ASSERT_EQ(contours.size(), 2u) << "the outline and its opening";
    EXPECT_GE(widthOf(contours.front()), 29000);
    EXPECT_GT(widthOf(contours.back()), 20000);
    EXPECT_LT(widthOf(contours.back()), 23000);
    for (EPath* c : contours) delete c;
  }
  EXPECT_EQ(live[0]->GetBrushColor(), kBlue);
  EXPECT_LT(widthOf(live[0]), 11000);
  const QImage welded = d.Picture();
  EXPECT_EQ(QColor(welded.pixel(inSquare.x, inSquare.y)), blue) << "the square shows through the frame";
  EXPECT_EQ(QColor(welded.pixel(inOpening.x, inOpening.y)), QColor(Qt::white));
  EXPECT_EQ(QColor(welded.pixel(onBar.x, onBar.y)), red);
  const auto after = d.doc->StoreToBytes();

  // One Undo gives the bars and the square back as they were; Redo the
  // welded frame in its order.
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, steps);
  EXPECT_FALSE(square->m_erased);
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), after);

  // Saved and reopened, the same drawing.
  const auto ovn = d.box.dir / "frame.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(ovn.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(ovn.string())));
  EXPECT_EQ(reopened.StoreToBytes(), after);
}

// Shapes that butt against each other (a sign's panels, letters built of
// blocks) weld through the Tools menu into one outline over both: the
// shared edge gone, the area and the bounds those of the two together,
// whichever of them was drawn first and whichever way they lie to each
// other. Undo gives the shapes back.
TEST(OffsetCommands, WeldOfShapesSharingAnEdgeIsOneOutline) {
  DrawingWindow d("weld_shared_edge");
  ScopedMessageRecorder messages;
  // The outline's area when it is made of straight segments only.
  auto areaOf = [](const EPath* p) {
    for (int kind : p->m_kinds)
      if (kind != kNodeMove && kind != kNodeLine) return -1.0;
    double twice = 0;
    for (std::size_t k = 0; k + 1 < p->m_points.size(); ++k)
      twice += static_cast<double>(p->m_points[k].x) * p->m_points[k + 1].y -
               static_cast<double>(p->m_points[k + 1].x) * p->m_points[k].y;
    return std::fabs(twice) / 2;
  };
  auto boundsOf = [](SElem* e) {
    CRect r;
    e->GetBounds(&r, 0);
    r.NormalizeRect();
    return r;
  };
  struct Arrangement {
    const char* name;
    CRect first, second;  // left, bottom, right, top
    CRect together;
  };
  const Arrangement arrangements[] = {
      {"the right one drawn second", {10000, 10000, 11000, 11000}, {11000, 10000, 12000, 11000}, {10000, 10000, 12000, 11000}},
      {"the right one drawn first", {31000, 10000, 32000, 11000}, {30000, 10000, 31000, 11000}, {30000, 10000, 32000, 11000}},
      {"one on the other", {50000, 10000, 52000, 11000}, {50000, 11000, 52000, 12000}, {50000, 10000, 52000, 12000}},
      {"sharing half an edge", {70000, 10000, 71000, 11000}, {71000, 10500, 72000, 11500}, {70000, 10000, 72000, 11500}},
  };
  for (const Arrangement& a : arrangements) {
    SCOPED_TRACE(a.name);
    for (SElem* e : d.Live()) e->Select(0);
    EPath* first = Box(a.first.left, a.first.top, a.first.right, a.first.bottom);
    EPath* second = Box(a.second.left, a.second.top, a.second.right, a.second.bottom);
    for (EPath* p : {first, second}) {
      p->Select(1);
      d.doc->AddElement(p, false);
    }
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const std::size_t before = d.Live().size();
    d.Choose(cmd::kWeld);
    const std::vector<SElem*> live = d.Live();
    ASSERT_EQ(live.size(), before - 1) << "the two shapes give one outline";
    EXPECT_TRUE(first->m_erased && second->m_erased);
    auto* welded = dynamic_cast<EPath*>(live.back());
    ASSERT_NE(welded, nullptr);
    EXPECT_TRUE(welded->IsSelected());
    EXPECT_TRUE(welded->m_closed);
    EXPECT_EQ(welded->m_contourCount, 1);
    EXPECT_EQ(std::count(welded->m_kinds.begin(), welded->m_kinds.end(), kNodeMove), 1);
    const double area = static_cast<double>(a.first.Width()) * std::abs(a.first.Height()) +
                        static_cast<double>(a.second.Width()) * std::abs(a.second.Height());
    EXPECT_NEAR(areaOf(welded), area, 1.0);
    const CRect got = boundsOf(welded);
    CRect want = a.together;
    want.NormalizeRect();
    EXPECT_EQ(got, want);
  }
  // Undo gives the last two shapes back.
  const std::size_t welded = d.Live().size();
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.Live().size(), welded + 1);
}

// Shapes meant to butt whose coordinates came out a unit apart (each
// rounded on its own) weld through the Tools menu into one outline all the
// same: the slit between them, far narrower than a cutter's step, would be
// cut as a seam. Shapes further apart stay apart.
TEST(OffsetCommands, ShapesAHairApartWeldIntoOneOutline) {
  DrawingWindow d("weld_hair_apart");
  ScopedMessageRecorder messages;
  auto areaOf = [](const std::vector<CPoint>& v) {
    double twice = 0;
    for (std::size_t k = 0; k + 1 < v.size(); ++k)
      twice += static_cast<double>(v[k].x) * v[k + 1].y - static_cast<double>(v[k + 1].x) * v[k].y;
    return std::fabs(twice) / 2;
  };
  auto rect = [](int l, int b, int r, int t) { return std::vector<CPoint>{{l, b}, {r, b}, {r, t}, {l, t}, {l, b}}; };
  struct Arrangement {
    const char* name;
    std::vector<CPoint> first, second;
    bool welded;  // one outline, or the two apart
  };
  const Arrangement arrangements[] = {
      {"side by side", rect(10000, 10000, 11000, 11000), rect(11001, 10000, 12000, 11000), true},
      {"side by side, the right one drawn first", rect(21001, 10000, 22000, 11000), rect(20000, 10000, 21000, 11000),
       true},
      {"one on the other", rect(30000, 10000, 32000, 11000), rect(30000, 11001, 32000, 12000), true},
      {"side by side, a unit higher", rect(40000, 10000, 41000, 11000), rect(41001, 10001, 42000, 11001), true},
      {"along a slanted edge",
       {{50000, 10000}, {51000, 10000}, {50300, 11000}, {50000, 11000}, {50000, 10000}},
       {{51001, 10000}, {52000, 10000}, {52000, 11000}, {50301, 11000}, {51001, 10000}},
       true},
      {"side by side, one drawn the other way round", rect(60000, 10000, 61000, 11000),
       {{61001, 10000}, {61001, 11000}, {62000, 11000}, {62000, 10000}, {61001, 10000}},
       true},
      {"two units apart", rect(70000, 10000, 71000, 11000), rect(71002, 10000, 72000, 11000), false},
  };
  for (const Arrangement& a : arrangements) {
    SCOPED_TRACE(a.name);
    for (SElem* e : d.Live()) e->Select(0);
    std::vector<EPath*> shapes;
    CRect together;
    for (const std::vector<CPoint>* points : {&a.first, &a.second}) {
      auto* p = new EPath();
      p->m_points = *points;
      p->m_kinds.assign(points->size(), kNodeLine);
      p->m_kinds[0] = kNodeMove;
      p->m_closed = 1;
      p->RecalcBounds(1);
      p->Select(1);
      d.doc->AddElement(p, false);
      CRect b;
      p->GetBounds(&b, 0);
      b.NormalizeRect();
      together = shapes.empty() ? b : (together | b);
      shapes.push_back(p);
    }
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const std::size_t before = d.Live().size();
    d.Choose(cmd::kWeld);
    const std::vector<SElem*> live = d.Live();
    if (!a.welded) {
      EXPECT_EQ(live.size(), before) << "two outlines";
      continue;
    }
    ASSERT_EQ(live.size(), before - 1) << "the two shapes give one outline";
    auto* welded = dynamic_cast<EPath*>(live.back());
    ASSERT_NE(welded, nullptr);
    EXPECT_TRUE(welded->m_closed);
    EXPECT_EQ(std::count(welded->m_kinds.begin(), welded->m_kinds.end(), kNodeMove), 1) << "no seam between them";
    CRect got;
    welded->GetBounds(&got, 0);
    got.NormalizeRect();
    EXPECT_LE(std::abs(got.left - together.left) + std::abs(got.right - together.right) +
                  std::abs(got.top - together.top) + std::abs(got.bottom - together.bottom),
              2);
    // Both shapes' area and no more than the hairline between them.
    const double area = areaOf(a.first) + areaOf(a.second);
    EXPECT_GE(areaOf(welded->m_points), area - 1500);
    EXPECT_LE(areaOf(welded->m_points), area + 2500);
  }
}

TEST(OffsetCommands, UnionOfTwoPickedPathsInTheOperationWindow) {
  Sandbox box("union");
  Drawing d;
  ASSERT_TRUE(d.Open());
  SwitchFillOn(d.app.MainFrame());  // the picks are made inside filled squares
  ScopedMessageRecorder messages;
  EPath* a = Square(10000, 10000, 20000);
  EPath* b = Square(20000, 20000, 20000);
  d.doc->AddElement(a, false);
  d.doc->AddElement(b, false);
  d.view->RedrawAll();
  QAction* unite = d.Action(cmd::kPathUnion);
  EXPECT_EQ(MenuTitleOf(d.app.MainFrame()->menuBar(), unite), "&Chemin>Opération");
  unite->trigger();
  auto* dlg = dynamic_cast<CSoudureDlg*>(d.app.MainFrame()->Panel(kMsgPathOperations));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->Operation(), CSoudureDlg::kUnion);
  EXPECT_EQ(dlg->Tree()->currentItem()->text(0), "Union");
  // Opening again, for another operation, leaves the window as it is.
  d.Action(cmd::kPathDifference)->trigger();
  EXPECT_EQ(d.app.MainFrame()->Panel(kMsgPathOperations), dlg);
  EXPECT_EQ(dlg->Operation(), CSoudureDlg::kUnion);

  QTest::mouseClick(dlg->Toggle(), Qt::LeftButton);
  EXPECT_EQ(dlg->PickMode(), 1);
  // Two picks in the drawing, each on its square only.
  QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, d.Pixel(12000, 12000));
  EXPECT_EQ(dlg->PickCount(), 1);
  QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, d.Pixel(38000, 38000));
  EXPECT_EQ(dlg->PickMode(), 0);
  EXPECT_EQ(dlg->PickCount(), 0);
  std::vector<SElem*> live = d.Live();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0]->IsSelected());
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Soudure\tCtrl+Z");
  d.app.MainFrame()->Commands().UpdateAll();
  d.Action(cmd::kEditUndo)->trigger();
  EXPECT_EQ(d.Live().size(), 2u);
  // Closing the window frees its slot.
  QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(d.app.MainFrame()->Panel(kMsgPathOperations), nullptr);
}

TEST(OffsetCommands, ShadowOfAPickedPathAndPicksOfAClosedDrawing) {
  Sandbox box("shadow");
  Drawing d;
  ASSERT_TRUE(d.Open());
  SwitchFillOn(d.app.MainFrame());  // the picks are made inside filled squares
  ScopedMessageRecorder messages;
  EPath* a = Square(10000, 10000, 20000);
  d.doc->AddElement(a, false);
  d.view->RedrawAll();
  d.Action(cmd::kPathShadow)->trigger();
  auto* dlg = dynamic_cast<CSoudureDlg*>(d.app.MainFrame()->Panel(kMsgPathOperations));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->Operation(), CSoudureDlg::kShadow);
  int asked = 0;
  dlg->SetShadowPrompt([&](int* dx, int* dy, COLORREF* colour, int* inside) {
    ++asked;
    *dx = 2000;
    *dy = -3000;
    *colour = RGB(40, 40, 40);
    *inside = 0;
    return true;
  });
  QTest::mouseClick(dlg->Toggle(), Qt::LeftButton);
  QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, d.Pixel(12000, 12000));
  EXPECT_EQ(asked, 1);
  // The square stays; its shadow is the moved copy minus the square: an L
  // of 20000^2 - 18000 * 17000 square units in the shadow's colour.
  std::vector<SElem*> live = d.Live();
  ASSERT_EQ(live.size(), 2u);
  EXPECT_FALSE(a->m_erased);
  auto* shadow = dynamic_cast<EPath*>(live[1]);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->GetPenColor(), RGB(40, 40, 40));
  double area = 0;
  const std::vector<CPoint>& q = shadow->m_points;
  for (std::size_t k = 0; k + 1 < q.size(); ++k)
    area += static_cast<double>(q[k].x) * q[k + 1].y - static_cast<double>(q[k + 1].x) * q[k].y;
  EXPECT_NEAR(std::fabs(area) / 2, 20000.0 * 20000 - 18000.0 * 17000, 20000.0);
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Ombrage\tCtrl+Z");

  // A pick waits for its pair when the drawing closes: the window drops it
  // and later clicks use nothing of the closed drawing.
  const QString difference = QString::fromStdString(AppText(offset_text::kOperationDifference));
  dlg->Tree()->setCurrentItem(dlg->Tree()->findItems(difference, Qt::MatchExactly | Qt::MatchRecursive).value(0));
  ASSERT_EQ(dlg->Operation(), CSoudureDlg::kDifference);
  QTest::mouseClick(dlg->Toggle(), Qt::LeftButton);
  QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, d.Pixel(12000, 12000));
  ASSERT_EQ(dlg->PickCount(), 1);
  d.child->Document().SetModified(false);
  ASSERT_TRUE(d.app.CloseDocument(d.child));
  d.child = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(dlg->BoundView(), nullptr);
  dlg->PickAt(10, 10);
  EXPECT_EQ(dlg->PickCount(), 0);
  dlg->ApplyOperation();
  EXPECT_EQ(dlg->PickCount(), 0);
}

TEST(OffsetCommands, DoubleLineResolutionIsRefusedOutsideItsRange) {
  Sandbox box("resolution");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  std::vector<bool> stayedOpen;
  WhenModal<CResolution>([&](CResolution* dlg) {
    EXPECT_EQ(dlg->Edit()->text(), "100");  // the profile's value, 100 when absent
    for (const char* text : {"49", "601", "abc"}) {
      dlg->Edit()->setText(text);
      dlg->accept();
      stayedOpen.push_back(dlg->isVisible() && dlg->result() != QDialog::Accepted);
    }
    dlg->Edit()->setText("600");
    dlg->accept();
  });
  d.Action(cmd::kCreateDoubleLine)->trigger();
  EXPECT_EQ(stayedOpen, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(box.profile.GetInt("Preference", "CenterLineResolution", 0), 600);
  EXPECT_GE(messages.Count(), 3u);  // one refusal per bad entry
}

TEST(OffsetCommands, CutPreparationQualityButtonsConfirm) {
  Sandbox box("quality");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  // Without a selection the command only says so.
  d.Action(cmd::kPrepareForCut)->trigger();
  ASSERT_EQ(messages.Count(), 1u);
  EPath* a = Square(10000, 10000, 20000);
  a->Select(1);
  d.doc->AddElement(a, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  box.profile.WriteInt("Preference", "UseSuperposition", 1);
  int quality = 0, glue = -1;
  WhenModal<SetQualite>([&](SetQualite* dlg) {
    EXPECT_TRUE(dlg->GlueBox()->isChecked());  // preset from the profile
    QTest::mouseClick(dlg->GlueBox(), Qt::LeftButton);
    QTest::mouseClick(dlg->GlueBox(), Qt::LeftButton);
    QTest::mouseClick(dlg->QualityButton(3), Qt::LeftButton);
    quality = dlg->quality;
    glue = dlg->overlapGlue;
  });
  d.Action(cmd::kPrepareForCut)->trigger();
  EXPECT_EQ(quality, 3);
  EXPECT_EQ(glue, 1);
}

TEST(OffsetCommands, ContourFromTheToolsMenu) {
  Sandbox box("contour");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  EPath* a = Square(20000, 20000, 20000);
  a->Select(1);
  d.doc->AddElement(a, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Action(cmd::kContour)->trigger();
  CMyPropertySheet* sheet = PropertySheet(d.app.MainFrame());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ActivePage(), CMyPropertySheet::kContourPage);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  // Thickness in the display unit (inches here): a quarter inch.
  Prefs().displayUnit = 1;
  panel->ThicknessEdit()->setText("0.25");
  panel->CountBox()->setValue(2);  // a preview
  EXPECT_EQ(d.view->View().m_constructionPaths.size(), 2u);
  EXPECT_EQ(d.Live().size(), 1u);
  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  EXPECT_TRUE(d.view->View().m_constructionPaths.empty());
  std::vector<SElem*> live = d.Live();
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Contour\tCtrl+Z");
  double widest = 0;
  for (SElem* e : live) {
    CRect r;
    e->GetBounds(&r, 0);
    widest = std::max(widest, static_cast<double>(r.right - r.left));
  }
  EXPECT_NEAR(widest, 20000 + 2 * 5000, 10);  // the second ring, 2 x 2500 out on each side
  EXPECT_EQ(box.profile.GetInt("Preference", "Outline", 0), 2500);
}

// A picture inserted from the Bitmap menu, chosen with the selection tool:
// Outils > Contour goes round its frame, a quarter inch out, as one step of
// the history; Ctrl+Z takes the contour away.
TEST(OffsetCommands, ContourOfAPictureGoesRoundItsFrame) {
  EditingWindow w("contour_picture");
  ScopedMessageRecorder messages;
  // 20 x 10 pixels at 10 an inch: 2 x 1 inches.
  const PictureRows rows(10, std::vector<COLORREF>(20, RGB(40, 120, 200)));
  EBitmap* image = InsertPictureFromMenu(w, WritePicture(w.box.dir / "picture.png", rows));
  ASSERT_NE(image, nullptr);
  const CRect frame = w.Box(image);
  ASSERT_EQ(frame.Width(), 20000);
  // The selection tool: a click on the paper, then on the picture.
  w.BarButton(Bar::kToolsPalette, 33089)->trigger();
  w.Click(QPoint(3, 3));
  ASSERT_FALSE(image->IsSelected());
  w.Click(w.Dev(frame.CenterPoint()));
  ASSERT_TRUE(image->IsSelected());
  const auto before = w.doc->StoreToBytes();

  w.Choose(cmd::kContour);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  Prefs().displayUnit = 1;  // inches
  panel->ThicknessEdit()->setText("0.25");
  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  const std::vector<EPath*> contours = w.LivePaths();
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_TRUE(contours[0]->m_closed || contours[0]->EndsMeet());
  const CRect ring = w.Box(contours[0]);
  EXPECT_NEAR(ring.left, frame.left - 2500, 10);
  EXPECT_NEAR(ring.right, frame.right + 2500, 10);
  EXPECT_NEAR(ring.top, frame.top - 2500, 10);
  EXPECT_NEAR(ring.bottom, frame.bottom + 2500, 10);
  EXPECT_EQ(messages.Count(), 0u);
  w.UndoRedoUndo(before, "contour of a picture");
  EXPECT_TRUE(w.LivePaths().empty());
}

// A straight line drawn with the segment tool has no contour to give: Apply,
// outside or inside, leaves the drawing as it was and puts no step of its
// own in the history (Edit > Undo went on naming "Contour" for a step that
// did nothing, and the line drawn needed two Undos to go).
TEST(OffsetCommands, AContourOfAStraightLineLeavesNoStepThatDoesNothing) {
  for (const bool outside : {true, false}) {
    SCOPED_TRACE(outside ? "outside" : "inside");
    EditingWindow w(outside ? "contour_line_out" : "contour_line_in");
    w.ChooseInContext(2178, 33063);  // one straight segment
    w.Drag(QPoint(100, 200), QPoint(300, 150));
    ASSERT_EQ(w.LivePaths().size(), 1u);
    EPath* line = w.LivePaths()[0];
    w.Choose(33089);  // the selection tool
    w.Click(QPoint(200, 175));
    ASSERT_TRUE(line->IsSelected());
    const auto before = w.doc->StoreToBytes();
    const int steps = w.doc->m_undoStep;
    const QString undo = w.MenuAction(cmd::kEditUndo)->text();
    w.Choose(cmd::kContour);
    CContourPanel* panel = PropertySheet(w.frame)->Contour();
    ASSERT_NE(panel, nullptr);
    if (!outside) {
      panel->InsideBox()->click();
      panel->OutsideBox()->click();
    }
    ASSERT_EQ(panel->OutsideBox()->isChecked(), outside);
    ASSERT_EQ(panel->InsideBox()->isChecked(), !outside);
    panel->ThicknessEdit()->setText("2,5");
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(w.doc->StoreToBytes(), before);
    EXPECT_EQ(w.doc->m_undoStep, steps);
    EXPECT_EQ(w.MenuAction(cmd::kEditUndo)->text().toStdString(), undo.toStdString());
    // One Undo takes the line away.
    w.frame->activateWindow();
    w.view->setFocus();
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.LivePaths().empty());
  }
}

// With "Dégradé" ticked, the contours run along the gradient the editor
// confirms: the nearest in the selection's own colour, the farthest in the
// gradient's last colour. Cancelled, they keep the panel's colour.
TEST(OffsetCommands, ContoursAlongAGradientTakeTheirColoursFromTheRamp) {
  struct Case {
    bool confirm;
    std::vector<COLORREF> nearToFar;
  } cases[] = {
      // The list: the square's green, then black to RGB(0, 0, 60) one step
      // of blue at a time (61 colours); three contours take the entries 0,
      // 31 and 62, the last lowered to the final entry.
      {true, {RGB(0, 128, 0), RGB(0, 0, 30), RGB(0, 0, 60)}},
      {false, {RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirm);
    Sandbox box("contour_gradient");
    Drawing d;
    ASSERT_TRUE(d.Open());
    EPath* a = Square(20000, 20000, 20000);
    a->SetPenColor(RGB(0, 128, 0), 0);
    a->Select(1);
    d.doc->AddElement(a, false);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    auto* tool = dynamic_cast<SToolColGradient*>(FindTool(kToolColGradient));
    ASSERT_NE(tool, nullptr);
    auto g = std::make_unique<SGradient>();
    g->m_colors = {{0.0, RGB(0, 0, 0), 0}, {100.0, RGB(0, 0, 60), 0}};
    tool->SetGradient(std::move(g));
    d.Action(cmd::kContour)->trigger();
    CContourPanel* panel = PropertySheet(d.app.MainFrame())->Contour();
    ASSERT_NE(panel, nullptr);
    Prefs().displayUnit = 1;
    panel->ThicknessEdit()->setText("0.25");
    panel->CountBox()->setValue(3);
    QCheckBox* gradient = panel->GradientBox();
    QTest::mouseClick(gradient, Qt::LeftButton, Qt::NoModifier, QPoint(7, gradient->height() / 2));
    ASSERT_TRUE(gradient->isChecked());
    int opened = 0;
    WhenModal<CColor>([&](CColor* editor) {
      ++opened;
      if (c.confirm)
        editor->accept();
      else
        editor->reject();
    });
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    std::vector<std::pair<int, COLORREF>> rings;
    for (SElem* e : d.Live()) {
      if (e == a) continue;
      CRect r;
      e->GetBounds(&r, 0);
      rings.emplace_back(r.right - r.left, e->GetPenColor());
    }
    std::sort(rings.begin(), rings.end());
    std::vector<COLORREF> colours;
    for (const auto& ring : rings) colours.push_back(ring.second);
    EXPECT_EQ(colours, c.nearToFar);
  }
}

// "Trie" ticked: the applied contours are shown in wireframe and put in cut
// order, innermost first and nested ones turning in alternate directions,
// as a step of its own after the contour's.
TEST(OffsetCommands, ContourWithSortComesInCutOrder) {
  Sandbox box("contour_sort");
  Drawing d;
  ASSERT_TRUE(d.Open());
  const bool wireframe = WireframeMode;
  WireframeMode = false;
  EPath* a = Square(20000, 20000, 20000);
  a->Select(1);
  d.doc->AddElement(a, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.Action(cmd::kContour)->trigger();
  CMyPropertySheet* sheet = PropertySheet(d.app.MainFrame());
  ASSERT_NE(sheet, nullptr);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  Prefs().displayUnit = 1;
  panel->ThicknessEdit()->setText("0.25");
  panel->CountBox()->setValue(2);
  ASSERT_NE(panel->SortBox(), nullptr);
  EXPECT_FALSE(panel->SortBox()->isChecked());
  EXPECT_FALSE(panel->SortBox()->text().isEmpty());
  QTest::mouseClick(panel->SortBox(), Qt::LeftButton, {}, QPoint(7, panel->SortBox()->height() / 2));
  ASSERT_TRUE(panel->SortBox()->isChecked());
  const int steps = d.doc->m_undoStep;
  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  EXPECT_TRUE(WireframeMode);
  EXPECT_EQ(d.doc->m_undoStep, steps + 2);
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Effacement\tCtrl+Z");
  // The selected paths lead the list, each lying inside the next and
  // turning the other way from it; the outermost runs clockwise.
  std::vector<EPath*> ordered;
  for (SElem* e : d.Live()) {
    if (!e->IsSelected()) break;
    ASSERT_TRUE(e->IsPath());
    ordered.push_back(static_cast<EPath*>(e));
  }
  ASSERT_GE(ordered.size(), 2u);
  auto width = [](EPath* p) {
    CRect r;
    p->GetBounds(&r, 0);
    r.NormalizeRect();
    return r.Width();
  };
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(width(ordered[i]), width(ordered[i + 1])) << i;
    EXPECT_NE(ordered[i]->IsClockwise(), ordered[i + 1]->IsClockwise()) << i;
  }
  EXPECT_EQ(ordered.back()->IsClockwise(), 1);
  WireframeMode = wireframe;
}

// The contour panel opened from the menu shows each of its spins whole: the
// thickness field's arrows beside it are arrows only, with no number clipped
// to a sliver between them and the field, and the count's number fits its
// box; after a step of the arrows too.
TEST(OffsetCommands, ContourPanelShowsEachSpinWhole) {
  Sandbox box("contourspins");
  Drawing d;
  ASSERT_TRUE(d.Open(true));
  EPath* a = Square(20000, 20000, 20000);
  a->Select(1);
  d.doc->AddElement(a, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  QAction* entry = FindMenuAction(d.app.MainFrame()->menuBar(), cmd::kContour);
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  CMyPropertySheet* sheet = PropertySheet(d.app.MainFrame());
  ASSERT_NE(sheet, nullptr);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  QApplication::processEvents();
  // The text a spin shows, and the room its field has for it.
  auto fits = [](QSpinBox* spin) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.rect = spin->rect();
    option.frame = spin->hasFrame();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                         QStyle::SC_SpinBoxDown;
    const QRect field = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    const int needed = spin->fontMetrics().horizontalAdvance(spin->text());
    return ::testing::AssertionResult(needed <= field.width() - 2)
           << spin->objectName().toStdString() << " shows \"" << spin->text().toStdString() << "\" ("
           << needed << " px) in a field " << field.width() << " px wide";
  };
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "as opened" : "after a step of each");
    const QList<QSpinBox*> spins = panel->findChildren<QSpinBox*>();
    ASSERT_GE(spins.size(), 2);
    for (QSpinBox* spin : spins) {
      if (!spin->isVisible()) continue;
      EXPECT_TRUE(fits(spin));
    }
    panel->ThicknessSpin()->stepUp();
    panel->CountBox()->stepUp();
    QApplication::processEvents();
  }
  EXPECT_NE(panel->ThicknessEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.0) << "the arrows still step the thickness";
}

// The contour panel's sides: "Contour" goes alone, and at least one side
// stays ticked; the thickness spin steps by tenths and stops at 0.001 with a
// preview at once; the count never goes under 1; a thickness typed with two
// decimal points is refused and the last one shown again.
TEST(OffsetCommands, ContourPanelSidesSpinsAndTypedThickness) {
  Sandbox box("contourpanel");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  EPath* a = Square(20000, 20000, 20000);
  a->Select(1);
  d.doc->AddElement(a, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  Prefs().displayUnit = 1;
  d.Action(cmd::kContour)->trigger();
  CMyPropertySheet* sheet = PropertySheet(d.app.MainFrame());
  ASSERT_NE(sheet, nullptr);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  QCheckBox* out = panel->OutsideBox();
  QCheckBox* in = panel->InsideBox();
  QCheckBox* only = panel->ContourOnlyBox();
  ASSERT_TRUE(out->isChecked());
  struct Click {
    QCheckBox* box;
    bool out, in, only;
  };
  const Click clicks[] = {
      {in, true, true, false},     // inside joins outside
      {only, false, false, true},  // "Contour" alone
      {only, true, false, false},  // and off again: outside comes back
      {in, true, true, false},
      {out, false, true, false},   // inside alone
      {in, true, false, false},    // no side left: outside again
      {out, true, false, false},   // the last side cannot go
      {only, false, false, true},
      {in, false, true, false},    // a side takes "Contour" off
  };
  // On the box itself (the middle of a wide check box misses it).
  auto click = [](QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2)); };
  int step = 0;
  for (const Click& c : clicks) {
    click(c.box);
    EXPECT_EQ(out->isChecked(), c.out) << "click " << step;
    EXPECT_EQ(in->isChecked(), c.in) << "click " << step;
    EXPECT_EQ(only->isChecked(), c.only) << "click " << step;
    ++step;
  }
  click(in);  // outside only
  ASSERT_TRUE(out->isChecked() && !in->isChecked() && !only->isChecked());

  // Thickness by the spin: a tenth of an inch a step, never under 0.001.
  panel->ThicknessEdit()->setText("0.25");
  d.view->View().m_constructionPaths.clear();
  panel->ThicknessSpin()->stepUp();
  EXPECT_EQ(panel->ThicknessEdit()->text(), "0,35");
  EXPECT_EQ(d.view->View().m_constructionPaths.size(), 1u);  // previewed at once
  for (int i = 0; i < 5; ++i) panel->ThicknessSpin()->stepDown();
  EXPECT_EQ(panel->ThicknessEdit()->text(), "0,001");
  EXPECT_NEAR(panel->Settings().thickness, 10.0, 1e-9);
  panel->ThicknessSpin()->stepUp();
  EXPECT_EQ(panel->ThicknessEdit()->text(), "0,101");
  // The count stays at 1 or more.
  panel->CountBox()->setValue(1);
  panel->CountBox()->stepDown();
  EXPECT_EQ(panel->CountBox()->value(), 1);
  panel->CountBox()->setValue(0);
  EXPECT_EQ(panel->CountBox()->value(), 1);
  // Two decimal points: refused, the last thickness comes back.
  panel->ThicknessEdit()->setFocus();
  panel->ThicknessEdit()->setText("1.2.5");
  QTest::keyClick(panel->ThicknessEdit(), Qt::Key_Return);
  EXPECT_EQ(panel->RefusedEntries(), 1);
  EXPECT_EQ(panel->ThicknessEdit()->text(), "0,101");
  panel->ThicknessEdit()->setText("0.5");
  QTest::keyClick(panel->ThicknessEdit(), Qt::Key_Return);
  EXPECT_EQ(panel->RefusedEntries(), 1);
  EXPECT_NEAR(panel->Settings().thickness, 5000.0, 1e-6);
  // Typing previews once, two seconds after the last change; a second
  // decimal point is refused at once.
  d.view->View().m_constructionPaths.clear();
  panel->window()->activateWindow();
  panel->ThicknessEdit()->setFocus();
  QApplication::processEvents();
  panel->ThicknessEdit()->setText("0.");
  QTest::keyClicks(panel->ThicknessEdit(), "3");
  EXPECT_TRUE(panel->TypingPreviewPending());
  EXPECT_TRUE(d.view->View().m_constructionPaths.empty());
  QTest::keyClicks(panel->ThicknessEdit(), ".");
  EXPECT_FALSE(panel->TypingPreviewPending());
  EXPECT_EQ(panel->RefusedEntries(), 2);
  EXPECT_EQ(panel->ThicknessEdit()->text(), "0,3");
  // The clock starts before the key that starts the wait, so a busy machine
  // that holds the test between the two cannot make the wait look short.
  QElapsedTimer waited;
  waited.start();
  QTest::keyClicks(panel->ThicknessEdit(), "5");
  EXPECT_TRUE(panel->TypingPreviewPending());
  (void)QTest::qWaitFor([&] { return !panel->TypingPreviewPending(); }, 5000);
  EXPECT_FALSE(panel->TypingPreviewPending());
  EXPECT_GE(waited.elapsed(), CContourPanel::kTypingPreviewMs - 200);
  EXPECT_EQ(d.view->View().m_constructionPaths.size(), 1u);
  EXPECT_NEAR(panel->Settings().thickness, 3500.0, 1e-6);
  // The limit is for mitred corners only.
  for (int type : {1, 2, 0}) {
    QTest::mouseClick(panel->Corners()->button(type), Qt::LeftButton);
    EXPECT_EQ(panel->LimitEdit()->isEnabled(), type == 0) << type;
  }
  // The swatch asks for the colour; the previews take it, cancel keeps it.
  EXPECT_EQ(panel->Colour(), RGB(255, 0, 0));
  EXPECT_FALSE(panel->Swatch()->toolTip().isEmpty());
  EXPECT_FALSE(panel->ThicknessEdit()->toolTip().isEmpty());
  bool answer = true;
  panel->SetColourPrompt([&](COLORREF& c) {
    c = RGB(0, 0, 255);
    return answer;
  });
  QTest::mouseClick(panel->Swatch(), Qt::LeftButton);
  EXPECT_EQ(panel->Colour(), RGB(0, 0, 255));
  ASSERT_FALSE(d.view->View().m_constructionPaths.empty());
  EXPECT_EQ(d.view->View().m_constructionPaths[0]->GetPenColor(), RGB(0, 0, 255));
  answer = false;
  panel->SetColourPrompt([&](COLORREF& c) {
    c = RGB(0, 255, 0);
    return answer;
  });
  QTest::mouseClick(panel->Swatch(), Qt::LeftButton);
  EXPECT_EQ(panel->Colour(), RGB(0, 0, 255));
  // The colour cube: three faces with one channel at 0; a press on it picks
  // the colour under the pointer, the previews take it.
  const QImage& cube = panel->Cube()->Picture();
  int opaque = 0;
  QPoint greenest;
  int bestGreen = -1;
  for (int y = 0; y < cube.height(); ++y)
    for (int x = 0; x < cube.width(); ++x) {
      const QColor c = cube.pixelColor(x, y);
      if (c.alpha() == 0) continue;
      ++opaque;
      EXPECT_TRUE(c.red() == 0 || c.green() == 0 || c.blue() == 0) << x << "," << y;
      const int green = c.green() - c.red() - c.blue();
      if (green > bestGreen) bestGreen = green, greenest = QPoint(x, y);
    }
  EXPECT_GT(opaque, 2000);
  EXPECT_GT(bestGreen, 200);
  const QColor wanted = cube.pixelColor(greenest);
  QTest::mouseClick(panel->Cube(), Qt::LeftButton, Qt::NoModifier, greenest);
  EXPECT_EQ(panel->Colour(), RGB(wanted.red(), wanted.green(), wanted.blue()));
  ASSERT_FALSE(d.view->View().m_constructionPaths.empty());
  EXPECT_EQ(d.view->View().m_constructionPaths[0]->GetPenColor(), panel->Colour());
  // Each corner button shows its picture.
  for (int type : {0, 1, 2}) EXPECT_FALSE(panel->Corners()->button(type)->icon().isNull()) << type;
  EXPECT_EQ(d.Live().size(), 1u);  // previews only
}

TEST(OffsetCommands, WeldTakesLettersAndTheContentsOfGroupsAndTextsOnPaths) {
  Sandbox box("weldtext");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  auto bounds = [](SElem* e) {
    CRect r;
    e->GetBounds(&r, 0);
    r.NormalizeRect();
    return r;
  };
  auto weldSelection = [&](std::vector<SElem*> chosen) {
    for (SElem* e : d.doc->m_elements) e->Select(0);
    for (SElem* e : chosen) e->Select(1);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    d.app.MainFrame()->Commands().UpdateAll();
    ASSERT_TRUE(d.Action(cmd::kWeld)->isEnabled());
    d.Action(cmd::kWeld)->trigger();
  };

  // A letter O whose left half a square covers: one outline round both, and
  // what is left of the counter, right of the square, as a hole.
  ElemTextService* texts = ShapeTextService();
  ASSERT_NE(texts, nullptr);
  SElem* letter = texts->CreateTextLine();
  ElemTextInit init;
  init.text = "O";
  init.heightInches = 2.0;
  init.fontName = "DejaVu Sans";
  texts->InitText(letter, init);
  letter->RecalcBounds(1);
  d.doc->AddElement(letter, false);
  // The letter's own outlines: an outer contour (direction 1) and its
  // counter (direction 0); their bounds are the ink of the O.
  std::vector<EPath*> glyph;
  letter->AppendWeldOutlines(ScreenMeasureDC(), glyph);
  ASSERT_EQ(glyph.size(), 2u);
  std::vector<int> directions;
  for (EPath* g : glyph) directions.push_back(g->m_orientation);
  std::sort(directions.begin(), directions.end());
  EXPECT_EQ(directions, (std::vector<int>{0, 1}));
  CRect o = bounds(glyph[0]);
  for (EPath* g : glyph) {
    o.UnionRect(o, bounds(g));
    delete g;
  }
  ASSERT_GT(o.Width(), 5000);
  ASSERT_GT(o.Height(), 5000);
  const int midX = (o.left + o.right) / 2;
  EPath* square = Box(o.left - 2000, o.top - 2000, midX, o.bottom + 2000);
  d.doc->AddElement(square, false);
  weldSelection({letter, square});
  std::vector<SElem*> live = d.Live();
  ASSERT_EQ(live.size(), 1u) << "one outline, the counter its hole";
  EXPECT_TRUE(letter->m_erased && square->m_erased);
  ASSERT_TRUE(live[0]->IsPath());
  std::unique_ptr<EPath> copy(static_cast<EPath*>(live[0]->Clone()));
  EPathList contours;
  copy->SplitContours(contours);
  ASSERT_EQ(contours.size(), 2u);
  const CRect outer = bounds(contours.front()), hole = bounds(contours.back());
  for (EPath* c : contours) delete c;
  EXPECT_EQ(outer, bounds(live[0]));
  EXPECT_EQ(outer.left, o.left - 2000);
  EXPECT_NEAR(outer.right, o.right, 30);
  EXPECT_EQ(outer.top, o.top - 2000);
  EXPECT_EQ(outer.bottom, o.bottom + 2000);
  EXPECT_NEAR(hole.left, midX, 2);
  EXPECT_LT(hole.right, o.right - 500);
  EXPECT_GT(hole.top, o.top + 500);
  EXPECT_LT(hole.bottom, o.bottom - 500);
  for (SElem* e : live) EXPECT_TRUE(e->IsPath() && e->m_closed && e->IsSelected());
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Soudure\tCtrl+Z");
  d.Action(cmd::kEditUndo)->trigger();
  EXPECT_FALSE(letter->m_erased || square->m_erased);
  EXPECT_EQ(d.Live().size(), 2u);

  // A group of two overlapping squares and a text on a path whose path part
  // is a third square: the weld takes what they hold, the results go to the
  // head of the drawing, the group and the text on a path are erased.
  auto* group = new EPicture();
  group->AdoptElement(Square(100000, 100000, 10000));
  group->AdoptElement(Square(105000, 105000, 10000));
  group->ComputeBounds();
  auto* onPath = new CSuperPath();
  onPath->SetParts(Square(200000, 200000, 10000), nullptr, nullptr);
  d.doc->AddElement(group, false);
  d.doc->AddElement(onPath, false);
  weldSelection({group, onPath});
  EXPECT_TRUE(group->m_erased && onPath->m_erased);
  EXPECT_FALSE(letter->m_erased || square->m_erased);
  ASSERT_GE(d.doc->m_elements.size(), 2u);
  auto it = d.doc->m_elements.begin();
  std::vector<CRect> head{bounds(*it), bounds(*std::next(it))};
  std::sort(head.begin(), head.end(), [](const CRect& a, const CRect& b) { return a.left < b.left; });
  EXPECT_EQ(head, (std::vector<CRect>{CRect(100000, 100000, 115000, 115000), CRect(200000, 200000, 210000, 210000)}));
  EXPECT_EQ(d.Live().size(), 4u);
}

// Lettering two inches high in DejaVu Sans, added to the drawing and
// selected alone.
SElem* SelectedLettering(Drawing& d, const char* text) {
  SElem* line = ShapeTextService()->CreateTextLine();
  ElemTextInit init;
  init.text = text;
  init.heightInches = 2.0;
  init.fontName = "DejaVu Sans";
  ShapeTextService()->InitText(line, init);
  line->RecalcBounds(1);
  line->Select(1);
  d.doc->AddElement(line, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  return line;
}

TEST(OffsetCommands, WeldOfAConvertedWordKeepsTheCounters) {
  Sandbox box("weldconverted");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  // "OB" in a TrueType font, turned into paths by the Text menu: each letter
  // an outline and its counters, each counter a path of its own.
  SelectedLettering(d, "OB");
  d.app.MainFrame()->Commands().UpdateAll();
  d.Action(cmd::kTextToPaths)->trigger();
  std::vector<SElem*> paths = d.Live();
  ASSERT_EQ(paths.size(), 5u) << "O: outline and counter; B: outline and two counters";
  for (SElem* e : paths) {
    e->Select(1);
    ASSERT_TRUE(e->IsPath());
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  ASSERT_TRUE(d.Action(cmd::kWeld)->isEnabled());
  d.Action(cmd::kWeld)->trigger();
  // The letters do not touch: two outlines, the O with one hole and the B
  // with two, and nothing filled left over where the counters were.
  std::vector<int> contours;
  for (SElem* e : d.Live()) {
    ASSERT_TRUE(e->IsPath());
    std::unique_ptr<EPath> copy(static_cast<EPath*>(e->Clone()));
    EPathList parts;
    copy->SplitContours(parts);
    contours.push_back(static_cast<int>(parts.size()));
    for (EPath* p : parts) delete p;
  }
  std::sort(contours.begin(), contours.end());
  EXPECT_EQ(contours, (std::vector<int>{2, 3}));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(OffsetCommands, ContourOfALetterRunsRoundItAndInsideItsCounter) {
  Sandbox box("contourtext");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  SElem* letter = SelectedLettering(d, "O");
  std::vector<EPath*> glyph;
  letter->AppendWeldOutlines(ScreenMeasureDC(), glyph);
  ASSERT_EQ(glyph.size(), 2u);
  CRect ink, counter;
  for (EPath* g : glyph) {
    CRect r;
    g->GetBounds(&r, 0);
    r.NormalizeRect();
    (g->m_orientation == 1 ? ink : counter) = r;
    delete g;
  }
  d.Action(cmd::kContour)->trigger();
  CMyPropertySheet* sheet = PropertySheet(d.app.MainFrame());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->ActivePage(), CMyPropertySheet::kContourPage);
  CContourPanel* panel = sheet->Contour();
  ASSERT_NE(panel, nullptr);
  Prefs().displayUnit = 1;
  panel->ThicknessEdit()->setText("0.05");  // 500 units
  panel->CountBox()->setValue(1);
  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  std::vector<CRect> made;
  for (SElem* e : d.Live()) {
    if (e == letter) continue;
    ASSERT_TRUE(e->IsPath());
    CRect r;
    e->GetBounds(&r, 0);
    r.NormalizeRect();
    made.push_back(r);
  }
  ASSERT_EQ(made.size(), 2u);
  std::sort(made.begin(), made.end(), [](const CRect& a, const CRect& b) { return a.Width() > b.Width(); });
  // Round the letter 500 units out, and inside its counter 500 units in.
  const CRect want[2] = {{ink.left - 500, ink.top - 500, ink.right + 500, ink.bottom + 500},
                         {counter.left + 500, counter.top + 500, counter.right - 500, counter.bottom - 500}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(made[k].left, want[k].left, 15);
    EXPECT_NEAR(made[k].right, want[k].right, 15);
    EXPECT_NEAR(made[k].top, want[k].top, 15);
    EXPECT_NEAR(made[k].bottom, want[k].bottom, 15);
  }
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Contour\tCtrl+Z");
}

namespace {

double PolygonArea(const EPath* p) {
  double a = 0;
  const auto& q = p->m_points;
  for (std::size_t i = 0; i + 1 < q.size(); ++i)
    a += static_cast<double>(q[i].x) * q[i + 1].y - static_cast<double>(q[i + 1].x) * q[i].y;
  if (!q.empty() && q.front() != q.back())
    a += static_cast<double>(q.back().x) * q.front().y - static_cast<double>(q.front().x) * q.back().y;
  return std::abs(a) / 2;
}

std::vector<EPath*> LivePathsOfColour(Drawing& d, COLORREF c) {
  std::vector<EPath*> out;
  for (SElem* e : d.Live())
    if (e->IsPath() && e->GetPenColor() == c) out.push_back(static_cast<EPath*>(e));
  return out;
}

}  // namespace

// Chemin > Opération > Superposition de couleurs: the colour order and the
// width are asked, red lying under blue is cut back to run under it by the
// width, one Undo restores; a cancelled width changes nothing.
TEST(OffsetCommands, ColourTrappingFromThePathMenu) {
  Sandbox box("trap");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
  EPath* lower = Square(0, 0, 10000);
  EPath* upper = Square(5000, 5000, 10000);
  lower->SetPenColor(red, 0);
  upper->SetPenColor(blue, 0);
  for (EPath* p : {lower, upper}) {
    p->Select(1);
    d.doc->AddElement(p, false);
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  QAction* trap = d.Action(cmd::kColourTrapping);
  ASSERT_NE(trap, nullptr);
  EXPECT_EQ(MenuTitleOf(d.app.MainFrame()->menuBar(), trap), "&Chemin>Opération");
  EXPECT_EQ(trap->text(), "Superposition de couleurs (Overlap)");
  d.app.MainFrame()->Commands().UpdateAll();
  ASSERT_TRUE(trap->isEnabled());

  // Cancel at the width: nothing changes.
  std::vector<COLORREF> listed;
  WhenModal<CColorListDlg>([&](CColorListDlg* dlg) {
    WhenModal<SDlgGetReal>([](SDlgGetReal* w) { w->reject(); });
    dlg->accept();
    listed = dlg->Colors();
  });
  trap->trigger();
  EXPECT_EQ(listed, (std::vector<COLORREF>{red, blue}));
  ASSERT_EQ(d.Live().size(), 2u);
  EXPECT_FALSE(lower->m_erased);

  // Accepted with a width of 1000 units typed in the display unit.
  QString shownWidth;
  const double typed = d.view->View().ToDisplayUnit(1000.0);
  WhenModal<CColorListDlg>([&](CColorListDlg* dlg) {
    WhenModal<SDlgGetReal>([&](SDlgGetReal* w) {
      shownWidth = w->Edit()->text();
      w->Edit()->setText(QString::number(typed, 'g', 12));
      w->accept();
    });
    dlg->accept();
  });
  trap->trigger();
  EXPECT_NEAR(shownWidth.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), d.view->View().ToDisplayUnit(5000.0), 1e-6);
  const auto reds = LivePathsOfColour(d, red), blues = LivePathsOfColour(d, blue);
  ASSERT_EQ(reds.size(), 1u);
  ASSERT_EQ(blues.size(), 1u);
  EXPECT_NEAR(PolygonArea(reds[0]), 84e6, 0.005 * 84e6);
  EXPECT_NEAR(PolygonArea(blues[0]), 100e6, 0.005 * 100e6);
  EXPECT_TRUE(lower->m_erased && upper->m_erased);
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Superposition\tCtrl+Z");
  d.Action(cmd::kEditUndo)->trigger();
  const auto back = d.Live();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], lower);
  EXPECT_EQ(back[1], upper);
}

// The trapping width prompt is captioned in the program's language.
TEST(OffsetCommands, TrapWidthPromptSpeaksTheProgramsLanguage) {
  struct Row {
    const char* language;
    const char* caption;
  };
  const CString language = GetStringLanguage();
  for (const Row& row : {Row{"fr", "Superposition"}, Row{"en", "Overlap"}}) {
    SCOPED_TRACE(row.language);
    SetStringLanguage(row.language);
    Sandbox box(std::string("trap_caption_") + row.language);
    Drawing d;
    ASSERT_TRUE(d.Open());
    ScopedMessageRecorder messages;
    EPath* lower = Square(0, 0, 10000);
    EPath* upper = Square(5000, 5000, 10000);
    lower->SetPenColor(RGB(255, 0, 0), 0);
    upper->SetPenColor(RGB(0, 0, 255), 0);
    for (EPath* p : {lower, upper}) {
      p->Select(1);
      d.doc->AddElement(p, false);
    }
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    QString caption;
    WhenModal<CColorListDlg>([&](CColorListDlg* dlg) {
      WhenModal<SDlgGetReal>([&](SDlgGetReal* w) {
        caption = w->windowTitle();
        w->reject();
      });
      dlg->accept();
    });
    d.Action(cmd::kColourTrapping)->trigger();
    EXPECT_EQ(caption, QString::fromUtf8(row.caption));
    EXPECT_EQ(d.Live().size(), 2u);
  }
  SetStringLanguage(language);
}

// The shadow's offset by direction: the eight directions of the dialog's
// buttons, none for any other; the inside form turns both components round,
// and each is rounded after its sign (-2.5 gives -2).
TEST(ShadowOffsetTable, DirectionsInsideAndRounding) {
  struct Case {
    int direction;
    bool inside;
    double x, y;
    CPoint want;
  };
  const Case cases[] = {
      {0, false, 300, 200, CPoint(-300, 200)},  {1, false, 300, 200, CPoint(0, 200)},
      {2, false, 300, 200, CPoint(300, 200)},   {3, false, 300, 200, CPoint(300, 0)},
      {4, false, 300, 200, CPoint(300, -200)},  {5, false, 300, 200, CPoint(0, -200)},
      {6, false, 300, 200, CPoint(-300, -200)}, {7, false, 300, 200, CPoint(-300, 0)},
      {8, false, 300, 200, CPoint(0, 0)},       {-1, true, 300, 200, CPoint(0, 0)},
      {0, true, 300, 200, CPoint(300, -200)},   {4, true, 300, 200, CPoint(-300, 200)},
      {5, true, 300, 200, CPoint(0, 200)},      {7, false, 2.5, 2.5, CPoint(-2, 0)},
      {3, false, 2.5, 2.5, CPoint(3, 0)},       {3, true, 2.5, 2.5, CPoint(-2, 0)},
      {6, false, 2.5, 2.5, CPoint(-2, -2)},     {2, true, 2.4, 2.6, CPoint(-2, -3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShadowOffset(c.direction, c.inside, c.x, c.y), c.want)
        << c.direction << (c.inside ? " inside" : "") << " " << c.x << "," << c.y;
  // The dialog converts its distances from the display unit first.
  CShadowDlg dlg;
  dlg.distanceX = 0.25;
  dlg.distanceY = 0.5;
  dlg.direction = 6;
  dlg.inside = 1;
  EXPECT_EQ(dlg.ComputeOffset([](double v) { return v * 10000.0; }), CPoint(2500, 5000));
}

// Chemin > Opération > Ombrage de la sélection: the shadow dialog shows a
// quarter inch in centimetres and its red swatch; the shadow pieces come on
// top in red, one Undo takes them away.
TEST(OffsetCommands, ShadowOfTheSelectionFromThePathMenu) {
  Sandbox box("shadow");
  Drawing d;
  ASSERT_TRUE(d.Open());
  SwitchFillOn(d.app.MainFrame());  // the picks are made inside filled squares
  ScopedMessageRecorder messages;
  EPath* square = Square(10000, 10000, 20000);
  square->Select(1);
  d.doc->AddElement(square, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  QAction* shadow = d.Action(cmd::kShadowSelection);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(MenuTitleOf(d.app.MainFrame()->menuBar(), shadow), "&Chemin>Opération");
  d.app.MainFrame()->Commands().UpdateAll();
  ASSERT_TRUE(shadow->isEnabled());
  QString shown;
  QColor swatch;
  {
    CentimetresForScope centimetres;  // distances shown in centimetres
    WhenModal<CShadowDlg>([&](CShadowDlg* dlg) {
      shown = dlg->HorizontalEdit()->text();
      QImage img(dlg->size(), QImage::Format_ARGB32);
      img.fill(Qt::white);
      dlg->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
      auto* button = dlg->findChild<QPushButton*>("button3395");
      if (button) swatch = img.pixelColor(button->geometry().center());
      dlg->accept();
    });
    shadow->trigger();
  }
  EXPECT_EQ(shown, "0,635");
  EXPECT_EQ(swatch, QColor(255, 0, 0));
  const auto live = d.Live();
  ASSERT_GE(live.size(), 2u);
  EXPECT_EQ(live[0], square);
  double added = 0;
  for (std::size_t i = 1; i < live.size(); ++i) {
    EXPECT_EQ(live[i]->GetPenColor(), RGB(255, 0, 0));
    EXPECT_TRUE(live[i]->IsSelected());
    added += PolygonArea(static_cast<EPath*>(live[i]));
  }
  // The square moved by a quarter inch up and right adds two bands less
  // their common corner.
  EXPECT_NEAR(added, 2.0 * 20000 * 2500 - 2500.0 * 2500, 0.005 * 93.75e6);
  EXPECT_EQ(std::string(d.doc->GetUndoMenuText().GetString()), "&Annule   Ombrage\tCtrl+Z");
  d.Action(cmd::kEditUndo)->trigger();
  ASSERT_EQ(d.Live().size(), 1u);
  // Undo and Redo select what the step recorded: the square the shadow was
  // made of (the selection before the command), and on Redo the pieces with
  // it.
  EXPECT_TRUE(square->IsSelected());
  d.Action(cmd::kEditRedo)->trigger();
  const auto redone = d.Live();
  ASSERT_EQ(redone.size(), live.size());
  for (SElem* e : redone) EXPECT_TRUE(e->IsSelected());
}

// The shadow of a block moved along one axis, by less than its size or
// exactly by it (the shadow then butts against the block), each way, in
// both forms: one closed piece that fills the band the block and its moved
// copy do not share, with no hairline running back along the block's edges
// (its bounds are the band's, its corners the band's four).
TEST(OffsetCommands, ShadowAlongAnAxisIsOneBandBesideTheBlock) {
  Sandbox box("shadow_band");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  CentimetresForScope centimetres;  // 0.635 cm: 2500 units
  struct Case {
    int direction;  // as the dialog numbers them
    bool inside;
    int width, height;
  };
  const Case cases[] = {
      {3, false, 5000, 5000}, {7, false, 5000, 5000}, {1, false, 5000, 5000}, {5, false, 5000, 5000},
      {3, true, 5000, 5000},  {7, true, 5000, 5000},  {1, true, 5000, 5000},  {5, true, 5000, 5000},
      {3, false, 2500, 4000}, {7, false, 2500, 4000}, {1, false, 4000, 2500}, {5, false, 4000, 2500},
  };
  int x = 10000;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "direction " << c.direction << (c.inside ? " inside " : " ") << c.width
                                    << "x" << c.height);
    const int left = x, bottom = 10000, right = x + c.width, top = 10000 + c.height;
    x += 20000;
    const std::size_t before = d.Live().size() + 1;
    d.ShadowAlone(Box(left, bottom, right, top), c.direction, c.inside);
    const CPoint offset = ShadowOffset(c.direction, c.inside, 2500, 2500);
    ASSERT_TRUE((offset.x == 0) != (offset.y == 0));
    // The band: of the moved copy beyond the block, or of the block beyond
    // its moved copy.
    int l = left, b = bottom, r = right, t = top;
    if (offset.x > 0) l = c.inside ? left : right, r = l + 2500;
    if (offset.x < 0) r = c.inside ? right : left, l = r - 2500;
    if (offset.y > 0) b = c.inside ? bottom : top, t = b + 2500;
    if (offset.y < 0) t = c.inside ? top : bottom, b = t - 2500;
    const std::vector<SElem*> live = d.Live();
    ASSERT_EQ(live.size(), before + 1) << "one piece";
    auto* piece = dynamic_cast<EPath*>(live.back());
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->m_closed);
    EXPECT_EQ(std::count(piece->m_kinds.begin(), piece->m_kinds.end(), kNodeMove), 1);
    EXPECT_NEAR(std::fabs(PolygonArea(piece)), 2500.0 * (offset.x ? c.height : c.width), 1.0);
    // Its points are the band's four corners and nothing else (a point
    // where a run turns back along an edge would be a hairline), its bounds
    // the band's.
    std::set<std::pair<int, int>> corners;
    for (const CPoint& q : piece->m_points) corners.insert({q.x, q.y});
    const std::set<std::pair<int, int>> bandCorners = {{l, b}, {r, b}, {r, t}, {l, t}};
    EXPECT_EQ(corners, bandCorners);
    CRect got;
    piece->GetBounds(&got, 0);
    got.NormalizeRect();
    CRect want(l, b, r, t);
    want.NormalizeRect();
    EXPECT_EQ(got, want);
  }
}

// A staircase of two steps of a quarter inch whose shadow moves it by a step
// along an axis, outside form downwards and inside form to the left, below
// zero and above it: the two blocks of the shadow touch only at a corner
// and come as two closed pieces of one step each, neither passing through
// that corner twice.
TEST(OffsetCommands, ShadowOfAStaircaseByAStepIsTwoBlocksApart) {
  Sandbox box("shadow_stairs");
  Drawing d;
  ASSERT_TRUE(d.Open());
  ScopedMessageRecorder messages;
  CentimetresForScope centimetres;  // 0.635 cm: 2500 units
  struct Case {
    int x, y;       // the staircase's lower left corner
    int direction;  // as the dialog numbers them
    bool inside;
  };
  const Case cases[] = {
      {-20000, -20000, 5, false}, {-20000, -20000, 3, true}, {-2500, -5000, 5, false},
      {20000, 20000, 5, false},   {20000, 20000, 3, true},
  };
  constexpr int s = 2500;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.x << "," << c.y << " direction " << c.direction
                                      << (c.inside ? " inside" : ""));
    auto* stairs = new EPath();
    stairs->m_points = {{c.x, c.y},         {c.x + s, c.y},     {c.x + s, c.y + s}, {c.x + 2 * s, c.y + s},
                        {c.x + 2 * s, c.y + 2 * s}, {c.x, c.y + 2 * s}, {c.x, c.y}};
    stairs->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    stairs->m_closed = 1;
    stairs->RecalcBounds(1);
    const std::size_t before = d.Live().size() + 1;
    d.ShadowAlone(stairs, c.direction, c.inside);
    const std::vector<SElem*> live = d.Live();
    ASSERT_EQ(live.size(), before + 2) << "two pieces";
    for (std::size_t k = before; k < live.size(); ++k) {
      auto* piece = dynamic_cast<EPath*>(live[k]);
      ASSERT_NE(piece, nullptr);
      EXPECT_TRUE(piece->m_closed);
      EXPECT_NEAR(std::fabs(PolygonArea(piece)), double(s) * s, 1.0);
      std::set<std::pair<int, int>> seen;
      for (std::size_t i = 0; i + 1 < piece->m_points.size(); ++i)
        EXPECT_TRUE(seen.insert({piece->m_points[i].x, piece->m_points[i].y}).second)
            << "through " << piece->m_points[i].x << "," << piece->m_points[i].y << " twice";
    }
  }
}

// The contour panel and the shadow dialog write their decimals as the
// program's language does: "0,35" in a French window, "0.35" in English, and
// read back what they show.
TEST(OffsetCommands, DecimalsShowTheMarkOfTheProgramsLanguage) {
  struct Case {
    const char* what;
    std::function<QString(Drawing&)> shown;  // through the window's own command
    const char* french;
    const char* english;
  };
  auto contour = [](Drawing& d) {
    d.Action(cmd::kContour)->trigger();
    CMyPropertySheet* sheet = PropertySheet(d.app.MainFrame());
    return sheet ? sheet->Contour() : nullptr;
  };
  const std::vector<Case> cases = {
      {"contour thickness stepped up",
       [&](Drawing& d) {
         CContourPanel* panel = contour(d);
         if (!panel) return QString();
         panel->ThicknessEdit()->setText("0.25");
         panel->ThicknessSpin()->stepUp();
         return panel->ThicknessEdit()->text();
       },
       "0,35", "0.35"},
      {"contour thickness after two decimal marks",
       [&](Drawing& d) {
         CContourPanel* panel = contour(d);
         if (!panel) return QString();
         panel->ThicknessEdit()->setText("1,5");
         QTest::keyClick(panel->ThicknessEdit(), Qt::Key_Return);
         EXPECT_NEAR(panel->Settings().thickness, 15000.0, 1e-6);
         panel->ThicknessEdit()->setText("1,5,");
         QTest::keyClick(panel->ThicknessEdit(), Qt::Key_Return);
         EXPECT_EQ(panel->RefusedEntries(), 1);
         return panel->ThicknessEdit()->text();
       },
       "1,5", "1.5"},
      {"contour thickness in another unit",
       [&](Drawing& d) {
         CContourPanel* panel = contour(d);
         if (!panel) return QString();
         panel->ThicknessEdit()->setText("0.5");
         WhenModal<CPreferenceSheet>([](CPreferenceSheet* sheet) {
           sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3393")->click();  // cm
           sheet->OkButton()->click();
         });
         d.Action(cmd::kConfigUnit)->trigger();
         QApplication::processEvents();
         return panel->ThicknessEdit()->text();
       },
       "1,27", "1.27"},
      {"shadow distances",
       [](Drawing& d) {
         QString across, up;
         WhenModal<CShadowDlg>([&](CShadowDlg* dlg) {
           across = dlg->HorizontalEdit()->text();
           up = dlg->VerticalEdit()->text();
           dlg->reject();
         });
         d.Action(cmd::kShadowSelection)->trigger();
         EXPECT_EQ(across, up);
         return across;
       },
       "0,25", "0.25"},
  };
  for (const char* language : {"fr", "en"}) {
    LanguageForScope lang(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      Sandbox box(std::string("decimals_") + language);
      Drawing d;
      ASSERT_TRUE(d.Open());
      EPath* a = Square(20000, 20000, 20000);
      a->Select(1);
      d.doc->AddElement(a, false);
      d.doc->RecomputeSelectionKinds(d.doc->m_elements);
      Prefs().displayUnit = 1;
      EXPECT_EQ(c.shown(d).toStdString(), language[0] == 'f' ? c.french : c.english);
      Prefs().displayUnit = 1;
    }
  }
}
