// Dragging over a picture and thinking better of it: the paint tool's line
// and rectangle and the region tool's rectangle show their outline while the
// mouse moves; Escape before the button comes up rubs the outline out, and the
// release then leaves the picture, the drawing and the undo list as they were.
// A drag without Escape still paints or cuts, in one step that Ctrl+Z takes
// back whole.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/testing/picture_window.h"
#include "color/pen_defaults.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "app/bitmap/retouch_commands.h"
#include "raster/tools/tool_bmp_region.h"
#include "raster/tools/tool_correct_visual.h"
#include "raster/tools/tool_fill_bmp.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace picture_drag_escape_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

using Rows = PictureRows;
constexpr COLORREF kRed = RGB(220, 20, 20), kBlue = RGB(20, 20, 220), kGreen = RGB(0, 200, 0);
constexpr CommandId kRegionRectangle = 33140;

// Red left half, blue right half, 40 x 20 pixels.
Rows Halves() {
  Rows rows(20, std::vector<COLORREF>(40));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) rows[y][x] = x < 20 ? kRed : kBlue;
  return rows;
}

int LiveImages(const SDoc& doc) {
  int n = 0;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) ++n;
  return n;
}

// The screen as it is now, outlines drawn over it included (no repaint).
QImage ScreenNow(PictureWindow& d) { return d.view->BackBuffer().copy(); }

int PixelsThatDiffer(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++n;
  return n;
}

// The paint tool with a black pen and a green fill; both put back afterwards.
class PictureDrags : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pen = CurrentPen;
    m_brush = CurrentBrush;
    CurrentPen.lopnStyle = PS_SOLID;
    CurrentPen.lopnWidth.x = 0;
    CurrentPen.lopnColor = RGB(0, 0, 0);
    CurrentBrush.lbStyle = BS_SOLID;
    CurrentBrush.lbColor = kGreen;
  }
  void TearDown() override {
    CurrentPen = m_pen;
    CurrentBrush = m_brush;
    PaintTool().SetModeValue(SToolFillBmp::kPolygon);
    RetouchTool().Close();
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
  }
  static void PaintMode(UINT nameId) {
    CString name = LoadStringId(nameId);
    name.MakeUpper();
    PaintTool().SetMode(name);
  }

 private:
  LOGPEN m_pen{};
  LOGBRUSH m_brush{};
};

TEST_F(PictureDrags, EscapeDuringAPaintDragPaintsNothingAndAPlainDragPaintsOneStep) {
  struct Case {
    UINT mode;
    const char* what;
  };
  const Case cases[] = {{kStrPaintRectangle, "rectangle"}, {kStrPaintLine, "line"}};
  for (const Case& c : cases) {
    PictureWindow d("paint_escape", Halves());
    ASSERT_NE(d.image, nullptr) << c.what;
    const Rows start = PixelsOf(d.image);
    SetCurrentTool(&d.view->View(), nullptr, kToolPaintBmp, TRUE);
    PaintMode(c.mode);
    const QPoint from = d.At(0.1, 0.2), to = d.At(0.9, 0.8);
    d.view->RedrawAll();
    const QImage before = ScreenNow(d);
    const int steps = d.doc->m_undoStep;

    // The outline follows the pointer...
    d.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) d.Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    EXPECT_GT(PixelsThatDiffer(before, ScreenNow(d)), 0) << c.what;
    // ...Escape rubs it out and drops the drag.
    d.Key(Qt::Key_Escape);
    EXPECT_EQ(PixelsThatDiffer(before, ScreenNow(d)), 0) << c.what;
    d.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    EXPECT_EQ(d.doc->m_undoStep, steps) << c.what;
    EXPECT_FALSE(PaintTool().RubberBand()) << c.what;
    d.view->RedrawAll();
    EXPECT_EQ(PixelsThatDiffer(before, ScreenNow(d)), 0) << c.what;

    // The same drag to the end paints, as one step that Ctrl+Z takes back whole.
    d.Drag(from, to);
    const Rows painted = PixelsOf(TopmostLiveImage(*d.doc));
    EXPECT_NE(painted, start) << c.what;
    EXPECT_EQ(d.doc->m_undoStep, steps + 1) << c.what;
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    // And the next drag is not dropped by the Escape of the one before.
    d.Drag(from, to);
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == painted) << c.what;
  }
}

TEST_F(PictureDrags, EscapeForgetsThePolygonCornersSetSoFar) {
  PictureWindow d("polygon_escape", Halves());
  ASSERT_NE(d.image, nullptr);
  const Rows start = PixelsOf(d.image);
  SetCurrentTool(&d.view->View(), nullptr, kToolPaintBmp, TRUE);
  PaintMode(kStrPaintPolygon);
  d.view->RedrawAll();
  const QImage before = ScreenNow(d);
  const int steps = d.doc->m_undoStep;
  d.Click(d.At(0.1, 0.1));
  d.Click(d.At(0.9, 0.1));
  EXPECT_EQ(PaintTool().PolygonPoints().size(), 2u);
  EXPECT_GT(PixelsThatDiffer(before, ScreenNow(d)), 0);  // the dashed side
  d.Key(Qt::Key_Escape);
  EXPECT_TRUE(PaintTool().PolygonPoints().empty());
  EXPECT_EQ(PixelsThatDiffer(before, ScreenNow(d)), 0);
  // The next press starts a new polygon.
  d.Click(d.At(0.5, 0.9));
  EXPECT_EQ(PaintTool().PolygonPoints().size(), 1u);
  EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start);
  EXPECT_EQ(d.doc->m_undoStep, steps);
}

// The retouch tool paints while the mouse moves: Escape before the release
// gives the picture back as it was at the press, with no step left behind,
// in the clone mode as in the soften mode.
TEST_F(PictureDrags, EscapeDuringARetouchStrokeGivesThePictureBack) {
  struct Case {
    CommandId id;
    double from, to;  // the stroke, across the picture's middle row
    int imageUndo;    // the image-undo setting
    const char* what;
  };
  const Case cases[] = {{cmd::kImageRetouch, 0.7, 0.85, 1, "retouch"},
                        {cmd::kImageSoften, 0.3, 0.7, 1, "soften"},
                        {cmd::kImageRetouch, 0.7, 0.85, 0, "retouch, no picture undo"},
                        {cmd::kImageSoften, 0.3, 0.7, 0, "soften, no picture undo"}};
  const int savedUndo = g_nbImageUndo;
  for (const Case& c : cases) {
    PictureWindow d("retouch_escape", Halves());
    g_nbImageUndo = c.imageUndo;  // after the window, which reads the settings
    ASSERT_NE(d.image, nullptr) << c.what;
    const Rows start = PixelsOf(d.image);
    d.Choose(c.id);
    if (c.id == cmd::kImageRetouch) d.Click(d.At(0.25, 0.5));  // the source spot, in the red half
    const int steps = d.doc->m_undoStep;
    const BOOL modified = d.doc->IsModified();
    const QPoint from = d.At(c.from, 0.5), to = d.At(c.to, 0.5);

    d.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i) d.Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
    EXPECT_FALSE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;  // painted as it goes
    d.Key(Qt::Key_Escape);
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    d.Mouse(QEvent::MouseMove, to + QPoint(3, 0), Qt::LeftButton);
    d.Mouse(QEvent::MouseButtonRelease, to + QPoint(3, 0), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    EXPECT_EQ(d.doc->m_undoStep, steps) << c.what;
    EXPECT_EQ(d.doc->IsModified(), modified) << c.what;
    EXPECT_EQ(d.Shown(d.At(0.75, 0.5)), kBlue) << c.what;
    EXPECT_EQ(d.Shown(d.At(0.45, 0.5)), kRed) << c.what;

    // The same stroke to the end: one step that Ctrl+Z takes back whole.
    d.Drag(from, to);
    EXPECT_FALSE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    EXPECT_EQ(d.doc->m_undoStep, steps + c.imageUndo) << c.what;
    if (c.imageUndo) {
      d.Key(Qt::Key_Z, Qt::ControlModifier);
      EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start) << c.what;
    }
    RetouchTool().Close();
  }
  g_nbImageUndo = savedUndo;
}

TEST_F(PictureDrags, EscapeDuringARegionDragCutsNothing) {
  PictureWindow d("region_escape", Halves());
  ASSERT_NE(d.image, nullptr);
  const Rows start = PixelsOf(d.image);
  d.Choose(kRegionRectangle);
  ASSERT_EQ(GetCurrentToolId(), kToolBmpRegion);
  const QPoint from = d.At(0.25, 0.25), to = d.At(0.75, 0.75);
  d.view->RedrawAll();
  const QImage before = ScreenNow(d);
  const auto stored = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;

  d.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) d.Mouse(QEvent::MouseMove, from + (to - from) * i / 4, Qt::LeftButton);
  EXPECT_GT(PixelsThatDiffer(before, ScreenNow(d)), 0);
  d.Key(Qt::Key_Escape);
  EXPECT_EQ(PixelsThatDiffer(before, ScreenNow(d)), 0);
  d.Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(LiveImages(*d.doc), 1);
  EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start);
  EXPECT_EQ(d.doc->m_undoStep, steps);
  EXPECT_TRUE(d.doc->StoreToBytes() == stored);

  // Dragged again to the end: the piece is cut, and Ctrl+Z takes it away.
  d.Choose(kRegionRectangle);
  d.Drag(from, to);
  EXPECT_EQ(LiveImages(*d.doc), 2);
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(LiveImages(*d.doc), 1);
  EXPECT_TRUE(PixelsOf(TopmostLiveImage(*d.doc)) == start);
}

}  // namespace

}  // namespace picture_drag_escape_gui_test
