// The selection frame after the commands and windows that leave elements
// selected with the selection tool current: each row runs one of them from
// the main window as a user would, then the selection must show in the
// selection tool's frame (round its bounds, its handles drawn) and a click
// inside the frame must keep it. A selection left without its frame looks
// unchosen, and the click started an empty marquee that dropped it.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/draw/shape_commands.h"
#include "app/draw/precision_sheet.h"
#include "app/draw/shape_dialogs.h"
#include "app/edit/align_commands.h"
#include "app/edit/selection_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_dialogs.h"
#include "app/edit/transform_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/text/text_commands.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/logo_window_fixture.h"
#include "app/testing/two_rectangles_window.h"
#include "formats/widgets/format_dialogs.h"
#include "logos/logo_group.h"
#include "logos/logo_library.h"
#include "platform/message.h"
#include "text/text_settings.h"
#include "tools/tool.h"
#include "view/sel_tracker.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace selection_frame_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kSelectAll = 33090;
constexpr CommandId kGroup = 33146, kBreakGroup = 33145;
constexpr CommandId kImportHpgl = 33034;
constexpr CommandId kLogoWindow = 33028;
constexpr CommandId kCircleTool = 33062;
constexpr unsigned kSelectionMenu = 2179;

struct FrameWindow : TwoRectanglesWindow {
  using TwoRectanglesWindow::TwoRectanglesWindow;
  // The selection tool, and a click on the paper: nothing selected, no frame.
  void NothingSelected() {
    ClickOnPaper();
    ASSERT_TRUE(Selected().empty());
  }
  // The element picked with the selection tool by a click on its outline.
  void Pick(SElem* e) {
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    const CRect d = DeviceBox(e);
    Click(QPoint((d.left + d.right) / 2, d.top));
    ASSERT_TRUE(e->IsSelected());
  }
  // A button of the justification bar, the bar opened from the tools
  // palette when it is not shown.
  void Press(CommandId id) {
    if (!BarButton(Bar::kJustification, id)) {
      if (QAction* open = BarButton(Bar::kToolsPalette, cmd::kJustificationBar)) open->trigger();
      QApplication::processEvents();
    }
    Trigger(BarButton(Bar::kJustification, id), id);
  }
};

// The selection shows in its frame: round the selection's bounds, its
// corner handle drawn; a click inside the frame keeps the selection.
void ExpectFramedAndKept(FrameWindow& w) {
  QApplication::processEvents();
  w.Picture();
  ASSERT_EQ(GetCurrentToolId(), kToolSel);
  const std::vector<SElem*> selected = w.Selected();
  ASSERT_FALSE(selected.empty()) << "nothing selected";
  SView& v = w.view->View();
  SSelTracker* tracker = v.GetTracker();
  ASSERT_NE(tracker, nullptr) << "the selection has no frame";
  CRect frame = tracker->GetRect();
  frame.NormalizeRect();
  const CRect bounds = w.doc->GetSelectionBounds(false, 0, false);
  CRect device = v.DocToDevRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  device.NormalizeRect();
  EXPECT_EQ(frame, device) << "the frame is not round the selection";
  // The part of the top right handle outside the selection's box is ink.
  const CRect handle = tracker->GetHandleRect(kHitTopRight);
  const QRect outside(frame.right + 2, handle.top, handle.right - frame.right - 2, frame.top - 1 - handle.top);
  const QImage shown = w.Picture();
  ASSERT_FALSE(outside.isEmpty());
  ASSERT_TRUE(shown.rect().contains(outside)) << "the frame's handle is out of view";
  int dark = 0;
  for (int y = outside.top(); y <= outside.bottom(); ++y)
    for (int x = outside.left(); x <= outside.right(); ++x) dark += qGray(shown.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(dark, 0) << "the frame's handle is not drawn";
  // A click on what the frame holds, without moving: the selection stays.
  w.Click(QPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  EXPECT_EQ(w.Selected(), selected) << "the click dropped the selection";
  EXPECT_NE(v.GetTracker(), nullptr);
}

// A logo group of three square logos in the program's picture folder.
void MakeLogoGroup() {
  const fs::path pic = Folders().pictures;
  fs::create_directories(pic);
  logos::InitLogoLibrary(pic);
  CLogo group;
  for (int n = 1; n <= 3; ++n) {
    group.AppendLogo(LogoWindowFixture::SquareLogo(n));
    group.InsertKeywordCount(-1, 0);
  }
  ASSERT_TRUE(group.SaveGroupFile(pic / "SPic1.pic", true));
  ASSERT_TRUE(logos::WriteGroupLabel(pic, CString("SPic1.pic"), "Alpha"));
}

// The fatal failures of the running test so far: a row that could not run
// its command is not checked, and the next rows still run.
int FatalFailures() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int n = 0;
  for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).fatally_failed() ? 1 : 0;
  return n;
}

struct Row {
  const char* command;
  std::function<void(FrameWindow&)> run;  // from a new drawing to the command done
};

const Row kRows[] = {
    {"Outils > Sélection > Tout sélectionner",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.NothingSelected();
       w.Choose(kSelectAll);
     }},
    {"Édition > Coller",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.small);
       w.Choose(cmd::kEditCopy);
       w.NothingSelected();
       w.Choose(cmd::kEditPaste);
     }},
    {"Édition > Dupliquer",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.small);
       w.Choose(cmd::kDuplicate);
     }},
    {"Chemin > Grouper",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Choose(kSelectAll);
       w.Choose(kGroup);
     }},
    {"Chemin > Briser un groupe",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Choose(kSelectAll);
       w.Choose(kGroup);
       w.Choose(kBreakGroup);
     }},
    {"Chemin > Souder",
     [](FrameWindow& w) {
       w.DrawTwo(true);
       w.Choose(kSelectAll);
       w.Choose(cmd::kWeld);
     }},
    {"Outils > Manipuler > Aligner à gauche",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Choose(kSelectAll);
       w.Choose(cmd::kAlignLeft);
     }},
    {"Centrer sur la page",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.small);
       w.Press(cmd::kCentreOnPage);
     }},
    {"Ctrl+Z",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Choose(kSelectAll);
       w.Choose(cmd::kAlignLeft);
       w.NothingSelected();
       w.Focus();
       w.Key(Qt::Key_Z, Qt::ControlModifier);
     }},
    {"Ctrl+Y",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Choose(kSelectAll);
       w.Choose(cmd::kAlignLeft);
       w.Focus();
       w.Key(Qt::Key_Z, Qt::ControlModifier);
       w.NothingSelected();
       w.Key(Qt::Key_Y, Qt::ControlModifier);
     }},
    {"Sélection suivante",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.NothingSelected();
       w.ChooseInContext(kSelectionMenu, cmd::kSelectNext);
     }},
    {"Sélection inverse",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.small);
       w.Choose(cmd::kInvertSelection);
     }},
    {"Sélection par couleur",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.NothingSelected();
       w.Choose(cmd::kSelectByColourMenu);
       const CRect d = w.DeviceBox(w.small);
       w.Click(QPoint((d.left + d.right) / 2, d.top));
     }},
    {"Texte > Convertir en chemins",
     [](FrameWindow& w) {
       ResetTextSettings();
       InitTextFontSettings();
       ETextLine* word = w.TypeText(w.Dev(CPoint(4000, 24000)), "SOLDES");
       ASSERT_NE(word, nullptr);
       w.NothingSelected();
       const CRect box = FrameWindow::Box(word);
       w.Click(w.Dev(CPoint(box.left + 300, (box.top + box.bottom) / 2)));
       ASSERT_EQ(w.Selected().size(), 1u);
       w.Choose(cmd::kTextToPaths);
     }},
    {"Outils > Contour, Appliquer",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.small);
       CContourPanel* contour = w.ContourPanelAt("2");
       ASSERT_NE(contour, nullptr);
       QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
       QApplication::processEvents();
       w.frame->ClosePanel(kMsgPropertySheet);
       QApplication::processEvents();
     }},
    {"Transformation > Miroir, Appliquer",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.big);
       w.Choose(cmd::kTransformMirror);
       auto* panel = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
       ASSERT_NE(panel, nullptr);
       QTest::mouseClick(panel->ApplyButton(), Qt::LeftButton);
       QApplication::processEvents();
       w.frame->ClosePanel(kMsgTransformPanel);
       QApplication::processEvents();
     }},
    {"Formes > Casser les cercles",
     [](FrameWindow& w) {
       w.Choose(kCircleTool);
       w.Drag(QPoint(200, 150), QPoint(250, 150));
       ASSERT_EQ(w.Live().size(), 1u);
       w.Pick(w.Live()[0]);
       WhenModal<CDlgBreakCercle>([](CDlgBreakCercle* dlg) {
         dlg->NumberEdit()->setText("4");
         dlg->OkButton()->click();
       });
       w.Choose(cmd::kBreakCircles);
     }},
    {"Formes > Cercles concentriques",
     [](FrameWindow& w) {
       w.Choose(kCircleTool);
       w.Drag(QPoint(200, 150), QPoint(250, 150));
       ASSERT_EQ(w.Live().size(), 1u);
       w.Pick(w.Live()[0]);
       WhenModal<SCirConcDlg>([](SCirConcDlg* dlg) {
         dlg->CountEdit()->setText("2");
         dlg->OkButton()->click();
       });
       w.Choose(cmd::kConcentricCircles);
     }},
    {"Copies multiples",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.Pick(w.small);
       WhenModal<CMultiplyDlg>([](CMultiplyDlg* dlg) {
         dlg->CountEdit()->setText("2");
         QTest::mouseClick(dlg->findChild<QPushButton*>("ok"), Qt::LeftButton);
       });
       w.Choose(cmd::kMultipleCopies);
     }},
    {"Outils > Outils de précision, un cercle",
     [](FrameWindow& w) {
       w.NothingSelected();
       WhenModal<CPrecisionSheet>([](CPrecisionSheet* sheet) {
         sheet->Tabs()->setCurrentIndex(3);
         CPrecisionPage* page = sheet->Page(3);
         // A circle of 20 mm at (50, 50) mm, whole.
         for (const auto& [name, mm] : {std::pair{"edit3383", "50"}, {"edit3382", "50"}, {"edit3384", "20"},
                                        {"edit3839", "1"}}) {
           auto* e = page->findChild<QLineEdit*>(name);
           ASSERT_NE(e, nullptr) << name;
           e->setText(mm);
         }
         page->AddButton()->click();
         sheet->accept();
       });
       w.Choose(kPrecisionToolsCommand);
       ASSERT_EQ(w.Live().size(), 1u);
     }},
    {"Fichier > Importer > PLT, DPF (HPGL)",
     [](FrameWindow& w) {
       w.DrawTwo();
       w.NothingSelected();
       const fs::path plot = w.box.dir / "sign.plt";
       std::ofstream(plot) << "IN;SP1;PU0,0;PD1016,0,1016,1016,0,1016,0,0;PU;";
       WhenModal<QFileDialog>([plot](QFileDialog* d) {
         WhenModal<CDlgHpglImport>([](CDlgHpglImport* h) { h->accept(); });
         AnswerFileDialog(d, plot);
       });
       w.Choose(kImportHpgl);
       w.Focus();
     }},
    {"Fichier > Logo Velmora, touche B",
     [](FrameWindow& w) {
       MakeLogoGroup();
       w.DrawTwo();
       w.NothingSelected();
       bool placed = false;
       WhenModal<CDlgNewLogo>(
           [&placed](CDlgNewLogo* d) {
             LogoWindowFixture::RunWhenReady(
                 d,
                 [](CDlgNewLogo& dlg) {
                   ASSERT_TRUE(LogoWindowFixture::OpenGroup(dlg, "Alpha"));
                   LogoWindowFixture::Key(dlg, Qt::Key_B);
                 },
                 &placed);
           },
           std::chrono::seconds(30));
       w.Choose(kLogoWindow);
       EXPECT_TRUE(placed);
       w.Focus();
     }},
};

}  // namespace

// Each row on a new drawing: after the command, the selection it leaves
// shows in its frame and a click inside the frame keeps it.
TEST(SelectionFrame, EveryCommandThatLeavesASelectionShowsItInItsFrame) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.command);
    FrameWindow w("selection_frame");
    ScopedMessageRecorder messages;
    const int fatalBefore = FatalFailures();
    row.run(w);
    if (FatalFailures() == fatalBefore) ExpectFramedAndKept(w);
  }
}

}  // namespace selection_frame_gui_test
