// The cutting panel in the program's display unit: with centimetres or
// millimetres chosen in the preferences, the panel shows the job's size and
// the material width in that unit, reads the width typed in it, lays the
// panels out by it, and cuts the same file as in inches for the same
// material.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cutting/cutting_commands.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/app_settings.h"
#include "app/shell/main_frame.h"
#include "cutting/engine/cut_env.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/panel_choice_dialog.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/drill_point.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/road_window.h"
#include "app/testing/file_dialog_answer.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cut_units_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// The display units of the preferences' Unité / Page page, by their button.
struct Unit {
  const char* name;
  const char* radio;
  int code;
};
constexpr Unit kInch{"inch", "radio3836", 1};
constexpr Unit kCm{"cm", "radio3393", 0};
constexpr Unit kMm{"mm", "radio3785", 5};

std::vector<QString> Lines(const QListWidget* list) {
  std::vector<QString> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text());
  return out;
}

// The HP-GL cutter of absolute moves (10 inches of media length), with the
// material width of its model record ("" for none).
void InstallCutter(const std::string& materialWidth) {
  InstallAbsoluteHpglCutter();
  if (materialWidth.empty()) return;
  std::ofstream f(Folders().program / "cutting" / "plotters.cfg", std::ios::binary | std::ios::app);
  f << "23=" << materialWidth << "\n";
}

// A sign 12.5 inches long and 3 inches high: one square in each of three
// panels once the material is 2 inches high.
struct UnitSign : CutPanelWindow {
  bool OpenSign() {
    if (!Open()) return false;
    doc->m_elements.push_back(PenSquare(10000, 5000, 10000, kRed));
    doc->m_elements.push_back(PenSquare(10000, 25000, 5000, kBlue));
    doc->m_elements.push_back(PenSquare(120000, 5000, 5000, kGreen));
    return true;
  }
  // "Configuration > Unité": the unit's button, then OK.
  void ChooseUnit(const Unit& unit) {
    bool shown = false;
    WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
      shown = true;
      auto* radio = sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>(unit.radio);
      ASSERT_NE(radio, nullptr) << unit.radio;
      radio->click();
      sheet->OkButton()->click();
    });
    CommandEntry(app.MainFrame(), cmd::kConfigUnit)->trigger();
    Flush();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Prefs().displayUnit, unit.code);
    EXPECT_EQ(g_displayUnit, unit.code);  // what the view and the status bar show
  }
  // The material width typed in the panel's own field, with the decimal
  // separator of the field's language.
  static void TypeMaterialWidth(cutting::CColorCutDialog* panel, const char* text) {
    panel->materialWidth->setFocus();
    panel->materialWidth->selectAll();
    QTest::keyClicks(panel->materialWidth, QString(text).replace('.', panel->materialWidth->locale().decimalPoint()));
    Flush();
  }
  void Close(cutting::CColorCutDialog* panel) {
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
};

}  // namespace

// The size of the job and the material width of the cutter's model, shown
// in the unit chosen in the preferences.
TEST(CutUnits, ThePanelShowsTheJobAndTheMaterialInTheDisplayUnit) {
  Sandbox box("cut_units_shown");
  ScopedMessageRecorder messages;
  UnitSign sign;
  ASSERT_TRUE(sign.OpenSign());
  struct Case {
    Unit unit;
    std::string model;  // the model record's material width, in inches
    std::string size;
    double material;
  } cases[] = {
      {kInch, "", "12.50    x   3.00 ", 12.0},  // no width in the record: a 12-inch cutter
      {kMm, "", "317.50    x   76.20 ", 304.8},
      {kCm, "", "31.75    x   7.62 ", 30.48},
      {kMm, "24", "317.50    x   76.20 ", 609.6},
      {kCm, "48", "31.75    x   7.62 ", 121.92},
      {kInch, "24", "12.50    x   3.00 ", 24.0},
      {kMm, "60", "317.50    x   76.20 ", 304.8},  // out of 1..48: 12 inches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.unit.name << ", model width \"" << c.model << "\"");
    sign.ChooseUnit(c.unit);
    InstallCutter(c.model);
    cutting::CColorCutDialog* panel = sign.OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->sizeText->text().toStdString(), c.size);
    EXPECT_DOUBLE_EQ(panel->materialWidth->value(), c.material);
    // The job fits across a material of that width: the panels only follow
    // its length (12.5 inches over 10 inches of media).
    EXPECT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "102"}));
    sign.Close(panel);
  }
  EXPECT_EQ(messages.Count(), 0u);
  sign.ChooseUnit(kInch);
}

// A job higher than the material: the width typed in the display unit lays
// the panels out as the same width in inches does, on the panel and in the
// panel choice.
TEST(CutUnits, TheMaterialWidthTypedInTheDisplayUnitLaysThePanelsOut) {
  Sandbox box("cut_units_panels");
  ScopedMessageRecorder messages;
  UnitSign sign;
  ASSERT_TRUE(sign.OpenSign());
  const std::vector<QString> twoRows{"101", "102", "201", "202"};
  const std::vector<QString> threeRows{"101", "102", "201", "202", "301", "302"};
  const std::vector<QString> oneRow{"101", "102"};
  struct Case {
    Unit unit;
    const char* typed;
    std::vector<QString> codes;
  } cases[] = {
      {kInch, "2", twoRows},    {kCm, "5.08", twoRows},  {kMm, "50.8", twoRows},
      {kCm, "3.56", threeRows}, {kMm, "35.6", threeRows},
      {kInch, "4", oneRow},     {kCm, "10.16", oneRow},  {kMm, "101.6", oneRow},
      {kCm, "15", oneRow},  // its first "1" is below the smallest width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.typed << " " << c.unit.name);
    sign.ChooseUnit(c.unit);
    InstallCutter("");
    cutting::CColorCutDialog* panel = sign.OpenPanel();
    ASSERT_NE(panel, nullptr);
    UnitSign::TypeMaterialWidth(panel, c.typed);
    EXPECT_DOUBLE_EQ(panel->materialWidth->value(), QString(c.typed).toDouble());
    EXPECT_EQ(Lines(panel->panelList), c.codes);
    // The panel choice shows the same height and the same panels.
    bool shown = false;
    WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
      shown = true;
      EXPECT_DOUBLE_EQ(dlg->heightEdit->value(), QString(c.typed).toDouble());
      EXPECT_EQ(Lines(dlg->m_list), c.codes);
      QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(shown);
    // Cancelled: nothing is cut, and the user is told.
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::noPanel);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(std::string(messages.Last().text.GetString()), LoadStringId(cutting::kIdsNoPanelChosen).GetString());
    messages.Clear();
    sign.Close(panel);
  }
  sign.ChooseUnit(kInch);
}

// The real proof: a panel of the sign cut to a file, with the panels' cut
// lines on, is the same file in every unit for the same material.
TEST(CutUnits, APanelCutToAFileIsTheSameInEveryUnit) {
  Sandbox box("cut_units_file");
  ScopedMessageRecorder messages;
  UnitSign sign;
  ASSERT_TRUE(sign.OpenSign());
  struct Case {
    Unit unit;
    const char* typed;  // 2 inches
  } cases[] = {{kInch, "2"}, {kMm, "50.8"}, {kCm, "5.08"}};
  bool optionsSet = false;
  for (const char* code : {"201", "102", "202"}) {
    std::string inches;
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "panel " << code << ", " << c.typed << " " << c.unit.name);
      sign.ChooseUnit(c.unit);
      InstallCutter("");
      cutting::CColorCutDialog* panel = sign.OpenPanel();
      ASSERT_NE(panel, nullptr);
      if (!optionsSet) {
        // Options: the panels' cut lines, kept in the profile from then on.
        WhenModal<cutting::CDExtraDecoupe>([](cutting::CDExtraDecoupe* dlg) {
          if (!dlg->panelCutLine->isChecked()) dlg->panelCutLine->click();
          QTest::mouseClick(dlg->okButton, Qt::LeftButton);
        });
        QTest::mouseClick(panel->optionsButton, Qt::LeftButton);
        ASSERT_EQ(cutting::CutEnv().ProfileInt("Cut", "CutLinePannel", 0), 1);
        optionsSet = true;
      }
      UnitSign::TypeMaterialWidth(panel, c.typed);
      if (!panel->toFile->isChecked())
        QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
      const auto file = box.dir / (std::string(code) + "_" + c.unit.name + ".plt");
      WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
        const QList<QListWidgetItem*> found = dlg->m_list->findItems(code, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dlg->m_list->clearSelection();
        found.front()->setSelected(true);
        WhenModal<QFileDialog>([file](QFileDialog* fd) { AnswerFileDialog(fd, file); });
        QTest::mouseClick(dlg->okButton, Qt::LeftButton);
      });
      QTest::mouseClick(panel->cutButton, Qt::LeftButton);
      Flush();
      ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
      const std::string sent = ReadAll(file);
      ASSERT_FALSE(ParseHpgl(sent).empty()) << sent;
      if (c.unit.code == kInch.code)
        inches = sent;
      else
        EXPECT_EQ(sent, inches);
      // The first row's panels end with their cut line along the material's
      // far edge, 2 inches up (2032 steps, less the line's 2 units).
      if (std::string(code) == "102") {
        EXPECT_NE(sent.find("PU0,2031;PD2743,2031;"), std::string::npos) << sent;
      }
      sign.Close(panel);
    }
  }
  EXPECT_EQ(messages.Count(), 0u);
  sign.ChooseUnit(kInch);
}

// The options' weeding distance and panel overlap are typed in the display
// unit, its name beside them, and kept in inches: 1.27 cm of overlap is
// half an inch; OK on a distance left as shown keeps it to the unit.
TEST(CutUnits, TheOptionsDistancesAreTypedInTheDisplayUnit) {
  Sandbox box("cut_units_options");
  ScopedMessageRecorder messages;
  UnitSign sign;
  ASSERT_TRUE(sign.OpenSign());
  struct Case {
    Unit unit;
    unsigned name;     // the unit's name in the string table
    double weedShown;  // the 0.15 inch of a new user
    const char* overlap;  // half an inch
  } cases[] = {{kInch, 2440, 0.15, "0.5"}, {kCm, 2441, 0.381, "1.27"}, {kMm, 2762, 3.81, "12.7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit.name);
    sign.ChooseUnit(c.unit);
    InstallCutter("");
    cutting::CutEnv().WriteProfileInt("Overlap", "Overlap", 0);
    cutting::CColorCutDialog* panel = sign.OpenPanel();
    ASSERT_NE(panel, nullptr);
    bool shown = false;
    WhenModal<cutting::CDExtraDecoupe>([&](cutting::CDExtraDecoupe* dlg) {
      shown = true;
      const QString unit = " " + StringIdText(c.name);
      EXPECT_EQ(dlg->weedDistance->suffix(), unit);
      EXPECT_EQ(dlg->panelOverlap->suffix(), unit);
      EXPECT_NEAR(dlg->weedDistance->value(), c.weedShown, 0.0005);
      EXPECT_EQ(dlg->panelOverlap->value(), 0.0);
      dlg->panelOverlap->setFocus();
      dlg->panelOverlap->selectAll();
      QTest::keyClicks(dlg->panelOverlap, QString(c.overlap).replace('.', dlg->panelOverlap->locale().decimalPoint()));
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(panel->optionsButton, Qt::LeftButton);
    ASSERT_TRUE(shown);
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Overlap", "Overlap", 0), 500);
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "Weed", 0), 1500);
    // Opened again: the overlap as typed.
    WhenModal<cutting::CDExtraDecoupe>([&](cutting::CDExtraDecoupe* dlg) {
      EXPECT_NEAR(dlg->panelOverlap->value(), std::atof(c.overlap), 0.0005);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(panel->optionsButton, Qt::LeftButton);
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Overlap", "Overlap", 0), 500);
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "Weed", 0), 1500);
    sign.Close(panel);
  }
  EXPECT_EQ(messages.Count(), 0u);
  sign.ChooseUnit(kInch);
}

// A drill point keeps its depth in inches (the precision sheet converts what
// is typed): a router plunges it as deep in every unit.
TEST(CutUnits, ADrillPointGoesAsDeepInEveryUnit) {
  Sandbox box("cut_units_drill");
  ScopedMessageRecorder messages;
  UnitSign sign;
  ASSERT_TRUE(sign.Open());
  auto* point = new CPointDrille;
  point->Set(20000, 20000, 0.1);
  sign.doc->m_elements.push_back(point);
  for (const Unit& unit : {kInch, kMm, kCm}) {
    SCOPED_TRACE(unit.name);
    sign.ChooseUnit(unit);
    {
      // A router that takes its depth as "ZU...;ZD-...;" in 1016 steps an inch.
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[APD ROUTER]\n1=APD ROUTER\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=COM1\n26=9600\n27=8\n29=1\n"
           "30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
    }
    cutting::CColorCutDialog* panel = sign.OpenPanel();
    ASSERT_NE(panel, nullptr);
    if (!panel->toFile->isChecked())
      QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
    const auto file = box.dir / (std::string("drill_") + unit.name + ".plt");
    panel->Panel().WindowHooks().askCutFile = [file] { return file.string(); };
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    const std::string sent = ReadAll(file);
    EXPECT_NE(sent.find("ZD-101;"), std::string::npos) << sent;  // 0.1 inch
    sign.Close(panel);
  }
  EXPECT_EQ(messages.Count(), 0u);
  sign.ChooseUnit(kInch);
}

}  // namespace cut_units_gui_test
