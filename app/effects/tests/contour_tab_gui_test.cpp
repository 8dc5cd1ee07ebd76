// The outline tab of the effect window reached from the main window on a
// fresh profile: the thickness it first shows and what "Appliquer" then
// makes of the selection.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/effects/property_sheet.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/path/contour_panel.h"
#include "app/shell/app_settings.h"
#include "app/shell/units.h"
#include "app/testing/effect_window.h"
#include "platform/message.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace contour_tab_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kContour = 33098;

// The display unit for a scope, put back after it.
struct UnitForScope {
  explicit UnitForScope(int unit) : saved(Prefs().displayUnit) { Prefs().displayUnit = unit; }
  ~UnitForScope() { Prefs().displayUnit = saved; }
  int saved;
};

// The tab's Apply clicked: the elements of the drawing other than the
// source, the rings it made.
std::vector<SElem*> ApplyRings(EffectWindow& w, CContourPanel* panel, SElem* source) {
  QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  std::vector<SElem*> rings;
  for (SElem* e : w.Live())
    if (e != source) rings.push_back(e);
  return rings;
}

}  // namespace

// The profile's first thickness is one drawing unit, kept to three decimals
// of the display unit: nothing in inches or cm, so that "Appliquer" rings the
// selection at the contour's default of 0.2 of the unit, selected. In mm the
// unit keeps 0.003.
TEST(ContourTab, FirstThicknessAndApplyOnAFreshProfile) {
  struct Case {
    int unit;
    const char* shown;
    double ring;  // drawing units between the square and its contour
  };
  const Case cases[] = {
      {kUnitInch, "0", 2000.0},
      {kUnitCm, "0", 2000.0 / 2.54},
      {kUnitMm, "0,003", 0.003 / 25.4 * 10000.0},  // French decimals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    EffectWindow w((std::string("contour_first_") + std::to_string(c.unit)).c_str());
    UnitForScope unit(c.unit);  // once the program has read its preferences
    EPath* square = w.AddSquare(20000, 20000, 10000);
    w.Run(kContour);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->ActivePage(), CMyPropertySheet::kContourPage);
    CContourPanel* panel = sheet->Contour();
    EXPECT_EQ(panel->ThicknessEdit()->text().toStdString(), c.shown);

    const std::vector<SElem*> rings = ApplyRings(w, panel, square);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_TRUE(rings[0]->IsSelected());
    const CRect r = Bounds(rings[0]);
    const double tolerance = std::max(2.0, c.ring * 0.01);
    EXPECT_NEAR(r.left, 20000 - c.ring, tolerance);
    EXPECT_NEAR(r.top, 20000 - c.ring, tolerance);
    EXPECT_NEAR(r.right, 30000 + c.ring, tolerance);
    EXPECT_NEAR(r.bottom, 30000 + c.ring, tolerance);
  }
}

// A square ringed from the tab, wherever it lies: the ring reaches exactly
// the thickness beyond each side, below zero as above it (a tenth of an inch
// round a square at the origin used to stop at -999 on the left and below).
TEST(ContourTab, RingReachesItsThicknessOnBothSidesOfZero) {
  struct Case {
    int x, y, side;
    const char* thickness;  // inches
    int ring;               // drawing units
  };
  const Case cases[] = {
      {0, 0, 10000, "0.1", 1000},           {-10000, -10000, 10000, "0.1", 1000},
      {-5000, -5000, 10000, "0.1", 1000},   {-30000, -30000, 10000, "0.1", 1000},
      {-3, -7, 10000, "0.1", 1000},         {20000, 20000, 10000, "0.1", 1000},
      {0, 0, 333, "0.1", 1000},             {0, 0, 10000, "0.0333", 333},
      {-12345, 6789, 4000, "0.0333", 333},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "square of " << c.side << " from " << c.x << "," << c.y << ", "
                                      << c.thickness << " in");
    EffectWindow w("contour_zero");
    UnitForScope unit(kUnitInch);
    EPath* square = w.AddSquare(c.x, c.y, c.side);
    w.Run(kContour);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CContourPanel* panel = sheet->Contour();
    panel->ThicknessEdit()->setText(c.thickness);
    const std::vector<SElem*> rings = ApplyRings(w, panel, square);
    ASSERT_EQ(rings.size(), 1u);
    const CRect r = Bounds(rings[0]);
    EXPECT_EQ(r.left, c.x - c.ring);
    EXPECT_EQ(r.top, c.y - c.ring);  // the lowest y
    EXPECT_EQ(r.right, c.x + c.side + c.ring);
    EXPECT_EQ(r.bottom, c.y + c.side + c.ring);
  }
}

// The tab open while the display unit goes from mm to inches (Configuration
// > Unité): its thickness and corner limit read the same lengths in inches,
// and "Appliquer" then rings the square at the thickness typed in mm (with
// the old numbers it took them for inches). In French and in English.
TEST(ContourTab, LengthsShownFollowTheNewDisplayUnit) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    // The program's own unit, mm, in the window and in its settings alike.
    DrawingWindow w(language[0] == 'f' ? "contour_unit_fr" : "contour_unit_en");
    ASSERT_EQ(Prefs().displayUnit, kUnitMm);
    ASSERT_EQ(g_displayUnit, kUnitMm);
    auto* square = new EPath();
    square->m_points = {CPoint(20000, 20000), CPoint(30000, 20000), CPoint(30000, 30000), CPoint(20000, 30000),
                        CPoint(20000, 20000)};
    square->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
    square->m_closed = 1;
    square->RecalcBounds(1);
    square->Select(TRUE);
    w.doc->AddElement(square, false);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.frame->Commands().UpdateAll();
    QAction* contour = w.frame->Commands().Action(kContour);
    ASSERT_NE(contour, nullptr);
    ASSERT_TRUE(contour->isEnabled());
    contour->trigger();
    QApplication::processEvents();
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CContourPanel* panel = sheet->Contour();
    panel->ThicknessEdit()->setText("2.54");  // a tenth of an inch
    const double limitMm = panel->LimitEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();

    WhenModal<CPreferenceSheet>([](CPreferenceSheet* s) {
      s->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3836")->click();  // pouces
      s->OkButton()->click();
    });
    w.Choose(cmd::kConfigUnit);
    ASSERT_EQ(Prefs().displayUnit, kUnitInch);
    EXPECT_NEAR(panel->ThicknessEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.1, 1e-6);
    EXPECT_NEAR(panel->LimitEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), limitMm / 25.4, 1e-3);

    QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
    QApplication::processEvents();
    std::vector<SElem*> rings;
    for (SElem* e : w.Live())
      if (e != square) rings.push_back(e);
    ASSERT_EQ(rings.size(), 1u);
    const CRect r = Bounds(rings[0]);
    EXPECT_NEAR(r.left, 20000 - 1000, 2);
    EXPECT_NEAR(r.right, 30000 + 1000, 2);

    WhenModal<CPreferenceSheet>([](CPreferenceSheet* s) {
      s->Page(kPrefUnitPage)->findChild<QRadioButton*>("radio3785")->click();  // mm
      s->OkButton()->click();
    });
    w.Choose(cmd::kConfigUnit);
    EXPECT_NEAR(panel->ThicknessEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 2.54, 1e-6);
  }
}

// A thickness or a corner limit that is no number ("1,2,3", an emptied
// field, a word): "Appliquer" says so in the program's language, the field
// takes the focus and no contour is made. Both decimal marks are read.
TEST(ContourTab, ApplyRefusesAFieldThatIsNoNumber) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    EffectWindow w((std::string("contour_no_number_") + language).c_str());
    UnitForScope unit(kUnitInch);
    EPath* square = w.AddSquare(20000, 20000, 10000);
    w.Run(kContour);
    CMyPropertySheet* sheet = PropertySheet(w.frame);
    ASSERT_NE(sheet, nullptr);
    CContourPanel* panel = sheet->Contour();
    panel->Corners()->button(0)->click();  // mitred: the limit is read
    ASSERT_TRUE(panel->LimitEdit()->isEnabled());
    const std::string enterNumber = LoadStringIdIn(90009, language).ToUtf8();
    for (QLineEdit* field : {panel->ThicknessEdit(), panel->LimitEdit()}) {
      const QString kept = field->text();
      for (const char* typed : {"1,2,3", "", "abc", "1.2,3"}) {
        SCOPED_TRACE(::testing::Message() << field->objectName().toStdString() << " \"" << typed << "\"");
        field->setText(typed);
        ScopedMessageRecorder messages;
        const std::vector<SElem*> rings = ApplyRings(w, panel, square);
        EXPECT_TRUE(rings.empty());
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().text.ToUtf8(), enterNumber);
      }
      field->setText(kept);
    }
    // Both marks read: a tenth of an inch either way.
    for (const char* typed : {"0,1", "0.1"}) {
      SCOPED_TRACE(typed);
      panel->ThicknessEdit()->setText(typed);
      ScopedMessageRecorder messages;
      const std::vector<SElem*> rings = ApplyRings(w, panel, square);
      EXPECT_EQ(messages.Count(), 0u);
      ASSERT_EQ(rings.size(), 1u);
      EXPECT_EQ(Bounds(rings[0]).left, 20000 - 1000);
      w.doc->Undo(&w.view->View());
      square->Select(TRUE);
      w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    }
  }
}

}  // namespace contour_tab_gui_test
