// The cutters installed with the program, tried as a new user tries them:
// settings of their own, a two-colour sign drawn in the main window (a
// square, a circle, a letter with a hole), the cutting panel opened with
// F10, each model chosen in turn and the sign cut to a file whose full path
// is typed in the file window, then down a pseudo-terminal made by socat.
// Each stream is read back in its family's language (hp2xx for HP-GL, the
// small readers of cutting/tests/stream_readers.h for the others) and its
// pen-down outlines must be the sign's, in size and place, to a cutter step.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/testing/typing.h"
#include "app/colour/color_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/text/text_commands.h"
#include "app/colour/palette_window.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/output_device.h"
#include "cutting/engine/plotter_library.h"
#include "cutting/tests/private_cupsd.h"
#include "cutting/tests/stream_readers.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "app/testing/road_window.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
using cutting::test::MmPoint;
using cutting::test::MmStroke;
using cutting::test::StreamReading;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCircleTool = 33062;
constexpr CommandId kCutterSetUp = 33006;
constexpr COLORREF kRed = RGB(255, 0, 0);

// The language a cutter family's stream is read in.
enum class Language { hpgl, dmpl, gpgl, preart, gcode, knifeHpgl, zephra };

// Every model installed with the program and how its stream is read.
const std::map<std::string, Language> kShippedModels = {
    {"HP-GL Plotter", Language::hpgl},   {"ROLAND CAMM-1", Language::hpgl},
    {"GRAPHTEC CE", Language::gpgl},     {"DIKA 600", Language::dmpl},
    {"SUMMA D60", Language::dmpl},       {"PREART", Language::preart},
    {"GCODE", Language::gcode},          {"APD ROUTER", Language::hpgl},
    {"CADLINK FASTBOARD", Language::knifeHpgl}, {"ZEPHRA", Language::zephra},
};

StreamReading Read(Language language, const fs::path& file, const cutting::PInformation& model) {
  const double step = 1.0 / std::atof(model[10].c_str());
  const std::string bytes = ReadAll(file);
  switch (language) {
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

// One outline of the sign, in millimetres on the cutter's axes.
struct Outline {
  std::string what;
  std::vector<MmPoint> points;  // closed, finely flattened
  double left, bottom, right, top;
};

MmPoint Mm(double x, double y) { return {x * 25.4 / 10000, y * 25.4 / 10000}; }

Outline Bound(std::string what, std::vector<MmPoint> points) {
  Outline o{std::move(what), std::move(points), 1e9, 1e9, -1e9, -1e9};
  for (const MmPoint& p : o.points) {
    o.left = std::min(o.left, p.x);
    o.right = std::max(o.right, p.x);
    o.bottom = std::min(o.bottom, p.y);
    o.top = std::max(o.top, p.y);
  }
  return o;
}

// The outlines the knife must follow: each contour of each path, and the
// circle from its centre and radius.
std::vector<Outline> SignOutlines(const std::vector<SElem*>& elements) {
  std::vector<Outline> out;
  for (SElem* e : elements) {
    if (e->IsCircle()) {
      const CRect b = EditingWindow::Box(e);
      const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0, r = b.Width() / 2.0;
      std::vector<MmPoint> pts;
      for (int k = 0; k <= 3600; ++k)
        pts.push_back(Mm(cx + r * std::cos(k * M_PI / 1800), cy + r * std::sin(k * M_PI / 1800)));
      out.push_back(Bound("the circle", pts));
      continue;
    }
    auto* path = dynamic_cast<EPath*>(e);
    if (!path) continue;
    for (EPath* contour : Contours(path)) {
      std::vector<CPoint> flat;
      contour->FlattenAll(flat, nullptr, 1.0);
      delete contour;
      std::vector<MmPoint> pts;
      for (CPoint p : flat) pts.push_back(Mm(p.x, p.y));
      if (!pts.empty()) pts.push_back(pts.front());
      out.push_back(Bound("a contour of a path", pts));
    }
  }
  return out;
}

double DistanceToOutline(MmPoint p, const Outline& o) {
  double best = 1e18;
  for (size_t k = 0; k + 1 < o.points.size(); ++k) {
    const MmPoint a = o.points[k], b = o.points[k + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    const double t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// The reading holds one closed stroke round each outline, of its size and
// at its place to a cutter step (curves: and the flattening's 0.05 mm), and
// no pen-down point off the outlines by more than a step on each axis.
void ExpectTheSign(const StreamReading& r, const std::vector<Outline>& sign, double stepMm) {
  for (const std::string& f : r.faults) ADD_FAILURE() << "the language does not read it: " << f;
  const double unit = std::max(stepMm, r.quantumMm);
  const double onOutline = unit * std::sqrt(2.0) + 0.011, box = unit + 0.05 + 0.011;
  EXPECT_EQ(r.strokes.size(), sign.size()) << "one cut an outline";
  for (const Outline& o : sign) {
    const bool found = std::any_of(r.strokes.begin(), r.strokes.end(), [&](const MmStroke& s) {
      double l = 1e9, b = 1e9, rt = -1e9, t = -1e9;
      for (const MmPoint& p : s) {
        l = std::min(l, p.x), rt = std::max(rt, p.x), b = std::min(b, p.y), t = std::max(t, p.y);
      }
      const bool closed = std::hypot(s.front().x - s.back().x, s.front().y - s.back().y) <= onOutline;
      return closed && std::abs(l - o.left) <= box && std::abs(rt - o.right) <= box &&
             std::abs(b - o.bottom) <= box && std::abs(t - o.top) <= box;
    });
    EXPECT_TRUE(found) << "no closed cut round " << o.what << " (" << o.left << ", " << o.bottom << ") - ("
                       << o.right << ", " << o.top << ") mm";
  }
  int off = 0;
  double worst = 0;
  for (const MmStroke& s : r.strokes)
    for (const MmPoint& p : s) {
      double d = 1e18;
      for (const Outline& o : sign) d = std::min(d, DistanceToOutline(p, o));
      worst = std::max(worst, d);
      off += d > onOutline ? 1 : 0;
    }
  EXPECT_EQ(off, 0) << "pen-down points off the sign, the worst " << worst << " mm away";
}

// Types the text into the window as the keyboard does, one key after the
// other through the window system (a pop-up open over the window takes
// them, as it would on the screen), letting the window work between keys.
void TypeIntoWindow(QWidget* window, const QString& text) {
  for (const QChar c : text) {
    QWindow* target = window->windowHandle();
    if (QWidget* popup = QApplication::activePopupWidget()) target = popup->windowHandle();
    QTest::keyClick(target, c.toLatin1());
    QTest::qWait(5);
  }
}

// The cut-to-file window answered by typing the full path of `file` into
// its name field and Return. Its text must be the path typed; a window left
// open (a pop-up holding the keys) is ended after a while so that the test
// fails instead of hanging.
void AnswerWithATypedPath(const fs::path& file, QString* typed) {
  WhenModal<QFileDialog>([file, typed](QFileDialog* dlg) {
    QPointer<QFileDialog> guard(dlg);
    QTimer::singleShot(15000, dlg, [guard] {
      if (!guard || !guard->isVisible()) return;
      ADD_FAILURE() << "the file window took no more keys";
      if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
      guard->reject();
    });
    auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 10000)) << "the name field has no focus";
    TypeIntoWindow(dlg, QString::fromStdString(file.string()));
    QTest::qWait(50);
    *typed = edit->text();
    TypeIntoWindow(dlg, "\r");
  });
}

// A pseudo-terminal standing for the cutter's line, made by socat: the
// program writes to the terminal at `link` and socat copies what the line
// carries to `received`.
struct SocatLine {
  QProcess socat;
  fs::path link, received;
  bool Start(const fs::path& dir) {
    link = dir / "cutter-line";
    received = dir / "cutter-line.bytes";
    fs::remove(link);
    fs::remove(received);
    socat.start("socat", {"-u", QString::fromStdString("pty,raw,echo=0,link=" + link.string()),
                          QString::fromStdString("open:" + received.string() + ",creat,trunc")});
    if (!socat.waitForStarted(5000)) return false;
    return QTest::qWaitFor([this] { return fs::exists(link); }, 5000);
  }
  // What reached the line, once it has been quiet for a while.
  std::string Received() {
    std::uintmax_t size = 0;
    int quiet = 0;
    for (int waited = 0; waited < 5000 && quiet < 300; waited += 25) {
      QTest::qWait(25);
      std::error_code ec;
      const std::uintmax_t now = fs::file_size(received, ec);
      quiet = !ec && now == size && now > 0 ? quiet + 25 : 0;
      if (!ec) size = now;
    }
    socat.terminate();
    socat.waitForFinished(2000);
    return ReadAll(received);
  }
  ~SocatLine() {
    if (socat.state() != QProcess::NotRunning) {
      socat.kill();
      socat.waitForFinished(2000);
    }
  }
};

void Tick(QCheckBox* box, bool on) {
  if (box->isChecked() != on)
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2));
  ASSERT_EQ(box->isChecked(), on);
}

}  // namespace

TEST(ShippedCutters, EveryModelCutsTheSignToATypedFileAndDownAPseudoTerminal) {
  RoadWindow w("shipped_cutters");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");

  // A new user's folder holds every model installed with the program.
  const fs::path shipped = ProgramDataDir() / "cutting" / "plotters.cfg";
  ASSERT_EQ(ReadAll(Folders().program / "cutting" / "plotters.cfg"), ReadAll(shipped));
  const int models = cutting::GetNbPlotter(Folders().program.string());
  std::vector<cutting::PInformation> records(static_cast<size_t>(models));
  for (int i = 0; i < models; ++i) {
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), i, &records[static_cast<size_t>(i)]));
    EXPECT_EQ(kShippedModels.count(records[static_cast<size_t>(i)][1]), 1u)
        << records[static_cast<size_t>(i)][1] << " has no reader in this test";
  }
  ASSERT_EQ(models, static_cast<int>(kShippedModels.size()));

  // The sign: a square, a red circle and a letter O turned into a path.
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(24000, 24000))), nullptr);
  w.Choose(kCircleTool);
  w.Drag(w.Dev(CPoint(38000, 16000)), w.Dev(CPoint(46000, 16000)));
  ASSERT_TRUE(w.Live().back()->IsCircle());
  SElem* circle = w.Live().back();
  w.ChooseFont(true, "DejaVu Sans", "20");
  ASSERT_NE(w.TypeText(w.Dev(CPoint(56000, 9000)), "O"), nullptr);
  w.ClickOn(EditingWindow::Box(w.Live().back()).CenterPoint());
  w.Choose(cmd::kTextToPaths);
  ASSERT_EQ(w.Selected().size(), 2u) << "the O and its counter";
  for (SElem* e : w.Selected()) ASSERT_TRUE(e->IsPath());
  {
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
  }
  w.ClickOnPaper();
  const std::vector<Outline> sign = SignOutlines(w.Live());
  ASSERT_EQ(sign.size(), 4u);

  // F10: the panel lists every model. No medium was kept, so that no knife
  // offset swings the blade round the corners: each outline is cut as drawn.
  cutting::CutEnv().WriteProfileInt("Cut", "Media", -1);
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  ASSERT_EQ(cut->plotterList->count(), models);
  ASSERT_EQ(cut->Panel().LayerColors().size(), 2u) << "two colours";

  // Each model to a file whose full path is typed in the file window.
  Tick(cut->toFile, true);
  for (int i = 0; i < models; ++i) {
    const cutting::PInformation& model = records[static_cast<size_t>(i)];
    SCOPED_TRACE(model[1] + " to a file");
    if (i > 0) QTest::keyClick(cut->plotterList, Qt::Key_Down);
    ASSERT_EQ(cut->plotterList->currentIndex(), i);
    const fs::path file = w.box.dir / ("model-" + std::to_string(i) + ".cut");
    QString typed;
    AnswerWithATypedPath(file, &typed);
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    EXPECT_EQ(typed.toStdString(), file.string()) << "the path typed in the file window";
    ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
    ExpectTheSign(Read(kShippedModels.at(model[1]), file, model), sign, 1.0 / std::atof(model[10].c_str()));
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");

  // Each model down a pseudo-terminal, its path typed as the port in the
  // cutter set-up.
  Tick(cut->toFile, false);
  for (int i = 0; i < models; ++i) {
    const cutting::PInformation& model = records[static_cast<size_t>(i)];
    SCOPED_TRACE(model[1] + " down a pseudo-terminal");
    SocatLine line;
    ASSERT_TRUE(line.Start(w.box.dir)) << "socat did not make the pseudo-terminal";
    bool setUp = false;
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      setUp = true;
      dlg->models->setCurrentRow(i);
      dlg->port->lineEdit()->clear();
      TypeInto(dlg->port->lineEdit(), QString::fromStdString(line.link.string()));
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(cut->plotterSetting, Qt::LeftButton);
    ASSERT_TRUE(setUp);
    cutting::PInformation stored;
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), i, &stored));
    EXPECT_EQ(stored[25], line.link.string()) << "the port kept in the model";
    QTest::keyClick(cut->plotterList, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    ASSERT_EQ(cut->plotterList->currentIndex(), i);
    QTest::mouseClick(cut->cutButton, Qt::LeftButton);
    ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
    const std::string bytes = line.Received();
    ASSERT_FALSE(bytes.empty());
    const fs::path copy = w.box.dir / ("model-" + std::to_string(i) + ".line");
    {
      std::ofstream f(copy, std::ios::binary);
      f << bytes;
    }
    ExpectTheSign(Read(kShippedModels.at(model[1]), copy, model), sign, 1.0 / std::atof(model[10].c_str()));
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
}

namespace {

// The ports of a computer of the test's own: a folder standing for /dev
// whose entries lead to character devices, and one that is a plain file.
void MakeDevices(const fs::path& dev) {
  fs::create_directories(dev / "usb");
  for (const char* name : {"ttyS0", "ttyUSB0", "ttyACM0", "lp0", "usb/lp0"}) fs::create_symlink("/dev/null", dev / name);
  std::ofstream(dev / "ttyS1") << "not a device";
}

// The cutter set-up opened from the configuration menu; `answer` runs in it.
void OpenCutterSetUp(RoadWindow& w, const std::function<void(cutting::CSetupPlotter*)>& answer) {
  bool shown = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    shown = true;
    answer(dlg);
  });
  w.Choose(kCutterSetUp);
  EXPECT_TRUE(shown);
}

std::string Shown(const ScopedMessageRecorder& m) { return m.Count() ? std::string(m.Last().text.GetString()) : std::string(); }

}  // namespace

// The set-up offers the ports of this computer (serial, USB-serial and
// printer ports present), "USB" and a file; the older names map to the
// devices present of their kind. Without a port, or with one that cannot be
// opened, "Découper" says which cutter and port, and where the port is
// chosen; a cutter set to a file asks for one.
TEST(ShippedCutters, PortsOfThisComputerAndWhatTheCutSaysWithoutOne) {
  RoadWindow w("cutter_ports");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  MakeDevices(w.box.dir / "dev");
  cutting::CutEnv().deviceFolder = (w.box.dir / "dev").string();
  const std::string dev = cutting::CutEnv().deviceFolder;
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(24000, 24000))), nullptr);
  // The menu the messages name: Configuration > Découpeur.
  {
    QAction* setUp = FindMenuAction(w.frame->menuBar(), kCutterSetUp);
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(setUp->text().remove('&').section('\t', 0, 0), QString::fromUtf8("D\xC3\xA9" "coupeur"));
    bool underConfiguration = false;
    for (QAction* top : w.frame->menuBar()->actions())
      if (top->menu() && top->menu()->actions().contains(setUp))
        underConfiguration = top->text().remove('&') == "Configuration";
    EXPECT_TRUE(underConfiguration);
  }

  // The ports offered, in order, and the older names of model 0's port.
  OpenCutterSetUp(w, [&](cutting::CSetupPlotter* dlg) {
    QStringList offered;
    for (int i = 0; i < dlg->port->count(); ++i) offered << dlg->port->itemText(i);
    QStringList expected;
    for (const char* d : {"/ttyS0", "/ttyUSB0", "/ttyACM0", "/lp0", "/usb/lp0"}) expected << QString::fromStdString(dev + d);
    ASSERT_GE(offered.size(), expected.size() + 2);
    EXPECT_EQ(offered.mid(0, expected.size()), expected);
    EXPECT_EQ(offered[offered.size() - 2], "USB");
    EXPECT_EQ(dlg->port->itemData(dlg->port->count() - 1).toString(), "FILE:");
    EXPECT_TRUE(offered.back().startsWith("Fichier (")) << offered.back().toStdString();
    EXPECT_EQ(dlg->port->currentText(), "") << "no port chosen yet";
    dlg->port->setCurrentText("COM2");
    EXPECT_TRUE(dlg->device->isEnabled());
    EXPECT_EQ(dlg->device->placeholderText().toStdString(), dev + "/ttyUSB0") << "the second serial port";
    dlg->port->setCurrentText("LPT2");
    EXPECT_EQ(dlg->device->placeholderText().toStdString(), dev + "/usb/lp0") << "the second printer port";
    dlg->port->setCurrentIndex(0);
    EXPECT_FALSE(dlg->device->isEnabled()) << "a device needs no other";
    dlg->reject();
  });

  // No port: the cutter is named, and where its port is chosen.
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  Tick(cut->toFile, false);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(Shown(messages), "Aucun port n'est choisi pour le d\xE9" "coupeur \xAB HP-GL Plotter \xBB. Choisissez son port "
                             "dans Configuration > D\xE9" "coupeur, ou cochez \xAB \xC9" "crire sur fichier \xBB.");
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();

  // A device typed that this computer does not have: refused at the cut,
  // with the port, the reason and where to choose another.
  messages.Clear();
  OpenCutterSetUp(w, [&](cutting::CSetupPlotter* dlg) {
    dlg->models->setCurrentRow(0);
    QTest::keyClicks(dlg->port->lineEdit(), "/dev/pavrino-unplugged-cutter");
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  EXPECT_EQ(messages.Count(), 0u) << Shown(messages);
  w.Focus();
  w.Key(Qt::Key_F10);
  cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::failed);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(Shown(messages), "Impossible d'initialiser votre d\xE9" "coupeur. V\xE9rifiez votre configuration\n"
                             "Port /dev/pavrino-unplugged-cutter : ce p\xE9riph\xE9rique n'existe pas sur cet ordinateur. "
                             "Le d\xE9" "coupeur est-il branch\xE9 et allum\xE9 ?\n"
                             "Choisissez le port du d\xE9" "coupeur dans Configuration > D\xE9" "coupeur.");
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();

  // A path that is no device is refused by the set-up; a file chosen as the
  // port makes "Découper" ask for the file.
  messages.Clear();
  std::ofstream(w.box.dir / "plain.txt") << "keep";
  OpenCutterSetUp(w, [&](cutting::CSetupPlotter* dlg) {
    dlg->models->setCurrentRow(0);
    dlg->port->lineEdit()->clear();
    TypeInto(dlg->port->lineEdit(), QString::fromStdString((w.box.dir / "plain.txt").string()));
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible()) << "a plain file is no port";
    dlg->port->setCurrentIndex(dlg->port->findData("FILE:"));
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
  });
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(Shown(messages).find((w.box.dir / "plain.txt").string()), std::string::npos) << Shown(messages);
  EXPECT_EQ(ReadAll(w.box.dir / "plain.txt"), "keep");
  cutting::PInformation model;
  ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), 0, &model));
  EXPECT_EQ(model[25], "FILE:");
  messages.Clear();
  w.Focus();
  w.Key(Qt::Key_F10);
  cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  ASSERT_FALSE(cut->toFile->isChecked());
  const fs::path file = w.box.dir / "to-file-port.plt";
  QString typed;
  AnswerWithATypedPath(file, &typed);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent);
  EXPECT_EQ(messages.Count(), 0u) << Shown(messages);
  const StreamReading r = cutting::test::ReadHpglWithHp2xx(file);
  ExpectTheSign(r, SignOutlines(std::vector<SElem*>(w.doc->m_holdList.begin(), w.doc->m_holdList.end())), 0.025);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  cutting::CutEnv().deviceFolder = "/dev";
}

// A print queue of the print service (a cupsd of the test's own with a
// capture backend) is offered by the set-up; chosen as the port, the cut
// reaches it raw and reads as the sign.
TEST(ShippedCutters, APrintQueueIsOfferedAsAPortAndTakesTheCut) {
  pavrino::cups_fixture::PrivateCupsd cupsd;
  std::string reason;
  if (!cupsd.Start(&reason) || !cupsd.AddCaptureQueue("Vinyl_Cutter", &reason)) GTEST_SKIP() << reason;
  cupsd.UseFromThisProcess();
  RoadWindow w("cutter_queue");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(24000, 24000))), nullptr);
  const std::vector<Outline> sign = SignOutlines(w.Live());
  OpenCutterSetUp(w, [&](cutting::CSetupPlotter* dlg) {
    dlg->models->setCurrentRow(0);
    const int at = dlg->port->findData("CUPS:Vinyl_Cutter");
    ASSERT_GE(at, 0) << "the queue is not offered";
    EXPECT_TRUE(dlg->port->itemText(at).contains("Vinyl_Cutter"));
    dlg->port->setCurrentIndex(at);
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  cutting::PInformation model;
  ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), 0, &model));
  EXPECT_EQ(model[25], "CUPS:Vinyl_Cutter");
  cutting::CutEnv().deviceTimeoutMs = 5000;
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  Tick(cut->toFile, false);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
  EXPECT_EQ(messages.Count(), 0u) << Shown(messages);
  std::vector<std::string> jobs;
  ASSERT_TRUE(cupsd.WaitForCaptures(1, 10000, &jobs)) << "the queue printed nothing";
  const fs::path copy = w.box.dir / "queue.plt";
  std::ofstream(copy, std::ios::binary) << jobs.front();
  ExpectTheSign(cutting::test::ReadHpglWithHp2xx(copy), sign, 0.025);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  cutting::CutEnv().deviceTimeoutMs = 10000;
}

// The router installed with the program, chosen in the panel, shows the
// router's settings (its depth and lift), and the depth typed there is the
// depth cut (the model shipped as a family the panel does not take for an
// engraver: no depth could be given, and it cut at the surface, "ZD-0;").
TEST(ShippedCutters, TheShippedRouterTakesTheDepthTypedInThePanel) {
  RoadWindow w("shipped_router");
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  const int models = cutting::GetNbPlotter(Folders().program.string());
  int router = -1;
  for (int i = 0; i < models; ++i) {
    cutting::PInformation record;
    ASSERT_TRUE(cutting::GetPlotterInfo(Folders().program.string(), i, &record));
    if (record[1] == "APD ROUTER") router = i;
  }
  ASSERT_GE(router, 0);
  ASSERT_NE(w.DrawRectangle(w.Dev(CPoint(8000, 8000)), w.Dev(CPoint(24000, 24000))), nullptr);
  w.ClickOnPaper();
  w.Focus();
  w.Key(Qt::Key_F10);
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  cut->plotterList->setCurrentIndex(router);
  QApplication::processEvents();
  ASSERT_TRUE(cut->routerBox->isVisible()) << "no router settings for the shipped router";
  ASSERT_TRUE(cut->zDown->isVisible());
  cut->zDown->setFocus();
  QTest::keyClick(cut->zDown, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(cut->zDown, QString("2").replace('.', cut->zDown->locale().decimalPoint()));
  QApplication::processEvents();
  Tick(cut->toFile, true);
  const fs::path file = w.box.dir / "router.cut";
  QString typed;
  AnswerWithATypedPath(file, &typed);
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  ASSERT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent) << cut->Panel().LastError();
  const std::string sent = ReadAll(file);
  // 2 mm at 1016 steps an inch.
  EXPECT_NE(sent.find("ZD-80;"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("ZD-0;"), std::string::npos) << sent;
  EXPECT_EQ(messages.Count(), 0u);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
}
