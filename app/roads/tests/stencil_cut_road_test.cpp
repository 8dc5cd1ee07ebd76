// A stencil made from the main window: a word typed in a TrueType face
// chosen in the font window, joined by a bar along its foot and welded with
// it into one shape, given a cut line round it from the contour panel; each
// step checked on the screen, in the undo history and in the stored bytes.
// The drawing is saved and opened again, then cut twice: down a serial line
// set up in the cutter's set-up window, and to a file read by hp2xx.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/path/contour_panel.h"
#include "app/cutting/cutting_commands.h"
#include "app/text/font_chooser.h"
#include "app/path/offset_dialogs.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "path/path.h"
#include "platform/message.h"
#include "app/testing/road_window.h"
#include "app/testing/serial_line.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace stencil_cut_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCutterSetUp = 33006;

}  // namespace

TEST(StencilCutRoad, WordWeldedOutlinedSavedAndCutDownASerialLineAndToAFile) {
  RoadWindow w("stencil_cut_road");
  ScopedMessageRecorder messages;
  // The shop works with the fill on: the stencil's shape shows solid.
  w.SwitchFillOn();
  SetStringLanguage("fr");
  Road road(w);

  // 1. DejaVu Sans chosen in the font window; the word typed with it.
  w.ChooseFont(true, "DejaVu Sans");
  ETextLine* word = w.TypeText(w.Dev(CPoint(6000, 20000)), "OBO");
  ASSERT_NE(word, nullptr);
  EXPECT_TRUE(word->IsTrueTypeChar(0));
  road.Done("typing");
  word = w.Live().back()->GetTextLine();
  const CRect wordBox = w.Box(word);
  EXPECT_GT(w.Ink(w.DeviceBox(word)), 300) << "the letters show";
  std::vector<CRect> letters;
  for (int i = 0; i < 3; ++i) {
    CRect c(word->Char(i).box);
    c.NormalizeRect();
    letters.push_back(c);
  }

  // 2. A bar dragged with the rectangle tool along the foot of the word,
  // into the bottom of its letters but not into their counters (drawing y
  // grows upwards: a box's top is its foot).
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(wordBox.left - 1500, wordBox.top - 1500)),
                            w.Dev(CPoint(wordBox.right + 1500, wordBox.top + 500))),
            nullptr);
  road.Done("bar");
  const CRect bar = w.Box(w.Live().back());
  EXPECT_NEAR(bar.top, wordBox.top - 1500, 60);
  EXPECT_NEAR(bar.bottom, wordBox.top + 500, 60);

  // 3. The bar and the word (Shift+click on the B's stem) welded from the
  // menu: one outline round the letters and the bar, with the four counters
  // of O, B, O as its holes, showing the page.
  w.ClickOnPaper();
  w.ClickOn(CPoint(bar.CenterPoint().x, bar.top + 300));
  w.ShiftClick(w.Dev(CPoint(letters[1].left + 300, letters[1].CenterPoint().y)));
  ASSERT_EQ(w.Selected().size(), 2u);
  w.Choose(cmd::kWeld);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2556u);
  road.Done("weld");
  std::vector<SElem*> shape = w.Live();
  ASSERT_EQ(shape.size(), 1u) << "one shape";
  ASSERT_TRUE(shape.front()->IsPath() && shape.front()->m_closed);
  const std::vector<CRect> contours = ContourBoxes(static_cast<EPath*>(shape.front()));
  ASSERT_EQ(contours.size(), 5u) << "the outline and four counters";
  const CRect outline = w.Box(shape.front());
  EXPECT_EQ(contours.front(), outline);
  EXPECT_EQ(outline.left, bar.left);
  EXPECT_EQ(outline.right, bar.right);
  EXPECT_EQ(outline.top, bar.top);
  EXPECT_NEAR(outline.bottom, wordBox.bottom, 20);
  for (std::size_t i = 1; i < contours.size(); ++i) {
    const CRect hole = contours[i];
    EXPECT_TRUE(std::any_of(letters.begin(), letters.end(), [&](const CRect& l) { return (hole & l) == hole; }))
        << "a hole outside the letters";
  }
  w.ClickOnPaper();
  EXPECT_EQ(w.ShownAt(w.Dev(letters[0].CenterPoint())), RGB(255, 255, 255)) << "the O's counter";
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(letters[0].left + 300, letters[0].CenterPoint().y))), RGB(0, 0, 0)) << "the O";
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint((letters[0].right + letters[1].left) / 2, bar.top + 600))), RGB(0, 0, 0))
      << "the bar between the O and the B";

  // 4. A cut line 3 mm round the stencil from the contour panel, with the
  // whole shape selected: an outline in the cut colour, hollow, and the
  // pockets between the letters too deep for it to fill.
  w.ClickOn(CPoint(bar.CenterPoint().x, bar.top + 300));
  ASSERT_EQ(w.Selected().size(), 1u);
  for (std::size_t i = 1; i < shape.size(); ++i) w.ShiftClick(w.Dev(w.Box(shape[i]).CenterPoint()));
  ASSERT_EQ(w.Selected().size(), shape.size());
  CContourPanel* contour = w.ContourPanelAt("3");
  ASSERT_NE(contour, nullptr);
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2486u);
  road.Done("cut line");
  std::vector<SElem*> cutLines;
  for (SElem* e : w.Live())
    if (std::find(shape.begin(), shape.end(), e) == shape.end()) cutLines.push_back(e);
  ASSERT_FALSE(cutLines.empty());
  const int grown = static_cast<int>(std::lround(3 / 25.4 * 10000));
  const CRect round = w.Box(cutLines.front());
  EXPECT_NEAR(round.left, outline.left - grown, 30);
  EXPECT_NEAR(round.right, outline.right + grown, 30);
  EXPECT_NEAR(round.top, outline.top - grown, 30);
  EXPECT_NEAR(round.bottom, outline.bottom + grown, 30);
  const COLORREF cutColour = cutLines.front()->GetPenColor();
  for (SElem* e : cutLines) {
    EXPECT_TRUE(e->IsPath() && e->m_closed);
    EXPECT_FALSE(e->IsFilled());
    EXPECT_EQ(e->GetPenColor(), cutColour);
    EXPECT_EQ(w.Box(e) & round, w.Box(e)) << "a cut line outside the one round the stencil";
  }
  w.ClickOnPaper();
  {
    // Beside the bar, where the cut line is furthest left, its colour
    // shows (drawn smooth: of its hue, not its exact value).
    const QPoint edge = w.Dev(CPoint(round.left, bar.CenterPoint().y));
    const QImage shown = w.Picture();
    int tinted = 0;
    for (int y = edge.y() - 2; y <= edge.y() + 2; ++y)
      for (int x = edge.x() - 2; x <= edge.x() + 2; ++x) {
        const QColor c = shown.pixelColor(x, y);
        tinted += c.red() > 200 && c.green() < 160 && c.blue() < 160 ? 1 : 0;
      }
    EXPECT_EQ(cutColour, RGB(255, 0, 0));
    EXPECT_GT(tinted, 0) << "the cut line shows";
  }

  // 5. The road undone with Ctrl+Z back to the empty drawing, each step
  // giving back the bytes before it; then redone with Ctrl+Y.
  road.UndoAll();
  EXPECT_TRUE(w.Live().empty());
  road.RedoAll();

  // 6. Saved, closed and opened again: every element and the same bytes.
  const std::size_t elements = w.Live().size();
  w.ExpectTheSameAfterReopening("stencil.ovn");
  ASSERT_EQ(w.Live().size(), elements);
  const auto saved = w.Bytes();
  // What the knife should follow: every outline of the drawing, flattened,
  // in drawing units.
  std::vector<std::vector<CPoint>> outlines;
  std::vector<CRect> boxes;
  for (SElem* e : w.Live()) {
    ASSERT_TRUE(e->IsPath());
    for (EPath* contour : Contours(static_cast<EPath*>(e))) {
      std::vector<CPoint> flat;
      contour->FlattenAll(flat, nullptr, 1.0);
      outlines.push_back(flat);
      boxes.push_back(w.Box(contour));
      delete contour;
    }
  }

  // 7. Configuration > Découpeur: the cutter's port, COM1, is the serial
  // line's device.
  Pty line;
  ASSERT_FALSE(line.path.empty());
  InstallAbsoluteHpglCutter();
  bool setUp = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    setUp = true;
    dlg->models->setCurrentRow(0);
    dlg->port->setCurrentText("COM1");
    dlg->device->setText(QString::fromStdString(line.path));
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  w.Choose(kCutterSetUp);
  ASSERT_TRUE(setUp);

  // 8. "Couper" on the cutting panel: plotter language down the line, the
  // knife's pen-down strokes on the stencil's outlines, one closed stroke
  // round each.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  ASSERT_FALSE(cut->toFile->isChecked());
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent);
  const std::string sent = line.Received();
  const auto check = [&](const std::string& job) {
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(job.rfind("IN;", 0), 0u) << "the job starts by setting the cutter up";
    EXPECT_EQ(job.back(), ';');
    const QRegularExpression command("^(IN|PU|PD)(-?[0-9]+,-?[0-9]+)?$");
    for (const QString& c : QString::fromStdString(job).split(';', Qt::SkipEmptyParts))
      EXPECT_TRUE(command.match(c).hasMatch()) << "not plotter language: \"" << c.toStdString() << "\"";
    std::vector<Stroke> strokes = ParseHpgl(job);
    ASSERT_GT(strokes.size(), 1u);
    // The HP-GL cutter starts without the knife's orientation stroke.
    EXPECT_EQ(strokes.size(), outlines.size()) << "one stroke an outline";
    for (const CRect& b : boxes)
      EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "no closed stroke round " << b.left << "," << b.top;
    // Every point the knife goes to lies on an outline, to a tenth of a
    // millimetre.
    const auto offOutlines = [&](CPoint step) {
      const double x = step.x * 10000.0 / 1016.0, y = step.y * 10000.0 / 1016.0;
      double best = 1e18;
      for (const auto& flat : outlines)
        for (std::size_t k = 0; k + 1 < flat.size(); ++k) {
          const double ax = flat[k].x, ay = flat[k].y, dx = flat[k + 1].x - ax, dy = flat[k + 1].y - ay;
          const double len = dx * dx + dy * dy;
          const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0.0;
          best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
        }
      return best;
    };
    int far = 0;
    double worst = 0;
    for (const Stroke& s : strokes)
      for (CPoint p : s) {
        const double d = offOutlines(p);
        worst = std::max(worst, d);
        far += d > 40 ? 1 : 0;
      }
    EXPECT_EQ(far, 0) << "points off the outlines, the worst " << worst << " units away";
  };
  {
    SCOPED_TRACE("down the serial line");
    check(sent);
  }
  {
    // The line as the cutter's record sets it: 9600 baud, 8 bits, no
    // parity, one stop bit, with the hardware handshake and no XON/XOFF.
    const termios t = line.Settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  }

  // 9. Cut again to a file with "Vers un fichier" ticked: the same job,
  // read through by hp2xx.
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  const fs::path plt = w.box.dir / "stencil.plt";
  const std::string filed = CutToFile(cut, plt);
  EXPECT_EQ(filed, sent) << "the file holds what the line was sent";
  {
    SCOPED_TRACE("to a file");
    check(filed);
  }
  Hp2xxReading(plt);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");

  // 10. The set-up given a device this computer does not have: the cut
  // stops with one message saying the cutter could not be started, and
  // nothing reaches the line; put right, the same job goes down it again.
  const auto setDevice = [&](const std::string& device) {
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      dlg->models->setCurrentRow(0);
      EXPECT_EQ(dlg->port->currentText(), "COM1");
      dlg->device->setText(QString::fromStdString(device));
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    w.Choose(kCutterSetUp);
  };
  setDevice("/dev/pavrino-unplugged-cutter");
  cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  if (cut->toFile->isChecked())
    QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_FALSE(cut->toFile->isChecked());
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(std::string(messages.Last().text.GetString()).rfind("Impossible d'initialiser votre d\xE9" "coupeur", 0), 0u)
      << messages.Last().text.GetString();
  EXPECT_EQ(line.Received(), sent) << "nothing more reached the line";
  messages.Clear();
  setDevice(line.path);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent);
  EXPECT_EQ(line.Received(), sent + sent) << "the job sent a second time";
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.Bytes(), saved) << "cutting changes nothing in the drawing";
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
}

// A cutter that cannot be reached: the message names the port and its
// device, says why and where the port is chosen, in the program's language,
// without the system's English text under it; nothing is sent.
TEST(StencilCutRoad, AnUnreachableCutterIsNamedWithTheReasonInFrench) {
  RoadWindow w("cutter_port_message");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  ASSERT_NE(w.DrawRectangle(QPoint(60, 60), QPoint(160, 140)), nullptr);
  struct Case {
    std::string device;
    const char* reason;
    int systemError;  // the system's own text, which must not show
  };
  const Case cases[] = {
      {"/dev/pavrino-unplugged-cutter",
       "ce p\xE9riph\xE9rique n'existe pas sur cet ordinateur. Le d\xE9" "coupeur est-il branch\xE9 et allum\xE9 ?", ENOENT},
      {"/dev/null", "ce n'est pas un port de communication.", ENOTTY},
  };
  InstallAbsoluteHpglCutter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    messages.Clear();
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      dlg->models->setCurrentRow(0);
      dlg->port->setCurrentText("COM1");
      dlg->device->setText(QString::fromStdString(c.device));
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    w.Choose(kCutterSetUp);
    auto* cut = w.OpenCutPanel();
    ASSERT_NE(cut, nullptr);
    if (cut->toFile->isChecked())
      QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed);
    ASSERT_EQ(messages.Count(), 1u);
    const std::string shown = messages.Last().text.GetString();
    EXPECT_EQ(shown, std::string("Impossible d'initialiser votre d\xE9" "coupeur. V\xE9rifiez votre configuration\n") +
                         "Port COM1 (" + c.device + ") : " + c.reason +
                         "\nChoisissez le port du d\xE9" "coupeur dans Configuration > D\xE9" "coupeur.");
    EXPECT_EQ(shown.find(std::strerror(c.systemError)), std::string::npos);
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
}

// A letter welded to a bar: its counter is a hole of the welded outline, so
// a yellow panel put behind shows through it.
TEST(StencilCutRoad, WeldedCountersAreHolesThatShowWhatLiesBehind) {
  RoadWindow w("weld_counters");
  ScopedMessageRecorder messages;
  w.SwitchFillOn();
  SetStringLanguage("fr");
  w.ChooseFont(true, "DejaVu Sans");
  ETextLine* word = w.TypeText(w.Dev(CPoint(6000, 20000)), "O");
  ASSERT_NE(word, nullptr);
  CRect letter(word->Char(0).box);
  letter.NormalizeRect();
  const CRect wordBox = w.Box(word);
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(wordBox.left - 1500, wordBox.top - 1500)),
                            w.Dev(CPoint(wordBox.right + 1500, wordBox.top + 500))),
            nullptr);
  const CRect bar = w.Box(w.Live().back());
  w.ClickOnPaper();
  w.ClickOn(CPoint(bar.CenterPoint().x, bar.top + 300));
  w.ShiftClick(w.Dev(CPoint(letter.left + 300, letter.CenterPoint().y)));
  ASSERT_EQ(w.Selected().size(), 2u);
  const int steps = w.doc->m_undoStep;
  w.Choose(cmd::kWeld);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1) << "one step";
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2556u);
  // One closed path: the outline round the letter and the bar, and the
  // counter as its inner contour.
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live().front()->IsPath());
  auto* welded = static_cast<EPath*>(w.Live().front());
  EXPECT_TRUE(welded->m_closed);
  EXPECT_EQ(std::count(welded->m_kinds.begin(), welded->m_kinds.end(), kNodeMove), 2);
  const COLORREF ink = welded->GetBrushColor();

  // A yellow panel drawn over everything and sent to the back.
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  int yellow = -1;
  for (std::size_t i = 0; i < palette->Entries().size(); ++i)
    if (palette->Entries()[i].color == RGB(255, 255, 0)) yellow = static_cast<int>(i);
  ASSERT_GE(yellow, 0);
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(bar.left - 3000, wordBox.bottom + 3000)),
                            w.Dev(CPoint(bar.right + 3000, bar.top - 3000))),
            nullptr);
  w.PaletteClick(palette, yellow, Qt::LeftButton);
  w.ClickOnPaper();
  w.ClickOn(CPoint(bar.left - 1500, bar.top - 1500));
  ASSERT_EQ(w.Selected().size(), 1u);
  w.Focus();
  w.Key(Qt::Key_End, Qt::ShiftModifier);
  ASSERT_EQ(w.Live().size(), 2u);
  EXPECT_EQ(w.Live().front()->GetBrushColor(), RGB(255, 255, 0));
  w.ClickOnPaper();
  EXPECT_EQ(w.ShownAt(w.Dev(letter.CenterPoint())), RGB(255, 255, 0)) << "the panel shows through the counter";
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(letter.left + 300, letter.CenterPoint().y))), ink) << "the letter";
}

}  // namespace stencil_cut_road_test
