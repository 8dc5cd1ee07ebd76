// The missing vector font warning: a font copied with its index from a file
// the user picks or from a font disc's folder, or the standard font instead.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QListView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "app/shell/application.h"
#include "app/text/font_missing.h"
#include "app/shell/main_frame.h"
#include "app/shell/texts.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "app/testing/file_dialog_answer.h"
#include "app/testing/gui_support.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// the next line reads or copies them. Missing parent folders are made first, since a stream
// creates none.
void Write(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Binary mode keeps each byte, so two font files can be compared whole. A file that cannot be
// opened reads as an empty string.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The error code overloads keep this from throwing on a folder that cannot be opened: the set is
// then empty. A set also makes the order in which the folder is walked irrelevant.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out.insert(it->path().filename().string());
  return out;
}

// The text is laid out as in the program's own standard font.
void ExpectLaidOutInTheStandardFont(ETextLine& t) {
  ETextLine reference;
  const LOGFONTA lf{};
  reference.InitText("HELLO", 1.0, 0, 0, ScreenMeasureDC(), nullptr,
                     CString::FromUtf8((fonts::ShippedFontFolder() / "Helve.vlm").string()), 0, &lf, false);
  ASSERT_EQ(t.GetCount(), reference.GetCount());
  // Char(4) below is the O of HELLO, so at least five characters must exist. A failed ASSERT
  // leaves this helper only; the calling test goes on.
  ASSERT_GE(t.GetCount(), 5);
  // Without this check, letters all piled on one spot in both lines would still match each other
  // in the loop below.
  EXPECT_GT(reference.Char(4).transform.m02, reference.Char(0).transform.m02 + 1000);
  for (int i = 0; i < t.GetCount(); ++i) EXPECT_EQ(t.Char(i).transform.m02, reference.Char(i).transform.m02) << i;
}

// The program started, with the file questions answered by the test.
struct MissingFont : ::testing::Test {
  void SetUp() override {
    box = std::make_unique<Sandbox>("missing_font_" +
                                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    app = std::make_unique<COstravineApp>();
    ASSERT_TRUE(app->InitInstance(Quiet()));
    // The prompts are shared by the whole program, and tests replace them with their own lambdas;
    // this copy is what TearDown puts back.
    saved = FontPrompts();
    folder = box->dir / "fonts";
    fs::create_directories(folder);
    // Only the path is made here, not the file. The folder starts out empty, and several tests
    // count on that when they list it afterwards.
    missing = CString::FromUtf8((folder / "Script.vlm").string());
  }
  void TearDown() override {
    // The lambdas a test installs capture its local variables by reference, and those are gone by
    // now, so they are replaced before the window closes.
    FontPrompts() = saved;
    // TearDown also runs when SetUp stopped at a failed start, so the application may be there
    // without a main frame.
    if (app && app->MainFrame()) app->MainFrame()->close();
    app.reset();
    box.reset();
  }
  // Asks about the fixture's own missing font. The tests expect true when the replacement is
  // filled in, and false when it is left untouched, even if the browser has meanwhile brought the
  // font.
  bool Ask(CString* replacement) {
    return FontServices().AskMissingVectorFont("Script.vlm", missing, folder, replacement);
  }
  std::unique_ptr<Sandbox> box;
  std::unique_ptr<COstravineApp> app;
  FontFilePrompts saved;
  fs::path folder;
  CString missing;
};

}  // namespace

TEST(ChosenVectorFont, ArrivesWithItsCompanionAndNeverOverAFile) {
  Sandbox box("chosen_vector_font");
  struct Case {
    std::vector<std::string> offered;
    std::string chosen;
    std::set<std::string> arrived;
  } cases[] = {
      {{"Script.vlm", "Scriptind.vlm"}, "Script.vlm", {"Script.vlm", "Scriptind.vlm"}},
      {{"Script.vlm"}, "Script.vlm", {"Script.vlm"}},
      {{"Script.vlm", "Scriptind.vlm"}, "Scriptind.vlm", {"Script.vlm", "Scriptind.vlm"}},
      {{"SCRIPT.VLM", "SCRIPTIND.VLM"}, "SCRIPTIND.VLM", {"SCRIPT.VLM", "SCRIPTIND.VLM"}},
      // A font whose name ends in "ind" is a font, not an index.
      {{"Wind.vlm", "Windind.vlm"}, "Wind.vlm", {"Wind.vlm", "Windind.vlm"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a fresh pair, from0 and to0, then from1 and to1, so a file that arrived in
    // one cannot hide a miss in the next.
    const fs::path from = box.dir / ("from" + std::to_string(n)), to = box.dir / ("to" + std::to_string(n));
    ++n;
    fs::create_directories(to);
    // Each file holds its own name as content, so a font and an index copied under each other's
    // names would show when read back.
    for (const std::string& f : c.offered) Write(from / f, f);
    CopyChosenVectorFont(from / c.chosen, to);
    EXPECT_EQ(Names(to), c.arrived) << c.chosen;
    for (const std::string& f : c.arrived) EXPECT_EQ(Read(to / f), f);
  }
  // A file of the folder stays as it was.
  Write(box.dir / "mine" / "Script.vlm", "mine");
  Write(box.dir / "theirs" / "Script.vlm", "theirs");
  CopyChosenVectorFont(box.dir / "theirs" / "Script.vlm", box.dir / "mine");
  EXPECT_EQ(Read(box.dir / "mine" / "Script.vlm"), "mine");
  // The source had no index, so none may appear beside the font that was kept.
  EXPECT_EQ(Names(box.dir / "mine"), std::set<std::string>({"Script.vlm"}));
}

TEST_F(MissingFont, TheStandardFontReplacesTheMissingOne) {
  // The answer is set up before Ask, because Ask does not return until the dialog has closed.
  WhenModal<CFontMissing>([](CFontMissing* d) {
    EXPECT_EQ(d->NameLabel()->text(), "Script.vlm");
    EXPECT_EQ(d->StandardButton()->text(), QString::fromStdString(AppText(kStrMissingStandard)));
    d->StandardButton()->click();
  });
  CString replacement;
  EXPECT_TRUE(Ask(&replacement));
  EXPECT_EQ(replacement, CString::FromUtf8((folder / "Helve.vlm").string()));
  // The font folder lacked it: the program's own standard font came with
  // its index and list name, so the replacement opens.
  EXPECT_EQ(Read(folder / "Helve.vlm"), Read(fonts::ShippedFontFolder() / "Helve.vlm"));
  EXPECT_EQ(Read(folder / "Helveind.vlm"), Read(fonts::ShippedFontFolder() / "Helveind.vlm"));
  EXPECT_EQ(Names(folder), (std::set<std::string>{"Helve.vlm", "Helveind.vlm", "WinFile.NAM"}));
  // This local hides the fixture's member of the same name, which holds the prompts; TearDown
  // still restores from the member.
  const fs::path saved = CDocFonts::VectorFontFolder();
  CDocFonts::SetVectorFontFolder(folder);
  vlm::ResetMissingFontState();
  {
    // In this scope a missing font is noted in PendingMissingFonts instead of being asked about,
    // so an empty list means the replacement opened.
    vlm::NoDialogScope quiet;
    ETextLine t;
    const LOGFONTA lf = TextSettings().trueTypeFont;
    t.InitText("HELLO", 1.0, 0, 0, ScreenMeasureDC(), nullptr, replacement, 0, &lf, false);
    EXPECT_TRUE(vlm::PendingMissingFonts().empty());
    ExpectLaidOutInTheStandardFont(t);
  }
  // The vector font folder is static and outlives the test, so it is put back by hand; the fixture
  // does not do it.
  CDocFonts::SetVectorFontFolder(saved);
}

TEST_F(MissingFont, ADrawingsStandardFontComesFromTheProgramsOwnFontsWithoutAQuestion) {
  // Dimension lines name the standard font in capitals; the font folder has
  // no vector font at all.
  const fs::path saved = CDocFonts::VectorFontFolder();
  CDocFonts::SetVectorFontFolder(folder);
  vlm::ResetMissingFontState();
  const CString path = CString::FromUtf8((folder / "HELVE.VLM").string());
  {
    vlm::NoDialogScope quiet;  // a question would wait for the end of the paint
    ETextLine t;
    const LOGFONTA lf = TextSettings().trueTypeFont;
    t.InitText("HELLO", 1.0, 0, 0, ScreenMeasureDC(), nullptr, path, 0, &lf, false);
    EXPECT_TRUE(vlm::PendingMissingFonts().empty());
    ExpectLaidOutInTheStandardFont(t);
  }
  // The copy bears the name the drawing asks for, in capitals, though the shipped file is spelt
  // Helve.vlm. Where file names are case sensitive, a copy under the shipped spelling would not be
  // found here.
  EXPECT_EQ(Read(folder / "HELVE.VLM"), Read(fonts::ShippedFontFolder() / "Helve.vlm"));
  // A font the program does not have is still asked about.
  {
    vlm::NoDialogScope quiet;
    ETextLine t;
    const LOGFONTA lf = TextSettings().trueTypeFont;
    t.InitText("HELLO", 1.0, 0, 0, ScreenMeasureDC(), nullptr, missing, 0, &lf, false);
    EXPECT_EQ(vlm::PendingMissingFonts(), std::vector<CString>{missing});
  }
  // The question left pending by the block above is dropped, so that it does not reach a later
  // test.
  vlm::ResetMissingFontState();
  CDocFonts::SetVectorFontFolder(saved);
}

TEST_F(MissingFont, TheFontDiscFolderGivesTheFontAndItsIndex) {
  const fs::path disc = box->dir / "disc";
  // The font lies one level down, in Vlm, while the folder answered below is the disc itself.
  Write(disc / "Vlm" / "Script.vlm", "font");
  Write(disc / "Vlm" / "Scriptind.vlm", "index");
  const fs::path empty = box->dir / "empty";
  fs::create_directories(empty);
  int asked = 0;
  // The counter goes up before the comparison: the first click gets the empty folder, the second
  // the disc.
  FontPrompts().discFolder = [&](QWidget*) -> std::optional<fs::path> { return ++asked == 1 ? empty : disc; };
  ScopedMessageRecorder messages;
  bool stayedOpen = false;
  WhenModal<CFontMissing>([&](CFontMissing* d) {
    d->DiscButton()->click();  // an empty folder: told, still open
    stayedOpen = d->isVisible();
    d->DiscButton()->click();
  });
  CString replacement;
  EXPECT_TRUE(Ask(&replacement));
  // The flag starts false, so this also proves that the dialog was shown and the callback ran past
  // its first click.
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(kStrInsertDisc));
  // The font now lies at the very path that was missing, so the replacement is that same path.
  EXPECT_EQ(replacement, missing);
  EXPECT_EQ(Read(folder / "Script.vlm"), "font");
  EXPECT_EQ(Read(folder / "Scriptind.vlm"), "index");
}

TEST_F(MissingFont, ABrowsedFontIsCopiedAndTheSamePathOpensAgain) {
  const fs::path other = box->dir / "other";
  Write(other / "Script.vlm", "font");
  Write(other / "Scriptind.vlm", "index");
  CString offered;
  FontPrompts().openFile = [&](QWidget*, const CString& name) -> std::optional<fs::path> {
    offered = name;
    return other / "Script.vlm";
  };
  WhenModal<CFontMissing>([](CFontMissing* d) { d->BrowseButton()->click(); });
  CString replacement;
  EXPECT_FALSE(Ask(&replacement));  // nothing replaced: the reader opens its own path again
  EXPECT_EQ(offered, "Script.vlm");
  EXPECT_TRUE(fs::exists(CString(missing).ToUtf8()));
  // The browser answered with the font alone; its index was fetched from beside it.
  EXPECT_EQ(Read(folder / "Scriptind.vlm"), "index");
}

TEST_F(MissingFont, ClosingTheWarningOrCancellingTheBrowserReplacesNothing) {
  const fs::path other = box->dir / "other";
  Write(other / "Script.vlm", "font");
  Write(other / "Scriptind.vlm", "index");
  int browsed = 0;
  FontPrompts().openFile = [&](QWidget*, const CString&) -> std::optional<fs::path> {
    ++browsed;
    return std::nullopt;  // the file browser cancelled
  };
  const std::function<void(CFontMissing*)> ways[] = {
      [](CFontMissing* d) { d->reject(); },  // the close box
      [](CFontMissing* d) { QTest::keyClick(d, Qt::Key_Escape); },
      [](CFontMissing* d) { d->BrowseButton()->click(); },
  };
  for (const auto& way : ways) {
    WhenModal<CFontMissing>(way);
    // A value set beforehand shows that a false answer leaves the caller's string alone, which an
    // empty string could not prove.
    CString replacement("kept");
    EXPECT_FALSE(Ask(&replacement));
    EXPECT_EQ(replacement, CString("kept"));
    EXPECT_TRUE(Names(folder).empty());
  }
  // Of the three ways only the last opens the browser, so the close box and Escape must not have
  // reached it.
  EXPECT_EQ(browsed, 1);
}

// The font folder named with letters no Windows-1252 byte holds: the text
// names its font by the file name alone, the question shows it, and the
// standard font put into the folder replaces it.
TEST_F(MissingFont, InAFolderNamedInAnyLettersTheStandardFontReplacesTheMissingOne) {
  const fs::path fonts = box->dir / fs::path(u8"Шрифты Łódź");
  fs::create_directories(fonts);
  const fs::path saved = CDocFonts::VectorFontFolder();
  CDocFonts::SetVectorFontFolder(fonts);
  vlm::ResetMissingFontState();
  const CString lost = CDocFonts::VectorFontName(fonts / "Script.vlm");
  EXPECT_EQ(lost, "Script.vlm");
  WhenModal<CFontMissing>([](CFontMissing* d) {
    EXPECT_EQ(d->NameLabel()->text(), "Script.vlm");
    d->StandardButton()->click();
  });
  ETextLine t;
  const LOGFONTA lf = TextSettings().trueTypeFont;
  // No NoDialogScope here: laying out the text raises the question itself, and the callback above
  // answers it.
  t.InitText("HELLO", 1.0, 0, 0, ScreenMeasureDC(), nullptr, lost, 0, &lf, false);
  ExpectLaidOutInTheStandardFont(t);
  // The substitute is kept as a bare file name too, and VectorFontFile finds it again in the
  // current font folder.
  EXPECT_EQ(vlm::Substitutes()[lost], "Helve.vlm");
  EXPECT_EQ(CDocFonts::VectorFontFile(vlm::Substitutes()[lost]), fonts / "Helve.vlm");
  EXPECT_EQ(Read(fonts / "Helve.vlm"), Read(fonts::ShippedFontFolder() / "Helve.vlm"));
  vlm::ResetMissingFontState();
  CDocFonts::SetVectorFontFolder(saved);
}

// "Rechercher" opens the file window on the missing font's name alone: the
// font shows in it whatever letters, blanks or brackets its name holds, and
// no other file does.
TEST_F(MissingFont, TheFileWindowShowsTheMissingFontWhateverItsName) {
  FontPrompts() = saved;  // the program's own file window
  const char* names[] = {"Script.vlm", "B\xC3\xA2ton No\xC3\xABl.vlm", "Enseigne (grasse) 2.vlm"};
  int n = 0;
  for (const char* utf8 : names) {
    SCOPED_TRACE(utf8);
    const fs::path other = box->dir / ("stick" + std::to_string(n++));
    // Cuts the four characters of ".vlm", so "Script.vlm" gives "Script" and its index is written
    // as "Scriptind.vlm".
    const std::string base = std::string(utf8).substr(0, std::strlen(utf8) - 4);
    // A path built from char8_t is read as UTF-8 whatever the locale, so the accented names reach
    // the disk intact.
    Write(other / fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8))), "font");
    Write(other / fs::path(std::u8string(reinterpret_cast<const char8_t*>((base + "ind.vlm").c_str()))), "index");
    Write(other / "Other.vlm", "another font");
    const CString lost = CString::FromUtf8((folder / fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)))).string());
    QStringList listed;
    WhenModal<CFontMissing>([&](CFontMissing* d) {
      // The file window's answer is set up inside the warning's, before the click, since the click
      // returns only once that window has closed.
      WhenModal<QFileDialog>([&](QFileDialog* f) {
        f->setDirectory(QString::fromStdString(other.string()));
        // This is the object name of the list in Qt's own file dialog; a native dialog has no such
        // child.
        auto* files = f->findChild<QListView*>("listView");
        ASSERT_NE(files, nullptr);
        (void)QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) > 0; }, 10000);
        // The model fills in the background, so the first row may come before the others; the
        // pause lets an unwanted file show up as well.
        QTest::qWait(200);
        for (int r = 0; r < files->model()->rowCount(files->rootIndex()); ++r)
          listed << files->model()->index(r, 0, files->rootIndex()).data().toString();
        AnswerFileDialog(f, other / fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8))));
      });
      d->BrowseButton()->click();
    });
    CString replacement;
    // Ask always names Script.vlm, so the service is called directly with the name of this round.
    EXPECT_FALSE(FontServices().AskMissingVectorFont(CDocFonts::FileNamePart(lost), lost, folder, &replacement));
    // Exactly one row: for Script.vlm, neither Scriptind.vlm nor Other.vlm may be listed.
    EXPECT_EQ(listed, QStringList{QString::fromUtf8(utf8)});
    EXPECT_EQ(Read(folder / fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)))), "font");
  }
}
