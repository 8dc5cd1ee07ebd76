// The keyword search reached from the logo window of the main window: the
// database rebuilt with "Mise à jour", a search with completion, the results
// shown one at a time in the window and the found logo inserted into the
// drawing; a database that no longer matches its groups is rebuilt.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/logos/logo_keyword_dialog.h"
#include "app/logos/logo_search_options.h"
#include "app/testing/logo_window_fixture.h"
#include "logos/db/logo_database.h"
#include "platform/message.h"

namespace pavrino::app::testing {
// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace logo_window_search_test {
namespace {

namespace fs = std::filesystem;

struct SearchWindow : LogoWindowFixture {
  explicit SearchWindow(const char* name) : LogoWindowFixture(name) {}

  // A group whose logo n (from 1) is the fixture's square of colour
  // LogoColor(n) and carries the keywords given for it.
  fs::path MakeKeywordGroup(const std::string& file, const std::string& label,
                            const std::vector<std::vector<std::string>>& keywords) {
    const fs::path path = pic / file;
    fs::create_directories(path.parent_path());
    CLogo group;
    for (std::size_t n = 1; n <= keywords.size(); ++n) {
      group.AppendLogo(SquareLogo(static_cast<int>(n)));
      std::vector<CString> words;
      for (const std::string& w : keywords[n - 1]) words.push_back(CString::FromUtf8(w));
      group.InsertKeywordCount(-1, static_cast<int>(words.size()));
      if (!words.empty()) group.InsertKeywords(-1, words);
    }
    EXPECT_TRUE(group.SaveGroupFile(path, true)) << path;
    if (!label.empty()) {
      EXPECT_TRUE(logos::WriteGroupLabel(path.parent_path(), CStringFromPath(path.filename()),
                                         label.c_str()));
    }
    return path;
  }

  // Opens the logo window with Ctrl+L in the drawing, as the user does.
  void OpenWithCtrlL(const std::function<void(CDlgNewLogo&)>& body) {
    bool ran = false;
    WhenModal<CDlgNewLogo>([&ran, body](CDlgNewLogo* d) { RunWhenReady(d, body, &ran); });
    view->setFocus();
    QTest::keyClick(view, Qt::Key_L, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(ran) << "Ctrl+L opened no logo window";
  }

  void MakeLibrary() {
    MakeKeywordGroup("Animaux.pic", "Animaux", {{"chat", "noir", "logo"}, {"chien", "logo"}, {"chat", "blanc", "logo"}});
    MakeKeywordGroup("Sport/Balles.pic", "", {{"ballon"}, {"ballon"}, {"ballon"}, {"ballon", "chat", "logo"},
                                              {"chat", "logo"}});
    MakeKeywordGroup("l'ete (1).pic", "Ete", {{"o'neil"}});
  }

  static void Press(CDlgNewLogo& d, int id) {
    QWidget* b = d.Control(id);
    ASSERT_TRUE(b && b->isVisible() && b->isEnabled())
        << id << " upkeep " << d.m_dbUpkeep << " " << (b ? b->isVisible() : -1) << (b ? b->isEnabled() : -1) << (b ? b->isHidden() : -1) << d.isVisible();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    QApplication::processEvents();
  }
  // Opens the keyword search with the window's "Recherche" button and works it.
  static void Search(CDlgNewLogo& d, const std::function<void(CDlgKeyWord*)>& steps) {
    bool ran = false;
    WhenModal<CDlgKeyWord>([&](CDlgKeyWord* k) {
      steps(k);
      ran = true;
      if (k->isVisible()) k->reject();
    });
    Press(d, CDlgNewLogo::IDC_SEARCH);
    EXPECT_TRUE(ran) << "the keyword search did not open";
  }
  static void TypeAndEnter(CDlgKeyWord* k, const char* keys) {
    auto* edit = static_cast<QLineEdit*>(k->Control(CDlgKeyWord::kKeyword));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    ButtonsUp(k);  // the default button is pressed with a short animation
  }
  static QString Text(CDlgKeyWord* k, int id) { return static_cast<QLabel*>(k->Control(id))->text(); }
  static void ClickKeyword(CDlgKeyWord* k, const QString& text) {
    QListWidget* list = k->KeywordList();
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
  }
  static void ClickButton(CDlgKeyWord* k, int id) {
    auto* b = static_cast<QAbstractButton*>(k->Control(id));
    const QPoint at = qobject_cast<QCheckBox*>(b) ? QPoint(6, b->height() / 2) : b->rect().center();
    QTest::mouseClick(b, Qt::LeftButton, {}, at);
  }

  // How many pixels of the logo frame show the colour of logo n.
  static int Shown(CDlgNewLogo& d, int n) {
    d.InvalidateLogoArea();
    QApplication::processEvents();
    const QImage img = FramePicture(d);
    const COLORREF c = LogoColor(n);
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        if (std::abs(qRed(p) - GetRValue(c)) < 6 && std::abs(qGreen(p) - GetGValue(c)) < 6 &&
            std::abs(qBlue(p) - GetBValue(c)) < 6)
          ++count;
      }
    return count;
  }
};

TEST(LogoWindowSearch, FoundLogosAreShownOneAtATimeAndAClickPutsOneInTheDrawing) {
  SearchWindow w("logo_search_window");
  w.MakeLibrary();
  const std::size_t before = w.Live().size();
  w.OpenWithCtrlL([&](CDlgNewLogo& d) {
    // "Mise à jour" makes the database from the keywords of the group files.
    SearchWindow::Press(d, 4284);
    EXPECT_TRUE(fs::exists(w.pic / "LogoDBS.db"));
    {
      logos::CRSKeyWord set(w.pic);
      std::vector<CString> list;
      std::vector<unsigned> numbers;
      EXPECT_EQ(set.SearchKeywords(&list, {"o'neil"}, &numbers, false, {}), 1);
    }

    SearchWindow::Search(d, [](CDlgKeyWord* k) {
      auto* edit = static_cast<QLineEdit*>(k->Control(CDlgKeyWord::kKeyword));
      QTest::keyClicks(edit, "ch");
      EXPECT_EQ(edit->text(), "chAT");
      EXPECT_EQ(edit->selectedText(), "AT");
      QTest::keyClick(edit, Qt::Key_Return);
      ButtonsUp(k);
      EXPECT_TRUE(SearchWindow::Text(k, CDlgKeyWord::kCriteria).endsWith("----> 4"))
          << SearchWindow::Text(k, CDlgKeyWord::kCriteria).toStdString();
      SearchWindow::ClickKeyword(k, "LOGO");
      EXPECT_EQ(SearchWindow::Text(k, CDlgKeyWord::kResultNumber), "1 - 4");
      SearchWindow::ClickButton(k, CDlgKeyWord::kNext);
      EXPECT_EQ(SearchWindow::Text(k, CDlgKeyWord::kResultNumber), "2 - 4");
      SearchWindow::ClickButton(k, CDlgKeyWord::kShowResult);
    });
    ASSERT_EQ(d.m_searchMode, 1);
    EXPECT_EQ(d.m_logoCount, 4);
    EXPECT_TRUE(d.IsChecked(CDlgNewLogo::IDC_ZOOM));
    EXPECT_FALSE(d.Control(CDlgNewLogo::IDC_GROUP_LIST)->isEnabled());
    // Results: Animaux 1 and 3, then Balles 4 and 5 (the square of logo n has colour n).
    const int colours[] = {1, 3, 4, 5};
    EXPECT_GT(SearchWindow::Shown(d, colours[0]), 500);
    EXPECT_EQ(SearchWindow::Shown(d, colours[1]), 0);
    EXPECT_FALSE(d.Control(CDlgNewLogo::IDC_PREVIOUS_PAGE)->isEnabled());
    for (int i = 1; i < 4; ++i) {
      SearchWindow::Press(d, CDlgNewLogo::IDC_NEXT_PAGE);
      EXPECT_EQ(d.m_searchResult, i);
      EXPECT_GT(SearchWindow::Shown(d, colours[i]), 500) << i;
      EXPECT_EQ(SearchWindow::Shown(d, colours[i - 1]), 0) << i;
    }
    EXPECT_FALSE(d.Control(CDlgNewLogo::IDC_NEXT_PAGE)->isEnabled());
    EXPECT_TRUE(d.windowTitle().contains("4 / 4")) << d.windowTitle().toStdString();
    SearchWindow::Press(d, CDlgNewLogo::IDC_PREVIOUS_PAGE);
    EXPECT_EQ(d.m_searchResult, 2);
    auto* keywords = static_cast<QListWidget*>(d.Control(CDlgNewLogo::IDC_KEYWORD_LIST));
    ASSERT_EQ(keywords->count(), 1);
    EXPECT_EQ(keywords->item(0)->text().simplified(), "ballon chat logo");

    // A click in the frame puts the logo shown (Balles' fourth) into the drawing.
    QWidget* frame = d.Control(CDlgNewLogo::IDC_LOGO_FRAME);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    QApplication::processEvents();
    const auto live = w.Live();
    ASSERT_EQ(live.size(), before + 1);
    EXPECT_EQ(live.back()->GetBrushColor(), SearchWindow::LogoColor(4));

    // "&Menu" leaves the results for the folder's groups.
    SearchWindow::Press(d, CDlgNewLogo::IDC_MENU);
    EXPECT_EQ(d.m_searchMode, 0);
    EXPECT_TRUE(d.m_searchFiles.empty());
    EXPECT_TRUE(d.Control(CDlgNewLogo::IDC_GROUP_LIST)->isEnabled());
    EXPECT_FALSE(d.IsChecked(CDlgNewLogo::IDC_ZOOM));
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Animaux", "Ete"}));

    // With "OR" two words find the logos carrying either; without, those carrying both.
    for (bool orBox : {true, false}) {
      ScopedMessageRecorder messages({IDCANCEL});
      SearchWindow::Search(d, [orBox](CDlgKeyWord* k) {
        if (orBox) SearchWindow::ClickButton(k, CDlgKeyWord::kOr);
        SearchWindow::TypeAndEnter(k, "chien");
        SearchWindow::TypeAndEnter(k, "blanc");
        const QString line = SearchWindow::Text(k, CDlgKeyWord::kCriteria);
        if (orBox) {
          EXPECT_TRUE(line.endsWith("----> 2")) << line.toStdString();
        } else {
          EXPECT_TRUE(line.startsWith("Il n'y a aucun logo")) << line.toStdString();
        }
      });
      EXPECT_EQ(messages.Count(), orBox ? 0u : 1u);
      EXPECT_EQ(d.m_searchMode, 0);
    }
  });
}

// The library under a folder with accented letters ("Logos été") or with
// letters no Windows-1252 character holds ("Логотипы", "Logos Łódź"), a
// collection folder with accents too: "Mise à jour" makes the database in
// it and reads every group, the search finds the logos of both folders, the
// search options list the collection and a click places the logo shown.
TEST(LogoWindowSearch, FoldersWithAccentedLettersAreSearchedAndTheLogoFoundIsPlaced) {
  for (const char* name :
       {"Logos été/logo_search_accents", "Логотипы/logo_search_cyrillic", "Logos Łódź/logo_search_polish"}) {
    SCOPED_TRACE(name);
    SearchWindow w(name);
    w.MakeKeywordGroup("Animaux.pic", "Animaux", {{"chat", "noir", "logo"}, {"chien"}});
    w.MakeKeywordGroup("Été Noël/Balles.pic", "", {{"ballon"}, {"chat", "ballon", "logo"}});
    const std::size_t before = w.Live().size();
    ScopedMessageRecorder messages;
    std::vector<QString> optionLines;
    w.OpenWithCtrlL([&](CDlgNewLogo& d) {
      SearchWindow::Press(d, 4284);
      EXPECT_TRUE(fs::exists(w.pic / "LogoDBS.db"));
      SearchWindow::Search(d, [&](CDlgKeyWord* k) {
        WhenModal<CDlgOptions>([&](CDlgOptions* o) {
          for (int i = 0; i < o->CheckList()->count(); ++i) optionLines.push_back(o->CheckList()->item(i)->text());
          o->reject();
        });
        SearchWindow::ClickButton(k, CDlgKeyWord::kOptions);
        SearchWindow::TypeAndEnter(k, "chat");
        EXPECT_TRUE(SearchWindow::Text(k, CDlgKeyWord::kCriteria).endsWith("----> 2"))
            << SearchWindow::Text(k, CDlgKeyWord::kCriteria).toStdString();
        SearchWindow::ClickKeyword(k, "LOGO");
        EXPECT_EQ(SearchWindow::Text(k, CDlgKeyWord::kResultNumber), "1 - 2");
        SearchWindow::ClickButton(k, CDlgKeyWord::kShowResult);
      });
      ASSERT_EQ(d.m_searchMode, 1);
      EXPECT_EQ(d.m_logoCount, 2);
      EXPECT_GT(SearchWindow::Shown(d, 1), 500);
      SearchWindow::Press(d, CDlgNewLogo::IDC_NEXT_PAGE);
      EXPECT_GT(SearchWindow::Shown(d, 2), 500);
      QWidget* frame = d.Control(CDlgNewLogo::IDC_LOGO_FRAME);
      QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
      QApplication::processEvents();
    });
    EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : std::string());
    EXPECT_EQ(optionLines, (std::vector<QString>{QString::fromUtf8("Été Noël"), "Pic"}));
    const auto live = w.Live();
    ASSERT_EQ(live.size(), before + 1);
    EXPECT_EQ(live.back()->GetBrushColor(), SearchWindow::LogoColor(2));
  }
}

TEST(LogoWindowSearch, ADatabaseThatNoLongerMatchesItsGroupsIsRebuiltAfterTheSearch) {
  SearchWindow w("logo_search_stale");
  w.MakeLibrary();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    SearchWindow::Press(d, 4284);
    // The group loses its last two logos behind the database's back.
    w.MakeKeywordGroup("Animaux.pic", "Animaux", {{"chat", "noir", "logo"}});
    ScopedMessageRecorder messages;
    SearchWindow::Search(d, [](CDlgKeyWord* k) { SearchWindow::TypeAndEnter(k, "blanc"); });
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(),
              "La base de données des logos ne correspond plus aux fichiers des groupes : elle est reconstruite.");
    EXPECT_EQ(d.m_searchMode, 0);
    EXPECT_EQ(d.m_needsRebuild, 0);
    logos::CRSKeyWord set(w.pic);
    std::vector<CString> list;
    std::vector<unsigned> numbers;
    EXPECT_EQ(set.SearchKeywords(&list, {"blanc"}, &numbers, false, {}), 0);
    EXPECT_EQ(set.SearchKeywords(&list, {"chat"}, &numbers, false, {}), 3);
  });
}

TEST(LogoWindowSearch, CorrectionRewritesTheKeywordsOfEveryGroupAndTheDatabaseFollows) {
  SearchWindow w("logo_search_correction");
  w.MakeLibrary();
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    EXPECT_TRUE(d.Control(CDlgNewLogo::IDC_CORRECTION)->isHidden());
    SearchWindow::Press(d, CDlgNewLogo::IDC_DB_UPDATE);
    // "Correction" comes with the upkeep of the database.
    bool asked = false;
    WhenModal<CTraduction>([&asked](CTraduction* t) {
      asked = true;
      for (int id : {4398, 4488, 4316, 4318, 4489, 4491, 4493, 4495, 4595}) EXPECT_TRUE(t->Edit(id)->text().isEmpty());
      QTest::keyClicks(t->Edit(4488), "chat");
      QTest::keyClicks(t->Edit(4489), "felin");
      QTest::keyClicks(t->Edit(4398), "ballon");  // replaced by nothing: taken off
      QTest::keyClicks(t->Edit(4595), "general");
      QTest::mouseClick(t->findChild<QPushButton*>("1"), Qt::LeftButton);
    });
    SearchWindow::Press(d, CDlgNewLogo::IDC_CORRECTION);
    EXPECT_TRUE(asked);
    std::vector<int> counts;
    std::vector<CString> words;
    ASSERT_TRUE(CLogo::ReadGroupIndex(w.pic / "Sport" / "Balles.pic", &counts, &words));
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 3, 3}));
    std::vector<std::string> texts;
    for (const CString& s : words) texts.push_back(s.GetString());
    EXPECT_EQ(texts, (std::vector<std::string>{"general", "general", "general", "felin", "logo", "general", "felin",
                                                "logo", "general"}));
    logos::CRSKeyWord set(w.pic);
    std::vector<CString> list;
    std::vector<unsigned> numbers;
    const std::pair<const char*, int> expected[] = {{"felin", 4}, {"chat", 0}, {"ballon", 0}, {"general", 9}};
    for (const auto& [word, n] : expected) EXPECT_EQ(set.SearchKeywords(&list, {word}, &numbers, false, {}), n) << word;
    // The search completes the new word.
    SearchWindow::Search(d, [](CDlgKeyWord* k) {
      auto* edit = static_cast<QLineEdit*>(k->Control(CDlgKeyWord::kKeyword));
      QTest::keyClicks(edit, "fe");
      EXPECT_EQ(edit->text(), "feLIN");
    });
  });
}

}  // namespace
}  // namespace logo_window_search_test
}  // namespace pavrino::app::testing
