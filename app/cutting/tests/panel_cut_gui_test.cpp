// A job larger than the cutter's material, cut from the cutting panel: the
// panel choice asks which panel to cut, its height edit lays the panels out
// again, the chosen panel alone reaches the file, and without a chosen
// panel nothing is cut.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "app/cutting/cutting_commands.h"
#include "app/shell/main_frame.h"
#include "cutting/engine/cut_env.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/panel_choice_dialog.h"
#include "document/doc.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/strings.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/road_window.h"
#include "app/testing/file_dialog_answer.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace panel_cut_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

std::vector<QString> Lines(const QListWidget* list) {
  std::vector<QString> out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text());
  return out;
}

// A click on the line `text` of a list (toggles it in a list of many choices).
void ClickLine(QListWidget* list, const QString& text) {
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(found.front()).center());
}

// A sign on the HP-GL cutter of absolute moves (10 inches of media length):
// a job 12.5 inches long and 3 inches high, with one square in each of three
// panels once the material is 2 inches high.
struct LargeSign : CutPanelWindow {
  // The window opened on the sign, then the cutting panel; null when either
  // does not open.
  cutting::CColorCutDialog* OpenPanelOnTheSign() {
    if (!Open()) return nullptr;
    InstallAbsoluteHpglCutter();
    doc->m_elements.push_back(PenSquare(10000, 5000, 10000, kRed));     // first row, first column
    doc->m_elements.push_back(PenSquare(10000, 25000, 5000, kBlue));    // second row, first column
    doc->m_elements.push_back(PenSquare(120000, 5000, 5000, kGreen));   // first row, second column
    auto* panel = OpenPanel();
    if (panel == nullptr) return nullptr;
    // The material 2 inches high, typed in the panel's own field.
    panel->materialWidth->selectAll();
    QTest::keyClicks(panel->materialWidth, "2");
    Flush();
    QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
    return panel;
  }
  // The cutting copy of the colour, as placed on the material.
  CRect Copy(COLORREF colour) const {
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->GetPenColor() == colour) {
        CRect r;
        e->GetBounds(&r, FALSE);
        r.NormalizeRect();
        return r;
      }
    return CRect();
  }
};

}  // namespace

TEST(PanelCut, TheChosenPanelAloneIsCutInsideItsBounds) {
  Sandbox box("panel_cut_chosen");
  ScopedMessageRecorder messages;
  LargeSign sign;
  cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->toFile->isChecked());
  const std::vector<QString> codes{"101", "102", "201", "202"};
  ASSERT_EQ(Lines(panel->panelList), codes);
  ASSERT_TRUE(panel->panelList->selectedItems().isEmpty());

  // The panel's bounds in the cutter's steps: the media length across, the
  // material height up.
  const CRect media = panel->Panel().MediaRect();
  const CPoint size = Steps(CPoint(media.right, media.bottom));
  ASSERT_EQ(size, CPoint(10160, 2032));

  struct Case {
    const char* code;
    COLORREF inside;  // the one square in that panel
  } cases[] = {{"201", kBlue}, {"102", kGreen}, {"101", kRed}};
  const char* previous = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The panel cut last is taken out of the panel list's choice first.
    if (previous) ClickLine(panel->panelList, previous);
    ASSERT_TRUE(panel->panelList->selectedItems().isEmpty());
    const auto file = box.dir / (std::string(c.code) + ".plt");
    bool shown = false;
    WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
      shown = true;
      EXPECT_EQ(dlg->windowTitle(), StringIdText(cutting::kIdsPanelChoiceCaption));
      EXPECT_DOUBLE_EQ(dlg->heightEdit->value(), 2.0);
      EXPECT_EQ(Lines(dlg->m_list), codes);
      ClickLine(dlg->m_list, c.code);
      WhenModal<QFileDialog>([file](QFileDialog* fd) {
        AnswerFileDialog(fd, file);
      });
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(shown);
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    // The panel list shows the panel cut.
    ASSERT_EQ(panel->panelList->selectedItems().size(), 1);
    EXPECT_EQ(panel->panelList->selectedItems().front()->text(), c.code);

    const std::string sent = ReadAll(file);
    const std::vector<Stroke> strokes = ParseHpgl(sent);
    // Every stroke lies on the panel, and the panel holds the one square,
    // moved by the panel's corner on the material.
    for (const Stroke& s : strokes) {
      const CRect b = BoxOf(s);
      EXPECT_GE(b.left, 0) << sent;
      EXPECT_GE(b.top, 0) << sent;
      EXPECT_LE(b.right, size.x) << sent;
      EXPECT_LE(b.bottom, size.y) << sent;
    }
    const int code = std::stoi(c.code);
    const CPoint corner((code % 100 - 1) * media.Width(), (code / 100 - 1) * media.Height());
    CRect square = sign.Copy(c.inside);
    square.OffsetRect(-corner.x, -corner.y);
    EXPECT_EQ(strokes.size(), 1u) << sent;
    EXPECT_TRUE(ClosedStrokeRound(strokes, square)) << sent;
    Hp2xxReading(file);
    previous = c.code;
  }
  EXPECT_EQ(messages.Count(), 0u);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

TEST(PanelCut, WithNoPanelChosenNothingIsCutAndTheUserIsTold) {
  Sandbox box("panel_cut_none");
  ScopedMessageRecorder messages;
  LargeSign sign;
  cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->panelList->count(), 4);
  struct Case {
    const char* what;
    std::function<void(cutting::GetPannel*)> answer;
  } cases[] = {
      {"Annuler", [](cutting::GetPannel* dlg) { QTest::mouseClick(dlg->cancelButton, Qt::LeftButton); }},
      {"OK with the first line taken out of the choice",
       [](cutting::GetPannel* dlg) {
         ASSERT_EQ(dlg->m_list->selectedItems().size(), 1);
         const QRect line = dlg->m_list->visualItemRect(dlg->m_list->item(0));
         QTest::mouseClick(dlg->m_list->viewport(), Qt::LeftButton, Qt::ControlModifier, line.center());
         EXPECT_TRUE(dlg->m_list->selectedItems().isEmpty());
         QTest::mouseClick(dlg->okButton, Qt::LeftButton);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.Clear();
    bool shown = false, fileAsked = false;
    WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
      shown = true;
      c.answer(dlg);
    });
    ModalWatch file = WhenModal<QFileDialog>([&](QFileDialog* fd) {
      fileAsked = true;
      AnswerFileDialog(fd, (box.dir / "none.plt"));
    });
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    QTest::qWait(700);  // longer than the file window would take to be answered
    file.Stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::noPanel);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(std::string(messages.Last().text.GetString()), LoadStringId(cutting::kIdsNoPanelChosen).GetString());
    EXPECT_FALSE(fileAsked);
    EXPECT_FALSE(std::filesystem::exists(box.dir / "none.plt"));
    EXPECT_TRUE(panel->panelList->selectedItems().isEmpty());
  }
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// The height typed in the panel choice becomes the cutting panel's material
// height at once, and both lists follow it.
TEST(PanelCut, TheHeightEditLaysThePanelsOutAgainHereAndOnTheCuttingPanel) {
  Sandbox box("panel_cut_height");
  ScopedMessageRecorder messages;
  LargeSign sign;
  cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
  ASSERT_NE(panel, nullptr);
  struct Step {
    const char* typed;
    std::vector<QString> codes;  // in both lists
  } steps[] = {
      {"4", {"101", "102"}},  // the job (3 inches high) on one row
      {"2", {"101", "102", "201", "202"}},
  };
  bool shown = false;
  WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
    shown = true;
    for (const Step& s : steps) {
      SCOPED_TRACE(s.typed);
      dlg->heightEdit->setFocus();
      dlg->heightEdit->selectAll();
      QTest::keyClicks(dlg->heightEdit, s.typed);
      EXPECT_EQ(Lines(dlg->m_list), s.codes);
      EXPECT_EQ(dlg->m_list->currentRow(), 0);
      EXPECT_DOUBLE_EQ(panel->materialWidth->value(), QString(s.typed).toDouble());
      EXPECT_EQ(Lines(panel->panelList), s.codes);
    }
    QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
  });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  Flush();
  EXPECT_TRUE(shown);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::noPanel);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// The list for a job and a material height: rows by the far side of the job
// over the height (at least 2 display units), columns by its right side over
// the media length.
TEST(PanelCut, ThePanelListFollowsTheJobTheHeightAndTheDisplayUnit) {
  Sandbox box("panel_cut_list");
  struct Case {
    RECT job;
    double length;  // inches
    float height;
    int unit;
    std::vector<QString> codes;
  } cases[] = {
      {{0, 0, 150000, 250000}, 10, 10, 1, {"101", "102", "201", "202", "301", "302"}},  // 2.5 x 1.5
      {{0, 0, 50000, 50000}, 10, 10, 1, {}},                                           // fits
      {{0, 0, 50000, 30000}, 10, 0, 1, {"101", "201"}},                                // 0 counts as 2
      {{0, 0, 50000, 30000}, 10, 1, 1, {"101", "201"}},                                // 1 counts as 2
      {{0, 0, 50000, 30000}, 10, 5.08f, 0, {"101", "201"}},                            // 5.08 cm
      {{0, 0, 50000, 30000}, 10, 50.8f, 5, {"101", "201"}},                            // 50.8 mm
      {{0, 0, 50000, 30000}, 10, 144, 2, {"101", "201"}},                              // 144 points
      {{0, 0, 50000, 30000}, 10, 12, 3, {"101", "201"}},                               // 12 picas
      {{0, 0, 50000, 30000}, 10, 288, 4, {}},                                          // 288 pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.job.right << " x " << c.job.bottom << ", " << c.height << " in unit "
                                      << c.unit);
    cutting::GetPannel dlg;
    dlg.m_jobRect = c.job;
    dlg.m_mediaLength = c.length;
    dlg.m_unitMode = c.unit;
    dlg.m_materialHeight = c.height;
    dlg.show();
    EXPECT_EQ(Lines(dlg.m_list), c.codes);
    EXPECT_EQ(dlg.m_list->currentRow(), c.codes.empty() ? -1 : 0);
    EXPECT_FLOAT_EQ(dlg.m_materialHeight, c.height);  // the edit keeps what was given
    EXPECT_EQ(dlg.m_selectedPanel, -1);
    QTest::mouseClick(dlg.okButton, Qt::LeftButton);
    EXPECT_EQ(dlg.m_selectedPanel, c.codes.empty() ? -1 : 0);
  }
}

// The layers chosen on the swatch row make the job: a layer that fits the
// material needs no panel and is cut whole without a question, and the
// panels come back with the layers that need them.
TEST(PanelCut, TheLayersChosenLayThePanelsOutAgain) {
  Sandbox box("panel_cut_layers");
  ScopedMessageRecorder messages;
  LargeSign sign;
  cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
  ASSERT_NE(panel, nullptr);
  auto clickSwatch = [panel](COLORREF colour, Qt::KeyboardModifiers modifiers) {
    const std::vector<COLORREF> layers = panel->Panel().LayerColors();
    const auto layer = std::find(layers.begin(), layers.end(), colour);
    ASSERT_NE(layer, layers.end());
    const int k = static_cast<int>(layer - layers.begin()) - panel->Panel().SwatchFirst();
    const RECT r = panel->Panel().SwatchRect(k);
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mouseClick(panel->swatches, Qt::LeftButton, modifiers, centre);
  };
  const std::vector<QString> all{"101", "102", "201", "202"};
  ASSERT_EQ(Lines(panel->panelList), all);

  clickSwatch(kRed, Qt::NoModifier);
  EXPECT_TRUE(Lines(panel->panelList).empty());
  // Cut whole: the file window comes straight away (a panel choice standing
  // in its way would be closed, and the run would end with nothing cut).
  const auto file = box.dir / "red.plt";
  const std::vector<Stroke> strokes = ParseHpgl(CutToFile(panel, file));
  EXPECT_TRUE(ClosedStrokeRound(strokes, sign.Copy(kRed)));
  EXPECT_FALSE(ClosedStrokeRound(strokes, sign.Copy(kBlue)));
  Hp2xxReading(file);

  clickSwatch(kBlue, Qt::ShiftModifier);
  EXPECT_EQ(Lines(panel->panelList), (std::vector<QString>{"101", "201"}));
  QTest::mouseClick(panel->allColours, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->allColours->height() / 2));
  ASSERT_TRUE(panel->allColours->isChecked());
  EXPECT_EQ(Lines(panel->panelList), all);
  EXPECT_EQ(messages.Count(), 0u);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// The panel overlap of the options: a panel of the second row starts that
// much lower on the job, so it cuts again the edge of the row below.
TEST(PanelCut, ThePanelOverlapRepeatsTheEdgeOfTheRowBelow) {
  Sandbox box("panel_cut_overlap");
  ScopedMessageRecorder messages;
  LargeSign sign;
  cutting::CColorCutDialog* panel = sign.OpenPanelOnTheSign();
  ASSERT_NE(panel, nullptr);
  WhenModal<cutting::CDExtraDecoupe>([](cutting::CDExtraDecoupe* dlg) {
    dlg->panelOverlap->setValue(0.625);
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(panel->optionsButton, Qt::LeftButton);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Overlap", "Overlap", 0), 625);
  ASSERT_EQ(panel->panelList->count(), 4);
  const CRect red = sign.Copy(kRed), blue = sign.Copy(kBlue);

  const auto file = box.dir / "201.plt";
  WhenModal<cutting::GetPannel>([&](cutting::GetPannel* dlg) {
    ClickLine(dlg->m_list, "201");
    WhenModal<QFileDialog>([file](QFileDialog* fd) {
      AnswerFileDialog(fd, file);
    });
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  Flush();
  ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
  const std::string sent = ReadAll(file);
  const std::vector<Stroke> strokes = ParseHpgl(sent);
  // 0.625 inch is 6250 units: the blue square sits that much higher in the
  // panel, and the top 1250 units of the red square come again.
  const int row = 20000, overlap = 6250;
  CRect raised = blue;
  raised.OffsetRect(0, overlap - row);
  EXPECT_TRUE(ClosedStrokeRound(strokes, raised)) << sent;
  const CPoint low = Steps(CPoint(red.left, 0)), high = Steps(CPoint(red.right, red.bottom + overlap - row));
  EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& s) {
    const CRect b = BoxOf(s);
    return std::abs(b.left - low.x) <= 3 && b.top == 0 && std::abs(b.right - high.x) <= 3 &&
           std::abs(b.bottom - high.y) <= 3;
  })) << sent;
  EXPECT_EQ(strokes.size(), 2u) << sent;
  Hp2xxReading(file);
  // The cutting copies are back where they were.
  EXPECT_EQ(sign.Copy(kRed), red);
  EXPECT_EQ(sign.Copy(kBlue), blue);
  EXPECT_EQ(messages.Count(), 0u);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

}  // namespace panel_cut_gui_test
