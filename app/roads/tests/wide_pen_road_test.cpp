// Lines drawn with wide pens made ready for the cutter from the main window:
// "Chemin > Plume en double lignes" turns a 2 mm wide line and a rectangle
// drawn with a 1 mm pen into filled outlines of their strokes, leaves a
// hairline alone, in one undo step; the drawing is saved and opened again
// and cut to a file that hp2xx reads.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/path/offset_dialogs.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "app/testing/road_window.h"
#include "app/testing/square_path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace wide_pen_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kSelectAll = 33090;

EPath* StrokedPath(std::vector<CPoint> pts, bool closed, int penWidth, COLORREF colour) {
  EPath* p = LinePath(std::move(pts), closed);
  p->SetPenWidth(penWidth, 0);
  p->SetPenColor(colour, 0);
  p->SetBrushStyle(1, 0);
  p->SetLineJoin(8192);  // miter
  p->SetLineCap(512);    // flat
  p->RecalcBounds(1);
  return p;
}

int Contours(const EPath& p) { return static_cast<int>(std::count(p.m_kinds.begin(), p.m_kinds.end(), kNodeMove)); }

}  // namespace

TEST(WidePenRoad, WidePensBecomeOutlinesThatAreSavedAndCut) {
  RoadWindow w("wide_pen_road");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 180), green = RGB(0, 150, 0);
  // A 2 mm (787 units) line, a rectangle drawn with a 1 mm pen and a
  // hairline, an inch from one another.
  EPath* line = StrokedPath({CPoint(10000, 10000), CPoint(40000, 10000)}, false, 787, red);
  EPath* rect = StrokedPath({CPoint(10000, 20000), CPoint(30000, 20000), CPoint(30000, 30000), CPoint(10000, 30000),
                             CPoint(10000, 20000)},
                            true, 394, blue);
  EPath* hair = StrokedPath({CPoint(10000, 40000), CPoint(40000, 40000)}, false, 40, green);
  for (EPath* p : {line, rect, hair}) w.doc->AddElement(p, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);

  // The entry is in the Path menu, greyed while nothing is selected.
  QAction* entry = w.MenuAction(cmd::kPensToDoubleLines);
  ASSERT_NE(entry, nullptr) << "no menu entry";
  EXPECT_EQ(entry->text().toStdString(), "Plume en &double lignes");
  EXPECT_FALSE(entry->isEnabled());
  w.Choose(kSelectAll);
  ASSERT_EQ(w.Selected().size(), 3u);

  const auto before = w.Bytes();
  const int steps = w.doc->m_undoStep;
  w.Choose(cmd::kPensToDoubleLines);
  EXPECT_TRUE(line->m_erased);
  EXPECT_TRUE(rect->m_erased);
  EXPECT_FALSE(hair->m_erased);
  EXPECT_EQ(hair->GetPenWidth(), 40);

  std::vector<EPath*> made;
  for (EPath* p : w.LivePaths())
    if (p != hair) made.push_back(p);
  ASSERT_EQ(made.size(), 2u);
  EPath* band = nullptr;
  EPath* frame = nullptr;
  for (EPath* p : made) (w.Box(p).top < 15000 ? band : frame) = p;
  ASSERT_NE(band, nullptr);
  ASSERT_NE(frame, nullptr);
  for (EPath* p : made) {
    EXPECT_TRUE(p->IsSelected());
    EXPECT_TRUE(p->m_closed);
    EXPECT_FALSE(p->HasNoFill());
    EXPECT_LE(p->GetPenWidth(), 1);
  }
  // The line: a band as wide as the pen, as long as the line, filled red.
  EXPECT_EQ(band->GetBrushColor(), red);
  EXPECT_NEAR(w.Box(band).Height(), 787, 2);
  EXPECT_NEAR(w.Box(band).Width(), 30000, 2);
  // The rectangle: a frame as wide as the pen, its hole a contour of its own.
  EXPECT_EQ(frame->GetBrushColor(), blue);
  EXPECT_EQ(Contours(*frame), 2);
  EXPECT_NEAR(w.Box(frame).Width(), 20000 + 394, 2);
  EXPECT_NEAR(w.Box(frame).Height(), 10000 + 394, 2);
  // On screen: the band and the frame's sides filled, the hole the page's white.
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(25000, 10000))), red);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(20000, 20000))), blue);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(20000, 25000))), RGB(255, 255, 255));
  // One step: Ctrl+Z gives the drawing back, Ctrl+Y the outlines.
  w.OneStep(before, steps, "wide pens to outlines");

  // Saved and opened again: the same elements, the same bytes.
  w.ExpectTheSameAfterReopening("wide_pens.ovn");
  std::vector<CRect> toCut;
  for (SElem* e : w.Live()) toCut.push_back(w.Box(e));
  ASSERT_EQ(toCut.size(), 3u);

  // Cut to a file: a closed stroke round each outline, and round the
  // frame's hole; hp2xx reads every command.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  const fs::path plt = w.box.dir / "wide_pens.plt";
  std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, plt));
  ASSERT_FALSE(strokes.empty());
  for (const CRect& b : toCut) {
    if (b.Height() <= 100) continue;  // the hairline
    EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "no closed stroke round " << b.left << "," << b.top << " " << b.right
                                                << "," << b.bottom;
  }
  const CRect hole(10000 + 197, 20000 + 197, 30000 - 197, 30000 - 197);
  EXPECT_TRUE(ClosedStrokeRound(strokes, hole)) << "no closed stroke round the frame's hole";
  Hp2xxReading(plt);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace wide_pen_road_test
