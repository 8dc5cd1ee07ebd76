// Drawings kept to the unit through the main window: contours, welds and
// the path operations, and a metric DXF drawing saved and opened again, give
// the same whole units wherever the shapes lie and after the file is read
// back, and shapes that only touch stay as they are.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/effects/property_sheet.h"
#include "app/path/contour_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/path/path_ops_dialog.h"
#include "app/edit/selection_commands.h"
#include "app/shell/app_settings.h"
#include "app/shell/main_frame.h"
#include "app/testing/drawing_window.h"
#include "app/testing/road_window.h"
#include "app/testing/square_path.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/picture.h"
#include "view/file_commands.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

// Unity batches put this file beside others with helpers of the same names.
namespace whole_units {

// A circle of two half turns about (cx, cy).
EPath* Circle(int cx, int cy, int r) {
  auto* p = new EPath();
  p->m_kinds = {kNodeMove, kNodeArc, kNodeArc};
  p->m_points = {{cx + r, cy}, {cx, cy}, {0, 0}, {cx - r, cy}, {cx, cy}, {0, 0}, {cx + r, cy}};
  p->m_closed = 1;
  p->RecalcBounds(1);
  return p;
}

// The shapes added to the drawing, alone selected.
void SelectAlone(DrawingWindow& d, const std::vector<EPath*>& shapes) {
  for (SElem* e : d.Live()) e->Select(0);
  for (EPath* p : shapes) {
    p->Select(1);
    d.doc->AddElement(p, false);
  }
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
}

// The points of a path moved back by (dx, dy) (an arc's direction slot
// stays).
std::vector<CPoint> PointsFrom(const EPath* p, int dx, int dy) {
  std::vector<CPoint> out;
  std::size_t at = 0;
  for (int kind : p->m_kinds) {
    for (int j = 0; j < NodePointCount(kind) && at + j < p->m_points.size(); ++j) {
      CPoint q = p->m_points[at + j];
      if (!(kind == kNodeArc && j == 1)) q.Offset(-dx, -dy);
      out.push_back(q);
    }
    at += static_cast<std::size_t>(NodePointCount(kind));
  }
  return out;
}

std::string Text(const std::vector<CPoint>& points) {
  std::string s;
  for (CPoint q : points) s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ") ";
  return s;
}

// Everything in the drawing selected and deleted, as the selection's
// context menu deletes it.
void DeleteAll(DrawingWindow& d) {
  if (d.Live().empty()) return;
  for (SElem* e : d.Live()) e->Select(1);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.frame->Commands().UpdateAll();
  CommandEntry(d.frame, cmd::kDeleteSelection)->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(d.Live().empty());
}

CRect BoxOf(SElem* e) {
  CRect b;
  e->GetBounds(&b, 0);
  b.NormalizeRect();
  return b;
}

// "Outils > Contour" on the selection: `rings` rings `inches` apart
// outside it (on both sides with `bothSides`), applied from the contour
// panel with the thickness typed in inches. The elements it made.
std::vector<EPath*> ContourFromThePanel(DrawingWindow& d, const char* inches, int rings = 1, bool bothSides = false) {
  const std::vector<SElem*> before = d.Live();
  const int unit = Prefs().displayUnit;
  Prefs().displayUnit = 1;
  d.Choose(cmd::kContour);
  CMyPropertySheet* sheet = PropertySheet(d.frame);
  EXPECT_NE(sheet, nullptr);
  CContourPanel* panel = sheet ? sheet->Contour() : nullptr;
  EXPECT_NE(panel, nullptr);
  if (panel) {
    panel->OutsideBox()->setChecked(true);
    panel->InsideBox()->setChecked(bothSides);
    panel->ThicknessEdit()->setText(inches);
    panel->CountBox()->setValue(rings);
    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  }
  Prefs().displayUnit = unit;
  std::vector<EPath*> made;
  for (SElem* e : d.Live())
    if (std::find(before.begin(), before.end(), e) == before.end()) made.push_back(dynamic_cast<EPath*>(e));
  return made;
}

// A staircase of steps a thousand units deep and five hundred high, drawn
// from (x, y): a contour a quarter of a step out has every corner on the
// 250-unit grid the stairs stand on, the far treads as the near ones. The
// contour nudges the outline's points apart by a little less than a unit
// while it cuts it, down more than up towards the end of a long outline,
// and the treads there came out a unit low (20249 for 20250).
TEST(WholeUnits, ContoursOfALongStaircaseKeepEveryTreadOnItsUnit) {
  DrawingWindow d("contour_stairs");
  ScopedMessageRecorder messages;
  const int x = 20000, y = 20000;
  for (int steps : {10, 40, 100}) {
    SCOPED_TRACE(::testing::Message() << steps << " steps");
    std::vector<CPoint> pts = {{x, y}};
    for (int k = 0; k < steps; ++k) {
      pts.push_back({x + 1000 * (k + 1), y + 500 * k});
      pts.push_back({x + 1000 * (k + 1), y + 500 * (k + 1)});
    }
    pts.push_back({x, y + 500 * steps});
    pts.push_back({x, y});
    SelectAlone(d, {LinePath(pts)});
    const std::vector<EPath*> rings = ContourFromThePanel(d, "0.025");
    ASSERT_EQ(rings.size(), 1u);
    ASSERT_NE(rings[0], nullptr);
    std::vector<CPoint> off;
    for (CPoint q : rings[0]->m_points)
      if ((q.x - x) % 250 != 0 || (q.y - y) % 250 != 0) off.push_back(q);
    EXPECT_TRUE(off.empty()) << off.size() << " corners off the grid: " << Text(off);
    EXPECT_EQ(BoxOf(rings[0]), CRect(x - 250, y - 250, x + 1000 * steps + 250, y + 500 * steps + 250));
    EXPECT_EQ(messages.Count(), 0u);
    for (SElem* e : d.Live()) e->Select(0);
  }
}

// Two triangles welded with "Outils > Soudure" right of and above the
// origin, across it, and left of and below it: the welded outline is the
// same, point for point, moved by the same whole units. Below zero the
// crossings of their edges were truncated toward zero, a unit up and right
// of where they come above zero.
TEST(WholeUnits, AWeldLeftOfAndBelowTheOriginCrossesWhereItDoesAboveIt) {
  DrawingWindow d("weld_below_zero");
  ScopedMessageRecorder messages;
  std::vector<CPoint> want;
  for (int t : {30000, 0, -30000, -7}) {
    SCOPED_TRACE(::testing::Message() << "drawn from " << t << "," << t);
    EPath* a = LinePath({{t, t}, {t + 10000, t}, {t + 5000, t + 7000}, {t, t}});
    EPath* b = LinePath({{t + 3001, t + 2000}, {t + 13001, t + 2003}, {t + 8000, t + 9000}, {t + 3001, t + 2000}});
    SelectAlone(d, {a, b});
    const std::size_t before = d.Live().size();
    d.Choose(cmd::kWeld);
    ASSERT_EQ(d.Live().size(), before - 1);
    auto* welded = dynamic_cast<EPath*>(d.Live().back());
    ASSERT_NE(welded, nullptr);
    EXPECT_EQ(welded->m_contourCount, 1);
    const std::vector<CPoint> got = PointsFrom(welded, t, t);
    // The crossing of the two lower edges, 8570.37 across and 2001.11 up
    // from the corner, kept on the unit below it.
    EXPECT_NE(std::find(got.begin(), got.end(), CPoint(8570, 2001)), got.end()) << Text(got);
    if (want.empty())
      want = got;
    else
      EXPECT_EQ(got, want) << Text(got) << "\ninstead of " << Text(want);
  }
  EXPECT_EQ(messages.Count(), 0u);
}

// Two squares that meet only at a corner, of either diagonal and run
// either way, picked in the path operations window (Chemin > Opération) for
// their union, their intersection and their difference, in French and in
// English: the two squares stay as they were drawn, untouched. The union
// replaced them by one outline running through the corner twice, and the
// intersection by nothing at all: both squares were lost. "Outils >
// Soudure" leaves them two squares as well.
TEST(WholeUnits, SquaresMeetingAtACornerStayAsTheyWere) {
  DrawingWindow d("corner_squares");
  ScopedMessageRecorder messages;
  d.SwitchFillOn();  // the picks are made inside the filled squares
  struct Operation {
    CommandId command;
    const char* name;
  };
  const Operation operations[] = {{cmd::kPathUnion, "union"},
                                  {cmd::kPathIntersection, "intersection"},
                                  {cmd::kPathDifference, "difference"},
                                  {cmd::kWeld, "weld"}};
  for (const char* language : {"fr", "en"}) {
    LanguageForScope inLanguage(language);
    for (const Operation& op : operations) {
      for (int arrangement = 0; arrangement < 4; ++arrangement) {
        SCOPED_TRACE(::testing::Message() << language << ", " << op.name << ", arrangement " << arrangement);
        DeleteAll(d);
        // The first square right of and above the corner, the second left
        // of and below it; or across the other diagonal.
        const int x = 22652, y = 24434, s = 7791, t = 8589;
        const int up = arrangement & 2 ? -1 : 1;
        std::vector<CPoint> first = {{x, y}, {x + s, y}, {x + s, y + up * s}, {x, y + up * s}, {x, y}};
        std::vector<CPoint> second = {{x, y}, {x - t, y}, {x - t, y - up * t}, {x, y - up * t}, {x, y}};
        if (arrangement & 1) std::reverse(second.begin(), second.end());
        EPath* a = LinePath(first);
        EPath* b = LinePath(second);
        const std::vector<CPoint> aPoints = a->m_points, bPoints = b->m_points;
        const int steps = d.doc->m_undoStep;
        if (op.command == cmd::kWeld) {
          SelectAlone(d, {a, b});
          d.Choose(cmd::kWeld);
        } else {
          for (SElem* e : d.Live()) e->Select(0);
          d.doc->AddElement(a, false);
          d.doc->AddElement(b, false);
          d.view->RedrawAll();
          d.Choose(op.command);
          auto* dlg = dynamic_cast<CSoudureDlg*>(d.frame->Panel(kMsgPathOperations));
          ASSERT_NE(dlg, nullptr);
          if (dlg->PickMode() == 0) QTest::mouseClick(dlg->Toggle(), Qt::LeftButton);
          ASSERT_EQ(dlg->PickMode(), 1);
          auto pixel = [&](int px, int py) {
            const CPoint p = d.view->View().DocToDev(px, py);
            return QPoint(p.x, p.y);
          };
          QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, pixel(x + s / 2, y + up * s / 2));
          EXPECT_EQ(dlg->PickCount(), 1);
          QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, pixel(x - t / 2, y - up * t / 2));
          EXPECT_EQ(dlg->PickCount(), 0);
          QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
          QApplication::processEvents();
        }
        const std::vector<SElem*> live = d.Live();
        EXPECT_EQ(live.size(), 2u);
        if (live.size() != 2) continue;
        if (op.command == cmd::kWeld) {
          // The weld stores its outlines anew, one square each.
          for (SElem* e : live) {
            auto* p = dynamic_cast<EPath*>(e);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeMove), 1);
            EXPECT_EQ(p->m_points.size(), 5u) << Text(p->m_points);
          }
          EXPECT_EQ(BoxOf(live[0]) | BoxOf(live[1]), BoxOf(a) | BoxOf(b));
        } else {
          EXPECT_FALSE(a->m_erased);
          EXPECT_FALSE(b->m_erased);
          EXPECT_EQ(a->m_points, aPoints);
          EXPECT_EQ(b->m_points, bPoints);
          EXPECT_EQ(d.doc->m_undoStep, steps) << "nothing changed, nothing to undo";
        }
      }
    }
  }
  EXPECT_EQ(messages.Count(), 0u);
}

// "a b c ..." as DXF lines.
std::string DxfLines(const std::string& words) {
  std::string out;
  std::istringstream in(words);
  std::string w;
  while (in >> w) out += w + "\n";
  return out;
}

// Circles of a CAD drawing in millimetres and in centimetres (and inches,
// where none of this arose), brought in with "Fichier > Importer > DXF",
// saved and opened again: every circle comes back with its box and its
// points. A circle whose rounded sides lie an odd number of units apart
// has its centre on a half unit; its two halves were built about the
// rounded centre, the second ending a unit off the start, and reading the
// file moved that half's start by a unit: the box came back a unit
// narrower.
TEST(WholeUnits, CirclesOfAMetricDxfDrawingReopenWithTheirBoxes) {
  struct Drawing {
    const char* file;
    int units;  // $INSUNITS
  } drawings[] = {{"circles_mm.dxf", 4}, {"circles_cm.dxf", 5}, {"circles_in.dxf", 1}};
  const double circles[][3] = {{96.34, 48.50, 48.46}, {10.0, 20.0, 2.51},  {52.37, 31.5, 11.11},
                               {100.123, 50.456, 24.237}, {3.3, 7.7, 1.27}, {70.0, 40.0, 33.333}};
  for (const Drawing& drawing : drawings) {
    SCOPED_TRACE(drawing.file);
    RoadWindow w("dxf_circles");
    ScopedMessageRecorder messages;
    std::string body;
    for (const auto& c : circles) {
      char entity[160];
      std::snprintf(entity, sizeof entity, " 0 CIRCLE 8 0 10 %.3f 20 %.3f 40 %.3f", c[0], c[1], c[2]);
      body += entity;
    }
    std::ofstream(w.box.dir / drawing.file)
        << DxfLines("0 SECTION 2 HEADER 9 $INSUNITS 70 " + std::to_string(drawing.units) +
                    " 0 ENDSEC 0 SECTION 2 ENTITIES " + body + " 0 ENDSEC 0 EOF");
    w.Import(filecmd::kImportDxf, w.box.dir / drawing.file);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    // The drawing's circles, as paths in the group the import makes.
    auto circlesIn = [&] {
      std::vector<EPath*> out;
      for (SElem* e : w.Live())
        if (auto* group = dynamic_cast<EPicture*>(e))
          for (SElem* c : group->m_children)
            if (auto* p = dynamic_cast<EPath*>(c)) out.push_back(p);
      return out;
    };
    const std::vector<EPath*> imported = circlesIn();
    ASSERT_EQ(imported.size(), std::size(circles));
    std::vector<CRect> boxes;
    std::vector<std::vector<CPoint>> points;
    for (EPath* p : imported) {
      // Each circle closes on its start exactly.
      EXPECT_EQ(p->m_points.front(), p->m_points.back()) << Text(p->m_points);
      boxes.push_back(BoxOf(p));
      points.push_back(p->m_points);
    }
    ASSERT_EQ(w.Live().size(), 1u);
    const CRect group = BoxOf(w.Live()[0]);
    w.SaveAndReopen((std::string(drawing.file) + ".ovn").c_str());
    const std::vector<EPath*> back = circlesIn();
    ASSERT_EQ(back.size(), imported.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "circle " << i);
      const CRect b = BoxOf(back[i]);
      EXPECT_EQ(b, boxes[i]) << b.left << " " << b.top << " " << b.right << " " << b.bottom << " instead of "
                             << boxes[i].left << " " << boxes[i].top << " " << boxes[i].right << " "
                             << boxes[i].bottom;
      EXPECT_EQ(back[i]->m_points, points[i]) << Text(back[i]->m_points) << "\ninstead of " << Text(points[i]);
    }
    EXPECT_EQ(BoxOf(w.Live()[0]), group);
  }
}

// Overlapping circles welded with "Outils > Soudure", saved and opened
// again: the welded outlines come back point for point. The weld refits the
// circles' arcs about whole-unit centres that keep each arc's start where
// the file reads it, but then turns the outline round to run the way the
// material does; read back, the arcs that now began at their old end had
// that start moved by a unit.
TEST(WholeUnits, AWeldOfCirclesReopensAsItWasWelded) {
  DrawingWindow d("weld_circles");
  ScopedMessageRecorder messages;
  const int pairs[][6] = {{89261, 11904, 14920, 93929, -3819, 17005},
                          {62807, 49410, 9697, 66580, 49248, 11591},
                          {40000, 30000, 12000, 52345, 36789, 9876}};
  std::vector<std::vector<CPoint>> welded;
  for (const auto& c : pairs) {
    SelectAlone(d, {Circle(c[0], c[1], c[2]), Circle(c[3], c[4], c[5])});
    const std::size_t before = d.Live().size();
    d.Choose(cmd::kWeld);
    ASSERT_EQ(d.Live().size(), before - 1);
    auto* p = dynamic_cast<EPath*>(d.Live().back());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc), 0) << "the circles' arcs stay arcs";
    welded.push_back(p->m_points);
  }
  d.SaveAndReopen("circles.ovn");
  const std::vector<SElem*> back = d.Live();
  ASSERT_EQ(back.size(), welded.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "weld " << i);
    auto* p = dynamic_cast<EPath*>(back[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_points, welded[i]) << Text(p->m_points) << "\ninstead of " << Text(welded[i]);
  }
  EXPECT_EQ(messages.Count(), 0u);
}

// Circles drawn as paths, contoured with "Outils > Contour" (outside, or on
// both sides, one ring or several), saved and opened again: the rings come
// back point for point. The rings' arcs are refitted about whole-unit
// centres that reading leaves alone as the ring first runs, but the ring is
// turned round to run the way the material does; an arc whose ends no
// whole-unit centre kept on one circle had its start moved a unit by the
// reading, and one that was kept only as it first ran, its end.
TEST(WholeUnits, ContoursOfCirclesReopenAsTheyWereBuilt) {
  DrawingWindow d("contour_circles");
  ScopedMessageRecorder messages;
  struct Case {
    int x, y, r;
    const char* inches;
    bool bothSides;
    int rings;
  } cases[] = {{71323, 43304, 10117, "0.1721", true, 3}, {31423, 69494, 11397, "0.0945", false, 1},
               {23403, 49095, 16281, "0.0381", true, 2},  {93289, 31123, 20100, "0.0416", false, 3},
               {35718, 67934, 13761, "0.1469", true, 1},  {61881, 68884, 11063, "0.0118", false, 2},
               {30455, 55835, 9812, "0.0998", false, 1},  {110551, 64373, 13226, "0.0426", true, 2},
               {80219, 20623, 9172, "0.2075", false, 3},  {49718, 67805, 10256, "0.1460", true, 1}};
  for (const Case& c : cases) {
    SelectAlone(d, {Circle(c.x, c.y, c.r)});
    EXPECT_FALSE(ContourFromThePanel(d, c.inches, c.rings, c.bothSides).empty());
  }
  std::vector<std::vector<CPoint>> built;
  for (SElem* e : d.Live()) {
    auto* p = dynamic_cast<EPath*>(e);
    ASSERT_NE(p, nullptr);
    built.push_back(p->m_points);
  }
  ASSERT_GT(built.size(), std::size(cases));
  d.SaveAndReopen("contours.ovn");
  const std::vector<SElem*> back = d.Live();
  ASSERT_EQ(back.size(), built.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "element " << i);
    auto* p = dynamic_cast<EPath*>(back[i]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_points, built[i]) << Text(p->m_points) << "\ninstead of " << Text(built[i]);
  }
  EXPECT_EQ(messages.Count(), 0u);
}

}  // namespace whole_units
