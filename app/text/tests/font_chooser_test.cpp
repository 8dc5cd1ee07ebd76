// The font chooser on the installed fonts and on a folder of vector fonts,
// and the font command of the main window's Text menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/shell/app_settings.h"
#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/text/font_chooser.h"
#include "app/text/font_commands.h"
#include "app/text/font_missing.h"
#include "app/shell/main_frame.h"
#include "app/shell/sdoc_document.h"
#include "app/shell/shell_dialogs.h"
#include "app/shell/texts.h"
#include "app/shell/units.h"
#include "view/view.h"
#include "view/view_widget.h"
#include "color/pen_defaults.h"
#include "document/doc.h"
#include "document/fonts.h"
#include "fonts/font_maker.h"
#include "fonts/installed_fonts.h"
#include "app/testing/command_entry.h"
#include "app/testing/gui_support.h"
#include "platform/gfx/qt_surface.h"
#include "platform/file.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "text/vlm_font.h"
#include "tools/tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& file, const std::string& content = "x") {
  std::ofstream(file, std::ios::binary) << content;
}

// A vector font of the codes 'A' and 'B', each a filled square, and its
// index file.
void WriteVectorFont(const fs::path& font, const fs::path& index) {
  std::vector<std::int16_t> words = {65, 66, 1200, 1200};
  words.resize(words.size() + 58 * 58, 0);
  std::vector<std::int32_t> offsets;
  for (int i = 0; i < 2; ++i) {
    offsets.push_back(static_cast<std::int32_t>(words.size()));
    words.insert(words.end(), {30000, 0, 0, 31000, 1000, 0, 31000, 1000, 14000, 31000, 0, 14000, 31000, 0, 0});
  }
  std::ofstream(font, std::ios::binary).write(reinterpret_cast<const char*>(words.data()), 2 * words.size());
  std::ofstream(index, std::ios::binary).write(reinterpret_cast<const char*>(offsets.data()), 4 * offsets.size());
}

// A folder of vector fonts: two fonts with index files (one named in the
// font list, one not, in other letter cases) and one without its index.
fs::path VectorFolder(const fs::path& dir) {
  const fs::path vlm = dir / "vlm";
  fs::create_directories(vlm);
  WriteVectorFont(vlm / "Alpha.vlm", vlm / "Alphaind.vlm");
  WriteVectorFont(vlm / "Beta.VLM", vlm / "BETAIND.VLM");
  Touch(vlm / "Lost.vlm");
  Touch(vlm / "WinFile.NAM", "[FILE]\nAlpha.vlm=" + std::string(70, 'A') + "\n");
  return vlm;
}

QStringList Items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// How many pixels of an image are dark.
int DarkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 96;
  return n;
}

LOGFONTA Face(const char* face) {
  LOGFONTA lf{};
  std::strncpy(lf.lfFaceName, face, 31);
  return lf;
}

struct FontsListed : ::testing::Test {
  void SetUp() override {
    box = std::make_unique<Sandbox>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fonts::AppFonts().EnumInstalledFonts(0);
    Prefs().precision = 3;
  }
  std::unique_ptr<Sandbox> box;
};

}  // namespace

TEST_F(FontsListed, OpensOnTheCallersFaceAndStyleAndReturnsTheChoice) {
  CDlgPolice dlg;
  dlg.m_lf = Face("dejavu serif");
  dlg.SetInitialFont(1.0, 1, "Pavrino", "DejaVu Serif Bold", "/nowhere", kUnitMm);
  int inked = 0;
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    EXPECT_EQ(d->FaceList()->currentItem()->text(), "DejaVu Serif");
    EXPECT_EQ(d->StyleList()->currentItem()->text(), "Bold");
    EXPECT_EQ(d->SizeEdit()->text(), "25,4");
    EXPECT_TRUE(d->TrueTypeButton()->isChecked());
    // The faces are sorted and none of them is listed twice.
    const QStringList faces = Items(d->FaceList());
    QStringList sorted = faces;
    sorted.sort();
    EXPECT_EQ(faces, sorted);
    QStringList unique = faces;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    const QList<QListWidgetItem*> italic = d->StyleList()->findItems("Italic", Qt::MatchExactly);
    ASSERT_EQ(italic.size(), 1);
    d->StyleList()->setCurrentItem(italic.front());
    // The sample is inked in its box.
    auto* sample = d->findChild<QWidget*>("sample");
    ASSERT_NE(sample, nullptr);
    inked = DarkPixels(sample->grab().toImage());
    d->SizeEdit()->setText("12.7");
    d->accept();
  });
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  EXPECT_GT(inked, 50);
  double size = 0;
  int trueType = 0;
  CString name;
  LOGFONTA lf{};
  dlg.GetChosenFont(size, trueType, name, lf);
  EXPECT_DOUBLE_EQ(size, 0.5);
  EXPECT_EQ(trueType, 1);
  EXPECT_EQ(name, "DejaVu Serif Italic");
  EXPECT_STREQ(lf.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfWeight, 400);
}

TEST_F(FontsListed, AFaceNotInstalledOpensOnTheFirstFace) {
  CDlgPolice dlg;
  dlg.m_lf = Face("No Such Face");
  dlg.SetInitialFont(0.5, 1, "Pavrino", "No Such Face", "/nowhere", kUnitInch);
  QString first;
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    EXPECT_EQ(d->FaceList()->currentRow(), 0);
    first = d->FaceList()->item(0)->text();
    d->accept();
  });
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  double size = 0;
  int trueType = 0;
  CString name;
  LOGFONTA lf{};
  dlg.GetChosenFont(size, trueType, name, lf);
  // The size went through the box unchanged.
  EXPECT_DOUBLE_EQ(size, 0.5);
  EXPECT_EQ(QString(lf.lfFaceName), first);
  EXPECT_FALSE(first.isEmpty());
}

TEST_F(FontsListed, ListsTheVectorFontsWithTheirIndexUnderTheirListNames) {
  const fs::path vlm = VectorFolder(box->dir);
  const CString folder = CString::FromUtf8(vlm.string());
  CDlgPolice dlg;
  dlg.SetInitialFont(1.0, 0, "ABBA", folder + "/beta.vlm", vlm, kUnitInch);
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    EXPECT_TRUE(d->VectorButton()->isChecked());
    EXPECT_FALSE(d->StyleList()->isVisible());
    // Index files and the font without an index are not listed; a name
    // from the font list is cut to 59 characters.
    EXPECT_EQ(Items(d->FaceList()), QStringList({QString(59, 'A'), "Beta.VLM"}));
    EXPECT_EQ(d->FaceList()->currentItem()->text(), "Beta.VLM");
    // The glyphs of the font are inked in the preview box by the fast
    // glyph preview (the rendered one needs the index in the font's case).
    auto* sample = d->findChild<QWidget*>("sample");
    ASSERT_NE(sample, nullptr);
    ImprovedDisplay() = 0;
    EXPECT_GT(DarkPixels(sample->grab().toImage()), 200);
    ImprovedDisplay() = 1;
    // To TrueType and back: the first name.
    d->TrueTypeButton()->click();
    EXPECT_TRUE(d->StyleList()->isVisible());
    EXPECT_EQ(d->m_mode, 0);
    d->VectorButton()->click();
    EXPECT_EQ(d->m_mode, 1);
    EXPECT_EQ(d->FaceList()->currentRow(), 0);
    d->FaceList()->setCurrentRow(1);
    d->accept();
  });
  ASSERT_EQ(dlg.exec(), QDialog::Accepted);
  double size = 0;
  int trueType = 1;
  CString name;
  LOGFONTA lf{};
  dlg.GetChosenFont(size, trueType, name, lf);
  EXPECT_EQ(trueType, 0);
  EXPECT_EQ(name, folder + "/Beta.VLM");
}

TEST_F(FontsListed, TheVectorFontIsRenderedByATextElementFittedAndCentredInTheBox) {
  // The program's standard font, as made with it.
  const fs::path vlm = box->dir / "standard";
  fs::create_directories(vlm);
  for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
    fs::copy_file(fonts::TemplateFolders().front() / f, vlm / f);
  const CString folder = CString::FromUtf8(vlm.string());
  ASSERT_EQ(ImprovedDisplay(), 1);
  struct Case {
    const char* sample;
    double aspectLow, aspectHigh;  // width over height of the rendered picture
  } cases[] = {{"Abc", 1.5, 6.0}, {"I", 0.05, 0.6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    CDlgPolice dlg;
    dlg.SetInitialFont(1.0, 0, c.sample, folder + "/Helve.vlm", vlm, kUnitInch);
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      // The list names the font by its list name.
      EXPECT_EQ(Items(d->FaceList()), QStringList({"Helve"}));
      auto* sample = d->findChild<QWidget*>("sample");
      ASSERT_NE(sample, nullptr);
      const QImage picture = sample->grab().toImage();
      const CRect dest = d->RenderedDestination();
      ASSERT_GT(dest.Width(), 0);
      // Centred, and 1 / 1.15 of the box in its limiting direction.
      EXPECT_NEAR(dest.left + dest.right, sample->width(), 2);
      EXPECT_NEAR(dest.top + dest.bottom, sample->height(), 2);
      EXPECT_TRUE(std::abs(dest.Width() - sample->width() / 1.15) < 2 ||
                  std::abs(dest.Height() - sample->height() / 1.15) < 2);
      const double aspect = static_cast<double>(dest.Width()) / dest.Height();
      EXPECT_GT(aspect, c.aspectLow);
      EXPECT_LT(aspect, c.aspectHigh);
      // Inked inside the picture only.
      QImage inside = picture.copy(dest.left, dest.top, dest.Width(), dest.Height());
      EXPECT_GT(DarkPixels(inside), 100);
      EXPECT_EQ(DarkPixels(picture), DarkPixels(inside));
      // A character typed to the dialog is the big character.
      d->setFocus();
      QTest::keyClick(d, 'Q');
      EXPECT_EQ(d->m_bigChar, CString("Q"));
      d->reject();
    });
    dlg.exec();
  }
}

TEST_F(FontsListed, TheCharacterGridMeasuresItsCharactersForTheTrueTypePreview) {
  CDlgPolice dlg;
  dlg.SetInitialFont(1.0, 1, "i", "DejaVu Sans", "/nowhere", kUnitInch);
  dlg.m_lf = Face("DejaVu Sans");
  dlg.m_lf.lfHeight = 20;
  QImage image(400, 600, QImage::Format_RGB32);
  std::unique_ptr<CDC> dc = CreateImageDC(&image);
  const CRect box(0, 0, 400, 600);
  double h = 0, w = 0;
  const double single = dlg.FitTrueTypeHeight(dc.get(), box, h, w);
  const double singleHeight = h;
  const int width = dlg.width();
  dlg.OnGridCapitals();
  EXPECT_EQ(dlg.m_gridMode, 1);
  EXPECT_EQ(dlg.width(), width + 200);
  const double capitals = dlg.FitTrueTypeHeight(dc.get(), box, h, w);
  // The capitals' grid counts three rows of letters: a third of the scale
  // (the starting font is one unit wide, so the height decides).
  EXPECT_NEAR(capitals, single / 3, 1e-9);
  EXPECT_NEAR(h, singleHeight / 3, 1e-6);
  dlg.OnGridNumbers();
  EXPECT_EQ(dlg.width(), width + 200);  // the grid layout grows once
  // Ten digits on one row, their height not tripled.
  EXPECT_NEAR(dlg.FitTrueTypeHeight(dc.get(), box, h, w), single, 1e-9);
  EXPECT_EQ(dlg.m_gridRows, 1);
}

TEST_F(FontsListed, WithoutVectorFontsTheTrueTypeListStaysAndTheUserIsTold) {
  ScopedMessageRecorder messages;
  CDlgPolice dlg;
  dlg.SetInitialFont(1.0, 0, "Pavrino", "Helve.vlm", box->dir / "empty", kUnitInch);
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    EXPECT_EQ(d->m_mode, 0);
    EXPECT_TRUE(d->TrueTypeButton()->isChecked());
    EXPECT_GT(d->FaceList()->count(), 0);
    d->reject();
  });
  EXPECT_EQ(dlg.exec(), QDialog::Rejected);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(kStrNoVectorFontFolder));
}

// ---------------------------------------------------------------- main window

struct FontWindow : ::testing::Test {
  void SetUp() override {
    box = std::make_unique<Sandbox>(boxPrefix +
                                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    app = std::make_unique<COstravineApp>();
    ASSERT_TRUE(app->InitInstance(Quiet()));
    // The chooser is walked with new lettering in a TrueType face, as on a
    // computer whose font folder lost the standard vector font the start
    // puts there.
    for (const char* f : {"Helve.vlm", "Helveind.vlm"}) fs::remove(Folders().vlm / f);
    InitTextFontSettings();
    WhenModal<CNouvelleJob>([](CNouvelleJob* d) { d->accept(); });
    app->OnNewDrawing();
    child = app->MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    doc = &static_cast<SDocDocument&>(child->Document()).Doc();
    QApplication::processEvents();
    Prefs().precision = 3;
    ProgramProfile().WriteInt("Preference", "UnitFont", kUnitInch);
    CurrentBrush.lbStyle = BS_SOLID;
  }
  void TearDown() override {
    if (child) child->Document().SetModified(false);
    if (app && app->MainFrame()) app->MainFrame()->close();
    app.reset();
    box.reset();
  }
  std::vector<ETextLine*> Texts() const {
    std::vector<ETextLine*> out;
    for (SElem* e : doc->m_elements)
      if (!e->m_erased && e->IsTextLine()) out.push_back(e->GetTextLine());
    return out;
  }
  ETextLine* AddText(const char* s) {
    auto* t = new ETextLine();
    const LOGFONTA lf = TextSettings().trueTypeFont;
    t->InitText(s, 0.5, 10000, 40000, ScreenMeasureDC(), nullptr, TextSettings().fontName, 1, &lf, false);
    t->Select(TRUE);
    doc->AddElement(t, true);
    return t;
  }
  QAction* Action() { return CommandEntry(app->MainFrame(), cmd::kChooseFont); }
  std::string boxPrefix = "font_window_";  // the sandbox's folder name, before the test's
  std::unique_ptr<Sandbox> box;
  std::unique_ptr<COstravineApp> app;
  CChildFrame* child = nullptr;
  SDoc* doc = nullptr;
};

TEST_F(FontWindow, StartUpListsTheInstalledFontsAndTheTextMenuOffersTheChooser) {
  EXPECT_GT(fonts::AppFonts().Count(), 0);
  // New text starts in an installed TrueType font (no vector font here).
  EXPECT_EQ(TextSettings().fontKind, 1);
  ENUMLOGFONTEXA found{};
  EXPECT_EQ(fonts::AppFonts().FindInstalledStyle(TextSettings().fontName, &found), 1);
  QMenu* menu = nullptr;
  for (QAction* a : app->MainFrame()->menuBar()->actions())
    if (a->text() == QString::fromStdString(AppText(91004))) menu = a->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->actions().contains(Action()));
  EXPECT_EQ(Action()->text().section('\t', 0, 0), QString::fromStdString(AppText(133008)).section('\t', 0, 0));
  EXPECT_EQ(Action()->shortcut(), QKeySequence("Ctrl+F"));
  EXPECT_FALSE(Action()->toolTip().isEmpty());
}

TEST_F(FontWindow, TheChooserSetsTheSelectedTextsFontAsOneUndoStep) {
  ETextLine* text = AddText("SIGN");
  const CString before = text->GetFontFileName(0);
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    EXPECT_EQ(d->TextEdit()->toPlainText(), "SIGN");
    const QList<QListWidgetItem*> serif = d->FaceList()->findItems("DejaVu Serif", Qt::MatchExactly);
    ASSERT_EQ(serif.size(), 1);
    d->FaceList()->setCurrentItem(serif.front());
    d->StyleList()->setCurrentItem(d->StyleList()->findItems("Bold", Qt::MatchExactly).front());
    d->TextEdit()->setPlainText("SIGNS");
    d->accept();
  });
  Action()->trigger();
  ASSERT_EQ(Texts().size(), 1u);
  text = Texts().front();
  EXPECT_EQ(text->GetFontFileName(0), "DejaVu Serif Bold");
  EXPECT_EQ(text->GetString(), "SIGNS");
  EXPECT_EQ(TextSettings().fontName, "DejaVu Serif Bold");
  EXPECT_EQ(TextSettings().trueTypeFont.lfWeight, 700);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->m_undoLabels.back(), 2701u) << "the font change's own label";
  doc->Undo(&child->DrawingView()->View());
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts().front()->GetFontFileName(0), before);
}

// What the chooser opens on: a selected text's size, its letters as the
// sample and its font, except a text of one letter, which shows the sample
// word and the font of new text; with the text tool and nothing typed, a
// size of 1.
TEST_F(FontWindow, TheChooserOpensOnTheTextsSizeAndSampleAndOnOneWithNothingTyped) {
  struct Case {
    const char* letters;
    const char* sample;
    bool textsFont;  // the text's font name is handed to the chooser
  };
  const Case cases[] = {{"AB", "AB", true}, {"A", "Pavrino", false}};
  const CString textFont = TextSettings().fontName;
  for (const Case& c : cases) {
    for (SElem* e : doc->m_elements) e->m_erased = 1;
    AddText(c.letters);
    TextSettings().fontName = "DejaVu Sans Mono";  // the font of new text from now on
    double size = 0;
    CString sample, font;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      size = d->m_size;
      sample = d->m_sample;
      font = d->m_fontName;
      d->reject();
    });
    Action()->trigger();
    EXPECT_NEAR(size, 0.5, 0.01) << c.letters;
    EXPECT_EQ(sample, c.sample) << c.letters;
    // The face list follows the text's font record in either case.
    if (c.textsFont) { EXPECT_EQ(font, textFont) << c.letters; }
    TextSettings().fontName = textFont;
  }
  // The text tool, nothing typed: the chooser offers 1 inch.
  for (SElem* e : doc->m_elements) {
    e->m_erased = 1;
    e->m_editing = 0;
  }
  SView& view = child->DrawingView()->View();
  SetCurrentTool(&view, nullptr, kToolTex, TRUE);
  double size = 0;
  WhenModal<CDlgPolice>([&](CDlgPolice* d) {
    size = d->m_size;
    d->reject();
  });
  Action()->trigger();
  EXPECT_NEAR(size, 1.0, 1e-9);
  EXPECT_EQ(view.CurrentToolId(), kToolSel) << "the chooser ends with the selection tool";
}

TEST_F(FontWindow, CancelKeepsTheTextAndTheCurrentFont) {
  ETextLine* text = AddText("SHOP");
  const CString font = text->GetFontFileName(0);
  const CString current = TextSettings().fontName;
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    d->FaceList()->setCurrentRow(d->FaceList()->count() - 1);
    d->TextEdit()->setPlainText("OTHER");
    d->reject();
  });
  Action()->trigger();
  EXPECT_EQ(text->GetFontFileName(0), font);
  EXPECT_EQ(text->GetString(), "SHOP");
  EXPECT_EQ(TextSettings().fontName, current);
}

TEST_F(FontWindow, WithoutASelectionTheChooserMakesANewText) {
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    const QList<QListWidgetItem*> mono = d->FaceList()->findItems("DejaVu Sans Mono", Qt::MatchExactly);
    ASSERT_EQ(mono.size(), 1);
    d->FaceList()->setCurrentItem(mono.front());
    d->SizeEdit()->setText("2");
    d->TextEdit()->setPlainText("OPEN\nLATE");
    d->accept();
  });
  Action()->trigger();
  ASSERT_EQ(Texts().size(), 1u);
  ETextLine* text = Texts().front();
  EXPECT_EQ(text->GetString(), "OPEN\rLATE");
  EXPECT_EQ(CString(text->m_lf.lfFaceName), "DejaVu Sans Mono");
  EXPECT_EQ(text->GetLineCount(), 2);
  CRect b;
  text->GetBounds(&b, FALSE);
  // Two lines of a 2-inch font stand more than 2 inches high, from the
  // document origin down: none of it above the page.
  EXPECT_GT(std::abs(b.bottom - b.top), 20000);
  EXPECT_LE(std::max(b.top, b.bottom), doc->m_pageHeight + 100);
}

TEST_F(FontWindow, ATextSavedWithAMissingFontIsReplacedOncePerName) {
  ETextLine* kept = AddText("KEPT");
  ETextLine* lost = AddText("LOST");
  ETextLine* again = AddText("GONE");
  for (ETextLine* t : {lost, again}) {
    std::strcpy(t->m_lf.lfFaceName, "No Such Face");
    for (int i = 0; i < t->GetCount(); ++i) {
      std::strcpy(t->Char(i).lf.lfFaceName, "No Such Face");
      t->Char(i).fontName = "No Such Face";
    }
  }
  const CString keptFont = kept->GetFontFileName(0);
  const std::vector<std::uint8_t> bytes = doc->StoreToBytes();
  ScopedMessageRecorder messages;
  SDoc reread;
  reread.LoadFromBytes(bytes);
  std::vector<ETextLine*> texts;
  for (SElem* e : reread.m_elements)
    if (!e->m_erased && e->IsTextLine()) texts.push_back(e->GetTextLine());
  ASSERT_EQ(texts.size(), 3u);
  // The installed font is found again; the missing one is told once and
  // both texts that name it get the same installed replacement.
  EXPECT_EQ(texts[0]->GetFontFileName(0), keptFont);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("No Such Face"), -1);
  ENUMLOGFONTEXA found{};
  EXPECT_EQ(fonts::AppFonts().FindInstalledStyle(texts[1]->GetFontFileName(0), &found), 1);
  EXPECT_EQ(texts[1]->GetFontFileName(0), texts[2]->GetFontFileName(0));
}

// The font disc and another font folder, reached from the chooser of the
// Text menu. The questions for folders and files are answered by the test.
struct FontFolders : FontWindow {
  void SetUp() override {
    FontWindow::SetUp();
    saved = FontPrompts();
    disc = box->dir / "disc";
    VectorFolder(disc);  // disc/vlm: Alpha (listed as 59 A), Beta
    FontPrompts().discFolder = [this](QWidget*) -> std::optional<fs::path> { return disc; };
    installed = AppFontFolder();
    fs::create_directories(installed);
  }
  void TearDown() override {
    FontPrompts() = saved;
    FontWindow::TearDown();
    CDocFonts::SetVectorFontFolder({});
  }
  FontFilePrompts saved;
  fs::path disc, installed;
};

TEST_F(FontFolders, AFontChosenOnTheDiscIsInstalledAtOkWithItsIndexAndListName) {
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    d->CatalogueButton()->click();
    EXPECT_EQ(d->m_mode, 1);
    EXPECT_EQ(Items(d->FaceList()), QStringList({QString(59, 'A'), "Beta.VLM"}));
    d->FaceList()->setCurrentRow(0);
    d->TextEdit()->setPlainText("AB");
    d->accept();
  });
  Action()->trigger();
  // The font folder is the program's own again, with the font in it.
  EXPECT_EQ(AppFontFolder(), installed);
  EXPECT_TRUE(fs::exists(installed / "Alpha.vlm"));
  EXPECT_TRUE(fs::exists(installed / "Alphaind.vlm"));
  EXPECT_EQ(GetPrivateProfileString("FILE", "Alpha.vlm", "", installed / "WinFile.NAM"), CString(std::string(70, 'A')));
  EXPECT_EQ(TextSettings().fontName, CString::FromUtf8((installed / "Alpha.vlm").string()));
}

TEST_F(FontFolders, AFontAlreadyInstalledIsUsedFromTheDiscAndNothingIsOverwritten) {
  Touch(installed / "Alpha.vlm", "mine");
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    d->CatalogueButton()->click();
    d->FaceList()->setCurrentRow(0);
    d->TextEdit()->setPlainText("AB");
    d->accept();
  });
  Action()->trigger();
  std::ifstream in(installed / "Alpha.vlm");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "mine");
  EXPECT_FALSE(fs::exists(installed / "Alphaind.vlm"));
  EXPECT_EQ(TextSettings().fontName, CString::FromUtf8((disc / "vlm" / "Alpha.vlm").string()));
}

TEST_F(FontFolders, CancelAfterTheCatalogueRestoresTheFontFolderAndCopiesNothing) {
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    d->CatalogueButton()->click();
    d->FaceList()->setCurrentRow(0);
    d->reject();
  });
  Action()->trigger();
  EXPECT_EQ(AppFontFolder(), installed);
  EXPECT_FALSE(fs::exists(installed / "Alpha.vlm"));
}

TEST_F(FontFolders, ADiscWithoutFontsIsRefusedWithAMessage) {
  FontPrompts().discFolder = [this](QWidget*) -> std::optional<fs::path> { return box->dir; };
  ScopedMessageRecorder messages;
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    d->CatalogueButton()->click();
    EXPECT_EQ(d->m_cdFlag, 0);
    d->reject();
  });
  Action()->trigger();
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Last().text, LoadStringId(kStrInsertFontDisc));
  EXPECT_EQ(AppFontFolder(), installed);
}

TEST_F(FontFolders, SearchMakesTheChosenFontsFolderTheFontFolder) {
  const fs::path other = disc / "vlm";
  CString title;
  FontPrompts().vectorFont = [&](QWidget*, const CString& t) -> std::optional<fs::path> {
    title = t;
    return other / "Beta.VLM";
  };
  WhenModal<CDlgPolice>([](CDlgPolice* d) {
    d->SearchButton()->click();
    EXPECT_EQ(Items(d->FaceList()), QStringList({QString(59, 'A'), "Beta.VLM"}));
    d->reject();
  });
  Action()->trigger();
  EXPECT_EQ(title, LoadStringId(kStrSearchFontFolder));
  // It stays the font folder whatever button closed the dialog.
  EXPECT_EQ(AppFontFolder(), other);
}

// ---------------------------------------------------------------- folders named in any letters

// The program folder under a home named in letters no Windows-1252 byte
// holds: the vector fonts are found, listed, laid out and found again once
// the drawing is saved and opened.
struct FontsInAnyLetters : FontWindow {
  FontsInAnyLetters() { boxPrefix = "font_window_андрей_łukasz_"; }
  void TearDown() override {
    FontWindow::TearDown();
    CDocFonts::SetVectorFontFolder({});
    vlm::ResetMissingFontState();
  }
  // Chooses the vector font of the list name in the chooser of the Text
  // menu and sets the text; the chooser shows no message.
  void ChooseVectorFont(const QString& listed, const QString& letters) {
    WhenModal<CDlgPolice>([=](CDlgPolice* d) {
      d->VectorButton()->click();
      EXPECT_EQ(d->m_mode, 1);
      const QList<QListWidgetItem*> found = d->FaceList()->findItems(listed, Qt::MatchExactly);
      EXPECT_EQ(found.size(), 1) << Items(d->FaceList()).join(",").toStdString();
      if (found.size() != 1) {
        d->reject();
        return;
      }
      d->FaceList()->setCurrentItem(found.front());
      d->TextEdit()->setPlainText(letters);
      d->accept();
    });
    Action()->trigger();
  }
  // Every character of the text in the font, its letters 'A' (the test
  // font's one complete glyph) drawn from the font's outlines, no font
  // asked for.
  static void ExpectDrawnInItsFont(ETextLine& text, const fs::path& font) {
    ASSERT_GT(text.GetCount(), 0);
    vlm::NoDialogScope quiet;  // a missing font would be noted, not asked
    int drawn = 0;
    for (int i = 0; i < text.GetCount(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_FALSE(text.IsTrueTypeChar(i));
      EXPECT_EQ(CDocFonts::VectorFontFile(text.GetFontFileName(i)), font);
      if (text.Char(i).code != 'A') continue;
      text.BuildVlmGlyphPaths(&text.Char(i));
      EXPECT_FALSE(text.Char(i).previewPaths.IsEmpty());
      ++drawn;
    }
    EXPECT_GE(drawn, 2);
    EXPECT_TRUE(vlm::PendingMissingFonts().empty());
  }
  // Saved to a file and opened again in a document of its own.
  std::unique_ptr<SDoc> SavedAndOpened() {
    const fs::path file = fs::path(PAVRINO_TEST_OUTPUT) / "app_gui" / "fonts_in_any_letters.ovn";
    fs::remove(file);
    EXPECT_TRUE(doc->OnSaveDocument(CString(file.string())));
    vlm::Close();
    vlm::ReleaseTables();
    auto reopened = std::make_unique<SDoc>();
    EXPECT_TRUE(reopened->OnOpenDocument(CString(file.string())));
    return reopened;
  }
  static std::vector<ETextLine*> TextsOf(SDoc& d) {
    std::vector<ETextLine*> out;
    for (SElem* e : d.m_elements)
      if (!e->m_erased && e->IsTextLine()) out.push_back(e->GetTextLine());
    return out;
  }
};

TEST_F(FontsInAnyLetters, TheProgramsOwnVectorFontIsChosenDrawnSavedAndFoundAgain) {
  const fs::path folder = AppFontFolder();
  ASSERT_NE(folder.string().find("андрей_łukasz"), std::string::npos);
  fs::create_directories(folder);
  WriteVectorFont(folder / "Alpha.vlm", folder / "Alphaind.vlm");
  ScopedMessageRecorder messages;
  ChooseVectorFont("Alpha.vlm", "ABA");
  EXPECT_EQ(messages.Count(), 0u);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts().front()->GetString(), "ABA");
  ExpectDrawnInItsFont(*Texts().front(), folder / "Alpha.vlm");
  // New text is set in it too.
  EXPECT_EQ(TextSettings().fontKind, 0);
  EXPECT_EQ(CDocFonts::VectorFontFile(TextSettings().fontName), folder / "Alpha.vlm");
  const std::unique_ptr<SDoc> reopened = SavedAndOpened();
  ASSERT_EQ(TextsOf(*reopened).size(), 1u);
  ExpectDrawnInItsFont(*TextsOf(*reopened).front(), folder / "Alpha.vlm");
  EXPECT_EQ(messages.Count(), 0u);
}

TEST_F(FontsInAnyLetters, AFontFolderFoundWithSearchIsListedDrawnSavedAndFoundAgain) {
  struct Case {
    const char* folder;  // under the home, or beside it when the text names it whole
    const char* file;
    bool wholePath;  // the text names its font by the whole path, else by the file name
  } cases[] = {{"Шрифты", "Gamma.vlm", false}, {"Polices Łódź", "Delta.VLM", false}, {"Polices", "Omega.vlm", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    for (SElem* e : doc->m_elements) e->m_erased = 1;
    const fs::path home = c.wholePath ? fs::path(PAVRINO_TEST_OUTPUT) / "app_gui" / "fonts_beside_the_home" : box->dir;
    if (c.wholePath) fs::remove_all(home);
    const fs::path folder = home / fs::path(std::u8string(reinterpret_cast<const char8_t*>(c.folder)));
    const std::string name = c.file;
    fs::create_directories(folder);
    // The index in the font's own case of extension, as the reader asks for it.
    WriteVectorFont(folder / name, folder / (name.substr(0, name.size() - 4) + "ind" + name.substr(name.size() - 4)));
    // A font whose own name program text cannot hold is not offered: no text could name it.
    WriteVectorFont(folder / fs::path(u8"Кириллица.vlm"), folder / fs::path(u8"Кириллицаind.vlm"));
    const FontFilePrompts saved = FontPrompts();
    FontPrompts().vectorFont = [&](QWidget*, const CString&) -> std::optional<fs::path> { return folder / name; };
    ScopedMessageRecorder messages;
    WhenModal<CDlgPolice>([&](CDlgPolice* d) {
      d->SearchButton()->click();
      EXPECT_EQ(d->m_mode, 1);
      EXPECT_EQ(Items(d->FaceList()).join("|").toStdString(), name);
      if (d->FaceList()->count() != 1) {
        d->reject();
        return;
      }
      d->FaceList()->setCurrentRow(0);
      d->TextEdit()->setPlainText("AAB");
      d->accept();
    });
    Action()->trigger();
    FontPrompts() = saved;
    EXPECT_EQ(messages.Count(), 0u);
    EXPECT_EQ(AppFontFolder(), folder);
    ASSERT_EQ(Texts().size(), 1u);
    ExpectDrawnInItsFont(*Texts().front(), folder / name);
    EXPECT_EQ(Texts().front()->GetFontFileName(0), c.wholePath ? CStringFromPath(folder / name) : CString(name));
    const std::unique_ptr<SDoc> reopened = SavedAndOpened();
    ASSERT_EQ(TextsOf(*reopened).size(), 1u);
    ExpectDrawnInItsFont(*TextsOf(*reopened).front(), folder / name);
    EXPECT_EQ(messages.Count(), 0u);
  }
}
