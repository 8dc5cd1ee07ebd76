// An engraved plaque made from the main window: a plaque and a border with
// rounded corners dragged with the rectangle tool, a word in DejaVu Sans
// centred on them and turned into paths; the letters filled for the
// engraver in two styles from the engraving dialog, the border hatched
// along its own outline, drill points placed from the drill-point page.
// Each action is checked on the screen, in the undo history and in the
// stored bytes; the drawing is saved and opened again, then sent to a
// router through the cutting panel, to a file and down a serial line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "app/edit/align_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/display/display_toggles.h"
#include "app/draw/precision_sheet.h"
#include "app/path/round_corner_dialog.h"
#include "app/text/text_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "cutting/engine/cut_env.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/engraver_dialog.h"
#include "elements/display_settings.h"
#include "elements/shapes/drill_point.h"
#include "app/testing/lettering.h"
#include "platform/message.h"
#include "app/testing/road_window.h"
#include "app/testing/serial_line.h"
#include "app/testing/file_dialog_answer.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace engraving_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kEngraveInside = 33116;
constexpr CommandId kRoundCorners = 4235;

// A router on the engraver family: its depths go out as "ZU…;ZD-…;" in
// 1016 steps an inch before each tool path.
void InstallRouter(const std::string& port) {
  const auto dir = Folders().program / "cutting";
  fs::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  f << "[APD ROUTER]\n1=APD ROUTER\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=" << port
    << "\n26=9600\n27=8\n29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
}

// The router's output read back: each tool path with the plunge depth
// (ZD, in steps) it was cut at.
struct RouterPath {
  int depth = 0;
  Stroke stroke;
};

std::vector<RouterPath> ParseRouter(const std::string& text) {
  std::vector<RouterPath> out;
  int depth = 0;
  std::istringstream in(text);
  std::string command;
  while (std::getline(in, command, ';')) {
    while (!command.empty() && std::isspace(static_cast<unsigned char>(command.front()))) command.erase(0, 1);
    if (command.size() < 2) continue;
    const std::string op = command.substr(0, 2);
    if (op == "ZD") {
      depth = std::abs(std::stoi(command.substr(2)));
      continue;
    }
    if (op != "PU" && op != "PD") continue;
    std::vector<int> numbers;
    std::istringstream args(command.substr(2));
    std::string n;
    while (std::getline(args, n, ',')) numbers.push_back(std::stoi(n));
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
      const CPoint p(numbers[i], numbers[i + 1]);
      if (op == "PU" || out.empty()) {
        out.push_back({depth, {p}});
      } else {
        // The plunge comes between the move to a path and its first cut.
        if (out.back().stroke.size() == 1) out.back().depth = depth;
        out.back().stroke.push_back(p);
      }
    }
  }
  // A drill is a plunge with a pen-down on the spot.
  std::erase_if(out, [](const RouterPath& r) { return r.stroke.size() < 2; });
  return out;
}

struct EngravingWindow : RoadWindow {
  explicit EngravingWindow(const char* name) : RoadWindow(name) {}
  // "Chemin > Engraving > Interieur" with the dialog set by `set`, OK.
  bool EngraveInside(std::function<void(cutting::Engraver*)> set) {
    bool shown = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      shown = true;
      set(dlg);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    Choose(kEngraveInside);
    QApplication::processEvents();
    return shown;
  }
  std::vector<EPath*> Engraved(double depth) {
    std::vector<EPath*> out;
    for (SElem* e : Live())
      if (e->IsPath() && std::abs(e->GetEngraveDepth().depth - depth) < 1e-9) out.push_back(static_cast<EPath*>(e));
    return out;
  }
};

}  // namespace

TEST(EngravingRoad, PlaqueLettersFilledBorderHatchedDrilledSavedReopenedAndSentToARouter) {
  EngravingWindow w("engraving_road");
  ScopedMessageRecorder messages;
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  SetStringLanguage("fr");
  UseDejaVuSansLettering(1.0);
  g_displayUnit = 1;  // inches: the dialogs' values below are in inches
  Road road(w);

  // 1. The plaque and, inside it, the border, dragged with the rectangle
  // tool; the border's corners rounded from "Smooth small angles".
  ASSERT_NE(w.DrawRectangle(QPoint(100, 160), QPoint(620, 420)), nullptr);
  road.Done("plaque");
  const CRect plaqueBox = w.Box(w.Live().front());
  ASSERT_NE(w.DrawRectangle(QPoint(130, 190), QPoint(590, 390)), nullptr);
  road.Done("border");
  EPath* border = static_cast<EPath*>(w.Live().back());
  ASSERT_TRUE(border->IsSelected());
  w.Choose(kRoundCorners);
  auto* rounding = dynamic_cast<RoudCorner*>(w.frame->Panel(kMsgRoundCornerDialog));
  ASSERT_NE(rounding, nullptr);
  rounding->RadiusEdit()->setText("0.3");
  rounding->AngleEdit()->setText("45");
  QTest::mouseClick(rounding->ApplyButton(), Qt::LeftButton);
  Wait(100);
  rounding->close();
  Wait(50);
  road.Done("round corners");
  border = static_cast<EPath*>(w.Live().back());
  EXPECT_EQ(std::count(border->m_kinds.begin(), border->m_kinds.end(), kNodeArc), 4);
  const CRect borderBox = w.Box(border);
  // Both come filled black: the plaque's edge Shift+clicked, and the two
  // emptied from the colour bar, as material outlines are.
  EXPECT_EQ(w.ShownAt(w.Dev(borderBox.CenterPoint())), RGB(0, 0, 0));
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.ShiftClick(w.Dev(CPoint(plaqueBox.left, plaqueBox.CenterPoint().y)));
  ASSERT_EQ(w.Selected().size(), 2u);
  ASSERT_NE(w.BarButton(Bar::kColour, cmd::kUnfillSelection), nullptr);
  w.BarButton(Bar::kColour, cmd::kUnfillSelection)->trigger();
  QApplication::processEvents();
  road.Done("hollow plaque and border");
  w.ClickOnPaper();
  EXPECT_EQ(w.ShownAt(w.Dev(borderBox.CenterPoint())), RGB(255, 255, 255));
  {
    // The border's sharp corner is empty; its rounded edge shows.
    const QPoint corner = w.Dev(CPoint(borderBox.left, borderBox.bottom));
    EXPECT_EQ(w.Ink(CRect(corner.x(), corner.y(), corner.x() + 3, corner.y() + 3)), 0) << "the corner is rounded";
    const QPoint edge = w.Dev(CPoint(borderBox.CenterPoint().x, borderBox.bottom));
    EXPECT_GT(w.Ink(CRect(edge.x() - 2, edge.y() - 2, edge.x() + 3, edge.y() + 3)), 0) << "the border shows";
  }

  // 2. A word typed in DejaVu Sans, then centred on the plaque with it.
  ETextLine* word = w.TypeText(w.Dev(CPoint(plaqueBox.left + 8000, plaqueBox.top + 8000)), "ACME");
  ASSERT_NE(word, nullptr);
  road.Done("typing");
  w.ClickOn(CPoint(plaqueBox.left + 20, (plaqueBox.top + plaqueBox.bottom) / 2));
  ASSERT_EQ(w.Selected().size(), 1u);
  word = w.Live().back()->GetTextLine();
  {
    CRect c(word->Char(0).box);
    c.NormalizeRect();
    w.ShiftClick(w.Dev(c.CenterPoint()));
  }
  ASSERT_EQ(w.Selected().size(), 2u);
  // The justification bar opened from the tools palette; its button.
  w.BarButton(Bar::kToolsPalette, 33291)->trigger();
  QApplication::processEvents();
  ASSERT_NE(w.BarButton(Bar::kJustification, cmd::kCentreBothWays), nullptr);
  w.BarButton(Bar::kJustification, cmd::kCentreBothWays)->trigger();
  QApplication::processEvents();
  road.Done("centring");
  word = w.Live().back()->GetTextLine();
  ASSERT_NE(word, nullptr);
  const CRect wordBox = w.Box(word);
  EXPECT_NEAR(wordBox.CenterPoint().x, plaqueBox.CenterPoint().x, 20);
  EXPECT_NEAR(wordBox.CenterPoint().y, plaqueBox.CenterPoint().y, 20);
  EXPECT_EQ(w.Box(w.Live().front()), plaqueBox) << "the plaque stays";

  // 3. The word turned into paths.
  w.ClickOnPaper();
  {
    CRect c(word->Char(0).box);
    c.NormalizeRect();
    w.ClickOn(c.CenterPoint());
  }
  ASSERT_EQ(w.Selected().size(), 1u);
  std::vector<CRect> charBoxes;
  for (int i = 0; i < word->GetCount(); ++i) {
    CRect c(word->Char(i).box);
    c.NormalizeRect();
    charBoxes.push_back(c);
  }
  w.Choose(cmd::kTextToPaths);
  EXPECT_EQ(w.Selected().size(), 5u) << "the A and its counter, the C, the M, the E";
  road.Done("text to paths");
  {
    // The letters take the word's place, above the plaque and the border,
    // in reading order, the A's counter after the A.
    const std::vector<SElem*> live = w.Live();
    ASSERT_EQ(live.size(), 7u);
    EXPECT_EQ(w.Box(live[0]), plaqueBox);
    EXPECT_EQ(w.Box(live[1]), borderBox);
    std::vector<int> letters;
    for (std::size_t i = 2; i < live.size(); ++i) {
      const CPoint c = w.Box(live[i]).CenterPoint();
      letters.push_back(static_cast<int>(std::find_if(charBoxes.begin(), charBoxes.end(),
                                                      [&](const CRect& b) { return b.PtInRect(c); }) -
                                         charBoxes.begin()));
    }
    EXPECT_EQ(letters, (std::vector<int>{0, 0, 1, 2, 3}));
    EXPECT_EQ(w.Box(live[3]) & w.Box(live[2]), w.Box(live[3])) << "the counter inside the A";
  }
  std::vector<CRect> letterBoxes;  // each letter's paths together
  for (const CRect& c : charBoxes) {
    CRect u;
    for (SElem* e : w.Selected())
      if (c.PtInRect(w.Box(e).CenterPoint())) {
        u = u.IsRectEmpty() ? w.Box(e) : (u | w.Box(e));
      }
    if (!u.IsRectEmpty()) letterBoxes.push_back(u);
  }
  ASSERT_EQ(letterBoxes.size(), 4u);

  // 4. Four drill points, 0.15 in in from the plaque's corners, typed to
  // the ten-thousandth of an inch on the drill-point page with the plaque
  // selected.
  w.ClickOnPaper();
  w.ClickOn(CPoint(plaqueBox.CenterPoint().x, plaqueBox.bottom));
  ASSERT_EQ(w.Selected().size(), 1u);
  const std::vector<CPoint> holes{{plaqueBox.left + 1500, plaqueBox.top + 1500},
                                  {plaqueBox.right - 1500, plaqueBox.top + 1500},
                                  {plaqueBox.left + 1500, plaqueBox.bottom - 1500},
                                  {plaqueBox.right - 1500, plaqueBox.bottom - 1500}};
  WhenModal<CPrecisionSheet>([&](CPrecisionSheet* sheet) {
    auto* page = static_cast<CPointPresicion*>(sheet->Page(CPrecisionSheet::kDrillPointPage));
    for (CPoint h : holes) {
      page->findChild<QLineEdit*>("edit4622")->setText(QString::number(h.x / 10000.0, 'f', 4));
      page->findChild<QLineEdit*>("edit4621")->setText(QString::number(h.y / 10000.0, 'f', 4));
      page->findChild<QLineEdit*>("edit3291")->setText("0.25");
      page->AddButton()->click();
    }
    sheet->accept();
  });
  w.Choose(kDrillPointsCommand);
  std::vector<CPointDrille*> drills;
  for (SElem* e : w.Live())
    if (e->IsPointDrille()) drills.push_back(static_cast<CPointDrille*>(e));
  ASSERT_EQ(drills.size(), holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i) {
    EXPECT_EQ(CPoint(drills[i]->m_drillX, drills[i]->m_drillY), holes[i]);
    EXPECT_DOUBLE_EQ(drills[i]->m_engraveDepth, 0.25);
    EXPECT_EQ(drills[i]->m_engravePasses, 1);
  }
  road.Done("drill points", static_cast<int>(holes.size()));

  // 5. The road so far undone with Ctrl+Z back to the empty drawing, each
  // action giving back the bytes before it; then redone with Ctrl+Y.
  road.UndoAll();
  EXPECT_TRUE(w.Live().empty());
  road.RedoAll();

  // 6. The A and the C filled with lines: a tool of 0.02 in, 0.06 in deep
  // in three passes.
  const auto fillOf = [&](int style, double tool, double depth, int passes) {
    return [=](cutting::Engraver* dlg) {
      dlg->toolSize->setValue(tool);
      dlg->depth->setValue(depth);
      dlg->passes->setValue(passes);
      dlg->useOriginalPath->setChecked(false);
      dlg->useCleanFlange->setChecked(false);
      dlg->useFillOverlap->setChecked(false);
      dlg->styleCombo->setCurrentIndex(style);
    };
  };
  const auto letterPath = [&](const CRect& letter) {
    for (SElem* e : w.Live())
      if (e->IsPath() && w.Box(e) == letter) return static_cast<EPath*>(e);
    return static_cast<EPath*>(nullptr);
  };
  // A point on the letter's stroke: inside its outline, in none of its
  // counters.
  const auto onStroke = [&](const CRect& letter) {
    EPath* outline = letterPath(letter);
    std::vector<EPath*> counters;
    for (SElem* e : w.Live())
      if (e->IsPath() && e != outline && (w.Box(e) & letter) == w.Box(e)) counters.push_back(static_cast<EPath*>(e));
    for (int y = letter.top + 200; y < letter.bottom; y += 200)
      for (int x = letter.left + 100; x < letter.right; x += 100)
        if (outline->ContainsPointByRay(x, y) &&
            std::none_of(counters.begin(), counters.end(), [&](EPath* c) { return c->ContainsPointByRay(x, y); }) &&
            outline->ContainsPointByRay(x - 100, y) && outline->ContainsPointByRay(x + 100, y))
          return CPoint(x, y);
    return letter.CenterPoint();
  };
  const auto inside = [](const CRect& b, std::initializer_list<CRect> letters) {
    return std::any_of(letters.begin(), letters.end(), [&](const CRect& l) { return (b & l) == b; });
  };
  const CRect aBox = letterBoxes[0], cBox = letterBoxes[1], mBox = letterBoxes[2], eBox = letterBoxes[3];
  w.ClickOnPaper();
  ASSERT_NE(letterPath(aBox), nullptr);
  ASSERT_NE(letterPath(cBox), nullptr);
  w.ClickOn(onStroke(aBox));
  w.ShiftClick(w.Dev(onStroke(cBox)));
  ASSERT_EQ(w.Selected().size(), 2u);
  // Each fill is one step holding all it made: Ctrl+Z gives back the bytes
  // before it, Ctrl+Y those after it.
  struct Fill {
    const char* what;
    std::vector<std::uint8_t> before, after;
  };
  std::vector<Fill> fills;
  const auto filled = [&](const char* what, int steps, std::vector<std::uint8_t> before) {
    w.OneStep(before, steps, what);
    fills.push_back({what, std::move(before), w.Bytes()});
  };
  const int inkBefore = w.Ink(w.DeviceBox(letterPath(aBox)));
  int steps = w.doc->m_undoStep;
  auto unfilled = w.Bytes();
  ASSERT_TRUE(w.EngraveInside(fillOf(2, 0.02, 0.06, 3)));
  filled("line fill", steps, unfilled);
  const std::vector<EPath*> lined = w.Engraved(0.06);
  ASSERT_GT(lined.size(), 10u) << "contours and hatch lines";
  for (EPath* p : lined) {
    EXPECT_EQ(p->GetEngraveDepth().passes, 3);
    EXPECT_TRUE(inside(w.Box(p), {aBox, cBox})) << "a tool path outside the A and the C";
  }
  EXPECT_NE(w.Ink(w.DeviceBox(letterPath(aBox))), inkBefore) << "the tool paths show";

  // 7. The M and the E filled with island rings: 0.03 in deep, two passes.
  w.ClickOnPaper();
  w.ClickOn(onStroke(mBox));
  w.ShiftClick(w.Dev(onStroke(eBox)));
  ASSERT_EQ(w.Selected().size(), 2u);
  steps = w.doc->m_undoStep;
  unfilled = w.Bytes();
  ASSERT_TRUE(w.EngraveInside(fillOf(3, 0.02, 0.03, 2)));
  filled("island fill", steps, unfilled);
  const std::vector<EPath*> rings = w.Engraved(0.03);
  ASSERT_GT(rings.size(), 2u) << "contours and rings";
  for (EPath* p : rings) {
    EXPECT_EQ(p->GetEngraveDepth().passes, 2);
    EXPECT_TRUE(inside(w.Box(p), {mBox, eBox})) << "a ring outside the M and the E";
  }

  // 8. The engraving depth of a hatch line shown in the transform panel.
  w.ClickOnPaper();
  {
    const EPath* hatch = nullptr;
    for (EPath* p : lined)
      if (p->m_points.size() == 2) hatch = p;
    ASSERT_NE(hatch, nullptr);
    w.ClickOn(CPoint((hatch->m_points[0].x + hatch->m_points[1].x) / 2, hatch->m_points[0].y));
  }
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_DOUBLE_EQ(w.Selected().front()->GetEngraveDepth().depth, 0.06);
  const auto beforePanel = w.Bytes();
  w.Choose(cmd::kTransformHeight);
  auto* panel = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
  ASSERT_NE(panel, nullptr);
  panel->Tree()->setCurrentItem(panel->Tree()->topLevelItem(0)->child(STransformDlg::kEngrave - 1));
  QApplication::processEvents();
  EXPECT_EQ(panel->YLabel()->text(), "Z Pos..:");
  EXPECT_DOUBLE_EQ(panel->YEdit()->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 0.06);
  EXPECT_EQ(panel->YStepEdit()->text(), "3") << "the passes";
  panel->close();
  QApplication::processEvents();
  EXPECT_EQ(w.Bytes(), beforePanel) << "showing the depth changes nothing";

  // 9. The border hatched along its own outline.
  w.ClickOnPaper();
  w.ClickOn(CPoint(borderBox.CenterPoint().x, borderBox.top));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_TRUE(w.Selected().front()->IsPath());
  const std::size_t before = w.Live().size();
  steps = w.doc->m_undoStep;
  unfilled = w.Bytes();
  ASSERT_TRUE(w.EngraveInside([](cutting::Engraver* dlg) {
    dlg->toolSize->setValue(0.1);
    dlg->useOriginalPath->setChecked(true);
  }));
  EXPECT_GT(w.Live().size(), before) << "the border's hatch";
  for (std::size_t i = before; i < w.Live().size(); ++i)
    EXPECT_TRUE(inside(w.Box(w.Live()[i]), {borderBox})) << "a hatch line outside the border";
  filled("border hatch", steps, unfilled);

  // The fills undone with Ctrl+Z, the last first, back to the drilled
  // plaque of the road; then redone with Ctrl+Y.
  w.Focus();
  for (std::size_t i = fills.size(); i-- > 0;) {
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w.Bytes() == fills[i].before) << "undo of the " << fills[i].what;
  }
  EXPECT_TRUE(w.Bytes() == road.Last().bytes) << "the fills leave nothing behind";
  for (const Fill& f : fills) {
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(w.Bytes() == f.after) << "redo of the " << f.what;
  }

  // 10. Saved and opened again: the same bytes.
  w.ExpectTheSameAfterReopening("plaque.ovn");
  const auto saved = w.Bytes();

  // 11. Everything sent to the router, to a file and down its serial line.
  Pty line;
  ASSERT_FALSE(line.path.empty());
  InstallRouter("COM1");
  cutting::CutEnv().portDevices["COM1"] = line.path;
  w.Choose(cmd::kCutPanel);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(cut->routerBox->isVisible()) << "the router's controls";
  // "Use depth object": each element goes down to its own depth in its own
  // passes.
  QTest::mouseClick(cut->useDepth, Qt::LeftButton, {}, QPoint(7, cut->useDepth->height() / 2));
  ASSERT_TRUE(cut->useDepth->isChecked());
  QStringList classes;
  for (int i = 0; i < cut->depthList->count(); ++i) classes << cut->depthList->item(i)->text();
  for (const char* c : {"0,06x3", "0,03x2", "0,25x1"}) EXPECT_TRUE(classes.contains(c)) << c << " in " << classes.join(' ').toStdString();
  const std::size_t linePaths = w.Engraved(0.06).size(), ringPaths = w.Engraved(0.03).size();
  const auto check = [&](const std::string& output, const char* where) {
    SCOPED_TRACE(where);
    const std::vector<RouterPath> paths = ParseRouter(output);
    ASSERT_FALSE(paths.empty());
    std::map<int, std::size_t> atDepth;
    const CPoint low = Steps(CPoint(plaqueBox.left, plaqueBox.top)), high = Steps(CPoint(plaqueBox.right, plaqueBox.bottom));
    for (const RouterPath& r : paths) {
      ++atDepth[r.depth];
      for (CPoint p : r.stroke)
        EXPECT_TRUE(p.x >= low.x - 2 && p.x <= high.x + 2 && p.y >= low.y - 2 && p.y <= high.y + 2)
            << p.x << "," << p.y << " outside the plaque";
    }
    // 1016 steps an inch: the lines at 0.02, 0.04 and 0.06 in, the rings at
    // 0.015 and 0.03 in, each path once a pass; the drills at 0.25 in. The
    // border's sweep and the outlines, of no depth, go to the panel's depth
    // (0 here), not to the depth of the rings cut before them.
    EXPECT_GE(atDepth[20], linePaths);
    EXPECT_EQ(atDepth[40], atDepth[20]);
    EXPECT_EQ(atDepth[60], atDepth[20]);
    EXPECT_GE(atDepth[15], ringPaths);
    EXPECT_EQ(atDepth[30], atDepth[15]);
    EXPECT_EQ(atDepth[254], holes.size());
    std::string depths;
    for (const auto& [d, n] : atDepth) depths += " " + std::to_string(d) + "x" + std::to_string(n);
    for (const auto& [d, n] : atDepth) EXPECT_TRUE(d == 0 || d == 15 || d == 20 || d == 30 || d == 40 || d == 60 || d == 254) << "depths:" << depths;
  };
  {
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
    const fs::path file = w.box.dir / "plaque.plt";
    WhenModal<QFileDialog>([file](QFileDialog* dlg) {
      AnswerFileDialog(dlg, file);
    });
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent);
    check(ReadAll(file), "to a file");
  }
  {
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
    ASSERT_FALSE(cut->toFile->isChecked());
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent);
    check(line.Take(), "down the serial line");
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.Bytes(), saved) << "cutting changes nothing in the drawing";
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
}

}  // namespace engraving_road_test
