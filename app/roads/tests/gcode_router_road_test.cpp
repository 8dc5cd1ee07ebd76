// A G-code router as a new user drives it: a plaque (a rectangle) and a
// line of text drawn in the main window, the cutting panel opened with F10,
// the "GCODE" model installed with the program chosen in its list, the
// depth and the lift typed in the panel's router fields, and the job sent
// to a file and down a serial line. The stream is followed by a small
// G-code reader that keeps the height of the tool: it must go down to the
// depth before every cut and up to the lift before every travel, in the
// unit the stream declares (G20 inches, G21 millimetres), whatever the
// display unit; and the stream ends with M2. An engraving fill keeps its
// own depth, which the router goes down to instead of the panel's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/cutting/cutting_commands.h"
#include "app/draw/precision_sheet.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "app/shell/main_frame.h"
#include "app/testing/cutter_line.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"
#include "app/testing/typing.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/plotter_library.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/engraver_dialog.h"
#include "cutting/widgets/panel_choice_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "elements/display_settings.h"
#include "platform/message.h"
#include "platform/paths.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace gcode_router_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kEngraveInside = 33116;

// A G-code stream followed line by line: the unit it declares, where the
// tool is, and every move in X and Y with the height the tool had then.
struct Move {
  int g;  // 0 travel, 1 to 3 cut
  double x, y, z;
  std::string line;
};

struct GcodeReading {
  double mmPerUnit = 0;  // 25.4 after G20, 1 after G21, 0 while undeclared
  std::vector<Move> moves;
  std::vector<std::string> faults;
  std::string lastLine;
};

GcodeReading FollowZ(const std::string& stream) {
  GcodeReading r;
  std::istringstream in(stream);
  std::string line;
  int motion = -1;
  double x = 0, y = 0, z = NAN;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    r.lastLine = line;
    bool xy = false;
    std::size_t i = 0;
    while (i < line.size()) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i++])));
      if (letter == ' ') continue;
      std::size_t end = i;
      while (end < line.size() && (line[end] == '-' || line[end] == '+' || line[end] == '.' ||
                                   std::isdigit(static_cast<unsigned char>(line[end]))))
        ++end;
      if (end == i) {
        r.faults.push_back("a word without a value: " + line);
        break;
      }
      const double v = std::stod(line.substr(i, end - i));
      if (line.substr(i, end - i).find(',') != std::string::npos) r.faults.push_back("a decimal comma: " + line);
      i = end;
      switch (letter) {
        case 'G':
          if (v == 20) r.mmPerUnit = 25.4;
          else if (v == 21) r.mmPerUnit = 1;
          else if (v >= 0 && v <= 3) motion = static_cast<int>(v);
          else if (v != 90) r.faults.push_back("a G word this reader does not follow: " + line);
          break;
        case 'X': x = v, xy = true; break;
        case 'Y': y = v, xy = true; break;
        case 'Z': z = v; break;
        case 'I': case 'J': case 'M': case 'F': case 'S': break;
        default: r.faults.push_back(std::string("an unknown word ") + letter + ": " + line);
      }
    }
    if (!xy) continue;
    if (r.mmPerUnit == 0) r.faults.push_back("a move before the stream says its unit: " + line);
    if (motion < 0) r.faults.push_back("a move without a motion: " + line);
    r.moves.push_back({motion, x, y, z, line});
  }
  return r;
}

// Every cut in X and Y at the depth (`depthMm` below the surface) and every
// travel at the lift, to half a thousandth of an inch; the job's last line
// is M2.
void ExpectTheToolAtItsHeights(const GcodeReading& r, double depthMm, double liftMm, int minCuts = 21) {
  for (const std::string& f : r.faults) ADD_FAILURE() << f;
  ASSERT_GT(r.mmPerUnit, 0) << "no G20 or G21";
  const double depth = -depthMm / r.mmPerUnit, lift = liftMm / r.mmPerUnit, near = 0.0127 / r.mmPerUnit;
  int cuts = 0, travels = 0, wrongCuts = 0, wrongTravels = 0;
  for (const Move& m : r.moves) {
    if (m.g == 0) {
      ++travels;
      if (std::isnan(m.z) || std::abs(m.z - lift) > near) {
        if (++wrongTravels <= 3) ADD_FAILURE() << "a travel with the tool at Z " << m.z << ": " << m.line;
      }
    } else {
      ++cuts;
      if (std::isnan(m.z) || std::abs(m.z - depth) > near) {
        if (++wrongCuts <= 3) ADD_FAILURE() << "a cut with the tool at Z " << m.z << ": " << m.line;
      }
    }
  }
  EXPECT_EQ(wrongCuts, 0) << "cuts of " << cuts << " not at the depth " << depth;
  EXPECT_EQ(wrongTravels, 0) << "travels of " << travels << " not at the lift " << lift;
  EXPECT_GE(cuts, minCuts);
  EXPECT_GT(travels, 2);
  EXPECT_EQ(r.lastLine, "M2") << "the end of the program";
}

// A value typed over the field's text, with the field's decimal separator.
void Type(QAbstractSpinBox* box, const std::string& text) {
  box->setFocus();
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, QString::fromStdString(text).replace('.', box->locale().decimalPoint()));
  QTest::keyClick(box, Qt::Key_Tab);
  QApplication::processEvents();
}

// "Configuration > Unité": the unit's button (by its object name), then OK.
void ChooseUnit(RoadWindow& w, const char* radio) {
  WhenModal<CPreferenceSheet>([&](CPreferenceSheet* sheet) {
    auto* button = sheet->Page(kPrefUnitPage)->findChild<QRadioButton*>(radio);
    ASSERT_NE(button, nullptr) << radio;
    button->click();
    sheet->OkButton()->click();
  });
  w.Choose(cmd::kConfigUnit);
  QApplication::processEvents();
}

void Tick(QCheckBox* box, bool on) {
  if (box->isChecked() != on)
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
  ASSERT_EQ(box->isChecked(), on);
}

// The plaque and its text, the panel opened with F10 and the installed
// "GCODE" model chosen in its list with the keyboard (null when the panel
// did not open); the letters `letters` high in the display unit, the plaque
// drawn first unless it is already there.
cutting::CColorCutDialog* PlaqueOnTheGcodeRouter(RoadWindow& w, const char* letters, bool drawPlaque = true) {
  if (drawPlaque) {
    EXPECT_NE(w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(40000, 24000))), nullptr);
  }
  w.ChooseFont(true, "DejaVu Sans", letters);
  EXPECT_NE(w.TypeText(w.Dev(CPoint(10000, 30000)), "AB"), nullptr);
  w.ClickOnPaper();
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  if (!cut) return nullptr;
  const int gcode = cut->plotterList->findText("GCODE");
  EXPECT_GE(gcode, 0) << "the G-code router is installed";
  QTest::keyClick(cut->plotterList, Qt::Key_Home);
  for (int i = 0; i < gcode; ++i) QTest::keyClick(cut->plotterList, Qt::Key_Down);
  EXPECT_EQ(cut->plotterList->currentText(), "GCODE");
  return cut;
}


// The number of times each stretch of the drawing is cut: a cut move keyed
// by where it starts and ends (to a hundredth of the stream's unit), with
// the height of the tool for each time.
std::map<std::string, std::vector<double>> CutsByStretch(const GcodeReading& r) {
  std::map<std::string, std::vector<double>> out;
  double x = NAN, y = NAN;
  for (const Move& m : r.moves) {
    if (m.g != 0 && !std::isnan(x)) {
      char key[96];
      std::snprintf(key, sizeof key, "%.2f,%.2f-%.2f,%.2f", x, y, m.x, m.y);
      out[key].push_back(m.z);
    }
    x = m.x, y = m.y;
  }
  return out;
}

// Every stretch cut `times` times (no more, no fewer).
void ExpectEachStretchCut(const GcodeReading& r, std::size_t times) {
  const auto cuts = CutsByStretch(r);
  EXPECT_GT(cuts.size(), 4u);
  int wrong = 0;
  for (const auto& [stretch, heights] : cuts) {
    if (heights.size() != times && ++wrong <= 3)
      ADD_FAILURE() << stretch << " cut " << heights.size() << " times, not " << times;
  }
  EXPECT_EQ(wrong, 0) << "stretches of " << cuts.size() << " not cut " << times << " times";
}

// A router or cutter of the HP-GL kind read back: its pen-up and pen-down
// moves and the "Z" heights its lift and plunge commands give (a plunge
// below zero puts the tool in the work). Every draw must come with the tool
// in the work on a router, every travel with it out; `draws` counts the
// pen-down points.
struct HpglRouterReading {
  int draws = 0, plunges = 0, lifts = 0;
  std::vector<std::string> faults;
  std::map<std::string, int> drawnAt;  // pen-down points, each time
};

HpglRouterReading FollowHpglZ(const std::string& stream, bool router) {
  HpglRouterReading r;
  std::istringstream in(stream);
  std::string command;
  int z = 0;  // 0 unknown, 1 out of the work, -1 in it
  bool down = false;
  while (std::getline(in, command, ';')) {
    while (!command.empty() && std::isspace(static_cast<unsigned char>(command.front()))) command.erase(0, 1);
    if (command.size() < 2) continue;
    const std::string op = command.substr(0, 2);
    if (command[0] == 'Z') {
      const bool in = command.size() > 1 && command[1] == '-';
      z = in ? -1 : 1;
      ++(in ? r.plunges : r.lifts);
      continue;
    }
    if (op != "PU" && op != "PD") continue;
    down = op == "PD";
    if (command.size() == 2) continue;
    if (router && down && z != -1) r.faults.push_back("a cut with the tool out of the work: " + command);
    if (router && !down && z != 1) r.faults.push_back("a travel with the tool in the work: " + command);
    if (down) {
      ++r.draws;
      ++r.drawnAt[command.substr(2)];
    }
  }
  return r;
}

// The model `name` chosen in the panel's list with the keyboard.
void ChooseModel(cutting::CColorCutDialog* cut, const char* name) {
  const int at = cut->plotterList->findText(name);
  ASSERT_GE(at, 0) << name << " is installed";
  cut->plotterList->setFocus();
  QTest::keyClick(cut->plotterList, Qt::Key_Home);
  for (int i = 0; i < at; ++i) QTest::keyClick(cut->plotterList, Qt::Key_Down);
  QApplication::processEvents();
  ASSERT_EQ(cut->plotterList->currentText(), name);
}

// A job sent down a serial line, its port typed in the set-up of the model
// chosen in the list; what the line received.
std::string CutDownALine(cutting::CColorCutDialog* cut) {
  CutterLine line;
  EXPECT_FALSE(line.path.empty());
  const int model = cut->plotterList->currentIndex();
  const QString name = cut->plotterList->currentText();
  bool setUp = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    setUp = true;
    dlg->models->setCurrentRow(model);
    dlg->port->lineEdit()->clear();
    TypeInto(dlg->port->lineEdit(), QString::fromStdString(line.path));
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(cut->plotterSetting, Qt::LeftButton);
  EXPECT_TRUE(setUp);
  EXPECT_EQ(cut->plotterList->currentText(), name);
  Tick(cut->toFile, false);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
  return line.Take();
}

}  // namespace

// In millimetres in French and in inches in English: the depth and the
// lift typed in the panel, to a file and down a serial line.
TEST(GcodeRouter, TheToolGoesDownToTheDepthToCutAndUpToTheLiftToTravel) {
  struct Case {
    const char* language;
    const char* radio;  // the unit's button
    const char* depth;  // typed in the panel, display unit
    const char* lift;
    const char* letters;  // their height
    double mmPerUnit;
  };
  const Case cases[] = {{"fr", "radio3785", "1.5", "3", "20", 1.0}, {"en", "radio3836", "0.06", "0.125", "0.8", 25.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    RoadWindow w((std::string("gcode_router_") + c.language).c_str());
    ScopedMessageRecorder messages;
    ChooseUnit(w, c.radio);
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, c.letters);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible()) << "the router's depth and lift";
    Type(cut->zDown, c.depth);
    Type(cut->zUp, c.lift);
    ASSERT_DOUBLE_EQ(cut->zDown->value(), std::stod(c.depth));
    const double depthMm = std::stod(c.depth) * c.mmPerUnit, liftMm = std::stod(c.lift) * c.mmPerUnit;

    Tick(cut->toFile, true);
    const fs::path file = w.box.dir / "plaque.nc";
    const GcodeReading toFile = FollowZ(CutToFile(cut, file));
    {
      SCOPED_TRACE("to a file");
      ExpectTheToolAtItsHeights(toFile, depthMm, liftMm);
    }

    // Down a serial line, its port typed in the cutter set-up.
    CutterLine line;
    ASSERT_FALSE(line.path.empty());
    const int model = cut->plotterList->currentIndex();
    bool setUp = false;
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      setUp = true;
      dlg->models->setCurrentRow(model);
      dlg->port->lineEdit()->clear();
      TypeInto(dlg->port->lineEdit(), QString::fromStdString(line.path));
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->plotterSetting, Qt::LeftButton);
    ASSERT_TRUE(setUp);
    ASSERT_EQ(cut->plotterList->currentText(), "GCODE");
    Tick(cut->toFile, false);
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
    {
      SCOPED_TRACE("down a serial line");
      ExpectTheToolAtItsHeights(FollowZ(line.Take()), depthMm, liftMm);
    }
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

// The plaque engraved inside from the Path menu (its contour alone) at a
// depth of its own, then cut with "Use depth object" ticked: the router
// goes down to the engraved contour's depth for it, and to the panel's
// depth for the plaque and the letters, which have none (the plunge used to
// take the panel's depth for every path).
TEST(GcodeRouter, AnEngravedPathIsCutAtItsOwnDepthAndTheRestAtThePanels) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    RoadWindow w((std::string("gcode_router_depths_") + language).c_str());
    ScopedMessageRecorder messages;
    ChooseUnit(w, "radio3836");
    EPath* plaque = w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(40000, 24000)));
    ASSERT_NE(plaque, nullptr);
    w.ClickOn(CPoint(8000, 16000));
    ASSERT_EQ(w.Selected().size(), 1u);
    bool shown = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      shown = true;
      Type(dlg->toolSize, "0.1");
      Type(dlg->depth, "0.04");
      dlg->styleCombo->setCurrentIndex(0);  // the contour alone
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    w.Choose(kEngraveInside);
    QApplication::processEvents();
    ASSERT_TRUE(shown);
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, "0.8", false);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    Type(cut->zDown, "0.02");
    Type(cut->zUp, "0.2");
    Tick(cut->useDepth, true);
    Tick(cut->toFile, true);
    const GcodeReading r = FollowZ(CutToFile(cut, w.box.dir / "depths.nc"));
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    ASSERT_EQ(r.mmPerUnit, 25.4);
    int engraved = 0, plain = 0;
    for (const Move& m : r.moves) {
      if (m.g == 0) {
        EXPECT_NEAR(m.z, 0.2, 0.0005) << m.line;
        continue;
      }
      // The engraved contour lies inside the plaque, the letters above it.
      const bool onContour = m.x > 0.84 && m.x < 3.96 && m.y > 0.84 && m.y < 2.36;
      if (onContour) {
        ++engraved;
        EXPECT_NEAR(m.z, -0.04, 0.0005) << "the engraved contour: " << m.line;
      } else {
        ++plain;
        EXPECT_NEAR(m.z, -0.02, 0.0005) << m.line;
      }
    }
    EXPECT_GE(engraved, 4);
    EXPECT_GE(plain, 20);
    EXPECT_EQ(r.lastLine, "M2");
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

// Holes drilled at the plaque's corners from the drill-point page (typed in
// millimetres, 6.35 mm deep): the router travels to each hole at the
// lift, goes down to the hole's depth on the spot and comes up again
// before it leaves (it used to travel there at the depth the plaque was
// cut at and never go down).
TEST(GcodeRouter, EachHoleIsDrilledDownToItsDepthFromTheLift) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    RoadWindow w((std::string("gcode_router_holes_") + language).c_str());
    ScopedMessageRecorder messages;
    ChooseUnit(w, "radio3785");
    EPath* plaque = w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(40000, 24000)));
    ASSERT_NE(plaque, nullptr);
    w.ClickOn(CPoint(8000, 16000));
    ASSERT_EQ(w.Selected().size(), 1u);
    const std::vector<CPoint> holes{{10000, 10000}, {38000, 10000}, {10000, 22000}, {38000, 22000}};
    WhenModal<CPrecisionSheet>([&](CPrecisionSheet* sheet) {
      auto* page = static_cast<CPointPresicion*>(sheet->Page(CPrecisionSheet::kDrillPointPage));
      for (CPoint h : holes) {
        page->findChild<QLineEdit*>("edit4622")->setText(QString::number(h.x * 25.4 / 10000.0, 'f', 3));
        page->findChild<QLineEdit*>("edit4621")->setText(QString::number(h.y * 25.4 / 10000.0, 'f', 3));
        page->findChild<QLineEdit*>("edit3291")->setText("6.35");
        page->AddButton()->click();
      }
      sheet->accept();
    });
    w.Choose(kDrillPointsCommand);
    ASSERT_EQ(w.Live().size(), 1 + holes.size());
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, "20", false);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    Type(cut->zDown, "1");
    Type(cut->zUp, "0.5");
    Tick(cut->useDepth, true);
    Tick(cut->toFile, true);
    const GcodeReading r = FollowZ(CutToFile(cut, w.box.dir / "holes.nc"));
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    ASSERT_EQ(r.mmPerUnit, 25.4);
    const double lift = 0.5 / 25.4, plaqueDepth = -1 / 25.4;
    for (CPoint h : holes) {
      SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
      const double x = h.x / 10000.0, y = h.y / 10000.0;
      auto at = [&](const Move& m) { return std::abs(m.x - x) < 0.002 && std::abs(m.y - y) < 0.002; };
      const auto first = std::find_if(r.moves.begin(), r.moves.end(), at);
      ASSERT_NE(first, r.moves.end()) << "the router never went to the hole";
      EXPECT_EQ(first->g, 0) << first->line;
      EXPECT_NEAR(first->z, lift, 0.0006) << "on its way to the hole: " << first->line;
      const auto drill = std::find_if(first, r.moves.end(), [&](const Move& m) { return at(m) && m.g == 1; });
      ASSERT_NE(drill, r.moves.end()) << "no drill";
      EXPECT_NEAR(drill->z, -0.25, 0.0006) << "the drill: " << drill->line;
      const auto away = std::find_if(drill, r.moves.end(), [&](const Move& m) { return !at(m); });
      ASSERT_NE(away, r.moves.end());
      EXPECT_EQ(away->g, 0) << away->line;
      EXPECT_NEAR(away->z, lift, 0.0006) << "leaving the hole: " << away->line;
    }
    // The plaque itself at the panel's depth.
    for (const Move& m : r.moves) {
      const bool onPlaque = std::abs(m.x - 0.8) < 0.002 || std::abs(m.x - 4.0) < 0.002;
      if (m.g == 1 && onPlaque) {
        EXPECT_NEAR(m.z, plaqueDepth, 0.0006) << m.line;
      }
    }
    EXPECT_EQ(r.lastLine, "M2");
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

// A user whose models were installed by an earlier version of the program:
// its G-code router, still as it was installed (on the port the user chose),
// is brought up to date when the program starts, port kept; the router's
// heights then go to the machine. A G-code model the user changed is left
// as it is.
TEST(GcodeRouter, TheRouterOfAnEarlierInstallationIsBroughtUpToDateAtStart) {
  const std::string earlier =
      "[HP-GL Plotter]\n1=HP-GL Plotter\n5=YES\n10=40\n11=40\n16=HPGL\n24=2000\n40=PU%x,%y;\n41=PD%x,%y;\n"
      "42=PU;SP0;\n43=IN;SP1;PA;\n\n"
      "[GCODE]\n0=MILLIM\xC3\x88TRE\n1=GCODE\n5=YES\n10=40\n11=40\n14=TRUE\n16=GCODE\n24=2000\n25=FILE:\n26=9600\n"
      "27=8\n29=1\n30=NONE\n40=G00X%xY%y\\a\n41=G01X%xY%y\\a\n42=M2\\a\n43=G20\\aG90\\a\n";
  struct Case {
    const char* what;
    std::string installed;
    bool updated;
  };
  const Case cases[] = {{"as installed", earlier, true},
                        {"changed by the user", earlier + "44=%\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RoadWindow w("gcode_router_earlier", [&](Sandbox&) {
      const fs::path dir = UserDataDir() / "cutting";
      fs::create_directories(dir);
      std::ofstream(dir / "plotters.cfg", std::ios::binary) << c.installed;
    });
    cutting::PInformation model;
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), 1, &model));
    ASSERT_EQ(model[1], "GCODE");
    EXPECT_EQ(model[25], "FILE:") << "the port chosen";
    EXPECT_EQ(model[16], c.updated ? "GRAVURE" : "GCODE");
    EXPECT_EQ(model[47].empty(), !c.updated);
    EXPECT_EQ(model[48].empty(), !c.updated);
    cutting::PInformation other;
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), 0, &other));
    EXPECT_EQ(other[1], "HP-GL Plotter");
    EXPECT_EQ(cutting::GetNbPlotter(Folders().program.string()), 2);
    if (!c.updated) continue;
    ScopedMessageRecorder messages;
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, "20");
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    ASSERT_EQ(g_displayUnit, 5) << "millimetres";
    Type(cut->zDown, "1.2");
    Type(cut->zUp, "2");
    // The port "FILE:" asks for the file.
    ExpectTheToolAtItsHeights(FollowZ(CutToFile(cut, w.box.dir / "earlier.nc")), 1.2, 2);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
}


// The lift typed on the router is a height, not a count: 3 mm (or 2 inches
// in English) up between the paths and each path still cut once, to a file
// and down a serial line (every path used to be cut as many times as the
// lift's whole number of units). A cutter chosen afterwards in the same
// panel cuts each path once as well: the router's lift is no count of its
// cuts.
TEST(RouterPasses, TheLiftIsAHeightNotACountOfCuts) {
  struct Case {
    const char* language;
    const char* radio;
    const char* depth;
    const char* lift;
    const char* letters;
    double mmPerUnit;
  };
  const Case cases[] = {{"fr", "radio3785", "1", "3", "20", 1.0}, {"en", "radio3836", "0.04", "2", "0.8", 25.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    RoadWindow w((std::string("router_lift_") + c.language).c_str());
    ScopedMessageRecorder messages;
    ChooseUnit(w, c.radio);
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, c.letters);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    Type(cut->zDown, c.depth);
    Type(cut->zUp, c.lift);
    const double depthMm = std::stod(c.depth) * c.mmPerUnit, liftMm = std::stod(c.lift) * c.mmPerUnit;
    Tick(cut->toFile, true);
    {
      SCOPED_TRACE("G-code to a file");
      const GcodeReading r = FollowZ(CutToFile(cut, w.box.dir / "lift.nc"));
      ExpectTheToolAtItsHeights(r, depthMm, liftMm);
      ExpectEachStretchCut(r, 1);
    }
    {
      SCOPED_TRACE("G-code down a serial line");
      const GcodeReading r = FollowZ(CutDownALine(cut));
      ExpectTheToolAtItsHeights(r, depthMm, liftMm);
      ExpectEachStretchCut(r, 1);
    }
    // The HP-GL router: each point of the drawing drawn as often with the
    // lift typed as with a lift of one unit.
    ChooseModel(cut, "APD ROUTER");
    ASSERT_TRUE(cut->routerBox->isVisible());
    Type(cut->zDown, c.depth);
    Type(cut->zUp, "1");
    Tick(cut->toFile, true);
    const HpglRouterReading once = FollowHpglZ(CutToFile(cut, w.box.dir / "apd1.plt"), true);
    Type(cut->zUp, c.lift);
    const HpglRouterReading lifted = FollowHpglZ(CutToFile(cut, w.box.dir / "apd.plt"), true);
    for (const std::string& f : lifted.faults) ADD_FAILURE() << "APD ROUTER: " << f;
    EXPECT_GT(once.draws, 20);
    EXPECT_EQ(lifted.draws, once.draws) << "APD ROUTER, lift " << c.lift;
    EXPECT_EQ(lifted.plunges, once.plunges);
    // The tangential-knife cutter after the router: its cuts once each.
    for (const char* cutter : {"CADLINK FASTBOARD", "HP-GL Plotter"}) {
      SCOPED_TRACE(cutter);
      ChooseModel(cut, cutter);
      EXPECT_FALSE(cut->routerBox->isVisible());
      Tick(cut->toFile, true);
      const HpglRouterReading r = FollowHpglZ(CutToFile(cut, w.box.dir / (std::string(cutter).substr(0, 5) + ".plt")), false);
      EXPECT_GT(r.draws, 20);
      int twice = 0;
      for (const auto& [point, times] : r.drawnAt) twice += times > 2 ? 1 : 0;
      EXPECT_EQ(twice, 0) << "points cut three times or more, of " << r.drawnAt.size();
    }
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

// "# steps:" on the router cuts each path that many times, a step deeper
// each time, down to the depth typed; the number of passes of the whole job
// kept in the settings ("NbPasse", 2 here) sends those steps again, no more
// (the field did nothing, and the kept passes were taken for the steps as
// well: each path went down once per pass, NbPasse squared times).
TEST(RouterPasses, EachPathIsCutInTheStepsTypedOncePerPassOfTheJob) {
  struct Case {
    const char* language;
    const char* radio;
    const char* depth;
    const char* steps;
    int jobPasses;
    std::vector<double> depthsMm;  // of each stretch, in the order cut
  };
  const Case cases[] = {{"fr", "radio3785", "1.5", "3", 1, {0.5, 1.0, 1.5}},
                        {"fr", "radio3785", "1.5", "3", 2, {0.5, 1.0, 1.5, 0.5, 1.0, 1.5}},
                        {"en", "radio3836", "0.06", "2", 1, {0.762, 1.524}},
                        {"fr", "radio3785", "1", "1", 2, {1.0, 1.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " steps " + c.steps + " passes " + std::to_string(c.jobPasses));
    SetStringLanguage(c.language);
    RoadWindow w((std::string("router_steps_") + c.language).c_str());
    cutting::CutEnv().WriteProfileInt("ROUTER", "NbPasse", c.jobPasses);
    ScopedMessageRecorder messages;
    ChooseUnit(w, c.radio);
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, c.language == std::string("en") ? "0.8" : "20");
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    ASSERT_TRUE(cut->zStep->isEnabled()) << "# steps";
    Type(cut->zDown, c.depth);
    Type(cut->zUp, "0.2");
    Type(cut->zStep, c.steps);
    Tick(cut->toFile, true);
    const GcodeReading r = FollowZ(CutToFile(cut, w.box.dir / "steps.nc"));
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    ASSERT_GT(r.mmPerUnit, 0);
    const auto cuts = CutsByStretch(r);
    EXPECT_GT(cuts.size(), 20u);
    int wrong = 0;
    for (const auto& [stretch, heights] : cuts) {
      // Z goes out in thousandths of an inch.
      bool same = heights.size() == c.depthsMm.size();
      for (std::size_t i = 0; same && i < heights.size(); ++i)
        same = std::abs(-heights[i] * r.mmPerUnit - c.depthsMm[i]) < 0.015;
      std::vector<double> mm;
      for (double z : heights) mm.push_back(-z * r.mmPerUnit);
      if (!same && ++wrong <= 3) {
        std::string got;
        for (double d : mm) got += std::to_string(d) + " ";
        ADD_FAILURE() << stretch << " cut at the depths (mm) " << got;
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << cuts.size() << " stretches";
    EXPECT_EQ(r.lastLine, "M2");
    // The steps do not change the router's Z scale (Z units per unit): the
    // kept value is the one its commands were made with.
    EXPECT_EQ(cutting::CutEnv().ProfileInt("ROUTER", "ZStep", 100), 100);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  cutting::CutEnv().WriteProfileInt("ROUTER", "NbPasse", 1);
  SetStringLanguage("fr");
}

// A plaque wider than the material cut panel by panel on the router, with
// the panels' cut lines asked for in the options: the router travels to
// every entry into the panel at the lift, and cuts the panel line at the
// depth (the travels of a panel job were made at the depth, the tool
// dragged through the work, and the panel line was dragged likewise from
// wherever the last cut left the tool).
TEST(RouterPasses, APanelOfARouterIsTravelledAtTheLiftAndItsLineCutAtTheDepth) {
  struct Case {
    const char* language;
    const char* radio;
    const char* width;  // the material, display unit
    const char* depth;
    const char* lift;
    double mmPerUnit;
  };
  const Case cases[] = {{"fr", "radio3785", "40", "1", "3", 1.0}, {"en", "radio3836", "2", "0.04", "0.125", 25.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    RoadWindow w((std::string("router_panels_") + c.language).c_str());
    ScopedMessageRecorder messages;
    ChooseUnit(w, c.radio);
    // The plaque from 0.8 to 4 inches across and 0.8 to 2.4 up.
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, c.mmPerUnit == 1.0 ? "20" : "0.8");
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    Type(cut->zDown, c.depth);
    Type(cut->zUp, c.lift);
    bool shown = false;
    WhenModal<cutting::CDExtraDecoupe>([&](cutting::CDExtraDecoupe* dlg) {
      shown = true;
      Tick(dlg->panelCutLine, true);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->optionsButton, Qt::LeftButton);
    ASSERT_TRUE(shown);
    cut->materialWidth->setFocus();
    cut->materialWidth->selectAll();
    QTest::keyClicks(cut->materialWidth, QString(c.width).replace('.', cut->materialWidth->locale().decimalPoint()));
    QTest::keyClick(cut->materialWidth, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_GE(cut->panelList->count(), 2) << "the plaque is cut in panels";
    ASSERT_FALSE(cut->panelList->findItems("201", Qt::MatchExactly).isEmpty());
    Tick(cut->toFile, true);
    const fs::path file = w.box.dir / "panel.nc";
    bool chosen = false;
    WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
      chosen = true;
      const QList<QListWidgetItem*> line = dlg->m_list->findItems("101", Qt::MatchExactly);
      ASSERT_EQ(line.size(), 1);
      QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        dlg->m_list->visualItemRect(line.front()).center());
      WhenModal<QFileDialog>([file](QFileDialog* fd) { AnswerFileDialog(fd, file); });
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(chosen);
    ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
    const GcodeReading r = FollowZ(ReadAll(file));
    const double depthMm = std::stod(c.depth) * c.mmPerUnit, liftMm = std::stod(c.lift) * c.mmPerUnit;
    ExpectTheToolAtItsHeights(r, depthMm, liftMm, 4);
    // The panel line: a cut along the far edge of the panel, from x = 0.
    const double edge = std::stod(c.width) * c.mmPerUnit / r.mmPerUnit;
    const bool lineCut = std::any_of(r.moves.begin(), r.moves.end(), [&](const Move& m) {
      return m.g == 1 && std::abs(m.y - edge) < 0.01 * edge && m.x > 0;
    });
    EXPECT_TRUE(lineCut) << "the panel line";
    cut->panelList->clearSelection();
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

// The lift typed for the G-code router stays its own while a cutter is
// used: OK in the cutting options with the HP-GL cutter chosen, whose field
// holds its count of tracings, left the router's lift at that count (1 mm,
// or 0.001 in), and the router travelled at it once chosen again.
TEST(GcodeRouter, TheLiftTypedStaysTheRoutersAfterTheOptionsOfACutter) {
  struct Case {
    const char* language;
    const char* radio;
    const char* lift;
    const char* letters;
  };
  const Case cases[] = {{"fr", "radio3785", "3", "20"}, {"en", "radio3836", "0.125", "0.8"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    RoadWindow w((std::string("router_kept_lift_") + c.language).c_str());
    ScopedMessageRecorder messages;
    ChooseUnit(w, c.radio);
    cutting::CColorCutDialog* cut = PlaqueOnTheGcodeRouter(w, c.letters);
    ASSERT_NE(cut, nullptr);
    ASSERT_TRUE(cut->routerBox->isVisible());
    Type(cut->zUp, c.lift);
    ChooseModel(cut, "HP-GL Plotter");
    EXPECT_FALSE(cut->routerBox->isVisible());
    bool shown = false;
    WhenModal<cutting::CDExtraDecoupe>([&](cutting::CDExtraDecoupe* dlg) {
      shown = true;
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->optionsButton, Qt::LeftButton);
    ASSERT_TRUE(shown);
    ChooseModel(cut, "GCODE");
    ASSERT_TRUE(cut->routerBox->isVisible());
    EXPECT_DOUBLE_EQ(cut->zUp->value(), std::stod(c.lift));
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
    // The panel opened again on the router: the lift typed.
    w.Focus();
    w.Key(Qt::Key_F10);
    cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(cut, nullptr);
    ASSERT_EQ(cut->plotterList->currentText(), "GCODE");
    EXPECT_DOUBLE_EQ(cut->zUp->value(), std::stod(c.lift));
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
  SetStringLanguage("fr");
}

}  // namespace gcode_router_road_test
