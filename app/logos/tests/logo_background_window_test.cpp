// The background button of the logo window, from the main window: in
// validation, "Arrière-Plan" opens the background sheet on the current logo;
// OK writes the result into that logo and the following ones up to the count
// chosen, saves the group's media file, and the presentation then paints the
// background behind the logo.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <cstring>

#include "app/logos/logo_background_sheet.h"
#include "app/testing/logo_window_fixture.h"
#include "app/testing/window_texts.h"
#include "logos/logo_media.h"
#include "platform/message.h"

namespace pavrino::app::testing {
namespace {

// Drives the logo window with simulated clicks and keys, then compares what the window, the saved
// media file and the painted frame hold. Each test builds a group in a LogoWindowFixture and runs
// its steps in the lambda given to OpenLogoWindow, copying results into locals that outlive the
// window and are checked afterwards. A WhenModal handler has to be armed before the press that
// opens its dialog. Press requires the control to exist and be visible, but its ASSERT leaves only
// Press, so the calling steps go on after a failure.
void Press(CDlgNewLogo& d, int id) {
  auto* b = qobject_cast<QAbstractButton*>(d.Control(id));
  ASSERT_NE(b, nullptr) << id;
  ASSERT_TRUE(b->isVisible()) << id;
  QTest::mouseClick(b, Qt::LeftButton);
  QApplication::processEvents();
}

// The swatch rectangle is in the page's own coordinates, so its centre can be clicked directly.
// The handler is armed first because the click is what brings up the colour dialog.
void PickColour(QWidget* page, const QRect& swatch, QColor colour) {
  WhenModal<QColorDialog>([colour](QColorDialog* c) {
    c->setCurrentColor(colour);
    c->accept();
  });
  QTest::mouseClick(page, Qt::LeftButton, {}, swatch.center());
}

// A failed load is recorded with EXPECT and the media is still returned, so callers assert the
// size of its lists before indexing them.
logos::GroupMedia SavedMedia(const std::filesystem::path& group, int count) {
  logos::GroupMedia media;
  EXPECT_TRUE(logos::LoadGroupMedia(group, count, &media));
  return media;
}

// Sums the differences of the three channels and ignores alpha: 0 for equal colours, 765 at most.
// Blue against yellow gives 255 + 255 + 255 = 765.
int Distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST(LogoBackgroundButton, SheetFromValidationSetsTheLogosSavesThemAndThePresentationPaintsThem) {
  LogoWindowFixture w("logo_background_button");
  const std::filesystem::path group = w.MakeGroup("SPic7.pic", "fonds", 5);
  const QRgb blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);
  // Filled in while the window is open and checked after it closes. An ASSERT inside the lambda
  // leaves only the lambda, so sheetOpened staying false is what stops the test if the sheet never
  // appeared.
  struct Seen {
    bool sheetOpened = false;
    int limitFirst = 0, limitSecond = 0;
    QString typeShown;
    std::vector<logos::Def_BackGround> afterOk, afterCancel;
  } seen;

  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "fonds"));
    Press(d, CDlgNewLogo::IDC_VALIDATION);
    ASSERT_EQ(d.m_zoomLogo, 1);
    WhenModal<CBkgSheet>([&](CBkgSheet* sheet) {
      seen.sheetOpened = true;
      seen.typeShown = sheet->findChild<QComboBox*>("combo3582")->currentText();
      auto* spin = sheet->findChild<QSpinBox*>("spin3605");
      seen.limitFirst = spin->maximum();
      // On a combo box that is not editable, setCurrentText selects only an item with exactly this
      // text and otherwise changes nothing, so the string must match the French item.
      sheet->findChild<QComboBox*>("combo3582")->setCurrentText("Dégradé dessus à dessous");
      CBkgStyle* page = sheet->StylePage();
      PickColour(page, page->m_baseSwatch, QColor(blue));
      PickColour(page, page->m_secondSwatch, QColor(yellow));
      // One step up in the count: the two changed entries in the wanted list below correspond to a
      // count going from 1 to 2.
      QTest::keyClick(spin, Qt::Key_Up);
      QTest::mouseClick(sheet->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    Press(d, CDlgNewLogo::IDC_BACKGROUND);
    seen.afterOk = d.m_backgrounds;

    // From logo 2 the count may reach the group's end; Cancel changes nothing.
    Press(d, CDlgNewLogo::IDC_NEXT_PAGE);
    EXPECT_EQ(d.m_zoomLogo, 2);
    WhenModal<CBkgSheet>([&](CBkgSheet* sheet) {
      seen.limitSecond = sheet->findChild<QSpinBox*>("spin3605")->maximum();
      // The type is changed before cancelling so that Cancel has something to discard.
      sheet->findChild<QComboBox*>("combo3582")->setCurrentText("Solide");
      QTest::mouseClick(sheet->findChild<QPushButton*>("cancel"), Qt::LeftButton);
    });
    Press(d, CDlgNewLogo::IDC_BACKGROUND);
    seen.afterCancel = d.m_backgrounds;
    // This second press leaves validation, so the file read further down is checked after both the
    // OK and the cancelled sheet.
    Press(d, CDlgNewLogo::IDC_VALIDATION);
  });

  ASSERT_TRUE(seen.sheetOpened);
  EXPECT_EQ(seen.typeShown, "Aucun") << "a logo without background opens on Aucun";
  EXPECT_EQ(seen.limitFirst, 5);
  // The limit runs from the current logo to the end of the group: 5 - 1 + 1 = 5 from logo 1, 5 - 2
  // + 1 = 4 from logo 2.
  EXPECT_EQ(seen.limitSecond, 4);

  logos::Def_BackGround expected = logos::Def_BackGround::Default();
  expected.v[0] = 1;
  expected.v[1] = 1002;
  // Colours are stored in RGB order, red in the low byte, so blue is 0xFF0000 here. The qRgb
  // values above keep red in the high colour byte and cannot be reused.
  expected.v[2] = static_cast<int>(RGB(0, 0, 255));
  expected.v[3] = static_cast<int>(RGB(255, 255, 0));
  const logos::Def_BackGround untouched = logos::Def_BackGround::Default();
  const std::vector<logos::Def_BackGround> wanted{expected, expected, untouched, untouched, untouched};
  ASSERT_EQ(seen.afterOk.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(seen.afterOk[i] == wanted[i]) << "logo " << i + 1;
  ASSERT_EQ(seen.afterCancel.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(seen.afterCancel[i] == wanted[i]) << "logo " << i + 1;

  // The media file holds them.
  const logos::GroupMedia media = SavedMedia(group, 5);
  ASSERT_EQ(media.backgrounds.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(media.backgrounds[i] == wanted[i]) << "saved logo " << i + 1;
}

// What the presentation shows of a group whose media file gives logo 1 a
// top-to-bottom gradient from blue to yellow and logo 2 no background.
TEST(LogoBackgroundButton, PresentationPaintsTheBackgroundBehindTheLogo) {
  LogoWindowFixture w("logo_background_presentation");
  const std::filesystem::path group = w.MakeGroup("SPic8.pic", "presentation", 2);
  logos::GroupMedia media;
  // The three lists run in parallel, one entry per logo, so each needs two entries here.
  media.displayTimes = {4000, 4000};
  media.sounds = {CString(), CString()};
  logos::Def_BackGround gradient = logos::Def_BackGround::Default();
  gradient.v[0] = 1;
  gradient.v[1] = 1002;
  gradient.v[2] = static_cast<int>(RGB(0, 0, 255));
  gradient.v[3] = static_cast<int>(RGB(255, 255, 0));
  media.backgrounds = {gradient, logos::Def_BackGround::Default()};
  ASSERT_TRUE(logos::SaveGroupMedia(group, media));
  const QRgb blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);
  struct Corners {
    QRgb top = 0, bottom = 0, left = 0, right = 0;
  };
  Corners first, second, validation;
  auto look = [](CDlgNewLogo& d) {
    const QImage shown = LogoWindowFixture::FramePicture(d);
    // Samples lie four pixels inside the edges: in a frame 100 high, y = 4 and y = 95. Left and
    // right share the row y = 4, so a gradient running downwards must give them the same colour.
    return Corners{shown.pixel(shown.width() / 2, 4), shown.pixel(shown.width() / 2, shown.height() - 5),
                   shown.pixel(4, 4), shown.pixel(shown.width() - 5, 4)};
  };
  w.OpenLogoWindow([&](CDlgNewLogo& d) {
    ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "presentation"));
    Press(d, CDlgNewLogo::IDC_VALIDATION);  // validation shows no background
    validation = look(d);
    Press(d, CDlgNewLogo::IDC_VALIDATION);
    Press(d, CDlgNewLogo::IDC_PRESENTATION);
    ASSERT_EQ(d.m_zoomLogo, 1);
    first = look(d);
    // Calling the handler directly moves on without waiting for the display time to run out.
    d.OnTimer(1);  // the presentation's next logo
    ASSERT_EQ(d.m_zoomLogo, 2);
    second = look(d);
    Press(d, CDlgNewLogo::IDC_PRESENTATION);
  });
  // The tolerance allows for the inset. In a frame 400 high, four pixels are about 1% of the 765
  // between blue and yellow, so a distance near 8.
  EXPECT_LT(Distance(first.top, blue), 30);
  EXPECT_LT(Distance(first.bottom, yellow), 30);
  EXPECT_LT(Distance(first.left, first.right), 6) << "even across";
  for (const Corners& plain : {second, validation}) {
    // White is 510 from blue and 255 from yellow, black the reverse, so either passes above 200
    // while a painted gradient fails.
    EXPECT_GT(Distance(plain.top, blue), 200);
    EXPECT_GT(Distance(plain.bottom, yellow), 200);
  }
}

// What the user reads of the sheet opened by "Arrière-Plan", in French and
// in English: every text whole on both pages, the longest style and effect
// once chosen included, and in English no French left.
TEST(LogoBackgroundButton, TheSheetReadsWholeInFrenchAndInEnglish) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    LogoWindowFixture w((std::string("logo_background_read_") + language).c_str());
    w.MakeGroup("SPic9.pic", "lecture", 3);
    struct Seen {
      bool opened = false;
      std::vector<std::string> cut;
      std::vector<ShownText> texts;
    } seen;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "lecture"));
      Press(d, CDlgNewLogo::IDC_VALIDATION);
      WhenModal<CBkgSheet>([&](CBkgSheet* sheet) {
        seen.opened = true;
        // Both tabs are visited in turn, and events are processed so that the new page is in place
        // before its texts are measured. Page numbers in the messages start at 0.
        for (int page = 0; page < 2; ++page) {
          QTabBar* bar = sheet->Tabs()->tabBar();
          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
          QApplication::processEvents();
          const std::string where = "page " + std::to_string(page) + ": ";
          for (const std::string& f : readable::UnreadableParts(sheet)) seen.cut.push_back(where + f);
          for (const std::string& f : readable::CutComboItems(sheet)) seen.cut.push_back(where + f);
        }
        ReadWindowTexts(sheet, "background sheet", seen.texts);
        // Escape closes the sheet, which lets the press that opened it return.
        QTest::keyClick(sheet, Qt::Key_Escape);
      });
      Press(d, CDlgNewLogo::IDC_BACKGROUND);
      Press(d, CDlgNewLogo::IDC_VALIDATION);
    });
    ASSERT_TRUE(seen.opened);
    std::string cut;
    for (const std::string& f : seen.cut) cut += "\n  " + f;
    EXPECT_TRUE(seen.cut.empty()) << cut;
    // The conversion to std::string makes this compare the text; two char pointers would compare
    // addresses.
    if (std::string(language) == "en")
      for (const ShownText& t : seen.texts) {
        EXPECT_FALSE(ReadsFrench(t.text)) << t.where << ": " << t.text.toStdString();
        EXPECT_NE(t.text, "Nb:") << t.where << ": French abbreviation";
      }
  }
}

// A group whose media file cannot be written (here a folder stands where the
// file goes; a read-only folder or a full disk does the same): OK in the
// sheet tells the user once, in the program's language, naming the file;
// what was there stays, on disk and in the window.
TEST(LogoBackgroundButton, BackgroundsThatCannotBeSavedAreToldAndTheLogosKeepTheirs) {
  struct Case {
    const char* language;
    const char* opening;
    const char* closing;
  };
  const Case cases[] = {
      {"fr", "La présentation du groupe ne peut pas être enregistrée dans « ",
       " » ; le fichier qui s'y trouve est conservé."},
      {"en", "The group's presentation cannot be saved to \"", "\"; the file there is kept."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LogoWindowFixture w((std::string("logo_background_unwritable_") + c.language).c_str());
    const std::filesystem::path group = w.MakeGroup("SPic9.pic", "fonds", 3);
    const std::filesystem::path media = logos::MediaPathFor(group);
    // Whatever stands at the media path is cleared first, because a directory cannot be created
    // over a file. The inner folder keeps the directory from being empty and later shows that it
    // was left alone.
    std::filesystem::remove_all(media);
    std::filesystem::create_directories(media / "kept");
    LanguageForScope language(c.language);
    ScopedMessageRecorder messages;
    bool sheetOpened = false;
    std::size_t toldAtOk = 0;
    std::vector<logos::Def_BackGround> before, after;
    w.OpenLogoWindow([&](CDlgNewLogo& d) {
      ASSERT_TRUE(LogoWindowFixture::OpenGroup(d, "fonds"));
      Press(d, CDlgNewLogo::IDC_VALIDATION);
      before = d.m_backgrounds;
      WhenModal<CBkgSheet>([&](CBkgSheet* sheet) {
        sheetOpened = true;
        // Chosen by index because the item texts change with the language.
        sheet->findChild<QComboBox*>("combo3582")->setCurrentIndex(2);
        QTest::keyClick(sheet->findChild<QSpinBox*>("spin3605"), Qt::Key_Up);
        QTest::mouseClick(sheet->findChild<QPushButton*>("ok"), Qt::LeftButton);
      });
      Press(d, CDlgNewLogo::IDC_BACKGROUND);
      after = d.m_backgrounds;
      // Counted before leaving validation, which adds the second message; read later, the count
      // would be 2 and not 1.
      toldAtOk = messages.Count();
      // Leaving the validation saves again, and is told again.
      Press(d, CDlgNewLogo::IDC_VALIDATION);
    });
    ASSERT_TRUE(sheetOpened);
    ASSERT_EQ(toldAtOk, 1u) << "the failure is told once";
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Messages()[0].text, messages.Messages()[1].text);
    const std::string said = messages.Messages()[0].text.ToUtf8();
    // With a start position of 0, rfind can match only at the beginning, so this tests a prefix.
    EXPECT_EQ(said.rfind(c.opening, 0), 0u) << said;
    EXPECT_NE(said.find(media.string()), std::string::npos) << said;
    // Compares the end of the message. The min keeps the start from going below zero: a 10-byte
    // message against a 30-byte closing starts at 10 - 10 = 0 and fails as a plain mismatch
    // instead of throwing.
    EXPECT_EQ(said.substr(said.size() - std::min(said.size(), std::strlen(c.closing))), c.closing) << said;
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(after[i] == before[i]) << "logo " << i + 1;
    EXPECT_TRUE(std::filesystem::is_directory(media / "kept")) << "what stood there is kept";
  }
}

}  // namespace
}  // namespace pavrino::app::testing
