// The Brontel cutter from the main window, with a stand-in cutter on the USB
// bus: it stands at the libusb calls, so the cutter library, the cut job,
// the panel and the windows above it are the program's own. The cutter
// set-up offers the cutter once it is plugged in; F10 cuts the drawing with
// it; the tips, the pressure, the pause and a missing cutter.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/shell/app_settings.h"
#include "app/cutting/cutting_commands.h"
#include "app/shell/main_frame.h"
#include "app/testing/cut_panel_window.h"
#include "cutting/engine/cut_env.h"
#include "cutting/engine/cutport.h"
#include "cutting/engine/plotter_library.h"
#include "cutting/tests/brontel_device.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
using cutting::test::BrontelDevice;
using cutting::test::CutSegment;
using cutting::test::ScopedBrontel;

namespace {

constexpr COLORREF kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr unsigned kCutterSetUp = 33006;

// A closed rectangle drawn with the pen given (document units).
EPath* PenRect(int x, int y, int w, int h, COLORREF pen) {
  auto* p = new EPath();
  p->m_points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_closed = 1;
  p->SetPenColor(pen, 0);
  p->RecalcBounds(1);
  return p;
}

struct Window : CutPanelWindow {
  // "Configuration > Découpeur" from the menu bar.
  void SetUpCutter() {
    app.MainFrame()->Commands().UpdateAll();
    QAction* setup = FindMenuAction(app.MainFrame()->menuBar(), kCutterSetUp);
    ASSERT_NE(setup, nullptr);
    setup->trigger();
    Flush();
  }
  std::vector<COLORREF> PenColours() {
    std::vector<COLORREF> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased) out.push_back(e->GetPenColor());
    return out;
  }
  // Three colours, the blue one twice.
  void ThreeColours() {
    doc->m_elements.push_back(PenRect(10000, 10000, 10000, 10000, kRed));
    doc->m_elements.push_back(PenRect(30000, 10000, 10000, 10000, kGreen));
    doc->m_elements.push_back(PenRect(50000, 10000, 5000, 5000, kBlue));
    doc->m_elements.push_back(PenRect(50000, 30000, 5000, 5000, kBlue));
  }
};

// The program folder's models: the Brontel cutter's alone.
void InstallBrontelModel() {
  std::filesystem::create_directories(Folders().program / "cutting");
  std::filesystem::remove(cutting::PlotterFilePath(Folders().program.string()));
  const cutting::PInformation r = cutting::BrontelModelRecord();
  ASSERT_TRUE(cutting::WritePlotter(cutting::PlotterFilePath(Folders().program.string()), &r));
}

// A click on the box of a check box.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(7, box->height() / 2)); }

int ListRow(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return i;
  return -1;
}

// Steps of the cutter for document units (1/10000 inch).
long long Steps(long long units) { return units * cutting::kBrontelStepsPerInch / 10000; }

struct Box {
  long long left, top, right, bottom;
};

// The outline cut around a shape: the cut segments lying within a step of
// its rectangle, and the box they span.
Box CutBox(const std::vector<CutSegment>& cuts, const Box& near, int* count) {
  Box b{LLONG_MAX, LLONG_MAX, LLONG_MIN, LLONG_MIN};
  *count = 0;
  auto inside = [&near](long long x, long long y) {
    return x >= near.left - 1 && x <= near.right + 1 && y >= near.top - 1 && y <= near.bottom + 1;
  };
  for (const CutSegment& c : cuts) {
    if (!inside(c.x1, c.y1) || !inside(c.x2, c.y2)) continue;
    if (c.x1 == c.x2 && c.y1 == c.y2) continue;
    ++*count;
    b.left = std::min({b.left, c.x1, c.x2});
    b.right = std::max({b.right, c.x1, c.x2});
    b.top = std::min({b.top, c.y1, c.y2});
    b.bottom = std::max({b.bottom, c.y1, c.y2});
  }
  return b;
}

// Every point of the rectangle's outline, taken each few steps, lies on a
// cut segment (within a step).
bool OutlineCut(const std::vector<CutSegment>& cuts, const Box& r) {
  auto onSomeCut = [&cuts](double px, double py) {
    for (const CutSegment& c : cuts) {
      const double dx = static_cast<double>(c.x2 - c.x1), dy = static_cast<double>(c.y2 - c.y1);
      const double len2 = dx * dx + dy * dy;
      double t = len2 > 0 ? ((px - c.x1) * dx + (py - c.y1) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      if (std::hypot(c.x1 + t * dx - px, c.y1 + t * dy - py) <= 1.0) return true;
    }
    return false;
  };
  const double corners[5][2] = {{static_cast<double>(r.left), static_cast<double>(r.top)},
                                {static_cast<double>(r.right), static_cast<double>(r.top)},
                                {static_cast<double>(r.right), static_cast<double>(r.bottom)},
                                {static_cast<double>(r.left), static_cast<double>(r.bottom)},
                                {static_cast<double>(r.left), static_cast<double>(r.top)}};
  for (int e = 0; e < 4; ++e)
    for (double t = 0; t <= 1.0; t += 0.02) {
      const double px = corners[e][0] + t * (corners[e + 1][0] - corners[e][0]);
      const double py = corners[e][1] + t * (corners[e + 1][1] - corners[e][1]);
      if (!onSomeCut(px, py)) return false;
    }
  return true;
}

}  // namespace

// A new user with a Brontel cutter plugged in: the cutter set-up offers it,
// OK installs it, F10 opens the panel, the cutter is chosen in its list and
// "Découper" cuts the drawing with it. What went over USB reads back as the
// drawing: the axes exchanged back, steps of 1/1650 inch, each point the
// step from the one before.
TEST(BrontelCutter, OfferedInTheSetUpWhenPluggedInItCutsTheDrawingFromF10) {
  Sandbox box("brontel_road");
  ScopedBrontel bus;
  BrontelDevice& cutter = *bus.cutter;
  Window w;
  ASSERT_TRUE(w.Open());
  // A tall rectangle and a wide one: exchanged axes would show.
  w.doc->m_elements.push_back(PenRect(10000, 10000, 5000, 20000, kRed));
  w.doc->m_elements.push_back(PenRect(30000, 10000, 20000, 5000, kBlue));

  // Configuration > Découpeur: the cutter plugged in is among the models.
  bool offered = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    const int row = ListRow(dlg->models, "BRONTEL");
    offered = row >= 0;
    if (offered) {
      dlg->models->setCurrentRow(row);
      EXPECT_EQ(dlg->port->currentText(), "USB");
    }
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  w.SetUpCutter();
  ASSERT_TRUE(offered);
  EXPECT_EQ(cutter.opens, 0);  // looked for, not opened
  EXPECT_EQ(cutter.exits, cutter.inits);

  // F10, and the Brontel cutter chosen in the panel's list of cutters. No
  // medium was kept: the knife offset is the cutter's own, 13.
  cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
  cutting::CutEnv().WriteProfileInt("Cut", "Media", -1);
  w.app.MainFrame()->activateWindow();  // back from the set-up's window
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.app.MainFrame()));
  QTest::keyClick(w.view, Qt::Key_F10);
  Flush();
  cutting::CColorCutDialog* panel = w.Panel();
  ASSERT_NE(panel, nullptr);
  const int brontel = panel->plotterList->findText("BRONTEL");
  ASSERT_GE(brontel, 0);
  if (panel->plotterList->currentIndex() != brontel) {
    panel->plotterList->setFocus();
    for (int i = 0; i < panel->plotterList->count() && panel->plotterList->currentIndex() != brontel; ++i)
      QTest::keyClick(panel->plotterList, panel->plotterList->currentIndex() < brontel ? Qt::Key_Down : Qt::Key_Up);
  }
  ASSERT_EQ(panel->plotterList->currentIndex(), brontel);
  ASSERT_TRUE(panel->Panel().CutportReady());
  EXPECT_FALSE(panel->toFile->isVisible());
  EXPECT_EQ(panel->pauseButton->text(), "Tips");
  // Opened with a hello, then the panel's pressure (once more as the edit
  // shows it): Z step 450 on the scale of the cutter, (450 + 300) / 9.
  const std::vector<int> opening = cutter.Codes();
  ASSERT_GE(opening.size(), 2u);
  EXPECT_EQ(opening[0], 0x40);
  EXPECT_TRUE(std::all_of(opening.begin() + 1, opening.end(), [](int c) { return c == 0x01; }));
  for (const auto& p : cutter.Taken(0x01)) EXPECT_EQ(p.value, 83);

  if (!panel->feed->isChecked()) Tick(panel->feed);
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  EXPECT_EQ(panel->pauseButton->text(), "Tips");

  // The strokes, the end of the job, then the feed by the job's length.
  const std::vector<int> all = cutter.Codes();
  const std::vector<int> codes(all.begin() + static_cast<long>(opening.size()), all.end());
  ASSERT_GE(codes.size(), 4u);
  EXPECT_TRUE(std::all_of(codes.begin(), codes.end() - 3, [](int c) { return c == 0x41; }));
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{0x42, 0x04, 0x05}));
  const auto feed = cutter.Taken(0x04);
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].a, 1);
  EXPECT_EQ(feed[0].b, 1);
  EXPECT_EQ(feed[0].value, Steps(50000));  // the job's right edge, 5 inches
  EXPECT_EQ(cutter.Taken(0x05)[0].value, feed[0].value);
  EXPECT_EQ(cutter.state, 0);

  // The cut outlines read back: each rectangle whole, its size and place
  // within a step.
  const std::vector<CutSegment> cuts = cutting::test::DecodeCuts(cutter);
  struct Shape {
    const char* name;
    Box box;
  } shapes[] = {{"tall", {Steps(10000), Steps(10000), Steps(15000), Steps(30000)}},
                {"wide", {Steps(30000), Steps(10000), Steps(50000), Steps(15000)}}};
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    int count = 0;
    const Box got = CutBox(cuts, s.box, &count);
    EXPECT_GE(count, 4);
    EXPECT_LE(std::llabs(got.left - s.box.left), 1);
    EXPECT_LE(std::llabs(got.right - s.box.right), 1);
    EXPECT_LE(std::llabs(got.top - s.box.top), 1);
    EXPECT_LE(std::llabs(got.bottom - s.box.bottom), 1);
    EXPECT_TRUE(OutlineCut(cuts, s.box));
  }
  // Nothing is cut away from the two outlines but the blade's orientation
  // stroke before the first one: a tenth of an inch along X at the origin.
  int orientation = 0;
  for (const CutSegment& c : cuts) {
    if (c.x1 == c.x2 && c.y1 == c.y2) continue;
    const bool nearShape = std::any_of(std::begin(shapes), std::end(shapes), [&c](const Shape& s) {
      const int lead = Steps(130);  // the knife offset's lead-in, at most
      auto near = [&](long long x, long long y) {
        return x >= s.box.left - lead && x <= s.box.right + lead && y >= s.box.top - lead && y <= s.box.bottom + lead;
      };
      return near(c.x1, c.y1) && near(c.x2, c.y2);
    });
    if (c.x1 == 0 && c.y1 == 0 && c.x2 == Steps(1000) && c.y2 == 0) {
      ++orientation;
      continue;
    }
    EXPECT_TRUE(nearShape) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(orientation, 1);

  // "Retour" lets the cutter go.
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  EXPECT_EQ(cutter.Codes().back(), 0x46);
  EXPECT_EQ(cutter.closes, cutter.opens);
}

// Without the cutter on the bus the set-up offers no Brontel model.
// The cutter plugged in while the panel is open, installed from the
// panel's own "Plotter setting": it is in the panel's list of cutters at
// once, the cutter chosen before stays chosen, and the new one can be
// chosen there and cut with. In French and in English.
TEST(BrontelCutter, InstalledFromThePanelsPlotterSettingItIsInThePanelsListAtOnce) {
  FrenchAfter french;
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    Sandbox box("brontel_from_panel");
    ScopedBrontel bus;
    Window w;
    ASSERT_TRUE(w.Open());
    w.doc->m_elements.push_back(PenRect(10000, 10000, 5000, 5000, kRed));
    cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
    ScopedMessageRecorder messages;
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(panel->plotterList->count(), 1);
    EXPECT_EQ(panel->plotterList->findText("BRONTEL"), -1);
    const int before = panel->plotterList->count();
    const QString chosen = panel->plotterList->currentText();
    ASSERT_FALSE(chosen.isEmpty());

    bool offered = false;
    WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
      const int row = ListRow(dlg->models, "BRONTEL");
      offered = row >= 0;
      if (offered) dlg->models->setCurrentRow(row);
      QTest::mouseClick(dlg->okButton, Qt::LeftButton);
    });
    QTest::mouseClick(panel->plotterSetting, Qt::LeftButton);
    Flush();
    ASSERT_TRUE(offered);
    ASSERT_EQ(w.Panel(), panel);
    EXPECT_EQ(panel->plotterList->count(), before + 1);
    EXPECT_EQ(panel->plotterList->currentText(), chosen);
    EXPECT_EQ(panel->plotterList->currentIndex(), panel->Panel().SelectedPlotter());
    EXPECT_EQ(QString::fromStdString(panel->Panel().Plotter(panel->Panel().SelectedPlotter())[1]), chosen);
    EXPECT_FALSE(panel->Panel().CutportReady());

    // Chosen with the keyboard, the new cutter is taken.
    const int brontel = panel->plotterList->findText("BRONTEL");
    ASSERT_GE(brontel, 0);
    panel->plotterList->setFocus();
    for (int i = 0; i < panel->plotterList->count() && panel->plotterList->currentIndex() != brontel; ++i)
      QTest::keyClick(panel->plotterList, panel->plotterList->currentIndex() < brontel ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(panel->plotterList->currentIndex(), brontel);
    EXPECT_EQ(panel->Panel().Plotter(panel->Panel().SelectedPlotter())[1], "BRONTEL");
    EXPECT_TRUE(panel->Panel().CutportReady());
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

TEST(BrontelCutter, NotOfferedInTheSetUpWhenNotPluggedIn) {
  Sandbox box("brontel_not_offered");
  ScopedBrontel bus;
  bus.cutter->present = false;
  Window w;
  ASSERT_TRUE(w.Open());
  int models = -1, row = 0;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    models = dlg->models->count();
    row = ListRow(dlg->models, "BRONTEL");
    dlg->reject();
  });
  w.SetUpCutter();
  EXPECT_GE(models, 1);
  EXPECT_EQ(row, -1);
}

TEST(BrontelCutter, TipsShowAtTheFirstOpeningsUntilTheirBoxIsClicked) {
  Sandbox box("brontel_tips");
  ScopedBrontel bus;
  Window w;
  ASSERT_TRUE(w.Open());
  InstallBrontelModel();
  w.ThreeColours();
  ScopedMessageRecorder messages;
  bool shown = false;
  WhenModal<cutting::BrontelTips>([&](cutting::BrontelTips* tips) {
    shown = true;
    EXPECT_TRUE(tips->showTips->isChecked());
    Tick(tips->showTips);
    QTest::mouseClick(tips->okButton, Qt::LeftButton);
  });
  w.Action(cmd::kCutPanel)->trigger();
  (void)QTest::qWaitFor([&] { return shown; }, 10000);
  Flush();
  EXPECT_TRUE(shown);
  // A Brontel cutter on USB is not taken for a Graphtec one: nothing is said.
  EXPECT_EQ(messages.Count(), 0u);
  EXPECT_EQ(cutting::CutEnv().ProfileInt("PREFERENCE", "BrontelTips", 0), 3);
  cutting::CColorCutDialog* panel = w.Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->pauseButton->isVisible());
  EXPECT_EQ(panel->pauseButton->text(), "Tips");

  // The button shows them again on demand.
  bool again = false;
  WhenModal<cutting::BrontelTips>([&](cutting::BrontelTips* tips) {
    again = true;
    QTest::mouseClick(tips->okButton, Qt::LeftButton);
  });
  QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
  EXPECT_TRUE(again);

  // Reopened: no tips any more (a dialog would be answered by nobody).
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
  w.Action(cmd::kCutPanel)->trigger();
  Flush();
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_NE(w.Panel(), nullptr);
  QTest::mouseClick(w.Panel()->backButton, Qt::LeftButton);
  Flush();
}

// The pressure typed in a Brontel panel goes to the cutter at once as the
// command 0x01, limited to 1..2000; the cutter is let go when the panel
// closes. Without the cutter the panel does not start: the cutter set-up
// opens instead.
TEST(BrontelCutter, PressureTypedGoesToTheCutterAndAMissingCutterOpensTheSetUp) {
  {
    Sandbox box("brontel_pressure");
    ScopedBrontel bus;
    Window w;
    ASSERT_TRUE(w.Open());
    InstallBrontelModel();
    w.ThreeColours();
    cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Panel().CutportReady());
    // At set-up: the Z step of the profile (450 by default).
    ASSERT_EQ(bus.cutter->Codes(), (std::vector<int>{0x40, 0x01}));
    EXPECT_EQ(bus.cutter->Taken(0x01)[0].value, (450 + 300) / 9);
    ASSERT_TRUE(panel->zStep->isVisible());
    struct Typed {
      const char* text;
      int value;
    };
    for (const Typed t : {Typed{"1000", 144}, Typed{"5000", 255}, Typed{"0", 33}, Typed{"1", 33}, Typed{"2000", 255}}) {
      QTest::keyClick(panel->zStep, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(panel->zStep, t.text);
      const auto sent = bus.cutter->Taken(0x01);
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(sent.back().value, t.value) << t.text;
      EXPECT_EQ(bus.cutter->pressure, t.value) << t.text;
    }
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
    EXPECT_EQ(bus.cutter->Codes().back(), 0x46);
    EXPECT_EQ(bus.cutter->closes, 1);
    EXPECT_EQ(w.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
  }
  Sandbox box("brontel_missing");
  ScopedBrontel bus;
  bus.cutter->present = false;
  Window w;
  ASSERT_TRUE(w.Open());
  InstallBrontelModel();
  w.ThreeColours();
  cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
  ScopedMessageRecorder messages;
  bool setUp = false;
  WhenModal<cutting::CSetupPlotter>([&](cutting::CSetupPlotter* dlg) {
    setUp = true;
    dlg->reject();
  });
  w.Action(cmd::kCutPanel)->trigger();
  Flush();
  EXPECT_EQ(w.Panel(), nullptr);
  EXPECT_TRUE(setUp);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(std::string(messages.Last().text.GetString()), std::string(LoadStringId(98960).GetString()));
  EXPECT_TRUE(bus.cutter->bytes.empty());
  EXPECT_EQ(w.PenColours(), (std::vector<COLORREF>{kRed, kGreen, kBlue, kBlue}));
}

// A cutter the account may not open: the panel says so, naming its ids.
TEST(BrontelCutter, ACutterTheAccountMayNotOpenIsSaidWithItsIds) {
  Sandbox box("brontel_access");
  ScopedBrontel bus;
  bus.cutter->openResult = cutting::kUsbErrorAccess;
  Window w;
  ASSERT_TRUE(w.Open());
  InstallBrontelModel();
  cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
  ScopedMessageRecorder messages;
  WhenModal<cutting::CSetupPlotter>([](cutting::CSetupPlotter* dlg) { dlg->reject(); });
  w.Action(cmd::kCutPanel)->trigger();
  Flush();
  EXPECT_EQ(w.Panel(), nullptr);
  ASSERT_EQ(messages.Count(), 1u);
  std::string expected = LoadStringId(98961).GetString();
  expected.replace(expected.find("%1"), 2, "1209:b7e1");
  EXPECT_EQ(std::string(messages.Last().text.GetString()), expected);
}

// While the cutter cuts the job, the panel's button pauses it ("Continue"
// resumes it) and the pressure the cutter reports shows in the panel.
TEST(BrontelCutter, WhileItCutsTheCutterCanBePausedAndItsPressureShows) {
  Sandbox box("brontel_pause");
  ScopedBrontel bus;
  BrontelDevice& cutter = *bus.cutter;
  cutter.pollsToCut = 1 << 30;  // cutting until the test says otherwise
  Window w;
  ASSERT_TRUE(w.Open());
  InstallBrontelModel();
  w.doc->m_elements.push_back(PenRect(10000, 10000, 10000, 10000, kRed));
  cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
  cutting::CColorCutDialog* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Panel().CutportReady());
  if (panel->feed->isChecked()) Tick(panel->feed);

  // Once the job's end is sent: pause; the cutter's own pressure changes;
  // then "Continue".
  std::vector<QString> labels;
  QTimer watch;
  int step = 0;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (cutter.Taken(0x42).empty()) return;
    if (step == 0) {
      labels.push_back(panel->pauseButton->text());
      QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
      labels.push_back(panel->pauseButton->text());
      cutter.pressure = 100;  // 100 x 9 - 300 = 600 on the panel
      step = 1;
    } else if (step < 8) {
      ++step;  // paused for a while: the cutter waits
    } else if (step == 8) {
      EXPECT_EQ(cutter.state, 2);
      QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
      labels.push_back(panel->pauseButton->text());
      cutter.pollsToCut = 2;  // resumed, the cutter soon has cut it all
      step = 9;
    }
  });
  watch.start(50);
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  watch.stop();
  Flush();
  EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
  EXPECT_EQ(labels, (std::vector<QString>{"Pause", "Continue", "Pause"}));
  EXPECT_EQ(panel->pauseButton->text(), "Tips");
  const auto codes = cutter.Codes();
  const auto end = std::find(codes.begin(), codes.end(), 0x42);
  ASSERT_NE(end, codes.end());
  const std::vector<int> after(end, codes.end());
  EXPECT_EQ(std::count(after.begin(), after.end(), 0x44), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0x45), 1);
  EXPECT_LT(std::find(after.begin(), after.end(), 0x44), std::find(after.begin(), after.end(), 0x45));
  EXPECT_EQ(cutter.state, 0);
  // The pressure the cutter reported shows as 600 and went back as set.
  Flush();
  EXPECT_DOUBLE_EQ(panel->zStep->value(), 600.0);
  EXPECT_EQ(cutter.Taken(0x01).back().value, 100);
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}


// "Avancer" ticked, the material is fed out once the cutter has cut the
// job. A slow cutter still cutting its strokes one by one after the time
// limit is waited for and then fed; a cutter that says "cutting" and cuts
// nothing more is given up on at the limit, and the user is told, in the
// program's language, that the material was not fed (it said nothing). In
// French and in English.
TEST(BrontelCutter, ACutterThatDoesNotFinishIsNotFedAndTheUserIsTold) {
  FrenchAfter french;
  struct Case {
    const char* language;
    bool stuck;  // else slow
    const char* says;
  };
  const Case cases[] = {
      {"fr", false, ""},
      {"en", false, ""},
      {"fr", true,
       "Le d\xC3\xA9" "coupeur Brontel n'a pas signal\xC3\xA9 la fin de la d\xC3\xA9" "coupe : il n'a plus rien "
       "coup\xC3\xA9 pendant 1 s. Le support n'a pas \xC3\xA9t\xC3\xA9 avanc\xC3\xA9."},
      {"en", true,
       "The Brontel cutter did not report the end of the cut: it cut nothing more for 1 s. The material was not "
       "fed out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + (c.stuck ? " stuck" : " slow"));
    SetStringLanguage(c.language);
    Sandbox box("brontel_not_done");
    ScopedBrontel bus;
    BrontelDevice& cutter = *bus.cutter;
    if (c.stuck)
      cutter.pollsToCut = 1 << 30;
    else
      cutter.pollsPerStroke = 6;  // about 0.6 s a stroke
    Window w;
    ASSERT_TRUE(w.Open());
    InstallBrontelModel();
    w.ThreeColours();
    cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
    ScopedMessageRecorder messages;
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Panel().CutportReady());
    cutting::CutEnv().deviceTimeoutMs = 1000;
    if (!panel->feed->isChecked()) Tick(panel->feed);
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    Flush();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
    const auto codes = cutter.Codes();
    const auto end = std::find(codes.begin(), codes.end(), 0x42);
    ASSERT_NE(end, codes.end());
    if (c.stuck) {
      EXPECT_EQ(std::count(end, codes.end(), 0x04), 0) << "fed out under a cutter still cutting";
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Messages()[0].text.ToUtf8(), c.says);
      EXPECT_EQ(cutter.state, 1);
    } else {
      EXPECT_GT(waited, std::chrono::milliseconds(1500)) << "the slow cutter was quicker than the limit";
      EXPECT_EQ(std::count(end, codes.end(), 0x04), 1) << "not fed out";
      EXPECT_EQ(cutter.state, 0);
      EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
    }
    EXPECT_EQ(panel->pauseButton->text(), "Tips");
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}

// The cutter paused at the end of the job, while the program waits for it
// to finish: "Annuler" ends the wait (it did nothing, and only "Continue"
// got the panel back); nothing is fed out, and "Continue" still resumes
// the cutter afterwards.
TEST(BrontelCutter, AnnulerEndsTheWaitForAPausedCutter) {
  Sandbox box("brontel_pause_abort");
  ScopedBrontel bus;
  BrontelDevice& cutter = *bus.cutter;
  cutter.pollsToCut = 1 << 30;
  Window w;
  ASSERT_TRUE(w.Open());
  InstallBrontelModel();
  w.doc->m_elements.push_back(PenRect(10000, 10000, 10000, 10000, kRed));
  cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
  cutting::CColorCutDialog* panel = w.OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->Panel().CutportReady());
  if (!panel->feed->isChecked()) Tick(panel->feed);
  int step = 0;
  bool resumedToEnd = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (cutter.Taken(0x42).empty()) return;
    ++step;
    if (step == 1) QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
    if (step == 4) QTest::mouseClick(panel->abortButton, Qt::LeftButton);
    if (step == 40 && panel->Panel().m_pauseRequested) {
      // Not ended: the only way out left.
      resumedToEnd = true;
      QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
      cutter.pollsToCut = 2;
    }
  });
  watch.start(50);
  QTest::mouseClick(panel->cutButton, Qt::LeftButton);
  watch.stop();
  Flush();
  EXPECT_FALSE(resumedToEnd) << "Annuler did not end the wait";
  const auto codes = cutter.Codes();
  const auto end = std::find(codes.begin(), codes.end(), 0x42);
  ASSERT_NE(end, codes.end());
  EXPECT_EQ(std::count(end, codes.end(), 0x04), 0) << "fed out after Annuler";
  ASSERT_TRUE(panel->Panel().m_pauseRequested);
  QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
  EXPECT_FALSE(panel->Panel().m_pauseRequested);
  EXPECT_EQ(panel->pauseButton->text(), "Pause");
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// A medium chosen while the cutter is paused in the middle of a job leaves
// the button as it was: "Continue" still resumes the cutter (it read "Tips"
// and showed the tips, and the paused cutter could not be resumed), and
// "Pause" pauses it again; in French and in English.
TEST(BrontelCutter, AMediumChosenWhilePausedKeepsContinueThatResumesTheCutter) {
  FrenchAfter french;
  struct Case {
    const char* language;
    std::vector<QString> labels;
  };
  const Case cases[] = {{"fr", {"Pause", "Continue", "Continue", "Pause", "Pause"}},
                        {"en", {"Pause", "Continue", "Continue", "Pause", "Pause"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    Sandbox box("brontel_pause_medium");
    ScopedBrontel bus;
    BrontelDevice& cutter = *bus.cutter;
    cutter.pollsToCut = 1 << 30;
    Window w;
    ASSERT_TRUE(w.Open());
    InstallBrontelModel();
    w.doc->m_elements.push_back(PenRect(10000, 10000, 10000, 10000, kRed));
    cutting::CutEnv().WriteProfileInt("PREFERENCE", "BrontelTips", 3);
    cutting::CColorCutDialog* panel = w.OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Panel().CutportReady());
    if (panel->feed->isChecked()) Tick(panel->feed);
    ASSERT_GE(panel->mediaCombo->count(), 2);
    std::vector<QString> labels;
    int tips = 0, pausedStates = 0;
    ModalWatch tipsWatch;
    QTimer watch;
    int step = 0;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (cutter.Taken(0x42).empty()) return;
      // The step moves on before the clicks: a dialog they bring up runs
      // this again meanwhile.
      if (step == 0) {
        step = 1;
        labels.push_back(panel->pauseButton->text());
        QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
        labels.push_back(panel->pauseButton->text());
        // Another medium, with the keyboard.
        panel->mediaCombo->setFocus();
        QTest::keyClick(panel->mediaCombo, panel->mediaCombo->currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
        labels.push_back(panel->pauseButton->text());
      } else if (step < 4) {
        ++step;
      } else if (step == 4) {
        step = 5;
        pausedStates += cutter.state == 2;
        if (panel->pauseButton->text() == "Tips") {
          tipsWatch = WhenModal<cutting::BrontelTips>([&](cutting::BrontelTips* dlg) {
            ++tips;
            dlg->close();
          });
        }
        QTest::mouseClick(panel->pauseButton, Qt::LeftButton);
        labels.push_back(panel->pauseButton->text());
      } else if (step < 8) {
        ++step;
      } else if (step == 8) {
        step = 9;
        pausedStates += cutter.state == 2;
        // Still paused: "Annuler" ends the wait for the cutter.
        if (panel->Panel().m_pauseRequested) QTest::mouseClick(panel->abortButton, Qt::LeftButton);
        // A medium chosen while it cuts again.
        QTest::keyClick(panel->mediaCombo, panel->mediaCombo->currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
        labels.push_back(panel->pauseButton->text());
        cutter.pollsToCut = 2;
      }
    });
    watch.start(50);
    QTest::mouseClick(panel->cutButton, Qt::LeftButton);
    watch.stop();
    Flush();
    EXPECT_EQ(panel->LastResult(), cutting::CColorCut::RunResult::sent);
    EXPECT_EQ(labels, c.labels);
    tipsWatch.Stop();  // the tips may not come any more
    EXPECT_EQ(tips, 0) << "the tips showed instead of the cutter resuming";
    EXPECT_EQ(pausedStates, 1) << "paused, then cutting again";
    EXPECT_EQ(cutter.state, 0);
    EXPECT_FALSE(panel->Panel().m_pauseRequested);
    EXPECT_EQ(panel->pauseButton->text(), "Tips");
    QTest::mouseClick(panel->backButton, Qt::LeftButton);
    Flush();
  }
}
