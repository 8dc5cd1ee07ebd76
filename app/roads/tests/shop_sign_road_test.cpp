// A shop sign made from the main window as a sign maker makes it, end to end:
// a plate and an ellipse drawn with the mouse, a name typed in a TrueType
// face, the letters turned into paths and welded to the ellipse, a contour
// and a drop shadow round them, colours from the palette; the drawing saved,
// closed and opened again, then cut colour by colour to a file and exported
// as PNG, EPS and DXF. After each step the view shows it, Ctrl+Z and Ctrl+Y
// take it back and forth as one step, and the files read back. Then a
// stencil traced from a picture, cleaned, mirrored, marked and cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/path/contour_panel.h"
#include "app/cutting/cutting_commands.h"
#include "app/path/offset_dialogs.h"
#include "app/effects/property_sheet.h"
#include "app/edit/selection_commands.h"
#include "app/text/text_commands.h"
#include "app/edit/transform_commands.h"
#include "app/edit/transform_panel.h"
#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/vectorization_panel.h"
#include "app/testing/picture_window.h"
#include "app/testing/road_window.h"
#include "app/colour/palette_window.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "app/testing/editing_window.h"
#include "elements/display_settings.h"
#include "app/testing/lettering.h"
#include "path/path.h"
#include "platform/message.h"
#include "text/text_line.h"
#include "tools/effects/tool_registre.h"
#include "tools/tool.h"
#include "view/file_commands.h"
#include "formats/widgets/format_dialogs.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace shop_sign_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

struct ShopWindow : RoadWindow {
  explicit ShopWindow(const char* name = "shop_sign_road") : RoadWindow(name) {}
};

}  // namespace

TEST(ShopSignRoad, DrawLetterWeldContourShadowColourSaveCutAndExport) {
  ShopWindow w;
  ScopedMessageRecorder messages;
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  UseDejaVuSansLettering(1.0);
  constexpr COLORREF kRed = RGB(255, 0, 0), kNavy = RGB(0, 0, 128), kGreen = RGB(0, 128, 0), kBlack = 0;
  constexpr int kRedSwatch = 1, kGreenSwatch = 8, kNavySwatch = 9, kBlackSwatch = 11;

  // 1. The plate: a rectangle dragged with the rectangle tool, filled red
  // from the palette (a click on a swatch, applied a moment later).
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  EPath* plate = w.DrawRectangle(QPoint(60, 60), QPoint(560, 300));
  ASSERT_NE(plate, nullptr);
  ASSERT_EQ(w.Live().size(), 1u);
  EXPECT_NEAR(w.DeviceBox(plate).left, 60, 1);
  EXPECT_NEAR(w.DeviceBox(plate).bottom, 300, 1);
  w.OneStep(before, steps, "rectangle");
  // Undo and Redo put copies of the elements back: they are found again.
  plate = static_cast<EPath*>(w.Live().front());
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->Entries().at(kRedSwatch).color, kRed);
  ASSERT_EQ(palette->Entries().at(kGreenSwatch).color, kGreen);
  ASSERT_EQ(palette->Entries().at(kNavySwatch).color, kNavy);
  ASSERT_EQ(palette->Entries().at(kBlackSwatch).color, kBlack);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ASSERT_TRUE(plate->IsSelected());
  w.PaletteClick(palette, kRedSwatch, Qt::LeftButton);
  EXPECT_EQ(plate->GetBrushColor(), kRed);
  EXPECT_EQ(w.ShownAt(QPoint(80, 80)), kRed);
  w.OneStep(before, steps, "plate colour");
  plate = static_cast<EPath*>(w.Live().front());
  const CRect plateBox = w.Box(plate);

  // 2. An ellipse dragged with the ellipse tool, over the plate.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kEllipseTool);
  w.Drag(QPoint(100, 170), QPoint(520, 280));
  ASSERT_EQ(w.Live().size(), 2u);
  SElem* ellipse = w.Live().back();
  EXPECT_TRUE(ellipse->IsEllipse());
  EXPECT_EQ(w.ShownAt(QPoint(310, 250)), ellipse->GetBrushColor());
  w.OneStep(before, steps, "ellipse");
  plate = static_cast<EPath*>(w.Live().front());
  ellipse = w.Live().back();

  // 3. The name typed with the text tool over the ellipse: its letters'
  // outlines show on the plate.
  const int inkBefore = w.Shown(kBlack, CRect(120, 80, 520, 200));
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ETextLine* name = w.TypeText(QPoint(130, 200), "SHOP");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(FaceNameOf(name->m_lf), "DejaVu Sans");
  EXPECT_GT(w.Shown(kBlack, CRect(120, 80, 520, 200)), inkBefore + 200);
  w.OneStep(before, steps, "typing the name");
  plate = static_cast<EPath*>(w.Live().front());
  ellipse = w.Live().at(1);
  name = w.Live().back()->GetTextLine();
  ASSERT_NE(name, nullptr);

  // 4. The ellipse clicked below the letters, the name added with
  // Shift+click (inside the ellipse's selection box), "Outils > Soudure":
  // one outline in place of both, with the holes of the letters.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kSelectionTool);
  w.Click(QPoint(310, 272));
  ASSERT_TRUE(ellipse->IsSelected());
  const CRect nameBox = w.Box(name);
  const CRect ellipseBox = w.Box(ellipse);
  w.ShiftClick(w.Dev(CPoint(nameBox.left + 300, (nameBox.top + nameBox.bottom) / 2)));
  ASSERT_TRUE(name->IsSelected());
  ASSERT_TRUE(ellipse->IsSelected());
  ASSERT_FALSE(plate->IsSelected());
  w.Choose(cmd::kWeld);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2556u);
  EXPECT_TRUE(name->m_erased && ellipse->m_erased);
  const auto widestSelected = [&w] {
    EPath* widest = nullptr;
    for (SElem* e : w.Selected())
      if (!widest || w.Box(e).Width() > w.Box(widest).Width()) widest = static_cast<EPath*>(e);
    return widest;
  };
  EPath* welded = widestSelected();
  ASSERT_NE(welded, nullptr);
  CRect both = nameBox;
  both.UnionRect(both, ellipseBox);
  EXPECT_NEAR(w.Box(welded).left, both.left, 100);
  EXPECT_NEAR(w.Box(welded).right, both.right, 100);
  EXPECT_NEAR(w.Box(welded).bottom, both.bottom, 100);
  EXPECT_NEAR(w.Box(welded).top, both.top, 100);
  EXPECT_GE(ContourBoxes(welded).size(), 3u) << "the outline and the holes of P and H";
  EXPECT_EQ(w.ShownAt(QPoint(310, 250)), welded->GetBrushColor());
  w.OneStep(before, steps, "weld");
  const CRect weldedBox = w.Box(welded);
  welded = widestSelected();
  plate = static_cast<EPath*>(w.Live().front());

  // 5. A second text, turned into paths with "Texte > Convertir en chemin".
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ETextLine* hours = w.TypeText(QPoint(100, 440), "OPEN");
  ASSERT_NE(hours, nullptr);
  w.OneStep(before, steps, "typing the second text");
  hours = w.Live().back()->GetTextLine();
  ASSERT_NE(hours, nullptr);
  w.Click(QPoint(700, 470));
  const CRect hoursBox = w.Box(hours);
  const CRect hoursOnScreen = w.DeviceBox(hours);
  const int hoursInk = w.Ink(hoursOnScreen);

  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Click(w.Dev(CPoint(hoursBox.left + 200, (hoursBox.top + hoursBox.bottom) / 2)));
  ASSERT_TRUE(hours->IsSelected());
  w.Choose(cmd::kTextToPaths);
  EXPECT_TRUE(hours->m_erased);
  EXPECT_EQ(w.Selected().size(), 6u) << "O, P, E, N and the counters of O and P";
  for (SElem* e : w.Selected()) {
    EXPECT_TRUE(e->IsPath());
    EXPECT_TRUE(hoursBox.PtInRect(CPoint(w.Box(e).left, w.Box(e).top)));
  }
  w.OneStep(before, steps, "text to paths");
  // Unselected, the letters show as the text did.
  w.Click(QPoint(700, 470));
  // (The text shows a black outline, its letters' paths none.)
  EXPECT_NEAR(w.Ink(hoursOnScreen), hoursInk, hoursInk / 10);

  // 6. A contour 3 mm out round the welded sign, from "Outils > Contour".
  w.Click(QPoint(310, 272));
  ASSERT_EQ(w.Selected().size(), 1u);
  welded = widestSelected();
  ASSERT_EQ(w.Box(welded), weldedBox);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  CContourPanel* contour = w.ContourPanelAt("3");
  ASSERT_NE(contour, nullptr);
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2486u);
  SElem* ring = nullptr;
  for (SElem* e : w.Live()) {
    if (e == plate) continue;
    if (!ring || w.Box(e).Width() > w.Box(ring).Width()) ring = e;
  }
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(ring, welded);
  const int grown = static_cast<int>(std::lround(3 / 25.4 * 10000));
  EXPECT_NEAR(w.Box(ring).left, w.Box(welded).left - grown, 30);
  EXPECT_NEAR(w.Box(ring).right, w.Box(welded).right + grown, 30);
  // Just outside the ellipse's bottom the ring shows, not the plate.
  w.OneStep(before, steps, "contour");
  // The contour, an outline without fill, lies right under the welded sign
  // it goes round, above the plate; the plate stays at the back. The plate
  // clicked by its corner and sent to the back with Shift+End (an order
  // change, not a step of the history) changes no order.
  EXPECT_FALSE(ring->IsFilled());
  {
    const std::vector<SElem*> live = w.Live();
    const auto ringAt = std::find(live.begin(), live.end(), ring);
    const auto weldedAt = std::find(live.begin(), live.end(), welded);
    ASSERT_NE(ringAt, live.end());
    ASSERT_NE(weldedAt, live.end());
    ASSERT_LT(ringAt, weldedAt) << "the contour lies under the sign";
    for (auto at = ringAt; at != weldedAt; ++at) {
      // Only contour lines (the one round the sign and those inside it)
      // between the contour and the sign.
      EXPECT_FALSE((*at)->IsFilled());
      EXPECT_EQ((*at)->GetPenColor(), ring->GetPenColor());
    }
    EXPECT_EQ(w.Box(live.front()), plateBox);
  }
  const std::vector<SElem*> stacked = w.Live();
  steps = w.doc->m_undoStep;
  w.Click(QPoint(70, 70));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Box(w.Selected()[0]), plateBox);
  w.Key(Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(w.Box(w.Live().front()), plateBox);
  EXPECT_EQ(w.Live(), stacked);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  w.Click(QPoint(310, 272));

  // 7. A drop shadow of the selection, "Chemin > Opération > Ombrage", with
  // the dialog's defaults: pieces a quarter inch up and right, red outlines.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  const std::size_t elementsBefore = w.Live().size();
  WhenModal<CShadowDlg>([](CShadowDlg* d) { d->accept(); });
  w.Choose(cmd::kShadowSelection);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2628u);
  std::vector<SElem*> shadowPieces = w.Selected();
  ASSERT_FALSE(shadowPieces.empty());
  EXPECT_EQ(w.Live().size(), elementsBefore + shadowPieces.size());
  for (SElem* e : shadowPieces) EXPECT_EQ(e->GetPenColor(), kRed);
  w.OneStep(before, steps, "shadow");
  shadowPieces = w.Selected();

  // 8. Colours from the palette. The shadow's pieces, still selected, filled
  // black.
  const int blackBefore = w.Shown(kBlack, CRect(0, 0, w.view->width(), w.view->height()));
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.PaletteClick(palette, kBlackSwatch, Qt::LeftButton);
  EXPECT_EQ(w.doc->m_undoLabels.back(), 2626u);
  for (SElem* e : shadowPieces) EXPECT_EQ(e->GetBrushColor(), kBlack);
  EXPECT_GT(w.Shown(kBlack, CRect(0, 0, w.view->width(), w.view->height())), blackBefore + 1000);
  w.OneStep(before, steps, "black shadow");
  // A click on the empty page, one on the sign: fill and outline navy, a
  // left and a right click on the swatch.
  w.Click(QPoint(700, 470));
  EXPECT_TRUE(w.Selected().empty());
  w.Click(QPoint(310, 250));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_EQ(w.Box(w.Selected()[0]), weldedBox);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    before = w.Bytes();
    steps = w.doc->m_undoStep;
    w.PaletteClick(palette, kNavySwatch, button);
    w.OneStep(before, steps, "navy");
  }
  welded = widestSelected();
  EXPECT_EQ(welded->GetBrushColor(), kNavy);
  EXPECT_EQ(welded->GetPenColor(), kNavy);
  EXPECT_EQ(w.ShownAt(QPoint(310, 250)), kNavy);
  // The hours taken in a band, green.
  w.Drag(QPoint(80, 320), QPoint(470, 470));
  EXPECT_EQ(w.Selected().size(), 6u);
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    before = w.Bytes();
    steps = w.doc->m_undoStep;
    w.PaletteClick(palette, kGreenSwatch, button);
    w.OneStep(before, steps, "green");
  }
  for (SElem* e : w.Selected()) EXPECT_EQ(e->GetBrushColor(), kGreen);
  EXPECT_GT(w.Shown(kGreen, hoursOnScreen), hoursInk / 2);

  // 9. Saved as OVN, closed and opened again: every element back, with its
  // colours and place, and the view shows it as before.
  std::vector<Kept> drawn;
  for (SElem* e : w.Live()) drawn.push_back({e->IsPath() != 0, e->GetBrushColor(), e->GetPenColor(), w.Box(e)});
  const auto bytes = w.Bytes();
  const CPoint onPlate(plateBox.left + 1000, plateBox.bottom - 1000);
  const CPoint onSign = w.view->View().DevToDoc(310, 250);
  const CRect hoursPlace = hoursBox;
  w.SaveAndReopen("shop.ovn");
  std::vector<Kept> back;
  for (SElem* e : w.Live()) back.push_back({e->IsPath() != 0, e->GetBrushColor(), e->GetPenColor(), w.Box(e)});
  EXPECT_TRUE(back == drawn);
  EXPECT_EQ(w.Bytes(), bytes);
  EXPECT_EQ(w.ShownAt(w.Dev(onPlate)), kRed);
  EXPECT_EQ(w.ShownAt(w.Dev(onSign)), kNavy);
  CRect hoursNow = w.view->View().DocToDevRect(hoursPlace.left, hoursPlace.top, hoursPlace.right, hoursPlace.bottom);
  hoursNow.NormalizeRect();
  EXPECT_GT(w.Shown(kGreen, hoursNow), w.Ink(hoursNow) / 2);

  // 10. Cut colour by colour to a file: "Fichier > Découpe" opens the
  // cutting panel on the drawing's colours; "Vers un fichier" ticked, each
  // swatch clicked and its layer sent to a file of its own. The cutter
  // speaks HP-GL with absolute coordinates, 40 steps a millimetre.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  const std::vector<COLORREF> layers = cut->Panel().LayerColors();
  // The pen colours of the drawing: red (contour and shadow), green, black
  // (the plate and the holes) and navy.
  std::set<COLORREF> pens;
  for (const Kept& k : drawn) pens.insert(k.pen);
  EXPECT_EQ(std::set<COLORREF>(layers.begin(), layers.end()), pens);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const int first = cut->Panel().SwatchFirst();
    ASSERT_GE(static_cast<int>(k), first);
    const RECT r = cut->Panel().SwatchRect(static_cast<int>(k) - first);
    QTest::mouseClick(cut->swatches, Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(cut->toFile->isChecked());
    // The view holds the layer's cutting copies alone.
    std::vector<EPath*> shown;
    for (SElem* e : w.Live()) {
      EXPECT_EQ(e->GetPenColor(), layers[k]);
      if (e->IsPath()) shown.push_back(static_cast<EPath*>(e));
    }
    ASSERT_FALSE(shown.empty());
    const fs::path file = w.box.dir / ("layer" + std::to_string(k) + ".plt");
    const std::string hpgl = CutToFile(cut, file);
    ASSERT_EQ(hpgl.rfind("IN;", 0), 0u) << hpgl;
    // Each outline is one stroke round it, to a step or two; the HP-GL
    // cutter starts without the knife's orientation stroke.
    std::vector<Stroke> strokes = ParseHpgl(hpgl);
    ASSERT_FALSE(strokes.empty());
    // (A path with holes is one stroke a contour.)
    std::vector<CRect> contours;
    for (EPath* p : shown)
      for (const CRect& b : ContourBoxes(p)) contours.push_back(b);
    EXPECT_EQ(strokes.size(), contours.size()) << "layer " << k;
    for (const CRect& b : contours) {
      EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "layer " << k << ": no closed stroke round " << b.left << ","
                                                  << b.top << " " << b.right << "," << b.bottom;
    }
    // hp2xx reads every command of the file.
    const QString said = Hp2xxReading(file);
    EXPECT_TRUE(said.contains(QRegularExpression("Unexpected event\\(s\\):\\s+0"))) << said.toStdString();
  }
  // Back to the drawing, as it was.
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  std::vector<Kept> after;
  for (SElem* e : w.Live()) after.push_back({e->IsPath() != 0, e->GetBrushColor(), e->GetPenColor(), w.Box(e)});
  EXPECT_TRUE(after == drawn);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.GetString() : "");

  // 11. Exported through "Fichier > Exporter": the file type follows the
  // name typed in the file window.
  const auto run = [](const QString& program, const QStringList& args, QString& said) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(60000)) return -1;
    said = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
  };
  // PNG: the plate's red and the sign's navy where the view shows them.
  const fs::path png = w.box.dir / "shop.png";
  bool optionsShown = false;
  w.ExportAs(png, [&optionsShown] {
    WhenModal<CExportImage>([&optionsShown](CExportImage* options) {
      optionsShown = true;
      options->accept();
    });
  });
  EXPECT_TRUE(optionsShown);
  QImage picture(QString::fromStdString(png.string()));
  ASSERT_FALSE(picture.isNull());
  int red = 0, navy = 0, green = 0, black = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      red += c == 0xFF0000 ? 1 : 0;
      navy += c == 0x000080 ? 1 : 0;
      green += c == 0x008000 ? 1 : 0;
      black += c == 0x000000 ? 1 : 0;
    }
  EXPECT_GT(red, 10000);
  EXPECT_GT(navy, 10000);
  EXPECT_GT(green, 5000);
  EXPECT_GT(black, 5000);
  // The drawing's extent, in inches.
  CRect extent = drawn.front().box;
  for (const Kept& k : drawn) extent.UnionRect(extent, k.box);
  const double left = extent.left / 10000.0, right = extent.right / 10000.0;
  const double bottom = extent.top / 10000.0, top = extent.bottom / 10000.0;
  // EPS: Ghostscript reads it, and its ink lies in the page.
  const fs::path eps = w.box.dir / "shop.eps";
  w.ExportAs(eps, nullptr);
  ASSERT_TRUE(fs::exists(eps));
  const std::vector<double> box = GhostscriptInkBox(eps);
  ASSERT_EQ(box.size(), 4u);
  EXPECT_NEAR(box[0], left * 72, 1.0);
  EXPECT_NEAR(box[1], bottom * 72, 1.0);
  EXPECT_NEAR(box[2], right * 72, 1.0);
  EXPECT_NEAR(box[3], top * 72, 1.0);
  // DXF: ezdxf reads it, with an entity for each outline.
  const fs::path dxf = w.box.dir / "shop.dxf";
  w.ExportAs(dxf, nullptr);
  ASSERT_TRUE(fs::exists(dxf));
  QString said;
  EXPECT_EQ(run("/usr/bin/python3", {"-c", "import ezdxf,sys\n"
                                             "d=ezdxf.readfile(sys.argv[1])\n"
                                             "from ezdxf import bbox\n"
                                             "b=bbox.extents(d.modelspace())\n"
                                             "print(len(d.modelspace()), b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y)",
                                       QString::fromStdString(dxf.string())}, said), 0)
      << said.toStdString();
  const QStringList read = said.simplified().split(' ');
  ASSERT_EQ(read.size(), 5) << said.toStdString();
  EXPECT_GT(read[0].toInt(), 100) << "the outlines as lines";
  EXPECT_NEAR(read[1].toDouble(), left, 0.002);
  EXPECT_NEAR(read[2].toDouble(), bottom, 0.002);
  EXPECT_NEAR(read[3].toDouble(), right, 0.002);
  EXPECT_NEAR(read[4].toDouble(), top, 0.002);
  // No message on the whole road.
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

// A stencil from a picture: a black L and a speck of dirt in a PNG inserted
// from the Bitmap menu, traced whole by the automatic vectorisation, the
// picture deleted, the speck cleaned away, the L mirrored for the back of
// a window, registration marks round it; saved, opened again and cut.
TEST(StencilRoad, TraceCleanMirrorMarkSaveAndCut) {
  ShopWindow w("stencil_road");
  ScopedMessageRecorder messages;
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
  // 120 x 90 pixels at 100 an inch.
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(120, 90, 24);
  img.Fill(kWhite);
  const auto inL = [](int x, int y) { return (x >= 20 && x < 45 && y >= 10 && y < 80) || (x >= 20 && x < 100 && y >= 55 && y < 80); };
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      if (inL(x, y)) img.SetPixelColor(x, y, kBlack);
      if (x >= 104 && x < 108 && y >= 10 && y < 14) img.SetPixelColor(x, y, kBlack);  // the speck
    }
  const fs::path file = w.box.dir / "stencil.png";
  ASSERT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);

  // 1. Inserted from "Bitmap > Insérer une image...": the view shows it.
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  EBitmap* image = InsertPictureFromMenu(w, file);
  ASSERT_NE(image, nullptr);
  const CRect placed = w.Box(image);
  // A picture point (pixels from the left and the top) in the drawing.
  const auto at = [&](double px, double py) {
    return CPoint(static_cast<int>(placed.left + px / 120.0 * placed.Width()),
                  static_cast<int>(placed.bottom - py / 90.0 * placed.Height()));
  };
  EXPECT_EQ(w.ShownAt(w.Dev(at(32, 30))), kBlack);
  EXPECT_EQ(w.ShownAt(w.Dev(at(70, 30))), kWhite);
  w.OneStep(before, steps, "picture");
  image = TopmostLiveImage(*w.doc);

  // 2. "Bitmap > Vectorisation Bézier", a click on the picture: it is traced
  // whole into closed outlines, in one step.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kVectorizeBezier);
  ASSERT_NE(g_pVectorizationPanel, nullptr);
  w.Click(w.Dev(at(70, 30)));
  std::vector<EPath*> traced = w.LivePaths();
  ASSERT_GE(traced.size(), 2u) << "the L and the speck";
  for (EPath* p : traced) EXPECT_TRUE(p->m_closed);
  // The outlines are laid beside the picture, a picture's width to the right.
  const auto atL = [&](double px, double py) { return at(px, py) + CPoint(placed.Width(), 0); };
  for (EPath* p : traced) EXPECT_GE(w.Box(p).left, placed.right);
  w.OneStep(before, steps, "trace");
  delete g_pVectorizationPanel;
  w.Choose(kSelectionTool);

  // 3. The picture clicked where it shows white, and deleted.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Click(w.Dev(at(70, 30)));
  ASSERT_EQ(w.Selected().size(), 1u);
  ASSERT_TRUE(w.Selected()[0]->IsBitmap());
  w.Key(Qt::Key_Delete);
  EXPECT_EQ(TopmostLiveImage(*w.doc), nullptr);
  EXPECT_EQ(w.ShownAt(w.Dev(at(70, 30))), w.doc->m_pageColor);
  w.OneStep(before, steps, "picture deleted");
  // The whole drawing in the view: the zoom bar's "Tout".
  QAction* zoomAll = w.BarButton(Bar::kZoom, 33112);
  ASSERT_NE(zoomAll, nullptr);
  ASSERT_TRUE(zoomAll->isEnabled());
  zoomAll->trigger();
  QApplication::processEvents();

  // 4. The L clicked, the smaller paths erased: the speck goes.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Click(w.Dev(atL(32, 30)));
  ASSERT_EQ(w.Selected().size(), 1u);
  const CRect lBox = w.Box(w.Selected()[0]);
  EXPECT_NEAR(lBox.left, atL(20, 0).x, 150);
  EXPECT_NEAR(lBox.right, atL(100, 0).x, 150);
  QAction* smaller = w.BarButton(Bar::kErase, cmd::kEraseSmallerPaths);
  ASSERT_NE(smaller, nullptr);
  ASSERT_TRUE(smaller->isEnabled());
  smaller->trigger();
  QApplication::processEvents();
  ASSERT_EQ(w.LivePaths().size(), 1u);
  EXPECT_EQ(w.Box(w.LivePaths()[0]), lBox);
  EXPECT_EQ(w.ShownAt(w.Dev(atL(106, 12))), w.doc->m_pageColor);
  w.OneStep(before, steps, "speck cleaned");

  // 5. "Miroir" of the transformation panel, in place: the L's upright now
  // stands on the right.
  w.Click(w.Dev(atL(32, 30)));
  ASSERT_EQ(w.Selected().size(), 1u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kTransformMirror);
  auto* transform = dynamic_cast<STransformDlg*>(w.frame->Panel(kMsgTransformPanel));
  ASSERT_NE(transform, nullptr);
  // The reference at the middle of the left side: left and right swap.
  QTest::mouseClick(transform->ReferenceRadio(4), Qt::LeftButton);
  QTest::mouseClick(transform->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  const CRect mirrored = w.Box(w.LivePaths()[0]);
  EXPECT_NEAR(mirrored.left, lBox.left, 2);
  EXPECT_NEAR(mirrored.right, lBox.right, 2);
  EXPECT_NEAR(mirrored.top, lBox.top, 2);
  EXPECT_NEAR(mirrored.bottom, lBox.bottom, 2);
  EXPECT_EQ(w.ShownAt(w.Dev(atL(32, 30))), w.doc->m_pageColor);
  EXPECT_EQ(w.ShownAt(w.Dev(atL(88, 30))), kBlack);
  w.OneStep(before, steps, "mirror");

  // 6. The registration-mark tool, a double-click beside the L: marks at its
  // corners and centre, in one step.
  w.Click(w.Dev(atL(88, 30)));
  ASSERT_EQ(w.Selected().size(), 1u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(33299);  // Outils > Point de registre
  ASSERT_EQ(GetCurrentToolId(), kToolRegistre);
  const QPoint beside = w.Dev(CPoint(lBox.left - 5000, lBox.bottom));
  w.Click(beside);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(beside), QPointF(w.view->mapToGlobal(beside)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.view, &dbl);
  w.Mouse(QEvent::MouseButtonRelease, beside, Qt::NoButton);
  QApplication::processEvents();
  int marks = 0;
  for (SElem* e : w.Live()) marks += e->IsRegistre() ? 1 : 0;
  // The click puts one mark, the double-click five round the L: two steps.
  EXPECT_EQ(marks, 6);
  w.OneStep(before, steps, "marks", 2);
  w.Choose(kSelectionTool);

  // 7. Saved, closed and opened again: the mirrored L and the marks.
  w.ExpectTheSameAfterReopening("stencil.ovn");

  // 8. Cut to a file: the L is one closed stroke round its box.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  const fs::path plt = w.box.dir / "stencil.plt";
  const std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, plt));
  EXPECT_TRUE(ClosedStrokeRound(strokes, lBox));
  // The L and the marks.
  EXPECT_GE(strokes.size(), 1u + static_cast<std::size_t>(marks));
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  // Nothing was said, not even about a camera.
  EXPECT_EQ(messages.Count(), 0u);
}

}  // namespace shop_sign_road_test
