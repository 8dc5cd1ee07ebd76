// The logo window's group-changing commands through the main window: adding
// the drawing's selection as a logo, inserting it at a typed position,
// erasing a logo, a page or a group, creating and renaming groups.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest/QTest>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/logos/logo_keyword_pick.h"
#include "app/logos/logo_question.h"
#include "app/shell/error_log.h"
#include "app/shell/profile_port.h"
#include "app/shell/qtext.h"
#include "app/testing/logo_edit_support.h"
#include "app/testing/logo_window_fixture.h"
#include "logos/db/logo_database.h"
#include "logos/logo_media.h"
#include "platform/file.h"
#include "platform/message.h"

namespace pavrino::app::testing {
// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_edit_gui_test {
namespace {

namespace fs = std::filesystem;

// The error log's bytes as they stand.
std::vector<std::uint8_t> LogBytes() {
  std::ifstream log(ErrorLog::File(), std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

// Answers the next number question with a text (or cancels it).
void AnswerNumber(const QString& text, bool ok = true) {
  WhenModal<Question>([text, ok](Question* q) {
    q->Edit()->setText(text);
    if (ok)
      q->accept();
    else
      q->reject();
  });
}

// The colour of the fill of each logo of a group file, in order.
std::vector<COLORREF> LogoColours(const fs::path& group) {
  std::vector<COLORREF> out;
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(group));
  if (!g) return out;
  for (int n = 1; n <= g->GetLogoCount(); ++n) {
    auto* logo = dynamic_cast<EPicture*>(g->GetLogoAt(n));
    SElem* first = logo && logo->GetCount() > 0 ? logo->GetAt(0) : nullptr;
    auto* shape = dynamic_cast<EShape*>(first);
    out.push_back(shape ? shape->m_brush.lbColor : RGB(1, 2, 3));
  }
  return out;
}

int LogoCount(const fs::path& group) {
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(group));
  return g ? g->GetLogoCount() : -1;
}

logos::GroupMedia Media(const fs::path& group, int count) {
  logos::GroupMedia m;
  logos::LoadGroupMedia(group, count, &m);
  return m;
}

// Puts two selected squares of the colours into the drawing (and one
// unselected one), as the user has them before pressing "&Ajouter".
void SelectTwoSquares(LogoWindowFixture& w, COLORREF a, COLORREF b) {
  SElem* left = LogoWindowFixture::Square(100000, 100000, 30000, a);
  SElem* right = LogoWindowFixture::Square(150000, 100000, 30000, b);
  SElem* other = LogoWindowFixture::Square(300000, 100000, 30000, RGB(9, 9, 9));
  w.doc->AddElement(left, true);
  w.doc->AddElement(right, true);
  w.doc->AddElement(other, true);
  w.doc->DeselectAll(nullptr);
  left->Select(TRUE);
  right->Select(TRUE);
}

std::string Bytes(const fs::path& f) { return ReadText(f); }

const COLORREF kRed = RGB(250, 10, 10), kBlue = RGB(10, 10, 250);

}  // namespace

TEST(LogoEditing, AddPutsTheSelectionAfterTheLastLogoWithDefaultMedia) {
  LogoWindowFixture w("logo_add");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  const auto before = LogoColours(gamma);
  ASSERT_EQ(before.size(), 3u);
  SelectTwoSquares(w, kRed, kBlue);
  const auto size = fs::file_size(gamma);
  int returned = -1;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    PressButton(d, CDlgNewLogo::IDC_ADD);
    // The window follows the group file: the added logo is counted at once.
    EXPECT_EQ(d.m_logoCount, 4);
    EXPECT_EQ(d.m_sounds.size(), 4u);
    returned = d.AddSelectionToGroup({CString("rose")}, 0);
  });
  // Read again from the file: logos 4 and 5 hold the two selected squares.
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(gamma));
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->GetLogoCount(), 5);
  auto* added = dynamic_cast<EPicture*>(g->GetLogoAt(4));
  ASSERT_NE(added, nullptr);
  ASSERT_EQ(added->GetCount(), 2);
  EXPECT_EQ(dynamic_cast<EShape*>(added->GetAt(0))->m_brush.lbColor, kRed);
  EXPECT_EQ(dynamic_cast<EShape*>(added->GetAt(1))->m_brush.lbColor, kBlue);
  EXPECT_FALSE(added->GetAt(0)->m_selected);
  const auto after = LogoColours(gamma);
  EXPECT_EQ(std::vector<COLORREF>(after.begin(), after.begin() + 3), before);
  // The second addition carried its keyword; the first none.
  EXPECT_EQ(g->GetKeywordCount(3), 0);
  EXPECT_EQ(g->GetKeywordCount(4), 1);
  std::vector<CString> words;
  g->GetLogoKeywords(4, &words);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].str(), "rose");
  // The result is the size of the file as read before that addition.
  EXPECT_GT(returned, static_cast<int>(size));
  EXPECT_LT(returned, static_cast<int>(fs::file_size(gamma)));
  // Five media entries, the new ones with the defaults.
  const logos::GroupMedia m = Media(gamma, 5);
  ASSERT_EQ(m.displayTimes.size(), 5u);
  EXPECT_EQ(m.displayTimes[4], 4000);
  EXPECT_TRUE(m.sounds[4].IsEmpty());
  EXPECT_TRUE(m.backgrounds[4] == logos::Def_BackGround::Default());
  // The drawing keeps its elements.
  EXPECT_EQ(w.Live().size(), 3u);
}

TEST(LogoEditing, ASinglePictureIsAddedAsItselfAndAnEmptySelectionAddsNothing) {
  LogoWindowFixture w("logo_add_picture");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  EPicture* picture = LogoWindowFixture::SquareLogo(7);
  w.doc->AddElement(picture, true);
  w.doc->DeselectAll(nullptr);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    w.doc->DeselectAll(nullptr);
    const std::string untouched = Bytes(gamma);
    PressButton(d, CDlgNewLogo::IDC_ADD);
    EXPECT_EQ(Bytes(gamma), untouched);  // nothing selected: nothing added
    picture->Select(TRUE);
    PressButton(d, CDlgNewLogo::IDC_ADD);
  });
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(gamma));
  ASSERT_EQ(g->GetLogoCount(), 4);
  auto* added = dynamic_cast<EPicture*>(g->GetLogoAt(4));
  ASSERT_NE(added, nullptr);
  // A clone of the picture, not a picture wrapped around it.
  ASSERT_EQ(added->GetCount(), 1);
  EXPECT_NE(dynamic_cast<EShape*>(added->GetAt(0)), nullptr);
  EXPECT_EQ(LogoColours(gamma)[3], LogoWindowFixture::LogoColor(7));
}

TEST(LogoEditing, LockedGroupsAreRefusedUnlessTheirNameBeginsWithZodo) {
  LogoWindowFixture w("logo_locked");
  struct Case {
    const char* file;
    int kind;
    bool changes;
  } cases[] = {{"Locked.pic", 1, false}, {"ZODOfree.pic", 3, true}, {"Open.pic", 0, true}};
  for (const Case& c : cases) {
    const fs::path path = w.MakeGroup(c.file, std::string("g ") + c.file, 2);
    ASSERT_EQ(CLogo::WriteGroupKind(path, c.kind, false), 1);
  }
  SelectTwoSquares(w, kRed, kBlue);
  for (const Case& c : cases) {
    ScopedMessageRecorder messages;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, std::string("g ") + c.file));
      PressButton(d, CDlgNewLogo::IDC_ADD);
    });
    EXPECT_EQ(LogoCount(w.pic / c.file), c.changes ? 3 : 2) << c.file;
    EXPECT_EQ(messages.Count(), c.changes ? 0u : 1u) << c.file;
    if (!c.changes && messages.Count() == 1) {
      EXPECT_EQ(messages.Last().text.ToUtf8(), "Opération non-valide. Le groupe de logo est barré.");
    }
  }
}

TEST(LogoEditing, InsertPutsTheLogoAtTheTypedPositionWithItsKeywordsInTheDatabase) {
  LogoWindowFixture w("logo_insert");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  // Display times that tell the logos apart.
  logos::GroupMedia media = Media(gamma, 3);
  media.displayTimes = {1000, 2000, 3000};
  ASSERT_TRUE(logos::SaveGroupMedia(gamma, media));
  const auto before = LogoColours(gamma);
  SelectTwoSquares(w, kRed, kBlue);
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    ASSERT_EQ(d.m_dbUpkeep, 1);
    // Position 1, with the keyword "enseigne".
    AnswerNumber("1");
    WhenModal<CDlgKeywordPick>([](CDlgKeywordPick* k) {
      k->NewWords()->setText("enseigne");
      k->accept();
    });
    PressButton(d, CDlgNewLogo::IDC_INSERT);
    // Position 10 of a group of 4: appended, with no keyword.
    AnswerNumber("10");
    WhenModal<CDlgKeywordPick>([](CDlgKeywordPick* k) { k->accept(); });
    PressButton(d, CDlgNewLogo::IDC_INSERT);
    // Position 0 and a cancelled question change nothing.
    const std::string now = Bytes(gamma);
    AnswerNumber("0");
    PressButton(d, CDlgNewLogo::IDC_INSERT);
    AnswerNumber("2", false);
    PressButton(d, CDlgNewLogo::IDC_INSERT);
    EXPECT_EQ(Bytes(gamma), now);
  });
  const auto after = LogoColours(gamma);
  ASSERT_EQ(after.size(), 5u);
  EXPECT_EQ((std::vector<COLORREF>{after[1], after[2], after[3]}), before);
  std::unique_ptr<CLogo> g(CLogo::CLogoLoadAll(gamma));
  auto* first = dynamic_cast<EPicture*>(g->GetLogoAt(1));
  ASSERT_EQ(first->GetCount(), 2);
  EXPECT_EQ(dynamic_cast<EShape*>(first->GetAt(0))->m_brush.lbColor, kRed);
  EXPECT_EQ(dynamic_cast<EPicture*>(g->GetLogoAt(5))->GetCount(), 2);
  // The keyword went with the first logo.
  std::vector<CString> words;
  g->GetLogoKeywords(0, &words);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].str(), "enseigne");
  EXPECT_EQ(first->m_desc3.str(), "enseigne,");
  // The new logo's media entry is first; the appended one is last.
  const logos::GroupMedia m = Media(gamma, 5);
  EXPECT_EQ(m.displayTimes, (std::vector<int>{4000, 1000, 2000, 3000, 4000}));
  // The database finds the keyword at position 1 of the group.
  logos::CRSKeyWord search(w.pic);
  std::vector<unsigned> numbers;
  ASSERT_EQ(search.FindLogoNumbers({CString("enseigne")}, &numbers, false, {}, false), 1);
  logos::CRSLogoDef defs(w.pic);
  std::vector<unsigned> positions;
  std::vector<CString> files;
  ASSERT_EQ(defs.QueryByNumbers({static_cast<int>(numbers[0])}, &positions, &files), 1);
  EXPECT_EQ(positions[0], 1u);
  EXPECT_EQ(files[0].str(), "SPic3.pic");
}

TEST(LogoEditing, EraseInZoomRemovesTheLogoAndItsMediaAndTheLastBecomesCurrent) {
  LogoWindowFixture w("logo_erase_zoom");
  w.MakeThreeGroups();
  const fs::path gamma = w.pic / "SPic3.pic";
  logos::GroupMedia media = Media(gamma, 3);
  media.displayTimes = {1000, 2000, 3000};
  media.sounds = {CString("a.wav"), CString("b.wav"), CString("c.wav")};
  ASSERT_TRUE(logos::SaveGroupMedia(gamma, media));
  const auto before = LogoColours(gamma);
  ScopedMessageRecorder messages{IDNO, IDYES};
  int zoomLogo = 0, count = 0;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    AnswerNumber("3");
    PressButton(d, CDlgNewLogo::IDC_ZOOM);
    ASSERT_EQ(d.m_zoom, 1);
    ASSERT_EQ(d.m_zoomLogo, 3);
    PressButton(d, CDlgNewLogo::IDC_DELETE);  // "No": nothing happens
    EXPECT_EQ(LogoCount(gamma), 3);
    PressButton(d, CDlgNewLogo::IDC_DELETE);  // "Yes"
    zoomLogo = d.m_zoomLogo;
    count = d.m_logoCount;
  });
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "Voulez-vous effacer ce logo?");
  EXPECT_EQ(messages.Last().type & MB_TYPEMASK, MB_YESNO);
  EXPECT_EQ(zoomLogo, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(LogoColours(gamma), (std::vector<COLORREF>{before[0], before[1]}));
  const logos::GroupMedia m = Media(gamma, 2);
  EXPECT_EQ(m.displayTimes, (std::vector<int>{1000, 2000}));
  EXPECT_EQ(m.sounds[1].str(), "b.wav");
}

TEST(LogoEditing, EraseAPageRemovesItsLogosAndStepsBackToTheLastPage) {
  LogoWindowFixture w("logo_erase_page");
  w.MakeThreeGroups();
  struct Case {
    const char* label;
    const char* file;
    int logos, left;
  } cases[] = {{"beta", "SPic2.pic", 5, 4}, {"Alpha", "SPic1.pic", 12, 8}};
  for (const Case& c : cases) {
    const auto before = LogoColours(w.pic / c.file);
    ScopedMessageRecorder messages{IDYES};
    int page = 0, count = 0;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, c.label));
      PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);
      ASSERT_EQ(d.m_page, 2);
      PressButton(d, CDlgNewLogo::IDC_DELETE);
      page = d.m_page;
      count = d.m_logoCount;
    });
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), "Voulez-vous effacer cette page de logos?");
    EXPECT_EQ(count, c.left) << c.label;
    EXPECT_EQ(page, std::min(2, std::max(1, c.left / 4))) << c.label;
    std::vector<COLORREF> expected(before.begin(), before.begin() + 4);
    expected.insert(expected.end(), before.begin() + std::min<std::size_t>(8, before.size()), before.end());
    EXPECT_EQ(LogoColours(w.pic / c.file), expected) << c.label;
    EXPECT_EQ(Media(w.pic / c.file, 0).displayTimes.size(), 0u);
  }
}

TEST(LogoEditing, ErasingTheOnlyLogoReturnsToTheGroupList) {
  LogoWindowFixture w("logo_erase_only");
  const fs::path one = w.MakeGroup("One.pic", "one", 1);
  ScopedMessageRecorder messages{IDYES};
  int viewing = -1;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "one"));
    PressButton(d, CDlgNewLogo::IDC_DELETE);
    viewing = d.m_viewingGroup;
  });
  EXPECT_EQ(viewing, 0);
  EXPECT_EQ(LogoCount(one), 0);
}

TEST(LogoEditing, EraseInTheGroupListRemovesTheFilesTheLabelAndTheEntry) {
  LogoWindowFixture w("logo_erase_group");
  w.MakeThreeGroups();
  const fs::path beta = w.pic / "SPic2.pic";
  logos::GroupMedia media = Media(beta, 5);
  ASSERT_TRUE(logos::SaveGroupMedia(beta, media));
  ASSERT_TRUE(fs::exists(w.pic / "SPic2.msc"));
  ScopedMessageRecorder messages{IDNO, IDYES};
  std::vector<std::string> afterNo, afterYes;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    QListWidget* list = d.GroupList();
    const QRect r = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(d.m_groupFile.str(), "SPic2.pic");
    PressButton(d, CDlgNewLogo::IDC_DELETE);
    afterNo = LogoWindowFixture::Labels(d);
    PressButton(d, CDlgNewLogo::IDC_DELETE);
    afterYes = LogoWindowFixture::Labels(d);
  });
  EXPECT_EQ(messages.Messages().front().text.ToUtf8(), "Voulez-vous effacer ce groupe de logos. ?");
  EXPECT_EQ(afterNo, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(afterYes, (std::vector<std::string>{"Alpha", "gamma"}));
  EXPECT_FALSE(fs::exists(beta));
  EXPECT_FALSE(fs::exists(w.pic / "SPic2.msc"));
  EXPECT_TRUE(logos::ReadGroupLabel(w.pic, CString("SPic2.pic"), 0).IsEmpty());
  EXPECT_EQ(logos::ReadGroupLabel(w.pic, CString("SPic1.pic"), 0).str(), "Alpha");
}

TEST(LogoGroups, CreationMakesTheNextNumberedGroupLabelledAndListed) {
  LogoWindowFixture w("logo_create");
  w.MakeGroup("SPic1.pic", "", 2);
  w.MakeGroup("SPic2.pic", "", 2);
  std::vector<std::string> labels;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    const int before = d.m_groupCount;
    PressButton(d, CDlgNewLogo::IDC_CREATE);
    labels = LogoWindowFixture::Labels(d);
    EXPECT_EQ(d.m_groupCount, before + 1);
  });
  const fs::path made = w.pic / "SPic3.pic";
  ASSERT_TRUE(fs::exists(made));
  EXPECT_EQ(LogoCount(made), 0);
  EXPECT_EQ(logos::ReadGroupLabel(w.pic, CString("SPic3.pic"), 0).str(), "SPic3.pic");
  EXPECT_EQ(labels, (std::vector<std::string>{"SPic1.pic", "SPic2.pic", "SPic3.pic"}));
  EXPECT_EQ(ProgramProfile().GetString("Description", "LastGroupe", ""), "SPic3.pic");
}

// The failure is told and written to the error log in the program's
// language ("Logo group not created." in English).
TEST(LogoGroups, AnUnnumberedNameThatIsTakenGetsANumberAndAFailureIsReported) {
  struct Language {
    const char* code;
    const char* told;
    const char* logged;  // Windows-1252
  };
  for (const Language& l : {Language{"fr", "Impossible d'ajouter un nouveau groupe de logo.", "Groupe de logo non cr\xE9" "er."},
                            Language{"en", "Impossible to add a new group of logos.", "Logo group not created."}}) {
    SCOPED_TRACE(l.code);
    LogoWindowFixture w(l.code[0] == 'f' ? "logo_create_named_fr" : "logo_create_named_en");
    LanguageForScope speaking(l.code);
    w.MakeGroup("Logos.pic", "mine", 1);
    CString name, failed;
    ScopedMessageRecorder messages;
    const std::size_t logBefore = LogBytes().size();
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      name = "Logos";
      d.CreateGroup(name, 1, false);
      // A folder that cannot exist (a file stands in its way).
      std::ofstream(w.box.dir / "blocker") << "x";
      const fs::path saved = logos::CurrentLogoFolder();
      logos::CurrentLogoFolder() = w.box.dir / "blocker" / "PIC";
      failed = "Other";
      d.CreateGroup(failed, 1, true);
      logos::CurrentLogoFolder() = saved;
    });
    EXPECT_EQ(name.str(), (w.pic / "Logos2.pic").string());
    EXPECT_TRUE(fs::exists(w.pic / "Logos2.pic"));
    EXPECT_EQ(ProgramProfile().GetString("NomGroupePic", "Dir", ""), "Logos2.pic");
    EXPECT_EQ(failed.str(), "ERROR");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), l.told);
    const std::vector<std::uint8_t> all = LogBytes();
    ASSERT_GT(all.size(), logBefore);
    const std::vector<std::uint8_t> bytes(all.begin() + static_cast<long>(logBefore), all.end());
    std::vector<std::string> lines;
    std::string line;
    // Each entry's own lines (date, version, the rule under it) aside.
    for (std::size_t at = 0; at < bytes.size() && DecodeLogLine(bytes, at, line);)
      if (line.rfind("---", 0) != 0) lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{l.logged});
  }
}

TEST(LogoGroups, EditingALabelRenamesTheGroupAndResortsTheList) {
  LogoWindowFixture w("logo_rename");
  w.MakeThreeGroups();
  std::vector<std::string> renamed, emptied;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    QListWidget* list = d.GroupList();
    auto editRow = [&](int row, const QString& text) {
      list->setCurrentRow(row);
      list->setFocus();
      QTest::keyClick(list, Qt::Key_F2);
      auto* editor = list->findChild<QLineEdit*>();
      ASSERT_NE(editor, nullptr);
      editor->setText(text);
      QTest::keyClick(editor, Qt::Key_Return);
      QApplication::processEvents();
      QApplication::processEvents();
    };
    editRow(2, "Aardvark");  // gamma sorts first now
    renamed = LogoWindowFixture::Labels(d);
    editRow(0, "");
    emptied = LogoWindowFixture::Labels(d);
  });
  EXPECT_EQ(renamed, (std::vector<std::string>{"Aardvark", "Alpha", "beta"}));
  EXPECT_EQ(emptied, renamed);
  EXPECT_EQ(logos::ReadGroupLabel(w.pic, CString("SPic3.pic"), 0).str(), "Aardvark");
  EXPECT_TRUE(fs::exists(w.pic / "SPic3.pic"));  // the file keeps its name
}

TEST(LogoEditing, TheDatabaseToolsEraseInLockedGroupsWithoutQuestions) {
  LogoWindowFixture w("logo_erase_silent");
  const fs::path locked = w.MakeGroup("Locked.pic", "locked", 3);
  ASSERT_EQ(CLogo::WriteGroupKind(locked, 1, false), 1);
  ScopedMessageRecorder messages;
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "locked"));
    PressButton(d, CDlgNewLogo::IDC_DELETE);  // the user is refused
    EXPECT_EQ(LogoCount(locked), 3);
    d.m_silent = 1;
    d.OnDeleteLogo();  // page 1 goes, and with it the only page
    d.m_silent = 0;
  });
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text.ToUtf8(), "Opération non-valide. Le groupe de logo est barré.");
  EXPECT_EQ(LogoCount(locked), 0);
}

TEST(LogoEditing, ErasingKeepsTheDatabaseInStepForEveryLogoThatGoes) {
  LogoWindowFixture w("logo_erase_records");
  w.MakeThreeGroups();
  const fs::path& folder = w.pic;
  // Logo n of Alpha carries the keyword "kn".
  for (int n = 1; n <= 12; ++n)
    ASSERT_EQ(logos::AddLogoToDatabase(folder, CString("SPic1.pic"), n, {CString("k" + std::to_string(n))}, false), 0);
  auto found = [&](int n) {
    logos::CRSKeyWord search(folder);
    std::vector<unsigned> numbers;
    return search.FindLogoNumbers({CString("k" + std::to_string(n))}, &numbers, false, {}, false);
  };
  ScopedMessageRecorder messages{IDYES, IDYES};
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    PressButton(d, CDlgNewLogo::IDC_NEXT_PAGE);
    PressButton(d, CDlgNewLogo::IDC_DELETE);  // logos 5 to 8
    AnswerNumber("2");
    PressButton(d, CDlgNewLogo::IDC_ZOOM);
    PressButton(d, CDlgNewLogo::IDC_DELETE);  // logo 2
  });
  std::vector<int> left;
  for (int n = 1; n <= 12; ++n) left.push_back(found(n));
  EXPECT_EQ(left, (std::vector<int>{1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(LogoCount(w.pic / "SPic1.pic"), 7);
}

// Adding, inserting and erasing in a group whose media file cannot be
// written (a folder stands where it goes): the logos change as asked, the
// user is told once, in the program's language, that the presentation could
// not be saved, and the window's lists are what the file still holds (its
// defaults) sized to the group, not the lists it failed to write.
TEST(LogoEditing, APresentationThatCannotBeSavedIsToldAndTheWindowShowsWhatIsStored) {
  struct Case {
    const char* name;
    std::function<void(CDlgNewLogo&)> steps;
    int logosAfter;
  };
  const Case cases[] = {
      {"adding", [](CDlgNewLogo& d) { PressButton(d, CDlgNewLogo::IDC_ADD); }, 4},
      {"inserting at 1",
       [](CDlgNewLogo& d) {
         AnswerNumber("1");
         WhenModal<CDlgKeywordPick>([](CDlgKeywordPick* k) { k->accept(); });
         PressButton(d, CDlgNewLogo::IDC_INSERT);
       },
       4},
      {"erasing logo 1 in zoom view",
       [](CDlgNewLogo& d) {
         AnswerNumber("1");
         PressButton(d, CDlgNewLogo::IDC_ZOOM);
         ASSERT_EQ(d.m_zoomLogo, 1);
         PressButton(d, CDlgNewLogo::IDC_DELETE);
       },
       2},
  };
  for (const char* language : {"fr", "en"}) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      LogoWindowFixture w(("logo_edit_unwritable_" + std::string(language) + std::to_string(k)).c_str());
      w.MakeThreeGroups();
      const fs::path gamma = w.pic / "SPic3.pic";
      const fs::path media = logos::MediaPathFor(gamma);
      fs::remove_all(media);
      fs::create_directories(media / "kept");
      SelectTwoSquares(w, kRed, kBlue);
      LanguageForScope scope(language);
      const std::string told = QText(97741).toStdString();
      const std::string opening = told.substr(0, told.find("%s"));
      ScopedMessageRecorder messages{IDYES};  // the erasing question
      std::vector<int> times;
      std::size_t sounds = 0, backgrounds = 0;
      w.OpenLogoWindow([&](CDlgNewLogo& d) {
        ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
        d.m_displayTimes = {1000, 2000, 3000};  // set in the window, never stored
        c.steps(d);
        times = d.m_displayTimes;
        sounds = d.m_sounds.size();
        backgrounds = d.m_backgrounds.size();
      });
      EXPECT_EQ(LogoCount(gamma), c.logosAfter);
      std::vector<std::string> failures;
      for (const auto& m : messages.Messages())
        if (m.text.ToUtf8().rfind(opening, 0) == 0) failures.push_back(m.text.ToUtf8());
      ASSERT_EQ(failures.size(), 1u) << "the failure is told once";
      EXPECT_NE(failures[0].find(media.string()), std::string::npos) << failures[0];
      EXPECT_EQ(times, std::vector<int>(static_cast<std::size_t>(c.logosAfter), 4000));
      EXPECT_EQ(sounds, static_cast<std::size_t>(c.logosAfter));
      EXPECT_EQ(backgrounds, static_cast<std::size_t>(c.logosAfter));
      EXPECT_TRUE(fs::is_directory(media / "kept")) << "what stood there is kept";
    }
  }
}

// A disk that fills up while the window is open: no file the process writes
// may grow past a few bytes, or past `room` (files written then fail as on a
// full disk).
struct FullDisk {
  rlimit before{};
  void (*handler)(int) = SIG_DFL;
  explicit FullDisk(rlim_t room = 16) {
    getrlimit(RLIMIT_FSIZE, &before);
    handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    full.rlim_cur = room;
    setrlimit(RLIMIT_FSIZE, &full);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
};

// Erasing or adding on a full disk: the group file keeps its logos and the
// media file its presentation; the user is told, naming the group file, and
// the window shows the logos and the presentation the files still hold
// instead of a group that comes back at the next opening.
TEST(LogoEditing, AGroupThatCannotBeSavedIsToldAndKeepsItsLogosInTheWindow) {
  struct Case {
    const char* name;
    std::function<void(CDlgNewLogo&)> steps;
  };
  const Case cases[] = {
      {"erasing logo 1 in zoom view",
       [](CDlgNewLogo& d) {
         AnswerNumber("1");
         PressButton(d, CDlgNewLogo::IDC_ZOOM);
         ASSERT_EQ(d.m_zoomLogo, 1);
         FullDisk full;
         PressButton(d, CDlgNewLogo::IDC_DELETE);
       }},
      {"erasing the page",
       [](CDlgNewLogo& d) {
         FullDisk full;
         PressButton(d, CDlgNewLogo::IDC_DELETE);
       }},
      {"adding",
       [](CDlgNewLogo& d) {
         FullDisk full;
         PressButton(d, CDlgNewLogo::IDC_ADD);
       }},
      // Room enough for the presentation, not for the group with one more
      // logo: the presentation must not move on without its logos.
      {"inserting at 1",
       [](CDlgNewLogo& d) {
         AnswerNumber("1");
         WhenModal<CDlgKeywordPick>([](CDlgKeywordPick* k) { k->accept(); });
         FullDisk full(static_cast<rlim_t>(fs::file_size(d.GetGroupPath())));
         PressButton(d, CDlgNewLogo::IDC_INSERT);
       }},
  };
  for (const char* language : {"fr", "en"}) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      SCOPED_TRACE(std::string(language) + ": " + c.name);
      LogoWindowFixture w(("logo_edit_full_disk_" + std::string(language) + std::to_string(k)).c_str());
      w.MakeThreeGroups();
      const fs::path gamma = w.pic / "SPic3.pic";
      logos::GroupMedia media = Media(gamma, 3);
      media.displayTimes = {1000, 2000, 3000};
      ASSERT_TRUE(logos::SaveGroupMedia(gamma, media));
      const auto colours = LogoColours(gamma);
      SelectTwoSquares(w, kRed, kBlue);
      LanguageForScope scope(language);
      const std::string told = QText(97742).toStdString();
      const std::string opening = told.substr(0, told.find("%s"));
      ScopedMessageRecorder messages{IDYES};  // the erasing question
      std::vector<int> times;
      int count = 0, zoomLogo = 0, logosHeld = -1;
      bool viewing = false;
      w.OpenLogoWindow([&](CDlgNewLogo& d) {
        ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
        c.steps(d);
        QApplication::processEvents();
        times = d.m_displayTimes;
        count = d.m_logoCount;
        zoomLogo = d.m_zoomLogo;
        viewing = d.m_viewingGroup != 0;
        logosHeld = d.m_pLogo ? d.m_pLogo->GetLogoCount() : -1;
      });
      EXPECT_EQ(LogoColours(gamma), colours) << "the group file keeps its logos";
      EXPECT_EQ(Media(gamma, 3).displayTimes, (std::vector<int>{1000, 2000, 3000}));
      std::vector<std::string> failures;
      for (const auto& m : messages.Messages())
        if (m.text.ToUtf8().rfind(opening, 0) == 0) failures.push_back(m.text.ToUtf8());
      ASSERT_EQ(failures.size(), 1u) << "the failure is told once";
      EXPECT_NE(failures[0].find(gamma.string()), std::string::npos) << failures[0];
      EXPECT_TRUE(viewing) << "the group stays open";
      EXPECT_EQ(count, 3);
      EXPECT_EQ(logosHeld, 3);
      EXPECT_EQ(times, (std::vector<int>{1000, 2000, 3000}));
      EXPECT_EQ(zoomLogo, 1);
    }
  }
}

}  // namespace logo_edit_gui_test
}  // namespace pavrino::app::testing
