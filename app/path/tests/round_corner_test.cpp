// "Smooth small angles" from the Path menu: the settings window, its
// "Appliquer" rounding the selected outline's corners in one undo step that
// the Edit menu takes back, and the result kept in the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QImage>
#include <QtTest/QTest>

#include "app/path/round_corner_dialog.h"
#include "app/shell/texts.h"
#include "app/shell/view_commands.h"
#include "document/doc.h"
#include "app/testing/drawing_window.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/profile.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace round_corner_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

// A square path added to the drawing, its one selected element.
EPath* SelectedSquare(DrawingWindow& d) {
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                 {CPoint(10000, 5000), CPoint(40000, 5000), CPoint(40000, 30000), CPoint(10000, 30000),
                  CPoint(10000, 5000)});
  p->m_closed = 1;
  p->RecalcBounds(1);
  p->Select(TRUE);
  d.doc->AddElement(p, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  return p;
}

TEST(RoundCornerWindow, AppliedFromThePathMenuUndoneByteForByteAndKeptInTheFile) {
  DrawingWindow d("round_corner_window");
  auto* p = new EPath();
  p->SetGeometry({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                 {CPoint(10000, 5000), CPoint(40000, 5000), CPoint(40000, 30000), CPoint(10000, 30000),
                  CPoint(10000, 5000)});
  p->m_closed = 1;
  p->SetPenColor(RGB(200, 0, 0), 0);
  p->SetPenWidth(300, 0);
  p->RecalcBounds(1);
  p->Select(TRUE);
  d.doc->AddElement(p, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  const QImage sharp = d.Picture();

  d.Choose(4235);
  auto* dlg = dynamic_cast<RoudCorner*>(d.frame->Panel(kMsgRoundCornerDialog));
  ASSERT_NE(dlg, nullptr) << "the settings window is open";
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(dlg->isModal());
  EXPECT_EQ(dlg->AngleEdit()->text(), "90") << "preset from the default";
  // The display unit's radius: 4 of them make the key 40000.
  const int unit = g_displayUnit;
  const double perInch = SCalcul::UnitsPerInch(unit);
  dlg->RadiusEdit()->setText(QString::number(4.0 * perInch / 10.0));  // 0.4 inch in the display unit
  dlg->AngleEdit()->setText("45");
  QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "ANGLE", 0)), 45);

  EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc), 4) << "every corner rounded";
  int k = 0;
  for (int kind : p->m_kinds) {
    if (kind == kNodeArc) {
      const CPoint c = p->m_points[k], e = p->m_points[k + 2];
      EXPECT_NEAR(std::hypot(e.x - c.x, e.y - c.y), 2000.0, 5.0) << "half the radius of 0.4 inch";
    }
    k += NodePointCount(kind);
  }
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(d.doc->m_undoLabels.back(), IDS_UNDO_SMOOTH_ANGLES);
  EXPECT_NE(d.Picture(), sharp) << "the rounded corners show";
  const auto rounded = d.doc->StoreToBytes();
  SDoc reread;
  ASSERT_EQ(reread.LoadFromBytes(rounded), SDoc::ReadResult::ok);
  auto* back = dynamic_cast<EPath*>(reread.m_elements.back());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_kinds, p->m_kinds);
  EXPECT_EQ(back->m_points, p->m_points);

  // The window stays open; Undo gives the sharp square back.
  EXPECT_NE(d.frame->Panel(kMsgRoundCornerDialog), nullptr);
  d.Choose(cmd::kEditUndo);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  d.Choose(cmd::kEditRedo);
  EXPECT_EQ(d.doc->StoreToBytes(), rounded);

  // A radius out of range writes nothing and changes nothing; it is said.
  {
    ScopedMessageRecorder messages;
    dlg->RadiusEdit()->setText("123456");
    QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(messages.Count(), 1u);
  }
  EXPECT_EQ(d.doc->StoreToBytes(), rounded);

  // Closing the window frees its slot.
  dlg->reject();
  QApplication::processEvents();
  EXPECT_EQ(d.frame->Panel(kMsgRoundCornerDialog), nullptr);
}

// A window's choices that cannot reach the settings file are reported once
// (the window writes several), not taken for written; they still hold while
// the program runs and reach the file once it can be written.
TEST(RoundCornerWindow, SettingsThatCannotBeWrittenAreReportedOnce) {
  namespace fs = std::filesystem;
  DrawingWindow d("round_corner_settings_blocked");
  const fs::path folder = d.box.dir / "settings_here";
  std::ofstream(folder) << "x";  // a file where the settings folder should be
  SetProfileFolder(folder);
  const SettingsNotWrittenReports reports(folder);
  EPath* p = SelectedSquare(d);

  d.Choose(4235);
  auto* dlg = dynamic_cast<RoudCorner*>(d.frame->Panel(kMsgRoundCornerDialog));
  ASSERT_NE(dlg, nullptr);
  dlg->RadiusEdit()->setText(QString::number(4.0 * SCalcul::UnitsPerInch(g_displayUnit) / 10.0));
  dlg->AngleEdit()->setText("45");
  QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc), 4) << "the corners are rounded all the same";
  EXPECT_EQ(reports(), 1) << "two values written, one message";
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "ANGLE", 0)), 45) << "the choice holds for the run";
  dlg->AngleEdit()->setText("60");
  QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(reports(), 1) << "the same failure is not told at every click";

  // The folder can be made now: the next choice takes the earlier ones along.
  fs::remove(folder);
  fs::create_directories(folder);
  dlg->AngleEdit()->setText("50");
  QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  std::ifstream in(folder / "profile.ini");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("ANGLE=dword:00000032"), std::string::npos) << text;
  EXPECT_NE(text.find("RAYON="), std::string::npos) << text;
  EXPECT_EQ(reports(), 1);
  dlg->reject();
  QApplication::processEvents();
}

// A radius the window cannot take is refused in the way a field that holds
// no number is: the range is said, the field is given back with its text
// selected, nothing is written and the outline keeps its sharp corners.
TEST(RoundCornerWindow, ARadiusOutOfRangeIsRefusedWithTheRange) {
  DrawingWindow d("round_corner_out_of_range");
  EPath* p = SelectedSquare(d);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  const int storedRadius = static_cast<int>(GetProfileInt("Preference", "RAYON", -7));

  d.Choose(4235);
  auto* dlg = dynamic_cast<RoudCorner*>(d.frame->Panel(kMsgRoundCornerDialog));
  ASSERT_NE(dlg, nullptr);
  dlg->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
  dlg->AngleEdit()->setText("45");
  // The user clicks into the radius field to type.
  QTest::mouseClick(dlg->RadiusEdit(), Qt::LeftButton);
  QApplication::processEvents();
  const std::string range = EnterNumberBetween("0", "99999");
  ASSERT_NE(range.find("99999"), std::string::npos) << range;
  for (const char* typed : {"123456", "-1", "99999.5", "-0.001"}) {
    SCOPED_TRACE(typed);
    ScopedMessageRecorder messages;
    dlg->RadiusEdit()->setText(typed);
    QTest::keyClick(dlg->RadiusEdit(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(messages.Count(), 1u) << "the refusal is said";
    EXPECT_EQ(messages.Last().text.ToUtf8(), range);
    EXPECT_EQ(dlg->RadiusEdit()->selectedText(), QString(typed)) << "the field is given back to type over";
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "RAYON", -7)), storedRadius) << "nothing written";
    EXPECT_EQ(d.doc->StoreToBytes(), before) << "the corners stay sharp";
    EXPECT_EQ(d.doc->m_undoStep, steps);
  }
  // A radius in range is taken without a word.
  ScopedMessageRecorder messages;
  dlg->RadiusEdit()->setText(QString::number(4.0 * SCalcul::UnitsPerInch(g_displayUnit) / 10.0));
  QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc), 4);
  dlg->reject();
  QApplication::processEvents();
}

// The radius typed is kept as typed: a number such as 0,57 is no nearer a
// hair under it once worked out in document units (the key keeps whole
// units, a part of a unit typed beyond them is dropped).
TEST(RoundCornerWindow, TheRadiusTypedIsKeptAsTyped) {
  DrawingWindow d("round_corner_typed_radius");
  SelectedSquare(d);
  d.Choose(4235);
  auto* dlg = dynamic_cast<RoudCorner*>(d.frame->Panel(kMsgRoundCornerDialog));
  ASSERT_NE(dlg, nullptr);
  const struct {
    const char* typed;
    int stored;
  } cases[] = {{"0,57", 5700}, {"0.29", 2900}, {"1,15", 11500}, {"0,25", 2500}, {"0,12345", 1234}, {"2,00009", 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    dlg->RadiusEdit()->setText(c.typed);
    QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "RAYON", -7)), c.stored);
  }
  dlg->reject();
  QApplication::processEvents();
}


// The outline's flattened points, its signed area and whether two of its
// edges cross (an outline folded over itself).
struct Outline {
  std::vector<CPoint> points;
  double signedArea = 0.0;
  bool crossed = false;
  CRect box;
};

Outline Flattened(const EPath& p) {
  Outline o;
  std::vector<int> starts;
  p.FlattenAll(o.points, &starts, 1.0);
  const std::size_t n = o.points.size();
  if (n == 0) return o;
  o.box = CRect(o.points[0].x, o.points[0].y, o.points[0].x, o.points[0].y);
  for (std::size_t i = 0; i < n; ++i) {
    const CPoint a = o.points[i], b = o.points[(i + 1) % n];
    o.signedArea += (static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y) / 2.0;
    o.box.left = std::min(o.box.left, a.x);
    o.box.right = std::max(o.box.right, a.x);
    o.box.top = std::min(o.box.top, a.y);
    o.box.bottom = std::max(o.box.bottom, a.y);
  }
  // Edges that share no end point and cross each other.
  const auto side = [](CPoint a, CPoint b, CPoint c) {
    const double v = static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x);
    return (v > 0) - (v < 0);
  };
  for (std::size_t i = 0; i < n && !o.crossed; ++i) {
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const CPoint a = o.points[i], b = o.points[(i + 1) % n], c = o.points[j], d = o.points[(j + 1) % n];
      if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) {
        o.crossed = true;
        break;
      }
    }
  }
  return o;
}

// Centre and radius of every arc node, in order.
std::vector<std::pair<CPoint, double>> Arcs(const EPath& p) {
  std::vector<std::pair<CPoint, double>> out;
  int k = 0;
  for (int kind : p.m_kinds) {
    if (kind == kNodeArc) {
      const CPoint c = p.m_points[k], e = p.m_points[k + 2];
      out.push_back({c, std::hypot(e.x - c.x, e.y - c.y)});
    }
    k += NodePointCount(kind);
  }
  return out;
}

// A radius too long for the sides of the selected outline rounds each corner
// as far as its sides let it, half a side to each of its two corners: the
// outline is never folded, inverted or reduced to a line.  A radius that fits
// keeps the result it always had.
TEST(RoundCornerWindow, ARadiusTooLongForTheSidesRoundsAsFarAsTheSidesAllow) {
  const std::vector<CPoint> square{CPoint(10000, 5000), CPoint(20000, 5000), CPoint(20000, 15000),
                                   CPoint(10000, 15000), CPoint(10000, 5000)};
  const std::vector<CPoint> bar{CPoint(10000, 5000), CPoint(50000, 5000), CPoint(50000, 15000), CPoint(10000, 15000),
                                CPoint(10000, 5000)};
  const std::vector<CPoint> triangle{CPoint(10000, 5000), CPoint(20000, 5000), CPoint(10000, 15000),
                                     CPoint(10000, 5000)};
  // The results the radii that fit have always given.
  const std::vector<CPoint> within{
      CPoint(12000, 5000),  CPoint(18000, 5000),  CPoint(18000, 7000),  CPoint(0, 0),  CPoint(20000, 7000),
      CPoint(20000, 13000), CPoint(18000, 13000), CPoint(0, 0),         CPoint(18000, 15000), CPoint(12000, 15000),
      CPoint(12000, 13000), CPoint(0, 0),         CPoint(10000, 13000), CPoint(10000, 7000),  CPoint(12000, 7000),
      CPoint(0, 0),         CPoint(12000, 5000)};
  const std::vector<CPoint> halfSide{
      CPoint(12500, 5000),  CPoint(17500, 5000),  CPoint(17500, 7500),  CPoint(0, 0),  CPoint(20000, 7500),
      CPoint(20000, 12500), CPoint(17500, 12500), CPoint(0, 0),         CPoint(17500, 15000), CPoint(12500, 15000),
      CPoint(12500, 12500), CPoint(0, 0),         CPoint(10000, 12500), CPoint(10000, 7500),  CPoint(12500, 7500),
      CPoint(0, 0),         CPoint(12500, 5000)};
  const double circle = 3.14159 * 5000 * 5000;
  const CPoint none(-1, -1);
  const struct Row {
    const char* name;
    std::vector<CPoint> shape;
    double inches;  // the radius typed
    std::vector<double> radii;  // of the arcs, smallest first
    double area;                // of the result, 0: not checked
    CPoint centre;              // of every arc, none: not checked
    std::vector<CPoint> points;  // the whole result, empty: not checked
  } rows[] = {
      {"square, radius well within the sides", square, 0.4, {2000, 2000, 2000, 2000}, 0.0, none, within},
      {"square, radius half the side", square, 0.5, {2500, 2500, 2500, 2500}, 0.0, none, halfSide},
      {"square, radius the side", square, 1.0, {5000, 5000, 5000, 5000}, circle, CPoint(15000, 10000), {}},
      {"square, radius one and a half sides", square, 1.5, {5000, 5000, 5000, 5000}, circle, CPoint(15000, 10000), {}},
      {"square, radius eight times the side", square, 8.0, {5000, 5000, 5000, 5000}, circle, CPoint(15000, 10000), {}},
      {"bar, radius twice the short side", bar, 2.0, {5000, 5000, 5000, 5000}, 30000.0 * 10000 + circle, none, {}},
      // The right angle takes half of each leg, the two others as much of
      // the legs and the same of the long side: 5000 * tan(22.5 degrees).
      {"triangle, radius eight times the legs", triangle, 8.0, {2071, 2071, 5000}, 0.0, none, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    DrawingWindow d("round_corner_too_long");
    auto* p = new EPath();
    std::vector<int> kinds(r.shape.size(), kNodeLine);
    kinds.front() = kNodeMove;
    p->SetGeometry(kinds, r.shape);
    p->m_closed = 1;
    p->RecalcBounds(1);
    p->Select(TRUE);
    d.doc->AddElement(p, true);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    const Outline before = Flattened(*p);

    d.Choose(4235);
    auto* dlg = dynamic_cast<RoudCorner*>(d.frame->Panel(kMsgRoundCornerDialog));
    ASSERT_NE(dlg, nullptr);
    dlg->RadiusEdit()->setText(QString::number(r.inches * SCalcul::UnitsPerInch(g_displayUnit)));
    dlg->AngleEdit()->setText("45");
    QTest::mouseClick(dlg->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    dlg->reject();
    QApplication::processEvents();

    const Outline after = Flattened(*p);
    EXPECT_TRUE(p->m_closed);
    EXPECT_EQ(p->m_points.front(), p->m_points.back()) << "the outline still closes";
    EXPECT_FALSE(after.crossed) << "not folded over itself";
    EXPECT_GT(after.signedArea * before.signedArea, 0.0) << "running the same way round";
    EXPECT_LE(std::abs(after.signedArea), std::abs(before.signedArea));
    EXPECT_GE(after.box.left, before.box.left - 2);
    EXPECT_LE(after.box.right, before.box.right + 2);
    EXPECT_GE(after.box.top, before.box.top - 2);
    EXPECT_LE(after.box.bottom, before.box.bottom + 2);
    const auto arcs = Arcs(*p);
    std::vector<double> radii;
    for (const auto& a : arcs) {
      radii.push_back(a.second);
      if (r.centre != none) {
        EXPECT_LE(std::abs(a.first.x - r.centre.x) + std::abs(a.first.y - r.centre.y), 2) << "the square's centre";
      }
    }
    std::sort(radii.begin(), radii.end());
    EXPECT_EQ(radii.size(), r.radii.size()) << "arcs";
    if (radii.size() != r.radii.size()) continue;
    for (std::size_t i = 0; i < radii.size(); ++i) EXPECT_NEAR(radii[i], r.radii[i], 5.0) << i;
    if (r.area > 0.0) {
      EXPECT_NEAR(std::abs(after.signedArea), r.area, r.area * 0.01);
    }
    if (!r.points.empty()) {
      EXPECT_EQ(p->m_points, r.points);
    }
  }
}

}  // namespace round_corner_test
