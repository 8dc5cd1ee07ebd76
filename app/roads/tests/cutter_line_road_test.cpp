// A sign maker's cutter on its serial line: a two-colour sign drawn in the
// main window, the cutting panel opened with F10, each installed model set
// up on a pseudo-terminal through the cutter set-up and the sign sent down
// it. The line is read slowly, as a real cutter takes its bytes, so that
// "Annuler" (or the wait window's button) can be pressed in the middle of
// the job: what reached the cutter must be whole commands of the job, then
// the tool lifted and sent home and the family's end of job. Also: the
// line's settings, the alignment check, the medium's pressure, a cutter
// unplugged or switched off in the middle of a job, and cut files that
// cannot be made or written whole, in French and in English.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <atomic>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/colour/palette_window.h"
#include "app/cutting/cutting_commands.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/cutter_line.h"
#include "app/testing/gui_support.h"
#include "app/testing/road_window.h"
#include "app/testing/typing.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/plotter_library.h"
#include "cutting/tests/stream_readers.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "platform/message.h"
#include "platform/paths.h"

// Everything in a namespace of its own: the test files are compiled
// several to a unit.
namespace cutter_line_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCircleTool = 33062;
constexpr COLORREF kRed = RGB(255, 0, 0);


void Tick(QCheckBox* box, bool on) {
  if (box->isChecked() != on)
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
  ASSERT_EQ(box->isChecked(), on);
}

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

// The sign: a square, a red circle and a line of text, cut in two colours.
void DrawSign(RoadWindow& w) {
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(24000, 24000))), nullptr);
  w.Choose(kCircleTool);
  w.Drag(w.Dev(CPoint(38000, 16000)), w.Dev(CPoint(46000, 16000)));
  ASSERT_TRUE(w.Live().back()->IsCircle());
  SElem* circle = w.Live().back();
  w.ChooseFont(true, "DejaVu Sans", "20");
  ASSERT_NE(w.TypeText(w.Dev(CPoint(8000, 30000)), "ENSEIGNES PAVRINO"), nullptr);
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  int red = -1;
  for (std::size_t i = 0; i < palette->Entries().size(); ++i)
    if (palette->Entries()[i].color == kRed) red = static_cast<int>(i);
  ASSERT_GE(red, 0);
  while (palette->ShownGroup() < red / 12) static_cast<QToolButton*>(palette->Control(kCtlDown))->click();
  w.ClickOn(CPoint(46000, 16000));
  ASSERT_EQ(w.Selected().size(), 1u);
  w.PaletteClick(palette, red % 12, Qt::RightButton);
  ASSERT_EQ(circle->GetPenColor(), kRed);
  w.ClickOnPaper();
}

// The sign copied `copies` times over itself with Ctrl+A, Ctrl+C and
// Ctrl+V: a long job of the same two colours.
void Repeat(RoadWindow& w, int copies) {
  w.Focus();
  w.Key(Qt::Key_A, Qt::ControlModifier);
  w.Key(Qt::Key_C, Qt::ControlModifier);
  for (int i = 0; i < copies; ++i) w.Key(Qt::Key_V, Qt::ControlModifier);
  w.ClickOnPaper();
}

// Model `i` set to the port typed in the cutter set-up, from the panel's
// own button.
void SetPort(cutting::CColorCutDialog* cut, int i, const std::string& port) {
  bool setUp = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    setUp = true;
    dlg->models->setCurrentRow(i);
    dlg->port->lineEdit()->clear();
    TypeInto(dlg->port->lineEdit(), QString::fromStdString(port));
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(cut->plotterSetting, Qt::LeftButton);
  ASSERT_TRUE(setUp);
}

// What a cutter of each installed model is sent at the end of a whole job
// (fed out after the cut) and at the end of a stopped one (the tool lifted
// and home, then the end of job), and how its language is read.
struct Family {
  const char* model;
  std::string wholeEnd, stoppedEnd;
  std::string end;  // the end of a job that is not fed out
  enum Language { hpgl, dmpl, gpgl, preart, gcode, knifeHpgl, zephra } language;
};

const std::vector<Family>& Families() {
  static const std::vector<Family> all = {
      {"HP-GL Plotter", "PG;", "PU0,0;PU;SP0;", "PU;SP0;", Family::hpgl},
      {"ROLAND CAMM-1", "!PG0;", "PU;", "PU;", Family::hpgl},
      {"GRAPHTEC CE", "SO0,", "M0,0,\x03", "M0,0,\x03", Family::gpgl},
      {"DIKA 600", " @ ", "U0,0  U F0 @ ", "U F0 @ ", Family::dmpl},
      {"SUMMA D60", "F0 ", "A U0,0 F0 ", "F0 ", Family::dmpl},
      {"PREART", "\nO", "M0,0\n", "M0,0\n", Family::preart},
      {"GCODE", "M2\n", "G00X0.000Y0.000\nM2\n", "M2\n", Family::gcode},
      // The router lifts its tool to the panel's height, 1 (100 steps).
      {"APD ROUTER", "PU;", "PU;Z100;PU0,0;PU;", "PU;", Family::hpgl},
      {"CADLINK FASTBOARD", "PU;", "PU;", "PU;", Family::knifeHpgl},
      {"ZEPHRA", "\xA0\x0D", "\xB6\xB6\xB6\xB6\xB6\xA0\x0D", "\xA0\x0D", Family::zephra},
  };
  return all;
}

const Family* FamilyOf(const std::string& model) {
  for (const Family& f : Families())
    if (model == f.model) return &f;
  return nullptr;
}

cutting::test::StreamReading Read(const Family& family, const std::string& bytes, const cutting::PInformation& model,
                                  const fs::path& dir) {
  const double step = 1.0 / std::atof(model[10].c_str());
  switch (family.language) {
    case Family::hpgl: {
      const fs::path file = dir / "reading.plt";
      std::ofstream(file, std::ios::binary) << bytes;
      return cutting::test::ReadHpglWithHp2xx(file);
    }
    case Family::dmpl: return cutting::test::ReadDmpl(bytes);
    case Family::gpgl: return cutting::test::ReadGpgl(bytes, step);
    case Family::preart: return cutting::test::ReadPreart(bytes, step);
    case Family::gcode: return cutting::test::ReadGcode(bytes);
    case Family::knifeHpgl: return cutting::test::ReadKnifeHpgl(bytes, step);
    case Family::zephra:
      return cutting::test::ReadZephra(
          bytes, cutting::test::ReadZephraTable(ProgramDataDir() / "cutting" / "zephra_table.txt"), step);
  }
  return {};
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Each installed model on a line of its own: the whole job, then the same
// job stopped by `stop` while the line is slow. Whole commands of the job,
// nothing cut that the job does not cut, then the tool lifted and home and
// the end of job; not taken for a cut.
void CutAndStopEachModel(RoadWindow& w, cutting::CColorCutDialog* cut, const std::function<void()>& stop) {
  const int models = cutting::GetNbPlotter(Folders().program.string());
  ASSERT_EQ(models, static_cast<int>(Families().size()));
  for (int i = 0; i < models; ++i) {
    cutting::PInformation model;
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), i, &model));
    SCOPED_TRACE(model[1]);
    const Family* family = FamilyOf(model[1]);
    ASSERT_NE(family, nullptr) << "a model this test does not know";
    CutterLine line;
    ASSERT_FALSE(line.path.empty());
    SetPort(cut, i, line.path);
    QTest::keyClick(cut->plotterList, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    ASSERT_EQ(cut->plotterList->currentIndex(), i);

    // The whole job, on the line set up as the model says: 9600 baud,
    // eight bits, no parity, one stop bit, the RTS/CTS handshake and no
    // XON/XOFF.
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
    const std::string whole = line.Take();
    const termios t = line.Settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_TRUE(EndsWith(whole, family->wholeEnd))
        << "the job ends with " << Printable(whole.substr(whole.size() > 60 ? whole.size() - 60 : 0));
    const cutting::test::StreamReading all = Read(*family, whole, model, w.box.dir);
    for (const std::string& f : all.faults) ADD_FAILURE() << "the whole job does not read: " << f;
    EXPECT_GT(all.strokes.size(), 100u);

    // The same job stopped in its middle.
    line.chunk = 64;
    QTimer::singleShot(700, cut, stop);
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::aborted) << cut->Panel().LastError();
    line.chunk = 1 << 16;
    const std::string stopped = line.Take();
    ASSERT_LT(stopped.size(), whole.size() / 2) << "the job was not stopped in its middle";
    size_t common = 0;
    while (common < stopped.size() && stopped[common] == whole[common]) ++common;
    EXPECT_GT(common, stopped.size() / 2);
    EXPECT_TRUE(EndsWith(stopped, family->stoppedEnd))
        << "the stopped job ends with " << Printable(stopped.substr(common > 40 ? common - 40 : 0));
    const cutting::test::StreamReading part = Read(*family, stopped, model, w.box.dir);
    for (const std::string& f : part.faults) ADD_FAILURE() << "the stopped job does not read: " << f;
    std::set<std::pair<long, long>> cutPoints;
    for (const auto& s : all.strokes)
      for (const auto& p : s) cutPoints.insert({std::lround(p.x * 1000), std::lround(p.y * 1000)});
    int stray = 0;
    for (const auto& s : part.strokes)
      for (const auto& p : s) stray += cutPoints.count({std::lround(p.x * 1000), std::lround(p.y * 1000)}) ? 0 : 1;
    EXPECT_EQ(stray, 0) << "points cut that the job does not cut";
    EXPECT_GT(part.strokes.size(), 0u);
  }
}

// The sign copied over itself into a long job, the panel opened with F10
// to cut on a line (null when it did not open).
cutting::CColorCutDialog* LongJobOnTheLine(RoadWindow& w) {
  DrawSign(w);
  const size_t drawn = w.Live().size();
  // Long enough to outlast what the line holds on its way.
  Repeat(w, 24);
  EXPECT_EQ(w.Live().size(), drawn * 25);
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  if (!cut) return nullptr;
  EXPECT_EQ(cut->Panel().LayerColors().size(), 2u);
  Tick(cut->toFile, false);
  EXPECT_TRUE(cut->feed->isChecked()) << "the media is fed out after the cut";
  cutting::CutEnv().deviceTimeoutMs = 20000;
  return cut;
}

// The copies lie on one another: the program may warn of paths cut twice,
// and says nothing else.
void ExpectOnlyTheTwiceCutWarning(const ScopedMessageRecorder& messages) {
  for (const auto& m : messages.Messages())
    EXPECT_NE(std::string(m.text.GetString()).find("identiques"), std::string::npos) << m.text.GetString();
}

TEST(CutterLine, EachModelTakesTheLineAsItsCutterNeedsAndAnAbortLeavesItClean) {
  RoadWindow w("cutter_line");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  cutting::CColorCutDialog* cut = LongJobOnTheLine(w);
  ASSERT_NE(cut, nullptr);
  CutAndStopEachModel(w, cut, [cut] { QTest::mouseClick(cut->abortButton, Qt::LeftButton); });
  ExpectOnlyTheTwiceCutWarning(messages);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
}

// With "spooler" ticked in the options, the whole job is made first and
// sent at once under a wait window; its button stops the sending between
// two commands, and each cutter is left as "Annuler" leaves it. The
// options' OK leaves what they do not show as it was (the router's lift).
TEST(CutterLine, AJobSentWholeAndStoppedFromTheWaitWindowLeavesEachCutterClean) {
  RoadWindow w("cutter_line_whole");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  cutting::CColorCutDialog* cut = LongJobOnTheLine(w);
  ASSERT_NE(cut, nullptr);
  bool ticked = false;
  WhenModal<cutting::CDExtraDecoupe>([&](cutting::CDExtraDecoupe* dlg) {
    Tick(dlg->useSpooler, true);
    ticked = dlg->useSpooler->isChecked();
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(cut->optionsButton, Qt::LeftButton);
  ASSERT_TRUE(ticked);
  CutAndStopEachModel(w, cut, [cut] {
    // A job sent as it is made (ZEPHRA's byte stream) has no wait window.
    if (cutting::CWaitCutting* wait = cut->WaitWindow())
      QTest::mouseClick(wait->cancelButton, Qt::LeftButton);
    else
      QTest::mouseClick(cut->abortButton, Qt::LeftButton);
  });
  ExpectOnlyTheTwiceCutWarning(messages);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  cutting::CutEnv().WriteProfileInt("Spooler", "UseSpooler", 0);
}

// The cutter unplugged in the middle of a job, or switched off so that it
// takes no more data: the cut is not taken for done, and the program says
// that the cutter has part of the job and what happened to which port, in
// its own words, in French and in English.
TEST(CutterLine, ACutterUnpluggedOrSwitchedOffInTheMiddleOfTheJobIsSaidAndTheCutIsNotDone) {
  RoadWindow w("cutter_unplugged");
  ScopedMessageRecorder messages;
  FrenchAfter french;
  SetStringLanguage("fr");
  DrawSign(w);
  Repeat(w, 24);
  struct Case {
    const char* language;
    bool unplugged;  // else switched off
    std::string stopped, port;
  };
  const Case cases[] = {
      {"fr", true,
       "La d\xE9" "coupe s'est arr\xEAt\xE9" "e pendant l'envoi : le d\xE9" "coupeur n'a re\xE7u qu'une partie du travail.",
       "Port %1 : la liaison avec le p\xE9riph\xE9rique a \xE9" "chou\xE9 (erreur d'entr\xE9" "e/sortie). V\xE9rifiez le c\xE2" "ble et le d\xE9" "coupeur."},
      {"fr", false,
       "La d\xE9" "coupe s'est arr\xEAt\xE9" "e pendant l'envoi : le d\xE9" "coupeur n'a re\xE7u qu'une partie du travail.",
       "Port %1 : le d\xE9" "coupeur n'a pas pris les donn\xE9" "es en 1500 ms. Est-il allum\xE9 et en ligne ?"},
      {"en", true, "The cut stopped while it was being sent: the cutter received only part of the job.",
       "Port %1: the connection to the device failed (input/output error). Check the cable and the cutter."},
      {"en", false, "The cut stopped while it was being sent: the cutter received only part of the job.",
       "Port %1: the cutter did not take the data within 1500 ms. Is it switched on and online?"},
  };
  cutting::CutEnv().deviceTimeoutMs = 1500;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.unplugged ? ", unplugged" : ", switched off"));
    SetStringLanguage(c.language);
    w.Focus();
    w.Key(Qt::Key_F10);
    auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(cut, nullptr);
    Tick(cut->toFile, false);
    CutterLine line;
    ASSERT_FALSE(line.path.empty());
    SetPort(cut, 0, line.path);
    QTest::keyClick(cut->plotterList, Qt::Key_Home);
    messages.Clear();
    line.chunk = 64;
    if (c.unplugged)
      QTimer::singleShot(500, cut, [&line] { line.Unplug(); });
    else
      QTimer::singleShot(500, cut, [&line] { line.chunk = 0; });
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed) << cut->Panel().LastError();
    EXPECT_EQ(cut->Panel().RunningJob(), nullptr);
    std::vector<std::string> said;
    for (const auto& m : messages.Messages()) {
      const std::string text = m.text.GetString();
      if (text.find("identiques") == std::string::npos && text.find("identical") == std::string::npos)
        said.push_back(text);
    }
    ASSERT_EQ(said.size(), 1u);
    std::string port = c.port;
    port.replace(port.find("%1"), 2, line.path);
    EXPECT_EQ(said[0], c.stopped + "\n" + port);
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
    line.chunk = 1 << 16;
  }
}

// The alignment check of each model: the head travels to the far side of
// the job and back with the tool up, and the line is left as the end of a
// job leaves it; nothing is cut. A router's tool goes up to the panel's
// height, as in the cut.
TEST(CutterLine, TheAlignmentCheckOfEachModelCutsNothing) {
  RoadWindow w("cutter_alignment");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  const int models = cutting::GetNbPlotter(Folders().program.string());
  DrawSign(w);
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  Tick(cut->toFile, false);
  for (int i = 0; i < models; ++i) {
    cutting::PInformation model;
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), i, &model));
    SCOPED_TRACE(model[1]);
    const Family* family = FamilyOf(model[1]);
    ASSERT_NE(family, nullptr);
    CutterLine line;
    SetPort(cut, i, line.path);
    QTest::keyClick(cut->plotterList, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    ASSERT_EQ(cut->plotterList->currentIndex(), i);
    QTest::mouseClick(cut->testButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
    const std::string check = line.Take();
    const cutting::test::StreamReading r = Read(*family, check, model, w.box.dir);
    for (const std::string& f : r.faults) ADD_FAILURE() << "the check does not read: " << f;
    EXPECT_EQ(r.strokes.size(), 0u) << "the check cuts: " << Printable(check);
    EXPECT_TRUE(EndsWith(check, family->end)) << Printable(check);
    // A router lifts its tool to the panel's height, as in the cut.
    for (size_t at = check.find("PU;Z"); at != std::string::npos; at = check.find("PU;Z", at + 1))
      EXPECT_EQ(check.compare(at, 8, "PU;Z100;"), 0) << Printable(check);
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
}

// A medium added through "Ajout Media" and chosen in the list sets the
// knife's pressure the cutter is sent at the start of the job, for each
// model whose language has a pressure command; in English as in French.
TEST(CutterLine, TheMediumChosenSetsThePressureTheCutterIsSent) {
  struct Case {
    const char* language;
    const char* name;
  };
  for (const Case& c : {Case{"fr", "Vinyle coul\xC3\xA9"}, Case{"en", "Cast vinyl"}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    RoadWindow w("cutter_medium");
    ScopedMessageRecorder messages;
    DrawSign(w);
    w.Focus();
    w.Key(Qt::Key_F10);
    auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(cut, nullptr);
    Tick(cut->toFile, false);
    const int before = cut->mediaCombo->count();
    WhenModal<cutting::VIzoMedia>([&](cutting::VIzoMedia* dlg) {
      TypeInto(dlg->name, QString::fromUtf8(c.name));
      dlg->speed->setValue(7);
      dlg->thickness->setValue(22);
      dlg->offset->setValue(12);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->addMediaButton, Qt::LeftButton);
    ASSERT_EQ(cut->mediaCombo->count(), before + 1);
    EXPECT_EQ(cut->mediaCombo->itemText(before), QString::fromUtf8(c.name));
    // The first row, then down to the new one with the keyboard.
    cut->mediaCombo->setFocus();
    cut->mediaCombo->setCurrentIndex(before - 1);
    QTest::keyClick(cut->mediaCombo, Qt::Key_Down);
    ASSERT_EQ(cut->mediaCombo->currentIndex(), before);
    EXPECT_EQ(cut->pressureSlider->value(), 22);
    EXPECT_EQ(cut->knifeOffset->value(), 12);
    // The models whose start carries the pressure: ROLAND "!FS", SUMMA "BP",
    // PREART "L".
    const struct {
      const char* model;
      std::string pressure;
    } sent[] = {{"ROLAND CAMM-1", "!FS22;"}, {"SUMMA D60", "BP22 "}, {"PREART", "\nL22\n"}};
    for (const auto& m : sent) {
      SCOPED_TRACE(m.model);
      const int i = cut->plotterList->findText(m.model);
      ASSERT_GE(i, 0);
      CutterLine line;
      SetPort(cut, i, line.path);
      cut->plotterList->setFocus();
      while (cut->plotterList->currentIndex() < i) QTest::keyClick(cut->plotterList, Qt::Key_Down);
      while (cut->plotterList->currentIndex() > i) QTest::keyClick(cut->plotterList, Qt::Key_Up);
      ASSERT_EQ(cut->plotterList->currentIndex(), i);
      EXPECT_EQ(cut->mediaCombo->currentText(), QString::fromUtf8(c.name)) << "the medium stays chosen";
      QTest::mouseClick(cut->cutButton, Qt::LeftButton);
      ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
      const std::string bytes = line.Take();
      EXPECT_NE(bytes.find(m.pressure), std::string::npos) << Printable(bytes.substr(0, 80));
    }
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
}

// A cut to a file that cannot be written whole (the files of this process
// limited to 4 KB, as a full disk stops them): the cut is not taken for
// done and the program says which file could not be written; the same in
// English.
TEST(CutterLine, ACutToAFileThatCannotBeWrittenWholeIsSaidAndNotDone) {
  RoadWindow w("cutter_file_limit");
  ScopedMessageRecorder messages;
  FrenchAfter french;
  SetStringLanguage("fr");
  DrawSign(w);
  struct Case {
    const char* language;
    const char* said;
  };
  for (const Case& c : {Case{"fr", "Fichier %1 : le fichier n'a pas pu \xEAtre \xE9" "crit (erreur syst\xE8me 27)."},
                        Case{"en", "File %1: the file could not be written (system error 27)."}}) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    w.Focus();
    w.Key(Qt::Key_F10);
    auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(cut, nullptr);
    Tick(cut->toFile, true);
    messages.Clear();
    const fs::path file = w.box.dir / (std::string("sign-") + c.language + ".cut");
    WhenModal<QFileDialog>([file](QFileDialog* dlg) { AnswerFileDialog(dlg, file); });
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed) << cut->Panel().LastError();
    std::string all;
    for (const auto& m : messages.Messages()) all += std::string(m.text.GetString()) + "|";
    std::string said = c.said;
    said.replace(said.find("%1"), 2, file.string());
    EXPECT_NE(all.find(said), std::string::npos) << all;
    Tick(cut->toFile, false);
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
}

// A cut file that cannot be made (in a folder of the system where no file
// can be made): the program says which file and why; the same in English.
TEST(CutterLine, ACutFileThatCannotBeMadeIsSaid) {
  RoadWindow w("cutter_file_name");
  ScopedMessageRecorder messages;
  FrenchAfter french;
  SetStringLanguage("fr");
  DrawSign(w);
  struct Case {
    const char* language;
    const char* said;
  };
  for (const Case& c : {Case{"fr", "Fichier /proc/sign.cut : le fichier n'a pas pu \xEAtre cr\xE9\xE9 (erreur syst\xE8me 2)."},
                        Case{"en", "File /proc/sign.cut: the file could not be created (system error 2)."}}) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    w.Focus();
    w.Key(Qt::Key_F10);
    auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
    ASSERT_NE(cut, nullptr);
    Tick(cut->toFile, true);
    messages.Clear();
    const fs::path file = "/proc/sign.cut";
    WhenModal<QFileDialog>([file](QFileDialog* dlg) { AnswerFileDialog(dlg, file); });
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed) << cut->Panel().LastError();
    ASSERT_EQ(messages.Count(), 1u) << cut->Panel().LastError();
    EXPECT_EQ(std::string(messages.Last().text.GetString()), c.said);
    Tick(cut->toFile, false);
    QTest::mouseClick(cut->backButton, Qt::LeftButton);
    QApplication::processEvents();
  }
}

}  // namespace cutter_line_test
