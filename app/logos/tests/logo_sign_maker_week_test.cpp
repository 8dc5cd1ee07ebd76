// A sign maker's first week with the logo library, from the main window
// (Ctrl+L): the very first start without a picture folder, groups made,
// renamed with accented letters, filled, erased and stepped through, the
// group the commands work on always the one shown chosen; accented keywords
// found whatever the case typed or clicked; a logo put into the drawing and
// taken back with one undo; printing that leaves the drawing as it was; and
// damaged group and database files.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>

#include "app/file/print_commands.h"
#include "app/logos/logo_keyword_dialog.h"
#include "app/logos/logo_keyword_pick.h"
#include "app/logos/logo_question.h"
#include "app/shell/qtext.h"
#include "app/testing/logo_window_fixture.h"
#include "logos/logo_media.h"
#include "platform/message.h"

namespace pavrino::app::testing {
namespace logo_sign_maker_week_test {
namespace {

namespace fs = std::filesystem;

// Opens the logo window with Ctrl+L in the drawing, as the user does.
void OpenWithCtrlL(LogoWindowFixture& w, const std::function<void(CDlgNewLogo&)>& body) {
  bool ran = false;
  WhenModal<CDlgNewLogo>([&ran, body](CDlgNewLogo* d) { LogoWindowFixture::RunWhenReady(d, body, &ran); });
  // The main window is active again when the window before was closed.
  if (!w.frame->isActiveWindow()) {
    w.frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.frame));
  }
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_L, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_TRUE(ran) << "Ctrl+L opened no logo window";
}

// Opens the keyword search with "Recherche" and works it.
void Search(CDlgNewLogo& d, const std::function<void(CDlgKeyWord*)>& steps) {
  bool ran = false;
  WhenModal<CDlgKeyWord>([&](CDlgKeyWord* k) {
    steps(k);
    ran = true;
    if (k->isVisible()) k->reject();
  });
  LogoWindowFixture::Press(d, CDlgNewLogo::IDC_SEARCH);
  EXPECT_TRUE(ran) << "the keyword search did not open";
}

QString Label(CDlgKeyWord* k, int id) { return static_cast<QLabel*>(k->Control(id))->text(); }

void TypeAndEnter(CDlgKeyWord* k, const QString& text) {
  auto* edit = static_cast<QLineEdit*>(k->Control(CDlgKeyWord::kKeyword));
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  // Letters beyond ASCII come as the keyboard's composed text.
  for (QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClick(edit, c.toLatin1());
    } else {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
    }
  }
  QTest::keyClick(edit, Qt::Key_Return);
  ButtonsUp(edit->window());  // the default button is pressed with a short animation
}

}  // namespace

// Keywords with accents, given to a logo inserted with "&Insérer", are found
// by the search whether typed in lower case, capitals or mixed, by the
// category of that name, and by a double click on the word as the keyword
// list shows it (in capitals).
TEST(LogoSignMakerWeek, AccentedKeywordsAreFoundWhateverTheCase) {
  LogoWindowFixture w("logo_week_accents");
  w.MakeGroup("SPic1.pic", "Enseignes", 1);
  SElem* square = LogoWindowFixture::Square(100000, 100000, 30000, RGB(200, 40, 40));
  w.doc->AddElement(square, true);
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    QListWidget* list = d.GroupList();
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    w.doc->DeselectAll(nullptr);
    square->Select(TRUE);
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Enseignes"));
    // Two logos inserted with "&Insérer": the same word written two ways.
    for (const char* words : {"café, Pâtisserie, étoile", "CAFÉ, crème"}) {
      WhenModal<Question>([](Question* q) {
        q->Edit()->setText("1");
        q->accept();
      });
      WhenModal<CDlgKeywordPick>([words](CDlgKeywordPick* k) {
        k->NewWords()->setText(QString::fromUtf8(words));
        k->accept();
      });
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_INSERT);
    }
    ASSERT_EQ(d.m_logoCount, 3);

    struct Case {
      const char* typed;
      const char* found;
    };
    for (const Case& c : {Case{"café", "2"}, Case{"CAFÉ", "2"}, Case{"Café", "2"}, Case{"pâtisserie", "1"},
                          Case{"PÂTISSERIE", "1"}, Case{"CRÈME", "1"}}) {
      Search(d, [&](CDlgKeyWord* k) {
        TypeAndEnter(k, QString::fromUtf8(c.typed));
        const QString line = Label(k, CDlgKeyWord::kCriteria);
        EXPECT_TRUE(line.endsWith(QString("----> ") + c.found)) << c.typed << ": " << line.toStdString();
      });
    }
    // A category is searched as its word: "Étoile" finds the logo of "étoile".
    Search(d, [&](CDlgKeyWord* k) {
      auto* categories = static_cast<QListWidget*>(k->Control(CDlgKeyWord::kCategories));
      const auto items = categories->findItems(QString::fromUtf8("Étoile"), Qt::MatchExactly);
      ASSERT_EQ(items.size(), 1);
      QTest::mouseClick(categories->viewport(), Qt::LeftButton, {}, categories->visualItemRect(items[0]).center());
      QTest::qWait(150);
      const QString line = Label(k, CDlgKeyWord::kCriteria);
      EXPECT_TRUE(line.endsWith("----> 1")) << line.toStdString();
    });
    // Each word once in the list of every keyword, in capitals; a double
    // click on it finds its logos.
    for (const Case& c : {Case{"CAFÉ", "2"}, Case{"PÂTISSERIE", "1"}}) {
      Search(d, [&](CDlgKeyWord* k) {
        QListWidget* words = k->KeywordList();
        const auto items = words->findItems(QString::fromUtf8(c.typed), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << c.typed;
        const QPoint at = words->visualItemRect(items[0]).center();
        QTest::mouseClick(words->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(words->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(150);
        const QString line = Label(k, CDlgKeyWord::kCriteria);
        EXPECT_TRUE(line.endsWith(QString("----> ") + c.found)) << c.typed << ": " << line.toStdString();
      });
    }
  });
}

// A logo put into the drawing with its letter lands at the origin at its own
// size, selected, and goes with one undo; what was drawn before stays.
TEST(LogoSignMakerWeek, AnInsertedLogoGoesWithOneUndo) {
  LogoWindowFixture w("logo_week_undo");
  w.MakeThreeGroups();
  SElem* old = LogoWindowFixture::Square(50000, 50000, 5000, RGB(1, 2, 3));
  w.doc->AddElement(old, true);
  const std::size_t before = w.Live().size();
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    LogoWindowFixture::Key(d, Qt::Key_B);
  });
  ASSERT_EQ(w.Live().size(), before + 1);
  // Logo 2 of the page, at its own size, its lower left corner on the origin.
  SElem* logo = w.Live().back();
  EXPECT_EQ(logo->GetBrushColor(), LogoWindowFixture::LogoColor(2));
  EXPECT_TRUE(logo->IsSelected());
  CRect b;
  logo->GetBounds(&b, 0);
  b.NormalizeRect();
  EXPECT_EQ(b.left, 0);
  EXPECT_EQ(b.top, 0);
  EXPECT_EQ(b.Width(), 22000);
  EXPECT_EQ(b.Height(), 22000);
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  const auto live = w.Live();
  ASSERT_EQ(live.size(), before);
  EXPECT_EQ(live.back(), old);
}

// A label typed over a group's name in the list, with accents, is the
// group's name the next time the window opens and in the caption.
TEST(LogoSignMakerWeek, AGroupRenamedWithAccentsKeepsItsName) {
  LogoWindowFixture w("logo_week_rename");
  w.MakeGroup("SPic1.pic", "", 2);
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    QListWidget* list = d.GroupList();
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::keyClick(list, Qt::Key_F2);
    QApplication::processEvents();
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Atelier ");  // letters A to T choose logos elsewhere in the window
    editor->insert(QString::fromUtf8("Pâtisserie Été"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Atelier Pâtisserie Été"}));
  });
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Atelier Pâtisserie Été"}));
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Atelier Pâtisserie Été"));
    EXPECT_TRUE(d.windowTitle().contains(QString::fromUtf8("Atelier Pâtisserie Été"))) << d.windowTitle().toStdString();
  });
}

// The very first start: no picture folder at all. The window says there is
// no logo, and "Création" makes the folder and its first group.
TEST(LogoSignMakerWeek, FirstStartWithoutAPictureFolder) {
  LogoWindowFixture w("logo_week_first");
  fs::remove_all(w.pic);
  ScopedMessageRecorder messages;
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    EXPECT_EQ(d.GroupList()->count(), 0);
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_CREATE);
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"SPic1.pic"}));
  });
  EXPECT_EQ(messages.Count(), 1u);
  EXPECT_TRUE(fs::exists(w.pic / "SPic1.pic"));
}

// A group file cut short (a copy broken off, a full disk): opening it says
// which file cannot be read and goes back to the list; the file is left as it
// was, "&Ajouter" writes nothing over it, and the other groups still open.
TEST(LogoSignMakerWeek, AGroupFileCutShortIsToldAndLeftAsItWas) {
  LogoWindowFixture w("logo_week_damaged");
  w.MakeThreeGroups();
  const fs::path beta = w.pic / "SPic2.pic";
  fs::resize_file(beta, fs::file_size(beta) * 2 / 3);
  const auto cut = fs::file_size(beta);
  SElem* square = LogoWindowFixture::Square(100000, 100000, 30000, RGB(200, 40, 40));
  w.doc->AddElement(square, true);
  for (const char* language : {"fr", "en"}) {
    LanguageForScope lang(language);
    OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
      ScopedMessageRecorder messages;
      LogoWindowFixture::OpenGroup(d, "beta");
      EXPECT_TRUE(QTest::qWaitFor([&] { return messages.Count() > 0; }, 10000));
      QTest::qWait(50);
      ASSERT_EQ(messages.Count(), 1u) << language;
      QString expected = QText(962003);
      expected.replace("%s", "SPic2.pic");
      EXPECT_EQ(QString::fromStdString(messages.Last().text.ToUtf8()), expected);
      EXPECT_EQ(d.m_viewingGroup, 0);
      EXPECT_TRUE(d.GroupList()->isVisible());
      // "&Ajouter" on the damaged group writes nothing over it.
      square->Select(TRUE);
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_ADD);
      EXPECT_EQ(fs::file_size(beta), cut);
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
      EXPECT_EQ(d.m_logoCount, 3);
    });
  }
  EXPECT_EQ(fs::file_size(beta), cut);
}

// The catalogue of a group renamed with accents, printed to a PDF: its
// name heads the page and every logo has its number.
TEST(LogoSignMakerWeek, TheCatalogueOfAnAccentedGroupCarriesItsName) {
  LogoWindowFixture w("logo_week_catalogue");
  w.MakeGroup("SPic1.pic", "", 6);
  logos::WriteGroupLabel(w.pic, "SPic1.pic", CString::FromUtf8("Pâtisserie Été").str().c_str());
  const fs::path pdf = w.box.dir / "catalogue.pdf";
  const PrintChooser saved = PrintDialogHook();
  PrintDialogHook() = [&](QWidget*, bool, PrintRequest& r) {
    r.setup.pdfFile = pdf.string();
    r.setup.dpi = 100;
    r.setup.paperWidthMm = 210;
    r.setup.paperHeightMm = 297;
    r.setup.marginMm = 0;
    return true;
  };
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    QListWidget* list = d.GroupList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    PressButton(d, CDlgNewLogo::IDC_PRINT);
  });
  PrintDialogHook() = saved;
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  p.waitForFinished(20000);
  const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(' ');
  ASSERT_GE(words.size(), 2);
  EXPECT_EQ(words[0] + " " + words[1], QString::fromUtf8("Pâtisserie Été"));
  for (const char* number : {"1", "2", "3", "4", "5", "6"}) EXPECT_TRUE(words.contains(number)) << number;
}

// A logo database that is no database any more (a file overwritten): the
// messages say what to do, once each time, the logo is still added to its
// group, and "Mise à jour" makes the database anew, in which the logo is
// found.
TEST(LogoSignMakerWeek, ADamagedDatabaseIsToldOnceAndMadeAnewByTheUpdate) {
  LogoWindowFixture w("logo_week_baddb");
  w.MakeGroup("SPic1.pic", "Enseignes", 1);
  { std::ofstream(w.pic / "LogoDBS.db", std::ios::binary) << std::string(5000, 'x'); }
  SElem* square = LogoWindowFixture::Square(100000, 100000, 30000, RGB(200, 40, 40));
  w.doc->AddElement(square, true);
  const QString advice = QText(97343);
  const auto advised = [&](const ScopedMessageRecorder& m) {
    for (const auto& e : m.Messages())
      if (!QString::fromStdString(e.text.ToUtf8()).startsWith(advice + "\n")) return false;
    return true;
  };
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Enseignes"));
    w.doc->DeselectAll(nullptr);
    square->Select(TRUE);
    {
      ScopedMessageRecorder messages;
      WhenModal<Question>([](Question* q) {
        q->Edit()->setText("1");
        q->accept();
      });
      WhenModal<CDlgKeywordPick>([](CDlgKeywordPick* k) {
        k->NewWords()->setText(QString::fromUtf8("café"));
        k->accept();
      });
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_INSERT);
      EXPECT_EQ(d.m_logoCount, 2);
      EXPECT_EQ(messages.Count(), 1u);
      EXPECT_TRUE(advised(messages));
    }
    {
      ScopedMessageRecorder messages;
      Search(d, [&](CDlgKeyWord* k) { TypeAndEnter(k, "caf"); });
      EXPECT_EQ(messages.Count(), 1u);
      EXPECT_TRUE(advised(messages));
    }
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_MENU);
    {
      ScopedMessageRecorder messages;
      LogoWindowFixture::Press(d, CDlgNewLogo::IDC_DB_UPDATE);
      EXPECT_EQ(messages.Count(), 0u);
      Search(d, [&](CDlgKeyWord* k) {
        TypeAndEnter(k, QString::fromUtf8("CAFÉ"));
        const QString line = Label(k, CDlgKeyWord::kCriteria);
        EXPECT_TRUE(line.endsWith("----> 1")) << line.toStdString();
      });
      EXPECT_EQ(messages.Count(), 0u);
    }
  });
}

// The group that "&Ajouter" and "&Effacer" work on is the one the list shows
// selected: a group made with "Création" is the one chosen, a renamed group
// stays chosen where the new name puts it, and after a group is erased none
// is chosen (a second "&Effacer" asks nothing and erases nothing).
TEST(LogoSignMakerWeek, TheGroupTheCommandsWorkOnIsTheOneShownChosen) {
  LogoWindowFixture w("logo_week_chosen");
  w.MakeThreeGroups();
  SElem* square = LogoWindowFixture::Square(100000, 100000, 30000, RGB(200, 40, 40));
  w.doc->AddElement(square, true);
  const auto chosen = [](CDlgNewLogo& d) {
    QListWidget* list = d.GroupList();
    const auto items = list->selectedItems();
    return items.size() == 1 && list->currentItem() == items[0] ? items[0]->text().toStdString() : std::string();
  };
  const auto logos = [&](const char* file) { return CLogo().ReadGroupHeader(w.pic / file); };
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_MENU);
    EXPECT_EQ(chosen(d), "gamma");

    // "Création", then "&Ajouter": the logo goes into the new group.
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_CREATE);
    EXPECT_EQ(chosen(d), "SPic4.pic");
    w.doc->DeselectAll(nullptr);
    square->Select(TRUE);
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_ADD);
    EXPECT_EQ(logos("SPic4.pic"), 1);
    EXPECT_EQ(logos("SPic3.pic"), 3);

    // "beta" renamed "Zèbre": last in the list, still the one chosen.
    QListWidget* list = d.GroupList();
    const QRect beta = list->visualItemRect(list->findItems("beta", Qt::MatchExactly).value(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, beta.center());
    QTest::keyClick(list, Qt::Key_F2);
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QString::fromUtf8("Zèbre"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Alpha", "gamma", "SPic4.pic", "Zèbre"}));
    EXPECT_EQ(chosen(d), "Zèbre");
    EXPECT_EQ(d.m_groupFile, CString("SPic2.pic"));

    // Erased: that group only; then none is chosen and "&Effacer" does nothing.
    ScopedMessageRecorder answers({IDYES, IDYES});
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_DELETE);
    EXPECT_EQ(answers.Count(), 1u);
    EXPECT_FALSE(fs::exists(w.pic / "SPic2.pic"));
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Alpha", "gamma", "SPic4.pic"}));
    EXPECT_EQ(chosen(d), "");
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_DELETE);
    EXPECT_EQ(answers.Count(), 1u);
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Alpha", "gamma", "SPic4.pic"}));
    for (const char* file : {"SPic1.pic", "SPic3.pic", "SPic4.pic"}) EXPECT_TRUE(fs::exists(w.pic / file)) << file;
  });
}

// The page buttons step past the last page into the following group;
// "&Menu" then shows that group chosen in the list, and "&Effacer" erases it
// and not the group first opened.
TEST(LogoSignMakerWeek, AfterSteppingToTheNextGroupTheListShowsItChosen) {
  LogoWindowFixture w("logo_week_step");
  w.MakeThreeGroups();
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Alpha"));
    // Three pages, the press that arms, the press that steps.
    for (int i = 0; i < 4; ++i) LogoWindowFixture::Key(d, Qt::Key_PageDown);
    ASSERT_EQ(d.m_groupFile, CString("SPic2.pic"));
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_MENU);
    QListWidget* list = d.GroupList();
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "beta");
    EXPECT_EQ(list->selectedItems().value(0), list->currentItem());
    ScopedMessageRecorder yes({IDYES});
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_DELETE);
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Alpha", "gamma"}));
    EXPECT_TRUE(fs::exists(w.pic / "SPic1.pic"));
    EXPECT_FALSE(fs::exists(w.pic / "SPic2.pic"));
  });
}

// Printing the logos marked in validation borrows the drawing for a moment:
// afterwards it is as it was, its own element selected, not marked as
// changed (closing it asks nothing), and Ctrl+Z takes back the user's own
// last step.
TEST(LogoSignMakerWeek, PrintingMarkedLogosLeavesTheDrawingAsItWas) {
  LogoWindowFixture w("logo_week_print_state");
  w.MakeThreeGroups();
  SElem* own = LogoWindowFixture::Square(5000, 5000, 10000, RGB(1, 200, 1));
  w.doc->AddElement(own, true);
  own->Select(TRUE);
  w.doc->SetModified(FALSE);  // as just saved
  const fs::path pdf = w.box.dir / "logos.pdf";
  const PrintChooser saved = PrintDialogHook();
  PrintDialogHook() = [&](QWidget*, bool, PrintRequest& r) {
    r.setup.pdfFile = pdf.string();
    r.setup.dpi = 100;
    r.setup.paperWidthMm = 210;
    r.setup.paperHeightMm = 297;
    r.setup.marginMm = 0;
    return true;
  };
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "gamma"));
    PressButton(d, CDlgNewLogo::IDC_VALIDATION);
    PressButton(d, CDlgNewLogo::IDC_PRINT_MARK);
    PressButton(d, CDlgNewLogo::IDC_PRINT);
  });
  PrintDialogHook() = saved;
  EXPECT_TRUE(fs::exists(w.box.dir / "logos-1.pdf"));
  EXPECT_FALSE(w.doc->IsModified());
  ASSERT_EQ(w.Live(), (std::vector<SElem*>{own}));
  EXPECT_TRUE(own->IsSelected());
  w.view->setFocus();
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(w.Live().empty());
}

// A library copied from another computer whose group files are named in
// capitals ("SPIC1.PIC", "SPIC1.MSC"): "Création" makes a group of another
// name, the copied group keeps its label, and its presentation its times.
TEST(LogoSignMakerWeek, CreationDoesNotTakeTheNameOfAGroupNamedInCapitals) {
  LogoWindowFixture w("logo_week_capitals");
  w.MakeGroup("SPIC1.PIC", "Enseignes", 2);
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    ASSERT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Enseignes"}));
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_CREATE);
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Enseignes", "SPic2.pic"}));
  });
  EXPECT_TRUE(fs::exists(w.pic / "SPic2.pic"));
  EXPECT_FALSE(fs::exists(w.pic / "SPic1.pic"));
  EXPECT_EQ(CLogo().ReadGroupHeader(w.pic / "SPIC1.PIC"), 2);
  EXPECT_EQ(logos::ReadGroupLabel(w.pic, "SPIC1.PIC", 0), CString("Enseignes"));
  // Its media file, named in capitals too, gives the presentation its times.
  logos::GroupMedia media;
  media.displayTimes = {7000, 9000};
  media.sounds.assign(2, CString());
  media.backgrounds.assign(2, logos::Def_BackGround::Default());
  ASSERT_TRUE(logos::SaveGroupMedia(w.box.dir / "copy.pic", media));
  fs::rename(w.box.dir / "copy.msc", w.pic / "SPIC1.MSC");
  OpenWithCtrlL(w, [&](CDlgNewLogo& d) {
    EXPECT_EQ(LogoWindowFixture::Labels(d), (std::vector<std::string>{"Enseignes", "SPic2.pic"}));
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "Enseignes"));
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_PRESENTATION);
    EXPECT_EQ(d.ControlText(CDlgNewLogo::IDC_DISPLAY_TIME), "7");
    LogoWindowFixture::Press(d, CDlgNewLogo::IDC_PRESENTATION);
  });
  EXPECT_FALSE(fs::exists(w.pic / "SPIC1.msc"));
  EXPECT_TRUE(fs::exists(w.pic / "SPIC1.MSC"));
}

}  // namespace logo_sign_maker_week_test
}  // namespace pavrino::app::testing
