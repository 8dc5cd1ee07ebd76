// Texts the program makes, driven from the main window: a typed price laid
// out with its cents raised (command 33076), a run of numbered texts with
// their frames (command 33305), a word stretched over the selection (the
// vectorisation panel's "Remplace Texte"), and the lines the properties list
// gives for a path.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

#include "app/text/generated_texts.h"
#include "app/testing/square_path.h"
#include "app/path/bez_config_dialog.h"
#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/vectorization_panel.h"
#include "app/testing/cut_panel_window.h"
#include "app/testing/editing_window.h"
#include "app/testing/road_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "elements/display_settings.h"
#include "app/testing/lettering.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "text/text_settings.h"
#include "tools/tool.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace generated_texts_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kTextToolCommand = 33077;
constexpr CommandId kSelectionToolCommand = 33089;
constexpr CommandId kProperties = 33188;
constexpr CommandId kUndo = 57643;

// A drawing window whose new lettering is DejaVu Sans, half an inch high,
// with the display in inches.
struct LetteringWindow : EditingWindow {
  explicit LetteringWindow(const char* name) : EditingWindow(name) {
    UseDejaVuSansLettering(0.5);
    g_displayUnit = 1;
  }
  ~LetteringWindow() { SetCurrentTool(&view->View(), nullptr, kToolSel, TRUE); }
  // Lettering typed with the text tool at a client point, then selected
  // with the selection tool.
  ETextLine* Letter(QPoint at, const char* chars) {
    Choose(kTextToolCommand);
    Click(at);
    QTest::keyClicks(view, chars);
    Choose(kSelectionToolCommand);
    QApplication::processEvents();
    ETextLine* found = nullptr;
    for (SElem* e : Live())
      if (e->GetTextLine()) found = e->GetTextLine();
    if (found) {
      doc->DeselectAll(&view->View());
      found->Select(TRUE);
      doc->RecomputeSelectionKinds(doc->m_elements);
    }
    return found;
  }
  std::vector<ETextLine*> Texts() const {
    std::vector<ETextLine*> out;
    for (SElem* e : Live())
      if (e->GetTextLine()) out.push_back(e->GetTextLine());
    return out;
  }
  void Run(CommandId id) {
    frame->Commands().UpdateAll();
    ASSERT_TRUE(Router().Execute(id)) << id;
    QApplication::processEvents();
  }
};

std::string Codes(ETextLine& t) {
  std::string s;
  for (int i = 0; i + 1 < t.GetCount(); ++i) s += static_cast<char>(t.Char(i).code);
  return s;
}

}  // namespace

// ---------------------------------------------------------------- prices

// The price typed over a selected text: the point mode drops the point and
// raises the cents, the comma mode keeps a comma and raises what follows,
// the cents mode raises a cent sign after the price. Each raised character
// is halved about the lower-left corner of the first one's cell and lifted
// by 0.6 of that cell's height; the characters before it keep their place.
TEST(PriceFormat, TheThreeModesRaiseTheCentsOfTheSelectedTextInOneStep) {
  struct Case {
    PriceMode mode;
    const char* radio;
    const char* typed;
    const char* laidOut;   // the text as laid out before the raising
    std::string codes;     // the characters after it
    int cell;              // whose cell the raising is about
    int firstRaised;
  };
  const Case cases[] = {
      {PriceMode::kPoint, "point", "12.99", "1299", "1299", 2, 2},
      {PriceMode::kComma, "comma", "12.99", "12199", "12,99", 2, 3},
      {PriceMode::kCents, "cents", "99", "99A", std::string("99") + static_cast<char>(162), 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    LetteringWindow w("price_format");
    ETextLine* text = w.Letter(QPoint(150, 200), c.typed);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(Codes(*text), c.typed);
    // The same text laid out with the new characters and nothing raised.
    std::unique_ptr<ETextLine> plain(static_cast<ETextLine*>(text->Clone()));
    {
      std::unique_ptr<CDC> dc(w.view->View().CreateClientDC());
      plain->SetString(c.laidOut, dc.get(), &w.view->View(), 0);
      plain->RecalcBounds(TRUE);
    }
    const auto before = w.doc->StoreToBytes();
    QString shown;
    WhenModal<CFormatChiffre>([&](CFormatChiffre* d) {
      shown = d->PriceEdit()->text();
      d->findChild<QRadioButton*>(c.radio)->click();
      d->PriceEdit()->setText(c.typed);
      d->OkButton()->click();
    });
    w.Run(cmd::kFormatNumbers);
    EXPECT_EQ(shown.toStdString(), c.typed) << "the dialog shows the selected text";
    ASSERT_EQ(w.Texts().size(), 1u);
    ETextLine* now = w.Texts().front();
    ASSERT_EQ(Codes(*now), c.codes);
    const CRect cell = plain->Char(c.cell).box;
    const double L = cell.left, B = cell.top, H = cell.bottom - cell.top;
    ASSERT_GT(H, 0);
    for (int i = 0; i + 1 < now->GetCount(); ++i) {
      const Matrice& got = now->Char(i).transform;
      const Matrice& was = plain->Char(i).transform;
      if (i < c.firstRaised) {
        EXPECT_DOUBLE_EQ(got.m00, was.m00) << i;
        EXPECT_DOUBLE_EQ(got.m02, was.m02) << i;
        EXPECT_DOUBLE_EQ(got.m12, was.m12) << i;
      } else {
        EXPECT_NEAR(got.m00, 0.5 * was.m00, 1e-9) << i;
        EXPECT_NEAR(got.m11, 0.5 * was.m11, 1e-9) << i;
        EXPECT_NEAR(got.m02, L + 0.5 * (was.m02 - L), 1e-6) << i;
        EXPECT_NEAR(got.m12, B + 0.6 * H + 0.5 * (was.m12 - B), 1e-6) << i;
      }
    }
    // One step, undone, redone and undone again.
    w.UndoRedoUndo(before, c.radio);
    EXPECT_EQ(Codes(*w.Texts().front()), c.typed);
  }
}

// A price without its cents cannot be laid out in the point mode: the
// dialog says so and stays; Cancel then leaves the text as it was.
TEST(PriceFormat, APriceWithoutCentsIsRefusedAndCancelChangesNothing) {
  LetteringWindow w("price_refused");
  ETextLine* text = w.Letter(QPoint(150, 200), "1299");
  ASSERT_NE(text, nullptr);
  const auto before = w.doc->StoreToBytes();
  const int steps = w.doc->m_undoStep;
  ScopedMessageRecorder messages;
  bool stayed = false;
  WhenModal<CFormatChiffre>([&](CFormatChiffre* d) {
    d->OkButton()->click();  // "1299" has no point
    const bool first = d->isVisible();
    d->PriceEdit()->setText("12.");
    d->OkButton()->click();  // no digit after it
    stayed = first && d->isVisible();
    d->findChild<QPushButton*>("cancel")->click();
  });
  w.Run(cmd::kFormatNumbers);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.Count(), 2u);
  EXPECT_EQ(messages.Messages()[0].text.ToUtf8(), LoadStringId(33076008).ToUtf8());
  EXPECT_EQ(w.doc->StoreToBytes(), before);
  EXPECT_EQ(w.doc->m_undoStep, steps);
}

// With no text selected the price is a new text at the document origin.
TEST(PriceFormat, WithoutATextThePriceIsANewTextAtTheOrigin) {
  LetteringWindow w("price_new");
  WhenModal<CFormatChiffre>([](CFormatChiffre* d) {
    EXPECT_TRUE(d->PriceEdit()->text().isEmpty());
    d->PriceEdit()->setText("5.49");
    d->OkButton()->click();
  });
  w.Run(cmd::kFormatNumbers);
  ASSERT_EQ(w.Texts().size(), 1u);
  ETextLine* made = w.Texts().front();
  EXPECT_EQ(Codes(*made), "549");
  EXPECT_EQ(made->Char(0).transform.m02, 0);
  EXPECT_EQ(made->Char(0).transform.m12, 0);
  EXPECT_NEAR(made->Char(1).transform.m00, 0.5 * made->Char(0).transform.m00, 1e-9);
  w.Run(kUndo);
  EXPECT_TRUE(w.Texts().empty());
}

// ---------------------------------------------------------------- numbers

// "Production de chiffre": twelve numbered texts with their frames in rows
// across the page from its top-left corner, selected, as one step.
TEST(NumberProduction, TwelveFramedNumbersInRowsFromThePagesTopLeftCorner) {
  LetteringWindow w("numbers_run");
  const auto before = w.doc->StoreToBytes();
  std::map<int, std::string> preset;
  WhenModal<DProductionchiffre>([&](DProductionchiffre* d) {
    for (int id : {3983, 4116, 3876, 4117, 3882, 4120, 4118, 4806}) preset[id] = d->Edit(id)->text().toStdString();
    d->Edit(4116)->setText("12");
    d->Edit(3876)->setText("A-");
    d->Border()->setChecked(true);
    d->OkButton()->click();
  });
  w.Run(cmd::kProduceNumbers);
  // Start 1, end 1, step 1; a quarter of an inch between the cells; the
  // characters of new lettering, half an inch.
  EXPECT_EQ(preset, (std::map<int, std::string>{{3983, "1"}, {4116, "1"}, {3876, ""}, {4117, ""},
                                                 {3882, "0,25"}, {4120, "0,25"}, {4118, "0,5"}, {4806, "1"}}));
  const std::vector<ETextLine*> texts = w.Texts();
  ASSERT_EQ(texts.size(), 12u);
  std::vector<EPath*> frames = w.LivePaths();
  ASSERT_EQ(frames.size(), 12u);
  int widest = 0;
  for (ETextLine* t : texts) widest = std::max(widest, EditingWindow::Box(t).Width());
  const CRect first = EditingWindow::Box(frames[0]);
  const int cellW = first.Width(), cellH = first.Height();
  EXPECT_EQ(cellH, 5000 + 2500);
  EXPECT_EQ(cellW, widest + 2500);
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.bottom, w.doc->m_pageHeight);  // the page's top
  const int columns = (w.doc->m_pageWidth + 2500) / cellW;
  ASSERT_GE(columns, 2);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(texts[i]->GetString().GetString()), "A-" + std::to_string(i + 1));
    EXPECT_TRUE(texts[i]->IsSelected());
    const CRect frame = EditingWindow::Box(frames[i]);
    EXPECT_EQ(frame.left, (i % columns) * cellW);
    EXPECT_EQ(frame.bottom, w.doc->m_pageHeight - (i / columns) * cellH);
    EXPECT_EQ(frame.Width(), cellW);
    EXPECT_EQ(frame.Height(), cellH);
    EXPECT_LE(frame.right, w.doc->m_pageWidth + 2500);
    // The text in its cell after half of each gap (its box measured again
    // from its letters, to a unit).
    const CRect box = EditingWindow::Box(texts[i]);
    EXPECT_NEAR(box.left, frame.left + 1250, 1);
    EXPECT_NEAR(box.top, frame.top + 1250, 1);
  }
  w.UndoRedoUndo(before, "numbers");
}

// Counting down by a step, no frames; the same start and end makes nothing;
// a step of 0 is refused and the dialog stays.
TEST(NumberProduction, CountsDownByItsStepAndRefusesAStepOfNothing) {
  LetteringWindow w("numbers_down");
  ScopedMessageRecorder messages;
  bool stayed = false;
  WhenModal<DProductionchiffre>([&](DProductionchiffre* d) {
    d->Edit(3983)->setText("10");
    d->Edit(4806)->setText("0");
    d->OkButton()->click();
    stayed = d->isVisible();
    d->Edit(4806)->setText("3");
    d->Edit(4117)->setText(" cm");
    d->OkButton()->click();
  });
  w.Run(cmd::kProduceNumbers);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_EQ(messages.Messages()[0].text.ToUtf8(), LoadStringId(2251011).ToUtf8());
  std::vector<std::string> made;
  for (ETextLine* t : w.Texts()) made.push_back(t->GetString().GetString());
  EXPECT_EQ(made, (std::vector<std::string>{"10 cm", "7 cm", "4 cm", "1 cm"}));
  EXPECT_TRUE(w.LivePaths().empty());

  const auto before = w.doc->StoreToBytes();
  WhenModal<DProductionchiffre>([](DProductionchiffre* d) {
    d->Edit(3983)->setText("5");
    d->Edit(4116)->setText("5");
    d->OkButton()->click();
  });
  w.Run(cmd::kProduceNumbers);
  EXPECT_EQ(w.doc->StoreToBytes(), before);
}

// A French sign maker's plates, in centimetres: "N° " before each number
// and " é" after it, 1 to 25 in letters 2 cm high. The texts keep their
// accents, stand in cells 2 cm high plus the gap, come and go as one step,
// reopen the same from the saved drawing.
TEST(NumberProduction, TwentyFivePlatesInCentimetresKeepTheirAccentsAndReopen) {
  LetteringWindow w("numbers_plates");
  g_displayUnit = 0;  // cm
  const auto before = w.doc->StoreToBytes();
  WhenModal<DProductionchiffre>([](DProductionchiffre* d) {
    d->Edit(3983)->setText("1");
    d->Edit(4116)->setText("25");
    d->Edit(3876)->setText(QString::fromUtf8("N° "));
    d->Edit(4117)->setText(QString::fromUtf8(" é"));
    d->Edit(3882)->setText("0.5");
    d->Edit(4120)->setText("0.5");
    d->Edit(4118)->setText("2");
    d->Border()->setChecked(true);
    d->OkButton()->click();
  });
  w.Run(cmd::kProduceNumbers);
  const std::vector<ETextLine*> texts = w.Texts();
  ASSERT_EQ(texts.size(), 25u);
  const std::vector<EPath*> frames = w.LivePaths();
  ASSERT_EQ(frames.size(), 25u);
  // Each plate's letters, accents and all, inside its frame.
  for (int i = 0; i < 25; ++i) {
    const CRect text = EditingWindow::Box(texts[i]), frame = EditingWindow::Box(frames[i]);
    EXPECT_TRUE(text.left >= frame.left && text.right <= frame.right && text.top >= frame.top &&
                text.bottom <= frame.bottom)
        << i << ": text " << text.left << "," << text.top << "," << text.right << "," << text.bottom << " frame "
        << frame.left << "," << frame.top << "," << frame.right << "," << frame.bottom;
  }
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(texts[i]->GetString().ToUtf8(), "N° " + std::to_string(i + 1) + " é") << i;
  // 2 cm and half a centimetre, in document units.
  const int cell = static_cast<int>(std::lround(20000 / 2.54)) + static_cast<int>(5000 / 2.54);
  // The rows go down the page a cell apart (the boxes measured again from
  // the letters, to a unit).
  std::vector<int> rowTops;
  for (ETextLine* t : texts) {
    const int top = EditingWindow::Box(t).bottom;
    if (rowTops.empty() || std::abs(rowTops.back() - top) > 2) rowTops.push_back(top);
  }
  ASSERT_GE(rowTops.size(), 2u);
  for (std::size_t i = 1; i < rowTops.size(); ++i) EXPECT_NEAR(rowTops[i - 1] - rowTops[i], cell, 2) << i;
  w.UndoRedoUndo(before, "plates");
  w.RedoSaveAndReopen("plates.ovn");
}

// Numbered plates cut from the cutting panel to a file: the layer of the
// lettering's colour traces every outline of every number once, the
// accent of "É" and the counters of the figures among them.
TEST(NumberProduction, TheNumbersOutlinesReachTheCuttersStream) {
  LetteringWindow w("numbers_cut");
  InstallHpglCutter();
  WhenModal<DProductionchiffre>([](DProductionchiffre* d) {
    d->Edit(3983)->setText("8");
    d->Edit(4116)->setText("10");
    d->Edit(3876)->setText(QString::fromUtf8("É"));
    d->OkButton()->click();
  });
  w.Run(cmd::kProduceNumbers);
  const std::vector<ETextLine*> texts = w.Texts();
  ASSERT_EQ(texts.size(), 3u);
  std::size_t outlines = 0;
  for (ETextLine* t : texts) {
    std::vector<EPath*> glyphs;
    t->AppendWeldOutlines(ScreenMeasureDC(), glyphs);
    outlines += glyphs.size();
    for (EPath* g : glyphs) delete g;
  }
  // É8: 2 + 3, É9: 2 + 2, É10: 2 + 1 + 2.
  EXPECT_EQ(outlines, 14u);
  const COLORREF ink = texts[0]->GetBrushColor();
  CommandEntry(w.frame, cmd::kCutPanel)->trigger();
  Flush();
  auto* panel = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, panel->toFile->height() / 2));
  ASSERT_TRUE(panel->toFile->isChecked());
  ASSERT_TRUE(ClickLayerSwatch(panel, ink));
  const std::string sent = CutToFile(panel, w.box.dir / "plates.cut");
  const std::regex penDown(R"(PU-?\d+,-?\d+;PD)");
  const auto runs = std::distance(std::sregex_iterator(sent.cbegin(), sent.cend(), penDown), std::sregex_iterator());
  EXPECT_EQ(runs, static_cast<long>(outlines)) << sent;
  QTest::mouseClick(panel->backButton, Qt::LeftButton);
  Flush();
}

// The number window's caption, its step and its frames' check box in each
// language: the step reads "Step:" in the French window too, as it always
// has.
TEST(NumberProduction, TheWindowNamesItsStepAndBorderInEachLanguage) {
  struct Case {
    const char* language;
    const char* caption;
    const char* step;
    const char* border;
  };
  for (const Case& c : {Case{"fr", "Production de chiffre", "Step:", "Bordure"},
                        Case{"en", "Number production", "Step:", "Border"}}) {
    SCOPED_TRACE(c.language);
    LanguageForScope lang(c.language);
    LetteringWindow w("numbers_texts");
    QString caption, border;
    QStringList labels;
    WhenModal<DProductionchiffre>([&](DProductionchiffre* d) {
      caption = d->windowTitle();
      border = d->Border()->text();
      for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
      d->findChild<QPushButton*>("cancel")->click();
    });
    w.Run(cmd::kProduceNumbers);
    EXPECT_EQ(caption.toStdString(), c.caption);
    EXPECT_EQ(border.toStdString(), c.border);
    EXPECT_TRUE(labels.contains(QString::fromUtf8(c.step))) << labels.join('|').toStdString();
  }
}

// What the number window refuses, each with its message while the window
// stays open and nothing of the drawing is lost: a start that is no number,
// letters of no height (0 or below), more numbers than it makes at once.
TEST(NumberProduction, RefusesNoNumberNoHeightAndTooManyAndKeepsTheDrawing) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope lang(language);
    LetteringWindow w("numbers_refused");
    g_displayUnit = 5;  // mm
    const auto before = w.doc->StoreToBytes();
    ScopedMessageRecorder messages;
    std::vector<bool> stayed;
    WhenModal<DProductionchiffre>([&](DProductionchiffre* d) {
      d->Edit(4116)->setText("12");
      d->Edit(3983)->setText("un");
      d->OkButton()->click();
      stayed.push_back(d->isVisible());
      d->Edit(3983)->setText("1");
      for (const char* height : {"0", "-3"}) {
        d->Edit(4118)->setText(height);
        d->OkButton()->click();
        stayed.push_back(d->isVisible());
      }
      d->Edit(4118)->setText("10");
      d->Edit(4116)->setText("2000000");
      d->OkButton()->click();
      stayed.push_back(d->isVisible());
      d->findChild<QPushButton*>("cancel")->click();
    });
    w.Run(cmd::kProduceNumbers);
    EXPECT_EQ(stayed, (std::vector<bool>{true, true, true, true}));
    std::vector<std::string> said;
    for (const auto& m : messages.Messages()) said.push_back(m.text.ToUtf8());
    EXPECT_EQ(said, (std::vector<std::string>{LoadStringId(kStrEnterInteger).ToUtf8(), LoadStringId(2251013).ToUtf8(),
                                              LoadStringId(2251013).ToUtf8(), LoadStringId(2251012).ToUtf8()}));
    EXPECT_EQ(w.doc->StoreToBytes(), before);
  }
}

// The spacings and the height take the decimal comma and the point in
// either language; a text with two marks ("1,2,3", "1.2,3") is no number:
// "Entrez un nombre." ("Please enter a number." in English), the window stays and
// the drawing is kept.
TEST(NumberProduction, ReadsEitherDecimalMarkAndRefusesTwoMarksInBothLanguages) {
  struct Case {
    const char* language;
    const char* spacing;
    const char* height;
    bool made;
  };
  const Case cases[] = {
      {"fr", "0,25", "0,5", true},    {"fr", "0.25", "0.5", true},    {"en", "0.25", "0.5", true},
      {"en", "0,25", "0,5", true},    {"fr", "0,25", "1,2,3", false}, {"fr", "0.25", "1.2,3", false},
      {"en", "0.25", "1,2,3", false}, {"en", "1.2,3", "0.5", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.spacing + " " + c.height);
    LanguageForScope lang(c.language);
    LetteringWindow w("numbers_marks");
    const auto before = w.doc->StoreToBytes();
    ScopedMessageRecorder messages;
    bool stayed = false;
    QString kept;
    WhenModal<DProductionchiffre>([&](DProductionchiffre* d) {
      d->Edit(4116)->setText("2");
      d->Edit(3882)->setText(c.spacing);
      d->Edit(4120)->setText(c.spacing);
      d->Edit(4118)->setText(c.height);
      d->Border()->setChecked(true);
      d->OkButton()->click();
      stayed = d->isVisible();
      kept = d->Edit(4118)->text();
      if (stayed) d->findChild<QPushButton*>("cancel")->click();
    });
    w.Run(cmd::kProduceNumbers);
    EXPECT_EQ(stayed, !c.made);
    EXPECT_EQ(kept, QString(c.height));
    if (c.made) {
      EXPECT_EQ(messages.Count(), 0u);
      ASSERT_EQ(w.Texts().size(), 2u);
      // Letters half an inch high, a quarter of an inch round them.
      const std::vector<EPath*> frames = w.LivePaths();
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(EditingWindow::Box(frames[0]).Height(), 5000 + 2500);
    } else {
      ASSERT_EQ(messages.Count(), 1u);
      EXPECT_EQ(messages.Last().text.ToUtf8(), c.language[0] == 'f' ? "Entrez un nombre." : "Please enter a number.");
      EXPECT_EQ(w.doc->StoreToBytes(), before);
    }
  }
}

// ---------------------------------------------------------------- a text over the selection

// The panel's "Remplace Texte" (a button it keeps hidden) puts the word of
// its hidden edit over the selected box, 3 by 1 inches: the new text's box
// is the selection's; the box itself stays; Undo takes the text away.
TEST(ReplaceText, TheWordFillsTheSelectedBoxAsOneStep) {
  LetteringWindow w("replace_text");
  auto* box = new EPath();
  box->m_points = {{10000, 10000}, {40000, 10000}, {40000, 20000}, {10000, 20000}, {10000, 10000}};
  box->m_kinds = {kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine};
  box->m_closed = 1;
  box->SetPenWidth(0, 0);
  box->RecalcBounds(1);
  box->Select(TRUE);
  w.doc->AddElement(box, false);
  w.doc->RecomputeSelectionKinds(w.doc->m_elements);
  QAction* vectorize = w.BarButton(Bar::kBitmapTools, cmd::kAutoVectorize);
  ASSERT_NE(vectorize, nullptr);
  // No picture in the drawing: the panel asks for one first; none is given.
  WhenModal<QDialog>([](QDialog* d) { d->reject(); });
  vectorize->trigger();
  QApplication::processEvents();
  CVectorization* panel = g_pVectorizationPanel;
  ASSERT_NE(panel, nullptr);
  auto* edit = panel->findChild<QLineEdit*>("4823");
  auto* button = qobject_cast<QPushButton*>(panel->Control(CVectorization::kReplaceText));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(edit->isVisible());
  EXPECT_FALSE(button->isVisible());
  const auto before = w.doc->StoreToBytes();
  edit->setText("SIGN");
  button->click();
  QApplication::processEvents();
  ASSERT_EQ(w.Texts().size(), 1u);
  ETextLine* text = w.Texts().front();
  EXPECT_EQ(std::string(text->GetString().GetString()), "SIGN");
  const CRect got = EditingWindow::Box(text);
  EXPECT_NEAR(got.left, 10000, 2);
  EXPECT_NEAR(got.top, 10000, 2);
  EXPECT_NEAR(got.right, 40000, 2);
  EXPECT_NEAR(got.bottom, 20000, 2);
  EXPECT_EQ(EditingWindow::Box(box), CRect(10000, 10000, 40000, 20000));
  EXPECT_TRUE(box->IsSelected());
  w.UndoRedoUndo(before, "replace text");
  delete g_pVectorizationPanel;
}

// ---------------------------------------------------------------- path properties

// "Propriétés" of the drawing tools' context menu lists, for a selected
// path, whether it is closed, its lines as a shape, its number of nodes and
// its direction (turning with y upwards).
TEST(PathProperties, ClosedOrOpenNodesAndDirection) {
  struct Case {
    const char* name;
    std::vector<CPoint> points;
    int closed;
    UINT state, direction;
  };
  const Case cases[] = {
      {"counter-clockwise square", {{10000, 10000}, {30000, 10000}, {30000, 30000}, {10000, 30000}, {10000, 10000}}, 1,
       2425, 2554},
      {"clockwise square", {{10000, 10000}, {10000, 30000}, {30000, 30000}, {30000, 10000}, {10000, 10000}}, 1, 2425,
       2538},
      {"open corner", {{10000, 10000}, {30000, 10000}, {30000, 30000}}, 0, 2426, 2538},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LetteringWindow w("path_properties");
    EPath* p = LinePath(c.points, c.closed);
    p->Select(TRUE);
    w.doc->AddElement(p, false);
    w.doc->RecomputeSelectionKinds(w.doc->m_elements);
    std::string shown;
    WhenModal<QDialog>([&shown](QDialog* d) {
      if (auto* text = d->findChild<QPlainTextEdit*>()) shown = text->toPlainText().toStdString();
      d->accept();
    });
    w.Choose(kRectangleTool);
    w.ChooseInContext(2176, kProperties);
    QApplication::processEvents();
    std::vector<std::string> lines;
    std::string line;
    for (char ch : shown + "\n") {
      if (ch == '\n') {
        lines.push_back(line);
        line.clear();
      } else {
        line += ch;
      }
    }
    const std::string state = LoadStringId(c.state).ToUtf8();
    const std::string count = LoadStringId(2707).ToUtf8() + " : " + std::to_string(c.points.size());
    const std::string direction = LoadStringId(c.direction).ToUtf8();
    const auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
    const auto stateAt = at(state), countAt = at(count), directionAt = at(direction);
    ASSERT_LT(stateAt, static_cast<long>(lines.size())) << shown;
    ASSERT_LT(countAt, static_cast<long>(lines.size())) << shown;
    ASSERT_LT(directionAt, static_cast<long>(lines.size())) << shown;
    // In that order, with the shape's lines (the pen's among them) between
    // the first and the count.
    EXPECT_LT(stateAt, countAt);
    EXPECT_EQ(directionAt, countAt + 1);
    const std::string pen = LoadStringId(2402).ToUtf8();
    bool penBetween = false;
    for (auto i = stateAt + 1; i < countAt; ++i) penBetween = penBetween || lines[i].rfind(pen, 0) == 0;
    EXPECT_TRUE(penBetween) << shown;
    w.Choose(kSelectionToolCommand);
  }
}

}  // namespace generated_texts_gui_test
