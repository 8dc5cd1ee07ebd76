// A two-colour vinyl sign with a gradient panel, made from the main window:
// the shapes coloured from the palette window, a colour of the sign's own
// typed into the palette and added to it, the palette saved to a file and
// loaded back; a gradient put on the panel from the gradient tool's editor;
// a lighter tint taken from the shade bar; the colour read-out in CMYK; the
// two vinyl colours trapped; the sign saved and opened again, printed to a
// PDF and cut colour by colour. Each step is checked on the screen, in the
// undo history and in the stored bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QProcess>
#include <QPushButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/cutting/cutting_commands.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/path/offset_dialogs.h"
#include "color/gradient.h"
#include "color/pen_defaults.h"
#include "color/palette.h"
#include "color/palette_file.h"
#include "color/widgets/color_library_dialog.h"
#include "color/widgets/color_list_widgets.h"
#include "color/color_readout.h"
#include "color/widgets/color_readout_window.h"
#include "color/widgets/color_services.h"
#include "color/widgets/gradient_editor.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "elements/shape.h"
#include "platform/message.h"
#include "app/testing/road_window.h"
#include "view/file_commands.h"
#include "app/testing/file_dialog_answer.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace colour_job_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
// The sign's own blue, typed into the palette window.
constexpr COLORREF kSignBlue = RGB(0, 90, 170);

// The palette slot of a colour, -1 when the palette lacks it.
int SlotOf(const CDlgColorSetting* palette, COLORREF c) {
  for (std::size_t i = 0; palette && i < palette->Entries().size(); ++i)
    if (palette->Entries()[i].color == c) return static_cast<int>(i);
  return -1;
}

// Pages the swatches to the group holding the slot.
void ShowSlot(CDlgColorSetting* palette, int slot) {
  while (palette->ShownGroup() < slot / 12) static_cast<QToolButton*>(palette->Control(kCtlDown))->click();
  while (palette->ShownGroup() > slot / 12) static_cast<QToolButton*>(palette->Control(kCtlUp))->click();
}

double PolygonArea(const EPath* p) {
  double a = 0;
  const auto& q = p->m_points;
  for (std::size_t i = 0; i + 1 < q.size(); ++i)
    a += static_cast<double>(q[i].x) * q[i + 1].y - static_cast<double>(q[i + 1].x) * q[i].y;
  if (!q.empty() && q.front() != q.back())
    a += static_cast<double>(q.back().x) * q.front().y - static_cast<double>(q.front().x) * q.back().y;
  return std::abs(a) / 2;
}

// The point of the gradient editor's stop bar at a position (0 to 100).
QPoint StopPoint(CColor* d, double position) {
  const QRect bar = d->StopBarRect();
  return QPoint(d->Stops().StopX(position), bar.top() + bar.height() - 2);
}

// A double click on the editor's stop at the position, answered in the
// colour dialog with the colour.
void RecolourStop(CColor* d, double position, COLORREF c, QString* title = nullptr) {
  WhenModal<QColorDialog>([c, title](QColorDialog* dialog) {
    if (title) *title = dialog->windowTitle();
    dialog->setCurrentColor(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    dialog->accept();
  });
  const QPoint p = StopPoint(d, position);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), QPointF(d->mapToGlobal(p)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(d, &dbl);
}

}  // namespace

TEST(ColourJobRoad, TwoColourSignOnAGradientPanelTrappedSavedPrintedAndCutByColour) {
  RoadWindow w("colour_job_road");
  ScopedMessageRecorder messages;
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);

  // 1. The panel and the two vinyl shapes dragged with the rectangle tool,
  // one step each; the blue shape overlaps the red one's right side.
  const CRect panelBox(5000, 5000, 65000, 35000), redBox(10000, 10000, 30000, 30000),
      blueBox(25000, 15000, 45000, 25000);
  for (const CRect& r : {panelBox, redBox, blueBox}) {
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    EPath* drawn = w.DrawRectangle(w.Dev(CPoint(r.left, r.bottom)), w.Dev(CPoint(r.right, r.top)));
    ASSERT_NE(drawn, nullptr);
    // The mouse lands on whole pixels: the box is the dragged one to a pixel.
    const CRect got = w.Box(drawn);
    EXPECT_LE(std::max({std::abs(got.left - r.left), std::abs(got.top - r.top), std::abs(got.right - r.right),
                        std::abs(got.bottom - r.bottom)}),
              120);
    w.OneStep(before, steps, "rectangle");
  }
  w.Choose(kSelectionTool);
  const auto panel = [&w] { return w.LivePaths()[0]; };
  const auto redShape = [&w] { return w.LivePaths()[1]; };
  const auto blueShape = [&w] { return w.LivePaths()[2]; };

  // Selects the shape alone by a click on a point of it that no later shape
  // covers.
  const auto pick = [&w](CPoint at) {
    w.Focus();
    w.Click(w.Dev(CPoint(72000, 37000)));
    w.Click(w.Dev(at));
  };

  // 2. Red from the palette: the left button fills, the right outlines; one
  // step each, shown on screen.
  const int red = SlotOf(palette, kRed);
  ASSERT_GE(red, 0) << "the built-in palette has red";
  pick(CPoint(12000, 20000));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Selected().front(), redShape());
  ShowSlot(palette, red);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    w.PaletteClick(palette, red % 12, button);
    w.OneStep(before, steps, button == Qt::LeftButton ? "red fill" : "red outline");
  }
  EXPECT_EQ(redShape()->GetBrushColor(), kRed);
  EXPECT_EQ(redShape()->GetPenColor(), kRed);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(15000, 20000))), kRed);

  // 3. The sign's blue typed into the palette's colour edits with nothing
  // selected, and a double click on the fill swatch adds it to the palette.
  w.Focus();
  w.Click(w.Dev(CPoint(72000, 37000)));
  ASSERT_TRUE(w.Selected().empty());
  {
    const int steps = w.doc->m_undoStep;
    const std::size_t swatches = palette->Entries().size();
    const int comps[3] = {kCtlComp1, kCtlComp2, kCtlComp3};
    const int values[3] = {GetRValue(kSignBlue), GetGValue(kSignBlue), GetBValue(kSignBlue)};
    // The edits follow the display mode: red, green, blue.
    for (int i = 0; i < 3; ++i) {
      auto* edit = dynamic_cast<QLineEdit*>(palette->Control(comps[i]));
      ASSERT_NE(edit, nullptr);
      edit->selectAll();
      QTest::keyClicks(edit, QString::number(values[i]));
    }
    (void)QTest::qWaitFor([&] { return !palette->ApplyTimerRunning(); }, 10000);
    EXPECT_EQ(CurrentBrush.lbColor, kSignBlue);
    const QPoint swatch = palette->ControlRect(kCtlFillSwatch).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(swatch), QPointF(palette->mapToGlobal(swatch)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &dbl);
    ASSERT_EQ(palette->Entries().size(), swatches + 1);
    EXPECT_EQ(palette->Entries().back().color, kSignBlue);
    EXPECT_EQ(w.doc->m_undoStep, steps) << "a palette change is no drawing step";
  }
  const int blue = SlotOf(palette, kSignBlue);
  ASSERT_GE(blue, 0);

  // 4. The palette saved to a file; reset to the built-in colours (the blue
  // goes); loaded back from the file with "add all" (the blue returns).
  const fs::path pal = w.box.dir / "sign.pal";
  WhenModal<QFileDialog>([pal](QFileDialog* d) {
    AnswerFileDialog(d, pal);
  });
  static_cast<QToolButton*>(palette->Control(kCtlSave))->click();
  QApplication::processEvents();
  ASSERT_TRUE(fs::exists(pal));
  {
    ColorPalette saved;
    ASSERT_TRUE(saved.LoadPaletteFile(pal));
    EXPECT_GE(SlotOf(palette, kSignBlue), 0);
    EXPECT_TRUE(std::any_of(saved.m_entries.begin(), saved.m_entries.end(),
                            [](const PalInfo& p) { return p.color == kSignBlue; }))
        << "the file holds the sign's blue";
  }
  static_cast<QToolButton*>(palette->Control(kCtlReset))->click();
  QApplication::processEvents();
  EXPECT_LT(SlotOf(palette, kSignBlue), 0) << "reset takes the built-in colours";
  WhenModal<QFileDialog>([pal](QFileDialog* d) {
    WhenModal<CToolLibrairy>([](CToolLibrairy* lib) {
      lib->OnAddAll();
      lib->accept();
    });
    AnswerFileDialog(d, pal);
  });
  static_cast<QToolButton*>(palette->Control(kCtlLoad))->click();
  QApplication::processEvents();
  const int blueBack = SlotOf(palette, kSignBlue);
  ASSERT_GE(blueBack, 0) << "the loaded palette brings the blue back";

  // 5. The blue from the palette on the second shape: fill and outline, one
  // step each.
  pick(CPoint(40000, 20000));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Selected().front(), blueShape());
  ShowSlot(palette, blueBack);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    w.PaletteClick(palette, blueBack % 12, button);
    w.OneStep(before, steps, button == Qt::LeftButton ? "blue fill" : "blue outline");
  }
  EXPECT_EQ(blueShape()->GetBrushColor(), kSignBlue);
  EXPECT_EQ(blueShape()->GetPenColor(), kSignBlue);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(40000, 20000))), kSignBlue);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(27000, 20000))), kSignBlue) << "the blue lies over the red";

  // 6. The gradient tool from "Outils > Dégradé > Colorier avec le
  // dégradé": its editor opens on black, the current fill and white; the
  // middle stop recoloured orange through the colour dialog (the end stops
  // are fixed), the direction typed (90 degrees). Then "Dégradé" puts it on
  // the selected panel: one step.
  constexpr COLORREF kOrange = RGB(255, 140, 0), kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
  pick(CPoint(7000, 7000));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Selected().front(), panel());
  {
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    bool edited = false;
    QString colourDialogTitle;
    WhenModal<CColor>([&](CColor* d) {
      ASSERT_EQ(d->Stops().m_stops.size(), 3u);
      RecolourStop(d, 50, kOrange, &colourDialogTitle);
      d->AngleEdit()->selectAll();
      QTest::keyClicks(d->AngleEdit(), "90");
      edited = true;
      d->accept();
    });
    w.Choose(cmd::kGradientTool);
    ASSERT_TRUE(edited);
    EXPECT_EQ(colourDialogTitle, QString::fromUtf8("Sélectionner une couleur")) << "the colour dialog speaks French";
    EXPECT_EQ(w.Bytes(), before) << "the editor alone changes nothing";
    w.Choose(cmd::kApplyGradient);
    w.OneStep(before, steps, "gradient");
  }
  EPath* shaded = panel();
  ASSERT_EQ(shaded->m_fillMode, 1);
  ASSERT_NE(shaded->m_gradient, nullptr);
  EXPECT_EQ(shaded->m_gradient->m_angle, 90);
  std::vector<COLORREF> shadedStops;
  for (const auto& stop : shaded->m_gradient->m_colors) shadedStops.push_back(stop.m_color);
  {
    const auto& stops = shaded->m_gradient->m_colors;
    ASSERT_GE(stops.size(), 3u);
    EXPECT_EQ(stops.front().m_color, kBlack);
    EXPECT_EQ(stops.back().m_color, kWhite);
    EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [&](const auto& s) { return s.m_color == kOrange; }));
  }
  // On screen the panel runs from black at the top through orange to white
  // at the bottom, and stays the same along its width.
  {
    w.Choose(kSelectionTool);
    w.Click(w.Dev(CPoint(72000, 37000)));
    const auto near = [](COLORREF a, COLORREF b) {
      return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                 std::abs(GetBValue(a) - GetBValue(b)) <=
             24;
    };
    struct Row {
      int y;
      COLORREF colour;
    };
    for (const Row& row : {Row{34700, kBlack}, Row{20000, kOrange}, Row{5300, kWhite}})
      for (int x : {7000, 60000}) {
        const COLORREF shown = w.ShownAt(w.Dev(CPoint(x, row.y)));
        EXPECT_TRUE(near(shown, row.colour)) << std::hex << shown << " at " << std::dec << x << "," << row.y;
      }
  }

  // 7. A lighter tint of red from the palette's fill shade bar, on the red
  // shape: one step, shown lighter; taken back with Ctrl+Z, so the vinyl
  // stays pure red.
  pick(CPoint(12000, 20000));
  ASSERT_EQ(w.Selected().front(), redShape());
  {
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    const QRect bar = palette->ControlRect(kCtlFillBar);
    const QPoint light(bar.center().x(), bar.top() + bar.height() * 3 / 4);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(light), QPointF(palette->mapToGlobal(light)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(light), QPointF(palette->mapToGlobal(light)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(palette, &release);
    (void)QTest::qWaitFor([&] { return !palette->ApplyTimerRunning(); }, 10000);
    const COLORREF tint = redShape()->GetBrushColor();
    EXPECT_EQ(GetRValue(tint), 255) << std::hex << tint;
    EXPECT_GT(GetGValue(tint), 60) << std::hex << tint;
    EXPECT_EQ(GetGValue(tint), GetBValue(tint)) << std::hex << tint;
    EXPECT_EQ(redShape()->GetPenColor(), kRed) << "the tint is the fill's";
    EXPECT_EQ(w.ShownAt(w.Dev(CPoint(15000, 20000))), tint);
    w.OneStep(before, steps, "tint");
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Bytes(), before);
    EXPECT_EQ(w.ShownAt(w.Dev(CPoint(15000, 20000))), kRed);
  }

  // 8. "Code de couleur": the read-out shows the colour under the mouse;
  // switched to CMYK, red reads 0 100 100 0 and the blue its own inks; the
  // command again closes it. Nothing in the drawing changes.
  {
    const auto before = w.Bytes();
    w.Choose(cmd::kColorReadout);
    auto* readout = dynamic_cast<CSeeCmyk*>(w.frame->Panel(kMsgColorReadout));
    ASSERT_NE(readout, nullptr);
    auto radios = readout->findChildren<QRadioButton*>();
    const auto cmyk = std::find_if(radios.begin(), radios.end(), [](QRadioButton* r) { return r->text().contains("CM"); });
    ASSERT_NE(cmyk, radios.end());
    QTest::mouseClick(*cmyk, Qt::LeftButton, Qt::NoModifier, QPoint(6, (*cmyk)->height() / 2));
    ASSERT_TRUE(readout->CmykShown());
    w.Mouse(QEvent::MouseMove, w.Dev(CPoint(15000, 20000)), Qt::NoButton);
    EXPECT_EQ(readout->Values(), (ReadoutValues{0, 255, 255, 0}));
    w.Mouse(QEvent::MouseMove, w.Dev(CPoint(40000, 20000)), Qt::NoButton);
    ReadoutValues inks;
    ASSERT_TRUE(ComputeReadout({kSignBlue}, true, inks));
    EXPECT_EQ(readout->Values(), inks);
    EXPECT_GT(inks.black, 0);
    // Chosen again while open it stays; Escape closes it.
    w.Choose(cmd::kColorReadout);
    EXPECT_EQ(w.frame->Panel(kMsgColorReadout), readout);
    QTest::keyClick(readout, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(w.frame->Panel(kMsgColorReadout), nullptr);
    EXPECT_EQ(w.Bytes(), before);
  }

  // 9. "Chemin > Opération > Superposition de couleurs" on the two vinyl
  // shapes: red under blue, 0.05 inch: the red is cut back to run under
  // the blue by the width; one step.
  EPath* redShapeBefore = redShape();
  EPath* blueShapeBefore = blueShape();
  pick(CPoint(12000, 20000));
  w.ShiftClick(w.Dev(CPoint(40000, 20000)));
  ASSERT_EQ(w.Selected().size(), 2u);
  {
    const auto before = w.Bytes();
    const int steps = w.doc->m_undoStep;
    std::vector<COLORREF> listed;
    WhenModal<CColorListDlg>([&](CColorListDlg* dlg) {
      WhenModal<SDlgGetReal>([&](SDlgGetReal* width) {
        width->Edit()->setText(QString::number(w.view->View().ToDisplayUnit(500.0), 'g', 12));
        width->accept();
      });
      dlg->accept();
      listed = dlg->Colors();
    });
    w.Choose(cmd::kColourTrapping);
    EXPECT_EQ(listed, (std::vector<COLORREF>{kRed, kSignBlue}));
    w.OneStep(before, steps, "trap");
  }
  std::vector<EPath*> reds, blues;
  for (EPath* p : w.LivePaths()) {
    if (p->GetPenColor() == kRed) reds.push_back(p);
    if (p->GetPenColor() == kSignBlue) blues.push_back(p);
  }
  ASSERT_EQ(reds.size(), 1u);
  ASSERT_EQ(blues.size(), 1u);
  // The red is cut back under the blue: it loses the overlap but a band of
  // the width inside the blue's edges; the blue keeps its whole shape.
  const CRect r0 = w.Box(redShapeBefore), b0 = w.Box(blueShapeBefore);
  const double cutBack = static_cast<double>(r0.right - (b0.left + 500)) * ((b0.bottom - 500) - (b0.top + 500));
  EXPECT_NEAR(PolygonArea(reds[0]), static_cast<double>(r0.Width()) * r0.Height() - cutBack, 0.002 * 400e6);
  EXPECT_NEAR(PolygonArea(blues[0]), static_cast<double>(b0.Width()) * b0.Height(), 0.002 * 200e6);
  EXPECT_EQ(w.Box(reds[0]), r0);
  EXPECT_EQ(w.Box(blues[0]), b0);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(15000, 20000))), kRed);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(27000, 20000))), kSignBlue);

  // 10. Saved and opened again: the same elements, colours and bytes; the
  // panel keeps its gradient, the drawing the sign's blue in its palette.
  w.ExpectTheSameAfterReopening("sign.ovn");
  {
    EPath* back = w.LivePaths().front();
    ASSERT_NE(back->m_gradient, nullptr);
    EXPECT_EQ(back->m_fillMode, 1);
    EXPECT_EQ(back->m_gradient->m_angle, 90);
    EXPECT_EQ(back->m_gradient->m_colors.size(), shadedStops.size());
    for (std::size_t i = 0; i < shadedStops.size() && i < back->m_gradient->m_colors.size(); ++i)
      EXPECT_EQ(back->m_gradient->m_colors[i].m_color, shadedStops[i]) << i;
    EXPECT_GE(SlotOf(OpenPaletteWindow(), kSignBlue), 0);
    EXPECT_TRUE(std::abs(static_cast<int>(GetGValue(w.ShownAt(w.Dev(CPoint(7000, 20000))))) - 140) < 20)
        << "the gradient is shown again";
  }

  // 11. Printed ("Fichier > Imprimer") to a PDF: the ink spans the panel.
  const fs::path pdf = w.box.dir / "sign.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  {
    const std::vector<double> ink = GhostscriptInkBox(pdf);
    ASSERT_EQ(ink.size(), 4u);
    const CRect all = w.Box(w.LivePaths().front());
    EXPECT_NEAR(ink[2] - ink[0], all.Width() / 10000.0 * 72, 2.0);
    EXPECT_NEAR(ink[3] - ink[1], all.Height() / 10000.0 * 72, 2.0);
    // The page rendered by Ghostscript shows the two vinyl colours and the
    // gradient's orange.
    const fs::path png = w.box.dir / "sign.png";
    QProcess gs;
    gs.setProcessChannelMode(QProcess::MergedChannels);
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m", "-r50",
                    QString::fromStdString("-sOutputFile=" + png.string()), QString::fromStdString(pdf.string())});
    ASSERT_TRUE(gs.waitForFinished(60000));
    const QImage page(QString::fromStdString(png.string()));
    ASSERT_FALSE(page.isNull());
    const auto count = [&page](COLORREF c, int slack) {
      int n = 0;
      for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
          const QRgb p = page.pixel(x, y);
          n += std::abs(qRed(p) - GetRValue(c)) + std::abs(qGreen(p) - GetGValue(c)) +
                           std::abs(qBlue(p) - GetBValue(c)) <=
                       slack
                   ? 1
                   : 0;
        }
      return n;
    };
    EXPECT_GT(count(kRed, 6), 100);
    EXPECT_GT(count(kSignBlue, 6), 50);
    EXPECT_GT(count(kOrange, 24), 20);
  }

  // 12. Cut colour by colour to files: the red layer holds the trapped red
  // outline alone, the blue layer the blue one; nothing else in either.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  struct Layer {
    COLORREF colour;
    const char* file;
  };
  for (const Layer& layer : {Layer{kRed, "red.plt"}, Layer{kSignBlue, "blue.plt"}}) {
    SCOPED_TRACE(layer.file);
    ASSERT_TRUE(ClickLayerSwatch(cut, layer.colour));
    EPath* outline = nullptr;
    for (EPath* p : w.LivePaths())
      if (p->GetPenColor() == layer.colour) outline = p;
    ASSERT_NE(outline, nullptr);
    const fs::path file = w.box.dir / layer.file;
    std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, file));
    // The HP-GL cutter starts without the knife's orientation stroke.
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_TRUE(ClosedStrokeRound(strokes, w.Box(outline)));
    // Every corner of the outline is cut, the trap's notch included.
    for (CPoint q : outline->m_points) {
      const CPoint want = Steps(q);
      EXPECT_TRUE(std::any_of(strokes[0].begin(), strokes[0].end(), [&](CPoint s) {
        return std::abs(s.x - want.x) <= 1 && std::abs(s.y - want.y) <= 1;
      })) << q.x << "," << q.y;
    }
    Hp2xxReading(file);
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();

  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace colour_job_road_test
