// A lettered sign made from the main window: a plaque dragged with the
// rectangle tool, two lines of lettering typed in the program's own vector
// font, a drop shadow of the letters in a second colour and a cut outline
// round them in a third, every colour taken from the palette. Each action is
// one step of the history; the whole road is undone back to the empty
// drawing and redone, each step giving back the bytes it made. The sign is
// saved, closed and opened again, cut colour by colour to files with a
// weeding border, and printed to a PDF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/path/contour_panel.h"
#include "app/text/font_chooser.h"
#include "app/path/offset_dialogs.h"
#include "app/edit/selection_commands.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "document/fonts.h"
#include "fonts/shipped_fonts.h"
#include "path/path.h"
#include "platform/message.h"
#include "app/testing/road_window.h"
#include "text/text_settings.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace lettered_sign_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0), kNavy = RGB(0, 0, 128), kBlack = 0, kGreen = RGB(0, 128, 0);

struct SignWindow : RoadWindow {
  explicit SignWindow(const char* name) : RoadWindow(name) {}
  // A click with the text tool, the lines typed with Return between them;
  // the selection tool again.
  void TypeLines(QPoint at, const std::vector<const char*>& lines) {
    BarButton(Bar::kToolsPalette, kTextTool)->trigger();
    Click(at);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(view, Qt::Key_Return);
      QTest::keyClicks(view, lines[i]);
    }
    QApplication::processEvents();
    BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
    QApplication::processEvents();
  }
  // How many pixels inside a device box are green-ish (a hairline is
  // smoothed into the colours beside it).
  int Greenish(const CRect& box) {
    const QImage image = Picture();
    int n = 0;
    for (int y = std::max<int>(0, box.top); y < std::min<int>(image.height(), box.bottom); ++y)
      for (int x = std::max<int>(0, box.left); x < std::min<int>(image.width(), box.right); ++x) {
        const QRgb c = image.pixel(x, y);
        n += qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40 ? 1 : 0;
      }
    return n;
  }
  ETextLine* TheText() const {
    for (SElem* e : Live())
      if (e->IsTextLine()) return e->GetTextLine();
    return nullptr;
  }
  // A device box of a drawing box.
  CRect OnScreen(const CRect& b) {
    CRect d = view->View().DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    return d;
  }
};

int SlotOf(const CDlgColorSetting* palette, COLORREF c) {
  for (std::size_t i = 0; palette && i < palette->Entries().size(); ++i)
    if (palette->Entries()[i].color == c) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(LetteredSignRoad, TwoLinesShadowedAndOutlinedOnAPlaqueSavedCutColourByColourAndPrinted) {
  SignWindow w("lettered_sign_road");
  ScopedMessageRecorder messages;
  ResetTextSettings();
  // The program's standard vector font in the user's font folder, as an
  // installation leaves it.
  const fs::path fontFolder = CDocFonts::VectorFontFolder();
  fs::create_directories(fontFolder);
  for (const char* f : {"Helve.vlm", "Helveind.vlm", "WinFile.NAM"})
    fs::copy_file(fonts::ShippedFontFolder() / f, fontFolder / f, fs::copy_options::overwrite_existing);
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  std::map<COLORREF, int> slot;
  for (COLORREF c : {kYellow, kNavy, kBlack, kGreen}) {
    slot[c] = SlotOf(palette, c);
    ASSERT_GE(slot[c], 0) << "the built-in palette has " << std::hex << c;
    ASSERT_LT(slot[c], 12) << "in its first group of swatches";
  }
  // Fill and outline from one swatch: a left click, then a right click.
  const auto colourBoth = [&](COLORREF c) {
    w.PaletteClick(palette, slot[c], Qt::LeftButton);
    w.PaletteClick(palette, slot[c], Qt::RightButton);
  };

  Road road(w);

  // 1. The plaque dragged with the rectangle tool: drawn without fill, as
  // every new shape is, then yellow from the palette.
  const CRect plaqueBox(4000, 2000, 70000, 36000);
  EPath* plaque = w.DrawRectangle(w.Dev(CPoint(plaqueBox.left, plaqueBox.bottom)), w.Dev(CPoint(plaqueBox.right, plaqueBox.top)));
  ASSERT_NE(plaque, nullptr);
  EXPECT_FALSE(plaque->IsFilled());
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(6000, 6000))), RGB(255, 255, 255)) << "no fill yet";
  road.Done("plaque");
  colourBoth(kYellow);
  plaque = w.LivePaths().front();
  EXPECT_EQ(plaque->GetBrushColor(), kYellow);
  EXPECT_EQ(plaque->GetPenColor(), kYellow);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(6000, 6000))), kYellow);
  road.Done("plaque yellow", 2);

  // 2. The vector font chosen with Ctrl+F; two lines typed on the plaque.
  w.ClickOnPaper();
  w.ChooseFont(false, "Helve");
  EXPECT_EQ(TextSettings().fontKind, 0);
  w.TypeLines(w.Dev(CPoint(8000, 22000)), {"PAIN", "CHAUD"});
  ETextLine* text = w.TheText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->GetString().GetString()), "PAIN\rCHAUD");
  EXPECT_FALSE(text->IsTrueTypeChar(0));
  road.Done("typing two lines");
  text = w.TheText();
  const CRect textBox = w.Box(text);
  // The second line stands below the first.
  {
    CRect first(text->Char(0).box), second(text->Char(5).box);
    first.NormalizeRect();
    second.NormalizeRect();
    EXPECT_LT(second.bottom, first.top) << "CHAUD under PAIN";
    EXPECT_EQ(text->Char(5).transform.m02, text->Char(0).transform.m02) << "both lines start at the click";
  }
  EXPECT_GT(w.Ink(w.DeviceBox(text)), 300) << "the letters show";

  // 3. The letters clicked, navy from the palette.
  w.ClickOn(CPoint(textBox.left + 300, textBox.bottom - 2000));
  ASSERT_EQ(w.Selected().size(), 1u);
  colourBoth(kNavy);
  text = w.TheText();
  EXPECT_EQ(text->GetBrushColor(), kNavy);
  road.Done("letters navy", 2);
  text = w.TheText();
  EXPECT_GT(w.Shown(kNavy, w.DeviceBox(text)), 500);

  // 4. A drop shadow of the letters, "Chemin > Opération > Ombrage": black
  // chosen from the dialog's colour button, cast down and to the right.
  ASSERT_EQ(w.Selected().size(), 1u);
  const std::size_t beforeShadow = w.Live().size();
  bool colourAsked = false;
  WhenModal<CShadowDlg>([&](CShadowDlg* d) {
    WhenModal<QColorDialog>([&](QColorDialog* c) {
      colourAsked = true;
      c->setCurrentColor(QColor(0, 0, 0));
      c->accept();
    });
    d->findChild<QPushButton*>("button3395")->click();
    d->Directions()->button(4)->click();
    d->findChild<QPushButton*>("ok")->click();
  });
  w.Choose(cmd::kShadowSelection);
  EXPECT_TRUE(colourAsked);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2628u);
  std::vector<SElem*> shadow = w.Selected();
  ASSERT_FALSE(shadow.empty());
  EXPECT_EQ(w.Live().size(), beforeShadow + shadow.size());
  CRect shadowBox = w.Box(shadow.front());
  for (SElem* e : shadow) {
    EXPECT_TRUE(e->IsPath());
    EXPECT_EQ(e->GetPenColor(), kBlack);
    shadowBox.UnionRect(shadowBox, w.Box(e));
  }
  EXPECT_GT(shadowBox.right, textBox.right + 500) << "the shadow reaches right of the letters";
  EXPECT_LT(shadowBox.top, textBox.top - 500) << "and below them";
  // Filled black from the palette straight away, the shadow still selected
  // (a Redo of the shadow would select the letters with them).
  w.PaletteClick(palette, slot[kBlack], Qt::LeftButton);
  for (SElem* e : w.Selected()) EXPECT_EQ(e->GetBrushColor(), kBlack);
  EXPECT_EQ(w.TheText()->GetBrushColor(), kNavy) << "the letters keep their colour";
  road.Done("shadow, filled black", 2);
  EXPECT_GT(w.Shown(kBlack, w.OnScreen(shadowBox)), 300);

  // 5. A cut outline 3 mm round the letters from "Outils > Contour", green
  // chosen from the panel's colour button.
  w.ClickOnPaper();
  w.ClickOn(CPoint(textBox.left + 300, textBox.bottom - 2000));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_TRUE(w.Selected().front()->IsTextLine());
  const std::size_t beforeContour = w.Live().size();
  CContourPanel* contour = w.ContourPanelAt("3");
  ASSERT_NE(contour, nullptr);
  WhenModal<QColorDialog>([](QColorDialog* c) {
    c->setCurrentColor(QColor(0, 128, 0));
    c->accept();
  });
  contour->findChild<QPushButton*>("swatch4324")->click();
  QApplication::processEvents();
  EXPECT_EQ(contour->Colour(), kGreen);
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2486u);
  // The outline round the letters and the insides of their counters: paths
  // without fill, selected with the letters.
  std::vector<SElem*> outline;
  for (SElem* e : w.Selected())
    if (!e->IsTextLine()) outline.push_back(e);
  ASSERT_EQ(w.Live().size(), beforeContour + outline.size());
  ASSERT_FALSE(outline.empty());
  CRect ringBox = w.Box(outline.front());
  for (SElem* e : outline) {
    EXPECT_TRUE(e->IsPath());
    EXPECT_FALSE(e->IsFilled());
    EXPECT_EQ(e->GetPenColor(), kGreen);
    ringBox.UnionRect(ringBox, w.Box(e));
  }
  // 3 mm out on every side of the letters.
  const int grown = static_cast<int>(std::lround(3 / 25.4 * 10000));
  EXPECT_NEAR(ringBox.left, textBox.left - grown, 30);
  EXPECT_NEAR(ringBox.top, textBox.top - grown, 30);
  EXPECT_NEAR(ringBox.right, textBox.right + grown, 30);
  EXPECT_NEAR(ringBox.bottom, textBox.bottom + grown, 30);
  road.Done("contour");

  // 6. The whole road undone with Ctrl+Z back to the empty drawing, each
  // step giving back the bytes before it, then redone with Ctrl+Y.
  ASSERT_EQ(road.Size(), 7u);
  road.UndoAll();
  EXPECT_TRUE(w.Live().empty());
  EXPECT_EQ(w.Shown(kYellow, w.OnScreen(plaqueBox)), 0) << "an empty page";
  road.RedoAll();

  // 7. The outline lies right under the letters, above the plaque: it shows
  // green round the letters, not only in the insides of their counters. The
  // plaque clicked by its corner and sent to the back with Shift+End (where
  // it is already) changes nothing shown and is no step of the history.
  {
    const std::vector<SElem*> live = w.Live();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.front()->GetBrushColor(), kYellow) << "the plaque stays at the back";
    const auto textAt = std::find_if(live.begin(), live.end(), [](SElem* e) { return e->IsTextLine(); });
    ASSERT_NE(textAt, live.end());
    int rings = 0;
    for (auto at = live.begin(); at != live.end(); ++at) {
      if ((*at)->IsTextLine() || !(*at)->IsPath() || (*at)->GetPenColor() != kGreen) continue;
      ++rings;
      EXPECT_TRUE(at > live.begin() && at < textAt) << "the outline lies between the plaque and the letters";
    }
    EXPECT_EQ(rings, static_cast<int>(outline.size()));
  }
  const int greenInLetters = w.Greenish(w.OnScreen(textBox));  // the insides of the counters
  const int greenShown = w.Greenish(w.OnScreen(ringBox));
  EXPECT_GT(greenShown, greenInLetters + 500) << "the outline shows green round the letters";
  w.ClickOn(CPoint(plaqueBox.left + 1000, plaqueBox.top + 1000));
  ASSERT_EQ(w.Selected().size(), 1u);
  EXPECT_EQ(w.Selected().front()->GetBrushColor(), kYellow);
  w.Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(w.Live().front()->GetBrushColor(), kYellow);
  EXPECT_EQ(w.doc->m_undoStep, road.Last().steps) << "an order change is no step of the history";
  EXPECT_NEAR(w.Greenish(w.OnScreen(ringBox)), greenShown, 100) << "the plaque was at the back already";

  // What the screen shows: the plaque yellow, the letters navy, their
  // shadow black beside them and the outline green round them.
  w.ClickOnPaper();
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(plaqueBox.left + 1000, plaqueBox.top + 1000))), kYellow);
  EXPECT_GT(w.Shown(kNavy, w.OnScreen(textBox)), 10000);
  EXPECT_GT(w.Shown(kBlack, w.OnScreen(shadowBox)), 5000);
  EXPECT_GT(w.Greenish(w.OnScreen(ringBox)), 2000);

  // 8. Saved, closed and opened again: every element back, the same bytes.
  w.ExpectTheSameAfterReopening("pain_chaud.ovn");
  const auto reopenedBytes = w.Bytes();
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(plaqueBox.left + 1000, plaqueBox.top + 1000))), kYellow);
  EXPECT_GT(w.Shown(kNavy, w.OnScreen(textBox)), 10000);
  ASSERT_NE(w.TheText(), nullptr);
  EXPECT_EQ(std::string(w.TheText()->GetString().GetString()), "PAIN\rCHAUD");
  EXPECT_FALSE(w.TheText()->IsTrueTypeChar(0)) << "still the vector font";

  // 9. Cut colour by colour to files from "Fichier > Découpe", the weeding
  // border ticked: one job a colour, each holding that colour's outlines
  // alone and a closed frame round them.
  std::map<COLORREF, std::vector<CRect>> drawn;  // the outlines of each colour, letters aside
  for (SElem* e : w.Live())
    if (e->IsPath()) drawn[e->GetPenColor()].push_back(w.Box(e));
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  {
    const std::vector<COLORREF> layers = cut->Panel().LayerColors();
    EXPECT_EQ(std::set<COLORREF>(layers.begin(), layers.end()), (std::set<COLORREF>{kYellow, kNavy, kBlack, kGreen}));
  }
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  if (!cut->weed->isChecked()) QTest::mouseClick(cut->weed, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->weed->height() / 2));
  ASSERT_TRUE(cut->weed->isChecked());
  struct Job {
    COLORREF colour;
    const char* file;
  };
  for (const Job& job : {Job{kYellow, "plaque.plt"}, Job{kNavy, "letters.plt"}, Job{kBlack, "shadow.plt"},
                         Job{kGreen, "outline.plt"}}) {
    SCOPED_TRACE(job.file);
    ASSERT_TRUE(ClickLayerSwatch(cut, job.colour));
    ASSERT_TRUE(cut->toFile->isChecked());
    ASSERT_TRUE(cut->weed->isChecked());
    // The view holds the layer's cutting copies alone: the letters as paths,
    // every one closed (where letters touch, the shadow leaves no open
    // sliver for the knife to stab).
    std::vector<CRect> outlines;
    int open = 0;
    for (SElem* e : w.Live()) {
      EXPECT_EQ(e->GetPenColor(), job.colour);
      if (!e->IsPath()) continue;
      if (static_cast<EPath*>(e)->m_closed)
        outlines.push_back(w.Box(e));
      else
        ++open;
    }
    EXPECT_EQ(open, 0);
    ASSERT_FALSE(outlines.empty());
    if (job.colour != kNavy) {
      EXPECT_EQ(outlines.size() + open, drawn[job.colour].size());
    }
    CRect all = outlines.front();
    for (const CRect& b : outlines) all.UnionRect(all, b);
    const fs::path file = w.box.dir / job.file;
    std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, file));
    ASSERT_FALSE(strokes.empty());
    // (No orientation stroke on the HP-GL cutter.)
    EXPECT_EQ(strokes.size(), outlines.size() + open + 1) << "the outlines and the weeding border";
    EXPECT_EQ(std::count_if(strokes.begin(), strokes.end(), [](const Stroke& st) { return st.front() == st.back(); }),
              static_cast<std::ptrdiff_t>(outlines.size() + 1))
        << "the closed outlines and the border closed";
    for (const CRect& b : outlines)
      EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "no closed stroke round " << b.left << "," << b.top << " " << b.right
                                                  << "," << b.bottom;
    // The border: a closed stroke round the layer, as far out on every side.
    const CPoint low = Steps(CPoint(all.left, all.top)), high = Steps(CPoint(all.right, all.bottom));
    const auto border = std::find_if(strokes.begin(), strokes.end(), [&](const Stroke& st) {
      const CRect b = BoxOf(st);
      return b.left < low.x && b.top < low.y && b.right > high.x && b.bottom > high.y;
    });
    ASSERT_NE(border, strokes.end()) << "no weeding border";
    {
      const CRect b = BoxOf(*border);
      const int margin = low.x - b.left;
      EXPECT_NEAR(low.y - b.top, margin, 3);
      EXPECT_NEAR(b.right - high.x, margin, 3);
      EXPECT_NEAR(b.bottom - high.y, margin, 3);
    }
    // Nothing of another colour: every other stroke lies in the layer's box.
    for (auto st = strokes.begin(); st != strokes.end(); ++st) {
      if (st == border) continue;
      const CRect b = BoxOf(*st);
      EXPECT_TRUE(b.left >= low.x - 2 && b.top >= low.y - 2 && b.right <= high.x + 2 && b.bottom <= high.y + 2);
    }
    for (const auto& [colour, boxes] : drawn) {
      if (colour == job.colour) continue;
      for (const CRect& b : boxes) {
        const bool alsoOurs = std::find(outlines.begin(), outlines.end(), b) != outlines.end();
        if (!alsoOurs) {
          EXPECT_FALSE(ClosedStrokeRound(strokes, b)) << "an outline of another colour is cut";
        }
      }
    }
    Hp2xxReading(file);
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.Bytes(), reopenedBytes) << "the drawing as it was";

  // 10. Printed ("Fichier > Imprimer") to a PDF: the ink spans the plaque,
  // and the page Ghostscript renders shows the four colours.
  const fs::path pdf = w.box.dir / "pain_chaud.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  {
    const std::vector<double> ink = GhostscriptInkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    const CRect all = w.Extent();
    EXPECT_NEAR(ink[2] - ink[0], all.Width() / 10000.0 * 72, 2.0);
    EXPECT_NEAR(ink[3] - ink[1], all.Height() / 10000.0 * 72, 2.0);
    const fs::path png = w.box.dir / "pain_chaud.png";
    QProcess gs;
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r72",
                    QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
    ASSERT_TRUE(gs.waitForFinished(60000));
    const QImage page(QString::fromStdString(png.string()));
    ASSERT_FALSE(page.isNull());
    std::map<COLORREF, int> seen;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QRgb p = page.pixel(x, y);
        for (COLORREF c : {kYellow, kNavy, kBlack})
          if (std::abs(qRed(p) - GetRValue(c)) + std::abs(qGreen(p) - GetGValue(c)) + std::abs(qBlue(p) - GetBValue(c)) <= 12)
            ++seen[c];
        if (qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40) ++seen[kGreen];
      }
    EXPECT_GT(seen[kYellow], 10000);
    EXPECT_GT(seen[kNavy], 2000);
    EXPECT_GT(seen[kBlack], 1000);
    EXPECT_GT(seen[kGreen], 200);
  }
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace lettered_sign_road_test
