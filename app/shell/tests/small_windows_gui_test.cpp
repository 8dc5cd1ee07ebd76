// The small windows a new user meets in the first days, through the main
// window: the measurements of the selection with their statistics and their
// export, the about box's link without a browser, the tip of the day across
// restarts and the dimension-line settings' keys.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/draw/dimension_commands.h"
#include "app/file/customer_record.h"
#include "app/help/help_commands.h"
#include "app/help/start_screen.h"
#include "app/path/measurement_dialog.h"
#include "app/shell/qtext.h"
#include "app/testing/drawing_window.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/new_drawing.h"
#include "app/testing/square_path.h"
#include "elements/display_settings.h"
#include "platform/message.h"
#include "platform/strings.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kMeasurements = 2919, kSelectAll = 33090, kDimensionSettings = 33239;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The display unit for a scope.
struct DisplayUnit {
  explicit DisplayUnit(int unit) : saved(g_displayUnit) { g_displayUnit = unit; }
  ~DisplayUnit() { g_displayUnit = saved; }
  int saved;
};

// The rows of the statistics list, each "title | mean | variance | minimum |
// maximum | sum"; the header first.
QStringList StatisticsRows(DMesureData* dlg) {
  QStringList rows;
  QTreeWidget* stats = dlg->Statistics();
  if (!stats) return rows;
  QStringList header;
  for (int c = 0; c < stats->columnCount(); ++c) header << stats->headerItem()->text(c);
  rows << header.join(" | ");
  for (int r = 0; r < stats->topLevelItemCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < stats->columnCount(); ++c) cells << stats->topLevelItem(r)->text(c);
    rows << cells.join(" | ");
  }
  return rows;
}

}  // namespace

// Two squares of one and two inches a side and an open line of three inches,
// measured in centimetres: the list gives each, the statistics give the
// lengths' mean, spread, extremes and total (what a sign maker needs to know
// how much he cuts) and leave the line out of the surfaces; "Exporter"
// writes the measures to a text file, and a file that cannot be written is
// said, with the list still open.
TEST(MeasurementWindow, StatisticsAndExportOfTheSelectionInBothLanguages) {
  FrenchAfter restore;
  struct Case {
    const char* language;
    const char* header;
    const char* lengthRow;
    const char* surfaceRow;
    const char* angleRow;
    const char* fileTitle;
    const char* exportText;
  };
  const Case cases[] = {
      {"fr", " | Moyenne | Variance | Minimum | Maximum | Somme",
       "Longueur | 12.700 | 30.107 | 7.620 | 20.320 | 38.100", "Surface | 16.129 | 93.652 | 6.452 | 25.806 | 32.258",
       "Angle | 0.000 | -1.000 | 0.000 | 0.000 | 0.000", "Num\xE9ro\t Longueur \tSurface \t Angle\n", "Exporter"},
      {"en", " | Mean | Variance | Minimum | Maximum | Sum", "Length | 12.700 | 30.107 | 7.620 | 20.320 | 38.100",
       "Area | 16.129 | 93.652 | 6.452 | 25.806 | 32.258", "Angle | 0.000 | -1.000 | 0.000 | 0.000 | 0.000",
       "No.\t Length \tArea \t Angle\n", "Export"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    DrawingWindow d((std::string("measure_window_") + c.language).c_str());
    DisplayUnit cm(0);
    d.doc->AddElement(FilledSquare(10000, 10000, 10000, RGB(255, 0, 0)), true);
    d.doc->AddElement(FilledSquare(30000, 10000, 20000, RGB(0, 0, 255)), true);
    auto* line = new EPath();
    line->m_kinds = {kNodeMove, kNodeLine};
    line->m_points = {CPoint(10000, 35000), CPoint(40000, 35000)};
    line->m_closed = 0;
    line->SetPenColor(RGB(0, 0, 0), 0);
    line->RecalcBounds(1);
    d.doc->AddElement(line, true);
    // The drawing is the customer's, saved in a folder of its own.
    const fs::path job = d.box.dir / "Boulangerie";
    fs::create_directories(job);
    SaveAndReopenAs(d, job / "enseigne.ovn");
    d.Choose(kSelectAll);

    const fs::path exported = job / "mesures.txt";
    const fs::path unwritable = d.box.dir / "no such folder" / "mesures.txt";
    ScopedMessageRecorder messages;
    QStringList stats;
    QString exportText;
    int rows = -1;
    bool openAfterFailure = false;
    QString startFolder;
    WhenModal<DMesureData>([&](DMesureData* dlg) {
      rows = dlg->Records() ? dlg->Records()->rowCount() : -1;
      stats = StatisticsRows(dlg);
      if (QPushButton* b = dlg->findChild<QPushButton*>("export")) {
        exportText = b->text();
        WhenModal<QFileDialog>([&](QFileDialog* f) {
          startFolder = f->directory().absolutePath();
          AnswerFileDialog(f, exported);
        });
        b->click();
        WhenModal<QFileDialog>([&](QFileDialog* f) { AnswerFileDialog(f, unwritable); });
        b->click();
        openAfterFailure = dlg->isVisible();
      }
      dlg->accept();
    });
    d.Choose(kMeasurements);
    EXPECT_EQ(rows, 3);
    ASSERT_EQ(stats.size(), 4);
    EXPECT_EQ(stats[0].toStdString(), c.header);
    EXPECT_EQ(stats[1].toStdString(), c.lengthRow);
    EXPECT_EQ(stats[2].toStdString(), c.surfaceRow);
    EXPECT_EQ(stats[3].toStdString(), c.angleRow);
    EXPECT_EQ(exportText.toStdString(), c.exportText);
    EXPECT_EQ(startFolder.toStdString(), job.string()) << "the export starts beside the drawing";
    // Each record line ends with a line feed and a blank, as the program's
    // earlier exports do.
    EXPECT_EQ(ReadBytes(exported), std::string(c.fileTitle) +
                                       " 01  \t                 10.160  \t             6.452  \t           0.000\n "
                                       " 02  \t                 20.320  \t            25.806  \t           0.000\n "
                                       " 03  \t                  7.620  \t             0.000  \t           0.000\n ");
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.ToUtf8().find(unwritable.string()), std::string::npos)
        << messages.Last().text.ToUtf8();
    EXPECT_FALSE(fs::exists(unwritable));
  }
}

// The link of the about box with no web browser to open it: the user is
// told so, as the Help menu's web pages tell it, instead of nothing.
TEST(AboutBox, TheLinkWithoutABrowserSaysSo) {
  DrawingWindow d("about_no_browser");
  const auto opener = DesktopOpener();
  std::vector<QUrl> asked;
  DesktopOpener() = [&](const QUrl& url) {
    asked.push_back(url);
    return false;  // no browser could be started
  };
  ScopedMessageRecorder messages;
  bool clicked = false;
  WhenModal<CAboutDlg>([&](CAboutDlg* dlg) {
    QTest::mouseClick(dlg->Link(), Qt::LeftButton);
    clicked = true;
    dlg->accept();
  });
  d.Choose(cmd::kAppAbout);
  DesktopOpener() = opener;
  ASSERT_TRUE(clicked);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].toString().toStdString(), "https://www.velmora.example/index.html");
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.ToUtf8().find("velmora.example"), std::string::npos) << messages.Last().text.ToUtf8();
}

// A first start in an empty home shows the tip of the day (a tip, not the
// message of a missing file) with "Afficher au démarrage" ticked; the user
// unticks it and closes with "Fermer": the next start shows no tip, Help >
// "Conseil du jour..." still does, with the box unticked, and ticking it
// again brings the tips back at the start after that.
TEST(TipOfTheDay, TheShowAtStartChoiceHoldsAcrossRestarts) {
  Sandbox box("tips_across_restarts");
  StartOptions options = Quiet();
  options.showTips = true;
  struct Seen {
    bool shown = false;
    bool ticked = false;
    QString text;
  };
  // One run of the program: the tip at the start answered by `answer`, the
  // menu's tip too when asked, then File > Quitter.
  auto run = [&](const std::function<void(CTipDlg*)>& answer, bool fromMenu, Seen& atStart, Seen& menu) {
    COstravineApp app;
    auto look = [](Seen& seen, const std::function<void(CTipDlg*)>& then) {
      return [&seen, then](CTipDlg* dlg) {
        seen.shown = true;
        seen.ticked = dlg->StartupCheck()->isChecked();
        seen.text = dlg->TipText();
        then(dlg);
      };
    };
    ModalWatch startWatch = WhenModal<CTipDlg>(look(atStart, answer));
    ASSERT_TRUE(app.InitInstance(options));
    // The start shows its tip, if it does, before InitInstance returns: its
    // watcher ends there, before the menu's is set.
    startWatch.Stop();
    if (fromMenu) {
      WhenModal<CTipDlg>(look(menu, [](CTipDlg* dlg) {
        dlg->StartupCheck()->setChecked(true);
        dlg->accept();
      }));
      CMainFrame* f = app.MainFrame();
      f->Commands().UpdateAll();
      QAction* a = FindMenuAction(f->menuBar(), cmd::kTipOfTheDay);
      ASSERT_NE(a, nullptr);
      a->trigger();
      QApplication::processEvents();
    }
    app.MainFrame()->close();
    app.ExitInstance();
  };
  const QString missing = QText(2022);
  Seen first, second, menu, third, unused;
  run([](CTipDlg* dlg) {
        dlg->StartupCheck()->setChecked(false);
        dlg->accept();
      },
      false, first, unused);
  EXPECT_TRUE(first.shown);
  EXPECT_TRUE(first.ticked);
  EXPECT_FALSE(first.text.isEmpty());
  EXPECT_NE(first.text, missing);
  run([](CTipDlg* dlg) { dlg->accept(); }, true, second, menu);
  EXPECT_FALSE(second.shown) << "unticked: no tip at the start";
  EXPECT_TRUE(menu.shown);
  EXPECT_FALSE(menu.ticked);
  EXPECT_NE(menu.text, first.text) << "the next tip";
  run([](CTipDlg* dlg) { dlg->accept(); }, false, third, unused);
  EXPECT_TRUE(third.shown) << "ticked again from the menu";
}


// The progress window opens where the last one was closed; a place kept from
// a larger screen, or from a second screen no longer there, would put it out
// of sight with its Cancel button: it comes up on the screen instead.
TEST(ProgressWindow, APlaceOffTheScreenBringsItBackOnTheScreen) {
  DrawingWindow d("progress_off_screen");
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    QPoint kept;
    bool onScreen;  // the place kept is on the screen: it is used as it is
  };
  const Case cases[] = {{screen.topLeft() + QPoint(40, 30), true},
                        {screen.bottomRight() + QPoint(2000, 1500), false},
                        {screen.topLeft() - QPoint(3000, 2500), false}};
  d.doc->AddElement(FilledSquare(10000, 10000, 10000, RGB(255, 0, 0)), true);
  d.Choose(kSelectAll);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kept.x()) + ", " + std::to_string(c.kept.y()));
    d.box.profile.WriteInt("Settings", "CProgressDlgX", c.kept.x());
    d.box.profile.WriteInt("Settings", "CProgressDlgY", c.kept.y());
    d.Choose(cmd::kEditCopy);  // a copy shows the progress of the transfer
    const QPoint shown(d.box.profile.GetInt("Settings", "CProgressDlgX", -99999),
                       d.box.profile.GetInt("Settings", "CProgressDlgY", -99999));
    if (c.onScreen) {
      EXPECT_EQ(shown, c.kept);
    } else {
      EXPECT_TRUE(screen.adjusted(0, 0, -40, -20).contains(shown)) << shown.x() << ", " << shown.y();
    }
  }
}

// Help > "Rubriques de l'aide", F1 and the start screen's help zone with no
// help page installed: each says so, naming the page looked for, in the
// program's language; nothing is opened.
TEST(HelpWithoutItsPage, EveryWayToTheHelpSaysThePageIsMissing) {
  FrenchAfter restore;
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    SetStringLanguage(language);
    DrawingWindow d((std::string("help_missing_") + language).c_str());
    // The program's data as installed, less the help page.
    const fs::path data = d.box.dir / "installed";
    fs::copy(ProgramDataDir(), data, fs::copy_options::recursive);
    fs::remove(data / "help" / "Pavrino.htm");
    const QByteArray saved = qgetenv("PAVRINO_DATA_DIR");
    qputenv("PAVRINO_DATA_DIR", QByteArray::fromStdString(data.string()));
    const auto opener = DesktopOpener();
    int opened = 0;
    DesktopOpener() = [&](const QUrl&) {
      ++opened;
      return true;
    };
    ScopedMessageRecorder messages;
    d.Choose(cmd::kHelpTopics);
    QTest::keyClick(d.view, Qt::Key_F1);
    OuvertureLogiciel::HelpOpener()();
    DesktopOpener() = opener;
    if (saved.isEmpty())
      qunsetenv("PAVRINO_DATA_DIR");
    else
      qputenv("PAVRINO_DATA_DIR", saved);
    EXPECT_EQ(opened, 0);
    std::string expected = LoadStringIdIn(99512, language).ToUtf8();
    expected.replace(expected.find("%s"), 2, (data / "help" / "Pavrino.htm").string());
    ASSERT_EQ(messages.Count(), 3u);
    for (const auto& m : messages.Messages()) EXPECT_EQ(m.text.ToUtf8(), expected);
  }
}

namespace {

// Key presses that carry the characters, accented ones and the euro sign too.
void KeyText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

}  // namespace

// The price of the customer record as a French sign maker writes it: the
// decimal comma, the blank between thousands, the euro sign after; the
// cents are kept. A price that holds no number is refused with the
// program's message, the record open on the price; Cancel then keeps the
// record as it was.
TEST(CustomerRecordPrice, TypedAsWrittenKeepsItsCentsAndNoNumberIsRefused) {
  namespace ctl = customer_record_ctl;
  DrawingWindow d("customer_price");
  struct Case {
    const char* typed;  // UTF-8
    double price;
  };
  const Case cases[] = {{"12,50 \xE2\x82\xAC", 12.5},
                        {"1 250,75 \xE2\x82\xAC", 1250.75},
                        {"1\xC2\xA0" "250,75", 1250.75},
                        {"99.95", 99.95},
                        {"", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScopedMessageRecorder messages;
    WhenModal<CInfoClient>([&](CInfoClient* dlg) {
      QLineEdit* price = dlg->Field(ctl::kPrice);
      price->selectAll();
      price->del();
      KeyText(price, QString::fromUtf8(c.typed));
      QTest::keyClick(price, Qt::Key_Return);
      if (dlg->isVisible()) dlg->reject();
    });
    d.Choose(cmd::kCustomerRecord);
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_DOUBLE_EQ(d.doc->OwnFrameBlock().m_client.price, c.price);
  }

  // No number: refused, the dialog stays; Cancel keeps the record.
  d.doc->OwnFrameBlock().m_client.price = 42.0;
  d.doc->SetModified(FALSE);
  ScopedMessageRecorder messages;
  bool stayed = false;
  QString selected;
  WhenModal<CInfoClient>([&](CInfoClient* dlg) {
    QLineEdit* price = dlg->Field(ctl::kPrice);
    price->selectAll();
    KeyText(price, QString::fromUtf8("quarante \xE2\x82\xAC"));
    QTest::keyClick(price, Qt::Key_Return);
    stayed = dlg->isVisible();
    selected = price->selectedText();
    dlg->reject();
  });
  d.Choose(cmd::kCustomerRecord);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(selected, QString::fromUtf8("quarante \xE2\x82\xAC")) << "the price selected to be typed over";
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(90009));
  EXPECT_DOUBLE_EQ(d.doc->OwnFrameBlock().m_client.price, 42.0);
  EXPECT_FALSE(d.doc->IsModified());
}

namespace {

// Switches LC_NUMERIC to a locale built on the spot whose decimal separator
// is a comma, as a French desktop session has it (the toolkit takes the
// session's locale when it starts); false when it cannot be built.
bool UseCommaLocale(const fs::path& folder) {
  fs::create_directories(folder / "locale");
  std::ofstream(folder / "comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\n"
                                         "grouping -1\nEND LC_NUMERIC\n";
  std::ofstream(folder / "comma.cm") << "<code_set_name> COMMA\n<mb_cur_max> 1\n<mb_cur_min> 1\n"
                                        "CHARMAP\n<U002C> /x2c COMMA\n<U002E> /x2e FULL STOP\n"
                                        "END CHARMAP\n";
  const std::string command = "localedef -c -i '" + (folder / "comma.src").string() + "' -f '" +
                              (folder / "comma.cm").string() + "' '" + (folder / "locale" / "comma").string() +
                              "' > /dev/null 2>&1";
  if (std::system(command.c_str()) == -1) return false;
  setenv("LOCPATH", (folder / "locale").c_str(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "comma") != nullptr;
  unsetenv("LOCPATH");
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  return ok && std::string(buf) == "1,5";
}

}  // namespace

// On a French desktop (its numbers written with a decimal comma) the
// program reads and writes its own numbers as everywhere else: the first
// start's page "14 x 8.5"" is 14 by 8.5 inches (not 8), the size kept in
// the history reads back the same, and the dimension settings' sample
// writes the decimal mark of the program's language.
TEST(FrenchDesktop, TheProgramsOwnNumbersKeepTheirPoint) {
  Sandbox box("comma_desktop");
  if (!UseCommaLocale(box.dir / "comma")) {
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma could be made";
  }
  struct RestoreLocale {
    ~RestoreLocale() { std::setlocale(LC_NUMERIC, "C"); }
  } restore;
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  QString width, height;
  WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
    const auto found = d->List()->findItems("14 x 8,5 \"", Qt::MatchExactly);
    if (found.size() == 1) d->List()->setCurrentItem(found.front());
    width = d->WidthEdit()->text();
    height = d->HeightEdit()->text();
    d->accept();
  });
  ChooseIn(f, cmd::kFileNew);
  EXPECT_EQ(width, "14");
  EXPECT_EQ(height, "8,5");
  CChildFrame* child = f->ActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->Document().PageWidth(), 140000);
  EXPECT_EQ(child->Document().PageHeight(), 85000);
  // The size accepted went into the history; chosen from it, it is the same.
  WhenModal<CNouvelleJob>([&](CNouvelleJob* d) {
    QStringList lines;
    for (int i = 0; i < d->List()->count(); ++i) lines << d->List()->item(i)->text();
    EXPECT_EQ(lines.front().toStdString(), "14 x 8,5 \"") << lines.join(" | ").toStdString();
    d->List()->setCurrentRow(0);
    width = d->WidthEdit()->text();
    height = d->HeightEdit()->text();
    d->reject();
  });
  ChooseIn(f, cmd::kFileNew);
  EXPECT_EQ(width, "14");
  EXPECT_EQ(height, "8,5");
  // The dimension settings' sample: the program's language chooses its
  // decimal mark, not the desktop's (the French program writes the comma,
  // the English one the point on this same desktop).
  for (const auto& [language, mark] : {std::pair{"fr", "83,0"}, std::pair{"en", "83.0"}}) {
    LanguageForScope shown(language);
    QString sample;
    WhenModal<CDlgSetupLignesCotes>([&](CDlgSetupLignesCotes* dlg) {
      sample = dlg->SampleText();
      dlg->reject();
    });
    ChooseIn(f, kDimensionSettings);
    EXPECT_TRUE(sample.startsWith(mark)) << language << ": " << sample.toStdString();
  }
  for (CChildFrame* c : f->Children()) c->Document().SetModified(false);
  f->close();
}

// The main window closed by its own close button with two modified
// drawings: each is asked about once; Cancel at the second keeps the program
// open with both drawings as they were; No to both then closes it.
TEST(QuitByTheCloseButton, EachModifiedDrawingIsAskedOnceAndCancelKeepsAll) {
  Sandbox box("quit_close_button");
  COstravineApp app;
  ASSERT_TRUE(app.InitInstance(Quiet()));
  CMainFrame* f = app.MainFrame();
  for (int i = 0; i < 2; ++i) {
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    ChooseIn(f, cmd::kFileNew);
  }
  ASSERT_EQ(f->Children().size(), 2u);
  for (CChildFrame* c : f->Children()) {
    static_cast<SDocDocument&>(c->Document()).Doc().AddElement(FilledSquare(10000, 10000, 10000, RGB(0, 0, 0)), true);
    c->Document().SetModified(true);
  }
  {
    ScopedMessageRecorder answers({IDNO, IDCANCEL});
    EXPECT_FALSE(f->close());
    EXPECT_EQ(answers.Count(), 2u);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(f->Children().size(), 2u);
    for (CChildFrame* c : f->Children()) EXPECT_TRUE(c->Document().IsModified());
  }
  {
    ScopedMessageRecorder answers({IDNO, IDNO, IDNO, IDNO});
    EXPECT_TRUE(f->close());
    QApplication::processEvents();
    EXPECT_EQ(answers.Count(), 2u) << "each drawing asked once";
    EXPECT_FALSE(f->isVisible());
  }
  app.ExitInstance();
}
