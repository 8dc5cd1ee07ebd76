// A lettering job made from the main window: a word in the program's own
// vector font and a phrase in a TrueType face, both chosen in the font
// window (Ctrl+F); the phrase laid along a circle, its misspelt word found
// and replaced by the spelling check; the word's letters spread apart, then
// turned into paths, given a cut line round them and coloured. Each action
// is checked on the screen, in the undo history and in the stored bytes;
// the whole road is then undone back to the empty drawing and redone, each
// step giving back the bytes it made; the drawing is saved, opened again
// and its letters cut to a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/path/contour_panel.h"
#include "app/cutting/cutting_commands.h"
#include "app/text/font_chooser.h"
#include "app/text/font_commands.h"
#include "app/path/offset_dialogs.h"
#include "app/effects/property_sheet.h"
#include "app/text/text_commands.h"
#include "app/text/text_dialogs.h"
#include "app/text/text_value_commands.h"
#include "app/text/text_value_dialogs.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/fonts.h"
#include "elements/shapes/superpath.h"
#include "fonts/shipped_fonts.h"
#include "lexiform/speller.h"
#include "lexiform/widgets/correction_dialog.h"
#include "platform/message.h"
#include "app/testing/road_window.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace text_job_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kCircleTool = 33062;

std::vector<std::string> TextsOf(const std::vector<SElem*>& elements) {
  std::vector<std::string> out;
  for (SElem* e : elements) {
    if (e->IsTextLine()) out.push_back(e->GetTextLine()->GetString().GetString());
    if (e->IsSuperPath()) {
      auto* c = static_cast<CSuperPath*>(e);
      if (c->m_sourceText && c->m_sourceText->IsTextLine())
        out.push_back(c->m_sourceText->GetTextLine()->GetString().GetString());
    }
  }
  return out;
}

}  // namespace

TEST(TextJobRoad, VectorAndTrueTypeLetteringAlongAPathSpeltSpacedOutlinedColouredUndoneRedoneSavedAndCut) {
  if (lexiform::FindDictionary("fr").empty()) GTEST_SKIP() << "no French Hunspell dictionary (scripts/setup.sh installs hunspell-fr)";
  RoadWindow w("text_job_road");
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  ScopedMessageRecorder messages;
  SetStringLanguage("fr");
  ResetTextSettings();
  // The program's standard vector font in the user's font folder, as an
  // installation leaves it.
  const fs::path fontFolder = CDocFonts::VectorFontFolder();
  fs::create_directories(fontFolder);
  for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
    fs::copy_file(fonts::ShippedFontFolder() / f, fontFolder / f, fs::copy_options::overwrite_existing);
  constexpr COLORREF kRed = RGB(255, 0, 0);
  constexpr int kRedSwatch = 1;

  // What the road stores after each action, and the history's length then:
  // the empty drawing first.
  Road road(w);

  // 1. The vector font chosen with Ctrl+F and nothing selected: the font of
  // new lettering. A word typed with it.
  w.ChooseFont(false, "Helve");
  EXPECT_EQ(TextSettings().fontKind, 0);
  EXPECT_EQ(fs::path(TextSettings().fontName.ToUtf8()).filename(), "Helve.vlm");
  ETextLine* word = w.TypeText(w.Dev(CPoint(4000, 24000)), "SOLDES");
  ASSERT_NE(word, nullptr);
  EXPECT_FALSE(word->IsTrueTypeChar(0));
  road.Done("typing in the vector font");
  word = w.Live().back()->GetTextLine();
  const CRect wordBox = w.Box(word);
  EXPECT_NEAR(wordBox.Height(), 10000, 500) << "capitals an inch high at the unit size, as TrueType capitals are";
  EXPECT_GT(w.Ink(w.DeviceBox(word)), 300) << "the letters show";

  // 2. DejaVu Sans chosen the same way; a phrase typed with it, with a
  // misspelt word.
  w.ClickOnPaper();
  w.ChooseFont(true, "DejaVu Sans");
  EXPECT_EQ(TextSettings().fontKind, 1);
  ETextLine* phrase = w.TypeText(w.Dev(CPoint(4000, 5000)), "le chein");
  ASSERT_NE(phrase, nullptr);
  EXPECT_TRUE(phrase->IsTrueTypeChar(0));
  road.Done("typing in a TrueType face");
  phrase = w.Live().back()->GetTextLine();
  EXPECT_GT(w.Ink(w.DeviceBox(phrase)), 100);

  // 3. A circle dragged with the circle tool, right of the word.
  w.Choose(kCircleTool);
  w.Drag(w.Dev(CPoint(58000, 22000)), w.Dev(CPoint(74000, 6000)));
  ASSERT_TRUE(w.Live().back()->IsCircle());
  road.Done("circle");
  const CRect circleBox = w.Box(w.Live().back());
  const CPoint centre((circleBox.left + circleBox.right) / 2, (circleBox.top + circleBox.bottom) / 2);

  // 4. The phrase and the circle selected (a click, a Shift+click), the
  // phrase laid over the top of the circle from "Texte > Écrire sur un
  // chemin".
  phrase = w.Live()[1]->GetTextLine();  // found again after the circle's undo and redo
  ASSERT_NE(phrase, nullptr);
  {
    CRect c(phrase->Char(3).box);  // on the c
    c.NormalizeRect();
    w.ClickOn(c.CenterPoint());
  }
  w.ShiftClick(w.Dev(centre));
  ASSERT_EQ(w.Selected().size(), 2u);
  w.Choose(cmd::kWriteOnPath);
  DEcritureEnCercle* panel = TextOnPathPanel(w.frame);
  ASSERT_NE(panel, nullptr);
  panel->PositionButton(0)->click();
  QApplication::processEvents();
  ASSERT_TRUE(w.Live().back()->IsSuperPath());
  road.Done("text along the circle");
  {
    // Ink above the circle's top, where the letters stand now.
    CRect above(circleBox.left, circleBox.bottom + 2000, circleBox.right, circleBox.bottom);
    CRect d = w.view->View().DocToDevRect(above.left, above.top, above.right, above.bottom);
    d.NormalizeRect();
    EXPECT_GT(w.Ink(d), 100);
  }

  // 5. The spelling checked from "Texte > Dictionnaire" with the compound
  // path selected: "chein" shown, "chien" picked and put in its place.
  std::vector<std::string> shown;
  WhenModal<lexiform::CorrectionDialog>([&](lexiform::CorrectionDialog* d) {
    shown.push_back(d->CurrentWord().GetString());
    auto* list = d->findChild<QListWidget*>("suggestions");
    const auto items = list->findItems("chien", Qt::MatchExactly);
    if (!items.isEmpty()) {
      list->setCurrentItem(items.front());
      d->findChild<QPushButton*>("replace")->click();
    }
    d->findChild<QPushButton*>("ok")->click();
  });
  ASSERT_TRUE(w.Live().back()->IsSelected());
  w.Choose(cmd::kSpellCheck);
  EXPECT_EQ(shown, std::vector<std::string>{"chein"});
  EXPECT_EQ(TextsOf(w.Live()), (std::vector<std::string>{"SOLDES", "le chien"}));
  road.Done("spelling");

  // 6. The word's letters spread: the word clicked, "Espacement" from the
  // text's context menu, characters at 150 %.
  w.ClickOnPaper();
  word = w.Live().front()->GetTextLine();
  ASSERT_NE(word, nullptr);
  const double lastLetterX = word->Char(word->GetCount() - 1).transform.m02;
  w.ClickOn(CPoint(wordBox.left + 300, (wordBox.top + wordBox.bottom) / 2));
  ASSERT_EQ(w.Selected().size(), 1u);
  int shownCharacters = 0;
  const int heldCharacters = static_cast<int>(std::lround(word->Char(0).letterSpacing * 100));
  WhenModal<DTextEspacement>([&](DTextEspacement* d) {
    shownCharacters = d->CharactersEdit()->text().toInt();
    d->CharactersEdit()->setText(QString::number(shownCharacters * 2));
    d->accept();
  });
  w.ChooseInContext(2181, cmd::kTextSpacing);
  QApplication::processEvents();
  word = w.Live().front()->GetTextLine();
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(shownCharacters, heldCharacters);
  EXPECT_GT(shownCharacters, 0);
  EXPECT_GT(word->Char(word->GetCount() - 1).transform.m02, lastLetterX + 1000) << "the last letter moved right";
  road.Done("letter spacing");
  const CRect spreadBox = w.Box(word);
  EXPECT_GT(spreadBox.Width(), wordBox.Width());

  // 7. The word clicked, "Texte > Convertir en chemin": one path a letter
  // (the O and D with their counters).
  w.ClickOn(CPoint(spreadBox.left + 300, (spreadBox.top + spreadBox.bottom) / 2));
  ASSERT_EQ(w.Selected().size(), 1u);
  const int inkBefore = w.Ink(w.DeviceBox(w.Selected().front()));
  w.Choose(cmd::kTextToPaths);
  std::vector<SElem*> letters = w.Selected();
  EXPECT_GE(letters.size(), 6u);
  for (SElem* e : letters) EXPECT_TRUE(e->IsPath());
  road.Done("text to paths");
  letters = w.Selected();
  CRect lettersBox = w.Box(letters.front());
  for (SElem* e : letters) lettersBox.UnionRect(lettersBox, w.Box(e));
  EXPECT_NEAR(lettersBox.left, spreadBox.left, 200);
  EXPECT_NEAR(lettersBox.right, spreadBox.right, 200);
  {
    CRect d = w.view->View().DocToDevRect(lettersBox.left, lettersBox.top, lettersBox.right, lettersBox.bottom);
    d.NormalizeRect();
    EXPECT_GT(w.Ink(d), inkBefore / 2) << "the paths show where the letters were";
  }

  // 8. The letters, still selected, coloured red from the palette.
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->Entries().at(kRedSwatch).color, kRed);
  ASSERT_EQ(w.Selected().size(), letters.size());
  w.PaletteClick(palette, kRedSwatch, Qt::LeftButton);
  road.Done("colour");
  {
    CRect d = w.view->View().DocToDevRect(lettersBox.left, lettersBox.top, lettersBox.right, lettersBox.bottom);
    d.NormalizeRect();
    EXPECT_GT(w.Shown(kRed, d), 1000) << "the letters show red";
  }

  // 9. A cut line 2 mm round the red letters from "Outils > Contour".
  CContourPanel* contour = w.ContourPanelAt("2");
  ASSERT_NE(contour, nullptr);
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2486u);
  road.Done("contour");
  CRect all = lettersBox;
  for (SElem* e : w.Live())
    if (e->IsPath()) all.UnionRect(all, w.Box(e));
  const int grown = static_cast<int>(std::lround(2 / 25.4 * 10000));
  EXPECT_NEAR(all.left, lettersBox.left - grown, 60);
  EXPECT_NEAR(all.top, lettersBox.top - grown, 60);

  // 10. The whole road undone with Ctrl+Z back to the empty drawing, each
  // action giving back the bytes before it; then redone with Ctrl+Y.
  road.UndoAll();
  EXPECT_TRUE(w.Live().empty());
  const auto redShown = [&] {
    CRect d = w.view->View().DocToDevRect(lettersBox.left, lettersBox.top, lettersBox.right, lettersBox.bottom);
    d.NormalizeRect();
    return w.Shown(kRed, d);
  };
  EXPECT_EQ(redShown(), 0);
  road.RedoAll();
  EXPECT_GT(redShown(), 1000) << "the red letters are back";

  // 11. Saved and opened again: the same bytes, the red letters on screen.
  w.SaveAndReopen("text_job.ovn");
  EXPECT_EQ(w.Bytes(), road.Last().bytes);
  EXPECT_EQ(TextsOf(w.Live()), std::vector<std::string>{"le chien"});

  // 12. The red letters cut to a file.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(ClickLayerSwatch(cut, kRed));
  std::vector<EPath*> outlines;
  for (SElem* e : w.Live())
    if (e->IsPath()) outlines.push_back(static_cast<EPath*>(e));
  const fs::path file = w.box.dir / "letters.plt";
  std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, file));
  ASSERT_FALSE(strokes.empty());
  // No orientation stroke on the HP-GL cutter: one stroke an outline.
  EXPECT_EQ(strokes.size(), outlines.size());
  for (EPath* p : outlines) {
    const CRect b = w.Box(p);
    EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "no closed stroke round " << b.left << "," << b.top << " " << b.right
                                                << "," << b.bottom;
  }
  Hp2xxReading(file);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");
}

}  // namespace text_job_road_test
