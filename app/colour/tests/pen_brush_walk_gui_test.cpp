// A French sign maker's afternoon with the pen and brush panel, in the main
// window: rectangles drawn, "Pinceau et Plume" opened from the menu, the
// line style (the two kiss-cut styles too), a width typed with a decimal
// comma, a value that is no number, the end cap, the join, the miter limit
// and a hatched fill, each seen at once on the selection, each one step of
// the history, each the default of the next rectangle, all kept on save and
// reopen; the kiss-cut outlines cut to a file as dashes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest/QTest>
#include <cmath>

#include "app/colour/color_commands.h"
#include "app/colour/palette_window.h"
#include "app/shell/profile_port.h"
#include "app/testing/road_window.h"
#include "color/pen_defaults.h"
#include "color/pen_styles.h"
#include "color/widgets/color_services.h"
#include "color/widgets/pen_brush_panel.h"
#include "geometry/scalcul.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pen_brush_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr int kMm = 5;  // the display unit millimetre
constexpr CommandId kShowOutlinesOnly = 33057;

// The defaults the panel changes, put back when a test ends. The pen
// rescale default starts as the program starts it (an element stores it,
// and reading a drawing sets it again in every element).
struct PenDefaultsKept {
  LOGPEN pen = CurrentPen;
  LOGBRUSH brush = CurrentBrush;
  int cap = PenPanelCap, join = PenPanelJoin;
  float miter = PenPanelMiterLimit;
  int unit = g_displayUnit;
  int rescale = PenRescaleSetting;
  PenDefaultsKept() { PenRescaleSetting = 1; }
  ~PenDefaultsKept() {
    CurrentPen = pen;
    CurrentBrush = brush;
    PenPanelCap = cap, PenPanelJoin = join, PenPanelMiterLimit = miter;
    g_displayUnit = unit;
    PenRescaleSetting = rescale;
  }
};

struct PenWalk : RoadWindow {
  using RoadWindow::RoadWindow;
  CSetupPenBrush* Panel() { return dynamic_cast<CSetupPenBrush*>(frame->Panel(kMsgPenBrush)); }
  // "Configuration > Plume/Pinceau".
  CSetupPenBrush* OpenPanel() {
    Choose(cmd::kPenBrush);
    QApplication::processEvents();
    CSetupPenBrush* panel = Panel();
    EXPECT_NE(panel, nullptr);
    return panel;
  }
  // A click on a line of the style list.
  void ClickStyle(CSetupPenBrush* panel, int line) {
    QListWidget* list = panel->StyleList();
    const QRect r = list->visualItemRect(list->item(line));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
  }
  // All the text of an edit replaced by what the user types, then the
  // panel's second of patience.
  void TypeInto(QLineEdit* edit, const char* typed) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
    (void)QTest::qWaitFor(
        [this] {
          CSetupPenBrush* panel = Panel();
          return !panel || (!panel->WidthPending() && !panel->MiterPending());
        },
        10000);
    QApplication::processEvents();
  }
  EPath* Only(std::size_t i) {
    const auto paths = LivePaths();
    return i < paths.size() ? paths[i] : nullptr;
  }
  // The share of inked pixels along the top edge of a path as the view
  // shows it (the row of the edge most inked, within two pixels).
  double TopEdgeInk(EPath* p) {
    const CRect d = DeviceBox(p);
    const QImage image = Picture();
    double best = 0;
    for (int y = d.top - 2; y <= d.top + 2; ++y) {
      int ink = 0, n = 0;
      for (int x = d.left + 6; x < d.right - 6; ++x, ++n) ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
      best = std::max(best, n ? double(ink) / n : 0.0);
    }
    return best;
  }
  void SelectOnly(EPath* p) {
    ClickOnPaper();
    const CRect b = Box(p);
    ClickOn(CPoint(b.left, (b.top + b.bottom) / 2));
    EXPECT_TRUE(p->IsSelected());
  }
};

// The length of a stroke, in the cutter's steps.
double Length(const Stroke& s) {
  double n = 0;
  for (std::size_t i = 1; i < s.size(); ++i) n += std::hypot(s[i].x - s[i - 1].x, s[i].y - s[i - 1].y);
  return n;
}

}  // namespace

// Every change of the panel reaches the selected rectangle at once as one
// step of the history, and is the default of the rectangle drawn next.
TEST(PenBrushWalk, EachChangeReachesTheSelectionAsOneStepAndIsTheNextShapesDefault) {
  PenDefaultsKept kept;
  PenWalk w("pen_walk_steps");
  g_displayUnit = kMm;
  EPath* first = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
  ASSERT_NE(first, nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.SelectOnly(first);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), QString("Plume"));
  Road road(w);
  EXPECT_GT(w.TopEdgeInk(first), 0.95) << "a solid outline";

  w.ClickStyle(panel, 2);  // "KissCut1 - - - - - - - -"
  EXPECT_EQ(first->GetPenStyle(), 7);
  // Shown at once as a dashed outline.
  EXPECT_GT(w.TopEdgeInk(first), 0.2);
  EXPECT_LT(w.TopEdgeInk(first), 0.8);
  road.Done("kiss-cut 1");
  w.ClickStyle(panel, 3);  // "KissCut2 __  __  __ __  __"
  EXPECT_EQ(first->GetPenStyle(), 8);
  road.Done("kiss-cut 2");

  // Half a millimetre, as a French user writes it.
  w.TypeInto(panel->WidthEdit(), "0,5");
  EXPECT_EQ(first->GetPenWidth(), PenWidthFromUnit(0.5, kMm));
  EXPECT_EQ(first->GetPenWidth(), 196);
  road.Done("width 0,5 mm");

  // What is no number is refused with the program's message; nothing changes.
  ScopedMessageRecorder messages;
  {
    const auto before = w.Bytes();
    w.TypeInto(panel->WidthEdit(), "0,5x");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(std::string(messages.Last().text.GetString()), "Entrez un nombre.");
    EXPECT_EQ(w.Bytes(), before);
    w.TypeInto(panel->WidthEdit(), "0,5");
    EXPECT_EQ(messages.Count(), 1u);
    messages.Clear();
  }

  w.TypeInto(panel->MiterEdit(), "7,5");
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_EQ(first->GetMiterLimit(), 7.5f) << "a miter limit typed with a decimal comma";
  road.Done("miter 7,5");

  QTest::mouseClick(panel->CapRadio(2), Qt::LeftButton);
  EXPECT_EQ(first->GetLineCap(), 0x200);
  road.Done("flat cap");
  QTest::mouseClick(panel->JoinRadio(2), Qt::LeftButton);
  EXPECT_EQ(first->GetLineJoin(), 0x2000);
  road.Done("miter join");

  panel->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(panel->windowTitle(), QString("Pinceau"));
  QTest::mouseClick(panel->BrushTypeRadio(1), Qt::LeftButton);  // "Hachuré"
  EXPECT_EQ(first->GetBrushStyle(), BS_HATCHED);
  road.Done("hatched");
  ASSERT_TRUE(panel->HatchRadio(3)->isEnabled());
  QTest::mouseClick(panel->HatchRadio(3), Qt::LeftButton);  // "Croiser"
  EXPECT_EQ(first->GetBrushHatch(), HS_CROSS);
  road.Done("cross hatch");

  // The next rectangle takes all of it.
  EPath* second = w.DrawRectangle(QPoint(400, 200), QPoint(600, 340));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->GetPenStyle(), 8);
  EXPECT_EQ(second->GetPenWidth(), 196);
  EXPECT_EQ(second->GetMiterLimit(), 7.5f);
  EXPECT_EQ(second->GetLineCap(), 0x200);
  EXPECT_EQ(second->GetLineJoin(), 0x2000);
  EXPECT_EQ(second->GetBrushStyle(), BS_HATCHED);
  EXPECT_EQ(second->GetBrushHatch(), HS_CROSS);

  // Saved and opened again: both keep what the panel gave them.
  w.ExpectTheSameAfterReopening("pen_walk.ovn");
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EPath* back = w.Only(i);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPenStyle(), 8);
    EXPECT_EQ(back->GetPenWidth(), 196);
    EXPECT_EQ(back->GetMiterLimit(), 7.5f);
    EXPECT_EQ(back->GetLineCap(), 0x200);
    EXPECT_EQ(back->GetLineJoin(), 0x2000);
    EXPECT_EQ(back->GetBrushStyle(), BS_HATCHED);
    EXPECT_EQ(back->GetBrushHatch(), HS_CROSS);
  }
}

// In the outlines-only display every outline is drawn one pixel thin: a
// width typed in the panel above the thinnest ends that display, so that
// the sign maker sees the width given; the menu's check goes with it.
TEST(PenBrushWalk, AWidthTypedEndsTheOutlinesOnlyDisplay) {
  PenDefaultsKept kept;
  PenWalk w("pen_walk_outlines");
  g_displayUnit = kMm;
  EPath* shape = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
  ASSERT_NE(shape, nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.SelectOnly(shape);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  w.Choose(kShowOutlinesOnly);
  ASSERT_TRUE(w.MenuAction(kShowOutlinesOnly)->isChecked());
  w.TypeInto(panel->WidthEdit(), "2");
  EXPECT_EQ(shape->GetPenWidth(), PenWidthFromUnit(2, kMm));
  EXPECT_FALSE(w.MenuAction(kShowOutlinesOnly)->isChecked());
  // Seen: the left edge of the rectangle about 2 mm wide on screen (the
  // pen centred on the outline).
  w.ClickOnPaper();
  const CRect d = w.DeviceBox(shape);
  const QImage shown = w.Picture();
  const int y = (d.top + d.bottom) / 2;
  int ink = 0;
  for (int x = d.left - 20; x < d.left + 20; ++x) ink += (shown.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  const double perPixel = w.view->View().DocUnitsPerPixel();
  EXPECT_GE(ink, static_cast<int>(PenWidthFromUnit(2, kMm) / perPixel) - 2);
  // The thinnest width typed leaves the display as the user set it.
  w.Choose(kShowOutlinesOnly);
  ASSERT_TRUE(w.MenuAction(kShowOutlinesOnly)->isChecked());
  w.SelectOnly(shape);
  w.TypeInto(panel->WidthEdit(), "0,0762");
  EXPECT_EQ(shape->GetPenWidth(), 30);
  EXPECT_TRUE(w.MenuAction(kShowOutlinesOnly)->isChecked());
  w.Choose(kShowOutlinesOnly);
}

// The join chosen shows at once on a wide outline's outer corner: square
// with the miter join, cut off or rounded with the others.
TEST(PenBrushWalk, JoinsShowAtOnceOnAWideOutline) {
  PenDefaultsKept kept;
  PenWalk w("pen_walk_joins");
  g_displayUnit = kMm;
  EPath* shape = w.DrawRectangle(QPoint(200, 220), QPoint(400, 340));
  ASSERT_NE(shape, nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.SelectOnly(shape);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  w.TypeInto(panel->WidthEdit(), "4");
  ASSERT_EQ(shape->GetPenWidth(), PenWidthFromUnit(4, kMm));
  const double half = PenWidthFromUnit(4, kMm) / w.view->View().DocUnitsPerPixel() / 2;
  // The outer corner of the pen at the top left, a pixel inside the square
  // a miter join fills.
  const auto corner = [&] {
    w.ClickOnPaper();
    const CRect d = w.DeviceBox(shape);
    const QPoint p(static_cast<int>(d.left - half + 1.5), static_cast<int>(d.top - half + 1.5));
    const QRgb c = w.Picture().pixel(p) & 0xFFFFFF;
    w.SelectOnly(shape);
    return c != 0xFFFFFF;
  };
  struct Case {
    int radio;
    int join;
    bool inked;
  };
  for (const Case& c : {Case{2, 0x2000, true}, Case{1, 0x1000, false}, Case{0, 0, false}}) {
    SCOPED_TRACE(c.join);
    QTest::mouseClick(panel->JoinRadio(c.radio), Qt::LeftButton);
    ASSERT_EQ(shape->GetLineJoin(), c.join);
    EXPECT_EQ(corner(), c.inked);
  }
}

// In English: the panel's tabs, a refused width told in English, and
// "Apply" taking a width and a miter limit typed with decimal commas at
// once, the width kept as the default pen size of the next runs.
TEST(PenBrushWalk, ApplyTakesTypedValuesInEnglishToo) {
  PenDefaultsKept kept;
  LanguageForScope english("en");
  PenWalk w("pen_walk_english");
  g_displayUnit = kMm;
  EPath* shape = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
  ASSERT_NE(shape, nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.SelectOnly(shape);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Tabs()->tabText(0), QString("Pen"));
  EXPECT_EQ(panel->Tabs()->tabText(1), QString("Brush"));
  EXPECT_EQ(panel->StyleList()->item(0)->text(), QString("Solid _________"));
  ScopedMessageRecorder messages;
  w.TypeInto(panel->WidthEdit(), "abc");
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(std::string(messages.Last().text.GetString()), "Enter a number.");
  messages.Clear();

  // Typed, then "Apply" at once, before the second of patience is over.
  for (auto [edit, typed] : {std::pair{panel->WidthEdit(), "0,3"}, std::pair{panel->MiterEdit(), "4,5"}}) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
  }
  QPushButton* apply = nullptr;
  for (QPushButton* b : panel->findChildren<QPushButton*>())
    if (b->text() == "Apply") apply = b;
  ASSERT_NE(apply, nullptr);
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_EQ(shape->GetPenWidth(), PenWidthFromUnit(0.3, kMm));
  EXPECT_EQ(shape->GetMiterLimit(), 4.5f);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "DefaultPenSize", 0), PenWidthFromUnit(0.3, kMm));
  pavrino::app::testing::Wait(1300);  // the pending timer changes nothing more
  EXPECT_EQ(messages.Count(), 0u);
}

// A width typed key by key into the palette's width box or the panel's,
// with a decimal comma: the selected outline takes it as one step of the
// history, which one Ctrl+Z takes back whole; a negative width is refused
// and the outline keeps its width.
TEST(PenBrushWalk, ATypedWidthIsOneStepAndANegativeOneIsRefused) {
  PenDefaultsKept kept;
  PenWalk w("pen_walk_typed_width");
  g_displayUnit = kMm;
  EPath* shape = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
  ASSERT_NE(shape, nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  const struct {
    const char* box;
    QLineEdit* edit;
    const char* told;  // the message on a negative width, if any
  } rows[] = {{"palette", qobject_cast<QLineEdit*>(palette->Control(kCtlWidthEdit)), nullptr},
              {"panel", panel->WidthEdit(), "Entrez une épaisseur positive ou nulle."}};
  const int half = PenWidthFromUnit(0.5, kMm);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.box);
    ASSERT_NE(row.edit, nullptr);
    w.SelectOnly(shape);
    const int width = shape->GetPenWidth();
    ASSERT_NE(width, half);
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    row.edit->setFocus();
    row.edit->selectAll();
    QTest::keyClick(row.edit, Qt::Key_Backspace);
    QTest::keyClicks(row.edit, "0,5");
    EXPECT_TRUE(QTest::qWaitFor([&] { return shape->GetPenWidth() == half; }, 5000));
    w.OneStep(before, steps, "a typed width");
    EXPECT_EQ(shape->GetPenWidth(), half);

    ScopedMessageRecorder messages;
    row.edit->setFocus();
    row.edit->selectAll();
    QTest::keyClicks(row.edit, "-2");
    pavrino::app::testing::Wait(1300);
    EXPECT_EQ(shape->GetPenWidth(), half);
    ASSERT_EQ(messages.Count(), row.told ? 1u : 0u);
    if (row.told) {
      EXPECT_EQ(messages.Last().text.ToUtf8(), row.told);
    }
    // Undone to the width before, for the next box.
    w.Focus();
    while (w.doc->m_undoStep > steps) w.Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(shape->GetPenWidth(), width);
  }
}

// A miter limit below one typed in the panel, left for its second of
// patience or taken by "Apply": refused with a message in the user's
// language, the selected outline and the next shapes' default keeping the
// limit they had, the drawing unchanged.
TEST(PenBrushWalk, AMiterLimitBelowOneIsRefused) {
  const char* const french = "Entrez une limite d'angle de 1 ou plus.";
  const char* const english = "Enter a miter limit of 1 or more.";
  const struct {
    const char* typed;
    const char* language;
    bool apply;  // "Apply" pressed at once
    const char* told;
  } rows[] = {
      {"-2", "fr", false, french},
      {"0,5", "fr", false, french},
      {"-3,5", "en", true, english},
      {"0", "en", true, english},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.typed) + (row.apply ? " applied" : " left"));
    PenDefaultsKept kept;
    LanguageForScope language(row.language);
    PenWalk w("pen_walk_miter_below_one");
    EPath* shape = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
    ASSERT_NE(shape, nullptr);
    w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    w.SelectOnly(shape);
    CSetupPenBrush* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    w.TypeInto(panel->MiterEdit(), "7,5");
    ASSERT_EQ(shape->GetMiterLimit(), 7.5f);
    const auto before = w.Bytes();
    ScopedMessageRecorder messages;
    QLineEdit* edit = panel->MiterEdit();
    // The field clicked into: the panel is the active window, and a click on
    // its Apply takes the focus from the field.
    edit->window()->activateWindow();
    QApplication::processEvents();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, row.typed);
    if (row.apply) {
      QPushButton* apply = nullptr;
      for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->text() == (std::string(row.language) == "en" ? "Apply" : "Appliquer")) apply = b;
      ASSERT_NE(apply, nullptr);
      QTest::mouseClick(apply, Qt::LeftButton);
    }
    // The second of patience over: told once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->MiterPending(); }, 10000));
    QApplication::processEvents();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), row.told);
    EXPECT_EQ(shape->GetMiterLimit(), 7.5f);
    EXPECT_EQ(PenPanelMiterLimit, 7.5f);
    EXPECT_EQ(w.Bytes(), before);
  }
}

// A width typed in the palette or the pen panel, then at once a click on
// another shape in the drawing: the width goes to the shape it was typed
// for, the one clicked keeps its own.
TEST(PenBrushWalk, AWidthTypedThenAnotherShapeClickedStaysWithTheFirst) {
  PenDefaultsKept kept;
  PenWalk w("pen_walk_width_then_click");
  g_displayUnit = kMm;
  EPath* typedFor = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
  EPath* clicked = w.DrawRectangle(QPoint(400, 200), QPoint(600, 340));
  ASSERT_NE(typedFor, nullptr);
  ASSERT_NE(clicked, nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  const struct {
    const char* box;
    QLineEdit* edit;
    const char* typed;
    double mm;
  } rows[] = {{"palette", qobject_cast<QLineEdit*>(palette->Control(kCtlWidthEdit)), "0,5", 0.5},
              {"panel", panel->WidthEdit(), "0,7", 0.7}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.box);
    ASSERT_NE(row.edit, nullptr);
    w.SelectOnly(typedFor);
    const int width = clicked->GetPenWidth();
    // The field clicked into: its window is the active one.
    row.edit->window()->activateWindow();
    QApplication::processEvents();
    row.edit->setFocus();
    ASSERT_TRUE(row.edit->hasFocus());
    row.edit->selectAll();
    QTest::keyClick(row.edit, Qt::Key_Backspace);
    QTest::keyClicks(row.edit, row.typed);
    // The other shape's outline clicked, as the mouse does it (a click in
    // another window than the field's makes that window the active one).
    if (row.edit->window() != w.view->window()) {
      w.view->window()->activateWindow();
      QApplication::processEvents();
    }
    const CRect r = w.Box(clicked);
    const QPoint on = w.Dev(CPoint(r.left, (r.top + r.bottom) / 2));
    QTest::mouseClick(w.view, Qt::LeftButton, Qt::NoModifier, on);
    QApplication::processEvents();
    ASSERT_TRUE(clicked->IsSelected());
    ASSERT_FALSE(typedFor->IsSelected());
    pavrino::app::testing::Wait(1300);
    EXPECT_EQ(typedFor->GetPenWidth(), PenWidthFromUnit(row.mm, kMm));
    EXPECT_EQ(clicked->GetPenWidth(), width);
  }
}

// The two kiss-cut styles chosen in the panel are cut as dashes: style 7 in
// stretches of about 500 units (0.05 inch), style 8 of about 1000, with
// uncut stretches as long between them; a solid outline is cut whole.
TEST(PenBrushWalk, KissCutOutlinesAreCutAsDashes) {
  PenDefaultsKept kept;
  PenWalk w("pen_walk_kiss");
  g_displayUnit = kMm;
  EPath* solid = w.DrawRectangle(QPoint(100, 200), QPoint(200, 300));
  EPath* kiss1 = w.DrawRectangle(QPoint(240, 200), QPoint(340, 300));
  EPath* kiss2 = w.DrawRectangle(QPoint(380, 200), QPoint(480, 300));
  ASSERT_TRUE(solid && kiss1 && kiss2);
  CSetupPenBrush* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  w.SelectOnly(kiss1);
  w.ClickStyle(panel, 2);
  w.SelectOnly(kiss2);
  w.ClickStyle(panel, 3);
  ASSERT_EQ(solid->GetPenStyle(), 0);
  ASSERT_EQ(kiss1->GetPenStyle(), 7);
  ASSERT_EQ(kiss2->GetPenStyle(), 8);
  w.SaveAndReopen("kiss.ovn");
  ASSERT_EQ(w.Only(1)->GetPenStyle(), 7);
  ASSERT_EQ(w.Only(2)->GetPenStyle(), 8);
  const CRect boxes[3] = {w.Box(w.Only(0)), w.Box(w.Only(1)), w.Box(w.Only(2))};

  w.ClickOnPaper();
  cutting::CColorCutDialog* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  // "Vers un fichier".
  if (!cut->toFile->isChecked())
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  const std::string sent = CutToFile(cut, w.box.dir / "kiss.plt");
  const std::vector<Stroke> strokes = ParseHpgl(sent);
  ASSERT_FALSE(strokes.empty()) << sent;
  // The strokes of each rectangle, found by where they lie.
  std::vector<Stroke> of[3];
  for (const Stroke& s : strokes) {
    const CRect b = BoxOf(s);
    for (int i = 0; i < 3; ++i) {
      CRect steps(Steps(CPoint(boxes[i].left, boxes[i].top)), Steps(CPoint(boxes[i].right, boxes[i].bottom)));
      steps.NormalizeRect();
      steps.InflateRect(3, 3);
      if (steps.PtInRect(CPoint(b.left, b.top)) && steps.PtInRect(CPoint(b.right - 1, b.bottom - 1))) of[i].push_back(s);
    }
  }
  const double perimeter[3] = {
      2.0 * (boxes[0].Width() + boxes[0].Height()) * 1016.0 / 10000.0,
      2.0 * (boxes[1].Width() + boxes[1].Height()) * 1016.0 / 10000.0,
      2.0 * (boxes[2].Width() + boxes[2].Height()) * 1016.0 / 10000.0,
  };
  ASSERT_EQ(of[0].size(), 1u) << "the solid outline is one cut";
  EXPECT_NEAR(Length(of[0][0]), perimeter[0], 4.0);
  struct Case {
    int i;
    double dash;  // steps
  };
  for (const Case c : {Case{1, 500 * 1016.0 / 10000.0}, Case{2, 1000 * 1016.0 / 10000.0}}) {
    SCOPED_TRACE(c.i);
    ASSERT_GT(of[c.i].size(), 3u);
    double cutLength = 0;
    for (std::size_t k = 0; k < of[c.i].size(); ++k) {
      const double l = Length(of[c.i][k]);
      cutLength += l;
      // Each dash just over the dash length (the densified pieces are up
      // to 133 units, 14 steps, long); a dash turning a corner measures
      // along the outline. The first is measured from the outline's start
      // but cut from its second point: one piece shorter.
      EXPECT_GT(l, c.dash - (k == 0 ? 16 : 2)) << k;
      EXPECT_LT(l, c.dash + 16) << k;
    }
    // About half of the outline is cut.
    EXPECT_GT(cutLength, perimeter[c.i] * 0.4);
    EXPECT_LT(cutLength, perimeter[c.i] * 0.6);
  }
}

}  // namespace pen_brush_walk_gui_test
