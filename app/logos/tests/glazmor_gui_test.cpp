// The Glazmor pattern collection through the main window: the Logo database
// bar's four commands, the pattern dialog and the pattern list.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/logos/glazmor_commands.h"
#include "app/logos/glazmor_data_dialog.h"
#include "app/logos/glazmor_list_dialog.h"
#include "app/shell/progress_dialog.h"
#include "app/logos/send_progress_dialog.h"
#include "app/shell/texts.h"
#include "app/testing/editing_window.h"
#include "logos/db/glazmor_database.h"
#include "logos/db/glazmor_export.h"
#include "logos/db/glazmor_sender.h"
#include "logos/logo_group.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/picture.h"

namespace pavrino::app::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so line ends and pattern bytes are compared exactly as stored. A file that
// cannot be opened gives an empty string.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A pattern group file: one square logo whose keywords are given.
void WritePattern(const fs::path& file, const std::vector<CString>& keywords, int firstCount = -1,
                  int size = 10000) {
  CLogo g;
  auto* logo = new EPicture(0);
  EPath square;
  // Five points for four corners: the last repeats the first to close the outline. The first point
  // becomes a move, the other four become lines.
  const CPoint corners[] = {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}};
  for (int i = 0; i < 5; ++i) {
    square.m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
    square.m_points.push_back(corners[i]);
  }
  square.m_closed = 1;
  square.RecalcBounds(1);
  logo->AddElement(&square, nullptr);
  logo->ComputeBounds();
  g.AppendLogo(logo);
  // A firstCount of -1 declares as many keywords as are given. Any other value makes count and
  // list disagree, such as 2 declared for four words, which gives the damaged group file some
  // tests need.
  g.InsertKeywordCount(-1, firstCount < 0 ? static_cast<int>(keywords.size()) : firstCount);
  g.InsertKeywords(-1, keywords);
  // An ASSERT leaves only the function it stands in, so a failed save is reported here while the
  // calling test runs on.
  ASSERT_TRUE(g.SaveGroupFile(file, true)) << file;
}

// A message of the tables in the program's language, its "%d" or "%s" filled.
CString Said(unsigned id) { return LoadStringId(id); }
// The text is loaded at the time of the call, so the expected message follows the language set at
// that moment. The number takes the place of "%d".
CString Said(unsigned id, int n) {
  CString text;
  text.Format(LoadStringId(id).GetString(), n);
  return text;
}
CString Said(unsigned id, const CString& s) {
  CString text;
  text.Format(LoadStringId(id).GetString(), s.GetString());
  return text;
}

// Five keywords in the order the collection reads them: year, make, model, collection name and a
// closing "-". The add command stores the same five, as the test of storing a selection checks in
// the file itself.
std::vector<CString> Vehicle(const char* year, const char* make, const char* model, const char* collection) {
  return {year, make, model, collection, "-"};
}

// A main window with its own pattern folder. Tests put pattern files there and then press a button
// of the Logo database bar, so the commands run the way a user starts them, and Rows tells what
// ended up in the table.
struct GlazmorWindow : EditingWindow {
  explicit GlazmorWindow(const char* name) : EditingWindow(name) {
    folder = Folders().pictures / "Glazmor";
    fs::create_directories(folder);
  }
  // The bar is offered, like every bar, by the toolbar menu of the main
  // window (a right click on the bar area).
  QToolBar* ShowBar() {
    QToolBar* bar = frame->ToolBar(Bar::kLogoDatabase);
    if (!bar) return nullptr;
    // The menu entry switches the bar on and off, so triggering it while the bar is visible would
    // hide it again.
    if (bar->isVisible()) return bar;
    std::unique_ptr<QMenu> menu(frame->createPopupMenu());
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == bar->windowTitle()) a->trigger();
    QApplication::processEvents();
    return bar;
  }
  // Clicks the bar's button of a command.
  void Press(CommandId id) {
    // Clicks the real button, after checking that it is there and enabled. A modal dialog opened
    // by the command runs inside this click, so its answer has to be arranged with WhenModal
    // before Press is called.
    QToolBar* bar = ShowBar();
    ASSERT_NE(bar, nullptr);
    QAction* a = BarButton(Bar::kLogoDatabase, id);
    ASSERT_NE(a, nullptr) << id;
    ASSERT_TRUE(a->isEnabled()) << id;
    QWidget* button = bar->widgetForAction(a);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  // Reads the table through a database object of its own, so the rows are those that were stored
  // and not a copy held by a dialog.
  std::vector<logos::GlazmorRow> Rows() {
    logos::GlazmorDataBase db(GlazmorFolder());
    db.Open();
    return db.Rows();
  }
  fs::path folder;
};

// The dialogs use their control numbers as object names, so a control is found by its number
// written as text. The result is null when there is no such control of type W.
template <class W>
W* Find(QWidget* dlg, int id) {
  return dlg->findChild<W*>(QString::number(id));
}

// Select all and Backspace come first, so the typed text replaces the old one and an empty text
// simply clears the box. Real key presses are sent, so the box reacts as it does to a user.
void TypeInto(QWidget* dlg, int id, const QString& text) {
  auto* box = Find<QComboBox>(dlg, id);
  ASSERT_NE(box, nullptr) << id;
  box->lineEdit()->selectAll();
  QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
  QTest::keyClicks(box->lineEdit(), text);
}

void ClickButton(QWidget* dlg, int id) {
  auto* b = Find<QPushButton>(dlg, id);
  ASSERT_NE(b, nullptr) << id;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Answers the next file dialog with a typed name.
void AnswerFileDialog(const QString& name) {
  // Has to be called before the command that opens the dialog. The line edit named "fileNameEdit"
  // belongs to Qt's own file dialog, and Return in it accepts the name. The name is captured by
  // copy because the answer runs after this function has returned.
  WhenModal<QFileDialog>([name](QFileDialog* d) {
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

TEST(GlazmorBar, ItsFourButtonsHavePicturesTipsAndRunWhileADrawingIsOpen) {
  GlazmorWindow w("glazmor_bar");
  QToolBar* bar = w.ShowBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The main window's bars menu names it in the user's language.
  const QString caption = QString::fromUtf8("Base de données des logos");
  EXPECT_EQ(bar->windowTitle(), caption);
  std::unique_ptr<QMenu> menu(w.frame->createPopupMenu());
  ASSERT_NE(menu, nullptr);
  QStringList entries;
  for (QAction* a : menu->actions()) entries << a->text();
  EXPECT_TRUE(entries.contains(caption)) << entries.join(", ").toStdString();
  // The bar's internal name must not show through where the translated caption belongs.
  EXPECT_FALSE(entries.contains("LogoDatabase"));
  // Looks at the English caption for a moment and goes back to French, since the tips below are
  // compared with French texts.
  SetStringLanguage("en");
  EXPECT_EQ(AppText(94621), "Logo database");
  SetStringLanguage("fr");
  const std::pair<CommandId, const char*> buttons[] = {
      {cmd::kGlazmorAddLogo, "Ajouter le logo sélectionné à la base de données"},
      {cmd::kGlazmorUpdateDatabase, "Mettre à jour la base de données"},
      {cmd::kGlazmorSendLogos, "Envoyer les nouveaux logos au serveur Glazmor"},
      {cmd::kGlazmorImportMerge, "Importer des logos Glazmor et fusionner"}};
  for (const auto& [id, tip] : buttons) {
    QAction* a = w.BarButton(Bar::kLogoDatabase, id);
    ASSERT_NE(a, nullptr) << id;
    EXPECT_TRUE(a->isEnabled()) << id;
    EXPECT_FALSE(a->icon().isNull()) << id;
    // Only the beginning is compared, so a tip may carry further text behind the description.
    EXPECT_TRUE(a->toolTip().startsWith(QString::fromUtf8(tip))) << id << " " << a->toolTip().toStdString();
  }
}

TEST(GlazmorBar, UpdateRebuildsTheTableFromThePatternFiles) {
  GlazmorWindow w("glazmor_update");
  // A stale row of a file that is gone.
  {
    // The inner block closes this database object before the command works on the same table.
    // Having it there beforehand also means that the missing database message does not appear.
    logos::GlazmorDataBase db(GlazmorFolder());
    logos::GlazmorRow stale;
    stale.year = "1970";
    stale.fichier = "gone.pic";
    ASSERT_TRUE(db.AddRow(stale));
  }
  WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2005", "Ford", "Focus", "Glazmor"));
  WritePattern(w.folder / "USpic1.pic", Vehicle("2010", "O'Brien", "Van", "User"));
  WritePattern(w.folder / "GZPIC2.Pic", Vehicle("2011", "Audi", "A4", "Shop"));       // no collection: skipped
  WritePattern(w.folder / "GZPIC3.Pic", {"2012", "BMW", "M3", "Glazmor"}, 2);         // first logo: 2 words
  WritePattern(w.folder / "GZPIC4.Pic", {"2013", "Kia", "Glazmor"});                 // fewer than 4 words
  std::ofstream(w.folder / "GZPIC5.Pic").close();                                    // empty
  ScopedMessageRecorder messages;
  w.Press(cmd::kGlazmorUpdateDatabase);
  // Six files give one message. The wrong collection, the file with too few words and the empty
  // file are passed over silently; only GZPIC3, whose declared count of 2 does not fit its four
  // words, is reported by its path.
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, Said(93305, CStringFromPath(w.folder / "GZPIC3.Pic")));
  const auto rows = w.Rows();
  // Two of the six files qualify, one of the "Glazmor" and one of the "User" collection. The stale
  // row of 1970 is gone, since the rebuild replaces the table instead of adding to it.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(PathFromCString(rows[0].fichier), w.folder / "GZPIC1.Pic");
  EXPECT_EQ(rows[0].make.str(), "Ford");
  // This number is not the vehicle's year: the pattern of 2005 gets 2003 here, and that of 2010
  // gets 2005 below.
  EXPECT_EQ(rows[0].type, 2003);
  EXPECT_EQ(rows[0].remarque.str(), "Bidon");
  EXPECT_EQ(rows[0].dateLogo.GetLength(), 19);
  EXPECT_EQ(rows[1].make.str(), "O'Brien");
  EXPECT_EQ(rows[1].model.str(), "Van");
  EXPECT_EQ(rows[1].type, 2005);
}

// The pattern file a row names: its full path, or a name in the pattern folder.
fs::path StoredPattern(const GlazmorWindow& w, const logos::GlazmorRow& row) {
  const fs::path file = PathFromCString(row.fichier);
  return file.is_absolute() ? file : w.folder / file;
}

// The rebuild reads the patterns of a program folder named so, a new pattern
// is stored and comes back into the drawing. The rows keep the full paths
// when program text can hold them (fullPaths), else the file names.
void PatternsAreReadStoredAndInserted(const char* name, bool fullPaths) {
  SCOPED_TRACE(name);
  GlazmorWindow w(name);
  {
    // Opening the database once creates it, so the update has nothing missing to report and the
    // check for no messages holds.
    logos::GlazmorDataBase db(GlazmorFolder());
    ASSERT_TRUE(db.Open());
  }
  WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2005", "Ford", "Focus", "Glazmor"));
  ScopedMessageRecorder messages;
  w.Press(cmd::kGlazmorUpdateDatabase);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : std::string());
  auto rows = w.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(StoredPattern(w, rows[0]), w.folder / "GZPIC1.Pic");
  // The name alone would also lead StoredPattern to the right file, so the form of the stored name
  // is checked separately.
  EXPECT_EQ(PathFromCString(rows[0].fichier).is_absolute(), fullPaths);
  EXPECT_EQ(rows[0].make.str(), "Ford");

  // The pattern window answered with a vehicle and one of its buttons (1:
  // store the selection as a new pattern, 4098: insert the pattern found).
  auto patternWindow = [&](const char* year, const char* make, const char* model, int button) {
    WhenModal<GlazmorData>([=](GlazmorData* d) {
      TypeInto(d, 4706, year);
      TypeInto(d, 4717, make);
      TypeInto(d, 4705, model);
      ClickButton(d, button);
    });
    w.Press(cmd::kGlazmorAddLogo);
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : std::string());
  };
  w.DrawRectangle(QPoint(100, 100), QPoint(200, 160));
  w.doc->SelectAll();
  patternWindow("2015", "Honda", "Civic", 1);
  // GZPIC1.Pic is already in the folder, yet the new pattern is GZPic1.pic. The two names differ
  // only in the case of their letters, so this test needs a file system that tells them apart.
  EXPECT_TRUE(fs::exists(w.folder / "GZPic1.pic"));
  rows = w.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(StoredPattern(w, rows[1]), w.folder / "GZPic1.pic");
  EXPECT_EQ(PathFromCString(rows[1].fichier).is_absolute(), fullPaths);

  // Counted after storing, so that the two insertions are measured alone. The first brings back
  // the pattern found by the rebuild, the second the one stored a moment ago; each adds one
  // object.
  const std::size_t live = w.Live().size();
  patternWindow("2005", "Ford", "Focus", 4098);
  EXPECT_EQ(w.Live().size(), live + 1);
  patternWindow("2015", "Honda", "Civic", 4098);
  EXPECT_EQ(w.Live().size(), live + 2);
}

// The program folder under folders with accented letters (a home such as
// /home/rené, a library in "Logos été").
TEST(GlazmorBar, PatternsUnderFoldersWithAccentedLettersAreReadStoredAndInserted) {
  // Windows-1252 has the letter é, so the rows can hold the full path and true is passed.
  PatternsAreReadStoredAndInserted("Logos été/glazmor_accents", true);
}

// Letters no Windows-1252 character holds (a home such as /home/łukasz, a
// library in "Логотипы"): the patterns are found again by their names.
TEST(GlazmorBar, PatternsUnderFoldersWithLettersBeyondWindows1252AreReadStoredAndInserted) {
  // One letter outside the character set is enough: in "Łódź" the ó would fit, but Ł and ź do not,
  // so the rows fall back to file names.
  for (const char* name : {"Logos Łódź/glazmor_polish", "Логотипы/glazmor_cyrillic", "Λογότυπα/glazmor_greek"})
    PatternsAreReadStoredAndInserted(name, false);
}

TEST(GlazmorBar, AMissingDatabaseIsReportedAndMadeAgain) {
  GlazmorWindow w("glazmor_missing");
  WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2005", "Ford", "Focus", "Glazmor"));
  ScopedMessageRecorder messages;
  w.Press(cmd::kGlazmorUpdateDatabase);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, Said(93304));
  // The message is no refusal: the same press goes on to create the database and enters the one
  // pattern.
  EXPECT_EQ(w.Rows().size(), 1u);
}

TEST(GlazmorBar, CancellingTheRebuildStillReplacesTheTable) {
  GlazmorWindow w("glazmor_cancel");
  {
    logos::GlazmorDataBase db(GlazmorFolder());
    logos::GlazmorRow stale;
    stale.fichier = "gone.pic";
    ASSERT_TRUE(db.AddRow(stale));
  }
  // Twelve patterns leave room to interrupt the rebuild: fewer than twelve rows at the end show
  // that the cancel took effect, and the absence of "gone.pic" shows that the old table was
  // replaced nevertheless.
  for (int i = 1; i <= 12; ++i)
    WritePattern(w.folder / ("GZPIC" + std::to_string(i) + ".Pic"),
                 Vehicle("2000", "Make", std::to_string(i).c_str(), "Glazmor"));
  // Cancel as soon as the progress window is up.
  bool cancelled = false;
  // Looks for the visible progress window and clicks its cancel button. While there is none, it
  // queues itself again with a zero timer, which runs as soon as the command lets events through;
  // after the click it queues nothing more.
  std::function<void()> press = [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = dynamic_cast<CProgressDlg*>(top); p && p->isVisible()) {
        p->CancelButton()->click();
        cancelled = true;
        return;
      }
    QTimer::singleShot(0, press);
  };
  QTimer::singleShot(0, press);
  ScopedMessageRecorder messages;
  w.Press(cmd::kGlazmorUpdateDatabase);
  EXPECT_TRUE(cancelled);
  const auto rows = w.Rows();
  EXPECT_LT(rows.size(), 12u);
  for (const auto& r : rows) EXPECT_NE(r.fichier.str(), "gone.pic");
}

// The file dialog of the merge names the pattern files in the program's
// language, and its type shows only those files.
TEST(GlazmorBar, MergeFileDialogNamesThePatternFilesInTheProgramsLanguage) {
  struct Case {
    const char* language;
    const char* filter;
  };
  const Case cases[] = {{"fr", "Motifs Glazmor (*.Pic *.pic *.PIC)"}, {"en", "Glazmor patterns (*.Pic *.pic *.PIC)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The language is set before the window is created, so that everything the window loads is
    // already in it.
    LanguageForScope speaking(c.language);
    GlazmorWindow w("glazmor_merge_filter");
    QStringList filters;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
      // The filters are copied while the dialog exists, and it is then cancelled so that the
      // command can finish.
      filters = d->nameFilters();
      d->reject();
    });
    ScopedMessageRecorder messages;
    w.Press(cmd::kGlazmorImportMerge);
    // All filters are joined into one text, so an additional filter would fail the comparison as
    // well as a wrong one.
    EXPECT_EQ(filters.join(" | ").toStdString(), c.filter);
  }
}

TEST(GlazmorBar, MergeCopiesUnderNewNumbersWithoutOverwritingAndRebuilds) {
  GlazmorWindow w("glazmor_merge");
  WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2001", "Ford", "Ka", "Glazmor"));
  WritePattern(w.folder / "GZPIC7.Pic", Vehicle("2007", "Ford", "Fiesta", "Glazmor"));
  // Kept to prove later that the merge did not touch a file that was there before.
  const std::string one = ReadAll(w.folder / "GZPIC1.Pic");
  const fs::path other = w.box.dir / "delivery";
  fs::create_directories(other);
  WritePattern(other / "GZpicA.pic", Vehicle("2020", "Tesla", "3", "Glazmor"));
  WritePattern(other / "gzpicB.PIC", Vehicle("2021", "Tesla", "Y", "User"));
  WritePattern(other / "other.pic", Vehicle("2022", "Tesla", "S", "Glazmor"));
  ScopedMessageRecorder messages;
  // Only one file is named, but the merge takes its whole folder: gzpicB.PIC comes along whatever
  // the case of its letters, while other.pic stays out because its name does not begin like a
  // pattern's.
  AnswerFileDialog(QString::fromStdString((other / "GZpicA.pic").string()));
  w.Press(cmd::kGlazmorImportMerge);
  ASSERT_EQ(messages.Count(), 2u);  // the missing database, then the count
  EXPECT_EQ(messages.Last().text, Said(93306, 2));
  // New numbers start after the highest one in use: with 1 and 7 present the copies become 8 and
  // 9, and the gap from 2 to 6 is not filled.
  EXPECT_EQ(ReadAll(w.folder / "GZPIC8.Pic"), ReadAll(other / "GZpicA.pic"));
  EXPECT_EQ(ReadAll(w.folder / "GZPIC9.Pic"), ReadAll(other / "gzpicB.PIC"));
  EXPECT_EQ(ReadAll(w.folder / "GZPIC1.Pic"), one);
  // A third copy would have got number 10, so its absence shows that other.pic was left out.
  EXPECT_FALSE(fs::exists(w.folder / "GZPIC10.Pic"));
  EXPECT_EQ(w.Rows().size(), 4u);

  // Cancelled: nothing copied, the table is rebuilt all the same.
  fs::remove(w.folder / "GZPIC7.Pic");
  messages.Clear();
  WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
  w.Press(cmd::kGlazmorImportMerge);
  // The database exists by now, so the count of 0 is the only message.
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, Said(93306, 0));
  EXPECT_EQ(w.Rows().size(), 3u);

  // The collection's own folder is not merged into itself.
  messages.Clear();
  AnswerFileDialog(QString::fromStdString((w.folder / "GZPIC1.Pic").string()));
  w.Press(cmd::kGlazmorImportMerge);
  EXPECT_EQ(messages.Last().text, Said(93306, 0));
  EXPECT_FALSE(fs::exists(w.folder / "GZPIC10.Pic"));
  EXPECT_EQ(w.Rows().size(), 3u);
}

TEST(GlazmorBar, TheFirstMergedFileOfAnEmptyCollectionIsNumberOne) {
  GlazmorWindow w("glazmor_merge_empty");
  const fs::path other = w.box.dir / "delivery";
  fs::create_directories(other);
  WritePattern(other / "GZpic1.pic", Vehicle("2020", "Tesla", "3", "Glazmor"));
  ScopedMessageRecorder messages;
  AnswerFileDialog(QString::fromStdString((other / "GZpic1.pic").string()));
  w.Press(cmd::kGlazmorImportMerge);
  EXPECT_TRUE(fs::exists(w.folder / "GZPIC1.Pic"));
  // Only the last message is compared, because the database does not exist yet and its absence is
  // reported before the count.
  EXPECT_EQ(messages.Last().text, Said(93306, 1));
}

TEST(GlazmorBar, AddStoresTheSelectionAsAPatternAndInsertsItBack) {
  GlazmorWindow w("glazmor_add");
  EPath* drawn = w.DrawRectangle(QPoint(100, 100), QPoint(200, 160));
  ASSERT_NE(drawn, nullptr);
  // The command stores what is selected; without a selection the dialog refuses, as the test of
  // refusals shows.
  w.doc->SelectAll();
  ASSERT_GE(w.doc->CountSelected(), 1);
  ScopedMessageRecorder messages;
  WhenModal<GlazmorData>([](GlazmorData* d) {
    TypeInto(d, 4706, "2015");
    TypeInto(d, 4717, "Honda");
    TypeInto(d, 4705, "Civic");
    ClickButton(d, 1);
  });
  w.Press(cmd::kGlazmorAddLogo);
  EXPECT_EQ(messages.Count(), 0u);
  const fs::path file = w.folder / "GZPic1.pic";
  ASSERT_TRUE(fs::exists(file));
  std::vector<int> counts;
  std::vector<CString> words;
  // The stored file is read directly and not through the table: one logo with five keywords,
  // namely the three typed texts, the collection name and "-".
  ASSERT_TRUE(CLogo::ReadGroupIndex(file, &counts, &words));
  EXPECT_EQ(counts, std::vector<int>{5});
  EXPECT_EQ(words, (std::vector<CString>{"2015", "Honda", "Civic", "Glazmor", "-"}));
  ASSERT_EQ(w.Rows().size(), 1u);
  EXPECT_EQ(PathFromCString(w.Rows()[0].fichier), file);

  // The existing pattern of that vehicle comes back into the drawing, with undo.
  const auto before = w.doc->StoreToBytes();
  const std::size_t live = w.Live().size();
  WhenModal<GlazmorData>([](GlazmorData* d) {
    TypeInto(d, 4706, "2015");
    TypeInto(d, 4717, "Honda");
    TypeInto(d, 4705, "Civic");
    ClickButton(d, 4098);
  });
  w.Press(cmd::kGlazmorAddLogo);
  EXPECT_EQ(messages.Count(), 0u);
  ASSERT_EQ(w.Live().size(), live + 1);
  // The newest live object is taken as the inserted pattern. Its width and height have to equal
  // those of the drawn rectangle; its position is not compared.
  CRect a = EditingWindow::Box(drawn), b = EditingWindow::Box(w.Live().back());
  EXPECT_EQ(a.Width(), b.Width());
  EXPECT_EQ(a.Height(), b.Height());
  w.UndoRedoUndo(before, "insert pattern");
}

TEST(GlazmorBar, ThePatternDialogRefusesWhatItCannotDo) {
  GlazmorWindow w("glazmor_refuse");
  ScopedMessageRecorder messages;
  bool stayedOpen = false;
  // Three refusals are provoked in one dialog, and the messages are compared below in the order of
  // the clicks: nothing selected, no vehicle given, no pattern for that vehicle.
  WhenModal<GlazmorData>([&](GlazmorData* d) {
    ClickButton(d, 1);  // nothing selected
    ClickButton(d, 4098);  // no vehicle
    // Taken after two refusals, to show that a refused click does not close the dialog.
    stayedOpen = d->isVisible();
    TypeInto(d, 4706, "1999");
    TypeInto(d, 4717, "Fiat");
    TypeInto(d, 4705, "Uno");
    ClickButton(d, 4098);  // no such pattern
  });
  w.Press(cmd::kGlazmorAddLogo);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages.Count(), 3u);
  EXPECT_EQ(messages.Messages()[0].text.str(), LoadStringId(2442).str());
  EXPECT_EQ(messages.Messages()[1].text, Said(93309));
  EXPECT_EQ(messages.Messages()[2].text.str(), LoadStringId(94617).str());
  // None of the refused clicks may have left anything in the drawing.
  EXPECT_TRUE(w.Live().empty());

  // A selection with an incomplete vehicle is not stored.
  w.DrawRectangle(QPoint(100, 100), QPoint(200, 160));
  w.doc->SelectAll();
  messages.Clear();
  WhenModal<GlazmorData>([](GlazmorData* d) {
    // Only the year is typed, so the vehicle lacks make and model. The dialog answers with two
    // messages, and the loop below checks that no stored pattern appeared in the folder.
    TypeInto(d, 4706, "1999");
    ClickButton(d, 1);
  });
  w.Press(cmd::kGlazmorAddLogo);
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_EQ(messages.Messages()[0].text, Said(93307));
  EXPECT_EQ(messages.Messages()[1].text, Said(93308));
  for (const auto& entry : fs::directory_iterator(w.folder))
    EXPECT_NE(entry.path().extension(), ".pic") << entry.path();
}

TEST(GlazmorBar, SendingNeedsAServer) {
  GlazmorWindow w("glazmor_send");
  ScopedMessageRecorder messages;
  w.Press(cmd::kGlazmorSendLogos);
  // The settings name no server yet, so the command stops with a message instead of trying to
  // send.
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.str(), LoadStringId(94618).str());

  // A server folder reached through libcurl: the new pattern, then the list.
  const fs::path server = w.box.dir / "server";
  fs::create_directories(server);
  w.box.profile.WriteString("Glazmor", "Server", "file://" + server.string());
  WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2005", "Ford", "Focus", "Glazmor"));
  w.Press(cmd::kGlazmorSendLogos);
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "1 nouveaux patrons envoyés au serveur.");
  EXPECT_EQ(ReadAll(server / "GZPIC1.Pic"), ReadAll(w.folder / "GZPIC1.Pic"));
  // The list is sent as well: its first entry has to name the pattern just stored on the server.
  EXPECT_NE(ReadAll(server / "ListLogo.ini").find("L1Name=GZPIC1.Pic"), std::string::npos);
  // Unreachable: said so.
  w.box.profile.WriteString("Glazmor", "Server", "ftp://127.0.0.1:1/");
  // Nothing is expected to listen at the new server setting. The old list is removed first, so
  // that the earlier sending leaves no list behind.
  fs::remove(server / "ListLogo.ini");
  w.Press(cmd::kGlazmorSendLogos);
  ASSERT_EQ(messages.Count(), 3u);
  // Finding the text at position 0 means that the message begins with it. The reason after the
  // colon comes from the failed transfer and is not compared.
  EXPECT_EQ(messages.Last().text.ToUtf8().rfind("L'envoi au serveur s'est arrêté après 0 patrons : ", 0), 0u);
}

// The sending shows its window: the upper bar counts the files to send; a
// Stop answered No goes on, one answered Yes ends the sending after the file
// going, and the list on the server records the files sent.
TEST(GlazmorBar, TheSendingWindowCountsTheFilesAndItsStopEndsTheSending) {
  GlazmorWindow w("glazmor_send_stop");
  const fs::path server = w.box.dir / "server";
  fs::create_directories(server);
  w.box.profile.WriteString("Glazmor", "Server", "file://" + server.string());
  for (const char* name : {"GZPIC1.Pic", "GZPIC2.Pic", "GZPIC3.Pic"})
    WritePattern(w.folder / name, Vehicle("2005", "Ford", "Focus", "Glazmor"));
  // The answers are used in turn: the first stop question gets No, the second Yes. The closing
  // message with the count is the third one recorded.
  ScopedMessageRecorder messages({IDNO, IDYES});
  int presses = 0, upperMax = -1;
  QString caption;
  QTimer user;
  // A zero interval makes the timer fire whenever the sending lets events run, so it sees the
  // window between the files.
  user.setInterval(0);
  QObject::connect(&user, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dlg = dynamic_cast<CDlgMessage*>(top);
      if (!dlg || !dlg->isVisible()) continue;
      upperMax = dlg->UpperBar()->maximum();
      caption = dlg->windowTitle();
      // Stop once the first file has gone, then again after the second.
      if (presses < 2 && dlg->UpperBar()->value() >= presses + 1) {
        // Counted before the click, so that another timer event during the question cannot press
        // again for the same file.
        ++presses;
        dlg->StopButton()->click();
      }
    }
  });
  user.start();
  w.Press(cmd::kGlazmorSendLogos);
  user.stop();
  EXPECT_EQ(upperMax, 3);
  EXPECT_EQ(caption.toStdString(), "Envoi des nouveaux patrons");
  EXPECT_EQ(presses, 2);
  ASSERT_EQ(messages.Count(), 3u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "2 nouveaux patrons envoy\xC3\xA9s au serveur.");
  EXPECT_TRUE(fs::exists(server / "GZPIC2.Pic"));
  EXPECT_FALSE(fs::exists(server / "GZPIC3.Pic"));
  // A stopped sending still writes its list, with the two files that arrived and not the three
  // that were planned.
  EXPECT_EQ(logos::ParseListLogo(ReadAll(server / "ListLogo.ini")).size(), 2u);
  // Hidden windows are found here too, so this checks that the window was destroyed and not merely
  // hidden.
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<CDlgMessage*>(top), nullptr);
}

// The list, opened from the pattern dialog of the add command.
struct ListWindow : GlazmorWindow {
  // Fills the table with six rows in no order of year or make, so that sorting can be seen. f1.pic
  // and f3.pic describe the same vehicle and serve as the duplicates. The rows hold bare file
  // names, and each file exists in the pattern folder so that it can be deleted.
  explicit ListWindow(const char* name) : GlazmorWindow(name) {
    logos::GlazmorDataBase db(GlazmorFolder());
    const char* rows[][4] = {{"2005", "Ford", "Focus", "f1.pic"},   {"2004", "Toyota", "Corolla", "f2.pic"},
                             {"2005", "Ford", "Focus", "f3.pic"},   {"2005", "O'Brien", "Van", "f4.pic"},
                             {"2004", "Ford", "Ranger", "f5.pic"}, {"2006", "Fiat", "Uno", "f6.pic"}};
    for (auto& r : rows) {
      logos::GlazmorRow row;
      row.year = r[0];
      row.make = r[1];
      row.model = r[2];
      row.fichier = r[3];
      row.remarque = CString("notice ") + r[3];
      // EXPECT is used because the fatal ASSERT macros cannot stand in a constructor.
      EXPECT_TRUE(db.AddRow(row));
      std::ofstream(folder / r[3]) << "pattern";
    }
  }
  // Runs fn on the list opened by button 4753 of the pattern dialog.
  void WithList(std::function<void(CDlgListLogo*)> fn) {
    // Two modal dialogs are nested. The answer for the list is arranged inside the answer for the
    // pattern dialog and before the click on 4753, since that click returns only once the list is
    // closed. Both dialogs are then rejected, which lets Press return.
    WhenModal<GlazmorData>([fn](GlazmorData* d) {
      WhenModal<CDlgListLogo>([fn](CDlgListLogo* list) {
        fn(list);
        list->reject();
      });
      ClickButton(d, 4753);
      d->reject();
    });
    Press(cmd::kGlazmorAddLogo);
  }
};

// The texts of one column from top to bottom, as the list shows them. The tests use column 0 for
// the row number, 1 for the year, 2 for the make and 4 for the file.
std::vector<std::string> Column(CDlgListLogo* list, int column) {
  std::vector<std::string> out;
  for (int i = 0; i < list->List()->topLevelItemCount(); ++i)
    out.push_back(list->List()->topLevelItem(i)->text(column).toStdString());
  return out;
}

TEST(GlazmorList, FiltersKeepTheirClausesAndSortAtOnce) {
  ListWindow w("glazmor_list_filter");
  bool ran = false;
  w.WithList([&](CDlgListLogo* list) {
    ran = true;
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // The rows were added in mixed order, so the list sorts by year from the start.
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"2004", "2004", "2005", "2005", "2005", "2006"}));
    EXPECT_EQ(list->findChild<QLineEdit*>("1014")->text(), "6");
    // Six rows, but only three different years: 2004, 2005 and 2006 are each offered once.
    EXPECT_EQ(list->findChild<QComboBox*>("1004")->count(), 3);
    TypeInto(list, 1004, "2005");
    TypeInto(list, 4750, "Ford");
    ClickButton(list, 1007);
    EXPECT_EQ(list->Recordset().FilterText().str(), "Year='2005' AND Make LIKE 'Ford'");
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"f1.pic", "f3.pic"}));
    EXPECT_EQ(list->findChild<QLineEdit*>("1014")->text(), "2");
    // Only a model: the year clause stays.
    TypeInto(list, 1004, "");
    TypeInto(list, 4750, "");
    TypeInto(list, 1005, "Van");
    ClickButton(list, 1007);
    // A new clause is added to the earlier ones even though their boxes are empty. No Ford is a
    // Van, so the list ends up empty.
    EXPECT_EQ(list->Recordset().FilterText().str(), "Year='2005' AND Make LIKE 'Ford' AND Model LIKE 'Van'");
    EXPECT_EQ(list->List()->topLevelItemCount(), 0);
    // An apostrophe is doubled in the filter and stays as typed in its box.
    ClickButton(list, 4752);
    TypeInto(list, 1005, "");
    TypeInto(list, 4750, "O'Brien");
    ClickButton(list, 1007);
    EXPECT_EQ(list->Recordset().FilterText().str(), "Make LIKE 'O''Brien'");
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"f4.pic"}));
    EXPECT_EQ(list->findChild<QComboBox*>("4750")->currentText(), "O'Brien");
    // Wildcards of the make box take effect.
    ClickButton(list, 4752);
    TypeInto(list, 4750, "F%");
    ClickButton(list, 1007);
    // "F%" matches Ford and Fiat. The order is by year again: the Ranger of 2004, both Focus rows
    // of 2005, then the Uno of 2006.
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"f5.pic", "f1.pic", "f3.pic", "f6.pic"}));
    // Sorting by make reorders at once.
    ClickButton(list, 4752);
    auto* sort = list->findChild<QComboBox*>("4746");
    // Choosing the second entry is enough; no button is pressed before the new order is checked.
    sort->setCurrentIndex(1);
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"Fiat", "Ford", "Ford", "Ford", "O'Brien", "Toyota"}));
    // The numbers still run from 1 to 6 after sorting, so they count places in the list and do not
    // belong to a row.
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // The duplicated groups.
    ClickButton(list, 1013);
    // Only the vehicle that occurs more than once remains, with all its rows: f1.pic and f3.pic
    // are both a Ford Focus of 2005.
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"f1.pic", "f3.pic"}));
  });
  // The checks stand in a callback; had the list never opened, they would all have been skipped
  // without a failure.
  EXPECT_TRUE(ran);
}

TEST(GlazmorList, ExportWritesTheListedRowsAndNothingForAnEmptyList) {
  ListWindow w("glazmor_list_export");
  const fs::path file = w.box.dir / "patterns.txt";
  const fs::path none = w.box.dir / "none.txt";
  w.WithList([&](CDlgListLogo* list) {
    TypeInto(list, 4750, "Ford");
    ClickButton(list, 1007);
    AnswerFileDialog(QString::fromStdString(file.string()));
    ClickButton(list, 1009);
    // This make is added to the Ford clause, so no row can match and the second export starts from
    // an empty list.
    TypeInto(list, 4750, "Nobody");
    ClickButton(list, 1007);
    ASSERT_EQ(list->List()->topLevelItemCount(), 0);
    AnswerFileDialog(QString::fromStdString(none.string()));
    ClickButton(list, 1009);
  });
  auto line = [](const char* y, const char* m, const char* mo, const char* n) {
    return logos::GlazmorExportLine(y, m, mo, n).str();
  };
  // The heading, a rule of 53 dashes and the rows in the order listed, with 2004 before 2005. The
  // other Ford free rows are absent, so the export follows the filter and not the whole table.
  EXPECT_EQ(ReadAll(file), line("Year", "Make", "Model", "Notice") + std::string(53, '-') + "\r\n" +
                               line("2004", "Ford", "Ranger", "notice f5.pic") +
                               line("2005", "Ford", "Focus", "notice f1.pic") +
                               line("2005", "Ford", "Focus", "notice f3.pic"));
  EXPECT_FALSE(fs::exists(none));
}

TEST(GlazmorList, DeleteRemovesTheFileThenTheRowAndKeepsTheFilter) {
  ListWindow w("glazmor_list_delete");
  w.WithList([&](CDlgListLogo* list) {
    TypeInto(list, 4750, "Ford");
    ClickButton(list, 1007);
    ASSERT_EQ(Column(list, 4), (std::vector<std::string>{"f5.pic", "f1.pic", "f3.pic"}));
    // No: nothing happens.
    ScopedMessageRecorder no({IDNO});
    QTreeWidget* tree = list->List();
    tree->setFocus();
    // Row 1 counts from 0, so the click selects f1.pic, the second of the three Fords.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    ClickButton(list, 4757);
    ASSERT_EQ(no.Count(), 1u);
    EXPECT_EQ(no.Last().text, Said(93310));
    EXPECT_TRUE(fs::exists(w.folder / "f1.pic"));
    // Yes: the file, then the row; the Ford filter still applies.
    ScopedMessageRecorder yes({IDYES});
    // No new click on the list is needed, because the row is still selected after the No.
    ClickButton(list, 4757);
    EXPECT_FALSE(fs::exists(w.folder / "f1.pic"));
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"f5.pic", "f3.pic"}));
    EXPECT_EQ(list->Recordset().FilterText().str(), "Make LIKE 'Ford'");
    // A file that cannot be deleted keeps its row.
    fs::remove(w.folder / "f3.pic");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(1)).center());
    ClickButton(list, 4757);
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"f5.pic", "f3.pic"}));
  });
  // Of the six rows only that of f1.pic is gone; the failed deletion removed nothing from the
  // table either.
  EXPECT_EQ(w.Rows().size(), 5u);
}

TEST(GlazmorList, APatternOfTheRebuiltTableIsDeletedByItsFullPath) {
  ListWindow w("glazmor_list_fullpath");
  WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2030", "Volvo", "V90", "Glazmor"));
  {
    ScopedMessageRecorder quiet;
    w.Press(cmd::kGlazmorUpdateDatabase);
  }
  // The rebuild drops the six prepared rows and skips their files, whose names are not those of
  // patterns. Only GZPIC1.Pic is left, stored with its full path, where the prepared rows had bare
  // names.
  ASSERT_EQ(w.Rows().size(), 1u);
  ASSERT_EQ(PathFromCString(w.Rows()[0].fichier), w.folder / "GZPIC1.Pic");
  w.WithList([&](CDlgListLogo* list) {
    ASSERT_EQ(list->List()->topLevelItemCount(), 1);
    QTreeWidget* tree = list->List();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    ScopedMessageRecorder yes({IDYES});
    ClickButton(list, 4757);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
  });
  EXPECT_FALSE(fs::exists(w.folder / "GZPIC1.Pic"));
  EXPECT_TRUE(w.Rows().empty());
}

TEST(GlazmorList, LongTextsAreShortenedToTheirColumn) {
  // Every character counts 10 pixels, so the three dots take 30 and the sums in the table can be
  // followed without a real font.
  const auto width = [](const QString& s) { return static_cast<int>(s.size()) * 10; };
  const struct {
    const char* text;
    int column, offset;
    const char* shown;
  } cases[] = {{"", 5, 4, ""},
               {"Ford", 44, 4, "Ford"},        // 40 + 4 fits
               {"Ford", 43, 4, "F..."},        // 10 + 30 + 4 = 44 > 43: one letter kept
               {"Toyota", 62, 12, "To..."},    // 30 + 30 + 12 = 72 > 62; 20 + 30 + 12 = 62 fits
               {"Toyotas", 72, 12, "Toy..."},  // 30 + 30 + 12 = 72 fits
               {"Toyota", 72, 12, "Toyota"},   // 60 + 12 fits
               {"Corolla", 10, 4, "C..."}};    // never fewer than one letter
  for (const auto& c : cases)
    EXPECT_EQ(MakeShortString(width, c.text, c.column, c.offset).toStdString(), c.shown) << c.text << " " << c.column;
  // The list draws the shortened text, left-aligned, in a narrow column.
  App();
  // The list is built directly, without main window or pattern dialog, as only its drawing matters
  // here. It needs the running application that the line above provides.
  CDlgListLogo list(nullptr, fs::path(PAVRINO_TEST_OUTPUT) / "shortlist/");
  auto* tree = list.List();
  tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"1", "2005", "A very long make name indeed", "M", "f", "n"}));
  tree->setColumnWidth(2, 60);
  const QString shown = tree->ShownText(0, 2);
  EXPECT_TRUE(shown.endsWith("...")) << shown.toStdString();
  // Column 2 is 60 pixels wide; text and the offset of 12 must fit into 60 - 12 = 48, which leaves
  // at most 36 pixels for the shortened make.
  EXPECT_LE(tree->fontMetrics().horizontalAdvance(shown) + 12, 60 - 12);
  EXPECT_EQ(tree->ShownAlignment(0, 2), Qt::AlignLeft);
  EXPECT_EQ(tree->ShownText(0, 1), "2005");
  EXPECT_EQ(tree->ShownAlignment(0, 1), Qt::AlignRight);

  // The rows are painted by the list: a selected row is filled with the
  // highlight colour, another with the list's base colour.
  tree->addTopLevelItem(new QTreeWidgetItem(QStringList{"2", "2006", "Fiat", "Uno", "g", "m"}));
  list.resize(900, 400);
  list.show();
  tree->setCurrentItem(tree->topLevelItem(1));
  tree->setFocus();
  // Showing and focusing only take effect once events have run, so the picture is grabbed after
  // this.
  QApplication::processEvents();
  const QImage shot = tree->viewport()->grab().toImage();
  const QRect selected = tree->visualItemRect(tree->topLevelItem(1));
  const QRect other = tree->visualItemRect(tree->topLevelItem(0));
  // A point three pixels inside the right edge of the year column, at half the row's height, used
  // to sample the fill of the row.
  const QPoint inSelected(selected.left() + tree->columnWidth(0) + tree->columnWidth(1) - 3, selected.center().y());
  const QPoint inOther(other.left() + tree->columnWidth(0) + tree->columnWidth(1) - 3, other.center().y());
  // Adds the differences of the three colour channels: 5 + 5 + 5 = 15 still counts as equal, 16
  // does not. This lets a style shade the highlight slightly.
  const auto near = [](QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 16;
  };
  const QColor fill = shot.pixelColor(inSelected);
  // Either highlight colour is accepted, since the window may or may not have become the active
  // one when it was grabbed.
  EXPECT_TRUE(near(fill, tree->palette().color(QPalette::Active, QPalette::Highlight)) ||
              near(fill, tree->palette().color(QPalette::Inactive, QPalette::Highlight)))
      << fill.name().toStdString();
  EXPECT_FALSE(near(fill, tree->palette().color(QPalette::Base)));
  EXPECT_EQ(shot.pixelColor(inOther).rgb(), tree->palette().color(QPalette::Base).rgb());
  // Some ink of the shortened make is drawn in its column.
  bool ink = false;
  // Walks along the middle of the unselected row through the 60 pixels of the make column; one
  // dark pixel is enough to show that text was drawn.
  for (int x = other.left() + tree->columnWidth(0) + tree->columnWidth(1);
       x < other.left() + tree->columnWidth(0) + tree->columnWidth(1) + 60; ++x)
    ink = ink || shot.pixelColor(x, other.center().y()).lightness() < 128;
  EXPECT_TRUE(ink);
}

// The collection's messages and the list's headings in the program's
// language, French or English: each as its language's table writes it.
TEST(GlazmorLanguage, MessagesAndListHeadingsAreInTheProgramsLanguage) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    // Takes the text from the table of the named language, whatever language the program speaks,
    // so the expected texts do not depend on the setting under test.
    auto in = [language](unsigned id) { return LoadStringIdIn(id, language); };
    GlazmorWindow w((std::string("glazmor_language_") + language).c_str());
    WritePattern(w.folder / "GZPIC1.Pic", Vehicle("2005", "Ford", "Focus", "Glazmor"));
    // Two keywords declared for four words make this file damaged, which brings up the second
    // message after the one about the missing database.
    WritePattern(w.folder / "GZPIC2.Pic", {"2012", "BMW", "M3", "Glazmor"}, 2);
    ScopedMessageRecorder messages;
    w.Press(cmd::kGlazmorUpdateDatabase);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, in(93304));
    CString damaged;
    damaged.Format(in(93305).GetString(), CStringFromPath(w.folder / "GZPIC2.Pic").GetString());
    EXPECT_EQ(messages.Messages()[1].text, damaged);

    // The pattern dialog without a vehicle, then the list and its deletion.
    std::vector<std::string> headings, sorts;
    // The first answer closes the message about the missing vehicle; the second says No to the
    // deletion, so the question is seen and nothing is removed.
    ScopedMessageRecorder no({IDOK, IDNO});
    WhenModal<GlazmorData>([&](GlazmorData* d) {
      ClickButton(d, 4098);
      WhenModal<CDlgListLogo>([&](CDlgListLogo* list) {
        QTreeWidget* tree = list->List();
        // The texts are copied while the list is open, because they are compared only after the
        // dialog has closed.
        for (int i = 0; i < tree->columnCount(); ++i) headings.push_back(tree->headerItem()->text(i).toStdString());
        auto* sort = list->findChild<QComboBox*>("4746");
        for (int i = 0; i < sort->count(); ++i) sorts.push_back(sort->itemText(i).toStdString());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        ClickButton(list, 4757);
        list->reject();
      });
      ClickButton(d, 4753);
      d->reject();
    });
    w.Press(cmd::kGlazmorAddLogo);
    ASSERT_EQ(no.Count(), 2u);
    EXPECT_EQ(no.Messages()[0].text, in(93309));
    EXPECT_EQ(no.Messages()[1].text, in(93310));
    const std::vector<std::string> columns = {in(93311).ToUtf8(), in(94601).ToUtf8(), in(94602).ToUtf8(),
                                              in(94603).ToUtf8(), in(93312).ToUtf8(), in(93313).ToUtf8()};
    EXPECT_EQ(headings, columns);
    EXPECT_EQ(sorts, (std::vector<std::string>{in(94601).ToUtf8(), in(94602).ToUtf8(), in(94603).ToUtf8()}));
  }
  // Each text is its language's own.
  for (unsigned id : {93304u, 93305u, 93306u, 93307u, 93308u, 93309u, 93310u, 93311u, 93312u, 93313u})
    EXPECT_NE(LoadStringIdIn(id, "fr"), LoadStringIdIn(id, "en")) << id;
}

// A merge's count and an incomplete vehicle's refusals, in either language.
TEST(GlazmorLanguage, MergeCountAndAddRefusalsAreInTheProgramsLanguage) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope speaking(language);
    auto in = [language](unsigned id) { return LoadStringIdIn(id, language); };
    GlazmorWindow w((std::string("glazmor_language_add_") + language).c_str());
    w.DrawRectangle(QPoint(100, 100), QPoint(200, 160));
    w.doc->SelectAll();
    ScopedMessageRecorder messages;
    WhenModal<GlazmorData>([](GlazmorData* d) {
      TypeInto(d, 4706, "1999");
      ClickButton(d, 1);
    });
    w.Press(cmd::kGlazmorAddLogo);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, in(93307));
    EXPECT_EQ(messages.Messages()[1].text, in(93308));
    messages.Clear();
    WhenModal<QFileDialog>([](QFileDialog* d) { d->reject(); });
    w.Press(cmd::kGlazmorImportMerge);
    // At least one message is required and only the last is compared, as other messages may come
    // before the count.
    ASSERT_GE(messages.Count(), 1u);
    CString count;
    count.Format(in(93306).GetString(), 0);
    EXPECT_EQ(messages.Last().text, count);
  }
}

}  // namespace
}  // namespace pavrino::app::testing
