// The colour code window over a drawing, opened from the main window's
// menu: as the mouse moves over the view it shows what the view shows under
// the cursor, pixel for pixel, in CMYK and in RGB, over one, five or nine
// pixels; the sample size is kept for the next opening.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QtTest/QTest>

#include "app/colour/palette_window.h"
#include "app/testing/road_window.h"
#include "color/color_readout.h"
#include "color/widgets/color_readout_window.h"
#include "color/widgets/color_services.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace readout_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// What the read-out should show over the pixels of the view's picture around
// a point: the samples of a size (0: one, 1: five, 2: nine) averaged.
ReadoutValues Expected(const QImage& shown, QPoint at, int size, bool cmyk) {
  std::vector<QPoint> points;
  if (size == 0) points = {at};
  if (size == 1) points = {at + QPoint(0, -1), at + QPoint(-1, 0), at, at + QPoint(1, 0), at + QPoint(0, 1)};
  if (size == 2)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) points.push_back(at + QPoint(dx, dy));
  int r = 0, g = 0, b = 0;
  for (QPoint p : points) {
    const QRgb c = shown.pixel(p);
    r += qRed(c), g += qGreen(c), b += qBlue(c);
  }
  const int n = static_cast<int>(points.size());
  ReadoutValues v;
  if (cmyk) {
    const int c = (255 * n - r) / n, m = (255 * n - g) / n, y = (255 * n - b) / n;
    const int k = std::min({c, m, y});
    v.first = c - k, v.second = m - k, v.third = y - k, v.black = k;
  } else {
    v.first = b / n, v.second = r / n, v.third = g / n;
  }
  return v;
}

}  // namespace

TEST(ReadoutWalk, ValuesAreThoseOfThePixelsShownInBothModesAndEverySampleSize) {
  RoadWindow w("readout_walk");
  w.SwitchFillOn();
  EPath* shape = w.DrawRectangle(QPoint(100, 200), QPoint(300, 340));
  ASSERT_NE(shape, nullptr);
  // Filled from the palette with its first colour that is no grey.
  CDlgColorSetting* palette = ShowPaletteWindow(w.frame);
  ASSERT_NE(palette, nullptr);
  int slot = -1;
  for (int k = 0; k < 12 && slot < 0; ++k) {
    if (!palette->SlotShown(k)) continue;
    const COLORREF c = palette->Entries()[static_cast<std::size_t>(12 * palette->ShownGroup() + k)].color;
    if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) slot = k;
  }
  ASSERT_GE(slot, 0);
  w.PaletteClick(palette, slot, Qt::LeftButton);
  w.ClickOnPaper();
  const COLORREF fill = shape->GetBrushColor();

  w.Choose(cmd::kColorReadout);
  auto* readout = dynamic_cast<CSeeCmyk*>(w.frame->Panel(kMsgColorReadout));
  ASSERT_NE(readout, nullptr);
  EXPECT_TRUE(readout->CmykShown());
  const QImage shown = w.Picture();
  const CRect box = w.DeviceBox(shape);
  ASSERT_EQ(w.ShownAt(QPoint(box.CenterPoint().x, box.CenterPoint().y)), fill);
  // Inside, across the outline's corner, on the page, on the desk.
  const QPoint points[] = {QPoint(box.CenterPoint().x, box.CenterPoint().y), QPoint(box.left, box.top),
                           QPoint(box.left + 1, box.top + 1), QPoint(box.right, box.bottom - 1),
                           QPoint(box.right + 40, box.top), QPoint(20, 20)};
  QRadioButton* modes[2] = {nullptr, nullptr};
  QRadioButton* sizes[3] = {nullptr, nullptr, nullptr};
  for (QRadioButton* r : readout->findChildren<QRadioButton*>()) {
    if (r->text() == "CMJN") modes[0] = r;
    if (r->text() == "RGB") modes[1] = r;
    if (r->text() == "1") sizes[0] = r;
    if (r->text() == "5") sizes[1] = r;
    if (r->text() == "9") sizes[2] = r;
  }
  for (QRadioButton* r : {modes[0], modes[1], sizes[0], sizes[1], sizes[2]}) ASSERT_NE(r, nullptr);
  for (int mode = 0; mode < 2; ++mode)
    for (int size = 0; size < 3; ++size) {
      QTest::mouseClick(modes[mode], Qt::LeftButton);
      QTest::mouseClick(sizes[size], Qt::LeftButton);
      for (QPoint p : points) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " size " << size << " at " << p.x() << "," << p.y());
        w.Mouse(QEvent::MouseMove, p, Qt::NoButton);
        const ReadoutValues want = Expected(shown, p, size, mode == 0);
        const ReadoutValues got = readout->Values();
        EXPECT_EQ(got.first, want.first);
        EXPECT_EQ(got.second, want.second);
        EXPECT_EQ(got.third, want.third);
        if (mode == 0) {
          EXPECT_EQ(got.black, want.black);
        }
        EXPECT_EQ(readout->ValueText(0), QString::number(want.first));
        EXPECT_EQ(readout->BlackShown(), mode == 0);
      }
    }
  // Over the fill in RGB with one pixel: blue, red, green of the fill.
  QTest::mouseClick(sizes[0], Qt::LeftButton);
  w.Mouse(QEvent::MouseMove, QPoint(box.CenterPoint().x, box.CenterPoint().y), Qt::NoButton);
  EXPECT_EQ(readout->ValueText(0), QString::number(GetBValue(fill)));
  EXPECT_EQ(readout->ValueText(1), QString::number(GetRValue(fill)));
  EXPECT_EQ(readout->ValueText(2), QString::number(GetGValue(fill)));

  // Closed and opened again: CMYK again, the nine pixels kept.
  QTest::mouseClick(sizes[2], Qt::LeftButton);
  QTest::keyClick(readout, Qt::Key_Escape);
  QApplication::processEvents();
  ASSERT_EQ(w.frame->Panel(kMsgColorReadout), nullptr);
  w.Choose(cmd::kColorReadout);
  readout = dynamic_cast<CSeeCmyk*>(w.frame->Panel(kMsgColorReadout));
  ASSERT_NE(readout, nullptr);
  EXPECT_TRUE(readout->CmykShown());
  EXPECT_EQ(readout->SampleSize(), 2);
}

}  // namespace readout_walk_gui_test
