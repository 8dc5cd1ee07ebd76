// A router driven from the cutting panel: the Z and XY speeds, the depth
// and the lift typed in the panel's router fields go to the machine, and
// the panel shows them again the next time it opens, after the program was
// started anew, each length with the name of its unit. A typed "O" cut by
// a G-code router goes out as arcs about their true centres. A depth typed
// below zero is a depth below the surface. A comma and a point both mark the decimals of the
// engraving dialog's numbers on every desktop. Letters hatched for the engraver from the Path menu keep
// their counters empty.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QMenuBar>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <filesystem>
#include <iterator>
#include <utility>
#include <fstream>
#include <string>

#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/app_settings.h"
#include "app/shell/main_frame.h"
#include "app/text/text_commands.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/program_language.h"
#include "cutting/widgets/engraver_dialog.h"
#include "elements/display_settings.h"
#include "geometry/scalcul.h"
#include "platform/qt_text.h"
#include "path/path.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "app/testing/serial_line.h"
#include "cutting/engine/cut_env.h"
#include "platform/strings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace router_settings_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// A router that takes its speeds as "VS…;!VZ…;" and its depth and lift as
// "!PZ-depth,lift;" in hundredths of a millimetre, on the serial line given.
void InstallRoland(const std::string& port) {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  f << "[ROLAND PNC-2300]\n1=ROLAND PNC-2300\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=" << port
    << "\n26=9600\n27=8\n29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
}

// A value typed over the field's text, with the field's decimal separator.
void Type(QAbstractSpinBox* box, const std::string& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, QString::fromStdString(text).replace('.', box->locale().decimalPoint()));
  Flush();
}

}  // namespace

TEST(RouterSettings, SpeedsDepthAndLiftTypedInThePanelGoToTheRouterAndComeBack) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    Sandbox box(std::string("router_settings_") + language);
    Pty line;
    ASSERT_FALSE(line.path.empty());
    {
      CutPanelWindow w;
      ASSERT_TRUE(w.Open());
      InstallRoland("COM1");
      cutting::CutEnv().portDevices["COM1"] = line.path;
      cutting::CutEnv().unitMode = 1;  // depths in inches
      w.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, RGB(0, 0, 255)));
      cutting::CColorCutDialog* panel = w.OpenPanel();
      ASSERT_NE(panel, nullptr);
      ASSERT_TRUE(panel->routerBox->isVisible());
      Type(panel->zSpeed, "12");
      Type(panel->xySpeed, "30");
      Type(panel->zDown, "0.1");
      Type(panel->zUp, "0.05");
      QTest::mouseClick(panel->cutButton, Qt::LeftButton);
      ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
      const std::string sent = line.Take();
      // The speeds first, then 2.54 mm down and 1.27 mm up before the cut.
      const auto speeds = sent.find("VS30;!VZ12;");
      EXPECT_NE(speeds, std::string::npos) << sent;
      EXPECT_LT(speeds, sent.find("PU")) << sent;
      EXPECT_NE(sent.find("!PZ-254,127;"), std::string::npos) << sent;
      QTest::mouseClick(panel->backButton, Qt::LeftButton);
      Flush();
    }
    // The program started anew: the router's values of the last session
    // are shown again and cut with.
    cutting::CutEnv().routerDepth = cutting::CutEnv().routerLift = 0;
    {
      CutPanelWindow w;
      ASSERT_TRUE(w.Open());
      cutting::CutEnv().portDevices["COM1"] = line.path;
      cutting::CutEnv().unitMode = 1;
      w.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, RGB(0, 0, 255)));
      cutting::CColorCutDialog* panel = w.OpenPanel();
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->zSpeed->value(), 12);
      EXPECT_DOUBLE_EQ(panel->xySpeed->value(), 30);
      EXPECT_DOUBLE_EQ(panel->zDown->value(), 0.1);
      EXPECT_DOUBLE_EQ(panel->zUp->value(), 0.05);
      QTest::mouseClick(panel->cutButton, Qt::LeftButton);
      ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
      const std::string sent = line.Take();
      EXPECT_NE(sent.find("VS30;!VZ12;"), std::string::npos) << sent;
      EXPECT_NE(sent.find("!PZ-254,127;"), std::string::npos) << sent;
      QTest::mouseClick(panel->backButton, Qt::LeftButton);
      Flush();
    }
  }
  SetStringLanguage("fr");
}

// The panel's numbers are written as the program's language writes them,
// whatever the desktop's locale: the comma in French ("0,25"), the point in
// English ("0.25"); they used to follow the desktop (the point on a C
// desktop in a French program, the comma on a French desktop in an English
// one). Either mark typed in the depth is the decimal mark.
TEST(RouterSettings, ThePanelWritesItsNumbersInTheLanguagesMarkOnEveryDesktop) {
  const QLocale desktop;
  struct Case {
    const char* locale;    // the desktop's
    const char* language;  // the program's
    QChar mark;
  };
  const Case cases[] = {{"C", "fr", ','},     {"en_US", "fr", ','}, {"fr_FR", "fr", ','},
                        {"C", "en", '.'},     {"fr_FR", "en", '.'}, {"de_DE", "en", '.'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.language);
    QLocale::setDefault(QLocale(c.locale));
    InLanguage language(c.language);
    Sandbox box(std::string("router_marks_") + c.locale + "_" + c.language);
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    InstallRoland("COM1");
    w.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, RGB(0, 0, 255)));
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->routerBox->isVisible());
    const QChar other = c.mark == ',' ? QChar('.') : QChar(',');
    int fields = 0;
    for (QDoubleSpinBox* field : panel->findChildren<QDoubleSpinBox*>()) {
      if (field->decimals() == 0) continue;
      SCOPED_TRACE(field->objectName().toStdString());
      ++fields;
      EXPECT_TRUE(field->cleanText().contains(c.mark)) << field->cleanText().toStdString();
      EXPECT_FALSE(field->cleanText().contains(other)) << field->cleanText().toStdString();
    }
    EXPECT_GE(fields, 4) << "the router's speed, lift, depth and bit at least";
    for (const char* typed : {"0,25", "0.25"}) {
      SCOPED_TRACE(typed);
      panel->zDown->setFocus();
      QTest::keyClick(panel->zDown, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(panel->zDown, typed);
      QTest::keyClick(panel->zDown, Qt::Key_Tab);
      Flush();
      EXPECT_DOUBLE_EQ(panel->zDown->value(), 0.25);
      EXPECT_TRUE(panel->zDown->cleanText().startsWith(QString("0") + c.mark + "25"))
          << panel->zDown->cleanText().toStdString();
    }
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
  QLocale::setDefault(desktop);
}

// "Configuration > Unité": the unit's button (by its object name), then OK.
void ChooseUnit(CutPanelWindow& w, const char* radio) {
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    auto* button = sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>(radio);
    ASSERT_NE(button, nullptr) << radio;
    button->click();
    sheet->OkButton()->click();
  });
  CommandEntry(w.app.MainFrame(), cmd::kConfigUnit)->trigger();
  Flush();
}

// In millimetres and in inches, in both languages: the engraving dialog's
// tool and depth and the router's depth and lift carry the display unit's
// name, the bit size the inch's (it is kept in inches whatever the unit).
// A plaque engraved 1.5 mm deep goes down 1.5 mm (60 steps of the router's
// 1016 an inch).
TEST(RouterSettings, EveryLengthSaysItsUnitAndTheDepthTypedIsTheDepthCut) {
  struct Case {
    const char* language;
    const char* radio;
    int unit;
    const char* tool;   // typed in the engraving dialog
    const char* depth;
    int steps;          // the router's ZD
  };
  const Case cases[] = {{"fr", "radio3785", 5, "1", "1.5", 60},
                        {"en", "radio3785", 5, "1", "1.5", 60},
                        {"fr", "radio3836", 1, "0.04", "0.25", 254},
                        {"en", "radio3836", 1, "0.04", "0.25", 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.radio);
    SetStringLanguage(c.language);
    Sandbox box(std::string("router_units_") + c.language);
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    ChooseUnit(w, c.radio);
    ASSERT_EQ(g_displayUnit, c.unit);
    const QString unit = " " + ToQString(SCalcul::GetUnitName(c.unit));
    const QString inch = " " + ToQString(SCalcul::GetUnitName(1));
    w.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, RGB(0, 0, 255)));
    w.doc->m_elements.front()->Select(TRUE);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.app.MainFrame()->Commands().UpdateAll();
    QAction* inside = FindMenuAction(w.app.MainFrame()->menuBar(), 33116);
    ASSERT_NE(inside, nullptr);
    bool shown = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      shown = true;
      EXPECT_EQ(dlg->toolSize->suffix(), unit);
      EXPECT_EQ(dlg->depth->suffix(), unit);
      EXPECT_EQ(dlg->cleanUpValue->suffix(), unit);
      EXPECT_EQ(dlg->overlapValue->suffix(), unit);
      Type(dlg->toolSize, c.tool);
      Type(dlg->depth, c.depth);
      dlg->styleCombo->setCurrentIndex(0);  // the contour alone
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    inside->trigger();
    Flush();
    ASSERT_TRUE(shown);
    ASSERT_GT(w.doc->m_elements.size(), 1u) << "the contour";

    // The router: plain engraver commands, each path at its own depth.
    {
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[APD ROUTER]\n1=APD ROUTER\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=COM1\n26=9600\n27=8\n29=1\n"
           "30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
    }
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->routerBox->isVisible());
    EXPECT_EQ(panel->zDown->suffix(), unit);
    EXPECT_EQ(panel->zUp->suffix(), unit);
    EXPECT_EQ(panel->bitSize->suffix(), inch);
    QTest::mouseClick(panel->useDepth, Qt::LeftButton, {}, QPoint(7, panel->useDepth->height() / 2));
    ASSERT_TRUE(panel->useDepth->isChecked());
    QTest::mouseClick(panel->toFile, Qt::LeftButton, {}, QPoint(7, panel->toFile->height() / 2));
    const auto file = box.dir / "plaque.plt";
    panel->Panel().WindowHooks().askCutFile = [file] { return file.string(); };
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    std::ifstream in(file, std::ios::binary);
    const std::string sent((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(sent.find("ZD-" + std::to_string(c.steps) + ";"), std::string::npos) << sent;
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
    ChooseUnit(w, "radio3836");
  }
  SetStringLanguage("fr");
}

// A depth typed negative, in the engraving dialog or in the panel's Z down,
// is that far below the surface: the router goes down to it (it used to
// take the panel's depth instead, or send no depth at all).
TEST(RouterSettings, ADepthTypedBelowZeroIsCutThatFarBelowTheSurface) {
  struct Case {
    const char* what;
    const char* engraved;  // the engraving dialog's depth; null: no fill
    const char* zDown;     // the panel's Z down
    int steps;             // the router's ZD for the drawing
  };
  const Case cases[] = {{"engraved -0.25, panel 0", "-0.25", "0", 254},
                        {"engraved 0.25, panel 0", "0.25", "0", 254},
                        {"no depth, panel -0.1", nullptr, "-0.1", 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box("router_negative_depth");
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    ChooseUnit(w, "radio3836");
    w.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, RGB(0, 0, 255)));
    if (c.engraved) {
      w.doc->m_elements.front()->Select(TRUE);
      w.doc->RecomputeSelectionKinds(w.doc->m_elements);
      w.app.MainFrame()->Commands().UpdateAll();
      bool shown = false;
      WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
        shown = true;
        Type(dlg->toolSize, "0.04");
        Type(dlg->depth, c.engraved);
        dlg->styleCombo->setCurrentIndex(0);  // the contour alone
        QTest::mouseClick(dlg->okButton, Qt::LeftButton);
      });
      FindMenuAction(w.app.MainFrame()->menuBar(), 33116)->trigger();
      Flush();
      ASSERT_TRUE(shown);
      // The drawn square itself has no depth of its own: only its contour.
      w.doc->m_elements.front()->m_erased = TRUE;
    }
    {
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[APD ROUTER]\n1=APD ROUTER\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=COM1\n26=9600\n27=8\n29=1\n"
           "30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
    }
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    Type(panel->zDown, c.zDown);
    if (c.engraved) QTest::mouseClick(panel->useDepth, Qt::LeftButton, {}, QPoint(7, panel->useDepth->height() / 2));
    QTest::mouseClick(panel->toFile, Qt::LeftButton, {}, QPoint(7, panel->toFile->height() / 2));
    const auto file = box.dir / "negative.plt";
    panel->Panel().WindowHooks().askCutFile = [file] { return file.string(); };
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    std::ifstream in(file, std::ios::binary);
    const std::string sent((std::istreambuf_iterator<char>(in)), {});
    const auto zd = sent.find("ZD-" + std::to_string(c.steps) + ";");
    EXPECT_NE(zd, std::string::npos) << sent;
    EXPECT_LT(zd, sent.find("PD")) << sent;
    EXPECT_EQ(sent.find("--"), std::string::npos) << sent;
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// The engraving dialog from the Path menu on desktops of three locales:
// "2,5" and "2.5" typed in the depth are both two and a half (on an English
// desktop the comma used to be taken for a thousands separator: 25). Cancel
// then leaves the drawing and the remembered settings as they were.
TEST(EngravingDialog, ACommaOrAPointTypedIsTheDecimalSeparatorOnEveryDesktop) {
  const QLocale desktop;
  Sandbox box("engraving_decimals");
  CutPanelWindow w;
  ASSERT_TRUE(w.Open());
  w.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, RGB(0, 0, 255)));
  w.doc->m_elements.front()->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.app.MainFrame()->Commands().UpdateAll();
  QAction* inside = FindMenuAction(w.app.MainFrame()->menuBar(), 33116);
  ASSERT_NE(inside, nullptr);
  const auto before = w.doc->StoreToBytes();
  struct Case {
    const char* locale;
    const char* depth;
    const char* tool;
  };
  const Case cases[] = {{"C", "2,5", "0,125"},     {"C", "2.5", "0.125"},     {"en_US", "2,5", "0,125"},
                        {"fr_FR", "2,5", "0,125"}, {"fr_FR", "2.5", "0.125"}, {"de_DE", "2.5", "0,125"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.depth);
    QLocale::setDefault(QLocale(c.locale));
    bool shown = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      shown = true;
      for (auto [field, text] : {std::pair{dlg->depth, c.depth}, std::pair{dlg->toolSize, c.tool}}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
      }
      EXPECT_DOUBLE_EQ(dlg->depth->value(), 2.5);
      EXPECT_DOUBLE_EQ(dlg->toolSize->value(), 0.125);
      QPushButton* cancel = nullptr;
      for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b != dlg->okButton) cancel = b;
      ASSERT_NE(cancel, nullptr);
      QTest::mouseClick(cancel, Qt::LeftButton);
    });
    inside->trigger();
    Flush();
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.doc->StoreToBytes(), before) << "Cancel makes nothing";
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Engraving", "Profondeur", 0), 0) << "Cancel keeps nothing";
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Engraving", "ToolSize", 0), 0);
  }
  QLocale::setDefault(desktop);
}

namespace {

// One G00 to G03 line of a G-code stream, its letters' values.
struct GLine {
  int g = -1;
  std::map<char, double> v;
};

std::vector<GLine> GLines(const std::string& stream) {
  std::vector<GLine> out;
  std::istringstream in(stream);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3 || line[0] != 'G' || line[1] != '0' || line[2] < '0' || line[2] > '3') continue;
    EXPECT_EQ(line.find(','), std::string::npos) << "a decimal comma: " << line;
    GLine g;
    g.g = line[2] - '0';
    std::size_t k = 3;
    while (k < line.size()) {
      const char letter = line[k++];
      std::size_t e = k;
      while (e < line.size() && (line[e] == '-' || line[e] == '.' || std::isdigit(static_cast<unsigned char>(line[e]))))
        ++e;
      g.v[letter] = std::stod(line.substr(k, e - k));
      k = e;
    }
    out.push_back(g);
  }
  return out;
}

}  // namespace

// A typed "O" cut to a file by a G-code router (absolute inches): its
// curves go out as G02 and G03 arcs whose end lies on the circle of their
// start about the centre given by I and J, each turning the way that keeps
// it on the letter (the wrong way round it would sweep out of the letter's
// box); a rapid move to each of the two outlines, and no decimal comma.
TEST(GcodeRouter, ATypedOIsCutInArcsAboutTheirCentresTurningTheRightWay) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    Sandbox box(std::string("gcode_router_") + language);
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    {
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[GCODE]\n1=GCODE\n5=YES\n10=40\n11=40\n14=TRUE\n16=GCODE\n24=10\n25=COM1\n26=9600\n27=8\n29=1\n"
           "30=NONE\n40=G00X%xY%y\\a\n41=G01X%xY%y\\a\n42=M2\\a\n43=G90\\a\n";
    }
    auto* text = new ETextLine();
    const LOGFONTA lf = TextSettings().trueTypeFont;
    text->InitText("O", 2.0, 10000, 40000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
    w.doc->AddElement(text, true);
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->toFile, Qt::LeftButton, {}, QPoint(7, panel->toFile->height() / 2));
    const auto file = box.dir / "o.nc";
    panel->Panel().WindowHooks().askCutFile = [file] { return file.string(); };
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    std::ifstream in(file, std::ios::binary);
    const std::string sent((std::istreambuf_iterator<char>(in)), {});
    const std::vector<GLine> lines = GLines(sent);
    // The box of every point the tool is sent to while it cuts.
    double left = 1e9, right = -1e9, low = 1e9, high = -1e9;
    int rapids = 0, arcs = 0;
    for (const GLine& g : lines) {
      if (g.g == 0) {
        ++rapids;
        continue;
      }
      left = std::min(left, g.v.at('X')), right = std::max(right, g.v.at('X'));
      low = std::min(low, g.v.at('Y')), high = std::max(high, g.v.at('Y'));
    }
    EXPECT_EQ(rapids, 2 + 1) << "to the O, to its counter, home\n" << sent;
    double x = 0, y = 0;
    for (const GLine& g : lines) {
      if (g.g == 2 || g.g == 3) {
        ++arcs;
        const double cx = x + g.v.at('I'), cy = y + g.v.at('J'), ex = g.v.at('X'), ey = g.v.at('Y');
        const double r = std::hypot(x - cx, y - cy);
        EXPECT_NEAR(std::hypot(ex - cx, ey - cy), r, 0.0025) << "G0" << g.g << " from " << x << "," << y;
        // Traced every half degree the way it turns (G02 clockwise).
        const double a = std::atan2(y - cy, x - cx), b = std::atan2(ey - cy, ex - cx);
        double sweep = g.g == 2 ? a - b : b - a;
        while (sweep <= 0) sweep += 2 * M_PI;
        while (sweep > 2 * M_PI) sweep -= 2 * M_PI;
        for (double t = 0; t < sweep; t += M_PI / 360) {
          const double px = cx + r * std::cos(g.g == 2 ? a - t : a + t), py = cy + r * std::sin(g.g == 2 ? a - t : a + t);
          const bool inBox = px > left - 0.01 && px < right + 0.01 && py > low - 0.01 && py < high + 0.01;
          EXPECT_TRUE(inBox) << "G0" << g.g << " from " << x << "," << y << " sweeps to " << px << "," << py;
          if (!inBox) break;
        }
      }
      if (g.g >= 0 && g.v.count('X')) x = g.v.at('X'), y = g.v.at('Y');
    }
    EXPECT_GT(arcs, 4) << sent;
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
  SetStringLanguage("fr");
}

// "OA" hatched inside for the engraver, in lines and in S-sweeps: every
// point the tool goes through, and the middle of every stretch it cuts
// (the links between hatch lines among them), lies in the letters' ink,
// never in the counter of the O or of the A.
TEST(LetterFill, TheHatchOfTheLettersKeepsOutOfTheirCounters) {
  struct Case {
    const char* style;
    int index;  // in the dialog's "Style" list
  };
  for (const Case c : {Case{"Line", 2}, Case{"S-Sweep", 1}}) {
    SCOPED_TRACE(c.style);
    Sandbox box("letter_fill");
    CutPanelWindow w;
    ASSERT_TRUE(w.Open());
    auto* text = new ETextLine();
    const LOGFONTA lf = TextSettings().trueTypeFont;
    text->InitText("OA", 2.0, 10000, 40000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
    text->Select(TRUE);
    w.doc->AddElement(text, true);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.app.MainFrame()->Commands().UpdateAll();
    // The letters turned into paths, which stay selected.
    CommandEntry(w.app.MainFrame(), cmd::kTextToPaths)->trigger();
    Flush();
    std::vector<EPath*> glyphs, made;
    for (SElem* e : w.doc->m_elements)
      if (!e->m_erased && e->IsPath() && e->IsSelected()) glyphs.push_back(static_cast<EPath*>(e));
    ASSERT_EQ(glyphs.size(), 4u) << "the O and its counter, the A and its counter";
    w.app.MainFrame()->Commands().UpdateAll();
    QAction* inside = FindMenuAction(w.app.MainFrame()->menuBar(), 33116);
    ASSERT_NE(inside, nullptr);
    const double tool = w.view->View().ToDisplayUnit(150);
    bool shown = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      shown = true;
      dlg->toolSize->setValue(tool);
      dlg->depth->setValue(0.2);
      dlg->passes->setValue(2);
      dlg->useOriginalPath->setChecked(false);
      dlg->useCleanFlange->setChecked(false);
      dlg->useFillOverlap->setChecked(false);
      dlg->styleCombo->setCurrentIndex(c.index);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    inside->trigger();
    Flush();
    ASSERT_TRUE(shown);
    for (SElem* e : w.doc->m_elements) {
      if (e->m_erased) continue;
      ASSERT_TRUE(e->IsPath());
      if (std::find(glyphs.begin(), glyphs.end(), e) == glyphs.end()) made.push_back(static_cast<EPath*>(e));
    }
    ASSERT_GT(made.size(), 2u);
    // In the ink: inside an odd number of the letters' outlines.
    auto ink = [&](double x, double y) {
      int n = 0;
      for (EPath* g : glyphs) n += g->ContainsPointByRay(static_cast<int>(x), static_cast<int>(y)) ? 1 : 0;
      return n % 2 == 1;
    };
    int stretches = 0;
    for (EPath* p : made) {
      for (std::size_t i = 0; i < p->m_points.size(); ++i) {
        const CPoint q = p->m_points[i];
        EXPECT_TRUE(ink(q.x, q.y)) << q.x << "," << q.y;
        if (i == 0) continue;
        const CPoint a = p->m_points[i - 1];
        ++stretches;
        EXPECT_TRUE(ink((a.x + q.x) / 2.0, (a.y + q.y) / 2.0))
            << "the stretch " << a.x << "," << a.y << " to " << q.x << "," << q.y;
      }
    }
    EXPECT_GT(stretches, 20);
  }
}

}  // namespace router_settings_gui_test
