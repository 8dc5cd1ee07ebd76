// Retouching from the main window: Bitmap > Retouche opens the option window,
// a click picks the source spot on a picture, a drag paints it over another
// part; the pixels and the screen change, Ctrl+Z gives the picture back, the
// change survives saving and reopening.  Bitmap > Adoucir switches the option
// window to the soften mode; Escape closes it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QSlider>
#include <QSpinBox>

#include "app/shell/bars.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/retouch_commands.h"
#include "app/testing/picture_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "raster/tools/tool_correct_visual.h"
#include "raster/tools/raster_tool.h"
#include "raster/tools/tool_fill_bmp.h"
#include "color/pen_defaults.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace retouch_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

using Rows = PictureRows;
constexpr COLORREF kRed = RGB(220, 20, 20), kBlue = RGB(20, 20, 220);

// Red left half, blue right half, 40 x 20 pixels.
PictureRows Halves() {
  PictureRows rows(20, std::vector<COLORREF>(40));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) rows[y][x] = x < 20 ? kRed : kBlue;
  return rows;
}

struct RetouchWindow : PictureWindow {
  explicit RetouchWindow(const char* name) : PictureWindow(name, Halves()) { start = PixelsOf(image); }
  static CDlgAdoucir* Panel() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CDlgAdoucir*>(w); d && d->isVisible()) return d;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* d = qobject_cast<CDlgAdoucir*>(w); d && d->isVisible()) return d;
    return nullptr;
  }
  Rows start;
};

class RetouchWindows : public ::testing::Test {
 protected:
  void TearDown() override {
    RetouchTool().Close();
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
};

TEST_F(RetouchWindows, CloneFromTheMenuUndoneRedoneSavedAndReopened) {
  RetouchWindow d("retouch_clone");
  ASSERT_NE(TopmostLiveImage(*d.doc), nullptr);
  EXPECT_TRUE(d.MenuAction(cmd::kImageRetouch)->isEnabled());
  d.Choose(cmd::kImageRetouch);
  EXPECT_EQ(GetCurrentToolId(), kToolRetouch);
  EXPECT_TRUE(d.MenuAction(cmd::kImageRetouch)->isChecked());
  EXPECT_FALSE(d.MenuAction(cmd::kImageSoften)->isChecked());
  CDlgAdoucir* panel = RetouchWindow::Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->PanelMode(), 0);
  EXPECT_EQ(panel->findChild<QSpinBox*>("dimension")->value(), RetouchTool().Radius());

  const QPoint target = d.At(0.75, 0.5);
  EXPECT_EQ(d.Shown(target), kBlue);
  d.Click(d.At(0.25, 0.5));  // the source spot, in the red half
  ASSERT_TRUE(RetouchTool().SourceChosen());
  const int steps = d.doc->m_undoStep;
  d.Drag(d.At(0.7, 0.5), d.At(0.8, 0.5));
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  const Rows painted = PixelsOf(TopmostLiveImage(*d.doc));
  EXPECT_NE(painted, d.start);
  const COLORREF after = painted[10][30];
  EXPECT_GT(GetRValue(after), GetBValue(after));  // red brought over the blue
  const COLORREF shown = d.Shown(target);
  EXPECT_GT(GetRValue(shown), GetBValue(shown));
  // The red half (the source) is untouched.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(painted[10][x], kRed);

  d.Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_NE(TopmostLiveImage(*d.doc), nullptr);
  EXPECT_EQ(PixelsOf(TopmostLiveImage(*d.doc)), d.start);
  EXPECT_EQ(d.Shown(target), kBlue);

  // Painted again (the source spot is the undone picture's: pick it anew) and kept on disk.
  d.Click(d.At(0.25, 0.5));
  d.Drag(d.At(0.7, 0.5), d.At(0.8, 0.5));
  const Rows again = PixelsOf(TopmostLiveImage(*d.doc));
  EXPECT_EQ(again, painted);
  const auto file = d.box.dir / "retouched.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_NE(TopmostLiveImage(reopened), nullptr);
  EXPECT_EQ(PixelsOf(TopmostLiveImage(reopened)), again);
}

TEST_F(RetouchWindows, SoftenSwitchesTheOptionWindowAndEscapeClosesIt) {
  RetouchWindow d("retouch_soften");
  d.Choose(cmd::kImageRetouch);
  CDlgAdoucir* panel = RetouchWindow::Panel();
  ASSERT_NE(panel, nullptr);
  QSlider* slider = panel->findChild<QSlider*>("strength");
  ASSERT_NE(slider, nullptr);
  EXPECT_FALSE(slider->isVisibleTo(panel));
  // Typing 0 in the clone mode gives a radius of 1.
  panel->findChild<QSpinBox*>("dimension")->setValue(0);
  EXPECT_EQ(RetouchTool().Radius(), 1);
  EXPECT_EQ(panel->findChild<QSpinBox*>("dimension")->value(), 1);

  // Touching the window while another tool is current brings the retouch
  // tool back, started afresh (the source spot forgotten).
  d.Click(d.At(0.25, 0.5));
  ASSERT_TRUE(RetouchTool().SourceChosen());
  SetCurrentTool(&d.view->View(), nullptr, kToolSel, TRUE);
  panel->findChild<QSpinBox*>("dimension")->setValue(4);
  EXPECT_EQ(GetCurrentToolId(), kToolRetouch);
  EXPECT_FALSE(RetouchTool().SourceChosen());
  EXPECT_EQ(RetouchTool().Radius(), 4);

  d.Choose(cmd::kImageSoften);
  EXPECT_EQ(RetouchWindow::Panel(), panel);  // the same window, now softening
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "S_C_I", 5)), 4);  // the clone size kept
  EXPECT_TRUE(d.MenuAction(cmd::kImageSoften)->isChecked());
  EXPECT_FALSE(d.MenuAction(cmd::kImageRetouch)->isChecked());
  EXPECT_TRUE(slider->isVisibleTo(panel));
  EXPECT_EQ(panel->PanelMode(), 1);
  // Typing 2 gives the tool 3 while the window shows 2.
  panel->findChild<QSpinBox*>("dimension")->setValue(2);
  EXPECT_EQ(RetouchTool().Dimension(), 3);
  EXPECT_EQ(panel->findChild<QSpinBox*>("dimension")->value(), 2);
  // The soften brush changes the pixels along the boundary of the halves.
  panel->findChild<QSpinBox*>("dimension")->setValue(9);
  const int steps = d.doc->m_undoStep;
  d.Drag(d.At(0.5, 0.3), d.At(0.5, 0.7));
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  const Rows soft = PixelsOf(TopmostLiveImage(*d.doc));
  EXPECT_NE(soft[10][19], kRed);
  EXPECT_EQ(soft[10][5], kRed);  // far from the brush

  // Escape: the window goes, the selection tool comes back.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel, &esc);
  QApplication::processEvents();
  EXPECT_EQ(RetouchWindow::Panel(), nullptr);
  EXPECT_EQ(RetouchTool().Panel(), nullptr);
  EXPECT_EQ(GetCurrentToolId(), kToolSel);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "S_DB_I", 0)), 9);  // the soften size kept
}

TEST_F(RetouchWindows, CommandsNeedAPictureAndHaveBarButtons) {
  EditingWindow d("retouch_rules");
  EXPECT_FALSE(d.MenuAction(cmd::kImageRetouch)->isEnabled());
  EXPECT_FALSE(d.MenuAction(cmd::kImageSoften)->isEnabled());
  for (CommandId id : {cmd::kImageRetouch, cmd::kImageSoften}) {
    QAction* button = d.BarButton(Bar::kBitmapTools, id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_FALSE(button->icon().isNull()) << id;
    const std::string prompt = LoadStringId(id).ToUtf8();
    EXPECT_EQ(button->toolTip().toStdString(), prompt.substr(prompt.find('\n') + 1)) << id;
  }
}

// The paint tool has no menu command of its own (the picture edition panel
// chooses it); here it is made current the way that panel does, and the
// window's own mouse events paint a rectangle and a polygon that stay on disk.
TEST_F(RetouchWindows, PaintToolPaintsThroughTheWindowsMouseEvents) {
  RetouchWindow d("paint_window");
  const LOGPEN pen = CurrentPen;
  const LOGBRUSH brush = CurrentBrush;
  CurrentPen.lopnStyle = PS_SOLID;
  CurrentPen.lopnWidth.x = 0;
  CurrentPen.lopnColor = RGB(0, 0, 0);
  CurrentBrush.lbStyle = BS_SOLID;
  CurrentBrush.lbColor = RGB(0, 200, 0);
  SetCurrentTool(&d.view->View(), nullptr, kToolPaintBmp, TRUE);
  CString name = LoadStringId(kStrPaintRectangle);
  name.MakeUpper();
  PaintTool().SetMode(name);
  const int steps = d.doc->m_undoStep;
  d.Drag(d.At(0.1, 0.2), d.At(0.4, 0.8));
  EXPECT_EQ(d.doc->m_undoStep, steps + 1);
  Rows p = PixelsOf(TopmostLiveImage(*d.doc));
  EXPECT_EQ(p[10][8], RGB(0, 200, 0));   // inside: the fill
  // Along the middle row: red outside, one pen pixel at the left edge, then the fill.
  size_t edge = 0;
  while (edge < p[10].size() && p[10][edge] == kRed) ++edge;
  EXPECT_GE(edge, 3u);
  EXPECT_LE(edge, 5u);
  EXPECT_EQ(p[10][edge], RGB(0, 0, 0));
  EXPECT_EQ(p[10][edge + 1], RGB(0, 200, 0));
  EXPECT_EQ(d.Shown(d.At(0.2, 0.5)), RGB(0, 200, 0));

  // A triangle in the blue half: three presses, the last one a double-click.
  name = LoadStringId(kStrPaintPolygon);
  name.MakeUpper();
  PaintTool().SetMode(name);
  for (QPoint c : {d.At(0.55, 0.1), d.At(0.95, 0.1)}) d.Click(c);
  const QPoint last = d.At(0.95, 0.9);
  d.Click(last);
  d.Mouse(QEvent::MouseButtonDblClick, last, Qt::LeftButton);
  d.Mouse(QEvent::MouseButtonRelease, last, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_TRUE(PaintTool().PolygonPoints().empty());
  p = PixelsOf(TopmostLiveImage(*d.doc));
  EXPECT_EQ(p[6][34], RGB(0, 200, 0));  // inside the triangle
  EXPECT_EQ(p[15][25], kBlue);          // below its long side

  const auto file = d.box.dir / "painted.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_NE(TopmostLiveImage(reopened), nullptr);
  EXPECT_EQ(PixelsOf(TopmostLiveImage(reopened)), p);
  CurrentPen = pen;
  CurrentBrush = brush;
  PaintTool().SetModeValue(SToolFillBmp::kPolygon);
}

}  // namespace

}  // namespace retouch_gui_test
