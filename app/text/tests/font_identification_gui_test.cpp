// Font identification from the main window: a DejaVu Serif letter drawn as
// paths is identified first among every installed face, a second letter
// refines the list, the candidate's sample characters are drawn, and
// "Perfect Match" adds the candidate's letter at the selection's height.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTextLayout>
#include <QPushButton>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cmath>

#include "app/shell/app_settings.h"
#include "app/text/font_identification.h"
#include "app/shell/profile_port.h"
#include "app/testing/drawing_window.h"
#include "fonts/font_maker.h"
#include "fonts/installed_fonts.h"
#include "fonts/outline_matching.h"
#include "fonts/signature_package.h"
#include "path/path.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_settings.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

struct FontIdentificationWindow : ::testing::Test {
  DrawingWindow w{"font_identification"};

  // A letter of an installed face, converted to paths through the Text
  // menu; the paths stay selected.
  void DrawLetterAsPaths(const char* letter, int x) {
    ENUMLOGFONTEXA face{};
    ASSERT_EQ(fonts::AppFonts().FindInstalledStyle("DejaVu Serif", &face), 1);
    w.doc->DeselectAll(&w.view->View());
    auto* t = new ETextLine();
    t->InitText(letter, 1.0, x, 20000, ScreenMeasureDC(), nullptr, "DejaVu Serif", 1, &face.elfLogFont, false);
    t->Select(TRUE);
    w.doc->AddElement(t, true);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.Choose(2898);
  }
  std::vector<EPath*> SelectedPaths() const {
    std::vector<EPath*> out;
    for (SElem* e : w.Live())
      if (e->IsSelected() && e->IsPath()) out.push_back(static_cast<EPath*>(e));
    return out;
  }
  static CRect Bounds(const std::vector<EPath*>& paths) {
    CRect all;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      CRect r;
      paths[i]->GetBounds(&r, FALSE);
      r.NormalizeRect();
      if (i == 0)
        all = r;
      else
        all |= r;
    }
    return all;
  }
  static int Ink(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
      for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
        if (qGray(image.pixel(x, y)) < 60) ++n;
    return n;
  }
};

}  // namespace

TEST_F(FontIdentificationWindow, ADrawnSerifLetterIsIdentifiedRefinedAndMatched) {
  DrawLetterAsPaths("G", 10000);
  const std::vector<EPath*> g = SelectedPaths();
  ASSERT_FALSE(g.empty());
  const CRect gBounds = Bounds(g);

  // Text > Font identification opens the window on the program's package.
  w.Choose(cmd::kFontIdentification);
  RecherchePolice* dlg = RecherchePolice::Instance();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->PackagePath(), Folders().vlm / "Data.fff");
  ASSERT_TRUE(fs::exists(dlg->PackagePath()));
  EXPECT_FALSE(dlg->ProgressBar()->isVisible());

  // The selection preview shows the drawn letter.
  dlg->RepaintPreview();
  QImage before = dlg->grab().toImage();
  EXPECT_GT(Ink(before, dlg->PreviewRect()), 30);

  // Each character button puts its character into the edit.
  for (char c : {'x', '7', 'G'}) {
    QTest::mouseClick(dlg->CharacterButton(c), Qt::LeftButton);
    EXPECT_EQ(dlg->LetterEdit()->text(), QString(QChar(c)));
  }
  EXPECT_EQ(ProgramProfile().GetString("Fonte", "Identification", ""), "G");
  QTest::mouseClick(dlg->SearchButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_GE(dlg->ResultList()->count(), 2);
  ASSERT_EQ(dlg->CandidateNames().size(), static_cast<std::size_t>(dlg->ResultList()->count()));
  EXPECT_EQ(dlg->CandidateNames()[0], CString("DejaVu Serif"));
  EXPECT_TRUE(dlg->ResultList()->item(0)->text().endsWith(" %  DejaVu Serif"));
  EXPECT_GT(dlg->ResultList()->item(0)->text().left(5).toDouble(), 99.9);
  EXPECT_EQ(dlg->ResultList()->currentRow(), 0);
  EXPECT_EQ(dlg->SearchedLettersLabel()->text(), QString("G"));
  EXPECT_FALSE(dlg->PictureButton()->isVisible());

  // The window grew once, and shows the candidate's sample characters.
  EXPECT_TRUE(dlg->Grown());
  const int grownHeight = dlg->height();
  QImage grown = dlg->grab().toImage();
  EXPECT_EQ(dlg->SampleCharactersDrawn(), 56);
  EXPECT_GT(Ink(grown, QRect(0, grownHeight - RecherchePolice::kGrowth, dlg->width(), RecherchePolice::kGrowth)),
            500);
  ASSERT_GE(dlg->CurrentRecord(), 0);

  // Perfect Match: the candidate's G at the drawn G's corner and height.
  const std::size_t live = w.Live().size();
  QTest::mouseClick(dlg->PerfectMatchButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_GT(w.Live().size(), live);
  std::vector<EPath*> added;
  for (std::size_t i = live; i < w.Live().size(); ++i) added.push_back(static_cast<EPath*>(w.Live()[i]));
  const CRect m = Bounds(added);
  EXPECT_NEAR(m.left, gBounds.left, 5);
  EXPECT_NEAR(m.top, gBounds.top, 5);
  EXPECT_NEAR(m.Height(), gBounds.Height(), 0.01 * gBounds.Height());
  EXPECT_NEAR(m.Width(), gBounds.Width(), 0.03 * gBounds.Width());

  // A second letter refines the same list.
  w.doc->DeselectAll(&w.view->View());
  DrawLetterAsPaths("a", 60000);
  QTest::mouseClick(dlg->CharacterButton('a'), Qt::LeftButton);
  const std::size_t kept = IdentificationCandidates().size();
  QTest::mouseClick(dlg->SearchButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_GE(dlg->ResultList()->count(), 1);
  EXPECT_EQ(dlg->CandidateNames()[0], CString("DejaVu Serif"));
  EXPECT_LE(IdentificationCandidates().size(), kept);
  if (dlg->ResultList()->count() > 1) { EXPECT_EQ(dlg->SearchedLettersLabel()->text(), QString("Ga")); }
  EXPECT_EQ(dlg->height(), grownHeight);

  // A new search forgets the candidates.
  QTest::mouseClick(dlg->NewSearchButton(), Qt::LeftButton);
  EXPECT_TRUE(IdentificationCandidates().empty());
  EXPECT_EQ(dlg->ResultList()->count(), 0);
  EXPECT_TRUE(dlg->SearchedLettersLabel()->text().isEmpty());

  // Every font of the package.
  QTest::mouseClick(dlg->AllFontsButton(), Qt::LeftButton);
  EXPECT_GE(dlg->ResultList()->count(), 6);

  // The command again closes the window; reopened, it shows the last letter.
  w.Choose(cmd::kFontIdentification);
  QApplication::processEvents();
  EXPECT_EQ(RecherchePolice::Instance(), nullptr);
  EXPECT_EQ(ProgramProfile().GetInt("Preference", "ShowColorPalette", 1), 0);
  w.Choose(cmd::kFontIdentification);
  ASSERT_NE(RecherchePolice::Instance(), nullptr);
  EXPECT_EQ(RecherchePolice::Instance()->LetterEdit()->text(), QString("a"));
  // Cancel closes it through the main window.
  QTest::mouseClick(RecherchePolice::Instance()->CancelButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(RecherchePolice::Instance(), nullptr);
}

// The window in each language: caption, frames, buttons and label come from
// the string tables, none left in the other language.
TEST_F(FontIdentificationWindow, TheWindowSpeaksTheProgramsLanguage) {
  FrenchAfter restore;
  struct Case {
    const char* language;
    const char* caption;
    QStringList texts;
  };
  const Case cases[] = {
      {"fr",
       "Recherche de polices  ",
       {"Recherche", "Cancel", "R\xC3\xA9sultats", "Votre s\xC3\xA9lection", "Nouvelle recherche", "Perfect Match",
        "Visualiser toutes les polices", "Caractere(s) en recherche-->"}},
      {"en",
       "Font search",
       {"Search", "Cancel", "Results", "Your selection", "New search", "Perfect Match", "Show all fonts",
        "Characters searched:"}},
  };
  for (const Case& c : cases) {
    SetStringLanguage(c.language);
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr) << c.language;
    EXPECT_EQ(dlg->windowTitle().toStdString(), c.caption) << c.language;
    // Every text the window shows but the one-character buttons' own.
    QStringList shown;
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->text().size() > 1) shown << b->text();
    for (QGroupBox* g : dlg->findChildren<QGroupBox*>()) shown << g->title();
    for (QLabel* l : dlg->findChildren<QLabel*>())
      if (!l->text().isEmpty()) shown << l->text();
    QStringList expected = c.texts;
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown.join(" | ").toStdString(), expected.join(" | ").toStdString()) << c.language;
    // The command again closes it.
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    ASSERT_EQ(RecherchePolice::Instance(), nullptr) << c.language;
  }
}

TEST_F(FontIdentificationWindow, TheCommandIsOffWhileATextIsSelectedWithTheSelectionTool) {
  ENUMLOGFONTEXA face{};
  ASSERT_EQ(fonts::AppFonts().FindInstalledStyle("DejaVu Serif", &face), 1);
  auto* t = new ETextLine();
  t->InitText("G", 1.0, 0, 0, ScreenMeasureDC(), nullptr, "DejaVu Serif", 1, &face.elfLogFont, false);
  t->Select(TRUE);
  w.doc->AddElement(t, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.frame->Commands().UpdateAll();
  QAction* a = FindMenuAction(w.frame->menuBar(), cmd::kFontIdentification);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->isEnabled());
  w.doc->DeselectAll(&w.view->View());
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.frame->Commands().UpdateAll();
  EXPECT_TRUE(a->isEnabled());
}

TEST_F(FontIdentificationWindow, ASelectionSmallerThanThePreviewStillFillsIt) {
  // 60 x 40 units: both whole-number quotients are 0.
  auto* p = new EPath(CRect(20000, 20000, 20060, 20040));
  p->Select(TRUE);
  w.doc->AddElement(p, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Choose(cmd::kFontIdentification);
  RecherchePolice* dlg = RecherchePolice::Instance();
  ASSERT_NE(dlg, nullptr);
  dlg->RepaintPreview();
  const QImage picture = dlg->grab().toImage();
  const QRect preview = dlg->PreviewRect();
  // The rectangle's outline spans most of the preview's width.
  int left = INT_MAX, right = INT_MIN;
  for (int y = preview.top(); y <= preview.bottom(); ++y)
    for (int x = preview.left(); x <= preview.right(); ++x)
      if (qGray(picture.pixel(x, y)) < 60) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_NE(left, INT_MAX);
  EXPECT_GT(right - left, preview.width() / 2);
  // Nothing selected: an empty preview.
  w.doc->DeselectAll(&w.view->View());
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  dlg->RepaintPreview();
  EXPECT_EQ(Ink(dlg->grab().toImage(), preview.adjusted(2, 2, -2, -2)), 0);
}

TEST_F(FontIdentificationWindow, ACandidateWithoutALetterToScaleByDrawsNoSamplesButStillMatches) {
  // Two hand-made signatures: one holds only C, the other a C and an A of
  // no height; neither gives the sample grid a height to scale by.
  const fs::path folder = fs::path(PAVRINO_TEST_OUTPUT) / "font_identification_unscaled";
  fs::remove_all(folder);
  fs::create_directories(folder);
  auto square = [](std::vector<CPoint>& p, std::vector<int>& n) {
    p = {{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}, {0, 0}};
    n = {5};
  };
  struct Font {
    const char* name;
    bool flatA;
  } fonts[] = {{"OnlyC", false}, {"FlatA", true}};
  std::vector<fs::path> files;
  for (const Font& f : fonts) {
    fonts::MatchingPolygone m;
    const auto bytes = m.MakeSignature(f.name, [&](unsigned char c, std::vector<CPoint>& p, std::vector<int>& n) {
      if (c == 'C') square(p, n);
      if (c == 'A' && f.flatA) {
        p = {{0, 0}, {3000, 0}, {6000, 0}, {0, 0}};
        n = {4};
      }
    });
    files.push_back(folder / (std::string(f.name) + ".OPT"));
    std::ofstream(files.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  {
    fonts::CListeFontFile package;
    package.Open(folder / "Data.fff");
    ASSERT_TRUE(package.AddSignatures(files));
    ASSERT_EQ(package.GetCount(), 2);
  }
  auto* p = new EPath(CRect(10000, 10000, 30000, 30000));
  p->Select(TRUE);
  w.doc->AddElement(p, true);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  w.Choose(cmd::kFontIdentification);
  RecherchePolice* dlg = RecherchePolice::Instance();
  ASSERT_NE(dlg, nullptr);
  dlg->SetPackagePath(folder / "Data.fff");
  QTest::mouseClick(dlg->AllFontsButton(), Qt::LeftButton);
  ASSERT_EQ(dlg->ResultList()->count(), 2);
  EXPECT_TRUE(dlg->Grown());
  for (int row : {0, 1}) {
    dlg->ResultList()->setCurrentRow(row);
    QApplication::processEvents();
    const QImage grown = dlg->grab().toImage();
    EXPECT_EQ(dlg->SampleCharactersDrawn(), 0) << row;
    EXPECT_EQ(Ink(grown, QRect(20, dlg->height() - RecherchePolice::kGrowth + 20, dlg->width() - 40,
                               RecherchePolice::kGrowth - 30)),
              0)
        << row;
    EXPECT_GE(dlg->CurrentRecord(), 0) << row;
  }
  // The located record still serves Perfect Match: its C at the selection.
  QTest::mouseClick(dlg->CharacterButton('C'), Qt::LeftButton);
  const std::size_t live = w.Live().size();
  QTest::mouseClick(dlg->PerfectMatchButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), live + 1);
  CRect added;
  w.Live().back()->GetBounds(&added, FALSE);
  added.NormalizeRect();
  EXPECT_NEAR(added.left, 10000, 2);
  EXPECT_NEAR(added.top, 10000, 2);
  EXPECT_NEAR(added.Height(), 20000, 20);
  EXPECT_NEAR(added.Width(), 20000, 20);
}

// The caption over the letters searched, in either language, takes a
// second line only between words, and its lines fit the caption's room: in
// English "Character(s) searched-->" broke inside its arrow, leaving ">"
// alone on the second line.
TEST(FontIdentificationCaption, BreaksOnlyBetweenWordsAndFitsItsRoom) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    FrenchAfter restore;
    App();  // the application first: it starts in French
    SetStringLanguage(language);
    DrawingWindow w((std::string("font_identification_caption_") + language).c_str());
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    const QString caption = QString::fromStdString(LoadStringId(kStrIdentificationSearched).ToUtf8());
    QLabel* label = nullptr;
    for (QLabel* l : dlg->findChildren<QLabel*>())
      if (l->text() == caption) label = l;
    ASSERT_NE(label, nullptr) << caption.toStdString();
    // The caption laid out as the label lays it out.
    QTextLayout layout(caption, label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    QStringList lines;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(label->contentsRect().width());
      lines << caption.mid(line.textStart(), line.textLength()).trimmed();
      height += line.height();
    }
    layout.endLayout();
    EXPECT_EQ(lines.join(' '), caption.simplified()) << "broken within a word: " << lines.join(" | ").toStdString();
    EXPECT_LE(height, label->contentsRect().height()) << lines.join(" | ").toStdString();
    dlg->close();
  }
}

namespace {

std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The package the program ships beside its fonts.
fs::path ShippedPackage() {
  for (const fs::path& folder : fonts::TemplateFolders())
    if (auto found = fonts::FindFileAnyCase(folder, "Data.fff")) return *found;
  return {};
}

}  // namespace

// A package in the font folder that holds no font (left empty when it was
// missing, or cut to nothing) gives way to the program's own when the window
// opens: "Visualiser toutes les polices" lists the shipped fonts, without a
// message, and the shipped package is as it was.
TEST_F(FontIdentificationWindow, AnEmptyPackageGivesWayToTheProgramsOwn) {
  const fs::path shipped = ShippedPackage();
  ASSERT_FALSE(shipped.empty());
  const std::string shippedBytes = FileBytes(shipped);
  ASSERT_GT(shippedBytes.size(), 5u);
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"no byte", ""},
      {"its head alone, as the package leaves a missing file", std::string("1\0\0\0\0", 5)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const fs::path package = Folders().vlm / "Data.fff";
    WriteBytes(package, r.bytes);
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    ScopedMessageRecorder box;
    QTest::mouseClick(dlg->AllFontsButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(box.Count(), 0u);
    EXPECT_GT(dlg->ResultList()->count(), 1);
    EXPECT_EQ(FileBytes(package), shippedBytes);
    EXPECT_EQ(FileBytes(shipped), shippedBytes);
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    ASSERT_EQ(RecherchePolice::Instance(), nullptr);
  }
}

// A font folder that cannot take the program's package (the copy cannot be
// made there: a read-only folder, a full disk; here a folder in the way of
// the copy): the window reads the program's own package where it lies, so
// "Visualiser toutes les polices" lists the shipped fonts without a message,
// and no empty package is left in the font folder.
TEST_F(FontIdentificationWindow, AFontFolderThatCannotTakeThePackageStillListsTheProgramsFonts) {
  const fs::path shipped = ShippedPackage();
  ASSERT_FALSE(shipped.empty());
  const std::string shippedBytes = FileBytes(shipped);
  struct Row {
    const char* what;
    bool emptyPackage;
  };
  const Row rows[] = {{"no package in the folder", false}, {"an empty package in the folder", true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const fs::path package = Folders().vlm / "Data.fff";
    fs::remove(package);
    if (r.emptyPackage) WriteBytes(package, std::string("1\0\0\0\0", 5));
    const fs::path inTheWay = Folders().vlm / "Data.fff.part";
    fs::create_directories(inTheWay / "kept");
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    ScopedMessageRecorder box;
    QTest::mouseClick(dlg->AllFontsButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(box.Count(), 0u);
    EXPECT_GT(dlg->ResultList()->count(), 1);
    EXPECT_EQ(fs::exists(package), r.emptyPackage) << "no empty package made in the folder";
    if (r.emptyPackage) {
      EXPECT_EQ(FileBytes(package), std::string("1\0\0\0\0", 5));
    }
    EXPECT_EQ(FileBytes(shipped), shippedBytes);
    EXPECT_TRUE(fs::is_directory(inTheWay / "kept"));
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    ASSERT_EQ(RecherchePolice::Instance(), nullptr);
    fs::remove_all(inTheWay);
  }
}

// A damaged package (its table runs past the file's end) is said, with its
// name, in the program's language, both by "Visualiser toutes les polices"
// and by "Recherche"; it lists nothing and is left as it was.
TEST_F(FontIdentificationWindow, ADamagedPackageIsSaidInTheProgramsLanguageAndKept) {
  FrenchAfter restore;
  const std::string damaged = std::string("1\x10\x27\0\0", 5) + std::string(40, '\x07');
  const fs::path package = Folders().vlm / "Data.fff";
  DrawLetterAsPaths("G", 10000);
  struct Case {
    const char* language;
    const char* words;
  };
  const Case cases[] = {{"fr", "est endommag\xC3\xA9 ou incomplet"}, {"en", "is damaged or incomplete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    WriteBytes(package, damaged);
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    for (QPushButton* button : {dlg->AllFontsButton(), dlg->SearchButton()}) {
      SCOPED_TRACE(button->text().toStdString());
      ScopedMessageRecorder box;
      QTest::mouseClick(button, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(box.Count(), 1u);
      const std::string said = box.Last().text.ToUtf8();
      EXPECT_NE(said.find(c.words), std::string::npos) << said;
      EXPECT_NE(said.find(package.string()), std::string::npos) << said;
      EXPECT_EQ(dlg->ResultList()->count(), 0);
      EXPECT_EQ(FileBytes(package), damaged);
    }
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    ASSERT_EQ(RecherchePolice::Instance(), nullptr);
  }
}

// A selection too rich for a letter: more paths than a letter holds, or a
// path of more points than it can be simplified to. "Recherche" refuses it
// in the program's language and lists nothing.
TEST_F(FontIdentificationWindow, ASelectionTooRichForALetterIsRefusedInTheProgramsLanguage) {
  FrenchAfter restore;
  auto rectangles = [this] {
    for (int i = 0; i <= fonts::kMaxLetterPaths; ++i) {
      auto* p = new EPath(CRect(i * 300, 0, i * 300 + 200, 2000));
      p->Select(TRUE);
      w.doc->AddElement(p, true);
    }
  };
  auto jagged = [this] {
    // A star of sharp points: no arc or straight run takes two of them.
    auto* p = new EPath();
    const int corners = 2 * fonts::kMaxLetterSegments + 200;
    for (int i = 0; i <= corners; ++i) {
      const double a = 2 * 3.141592653589793 * i / corners, r = i % 2 ? 20000.0 : 12000.0;
      p->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
      p->m_points.push_back(CPoint(static_cast<int>(r * std::cos(a)), static_cast<int>(r * std::sin(a))));
    }
    p->m_closed = 1;
    p->RecalcBounds(1);
    p->Select(TRUE);
    w.doc->AddElement(p, true);
  };
  struct Case {
    const char* language;
    std::function<void()> draw;
    unsigned id;
  };
  const Case cases[] = {{"fr", rectangles, fonts::kStrTooManyLetterPaths},
                        {"en", rectangles, fonts::kStrTooManyLetterPaths},
                        {"fr", jagged, fonts::kStrTooManyLetterPoints},
                        {"en", jagged, fonts::kStrTooManyLetterPoints}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.language << " " << c.id);
    SetStringLanguage(c.language);
    w.doc->DeselectAll(&w.view->View());
    c.draw();
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    ScopedMessageRecorder box;
    QTest::mouseClick(dlg->SearchButton(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(box.Count(), 1u);
    CString expected;
    expected.Format(LoadStringIdIn(c.id, c.language).GetString(), fonts::kMaxLetterPaths);
    EXPECT_EQ(box.Last().text, expected);
    EXPECT_EQ(dlg->ResultList()->count(), 0);
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    ASSERT_EQ(RecherchePolice::Instance(), nullptr);
  }
  for (unsigned id : {fonts::kStrTooManyLetterPaths, fonts::kStrTooManyLetterPoints})
    EXPECT_NE(LoadStringIdIn(id, "fr"), LoadStringIdIn(id, "en")) << id;
}

// No signature package anywhere: none in the font folder and the program's
// own missing too. "Visualiser toutes les polices" and "Recherche" say that
// the package cannot be found, with its name, in the program's language,
// and leave no empty package behind in the font folder.
TEST_F(FontIdentificationWindow, AMissingPackageIsSaidAndNoEmptyOneIsLeft) {
  FrenchAfter restore;
  std::vector<fs::path>& templates = fonts::TemplateFolders();
  const std::vector<fs::path> kept = templates;
  struct Restore {
    std::vector<fs::path>& folders;
    std::vector<fs::path> kept;
    ~Restore() { folders = kept; }
  } restoreTemplates{templates, kept};
  templates = {fs::path(PAVRINO_TEST_OUTPUT) / "font_identification_no_package"};
  fs::create_directories(templates.front());
  const fs::path package = Folders().vlm / "Data.fff";
  DrawLetterAsPaths("G", 10000);
  struct Case {
    const char* language;
    const char* words;
  };
  const Case cases[] = {{"fr", "est introuvable"}, {"en", "cannot be found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetStringLanguage(c.language);
    fs::remove(package);
    w.Choose(cmd::kFontIdentification);
    RecherchePolice* dlg = RecherchePolice::Instance();
    ASSERT_NE(dlg, nullptr);
    for (QPushButton* button : {dlg->AllFontsButton(), dlg->SearchButton()}) {
      SCOPED_TRACE(button->text().toStdString());
      ScopedMessageRecorder box;
      QTest::mouseClick(button, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(box.Count(), 1u);
      const std::string said = box.Last().text.ToUtf8();
      EXPECT_NE(said.find(c.words), std::string::npos) << said;
      EXPECT_NE(said.find(package.string()), std::string::npos) << said;
      EXPECT_EQ(dlg->ResultList()->count(), 0);
      EXPECT_FALSE(fs::exists(package)) << "an empty package left in the font folder";
    }
    w.Choose(cmd::kFontIdentification);
    QApplication::processEvents();
    ASSERT_EQ(RecherchePolice::Instance(), nullptr);
  }
}

// A package taken away while its fonts are listed (deleted, a network disk
// gone): choosing another candidate draws no samples and "Perfect Match"
// adds nothing, and neither leaves an empty package where it was.
TEST_F(FontIdentificationWindow, APackageGoneWhileItsFontsAreListedIsNotMadeAgainEmpty) {
  const fs::path shipped = ShippedPackage();
  ASSERT_FALSE(shipped.empty());
  const fs::path folder = fs::path(PAVRINO_TEST_OUTPUT) / "font_identification_gone";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path package = folder / "Data.fff";
  fs::copy_file(shipped, package);
  DrawLetterAsPaths("G", 10000);
  w.Choose(cmd::kFontIdentification);
  RecherchePolice* dlg = RecherchePolice::Instance();
  ASSERT_NE(dlg, nullptr);
  dlg->SetPackagePath(package);
  QTest::mouseClick(dlg->AllFontsButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_GE(dlg->ResultList()->count(), 2);
  dlg->grab();
  dlg->LetterEdit()->setText("G");
  fs::remove(package);
  const std::size_t elements = w.Live().size();
  dlg->ResultList()->setCurrentRow(1);
  dlg->grab();
  QTest::mouseClick(dlg->PerfectMatchButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(fs::exists(package)) << "an empty package made again where it was";
  EXPECT_EQ(w.Live().size(), elements);
  w.Choose(cmd::kFontIdentification);
  QApplication::processEvents();
  ASSERT_EQ(RecherchePolice::Instance(), nullptr);
}
