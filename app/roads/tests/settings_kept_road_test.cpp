// A sign maker's settings and recent drawings kept from one day to the next:
// the program started as a separate process with its own home folder, set up
// through its windows, quit normally and started again.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/shell/app_settings.h"
#include "app/settings/preference_commands.h"
#include "app/settings/preference_sheet.h"
#include "cutting/widgets/setup_plotter_dialog.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "app/testing/road_window.h"

namespace pavrino::app::testing {
// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace settings_kept_road_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDaySwitch = "PAVRINO_SETTINGS_KEPT_DAY";
constexpr CommandId kCutterSetUp = 33006;

fs::path Home() { return fs::path(PAVRINO_TEST_OUTPUT) / "app_gui" / "SettingsKeptHome"; }
fs::path Signs() { return Home() / "signs"; }

// The three drawings of the first day; the first one's name has an accent
// and an ampersand, as customers' names do.
const fs::path kShop = "Boulangerie \xC3\x89mile & Fils.ovn";
const fs::path kCafe = "cafe.ovn";
const fs::path kVan = "van.ovn";
const std::string kShopEntry = "Boulangerie \xC3\x89mile && Fils.ovn";

// The program as the user runs it: settings and data where the user's home
// puts them, none of the test sandbox's.
struct UsersProgram {
  UsersProgram() {
    App();
    SetProgramProfile(nullptr);
    SetProfileFolder({});
    SetUserDataDir({});
    StartOptions options = Quiet();
    EXPECT_TRUE(app.InitInstance(options));
    frame = app.MainFrame();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
  }
  QAction* MenuAction(CommandId id) {
    frame->Commands().UpdateAll();
    return FindMenuAction(frame->menuBar(), id);
  }
  void Choose(CommandId id) {
    QAction* a = MenuAction(id);
    ASSERT_NE(a, nullptr) << id << " is in no menu";
    ASSERT_TRUE(a->isEnabled()) << id;
    a->trigger();
    QApplication::processEvents();
  }
  // What the File menu's recent-file entries show, in order (the entries
  // without a file are disabled and left out).
  std::vector<std::string> RecentEntries() {
    std::vector<std::string> shown;
    for (CommandId id = cmd::kFileMruFirst; id < cmd::kFileMruFirst + 5; ++id) {
      QAction* a = MenuAction(id);
      if (a && a->isEnabled() && a->isVisible()) shown.push_back(a->text().toStdString());
    }
    return shown;
  }
  SViewWidget* View() { return frame->ActiveChild() ? frame->ActiveChild()->DrawingView() : nullptr; }
  SDoc* Doc() {
    CChildFrame* c = frame->ActiveChild();
    return c ? &static_cast<SDocDocument&>(c->Document()).Doc() : nullptr;
  }
  std::vector<SElem*> Live() {
    std::vector<SElem*> out;
    if (SDoc* d = Doc())
      for (SElem* e : d->m_elements)
        if (!e->m_erased) out.push_back(e);
    return out;
  }
  // File > Nouveau: a page of the size typed, in the unit `unit` when one
  // is given (the unit the dialog offers otherwise); the unit it offered.
  PageUnit NewDrawing(const char* width, const char* height, PageUnit unit = PageUnit::kNone) {
    PageUnit offered = PageUnit::kNone;
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      for (PageUnit u : {PageUnit::kCm, PageUnit::kMm, PageUnit::kInch})
        if (d->UnitButton(u)->isChecked()) offered = u;
      if (unit != PageUnit::kNone) d->UnitButton(unit)->click();
      d->WidthEdit()->setText(width);
      d->HeightEdit()->setText(height);
      d->accept();
    });
    Choose(cmd::kFileNew);
    return offered;
  }
  // A shape dragged with the tool of `tool` across the view.
  void DragShape(CommandId tool, QPoint a, QPoint b) {
    Choose(tool);
    SViewWidget* view = View();
    ASSERT_NE(view, nullptr);
    auto mouse = [view](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent ev(type, QPointF(p), QPointF(view->mapToGlobal(p)), button, held, Qt::NoModifier);
      QApplication::sendEvent(view, &ev);
    };
    mouse(QEvent::MouseButtonPress, a, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) mouse(QEvent::MouseMove, a + (b - a) * i / 4, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, b, Qt::NoButton);
    QApplication::processEvents();
  }
  // File > Enregistrer sous, the file window answered with `file`.
  void SaveAs(const fs::path& file) {
    app.SetFileNameProvider([file](bool) { return std::optional<fs::path>(file); });
    Choose(cmd::kFileSaveAs);
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  void Open(const fs::path& file) {
    app.SetFileNameProvider([file](bool) { return std::optional<fs::path>(file); });
    Choose(cmd::kFileOpen);
  }
  // Fichier > Découpe on the drawing shown: the cutting panel, or null.
  cutting::CColorCutDialog* CutPanel() {
    Choose(cmd::kCutPanel);
    return dynamic_cast<cutting::CColorCutDialog*>(frame->Panel(kMsgCuttingPanel));
  }
  // File > Quitter, then the end of the run as the program's own main has it.
  void Quit() {
    Choose(cmd::kAppExit);
    EXPECT_FALSE(frame->isVisible()) << "the program did not quit";
    app.ExitInstance();
  }

  COstravineApp app;
  CMainFrame* frame = nullptr;
};

template <class W>
W* Control(CPreferenceSheet* sheet, int page, const char* name) {
  W* w = sheet->Page(page)->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void Retype(QLineEdit* edit, const QString& text) {
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The first day, in its own process: a new user sets the program up through
// its windows, draws and saves three signs, opens the first again, and quits.
TEST(DISABLED_SettingsKeptFirstDay, SetUpDrawSaveAndQuit) {
  if (!std::getenv(kDaySwitch)) GTEST_SKIP();
  UsersProgram p;
  p.NewDrawing("200", "100", PageUnit::kMm);
  ASSERT_NE(p.View(), nullptr);
  p.DragShape(kRectangleTool, QPoint(60, 60), QPoint(400, 300));
  ASSERT_EQ(p.Live().size(), 1u);
  p.SaveAs(Signs() / kShop);

  // Configuration > Préférences: inches, a quarter-inch grid to snap to,
  // 25 undo levels and a snap tolerance of 12.
  WhenModal<CPreferenceSheet>([](CPreferenceSheet* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    tabs->setCurrentIndex(kPrefUnitPage);
    Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->click();
    tabs->setCurrentIndex(kPrefDocument);
    Retype(Control<QLineEdit>(sheet, kPrefDocument, "edit3304"), "0.25");
    Retype(Control<QLineEdit>(sheet, kPrefDocument, "edit3625"), "25");
    tabs->setCurrentIndex(kPrefSnap);
    auto* grid = Control<QCheckBox>(sheet, kPrefSnap, "check3410");
    if (grid && !grid->isChecked()) grid->click();
    Retype(Control<QLineEdit>(sheet, kPrefSnap, "edit3411"), "12");
    sheet->OkButton()->click();
  });
  p.Choose(cmd::kPreferences);
  EXPECT_EQ(Prefs().displayUnit, 1) << "inches";

  // Configuration > Découpeur: the cutter on COM3, which is this computer's
  // /dev/ttyS7.
  WhenModal<cutting::CSetupPlotter>([](cutting::CSetupPlotter* dlg) {
    dlg->port->setCurrentText("COM3");
    dlg->device->setText("/dev/ttyS7");
    QTest::mouseClick(dlg->okButton, Qt::LeftButton);
  });
  p.Choose(kCutterSetUp);

  // The next pages are typed in inches (the page question offers the unit
  // of the last page typed, and its answer becomes the display unit).
  p.NewDrawing("8", "4", PageUnit::kInch);
  p.DragShape(kEllipseTool, QPoint(100, 80), QPoint(300, 250));
  p.SaveAs(Signs() / kCafe);
  p.NewDrawing("8", "4", PageUnit::kInch);
  p.DragShape(kRectangleTool, QPoint(80, 80), QPoint(200, 150));
  p.DragShape(kEllipseTool, QPoint(220, 80), QPoint(350, 200));
  p.SaveAs(Signs() / kVan);

  // On the cutting panel: a knife offset of 25 and weeding lines; Retour.
  cutting::CColorCutDialog* cut = p.CutPanel();
  ASSERT_NE(cut, nullptr);
  cut->knifeOffset->setValue(25);
  emit cut->knifeOffset->editingFinished();
  if (!cut->weed->isChecked()) cut->weed->click();
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();

  // The shop sign closed and opened again: it comes first in the list.
  const std::size_t open = p.frame->Children().size();
  for (CChildFrame* c : p.frame->Children())
    if (c->Document().Path().filename() == kShop) p.app.CloseDocument(c);
  QApplication::processEvents();
  ASSERT_EQ(p.frame->Children().size(), open - 1);
  p.Open(Signs() / kShop);
  ASSERT_EQ(p.frame->Children().size(), open);
  EXPECT_EQ(p.Live().size(), 1u);
  EXPECT_EQ(p.RecentEntries(), (std::vector<std::string>{"&1 " + kShopEntry, "&2 van.ovn", "&3 cafe.ovn"}));
  // The rulers hidden from the View menu in every window.
  for (CChildFrame* c : p.frame->Children()) {
    p.frame->MdiArea()->setActiveSubWindow(nullptr);
    for (QMdiSubWindow* sw : p.frame->MdiArea()->subWindowList())
      if (sw->widget() == c) p.frame->MdiArea()->setActiveSubWindow(sw);
    ASSERT_EQ(p.frame->ActiveChild(), c);
    p.Choose(cmd::kToggleRulers);
    EXPECT_FALSE(c->RulersShown());
  }
  ScopedMessageRecorder messages;
  p.Quit();
  EXPECT_EQ(messages.Count(), 0u) << "nothing was left unsaved";
  std::printf("first day over\n");
}

// The second day, in a new process on the same home folder: the settings as
// they were left, and the recent drawings listed and opened from the File
// menu; the café's drawing was deleted meanwhile.
TEST(DISABLED_SettingsKeptSecondDay, SettingsAndRecentDrawingsAsLeft) {
  if (!std::getenv(kDaySwitch)) GTEST_SKIP();
  UsersProgram p;
  EXPECT_EQ(p.RecentEntries(), (std::vector<std::string>{"&1 " + kShopEntry, "&2 van.ovn", "&3 cafe.ovn"}));

  // The deleted drawing: one message naming it, in French; no window, and
  // the list keeps the other two in their order.
  {
    ScopedMessageRecorder messages;
    p.Choose(cmd::kFileMruFirst + 2);
    ASSERT_EQ(messages.Count(), 1u);
    const std::string said = messages.Last().text.ToUtf8();
    EXPECT_NE(said.find((Signs() / kCafe).string()), std::string::npos) << said;
    EXPECT_NE(said.find("introuvable"), std::string::npos) << "not said clearly: " << said;
    EXPECT_TRUE(p.frame->Children().empty());
    EXPECT_EQ(p.RecentEntries(), (std::vector<std::string>{"&1 " + kShopEntry, "&2 van.ovn"}));
  }

  // The van, then the bakery from the list: their shapes, the rulers hidden
  // as left; the one opened last comes first.
  for (const auto& [entry, file, shapes] : {std::tuple{1, kVan, 2u}, std::tuple{1, kShop, 1u}}) {
    SCOPED_TRACE(file.string());
    ScopedMessageRecorder messages;
    p.Choose(cmd::kFileMruFirst + entry);
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_NE(p.frame->ActiveChild(), nullptr);
    EXPECT_EQ(p.frame->ActiveChild()->Document().Path(), Signs() / file);
    EXPECT_EQ(p.Live().size(), shapes);
    EXPECT_FALSE(p.frame->ActiveChild()->RulersShown());
  }
  EXPECT_EQ(p.frame->Children().size(), 2u);
  EXPECT_EQ(p.RecentEntries(), (std::vector<std::string>{"&1 " + kShopEntry, "&2 van.ovn"}));

  // The preference sheet shows what was chosen yesterday; Cancel.
  bool shown = false;
  WhenModal<CPreferenceSheet>([&shown](CPreferenceSheet* sheet) {
    shown = true;
    auto* tabs = sheet->findChild<QTabWidget*>();
    tabs->setCurrentIndex(kPrefUnitPage);
    EXPECT_TRUE(Control<QRadioButton>(sheet, kPrefUnitPage, "radio3836")->isChecked()) << "inches";
    tabs->setCurrentIndex(kPrefDocument);
    EXPECT_EQ(Control<QLineEdit>(sheet, kPrefDocument, "edit3304")->text(), "0,25");
    EXPECT_EQ(Control<QLineEdit>(sheet, kPrefDocument, "edit3625")->text(), "25");
    tabs->setCurrentIndex(kPrefSnap);
    EXPECT_TRUE(Control<QCheckBox>(sheet, kPrefSnap, "check3410")->isChecked()) << "snap to the grid";
    EXPECT_EQ(Control<QLineEdit>(sheet, kPrefSnap, "edit3411")->text(), "12");
    sheet->CancelButton()->click();
  });
  p.Choose(cmd::kPreferences);
  EXPECT_TRUE(shown);

  // The cutter set-up shows the port and device given.
  shown = false;
  WhenModal<cutting::CSetupPlotter>([&shown](cutting::CSetupPlotter* dlg) {
    shown = true;
    EXPECT_EQ(dlg->port->currentText(), "COM3");
    EXPECT_EQ(dlg->device->text(), "/dev/ttyS7");
    dlg->reject();
  });
  p.Choose(kCutterSetUp);
  EXPECT_TRUE(shown);

  // The cutting panel opens with yesterday's knife offset and weeding.
  cutting::CColorCutDialog* cut = p.CutPanel();
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->knifeOffset->value(), 25);
  EXPECT_TRUE(cut->weed->isChecked());
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();

  // A new drawing's page question offers the last page typed, in inches.
  EXPECT_EQ(p.NewDrawing("8", "4"), PageUnit::kInch);
  EXPECT_EQ(p.frame->Children().size(), 3u);
  p.Quit();
  std::printf("second day over\n");
}

// Runs one day in a process of its own on the home folder; what it printed.
QString RunDay(const char* test) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kDaySwitch, "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", QString::fromStdString(Home().string()));
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "PAVRINO_PROFILE_DIR"}) env.remove(var);
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1").arg(test), "--gtest_also_run_disabled_tests"});
  EXPECT_TRUE(program.waitForStarted(10000));
  EXPECT_TRUE(program.waitForFinished(120000)) << test;
  const QString said = QString::fromLocal8Bit(program.readAll());
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
  EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
  EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
  return said;
}

TEST(SettingsKeptRoad, SettingsAndRecentDrawingsSurviveAQuitAndARestart) {
  App();
  fs::remove_all(Home());
  fs::create_directories(Signs());
  EXPECT_TRUE(RunDay("DISABLED_SettingsKeptFirstDay.*").contains("first day over"));
  // Everything lives under the home folder given, in the user's config and
  // data folders.
  const fs::path profile = Home() / ".config" / "pavrino" / "profile.ini";
  ASSERT_TRUE(fs::exists(profile));
  EXPECT_TRUE(fs::exists(Home() / ".local" / "share" / "pavrino" / "cutting" / "plotters.cfg"));
  ASSERT_TRUE(fs::remove(Signs() / kCafe));
  EXPECT_TRUE(RunDay("DISABLED_SettingsKeptSecondDay.*").contains("second day over"));
  // The list stored is the one the menu showed last.
  IniFile ini(profile);
  ASSERT_TRUE(ini.Load());
  // The accented name is written as the file system spells it, in UTF-8.
  EXPECT_EQ(ini.Get("Recent File List", "File1").value_or(""), "utf8:\"" + (Signs() / kShop).string() + '"');
  EXPECT_EQ(ini.Get("Recent File List", "File2").value_or(""), '"' + (Signs() / kVan).string() + '"');
  EXPECT_EQ(ini.Get("Recent File List", "File3").value_or(""), "\"\"");
}

}  // namespace
}  // namespace settings_kept_road_test
}  // namespace pavrino::app::testing
