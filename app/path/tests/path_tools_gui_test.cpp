// The small path tools reached from the Path and Bitmap menus: drill points,
// the clean-up of self-crossing loops, the path tolerance and the jigsaw
// template, driven through the main window's menu entries and dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "platform/tests/readable_window.h"
#include "app/path/path_tools_commands.h"
#include "app/shell/property_frames.h"
#include "app/shell/profile_port.h"
#include "app/shell/texts.h"
#include "app/draw/shape_commands.h"
#include "app/draw/shape_dialogs.h"
#include "app/testing/drawing_window.h"
#include "app/testing/square_path.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

std::vector<SElem*> Live(SDoc& doc) {
  std::vector<SElem*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) out.push_back(e);
  return out;
}

// Runs the command through its entry in the menu bar; false when it is not
// there or greyed.
bool RunFromMenu(DrawingWindow& w, unsigned id) {
  w.frame->Commands().UpdateAll();
  QAction* a = FindMenuAction(w.frame->menuBar(), id);
  if (a == nullptr || !a->isEnabled()) return false;
  a->trigger();
  QApplication::processEvents();
  return true;
}

// The special-pen sheet through its menu entry: it floats in its frame.
PenSpecial* OpenPenSheet(DrawingWindow& w) {
  if (!RunFromMenu(w, cmd::kEquidistantPoints)) return nullptr;
  CPropertyFrame* frame = PenSpecialFrame(w.frame);
  if (!frame || !frame->isVisible()) return nullptr;
  return dynamic_cast<PenSpecial*>(frame->Sheet());
}


void Undo(DrawingWindow& w) {
  w.frame->Commands().UpdateAll();
  CommandEntry(w.frame, cmd::kEditUndo)->trigger();
}

}  // namespace

TEST(PathToolsWindow, DrillPointsReplaceTheSelectedSquare) {
  DrawingWindow w("path_tools_drill");
  ScopedMessageRecorder messages;
  EPath* square = LinePath({CPoint(10000, 10000), CPoint(20000, 10000), CPoint(20000, 20000), CPoint(10000, 20000),
                           CPoint(10000, 10000)});
  square->Select(1);
  w.doc->AddElement(square, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);

  // The sheet floats at the drawing's corner; Cancel hides it and changes nothing.
  PenSpecial* d = OpenPenSheet(w);
  ASSERT_NE(d, nullptr);
  d->findChild<QPushButton*>("cancel")->click();
  QApplication::processEvents();
  EXPECT_FALSE(PenSpecialFrame(w.frame)->isVisible());
  EXPECT_EQ(Live(*w.doc).size(), 1u);

  // Shown again, the same sheet. One tenth of an inch, two passes: forty
  // points around, one at the start.
  ASSERT_EQ(OpenPenSheet(w), d);
  EXPECT_EQ(d->SpacingEdit()->text(), "0,1");
  d->PassesEdit()->setText("2");
  d->ApplyButton(PenSpecial::kPunching)->click();
  QApplication::processEvents();
  // The sheet stays up for the next change.
  EXPECT_TRUE(PenSpecialFrame(w.frame)->isVisible());
  const auto live = Live(*w.doc);
  ASSERT_EQ(live.size(), 40u);
  EXPECT_TRUE(square->m_erased);
  int twoPasses = 0;
  for (SElem* e : live) {
    ASSERT_TRUE(e->IsPointDrille());
    if (e->GetEngraveDepth().passes == 2) ++twoPasses;
  }
  EXPECT_EQ(twoPasses, 39);
  EXPECT_EQ(messages.Count(), 0u);
  // They are on screen: the view paints the crosses.
  const QImage shown = w.view->grab().toImage();
  EXPECT_FALSE(shown.isNull());

  Undo(w);
  ASSERT_EQ(Live(*w.doc).size(), 1u);
  EXPECT_FALSE(square->m_erased);
}

// Every page of the special-pen sheet shows its texts whole in French and in
// English, in the program's font, inside its frame of 220 pixels (wider only
// as far as the sheet needs: the three tabs' titles side by side, with no
// scroll arrows), and none of its controls lies over another.
TEST(PathToolsWindow, SpecialPenTextsShowWholeInBothLanguages) {
  struct Case {
    const char* language;
    const char* passes;
    const char* tabs[3];
    const char* stitching[2];  // the stitch's radius and space: French sets a blank before the colon, English not
  };
  for (const Case& c : {Case{"fr", "Nombre de passes :", {"Poinçonnage", "Couture", "Ciseau"}, {"Rayon (po) :", "Espace (po) :"}},
                        Case{"en", "Number of passes:", {"Punching", "Stitching", "Scissors"}, {"Radius (in):", "Space (in):"}}}) {
    SetStringLanguage(c.language);
    DrawingWindow w("path_tools_texts");
    EPath* square = LinePath({CPoint(0, 0), CPoint(1000, 0), CPoint(1000, 1000), CPoint(0, 0)});
    square->Select(1);
    w.doc->AddElement(square, false);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    PenSpecial* d = OpenPenSheet(w);
    ASSERT_NE(d, nullptr);
    CPropertyFrame* frame = PenSpecialFrame(w.frame);
    EXPECT_EQ(frame->width(), std::max(220, d->minimumSizeHint().width())) << c.language;
    EXPECT_EQ(d->width(), frame->width()) << c.language;
    QTabBar* tabs = d->Pages()->tabBar();
    ASSERT_EQ(tabs->count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(c.tabs[i])) << c.language;
      EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << c.language << " tab " << i;
    }
    bool passesShown = false;
    for (QLabel* l : d->findChildren<QLabel*>()) passesShown |= l->text() == c.passes;
    EXPECT_TRUE(passesShown) << c.language;
    for (const char* stitching : c.stitching) {
      bool shown = false;
      for (QLabel* l : d->findChildren<QLabel*>()) shown |= l->text() == QString::fromUtf8(stitching);
      EXPECT_TRUE(shown) << stitching;
    }
    for (int page : {PenSpecial::kPunching, PenSpecial::kStitching, PenSpecial::kScissors}) {
      d->Pages()->setCurrentIndex(page);
      QApplication::processEvents();
      EXPECT_EQ(readable::UnreadableText(frame), "") << c.language << " page " << page;
    }
  }
  SetStringLanguage("fr");
}

// The special pen's fields show the language's decimal mark (a French sheet
// showed "0.1" and "0.2"), and each page reads back either mark: the
// stitch's circles and the drill points' spacing are the numbers typed. A
// text with two marks ("1,2,3", "1.2,3") is refused as no number.
TEST(PathToolsWindow, SpecialPenFieldsShowAndReadTheLanguagesDecimals) {
  struct Case {
    const char* language;
    const char* spacing;  // shown at first
    const char* radius;
    const char* space;
    const char* typedRadius;
    const char* typedSpacing;
    const char* lowest;  // in the refusal of a spacing too small
  };
  for (const Case& c : {Case{"fr", "0,1", "0,2", "0", "0,05", "0.25", "0,001"}, Case{"fr", "0,1", "0,2", "0", "0.05", "0,25", "0,001"},
                        Case{"en", "0.1", "0.2", "0", "0.05", "0,25", "0.001"}, Case{"en", "0.1", "0.2", "0", "0,05", "0.25", "0.001"}}) {
    SCOPED_TRACE(std::string(c.language) + " " + c.typedRadius + " " + c.typedSpacing);
    LanguageForScope language(c.language);
    DrawingWindow w("path_tools_decimals");
    ScopedMessageRecorder messages;
    EPath* square = LinePath({CPoint(10000, 10000), CPoint(30000, 10000), CPoint(30000, 30000), CPoint(10000, 30000),
                             CPoint(10000, 10000)});
    square->Select(1);
    w.doc->AddElement(square, false);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    PenSpecial* d = OpenPenSheet(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->SpacingEdit()->text(), c.spacing);
    EXPECT_EQ(d->RadiusEdit()->text(), c.radius);
    EXPECT_EQ(d->SpaceEdit()->text(), c.space);

    // Stitching: circles of the radius typed along the square.
    d->Pages()->setCurrentIndex(PenSpecial::kStitching);
    d->RadiusEdit()->setText(c.typedRadius);
    d->ApplyButton(PenSpecial::kStitching)->click();
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(ProgramProfile().GetInt("Piercing", "Radius", 0), 50);
    auto live = Live(*w.doc);
    ASSERT_GT(live.size(), 1u);
    for (std::size_t i = 1; i < live.size(); ++i) {
      ASSERT_TRUE(live[i]->IsCircle());
      CRect b;
      live[i]->GetBounds(&b, FALSE);
      b.NormalizeRect();
      EXPECT_NEAR(b.Width(), 1000, 2);  // 0.05 inch of radius
    }
    Undo(w);
    ASSERT_EQ(Live(*w.doc).size(), 1u);

    // Punching: a spacing too small is refused, its lowest value written as
    // the language writes it; then the spacing typed, a quarter inch, which
    // the profile keeps.
    square->Select(1);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    d->Pages()->setCurrentIndex(PenSpecial::kPunching);
    // A text with two marks is no number, whichever they are.
    for (const char* twoMarks : {"1,2,3", "1.2,3"}) {
      SCOPED_TRACE(twoMarks);
      d->SpacingEdit()->setText(twoMarks);
      d->ApplyButton(PenSpecial::kPunching)->click();
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), c.language[0] == 'f' ? "Entrez un nombre." : "Please enter a number.");
      EXPECT_EQ(d->SpacingEdit()->text(), twoMarks);
      EXPECT_EQ(Live(*w.doc).size(), 1u);
      messages.Clear();
    }
    d->SpacingEdit()->setText("0");
    d->ApplyButton(PenSpecial::kPunching)->click();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), EnterNumberBetween(c.lowest, "1000"));
    EXPECT_EQ(Live(*w.doc).size(), 1u);
    messages.Clear();
    d->SpacingEdit()->setText(c.typedSpacing);
    d->PassesEdit()->setText("1");
    d->ApplyButton(PenSpecial::kPunching)->click();
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(ProgramProfile().GetInt("Piercing", "Distance", 0), 2500);
    EXPECT_EQ(Live(*w.doc).size(), 32u);  // eight inches around, one point every quarter inch
  }
}

TEST(PathToolsWindow, ScissorEdgeAndStitchingFromTheSpecialPen) {
  DrawingWindow w("path_tools_scissors");
  ScopedMessageRecorder messages;
  EPath* square = LinePath({CPoint(10000, 10000), CPoint(30000, 10000), CPoint(30000, 30000), CPoint(10000, 30000),
                           CPoint(10000, 10000)});
  square->Select(1);
  w.doc->AddElement(square, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  // Preset 1: pointed teeth; the square gives way to its toothed edge.
  PenSpecial* d = OpenPenSheet(w);
  ASSERT_NE(d, nullptr);
  d->Pages()->setCurrentIndex(PenSpecial::kScissors);
  d->Presets()->setCurrentRow(1);
  d->ApplyButton(PenSpecial::kScissors)->click();
  QApplication::processEvents();
  auto live = Live(*w.doc);
  ASSERT_EQ(live.size(), 1u);
  ASSERT_TRUE(live[0]->IsPath());
  auto* edge = static_cast<EPath*>(live[0]);
  EXPECT_TRUE(edge->m_closed);
  EXPECT_GT(edge->m_kinds.size(), 20u);
  EXPECT_TRUE(square->m_erased);
  Undo(w);
  ASSERT_EQ(Live(*w.doc).size(), 1u);
  EXPECT_FALSE(square->m_erased);

  // Stitching: circles of 0.05 inch along the square, which stays.
  square->Select(1);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  d->Pages()->setCurrentIndex(PenSpecial::kStitching);
  d->RadiusEdit()->setText("0.05");
  d->SpaceEdit()->setText("0");
  d->ApplyButton(PenSpecial::kStitching)->click();
  QApplication::processEvents();
  live = Live(*w.doc);
  ASSERT_GT(live.size(), 50u);
  EXPECT_EQ(live[0], square);
  for (std::size_t i = 1; i < live.size(); ++i) EXPECT_TRUE(live[i]->IsCircle());
  EXPECT_EQ(messages.Count(), 0u);
}

TEST(PathToolsWindow, EraseIntersectionCutsTheLoopOut) {
  DrawingWindow w("path_tools_erase");
  EPath* bowtie = LinePath({CPoint(0, 0), CPoint(10000, 10000), CPoint(10000, 0), CPoint(0, 10000), CPoint(0, 0)});
  bowtie->Select(1);
  w.doc->AddElement(bowtie, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  const auto before = bowtie->m_points;
  ASSERT_TRUE(RunFromMenu(w, cmd::kEraseIntersections));
  EXPECT_NE(bowtie->m_points, before);
  for (const CPoint& p : bowtie->m_points) EXPECT_LE(p.x, 5001);
  EXPECT_EQ(std::string(w.doc->GetUndoMenuText().GetString()), "&Annule   Effacement\tCtrl+Z");
  Undo(w);
  EXPECT_EQ(bowtie->m_points, before);
}

// Chemin > Advance path option > Orientation des chemins: the selected
// closed path starts its cut on its run heading left; one Undo restores it.
TEST(PathToolsWindow, PathOrientationStartsTheCutHeadingLeft) {
  DrawingWindow w("path_tools_orientation");
  EPath* rect = LinePath({CPoint(0, 0), CPoint(10000, 0), CPoint(10000, 5000), CPoint(0, 5000), CPoint(0, 0)});
  rect->Select(1);
  w.doc->AddElement(rect, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  const auto before = rect->m_points;
  QAction* entry = FindMenuAction(w.frame->menuBar(), cmd::kPathOrientation);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->text().isEmpty());
  ASSERT_TRUE(RunFromMenu(w, cmd::kPathOrientation));
  ASSERT_GE(rect->m_points.size(), 2u);
  const CPoint a = rect->m_points[0], b = rect->m_points[1];
  EXPECT_EQ(a.y, b.y);  // a straight run heading left
  EXPECT_LT(b.x, a.x);
  EXPECT_EQ(rect->m_points.front(), rect->m_points.back());
  EXPECT_EQ(std::string(w.doc->GetUndoMenuText().GetString()), "Annuler l'orientation des chemins");
  Undo(w);
  EXPECT_EQ(rect->m_points, before);
  // Nothing selected: greyed.
  rect->Select(0);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  EXPECT_FALSE(RunFromMenu(w, cmd::kPathOrientation));
}

TEST(PathToolsWindow, ToleranceRefusesArcOneAndStoresWholeParts) {
  DrawingWindow w("path_tools_tolerance");
  ScopedMessageRecorder messages;
  ProgramProfile().WriteInt("Preference", "TolArc", 32);
  ProgramProfile().WriteInt("Preference", "TolSeg", 30);
  bool stayedOpen = false;
  WhenModal<PathTolerance>([&](PathTolerance* d) {
    EXPECT_EQ(d->ArcEdit()->text(), "32");
    EXPECT_EQ(d->SegmentEdit()->text(), "30");
    d->ArcEdit()->setText("1");
    d->findChild<QPushButton*>("ok")->click();
    stayedOpen = d->isVisible();
    d->ArcEdit()->setText("40.7");
    d->SegmentEdit()->setText("1.9");
    d->findChild<QPushButton*>("ok")->click();
  });
  ASSERT_TRUE(RunFromMenu(w, cmd::kPathTolerance));
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.ToUtf8().find("400"), std::string::npos);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "TolArc", 0), 40);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "TolSeg", 0), 1);

  // Cancel keeps them.
  WhenModal<PathTolerance>([](PathTolerance* d) {
    d->ArcEdit()->setText("300");
    d->findChild<QPushButton*>("cancel")->click();
  });
  ASSERT_TRUE(RunFromMenu(w, cmd::kPathTolerance));
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "TolArc", 0), 40);
}

TEST(PathToolsWindow, JigsawTemplateOverTheSelectedPicture) {
  DrawingWindow w("path_tools_jigsaw");
  auto* image = new EBitmap;
  RasterImage img;
  ASSERT_TRUE(img.Create(400, 200, 24));
  img.Fill(RGB(200, 220, 240));
  img.SetResolution(100, 100);
  image->m_pImage->m_bitmap = img;
  image->SetupAfterLoad();
  image->Select(1);
  w.doc->AddElement(image, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  CRect b;
  image->GetBounds(&b, FALSE);
  const QImage before = w.view->grab().toImage();

  // Cancel cuts nothing, whatever size was chosen before it: the drawing,
  // its state and the screen stay as they were.
  const bool modifiedBefore = w.doc->IsModified();
  int chosenBeforeCancel = 0;
  WhenModal<Puzzle>([&chosenBeforeCancel](Puzzle* d) {
    d->Pieces()->setCurrentIndex(2);  // 6x6
    chosenBeforeCancel = d->PiecesPerSide();
    d->CancelButton()->click();
  });
  ASSERT_TRUE(RunFromMenu(w, cmd::kTemplatePuzzle));
  EXPECT_EQ(chosenBeforeCancel, 6);
  ASSERT_EQ(Live(*w.doc).size(), 1u);
  EXPECT_EQ(Live(*w.doc)[0], image);
  EXPECT_TRUE(image->IsSelected());
  EXPECT_EQ(w.doc->IsModified(), modifiedBefore);
  QApplication::processEvents();
  EXPECT_EQ(w.view->grab().toImage(), before);

  WhenModal<Puzzle>([](Puzzle* d) {
    d->Pieces()->setCurrentIndex(1);  // 4x4
    d->OkButton()->click();
  });
  ASSERT_TRUE(RunFromMenu(w, cmd::kTemplatePuzzle));
  auto live = Live(*w.doc);
  ASSERT_EQ(live.size(), 2u);
  ASSERT_TRUE(live[1]->IsPicture());
  auto* group = static_cast<EPicture*>(live[1]);
  EXPECT_TRUE(group->IsSelected());
  ASSERT_EQ(group->GetCount(), 7);  // 3 rows, 3 columns, the frame
  CRect g;
  group->GetBounds(&g, FALSE);
  EXPECT_NEAR(std::min(ElemLeft(g), ElemRight(g)), std::min(ElemLeft(b), ElemRight(b)) + 100, 2);
  EXPECT_NEAR(std::max(ElemLeft(g), ElemRight(g)), std::max(ElemLeft(b), ElemRight(b)) - 100, 2);
  EXPECT_NEAR(std::min(ElemBottom(g), ElemTop(g)), std::min(ElemBottom(b), ElemTop(b)) + 100, 2);
  EXPECT_NEAR(std::max(ElemBottom(g), ElemTop(g)), std::max(ElemBottom(b), ElemTop(b)) - 100, 2);
  for (int i = 0; i < group->GetCount(); ++i) EXPECT_TRUE(group->GetAt(i)->IsPath());
  QApplication::processEvents();
  EXPECT_NE(w.view->grab().toImage(), before);

  Undo(w);
  live = Live(*w.doc);
  ASSERT_EQ(live.size(), 1u);
}

// An arc turning with the angle from -60 to 60 degrees, seen at the view's
// closest zoom on its middle: along the whole visible stretch the outline
// runs through the circle's own points.
TEST(PathToolsWindow, ArcsStayRoundWhenZoomedFarInOnThem) {
  DrawingWindow w("arc_zoom");
  w.frame->resize(1000, 800);
  w.frame->show();
  QApplication::processEvents();
  const int cx = 40000, cy = 20000, r = 300;
  auto* p = new EPath();
  p->m_kinds = {kNodeMove, kNodeArc};
  p->m_points = {{cx + r / 2, cy - 260}, {cx, cy}, {0, 0}, {cx + r / 2, cy + 260}};  // 260 = r sin 60
  p->SetPenColor(RGB(200, 0, 0), 0);
  p->SetBrushStyle(1, 0);  // hollow
  p->RecalcBounds(1);
  w.doc->AddElement(p, false);
  SView& v = w.view->View();
  // The circle first, then the closest zoom on its rightmost stretch.
  auto zoomOn = [&v](int left, int top, int right, int bottom) {
    const CPoint a = v.DocToDev(left, top), b = v.DocToDev(right, bottom);
    v.ZoomToRect(CRect(a.x, a.y, b.x, b.y));
  };
  zoomOn(cx - r - 20, cy + r + 20, cx + r + 20, cy - r - 20);
  const int half = w.view->height() / 9 + 1;
  zoomOn(cx + r - half, cy + half, cx + r + half, cy - half);
  const QImage img = w.Picture();
  double m[6];
  v.DocToDevAffine(m);
  ASSERT_GT(std::fabs(m[0]), 1.5) << "not zoomed in";
  // Red ink: the outline, also where its edge is blended with the paper.
  auto red = [&img](int x, int y) {
    const QRgb c = img.pixel(x, y);
    return qRed(c) - qGreen(c) > 40;
  };
  int rows = 0, worst = 0;
  for (int y = cy - half; y <= cy + half; ++y) {
    const double x = cx + std::sqrt(double(r) * r - double(y - cy) * (y - cy));
    const int px = static_cast<int>(std::lround(m[0] * x + m[4]));
    const int py = static_cast<int>(std::lround(m[3] * y + m[5]));
    if (py < 0 || py >= img.height() || px < 0 || px >= img.width()) continue;
    ++rows;
    // The nearest inked pixel of the row.
    int nearest = 1000;
    for (int dx = -20; dx <= 20; ++dx) {
      const int x2 = px + dx;
      if (x2 >= 0 && x2 < img.width() && red(x2, py)) nearest = std::min(nearest, std::abs(dx));
    }
    worst = std::max(worst, nearest);
  }
  EXPECT_GT(rows, 40);
  EXPECT_LE(worst, 1) << "the outline leaves the circle";
}
