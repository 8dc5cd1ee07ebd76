#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest/QTest>
#include <cmath>
#include <set>

#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/error_log.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "document/doc.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "view/view_widget.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace main_window_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// Answers the new-page dialog with a unit and a size.
void AnswerNewPage(PageUnit unit, const QString& w, const QString& h, bool accept = true) {
  WhenModal<CNouvelleJob>([=](CNouvelleJob* d) {
    d->UnitButton(unit)->click();
    d->WidthEdit()->setText(w);
    d->HeightEdit()->setText(h);
    if (accept)
      d->accept();
    else
      d->reject();
  });
}

// The lines of the new-page dialog's list of sizes, as shown.
std::vector<std::string> PageLines(const CNouvelleJob* d) {
  std::vector<std::string> lines;
  for (int i = 0; i < d->List()->count(); ++i) lines.push_back(d->List()->item(i)->text().toStdString());
  return lines;
}

// The settings of a program used before: the unit of work `measure`, and
// the page sizes kept as an older program wrote them, the last one
// 200 x 100 mm, before it 14 x 8.5 inches.
void KeepPageSizes(Sandbox& box, int measure) {
  box.profile.WriteInt("Settings", "FirstTime", 0);
  box.profile.WriteInt("Preference", "Measure", measure);
  box.profile.WriteString("Preference", "DefaultPage", "200.0 x 100.0mmF14 x 8.5 \"");
}

}  // namespace

TEST(MainWindow, StartsWithItsBarsPanesAndClock) {
  Sandbox box("start");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  std::set<Bar> visible;
  for (const auto& info : BarTable())
    if (f->IsBarVisible(info.bar)) visible.insert(info.bar);
  EXPECT_EQ(visible, (std::set<Bar>{Bar::kStandard, Bar::kToolsPalette, Bar::kClipArt, Bar::kStatusBar}));
  // The Standard bar holds the commands of its row that the program has.
  std::vector<unsigned> standard;
  for (QAction* a : f->ToolBar(Bar::kStandard)->actions())
    if (!a->isSeparator()) standard.push_back(a->data().toUInt());
  EXPECT_EQ(standard, (std::vector<unsigned>{57600, 57601, 57603, 57635, 57634, 57637, 57607, 33031, 33092, 33028, 33167, 57643, 33040}));
  EXPECT_EQ(f->ToolBar(Bar::kStandard)->windowTitle(), QString::fromStdString(AppText(2333)));
  for (const auto& pane : StatusPanes()) {
    if (pane.id) {
      EXPECT_NE(f->findChild<QLabel*>(QString("pane%1").arg(pane.id)), nullptr) << pane.id;
    }
  }
  // No document window: the clock shows the time of day.
  EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d(AM|PM)$").match(f->PaneText(kPaneClock)).hasMatch())
      << f->PaneText(kPaneClock).toStdString();
  // Without a document, File New is enabled and Save is not.
  EXPECT_TRUE(Router().Update(cmd::kFileNew).enabled);
  EXPECT_FALSE(Router().Update(cmd::kFileSave).enabled);
  EXPECT_FALSE(Router().Update(33089).enabled);  // a tool nobody handles yet
  // Program folder with its sub-folders in the user's data folder.
  EXPECT_TRUE(fs::is_directory(box.dir / "data" / "VLM"));
  EXPECT_TRUE(fs::is_directory(box.dir / "data" / "Ostravine"));
  EXPECT_EQ(box.profile.GetInt("Settings", "FirstTime", -1), 1);
  f->close();
  app.ExitInstance();
  EXPECT_EQ(box.profile.GetInt("Settings", "FirstTime", -1), 0);
  EXPECT_FALSE(box.profile.GetString("PavrinoCraft", "Layout", "").empty());
}

// The key-lock indicators of the status bar read in the program's language
// (an English user read the French "MAJ" and "DEF").
TEST(MainWindow, KeyIndicatorsReadInTheProgramsLanguage) {
  struct Case {
    const char* language;
    const char* caps;
    const char* num;
    const char* scroll;
  } cases[] = {{"fr", "MAJ", "NUM", "DEF"}, {"en", "CAP", "NUM", "SCRL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    Sandbox box("indicators");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    for (const auto& [id, text] : {std::pair{59137, c.caps}, std::pair{59138, c.num}, std::pair{59139, c.scroll}}) {
      auto* pane = f->findChild<QLabel*>(QString("pane%1").arg(id));
      ASSERT_NE(pane, nullptr) << id;
      EXPECT_EQ(pane->text(), QString(text)) << id;
      EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(pane->text())) << id;
    }
    f->close();
  }
  SetStringLanguage("fr");
}

TEST(MainWindow, NewDocumentTakesItsPageFromTheDialog) {
  struct Case {
    PageUnit unit;
    const char* w;
    const char* h;
    int measure;
    int pageW, pageH;
  };
  const Case cases[] = {
      {PageUnit::kMm, "100", "200", 5, 39370, 78740},
      {PageUnit::kInch, "12.5", "7.25", 1, 125000, 72500},
      {PageUnit::kCm, "60", "45.5", 0, 236220, 179133},
  };
  for (const auto& c : cases) {
    Sandbox box("new");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    AnswerNewPage(c.unit, c.w, c.h);
    app.OnNewDrawing();
    CChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr) << c.w;
    EXPECT_EQ(child->Document().PageWidth(), c.pageW) << c.w;
    EXPECT_EQ(child->Document().PageHeight(), c.pageH) << c.w;
    EXPECT_EQ(box.profile.GetInt("Preference", "Measure", -1), c.measure);
    EXPECT_EQ(Prefs().displayUnit, c.measure);
    EXPECT_FALSE(child->Document().IsModified());
    // Document commands reach the document now.
    EXPECT_TRUE(Router().Update(cmd::kFileSave).enabled);
    app.MainFrame()->close();
  }
}

TEST(MainWindow, PresetLineAndCancel) {
  Sandbox box("preset");
  box.profile.WriteInt("Settings", "FirstTime", 0);
  box.profile.WriteInt("Preference", "Measure", 0);
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  // Cancel: no window, and the dialog comes again next time.
  AnswerNewPage(PageUnit::kMm, "1", "1", false);
  app.OnNewDrawing();
  EXPECT_EQ(app.MainFrame()->Children().size(), 0u);
  WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
    const auto items = d->List()->findItems("60 x 60 cm", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    d->List()->setCurrentItem(items[0]);
    EXPECT_TRUE(d->UnitButton(PageUnit::kCm)->isChecked());
    EXPECT_EQ(d->WidthEdit()->text(), "60");
    d->accept();
  });
  app.OnNewDrawing();
  ASSERT_EQ(app.MainFrame()->Children().size(), 1u);
  EXPECT_EQ(app.MainFrame()->ActiveChild()->Document().PageWidth(), 236220);
  app.MainFrame()->close();
}

// The page sizes of File > New are listed in one form, "width x height
// unit", in the unit the user works in and with the decimal mark of the
// program's language, whatever form each was kept in (they were listed as
// kept: "200.0 x 100.0mm", '14 x 8.5 "', "60cm x 60cm"). The window opens
// on its first line, the last size kept, in millimetres here. Another unit
// checked writes the list in it; a line chosen gives its size as it was
// kept, its unit checked.
TEST(MainWindow, PageSizesAreListedInOneFormInTheUnitAndTheLanguagesMark) {
  struct Case {
    const char* language;
    int measure;
    std::vector<std::string> lines;
    const char* height;  // of the second line, chosen: 14 by 8.5 inches
    PageUnit other;      // then checked
    std::vector<std::string> otherLines;
  };
  const Case cases[] = {
      {"fr", 5, {"200 x 100 mm", "355,6 x 215,9 mm", "600 x 600 mm"}, "8,5", PageUnit::kCm,
       {"20 x 10 cm", "35,56 x 21,59 cm", "60 x 60 cm"}},
      {"en", 5, {"200 x 100 mm", "355.6 x 215.9 mm", "600 x 600 mm"}, "8.5", PageUnit::kCm,
       {"20 x 10 cm", "35.56 x 21.59 cm", "60 x 60 cm"}},
      {"en", 1, {"200 x 100 mm", "355.6 x 215.9 mm", "215.9 x 279.4 mm"}, "8.5", PageUnit::kCm,
       {"20 x 10 cm", "35.56 x 21.59 cm", "21.59 x 27.94 cm"}},
      {"fr", 0, {"200 x 100 mm", "355,6 x 215,9 mm", "600 x 600 mm"}, "8,5", PageUnit::kInch,
       {"7,874 x 3,937 \"", "14 x 8,5 \"", "23,622 x 23,622 \""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.measure));
    LanguageForScope language(c.language);
    Sandbox box(std::string("page_list_") + c.language + std::to_string(c.measure));
    KeepPageSizes(box, c.measure);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    bool shown = false;
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      shown = true;
      EXPECT_EQ(PageLines(d), c.lines);
      d->List()->setCurrentRow(1);
      EXPECT_EQ(d->WidthEdit()->text().toStdString(), "14");
      EXPECT_EQ(d->HeightEdit()->text().toStdString(), c.height);
      EXPECT_TRUE(d->UnitButton(PageUnit::kInch)->isChecked());
      EXPECT_EQ(PageLines(d)[1], "14 x " + std::string(c.height) + " \"");
      QTest::mouseClick(d->UnitButton(c.other), Qt::LeftButton);
      EXPECT_EQ(PageLines(d), c.otherLines);
      d->reject();
    });
    app.OnNewDrawing();
    EXPECT_TRUE(shown);
    // What is kept is as it was: an older program reads it still.
    EXPECT_EQ(box.profile.GetString("Preference", "DefaultPage", ""), "200.0 x 100.0mmF14 x 8.5 \"");
    app.MainFrame()->close();
  }
}

// The page-size window opens on its first line, the last size kept, in its
// unit, even when it is read before the desktop has handed it the keyboard:
// until its list had the focus it showed the list and the size in the unit
// the user works in ("7.874 x 3.937 \"" in inches), and a test that read it
// a moment early, after a slower one, failed. The watch here is due before
// the window is up and reads it in its first moment.
TEST(MainWindow, PageSizesOpenOnTheLastSizeKeptBeforeTheKeyboardComes) {
  struct Case {
    const char* language;
    int measure;
    std::vector<std::string> lines;
    const char* width;
    const char* height;
  };
  const Case cases[] = {
      {"en", 1, {"200 x 100 mm", "355.6 x 215.9 mm", "215.9 x 279.4 mm"}, "200", "100"},
      {"fr", 0, {"200 x 100 mm", "355,6 x 215,9 mm", "600 x 600 mm"}, "200", "100"},
      {"fr", 5, {"200 x 100 mm", "355,6 x 215,9 mm", "600 x 600 mm"}, "200", "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.measure));
    LanguageForScope language(c.language);
    Sandbox box(std::string("page_first_") + c.language + std::to_string(c.measure));
    KeepPageSizes(box, c.measure);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    bool shown = false;
    WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
      shown = true;
      EXPECT_EQ(PageLines(d), c.lines);
      EXPECT_EQ(d->List()->currentRow(), 0);
      EXPECT_EQ(d->WidthEdit()->text().toStdString(), c.width);
      EXPECT_EQ(d->HeightEdit()->text().toStdString(), c.height);
      EXPECT_TRUE(d->UnitButton(PageUnit::kMm)->isChecked());
      d->reject();
    });
    QTest::qSleep(30);  // the watch is due before the window is up
    app.OnNewDrawing();
    EXPECT_TRUE(shown);
    app.MainFrame()->close();
  }
}

TEST(MainWindow, OutOfRangeSizeKeepsTheDialogOpen) {
  Sandbox box("range");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  ScopedMessageRecorder rec;
  WhenModal<CNouvelleJob>([](CNouvelleJob* d) {
    d->WidthEdit()->setText("abc");
    d->accept();
    EXPECT_TRUE(d->isVisible());
    d->WidthEdit()->setText("20000000");
    d->accept();
    EXPECT_TRUE(d->isVisible());
    d->reject();
  });
  app.OnNewDrawing();
  EXPECT_EQ(rec.Count(), 2u);
  EXPECT_EQ(app.MainFrame()->Children().size(), 0u);
  EXPECT_FALSE(box.profile.Has("Preference", "PageH"));
  app.MainFrame()->close();
}

TEST(FileCommands, OpenSaveAndSaveAsThroughTheCommands) {
  Sandbox box("files");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  const fs::path file = box.dir / "sign.ovn";
  std::ofstream(file) << "PAGE 50000 30000\n";
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CChildFrame* child = app.OpenDocumentFile(file);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Document().PageWidth(), 50000);
  EXPECT_EQ(child->Title(), "sign.ovn");
  // Opening the same file again activates the window that has it.
  EXPECT_EQ(app.OpenDocumentFile(file), child);
  EXPECT_EQ(app.MainFrame()->Children().size(), 1u);

  child->Document().SetPageSize(60000, 40000);
  EXPECT_TRUE(Router().Execute(cmd::kFileSave));
  {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "PAGE 60000 40000");
  }
  EXPECT_FALSE(child->Document().IsModified());

  app.SetFileNameProvider([&](bool save) -> std::optional<fs::path> {
    EXPECT_TRUE(save);
    return box.dir / "copy";
  });
  EXPECT_TRUE(Router().Execute(cmd::kFileSaveAs));
  EXPECT_TRUE(fs::exists(box.dir / "copy.ovn"));
  EXPECT_EQ(child->Document().Path(), box.dir / "copy.ovn");
  app.MainFrame()->close();
}

TEST(FileCommands, UnreadableFileIsReportedLoggedAndOpensNothing) {
  Sandbox box("badfile");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  const fs::path file = box.dir / "broken.OVN";
  std::ofstream(file) << "garbage";
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  ScopedMessageRecorder rec;
  EXPECT_EQ(app.OpenDocumentFile(file), nullptr);
  ASSERT_EQ(rec.Count(), 1u);
  EXPECT_NE(std::string(rec.Last().text.ToUtf8()).find("broken.OVN"), std::string::npos);
  EXPECT_EQ(app.MainFrame()->Children().size(), 0u);
  // The same message went to the error log.
  std::ifstream in(ErrorLog::File(), std::ios::binary);
  std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t off = 0;
  std::string line;
  std::vector<std::string> lines;
  while (DecodeLogLine(data, off, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], ToWindows1252(rec.Last().text.ToUtf8()));
  app.MainFrame()->close();
}

TEST(FileCommands, OtherFilesAreImportedIntoTheOpenDrawingOnly) {
  Sandbox box("import");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  std::vector<fs::path> imported;
  app.SetImportHandler([&](CChildFrame*, const fs::path& p) {
    imported.push_back(p);
    return true;
  });
  ScopedMessageRecorder rec;
  // No drawing open: a new one is made for it, and goes again as nothing
  // came in.
  EXPECT_EQ(app.OpenDocumentFile(box.dir / "logo.dxf"), nullptr);
  EXPECT_EQ(imported, std::vector<fs::path>{box.dir / "logo.dxf"});
  QApplication::processEvents();
  EXPECT_TRUE(app.MainFrame()->Children().empty());
  EXPECT_EQ(rec.Count(), 0u);
  imported.clear();
  const fs::path drawing = box.dir / "ovn" / "a.ovn";
  fs::create_directories(drawing.parent_path());
  std::ofstream(drawing) << "PAGE 1000 1000\n";
  ASSERT_NE(app.OpenDocumentFile(drawing), nullptr);
  // A folder named "ovn" does not make a drawing of the file in it.
  EXPECT_EQ(app.OpenDocumentFile(box.dir / "ovn" / "logo.dxf"), nullptr);
  EXPECT_EQ(imported, (std::vector<fs::path>{box.dir / "ovn" / "logo.dxf"}));
  EXPECT_EQ(app.MainFrame()->Children().size(), 1u);
  app.MainFrame()->close();
}

TEST(FileCommands, CloseAllOffersToSaveModifiedDrawings) {
  struct Case {
    int answer;
    std::size_t windowsLeft;
    bool saved;
  };
  for (const Case& c : {Case{IDCANCEL, 1, false}, Case{IDNO, 0, false}, Case{IDYES, 0, true}}) {
    Sandbox box("closeall");
    SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
    const fs::path file = box.dir / "d.ovn";
    std::ofstream(file) << "PAGE 1000 2000\n";
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CChildFrame* child = app.OpenDocumentFile(file);
    ASSERT_NE(child, nullptr);
    child->Document().SetPageSize(3000, 4000);
    {
      ScopedMessageRecorder rec({c.answer});
      Router().Execute(cmd::kCloseAll);
      QApplication::processEvents();
      EXPECT_EQ(rec.Count(), 1u);
    }
    EXPECT_EQ(app.MainFrame()->Children().size(), c.windowsLeft) << c.answer;
    std::ifstream in(file);
    std::string tag;
    int w = 0;
    in >> tag >> w;
    EXPECT_EQ(w == 3000, c.saved) << c.answer;
    ScopedMessageRecorder quiet({IDNO});
    app.MainFrame()->close();
  }
}

TEST(MainWindow, ScreenshotShowsBarsRulersAndPage) {
  Sandbox box("shot");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  fs::create_directories(PAVRINO_TEST_OUTPUT);
  QImage dialogShot;
  WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
    d->UnitButton(PageUnit::kMm)->click();
    d->WidthEdit()->setText("100");
    d->HeightEdit()->setText("200");
    dialogShot = d->grab().toImage();
    d->accept();
  });
  app.OnNewDrawing();
  ASSERT_FALSE(dialogShot.isNull());
  dialogShot.save(QString::fromStdString((fs::path(PAVRINO_TEST_OUTPUT) / "app_new_page_dialog.png").string()));
  ASSERT_NE(app.MainFrame()->ActiveChild(), nullptr);
  QApplication::processEvents();
  const QImage shot = app.MainFrame()->grab().toImage();
  fs::create_directories(PAVRINO_TEST_OUTPUT);
  ASSERT_TRUE(shot.save(QString::fromStdString((fs::path(PAVRINO_TEST_OUTPUT) / "app_main_window.png").string())));
  ASSERT_GE(shot.width(), 600);
  // Not blank: many colours, the white page and dark ruler ink among them.
  std::set<QRgb> colours;
  int white = 0, dark = 0;
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) {
      const QRgb c = shot.pixel(x, y);
      colours.insert(c);
      if (qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255) ++white;
      if (qGray(c) < 40) ++dark;
    }
  EXPECT_GT(colours.size(), 20u);
  EXPECT_GT(white, 2000);
  EXPECT_GT(dark, 100);
  app.MainFrame()->close();
}

TEST(MainWindow, StatusBarAndClockSwitches) {
  Sandbox box("status");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  EXPECT_TRUE(Router().Update(cmd::kToggleClock).checked);
  Router().Execute(cmd::kToggleClock);
  EXPECT_FALSE(f->ClockShown());
  EXPECT_FALSE(f->findChild<QLabel*>(QString("pane%1").arg(kPaneClock))->isEnabled());
  Router().Execute(cmd::kToggleClock);
  EXPECT_TRUE(f->ClockShown());
  Router().Execute(cmd::kToggleStatusBar);  // hiding the status bar stops the clock too
  EXPECT_FALSE(f->IsBarVisible(Bar::kStatusBar));
  EXPECT_FALSE(f->ClockShown());
  Router().Execute(cmd::kToggleStatusBar);
  EXPECT_TRUE(f->IsBarVisible(Bar::kStatusBar));
  EXPECT_FALSE(f->ClockShown());
  EXPECT_FALSE(Router().Update(cmd::kToggleClock).checked);
  f->close();
}

// Window > Cascade and Window > Tile with two drawings, from the menu:
// every drawing stays in the area and shows a good share of it. Cascaded,
// the drawings stand one below and right of the other, each reaching as far
// as its place leaves room (they were stacked at their smallest, a corner
// of ruler each, the rest of the area empty).
TEST(MainWindow, CascadeAndTileShowEachDrawingLarge) {
  Sandbox box("cascade");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  f->resize(1280, 800);
  f->show();
  for (int i = 0; i < 2; ++i) {
    AnswerNewPage(PageUnit::kInch, "11", "8.5");
    app.OnNewDrawing();
  }
  ASSERT_EQ(f->Children().size(), 2u);
  f->ActiveChild()->showMaximized();
  QApplication::processEvents();
  const QRect area = f->MdiArea()->viewport()->rect();
  struct Case {
    CommandId id;
    bool stacked;
  };
  for (const Case c : {Case{cmd::kWindowCascade, true}, Case{cmd::kWindowTile, false}, Case{cmd::kWindowCascade, true}}) {
    SCOPED_TRACE(c.id);
    f->Commands().UpdateAll();
    QAction* entry = FindMenuAction(f->menuBar(), c.id);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QApplication::processEvents();
    const QList<QMdiSubWindow*> windows = f->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* w : windows) {
      EXPECT_TRUE(area.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
      EXPECT_GE(w->width(), area.width() / (c.stacked ? 2 : 3)) << w->width() << " of " << area.width();
      EXPECT_GE(w->height(), area.height() / 2) << w->height() << " of " << area.height();
    }
    if (c.stacked) {
      EXPECT_NE(windows[0]->pos(), windows[1]->pos());
      EXPECT_EQ(windows[0]->size(), windows[1]->size());
    }
  }
  for (CChildFrame* c : f->Children()) c->Document().SetModified(false);
  f->close();
}

TEST(MainWindow, ClockShowsElapsedTimeOfTheActiveDrawing) {
  Sandbox box("elapsed");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  AnswerNewPage(PageUnit::kInch, "8", "10");
  app.OnNewDrawing();
  CChildFrame* child = app.MainFrame()->ActiveChild();
  ASSERT_NE(child, nullptr);
  child->SetStartTime(std::time(nullptr) - 3725);
  app.MainFrame()->UpdateClockPane();
  EXPECT_EQ(app.MainFrame()->PaneText(kPaneClock), "01:02:05");
  app.MainFrame()->close();
}

TEST(Bars, VisibilityMaskOptionBarRowAndDialog) {
  Sandbox box("bars");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  QApplication::processEvents();
  f->RememberVisibleBars();
  EXPECT_TRUE(f->WasBarVisible(0));   // status bar
  EXPECT_TRUE(f->WasBarVisible(1));   // Standard
  EXPECT_TRUE(f->WasBarVisible(21));  // Clip art
  EXPECT_FALSE(f->WasBarVisible(4));  // Segment
  f->ShowAndDockBar(Bar::kSegment);
  QApplication::processEvents();
  EXPECT_TRUE(f->IsBarVisible(Bar::kSegment));
  EXPECT_EQ(f->toolBarArea(f->ToolBar(Bar::kSegment)), Qt::TopToolBarArea);
  f->ShowAndDockBar(Bar::kArc);  // the Segment bar in the Standard row makes way
  QApplication::processEvents();
  EXPECT_TRUE(f->IsBarVisible(Bar::kArc));
  EXPECT_FALSE(f->IsBarVisible(Bar::kSegment));
  f->EnableBars(false);
  EXPECT_FALSE(f->ToolBar(Bar::kStandard)->isEnabled());
  f->EnableBars(true);
  EXPECT_TRUE(f->ToolBar(Bar::kStandard)->isEnabled());
  EXPECT_FALSE(f->ToolBar(Bar::kLogoDatabase)->isEnabled());
  // The bar dialog: each selection toggles its bar.
  ToolBarManagement dlg(*f);
  EXPECT_EQ(dlg.List()->count(), 21);
  EXPECT_EQ(dlg.List()->item(0)->checkState(), Qt::Checked);
  dlg.List()->setCurrentRow(12);  // Zoom
  EXPECT_TRUE(f->IsBarVisible(Bar::kZoom));
  dlg.List()->setCurrentRow(0);  // Standard
  EXPECT_FALSE(f->IsBarVisible(Bar::kStandard));
  Router().Execute(cmd::kDefaultBars);
  EXPECT_TRUE(f->IsBarVisible(Bar::kStandard));
  EXPECT_FALSE(f->IsBarVisible(Bar::kZoom));
  EXPECT_FALSE(f->IsBarVisible(Bar::kArc));
  f->close();
}

TEST(Bars, SavedLayoutComesBackButOptionBarsStartHidden) {
  Sandbox box("layout");
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    app.MainFrame()->ShowControlBar(Bar::kFontMaker, true);
    app.MainFrame()->ShowControlBar(Bar::kZoom, true);
    app.MainFrame()->close();
    app.ExitInstance();
  }
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    EXPECT_TRUE(app.MainFrame()->IsBarVisible(Bar::kFontMaker));
    EXPECT_FALSE(app.MainFrame()->IsBarVisible(Bar::kZoom));
    app.MainFrame()->close();
  }
  // A layout naming a bar this program does not have is not used.
  box.profile.WriteString("PavrinoCraft", "Bars", "Standard,FontMaker,Removed");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  EXPECT_FALSE(app.MainFrame()->IsBarVisible(Bar::kFontMaker));
  app.MainFrame()->close();
}

TEST(ChildFrame, RulersToggleAndClicksAddGuides) {
  Sandbox box("rulers");
  box.profile.WriteInt("Preference", "Measure", 1);
  {
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  AnswerNewPage(PageUnit::kInch, "8", "10");
  app.OnNewDrawing();
  CChildFrame* child = app.MainFrame()->ActiveChild();
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  ViewMapping m;
  m.scaleX = m.scaleY = 100;
  m.clientWidth = child->View()->width();
  m.clientHeight = child->View()->height();
  child->View()->SetMapping(m);

  // A click at (25, 10) on the horizontal ruler: vertical guide at view pixel 5.
  QTest::mouseClick(child->HorizontalRuler(), Qt::LeftButton, {}, QPoint(25, 10));
  ASSERT_EQ(child->Guides().Vertical().size(), 1u);
  EXPECT_EQ(child->Guides().Vertical()[0].position, 500);
  QTest::mouseClick(child->VerticalRuler(), Qt::LeftButton, {}, QPoint(10, 40));
  ASSERT_EQ(child->Guides().Horizontal().size(), 1u);
  EXPECT_EQ(child->Guides().Horizontal()[0].position, m.DevToDocY(40));

  // Dragging a guide with the mouse moves it.
  QTest::mousePress(child->View(), Qt::LeftButton, {}, QPoint(5, 100));
  QTest::mouseMove(child->View(), QPoint(60, 100));
  QTest::mouseRelease(child->View(), Qt::LeftButton, {}, QPoint(60, 100));
  EXPECT_EQ(child->Guides().Vertical()[0].position, 6000);

  // Cursor marks follow the mouse over the drawing.
  QTest::mouseMove(child->View(), QPoint(70, 50));
  EXPECT_EQ(child->VerticalRuler()->Mark(), 50);
  EXPECT_EQ(child->HorizontalRuler()->Mark(), 70 + kRulerThickness);

  EXPECT_TRUE(Router().Update(cmd::kToggleRulers).checked);
  Router().Execute(cmd::kToggleRulers);
  EXPECT_FALSE(child->HorizontalRuler()->isVisibleTo(child));
  EXPECT_FALSE(Router().Update(cmd::kToggleRulers).checked);
  Router().Execute(cmd::kToggleRulers);
  EXPECT_TRUE(child->VerticalRuler()->isVisibleTo(child));
  Router().Execute(cmd::kToggleRulers);  // leave them hidden
  app.MainFrame()->close();
  }
  // The choice is kept for the next window.
  EXPECT_EQ(box.profile.GetInt("Preference", "ShowRules", -1), 0);
}

TEST(FileCommands, RealDrawingKeepsPageAndGuidesThroughSaveAndOpen) {
  Sandbox box("ovn");
  const fs::path file = box.dir / "panneau.ovn";
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    AnswerNewPage(PageUnit::kMm, "100", "200");
    app.OnNewDrawing();
    CChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    child->AddGuide(true, RGB(255, 0, 0), 12345);
    child->AddGuide(false, 0, -777);
    app.SetFileNameProvider([&](bool) -> std::optional<fs::path> { return box.dir / "panneau"; });
    ScopedMessageRecorder rec({IDYES, IDYES});  // an empty drawing is saved when confirmed
    EXPECT_TRUE(Router().Execute(cmd::kFileSave));
    ASSERT_TRUE(fs::exists(file));
    EXPECT_GT(fs::file_size(file), 20u);
    app.MainFrame()->close();
  }
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CChildFrame* child = app.OpenDocumentFile(file);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Document().PageWidth(), 39370);
  EXPECT_EQ(child->Document().PageHeight(), 78740);
  ASSERT_EQ(child->Guides().Vertical().size(), 1u);
  EXPECT_EQ(child->Guides().Vertical()[0].position, 12345);
  EXPECT_EQ(child->Guides().Vertical()[0].colour, RGB(255, 0, 0));
  ASSERT_EQ(child->Guides().Horizontal().size(), 1u);
  EXPECT_EQ(child->Guides().Horizontal()[0].position, -777);
  EXPECT_FALSE(child->Document().IsModified());
  // A damaged file opens nothing; the drawing open stays as it was.
  const fs::path bad = box.dir / "bad.ovn";
  std::ofstream(bad, std::ios::binary) << std::string("\x01\x02garbage", 9);
  {
    ScopedMessageRecorder rec;
    EXPECT_EQ(app.OpenDocumentFile(bad), nullptr);
    EXPECT_GE(rec.Count(), 1u);
  }
  EXPECT_EQ(app.MainFrame()->Children().size(), 1u);
  app.MainFrame()->close();
}

TEST(FileCommands, PrintSetupSetsThePrintableAreaAndPageWhenAsked) {
  struct Case {
    int followsPrinter;
    int pageW, pageH;
  };
  for (const Case& c : {Case{0, 39370, 78740}, Case{1, 85000, 110000}}) {
    Sandbox box("printsetup");
    box.profile.WriteInt("Preference", "U_P_P", c.followsPrinter);
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    PrinterMetrics m;
    m.logPixelsX = m.logPixelsY = 300;
    m.physicalWidth = 2550;
    m.physicalHeight = 3300;
    m.offsetX = m.offsetY = 75;
    m.horzSizeMm = 203;
    m.vertSizeMm = 266;
    app.ApplyPrinterPage(m);  // no drawing: nothing happens
    AnswerNewPage(PageUnit::kMm, "100", "200");
    app.OnNewDrawing();
    CChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    app.ApplyPrinterPage(m);
    EXPECT_EQ(child->Document().PageWidth(), c.pageW) << c.followsPrinter;
    EXPECT_EQ(child->Document().PageHeight(), c.pageH) << c.followsPrinter;
    EXPECT_EQ(child->PrintableArea(), PrintableArea(ComputePrinterPage(m)));
    EXPECT_EQ(child->PrintableArea().left, 2500);
    ScopedMessageRecorder quiet({IDNO});
    app.MainFrame()->close();
  }
}

TEST(Startup, NamedFilesOpenAndTheTipShowsWhenWanted) {
  Sandbox box("startup");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  std::ofstream(box.dir / "a.ovn") << "PAGE 20000 10000\n";
  std::ofstream(box.dir / "data" / "tips.txt") << "Only tip\n";
  StartOptions o = Quiet();
  o.files = {(box.dir / "a.ovn").string()};
  o.showTips = true;
  QString shown;
  WhenModal<CTipDlg>([&](CTipDlg* d) {
    shown = d->TipText();
    d->accept();
  });
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(o));
  EXPECT_EQ(shown, "Only tip");
  ASSERT_EQ(app.MainFrame()->Children().size(), 1u);
  EXPECT_EQ(app.MainFrame()->ActiveChild()->Document().PageWidth(), 20000);
  // The palette keeps the width it was given; docked, it follows the height
  // of the window's side, and floating it keeps its whole size.
  QWidget* palette = app.MainFrame()->BarWidget(Bar::kToolsPalette);
  EXPECT_EQ(palette->minimumWidth(), palette->maximumWidth());
  auto* dock = qobject_cast<QDockWidget*>(palette);
  ASSERT_NE(dock, nullptr);
  EXPECT_FALSE(dock->isFloating());
  dock->setFloating(true);
  QApplication::processEvents();
  EXPECT_EQ(palette->minimumSize(), palette->maximumSize());
  EXPECT_GE(palette->height(), dock->widget()->sizeHint().height());
  app.MainFrame()->close();
}

TEST(Startup, TipStaysAwayWhenSwitchedOff) {
  Sandbox box("notip");
  box.profile.WriteInt("Tip", "StartUp", 1);
  std::ofstream(box.dir / "data" / "tips.txt") << "Only tip\n";
  StartOptions o = Quiet();
  o.showTips = true;
  bool shown = false;
  ModalWatch tip = WhenModal<CTipDlg>([&](CTipDlg* d) {
    shown = true;
    d->accept();
  });
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(o));
  EXPECT_FALSE(shown);
  app.MainFrame()->close();
  tip.Stop();
}

TEST(MainWindow, MenuTextsGiveLabelsShortcutsAndPrompts) {
  Sandbox box("menus");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CommandBinder& b = app.MainFrame()->Commands();
  struct Case {
    CommandId id;
    const char* label;
    const char* shortcut;
  };
  // The label is the menu text with the key it shows after a tab; the keys
  // themselves come from the accelerator table.
  const Case cases[] = {{cmd::kFileNew, "&Nouveau\tCtrl+N", "Ctrl+N"},
                        {cmd::kFileOpen, "&Ouvrir...\tCtrl+O", "Ctrl+O"},
                        {cmd::kToggleRulers, "R\xC3\xA8gles\tON/OFF", ""},  // "ON/OFF" is no key
                        {cmd::kCloseAll, "Fermer tout", ""}};
  for (const auto& c : cases) {
    QAction* a = b.Action(c.id);
    EXPECT_EQ(a->text().toStdString(), c.label) << c.id;
    EXPECT_EQ(a->shortcut().toString().toStdString(), c.shortcut) << c.id;
  }
  EXPECT_EQ(b.Action(cmd::kFileNew)->statusTip().toStdString(), "Cr\xC3\xA9" "e un nouveau document");
  EXPECT_EQ(b.Action(cmd::kFileNew)->toolTip(), "Nouveau");
  // Update handlers reach the actions: Save is greyed without a drawing.
  b.UpdateAll();
  EXPECT_FALSE(b.Action(cmd::kFileSave)->isEnabled());
  EXPECT_TRUE(b.Action(cmd::kFileNew)->isEnabled());
  EXPECT_TRUE(b.Action(cmd::kToggleClock)->isCheckable());
  EXPECT_TRUE(b.Action(cmd::kToggleClock)->isChecked());
  CommandEntry(app.MainFrame(), cmd::kToggleClock)->trigger();  // through the router
  EXPECT_FALSE(app.MainFrame()->ClockShown());
  EXPECT_FALSE(b.Action(cmd::kToggleClock)->isChecked());
  app.MainFrame()->close();
}

// A submenu's title shows no key of its own: the only key it may show
// beside its name is the shortcut of an entry inside it (File > Importer
// shows Ctrl+I, which imports a document of any kind), never a dead one.
// Every menu of the window, without and with a drawing, in both languages.
TEST(MainWindow, SubmenuTitlesShowOnlyKeysOfTheirEntries) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    Sandbox box("submenu_keys");
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    CMainFrame* f = app.MainFrame();
    // The shortcuts of the entries of a menu and of its submenus.
    std::function<std::set<std::string>(QMenu*)> keysInside = [&](QMenu* menu) {
      std::set<std::string> keys;
      for (QAction* a : menu->actions()) {
        if (a->menu()) {
          const auto inner = keysInside(a->menu());
          keys.insert(inner.begin(), inner.end());
        }
        for (const QKeySequence& k : a->shortcuts()) keys.insert(k.toString(QKeySequence::PortableText).toStdString());
      }
      return keys;
    };
    std::vector<std::string> shownKeys;
    int submenus = 0;
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
      emit menu->aboutToShow();
      for (QAction* a : menu->actions()) {
        if (!a->menu()) continue;
        ++submenus;
        const QString where = path + " > " + a->text();
        SCOPED_TRACE(where.toStdString());
        const qsizetype tab = a->text().indexOf('\t');
        if (tab >= 0) {
          const std::string key = QKeySequence::fromString(a->text().mid(tab + 1), QKeySequence::PortableText)
                                      .toString(QKeySequence::PortableText)
                                      .toStdString();
          EXPECT_FALSE(key.empty()) << "no key after the tab";
          EXPECT_TRUE(keysInside(a->menu()).count(key)) << key << " is the key of no entry inside";
          shownKeys.push_back(key);
        }
        walk(a->menu(), where);
      }
    };
    const auto walkBar = [&] {
      for (QAction* top : f->menuBar()->actions())
        if (top->menu()) walk(top->menu(), top->text());
    };
    walkBar();
    AnswerNewPage(PageUnit::kInch, "11", "8.5");
    app.OnNewDrawing();
    ASSERT_NE(f->ActiveChild(), nullptr);
    QApplication::processEvents();
    walkBar();
    EXPECT_GT(submenus, 10) << "the menus have their submenus";
    EXPECT_NE(std::find(shownKeys.begin(), shownKeys.end(), "Ctrl+I"), shownKeys.end())
        << "Importer shows the key that imports a document";
    for (CChildFrame* c : f->Children()) c->Document().SetModified(false);
    f->close();
  }
}

TEST(MainWindow, PanelClosingMessagesDeleteThePanelOnce) {
  Sandbox box("panels");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  QPointer<QWidget> palette = new QWidget;
  f->SetPanel(0x416, palette);
  box.profile.WriteInt("Preference", "ShowColorPalette", 1);
  f->PostClosePanel(0x416);
  f->PostClosePanel(0x416);  // the second finds no panel
  EXPECT_FALSE(palette.isNull());  // posted: nothing happens before the handler returns
  QApplication::processEvents();
  EXPECT_TRUE(palette.isNull());
  EXPECT_EQ(f->Panel(0x416), nullptr);
  EXPECT_EQ(box.profile.GetInt("Preference", "ShowColorPalette", -1), 0);
  QPointer<QWidget> other = new QWidget;
  f->SetPanel(0x40D, other);
  f->close();  // closing the program destroys every open panel
  EXPECT_TRUE(other.isNull());
}

TEST(ChildFrame, GuideDialogOkTakesTheEditAndCancelRestores) {
  Sandbox box("guidedlg");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  AnswerNewPage(PageUnit::kInch, "8", "10");
  app.OnNewDrawing();
  CChildFrame* child = app.MainFrame()->ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(Router().Update(cmd::kGuideLines).enabled);  // the program's dialog
  child->AddGuide(true, 0, 1000);
  bool accept = true;
  CChildFrame::SetGuideDialog([&](CChildFrame& frame, GuideLines& g, bool& magnetic) {
    g.Clear();  // the user resets, sees it at once, then adds one guide
    frame.ReplaceGuides(g);
    EXPECT_TRUE(frame.Guides().Vertical().empty());
    g.Add(false, RGB(0, 0, 128), 2500);
    magnetic = false;
    return accept;
  });
  EXPECT_TRUE(Router().Update(cmd::kGuideLines).enabled);
  accept = false;
  Router().Execute(cmd::kGuideLines);
  ASSERT_EQ(child->Guides().Vertical().size(), 1u);  // Cancel: as before the dialog
  EXPECT_EQ(child->Guides().Vertical()[0].position, 1000);
  EXPECT_TRUE(child->Guides().Horizontal().empty());
  EXPECT_TRUE(Prefs().lineMagnetism);
  accept = true;
  Router().Execute(cmd::kGuideLines);
  EXPECT_TRUE(child->Guides().Vertical().empty());
  ASSERT_EQ(child->Guides().Horizontal().size(), 1u);
  EXPECT_EQ(child->Guides().Horizontal()[0].position, 2500);
  EXPECT_FALSE(Prefs().lineMagnetism);
  CChildFrame::SetGuideDialog(nullptr);
  app.MainFrame()->close();
}

TEST(Bars, PrintingRestoresTheRememberedBars) {
  Sandbox box("printbars");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  f->ShowControlBar(Bar::kWeb, true);
  f->ShowControlBar(Bar::kClipArt, false);
  f->RememberVisibleBars();
  // Printing hides bars; the end of printing puts them back.
  for (const auto& info : BarTable()) f->ShowControlBar(info.bar, false);
  f->ShowControlBar(Bar::kZoom, true);
  f->RestoreVisibleBars();
  EXPECT_TRUE(f->IsBarVisible(Bar::kWeb));
  EXPECT_TRUE(f->IsBarVisible(Bar::kStandard));
  EXPECT_TRUE(f->IsBarVisible(Bar::kStatusBar));
  EXPECT_FALSE(f->IsBarVisible(Bar::kClipArt));
  EXPECT_FALSE(f->IsBarVisible(Bar::kZoom));
  f->close();
}

TEST(MainWindow, OpeningAPanelTwiceKeepsTheOpenOne) {
  Sandbox box("openpanel");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  int made = 0;
  auto factory = [&](QWidget* parent) {
    ++made;
    auto* w = new QWidget(parent);
    w->setWindowTitle("Palette");
    return w;
  };
  QWidget* first = f->OpenPanel(0x416, factory);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(f->OpenPanel(0x416, factory), first);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->parentWidget(), f);
  EXPECT_EQ(box.profile.GetInt("Preference", "ShowColorPalette", -1), 1);
  f->ClosePanel(0x416);
  EXPECT_EQ(f->Panel(0x416), nullptr);
  EXPECT_NE(f->OpenPanel(0x416, factory), nullptr);
  EXPECT_EQ(made, 2);
  f->close();
}

TEST(FileCommands, RecentFilesReopenFromTheFileMenu) {
  Sandbox box("recent");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  const fs::path a = box.dir / "a.ovn";
  std::ofstream(a) << "PAGE 1000 2000\n";
  {
    COstravineApp app;
    ASSERT_TRUE(app.InitInstance(Quiet()));
    EXPECT_FALSE(Router().Update(cmd::kFileMruFirst).enabled);
    ASSERT_NE(app.OpenDocumentFile(a), nullptr);
    const CmdUI ui = Router().Update(cmd::kFileMruFirst);
    EXPECT_TRUE(ui.enabled);
    EXPECT_EQ(ui.text.value_or(""), "&1 a.ovn");
    app.MainFrame()->close();
  }
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  app.MainFrame()->Commands().UpdateAll();
  EXPECT_TRUE(app.MainFrame()->Commands().Action(cmd::kFileMruFirst)->isVisible());
  EXPECT_FALSE(app.MainFrame()->Commands().Action(cmd::kFileMruFirst + 1)->isVisible());  // unused slot
  EXPECT_EQ(app.MainFrame()->Commands().Action(cmd::kFileMruFirst)->text(), "&1 a.ovn");
  EXPECT_TRUE(Router().Execute(cmd::kFileMruFirst));
  ASSERT_EQ(app.MainFrame()->Children().size(), 1u);
  // A recent file that has gone is reported once and leaves the list.
  fs::remove(a);
  app.MainFrame()->ActiveChild()->Document().SetModified(false);
  {
    ScopedMessageRecorder rec;
    Router().Execute(cmd::kCloseAll);
    Router().Execute(cmd::kFileMruFirst);
    EXPECT_EQ(rec.Count(), 1u);
  }
  EXPECT_TRUE(app.Recent().Files().empty());
  EXPECT_FALSE(Router().Update(cmd::kFileMruFirst).enabled);
  app.MainFrame()->close();
}

TEST(MainWindow, MinimisingClosesThePaletteAndRestoringBringsItBack) {
  Sandbox box("minimise");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  int made = 0;
  f->SetColorPaletteFactory([&](QWidget* parent) {
    ++made;
    return new QWidget(parent);
  });
  f->OpenPanel(0x416, [&](QWidget* parent) {
    ++made;
    return new QWidget(parent);
  });
  f->setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_EQ(f->Panel(0x416), nullptr);
  EXPECT_EQ(box.profile.GetInt("Preference", "ShowColorPalette", -1), 0);
  f->setWindowState(Qt::WindowNoState);
  QApplication::processEvents();
  EXPECT_NE(f->Panel(0x416), nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(box.profile.GetInt("Preference", "ShowColorPalette", -1), 1);
  f->close();
}

TEST(MainWindow, TitleNamesTheActiveDrawing) {
  Sandbox box("title");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  std::ofstream(box.dir / "enseigne.ovn") << "PAGE 1000 1000\n";
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  EXPECT_EQ(app.MainFrame()->windowTitle(), "Pavrino");
  ASSERT_NE(app.OpenDocumentFile(box.dir / "enseigne.ovn"), nullptr);
  EXPECT_EQ(app.MainFrame()->windowTitle(), "Pavrino - [enseigne.ovn]");
  app.SetFileNameProvider([&](bool) -> std::optional<fs::path> { return box.dir / "copie.ovn"; });
  Router().Execute(cmd::kFileSaveAs);
  EXPECT_EQ(app.MainFrame()->windowTitle(), "Pavrino - [copie.ovn]");
  app.MainFrame()->close();
}

TEST(ChildFrame, RulerPaintsItsTicksWhereTheLayoutPutsThem) {
  Sandbox box("rulerpaint");
  box.profile.WriteInt("Preference", "Measure", 1);
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  AnswerNewPage(PageUnit::kInch, "8", "10");
  app.OnNewDrawing();
  CChildFrame* child = app.MainFrame()->ActiveChild();
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  ViewMapping m;
  m.scaleX = m.scaleY = 100;  // one inch is 100 pixels
  m.clientWidth = child->View()->width();
  m.clientHeight = child->View()->height();
  child->View()->SetMapping(m);
  const QImage h = child->HorizontalRuler()->grab().toImage();
  const int bottom = h.height() - 1;
  auto ink = [](QRgb c) { return qGray(c) < 60; };
  // Major tick at one inch (view x 100, ruler x 120), half-inch tick at 150,
  // nothing between the ticks.
  EXPECT_TRUE(ink(h.pixel(100 + kRulerThickness, bottom - 6)));
  EXPECT_TRUE(ink(h.pixel(50 + kRulerThickness, bottom - 4)));
  EXPECT_FALSE(ink(h.pixel(50 + kRulerThickness, bottom - 6)));  // 5 pixels long only
  EXPECT_FALSE(ink(h.pixel(60 + kRulerThickness, bottom - 2)));
  const QImage v = child->VerticalRuler()->grab().toImage();
  const int y1 = m.DocToDevY(10000);  // one inch above the bottom of the view
  ASSERT_GT(y1, 0);
  ASSERT_LT(y1, v.height());
  EXPECT_TRUE(ink(v.pixel(v.width() - 7, y1)));
  app.MainFrame()->close();
}

TEST(MainWindow, DroppedFilesOpen) {
  Sandbox box("drop");
  SetDocumentFactory([] { return std::make_unique<TestDocument>(); });
  std::ofstream(box.dir / "d.ovn") << "PAGE 3000 3000\n";
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  auto* mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(QString::fromStdString((box.dir / "d.ovn").string()))});
  // As a drag arrives: first the entry, then the drop.
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(app.MainFrame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(app.MainFrame(), &drop);
  ASSERT_EQ(app.MainFrame()->Children().size(), 1u);
  EXPECT_EQ(app.MainFrame()->ActiveChild()->Document().PageWidth(), 3000);
  delete mime;
  app.MainFrame()->close();
}

TEST(MainWindow, DrawingWindowShowsTheDocumentThroughItsView) {
  Sandbox box("view");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  AnswerNewPage(PageUnit::kMm, "100", "200");
  app.OnNewDrawing();
  CChildFrame* child = app.MainFrame()->ActiveChild();
  ASSERT_NE(child, nullptr);
  SViewWidget* view = child->DrawingView();
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  ASSERT_GT(view->width(), 50);
  auto dark = [&] {
    view->RedrawAll();
    const QImage& img = view->BackBuffer();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 60) ++n;
    return n;
  };
  const int before = dark();
  // A 2 x 4 inch outlined rectangle on the page, added as one undo step.
  SDoc& doc = static_cast<SDocDocument&>(child->Document()).Doc();
  auto* p = new EPath();
  p->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  p->m_points = {CPoint(10000, 10000), CPoint(30000, 10000), CPoint(30000, 50000), CPoint(10000, 50000),
                 CPoint(10000, 10000)};
  p->m_closed = 1;
  p->SetPenColor(RGB(0, 0, 0), 0);
  // Three pixels wide: dark wherever its sides fall between the pixels.
  p->SetPenWidth(400, 0);
  p->RecalcBounds(1);
  doc.AddElement(p, true);
  const int with = dark();
  EXPECT_GT(with, before + 100);
  // Edit > Undo reaches the view through the frame and takes the path away.
  EXPECT_TRUE(Router().Execute(cmd::kEditUndo));
  EXPECT_TRUE(p->m_erased);
  EXPECT_EQ(dark(), before);
  child->Document().SetModified(false);
  app.MainFrame()->close();
}

}  // namespace main_window_test
