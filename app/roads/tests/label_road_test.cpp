// A print-and-cut label made from the main window: a yellow plate, a word
// typed in a TrueType face and bent into an arch by the distortion tool (a
// preset of its panel, then a corner pulled by the mouse), a drop shadow
// from the shadow tool, a block arrow drawn with the arrow tool and turned
// in 3-D, a cut line round everything from the contour panel and a frame of
// registration marks. Each action is one step of the history; the drawing
// is saved and opened again, exported for the printer (PNG, EPS) and its
// cut line sent to a cutter writing to a file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QCheckBox>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/colour/color_commands.h"
#include "app/path/contour_panel.h"
#include "app/cutting/cutting_commands.h"
#include "app/edit/selection_commands.h"
#include "app/effects/distortion_panel.h"
#include "app/path/offset_dialogs.h"
#include "app/effects/property_sheet.h"
#include "app/effects/rotation3d_panel.h"
#include "app/effects/shadow_page.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "elements/shapes/registre.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/lettering.h"
#include "path/path.h"
#include "platform/message.h"
#include "raster/picture.h"
#include "app/testing/road_window.h"
#include "tools/effects/tool_arrow.h"
#include "tools/effects/tool_distortion.h"
#include "tools/effects/tool_registre.h"
#include "tools/effects/tool_rotation3d.h"
#include "tools/effects/tool_shadow.h"
#include "view/file_commands.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace label_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kShadowTool = 33099;
constexpr CommandId kArrowTool = 33245;
constexpr CommandId kRotation3d = 33343;
constexpr CommandId kRegistrationMarks = 33299;

struct LabelWindow : RoadWindow {
  explicit LabelWindow(const char* name) : RoadWindow(name), prompt(CMyPropertyOmbrage::Prompt()) {}
  ~LabelWindow() {
    ArrowTool().m_pending = 0;
    CMyPropertyOmbrage::Prompt() = prompt;  // the colour window again for the tests after
  }
  CMyPropertyOmbrage::ColourPrompt prompt;
  // A marquee of the selection tool over the whole view.
  void SelectEverything() {
    Choose(kSelectionTool);
    Drag(QPoint(2, 2), QPoint(view->width() - 3, view->height() - 3));
  }
  // Pixels of the view inside the device box whose colour passes the test.
  int Colour(CRect box, std::function<bool(QRgb)> pred) {
    const QImage image = Picture();
    int n = 0;
    for (int y = std::max<int>(0, box.top); y < std::min<int>(image.height(), box.bottom); ++y)
      for (int x = std::max<int>(0, box.left); x < std::min<int>(image.width(), box.right); ++x)
        n += pred(image.pixel(x, y)) ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST(LabelRoad, ArchShadowArrowIn3dContourMarksSaveExportAndCut) {
  LabelWindow w("label_road");
  ScopedMessageRecorder messages;
  // The shop works with the fill on: new shapes and lettering come filled.
  w.SwitchFillOn();
  UseDejaVuSansLettering(1.0);
  constexpr COLORREF kYellow = RGB(255, 255, 0);
  CDlgColorSetting* palette = OpenPaletteWindow();
  ASSERT_NE(palette, nullptr);
  int yellowSwatch = -1;
  for (std::size_t i = 0; i < palette->Entries().size(); ++i)
    if (palette->Entries()[i].color == kYellow && yellowSwatch < 0) yellowSwatch = static_cast<int>(i);
  ASSERT_GE(yellowSwatch, 0);

  // 1. The plate, dragged with the rectangle tool and made yellow from the
  // palette. Everything is laid on the 200 x 100 mm page, away from its
  // edges, so that the marks round the label print whole.
  EPath* plate = w.DrawRectangle(w.Dev(CPoint(8000, 26000)), w.Dev(CPoint(48000, 6000)));
  ASSERT_NE(plate, nullptr);
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  w.PaletteClick(palette, yellowSwatch, Qt::LeftButton);
  EXPECT_EQ(w.ShownAt(w.Dev(CPoint(9000, 7000))), kYellow);
  w.OneStep(before, steps, "plate colour");
  const CRect plateBox = w.Box(w.Live().front());

  // 2. The word typed over the plate.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ETextLine* word = w.TypeText(w.Dev(CPoint(13000, 12000)), "SALE");
  ASSERT_NE(word, nullptr);
  w.OneStep(before, steps, "typing the word");
  const CRect wordBox = w.Box(w.Live().back());
  const CRect wordOnScreen = w.DeviceBox(w.Live().back());
  // A band just above the letters: plain yellow before the arch.
  const CRect above(wordOnScreen.left, wordOnScreen.top - 30, wordOnScreen.right, wordOnScreen.top - 8);
  const auto notYellow = [](QRgb c) { return (c & 0xFFFFFF) != 0xFFFF00; };
  EXPECT_EQ(w.Colour(above, notYellow), 0);

  // 3. The word clicked, Ctrl+K: the distortion panel; its arch preset
  // chosen with a click in the list, then the upper right corner of the
  // envelope pulled higher with the mouse; "Appliquer". One step.
  w.Click(w.Dev(CPoint(wordBox.left + 300, (wordBox.top + wordBox.bottom) / 2)));
  ASSERT_EQ(w.Selected().size(), 1u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Key(Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(GetCurrentToolId(), kToolDistortion);
  auto* distortion = dynamic_cast<CDistortionDlg*>(w.frame->Panel(kMsgDistortionPanel));
  ASSERT_NE(distortion, nullptr);
  QListWidget* presets = distortion->Presets();
  presets->scrollToItem(presets->item(3));
  QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, presets->visualItemRect(presets->item(3)).center());
  EXPECT_EQ(distortion->currentPreset, 3);
  const CPoint corner = DistortionTool().m_boxes.at(0).G(3, 3);
  const QPoint from = w.Dev(corner), to = from + QPoint(0, -25);
  w.Drag(from, to);
  EXPECT_EQ(DistortionTool().m_boxes.at(0).G(3, 3), w.view->View().DevToDoc(to.x(), to.y()));
  QTest::mouseClick(distortion->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_STREQ(w.doc->GetUndoMenuText().GetString(), "&Annule   Distorsion\tCtrl+Z");
  // The arch rises above the word's old top, and shows there.
  EXPECT_EQ(w.Box(w.Live().front()), plateBox);
  EXPECT_GT(w.Colour(above, notYellow), 100);
  w.OneStep(before, steps, "arch");
  std::vector<SElem*> letters = w.Live();
  letters.erase(letters.begin());
  ASSERT_FALSE(letters.empty());
  CRect archBox = w.Box(letters.front());
  for (SElem* e : letters) archBox.UnionRect(archBox, w.Box(e));
  EXPECT_GT(archBox.bottom, wordBox.bottom + 500);

  // 4. The shadow tool from its menu entry on the bent letters, still
  // selected; a grey shadow chosen on the page's swatch, "Appliquer": one
  // step, the shadow behind the letters and shown below and right of them.
  ASSERT_EQ(w.Selected().size(), letters.size());
  constexpr COLORREF kGrey = RGB(128, 128, 128);
  // Where the shadow goes, up and right of the letters (the tool's default
  // offset), no grey shows yet.
  CRect shadowOnScreen = w.DeviceBox(letters.front());
  for (SElem* e : letters) shadowOnScreen.UnionRect(shadowOnScreen, w.DeviceBox(e));
  shadowOnScreen.OffsetRect(shadowOnScreen.Width() / 4, -shadowOnScreen.Height() / 4);
  const int greyBefore = w.Shown(kGrey, shadowOnScreen);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  CMyPropertyOmbrage::Prompt() = [](COLORREF& c) {
    c = kGrey;
    return true;
  };
  w.Choose(kShadowTool);
  ASSERT_EQ(GetCurrentToolId(), kToolShadow);
  CMyPropertySheet* sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CMyPropertyOmbrage* shadowPage = sheet->Shadow();
  ASSERT_NE(shadowPage, nullptr);
  const QPoint swatch = shadowPage->Swatch()->rect().center();
  QTest::mouseClick(shadowPage->Swatch(), Qt::LeftButton, Qt::NoModifier, swatch);
  EXPECT_EQ(ShadowTool().m_color, kGrey);
  QTest::mouseClick(shadowPage->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_GT(w.Shown(kGrey, shadowOnScreen), greyBefore + 1000);
  w.OneStep(before, steps, "shadow");
  const std::size_t withShadow = w.Live().size();
  EXPECT_GT(withShadow, 1 + letters.size());

  // 5. A block arrow beside the plate with the arrow tool, Enter: one step.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kArrowTool);
  ASSERT_EQ(GetCurrentToolId(), kToolArrow);
  CRect arrowArea(w.Dev(CPoint(53000, 19000)).x(), w.Dev(CPoint(53000, 19000)).y(), w.Dev(CPoint(65000, 5000)).x(),
                  w.Dev(CPoint(65000, 5000)).y());
  const int inkBefore = w.Ink(arrowArea);
  w.Drag(w.Dev(CPoint(53000, 12000)), w.Dev(CPoint(65000, 12000)));
  w.Key(Qt::Key_Return);
  ASSERT_EQ(w.Live().size(), withShadow + 1);
  SElem* arrow = w.Live().back();
  ASSERT_TRUE(arrow->IsPath());
  EXPECT_TRUE(static_cast<EPath*>(arrow)->m_closed);
  EXPECT_EQ(static_cast<EPath*>(arrow)->m_points.size(), 9u);
  const CRect arrowBox = w.Box(arrow);
  EXPECT_GT(w.Ink(arrowArea), inkBefore + 100);
  w.OneStep(before, steps, "arrow");
  w.Choose(kSelectionTool);

  // 6. The arrow turned 40 degrees about the vertical axis from the 3-D
  // rotation page: one step, a group narrower than the arrow.
  w.Click(w.Dev(CPoint(arrowBox.left + arrowBox.Width() / 4, (arrowBox.top + arrowBox.bottom) / 2)));
  ASSERT_EQ(w.Selected().size(), 1u);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kRotation3d);
  ASSERT_EQ(GetCurrentToolId(), kToolRotation3d);
  sheet = PropertySheet(w.frame);
  ASSERT_NE(sheet, nullptr);
  CRotation3dPage* turn = sheet->Rotation();
  ASSERT_NE(turn, nullptr);
  turn->Slider(1)->setValue(40);
  QApplication::processEvents();
  QTest::mouseClick(turn->OkButton(), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(w.Live().size(), withShadow + 1);
  SElem* turned = w.Live().back();
  EXPECT_TRUE(turned->IsPicture());
  EXPECT_LT(w.Box(turned).Width(), arrowBox.Width());
  EXPECT_GT(w.Ink(arrowArea), inkBefore + 50);
  w.OneStep(before, steps, "3-D rotation");

  // 7. Everything selected, a cut line 3 mm out from the contour panel.
  w.SelectEverything();
  ASSERT_EQ(w.Selected().size(), w.Live().size());
  const CRect printed = w.Extent();
  std::vector<CRect> printedBoxes;
  for (SElem* e : w.Live()) printedBoxes.push_back(w.Box(e));
  CRect aroundArrow = w.DeviceBox(w.Live().back());
  aroundArrow.InflateRect(40, 40);
  const int yellowRoundArrow = w.Shown(kYellow, aroundArrow);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  CContourPanel* contour = w.ContourPanelAt("3");
  ASSERT_NE(contour, nullptr);
  // Round corners: a knife follows them best.
  QTest::mouseClick(contour->Corners()->button(1), Qt::LeftButton);
  ASSERT_TRUE(contour->Corners()->button(1)->isChecked());
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  w.OneStep(before, steps, "cut line");
  // The cut lines are the elements the panel added.
  std::vector<SElem*> cutLines;
  for (SElem* e : w.Live())
    if (std::find(printedBoxes.begin(), printedBoxes.end(), w.Box(e)) == printedBoxes.end()) cutLines.push_back(e);
  ASSERT_FALSE(cutLines.empty());
  const COLORREF cutColour = cutLines.front()->GetPenColor();
  // Lines to cut, not to print: hollow, in one colour; no more yellow shows
  // round the arrow.
  EXPECT_EQ(w.Shown(kYellow, aroundArrow), yellowRoundArrow);
  for (SElem* e : cutLines) {
    EXPECT_FALSE(e->IsFilled());
    EXPECT_EQ(e->GetPenColor(), cutColour);
  }
  const int grown = static_cast<int>(std::lround(3 / 25.4 * 10000));
  CRect cutBox = w.Box(cutLines.front());
  for (SElem* e : cutLines) cutBox.UnionRect(cutBox, w.Box(e));
  EXPECT_NEAR(cutBox.left, printed.left - grown, 30);
  EXPECT_NEAR(cutBox.top, printed.top - grown, 30);
  EXPECT_NEAR(cutBox.bottom, printed.bottom + grown, 30);
  EXPECT_NEAR(cutBox.right, printed.right + grown, 30);

  // 8. Registration marks: everything selected, the mark tool, the key S:
  // five marks at the corners and the centre, one step.
  w.SelectEverything();
  const CRect framed = w.doc->GetSelectionBounds(false, 0, false);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kRegistrationMarks);
  ASSERT_EQ(GetCurrentToolId(), kToolRegistre);
  w.Key(Qt::Key_S);
  // Centred on the corners and the centre of what was selected.
  std::multiset<std::pair<int, int>> centres;
  for (SElem* e : w.Live())
    if (e->IsRegistre()) centres.insert({(w.Box(e).left + w.Box(e).right) / 2, (w.Box(e).top + w.Box(e).bottom) / 2});
  const std::multiset<std::pair<int, int>> corners = {{framed.left, framed.top},
                                                      {framed.right, framed.top},
                                                      {framed.right, framed.bottom},
                                                      {framed.left, framed.bottom},
                                                      {(framed.left + framed.right) / 2, (framed.top + framed.bottom) / 2}};
  EXPECT_EQ(centres, corners);
  // They show on the page at the corners.
  EXPECT_GT(w.Ink(CRect(w.Dev(CPoint(framed.left, framed.top)).x() - 8, w.Dev(CPoint(framed.left, framed.top)).y() - 8,
                        w.Dev(CPoint(framed.left, framed.top)).x() + 8, w.Dev(CPoint(framed.left, framed.top)).y() + 8)),
            10);
  w.OneStep(before, steps, "marks");
  w.Choose(kSelectionTool);

  // 9. Saved, closed and opened again: every element back, the same bytes.
  const std::size_t elements = w.Live().size();
  w.ExpectTheSameAfterReopening("label.ovn");


  // 10. For the printer: PNG and EPS through "Fichier > Exporter", the file
  // type following the name typed in the file window.
  const fs::path png = w.box.dir / "label.png";
  w.ExportAs(png, [] { WhenModal<CExportImage>([](CExportImage* options) { options->accept(); }); });
  QImage picture(QString::fromStdString(png.string()));
  ASSERT_FALSE(picture.isNull());
  int yellow = 0, grey = 0, red = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y) & 0xFFFFFF;
      yellow += c == 0xFFFF00 ? 1 : 0;
      grey += c == 0x808080 ? 1 : 0;
      red += c == 0xFF0000 ? 1 : 0;
    }
  EXPECT_GT(yellow, 10000);
  EXPECT_GT(grey, 1000);
  const fs::path eps = w.box.dir / "label.eps";
  w.ExportAs(eps, nullptr);
  ASSERT_TRUE(fs::exists(eps));
  const std::vector<double> box = GhostscriptInkBox(eps);
  ASSERT_EQ(box.size(), 4u);
  // The marks are for the printer's sheet, not for the EPS: its ink is the
  // label and its cut line.
  CRect ink;
  bool any = false;
  for (SElem* e : w.Live()) {
    if (e->IsRegistre()) continue;
    if (any)
      ink.UnionRect(ink, w.Box(e));
    else
      ink = w.Box(e);
    any = true;
  }
  EXPECT_NEAR(box[0], ink.left / 10000.0 * 72, 1.0);
  EXPECT_NEAR(box[1], ink.top / 10000.0 * 72, 1.0);
  EXPECT_NEAR(box[2], ink.right / 10000.0 * 72, 1.0);
  EXPECT_NEAR(box[3], ink.bottom / 10000.0 * 72, 1.0);

  // 11. Printed ("Fichier > Imprimer") to a PDF: the marks print round the
  // label, so the ink reaches them.
  const CRect all = w.Extent();
  const fs::path pdf = w.box.dir / "label.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  const std::vector<double> page = GhostscriptInkBox(pdf);
  ASSERT_EQ(page.size(), 4u);
  EXPECT_NEAR(page[2] - page[0], all.Width() / 10000.0 * 72, 2.0);
  EXPECT_NEAR(page[3] - page[1], all.Height() / 10000.0 * 72, 2.0);

  // 12. The cut line's colour alone sent to a cutter writing to a file:
  // one closed stroke round each cut line.
  auto* cut = w.OpenCutPanel();
  ASSERT_NE(cut, nullptr);
  ASSERT_TRUE(ClickLayerSwatch(cut, cutColour));
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  std::vector<CRect> toCut;
  for (SElem* e : w.Live())
    if (e->IsPath()) toCut.push_back(w.Box(e));
  ASSERT_EQ(toCut.size(), cutLines.size());
  const fs::path plt = w.box.dir / "label.plt";
  std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, plt));
  ASSERT_FALSE(strokes.empty());
  // The HP-GL cutter starts without the knife's orientation stroke.
  EXPECT_NE(strokes.front().front(), CPoint(0, 0));
  for (const CRect& b : toCut)
    EXPECT_TRUE(ClosedStrokeRound(strokes, b)) << "no closed stroke round " << b.left << "," << b.top << " " << b.right
                                                << "," << b.bottom;
  Hp2xxReading(plt);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.Live().size(), elements);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

}  // namespace label_road_test
