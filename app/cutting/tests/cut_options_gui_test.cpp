// The cutting panel's choices beyond the first cut, walked as a sign maker
// walks them from F10: the cutter chosen in the list, the material width
// typed for a sign taller than the vinyl and the panel cut of every cutter
// model installed with the program, each stream read back in its family's
// language; what the panel keeps when it is closed and opened again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/cutting/cutting_commands.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/plotter_library.h"
#include "cutting/tests/stream_readers.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/panel_choice_dialog.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cut_options_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
using cutting::test::MmPoint;
using cutting::test::MmStroke;
using cutting::test::StreamReading;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kRed = 0x0000FF, kBlue = 0xFF0000;

// The language each model installed with the program is read in.
enum class Language { hpgl, dmpl, gpgl, preart, gcode, knifeHpgl, zephra };
const std::map<std::string, Language> kLanguages = {
    {"HP-GL Plotter", Language::hpgl},   {"ROLAND CAMM-1", Language::hpgl},
    {"GRAPHTEC CE", Language::gpgl},     {"DIKA 600", Language::dmpl},
    {"SUMMA D60", Language::dmpl},       {"PREART", Language::preart},
    {"GCODE", Language::gcode},          {"APD ROUTER", Language::hpgl},
    {"CADLINK FASTBOARD", Language::knifeHpgl}, {"ZEPHRA", Language::zephra},
};

StreamReading Read(const fs::path& file, const cutting::PInformation& model) {
  const double step = 1.0 / std::atof(model[10].c_str());
  const std::string bytes = ReadAll(file);
  switch (kLanguages.at(model[1])) {
    case Language::hpgl: return cutting::test::ReadHpglWithHp2xx(file);
    case Language::dmpl: return cutting::test::ReadDmpl(bytes);
    case Language::gpgl: return cutting::test::ReadGpgl(bytes, step);
    case Language::preart: return cutting::test::ReadPreart(bytes, step);
    case Language::gcode: return cutting::test::ReadGcode(bytes);
    case Language::knifeHpgl: return cutting::test::ReadKnifeHpgl(bytes, step);
    case Language::zephra:
      return cutting::test::ReadZephra(
          bytes, cutting::test::ReadZephraTable(ProgramDataDir() / "cutting" / "zephra_table.txt"), step);
  }
  return {};
}

// A square in millimetres: left, bottom, right, top.
struct MmBox {
  double left, bottom, right, top;
};

MmBox BoxOf(const MmStroke& s) {
  MmBox b{1e9, 1e9, -1e9, -1e9};
  for (const MmPoint& p : s) {
    b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
    b.bottom = std::min(b.bottom, p.y), b.top = std::max(b.top, p.y);
  }
  return b;
}

// The reading is one closed cut round each square, to a tenth of a
// millimetre, and nothing else.
void ExpectSquares(const StreamReading& r, const std::vector<MmBox>& squares, const std::string& bytes) {
  for (const std::string& f : r.faults) ADD_FAILURE() << "the language does not read it: " << f;
  EXPECT_EQ(r.strokes.size(), squares.size()) << bytes;
  for (const MmBox& q : squares) {
    const bool found = std::any_of(r.strokes.begin(), r.strokes.end(), [&](const MmStroke& s) {
      const MmBox b = BoxOf(s);
      const bool closed = std::hypot(s.front().x - s.back().x, s.front().y - s.back().y) <= 0.1;
      return closed && std::abs(b.left - q.left) <= 0.1 && std::abs(b.right - q.right) <= 0.1 &&
             std::abs(b.bottom - q.bottom) <= 0.1 && std::abs(b.top - q.top) <= 0.1;
    });
    EXPECT_TRUE(found) << "no closed cut round (" << q.left << ", " << q.bottom << ") - (" << q.right << ", "
                       << q.top << ") mm in " << bytes;
  }
}

std::vector<QString> Lines(const QListWidget* list) {
  std::vector<QString> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text());
  return out;
}

void Tick(QCheckBox* box, bool on) {
  if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
  ASSERT_EQ(box->isChecked(), on);
}

// The material width typed in the panel's own field.
void TypeWidth(cutting::CColorCutDialog* panel, const char* width) {
  panel->materialWidth->setFocus();
  panel->materialWidth->selectAll();
  QTest::keyClicks(panel->materialWidth, width);
  QTest::keyClick(panel->materialWidth, Qt::Key_Tab);
  Flush();
}

// "Découper" to the file given; `panelCode` is chosen in the panel choice
// when the job is cut in panels (the window must then come, and only then).
void CutToFile(cutting::CColorCutDialog* panel, const fs::path& file, const QString& panelCode = {}) {
  bool chosen = false;
  if (!panelCode.isEmpty()) {
    WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
      chosen = true;
      const QList<QListWidgetItem*> line = dlg->m_list->findItems(panelCode, Qt::MatchExactly);
      ASSERT_EQ(line.size(), 1) << panelCode.toStdString();
      QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, Qt::NoModifier,
                        dlg->m_list->visualItemRect(line.front()).center());
      WhenModal<QFileDialog>([file](QFileDialog* fd) { AnswerFileDialog(fd, file); });
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
  } else {
    WhenModal<QFileDialog>([file](QFileDialog* fd) { AnswerFileDialog(fd, file); });
  }
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(chosen, !panelCode.isEmpty());
  // The panel cut leaves its line chosen: the next cut asks again.
  panel->panelList->clearSelection();
}

// A sign taller than a roll of 2 inches: a red square from 0.5 to 1.5 inches
// up and a blue one from 2.5 to 3 inches, both from 1 inch across.
struct TallSign : CutPanelWindow {
  cutting::CColorCutDialog* OpenPanelOnTheSign() {
    if (!Open()) return nullptr;
    // No medium kept: no knife offset, the squares are cut as drawn.
    cutting::CutEnv().WriteProfileInt("Cut", "Media", -1);
    doc->m_elements.push_back(PenSquare(10000, 5000, 10000, kRed));
    doc->m_elements.push_back(PenSquare(10000, 25000, 5000, kBlue));
    return OpenPanel();
  }
};

const MmBox kRedSquare{25.4, 12.7, 50.8, 38.1}, kBlueSquare{25.4, 63.5, 38.1, 76.2};

}  // namespace

// A cutter chosen in the list after the width of the roll was typed: the
// width field and the panel list show the width the cut then uses, and a
// width typed for that cutter cuts its panels on every model installed
// with the program, the second row lowered by the width typed.
TEST(CutOptions, EveryCutterCutsThePanelsOfTheWidthItsFieldShows) {
  Sandbox box("cut_options_panels");
  ScopedMessageRecorder messages;
  TallSign sign;
  cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
  ASSERT_NE(panel, nullptr);
  // The panel's own title, as the program words it.
  EXPECT_EQ(panel->windowTitle().toStdString(), "Panneau de controle de découpe");
  ASSERT_EQ(cutting::CutEnv().unitMode, 1) << "the sizes below are in inches";
  const int models = panel->plotterList->count();
  ASSERT_EQ(models, static_cast<int>(kLanguages.size()));
  Tick(panel->toFile, true);
  panel->plotterList->setFocus();
  for (int i = 1; i < models; ++i) {
    const cutting::PInformation& model = panel->Panel().Plotter(i);
    SCOPED_TRACE(model[1]);
    // The roll of the cutter before is 2 inches wide; the next cutter is
    // chosen with the keyboard.
    TypeWidth(panel, "2");
    ASSERT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "201"}));
    panel->plotterList->setFocus();
    QTest::keyClick(panel->plotterList, Qt::Key_Down);
    Flush();
    ASSERT_EQ(panel->plotterList->currentIndex(), i);

    // What the field shows is what is cut: panels when 2 inches are shown,
    // the whole sign on a roll that takes it.
    const double shown = panel->materialWidth->value();
    const fs::path whole = box.dir / ("whole-" + std::to_string(i) + ".cut");
    if (shown < 3) {
      EXPECT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "201"}));
      CutToFile(panel, whole, "201");
      ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
      const double row = shown * 25.4;
      ExpectSquares(Read(whole, model), {{25.4, 63.5 - row, 38.1, 76.2 - row}}, ReadAll(whole));
    } else {
      EXPECT_TRUE(panel->panelList->count() == 0) << panel->panelList->count() << " panels for a roll of " << shown;
      CutToFile(panel, whole);
      ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
      ExpectSquares(Read(whole, model), {kRedSquare, kBlueSquare}, ReadAll(whole));
    }

    // The roll of this cutter 2 inches wide: its second row alone, moved
    // down by the first.
    TypeWidth(panel, "2");
    ASSERT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "201"}));
    const fs::path second = box.dir / ("201-" + std::to_string(i) + ".cut");
    CutToFile(panel, second, "201");
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    ExpectSquares(Read(second, model), {{25.4, 12.7, 38.1, 25.4}}, ReadAll(second));
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// The cutter chosen and the width of the roll the last sign was cut on are
// there again when the panel opens the next time, after "Retour" as after
// the program was closed and started again, in French and in English; the
// cut then goes to that cutter in its own language.
TEST(CutOptions, TheCutterAndTheRollOfTheLastCutComeBackWithThePanel) {
  struct Case {
    const char* language;
    const char* title;
  } cases[] = {{"fr", "Panneau de controle de découpe"}, {"en", "Cutting control panel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    Sandbox box(std::string("cut_options_kept_") + c.language);
    ScopedMessageRecorder messages;
    const char* const kCutter = "GRAPHTEC CE";
    {
      TallSign sign;
      cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->windowTitle().toStdString(), c.title);
      ASSERT_EQ(panel->plotterList->currentIndex(), 0);
      const int graphtec = panel->plotterList->findText(kCutter);
      ASSERT_GT(graphtec, 0);
      panel->plotterList->setFocus();
      for (int i = 0; i < graphtec; ++i) QTest::keyClick(panel->plotterList, Qt::Key_Down);
      Flush();
      ASSERT_EQ(panel->plotterList->currentText().toStdString(), kCutter);
      Tick(panel->toFile, true);
      TypeWidth(panel, "2");
      CutToFile(panel, box.dir / "first.cut", "201");
      ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
      QTest::mouseClick(panel->backButton, Qt::LeftButton);
      Flush();
      ASSERT_EQ(sign.Panel(), nullptr);

      panel = sign.OpenPanel();
      ASSERT_NE(panel, nullptr);
      SCOPED_TRACE("opened again");
      EXPECT_EQ(panel->plotterList->currentText().toStdString(), kCutter);
      EXPECT_DOUBLE_EQ(panel->materialWidth->value(), 2.0);
      EXPECT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "201"}));
      QTest::mouseClick(panel->backButton, Qt::LeftButton);
      Flush();
    }
    // The program started again on the same settings.
    TallSign sign;
    cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
    ASSERT_NE(panel, nullptr);
    SCOPED_TRACE("the program started again");
    ASSERT_EQ(panel->plotterList->currentText().toStdString(), kCutter);
    EXPECT_DOUBLE_EQ(panel->materialWidth->value(), 2.0);
    ASSERT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "201"}));
    Tick(panel->toFile, true);
    const fs::path file = box.dir / "again.cut";
    CutToFile(panel, file, "201");
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    ExpectSquares(Read(file, panel->Panel().Plotter(panel->plotterList->currentIndex())),
                  {{25.4, 12.7, 38.1, 25.4}}, ReadAll(file));
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

}  // namespace cut_options_gui_test
