// A logo picture to cut lines, as a new user does it from the main window:
// a PNG that states no resolution is inserted through the Bitmap menu at the
// size a desktop program shows it (96 dots an inch), Bitmap > Vectorisation
// > Vectorisation Bezier says in the status bar that a click on the picture
// traces it, the click traces the logo's shapes and leaves its white
// background out, the panel's "Transforme sélection" refits the selected
// outlines, and the cutting panel cuts them to an HP-GL file that hp2xx
// reads whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <algorithm>
#include <fstream>

#include "app/bitmap/kit_effect_dialog.h"
#include "app/bitmap/vectorization_commands.h"
#include "app/bitmap/vectorization_panel.h"
#include "cutting/widgets/cut_warnings.h"
#include "app/testing/picture_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "app/testing/road_window.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace picture_trace_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The logo: 400 x 300 pixels on white, no resolution stored: a red disc of
// radius 70 round (110, 150), its edge smoothed as drawing programs export
// it, and a blue block over columns 220..359 and rows 90..209.
constexpr COLORREF kRed = RGB(200, 30, 40);
constexpr COLORREF kBlue = RGB(30, 60, 170);
constexpr int kLogoWidth = 400, kLogoHeight = 300;
struct PixelBox {
  int left, top, right, bottom;  // inclusive pixel columns and rows
};
constexpr PixelBox kDisc{40, 80, 179, 219};
constexpr PixelBox kBlock{220, 90, 359, 209};

// The share of the pixel (x, y) inside the disc, by 4 x 4 samples.
double DiscCover(int x, int y) {
  int in = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const double sx = x + (i + 0.5) / 4 - 110, sy = y + (j + 0.5) / 4 - 150;
      in += sx * sx + sy * sy <= 70.0 * 70.0 ? 1 : 0;
    }
  return in / 16.0;
}

std::filesystem::path WriteLogo(const std::filesystem::path& dir) {
  RasterImage img;
  img.SetResolution(0, 0);  // none written
  img.Create(kLogoWidth, kLogoHeight, 24);
  img.Fill(kWhite);
  const auto mix = [](int a, int b, double t) { return static_cast<BYTE>(std::lround(a + (b - a) * t)); };
  for (int y = 0; y < kLogoHeight; ++y)
    for (int x = 0; x < kLogoWidth; ++x) {
      if (x >= kBlock.left && x <= kBlock.right && y >= kBlock.top && y <= kBlock.bottom) {
        img.SetPixelColor(x, y, kBlue);
      } else if (const double t = DiscCover(x, y); t > 0) {
        img.SetPixelColor(x, y, RGB(mix(255, GetRValue(kRed), t), mix(255, GetGValue(kRed), t),
                                    mix(255, GetBValue(kRed), t)));
      }
    }
  const auto file = dir / "logo.png";
  EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
  return file;
}

// The colour count asked before a colour picture is traced: `count`, OK.
void AnswerColourCount(int count) {
  WhenModal<CKitEffectDialog>([count](CKitEffectDialog* d) {
    QSpinBox* box = d->Box(12);
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, QString::number(count));
    d->findChild<QPushButton*>("1")->click();
  });
}

std::string Text(UINT id) { return LoadStringId(id).ToUtf8(); }

}  // namespace

TEST(PictureTraceRoad, LogoWithoutResolutionTracedFromTheMenuAndCut) {
  RoadWindow w("picture_trace_road");
  ScopedMessageRecorder messages;
  const std::filesystem::path logo = WriteLogo(w.box.dir);
  {
    // The file states no resolution: it has no pHYs chunk.
    const std::string bytes = ReadAll(logo);
    ASSERT_EQ(bytes.find("pHYs"), std::string::npos);
  }

  // 1. Bitmap > Insérer une image...: the window asks nothing about a
  // camera, and the logo comes in 400 / 96 by 300 / 96 inches.
  EBitmap* image = InsertPictureFromMenu(w, logo);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  const CRect placed = w.Box(image);
  EXPECT_EQ(placed.Width(), 400 * 10000 / 96);
  EXPECT_EQ(placed.Height(), 300 * 10000 / 96);

  // 2. Bitmap > Vectorisation > Vectorisation Bezier: the panel opens, the
  // status bar says what the next click does; OK puts the panel away.
  w.Choose(cmd::kVectorizeBezier);
  CVectorization* panel = g_pVectorizationPanel;
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(w.frame->statusBar()->currentMessage().toStdString(), Text(2682));
  QTest::mouseClick(panel->findChild<QAbstractButton*>("1"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(GetCurrentToolId(), kToolColBmp);
  EXPECT_EQ(w.frame->statusBar()->currentMessage().toStdString(), Text(2682));

  // 3. The click on the picture, its colours brought down to three, traces
  // its two shapes beside it on the right; no outline goes round the
  // picture's white background.
  w.Focus();
  AnswerColourCount(3);
  w.Click(w.Dev(placed.CenterPoint()));
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(w.frame->statusBar()->currentMessage().toStdString(), Text(57345));  // the idle prompt again
  std::vector<EPath*> outlines = w.LivePaths();
  ASSERT_EQ(outlines.size(), 2u);
  const double unit = 10000.0 / 96;  // a pixel in drawing units
  const auto expectedBox = [&](const PixelBox& p) {
    // Beside the picture: shifted right by its width; rows count down.
    return CRect(static_cast<int>(placed.right + p.left * unit), static_cast<int>(placed.bottom - (p.bottom + 1) * unit),
                 static_cast<int>(placed.right + (p.right + 1) * unit), static_cast<int>(placed.bottom - p.top * unit));
  };
  const auto near = [&](const CRect& a, const CRect& b) {
    const int slack = static_cast<int>(2 * unit);
    return std::abs(a.left - b.left) <= slack && std::abs(a.right - b.right) <= slack &&
           std::abs(a.top - b.top) <= slack && std::abs(a.bottom - b.bottom) <= slack;
  };
  for (const PixelBox& shape : {kDisc, kBlock}) {
    const CRect want = expectedBox(shape);
    EXPECT_TRUE(std::any_of(outlines.begin(), outlines.end(), [&](EPath* p) {
      return near(w.Box(p), want) && p->m_closed && p->GetBrushColor() != kWhite;
    })) << want.left << "," << want.top << " " << want.right << "," << want.bottom;
  }

  // The new outlines come selected, and nothing else.
  EXPECT_TRUE(outlines[0]->IsSelected() && outlines[1]->IsSelected());
  EXPECT_FALSE(image->IsSelected());

  // 4. The Bitmap bar's vectorisation brings the panel back; corner
  // detection, then "Transforme sélection": the two outlines are fitted
  // again with arcs, at once and as one step of the history.
  w.BarButton(Bar::kBitmapTools, cmd::kAutoVectorize)->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(panel->isVisible());
  QTest::mouseClick(panel->Control(CVectorization::kCornerDetection), Qt::LeftButton);
  const auto bezierBytes = w.Bytes();
  const int steps = w.doc->m_undoStep;
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(panel->Control(CVectorization::kTransformSelection), Qt::LeftButton);
  QApplication::processEvents();
  const qint64 refitMs = clock.elapsed();
  EXPECT_LT(refitMs, 5000);
  outlines = w.LivePaths();
  ASSERT_EQ(outlines.size(), 2u);
  int arcs = 0;
  for (EPath* p : outlines) {
    EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeBezier), 0);
    arcs += static_cast<int>(std::count(p->m_kinds.begin(), p->m_kinds.end(), kNodeArc));
  }
  EXPECT_GT(arcs, 0);  // the disc's
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  w.OneStep(bezierBytes, steps, "Transforme sélection");

  // 5. The selection tool, Zoom all from the zoom tool's menu, a click on
  // the paper: nothing is selected, and "Transforme sélection" says what it
  // works on and changes nothing. A rubber band round the two outlines
  // chooses them again (not the picture).
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.ChooseInContext(2182, 33112);
  CRect traced = w.Box(outlines[0]);
  traced.UnionRect(traced, w.Box(outlines[1]));
  const int margin = static_cast<int>(10 * unit);
  w.Click(w.Dev(CPoint(traced.left - margin, traced.bottom + margin)));
  ASSERT_TRUE(w.Selected().empty());
  {
    const auto before = w.Bytes();
    QTest::mouseClick(panel->Control(CVectorization::kTransformSelection), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.ToUtf8(), Text(91760));
    EXPECT_EQ(w.Bytes(), before);
    messages.Clear();
  }
  w.Drag(w.Dev(CPoint(traced.left - margin, traced.bottom + margin)),
         w.Dev(CPoint(traced.right + margin, traced.top - margin)));
  ASSERT_EQ(w.Selected().size(), 2u);
  EXPECT_FALSE(image->IsSelected());
  panel->hide();

  // 6. The cutting panel, past its warning that pictures are not cut, cuts
  // the outlines' layer to a file: one closed stroke round each outline,
  // none round the picture; hp2xx reads it whole.
  bool warned = false;
  WhenModal<cutting::WANINGVECTORIZATION>([&warned](cutting::WANINGVECTORIZATION* warning) {
    warned = true;
    warning->continueButton->click();
  });
  auto* cut = w.OpenCutPanel();
  EXPECT_TRUE(warned);
  ASSERT_NE(cut, nullptr);
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  ASSERT_TRUE(ClickLayerSwatch(cut, outlines[0]->GetPenColor()));
  const std::filesystem::path plt = w.box.dir / "logo.plt";
  std::vector<Stroke> strokes = ParseHpgl(CutToFile(cut, plt));
  for (EPath* p : outlines) EXPECT_TRUE(ClosedStrokeRound(strokes, w.Box(p)));
  CRect besideTheImage = placed;
  besideTheImage.OffsetRect(placed.Width(), 0);
  EXPECT_FALSE(ClosedStrokeRound(strokes, besideTheImage));
  EXPECT_FALSE(ClosedStrokeRound(strokes, placed));
  Hp2xxReading(plt);
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
}

// A group lying over the picture (a frame drawn across it and grouped, as an
// imported drawing comes in grouped): the tracing click on the group's
// outline where the picture lies under it traces the picture, with no word
// about breaking the group.
TEST(PictureTraceRoad, TracingClickThroughAGroupTakesThePictureUnderIt) {
  RoadWindow w("picture_trace_group");
  ScopedMessageRecorder messages;
  EBitmap* image = InsertPictureFromMenu(w, WriteLogo(w.box.dir));
  ASSERT_NE(image, nullptr);
  const CRect placed = w.Box(image);
  w.ChooseInContext(2182, 33113);  // Zoom tout avec page: room beside the picture
  // A frame from the middle of the picture to beyond its right side and a
  // square beside the picture, chosen together (Shift+click on the frame's
  // right side) and grouped.
  const CPoint from(placed.left + placed.Width() / 4, placed.top + placed.Height() / 5);
  const CPoint to(placed.right + placed.Width() / 4, placed.bottom - placed.Height() / 5);
  ASSERT_NE(w.DrawRectangle(w.Dev(from), w.Dev(to)), nullptr);
  const CPoint square(placed.right + placed.Width() / 2, placed.top + placed.Height() / 5);
  ASSERT_NE(w.DrawRectangle(w.Dev(square), w.Dev(square + CPoint(placed.Width() / 5, placed.Height() / 5))), nullptr);
  w.BarButton(Bar::kToolsPalette, kSelectionTool)->trigger();
  w.ShiftClick(w.Dev(CPoint(to.x, placed.CenterPoint().y)));
  ASSERT_EQ(w.Selected().size(), 2u);
  w.Choose(33146);  // Chemin > Grouper
  SElem* group = nullptr;
  for (SElem* e : w.Live())
    if (e->IsPicture()) group = e;
  ASSERT_NE(group, nullptr);
  // The frame's left side, where the picture lies under it.
  const QPoint onTheFrame = w.Dev(CPoint(w.Box(group).left, placed.CenterPoint().y)) + QPoint(1, 0);
  ASSERT_TRUE(group->HitTest(&w.view->View(), onTheFrame.x(), onTheFrame.y(), 0));
  ASSERT_TRUE(image->HitTest(&w.view->View(), onTheFrame.x(), onTheFrame.y(), 0));

  w.Choose(cmd::kVectorizeBezier);
  ASSERT_NE(g_pVectorizationPanel, nullptr);
  g_pVectorizationPanel->hide();
  w.Focus();
  AnswerColourCount(3);
  w.Click(onTheFrame);
  EXPECT_EQ(messages.Count(), 0u) << (messages.Count() ? messages.Last().text.ToUtf8() : "");
  int traced = 0;
  for (EPath* p : w.LivePaths()) traced += p->m_tracedPoints.empty() ? 0 : 1;
  EXPECT_EQ(traced, 2);
}

}  // namespace picture_trace_road_test
