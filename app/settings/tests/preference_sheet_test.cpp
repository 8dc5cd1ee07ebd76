// The preference sheet opened from the Configuration menu of the main window:
// what each page shows, what OK and Cancel leave in the profile, the
// settings and the drawing, and refusals that keep the sheet open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QRegularExpression>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/colour/color_commands.h"
#include "app/colour/palette_window.h"
#include "app/shell/app_settings.h"
#include "app/shell/bars.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/display/display_toggles.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "app/testing/typing.h"
#include "color/pen_defaults.h"
#include "color/widgets/pen_brush_panel.h"
#include "elements/display_settings.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "view/view.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

template <class W>
W* Control(CPreferenceSheet* sheet, int page, const char* name) {
  W* w = sheet->Page(page)->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

void Choose(QComboBox* combo, unsigned stringId) {
  const int i = combo->findText(QString::fromStdString(AppText(stringId)));
  ASSERT_GE(i, 0) << stringId;
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

int Int(MemoryProfile& p, const char* key, int def = -12345) { return p.GetInt("Preference", key, def); }

}  // namespace

TEST(PreferenceSheet, SnapPageAloneWritesItsThreeKeysAndTheToleranceActsAtOnce) {
  DrawingWindow d("pref_snap");
  MemoryProfile& profile = d.box.profile;
  const auto before = profile.values();
  const int writes = profile.writes();
  int page = -1;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    page = sheet->ActivePage();
    EXPECT_TRUE(Control<QCheckBox>(sheet, kPrefSnap, "check3409")->isChecked());
    EXPECT_EQ(Control<QLineEdit>(sheet, kPrefSnap, "edit3411")->text(), "5");
    Control<QCheckBox>(sheet, kPrefSnap, "check3410")->click();
    Type(Control<QLineEdit>(sheet, kPrefSnap, "edit3411"), "12");
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kConfigSnap);
  EXPECT_EQ(page, kPrefSnap);
  EXPECT_EQ(profile.writes() - writes, 3);
  EXPECT_EQ(Int(profile, "Snap Grid"), 1);
  EXPECT_EQ(Int(profile, "Snap mode"), 1);
  EXPECT_EQ(Int(profile, "Snap Tol"), 12);
  for (const auto& [key, value] : profile.values()) {
    if (key.second == "Snap Grid" || key.second == "Snap mode" || key.second == "Snap Tol") continue;
    auto it = before.find(key);
    EXPECT_TRUE(it != before.end() && it->second == value) << key.first << " " << key.second;
  }
  // The next node drop snaps with the new tolerance and to the grid.
  EXPECT_EQ(GetViewSettings().snapTol, 12);
  EXPECT_EQ(GetViewSettings().snapGrid, 1);
  EXPECT_FALSE(d.doc->IsModified());
}

TEST(PreferenceSheet, AValueRefusedOnALaterPageKeepsTheSheetOpenAndStoresNothing) {
  DrawingWindow d("pref_refused");
  MemoryProfile& profile = d.box.profile;
  // Three undo steps in the drawing.
  for (int i = 0; i < 3; ++i) {
    auto* p = new EPath();
    p->m_points = {{1000 * i, 0}, {1000 * i + 500, 500}};
    p->m_kinds = {kNodeMove, kNodeLine};
    p->RecalcBounds(1);
    d.doc->AddElement(p, true);
  }
  ASSERT_EQ(d.doc->m_undoStep, 3);
  const int undoBefore = Prefs().undoLevels;
  ScopedMessageRecorder messages;
  std::vector<std::string> shown;
  bool stillOpen = false;
  int pageAfterRefusal = -1;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    Type(Control<QLineEdit>(sheet, kPrefDocument, "edit3625"), "1");
    auto* tabs = sheet->findChild<QTabWidget*>();
    tabs->setCurrentIndex(kPrefVector);
    Type(Control<QLineEdit>(sheet, kPrefVector, "edit3368"), "401");
    tabs->setCurrentIndex(kPrefSnap);
    Type(Control<QLineEdit>(sheet, kPrefSnap, "edit3411"), "101");
    tabs->setCurrentIndex(kPrefDocument);
    sheet->OkButton()->click();
    for (const auto& m : messages.Messages()) shown.push_back(m.text.ToUtf8());
    stillOpen = sheet->isVisible();
    pageAfterRefusal = sheet->ActivePage();
    EXPECT_EQ(Int(profile, "Undo"), -12345) << "nothing stored while a page is refused";
    EXPECT_EQ(Prefs().undoLevels, undoBefore);
    Type(Control<QLineEdit>(sheet, kPrefVector, "edit3368"), "400");
    sheet->OkButton()->click();
    for (const auto& m : messages.Messages()) shown.push_back(m.text.ToUtf8());
    Type(Control<QLineEdit>(sheet, kPrefSnap, "edit3411"), "abc");
    sheet->OkButton()->click();
    for (const auto& m : messages.Messages()) shown.push_back(m.text.ToUtf8());
    Type(Control<QLineEdit>(sheet, kPrefSnap, "edit3411"), "100");
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kPreferences);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(pageAfterRefusal, kPrefVector);
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[0], "Entrez un nombre entre 2 et 400.");
  EXPECT_EQ(shown[2], "Entrez un nombre entre 0 et 100.");
  EXPECT_EQ(shown[5], "Entrez un nombre.");
  // All pages shown are stored once they all read.
  EXPECT_EQ(Int(profile, "Undo"), 1);
  EXPECT_EQ(Int(profile, "TolArc"), 400);
  EXPECT_EQ(Int(profile, "Snap Tol"), 100);
  EXPECT_EQ(Prefs().undoLevels, 1);
  // The undo history of the open drawing is trimmed to the new levels.
  EXPECT_EQ(d.doc->m_undoStep, 1);
}

TEST(PreferenceSheet, UnitPageConvertsPresetsAndCustomSizesAndAppliesThePageToTheDrawing) {
  DrawingWindow d("pref_unit");
  MemoryProfile& profile = d.box.profile;
  ASSERT_EQ(Prefs().displayUnit, 5);  // the new drawing was made in mm
  struct Shown {
    QString w, h;
  };
  std::vector<Shown> seen;
  QString presetAfterTyping;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    EXPECT_EQ(sheet->ActivePage(), kPrefUnitPage);
    auto* w = Control<QLineEdit>(sheet, kPrefUnitPage, "edit3407");
    auto* h = Control<QLineEdit>(sheet, kPrefUnitPage, "edit3408");
    auto* formats = Control<QComboBox>(sheet, kPrefUnitPage, "combo3518");
    auto snap = [&] { seen.push_back({w->text(), h->text()}); };
    snap();                                                             // 200 x 100 mm, custom
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->click();  // pouces
    snap();
    Choose(formats, pref_text::kLetter);
    snap();
    Type(w, "8.5");  // typed: the page becomes a custom one
    presetAfterTyping = formats->currentText();
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3780")->click();  // points
    snap();
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->click();  // pouces
    snap();
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kConfigUnit);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].w, "200");
  EXPECT_EQ(seen[0].h, "100");
  EXPECT_EQ(seen[1].w, "7,874");
  EXPECT_EQ(seen[1].h, "3,937");
  EXPECT_EQ(seen[2].w, "8,5");
  EXPECT_EQ(seen[2].h, "11");
  EXPECT_EQ(presetAfterTyping, "Personnalisée");
  EXPECT_EQ(seen[3].w, "612");
  EXPECT_EQ(seen[3].h, "792");
  EXPECT_EQ(seen[4].w, "8,5");
  EXPECT_EQ(seen[4].h, "11");
  // OK: the profile, the settings of this run and the drawing's page.
  EXPECT_EQ(Int(profile, "Measure"), 1);
  EXPECT_EQ(Int(profile, "UnitFont"), 1);
  EXPECT_EQ(Int(profile, "PageF"), 0);
  EXPECT_EQ(Int(profile, "PageW"), 85000);
  EXPECT_EQ(Int(profile, "PageH"), 110000);
  EXPECT_EQ(Prefs().displayUnit, 1);
  EXPECT_EQ(g_displayUnit, 1);
  EXPECT_EQ(d.child->DisplayUnit(), 1);  // what the rulers read
  EXPECT_EQ(d.doc->m_pageWidth, 85000);
  EXPECT_EQ(d.doc->m_pageHeight, 110000);
  EXPECT_EQ(d.doc->m_pageFormat, 0);
  EXPECT_DOUBLE_EQ(d.view->View().ToDisplayUnit(25400), 2.54);

  // Cancel after clicking mm: the unit and the drawing stay as they were.
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3785")->click();
    EXPECT_EQ(Prefs().displayUnit, 5);  // at the click
    sheet->CancelButton()->click();
  });
  d.Choose(cmd::kConfigUnit);
  EXPECT_EQ(Prefs().displayUnit, 1);
  EXPECT_EQ(g_displayUnit, 1);
  EXPECT_EQ(d.doc->m_pageWidth, 85000);
}

TEST(PreferenceSheet, GridKeepsItsUnitWhenTheUnitChangesAndIsStoredTruncated) {
  DrawingWindow d("pref_grid");
  MemoryProfile& profile = d.box.profile;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    EXPECT_EQ(sheet->ActivePage(), kPrefDocument);
    auto* grid = Control<QLineEdit>(sheet, kPrefDocument, "edit3304");
    EXPECT_EQ(grid->text(), "25,4");  // one inch in mm
    Type(grid, "10");
    sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefUnitPage);
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->click();  // pouces
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kConfigGrid);
  EXPECT_NEAR(Prefs().gridSpacing, 1 / 2.54, 1e-12);
  EXPECT_EQ(Int(profile, "Grid"), 3937);
  // The view's grid is the same centimetre, now in inches.
  EXPECT_NEAR(GetViewSettings().gridStep, 1 / 2.54, 1e-12);
  EXPECT_NEAR(GridStepDocUnits(), 3937.0, 0.01);
  EXPECT_EQ(SnapToDrawnGrid(CPoint(5000, 7000)), CPoint(3937, 7874));

  // Back on the Document page the grid shows in the new unit; 0.5 cm is
  // stored truncated.
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefUnitPage);
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3393")->click();  // cm
    sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefDocument);
    auto* grid = Control<QLineEdit>(sheet, kPrefDocument, "edit3304");
    EXPECT_EQ(grid->text(), "1");
    Type(grid, "0.5");
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kPreferences);
  EXPECT_EQ(Int(profile, "Grid"), 1968);
  EXPECT_EQ(Prefs().displayUnit, 0);
}

// The grid typed with the decimal comma or the point is read in either
// language, shown first with the language's mark; a text with two marks
// ("1,2,3", "1.2,3") is no number: "Entrez un nombre." ("Please enter a
// number." in English), the sheet stays open and nothing is stored.
TEST(PreferenceSheet, TheGridReadsEitherDecimalMarkAndRefusesTwoMarksInBothLanguages) {
  struct Case {
    const char* language;
    const char* typed;
    bool taken;
  };
  const Case cases[] = {{"fr", "2,5", true},    {"fr", "2.5", true},    {"en", "2.5", true},    {"en", "2,5", true},
                        {"fr", "1,2,3", false}, {"fr", "1.2,3", false}, {"en", "1,2,3", false}, {"en", "1.2,3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.typed);
    LanguageForScope lang(c.language);
    DrawingWindow d("pref_grid_marks");
    MemoryProfile& profile = d.box.profile;
    const double before = Prefs().gridSpacing;
    ScopedMessageRecorder messages;
    QString shown;
    bool stayed = false;
    WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
      auto* grid = Control<QLineEdit>(sheet, kPrefDocument, "edit3304");
      shown = grid->text();
      Type(grid, c.typed);
      sheet->OkButton()->click();
      stayed = sheet->isVisible();
      if (stayed) sheet->CancelButton()->click();
    });
    d.Choose(cmd::kConfigGrid);
    EXPECT_EQ(shown, c.language[0] == 'f' ? "25,4" : "25.4");  // one inch in mm
    EXPECT_EQ(stayed, !c.taken);
    if (c.taken) {
      EXPECT_EQ(messages.Count(), 0u);
      EXPECT_NEAR(Prefs().gridSpacing, 2.5 / 25.4, 1e-12);
      EXPECT_EQ(Int(profile, "Grid"), 984);
    } else {
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), c.language[0] == 'f' ? "Entrez un nombre." : "Please enter a number.");
      EXPECT_EQ(Prefs().gridSpacing, before);
    }
  }
}

TEST(PreferenceSheet, ImprovedDisplayActsAtTheClickAndSurvivesACancel) {
  DrawingWindow d("pref_drawing");
  MemoryProfile& profile = d.box.profile;
  ASSERT_EQ(SmoothingSetting, 1);
  const int undo = Prefs().undoLevels;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    auto* improved = Control<QCheckBox>(sheet, kPrefDocument, "check4363");
    EXPECT_TRUE(improved->isChecked());
    improved->click();
    EXPECT_EQ(SmoothingSetting, 0);
    Type(Control<QLineEdit>(sheet, kPrefDocument, "edit3625"), "2");
    sheet->CancelButton()->click();
  });
  d.Choose(cmd::kPreferences);
  EXPECT_EQ(Int(profile, "Drawing"), 0);
  EXPECT_EQ(SmoothingSetting, 0);
  EXPECT_EQ(Prefs().undoLevels, undo);
  EXPECT_EQ(Int(profile, "Undo"), -12345);
  SmoothingSetting = 1;
  Prefs().improvedDisplay = true;
}

TEST(PreferenceSheet, ResetsAndTheBannerCounterFollowTheirTable) {
  DrawingWindow d("pref_reset");
  MemoryProfile& profile = d.box.profile;
  profile.WriteInt("Settings", "ShowNb", -1);
  profile.WriteInt("Preference", "Com Lev", -12);
  Prefs().compressionLevel = -12;
  ScopedMessageRecorder messages({IDNO});
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    auto* info = Control<QCheckBox>(sheet, kPrefDocument, "check4072");
    EXPECT_FALSE(info->isChecked());
    EXPECT_FALSE(info->isVisible());
    Control<QPushButton>(sheet, kPrefDocument, "reset4507")->click();
    EXPECT_TRUE(info->isChecked());
    EXPECT_EQ(Control<QLineEdit>(sheet, kPrefDocument, "edit3625")->text(), "10");
    EXPECT_EQ(Control<QLineEdit>(sheet, kPrefDocument, "edit4805")->text(), "0");
    sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefSaving);
    auto* slider = Control<QSlider>(sheet, kPrefSaving, "slider4074");
    EXPECT_EQ(slider->value(), 1);  // -12 is no level
    slider->setValue(5);
    auto* fonts = Control<QCheckBox>(sheet, kPrefSaving, "check3759");
    fonts->click();  // the warning, answered No
    EXPECT_FALSE(fonts->isChecked());
    sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefVector);
    auto* tolerance = Control<QLineEdit>(sheet, kPrefVector, "edit3638");
    EXPECT_FALSE(tolerance->isEnabled());
    Control<QCheckBox>(sheet, kPrefVector, "check3636")->click();
    EXPECT_TRUE(tolerance->isEnabled());
    Control<QPushButton>(sheet, kPrefVector, "reset4507")->click();
    EXPECT_FALSE(tolerance->isEnabled());
    EXPECT_EQ(tolerance->text(), "6");
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kPreferences);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8().rfind("Attention!", 0), 0u);
  EXPECT_EQ(profile.GetInt("Settings", "ShowNb", 99), 0);
  EXPECT_EQ(Int(profile, "Undo"), 10);
  EXPECT_EQ(Int(profile, "NbImageUndo"), 0);
  EXPECT_EQ(Int(profile, "EnableBitmap"), 0);
  EXPECT_EQ(Int(profile, "Com Lev"), -5);
  EXPECT_EQ(Int(profile, "Embedding"), 0);
  EXPECT_EQ(Int(profile, "Clean Tol"), 6);
  EXPECT_EQ(Int(profile, "Use Clean"), 0);
}

TEST(PreferenceSheet, PagePresetsAndThePrinterPage) {
  // Unit conversions of the page fields.
  EXPECT_EQ(ConvertPageUnit(8.5, 1, 2, 3), 612);
  EXPECT_EQ(ConvertPageUnit(11, 1, 2, 3), 792);
  EXPECT_EQ(ConvertPageUnit(0.001, 1, 3, 3), 1);  // rounds to 0: 1
  EXPECT_EQ(ConvertPageUnit(215.9, 5, 1, 3), 8.5);
  struct Row {
    unsigned text;
    int code;
  };
  DrawingWindow d("pref_printer");
  for (const Row& r : {Row{pref_text::kLetter, 1}, Row{pref_text::kLegal, 2}, Row{pref_text::kSquare12, 3},
                       Row{pref_text::kWeb, 4}, Row{pref_text::kBorder280, 5}, Row{pref_text::kBorder240, 6},
                       Row{pref_text::kSign48x96, 7}, Row{pref_text::kSign96x48, 8}, Row{pref_text::kCustom, 0}})
    EXPECT_EQ(PageFormatCode(QString::fromStdString(AppText(r.text)).toUpper()), r.code) << r.text;

  // With the printer's page chosen, the drawing takes the default printer's paper.
  auto saved = DefaultPrinterPaperQuery();
  DefaultPrinterPaperQuery() = [](PrinterPaper& p) {
    p.physicalWidth = 5100, p.physicalHeight = 6600, p.logPixelsX = 600;  // 8.5 x 11 in
    return true;
  };
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    auto* printer = Control<QPushButton>(sheet, kPrefUnitPage, "check4513");
    printer->click();
    EXPECT_FALSE(Control<QLineEdit>(sheet, kPrefUnitPage, "edit3407")->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(sheet, kPrefUnitPage, "combo3518")->isEnabled());
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kConfigPage);
  DefaultPrinterPaperQuery() = saved;
  EXPECT_EQ(d.doc->m_pageWidth, 85000);
  EXPECT_EQ(d.doc->m_pageHeight, 110000);
  EXPECT_EQ(d.doc->m_pageFormat, 0);
  EXPECT_EQ(d.box.profile.GetInt("Preference", "U_P_P", 0), 1);
  Prefs().pageFollowsPrinter = false;
}

// "Page de l'imprimante" is a check box that looks like a button: after a
// click on it, Enter presses OK, in both languages, and does not switch the
// box off again.
TEST(PreferenceSheet, EnterAfterAClickOnThePrinterPageBoxPressesOk) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope inLanguage(language);
    DrawingWindow d((std::string("pref_printer_enter_") + language).c_str());
    Prefs().pageFollowsPrinter = false;
    auto saved = DefaultPrinterPaperQuery();
    DefaultPrinterPaperQuery() = [](PrinterPaper& p) {
      p.physicalWidth = 5100, p.physicalHeight = 6600, p.logPixelsX = 600;  // 8.5 x 11 in
      return true;
    };
    bool checked = false, stillOpen = true;
    WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
      auto* printer = Control<QPushButton>(sheet, kPrefUnitPage, "check4513");
      QTest::mouseClick(printer, Qt::LeftButton);
      checked = printer->isChecked();
      ReturnAfterClickOn(printer);
      stillOpen = sheet->isVisible();
      if (stillOpen) sheet->OkButton()->click();
    });
    d.Choose(cmd::kConfigPage);
    DefaultPrinterPaperQuery() = saved;
    EXPECT_TRUE(checked);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(d.box.profile.GetInt("Preference", "U_P_P", 0), 1);
    EXPECT_EQ(d.doc->m_pageWidth, 85000);
    Prefs().pageFollowsPrinter = false;
  }
}

TEST(PreferenceSheet, ADoubleClickInThePagesCornerOpensTheUnitPage) {
  DrawingWindow d("pref_corner");
  SView& view = d.view->View();
  CRect page = view.DocToDevRect(0, 0, d.doc->m_pageWidth, d.doc->m_pageHeight);
  page.NormalizeRect();
  int shownOn = -1;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    shownOn = sheet->ActivePage();
    sheet->CancelButton()->click();
  });
  QTest::mouseDClick(d.view, Qt::LeftButton, {}, QPoint(page.right - 10, page.bottom - 10));
  QApplication::processEvents();
  EXPECT_EQ(shownOn, kPrefUnitPage);
}

TEST(PreferenceSheet, TheOpenDrawingShowsTheNewGridUnitAndDrawingAtOnce) {
  DrawingWindow d("pref_at_once");
  SView& view = d.view->View();
  // A slanted line: drawn smoothed or not, its pixels differ.
  auto* line = new EPath();
  line->m_points = {{20000, 10000}, {60000, 30000}};
  line->m_kinds = {kNodeMove, kNodeLine};
  line->SetPenWidth(60, 0);
  line->RecalcBounds(1);
  d.doc->AddElement(line, false);
  // The grid on, at the step offered.
  WhenModal<SDlgGetReal>([](SDlgGetReal* dlg) { dlg->accept(); });
  d.Choose(cmd::kShowGrid);
  ASSERT_EQ(view.m_showGrid, 1);
  QApplication::processEvents();
  const QImage rulerBefore = d.child->HorizontalRuler()->grab().toImage();

  // Document page: a 10 mm grid; Unit page: inches; "Affichage améliorée"
  // off, which repaints at its click.
  bool repainted = false;
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    d.view->repaint();
    const QImage smooth = d.view->BackBuffer();
    Control<QCheckBox>(sheet, kPrefDocument, "check4363")->click();
    QApplication::processEvents();
    repainted = d.view->BackBuffer() != smooth;
    Type(Control<QLineEdit>(sheet, kPrefDocument, "edit3304"), "10");
    sheet->findChild<QTabWidget*>()->setCurrentIndex(kPrefUnitPage);
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->click();  // pouces
    sheet->OkButton()->click();
  });
  d.Choose(cmd::kConfigGrid);
  EXPECT_TRUE(repainted) << "the drawing is repainted when \"Affichage améliorée\" is clicked";
  QApplication::processEvents();

  // The grid is drawn at 10 mm: dots on its points, none half-way between.
  const QImage shown = d.view->BackBuffer();
  const double g = GridStepDocUnits();
  ASSERT_NEAR(g, 3937.0, 0.5);
  int onPoints = 0, between = 0;
  for (int i = 8; i <= 14; ++i)
    for (int j = 1; j <= 2; ++j) {  // above the line's start, below its end
      const CPoint p = view.DocToDev(static_cast<int>(std::trunc(std::trunc(i * g))), static_cast<int>(std::trunc(j * g)));
      const CPoint h = view.DocToDev(static_cast<int>((i + 0.5) * g), static_cast<int>((j + 0.5) * g));
      if ((shown.pixel(p.x, p.y) & 0xFFFFFF) == 0) ++onPoints;
      if ((shown.pixel(h.x, h.y) & 0xFFFFFF) == 0) ++between;
    }
  EXPECT_EQ(onPoints, 14);
  EXPECT_EQ(between, 0);
  // The ruler reads inches now.
  EXPECT_NE(d.child->HorizontalRuler()->grab().toImage(), rulerBefore);
  EXPECT_EQ(d.child->DisplayUnit(), 1);
  // The pointer's read-out is in inches at the next move.
  const CPoint at = view.DocToDev(25400, 12700);
  view.m_showCoords = 1;
  view.ShowCoordinates(at.x, at.y);
  const QString pane = d.frame->PaneText(kPanePosition);
  const QRegularExpressionMatch m = QRegularExpression(R"(X:\s*(-?[0-9.]+).*Y:\s*(-?[0-9.]+))").match(pane);
  ASSERT_TRUE(m.hasMatch()) << pane.toStdString();
  const CPoint under = view.DevToDoc(at.x, at.y);
  EXPECT_NEAR(m.captured(1).toDouble(), under.x / 10000.0, 0.0011) << pane.toStdString();
  EXPECT_NEAR(m.captured(2).toDouble(), under.y / 10000.0, 0.0011) << pane.toStdString();
  SmoothingSetting = 1;
  Prefs().improvedDisplay = true;
}

// The choices of OK, and the run's at its end, go to the settings file;
// a settings file that cannot be written is reported, not taken for written.
TEST(PreferenceSheet, SettingsThatCannotBeWrittenAreReported) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool blocked;  // a file where the settings folder should be
  };
  for (const Case& c : {Case{"pref_settings_written", false}, Case{"pref_settings_blocked", true}}) {
    SCOPED_TRACE(c.name);
    DrawingWindow d(c.name);
    // The platform's settings file, as the program uses it.
    const fs::path folder = d.box.dir / "settings_here";
    if (c.blocked) std::ofstream(folder) << "x";
    SetProfileFolder(folder);
    SetProgramProfile(nullptr);
    const SettingsNotWrittenReports reports(folder);
    auto fileHolds = [&](const std::string& line) {
      std::ifstream in(folder / "profile.ini");
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      return text.find(line) != std::string::npos;
    };

    WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
      Type(Control<QLineEdit>(sheet, kPrefSnap, "edit3411"), "12");
      sheet->OkButton()->click();
    });
    d.Choose(cmd::kConfigSnap);
    EXPECT_EQ(reports(), c.blocked ? 1 : 0);
    EXPECT_EQ(fileHolds("Snap Tol=dword:0000000c"), !c.blocked);

    d.app.ExitInstance();
    EXPECT_EQ(reports(), c.blocked ? 2 : 0);
    EXPECT_EQ(fileHolds("FirstTime=dword:00000000"), !c.blocked);
  }
}

// The pen width that the colour palette and the pen and brush panel show is
// in the display unit: after Configuration > Unité both show it in the new
// unit (not the old number, which the next keystroke would apply in the new
// unit), in French and in English; Cancel leaves them as they were.
TEST(PreferenceSheet, PenWidthsShownFollowTheNewUnit) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    DrawingWindow d(language[0] == 'f' ? "pref_pen_unit_fr" : "pref_pen_unit_en");
    CDlgColorSetting* palette = ShowPaletteWindow(d.frame);
    ASSERT_NE(palette, nullptr);
    d.Choose(cmd::kPenBrush);  // Configuration > Plume/Pinceau
    CSetupPenBrush* panel = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* p = dynamic_cast<CSetupPenBrush*>(w); p && p->isVisible()) panel = p;
    ASSERT_NE(panel, nullptr);
    auto* paletteWidth = qobject_cast<QLineEdit*>(palette->Control(kCtlWidthEdit));
    ASSERT_NE(paletteWidth, nullptr);
    const int width = static_cast<int>(CurrentPen.lopnWidth.x);
    ASSERT_GT(width, 0);
    const double inMm = width / 10000.0 * 25.4, inInches = width / 10000.0;
    ASSERT_EQ(Prefs().displayUnit, 5);  // mm
    // Both fields write the decimal mark of the window's language.
    const QChar mark = language[0] == 'f' ? QLatin1Char(',') : QLatin1Char('.');
    const QChar other = language[0] == 'f' ? QLatin1Char('.') : QLatin1Char(',');
    auto shown = [&](QLineEdit* e) {
      EXPECT_FALSE(e->text().contains(other)) << e->text().toStdString();
      return QString(e->text()).replace(mark, QLatin1Char('.')).toDouble();
    };
    EXPECT_NEAR(shown(paletteWidth), inMm, 0.0005);
    EXPECT_NEAR(shown(panel->WidthEdit()), inMm, 0.0005);
    EXPECT_TRUE(paletteWidth->text().contains(mark)) << paletteWidth->text().toStdString();
    EXPECT_TRUE(panel->WidthEdit()->text().contains(mark)) << panel->WidthEdit()->text().toStdString();

    struct Step {
      const char* radio;
      bool ok;
      double shown;
    };
    for (const Step& s : {Step{"radio3836", false, inMm}, Step{"radio3836", true, inInches},
                          Step{"radio3785", true, inMm}}) {
      SCOPED_TRACE(std::string(s.radio) + (s.ok ? " OK" : " Cancel"));
      WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
        Control<QRadioButton>(sheet, kPrefUnitPage, s.radio)->click();
        (s.ok ? sheet->OkButton() : sheet->CancelButton())->click();
      });
      d.Choose(cmd::kConfigUnit);
      EXPECT_NEAR(shown(paletteWidth), s.shown, s.shown / 100);
      EXPECT_NEAR(shown(panel->WidthEdit()), s.shown, s.shown / 100);
    }
    EXPECT_EQ(static_cast<int>(CurrentPen.lopnWidth.x), width) << "showing it again changes no width";
  }
}

// The sheet's lengths are written with the decimal mark of the program's
// language: "25,4" in a French window, "25.4" in English; OK reads back
// what the field shows.
TEST(PreferenceSheet, DecimalsShowTheMarkOfTheProgramsLanguage) {
  struct Case {
    const char* what;
    CommandId command;
    std::function<QString(CPreferenceSheet*)> shown;
    const char* french;
    const char* english;
  };
  const std::vector<Case> cases = {
      {"grid step, one inch in mm", cmd::kConfigGrid,
       [](CPreferenceSheet* sheet) { return Control<QLineEdit>(sheet, kPrefDocument, "edit3304")->text(); }, "25,4",
       "25.4"},
      {"page width after choosing inches", cmd::kConfigUnit,
       [](CPreferenceSheet* sheet) {
         Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->click();  // pouces
         return Control<QLineEdit>(sheet, kPrefUnitPage, "edit3407")->text();
       },
       "7,874", "7.874"},
  };
  for (const char* language : {"fr", "en"}) {
    LanguageForScope lang(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(language) + ": " + c.what);
      DrawingWindow d(language[0] == 'f' ? "pref_decimals_fr" : "pref_decimals_en");
      const int pageWidth = d.doc->m_pageWidth;
      const double grid = Prefs().gridSpacing;
      QString shown;
      WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
        shown = c.shown(sheet);
        sheet->OkButton()->click();
      });
      d.Choose(c.command);
      EXPECT_EQ(shown.toStdString(), language[0] == 'f' ? c.french : c.english);
      // Taken back as shown: nothing moved by a decimal mark.
      EXPECT_EQ(d.doc->m_pageWidth, pageWidth);
      EXPECT_NEAR(Prefs().gridSpacing, grid, 1e-9);
    }
  }
}
