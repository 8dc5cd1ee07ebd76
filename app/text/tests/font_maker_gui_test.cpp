// The font maker's bar from the main window: shown through the bars dialog,
// its buttons move the drawn letter to the glyph origin and store it as a
// character of a vector font after the font maker's question.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/shell/bars.h"
#include "app/text/font_commands.h"
#include "app/text/font_chooser.h"
#include "app/text/font_modification.h"
#include "app/shell/profile_port.h"
#include "app/text/text_on_path.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/testing/lettering.h"
#include "app/shell/texts.h"
#include "document/fonts.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/superpath.h"
#include "fonts/shipped_fonts.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/paths.h"
#include "platform/tests/readable_window.h"
#include "text/text_line.h"
#include "text/text_records.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"
#include "tools/effects/tool_tex.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

QToolButton* Button(QToolBar* bar, CommandId id) {
  for (QAction* a : bar->actions())
    if (a->data().toUInt() == id) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
  return nullptr;
}

struct FontMakerWindow : ::testing::Test {
  DrawingWindow w{"font_maker"};
  QToolBar* bar = nullptr;

  void SetUp() override {
    bar = w.frame->ToolBar(Bar::kFontMaker);
    ASSERT_NE(bar, nullptr);
    // The bar is shown through the bars dialog of the View menu.
    WhenModal<ToolBarManagement>([](ToolBarManagement* d) {
      const QList<QListWidgetItem*> items =
          d->List()->findItems(QString::fromStdString(AppText(61455)), Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      d->List()->setCurrentItem(items.front());
      d->accept();
    });
    CommandEntry(w.frame, cmd::kToolBarDialog)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(w.frame->IsBarVisible(Bar::kFontMaker));
  }

  EPath* DrawRectangle(int x, int y, int width, int height) {
    auto* p = new EPath(CRect(x, y, x + width, y + height));
    w.doc->DeselectAll(&w.view->View());
    p->Select(TRUE);
    w.doc->AddElement(p, true);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    QApplication::processEvents();
    return p;
  }

  void Click(CommandId id) {
    QToolButton* b = Button(bar, id);
    ASSERT_NE(b, nullptr) << id;
    w.frame->Commands().UpdateAll();
    ASSERT_TRUE(b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
  }
};

}  // namespace

TEST_F(FontMakerWindow, TheBarShowsItsSixButtonsWithPicturesAndTips) {
  const CommandId ids[] = {33325, 33320, 33321, 33323, 33324, 33319};
  QList<QAction*> actions = bar->actions();
  ASSERT_EQ(actions.size(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(actions[i]->data().toUInt(), ids[i]);
    EXPECT_FALSE(actions[i]->icon().isNull()) << ids[i];
    EXPECT_FALSE(actions[i]->toolTip().isEmpty()) << ids[i];
    EXPECT_TRUE(fs::exists(ProgramDataDir() / "icons" / (std::to_string(ids[i]) + ".svg"))) << ids[i];
  }
}

TEST_F(FontMakerWindow, TheLetterMovesToTheOriginAsOneUndoStep) {
  EPath* p = DrawRectangle(1200, -300, 3800, 7300);
  const std::vector<CPoint> before = p->m_points;
  Click(cmd::kLetterToXY);
  CRect b;
  p->GetBounds(&b, FALSE);
  EXPECT_EQ(std::min(b.left, b.right), 0);
  EXPECT_EQ(std::min(b.top, b.bottom), 0);
  w.doc->Undo(&w.view->View());
  ASSERT_FALSE(w.doc->m_elements.empty());
  auto* back = dynamic_cast<EPath*>(w.doc->m_elements.back());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_points, before);
}

TEST_F(FontMakerWindow, TheDrawnLetterIsStoredInANewFontAndReadBackByTheText) {
  ProgramProfile().WriteString("Preference", "LastCar", "A");
  ProgramProfile().WriteString("Preference", "Fonte Creation", "");
  DrawRectangle(2000, 0, 10000, 20000);
  WhenModal<CFontModification>([](CFontModification* d) {
    // The character after the last one stored, and its code.
    EXPECT_EQ(d->CharacterEdit()->text(), "B");
    EXPECT_EQ(d->CodeEdit()->text(), "66");
    d->CharacterEdit()->selectAll();
    QTest::keyClicks(d->CharacterEdit(), "Z");
    EXPECT_EQ(d->CodeEdit()->text(), "90");
    QTest::keyClicks(d->NameEdit(), "Shop");
    QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
  });
  // Moves the letter to X = 0, then asks.
  Click(cmd::kLetterToXAndStore);
  const fs::path font = CDocFonts::VectorFontFolder() / "Shop.Vlm";
  ASSERT_TRUE(fs::exists(font));
  EXPECT_TRUE(fs::exists(CDocFonts::VectorFontFolder() / "Shopind.Vlm"));
  EXPECT_EQ(ProgramProfile().GetString("Preference", "LastCar", ""), "Z");
  EXPECT_EQ(ProgramProfile().GetString("Preference", "Fonte Creation", ""), "Shop");

  ETextLine text;
  CCaractere c;
  c.trueType = 0;
  c.code = 'Z';
  c.fontName = CString::FromUtf8(font.string());
  std::vector<CPoint> points;
  std::vector<int> kinds;
  text.GetGlyphPoints(points, kinds, &c, nullptr, TRUE);
  ASSERT_GE(points.size(), 4u);
  int minX = points[0].x, maxX = minX;
  for (const CPoint& q : points) minX = std::min<int>(minX, q.x), maxX = std::max<int>(maxX, q.x);
  EXPECT_NEAR(minX, 0, 1);  // moved to X = 0 before it was stored
  EXPECT_NEAR(maxX, 1000, 2);
}

// A font named with accents and a space, an accented letter stored in it:
// the font lies in the font folder under that name, the next question
// offers the font and the letter after it, and the font window lists it.
TEST_F(FontMakerWindow, AFontNamedWithAccentsTakesAnAccentedLetterAndIsListed) {
  ProgramProfile().WriteString("Preference", "LastCar", "A");
  ProgramProfile().WriteString("Preference", "Fonte Creation", "");
  const QString name = QString::fromUtf8("Bâton Noël");
  DrawRectangle(2000, 0, 10000, 20000);
  WhenModal<CFontModification>([&](CFontModification* d) {
    // Typed as a French keyboard's own key gives them.
    d->CharacterEdit()->selectAll();
    d->CharacterEdit()->insert(QString::fromUtf8("é"));
    EXPECT_EQ(d->CodeEdit()->text(), "233");
    d->NameEdit()->insert(name);
    QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
  });
  Click(cmd::kLetterToXAndStore);
  const fs::path folder = CDocFonts::VectorFontFolder();
  EXPECT_TRUE(fs::exists(folder / fs::path(u8"Bâton Noël.Vlm")));
  EXPECT_TRUE(fs::exists(folder / fs::path(u8"Bâton Noëlind.Vlm")));
  DrawRectangle(2000, 0, 10000, 20000);
  QString offeredName, offeredCharacter, offeredCode;
  WhenModal<CFontModification>([&](CFontModification* d) {
    offeredName = d->NameEdit()->text();
    offeredCharacter = d->CharacterEdit()->text();
    offeredCode = d->CodeEdit()->text();
    d->reject();
  });
  Click(cmd::kStoreFontCharacter);
  EXPECT_EQ(offeredName, name);
  EXPECT_EQ(offeredCharacter, QString::fromUtf8("ê"));
  EXPECT_EQ(offeredCode, "234");
  QStringList listed;
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    d->VectorButton()->click();
    for (int i = 0; i < d->FaceList()->count(); ++i) listed << d->FaceList()->item(i)->text();
    d->reject();
  });
  CommandEntry(w.frame, cmd::kChooseFont)->trigger();  // Ctrl+F
  QApplication::processEvents();
  EXPECT_TRUE(listed.contains(name + ".Vlm")) << listed.join(", ").toStdString();
}

// The question of the font bar, in French and in English: its caption,
// frames and buttons in the program's language, all of them readable.
TEST_F(FontMakerWindow, TheQuestionSpeaksTheProgramsLanguage) {
  struct Case {
    const char* language;
    QStringList texts;  // caption, frames, buttons
  };
  const Case cases[] = {
      {"fr", {"Modification de la police", QString::fromUtf8("Caractère"), "Nom de la police", "Accepter", "Annuler"}},
      {"en", {"Font modification", "Character", "Font name", "Accept", "Cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    DrawRectangle(0, 0, 1000, 1000);
    QStringList shown;
    std::vector<std::string> unreadable;
    WhenModal<CFontModification>([&](CFontModification* d) {
      shown << d->windowTitle();
      for (QGroupBox* g : d->findChildren<QGroupBox*>()) shown << g->title();
      for (QPushButton* b : d->findChildren<QPushButton*>()) shown << b->text();
      unreadable = readable::UnreadableParts(d);
      d->reject();
    });
    Click(cmd::kStoreFontCharacter);
    EXPECT_EQ(shown, c.texts);
    EXPECT_TRUE(unreadable.empty()) << unreadable.front();
  }
}

TEST_F(FontMakerWindow, CancellingTheQuestionWritesNothing) {
  ProgramProfile().WriteString("Preference", "LastCar", "A");
  DrawRectangle(0, 0, 1000, 1000);
  WhenModal<CFontModification>([](CFontModification* d) {
    d->NameEdit()->setText("Never");
    d->reject();
  });
  Click(cmd::kStoreFontCharacter);
  EXPECT_FALSE(fs::exists(CDocFonts::VectorFontFolder() / "Never.Vlm"));
  EXPECT_EQ(ProgramProfile().GetString("Preference", "LastCar", ""), "A");
}

namespace {

// The files of the font folder whose name is the given one in any case.
std::vector<std::string> FilesNamedAnyCase(const std::string& name) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(CDocFonts::VectorFontFolder()))
    if (CString::FromUtf8(e.path().filename().string()).CompareNoCase(CString::FromUtf8(name)) == 0)
      found.push_back(e.path().filename().string());
  return found;
}

// The points of a letter of a vector font named as a drawing names it.
std::size_t GlyphPointCount(const CString& fontName, char code) {
  vlm::NoDialogScope quiet;
  ETextLine text;
  CCaractere c;
  c.trueType = 0;
  c.code = static_cast<unsigned char>(code);
  c.fontName = fontName;
  std::vector<CPoint> points;
  std::vector<int> kinds;
  text.GetGlyphPoints(points, kinds, &c, nullptr, TRUE);
  return points.size();
}

}  // namespace

// Font files copied from a disk that ignores case keep whatever case they
// had: typing the name in another case adds the letter to that font, and a
// text naming the font in any case reads its letters.
TEST_F(FontMakerWindow, ANameTypedInAnotherCaseAddsToTheFontCopiedInCapitals) {
  ProgramProfile().WriteString("Preference", "LastCar", "A");
  ProgramProfile().WriteString("Preference", "Fonte Creation", "");
  const fs::path folder = CDocFonts::VectorFontFolder();
  DrawRectangle(2000, 0, 10000, 20000);
  WhenModal<CFontModification>([](CFontModification* d) {
    QTest::keyClicks(d->NameEdit(), "Casse");
    QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
  });
  Click(cmd::kStoreFontCharacter);  // stores 'B'
  ASSERT_TRUE(fs::exists(folder / "Casse.Vlm"));
  // As copied from the old system.
  fs::rename(folder / "Casse.Vlm", folder / "CASSE.VLM");
  fs::rename(folder / "Casseind.Vlm", folder / "CASSEIND.VLM");

  DrawRectangle(2000, 0, 10000, 20000);
  WhenModal<CFontModification>([](CFontModification* d) {
    EXPECT_EQ(d->CharacterEdit()->text(), "C");
    d->NameEdit()->clear();
    QTest::keyClicks(d->NameEdit(), "casse");
    QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
  });
  Click(cmd::kStoreFontCharacter);  // stores 'C'
  EXPECT_EQ(FilesNamedAnyCase("Casse.Vlm"), std::vector<std::string>{"CASSE.VLM"});
  EXPECT_EQ(FilesNamedAnyCase("Casseind.Vlm"), std::vector<std::string>{"CASSEIND.VLM"});

  // Both letters in the one font, whatever case the text names it in.
  struct Case {
    const char* name;
    char code;
  };
  for (const Case& c : {Case{"Casse.Vlm", 'B'}, Case{"CASSE.VLM", 'C'}, Case{"casse.vlm", 'B'}, Case{"Casse.Vlm", 'C'}}) {
    SCOPED_TRACE(std::string(c.name) + " " + c.code);
    EXPECT_GE(GlyphPointCount(CString::FromUtf8((folder / c.name).string()), c.code), 4u);
    EXPECT_GE(GlyphPointCount(CString(c.name), c.code), 4u);  // the font folder's
  }
}

// Program text holds Western European letters only: a name with a Polish
// 'Ł' is refused with a message in the program's language, instead of a
// font file whose name has a '?' where the box shows the letter. An 'Œ'
// fits and names its file.
TEST_F(FontMakerWindow, AFontNameWithALetterTheFileCannotHoldIsRefused) {
  struct Case {
    const char* language;
    const char* name;
    bool stored;
  };
  const Case cases[] = {
      {"fr", "Łódź", false}, {"en", "Łódź", false}, {"fr", "Dir?", false}, {"fr", "Œuvre", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    LanguageForScope language(c.language);
    ScopedMessageRecorder messages;
    DrawRectangle(2000, 0, 10000, 20000);
    WhenModal<CFontModification>([&](CFontModification* d) {
      d->NameEdit()->clear();
      d->NameEdit()->insert(QString::fromUtf8(c.name));
      QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
    });
    Click(cmd::kStoreFontCharacter);
    std::vector<std::string> questionMarks;
    for (const auto& e : fs::directory_iterator(CDocFonts::VectorFontFolder()))
      if (e.path().filename().string().find('?') != std::string::npos && std::string(c.name).find('?') == std::string::npos)
        questionMarks.push_back(e.path().filename().string());
    EXPECT_TRUE(questionMarks.empty()) << questionMarks.front();
    if (c.stored) {
      EXPECT_EQ(messages.Count(), 0u);
      EXPECT_TRUE(fs::exists(CDocFonts::VectorFontFolder() / fs::path(std::string(c.name) + ".Vlm")));
    } else {
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), AppText(92427));
      EXPECT_FALSE(fs::exists(CDocFonts::VectorFontFolder() / fs::path(std::string(c.name) + ".Vlm")));
    }
  }
}

// A name with a letter that file names on other systems cannot hold (* " <
// > |) is refused with a message that names those letters, in the
// program's language, rather than a font file that cannot be copied to
// another computer; nothing is written in the font folder.
TEST_F(FontMakerWindow, AFontNameWithALetterOtherSystemsRefuseInFileNamesIsRefused) {
  struct Case {
    const char* language;
    const char* name;
  };
  const Case cases[] = {
      {"fr", "Mon*Logo"}, {"en", "Mon*Logo"}, {"fr", "Dit \"Bis\""}, {"fr", "<Grand>"}, {"en", "A|B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    LanguageForScope language(c.language);
    ScopedMessageRecorder messages;
    std::vector<fs::path> before;
    for (const auto& e : fs::directory_iterator(CDocFonts::VectorFontFolder())) before.push_back(e.path());
    DrawRectangle(2000, 0, 10000, 20000);
    WhenModal<CFontModification>([&](CFontModification* d) {
      d->NameEdit()->clear();
      d->NameEdit()->insert(QString::fromUtf8(c.name));
      QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
    });
    Click(cmd::kStoreFontCharacter);
    ASSERT_EQ(messages.Count(), 1u);
    const std::string said = messages.Last().text.ToUtf8();
    EXPECT_EQ(said, AppText(92420));
    for (const char* letter : {"*", "\"", "<", ">", "|"}) EXPECT_NE(said.find(letter), std::string::npos) << letter;
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(CDocFonts::VectorFontFolder())) after.push_back(e.path());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
  }
}

// A name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, in any case, with or without an extension) names a font
// file that Windows refuses and that a shared Windows disk cannot hold: it
// is refused with the message that names them, in the program's language,
// and nothing is written in the font folder. A longer name that starts
// with one of them is a name like any other.
TEST_F(FontMakerWindow, AFontNameThatWindowsKeepsForADeviceIsRefused) {
  struct Case {
    const char* language;
    const char* name;
    bool stored;
  };
  const Case cases[] = {
      {"fr", "Aux", false},  {"en", "Aux", false},    {"fr", "CON", false},     {"fr", "nul.txt", false},
      {"en", "Prn", false},  {"fr", "com1", false},   {"fr", "LPT9", false},    {"fr", "Con .bis", false},
      {"fr", "Console", true}, {"fr", "Com10", true}, {"en", "Auxerre", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.name);
    LanguageForScope language(c.language);
    ScopedMessageRecorder messages;
    std::vector<fs::path> before;
    for (const auto& e : fs::directory_iterator(CDocFonts::VectorFontFolder())) before.push_back(e.path());
    DrawRectangle(2000, 0, 10000, 20000);
    WhenModal<CFontModification>([&](CFontModification* d) {
      d->NameEdit()->clear();
      d->NameEdit()->insert(QString::fromUtf8(c.name));
      QTest::mouseClick(d->AcceptButton(), Qt::LeftButton);
    });
    Click(cmd::kStoreFontCharacter);
    std::vector<fs::path> after;
    for (const auto& e : fs::directory_iterator(CDocFonts::VectorFontFolder())) after.push_back(e.path());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (c.stored) {
      EXPECT_EQ(messages.Count(), 0u);
      EXPECT_TRUE(fs::exists(CDocFonts::VectorFontFolder() / fs::path(std::string(c.name) + ".Vlm")));
      continue;
    }
    ASSERT_EQ(messages.Count(), 1u);
    const std::string said = messages.Last().text.ToUtf8();
    EXPECT_EQ(said, AppText(92420));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "COM1", "COM9", "LPT1", "LPT9"})
      EXPECT_NE(said.find(device), std::string::npos) << device;
    EXPECT_EQ(after, before);
  }
}

TEST(FontModificationDialog, ShowsTheCodeOfTheTypedCharacterAndAcceptsOnARightClick) {
  App();
  CFontModification d;
  d.m_character = "A";
  d.m_code = "65";
  d.m_fontName = "Mine";
  WhenModal<CFontModification>([](CFontModification* dlg) {
    dlg->CharacterEdit()->setText(QString::fromUtf8("\xC3\xA9"));  // é
    EXPECT_EQ(dlg->CodeEdit()->text(), "233");
    dlg->CharacterEdit()->clear();
    EXPECT_EQ(dlg->CodeEdit()->text(), "0");
    dlg->CharacterEdit()->setText("Q");
    EXPECT_EQ(dlg->NameEdit()->maxLength(), 15);
    EXPECT_EQ(dlg->CharacterEdit()->maxLength(), 1);
    EXPECT_FALSE(dlg->CodeEdit()->isEnabled());
    // A right click on the background, beside the controls, accepts.
    QTest::mouseClick(dlg, Qt::RightButton, {}, QPoint(2, 2));
  });
  ASSERT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(d.m_character, CString("Q"));
  EXPECT_EQ(d.m_fontName, CString("Mine"));
}

TEST(FontModificationDialog, AnnulerKeepsTheCallersValuesAndTypingStopsAtFifteenCharacters) {
  App();
  CFontModification d;
  d.m_character = "K";
  d.m_code = "75";
  d.m_fontName = "Shop";
  WhenModal<CFontModification>([](CFontModification* dlg) {
    EXPECT_EQ(dlg->CharacterEdit()->text(), "K");
    EXPECT_EQ(dlg->CodeEdit()->text(), "75");
    EXPECT_EQ(dlg->NameEdit()->text(), "Shop");
    dlg->CharacterEdit()->setText("Z");
    dlg->NameEdit()->clear();
    QTest::keyClicks(dlg->NameEdit(), "ABCDEFGHIJKLMNOP");  // 16 typed
    EXPECT_EQ(dlg->NameEdit()->text(), "ABCDEFGHIJKLMNO");
    QPushButton* cancel = nullptr;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text() == QString::fromStdString(AppText(92408))) cancel = b;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
  });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  EXPECT_EQ(d.m_character, CString("K"));
  EXPECT_EQ(d.m_code, CString("75"));
  EXPECT_EQ(d.m_fontName, CString("Shop"));
}

TEST(TextSplitWindow, TheTextMenuSplitsTheSelectedTextByWordAsOneUndoStep) {
  DrawingWindow w("text_split");
  const LOGFONTA lf = TextSettings().trueTypeFont;
  auto* t = new ETextLine();
  t->InitText("OPEN LATE", 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.frame->Commands().UpdateAll();
  QAction* byWord = FindMenuAction(w.frame->menuBar(), cmd::kSplitIntoWords);
  ASSERT_NE(byWord, nullptr);
  EXPECT_EQ(byWord->text(), QString::fromStdString(AppText(133346)));
  ASSERT_TRUE(byWord->isEnabled());
  byWord->trigger();
  std::vector<std::string> live;
  for (SElem* e : w.doc->m_elements)
    if (!e->m_erased && e->IsTextLine()) live.push_back(e->GetTextLine()->GetString().str());
  EXPECT_EQ(live, (std::vector<std::string>{"OPEN", "LATE"}));
  EXPECT_TRUE(w.doc->IsModified());
  w.doc->Undo(&w.view->View());
  live.clear();
  for (SElem* e : w.doc->m_elements)
    if (!e->m_erased && e->IsTextLine()) live.push_back(e->GetTextLine()->GetString().str());
  EXPECT_EQ(live, (std::vector<std::string>{"OPEN LATE"}));
}

namespace {

// A vector font of box glyphs whose kerning table holds a few values.
fs::path WriteKernedFont(const fs::path& folder) {
  fs::create_directories(folder);
  const int first = 33, last = 126, count = last - first + 1;
  std::vector<std::int16_t> words = {first, last};
  for (int i = 0; i < count; ++i) words.push_back(9000);
  const std::size_t kerning = words.size();
  words.resize(words.size() + 3364, 0);
  words[kerning + 5] = 120;
  words[kerning + 70] = -80;
  std::vector<std::int32_t> index;
  for (int i = 0; i < count; ++i) {
    index.push_back(static_cast<std::int32_t>(words.size()));
    const std::vector<std::int16_t> glyph = {30000, 4000, 5000, 31000, 12000, 5000, 31000, 12000, 17000,
                                             31000, 4000, 17000, 31000, 4000, 5000};
    words.insert(words.end(), glyph.begin(), glyph.end());
  }
  std::ofstream(folder / "Kern.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 2));
  std::ofstream(folder / "Kernind.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size() * 4));
  return folder / "Kern.vlm";
}

std::vector<char> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST_F(FontMakerWindow, ClearingAFontsKerningAsksFirstAndNoKeepsTheFile) {
  const fs::path font = WriteKernedFont(w.box.dir / "vector");
  const auto original = Bytes(font);
  auto* t = new ETextLine();
  const LOGFONTA none{};
  t->InitText("AV", 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, CString::FromUtf8(font.string()), 0, &none,
              false);
  ASSERT_FALSE(t->IsTrueTypeChar(0));
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  {
    // No, the default answer, leaves the shared font file as it was.
    ScopedMessageRecorder box({IDNO});
    Click(cmd::kResetFontKerning);
    ASSERT_EQ(box.Count(), 1u);
    EXPECT_TRUE(box.Last().text.Find("Kern.vlm") >= 0) << box.Last().text.str();
    EXPECT_EQ(box.Last().type & MB_YESNO, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(box.Last().type & MB_DEFBUTTON2, static_cast<UINT>(MB_DEFBUTTON2));
    EXPECT_EQ(Bytes(font), original);
  }
  {
    // Yes: the kerning table is zeroed, the widths and glyphs kept.
    ScopedMessageRecorder box({IDYES});
    Click(cmd::kResetFontKerning);
    ASSERT_EQ(box.Count(), 1u);
    const auto cleared = Bytes(font);
    ASSERT_EQ(cleared.size(), original.size());
    const std::size_t kerning = 2 * (2 + 94);
    int differing = 0;
    for (std::size_t i = 0; i < cleared.size(); ++i)
      if (cleared[i] != original[i]) {
        ++differing;
        EXPECT_TRUE(i >= kerning && i < kerning + 2 * 3364) << i;
        EXPECT_EQ(cleared[i], 0) << i;
      }
    EXPECT_GT(differing, 0);
  }
  {
    // A TrueType text alone: nothing to ask, nothing written.
    w.doc->DeselectAll(&w.view->View());
    const LOGFONTA lf = TextSettings().trueTypeFont;
    auto* tt = new ETextLine();
    tt->InitText("OK", 0.5, 10000, 10000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
    tt->Select(TRUE);
    w.doc->AddElement(tt, true);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    ScopedMessageRecorder box;
    Click(cmd::kResetFontKerning);
    EXPECT_EQ(box.Count(), 0u);
  }
}

// Clearing a font's kerning lays its selected texts out again: when their
// letters move, the drawing has changed and is to be saved; "No" changes
// nothing.
TEST_F(FontMakerWindow, ClearingTheKerningMarksTheDrawingChangedWhenItsLettersMove) {
  const fs::path font = WriteKernedFont(w.box.dir / "vector");
  auto* t = new ETextLine();
  const LOGFONTA none{};
  // The kerning table spaces A and F (entry 5).
  t->InitText("AF", 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, CString::FromUtf8(font.string()), 0, &none,
              false);
  ASSERT_FALSE(t->IsTrueTypeChar(0));
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  struct Row {
    const char* what;
    int answer;
    bool moves;
  };
  const Row rows[] = {
      {"No", IDNO, false},
      {"Yes", IDYES, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    w.doc->SetModified(FALSE);
    const double before = t->Char(1).transform.m02;
    ScopedMessageRecorder box({r.answer});
    Click(cmd::kResetFontKerning);
    ASSERT_EQ(box.Count(), 1u);
    EXPECT_EQ(t->Char(1).transform.m02 != before, r.moves);
    EXPECT_EQ(w.doc->IsModified() != 0, r.moves);
  }
}

// The letters of a vector text laid along a circle: the angle each turns by.
std::vector<double> LetterTurns(CSuperPath* compound) {
  std::vector<double> turns;
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  for (int i = 0; i < fitted->GetCount(); ++i)
    if (fitted->Char(i).code > ' ')
      turns.push_back(std::atan2(fitted->Char(i).transform.m10, fitted->Char(i).transform.m00));
  return turns;
}

// A vector text laid along a circle, selected, its font's kerning cleared:
// the letters are laid along the circle again from the text the path
// carries, each still turned its own way, and the compound path stays.
TEST_F(FontMakerWindow, ClearingTheKerningOfATextAlongAPathKeepsItOnThePath) {
  const fs::path font = WriteKernedFont(w.box.dir / "vector");
  SView& view = w.view->View();
  auto* t = new ETextLine();
  const LOGFONTA none{};
  t->InitText("AVAVAV", 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, CString::FromUtf8(font.string()), 0, &none,
              false);
  ASSERT_FALSE(t->IsTrueTypeChar(0));
  w.doc->AddElement(t, true);
  auto* circle = new ECircle(60000, 10000, 100000, 50000);
  w.doc->AddElement(circle, true);
  w.doc->DeselectAll(&view);
  t->Select(TRUE);
  circle->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  ASSERT_TRUE(FitTextToPath(view, false, true, nullptr, nullptr));
  CSuperPath* compound = GetSelectedCompoundPath(*w.doc);
  ASSERT_NE(compound, nullptr);
  const std::vector<double> laid = LetterTurns(compound);
  ASSERT_EQ(laid.size(), 6u);
  ASSERT_GT(std::fabs(laid.front() - laid.back()), 0.3) << "the letters turn round the circle";
  ASSERT_EQ(w.doc->FindSelectedTextOwner(), compound);
  const double sourceScale = compound->m_sourceText->GetTextLine()->Char(1).transform.m00;

  ScopedMessageRecorder box({IDYES});
  Click(cmd::kResetFontKerning);
  ASSERT_EQ(box.Count(), 1u);
  int live = 0;
  for (SElem* e : w.doc->m_elements) live += e->m_erased ? 0 : 1;
  EXPECT_EQ(live, 1) << "the compound path alone";
  EXPECT_FALSE(compound->m_erased);
  const std::vector<double> again = LetterTurns(compound);
  ASSERT_EQ(again.size(), laid.size());
  for (std::size_t i = 0; i < laid.size(); ++i) EXPECT_NEAR(again[i], laid[i], 0.35) << i;
  EXPECT_GT(std::fabs(again.front() - again.back()), 0.3) << "still turning round the circle";
  EXPECT_EQ(compound->m_fittedText->GetTextLine()->GetString(), "AVAVAV");
  EXPECT_TRUE(w.doc->IsModified());

  // Ctrl+Z gives back the text along the circle as it was first laid.
  w.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  CSuperPath* back = nullptr;
  for (SElem* e : w.Live())
    if (e->IsSuperPath()) back = static_cast<CSuperPath*>(e);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->m_fittedText, nullptr);
  EXPECT_EQ(LetterTurns(back), laid);
  ASSERT_NE(back->m_sourceText, nullptr);
  EXPECT_EQ(back->m_sourceText->GetTextLine()->Char(1).transform.m00, sourceScale);
}

TEST_F(FontMakerWindow, TheKerningButtonStoresTheTypedPairOnlyWhileItsLettersAreSpaced) {
  // A copy of the standard font is the font of new lettering.
  const fs::path folder = w.box.dir / "kerning";
  fs::create_directories(folder);
  for (const char* f : {"Helve.vlm", "Helveind.vlm"}) fs::copy_file(fonts::ShippedFontFolder() / f, folder / f);
  const fs::path font = folder / "Helve.vlm";
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  lettering.fontKind = 0;
  lettering.fontName = CString::FromUtf8(font.string());
  lettering.height = 1.0;

  // "AV" typed with the text tool.
  QAction* textTool = CommandEntry(w.frame, 33077);
  ASSERT_NE(textTool, nullptr);
  textTool->trigger();
  const QPoint at(80, 250);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(at), QPointF(w.view->mapToGlobal(at)), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.view, &ev);
  }
  QTest::keyClicks(w.view, "AV");
  QApplication::processEvents();
  ETextLine* text = nullptr;
  for (SElem* e : w.Live())
    if (e->GetTextLine()) text = e->GetTextLine();
  ASSERT_NE(text, nullptr);
  ASSERT_GE(text->GetCount(), 2);
  ASSERT_EQ(text->Char(0).code, 'A');
  ASSERT_EQ(text->Char(1).code, 'V');
  ASSERT_FALSE(text->IsTrueTypeChar(0));
  const auto original = Bytes(font);
  // The font's codes, from its first two words.
  auto word = [&](std::size_t at) {
    std::int16_t v;
    std::memcpy(&v, &original[at], 2);
    return static_cast<int>(v);
  };
  ASSERT_GE(word(2), 151);
  const std::size_t count = static_cast<std::size_t>(word(2) - word(0) + 1);
  const std::size_t entry = 4 + 2 * count + 2 * (('A' - 65) * 58 + ('V' - 65));
  ASSERT_GT(original.size(), entry + 1);
  auto pairValue = [&](const std::vector<char>& b) {
    std::int16_t v;
    std::memcpy(&v, &b[entry], 2);
    return static_cast<int>(v);
  };
  auto onlyThePairChanged = [&](const std::vector<char>& b) {
    ASSERT_EQ(b.size(), original.size());
    for (std::size_t i = 0; i < b.size(); ++i)
      if (i != entry && i != entry + 1) { ASSERT_EQ(b[i], original[i]) << i; }
  };

  // With the selection tool the button does nothing, even with the V moved.
  text->Char(1).transform.m02 -= 1000;
  CommandEntry(w.frame, 33089)->trigger();
  CommandEntry(w.frame, cmd::kStoreKerningPair)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Bytes(font), original);
  text->Char(1).transform.m02 += 1000;

  // Under the visual spacing of the text, the pair's entry takes the
  // letters' placement; 1000 units nearer is 1000 x 1.2196 font words more.
  text->Select(TRUE);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Choose(2899);
  ASSERT_EQ(w.view->View().CurrentToolId(), kToolEspacement);
  Click(cmd::kStoreKerningPair);
  const auto asPlaced = Bytes(font);
  onlyThePairChanged(asPlaced);
  text->Char(1).transform.m02 -= 1000;
  Click(cmd::kStoreKerningPair);
  const auto nearer = Bytes(font);
  onlyThePairChanged(nearer);
  EXPECT_NEAR(pairValue(nearer) - pairValue(asPlaced), 1220, 30);
  CommandEntry(w.frame, 33089)->trigger();
  lettering = kept;
}

// Clearing the kerning again, once the table is zero, moves no letter: the
// text is laid out where the first clearing put it, keeps the left edge and
// top it had before, and the drawing is not marked changed.
TEST_F(FontMakerWindow, ClearingTheKerningAgainLeavesTheLettersWhereTheyAre) {
  const fs::path font = WriteKernedFont(w.box.dir / "vector");
  auto* t = new ETextLine();
  const LOGFONTA none{};
  // A and F are kerned; the box glyphs' ink starts right of their origin
  // and stops short of the full letter height.
  t->InitText("AF", 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, CString::FromUtf8(font.string()), 0, &none,
              false);
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  CRect start;
  t->GetBounds(&start, FALSE);
  std::vector<std::pair<double, double>> first;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    w.doc->SetModified(FALSE);
    ScopedMessageRecorder box({IDYES});
    Click(cmd::kResetFontKerning);
    ASSERT_EQ(box.Count(), 1u);
    CRect b;
    t->GetBounds(&b, FALSE);
    EXPECT_EQ(ElemLeft(b), ElemLeft(start));
    EXPECT_EQ(ElemTop(b), ElemTop(start));
    std::vector<std::pair<double, double>> at;
    for (const CCaractere& c : t->Chars()) at.emplace_back(c.transform.m02, c.transform.m12);
    if (round == 0) {
      first = at;
      EXPECT_TRUE(w.doc->IsModified());
    } else {
      EXPECT_EQ(at, first);
      EXPECT_FALSE(w.doc->IsModified());
    }
  }
}

namespace {

// A vector font of box glyphs (codes 33 to 154) whose kerning table spaces
// V and A apart: their entry is -500, a negative kerning.
fs::path WriteSpacedPairFont(const fs::path& folder) {
  fs::create_directories(folder);
  const int first = 33, last = 154, count = last - first + 1;
  std::vector<std::int16_t> words = {first, last};
  for (int i = 0; i < count; ++i) words.push_back(9000);
  const std::size_t kerning = words.size();
  words.resize(words.size() + 3364, 0);
  words[kerning + ('V' - 65) * 58 + ('A' - 65)] = -500;
  std::vector<std::int32_t> index;
  for (int i = 0; i < count; ++i) {
    index.push_back(static_cast<std::int32_t>(words.size()));
    const std::vector<std::int16_t> glyph = {30000, 4000, 5000, 31000, 12000, 5000, 31000, 12000, 17000,
                                             31000, 4000, 17000, 31000, 4000, 5000};
    words.insert(words.end(), glyph.begin(), glyph.end());
  }
  std::ofstream(folder / "Spaced.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 2));
  std::ofstream(folder / "Spacedind.vlm", std::ios::binary)
      .write(reinterpret_cast<const char*>(index.data()), static_cast<std::streamsize>(index.size() * 4));
  return folder / "Spaced.vlm";
}

// Where the letters of a text stand along its baseline.
std::vector<double> OriginsX(const ETextLine& t) {
  std::vector<double> x;
  for (const CCaractere& c : t.Chars()) x.push_back(c.transform.m02);
  return x;
}

}  // namespace

// A V typed inside "AVAWAT" (after the first V, so that a V-A pair of the
// font's negative kerning follows it) and deleted again with Backspace or
// Delete: the letters after it go back where they stood, round after round,
// rather than 700 units further left each time.
TEST_F(FontMakerWindow, ALetterTypedAndDeletedBeforeASpacedPairLeavesTheLettersWhereTheyWere) {
  const fs::path font = WriteSpacedPairFont(w.box.dir / "spaced");
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  lettering.fontKind = 0;
  lettering.fontName = CString::FromUtf8(font.string());
  lettering.height = 1.0;

  QAction* textTool = CommandEntry(w.frame, 33077);
  ASSERT_NE(textTool, nullptr);
  textTool->trigger();
  const QPoint at(40, 250);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent ev(type, QPointF(at), QPointF(w.view->mapToGlobal(at)), Qt::LeftButton,
                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.view, &ev);
  }
  QTest::keyClicks(w.view, "AVAWAT");
  QApplication::processEvents();
  ETextLine* text = nullptr;
  for (SElem* e : w.Live())
    if (e->GetTextLine()) text = e->GetTextLine();
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->GetString(), "AVAWAT");
  ASSERT_FALSE(text->IsTrueTypeChar(0));
  const std::vector<double> typed = OriginsX(*text);
  // The font spaces the V and the A that follows it.
  ASSERT_GT(typed[2] - typed[1], typed[1] - typed[0] + 100);

  struct Row {
    const char* what;
    std::function<void()> erase;
  };
  const Row rows[] = {
      {"Backspace", [&] { QTest::keyClick(w.view, Qt::Key_Backspace); }},
      {"Delete", [&] {
         QTest::keyClick(w.view, Qt::Key_Left);
         QTest::keyClick(w.view, Qt::Key_Delete);
       }},
  };
  for (const Row& r : rows) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << r.what << " round " << round);
      // The caret goes back from the end to index 2, between the V and the A.
      QTest::keyClick(w.view, Qt::Key_End);
      for (int i = 0; i < 4; ++i) QTest::keyClick(w.view, Qt::Key_Left);
      ASSERT_EQ(text->m_caret, 2);
      QTest::keyClicks(w.view, "V");
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "AVVAWAT");
      r.erase();
      QApplication::processEvents();
      ASSERT_EQ(text->GetString(), "AVAWAT");
      const std::vector<double> now = OriginsX(*text);
      ASSERT_EQ(now.size(), typed.size());
      for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], typed[i], 2.0) << i;
    }
  }

  // The V typed again, then cut with the mouse and Ctrl+X, and pasted back
  // with Ctrl+V or typed again: the letters stand as typed each time.
  QTest::keyClick(w.view, Qt::Key_End);
  for (int i = 0; i < 4; ++i) QTest::keyClick(w.view, Qt::Key_Left);
  QTest::keyClicks(w.view, "V");
  QApplication::processEvents();
  ASSERT_EQ(text->GetString(), "AVVAWAT");
  const std::vector<double> withV = OriginsX(*text);
  SToolTex& tool = TextToolObject();
  // The edit keys go to the main window, active again after the bars dialog.
  w.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  w.view->setFocus();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(::testing::Message() << "cut round " << round);
    tool.RebuildCharacterRecords(text);
    const CRect v = tool.CellOf(&w.view->View(), 2);
    const int y = (v.top + v.bottom) / 2;
    const QPoint from(v.left + 1, y), to(v.right - 1, y);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(w.view->mapToGlobal(from)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.view, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w.view->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(w.view->mapToGlobal(to)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.view, &release);
    QApplication::processEvents();
    ASSERT_TRUE(tool.HasTextSelection());
    QTest::keyClick(w.view, Qt::Key_X, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(text->GetString(), "AVAWAT");
    std::vector<double> now = OriginsX(*text);
    ASSERT_EQ(now.size(), typed.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], typed[i], 2.0) << i;
    // Pasted first, then typed on the keyboard.
    if (round == 0)
      QTest::keyClick(w.view, Qt::Key_V, Qt::ControlModifier);
    else
      QTest::keyClicks(w.view, "V");
    QApplication::processEvents();
    ASSERT_EQ(text->GetString(), "AVVAWAT");
    now = OriginsX(*text);
    ASSERT_EQ(now.size(), withV.size());
    for (std::size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], withV[i], 2.0) << i;
  }
  CommandEntry(w.frame, 33089)->trigger();
  lettering = kept;
}

// "AVAWAT" written on a circle, in the spaced vector font and in a TrueType
// font: a V typed after the first V with the text tool and deleted again
// with Backspace or Delete leaves every letter where it stood on the circle,
// round after round, rather than creeping on along it each time.
TEST_F(FontMakerWindow, ALetterTypedAndDeletedOnACircleLeavesTheLettersWhereTheyWere) {
  const fs::path font = WriteSpacedPairFont(w.box.dir / "spaced");
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  auto click = [&](QPoint at) { w.Click(at); };
  auto drag = [&](QPoint from, QPoint to) { w.Drag(from, to); };
  auto origins = [](const ETextLine& t) {
    std::vector<std::pair<double, double>> o;
    for (const CCaractere& c : t.Chars()) o.emplace_back(c.transform.m02, c.transform.m12);
    return o;
  };

  struct Lettering {
    const char* what;
    std::function<void()> choose;
  };
  const Lettering fonts[] = {
      {"vector font",
       [&] {
         lettering.fontKind = 0;
         lettering.fontName = CString::FromUtf8(font.string());
         lettering.height = 0.5;
       }},
      {"TrueType font", [&] { UseDejaVuSansLettering(0.5); }},
  };
  struct Erase {
    const char* what;
    std::function<void()> erase;
  };
  const Erase erasers[] = {
      {"Backspace", [&] { QTest::keyClick(w.view, Qt::Key_Backspace); }},
      {"Delete",
       [&] {
         QTest::keyClick(w.view, Qt::Key_Left);
         QTest::keyClick(w.view, Qt::Key_Delete);
       }},
  };
  for (const Lettering& f : fonts) {
    SCOPED_TRACE(f.what);
    for (SElem* e : w.Live()) e->m_erased = TRUE;
    f.choose();
    CommandEntry(w.frame, 33077)->trigger();
    click(QPoint(40, 120));
    QTest::keyClicks(w.view, "AVAWAT");
    QApplication::processEvents();
    // A circle drawn with the circle tool, then both selected and the text
    // written on the circle, outside and above.
    CommandEntry(w.frame, 33062)->trigger();
    drag(QPoint(600, 420), QPoint(750, 420));
    CommandEntry(w.frame, 33089)->trigger();
    drag(QPoint(3, 3), QPoint(w.view->width() - 3, w.view->height() - 3));
    ETextLine* text = nullptr;
    for (SElem* e : w.Live()) {
      ASSERT_TRUE(e->IsSelected());
      if (e->GetTextLine()) text = e->GetTextLine();
    }
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->GetString(), "AVAWAT");
    WhenModal<DDEcritureEnCercle>([](DDEcritureEnCercle* dlg) {
      dlg->Placement(3271)->click();
      dlg->accept();
    });
    w.frame->Commands().UpdateAll();
    FindMenuAction(w.frame->menuBar(), cmd::kWriteOnCircle)->trigger();
    QApplication::processEvents();
    ASSERT_GT(text->m_circleRadius, 0.0);
    const auto typed = origins(*text);

    // The text tool again, a click on the second letter, then V typed before
    // the A that follows the V.
    CommandEntry(w.frame, 33077)->trigger();
    SToolTex& tool = TextToolObject();
    for (const Erase& r : erasers) {
      for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(::testing::Message() << r.what << " round " << round);
        tool.RebuildCharacterRecords(text);
        const CRect v = tool.CellOf(&w.view->View(), 1);
        click(QPoint(v.right - 1, (v.top + v.bottom) / 2));
        ASSERT_EQ(text->m_caret, 2);
        QTest::keyClicks(w.view, "V");
        QApplication::processEvents();
        ASSERT_EQ(text->GetString(), "AVVAWAT");
        r.erase();
        QApplication::processEvents();
        ASSERT_EQ(text->GetString(), "AVAWAT");
        const auto now = origins(*text);
        ASSERT_EQ(now.size(), typed.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
          EXPECT_NEAR(now[i].first, typed[i].first, 3.0) << i;
          EXPECT_NEAR(now[i].second, typed[i].second, 3.0) << i;
        }
      }
    }
    CommandEntry(w.frame, 33089)->trigger();
  }
  lettering = kept;
}

// "AVAWAT" in the spaced vector font laid along a path drawn with the
// ellipse tool (Texte > Écrire sur un chemin): a V typed after the first V
// with the text tool and deleted again with Backspace or Delete leaves every
// letter where it stood along the path and in the text the path carries,
// round after round, rather than creeping on along it.
TEST_F(FontMakerWindow, ALetterTypedAndDeletedAlongAPathLeavesTheLettersWhereTheyWere) {
  const fs::path font = WriteSpacedPairFont(w.box.dir / "spaced");
  CurrentTextSettings& lettering = TextSettings();
  const CurrentTextSettings kept = lettering;
  lettering.fontKind = 0;
  lettering.fontName = CString::FromUtf8(font.string());
  lettering.height = 0.5;
  auto click = [&](QPoint at) { w.Click(at); };
  auto drag = [&](QPoint from, QPoint to) { w.Drag(from, to); };
  auto origins = [](const ETextLine& t) {
    std::vector<std::pair<double, double>> o;
    for (const CCaractere& c : t.Chars()) o.emplace_back(c.transform.m02, c.transform.m12);
    return o;
  };
  CommandEntry(w.frame, 33077)->trigger();
  click(QPoint(40, 120));
  QTest::keyClicks(w.view, "AVAWAT");
  QApplication::processEvents();
  CommandEntry(w.frame, 33061)->trigger();  // the ellipse tool
  drag(QPoint(450, 300), QPoint(800, 480));
  CommandEntry(w.frame, 33089)->trigger();
  w.Choose(33090);  // Tout sélectionner
  w.Choose(cmd::kWriteOnPath);
  DEcritureEnCercle* panel = TextOnPathPanel(w.frame);
  ASSERT_NE(panel, nullptr);
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), 1u);
  ASSERT_TRUE(w.Live().front()->IsSuperPath());
  auto* compound = static_cast<CSuperPath*>(w.Live().front());
  ETextLine* fitted = compound->m_fittedText->GetTextLine();
  ETextLine* source = compound->m_sourceText->GetTextLine();
  ASSERT_EQ(fitted->GetString(), "AVAWAT");
  const auto laid = origins(*fitted);
  const auto carried = origins(*source);
  w.frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.frame));
  w.view->setFocus();

  CommandEntry(w.frame, 33077)->trigger();
  struct Erase {
    const char* what;
    std::function<void()> erase;
  };
  const Erase erasers[] = {
      {"Backspace", [&] { QTest::keyClick(w.view, Qt::Key_Backspace); }},
      {"Delete",
       [&] {
         QTest::keyClick(w.view, Qt::Key_Left);
         QTest::keyClick(w.view, Qt::Key_Delete);
       }},
  };
  for (const Erase& r : erasers) {
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(::testing::Message() << r.what << " round " << round);
      const CPoint at = w.view->View().DocToDev(static_cast<int>(fitted->Char(2).transform.m02),
                                                static_cast<int>(fitted->Char(2).transform.m12));
      click(QPoint(at.x, at.y));
      ASSERT_EQ(TextToolObject().EditedText(), fitted);
      ASSERT_EQ(fitted->m_caret, 2);
      QTest::keyClicks(w.view, "V");
      QApplication::processEvents();
      ASSERT_EQ(fitted->GetString(), "AVVAWAT");
      ASSERT_EQ(source->GetString(), "AVVAWAT");
      r.erase();
      QApplication::processEvents();
      ASSERT_EQ(fitted->GetString(), "AVAWAT");
      ASSERT_EQ(source->GetString(), "AVAWAT");
      const auto now = origins(*fitted);
      ASSERT_EQ(now.size(), laid.size());
      for (std::size_t i = 0; i < now.size(); ++i) {
        EXPECT_NEAR(now[i].first, laid[i].first, 3.0) << i;
        EXPECT_NEAR(now[i].second, laid[i].second, 3.0) << i;
      }
      const auto inSource = origins(*source);
      ASSERT_EQ(inSource.size(), carried.size());
      for (std::size_t i = 0; i < inSource.size(); ++i) {
        EXPECT_NEAR(inSource[i].first, carried[i].first, 3.0) << i;
        EXPECT_NEAR(inSource[i].second, carried[i].second, 3.0) << i;
      }
    }
  }
  CommandEntry(w.frame, 33089)->trigger();
  lettering = kept;
}

// Clearing the kerning lays the selected text out again at unit size: one
// undo step, named as the other text transformations in both languages,
// brings back the size and turn it had, and the drawing is marked changed.
TEST_F(FontMakerWindow, ClearingTheKerningIsOneUndoStepThatGivesTheTextsBackTheirSizeAndTurn) {
  const fs::path font = WriteKernedFont(w.box.dir / "vector");
  auto* t = new ETextLine();
  const LOGFONTA none{};
  // A and F are kerned; half an inch high, then turned a quarter.
  t->InitText("AF", 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, CString::FromUtf8(font.string()), 0, &none,
              false);
  ASSERT_FALSE(t->IsTrueTypeChar(0));
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.doc->RotateSelection(20000, 40000, 30.0, 0);
  w.doc->SetModified(FALSE);
  auto transforms = [](ETextLine* text) {
    std::vector<double> v;
    for (const CCaractere& c : text->Chars())
      v.insert(v.end(), {c.transform.m00, c.transform.m01, c.transform.m02, c.transform.m10, c.transform.m11,
                         c.transform.m12});
    return v;
  };
  auto live = [&] {
    ETextLine* found = nullptr;
    for (SElem* e : w.Live())
      if (e->GetTextLine()) found = e->GetTextLine();
    return found;
  };
  const std::vector<double> before = transforms(t);
  const int steps = w.doc->m_undoStep;
  {
    ScopedMessageRecorder box({IDYES});
    Click(cmd::kResetFontKerning);
    ASSERT_EQ(box.Count(), 1u);
  }
  ETextLine* laid = live();
  ASSERT_NE(laid, nullptr);
  ASSERT_NE(transforms(laid), before) << "laid out again at unit size";
  EXPECT_TRUE(w.doc->IsModified());
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  struct Label {
    const char* language;
  };
  for (const Label& l : {Label{"fr"}, Label{"en"}}) {
    SCOPED_TRACE(l.language);
    LanguageForScope language(l.language);
    EXPECT_EQ(w.doc->GetUndoMenuText(), LoadStringId(2702));
  }
  EXPECT_EQ(LoadStringId(2702), "&Annule   Transformation sur le texte\tCtrl+Z");

  // Ctrl+Z in the window.
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  ETextLine* back = live();
  ASSERT_NE(back, nullptr);
  const std::vector<double> again = transforms(back);
  ASSERT_EQ(again.size(), before.size());
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_NEAR(again[i], before[i], 1e-6) << i;
  EXPECT_EQ(w.doc->m_undoStep, steps);
}
