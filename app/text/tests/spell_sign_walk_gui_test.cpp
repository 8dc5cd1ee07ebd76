// The spelling of French signs checked from "Texte > Dictionnaire" as a
// sign maker does it on the first day, then in English: lettering typed
// with the text tool, accents, capitals, elisions, hyphens and numbers; the
// suggestions in the sign's own capitals and accents; a word replaced in a
// sign that keeps its other words, font, size and place, through Undo, Redo
// and a save; a word added to the user's list known again after a restart,
// kept with its accents; and a dictionary missing or damaged said once in
// the program's words, nothing changed.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/testing/editing_window.h"
#include "app/testing/lettering.h"
#include "app/testing/typing.h"
#include "app/text/text_commands.h"
#include "lexiform/speller.h"
#include "lexiform/widgets/correction_dialog.h"
#include "platform/message.h"
#include "platform/qt_text.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "tools/tool.h"

namespace spell_sign_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

namespace fs = std::filesystem;

constexpr CommandId kTextTool = 33077;
constexpr CommandId kSelectionTool = 33089;
constexpr CommandId kSelectAll = 33090;

struct SignWindow : EditingWindow {
  explicit SignWindow(const char* name, const std::function<void(Sandbox&)>& beforeStart = {})
      : EditingWindow(name, false, beforeStart) {
    UseDejaVuSansLettering(0.5);
  }
  ~SignWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  void Tool(CommandId id) {
    QAction* button = BarButton(Bar::kToolsPalette, id);
    ASSERT_NE(button, nullptr) << id;
    button->trigger();
    QApplication::processEvents();
  }
  void Press(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &release);
    QApplication::processEvents();
  }
  void Type(const QString& letters) {
    for (const QChar c : letters)
      if (c == QChar('\r'))
        Press(Qt::Key_Return, QString(c));
      else
        Press(c.unicode() < 128 ? static_cast<int>(c.toUpper().unicode()) : static_cast<int>(Qt::Key_unknown), QString(c));
  }
  // The sign lettered with the text tool ("\r" starts a new line), then
  // everything selected.
  void Letter(QPoint at, const char* utf8) {
    Tool(kTextTool);
    Click(at);
    Type(QString::fromUtf8(utf8));
    Tool(kSelectionTool);
    Choose(kSelectAll);
  }
};

// What the correction dialog showed for one unknown word.
struct Seen {
  std::string word;  // UTF-8
  std::vector<std::string> suggestions;
};

std::string U(const QString& s) { return s.toStdString(); }

// Walks the dialog with "Ignorer", recording each unknown word and its
// suggestions, then closes it with Cancel.
void WalkWithIgnore(std::vector<Seen>* seen) {
  WhenModal<lexiform::CorrectionDialog>([seen](lexiform::CorrectionDialog* d) {
    for (int i = 0; i < 20 && !d->CurrentWord().IsEmpty(); ++i) {
      Seen s{d->CurrentWord().ToUtf8(), {}};
      auto* list = d->findChild<QListWidget*>("suggestions");
      for (int k = 0; k < list->count(); ++k) s.suggestions.push_back(U(list->item(k)->text()));
      seen->push_back(s);
      d->findChild<QPushButton*>("ignore")->click();
    }
    d->findChild<QPushButton*>("cancel")->click();
  });
}

std::string Text(const ETextLine* t) { return t ? t->GetString().ToUtf8() : std::string("(no text)"); }

std::vector<ETextLine*> Texts(EditingWindow& w) {
  std::vector<ETextLine*> out;
  for (SElem* e : w.Live())
    if (e->GetTextLine()) out.push_back(e->GetTextLine());
  return out;
}

class SpellSignWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (lexiform::FindDictionary("fr").empty() || lexiform::FindDictionary("en").empty())
      GTEST_SKIP() << "no Hunspell dictionaries (scripts/setup.sh installs hunspell-fr and hunspell-en-us)";
  }
};

}  // namespace

// Each sign lettered, selected and checked: the words the dialog calls
// unknown, and for those the suggestion expected among those shown, in the
// sign's capitals and with its accents; a sign all in capitals is offered
// no word in small letters.
TEST_F(SpellSignWalk, TheUnknownWordsOfASignAndTheirSuggestions) {
  struct Case {
    const char* language;
    const char* sign;
    const char* unknown;     // the one word shown, or "" when the sign is right
    const char* suggestion;  // expected among the suggestions
  };
  const Case cases[] = {
      {"fr", "Boulangerie Pâtisserie", "", ""},
      {"fr", "Fermé le lundi", "", ""},
      {"fr", "Crêperie", "", ""},
      {"fr", "Œufs frais", "", ""},
      {"fr", "Soldes d'été", "", ""},
      {"fr", "Soldes d’été", "", ""},
      {"fr", "L'ÉTÉ, qu'il fasse beau, jusqu'à 19 h", "", ""},
      {"fr", "BOULANGERIE PÂTISSERIE", "", ""},
      {"fr", "rez-de-chaussée, 3e étage, 7j/7", "", ""},
      {"fr", "Boulangrie", "Boulangrie", "Boulangerie"},
      {"fr", "Patiserie", "Patiserie", "Pâtisserie"},
      {"fr", "PATISERIE", "PATISERIE", "PÂTISSERIE"},
      {"fr", "BOULANGRIE", "BOULANGRIE", "BOULANGERIE"},
      {"fr", "CAFE", "CAFE", "CAFÉ"},
      {"fr", "OEUFS FRAIS", "OEUFS", "ŒUFS"},
      {"fr", "Crèperie", "Crèperie", "Crêperie"},
      {"en", "Open on Sunday", "", ""},
      {"en", "BAKERY", "", ""},
      {"en", "Bakkery", "Bakkery", "Bakery"},
      {"en", "BAKKERY", "BAKKERY", "BAKERY"},
      {"en", "Patiserie", "Patiserie", "Patisserie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.sign);
    LanguageForScope language(c.language);
    SignWindow w("spell_sign_words");
    w.Letter(QPoint(120, 160), c.sign);
    ASSERT_EQ(Texts(w).size(), 1u);
    ASSERT_EQ(Text(Texts(w).front()), c.sign);
    std::vector<Seen> seen;
    WalkWithIgnore(&seen);
    w.Choose(cmd::kSpellCheck);
    if (!*c.unknown) {
      EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : seen.front().word);
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().word, c.unknown);
    const auto& offered = seen.front().suggestions;
    EXPECT_TRUE(std::find(offered.begin(), offered.end(), c.suggestion) != offered.end())
        << c.suggestion << " is not among " << ::testing::PrintToString(offered);
    if (QString::fromUtf8(c.unknown) == QString::fromUtf8(c.unknown).toUpper()) {
      for (const std::string& s : offered)
        EXPECT_EQ(U(QString::fromStdString(s).toUpper()), s) << "a sign in capitals is offered capitals";
    }
    EXPECT_EQ(Text(Texts(w).front()), c.sign) << "Cancel keeps the sign";
  }
}

// "Boulangrie" mended as "Boulangerie" in a sign of three lines: the other
// words, the font, the height and the place of the lettering stay; one Undo
// gives the misspelt sign back, Redo the corrected one, and the drawing
// saved and opened again holds the accents.
TEST_F(SpellSignWalk, AReplacedWordKeepsTheRestOfTheSign) {
  SignWindow w("spell_sign_replace");
  w.Letter(QPoint(120, 160), "Boulangrie Pâtisserie\rFermé le lundi\rSoldes d'été : -30 %");
  ASSERT_EQ(Texts(w).size(), 1u);
  ETextLine* t = Texts(w).front();
  const CRect before = EditingWindow::Box(w.Live().front());
  const CString font = t->m_fontName;
  w.doc->SetModified(FALSE);
  const auto bytes = w.doc->StoreToBytes();
  std::vector<std::string> shown;
  WhenModal<lexiform::CorrectionDialog>([&shown](lexiform::CorrectionDialog* d) {
    shown.push_back(d->CurrentWord().ToUtf8());
    auto* list = d->findChild<QListWidget*>("suggestions");
    const auto items = list->findItems(QString::fromUtf8("Boulangerie"), Qt::MatchExactly);
    if (!items.isEmpty()) {
      list->setCurrentItem(items.front());
      d->findChild<QPushButton*>("replace")->click();
    }
    shown.push_back(d->CurrentWord().ToUtf8());
    d->findChild<QPushButton*>("ok")->click();
  });
  w.Choose(cmd::kSpellCheck);
  EXPECT_EQ(shown, (std::vector<std::string>{"Boulangrie", ""}));
  ASSERT_EQ(Texts(w).size(), 1u);
  t = Texts(w).front();
  EXPECT_EQ(Text(t), "Boulangerie Pâtisserie\rFermé le lundi\rSoldes d'été : -30 %");
  EXPECT_EQ(t->m_fontName, font);
  const CRect after = EditingWindow::Box(w.Live().front());
  EXPECT_NEAR(after.left, before.left, 20);
  EXPECT_NEAR(after.top, before.top, 20);
  EXPECT_NEAR(after.Height(), before.Height(), 20);
  EXPECT_GT(after.Width(), before.Width()) << "a letter more on the first line";
  EXPECT_TRUE(w.doc->IsModified());
  w.UndoRedoUndo(bytes, "spelling");
  EXPECT_EQ(Text(Texts(w).front()), "Boulangrie Pâtisserie\rFermé le lundi\rSoldes d'été : -30 %");
  w.RedoSaveAndReopen("spell_sign.ovn");
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString((w.box.dir / "spell_sign.ovn").string())));
  std::string kept;
  for (SElem* e : reopened.m_elements)
    if (!e->m_erased && e->GetTextLine()) kept = Text(e->GetTextLine());
  EXPECT_EQ(kept, "Boulangerie Pâtisserie\rFermé le lundi\rSoldes d'été : -30 %");
}

// Two words of the shop's added with "Ajouter": the user's list in the data
// folder holds them in UTF-8, accents and all; the program started again on
// that folder knows them, in capitals too, and shows no unknown word.
TEST_F(SpellSignWalk, AWordAddedIsKnownAfterARestartWithItsAccents) {
  std::string list;
  {
    SignWindow w("spell_sign_add");
    w.Letter(QPoint(120, 160), "Crêpothèque Pavrinou");
    std::vector<std::string> added;
    WhenModal<lexiform::CorrectionDialog>([&added](lexiform::CorrectionDialog* d) {
      for (int i = 0; i < 5 && !d->CurrentWord().IsEmpty(); ++i) {
        added.push_back(d->CurrentWord().ToUtf8());
        d->findChild<QPushButton*>("add")->click();
      }
      d->findChild<QPushButton*>("ok")->click();
    });
    w.Choose(cmd::kSpellCheck);
    EXPECT_EQ(added, (std::vector<std::string>{"Crêpothèque", "Pavrinou"}));
    std::ifstream in(w.box.dir / "data" / lexiform::kUserWordsFile, std::ios::binary);
    list.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(list, "Crêpothèque\nPavrinou\n");
    w.app.ExitInstance();
  }
  for (const char* sign : {"Crêpothèque Pavrinou", "CRÊPOTHÈQUE PAVRINOU"}) {
    SCOPED_TRACE(sign);
    SignWindow w("spell_sign_add_again", [&list](Sandbox& box) {
      std::ofstream(box.dir / "data" / lexiform::kUserWordsFile, std::ios::binary) << list;
    });
    w.Letter(QPoint(120, 160), sign);
    std::vector<Seen> seen;
    WalkWithIgnore(&seen);
    w.Choose(cmd::kSpellCheck);
    EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : seen.front().word);
  }
}

// No dictionary of the language, or one whose files are damaged: with two
// signs selected the user is told once, in the program's words and
// language, and both signs and the drawing stay as they were.
TEST_F(SpellSignWalk, AMissingOrDamagedDictionaryIsSaidOnceAndNothingChanges) {
  struct Case {
    const char* name;
    const char* language;
    const char* aff;  // null: no dictionary at all
    const char* dic;
    UINT message;
  };
  const Case cases[] = {
      {"missing", "fr", nullptr, nullptr, 27915},
      {"missing", "en", nullptr, nullptr, 27915},
      {"empty", "fr", "", "", 27918},
      {"no count", "fr", "SET UTF-8\n", "boulangerie\npâtisserie\n", 27918},
      {"junk", "en", "SET UTF-8\n", "\x01\x02\xFF\xFEgarbage\n", 27918},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.language);
    LanguageForScope language(c.language);
    SignWindow w("spell_sign_no_dictionary");
    const std::string base = std::string(c.language) == "fr" ? "fr_FR" : "en_US";
    const fs::path dictionaries = w.box.dir / "dictionaries";
    fs::create_directories(dictionaries);
    if (c.aff) {
      std::ofstream(dictionaries / (base + ".aff"), std::ios::binary) << c.aff;
      std::ofstream(dictionaries / (base + ".dic"), std::ios::binary) << c.dic;
    }
    lexiform::SetDictionaryFolders({dictionaries});
    struct Back {
      ~Back() { lexiform::SetDictionaryFolders({}); }
    } back;
    w.Letter(QPoint(120, 120), "Boulangrie");
    w.Tool(kTextTool);
    w.Click(QPoint(120, 260));
    w.Type(QString::fromUtf8("Patiserie"));
    w.Tool(kSelectionTool);
    w.Choose(kSelectAll);
    w.doc->SetModified(FALSE);
    const auto bytes = w.doc->StoreToBytes();
    ScopedMessageRecorder messages;
    bool dialog = false;
    ModalWatch correction = WhenModal<lexiform::CorrectionDialog>([&dialog](lexiform::CorrectionDialog* d) {
      dialog = true;
      d->reject();
    });
    w.Choose(cmd::kSpellCheck);
    QTest::qWait(200);
    correction.Stop();
    EXPECT_FALSE(dialog);
    ASSERT_EQ(messages.Count(), 1u);
    std::string expected = StringIdText(c.message).toStdString();
    expected.replace(expected.find("%1"), 2, base);
    if (c.aff) expected.replace(expected.find("%2"), 2, (dictionaries / (base + ".dic")).string());
    EXPECT_EQ(messages.Last().text.ToUtf8(), expected);
    EXPECT_EQ(w.doc->StoreToBytes(), bytes);
    EXPECT_FALSE(w.doc->IsModified());
  }
}

// A sign of two lines: the dialog shows it in its two lines, around the
// unknown word and once the check is through, in French and in English;
// its texts are in the program's language.
TEST_F(SpellSignWalk, ASignOfTwoLinesIsShownInItsLines) {
  struct Case {
    const char* language;
    const char* title;
    const char* unknown;
  };
  const Case cases[] = {{"fr", "Orthographe", "Mot inconnu : Boulangrie"}, {"en", "Spelling", "Unknown word: Boulangrie"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    SignWindow w("spell_sign_lines");
    w.Letter(QPoint(120, 160), "Boulangrie\rFermé le lundi");
    std::vector<std::string> contexts;
    std::string title, state;
    WhenModal<lexiform::CorrectionDialog>([&](lexiform::CorrectionDialog* d) {
      auto shown = [d] {
        QString s = d->findChild<QTextEdit*>("context")->toPlainText();
        return U(s.replace(QChar::LineSeparator, '\n'));
      };
      title = U(d->windowTitle());
      state = U(d->findChild<QLabel*>("state")->text());
      contexts.push_back(shown());
      d->findChild<QPushButton*>("ignoreAll")->click();
      while (!d->CurrentWord().IsEmpty()) d->findChild<QPushButton*>("ignoreAll")->click();
      contexts.push_back(shown());
      d->findChild<QPushButton*>("cancel")->click();
    });
    w.Choose(cmd::kSpellCheck);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(state, c.unknown);
    EXPECT_EQ(contexts, (std::vector<std::string>{"Boulangrie\nFermé le lundi", "Boulangrie\nFermé le lundi"}));
  }
}

// The user's folder named with letters outside the program's text (a home
// folder in Łódź): the word added is written to the list in that folder, not
// to a folder of question marks made beside it, and known at the next check.
TEST_F(SpellSignWalk, AWordAddedGoesToTheUsersFolderWhateverItsLetters) {
  SignWindow w("spell_sign_Łódź");
  const fs::path data = w.box.dir / "data";
  ASSERT_FALSE(PathFitsCString(data));
  fs::remove_all(PathFromCString(CStringFromPath(w.box.dir)));  // left by an earlier run
  w.Letter(QPoint(120, 160), "Pavrinou");
  ScopedMessageRecorder messages;
  WhenModal<lexiform::CorrectionDialog>([](lexiform::CorrectionDialog* d) {
    d->findChild<QPushButton*>("add")->click();
    d->findChild<QPushButton*>("ok")->click();
  });
  w.Choose(cmd::kSpellCheck);
  EXPECT_EQ(messages.Count(), 0u);
  std::ifstream in(data / lexiform::kUserWordsFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Pavrinou\n");
  EXPECT_FALSE(fs::exists(PathFromCString(CStringFromPath(data)))) << "a folder of question marks";
  std::vector<Seen> seen;
  WalkWithIgnore(&seen);
  w.Choose(cmd::kSpellCheck);
  EXPECT_TRUE(seen.empty());
}

// The word typed in "Remplacer par" and Return pressed, as in any window
// whose field is filled in: the word is replaced, and the next Return, with
// the check through, ends the window with OK.
TEST_F(SpellSignWalk, ReturnInTheReplacementFieldReplacesTheWord) {
  SignWindow w("spell_sign_return");
  w.Letter(QPoint(120, 160), "Patiserie fine");
  std::vector<std::string> words;
  WhenModal<lexiform::CorrectionDialog>([&words](lexiform::CorrectionDialog* d) {
    auto* field = d->findChild<QLineEdit*>("replacement");
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    TypeInto(field, QString::fromUtf8("Pâtisserie"));
    words.push_back(d->CurrentWord().ToUtf8());
    QTest::keyClick(field, Qt::Key_Return);
    words.push_back(d->CurrentWord().ToUtf8());
    if (d->isVisible()) QTest::keyClick(field, Qt::Key_Return);
    if (d->isVisible()) d->reject();
  });
  w.Choose(cmd::kSpellCheck);
  EXPECT_EQ(words, (std::vector<std::string>{"Patiserie", ""}));
  EXPECT_EQ(Text(Texts(w).front()), "Pâtisserie fine");
}

}  // namespace spell_sign_walk_gui_test
