// The cutting panel from the main window: F10 on a drawing of three
// colours, a layer chosen on the swatch row, speed, pressure and knife
// offset set, the cut sent to a file and to a serial line; closing gives
// the drawing back as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <QTimer>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <sstream>

#include "platform/strings.h"
#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/cutting/cutting_commands.h"
#include "app/shell/main_frame.h"
#include "app/path/path_tools_commands.h"
#include "app/shell/property_frames.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/help/start_screen.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/ndecoupe.h"
#include "cutting/engine/output_device.h"
#include "cutting/engine/usb_cutters.h"
#include "cutting/panel/media_sets.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/cut_warnings.h"
#include "cutting/widgets/engraver_dialog.h"
#include "cutting/widgets/flat_glass.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "view/sel_tracker.h"
#include "cutting/tests/private_cupsd.h"
#include "document/doc.h"
#include "elements/display_settings.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/tool.h"
#include "view/view_widget.h"
#include "view/window_fit.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/window_texts.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace cutting_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Drawing : CutPanelWindow {
  // Three colours, the blue one twice, and a history of two steps.
  void ThreeColours() {
    doc->m_elements.push_back(PenSquare(10000, 10000, 10000, kRed));
    doc->m_elements.push_back(PenSquare(30000, 10000, 10000, kGreen));
    doc->m_elements.push_back(PenSquare(50000, 10000, 5000, kBlue));
    doc->m_elements.push_back(PenSquare(50000, 30000, 5000, kBlue));
    doc->m_undoLabels = {2474, 2406};
    doc->m_undoStep = 3;
    doc->m_redoSteps = 0;
  }
  // The window opened on the three colours with the shared cutter, then the
  // panel; null when either does not open.
  cutting::CColorCutDialog* OpenPanelOnThreeColours() {
    if (!Open()) return nullptr;
    InstallHpglCutter();
    ThreeColours();
    return OpenPanel();
  }
  std::vector<COLORREF> PenColours() {
    std::vector<COLORREF> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) out.push_back(e->GetPenColor());
    return out;
  }
};

// The centre of swatch i of the panel's row.
QPoint SwatchCentre(cutting::CColorCutDialog* panel, int i) {
  const RECT r = panel->Panel().SwatchRect(i - panel->Panel().SwatchFirst());
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A click on the box of a check box.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2)); }

// The engine's own stream of the squares given, prepared for the cut, for
// the panel's settings.
std::string EngineStream(cutting::CColorCut& panel, const std::filesystem::path& path, int knifeOffset,
                         std::vector<EPath*> squares) {
  CCutInfo info;
  panel.FillCutInfo(info);
  SDoc copies;
  for (EPath* p : squares) copies.m_elements.push_back(p);
  copies.PrepareColorCut();
  NDecoupe job(&info, 10000, cutting::CutEnv().unitMode, 1, 0, 0);
  job.m_penDownPending = panel.m_startOrientation ? 1 : 0;
  job.m_addSpaceGap = knifeOffset;
  job.m_bufferWholeJob = 0;
  EXPECT_EQ(job.BeginFileJob(path.string(), &info, 10000), 1);
  for (SElem* e : copies.m_elements) job.CutPath(static_cast<EPath*>(e));
  job.EndJob(&info, true);
  return ReadAll(path);
}

// The engine's own stream of the blue layer for the panel's settings.
std::string EngineStream(cutting::CColorCut& panel, const std::filesystem::path& path, int knifeOffset) {
  return EngineStream(panel, path, knifeOffset,
                      {PenSquare(50000, 10000, 5000, kBlue), PenSquare(50000, 30000, 5000, kBlue)});
}

}  // namespace

TEST(CuttingPanel, TheFileMenuAndF10OpenThePanelOnTheColoursOfTheDrawing) {
  Sandbox box("cut_panel_open");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  d.ThreeColours();
  QAction* cut = d.Action(cmd::kCutPanel);
  ASSERT_NE(cut, nullptr);
  bool inFileMenu = false;
  for (QAction* top : d.app.MainFrame()->menuBar()->actions())
    if (top->menu() && top->menu()->actions().contains(cut)) inFileMenu = top->menu()->title().contains("ichier");
  EXPECT_TRUE(inFileMenu);

  std::vector<SElem*> drawing(d.doc->m_elements.begin(), d.doc->m_elements.end());
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  QTest::keyClick(d.view, Qt::Key_F10);
  Flush();
  cutting::CColorCutDialog* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->plotterList->count(), 1);
  EXPECT_EQ(panel->Panel().LayerColors(), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
  EXPECT_EQ(d.doc->m_holdList.size(), 4u);

  // The swatch row paints the three layers; a click on the blue one keeps
  // only the blue squares in the drawing, framed and ticked.
  const QImage row = panel->swatches->grab().toImage();
  EXPECT_EQ(row.pixelColor(SwatchCentre(panel, 0)), QColor(255, 0, 0));
  EXPECT_EQ(row.pixelColor(SwatchCentre(panel, 2)), QColor(0, 0, 255));
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue}));
  EXPECT_FALSE(panel->allColours->isChecked());
  const QImage chosen = panel->swatches->grab().toImage();
  const RECT r = panel->Panel().SwatchRect(2);
  EXPECT_EQ(chosen.pixelColor(r.left - 2, (r.top + r.bottom) / 2), QColor(0, 0, 0));  // the frame
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::ShiftModifier, SwatchCentre(panel, 0));
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue, kRed}));
  Tick(panel->allColours);
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));

  // A second F10 gives the drawing back before the new panel takes it.
  QTest::keyClick(d.view, Qt::Key_F10);
  Flush();
  ASSERT_NE(d.Panel(), nullptr);
  EXPECT_EQ(d.doc->m_holdList.size(), 4u);
  EXPECT_EQ(std::vector<SElem*>(d.doc->m_holdList.begin(), d.doc->m_holdList.end()), drawing);

  // "Retour" gives the drawing back byte for byte with its undo labels.
  d.doc->m_undoLabels.push_back(2432);
  QTest::mouseClick(d.Panel()->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(d.Panel(), nullptr);
  EXPECT_EQ(std::vector<SElem*>(d.doc->m_elements.begin(), d.doc->m_elements.end()), drawing);
  EXPECT_TRUE(d.doc->m_holdList.empty());
  EXPECT_EQ(d.doc->m_undoLabels, (std::vector<UINT>{2474, 2406}));
  EXPECT_EQ(d.doc->m_undoStep, 3);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
}

// The mouse over a colour swatch of the panel names its colour as the
// palette window does: the palette's name, else its components, in the
// program's language; off the row the name goes, or names the first
// colour chosen.
TEST(CuttingPanel, TheMouseOverASwatchNamesItsColour) {
  struct Row {
    const char* language;
    const char* names[3];  // red, green, blue
  };
  const Row rows[] = {
      {"fr", {"Rouge", "Vert p\xC3\xA2le", "R: 0, V: 0, B: 255"}},
      {"en", {"Red", "Light green", "R: 0, G: 0, B: 255"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    LanguageForScope scope(row.language);
    Sandbox box((std::string("cut_panel_names_") + row.language).c_str());
    Drawing d;
    cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Panel().LayerColors(), (std::vector<COLORREF>{kRed, kGreen, kBlue}));
    const auto moveTo = [&](QPoint at) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(panel->swatches->mapToGlobal(at)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(panel->swatches, &move);
    };
    const auto leave = [&] {
      QEvent e(QEvent::Leave);
      QApplication::sendEvent(panel->swatches, &e);
    };
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      moveTo(SwatchCentre(panel, i));
      EXPECT_TRUE(panel->colourName->isVisible());
      EXPECT_EQ(panel->colourName->text().toStdString(), row.names[i]);
    }
    leave();
    EXPECT_EQ(panel->colourName->text().toStdString(), "") << "no colour chosen: no name";
    QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
    moveTo(SwatchCentre(panel, 0));
    EXPECT_EQ(panel->colourName->text().toStdString(), row.names[0]);
    leave();
    EXPECT_EQ(panel->colourName->text().toStdString(), row.names[2]) << "the colour chosen";
  }
}

// The selection the drawing had when the panel opened shows again in its
// frame once the panel is closed, by Back or by closing its window.
TEST(CuttingPanel, TheSelectionFrameComesBackWithTheDrawing) {
  Sandbox box("cut_panel_selection_frame");
  Drawing d;
  ASSERT_TRUE(d.Open(true));
  InstallHpglCutter();
  d.ThreeColours();
  for (const char* how : {"back", "close"}) {
    SCOPED_TRACE(how);
    d.Action(33090)->trigger();  // Tools > Selection > Select all
    Flush();
    SSelTracker* before = d.view->View().GetTracker();
    ASSERT_NE(before, nullptr);
    CRect framed = before->GetRect();
    framed.NormalizeRect();
    cutting::CColorCutDialog* panel = d.OpenPanel();
    ASSERT_NE(panel, nullptr);
    if (std::string(how) == "back")
      QTest::mouseClick(panel->backButton, Qt::LeftButton);
    else
      panel->close();
    Flush();
    ASSERT_EQ(d.Panel(), nullptr);
    for (SElem* e : d.doc->m_elements) EXPECT_TRUE(e->IsSelected());
    SSelTracker* after = d.view->View().GetTracker();
    ASSERT_NE(after, nullptr) << "the selection has no frame";
    CRect now = after->GetRect();
    now.NormalizeRect();
    EXPECT_EQ(now, framed);
    // Drawn: its corner handle inks the view.
    const CRect handle = after->GetHandleRect(kHitTopRight);
    d.view->repaint();
    const QImage shown = d.view->grab().toImage();
    int dark = 0;
    for (int y = handle.top; y < handle.bottom; ++y)
      for (int x = handle.left; x < handle.right; ++x)
        if (shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 0);
  }
}

TEST(CuttingPanel, OneLayerCutToAFileIsTheEnginesStreamForThatJob) {
  Sandbox box("cut_panel_file");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  panel->speedSlider->setValue(7);
  panel->pressureSlider->setValue(20);
  Tick(panel->toFile);
  ASSERT_TRUE(panel->toFile->isChecked());
  // The knife offset typed in the options reaches the panel and its job.
  WhenModal<cutting::CDExtraDecoupe>([](cutting::CDExtraDecoupe* dlg) {
    dlg->knifeOffset->setValue(25);
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(panel->optionsButton, Qt::LeftButton);
  EXPECT_EQ(panel->knifeOffset->value(), 25);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "Offset", 0), 25);
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue}));

  const auto path = box.dir / "blue.cut";
  WhenModal<QFileDialog>([path](QFileDialog* dlg) {
    AnswerFileDialog(dlg, path);
  });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  const std::string sent = ReadAll(path);
  ASSERT_FALSE(sent.empty());
  CCutInfo info;
  panel->Panel().FillCutInfo(info);
  EXPECT_EQ(info.m_speed, 7);
  EXPECT_EQ(info.m_pressure, 20);
  EXPECT_EQ(sent, EngineStream(panel->Panel(), box.dir / "engine.cut", 25));
  EXPECT_NE(sent.find("5080,1016"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("1016,1016"), std::string::npos) << sent;

  // Closing the drawing's window closes the panel first: the drawing, not
  // the copies, is what remains.
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
}

// Every layer at once, to a file: the stream is the engine's for the whole
// drawing, prepared for the cut, when the panel has just opened on a saved
// drawing, after "Objets sélectionnés" was ticked and unticked (the copies
// made again from the panel's layer list), and after a colour was chosen and
// "Toutes les couleurs" ticked again.
TEST(CuttingPanel, EveryLayerCutToAFileIsTheEnginesStreamWhateverBroughtTheLayersBack) {
  Sandbox box("cut_panel_every_layer");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  auto drawing = [] {
    return std::vector<EPath*>{PenSquare(10000, 10000, 10000, kRed), PenSquare(30000, 10000, 10000, kGreen),
                               PenSquare(50000, 10000, 5000, kBlue), PenSquare(60000, 30000, 7000, kWhite),
                               PenSquare(50000, 30000, 5000, kBlue)};
  };
  for (EPath* p : drawing()) d.doc->m_elements.push_back(p);
  SaveAndReopenAs(d, box.dir / "squares.ovn");
  ASSERT_EQ(d.doc->m_elements.size(), 5u);
  QTest::keyClick(d.view, Qt::Key_F10);
  Flush();
  cutting::CColorCutDialog* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  Tick(panel->toFile);
  ASSERT_TRUE(panel->toFile->isChecked());
  const std::string expected = EngineStream(panel->Panel(), box.dir / "engine.cut", panel->knifeOffset->value(),
                                            drawing());
  ASSERT_NE(expected.find("PD"), std::string::npos) << expected;

  int cuts = 0;
  auto cutToFile = [&] {
    const auto path = box.dir / ("every" + std::to_string(++cuts) + ".cut");
    WhenModal<QFileDialog>([path](QFileDialog* dlg) { AnswerFileDialog(dlg, path); });
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
    return ReadAll(path);
  };
  EXPECT_EQ(cutToFile(), expected) << "just opened";

  (*std::next(d.doc->m_elements.begin()))->Select(TRUE);
  Tick(panel->selectionOnly);
  ASSERT_TRUE(panel->selectionOnly->isChecked());
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kGreen}));
  Tick(panel->selectionOnly);
  ASSERT_FALSE(panel->selectionOnly->isChecked());
  EXPECT_EQ(cutToFile(), expected) << "selected objects ticked and unticked";

  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue}));
  Tick(panel->allColours);
  ASSERT_TRUE(panel->allColours->isChecked());
  EXPECT_EQ(cutToFile(), expected) << "a colour, then every colour again";
  (*std::next(d.doc->m_elements.begin(), 3))->Select(TRUE);  // the white outline, cut black
  Tick(panel->selectionOnly);
  ASSERT_TRUE(panel->selectionOnly->isChecked());
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{0}));
  Tick(panel->selectionOnly);
  EXPECT_EQ(cutToFile(), expected) << "selected objects ticked and unticked after every colour came back";

  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kWhite, kBlue}));
}

// "Vers un fichier" ticked first, a colour chosen after: the tick stays and
// the layer goes to the file named, not to the cutter's serial line.
TEST(CuttingPanel, ToFileTickedBeforeAColourIsChosenStillCutsToAFile) {
  Sandbox box("cut_panel_tick_first");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  Tick(panel->toFile);
  Tick(panel->feed);
  const bool fed = panel->feed->isChecked();
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  EXPECT_TRUE(panel->toFile->isChecked());
  EXPECT_EQ(panel->feed->isChecked(), fed);
  const auto path = box.dir / "blue.cut";
  bool asked = false;
  WhenModal<QFileDialog>([&](QFileDialog* dlg) {
    asked = true;
    AnswerFileDialog(dlg, path);
  });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_TRUE(asked);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  const std::string sent = ReadAll(path);
  EXPECT_EQ(sent.rfind("IN;", 0), 0u) << sent;
  EXPECT_NE(sent.find("PD"), std::string::npos) << sent;
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

TEST(CuttingPanel, OneLayerCutToASerialLineArrivesWhole) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  Sandbox box("cut_panel_pty");
  const std::string cutter = (box.dir / "cutter").string(), reader = (box.dir / "reader").string();
  QProcess socat;
  socat.start("socat", {QString::fromStdString("pty,raw,echo=0,link=" + cutter),
                        QString::fromStdString("pty,raw,echo=0,link=" + reader)});
  ASSERT_TRUE(socat.waitForStarted(5000));
  for (int i = 0; i < 100 && !(std::filesystem::exists(cutter) && std::filesystem::exists(reader)); ++i)
    QThread::msleep(20);
  ASSERT_TRUE(std::filesystem::exists(reader));
  const int in = ::open(reader.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(in, 0);

  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  d.ThreeColours();
  d.Action(cmd::kCutPanel)->trigger();
  Flush();
  cutting::CutEnv().portDevices["COM1"] = cutter;
  cutting::CutEnv().deviceTimeoutMs = 3000;
  cutting::CColorCutDialog* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();

  std::string got;
  for (;;) {
    pollfd p{in, POLLIN, 0};
    if (::poll(&p, 1, 500) <= 0) break;
    char buf[4096];
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  ::close(in);
  EXPECT_EQ(got, EngineStream(panel->Panel(), box.dir / "engine.cut", 0));
  cutting::CutEnv().portDevices.clear();
  socat.terminate();
  socat.waitForFinished(3000);
}

TEST(CuttingPanel, SwitchingToTheTextToolOrSavingGivesTheDrawingBack) {
  Sandbox box("cut_panel_close");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  d.ThreeColours();
  std::vector<SElem*> drawing(d.doc->m_elements.begin(), d.doc->m_elements.end());
  const std::vector<std::uint8_t> before = d.doc->StoreToBytes();
  QAction* cut = d.Action(cmd::kCutPanel);
  cut->trigger();
  Flush();
  ASSERT_NE(d.Panel(), nullptr);
  EXPECT_EQ(GetCurrentToolId(), 1);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_NE(d.Panel(), nullptr) << "the selection tool keeps it open";
  EXPECT_TRUE(cut->isChecked());

  SetCurrentTool(&d.view->View(), nullptr, kTextToolId, TRUE);
  d.app.MainFrame()->Commands().UpdateAll();
  Flush();
  EXPECT_EQ(d.Panel(), nullptr);
  EXPECT_FALSE(cut->isChecked());
  EXPECT_EQ(GetCurrentToolId(), 1);
  EXPECT_EQ(std::vector<SElem*>(d.doc->m_elements.begin(), d.doc->m_elements.end()), drawing);
  EXPECT_EQ(d.doc->m_undoLabels, (std::vector<UINT>{2474, 2406}));
  EXPECT_EQ(d.doc->StoreToBytes(), before);

  // Save with the panel open writes the drawing, not the copies of one layer.
  cut->trigger();
  Flush();
  ASSERT_NE(d.Panel(), nullptr);
  QTest::mouseClick(d.Panel()->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(d.Panel(), 2));
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue}));
  const auto saved = box.dir / "saved.ovn";
  d.child->Document().SetPath(saved);
  d.Action(57603)->trigger();
  Flush();
  EXPECT_EQ(d.Panel(), nullptr);
  SDoc reread;
  ASSERT_TRUE(reread.OnOpenDocument(CString(saved.string().c_str())));
  int live = 0;
  for (SElem* e : reread.m_elements) live += e->m_erased ? 0 : 1;
  EXPECT_EQ(live, 4);
}

namespace {

// A socat pseudo-terminal pair whose far end is read slowly by a thread, as
// a cutter with a small buffer would.
class SlowCutter {
 public:
  explicit SlowCutter(const std::filesystem::path& dir) {
    cutter = (dir / "cutter").string();
    const std::string reader = (dir / "reader").string();
    std::filesystem::remove(cutter);
    std::filesystem::remove(reader);
    socat_.start("socat", {QString::fromStdString("pty,raw,echo=0,link=" + cutter),
                           QString::fromStdString("pty,raw,echo=0,link=" + reader)});
    if (!socat_.waitForStarted(5000)) return;
    for (int i = 0; i < 100 && !(std::filesystem::exists(cutter) && std::filesystem::exists(reader)); ++i)
      QThread::msleep(20);
    fd_ = ::open(reader.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    ready = true;
    thread_ = std::thread([this] {
      auto quietSince = std::chrono::steady_clock::now();
      while (!stop_) {
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
          std::lock_guard<std::mutex> lock(m_);
          bytes_.append(buf, static_cast<size_t>(n));
          quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - quietSince > std::chrono::seconds(20)) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
  }
  ~SlowCutter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    socat_.terminate();
    socat_.waitForFinished(3000);
  }
  // What arrived once nothing more came for the given time.
  std::string Settled(int quietMs = 700) {
    size_t last = std::string::npos;
    for (int i = 0; i < 400; ++i) {
      QThread::msleep(quietMs / 4);
      std::lock_guard<std::mutex> lock(m_);
      if (bytes_.size() == last) break;
      last = bytes_.size();
    }
    std::lock_guard<std::mutex> lock(m_);
    return bytes_;
  }
  std::string cutter;
  bool ready = false;

 private:
  QProcess socat_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  std::string bytes_;
};

// Sum of the relative moves of a stream ("PUx,y;" and "PDx,y;").
QPoint RelativeSum(const std::string& stream) {
  QPoint at(0, 0);
  size_t i = 0;
  while ((i = stream.find('P', i)) != std::string::npos) {
    int x = 0, y = 0;
    if (std::sscanf(stream.c_str() + i, "P%*1[UD]%d,%d", &x, &y) == 2) at += QPoint(x, y);
    ++i;
  }
  return at;
}

}  // namespace

TEST(CuttingPanel, CancelMidSendStopsBetweenCommandsParksTheToolAndTheNextCutWorks) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  Sandbox box("cut_panel_abort");
  SlowCutter slow(box.dir);
  ASSERT_TRUE(slow.ready);
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  // A long job of one colour: 3000 small squares.
  for (int k = 0; k < 3000; ++k) d.doc->m_elements.push_back(PenSquare((k % 60) * 1500, (k / 60) * 1500, 1000, kBlue));
  d.Action(cmd::kCutPanel)->trigger();
  Flush();
  cutting::CutEnv().portDevices["COM1"] = slow.cutter;
  cutting::CutEnv().deviceTimeoutMs = 10000;
  cutting::CColorCutDialog* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  // "Annuler" is clicked while the job is being written.
  QTimer::singleShot(300, panel, [panel] { QTest::mouseClick(panel->abortButton, Qt::LeftButton); });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::aborted) << panel->Panel().LastError();
  EXPECT_EQ(panel->Panel().RunningJob(), nullptr);
  const std::string got = slow.Settled();

  // The whole job, as a file, for comparison; the next cut works.
  Tick(panel->toFile);
  const auto path = box.dir / "whole.cut";
  // The file is named through the panel's own question (the file dialog
  // route has its test above).
  panel->Panel().WindowHooks().askCutFile = [path] { return path.string(); };
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  const std::string whole = ReadAll(path);
  ASSERT_GT(whole.size(), 100000u);

  ASSERT_GT(got.size(), 10u);
  ASSERT_LT(got.size(), whole.size()) << "the whole job went out";
  ASSERT_EQ(got.substr(got.size() - 3), "PU;") << "no end string";
  // Whole commands of the job, then the parking move and the end string.
  const std::string head = got.substr(0, got.size() - 3);
  const auto park = head.rfind("PU", head.size() - 2);
  ASSERT_NE(park, std::string::npos);
  EXPECT_EQ(whole.compare(0, park, head, 0, park), 0);
  EXPECT_EQ(head[park - 1], ';');
  EXPECT_EQ(RelativeSum(got), QPoint(0, 0)) << "the tool is not home";
  cutting::CutEnv().portDevices.clear();
}

TEST(CuttingPanel, AlignmentCheckAndATypedKeySendTheirSmallJobs) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  Sandbox box("cut_panel_direct");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->testButton->toolTip().isEmpty());
  cutting::CutEnv().deviceTimeoutMs = 3000;

  // The engine's streams of the same small jobs, written to files.
  CCutInfo base;
  panel->Panel().FillCutInfo(base);
  auto engine = [&](bool alignment) {
    CCutInfo info = base;
    if (alignment) info.m_feedAfterCut = 0;  // the check never feeds
    const auto file = box.dir / (alignment ? "align.cut" : "key.cut");
    NDecoupe job(&info, 10000, cutting::CutEnv().unitMode, 1, 0, 0);
    job.m_penDownPending = panel->Panel().m_startOrientation ? 1 : 0;
    job.m_bufferWholeJob = 0;
    EXPECT_EQ(job.BeginFileJob(file.string(), &info, 10000), 1);
    if (alignment) {
      job.UseMoveTemplatesForDraws();
      job.m_repeatMode = 0;
      CRect r = d.doc->GetDocumentBounds(false, false);
      r.NormalizeRect();
      job.FeedAndReturn(r);
      job.EndJob(&info, false);
    } else {
      job.EndJob(&info, true);
    }
    return ReadAll(file);
  };
  const std::string alignment = engine(true), key = engine(false);
  EXPECT_NE(alignment.find("PU"), std::string::npos) << alignment;

  {
    SlowCutter cutter(box.dir);
    ASSERT_TRUE(cutter.ready);
    cutting::CutEnv().portDevices["COM1"] = cutter.cutter;
    QTest::mouseClick(panel->testButton, Qt::LeftButton);
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    EXPECT_EQ(cutter.Settled(300), alignment);
  }
  {
    SlowCutter cutter(box.dir);
    ASSERT_TRUE(cutter.ready);
    cutting::CutEnv().portDevices["COM1"] = cutter.cutter;
    QTest::keyClick(panel, Qt::Key_A);
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
    EXPECT_EQ(cutter.Settled(300), key);
  }
  EXPECT_NE(d.Panel(), nullptr);
  cutting::CutEnv().portDevices.clear();
}

TEST(CuttingPanel, WeedingFrameAndPanelGridAreDrawnOverTheDrawingWherePlacementPutsThem) {
  Sandbox box("cut_panel_overlay");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  SView& view = d.view->View();
  const QColor navy(0, 0, 128), black(0, 0, 0);
  auto countOnRow = [&](const QImage& img, int y, int x0, int x1, const QColor& c) {
    int n = 0;
    for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) n += img.pixelColor(x, y) == c ? 1 : 0;
    return n;
  };

  // "Contour": the dashed frame around the job, the weeding distance out.
  EXPECT_EQ(countOnRow(d.view->BackBuffer(), 0, 0, 1, navy), 0);
  Tick(panel->weed);
  ASSERT_TRUE(panel->Panel().m_weed);
  const CRect frame = panel->Panel().WeedFrame();
  CRect dev = view.DocToDevRect(frame.left, frame.top, frame.right, frame.bottom);
  dev.NormalizeRect();
  QImage img = d.view->BackBuffer();
  const int onFrame = countOnRow(img, dev.top, dev.left, dev.right, navy);
  EXPECT_GT(onFrame, (dev.right - dev.left) / 4) << "the frame is missing or drawn twice";
  EXPECT_EQ(countOnRow(img, dev.top - 3, dev.left, dev.right, navy), 0);
  Tick(panel->weed);
  EXPECT_EQ(countOnRow(d.view->BackBuffer(), dev.top, dev.left, dev.right, navy), 0);

  // A material 2 inches wide: the drawing (3 inches high) needs two rows of
  // panels; the list shows their numbers and the grid sits on the material.
  panel->materialWidth->setValue(2.0);
  Flush();
  ASSERT_EQ(panel->panelList->count(), 2);
  EXPECT_EQ(panel->panelList->item(0)->text(), "101");
  EXPECT_EQ(panel->panelList->item(1)->text(), "201");
  EXPECT_FALSE(panel->sizeText->text().isEmpty());
  img = d.view->BackBuffer();
  const CPoint between = view.DocToDev(5000, 20000);  // the line between the rows
  const CPoint below = view.DocToDev(5000, 25000);
  EXPECT_GT(countOnRow(img, between.y, between.x - 20, between.x + 20, black), 30);
  EXPECT_EQ(countOnRow(img, below.y, below.x - 20, below.x + 20, black), 0);

  // Closing the panel takes the grid away.
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(countOnRow(d.view->BackBuffer(), between.y, between.x - 20, between.x + 20, black), 0);
}

TEST(CuttingPanel, AWholeJobBufferDrainsUnderTheWaitWindowWhoseButtonStopsIt) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  Sandbox box("cut_panel_drain");
  SlowCutter slow(box.dir);
  ASSERT_TRUE(slow.ready);
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  for (int k = 0; k < 3000; ++k) d.doc->m_elements.push_back(PenSquare((k % 60) * 1500, (k / 60) * 1500, 1000, kBlue));
  cutting::CutEnv().WriteProfileInt("Spooler", "UseSpooler", 1);
  d.Action(cmd::kCutPanel)->trigger();
  Flush();
  cutting::CutEnv().portDevices["COM1"] = slow.cutter;
  cutting::CutEnv().deviceTimeoutMs = 10000;
  cutting::CColorCutDialog* panel = d.Panel();
  ASSERT_NE(panel, nullptr);
  // Once the wait window shows, its button is pressed.
  bool waited = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    cutting::CWaitCutting* wait = panel->WaitWindow();
    if (wait == nullptr || !wait->isVisible() || waited) return;
    waited = true;
    EXPECT_FALSE(wait->windowTitle().isEmpty());
    QTimer::singleShot(150, wait, [wait] { QTest::mouseClick(wait->cancelButton, Qt::LeftButton); });
  });
  poll.start(10);
  // Other windows take no input while the job drains: F10 on the drawing
  // neither closes nor reopens the panel.
  QTimer::singleShot(100, d.view, [&] { QTest::keyClick(d.view, Qt::Key_F10); });
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  poll.stop();
  EXPECT_TRUE(waited);
  EXPECT_EQ(d.Panel(), panel);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::aborted) << panel->Panel().LastError();
  EXPECT_EQ(panel->WaitWindow(), nullptr);
  const std::string got = slow.Settled();
  ASSERT_GT(got.size(), 10u);
  EXPECT_LT(got.size(), 150000u);
  EXPECT_EQ(got.substr(got.size() - 3), "PU;");
  EXPECT_EQ(RelativeSum(got), QPoint(0, 0)) << "the tool is not home";
  cutting::CutEnv().portDevices.clear();
  cutting::CutEnv().WriteProfileInt("Spooler", "UseSpooler", 0);
}

TEST(CuttingPanel, MediaRowsAreChosenRenamedAndRemovedFromTheMediaList) {
  Sandbox box("cut_panel_media");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  // The Graphtec group's built-in table, written to the program folder.
  const auto file = Folders().program / "Media.mmm";
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_EQ(panel->mediaCombo->count(), 13);
  EXPECT_EQ(panel->mediaCombo->itemText(0), "Cartonette support epais");

  // Down to the fifth row: its pressure (4) and knife offset (18) show.
  panel->mediaCombo->setFocus();
  panel->mediaCombo->setCurrentIndex(3);
  QTest::keyClick(panel->mediaCombo, Qt::Key_Down);
  EXPECT_EQ(panel->Panel().MediaIndex(), 4);
  EXPECT_EQ(panel->pressureSlider->value(), 4);
  EXPECT_EQ(panel->knifeOffset->value(), 18);
  // Beside the list, the picture of the row's kind (2: thin media; the row
  // above is of kind 4: medium).
  EXPECT_EQ(panel->mediaPicture->property("picture").toString(), "media-thin");
  EXPECT_FALSE(panel->mediaPicture->pixmap().isNull());
  QTest::keyClick(panel->mediaCombo, Qt::Key_Up);
  EXPECT_EQ(panel->mediaPicture->property("picture").toString(), "media-medium");
  QTest::keyClick(panel->mediaCombo, Qt::Key_Down);
  EXPECT_EQ(panel->mediaPicture->property("picture").toString(), "media-thin");

  // A new name is kept once typed in full, in the file too.
  QLineEdit* edit = panel->mediaCombo->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, "Vinyle mat");
  EXPECT_EQ(panel->Panel().MediaSets()[4].name, "Papier d'impression support leger  ") << "renamed mid-typing";
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(panel->Panel().MediaSets()[4].name, "Vinyle mat");
  EXPECT_EQ(panel->mediaCombo->itemText(4), "Vinyle mat");
  std::vector<cutting::MediaSet> stored;
  std::string error;
  ASSERT_EQ(cutting::ReadMediaFile(file.string(), &stored, &error), cutting::MediaRead::ok) << error;
  EXPECT_EQ(stored[4].name, "Vinyle mat");

  // Emptied and committed: the row goes.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(panel->mediaCombo->count(), 13);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(panel->mediaCombo->count(), 12);
  stored.clear();
  ASSERT_EQ(cutting::ReadMediaFile(file.string(), &stored, &error), cutting::MediaRead::ok);
  EXPECT_EQ(stored.size(), 12u);
}

// The media a new user finds in the list speak the program's language: the
// French names in French, their English names in English, with the same
// settings; "Media original" brings back the table of that language.
TEST(CuttingPanel, TheBuiltInMediaSpeakTheProgramsLanguage) {
  struct Case {
    const char* language;
    const char* first;
    const char* fifth;
  };
  for (const Case& c : {Case{"fr", "Cartonette support epais", "Papier d'impression support leger  "},
                        Case{"en", "Card Stock heavy weight", "Light weight print paper"}}) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    {
      Sandbox box("cut_panel_media_language");
      Drawing d;
      cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
      ASSERT_NE(panel, nullptr);
      ASSERT_EQ(panel->mediaCombo->count(), 13);
      EXPECT_EQ(panel->mediaCombo->itemText(0).toStdString(), c.first);
      EXPECT_EQ(panel->mediaCombo->itemText(4).toStdString(), c.fifth);
      if (std::string(c.language) == "en") {
        for (int i = 0; i < panel->mediaCombo->count(); ++i)
          EXPECT_FALSE(ReadsFrench(panel->mediaCombo->itemText(i))) << panel->mediaCombo->itemText(i).toStdString();
      }
      // The same settings in both languages: the fifth row's pressure and
      // knife offset, chosen with the keyboard.
      panel->mediaCombo->setFocus();
      panel->mediaCombo->setCurrentIndex(3);
      QTest::keyClick(panel->mediaCombo, Qt::Key_Down);
      ASSERT_EQ(panel->Panel().MediaIndex(), 4);
      EXPECT_EQ(panel->pressureSlider->value(), 4);
      EXPECT_EQ(panel->knifeOffset->value(), 18);
      // "Media original" appends the table again, in the same language.
      WhenModal<cutting::VIzoMedia>([](cutting::VIzoMedia* dlg) { QTest::mouseClick(dlg->originalButton, Qt::LeftButton); });
      QTest::mouseClick(panel->addMediaButton, Qt::LeftButton);
      ASSERT_EQ(panel->mediaCombo->count(), 26);
      EXPECT_EQ(panel->mediaCombo->itemText(13).toStdString(), c.first);
    }
    SetStringLanguage("fr");
  }
}

// The "Media" label stands level with its list (the pictures beside the list
// make the row taller than the list), in French and in English; the panel
// opens again on the medium of the last job.
TEST(CuttingPanel, TheMediaLabelStandsLevelWithItsListWhichOpensOnTheLastMedium) {
  struct Case {
    const char* language;
    const char* label;
  };
  for (const Case& c : {Case{"fr", "Média"}, Case{"en", "Media"}}) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    {
      Sandbox box("cut_panel_media_row");
      Drawing d;
      cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
      ASSERT_NE(panel, nullptr);
      ASSERT_EQ(panel->mediaCombo->count(), 13);
      panel->show();
      Flush();
      const auto middle = [panel](QWidget* w) { return w->mapTo(panel, w->rect().center()).y(); };
      QLabel* mediaLabel = nullptr;
      for (QLabel* l : panel->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8(c.label)) mediaLabel = l;
      ASSERT_NE(mediaLabel, nullptr);
      EXPECT_NEAR(middle(mediaLabel), middle(panel->mediaCombo), 2);

      // The fifth row chosen, then the panel closed and opened again.
      panel->mediaCombo->setFocus();
      panel->mediaCombo->setCurrentIndex(3);
      QTest::keyClick(panel->mediaCombo, Qt::Key_Down);
      ASSERT_EQ(panel->Panel().MediaIndex(), 4);
      QTest::mouseClick(panel->backButton, Qt::LeftButton);
      Flush();
      ASSERT_EQ(d.Panel(), nullptr);
      panel = d.OpenPanel();
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->mediaCombo->currentIndex(), 4);
      EXPECT_EQ(panel->Panel().MediaIndex(), 4);
      EXPECT_EQ(panel->pressureSlider->value(), panel->Panel().MediaSets()[4].pressure);
      EXPECT_EQ(panel->knifeOffset->value(), panel->Panel().MediaSets()[4].knifeOffset);
    }
    SetStringLanguage("fr");
  }
}

// Opening the panel from another tool makes the selection tool current: its
// bar shows, as when the user chooses the tool.
TEST(CuttingPanel, OpeningThePanelFromAnotherToolShowsTheSelectionBar) {
  Sandbox box("cut_panel_selection_bar");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  d.ThreeColours();
  CMainFrame* frame = d.app.MainFrame();
  frame->Commands().UpdateAll();
  d.Action(33058)->trigger();  // the rectangle tool
  ASSERT_NE(GetCurrentToolId(), kToolSel);
  frame->ShowControlBar(Bar::kSelection, false);
  ASSERT_NE(d.OpenPanel(), nullptr);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_TRUE(frame->IsBarVisible(Bar::kSelection));
}

TEST(CuttingPanel, AddMediaAppendsANamedRowAndOriginalMediaWritesTheBuiltInTableAgain) {
  Sandbox box("cut_panel_add_media");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  const auto file = Folders().program / "Media.mmm";
  ASSERT_EQ(panel->mediaCombo->count(), 13);
  auto stored = [&] {
    std::vector<cutting::MediaSet> rows;
    std::string error;
    EXPECT_EQ(cutting::ReadMediaFile(file.string(), &rows, &error), cutting::MediaRead::ok) << error;
    return rows;
  };

  // A generic cutter: "Medium Media" is kind 3; the picture follows the kind.
  QStringList pictures;
  WhenModal<cutting::VIzoMedia>([&pictures](cutting::VIzoMedia* dlg) {
    QTest::keyClicks(dlg->name, "Vinyle coul");
    QKeyEvent accent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("é"));
    QApplication::sendEvent(dlg->name, &accent);
    pictures << dlg->picture->property("picture").toString();
    dlg->kindCombo->setCurrentIndex(2);
    pictures << dlg->picture->property("picture").toString();
    if (dlg->picture->pixmap().isNull()) pictures << "no pixmap";
    dlg->speed->setValue(7);
    dlg->thickness->setValue(22);
    dlg->offset->setValue(12);
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(panel->addMediaButton, Qt::LeftButton);
  ASSERT_EQ(panel->mediaCombo->count(), 14);
  EXPECT_EQ(panel->mediaCombo->itemText(13), "Vinyle coulé");
  EXPECT_EQ(stored().back(), (cutting::MediaSet{"Vinyle coulé", 7, 22, 3, 12}));
  EXPECT_EQ(pictures, (QStringList{"media-thin", "media-medium"}));

  // OK without a name adds nothing.
  WhenModal<cutting::VIzoMedia>([](cutting::VIzoMedia* dlg) { QTest::mouseClick(dlg->okButton, Qt::LeftButton); });
  QTest::mouseClick(panel->addMediaButton, Qt::LeftButton);
  EXPECT_EQ(panel->mediaCombo->count(), 14);

  // "Media original": the list and the file hold the rows the user had,
  // then the built-in ones.
  WhenModal<cutting::VIzoMedia>([](cutting::VIzoMedia* dlg) { QTest::mouseClick(dlg->originalButton, Qt::LeftButton); });
  QTest::mouseClick(panel->addMediaButton, Qt::LeftButton);
  EXPECT_EQ(panel->mediaCombo->count(), 27);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 27u);
  EXPECT_EQ(rows[13].name, "Vinyle coulé");
  EXPECT_EQ(rows[14].name, "Cartonette support epais");
}

TEST(CuttingPanel, SelectedObjectsBoxKeepsOnlyTheSelectedCopies) {
  Sandbox box("cut_panel_selection");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  (*std::next(d.doc->m_elements.begin()))->Select(TRUE);  // the green copy, chosen with the selection tool
  Tick(panel->selectionOnly);
  EXPECT_TRUE(panel->selectionOnly->isChecked());
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kGreen}));
  EXPECT_EQ(panel->Panel().LayerColors(), (std::vector<COLORREF>{kGreen}));
  Tick(panel->selectionOnly);
  EXPECT_FALSE(panel->selectionOnly->isChecked());
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
}

TEST(CuttingPanel, ColourClicksWithSelectedObjectsTickedKeepToTheSelectedObjects) {
  Sandbox box("cut_panel_selection_colours");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  d.ThreeColours();
  // Two white outlines besides; one of each blue and white is chosen, with the green one.
  d.doc->m_elements.push_back(PenSquare(70000, 10000, 5000, kWhite));
  d.doc->m_elements.push_back(PenSquare(70000, 30000, 5000, kWhite));
  cutting::CColorCutDialog* panel = d.OpenPanel();
  ASSERT_NE(panel, nullptr);
  int n = 0;
  for (SElem* e : d.doc->m_elements) e->Select(n++ % 2 == 1 ? TRUE : FALSE);  // green, a blue, a white
  Tick(panel->selectionOnly);
  ASSERT_TRUE(panel->selectionOnly->isChecked());
  ASSERT_EQ(d.PenColours().size(), 3u);
  const std::vector<COLORREF> layers = panel->Panel().LayerColors();
  auto swatch = [&](COLORREF c) {
    return static_cast<int>(std::find(layers.begin(), layers.end(), c) - layers.begin());
  };
  ASSERT_LT(swatch(kWhite), static_cast<int>(layers.size()));
  struct Click {
    COLORREF layer;
    Qt::KeyboardModifiers keys;
    std::vector<COLORREF> pens;  // the white outline is drawn black
  } clicks[] = {
      {kBlue, Qt::NoModifier, {kBlue}},
      {kGreen, Qt::ShiftModifier, {kBlue, kGreen}},
      {kWhite, Qt::NoModifier, {0}},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.layer);
    QTest::mouseClick(panel->swatches, Qt::LeftButton, c.keys, SwatchCentre(panel, swatch(c.layer)));
    EXPECT_EQ(d.PenColours(), c.pens);
    EXPECT_TRUE(panel->selectionOnly->isChecked());
  }
  Tick(panel->selectionOnly);
  EXPECT_EQ(d.PenColours().size(), 6u);
}

// "Toutes les couleurs" gives every layer back and unticks Selected
// objects: a colour click then takes that colour from the whole drawing.
TEST(CuttingPanel, AllColoursUnticksSelectedObjects) {
  Sandbox box("cut_panel_all_colours");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  (*std::next(d.doc->m_elements.begin(), 2))->Select(TRUE);  // one blue copy
  Tick(panel->selectionOnly);
  ASSERT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue}));
  Tick(panel->allColours);
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
  EXPECT_FALSE(panel->selectionOnly->isChecked());
  ASSERT_EQ(panel->Panel().LayerColors().size(), 3u);
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue}));
}

namespace {

// A cutter model of the family on COM1, without start or end strings of
// its own (the family's job start is what comes before each command).
void InstallFamilyCutter(const char* family, const char* port = "COM1") {
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream f(dir / "plotters.cfg", std::ios::binary);
  f << "[Cutter]\n1=Cutter\n10=40\n11=40\n16=" << family
    << "\n24=10\n25=" << port << "\n26=9600\n27=8\n29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n";
}

// What one command of the panel puts on a fresh serial line.
template <class F>
std::string OnTheLine(const std::filesystem::path& dir, F send) {
  SlowCutter line(dir);
  EXPECT_TRUE(line.ready);
  cutting::CutEnv().portDevices["COM1"] = line.cutter;
  send();
  Flush();
  return line.Settled(300);
}

// The family's job start before a command sent with the Minicut start-up
// skipped, as the engine writes it.
void FamilyStart(cutting::CColorCut& panel) {
  cutting::CutEnv().WriteProfileInt("Cut", "SkipMini", 1);
  panel.SendDirect("");
  cutting::CutEnv().WriteProfileInt("Cut", "SkipMini", 0);
}

// A drawing of three colours with a cutter of the family installed; Open()
// runs the cutting command (F10) on it and says whether the panel came up.
struct FamilyPanel {
  FamilyPanel(const char* name, const char* family, const char* port = "COM1") : box(name) {
    if (!d.Open()) return;
    InstallFamilyCutter(family, port);
    d.ThreeColours();
  }
  bool Open() {
    if (d.child == nullptr) return false;
    d.Action(cmd::kCutPanel)->trigger();
    Flush();
    panel = d.Panel();
    cutting::CutEnv().deviceTimeoutMs = 3000;
    return panel != nullptr;
  }
  Sandbox box;
  Drawing d;
  cutting::CColorCutDialog* panel = nullptr;
};

}  // namespace

TEST(CuttingPanel, JogArrowsAndPageFeedOfAFamilyCutterMoveTheHeadByTheirSteps) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  FamilyPanel f("cut_panel_jog", "REFINE");
  ASSERT_TRUE(f.Open());
  cutting::CColorCutDialog* panel = f.panel;
  const Sandbox& box = f.box;
  for (cutting::CButtonUp* b : {panel->jogPlusY, panel->jogMinusY, panel->jogPlusX, panel->jogMinusX}) {
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->toolTip().isEmpty());
  }
  EXPECT_FALSE(panel->scrollV->isVisible());
  EXPECT_TRUE(panel->pageFeed->isVisible());

  const std::string start = OnTheLine(box.dir, [&] { FamilyStart(panel->Panel()); });
  // Up takes a step at the press and another at the release.
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(panel->jogPlusY, Qt::LeftButton); }),
            start + "IN;LT;SP1;\r\nPU;PR0,200;" + start + "IN;LT;SP1;\r\nPU;PR0,200;");
  EXPECT_EQ(panel->Panel().m_jogTotalY, 400);
  EXPECT_EQ(panel->jogPlusY->m_held, 0);
  // Down takes one: its release only lets the button go.
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(panel->jogMinusY, Qt::LeftButton); }),
            start + "IN;LT;SP1;\r\nPU;PR0,-200;");
  EXPECT_EQ(panel->Panel().m_jogTotalY, 200);
  EXPECT_EQ(panel->jogMinusY->m_held, 0);
  // Below the start the head does not go.
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(panel->jogMinusX, Qt::LeftButton); }), "");
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(panel->pageFeed, Qt::LeftButton); }),
            start + "IN;PU14224,0;PU;PG;");
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "SkipMini", -1), 0);
  cutting::CutEnv().portDevices.clear();
}

TEST(CuttingPanel, MinicutScrollBarsMoveTheMediaBackAndForward) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  FamilyPanel f("cut_panel_scroll", "MINICUT");
  ASSERT_TRUE(f.Open());
  cutting::CColorCutDialog* panel = f.panel;
  const Sandbox& box = f.box;
  EXPECT_TRUE(panel->scrollV->isVisible());
  EXPECT_TRUE(panel->scrollH->isVisible());
  EXPECT_FALSE(panel->jogPlusY->isVisible());

  const std::string start = OnTheLine(box.dir, [&] { FamilyStart(panel->Panel()); });
  const std::string step = ";:H A L0 ECN U V10 U";
  QScrollBar* v = panel->scrollV;
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->width() / 2, 3)); }),
            start + step + "500,0 U F @ ");
  EXPECT_EQ(OnTheLine(box.dir,
                      [&] { QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(v->width() / 2, v->height() - 3)); }),
            start + step + "-500,0 U F @ ");
  QScrollBar* h = panel->scrollH;
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(3, h->height() / 2)); }),
            start + step + "0,500 U F @ ");
  cutting::CutEnv().portDevices.clear();
}

namespace {

// The Graphtec USB connection, standing in for the vendor library: the
// write pipe goes to the serial line given (a pseudo-terminal) or is
// recorded.
class UsbDouble : public cutting::UsbBackend {
 public:
  struct Pipe : cutting::OutputDevice {
    explicit Pipe(UsbDouble* owner) : owner_(owner) {
      if (!owner->line.empty()) {
        std::string error;
        device_ = cutting::OpenCharacterDevice(owner->line, 2000, &error);
      }
    }
    bool Write(const void* data, size_t size, std::string* error) override {
      owner_->writes.emplace_back(static_cast<const char*>(data), size);
      return device_ ? device_->Write(data, size, error) : true;
    }
    bool Read(void* buffer, size_t max, size_t* got, std::string*) override {
      *got = std::min(max, owner_->reply.size());
      std::copy(owner_->reply.begin(), owner_->reply.begin() + static_cast<long>(*got), static_cast<char*>(buffer));
      return *got > 0;
    }
    std::string Describe() const override { return "Graphtec USB double"; }
    UsbDouble* owner_;
    std::unique_ptr<cutting::OutputDevice> device_;
  };
  bool GraphtecLibraryPresent(const std::string&) override { return true; }
  std::unique_ptr<cutting::OutputDevice> GraphtecOpenUsb(const std::string&, int, int b, int) override {
    if (b == 1 && reply.empty()) return nullptr;
    return std::make_unique<Pipe>(this);
  }
  std::string line;
  std::string reply;  // what the read pipe answers
  std::vector<std::string> writes;
};

}  // namespace

TEST(CuttingPanel, GraphtecArrowsSlidersAndLandscapeTalkToTheUsbCutter) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  FamilyPanel f("cut_panel_graphtec", "GLGRAPHTEC", "USB");
  auto owned = std::make_unique<UsbDouble>();
  UsbDouble* usb = owned.get();
  cutting::SetUsbBackend(std::move(owned));
  ASSERT_TRUE(f.Open());
  cutting::CColorCutDialog* panel = f.panel;
  const Sandbox& box = f.box;
  EXPECT_TRUE(panel->landscape->isVisible());
  EXPECT_FALSE(panel->pageFeed->isVisible());

  // The head moves from the press of the arrow until its release.
  {
    SlowCutter line(box.dir);
    ASSERT_TRUE(line.ready);
    usb->line = line.cutter;
    QTest::mousePress(panel->jogPlusY, Qt::LeftButton);
    Flush();
    EXPECT_EQ(panel->jogPlusY->m_held, 1);
    EXPECT_TRUE(panel->Panel().UsbOpen());
    QTest::mouseRelease(panel->jogPlusY, Qt::LeftButton);
    Flush();
    EXPECT_EQ(panel->jogPlusY->m_held, 0);
    EXPECT_FALSE(panel->Panel().UsbOpen());
    EXPECT_EQ(line.Settled(300), std::string("\x1B\0\x08\x1B\0\0", 6));
    usb->line.clear();
  }

  // The sliders let go: pressure and speed, kept in the chosen media row.
  const std::string etx(1, '\x03');
  panel->mediaCombo->setCurrentIndex(1);
  emit panel->mediaCombo->activated(1);
  usb->writes.clear();
  panel->pressureSlider->setValue(12);
  QTest::mouseClick(panel->pressureSlider, Qt::LeftButton, {}, panel->pressureSlider->rect().center());
  Flush();
  const int pressure = panel->pressureSlider->value();
  panel->speedSlider->setValue(3);
  QTest::mouseClick(panel->speedSlider, Qt::LeftButton, {}, panel->speedSlider->rect().center());
  Flush();
  const int speed = panel->speedSlider->value();
  EXPECT_EQ(usb->writes, (std::vector<std::string>{"FX" + std::to_string(pressure) + ",0" + etx,
                                                   "!" + std::to_string(speed) + etx + etx}));
  EXPECT_EQ(panel->Panel().MediaSets()[1].pressure, pressure);
  EXPECT_EQ(panel->Panel().MediaSets()[1].speed, speed);

  // "Paysage": the orientation command; portrait again sets 12 inches. The
  // picture beside the media shows how the media lies.
  usb->writes.clear();
  EXPECT_EQ(panel->cutterPicture->property("picture").toString(), "sheet-portrait");
  Tick(panel->landscape);
  EXPECT_EQ(panel->cutterPicture->property("picture").toString(), "sheet-landscape");
  EXPECT_FALSE(panel->cutterPicture->pixmap().isNull());
  Tick(panel->landscape);
  EXPECT_EQ(panel->cutterPicture->property("picture").toString(), "sheet-portrait");
  EXPECT_EQ(usb->writes, (std::vector<std::string>{"FN0" + etx + etx, "FN1" + etx + etx}));
  EXPECT_DOUBLE_EQ(panel->materialWidth->value(), 12.0);

  // A cut starts with pressure and speed.
  usb->writes.clear();
  Tick(panel->toFile);
  panel->Panel().WindowHooks().askCutFile = [&] { return (box.dir / "job.cut").string(); };
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  ASSERT_EQ(usb->writes.size(), 2u);
  EXPECT_EQ(usb->writes[0], "FX" + std::to_string(pressure) + ",0" + etx);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  cutting::SetUsbBackend(nullptr);
}

namespace {

EPath* DepthSquare(int x, double depth, int passes) {
  EPath* p = PenSquare(x, 10000, 10000, kBlue);
  p->SetEngraveDepth({depth, passes});
  return p;
}

}  // namespace

TEST(CuttingPanel, RouterControlsListTheDepthClassesAndApplyTheBitSize) {
  Sandbox box("cut_panel_router");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallFamilyCutter("GRAVURE");
  d.doc->m_elements.push_back(DepthSquare(10000, 0.5, 1));
  d.doc->m_elements.push_back(DepthSquare(30000, 0.5, 2));
  d.doc->m_elements.push_back(DepthSquare(50000, 0.25, 1));
  cutting::CColorCutDialog* panel = d.OpenPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->routerBox->isVisible());
  EXPECT_EQ(panel->zStepLabel->text(), "# steps:");
  EXPECT_DOUBLE_EQ(panel->zStep->value(), 1.0);
  EXPECT_FALSE(panel->depthList->isVisible());

  // "Use depth object": the classes, and one chosen.
  QTest::mouseClick(panel->useDepth, Qt::LeftButton, {}, QPoint(7, panel->useDepth->height() / 2));
  ASSERT_TRUE(panel->useDepth->isChecked());
  EXPECT_TRUE(panel->depthList->isVisible());
  EXPECT_FALSE(panel->zStep->isEnabled());
  ASSERT_EQ(panel->depthList->count(), 3);
  EXPECT_EQ(panel->depthList->item(0)->text(), "0,50x1");
  EXPECT_EQ(panel->depthList->item(1)->text(), "0,50x2");
  EXPECT_EQ(panel->depthList->item(2)->text(), "0,25x1");
  const QRect line = panel->depthList->visualItemRect(panel->depthList->item(2));
  QTest::mouseClick(panel->depthList->viewport(), Qt::LeftButton, {}, line.center());
  ASSERT_EQ(d.PenColours().size(), 1u);
  EXPECT_DOUBLE_EQ(d.doc->m_elements.front()->GetEngraveDepth().depth, 0.25);
  QTest::mouseClick(panel->useDepth, Qt::LeftButton, {}, QPoint(7, panel->useDepth->height() / 2));
  EXPECT_EQ(d.PenColours().size(), 3u);

  // Z down and up reach the engine's router values.
  const QString point = panel->zDown->locale().decimalPoint();
  auto type = [](QDoubleSpinBox* box, const QString& text) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  };
  type(panel->zDown, "0" + point + "125");
  type(panel->zUp, "0" + point + "25");
  EXPECT_DOUBLE_EQ(cutting::CutEnv().routerDepth, 0.125);
  EXPECT_DOUBLE_EQ(cutting::CutEnv().routerLift, 0.25);

  // A bit of 0.8 inch is applied as 0.5 once typed: the copies widen by
  // the radius on every side.
  type(panel->bitSize, "0" + point + "8");
  (void)QTest::qWaitFor([&] { return !panel->bitTimer->isActive(); }, 10000);
  EXPECT_FALSE(panel->bitTimer->isActive());
  EXPECT_DOUBLE_EQ(panel->bitSize->value(), 0.5);
  for (SElem* e : d.doc->m_elements) {
    CRect r;
    e->GetBounds(&r, FALSE);
    r.NormalizeRect();
    EXPECT_NEAR(r.Width(), 15000, 2);
  }
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(d.doc->m_elements.size(), 3u);
}

// The depth classes in the language's decimals ("0,50x1" in a French panel,
// where the point showed), and a class chosen in the list still gathers the
// elements of its depth, whichever passes they take.
TEST(CuttingPanel, DepthClassesShowTheLanguagesDecimalsAndAreChosenAlike) {
  struct Case {
    const char* language;
    const char* lines[3];
  };
  for (const Case& c : {Case{"fr", {"0,50x1", "0,50x2", "0,25x1"}}, Case{"en", {"0.50x1", "0.50x2", "0.25x1"}}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    Sandbox box("cut_panel_depth_language");
    Drawing d;
    ASSERT_TRUE(d.Open());
    InstallFamilyCutter("GRAVURE");
    d.doc->m_elements.push_back(DepthSquare(10000, 0.5, 1));
    d.doc->m_elements.push_back(DepthSquare(30000, 0.5, 2));
    d.doc->m_elements.push_back(DepthSquare(50000, 0.25, 1));
    cutting::CColorCutDialog* panel = d.OpenPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->useDepth, Qt::LeftButton, {}, QPoint(7, panel->useDepth->height() / 2));
    ASSERT_TRUE(panel->useDepth->isChecked());
    ASSERT_EQ(panel->depthList->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->depthList->item(i)->text().toStdString(), c.lines[i]) << i;
    QTest::mouseClick(panel->depthList->viewport(), Qt::LeftButton, {},
                      panel->depthList->visualItemRect(panel->depthList->item(1)).center());
    ASSERT_EQ(d.PenColours().size(), 2u);
    for (SElem* e : d.doc->m_elements) EXPECT_DOUBLE_EQ(e->GetEngraveDepth().depth, 0.5);
    QTest::mouseClick(panel->depthList->viewport(), Qt::LeftButton, {},
                      panel->depthList->visualItemRect(panel->depthList->item(2)).center());
    ASSERT_EQ(d.PenColours().size(), 1u);
    EXPECT_DOUBLE_EQ(d.doc->m_elements.front()->GetEngraveDepth().depth, 0.25);
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// The bit size's preview on a ring (an outline and the hole in it): the
// outer edge widens and the hole narrows by the bit's radius, so that the
// bit runs beside the drawn line on both; closing the panel leaves the
// drawing as it was, and it saves to the same bytes.
TEST(CuttingPanel, TheBitSizePreviewWidensOuterEdgesAndNarrowsHoles) {
  Sandbox box("cut_panel_bit_ring");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallFamilyCutter("GRAVURE");
  d.doc->m_elements.push_back(DepthSquare(10000, 0.5, 1));
  EPath* hole = PenSquare(12000, 12000, 6000, kBlue);
  d.doc->m_elements.push_back(hole);
  auto readAll = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto before = d.doc->StoreToBytes();
  const std::filesystem::path first = box.dir / "ring_before.ovn";
  ASSERT_TRUE(d.doc->SaveCopyTo(CString(first.string())));

  cutting::CColorCutDialog* panel = d.OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->routerBox->isVisible());
  const QString point = panel->bitSize->locale().decimalPoint();
  QTest::keyClick(panel->bitSize, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(panel->bitSize, "0" + point + "2");
  (void)QTest::qWaitFor([&] { return !panel->bitTimer->isActive(); }, 10000);
  EXPECT_FALSE(panel->bitTimer->isActive());
  std::vector<int> widths;
  for (SElem* e : d.doc->m_elements) {
    EXPECT_FALSE(e->m_erased);
    CRect r;
    e->GetBounds(&r, FALSE);
    r.NormalizeRect();
    widths.push_back(r.Width());
  }
  std::sort(widths.begin(), widths.end());
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_NEAR(widths[0], 6000 - 2 * 1000, 2);   // the hole, 0.1 inch in
  EXPECT_NEAR(widths[1], 10000 + 2 * 1000, 2);  // the outline, 0.1 inch out

  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  const std::filesystem::path second = box.dir / "ring_after.ovn";
  ASSERT_TRUE(d.doc->SaveCopyTo(CString(second.string())));
  EXPECT_FALSE(readAll(first).empty());
  EXPECT_EQ(readAll(second), readAll(first));
}

// On an engraver each path is cut once a pass. With "Use depth object"
// ticked a path keeps its own passes; unticked, the panel's pass count
// (one here) replaces them.
TEST(CuttingPanel, AnEngraverCutsEachPathOnceAPassOfItsOwnOrOfThePanel) {
  struct Case {
    bool useDepth;
    int onePass, threePasses;  // strokes cut round each square
  };
  for (const Case c : {Case{true, 1, 3}, Case{false, 1, 1}}) {
    SCOPED_TRACE(c.useDepth ? "use depth object" : "the panel's passes");
    Sandbox box("cut_panel_engraver_passes");
    Drawing d;
    ASSERT_TRUE(d.Open());
    {
      // An engraver sending absolute coordinates.
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[Cutter]\n1=Cutter\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=COM1\n26=9600\n27=8\n29=1\n30=NONE\n"
           "40=PU%x,%y;\n41=PD%x,%y;\n";
    }
    d.doc->m_elements.push_back(DepthSquare(10000, 0.5, 1));
    d.doc->m_elements.push_back(DepthSquare(30000, 0.5, 3));
    cutting::CColorCutDialog* panel = d.OpenPanel();
    ASSERT_NE(panel, nullptr);
    if (c.useDepth) Tick(panel->useDepth);
    ASSERT_EQ(panel->useDepth->isChecked(), c.useDepth);
    Tick(panel->toFile);
    const auto path = box.dir / "passes.cut";
    panel->Panel().WindowHooks().askCutFile = [path] { return path.string(); };
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
    // Strokes by the square they start on: 40 steps a millimetre.
    int strokes[2] = {0, 0};
    std::istringstream in(ReadAll(path));
    std::string command;
    int startX = -1;
    bool drawn = false;
    while (std::getline(in, command, ';')) {
      if (command.rfind("PU", 0) == 0 && command.size() > 2) {
        startX = std::stoi(command.substr(2));
        drawn = false;
      } else if (command.rfind("PD", 0) == 0 && !drawn) {
        drawn = true;
        if (startX >= 1000 && startX <= 2040) ++strokes[0];
        if (startX >= 3040 && startX <= 4070) ++strokes[1];
      }
    }
    EXPECT_EQ(strokes[0], c.onePass);
    EXPECT_EQ(strokes[1], c.threePasses);
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// On a router each path goes down to its own depth ("Use depth object"
// ticked) or to the panel's; a path with no depth of its own goes down to the
// panel's depth, wherever it comes in the job, never to the depth the path
// before it left on the machine.
TEST(CuttingPanel, APathWithNoDepthOfItsOwnGoesDownToThePanelsDepth) {
  constexpr double kOwn = 0.5, kPanel = 0.2;
  struct Case {
    bool useDepth;
    bool plainFirst;     // the square with no depth comes first in the job
    double deep, plain;  // the depth each square goes down to, in inches
  };
  for (const Case c : {Case{true, false, kOwn, kPanel}, Case{true, true, kOwn, kPanel},
                       Case{false, false, kPanel, kPanel}}) {
    SCOPED_TRACE(std::string(c.useDepth ? "use depth object" : "the panel's depth") +
                 (c.plainFirst ? ", the plain square first" : ", the deep square first"));
    Sandbox box("cut_panel_router_plain_depth");
    Drawing d;
    ASSERT_TRUE(d.Open());
    {
      // A router that takes its depth as "ZU…;ZD-…;" in 1016 steps an inch.
      const auto dir = Folders().program / "cutting";
      std::filesystem::create_directories(dir);
      std::ofstream f(dir / "plotters.cfg", std::ios::binary);
      f << "[APD ROUTER]\n1=APD ROUTER\n5=YES\n10=40\n11=40\n16=GRAVURE\n24=10\n25=COM1\n26=9600\n27=8\n29=1\n"
           "30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n";
    }
    SElem* deep = DepthSquare(10000, kOwn, 1);
    SElem* plain = DepthSquare(30000, 0.0, 1);
    d.doc->m_elements.push_back(c.plainFirst ? plain : deep);
    d.doc->m_elements.push_back(c.plainFirst ? deep : plain);
    cutting::CColorCutDialog* panel = d.OpenPanel();
    ASSERT_NE(panel, nullptr);
    if (c.useDepth) Tick(panel->useDepth);
    ASSERT_EQ(panel->useDepth->isChecked(), c.useDepth);
    panel->zDown->setValue(kPanel);
    Tick(panel->toFile);
    const auto path = box.dir / "depths.cut";
    panel->Panel().WindowHooks().askCutFile = [path] { return path.string(); };
    cutting::CutEnv().unitMode = 1;  // depths in inches
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    ASSERT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
    // The depth each square's stroke was plunged to, by where it starts.
    int plunged[2] = {-1, -1};
    int depth = -1, startX = -1;
    bool drawn = false;
    std::istringstream in(ReadAll(path));
    std::string command;
    while (std::getline(in, command, ';')) {
      if (command.rfind("ZD", 0) == 0) {
        depth = std::abs(std::stoi(command.substr(2)));
      } else if (command.rfind("PU", 0) == 0 && command.size() > 2) {
        startX = std::stoi(command.substr(2));
        drawn = false;
      } else if (command.rfind("PD", 0) == 0 && !drawn) {
        drawn = true;
        if (startX >= 1000 && startX <= 2040) plunged[0] = depth;
        if (startX >= 3040 && startX <= 4070) plunged[1] = depth;
      }
    }
    EXPECT_EQ(plunged[0], static_cast<int>(c.deep * 1016)) << "the square of its own depth";
    EXPECT_EQ(plunged[1], static_cast<int>(c.plain * 1016)) << "the square with no depth";
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

TEST(CuttingPanel, JaguarRegistrationSendsTheOriginAndKeepsTheMicroAdjustment) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  FamilyPanel f("cut_panel_aas", "JAGUARIII");
  ASSERT_TRUE(f.Open());
  cutting::CColorCutDialog* panel = f.panel;
  const Sandbox& box = f.box;
  EXPECT_TRUE(panel->aasButton->isVisible());
  const std::string start = OnTheLine(box.dir, [&] { FamilyStart(panel->Panel()); });

  bool previewed = false;
  WhenModal<cutting::CCropMark>([&](cutting::CCropMark* dlg) {
    EXPECT_EQ(dlg->m_microX->value(), 0);
    dlg->m_microX->setValue(40);
    dlg->m_microY->setValue(20);
    // One pixel per 20 units: the cross two pixels right and one up.
    const QPoint c = dlg->CircleCentre();
    EXPECT_EQ(dlg->CrossCentre(), c + QPoint(2, -1));
    const QImage img = dlg->preview->grab().toImage();
    EXPECT_EQ(img.pixelColor(c.x() + 2, c.y() - 15), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(c.x(), c.y() - 15), QColor(Qt::white));
    previewed = true;
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  // No marks in the drawing: the origin is 0, 0.
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(panel->aasButton, Qt::LeftButton); }),
            start + "\x1B.D1;0;0:");
  EXPECT_TRUE(previewed);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "MicroX", 0), 40);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "MicroY", 0), 20);

  // Cancel sends nothing and keeps the values.
  WhenModal<cutting::CCropMark>([](cutting::CCropMark* dlg) {
    EXPECT_EQ(dlg->m_microX->value(), 40);
    dlg->m_microX->setValue(100);
    dlg->reject();
  });
  EXPECT_EQ(OnTheLine(box.dir, [&] { QTest::mouseClick(panel->aasButton, Qt::LeftButton); }), "");
  EXPECT_EQ(panel->Panel().m_microX, 40);
  cutting::CutEnv().portDevices.clear();
}

// The program's start puts the USB device list into the program folder, where
// a Graphtec cutter on USB is looked for: opening its panel then fails only
// for want of the cutter itself, not of the list.
TEST(CuttingPanel, TheProgramsStartInstallsTheUsbDeviceListAGraphtecCutterIsFoundWith) {
  FamilyPanel f("cut_panel_usb_list", "GLGRAPHTEC", "USB");
  const auto list = Folders().program / "cutting" / "usb_devices.cfg";
  const auto shipped = ProgramDataDir() / "cutting" / "usb_devices.cfg";
  ASSERT_TRUE(std::filesystem::exists(list));
  EXPECT_EQ(ReadAll(list), ReadAll(shipped));
  const auto graphtec = cutting::UsbIdsFor(Folders().program.string(), "GRAPHTEC");
  EXPECT_FALSE(graphtec.empty());
  EXPECT_EQ(graphtec.size(), cutting::UsbIdsFor(ProgramDataDir().string(), "GRAPHTEC").size());

  // The program's own USB layer (no cutter plugged in here).
  cutting::SetUsbBackend(nullptr);
  const std::string notFound = "USB Error GITKUSBP.DLL not found . Please copy this file to the Pavrino Directory";
  {
    ScopedMessageRecorder messages;
    ASSERT_TRUE(f.Open());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(std::string(messages.Last().text.GetString()), "USB Error Please check your plotter connection  ");
    QTest::mouseClick(f.panel->backButton, Qt::LeftButton);
    Flush();
  }
  // Without the list the cutter's road is not known at all.
  std::filesystem::remove(list);
  ScopedMessageRecorder messages;
  ASSERT_TRUE(f.Open());
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(std::string(messages.Last().text.GetString()), notFound);
  QTest::mouseClick(f.panel->backButton, Qt::LeftButton);
  Flush();
}

TEST(CuttingPanel, GraphtecMarkReadingWarnsWhenTheCutterCouldNotReadThem) {
  FamilyPanel f("cut_panel_marks", "GLGRAPHTEC", "USB");
  auto owned = std::make_unique<UsbDouble>();
  UsbDouble* usb = owned.get();
  cutting::SetUsbBackend(std::move(owned));
  cutting::CutEnv().unitMode = 1;
  ASSERT_TRUE(f.Open());
  cutting::CColorCutDialog* panel = f.panel;
  cutting::CutEnv().unitMode = 1;
  EXPECT_TRUE(panel->markWidth->isVisible());
  EXPECT_FALSE(panel->aasButton->isVisible());
  panel->markWidth->setValue(7);
  panel->markHeight->setValue(5);
  const std::string etx(1, '\x03');

  usb->writes.clear();
  usb->reply = "0";
  QTest::mouseClick(panel->readMarks, Qt::LeftButton);
  EXPECT_EQ(usb->writes, (std::vector<std::string>{"TB99" + etx + "TB55,1" + etx + "TB23,3556,2540" + etx, "V"}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  bool warned = false;
  WhenModal<cutting::CRaftWarning>([&](cutting::CRaftWarning* dlg) {
    warned = true;
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  usb->reply = "5";
  QTest::mouseClick(panel->readMarks, Qt::LeftButton);
  EXPECT_TRUE(warned);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  cutting::SetUsbBackend(nullptr);
}

// Three printed 3 mm squares at the drawing's edges and no marks: a Graphtec
// panel shows their distances as the marks' width and height.
TEST(CuttingPanel, PrintedSquaresGiveTheGraphtecPanelItsMarkDistances) {
  FamilyPanel f("cut_panel_squares", "GLGRAPHTEC", "USB");
  cutting::SetUsbBackend(std::make_unique<UsbDouble>());
  for (const CPoint& at : {CPoint(0, 0), CPoint(0, 40000), CPoint(70000, 0)})
    f.d.doc->m_elements.push_back(PenSquare(at.x, at.y, 1181, kBlue));
  cutting::CutEnv().unitMode = 1;  // inches
  ASSERT_TRUE(f.Open());
  EXPECT_NEAR(f.panel->markWidth->value(), 7.1181, 0.006);
  EXPECT_NEAR(f.panel->markHeight->value(), 4.1181, 0.006);
  QTest::mouseClick(f.panel->backButton, Qt::LeftButton);
  Flush();
  cutting::SetUsbBackend(nullptr);
}

TEST(Engraving, InsideFillFromThePathMenuAddsContoursAndHatchOfTheDialogsSettings) {
  Sandbox box("engrave_inside");
  Drawing d;
  ASSERT_TRUE(d.Open());
  d.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, kRed));
  d.doc->m_elements.front()->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  QAction* inside = FindMenuAction(d.app.MainFrame()->menuBar(), 33116);
  ASSERT_NE(inside, nullptr);
  EXPECT_TRUE(inside->isEnabled());
  EXPECT_NE(FindMenuAction(d.app.MainFrame()->menuBar(), 33117), nullptr);

  // The close box keeps the settings but makes nothing.
  const double firstTool = d.view->View().ToDisplayUnit(1000);
  WhenModal<cutting::Engraver>([firstTool](cutting::Engraver* dlg) {
    EXPECT_NEAR(dlg->toolSize->value(), firstTool, 0.0005);
    EXPECT_EQ(dlg->styleCombo->currentText(), "None");
    EXPECT_EQ(dlg->passes->value(), 1);
    dlg->toolSize->setValue(0.05);
    dlg->overlapValue->setValue(0.01);
    EXPECT_EQ(dlg->overlapPercent->value(), 20);
    dlg->depth->setValue(0.5);
    dlg->styleCombo->setCurrentIndex(2);  // Line
    dlg->close();
  });
  inside->trigger();
  Flush();
  EXPECT_EQ(d.doc->m_elements.size(), 1u);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Engraving", "ToolSize", 0), 50);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Engraving", "FillStyle", 0), 2);

  // OK: the remembered values come back, and the fill is made.
  const std::string unit = std::to_string(pavrino::app::CChildFrame::DisplayUnit());
  WhenModal<cutting::Engraver>([](cutting::Engraver* dlg) {
    EXPECT_DOUBLE_EQ(dlg->toolSize->value(), 0.05);
    EXPECT_DOUBLE_EQ(dlg->depth->value(), 0.5);
    EXPECT_EQ(dlg->styleCombo->currentIndex(), 2);
    EXPECT_EQ(dlg->overlapPercent->value(), 20);
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  inside->trigger();
  Flush();
  int contours = 0, lines = 0;
  for (SElem* e : d.doc->m_elements) {
    if (e == d.doc->m_elements.front()) continue;
    auto* p = static_cast<EPath*>(e);
    EXPECT_DOUBLE_EQ(p->GetEngraveDepth().depth, 0.5) << unit;
    (p->m_points.size() == 2 ? lines : contours) += 1;
  }
  EXPECT_GE(contours, 1);
  EXPECT_GT(lines, 3);
  EXPECT_EQ(d.doc->m_undoLabels.back(), 2631u);
  // What is made is drawn.
  const QImage img = d.view->BackBuffer();
  const CPoint centre = d.view->View().DocToDev(15000, 15000);
  int ink = 0;
  for (int y = centre.y - 30; y <= centre.y + 30; ++y)
    if (img.pixelColor(centre.x, y) != img.pixelColor(0, 0)) ++ink;
  EXPECT_GT(ink, 1) << "no hatch on screen";
}

// A new user's first engraving fill: the window offers a tool of a tenth of
// an inch in the display unit. A size of nothing typed in is refused with
// the range message of the program's language; the window stays open, and
// Cancel then leaves the drawing, its Undo history and the kept settings as
// they were. OK on the size offered makes the contour a tool inside the
// square: drawn, one Undo step, kept through a save, and cut to a file.
TEST(Engraving, AFirstFillOffersAToolOfATenthOfAnInchAndRefusesASizeOfNothing) {
  struct Case {
    const char* language;
    int unit;  // display unit: 1 inch, 5 mm
    double offered;
    std::vector<std::string> bounds;
  };
  const Case cases[] = {{"fr", 5, 2.54, {"0,026", "1000"}}, {"en", 1, 0.1, {"0.001", "1000"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    Sandbox box("engrave_first");
    Drawing d;
    ASSERT_TRUE(d.Open());
    InstallHpglCutter();
    g_displayUnit = c.unit;
    d.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, kRed));
    SElem* square = d.doc->m_elements.front();
    square->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    d.view->RedrawAll();
    d.app.MainFrame()->Commands().UpdateAll();
    QAction* inside = FindMenuAction(d.app.MainFrame()->menuBar(), 33116);
    ASSERT_NE(inside, nullptr);
    ASSERT_TRUE(inside->isEnabled());
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    const auto labels = d.doc->m_undoLabels;
    ScopedMessageRecorder messages;

    // 0 typed over the size offered, then OK: refused; Cancel.
    bool stayed = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      EXPECT_NEAR(dlg->toolSize->value(), c.offered, 1e-9);
      dlg->toolSize->setFocus();
      dlg->toolSize->selectAll();
      QTest::keyClicks(dlg->toolSize, "0");
      EXPECT_DOUBLE_EQ(dlg->toolSize->value(), 0.0);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
      stayed = dlg->isVisible() && dlg->result() != QDialog::Accepted;
      dlg->reject();
    });
    inside->trigger();
    Flush();
    EXPECT_TRUE(stayed) << "the window closed on a tool of nothing";
    std::string range = LoadStringId(90010).ToUtf8();
    for (const std::string& bound : c.bounds) range.replace(range.find("%s"), 2, bound);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), range);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    EXPECT_EQ(d.doc->m_undoStep, steps) << "an Undo step for nothing";
    EXPECT_EQ(d.doc->m_undoLabels, labels);
    EXPECT_FALSE(d.child->Document().IsModified());
    EXPECT_EQ(cutting::CutEnv().ProfileInt("Engraving", "ToolSize", -1), -1) << "a refused size was kept";

    // OK on the size offered.
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      EXPECT_NEAR(dlg->toolSize->value(), c.offered, 1e-9);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    inside->trigger();
    Flush();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(d.doc->m_undoStep, steps + 1);
    std::vector<SElem*> made;
    for (SElem* e : d.doc->m_elements)
      if (e != square && !e->m_erased) made.push_back(e);
    ASSERT_EQ(made.size(), 1u) << "the contour";
    CRect r;
    made.front()->GetBounds(&r, FALSE);
    r.NormalizeRect();
    EXPECT_NEAR(r.left, 11000, 5);
    EXPECT_NEAR(r.right, 19000, 5);
    EXPECT_NEAR(r.top, 11000, 5);
    EXPECT_NEAR(r.bottom, 19000, 5);
    const QImage img = d.view->BackBuffer();
    const CPoint on = d.view->View().DocToDev(15000, 19000);
    int ink = 0;
    for (int y = on.y - 2; y <= on.y + 2; ++y)
      if (img.pixelColor(on.x, y) != img.pixelColor(0, 0)) ++ink;
    EXPECT_GT(ink, 0) << "the contour is not drawn";

    // Saved and opened again, then everything cut to a file: the engine's
    // stream of the square and its contour.
    const auto engraved = d.doc->StoreToBytes();
    d.SaveAndReopen(box.dir / "first_fill.ovn");
    EXPECT_EQ(d.doc->StoreToBytes(), engraved);
    std::vector<EPath*> paths;
    for (SElem* e : d.doc->m_elements)
      if (!e->m_erased) paths.push_back(static_cast<EPath*>(e->Clone()));
    ASSERT_EQ(paths.size(), 2u);
    cutting::CColorCutDialog* panel = d.OpenPanel();
    ASSERT_NE(panel, nullptr);
    Tick(panel->toFile);
    ASSERT_TRUE(panel->toFile->isChecked());
    const auto file = box.dir / "first_fill.cut";
    WhenModal<QFileDialog>([file](QFileDialog* dlg) { AnswerFileDialog(dlg, file); });
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
    const std::string sent = ReadAll(file);
    EXPECT_EQ(sent, EngineStream(panel->Panel(), box.dir / "engine.cut", panel->knifeOffset->value(), paths));
    EXPECT_NE(sent, EngineStream(panel->Panel(), box.dir / "square.cut", panel->knifeOffset->value(),
                                 {PenSquare(10000, 10000, 10000, kRed)}))
        << "the contour is not sent";
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
  SetStringLanguage("fr");
}

// Outside, the contour lies half the tool away; inside, a whole tool away,
// less the overlap's share when "Chevauchement" is ticked. One Undo takes
// the fill back.
TEST(Engraving, TheToolSizeSetsTheContourDistanceOnEachSide) {
  struct Case {
    CommandId command;
    int tool;     // document units
    int overlap;  // percent, 0: not ticked
    int inset;    // distance of the contour from the square, inward
  };
  const Case cases[] = {{33117, 1000, 0, -500}, {33117, 2000, 25, -1000}, {33116, 1000, 0, 1000},
                        {33116, 1000, 25, 750}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " tool " + std::to_string(c.tool) + " overlap " +
                 std::to_string(c.overlap));
    Sandbox box("engrave_sides");
    Drawing d;
    ASSERT_TRUE(d.Open());
    d.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, kRed));
    SElem* square = d.doc->m_elements.front();
    square->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    d.app.MainFrame()->Commands().UpdateAll();
    const auto before = d.doc->StoreToBytes();
    QAction* action = FindMenuAction(d.app.MainFrame()->menuBar(), c.command);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    const double tool = d.view->View().ToDisplayUnit(c.tool);
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      dlg->toolSize->setValue(tool);
      dlg->styleCombo->setCurrentIndex(0);  // None: the contours alone
      dlg->useOriginalPath->setChecked(false);
      dlg->useCleanFlange->setChecked(false);
      dlg->useFillOverlap->setChecked(c.overlap != 0);
      dlg->overlapPercent->setValue(c.overlap);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    action->trigger();
    Flush();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stays";
    std::vector<SElem*> made;
    for (SElem* e : d.doc->m_elements)
      if (e != square && !e->m_erased) made.push_back(e);
    ASSERT_EQ(made.size(), 1u) << "one contour";
    CRect r;
    made.front()->GetBounds(&r, FALSE);
    r.NormalizeRect();
    EXPECT_NEAR(r.left, 10000 + c.inset, 5);
    EXPECT_NEAR(r.top, 10000 + c.inset, 5);
    EXPECT_NEAR(r.right, 20000 - c.inset, 5);
    EXPECT_NEAR(r.bottom, 20000 - c.inset, 5);
    // The contour is on screen, where it lies.
    const QImage img = d.view->BackBuffer();
    const CPoint on = d.view->View().DocToDev(15000, 20000 - c.inset);
    int ink = 0;
    for (int y = on.y - 2; y <= on.y + 2; ++y)
      if (img.pixelColor(on.x, y) != img.pixelColor(0, 0)) ++ink;
    EXPECT_GT(ink, 0) << "the contour is not drawn";
    d.app.MainFrame()->Commands().UpdateAll();
    CommandEntry(d.app.MainFrame(), cmd::kEditUndo)->trigger();
    Flush();
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

// The engraving fill's "Style" list, opened from the Path menu, offers the
// four styles in the order of their numbers, read from the string tables
// of the program's language.
TEST(Engraving, TheFillStylesAreListedFromTheProgramsStringTables) {
  struct Case {
    const char* language;
    std::vector<std::string> styles;
  };
  const Case cases[] = {{"fr", {"None", "S-Sweep ", "Line", "Island"}},
                        {"en", {"None", "S-Sweep ", "Line", "Island"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    Sandbox box("engrave_styles");
    Drawing d;
    ASSERT_TRUE(d.Open());
    d.doc->m_elements.push_back(PenSquare(10000, 10000, 10000, kRed));
    d.doc->m_elements.front()->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    d.app.MainFrame()->Commands().UpdateAll();
    QAction* action = FindMenuAction(d.app.MainFrame()->menuBar(), 33117);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled());
    std::vector<std::string> listed;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      for (int i = 0; i < dlg->styleCombo->count(); ++i) {
        listed.push_back(dlg->styleCombo->itemText(i).toStdString());
        EXPECT_EQ(listed.back(), LoadStringIdIn(3084001 + static_cast<UINT>(i), c.language).ToUtf8());
      }
      dlg->reject();
    });
    action->trigger();
    Flush();
    EXPECT_EQ(listed, c.styles);
  }
  SetStringLanguage("fr");
}

TEST(Engraving, AnIslandFillOfATextLetterRingsItsStrokeAndLeavesItsCounterEmpty) {
  Sandbox box("engrave_text");
  Drawing d;
  ASSERT_TRUE(d.Open());
  auto* text = new ETextLine();
  const LOGFONTA lf = TextSettings().trueTypeFont;
  text->InitText("O", 2.0, 10000, 40000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
  text->Select(TRUE);
  d.doc->AddElement(text, true);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  QAction* inside = FindMenuAction(d.app.MainFrame()->menuBar(), 33116);
  ASSERT_NE(inside, nullptr);
  d.view->RedrawAll();
  Flush();
  const QImage before = d.view->BackBuffer();
  const double tool = d.view->View().ToDisplayUnit(120);
  WhenModal<cutting::Engraver>([tool](cutting::Engraver* dlg) {
    dlg->toolSize->setValue(tool);
    dlg->depth->setValue(0.3);
    dlg->styleCombo->setCurrentIndex(3);  // Island
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  inside->trigger();
  Flush();

  // The letter became its outline paths; the engraving follows them.
  std::vector<EPath*> glyphs, engraved;
  for (SElem* e : d.doc->m_elements) {
    if (e->m_erased) continue;
    ASSERT_FALSE(e->IsTextLine()) << "the text is converted first";
    ASSERT_TRUE(e->IsPath());
    auto* p = static_cast<EPath*>(e);
    (p->GetEngraveDepth().depth == 0.3 ? engraved : glyphs).push_back(p);
  }
  ASSERT_EQ(glyphs.size(), 2u) << "the O and its counter";
  auto bounds = [](SElem* e) {
    CRect r;
    e->GetBounds(&r, FALSE);
    r.NormalizeRect();
    return r;
  };
  if (bounds(glyphs[1]).Width() > bounds(glyphs[0]).Width()) std::swap(glyphs[0], glyphs[1]);
  EPath* letter = glyphs[0];
  EPath* counter = glyphs[1];
  ASSERT_GT(engraved.size(), 4u) << "the contours and rings inside the stroke";
  for (EPath* p : engraved) {
    EXPECT_EQ(p->GetEngraveDepth().passes, 1);
    // Every ring lies in the stroke: inside the letter, never in its counter.
    for (const CPoint& q : p->m_points) {
      EXPECT_TRUE(letter->ContainsPointByRay(q.x, q.y)) << q.x << "," << q.y;
      EXPECT_FALSE(counter->ContainsPointByRay(q.x, q.y)) << q.x << "," << q.y;
    }
  }
  // The rings are drawn on the stroke; the counter's middle is untouched.
  const QImage after = d.view->BackBuffer();
  const CRect c = bounds(counter), l = bounds(letter);
  const CPoint middle = d.view->View().DocToDev(c.CenterPoint().x, c.CenterPoint().y);
  const CPoint stroke = d.view->View().DocToDev((l.left + c.left) / 2, c.CenterPoint().y);
  EXPECT_EQ(after.pixelColor(middle.x, middle.y), before.pixelColor(middle.x, middle.y));
  int changed = 0;
  for (int x = stroke.x - 20; x <= stroke.x + 20; ++x)
    if (after.pixelColor(x, stroke.y) != before.pixelColor(x, stroke.y)) ++changed;
  EXPECT_GT(changed, 2) << "no rings on screen";
}

TEST(CuttingPanel, ThickPensAreWarnedAboutBeforeThePanelOpensUntilTheBoxSaysNoMore) {
  Sandbox box("cut_panel_warnings");
  Drawing d;
  ASSERT_TRUE(d.Open());
  InstallHpglCutter();
  d.ThreeColours();
  SElem* thick = d.doc->m_elements.front();
  thick->SetPenWidth(1000, 0);
  thick->Select(TRUE);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);

  // Cancel: no panel.
  bool warned = false;
  WhenModal<cutting::WarningPenSize>([&](cutting::WarningPenSize* w) {
    warned = true;
    EXPECT_FALSE(w->windowTitle().isEmpty());
    QTest::mouseClick(w->cancelButton, Qt::LeftButton);
  });
  QTest::keyClick(d.view, Qt::Key_F10);
  Flush();
  EXPECT_TRUE(warned);
  EXPECT_EQ(d.Panel(), nullptr);

  // Continue with the box ticked: the panel opens, and the warning is not
  // shown again.
  WhenModal<cutting::WarningPenSize>([](cutting::WarningPenSize* w) {
    Tick(w->doNotShow);
    QTest::mouseClick(w->continueButton, Qt::LeftButton);
  });
  d.Action(cmd::kCutPanel)->trigger();
  Flush();
  ASSERT_NE(d.Panel(), nullptr);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "PenWARNING", 0), 1);
  QTest::mouseClick(d.Panel()->backButton, Qt::LeftButton);
  Flush();
  d.Action(cmd::kCutPanel)->trigger();
  Flush();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_NE(d.Panel(), nullptr);
  QTest::mouseClick(d.Panel()->backButton, Qt::LeftButton);
  Flush();
}

TEST(CuttingPanel, PlotterSetUpGivesEachModelItsPortAndDevice) {
  Sandbox box("cut_setup_plotter");
  Drawing d;
  ASSERT_TRUE(d.Open());
  // A new user's folder holds the models installed with the program; a
  // device that is not one is refused.
  const int installed = cutting::GetNbPlotter(ProgramDataDir().string());
  ASSERT_GT(installed, 1);
  ScopedMessageRecorder messages;
  bool refused = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    EXPECT_EQ(dlg->models->count(), installed);
    dlg->port->setCurrentText("COM2");
    dlg->device->setText("/tmp/../etc/passwd");
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    refused = dlg->isVisible();
    dlg->device->setText("/dev/ttyUSB7");
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  d.app.MainFrame()->Commands().UpdateAll();
  QAction* setup = FindMenuAction(d.app.MainFrame()->menuBar(), 33006);
  ASSERT_NE(setup, nullptr);
  setup->trigger();
  Flush();
  EXPECT_TRUE(refused);
  ASSERT_EQ(messages.Messages().size(), 1u);
  cutting::PInformation record;
  ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), 0, &record));
  EXPECT_EQ(record[25], "COM2");
  EXPECT_EQ(cutting::CutEnv().ProfileString("Ports", "COM2", ""), "/dev/ttyUSB7");
  EXPECT_EQ(cutting::CutEnv().portDevices["COM2"], "/dev/ttyUSB7");

  // The panel's "Plotter setting" opens the same set-up, showing the choice.
  cutting::CColorCutDialog* panel = d.OpenPanel();
  ASSERT_NE(panel, nullptr);
  bool shown = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    shown = true;
    EXPECT_EQ(dlg->port->currentText(), "COM2");
    EXPECT_EQ(dlg->device->text(), "/dev/ttyUSB7");
    dlg->reject();
  });
  QTest::mouseClick(panel->plotterSetting, Qt::LeftButton);
  EXPECT_TRUE(shown);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  cutting::CutEnv().portDevices.clear();
}

// A models file without any model: F10 says no cutter is chosen, gives the
// drawing back untouched and opens the cutter set-up instead of the panel.
TEST(CuttingPanel, WithNoUsableCutterTheCuttingCommandOpensTheCutterSetUp) {
  Sandbox box("cut_panel_no_cutter");
  Drawing d;
  ASSERT_TRUE(d.Open());
  d.ThreeColours();
  const auto dir = Folders().program / "cutting";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "plotters.cfg") << "# no model installed\n";
  ScopedMessageRecorder messages;
  bool setUp = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    setUp = true;
    dlg->reject();
  });
  QTest::keyClick(d.view, Qt::Key_F10);
  Flush();
  EXPECT_TRUE(setUp);
  EXPECT_EQ(d.Panel(), nullptr);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "Aucun découpeur de sélectionné.");
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
  EXPECT_TRUE(d.doc->m_holdList.empty());
  EXPECT_EQ(d.doc->m_undoLabels, (std::vector<UINT>{2474, 2406}));
  EXPECT_EQ(GetCurrentToolId(), 1);
  d.app.MainFrame()->Commands().UpdateAll();
  EXPECT_FALSE(d.Action(cmd::kCutPanel)->isChecked());

  // A model installed: the same command opens the panel.
  InstallHpglCutter();
  d.Action(cmd::kCutPanel)->trigger();
  Flush();
  ASSERT_NE(d.Panel(), nullptr);
  EXPECT_EQ(messages.Count(), 1u);
  QTest::mouseClick(d.Panel()->backButton, Qt::LeftButton);
  Flush();
}

TEST(SpecialPen, ScissorPresetsAndTheSizeInFourTenthsOfAMillimetre) {
  EXPECT_NEAR(ScissorPenSize(10), 4.0 / 25.4 * 10000, 1e-6);  // 4 mm
  EXPECT_NEAR(ScissorPenSize(1), 0.4 / 25.4 * 10000, 1e-6);
  std::string digits, sides, shapes;
  for (int index : {8, -1, 0}) {
    ScissorPreset(index, digits, sides, shapes);
    EXPECT_EQ(digits + " " + sides + " " + shapes, "826 111 000") << index;
  }
  ScissorPreset(6, digits, sides, shapes);
  EXPECT_EQ(digits + " " + sides + " " + shapes, "64468 10110 20002");

  Sandbox box("special_pen_scissors");
  Drawing d;
  ASSERT_TRUE(d.Open());
  EPath* square = PenSquare(10000, 10000, 20000, kRed);
  square->Select(TRUE);
  d.doc->AddElement(square, false);
  d.doc->RecomputeSelectionKinds(d.doc->m_elements);
  d.app.MainFrame()->Commands().UpdateAll();
  QAction* pen = FindMenuAction(d.app.MainFrame()->menuBar(), cmd::kEquidistantPoints);
  ASSERT_NE(pen, nullptr);
  pen->trigger();
  Flush();
  // The sheet floats in its frame.
  CPropertyFrame* frame = PenSpecialFrame(d.app.MainFrame());
  ASSERT_NE(frame, nullptr);
  auto* dlg = dynamic_cast<PenSpecial*>(frame->Sheet());
  ASSERT_NE(dlg, nullptr);
  dlg->Pages()->setCurrentIndex(PenSpecial::kScissors);
  EXPECT_EQ(dlg->Presets()->count(), 8);
  dlg->SizeSlider()->setValue(10);
  dlg->ApplyButton(PenSpecial::kScissors)->click();
  Flush();
  // No digits typed: the chosen preset (the first).
  EXPECT_EQ(dlg->digits, "826");
  EXPECT_EQ(dlg->sizeSteps, 10);
  EXPECT_TRUE(square->m_erased) << "the square gives way to its cut edge";
}

TEST(Engraving, MaleAndFemaleShowNoFillPartAndThePalettesFirstColourComesLast) {
  Sandbox box("engrave_dialog_modes");
  struct Row {
    int mode;
    const char* caption;
    bool fill;
  } rows[] = {{0, "Gravure remplissage", true}, {1, "Male", false}, {2, "Female", false}};
  for (const Row& r : rows) {
    cutting::Engraver dlg(r.mode, {kRed, kGreen, kBlue});
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), r.caption);
    EXPECT_EQ(dlg.fillGroup->isVisible(), r.fill);
    EXPECT_TRUE(dlg.useOriginalPath->isVisible());
    ASSERT_EQ(dlg.colorList->count(), 3);
    EXPECT_EQ(dlg.colorList->item(0)->data(Qt::UserRole).toUInt(), kGreen);
    EXPECT_EQ(dlg.colorList->item(2)->data(Qt::UserRole).toUInt(), kRed);
    // The tool offered first takes a percentage as its share of it.
    const double offered = dlg.toolSize->value();
    EXPECT_GT(offered, 0.0);
    dlg.overlapPercent->setValue(30);
    EXPECT_NEAR(dlg.overlapValue->value(), offered * 0.3, 0.0005);
    // With a tool size of 0 the percentages change nothing.
    dlg.toolSize->setValue(0);
    dlg.overlapPercent->setValue(20);
    EXPECT_NEAR(dlg.overlapValue->value(), offered * 0.3, 0.0005);
    dlg.toolSize->setValue(offered);
    // A colour chosen is the contour colour; none chosen, the first of the list.
    QTest::mouseClick(dlg.okButton, Qt::LeftButton);
    EXPECT_EQ(dlg.m_color, kGreen);
  }
  // A negative value comes back negative.
  cutting::CutEnv().WriteProfileInt("Engraving", "Profondeur", -250);
  cutting::Engraver dlg(0, {});
  EXPECT_DOUBLE_EQ(dlg.depth->value(), -0.25);
  EXPECT_DOUBLE_EQ(dlg.m_depth, -0.25);
}

// "MALE" and "FEMALE" from the Path menu's engraving entries: contours only,
// at the tool's radius outside (male) or inside (female) the selected outline,
// with the dialog's depth and passes; no hatch whatever the fill style.
TEST(Engraving, MaleAndFemaleFromThePathMenuContourTheOutlineAtTheToolsRadius) {
  struct Case {
    unsigned command;
    int side;  // +1 outside, -1 inside
  };
  for (const Case c : {Case{33381, +1}, Case{33382, -1}}) {
    Sandbox box(c.command == 33381 ? "engrave_male" : "engrave_female");
    Drawing d;
    ASSERT_TRUE(d.Open());
    SElem* square = PenSquare(10000, 10000, 10000, kRed);
    d.doc->m_elements.push_back(square);
    // Nothing selected: the entry is greyed.
    d.app.MainFrame()->Commands().UpdateAll();
    QAction* entry = FindMenuAction(d.app.MainFrame()->menuBar(), c.command);
    ASSERT_NE(entry, nullptr) << c.command << " is in no menu";
    EXPECT_FALSE(entry->isEnabled());
    EXPECT_EQ(entry->toolTip().toStdString(), c.command == 33381 ? "MALE" : "FEMALE");
    square->Select(TRUE);
    d.doc->RecomputeSelectionKinds(d.doc->m_elements);
    d.app.MainFrame()->Commands().UpdateAll();
    entry = FindMenuAction(d.app.MainFrame()->menuBar(), c.command);
    ASSERT_TRUE(entry->isEnabled());

    const double wanted = d.view->View().ToDisplayUnit(1000);
    double typed = 0;
    bool noFillPart = false;
    WhenModal<cutting::Engraver>([&](cutting::Engraver* dlg) {
      noFillPart = !dlg->fillGroup->isVisible();
      dlg->toolSize->setValue(wanted);
      typed = dlg->toolSize->value();
      dlg->depth->setValue(0.4);
      dlg->passes->setValue(2);
      dlg->styleCombo->setCurrentIndex(2);  // a hatch style: not used here
      dlg->useCleanFlange->setChecked(false);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    entry->trigger();
    Flush();
    EXPECT_TRUE(noFillPart);
    const int radius = static_cast<int>(std::lround(d.view->View().FromDisplayUnit(typed / 2.0)));
    ASSERT_GT(radius, 100);
    std::vector<EPath*> made;
    for (SElem* e : d.doc->m_elements)
      if (!e->m_erased && e != square) made.push_back(static_cast<EPath*>(e));
    ASSERT_EQ(made.size(), 1u) << "one contour, no hatch";
    EXPECT_DOUBLE_EQ(made[0]->GetEngraveDepth().depth, 0.4);
    EXPECT_EQ(made[0]->GetEngraveDepth().passes, 2);
    CRect r;
    made[0]->GetBounds(&r, FALSE);
    r.NormalizeRect();
    const int grow = c.side * radius;
    EXPECT_NEAR(r.left, 10000 - grow, 30);
    EXPECT_NEAR(r.right, 20000 + grow, 30);
    EXPECT_NEAR(r.top, 10000 - grow, 30);
    EXPECT_NEAR(r.bottom, 20000 + grow, 30);
    // Drawn where it lies: the contour crosses the square's middle row.
    const QImage img = d.view->BackBuffer();
    const CPoint at = d.view->View().DocToDev(20000 + grow, 15000);
    int ink = 0;
    for (int x = at.x - 2; x <= at.x + 2; ++x)
      if (img.pixelColor(x, at.y) != img.pixelColor(0, 0)) ++ink;
    EXPECT_GT(ink, 0) << "no contour on screen";
    EXPECT_EQ(d.doc->m_undoLabels.back(), 2406u);
  }
}

TEST(CuttingPanel, ZoomButtonsZoomTheDrawingsView) {
  Sandbox box("cut_panel_zoom");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  for (QPushButton* b : {panel->zoomIn, panel->zoomOut, panel->zoomAll}) {
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_FALSE(b->toolTip().isEmpty());
  }
  SView& view = d.view->View();
  QTest::mouseClick(panel->zoomAll, Qt::LeftButton);
  const double all = view.DocUnitsPerPixel();
  QTest::mouseClick(panel->zoomIn, Qt::LeftButton);
  const double in = view.DocUnitsPerPixel();
  EXPECT_LT(in, all);
  QTest::mouseClick(panel->zoomOut, Qt::LeftButton);
  QTest::mouseClick(panel->zoomOut, Qt::LeftButton);
  EXPECT_GT(view.DocUnitsPerPixel(), in);
  QTest::mouseClick(panel->zoomAll, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(view.DocUnitsPerPixel(), all);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// A cutter reached through a print queue of the print service (a cupsd of the
// test's own with a capture backend): the blue layer cut from the panel
// reaches the queue as the engine's stream for that job, and the same cut to
// a file gives the same bytes.
TEST(CuttingPanel, OneLayerCutOnAPrintQueueIsTheEnginesStreamForThatJob) {
  pavrino::cups_fixture::PrivateCupsd cupsd;
  std::string reason;
  if (!cupsd.Start(&reason) || !cupsd.AddCaptureQueue("Vinyl_Cutter", &reason)) GTEST_SKIP() << reason;
  cupsd.UseFromThisProcess();
  Sandbox box("cut_panel_queue");
  Drawing d;
  ASSERT_TRUE(d.Open());
  {
    const auto dir = Folders().program / "cutting";
    std::filesystem::create_directories(dir);
    std::ofstream f(dir / "plotters.cfg", std::ios::binary);
    f << "[Vinyl Cutter]\n1=APD Cutter\n10=40\n11=40\n16=APD\n24=10\n25=COM1\n26=9600\n27=8\n"
         "29=1\n30=NONE\n40=PU%x,%y;\n41=PD%x,%y;\n42=PU;\n43=IN;\n65=Vinyl_Cutter\n";
  }
  d.ThreeColours();
  cutting::CColorCutDialog* panel = d.OpenPanel();
  ASSERT_NE(panel, nullptr);
  cutting::CutEnv().deviceTimeoutMs = 5000;
  QTest::mouseClick(panel->swatches, Qt::LeftButton, Qt::NoModifier, SwatchCentre(panel, 2));
  ASSERT_EQ(d.PenColours(), (std::vector<COLORREF>{kBlue, kBlue}));
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
  std::vector<std::string> jobs;
  ASSERT_TRUE(cupsd.WaitForCaptures(1, 10000, &jobs)) << "the queue printed nothing";
  const std::string expected = EngineStream(panel->Panel(), box.dir / "engine.cut", 0);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(jobs.front(), expected);

  Tick(panel->toFile);
  const auto path = box.dir / "blue.cut";
  panel->Panel().WindowHooks().askCutFile = [path] { return path.string(); };
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  EXPECT_EQ(ReadAll(path), jobs.front());
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

TEST(CuttingPanel, FlatGlassOpensOneWindowOverTheViewThatGoesWithThePanel) {
  Sandbox box("cut_panel_flat_glass");
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->FlatGlassWindow(), nullptr);
  EXPECT_EQ(panel->flatGlass->text(), "Flat Glass");
  QTest::mouseClick(panel->flatGlass, Qt::LeftButton);
  QPointer<QDialog> glass = panel->FlatGlassWindow();
  ASSERT_NE(glass, nullptr);
  auto* window = dynamic_cast<cutting::FLatGlass*>(glass.data());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "Flat Glass");
  EXPECT_EQ(window->parentWidget(), static_cast<QWidget*>(d.view));
  EXPECT_EQ(window->m_doc, d.doc);
  EXPECT_EQ(window->m_view.data(), static_cast<QWidget*>(d.view));
  EXPECT_EQ(window->m_panel.data(), panel);
  // Hidden, then pressed again: the same window comes back.
  window->hide();
  QTest::mouseClick(panel->flatGlass, Qt::LeftButton);
  EXPECT_EQ(panel->FlatGlassWindow(), glass.data());
  EXPECT_TRUE(glass->isVisible());
  // The panel's close takes the window with it.
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_TRUE(glass.isNull());
}

namespace {

// What the cutter on a pseudo-terminal pair receives of one cut.
struct PtyCutter {
  QProcess socat;
  std::string cutter, reader;
  int in = -1;
  bool Start(const std::filesystem::path& dir) {
    cutter = (dir / "cutter").string();
    reader = (dir / "reader").string();
    socat.start("socat", {QString::fromStdString("pty,raw,echo=0,link=" + cutter),
                          QString::fromStdString("pty,raw,echo=0,link=" + reader)});
    if (!socat.waitForStarted(5000)) return false;
    for (int i = 0; i < 100 && !(std::filesystem::exists(cutter) && std::filesystem::exists(reader)); ++i)
      QThread::msleep(20);
    in = ::open(reader.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    cutting::CutEnv().portDevices["COM1"] = cutter;
    cutting::CutEnv().deviceTimeoutMs = 3000;
    return in >= 0;
  }
  std::string Received() {
    std::string got;
    for (;;) {
      pollfd p{in, POLLIN, 0};
      if (::poll(&p, 1, 500) <= 0) break;
      char buf[4096];
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  ~PtyCutter() {
    if (in >= 0) ::close(in);
    cutting::CutEnv().portDevices.clear();
    socat.terminate();
    socat.waitForFinished(3000);
  }
};

}  // namespace

// "Station de découpe" on the panel: the program becomes a cutting station
// (kept for the next start). The swatch row and the panel list stay empty,
// the size is the selection's, and a cut sends only the selected square,
// its corner moved to (1250, 1250): exactly the engine's stream of that
// square there (its first pen-up move ends on that corner, 127 plotter units
// from the origin both ways), which hp2xx reads through. "Retour" gives the drawing back
// and the panel opens again; unticked, the program is no station.
TEST(CuttingPanel, ACuttingStationCutsOnlyTheSelectionAtTheMaterialCorner) {
  if (QStandardPaths::findExecutable("socat").isEmpty()) GTEST_SKIP() << "socat is not installed";
  Sandbox box("cut_station");
  PtyCutter pty;
  ASSERT_TRUE(pty.Start(box.dir));
  Drawing d;
  cutting::CColorCutDialog* panel = d.OpenPanelOnThreeColours();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(cutting::CutEnv().cutStationMode);
  panel->materialWidth->setValue(2);  // the drawing would need panels
  ASSERT_FALSE(panel->panelList->count() == 0);
  (*std::next(d.doc->m_elements.begin()))->Select(TRUE);  // the green copy, chosen with the selection tool
  Tick(panel->station);
  EXPECT_TRUE(panel->station->isChecked());
  EXPECT_TRUE(cutting::CutEnv().cutStationMode);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "Station", 0), 1);
  EXPECT_EQ(panel->panelList->count(), 0);
  const QImage row = panel->swatches->grab().toImage();
  EXPECT_EQ(row.pixelColor(SwatchCentre(panel, 0)), row.pixelColor(0, 0));  // no red swatch
  EXPECT_EQ(panel->sizeText->text().toStdString(), panel->Panel().SizeText());
  CRect selection = d.doc->GetSelectionBounds(false, 0, false);
  selection.NormalizeRect();
  EXPECT_DOUBLE_EQ(panel->Panel().m_jobWidth, selection.right / 10000.0 * cutting::UnitsPerInch(cutting::CutEnv().unitMode));
  EXPECT_DOUBLE_EQ(panel->Panel().m_jobHeight, selection.bottom / 10000.0 * cutting::UnitsPerInch(cutting::CutEnv().unitMode));

  // Nothing selected: nothing to cut, and the station says so.
  SElem* green = *std::next(d.doc->m_elements.begin());
  green->Select(FALSE);
  {
    ScopedMessageRecorder messages;
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::nothingSelected);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(2448));
    EXPECT_EQ(pty.Received(), "");
  }
  green->Select(TRUE);
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent) << panel->Panel().LastError();
  const std::string got = pty.Received();
  CCutInfo info;
  panel->Panel().FillCutInfo(info);
  SDoc placed;
  placed.m_elements.push_back(PenSquare(1250, 1250, 10000, kGreen));
  placed.PrepareColorCut();
  NDecoupe job(&info, 10000, cutting::CutEnv().unitMode, 1, 0, 0);
  job.m_penDownPending = panel->Panel().m_startOrientation ? 1 : 0;
  job.m_bufferWholeJob = 0;
  const auto engine = box.dir / "engine.plt";
  ASSERT_EQ(job.BeginFileJob(engine.string(), &info, 10000), 1);
  for (SElem* e : placed.m_elements) job.CutPath(static_cast<EPath*>(e));
  job.EndJob(&info, true);
  EXPECT_EQ(got, ReadAll(engine));
  EXPECT_EQ(got.rfind("IN;PU127,127;PD", 0), 0u) << got;
  const auto received = box.dir / "received.plt";
  std::ofstream(received, std::ios::binary) << got;
  QProcess hp2xx;
  hp2xx.setProcessChannelMode(QProcess::MergedChannels);
  hp2xx.setWorkingDirectory(QString::fromStdString(box.dir.string()));  // hp2xx's name buffers are short
  hp2xx.start("hp2xx", {"-m", "eps", "-f", "received.eps", "received.plt"});
  ASSERT_TRUE(hp2xx.waitForFinished(20000));
  const QString said = QString::fromLocal8Bit(hp2xx.readAll());
  EXPECT_EQ(hp2xx.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("HPGL command(s) ignored: 0")) << said.toStdString();

  // "Retour": the drawing comes back, and the station's panel opens again
  // (a new one: the old one is gone, though the new one may take its
  // address).
  QPointer<cutting::CColorCutDialog> closed(panel);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  cutting::CColorCutDialog* again = d.Panel();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(closed.isNull()) << "the station's panel is a new one";
  EXPECT_TRUE(again->station->isChecked());
  EXPECT_EQ(d.doc->m_holdList.size(), 4u);
  Tick(again->station);
  EXPECT_FALSE(cutting::CutEnv().cutStationMode);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("Cut", "Station", 1), 0);
  QTest::mouseClick(again->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(d.Panel(), nullptr);
  EXPECT_EQ(d.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
}

// Left a station, the program starts as one: the start-up screen's new page
// opens the cutting panel on the first drawing.
TEST(CuttingPanel, AStationStartsWithThePanelOnItsNewPage) {
  Sandbox box("cut_station_start");
  InstallHpglCutter();
  for (int station : {1, 0}) {
    SCOPED_TRACE(station);
    cutting::CutEnv().WriteProfileInt("Cut", "Station", station);
    COstravineApp app;
    WhenModal<OuvertureLogiciel>([](OuvertureLogiciel* s) {
      QTest::mouseMove(s, s->ZoneRect(OuvertureLogiciel::kZoneNew).center());
      WhenModal<CNouvelleJob>([](CNouvelleJob* dlg) { dlg->accept(); });
      QTest::keyClick(s, Qt::Key_Return);
    });
    StartOptions o = Quiet();
    o.showStartScreen = true;
    o.newDocument = true;
    ASSERT_TRUE(app.InitInstance(o));
    Flush();
    ASSERT_NE(app.MainFrame()->ActiveChild(), nullptr);
    EXPECT_EQ(cutting::CutEnv().cutStationMode, station == 1);
    EXPECT_EQ(app.MainFrame()->Panel(kMsgCuttingPanel) != nullptr, station == 1);
    app.MainFrame()->ActiveChild()->Document().SetModified(false);
    app.MainFrame()->close();
  }
}

// On a laptop's screen (1366 x 768: 1366 x 700 left to a window once the
// desktop's panel and the title took theirs) and a netbook's (1024 x 560),
// with the desktop's font at 9, 10 or 11 points, the panel opened by F10's
// command stays within the room, its row of buttons in view and every
// other button within reach of its scroll bar; where the screen has the
// room, the panel shows whole, without a scroll bar.
TEST(CuttingPanel, OnALaptopsScreenEveryButtonIsInReach) {
  struct Cutter {
    const char* what;
    std::function<void()> install;
  };
  const Cutter cutters[] = {{"HPGL cutter", [] { InstallHpglCutter(); }},
                            {"router", [] { InstallFamilyCutter("GRAVURE"); }}};
  App();
  const QSize tall(1600, 1000), laptop(1366, 700), netbook(1024, 560);
  const QFont desktop = QApplication::font();
  for (const Cutter& cutter : cutters)
    for (const int points : {9, 10, 11}) {
      SCOPED_TRACE(std::string(cutter.what) + ", " + std::to_string(points) + " pt");
      Sandbox box("cut_panel_laptop");
      QFont font = desktop;
      font.setPointSize(points);
      QApplication::setFont(font);
      Drawing d;
      ASSERT_TRUE(d.Open());
      cutter.install();
      d.ThreeColours();
      cutting::CColorCutDialog* panel = d.OpenPanel();
      ASSERT_NE(panel, nullptr);
      QScrollArea* area = panel->controlsArea;
      ASSERT_NE(area, nullptr);
      QWidget* controls = area->widget();
      ASSERT_NE(controls, nullptr);
      for (const QSize room : {tall, laptop, netbook, tall}) {
        SCOPED_TRACE(std::to_string(room.width()) + " x " + std::to_string(room.height()));
        panel->FitInto(room);
        Flush();
        EXPECT_EQ(TooBigFor(panel, room), "");
        EXPECT_EQ(UnreachableButtons(panel), std::vector<std::string>{});
        // The row of buttons below the controls, in view as it is.
        for (QPushButton* b : {panel->cutButton, panel->abortButton, panel->testButton, panel->optionsButton,
                               panel->backButton}) {
          EXPECT_FALSE(controls->isAncestorOf(b)) << b->objectName().toStdString();
          EXPECT_TRUE(panel->rect().contains(QRect(b->mapTo(panel, QPoint(0, 0)), b->size())))
              << b->objectName().toStdString();
        }
        // Every other button, scrolled to, shows whole in the area.
        int buttons = 0;
        for (QAbstractButton* b : controls->findChildren<QAbstractButton*>()) {
          if (!b->isVisibleTo(panel) || qobject_cast<QAbstractButton*>(b->parentWidget())) continue;
          ++buttons;
          area->ensureWidgetVisible(b, 0, 0);
          QApplication::processEvents();
          EXPECT_TRUE(area->viewport()->rect().contains(QRect(b->mapTo(area->viewport(), QPoint(0, 0)), b->size())))
              << b->objectName().toStdString();
        }
        EXPECT_GT(buttons, 8);
        // The controls scroll only where the room is short of them.
        const bool whole = controls->minimumSizeHint().height() <= area->viewport()->height();
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), !whole);
        if (room == tall) {
          EXPECT_TRUE(whole);
          EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        }
        // Tab goes from control to control, never stopping on the area;
        // each control it reaches in the area is scrolled into view.
        if (room == netbook) {
          QApplication::setActiveWindow(panel);
          panel->plotterList->setFocus();
          area->verticalScrollBar()->setValue(0);
          int reached = 0;
          for (int i = 0; i < 40; ++i) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            EXPECT_NE(at, area);
            if (controls->isAncestorOf(at)) {
              ++reached;
              EXPECT_TRUE(area->viewport()->rect().intersects(QRect(at->mapTo(area->viewport(), QPoint(0, 0)), at->size())))
                  << at->objectName().toStdString();
            }
            QTest::keyClick(at, Qt::Key_Tab);
          }
          EXPECT_GT(reached, 10);
        }
      }
      // At 11 points the whole panel is higher than a laptop leaves it.
      if (points == 11) {
        EXPECT_GT(controls->minimumSizeHint().height(), 560);
      }
      QApplication::setFont(desktop);
    }
  QApplication::setFont(desktop);
}

}  // namespace cutting_gui_test
