// The picture tools from the main window: a picture imported into a drawing,
// turned by Bitmap > Rotation > 90° and a click on it, shown turned, taken
// back by Ctrl+Z, turned again, saved and opened again; the enabled states
// and check marks of the tool commands and their bar buttons; the black and
// white points set by two clicks; the colouring tool recolouring a picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>

#include "app/shell/bars.h"
#include "app/shell/progress_dialog.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/raster_tool_commands.h"
#include "color/pen_defaults.h"
#include "app/testing/picture_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_col_bmp.h"
#include "raster/tools/tool_flip_bmp.h"
#include "raster/tools/tool_noir_blanc.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace raster_tools_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

using Rows = PictureRows;

constexpr COLORREF kRed = RGB(220, 20, 20), kBlue = RGB(20, 20, 220), kGreen = RGB(20, 200, 20),
                   kGrey = RGB(128, 128, 128);

EBitmap* OnlyImage(const SDoc& doc) {
  EBitmap* found = nullptr;
  int n = 0;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) found = static_cast<EBitmap*>(e), ++n;
  return n == 1 ? found : nullptr;
}

// The picture tools stay current and keep their state from one window to the
// next: each test leaves the selection tool current and the tools idle.
class RasterToolWindows : public ::testing::Test {
 protected:
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    BlackWhiteTool().m_target = nullptr;
    BlackWhiteTool().m_nextIsWhite = 1;
    ColorReplaceTool().SetMode("", 1.0);
  }
};

// The dominant one of red, green and blue.
char Dominant(COLORREF c) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  return r > g + 60 && r > b + 60 ? 'r' : g > r + 60 && g > b + 60 ? 'g' : b > r + 60 && b > g + 60 ? 'b' : '?';
}

TEST_F(RasterToolWindows, AQuarterTurnFromTheMenuUndoneRedoneSavedAndReopened) {
  // Two columns: red on the left, blue on the right.
  const Rows start = {{kRed, kBlue}, {kRed, kBlue}};
  PictureWindow d("raster_turn", start);
  ASSERT_NE(d.image, nullptr);
  EXPECT_EQ(Dominant(d.Shown(d.At(0.25, 0.5))), 'r');
  EXPECT_EQ(Dominant(d.Shown(d.At(0.75, 0.5))), 'b');

  d.Choose(cmd::kRotateImage90);
  EXPECT_EQ(GetCurrentToolId(), kToolFlipBmp);
  EXPECT_TRUE(d.MenuAction(cmd::kRotateImage90)->isChecked());
  EXPECT_FALSE(d.MenuAction(cmd::kRotateImage180)->isChecked());
  const int steps = d.doc->m_undoStep;
  d.Click(d.At(0.5, 0.5));

  // Turned a quarter counter-clockwise: blue on top, red below.
  const Rows turned = {{kBlue, kBlue}, {kRed, kRed}};
  EXPECT_EQ(PixelsOf(OnlyImage(*d.doc)), turned);
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  EXPECT_EQ(Dominant(d.Shown(d.At(0.5, 0.25))), 'b');
  EXPECT_EQ(Dominant(d.Shown(d.At(0.5, 0.75))), 'r');

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(OnlyImage(*d.doc), nullptr);
  EXPECT_EQ(PixelsOf(OnlyImage(*d.doc)), start);
  EXPECT_EQ(Dominant(d.Shown(d.At(0.25, 0.5))), 'r');

  // Turned again (the tool is still current) and kept on disk.
  d.Click(d.At(0.5, 0.5));
  EXPECT_EQ(PixelsOf(OnlyImage(*d.doc)), turned);
  const auto file = d.box.dir / "turned.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_NE(OnlyImage(reopened), nullptr);
  EXPECT_EQ(PixelsOf(OnlyImage(reopened)), turned);
  CRect a, b;
  OnlyImage(*d.doc)->GetBounds(&a, FALSE);
  OnlyImage(reopened)->GetBounds(&b, FALSE);
  EXPECT_EQ(a, b);
}

TEST_F(RasterToolWindows, CommandsFollowThePictureAndTheCurrentMode) {
  EditingWindow d("raster_rules");
  struct Rule {
    CommandId id;
    bool needsPicture;
  };
  const Rule rules[] = {{cmd::kRotateImage90, false},       {cmd::kRotateImage180, false},
                        {cmd::kRotateImage270, false},      {cmd::kRotateImageAngle, true},
                        {cmd::kMirrorImageTopBottom, true}, {cmd::kMirrorImageLeftRight, true},
                        {cmd::kSlantImage, true},           {cmd::kImageBlackWhite, false}};
  for (const Rule& r : rules) EXPECT_EQ(d.MenuAction(r.id)->isEnabled(), !r.needsPicture) << r.id;
  {
    ScopedMessageRecorder quiet;
    ASSERT_TRUE(ImportImageIntoChild(d.child, WritePicture(d.box.dir / "picture.png", {{kRed}})));
  }
  for (const Rule& r : rules) EXPECT_TRUE(d.MenuAction(r.id)->isEnabled()) << r.id;
  // An erased picture counts for nothing, selected or not.
  EBitmap* picture = OnlyImage(*d.doc);
  picture->m_erased = 1;
  EXPECT_FALSE(d.MenuAction(cmd::kSlantImage)->isEnabled());
  EXPECT_TRUE(d.MenuAction(cmd::kRotateImage90)->isEnabled());
  picture->m_erased = 0;

  // One check mark: the command of the current tool and mode.
  for (const Rule& chosen : rules) {
    d.Choose(chosen.id);
    for (const Rule& r : rules) EXPECT_EQ(d.MenuAction(r.id)->isChecked(), r.id == chosen.id) << chosen.id << " " << r.id;
  }
  EXPECT_EQ(GetCurrentToolId(), kToolBlackWhite);

  // The bar's buttons of the family, with their pictures and tooltips.
  for (CommandId id : {cmd::kMirrorImageLeftRight, cmd::kMirrorImageTopBottom, cmd::kSlantImage, cmd::kRotateImageAngle}) {
    QAction* button = d.BarButton(Bar::kBitmapTools, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->icon().isNull()) << id;
    const std::string prompt = LoadStringId(id).ToUtf8();
    EXPECT_EQ(button->toolTip().toStdString(), prompt.substr(prompt.find('\n') + 1)) << id;
  }
  d.Choose(cmd::kRotateImageAngle);
  EXPECT_TRUE(d.BarButton(Bar::kBitmapTools, cmd::kRotateImageAngle)->isChecked());
}

TEST_F(RasterToolWindows, TwoClicksSetTheBlackAndWhitePoints) {
  // Light left half, dark right half, a grey pixel row between them.
  const COLORREF light = RGB(200, 200, 200), dark = RGB(50, 50, 50);
  PictureWindow d("raster_black_white", {{light, light, dark, dark},
                                         {light, kGrey, kGrey, dark},
                                         {light, light, dark, dark},
                                         {light, light, dark, dark}});
  ASSERT_NE(d.image, nullptr);
  d.Choose(cmd::kImageBlackWhite);
  d.Mouse(QEvent::MouseMove, d.At(0.1, 0.8), Qt::NoButton);
  EXPECT_EQ(d.frame->statusBar()->currentMessage().toStdString(), LoadStringId(2678).ToUtf8());
  d.Click(d.At(0.12, 0.85));
  d.Mouse(QEvent::MouseMove, d.At(0.9, 0.8), Qt::NoButton);
  EXPECT_EQ(d.frame->statusBar()->currentMessage().toStdString(), LoadStringId(2679).ToUtf8());
  const int steps = d.doc->m_undoStep;
  d.Click(d.At(0.88, 0.85));
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  const Rows pixels = PixelsOf(OnlyImage(*d.doc));
  // (128 - 50) / 150 x 255 = 132.6
  EXPECT_EQ(pixels[1][1], RGB(132, 132, 132));
  EXPECT_EQ(pixels[0][0], RGB(255, 255, 255));
  EXPECT_EQ(pixels[0][3], RGB(0, 0, 0));
  EXPECT_EQ(Dominant(d.Shown(d.At(0.12, 0.85))), '?');
  EXPECT_EQ(d.Shown(d.At(0.12, 0.85)), RGB(255, 255, 255));
}

TEST_F(RasterToolWindows, TheColouringToolRepaintsTheTouchingAreaOfAPicture) {
  // Red everywhere but a blue column that cuts the right red column off.
  PictureWindow d("raster_recolour", {{kRed, kBlue, kRed}, {kRed, kBlue, kRed}});
  ASSERT_NE(d.image, nullptr);
  const LOGBRUSH saved = CurrentBrush;
  CurrentBrush.lbColor = kGreen;
  ASSERT_TRUE(Router().Execute(33172));  // colouring with the current brush
  d.Click(d.At(1.0 / 6, 0.5));
  CurrentBrush = saved;
  EXPECT_EQ(PixelsOf(OnlyImage(*d.doc)), (Rows{{kGreen, kBlue, kRed}, {kGreen, kBlue, kRed}}));
  EXPECT_EQ(Dominant(d.Shown(d.At(1.0 / 6, 0.5))), 'g');
  EXPECT_TRUE(d.child->Document().IsModified());
}

TEST_F(RasterToolWindows, TheAngleAndTheSlantAreAskedForAndCancelLeavesThePicture) {
  PictureWindow d("raster_angle", {{kRed, kBlue}, {kRed, kBlue}});
  ASSERT_NE(d.image, nullptr);
  struct Case {
    CommandId id;
    const char* typed;  // null: Cancel
    int turned, slanted;
  };
  const Case cases[] = {
      {cmd::kRotateImageAngle, nullptr, 0, 0},
      {cmd::kRotateImageAngle, "45", 45, 0},
      {cmd::kSlantImage, "-10.5", 45, -10},
  };
  for (const Case& c : cases) {
    d.Choose(c.id);
    QString caption, initial;
    WhenModal<SDlgGetReal>([&](SDlgGetReal* dlg) {
      caption = dlg->windowTitle();
      initial = dlg->Edit()->text();
      if (!c.typed) {
        dlg->reject();
        return;
      }
      dlg->Edit()->setText(c.typed);
      dlg->accept();
    });
    const int steps = d.doc->m_undoStep;
    d.Click(d.At(0.5, 0.5));
    EXPECT_EQ(caption.toStdString(), LoadStringId(2552).ToUtf8()) << c.id;
    EXPECT_EQ(initial.toDouble(), 10.0);
    EBitmap* image = OnlyImage(*d.doc);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_pImage->m_rotationAngle, c.turned);
    EXPECT_EQ(image->m_pImage->m_slantAngle, c.slanted);
    EXPECT_EQ(d.doc->m_undoStep, steps + (c.typed ? 1 : 0));
  }
}

TEST_F(RasterToolWindows, ReplacingEverywhereShowsProgressAndStopsOnCancel) {
  // A large grey picture: the run takes long enough to be stopped.
  const int side = 1500;
  PictureWindow d("raster_replace_cancel", Rows(side, std::vector<COLORREF>(side, kGrey)));
  ASSERT_NE(d.image, nullptr);
  CString all = LoadStringId(kStrModeAll);
  all.MakeUpper();
  ColorReplaceTool().SetMode(all, 0.0);
  const LOGBRUSH saved = CurrentBrush;
  CurrentBrush.lbColor = kGreen;
  bool sawWindow = false;
  // Cancel once the bar has moved on: some columns are done by then.
  std::function<void()> cancelSoon = [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = dynamic_cast<CProgressDlg*>(w); p && p->isVisible()) {
        sawWindow = true;
        if (p->PercentLabel().remove(' ') == "0%") break;
        p->CancelButton()->click();
        return;
      }
    QTimer::singleShot(5, cancelSoon);
  };
  QTimer::singleShot(5, cancelSoon);
  ASSERT_TRUE(Router().Execute(33172));  // colouring with the current brush
  d.Click(d.At(0.5, 0.5));
  CurrentBrush = saved;
  ColorReplaceTool().SetMode("", 1.0);
  EXPECT_TRUE(sawWindow);
  const RasterImage& img = OnlyImage(*d.doc)->m_pImage->m_bitmap;
  EXPECT_EQ(img.GetPixelColor(0, 0), kGreen);                // the first column was done
  EXPECT_EQ(img.GetPixelColor(side - 1, side - 1), kGrey);  // the last was not reached
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = dynamic_cast<CProgressDlg*>(w)) {
      EXPECT_FALSE(p->isVisible());
    }
  }
  // Undo gives the whole picture back.
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(OnlyImage(*d.doc)->m_pImage->m_bitmap.GetPixelColor(0, 0), kGrey);
}

}  // namespace

}  // namespace raster_tools_gui_test
